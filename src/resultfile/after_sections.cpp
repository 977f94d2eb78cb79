/*
 * Turns a result file that has just been read into the loaded run. RunAfterSections drives the
 * sequence: it clears old results, rebuilds the test and kind lists, derives the test kind,
 * preferences and channels from the selected test, and then, outside template mode, may start the
 * analysis and give warnings and titles. The order matters, since each step reads what earlier
 * ones left in the frame and the selection. User interface work goes through hooks. The melting
 * arrays and the standards in the test table are built by separate functions that RunAfterSections
 * does not call.
 */
#include "resultfile/after_sections.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "analysis/sample_information.h"
#include "protocol/run_arrays.h"
#include "protocol/tube_preferences.h"
#include "resultfile/result_file_text.h"
#include "resultfile/used_channels.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

// A Temperature of 6000 with a Step of 50 starts at 60 °C and rises by 0.5 °C per cycle; a falling
// curve has a negative Step.
struct MeltingLevel {
    int Temperature = 0;  // 0.01 °C
    int Step = 0;         // 0.01 °C per cycle
};

// The sign is tested before the cast, which would turn a negative index into a huge one.
template <typename T>
bool Has(const std::vector<T>& list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

// The first level, walking the blocks with their cycles, that measures the melting curve above
// 0 °C with a step; nothing when there is none or the lists of the program do not agree.
std::optional<MeltingLevel> FirstMeltingLevel(const InfoProgram& program, bool& broken) {
    broken = false;
    // Index of the block's first level in the level lists, which run through all blocks: blocks of
    // 1, 3 and 2 levels start at 0, 1 and 4.
    int first = 0;
    for (int b = 0; b < program.BlockCount; ++b) {
        if (!Has(program.BlockCycleCounts, b) || !Has(program.BlockLevels, b)) {
            broken = true;
            return std::nullopt;
        }
        const int cycles = program.BlockCycleCounts[static_cast<std::size_t>(b)];
        const int levels = program.BlockLevels[static_cast<std::size_t>(b)];
        if (levels < 0) {
            broken = true;
            return std::nullopt;
        }
        // Every cycle of a block repeats the same levels, so the first cycle decides.
        if (cycles >= 1) {
            for (int l = 0; l < levels; ++l) {
                const int i = first + l;
                if (!Has(program.LevelMeasures, i) || !Has(program.LevelTemps, i) || !Has(program.LevelTempSteps, i)) {
                    broken = true;
                    return std::nullopt;
                }
                const std::size_t k = static_cast<std::size_t>(i);
                if (program.LevelMeasures[k] == kMeasureMelting && program.LevelTemps[k] > 0 &&
                    program.LevelTempSteps[k] != 0)
                    return MeltingLevel{program.LevelTemps[k], program.LevelTempSteps[k]};
            }
        }
        // Also done for a block without cycles, because its levels still take up places in the
        // lists.
        first += levels;
    }
    return std::nullopt;
}

// Writes as far as the buffers reach. In McFluor only the first mcPoints values are set, which is
// the first curve; the others are left alone.
void MeltingPlaceholders(RunBuffers& run, int mcPoints) {
    for (int i = 0; i < mcPoints; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        if (k < run.McTemp.size()) run.McTemp[k] = i + 1;
        if (k < run.McFluor.size()) run.McFluor[k] = i + 1;
    }
}

// The number has no 0x prefix, so kind 0x10 becomes "10". Eight hex digits and the terminator fit
// the buffer.
std::string KindLine(int kind, const std::string& method) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(kind));
    return kind == TestKind::CpAll ? std::string(buffer) + " " + method : std::string(buffer);
}

// The combo item is the test's method number plus 2. Without a single selected test it is 3, the
// item of method 1.
int MethodItemOfTest(const AnalysisSelection& selection, const TestTable& tests, int countTest) {
    if (selection.TestTypes.Enabled) {
        if (const auto t = selection.TestTypes.SelectedTest(countTest)) return tests[*t].Method_Analysis + 2;
    }
    return 3;
}

}  // namespace

// ParseProgram takes one text, so the lines are joined again, each ended by CR LF.
InfoProgram ParseAnalysisProgram(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    InfoProgram info;
    ParseProgram(text, info);
    return info;
}

