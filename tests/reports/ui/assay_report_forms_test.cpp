// The biocenosis report's window over a small run: the preview by the sample ticks, the saves in
// the form's formats read back by their readers, the information dialog's OK with the lab-info
// file and the merge into the run's records at closing, and the batch export of one picture per
// sample that names a sample it could not write and goes on with the others; and every patient
// report window, however it is ended, keeping the patient records edited in it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrinter>
#include <QTest>

#include "../../platform/report/report_samples.h"
#include "../assay_fixture.h"
#include "platform/mem_ini.h"
#include "reports/ui/assay_report_forms.h"
#include "reports/ui/medic_info_form.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// Polls the condition, running the event loop before each look so that the work a window has
// queued can go on. The counter adds up the 10 ms sleeps and not the time spent in the events, so
// ms is the least time waited: 20000 means 2000 rounds. A timeout gives false instead of a
// failure, so the callers wrap the call in ASSERT_TRUE.
bool WaitFor(const std::function<bool()>& condition, int ms = 20000) {
    for (int waited = 0; waited < ms; waited += 10) {
        QApplication::processEvents();
        if (condition()) return true;
        QTest::qWait(10);
    }
    // The last sleep may have let the condition come true after its last check, so it is looked at
    // once more.
    return condition();
}

// The form is built from f.Source() and changes f when it closes, and its error hook writes to
// errors. It must therefore go before the fixture does, which holds because each test keeps it in
// a local variable.
class BiocenosisForm : public ::testing::Test {
protected:
    void SetUp() override { f.FillRecords(10); }
    // Gives back a form that is not shown yet. Showing it starts the preparation or the batch, so
    // a test sets its other hooks and options between Open() and show(). Error texts are gathered
    // in errors, where a test can count them and look for names.
    std::unique_ptr<TForm_BiocenoseReport> Open() {
        auto form = std::make_unique<TForm_BiocenoseReport>(f.Source());
        form->ShowError = [this](const QString&, const QString& text) { errors << text; };
        return form;
    }
    test::AssayFixture f;
    QStringList errors;
};

// Follows one untick from the list through the prepared pages to the saved files, so that a file
// made from the old pages would be noticed.
TEST_F(BiocenosisForm, TicksChooseThePagesAndSavesOpenInTheirReaders) {
    auto form = Open();
    form->show();
    // Both halves are needed: the count shows that a preparation has begun since the form was
    // shown, and the enabled panel that it has ended. An enabled panel alone could be the state
    // before the first preparation.
    ASSERT_TRUE(WaitFor([&] { return form->Preparations() >= 1 && form->Panel3->isEnabled(); }));
    ASSERT_EQ(form->List_Sample->count(), 2);
    EXPECT_EQ(form->Prepared()->Pages.size(), 2u);
    // Without the first sample one of the two pages is left. The PDF below must then hold the
    // second sample's name and not the first's.
    form->List_Sample->item(0)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(WaitFor([&] { return form->Panel3->isEnabled(); }));
    ASSERT_EQ(form->Prepared()->Pages.size(), 1u);
    // The form saves as PDF, JPEG and HTML; its RTF and ODT items are unavailable.
    EXPECT_FALSE(form->RTF_format->isEnabled());
    EXPECT_FALSE(form->ODT_format->isEnabled());
    test::TempDir out;
    // The chosen name has no extension, so one hook serves both saves: the PDF item makes
    // flora.pdf of it and the HTML item flora.html.
    form->ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString&) { return QString::fromStdString((out / "flora").string()); };
    form->PDF_format->trigger();
    const fs::path pdf = out / "flora.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    const auto text = report::test::PdfText(pdf);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Петрова Б.Б."), std::string::npos) << *text;
    EXPECT_EQ(text->find("Иванова А.А."), std::string::npos);
    form->HTML_format->trigger();
    const std::string html = test::ReadFileBytes(out / "flora.html");
    EXPECT_NE(html.find("Петрова Б.Б."), std::string::npos);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// The ticks are left as they are at opening, so both samples are expected on paper.
TEST_F(BiocenosisForm, PrintingSendsThePagesOfTheTickedSamplesToThePrinter) {
    auto form = Open();
    form->show();
    ASSERT_TRUE(WaitFor([&] { return form->Preparations() >= 1 && form->Panel3->isEnabled(); }));
    test::TempDir out;
    // Stands in for the print dialog: the printer is turned into a PDF writer, which needs no
    // device and leaves a file to read back, and true takes the place of the user's OK.
    form->ChoosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString((out / "printed.pdf").string()));
        return true;
    };
    form->PrintReport->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    // One page for each of the two samples.
    EXPECT_EQ(report::test::ReadPdfInfo(out / "printed.pdf").Pages, 2);
    const auto text = report::test::PdfText(out / "printed.pdf");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Иванова А.А."), std::string::npos);
    EXPECT_NE(text->find("Петрова Б.Б."), std::string::npos);
}

