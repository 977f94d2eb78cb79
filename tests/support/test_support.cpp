#include "support/test_support.h"

#include "support/file_size_limit.h"
#include "support/root_per_test.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

std::filesystem::path MakeTempFolder(const char* prefix,
                                     const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    return pattern;
}

// The device servers started under this process's roots, by whichever program started them and
// whether or not their window is up yet: processes named Varnoket whose LUMORA_ROOT is the
// process's root or a test's root inside it.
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
            if (variable != wanted && variable.rfind(wanted + "/", 0) != 0) continue;
            found.push_back(static_cast<pid_t>(std::atol(name.c_str())));
            break;
        }
    }
    return found;
}

// Gone: ended and, when it was a child of ours, collected.
bool Ended(pid_t pid) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    return kill(pid, 0) != 0;
}

// Each test in a settings root of its own inside the process's root.
class FreshRootPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        testRoot_ = MakeTempFolder("test-", g_root);
        setenv("LUMORA_ROOT", testRoot_.c_str(), 1);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        EndDeviceServers();
        setenv("LUMORA_ROOT", g_root.c_str(), 1);
        if (std::getenv("LUMORA_KEEP_TEST_ROOT")) return;
        std::error_code ec;
        std::filesystem::remove_all(testRoot_, ec);
    }

    std::filesystem::path testRoot_;
};

}  // namespace

void EndDeviceServers() {
    if (g_root.empty()) return;
    for (const pid_t pid : DeviceServerProcesses(g_root)) {
        if (pid == getpid() || kill(pid, SIGTERM) != 0) continue;
        for (int i = 0; i < 500 && !Ended(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void UseFreshRootPerTest() {
    if (g_root.empty()) return;
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRootPerTest);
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
    // Programs whose parent ends before them (the device server of a main window killed by a
    // test) stay below this process: CTest's end of a test that runs too long ends them too, and
    // EndDeviceServers collects them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    g_root = MakeTempFolder("lumora-t-");
    setenv("LUMORA_ROOT", g_root.c_str(), 1);
    // The runtime folder stays the process's while each test takes a root of its own.
    setenv("LUMORA_RUNTIME_DIR", (g_root / "run").c_str(), 0);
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

TempDir::TempDir(const std::filesystem::path& parent) : path_(MakeTempFolder("lumora-d-", parent)) {}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes) : savedHandler_(::signal(SIGXFSZ, SIG_IGN)) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        saved_ = limit.rlim_cur;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        if (setrlimit(RLIMIT_FSIZE, &limit) == 0) return;
    }
    ::signal(SIGXFSZ, savedHandler_);
    throw std::runtime_error("cannot limit the size of files");
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = static_cast<rlim_t>(saved_);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::signal(SIGXFSZ, savedHandler_);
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
