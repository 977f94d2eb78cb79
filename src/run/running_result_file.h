// The result file of the run on the instrument: the working file written at the run start,
// the measurement lines appended as they are fetched, the copy kept over the chosen result
// file after every write, and the failure flags the run shows at its end.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>

#include "run/running_arrays.h"

namespace lumora {

// TMainForm::ResultFileErrors.
enum RunFileErrorBit : unsigned {
    kAppendOpenFailed = 0x1,
    kAppendCloseFailed = 0x2,
    kAppendCopyFailed = 0x4,
    kHeaderCreateFailed = 0x8,
    kHeaderCloseFailed = 0x10,
    kHeaderCopyFailed = 0x20,
    kFinishReadFailed = 0x40,
    kFinishSaveFailed = 0x80,
    kAppendTooManyLines = 0x100,
};

class RunningResultFile {
public:
    static constexpr std::chrono::milliseconds kMutexWait{5000};
    static constexpr std::chrono::milliseconds kReopenPause{100};

    // The working file (TMainForm::ResultFile); set by the run start.
    void SetWorkingFile(std::filesystem::path file) { workingFile_ = std::move(file); }
    const std::filesystem::path& WorkingFile() const { return workingFile_; }

    // A new run: no failure recorded, no line written.
    void Reset() {
        errors_ = 0;
        linesWritten_ = 0;
        copyPath_.clear();
        copyInode_ = 0;
    }
    unsigned Errors() const { return errors_; }
    // The instrument holds more lines than the run arrays (kAppendTooManyLines).
    void NoteLinesBeyondArrays() { errors_ |= kAppendTooManyLines; }
    // Measurement lines in the working file.
    int LinesWritten() const { return linesWritten_; }

    // TMainForm::WriteRunFileHeader, full mode: the working file made afresh from `header`
    // (every section up to the measurement heading, as the run-start writer builds it), then
    // copied over `copyPath` unless that is empty. True when written and copied.
    bool WriteRunFileHeader(const std::string& header, const std::filesystem::path& copyPath);

    // TMainForm::AppendMeasurementLines: lines first .. first + count - 1 of the arrays. The
    // caller holds whatever guards the arrays while this formats them (the file work runs on
    // the bytes). Lines past the arrays are not written and flagged. A failed write leaves the
    // working file as it was and the lines still to be written; the copy's failure is
    // flagged, the lines count as written. True when written and copied.
    bool AppendMeasurementLines(const std::filesystem::path& copyPath, const RunningArrays& arrays, int first,
                                int count);
    // The same from formatted bytes holding `lines` lines (AppendMeasurementLines without the
    // arrays, for a caller that formats under its own lock).
    bool AppendFormattedLines(const std::filesystem::path& copyPath, const std::string& bytes, int lines);

    // The lines as the run-time appender writes them; stops (flagging) at the arrays' end.
    std::string FormatLines(const RunningArrays& arrays, int first, int count, int& formatted);

    // Template mode of the header writer: the protocol sections straight to `file`; the
    // working file of a run is not touched. False (flagged) when it could not be written.
    bool WriteTemplateFile(const std::string& sections, const std::filesystem::path& file);

    // The finishing step's rewrite of a changed run: `header` (the run-start writer's bytes up
    // to and with the measurement heading) followed by every line after the old file's first
    // measurement heading, saved in one replace so the lines are never out of the file; then
    // the copy over `runResultPath`, which becomes `fallback` (and gets the copy) when that
    // copy fails. When the fallback cannot be written either, `runResultPath` stays, the
    // header-copy bit is set and Copied is false: the working file alone holds the rewrite.
    // Rewritten is false when the working file could not be read, holds no heading or could
    // not be saved; it is then as it was.
    struct Rewrite {
        bool Rewritten = false;
        bool FellBack = false;  // the copy went to the fallback path
        bool Copied = false;    // a copy (chosen or fallback) holds the rewrite
    };
    Rewrite RewriteHeader(const std::string& header, std::filesystem::path& runResultPath,
                          const std::filesystem::path& fallback);

    // Guards the working file (ResultFileMutex); the finishing step holds it too.
    std::timed_mutex& Mutex() { return mutex_; }

private:
    bool CopyOver(const std::filesystem::path& copyPath, unsigned failureBit);
    // Whether the file at `copyPath` may be written by this run: a path seen for the first time
    // is taken with what it holds (the empty file its naming made, or the run's own file); after
    // that only the file this run last wrote there, or none, is written over.
    bool CopyIsThisRuns(const std::filesystem::path& copyPath);
    void RememberCopy(const std::filesystem::path& copyPath);

    std::filesystem::path workingFile_;
    std::filesystem::path copyPath_;  // the copy as this run last left it (its inode)
    long long copyInode_ = 0;
    std::timed_mutex mutex_;
    std::atomic<unsigned> errors_{0};
    std::atomic<int> linesWritten_{0};
};

}  // namespace lumora
