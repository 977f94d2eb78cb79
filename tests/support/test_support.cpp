#include "support/test_support.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace lumora::test {
namespace {

std::filesystem::path g_root;

std::filesystem::path MakeTempFolder(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    return pattern;
}

// The device servers started under this test root, by whichever program started them and
// whether or not their window is up yet: processes named Varnoket whose LUMORA_ROOT is ours.
std::vector<pid_t> DeviceServerProcesses(const std::filesystem::path& root) {
    std::vector<pid_t> found;
    const std::string wanted = "LUMORA_ROOT=" + root.string();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream comm(entry.path() / "comm");
        std::string command;
        if (!std::getline(comm, command) || command != "Varnoket") continue;
        std::ifstream environment(entry.path() / "environ", std::ios::binary);
        std::string variable;
        while (std::getline(environment, variable, '\0')) {
            if (variable != wanted) continue;
            found.push_back(static_cast<pid_t>(std::atol(name.c_str())));
            break;
        }
    }
    return found;
}

}  // namespace

void EndDeviceServers() {
    if (g_root.empty()) return;
    for (const pid_t pid : DeviceServerProcesses(g_root)) {
        if (pid == getpid() || kill(pid, SIGTERM) != 0) continue;
        for (int i = 0; i < 500 && kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::filesystem::path MakeFreshRoot() {
    // A test process started by another test to share its settings root (a main window
    // killed in the middle of a run, for instance) uses that root and leaves it to its owner.
    if (const char* shared = std::getenv(kSharedRootVariable); shared && *shared) {
        setenv("LUMORA_ROOT", shared, 1);
        setenv("LUMORA_BIN_DIR", LUMORA_BIN_DIR, 0);
        setenv("LUMORA_LIB_DIR", LUMORA_LIB_DIR, 0);
        setenv("LUMORA_DATA_DIR", LUMORA_DATA_DIR, 0);
        return shared;
    }
    g_root = MakeTempFolder("lumora-t-");
    setenv("LUMORA_ROOT", g_root.c_str(), 1);
    // The suite's folders in the build tree, unless the caller chose others.
    setenv("LUMORA_BIN_DIR", LUMORA_BIN_DIR, 0);
    setenv("LUMORA_LIB_DIR", LUMORA_LIB_DIR, 0);
    setenv("LUMORA_DATA_DIR", LUMORA_DATA_DIR, 0);
    return g_root;
}

void RemoveFreshRoot() {
    EndDeviceServers();
    if (g_root.empty() || std::getenv("LUMORA_KEEP_TEST_ROOT")) return;
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
    g_root.clear();
}

TempDir::TempDir() : path_(MakeTempFolder("lumora-d-")) {}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + file.string());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::filesystem::path BinDir() {
    if (const char* dir = std::getenv("LUMORA_BIN_DIR"); dir && *dir) return dir;
    return LUMORA_BIN_DIR;
}

}  // namespace lumora::test
