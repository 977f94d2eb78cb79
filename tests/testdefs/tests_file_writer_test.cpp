/*
 * Checks how WriteTestsFile saves the table and when it refuses to. The content is looked at
 * through Bytes, which builds the file in memory, and the saving itself through TestsFolder, with
 * a read first, since a save compares the file on disk with the state that the context remembers
 * from the last read. A successful save reads the file again, so table, count and signature states
 * seen after it come from the new file. A refusal leaves both the file and the caller's edits
 * alone. The helpers in the middle play a second user and a signing tool.
 */
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "shell/text_lines.h"
#include "signing_support.h"
#include "tests_file_support.h"
#include "testdefs/test_kinds.h"
#include "testdefs/tests_file_writer.h"

namespace lumora {
namespace {

using test::TestsFolder;

std::string Bytes(const TestTable& table, int count, const ReportFormsList& forms = {},
                  const TestsFileContext& context = {}) {
    // Bytes gives UTF-8 so that the expectations can be written as plain text, and drops the note
    // about characters that code page 1251 lacks.
    bool lossy = false;
    return platform::Cp1251ToUtf8(BuildTestsFileBytes(table, count, forms, context, lossy));
}

bool HasLine(const std::string& text, const std::string& line) {
    // Line breaks on both sides make this match whole lines only: "hash=" is not found in
    // "hash=AB". The one put in front lets the first line of the text match too.
    return ("\r\n" + text).find("\r\n" + line + "\r\n") != std::string::npos;
}

TEST(TestsFileWriter, UnchangedTableGivesTheSameBytes) {
    TestsFolder f;
    const std::string golden = test::ReadFileBytes(LUMORA_FIXTURE("mixed_tests.ini"));
    test::WriteFileBytes(f.File(), golden);
    ASSERT_FALSE(f.Read().Failed);
    ASSERT_EQ(f.count, 17);
    const auto w = WriteTestsFile(f.context, f.table, f.count);
    ASSERT_TRUE(w.Written) << w.Message;
    // The fixture has the exact form that the writer produces, so reading and saving it without an
    // edit must not move a single byte.
    EXPECT_EQ(test::ReadFileBytes(f.File()), golden);
    EXPECT_EQ(f.count, 17);

    // Cyrillic in code page 1251, and a free text whose lines stay inside one value.
    const TEST_INFO& hbv = f.table[16];
    EXPECT_EQ(hbv.Name_Test, "Гепатит");
    EXPECT_EQ(hbv.name_rus, "Гепатит B");
    // The middle line looks like a heading. It reads back as part of the text because its line
    // breaks are stored in escaped form within one value.
    EXPECT_EQ(hbv.Manual_Test, "Line one\r\n[not a section]\r\nLine three");
    EXPECT_EQ(f.context.ReportFormList[1], (ReportForms{"Отчёт", "значение"}));
    EXPECT_NE(golden.find(platform::ToCp1251("[Гепатит v2.1]\r\n")), std::string::npos);
}

// A test named only by its heading is saved with a Name_Test line, whose value the reader
// trims of blanks and control characters at its ends: the name is read as the saved file
// gives it back, so that a save renames no test.
TEST(TestsFileWriter, ANameTakenFromItsHeadingIsTheNameItsSaveGivesBack) {
    struct Case {
        std::string heading, name;
    };
    // The first word of the heading is taken and then trimmed at its ends. "E\x01" loses its
    // control character, while in "E\x01x" the character stands inside the name and stays.
    for (const Case& c : {Case{"E\x01 v", "E"}, Case{"E\x1f\x01\x01\tv", "E"}, Case{"E\x01x v", "E\x01x"}}) {
        TestsFolder f;
        test::WriteFileBytes(f.File(), "[" + c.heading + "]\r\n");
        ASSERT_FALSE(f.Read().Failed);
        ASSERT_EQ(f.count, 1);
        EXPECT_EQ(f.table[0].Name_Test, c.name) << c.heading;
        ASSERT_TRUE(WriteTestsFile(f.context, f.table, f.count).Written) << c.heading;
        const std::string saved = test::ReadFileBytes(f.File());
        ASSERT_FALSE(f.Read().Failed);
        EXPECT_EQ(f.table[0].Name_Test, c.name) << c.heading;
        ASSERT_TRUE(WriteTestsFile(f.context, f.table, f.count).Written) << c.heading;
        // The second save gives the bytes of the first, so the name has settled after one round.
        EXPECT_EQ(test::ReadFileBytes(f.File()), saved) << c.heading;
    }
}

TEST(TestsFileWriter, KeysOfEveryTestSection) {
    TestTable table;
    TEST_INFO& t = table[0];
    t.Name_Test = "A";
    t.Version_Test = "v1";
    t.ExportReport = true;
    t.Type_Analysis = TestKind::Quantitative;
    t.Coeff_HCV = 1.0;
    // Asks for 200 standards, more than the 96 that are written at most.
    t.Type_Pump = (200 << 8) | TypePumpStandards;
    t.Name_Standart[0] = "  ";
    TEST_INFO& m = table[1];
    m.Name_Test = "M";
    m.Version_Test = "v1";
    m.Multi_Test = true;
    m.Multi_Text = "A\r\nB\nC";
    // Set only to show that a multi-test is written without it.
    m.hash = "ABCD";
    TestsFileContext ctx;
    const std::string text = Bytes(table, 2, {}, ctx);

    EXPECT_EQ(text.rfind("[A v1]\r\nName_Test=A\r\nVersion_Test=v1\r\nname_rus=\r\n", 0), 0u);
    // The search has to stop before the second section, because that one does contain
    // ExportReport=0.
    const std::string first = text.substr(0, text.find("[M v1]"));
    EXPECT_EQ(first.find("ExportReport"), std::string::npos);  // true: no key
    EXPECT_EQ(first.find("Coeff_HCV"), std::string::npos);     // exactly 1.0: no key
    // A name of blanks only is replaced by a numbered one, counted from 1 while the key counts
    // from 0. This is why Standart_95 goes with the number 96.
    EXPECT_TRUE(HasLine(text, "Standart_0=Стандарт_1 0\t0\t0\t0\t0\t"));
    EXPECT_TRUE(HasLine(text, "Standart_95=Стандарт_96 0\t0\t0\t0\t0\t"));  // at most 96
    EXPECT_EQ(text.find("Standart_96="), std::string::npos);
    EXPECT_TRUE(HasLine(text, "hash="));  // unsigned: an empty hash
    EXPECT_TRUE(HasLine(text, "Name Fluor="));
    // A multi-test section ends with its kind: no analysis keys, no signature.
    EXPECT_TRUE(text.ends_with("[M v1]\r\nName_Test=M\r\nVersion_Test=v1\r\nname_rus=\r\nname_eng=\r\npackages=\r\n"
                               "shell_version=\r\nlib_name=\r\nlib_version=\r\nvalid_till=\r\nprogName=\r\n"
                               "reportSettings=\r\nMulti_Test=1\r\nManual_Test=\r\nExportReport=0\r\n"
                               "Multi_Text=A;B;C\r\nType_MultiTest=0\r\n\r\n"));

    // The count of 200 is still there, but without TypePumpStandards it has no effect.
    table[0].Type_Pump = 200 << 8;  // standards not chosen: none written
    table[0].Coeff_HCV = 2.0;
    const std::string noStandards = Bytes(table, 1);
    EXPECT_EQ(noStandards.find("Standart_"), std::string::npos);
    EXPECT_TRUE(HasLine(noStandards, "Coeff_HCV=2"));
}

TEST(TestsFileWriter, ValueFormsByKind) {
    TestTable table;
    TEST_INFO& n = table[0];
    n.Name_Test = "N";
    n.Version_Test = "v1";
    n.Type_Analysis = TestKind::RelativeNorm;
    n.Coeff_CpBorder = {1, 2, 3, 4, 5};
    TEST_INFO& b = table[1];
    b.Name_Test = "B";
    b.Version_Test = "v1";
    b.Type_Analysis = TestKind::Biocenose;
    // Three comment lines call for four border rows, one more than there are lines, just as the
    // reader expects them.
    b.Names_Comments = "one\r\ntwo\r\nthree";
    // A blank inside a name is written as an underscore and a line break as a semicolon.
    b.Names_Biocenose = "Total mass\r\nLacto";
    b.Biocenose.Max_Scale_Bio = 9.0;
    TEST_INFO& s = table[2];
    s.Name_Test = "S";
    s.Version_Test = "v1";
    s.Type_Analysis = TestKind::SnpTwoDyes;
    s.Level1_Mutation = 2.5;
    TestsFileContext ctx;
    ctx.Texts.Variant_1_str = "Allele_1";
    ctx.Texts.Variant_2_str = "Allele_2";
    ctx.DecimalSeparator = ",";
    const std::string text = Bytes(table, 3, {}, ctx);
    // The blank after the equals sign belongs to the form of this value and is part of what a
    // signature covers only after trimming.
    EXPECT_TRUE(HasLine(text, "Coeff_CpBorder= 1 2 3 4 5"));
    for (int k = 1; k <= 4; ++k)
        EXPECT_NE(text.find("Biocenose_BorderColor_№" + std::to_string(k) + "="), std::string::npos) << k;
    EXPECT_EQ(text.find("Biocenose_BorderColor_№5="), std::string::npos);
    EXPECT_TRUE(HasLine(text, "Names_Biocenose=Total_mass;Lacto"));
    EXPECT_TRUE(HasLine(text, "Names_Comments=one;two;three"));
    // This scale is stored in tenths as a whole number, so 9.0 becomes 90.
    EXPECT_TRUE(HasLine(text, "Max_Scale_Bio=90"));
    // Test S sets no allele names, so they come from the texts of the context.
    EXPECT_TRUE(HasLine(text, "Names_Mutation=Allele_1 Allele_2"));
    EXPECT_TRUE(HasLine(text, "Level1_Mutation=2,5"));  // the system's separator
}

TEST(TestsFileWriter, ReportFormsAlone) {
    TestTable table;
    // Without tests and forms the file is empty; not even the [#ReportForms] heading is written.
    EXPECT_EQ(Bytes(table, 0), "");
    // A key that comes twice is written once, at its first place but with its last value.
    EXPECT_EQ(Bytes(table, 0, {{"hla2", "QUJD"}, {"hla2", "second"}, {"qp", ""}}),
              "[#ReportForms]\r\nhla2=second\r\nqp=\r\n\r\n");
}

TEST(TestsFileWriter, TwoTestsOfOneNameAreRefused) {
    TestsFolder f;
    f.WriteText("[A v1]\nName_Test=A\nVolume_Pump=20\n\n[B v1]\nName_Test=B\n");
    ASSERT_FALSE(f.Read().Failed);
    const std::string before = test::ReadFileBytes(f.File());
    // Section names are compared without regard to case. The read gave test A the default version
    // v1.0, so "a" with "V1.0" asks for the same section, and the reader would drop one of the
    // two.
    f.table[1].Name_Test = "a";
    f.table[1].Version_Test = "V1.0";
    const auto w = WriteTestsFile(f.context, f.table, f.count);
    EXPECT_TRUE(w.Refused);
    EXPECT_EQ(w.Caption, "Внимание!");
    EXPECT_NE(w.Message.find("\"a V1.0\""), std::string::npos) << w.Message;
    EXPECT_EQ(test::ReadFileBytes(f.File()), before);
    EXPECT_EQ(f.table[1].Name_Test, "a");  // the caller's edits stay
}

TEST(TestsFileWriter, MissingFileIsCreatedWithoutTests) {
    TestsFolder f;
    ASSERT_TRUE(f.Read().FileMissing);
    f.context.ReportFormList = {{"hla2", "x"}};
    const auto w = WriteTestsFile(f.context, f.table, f.count);
    ASSERT_TRUE(w.Written) << w.Message;
    // Entry 0 holds the example test from the read, but with a count of 0 it is not saved. Only
    // the report forms are.
    EXPECT_EQ(test::ReadFileBytes(f.File()), "[#ReportForms]\r\nhla2=x\r\n\r\n");
    EXPECT_FALSE(w.Reread.FileMissing);
    EXPECT_EQ(f.count, 0);
}

TEST(TestsFileWriter, FileChangedOnDiskIsNotOverwritten) {
    TestsFolder f;
    f.WriteText("[A v1]\nName_Test=A\n");
    ASSERT_FALSE(f.Read().Failed);
    // Written behind the writer's back, so the context still holds the stamp of the earlier file.
    f.WriteText("[A v1]\nName_Test=A\n\n[Other v1]\nName_Test=Other\n");  // another program
    const std::string theirs = test::ReadFileBytes(f.File());
    f.table[0].Volume_Pump = 50;
    const auto w = WriteTestsFile(f.context, f.table, f.count);
    EXPECT_TRUE(w.Refused);
    EXPECT_NE(w.Message.find("changed by another program"), std::string::npos);
    EXPECT_EQ(test::ReadFileBytes(f.File()), theirs);
    EXPECT_EQ(f.table[0].Volume_Pump, 50);

    std::filesystem::remove(f.File());  // deleted since the read: refused as well
    EXPECT_TRUE(WriteTestsFile(f.context, f.table, f.count).Refused);
    EXPECT_FALSE(std::filesystem::exists(f.File()));

    // A new read brings the context up to date, after which the same edit can be saved.
    f.WriteText("[A v1]\nName_Test=A\n");
    ASSERT_FALSE(f.Read().Failed);
    f.table[0].Volume_Pump = 50;
    ASSERT_TRUE(WriteTestsFile(f.context, f.table, f.count).Written);
    EXPECT_EQ(f.table[0].Volume_Pump, 50);
    // The writer's own save is the file the context knows now.
    EXPECT_TRUE(WriteTestsFile(f.context, f.table, f.count).Written);
}

TEST(TestsFileWriter, ChangedFileIsReplacedOnlyInTheStateTheUserAgreedTo) {
    TestsFolder f;
    f.WriteText("[A v1]\nName_Test=A\n");
    ASSERT_FALSE(f.Read().Failed);
    f.table[0].Volume_Pump = 50;
    f.WriteText("[A v1]\nName_Test=A\n\n[Other v1]\nName_Test=Other\n");
    const auto first = WriteTestsFile(f.context, f.table, f.count);
    ASSERT_TRUE(first.Refused);
    // The refusal hands out the stamp of the file it saw. The caller gives it back with the next
    // attempt to say which state may be replaced.
    ASSERT_TRUE(first.ChangedOnDisk);
    ASSERT_TRUE(first.DiskStamp.has_value());

    // Changed once more while the user was asked: refused again.
    f.WriteText("[A v1]\nName_Test=A\n\n[Third v1]\nName_Test=Third\n");
    const std::string third = test::ReadFileBytes(f.File());
    // The agreement was for the file with [Other v1]. By now the disk has [Third v1], so the old
    // stamp does not match, and this refusal brings a new one.
    const auto stale = WriteTestsFile(f.context, f.table, f.count, {true, first.DiskStamp});
    EXPECT_TRUE(stale.Refused);
    EXPECT_TRUE(stale.ChangedOnDisk);
    EXPECT_EQ(test::ReadFileBytes(f.File()), third);

    const auto replaced = WriteTestsFile(f.context, f.table, f.count, {true, stale.DiskStamp});
    ASSERT_TRUE(replaced.Written) << replaced.Message;
    // The file is replaced and not merged: neither of the other program's tests is in the result.
    ASSERT_EQ(f.count, 1);
    EXPECT_EQ(f.table[0].Volume_Pump, 50);

    // A file deleted since the read is written back with the tests in hand.
    std::filesystem::remove(f.File());
    const auto gone = WriteTestsFile(f.context, f.table, f.count);
    ASSERT_TRUE(gone.ChangedOnDisk);
    // No file, no stamp. An empty stamp passed back below means agreement to exactly this state,
    // that the file is gone.
    EXPECT_FALSE(gone.DiskStamp.has_value());
    ASSERT_TRUE(WriteTestsFile(f.context, f.table, f.count, {true, std::nullopt}).Written);
    ASSERT_EQ(f.count, 1);
    EXPECT_EQ(f.table[0].Name_Test, "A");
}

TEST(TestsFileWriter, DamagedSectionIsWrittenBackAsItStands) {
    TestsFolder f;
    // Count_tubes lies outside 0 to 384, which marks the section as damaged when it is read. Its
    // hash line has to survive the save as well.
    const std::string damaged = "[Gen v1]\nName_Test=Gen\nType_Analysis=1792\nCount_tubes=100000\nTube_1_Names=X;Y;\nhash=AB\n";
    f.WriteText("[Alpha v1]\nName_Test=Alpha\n\n" + damaged);
    ASSERT_FALSE(f.Read().Failed);
    ASSERT_EQ(f.count, 2);
    ASSERT_FALSE(f.table[1].Damage.empty());
    f.table[0].Volume_Pump = 44;
    f.table[1].Volume_Pump = 12;  // a damaged test's fields never reach the file
    const auto w = WriteTestsFile(f.context, f.table, f.count);
    ASSERT_TRUE(w.Written) << w.Message;
    std::string expected = damaged;
    std::string crlf;
    for (char c : expected) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    const std::string bytes = test::ReadFileBytes(f.File());
    // The section is searched for with its original lines in their original order, followed by the
    // empty line that closes it.
    EXPECT_NE(bytes.find(crlf + "\r\n"), std::string::npos) << bytes;
    EXPECT_EQ(f.table[0].Volume_Pump, 44);
    // The file is read again after the save and the section is as bad as before, so the mark comes
    // back.
    EXPECT_FALSE(f.table[1].Damage.empty());
}

TEST(TestsFileWriter, ReadOnlyFileIsRefused) {
    TestsFolder f;
    f.context.Messages.OnlyRead_str = "read only";
    f.WriteText("[A v1]\nName_Test=A\n");
    ASSERT_FALSE(f.Read().Failed);
    ::chmod(f.File().c_str(), 0444);
    // With the stamp taken anew, it is the read-only check that must refuse here and not the one
    // for a changed file.
    f.context.ReadStamp = platform::StatFile(f.File());  // chmod changes no content
    const auto w = WriteTestsFile(f.context, f.table, f.count);
    EXPECT_TRUE(w.Refused);
    EXPECT_EQ(w.Message, f.File().string() + " - read only");
    ::chmod(f.File().c_str(), 0644);
}

// Runs the job in a child process as the user "nobody", with what it reports; nothing when
// this process may not change its user (it is not root).
std::optional<std::pair<int, std::string>> AsAnotherUser(const std::function<std::string()>& job) {
    if (::geteuid() != 0) return std::nullopt;
    int report[2];
    if (::pipe(report) != 0) return std::nullopt;
    // The child works on a copy of the memory. What the job changes there is not seen by the
    // parent, which learns of it through the pipe, the exit status and the files.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        // The order matters: groups and group id go first, because after setuid the process no
        // longer has the right to change them. Status 3 tells a failed switch from a failed job,
        // which gives 1.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        const std::string failure = job();
        // The child then leaves through _exit, which skips the exit handlers and the destructors
        // of the test's objects. Those belong to the parent, which still needs the temporary
        // folders.
        [[maybe_unused]] const ssize_t n = ::write(report[1], failure.data(), failure.size());
        ::_exit(failure.empty() ? 0 : 1);
    }
    ::close(report[1]);
    std::string said;
    char buffer[512];
    // Reading ends when the last write end is closed, which is why the parent closes its own
    // first. It also comes before waitpid, so that a child with a long message cannot get stuck on
    // a full pipe.
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    // After a failed fork there is no writer, the loop above ends at once and the result is
    // nothing.
    if (child < 0 || ::waitpid(child, &status, 0) != child) return std::nullopt;
    // 128 stands for a child that was ended by a signal and so has no exit status.
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : 128, said);
}

