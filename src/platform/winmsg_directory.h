// The folder where windows are registered: one lock file, one socket and one description per
// window, named by its handle. A window is alive while its process holds the lock.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/winmsg.h"
#include "platform/winmsg_socket.h"

namespace lumora::platform::winmsg_detail {

// <runtime folder>/winmsg, made with mode 0700; WindowError when it is not a private folder of ours.
std::filesystem::path WindowFolder();

std::filesystem::path LockPath(const std::filesystem::path& folder, WindowHandle h);
std::filesystem::path SocketPath(const std::filesystem::path& folder, WindowHandle h);
std::filesystem::path InfoPath(const std::filesystem::path& folder, WindowHandle h);

// The description file: what FindWindow compares. Written whole by rename.
struct InfoRecord {
    WindowInfo info;
    long long registeredNs = 0;
};
std::string EncodeInfo(const InfoRecord& record);
// Nothing when the bytes are not a well-formed description.
std::optional<InfoRecord> DecodeInfo(const std::string& bytes);

// A window's claim on its handle: the lock file, created exclusively and held locked for the
// window's life. Destruction removes the description, the socket and the lock, in that order.
class Registration {
public:
    explicit Registration(std::filesystem::path folder);
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    WindowHandle Handle() const { return handle_; }
    const std::filesystem::path& Folder() const { return folder_; }
    void WriteInfo(const InfoRecord& record);

private:
    std::filesystem::path folder_;
    WindowHandle handle_ = 0;
    UniqueFd lock_;
};

// The description of a live window. A registration left by a process that has ended is removed.
std::optional<InfoRecord> ReadLiveWindow(const std::filesystem::path& folder, WindowHandle h);
// Every live window, oldest first; stale registrations met on the way are removed.
std::vector<InfoRecord> ListLiveWindows(const std::filesystem::path& folder);
// Removes the registration of a window whose process has ended; true when it did.
bool RemoveIfStale(const std::filesystem::path& folder, WindowHandle h);

}  // namespace lumora::platform::winmsg_detail
