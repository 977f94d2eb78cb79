// The vertical tool bar and its sliding panels (opening with a slide, closing by the timer,
// pinning), the tools on them (channels, re-analysis switches, melting colours and genotype
// buttons, the curve-fit viewer), the channel mask and display scale of the all-channels view,
// and the view-mode menu with its tube order, numbering and tube labels.
#include "workspace/ui/analysis_pcr.h"

#include <QCursor>
#include <QListView>

#include <algorithm>
#include <cmath>

#include "analysis/curve_fit_viewer.h"
#include "analysis/frame_recompute.h"
#include "analysis/ui/analysis_result_form.h"
#include "analysis/ui/curve_fit_form.h"
#include "export/report_link.h"
#include "protocol/run_arrays.h"
#include "protocol/tube_preferences.h"
#include "shell/channel_masks.h"
#include "shell/other_preferences_model.h"
#include "resultfile/load_procedure.h"
#include "testdefs/test_kinds.h"
#include "workspace/axis_scale.h"
#include "workspace/frame_tools.h"
#include "workspace/ui/fluor_chart_view.h"
#include "workspace/ui/result_grid_view.h"

namespace lumora {

namespace {

// Together with the delay this sets the speed: a panel 300 pixels wide opens in 15 steps, about
// 300 ms.
constexpr int kSlideStep = 20;
constexpr int kSlideDelayMs = 20;

// The panel that the button of each Tag opens.
constexpr std::array<int, 10> kPanelOfTag{0, 1, 9, 3, 4, 5, 6, 7, 8, 10};

}  // namespace

void TAnalysisPCR::Tool_ShowPanelClick() { Panel_Instr->setVisible(Tool_ShowPanel->isChecked()); }

// Hides each open, unpinned panel that the mouse has left. While the mouse is still over one, the
// timer is started again, so the check repeats until the panel can go; otherwise it stays stopped.
void TAnalysisPCR::ClosingPass() {
    Timer_CloseInstr->stop();
    const QPoint mouse = QCursor::pos();
    for (int tag = 0; tag < 10; ++tag) {
        QFrame* panel = Panel_Instr_[static_cast<std::size_t>(kPanelOfTag[static_cast<std::size_t>(tag)])];
        if (!panel->isVisible() || PanelPinned(panel)) continue;
        // Compared in screen coordinates, as QCursor gives them, with one extra pixel to the right
        // and below so that the very edge still counts as inside.
        const QRect area(panel->mapToGlobal(QPoint(0, 0)), QSize(panel->width() + 1, panel->height() + 1));
        if (area.contains(mouse)) Timer_CloseInstr->start();
        else panel->hide();
    }
    update();
}

// A panel counts as pinned while its first direct child frame is visible. Qt calls a child visible
// only if its parent is, so the answer means something only for an open panel; ClosingPass checks
// that first.
bool TAnalysisPCR::PanelPinned(const QFrame* panel) {
    const QWidget* close = panel->findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
    return close && close->isVisible();
}

void TAnalysisPCR::Timer_CloseInstrTimer() { ClosingPass(); }

// Opens the panel of the button under the mouse. Other panels get their closing pass first, even
// when the tag is out of range or the opening is refused.
void TAnalysisPCR::Button_Instr_0MouseEnter(int tag) {
    ClosingPass();
    if (tag < 0 || tag > 9) return;
    QFrame* panel = Panel_Instr_[static_cast<std::size_t>(kPanelOfTag[static_cast<std::size_t>(tag)])];
    // The panel of tag 8 opens only after a confirmation; with no handler set it stays shut.
    if (tag == 8 && (!ConfirmServicePanel || !ConfirmServicePanel())) return;
    QToolButton* button = Tool_Instr[static_cast<std::size_t>(tag)];
    const QPoint row = button->mapTo(this, QPoint(0, 0));
    const QPoint bar = Panel_Instr->mapTo(this, QPoint(0, 0));
    // Read from a property because the slide changes the panel's real width. With the bar at x =
    // 400 and a width of 300 the panel starts at 98; with the bar at 200 the result would be -102
    // and becomes 0.
    const int width = panel->property("fullWidth").toInt();
    // The panel ends 2 pixels left of the tool bar; where the frame leaves less room on that side
    // than its captions need, it starts at the frame's left edge instead (and covers the bar's
    // row), so that none of its buttons is cut off.
    panel->move(std::max(0, bar.x() - width - 2), row.y() + 1);
    SlidePanel(panel, width);
    // Starts the watch that hides the panel again once the mouse is elsewhere.
    Timer_CloseInstr->start();
}

void TAnalysisPCR::SlidePanel(QFrame* panel, int fullWidth) {
    // The panel grows to the right from its left edge, a step every 20 ms; the interface stays
    // alive meanwhile.
    panel->resize(0, panel->height());
    panel->show();
    panel->raise();
    // Owned by the panel, so a timer still running is deleted with it and cannot touch a panel
    // that is gone.
    auto* step = new QTimer(panel);
    step->setInterval(kSlideDelayMs);
    // Shared, since the steps run after this function has returned and a local counter would no
    // longer exist.
    auto width = std::make_shared<int>(0);
    connect(step, &QTimer::timeout, panel, [panel, step, width, fullWidth] {
        *width += kSlideStep;
        // The last step sets the exact width instead of overshooting: for 50 pixels the widths are
        // 20, 40 and 50.
        if (*width < fullWidth) {
            panel->resize(*width, panel->height());
            panel->repaint();
            return;
        }
        panel->resize(fullWidth, panel->height());
        step->stop();
        // Deleted later, because this code runs inside the timer's own signal.
        step->deleteLater();
    });
    step->start();
}

// The tag is used directly as the item index of Fluor_Type; the box's handlers are then called as
// if the user had picked it there.
void TAnalysisPCR::FluorChannel_ToolButtonClick(int tag) {
    Fluor_Type->setCurrentIndex(tag);
    Fluor_TypeCloseUp();
    Fluor_TypeSelect();
}

void TAnalysisPCR::MC_color_ToolButtonClick() {
    MeltingColourInput in;
    in.AnalysisType = Selection.CurrentAnalysis;
    in.ShowMelting = Data.ShowMelting != 0;
    in.CpAllMode = Data.CpAllMode != 0;
    in.FluorType = Fluor_Type->currentIndex();
    in.Tests = &Test_Table;
    in.CountTest = Count_Test;
    in.Plate = Plate();
    // The callback stays empty unless the report library is loaded and offers this entry.
    if (ReportLib && ReportLib->Library && ReportLib->Library->Has(ReportEntry::GetGroupChannelsColor))
        in.GroupChannelsColor = [this] { return ReportLib->Library->GetGroupChannelsColor(); };
    // The curves are redrawn only if the colours were applied; the tube layout is refreshed either
    // way.
    if (ApplyMeltingColours(Data, Ana_ColorPump, in)) DrawFluorCurves();
    RefreshTubeLayout(true);
}

// The genotype is taken from the button's caption, so changing a caption changes what is toggled.
// Without a selected value the test is passed as -1.
void TAnalysisPCR::StatusAB_ToolButtonClick(QToolButton* button) {
    const int test = Selection.TestTypes.SelectedValue().value_or(-1);
    if (ToggleGenotypeTubes(Data, Chart, button->text().toStdString(), test, Count_Test, Selection.CurrentAnalysis,
                            Fluor_Type->currentIndex()))
        chartView_->Schedule();
    OnlySelectPumpClick();
    RefreshTubeLayout(true);
}

void TAnalysisPCR::AnalysisPCR_ToolButtonClick() {
    if (!CurveFitViewerAllowed(Data) || ui::AnalysisFormOpen.load()) return;
    // Items above 4 and an empty selection fall back to channel 0: 3 stays 3, while 6 and -1 give
    // 0.
    const int c = Fluor_Type->currentIndex() > 4 ? 0 : std::max(Fluor_Type->currentIndex(), 0);
    // A tube outside the preferences and a stored criterion of 0 both give 9.
    const auto criteria = [](int tube) {
        if (tube < 0 || static_cast<std::size_t>(tube) >= Tube_Preference.size()) return 9;
        const int value = Tube_Preference[static_cast<std::size_t>(tube)].Criteria_PCR;
        return value != 0 ? value : 9;
    };
    ExponentialPhaseOptions options;
    // Preferences that are not loaded leave the options at their defaults.
    if (const OtherPreferenceState& other = OtherPreferences(); other.Loaded) {
        options.TakeOffPoint = other.TakeOffPoint;
        options.CoefReduceCp = other.CoefReduceCp;
    }
    ui::TForm_AnalysisPCRcurve viewer(window(), CurveFitViewerLines(LoadedRunBuffers(), Data, c), Plate(), criteria, options);
    // A handler, if set, takes the place of the modal loop. The viewer is a local object, so the
    // handler must be done with it when it returns.
    if (RunCurveFitViewer) RunCurveFitViewer(viewer);
    else viewer.exec();
}

void TAnalysisPCR::Fluor_MASK_ANALYSIS_Change(int channel) {
    const bool down = Channel_Button[static_cast<std::size_t>(channel)]->isChecked();
    Data.ChannelShowMask = ToggleChannelMask(Data.ChannelShowMask, channel, down);
    // A channel that is not shown cannot be picked for scaling.
    Channel_Scale[static_cast<std::size_t>(channel)]->setEnabled(down);
    DrawFluorCurves();
}

// Shows the channel's stored factor without applying it: the blocker keeps CoefScaleClick from
// running. Rounding matters, as 0.29 times 100 falls just below 29 and truncation would show 28.
void TAnalysisPCR::Fam_ScaleClick(int channel) {
    const QSignalBlocker block(CoefScale);
    const int percent = static_cast<int>(std::lround(Data.ChannelScale[static_cast<std::size_t>(channel)] * 100.0));
    CoefScale->setValue(percent);
    Edit_Scale->setText(QString::number(percent));
}

// Writes the slider's percentage to the one checked channel, 125 becoming 1.25, and rescales only
// that channel's series instead of redrawing all curves.
void TAnalysisPCR::CoefScaleClick() {
    std::array<bool, kChannelCount> checked{};
    for (int c = 0; c < kChannelCount; ++c) checked[static_cast<std::size_t>(c)] = Channel_Scale[static_cast<std::size_t>(c)]->isChecked();
    const int c = CheckedScaleChannel(checked);
    Data.ChannelScale[static_cast<std::size_t>(c)] = CoefScale->value() * 0.01;
    RescaleChannelSeries(Chart, ChartInput(), c);
    chartView_->Schedule();
    // On the threshold method the Ct values follow the scaled curves.
    RunBuffers& run = LoadedRunBuffers();
    if (Cp_Ct_Method->currentIndex() == 2 && analysed_ && run.Allocated && !ui::AnalysisFormOpen.load()) {
        // The mask has one bit per channel, so channel 2 is passed as 4 and only its results are
        // requested.
        RecomputeChannels(Data, run, &AddRunBuffers(), CurrentRequest(), 1 << c, false);
        FillResultTable(0);
    }
}

void TAnalysisPCR::Edit_ScaleExit() {
    const int percent = ReadChannelScalePercent(Edit_Scale->text().toStdString());
    Edit_Scale->setText(QString::number(percent));
    // An unchanged slider value sends no signal, so in that case the scale is applied by a direct
    // call.
    if (CoefScale->value() != percent) CoefScale->setValue(percent);  // runs CoefScaleClick
    else CoefScaleClick();
}

void TAnalysisPCR::ScaleCoefClick(const QString& senderName) {
    Data.ChannelScale.fill(1.0);
    {
        // Without the blocker the slider would run CoefScaleClick for a single channel, although
        // all factors have just been reset.
        const QSignalBlocker block(CoefScale);
        CoefScale->setValue(100);
    }
    Edit_Scale->setText("100");
    Modes.ScaleCoef = ScaleCoef->isChecked();
    // Calls under another name only reset the scales and leave the drawing to the caller.
    if (senderName == "ScaleCoef") DrawFluorCurves();
}

void TAnalysisPCR::Ct_FamHexClick() {
    Modes.CtFamHex = Ct_FamHex->isChecked();
    DrawFluorCurves();
}

void TAnalysisPCR::on_serviceClick() { Tool_Instr[8]->setVisible(true); }

void TAnalysisPCR::PopupMenu_RejimePopup() {
    static constexpr std::array<int, 10> packages{8, 10, 11, 12, 13, 15, 16, 18, 19, 20};
    // Only enables the item; for the listed pages it stays as SetAnalysisByTestKind left it.
    if (std::find(packages.begin(), packages.end(), Selection.CurrentAnalysis) == packages.end()) LocateColumn->setEnabled(true);
}

void TAnalysisPCR::RejimeData_ButtonClick() {
    // The menu opens at the grid's left edge and the button's height, in screen coordinates as
    // popup expects.
    const QPoint at = mapToGlobal(QPoint(Grid_Box->mapTo(this, QPoint(0, 0)).x(), RejimeData_Button->mapTo(this, QPoint(0, 0)).y()));
    PopupMenu_Rejime->popup(at);
}

// Keeps at least one order checked: switching off the last one checks the clicked item again. If
// several are checked, column wins over protocol, and protocol over row.
void TAnalysisPCR::LocateColumnClick(int tag) {
    QAction* items[3] = {LocateColumn, LocateRow, LocateProtocol};
    if (!LocateColumn->isChecked() && !LocateRow->isChecked() && !LocateProtocol->isChecked() && tag >= 0 && tag < 3)
        items[tag]->setChecked(true);
    Modes.LocateColumn = LocateColumn->isChecked();
    Modes.LocateRow = LocateRow->isChecked();
    Modes.LocateProtocol = LocateProtocol->isChecked();
    const TubeOrder order = Modes.LocateColumn ? TubeOrder::Column : (Modes.LocateProtocol ? TubeOrder::Protocol : TubeOrder::Row);
    // Row 0 holds the headings, so the search starts from row 1 at the lowest.
    const int row = RowAfterOrderChange(std::max(SelectedRow, 1), order, Plate());
    OnlySelectPumpClick();
    if (row >= 1 && row < ResultTable.RowCount()) Grid_Result->SetCurrentRow(row);
    SelectedRow = row;
    DrawFluorCurves();
    Grid_Result->RepaintCells();
}

void TAnalysisPCR::OnlySinglePumpClick() {
    Modes.OnlySinglePump = OnlySinglePump->isChecked();
    // In a single-channel view the setting is only stored.
    if (Fluor_Type->currentIndex() == kAllChannelsItem) DrawFluorCurves();
}

void TAnalysisPCR::Color_IndicateClick() {
    Modes.ColorIndicate = Color_Indicate->isChecked();
    Modes.LocationNum = Location_Num->isChecked();
    Modes.ProtocolNum = Protocol_Num->isChecked();
    // The row labels are written again by the painter in the chosen numbering and colour.
    for (int r = 1; r < ResultTable.RowCount(); ++r) ResultTable.SetCell(0, r, {});
    Grid_Result->RepaintCells();
}

// Stores the mode only; nothing is repainted here.
void TAnalysisPCR::Show_InfoTUBES(int tag) { TubeLabelMode = tag; }

void TAnalysisPCR::View_ProgramClick() {
    if (ShowProtocolPage) ShowProtocolPage();
}

}  // namespace lumora
