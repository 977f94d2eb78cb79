/*
 * Drives a real main window through its own open command, with message boxes and file dialogs
 * replaced by lambdas, so a test receives a frame that is already loaded and analysed. SetUp has
 * to run first, because it resets the process-wide tables and stores the preference before Open
 * builds the window. The frame that Open returns belongs to form_, so it is gone once the fixture
 * is destroyed or Open is called again.
 */
#include "app/result_pages_fixture.h"

#include <QTabWidget>

#include "app/program_state.h"
#include "app/ui_helpers.h"
#include "platform/registry.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/preferences_registry.h"
#include "shell/ui/localize_form.h"

namespace lumora::test {

void ResultPagesFixture::SetUp() {
    ResetProgramState();
    PrepareProgramFolder();
    platform::Registry registry;
    ASSERT_TRUE(registry.OpenKey(platform::RegKey(kPreferenceKey), true));
    // Open only clicks the open button and then expects Analysed(), so the load itself has to
    // start the analysis.
    registry.WriteString("AutoStart_Analysis", "yes");
}

void ResultPagesFixture::TearDown() {
    // form_ is still null when a test ends before calling Open.
    if (form_) form_->close();
}

TAnalysisPCR& ResultPagesFixture::Open(const FamilyRun& run, int idLang) {
    file_ = (dir_.Path() / "family.r96").string();
    WriteFileBytes(file_, FamilyResultFileBytes(run));
    form_ = std::make_unique<TMainForm>(std::vector<std::string>{"archive"});
    // EXPECT is used throughout because ASSERT needs a void function; after a failure the code
    // carries on.
    EXPECT_TRUE(form_->Constructed());
    bool shown = false;
    QObject::connect(form_.get(), &TMainForm::FirstShowDone, [&] { shown = true; });
    form_->show();
    EXPECT_TRUE(WaitUntil([&] { return shown; }));
    TAnalysisPCR& frame = *form_->AnalysisPCR1;
    frame.ShowMessage = [this](QMessageBox::Icon, const QString&, const QString& text) { boxes_.push_back(text.toStdString()); };
    // file_ is read at each click, so a test can assign another path and click Open_Result again.
    frame.ChooseOpenFile = [this](const ui::FileDialogComponent&) { return QString::fromStdString(file_); };
    // The run an earlier window left loaded is not saved.
    frame.AskSaveChanges = [](const QString&, const QString&) { return QMessageBox::No; };
    // The frame's texts and the main window's messages in the language of the test (the main
    // window starts in English).
    ID_Lang = idLang;
    // The language is switched before the click so that boxes raised during the load are already
    // in it.
    SetLanguage(ID_Lang);
    MainForm().Messages = LocalizeMainMessages(MainForm().LanguageFile);
    ReadFirstShowTexts(MainForm(), MainForm().LanguageFile);
    ui::LocalizeForm(&frame, MainForm().LanguageFile);
    frame.LocalizeMessages(MainForm().LanguageFile);
    frame.CompleteTypeAnalysisItems();
    frame.Open_Result->click();
    EXPECT_TRUE(frame.LastLoadOk());
    EXPECT_TRUE(frame.Analysed());
    return frame;
}

// Joins the text steps only, for a fixed 300 by 35 cell; a genotype cell holding "+-" can give
// "GA".
std::string ResultPagesFixture::Painted(const ui::ResultGridView& view, int col, int row) {
    std::string text;
    for (const CellPaintStep& step : view.CellSteps(col, row, QRect(0, 0, 300, 35), false))
        if (step.kind == CellPaintStep::Kind::Text) text += step.Text;
    return text;
}

// A page that is not in the tab widget has index -1 and counts as not shown.
bool ResultPagesFixture::PageShown(const TAnalysisPCR& frame, const QWidget* page) {
    return frame.Page_Result->isTabVisible(frame.Page_Result->indexOf(page));
}

}  // namespace lumora::test