bool BuildMeltingCurveArrays(const InfoProgram& program, int mcPoints, int pointsCount, int tubeCount, RunBuffers& run) {
    // Written first so that the early returns below leave placeholders and not the values of a
    // former run.
    MeltingPlaceholders(run, mcPoints);
    if (mcPoints <= 0) return false;
    bool broken = false;
    const auto level = FirstMeltingLevel(program, broken);
    if (!level) return false;

    // The lines of a point are 5 dyes x the file's repeats; the first of them tells the kind.
    const int repeats = std::max(run.RepeatsPerDye, 1);
    const std::size_t rows = static_cast<std::size_t>(RunBuffers::kChannels) * static_cast<std::size_t>(tubeCount);
    const std::size_t P = static_cast<std::size_t>(std::max(pointsCount, 0));
    const std::size_t M = static_cast<std::size_t>(mcPoints);
    // Only the first line of each point is looked at, so the last one needed is (P - 1) * 5 *
    // repeats. For 40 points and 2 repeats that makes 391 header lines. P = 0 is split off because
    // P - 1 would wrap.
    const std::size_t headerNeeded = P == 0 ? 0 : ((P - 1) * 5 * repeats + 1) * RunBuffers::kHeaderFields;
    // A tubeCount of 0 or less is rejected before rows is used, as rows would be a wrapped value
    // for a negative count.
    if (tubeCount <= 0 || run.McTemp.size() < M || run.McFluor.size() < rows * M || run.RunFluor.size() < rows * P ||
        run.RunHeader.size() < headerNeeded) {
        MeltingPlaceholders(run, mcPoints);
        return false;
    }
    std::size_t k = 0;
    // p runs over all points, k only over the melting ones, so these are stored without gaps. The
    // walk stops at M; with fewer melting points the rest of McTemp keeps its placeholders.
    for (std::size_t p = 0; p < P && k < M; ++p) {
        const int line = static_cast<int>(p) * 5 * repeats;
        if ((run.Header(line, 0) & kMeltingLineBit) == 0) continue;
        // With Temperature 6000 and Step 50 the point k = 3 gets 1.5 + 60 = 61.5 °C.
        run.McTemp[k] = level->Step * 0.01 * static_cast<double>(k) + level->Temperature * 0.01;
        for (std::size_t r = 0; r < rows; ++r) run.McFluor[r * M + k] = run.RunFluor[r * P + p];
        ++k;
    }
    return true;
}

// The counts are added to those already in Type_Pump, so calling this twice for one run counts its
// tubes twice. Places for concentrations, in contrast, start from the first again with each call.
void RegisterRunStandards(TEST_INFO* tests, int countTest, const ResultTubes& tubes, int tubeCount) {
    if (!tests) return;
    std::vector<int> standards(static_cast<std::size_t>(std::max(countTest, 0)), 0);
    const int n = std::clamp(tubeCount, 0, kResultMaxTubes);
    for (int t = 0; t < n; ++t) {
        const std::size_t i = static_cast<std::size_t>(t);
        const int test = tubes.Test[i];
        const int kind = tubes.Used[i];
        if (test < 0 || test >= countTest || kind == 0) continue;
        TEST_INFO& info = tests[test];
        auto word = static_cast<std::uint32_t>(info.Type_Pump);
        if (kind == 1) {
            // Bits 8 to 15 count the standards: 0x0300 becomes 0x0400. The masks here and below
            // make a full count wrap to 0 without carrying into the neighbouring bits.
            const std::uint32_t count = ((word >> 8) + 1) & 0xFF;
            word = (word & ~0xFF00u) | (count << 8);
            const int number = ++standards[static_cast<std::size_t>(test)];
            // A standard beyond MaxStandards is still counted in the word, but its concentrations
            // are not stored.
            if (number <= MaxStandards) {
                for (int c = 0; c < ChannelCount; ++c)
                    info.Conc_Standart[static_cast<std::size_t>(c)][static_cast<std::size_t>(number - 1)] =
                        tubes.Concentration[static_cast<std::size_t>(c * kResultMaxTubes) + i];
            }
        } else if (kind == 3) {
            word = (word & ~0xF00000u) | ((((word >> 20) + 1) & 0xF) << 20);
        } else if (kind == 4) {
            word = (word & ~0xF000000u) | ((((word >> 24) + 1) & 0xF) << 24);
        }
        info.Type_Pump = static_cast<int32_t>(word);
    }
}

