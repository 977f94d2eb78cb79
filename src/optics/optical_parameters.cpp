/*
 * Reads an instrument's optical parameters into an OpticsTables and decides whether they are
 * plausible. ReadOpticalParameters fetches 512-byte blocks from a plate instrument,
 * StoreOpticalBlock converts them into picture coordinates, and checks then set bits in
 * OpticsCheckFlags; the 32-position kind goes through ReadOpticalParametersBulk to the exposure
 * and geometry checks. Values are stored before they are checked, so a refused read leaves its
 * numbers in the table, and the flags and the return value tell what became of it.
 * FramePlacementOf supplies the frame size, crops and exposure unit for the block conversion and
 * the frame size for the geometry check. Channel configuration and calibration coefficients are
 * separate exchanges.
 */
#include "optics/optical_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "shell/analysis_items.h"
#include "shell/language_file.h"
#include "shell/preferences.h"
#include "shell/well_names.h"

namespace lumora {

namespace {

// Low byte first, with the sign restored by the cast: 0xFE 0xFF gives -2, where U16 gives 65534.
// Neither tests the index; the callers stay inside their fixed-size blocks.
int S16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8));
}
unsigned U16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
int S8(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::int8_t>(b[at]); }

// A block carries 96 centres, so 4 blocks make 384 and 2 make 192.
int BlockCount(int deviceType) { return deviceType == 1 ? 4 : deviceType == kDeviceType192 ? 2 : 1; }

void Report(const OpticsMessage& message, bool error, const std::string& caption, const std::string& text) {
    if (message) message(error, caption, text);
}

}  // namespace

// One table shared by all callers, built on the first call. The reference goes out without a lock,
// so code on different threads has to agree on who writes.
OpticsTables& Optics() {
    static OpticsTables tables;
    return tables;
}

OpticsContext OpticsContextOf(InstrumentLink& link) {
    const TMainFormState& m = link.MainFormState();
    const InstrumentState& s = link.State();
    return {m.DeviceType, m.TubeCount, m.PlateRows, m.PlateColumns, s.OpticsV4, s.OpticsVersion, ActiveChannelMask,
            ExposureCount};
}

bool CheckExposures(const OpticsContext& c, const std::array<std::array<int, 5>, 4>& exposure) {
    // The margin of 1e-9 keeps a version of 3.09 from failing by a rounding error. From there on
    // exposures may start at 1, before that at 10.
    const int minimum = c.OpticsVersion >= 3.09 - 1e-9 ? 1 : 10;
    // The 32-position kind is checked for as many rows as there are exposure repeats, at most the
    // table's 4; the others use the two rows that StoreOpticalBlock fills.
    const int rows = c.DeviceType == kDeviceType32 ? std::clamp(c.ExposureRepeats, 1, 4) : 2;
    for (int channel = 0; channel < 5; ++channel) {
        if (!((c.ActiveChannelMask >> channel) & 1)) continue;
        for (int r = 0; r < rows; ++r) {
            const int e = exposure[r][channel];
            if (e > 10000 || e < minimum) return false;
        }
    }
    return true;
}

bool CheckChannelOffsets(const OpticsContext& c, const std::array<std::array<int, 2>, 5>& offset) {
    for (int channel = 0; channel < 5; ++channel) {
        if (!((c.ActiveChannelMask >> channel) & 1)) continue;
        if (std::abs(offset[channel][0]) > 30 || std::abs(offset[channel][1]) > 20) return false;
    }
    return true;
}

// In order: width, height, top crop, left crop, exposure unit. The crops match CropFrame825x312,
// since centres and picture must be cut alike. The 32-position kind is tested first, so OpticsV4
// has no say there.
FramePlacement FramePlacementOf(const OpticsContext& c) {
    if (c.DeviceType == kDeviceType32) return {704, 256, 0, 0, 40};
    if (c.OpticsV4) return {640, 480, 0, 0, 0.154};
    const bool narrow = c.DeviceType == kDeviceType48 || c.DeviceType == kDeviceType192;
    return {752, 292, 5, narrow ? 7 : 66, 0.308};
}

