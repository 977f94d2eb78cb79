/*
 * Runs a temperature program on a clock supplied by the caller and answers device commands about
 * it. Handle first calls AdvanceTo, which moves now_ from event to event, with StepRunning working
 * out each step while a program runs. StartRun copies program_ into run_, the lid warms up, and
 * NextLevel then walks the levels, cycles and blocks until StopRun returns to idle. Measurement
 * callbacks carry the computed time of the event, even when one call jumps far past it.
 */
#include "instrument/thermal_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumora::instrument {

namespace {

std::string Hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", v);
    return buf;
}

// Flags 2 and 3 change places: 2 gives 3, 3 gives 2, and the rest give 1. CurrentEvent is only
// used for levels whose flag is not 0.
int KindOfMeasure(int flag) { return flag == 2 ? 3 : flag == 3 ? 2 : 1; }

}  // namespace

ThermalController::ThermalController(ThermalSettings settings, MeasurementListener* listener)
    : settings_(std::move(settings)),
      listener_(listener),
      blockTemp_(settings_.ambient),
      lidTemp_(settings_.ambient),
      measureTicks_(4L * settings_.ticksPerSecond) {}

// Idle must be checked first, because CurrentBlock indexes run_, which has no blocks before the
// first run. A storage block reports Storage already while it ramps, but a pause block reports
// Paused only once its temperature is reached.
RunState ThermalController::State() const {
    if (mode_ == Mode::Idle) return RunState::Idle;
    if (userPaused_) return RunState::Paused;
    if (mode_ == Mode::WarmUp) return RunState::WarmingUp;
    const BlockKind kind = CurrentBlock().kind;
    if (kind == BlockKind::Hold) return RunState::Storage;
    if (kind == BlockKind::Pause && phase_ == Phase::Hold) return RunState::Paused;
    return RunState::Running;
}

void ThermalController::Drift(double dt) {
    auto toward = [&](double& v) {
        const double d = settings_.ambient - v;
        const double step = settings_.idleRate * dt;
        // Landing on ambient when the rest is within one step prevents overshoot: at 0.5 degrees
        // per second, 10 s take 95 to 90, but 25.3 goes straight to 25.
        v = std::abs(d) <= step ? settings_.ambient : v + (d > 0 ? step : -step);
    };
    toward(blockTemp_);
    toward(lidTemp_);
}

// A time at or before now_ changes nothing. Each pass reaches t or handles one event and loops
// with the time left, so one long call can cross many levels and spend the remainder on idle drift
// after the run ends.
void ThermalController::AdvanceTo(double t) {
    while (now_ < t) {
        if (mode_ == Mode::Idle) {
            Drift(t - now_);
            now_ = t;
        } else if (userPaused_) {
            now_ = t;
        } else if (mode_ == Mode::WarmUp) {
            const double need = std::max(0.0, (settings_.lidTarget - lidTemp_) / settings_.lidRate);
            const double step = std::min(t - now_, need);
            lidTemp_ += step * settings_.lidRate;
            now_ += step;
            // Setting the exact target leaves no rounding remainder. From 25 to 105 at 2 degrees
            // per second takes 40 s; a lid already hot needs 0 s and the first level is entered
            // without using time.
            if (step >= need) {
                lidTemp_ = settings_.lidTarget;
                mode_ = Mode::Running;
                block_ = cycle_ = level_ = 0;
                EnterLevel();
            }
        } else {
            now_ = StepRunning(t);
        }
    }
}

