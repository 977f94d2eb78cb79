#include "run/run_start.h"

#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "device/command_set.h"
#include "device/device_log.h"
#include "optics/crosstalk_tables.h"
#include "optics/optical_parameters.h"
#include "platform/file_io.h"
#include "programs/link_command_channel.h"
#include "programs/program_device.h"
#include "programs/program_text.h"
#include "programs/programs_messages.h"
#include "protocol/protocol_state.h"
#include "protocol/run_arrays.h"
#include "resultfile/protocol_card.h"
#include "resultfile/result_file_model.h"
#include "resultfile/result_file_writer.h"
#include "resultfile/result_file_reader.h"
#include "resultfile/run_start_content.h"
#include "run/device_run_parameters.h"
#include "run/pre_run_checks.h"
#include "run/result_naming.h"
#include "run/run_own_file.h"
#include "run/run_start_steps.h"
#include "shell/analysis_items.h"
#include "shell/channel_masks.h"
#include "shell/date_time_text.h"
#include "shell/language_file.h"
#include "shell/other_preferences_model.h"
#include "shell/preferences.h"
#include "shell/sample_info_xml.h"
#include "shell/text_lines.h"
#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"

namespace lumora {

using std::chrono::milliseconds;

RunStartValues& RunStart() {
    static RunStartValues values;
    return values;
}

std::filesystem::path WorkingResultFile(const std::filesystem::path& appDir, const std::string& serial, int deviceType) {
    return appDir / "CURRENT_RESULT" / (SafeFileNamePart(serial) + "_result" + std::string(ResultExtension(deviceType)));
}

std::string RunStartHeader(InstrumentLink& link, const RunStartValues& v, const std::string& operatorName,
                           const std::vector<std::string>& program, const std::string& additionalStandards,
                           const std::tm& now, const std::string& date) {
    const TMainFormState& form = link.MainFormState();
    RunStartHeaderInput in;
    in.Date = date.empty() ? FormatDateTimeText(" d.mm.yyyy, h:nn:ss", now) : date;
    in.PlateBarcode = v.PlateBarcode;
    in.Operator = operatorName;
    in.Comments = SplitLines(v.Comments);
    in.Program = program;
    in.AdditionalStandards = additionalStandards;
    in.Serial = link.State().DeviceSerial;
    const int tubes = form.TubeCount;
    const auto& calibration = Optics().CalibrationCoefficients;
    in.Calibration.assign(static_cast<std::size_t>(5 * tubes), 1.0);
    for (std::size_t k = 0; k < in.Calibration.size() && k < calibration.size(); ++k) in.Calibration[k] = calibration[k];
    in.FluorDeviceMask = ActiveChannelMask;
    in.SpectralTable = CrossTalkData().SpectralTable;
    in.CrossTalkMatrix = CrossTalkData().CrossTalkMatrix;
    in.SampleInfoText = WriteSampleInfoXml(v.SampleInfo);
    const ResultFileContent content = RunStartContent(in, NextRunArrays, form.DeviceType);
    return RunStartHeaderBytes(content, form.DeviceType);
}

namespace run_start {

bool Starter::Plate() const { return type != kDeviceType32; }

bool Starter::Send(const std::string& command, std::string& answer, int target) {
    answer.clear();
    return c.Link.SendDeviceCommand(command, answer, target);
}

void Starter::Message(RunIcon icon, const std::string& caption, const std::string& text) {
    if (h.Message) h.Message(icon, caption, text);
}

RunAnswer Starter::Ask(RunIcon icon, const std::string& text, bool withCancel, bool defaultNo) {
    return h.Ask ? h.Ask(icon, m.Attention_str, text, withCancel, defaultNo) : RunAnswer::No;
}

void Starter::ProgramClick() {
    if (h.List_ProgramClick) h.List_ProgramClick();
}

std::tm Starter::Now() const {
    if (c.Now) return c.Now();
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

bool Starter::WriteHeader(std::string* why) {
    const std::string operatorName = RunOperator ? *RunOperator : h.OperatorName ? h.OperatorName() : std::string();
    const std::string standards = RunStandards ? *RunStandards : h.ProtocolFileName ? h.ProtocolFileName() : std::string();
    const std::string header = RunStartHeader(c.Link, v, operatorName,
                                              h.CurrentProgram ? h.CurrentProgram() : std::vector<std::string>{},
                                              standards, Now(), RunDate);
    return c.ResultFile.WriteRunFileHeader(header, RunResultPath, why);
}

namespace {

// Steps 1 to 5: what every entry does and the refusals before anything else.
bool Entry(Starter& s) {
    InstrumentState& state = s.c.Link.State();
    state.CheckStartTemperature = true;
    if (s.h.FocusComments) s.h.FocusComments();
    if (!state.DeviceConnected) {
        s.Message(RunIcon::Warning, s.m.Attention_str, s.m.DeviceConnect_str);
        return false;
    }
    unsigned flags = Optics().OpticsCheckFlags;
    if (!s.Plate() && !(flags & kOpticsParametersFailed)) {
        // The exposures read are judged by the rows this run measures (the exposure count may
        // have changed since they were read): a row it leaves out is 0 after any earlier run.
        flags &= ~kOpticsExposureFailed;
        if (!CheckExposures(OpticsContextOf(s.c.Link), Optics().OpticalChannelTable.Exposure)) flags |= kOpticsExposureFailed;
    }
    if (flags != 0) {
        const std::pair<unsigned, const std::string*> first[] = {{kOpticsParametersFailed, &s.m.Error_ReadParameters_str},
                                                                  {kOpticsExposureFailed, &s.m.Error_ReadExpo_str},
                                                                  {kOpticsGeometryFailed, &s.m.Error_ReadGeometry_str},
                                                                  {kOpticsOffsetFailed, &s.m.Error_ReadOffsetGeometry_str}};
        for (const auto& [bit, text] : first) {
            if (flags & bit) {
                s.Message(RunIcon::Error, s.m.Error_str, *text);
                break;
            }
        }
        if (flags & kOpticsChannelConfigFailed) s.Message(RunIcon::Error, s.m.Error_str, s.m.Error_ReadFluorDeviceMask_str);
        return false;
    }
    if (s.Plate()) {
        // A compensation table that could not be read at all would leave the on-line values and
        // the result file uncorrected: the start waits for one that can be read.
        const CrossTalkTables& tables = CrossTalkData();
        if (!tables.Problem.empty()) {
            s.Message(RunIcon::Error, s.m.Error_str, s.m.IncorrectCrossTalkCoef_str + "\n" + tables.Problem);
            return false;
        }
    }
    s.v.DtNormRun = false;
    return true;
}

}  // namespace

bool AwaitPollingIdle(Starter& s) {
    RunPolling* polling = s.c.Polling;
    const auto deadline = std::chrono::steady_clock::now() + s.c.PollingIdleWait;
    while (polling && !polling->Waiting() && std::chrono::steady_clock::now() < deadline) {
        if (s.h.ProcessEvents) s.h.ProcessEvents();
        std::this_thread::sleep_for(milliseconds(10));
    }
    if (!polling || polling->Waiting()) return true;
    s.Message(RunIcon::Error, s.m.Error_str, s.m.DeviceNotAnswer_str);
    return false;
}

namespace {

// Step 8: channels the tubes need that the optics has not configured.
bool ChannelCheck(Starter& s) {
    const int tubes = s.c.Link.MainFormState().TubeCount;
    bool signedTest = false;
    int used = 0;
    for (int t = 0; t < tubes; ++t) {
        const auto k = static_cast<std::size_t>(t);
        const int test = Run_TypeTest[k];
        if (test >= 0 && test < Count_Test && Test_Table[test].Sign_State == 1) signedTest = true;
        used |= ChannelMaskOfWord(Run_TypeFluor[k]);
    }
    std::string missing;
    for (int ch = 0; ch < 5; ++ch) {
        if (!((used >> ch) & 1) || ((ActiveChannelMask >> ch) & 1)) continue;
        if (!missing.empty()) missing += ",";
        missing += Dye_Names[static_cast<std::size_t>(ch)][0];
    }
    if (missing.empty()) return true;
    if (signedTest) {
        s.Message(RunIcon::Error, s.m.Attention_str,
                  s.m.AttentionRunChannels_str + " " + missing + " " + s.m.AttentionRunChannels2_str);
        return false;
    }
    return s.Ask(RunIcon::Warning, s.m.AttentionRunChannels_str + " " + missing + " " + s.m.AttentionRunChannels1_str) ==
           RunAnswer::Yes;
}

// False, after telling the operator which line, when the program's totals are too large to
// be run (its summary is then empty).
bool ParseSelectedProgram(Starter& s, const std::vector<std::string>& program) {
    std::string text;
    for (const auto& line : program) text += line + "\r\n";
    const ProgramRangeError range = ParseProgram(text, SelectedProgramInfo);
    if (!range) return true;
    const std::string file = s.c.Link.MainFormState().LanguageFile;
    auto language = [&](const ProgramsMessage& m) {
        const std::string found = GetMessageText(std::string_view(m.Form), m.Key, file);
        return found.empty() ? std::string(m.BuiltIn) : found;
    };
    std::string where = language(kProgramTextLineMessage);
    if (const auto at = where.find("%line%"); at != std::string::npos) where.replace(at, 6, std::to_string(range.Line));
    s.Message(RunIcon::Error, s.m.Attention_str, language(kProgramRangeMessage) + "\n" + where + ": " + range.Text);
    return false;
}

// What neither the memory card nor the registry gave of a run taken over comes from the header
// its start wrote into the run's own file (the file the store names, or the working file of a
// run started here): the tubes of a block or value not read, the whole sample names, the
// concentrations, the analysis kind, the protocol number, the date, the operator, the comments,
// the patient records and the additional-standards file. False when the file the store names
// is not the run's.
bool TakeUpRunFile(Starter& s, const StoredProtocolGiven& given, bool named) {
    std::vector<RunFileCandidate> candidates;
    if (named) candidates.push_back({RunResultPath, true});
    candidates.push_back({s.c.ResultFile.WorkingFile(), false});
    const std::optional<RunOwnFile> own =
        FindRunOwnFile(candidates, s.type, s.c.Link.State().DeviceSerial, NextRunArrays, given);
    // The run's own additional standards, or none: the frame's belong to another protocol.
    s.RunStandards = own ? own->Content.AdditionalStandards : std::string();
    if (own) {
        const RunFileTexts texts = TakeRunFromOwnFile(own->Content, given, NextRunArrays, s.c.Link.MainFormState().TubeCount);
        s.v.PlateBarcode = texts.PlateBarcode;
        s.v.Comments = texts.Comments;
        if (s.h.SetComments) s.h.SetComments(texts.Comments);
        s.RunDate = own->Content.Header.Date;
        s.RunOperator = own->Content.Header.Operator;
    }
    // The patient records of the run's samples, none without its file: those of a run opened
    // for analysis stay with that run (whether or not this start goes on).
    s.v.SampleInfo = own ? own->Content.SampleInfo : MedicInfoList{};
    if (s.h.SetProtocolFileName) s.h.SetProtocolFileName(s.RunStandards.value_or(std::string()));
    return !named || (own && own->File == RunResultPath);
}

// Steps 10 to 15: the protocol and program of the run the instrument is executing.
bool Continuation(Starter& s) {
    InstrumentState& state = s.c.Link.State();
    CardHooks card{s.h.BeginProgress, s.h.StepProgress, s.h.EndProgress,
                   [&s](const std::string& caption, const std::string& text) { s.Message(RunIcon::Error, caption, text); }};
    const std::string file = s.c.Link.MainFormState().LanguageFile;
    StoredProtocolGiven given;
    bool headerGiven = false;
    if (s.Plate()) {
        // What the card gives is applied; a block that does not come is named in the read's
        // box and its part keeps what it held. The run goes on being measured either way, so
        // it is followed: refusing here would leave its measurements to nobody.
        CardReadBack back;
        ReadProtocolFromDevice(s.c.Link, kCardReadAll, NextRunArrays, back, ProtocolCopy(),
                               GetMessageText(std::string_view("MainForm"), "Read_DevProtocol_str", file), card);
        if (!(back.UnreadParts & kCardPreferences)) {
            RunResultPath = back.RunResultPath;
            s.v.PlateBarcode = back.PlateBarcode;
        } else {
            RunResultPath.clear();
        }
        if (!(back.UnreadParts & kCardHeader)) {
            s.v.Comments = back.Comments;
            if (s.h.SetComments) s.h.SetComments(back.Comments);
        } else {
            s.v.Comments = s.h.Comments ? s.h.Comments() : std::string();
        }
        given = GivenByCard(back, NextRunArrays);
        headerGiven = !(back.UnreadParts & kCardHeader);
    } else {
        DeviceRunTexts texts;
        texts.RunResultPath = RunResultPath.string();
        texts.Comments = s.v.Comments;
        // The run goes on being measured whatever the key holds, so it is followed: a protocol
        // that cannot be read is named, and the run goes on without it (an empty protocol, not
        // the next run's), in the file the key names.
        const DeviceParametersRead read =
            ReadDeviceParameters(s.c.Registry, state.DeviceSerial, NextRunArrays, texts, ProtocolCopy());
        if (!read.Ok) NextRunArrays = ProtocolArrays{};
        if (!read.Problem.empty()) s.Message(RunIcon::Error, s.m.Error_str, NotReadText(file) + " " + read.Problem);
        RunResultPath = texts.RunResultPath;
        s.v.Comments = texts.Comments;
        if (s.h.SetComments) s.h.SetComments(texts.Comments);
        given = GivenByRegistry(read.Ok);
        headerGiven = read.Ok;
    }
    // The next run's protocol is now the run's: the records entered for the one it replaced
    // are not its.
    NextRunMedicInfo.clear();
    std::error_code ec;
    const bool named = !RunResultPath.empty() && std::filesystem::is_regular_file(RunResultPath, ec);
    if (!named) {
        // What the working file holds goes to the fallback, which shows under its name only
        // whole; where it cannot, the name is taken empty and the header written below copies
        // the working file there again.
        RunResultPath.clear();
        if (const auto bytes = platform::TryReadFileBytes(s.c.ResultFile.WorkingFile()))
            RunResultPath = MakeFallbackResultFile(s.c.AppDir, s.ext, [&](const std::filesystem::path& file) {
                return platform::WriteNewFileWhole(file, *bytes);
            });
        if (RunResultPath.empty()) RunResultPath = FallbackResultPath(s.c.AppDir, s.ext);
        s.Message(RunIcon::Warning, s.m.Attention_str,
                  s.m.CreateFileResult_str + "\r\n" + s.m.NewFileResult_str + " " + RunResultPath.string());
    }
    if (!TakeUpRunFile(s, given, named)) {
        // A file the store names that is not this run's stays as it is: the run goes to a
        // name of its own, made for it at once (the program folder's fallback where the
        // folder takes no file).
        const std::filesystem::path other = RunResultPath;
        RunResultPath = ClaimFreeResultPath(other);
        if (RunResultPath.empty()) RunResultPath = FallbackResultPath(s.c.AppDir, s.ext);
        s.Message(RunIcon::Warning, s.m.Attention_str,
                  s.m.NotRunFile_str + " " + other.string() + "\r\n" + s.m.NewFileResult_str + " " + RunResultPath.string());
    }
    // What the store did not give is now what its place holds: the run's end asks about the
    // operator's changes only.
    MirrorPartsNotGiven(ProtocolCopy(), NextRunArrays, s.v.Comments, headerGiven, given.Tubes,
                        s.c.Link.MainFormState().TubeCount);
    if (s.h.LoadProtocolFromArrays) s.h.LoadProtocolFromArrays();
    LinkCommandChannel channel(s.c.Link);
    const ReadBackResult program = ReadProgramFromDevice(channel, s.type);
    if (!program.Ok) {
        s.Message(RunIcon::Error, s.m.Error_str, program.Message);
        s.v.ContinueRun = false;
        return false;
    }
    const std::vector<std::string> lines = SplitLines(program.Text);
    if (s.h.SetCurrentProgram) s.h.SetCurrentProgram(lines);
    if (!ParseSelectedProgram(s, lines)) return false;
    for (const auto& line : lines) {
        if (line.find("XLEV ") == std::string::npos) continue;
        char word[16] = {};
        int f[6] = {};
        if (std::sscanf(line.c_str(), "%15s %d %d %d %d %d %d", word, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]) == 7 &&
            f[5] == 3) {
            s.v.DtNormRun = true;
            break;
        }
    }
    DtNormApplied = s.v.DtNormRun;
    bool used = false, none = false;
    s.v.ChannelMask = ActiveChannelsOfTubes(Run_TypePump, Run_TypeFluor, used, none, ActiveChannelMask,
                                            s.c.Link.MainFormState().TubeCount);
    return true;
}

// Step 17: the tube block closed and pressed (plate instruments), the lid (32 positions).
bool LidCheck(Starter& s) {
    std::string answer;
    if (!s.Plate()) {
        int bits = 0;
        if (s.Send("FDEV\r", answer, kTargetBulk) && ReadAnswerInt(answer, bits) && (bits & 0x40))
            s.Message(RunIcon::Warning, s.m.Attention_str, s.m.CoverOpen_str);
        return true;
    }
    auto position = [&] {
        int value = -1;
        if (!s.Send("MPLC", answer, kTargetMotor) || !ReadAnswerInt(answer, value)) value = -1;
        return value;
    };
    int block = position();
    if (block != 2 && s.c.Link.State().MotorVersion >= 6.0 - 1e-9) {
        if (s.Send("HPRESS", answer, kTargetMotor)) {
            int pressing = -1;
            if (ReadAnswerInt(answer, pressing) && pressing == 0) {
                for (int poll = 0; poll < 10 && block != 2; ++poll) {
                    s.c.Link.Pause(milliseconds(1000));
                    block = position();
                }
            } else {
                block = -1;
            }
        }
    }
    if (block != 2) {
        s.Message(RunIcon::Warning, s.m.Attention_str, s.m.WarningBlock_1);
        return false;
    }
    return true;
}

// Step 32: the result file's name; false when the operator gave none and did not go on.
bool NameResultFile(Starter& s) {
    TMainFormState& form = s.c.Link.MainFormState();
    const std::string file = form.LanguageFile;
    const auto text = [&](const char* key) { return GetMessageText(std::string_view("MainForm"), key, file); };
    ResultNameInput name;
    name.ProtocolName_str = text("ProtocolName_str");
    name.NumProtocol = Run_NumProtocol;
    name.Now = s.Now();
    const OtherStoredSettings& other = OtherPreferences().Members;
    name.TemplateOn = other.TemplateOn;
    name.TemplateNumber = other.TemplateNumber;
    name.TemplateCaption = other.TemplateCaption;
    name.TemplateFormatted = other.TemplateFormatted;
    const std::string base = ResultFileName(name);
    RunResultPath.clear();
    const bool autoRun = AutoRunSettings.Enabled && s.c.AutoRunActive;
    const bool unasked = form.Params.SaveAs || (autoRun && !AutoRunSettings.ChangeName);
    // A file named on the command line: whoever started the program reads where the run goes.
    const bool named = form.Params.SaveAs && !form.Params.SaveAsFile.empty();
    if (form.Params.SaveAs) {
        if (TrimText(form.ResultDir).empty()) form.ResultDir = s.c.AppDir.string();
        RunResultPath = !form.Params.SaveAsFile.empty()
                                ? std::filesystem::path(form.Params.SaveAsFile)
                                : std::filesystem::path(form.ResultDir) / (base + s.ext);
        form.Params.SaveAs = false;
    } else if (unasked) {
        RunResultPath = AutoRunResultPath(AutoRunSettings.DirResult, AutoRunSettings.NameTemplateResult,
                                              SafeFileNamePart(s.v.PlateBarcode), name.Now, s.ext);
    } else {
        std::filesystem::path folder = TrimText(form.ResultDir).empty() ? s.c.AppDir : std::filesystem::path(form.ResultDir);
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec) && !std::filesystem::create_directories(folder, ec)) {
            s.Message(RunIcon::Error, s.m.Error_str, "Cannot create " + folder.string());
            return false;
        }
        if (std::filesystem::equivalent(folder, s.c.AppDir, ec)) s.Message(RunIcon::Warning, s.m.Attention_str, s.m.WarningSystemDir_str);
        const std::string filter = text("SaveDialog_flt_0") + " *" + s.ext + "; | *" + s.ext + ";";
        const std::filesystem::path fallback = s.c.AppDir / ("PCR_result" + s.ext);
        while (s.h.ChooseResultFile) {
            std::string chosen = s.h.ChooseResultFile(base, filter, text("SaveDialog_ttl_0"), folder);
            if (chosen.empty()) break;
            std::filesystem::path path(chosen);
            if (path.extension() != s.ext) path += s.ext;
            // A new name is made at once, for this run alone: a file that appeared under it since
            // the dialog looked is refused like any existing one.
            if (std::filesystem::equivalent(path, fallback, ec)) {
                RunResultPath = path;
                break;
            }
            if (ClaimResultPath(path)) {
                RunResultPath = s.Claimed = path;
                break;
            }
            // A name that cannot be made (no such folder, no rights) is taken: the header's
            // write then says that the file cannot be created.
            if (!std::filesystem::exists(path, ec) && !std::filesystem::is_symlink(path, ec)) {
                RunResultPath = path;
                break;
            }
            s.Message(RunIcon::Warning, s.m.Attention_str, s.m.OnlyNewFile_str);
        }
    }
    if (unasked) {
        // Nobody was asked for this name: an earlier result of that name stays, and the run takes
        // the first free name, made at once so that no other window's run takes it too; the
        // device log says so.
        const std::filesystem::path free = ClaimFreeResultPath(RunResultPath);
        if (!free.empty()) {
            s.Claimed = free;
            if (free != RunResultPath) {
                const std::string line = FormatDateTimeText("h:nn:ss", name.Now) + "> " + RunResultPath.string() +
                                         " exists: the result is written to " + free.string();
                if (s.c.Link.OpenDeviceLog(DeviceLogFolder(s.c.AppDir.string())))
                    s.c.Link.DeviceLogFile.WriteText("\r\n" + line);
                s.c.Link.AddMonitorLine(line);
                if (named)
                    s.Message(RunIcon::Warning, s.m.Attention_str,
                              s.m.ResultFileExists_str + " " + RunResultPath.string() + "\r\n" + s.m.NewFileResult_str +
                                  " " + free.string());
                RunResultPath = free;
            }
        }
        // A folder that takes no file: the header's write says that the file cannot be created.
    }
    if (RunResultPath.empty()) {
        if (s.Ask(RunIcon::Question, s.m.ContinueStart_str, false, false) != RunAnswer::Yes) {
            s.ProgramClick();
            return false;
        }
        RunResultPath = s.Claimed = FallbackResultPath(s.c.AppDir, s.ext);
    }
    return true;
}

// Steps 16 to 34: a fresh start's checks, naming and header.
bool FreshStart(Starter& s) {
    InstrumentState& state = s.c.Link.State();
    TMainFormState& form = s.c.Link.MainFormState();
    std::string answer;
    // A protocol whose program could not be opened is not run with the program that was
    // current before: nothing is asked of the instrument.
    if (const std::string why = s.h.ProgramNotOpened ? s.h.ProgramNotOpened() : std::string(); !why.empty()) {
        s.Message(RunIcon::Error, s.m.Error_str, why);
        return false;
    }
    s.c.ResultFile.Reset();
    if (!LidCheck(s)) return false;
    // A fresh start is decided on an idle instrument: a status poll that comes while the start
    // waits (its boxes, the polling thread) skips none of its checks.
    if (s.h.SelfCheck && !s.h.SelfCheck()) return false;
    if (s.Plate()) {
        if (s.Send("DRBC", answer, kTargetDisplaySave) && answer.find('?') == std::string::npos)
            s.v.PlateBarcode = TrimText(answer);
        // The plate the imported protocol is meant for, against the plate in the instrument.
        const std::string& code = ImportedPlateCode;
        if (s.v.PlateBarcode != code && !TrimText(code).empty() &&
            s.Ask(RunIcon::Warning, s.m.Attention_BarCode_str_2 + " (" + code + ") " +
                                         s.m.Attention_BarCode_str_3 + " (" + s.v.PlateBarcode + ") " +
                                         s.m.Attention_BarCode_str_4) != RunAnswer::Yes)
            return false;
        if (AutoRunSettings.Enabled && s.c.AutoRunActive) {
            if (s.h.OpenProtocolTemplate) s.h.OpenProtocolTemplate();
            if (s.h.SaveProtocolToArrays) s.h.SaveProtocolToArrays();
            if (s.h.DisableApply) s.h.DisableApply();
        }
        s.Send(std::string("DPIC ") + (OtherPreferences().Save_To_SD ? "1" : "0"), answer, kTargetOptics);
    }
    if (!VolumeInRange(s.h.VolumeText ? s.h.VolumeText() : std::string())) {
        s.Message(RunIcon::Warning, s.m.Attention_str, s.m.VolumePump_str);
        if (s.h.SetVolume) s.h.SetVolume(kDefaultVolume);
        return false;
    }
    bool used = false, none = false;
    s.v.ChannelMask = ActiveChannelsOfTubes(Run_TypePump, Run_TypeFluor, used, none, ActiveChannelMask, form.TubeCount);
    s.v.TestChannelMask = ChannelMaskOfTests(
        Run_TypeTest, [](int test) { return test >= 0 && test < Count_Test ? Test_Table[test].Timed_Channels : 0; },
        form.TubeCount);
    if (none && s.Ask(RunIcon::Warning, s.m.FluorAbsent_str + s.m.ContinueStart_str, false, false) != RunAnswer::Yes) {
        if (s.h.ShowPage) s.h.ShowPage(0);
        return false;
    }
    if (!used) {
        if (s.Ask(RunIcon::Warning, s.m.ProtocolAbsent_str + s.m.ContinueStart_str, false, false) != RunAnswer::Yes) {
            if (s.h.ShowPage) s.h.ShowPage(0);
            return false;
        }
        if (s.h.SaveProtocolToArrays) s.h.SaveProtocolToArrays();
    }
    std::vector<std::string> program = s.h.CurrentProgram ? s.h.CurrentProgram() : std::vector<std::string>{};
    if (!ParseSelectedProgram(s, program)) return false;
    if (!ProgramFitsTests(program, Run_TypeTest, form.TubeCount, Test_Table, Count_Test) &&
        s.Ask(RunIcon::Warning, s.m.ProgramDifferent_str + s.m.ContinueStart_str) != RunAnswer::Yes)
        return false;
    const MeasurementTiming timing =
        ComputeMeasurementTiming(s.type, s.v.ChannelMask, s.v.TestChannelMask, ExposureCount,
                                 Optics().OpticalChannelTable.Exposure, state.OpticsVersion, OtherPreferences().Save_To_SD,
                                 SelectedProgramInfo.MinMeasureTime);
    if (!SetExposureTimes(s.c.Link, s.type, SelectedProgramInfo.MeasurementCount, timing, [&s](int seconds) {
            return s.Ask(RunIcon::Warning, s.m.TempLevel_0_str + " ~ " + std::to_string(seconds) + " sec.\r\n" +
                                               s.m.ContinueStart_str,
                         false, false) == RunAnswer::Yes;
        }))
        return false;
    const int gradient = CheckGradientType(s.type, state.BlockType, program);
    if (gradient == 1) {
        s.Message(RunIcon::Error, s.m.Error_str, s.m.Error_TypeBlockGradient_str);
        return false;
    }
    if (gradient == 2 && s.Ask(RunIcon::Warning, s.m.Warning_TypeBlockGradient_str) != RunAnswer::Yes) return false;
    if (s.h.ProgramIndex && s.h.ProgramIndex() > 0 && s.h.MoveProgramToTop) {
        std::vector<std::string> entry{"%PROGRAM%name=" + (s.h.ProgramTitle ? s.h.ProgramTitle() : std::string()) +
                                       "%path=" + (s.h.ProgramPath ? s.h.ProgramPath() : std::string())};
        entry.insert(entry.end(), program.begin(), program.end());
        s.h.MoveProgramToTop(entry);
    }
    if (s.h.SaveRecentPrograms && !s.h.SaveRecentPrograms())
        s.Message(RunIcon::Error, s.m.Error_str, "Невозможно записать файл с текстами программ!");
    if (Use_DT_Norm) {
        std::string text;
        for (const auto& line : program) text += line + "\r\n";
        const DtNormResult dt = MakeDtNormProgram(text);
        if (dt.Changed) {
            program = SplitLines(dt.Text);
            if (s.h.SetCurrentProgram) s.h.SetCurrentProgram(program);
            if (!ParseSelectedProgram(s, program)) return false;
            s.v.DtNormRun = true;
        }
    }
    DtNormApplied = s.v.DtNormRun;
    if (!NameResultFile(s)) return false;
    s.v.Comments = s.h.Comments ? s.h.Comments() : std::string();
    s.v.SampleInfo = NextRunMedicInfo;
    {
        // Names the grid could not refuse (an imported plate, an older file) lose characters in
        // the file: the user is told which samples, and the run goes on.
        std::vector<std::string> names;
        for (int k = 0; k < form.TubeCount && k < kProtocolCapacity; ++k)
            if (Run_TypePump[k] != ArrayTubeType::Empty) names.push_back(Run_InfoPump[0][k]);
        const std::string lost = LostCharactersWarning(s.m.LostCharacters_str, SamplesLosingCharacters(names));
        if (!lost.empty()) s.Message(RunIcon::Warning, s.m.Attention_str, lost);
    }
    // A header that does not go in refuses the start: the box says which file and why.
    std::string why;
    if (!s.WriteHeader(&why)) {
        // The name made for this run and never written is given back.
        std::error_code ec;
        if (!s.Claimed.empty() && std::filesystem::file_size(s.Claimed, ec) == 0 && !ec)
            std::filesystem::remove(s.Claimed, ec);
        s.Message(RunIcon::Error, s.m.Error_str, s.m.CreateFileResult_str + (why.empty() ? "" : "\r\n" + why));
        s.ProgramClick();
        return false;
    }
    return true;
}

}  // namespace
}  // namespace run_start

