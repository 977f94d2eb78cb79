/*
 * Reads a second result file for its standards and makes it the additional run beside the main
 * one. ReadAdditionalRunBytes walks the lines once and fills an AdditionalRunFile, mostly through
 * one helper per section; the version and tube sections must precede the sections that use them.
 * TakeAdditionalRun then moves the tables into the frame and the buffers into the additional run,
 * converts the raw words and resets dependent results. AddRun_Loaded tells other code whether that
 * run counts.
 */
#include "resultfile/additional_run.h"

#include <algorithm>
#include <limits>

#include "analysis/run_preparation.h"
#include "resultfile/result_file_text.h"
#include "resultfile/result_sections.h"

namespace lumora {

bool AddRun_Loaded = false;

namespace {

constexpr std::string_view kVersionHeading = "$Version:$";
constexpr std::string_view kTubesHeading = "$Information about tubes:$";
constexpr std::string_view kConcentrationsHeading = "$MultiChannel:$";
constexpr std::string_view kMeasurementsHeading = "$Results of optical measurements:$";

bool Has(std::string_view line, std::string_view text) { return line.find(text) != std::string_view::npos; }

// A text of the file (code page 1251) as the program keeps it.
std::string FileText(std::string_view bytes) { return sections::ReadContext::Text(bytes); }

// The tube lines, line j of the section for tube j (the index they carry is not used).
std::size_t ReadTubeLines(const ResultLines& lines, std::size_t heading, int tubeCount, AdditionalRunFile& out) {
    // All kMaxTubes entries get defaults, not just the first tubeCount, so a tube without a line
    // reads as unused (kind 0).
    for (int t = 0; t < kMaxTubes; ++t) {
        const std::size_t i = static_cast<std::size_t>(t);
        out.TubeUsed[i] = out.TubeChannelMask[i] = out.TubeNumber[i] = out.TubeCopyCode[i] = out.TubeTest[i] = 0;
        for (int c = 0; c < kChannelCount; ++c) out.TubeConc[static_cast<std::size_t>(c * kMaxTubes + t)] = 0.0f;
        out.TubeName[i] = "-";
    }
    std::size_t j = heading + 1;
    // A line that breaks off still uses up its tube, because continue advances t and j together.
    for (int t = 0; t < tubeCount && j < lines.Size(); ++t, ++j) {
        const std::size_t i = static_cast<std::size_t>(t);
        std::string_view rest = lines[j];
        int index = 0, kind = 0, number = 0, test = 0;
        std::uint32_t roles = 0, copy = 0, colour = 0;
        std::string_view name;
        // Every field read before the first one that is missing counts.
        if (!ScanInt(rest, index) || !ScanInt(rest, kind)) continue;
        out.TubeUsed[i] = kind;
        if (!ScanHex32(rest, roles)) continue;
        out.TubeChannelMask[i] = static_cast<int>(roles);
        if (!ScanInt(rest, number)) continue;
        out.TubeNumber[i] = number;
        if (!ScanHex32(rest, copy)) continue;
        out.TubeCopyCode[i] = static_cast<int>(copy);
        if (!ScanHex32(rest, colour) || !ScanInt(rest, test)) continue;
        out.TubeTest[i] = test;
        if (ScanWord(rest, name)) out.TubeName[i] = FileText(EscapeFieldText(false, name));
    }
    return j;
}

// The concentrations of the standards: at most a line per tube, up to the device sections.
std::size_t ReadConcentrationLines(const ResultLines& lines, std::size_t heading, int tubeCount, AdditionalRunFile& out) {
    std::size_t j = heading + 1;
    for (int k = 0; k < tubeCount && j < lines.Size(); ++k, ++j) {
        std::string_view rest = lines[j];
        if (Has(rest, "$Device")) break;
        int index = -1;
        // Unlike in the tube section, the line's own index picks the tube. A line with a bad index
        // is passed over but still counts towards tubeCount.
        if (!ScanInt(rest, index) || index < 0 || index >= tubeCount) continue;
        // Kind 1 is a standard. TubeUsed is all 0 until the tube section is read, so
        // concentrations standing before it would be dropped.
        if (out.TubeUsed[static_cast<std::size_t>(index)] != 1) continue;
        std::array<double, kChannelCount> values{};
        for (double& v : values)
            if (!ScanDouble(rest, v)) break;
        // One block of kMaxTubes entries per channel: tube 5 of channel 2 lies at 2 * kMaxTubes +
        // 5.
        for (int c = 0; c < kChannelCount; ++c)
            out.TubeConc[static_cast<std::size_t>(c * kMaxTubes + index)] = ToFloatClamped(values[static_cast<std::size_t>(c)]);
    }
    return j;
}

// The measurement lines after the heading as far as they are whole (the main run's rule); the
// lines marked invalid are taken as well.
void ReadMeasurementLines(const ResultLines& lines, std::size_t heading, int tubeCount, const std::string& fileName,
                          AdditionalRunFile& out) {
    const sections::MeasurementLineScan scan = sections::ScanMeasurementLines(lines, heading, tubeCount, true);
    long long count = scan.Whole;
    const std::size_t first = scan.First;
    const std::size_t end = scan.End;
    int repeats = 1;
    if (first != 0) {
        // The repeats per dye are counted from the file: three lines in a row that hold the first
        // line's opening characters give 3.
        const std::string prefix(TrimView(lines[first].substr(0, 5)));
        int r = 0;
        for (std::size_t j = first; j < end && lines[j].find(prefix) != std::string_view::npos; ++j) ++r;
        repeats = std::max(r, 1);
    }
    // With 40 file lines and R = 2 the next step adds (40 / 2 / 4) * 2 = 10, giving 50 lines or 5
    // points. A file without a version keeps Version 0 and counts as older.
    const int R = repeats;
    // The older files lack the fifth dye's lines: they are supplied, on every instrument.
    if (out.Version < 6.2 && count >= 1) count += ((count / R) / 4) * R;
    if (count > std::numeric_limits<int>::max() / 8)
        throw ResultFileError(fileName, static_cast<int>(heading + 1), "too many measurement lines");
    const int C = static_cast<int>(count);
    if (!AllocRunBuffers(out.Run, tubeCount, C, R, 0))
        throw ResultFileError(fileName, static_cast<int>(heading + 1), "the buffers of the additional standards cannot be had");
    std::fill(out.Run.RunFluor.begin(), out.Run.RunFluor.end(), 1.0);
    // Integer division drops an unfinished last measurement: 13 lines with R = 1 make 2 points.
    out.PointsCount = C / (5 * R);

    std::size_t pos = heading;
    const long long wholeLines = static_cast<long long>(out.PointsCount) * 5 * R;
    long long usedLines = 0;  // the file's lines that went into a whole measurement
    for (int t = 0; t < C; ++t) {
        // The line's place within its measurement. With R = 2 the places are 0 to 9, and 8 and 9
        // belong to the fifth dye; supplying them leaves pos where it is.
        const int q = t % (5 * R);
        if (out.Version < 6.2 && q >= 4 * R) {
            sections::SupplyLine(out.Run, t, q, R, tubeCount);
            continue;
        }
        // Steps over lines without a dye prefix. Reaching end before C lines are placed is an
        // error, not a shorter run.
        do {
            ++pos;
            if (pos >= end)
                throw ResultFileError(fileName, static_cast<int>(std::min(end, lines.Size())),
                                      "the file ends after " + std::to_string(t) + " of its " + std::to_string(C) +
                                          " measurement lines");
        } while (!sections::HasDyePrefix(lines[pos]));
        sections::PlaceLine(lines[pos], out.Run, t, tubeCount);
        // Lines of an unfinished last measurement are placed but not counted here, so the message
        // can tell them from the used ones.
        if (t < wholeLines) ++usedLines;
    }
    if (auto message = sections::MeasurementScanMessage(scan, fileName, usedLines)) out.Messages.push_back(std::move(*message));
}

}  // namespace

AdditionalRunFile ReadAdditionalRunBytes(std::string_view bytes, int tubeCount, const std::string& fileName) {
    tubeCount = std::clamp(tubeCount, 0, kMaxTubes);
    ResultLines lines(bytes);
    // Has to come before the walk, which finds the sections by their heading text.
    lines.NormalizeSectionHeadings();
    AdditionalRunFile out;
    for (std::size_t i = 0; i < out.TubeName.size(); ++i) out.TubeName[i] = "-";
    std::size_t i = 0;
    // The tube and concentration helpers return the first line they did not consume, so those
    // branches do not advance i themselves.
    while (i < lines.Size()) {
        const std::string_view line = lines[i];
        if (Has(line, kVersionHeading)) {
            std::string_view rest = line;
            std::string_view word;
            double version = 0.0;
            if (ScanWord(rest, word) && ScanDouble(rest, version)) out.Version = version;
            ++i;
        } else if (Has(line, kTubesHeading)) {
            i = ReadTubeLines(lines, i, tubeCount, out);
        } else if (Has(line, kConcentrationsHeading)) {
            i = ReadConcentrationLines(lines, i, tubeCount, out);
        } else if (Has(line, kMeasurementsHeading)) {
            ReadMeasurementLines(lines, i, tubeCount, fileName, out);
            break;
        } else {
            ++i;
        }
    }
    return out;
}

// Uses the file up, as its names and buffers are moved out. It has to be read for the frame's
// TubeCount, which sizes the copies below.
void TakeAdditionalRun(AdditionalRunFile& file, AnalysisFrameData& frame, RunBuffers& addRun, RunBuffers& mainRun,
                       const AnalysisSettings& settings, const CrosstalkMatrices& mainRunMatrices,
                       const CrossTalkMatrixTable& crossTalkMatrix) {
    frame.AddRunTubeUsed = file.TubeUsed;
    frame.AddRunTubeChannelMask = file.TubeChannelMask;
    frame.AddRunTubeNumber = file.TubeNumber;
    frame.AddRunTubeCopyCode = file.TubeCopyCode;
    frame.AddRunTubeTest = file.TubeTest;
    frame.AddRunTubeConc = file.TubeConc;
    frame.AddRunTubeName = std::move(file.TubeName);
    frame.AddRunPointsCount = file.PointsCount;
    // The swap takes over the new buffers without a copy and leaves the former additional run's in
    // file.Run, to be freed.
    std::swap(addRun, file.Run);
    FreeRunBuffers(file.Run);
    ConvertAndCorrectAddRun(addRun, frame, settings, mainRunMatrices, crossTalkMatrix);

    // Negative counts become 0 before the cast, which would make them huge. 40 points, 96 tubes
    // and 5 channels give 19200 values.
    const std::size_t values = static_cast<std::size_t>(std::max(frame.AddRunPointsCount, 0)) *
                               static_cast<std::size_t>(std::max(frame.TubeCount, 0)) * kChannelCount;
    const std::size_t n = std::min(values, addRun.RunFluor.size());
    for (auto* stage : {&addRun.RunFluorWork, &addRun.RunStageNoBaseline, &addRun.RunStageBaseline, &addRun.RunStageFit,
                        &addRun.RunStageFitNormCt, &addRun.RunStageFitNormCp, &addRun.RunStageNormCt,
                        &addRun.RunStageNormCp})
        std::copy_n(addRun.RunFluor.begin(), std::min(n, stage->size()), stage->begin());
    frame.StdCurve.StdCurve_Count.fill(0);
    frame.AddRunCtValue.fill(-1.0);
    frame.AddRunChannelValid.fill(0);
    frame.AddRunAmpPointsCount = frame.AddRunPointsCount;
    // Set after the conversion, so an exception on the way leaves the flag as it was.
    AddRun_Loaded = true;
    const std::size_t main = std::min(mainRun.RunFluor.size(), mainRun.RunFluorWork.size());
    std::copy_n(mainRun.RunFluor.begin(), main, mainRun.RunFluorWork.begin());
}

// Does not look at AddRun_Loaded: ClearAdditionalRun leaves the frame's tables filled, so a caller
// has to check the flag itself.
int AdditionalStandardCount(const AnalysisFrameData& frame) {
    const int n = std::clamp(frame.TubeCount, 0, kMaxTubes);
    return static_cast<int>(std::count(frame.AddRunTubeUsed.begin(), frame.AddRunTubeUsed.begin() + n, 1));
}

void ClearAdditionalRun(RunBuffers& addRun) {
    AddRun_Loaded = false;
    FreeRunBuffers(addRun);
}

}  // namespace lumora
