// Advisory lock on a lock file (flock), shared by every process that opens the same file.
// The kernel drops the lock when its holder closes the file or ends, whatever the reason.
#pragma once

#include <chrono>
#include <filesystem>

namespace lumora::platform {

class FileLock {
public:
    static constexpr unsigned kLockFileMode = 0644;

    // The lock file is created with kLockFileMode whatever the umask, when first locked, and
    // opened for reading only, so that every user who can read it (in a folder several users
    // share) can take the lock; it is never removed, since removing a lock file lets two
    // holders lock two different files.
    explicit FileLock(std::filesystem::path file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Waits until the lock is taken. Throws FileError naming the lock file when it cannot
    // be opened or locked.
    void Lock();
    // Waits up to the time-out; false when another holder kept the lock.
    bool TryLockFor(std::chrono::milliseconds timeout);
    void Unlock();
    // Closes the file without unlocking: for a process made by fork, whose copy of the
    // descriptor shares the parent's lock (unlocking it would free the parent's lock).
    void Abandon();
    bool Locked() const { return fd_ >= 0; }
    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
    int fd_ = -1;

    int Open() const;
    bool Take(int fd, bool wait);
};

}  // namespace lumora::platform
