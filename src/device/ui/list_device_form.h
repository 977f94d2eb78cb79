// The device list: the small always-on-top window in which the operator chooses the
// instrument this main program drives. It shows what the device server reports, marks this
// instance's instrument, refuses one that another instance holds, and connects or
// disconnects the chosen one. The rules are core (device/device_list.h).
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <functional>
#include <string>

#include "device/device_list.h"

namespace lumora {

class TListDevice_Form : public QDialog {
    Q_OBJECT
public:
    // What the form needs of the main window.
    struct Host {
        InstrumentLink* Link = nullptr;
        std::function<std::int64_t()> MainWindow;                 // this main window's handle
        std::function<int()> WorkStep;
        std::function<void(const std::string&)> SetCaption;       // window caption and title
        std::function<void(int kind)> SetTypeProtocol;            // the protocol frame's plate type
        std::function<void(const std::string& serial)> PrepareDeviceParameters;
        std::function<void()> RequestDeviceList;
        std::function<bool()> ImportPending;
        std::function<void()> RunImport;
        // Pauses the GUI thread keeps alive (the 1500 ms after "Kill"); tests shorten it.
        std::function<void(int ms)> Wait;
    };

    explicit TListDevice_Form(QWidget* parent = nullptr);

    QTableWidget* Grid_Device;
    QPushButton* Button_Cancel;
    QPushButton* BitBtn_ok;
    QPushButton* BitBtn_disconnect;
    QTimer* Timer_ListDevice;

    Host Hosting;
    const DeviceListGrid& Grid() const { return grid_; }
    // The server's device lines: fills the grid and selects this instance's row.
    void FillDeviceList(const std::string& text);
    // Posts the device query to the server window (nothing when there is none); whether the
    // query went to a server.
    bool QueryServer();
    // Whether the query of the last showing went to a server.
    bool ServerAsked() const { return serverAsked_; }

    bool Grid_DeviceSelectCell(int column, int row);
    void Grid_DeviceDrawCell();
    void Button_okClick();
    void Button_disconnectClick();
    void Button_CancelClick() { hide(); }
    void Timer_ListDeviceTimer();
    void Localize(const std::string& languageFile);

signals:
    void Hidden();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormShow();
    void FormHide();
    void ShowCells();
    int CurrentRow() const { return Grid_Device->currentRow(); }
    std::int64_t Self() const { return Hosting.MainWindow ? Hosting.MainWindow() : 0; }

    DeviceListGrid grid_;
    QString serialHeading_, statusHeading_;
    std::string languageFile_;
    int acceptedRow_ = -1;
    bool selecting_ = false;
    bool serverAsked_ = false;
};

}  // namespace lumora
