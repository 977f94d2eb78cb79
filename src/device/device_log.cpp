/*
 * Picks the next file in a five-slot rotation and appends converted text to it through a raw
 * descriptor. The descriptor and the file name change together under one mutex, so a writer on
 * another thread sees either an open log or none. Text written before Open or after Close is
 * dropped.
 */
#include "device/device_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "device/monitor_panel.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace lumora {

fs::path DeviceLogFolder(const std::string& applicationDir) { return platform::JoinAppPath(applicationDir, "LOG"); }

fs::path MakeDeviceLogName(const fs::path& folder, const std::string& serial) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    const auto name = [&](int n) { return folder / ("Log_" + serial + "_" + std::to_string(n) + ".log"); };
    for (int n = 0; n < 5; ++n) {
        if (fs::exists(name(n), ec)) continue;
        // With 0, 1 and 2 present, slot 3 is returned and slot 4 deleted; once 3 exists, the next
        // call picks 4 and deletes 0.
        fs::remove(name((n + 1) % 5), ec);
        return name(n);
    }
    return name(4);
}

DeviceLog::~DeviceLog() { Close(); }

bool DeviceLog::Open(const fs::path& file) {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    file_ = fd_ >= 0 ? file : fs::path();
    return fd_ >= 0;
}

void DeviceLog::Close() {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    file_.clear();
}

bool DeviceLog::IsOpen() const {
    std::lock_guard lock(mutex_);
    return fd_ >= 0;
}

fs::path DeviceLog::FileName() const {
    std::lock_guard lock(mutex_);
    return file_;
}

void DeviceLog::WriteExchange(const std::string& command, const std::string& shown) {
    WriteText("\r\n" + ClockTimeText() + ">" + command + "      " + shown);
}

void DeviceLog::WriteText(const std::string& text) {
    const std::string line = platform::ToCp1251(text);
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return;
    std::size_t done = 0;
    // write may accept only part of the line, so the loop resumes at the first unsent byte; a
    // signal retries, another failure drops the rest.
    while (done < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace lumora