// True when every user may pass through the folder and each folder above it.
bool EveryUserCanPassThrough(const std::filesystem::path& folder) {
    for (std::filesystem::path p = folder;; p = p.parent_path()) {
        struct stat st {};
        // The execute bit for others is what allows passing through a folder; the right to list it
        // is not needed.
        if (::stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_IXOTH) == 0) return false;
        // The root is its own parent, which ends the climb.
        if (p == p.parent_path()) return true;
    }
}

// A system folder that every user may reach and this process may write in, for a folder shared
// with another user: the temp folder may be this user's own (0700), which nobody else can enter.
std::filesystem::path FolderEveryUserReaches() {
    for (const char* candidate : {"/tmp", "/var/tmp", "/dev/shm", "/"}) {
        if (EveryUserCanPassThrough(candidate) && ::access(candidate, W_OK | X_OK) == 0) return candidate;
    }
    // The fallback may be a folder that other users cannot reach.
    return std::filesystem::temp_directory_path();
}

// The first user of a shared folder has umask 077: the lock file that the save makes must still
// let a second user (folder 0777, file 0666) save.
TEST(TestsFileWriter, ALockMadeUnderAStrictUmaskLetsTheOtherUsersOfTheFolderSave) {
    // The shared folder sits in one of our own that others may pass through but not list.
    test::TempDir shared(FolderEveryUserReaches());
    ASSERT_EQ(::chmod(shared.Path().c_str(), 0711), 0);
    TestsFolder f(shared.Path());
    ASSERT_EQ(::chmod(f.dir.Path().c_str(), 0777), 0);
    f.WriteText("[A v1]\nName_Test=A\n");
    ASSERT_FALSE(f.Read().Failed);
    f.table[0].Volume_Pump = 40;
    // The umask applies to the whole process. It is put back right after the save and before the
    // next assertion, so a failure there cannot leave it strict for the tests that follow.
    const mode_t saved = ::umask(077);
    const auto first = WriteTestsFile(f.context, f.table, f.count);
    ::umask(saved);
    ASSERT_TRUE(first.Written) << first.Message;
    struct stat st {};
    ASSERT_EQ(::stat(TestsFileLockPath(f.File()).c_str(), &st), 0);
    // Under umask 077 a file made in the usual way would have no rights for others. The lock must
    // get its 0644 regardless, or the second user could not open it.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // Lets the second user write to the tests file itself, so that the lock is what the next step
    // puts to the test.
    ASSERT_EQ(::chmod(f.File().c_str(), 0666), 0);

    const auto second = AsAnotherUser([&]() -> std::string {
        f.table[0].Volume_Pump = 41;
        const auto w = WriteTestsFile(f.context, f.table, f.count);
        return w.Written ? std::string() : "refused: \"" + w.Message + "\"";
    });
    // Skipped only here, so the mode of the lock file is checked even without root.
    if (!second) GTEST_SKIP() << "a second user needs root";
    ASSERT_EQ(second->first, 0) << second->second;
    // The parent's table still says 40 at this point. The 41 can reach it only through the file
    // that the child saved.
    ASSERT_FALSE(f.Read().Failed);
    EXPECT_EQ(f.table[0].Volume_Pump, 41);
}

