// The on-line page of the main window: what the polling thread's news makes of its charts and
// windows, the run controls on a window without an instrument, and the stop's end message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "app/main_form_fixture.h"
#include "device/instrument_state.h"
#include "protocol/run_arrays.h"
#include "run/run_polling.h"
#include "run/run_state.h"
#include "run/running_arrays.h"
#include "optics/ui/video_online_form.h"
#include "run/ui/histogram_form.h"
#include "run/ui/multi_chart_panel.h"
#include "run/ui/on_line.h"
#include "workspace/ui/analysis_pcr.h"
#include "workspace/ui/state_pump_form.h"

namespace lumora {
namespace {

struct MainFormOnLine : MainFormTest {
    std::unique_ptr<TMainForm> form;
    void SetUp() override {
        MainFormTest::SetUp();
        form = Start({}, [](TAbout_Form& startup) {
            startup.show();
            startup.Button_Archiv->click();
            return StartupFormResult(startup);
        });
        Run_PumpEnable.fill(0);
        for (int t = 0; t < 12; ++t) Run_PumpEnable[t] = 1;
        Run_ColorPump.fill(0x00FF00);
    }
    void TearDown() override {
        Instrument().RunActive = false;
        Run_InfoPump = ProtocolArrays().InfoPump;
        Run_NumPump.fill(0);
        form.reset();
        MainFormTest::TearDown();
    }
    // Two measurements of a run of 96 tubes, one exposure, Hex measured only on tube 3.
    void FetchTwo() {
        RunningRun& run = form->Run();
        ASSERT_TRUE(AllocateRunningArrays(run.Arrays, 96, 1, 10, 0x1F));
        for (int l = 0; l < 10; ++l) run.Arrays.Header(l)[0] = 1 << 2;
        for (int d = 0; d < 2; ++d)
            for (int t = 0; t < 96; ++t)
                run.Arrays.FluorCorrected[RunningArrays::ValueIndex(d, 0, t, 96)] = 200 + 100 * d + t;
        run.MeasureLinesDone = 10;
        form->On_Line1->ResetForRun(10);
        NewMeasuresShow show;
        show.AmplificationBefore = 0;
        show.AmplificationNow = 10;
        show.LinesTotal = 10;
        form->ShowNewMeasures(show);
    }
};

TEST_F(MainFormOnLine, AFetchDrawsTheCurvesOfTheTubesOfTheRunAndTheHistogramFollows) {
    FetchTwo();
    TOn_Line& f = *form->On_Line1;
    EXPECT_EQ(f.FluorChart.Series[11].Points.size(), 2u);
    EXPECT_TRUE(f.FluorChart.Series[11].Active);
    EXPECT_FALSE(f.FluorChart.Series[12].Active) << "a tube outside the run";
    EXPECT_EQ(f.FluorChart.Series[11].Points[1].Y, 311);
    EXPECT_EQ(f.FluorChart.Bottom, (OnLineAxis{0, 11}));
    EXPECT_EQ(form->Histogramma_Form->Label_NumMeas->text(), "2");
    EXPECT_EQ(form->Histogramma_Form->Number_Measure->value(), 2);
    EXPECT_FALSE(form->Histogramma_Form->Histogramma->Series().empty());

    // The grid of small charts shows the run's tubes only, and the chart again after it.
    f.Button_MultiChart->click();
    EXPECT_TRUE(f.Panel_MultiChart->isVisibleTo(&f));
    EXPECT_FALSE(f.Fluor_Chart->isVisibleTo(&f));
    EXPECT_TRUE(f.Panel_MultiChart->Shown(11));
    EXPECT_FALSE(f.Panel_MultiChart->Shown(12));
    f.Button_MultiChart->click();
    EXPECT_TRUE(f.Fluor_Chart->isVisibleTo(&f));

    // A channel the run does not measure cannot be chosen.
    form->Run().Arrays.ChannelMask = 0x1;
    f.Box_Fluor->setCurrentIndex(2);
    emit f.Box_Fluor->activated(2);
    EXPECT_EQ(f.Box_Fluor->currentIndex(), 0);
    EXPECT_EQ(f.SelectedChannel, 0);
}

// The on-line page a run start resets (through the window's own hook) keeps nothing of the run
// before: the histogram has no bars left.
TEST_F(MainFormOnLine, AStartClearsTheHistogramOfTheRunBefore) {
    FetchTwo();
    ASSERT_FALSE(form->Histogramma_Form->Histogramma->Series().empty());
    RunStartHooks hooks;
    form->RunStartHooksOverride = [&](RunStartHooks& h) { hooks = h; };
    form->ShowRunMessage = [](RunIcon, const QString&, const QString&) {};
    form->RunProgram_Button->click();  // refused (no instrument); the hooks were made for it
    ASSERT_TRUE(hooks.PrepareOnLine);
    OnLineStartInfo info;
    info.RunCapacity = 10;
    hooks.PrepareOnLine(info);
    EXPECT_TRUE(form->Histogramma_Form->Histogramma->Series().empty());
}

TEST_F(MainFormOnLine, TheReadOutUnderThePointerNamesTheWholeLabelOfTheNearestTube) {
    RunningRun& run = form->Run();
    ASSERT_TRUE(AllocateRunningArrays(run.Arrays, 96, 1, 10, 0x1F));
    for (int l = 0; l < 15; ++l) run.Arrays.Header(l)[0] = 1 << 2;
    // Tube A12 climbs 200 a cycle through the middle of the chart; the others stay flat below.
    for (int d = 0; d < 3; ++d)
        for (int t = 0; t < 96; ++t)
            run.Arrays.FluorCorrected[RunningArrays::ValueIndex(d, 0, t, 96)] = t == 11 ? 200 + 200 * d : 150;
    run.MeasureLinesDone = 15;
    Run_InfoPump[0][11] = "Patient-0042";
    Run_NumPump[11] = 7;
    TOn_Line& f = *form->On_Line1;
    f.ResetForRun(10);
    NewMeasuresShow show;
    show.AmplificationNow = show.LinesTotal = 15;
    form->ShowNewMeasures(show);
    QCustomPlot* plot = f.Fluor_Chart;
    EXPECT_EQ(plot->xAxis->label().toStdString(), "Cycle number") << "the window's language";
    ASSERT_TRUE(QTest::qWaitFor([&] { return plot->xAxis->range().upper == 11.0 && plot->graph(11)->dataCount() == 3; }, 10000));
    const auto hover = [&](double x, double y) {
        const QPointF at(plot->xAxis->coordToPixel(x), plot->yAxis->coordToPixel(y));
        QMouseEvent event(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(plot, &event);
        return at.toPoint();
    };
    struct Case {
        int mode;
        const char* label;
    } cases[] = {{0, "A12"}, {1, "7"}, {2, "Patient-0042"}};
    for (const Case& c : cases) {
        form->AnalysisPCR1->TubeLabelMode = c.mode;
        const QPoint at = hover(1.5, 300.0);
        EXPECT_TRUE(f.Nearest_Pump->isVisibleTo(&f)) << "mode " << c.mode;
        EXPECT_EQ(f.Nearest_Pump->text().toStdString(), c.label);
        EXPECT_EQ(f.Nearest_Pump->pos(), at + QPoint(14, 14));
    }
    // Away from every curve, and before the second measurement, nothing is named.
    hover(2.9, 250.0);
    EXPECT_FALSE(f.Nearest_Pump->isVisibleTo(&f));
    hover(2.5, 500.0);
    ASSERT_TRUE(f.Nearest_Pump->isVisibleTo(&f));
    hover(0.9, 180.0);
    EXPECT_FALSE(f.Nearest_Pump->isVisibleTo(&f));
}

TEST_F(MainFormOnLine, TheTemperatureComesOnlyWhileARunIsFollowed) {
    TOn_Line& f = *form->On_Line1;
    PollingHooks hooks;
    form->AddOnLineHooks(hooks);
    TemperatureShow show;
    show.BlockTemperature = 64.5;
    show.InRange = true;
    show.FluorFlag = kFluorMeasuring;
    hooks.ShowTemperature(show);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.TempChart.Points.empty());
    Instrument().RunActive = true;
    RunStartTime = RunClock::now();
    hooks.ShowTemperature(show);
    ASSERT_TRUE(test::WaitUntil([&] { return f.TempChart.Points.size() == 1; }));
    EXPECT_EQ(f.TempChart.Points[0].Y, 64.5);
    EXPECT_EQ(f.TempChart.Points[0].Color, 255u) << "red while the instrument measures";
    EXPECT_EQ(f.Label_Temperature->text(), QString::fromUtf8("T = 64.5 °C"));
    show.BlockTemperature = 151;
    show.InRange = false;
    hooks.ShowTemperature(show);
    ASSERT_TRUE(test::WaitUntil([&] { return f.Label_Temperature->text().contains("151"); }));
    EXPECT_EQ(f.TempChart.Points.size(), 1u) << "out of range: no point";
}

TEST_F(MainFormOnLine, PauseContinueAndTheLidWarning) {
    TOn_Line& f = *form->On_Line1;
    f.SetPauseToggle(true);
    f.PausaContinue_Button->click();
    EXPECT_TRUE(RunPaused);
    EXPECT_EQ(f.PausaContinue_Button->text().toStdString(), f.Continue_str);
    EXPECT_TRUE(f.Timer_Regime->isActive());
    f.PausaContinue_Button->click();
    EXPECT_FALSE(RunPaused);
    EXPECT_FALSE(f.Timer_Regime->isActive());
    EXPECT_EQ(f.PausaContinue_Button->text().toStdString(), f.Pause_str);

    f.ShowLidWarning(true);
    EXPECT_EQ(f.Timer_AttentionCOAP->interval(), 1000);
    EXPECT_TRUE(f.Timer_AttentionCOAP->isActive());
    f.ShowLidWarning(false);
    EXPECT_FALSE(f.Timer_AttentionCOAP->isActive());
    EXPECT_TRUE(f.Attention_COAP->isHidden());
}

// The run menu's histogram and tube layout items run the page's buttons, on the on-line page only.
TEST_F(MainFormOnLine, TheRunMenusHistogramAndTubeLayoutItemsWorkOnTheOnLinePage) {
    FetchTwo();
    TStatePump_Form& layout = *form->AnalysisPCR1->StatePump_Form;
    form->Item("Histogramma_submenu")->trigger();
    form->Item("Change_LocationColor_submenu")->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(form->Histogramma_Form->isVisible());
    EXPECT_FALSE(layout.isVisible());
    MainForm().WorkStep = 2;
    form->PageControl1->setTabVisible(2, true);
    form->PageControl1->setCurrentIndex(2);
    form->PageControl1Change();
    ASSERT_EQ(form->PageControl1->currentIndex(), 2);
    form->Item("Histogramma_submenu")->trigger();
    EXPECT_TRUE(test::WaitUntil([&] { return form->Histogramma_Form->isVisible(); }));
    form->Item("Change_LocationColor_submenu")->trigger();
    EXPECT_TRUE(test::WaitUntil([&] { return layout.isVisible(); }));
    EXPECT_TRUE(layout.BoundToNextRun());
    layout.close();
    form->Histogramma_Form->hide();
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
}

// The histogram at the window's start size, its smallest size and larger: the floor of every row, the
// value range above it and the row letters beside the bars lie inside the chart.
TEST_F(MainFormOnLine, TheHistogramFitsItsChartAtEverySize) {
    FetchTwo();
    THistogramma_Form& h = *form->Histogramma_Form;
    const chart::BarView3D& chart = *h.Histogramma;
    ASSERT_EQ(chart.Series().size(), 8u);
    for (const QSize size : {QSize(459, 383), h.minimumSizeHint(), QSize(900, 700)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        h.resize(size);
        h.show();
        ASSERT_TRUE(test::WaitUntil([&] { return h.isVisible() && h.size() == size.expandedTo(h.minimumSizeHint()); }));
        const QRectF area = chart.ChartArea();
        for (int r = 0; r <= 8; ++r)
            for (int c = 0; c <= 12; ++c)
                for (const double value : {0.0, 4100.0}) {
                    const QPointF q = chart.ScenePoint(c, r, value);
                    EXPECT_TRUE(area.contains(q)) << "row " << r << " column " << c << " value " << value << " at "
                                                  << q.x() << "," << q.y();
                }
        // A row's letter is drawn beside its own row: closer to the row's right end than to the
        // next row's.
        for (int r = 0; r + 1 < 8; ++r) {
            const QPointF letter = chart.ScenePoint(12.3, r + 0.5, 0);
            EXPECT_TRUE(area.contains(letter)) << "letter of row " << r;
            const QLineF own(letter, chart.ScenePoint(12, r + 0.5, 0));
            const QLineF next(letter, chart.ScenePoint(12, r + 1.5, 0));
            EXPECT_LT(own.length(), next.length()) << "letter of row " << r;
        }
    }
    h.hide();
}

TEST_F(MainFormOnLine, AStopWithNothingFollowedSaysTheProgramHasEnded) {
    TOn_Line& f = *form->On_Line1;
    std::vector<QString> boxes;
    f.Hosting.ShowBox = [&](StopBoxIcon, const QString&, const QString& text) { boxes.push_back(text); };
    Instrument().RunActive = false;
    Instrument().DeviceState = 0;
    f.Stop_Button->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].toStdString(), f.StopMsg_3_str);
}

TEST_F(MainFormOnLine, TheVideoWindowShowsTheFrameOfEachChannelAndExposureApart) {
    TVideoOnline_Form& v = *form->VideoOnline_Form;
    // Frame slot s reads s x 16 everywhere: its grey is s.
    v.Frame = [](int slot) -> std::optional<FrameImage> {
        FrameImage f;
        f.Rows = 292;
        f.Columns = 752;
        f.Cells.assign(292 * 752, slot * 16);
        return f;
    };
    v.Manual_createImage->setChecked(true);
    EXPECT_TRUE(v.Box_Channel->isEnabled());
    EXPECT_TRUE(v.FramesWanted());
    v.Box_Channel->setCurrentIndex(4);  // Cy5.5, exposure 1
    v.Box_ChannelCloseUp();
    EXPECT_EQ(qRed(v.Shown().pixel(10, 10)), 4);
    v.Box_Channel->setCurrentIndex(0);  // Fam, exposure 2
    v.Num_Expo->setCurrentIndex(1);
    v.Num_ExpoCloseUp();
    EXPECT_EQ(qRed(v.Shown().pixel(10, 10)), 5) << "not the slot of Cy5.5 at the first exposure";
    EXPECT_EQ(v.Shown().width(), static_cast<int>(752 / 1.93));
    v.Manual_createImage->setChecked(false);
    EXPECT_FALSE(v.Box_Channel->isEnabled());
    EXPECT_FALSE(v.FramesWanted());
}

}  // namespace
}  // namespace lumora
