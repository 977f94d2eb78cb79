/*
 * Checks the steps around a test editor: which page a test opens on, what is checked before
 * accepting, and how edits get back into the tests file. Edits are made on a working copy taken
 * with CopyTestsForEditing, and CommitTestEdits writes that copy to disk and then into the live
 * table and context. A refused or failed commit must leave the file, the live data and the working
 * copy as they were. The commit tests run on a real file in a test folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "testdefs/report_library.h"
#include "testdefs/test_editor.h"
#include "testdefs/test_kinds.h"
#include "tests_file_support.h"

namespace lumora {
namespace {

using test::TestsFolder;

TEST(TestEditor, PagesOfKindsAndTests) {
    const std::pair<int32_t, int> cases[] = {
        {TestKind::Qualitative, TestEditorPage::Single}, {TestKind::Quantitative, TestEditorPage::Single},
        {TestKind::SnpMelting, TestEditorPage::Single},  {0x30, TestEditorPage::Single},
        {TestKind::Biocenose, TestEditorPage::Biocenose}, {TestKind::Hla, TestEditorPage::Package},
        {TestKind::Rhd, TestEditorPage::Package},        {TestKind::CpAllMy, TestEditorPage::Package},
        {TestKind::CpAll, TestEditorPage::CpAll},
    };
    for (const auto& [kind, page] : cases) EXPECT_EQ(PageOfKind(kind), page) << kind;
    // The multi-test flag outranks the kind: this test would otherwise open on the CpAll page.
    TEST_INFO multi;
    multi.Multi_Test = true;
    multi.Type_Analysis = TestKind::CpAll;
    EXPECT_EQ(PageOfTest(multi), TestEditorPage::Multi);
    EXPECT_EQ(ProgramImageTarget(TestEditorPage::Package), 5);
}

TEST(TestEditor, OkChecksTestsWithoutProgramAndStandardsWithoutConcentrations) {
    TestTable table;
    table[0].Name_Test = "A";
    table[1].Name_Test = "M";
    table[1].Multi_Test = true;  // a multi-test has no program of its own
    table[2].Name_Test = "B";
    // A program of spaces alone counts as no program, so B is reported along with A.
    table[2].Text_Program = "   ";
    table[3].Name_Test = "C";
    table[3].Text_Program = "XPRG 0 35;XSAV C;";
    const auto names = TestsWithoutProgram(table, 4);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
    TestEditorTexts texts;
    texts.ProgramIsAbsent_str_0 = "No program:";
    texts.ProgramIsAbsent_str_1 = "!";
    EXPECT_EQ(ProgramAbsentMessage(texts, names), "No program: A,B!");

    TEST_INFO t;
    EXPECT_TRUE(StandardConcentrationsAllZero(t, 3));
    // The first index is the channel and the second the standard. Standard 2 lies within a count
    // of 3 but outside a count of 2, so the same value changes just one of the two answers.
    t.Conc_Standart[4][2] = 1e-3;  // any channel counts
    EXPECT_FALSE(StandardConcentrationsAllZero(t, 3));
    EXPECT_TRUE(StandardConcentrationsAllZero(t, 2));

    // With no text loaded, a built-in sentence is used; otherwise the loaded text follows the
    // method name.
    EXPECT_EQ(MethodAbsentMessage(texts, "quality"), "Method: quality is absent!");
    texts.MethodIsAbsent_str = "is not installed";
    EXPECT_EQ(MethodAbsentMessage(texts, "quality"), "quality is not installed");
}

TEST(TestEditor, CpAllTubeNamesTranslatedByTheNameList) {
    // The list reads program name = tube name, so the lookup goes from right to left. A name
    // without an entry becomes a dash, which keeps the later channels in place.
    EXPECT_EQ(TranslateCpAllTubeNames("A;B;\r\nC;\r\n", "p1=A;p2=C"), "p1;-;\r\np2;\r\n");
    EXPECT_EQ(TranslateCpAllTubeNames("a;\r\n", "p1=A;"), "p1;\r\n");  // without regard to case
    EXPECT_EQ(TranslateCpAllTubeNames("A;B;\r\n", ""), "-;-;\r\n");
    // Entries with nothing before the equals sign, or without one, are skipped, so the later p2
    // entry supplies the match. Spaces around both sides are ignored.
    EXPECT_EQ(TranslateCpAllTubeNames("A;\r\n", "=A;p2 = A ;bad"), "p2;\r\n");
}

// A program folder whose file holds the tests named, each with a program.
struct EditorFolder : TestsFolder {
    explicit EditorFolder(const std::vector<std::string>& names) {
        std::string text;
        for (const auto& n : names) text += "[" + n + " v1]\nName_Test=" + n + "\nText_Program=XPRG 0 35;XSAV P;\n\n";
        WriteText(text);
        // A constructor cannot use the ASSERT macros, because they return from the function, so a
        // failed read is only recorded here.
        EXPECT_FALSE(Read().Failed);
    }
};

TEST(TestEditor, CommitWritesTheWorkingTestsAndTheReportForms) {
    EditorFolder f({"A", "B", "C"});
    TestTable working;
    int32_t workingCount = 0;
    CopyTestsForEditing(f.table, f.count, working, workingCount);
    ASSERT_EQ(workingCount, 3);
    working[1].Manual_Test = "edited";
    // Entries move down by one: B, edited at index 1, is now at index 0. The count, not the
    // table's content, tells where the list ends.
    ASSERT_TRUE(DeleteTestAt(working, workingCount, 0));
    ASSERT_EQ(workingCount, 2);
    EXPECT_EQ(working[0].Name_Test, "B");
    EXPECT_EQ(working[2].Name_Test, "C");  // the old last entry stays beyond the count

    const auto r = CommitTestEdits(f.context, f.table, f.count, working, workingCount, {{"hla2", "QUJD"}}, nullptr);
    ASSERT_TRUE(r.Written) << r.Message;
    ASSERT_EQ(f.count, 2);
    EXPECT_EQ(f.table[0].Name_Test, "B");
    EXPECT_EQ(f.table[0].Manual_Test, "edited");
    EXPECT_EQ(f.table[1].Name_Test, "C");
    EXPECT_EQ(f.context.ReportFormList, (ReportFormsList{{"hla2", "QUJD"}}));
    const std::string bytes = test::ReadFileBytes(f.File());
    EXPECT_EQ(bytes.find("[A v1"), std::string::npos);
    // The fixture wrote bare line feeds, so the CRLF here shows that the commit produced this
    // section.
    EXPECT_NE(bytes.find("[#ReportForms]\r\nhla2=QUJD\r\n"), std::string::npos);
}

TEST(TestEditor, RefusedOrFailedCommitChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(TestsFolder&)> spoil;
        bool changedOnDisk;
    };
    const Case cases[] = {
        {"changed on disk",
         [](TestsFolder& f) { f.WriteText("[A v1]\nName_Test=A\n\n[Z v1]\nName_Test=Z\n"); }, true},
        {"read only", [](TestsFolder& f) { ::chmod(f.File().c_str(), 0444); f.context.ReadStamp = platform::StatFile(f.File()); }, false},
    };
    for (const auto& c : cases) {
        EditorFolder f({"A", "B"});
        TestTable working;
        int32_t workingCount = 0;
        CopyTestsForEditing(f.table, f.count, working, workingCount);
        working[0].Volume_Pump = 77;
        c.spoil(f);
        // The snapshots are taken after the spoiling step, since that step itself changes the file
        // or the stamp; the comparison must cover the commit alone.
        const std::string onDisk = test::ReadFileBytes(f.File());
        const TestTable before = f.table;
        const TestsFileContext contextBefore = f.context;
        const auto r = CommitTestEdits(f.context, f.table, f.count, working, workingCount, {{"x", "y"}}, nullptr);
        ::chmod(f.File().c_str(), 0644);
        EXPECT_FALSE(r.Written) << c.name;
        EXPECT_FALSE(r.Message.empty()) << c.name;
        EXPECT_EQ(r.ChangedOnDisk, c.changedOnDisk) << c.name;
        EXPECT_EQ(test::ReadFileBytes(f.File()), onDisk) << c.name;
        EXPECT_EQ(f.count, 2) << c.name;
        EXPECT_TRUE(f.table[0] == before[0]) << c.name;
        EXPECT_EQ(f.context.ReportFormList, contextBefore.ReportFormList) << c.name;
        EXPECT_EQ(f.context.ReadStamp, contextBefore.ReadStamp) << c.name;
        EXPECT_EQ(working[0].Volume_Pump, 77) << c.name;  // the edits stay for another try
    }
}

TEST(TestEditor, ChangedFileIsReplacedWhenTheUserAgrees) {
    EditorFolder f({"A"});
    TestTable working;
    int32_t workingCount = 0;
    CopyTestsForEditing(f.table, f.count, working, workingCount);
    working[0].Manual_Test = "mine";
    f.WriteText("[Z v1]\nName_Test=Z\n");
    // The first try only reports the conflict and returns the stamp of the file it found. Passing
    // that stamp back ties the user's consent to that state of the file.
    const auto asked = CommitTestEdits(f.context, f.table, f.count, working, workingCount, {}, nullptr);
    ASSERT_TRUE(asked.ChangedOnDisk);
    const auto r = CommitTestEdits(f.context, f.table, f.count, working, workingCount, {}, nullptr,
                                   {true, asked.DiskStamp});
    ASSERT_TRUE(r.Written) << r.Message;
    ASSERT_EQ(f.count, 1);
    // The working copy replaces the file as a whole; test Z, written by someone else in between,
    // is not merged in.
    EXPECT_EQ(f.table[0].Name_Test, "A");
    EXPECT_EQ(f.table[0].Manual_Test, "mine");
}

TEST(TestEditor, CpAllTubeNamesTranslatedOnCommitOnlyWithTheLibrary) {
    EditorFolder f({"Q"});
    TestTable working;
    int32_t workingCount = 0;
    CopyTestsForEditing(f.table, f.count, working, workingCount);
    TEST_INFO& q = working[0];
    q.Type_Analysis = TestKind::CpAll;
    q.CpAll.CpALL_progMethod = "quality";
    q.CpAll.Tube_Names = "chlamydia;IC;Other;\r\n";
    q.CpAll.Tube_ProgNames = "old;\r\n";

    // Without the library there is no name list to translate with, so the stored program names
    // stay instead of turning into dashes.
    ASSERT_TRUE(CommitTestEdits(f.context, f.table, f.count, working, workingCount, {}, nullptr).Written);
    EXPECT_EQ(f.table[0].CpAll.Tube_ProgNames, "old;\r\n");

    std::string error;
    const auto library = ReportLibrary::Load(std::filesystem::path(LUMORA_TEST_PLUGIN_DIR) / "plugins_full" /
                                                 LUMORA_REPORT_LIBRARY_FILE, &error);
    ASSERT_TRUE(library) << error;
    // This second commit needs no new read in between. The translation is made on the committed
    // data, so the working copy keeps its old text.
    ASSERT_TRUE(CommitTestEdits(f.context, f.table, f.count, working, workingCount, {}, library.get()).Written);
    EXPECT_EQ(f.table[0].CpAll.Tube_ProgNames, "QP1;QP1;-;\r\n");
    EXPECT_EQ(working[0].CpAll.Tube_ProgNames, "old;\r\n");
}

TEST(TestEditor, NamesTheFileCannotHoldOrThatCollideAreRefused) {
    // A clash means the same name and version in another entry, compared without regard to case.
    // The entry being renamed supplies the version: hcv in entry 0 becomes "hcv v1.0" and meets
    // entry 1, while HBV in entry 2 carries v2.0 and is free.
    TestTable t;
    t[0].Name_Test = "HBV";
    t[0].Version_Test = "v1.0";
    t[1].Name_Test = "HCV";
    t[1].Version_Test = "v1.0";
    t[2].Name_Test = "HCV";
    t[2].Version_Test = "v2.0";
    TestEditorTexts texts;
    texts.NameExists_str = "exists: %1";
    texts.NameEmpty_str = "empty";
    texts.NameCodePage_str = "cp: %1";
    EXPECT_FALSE(NameRefusal(t, 3, 0, "HBV", texts));  // its own name
    EXPECT_FALSE(NameRefusal(t, 3, 0, "HAV", texts));
    EXPECT_EQ(NameRefusal(t, 3, 0, "hcv", texts).value_or(""), "exists: hcv v1.0");
    EXPECT_FALSE(NameRefusal(t, 3, 2, "HBV", texts));  // another version
    EXPECT_EQ(NameRefusal(t, 3, 0, "  ", texts).value_or(""), "empty");
    // A character that the file's code page lacks could not be read back as typed, so the name is
    // refused before it gets into the table.
    EXPECT_EQ(NameRefusal(t, 3, 0, "Тест✓", texts).value_or(""), "cp: Тест✓");
    EXPECT_FALSE(NameRefusal(t, 1, 0, "HCV", texts));  // entries past the count do not count
}

TEST(TestEditor, MultiTestPreviewOfTheChosenMember) {
    TestTable t;
    t[0].Name_Test = "A";
    t[0].Name_Program = "first";
    t[0].Text_Program = "XPRG 0 35;XSAV first;";
    // A second test with the same name shows that the first match in table order supplies the
    // preview.
    t[1].Name_Test = "A";
    t[1].Name_Program = "second";
    t[2].Name_Test = "N";
    // This text holds no program, so the member is found and labelled but its program name and
    // lines stay empty.
    t[2].Text_Program = "...";
    const std::string a = "A", n = "N", x = "X", lower = "a";
    const MultiTestPreview first = PreviewMultiTestMember(t, 3, &a);
    EXPECT_EQ(first.NameLabel, "(A)");
    EXPECT_EQ(first.ProgramName, "first");
    EXPECT_EQ(first.ProgramLines, "XPRG 0 35\r\nXSAV first\r\n");
    const MultiTestPreview none = PreviewMultiTestMember(t, 3, &n);
    EXPECT_EQ(none.NameLabel, "(N)");
    EXPECT_TRUE(none.ProgramName.empty());
    EXPECT_TRUE(none.ProgramLines.empty());
    EXPECT_TRUE(PreviewMultiTestMember(t, 3, &x).NameLabel.empty());
    EXPECT_TRUE(PreviewMultiTestMember(t, 3, &lower).NameLabel.empty());  // names match exactly
    // A null pointer stands for no member chosen and gives an empty preview, as an unknown name
    // does.
    EXPECT_TRUE(PreviewMultiTestMember(t, 3, nullptr).NameLabel.empty());
    EXPECT_TRUE(PreviewMultiTestMember(t, 0, &a).NameLabel.empty());
}

}  // namespace
}  // namespace lumora
