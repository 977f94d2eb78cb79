/*
 * Starts child programs through posix_spawn with explicit argument and environment lists, and
 * collects their exit codes. StartProgram checks its input first and reports a refusal or failed
 * spawn in the result's error text. A child can be reaped only once, so its exit goes either to
 * the detached thread made with reapWhenDone or to WaitForProgram. The hidden flag travels through
 * the environment: ChildEnvironment writes it in the parent and StartedHidden reads it in the
 * child.
 */
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/paths.h"

extern char** environ;

namespace fs = std::filesystem;

namespace lumora::platform {
namespace {

// Owns the spawn attributes so every return path destroys them.
class SpawnAttributes {
public:
    SpawnAttributes() { ok_ = ::posix_spawnattr_init(&attr_) == 0; }
    ~SpawnAttributes() {
        if (ok_) ::posix_spawnattr_destroy(&attr_);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    bool Ok() const { return ok_; }
    posix_spawnattr_t* Get() { return &attr_; }

private:
    posix_spawnattr_t attr_{};
    bool ok_ = false;
};

// The inherited variable is dropped before a new one is added, so a program that was itself
// started hidden does not pass that on to its children. The "=" in the key keeps longer variable
// names with the same beginning from matching.
std::vector<std::string> ChildEnvironment(bool hidden) {
    std::vector<std::string> env;
    const std::string key = std::string(kStartHiddenVariable) + "=";
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, key.c_str(), key.size()) != 0) env.emplace_back(*e);
    }
    if (hidden) env.push_back(key + "1");
    return env;
}

// The result points into the given strings, so they must stay alive and unchanged until the spawn
// has returned. The closing null pointer marks the end of the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (auto& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

ProcessStart StartProgram(const fs::path& program, const std::vector<std::string>& arguments,
                          const StartOptions& options) {
    ProcessStart result;
    if (!program.is_absolute()) {
        result.error = "program path " + program.string() + " is not absolute";
        return result;
    }
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0) {
        result.error = "program " + program.string() + " not found";
        return result;
    }
    if (!S_ISREG(st.st_mode) || ::access(program.c_str(), X_OK) != 0) {
        result.error = "program " + program.string() + " is not executable";
        return result;
    }
    // The child receives its arguments as zero-terminated strings, so a zero byte inside one would
    // silently cut it short.
    for (const auto& a : arguments) {
        if (a.find('\0') != std::string::npos) {
            result.error = "an argument for " + program.string() + " holds a zero byte";
            return result;
        }
    }

    std::vector<std::string> argTexts;
    argTexts.push_back(program.string());
    argTexts.insert(argTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envTexts = ChildEnvironment(options.hidden);
    auto argv = Pointers(argTexts);
    auto envp = Pointers(envTexts);

    SpawnAttributes attr;
    if (!attr.Ok()) {
        result.error = "cannot prepare the start of " + program.string();
        return result;
    }
    // The child starts with no blocked signals and default handling of the signals a parent
    // commonly ignores, whatever this process does with them.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // A signal that is ignored stays ignored across exec, unlike one with a handler, so these must
    // be reset by name.
    for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGXFSZ}) sigaddset(&defaults, sig);
    // The mask and the default set take effect only when their flags are set as well.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.ownSession) flags |= POSIX_SPAWN_SETSID;
    ::posix_spawnattr_setsigmask(attr.Get(), &none);
    ::posix_spawnattr_setsigdefault(attr.Get(), &defaults);
    ::posix_spawnattr_setflags(attr.Get(), flags);

    pid_t pid = -1;
    // posix_spawn returns the error number itself, so the message is made from rc and not from
    // errno.
    const int rc = ::posix_spawn(&pid, program.c_str(), nullptr, attr.Get(), argv.data(), envp.data());
    if (rc != 0) {
        result.error = "cannot start " + program.string() + ": " + std::strerror(rc);
        return result;
    }
    result.pid = pid;
    if (options.reapWhenDone) {
        // The thread is detached and may outlive this call, so it captures its own copies of the
        // process id and the callback.
        std::thread([pid, onExit = options.onExit] {
            siginfo_t info{};
            int rc;
            // WNOWAIT reports the exit but leaves the child unreaped, which keeps its process id
            // from being reused while onExit runs. The waitpid below then releases it.
            while ((rc = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT)) < 0 && errno == EINTR) {
            }
            // si_status holds the exit code after a normal end and the signal number otherwise, so
            // a child killed by signal 9 is reported as 137.
            if (rc == 0 && onExit) onExit(pid, info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    return result;
}

fs::path SuiteProgramPath(std::string_view name) {
    fs::path dir;
    // A relative folder is resolved against the current directory, because StartProgram refuses
    // relative paths.
    if (const char* v = std::getenv("LUMORA_BIN_DIR"); v && *v) dir = fs::absolute(v);
    if (dir.empty()) dir = ExecutableDir();
    return (dir / std::string(name)).lexically_normal();
}

bool StartedHidden() {
    const char* v = std::getenv(kStartHiddenVariable);
    return v && std::strcmp(v, "1") == 0;
}

// Polls the child and sleeps between looks for 1, 2, 4, 8, 16 and then 20 ms each time. The
// deadline is tested after the look, so a zero time-out still collects a child that has already
// ended. The child is reaped when its code is returned, so a second call for it finds nothing.
std::optional<int> WaitForProgram(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
            return std::nullopt;
        }
        if (r < 0 && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

}  // namespace lumora::platform
