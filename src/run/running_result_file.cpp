/*
 * Holds the run in memory as header and line bytes, and brings two files, the working file and its
 * copy, up to it. A write first changes the memory, then hands the targets to Sync, which appends
 * the missing tail, writes the file whole or refuses. state_ guards the memory and both targets;
 * where mutex_ is wanted too, it is taken before state_. Failures are gathered under the lock and
 * told to WriteFailed after it is released. The header comes first: the header rewrite, the retry
 * and the new-file write do nothing until begun_ is set.
 */
#include "run/running_result_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/file_io.h"
#include "resultfile/result_file_writer.h"

namespace lumora {

namespace {

std::string CannotWrite(const std::filesystem::path& file, const std::string& why) {
    return "Cannot write file " + file.string() + ": " + why;
}

// Written and Closed are kept apart because a failed close after a good fsync still leaves the
// lines in the file. Closed starts true so that a failed open is not also taken for a failed
// close.
struct Appended {
    bool Written = false;
    bool Closed = true;
    std::string Why;
};

// Appends all bytes to a file that exists; on any failure the file is cut back to its old
// length so that no half line stays behind.
Appended AppendBytes(const std::filesystem::path& file, const std::string& bytes) {
    Appended result;
    int fd = -1;
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(RunningResultFile::kReopenPause);
        // Without O_CREAT a vanished file fails here, instead of coming back as a few lines with
        // no header.
        fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0) {
        result.Why = CannotWrite(file, std::strerror(errno));
        return result;
    }
    struct stat st {};
    const off_t before = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    std::size_t done = 0;
    bool ok = before >= 0;
    if (!ok) result.Why = CannotWrite(file, std::strerror(errno));
    while (ok && done < bytes.size()) {
        // write may take only part of the bytes: of 300, a first write of 200 leaves the next one
        // to start at 200 and ask for 100.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            result.Why = CannotWrite(file, n < 0 ? std::strerror(errno) : "nothing was written");
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    // Lines count as written only once synced, since a disk error may show up here and not at
    // write.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        result.Why = CannotWrite(file, std::strerror(errno));
    }
    if (!ok && before >= 0) (void)::ftruncate(fd, before);
    // A failed close leaves the bytes written (they were synced before it).
    result.Closed = ::close(fd) == 0;
    result.Written = ok;
    return result;
}

}  // namespace

void RunningResultFile::SetWorkingFile(std::filesystem::path file) {
    std::lock_guard lock(state_);
    working_ = Target{};
    working_.Path = std::move(file);
}

std::filesystem::path RunningResultFile::WorkingFile() const {
    std::lock_guard lock(state_);
    return working_.Path;
}

// The working path stays but nothing is known of its contents any more. keptWorking_ is not
// cleared, so a file kept for an earlier run is still recognised.
void RunningResultFile::Reset() {
    std::lock_guard lock(state_);
    errors_ = 0;
    linesWritten_ = 0;
    working_ = Target{working_.Path};
    copy_ = Target{};
    begun_ = ended_ = false;
    header_.clear();
    lines_.clear();
    lineEnds_.clear();
}

bool RunningResultFile::Begun() const {
    std::lock_guard lock(state_);
    return begun_;
}

bool RunningResultFile::Ended() const {
    std::lock_guard lock(state_);
    return ended_;
}

void RunningResultFile::MarkEnded() {
    std::lock_guard lock(state_);
    ended_ = true;
}

void RunningResultFile::KeepWorkingFile() {
    std::lock_guard lock(state_);
    keptWorking_ = working_.Path;
}

bool RunningResultFile::WorkingFileKept(const std::filesystem::path& file) const {
    std::lock_guard lock(state_);
    return !file.empty() && file == keptWorking_;
}

// Length of a file that holds the header and the first `lines` lines. With a header of 200 bytes
// and lines of 10 and 12, lineEnds_ is {10, 22}: two lines give 222, zero or -1 gives 200. `lines`
// must not exceed lineEnds_.size().
std::size_t RunningResultFile::SizeWith(int lines) const {
    return header_.size() + (lines <= 0 ? 0 : lineEnds_[static_cast<std::size_t>(lines - 1)]);
}

// An unchanged path keeps its line count and inode, which is what lets the next Sync append. A
// changed one also drops the old failure text, so its first failure is reported anew.
void RunningResultFile::Take(Target& target, const std::filesystem::path& path) {
    if (target.Path == path) return;
    // A file seen for the first time is taken with what it holds: the empty file the run's
    // naming made, or the run's own file; it is written whole at once.
    target = Target{path};
    if (const auto stamp = platform::StatFile(path)) target.Inode = stamp->inode;
}