TestTypeList FillTestTypeList(const AnalysisFrameData& frame, bool templateMode, int countTest) {
    TestTypeList list;
    if (templateMode || countTest == 0) return list;
    const int tubes = std::clamp(frame.TubeCount, 0, kMaxTubes);
    for (int t = 0; t < tubes; ++t) {
        const std::size_t i = static_cast<std::size_t>(t);
        const int test = frame.TubeTest[i];
        if (!frame.Tube_Selected[i] || test < 0) continue;
        if (std::find(list.Items.begin(), list.Items.end(), test) == list.Items.end()) list.Items.push_back(test);
    }
    if (list.Items.empty()) return list;
    list.Items.push_back(TestTypeList::kSeparator);
    list.Items.push_back(TestTypeList::kAllTests);
    // Three entries mean one test plus the two fixed ones, so the test itself is selected. Tests 4
    // and 7 give four entries, and index 3, all tests, is selected. This relies on the all-tests
    // entry being last.
    list.Selected = list.Count() == 3 ? 0 : list.Count() - 1;
    return list;
}

std::vector<std::string> DefaultAnalysisKindList() { return {"0x00", "0x01", "0x10", "0x10000", "0x40"}; }

// Takes every tube with a valid test, whether selected or not, unlike FillTestTypeList. The method
// is compared for CpAll kinds only; for others it is empty.
void AddRunAnalysisKinds(std::vector<std::string>& list, const AnalysisFrameData& frame, const TestTable& tests,
                         int countTest) {
    const int tubes = std::clamp(frame.TubeCount, 0, kMaxTubes);
    for (int t = 0; t < tubes; ++t) {
        const int test = frame.TubeTest[static_cast<std::size_t>(t)];
        if (test < 0 || test >= countTest) continue;
        const int kind = tests[test].Type_Analysis;
        const std::string method = kind == TestKind::CpAll ? tests[test].CpAll.CpALL_progMethod : std::string();
        if (!AnalysisKindListHas(list, kind, method)) list.push_back(KindLine(kind, method));
    }
}

// Has to run before the analysis, whose results it would wipe.
void ClearResultFields(AnalysisFrameData& frame) {
    frame.ConcValue.fill(-1.0);
    frame.CtValue.fill(-1.0);
    frame.CpValue.fill(-1.0);
    frame.ChannelValid.fill(0);
    frame.GmiDeltaCt.fill(0.0);
    frame.GmiContent.fill(-1.0);
    for (auto& text : frame.McGenotype) text.clear();
    for (auto& text : frame.McAutoGenotype) text.clear();
    frame.GmiMark.fill(0);
    // The late rises an analysis reported belong to the run it analysed.
    frame.LateRiseReport.clear();
}

// Starts from a copy of the loaded tables so that fields the frame does not hold survive. The
// colours come from the global Ana_ColorPump, not from the frame.
ResultTubes TubesOfFrame(const AnalysisFrameData& frame, const ResultTubes& loaded) {
    ResultTubes tubes = loaded;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kResultMaxTubes); ++i) {
        tubes.Used[i] = frame.TubeUsed[i];
        tubes.ChannelMask[i] = frame.TubeChannelMask[i];
        tubes.Number[i] = frame.TubeNumber[i];
        tubes.Copy[i] = frame.TubeCopyCode[i];
        tubes.Test[i] = frame.TubeTest[i];
        tubes.Name[i] = frame.TubeName[i];
        tubes.Code[i] = frame.TubeCode[i];
        tubes.Selected[i] = frame.Tube_Selected[i];
        tubes.Color[i] = Ana_ColorPump[i];
    }
    tubes.Concentration = frame.TubeConc;
    tubes.TestKind = frame.TestKind;
    return tubes;
}

// Only the last part of the path is used: caption "Archive" and file "runs/a.dat" give
// "Archive_a.dat" and "Archive a.dat".
std::optional<ArchiveTitles> ArchiveTitlesOf(const std::string& resultFileName, const std::string& formArchiveCaption,
                                             bool instrumentMode) {
    if (instrumentMode) return std::nullopt;
    const std::string name = std::filesystem::path(resultFileName).filename().string();
    if (name.empty() || name.find("TMP_result.") != std::string::npos) return std::nullopt;
    return ArchiveTitles{formArchiveCaption + "_" + name, formArchiveCaption + " " + name};
}

