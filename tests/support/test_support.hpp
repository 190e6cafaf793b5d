// Helpers shared by the tests: temporary run folders and whole-file reads.
#pragma once

#include <string>
#include <vector>

namespace tarnix::test {

// A fresh empty folder under the system's temporary folder, removed at destruction.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& text) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

  private:
    std::string path_;
};

std::string read_file(const std::string& path);

// What a program run as a child process gave.
struct ProgramRun {
    int status = -1;       // exit status; 128 + signal when a signal ended it
    bool signaled = false; // a signal ended it (it did not exit)
    std::string out;       // standard output
    std::string err;       // standard error
};

// The program at `path` started with `args` in the folder `dir` ("" the working
// directory), standard input empty, standard output and error kept in files;
// waited for at wait() or at destruction.
class ChildProgram {
  public:
    ChildProgram(const std::string& path, const std::vector<std::string>& args,
                 const std::string& dir = "");
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    int pid() const { return pid_; }
    void signal(int signo) const;
    ProgramRun wait();

  private:
    TempDir capture_;
    std::string path_;
    int pid_ = -1;
};

// Runs the program at `path` with `args` in the folder `dir` ("" the working
// directory), standard input empty, and waits for it.
ProgramRun run_program(const std::string& path, const std::vector<std::string>& args,
                       const std::string& dir = "");

// The path of one of the built programs ("tarnix", "tarnix-plot", "tarnix-vtk").
std::string built_program(const std::string& name);

// The lines of a text, without their terminators.
std::vector<std::string> split_lines(const std::string& text);

} // namespace tarnix::test
