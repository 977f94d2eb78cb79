/*
 * Turns stored measurements into the blocks a host reads and into a byte stream that can be loaded
 * again. PlateBlock and Line are two views of the same items: one addresses a measurement, channel
 * and part, the other a running line number over all measurements. Both return nothing when the
 * address does not exist. Serialize and Deserialize go through Writer and Reader, and must list
 * the fields in the same order because the stream carries no field names.
 */
#include "instrument/measurement_store.h"

#include <stdexcept>

namespace lumora::instrument {

namespace {

constexpr std::uint32_t kMeasureMagic = 0x56780000;

}  // namespace

// Header fields fill the first 30 bytes and readings start at byte 128. Each exposure has room for
// 96 two-byte values, so exposure 0 begins at 128, exposure 1 at 320, and the two end exactly at
// 512. WellsPerPart must therefore not exceed 96.
std::optional<Block> MeasurementStore::PlateBlock(int measurement, int channel, int part) const {
    if (measurement < 0 || measurement >= Count() || channel < 0 || channel > 4) return std::nullopt;
    if (part < 0 || part >= PartsPerPlate(kind_)) return std::nullopt;
    const StoredMeasurement& m = At(measurement);
    const ChannelReadings& ch = m.channels[static_cast<std::size_t>(channel)];
    // A channel that was not measured counts as absent, not as a block of zeros.
    if (ch.exposures == 0) return std::nullopt;
    Block b{};
    const int perPart = WellsPerPart(kind_);
    PutU32(&b[0], kMeasureMagic);
    PutU16(&b[4], static_cast<unsigned>(measurement));
    PutU16(&b[6], static_cast<unsigned>(part));
    PutU16(&b[8], static_cast<unsigned>(perPart));
    PutS16(&b[10], m.kind);
    PutS16(&b[12], m.block);
    PutS16(&b[14], m.cycle);
    PutS16(&b[16], channel);
    PutU16(&b[18], static_cast<unsigned>(ch.exposures));
    PutS16(&b[20], ch.dark[0]);
    PutU16(&b[22], static_cast<unsigned>(ch.exposureUnits[0]));
    // With a single exposure the second dark level repeats the first.
    PutS16(&b[24], ch.exposures > 1 ? ch.dark[1] : ch.dark[0]);
    PutU16(&b[26], static_cast<unsigned>(ch.exposureUnits[1]));
    PutS16(&b[28], m.temperature);
    // A block has room for two exposures; a third or fourth is not sent in this form.
    for (int n = 0; n < ch.exposures && n < 2; ++n) {
        const auto& values = ch.values[static_cast<std::size_t>(n)];
        for (int w = 0; w < perPart; ++w) {
            // Parts cut the plate into consecutive runs: with 96 wells per part, entry 5 of part 1
            // is well 101. Entries past the end of the readings stay zero.
            const std::size_t well = static_cast<std::size_t>(part * perPart + w);
            if (well >= values.size()) break;
            PutU16(&b[static_cast<std::size_t>(128 + 2 * (n * 96 + w))], values[well]);
        }
    }
    return b;
}

// Counts channels 0 and 1, the two that Line serves, so valid line numbers run from 0 to this
// value less one.
int MeasurementStore::Lines() const {
    int n = 0;
    for (const auto& m : items_) n += m.channels[0].exposures + m.channels[1].exposures;
    return n;
}

std::optional<Bytes> MeasurementStore::Line(int line) const {
    if (line < 0) return std::nullopt;
    for (const auto& m : items_) {
        const int hex = m.channels[1].exposures;
        const int fam = m.channels[0].exposures;
        if (line >= hex + fam) {
            line -= hex + fam;
            continue;
        }
        // Hex comes first and is the instrument's channel 0.
        const int instrumentChannel = line < hex ? 0 : 1;
        const int r = line < hex ? line : line - hex;
        // The store keeps Fam at 0 and Hex at 1, the reverse of the instrument's numbering.
        const ChannelReadings& ch = m.channels[instrumentChannel == 0 ? 1 : 0];
        Bytes b(72, 0);
        b[0] = static_cast<std::uint8_t>(ch.exposureUnits[static_cast<std::size_t>(r)]);
        // Bit 0 is the instrument's channel, bits 2 to 4 the kind and bits 5 and 6 the exposure.
        // Kind 3, exposure 2, Fam gives 12 + 64 + 1 = 77.
        b[1] = static_cast<std::uint8_t>(((m.kind & 7) << 2) | ((r & 3) << 5) | instrumentChannel);
        PutU16(&b[2], static_cast<unsigned>(ch.dark[static_cast<std::size_t>(r)]));
        PutU16(&b[4], static_cast<unsigned>(m.block));
        PutU16(&b[6], static_cast<unsigned>(m.cycle));
        const auto& values = ch.values[static_cast<std::size_t>(r)];
        for (int i = 0; i < 32; ++i) {
            // Within each group of eight the instrument sends its positions in reverse.
            const int pos = (i / 8) * 8 + 7 - (i % 8);
            // Entry 0 carries position 7 and entry 31 position 24. The 32 values fill bytes 8 to
            // 71.
            if (static_cast<std::size_t>(pos) < values.size()) PutU16(&b[static_cast<std::size_t>(8 + 2 * i)], values[static_cast<std::size_t>(pos)]);
        }
        return b;
    }
    return std::nullopt;
}

namespace {

// Writes the low byte first whatever the machine's own order. Negative numbers pass through the
// unsigned cast and come back unchanged from Reader::I32.
class Writer {
public:
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
    }
    void I32(int v) { U32(static_cast<std::uint32_t>(v)); }
    void U16(unsigned v) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    Bytes out;
};

// Holds a reference to the bytes, not a copy, so they must outlive the reader.
class Reader {
public:
    explicit Reader(const Bytes& b) : bytes(b) {}
    std::uint32_t U32() {
        Need(4);
        const std::uint32_t v = GetU32(&bytes[at]);
        at += 4;
        return v;
    }
    int I32() { return static_cast<int>(U32()); }
    unsigned U16() {
        Need(2);
        const unsigned v = GetU16(&bytes[at]);
        at += 2;
        return v;
    }
    // Has to run before each access: it throws while the position is still inside the data, so a
    // truncated stream ends in an error and not in a read past the end.
    void Need(std::size_t n) const {
        if (at + n > bytes.size()) throw std::runtime_error("the measurements end early");
    }
    const Bytes& bytes;
    std::size_t at = 0;
};

}  // namespace

