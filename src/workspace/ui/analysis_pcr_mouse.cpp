// The mouse on Fluor_Chart: the hover read-out and the hot lines, the threshold drag with its
// recomputation (drawn on the chart's overlay, so that the curves are not drawn again at every
// step), the melting window and temperature cursor drags, the zoom rectangle, the curve click,
// and the value-range, marker, line-width, logarithmic-axis and axis-scale commands.
#include "workspace/ui/analysis_pcr.h"

#include <QMouseEvent>
#include <QToolTip>

#include <qcustomplot.h>

#include "analysis/chart_readouts.h"
#include "analysis/frame_recompute.h"
#include "analysis/melting_peaks.h"
#include "analysis/ui/analysis_result_form.h"
#include "export/lis_batch.h"
#include "interpretation/hla_pages.h"
#include "resultfile/load_procedure.h"
#include "shell/channel_masks.h"
#include "shell/command_line.h"
#include "shell/number_format.h"
#include "testdefs/test_kinds.h"
#include "workspace/axis_scale.h"
#include "workspace/ui/fluor_chart_view.h"
#include "workspace/ui/result_grid_view.h"
#include "workspace/ui/scale_form.h"

namespace lumora {

namespace {

// A press and release closer than this is a click, not a zoom rectangle.
constexpr int kClickTolerance = 3;

// Analysis 9 has its window lines with or without the melting view; elsewhere they depend on that
// view.
bool MeltingWindowsShown(int type, bool showMelting) { return type == 9 || showMelting; }

// Wider than the window condition: whenever window lines are shown, the cursor line may be shown
// too, so UpdateHover has to decide between them.
bool CursorLineShown(int type, bool showMelting, bool cpAllMode) { return type == 9 || type == 3 || showMelting || cpAllMode; }

}  // namespace

// Taken from the view, not from Chart.Left, so hit tests, drag limits and zoom steps start from
// the axes the view reports.
AxisRange TAnalysisPCR::LeftRange() const { return chartView_->Axes().Left; }

AxisRange TAnalysisPCR::BottomRange() const { return chartView_->Axes().Bottom; }

// Leaves its result in ChartCursor and HotWindow, which Fluor_ChartMouseDown reads to choose the
// drag; a press therefore acts on what the last move found. Each test clears only its own hot
// state, and a running drag keeps its state even when the pointer leaves the line.
void TAnalysisPCR::UpdateHover(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    const double x = chartView_->XValue(pos.x());
    const double y = chartView_->YValue(pos.y());
    const int item = Fluor_Type->currentIndex();
    const int type = Selection.CurrentAnalysis;
    // 1. The tube under the cursor and the cursor's coordinates.
    if (!ThresholdDrag && !leftHeld && !Nothing_item->isChecked() && ChartCursor == HotLine::None && item >= 0 &&
        item < kAllChannelsItem) {
        const int n = Data.TubeCount;
        // The mode picks the tube's label: 0 the well, 1 the number, 2 the sample name; other
        // modes give none. The tube is checked against kMaxTubes because it indexes arrays of the
        // run.
        const TubeLabelFunction label = [this](int tube, int mode) -> std::optional<std::string> {
            if (tube < 0 || tube >= kMaxTubes) return std::nullopt;
            switch (mode) {
                case 0: return WellName(tube, Plate());
                case 1: return std::to_string(Data.TubeNumber[static_cast<std::size_t>(tube)]);
                case 2: return Data.TubeName[static_cast<std::size_t>(tube)];
                default: return std::nullopt;
            }
        };
        // Pixel positions are passed here, y before x, not the axis values computed above.
        // Swapping them would compile and look up the wrong place.
        const std::string text = FormatAnalysisChartReadout(Chart.Series, FluorChart::SeriesBase, FluorChart::SeriesBase + n,
                                                            TubeLabelMode, pos.y(), pos.x(), chartView_->Axes(), n, label);
        // Three underscores in the read-out stand for no tube to name, so the label is hidden and
        // not filled with them.
        if (text.find("___") != std::string::npos) {
            Nearest_Pump->clear();
            Nearest_Pump->hide();
        } else {
            // Only the part before the first space is shown: "A1 25" would give "A1". Without a
            // space, find returns npos and substr takes the whole text.
            Nearest_Pump->setText(QString::fromStdString(text.substr(0, text.find(' '))));
            Nearest_Pump->adjustSize();
            // The offset of 14 pixels keeps the label from lying under the pointer.
            Nearest_Pump->move(pos.x() + 14, pos.y() + 14);
            Nearest_Pump->show();
            Nearest_Pump->raise();
        }
        Label_Coordinate->setText(QString::fromStdString("x=" + FormatNumber(x, 15, 1) + " y=" + FormatNumber(y, 15, 0)));
    } else {
        Nearest_Pump->hide();
    }
    // 2. Over the threshold line.
    const ChartSeries& threshold = Chart.Series[FluorChart::kThreshold];
    // The line is horizontal, so its first point is enough for the test. Analysis 9 and the
    // melting view are left out because there the same series serves as the third window line.
    if (!ThresholdDrag && threshold.Active && !threshold.Y.empty() && type != 9 && !Data.ShowMelting) {
        if (ThresholdLineHot(y, threshold.Y.front(), LeftRange())) ChartCursor = HotLine::Threshold;
        else if (ChartCursor == HotLine::Threshold) ChartCursor = HotLine::None;
    } else if (!ThresholdDrag && ChartCursor == HotLine::Threshold) {
        // Reached when the threshold line has gone or changed its role: without this reset the old
        // hot state would survive and the next press would start a threshold drag.
        ChartCursor = HotLine::None;
    }
    // 3. Over a melting window line.
    const bool lines = Chart.Series[FluorChart::kMc0].Active || Chart.Series[FluorChart::kMc1].Active || threshold.Active;
    if (!WindowDrag && !CursorDrag && MeltingWindowsShown(type, Data.ShowMelting) && lines &&
        !Chart.Series[FluorChart::SeriesBase].X.empty() && ChartCursor != HotLine::Cursor) {
        // The index found selects the line in Fluor_ChartMouseMove, where 0, 1 and 2 stand for
        // kMc0, kMc1 and kThreshold.
        if (const auto hot = HotWindowLine(Chart, x)) {
            ChartCursor = HotLine::Window;
            HotWindow = *hot;
        } else if (ChartCursor == HotLine::Window) {
            ChartCursor = HotLine::None;
            HotWindow = -1;
        }
    }
    // 4. Over the temperature cursor line.
    const ChartSeries& mc = Chart.Series[FluorChart::kMc];
    // A hot window line keeps precedence here, and a hot cursor line in the window test above, so
    // where two lines lie close together the one found first stays hot until the pointer leaves
    // it.
    if (!WindowDrag && !CursorDrag && CursorLineShown(type, Data.ShowMelting, Data.CpAllMode) && mc.Active && !mc.X.empty() &&
        ChartCursor != HotLine::Window) {
        if (VerticalLineHot(x, mc.X.front(), BottomRange())) ChartCursor = HotLine::Cursor;
        else if (ChartCursor == HotLine::Cursor) ChartCursor = HotLine::None;
    }
    switch (ChartCursor) {
        case HotLine::Threshold: Fluor_Chart->setCursor(Qt::SplitVCursor); break;
        case HotLine::Window: Fluor_Chart->setCursor(Qt::SplitHCursor); break;
        case HotLine::Cursor: Fluor_Chart->setCursor(Qt::SizeHorCursor); break;
        case HotLine::None: Fluor_Chart->unsetCursor(); break;
    }
}

// Starts at most one of the four actions. For a line drag the button is not examined here; the
// moves act only while the left one is held.
void TAnalysisPCR::Fluor_ChartMouseDown(QMouseEvent* event) {
    if (ChartCursor == HotLine::Threshold && Chart.Series[FluorChart::kThreshold].Active) {
        // In analysis 10 with CpMethod set, the press on the line starts neither a drag nor a zoom
        // rectangle.
        ThresholdDrag = !(Selection.CurrentAnalysis == 10 && Selection.CpMethod);
    } else if (ChartCursor == HotLine::Window) {
        WindowDrag = true;
    } else if (ChartCursor == HotLine::Cursor) {
        CursorDrag = true;
    } else {
        // The origin is stored for each button, but only the left one opens a rectangle.
        DragOrigin = event->position().toPoint();
        RubberBand = event->button() == Qt::LeftButton;
    }
}

// Runs at every step of a threshold drag, so it returns early when no channel changed, when there
// is no analysed run in the buffers, or while the analysis form is open.
void TAnalysisPCR::RecomputeAfterThreshold(const ThresholdDragChange& change) {
    RunBuffers& run = LoadedRunBuffers();
    if (change.ChannelMask == 0 || !analysed_ || !run.Allocated || ui::AnalysisFormOpen.load()) return;
    RecomputeChannels(Data, run, &AddRunBuffers(), CurrentRequest(), change.ChannelMask, change.AddRunFirst);
    for (int c = 0; c < kChannelCount; ++c)
        if (change.ChannelMask & (1 << c)) FillResultTable(c);
    RefreshViews();
}

// The counterpart of RecomputeAfterThreshold for window lines: one channel in the melting view
// gets its peaks searched again, while the other views have the genotypes called again. The
// dragged value must already be in the data.
void TAnalysisPCR::RecomputeAfterWindow() {
    RunBuffers& run = LoadedRunBuffers();
    if (!analysed_ || !run.Allocated || ui::AnalysisFormOpen.load()) return;
    const AnalysisRequest& request = CurrentRequest();
    // Holds addresses inside the run buffers and the request, so it is good only while both stay
    // in place.
    const MeltingContext context{&run, &request.Tests, &request.View, request.InvalidText};
    const int item = Fluor_Type->currentIndex();
    if (Data.ShowMelting && item >= 0 && item < kAllChannelsItem) FindMeltingPeaks(Data, context, item);
    else CallMeltingGenotype(Data, context, Selection.CurrentAnalysis);
    FillResultTable(0);
}

// The hover state is brought up to date first, then the rectangle or one drag is served. The
// rectangle branch returns early, so it never mixes with a line drag.
void TAnalysisPCR::Fluor_ChartMouseMove(QMouseEvent* event) {
    UpdateHover(event);
    const QPoint pos = event->position().toPoint();
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    if (!ThresholdDrag && leftHeld && RubberBand) {
        chartView_->SetRubberBand(QRect(DragOrigin, pos));
        chartView_->RefreshOverlay();
        // Happens once per rectangle, since the button is unchecked afterwards. The handler is
        // called explicitly because setChecked does not send Qt's clicked signal.
        if (Auto_Button->isChecked()) {
            Auto_Button->setChecked(false);
            Auto_ButtonClick(Auto_Button->objectName());
        }
        return;
    }
    if (!leftHeld) return;
    if (ThresholdDrag) {
        // The value is limited to the visible axis before it reaches the line, the data and the
        // recomputation, so all three work with the same threshold.
        const double value = ClampDraggedThreshold(chartView_->YValue(pos.y()), LeftRange());
        SetThresholdLine(Chart, Data.AmpPointsCount, value);
        ThresholdDragInput in;
        in.FluorType = Fluor_Type->currentIndex();
        in.CtFamHex = Ct_FamHex->isChecked();
        in.CpMethod = Selection.CpMethod;
        in.ChannelShowMask = Data.ChannelShowMask;
        in.CurrentAnalysis = Selection.CurrentAnalysis;
        in.AddRunLoaded = lastRequest_.AddRunLoaded;
        // Stores the value in the run's data and returns the channels it touches; the
        // recomputation has to follow, as it works from that data and that mask.
        const ThresholdDragChange change = ApplyDraggedThreshold(Data, value, in);
        RecomputeAfterThreshold(change);
        chartView_->SetThresholdLabel(ThresholdLabelValue(Chart, ChartInput()));
        chartView_->RefreshOverlay();
    } else if (CursorDrag) {
        const double x = ClampDraggedVertical(chartView_->XValue(pos.x()), BottomRange());
        ChartSeries& mc = Chart.Series[FluorChart::kMc];
        const AxisRange left = LeftRange();
        // The line is built anew from two points with the same x, from the bottom to the top of
        // the visible left axis.
        mc.Clear();
        mc.Add(x, left.Min);
        mc.Add(x, left.Max);
        Chart.CursorLabel.X = x;
        Chart.CursorLabel.Caption = "t = " + FixedText(x, 4, 1, CurrentNumberSeparators()) + " °C";
        ++Chart.Revision;
        chartView_->Schedule();
    } else if (WindowDrag && HotWindow >= 0) {
        // Indexed by HotWindow; the third window line lives in the threshold series.
        static constexpr std::array<int, 3> lines{FluorChart::kMc0, FluorChart::kMc1, FluorChart::kThreshold};
        const double x = ClampDraggedVertical(chartView_->XValue(pos.x()), BottomRange());
        const auto test = Selection.TestTypes.SelectedTest(Count_Test);
        // Null in the melting view or when no single test is selected: the window then belongs to
        // the channel view and not to a test.
        TEST_INFO* info = test && !Data.ShowMelting ? &Test_Table[*test] : nullptr;
        ApplyDraggedWindow(Data, info, Data.ShowMelting != 0, HotWindow, Fluor_Type->currentIndex(), x);
        // The stored request has a Temperature_Mutation of its own, so the dragged value is
        // carried over to it. Its list may be shorter than the test table, hence the check against
        // its own size.
        if (info && static_cast<std::size_t>(*test) < lastRequest_.Tests.size())
            lastRequest_.Tests[static_cast<std::size_t>(*test)].Temperature_Mutation = info->Temperature_Mutation;
        // On the melting view of one channel the dragged windows go back into the test's
        // melting group, which the next drawing reads again.
        const int item = Fluor_Type->currentIndex();
        // The group number is the list entry less two: entry 2 is passed as 0, entry 3 as 1.
        if (test && Data.ShowMelting && item >= 0 && item < kAllChannelsItem)
            WriteHlaMcGroup(Test_Table[*test], Box_typeMC->currentIndex() - 2, Data);
        ChartSeries& line = Chart.Series[static_cast<std::size_t>(lines[static_cast<std::size_t>(HotWindow)])];
        const AxisRange left = LeftRange();
        line.Clear();
        line.Add(x, left.Min);
        line.Add(x, left.Max);
        Chart.WindowLabels[static_cast<std::size_t>(HotWindow)].X = x;
        ++Chart.Revision;
        // Comes after the data, request and line are updated, so that the results are worked out
        // from the window that is about to be drawn.
        RecomputeAfterWindow();
        chartView_->Schedule();
    }
}

// What the release means is worked out from the drag flags first; only then are they cleared,
// together with the hot line, so that each path below starts from a clean state.
void TAnalysisPCR::Fluor_ChartMouseUp(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const bool thresholdMoved = ThresholdDrag;
    // The length is the sum of both distances: 2 across and 1 down make 3, still a click, while 2
    // and 2 make 4, a zoom.
    const bool zoom = RubberBand && (pos - DragOrigin).manhattanLength() > kClickTolerance;
    const bool click = RubberBand && !zoom && event->button() == Qt::LeftButton;
    ThresholdDrag = WindowDrag = CursorDrag = RubberBand = false;
    ChartCursor = HotLine::None;
    HotWindow = -1;
    Fluor_Chart->unsetCursor();
    chartView_->SetRubberBand(std::nullopt);
    if (zoom) {
        // A rectangle drawn to the right and down zooms to it; one drawn the other way fits the
        // axes to the data again.
        if (pos.x() > DragOrigin.x() && pos.y() > DragOrigin.y()) {
            Chart.Bottom = {chartView_->XValue(DragOrigin.x()), chartView_->XValue(pos.x())};
            // Pixel rows count downwards and axis values upwards, so the lower limit comes from
            // the release point and the upper one from the origin.
            Chart.Left = {chartView_->YValue(pos.y()), chartView_->YValue(DragOrigin.y())};
            ++Chart.Revision;
            chartView_->Schedule();
        } else {
            // 15 has all four low bits set, the value that ScaleAnalysis_ButtonClick treats as
            // fully automatic.
            AutoScaleAxes(15);
        }
    } else if (click) {
        // The false argument lets plottableAt find curves that are not selectable. The graph's
        // position is then used as the series number, so graphs must stand in the order of
        // Chart.Series.
        if (auto* graph = qobject_cast<QCPGraph*>(Fluor_Chart->plottableAt(pos, false))) {
            for (int i = 0; i < Fluor_Chart->graphCount(); ++i)
                if (Fluor_Chart->graph(i) == graph) FluorSeriesClick(i);
        }
    }
    chartView_->RefreshOverlay();
    // The drag's last state everywhere: the curves, the line and its label drawn once more.
    if (thresholdMoved) DrawFluorCurves();
    // A Cp_All test: the outside report library shows the results of the new threshold too.
    if (thresholdMoved && Data.TestKind == TestKind::CpAll && TypeANALYSIS->currentIndex() >= 0 && Selection.CpMethod)
        RebuildCpAllResults();
}

// Success is judged by the protocol file being on disk, not by the problem text; the analysis
// selection is then applied again to bring up the new results.
void TAnalysisPCR::RebuildCpAllResults() {
    std::string problem;
    if (FileExistsOnDisk(BuildCpAllProtocol(problem))) {
        TypeANALYSISCloseUp();
        return;
    }
    // The grid shows the new cycles while the library keeps showing the results of the old ones:
    // the user is told, with the reason.
    Message(QMessageBox::Critical, Text("Attention_str"),
            problem.empty() ? std::string(kProtocolError) : std::string(kProtocolError) + "\n" + problem);
}

// Works as a switch: width 4 marks the highlighted curve, so a click on it only sets the active
// curves back to 1, while a click on another moves the mark. The TubeCount check also guards the
// division below.
void TAnalysisPCR::FluorSeriesClick(int series) {
    if (series < FluorChart::SeriesBase || series >= static_cast<int>(Chart.Series.size()) || Data.TubeCount <= 0) return;
    ChartSeries& clicked = Chart.Series[static_cast<std::size_t>(series)];
    const bool highlighted = clicked.Width == 4;
    for (ChartSeries& s : Chart.Series)
        if (s.Active) s.Width = 1;
    if (!highlighted) {
        // The number at the start of the title is reduced to a tube by the remainder: with 96
        // tubes, 100 gives tube 4, counted from 0.
        const int tube = std::atoi(clicked.Title.c_str()) % Data.TubeCount;
        const QString well = QString::fromStdString(WellName(tube, Plate()));
        Fluor_Chart->setToolTip(well);
        QToolTip::showText(QCursor::pos(), well, Fluor_Chart);
        clicked.Width = 4;
    }
    ++Chart.Revision;
    chartView_->Schedule();
    // Starting a running QTimer begins its interval again, so a quick second click gives its hint
    // the full time.
    Timer_OffHint_Analysis->start();
    RubberBand = false;
}

void TAnalysisPCR::Timer_OffHint_AnalysisTimer() {
    // A QTimer repeats unless set otherwise; stopping it makes the hint go away once per click.
    Timer_OffHint_Analysis->stop();
    Fluor_Chart->setToolTip({});
    QToolTip::hideText();
}

// Changes the value axis only; repeated clicks build on the range shown at that moment.
void TAnalysisPCR::ZoomIn_ButtonClick() {
    Chart.Left = ZoomInRange(LeftRange());
    ++Chart.Revision;
    chartView_->Schedule();
}

void TAnalysisPCR::ZoomOut_ButtonClick() {
    Chart.Left = ZoomOutRange(LeftRange());
    ++Chart.Revision;
    chartView_->Schedule();
}

void TAnalysisPCR::UpDown_MarkerChanging(int value) {
    const auto size = AcceptedMarkerSize(value);
    if (!size) {
        // The corrected value is written back with signals blocked, or setValue would call this
        // handler again. A refused 12 becomes 10.
        const QSignalBlocker block(UpDown_Marker);
        UpDown_Marker->setValue(std::clamp(value, 0, 10));
        return;
    }
    chartView_->SetMarkerSize(*size);
    chartView_->Schedule();
}

void TAnalysisPCR::UpDown_LineChanging(int value) {
    const auto width = AcceptedLineWidth(value);
    if (!width) {
        // As for the marker size, but the lower limit is 1: a refused 0 becomes 1.
        const QSignalBlocker block(UpDown_Line);
        UpDown_Line->setValue(std::clamp(value, 1, 10));
        return;
    }
    LineWidth = *width;
    // With all channels shown, the series before SeriesBase, among them the threshold and window
    // lines, keep their width; otherwise they change with the curves.
    const std::size_t from = Fluor_Type->currentIndex() == kAllChannelsItem ? FluorChart::SeriesBase : 0;
    for (std::size_t i = from; i < Chart.Series.size(); ++i) Chart.Series[i].Width = *width;
    ++Chart.Revision;
    chartView_->Schedule();
}

void TAnalysisPCR::Log_YClick() {
    AnalysisScale.LogY = Log_Y->isChecked();
    Chart.LogY = AnalysisScale.LogY;
    if (Chart.LogY) {
        // A logarithmic axis cannot reach zero or below, so its lower end is set to 1. Going back
        // to linear fits the axes again, since that lower end would otherwise remain.
        Chart.Left.Min = 1.0;
        ++Chart.Revision;
        chartView_->Schedule();
    } else {
        AutoScaleAxes(15);
    }
}

// The dialog works on AnalysisScale through a pointer, so after acceptance the code compares the
// controls and the chart with values already changed. The logarithmic switch comes first, because
// Log_YClick sets or refits limits that the fixed bounds must then override.
void TAnalysisPCR::ScaleAnalysis_ButtonClick() {
    std::optional<ScaleFormTarget> target;
    // The dialog edits the analysis chart while the analysis page shows it.
    if (InAnalysisPage()) target = ScaleFormTarget{&AnalysisScale, BottomRange(), LeftRange()};
    TScale_Form dialog(this, target, 0);
    const int result = RunScaleDialog ? RunScaleDialog(dialog) : dialog.exec();
    // 1 is QDialog::Accepted; every other result leaves the chart untouched.
    if (result != 1) return;
    if (Log_Y->isChecked() != AnalysisScale.LogY) {
        Log_Y->setChecked(AnalysisScale.LogY);
        Log_YClick();
    }
    // Each bit marks a bound left to automatic scaling: 15 hands over to the Auto button, 0
    // unchecks it, and values between leave its check mark as it is.
    const int f = ScaleAutoFlags(AnalysisScale);
    if (f == 15) {
        Auto_Button->setChecked(true);
        Auto_ButtonClick(Auto_Button->objectName());
        return;
    }
    ApplyFixedBounds(AnalysisScale, Chart);
    if (f == 0) Auto_Button->setChecked(false);
    Auto_ButtonClick(objectName());
    // Fits only the bounds flagged in f, after the fixed ones have been put into the chart.
    AutoScaleAxes(f);
    chartView_->Schedule();
}

}  // namespace lumora
