/*
 * Checks the list of recently used programs and the file My_Program.dat that keeps it. The list
 * holds one flat run of lines, in which each program is a %PROGRAM% header followed by its program
 * lines up to XSAV, and its entries point into that run by first line and line count. Adding or
 * deleting a program moves the lines, so the entries behind it must shift by the same amount. The
 * file tests cover seeding with the example program and the round trip through code page 1251.
 */
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "programs/program_text.h"
#include "programs/recent_programs.h"
#include "shell/text_lines.h"
#include "support/test_support.h"

namespace lumora {
namespace {

std::vector<std::string> Program(const std::string& name, const std::string& path, const std::string& description = {}) {
    return {"%PROGRAM%name=" + name + "%path=" + path + "%Description=" + description, "XPRG 0 35 0",
            "XLEV 9500 10 0 0 0 1", "XCYC 5", "XSAV " + name};
}

RecentProgramList ListOf(int count) {
    RecentProgramList list;
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        const auto p = Program("P" + std::to_string(i), "/p/" + std::to_string(i), "d" + std::to_string(i));
        lines.insert(lines.end(), p.begin(), p.end());
    }
    list.FillProgramList(lines);
    return list;
}

// Every entry's lines must be its own program, ending at its XSAV line.
void ExpectConsistent(const RecentProgramList& list) {
    for (int i = 0; i < list.Count(); ++i) {
        const auto& e = list.Entry(i);
        // Stops here on a bad entry, since the next checks index the lines with these numbers. A
        // failed ASSERT leaves only this helper, not the calling test.
        ASSERT_LT(static_cast<std::size_t>(e.FirstLine + e.LineCount - 1), list.Lines().size());
        EXPECT_NE(list.Lines()[static_cast<std::size_t>(e.FirstLine)].find("%PROGRAM%"), std::string::npos);
        EXPECT_EQ(list.Lines()[static_cast<std::size_t>(e.FirstLine + e.LineCount - 1)], "XSAV " + e.Name);
    }
}

TEST(RecentHeader, PathAndDescriptionRules) {
    EXPECT_EQ(RecentHeaderPath("%PROGRAM%name=A%path=/x/a.lma%Description= Desc  "), "/x/a.lma");
    EXPECT_EQ(RecentHeaderDescription("%PROGRAM%name=A%path=/x/a.lma%Description= Desc  "), "Desc");
    EXPECT_EQ(RecentHeaderDescription("%PROGRAM%name=A%path=/x/a.lma"), "");
    const std::string longPath(150, 'p');
    // A path is cut after 100 characters.
    EXPECT_EQ(RecentHeaderPath("%PROGRAM%name=A%path=" + longPath), std::string(100, 'p'));
    // Characters, not bytes: 100 Cyrillic letters are 200 bytes.
    std::string cyr;
    for (int i = 0; i < 120; ++i) cyr += "ж";
    // Each letter takes two bytes in UTF-8, so the 120 letters cut to 100 leave 200 bytes; a cut
    // by bytes would leave 50 letters.
    EXPECT_EQ(RecentHeaderDescription("%Description=" + cyr).size(), 200u);
    EXPECT_EQ(RecentHeaderPath("%PROGRAM%name=A"), "");
}

TEST(RecentPrograms, FillReadsEntriesFromTheirSaveLines) {
    auto list = ListOf(3);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"P0", "P1", "P2"}));
    EXPECT_EQ(list.Entry(1), (RecentProgram{5, 5, "/p/1", "P1", "d1"}));
    ExpectConsistent(list);
    const auto lines = list.ProgramLines(2);
    ASSERT_TRUE(lines);
    // The header line is left out: callers get the bare program from XPRG to XSAV.
    EXPECT_EQ(lines->front(), "XPRG 0 35 0");
    EXPECT_EQ(lines->back(), "XSAV P2");
    // An index outside the list gives an empty result.
    EXPECT_FALSE(list.ProgramLines(3));
    EXPECT_FALSE(list.ProgramLines(-1));
}

TEST(RecentPrograms, NameComesFromTheSaveLineNotTheHeader) {
    RecentProgramList list;
    // The blanks around the name in the XSAV line are trimmed.
    list.FillProgramList({"%PROGRAM%name=Header%path=", "XPRG 0 35 0", "XSAV   Real  "});
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"Real"}));
}

TEST(RecentPrograms, AddPutsTheProgramOnTopAndShiftsTheOthers) {
    auto list = ListOf(3);
    list.AddProgramToList(Program("New", "/p/new", "nd"));
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"New", "P0", "P1", "P2"}));
    EXPECT_EQ(list.Entry(0), (RecentProgram{0, 5, "/p/new", "New", "nd"}));
    EXPECT_EQ(list.Entry(1).FirstLine, 5);
    ExpectConsistent(list);
}

TEST(RecentPrograms, AddingAKnownPathReplacesThatEntry) {
    auto list = ListOf(4);
    auto again = Program("P2new", " /p/2 ");  // the added header's path is trimmed
    // The path is the key of an entry: P2 goes although the new program has another name, and the
    // count stays at 4.
    list.AddProgramToList(again);
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"P2new", "P0", "P1", "P3"}));
    ExpectConsistent(list);
}

TEST(RecentPrograms, EmptyPathsReplaceOneAnother) {
    RecentProgramList list;
    // An empty path is compared like any other, so the list holds at most one program without a
    // file.
    list.AddProgramToList(Program("FromTestA", ""));
    list.AddProgramToList(Program("FromTestB", ""));
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"FromTestB"}));
    EXPECT_EQ(list.Lines().size(), 5u);
}

