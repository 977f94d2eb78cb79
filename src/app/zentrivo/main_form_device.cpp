// The main window's side of the instrument: the device server's messages (device lines, the
// server's query, its offer), the device list's host, the status timer's hooks, the optics
// reads of the connection and the removal of the open device.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include "app/zentrivo/main_form.h"
#include "device/device_list.h"
#include "device/instrument_link.h"
#include "device/server_protocol.h"
#include "device/status_poll.h"
#include "device/ui/list_device_form.h"
#include "optics/crosstalk_tables.h"
#include "optics/device_parameters.h"
#include "optics/optical_parameters.h"
#include "optics/self_check.h"
#include "platform/ui/qt_text.h"
#include "programs/ui/program_page.h"
#include "protocol/ui/create_protocol.h"
#include "resultfile/recent_results.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

namespace {

// Looks the server up anew on each call, so no stored handle can go stale. A failed lookup becomes
// 0, the value the callers test for as no server, and no WindowError leaves a message handler from
// here.
platform::WindowHandle ServerWindow() {
    try {
        return platform::FindWindow(kServerWindowClass, kServerWindowCaption);
    } catch (const platform::WindowError&) {
        return 0;
    }
}

}  // namespace

// Wires the callbacks through which the device code reaches this window. link_ and ListDevice_Form
// have to exist before the call, since both are used at once; the frames inside the lambdas are
// touched when a callback runs.
void TMainForm::BuildDeviceLink() {
    ShowDeviceMessage = [this](QMessageBox::Icon icon, const QString& caption, const QString& text) {
        // With NoMessages set the text goes to the log and the caller runs on; otherwise exec()
        // holds the caller until the box is answered.
        if (MainForm().Params.NoMessages) {
            qWarning("%s", (caption + ": " + text).toUtf8().constData());
            return;
        }
        QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
        box.exec();
    };

    TListDevice_Form::Host host;
    host.Link = link_.get();
    host.MainWindow = [this] { return static_cast<std::int64_t>(Handle()); };
    host.WorkStep = [] { return MainForm().WorkStep; };
    host.SetCaption = [this](const std::string& caption) {
        MainForm().ApplicationTitle = caption;
        SetWindowCaption(caption);
    };
    host.SetTypeProtocol = [this](int kind) {
        {
            // The blocker keeps setCurrentIndex from emitting. Its scope ends before
            // TypeProtocolChange, which is called by hand so that it runs once, also when kind is
            // already the current index and Qt would emit nothing.
            const QSignalBlocker block(Create_Protocol1->TypeProtocol);
            Create_Protocol1->TypeProtocol->setCurrentIndex(kind);
        }
        Create_Protocol1->TypeProtocolChange();
    };
    host.PrepareDeviceParameters = [this](const std::string& serial) { PrepareDeviceParameters(serial); };
    host.RequestDeviceList = [this] { RequestDeviceList(); };
    host.ImportPending = [this] { return ImportPending(); };
    host.RunImport = [this] { RunPendingImport(); };
    // Assigned as a copy: host is still needed below, where the status hooks borrow its
    // SetTypeProtocol and SetCaption so that both routes act alike.
    ListDevice_Form->Hosting = host;

    StatusHooks hooks;
    hooks.ShowMessage = [this](MessageIcon icon, const std::string& caption, const std::string& text) {
        ShowDeviceMessage(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Warning, Q(caption), Q(text));
    };
    hooks.RequestDeviceList = [this] { RequestDeviceList(); };
    // Finds the box by its window title and clicks its first button, which ends the box's exec()
    // as an answer from the user would. One visible match is closed per call; a box without
    // buttons gives null from value(0) and stays.
    hooks.CloseErrorBox = [this](const std::string& caption) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (!box || window == this || !box->isVisible() || box->windowTitle() != Q(caption)) continue;
            if (QAbstractButton* button = box->buttons().value(0)) button->click();
            break;
        }
    };
    hooks.OpenDeviceLog = [this] { return OpenDeviceLog(); };
    hooks.SetTypeProtocol = host.SetTypeProtocol;
    hooks.ReadChannelConfiguration = [this] { return ReadChannelConfiguration(); };
    hooks.ReadOpticalParameters = [this] { return ReadOpticalParameters(); };
    hooks.ReadCalibrationCoefficients = [this] { ReadCalibrationCoefficients(); };
    // The serial and the tube count are read when the hook runs, not when it is built, so they are
    // those of the instrument known at that moment.
    hooks.LoadCrossTalkData = [this] {
        const MainFormMessages& m = MainForm().Messages;
        LoadAndCheckCrossTalkData(
            *link_, Application_Dir, link_->State().DeviceSerial, MainForm().TubeCount, CrossTalkData(),
            [this](const std::string& caption, const std::string& text) {
                ShowDeviceMessage(QMessageBox::Critical, Q(caption), Q(text));
            },
            [this, &m](const std::string& source) {
                ShowDeviceMessage(QMessageBox::Warning, Q(m.Attention_str), Q(m.IncorrectCrossTalkCoef_str + "\n" + source));
            });
    };
    hooks.SetDevicePanel = [this](const std::string& text) { SetDevicePanelText(Q(text)); };
    hooks.RefreshProtocolGrid = [this] {
        // Repaints just while page 0 is shown. The update goes to the viewport because a scrolling
        // view paints there, not on its own surface.
        if (PageControl1->currentIndex() == 0) Create_Protocol1->Grid_Protocol->viewport()->update();
    };
    hooks.SetCaption = host.SetCaption;
    hooks.RunFoundInProgress = [this] {
        PageControl1->setCurrentIndex(1);
        Timer_RunProgram->start();
    };
    // The hooks are moved into the poll, so each of them has to be set before this line.
    statusPoll_ = std::make_unique<UsbStatusPoll>(*link_, std::move(hooks));
}

