#include "records/folder_lock.hpp"

#include "records/stop.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnix {

namespace {

// The process number the holder wrote into the lock file, or 0 when it cannot be
// read (the holder has only just taken the lock).
long holder_of(int fd) {
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    const long pid = std::strtol(text, nullptr, 10);
    return pid > 0 ? pid : 0;
}

[[noreturn]] void cannot(const char* what, int err) {
    throw Stop(Status::Output, std::string("cannot ") + what +
                                   " the lock file \"tarnix.lock\": " + std::strerror(err));
}

// The lock is on the file the path names now: a run ending in between may have
// removed the file whose lock this process then got.
bool still_named(int fd, const std::string& path) {
    struct stat held, named;
    return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

void FolderLock::take(const std::string& dir) {
    release();
    path_ = dir.empty() ? std::string("tarnix.lock") : dir + "/tarnix.lock";
    for (;;) {
        const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) cannot("create", errno);
        int rc;
        do {
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            const int err = errno;
            const long pid = err == EWOULDBLOCK ? holder_of(fd) : 0;
            ::close(fd);
            if (err != EWOULDBLOCK) cannot("lock", err);
            throw Stop(Status::Output,
                       pid > 0 ? "another tarnix run (process " + std::to_string(pid) +
                                     ") is using this folder"
                               : std::string("another tarnix run is using this folder"));
        }
        if (still_named(fd, path_)) {
            fd_ = fd;
            break;
        }
        ::close(fd);
    }
    // the holder's number, for the message of a run that finds the folder taken
    const std::string pid = std::to_string(long(::getpid())) + "\n";
    if (::ftruncate(fd_, 0) == 0) {
        const ssize_t written = ::pwrite(fd_, pid.data(), pid.size(), 0);
        (void)written; // without the number the lock holds all the same
    }
}

void FolderLock::release() {
    if (fd_ < 0) return;
    // removed while still held, so that no run can take a lock on a file no longer
    // in the folder (take() looks again)
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

} // namespace tarnix