TEST(TestsFileWriter, ALockFileThatCannotBeOpenedIsNamedWithTheReason) {
    TestsFolder f;
    f.WriteText("[A v1]\nName_Test=A\n");
    ASSERT_FALSE(f.Read().Failed);
    const std::string before = test::ReadFileBytes(f.File());
    // A link to itself: nobody, root included, can open it.
    const auto lock = TestsFileLockPath(f.File());
    // The target is the bare file name, which is resolved within the link's own folder and so
    // leads back to the link. Opening it ends with ELOOP.
    std::filesystem::create_symlink(lock.filename(), lock);
    f.table[0].Volume_Pump = 40;
    const auto w = WriteTestsFile(f.context, f.table, f.count);
    EXPECT_TRUE(w.Refused);
    EXPECT_NE(w.Message.find(lock.string()), std::string::npos) << w.Message;
    EXPECT_NE(w.Message.find(std::strerror(ELOOP)), std::string::npos) << w.Message;
    EXPECT_EQ(test::ReadFileBytes(f.File()), before);
}

TEST(TestsFileWriter, FileWithMoreTestsThanTheTableIsNotOverwritten) {
    TestsFolder f;
    std::string text;
    for (int i = 0; i < 386; ++i) text += "[T" + std::to_string(1000 + i) + " v1]\nMulti_Test=1\n\n";
    f.WriteText(text);
    ASSERT_FALSE(f.Read().Failed);
    // 386 sections for a table of 384 leave two unread. A save would write only the loaded ones
    // and lose these two, hence the refusal.
    ASSERT_EQ(f.context.IgnoredTestSections, 2);
    const auto w = WriteTestsFile(f.context, f.table, f.count);
    EXPECT_TRUE(w.Refused);
    EXPECT_NE(w.Message.find("2 of them were not loaded"), std::string::npos);
}