// The request is posted and not waited for; the server's list comes back later through
// ReceiveCopyData. Without a server nothing is posted, but the program list is still refreshed,
// unless the window has already been released.
void TMainForm::RequestDeviceList() {
    if (const auto server = ServerWindow())
        platform::PostMessage(server, platform::MSG_DEVICE_ASSIGN, kRescanWParam, kRescanLParam);
    if (ProgramPage1 && !released_) ProgramPage1->List_ProgramClick();
}

// Returns 1 when the message was taken and 0 when it was not. The server's text is tested first,
// then a path from another main window.
std::int64_t TMainForm::ReceiveCopyData(const platform::WindowMessage& message) {
    const std::string text = ReceivedText(message.data);
    const platform::WindowHandle server = ServerWindow();
    // wParam names the sending window. The test against 0 comes first because without a server a
    // wParam of 0 would compare equal to it.
    if (server != 0 && message.wParam == server && platform::SentByOwnerOf(message, server)) {
        FillDeviceList(text);
        return 1;
    }
    // A result path another main window opened: it joins the last-results list, and only
    // when it names an existing result file.
    if (const auto path = AcceptHandOffPath(message.data)) {
        // The work waits for the next turn of the event loop, so the sender gets its answer first.
        // The path is copied into the lambda because the local one is gone by then.
        QTimer::singleShot(0, this, [this, p = *path] { AnalysisPCR1->AddRecentResult(p); });
        return 1;
    }
    return 0;
}

void TMainForm::FillDeviceList(const std::string& text) { ListDevice_Form->FillDeviceList(text); }

// Tells the server which instrument this window holds. Nothing is answered outside instrument mode
// or without a link.
void TMainForm::AnswerServerQuery(const platform::WindowMessage& message) {
    if (!MainForm().InstrumentMode || !link_) return;
    const auto server = static_cast<platform::WindowHandle>(message.wParam);
    // Comparing the cast handle with the original wParam drops a value that did not fit the handle
    // type.
    if (message.wParam != server || server <= 0) return;
    const auto info = platform::GetWindowInfo(server);
    // The handle comes from the message, so the window behind it must carry the server's caption
    // and class, and the message must come from that window's owner.
    if (!info || info->caption != kServerWindowCaption || info->className != kServerWindowClass ||
        !platform::SentByOwnerOf(message, server))
        return;
    // Read once, so that both replies below report the same state.
    const int deviceState = link_->State().DeviceState;
    if (link_->Device.IsOpen())
        platform::SendCopyData(server, Handle(), 0, TextBlock(BuildOwnerReply({link_->Device.Serial(), Handle(), deviceState})));
    // Independent of the test above: with both devices open two replies go out. This one takes the
    // serial from the link's state.
    if (link_->BulkDevice.IsOpen())
        platform::SendCopyData(server, Handle(), 0,
                               TextBlock(BuildOwnerReply({link_->State().DeviceSerial, Handle(), deviceState})));
}

