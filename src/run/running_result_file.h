// The result file of the run on the instrument: the working file written at the run start,
// the measurement lines appended as they are fetched, the copy kept over the chosen result
// file after every write, and the failure flags the run shows at its end. The run's header and
// lines are kept here as well, so that each of the two files takes every line it can on its
// own: a file that missed lines (a full or vanishing folder) is brought up to the run at the
// next write, whatever the other one does, and one that cannot be brought up is known to lack
// them.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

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
    void SetWorkingFile(std::filesystem::path file);
    std::filesystem::path WorkingFile() const;

    // A new run: no failure recorded, no line written.
    void Reset();
    unsigned Errors() const { return errors_; }
    // The failures the run still has: those of a file that holds the whole run again (a
    // folder that filled and was freed, the lines caught up) are over and left out.
    unsigned OutstandingErrors() const;
    // The instrument holds more lines than the run arrays (kAppendTooManyLines).
    void NoteLinesBeyondArrays() { errors_ |= kAppendTooManyLines; }
    // Measurement lines of the run: every line handed to the appender since the header.
    int LinesWritten() const { return linesWritten_; }

    // TMainForm::WriteRunFileHeader, full mode: the working file made afresh from `header`
    // (every section up to the measurement heading, as the run-start writer builds it), then
    // copied over `copyPath` unless that is empty. True when written and copied. With `why`, a
    // start that is refused when the header does not go in: the failures (each file and its
    // reason) are given there and not told through WriteFailed, whose notice speaks of a run
    // that goes on.
    bool WriteRunFileHeader(const std::string& header, const std::filesystem::path& copyPath,
                            std::string* why = nullptr);

    // TMainForm::AppendMeasurementLines: lines first .. first + count - 1 of the arrays, the
    // next lines of the run. The caller holds whatever guards the arrays while this formats
    // them (the file work runs on the bytes). Lines past the arrays are not taken and flagged.
    // Each file (the working file, the copy at `copyPath` unless empty) takes every line of
    // the run it lacks; a file that cannot is flagged and tried again at the next call. True
    // when both hold the whole run.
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
    // to and with the measurement heading) in place of the old one, every measurement line of
    // the run after it, in both files, each saved in one replace so its lines are never out of
    // it. False when no run's file was begun here (nothing is written).
    bool RewriteHeader(const std::string& header, const std::filesystem::path& copyPath);
    // One more try of every file that lacks part of the run (the end of the run); true when
    // both hold the whole run.
    bool WriteOutstanding(const std::filesystem::path& copyPath);

    // What this run knows of a file it writes: whether it holds the whole run (the header and
    // every line) as its last write left it, and how many of the run's lines it holds (-1
    // when not even its header could be written).
    bool HoldsWholeRun(const std::filesystem::path& file) const;
    int LinesIn(const std::filesystem::path& file) const;
    // The reason the last write of the file failed; empty when it did not.
    std::string Failure(const std::filesystem::path& file) const;
    // The whole run written as the new file `file` (the fallback copy), which shows under its
    // name only whole (platform::WriteNewFileWhole) and then is the run's copy; 0, else the
    // reason it was not written (EEXIST: a file of that name exists and is left as it is; any
    // other is flagged as a copy that failed).
    int WriteWholeRunAsNewFile(const std::filesystem::path& file);
    // The working file moved to `kept` (a name the next start does not write), which then is
    // the run's working file; false, the file left where it is, when it cannot be moved.
    bool MoveWorkingFile(const std::filesystem::path& kept);

    // Whether a run's file was begun here (its header written) and whether its end has been
    // settled since its last write (KeepWholeRun): a settled run is not written again.
    bool Begun() const;
    bool Ended() const;
    void MarkEnded();
    // The working file the end named as the run's only copy, left where the next start of the
    // instrument would write: every later start takes another working name.
    void KeepWorkingFile();
    bool WorkingFileKept(const std::filesystem::path& file) const;

    // Told each time a file of the run starts to fail (its last write did not), in the thread
    // of the write: the file and the reason.
    std::function<void(const std::filesystem::path& file, const std::string& reason)> WriteFailed;

    // Guards the working file (ResultFileMutex); the finishing step holds it too.
    std::timed_mutex& Mutex() { return mutex_; }

private:
    // One file that takes the run.
    struct Target {
        std::filesystem::path Path;
        long long Inode = 0;  // the file as this run last left it (0: none yet)
        int Lines = -1;       // lines after the header it holds; -1: its bytes are not known
        bool Rewrite = false; // the header changed since it was written: written whole next
        std::string Failure;  // why its last write failed
    };
    struct Failed {
        std::filesystem::path Path;
        std::string Reason;
    };
    // Brings the file up to the run: the lines it lacks appended when it holds what this run
    // last left in it, else the whole run written in one replace. A file this run did not
    // leave there (another window's or program's put in its place) is not written over.
    bool Sync(Target& target, unsigned failureBit, std::vector<Failed>& failed);
    void Take(Target& target, const std::filesystem::path& path);
    // The target holds the whole run as this run last left it (the caller holds state_).
    bool Whole(const Target& target) const;
    std::string WholeRun() const { return header_ + lines_; }
    std::size_t SizeWith(int lines) const;
    void Report(const std::vector<Failed>& failed) const;

    mutable std::mutex state_;  // the run's bytes and the targets
    Target working_, copy_;
    bool begun_ = false;         // a header was written
    bool ended_ = false;         // the end was settled after the last write
    std::filesystem::path keptWorking_;  // a working file that holds a run's only copy
    std::string header_, lines_;
    std::vector<std::size_t> lineEnds_;  // end of each line in lines_
    std::timed_mutex mutex_;
    std::atomic<unsigned> errors_{0};
    std::atomic<int> linesWritten_{0};
};

}  // namespace lumora