TEST(TestsFileWriter, CharactersWithoutCodePageFormAreReported) {
    TestsFolder f;
    f.WriteText("[A v1]\nName_Test=A\n");
    ASSERT_FALSE(f.Read().Failed);
    // The Greek letter has no place in code page 1251. The save goes through with a "?" in its
    // stead and a warning, and the reread brings the "?" into the table too.
    f.table[0].name_eng = "α-test";
    const auto w = WriteTestsFile(f.context, f.table, f.count);
    ASSERT_TRUE(w.Written);
    ASSERT_EQ(w.Warnings.size(), 1u);
    EXPECT_EQ(f.table[0].name_eng, "?-test");
}

// Lines of one section of the written bytes, as a signing tool sees them.
std::vector<std::string> SectionLines(const std::string& bytes, const std::string& heading) {
    std::vector<std::string> lines;
    size_t pos = bytes.find("[" + heading + "]\r\n");
    if (pos == std::string::npos) return lines;
    pos = bytes.find("\r\n", pos) + 2;
    while (pos < bytes.size()) {
        const size_t end = bytes.find("\r\n", pos);
        std::string line = bytes.substr(pos, end - pos);
        // An empty line closes a section, so the search stops before the next heading.
        if (line.empty()) break;
        const size_t eq = line.find('=');
        // The value is trimmed and the key is left as it is, so blanks that the writer puts around
        // a value do not count for the signature.
        lines.push_back(line.substr(0, eq) + "=" + TrimText(line.substr(eq + 1)));
        pos = end + 2;
    }
    return lines;
}

