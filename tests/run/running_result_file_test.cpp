#include "run/running_result_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "run/finish_run_file.h"
#include "run/measurement_kinds.h"
#include "run/run_state.h"
#include "support/test_support.h"

namespace lumora {
namespace {

struct ResultFileTest : ::testing::Test {
    test::TempDir dir;
    RunningResultFile file;
    RunningArrays arrays;
    const std::filesystem::path chosen = dir / "results" / "chosen.r96";

    void SetUp() override {
        ASSERT_TRUE(AllocateRunningArrays(arrays, 2, 1, 1, 0x1F));
        for (int l = 0; l < 5; ++l) {
            arrays.Header(l)[0] = ChannelBitsOf(l) | (1 << 2);
            arrays.Header(l)[3] = 600;
            arrays.Line(l)[0] = 100 + l;
            arrays.Line(l)[1] = 2000 + l;
        }
        file.SetWorkingFile(dir / "CURRENT_RESULT" / "L5000042_result.r96");
        std::filesystem::create_directories(dir / "CURRENT_RESULT");
        std::filesystem::create_directories(dir / "results");
    }
};

TEST_F(ResultFileTest, LinesFollowTheHeaderInTheAppendersFormAndTheChosenFileKeepsUp) {
    ASSERT_TRUE(file.WriteRunFileHeader("head\r\n$Results of optical measurements:$ \r\n", chosen));
    EXPECT_EQ(test::ReadFileBytes(chosen), test::ReadFileBytes(file.WorkingFile()));
    ASSERT_TRUE(file.AppendMeasurementLines(chosen, arrays, 0, 2));
    ASSERT_TRUE(file.AppendMeasurementLines(chosen, arrays, 2, 1));
    const std::string expected =
        "head\r\n$Results of optical measurements:$ \r\n"
        "Fam_ 0 4 0 0 600 0      100   2000 \r\n"
        "Hex_ 1 5 0 0 600 0      101   2001 \r\n"
        "Rox_ 2 6 0 0 600 0      102   2002 \r\n";
    EXPECT_EQ(test::ReadFileBytes(file.WorkingFile()), expected);
    EXPECT_EQ(test::ReadFileBytes(chosen), expected);
    EXPECT_EQ(file.LinesWritten(), 3);
    EXPECT_EQ(file.Errors(), 0u);
}

TEST_F(ResultFileTest, AChosenFileOutOfStepIsReplacedByTheWholeWorkingFile) {
    ASSERT_TRUE(file.WriteRunFileHeader("head\r\n", chosen));
    ASSERT_TRUE(file.AppendMeasurementLines(chosen, arrays, 0, 1));
    // Cut short behind the run's back: the next poll does not append to it but copies all.
    test::WriteFileBytes(chosen, "head\r\n");
    ASSERT_TRUE(file.AppendMeasurementLines(chosen, arrays, 1, 1));
    EXPECT_EQ(test::ReadFileBytes(chosen), test::ReadFileBytes(file.WorkingFile()));
    // In step again: the lines are appended to it.
    ASSERT_TRUE(file.AppendMeasurementLines(chosen, arrays, 2, 2));
    EXPECT_EQ(test::ReadFileBytes(chosen), test::ReadFileBytes(file.WorkingFile()));
    EXPECT_EQ(file.Errors(), 0u);
}

// Another run's or another program's file put in the place of the run's copy (a rename over
// it) is not this run's: no later write of the run replaces it, and the copy counts as failed.
TEST_F(ResultFileTest, AFilePutInThePlaceOfTheCopyIsNotWrittenOver) {
    test::WriteFileBytes(chosen, "");  // the empty file the run's naming made
    ASSERT_TRUE(file.WriteRunFileHeader("head\r\n", chosen));
    ASSERT_TRUE(file.AppendMeasurementLines(chosen, arrays, 0, 1));
    platform::WriteFileAtomically(chosen, "another window's run");
    EXPECT_FALSE(file.AppendMeasurementLines(chosen, arrays, 1, 1));
    EXPECT_FALSE(file.AppendMeasurementLines(chosen, arrays, 2, 1));
    EXPECT_EQ(test::ReadFileBytes(chosen), "another window's run");
    EXPECT_EQ(file.Errors(), unsigned{kAppendCopyFailed});
    EXPECT_EQ(file.LinesWritten(), 3) << "the working file goes on";
}

TEST_F(ResultFileTest, MoreLinesThanTheRunHoldsWritesTheAllowedOnesAndFlags) {
    ASSERT_TRUE(file.WriteRunFileHeader("", {}));
    EXPECT_FALSE(file.AppendMeasurementLines({}, arrays, 3, 4));
    EXPECT_EQ(file.Errors(), unsigned{kAppendTooManyLines});
    EXPECT_EQ(file.LinesWritten(), 2);
    EXPECT_EQ(test::ReadFileBytes(file.WorkingFile()),
              "Cy5_ 3 7 0 0 600 0      103   2003 \r\n"
              "Cy5.5_ 4 104 0 0 600 0      104   2004 \r\n");
}

// A folder that vanishes during the run (a full disk fails the same calls): the other file
// takes every line all the same; the failing one is named once with why, flagged, known to lack
// the lines, and takes them at the first write after its folder is back.
TEST_F(ResultFileTest, EachFileTakesEveryLineItCanOnItsOwn) {
    const std::filesystem::path away = dir / "away";
    const struct {
        const char* what;
        bool workingGoes;
        unsigned bit;
    } cases[] = {{"the working file's folder", true, kAppendOpenFailed}, {"the chosen file's folder", false, kAppendCopyFailed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        file.Reset();
        std::vector<std::string> told;
        file.WriteFailed = [&](const std::filesystem::path& f, const std::string& why) { told.push_back(f.string() + " | " + why); };
        ASSERT_TRUE(file.WriteRunFileHeader("head\r\n", chosen));
        ASSERT_TRUE(file.AppendMeasurementLines(chosen, arrays, 0, 1));
        const std::filesystem::path folder = c.workingGoes ? file.WorkingFile().parent_path() : chosen.parent_path();
        const std::filesystem::path failing = c.workingGoes ? file.WorkingFile() : chosen;
        const std::filesystem::path other = c.workingGoes ? chosen : file.WorkingFile();
        std::filesystem::rename(folder, away);
        EXPECT_FALSE(file.AppendMeasurementLines(chosen, arrays, 1, 1));
        EXPECT_FALSE(file.AppendMeasurementLines(chosen, arrays, 2, 2));
        EXPECT_EQ(file.Errors(), c.bit);
        ASSERT_EQ(told.size(), 1u) << "said once, when it begins to fail";
        EXPECT_EQ(told[0].rfind(failing.string() + " | Cannot write file " + failing.string() + ": ", 0), 0u) << told[0];
        EXPECT_FALSE(file.HoldsWholeRun(failing));
        EXPECT_EQ(file.LinesIn(failing), 1);
        EXPECT_TRUE(file.HoldsWholeRun(other));
        EXPECT_EQ(file.LinesIn(other), 4);
        const std::string held = test::ReadFileBytes(other);
        EXPECT_EQ(std::count(held.begin(), held.end(), '\n'), 1 + 4) << held;

        std::filesystem::rename(away, folder);
        ASSERT_TRUE(file.AppendMeasurementLines(chosen, arrays, 4, 1));
        EXPECT_TRUE(file.HoldsWholeRun(failing));
        EXPECT_EQ(test::ReadFileBytes(failing), test::ReadFileBytes(other));
        EXPECT_EQ(file.LinesWritten(), 5);
        EXPECT_EQ(told.size(), 1u);
    }
}

TEST_F(ResultFileTest, ACopyThatFailsIsFlaggedAndTheWorkingFileStillGrows) {
    const std::filesystem::path unreachable = dir / "missing-folder" / "chosen.r96";
    EXPECT_FALSE(file.WriteRunFileHeader("head\r\n", unreachable));
    EXPECT_EQ(file.Errors(), unsigned{kHeaderCopyFailed});
    EXPECT_FALSE(file.AppendMeasurementLines(unreachable, arrays, 0, 1));
    EXPECT_EQ(file.Errors(), unsigned{kHeaderCopyFailed | kAppendCopyFailed});
    EXPECT_EQ(file.LinesWritten(), 1);
    ASSERT_TRUE(file.AppendMeasurementLines(chosen, arrays, 1, 1));
    EXPECT_EQ(test::ReadFileBytes(chosen), test::ReadFileBytes(file.WorkingFile())) << "the next copy has it all";
    file.Reset();
    EXPECT_EQ(file.Errors(), 0u);
    EXPECT_EQ(file.LinesWritten(), 0);
}

TEST_F(ResultFileTest, AWorkingFileThatCannotBeMadeIsFlagged) {
    file.SetWorkingFile(dir / "no-such-folder" / "x.r96");
    EXPECT_FALSE(file.WriteRunFileHeader("head\r\n", chosen));
    EXPECT_EQ(file.Errors(), unsigned{kHeaderCreateFailed});
    EXPECT_FALSE(std::filesystem::exists(chosen));
}

TEST_F(ResultFileTest, ARewrittenHeaderKeepsEveryMeasurementLineInOrder) {
    ASSERT_TRUE(file.WriteRunFileHeader("old head\r\n$Results of optical measurements:$ \r\n", chosen));
    ASSERT_TRUE(file.AppendMeasurementLines(chosen, arrays, 0, 3));
    // The working file lost its last lines behind the run's back: the rewrite gives it every
    // line of the run, not only those it held.
    const std::string before = test::ReadFileBytes(file.WorkingFile());
    const std::string lines = before.substr(before.find("Fam_ 0"));
    test::WriteFileBytes(file.WorkingFile(), before.substr(0, before.find("Hex_ 1")));
    ASSERT_TRUE(file.AppendMeasurementLines(chosen, arrays, 3, 2));
    const std::string all = test::ReadFileBytes(chosen).substr(before.find("Fam_ 0"));
    ASSERT_EQ(all.rfind(lines, 0), 0u);
    EXPECT_TRUE(file.RewriteHeader("new head\r\nComments\r\n$Results of optical measurements:$ \r\n", chosen));
    const std::string after = test::ReadFileBytes(file.WorkingFile());
    EXPECT_EQ(after, "new head\r\nComments\r\n$Results of optical measurements:$ \r\n" + all);
    EXPECT_EQ(test::ReadFileBytes(chosen), after);
    EXPECT_TRUE(file.HoldsWholeRun(chosen));
    EXPECT_TRUE(file.HoldsWholeRun(file.WorkingFile()));
    EXPECT_EQ(file.Errors(), 0u);
}

// A header rewrite that a file does not take leaves that file as it was: the lines it holds
// are still counted, and its next write gives it the whole run with the new header.
TEST_F(ResultFileTest, AHeaderRewriteAFileDoesNotTakeKeepsItsLinesCounted) {
    ASSERT_TRUE(file.WriteRunFileHeader("old head\r\n", chosen));
    ASSERT_TRUE(file.AppendMeasurementLines(chosen, arrays, 0, 3));
    const std::filesystem::path folder = file.WorkingFile().parent_path();
    std::filesystem::rename(folder, dir / "away");
    file.RewriteHeader("new head\r\n", chosen);
    std::filesystem::rename(dir / "away", folder);
    EXPECT_EQ(file.LinesIn(file.WorkingFile()), 3);
    EXPECT_FALSE(file.HoldsWholeRun(file.WorkingFile()));
    EXPECT_EQ(test::ReadFileBytes(file.WorkingFile()).rfind("old head\r\n", 0), 0u);
    EXPECT_TRUE(file.HoldsWholeRun(chosen));

    ASSERT_TRUE(file.AppendMeasurementLines(chosen, arrays, 3, 1));
    EXPECT_TRUE(file.HoldsWholeRun(file.WorkingFile()));
    EXPECT_EQ(test::ReadFileBytes(file.WorkingFile()), test::ReadFileBytes(chosen));
    EXPECT_EQ(test::ReadFileBytes(chosen).rfind("new head\r\n", 0), 0u);
}

// No file holds the whole run and no fallback copy can be written: the run's file stays the
// chosen one when it holds more of the run than the working file.
TEST_F(ResultFileTest, WithoutAWholeCopyTheFileHoldingMostOfTheRunStaysTheRunsFile) {
    ASSERT_TRUE(file.WriteRunFileHeader("head\r\n", chosen));
    ASSERT_TRUE(file.AppendMeasurementLines(chosen, arrays, 0, 1));
    const std::filesystem::path working = file.WorkingFile().parent_path();
    std::filesystem::rename(working, dir / "working-away");
    EXPECT_FALSE(file.AppendMeasurementLines(chosen, arrays, 1, 2));
    std::filesystem::rename(chosen.parent_path(), dir / "chosen-away");
    EXPECT_FALSE(file.AppendMeasurementLines(chosen, arrays, 3, 1));
    std::filesystem::rename(dir / "chosen-away", chosen.parent_path());
    ASSERT_EQ(file.LinesIn(chosen), 3);
    ASSERT_EQ(file.LinesIn(file.WorkingFile()), 1);

    const std::filesystem::path appDir = dir / "program-folder-is-a-file";
    test::WriteFileBytes(appDir, "");
    const std::filesystem::path runPathBefore = RunResultPath;
    RunResultPath = chosen;
    std::vector<std::string> errors;
    FinishRunHooks hooks;
    hooks.Error = [&](const std::string&, const std::string& text) { errors.push_back(text); };
    KeepWholeRun(file, appDir, "r96", MainFormMessages{}, hooks);
    const std::filesystem::path runsFile = RunResultPath;
    RunResultPath = runPathBefore;
    EXPECT_EQ(runsFile, chosen);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(chosen.string() + " (3 / 4)"), std::string::npos) << errors[0];
    EXPECT_FALSE(file.WorkingFileKept(file.WorkingFile()));
    std::filesystem::rename(dir / "working-away", working);
}

// A window whose start never wrote a header has no run's file: nothing is rewritten or
// written, whatever the working file holds.
TEST_F(ResultFileTest, NoRunsFileNoRewrite) {
    test::WriteFileBytes(file.WorkingFile(), "another run\r\n");
    EXPECT_FALSE(file.RewriteHeader("new\r\n$Results of optical measurements:$ \r\n", chosen));
    EXPECT_FALSE(file.WriteOutstanding(chosen));
    EXPECT_EQ(test::ReadFileBytes(file.WorkingFile()), "another run\r\n");
    EXPECT_FALSE(std::filesystem::exists(chosen));
    EXPECT_FALSE(file.HoldsWholeRun(chosen));
}

TEST_F(ResultFileTest, ATemplateLeavesTheWorkingFileAlone) {
    ASSERT_TRUE(file.WriteRunFileHeader("head\r\n", {}));
    ASSERT_TRUE(file.WriteTemplateFile("$Program of amplification:$\r\n", dir / "template.r96"));
    EXPECT_EQ(test::ReadFileBytes(file.WorkingFile()), "head\r\n");
    EXPECT_FALSE(file.WriteTemplateFile("x", dir / "missing" / "t.r96"));
    EXPECT_EQ(file.Errors(), unsigned{kHeaderCreateFailed});
}

}  // namespace
}  // namespace lumora
