// A folder that fills for real: a small tmpfs mounted over it for the life of the object (the
// tests run as root), which Fill() fills to the last byte with a file of its own, as another
// program filling the disk would, and Empty() frees again; MakeReadOnly() makes it a folder
// nobody may write. A machine where the test may not
// mount one says so through Mounted() and Why().
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace lumora::test {

class SmallFolder {
public:
    SmallFolder(const std::filesystem::path& folder, unsigned long long bytes) : folder_(folder) {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) mounted_ = true;
        else why_ = folder.string() + ": " + std::strerror(errno);
    }
    ~SmallFolder() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallFolder(const SmallFolder&) = delete;
    SmallFolder& operator=(const SmallFolder&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }
    const std::filesystem::path& Path() const { return folder_; }

    // Writes the filler until the folder takes no more; true when it is full.
    bool Fill() {
        const int fd = ::open(Filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        static const std::string block(4096, 'x');
        bool full = false;
        for (;;) {
            const ssize_t n = ::write(fd, block.data(), block.size());
            if (n > 0) continue;
            if (n < 0 && errno == EINTR) continue;
            full = n < 0 && errno == ENOSPC;
            break;
        }
        ::close(fd);
        return full;
    }
    void Empty() {
        std::error_code ec;
        std::filesystem::remove(Filler(), ec);
    }
    // The folder mounted again read-only, as a share the user may not write (root's rights
    // do not reach through it); false when it cannot be.
    bool MakeReadOnly() {
        return mounted_ && ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                                   nullptr) == 0;
    }

private:
    std::filesystem::path Filler() const { return folder_ / ".filler"; }

    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace lumora::test
