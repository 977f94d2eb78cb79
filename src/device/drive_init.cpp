/*
 * Runs the three drive commands in order, each polled until the drive answers 0. The first failed,
 * unreadable or overdue poll ends the sequence, yet the closing thermal command is still sent and
 * does not affect the result.
 */
#include "device/drive_init.h"

#include <chrono>

#include "device/command_set.h"
#include "shell/text_lines.h"

namespace lumora {

bool InitialiseDrive(InstrumentLink& link, const std::string& errorText, const DriveInitHooks& hooks) {
    bool ok = true;
    int tick = 0;
    std::string answer;
    for (const char* command : {"VINIT", "HINIT", "FINIT"}) {
        link.SendDeviceCommand(command, answer, kTargetMotor);
        bool done = false;
        for (int polls = 0; ok && !done;) {
            if (hooks.Tick) hooks.Tick(tick);
            link.Pause(std::chrono::milliseconds(100));
            ++tick;
            // A command completes only on a tick that is a multiple of 5, so the next one gets a
            // full 500 ms before its first poll.
            if (tick % 5 != 0) continue;
            answer.clear();
            if (!link.SendDeviceCommand("MBUSY", answer, kTargetMotor)) {
                ok = false;
                break;
            }
            ++polls;
            int busy = 0;
            const std::string trimmed = TrimText(answer);
            // An answer such as 12ab is rejected by the second test even if a number can be read
            // from its start.
            if (!ScanLeadingInt(trimmed, busy) || trimmed.find_first_not_of("-0123456789") != std::string::npos) {
                link.SendDeviceCommand("MSTS", answer, kTargetMotor);
                if (hooks.ShowError) hooks.ShowError(errorText);
                ok = false;
                break;
            }
            if (polls >= kDriveInitPolls) {
                ok = false;
                break;
            }
            done = busy == 0;
        }
        if (!ok) break;
    }
    link.SendDeviceCommand("SPL 1", answer, kTargetThermal);
    return ok;
}

}  // namespace lumora
