/*
 * Tests the rules of the monitor panel, which keeps a short history of exchanges. A line is
 * accepted only while the panel is visible and not paused; it is then given a time, marked if its
 * text warrants a warning, stored, and reported to the observer.
 */
#include "device/monitor_panel.h"

#include <gtest/gtest.h>

#include <regex>

namespace lumora {
namespace {

TEST(MonitorPanel, WarningRules) {
    struct Case {
        const char* text;
        bool warns;
    };
    // "+TI" warns on a zero value, and "+XGS" on fewer than four values unless the text says the
    // instrument did not answer. Plain "XGS" has no such count. Question marks warn even next to
    // the no-answer text.
    const Case cases[] = {
        {">+TI      0", true},
        {">+TI      125", false},
        {">+XGS      1 2 3 4", false},
        {">+XGS      1 2 3", true},
        {">+XGS      *", true},
        {">+XGS      прибор не отвечает на команду...", false},
        {">XTSTC      прибор не отвечает на команду... uC->Cmd()", false},
        {">XTSTC      ??? прибор не отвечает на команду...", true},
        {">XGS      1 2 3", false},
        {">FVER      ???", true},
        {">FN      0", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MonitorTextWarns(c.text), c.warns) << c.text;
}

struct Recorder : MonitorObserver {
    std::vector<std::pair<std::string, std::size_t>> calls;
    // Here removed is the number of old lines dropped to make room, which an observer needs to
    // keep its own copy aligned.
    void OnMonitorLineAdded(const std::string& line, std::size_t removed) override { calls.emplace_back(line, removed); }
};

TEST(MonitorPanel, KeepsTwoHundredTimedLines) {
    MonitorPanel panel;
    Recorder recorder;
    panel.SetObserver(&recorder);
    panel.SetVisible(true);
    for (int i = 0; i < 201; ++i) panel.AddMonitorLine(">FN      " + std::to_string(i));
    const auto lines = panel.Lines();
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_TRUE(std::regex_match(lines.front(), std::regex("[0-9]{1,2}:[0-9]{2}:[0-9]{2} >FN      1"))) << lines.front();
    EXPECT_EQ(recorder.calls.back().second, 1u) << "the 201st line removed the first";
    EXPECT_EQ(recorder.calls.back().first, lines.back());
    panel.AddMonitorLine(">+TI      0");
    EXPECT_NE(panel.Lines().back().find(">+TI      0   *** WARNING ***"), std::string::npos);
}

TEST(MonitorPanel, AHiddenOrPausedPanelTakesNothing) {
    MonitorPanel panel;
    panel.AddMonitorLine("hidden");
    panel.SetVisible(true);
    panel.SetPaused(true);
    panel.AddMonitorLine("paused");
    EXPECT_TRUE(panel.Lines().empty());
    panel.SetVisible(false);
    panel.Monitoring_submenuClick();
    EXPECT_TRUE(panel.Visible());
    EXPECT_FALSE(panel.Paused()) << "showing a hidden panel releases the pause";
    panel.SetPaused(true);
    panel.Monitoring_submenuClick();
    EXPECT_TRUE(panel.Paused()) << "a visible panel keeps its pause";
}

TEST(MonitorPanel, FloatingWindowPlace) {
    const ScreenRect r = FloatingMonitorRect(1919, 1079);
    // The window is 480 by 270, and its right edge lies 96 short of 1919.
    EXPECT_EQ(r.left, 1343);
    EXPECT_EQ(r.top, 53);
    EXPECT_EQ(r.right, 1823);
    EXPECT_EQ(r.bottom, 323);
    const ScreenRect p = FloatingMonitorPlacement(1920, 480, 270);
    // 1920 less the width of 480 and a margin of 50 gives 1390; the top uses the same margin.
    EXPECT_EQ(p.left, 1390);
    EXPECT_EQ(p.top, 50);
    EXPECT_EQ(p.right, 1870);
    EXPECT_EQ(p.bottom, 320);
}

}  // namespace
}  // namespace lumora
