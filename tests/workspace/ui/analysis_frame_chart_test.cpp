// The analysis chart on screen: its series for 96- and 384-well runs, the threshold drag with
// its recomputation on the overlay, the hover read-out, the value-range, marker, line and
// logarithmic-axis controls and the axis-scale dialog.
#include "analysis_frame_fixture.h"

#include "workspace/ui/result_grid_view.h"
#include "workspace/ui/scale_form.h"

namespace lumora {
namespace {

using test::AnalysisFrameTest;

// Counts the switched-on series among tube series from up to but not including to; SeriesBase
// skips the series stored ahead of the tubes, such as the threshold line. Tube series lie channel
// after channel, so in a 96-well run channel 2 is 192 to 288.
int ActiveTubeSeries(const FluorChart& chart, int from, int to) {
    int active = 0;
    for (int i = from; i < to; ++i) active += chart.Series[static_cast<std::size_t>(FluorChart::SeriesBase + i)].Active ? 1 : 0;
    return active;
}

// Setting the index from code does not open and close the drop-down list, so its close-up handler
// is called by hand; FlushChart then draws what the handler left pending.
void ChooseMethod(TAnalysisPCR& f, int item) {
    f.Cp_Ct_Method->setCurrentIndex(item);
    f.Cp_Ct_MethodCloseUp();
    f.FlushChart();
}

TEST_F(AnalysisFrameTest, AllChannelsOfA96WellRunShowOnlyTheChannelsOfTheMask) {
    test::AnalysableRun spec;
    spec.UsedTubes = 96;
    spec.TypeFluor = 0x11;  // Fam and Hex targets
    Load(spec);
    TAnalysisPCR& f = *frame_;
    // One bit a channel: 3 is bits 0 and 1, the two channels set in TypeFluor.
    EXPECT_EQ(f.Data.ChannelShowMask, 3);
    // Argument 5 asks for all channels at once; an argument of 1, used further down, shows that
    // single channel.
    f.FluorChannel_ToolButtonClick(5);
    EXPECT_EQ(f.Chart.TubeSeriesCount(), 768);
    EXPECT_EQ(ActiveTubeSeries(f.Chart, 0, 192), 192);
    // 192 to 480 covers channels 2 to 4, three blocks of 96: their series exist but stay off
    // because the mask lacks their bits.
    EXPECT_EQ(ActiveTubeSeries(f.Chart, 192, 480), 0);
    // A channel button adds its channel, drawn in its colour.
    f.Channel_Button[2]->click();
    // 3 with bit 2 added gives 7; the two channels already shown stay on.
    EXPECT_EQ(f.Data.ChannelShowMask, 7);
    EXPECT_TRUE(f.Channel_Scale[2]->isEnabled());
    EXPECT_EQ(ActiveTubeSeries(f.Chart, 192, 288), 96);
    // 200 is 2 * 96 + 8, a tube in the block of channel 2.
    EXPECT_EQ(f.Chart.Series[FluorChart::SeriesBase + 200].Color, ChannelColor[2]);
    f.FlushChart();
    EXPECT_TRUE(f.Panel_allFluor->isVisibleTo(f.Fluor_Chart));
}

TEST_F(AnalysisFrameTest, AllChannelsOfA384WellRunAddTheirSeriesAndASingleChannelDropsThem) {
    test::AnalysableRun spec;
    spec.DeviceType = 1;
    spec.UsedTubes = 384;
    spec.PositiveTubes = 200;
    spec.TypeFluor = 0x11111;
    Load(spec);
    TAnalysisPCR& f = *frame_;
    ASSERT_EQ(f.Data.TubeCount, 384);
    // Four leading series and two blocks of 384 make 772; the all-channels view needs five blocks,
    // 4 + 5 * 384 = 1924.
    EXPECT_EQ(static_cast<int>(f.Chart.Series.size()), 772);
    f.FluorChannel_ToolButtonClick(5);
    EXPECT_EQ(static_cast<int>(f.Chart.Series.size()), 1924);
    EXPECT_EQ(ActiveTubeSeries(f.Chart, 0, 1920), 1920);
    f.FlushChart();
    // The widget holds one graph for each series, and is compared only after the flush has carried
    // the new series over to it.
    EXPECT_EQ(f.Fluor_Chart->graphCount(), 1924);
    // The titles of the added blocks end in two, three and four underscores.
    EXPECT_EQ(f.Chart.Series[FluorChart::SeriesBase + 1919].Title, "383____");
    // Going back to one channel must also take away the three added blocks, 3 * 384 = 1152 series.
    f.FluorChannel_ToolButtonClick(1);
    EXPECT_EQ(static_cast<int>(f.Chart.Series.size()), 772);
    EXPECT_EQ(f.LastSingleChannel, 1);
}

TEST_F(AnalysisFrameTest, DraggingTheThresholdRecomputesTheCyclesOnTheOverlayAndIsHeldInsideTheAxis) {
    Load();
    TAnalysisPCR& f = *frame_;
    ChooseMethod(f, 2);
    ASSERT_FALSE(f.Selection.CpMethod);
    // A reference into Chart.Series, so the checks below see what the drag writes without fetching
    // the line again.
    const ChartSeries& line = f.Chart.Series[FluorChart::kThreshold];
    ASSERT_TRUE(line.Active);
    const double before = f.Data.DefaultThreshold[0];
    const double ct0 = f.Data.CtValue[0];
    // Without a real starting cycle, the later check that the cycle grew would prove little.
    ASSERT_GT(ct0, 0.0);
    // The mouse over the line makes it hot; the press starts the drag.
    Mouse(QEvent::MouseMove, PixelOf(20.0, before), false);
    EXPECT_EQ(f.ChartCursor, TAnalysisPCR::HotLine::Threshold);
    EXPECT_EQ(f.Fluor_Chart->cursor().shape(), Qt::SplitVCursor);
    Mouse(QEvent::MouseButtonPress, PixelOf(20.0, before), true);
    ASSERT_TRUE(f.ThresholdDrag);
    // 60 % of the axis maximum lies inside the limits, so this move tests the plain drag and not
    // the clamping.
    const double higher = f.Fluor_Chart->yAxis->range().upper * 0.6;
    Mouse(QEvent::MouseMove, PixelOf(20.0, higher), true);
    // The level is read back from a mouse position, so it is allowed to be off by 1/200 of the
    // axis span.
    EXPECT_NEAR(f.Data.DefaultThreshold[0], higher, (f.Fluor_Chart->yAxis->range().size()) / 200.0);
    EXPECT_NEAR(line.Y.front(), f.Data.DefaultThreshold[0], 1e-3);
    EXPECT_EQ(static_cast<int>(line.Y.size()), f.Data.AmpPointsCount + 2);
    // A higher threshold is reached later.
    EXPECT_GT(f.Data.CtValue[0], ct0);
    // Above the axis the line is held at 95 % of its maximum, below it at 0.01.
    Mouse(QEvent::MouseMove, PixelOf(20.0, f.Fluor_Chart->yAxis->range().upper * 1.5), true);
    EXPECT_NEAR(f.Data.DefaultThreshold[0], 0.95 * f.Fluor_Chart->yAxis->range().upper, 1e-3);
    Mouse(QEvent::MouseMove, PixelOf(20.0, f.Fluor_Chart->yAxis->range().lower - 100.0), true);
    EXPECT_FLOAT_EQ(f.Data.DefaultThreshold[0], 0.01f);
    Mouse(QEvent::MouseButtonRelease, PixelOf(20.0, 0.0), false);
    EXPECT_FALSE(f.ThresholdDrag);
    // The line now stands at 0.01, almost under the release point at 0, yet it is no longer hot:
    // the release ends that state.
    EXPECT_EQ(f.ChartCursor, TAnalysisPCR::HotLine::None);
}

TEST_F(AnalysisFrameTest, TheThresholdDragRepaintsOnlyTheOverlayAndTheGridFollowsIt) {
    Load();
    TAnalysisPCR& f = *frame_;
    ChooseMethod(f, 2);
    const double level = f.Data.DefaultThreshold[0];
    Mouse(QEvent::MouseMove, PixelOf(20.0, level), false);
    Mouse(QEvent::MouseButtonPress, PixelOf(20.0, level), true);
    // The counters are read after the press, so only repaints caused by the moves are counted.
    const int replots = f.ChartReplots();
    const int overlays = f.ChartOverlays();
    for (int step = 1; step <= 5; ++step) Mouse(QEvent::MouseMove, PixelOf(20.0, level + 40.0 * step), true);
    // Lets queued repaints run first; a full replot still waiting would otherwise escape the next
    // check.
    QApplication::processEvents();
    EXPECT_EQ(f.ChartReplots(), replots);
    EXPECT_GE(f.ChartOverlays(), overlays + 5);
    // The results grid shows the new cycle of tube A1.
    std::string text = f.ResultTable.Cell(2, 1);
    // std::stod expects a point in the default C locale, while the cell may show a decimal comma.
    std::replace(text.begin(), text.end(), ',', '.');
    // The tolerance suits a cycle shown with one decimal: rounding shifts it by up to 0.05, as
    // when 23.46 becomes 23.5.
    EXPECT_NEAR(std::stod(text), f.Data.CtValue[0], 0.051);
    Mouse(QEvent::MouseButtonRelease, PixelOf(20.0, 0.0), false);
    // The full replot held back during the drag comes after the release.
    f.FlushChart();
    EXPECT_GT(f.ChartReplots(), replots);
}

TEST_F(AnalysisFrameTest, HoveringNamesTheTubeUnderTheCursorAndTheLabelModeChoosesTheName) {
    Load();
    TAnalysisPCR& f = *frame_;
    // Tube indexes start at 0, so index 3 is the well named A4.
    const ChartSeries& tube3 = f.Chart.Series[FluorChart::SeriesBase + 3];
    ASSERT_TRUE(tube3.Active);
    const std::size_t k = tube3.X.size() - 1;
    const QPointF at = PixelOf(tube3.X[k], tube3.Y[k]);
    Mouse(QEvent::MouseMove, at, false);
    EXPECT_TRUE(f.Nearest_Pump->isVisible());
    EXPECT_EQ(f.Nearest_Pump->text().toStdString(), "A4");
    // The label sits 14 pixels right of and below the cursor, so it does not cover the point it
    // names.
    EXPECT_EQ(f.Nearest_Pump->pos(), (at + QPointF(14, 14)).toPoint());
    EXPECT_TRUE(f.Label_Coordinate->text().startsWith("x="));
    f.Identificator_item->trigger();
    EXPECT_EQ(f.TubeLabelMode, 2);
    // The new label mode is checked on a fresh mouse move; half a pixel keeps the cursor by the
    // same curve.
    Mouse(QEvent::MouseMove, at + QPointF(0.5, 0), false);
    EXPECT_EQ(f.Nearest_Pump->text().toStdString(), "S4");
    f.Nothing_item->trigger();
    Mouse(QEvent::MouseMove, at, false);
    EXPECT_FALSE(f.Nearest_Pump->isVisible());
}

TEST_F(AnalysisFrameTest, ValueRangeMarkerLineAndLogarithmicAxis) {
    Load();
    TAnalysisPCR& f = *frame_;
    f.Chart.Left = {0.0, 1000.0};
    f.FlushChart();
    f.ZoomIn_Button->click();
    // This button widens the range by a tenth of its span at each end: 1000 gives 100 below and
    // 100 above.
    EXPECT_EQ(f.Chart.Left, (AxisRange{-100.0, 1100.0}));
    f.FlushChart();
    f.ZoomOut_Button->click();
    // The other button narrows by a tenth of the current span, now 1200, so 120 comes off each end
    // and 0 to 1000 is not restored.
    EXPECT_EQ(f.Chart.Left, (AxisRange{20.0, 980.0}));
    f.UpDown_Marker->setValue(11);
    EXPECT_EQ(f.UpDown_Marker->value(), 10);
    f.UpDown_Line->setValue(0);
    EXPECT_EQ(f.UpDown_Line->value(), 1);
    f.UpDown_Line->setValue(3);
    f.FlushChart();
    EXPECT_EQ(f.Fluor_Chart->graph(FluorChart::SeriesBase)->pen().width(), 3);
    f.Log_Y->click();
    EXPECT_TRUE(f.AnalysisScale.LogY);
    f.FlushChart();
    EXPECT_EQ(f.Fluor_Chart->yAxis->scaleType(), QCPAxis::stLogarithmic);
    // A logarithmic axis cannot reach zero or below, so its lower end is held at 1; the linear
    // axis goes below zero again afterwards.
    EXPECT_DOUBLE_EQ(f.Fluor_Chart->yAxis->range().lower, 1.0);
    f.Log_Y->click();
    f.FlushChart();
    EXPECT_EQ(f.Fluor_Chart->yAxis->scaleType(), QCPAxis::stLinear);
    EXPECT_LT(f.Fluor_Chart->yAxis->range().lower, 0.0);
}

TEST_F(AnalysisFrameTest, TheAxisScaleDialogFixesTheBoundsItIsGivenAndFitsTheOthers) {
    Load();
    TAnalysisPCR& f = *frame_;
    // Fractional bounds show that the dialog offers whole numbers with the fraction cut off: 45.7
    // appears as 45, not 46.
    f.Chart.Bottom = {0.5, 45.7};
    f.FlushChart();
    // Stands in for running the dialog modally: the hook works its controls and returns 1 when
    // applied, 2 when cancelled.
    f.RunScaleDialog = [](TScale_Form& dialog) {
        dialog.show();
        EXPECT_EQ(dialog.Edit_Xmin->text(), "0");
        EXPECT_EQ(dialog.Edit_Xmax->text(), "45");
        EXPECT_FALSE(dialog.Edit_Xmax->isEnabled());
        // Clicking the automatic box off unlocks its field. Only the two maxima are freed here, so
        // both minima stay automatic.
        dialog.AutoScale_Xmax->click();
        EXPECT_TRUE(dialog.Edit_Xmax->isEnabled());
        dialog.Edit_Xmax->setText("30");
        dialog.AutoScale_Ymax->click();
        dialog.Edit_Ymax->setText("5000");
        dialog.Ok_Button->click();
        return dialog.Applied() ? 1 : 2;
    };
    f.ScaleAnalysis_ButtonClick();
    f.FlushChart();
    EXPECT_FALSE(f.AnalysisScale.AutoXMax);
    EXPECT_EQ(f.AnalysisScale.XMax, 30);
    EXPECT_EQ(f.Chart.Bottom.Max, 30.0);
    EXPECT_EQ(f.Chart.Left.Max, 5000.0);
    // The automatic ends were fitted again: the bottom axis starts at 0.
    EXPECT_EQ(f.Chart.Bottom.Min, 0.0);
    EXPECT_TRUE(f.Auto_Button->isChecked());
    // Later redraws keep the fixed ends.
    f.FluorChannel_ToolButtonClick(1);
    EXPECT_EQ(f.Chart.Bottom.Max, 30.0);
    EXPECT_EQ(f.Chart.Left.Max, 5000.0);
    // Cancel changes nothing.
    f.RunScaleDialog = [](TScale_Form& dialog) {
        dialog.show();
        dialog.Edit_Xmax->setText("12");
        dialog.Cancel_Button->click();
        return 2;
    };
    f.ScaleAnalysis_ButtonClick();
    // The 12 typed before Cancel was dropped and the earlier 30 stays.
    EXPECT_EQ(f.AnalysisScale.XMax, 30);
}

TEST_F(AnalysisFrameTest, TheAxisScaleDialogKeepsTheValueAxisAutomaticWhenLogarithmic) {
    ChartScale scale;
    // The dialog writes its result through the pointer to scale, so scale is declared first and
    // outlives it.
    TScale_Form dialog(nullptr, ScaleFormTarget{&scale, {0, 40}, {0, 900}}, 0);
    dialog.show();
    dialog.Log_Y->click();
    EXPECT_TRUE(dialog.AutoScale_Ymin->isChecked() && dialog.AutoScale_Ymax->isChecked());
    EXPECT_FALSE(dialog.AutoScale_Ymin->isEnabled() || dialog.Edit_Ymax->isEnabled());
    // An emptied field does not stop Ok; the bound ends up as 0.
    dialog.Edit_Ymin->setText("");
    dialog.Ok_ButtonClick();
    EXPECT_TRUE(scale.LogY);
    EXPECT_EQ(scale.YMin, 0);
    // Opened where no chart of its kind is shown, the dialog closes at once.
    TScale_Form none(nullptr, std::nullopt, 0);
    // The result is 2, the same as for Cancel, and exec returns without waiting for a user.
    EXPECT_EQ(none.exec(), 2);
    // The temperature chart's x bounds cannot be unlocked.
    ChartScale temperature;
    // With a fixed lower end the field would normally be open for typing, so the lock checked
    // below comes from the chart kind, the last argument 1.
    temperature.AutoXMin = false;
    TScale_Form onTemperature(nullptr, ScaleFormTarget{&temperature, {0, 0}, {0, 100}}, 1);
    onTemperature.show();
    EXPECT_FALSE(onTemperature.Edit_Xmin->isEnabled());
    EXPECT_FALSE(onTemperature.AutoScale_Xmin->isEnabled());
}

}  // namespace
}  // namespace lumora