RunStartOutcome RunProgram_ButtonClick(RunStartContext& context, const RunStartHooks& hooks) {
    TMainFormState& form = context.Link.MainFormState();
    InstrumentState& state = context.Link.State();
    run_start::Starter s{context, hooks, form.Messages, RunStart(), form.DeviceType,
                         std::string(ResultExtension(form.DeviceType))};
    if (!run_start::Entry(s)) return RunStartOutcome::Refused;

    if (state.DeviceState != 0) {
        state.RunStarted = true;
        switch (s.Ask(RunIcon::Question, form.Messages.AttentionRun1_str, true, false)) {
            case RunAnswer::Yes:
                if (state.RunActive) {
                    form.WorkStep = 2;
                    if (hooks.ShowPage) hooks.ShowPage(2);
                    return RunStartOutcome::BroughtForward;
                }
                s.v.ContinueRun = true;
                break;
            case RunAnswer::No:
                if (hooks.StopOnLine) hooks.StopOnLine();
                return RunStartOutcome::Refused;
            case RunAnswer::Cancel:
                return RunStartOutcome::Refused;
        }
    } else {
        s.v.ContinueRun = false;
        if (!run_start::ChannelCheck(s)) return RunStartOutcome::Refused;
    }

    // A compensation value out of range is the laboratory's to judge: the operator is told
    // which, and the start goes on.
    if (s.Plate() && !CrossTalkData().OutOfRange.empty())
        s.Message(RunIcon::Warning, form.Messages.Attention_str,
                  form.Messages.IncorrectCrossTalkCoef_str + "\n" + CrossTalkData().OutOfRange);

    // A pass of the polling thread for a run just stopped may still be under way; it must be
    // over before anything of this start reaches the instrument, so that a program once
    // started is always followed.
    if (!run_start::AwaitPollingIdle(s)) return RunStartOutcome::Refused;
    // Only now is a fresh start's run marked as not started: the last pass of a run just
    // stopped would take it for a start left to the thread and start the program the
    // instrument still holds.
    if (!s.v.ContinueRun) state.RunStarted = false;

    std::filesystem::path working = WorkingResultFile(context.AppDir, state.DeviceSerial, s.type);
    std::error_code ec;
    std::filesystem::create_directories(working.parent_path(), ec);
    // The working file that the end of the last run named as that run's only copy (it could
    // not be moved) is not written over: this run takes another working name.
    if (context.ResultFile.WorkingFileKept(working)) {
        const std::filesystem::path other = ClaimFreeResultPath(working);
        working = other.empty() ? FreeResultPath(working) : other;
    }
    context.ResultFile.SetWorkingFile(working);
    form.ResultFile = working.string();

    // The bar code of the run followed so far stays its own until a start (or a take-over)
    // begins: the bring-forward and the refusals above leave it to that run.
    s.v.PlateBarcode.clear();
    const bool ok = s.v.ContinueRun ? run_start::Continuation(s) : run_start::FreshStart(s);
    if (!ok) return RunStartOutcome::Refused;
    return s.SetUpAndHandOver();
}

}  // namespace lumora
