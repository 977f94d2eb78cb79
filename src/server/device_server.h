// The device server's work without its window: the scan of both instrument kinds into
// DeviceList, the offers and queries it posts to the main programs, the answers to their
// messages, and the device-change rule. Everything runs on the thread that owns the server's
// message window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/bulk_dev.h"
#include "device/cy_dev.h"
#include "platform/usb.h"
#include "platform/winmsg.h"
#include "server/usb_info.h"

namespace lumora {

// The device-change events the server window reacts to (the values of WM_DEVICECHANGE).
enum class DeviceChangeEvent : unsigned {
    NodesChanged = 0x0007,    // the follow-up of every arrival
    Arrival = 0x8000,
    RemoveComplete = 0x8004,
};

class DeviceServer {
public:
    // The first scan waits for a Scan() call (the form runs it once it is made). `notices`
    // receives the USB arrival and removal notices on the driver's thread.
    DeviceServer(platform::UsbNoticeSink notices, platform::UsbDriver& driver = platform::DefaultUsbDriver());
    ~DeviceServer();
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;

    // The server window's handle: wParam of what the server sends, and the check of senders.
    void SetWindow(platform::WindowHandle window) { window_ = window; }
    platform::WindowHandle Window() const { return window_; }

    // Rebuilds DeviceList (plate instruments, then 32-position ones), offers each plate
    // instrument to the main window captioned with its serial, and asks every main window
    // which instrument it holds.
    void Scan();
    // The server window's message map; the result goes back to a synchronous sender.
    std::int64_t Dispatch(const platform::WindowMessage& message);
    // The device-change rule: an arrival is scanned on the next event, a removal at once.
    void DeviceChange(DeviceChangeEvent event);

    // 1029 from a main window (wParam): the device lines by WM_COPYDATA.
    void SendDeviceLines(const platform::WindowMessage& message);
    // WM_COPYDATA from a main window: the instrument it holds.
    void TakeOwnerReply(const platform::WindowMessage& message);
    // 1030 with 11 and 2: a rescan.
    void OnRescanRequest(const platform::WindowMessage& message);

    const std::vector<USB_Info>& DeviceList() const { return deviceList_; }
    bool ArrivalPending() const { return arrivalPending_; }
    int ScanCount() const { return scans_; }

    // Called after every scan (true) and after an owner changed (false).
    std::function<void(bool afterScan)> ListChanged;

    // The transport objects (closed between scans).
    CyDev& Device() { return *cyDev_; }
    BulkDev& BulkDevice() { return *bulkDev_; }

private:
    // A window of class TMainForm whose owner process sent the message.
    bool FromMainWindow(const platform::WindowMessage& message, platform::WindowHandle window) const;
    void BroadcastQuery();

    platform::UsbDriver& driver_;
    std::unique_ptr<CyDev> cyDev_;
    std::unique_ptr<BulkDev> bulkDev_;
    std::vector<USB_Info> deviceList_;
    platform::WindowHandle window_ = 0;
    bool arrivalPending_ = false;
    int scans_ = 0;
};

// The single-instance rule: true for the first process that asks under this name (it keeps
// the lock for its life), false for every other while that one runs.
bool IsFirstInstance(const std::string& mutexName);

}  // namespace lumora
