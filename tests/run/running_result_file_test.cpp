#include "run/running_result_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_io.h"
#include "run/measurement_kinds.h"
#include "support/test_support.h"

namespace lumora {
namespace {

struct ResultFileTest : ::testing::Test {
    test::TempDir dir;
    RunningResultFile file;
    RunningArrays arrays;
    const std::filesystem::path chosen = dir / "chosen.r96";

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

TEST_F(ResultFileTest, AWorkingFileThatCannotBeOpenedKeepsTheLinesForTheNextAppend) {
    // No header written: the working file does not exist, and the appender does not make one.
    EXPECT_FALSE(file.AppendMeasurementLines(chosen, arrays, 0, 2));
    EXPECT_EQ(file.Errors(), unsigned{kAppendOpenFailed});
    EXPECT_EQ(file.LinesWritten(), 0) << "nothing counts as written";
    EXPECT_FALSE(std::filesystem::exists(file.WorkingFile()));

    test::WriteFileBytes(file.WorkingFile(), "head\r\n");
    ASSERT_TRUE(file.AppendMeasurementLines(chosen, arrays, file.LinesWritten(), 3));
    const std::string bytes = test::ReadFileBytes(chosen);
    EXPECT_NE(bytes.find("\r\nFam_ 0 "), std::string::npos);
    EXPECT_NE(bytes.find("\r\nRox_ 2 "), std::string::npos);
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
    ASSERT_TRUE(file.AppendMeasurementLines(chosen, arrays, 0, 5));
    const std::string before = test::ReadFileBytes(file.WorkingFile());
    const std::string lines = before.substr(before.find("Fam_ 0"));
    std::filesystem::path runPath = chosen;
    const auto fallback = dir / "PCR_result.r96";
    const auto rewrite =
        file.RewriteHeader("new head\r\nComments\r\n$Results of optical measurements:$ \r\n", runPath, fallback);
    EXPECT_TRUE(rewrite.Rewritten);
    EXPECT_FALSE(rewrite.FellBack);
    const std::string after = test::ReadFileBytes(file.WorkingFile());
    EXPECT_EQ(after, "new head\r\nComments\r\n$Results of optical measurements:$ \r\n" + lines);
    EXPECT_EQ(test::ReadFileBytes(chosen), after);

    // A chosen file that cannot be written any more: the fallback gets the copy.
    std::filesystem::path gone = dir / "gone" / "x.r96";
    const auto second = file.RewriteHeader("again\r\n$Results of optical measurements:$\r\n", gone, fallback);
    EXPECT_TRUE(second.Rewritten);
    EXPECT_TRUE(second.FellBack);
    EXPECT_EQ(gone, fallback);
    EXPECT_EQ(test::ReadFileBytes(fallback), "again\r\n$Results of optical measurements:$\r\n" + lines);
    EXPECT_EQ(file.Errors(), 0u);
}

TEST_F(ResultFileTest, AWorkingFileWithoutHeadingIsLeftAsItIs) {
    test::WriteFileBytes(file.WorkingFile(), "no heading\r\nFam_ 0 4 0 0 600 0      100 \r\n");
    std::filesystem::path runPath = chosen;
    EXPECT_FALSE(file.RewriteHeader("new\r\n$Results of optical measurements:$ \r\n", runPath, {}).Rewritten);
    EXPECT_EQ(test::ReadFileBytes(file.WorkingFile()), "no heading\r\nFam_ 0 4 0 0 600 0      100 \r\n");
    EXPECT_EQ(file.Errors(), unsigned{kFinishReadFailed});
    EXPECT_FALSE(std::filesystem::exists(chosen));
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
