// The sliding tool panels, the curve-fit viewer, the saves by the user and the re-analysis
// switches, which go through the temporary copy and leave the user's file as it is.
#include "analysis_frame_fixture.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QImage>

#include <functional>
#include <utility>

#include "analysis/ui/curve_fit_form.h"
#include "resultfile/load_procedure.h"
#include "protocol/run_arrays.h"
#include "resultfile/save_result.h"
#include "shell/other_preferences_model.h"
#include "workspace/ui/result_grid_view.h"
#include "workspace/ui/well_grid_view.h"

namespace lumora {
namespace {

using test::AnalysisFrameTest;

TEST_F(AnalysisFrameTest, AToolPanelSlidesOpenBesideTheToolBarAndClosesUnlessPinned) {
    Load();
    TAnalysisPCR& f = *frame_;
    QFrame* panel = f.Panel_Instr_[1];
    ASSERT_FALSE(panel->isVisible());
    f.Tool_Instr[1]->click();
    EXPECT_TRUE(panel->isVisible());
    const int full = panel->property("fullWidth").toInt();
    EXPECT_GE(full, 200);
    EXPECT_LT(panel->width(), full);
    ASSERT_TRUE(test::WaitUntil([&] { return panel->width() == full; }));
    // Its right edge is 2 pixels left of the tool bar, at the row of its button.
    EXPECT_EQ(panel->geometry().right() + 1, f.Panel_Instr->mapTo(&f, QPoint(0, 0)).x() - 2);
    EXPECT_EQ(panel->y(), f.Tool_Instr[1]->mapTo(&f, QPoint(0, 0)).y() + 1);
    EXPECT_TRUE(f.Timer_CloseInstr->isActive());
    // Away from the mouse the closing pass hides it.
    QCursor::setPos(f.mapToGlobal(QPoint(5, 5)));
    f.Timer_CloseInstrTimer();
    EXPECT_FALSE(panel->isVisible());
    // A press on its tool bar pins it: the close panel shows and the closing pass leaves it.
    f.Tool_Instr[1]->click();
    QWidget* bar = panel->findChild<QWidget*>("ToolBar_Instr_1");
    ASSERT_NE(bar, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(bar->width() - 2, 2), bar->mapToGlobal(QPointF(bar->width() - 2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QWidget* close = panel->findChild<QFrame*>("Panel5");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isVisible());
    f.Timer_CloseInstrTimer();
    EXPECT_TRUE(panel->isVisible());
    // The stop picture closes and unpins it.
    QWidget* stop = close->findChild<QWidget*>("Image1");
    QMouseEvent stopPress(QEvent::MouseButtonPress, QPointF(1, 1), stop->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(stop, &stopPress);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(close->isVisible());
    // The service panel opens only after the service item and a Yes.
    EXPECT_FALSE(f.Tool_Instr[8]->isVisibleTo(f.Panel_Instr));
    f.on_service->trigger();
    EXPECT_TRUE(f.Tool_Instr[8]->isVisibleTo(f.Panel_Instr));
    int asked = 0;
    f.ConfirmServicePanel = [&] { return ++asked > 1; };
    f.Button_Instr_0MouseEnter(8);
    EXPECT_FALSE(f.Panel_Instr_[8]->isVisible());
    f.Button_Instr_0MouseEnter(8);
    EXPECT_TRUE(f.Panel_Instr_[8]->isVisible());
    // The tube layout command is there and not marked as still to come.
    EXPECT_TRUE(f.StatePump_ToolButton->isEnabled());
    EXPECT_FALSE(f.StatePump_ToolButton->property("lumora_unavailable").toBool());
}

TEST_F(AnalysisFrameTest, TheKindListOnItsPanelAndTheChannelToolsApplyTheirChoice) {
    Load();
    TAnalysisPCR& f = *frame_;
    EXPECT_EQ(f.TypeANALYSIS->parentWidget()->parentWidget(), f.Panel_Instr_[10]);
    f.Tool_Instr[9]->click();
    EXPECT_TRUE(f.Panel_Instr_[10]->isVisible());
    f.Channel_ToolButton[1]->click();
    EXPECT_EQ(f.Fluor_Type->currentIndex(), 1);
    EXPECT_EQ(f.LastSingleChannel, 1);
    f.Channel_ToolButton[5]->click();
    EXPECT_EQ(f.Fluor_Type->currentIndex(), 5);
    EXPECT_EQ(f.LastSingleChannel, 1);
}

TEST_F(AnalysisFrameTest, TheCurveFitViewerShowsTheCandidatesOfTheChosenTube) {
    Load();
    TAnalysisPCR& f = *frame_;
    int shown = 0;
    f.RunCurveFitViewer = [&](QDialog& dialog) {
        auto& viewer = static_cast<ui::TForm_AnalysisPCRcurve&>(dialog);
        viewer.show();
        ++shown;
        EXPECT_EQ(viewer.LineCount(), f.Data.PointsCount);
        // Tube 0 rises: candidates, the analysis's choice marked red.
        ASSERT_FALSE(viewer.Fit().Candidates.empty());
        ASSERT_GE(viewer.Fit().Best, 0);
        EXPECT_EQ(viewer.Grid->rowCount(), static_cast<int>(viewer.Fit().Candidates.size()));
        EXPECT_EQ(viewer.Grid->item(viewer.Fit().Best, 0)->background().color(), QColor(Qt::red));
        EXPECT_EQ(viewer.Label_Tube->text(), "A1");
        EXPECT_EQ(viewer.UpDown2->value(), 10);
        EXPECT_EQ(viewer.UpDown3->value(), 6);
        // A flat tube has none: the grid is hidden.
        viewer.UpDown1->setValue(test::kAnalysableUsedTubes - 1);
        EXPECT_TRUE(viewer.Fit().Candidates.empty());
        EXPECT_FALSE(viewer.Grid->isVisibleTo(&viewer));
    };
    f.AnalysisPCR_ToolButton->click();
    EXPECT_EQ(shown, 1);
    // Not on melting data.
    f.Data.TestKind = 784;
    f.AnalysisPCR_ToolButton->click();
    EXPECT_EQ(shown, 1);
}

TEST_F(AnalysisFrameTest, TheSaveDialogFixesTheExtensionBeforeItAsksToReplaceAFile) {
    const std::string file = Load();
    TAnalysisPCR& f = *frame_;
    const std::string bytes = test::ReadFileBytes(file);
    const std::string chosen = (dir_.Path() / "x.txt").string();
    const std::string target = chosen + ".r96";
    test::WriteFileBytes(target, "another run");
    QString proposed;
    QString dialogFilter;
    f.ChooseSaveFile = [&](const ui::FileDialogComponent& dialog, const QString& name) {
        proposed = name;
        dialogFilter = dialog.Filter();
        return QString::fromStdString(chosen);
    };
    std::vector<std::string> asked;
    bool replace = false;
    f.ConfirmOverwrite = [&](const QString& path) {
        asked.push_back(path.toStdString());
        return replace;
    };
    f.Data.FileVersion = 1.0;
    EXPECT_FALSE(f.SaveResult_ButtonClick("Tool_Save"));
    // The question named the file that would be replaced; No left it alone.
    EXPECT_EQ(asked, std::vector<std::string>{target});
    EXPECT_EQ(test::ReadFileBytes(target), "another run");
    EXPECT_EQ(proposed.toStdString(), file);
    EXPECT_TRUE(dialogFilter.contains("*.r96"));
    replace = true;
    EXPECT_TRUE(f.SaveResult_ButtonClick("Tool_Save"));
    EXPECT_NE(test::ReadFileBytes(target).find("$Information about tubes:$"), std::string::npos);
    EXPECT_EQ(LoadedRun().LastResultFileName, target);
    EXPECT_DOUBLE_EQ(f.Data.FileVersion, BuildProgramVersion());
    // The open file is not touched by a save under another name.
    EXPECT_EQ(test::ReadFileBytes(file), bytes);
    // A file that cannot be made: the reason in the box, nothing else changes.
    f.ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString&) {
        return QString::fromStdString((dir_.Path() / "missing" / "r.r96").string());
    };
    boxes_.clear();
    EXPECT_FALSE(f.SaveResult_ButtonClick("Tool_Save"));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].rfind(kCreateProblemText, 0), 0u) << boxes_[0];
    EXPECT_NE(boxes_[0].find("missing"), std::string::npos);
    // A cancelled dialog saves nothing.
    f.ChooseSaveFile = [](const ui::FileDialogComponent&, const QString&) { return QString(); };
    EXPECT_FALSE(f.SaveResult_ButtonClick("Tool_Save"));
}

// The save dialog's proposal built by the naming template from outside text (the protocol number
// an imported plate gave, the template's caption) keeps to file-name characters: it names a
// file in the dialog's folder and nowhere else.
TEST_F(AnalysisFrameTest, TheProposedNameOfTheSaveDialogStaysInItsFolder) {
    Load();
    TAnalysisPCR& f = *frame_;
    OtherStoredSettings& other = OtherPreferences().Members;
    const OtherStoredSettings savedSettings = other;
    const std::string savedNumber = Run_NumProtocol;
    other.TemplateOn = true;
    other.TemplateNumber = true;
    struct Case {
        const char* caption;
        const char* number;
        const char* start;  // what the proposal begins with
    };
    for (const Case& c : {Case{"P", "../../x", "P.._.._x_"}, Case{"../up/", "7", "_up_7_"}, Case{"P", "a\\b:c|d", "Pa_b_c_d_"},
                          Case{"", "/etc/x", "_etc_x_"}}) {
        other.TemplateCaption = c.caption;
        Run_NumProtocol = c.number;
        QString proposed;
        f.ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString& name) {
            proposed = name;
            return QString();
        };
        EXPECT_FALSE(f.SaveResult_ButtonClick("Tool_Save"));
        const std::string name = proposed.toStdString();
        EXPECT_EQ(name.rfind(c.start, 0), 0u) << name;
        EXPECT_EQ(name.find_first_of("/\\"), std::string::npos) << name;
        EXPECT_EQ(std::filesystem::path(name).filename().string(), name);
    }
    other = savedSettings;
    Run_NumProtocol = savedNumber;
}

TEST_F(AnalysisFrameTest, TheReanalysisSwitchesReadTheTemporaryCopyAndLeaveTheUsersFile) {
    const std::string file = Load();
    TAnalysisPCR& f = *frame_;
    const std::string bytes = test::ReadFileBytes(file);
    int loads = 0;
    QObject::connect(&f, &TAnalysisPCR::LoadFinished, [&](bool ok) { loads += ok ? 1 : 0; });
    const std::string copy = TempResultPath(MainForm().TempFileBase, MainForm().DeviceType);
    // The protocol the user changed survives the reading of the copy.
    f.Data.TubeName[0] = "Changed";
    f.NegativePCR_ToolButton->click();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(LoadedRun().LastResultFileName, copy);
    EXPECT_EQ(f.Data.ResultFileName, file);
    EXPECT_EQ(f.Data.TubeName[0], "Changed");
    EXPECT_TRUE(f.Analysed());
    f.Filter_ToolButton->click();
    EXPECT_EQ(loads, 2);
    EXPECT_FALSE(OtherPreferences().Members.FilterRawData);
    EXPECT_EQ(test::ReadFileBytes(file), bytes);
    EXPECT_NE(test::ReadFileBytes(copy).find("Changed"), std::string::npos);
}

TEST_F(AnalysisFrameTest, TheHeaderAndBothSidesTurnFlatUnderTheMouseAndSunkenOutside) {
    TAnalysisPCR& f = *frame_;
    auto* header = f.findChild<QFrame*>("Panel1");
    ASSERT_TRUE(header);
    for (QFrame* box : {header, f.Chart_Box, f.Grid_Box}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(box->frameShadow(), QFrame::Sunken);
        QCursor::setPos(box->mapToGlobal(box->rect().center()));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(box, &enter);
        EXPECT_EQ(box->frameShadow(), QFrame::Plain);
        // A leave while the mouse is still inside (it went onto a child) keeps the box flat.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(box, &leave);
        EXPECT_EQ(box->frameShadow(), QFrame::Plain);
        QCursor::setPos(box->mapToGlobal(QPoint(-40, -40)));
        QApplication::sendEvent(box, &leave);
        EXPECT_EQ(box->frameShadow(), QFrame::Sunken);
    }
}

TEST_F(AnalysisFrameTest, ThePageListDrawsTheChosenPageYellowWithoutTextAndCaptionsTheStrip) {
    TAnalysisPCR& f = *frame_;
    QAbstractItemView* view = f.Analysis_Pages->view();
    f.Analysis_Pages->setCurrentIndex(1);
    f.Panel4->setToolTip({});
    f.Analysis_Pages->showPopup();
    ASSERT_TRUE(test::WaitUntil([&] { return view->isVisible(); }));
    const QImage picture = view->viewport()->grab().toImage();
    f.Analysis_Pages->hidePopup();
    const QRect chosen = view->visualRect(view->model()->index(1, 0));
    const QRect other = view->visualRect(view->model()->index(2, 0));
    ASSERT_FALSE(chosen.isEmpty());
    const qreal scale = picture.devicePixelRatio();
    const auto colour = [&](const QRect& r, int x) { return picture.pixelColor((QPointF(x, r.center().y()) * scale).toPoint()); };
    for (int x = chosen.left() + 1; x < chosen.right(); x += 7) {
        EXPECT_EQ(colour(chosen, x), QColor(Qt::yellow)) << x;
        EXPECT_EQ(colour(other, x), QColor(209, 209, 209)) << x;
    }
    // The strip's caption is the text of an item drawn.
    ASSERT_FALSE(f.Panel4->toolTip().isEmpty());
    QStringList items;
    for (int i = 0; i < f.Analysis_Pages->count(); ++i) items << f.Analysis_Pages->itemText(i);
    EXPECT_TRUE(items.contains(f.Panel4->toolTip()));
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Paints;
        return false;
    }
};

