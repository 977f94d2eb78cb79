// The optics controller's own calibration: well centres in the camera picture, spot radii,
// per-channel filter position, projector, brightness, exposures and image offsets. Kept as
// the blocks the host reads ("FPGET"; "FPAR" on the 32-position instrument) and changed by
// the commands of the exposure and geometry forms.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "instrument/byte_block.h"
#include "instrument/plate_kind.h"

namespace lumora::instrument {

constexpr int kChannels = 5;  // Fam, Hex, Rox, Cy5, Cy5.5
constexpr double kExposureUnitMs = 0.308;
constexpr double kExposureUnitMsV4 = 0.154;                 // the 640 x 480 optics
constexpr int kFrameWidth = 752, kFrameHeight = 292;       // plate instruments, after the host's crop
constexpr int kRawFrameWidth = 825, kRawFrameHeight = 312;  // as the camera sends it
constexpr int kFrameV4Width = 640, kFrameV4Height = 480;    // the 640 x 480 optics, sent as they are
constexpr int kFrame32Width = 704, kFrame32Height = 256;    // 32-position instrument

struct ChannelEntry {
    int filterPosition = 0;
    int exposures = 2;      // exposures taken per measurement; 0 = channel off
    int brightness = 200;
    int projector = 0;      // 0-based LED
    std::array<int, 4> exposureUnits{};  // plate: units of 0.308 ms, 0.154 ms on the 640 x 480 optics (two used);
                                         // 32-position: steps of 40 ms
};

struct WellPoint {
    int x = 0;  // raw camera column (plate) / instrument X (32-position)
    int y = 0;  // raw camera row (plate) / instrument Y (32-position)
};

// A well's ellipse in the camera picture: centre column and row (row 0 at the top; the
// 32-position picture in the host's orientation) and the semi-axes.
struct PictureSpot {
    double x = 0.0, y = 0.0;
    double rx = 0.0, ry = 0.0;
    bool operator==(const PictureSpot&) const = default;
};

class OpticalParameters {
public:
    // Factory calibration of a fresh instrument of the kind; `opticsV4` for the 640 x 480
    // optics (plate instruments only): no crop, no channel offsets, exposure unit 0.154 ms.
    static OpticalParameters Factory(PlateKind kind, unsigned fittedChannels, bool opticsV4 = false);

    PlateKind Kind() const { return kind_; }
    bool OpticsV4() const { return v4_; }
    double ExposureUnitMs() const { return v4_ ? kExposureUnitMsV4 : kExposureUnitMs; }
    // Size of the camera picture as the instrument sends it.
    int PictureWidth() const;
    int PictureHeight() const;
    int Rx() const { return rx_; }
    int Ry() const { return ry_; }
    const ChannelEntry& Channel(int c) const { return channels_[static_cast<std::size_t>(c)]; }
    ChannelEntry& Channel(int c) { return channels_[static_cast<std::size_t>(c)]; }
    // Image offset of a channel: rows down (the instrument's vertical direction) and columns right.
    int OffsetRows(int c) const { return offsets_[static_cast<std::size_t>(c)][0]; }
    int OffsetColumns(int c) const { return offsets_[static_cast<std::size_t>(c)][1]; }
    // Plate instruments: raw camera position of a well. 32-position: instrument entry of half h.
    WellPoint Well(int index) const { return wells_[static_cast<std::size_t>(index)]; }
    WellPoint Entry32(int half, int entry) const { return wells_[static_cast<std::size_t>(half * 32 + entry)]; }
    // Exposure in ms of exposure r of channel c as the instrument applies it.
    double ExposureMs(int c, int r) const;
    // The measuring ellipse of every well in the picture of channel c: the well's centre with
    // the channel's image offset, the spot radii scaled by `scale`.
    std::vector<PictureSpot> Spots(int c, double scale = 1.0) const;

    // "FXY w x y", "FSZ rx ry" (plate) and "FXY h e x y", "FSZ h rx ry" (32-position).
    bool SetWell(int index, int x, int y);
    bool SetEntry32(int half, int entry, int x, int y);
    bool SetRadii(int rx, int ry);

    int BlockCount() const { return PartsPerPlate(kind_); }
    Block EncodeBlock(int n) const;      // "FPGET" blocks of plate instruments
    Bytes EncodeBulk() const;            // the 272-byte "FPAR" answer
    // Persisted form; Decode throws std::runtime_error naming what is wrong.
    Bytes Serialize() const;
    static OpticalParameters Deserialize(PlateKind kind, bool opticsV4, const Bytes& bytes);

private:
    PlateKind kind_ = PlateKind::Wells96;
    bool v4_ = false;
    int rx_ = 0, ry_ = 0;
    std::array<ChannelEntry, kChannels> channels_{};
    std::array<std::array<int, 2>, kChannels> offsets_{};
    std::vector<WellPoint> wells_;
};

}  // namespace lumora::instrument
