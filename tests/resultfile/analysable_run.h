// A result file whose run the analysis can work on: qualitative tests with amplification curves
// in some tubes and flat curves in others, over 40 cycles of a 96-well plate by default.
#pragma once

#include <string>
#include <vector>

#include "result_file_samples.h"

namespace lumora::test {

// Tubes 0 .. kAnalysablePositiveTubes - 1 rise (midpoints from cycle 22 on), the next ones up to
// kAnalysableUsedTubes - 1 stay flat.
inline constexpr int kAnalysablePositiveTubes = 6;
inline constexpr int kAnalysableUsedTubes = 12;
inline constexpr const char* kAnalysableTestName = "Qual Fam";

// What the file holds. Test i is named kAnalysableTestName followed by " i" from the second
// test on; tube t uses test t mod TestCount. Every rising tube rises in every channel.
struct AnalysableRun {
    int DeviceType = 0;
    int UsedTubes = kAnalysableUsedTubes;
    int PositiveTubes = kAnalysablePositiveTubes;
    int TestCount = 1;
    int TestKind = 0;      // qualitative; TestKinds gives each test its own when not empty
    std::vector<int> TestKinds;
    int TypeFluor = 0x1;   // channel roles of the tests and tubes: Fam target
    int Cycles = 40;
    // The first tubes are standards of every channel, their concentrations a tenfold step for
    // every 3.32 cycles of their rise (a standard curve of 100 % efficiency).
    int Standards = 0;
    bool ReportData = true;  // the outside report library's data and hash of the sample run
    // The sample names of the first tubes; the other tubes are "S" followed by their number.
    std::vector<std::string> Names;
    int FluorDeviceMask = 0x1F;  // the channels of the run's instrument
    int UnexposedChannel = -1;   // a channel whose first measurement line shows no exposure
    int TypeMcAnalysis = 0;      // of every test: 2 an onco-genetics test
    // The channels in which the rising tubes rise (bit c for channel c); flat in the others.
    int RisingChannels = 0x1F;
};

// The run as the writer takes it, for a test that changes what the instrument measured.
SampleRun AnalysableSampleRun(const AnalysableRun& spec = {});

// The bytes of the result file (extension by the device type).
std::string AnalysableResultFileBytes(const AnalysableRun& spec = {});

// A result file cut off inside the body of its optical crosstalk section, which the reader
// refuses as damaged.
std::string DamagedResultFileBytes(const std::string& bytes);

// What a run leaves that ended before its first measurement: the file up to its measurement
// heading's line.
std::string WithoutMeasurementsBytes(const std::string& bytes);
// The file cut inside measurement line `line` (0 the first after the heading), after `readings`
// whole readings and the first digit of the next one, as a power cut leaves it.
std::string CutInsideMeasurementLine(const std::string& bytes, int line, int readings);
// The file up to the line end of measurement line `line`, as a copy cut at a line end leaves
// it.
std::string CutAfterMeasurementLine(const std::string& bytes, int line);
// Reading `reading` of measurement line `line` replaced by `word` (by default one that is no
// number). Readings -5 to -1 are the header word and the four header values.
std::string WithReadingNotANumber(const std::string& bytes, int line, int reading, const std::string& word = "XYZ");
// The number (from 1) of the file's line that holds measurement line `line`.
int FileLineOfMeasurementLine(const std::string& bytes, int line);

}  // namespace lumora::test
