// Whole-file reads and crash-safe writes: a writer never leaves a half-written file.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace lumora::platform {

// Error of a file operation; the message names the file.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The new file could not be made at all (no folder, no rights): nothing was written.
class FileCreateError : public FileError {
public:
    using FileError::FileError;
};

// Reads the whole file as bytes. Throws FileError naming the file when it cannot.
std::string ReadFileBytes(const std::filesystem::path& file);

// Reads the whole file, or nothing when it does not exist or cannot be read.
std::optional<std::string> TryReadFileBytes(const std::filesystem::path& file);

// Writes the bytes to a temporary file in the same folder, flushes it to disk and
// renames it over the target, so the target holds either the old or the new bytes. Temporary
// files that earlier saves of the same file left behind when they were killed, untouched for
// kStaleTemporaryAge, are removed after a save succeeds.
// Throws FileError naming the file (FileCreateError when the temporary file cannot be made); the
// old file is left untouched on failure.
// A new file gets 0644; a replaced one keeps its mode.
void WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes);
// The same for a file its owner alone may read and write (0600 whatever the umask, also when an
// existing file is replaced).
void WritePrivateFileAtomically(const std::filesystem::path& file, const std::string& bytes);
inline constexpr std::chrono::minutes kStaleTemporaryAge{10};

// Writes the bytes as a new file `file` that shows under its name only whole: written to an
// unnamed file of its folder and flushed, then linked under the name, so that an end of the
// program at any moment leaves either no file or the whole one. A file of that name is never
// replaced. 0 when written, else the reason (errno; EEXIST when the name is in use).
int WriteNewFileWhole(const std::filesystem::path& file, const std::string& bytes);

// Copies a file's bytes over the target through WriteFileAtomically, so that a reader of the
// target (a laboratory system watching a folder) never sees it half-written. Throws FileError
// naming the file that could not be read or written; the old target is then left untouched.
void CopyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

// Modification time of a file in nanoseconds with its size, for change detection;
// nothing when the file does not exist.
struct FileStamp {
    long long mtimeNs = 0;
    long long size = -1;
    long long inode = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StatFile(const std::filesystem::path& file);

// The whole file with the stamp of the very bytes read (taken from the open file, so a
// file replaced meanwhile cannot pair new bytes with an old stamp).
struct FileSnapshot {
    std::string bytes;
    FileStamp stamp;
};
// Nothing when the file does not exist; throws FileError naming the file when it exists
// but cannot be read (a folder, a FIFO, a device, no permission). Never blocks on opening.
std::optional<FileSnapshot> ReadFileSnapshot(const std::filesystem::path& file);

// True when the path names a regular file that can be opened for reading (a link is
// followed); tells it without blocking on a FIFO. For readers that stream a file themselves.
bool IsRegularFile(const std::filesystem::path& file);

}  // namespace lumora::platform