// Handles at most one event and returns the new time, or t when nothing happens before it. An
// event may return now_ unchanged, but it has then changed the phase, the measuring flag or the
// position, so the loop in AdvanceTo still makes progress.
double ThermalController::StepRunning(double t) {
    const double dt = t - now_;
    if (phase_ == Phase::Ramp) {
        const double target = TargetTemperature();
        const double need = std::abs(target - blockTemp_) / settings_.rampRate;
        if (dt < need) {
            blockTemp_ += (target > blockTemp_ ? 1.0 : -1.0) * dt * settings_.rampRate;
            return t;
        }
        blockTemp_ = target;
        phase_ = Phase::Hold;
        holdElapsed_ = 0.0;
        measureStarted_ = false;
        return now_ + need;
    }
    const ProgramBlock& blk = CurrentBlock();
    if (blk.kind == BlockKind::Hold) return t;
    if (blk.kind == BlockKind::Pause) {
        if (!pauseReleased_) return t;
        // The release is used up here so that the next pause block waits again. "XSP 0" can set it
        // during the ramp, and the pause then ends as soon as its temperature is reached.
        pauseReleased_ = false;
        NextLevel();
        return now_;
    }
    const ProgramLevel& lvl = CurrentLevel();
    const double hold = lvl.HoldAt(cycle_);
    if (lvl.measure != 0 && !measureStarted_) {
        // The window fills the end of the hold: 30 s with a 4 s window starts measuring at 26 s,
        // while a 3 s hold starts at 0 and has a window of 3 s.
        const double windowStart = std::max(0.0, hold - MeasureSeconds());
        if (holdElapsed_ + dt < windowStart) {
            holdElapsed_ += dt;
            return t;
        }
        const double at = now_ + (windowStart - holdElapsed_);
        holdElapsed_ = windowStart;
        measureStarted_ = true;
        if (listener_ != nullptr) listener_->MeasurementStarted(CurrentEvent(), at, hold - windowStart);
        return at;
    }
    const double remaining = hold - holdElapsed_;
    if (dt < remaining) {
        holdElapsed_ += dt;
        return t;
    }
    const double end = now_ + remaining;
    // This must come before NextLevel, while the position still names the measured level. now_ is
    // also set first, because the last level ends in StopRun, which passes now_ to the listener.
    if (lvl.measure != 0 && listener_ != nullptr) listener_->MeasurementDone(CurrentEvent(), end);
    now_ = end;
    NextLevel();
    return end;
}

MeasurementEvent ThermalController::CurrentEvent() const {
    MeasurementEvent e;
    e.kind = KindOfMeasure(CurrentLevel().measure);
    e.block = block_ + 1;
    e.cycle = cycle_;
    e.level = level_;
    e.temperature = blockTemp_;
    return e;
}

void ThermalController::EnterLevel() {
    phase_ = Phase::Ramp;
    holdElapsed_ = 0.0;
    measureStarted_ = false;
}

// The level counts fastest, then the cycle, then the block: two levels with 3 cycles run as 0, 1
// three times. blk.cycles is read at each wrap, so a count from ChangeCycles takes effect when the
// current cycle ends.
void ThermalController::NextLevel() {
    const ProgramBlock& blk = CurrentBlock();
    if (++level_ < static_cast<int>(blk.levels.size())) return EnterLevel();
    level_ = 0;
    if (++cycle_ < blk.cycles) return EnterLevel();
    cycle_ = 0;
    if (++block_ < static_cast<int>(run_.blocks.size())) return EnterLevel();
    StopRun();
}

void ThermalController::StartRun() {
    run_ = *program_;
    faultStatus_ = 0;
    faultCode_ = 0;
    mode_ = Mode::WarmUp;
    userPaused_ = false;
    pauseReleased_ = false;
    block_ = cycle_ = level_ = 0;
    EnterLevel();
    if (listener_ != nullptr) listener_->RunStarted(now_);
}

// When already idle, the listener is not told. The mode changes before the callback, so a listener
// that asks sees an idle controller.
void ThermalController::StopRun() {
    const bool wasActive = mode_ != Mode::Idle;
    mode_ = Mode::Idle;
    userPaused_ = false;
    pauseReleased_ = false;
    block_ = cycle_ = level_ = 0;
    if (wasActive && listener_ != nullptr) listener_->RunStopped(now_);
}

// The codes are set before the listener hears of the stop, and they stay readable until the next
// StartRun clears them.
void ThermalController::InjectRunFault(unsigned status, unsigned faultCode) {
    faultStatus_ = status;
    faultCode_ = faultCode;
    StopRun();
}

// Plays the rest of run_ forward on local copies, by the ramp and hold rules of StepRunning. A 30
// s hold at 95 entered from 25 at 2.5 degrees per second counts 28 + 30 = 58 s.
int ThermalController::SecondsLeft() const {
    if (mode_ == Mode::Idle) return 0;
    double left = 0.0;
    int b = block_, c = cycle_, l = level_;
    Phase phase = phase_;
    double elapsed = holdElapsed_;
    double temp = blockTemp_;
    if (mode_ == Mode::WarmUp) {
        left += std::max(0.0, (settings_.lidTarget - lidTemp_) / settings_.lidRate);
        b = c = l = 0;
        phase = Phase::Ramp;
        elapsed = 0.0;
    }
    while (b < static_cast<int>(run_.blocks.size())) {
        const ProgramBlock& blk = run_.blocks[static_cast<std::size_t>(b)];
        const ProgramLevel& lvl = blk.levels[static_cast<std::size_t>(l)];
        const double target = lvl.TemperatureAt(c);
        if (phase == Phase::Ramp) left += std::abs(target - temp) / settings_.rampRate;
        temp = target;
        if (blk.kind == BlockKind::Hold) break;
        if (blk.kind == BlockKind::Cycle) left += std::max(0.0, lvl.HoldAt(c) - elapsed);
        phase = Phase::Ramp;
        elapsed = 0.0;
        if (++l < static_cast<int>(blk.levels.size())) continue;
        l = 0;
        if (++c < blk.cycles) continue;
        c = 0;
        ++b;
    }
    // The small deduction keeps rounding noise such as 30.0000000001 from being rounded up to 31.
    return static_cast<int>(std::ceil(left - 1e-9));
}

