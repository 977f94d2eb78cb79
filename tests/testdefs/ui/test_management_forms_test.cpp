// The test list dialog, the new-name dialog and the test file manager on a program folder of
// their own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <sys/stat.h>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "support/list_choice.h"
#include "support/test_support.h"
#include "testdefs/tests_file_support.h"
#include "testdefs/test_list.h"
#include "testdefs/test_sections_copy.h"
#include "testdefs/tests_file_reader.h"
#include "testdefs/ui/edit_test_form.h"
#include "testdefs/ui/manager_tests_form.h"

namespace lumora::ui {
namespace {

std::string Crlf(const std::string& text) { return test::Crlf1251(text); }
std::string Section(const std::string& name, const std::string& version = "v1.0", const std::string& extra = {}) {
    return test::TestSection(name, version, extra);
}

struct Answers {
    std::vector<QString> asked;
    std::vector<QMessageBox::StandardButton> answers;
    QMessageBox::StandardButton Next(const QString& text) {
        asked.push_back(text);
        if (answers.empty()) return QMessageBox::Ok;
        const auto a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    bool Asked(const QString& part) const {
        return std::any_of(asked.begin(), asked.end(), [&](const QString& a) { return a.contains(part); });
    }
};

class TestListDialog : public ::testing::Test {
protected:
    void SetUp() override {
        context.ApplicationDir = dir.Path();
        context.RegistryStore = dir / "registry.txt";
        test::WriteFileBytes(File(), Crlf(Section("Beta") + Section("Alpha") + Section("Panel", "v1.0", "Multi_Test=1\nMulti_Text=Alpha;Beta;\n") +
                                          Section("Kit", "v1.0", "Multi_Test=1\nMulti_Text=alpha;\n") + Section("Zeta")));
        ASSERT_FALSE(ReadTestsFile(context).Failed);
        ASSERT_EQ(Count_Test, 5);
        hooks.TestsFile = &context;
        hooks.Ask = [this](const QString& text, const QString&, QMessageBox::Icon, QMessageBox::StandardButtons,
                           QMessageBox::StandardButton) { return answers.Next(text); };
        hooks.RunNameDialog = [this](TNewNameTest_Form& dialog) {
            dialog.show();
            nameStep(dialog);
            return dialog.CloseResult;
        };
        hooks.TestsWritten = [this] { ++written; };
        hooks.LanguageFile = platform::InstalledDataDir() / "language_96_test.eng";
    }
    std::filesystem::path File() const { return dir / "Test_INFO.ini"; }
    TEditTest_Form& Open() {
        form = std::make_unique<TEditTest_Form>(nullptr, hooks);
        form->show();
        QApplication::processEvents();
        return *form;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int i = 0; i < form->Count(); ++i) {
            names.push_back(form->List_Test->item(i)->text().toStdString());
            EXPECT_EQ(names.back(), EditTest_Test_Table[i].Name_Test) << "list entry " << i << " is its record";
        }
        return names;
    }

