/*
 * Builds a small chart, run buffers and melting data in memory and compares the resulting texts
 * with literal strings, down to trailing blanks and line ends. Chart() feeds the curve, colour and
 * spectral tests, so a change to its values or to its hidden tube can change several expected
 * texts at once.
 */
#include "export/data_files.h"

#include <gtest/gtest.h>

#include "support/family_runs.h"

namespace lumora {
namespace {

// A chart of three tubes with two points each; tube 1 hidden.
FluorChart Chart() {
    FluorChart chart = MakeFluorChart();
    // The fractions show that curve values are cut towards zero: 10.9 becomes 10 and -3.7 becomes
    // -3, not 11 or -4.
    const double values[3][2] = {{10.9, -3.7}, {200.5, 300.2}, {4000.0, 5.0}};
    for (int t = 0; t < 3; ++t) {
        ChartSeries& s = chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + t)];
        s.Active = t != 1;
        for (int p = 0; p < 2; ++p) s.Add(61.25 + p, values[t][p]);
    }
    return chart;
}

TEST(DataFiles, CurveTexts) {
    const FluorChart chart = Chart();
    // The hidden tube 1 gives 0 here but keeps its 200 and 300 in the next text, and the line
    // break comes before each row instead of after it.
    EXPECT_EQ(ChartDataText(chart, 3), "\r\n10 0 4000 \r\n-3 0 5 ");
    EXPECT_EQ(CurveLinesText(chart, 3), "10 200 4000 \r\n-3 300 5 \r\n");
    EXPECT_EQ(TemperatureText(chart), "61.2\r\n62.2\r\n");
}

TEST(DataFiles, ColourCodes) {
    FluorChart chart = Chart();
    const std::array<ColorRef, 4> colors{0x0000FF, 0x00C000, 0x808080, 0xFF0000};
    chart.Series.resize(FluorChart::SeriesBase + 5);
    for (int t = 0; t < 4; ++t) chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + t)].Color = colors[static_cast<std::size_t>(t)];
    chart.Series[FluorChart::SeriesBase + 4].Color = 0x0000FF;
    const std::array<std::uint8_t, 5> selected{1, 1, 1, 1, 0};
    // 0x808080 gives 3, and the unselected fifth tube gives 3 too although its colour equals the
    // first one's.
    EXPECT_EQ(ExportColorText(chart, 5, selected), "0\r\n1\r\n3\r\n2\r\n3\r\n");

    EXPECT_EQ(ImportColors("0\n1\n2\n", 5), (std::vector<std::int32_t>{0x0000FF, 0x008000, 0xFF0000, 0x00FFFF, 0x00FFFF}));
    EXPECT_EQ(ImportColors("7\r\n-1\r\nx\r\n0\r\n", 4), (std::vector<std::int32_t>{0x00FFFF, 0x00FFFF, 0x00FFFF, 0x00FFFF}));
}

TEST(DataFiles, SpectralChannelOfTheFileName) {
    struct Case {
        const char* file;
        int channel;
    };
    // The channel name is the part between the underscores, in either letter case; an empty one
    // gives 0.
    for (const Case& c : {Case{"/r/spectr_Cy5_01.r96", 3}, Case{"/r/x_fam_2.r96", 0}, Case{"/r/x__2.r96", 0},
                          Case{"/r/nounderscore.r96", 0}, Case{"/r/a_HEX_b.r96", 1}, Case{"/r/a_cy5.5_b.r96", 4},
                          Case{"/r/a_texas_b.r96", 4}})
        EXPECT_EQ(SpectralChannelOfFile(c.file), c.channel) << c.file;
}

TEST(DataFiles, UnevennessOfTheChannels) {
    EXPECT_EQ(UnequalReferences(""), (std::array<double, 5>{1, 1, 1, 1, 1}));
    EXPECT_EQ(UnequalReferences("2,5\t4 0 x 8"), (std::array<double, 5>{2.5, 4, 1, 1, 1}));
    RunBuffers run;
    AllocRunBuffers(run, 2, 5, 1, 0);
    for (int line = 0; line < 5; ++line) run.Header(line, 3) = 100 * (line + 1);
    // Two tubes, one point per channel: channel 0 means 2.0, channel 1 means 4.0.
    run.RunFluor.assign(10, 0.0);
    run.RunFluor[0] = 1.0;
    run.RunFluor[1] = 3.0;
    run.RunFluor[2] = 4.0;
    run.RunFluor[3] = 4.0;
    TEST_INFO test = test::FamilyTest("T", 0, 0x21);
    // Each factor is the reference over the channel's mean, 3 / 2.0 = 1.500 and 2 / 4.0 = 0.500,
    // followed by that channel's header value.
    EXPECT_EQ(UnequalText(test, DefaultDyeNames(), "3 2", run, 2, 1), "Fam 0\t1.500 100 \r\nR6G 1\t0.500 200 \r\n");
    EXPECT_EQ(SpectralFileText(Chart(), 1, run, 2), "300\r\n10 \r\n-3 \r\n");
}

TEST(DataFiles, MeltingPeaks) {
    AnalysisFrameData frame;
    for (auto& tube : frame.McPeaks)
        for (auto& channel : tube) channel = {-1.0, -1.0};
    for (auto& tube : frame.McPeakHeight)
        for (auto& channel : tube) channel = {-1.0, -1.0};
    frame.McPeaks[0][0] = {81.25, -1.0};
    frame.McPeakHeight[0][0] = {0.5, -1.0};
    frame.McPeaks[0][2][0] = 75.0;
    // Each peak is followed by its height, and -1.000 fills the places without one.
    EXPECT_EQ(McInfoText(frame, 1), "81.250  0.500 -1.000 -1.000 \t75.000 -1.000 -1.000 -1.000\r\n");
}

}  // namespace
}  // namespace lumora
