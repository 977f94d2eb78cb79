/*
 * Pins down how a report type number and the tests in the plate's tubes choose a special report,
 * when a biocenosis tube counts, and how the mail program is started. The first test keeps
 * changing one frame, so each expectation rests on the tube assignments made above it. The mail
 * test points LUMORA_BIN_DIR at a temporary folder and puts the old value back at the end.
 */
#include "export/report_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "export/email_handoff.h"
#include "platform/condition_wait.h"
#include "support/family_runs.h"
#include "support/test_support.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

TEST(ReportCommands, TheSpecialReportOfEachType) {
    TestTable tests;
    tests[0] = test::FamilyTest("SNP", TestKind::SnpMelting, 1);
    tests[1] = test::FamilyTest("Onco", TestKind::SnpMelting, 1);
    tests[1].Type_MC_Analysis = 2;
    tests[2] = test::FamilyTest("HLA", TestKind::Hla, 1);
    tests[2].progName = "hla_prog";
    tests[3] = test::FamilyTest("DQ", TestKind::HlaDq, 1);
    // Blanks alone must count as no program: type 8 below yields the built-in report because of
    // this test, although test 2 beside it names one.
    tests[3].progName = "  ";
    AnalysisFrameData frame;
    frame.TubeTest.fill(-1);
    frame.TubeTest[0] = 0;
    EXPECT_EQ(SpecialReportOf(7, frame, 96, tests, 4), SpecialReport::Snp);
    // An onco-genetics test in a tube position that is not used still counts.
    frame.TubeTest[50] = 1;
    EXPECT_EQ(SpecialReportOf(9, frame, 96, tests, 4), SpecialReport::OncoGenetics);
    frame.TubeTest.fill(-1);
    frame.TubeTest[0] = 2;
    EXPECT_EQ(SpecialReportOf(13, frame, 96, tests, 4), SpecialReport::XmlProtocol);
    frame.TubeTest[1] = 3;
    EXPECT_EQ(SpecialReportOf(8, frame, 96, tests, 4), SpecialReport::HlaBuiltIn) << "one HLA test without a program";
    for (int type = 0; type <= 6; ++type) EXPECT_EQ(SpecialReportOf(type, frame, 96, tests, 4), SpecialReport::None) << type;
    EXPECT_EQ(SpecialReportOf(19, frame, 96, tests, 4), SpecialReport::XmlProtocol);
    EXPECT_EQ(SpecialReportOf(20, frame, 96, tests, 4), SpecialReport::Genotypes);
    EXPECT_EQ(SpecialReportOf(21, frame, 96, tests, 4), SpecialReport::None);
}

TEST(ReportCommands, BiocenosisTubesAndTestNumbers) {
    TestTable tests;
    tests[0] = test::FamilyTest("Flora", TestKind::Biocenose, 1);
    AnalysisFrameData frame;
    frame.TubeTest.fill(-1);
    frame.TubeTest[3] = 0;
    EXPECT_FALSE(HasBiocenosisTube(frame, 96, tests, 1)) << "the tube is not used";
    // Only TubeUsed changes between the two expectations, so an assigned test alone does not make
    // a tube count.
    frame.TubeUsed[3] = 2;
    EXPECT_TRUE(HasBiocenosisTube(frame, 96, tests, 1));
    EXPECT_EQ(ReportTestNumber("  4 HPV"), 4);
    EXPECT_EQ(ReportTestNumber("HPV"), -1);
}

TEST(EmailHandOff, ThePathGoesAsOneArgument) {
    EXPECT_EQ(EmailArguments("/r/run 1.r96", 0), (std::vector<std::string>{"/r/run 1.r96"}));
    EXPECT_EQ(EmailArguments("  ", 1), (std::vector<std::string>{"pp", kEmailEnglishTag}));
    test::TempDir dir;
    const char* before = std::getenv("LUMORA_BIN_DIR");
    // Copied at once, because setenv may invalidate the text getenv returned; afterwards the
    // pointer is only checked for null.
    const std::string saved = before ? before : "";
    setenv("LUMORA_BIN_DIR", dir.Path().c_str(), 1);
    EXPECT_NE(StartEmailProgram("/r/x.r96", 0), "") << "no mail program: the failure is told";
    const auto out = dir / "args.txt";
    // The script writes to a .part file and renames it, so the poll below cannot find a
    // half-written args.txt.
    test::WriteFileBytes(dir / "LM_Email", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"" + out.string() + ".part\"\nmv \"" +
                                               out.string() + ".part\" \"" + out.string() + "\"\n");
    ::chmod((dir / "LM_Email").c_str(), 0700);
    // A shell would split this path at the blank and end the command at the semicolon. One
    // bracketed line in the output shows that it arrived whole.
    EXPECT_EQ(StartEmailProgram("/r/my run;rm -rf x.r96", 1), "");
    EXPECT_TRUE(test::PollUntil([&] { return std::filesystem::exists(out); }));
    EXPECT_EQ(test::ReadFileBytes(out), "[/r/my run;rm -rf x.r96]\n[eng]\n");
    if (before) setenv("LUMORA_BIN_DIR", saved.c_str(), 1);
    else unsetenv("LUMORA_BIN_DIR");
}

}  // namespace
}  // namespace lumora
