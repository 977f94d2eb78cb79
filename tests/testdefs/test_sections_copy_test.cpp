/*
 * Runs CopyTestFileSections on real files in a temporary folder and checks which sections of a
 * source file end up in a target tests file, and with what message. Most tests follow one path:
 * write the target, keep its bytes, write the source, run the copy, then compare the target byte
 * for byte with the old bytes plus the text expected to be appended. Several then read the target
 * back through the program's own reader, so that a copy which looks right as text must also load.
 * The Copy fixture holds the folder, the source path and the scripted answers for sections the
 * target already has. The last test checks the writer's output directly, with no copy made.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "testdefs/signing_support.h"
#include "testdefs/test_editor_load.h"
#include "testdefs/test_kinds.h"
#include "testdefs/test_sections_copy.h"
#include "testdefs/tests_file_support.h"
#include "testdefs/tests_file_writer.h"

namespace lumora {
namespace {

using test::TestsFolder;

// Expected text goes through the same conversion as the source files written here, since the
// comparisons are of bytes, line ends included.
std::string Crlf(const std::string& text) { return test::Crlf1251(text); }
std::string Section(const std::string& name, const std::string& version = "v1.0", const std::string& extra = {}) {
    return test::TestSection(name, version, extra);
}

// Short, distinct texts, so that a check on a message shows which of them was used. In
// SameTestTwice_str, %1 takes the heading of the section kept and %2 that of the repeated one.
SectionCopyTexts Texts() {
    SectionCopyTexts t;
    t.Test_Limit_str = "Limit:";
    t.OnlyRead_str = "read only";
    t.SameTestTwice_str = "Twice: %1 and %2.";
    t.NothingCopied_str = "Nothing was copied.";
    return t;
}

// One copy run with its own folder. Each case makes a new one, so neither files nor recorded
// questions pass from one case to the next.
struct Copy {
    TestsFolder f;
    // Built from f.dir, so f has to stay declared before it: members are initialized in order of
    // declaration.
    std::filesystem::path source = f.dir / "group.ini";
    std::vector<std::string> asked;
    std::vector<ExistingSectionAnswer> answers;

    // An empty chosen list takes every section of the source; otherwise it holds one flag per
    // section, in source order. Limit is left at the request's default, so the limit test builds
    // its own request.
    SectionCopyResult Run(const std::vector<bool>& chosen = {}, bool mustExist = false) {
        SectionCopyRequest request;
        request.Target = f.File();
        request.TargetMustExist = mustExist;
        request.AskExisting = [this](const CheckedSection& s) {
            asked.push_back(s.Raw.Name);
            // Answers are used up from the front, one per question. A test that sets none gets
            // Skip, which leaves the target's section as it was.
            if (answers.empty()) return ExistingSectionAnswer::Skip;
            const auto a = answers.front();
            answers.erase(answers.begin());
            return a;
        };
        return CopyTestFileSections(source, chosen, request, f.context, Texts());
    }
};

TEST(TestSectionsCopy, UnsoundSourcesAreRefusedWithFileAndLineAndNothingIsWritten) {
    struct Case {
        const char* what;
        std::string group;
        std::string expected;  // part of the message
    };
    const std::vector<Case> cases = {
        {"zero byte", Section("A") + std::string("[B v1.0]\nName_Test=B\0x\n", 23), "line 8 (section [B v1.0])"},
        {"unclosed heading", Section("A") + "[B v1.0\nName_Test=B\n", "line 7"},
    };
    for (const auto& c : cases) {
        Copy copy;
        copy.f.WriteText(Section("Old"));
        const std::string before = test::ReadFileBytes(copy.f.File());
        test::WriteFileBytes(copy.source, Crlf(c.group));
        const SectionCopyResult r = copy.Run();
        EXPECT_TRUE(r.Refused) << c.what;
        EXPECT_NE(r.Message.find(copy.source.string()), std::string::npos) << c.what << ": " << r.Message;
        EXPECT_NE(r.Message.find(c.expected), std::string::npos) << c.what << ": " << r.Message;
        EXPECT_NE(r.Message.find("Nothing was copied."), std::string::npos) << c.what;
        EXPECT_EQ(test::ReadFileBytes(copy.f.File()), before) << c.what;
    }
}

// A section the reader could not read back is left out by name; the sections around it are
// taken, and the file reads back with them.
TEST(TestSectionsCopy, SectionsTheReaderCannotReadBackAreLeftOutByNameAndTheRestIsTaken) {
    struct Case {
        const char* what;
        std::string bad;
        std::string expected;  // part of the message naming the section
    };
    // Both messages give the line of the section's heading, 7, after the six lines of "First". For
    // Count_tubes that is not the key's own line, which is three further down.
    const std::vector<Case> cases = {
        {"tube count the record cannot hold", "[G v1.0]\nName_Test=G\nType_Analysis=1792\nCount_tubes=999999\n\n",
         "line 7: section [G v1.0], key \"Count_tubes\""},
        {"section without a name", "[]\nName_Test=X\n\n", "line 7 (section [])"},
    };
    for (const auto& c : cases) {
        Copy copy;
        copy.f.WriteText(Section("Old"));
        const std::string before = test::ReadFileBytes(copy.f.File());
        test::WriteFileBytes(copy.source, Crlf(Section("First") + c.bad + Section("Last")));
        const SectionCopyResult r = copy.Run();
        ASSERT_TRUE(r.Written) << c.what << ": " << r.Message;
        EXPECT_EQ(r.Appended, 2) << c.what;
        ASSERT_EQ(r.LeftOut.size(), 1u) << c.what;
        EXPECT_NE(r.Message.find(copy.source.string()), std::string::npos) << c.what << ": " << r.Message;
        EXPECT_NE(r.Message.find(c.expected), std::string::npos) << c.what << ": " << r.Message;
        // "First" and "Last" must follow each other directly, with nothing of the section between
        // them left behind.
        EXPECT_EQ(test::ReadFileBytes(copy.f.File()), before + Crlf(Section("First") + Section("Last"))) << c.what;
    }
}

// A long manual or settings text, and a long section name, are what the reader reads like
// any other: the copy takes them, and the program's read of the target gives them back whole.
TEST(TestSectionsCopy, LongLinesAndLongSectionNamesAreTakenAsTheReaderReadsThem) {
    const std::string manual(40000, 'x');
    const std::string longName(300, 'N');
    Copy copy;
    copy.f.WriteText(Section("Old"));
    const std::string before = test::ReadFileBytes(copy.f.File());
    const std::string group = Section("A", "v1.0", "Manual_Test=" + manual + "\n") + "[" + longName + " v1.0]\nName_Test=" +
                              longName + "\nVersion_Test=v1.0\n\n";
    test::WriteFileBytes(copy.source, Crlf(group));
    const SectionCopyResult r = copy.Run();
    ASSERT_TRUE(r.Written) << r.Message;
    EXPECT_TRUE(r.LeftOut.empty()) << r.Message;
    EXPECT_EQ(r.Appended, 2);
    EXPECT_EQ(test::ReadFileBytes(copy.f.File()), before + Crlf(group));
    const TestsFileReadResult read = copy.f.Read();
    ASSERT_FALSE(read.Failed) << read.Error;
    ASSERT_EQ(copy.f.count, 3);
    // The table is not in file order: "Old" comes first in the file, yet the appended "A" and the
    // long name are read into places 0 and 1.
    EXPECT_EQ(copy.f.table[0].Name_Test, "A");
    EXPECT_EQ(copy.f.table[0].Manual_Test, manual);
    EXPECT_EQ(copy.f.table[0].Damage, "");
    EXPECT_EQ(copy.f.table[1].Name_Test, longName);
}

// Keys the reader does not know, or that belong to another kind, travel with their section as
// the source holds it; the reader passes over them.
TEST(TestSectionsCopy, KeysTheReaderDoesNotKnowTravelWithTheirSection) {
    // An unknown or foreign key, a command-like key, a line without "=" and a line without a key:
    // each must reach the target unchanged and leave the record's Damage empty.
    const std::vector<std::string> extras = {"HPV_Tube_1=a;b;\n", "Run_Command=rm\n", "garbage\n", "=value\n"};
    for (const auto& extra : extras) {
        Copy copy;
        copy.f.WriteText(Section("Old"));
        const std::string before = test::ReadFileBytes(copy.f.File());
        test::WriteFileBytes(copy.source, Crlf(Section("Kit", "v1.0", extra)));
        const SectionCopyResult r = copy.Run();
        ASSERT_TRUE(r.Written) << extra << r.Message;
        EXPECT_FALSE(r.Partial()) << extra;
        EXPECT_EQ(test::ReadFileBytes(copy.f.File()), before + Crlf(Section("Kit", "v1.0", extra))) << extra;
        ASSERT_FALSE(copy.f.Read().Failed) << extra;
        ASSERT_EQ(copy.f.count, 2) << extra;
        EXPECT_EQ(copy.f.table[0].Name_Test, "Kit");
        EXPECT_TRUE(copy.f.table[0].Damage.empty()) << extra;
    }
}

TEST(TestSectionsCopy, ChosenSectionsAreAppendedLineForLineAndSignaturesStayValid) {
    Copy copy;
    // The certificate lies in the target's folder, and the section is signed with the same key, so
    // reading the target can verify the signature.
    test::WriteFileBytes(copy.f.dir / "pubkey.cer", test::MakeCertificatePem(test::SharedRsaKey(), -1, 365));
    copy.f.WriteText(Section("Old"));
    // placeholder
    const std::string before = test::ReadFileBytes(copy.f.File());
    // A signed section as a kit maker ships it: blanks around "=", a comment line.
    const std::string hash = test::SignLines(test::SharedRsaKey(), {"Name_Test=Kit", "Version_Test=v2.0",
                                                                     "Type_Analysis=0"});
    // The signed lines have no blanks around "=" and leave out the heading and the comment, so the
    // signature holds for this looser text as well. The section ends without a blank line, which
    // lets the check below show that the copy puts one before the next heading.
    const std::string signedSection = "[Kit v2.0]\nName_Test = Kit\n; shipped\nVersion_Test=v2.0\nType_Analysis=0\nhash=" +
                                      hash + "\n";
    test::WriteFileBytes(copy.source, Crlf(Section("Skipped") + signedSection + Section("Last")));

    const SectionCopyResult r = copy.Run({false, true, true});
    ASSERT_TRUE(r.Written) << r.Message;
    EXPECT_EQ(r.Appended, 2);
    const std::string after = test::ReadFileBytes(copy.f.File());
    // Has to be an ASSERT: if the file came out shorter than before, the substr on the next line
    // would throw instead of reporting a failure.
    ASSERT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(after.substr(before.size()), Crlf(signedSection + "\n" + Section("Last")));

    ASSERT_FALSE(copy.f.Read().Failed);
    ASSERT_EQ(copy.f.count, 3);
    EXPECT_EQ(copy.f.table[0].Name_Test, "Kit");
    EXPECT_EQ(copy.f.table[0].Sign_State, SignVerified);
}

// Group order is Old, Renamed, New, and only the first two are asked about, since the target has
// no "New". The group's "Old" carries Method_Analysis=0 while the target's own reads as 1, which
// tells the two apart after the copy.
TEST(TestSectionsCopy, ATestTheTargetHoldsIsReplacedSkippedOrStopsTheCopy) {
    // "Old" is taken by heading, "Other" by its name and version under another heading.
    const std::string group = Section("Old", "v1.0", "Method_Analysis=0\n") +
                              "[Renamed]\nName_Test=Other\nVersion_Test=v1.0\n\n" + Section("New");
    struct Case {
        std::vector<ExistingSectionAnswer> answers;
        std::vector<std::string> tests;  // names in the file after the copy, in file order
        int methodOfOld;
    };
    using A = ExistingSectionAnswer;
    // A replaced section leaves its old place and is appended, so Keep moves to the front in the
    // first case. Stop ends the copy before "New" is reached, but it is not a refusal.
    const std::vector<Case> cases = {
        {{A::Replace, A::Replace}, {"Keep", "Old", "Other", "New"}, 0},
        {{A::Skip, A::Skip}, {"Old", "Other", "Keep", "New"}, 1},
        {{A::Skip, A::Stop}, {"Old", "Other", "Keep"}, 1},
    };
    for (const auto& c : cases) {
        Copy copy;
        copy.f.WriteText(Section("Old") + Section("Other") + Section("Keep"));
        test::WriteFileBytes(copy.source, Crlf(group));
        copy.answers = c.answers;
        const SectionCopyResult r = copy.Run();
        EXPECT_FALSE(r.Refused) << r.Message;
        // Questions come in source order and carry the source's heading, so the test named "Other"
        // is asked about as "Renamed".
        EXPECT_EQ(copy.asked, (std::vector<std::string>{"Old v1.0", "Renamed"}));
        const RawSections file = SplitRawSections(test::ReadFileBytes(copy.f.File()));
        std::vector<std::string> names;
        // The line after the heading is Name_Test=..., and its first 10 characters are the key
        // with the "=".
        for (const auto& s : file.Sections) names.push_back(s.Lines.size() > 1 ? s.Lines[1].substr(10) : "");
        EXPECT_EQ(names, c.tests);
        ASSERT_FALSE(copy.f.Read().Failed);
        for (int i = 0; i < copy.f.count; ++i)
            if (copy.f.table[i].Name_Test == "Old") {
                EXPECT_EQ(copy.f.table[i].Method_Analysis, c.methodOfOld);
            }
    }
}

// The two sections have different headings but the same name and version, and that makes them one
// test. The first is kept; the second is reported in LeftOut and does not count as appended.
TEST(TestSectionsCopy, ATestTwiceInTheSourceIsTakenOnce) {
    Copy copy;
    copy.f.WriteText(Section("Old"));
    const std::string before = test::ReadFileBytes(copy.f.File());
    test::WriteFileBytes(copy.source, Crlf(Section("A") + "[A again]\nName_Test=A\nVersion_Test=v1.0\n\n" + Section("B")));
    const SectionCopyResult r = copy.Run();
    ASSERT_TRUE(r.Written) << r.Message;
    EXPECT_EQ(r.Appended, 2);
    EXPECT_EQ(r.LeftOut, (std::vector<std::string>{"Twice: A v1.0 and A again."}));
    EXPECT_EQ(test::ReadFileBytes(copy.f.File()), before + Crlf(Section("A") + Section("B")));
}

// The copy takes sections up to the limit, says so with the limit text and the first section
// it left out, and writes what it took: the manager keeps the target's sections (every one it
// lists) below 384, the group import the target's tests at 384 at most. A section past the
// limit is not asked about.
TEST(TestSectionsCopy, TheCopyStopsAtTheLimitAndWritesWhatItTookBefore) {
    struct Case {
        const char* what;
        CopyLimit limit;
        int targetTests;
        bool targetForms;          // the target holds "#ReportForms"
        std::vector<std::string> group;
        int appended;
        std::string leftOut;       // the first section not taken, empty when all were
    };
    // With ListedSections, 380 takes N0 to N2 and stops at 383, as N3 would make 384. The report
    // forms count there: 382 tests and the forms are already 383. With Tests, 383 takes N0 to
    // reach 384 and N1 is left out; the forms do not count. T0 is in the target already, but it
    // stands after the first section left out, so it must not be asked about.
    const std::vector<Case> cases = {
        {"manager, 380 sections", CopyLimit::ListedSections, 380, false, {"N0", "N1", "N2", "N3", "T0"}, 3, "N3 v1.0"},
        {"manager, 383 sections with the report forms", CopyLimit::ListedSections, 382, true, {"N0"}, 0, "N0 v1.0"},
        {"import, 383 tests", CopyLimit::Tests, 383, false, {"N0", "N1", "T0"}, 1, "N1 v1.0"},
        {"import, the target's report forms are no test", CopyLimit::Tests, 383, true, {"N0"}, 1, ""},
    };
    for (const auto& c : cases) {
        Copy copy;
        std::string target = c.targetForms ? "[#ReportForms]\nhla2=x\n\n" : "";
        for (int i = 0; i < c.targetTests; ++i) target += Section("T" + std::to_string(i));
        copy.f.WriteText(target);
        const std::string before = test::ReadFileBytes(copy.f.File());
        std::string group, taken;
        for (size_t i = 0; i < c.group.size(); ++i) {
            group += Section(c.group[i]);
            // The limit cuts the group off at one point, so what was taken is its first c.appended
            // sections.
            if (static_cast<int>(i) < c.appended) taken += Section(c.group[i]);
        }
        test::WriteFileBytes(copy.source, Crlf(group));
        SectionCopyRequest request;
        request.Target = copy.f.File();
        request.Limit = c.limit;
        request.AskExisting = [&](const CheckedSection& s) {
            copy.asked.push_back(s.Raw.Name);
            // Not expected to be called: the check that asked is empty fails if T0 gets this far.
            return ExistingSectionAnswer::Replace;
        };
        const SectionCopyResult r = CopyTestFileSections(copy.source, {}, request, copy.f.context, Texts());
        EXPECT_FALSE(r.Refused) << c.what;
        EXPECT_TRUE(copy.asked.empty()) << c.what;
        EXPECT_EQ(r.Appended, c.appended) << c.what;
        EXPECT_EQ(r.LimitReached, !c.leftOut.empty()) << c.what;
        if (!c.leftOut.empty()) {
            EXPECT_NE(r.Message.find("Limit: 384\r\n[" + c.leftOut + "]"), std::string::npos) << c.what << ": " << r.Message;
        }
        const std::string after = test::ReadFileBytes(copy.f.File());
        if (c.appended == 0) {
            EXPECT_EQ(after, before) << c.what;
            EXPECT_NE(r.Message.find("Nothing was copied."), std::string::npos) << c.what;
            continue;
        }
        EXPECT_EQ(after, before + Crlf(taken)) << c.what;
        ASSERT_FALSE(copy.f.Read().Failed) << c.what;
        EXPECT_EQ(copy.f.count, c.targetTests + c.appended) << c.what;
        // Even a target filled to 384 tests must load without a section being passed over.
        EXPECT_EQ(copy.f.context.IgnoredTestSections, 0) << c.what;
    }
}

// Three targets: one without write permission, one whose heading is not closed, and one that does
// not exist. The first two must keep their bytes. The missing one is refused and not created while
// the request demands that it exist; the same copy without that demand then creates it.
TEST(TestSectionsCopy, TargetsThatCannotTakeTheCopyAreLeftAlone) {
    Copy readOnly;
    readOnly.f.WriteText(Section("Old"));
    test::WriteFileBytes(readOnly.source, Crlf(Section("New")));
    ::chmod(readOnly.f.File().c_str(), 0444);
    const SectionCopyResult r = readOnly.Run();
    EXPECT_TRUE(r.Refused);
    EXPECT_NE(r.Message.find(readOnly.f.File().string() + " - read only"), std::string::npos) << r.Message;
    ::chmod(readOnly.f.File().c_str(), 0644);
    EXPECT_EQ(test::ReadFileBytes(readOnly.f.File()), Crlf(Section("Old")));

    Copy damaged;
    test::WriteFileBytes(damaged.f.File(), std::string("[A v1.0\r\nName_Test=A\r\n"));
    test::WriteFileBytes(damaged.source, Crlf(Section("New")));
    EXPECT_TRUE(damaged.Run().Refused);
    EXPECT_EQ(test::ReadFileBytes(damaged.f.File()), std::string("[A v1.0\r\nName_Test=A\r\n"));

    Copy missing;
    test::WriteFileBytes(missing.source, Crlf(Section("New")));
    EXPECT_TRUE(missing.Run({}, true).Refused);
    EXPECT_FALSE(std::filesystem::exists(missing.f.File()));
    // A target that may be new is created with the copy.
    EXPECT_TRUE(missing.Run().Written);
    EXPECT_EQ(test::ReadFileBytes(missing.f.File()), Crlf(Section("New")));
}

// Every kind's own file, as the writer makes it, passes the checks of a copy.
TEST(TestSectionsCopy, SectionsTheWriterMakesPassTheChecks) {
    TestsFolder f;
    const int32_t kinds[] = {0,      1,      0x10,   0x10000, 0x200,  0x300,  0x310,  0x500,  0x400,  0x410,
                             0x600,  0x700,  0x1000, 0x2000,  0x3000, 0x4000, 0x5000, 0x6000, 0x20000, 0x30000};
    int n = 0;
    for (int32_t kind : kinds) {
        TEST_INFO& t = f.table[n];
        // Assigns the whole record, so it has to come before the single fields below, which it
        // would otherwise overwrite.
        t = MakeExampleTest(f.context.Texts, f.context.GlobalPreference);
        // The kind is written in decimal, which keeps the names distinct and gives 0x10 the name
        // K16 that the multi-test below lists.
        t.Name_Test = "K" + std::to_string(kind);
        t.Type_Analysis = kind;
        // The second lowest byte is the number of standards, so this asks for 3 where the example
        // test has 0x20, that is 32.
        t.Type_Pump = 0x0222030F;
        t.Names_Comments = "a\r\nb\r\n";
        t.hash = "AB";
        t.no_sign = "Name_Program;";
        // The pointer is null for kinds that have no tube names, and those are left without any.
        if (PackageTubeNamesOf(t)) *PackageTubeNamesOf(t) = "a;b;c;d;\r\ne;f;g;h;\r\n";
        if (kind == TestKind::CpAll) t.CpAll.Tube_ProgNames = "p;p;p;p;p;\r\n";
        ++n;
    }
    TEST_INFO& multi = f.table[n++];
    multi.Name_Test = "M";
    multi.Multi_Test = true;
    multi.Multi_Text = "K0\r\nK16\r\n";
    ReportFormsList forms = {{"hla2", "abc"}};
    bool lossy = false;
    const std::string bytes = BuildTestsFileBytes(f.table, n, forms, f.context, lossy);
    const auto sections = CheckSectionsForCopy(bytes, "own.ini", f.context);
    // The 20 kinds and the multi-test make n 21; the report forms are written as a section of
    // their own, which makes 22.
    EXPECT_EQ(static_cast<int>(sections.size()), n + 1);
}

}  // namespace
}  // namespace lumora
