/*
 * Plays the drive with time stamps instead of real motion. A command sets the new position at
 * once, is answered at once, and pushes the busy time forward through Start; the status words then
 * compare the clock with that time.
 */
#include "instrument/drive_controller.h"

#include <cstdlib>

namespace lumora::instrument {

namespace {

// The number in a version answer such as "DRIVE 7.10" or "DRIVE_7.10".
double VersionNumber(const std::string& text) {
    // Reads from the first digit as a decimal fraction, so "7.10" is 7.1. A text without digits
    // gives 0 and so counts as an old version.
    const auto at = text.find_first_of("0123456789");
    return at == std::string::npos ? 0.0 : std::strtod(text.c_str() + at, nullptr);
}

}  // namespace

DriveController::DriveController(DriveSettings settings) : settings_(std::move(settings)) {}

std::optional<std::string> DriveController::Handle(const CommandText& cmd, double now) {
    AdvanceTo(now);
    const std::string& w = cmd.word;
    if (w == "FVER") return settings_.version;
    if (w == "MBACK" || w == "HCLOSE" || w == "MFORW" || w == "HOPEN") {
        out_ = w == "MFORW" || w == "HOPEN";
        // A move in either direction releases the lid, so it has to be pressed again after
        // closing.
        pressed_ = false;
        // Start adds to a motion still running: "MFORW" at 0 s and "MUP" at 1 s, at 6 s each, keep
        // the drive busy until 12 s.
        Start(settings_.moveSeconds);
        return "0";
    }
    if (w == "MUP" || w == "MDOWN") {
        raised_ = w == "MUP";
        Start(settings_.moveSeconds);
        return "0";
    }
    if (w == "HPRESS") {
        if (out_) return "1";
        pressed_ = true;
        Start(settings_.pressSeconds);
        return "0";
    }
    if (w == "HSTS") return Busy() ? "1" : "0";
    // While the lid is still being pressed, Pressed() is false and the answer remains "1".
    if (w == "MPLC") return out_ ? "0" : Pressed() ? "2" : "1";
    if (w == "MP") {
        const auto n = cmd.Int(0);
        if (!n || *n < 0) return "1";
        filterPosition_ = static_cast<int>(*n);
        // The filter wheel has its own timer: it does not make "HSTS" busy, and a new position
        // restarts the time instead of adding to it.
        filterBusyUntil_ = now_ + settings_.filterSeconds;
        return "0";
    }
    if (w == "MBUSY") return Busy() || now_ < filterBusyUntil_ ? "1" : "0";
    if (w == "VINIT" || w == "HINIT" || w == "FINIT") {
        Start(settings_.initSeconds);
        return "0";
    }
    if (w == "MSTS") return Busy() ? "1" : "0";
    // Tube height: the block goes to its measuring position (out), is measured, and the
    // result is kept until it is stored.
    if (w == "HPOS") return out_ && !Busy() ? "3" : "1";
    // Must come before the reading below: with versions under 6.9 "HTUBE" starts a measurement,
    // with later ones it falls through and reads the result.
    if (w == "HMEAS" || (w == "HTUBE" && VersionNumber(settings_.version) < 6.9)) {
        measuredHeight_ = settings_.tubeHeight;
        Start(settings_.measureSeconds);
        return "0";
    }
    if (w == "HTUBE" || w == "HDIST") return std::to_string(Busy() ? 0 : measuredHeight_);
    if (w == "HTSET" || w == "STUB") {
        const int h = w == "STUB" ? static_cast<int>(cmd.Int(0).value_or(0)) : measuredHeight_;
        if (h <= 0) return "1";
        storedHeight_ = h;
        return "0";
    }
    if (w == "WRT") {
        if (onStored_) onStored_(storedHeight_);
        return "0";
    }
    return std::nullopt;
}

}  // namespace lumora::instrument
