/*
 * Carries out one drive command at a time on a worker thread that waits between commands. Command
 * stores the code and wakes the thread; Execute sends the matching word, WaitDrive polls until the
 * drive finishes, fails or runs out of tries, and the hooks report progress and errors from that
 * thread. BeginBusy and EndBusy are called in pairs, and only for a valid code.
 */
#include "device/motor_thread.h"

#include "device/command_set.h"

namespace lumora {

using std::chrono::milliseconds;

TMotor_InOut::TMotor_InOut(InstrumentLink& link, MotorTexts texts, MotorHooks hooks)
    : link_(link), texts_(std::move(texts)), hooks_(std::move(hooks)) {}

std::string TMotor_InOut::StatusText(int code) const {
    switch (code) {
        case MotorCode::In:
        case MotorCode::ClosePress: return texts_.CloseBlock_str;
        case MotorCode::Out:
        case MotorCode::Open: return texts_.OpenBlock_str;
        case MotorCode::Up: return texts_.RaiseBlock_str;
        case MotorCode::Down: return texts_.LowerBlock_str;
        default: return {};
    }
}

bool TMotor_InOut::Command(int code) {
    if (!thread_.Waiting()) return false;
    // Stored before Resume, so the woken thread reads the new code.
    command_ = code;
    thread_.Resume();
    return true;
}

bool TMotor_InOut::Send(const std::string& command, std::string& answer) {
    answer.clear();
    return link_.SendDeviceCommand(command, answer, kTargetMotor);
}

void TMotor_InOut::Error(const std::string& text) {
    if (hooks_.ShowError) hooks_.ShowError(texts_.Error_str, text);
}

bool TMotor_InOut::WaitDrive(int tries, bool reportTimeout) {
    bool done = false;
    int last = -2;
    bool read = false;
    for (int i = 0; i < tries && !thread_.StopRequested(); ++i) {
        link_.Pause(milliseconds(1000));
        std::string answer;
        if (Send("HSTS", answer)) {
            int value = -2;
            ReadAnswerInt(answer, value);
            last = value;
            read = true;
            if (value == 0) {
                done = true;
                break;
            }
            // -1 ends the wait at once; other nonzero values, and failed sends, use up one try
            // each.
            if (value == -1) break;
        }
        if (hooks_.StepProgress) hooks_.StepProgress();
    }
    if (read && last == -1) Error(texts_.ErrorInit_str);
    else if (read && last == 1 && !done && reportTimeout) Error("Wait motor error");
    return done;
}

void TMotor_InOut::Execute() {
    static constexpr const char* kWords[] = {"", "MBACK", "MFORW", "MUP", "MDOWN", "HOPEN"};
    const int code = command_;
    if (code < MotorCode::In || code > MotorCode::Close) return;
    if (hooks_.BeginBusy) hooks_.BeginBusy(StatusText(code));
    std::string answer;
    if (code <= MotorCode::Open) {
        Send(kWords[code], answer);
        // Codes 1 to 4 report a timeout if the last status read was 1; for Open that message is
        // suppressed, but -1 is still reported.
        WaitDrive(kMotorWaitTries, code <= MotorCode::Down);
    } else if (Send("HCLOSE", answer)) {
        const bool done = WaitDrive(kMotorWaitTries, false);
        // After a -1 status this is the second message, since WaitDrive has already shown its own.
        if (!done) Error("Внимание! Произошла ошибка привода (HCLOSE)");
        // The small margin admits a version of 6.0 that was rounded slightly low.
        if (done && code == MotorCode::ClosePress && link_.State().MotorVersion >= 6.0 - 1e-9) {
            if (Send("HPRESS", answer)) {
                int value = -1;
                ReadAnswerInt(answer, value);
                if (value != 0) Error("Внимание! Произошла ошибка привода (HPRESS)");
            } else {
                Error("Внимание! Не отработала команда - HPRESS");
            }
        }
    }
    if (hooks_.EndBusy) hooks_.EndBusy();
}

}  // namespace lumora