    test::TempDir dir;
    TestsFileContext context;
    EditTestHooks hooks;
    std::unique_ptr<TEditTest_Form> form;
    Answers answers;
    std::function<void(TNewNameTest_Form&)> nameStep;
    int written = 0;
};

TEST_F(TestListDialog, DeletingATestOfMultiTestsAsksForEachAndNoKeepsIt) {
    const std::string before = test::ReadFileBytes(File());
    TEditTest_Form& f = Open();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Beta", "Kit", "Panel", "Zeta"}));
    EXPECT_FALSE(f.Ok_Button->isEnabled());
    // Alpha is a member of Kit and Panel: Yes for the first, No for the second.
    f.List_Test->setCurrentRow(0);
    answers.answers = {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::No};
    f.Delete_ButtonClick();
    ASSERT_EQ(answers.asked.size(), 3u);
    EXPECT_TRUE(answers.asked[1].contains("Alpha") && answers.asked[1].contains("Kit"));
    EXPECT_EQ(f.Count(), 5);
    EXPECT_EQ(EditTest_Test_Table[2].Multi_Text, "");  // Kit lost its member

    // Deleting the last entry selects the new last one.
    answers = {};
    answers.answers = {QMessageBox::Yes};
    f.List_Test->setCurrentRow(4);
    f.Delete_ButtonClick();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Beta", "Kit", "Panel"}));
    EXPECT_EQ(f.List_Test->currentRow(), 3);
    EXPECT_TRUE(f.Ok_Button->isEnabled());
    // Exit drops every change.
    f.Cancel_ButtonClick();
    EXPECT_EQ(f.EditResult(), -1);
    EXPECT_EQ(test::ReadFileBytes(File()), before);
    EXPECT_EQ(written, 0);
}

TEST_F(TestListDialog, ACopyUnderATakenNameBecomesItsNextVersionAndOkSavesIt) {
    TEditTest_Form& f = Open();
    f.List_Test->setCurrentRow(4);  // Zeta
    nameStep = [this](TNewNameTest_Form& d) {
        EXPECT_EQ(d.Edit1->text(), "Zeta");
        EXPECT_FALSE(d.MultiTest_Check->isEnabled());
        answers.answers = {QMessageBox::No};
        d.Ok_ButtonClick();  // the name is taken and no further version is wanted: stays open
        EXPECT_EQ(d.CloseResult, 0);
        d.Edit1->setText(" alpha ");
        answers.answers = {QMessageBox::Yes};
        d.Ok_ButtonClick();
        EXPECT_EQ(d.CloseResult, 1);
    };
    f.Copy_ButtonClick();
    // " alpha " is Alpha's name as the file compares names: its next version, placed where the
    // file's section "alpha  v1.1" will sort.
    EXPECT_EQ(Names(), (std::vector<std::string>{" alpha ", "Alpha", "Beta", "Kit", "Panel", "Zeta"}));
    EXPECT_EQ(EditTest_Test_Table[0].Version_Test, "v1.1");
    EXPECT_EQ(EditTest_Test_Table[0].Text_Program, EditTest_Test_Table[5].Text_Program);
    EXPECT_TRUE(f.Ok_Button->isEnabled());
    f.Edit_ButtonClick(f.Ok_Button);
    EXPECT_EQ(f.EditResult(), -1);
    EXPECT_EQ(written, 1);
    ASSERT_EQ(Count_Test, 6);
    EXPECT_EQ(Test_Table[0].Name_Test, "alpha");  // the file keeps names trimmed
    EXPECT_EQ(Test_Table[0].Version_Test, "v1.1");
    EXPECT_EQ(Test_Table[1].Name_Test, "Alpha");
}

// The copy's name field opens on the copied test's name, wholly selected: what the user types
// is the copy's name, not an addition to the old one.
TEST_F(TestListDialog, TypingInTheCopysNameFieldReplacesTheCopiedName) {
    TEditTest_Form& f = Open();
    f.List_Test->setCurrentRow(4);  // Zeta
    nameStep = [](TNewNameTest_Form& d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == d.Edit1; }, 10000));
        EXPECT_EQ(d.Edit1->text(), "Zeta");
        QTest::keyClicks(d.Edit1, "Omega");
        QTest::keyClick(d.Edit1, Qt::Key_Return);
        EXPECT_EQ(d.CloseResult, 1);
    };
    f.Copy_ButtonClick();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Beta", "Kit", "Omega", "Panel", "Zeta"}));
}

TEST_F(TestListDialog, NewSavesAndHandsTheNewTestToTheEditor) {
    TEditTest_Form& f = Open();
    nameStep = [](TNewNameTest_Form& d) {
        EXPECT_FALSE(d.Ok_Button->isEnabled());
        d.Edit1->setText("Gamma");
        EXPECT_TRUE(d.Ok_Button->isEnabled());
        d.MultiTest_Check->setChecked(true);
        d.Ok_ButtonClick();
    };
    f.New_ButtonClick();
    EXPECT_EQ(f.EditResult(), 3);  // Alpha, Beta, Gamma
    EXPECT_TRUE(EditTest_OpenEditor);
    ASSERT_EQ(Count_Test, 6);
    EXPECT_EQ(Test_Table[2].Name_Test, "Gamma");
    EXPECT_TRUE(Test_Table[2].Multi_Test);

    // Cancel in the name dialog adds nothing.
    TEditTest_Form& again = Open();
    nameStep = [](TNewNameTest_Form& d) { d.Cancel_ButtonClick(); };
    again.New_ButtonClick();
    EXPECT_EQ(again.Count(), 6);
    EXPECT_TRUE(again.isVisible());
}

