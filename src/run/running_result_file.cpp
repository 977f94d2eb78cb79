#include "run/running_result_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/file_io.h"
#include "resultfile/result_file_writer.h"

namespace lumora {

namespace {

// Appends all bytes; on any failure the file is cut back to its old length so that no half
// line stays behind. Returns 0, or the failure bit.
unsigned AppendBytes(const std::filesystem::path& file, const std::string& bytes) {
    int fd = -1;
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(RunningResultFile::kReopenPause);
        fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    if (fd < 0) return kAppendOpenFailed;
    struct stat st {};
    const off_t before = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    std::size_t done = 0;
    bool ok = before >= 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (!ok && before >= 0) (void)::ftruncate(fd, before);
    const bool closed = ::close(fd) == 0;
    // A failed write counts as a failed open: nothing of it stays in the file.
    if (!ok) return kAppendOpenFailed;
    return closed ? 0u : static_cast<unsigned>(kAppendCloseFailed);
}

}  // namespace

bool RunningResultFile::CopyIsThisRuns(const std::filesystem::path& copyPath) {
    const std::optional<platform::FileStamp> stamp = platform::StatFile(copyPath);
    if (copyPath != copyPath_) {
        copyPath_ = copyPath;
        copyInode_ = stamp ? stamp->inode : 0;
        return true;
    }
    return !stamp || copyInode_ == 0 || stamp->inode == copyInode_;
}

void RunningResultFile::RememberCopy(const std::filesystem::path& copyPath) {
    const std::optional<platform::FileStamp> stamp = platform::StatFile(copyPath);
    copyPath_ = copyPath;
    copyInode_ = stamp ? stamp->inode : 0;
}

bool RunningResultFile::CopyOver(const std::filesystem::path& copyPath, unsigned failureBit) {
    if (copyPath.empty()) return true;
    // Another window's run or another program's file in its place is not written over.
    if (!CopyIsThisRuns(copyPath)) {
        errors_ |= failureBit;
        return false;
    }
    try {
        platform::WriteFileAtomically(copyPath, platform::ReadFileBytes(workingFile_));
        RememberCopy(copyPath);
        return true;
    } catch (const std::exception&) {
        errors_ |= failureBit;
        return false;
    }
}

bool RunningResultFile::WriteRunFileHeader(const std::string& header, const std::filesystem::path& copyPath) {
    try {
        platform::WriteFileAtomically(workingFile_, header);
    } catch (const std::exception&) {
        errors_ |= kHeaderCreateFailed;
        return false;
    }
    linesWritten_ = 0;
    // A new file of a run: its copy is taken as it is found (see CopyIsThisRuns).
    copyPath_.clear();
    copyInode_ = 0;
    return CopyOver(copyPath, kHeaderCopyFailed);
}

bool RunningResultFile::WriteTemplateFile(const std::string& sections, const std::filesystem::path& file) {
    try {
        platform::WriteFileAtomically(file, sections);
        return true;
    } catch (const std::exception&) {
        errors_ |= kHeaderCreateFailed;
        return false;
    }
}

RunningResultFile::Rewrite RunningResultFile::RewriteHeader(const std::string& header,
                                                            std::filesystem::path& runResultPath,
                                                            const std::filesystem::path& fallback) {
    static constexpr std::string_view kHeading = "$Results of optical measurements:$";
    Rewrite result;
    {
        std::unique_lock lock(mutex_, std::defer_lock);
        (void)lock.try_lock_for(kMutexWait);
        std::string old;
        try {
            old = platform::ReadFileBytes(workingFile_);
        } catch (const std::exception&) {
            errors_ |= kFinishReadFailed;
            return result;
        }
        const std::size_t heading = old.find(kHeading);
        if (heading == std::string::npos) {
            errors_ |= kFinishReadFailed;
            return result;
        }
        const std::size_t lineEnd = old.find('\n', heading);
        const std::string lines = lineEnd == std::string::npos ? std::string() : old.substr(lineEnd + 1);
        try {
            platform::WriteFileAtomically(workingFile_, header + lines);
        } catch (const std::exception&) {
            errors_ |= kFinishSaveFailed;
            return result;
        }
        result.Rewritten = true;
    }
    result.Copied = CopyOver(runResultPath, 0);
    if (!result.Copied && CopyOver(fallback, kHeaderCopyFailed)) {
        runResultPath = fallback;
        result.FellBack = true;
        result.Copied = true;
    }
    return result;
}

std::string RunningResultFile::FormatLines(const RunningArrays& arrays, int first, int count, int& formatted) {
    std::string out;
    formatted = 0;
    for (int i = 0; i < count; ++i) {
        const int e = first + i;
        if (e < 0 || e >= arrays.LineCount()) {
            errors_ |= kAppendTooManyLines;
            break;
        }
        AppendMeasurementLine(out, ResultWriterKind::RunStart, e, arrays.Header(e), arrays.Line(e), arrays.TubeCount);
        ++formatted;
    }
    return out;
}

bool RunningResultFile::AppendFormattedLines(const std::filesystem::path& copyPath, const std::string& bytes,
                                             int lines) {
    std::unique_lock lock(mutex_, std::defer_lock);
    // A writer that holds the file longer than the wait does not stop the lines from going in.
    (void)lock.try_lock_for(kMutexWait);
    std::error_code ec;
    const auto sizeBefore = std::filesystem::file_size(workingFile_, ec);
    const bool knownSize = !ec;
    const unsigned failure = AppendBytes(workingFile_, bytes);
    if (failure == kAppendOpenFailed) {
        errors_ |= failure;
        return false;
    }
    // A failed close leaves the bytes written (they were synced before it).
    if (failure != 0) errors_ |= failure;
    linesWritten_ += lines;
    // A chosen file in step with the working file (the same length before this append) takes
    // the same bytes at its end, so a poll costs the same however long the run has grown;
    // any other is replaced by a whole copy.
    bool copied = false;
    if (!copyPath.empty() && knownSize && CopyIsThisRuns(copyPath)) {
        const auto copySize = std::filesystem::file_size(copyPath, ec);
        copied = !ec && copySize == sizeBefore && AppendBytes(copyPath, bytes) == 0;
    }
    if (!copied) copied = CopyOver(copyPath, kAppendCopyFailed);
    return failure == 0 && copied;
}

bool RunningResultFile::AppendMeasurementLines(const std::filesystem::path& copyPath, const RunningArrays& arrays,
                                               int first, int count) {
    int formatted = 0;
    const std::string bytes = FormatLines(arrays, first, count, formatted);
    return AppendFormattedLines(copyPath, bytes, formatted) && formatted == count;
}

}  // namespace lumora
