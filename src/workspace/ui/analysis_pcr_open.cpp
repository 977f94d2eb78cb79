// Open_ResultClick: the checks before anything changes, the load, the steps after the sections
// and the closing steps.
#include "workspace/ui/analysis_pcr.h"

#include <QFontMetrics>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

#include "analysis/ui/analysis_result_form.h"
#include "platform/paths.h"
#include "platform/ui/qt_text.h"
#include "protocol/tube_preferences.h"
#include "resultfile/load_messages.h"
#include "resultfile/load_procedure.h"
#include "resultfile/protocol_template.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/other_preferences_model.h"
#include "shell/preferences.h"
#include "shell/analysis_items.h"
#include "testdefs/held_tests.h"

namespace lumora {

namespace {

bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

constexpr const char* kLoadProgressText = "Данные о запуске...";

constexpr const char* kAllExtensionsFilter = " (*.rlm,*.r32,*.r96,*.384,*.r48,*.192) | *.rlm;*.r32;*.r96;*.384;*.r48;*.192";

// Clears the template mode however the load ends.
struct TemplateModeEnd {
    ~TemplateModeEnd() { TemplateLoadMode = false; }
};

}  // namespace

std::optional<std::string> TAnalysisPCR::PathForMode(const QString& senderName, std::string& problem) {
    const LoadSender sender = LoadSenderOf(senderName.toStdString());
    std::string path;
    const auto absent = [&]() -> std::optional<std::string> {
        Message(QMessageBox::Warning, "Attention!", kFileAbsentText);
        problem = std::string(kFileAbsentText) + " " + path;
        return std::nullopt;
    };
    switch (sender) {
        case LoadSender::Frame:
            // A chosen entry whose file is gone is reported as such; the open file is not
            // loaded again in its place.
            path = PendingResultFileName.empty() ? Data.ResultFileName : PendingResultFileName;
            PendingResultFileName.clear();
            if (!IsFile(path)) return absent();
            AddRecentResult(path);
            if (Hooks.HandOff) Hooks.HandOff(path);
            return path;
        case LoadSender::OpenResult:
        case LoadSender::ToolOpen: {
            const int kind = MainForm().DeviceType;
            OpenDialog_result->SetInitialDir(Q(MainForm().ResultDir));
            if (TemplateLoadMode) {
                const std::string ext(ResultExtension(kind));
                OpenDialog_result->SetTitle(Q(Text("OpenProtocol_str")));
                OpenDialog_result->SetFilter(Q(Text("Filter_0_str") + " (*" + ext + ") | *" + ext));
            } else {
                OpenDialog_result->SetTitle(Q(Text("OpenFileResult_str")));
                OpenDialog_result->SetFilter(Q(Text("Filter_1_str") + kAllExtensionsFilter));
            }
            QString chosen;
            std::error_code ec;
            // The barcode autorun takes its protocol template without asking.
            if (sender == LoadSender::OpenResult && AutoRunSettings.Enabled && AutoRunActive &&
                !AutoRunSettings.NameProtocol.empty() &&
                std::filesystem::is_regular_file(std::filesystem::u8path(AutoRunSettings.NameProtocol), ec))
                chosen = Q(AutoRunSettings.NameProtocol);
            else if (ChooseOpenFile)
                chosen = ChooseOpenFile(*OpenDialog_result);
            if (chosen.isEmpty()) return std::nullopt;
            path = chosen.toStdString();
            if (!IsFile(path)) return absent();
            if (sender == LoadSender::ToolOpen) {
                AddRecentResult(path);
                if (Hooks.HandOff) Hooks.HandOff(path);
            }
            return path;
        }
        case LoadSender::Apply:
        case LoadSender::ToolPreference: {
            path = TempResultPath(MainForm().TempFileBase, MainForm().DeviceType);
            if (!IsFile(path) && IsFile(MainForm().CurrentRunFile)) {
                std::error_code ec;
                std::filesystem::copy_file(MainForm().CurrentRunFile, path, std::filesystem::copy_options::overwrite_existing,
                                           ec);
            }
            return path;
        }
        case LoadSender::CurrentRun:
            path = MainForm().CurrentRunFile;
            if (!IsFile(path)) {
                Message(QMessageBox::NoIcon, "", kMeasurementsAbsentText);
                problem = std::string(kMeasurementsAbsentText) + " " + path;
                return std::nullopt;
            }
            AddRecentResult(path);
            if (Hooks.HandOff) Hooks.HandOff(path);
            return path;
    }
    return std::nullopt;
}

void TAnalysisPCR::ReadDevice_ButtonClick() {
    if (Hooks.ReadLastRun) Hooks.ReadLastRun();
}

void TAnalysisPCR::EndWithoutLoad(const std::string& problem) {
    lastLoadOk_ = false;
    if (Hooks.LoadEnded) Hooks.LoadEnded(false, problem);
    emit LoadFinished(false);
}

void TAnalysisPCR::Open_ResultClick(const QString& senderName) {
    // The run buffers belong to the analysis while it runs; a second load would pull them away.
    if (ui::AnalysisFormOpen.load() || loading_) return;
    loading_ = true;
    struct LoadingEnd {
        bool& flag;
        bool& discard;
        ~LoadingEnd() { flag = discard = false; }
    } loadingEnd{loading_, discardChangesOnLoad_};
    TemplateModeEnd templateEnd;

    const LoadMode mode = LoadModeOf(LoadSenderOf(senderName.toStdString()));
    const std::filesystem::path& languageFile = MainForm().LanguageFile;
    if (mode.SaveQuestion) {
        if (IsProtocolChanged()) {
            std::string question = GetMessageText(std::string_view("MainForm"), "ChangePreRes_str", languageFile);
            if (question.empty()) question = "Внимание! Результаты анализа изменены. Сохранить изменения?";
            const auto answer = AskSaveChanges ? AskSaveChanges(Q(Text("Attention_str")), Q(question)) : QMessageBox::Cancel;
            if (answer != QMessageBox::Yes && answer != QMessageBox::No) {
                PendingResultFileName.clear();
                return;
            }
            if (answer == QMessageBox::Yes) {
                // A failed save keeps the changed protocol and the edited sample information:
                // the load would discard them.
                if (!SaveResult_ButtonClick(Tool_Save->objectName())) return;
            } else {
                // The edits go with the run once another one has replaced it; a cancelled
                // dialog or a file that cannot be read leaves them on screen, still changed.
                discardChangesOnLoad_ = true;
            }
        }
    }
    if (mode.ProtocolReset) {
        // A new protocol starts on the fitted curves without the calibration file.
        Selection.FitOn = true;
        Fitting_Data = true;
        Fit_Button->setChecked(true);
        Tool_Fit->setChecked(true);
        CalCoef_FromFile = false;
        Timer_RunningString->stop();
        Test_Type->setToolTip(Q(Text("Hint_MultiTest_0")));
    }
    std::string problem;
    const auto path = PathForMode(senderName, problem);
    if (!path) {
        // A cancelled dialog is no failure; a file that is not there ends the jobs that wait for it.
        if (!problem.empty()) EndWithoutLoad(problem);
        return;
    }
    LoadPath(*path, senderName);
}

void TAnalysisPCR::LoadPath(const std::string& path, const QString& senderName) {
    const LoadSender sender = LoadSenderOf(senderName.toStdString());
    const LoadMode mode = LoadModeOf(sender);
    auto& state = MainForm();
    const std::filesystem::path languageFile = state.LanguageFile;
    // The calibration view of the run starts as the first tube's preferences have it.
    View_CalibrationData_Analysis = Tube_Preference[0].View_CalibrationData_Analysis;

    LoadRequest request;
    request.Path = path;
    request.Sender = sender;
    request.TemplateMode = TemplateLoadMode;
    request.DeviceType = state.DeviceType;
    request.ProgramVersion = BuildProgramVersion();
    request.Settings.NegativePcr = NegativePCR_ToolButton->isChecked();
    request.Settings.ViewCalibrationData = View_CalibrationData_Analysis;
    request.Settings.UseDtNorm = Use_DT_Norm_Analysis;
    // The display switches of a new protocol turn the calibration file off.
    request.Settings.CalCoefFromFile = mode.ProtocolReset ? false : CalCoef_FromFile;
    request.Settings.CalibrationFile = platform::JoinAppPath(Application_Dir, "\\Calib.clb");
    // The compensation switches and the exposure choice of the further-preferences form.
    if (const OtherPreferenceState& other = OtherPreferences(); other.Loaded) {
        request.Settings.ExposureChoice = other.ExposureType;
        request.Settings.UseCrossTalk = other.Use_CrossTalk;
        request.Settings.UnequalPlate = other.UnequalPlate;
        request.Settings.UnequalChannel = other.UnequalChannel;
        request.Settings.DependOnExpo = other.DependOnExpo;
    }
    if (Hooks.ChooseCompensationFiles) Hooks.ChooseCompensationFiles(request.Settings);
    request.Texts.Variant_1_str = Text("Variant_1_str");
    request.Texts.Variant_2_str = Text("Variant_2_str");
    request.Texts.TargetNameList = TargetNameList;

    // Every load starts on the amplification data of the Cp_All page.
    pcr_cpall->setProperty("tag", 666);
    pcr_cpall->setChecked(true);
    pcr_cpall->setProperty("tag", 0);
    Data.CpAllMode = 0;
    if (ReportLib && ReportLib->Library) ReportLib->Library->CloseResults();
    // The status bar follows the read of the lines; the window is drawn again about every
    // half per cent of the file.
    bool progressShown = false;
    std::size_t nextStep = 0;
    request.Progress = [this, &progressShown, &nextStep](std::size_t line, std::size_t lines) {
        if (!progressShown) {
            progressShown = true;
            if (Hooks.BeginProgress) Hooks.BeginProgress(static_cast<int>(std::min<std::size_t>(lines, INT_MAX)), kLoadProgressText);
        }
        if (line < nextStep) return;
        nextStep = line + std::max<std::size_t>(lines / 200, 1);
        if (Hooks.StepProgress) Hooks.StepProgress(static_cast<int>(std::min<std::size_t>(line, INT_MAX)));
    };
    // A run's read replaces the laboratory's tests the table holds: they are kept aside, taken
    // only once the read has succeeded.
    TestsAside& kept = KeptTests();
    const bool laboratoryHeld = !request.TemplateMode && kept.TableHolds == HeldTests::Laboratory;
    TestTable laboratory;
    const int32_t laboratoryCount = Count_Test;
    if (laboratoryHeld) laboratory.CopyFrom(Test_Table, std::clamp(Count_Test, 0, MaxTests));
    const LoadOutcome outcome = LoadResultFile(request, ProgramLoadTargets(Data, ReportForms));
    if (progressShown && Hooks.EndProgress) Hooks.EndProgress();
    switch (outcome.status) {
        case LoadOutcome::Status::FileAbsent:
            Message(QMessageBox::Warning, "Attention!", kFileAbsentText);
            EndWithoutLoad(std::string(kFileAbsentText) + " " + path);
            return;
        case LoadOutcome::Status::NewerVersion: {
            const std::string text = NewerVersionText(outcome.NewerVersion, languageFile);
            Message(QMessageBox::Warning, Text("Attention_str"), text);
            EndWithoutLoad(path + ": " + text);
            return;
        }
        case LoadOutcome::Status::Failed:
            Message(QMessageBox::Critical, "Attention!", std::string(kOpenErrorText) + "\n" + outcome.Problem);
            // The closing steps run after a handled failure too, on the run that stays loaded;
            // its samples were checked when it was loaded, so the checks are not repeated.
            AfterResultLoaded();
            EndWithoutLoad(outcome.Problem);
            return;
        case LoadOutcome::Status::Loaded: break;
    }
    TookResultFileTests(kept, request.TemplateMode, laboratoryHeld ? &laboratory : nullptr, laboratoryCount, Test_Table,
                        Count_Test);
    if (discardChangesOnLoad_) {
        discardChangesOnLoad_ = false;
        SampleInfoEdited = false;
        ResultChanged = false;
    }
    PendingResultFileName.clear();
    analysed_ = false;
    Data.RefinedStandards.clear();
    shownSettingsProblems_.clear();
    Timer_Validity->stop();
    ValidityAllClear = true;
    ValidityBlinkOn = false;
    // The views start on the source curves of the new run, with a row for each of its tubes.
    ChartData = ChartDataSource::RunFluor;
    Data.TubeColors.clear();
    Data.TubeColors.reserve(1920);
    ForgetAdditionalRun();
    lastRequest_.AddRunLoaded = false;
    Cp_Ct_Method->show();
    Page_Result->setCurrentIndex(0);
    SizeResultGrid();
    if (outcome.DeviceTypeChanged && Hooks.SetDeviceType) Hooks.SetDeviceType(outcome.DeviceType);
    const LoadedRunState& loaded = LoadedRun();
    Image_Safety->setVisible(loaded.Sealed);
    if (mode.KeepFileName) {
        FileNameResult_online->setToolTip(Q(path));
        ElideFileName();
    }
    // The file of additional standards the file names becomes the protocol's.
    if (!request.TemplateMode && !loaded.Content.AdditionalStandards.empty()) {
        if (Hooks.SetProtocolFileName) Hooks.SetProtocolFileName(loaded.Content.AdditionalStandards);
        ShowAdditionalFileName(loaded.Content.AdditionalStandards);
    }
    OperatorCurrentResult->setText(Q(loaded.Content.Header.Operator));
    DateCurrentResult->setText(Q(loaded.Content.Header.Date));

    bool invalidData = false;
    for (const ResultLoadMessage& m : outcome.Messages) {
        if (m.kind == ResultLoadMessage::Kind::InvalidData) invalidData = true;
        if (const auto box = ReaderMessageBox(m, languageFile, ID_Lang))
            Message(box->icon == LoadMessageBox::Icon::Error ? QMessageBox::Critical : QMessageBox::Warning, box->Caption,
                    box->Text);
    }
    // A run that ended before its first measurement: its protocol is shown, there is nothing to
    // analyse.
    const bool noMeasurements = !request.TemplateMode && loaded.Counts.Read && loaded.Counts.PointsCount == 0;
    if (noMeasurements)
        Message(QMessageBox::Warning, Text("Attention_str"), std::string(kMeasurementsAbsentText) + "\n" + path);

    AfterSectionsInput input;
    input.Mode = mode;
    input.TemplateMode = request.TemplateMode;
    input.TemplateTestsFound = outcome.TemplateProtocolTaken;
    input.InvalidData = invalidData;
    input.InstrumentMode = state.InstrumentMode;
    input.AutoStartAnalysis = AutoStart_Analysis && !noMeasurements;
    input.NoMessages = state.Params.NoMessages;
    // The final-rise check of the further preferences, as the analysis of the load used it.
    if (const OtherPreferenceState& other = OtherPreferences(); other.Loaded) {
        input.UseDSignal = other.use_DSignal;
        input.DeltaPercent = other.Members.DeltaPercent;
    }
    input.DefaultAmplitudeNorm = Sts_AmplNorm;
    input.FormArchiveCaption = state.Messages.FormArchive_caption;
    input.Program = loaded.Content.Header.Program;
    input.Plate = CurrentPlateGeometry();
    AfterSectionsHooks hooks;
    hooks.LoadProtocolFromArrays = Hooks.LoadProtocolFromArrays;
    hooks.ClearProtocol = Hooks.ClearProtocol;
    hooks.DisableApply = Hooks.DisableApply;
    hooks.MakeAnalysis = [this] { Make_AnalysisClick(); };
    hooks.MethodCloseUp = [this] { RecomputeChannelResults(); };
    hooks.Warning = [this](const std::string& key, const std::string& detail) {
        std::string text = Text(key) + detail;
        if (key == "InValid_NegativeResult_0_str") text += "\r\n" + Text("InValid_NegativeResult_1_str");
        Message(QMessageBox::Warning, Text("Attention_str"), text);
    };
    hooks.SetTitles = Hooks.SetTitles;
    RunAfterSections(input,
                     {&Data, &Selection, &Test_Table, Count_Test, &LoadedRun().Snapshot, &state.MedicInfoList,
                      &AnalysisProgramInfo},
                     hooks);
    ShowTestTypeList();
    ShowSwitches();
    if (Selection.CpAllMelting) {
        mc_cpall->setProperty("tag", 666);
        mc_cpall->setChecked(true);
        mc_cpall->setProperty("tag", 0);
    }
    if (mode.ProtocolReset) ScaleCoefClick(objectName());
    // The channels of the file's tubes: their scale buttons enabled and channel buttons down.
    if (mode.KeepFileName && !request.TemplateMode) {
        Data.ChannelShowMask = Selection.UsedChannelMask;
        for (int c = 0; c < kChannelCount; ++c) {
            const bool used = (Data.ChannelShowMask >> c) & 1;
            Channel_Button[static_cast<std::size_t>(c)]->setChecked(used);
            Channel_Scale[static_cast<std::size_t>(c)]->setEnabled(used);
        }
    }
    // The tube order the protocol frame's switches ask for.
    if (mode.ProtocolReset && !request.TemplateMode && Hooks.OrderSwitches) {
        const int item = TubeOrderAfterLoad(Hooks.OrderSwitches(), Data.TestKind);
        QAction* items[3] = {LocateColumn, LocateRow, LocateProtocol};
        items[item]->setChecked(true);
        LocateColumnClick(item);
    }
    Auto_Button->setChecked(true);
    Auto_ButtonClick(Auto_Button->objectName());
    lastTypeItem_ = std::max(AnalysisItemOfKind(Data.TestKind), 0);
    {
        const QSignalBlocker block(TypeANALYSIS);
        if (TypeANALYSIS->count() > lastTypeItem_) TypeANALYSIS->setCurrentIndex(lastTypeItem_);
    }
    SetTypeAnalysisItemHeights();
    rememberedMethodItem_ = Selection.CpCtMethodItem;
    {
        const QSignalBlocker block(Cp_Ct_Method);
        Cp_Ct_Method->setCurrentIndex(std::clamp(Selection.CpCtMethodItem, 0, Cp_Ct_Method->count() - 1));
    }
    SetAnalysisByTestKind(Data.TestKind);
    ShowLoadedRun();
    lastLoadOk_ = true;
    // Closing steps: the protocol's new file name and the Cp_All analysis of the outside report
    // library, the sample checks, then the command-line jobs.
    AfterResultLoaded();
    CheckSamplesAfterLoad();
    if (Hooks.LoadEnded) Hooks.LoadEnded(true, {});
    emit LoadFinished(true);
}

}  // namespace lumora
