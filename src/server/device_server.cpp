/*
 * Keeps the list of attached instruments and records which main window holds which one. Scan opens
 * each device in turn, notes its identity and closes it, then asks the main windows what they
 * hold. Their answers come in through Dispatch and fill in the owners. Since a scan rebuilds the
 * list from nothing, recorded owners are lost until the windows reply again.
 */
#include "server/device_server.h"

#include <chrono>
#include <cstdio>

#include "platform/named_lock.h"
#include "shell/instance_registry.h"

namespace lumora {

namespace {

// Limits the wait for each serial number query; the scan runs on the caller's thread, so a silent
// device can hold it up this long.
constexpr std::chrono::milliseconds kSerialQueryTimeout{5000};

}  // namespace

DeviceServer::DeviceServer(platform::UsbNoticeSink notices, platform::UsbDriver& driver) : driver_(driver) {
    cyDev_ = std::make_unique<CyDev>(notices, std::string(platform::kCyDevInterfaceClass), driver_);
    cyDev_->SetReadsBusSpeed(false);
    bulkDev_ = std::make_unique<BulkDev>(notices, driver_);
}

DeviceServer::~DeviceServer() {
    cyDev_->Close();
    bulkDev_->Close();
}

void DeviceServer::Scan() {
    ++scans_;
    deviceList_.clear();
    // Indices are tried from 0 until one fails to open, and that failure ends the loop. The
    // transport is closed on both outcomes, which leaves it ready for the next index.
    for (int index = 0;; ++index) {
        const bool opened = cyDev_->Open(index);
        if (opened) {
            USB_Info info;
            info.Handle = cyDev_->GetHandle();
            info.Serial = cyDev_->Serial();
            info.ProductId = cyDev_->ProductId();
            info.VendorId = cyDev_->VendorId();
            info.Wells = WellsFromSerial(info.Serial);
            deviceList_.push_back(info);
            // The main window that held this instrument before gets it back.
            if (const auto owner = platform::FindWindow(kMainWindowClass, kOfferCaptionPrefix + info.Serial))
                platform::PostMessage(owner, platform::MSG_DEVICE_ASSIGN, 0, index);
        }
        cyDev_->Close();
        if (!opened) break;
    }
    for (int index = 0;; ++index) {
        if (!bulkDev_->Open(index)) {
            bulkDev_->Close();
            break;
        }
        USB_Info info;
        info.Handle = bulkDev_->GetHandle();
        std::string answer;
        // Line ends are stripped because TakeOwnerReply compares serials exactly: "123\r\n" is
        // stored as "123". A device that does not answer is still listed, without a serial read
        // from it.
        if (bulkDev_->Exchange("FSN\r", answer, kSerialQueryTimeout)) {
            std::erase(answer, '\r');
            std::erase(answer, '\n');
            info.Serial = answer;
        }
        info.ProductId = kBulkProductId;
        info.VendorId = kBulkVendorId;
        info.Wells = 32;
        deviceList_.push_back(info);
        bulkDev_->Close();
    }
    if (ListChanged) ListChanged(true);
    if (!deviceList_.empty()) BroadcastQuery();
}

void DeviceServer::BroadcastQuery() {
    for (const platform::WindowInfo& window : platform::EnumWindows(kMainWindowClass))
        platform::PostMessage(window.handle, platform::MSG_DEVICE_QUERY, window_, 0);
}

// Requires a positive handle to an existing window of the main class with no parent, and a message
// sent by that window's owner, so naming a window in wParam is not enough.
bool DeviceServer::FromMainWindow(const platform::WindowMessage& message, platform::WindowHandle window) const {
    if (window <= 0) return false;
    const auto info = platform::GetWindowInfo(window);
    return info && info->className == kMainWindowClass && info->parent == 0 && platform::SentByOwnerOf(message, window);
}

void DeviceServer::SendDeviceLines(const platform::WindowMessage& message) {
    const auto asker = static_cast<platform::WindowHandle>(message.wParam);
    // Comparing the handle with the original wParam refuses a value that the handle type cannot
    // hold and that the cast would turn into another window's handle.
    if (message.wParam != asker || !FromMainWindow(message, asker) || deviceList_.empty()) return;
    platform::SendCopyData(asker, window_, 0, TextBlock(BuildDeviceLines(DeviceLinesOf(deviceList_))));
}

void DeviceServer::TakeOwnerReply(const platform::WindowMessage& message) {
    const auto sender = static_cast<platform::WindowHandle>(message.wParam);
    if (message.wParam != sender || !FromMainWindow(message, sender)) return;
    const auto reply = ParseOwnerReply(ReceivedText(message.data));
    if (!reply) return;
    // A main program reports its own window only; another window named in the text would let
    // one instance claim an instrument for another.
    if (reply->Window != sender) return;
    bool changed = false;
    // The loop does not stop at the first match, so entries that share a serial all get the same
    // owner.
    for (USB_Info& info : deviceList_) {
        if (info.Serial != reply->Serial) continue;
        info.OwnerWindow = static_cast<std::int32_t>(reply->Window);
        changed = true;
    }
    if (changed && ListChanged) ListChanged(false);
}

void DeviceServer::OnRescanRequest(const platform::WindowMessage& message) {
    if (message.wParam == kRescanWParam && message.lParam == kRescanLParam) Scan();
}

std::int64_t DeviceServer::Dispatch(const platform::WindowMessage& message) {
    switch (message.message) {
        case platform::WM_COPYDATA:
            TakeOwnerReply(message);
            // The sender gets 1 whether or not the reply was accepted, so the result does not tell
            // it that its claim was recorded.
            return 1;
        case platform::MSG_DEVICE_QUERY:
            SendDeviceLines(message);
            return 0;
        case platform::MSG_DEVICE_ASSIGN:
            OnRescanRequest(message);
            return 0;
        default:
            return 0;
    }
}

// An Arrival alone only sets the flag; the NodesChanged after it scans once and clears it. With
// two Arrivals in a row, the second scans for the first and leaves the flag set for itself.
void DeviceServer::DeviceChange(DeviceChangeEvent event) {
    if (arrivalPending_) Scan();
    arrivalPending_ = event == DeviceChangeEvent::Arrival;
    if (event == DeviceChangeEvent::RemoveComplete) Scan();
}

bool IsFirstInstance(const std::string& mutexName) {
    // Kept for the life of the process; the system releases it when the process ends.
    static std::unique_ptr<platform::NamedLock> held;
    // Once this process holds a lock, later calls do not try another: the same name gives true
    // again and a different name gives false.
    if (held) return held->Name() == mutexName;
    auto lock = std::make_unique<platform::NamedLock>(mutexName);
    // The zero timeout makes a second process fail at once instead of waiting. Nothing is kept on
    // failure, so a later call tries again.
    if (!lock->TryLockFor(std::chrono::milliseconds(0))) return false;
    held = std::move(lock);
    return true;
}

}  // namespace lumora