namespace {

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string Range(double low, double high) { return " (" + Number(low) + "..." + Number(high) + ")"; }

}  // namespace

std::optional<std::string> WellCoordinatesProblem(const OpticsContext& c, std::span<const WellPoint> wells, int rx,
                                                  int ry) {
    const FramePlacement g = FramePlacementOf(c);
    const int blocks = c.DeviceType == kDeviceType32 ? 2 : 1;
    const int n = c.TubeCount, rows = c.PlateRows, columns = c.PlateColumns;
    if (n <= 0 || rows <= 0 || columns <= 0 || static_cast<int>(wells.size()) < blocks * n)
        return "wells: " + std::to_string(wells.size()) + Range(blocks * n, blocks * n);
    // The radii first: a wrong radius would otherwise show as wells off the frame's edges.
    if (rx < 2 || rx > g.Width / (2 * columns)) return "Rx = " + std::to_string(rx) + Range(2, g.Width / (2 * columns));
    if (ry < 2 || ry > g.Height / (2 * rows)) return "Ry = " + std::to_string(ry) + Range(2, g.Height / (2 * rows));
    const PlateGeometry plate{n, rows, columns};
    const auto name = [&](int i) { return WellName(i % n, plate); };
    for (int i = 0; i < blocks * n; ++i) {
        const WellPoint& p = wells[static_cast<std::size_t>(i)];
        if (p.X < rx || p.X > g.Width - rx) return name(i) + ": X = " + std::to_string(p.X) + Range(rx, g.Width - rx);
        if (p.Y < ry || p.Y > g.Height - ry) return name(i) + ": Y = " + std::to_string(p.Y) + Range(ry, g.Height - ry);
    }
    // The four corners of each block: columns upright, rows level, wells far enough apart.
    const int a = 0, bc = columns - 1, cc = (rows - 1) * columns, d = n - 1;
    // a, bc, cc and d are the top left, top right, bottom left and bottom right wells, given n =
    // rows * columns. The span must reach 80 per cent of wells laid edge to edge: Rx 20 and 12
    // columns need 0.8 * 40 * 11 = 352.
    const double minX = 0.8 * 2 * rx * (columns - 1), minY = 0.8 * 2 * ry * (rows - 1);
    for (int b = 0; b < blocks; ++b) {
        const auto at = [&](int corner) { return wells[static_cast<std::size_t>(b * n + corner)]; };
        const auto difference = [&](char axis, int first, int second) {
            const int v = axis == 'X' ? at(first).X - at(second).X : at(first).Y - at(second).Y;
            return std::string(1, axis) + "(" + name(first) + ") - " + axis + "(" + name(second) + ") = " +
                   std::to_string(v);
        };
        for (const auto& [first, second] : {std::pair{a, cc}, std::pair{d, bc}}) {
            if (std::abs(at(first).X - at(second).X) > 3 * rx) return difference('X', first, second) + Range(-3 * rx, 3 * rx);
        }
        for (const int right : {bc, d}) {
            if (at(right).X - at(a).X < minX) return difference('X', right, a) + " (>= " + Number(minX) + ")";
        }
        for (const auto& [first, second] : {std::pair{a, bc}, std::pair{cc, d}}) {
            if (std::abs(at(first).Y - at(second).Y) > 3 * ry) return difference('Y', first, second) + Range(-3 * ry, 3 * ry);
        }
        // The difference is signed and Y grows upwards, so a grid standing on its head fails here
        // too.
        for (const auto& [top, bottom] : {std::pair{a, cc}, std::pair{bc, d}}) {
            if (at(top).Y - at(bottom).Y < minY) return difference('Y', top, bottom) + " (>= " + Number(minY) + ")";
        }
    }
    return std::nullopt;
}

bool CheckWellCoordinates(const OpticsContext& c, std::span<const WellPoint> wells, int rx, int ry) {
    return !WellCoordinatesProblem(c, wells, rx, ry);
}