// Writes every channel's exposure count, zero included, but the details of used exposures only.
// The light spots are left out. A change to the order or the fields needs the same change in
// Deserialize.
Bytes MeasurementStore::Serialize() const {
    Writer w;
    w.U32(0x31534D4C);  // "LMS1"
    w.I32(static_cast<int>(kind_));
    w.I32(Count());
    for (const auto& m : items_) {
        w.I32(m.kind);
        w.I32(m.block);
        w.I32(m.cycle);
        w.I32(m.temperature);
        w.I32(m.framesKept ? 1 : 0);
        for (const auto& ch : m.channels) {
            w.I32(ch.exposures);
            for (int r = 0; r < ch.exposures; ++r) {
                w.I32(ch.exposureUnits[static_cast<std::size_t>(r)]);
                w.I32(ch.dark[static_cast<std::size_t>(r)]);
                const auto& values = ch.values[static_cast<std::size_t>(r)];
                w.I32(static_cast<int>(values.size()));
                for (const std::uint16_t v : values) w.U16(v);
            }
        }
    }
    // out is a member of a local, which a plain return would copy; the move avoids that.
    return std::move(w.out);
}

// Checks the mark and the plate kind before anything else, then rebuilds the measurements one by
// one. The store is returned only when the whole stream fits, so a caller gets no half-read
// result.
MeasurementStore MeasurementStore::Deserialize(PlateKind kind, const Bytes& bytes) {
    Reader r(bytes);
    if (r.U32() != 0x31534D4C) throw std::runtime_error("not a measurement file");
    if (r.I32() != static_cast<int>(kind)) throw std::runtime_error("the measurements belong to another plate kind");
    MeasurementStore store(kind);
    const int count = r.I32();
    const int tubes = GeometryOf(kind).Tubes();
    // No memory is reserved from the count. One that is too large runs into the reader's end
    // check.
    if (count < 0) throw std::runtime_error("the measurement count is negative");
    for (int i = 0; i < count; ++i) {
        StoredMeasurement m;
        m.kind = r.I32();
        m.block = r.I32();
        m.cycle = r.I32();
        m.temperature = r.I32();
        m.framesKept = r.I32() != 0;
        for (auto& ch : m.channels) {
            ch.exposures = r.I32();
            // The per-exposure arrays have four places, so this test must come before the loop
            // that indexes them.
            if (ch.exposures < 0 || ch.exposures > 4) throw std::runtime_error("measurement " + std::to_string(i) + " has a bad exposure count");
            for (int e = 0; e < ch.exposures; ++e) {
                ch.exposureUnits[static_cast<std::size_t>(e)] = r.I32();
                ch.dark[static_cast<std::size_t>(e)] = r.I32();
                const int n = r.I32();
                // Each exposure must cover the whole plate. Testing before the resize also keeps a
                // damaged number from asking for a huge allocation.
                if (n != tubes) throw std::runtime_error("measurement " + std::to_string(i) + " holds " + std::to_string(n) + " wells");
                auto& values = ch.values[static_cast<std::size_t>(e)];
                values.resize(static_cast<std::size_t>(n));
                for (auto& v : values) v = static_cast<std::uint16_t>(r.U16());
            }
        }
        store.Add(std::move(m));
    }
    // Leftover bytes mean the stream and the fields read from it do not agree.
    if (r.at != bytes.size()) throw std::runtime_error("the measurements carry trailing bytes");
    return store;
}

}  // namespace lumora::instrument
