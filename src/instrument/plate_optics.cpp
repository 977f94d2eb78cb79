/*
 * Answers the host's text commands for the plate optics; short answers return as text, while
 * blocks and pictures leave through the bulk sink. Pictures enter one queue from two sides,
 * requested captures and, in picture mode, the measurements of a run, each with the time it
 * becomes ready. Picture() takes the front one when it is due and remembers it, and
 * WellValuesBlock measures that remembered picture, so a picture must have been fetched first.
 * Geometry and exposure commands change the parameters in memory, and a separate command passes
 * them to the save callback.
 */
#include "instrument/plate_optics.h"

#include <cstdio>

namespace lumora::instrument {

// The exposure is read from params_, which the base class has already filled, because the argument
// itself has been moved from. The sink is kept as a plain pointer and used without a null check,
// so it must outlive this object.
PlateOptics::PlateOptics(PlateKind kind, OpticsSettings settings, unsigned fittedChannels, OpticalParameters params,
                         MeasurementStore store, std::shared_ptr<const PlateScenario> plate, BulkSink* bulk)
    : OpticsCore(kind, fittedChannels, std::move(params), std::move(store), std::move(plate)),
      settings_(std::move(settings)),
      bulk_(bulk),
      exposureUnits_(params_.Channel(0).exposureUnits[0]) {}

std::uint8_t PlateOptics::StatusBits(double now) const {
    std::uint8_t bits = 0;
    // Only the front of the queue counts, since that is the one Picture() would hand out.
    if (!pictures_.empty() && pictures_.front().readyAt <= now) bits |= 0x04;
    if (Measuring()) bits |= 0x08;
    return bits;
}

FramePicture PlateOptics::PictureOf(const StoredMeasurement& m, int channel, int exposure, std::uint64_t key) const {
    const ChannelReadings& ch = m.channels[static_cast<std::size_t>(channel)];
    FramePicture p;
    p.channel = channel;
    p.dark = ch.dark[static_cast<std::size_t>(exposure)];
    p.noiseKey = key;
    // The spots of light the readings were measured from; a measurement read back from the
    // card kept only its readings.
    const auto& spots = ch.spots[static_cast<std::size_t>(exposure)];
    // The mask strips the saturation flag, which the stored readings may carry: 0x83E8 becomes
    // 1000.
    for (const std::uint16_t v : spots.empty() ? ch.values[static_cast<std::size_t>(exposure)] : spots) {
        p.wellValues.push_back(v & 0x7FFF);
    }
    p.type = static_cast<unsigned>(m.kind);
    p.block = static_cast<unsigned>(m.block);
    p.cycle = static_cast<unsigned>(m.cycle);
    p.exposure = static_cast<unsigned>(params_.ExposureMs(channel, exposure) + 0.5);
    return p;
}

void PlateOptics::PendingStarted(const StoredMeasurement& m, double time, double duration) {
    if (!pictureMode_) return;
    int frames = 0;
    for (const auto& ch : m.channels) frames += ch.exposures;
    int i = 0;
    for (int c = 0; c < kChannels; ++c) {
        for (int r = 0; r < m.channels[static_cast<std::size_t>(c)].exposures; ++r) {
            ++i;
            // The key joins the index the measurement will have in the store with channel and
            // exposure: measurement 3, channel 2, exposure 1 gives 3 * 256 + 9 = 777.
            // ArchivedPicture builds the same key, so the archived frame gets the same noise.
            const std::uint64_t key = (static_cast<std::uint64_t>(store_.Count()) << 8) | static_cast<unsigned>(c * 4 + r);
            // The frames become ready evenly over the measurement, the last one at its end: 4
            // frames over 8 s starting at 100 are ready at 102, 104, 106 and 108. With no frames
            // the loop body never runs, so nothing is divided by zero.
            pictures_.push_back({time + duration * i / frames, PictureOf(m, c, r, key)});
        }
    }
}

FramePicture PlateOptics::LivePicture() {
    FramePicture p;
    const double ms = exposureUnits_ * params_.ExposureUnitMs();
    // Live keys start where a run's keys would arrive only at measurement 65536, and the counter
    // gives each capture a key of its own.
    p.noiseKey = 0x1000000ULL + captures_++;
    p.dark = model_.Dark(ms, p.noiseKey);
    p.exposure = static_cast<unsigned>(ms + 0.5);
    const int position = filterPosition_ ? filterPosition_() : 0;
    // Stays -1 when no channel uses the filter position, which Measure() takes as no channel
    // offset. If several channels share the position, the last one wins.
    p.channel = -1;
    for (int c = 0; c < kChannels; ++c) {
        if (params_.Channel(c).filterPosition == position) p.channel = c;
    }
    // Wells show light only when the lit projector belongs to the filter's channel and that
    // channel is fitted; otherwise each holds the dark value. led_ counts from 1 and projector
    // from 0, so "FLED 3" suits projector 2. The test for a channel comes first because -1 must
    // not be used as an index.
    const bool lit = p.channel >= 0 && led_ > 0 && params_.Channel(p.channel).projector == led_ - 1 &&
                     ((fitted_ >> p.channel) & 1U);
    SignalPoint point;
    point.cycle = ampCount_;
    point.temperature = temperature_ ? temperature_() : 25.0;
    const int tubes = GeometryOf(kind_).Tubes();
    for (int w = 0; w < tubes; ++w) {
        p.wellValues.push_back(lit ? model_.SpotValue(Plate(), w, p.channel, ms, BrightnessScale(brightness_), point, p.dark,
                                                      p.noiseKey)
                                   : p.dark);
    }
    return p;
}

void PlateOptics::StartCapture(double now) {
    AdvanceTo(now);
    const double ms = exposureUnits_ * params_.ExposureUnitMs();
    // The picture is made now and only released later, so commands sent in between do not alter
    // it. An exposure of 30.8 ms is ready after 0.2308 s.
    pictures_.push_back({now + ms / 1000.0 + 0.2, LivePicture()});
}

std::string PlateOptics::Picture() {
    if (!pictures_.empty() && pictures_.front().readyAt <= now_) {
        last_ = std::move(pictures_.front().picture);
        // When nothing is due, the previous picture is sent again; a live one is made only if
        // there has been none.
        pictures_.pop_front();
    } else if (!last_) {
        last_ = LivePicture();
    }
    bulk_->Send(RenderPlateFrame(light_, model_.Limits(), *last_, Plate().Seed()));
    return "Ok";
}

// Frames are numbered from 0 through measurement, channel and exposure, skipping measurements
// whose frames were not kept. With three measurements of 4 frames and the middle one not kept,
// number 5 is the second frame of the third. A negative number matches nothing and ends in
// "Error".
std::string PlateOptics::ArchivedPicture(long number) {
    long n = 0;
    for (int m = 0; m < store_.Count(); ++m) {
        const StoredMeasurement& sm = store_.At(m);
        if (!sm.framesKept) continue;
        for (int c = 0; c < kChannels; ++c) {
            for (int r = 0; r < sm.channels[static_cast<std::size_t>(c)].exposures; ++r, ++n) {
                if (n != number) continue;
                FramePicture p = PictureOf(sm, c, r, (static_cast<std::uint64_t>(m) << 8) | static_cast<unsigned>(c * 4 + r));
                p.number = static_cast<unsigned>(n);
                bulk_->Send(RenderPlateFrame(light_, model_.Limits(), p, Plate().Seed()));
                return "Ok";
            }
        }
    }
    return "Error";
}

std::string PlateOptics::WellValuesBlock(long part) {
    if (!last_ || part < 0 || part >= PartsPerPlate(kind_)) return "Error";
    // The picture measured over the stored geometry, as a run measurement is.
    const std::vector<std::uint16_t> values = Measure(last_->channel, last_->wellValues, last_->dark);
    // Values start at byte 128, two bytes per well, and wells without a value stay zero. On a
    // 384-well plate, well 100 is entry 4 of part 1, at byte 136.
    Block b{};
    const int per = WellsPerPart(kind_);
    for (int w = 0; w < per; ++w) {
        const std::size_t well = static_cast<std::size_t>(part * per + w);
        if (well < values.size()) PutU16(&b[static_cast<std::size_t>(128 + 2 * w)], values[well]);
    }
    bulk_->Send(Bytes(b.begin(), b.end()));
    return "Ok";
}

std::string PlateOptics::SetExposures(const CommandText& cmd) {
    const auto c = cmd.Int(0), n = cmd.Int(1), e1 = cmd.Int(2), e2 = cmd.Int(3);
    // Both exposure values are required even when fewer are used. A count of 0 switches the
    // channel off.
    if (!c || !n || !e1 || !e2 || *c < 0 || *c > 4 || *n < 0 || *n > 2 || *e1 < 0 || *e2 < 0 || *e1 > 65535 || *e2 > 65535) {
        return "Error";
    }
    ChannelEntry& e = params_.Channel(static_cast<int>(*c));
    e.exposures = static_cast<int>(*n);
    e.exposureUnits[0] = static_cast<int>(*e1);
    e.exposureUnits[1] = static_cast<int>(*e2);
    return "Ok";
}

std::optional<std::string> PlateOptics::Handle(const CommandText& cmd, double now) {
    AdvanceTo(now);
    const std::string& w = cmd.word;
    if (w == "FVER" || w == "fver") return settings_.version;
    if (w == "FHW") return settings_.hardware;
    if (w == "CEV") {
        bulk_->DiscardPending();
        return "Ok";
    }
    if (w == "FCGET" || w == "TBCK") return "Ok";
    if (w == "FLCFG") {
        const auto c = cmd.Int(0);
        if (!c || *c < 0 || *c > 4) return "?";
        return ((fitted_ >> *c) & 1U) ? "1 1" : "0 0";
    }
    if (w == "FPGET") {
        // No argument means block 0, while an argument that gives no number becomes -1 and is
        // refused.
        const long n = cmd.args.empty() ? 0 : cmd.Int(0).value_or(-1);
        if (n < 0 || n >= params_.BlockCount()) return "Error";
        const Block b = params_.EncodeBlock(static_cast<int>(n));
        bulk_->Send(Bytes(b.begin(), b.end()));
        return "Ok";
    }
    if (w == "FN") return std::to_string(store_.Count());
    if (w == "FDB") {
        const auto m = cmd.Int(0), c = cmd.Int(1), p = cmd.Int(2);
        if (!m || !c || !p) return "Error";
        const auto block = store_.PlateBlock(static_cast<int>(*m), static_cast<int>(*c), static_cast<int>(*p));
        if (!block) return "Error";
        bulk_->Send(Bytes(block->begin(), block->end()));
        return "Ok";
    }
    if (w == "FMODE") {
        if (cmd.args.empty()) return pictureMode_ ? "1" : "0";
        pictureMode_ = cmd.Int(0).value_or(0) != 0;
        // Leaving picture mode empties the whole queue, including captures the host requested; the
        // last fetched picture remains.
        if (!pictureMode_) pictures_.clear();
        return "Ok";
    }
    if (w == "FPIC") return Picture();
    if (w == "FRDP") return ArchivedPicture(cmd.Int(0).value_or(-1));
    if (w == "FFD") return WellValuesBlock(cmd.args.empty() ? 0 : cmd.Int(0).value_or(-1));
    // These settings affect live pictures only, not the channel entries a run measures with.
    // Brightness counts against 200, so "FLT 100" halves the scale.
    if (w == "FLED" || w == "FEXP" || w == "FLT") {
        const auto v = cmd.Int(0);
        if (!v || *v < 0) return "Error";
        (w == "FLED" ? led_ : w == "FEXP" ? exposureUnits_ : brightness_) = static_cast<int>(*v);
        return "Ok";
    }
    if (w == "FCEXP") return SetExposures(cmd);
    if (w == "FPSAVE") {
        SaveParameters();
        return "Ok";
    }
    if (w == "FXY") {
        const auto i = cmd.Int(0), x = cmd.Int(1), y = cmd.Int(2);
        return i && x && y && params_.SetWell(static_cast<int>(*i), static_cast<int>(*x), static_cast<int>(*y)) ? "Ok" : "Error";
    }
    if (w == "FSZ") {
        const auto rx = cmd.Int(0), ry = cmd.Int(1);
        return rx && ry && params_.SetRadii(static_cast<int>(*rx), static_cast<int>(*ry)) ? "Ok" : "Error";
    }
    if (w == "FMWR") {
        const auto a = cmd.Int(0), v = cmd.Hex(1);
        if (!a || !v) return "mem write error";
        // Only the low 16 bits are kept, so hex 12345 reads back as 2345, and the four-digit
        // format below always suffices.
        testMemory_[static_cast<int>(*a)] = static_cast<unsigned>(*v) & 0xFFFF;
        return "mem write OK";
    }
    if (w == "FMRD") {
        const auto a = cmd.Int(0);
        if (!a) return "?";
        char buf[32];
        // An address never written reads as 0000, because the map creates a zero entry on access.
        std::snprintf(buf, sizeof buf, "mem %ld %04X", *a, testMemory_[static_cast<int>(*a)]);
        return buf;
    }
    if (w == "DPIC") {
        // The flag is read when a measurement is made, so measurements already stored keep their
        // own setting.
        keepFrames_ = cmd.Int(0).value_or(0) != 0;
        return "Ok";
    }
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (w.rfind("err_Optical", 0) == 0) return "Ok";
    return std::nullopt;
}

}  // namespace lumora::instrument
