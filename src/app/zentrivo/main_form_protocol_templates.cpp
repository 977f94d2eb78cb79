// The protocol page's whole-protocol buttons: a new protocol, the protocol and program of a
// result file or template, and the edited protocol saved as a template.
#include <QFileDialog>

#include <ctime>
#include <filesystem>

#include "app/zentrivo/main_form.h"
#include "device/instrument_state.h"
#include "platform/ui/qt_text.h"
#include "programs/program_file.h"
#include "programs/ui/program_page.h"
#include "protocol/protocol_state.h"
#include "protocol/run_arrays.h"
#include "protocol/tube_preferences.h"
#include "protocol/ui/create_protocol.h"
#include "resultfile/load_procedure.h"
#include "resultfile/protocol_template.h"
#include "run/run_state.h"
#include "run/running_result_file.h"
#include "shell/date_time_text.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/operators.h"
#include "shell/preferences.h"
#include "shell/sample_info_xml.h"
#include "shell/text_lines.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

void TMainForm::ConnectProtocolButtons() {
    connect(NewProtocol, &QPushButton::clicked, this, [this] { NewProtocolClick(); });
    connect(Open_Protocol, &QPushButton::clicked, this, [this] { Open_ProtocolClick(); });
    connect(Save_Protocol, &QPushButton::clicked, this, [this] { Save_ProtocolClick(); });
}

QMessageBox::StandardButton TMainForm::ProtocolBox(QMessageBox::Icon icon, const QString& text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton) {
    const QString caption = Msg(MainForm().Messages.Attention_str);
    if (AskProtocolQuestion) return AskProtocolQuestion(icon, caption, text, buttons);
    QMessageBox box(icon, caption, text, buttons, this);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void TMainForm::NewProtocolClick() {
    TMainFormState& state = MainForm();
    const InstrumentState& device = Instrument();
    const bool firstRowEmpty = TrimText(Create_Protocol1->State.Grid.Cell(GridCol::Test, 1)).empty();
    const bool changed = state.WorkStep == 3 && AnalysisPCR1->IsProtocolChanged();
    const NewProtocolPlan plan =
        PlanNewProtocol(state.WorkStep, firstRowEmpty, changed, device.RunActive, device.DeviceState, state.Messages);
    if (!plan.Proceed) return;
    bool dropChanges = false;
    if (plan.AskSaveResult) {
        std::string question = GetMessageText(std::string_view("MainForm"), "ChangePreRes_str", state.LanguageFile);
        if (question.empty()) question = "Внимание! Результаты анализа изменены. Сохранить изменения?";
        const auto answer = ProtocolBox(QMessageBox::Warning, Q(question),
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            // The result the operator wanted kept stays the open one when it could not be saved.
            if (!AnalysisPCR1->SaveResult_ButtonClick(AnalysisPCR1->Tool_Save->objectName())) return;
        } else if (answer == QMessageBox::No) {
            dropChanges = true;
        } else {
            return;
        }
    }
    // Cancelled here, the run stays on screen with its changes still marked.
    if (!plan.Question.empty() &&
        ProtocolBox(QMessageBox::Question, Q(plan.Question), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) !=
            QMessageBox::Ok)
        return;
    if (dropChanges) AnalysisPCR1->ClearChangedMark();
    if (plan.StopRun) {
        FinishRunResultFile(false);
        StopOnLine();
    }
    SetTubePreferences(-1, Test_Table, Count_Test, kProtocolCapacity, kTargetNextRun, nullptr);
    Edit_Volume->setValue(35);
    Create_Protocol1->DeleteAll_ButtonClick();
    Create_Protocol1->Auto_Fill->setChecked(true);
    Create_Protocol1->Auto_FillClick();
    Run_TypePump.fill(0);
    Create_Protocol1->SaveProtocolToArrays(kTargetNextRun);
    unopenedProgramReason_.clear();
    Create_Protocol1->Apply_Button->setEnabled(false);
    Create_Protocol1->Label_Date->setText(Q(FormatDateTimeText("d.mm.yyyy", LocalNow())));
    Create_Protocol1->State.ProtocolFileName.clear();
    state.WorkStep = 1;
    PageControl1->setCurrentIndex(0);
    PageControl1Change();
    RunResultPath.clear();
    ReadOwnTests();
}

void TMainForm::Open_ProtocolClick() {
    PARAM_STR& params = MainForm().Params;
    TemplateLoadMode = true;
    const bool noMessages = params.NoMessages;
    params.NoMessages = true;
    // The load's own boxes stay shut while it takes the protocol; what it had to say (why a
    // file was refused, a test of the template the table lacks) is shown once it is over.
    bool loaded = false;
    QStringList said;
    const auto loadEnded = AnalysisPCR1->Hooks.LoadEnded;
    const auto showMessage = AnalysisPCR1->ShowMessage;
    AnalysisPCR1->Hooks.LoadEnded = [&](bool ok, const std::string& why) {
        loaded = ok;
        if (loadEnded) loadEnded(ok, why);
    };
    AnalysisPCR1->ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) { said << text; };
    AnalysisPCR1->Open_ResultClick(AnalysisPCR1->Open_Result->objectName());
    AnalysisPCR1->Hooks.LoadEnded = loadEnded;
    AnalysisPCR1->ShowMessage = showMessage;
    TemplateLoadMode = false;
    EndProgress();
    params.NoMessages = noMessages;
    if (!said.isEmpty())
        ProtocolBox(loaded ? QMessageBox::Warning : QMessageBox::Critical, said.join("\n"), QMessageBox::Ok,
                    QMessageBox::Ok);
    if (!loaded) return;
    // The plate code of an imported plate and the additional-standards file belong to the
    // protocol the opened one replaces; the patient records are those the opened one brought.
    ImportedPlateCode.clear();
    if (MainForm().WorkStep != 3 || AutoRunActive) NextRunMedicInfo = MainForm().MedicInfoList;
    Create_Protocol1->State.ProtocolFileName.clear();
    const ResultHeader& header = LoadedRun().Content.Header;
    if (header.TemplateVolume) Edit_Volume->setValue(*header.TemplateVolume);
    if (!header.Program.empty()) {
        try {
            const std::filesystem::path file =
                WriteProgramFile(std::filesystem::path(Application_Dir) / "Template.lma", header.Program);
            ProgramPage1->OpenProgramFile(file.string(), {});
        } catch (const std::exception& error) {
            ShowError(Q(error.what()));
        }
    }
    // On the protocol step the protocol opened is the next run's: it stands against the next
    // run's arrays, so Apply (or the page change's question) takes it there. Held against the
    // arrays the load filled it was never different, and Run started the protocol of before.
    if (MainForm().WorkStep != 3) {
        ProtocolTarget = kTargetNextRun;
        Create_Protocol1->UpdateApplyButton();
    }
    Create_Protocol1->Grid_Protocol->SetCurrentCell(1, 1);
}

