/*
 * Answers the frame, exposure, geometry and store commands, each with a short text or with bytes
 * pushed to the bulk sink. FF does the measuring: it computes both channels' spot values, draws
 * one picture and sets the device time at which the values are ready. FFRDY, FFD and FPIC then
 * only read that state, so they depend on the last FF. Handle moves the clock forward before it
 * dispatches, because readiness is judged against it.
 */
#include "instrument/position_optics.h"

#include "instrument/frame_renderer.h"

namespace lumora::instrument {

namespace {

// Instrument entry of a position: each group of eight is stored in reverse.
int Entry(int pos) { return (pos / 8) * 8 + 7 - (pos % 8); }

}  // namespace

// The sink is kept as a raw pointer and used without a null check, so it must be set and outlive
// this object.
PositionOptics::PositionOptics(std::string serial, std::string version, OpticalParameters params, MeasurementStore store,
                               std::shared_ptr<const PlateScenario> plate, BulkSink* bulk)
    : OpticsCore(PlateKind::Positions32, 3, std::move(params), std::move(store), std::move(plate)),
      serial_(std::move(serial)),
      version_(std::move(version)),
      bulk_(bulk) {}

// Arguments are Hex steps, Fam steps and repeat (0 to 3). All are checked before the first write,
// so a refused command leaves the parameters as they were.
std::string PositionOptics::SetExposure(const CommandText& cmd) {
    const auto hex = cmd.Int(0), fam = cmd.Int(1), r = cmd.Int(2);
    if (!hex || !fam || !r || *r < 0 || *r > 3 || *hex < 0 || *fam < 0 || *hex > 255 || *fam > 255) return "Er";
    const auto repeat = static_cast<std::size_t>(*r);
    // The exposures are kept as sent, "FEXP 0 0 r" too: that repeat is then left out of the
    // runs, and the parameters read later give it as 0.
    params_.Channel(1).exposureUnits[repeat] = static_cast<int>(*hex);
    params_.Channel(0).exposureUnits[repeat] = static_cast<int>(*fam);
    SaveParameters();
    auto on = [this](std::size_t r) { return params_.Channel(0).exposureUnits[r] != 0 || params_.Channel(1).exposureUnits[r] != 0; };
    // Only the unbroken run of used repeats from 0 counts, and one channel with steps is enough to
    // make a repeat used. With steps in repeats 0, 1 and 3 but none in 2, the count is 2.
    int repeats = 0;
    while (repeats < 4 && on(static_cast<std::size_t>(repeats))) ++repeats;
    params_.Channel(0).exposures = repeats;
    params_.Channel(1).exposures = repeats;
    return "OK";
}

// One step is 40 ms, so 15 steps equal the 600 ms reference exposure. The noise key comes from
// frames_, which StartFrame must raise first so that each frame gets its own key. Without steps,
// every position reads the plain dark level.
std::vector<int> PositionOptics::Values(int channel, int steps) const {
    const double ms = steps * 40.0;
    const std::uint64_t key = 0x3200000ULL + frames_;
    const int dark = Dark(steps);
    std::vector<int> out;
    SignalPoint point;
    point.cycle = ampCount_;
    // Without a temperature query the block is taken to be at 25 degrees.
    point.temperature = temperature_ ? temperature_() : 25.0;
    for (int pos = 0; pos < 32; ++pos) {
        out.push_back(steps > 0 ? model_.SpotValue(Plate(), pos, channel, ms, 1.0, point, dark, key) : dark);
    }
    return out;
}

int PositionOptics::Dark(int steps) const { return model_.Dark(steps * 40.0, 0x3200000ULL + frames_); }

std::string PositionOptics::StartFrame(const CommandText& cmd) {
    const auto hex = cmd.Int(0), fam = cmd.Int(1);
    if (!hex || !fam || *hex < 0 || *fam < 0 || *hex > 255 || *fam > 255) return "Er";
    ++frames_;
    frameSteps_ = {static_cast<int>(*hex), static_cast<int>(*fam)};
    // Slot 0 holds Hex, which is channel 1, and slot 1 holds Fam, which is channel 0; the slot
    // order is the reverse of the channel numbers.
    frame_[0] = Values(1, frameSteps_[0]);
    frame_[1] = Values(0, frameSteps_[1]);
    // The single picture shows Hex whenever Hex has steps, otherwise Fam. Its dark level and spot
    // values must come from that same channel's slot.
    const int channel = frameSteps_[0] > 0 ? 1 : 0;
    FramePicture p;
    p.channel = channel;
    p.dark = Dark(frameSteps_[channel == 1 ? 0 : 1]);
    p.noiseKey = frames_;
    p.wellValues = frame_[channel == 1 ? 0 : 1];
    pixels_ = RenderFrame32(light_, model_.Limits(), p, Plate().Seed());
    // The longer exposure sets the wait, plus one second. "FF 10 20" is ready after 20 * 40 / 1000
    // + 1 = 1.8 device seconds.
    frameReadyAt_ = now_ + (std::max(frameSteps_[0], frameSteps_[1]) * 40.0) / 1000.0 + 1.0;
    return "OK";
}

std::string PositionOptics::FrameValues() {
    if (frameReadyAt_ < 0 || now_ < frameReadyAt_) return "Er";
    // Two halves of 32 values at two bytes each make 128 bytes.
    Bytes b(128, 0);
    for (int half = 0; half < 2; ++half) {
        // Half 0 is Hex; each measured over the stored geometry of its picture.
        const std::vector<std::uint16_t> values =
            Measure(half == 0 ? 1 : 0, frame_[static_cast<std::size_t>(half)], Dark(frameSteps_[static_cast<std::size_t>(half)]));
        for (int pos = 0; pos < 32; ++pos) {
            // Entry mirrors within each group of eight: position 0 goes to entry 7, position 10 to
            // entry 13. Fam at position 10 therefore starts at byte 2 * (32 + 13) = 90. The mask
            // clears the top bit, the one ReadingModel::Reading uses as its saturation mark.
            PutU16(&b[static_cast<std::size_t>(2 * (half * 32 + Entry(pos)))],
                   values[static_cast<std::size_t>(pos)] & 0x7FFFu);
        }
    }
    bulk_->Send(std::move(b));
    return std::string();
}

std::string PositionOptics::FrameRow(long offset) {
    // Valid offsets are 3 plus a whole number of row widths: 3 is row 0, 3 + kFrame32Width is row
    // 1. An offset inside a row is refused, and so is the -1 that stands for a missing argument.
    const long row = (offset - 3) / kFrame32Width;
    if (pixels_.empty() || offset < 3 || (offset - 3) % kFrame32Width != 0 || row >= kFrame32Height) return "Er";
    Bytes b(2 * kFrame32Width, 0);
    for (int c = 0; c < kFrame32Width; ++c) {
        // The rows leave the camera mirrored.
        PutU16(&b[static_cast<std::size_t>(2 * (kFrame32Width - 1 - c))],
               pixels_[static_cast<std::size_t>(row * kFrame32Width + c)]);
    }
    bulk_->Send(std::move(b));
    return std::string();
}

// Three outcomes must stay distinct: a text answer, an empty string when the data went to the
// sink, and nullopt for a word this controller does not know.
std::optional<std::string> PositionOptics::Handle(const CommandText& cmd, double now) {
    AdvanceTo(now);
    const std::string& w = cmd.word;
    if (w == "FSN") return serial_;
    if (w == "FVER") return version_;
    // The lid state is sent in decimal, so an open lid reads "64"; without a lid query the answer
    // is "0".
    if (w == "FDEV") return std::to_string(lidOpen_ && lidOpen_() ? 0x40 : 0);
    if (w == "FCLR") {
        ClearMeasurements();
        return "OK";
    }
    if (w == "FN") return std::to_string(store_.Lines());
    if (w == "FDB") {
        const auto line = store_.Line(static_cast<int>(cmd.Int(0).value_or(-1)));
        if (!line) return "Er";
        bulk_->Send(*line);
        return std::string();
    }
    if (w == "FPAR") {
        bulk_->Send(params_.EncodeBulk());
        return std::string();
    }
    if (w == "FRC") {
        const auto c = cmd.Int(0), pos = cmd.Int(1);
        if (!c || !pos || *c < 0 || *c > 1 || *pos < 0 || *pos > 31) return "Er";
        return "100";
    }
    if (w == "FEXP") return SetExposure(cmd);
    if (w == "FF") return StartFrame(cmd);
    if (w == "FFRDY") return frameReadyAt_ >= 0 && now_ >= frameReadyAt_ ? "1" : "0";
    if (w == "FFD") return FrameValues();
    if (w == "FPIC") return FrameRow(cmd.Int(0).value_or(-1));
    if (w == "FSZ") {
        const auto rx = cmd.Int(1), ry = cmd.Int(2);
        // The && chain reaches SetRadii only when both numbers are present, so the dereferences
        // are valid; FXY below relies on the same order.
        return rx && ry && params_.SetRadii(static_cast<int>(*rx), static_cast<int>(*ry)) ? "OK" : "Er";
    }
    if (w == "FXY") {
        const auto h = cmd.Int(0), e = cmd.Int(1), x = cmd.Int(2), y = cmd.Int(3);
        return h && e && x && y &&
                       params_.SetEntry32(static_cast<int>(*h), static_cast<int>(*e), static_cast<int>(*x), static_cast<int>(*y))
                   ? "OK"
                   : "Er";
    }
    if (w == "FPSAVE") {
        SaveParameters();
        return "OK";
    }
    return std::nullopt;
}

}  // namespace lumora::instrument