void StoreOpticalBlock(const OpticsContext& c, std::span<const std::uint8_t, 512> block, int n, OpticsTables& t) {
    const FramePlacement g = FramePlacementOf(c);
    // 96 centres of 4 bytes from offset 128 fill the block exactly to 512. A table with fewer
    // entries ends the loop early.
    for (int w = 0; w < 96; ++w) {
        const int index = n * 96 + w;
        if (index >= static_cast<int>(t.WellCoordinates.size())) break;
        // Raw camera coordinates become picture coordinates with Y upwards: with crops 66 and 5
        // and height 292, raw (166, 105) gives X 100 and Y 192, which MeasureWellSignals turns
        // back into row 100.
        t.WellCoordinates[index] = {S16(block, 128 + 4 * w) - g.LeftCrop, g.Height + g.TopCrop - S16(block, 130 + 4 * w)};
    }
    if (n != 0) return;
    t.Rx = S16(block, 104);
    t.Ry = S16(block, 106);
    OpticalChannels& ch = t.OpticalChannelTable;
    const bool offsets = c.OpticsVersion > 1.17 + 1e-9 && c.OpticsVersion < 4 - 1e-9;
    for (int k = 0; k < 5; ++k) {
        const std::size_t e = 8 + 12 * k;
        ch.PhotoPosition[k] = S8(block, e);
        ch.Active[k] = S8(block, e + 1);
        ch.Brightness[k] = block[e + 2];
        ch.Projector[k] = S8(block, e + 3);
        // Rounded up to whole numbers, with 1e-9 taken off first so that a product a hair above a
        // whole number is not lifted to the next: raw 1000 at 0.308 gives 308, raw 1001 gives
        // 308.308 and so 309.
        ch.Exposure[0][k] = static_cast<int>(std::ceil(U16(block, e + 8) * g.ExposureUnit - 1e-9));
        ch.Exposure[1][k] = static_cast<int>(std::ceil(U16(block, e + 10) * g.ExposureUnit - 1e-9));
        // Each pair holds Y first; its sign is turned because Y counts upwards here.
        ch.Offset[k] = offsets ? std::array<int, 2>{S8(block, 109 + 2 * k), -S8(block, 108 + 2 * k)}
                               : std::array<int, 2>{0, 0};
    }
}

int ReadChannelConfiguration(InstrumentLink& link, OpticsTables& t, const OpticsMessage& message) {
    t.OpticsCheckFlags &= ~kOpticsChannelConfigFailed;
    int mask = 31;
    bool lastOk = true;
    for (int channel = 0; channel < 5; ++channel) {
        std::string answer;
        lastOk = false;
        for (int attempt = 0; attempt < 3 && !lastOk; ++attempt) {
            answer.clear();
            lastOk = link.SendDeviceCommand("FLCFG " + std::to_string(channel), answer, kTargetOptics);
            link.Pause(std::chrono::milliseconds(100));
        }
        // Both cases end the query with the first four channels on, replacing what was collected
        // so far. After a '?' the command itself went through, so lastOk stays true and no error
        // is reported.
        if (!lastOk || answer.find('?') != std::string::npos) {
            mask = 15;
            break;
        }
        int a = -1, b = -1;
        std::sscanf(answer.c_str(), "%d %d", &a, &b);
        if (a == -1 || b == -1) {
            mask = 15;
            break;
        }
        if (a == 0 || b == 0) mask &= ~(1 << channel);
    }
    if (!lastOk) {
        Report(message, true, "Error", link.MainFormState().Messages.Error_ReadFluorDeviceMask_str);
        t.OpticsCheckFlags |= kOpticsChannelConfigFailed;
    }
    return mask;
}

