/*
 * Runs the two export forms as real Qt windows and follows them from the run they are given to the
 * files they write. Message boxes and file dialogs are replaced by functions, so no test waits for
 * a user. The protocol form starts its work from a timer, so its tests process events until that
 * work is done, while the LIS form is driven by direct calls and clicks. The protocol file name
 * and the library's log outlive a single test and are reset where they matter.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QApplication>

#include "export/ui/form_xml.h"
#include "export/ui/form_xml_result.h"
#include "export/xml_protocol_file.h"
#include "platform/codepage.h"
#include "platform/condition_wait.h"
#include "support/export_fixture.h"
#include "support/test_support.h"

namespace lumora {
namespace {

// Returns the lines logged since the last call and clears them. RTLD_NOLOAD finds the library only
// if something else keeps it loaded, so asking for the log never loads it. The text is copied
// before the library's own function releases it.
std::string LibraryLog() {
    void* handle = ::dlopen(LUMORA_TEST_REPORT_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return "(not loaded)";
    char* text = reinterpret_cast<char* (*)()>(::dlsym(handle, "TestReportLog"))();
    std::string out(text);
    reinterpret_cast<void (*)(char*)>(::dlsym(handle, "ReportLibraryFree"))(text);
    reinterpret_cast<void (*)()>(::dlsym(handle, "TestReportLogClear"))();
    ::dlclose(handle);
    return out;
}

class XmlProtocolForm : public ::testing::Test {
protected:
    XmlProtocolSource Source() {
        XmlProtocolSource s;
        // The view is made when the form asks for it, so a test may still change the fixture
        // before that.
        s.Run = [this] { return fixture.View(); };
        // A borrowed pointer: the fixture owns the library and outlives the forms, which are local
        // to the tests.
        s.Library = library.get();
        s.ApplicationDir = dir.Path();
        return s;
    }
    // Shows the form until its start has run and it has closed (or until the start is done).
    void Run(TForm_XMLResult& form, bool closes) {
        // Set before the form is shown, so that messages from the timed start are collected too.
        form.ShowMessage = [this](const QString& text) { boxes.push_back(text.toStdString()); };
        form.show();
        if (closes) {
            // The form closes as Rejected even after a successful conversion, so success is read
            // from Converted() instead. Events are processed inside the poll because the timer
            // cannot fire otherwise.
            EXPECT_TRUE(test::PollUntil([&] {
                QApplication::processEvents();
                return !form.isVisible() && form.result() == QDialog::Rejected && !form.Timer_start->isActive();
            }));
        } else {
            // Without a library there is no preview to wait for; then a stopped timer, a hidden
            // progress bar and a known file name together mean that the start is over.
            EXPECT_TRUE(test::PollUntil([&] {
                QApplication::processEvents();
                return form.PreviewShown || (!form.Timer_start->isActive() && form.ProgressBar->isHidden() && !form.XmlFileName.empty());
            }));
        }
    }
    test::TempDir dir;
    test::ExportFixture fixture;
    std::unique_ptr<ReportLibrary> library = ReportLibrary::Load(LUMORA_TEST_REPORT_LIBRARY);
    std::vector<std::string> boxes;
};

TEST_F(XmlProtocolForm, TheLibraryPreparesAndShowsTheReportsOfTheBuiltProtocol) {
    ASSERT_TRUE(library);
    // Throws away the lines left by earlier tests, since the log is compared whole below.
    LibraryLog();
    MakeTempXmlFileName();
    const std::string first = XmlProtocolFileName();
    {
        // The form lives in an inner block so that its destruction, which logs ClosePreview, comes
        // before the log is read.
        TForm_XMLResult form(Source());
        Run(form, false);
        EXPECT_TRUE(form.PreviewShown);
        EXPECT_EQ(form.XmlFileName, first);
        EXPECT_NE(test::ReadFileBytes(first).find("<protocol>"), std::string::npos);
        // The new size makes the form show the preview again, which accounts for the second
        // ShowPreview line.
        form.resize(700, 500);
        QApplication::processEvents();
    }
    EXPECT_EQ(LibraryLog(), "PrepareReportsForXMLFile 0 [] protocol\nShowPreview window 1\nShowPreview window 1\nClosePreview\n");
    EXPECT_TRUE(boxes.empty());
    // A new result's name deletes the file of the one before.
    MakeTempXmlFileName();
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_NE(XmlProtocolFileName(), first);
}

TEST_F(XmlProtocolForm, ConvertWritesTheProtocolAndCloses) {
    XmlProtocolSource source = Source();
    source.Library = nullptr;
    source.ConvertTarget = dir / "converted.xml";
    TForm_XMLResult form(source);
    Run(form, true);
    EXPECT_TRUE(form.Converted());
    EXPECT_EQ(test::ReadFileBytes(dir / "converted.xml"), test::ReadFileBytes(XmlProtocolFileName()));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(XmlProtocolForm, ConvertIntoAFolderThatIsNotThereFails) {
    XmlProtocolSource source = Source();
    source.ConvertTarget = dir / "absent" / "converted.xml";
    // This does not hold back the conversion error, which is still expected among the messages.
    source.NoMessages = true;
    TForm_XMLResult form(source);
    Run(form, true);
    EXPECT_FALSE(form.Converted());
    EXPECT_EQ(boxes, (std::vector<std::string>{"Error convert"}));
    // This source kept the library, so its log lines are dropped here for the tests that follow.
    LibraryLog();
}

TEST_F(XmlProtocolForm, WithoutBuildingTheFormTakesTheProtocolBuiltBefore) {
    XmlProtocolSource source = Source();
    source.Library = nullptr;
    // The name points to a file that does not exist, which makes the form fall back to
    // XML_protocol.xml in the application folder. Only the chosen name is checked; that file is
    // not there either.
    XmlProtocolFileName() = (dir / "gone.xml").string();
    TForm_XMLResult form(source);
    form.BuildOnShow = false;
    Run(form, false);
    EXPECT_EQ(form.XmlFileName, (dir / "XML_protocol.xml").string()) << "the program folder's file stands in";
    // The name is shared by the whole process and would go on pointing into this test's temporary
    // folder.
    XmlProtocolFileName().clear();
}

TEST_F(XmlProtocolForm, AProtocolThatCannotBeBuiltIsReported) {
    fixture.Tests[2].reportSettings = "@@@";
    XmlProtocolSource source = Source();
    source.Library = nullptr;
    MakeTempXmlFileName();
    // The failed build has to remove this file, or its old content could pass for the new
    // protocol.
    test::WriteFileBytes(XmlProtocolFileName(), "an older protocol");
    TForm_XMLResult form(source);
    form.ShowMessage = [this](const QString& text) { boxes.push_back(text.toStdString()); };
    // Called directly, without showing the form, so neither the timer nor the Run helper takes
    // part; that is why ShowMessage is set by hand above.
    EXPECT_EQ(form.BuildProtocolXml(), "");
    EXPECT_FALSE(std::filesystem::exists(XmlProtocolFileName())) << "no older protocol stands in";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("not base64"), std::string::npos) << boxes[0];
}

class LisForm : public ::testing::Test {
protected:
    // Mode 0 shows the short result XML, 1 the export text, and 2 is the batch copy of the LIS
    // package. The temporary file is only named here; the form or the test has to write it.
    std::unique_ptr<TForm_XML> Make(int mode, const std::string& temp) {
        LisFormSource s;
        s.Run = [this] { return fixture.View(); };
        auto form = std::make_unique<TForm_XML>(s);
        form->Mode = mode;
        form->TempFile = (dir / temp).string();
        form->ShowMessage = [this](QMessageBox::Icon, const QString& caption, const QString& text) {
            boxes.push_back(caption.toStdString() + ": " + text.toStdString());
        };
        return form;
    }
    test::TempDir dir;
    test::ExportFixture fixture;
    std::vector<std::string> boxes;
};

TEST_F(LisForm, TheShortResultXmlIsShownAndSaved) {
    auto form = Make(0, "result.xml");
    // The form replaces the chosen extension with that of its mode: mine.txt is saved as mine.xml
    // here, and in mode 1 new.csv becomes new.txt.
    form->ChooseSaveFile = [this](const ui::FileDialogComponent&) { return QString::fromStdString((dir / "mine.txt").string()); };
    form->show();
    QApplication::processEvents();
    EXPECT_NE(form->Web->toPlainText().indexOf("<Results device=\"A5-0117\""), -1);
    form->Button_Ok->click();
    EXPECT_EQ(test::ReadFileBytes(dir / "mine.xml"), test::ReadFileBytes(dir / "result.xml"));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(LisForm, ACopyThatCannotBeWrittenIsToldAndLeavesTheOldFile) {
    auto form = Make(0, "result.xml");
    test::WriteFileBytes(dir / "result.xml", "<Results/>");
    // The folder does not exist, so the copy cannot be created.
    form->ChooseSaveFile = [this](const ui::FileDialogComponent&) { return QString::fromStdString((dir / "absent" / "mine").string()); };
    form->show();
    form->Button_Ok->click();
    EXPECT_EQ(boxes, (std::vector<std::string>{std::string("Eror: ") + kCopyErrorText}));

    // The batch copy over a package a laboratory system may be reading: when there is no new
    // package to copy, the old one keeps its bytes and nothing is left beside it.
    auto batch = Make(2, "not_built.xml");
    std::filesystem::create_directories(dir / "out");
    test::WriteFileBytes(dir / "out" / "12.xml", "old package");
    batch->TargetFile = (dir / "out" / "12").string();
    // Called without showing the form. Its temporary file not_built.xml was never written, so
    // there is nothing to copy.
    batch->Button_OkClick();
    EXPECT_EQ(test::ReadFileBytes(dir / "out" / "12.xml"), "old package");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), std::filesystem::directory_iterator()), 1);
}

TEST_F(LisForm, TheExportTextIsNotSavedOverAnExistingFile) {
    auto form = Make(1, "Export.txt");
    test::WriteFileBytes(dir / "Export.txt", "export text");
    test::WriteFileBytes(dir / "taken.txt", "kept");
    // The name has no extension, so the clash with taken.txt appears only once the form has added
    // .txt.
    form->ChooseSaveFile = [this](const ui::FileDialogComponent&) { return QString::fromStdString((dir / "taken").string()); };
    form->show();
    form->Button_Ok->click();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Attention: Such file already exists"}));
    EXPECT_TRUE(form->isVisible()) << "the form stays open for another name";
    EXPECT_EQ(test::ReadFileBytes(dir / "taken.txt"), "kept");
    EXPECT_FALSE(std::filesystem::exists(dir / "taken.tmp"));
    // The same form accepts a second attempt, so the refusal left it usable.
    form->ChooseSaveFile = [this](const ui::FileDialogComponent&) { return QString::fromStdString((dir / "new.csv").string()); };
    form->Button_Ok->click();
    EXPECT_EQ(test::ReadFileBytes(dir / "new.txt"), "export text");
}

TEST_F(LisForm, TheBatchCopiesThePackageOverTheTarget) {
    auto form = Make(2, "Quorvex_LIS.xml");
    // The extension .dat gives way to .xml, so the copy lands on the old 12.xml. Unlike the export
    // text, the batch replaces an existing file.
    form->TargetFile = (dir / "out" / "12.dat").string();
    std::filesystem::create_directories(dir / "out");
    test::WriteFileBytes(dir / "out" / "12.xml", "old package");
    // The click only copies the temporary file, so the package has to be built into it first.
    ASSERT_TRUE(form->BuildLisPackageXml(form->TempFile));
    form->Button_OkClick();
    const std::string package = test::ReadFileBytes(dir / "out" / "12.xml");
    EXPECT_EQ(package, test::ReadFileBytes(dir / "Quorvex_LIS.xml"));
    EXPECT_NE(package.find("<package>"), std::string::npos);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LisForm, AFailingStylesheetWritesNothing) {
    // Filled by hand because Make supplies no Settings callback, which is where the stylesheet is
    // named.
    LisFormSource s;
    s.Run = [this] { return fixture.View(); };
    s.Settings = [this] {
        LisPackageSettings settings;
        settings.UseXslt = true;
        settings.XsltFile = dir / "bad.xsl";
        return settings;
    };
    // An unfinished tag, so the stylesheet cannot be parsed; the build must then return false,
    // give one message and leave no output file.
    test::WriteFileBytes(dir / "bad.xsl", "<xsl:stylesheet");
    TForm_XML form(s);
    form.ShowMessage = [this](QMessageBox::Icon, const QString&, const QString& text) { boxes.push_back(text.toStdString()); };
    EXPECT_FALSE(form.BuildLisPackageXml((dir / "lis.xml").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "lis.xml"));
    EXPECT_EQ(boxes, (std::vector<std::string>{kXslErrorText}));
}

}  // namespace
}  // namespace lumora