TEST_F(TestListDialog, AReadOnlyFileClosesTheDialog) {
    ::chmod(File().c_str(), 0444);
    TEditTest_Form& f = Open();
    f.Timer1Timer();
    ::chmod(File().c_str(), 0644);
    EXPECT_TRUE(answers.Asked(QString::fromStdString(File().string() + " - ")));
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.EditResult(), -1);
    EXPECT_TRUE(f.EditAllowed);
}

class ManagerDialog : public ::testing::Test {
protected:
    void SetUp() override {
        context.ApplicationDir = dir.Path();
        context.RegistryStore = dir / "registry.txt";
        test::WriteFileBytes(Guest(), Crlf(Section("Alpha") + Section("Beta")));
        test::WriteFileBytes(OperatorFile("Ivanov"), Crlf(Section("Beta", "v1.0", "Method_Analysis=0\n")));
        ASSERT_FALSE(ReadTestsFile(context).Failed);
        hooks.TestsFile = &context;
        hooks.ReadOwnTests = [this] {
            ++rereads;
            ReadTestsFile(context);
        };
        hooks.Ask = [this](const QString& text, const QString&, QMessageBox::Icon, QMessageBox::StandardButtons,
                           QMessageBox::StandardButton) { return answers.Next(text); };
        hooks.ChooseOpenFile = [this](const FileDialogComponent&) { return chosenOpen; };
        hooks.ChooseSaveFile = [this](const FileDialogComponent&) { return chosenSave; };
        hooks.Operators = "Ivanov\r\nPetrov\r\n../evil\r\n";
        hooks.Test_Exist0_str = "Test";
        hooks.Test_Exist1_str = "exists.";
        hooks.Test_Exist2_str = "Replace?";
        hooks.Test_Limit_str = "Limit:";
        hooks.LanguageFile = platform::InstalledDataDir() / "language_96_test.eng";
    }
    std::filesystem::path Guest() const { return dir / "Test_INFO.ini"; }
    std::filesystem::path OperatorFile(const std::string& name) const { return dir / ("TestINFO_" + name + ".ini"); }
    TForm_ManagerTests& Open(bool importMode = false, const std::string& importFile = {}) {
        form = std::make_unique<TForm_ManagerTests>(nullptr, hooks);
        form->ImportMode = importMode;
        form->ImportFile = importFile;
        form->show();
        QApplication::processEvents();
        return *form;
    }
    static void Pick(EditorComboBox* list, int item) {
        list->setCurrentIndex(item);
        emit list->CloseUp();
    }
    // Every section of the group file copied into Ivanov's file with the copy button.
    void CopyGroupToIvanov(TForm_ManagerTests& f, const std::filesystem::path& group) {
        chosenOpen = QString::fromStdString(group.string());
        Pick(f.Source_List, f.FromFileEntry());
        f.Checked_ALLClick();
        Pick(f.Target_List, 1);  // Ivanov
        f.Copy_TestClick();
    }
    static std::vector<std::string> Items(const QListWidget* box) {
        std::vector<std::string> items;
        for (int i = 0; i < box->count(); ++i) items.push_back(box->item(i)->text().toStdString());
        return items;
    }

    test::TempDir dir;
    TestsFileContext context;
    ManagerTestsHooks hooks;
    std::unique_ptr<TForm_ManagerTests> form;
    Answers answers;
    QString chosenOpen, chosenSave;
    int rereads = 0;
};

