// The on-line frame's two charts, the mini-chart grid and the program picture: what the
// polling thread's news and the chart buttons change.
#include <QApplication>

#include "device/instrument_state.h"
#include "programs/link_command_channel.h"
#include "programs/program_device.h"
#include "programs/ui/program_text_image.h"
#include "protocol/run_arrays.h"
#include "run/measurement_kinds.h"
#include "run/run_controls.h"
#include "run/ui/multi_chart_panel.h"
#include "run/ui/on_line.h"
#include "run/ui/online_chart_view.h"
#include "shell/main_state.h"
#include "shell/other_preferences_model.h"
#include "shell/preferences.h"

namespace lumora {

namespace {

// Holds the charts as plain data that the polling news and the chart buttons change, with
// ChartsChanged telling the views to copy it. Curves come from the run's arrays through CurveInput
// under the arrays' lock, as an increment in ShowNewMeasures or in full in Box_FluorSelect. The
// mini-chart grid takes its axes from the fluorescence chart while it is open. ResetForRun has to
// come before a run's first measures, since it sets the active series, their titles and the axes.
// DrawRunProgram frames the running level and leaves its index for the gauge's timer.
const char* const kChannelNames[5] = {"Fam", "Hex", "Rox", "Cy5", "Cy5.5"};

}  // namespace

// The result points into the run's arrays and colours and does not copy them, so it is to be used
// at once, while the caller holds the arrays' lock. Without a run, Arrays is null.
OnLineCurveInput TOn_Line::CurveInput(int amplificationLines) const {
    OnLineCurveInput in;
    in.Arrays = Hosting.Run ? &Hosting.Run->Arrays : nullptr;
    in.Source = ChooseOnLineSource(View_CalibrationData, OtherPreferences().Use_CrossTalk);
    in.Channel = SelectedChannel;
    in.TubeCount = MainForm().TubeCount;
    in.Baseline = MakeBaselineSettings(BackGround_Substructed, Base_Button->isChecked(), First_Point, Second_Point);
    in.TubeColors = std::span<const std::int32_t>(Run_ColorPump.data(), Run_ColorPump.size());
    in.AmplificationLines = amplificationLines;
    return in;
}

// Takes the arrays' lock itself and gives it back on return, which is why Box_FluorSelect calls it
// before taking its own. Without a run the count is 0.
int TOn_Line::FetchedAmplificationLines() const {
    if (!Hosting.Run) return 0;
    const auto lock = LockRunArrays(Hosting.Run);
    const RunningArrays& a = Hosting.Run->Arrays;
    // The smaller number wins, so the header is not read past its lines: 12 lines done with 10
    // held counts over 10. The melting count is dropped.
    const int lines = std::min<int>(Hosting.Run->MeasureLinesDone, a.LineCount());
    int amplification = 0, melting = 0;
    if (lines > 0) CountMeasuresByKind(a.FluorHeader.data(), lines, amplification, melting);
    return amplification;
}

void TOn_Line::ResetForRun(int capacity) {
    const TMainFormState& m = MainForm();
    ResetOnLineCurves(FluorChart, std::span<std::uint8_t>(Run_PumpEnable.data(), Run_PumpEnable.size()),
                      std::span<const std::int32_t>(Run_ColorPump.data(), Run_ColorPump.size()), m.TubeCount, capacity);
    ResetTemperatureChart(TempChart);
    // The curves are named by the wells of the run's plate (the read-out finds the tube by it).
    const PlateGeometry plate{m.TubeCount, m.PlateRows, m.PlateColumns};
    for (int t = 0; t < kOnLineSeries; ++t) FluorChart.Series[static_cast<std::size_t>(t)].Title = WellName(t, plate);
    // Only the fluorescence scale goes back to its start; the temperature scale set by the
    // operator carries over to the next run.
    FluorScale = InitialFluorScale();
    Panel_MultiChart->SetPlate(m.PlateRows, m.PlateColumns);
    // Only the bottom axis changes: a capacity of 40 gives 0 to 40, and the vertical axis stays as
    // it was.
    Panel_MultiChart->SetAxes({0, static_cast<double>(capacity)}, Panel_MultiChart->Left());
    // A small chart is shown when its tube is on the plate and enabled. The tube count is tested
    // first, so entries beyond the plate are not looked up.
    for (int t = 0; t < kOnLineSeries; ++t)
        Panel_MultiChart->SetShown(t, t < m.TubeCount && Run_PumpEnable[static_cast<std::size_t>(t)] != 0);
    Timer_AttentionCOAP->stop();
    Attention_COAP->hide();
    RunNotified = false;
    // The frame and the view each keep the widened tube, so both are cleared; otherwise the first
    // click on that curve in the new run would make it thin instead of wide.
    wideTube_ = -1;
    chartView_->SetWideTube(-1);
    emit ChartsChanged();
}

void TOn_Line::ShowBlockTemperature(double temperature) {
    Label_Temperature->setText(QString::fromStdString(TemperatureText(temperature)));
    Label_Temperature->show();
}

void TOn_Line::AddTemperaturePoint(double seconds, double temperature, ColorRef color) {
    // The button can only switch the automatic axis on here; when it is unchecked the chart keeps
    // its own setting.
    if (AutoT_Button->isChecked()) TempChart.AutoBottom = true;
    // The qualifier is needed because the member of the same name hides the free function.
    lumora::AddTemperaturePoint(TempChart, seconds, temperature, color);
    emit ChartsChanged();
}

void TOn_Line::ShowLidWarning(bool warning) {
    if (warning) {
        Attention_COAP->setText(QString::fromStdString(InValid_Data_str));
        Attention_COAP->show();
        Attention_COAP->raise();
        Timer_AttentionCOAP->start();
    } else {
        // The timer stops before the label is hidden, since a later tick would bring the warning
        // back.
        Timer_AttentionCOAP->stop();
        Attention_COAP->hide();
    }
}

// isVisible is false while the page is not in front, so the label then stays set to show and is
// there when the page comes back.
void TOn_Line::Timer_AttentionCOAPTimer() { Attention_COAP->setVisible(!Attention_COAP->isVisible()); }

void TOn_Line::ShowNewMeasures(int amplificationBefore, int amplificationNow) {
    // The channel names run from 0 to 4; with a higher index the curves are left alone.
    if (SelectedChannel > 4) return;
    {
        // CurveInput points into the arrays, so the lock covers the whole update and ends before
        // the axes and the signal. The two counts mark what is new: 10 before and 12 now means two
        // lines.
        const auto lock = LockRunArrays(Hosting.Run);
        AddOnLineMeasures(FluorChart, CurveInput(amplificationNow), FluorScale, amplificationBefore, amplificationNow);
    }
    // A closed grid is skipped, because opening it runs Box_FluorSelect, which gives it the
    // current axes.
    if (!Panel_MultiChart->isHidden()) ApplyMiniChartAxes();
    emit ChartsChanged();
}

void TOn_Line::SetFluorTimer(bool on) {
    if (on) Timer_Fluor->start();
    else Timer_Fluor->stop();
}

void TOn_Line::SetRunControlsEnabled(bool enabled) {
    if (enabled) {
        // QPointer turns null when its widget is destroyed, so a control deleted during the fetch
        // is passed over.
        for (const QPointer<QWidget>& w : heldControls_)
            if (w) w->setEnabled(true);
        heldControls_.clear();
        return;
    }
    // A second hold before the release changes nothing, so one release gives back what the first
    // hold turned off.
    if (!heldControls_.empty()) return;
    // What the panels hold, but the channel box: turning it off would close its open list and
    // drop the click that opens it.
    std::vector<QWidget*> controls;
    // Panel2 is left out because disabling a parent disables its children, the channel box among
    // them; its other children are added one by one below.
    for (QWidget* w : Fluor_Panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != Panel2) controls.push_back(w);
    for (QWidget* w : Panel2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != Box_Fluor) controls.push_back(w);
    controls.push_back(GroupBox2);
    for (QWidget* w : controls) {
        // isEnabledTo asks for the control's own state, even if a panel around it is off. A
        // control already off is not noted, so the release does not switch it on. Children that
        // are windows of their own are skipped.
        if (!w->isEnabledTo(w->parentWidget()) || w->isWindow()) continue;
        w->setEnabled(false);
        heldControls_.emplace_back(w);
    }
}

void TOn_Line::FluorNotStarted() {
    Timer_Fluor->stop();
    Image_Fluor->hide();
}

void TOn_Line::Box_FluorSelect() {
    if (OnLinePageShown() && Fluor_Panel->isEnabled()) Fluor_Panel->setFocus();
    const int c = Box_Fluor->currentIndex();
    // With nothing chosen in the box the index is -1, the name stays empty and the title gets no
    // channel.
    SelectedChannel = c;
    const std::string name = c >= 0 && c < 5 ? kChannelNames[c] : "";
    // The box's own (localised) title, then the channel.
    QString title = Fluor_Panel->title();
    // Takes off the channel added last time: "Fluor (Fam) " is cut after position 5 to "Fluor ",
    // and then becomes "Fluor (Hex) ". The test for the ending keeps a title whose own brackets
    // stand elsewhere.
    const qsizetype open = title.lastIndexOf(" (");
    if (open >= 0 && title.endsWith(") ")) title.truncate(open + 1);
    if (!title.endsWith(' ')) title += ' ';
    Fluor_Panel->setTitle(title + (name.empty() ? QString() : QString::fromStdString("(" + name + ") ")));
    try {
        const int lines = FetchedAmplificationLines();
        const auto lock = LockRunArrays(Hosting.Run);
        RedrawOnLineCurves(FluorChart, CurveInput(lines), FluorScale, name);
        if (!Panel_MultiChart->isHidden()) ApplyMiniChartAxes();
    } catch (const std::exception&) {
        // A redraw that fails leaves what the charts showed.
    }
    emit ChartsChanged();
}

void TOn_Line::FlushCharts() {
    chartView_->Flush();
    Panel_MultiChart->update();
}

void TOn_Line::SetFluorAxes(double yMax, double yMin, double xMax, double xMin) {
    lumora::SetFluorAxes(FluorChart, FluorScale, yMax, yMin, xMax, xMin);
    emit ChartsChanged();
}

void TOn_Line::ApplyTemperatureScale() {
    lumora::ApplyTemperatureScale(TempChart, TempScale);
    emit ChartsChanged();
}

void TOn_Line::ApplyMiniChartAxes() { Panel_MultiChart->SetAxes(FluorChart.Bottom, FluorChart.Left); }

void TOn_Line::AutoF_ButtonClick() {
    try {
        AutoFluorScale(FluorChart, FluorScale, MainForm().TubeCount);
    } catch (const std::exception&) {
    }
    emit ChartsChanged();
}

void TOn_Line::ZoomInF_ButtonClick() {
    ZoomInFluor(FluorChart, FluorScale);
    emit ChartsChanged();
}

void TOn_Line::ZoomOutF_ButtonClick() {
    ZoomOutFluor(FluorChart, FluorScale);
    emit ChartsChanged();
}

void TOn_Line::AutoT_ButtonClick() {
    TempChart.AutoBottom = AutoT_Button->isChecked();
    // Switching the automatic mode on also brings the vertical axis back to 0 to 100; switching it
    // off leaves both axes where they are.
    if (TempChart.AutoBottom) TempChart.Left = {0, 100};
    ++TempChart.Revision;
    emit ChartsChanged();
}

void TOn_Line::ZoomInT_ButtonClick() {
    // The button goes off first, otherwise the next temperature point would turn the automatic
    // axis on again and undo the zoom.
    AutoT_Button->setChecked(false);
    ZoomInTemperature(TempChart);
    emit ChartsChanged();
}

void TOn_Line::ZoomOutT_ButtonClick() {
    AutoT_Button->setChecked(false);
    ZoomOutTemperature(TempChart);
    emit ChartsChanged();
}

void TOn_Line::Scale_ButtonClick(int tag) {
    if (!Hosting.ScaleDialog) return;
    // A reference, so the dialog edits the frame's own scale, while the axes are passed as copies.
    ChartScale& scale = tag == 0 ? FluorScale : TempScale;
    const OnLineAxis bottom = tag == 0 ? FluorChart.Bottom : TempChart.Bottom;
    const OnLineAxis left = tag == 0 ? FluorChart.Left : TempChart.Left;
    const bool changed = Hosting.ScaleDialog(tag, scale, bottom, left);
    if (!changed) return;
    // A new fluorescence scale needs the curves drawn again from the arrays; for temperature
    // applying the scale to the chart is enough.
    if (tag == 0) Box_FluorSelect();
    else ApplyTemperatureScale();
}

void TOn_Line::Button_MultiChartClick() {
    // A hidden grid means this click opens it; the curve chart and the grid take turns in the same
    // panel.
    const bool grid = Panel_MultiChart->isHidden();
    Fluor_Chart->setVisible(!grid);
    Panel_MultiChart->setVisible(grid);
    if (grid) {
        const TMainFormState& m = MainForm();
        Panel_MultiChart->SetPlate(m.PlateRows, m.PlateColumns);
        for (int t = 0; t < kOnLineSeries; ++t)
            Panel_MultiChart->SetShown(t, t < m.TubeCount && Run_PumpEnable[static_cast<std::size_t>(t)] != 0);
    }
    // The caption names the view that the next click brings, not the one on screen.
    Button_MultiChart->setText(grid ? QString::fromUtf8("Кривые") : QString::fromUtf8("Планшет"));
    // Comes after the switch, so that a grid just opened no longer counts as hidden and receives
    // the axes.
    Box_FluorSelect();
}

void TOn_Line::UpDown_MarkerClick() {
    const int v = UpDown_Marker->value();
    // A marker size of 0 is accepted, whereas the line width in UpDown1Click starts at 1.
    if (v < 0 || v > 10) return;
    chartView_->SetMarkerSize(v);
}

void TOn_Line::UpDown1Click() {
    const int v = UpDown1->value();
    if (v < 1 || v > 10) return;
    chartView_->SetLineWidth(v);
}

void TOn_Line::FluorSeriesClick(int tube) {
    if (tube < 0 || tube >= kOnLineSeries) return;
    // A click on another curve moves the width to it; a second click on the same curve makes it
    // thin.
    if (wideTube_ != tube) {
        wideTube_ = tube;
        Fluor_Chart->setToolTip(QString::fromStdString(FluorChart.Series[static_cast<std::size_t>(tube)].Title));
    } else {
        wideTube_ = -1;
    }
    chartView_->SetWideTube(wideTube_);
    // The hint goes away by itself when this timer fires; each click starts its interval anew.
    Timer_OffHint_OnLine->start();
    chartView_->Schedule();
}

void TOn_Line::Timer_OffHint_OnLineTimer() {
    Timer_OffHint_OnLine->stop();
    Fluor_Chart->setToolTip(QString());
}

void TOn_Line::PlaceFluorMarker() {
    const auto point = chartView_->LastTemperaturePixel();
    // With no temperature point yet, the icon keeps its last place.
    if (!point) return;
    const QRect plot = Temperature_Chart->axisRect()->rect();
    // The icon goes to the left of the last point, or to the right where the plot has no room.
    // With a width of 16 and the plot starting at 50, a point at 200 gives 173, while a point at
    // 60 gives 33 and so moves to 71.
    int x = static_cast<int>(point->x()) - 11 - Image_Fluor->width();
    if (x < plot.left()) x = static_cast<int>(point->x()) + 11;
    if (x + Image_Fluor->width() > plot.right()) x -= 22;
    int y = static_cast<int>(point->y()) - 26;
    if (y < plot.top()) y = static_cast<int>(point->y()) + 10;
    Image_Fluor->move(x, y);
}

void TOn_Line::Timer_FluorTimer() {
    // The icon moves only while it is hidden, so it follows the curve from one blink to the next
    // without jumping in view.
    if (Image_Fluor->isHidden()) PlaceFluorMarker();
    Image_Fluor->setVisible(!Image_Fluor->isVisible());
}

void TOn_Line::DrawRunProgram(int levelNumber) {
    const InstrumentState& device = Instrument();
    ui::TextImageOptions options;
    options.Target = ui::kTextImageOnLine;
    options.FontName = QString::fromStdString(Font_Name);
    options.LargeFontsStep = MainForm().LargeFontsStep;
    options.RunBlockNumber = device.LevelBlock;
    options.Words.Storage = Storage_str;
    options.Words.Pause = Pause_str;
    const auto mark = ui::DrawProgramText(ScrollBox_TextProgram, Image_TextProgram, RunProgramInfo, levelNumber, options);
    // No mark means no level to frame: the gauge and its timer are put away and MarkedLevelIndex
    // keeps its old value.
    if (!mark) {
        ProgressBar_Level->hide();
        Timer_Level->stop();
        return;
    }
    // Qt shows a bar with the range 0 to 0 as a busy indicator, so a level time of 0 is raised to
    // 1.
    ProgressBar_Level->setRange(0, std::max(mark->LevelTime, 1));
    ProgressBar_Level->setValue(0);
    // Half the height is taken off to centre the bar on the mark: a top of 60 with a height of 10
    // gives 55.
    ProgressBar_Level->move(4, mark->ProgressTop - ProgressBar_Level->height() / 2);
    ProgressBar_Level->setVisible(true);
    ProgressBar_Level->raise();
    if (device.LevelProgressVisible) Timer_Level->start();
    else Timer_Level->stop();
    const double display = Hosting.DisplayVersion ? Hosting.DisplayVersion() : device.DisplayVersion;
    const int n = mark->LevelIndex;
    // The display is told only when a link exists and the level has a row.
    if (Hosting.Link && n >= 0 && n < static_cast<int>(DisplayLevelRows.size())) {
        LinkCommandChannel channel(*Hosting.Link);
        MirrorMarkedLevel(channel, display, std::to_string(DisplayLevelRows[static_cast<std::size_t>(n)]));
    }
    // Stored even when the index has no row; Timer_LevelTimer checks the range again before using
    // it.
    MarkedLevelIndex = n;
}

}  // namespace lumora
