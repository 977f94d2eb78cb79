// Channel scale and mask of the all-channels view, melting colours, genotype buttons and the
// curve-fit viewer's data lines.
#include <gtest/gtest.h>

#include "testdefs/test_kinds.h"
#include "workspace/frame_tools.h"

namespace lumora {
namespace {

TEST(FrameTools, TheScaleEditTakesDigitsAndHoldsItsPercentage) {
    for (char c : std::string("0123456789\b\r")) EXPECT_TRUE(ChannelScaleKeyAccepted(c));
    for (char c : std::string("-a.+")) EXPECT_FALSE(ChannelScaleKeyAccepted(c)) << c;
    EXPECT_EQ(ReadChannelScalePercent("40000"), 100);
    EXPECT_EQ(ReadChannelScalePercent("0"), 0);
    EXPECT_EQ(ReadChannelScalePercent("250"), 250);
    EXPECT_EQ(ReadChannelScalePercent(""), 100);
    EXPECT_EQ(CheckedScaleChannel({false, true, false, true, false}), 3);
    EXPECT_EQ(CheckedScaleChannel({}), 0);
    EXPECT_EQ(ToggleChannelMask(3, 4, true), 0x13);
    EXPECT_EQ(ToggleChannelMask(0x13, 0, false), 0x12);
    EXPECT_EQ(ToggleChannelMask(0x3F, 1, true), 0x1F);
}

class MeltingTubes : public ::testing::Test {
protected:
    void SetUp() override {
        frame.TubeCount = 96;
        tests[0].Type_Analysis = TestKind::SnpMelting;
        tests[0].Name_Test = "CHEK2:1100delC/IVS2+1G>A";
        tests[1].Type_Analysis = TestKind::SnpMelting;
        tests[2].Type_Analysis = TestKind::CpAllMy;
        const std::vector<std::pair<int, std::string>> tubes{{1, "+"}, {1, "-"}, {1, "+-"}, {1, "?"},
                                                             {0, "+"}, {0, "-"}, {0, "+-"}, {2, "0\r\n2"}};
        for (std::size_t t = 0; t < 96; ++t) frame.TubeTest[t] = -1;
        for (std::size_t t = 0; t < tubes.size(); ++t) {
            frame.TubeTest[t] = tubes[t].first;
            frame.McGenotype[t] = tubes[t].second;
        }
        colours.fill(0);
    }
    AnalysisFrameData frame;
    TestTable tests;
    std::array<std::int32_t, 384> colours{};
};

TEST_F(MeltingTubes, GenotypesColourTheTubesAndTheChek2TestHasItsOwnColours) {
    MeltingColourInput in{9, false, false, 0, &tests, 3};
    EXPECT_TRUE(ApplyMeltingColours(frame, colours, in));
    const std::vector<std::int32_t> expected{0xFF0000, 0x008000, 0x0000FF, 0x00FFFF, 0xFF0000, 0xFF00FF, 0x800080, 0x00FFFF};
    EXPECT_EQ(std::vector<std::int32_t>(colours.begin(), colours.begin() + 8), expected);
    // Outside the melting views nothing changes.
    colours.fill(7);
    in.AnalysisType = 2;
    EXPECT_FALSE(ApplyMeltingColours(frame, colours, in));
    EXPECT_EQ(colours[0], 7);
}

TEST_F(MeltingTubes, CpAllMyCodesColourBothChannelsOfEachLine) {
    MeltingColourInput in{20, false, true, 1, &tests, 3};
    EXPECT_TRUE(ApplyMeltingColours(frame, colours, in));
    ASSERT_EQ(frame.TubeColors.size(), 5u * 96u);
    const auto colour = [&](int channel, int tube) { return frame.TubeColors[static_cast<std::size_t>(channel * 96 + tube)]; };
    // Tube 7: line 0 code 0 (blue) in channels 0 and 1, line 1 code 2 (orange) in channels 2 and 3.
    EXPECT_EQ(colour(0, 7), 0xFF0000);
    EXPECT_EQ(colour(1, 7), 0xFF0000);
    EXPECT_EQ(colour(2, 7), 0x0080FF);
    EXPECT_EQ(colour(3, 7), 0x0080FF);
    EXPECT_EQ(colour(4, 7), 0x808080);
    EXPECT_EQ(colour(0, 0), 0x808080);
    // On melting data the Cp_All colours of the shown channel are the tubes' colours.
    EXPECT_EQ(colours[7], 0xFF0000);
}

TEST_F(MeltingTubes, TheReportLibrarysColourListColoursTheTubesPerChannel) {
    // Two levels below each well: the channel and the colour, snapped where a component is above
    // 224; a well off the plate and an unknown channel are passed over.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><groups>"
        "<group Position=\"A1\"><items><c ID=\"0\" Color=\"$00FF0000\"/><c ID=\"2\" Color=\"$0000F0F0\"/></items></group>"
        "<group Position=\"B1\"><items><c ID=\"1\" Color=\"$00123456\"/><c ID=\"7\" Color=\"$FF\"/></items></group>"
        "<group Position=\"Q\"><items><c ID=\"0\" Color=\"$FF\"/></items></group>"
        "<group Position=\"A2\"><items><c ID=\"4\" Color=\"$E1\"/><c ID=\"3\" Color=\"$00E100\"/></items></group>"
        "</groups>";
    MeltingColourInput in{19, false, true, 0, &tests, 3};
    int calls = 0;
    in.GroupChannelsColor = [&] {
        ++calls;
        return xml;
    };
    EXPECT_TRUE(ApplyMeltingColours(frame, colours, in));
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(frame.TubeColors.size(), 5u * 96u);
    const auto colour = [&](int channel, int tube) { return frame.TubeColors[static_cast<std::size_t>(channel * 96 + tube)]; };
    EXPECT_EQ(colour(0, 0), 0xFF0000);  // blue above 224
    EXPECT_EQ(colour(2, 0), 0x00FFFF);  // red and green above 224: yellow
    EXPECT_EQ(colour(1, 12), 0x123456); // kept as read
    EXPECT_EQ(colour(4, 1), 0x0000FF);  // red above 224
    EXPECT_EQ(colour(3, 1), 0x008000);  // green above 224
    EXPECT_EQ(colour(0, 12), 0x808080); // not in the list: grey
    // The tube colours of the shown channel follow.
    EXPECT_EQ(colours[0], 0xFF0000);
    EXPECT_EQ(colours[12], 0x808080);
    // A text that does not read leaves every tube grey; an empty one leaves no list at all.
    in.GroupChannelsColor = [] { return std::string("<groups><group"); };
    EXPECT_TRUE(ApplyMeltingColours(frame, colours, in));
    EXPECT_EQ(frame.TubeColors, std::vector<int>(5 * 96, 0x808080));
    in.GroupChannelsColor = [] { return std::string(); };
    EXPECT_TRUE(ApplyMeltingColours(frame, colours, in));
    EXPECT_TRUE(frame.TubeColors.empty());
}

TEST_F(MeltingTubes, AGenotypeButtonHidesAndShowsTheTubesOfItsGenotypeTogether) {
    FluorChart chart = MakeFluorChart();
    for (int t : {0, 4}) chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + t)].Active = true;
    // Every test: the "+" tubes 0 and 4, both shown, are hidden together.
    EXPECT_TRUE(ToggleGenotypeTubes(frame, chart, "+", -1, 3, 9, 0));
    EXPECT_FALSE(chart.Series[FluorChart::SeriesBase + 0].Active);
    EXPECT_FALSE(chart.Series[FluorChart::SeriesBase + 4].Active);
    EXPECT_EQ(frame.Tube_Selected[4], 0);
    EXPECT_TRUE(ToggleGenotypeTubes(frame, chart, "+", -1, 3, 9, 0));
    EXPECT_TRUE(chart.Series[FluorChart::SeriesBase + 4].Active);
    // Test 1 only: tube 4 of test 0 keeps its state.
    EXPECT_TRUE(ToggleGenotypeTubes(frame, chart, "+", 1, 3, 9, 0));
    EXPECT_FALSE(chart.Series[FluorChart::SeriesBase + 0].Active);
    EXPECT_TRUE(chart.Series[FluorChart::SeriesBase + 4].Active);
    // No tube of that genotype, all channels shown, or a type without melting data: nothing.
    EXPECT_FALSE(ToggleGenotypeTubes(frame, chart, "++", -1, 3, 9, 0));
    EXPECT_FALSE(ToggleGenotypeTubes(frame, chart, "+", -1, 3, 9, 5));
    EXPECT_FALSE(ToggleGenotypeTubes(frame, chart, "+", -1, 3, 2, 0));
}

