// The biocenosis report's window over a small run: the preview by the sample ticks, the saves in
// the form's formats read back by their readers, the information dialog's OK with the lab-info
// file and the merge into the run's records at closing, and the batch export of one picture per
// sample that names a sample it could not write and goes on with the others.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrinter>
#include <QTest>

#include "../../platform/report/report_samples.h"
#include "../assay_fixture.h"
#include "platform/mem_ini.h"
#include "reports/ui/assay_report_forms.h"
#include "reports/ui/medic_info_form.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

bool WaitFor(const std::function<bool()>& condition, int ms = 20000) {
    for (int waited = 0; waited < ms; waited += 10) {
        QApplication::processEvents();
        if (condition()) return true;
        QTest::qWait(10);
    }
    return condition();
}

class BiocenosisForm : public ::testing::Test {
protected:
    void SetUp() override { f.FillRecords(10); }
    std::unique_ptr<TForm_BiocenoseReport> Open() {
        auto form = std::make_unique<TForm_BiocenoseReport>(f.Source());
        form->ShowError = [this](const QString&, const QString& text) { errors << text; };
        return form;
    }
    test::AssayFixture f;
    QStringList errors;
};

TEST_F(BiocenosisForm, TicksChooseThePagesAndSavesOpenInTheirReaders) {
    auto form = Open();
    form->show();
    ASSERT_TRUE(WaitFor([&] { return form->Preparations() >= 1 && form->Panel3->isEnabled(); }));
    ASSERT_EQ(form->List_Sample->count(), 2);
    EXPECT_EQ(form->Prepared()->Pages.size(), 2u);
    form->List_Sample->item(0)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(WaitFor([&] { return form->Panel3->isEnabled(); }));
    ASSERT_EQ(form->Prepared()->Pages.size(), 1u);
    // The form saves as PDF, JPEG and HTML; its RTF and ODT items are unavailable.
    EXPECT_FALSE(form->RTF_format->isEnabled());
    EXPECT_FALSE(form->ODT_format->isEnabled());
    test::TempDir out;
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

TEST_F(BiocenosisForm, PrintingSendsThePagesOfTheTickedSamplesToThePrinter) {
    auto form = Open();
    form->show();
    ASSERT_TRUE(WaitFor([&] { return form->Preparations() >= 1 && form->Panel3->isEnabled(); }));
    test::TempDir out;
    form->ChoosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString((out / "printed.pdf").string()));
        return true;
    };
    form->PrintReport->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(report::test::ReadPdfInfo(out / "printed.pdf").Pages, 2);
    const auto text = report::test::PdfText(out / "printed.pdf");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Иванова А.А."), std::string::npos);
    EXPECT_NE(text->find("Петрова Б.Б."), std::string::npos);
}

TEST_F(BiocenosisForm, InformationOkWritesTheLabFileAndTheRecordsJoinTheRunAtClosing) {
    auto form = Open();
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
    EXPECT_EQ(ini.ReadString(kLabInfoSection, "Info_Lab", ""), "Лаборатория №1\\r\\nг. Тверь");
    // The new header is in the pages.
    bool headerShown = false;
    for (const std::string& t : form->Prepared()->Texts("Memo1")) headerShown |= t.find("г. Тверь") != std::string::npos;
    EXPECT_TRUE(headerShown);
    EXPECT_TRUE(f.MedicInfo.empty());
    form->close();
    EXPECT_TRUE(f.InfoChanged);
    ASSERT_EQ(f.MedicInfo.size(), 2u);
    EXPECT_EQ(f.MedicInfo[0].patient, "Иванова Анна");
    EXPECT_EQ(f.MedicInfo[1].patient, "...");
}

TEST_F(BiocenosisForm, BatchWritesOnePdfPerSampleAndNamesTheOneItCouldNotWrite) {
    const fs::path folder = BatchPictureFolder();
    fs::remove_all(folder);
    // A folder in the way of the first sample's file: that export fails.
    fs::create_directories(folder / "Image_Иванова А.А._page0.pdf");
    auto form = Open();
    form->Report().AutoGeneration.Enabled = true;
    form->Report().AutoGeneration.OutputKind = 2;
    form->show();
    ASSERT_TRUE(WaitFor([&] { return !form->isVisible(); }));
    ASSERT_TRUE(form->BatchProgress);
    EXPECT_EQ(form->BatchProgress->value(), 2);
    const fs::path second = folder / "Image_Петрова Б.Б._page1.pdf";
    ASSERT_TRUE(fs::is_regular_file(second));
    const auto text = report::test::PdfText(second);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Петрова Б.Б."), std::string::npos);
    EXPECT_EQ(text->find("Иванова А.А."), std::string::npos);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QString::fromUtf8("Иванова А.А."))) << errors[0].toStdString();
    EXPECT_FALSE(errors[0].contains(QString::fromUtf8("Петрова")));
    EXPECT_TRUE(fs::exists(folder / "tests.ini"));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace lumora