// Separates the two moments at which edits are kept: the laboratory's text goes to its file at the
// dialog's OK, while the patient records reach the run when the report closes.
TEST_F(BiocenosisForm, InformationOkWritesTheLabFileAndTheRecordsJoinTheRunAtClosing) {
    auto form = Open();
    // Plays the user in place of a modal run, which would block the test. The existing text is
    // selected first so that insert() replaces it and does not add to it. Edits[2] is the
    // patient's name, as the record read at the end shows.
    form->RunMedicInfo = [](TForm_MedicInfo& dialog) {
        dialog.show();
        dialog.Edits[2]->selectAll();
        dialog.Edits[2]->insert(QString::fromUtf8("Иванова Анна"));
        dialog.About_Lab->setPlainText(QString::fromUtf8("Лаборатория №1\nг. Тверь"));
        dialog.Ok->click();
        return dialog.result();
    };
    form->show();
    ASSERT_TRUE(WaitFor([&] { return form->Preparations() >= 1 && form->Panel3->isEnabled(); }));
    form->Edit_InfoLab->click();
    ASSERT_TRUE(WaitFor([&] { return form->Panel3->isEnabled(); }));
    const fs::path labFile = LabInfoFilePath(f.Dir.Path(), 0);
    platform::MemIniFile ini;
    ASSERT_TRUE(ini.LoadFile(labFile));
    // The line break is stored as the four characters \r\n, backslashes included, so that a text
    // of several lines fits into one line of the ini file.
    EXPECT_EQ(ini.ReadString(kLabInfoSection, "Info_Lab", ""), "Лаборатория №1\\r\\nг. Тверь");
    // The new header is in the pages.
    bool headerShown = false;
    // Any one Memo1 is enough: the |= keeps a find from being undone by a later text without it.
    for (const std::string& t : form->Prepared()->Texts("Memo1")) headerShown |= t.find("г. Тверь") != std::string::npos;
    EXPECT_TRUE(headerShown);
    // Checked before close() so that the two records found afterwards can come from nothing but
    // the closing.
    EXPECT_TRUE(f.MedicInfo.empty());
    form->close();
    EXPECT_TRUE(f.InfoChanged);
    // Both samples get a record, the one that was not edited too. Its patient is the placeholder
    // "...".
    ASSERT_EQ(f.MedicInfo.size(), 2u);
    EXPECT_EQ(f.MedicInfo[0].patient, "Иванова Анна");
    EXPECT_EQ(f.MedicInfo[1].patient, "...");
}