// The size check stands for reading the file back: a match means it still ends at line t.Lines. On
// failure t.Lines keeps its value, so the next call knows where to resume. The caller holds
// state_; a failureBit of 0 adds no flag for the failure.
bool RunningResultFile::Sync(Target& t, unsigned failureBit, std::vector<Failed>& failed) {
    if (t.Path.empty()) return true;
    const int total = static_cast<int>(lineEnds_.size());
    const std::optional<platform::FileStamp> stamp = platform::StatFile(t.Path);
    std::string why;
    bool ok = false;
    if (stamp && t.Inode != 0 && stamp->inode != t.Inode) {
        // Another window's run or another program's file in its place is not written over.
        why = CannotWrite(t.Path, "another file has been put in its place");
    } else if (!t.Rewrite && t.Lines >= 0 && stamp && stamp->size == static_cast<long long>(SizeWith(t.Lines))) {
        ok = t.Lines == total;
        if (!ok) {
            const std::size_t from = t.Lines == 0 ? 0 : lineEnds_[static_cast<std::size_t>(t.Lines - 1)];
            const Appended appended = AppendBytes(t.Path, lines_.substr(from));
            ok = appended.Written;
            if (ok) t.Lines = total;
            else why = appended.Why;
            if (!appended.Closed && &t == &working_) errors_ |= kAppendCloseFailed;
        }
    } else {
        try {
            platform::WriteFileAtomically(t.Path, WholeRun());
            // Writing whole may put a new inode under the name. Were the old one kept, the next
            // Sync would take the run's own file for a foreign one.
            const std::optional<platform::FileStamp> written = platform::StatFile(t.Path);
            t.Inode = written ? written->inode : 0;
            t.Lines = total;
            t.Rewrite = false;
            ok = true;
        } catch (const std::exception& e) {
            why = e.what();
        }
    }
    if (ok) {
        t.Failure.clear();
        return true;
    }
    errors_ |= failureBit;
    // Only the step from good to failing is reported: a folder that stays full gives one notice,
    // not one per measurement, until a success clears Failure.
    if (t.Failure.empty()) failed.push_back({t.Path, why});
    t.Failure = why;
    return false;
}

// Call this without state_ held: the receiver may ask Failure() or LinesIn(), which take that
// lock, and std::mutex is not recursive.
void RunningResultFile::Report(const std::vector<Failed>& failed) const {
    if (!WriteFailed) return;
    for (const Failed& f : failed) WriteFailed(f.Path, f.Reason);
}

