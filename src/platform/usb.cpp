/*
 * Holds what does not depend on the backend: opening by number on top of enumeration, the one
 * shared driver and the class text comparison.
 */
#include "platform/usb.h"

#include <cctype>

#include "platform/usb_socket.h"

namespace lumora::platform {

// Enumerates anew on each call, so a number can mean another device after an arrival or removal.
// With two paths, index 1 opens the second and index 2 gives null.
std::unique_ptr<UsbDevice> UsbDriver::OpenInterface(std::string_view interfaceClass, int index) {
    if (index < 0) return nullptr;
    const std::vector<std::string> paths = EnumerateInterfaces(interfaceClass);
    if (static_cast<std::size_t>(index) >= paths.size()) return nullptr;
    return Open(paths[static_cast<std::size_t>(index)]);
}

UsbDriver& DefaultUsbDriver() {
    static SocketUsbDriver driver;
    return driver;
}

bool SameInterfaceClass(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace lumora::platform
