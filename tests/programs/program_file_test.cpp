/*
 * Checks how cycler program text is read, refused, converted and saved. Reading takes a path and
 * optional text and ends in one of three ways: a program, a problem with message and line, or
 * neither. An accepted program is a list of X-commands behind a generated %PROGRAM% line that
 * carries name, path and description. The older bracketed format reaches the same commands through
 * a conversion that is also tested directly. Saving is checked by comparing the bytes on disk and
 * reading the file back.
 */
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "programs/program_file.h"
#include "programs/program_text.h"
#include "shell/text_lines.h"
#include "support/test_support.h"

namespace lumora {
namespace {

TEST(ProgramFile, DeviceFileWithBlankLinesAndDescription) {
    const auto path = LUMORA_FIXTURE("flu.apm").string();
    const auto read = ReadProgramForList(path, "");
    // The message after << is evaluated only when the assertion fails, which is when Problem holds
    // a value, so the dereference is sound.
    ASSERT_FALSE(read.Problem) << read.Problem->Text;
    ASSERT_TRUE(read.Program);
    EXPECT_EQ(read.Program->Name, "Flu_A");
    EXPECT_EQ(read.Program->Description, "Тест гриппа");
    const auto& lines = read.Program->Lines;
    // Stops the test on a wrong count, because the checks below index into the vector without
    // bounds checks.
    ASSERT_EQ(lines.size(), 10u);
    // Element 0 is generated by the reader, so the program's own commands start at index 1.
    EXPECT_EQ(lines[0], "%PROGRAM%name=Flu_A%path=" + path + "%Description=Тест гриппа");
    EXPECT_EQ(lines[1], "XPRG 0 30 0");
    EXPECT_EQ(lines[3], "XCYC 1");
    EXPECT_EQ(lines[4], "XLEV 9500 10 0 0 0 0");
    EXPECT_EQ(lines.back(), "XSAV Flu_A");
}

TEST(ProgramFile, OlderBracketedFileTakesTheFileName) {
    const auto path = LUMORA_FIXTURE("Old.lma").string();
    const auto read = ReadProgramForList(path, "");
    ASSERT_TRUE(read.Program);
    EXPECT_EQ(read.Program->Name, "Old");
    // Skips the generated first line, which contains the fixture's path, and compares only the
    // commands.
    EXPECT_EQ(std::vector<std::string>(read.Program->Lines.begin() + 1, read.Program->Lines.end()),
              (std::vector<std::string>{"XPRG 0 25 0", "XLEV 9500 15 0 2 0 1", "XCYC 30", "XSAV Old"}));
}

TEST(ProgramFile, GivenTextIsUsedInsteadOfTheFile) {
    // Semicolons separate the commands in given text, and the last one adds no empty line: four
    // commands plus the generated line make the five expected below. The name comes from XSAV, and
    // the path stays empty.
    const auto read = ReadProgramForList("", "XPRG 0 35;XLEV 9500 10 0 0 0 1;XCYC 40;XSAV FromTest;");
    ASSERT_TRUE(read.Program);
    EXPECT_EQ(read.Program->Lines.front(), "%PROGRAM%name=FromTest%path=%Description=");
    EXPECT_EQ(read.Program->Lines.size(), 5u);
}

TEST(ProgramFile, BlankTextAndMissingFileIsNothingToReport) {
    test::TempDir dir;
    // Two blanks count as no text, so the reader turns to the path. A file that does not exist
    // gives neither a program nor a problem, so a caller cannot take a missing Problem as success.
    const auto read = ReadProgramForList((dir / "none.lma").string(), "  ");
    EXPECT_FALSE(read.Program);
    EXPECT_FALSE(read.Problem);
}

TEST(ProgramFile, UnreadableFileIsReported) {
    test::TempDir dir;
    // A directory under the program's name exists but cannot be read as a file, which separates
    // this reported failure from the silent missing-file case.
    std::filesystem::create_directory(dir / "folder.lma");
    const auto read = ReadProgramForList((dir / "folder.lma").string(), "");
    ASSERT_TRUE(read.Problem);
    EXPECT_EQ(read.Problem->Text, "Невозможно открыть файл!");
    EXPECT_EQ(read.Problem->Caption, "Ошибка при открытии файла...");
}

struct BadCase {
    // Becomes the suffix of the generated test name, so it must be unique in the list and use only
    // letters, digits and underscores.
    const char* name;
    const char* text;
    const char* message;
    int line;  // in the text as given, from 1
};

class BadPrograms : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadPrograms, AreRefusedNamingTheLine) {
    const auto& c = GetParam();
    test::TempDir dir;
    const auto path = (dir / "bad.lma").string();
    // The literals are converted first because program files hold Windows-1251 bytes.
    test::WriteFileBytes(path, platform::ToCp1251(c.text));
    const auto read = ReadProgramForList(path, "");
    EXPECT_FALSE(read.Program);
    ASSERT_TRUE(read.Problem);
    EXPECT_EQ(read.Problem->Text, c.message);
    EXPECT_EQ(read.Problem->Caption, "Чтение программы с диска");
    EXPECT_EQ(read.Problem->File, path);
    EXPECT_EQ(read.Problem->Line, c.line);
}

// Shared by the cases below except older_lines_missing, whose expected message ends in an extra
// exclamation mark.
constexpr const char* kBad = "Неверный код программы...";

INSTANTIATE_TEST_SUITE_P(
    Files, BadPrograms,
    ::testing::Values(
        BadCase{"no_header", "XLEV 9500 10 0 0 0 0\r\nXCYC 1\r\nXSAV A\r\n", kBad, 1},
        BadCase{"no_save", "XPRG 0 25 0\r\nXLEV 9500 10 0 0 0 0\r\nXCYC 1\r\n", kBad, 1},
        BadCase{"empty_last_line_is_dropped_but_save_missing", "XPRG 0 25 0\r\nXCYC 1\r\n\r\n", kBad, 1},
        BadCase{"word_in_level", "XPRG 0 25 0\r\n\r\nXLEV 9500 ten 0 0 0 0\r\nXCYC 1\r\nXSAV A\r\n", kBad, 3},
        BadCase{"five_numbers", "XPRG 0 25 0\r\nXLEV 9500 10 0 0 0\r\nXCYC 1\r\nXSAV A\r\n", kBad, 2},
        BadCase{"unknown_command", "XPRG 0 25 0\r\nXLEV 9500 10 0 0 0 0\r\nXFOO 1\r\nXCYC 1\r\nXSAV A\r\n", kBad, 3},
        BadCase{"cycle_without_level", "XPRG 0 25 0\r\nXCYC 1\r\nXSAV A\r\n", kBad, 2},
        BadCase{"hold_of_two_levels",
                "XPRG 0 25 0\r\nXLEV 9500 10 0 0 0 0\r\nXLEV 1000 10 0 0 0 0\r\nXHLD\r\nXSAV A\r\n", kBad, 4},
        BadCase{"hold_with_blank", "XPRG 0 25 0\r\nXLEV 1000 10 0 0 0 0\r\nXHLD \r\nXSAV A\r\n", kBad, 3},
        BadCase{"gradient_without_level", "XPRG 0 25 1\r\nXTCH 1 2 3 4 5 6\r\nXCYC 1\r\nXSAV A\r\n", kBad, 2},
        BadCase{"unended_block", "XPRG 0 25 0\r\nXLEV 9500 10 0 0 0 0\r\nXSAV A\r\n", kBad, 3},
        BadCase{"negative_cycles", "XPRG 0 25 0\r\nXLEV 9500 10 0 0 0 0\r\nXCYC -3\r\nXSAV A\r\n", kBad, 3},
        BadCase{"header_too_long", "XPRG 0 25 0 7\r\nXLEV 9500 10 0 0 0 0\r\nXCYC 1\r\nXSAV A\r\n", kBad, 1},
        BadCase{"save_without_blank", "XPRG 0 25 0\r\nXLEV 9500 10 0 0 0 0\r\nXCYC 1\r\nXSAVA\r\n", kBad, 4},
        BadCase{"older_zero_blocks", "[PROGRAM] 0 25 0\r\n", kBad, 1},
        BadCase{"older_zero_levels", "[PROGRAM] 1 25 0\r\n[BLOCK] 0 0 30\r\n", kBad, 2},
        BadCase{"older_melting_kind", "[PROGRAM] 1 25 0\r\n[BLOCK] 3 1 30\r\n[LEVEL] 950 15 2 0 0 0\r\n", kBad, 2},
        BadCase{"older_level_expected",
                "[PROGRAM] 1 25 0\r\n[BLOCK] 0 2 30\r\n[LEVEL] 950 15 0 0 0 0\r\n[BLOCK] 0 1 1\r\n", kBad, 4},
        BadCase{"cycles_beyond_bound",
                "XPRG 0 25 0\r\nXLEV 9500 10 0 0 0 1\r\nXCYC 30000\r\nXLEV 9500 10 0 0 0 1\r\nXCYC 2768\r\nXSAV A\r\n",
                kBad, 5},
        BadCase{"duration_beyond_range", "%Description: long\r\nXPRG 0 25 0\r\nXLEV 9500 2000000000 0 0 0 1\r\nXCYC 2\r\nXSAV A\r\n",
                kBad, 4},
        BadCase{"older_lines_missing", "[PROGRAM] 2 25 0\r\n[BLOCK] 0 1 30\r\n[LEVEL] 950 15 0 0 0 0\r\n",
                "Неверный код программы...!", 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramFile, ProblemLocationText) {
    ProgramFileProblem p{"t", "c", "/a/b.lma", 7, "XFOO"};
    EXPECT_EQ(DescribeProblemLocation(p, "Файл %file%, строка %line%"), "Файл /a/b.lma, строка 7");
}

TEST(ProgramFile, SaveWritesDeviceTextThatOpensAsTheSameProgram) {
    test::TempDir dir;
    // The .txt extension is replaced by .lma, so callers must use the returned path to find the
    // file.
    const auto written = WriteProgramFile(dir / "Saved.txt", ExampleProgramLines());
    EXPECT_EQ(written, dir / "Saved.lma");
    EXPECT_EQ(test::ReadFileBytes(written), JoinLinesCrLf(ExampleProgramLines()));
    const auto read = ReadProgramForList(written.string(), "");
    ASSERT_TRUE(read.Program);
    EXPECT_EQ(read.Program->Description, "");
    EXPECT_EQ(std::vector<std::string>(read.Program->Lines.begin() + 1, read.Program->Lines.end()),
              ExampleProgramLines());
}

TEST(ProgramFile, DescriptionLineIsWrittenIn1251AndReadBackTrimmed) {
    test::TempDir dir;
    const auto written = WriteProgramFile(dir / "D.lma", ExampleProgramLines(), "  Описание ");
    const auto bytes = test::ReadFileBytes(written);
    // rfind with start position 0 can match only at the beginning, so this tests a prefix. It also
    // shows that the blanks around the description are gone in the file itself, before any
    // reading.
    EXPECT_EQ(bytes.rfind(platform::ToCp1251("%Description:Описание\r\nXPRG 0 35 0\r\n"), 0), 0u);
    const auto read = ReadProgramForList(written.string(), "");
    ASSERT_TRUE(read.Program);
    EXPECT_EQ(read.Program->Description, "Описание");
}

TEST(ProgramFile, FailedSaveNamesTheFile) {
    test::TempDir dir;
    try {
        // The directory "no" was never created, and saving does not create it but throws. FAIL is
        // reached only if no exception comes.
        WriteProgramFile(dir / "no" / "x.lma", ExampleProgramLines());
        FAIL();
    } catch (const platform::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("x.lma"), std::string::npos);
    }
}

TEST(ConvertOlderProgram, MapsEveryFieldAndBlockKind) {
    std::vector<std::string> lines = {"[PROGRAM] 3 30 2 9", "[BLOCK] 0 2 40",   "[LEVEL] 950 15 0 0 0 0",
                                      "[LEVEL] 600 30 1 5 15 20",     "[BLOCK] 2 1 1",    "[LEVEL] 500 10 0 0 0 0",
                                      "[BLOCK] 1 1 1",                "[LEVEL] 100 60 0 0 0 0"};
    // The vector is both input and output: on success its bracketed lines are replaced by the
    // commands.
    ASSERT_EQ(ConvertOlderProgram("Name", lines), ConvertResult::Converted);
    // Temperatures become tenths, so 950 turns into 9500. The header's 3 is the block count and is
    // not carried over; its 30 stays second and its 2 moves to the front. In "600 30 1 5 15 20"
    // the last number moves to third place and 15 arrives as 1, giving "6000 30 20 1 5 1". Each
    // block's closing command follows its levels: kind 0 gives XCYC with the count, 1 gives XHLD,
    // 2 gives XPAU.
    EXPECT_EQ(lines, (std::vector<std::string>{"XPRG 2 30 0", "XLEV 9500 15 0 0 0 0", "XLEV 6000 30 20 1 5 1",
                                               "XCYC 40", "XLEV 5000 10 0 0 0 0", "XPAU", "XLEV 1000 60 0 0 0 0",
                                               "XHLD", "XSAV Name"}));
}

// A refused conversion names its line and leaves the lines as they were: a block of a kind the
// format does not know, and a temperature beyond what its tenths can hold (found by fuzzing the
// program reader).
TEST(ConvertOlderProgram, ARefusedLineIsNamedAndTheLinesStay) {
    const struct {
        std::vector<std::string> lines;
        // Index into the vector, from 0, whereas the Line of a reported problem counts from 1.
        int bad;
    } cases[] = {
        {{"[PROGRAM] 1 25 0", "[BLOCK] 5 1 1", "[LEVEL] 950 15 0 0 0 0"}, 1},
        {{"[PROGRAM] 1 25 0", "[BLOCK] 0 1 30", "[LEVEL] 957777777777777777777770 15 1 0 25 0"}, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = c.lines;
        // Starts at a value that is no valid index, so a refusal that leaves it unset fails the
        // check.
        int bad = -1;
        EXPECT_EQ(ConvertOlderProgram("X", lines, &bad), ConvertResult::Refused) << c.lines.back();
        EXPECT_EQ(bad, c.bad) << c.lines.back();
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(ProgramNameOfFile, CutsBeforeTheFirstExtension) {
    EXPECT_EQ(ProgramNameOfFile("/a/Old.lma"), "Old");
    // Removing only the last extension would leave "x.lma" here. A name without an extension, as
    // in the next check, is kept whole.
    EXPECT_EQ(ProgramNameOfFile("/a/x.lma.lma"), "x");
    EXPECT_EQ(ProgramNameOfFile("/a/plain"), "plain");
}

}  // namespace
}  // namespace lumora
