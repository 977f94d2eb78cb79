// The general report from the running program: an analysed result file, the menu's report
// command, the report window on the frame's results, and its PDF.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include <set>

#include "../platform/report/report_samples.h"
#include "analysable_run.h"
#include "app/main_form_fixture.h"
#include "app/program_state.h"
#include "app/ui_helpers.h"
#include "app/zentrivo/main_form.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "reports/ui/report_form.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences_registry.h"
#include "support/test_support.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {
namespace {

// Handles pending events, tests the condition, then sleeps 10 ms. Only the sleeps are counted, so
// 60000 means up to 6000 rounds, and slow event handlers can make the real wait longer.
bool WaitForReport(const std::function<bool()>& condition, int ms = 60000) {
    for (int waited = 0; waited < ms; waited += 10) {
        QApplication::processEvents();
        if (condition()) return true;
        QTest::qWait(10);
    }
    // One last test, for a condition that came true during the final sleep.
    return condition();
}

// The window started with an analysable run as its file, as "Zentrivo FILE" starts it, once
// the run is analysed.
std::unique_ptr<TMainForm> OpenFromCommandLine(const test::TempDir& dir) {
    test::ResetProgramState();
    test::PrepareProgramFolder();
    {
        // The preference is written before the window is built, so its start finds automatic
        // analysis switched on; the wait for Analysed() below relies on that. The inner block ends
        // the registry object's life first.
        platform::Registry registry;
        EXPECT_TRUE(registry.OpenKey(platform::RegKey(kPreferenceKey), true));
        registry.WriteString("AutoStart_Analysis", "yes");
    }
    const std::string file = (dir / "run.r96").string();
    test::WriteFileBytes(file, test::AnalysableResultFileBytes());
    auto form = std::make_unique<TMainForm>(std::vector<std::string>{file});
    bool shown = false;
    // Connected before show(), so the signal cannot be missed.
    QObject::connect(form.get(), &TMainForm::FirstShowDone, [&] { shown = true; });
    form->show();
    // These checks are not fatal ones, because gtest's ASSERT macros need a function returning
    // void. The window is returned even after a timeout, which is why the callers test Analysed()
    // themselves.
    EXPECT_TRUE(WaitForReport([&] { return shown; }));
    EXPECT_TRUE(WaitForReport([&] { return form->AnalysisPCR1->Analysed(); }));
    return form;
}

TEST(MainFormReport, TheReportCommandShowsTheAnalysedRunAndExportsIt) {
    test::TempDir dir;
    auto form = OpenFromCommandLine(dir);
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    ASSERT_TRUE(frame.Analysed());
    QAction* item = form->Item("CreateReport_submenu");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(item->property("lumora_unavailable").toBool());

    frame.Data.ChannelShowMask = 0;  // the Fam button up: the command presses it for the report
    // The result pages' records and the frame's secondary grids reach the report.
    BIOCENOSE_ANALYSIS& record = frame.Results.TubeResults[3];
    record.Text1 = "+\t-";
    record.Text3 = "0\t4";
    record.Text4 = "27.5";
    record.Position = 2;
    frame.Data.McGenotypeNote[3] = ">7";
    // An ASSERT inside the callback leaves only the callback, not the test. This flag shows that
    // the callback was entered, and the later check of pages shows that it got as far as the
    // prepared report.
    bool ran = false;
    // Shared ownership keeps the prepared pages readable after the report window has closed.
    std::shared_ptr<const report::PreparedReport> pages;
    frame.RunReportForm = [&](TForm_Report& report) {
        ran = true;
        EXPECT_TRUE(report.Report.Source.FamPressedForReport);
        EXPECT_EQ(report.Report.ReportMethod, 2);  // the fixture's qualitative test
        const GeneralReportSource& source = report.Report.Source;
        ASSERT_EQ(source.TubeResults.size(), 96u);
        EXPECT_EQ(source.TubeResults[3].ResultText, "+\t-");
        EXPECT_EQ(source.TubeResults[3].GenotypeCodes, "0\t4");
        EXPECT_EQ(source.TubeResults[3].GenotypeLabel, "27.5");
        EXPECT_EQ(source.TubeResults[3].CellIndex, 2);
        EXPECT_EQ(source.DCtText[3], ">7");
        // Compares addresses: the report must point at the frame's own table, not at a copy.
        EXPECT_EQ(source.GridBK, &frame.BkTable);
        report.show();
        // Asking for at least one preparation rules out the state before the first one, which an
        // enabled panel alone would not exclude.
        ASSERT_TRUE(WaitForReport([&] { return report.Preparations() >= 1 && report.Panel3->isEnabled(); }));
        report.Fam_View->click();
        // The count has already reached 1 here, so only the panel is awaited before the pages are
        // taken.
        ASSERT_TRUE(WaitForReport([&] { return report.Panel3->isEnabled(); }));
        pages = report.Prepared();
        // The path is given without an extension; the file is read back below as report.pdf.
        report.ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString&) {
            return QString::fromStdString((dir / "report").string());
        };
        report.PDF_format->trigger();
        report.close();
    };
    item->trigger();
    ASSERT_TRUE(ran);
    // Bit 0 was cleared before the command, so finding it clear again shows that the Fam press
    // lasted only for the report.
    EXPECT_EQ(frame.Data.ChannelShowMask & 1, 0);
    EXPECT_FALSE(frame.FamPressedForReport);
    ASSERT_TRUE(pages);
    // One results row per selected tube of the run, its sample names and verdicts.
    const std::vector<std::string> ids = pages->Texts("Memo_Identificator");
    // A fatal check, since the rows are indexed right after it.
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(test::kAnalysableUsedTubes));
    EXPECT_EQ(ids[0], std::string("S1  (") + test::kAnalysableTestName + ")");
    const std::vector<std::string> verdicts = pages->Texts("Memo_Concentration_Fam");
    EXPECT_EQ(verdicts[0], "+");
    // The run's rising tubes come first and its flat ones last, so the first and last rows cover
    // both verdicts.
    EXPECT_EQ(verdicts[test::kAnalysableUsedTubes - 1], "-");
    const auto& language = MainForm().LanguageFile;
    EXPECT_EQ(pages->Texts("Memo26"), std::vector<std::string>{"qualitative  (25" + GeneralReportOwnText("mcl_str", language) + ")"});
    const std::string title = GetMessageText(std::string_view(kGeneralReportFormName), "Titul_str", language);
    // An empty title would be found in any text, and the search of the PDF below would then prove
    // nothing.
    ASSERT_FALSE(title.empty());
    EXPECT_EQ(pages->Texts("Title"), std::vector<std::string>{title});
    EXPECT_EQ(pages->Find("Picture_Chart").size(), 1u);
    const auto text = report::test::PdfText(dir / "report.pdf");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("S12"), std::string::npos) << *text;
    EXPECT_NE(text->find(title), std::string::npos) << *text;
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

