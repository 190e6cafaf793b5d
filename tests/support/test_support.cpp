/*
 * Gives tests a private folder, whole-file reads and a way to run programs as child processes. A
 * ChildProgram sends its child's output to files in its own TempDir. wait() collects the exit
 * status first and then reads those files, and it can succeed only once per child. A child not
 * waited for is killed and reaped by the destructor.
 */
#include "support/test_support.hpp"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <csignal>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnix::test {

TempDir::TempDir() {
    namespace fs = std::filesystem;
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = fs::temp_directory_path() / ("tarnix-test-" + std::to_string(rd()));
        // create_directory returns false for a folder that already exists, so a taken name leads
        // to another try and not to a shared folder.
        if (fs::create_directory(p)) {
            path_ = p.string();
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& text) const {
    std::ofstream out(file(name), std::ios::binary);
    out << text;
}

std::string TempDir::read(const std::string& name) const {
    return read_file(file(name));
}

bool TempDir::exists(const std::string& name) const {
    return std::filesystem::exists(file(name));
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ChildProgram::ChildProgram(const std::string& path, const std::vector<std::string>& args,
                           const std::string& dir)
    : path_(path) {
    // standard output and error go to files, so neither can fill a pipe and stall the child
    const std::string out = capture_.file("out"), err = capture_.file("err");
    // The paths and argv are prepared before the fork, so the child only makes system calls until
    // execv.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot start " + path);
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0)
            _exit(126);
        // The capture files are already open here, so dir does not affect them, but a relative
        // program path is resolved from dir.
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
        execv(path.c_str(), argv.data());
        // A failed setup or execv reaches the parent only as exit status 126 or 127.
        _exit(127);
    }
    pid_ = pid;
}

ChildProgram::~ChildProgram() {
    if (pid_ < 0) return;
    ::kill(pid_, SIGKILL);
    // Reaping here leaves no zombie and ends the child before capture_ removes its folder.
    int wstatus = 0;
    while (waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {}
}

void ChildProgram::signal(int signo) const {
    // After wait() pid_ is -1, and kill with -1 would signal every process the user may reach.
    if (pid_ > 0) ::kill(pid_, signo);
}

ProgramRun ChildProgram::wait() {
    if (pid_ < 0) throw std::runtime_error("waited twice for " + path_);
    int wstatus = 0;
    while (waitpid(pid_, &wstatus, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("lost the child process of " + path_);
    // Cleared before the files are read, so that if a read throws, the destructor does not kill a
    // reused pid.
    pid_ = -1;
    ProgramRun run;
    // Signal 9 gives 137; signaled tells this from a plain exit with 137.
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    run.signaled = WIFSIGNALED(wstatus);
    run.out = read_file(capture_.file("out"));
    run.err = read_file(capture_.file("err"));
    return run;
}

ProgramRun run_program(const std::string& path, const std::vector<std::string>& args,
                       const std::string& dir) {
    return ChildProgram(path, args, dir).wait();
}

std::string built_program(const std::string& name) {
    return std::string(TARNIX_PROGRAMS_DIR) + "/" + name;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // A final newline adds no empty last line, but blank lines inside the text are kept.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

} // namespace tarnix::test