TEST(RecentPrograms, NeverMoreThanTenTheLastIsDropped) {
    auto list = ListOf(10);
    list.AddProgramToList(Program("Eleventh", "/p/11"));
    ASSERT_EQ(list.Count(), 10);
    EXPECT_EQ(list.Names().front(), "Eleventh");
    EXPECT_EQ(list.Names().back(), "P8");
    // The dropped program P9 takes its lines with it, which leaves 10 x 5.
    EXPECT_EQ(list.Lines().size(), 50u);
    ExpectConsistent(list);
}

TEST(RecentPrograms, DeleteMovesTheLaterEntriesUp) {
    auto list = ListOf(10);
    list.DeleteProgramFromList(3);
    ASSERT_EQ(list.Count(), 9);
    EXPECT_EQ(list.Entry(3), (RecentProgram{15, 5, "/p/4", "P4", "d4"}));
    EXPECT_EQ(list.Entry(8), (RecentProgram{40, 5, "/p/9", "P9", "d9"}));
    ExpectConsistent(list);
    // Nine entries are left, numbered 0 to 8, so 9 and -1 are both out of range and change
    // nothing.
    list.DeleteProgramFromList(9);
    list.DeleteProgramFromList(-1);
    EXPECT_EQ(list.Count(), 9);
}

TEST(RecentPrograms, EntriesBeyondTheTenthStayInTheFileButAreNotShown) {
    auto list = ListOf(12);
    EXPECT_EQ(list.Count(), 10);
    // The limit of ten applies to the entries only; filling keeps the lines of all 12 programs.
    EXPECT_EQ(list.Lines().size(), 60u);
    list.AddProgramToList(Program("Top", "/p/top"));
    EXPECT_EQ(list.Count(), 10);
    ExpectConsistent(list);
}

TEST(RecentPrograms, RunVolumeReplacesTheProgramsOwn) {
    EXPECT_EQ(WithRunVolume("XPRG 1 25 3", 50), "XPRG 1 50 3");
    // A header without a gradient type gets a 0 written for it, and a line that is no XPRG header
    // comes back unchanged.
    EXPECT_EQ(WithRunVolume("XPRG 0 35", 40), "XPRG 0 40 0");
    EXPECT_EQ(WithRunVolume("XLEV 9500 10 0 0 0 0", 40), "XLEV 9500 10 0 0 0 0");
}

TEST(RecentProgramFile, MissingFileIsSeededWithTheExample) {
    test::TempDir dir;
    const auto loaded = LoadRecentPrograms(dir.Path().string());
    EXPECT_TRUE(loaded.Seeded);
    EXPECT_FALSE(loaded.Problem);
    const auto example = dir.Path() / "EXAMPLE_1.lma";
    EXPECT_EQ(test::ReadFileBytes(example), JoinLinesCrLf(ExampleProgramLines()));
    // One header line and the ten lines of the example program.
    ASSERT_EQ(loaded.Lines.size(), 11u);
    EXPECT_EQ(loaded.Lines[0], "%PROGRAM%name=EXAMPLE_1%path=" + example.string());
    RecentProgramList list;
    list.FillProgramList(loaded.Lines);
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"EXAMPLE_1"}));
    EXPECT_EQ(list.Entry(0).Path, example.string());
}

TEST(RecentProgramFile, BlankFileIsSeededToo) {
    test::TempDir dir;
    // A file with nothing but blanks and line breaks counts as empty, so it is seeded like a
    // missing one.
    test::WriteFileBytes(dir / "My_Program.dat", " \r\n\r\n  ");
    const auto loaded = LoadRecentPrograms(dir.Path().string());
    EXPECT_TRUE(loaded.Seeded);
    ASSERT_EQ(loaded.Lines.size(), 11u);
    EXPECT_EQ(loaded.Lines[0], "%PROGRAM%name=EXAMPLE_1%path=" + (dir / "EXAMPLE_1.lma").string());
    EXPECT_EQ(loaded.Lines[1], "XPRG 0 35 0");
    EXPECT_EQ(loaded.Lines[10], "XSAV EXAMPLE_1");
}

TEST(RecentProgramFile, UnwritableExampleIsReportedAndTheListStillSeeded) {
    test::TempDir dir;
    // The directory does not exist, so the example file cannot be written. The problem names that
    // file, and the lines are still there for the list.
    const auto missing = (dir / "no" / "such").string();
    const auto loaded = LoadRecentPrograms(missing);
    EXPECT_TRUE(loaded.Seeded);
    ASSERT_TRUE(loaded.Problem);
    EXPECT_NE(loaded.Problem->find("EXAMPLE_1.lma"), std::string::npos);
    EXPECT_EQ(loaded.Lines.size(), 11u);
}

TEST(RecentProgramFile, SaveAndLoadRoundTripInCodePage1251) {
    test::TempDir dir;
    auto list = ListOf(2);
    // Adding puts this program on top, which is why it is entry 0 after loading.
    list.AddProgramToList(Program("Cyr", "/p/c", "Тест гриппа"));
    SaveRecentPrograms(dir.Path().string(), list.Lines());
    const std::string bytes = test::ReadFileBytes(dir / "My_Program.dat");
    // The text is UTF-8 in memory and one byte per letter in the file.
    EXPECT_NE(bytes.find(platform::ToCp1251("Тест гриппа")), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    const auto loaded = LoadRecentPrograms(dir.Path().string());
    EXPECT_FALSE(loaded.Seeded);
    // The line break at the end of the file must not come back as an extra empty line.
    EXPECT_EQ(loaded.Lines, list.Lines());
    RecentProgramList again;
    again.FillProgramList(loaded.Lines);
    EXPECT_EQ(again.Entry(0).Description, "Тест гриппа");
}

}  // namespace
}  // namespace lumora
