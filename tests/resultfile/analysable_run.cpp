/*
 * Builds an artificial measurement run from a spec, turns it into result file bytes, and derives
 * damaged or shortened variants of such bytes for tests. The run starts as a sample run, and its
 * program, tests, tube table and raw readings are then overwritten from the spec. The variants
 * work on the text alone: they find a section heading, count line ends and blanks from there, and
 * cut or replace at that position. None of them changes the string passed in.
 */
#include "analysable_run.h"

#include <algorithm>
#include <cmath>

#include "result_file_samples.h"
#include "testdefs/test_kinds.h"

namespace lumora::test {

SampleRun AnalysableSampleRun(const AnalysableRun& spec) {
    const int cycles = spec.Cycles;
    SampleRun run = MakeSampleRun(spec.DeviceType, cycles, 1);
    run.Content.Header.Program = {"XPRG 0 25 0", "XLEV 9500 300 0 0 0 0", "XCYC 1", "XLEV 6000 30 0 0 0 1",
                                  "XCYC " + std::to_string(cycles), "XSAV qualitative"};
    if (!spec.ReportData) {
        run.Content.ReportData.clear();
        run.Content.ReportHash.clear();
    }
    run.Tests = TestTable{};
    for (int i = 0; i < spec.TestCount; ++i) {
        TEST_INFO test;
        // A list shorter than TestCount is allowed: tests past its end take TestKind.
        const int kind = static_cast<std::size_t>(i) < spec.TestKinds.size() ? spec.TestKinds[static_cast<std::size_t>(i)] : spec.TestKind;
        StartResultTestEntry(test, kind, ResultFileTexts{});
        test.Name_Test = kAnalysableTestName + (i == 0 ? std::string() : " " + std::to_string(i));
        test.Type_Fluor = spec.TypeFluor;
        test.Method_Analysis = 0;
        test.Type_MC_Analysis = spec.TypeMcAnalysis;
        for (int c = 0; c < 5; ++c) test.Name_Fluor[static_cast<std::size_t>(c)] = Dye_Names[static_cast<std::size_t>(c)][0];
        run.Tests[i] = test;
    }
    run.CountTest = spec.TestCount;
    ResultTubes& tubes = run.Content.Tubes;
    for (int t = 0; t < spec.UsedTubes; ++t) {
        const std::size_t i = static_cast<std::size_t>(t);
        tubes.Used[i] = 2;
        tubes.ChannelMask[i] = spec.TypeFluor;
        // Tubes are dealt to the tests in turn, so with 2 tests tubes 0, 2, 4 use test 0. The max
        // keeps a TestCount of 0 from dividing by zero.
        tubes.Test[i] = t % std::max(spec.TestCount, 1);
        tubes.Code[i] = 0;
        tubes.Name[i] = i < spec.Names.size() ? spec.Names[i] : "S" + std::to_string(t + 1);
        const bool standard = t < spec.Standards;
        if (standard) tubes.Used[i] = 1;
        // The rising tubes start at cycle 22 + t mod 12 (below).
        const float concentration = standard ? static_cast<float>(std::pow(10.0, (34.0 - (22 + t % 12)) / 3.32)) : 0.0f;
        // The array holds one block of kResultMaxTubes values per channel, so a tube's values lie
        // that far apart.
        for (int c = 0; c < kResultChannels; ++c)
            tubes.Concentration[static_cast<std::size_t>(c * kResultMaxTubes) + i] = concentration;
    }
    // Raw words: dark value 40 of the header, baseline 200, a sigmoid of 1500 on the rising tubes
    // in every channel, a small fixed ripple.
    const int tubeCount = TubeCountOfDevice(spec.DeviceType);
    for (int m = 0; m < cycles; ++m) {
        for (int d = 0; d < 5; ++d) {
            const int line = m * 5 + d;
            for (int t = 0; t < tubeCount; ++t) {
                double signal = 200.0 + 2.0 * std::sin(0.7 * m + t);
                // The curve is at half height, 750 above the baseline, when m reaches 22 + t mod
                // 12: cycle index 22 for tube 0, 27 for tube 5. The standards' concentrations use
                // the same midpoint, so both formulas must change together: tube 0 gets about
                // 4100, tube 11 about 2.
                if (t < spec.PositiveTubes && ((spec.RisingChannels >> d) & 1) != 0) signal += 1500.0 / (1.0 + std::exp((22.0 + t % 12 - m) / 1.6));
                // The line's own dark value is added on top, so the signal is what remains once it
                // is subtracted.
                run.Run.Raw(line, t) = static_cast<std::int32_t>(std::lround(signal)) + run.Run.Header(line, 4);
            }
        }
    }
    run.Content.Device.FluorDeviceMask = spec.FluorDeviceMask;
    // Lines run channel by channel within a cycle, so the channel number is also the index of its
    // line in the first cycle.
    if (spec.UnexposedChannel >= 0) run.Run.Header(spec.UnexposedChannel, 3) = 0;
    return run;
}

std::string AnalysableResultFileBytes(const AnalysableRun& spec) {
    return BuildResultFileBytes(SavingSource(AnalysableSampleRun(spec))).bytes;
}

std::string DamagedResultFileBytes(const std::string& bytes) {
    // The first pass finds the end of the heading line, the next three the ends of the lines after
    // it. Bytes without the heading, or with too few lines, come back whole.
    std::size_t cut = bytes.find("$CrossTalk_Optic:$");
    for (int line = 0; line < 4 && cut != std::string::npos; ++line) cut = bytes.find("\r\n", cut + 2);
    return bytes.substr(0, cut == std::string::npos ? bytes.size() : cut + 2);
}

namespace {

constexpr std::string_view kMeasurementHeading = "$Results of optical measurements:$";

// Where measurement line `line` starts; npos when the file has no such line.
std::size_t MeasurementLineStart(const std::string& bytes, int line) {
    std::size_t at = bytes.find(kMeasurementHeading);
    if (at == std::string::npos) return at;
    at = bytes.find("\r\n", at);
    for (int k = 0; k < line && at != std::string::npos; ++k) at = bytes.find("\r\n", at + 2);
    // Checked before adding, since npos + 2 would wrap round to position 1.
    return at == std::string::npos ? at : at + 2;
}

// Where reading `reading` of the line that starts at `start` starts: after the prefix, the line
// index, the header word and the four header values.
std::size_t ReadingStart(const std::string& bytes, std::size_t start, int reading) {
    std::size_t at = start;
    // Seven fields precede reading 0, so reading -5 skips two and lands on the header word. Runs
    // of blanks count as one separator, but a line end does not separate, so the reading must lie
    // within the line.
    for (int field = 0; field < 7 + reading; ++field) {
        at = bytes.find_first_not_of(' ', at);
        at = bytes.find(' ', at);
    }
    return bytes.find_first_not_of(' ', at);
}

}  // namespace

std::string WithoutMeasurementsBytes(const std::string& bytes) { return bytes.substr(0, MeasurementLineStart(bytes, 0)); }

std::string CutInsideMeasurementLine(const std::string& bytes, int line, int readings) {
    // The added 1 keeps the first character of the next reading. The line must exist: npos + 1
    // wraps to 0 and would leave an empty string.
    return bytes.substr(0, ReadingStart(bytes, MeasurementLineStart(bytes, line), readings) + 1);
}

std::string CutAfterMeasurementLine(const std::string& bytes, int line) {
    // The cut falls where the following line starts, which keeps the line end; if that start is
    // not found, everything is kept.
    return bytes.substr(0, MeasurementLineStart(bytes, line + 1));
}

std::string WithReadingNotANumber(const std::string& bytes, int line, int reading, const std::string& word) {
    const std::size_t at = ReadingStart(bytes, MeasurementLineStart(bytes, line), reading);
    return bytes.substr(0, at) + word + bytes.substr(bytes.find(' ', at));
}

int FileLineOfMeasurementLine(const std::string& bytes, int line) {
    const std::size_t at = MeasurementLineStart(bytes, line);
    int number = 1;
    for (std::size_t k = 0; k < at; ++k) number += bytes[k] == '\n';
    return number;
}

}  // namespace lumora::test
