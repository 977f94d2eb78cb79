// The on-line frame of the main window's "OnLine" page: the block temperature over the run's
// time, the fluorescence of every tube in the chosen channel as curves or as a grid of small
// charts laid out like the plate, the running program with its level gauge, the time, cycle
// and comment labels, and the run controls (pause, skip, add cycles, switch-off request,
// stop). The polling thread's news reaches it through the main window, on the GUI thread.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <qcustomplot.h>

#include "run/online_chart.h"
#include "run/online_messages.h"
#include "run/run_stop.h"
#include "run/running_arrays.h"

namespace lumora {

class InstrumentLink;
struct RunningRun;

namespace ui {
class MultiChartPanel;
class OnLineChartView;
}  // namespace ui

class TOn_Line : public QWidget, public OnLineMessages {
    Q_OBJECT
public:
    explicit TOn_Line(QWidget* parent = nullptr);
    ~TOn_Line() override;

    // What the frame reaches of the program: the instrument, the run's arrays, the run's
    // file errors and the main window's part of the stop and of the windows it opens. Set by
    // the main window once; a hook left empty does nothing.
    struct Host {
        InstrumentLink* Link = nullptr;
        RunningRun* Run = nullptr;
        std::function<unsigned()> ResultFileErrors;
        // The main window's part of the stop: everything but the frame's own steps.
        RunStopHooks StopHooks;
        // After the stop: the analysis page with the current run loaded, the protocol page,
        // or the main window's close.
        std::function<void()> OpenAnalysis;
        std::function<void()> ReturnToProtocol;
        std::function<void()> CloseMainWindow;
        // View_Analyse: the analysis page without a load.
        std::function<void()> ShowAnalysisPage;
        // The main window's Timer_ShowMessage stopped (StopOnLine).
        std::function<void()> StopDeviceNotAnswering;
        // The windows the frame's buttons open.
        std::function<void()> ShowStatePump, ShowHistogram, ShowVideo, ShowInformation;
        // The analysis frame's tube label mode, which the cursor read-out follows.
        std::function<int()> TubeLabelMode;
        // The axis-scale dialog for the fluorescence (tag 0) or temperature (tag 1) chart;
        // true when OK changed the scale.
        std::function<bool(int tag, ChartScale& scale, OnLineAxis bottom, OnLineAxis left)> ScaleDialog;
        // Boxes; tests answer them.
        std::function<void(StopBoxIcon, const QString& caption, const QString& text)> ShowBox;
        std::function<bool(const QString& caption, const QString& text)> AskYesNo;
        std::function<StopAnswer(const QString& caption, const QString& text)> AskYesNoCancel;
        std::function<bool(const QString& caption, const QString& text)> AskOkCancel;
        // The display's version and where a level line sits on it, for the level gauge.
        std::function<double()> DisplayVersion;
        // The main window's Timer_OffDevice around the switch-off question.
        std::function<void(bool start)> OffDeviceTimer;
    };
    Host Hosting;

    // Panel3: the run's labels, comments and the time labels.
    QWidget* Panel3;
    QLabel *Label11, *Protocol_Num, *Operator_Label, *FileNameResult_online, *Date_Label;
    QLineEdit* Comments_online;
    QLabel *TimeForEnd_0, *TimeForEnd_1;
    QToolButton *Time_ToolButton1, *Time_ToolButton2;
    QComboBox* Box_Time;
    // Temperature_Panel.
    QGroupBox* Temperature_Panel;
    QCustomPlot* Temperature_Chart;
    QLabel *Label_Temperature, *Image_Fluor;
    QPushButton *ScaleTemp_Button, *ZoomInT_Button, *ZoomOutT_Button, *AutoT_Button;
    // Fluor_Panel.
    QGroupBox* Fluor_Panel;
    QCustomPlot* Fluor_Chart;
    QLabel *Attention_COAP, *Nearest_Pump;
    ui::MultiChartPanel* Panel_MultiChart;
    QWidget* Panel2;
    QComboBox* Box_Fluor;
    QPushButton *Base_Button, *Scale_Button, *State_Pump, *Histogramma_Button, *Video_Button, *Button_MultiChart;
    QSpinBox *UpDown_Marker, *UpDown1;
    QPushButton *AutoF_Button, *ZoomOutF_Button, *ZoomInF_Button;
    // GroupBox1: the program.
    QGroupBox* GroupBox1;
    QLabel *NumCycle, *Current_Block, *NameProgram_online, *Remained_Cycles;
    QScrollArea* ScrollBox_TextProgram;
    QLabel* Image_TextProgram;
    QProgressBar* ProgressBar_Level;
    QPushButton* Additional_Info_Button;
    // GroupBox2: the run controls.
    QGroupBox* GroupBox2;
    QPushButton *PausaContinue_Button, *Stop_Button, *Add_Button, *Skip_Button, *View_Analyse;
    QCheckBox *Sts_EditCurrentBlock, *Off_Device;
    QLabel *Label7, *Label9, *Label10;
    QSpinBox* Edit1;  // with its up-down UpDown2
    // Timers.
    QTimer *Timer_Fluor, *Timer_OffHint_OnLine, *Timer_Regime, *Timer_AttentionCOAP, *Timer_Level;

