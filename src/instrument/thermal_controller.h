// The thermal controller: stores the uploaded program and executes it on device time,
// ramping the block at a fixed rate to each level and holding it there, with warm-up of
// the lid, pauses, storage, added and skipped cycles, and the measurement windows it
// announces to the optics. Answers the run queries (XGS, XID, TI, XGT ...).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "instrument/controller.h"
#include "instrument/thermal_program.h"

namespace lumora::instrument {

struct ThermalSettings {
    int ticksPerSecond = 16;     // unit of "FTIM": 1/16 s on plate instruments, 1/32 s on the 32-position one
    double rampRate = 2.5;       // degrees C per second, heating and cooling
    double idleRate = 0.5;       // how fast an idle block and lid drift back to ambient
    double ambient = 25.0;
    double lidTarget = 105.0;
    double lidRate = 2.0;        // warm-up of the lid, degrees C per second
    std::string version = "THERMO 6.12";
    int blockType = 0;           // 0..7, reported by "DLRS 9" as "TY01".."TY08"
};

// XGS states.
enum class RunState { Idle = 0, Running = 1, Paused = 2, Storage = 3, WarmingUp = 4 };

class ThermalController : public Controller {
public:
    ThermalController(ThermalSettings settings, MeasurementListener* listener);

    void AdvanceTo(double t) override;
    std::optional<std::string> Handle(const CommandText& cmd, double now) override;

    // The stored program (kept by the instrument across restarts).
    void SetStoredProgram(std::optional<ThermalProgram> program) { program_ = std::move(program); }
    const std::optional<ThermalProgram>& StoredProgram() const { return program_; }
    // Called whenever the stored program changed (upload completed, cycles changed).
    void OnProgramStored(std::function<void(const ThermalProgram&)> callback) { onStored_ = std::move(callback); }
    // The drive is moving: a start is deferred ("RN" answers 2).
    void SetDriveBusyQuery(std::function<bool()> query) { driveBusy_ = std::move(query); }

    // A fault of the thermal part: the program stops and "RSTS"/"RFLT" report it.
    void InjectRunFault(unsigned status, unsigned faultCode);
    void SetSwitchOff(bool on) { switchOff_ = on; }
    bool SwitchOff() const { return switchOff_; }

    RunState State() const;
    int Block() const { return Active() ? block_ + 1 : 0; }
    int Cycle() const { return Active() ? cycle_ : 0; }
    int Level() const { return Active() ? level_ : 0; }
    bool HoldingLevel() const { return Active() && phase_ == Phase::Hold; }
    double BlockTemperature() const { return blockTemp_; }
    double LidTemperature() const { return lidTemp_; }
    // Device seconds until the program ends or reaches storage; pauses count as 0.
    int SecondsLeft() const;
    double MeasureSeconds() const { return static_cast<double>(measureTicks_) / settings_.ticksPerSecond; }

private:
    enum class Mode { Idle, WarmUp, Running };
    enum class Phase { Ramp, Hold };

    bool Active() const { return mode_ != Mode::Idle; }
    const ProgramBlock& CurrentBlock() const { return run_.blocks[static_cast<std::size_t>(block_)]; }
    const ProgramLevel& CurrentLevel() const { return CurrentBlock().levels[static_cast<std::size_t>(level_)]; }
    double TargetTemperature() const { return CurrentLevel().TemperatureAt(cycle_); }
    void StartRun();
    void EnterLevel();
    void NextLevel();
    void StopRun();
    void Drift(double dt);
    double StepRunning(double t);
    std::string Status() const;
    std::string StartAnswer();
    std::string ChangeCycles(long count);
    MeasurementEvent CurrentEvent() const;

    ThermalSettings settings_;
    MeasurementListener* listener_;
    std::optional<ThermalProgram> program_;
    ThermalProgram run_;  // the program being executed (its cycle counts follow "XSC")
    ProgramUpload upload_;
    std::function<void(const ThermalProgram&)> onStored_;
    std::function<bool()> driveBusy_;

    double now_ = 0.0;
    Mode mode_ = Mode::Idle;
    Phase phase_ = Phase::Ramp;
    bool userPaused_ = false;
    bool pauseReleased_ = false;
    int block_ = 0, cycle_ = 0, level_ = 0;
    double holdElapsed_ = 0.0;
    bool measureStarted_ = false;
    double blockTemp_;
    double lidTemp_;
    long measureTicks_;
    unsigned faultStatus_ = 0;
    unsigned faultCode_ = 0;
    bool switchOff_ = false;
};

}  // namespace lumora::instrument
