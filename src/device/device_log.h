// The device log: one line per instrument exchange (time, command, answer) in
// "Log_<serial>_<n>.log" of the log folder, five files in rotation.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>

namespace lumora {

// The folder of the device logs: "LOG" in the program folder.
std::filesystem::path DeviceLogFolder(const std::string& applicationDir);

// The next log file of the instrument in `folder` (created when missing): the first of
// Log_<serial>_0.log .. _4.log that does not exist, after deleting the one that follows it
// (so one gap always marks the newest); _4 when all five exist.
std::filesystem::path MakeDeviceLogName(const std::filesystem::path& folder, const std::string& serial);

class DeviceLog {
public:
    DeviceLog() = default;
    ~DeviceLog();
    DeviceLog(const DeviceLog&) = delete;
    DeviceLog& operator=(const DeviceLog&) = delete;

    // Opens the file empty (an existing file of that name starts again); false when it cannot.
    bool Open(const std::filesystem::path& file);
    void Close();
    bool IsOpen() const;
    std::filesystem::path FileName() const;

    // Appends CR LF, "h:nn:ss", ">", the command, six blanks and the shown text, in code
    // page 1251, with one write call, so that lines of different threads never mix.
    void WriteExchange(const std::string& command, const std::string& shown);
    // Appends the text as it is (in code page 1251), with one write call.
    void WriteText(const std::string& text);

private:
    mutable std::mutex mutex_;
    int fd_ = -1;
    std::filesystem::path file_;
};

}  // namespace lumora