// Lists the direct entries only, not those of subfolders. The set makes two listings comparable
// whatever order the directory is read in.
std::set<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
    std::set<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.insert(entry.path());
    return files;
}

// Resolves links and relative parts, so two spellings of one folder compare equal; the weak form
// also accepts a path that does not exist.
std::filesystem::path Canonical(const QString& path) { return std::filesystem::weakly_canonical(path.toStdString()); }

// A run opened from the command line proposes its report's PDF and its chart's data file in the
// results folder, never in the folder the program was started from; with no results folder, or
// one that is gone, the dialogs open in the guest's folder, which exists, and nothing is written
// until a file is chosen.
TEST(MainFormReport, ARunOpenedFromTheCommandLineSavesIntoTheResultsFolder) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "started");
    std::filesystem::create_directories(dir / "results");
    struct WorkingFolder {
        std::filesystem::path before = std::filesystem::current_path();
        // Restores the working folder even when an ASSERT ends the test early. Being declared
        // after dir, this object is destroyed before it, so the process has left the temporary
        // folder by then.
        ~WorkingFolder() { std::filesystem::current_path(before); }
    } working;
    // Set before the window starts, so a file saved relative to the working folder would land in
    // "started", which must be empty at the end.
    std::filesystem::current_path(dir / "started");
    auto form = OpenFromCommandLine(dir);
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    ASSERT_TRUE(frame.Analysed());
    // Asked for only after OpenFromCommandLine has reset the state and prepared the program
    // folder.
    const std::filesystem::path guest = platform::ResultsDir();
    const struct {
        const char* what;
        std::string resultDir;
        std::filesystem::path proposed;
    } cases[] = {
        {"no results folder", "", guest},
        {"the operator's folder", (dir / "results").string(), dir / "results"},
        {"a folder that is gone", (dir / "gone").string(), guest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainForm().ResultDir = c.resultDir;
        QString reportFolder;
        frame.RunReportForm = [&](TForm_Report& report) {
            report.show();
            ASSERT_TRUE(WaitForReport([&] { return report.Preparations() >= 1 && report.Panel3->isEnabled(); }));
            // The user types a name and presses Enter.
            WhenModalShows<QFileDialog>([&](QFileDialog& dialog) {
                // Read before the name is typed, so this is the folder the dialog itself proposed.
                // "typed" carries no folder, so the file is expected there as typed.pdf.
                reportFolder = dialog.directory().absolutePath();
                // The object name of the name field in Qt's own file dialog; a native dialog would
                // have no such child.
                auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(name, nullptr);
                name->setText("typed");
                QTest::keyClick(name, Qt::Key_Return);
            });
            report.PDF_format->trigger();
            report.close();
        };
        form->Item("CreateReport_submenu")->trigger();
        EXPECT_EQ(Canonical(reportFolder), std::filesystem::weakly_canonical(c.proposed));
        EXPECT_TRUE(std::filesystem::exists(c.proposed / "typed.pdf"));
        // The first and third cases share the guest's folder, so a typed.pdf left by the first
        // would let the third pass without saving anything.
        std::filesystem::remove(c.proposed / "typed.pdf");

        // Taken after the PDF is removed and before the chart's dialog opens, so any difference
        // afterwards comes from the cancelled chart save.
        const std::set<std::filesystem::path> files = FilesIn(c.proposed);
        QString chartFolder;
        WhenModalShows<QFileDialog>([&](QFileDialog& dialog) {
            chartFolder = dialog.directory().absolutePath();
            dialog.reject();
        });
        frame.SaveDataChart->trigger();
        EXPECT_EQ(Canonical(chartFolder), std::filesystem::weakly_canonical(c.proposed));
        EXPECT_EQ(FilesIn(c.proposed), files);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir / "started"));
    // Falling back to the guest's folder must not create the missing one.
    EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

}  // namespace
}  // namespace lumora
