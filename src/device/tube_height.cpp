/*
 * Runs a tube-height measurement from start to storing, blocking the caller while it polls the
 * motor controller. Measurement wraps the exchanges and keeps the tick count across them;
 * MeasureTubeHeight chooses the commands by firmware and stops at the first failed step. The Tick
 * hook is called during the waits, so the dialog can be drawn.
 */
#include "device/tube_height.h"

#include <chrono>

namespace lumora {

namespace {

class Measurement {
public:
    Measurement(InstrumentLink& link, const TubeHeightHooks& hooks) : link_(link), hooks_(hooks) {}

    std::string Send(const std::string& command) {
        std::string answer;
        link_.SendDeviceCommand(command, answer, kTargetMotor);
        return answer;
    }
    // Ticks until the next poll is due.
    void TicksToPoll() {
        // The body runs before the test, so a poll waits nine full ticks even when the count
        // already stands at a multiple of 9: ticks 0 to 8, then 9 to 17. That is 900 ms of pauses
        // per poll.
        do {
            if (hooks_.Tick) hooks_.Tick(tick_);
            ++tick_;
            link_.Pause(std::chrono::milliseconds(100));
        } while (tick_ % kTubeTicksPerPoll != 0);
    }
    // One poll: false when the exchange failed or the answer is no number.
    bool Poll(const char* command, int& value, bool& answered) {
        TicksToPoll();
        std::string answer;
        answered = link_.SendDeviceCommand(command, answer, kTargetMotor);
        return answered && ReadAnswerInt(answer, value);
    }
    // "HSTS" until 0: -1 when it came in time, else the error code.
    int WaitForMeasurement() {
        for (int polls = 1;; ++polls) {
            int state = 0;
            bool answered = false;
            // The answered flag separates the two failures: 1 when the exchange failed, 2 when the
            // answer was no number. At 900 ms each, 74 polls allow about 67 seconds.
            if (!Poll("HSTS", state, answered)) return answered ? 2 : 1;
            if (state == 0) return -1;
            if (polls >= kTubeMeasurePolls) return 0;
        }
    }

private:
    InstrumentLink& link_;
    const TubeHeightHooks& hooks_;
    int tick_ = 0;
};

int AnswerNumber(const std::string& answer) {
    int n = 0;
    return ReadAnswerInt(answer, n) ? n : 0;
}

}  // namespace

bool NewTubeHeightFirmware(double motorVersion) {
    // In hundredths, so that "6.90" read as 6.8999... still counts.
    return static_cast<long>(motorVersion * 100 + 0.5) >= 690;
}

TubeHeightOutcome MeasureTubeHeight(InstrumentLink& link, double motorVersion, const TubeHeightTexts& texts,
                                    const TubeHeightHooks& hooks) {
    TubeHeightOutcome out;
    const InstrumentState& state = link.State();
    if (state.RunActive || state.DeviceState != 0) {
        out.SizeTubeOk = false;
        out.RefusedInRun = true;
        if (hooks.ShowError) hooks.ShowError(texts.attention, texts.running);
        return out;
    }
    Measurement m(link, hooks);
    const bool newFirmware = NewTubeHeightFirmware(motorVersion);
    if (newFirmware) {
        m.Send("HOPEN");
        for (int polls = 1;; ++polls) {
            int position = 0;
            bool answered = false;
            if (!m.Poll("HPOS", position, answered)) {
                // The block did not say where it is: the dialog just ends.
                out.SizeTubeOk = false;
                return out;
            }
            // After 25 polls, about 22 seconds, the measurement starts even if position 3 was not
            // reported.
            if (position == 3 || polls >= kTubePositionPolls) break;
        }
        m.Send("HMEAS");
    } else {
        m.Send("HTUBE");
    }
    out.ErrorCode = m.WaitForMeasurement();
    if (out.ErrorCode >= 0) {
        out.SizeTubeOk = false;
        if (hooks.ShowError) hooks.ShowError(texts.errorCaption, texts.error + " kod_err = " + std::to_string(out.ErrorCode));
        return out;
    }
    // "HTUBE" reads the height on new firmware, but starts the measurement on earlier firmware, so
    // the two command sets must not be mixed.
    out.Height = AnswerNumber(m.Send(newFirmware ? "HTUBE" : "HDIST"));
    // An unreadable answer arrives here as 0 and fails too; ErrorCode then stays -1.
    if (out.Height <= 0) {
        out.SizeTubeOk = false;
        if (hooks.ShowError) hooks.ShowError(texts.errorCaption, texts.error);
        return out;
    }
    const std::string question = texts.save0 + std::to_string(out.Height) + ")\n" + texts.save1;
    // A No, or a missing Ask hook, is no failure: SizeTubeOk stays true and Stored false.
    if (hooks.Ask && hooks.Ask(texts.attention, question)) {
        if (newFirmware) {
            m.Send("HTSET");
            m.Send("WRT");
        } else {
            m.Send("STUB " + std::to_string(out.Height) + " 0 0 0");
        }
        out.Stored = true;
    }
    return out;
}

}  // namespace lumora
