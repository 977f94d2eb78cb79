/*
 * Does the run controls' work on plain values, so the frame only passes texts and numbers in and
 * shows or sends what comes back. Adding cycles runs in steps: AddCyclesToProgram rewrites and
 * re-parses the program, CapacityAfterAddingCycles turns its measurement count into a capacity,
 * and GrowRunningArrays makes the run arrays that large. The rest builds display texts, the device
 * error report and a drawing command; WriteDeviceErrorLine alone touches a file or log. Nothing is
 * kept between calls.
 */
#include "run/run_controls.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/codepage.h"
#include "shell/value_text.h"

namespace lumora {

namespace {

bool IsBlockEnd(const std::string& line) {
    return line.find("XCYC ") != std::string::npos || line.find("XHLD") != std::string::npos ||
           line.find("XPAU") != std::string::npos;
}

template <typename T>
bool Grow(std::vector<T>& values, std::size_t size) {
    // The larger vector is filled aside and swapped in at the end, so a failed allocation leaves
    // `values` untouched. The new tail is zero.
    try {
        std::vector<T> grown(size, T{});
        std::copy(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(std::min(values.size(), size)),
                  grown.begin());
        values.swap(grown);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

std::optional<AddedCycles> AddCyclesToProgram(const std::vector<std::string>& lines, int currentBlock, int n) {
    if (n == 0 || lines.empty()) return std::nullopt;
    int block = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!IsBlockEnd(lines[i])) continue;
        // Blocks count from 1 and the counter moves on hold and pause lines too, so a currentBlock
        // of 0 matches nothing.
        if (++block != currentBlock) continue;
        if (lines[i].find("XCYC ") == std::string::npos) return std::nullopt;
        char word[64] = {};
        int cycles = 0;
        if (std::sscanf(lines[i].c_str(), "%63s %d", word, &cycles) != 2) return std::nullopt;
        AddedCycles added;
        added.Lines = lines;
        added.CycleCount = cycles + n;
        // "XCYC 40" with n 5 becomes "XCYC 45"; the other lines stay as they were.
        added.Lines[i] = "XCYC " + std::to_string(added.CycleCount);
        std::string text;
        for (const std::string& line : added.Lines) text += line + "\r\n";
        // Parsing the whole changed text, not just the new line, gives the summary and range check
        // for the program as it would now run.
        added.Range = ParseProgram(text, added.Summary);
        return added;
    }
    return std::nullopt;
}

int CapacityAfterAddingCycles(int programMeasurements, int capacity) {
    return std::max(programMeasurements == 0 ? 1 : programMeasurements, capacity);
}

bool GrowRunningArrays(RunningArrays& arrays, int capacity) {
    if (capacity <= arrays.Capacity) return false;
    const std::size_t lines = static_cast<std::size_t>(capacity) * arrays.LinesPerMeasure();
    // Growing happens on a copy: if a later Grow fails, `arrays` does not end up with some vectors
    // long and others short under one Capacity.
    RunningArrays grown = arrays;
    if (!Grow(grown.Fluor, lines * arrays.TubeCount) || !Grow(grown.FluorHeader, lines * kHeaderWords) ||
        !Grow(grown.FluorSignal, static_cast<std::size_t>(capacity) * kMeasureValues) ||
        !Grow(grown.FluorCalibrated, static_cast<std::size_t>(capacity) * kMeasureValues) ||
        !Grow(grown.FluorCorrected, static_cast<std::size_t>(capacity) * kMeasureValues))
        return false;
    grown.Capacity = capacity;
    arrays = std::move(grown);
    return true;
}

std::string RegimeText(const std::string& shapeText, const std::string& pause, const std::string& storage,
                       const std::string& warmingUp, int seconds) {
    const std::string folded = platform::FoldCaseUtf8(shapeText);
    std::string word;
    // An empty candidate is skipped because an empty string is found in any text and would wipe
    // out an earlier match.
    for (const std::string* candidate : {&pause, &storage, &warmingUp})
        if (!candidate->empty() && folded.find(platform::FoldCaseUtf8(*candidate)) != std::string::npos) word = *candidate;
    return word + "..." + "   " + SecondsToTimeText(seconds);
}

std::string ClockTimeText(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string TimeLabelText(int mode, const TimeLabelValues& values) {
    switch (mode) {
        case kTimeNow: return values.Now;
        case kTimeStart: return values.StartText;
        case kTimeLeft: return SecondsToTimeText(values.TimeLeft);
        case kTimeElapsed: return SecondsToTimeText(values.TimeElapsed);
        case kTimeEnd: return values.EndText;
        default: return {};
    }
}

DeviceErrorReport MakeDeviceErrorReport(const std::string& warningRun, unsigned flags, const std::string& timeText) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ":(0x%x)", flags);
    DeviceErrorReport report;
    report.Message = warningRun;
    const std::size_t cr = report.Message.find('\r');
    // The suffix goes before the carriage return to stay on the first line: flags 18 turn "A\rB"
    // into "A:(0x12)\rB".
    report.Message.insert(cr == std::string::npos ? report.Message.size() : cr, suffix);
    report.LogLine = "\n" + timeText + "> error_code" + suffix;
    return report;
}

bool WriteDeviceErrorLine(DeviceLog& log, const std::filesystem::path& logFile, const std::string& line) {
    if (log.IsOpen()) {
        log.WriteText(line);
        return true;
    }
    if (logFile.empty()) return false;
    std::FILE* out = std::fopen(logFile.c_str(), "ab");
    if (!out) return false;
    const bool ok = std::fwrite(line.data(), 1, line.size(), out) == line.size();
    // fclose comes first in the expression so the file is closed even after a short write, and
    // because buffered data may fail only then.
    return std::fclose(out) == 0 && ok;
}

std::string LevelProgressCommand(int progress, int maximum, const std::string& rowText, double displayVersion) {
    // The test on `maximum` also keeps the division below from dividing by zero.
    if (displayVersion >= 1.3 || maximum <= 0) return {};
    // The bar is scaled to 90 units in whole numbers: progress 30 of 120 gives 22.
    return "DFREC 30 " + rowText + " " + std::to_string(progress * 90 / maximum) + " 10 31 0 0";
}

}  // namespace lumora
