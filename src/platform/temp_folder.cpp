/*
 * Gives the process one temporary folder and makes unique files in it. MakeTempFile gets the
 * folder from ProcessTempDir, which creates it when needed and registers its removal at exit. The
 * mutex guards the path and the process id stored with it; that id tells a forked child that the
 * inherited path belongs to its parent.
 */
#include "platform/temp_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace lumora::platform {
namespace {

std::mutex g_mutex;
fs::path g_folder;
pid_t g_owner = 0;

void RemoveProcessTempDir() {
    std::lock_guard lock(g_mutex);
    // A child made by fork without exec shares our atexit list; the folder is not its own.
    if (g_folder.empty() || g_owner != ::getpid()) return;
    // Errors go into ec, since an exception leaving an exit handler would terminate the program.
    std::error_code ec;
    fs::remove_all(g_folder, ec);
    g_folder.clear();
}

}  // namespace

fs::path ProcessTempDir() {
    std::lock_guard lock(g_mutex);
    if (!g_folder.empty() && g_owner == ::getpid()) return g_folder;
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    // mkdtemp writes the random part over the X characters in place, so it needs a string of its
    // own.
    std::string tmpl = (base / ("lumora-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) {
        throw std::runtime_error("cannot make a temporary folder in " + base.string() + ": " + std::strerror(errno));
    }
    // A forked child inherits both a nonzero g_owner and the exit handler, so it does not register
    // it again.
    const bool first = g_owner == 0;
    g_folder = tmpl;
    g_owner = ::getpid();
    if (first) std::atexit(RemoveProcessTempDir);
    return g_folder;
}

fs::path MakeTempFile(std::string_view prefix, std::string_view extension) {
    for (std::string_view part : {prefix, extension}) {
        // The length 2 makes the zero byte part of the search; in a name it would cut the path
        // short in the system call.
        if (part.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
            throw std::invalid_argument("a temporary file name part may not hold a folder separator");
        }
    }
    const fs::path dir = ProcessTempDir();
    std::string tmpl = (dir / (std::string(prefix) + "XXXXXX" + std::string(extension))).string();
    // The extension's length tells the call where the X characters end: 4 for ".pdf".
    const int fd = ::mkostemps(tmpl.data(), static_cast<int>(extension.size()), O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot make a temporary file in " + dir.string() + ": " + std::strerror(errno));
    ::close(fd);
    return tmpl;
}

}  // namespace lumora::platform
