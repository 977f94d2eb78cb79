// The on-line page of the main window: what the polling thread's news makes of its charts and
// windows, the run controls on a window without an instrument, and the stop's end message.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineF>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "app/main_form_fixture.h"
#include "device/instrument_state.h"
#include "protocol/run_arrays.h"
#include "run/run_polling.h"
#include "run/run_state.h"
#include "run/running_arrays.h"
#include "optics/ui/video_online_form.h"
#include "run/ui/histogram_form.h"
#include "run/ui/information_form.h"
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
    // One measurement of a run of 96 tubes, all in it, tube t in the colour colourOf(t) reading
    // valueOf(t) in every signal; the histogram open on it.
    void OpenHistogramOn(const std::function<int(int)>& valueOf, const std::function<QColor(int)>& colourOf) {
        for (int t = 0; t < 96; ++t) {
            Run_PumpEnable[t] = 1;
            const QColor c = colourOf(t);
            Run_ColorPump[t] = static_cast<std::int32_t>(c.red() | c.green() << 8 | c.blue() << 16);
        }
        RunningRun& run = form->Run();
        ASSERT_TRUE(AllocateRunningArrays(run.Arrays, 96, 1, 10, 0x1F));
        for (int l = 0; l < 5; ++l) run.Arrays.Header(l)[0] = 1 << 2;
        for (int t = 0; t < 96; ++t) {
            const std::size_t i = RunningArrays::ValueIndex(0, 0, t, 96);
            run.Arrays.FluorSignal[i] = run.Arrays.FluorCalibrated[i] = run.Arrays.FluorCorrected[i] = valueOf(t);
        }
        run.MeasureLinesDone = 5;
        form->On_Line1->ResetForRun(10);
        THistogramma_Form& h = *form->Histogramma_Form;
        h.show();
        ASSERT_TRUE(test::WaitUntil([&] { return h.isVisible(); }));
        NewMeasuresShow show;
        show.AmplificationNow = 5;
        show.LinesTotal = 5;
        form->ShowNewMeasures(show);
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

// The polling thread rewrites the on-line values of every measurement under the arrays' lock
// while it fetches; what the page and the histogram show of a fetch is read under that lock, so
// they never show the values of the half-done rewrite.
TEST_F(MainFormOnLine, TheViewsReadTheArraysUnderTheLockThePollingThreadHolds) {
    RunningRun& run = form->Run();
    ASSERT_TRUE(AllocateRunningArrays(run.Arrays, 96, 1, 10, 0x1F));
    for (int l = 0; l < 10; ++l) run.Arrays.Header(l)[0] = 1 << 2;
    for (int t = 0; t < 96; ++t) {
        const std::size_t i = RunningArrays::ValueIndex(0, 0, t, 96);
        run.Arrays.FluorCorrected[i] = run.Arrays.FluorSignal[i] = run.Arrays.FluorCalibrated[i] = 200 + t;
    }
    run.MeasureLinesDone = 5;
    form->On_Line1->ResetForRun(10);
    NewMeasuresShow first;
    first.AmplificationNow = 5;
    first.LinesTotal = 5;
    form->ShowNewMeasures(first);
    ASSERT_EQ(form->On_Line1->FluorChart.Series[11].Points.size(), 1u);
    std::atomic<bool> locked{false};
    std::thread polling([&] {
        std::lock_guard lock(run.RunArraysLock);
        locked = true;
        // Long enough for the views to read before this rewrite, were they not waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int t = 0; t < 96; ++t) {
            const std::size_t i = RunningArrays::ValueIndex(1, 0, t, 96);
            run.Arrays.FluorCorrected[i] = run.Arrays.FluorSignal[i] = run.Arrays.FluorCalibrated[i] = 900 + t;
        }
        run.MeasureLinesDone = 10;
    });
    while (!locked) std::this_thread::yield();
    NewMeasuresShow show;
    show.AmplificationBefore = 5;
    show.AmplificationNow = 10;
    show.LinesTotal = 10;
    form->ShowNewMeasures(show);
    polling.join();
    ASSERT_EQ(form->On_Line1->FluorChart.Series[11].Points.size(), 2u);
    EXPECT_EQ(form->On_Line1->FluorChart.Series[11].Points[1].Y, 911);
    const auto& bars = form->Histogramma_Form->Histogramma->Series();
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars[0][11].Value, 911);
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

