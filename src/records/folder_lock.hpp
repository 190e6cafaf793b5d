// One run per folder: an exclusive lock on the file "tarnix.lock" of the run's
// folder, taken before any result file is opened and held until the process ends.
// The file holds the process number of the run; the run removes it when it ends.
// The kernel releases the lock whatever way the process ends (SIGKILL and crashes
// included), so a file left behind by a killed run holds no lock and is taken over
// by the next run.
#pragma once

#include <string>

namespace tarnix {

class FolderLock {
  public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() { release(); }

    // Takes the lock of folder dir ("" = working directory) and writes this
    // process's number into the lock file. Throws Stop(Status::Output) with
    // "another tarnix run (process N) is using this folder" when another process
    // holds it, or naming the lock file when it cannot be created.
    void take(const std::string& dir);
    // Removes the lock file and releases the lock (at the end of the run).
    void release();
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
    std::string path_;
};

} // namespace tarnix
