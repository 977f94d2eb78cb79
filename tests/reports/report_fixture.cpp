/*
 * Builds a complete analysis in memory and turns it into reports. The constructor fills the tables
 * with a plain default run; a test then changes them directly or through SetTube, and Report
 * copies Base, points the copy at the fixture's tables, sets the kind and builds the report from
 * it. Base is copied while the tables are shared by pointer, so the fixture must stay in place as
 * long as a source made from it is in use.
 */
#include "report_fixture.h"

#include <cmath>

namespace lumora::test {

ReportFixture::ReportFixture() {
    Frame.TubeCount = 96;
    Frame.PointsCount = 40;
    Frame.McPointsCount = 10;
    Grid.Resize(97, 7);
    TEST_INFO& test = Tests[0];
    test.Name_Test = "HCV quant";
    test.Type_Analysis = 0;
    test.Names_Mutation[0] = "G";
    test.Names_Mutation[1] = "A";
    Program.Name = "Standard";
    Program.Volume = 25;
    Program.BlockCount = 2;
    Program.BlockKinds = {kBlockHold, kBlockCycle};
    Program.BlockLevels = {1, 2};
    Program.BlockCycleCounts = {1, 40};
    // The level lists run through all blocks without a break, so each needs one entry for the hold
    // block and two for the cycle block, three as BlockLevels adds up to.
    Program.LevelTemps = {9500, 9500, 6000};
    Program.LevelTimes = {300, 10, 30};
    Program.LevelMeasures = {0, 0, 1};
    Program.LevelTempSteps = {0, 0, 0};
    Program.LevelTimeSteps = {0, 0, 0};
    Program.LevelGradients = {0, 150, 0};
    Curves.assign(static_cast<std::size_t>(5 * 96 * 40), 0.0);
    // The curves are S-shaped, with a plateau of 100 for Fam up to 500 for channel 4 and their
    // middle at point 22 plus t % 8. Channel 1 of tube 3 thus rises around point 25 towards 200,
    // and tube 0 is among the earliest.
    for (int c = 0; c < 5; ++c)
        for (int t = 0; t < 96; ++t)
            for (int p = 0; p < 40; ++p)
                Curves[static_cast<std::size_t>((c * 96 + t) * 40 + p)] = (c + 1) * 100.0 / (1.0 + std::exp((22.0 + t % 8 - p) / 2.0));
    for (int t = 0; t < 96; ++t) {
        ChartSeries& s = Chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + t)];
        for (int p = 0; p < 40; ++p) s.Add(p + 1, 0);
        s.Color = 0x0000FF;
    }
    // The axis leaves one cycle free on either side of the points 1 to 40.
    Chart.Bottom = {0, 41};
    for (int p = 0; p < 30; ++p) McTemp.push_back(60.0 + p);
    Base.TestTypes.Items = {0, TestTypeList::kSeparator, TestTypeList::kAllTests};
    Base.TestTypes.Selected = 0;
    Base.Plate = PlateGeometry{96, 8, 12};
    Base.InvalidText = "недостоверно";
    Base.ProtocolRowWell = [](int r) { return r < 20 ? r : -1; };
}

// The tube's chart series is switched on too, so the pictures show its curve. Other channels get
// no Ct and must be written through Frame.Cell.
void ReportFixture::SetTube(int tube, const std::string& name, int test, int mask, double ct) {
    const std::size_t i = static_cast<std::size_t>(tube);
    Frame.TubeUsed[i] = 2;
    Frame.TubeName[i] = name;
    Frame.TubeTest[i] = test;
    Frame.TubeChannelMask[i] = mask;
    Frame.Tube_Selected[i] = 1;
    Frame.CtValue[static_cast<std::size_t>(Frame.Cell(0, tube))] = ct;
    Chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + tube)].Active = true;
}

GeneralReportSource ReportFixture::Source() const {
    GeneralReportSource s = Base;
    s.Frame = &Frame;
    s.GridResult = &Grid;
    s.Tests = &Tests;
    s.CountTest = CountTest;
    s.Program = &Program;
    s.Chart = &Chart;
    s.DisplayedCurves = &Curves;
    s.DisplayedStride = 40;
    s.McTemp = &McTemp;
    s.TubeColors = Colors;
    const AnalysisFrameData* frame = &Frame;
    s.ProtocolSampleName = [frame](int tube) { return frame->TubeName[static_cast<std::size_t>(tube)]; };
    return s;
}

std::unique_ptr<GeneralReport> ReportFixture::Report(int kind) const {
    GeneralReportSource s = Source();
    // The kind is set on the copy, so one fixture can give reports of several kinds in turn.
    s.AnalysisKindCode = kind;
    return std::make_unique<GeneralReport>(std::move(s));
}

std::vector<std::string> TextsOf(const report::PreparedReport& prepared, const std::string& name) { return prepared.Texts(name); }

}  // namespace lumora::test