std::vector<std::string> Without(std::vector<std::string> lines, const std::vector<std::string>& keys) {
    std::erase_if(lines, [&](const std::string& l) {
        for (const auto& k : keys)
            if (l.rfind(k + "=", 0) == 0) return true;
        return false;
    });
    return lines;
}

TEST(TestsFileWriter, SignatureSurvivesWriteThenRead) {
    TestsFolder f;
    test::WriteFileBytes(f.dir / "pubkey.cer", test::MakeCertificatePem(test::SharedRsaKey(), -1, 365));
    f.WriteText("[HBV v1]\nName_Test=HBV\nType_Analysis=1\nType_Pump=0x0222020F\nStandart_0=S1 1e6 0 0 0 0\n"
                "Text_Program=XPRG 0 25;XSAV HBV;\n");
    ASSERT_FALSE(f.Read().Failed);
    const std::vector<std::string> excluded = {"Name_Program", "Type_Fluor", "Timed_Channels", "progName",
                                               "reportSettings"};
    f.table[0].no_sign = "Name_Program;Type_Fluor;Timed_Channels;progName;reportSettings;";
    // The first save only serves to get the section in the writer's own form, with its full set of
    // keys. The signature has to cover those lines and not the few that the test wrote.
    ASSERT_TRUE(WriteTestsFile(f.context, f.table, f.count).Written);
    const std::string unsignedBytes = platform::Cp1251ToUtf8(test::ReadFileBytes(f.File()));
    // The heading has become "HBV v1.0", since the section had no Version_Test and got the
    // default. The hash line is taken out because it holds the signature itself.
    const auto lines = Without(SectionLines(unsignedBytes, "HBV v1.0"), {"hash"});
    // SectionLines gives an empty list for a heading it does not find; this keeps the test from
    // signing nothing.
    ASSERT_GT(lines.size(), 20u);

    f.table[0].hash = test::SignLines(test::SharedRsaKey(), Without(lines, excluded));
    ASSERT_TRUE(WriteTestsFile(f.context, f.table, f.count).Written);
    // The state comes from the reread that follows the save, so it is judged on the lines that are
    // really in the file.
    EXPECT_EQ(f.table[0].Sign_State, SignVerified);
    const std::string signedBytes = test::ReadFileBytes(f.File());
    ASSERT_TRUE(WriteTestsFile(f.context, f.table, f.count).Written);
    EXPECT_EQ(test::ReadFileBytes(f.File()), signedBytes);
    EXPECT_EQ(f.table[0].Sign_State, SignVerified);

    f.table[0].Name_Program = "other";  // excluded from the signature
    ASSERT_TRUE(WriteTestsFile(f.context, f.table, f.count).Written);
    EXPECT_EQ(f.table[0].Sign_State, SignVerified);
    // Was 1e6 in the signed section. The Standart_0 line changes with it and the old hash no
    // longer fits.
    f.table[0].Conc_Standart[0][0] = 2e6;  // signed
    ASSERT_TRUE(WriteTestsFile(f.context, f.table, f.count).Written);
    EXPECT_EQ(f.table[0].Sign_State, SignInvalid);

    // Without the certificate no state is known, and the hash is written back as it was.
    const std::string hash = f.table[0].hash;
    std::filesystem::remove(f.dir / "pubkey.cer");
    ASSERT_TRUE(WriteTestsFile(f.context, f.table, f.count).Written);
    EXPECT_EQ(f.table[0].Sign_State, SignUnsigned);
    EXPECT_EQ(f.table[0].hash, hash);
    EXPECT_TRUE(HasLine(platform::Cp1251ToUtf8(test::ReadFileBytes(f.File())), "hash=" + hash));
}