void TMainForm::Save_ProtocolClick() {
    const TMainFormState& state = MainForm();
    std::string label = "Протокол оптических измерений:";
    std::string title = "Укажите файл для сохранения протокола оптических измерений";
    if (ID_Lang != 0) {
        label = GetMessageText(std::string_view("MainForm"), "SaveDialog_flt_0", state.LanguageFile);
        title = GetMessageText(std::string_view("MainForm"), "SaveDialog_ttl_0", state.LanguageFile);
    }
    const std::string filter = label + " *.t96; | *.t96;";
    const QString name = Q(ProtocolTemplateName(LocalNow()));
    const QString folder = Q(SaveDialogFolder(state.ResultDir));
    QString chosen;
    if (ChooseProtocolTemplateFile) {
        chosen = ChooseProtocolTemplateFile(name, Q(filter), Q(title), folder);
    } else {
        QString pattern = Q(filter);
        pattern.replace(QString("; | "), QString(" (")).replace(QString(";"), QString(")"));
        chosen = QFileDialog::getSaveFileName(this, Q(title), folder + "/" + name, pattern);
    }
    if (chosen.isEmpty()) return;
    const std::filesystem::path path = ProtocolTemplatePath(chosen.toStdString());
    // A protocol the frame refuses to store (it said why) is not written as the old arrays.
    if (!Create_Protocol1->SaveProtocolToArrays(kTargetNextRun)) return;
    const std::string bytes = ProtocolTemplateBytes(ProgramPage1->CurrentProgram(), WriteSampleInfoXml(NextRunMedicInfo),
                                                    NextRunArrays, state.DeviceType);
    if (!RunResultFile().WriteTemplateFile(bytes, path))
        ProtocolBox(QMessageBox::Warning, Msg(state.Messages.CreateFileResult_str) + "\n" + Q(path.string()),
                    QMessageBox::Ok, QMessageBox::Ok);
}

}  // namespace lumora