bool ReadOpticalParameters(InstrumentLink& link, OpticsTables& t, const OpticsMessage& message) {
    const OpticsContext c = OpticsContextOf(link);
    if (c.DeviceType == kDeviceType32) return ReadOpticalParametersBulk(link, t, message);
    t.OpticsCheckFlags &= ~0x0Fu;
    const MainFormMessages& m = link.MainFormState().Messages;
    std::string answer;
    auto fail = [&] {
        Report(message, true, m.Error_str, m.Error_ReadParameters_str);
        t.OpticsCheckFlags |= kOpticsParametersFailed;
        link.SendDeviceCommand("CEV 2", answer, kTargetOptics);
        return false;
    };
    const int blocks = BlockCount(c.DeviceType);
    bool failed = false;
    for (int n = 0; n < blocks; ++n) {
        const std::string command = blocks == 1 ? "FPGET" : "FPGET " + std::to_string(n);
        // The command and its block under one hold, so that no other exchange comes between.
        std::lock_guard hold(link.CommandMutex);
        // CommandMutex stays held to the end of this round, through retries, transfer, checks and
        // messages, so a message callback must not wait for another thread that needs it.
        auto send = [&] {
            answer.clear();
            return link.SendDeviceCommand(command, answer, kTargetOptics) && AnswerHasOk(answer);
        };
        bool ok = false;
        for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
            ok = send();
            if (!ok) link.Pause(std::chrono::milliseconds(300));
        }
        if (!ok) {
            link.SendDeviceCommand("FSDP 0", answer, kTargetOptics);
            link.Pause(std::chrono::milliseconds(300));
            link.SendDeviceCommand("FSDP 1", answer, kTargetOptics);
            link.Pause(std::chrono::milliseconds(300));
            ok = send();
        }
        if (!ok) return fail();
        link.Pause(std::chrono::milliseconds(100));
        std::array<std::uint8_t, 512> block{};
        if (!link.Device.BulkRead(block, std::chrono::milliseconds(5000))) return fail();
        // Block 0 must begin with the bytes 00 00 34 12. The cast keeps the shift by 24 unsigned,
        // as a byte from 0x80 up would not fit a signed int.
        if (n == 0 && (block[0] | block[1] << 8 | block[2] << 16 | static_cast<unsigned>(block[3]) << 24) != 0x12340000u)
            return fail();
        StoreOpticalBlock(c, block, n, t);
        // A refused exposure or offset does not end the loop: the other blocks are still read, and
        // `failed` holds back further check messages, so the first problem found is the one
        // reported.
        if (n == 0 && !failed) {
            if (!CheckExposures(c, t.OpticalChannelTable.Exposure)) {
                Report(message, true, m.Error_str, m.Error_ReadExpo_str);
                t.OpticsCheckFlags |= kOpticsExposureFailed;
                failed = true;
            } else if (!CheckChannelOffsets(c, t.OpticalChannelTable.Offset)) {
                Report(message, true, m.Error_str, m.Error_ReadOffsetGeometry_str);
                t.OpticsCheckFlags |= kOpticsOffsetFailed;
                failed = true;
            }
        }
        if (n == blocks - 1 && !failed && !CheckWellCoordinates(c, t.WellCoordinates, t.Rx, t.Ry)) {
            Report(message, true, m.Error_str, m.Error_ReadGeometry_str);
            t.OpticsCheckFlags |= kOpticsGeometryFailed;
            failed = true;
        }
    }
    if (failed) link.SendDeviceCommand("CEV 2", answer, kTargetOptics);
    return !failed;
}

bool ReadBulkParameterAnswer(InstrumentLink& link, OpticsTables& t) {
    // 16 leading bytes, then X from 16 and Y from 144, each two halves of 32 two-byte values: 16 +
    // 256 = 272.
    std::array<std::uint8_t, 272> data{};
    if (!link.BulkDevice.CommandRead("FPAR\r", data, std::chrono::milliseconds(5000))) return false;
    for (int h = 0; h < 2; ++h) {
        for (int j = 0; j < 32; ++j) {
            // The order within each eight is reversed, so j 0 takes entry 7 and j 8 takes entry
            // 15. The halves also change places, and both coordinates are mirrored in the 704 x
            // 256 frame.
            const int i = (j / 8) * 8 + 7 - (j % 8);
            t.WellCoordinates[(1 - h) * 32 + j] = {704 - static_cast<int>(U16(data, 16 + 64 * h + 2 * i)),
                                                   256 - static_cast<int>(U16(data, 144 + 64 * h + 2 * i))};
        }
    }
    t.Rx = data[2];
    t.Ry = data[4];
    // The two channels are swapped and one step is 40: 250 gives 10000, the largest CheckExposures
    // accepts, and 255 gives 10200, which it refuses in an active channel.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 2; ++k) t.OpticalChannelTable.Exposure[r][1 - k] = data[6 + 2 * r + k] * 40;
    return true;
}