bool ShowNegativeResultWarning(bool useDSignal, int deltaPercent, const std::string& lateRiseReport, int testKind,
                               bool noMessages) {
    // A report of blanks alone counts as empty, and a deltaPercent below 1 as a check that is off.
    if (!useDSignal || deltaPercent < 1 || noMessages || TrimView(lateRiseReport).empty()) return false;
    // The same kinds in hex, as other code here writes them, are 0x40, 0x500, 0x310 and 0x300.
    return testKind != 64 && testKind != 1280 && testKind != 784 && testKind != 768;
}

int TubeOrderAfterLoad(const ProtocolOrderSwitches& switches, int testKind) {
    static constexpr int kProtocolOrderKinds[] = {0x2000, 0x3000, 0x6000, 0x20000, 0x30000, 0x600,
                                                  0x700,  0x4000, 0x5000, 0x400,   0x410};
    const bool keepsProtocol =
        std::find(std::begin(kProtocolOrderKinds), std::end(kProtocolOrderKinds), testKind) != std::end(kProtocolOrderKinds);
    // The kind outranks the switches: 0x400 gives 2 even with OrderPumpDown set. For other kinds 2
    // needs FreeOrder on and both OrderPumpDown and AutoFill off.
    if (keepsProtocol) return 2;
    if (switches.OrderPumpDown) return 0;
    if (!switches.FreeOrder || switches.AutoFill) return 1;
    return 2;
}