bool RunningResultFile::WriteRunFileHeader(const std::string& header, const std::filesystem::path& copyPath,
                                           std::string* why) {
    std::vector<Failed> failed;
    bool ok = false;
    {
        std::lock_guard lock(state_);
        header_ = header;
        lines_.clear();
        lineEnds_.clear();
        begun_ = true;
        ended_ = false;
        linesWritten_ = 0;
        // A new run's file: whatever the working file held before is replaced, and the copy is
        // taken as it is found.
        working_ = Target{working_.Path};
        copy_ = Target{};
        Take(copy_, copyPath);
        // The copy is tried only once the working file took the header, unlike the appends, where
        // neither file waits for the other's success.
        ok = Sync(working_, kHeaderCreateFailed, failed) && Sync(copy_, kHeaderCopyFailed, failed);
    }
    if (!why) {
        Report(failed);
        return ok;
    }
    why->clear();
    for (const Failed& f : failed) *why += (why->empty() ? "" : "\r\n") + f.Reason;
    return ok;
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

bool RunningResultFile::RewriteHeader(const std::string& header, const std::filesystem::path& copyPath) {
    std::vector<Failed> failed;
    {
        // The wait ends after 5 seconds and the rewrite goes on either way; the unique_lock
        // releases mutex_ only if it got it.
        std::unique_lock file(mutex_, std::defer_lock);
        (void)file.try_lock_for(kMutexWait);
        std::lock_guard lock(state_);
        if (!begun_) return false;
        header_ = header;
        ended_ = false;
        Take(copy_, copyPath);
        // Both are written whole with the new header; a file whose replace fails keeps the old
        // header and the lines it held, and is written whole at its next write.
        working_.Rewrite = true;
        copy_.Rewrite = true;
        Sync(working_, kFinishSaveFailed, failed);
        // A chosen file that does not take it is the end's to settle (KeepWholeRun).
        Sync(copy_, 0, failed);
    }
    Report(failed);
    // True says that there was a run to rewrite, not that the files took it; a failed save shows
    // in Failure() for that file.
    return true;
}

bool RunningResultFile::WriteOutstanding(const std::filesystem::path& copyPath) {
    std::vector<Failed> failed;
    bool ok = false;
    {
        std::unique_lock file(mutex_, std::defer_lock);
        (void)file.try_lock_for(kMutexWait);
        std::lock_guard lock(state_);
        if (!begun_) return false;
        Take(copy_, copyPath);
        // A file lacks lines only after a write of it failed, which is flagged already.
        const bool working = Sync(working_, 0, failed);
        ok = Sync(copy_, 0, failed) && working;
    }
    Report(failed);
    return ok;
}

// The remembered state is checked first, then the disk, as the file may have been removed,
// replaced or cut since the last write. Its bytes are not read back.
bool RunningResultFile::Whole(const Target& t) const {
    if (t.Path.empty() || !begun_ || t.Rewrite || !t.Failure.empty() || t.Lines != static_cast<int>(lineEnds_.size()))
        return false;
    // As the run left it: the same file, of the run's length.
    const std::optional<platform::FileStamp> stamp = platform::StatFile(t.Path);
    return stamp && stamp->inode == t.Inode && stamp->size == static_cast<long long>(SizeWith(t.Lines));
}

bool RunningResultFile::HoldsWholeRun(const std::filesystem::path& file) const {
    std::lock_guard lock(state_);
    const Target* t = file == working_.Path ? &working_ : file == copy_.Path ? &copy_ : nullptr;
    return t && Whole(*t);
}

// errors_ itself is left alone, so flags return if a file stops being whole. With bits 0x5 and
// only the copy whole, 0x4 is dropped and 0x1 remains. kFinishReadFailed and kAppendTooManyLines
// are in neither mask and stay.
unsigned RunningResultFile::OutstandingErrors() const {
    std::lock_guard lock(state_);
    unsigned bits = errors_;
    if (Whole(working_))
        bits &= ~unsigned{kAppendOpenFailed | kAppendCloseFailed | kHeaderCreateFailed | kHeaderCloseFailed | kFinishSaveFailed};
    if (Whole(copy_)) bits &= ~unsigned{kAppendCopyFailed | kHeaderCopyFailed};
    return bits;
}

int RunningResultFile::LinesIn(const std::filesystem::path& file) const {
    std::lock_guard lock(state_);
    if (!file.empty() && file == working_.Path) return working_.Lines;
    if (!file.empty() && file == copy_.Path) return copy_.Lines;
    return -1;
}

std::string RunningResultFile::Failure(const std::filesystem::path& file) const {
    std::lock_guard lock(state_);
    if (!file.empty() && file == working_.Path) return working_.Failure;
    if (!file.empty() && file == copy_.Path) return copy_.Failure;
    return {};
}

// On success the former copy is no longer followed. Later writes must pass this same path as
// copyPath, or Take switches to another target.
int RunningResultFile::WriteWholeRunAsNewFile(const std::filesystem::path& file) {
    std::lock_guard lock(state_);
    if (!begun_) return EINVAL;
    const int error = platform::WriteNewFileWhole(file, WholeRun());
    if (error != 0) {
        if (error != EEXIST) errors_ |= kHeaderCopyFailed;
        return error;
    }
    copy_ = Target{file};
    const std::optional<platform::FileStamp> written = platform::StatFile(file);
    copy_.Inode = written ? written->inode : 0;
    copy_.Lines = static_cast<int>(lineEnds_.size());
    return 0;
}

// A rename keeps the inode, so changing Path alone is enough for later lines to be appended.
// Across file systems rename fails, and file and target stay as they were.
bool RunningResultFile::MoveWorkingFile(const std::filesystem::path& kept) {
    std::lock_guard lock(state_);
    std::error_code ec;
    std::filesystem::rename(working_.Path, kept, ec);
    if (ec) return false;
    working_.Path = kept;
    return true;
}

// With 100 lines in the arrays, first 98 and count 5 give two lines, formatted 2 and the flag.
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
    std::vector<Failed> failed;
    bool ok = false;
    {
        std::unique_lock file(mutex_, std::defer_lock);
        // A writer that holds the file longer than the wait does not stop the lines from going in.
        (void)file.try_lock_for(kMutexWait);
        std::lock_guard lock(state_);
        ended_ = false;
        const std::size_t base = lines_.size();
        // The lines enter memory before a file is tried, so a failed write loses none: the next
        // Sync finds them beyond t.Lines.
        lines_ += bytes;
        // Each end lies just past its newline: with base 22, lines of 4 and 3 bytes add 26 and 29.
        // The bytes have to end in a newline, as SizeWith does not count a tail after the last
        // one.
        for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
            lineEnds_.push_back(base + at + 1);
        linesWritten_ += lines;
        Take(copy_, copyPath);
        // Each file on its own: the working file's failure does not keep a line from the copy,
        // nor the copy's from the working file.
        const bool working = Sync(working_, kAppendOpenFailed, failed);
        ok = Sync(copy_, kAppendCopyFailed, failed) && working;
    }
    Report(failed);
    return ok;
}

// Lines that fit are appended even when the arrays end early, though the result is then false. A
// count of 0 adds no line but still makes Sync try a file that lags behind.
bool RunningResultFile::AppendMeasurementLines(const std::filesystem::path& copyPath, const RunningArrays& arrays,
                                               int first, int count) {
    int formatted = 0;
    const std::string bytes = FormatLines(arrays, first, count, formatted);
    return AppendFormattedLines(copyPath, bytes, formatted) && formatted == count;
}

}  // namespace lumora
