#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace lumora::platform {
namespace {

fs::path EnvPath(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? fs::path(v) : fs::path();
}

void EnsurePrivateFolder(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw std::runtime_error("cannot create folder " + dir.string() + ": " + ec.message());
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) throw std::runtime_error("cannot examine folder " + dir.string());
    if (st.st_uid != ::geteuid()) throw std::runtime_error("folder " + dir.string() + " belongs to another user");
    if ((st.st_mode & 0777) != 0700) ::chmod(dir.c_str(), 0700);
}

}  // namespace

fs::path SettingsRoot() {
    fs::path root = EnvPath("LUMORA_ROOT");
    if (root.empty()) {
        fs::path home = EnvPath("HOME");
        if (home.empty()) home = "/tmp";
        root = home / ".local" / "share" / "lumora";
    }
    std::error_code ec;
    fs::create_directories(root, ec);
    return root;
}

fs::path RuntimeDir() {
    fs::path dir = EnvPath("LUMORA_RUNTIME_DIR");
    if (dir.empty()) dir = SettingsRoot() / "run";
    EnsurePrivateFolder(dir);
    return dir;
}

fs::path ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path();
    return exe.parent_path();
}

fs::path InstalledDataDir() {
    fs::path dir = EnvPath("LUMORA_DATA_DIR");
    if (!dir.empty()) return dir;
    return (ExecutableDir() / ".." / "share" / "lumora").lexically_normal();
}

fs::path LibraryDir() {
    fs::path dir = EnvPath("LUMORA_LIB_DIR");
    if (!dir.empty()) return dir;
    return (ExecutableDir() / ".." / "lib").lexically_normal();
}

fs::path DefaultApplicationDir() { return SettingsRoot() / "app"; }

fs::path SeedApplicationDir() {
    const fs::path target = DefaultApplicationDir();
    std::error_code ec;
    fs::create_directories(target, ec);
    const fs::path source = InstalledDataDir();
    if (!fs::is_directory(source, ec)) return target;
    for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path rel = fs::relative(it->path(), source, ec);
        if (ec) break;
        const fs::path dest = target / rel;
        if (it->is_directory()) {
            fs::create_directories(dest, ec);
        } else if (!fs::exists(dest)) {
            fs::create_directories(dest.parent_path(), ec);
            fs::copy_file(it->path(), dest, fs::copy_options::skip_existing, ec);
        }
        ec.clear();
    }
    return target;
}

fs::path LogDir() {
    fs::path dir = SettingsRoot() / "logs";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

fs::path JoinAppPath(const std::string& folder, const std::string& name) {
    std::string n = name;
    while (!n.empty() && (n.front() == '\\' || n.front() == '/')) n.erase(n.begin());
    for (char& c : n) {
        if (c == '\\') c = '/';
    }
    return fs::path(folder) / n;
}

}  // namespace lumora::platform
