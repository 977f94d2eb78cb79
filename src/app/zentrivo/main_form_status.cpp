#include <QApplication>
#include <QDateTime>
#include <QCursor>
#include <QMouseEvent>
#include <QTabBar>
#include <QIcon>
#include <QMessageBox>

#include <filesystem>

#include "analysis/ui/analysis_result_form.h"
#include "app/zentrivo/main_form.h"
#include "device/instrument_state.h"
#include "device/status_poll.h"
#include "device/ui/list_device_form.h"
#include "optics/ui/video_online_form.h"
#include "platform/paths.h"
#include "platform/ui/qt_text.h"
#include "programs/ui/program_page.h"
#include "protocol/ui/create_protocol.h"
#include "run/ui/histogram_form.h"
#include "run/ui/information_form.h"
#include "run/ui/on_line.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

namespace {

void SetEnabledUnlessUnavailable(QAction* item, bool enabled) {
    if (item && !item->property("lumora_unavailable").toBool()) item->setEnabled(enabled);
}

}  // namespace

void TMainForm::PageControl1Change() {
    auto& state = MainForm();
    HoldTestsOfStep();
    AnalysisPCR1->CloseSatelliteWindows();
    // The run's floating windows belong to the page they were opened from.
    for (QWidget* w : std::initializer_list<QWidget*>{Form_Information, VideoOnline_Form, Histogramma_Form})
        if (w && w->isVisible()) w->close();
    const InstrumentState& device = Instrument();
    const bool idle = device.DeviceState == 0 && !device.RunActive;
    for (QComboBox* box : {Create_Protocol1->Test_Type, Create_Protocol1->Pump_Type, Create_Protocol1->Fluor_Type})
        box->hide();
    Open_Protocol->setEnabled(false);
    Save_Protocol->setEnabled(false);
    for (const char* group : {"Protocol_submenu", "Prepare_Program_submenu", "OnLine_Program_submenu", "Analysis_submenu"})
        ApplyGroupEnabled(group, false);
    // The protocol group's items follow it in the menu.
    for (const char* name : {"AddBlock_submenu", "DeleteString_submenu", "ClearProtocol_submenu"})
        SetEnabledUnlessUnavailable(Item(name), false);
    const int page = PageControl1->currentIndex();
    if (page == 0) {
        ApplyGroupEnabled("Protocol_submenu", true);
        for (const char* name : {"AddBlock_submenu", "DeleteString_submenu", "ClearProtocol_submenu"})
            SetEnabledUnlessUnavailable(Item(name), true);
        Create_Protocol1->Grid_Plate->setFocus();
        // The template's save goes with its opening: both take the protocol page's whole
        // protocol while no run is on the instrument.
        Open_Protocol->setEnabled(idle);
        Save_Protocol->setEnabled(idle);
    } else if (page == 1) {
        ApplyGroupEnabled("Prepare_Program_submenu", true);
        ProgramPage1->List_ProgramClick();
        ProgramPage1->List_ProgramChange();
    } else if (page == 2) {
        ApplyGroupEnabled("OnLine_Program_submenu", true);
    } else if (page == 3) {
        ApplyGroupEnabled("Analysis_submenu", true);
    }
    if (state.InstrumentMode) {
        // The analysis group stays open while the instrument is idle, for reading its last
        // run from any page; its items work on the analysis page only.
        if (idle) SetEnabledUnlessUnavailable(Item("Analysis_submenu"), true);
        if (QMenu* analysis = Menu("Analysis_submenu")) {
            for (QAction* a : analysis->actions())
                if (!a->isSeparator()) SetEnabledUnlessUnavailable(a, page == 3);
        }
        SetEnabledUnlessUnavailable(Item("ReadLastRun_submenu"), page == 3 ? idle : true);
    }
    for (int i = 1; i <= 3; ++i) PageControl1->setTabVisible(i, i == state.WorkStep);
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabIcon(i, QIcon(ImageList4[static_cast<std::size_t>(PageControl1GetImageIndex(i))]));
    // The analysis page shows its run as the frame's options say: the curves of the tubes the
    // run holds (the chart draws a tube's series from its flags), the rows of the selected
    // tubes only when that option is on, and the result method of the method list. While an
    // analysis works on the run buffers they are left to it.
    if (page == 3 && AnalysisPCR1->Data.PointsCount > 0 && !ui::AnalysisFormOpen.load()) {
        AnalysisPCR1->OnlySelectPumpClick();
        AnalysisPCR1->Cp_Ct_MethodCloseUp();
    }
    // In instrument mode the Test menu stays where the user looks for it on every step, its
    // entries disabled with the reason while tests cannot be edited; the archive shows it with
    // the program page's tab.
    if (QMenu* test = Menu("Test_menu")) test->menuAction()->setVisible(state.InstrumentMode || PageControl1->isTabVisible(1));
    UpdateTestMenu();
    PageControl1->update();
}

