/*
 * Keeps the host's drawing commands as raw text in one list and copies it to a second on "DREF",
 * so Screen() stays unchanged between refreshes.
 */
#include "instrument/display_controller.h"

namespace lumora::instrument {

std::optional<std::string> DisplayController::Handle(const CommandText& cmd, double) {
    const std::string& w = cmd.word;
    if (w == "FVER") return version_;
    if (w == "DBGR") {
        drawing_.clear();
        drawing_.push_back(cmd.raw);
        return "Ok";
    }
    if (w == "DBMP" || w == "DFREC" || w == "DREC" || w == "DTXT" || w == "DHLIN" || w == "DVLIN") {
        // A screen is a few hundred primitives; keep the newest when a host never clears it.
        if (drawing_.size() >= 4096) drawing_.erase(drawing_.begin());
        drawing_.push_back(cmd.raw);
        return "Ok";
    }
    if (w == "DREF") {
        // A copy, not a move: commands sent after this add to the same drawing until the next
        // "DBGR" restarts it.
        shown_ = drawing_;
        return "Ok";
    }
    if (w == "DSAV") return "Ok";
    if (w == "DRBC") return barcode_.empty() ? "?" : barcode_;
    if (w == "DRAV") {
        const bool requested = startRequested_;
        startRequested_ = false;
        return requested ? "1" : "0";
    }
    return std::nullopt;
}

}  // namespace lumora::instrument