// A fetch every two seconds holds the page's controls while it runs; the channel box is not held:
// a click opens its list during a fetch, the list stays open through the fetch's end and the
// refresh, and the channel chosen from it takes.
TEST_F(MainFormOnLine, TheChannelBoxOpensAndTakesAChoiceWhileMeasurementsArrive) {
    FetchTwo();
    TOn_Line& f = *form->On_Line1;
    MainForm().WorkStep = 2;
    form->PageControl1->setTabVisible(2, true);
    form->PageControl1->setCurrentIndex(2);
    form->PageControl1Change();
    ASSERT_TRUE(test::WaitUntil([&] { return f.Box_Fluor->isVisible(); }));
    f.Base_Button->setEnabled(false);  // off before the fetch (no background subtraction)
    PollingHooks hooks;
    form->AddOnLineHooks(hooks);
    QComboBox& box = *f.Box_Fluor;

    hooks.SetRunControlsEnabled(false);
    ASSERT_TRUE(test::WaitUntil([&] { return !f.Scale_Button->isEnabled(); }));
    EXPECT_FALSE(f.GroupBox2->isEnabled());
    QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
    ASSERT_TRUE(test::WaitUntil([&] { return box.view()->isVisible(); })) << "the click opened no list";

    // The fetch ends and its measurements are shown while the list is open.
    NewMeasuresShow show;
    show.AmplificationBefore = 10;
    show.AmplificationNow = 10;
    show.LinesTotal = 10;
    hooks.ShowNewMeasures(show);
    hooks.SetRunControlsEnabled(true);
    ASSERT_TRUE(test::WaitUntil([&] { return f.Scale_Button->isEnabled(); }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(box.view()->isVisible()) << "the refresh closed the list";
    EXPECT_FALSE(f.Base_Button->isEnabled()) << "a control off before the fetch stays off";
    EXPECT_TRUE(f.GroupBox2->isEnabled());

    // The next fetch starts before the choice is made.
    hooks.SetRunControlsEnabled(false);
    ASSERT_TRUE(test::WaitUntil([&] { return !f.Scale_Button->isEnabled(); }));
    ASSERT_TRUE(box.view()->isVisible());
    QAbstractItemView& list = *box.view();
    const QPoint hex = list.visualRect(list.model()->index(1, 0)).center();
    QTest::mouseMove(list.viewport(), hex);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, hex);
    ASSERT_TRUE(test::WaitUntil([&] { return !list.isVisible(); }));
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(f.SelectedChannel, 1);
    EXPECT_TRUE(f.Fluor_Panel->title().contains("(Hex)")) << f.Fluor_Panel->title().toStdString();
    hooks.SetRunControlsEnabled(true);
    ASSERT_TRUE(test::WaitUntil([&] { return f.Scale_Button->isEnabled(); }));
    EXPECT_EQ(box.currentIndex(), 1);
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

// What the histogram window paints at the size it opens at, read from its pixels, in the
// window's own font and in a larger one: a full plate of readings of about 450 with the first
// column near its plateau at 3,417 (the value axis stays 0 to 4100), every row in a colour of its
// own. Each row's bars are seen and its letter stands whole in the plot at the right end of its
// own row; every column's number stands under its own column; the value labels are whole, and no
// bar rises above the axis' top label, however far back it stands.
TEST_F(MainFormOnLine, TheHistogramPaintsEachRowOnItsLetterAndNoBarAboveTheAxisTop) {
    const QRgb kRows[8] = {0xE02020, 0x20A020, 0x2040E0, 0xE0A000, 0xA020C0, 0x00B0B0, 0x906030, 0xE06090};
    ASSERT_NO_FATAL_FAILURE(OpenHistogramOn([](int t) { return t % 12 == 0 ? 3417 : 430 + t % 12 * 5; },
                                            [&](int t) { return QColor(kRows[t / 12]); }));
    THistogramma_Form& h = *form->Histogramma_Form;
    ASSERT_EQ(h.size(), QSize(459, 383));
    chart::BarView3D& chart = *h.Histogramma;
    ASSERT_EQ(chart.Series().size(), 8u);
    const std::vector<QString> titles{"A", "B", "C", "D", "E", "F", "G", "H"};
    std::vector<QString> numbers;
    for (int c = 1; c <= 12; ++c) numbers.push_back(QString::number(c));

    // The pixels where `drawn` differs from `base`, as a box.
    auto changed = [](const QImage& base, const QImage& drawn) {
        QRect box;
        for (int y = 0; y < base.height(); ++y)
            for (int x = 0; x < base.width(); ++x)
                if (base.pixel(x, y) != drawn.pixel(x, y)) box |= QRect(x, y, 1, 1);
        return box;
    };
    const QFont windowFont = h.font();
    QFont larger = windowFont;
    larger.setPointSize(14);
    for (const QFont& font : {windowFont, larger}) {
        SCOPED_TRACE("font of " + std::to_string(font.pointSize()) + " points");
        const bool ownFont = font == windowFont;
        h.setFont(font);
        const QRectF area = chart.ChartArea();
        chart.SetSeriesTitles({});
        const QImage bare = chart.grab().toImage();
        chart.SetSeriesTitles(titles);
        const QImage painted = chart.grab().toImage();
        ASSERT_EQ(painted.size(), chart.size());

        // Every row's own colour: how much of it shows, its foot at the right end (the corner
        // lowest and furthest right), its left end, and the highest pixel of its bars' faces.
        struct Row {
            int Pixels = 0;
            QPoint Right{-1, -1}, Left{100000, -1};
            int Top = 100000;
        };
        std::vector<Row> rows(8);
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x) {
                const QRgb px = painted.pixel(x, y) & 0xFFFFFF;
                for (int r = 0; r < 8; ++r) {
                    const QColor c(kRows[r]);
                    Row& row = rows[static_cast<std::size_t>(r)];
                    if (px == (c.lighter(120).rgb() & 0xFFFFFF) || px == (c.darker(130).rgb() & 0xFFFFFF))
                        row.Top = std::min(row.Top, y);
                    if (px != kRows[r]) continue;
                    ++row.Pixels;
                    row.Top = std::min(row.Top, y);
                    if (x + y > row.Right.x() + row.Right.y()) row.Right = QPoint(x, y);
                    if (x - y < row.Left.x() - row.Left.y()) row.Left = QPoint(x, y);
                }
            }
        for (int r = 0; r < 8; ++r) {
            SCOPED_TRACE("row " + titles[static_cast<std::size_t>(r)].toStdString());
            // At least a strip of every bar of the row is seen (the larger font's labels leave
            // the bars less room).
            EXPECT_GE(rows[static_cast<std::size_t>(r)].Pixels, ownFont ? 12 * 6 : 12 * 2);
            std::vector<QString> one(8);
            one[static_cast<std::size_t>(r)] = titles[static_cast<std::size_t>(r)];
            chart.SetSeriesTitles(one);
            const QRect letter = changed(bare, chart.grab().toImage());
            ASSERT_FALSE(letter.isEmpty());
            EXPECT_TRUE(area.contains(QRectF(letter))) << "the letter at " << letter.y() << "-" << letter.bottom();
            // The letter is nearer the foot of its own row's last bar than that of any other row
            // (in the larger font the letters stand taller than the rows lie apart).
            if (!ownFont) continue;
            const QPoint centre = letter.center();
            auto distance = [&](int k) { return QLineF(centre, rows[static_cast<std::size_t>(k)].Right).length(); };
            for (int k = 0; k < 8; ++k)
                if (k != r) {
                    EXPECT_LT(distance(r), distance(k)) << "nearer the row " << titles[static_cast<std::size_t>(k)].toStdString();
                }
            EXPECT_GE(letter.left(), rows[static_cast<std::size_t>(r)].Right.x() - 2) << "the letter over its row's bars";
        }
        chart.SetSeriesTitles(titles);

        // Each column's number under the front edge of the floor, nearer its own column's foot
        // than any other's.
        chart.SetColumnTitles({});
        const QImage unnumbered = chart.grab().toImage();
        for (int c = 0; c < 12; ++c) {
            SCOPED_TRACE("column " + std::to_string(c + 1));
            std::vector<QString> one(12);
            one[static_cast<std::size_t>(c)] = numbers[static_cast<std::size_t>(c)];
            chart.SetColumnTitles(one);
            const QRect number = changed(unnumbered, chart.grab().toImage());
            if (number.isEmpty()) {
                ADD_FAILURE() << "no number drawn";
                continue;
            }
            EXPECT_TRUE(area.contains(QRectF(number)));
            const QPointF centre = QRectF(number).center();
            auto distance = [&](int k) { return QLineF(centre, chart.ScenePoint(k + 0.5, 0, 0)).length(); };
            for (int k = 0; k < 12 && ownFont; ++k)
                if (k != c) {
                    EXPECT_LT(distance(c), distance(k)) << "nearer the column " << k + 1;
                }
            EXPECT_GT(number.top(), chart.ScenePoint(c + 0.5, 0, 0).y()) << "under the floor";
        }
        chart.SetColumnTitles(numbers);

        // The value labels are the dark text left of the chart's box above its front corner: whole
        // and inside the plot, and the top one ("4100") is over every bar.
        const QImage labelled = chart.grab().toImage();
        auto dark = [&](int x, int y) { return qGray(labelled.pixel(x, y)) < 90; };
        const QPointF corner = chart.ScenePoint(0, 0, 0);
        QRect labels;
        for (int y = static_cast<int>(area.top()); y < static_cast<int>(corner.y()); ++y)
            for (int x = 0; x < static_cast<int>(corner.x()) - 2; ++x)
                if (dark(x, y)) labels |= QRect(x, y, 1, 1);
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_GT(labels.left(), area.left()) << "a value label cut at the left edge";
        EXPECT_GE(labels.width(), QFontMetrics(chart.font()).horizontalAdvance("4100") - 4) << "the widest label whole";
        int topBottom = labels.top();
        while (topBottom + 1 < labels.bottom()) {
            bool any = false;
            for (int x = labels.left(); x <= labels.right(); ++x) any = any || dark(x, topBottom + 1);
            if (!any) break;
            ++topBottom;
        }
        const int topMiddle = (labels.top() + topBottom) / 2;
        for (int r = 0; r < 8; ++r)
            EXPECT_GT(rows[static_cast<std::size_t>(r)].Top, topMiddle)
                << "row " << titles[static_cast<std::size_t>(r)].toStdString() << " rises to " << rows[static_cast<std::size_t>(r)].Top
                << ", the axis' top label at " << topMiddle;
    }
    h.setFont(windowFont);
    h.hide();
}

// With the marker on, every bar's value is written over it; where the chart is too crowded
// for them all, the values of the nearer bars are shown and none is written over another or
// hidden by a bar. With room enough every value is shown.
TEST_F(MainFormOnLine, TheHistogramsMarkerValuesStandApartAndWhole) {
    auto valueOf = [](int t) { return 1500 + 7 * t; };
    ASSERT_NO_FATAL_FAILURE(OpenHistogramOn(valueOf, [](int) { return QColor(0, 192, 0); }));
    THistogramma_Form& h = *form->Histogramma_Form;
    chart::BarView3D& chart = *h.Histogramma;
    const QSize opened = h.size();
    for (const QSize size : {opened, QSize(1000, 800)}) {
        SCOPED_TRACE("window of " + std::to_string(size.width()) + " x " + std::to_string(size.height()));
        h.resize(size);
        QApplication::processEvents();
        if (h.Histogramma_Marker->isChecked()) h.Histogramma_Marker->click();
        const QImage unmarked = chart.grab().toImage();
        h.Histogramma_Marker->click();
        ASSERT_TRUE(chart.ShowValues());
        const QImage marked = chart.grab().toImage();
        const std::vector<chart::BarView3D::BarValueLabel> labels = chart.ValueLabels();
        ASSERT_FALSE(labels.empty());
        QRegion boxes;
        bool frontFirst = false;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const auto& l = labels[i];
            const std::string name = std::string(1, static_cast<char>('A' + l.Row)) + std::to_string(l.Column + 1);
            SCOPED_TRACE("the value of " + name);
            frontFirst = frontFirst || (l.Row == 0 && l.Column == 0);
            EXPECT_EQ(l.Text, QLocale().toString(static_cast<double>(valueOf(l.Row * 12 + l.Column)), 'f', 0));
            for (std::size_t k = 0; k < i; ++k)
                EXPECT_FALSE(l.Box.intersects(labels[k].Box)) << "written over the value of "
                                                              << static_cast<char>('A' + labels[k].Row) << labels[k].Column + 1;
            // The text is whole: its box shows the chart under it with that text alone.
            const QRect box = l.Box.toAlignedRect() & marked.rect();
            QImage alone = unmarked.copy(box);
            {
                QPainter p(&alone);
                p.setRenderHint(QPainter::Antialiasing);
                p.setFont(chart.font());
                p.setPen(Qt::black);
                p.translate(-box.topLeft());
                p.drawText(l.Box, Qt::AlignCenter, l.Text);
            }
            int differ = 0;
            for (int y = 0; y < box.height(); ++y)
                for (int x = 0; x < box.width(); ++x) differ += alone.pixel(x, y) != marked.pixel(box.left() + x, box.top() + y);
            EXPECT_EQ(differ, 0) << "pixels of the box that are not the text over the chart";
            boxes += box;
        }
        EXPECT_TRUE(frontFirst) << "the value of the nearest first bar is shown";
        // Nothing else of the marker is drawn.
        int outside = 0;
        for (int y = 0; y < marked.height(); ++y)
            for (int x = 0; x < marked.width(); ++x)
                if (marked.pixel(x, y) != unmarked.pixel(x, y) && !boxes.contains(QPoint(x, y))) ++outside;
        EXPECT_EQ(outside, 0) << "text written outside the values' boxes";
        if (size != opened) {
            EXPECT_EQ(labels.size(), 96u) << "with room every value is shown";
        }
    }
    h.Histogramma_Marker->click();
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

// The end of the program comes while the histogram and the run information, which stay on top
// of the other windows, are open: the box that says so comes in front of them, as the active
// window, so that the user sees it and can answer it.
TEST_F(MainFormOnLine, TheProgramEndBoxComesInFrontOfTheWindowsThatStayOnTop) {
    TOn_Line& f = *form->On_Line1;
    THistogramma_Form& histogram = *form->Histogramma_Form;
    TForm_Information& information = *form->Form_Information;
    histogram.show();
    information.show();
    ASSERT_TRUE(test::WaitUntil([&] { return histogram.isVisible() && information.isVisible(); }));
    ASSERT_TRUE(histogram.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_TRUE(information.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The instrument ended its program.
    Instrument().RunActive = true;
    Instrument().DeviceState = 0;
    struct Seen {
        QString text;
        bool staysOnTop = false, active = false, modal = false, othersShown = false;
    };
    std::vector<Seen> boxes;
    QTimer answer;
    answer.setInterval(20);
    int waited = 0;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        // A box that is up is looked at once it became the active window, or after a few seconds
        // without becoming it; then it is answered.
        const bool active = QApplication::activeWindow() == box;
        if (!active && ++waited < 200) return;
        waited = 0;
        boxes.push_back({box->text(), box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), active, box->isModal(),
                         histogram.isVisible() && information.isVisible()});
        box->done(QMessageBox::Ok);
    });
    answer.start();
    f.Stop_Button->click();
    answer.stop();
    Instrument().RunActive = false;
    ASSERT_FALSE(boxes.empty());
    const Seen& end = boxes.front();
    EXPECT_EQ(end.text.toStdString(), f.StopMsg_0_str);
    EXPECT_TRUE(end.othersShown) << "the histogram and the run information are open while the box waits";
    EXPECT_TRUE(end.staysOnTop) << "the box stays below the windows that stay on top";
    EXPECT_TRUE(end.active) << "the box is not the active window";
    EXPECT_TRUE(end.modal);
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