void TMainForm::SetMode(bool instrumentMode) {
    const auto& file = MainForm().LanguageFile;
    // The instrument type's icon replaces the instrument-mode one once an instrument is known.
    const auto icon = platform::JoinAppPath(Application_Dir, instrumentMode ? "\\Run384.ico" : "\\Chart5a.ico");
    std::error_code ec;
    // A missing picture is no reason to wait for anybody: the window keeps its icon, as it
    // does for a plate kind's picture, and the log says why.
    if (std::filesystem::is_regular_file(icon, ec)) QApplication::setWindowIcon(QIcon(Q(icon.string())));
    else qWarning("Cannot open file \"%s\": the window keeps its icon", icon.string().c_str());
    Open_RunArchive->setIcon(ImageList5[instrumentMode ? 1 : 3]);
    if (instrumentMode) {
        Open_RunArchive->setText(Q(GetMessageText(std::string_view("MainForm"), "RunBtn_caption", file)));
        return;
    }
    Open_RunArchive->setText(Q(GetMessageText(std::string_view("MainForm"), "ArchiveBtn_caption", file)));
    Panel3->hide();
    for (const char* name : {"Video_submenu", "Expo_submenu", "LastRun_submenu", "Diagnostic_submenu",
                             "ListDevice_submenu", "N13", "N1", "N2"}) {
        if (QAction* item = Item(name)) item->setVisible(false);
    }
    if (QMenu* test = Menu("Test_menu")) test->menuAction()->setVisible(false);
    // Archive mode holds no instrument to read a last run from.
    AnalysisPCR1->ReadDevice_Button->hide();
    Create_Protocol1->Box_NameOperator->setEnabled(false);
    Create_Protocol1->Edit_NumProtocol->setEnabled(false);
    Create_Protocol1->UpDown_NumProtocol->setEnabled(false);
    MainForm().ApplicationTitle = MainForm().Messages.FormArchive_caption;
}

void TMainForm::SetDevicePanelText(const QString& text) {
    static constexpr int kDesignedWidth = 70;
    QLabel* panel = StatusPanels[6];
    panel->setText(text);
    panel->setFixedWidth(std::max(kDesignedWidth, panel->sizeHint().width()));
}

void TMainForm::StatusBarDrawPanel() {
    const auto& m = MainForm().Messages;
    const InstrumentState& device = Instrument();
    QLabel* panel = StatusPanels[1];
    QString text, style;
    if (device.DeviceConnected) {
        text = Q(m.DeviceON_str);
        style = "color: black; background: lime;";
        MainForm().ApplicationTitle = m.FormRun_caption + "_" + device.DeviceSerial;
    } else if (MainForm().InstrumentMode) {
        text = Q(m.DeviceOFF_str);
        style = "color: white; background: red;";
        MainForm().ApplicationTitle = m.FormRun_caption;
    } else {
        text = Q(m.ViewArchive_str);
        style = "color: white; background: green;";
    }
    if (!device.DeviceConnected && !StatusPanels[6]->text().isEmpty()) SetDevicePanelText(QString());
    QFont font("Times New Roman", 8 - MainForm().LargeFontsStep);
    font.setBold(true);
    panel->setFont(font);
    panel->setAlignment(Qt::AlignCenter);
    panel->setStyleSheet(style);
    panel->setText(text);
}

