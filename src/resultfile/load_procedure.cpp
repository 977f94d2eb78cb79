/*
 * Loads a result file and puts its run in place of the one the program holds. The name of the
 * control that asked becomes a LoadSender and then a LoadMode, whose flags decide what a load
 * resets and what it keeps. LoadResultFile reads the file into a local LoadedResultFile, lets
 * FinishLoadedRun turn the raw measurements into corrected curves, and only then hands the parts
 * to the targets. Later steps depend on earlier ones, since tests, buffers and content are moved
 * or swapped out of the local object on the way.
 */
#include "resultfile/load_procedure.h"

#include <algorithm>
#include <cstdlib>

#include "analysis/conversion.h"
#include "platform/file_io.h"
#include "platform/version_constants.h"
#include "protocol/run_arrays.h"
#include "protocol/tube_preferences.h"
#include "resultfile/after_sections.h"
#include "resultfile/checksum.h"
#include "shell/main_state.h"

namespace lumora {

// The match is exact, including case. A name not listed here counts as a load of the current run.
LoadSender LoadSenderOf(std::string_view name) {
    if (name == "Open_Result") return LoadSender::OpenResult;
    if (name == "Tool_Open" || name == "Open_ToolButton") return LoadSender::ToolOpen;
    if (name == "AnalysisPCR1") return LoadSender::Frame;
    if (name == "Apply_Button" || name == "Options_submenu") return LoadSender::Apply;
    if (name == "Tool_Preference") return LoadSender::ToolPreference;
    return LoadSender::CurrentRun;
}

// Starts from the defaults of LoadMode, and each sender changes only the flags in which it
// differs; OpenResult takes the defaults as they are. Apply and ToolPreference both work on a
// temporary copy, and ToolPreference also keeps the protocol state of the frame by switching
// ProtocolReset off.
LoadMode LoadModeOf(LoadSender sender) {
    LoadMode m;
    switch (sender) {
        case LoadSender::OpenResult: break;
        case LoadSender::ToolOpen:
        case LoadSender::Frame:
        case LoadSender::CurrentRun: m.RecentAndHandOff = true; break;
        case LoadSender::Apply:
            m.SaveQuestion = false;
            m.KeepFileName = false;
            m.TemporaryCopy = true;
            break;
        case LoadSender::ToolPreference:
            m.SaveQuestion = false;
            m.KeepFileName = false;
            m.ProtocolReset = false;
            m.TemporaryCopy = true;
            break;
    }
    return m;
}

// The digits of the minor number become the decimals: major 7 and minor 52 give 7.52. The result
// can then be compared with the version number of a file.
double BuildProgramVersion() {
    return std::strtod((std::to_string(platform::kVersionMajor) + "." + std::to_string(platform::kVersionMinor)).c_str(),
                       nullptr);
}

// No separator is added, so the base has to bring its folder and the start of the file name; the
// device type decides the extension.
std::string TempResultPath(const std::string& tempFileBase, int deviceType) {
    return tempFileBase + "_TMP_result" + std::string(ResultExtension(deviceType));
}

bool TemplateLoadMode = false;

// One state for the whole program, created at the first call, so it can be used whatever the order
// in which other globals are set up.
LoadedRunState& LoadedRun() {
    static LoadedRunState state;
    return state;
}

// The result holds pointers and owns nothing: the frame and the report forms must outlive the
// load. The values follow the field order of LoadTargets, so a field moved there has to be moved
// here.
LoadTargets ProgramLoadTargets(AnalysisFrameData& frame, ReportFormsList& reportForms) {
    return {&Test_Table,        &Count_Test, &reportForms, &LoadedRunBuffers(), &frame, &LoadedRun(), &AnalysisDefaultPreference,
            &MainForm().MedicInfoList};
}

namespace {

// Must run while loaded still owns its content, which LoadResultFile moves away afterwards.
void FillFrame(AnalysisFrameData& frame, const LoadedResultFile& loaded, const LoadMode& mode,
               const std::string& path) {
    const ResultTubes& tubes = loaded.Content.Tubes;
    frame.TubeCount = loaded.TubeCount;
    // Runs over all kMaxTubes places and not just TubeCount, so a smaller run leaves no tubes of a
    // larger earlier one behind.
    for (int t = 0; t < kMaxTubes; ++t) {
        const std::size_t i = static_cast<std::size_t>(t);
        frame.TubeUsed[i] = tubes.Used[i];
        frame.TubeChannelMask[i] = tubes.ChannelMask[i];
        frame.TubeName[i] = tubes.Name[i];
        frame.TubeNumber[i] = tubes.Number[i];
        frame.TubeCopyCode[i] = tubes.Copy[i];
        frame.TubeTest[i] = tubes.Test[i];
        frame.TubeCode[i] = tubes.Code[i];
        // When the protocol is not reset, the selection and colours in the frame stay. On a reset,
        // a file colour is taken over only if one was read, while the drawing colour is set in
        // either case.
        if (mode.ProtocolReset) {
            frame.Tube_Selected[i] = tubes.Selected[i];
            if (tubes.ColorRead[i]) frame.FileTubeColors[i] = tubes.Color[i];
            Ana_ColorPump[i] = tubes.Color[i];
        }
    }
    frame.TubeConc = tubes.Concentration;
    if (mode.ProtocolReset) frame.TestKind = 0;
    frame.ProtocolNumber = loaded.Content.Header.NumProtocol;
    // A temporary copy must not replace the name of the file the user opened.
    if (mode.KeepFileName) {
        frame.ResultFileName = path;
        // A run read anew has not been saved by the user yet: the name of another run's save
        // is no file of this one.
        frame.SavedResultName.clear();
    }
    frame.FileVersion = loaded.Content.Header.FormatVersion;
    frame.PointsCount = loaded.Counts.PointsCount;
    frame.McPointsCount = loaded.Counts.McPointsCount;
    frame.DeviceText = loaded.Content.Device.Serial;
    // The results of an earlier analysis belong to the run loaded before.
    ClearResultFields(frame);
}

}  // namespace

// The order of the steps matters: conversion fills RunFluor, each correction then changes it in
// place, and the working stages are copied from the result at the end. A step moved behind that
// copy would not reach the stages.
void FinishLoadedRun(LoadedResultFile& loaded, const LoadSettings& settings, CrosstalkMatrices& crosstalk,
                     std::vector<std::uint8_t>* repeatSwitched) {
    RunBuffers& run = loaded.Run;
    const MeasurementCounts& counts = loaded.Counts;
    ResultDevice& device = loaded.Content.Device;
    const int tubes = loaded.TubeCount;
    const int points = counts.PointsCount;
    // Done before the check below, so a file without measurements does not leave the matrices of
    // another run in place.
    ResetCrosstalkMatrices(crosstalk);
    if (counts.Read && run.Allocated) {
        ConversionInput in{run.RunRaw.data(), run.RunHeader.data(), tubes, counts.RepeatsPerDye, points};
        // Conversion by repeat serves the 32-position device and any fixed exposure choice; the
        // rest goes through the plain conversion.
        if (loaded.DeviceType == DeviceKind::Positions32 || settings.ExposureChoice != 0) {
            RepeatConversionSettings rs;
            rs.FixedExposure = settings.ExposureChoice;
            rs.View_CalibrationData_Analysis = settings.ViewCalibrationData || loaded.Content.HasAnalysisPreferences;
            rs.Use_DT_Norm_Analysis = settings.UseDtNorm;
            rs.RunCalibration = run.RunCalibration.data();
            // One flag for each pair of channel and tube.
            std::vector<std::uint8_t> switched(static_cast<std::size_t>(kResultChannels * tubes), 0);
            ConvertMeasurementsByRepeat(in, rs, run.RunFluor.data(), switched.data());
            // Filled only on this path. After the plain conversion the caller's list stays as it
            // was, which is why LoadResultFile tests it for being empty.
            if (repeatSwitched) *repeatSwitched = std::move(switched);
        } else {
            ConvertMeasurements(in, run.RunFluor.data());
        }
        if (settings.NegativePcr) InvertNegativeCurves(run.RunFluor.data(), points, tubes, kResultChannels);

        // A file without crosstalk sections gets a matrix of ones and the default spectral table
        // here, before the optional readers below, which may replace both.
        if (!loaded.HasCrossTalkSections) {
            for (auto& row : device.CrossTalkMatrix) row.fill(1.0);
            device.SpectralTable = DefaultSpectralTable();
        }
        const bool plate = loaded.DeviceType != DeviceKind::Positions32;
        // Dye names are listed in the order of the tests, five for each, to go with the test given
        // for each tube.
        std::vector<std::array<std::string, 5>> dyes;
        for (int k = 0; k < loaded.CountTest; ++k) dyes.push_back(loaded.Tests[static_cast<std::size_t>(k)].Name_Fluor);
        const ResultTubes& t = loaded.Content.Tubes;
        auto build = [&] {
            // The test's crosstalk is built from the exposures of the first measurement: a run
            // that ended before it has none.
            if (points == 0) return;
            BuildTestCrosstalk(crosstalk, device.SpectralTable, dyes, tubes, t.Test.data(), t.Used.data(), counts.RepeatsPerDye,
                               run.RunHeader.data(), settings.DependOnExpo);
        };
        // The matrix and the spectral table are read first because the two build steps use them,
        // and both builds have to precede ApplyCrosstalk. The 32-position device skips this and
        // the two plate corrections below.
        if (settings.UseCrossTalk && plate) {
            if (settings.ReadCrossTalkMatrixFile) settings.ReadCrossTalkMatrixFile(tubes, device.CrossTalkMatrix);
            if (settings.ReadSpectralFile) settings.ReadSpectralFile(device.SpectralTable);
            build();
            BuildTubeCrosstalk(crosstalk, device.CrossTalkMatrix, tubes);
            ApplyCrosstalk(crosstalk, run.RunFluor.data(), run.RunHeader.data(), counts.RepeatsPerDye, tubes, points);
        }
        if (settings.UnequalPlate && plate) ApplyUnequalCoefficients(run.RunFluor.data(), device.CrossTalkMatrix, tubes, points);
        // This correction can be on while crosstalk is off, so it calls build itself before it
        // reads ChannelFactor.
        if (settings.UnequalChannel && plate) {
            build();
            ApplyChannelScale(run.RunFluor.data(), crosstalk.ChannelFactor, tubes, points);
        }
        // The melting curves are taken after the corrections, and only when the run has melting
        // points.
        if (counts.McPointsCount != 0)
            BuildMeltingCurveArrays(ParseAnalysisProgram(loaded.Content.Header.Program), counts.McPointsCount, points,
                                    tubes, run);
        std::fill(run.McDerivative.begin(), run.McDerivative.end(), 0.0);
        // The number of values in use: 45 points and 96 tubes give 4320 for each channel. Every
        // stage starts as a copy of the corrected curves and must be at least as long as the part
        // copied.
        const std::size_t values = static_cast<std::size_t>(points) * static_cast<std::size_t>(tubes) * kResultChannels;
        for (auto* stage : {&run.RunFluorWork, &run.RunStageNoBaseline, &run.RunStageBaseline, &run.RunStageFit,
                            &run.RunStageFitNormCt, &run.RunStageFitNormCp, &run.RunStageNormCt, &run.RunStageNormCp})
            std::copy_n(run.RunFluor.begin(), std::min(values, run.RunFluor.size()), stage->begin());
    }
    // Stands outside the block above, so a file without measurements also ends up with a spectral
    // table.
    if (!loaded.Content.Device.HasSpectral && loaded.Content.Device.SpectralTable.empty())
        loaded.Content.Device.SpectralTable = DefaultSpectralTable();
    RegisterRunStandards(loaded.Tests.data(), loaded.CountTest, loaded.Content.Tubes, loaded.TubeCount);
}

namespace {

// The kinds that mean the run stopped early. Unmarked melting measurements and the channel
// warnings are not among them.
bool IsCutKind(ResultLoadMessage::Kind kind) {
    using Kind = ResultLoadMessage::Kind;
    return kind == Kind::CutMeasurementLine || kind == Kind::DamagedMeasurementLine || kind == Kind::CutMeasurement ||
           kind == Kind::ShortRun;
}

// A file that ends between two measurements before the last one its program makes, and that
// does not show the run was ended there (the seal its end or a stop puts on it), is what a power
// cut, a crash or a copy cut at a line end leaves: a cut run, as one cut inside a line. A copy
// the user saved holds no seal, so the run stays cut in it.
void NameShortRun(LoadedResultFile& loaded, bool sealed, const std::string& path) {
    // A run with no measurements is not named short, and neither is one that already has a cut
    // message, so the user is told of one break only.
    const MeasurementCounts& counts = loaded.Counts;
    if (sealed || !counts.Read || counts.PointsCount <= 0) return;
    for (const ResultLoadMessage& m : loaded.Messages)
        if (IsCutKind(m.kind)) return;
    const int program = ParseAnalysisProgram(loaded.Content.Header.Program).MeasurementCount;
    // With 30 measurements read and 45 in the program the message gets Unused 30 and Total 45;
    // with 45 or more read there is nothing to tell.
    if (counts.PointsCount >= program) return;
    ResultLoadMessage shortRun{ResultLoadMessage::Kind::ShortRun, path, {}, counts.LastLine};
    shortRun.Unused = counts.PointsCount;
    shortRun.Total = program;
    loaded.Messages.push_back(std::move(shortRun));
}

}  // namespace

// The early returns and the handlers below leave before any target is assigned here, so the
// outcome alone reports the failure. Pointers in targets may be null, and that part is then left
// out.
LoadOutcome LoadResultFile(const LoadRequest& request, const LoadTargets& targets) {
    LoadOutcome outcome;
    outcome.DeviceType = request.DeviceType;
    const LoadMode mode = LoadModeOf(request.Sender);
    const std::string path = request.Path.string();
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be queried counts as absent.
    if (!std::filesystem::is_regular_file(request.Path, ec)) {
        outcome.status = LoadOutcome::Status::FileAbsent;
        return outcome;
    }
    // Checked before the full read, so the caller can name the version needed instead of reporting
    // a damaged file.
    if (const auto newer = NewerResultFileVersion(request.Path, request.ProgramVersion)) {
        outcome.status = LoadOutcome::Status::NewerVersion;
        outcome.NewerVersion = *newer;
        return outcome;
    }
    // The device type is settled in steps: the request gives the start, the file extension may
    // replace it, and the reader has the last word below. A template load leaves the extension
    // out.
    int deviceType = request.DeviceType;
    if (!request.TemplateMode) {
        if (const auto byExtension = DeviceTypeOfPath(path)) deviceType = *byExtension;
    }

    ResultReadOptions options;
    options.FileName = path;
    options.TemplateMode = request.TemplateMode;
    options.DeviceType = deviceType;
    options.PlateKindFromFile = !request.TemplateMode;
    // The reverse of ProtocolReset, so among the senders only ToolPreference reads as a
    // re-analysis.
    options.ReAnalysis = !mode.ProtocolReset;
    options.ProgramTests = targets.Tests;
    options.ProgramTestCount = targets.CountTest ? *targets.CountTest : 0;
    options.ViewCalibrationData = request.Settings.ViewCalibrationData;
    options.CalCoefFromFile = request.Settings.CalCoefFromFile;
    options.CalibrationFile = request.Settings.CalibrationFile;
    options.Texts = request.Texts;
    options.Progress = request.Progress;

    LoadedResultFile loaded;
    CrosstalkMatrices crosstalk;
    std::vector<std::uint8_t> switched;
    bool sealed = false;
    try {
        std::string bytes;
        try {
            bytes = platform::ReadFileBytes(request.Path);
        } catch (const std::exception&) {
            throw ResultFileError(path, 0, "the file cannot be read");
        }
        loaded = ReadResultFileBytes(bytes, options);
        deviceType = loaded.DeviceType;
        // The seal is checked on the bytes just parsed, so both answers concern the same state of
        // the file.
        sealed = HasValidHashLine(bytes);
        FinishLoadedRun(loaded, request.Settings, crosstalk, &switched);
    } catch (const ResultFileError& e) {
        outcome.status = LoadOutcome::Status::Failed;
        outcome.Problem = e.what();
        return outcome;
    } catch (const std::bad_alloc&) {
        // A run too large for memory is reported like a bad file. Exceptions of other types go on
        // to the caller.
        outcome.status = LoadOutcome::Status::Failed;
        outcome.Problem = path + ": not enough memory for the run";
        return outcome;
    }

    // The whole file was read: the new run replaces the one loaded before. The temporary copy
    // of a re-analysis holds the run as its load left it, which was told once.
    if (mode.TemporaryCopy) {
        std::erase_if(loaded.Messages, [](const ResultLoadMessage& m) {
            return m.kind == ResultLoadMessage::Kind::UnmarkedMeltingMeasurements;
        });
    } else if (!request.TemplateMode) {
        NameShortRun(loaded, sealed, path);
    }
    outcome.DeviceTypeChanged = deviceType != request.DeviceType;
    outcome.DeviceType = deviceType;
    outcome.TemplateProtocolTaken = loaded.TemplateTestsFound;
    // Copied and not moved, because the cut fields of the state are filled from the same list
    // further down.
    outcome.Messages = loaded.Messages;
    // From here on the test records live in the program's table, and the ones in loaded have been
    // moved from. A template load leaves the table alone.
    if (!request.TemplateMode && targets.Tests && targets.CountTest) {
        for (int k = 0; k < loaded.CountTest; ++k) (*targets.Tests)[k] = std::move(loaded.Tests[static_cast<std::size_t>(k)]);
        *targets.CountTest = loaded.CountTest;
    }
    if (!request.TemplateMode && targets.ReportForms) *targets.ReportForms = loaded.Content.ReportForms;
    // The open analysis' default block: tubes without a test are analysed with it.
    if (!request.TemplateMode && targets.DefaultPreference && loaded.Content.HasAnalysisPreferences)
        *targets.DefaultPreference = loaded.Content.AnalysisDefaultPreference;
    // A template brings the patient records of its samples as well.
    if (targets.MedicInfo) *targets.MedicInfo = loaded.Content.SampleInfo;
    if (targets.Frame) {
        FillFrame(*targets.Frame, loaded, mode, path);
        // Empty means the conversion by repeat did not run. The copy stops at the shorter of the
        // two lists.
        if (!switched.empty())
            std::copy_n(switched.begin(), std::min(switched.size(), targets.Frame->RepeatSwitched.size()),
                        targets.Frame->RepeatSwitched.begin());
    }
    if (targets.Run) {
        // The swap hands over the buffers without copying them, and the old run is released
        // together with loaded. A template brings no run, so the buffers are freed.
        if (request.TemplateMode) FreeRunBuffers(*targets.Run);
        else std::swap(*targets.Run, loaded.Run);
    }
    if (targets.State) {
        LoadedRunState& state = *targets.State;
        // The snapshot keeps the protocol as the file gave it. A temporary copy carries the user's
        // changes, so the earlier snapshot and its validity are kept; a template load makes it
        // invalid.
        const bool takeSnapshot = !mode.TemporaryCopy;
        // The tests are read from the program's table when they were moved there, otherwise from
        // loaded.
        const TEST_INFO* tests = targets.Tests && !request.TemplateMode ? targets.Tests->Records(loaded.CountTest) : loaded.Tests.data();
        Result_INFO snapshot = takeSnapshot ? TakeResultInfo(loaded.Content.Tubes, loaded.TubeCount, tests,
                                                             loaded.CountTest, loaded.Content.Header.Program)
                                            : state.Snapshot;
        snapshot.Valid = !request.TemplateMode && (takeSnapshot || state.Snapshot.Valid);
        state.Snapshot = std::move(snapshot);
        // Comes after FillFrame and TakeResultInfo, since both read the content that is moved out
        // here.
        state.Content = std::move(loaded.Content);
        state.Counts = request.TemplateMode ? MeasurementCounts{} : loaded.Counts;
        state.DeviceType = deviceType;
        state.TubeCount = loaded.TubeCount;
        // The two names differ after a temporary copy: ResultFileName still points to the file the
        // user opened, LastResultFileName to the copy.
        if (mode.KeepFileName) state.ResultFileName = path;
        state.LastResultFileName = path;
        state.Sealed = sealed;
        state.Loaded = true;
        state.Crosstalk = crosstalk;
        state.MissingChannelWarning = !request.TemplateMode && loaded.ChannelWarningShown;
        // The cut fields are cleared first, so a whole run loaded after a cut one shows no break.
        // A temporary copy leaves them as the load of the original set them.
        if (!mode.TemporaryCopy) {
            state.CutFile.clear();
            state.CutLine = 0;
            state.CutDamaged = false;
            state.CutInsideMeasurement = false;
            state.ProgramMeasurements = 0;
            for (const ResultLoadMessage& m : loaded.Messages) {
                if (!IsCutKind(m.kind) || request.TemplateMode) continue;
                state.CutFile = m.Names;
                state.CutLine = m.Line;
                state.CutDamaged = m.kind == ResultLoadMessage::Kind::DamagedMeasurementLine;
                state.CutInsideMeasurement = m.kind == ResultLoadMessage::Kind::CutMeasurement;
                // Set for a short run only; for the other cut kinds it stays 0.
                if (m.kind == ResultLoadMessage::Kind::ShortRun) state.ProgramMeasurements = m.Total;
            }
        }
    }
    outcome.status = LoadOutcome::Status::Loaded;
    return outcome;
}

}  // namespace lumora