bool ReadOpticalParametersBulk(InstrumentLink& link, OpticsTables& t, const OpticsMessage& message) {
    const OpticsContext c = OpticsContextOf(link);
    const MainFormMessages& m = link.MainFormState().Messages;
    // This instrument's channels are fixed (no configuration is read), so every flag is this
    // read's: none of a plate instrument connected before stays.
    t.OpticsCheckFlags = 0;
    // The run start writes the table's exposures into the instrument ("FEXP"): exposures that
    // did not come from this read (an earlier instrument's, the zeros of the program's start,
    // those the exposure form's store replaced) or that the check refuses keep a run from
    // starting, as on the plate instruments. The positions are measured by the instrument
    // itself, so a refused geometry is only said.
    if (!ReadBulkParameterAnswer(link, t)) {
        Report(message, true, m.Error_str, m.Error_ReadParameters_str);
        t.OpticsCheckFlags |= kOpticsParametersFailed;
        return false;
    }
    if (!CheckExposures(c, t.OpticalChannelTable.Exposure)) {
        Report(message, true, m.Error_str, m.Error_ReadExpo_str);
        t.OpticsCheckFlags |= kOpticsExposureFailed;
        return false;
    }
    // Returns false with the flags still 0, so here the return value and the flags differ.
    if (!CheckWellCoordinates(c, t.WellCoordinates, t.Rx, t.Ry)) {
        Report(message, true, m.Error_str, m.Error_ReadGeometry_str);
        return false;
    }
    return true;
}

void ReadCalibrationCoefficients(InstrumentLink& link, OpticsTables& t, const OpticsMessage& message,
                                 const std::function<void(int, int)>& progress) {
    const OpticsContext c = OpticsContextOf(link);
    const bool bulk = c.DeviceType == kDeviceType32;
    const int channels = bulk ? 2 : 5;
    const int total = c.TubeCount * channels;
    bool failed = false, suspicious = false;
    int done = 0;
    for (int channel = 0; channel < channels && !failed; ++channel) {
        for (int well = 0; well < c.TubeCount; ++well) {
            if (progress) progress(++done, total);
            if (!bulk) {
                t.CalibrationCoefficients[channel * c.TubeCount + well] = 1.0;
                continue;
            }
            // The same reversal within eights as in ReadBulkParameterAnswer; the channel is
            // swapped on storing as well.
            const int position = (well / 8) * 8 + 7 - (well % 8);
            std::string answer;
            if (!link.SendDeviceCommand("FRC " + std::to_string(channel) + " " + std::to_string(position) + " 1",
                                        answer, kTargetBulk)) {
                // Ends both loops. Coefficients read so far stay in the table beside the earlier
                // ones.
                failed = true;
                break;
            }
            int v = 0;
            ReadAnswerInt(answer, v);
            // The instrument gives hundredths: the coefficient itself must lie within 0..100.
            const double coefficient = v * 0.01;
            // An answer of 123 gives 1.23. A value out of range is stored all the same and leads
            // to one warning at the end, unless a failed read is reported instead.
            if (coefficient < 0 || coefficient > 100) suspicious = true;
            t.CalibrationCoefficients[(1 - channel) * c.TubeCount + well] = coefficient;
        }
    }
    const std::string file = link.MainFormState().LanguageFile;
    const MainFormMessages& m = link.MainFormState().Messages;
    if (failed) Report(message, true, m.Error_str, GetMessageText(std::nullopt, "ReadCalCoef_0", file));
    else if (suspicious) Report(message, false, m.Attention_str, GetMessageText(std::nullopt, "ReadCalCoef_1", file));
}

}  // namespace lumora
