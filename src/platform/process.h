// Starting the suite's programs: by absolute path, arguments as a list, never through a shell.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::platform {

// Set to "1" in the environment of a program started hidden; our programs then start without
// showing their window.
inline constexpr const char* kStartHiddenVariable = "LUMORA_START_HIDDEN";

struct StartOptions {
    bool hidden = false;
    // Collect the program's exit on a thread of our own, so that no finished child lingers;
    // the caller then cannot wait for it.
    bool reapWhenDone = false;
    // Run the program in a session of its own: it outlives our terminal and our signals.
    bool ownSession = false;
    // With reapWhenDone: called on the reaping thread with the program's process id and exit code
    // (as WaitForProgram gives it) once it has ended, before the id is released for reuse.
    std::function<void(pid_t, int)> onExit;
};

struct ProcessStart {
    pid_t pid = -1;
    std::string error;   // why the start failed; empty on success
    bool Ok() const { return pid > 0; }
};

// Starts the program with the arguments (argv[0] is the program's path). A relative path is
// refused, as is a file that is missing or not executable.
ProcessStart StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                          const StartOptions& options = {});

// The absolute path of a program of the suite: $LUMORA_BIN_DIR/name when set, else the folder
// of the running executable.
std::filesystem::path SuiteProgramPath(std::string_view name);

// True when the program was started hidden (see kStartHiddenVariable).
bool StartedHidden();

// Waits up to the time-out for a child started without reapWhenDone to end. Its exit code
// (128 + signal number when a signal ended it), or nothing when it is still running or is not
// a child of ours.
std::optional<int> WaitForProgram(pid_t pid, std::chrono::milliseconds timeout);

}  // namespace lumora::platform