std::string ThermalController::Status() const {
    return std::to_string(static_cast<int>(State())) + ' ' + std::to_string(Block()) + ' ' + std::to_string(Cycle()) +
           ' ' + std::to_string(Level());
}

std::string ThermalController::StartAnswer() {
    if (!program_) return "1";
    if (mode_ != Mode::Idle) return "3";
    if (driveBusy_ && driveBusy_()) return "2";
    StartRun();
    return "0";
}

std::string ThermalController::ChangeCycles(long count) {
    if (mode_ != Mode::Running || count < 1) return "1";
    ProgramBlock& blk = run_.blocks[static_cast<std::size_t>(block_)];
    if (blk.kind != BlockKind::Cycle) return "1";
    // The cycle under way always completes, so the count never drops below it.
    blk.cycles = std::max(static_cast<int>(count), cycle_ + 1);
    // The stored program gets the count too, so read-back and the next run use it. The size check
    // covers a stored program replaced during the run.
    if (program_ && static_cast<std::size_t>(block_) < program_->blocks.size()) {
        program_->blocks[static_cast<std::size_t>(block_)].cycles = blk.cycles;
        if (onStored_) onStored_(*program_);
    }
    return "0";
}

std::optional<std::string> ThermalController::Handle(const CommandText& cmd, double now) {
    AdvanceTo(now);
    const std::string& w = cmd.word;
    if (w == "XGS") return Status();
    if (w == "XID") {
        return std::to_string(Block()) + ' ' + std::to_string(Level()) + ' ' + (HoldingLevel() ? "1" : "0");
    }
    if (w == "TI") return std::to_string(SecondsLeft());
    if (w == "XGT") {
        return std::to_string(std::lround(blockTemp_ * 100)) + ' ' + std::to_string(std::lround(lidTemp_ * 100));
    }
    if (w == "XTSTC") return std::to_string(std::lround(lidTemp_ * 100));
    if (w == "RDEV") return mode_ == Mode::Idle ? "5" : "7";
    if (w == "RN") return StartAnswer();
    if (w == "ST") {
        StopRun();
        return "0";
    }
    if (w == "XSP") {
        const auto on = cmd.Int(0);
        if (!on) return "1";
        if (*on != 0) {
            if (mode_ != Mode::Idle) userPaused_ = true;
        } else {
            userPaused_ = false;
            if (mode_ == Mode::Running && CurrentBlock().kind == BlockKind::Pause) pauseReleased_ = true;
        }
        return "0";
    }
    if (w == "XSC") {
        const auto n = cmd.Int(0);
        return n ? ChangeCycles(*n) : "1";
    }
    if (w == "FTIM") {
        const auto n = cmd.Int(0);
        if (!n || *n <= 0) return "1";
        measureTicks_ = *n;
        return "0";
    }
    if (w == "RSTS") return Hex(faultStatus_);
    if (w == "RFLT") return Hex(faultCode_);
    if (w == "TGNS") return switchOff_ ? "1" : "0";
    if (w == "TSNS") {
        const auto n = cmd.Int(0);
        if (!n) return "1";
        switchOff_ = *n != 0;
        return "0";
    }
    if (w == "DLRS") {
        if (cmd.Int(0) != 9) return "?";
        return "R:TY TY0" + std::to_string(std::clamp(settings_.blockType, 0, 7) + 1);
    }
    if (w == "SPL") return "0";
    if (w == "FVER") return settings_.version;
    if (w == "XGP" || w == "XGB" || w == "XGL" || w == "XGN") return ReadBackAnswer(program_ ? &*program_ : nullptr, cmd);
    if (w == "XPRG" || w == "XTCH" || w == "XLEV" || w == "XCYC" || w == "XHLD" || w == "XPAU" || w == "XSAV") {
        // Uploads are refused during a run. program_ is replaced only once "XSAV" completes an
        // upload, so an abandoned one leaves the stored program in place.
        if (mode_ != Mode::Idle) return "1";
        if (!upload_.Accept(cmd)) return "1";
        if (auto done = upload_.TakeCompleted()) {
            program_ = std::move(done);
            if (onStored_) onStored_(*program_);
        }
        return "0";
    }
    return std::nullopt;
}

}  // namespace lumora::instrument
