// The tube-block drive and lid controller (channel 4): moving the block out and in, up and
// down, pressing the lid, the optics filter wheel, the drive initialisation and the
// tube-height measurement, each taking its time on the device clock.
#pragma once

#include <functional>
#include <string>

#include "instrument/controller.h"

namespace lumora::instrument {

struct DriveSettings {
    std::string version = "DRIVE 7.10";
    double moveSeconds = 6.0;      // block out or in, up or down
    double pressSeconds = 3.0;
    double filterSeconds = 0.4;
    double initSeconds = 2.0;
    double measureSeconds = 20.0;  // tube-height measurement
    int tubeHeight = 212;          // what the measurement finds
};

class DriveController : public Controller {
public:
    explicit DriveController(DriveSettings settings);

    void AdvanceTo(double t) override { now_ = std::max(now_, t); }
    std::optional<std::string> Handle(const CommandText& cmd, double now) override;

    bool Busy() const { return now_ < busyUntil_; }
    bool BlockOut() const { return out_; }
    bool Pressed() const { return pressed_ && !out_ && !Busy(); }
    int FilterPosition() const { return filterPosition_; }
    int StoredTubeHeight() const { return storedHeight_; }
    void SetStoredTubeHeight(int h) { storedHeight_ = h; }
    void OnTubeHeightStored(std::function<void(int)> cb) { onStored_ = std::move(cb); }

private:
    void Start(double seconds) { busyUntil_ = std::max(busyUntil_, now_) + seconds; }

    DriveSettings settings_;
    double now_ = 0.0;
    double busyUntil_ = 0.0;
    double filterBusyUntil_ = 0.0;
    bool out_ = false;
    bool raised_ = true;
    bool pressed_ = true;
    int filterPosition_ = 1;
    int measuredHeight_ = 0;
    int storedHeight_ = 0;
    std::function<void(int)> onStored_;
};

}  // namespace lumora::instrument