TEST_F(ManagerDialog, ChosenSectionsGoIntoAnOperatorsFileAndTheProgramReadsItsOwnAgain) {
    TForm_ManagerTests& f = Open();
    // The lists: guest, the operators, then the file entries.
    ASSERT_EQ(f.Source_List->count(), 5);
    ASSERT_EQ(f.Target_List->count(), 6);
    EXPECT_EQ(Items(f.IN_Box), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(f.SourceMarks, (std::vector<std::string>{"-1 v1.0", "-1 v1.0"}));
    EXPECT_FALSE(f.Copy_Test->isEnabled());
    // Guest to guest cannot be copied.
    Pick(f.Target_List, 0);
    f.IN_Box->item(1)->setCheckState(Qt::Checked);
    EXPECT_FALSE(f.Copy_Test->isEnabled());

    Pick(f.Target_List, 1);  // Ivanov, who has Beta already
    EXPECT_EQ(f.Label_Target->text().toStdString(), "1 " + f.Source->text().toStdString());
    EXPECT_TRUE(f.Copy_Test->isEnabled());
    EXPECT_EQ(f.Label_Source->text().toStdString(), "1 / 2 " + f.Source->text().toStdString());
    answers.answers = {QMessageBox::Yes, QMessageBox::Ok};
    f.Copy_TestClick();
    EXPECT_TRUE(answers.Asked("Test Beta v1.0  exists. Replace?"));
    EXPECT_EQ(rereads, 1);
    EXPECT_EQ(Items(f.OUT_Box), (std::vector<std::string>{"Beta"}));
    EXPECT_EQ(test::ReadFileBytes(OperatorFile("Ivanov")), Crlf(Section("Beta")));  // replaced
    EXPECT_FALSE(f.CopyFailed);
}

TEST_F(ManagerDialog, ANewFileAndEveryUsersFileTakeTheCopy) {
    TForm_ManagerTests& f = Open();
    f.Checked_ALLClick();
    // A new file: ".ini" is added to a name without it.
    chosenSave = QString::fromStdString((dir / "tests").string());
    Pick(f.Target_List, f.ToFileEntry());
    EXPECT_EQ(f.TargetFile, (dir / "tests.ini").string());
    f.Copy_TestClick();
    EXPECT_EQ(test::ReadFileBytes(dir / "tests.ini"), Crlf(Section("Alpha") + Section("Beta")));

    // Every user's file from the chosen file: the guest's, Ivanov's (who keeps his Beta: No)
    // and Petrov's new one; the operator whose name is no file name is refused.
    chosenOpen = QString::fromStdString((dir / "tests.ini").string());
    Pick(f.Source_List, f.FromFileEntry());
    f.Checked_ALLClick();
    Pick(f.Target_List, f.ForAllUsersEntry());
    EXPECT_TRUE(f.Copy_ALLTest->isVisible());
    answers = {};
    answers.answers = {QMessageBox::No, QMessageBox::No, QMessageBox::No};
    f.Copy_ALLTestClick();
    EXPECT_EQ(test::ReadFileBytes(OperatorFile("Ivanov")), Crlf(Section("Beta", "v1.0", "Method_Analysis=0\n") + Section("Alpha")));
    EXPECT_EQ(test::ReadFileBytes(OperatorFile("Petrov")), Crlf(Section("Alpha") + Section("Beta")));
    EXPECT_EQ(test::ReadFileBytes(Guest()), Crlf(Section("Alpha") + Section("Beta")));
    EXPECT_TRUE(answers.Asked("../evil"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "evil.ini"));
    EXPECT_TRUE(f.CopyFailed);
    EXPECT_EQ(rereads, 2);  // once for the new file, once after the copy into every file
}

// A target of 380 sections takes three more and refuses the fourth with the limit message; the
// three are written and the program reads its tests again.
TEST_F(ManagerDialog, ACopyPastTheLimitWritesTheSectionsTakenBeforeIt) {
    std::string target;
    for (int i = 0; i < 380; ++i) target += Section("T" + std::to_string(i));
    test::WriteFileBytes(OperatorFile("Ivanov"), Crlf(target));
    const std::filesystem::path group = dir / "group.ini";
    test::WriteFileBytes(group, Crlf(Section("N0") + Section("N1") + Section("N2") + Section("N3")));
    TForm_ManagerTests& f = Open();
    CopyGroupToIvanov(f, group);
    EXPECT_TRUE(answers.Asked("Limit: 384\r\n[N3 v1.0]"));
    EXPECT_EQ(test::ReadFileBytes(OperatorFile("Ivanov")), Crlf(target + Section("N0") + Section("N1") + Section("N2")));
    EXPECT_EQ(f.OUT_Box->count(), 383);
    EXPECT_EQ(rereads, 1);
    EXPECT_TRUE(f.CopyFailed);
}

// The target's report forms are asked about as a test is: Yes puts the source's section in
// their place, No joins the two and says which setting the target kept. Neither is a failure.
TEST_F(ManagerDialog, ReportFormsAreAskedAboutAndASettingKeptIsNoFailure) {
    const std::string own = "[#ReportForms]\nhla2=LAB\n\n";
    const std::string theirs = "[#ReportForms]\nhla2=KIT\nquality=Q1\n\n";
    const struct {
        QMessageBox::StandardButton answer;
        std::string file;
    } cases[] = {
        {QMessageBox::Yes, Section("Beta") + theirs + Section("Gamma")},
        {QMessageBox::No, "[#ReportForms]\nhla2=LAB\nquality=Q1\n\n" + Section("Beta") + Section("Gamma")},
    };
    const std::filesystem::path group = dir / "group.ini";
    test::WriteFileBytes(group, Crlf(theirs + Section("Gamma")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        test::WriteFileBytes(OperatorFile("Ivanov"), Crlf(own + Section("Beta")));
        answers = {};
        answers.answers = {c.answer};
        TForm_ManagerTests& f = Open();
        CopyGroupToIvanov(f, group);
        ASSERT_FALSE(answers.asked.empty());
        EXPECT_TRUE(answers.asked[0].startsWith("Test #ReportForms  exists.")) << answers.asked[0].toStdString();
        EXPECT_EQ(test::ReadFileBytes(OperatorFile("Ivanov")), Crlf(c.file));
        EXPECT_EQ(answers.Asked("hla2: " + QString::fromStdString(OperatorFile("Ivanov").string()) + " keeps its own setting"),
                  c.answer == QMessageBox::No);
        EXPECT_FALSE(f.CopyFailed);
        form.reset();
    }
}

// The files are chosen in the open lists with the mouse and with the arrows and Enter: each list
// shows and copies into the file taken, not the one chosen before.
TEST_F(ManagerDialog, TheFilesClickedOrEnteredInTheListsAreTheOnesUsed) {
    TForm_ManagerTests& f = Open();
    ASSERT_TRUE(test::ClickListItem(f.Target_List, 1));  // Ivanov
    EXPECT_EQ(f.TargetFile, OperatorFile("Ivanov").string());
    EXPECT_EQ(Items(f.OUT_Box), (std::vector<std::string>{"Beta"}));
    ASSERT_TRUE(test::EnterListItem(f.Source_List, 1));  // Ivanov's own file as the source
    EXPECT_EQ(f.SourceFile, OperatorFile("Ivanov").string());
    EXPECT_EQ(Items(f.IN_Box), (std::vector<std::string>{"Beta"}));
    ASSERT_TRUE(test::EnterListItem(f.Source_List, 0));  // the guest's
    EXPECT_EQ(Items(f.IN_Box), (std::vector<std::string>{"Alpha", "Beta"}));

    chosenSave = QString::fromStdString((dir / "picked").string());
    ASSERT_TRUE(test::ClickListItem(f.Target_List, f.ToFileEntry()));
    EXPECT_EQ(f.TargetFile, (dir / "picked.ini").string());
    f.IN_Box->item(0)->setCheckState(Qt::Checked);
    QTest::mouseClick(f.Copy_Test, Qt::LeftButton);
    EXPECT_EQ(test::ReadFileBytes(dir / "picked.ini"), Crlf(Section("Alpha")));
    EXPECT_EQ(test::ReadFileBytes(OperatorFile("Ivanov")), Crlf(Section("Beta", "v1.0", "Method_Analysis=0\n")));
}

TEST_F(ManagerDialog, ImportModeOpensOnTheFileWithEverySectionChosen) {
    const std::filesystem::path group = dir / "group.ini";
    test::WriteFileBytes(group, Crlf(Section("Gamma") + Section("Delta")));
    TForm_ManagerTests& f = Open(true, group.string());
    EXPECT_EQ(f.Source_List->currentIndex(), f.FromFileEntry());
    EXPECT_EQ(f.Target_List->currentIndex(), f.ForAllUsersEntry());
    EXPECT_EQ(f.SourceFile, group.string());
    ASSERT_EQ(f.IN_Box->count(), 2);
    EXPECT_TRUE(f.Timer2->isActive());  // its tick chooses every section
    f.Timer2Timer();
    EXPECT_EQ(f.IN_Box->item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(f.Copy_ALLTest->isVisible());
    f.Copy_ALLTestClick();
    for (const auto& file : {Guest(), OperatorFile("Ivanov"), OperatorFile("Petrov")})
        EXPECT_NE(test::ReadFileBytes(file).find("[Gamma v1.0]"), std::string::npos) << file;
    ASSERT_FALSE(ReadTestsFile(context).Failed);
    EXPECT_EQ(Count_Test, 4);
}

}  // namespace
}  // namespace lumora::ui
