// The read-optical-data window over a scripted 96-well instrument: every stored measurement
// read into the run arrays while the window shows the progress, then closed by itself.
#include "run/ui/progress_bar_form.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "run/scripted_link.h"

namespace lumora {
namespace {

struct ReadWindow : ::testing::Test, test::ScriptedLink {
    ReadWindow() : ScriptedLink(platform::kCyDevInterfaceClass) {}
    RunningRun run;
    void SetUp() override {
        unit->controllers[2].reply = [](const std::string& line) { return line == "FN" ? std::string("3") : std::string("Ok"); };
        // Only a complete FDB request gets a data block. Well w of measurement m reads 700 + 10 x
        // m + w, so a value tells where it came from.
        unit->onCommand = [this](const std::string& line) {
            int m = 0, c = 0, p = 0;
            if (std::sscanf(line.c_str(), "FDB %d %d %d", &m, &c, &p) != 3) return;
            unit->QueueIn(test::MeasureBlock(1, c, [&](int, int w) { return 700 + 10 * m + w; }));
        };
        ASSERT_TRUE(link.Device.Open(0));
        // There is room for 2 measurements while FN reports 3, so the reading has to stop at the
        // arrays' capacity.
        ASSERT_TRUE(AllocateRunningArrays(run.Arrays, 96, 1, 2, 0x1F));
    }
};

TEST_F(ReadWindow, EveryStoredMeasurementWithinTheArraysIsReadAndTheWindowCloses) {
    TForm_ProgressBar window(link, run, 0, ExposureTableT{});
    window.Name->setText(" EXAMPLE_1");
    EXPECT_EQ(window.exec(), QDialog::Accepted);
    EXPECT_EQ(run.MeasureLinesDone, 10) << "two of the three fit the arrays";
    EXPECT_EQ(window.LinesRead(), 10);
    EXPECT_EQ(run.Arrays.Line(5)[3], 713);
    EXPECT_EQ(window.ProgressBar->maximum(), 3) << "the bar counts what the instrument holds";
    EXPECT_EQ(window.CountData->text(), "100%");
    // The third measurement, index 2, is not even requested.
    EXPECT_EQ(Sent("FDB 2 "), 0);
}

}  // namespace
}  // namespace lumora
