#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace lumora::platform {
namespace {

std::string Errno() { return std::strerror(errno); }

FileStamp StampOf(const struct stat& st) {
    FileStamp s;
    s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.size = static_cast<long long>(st.st_size);
    s.inode = static_cast<long long>(st.st_ino);
    return s;
}

// Temporary files of earlier saves of `file` that were killed half-way (the name the save
// below gives them, untouched for a while, so that a save running now in another process
// keeps its own).
void RemoveStaleTemporaries(const fs::path& dir, const std::string& fileName) {
    const std::string prefix = "." + fileName + ".";
    const auto now = fs::file_time_type::clock::now();
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            continue;
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc) || it->is_symlink(fileEc)) continue;
        const auto written = fs::last_write_time(it->path(), fileEc);
        if (fileEc || now - written < kStaleTemporaryAge) continue;
        fs::remove(it->path(), fileEc);
    }
}

}  // namespace

std::string ReadFileBytes(const fs::path& file) {
    std::optional<FileSnapshot> snapshot = ReadFileSnapshot(file);
    if (!snapshot) throw FileError("Cannot open file " + file.string() + ": " + std::strerror(ENOENT));
    return std::move(snapshot->bytes);
}

std::optional<std::string> TryReadFileBytes(const fs::path& file) {
    try {
        std::optional<FileSnapshot> snapshot = ReadFileSnapshot(file);
        if (!snapshot) return std::nullopt;
        return std::move(snapshot->bytes);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

void CopyFileAtomically(const fs::path& from, const fs::path& to) { WriteFileAtomically(to, ReadFileBytes(from)); }

bool IsRegularFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

std::optional<FileSnapshot> ReadFileSnapshot(const fs::path& file) {
    // Opened without blocking, so that a FIFO or a device in its place cannot stop the reader;
    // only a regular file is read (a link to /dev/zero would never end).
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        throw FileError("Cannot open file " + file.string() + ": " + Errno());
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const std::string why = Errno();
        ::close(fd);
        throw FileError("Cannot read file " + file.string() + ": " + why);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileError("Cannot read file " + file.string() + ": not a regular file");
    }
    FileSnapshot snapshot;
    snapshot.stamp = StampOf(st);
    if (st.st_size > 0) snapshot.bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string why = Errno();
            ::close(fd);
            throw FileError("Cannot read file " + file.string() + ": " + why);
        }
        snapshot.bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return snapshot;
}

namespace {

// Every byte written to `fd` and flushed to disk: 0, else the reason (errno).
int WriteAndFlush(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

void FlushFolder(const fs::path& dir) {
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// forcedMode: the mode of the written file whatever the umask and the replaced file's mode.
void WriteAtomically(const fs::path& file, const std::string& bytes, std::optional<mode_t> forcedMode) {
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::string tmpl = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) throw FileCreateError("Cannot write file " + file.string() + ": " + Errno());
    struct stat st {};
    // Keep the permissions of the file being replaced; a new file gets the usual 0644.
    ::fchmod(fd, forcedMode ? *forcedMode : ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    const int error = WriteAndFlush(fd, bytes);
    bool ok = error == 0;
    std::string why;
    if (!ok) why = std::strerror(error);
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = Errno();
    }
    if (ok && ::rename(tmpl.c_str(), file.c_str()) != 0) {
        ok = false;
        why = Errno();
    }
    if (!ok) {
        ::unlink(tmpl.c_str());
        throw FileError("Cannot write file " + file.string() + ": " + why);
    }
    FlushFolder(dir);
    RemoveStaleTemporaries(dir, file.filename().string());
}

}  // namespace

int WriteNewFileWhole(const fs::path& file, const std::string& bytes) {
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0) return EEXIST;
    // An unnamed file of the folder, which an end before its link leaves to nobody.
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    std::string temporary;
    if (fd < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
        // A file system without unnamed files: a hidden one, of the name the stale-temporary
        // clean-up of a later save of the file knows.
        temporary = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
        fd = ::mkstemp(temporary.data());
        if (fd < 0) return errno;
    }
    ::fchmod(fd, 0644);
    int error = WriteAndFlush(fd, bytes);
    if (error == 0 && temporary.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            error = errno;
            if (error != EEXIST && ::linkat(fd, "", AT_FDCWD, file.c_str(), AT_EMPTY_PATH) == 0) error = 0;
        }
    } else if (error == 0 && ::link(temporary.c_str(), file.c_str()) != 0) {
        error = errno;
    }
    ::close(fd);
    if (!temporary.empty()) ::unlink(temporary.c_str());
    if (error == 0) FlushFolder(dir);
    return error;
}

void WriteFileAtomically(const fs::path& file, const std::string& bytes) { WriteAtomically(file, bytes, std::nullopt); }

void WritePrivateFileAtomically(const fs::path& file, const std::string& bytes) { WriteAtomically(file, bytes, 0600); }

std::optional<FileStamp> StatFile(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return StampOf(st);
}

}  // namespace lumora::platform