TEST(TestsFileWriter, ShortNoSignFailsAfterTheFirstWrite) {
    TestsFolder f;
    test::WriteFileBytes(f.dir / "pubkey.cer", test::MakeCertificatePem(test::SharedRsaKey(), -1, 365));
    f.WriteText("[A v1]\nName_Test=A\nno_sign=Name_Program;\nhash=" +
                test::SignLines(test::SharedRsaKey(), {"Name_Test=A", "no_sign=Name_Program;"}) + "\n");
    ASSERT_FALSE(f.Read().Failed);
    EXPECT_EQ(f.table[0].Sign_State, SignVerified);
    ASSERT_TRUE(WriteTestsFile(f.context, f.table, f.count).Written);
    // The signature covered two short lines. The save writes the full set of keys and the longer
    // no_sign list that the reader had completed, so the signed lines have changed though nobody
    // edited the test.
    EXPECT_EQ(f.table[0].Sign_State, SignInvalid);
    EXPECT_EQ(f.table[0].no_sign, "Name_Program;Type_Fluor;Timed_Channels;progName;reportSettings;");
}

TEST(TestsFileWriter, MultiTestLosesItsSignature) {
    TestsFolder f;
    test::WriteFileBytes(f.dir / "pubkey.cer", test::MakeCertificatePem(test::SharedRsaKey(), -1, 365));
    f.WriteText("[M v1]\nName_Test=M\nMulti_Test=1\nhash=" +
                test::SignLines(test::SharedRsaKey(), {"Name_Test=M", "Multi_Test=1"}) + "\n");
    ASSERT_FALSE(f.Read().Failed);
    EXPECT_EQ(f.table[0].Sign_State, SignVerified);
    ASSERT_TRUE(WriteTestsFile(f.context, f.table, f.count).Written);
    // Multi-tests are saved without a hash line, so the signature that was valid before the save
    // is gone after the reread, and the test counts as unsigned rather than invalid.
    EXPECT_EQ(f.table[0].Sign_State, SignUnsigned);
}

}  // namespace
}  // namespace lumora
