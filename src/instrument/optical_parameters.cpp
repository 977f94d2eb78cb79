/*
 * Holds where each well lies in the camera picture and how each channel is exposed, and converts
 * this to the forms the host and the storage use. Factory computes a starting set from the plate
 * geometry; the setters change it within limits. EncodeBlock and EncodeBulk produce the layouts
 * sent to the host, while Serialize and Deserialize keep the full state. On the 32-position
 * instrument the points form two halves in reversed groups of eight with X mirrored, and the
 * methods that deal with positions have to undo that.
 */
#include "instrument/optical_parameters.h"

#include <cmath>
#include <stdexcept>

namespace lumora::instrument {

namespace {

constexpr std::uint32_t kParameterMagic = 0x12340000;
constexpr int kTopCrop = 5;

// Picture columns to the left of the part the host keeps; AreaOf uses it as the plate's left edge.
int LeftCrop(PlateKind kind) { return kind == PlateKind::Wells48 || kind == PlateKind::Wells192 ? 7 : 66; }

// Where the plate lies in the picture: left, top, width and height in picture pixels. The
// 825 x 312 camera sees the plate over the part the host keeps; the 640 x 480 camera sees it
// with a dark margin, the bottom rows (where a stored picture's record goes) left clear.
struct PlateArea {
    int left, top, width, height;
};

PlateArea AreaOf(PlateKind kind, bool v4) {
    if (!IsPlateInstrument(kind)) return {0, 0, kFrame32Width, kFrame32Height};
    if (v4) return {32, 24, 576, 368};
    return {LeftCrop(kind), kTopCrop, kFrameWidth, kFrameHeight};
}

}  // namespace

// Spreads the wells evenly over the plate's area and fills each channel with default exposures.
// Bit c of fittedChannels says whether channel c is present; this matters on the plate kinds
// alone.
OpticalParameters OpticalParameters::Factory(PlateKind kind, unsigned fittedChannels, bool opticsV4) {
    OpticalParameters p;
    p.kind_ = kind;
    const bool plate = IsPlateInstrument(kind);
    // The request for the newer optics is ignored on the 32-position instrument, so v4_ implies a
    // plate kind everywhere else.
    p.v4_ = opticsV4 && plate;
    const PlateGeometry g = GeometryOf(kind);
    const PlateArea area = AreaOf(kind, p.v4_);
    const double pitchX = static_cast<double>(area.width) / g.columns;
    const double pitchY = static_cast<double>(area.height) / g.rows;
    // The radii are 28 percent of the well spacing, cut to whole pixels: a spacing of 48 gives 13.
    // Neighbouring spots therefore do not touch.
    p.rx_ = static_cast<int>(pitchX * 0.28);
    p.ry_ = static_cast<int>(pitchY * 0.28);
    const double unit = p.ExposureUnitMs();
    for (int c = 0; c < kChannels; ++c) {
        ChannelEntry& e = p.channels_[static_cast<std::size_t>(c)];
        const bool fitted = (fittedChannels >> c) & 1U;
        e.filterPosition = c + 1;
        e.projector = c;
        e.brightness = 200;
        if (plate) {
            // Zero exposures marks a channel that is not fitted, although its exposure times are
            // filled in all the same.
            e.exposures = fitted ? 2 : 0;
            // Exposures of 600 and 150 ms in whole units, rounded down. With a unit of 0.308 ms
            // these are 1948 and 487.
            e.exposureUnits = {static_cast<int>(600 / unit), static_cast<int>(150 / unit), 0, 0};
            // Each channel's picture sits a few pixels away from the geometry's own; the
            // 640 x 480 optics brings every channel onto the same picture.
            if (!p.v4_) p.offsets_[static_cast<std::size_t>(c)] = {c - 2, 2 * c - 4};
        } else {
            // Fam and Hex get four exposures each. In steps of 40 ms the units stand for 600, 320,
            // 160 and 80 ms.
            e.exposures = c < 2 ? 4 : 0;
            e.exposureUnits = {15, 8, 4, 2};
        }
    }
    if (plate) {
        for (int r = 0; r < g.rows; ++r) {
            for (int col = 0; col < g.columns; ++col) {
                // The half step puts the point in the middle of its cell: with a spacing of 48 and
                // a left edge of 32, column 0 lies at 24 + 32 = 56.
                const int x = static_cast<int>(std::lround((col + 0.5) * pitchX));
                const int row = static_cast<int>(std::lround((r + 0.5) * pitchY));
                // Filled row by row, so a well's index is its row times the number of columns plus
                // its column.
                p.wells_.push_back({x + area.left, row + area.top});
            }
        }
    } else {
        // Two halves (instrument channel 0 is Hex, 1 Fam) of 32 entries, each group of eight
        // positions stored in reverse; the picture is mirrored left to right.
        p.wells_.resize(64);
        for (int h = 0; h < 2; ++h) {
            for (int pos = 0; pos < 32; ++pos) {
                // Position 0 goes to entry 7 and position 8 to entry 15. The formula is its own
                // inverse, which is why Spots can use it unchanged to look a position up.
                const int entry = (pos / 8) * 8 + 7 - (pos % 8);
                const int col = pos % g.columns, r = pos / g.columns;
                // The Hex half is shifted by two pixels before the mirroring below.
                const int xProg = static_cast<int>(std::lround((col + 0.5) * pitchX)) + (h == 0 ? 2 : 0);
                const int rowFromTop = static_cast<int>(std::lround((r + 0.5) * pitchY));
                p.wells_[static_cast<std::size_t>(h * 32 + entry)] = {kFrame32Width - xProg, rowFromTop};
            }
        }
    }
    return p;
}

int OpticalParameters::PictureWidth() const {
    if (!IsPlateInstrument(kind_)) return kFrame32Width;
    return v4_ ? kFrameV4Width : kRawFrameWidth;
}

int OpticalParameters::PictureHeight() const {
    if (!IsPlateInstrument(kind_)) return kFrame32Height;
    return v4_ ? kFrameV4Height : kRawFrameHeight;
}

// The same stored number means different times on the two families, so callers should come here
// instead of multiplying themselves.
double OpticalParameters::ExposureMs(int c, int r) const {
    const int units = Channel(c).exposureUnits[static_cast<std::size_t>(r)];
    return IsPlateInstrument(kind_) ? units * ExposureUnitMs() : units * 40.0;
}

// Returns the spots in well or position order, in picture pixels. A negative channel gives the
// plate's own points without a channel offset. The scale changes the radii and leaves the centres
// where they are.
std::vector<PictureSpot> OpticalParameters::Spots(int c, double scale) const {
    std::vector<PictureSpot> out;
    const double rx = rx_ * scale, ry = ry_ * scale;
    if (IsPlateInstrument(kind_)) {
        const int dr = c >= 0 ? OffsetRows(c) : 0, dc = c >= 0 ? OffsetColumns(c) : 0;
        const int tubes = GeometryOf(kind_).Tubes();
        for (int w = 0; w < tubes; ++w) out.push_back({static_cast<double>(Well(w).x + dc), static_cast<double>(Well(w).y + dr), rx, ry});
        return out;
    }
    // Half 0 of the geometry is the Hex picture, half 1 the Fam picture; the instrument's X
    // runs from the right.
    const int half = c == 1 ? 0 : 1;
    for (int pos = 0; pos < 32; ++pos) {
        const WellPoint e = Entry32(half, (pos / 8) * 8 + 7 - (pos % 8));
        // Takes the mirroring back, so the X returned here runs from the left.
        out.push_back({static_cast<double>(kFrame32Width - e.x), static_cast<double>(e.y), rx, ry});
    }
    return out;
}

// Points outside the picture are refused, not moved to its edge, and the old point is kept. A true
// result means the change was made.
bool OpticalParameters::SetWell(int index, int x, int y) {
    if (!IsPlateInstrument(kind_) || index < 0 || index >= GeometryOf(kind_).Tubes()) return false;
    if (x < 0 || x >= PictureWidth() || y < 0 || y >= PictureHeight()) return false;
    wells_[static_cast<std::size_t>(index)] = {x, y};
    return true;
}

bool OpticalParameters::SetEntry32(int half, int entry, int x, int y) {
    if (IsPlateInstrument(kind_) || half < 0 || half > 1 || entry < 0 || entry > 31) return false;
    // X may equal the full width, because a point at the left edge is stored as the width minus 0.
    if (x < 0 || x > kFrame32Width || y < 0 || y > kFrame32Height) return false;
    wells_[static_cast<std::size_t>(half * 32 + entry)] = {x, y};
    return true;
}

// Either both radii change or neither. The upper limit also lets each fit the single byte it gets
// in EncodeBulk.
bool OpticalParameters::SetRadii(int rx, int ry) {
    if (rx < 1 || ry < 1 || rx > 127 || ry > 127) return false;
    rx_ = rx;
    ry_ = ry;
    return true;
}

// Each block carries 96 points of four bytes from byte 128 to its end, and block 0 also has the
// settings in front of them. Well 96 is thus the first point of block 1. Points past the last tube
// stay zero; n must not be negative.
Block OpticalParameters::EncodeBlock(int n) const {
    Block b{};
    if (n == 0) {
        PutU32(&b[0], kParameterMagic);
        for (int c = 0; c < kChannels; ++c) {
            const ChannelEntry& e = Channel(c);
            // Channel entries are 12 bytes long, starting at byte 8. Bytes 4 to 7 of each stay
            // zero, and the two exposure times follow them.
            std::uint8_t* at = &b[static_cast<std::size_t>(8 + 12 * c)];
            at[0] = static_cast<std::uint8_t>(e.filterPosition);
            at[1] = static_cast<std::uint8_t>(e.exposures);
            at[2] = static_cast<std::uint8_t>(e.brightness);
            at[3] = static_cast<std::uint8_t>(e.projector);
            PutU16(at + 8, static_cast<unsigned>(e.exposureUnits[0]));
            PutU16(at + 10, static_cast<unsigned>(e.exposureUnits[1]));
            // Offsets take one byte each, so a negative one is sent in two's complement: -4
            // becomes 0xFC.
            b[static_cast<std::size_t>(108 + 2 * c)] = static_cast<std::uint8_t>(OffsetRows(c));
            b[static_cast<std::size_t>(109 + 2 * c)] = static_cast<std::uint8_t>(OffsetColumns(c));
        }
        PutS16(&b[104], rx_);
        PutS16(&b[106], ry_);
    }
    const int tubes = GeometryOf(kind_).Tubes();
    for (int w = 0; w < 96; ++w) {
        const int index = n * 96 + w;
        if (index >= tubes) break;
        PutS16(&b[static_cast<std::size_t>(128 + 4 * w)], wells_[static_cast<std::size_t>(index)].x);
        PutS16(&b[static_cast<std::size_t>(130 + 4 * w)], wells_[static_cast<std::size_t>(index)].y);
    }
    return b;
}

// The 32-position layout: radii at bytes 2 and 4, exposure times of both channels in turn from 6,
// all X values from 16 and all Y values from 144. Each half takes 64 bytes per coordinate, which
// ends the data exactly at 272. It needs the 64 points of this instrument kind.
Bytes OpticalParameters::EncodeBulk() const {
    Bytes b(272, 0);
    b[2] = static_cast<std::uint8_t>(rx_);
    b[4] = static_cast<std::uint8_t>(ry_);
    for (int r = 0; r < 4; ++r) {
        // Instrument channel 0 is the host's Hex (1), instrument channel 1 its Fam (0).
        b[static_cast<std::size_t>(6 + 2 * r)] = static_cast<std::uint8_t>(Channel(1).exposureUnits[static_cast<std::size_t>(r)]);
        b[static_cast<std::size_t>(7 + 2 * r)] = static_cast<std::uint8_t>(Channel(0).exposureUnits[static_cast<std::size_t>(r)]);
    }
    for (int h = 0; h < 2; ++h) {
        for (int i = 0; i < 32; ++i) {
            // Entries go out in stored order, so the reversed groups and the mirrored X reach the
            // host as they are.
            PutU16(&b[static_cast<std::size_t>(16 + 64 * h + 2 * i)], static_cast<unsigned>(Entry32(h, i).x));
            PutU16(&b[static_cast<std::size_t>(144 + 64 * h + 2 * i)], static_cast<unsigned>(Entry32(h, i).y));
        }
    }
    return b;
}

// Unlike the blocks for the host, this keeps all four exposure times and full 32-bit values, so
// nothing is cut. Deserialize reads the same sequence.
Bytes OpticalParameters::Serialize() const {
    // "LOP4" marks the parameters of the 640 x 480 optics.
    Bytes out{'L', 'O', 'P', static_cast<std::uint8_t>(v4_ ? '4' : '1')};
    auto put = [&](int v) {
        // The unsigned cast lets negative offsets be split into bytes, low byte first.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF));
    };
    put(static_cast<int>(kind_));
    put(rx_);
    put(ry_);
    for (int c = 0; c < kChannels; ++c) {
        const ChannelEntry& e = Channel(c);
        put(e.filterPosition);
        put(e.exposures);
        put(e.brightness);
        put(e.projector);
        for (const int u : e.exposureUnits) put(u);
        put(OffsetRows(c));
        put(OffsetColumns(c));
    }
    put(static_cast<int>(wells_.size()));
    for (const WellPoint& w : wells_) {
        put(w.x);
        put(w.y);
    }
    return out;
}

// Rebuilds the parameters and throws at the first thing that does not match the given kind and
// optics. Nothing partly read is returned.
OpticalParameters OpticalParameters::Deserialize(PlateKind kind, bool opticsV4, const Bytes& bytes) {
    // Reading starts behind the four bytes of the mark, which are tested below before the first
    // get().
    std::size_t at = 4;
    auto get = [&]() -> int {
        if (at + 4 > bytes.size()) throw std::runtime_error("the optical parameters end early");
        const std::uint32_t v = GetU32(&bytes[at]);
        at += 4;
        return static_cast<int>(v);
    };
    if (bytes.size() < 4 || bytes[0] != 'L' || bytes[1] != 'O' || bytes[2] != 'P' || (bytes[3] != '1' && bytes[3] != '4')) {
        throw std::runtime_error("not an optical parameter file");
    }
    const bool v4 = opticsV4 && IsPlateInstrument(kind);
    // The last character of the mark has to agree with the optics in use, since the points are
    // pixels of one picture size and make no sense in the other.
    if ((bytes[3] == '4') != v4) {
        throw std::runtime_error(std::string("the optical parameters belong to the ") + (v4 ? "825 x 312" : "640 x 480") +
                                 " optics, not to this instrument's");
    }
    OpticalParameters p;
    p.kind_ = kind;
    p.v4_ = v4;
    if (get() != static_cast<int>(kind)) throw std::runtime_error("the optical parameters belong to another plate kind");
    p.rx_ = get();
    p.ry_ = get();
    for (int c = 0; c < kChannels; ++c) {
        ChannelEntry& e = p.channels_[static_cast<std::size_t>(c)];
        e.filterPosition = get();
        e.exposures = get();
        e.brightness = get();
        e.projector = get();
        for (int& u : e.exposureUnits) u = get();
        // Braces evaluate from left to right, so the row offset is read before the column offset,
        // as Serialize wrote them.
        p.offsets_[static_cast<std::size_t>(c)] = {get(), get()};
    }
    const int count = get();
    const int want = IsPlateInstrument(kind) ? GeometryOf(kind).Tubes() : 64;
    // Later code indexes the points by well or entry without asking how many there are, so the
    // number must be exact.
    if (count != want) throw std::runtime_error("the optical parameters hold " + std::to_string(count) + " wells, not " + std::to_string(want));
    for (int i = 0; i < count; ++i) {
        const int x = get();
        p.wells_.push_back({x, get()});
    }
    // Bytes left over show that the content was not what the fields above took it for.
    if (at != bytes.size()) throw std::runtime_error("the optical parameters carry trailing bytes");
    return p;
}

}  // namespace lumora::instrument