    // The charts as data (the views copy them) and their scale settings.
    OnLineFluorChart FluorChart;
    TemperatureChart TempChart;
    ChartScale FluorScale = InitialFluorScale();
    ChartScale TempScale = InitialTempScale();
    int SelectedChannel = 0;
    // What the two time labels show (TimeLabelMode).
    std::array<int, 2> TimeLabelModes{0, 2};
    // The text the phase shape blinks (pause, storage, warm-up) and whether it is shown.
    QString RegimeCaption;
    QColor RegimeColor = Qt::yellow;
    bool RegimeVisible = false;
    // The level of the program picture last framed (MarkedLevelIndex) and each level's row
    // on the instrument's display (DisplayLevelRows).
    int MarkedLevelIndex = 0;
    std::vector<int> DisplayLevelRows;
    // The run's closing notification was sent (see RunStopContext::RunNotified).
    bool RunNotified = false;

    // The frame's message texts: built-in, then from the language file when it exists.
    void LocalizeMessages(const std::filesystem::path& languageFile);

    // The run start's reset: curves, mini-charts and temperature emptied, series active for
    // the tubes of the run in their colours, the axes of a run of `capacity` measurements,
    // the lid warning off and the automatic fluorescence scale.
    void ResetForRun(int capacity);

    // The polling thread's news.
    void ShowBlockTemperature(double temperature);
    // ShowTemperature's chart point (seconds since the run start, FluorFlag's colour).
    void AddTemperaturePoint(double seconds, double temperature, ColorRef color);
    void ShowLidWarning(bool warning);
    // The incremental update of the curves after a fetch (amplification lines before and
    // after it).
    void ShowNewMeasures(int amplificationBefore, int amplificationNow);
    void SetFluorTimer(bool on);
    void FluorNotStarted();
    // The channel, scale and run controls held while a fetch is under way, and given back
    // after it. The channel box stays as it is (its open list and a choice from it are kept);
    // a control that was off before the fetch stays off after it.
    void SetRunControlsEnabled(bool enabled);

    // Box_FluorSelect: the chosen channel's curves drawn again in full.
    void Box_FluorSelect();
    // The chart view and the chart data agree now (tests and screenshots).
    void FlushCharts();
    // TOn_Line::SetFluorAxes over the frame's chart and scale.
    void SetFluorAxes(double yMax, double yMin, double xMax, double xMin);
    void ApplyTemperatureScale();
    void ApplyMiniChartAxes();
    void AutoF_ButtonClick();
    void ZoomInF_ButtonClick();
    void ZoomOutF_ButtonClick();
    void AutoT_ButtonClick();
    void ZoomInT_ButtonClick();
    void ZoomOutT_ButtonClick();
    void Scale_ButtonClick(int tag);
    void Button_MultiChartClick();
    void UpDown_MarkerClick();
    void UpDown1Click();
    // A curve clicked with the left button: widened (and named in the hint) or made thin.
    void FluorSeriesClick(int tube);
    void Timer_FluorTimer();
    void Timer_AttentionCOAPTimer();
    void Timer_OffHint_OnLineTimer();
    void TimeMenuClick(int label, int mode, const QString& caption);

    // The program picture of the run (TMainForm::DrawProgramText for the on-line target),
    // level `levelNumber` (from 1) of the running block framed, with the level gauge; the
    // gauge's timer runs while the level holds.
    void DrawRunProgram(int levelNumber);

    // Run controls.
    void PausaContinue_ButtonClick();
    void Timer_RegimeTimer();
    // The phase shape: text and colour (the status timer's pause, storage or warm-up).
    void ShowRegime(const QString& text, const QColor& color);
    void HideRegime();
    void Sts_EditCurrentBlockClick();
    void Skip_ButtonClick();
    void Add_ButtonClick();
    void Off_DeviceClick();
    void Stop_ButtonClick();
    void View_AnalyseClick();
    void Timer_LevelTimer();
    // Leaves the run: "ST", RunActive cleared (the polling thread waits after its pass),
    // the pause given up.
    void StopOnLine();
    // The run file's failures of the run: the warning box and a line in the device log.
    void ReportDeviceError(unsigned flags);

    // The instrument kind the controls address.
    int DeviceType() const;
    // The fluorescence chart's read-out at a pixel: the label of the nearest curve's tube in
    // the analysis frame's label mode first ("___" when none is near), then the position.
    std::string CurveReadout(const QPoint& pixel) const;
    // The run start makes the pause button a toggle; StopOnLine makes it a plain button again.
    void SetPauseToggle(bool toggle);

signals:
    // The curves changed (the views schedule a copy).
    void ChartsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPanel3();
    void BuildTemperaturePanel();
    void BuildFluorPanel();
    void BuildProgramBox();
    void BuildControlsBox();
    void BuildTimers();
    OnLineCurveInput CurveInput(int amplificationLines) const;
    int FetchedAmplificationLines() const;
    void Send(const std::string& command, int target, std::string* answer = nullptr);
    void SendThermal(const std::string& word, std::string* answer = nullptr);
    void Box(StopBoxIcon icon, const std::string& text);
    bool OnLinePageShown() const;
    void PlaceFluorMarker();
    void PaintTemperatureOverlay(QCPPainter* painter);
    void PaintFluorOverlay(QCPPainter* painter);

    std::unique_ptr<ui::OnLineChartView> chartView_;
    int lastComboChannel_ = 0;
    bool dragging_ = false;
    QPoint dragStart_, dragNow_;
    int wideTube_ = -1;
    // The controls the fetch under way turned off.
    std::vector<QPointer<QWidget>> heldControls_;
    // The device log of the run, for a report made after the log was closed.
    std::filesystem::path runLogFile_;
};

}  // namespace lumora
