// The main window's Test menu: the test list and the test editor on the operator's test
// definitions, the test file manager (also the /ImportTests job) and the import of a test
// group, with what they take from the window (the protocol frame's test file, the program
// page, the texts).
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "app/zentrivo/main_form.h"
#include "testsettings/ui/parameters_analysis_form.h"
#include "programs/ui/program_page.h"
#include "protocol/ui/create_protocol.h"
#include "resultfile/load_procedure.h"
#include "shell/main_state.h"
#include "shell/operators.h"
#include "shell/preferences.h"
#include "shell/text_lines.h"
#include "shell/ui/file_dialog_component.h"
#include "shell/wait_window.h"
#include "testdefs/held_tests.h"
#include "testdefs/test_file_manager.h"
#include "testdefs/test_info.h"
#include "testdefs/test_management_texts.h"
#include "testdefs/test_sections_copy.h"
#include "testdefs/tests_file_writer.h"
#include "testdefs/ui/edit_test_form.h"
#include "testdefs/ui/manager_tests_form.h"
#include "testdefs/ui/test_system_form.h"
#include "testsettings/ui/editor_kind_settings.h"

namespace lumora {

// The protocol's rows address tests by index, in both grids: a family block (HLA, RhD,
// biocenosis, HPV...) is only in the family grid, and a re-read that renumbers the tests would
// put its tubes under another test.
bool TMainForm::ProtocolHoldsTubes() const {
    const ProtocolState& state = Create_Protocol1->State;
    const StringGrid& grid = state.Grid;
    return state.BiocenoseRowCount > 0 ||
           (grid.RowCount() > 1 && !TrimText(grid.Cell(GridCol::TubeType, 1)).empty());
}

void TMainForm::RefuseTestMenu(const QString& text) {
    if (ShowTestMenuWarning) ShowTestMenuWarning(text);
    else QMessageBox::warning(this, Msg(MainForm().Messages.Attention_str), text);
}

// Tests are edited on the protocol's step: while a run is on the instrument its tests are in
// use, and while an opened run is analysed the table holds that run's tests; and only before
// the protocol is filled, whose rows address tests by number.
QString TMainForm::TestMenuRefusal() const {
    const auto& state = MainForm();
    if (state.WorkStep == 2 || (state.WorkStep == 3 && LoadedRun().Loaded)) return Msg(state.Messages.EditTestStep_str);
    if (ProtocolHoldsTubes()) return Msg(state.Messages.EditTest_str);
    return {};
}

void TMainForm::HoldTestsOfStep() {
    const HeldTests holds =
        MainForm().WorkStep == 3 && LoadedRun().Loaded ? HeldTests::OpenedRun : HeldTests::Laboratory;
    if (!HoldTests(holds, Test_Table, Count_Test, KeptTests())) return;
    Create_Protocol1->TestsReadAgain();
}

void TMainForm::UpdateTestMenu() {
    const QString refusal = TestMenuRefusal();
    for (const char* name :
         {"CreateTest_submenu", "EditTest_submenu", "AddGrouptest_submenu", "ManagerTest_submenu", "TestSystem_submenu"}) {
        QAction* item = Item(name);
        if (!item || item->property("lumora_unavailable").toBool()) continue;
        item->setEnabled(refusal.isEmpty());
        // Said where the user looks: on the disabled item itself.
        item->setToolTip(refusal);
        item->setStatusTip(refusal);
    }
}

bool TMainForm::ReadLaboratoryTests(TestTable& tests, int32_t& count, TestsFileContext& context) {
    context = Create_Protocol1->TestsFile;
    const TestsFileReadResult read = lumora::ReadTestsFile(context, tests, count);
    if (read.Failed) {
        RefuseTestMenu(QString::fromStdString(read.Error));
        return false;
    }
    for (const auto& warning : read.Warnings) TestMenuBox(QString::fromStdString(warning), QMessageBox::Warning, QMessageBox::Ok);
    return true;
}

// A dialog saved the file through the context of its own read, and the program-wide table holds
// what the save read back: the frame's context now describes that read.
void TMainForm::TakeLaboratoryRead(const TestsFileContext& context) {
    Create_Protocol1->TestsFile = context;
    Create_Protocol1->TestsReadAgain();
}

QMessageBox::StandardButton TMainForm::TestMenuBox(const QString& text, QMessageBox::Icon icon,
                                                   QMessageBox::StandardButtons buttons) {
    if (AskTestMenu) return AskTestMenu(text, icon, buttons);
    QMessageBox box(icon, Msg(MainForm().Messages.Attention_str), text, buttons, this);
    if (buttons & QMessageBox::Cancel) box.setDefaultButton(QMessageBox::Cancel);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void TMainForm::TestSystem_submenuClick() {
    if (const QString refusal = TestMenuRefusal(); !refusal.isEmpty()) {
        RefuseTestMenu(refusal);
        return;
    }
    // The list works on the laboratory's file as it is now, never on a run's tests that the
    // table may hold.
    TestTable tests;
    int32_t count = 0;
    TestsFileContext read;
    if (!ReadLaboratoryTests(tests, count, read)) return;
    const auto& state = MainForm();
    ui::EditTestHooks hooks;
    hooks.TestsFile = &read;
    hooks.Tests = &tests;
    hooks.TestCount = count;
    hooks.TestsWritten = [this, &read] { TakeLaboratoryRead(read); };
    hooks.Ask = [this](const QString& text, const QString&, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                       QMessageBox::StandardButton) { return TestMenuBox(text, icon, buttons); };
    hooks.LanguageFile = state.LanguageFile;
    hooks.IdLang = ID_Lang;
    hooks.FontName = QString::fromStdString(Font_Name);
    int chosen = -1;
    {
        ui::TEditTest_Form list(this, std::move(hooks));
        if (RunEditTestDialog) RunEditTestDialog(list);
        else list.exec();
        chosen = list.EditResult();
    }
    // The list hands over the test it saved and chose: the editor opens on it.
    if (chosen >= 1) RunTestEditor(chosen - 1, false);
}

void TMainForm::CreateTest_submenuClick() {
    if (const QString refusal = TestMenuRefusal(); !refusal.isEmpty()) {
        RefuseTestMenu(refusal);
        return;
    }
    TestTable tests;
    int32_t count = 0;
    TestsFileContext read;
    if (!ReadLaboratoryTests(tests, count, read)) return;
    if (count >= MaxTests) {
        RefuseTestMenu(Msg(MainForm().Messages.LimitTEST_str) + " " + QString::number(MaxTests));
        return;
    }
    RunTestEditor(0, true, &tests, count, &read);
}

void TMainForm::ReadOwnTests() {
    if (!MainForm().Params.NoMessages) {
        Create_Protocol1->ReadOrCreateTestsFile();
        return;
    }
    auto& context = Create_Protocol1->TestsFile;
    const TestsFileReadResult read = lumora::ReadTestsFile(context);
    if (read.Failed) ShowStartMessage(QMessageBox::Critical, QString(), QString::fromStdString(read.Error));
    for (const auto& warning : read.Warnings)
        ShowStartMessage(QMessageBox::Warning, QString(), QString::fromStdString(warning));
    if (read.FileMissing) {
        const TestsFileWriteResult written = lumora::WriteTestsFile(context);
        if (!written.Written) ShowStartMessage(QMessageBox::Warning, QString(), QString::fromStdString(written.Message));
    }
    Create_Protocol1->TestsReadAgain();
}

void TMainForm::ManagerTest_submenuClick() {
    const auto& state = MainForm();
    if (const QString refusal = TestMenuRefusal(); !refusal.isEmpty()) {
        RefuseTestMenu(refusal);
        if (state.Params.ImportTests) {
            exitCode_ = kJobFailedExitCode;
            close();
        }
        return;
    }
    if (state.Params.ImportTests && state.Params.NoMessages) {
        ImportTestsHeadless();
        return;
    }
    ui::ManagerTestsHooks hooks;
    hooks.TestsFile = &Create_Protocol1->TestsFile;
    hooks.ReadOwnTests = [this] { ReadOwnTests(); };
    hooks.Ask = [this](const QString& text, const QString&, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                       QMessageBox::StandardButton) { return TestMenuBox(text, icon, buttons); };
    hooks.ShowWaitWindow = [] { ShowWaitWindow(); };
    hooks.CloseWaitWindow = [] { CloseWaitWindow(); };
    hooks.LanguageFile = state.LanguageFile;
    hooks.Operators = Operators;
    hooks.ResultDir = state.ResultDir;
    hooks.Test_Exist0_str = state.Messages.Test_Exist0_str;
    hooks.Test_Exist1_str = state.Messages.Test_Exist1_str;
    hooks.Test_Exist2_str = state.Messages.Test_Exist2_str;
    hooks.Test_Limit_str = state.Messages.Test_Limit_str;
    hooks.IdLang = ID_Lang;
    hooks.InterfaceFont = font();
    bool failed = false;
    {
        ui::TForm_ManagerTests manager(this, std::move(hooks));
        manager.ImportMode = state.Params.ImportTests;
        manager.ImportFile = state.Params.ImportTestsFile;
        if (RunManagerTestsDialog) RunManagerTestsDialog(manager);
        else manager.exec();
        failed = manager.CopyFailed;
    }
    // The import job ends the program once the manager closes; a copy that was refused or
    // failed ends it with a failure.
    if (state.Params.ImportTests) {
        exitCode_ = failed ? kJobFailedExitCode : 0;
        close();
    }
}

void TMainForm::ImportTestsHeadless() {
    const auto& state = MainForm();
    auto& context = Create_Protocol1->TestsFile;
    const TestManagementTexts texts = LoadTestManagementTexts(state.LanguageFile);
    // Nobody answers: a test the file already holds keeps its place.
    const auto copies = CopyIntoEveryUserFile(state.Params.ImportTestsFile, {}, context.ApplicationDir,
                                              OperatorNames(Operators), -1, context,
                                              CopyTextsOf(texts, state.Messages.Test_Limit_str),
                                              texts.UnsafeOperator_str, [](const CheckedSection& section) {
                                                  // Report forms join the file's own; what it keeps is said after.
                                                  if (!section.ReportForms)
                                                      qWarning("%s: kept as the file holds it", section.Raw.Name.c_str());
                                                  return ExistingSectionAnswer::Skip;
                                              });
    bool failed = false, written = false;
    for (const auto& copy : copies) {
        const std::string& message = copy.Result.Message;
        if (copy.Result.Refused || copy.Result.Failed) {
            failed = true;
            qWarning("%s: %s", copy.Target.string().c_str(), message.c_str());
        } else {
            qInfo("%s: %d tests imported, %d kept", copy.Target.string().c_str(), copy.Result.Appended,
                  copy.Result.Skipped);
            // The file took the rest of the copy; settings it kept by the rule are only said.
            if (copy.Result.Partial()) {
                failed = true;
                qWarning("%s: %s", copy.Target.string().c_str(), message.c_str());
            } else if (!copy.Result.Kept.empty()) {
                qInfo("%s: %s", copy.Target.string().c_str(), message.c_str());
            }
        }
        written = written || copy.Result.Written;
    }
    if (written) ReadOwnTests();
    exitCode_ = failed ? kJobFailedExitCode : 0;
    QTimer::singleShot(0, this, [this] { close(); });
}

void TMainForm::AddGrouptest_submenuClick() {
    const auto& state = MainForm();
    if (const QString refusal = TestMenuRefusal(); !refusal.isEmpty()) {
        RefuseTestMenu(refusal);
        return;
    }
    Open_AddTest->SetInitialDir(QString::fromStdString(state.ResultDir));
    const QString chosen = ChooseTestGroupFile ? ChooseTestGroupFile(*Open_AddTest)
                                               : QFileDialog::getOpenFileName(this, Open_AddTest->Title(),
                                                                              Open_AddTest->InitialDir(),
                                                                              Open_AddTest->QtFilter());
    if (chosen.isEmpty()) return;
    auto& context = Create_Protocol1->TestsFile;
    const TestManagementTexts texts = LoadTestManagementTexts(state.LanguageFile);
    SectionCopyRequest request;
    // The group joins the program's own file in the program folder, which must exist.
    request.Target = LocalTestsFile(context);
    request.TargetMustExist = true;
    request.Limit = CopyLimit::Tests;
    request.AskExisting = [this, &state](const CheckedSection& section) {
        const QString text = Msg(state.Messages.Test_Exist0_str) + " " + QString::fromStdString(section.Raw.Name) +
                             "  " + Msg(state.Messages.Test_Exist1_str) + " " + Msg(state.Messages.Test_Exist2_str);
        const auto answer =
            TestMenuBox(text, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Yes replaces the test; No and Cancel leave the test as it is and go on.
        return answer == QMessageBox::Yes ? ExistingSectionAnswer::Replace : ExistingSectionAnswer::Skip;
    };
    const SectionCopyResult result = CopyTestFileSections(chosen.toStdString(), {}, request, context,
                                                          CopyTextsOf(texts, state.Messages.Test_Limit_str));
    if (result.Refused || result.Failed) {
        TestMenuBox(QString::fromStdString(result.Message), QMessageBox::Critical, QMessageBox::Ok);
        return;
    }
    // The sections left out are named; those taken before them are in the file. Settings the
    // file kept are said as well.
    if (result.Partial())
        TestMenuBox(QString::fromStdString(result.Message),
                    result.LimitReached ? QMessageBox::Critical : QMessageBox::Warning, QMessageBox::Ok);
    else if (!result.Kept.empty())
        TestMenuBox(QString::fromStdString(result.Message), QMessageBox::Information, QMessageBox::Ok);
    ReadOwnTests();
}

void TMainForm::RunTestEditor(int test, bool create, const TestTable* read, int readCount,
                              const TestsFileContext* readContext) {
    repaint();
    QApplication::processEvents();
    // The editor works on the laboratory's file as it is now (read here unless the caller has).
    TestTable tests;
    int32_t count = readCount;
    TestsFileContext context;
    if (!read || !readContext) {
        if (!ReadLaboratoryTests(tests, count, context)) return;
        read = &tests;
    } else {
        context = *readContext;
    }
    const auto& state = MainForm();
    ui::TestSystemHooks hooks;
    hooks.TestsFile = &context;
    hooks.Tests = read;
    hooks.TestCount = count;
    hooks.TestsWritten = [this, &context] { TakeLaboratoryRead(context); };
    hooks.OpenProgramFile = [this](const std::string& lines) { return ProgramPage1->OpenProgramFile({}, lines); };
    hooks.RunProgramEditor = [this](const ui::ProgramEditorRequest& request) { return RunProgramEditor(request); };
    hooks.TakeFirstRecentProgram = [this] {
        if (ProgramPage1->List_Program->count() > 0) ProgramPage1->List_Program->setCurrentIndex(0);
        ProgramPage1->List_ProgramClick();
        return std::make_pair(ProgramPage1->List_Program->currentText().toStdString(), ProgramPage1->CurrentProgram());
    };
    hooks.OpenKindSettings = [](const ui::KindSettingsRequest& request) { OpenEditorKindSettings(request); };
    hooks.OpenAnalysisParameters = [](QWidget* parent) {
        ParametersContext context;
        context.Tag = ParametersTag::Editor;
        // The record chosen in the open editor's name box, in the editor's working table: Apply
        // edits it there, and only the editor's OK saves it.
        context.EditorTest = ui::TestSystem_Form ? ui::TestSystem_Form->EditedTest() : nullptr;
        context.CalCoefFromFile = ui::TestSystem_Form ? &ui::TestSystem_Form->CalCoefFromFile : nullptr;
        TParametersAnalysis_Form dialog(parent, context);
        dialog.exec();
    };
    hooks.CalCoefFromFile = &CalCoef_FromFile;
    hooks.ClearProtocolUndo = [this] {
        Create_Protocol1->UnDo_Button->setEnabled(false);
        Create_Protocol1->Undo.Clear();
    };
    hooks.ShowWaitWindow = [] { ShowWaitWindow(); };
    hooks.CloseWaitWindow = [] { CloseWaitWindow(); };
    hooks.LanguageFile = state.LanguageFile;
    hooks.Attention_str = state.Messages.Attention_str;
    hooks.BiocenoseNames_str = Create_Protocol1->State.Texts.BiocenoseNames_str;
    hooks.ReportForms = state.ReportForms;
    hooks.ReportFormNames = state.ReportFormNames;
    hooks.ReportFormsListed = true;
    hooks.ResultDir = state.ResultDir;
    hooks.TubeCount = state.TubeCount;
    hooks.IdLang = ID_Lang;
    hooks.FontName = QString::fromStdString(Font_Name);
    hooks.Words = ProgramPage1->Words;

    if (!create) ShowWaitWindow();
    ui::TTestSystem_Form editor(this, std::move(hooks));
    editor.SetEditedTest(test);
    if (create) {
        editor.AddElement_ButtonClick();
        editor.AddElement_Button->hide();
        editor.DeleteElement_Button->hide();
        editor.EditElement_Button->hide();
    } else {
        CloseWaitWindow();
    }
    ui::TestSystem_Form = &editor;
    if (RunTestEditorDialog)
        RunTestEditorDialog(editor);
    else
        editor.exec();
    ui::TestSystem_Form = nullptr;
}

}  // namespace lumora