void TMainForm::OpenOfferedDevice(const platform::WindowMessage& message) {
    if (!link_) return;
    // Only the device server offers instruments.
    const platform::WindowHandle server = ServerWindow();
    if (server == 0 || !platform::SentByOwnerOf(message, server)) return;
    // Keeps the number within 0 to 65535 before it is narrowed to int: 65535 passes, 65536 and -1
    // are dropped.
    if (message.lParam < 0 || message.lParam > 0xFFFF) return;
    // An instrument already open is kept, and the offer is ignored.
    if (link_->Device.IsOpen()) return;
    link_->Device.Open(static_cast<int>(message.lParam));
    RequestDeviceList();
}

void TMainForm::WndProc(const platform::UsbNotice& notice) {
    // Notices other than a removal are ignored, as is a removal that comes before BuildDeviceLink
    // has made the poll.
    if (notice.kind == platform::UsbNoticeKind::Removal && statusPoll_) statusPoll_->DeviceRemoved(notice.path);
}

namespace {

// Adapts the window's message box to the callback the optics functions expect. The callback holds
// the form by reference, so it must not outlive the form.
OpticsMessage OpticsBoxes(TMainForm& form) {
    return [&form](bool error, const std::string& caption, const std::string& text) {
        form.ShowDeviceMessage(error ? QMessageBox::Critical : QMessageBox::Warning, QString::fromStdString(caption),
                               QString::fromStdString(text));
    };
}

}  // namespace

// The lumora:: prefix is needed here and in the methods below: the member of the same name hides
// the free function, and the plain name would not compile with these arguments.
int TMainForm::ReadChannelConfiguration() { return lumora::ReadChannelConfiguration(*link_, Optics(), OpticsBoxes(*this)); }

bool TMainForm::ReadOpticalParameters() { return lumora::ReadOpticalParameters(*link_, Optics(), OpticsBoxes(*this)); }

void TMainForm::ReadCalibrationCoefficients() {
    const int channels = MainForm().DeviceType == 2 ? 2 : 5;
    // The bar's maximum is tubes times channels: 96 tubes give 192 for device type 2 and 480 for
    // the others. The callback below sets the running count directly against it.
    BeginProgress(MainForm().TubeCount * channels,
                  Q(GetMessageText(std::nullopt, "CalibrCoef_str", MainForm().LanguageFile)));
    lumora::ReadCalibrationCoefficients(*link_, Optics(), OpticsBoxes(*this),
                                        [this](int done, int) { StatusProgressBar->setValue(done); });
    EndProgress();
}

bool TMainForm::SelfCheckDevice() {
    SelfCheckHooks hooks;
    hooks.Message = OpticsBoxes(*this);
    // Posted to this window rather than handled on the spot, so the check goes on without waiting
    // for the sound.
    hooks.CameraSound = [this] { platform::PostMessage(Handle(), platform::MSG_CAMERA_SOUND, 0, 0); };
    // The check processes no messages; the splash of its own process shows that it runs.
    hooks.Splash = [this](bool shown) { LoadSplash(shown, true); };
    return lumora::SelfCheckDevice(*link_, Optics(), hooks);
}

void TMainForm::PrepareDeviceParameters(const std::string& serial) {
    // Without an open registry there is nowhere to prepare the parameters, and the call does
    // nothing.
    if (!MainRegistry) return;
    lumora::PrepareDeviceParameters(*MainRegistry, Application_Dir, serial);
}

}  // namespace lumora