TEST(FrameTools, TheCurveFitViewerGetsTheSourceCurvesOfTheChannelWithoutFlaggedPoints) {
    AnalysisFrameData frame;
    frame.TubeCount = 96;
    frame.PointsCount = 3;
    RunBuffers run;
    run.RepeatsPerDye = 1;
    run.RunHeader.assign(3 * 5 * RunBuffers::kHeaderFields, 0);
    run.RunHeader[static_cast<std::size_t>(1 * 5 * RunBuffers::kHeaderFields)] = 8;  // point 1 is left out
    run.RunFluor.assign(5u * 96u * 3u, 0.0);
    for (int t = 0; t < 96; ++t)
        for (int k = 0; k < 3; ++k) run.RunFluor[static_cast<std::size_t>((2 * 96 + t) * 3 + k)] = 100.0 * k + t + 0.6;
    const std::vector<std::string> lines = CurveFitViewerLines(run, frame, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 8), "1\t2\t3\t4\t");
    EXPECT_EQ(lines[1].substr(0, 10), "201\t202\t20");
    EXPECT_EQ(std::count(lines[1].begin(), lines[1].end(), '\t'), 96);

    EXPECT_FALSE(CurveFitViewerAllowed(AnalysisFrameData{}));
    EXPECT_TRUE(CurveFitViewerAllowed(frame));
    frame.TestKind = 784;
    EXPECT_FALSE(CurveFitViewerAllowed(frame));
}

}  // namespace
}  // namespace lumora
