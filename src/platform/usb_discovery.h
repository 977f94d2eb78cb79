// How virtual instruments make themselves known: one socket and one small description file
// per instrument in the runtime folder's "usb" folder (docs/usb-backend.md).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumora::platform {

// Largest description file read; a bigger one is ignored as damaged.
inline constexpr std::size_t kUsbDescriptionMaxBytes = 4096;

// <RuntimeDir>/usb, created with mode 0700 inside the private runtime folder.
std::filesystem::path UsbRuntimeDir();

// The description file "<name>.dev".
struct UsbDescription {
    std::string interfaceClass;  // "interface=" line
    std::string socketName;      // "socket=" line: a plain file name in the same folder
};

// Text of a description file (LF line ends).
std::string FormatUsbDescription(const UsbDescription& description);
// Parses a description; nothing when a required key is missing, a value is out of bounds or
// the socket name is not a plain "*.sock" file name.
std::optional<UsbDescription> ParseUsbDescription(const std::string& text);
// Reads and parses a description file (bounded read); nothing when unreadable or damaged.
std::optional<UsbDescription> ReadUsbDescription(const std::filesystem::path& file);

// True for the names enumeration looks at: "*.dev", not hidden (temporary files start with ".").
bool IsUsbDescriptionName(const std::string& fileName);

// Connects to the socket of a description file; -1 when it cannot (no listener, too long a
// path, a peer of another user). The descriptor is blocking and close-on-exec.
int ConnectUsbSocket(const std::filesystem::path& descriptionFile, const UsbDescription& description);

}  // namespace lumora::platform