void TMainForm::Timer_DateTimer() {
    Timer_Date->stop();
    StatusPanels[0]->setText(QDateTime::currentDateTime().toString(" d.MM.yyyy, h:mm:ss"));
    const InstrumentState& device = Instrument();
    const bool connected = device.DeviceConnected;
    const bool idle = !device.RunActive && device.DeviceState == 0;
    const int type = MainForm().DeviceType;
    for (const char* name : {"Video_submenu", "Expo_submenu", "Diagnostic_submenu"})
        SetEnabledUnlessUnavailable(Item(name), connected);
    if (QMenu* diagnostic = Menu("Diagnostic_submenu")) diagnostic->setEnabled(connected);
    for (QPushButton* button : {IN_Button, OUT_Button, UP_Button, DOWN_Button}) button->setEnabled(connected);
    Open_Block->setEnabled(connected && type != 2);
    Close_Block->setEnabled(connected && type != 2);
    SetEnabledUnlessUnavailable(Item("LastRun_submenu"), connected && idle);
    AnalysisPCR1->ReadDevice_Button->setEnabled(connected && idle);
    if (QMenu* config = Menu("ConfigPreference_submenu")) config->setEnabled(idle);
    AnalysisPCR1->Open_CurrentResult->setEnabled(connected);
    On_Line1->Video_Button->setEnabled(type != 2);
    On_Line1->Off_Device->setEnabled(type != 2);
    Create_Protocol1->TypeProtocol->setEnabled(!connected);
    StatusBarDrawPanel();
    Timer_Date->start();
}

void TMainForm::Timer_ReadUsbStatusTimer() {
    // No tick starts while this one runs: a slow instrument does not queue ticks.
    Timer_ReadUsbStatus->stop();
    Timer_ReadUsbStatus->setInterval(2000);
    if (statusPoll_) statusPoll_->Tick();
    StatusBarDrawPanel();
    if (!released_) Timer_ReadUsbStatus->start();
}

void TMainForm::Timer_ShowMessageTimer() {
    Timer_ShowMessage->stop();
    const auto& m = MainForm().Messages;
    QMessageBox::critical(this, Q(m.Error_str), Q(m.DeviceNotAnswer_str));
}

void TMainForm::Timer_CloseErrorTimer() {
    Timer_CloseError->stop();
    // An error box that numerical code opens during an analysis carries the program's file name
    // as its caption; closing it lets the analysis go on, and the fit in progress gives up.
    const QString caption = Q(MainForm().ExeFileName);
    QWidget* box = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible() && !caption.isEmpty() && window->windowTitle() == caption) {
            box = window;
            break;
        }
    }
    if (box) box->close();
    ErrorBoxClosed = box != nullptr;
    if (ui::AnalysisFormOpen) Timer_CloseError->start();
}

void TMainForm::Timer_RunTimer() {
    if (PageControl1->currentIndex() != 1) return;
    Timer_Run->stop();
    const int n = runPicture_;
    RunProgram_Button->setIcon(ImageList_Run[static_cast<std::size_t>(n)]);
    runPicture_ = n >= 3 ? 0 : n + 1;
    Timer_Run->start();
}

void TMainForm::Timer_OffDeviceTimer() {
    Timer_OffDevice->stop();
    // The on-line frame's question about switching the instrument off: its default button.
    const QString caption = Q(MainForm().Messages.Attention_str);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (!box || !box->isVisible() || box->windowTitle() != caption) continue;
        box->raise();
        box->activateWindow();
        if (QAbstractButton* button = box->defaultButton()) button->click();
        break;
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // After the status bar has laid its panels out.
    if (watched == StatusBar && (type == QEvent::Resize || type == QEvent::Show || type == QEvent::LayoutRequest))
        QMetaObject::invokeMethod(this, [this] { PlaceStatusOverlays(); }, Qt::QueuedConnection);
    // Styles choose a tab on the press or on the release; a double click passes the press too.
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick;
    if (watched == PageControl1->tabBar() && (mouse || type == QEvent::Wheel || type == QEvent::KeyPress)) {
        QPoint pointer = QCursor::pos();
        if (mouse) pointer = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (GuardPageChange(watched, event, pointer)) return true;
    } else if (watched == PageControl1 && type == QEvent::KeyPress) {
        if (GuardPageChange(watched, event, QCursor::pos())) return true;
    }
    auto* box = qobject_cast<QGroupBox*>(watched);
    const bool hover = box && (box == RunPanel || box == PumpPanel || box == ProgramPanel || box == Tools_Panel);
    if (hover && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        const bool inside = event->type() == QEvent::Enter || box->rect().contains(box->mapFromGlobal(QCursor::pos()));
        // Leaving onto a child control is no leave.
        if (event->type() == QEvent::Leave && inside) return false;
        box->setFlat(inside);
        if (box != Tools_Panel) box->setStyleSheet(inside ? "QGroupBox { color: navy; }" : "QGroupBox { color: black; }");
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace lumora
