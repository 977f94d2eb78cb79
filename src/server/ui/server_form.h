// The device server's window "VarnoketDevice" (class TServerForm): hidden until the operator
// calls it up from the notification-area icon, it shows the instruments of the last scan and
// which main window holds each; its message window speaks with the main programs.
#pragma once

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/ui/gui_message_window.h"
#include "server/device_server.h"

namespace lumora {

class TServerForm : public QWidget {
    Q_OBJECT
public:
    explicit TServerForm(platform::UsbDriver& driver = platform::DefaultUsbDriver(), QWidget* parent = nullptr);
    ~TServerForm() override;

    QTableWidget* Grid_FX2;
    QMenu* PopupMenu;
    QAction* ShowTable_menu;
    QAction* Exit_menu;

    void FillGrid();
    // Adds (on) or removes the notification-area icon; false when the desktop has no area.
    bool SetTrayIcon(bool on);
    // Whether the desktop has a notification area (the platform's answer unless replaced).
    static std::function<bool()> TrayAvailable;
    void ShowTable_menuClick();
    void Exit_menuClick();
    // The window procedure's device-change part, on the GUI thread.
    void WndProc(DeviceChangeEvent event);

    DeviceServer& Server() { return *server_; }
    platform::WindowHandle Handle() const { return window_ ? window_->Handle() : 0; }
    bool TrayIconShown() const { return tray_ && tray_->isVisible(); }
    // Set by "Close Varnoket": the close is a real one.
    bool RealClose = false;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void FormShow();
    void OwnerTexts();
    // Hides the window, or, without a notification area, minimises it: its menu is then the
    // only way to the list and to "Close Varnoket", so the window never goes out of reach.
    void PutAway();

    std::unique_ptr<platform::GuiMessageWindow> window_;
    std::unique_ptr<DeviceServer> server_;
    QSystemTrayIcon* tray_ = nullptr;
};

}  // namespace lumora