// Frame, Selection and Tests must be set, as they are used unchecked; the other pointers may be
// null.
void RunAfterSections(const AfterSectionsInput& input, const AfterSectionsTargets& targets,
                      const AfterSectionsHooks& hooks) {
    AnalysisFrameData& frame = *targets.Frame;
    AnalysisSelection& selection = *targets.Selection;
    const TestTable& tests = *targets.Tests;
    const int count = targets.CountTest;
    const bool resetProtocol = input.Mode.ProtocolReset;
    const bool keepName = input.Mode.KeepFileName;
    const bool templateMode = input.TemplateMode;
    auto warn = [&](const std::string& key, const std::string& detail = {}) {
        if (hooks.Warning) hooks.Warning(key, detail);
    };

    if (targets.ProgramInfo) *targets.ProgramInfo = ParseAnalysisProgram(input.Program);
    ClearResultFields(frame);

    if (resetProtocol) {
        // The protocol frame comes before the test list because loading it may change the tube
        // arrays that the list is filled from.
        if (!templateMode || input.TemplateTestsFound) {
            if (hooks.LoadProtocolFromArrays) hooks.LoadProtocolFromArrays();
        } else {
            if (hooks.ClearProtocol) hooks.ClearProtocol();
            warn("LoadProtocol_str");
        }
    }
    if (!templateMode && hooks.DisableApply) hooks.DisableApply();
    if (resetProtocol) {
        // Without a protocol reset the test list and its selection stay as they were before the
        // load.
        selection.TestTypes = FillTestTypeList(frame, templateMode, count);
        selection.LastTestItem = selection.TestTypes.Selected;
        selection.SingleTestChosen = false;
    }
    frame.Replicates.ReplicateGroupCount = 0;
    // Rebuilt from the defaults on each load, so kinds of former runs do not pile up.
    selection.AnalysisKindList = DefaultAnalysisKindList();
    AddRunAnalysisKinds(selection.AnalysisKindList, frame, tests, count);

    if (resetProtocol) {
        // Zeroed first so that the former run's kind is not carried into ApplySelectedTest.
        frame.TestKind = 0;
        ApplySelectedTest(selection.TestTypes, tests, count, frame);
    }
    // The selected entry may be the separator or all tests, so the value is checked against the
    // table's range before it is used as an index.
    if (const auto t = selection.TestTypes.SelectedValue(); t && *t >= 0 && *t < count) {
        if (frame.TestKind == TestKind::SnpTwoDyes) {
            const TEST_INFO& test = tests[*t];
            frame.MutationName[0] = test.Names_Mutation[0];
            frame.MutationName[1] = test.Names_Mutation[1];
            frame.MutationLimitLow = test.Level1_Mutation;
            frame.MutationLimitHigh = test.Level2_Mutation;
        }
    }
    if (frame.TestKind == TestKind::CpAllMy) selection.CpAllMelting = true;

    SetAnalysisByTestKind(selection, frame.TestKind);
    // The open analysis is what the load fills, whichever set the protocol frame showed before.
    SetTubePreferences(0, tests, count, frame.TubeCount, kTargetAnalysis, &frame);
    if (const auto norm = SelectedTestAmplitudeNorm(selection.TestTypes, tests, count, input.DefaultAmplitudeNorm))
        selection.ANormOn = *norm;
    selection.Channels = SetTestChannels(selection.TestTypes, selection.SingleTestChosen, tests, count, frame);

    // Has to follow SetTubePreferences, because it copies the Tube_Preference entries set there.
    if (keepName && targets.Snapshot) {
        const int n = std::clamp(frame.TubeCount, 0, kMaxTubes);
        targets.Snapshot->TubePreferences.assign(static_cast<std::size_t>(n), {});
        for (int t = 0; t < n; ++t) {
            const TestPreference& p = Tube_Preference[static_cast<std::size_t>(t)];
            targets.Snapshot->TubePreferences[static_cast<std::size_t>(t)] = {
                p.Leng_LinFitting, p.Depth_CheckLinFit, p.Criteria_PCR, p.CoefThreshold_Default, p.Num_Exp_Fit,
                p.Sts_AmplNorm ? 1 : 0, p.View_CalibrationData_Analysis ? 1 : 0, p.Threshold_PositiveResult,
                p.Threshold_ValidityResult};
        }
    }
    if (keepName) ApplyMethodItem(selection, MethodItemOfTest(selection, tests, count));
    if (const auto t = selection.TestTypes.SelectedTest(count)) selection.TestLabel = tests[*t].Name_Test;

    // A template ends here: it has no measurements to analyse, and the snapshot is not marked
    // valid.
    if (templateMode) return;
    const int tubes = std::clamp(frame.TubeCount, 0, kMaxTubes);
    // With no tube selected, all of the run's tubes are, so that the analysis has something to
    // work on.
    if (std::none_of(frame.Tube_Selected.begin(), frame.Tube_Selected.begin() + tubes, [](std::uint8_t s) { return s != 0; }))
        std::fill(frame.Tube_Selected.begin(), frame.Tube_Selected.begin() + tubes, std::uint8_t{1});
    // Runs before the late-rise warning at the end, which reads the report the analysis leaves in
    // the frame.
    if (input.AutoStartAnalysis && hooks.MakeAnalysis) hooks.MakeAnalysis();
    if (input.InvalidData) warn("InValid_Data_str");
    if (targets.Snapshot) targets.Snapshot->Valid = true;
    // Fills in a method only where none is chosen yet, that is for loads that skipped the keepName
    // step and an analysis that set none.
    if (selection.CpCtMethodItem == 0) ApplyMethodItem(selection, MethodItemOfTest(selection, tests, count));
    // Method item and dye have to be settled before MethodCloseUp, which shows the results again.
    selection.FluorType = selection.Channels.Target;
    if (hooks.MethodCloseUp) hooks.MethodCloseUp();
    if (const auto titles = ArchiveTitlesOf(frame.ResultFileName, input.FormArchiveCaption, input.InstrumentMode);
        titles && hooks.SetTitles)
        hooks.SetTitles(*titles);
    if (keepName) {
        selection.UsedChannelMask = UsedChannelMaskOfTubes(frame.TubeUsed, frame.TubeChannelMask, tubes);
    }
    if (targets.MedicInfo) {
        if (!targets.MedicInfo->empty()) SyncMedicInfoList(*targets.MedicInfo, frame, input.Plate);
        else PruneMedicInfoList(*targets.MedicInfo, frame, input.Plate);
    }
    if (ShowNegativeResultWarning(input.UseDSignal, input.DeltaPercent, frame.LateRiseReport, frame.TestKind,
                                  input.NoMessages))
        warn("InValid_NegativeResult_0_str", frame.LateRiseReport);
}

}  // namespace lumora
