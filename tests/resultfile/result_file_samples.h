// Result files made for the tests: a run with tests of several families, tubes, instrument data
// and measurements for any plate kind, and the helpers to write and read it.
#pragma once

#include <string>
#include <vector>

#include "resultfile/load_procedure.h"
#include "resultfile/result_file_reader.h"
#include "resultfile/result_file_writer.h"

namespace lumora::test {

struct SampleRun {
    ResultFileContent Content;
    TestTable Tests;
    int CountTest = 0;
    RunBuffers Run;
    MeasurementCounts Counts;
    int DeviceType = 0;
};

// The tables a load fills, owned by the test instead of the program.
struct Program {
    TestTable tests;
    int count = 0;
    ReportFormsList forms;
    RunBuffers run;
    AnalysisFrameData frame;
    LoadedRunState state;
    LoadTargets Targets() { return {&tests, &count, &forms, &run, &frame, &state}; }
};

// A run of the plate kind with `points` measurements of `repeats` exposures per dye.
SampleRun MakeSampleRun(int deviceType, int points = 3, int repeats = 2);

ResultFileSource SavingSource(const SampleRun& run);
ResultFileSource SavingSource(const LoadedResultFile& loaded);

ResultReadOptions ReadOptionsFor(int deviceType, const std::string& name = "sample");

// Lines joined with CR LF after each.
std::string CrLf(const std::vector<std::string>& lines);

}  // namespace lumora::test
