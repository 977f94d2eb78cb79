// The analysis frame as far as a loaded run needs it today: the current result's operator and
// date, the last-results menu, the load of a result file in every mode (Open_ResultClick with
// the steps after the sections and the closing steps) and the analysis of the loaded run
// (Make_AnalysisClick, on a worker in the progress window). The views of the workspace (curves,
// grids, plate map) are not built yet.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/ui/radio_group.h"
#include "analysis/analysis_driver.h"
#include "resultfile/after_sections.h"
#include "resultfile/result_file_model.h"
#include "resultfile/result_file_writer.h"
#include "shell/ui/file_dialog_component.h"
#include "testdefs/test_info.h"
#include "workspace/analysis_frame_data.h"
#include "workspace/test_selection.h"

namespace lumora {

class TAnalysisPCR : public QWidget {
    Q_OBJECT
public:
    explicit TAnalysisPCR(QWidget* parent = nullptr);

    QLabel* Label_TestedVer;
    QLabel* Test_Label;
    QLabel* OperatorCurrentResult;
    QLabel* DateCurrentResult;
    QLabel* FileNameResult_online;
    QLabel* Image_Safety;
    QPushButton* Open_CurrentResult;
    QPushButton* Open_Result;
    QPushButton* Tool_Open;
    QPushButton* Tool_Save;
    QPushButton* Make_Analysis;
    QComboBox* TypeANALYSIS;
    QComboBox* Test_Type;
    QTabWidget* Method_Analysis;
    QTimer* Timer_OpenFile;
    QTimer* Timer_Validity;
    QTimer* Timer_RunningString;
    QMenu* PopupMenu_LastResult;
    ui::FileDialogComponent* OpenDialog_result;

    // The load of a result file; the sender's component name chooses the mode. Every failure is
    // shown in a box and ends the load; nothing runs while an analysis is running.
    void Open_ResultClick(const QString& senderName);
    // An entry of the last-results menu: it is loaded as the frame's own file.
    void PopupItem_Click(int index);
    // The analysis of the loaded run in the progress window; nothing without a run, or while
    // another analysis runs.
    void Make_AnalysisClick();
    // Saves the loaded run with the protocol as the frame holds it to the open file.
    bool SaveResult_ButtonClick();
    // The save without a sender: the loaded run with the frame's protocol to the temporary copy
    // (TempFileBase + "_TMP_result" + the device's extension), which is listed once among the
    // files deleted at the close; a re-analysis reads it back. False when nothing is loaded or
    // the write failed (the reason shown).
    bool SaveTemporaryResult();
    // The loaded run with the frame's protocol to `path` (the "/SaveAs" job); false with the
    // reason shown.
    bool WriteResultFile(const std::string& path);

    // True when the loaded result's protocol was changed since it was loaded.
    bool IsProtocolChanged() const;
    void ClearChangedMark();
    int PointsCount() const { return Data.PointsCount; }

    // The processing switches, one button per method page (o relative, c absolute, q
    // qualitative, GMI) and the tool panel's; each kind keeps one down state, which the main
    // window's ApplyAnalysisSwitches copies onto all of them. Hidden until the method pages
    // are built.
    QToolButton *Filter_o, *Filter_c, *Filter_q;
    QToolButton *BaseLine_o, *BaseLine_c, *BaseLine_q, *BaseLine_GMI, *BaseLine_Button;
    QToolButton *Fit_o, *Fit_c, *Fit_q, *Fit_GMI, *Fit_Button, *Tool_Fit;
    QToolButton *ANorm_o, *ANorm_c, *ANorm_GMI, *ANorm_Button;
    // The reference-tube criterion of the relative concentration: max, min, own choice.
    ui::RadioGroup* Type_relativeC;
    // Reference_ANALYSIS follows the chosen item.
    void Type_relativeCClick();
    // The switch buttons show the frame's switches (Selection), and the switches take the
    // buttons' states (after the main window set them from the preferences).
    void ShowSwitches();
    void TakeSwitchesFromButtons();

    // Appends the path as the last item of the last-results menu.
    void AppendRecentResult(const std::string& path);
    std::vector<std::string> RecentResults() const;
    // Puts the path at the top of the last-results menu (at most 10, no doubles).
    void AddRecentResult(const std::string& path);

    // The loaded run's tables, the selection it is analysed with and the report forms it carries.
    AnalysisFrameData Data;
    AnalysisSelection Selection;
    ReportFormsList ReportForms;
    // The path chosen in the last-results menu, taken by the next load.
    std::string PendingResultFileName;
    bool SampleInfoEdited = false;
    // The frame's list of internal-control target names (names separated by ",").
    std::string TargetNameList;
    // The last analysis of the loaded run ran to its end.
    bool Analysed() const { return analysed_; }
    // The last load ended with the run loaded (false after a failure or an end before reading).
    bool LastLoadOk() const { return lastLoadOk_; }

    // What the main window does for the load.
    struct LoadHooks {
        std::function<void(int deviceType)> SetDeviceType;  // the plate of the file's extension
        std::function<void()> LoadProtocolFromArrays;       // the protocol frame from this frame's tubes
        std::function<void()> ClearProtocol;
        std::function<void()> DisableApply;
        std::function<void(const ArchiveTitles&)> SetTitles;
        std::function<void(const std::string& path)> HandOff;  // to the other main windows
        std::function<void()> AnalysisStarting;             // the main window's Timer_CloseError
        // The closing steps' command-line jobs, after every load, and after a load that ended
        // before reading because the file was missing, refused or damaged.
        std::function<void(bool loadOk, const std::string& problem)> LoadEnded;
    };
    LoadHooks Hooks;
    // The message boxes and the open dialog; tests answer them.
    std::function<void(QMessageBox::Icon icon, const QString& caption, const QString& text)> ShowMessage;
    std::function<QMessageBox::StandardButton(const QString& caption, const QString& text)> AskSaveChanges;
    std::function<QString(const ui::FileDialogComponent& dialog)> ChooseOpenFile;

signals:
    // A load ended (after its closing steps), and an analysis ended.
    void LoadFinished(bool loaded);
    void AnalysisFinished();

private:
    void BuildControls();
    void Message(QMessageBox::Icon icon, const std::string& caption, const std::string& text);
    // The path of the mode; nothing when the load ends before reading (problem set when that is
    // a failure the box showed, empty for a cancelled dialog).
    std::optional<std::string> PathForMode(const QString& senderName, std::string& problem);
    void EndWithoutLoad(const std::string& problem);
    void LoadPath(const std::string& path, const QString& senderName);
    void ShowTestTypeList();
    void RecomputeResults();
    ResultFileSource SavingSource(ResultFileContent& content) const;
    std::string Text(std::string_view key) const;

    bool loading_ = false;
    bool analysed_ = false;
    bool lastLoadOk_ = false;
    AnalysisRequest lastRequest_;
};

}  // namespace lumora
