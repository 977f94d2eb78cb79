// The analysis frame as far as the main window needs it today: the current result's operator
// and date, the last-results menu, the result-file opening the command line and other
// instances ask for. The analysis workspace itself (curves, grids, plate map) is not built
// yet: opening a result reports that the result-file reader is not available.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <string>

#include "shell/ui/radio_group.h"
#include "testdefs/test_info.h"
#include "workspace/analysis_frame_data.h"
#include <vector>

namespace lumora {

class TAnalysisPCR : public QWidget {
    Q_OBJECT
public:
    explicit TAnalysisPCR(QWidget* parent = nullptr);

    QLabel* Label_TestedVer;
    QLabel* Test_Label;
    QLabel* OperatorCurrentResult;
    QLabel* DateCurrentResult;
    QPushButton* Open_CurrentResult;
    QPushButton* Tool_Save;
    QComboBox* TypeANALYSIS;
    QTabWidget* Method_Analysis;
    QTimer* Timer_OpenFile;
    QTimer* Timer_Validity;
    QTimer* Timer_RunningString;
    QMenu* PopupMenu_LastResult;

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

    // True when the loaded result's protocol changed; no result can be loaded yet.
    bool IsProtocolChanged() const { return false; }
    void ClearChangedMark() {}
    int PointsCount() const { return 0; }
    // Appends the path as the last item of the last-results menu.
    void AppendRecentResult(const std::string& path);
    std::vector<std::string> RecentResults() const;

    // Puts the path at the top of the last-results menu (at most 10, no doubles).
    void AddRecentResult(const std::string& path);

    // Opens a result file for analysis into the program's tables; false with the reason (file,
    // line) when it cannot, and the run loaded before stays.
    bool OpenResultFile(const std::string& path, std::string& error);

    // The loaded run's tables and the report forms it carries.
    AnalysisFrameData Data;
    ReportFormsList ReportForms;

signals:
    // The file of Timer_OpenFile could not be opened.
    void OpenFailed(const QString& path, const QString& error);
};

inline constexpr const char* kResultReaderMissingText = "The result-file reader is not part of this build yet: ";

}  // namespace lumora