TEST_F(AnalysisFrameTest, TheParametersDialogRepaintsThePlateMapAndItsOkIsAChangeToSave) {
    const std::string file = Load();
    TAnalysisPCR& f = *frame_;
    const std::string bytes = test::ReadFileBytes(file);
    f.Tool_ShowResultPlate->click();
    ASSERT_TRUE(f.Panel_ResultPlate->isVisible());
    PaintCounter counter;
    f.Plate_Result->installEventFilter(&counter);
    ASSERT_TRUE(test::WaitUntil([&] { return counter.Paints > 0; }));
    QApplication::processEvents();
    counter.Paints = 0;
    int answer = 0;
    f.SetParametersDialog([&](int) { return answer; });
    // Cancelled: the plate map is drawn again, nothing else changes.
    f.Preference_Button->click();
    EXPECT_TRUE(test::WaitUntil([&] { return counter.Paints > 0; }));
    EXPECT_FALSE(f.IsProtocolChanged());
    // OK: the run is read again from its temporary copy with the new parameters, the user's file
    // stays as it was, and the run counts as changed until the user saves it.
    answer = 1;
    f.Preference_Button->click();
    EXPECT_TRUE(f.Analysed());
    EXPECT_EQ(test::ReadFileBytes(file), bytes);
    EXPECT_TRUE(f.IsProtocolChanged());
    f.ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString&) { return QString::fromStdString(file); };
    f.ConfirmOverwrite = [](const QString&) { return true; };
    ASSERT_TRUE(f.SaveResult_ButtonClick("Tool_Save"));
    EXPECT_FALSE(f.IsProtocolChanged());
    // What is changed after the save is asked about again before another run is opened.
    const std::string other = (dir_.Path() / "other.r96").string();
    test::WriteFileBytes(other, test::ReadFileBytes(file));
    f.ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(other); };
    int asked = 0;
    f.AskSaveChanges = [&](const QString&, const QString&) {
        ++asked;
        return QMessageBox::Cancel;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"parameters", [&] { f.Preference_Button->click(); }},
        {"sample name", [&] { f.Data.TubeName[0] = "Renamed"; }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        const std::string saved = test::ReadFileBytes(file);
        change();
        EXPECT_TRUE(f.IsProtocolChanged());
        asked = 0;
        f.Open_ResultClick("Open_Result");
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(f.Data.ResultFileName, file);
        EXPECT_EQ(test::ReadFileBytes(file), saved);
        ASSERT_TRUE(f.SaveResult_ButtonClick("Tool_Save"));
        EXPECT_FALSE(f.IsProtocolChanged());
    }
    EXPECT_NE(test::ReadFileBytes(file).find("Renamed"), std::string::npos);
}

}  // namespace
}  // namespace lumora
