// The tube-block drive's worker thread (TMotor_InOut): a button puts a command code in and
// resumes the idle thread; the thread sends the drive command, waits for the drive to report
// done (one "HSTS" a second, at most 30), shows its progress and the drive's errors through
// hooks, and goes back to waiting.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "device/instrument_link.h"
#include "shell/suspendable_thread.h"

namespace lumora {

// MotorCommand codes.
namespace MotorCode {
inline constexpr int In = 1;         // "MBACK"
inline constexpr int Out = 2;        // "MFORW"
inline constexpr int Up = 3;         // "MUP"
inline constexpr int Down = 4;       // "MDOWN"
inline constexpr int Open = 5;       // "HOPEN"
inline constexpr int ClosePress = 6; // "HCLOSE", then "HPRESS"
inline constexpr int Close = 7;      // "HCLOSE"
}  // namespace MotorCode

inline constexpr int kMotorWaitTries = 30;

// The thread's texts (the language file's common messages).
struct MotorTexts {
    std::string Error_str = "Ошибка!";
    std::string CloseBlock_str, OpenBlock_str, RaiseBlock_str, LowerBlock_str, ErrorInit_str;
};

// Called on the thread; the owner carries them to the GUI thread.
struct MotorHooks {
    std::function<void(const std::string& statusText)> BeginBusy;
    std::function<void()> StepProgress;
    std::function<void()> EndBusy;
    std::function<void(const std::string& caption, const std::string& text)> ShowError;
};

class TMotor_InOut {
public:
    TMotor_InOut(InstrumentLink& link, MotorTexts texts, MotorHooks hooks);
    TMotor_InOut(const TMotor_InOut&) = delete;
    TMotor_InOut& operator=(const TMotor_InOut&) = delete;

    // The status text of a command code (code 7 has none).
    std::string StatusText(int code) const;

    // A button's command: nothing (false) while a command is still running.
    bool Command(int code);
    bool Idle() const { return thread_.Waiting(); }
    int MotorCommand() const { return command_; }

    // One command (the thread's body; tests call it directly).
    void Execute();
    // True when the drive reported done within `tries` polls.
    bool WaitDrive(int tries, bool reportTimeout);

    bool Terminate(std::chrono::milliseconds limit) { return thread_.Terminate(limit); }

private:
    void Error(const std::string& text);
    bool Send(const std::string& command, std::string& answer);

    InstrumentLink& link_;
    MotorTexts texts_;
    MotorHooks hooks_;
    std::atomic<int> command_{0};
    SuspendableThread thread_{[this] {
        Execute();
        return false;
    }};
};

}  // namespace lumora