// Every patient report window, ended each way a user ends it: the patient edited in the
// information dialog joins the run's records and the run counts as changed.
TEST(PatientReportWindows, EveryWayOutKeepsThePatientTypedInTheInformationDialog) {
    using Make = std::function<std::unique_ptr<PatientReportForm>(test::AssayFixture&)>;
    // Each entry prepares the fixture and then builds its window. The order inside matters: the
    // kit is chosen before the records are filled, and both come before f.Source() is handed to
    // the form.
    const std::pair<const char*, Make> kinds[] = {
        {"biocenosis",
         [](test::AssayFixture& f) {
             f.FillRecords(10);
             return std::make_unique<TForm_BiocenoseReport>(f.Source());
         }},
        {"HPV",
         [](test::AssayFixture& f) {
             f.UseHpvKit();
             f.FillRecords(12);
             return std::make_unique<TForm_HpvReport>(f.Source(), 0, -1);
         }},
        {"immune status",
         [](test::AssayFixture& f) {
             f.UseImmunityKit();
             f.FillRecords(18);
             return std::make_unique<TForm_ImmunityReport>(f.Source());
         }},
        {"genotypes",
         [](test::AssayFixture& f) {
             TEST_INFO& panel = (*f.Tests)[0];
             // Starts from an empty test so that no setting of the fixture's own first test
             // reaches the genotype report.
             panel = TEST_INFO{};
             panel.Name_Test = "Thrombophilia panel";
             panel.Type_Analysis = TestKind::CpAllMy;
             f.SetGroups({{"A1,A2", "Зуева Е.Е."}});
             // The tab-separated parts go together by their place: two names, four letters, so two
             // for each name, and two numbers, one for each name.
             f.Records->Snp4List = {{"MTHFR:C677T\tF2:G20210A", "C\tT\tG\tA", "2\t0", ""}};
             return std::make_unique<TForm_snp4>(f.Source());
         }},
        {"SNP",
         [](test::AssayFixture& f) {
             f.UseSnpKit();
             return std::make_unique<TForm_SNPReport>(f.Source(), false);
         }},
    };
    enum class WayOut { Escape, CloseBox, CloseButton };
    for (const auto& [kind, make] : kinds) {
        for (const WayOut way : {WayOut::Escape, WayOut::CloseBox, WayOut::CloseButton}) {
            SCOPED_TRACE(std::string(kind) + " report, " +
                         (way == WayOut::Escape ? "Escape" : way == WayOut::CloseBox ? "close box" : "close button"));
            // A new fixture for each of the 15 combinations (5 reports, 3 ways out), so a record
            // kept in one pass cannot satisfy the check of the next. It is declared before the
            // form and so outlives it.
            test::AssayFixture f;
            std::unique_ptr<PatientReportForm> form = make(f);
            // No error is expected on any path here, so a message fails the test at once, under
            // the trace that names the report and the way out.
            form->ShowError = [](const QString&, const QString& text) { ADD_FAILURE() << text.toStdString(); };
            form->RunMedicInfo = [](TForm_MedicInfo& dialog) {
                dialog.show();
                dialog.Edits[2]->selectAll();
                dialog.Edits[2]->insert(QString::fromUtf8("Иванова Анна"));
                dialog.Ok->click();
                return dialog.result();
            };
            form->show();
            ASSERT_TRUE(WaitFor([&] { return form->Preparations() >= 1 && form->Panel3->isEnabled(); }));
            // A click on a disabled Qt button does nothing. Without this check the dialog would
            // silently not run, and the failure would show up only at the end.
            ASSERT_TRUE(form->Edit_InfoLab->isEnabled());
            form->Edit_InfoLab->click();
            ASSERT_TRUE(WaitFor([&] { return form->Panel3->isEnabled(); }));
            // The dialog's OK alone has not touched the run, so what is found below was kept by
            // the way out.
            ASSERT_TRUE(f.MedicInfo.empty());
            switch (way) {
                case WayOut::Escape: QTest::keyClick(form.get(), Qt::Key_Escape); break;
                case WayOut::CloseBox: form->close(); break;
                case WayOut::CloseButton: form->CloseReport->click(); break;
            }
            // The three ways reach the closing by different events, so the test waits for the
            // window to be hidden instead of expecting it at once.
            ASSERT_TRUE(WaitFor([&] { return !form->isVisible(); }));
            EXPECT_TRUE(f.InfoChanged);
            // The place of the record is left open because the reports are filled with different
            // records.
            EXPECT_TRUE(std::any_of(f.MedicInfo.begin(), f.MedicInfo.end(),
                                    [](const Medic_Info& m) { return m.patient == "Иванова Анна"; }));
        }
    }
}

TEST_F(BiocenosisForm, BatchWritesOnePdfPerSampleAndNamesTheOneItCouldNotWrite) {
    // The folder is a fixed one and not a temporary one of this test, so it is emptied first: a
    // picture left by an earlier run could otherwise pass for one written now.
    const fs::path folder = BatchPictureFolder();
    fs::remove_all(folder);
    // A folder in the way of the first sample's file: that export fails.
    fs::create_directories(folder / "Image_Иванова А.А._page0.pdf");
    auto form = Open();
    // Set before show(), because in this mode showing the form runs the batch. The form then hides
    // itself, which is what the wait below looks for. Kind 2 gives the PDF files checked here.
    form->Report().AutoGeneration.Enabled = true;
    form->Report().AutoGeneration.OutputKind = 2;
    form->show();
    ASSERT_TRUE(WaitFor([&] { return !form->isVisible(); }));
    ASSERT_TRUE(form->BatchProgress);
    // The bar counts the samples gone through, the failed one included.
    EXPECT_EQ(form->BatchProgress->value(), 2);
    // The number in the name is the sample's place, counted from 0. The failed first sample keeps
    // its 0, so the second file is page1.
    const fs::path second = folder / "Image_Петрова Б.Б._page1.pdf";
    ASSERT_TRUE(fs::is_regular_file(second));
    const auto text = report::test::PdfText(second);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Петрова Б.Б."), std::string::npos);
    EXPECT_EQ(text->find("Иванова А.А."), std::string::npos);
    // Exactly one message, for the sample whose name was blocked. The one that was written is not
    // mentioned.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QString::fromUtf8("Иванова А.А."))) << errors[0].toStdString();
    EXPECT_FALSE(errors[0].contains(QString::fromUtf8("Петрова")));
    EXPECT_TRUE(fs::exists(folder / "tests.ini"));
    // If an ASSERT above ends the test early this line is not reached; the removal at the start
    // covers that.
    fs::remove_all(folder);
}

}  // namespace
}  // namespace lumora
