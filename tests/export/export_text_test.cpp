#include "export/export_text.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "support/export_fixture.h"
#include "support/test_support.h"

namespace lumora {
namespace {

// The line of the well, empty when it has none.
std::string LineOf(const std::vector<std::string>& lines, const std::string& well) {
    for (const std::string& line : lines)
        if (line.rfind(well + "\t", 0) == 0) return line;
    return {};
}

TEST(ExportText, TheFileOfAQuantitativeRun) {
    test::TempDir dir;
    test::ExportFixture fixture;
    fixture.Frame.ProtocolNumber = "12";
    ExportRun run = fixture.View();
    run.CurrentAnalysis = 1;
    WriteExportText(dir / "Export.txt", run, false);
    test::ExpectGoldenBytes(test::ReadFileBytes(dir / "Export.txt"), "Export.txt");
}

TEST(ExportText, ResultPartByAnalysisType) {
    test::ExportFixture fixture;
    AnalysisFrameData& f = fixture.Frame;
    f.McGenotype[0] = "+?";
    f.GmiContent[0] = 12.345;
    fixture.Records.TubeResults[0].Text1 = "5,1\r\n4,2";
    f.TubeUsed[1] = 1;  // a standard with a valid test
    f.TubeConc[static_cast<std::size_t>(0 * kMaxTubes + 1)] = 1234.5f;
    f.TubeConc[static_cast<std::size_t>(2 * kMaxTubes + 1)] = 0.25f;
    struct Case {
        int type;
        const char* well;
        const char* line;
    };
    const Case cases[] = {
        {0, "A1", "A1\tBio'_'1\tFlora\t2\t18.2 \t 0.0 \t 0.0 \t 0.0 \t 0.0 \t"},
        {3, "A1", "A1\tBio'_'1\tFlora\t2\t \t \t \t \t \t"},
        {4, "A1", "A1\tBio'_'1\tFlora\t2\t \t \t \t \t \t12.3"},
        {5, "A1", "A1\tBio'_'1\tFlora\t2\t \t \t \t \t \tVar_1?"},
        {7, "A1", "A1\tBio'_'1\tFlora\t2\t \t \t \t \t \t+?"},
        {8, "A1", "A1\tBio'_'1\tFlora\t2\t \t \t \t \t \t "},
        // The biocenosis names the tube's probe and keeps the results as one line with ".".
        {10, "A1", "A1\tBio'_'1\tTBM\t2\t \t \t \t \t \t5.1;4.2"},
        // A standard's concentrations carry the user's decimal separator (here ","), while the
        // threshold cycles of the first case keep ".".
        {3, "A2", "A2\tBio'_'1\tFlora\t1\t1234,5\t0\t0,25\t0\t0\t"},
        // A tube without a test.
        {4, "C1", "C1\tnone\t \t2\t \t \t \t \t \t-1.0"},
    };
    SetNumberSeparators({",", " "});
    for (const Case& c : cases) {
        ExportRun run = fixture.View();
        run.CurrentAnalysis = c.type;
        EXPECT_EQ(LineOf(ExportTextLines(run, false), c.well), c.line) << "type " << c.type;
        // The old layout concerns types 0 to 2 only.
        if (c.type > 2) {
            EXPECT_EQ(LineOf(ExportTextLines(run, true), c.well), c.line) << "type " << c.type;
        }
    }
    SetNumberSeparators({".", ""});
}

TEST(ExportText, TheOldLayout) {
    test::ExportFixture fixture;
    AnalysisFrameData& f = fixture.Frame;
    f.ConcValue[static_cast<std::size_t>(f.Cell(0, 0))] = 1234.56;
    f.ConcValue[static_cast<std::size_t>(f.Cell(0, 1))] = 0.000123456789;
    f.TubeChannelMask[13] = 0x21;  // Fam target, Hex internal control, neither positive
    ExportRun run = fixture.View();
    run.CurrentAnalysis = 1;
    std::vector<std::string> lines = ExportTextLines(run, true);
    EXPECT_EQ(LineOf(lines, "A1"), "A1\tBio'_'1\tFlora\t2\t \t1235");
    EXPECT_EQ(LineOf(lines, "A2"), "A2\tBio'_'1\tFlora\t2\t \t0.0001234568");
    EXPECT_EQ(LineOf(lines, "A3"), "A3\tP1\tPanel\t2\t \t ");
    run.CurrentAnalysis = 2;
    lines = ExportTextLines(run, true);
    EXPECT_EQ(LineOf(lines, "A1"), "A1\tBio'_'1\tFlora\t2\t \tPos(+)");
    EXPECT_EQ(LineOf(lines, "A3"), "A3\tP1\tPanel\t2\t \tNeg(-)");
    EXPECT_EQ(LineOf(lines, "B2"), "B2\thla\tHCV\t4\t \tInv(?)");
}

TEST(ExportText, ARunWithoutTubesIsItsFirstLine) {
    test::ExportFixture fixture;
    fixture.Frame.TubeUsed.fill(0);
    fixture.Frame.ProtocolNumber = "77";
    EXPECT_EQ(ExportTextLines(fixture.View(), false), (std::vector<std::string>{"A5-0117 77"}));
}

}  // namespace
}  // namespace lumora
