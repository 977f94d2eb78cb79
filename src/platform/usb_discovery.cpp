/*
 * Finds instruments through small "key=value" files and connects to the socket each one names. A
 * description file is read with a size bound, parsed and checked, and the socket name it yields is
 * joined to the file's own folder to make the address. Damaged input and failed connections come
 * back as an empty optional or -1, so a caller listing a folder can skip one bad entry and go on.
 */
#include "platform/usb_discovery.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>
#include <thread>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace lumora::platform {
namespace {

// Bounds the interface text as well as file and socket names.
constexpr std::size_t kMaxValueBytes = 200;

// With no slash allowed and no leading dot, a name joined to a folder stays directly inside it;
// ".." and "a/b" both fail.
bool IsPlainName(const std::string& name) {
    if (name.empty() || name.size() > kMaxValueBytes || name[0] == '.') return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Compares the effective user the kernel recorded for the other end of the socket; when that
// cannot be asked, the peer counts as foreign.
bool PeerIsSameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::geteuid();
}

}  // namespace

fs::path UsbRuntimeDir() {
    // The runtime folder is private to this user (checked by RuntimeDir), so nobody else can
    // have made this folder inside it.
    const fs::path dir = RuntimeDir() / "usb";
    std::error_code ec;
    // create_directory is true only when it made the folder, so the mode of an existing one is
    // left alone. A failure is not reported here; it shows when the folder is used.
    if (fs::create_directory(dir, ec)) ::chmod(dir.c_str(), 0700);
    return dir;
}

std::string FormatUsbDescription(const UsbDescription& description) {
    return "interface=" + description.interfaceClass + "\nsocket=" + description.socketName + "\n";
}

// The first line of each key wins, even with an empty value, which then fails the checks below.
// Unknown keys and lines without "=" are skipped.
std::optional<UsbDescription> ParseUsbDescription(const std::string& text) {
    if (text.size() > kUsbDescriptionMaxBytes) return std::nullopt;
    UsbDescription d;
    bool haveInterface = false;
    bool haveSocket = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // Without a final newline, end is text.size(), so pos passes it and the loop ends.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        // Only the first "=" splits, so "interface=a=b" gives the value "a=b".
        const std::string value = line.substr(eq + 1);
        if (key == "interface" && !haveInterface) {
            d.interfaceClass = value;
            haveInterface = true;
        } else if (key == "socket" && !haveSocket) {
            d.socketName = value;
            haveSocket = true;
        }
    }
    if (!haveInterface || !haveSocket) return std::nullopt;
    if (d.interfaceClass.empty() || d.interfaceClass.size() > kMaxValueBytes) return std::nullopt;
    if (!IsPlainName(d.socketName) || !EndsWith(d.socketName, ".sock")) return std::nullopt;
    return d;
}

std::optional<UsbDescription> ReadUsbDescription(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // One byte more than the limit is asked for: a file of 4097 bytes or more fills the buffer and
    // the parser refuses it, instead of accepting its first 4096 bytes.
    std::string text(kUsbDescriptionMaxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return ParseUsbDescription(text);
}

bool IsUsbDescriptionName(const std::string& fileName) {
    return IsPlainName(fileName) && EndsWith(fileName, ".dev") && fileName.size() > 4;
}

int ConnectUsbSocket(const fs::path& descriptionFile, const UsbDescription& description) {
    const std::string socketPath = (descriptionFile.parent_path() / description.socketName).string();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path and its closing zero must both fit in sun_path, hence ">=".
    if (socketPath.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    for (;;) {
        // Non-blocking, so that a full queue shows as EAGAIN instead of holding connect up past
        // the one-second limit. Each attempt takes a new socket.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
            if (!PeerIsSameUser(fd)) {
                ::close(fd);
                return -1;
            }
            // Connected: back to blocking mode for the caller, who now owns the descriptor.
            const int flags = ::fcntl(fd, F_GETFL);
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            return fd;
        }
        // Kept before close, which may overwrite errno.
        const int err = errno;
        ::close(fd);
        // A full listen queue answers EAGAIN at once on a Unix-domain socket; the device is
        // there but busy accepting, so try again for a short while.
        if (err != EAGAIN || std::chrono::steady_clock::now() > giveUp) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace lumora::platform
