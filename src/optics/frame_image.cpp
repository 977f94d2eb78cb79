/*
 * Turns camera transfers into pictures and well signals, and runs the exchange that takes a
 * picture. TakePicture prepares the optics, drains the old transfer, starts the capture, waits for
 * the ready bit and hands the bytes to MakeProgramFrame, whose image is the input of
 * MeasureWellSignals and FrameGreyPixels. A well value is a mean with kSaturatedFlag in bit 15, so
 * later arithmetic masks it first: with 0xFFF in the neighbour correction, with 0x7FFF in the
 * statistics. The command mutex is taken for one status poll, for the capture request, or for FPIC
 * together with its transfer.
 */
#include "optics/frame_image.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "device/command_set.h"

namespace lumora {

namespace {

constexpr int kRawWidth = 825, kRawHeight = 312;
constexpr std::chrono::milliseconds kFrameTimeout{5000};
constexpr std::chrono::milliseconds kReadyPollPause{200};
constexpr std::uint8_t kFrameReadyBit = 0x04;

// Low byte first: the bytes 0x34 0x12 give 0x1234. The index counts pixels, not bytes, and the
// callers check the length beforehand.
int Pixel(std::span<const std::uint8_t> raw, std::size_t index) { return raw[2 * index] | (raw[2 * index + 1] << 8); }

double NeighbourWeight(int squaredDistance) {
    switch (squaredDistance) {
        case 1: return 0.01;
        case 2: return 0.008;
        case 4:
        case 5: return 0.005;
        case 8: return 0.003;
        default: return 0.0;
    }
}

}  // namespace

FrameImage CropFrame825x312(std::span<const std::uint8_t> raw, int deviceType, FrameImage* second) {
    FrameImage image;
    // Only the pixels are required, 825 x 312 x 2 = 514800 bytes; a full transfer of
    // kRawFrameBytes is 523776, and its tail is not read here.
    if (raw.size() < static_cast<std::size_t>(kRawWidth) * kRawHeight * 2) return image;
    // The crop of 7 or 66 columns and 5 rows is the one FramePlacementOf gives StoreOpticalBlock
    // for the well centres; changed in one place alone, the ellipses would slide off the wells.
    const int left = deviceType == kDeviceType48 || deviceType == kDeviceType192 ? 7 : 66;
    image.Rows = 292;
    image.Columns = 752;
    image.Cells.resize(static_cast<std::size_t>(image.Rows) * image.Columns);
    for (int r = 0; r < image.Rows; ++r)
        for (int c = 0; c < image.Columns; ++c)
            image.Cells[static_cast<std::size_t>(r) * image.Columns + c] =
                Pixel(raw, static_cast<std::size_t>(r + 5) * kRawWidth + c + left);
    if (second) *second = image;
    return image;
}

FrameImage CopyFrame640x480(std::span<const std::uint8_t> raw, FrameImage* second) {
    FrameImage image;
    if (raw.size() < kFrameV4Bytes) return image;
    image.Rows = 480;
    image.Columns = 640;
    image.Cells.resize(static_cast<std::size_t>(image.Rows) * image.Columns);
    for (std::size_t i = 0; i < image.Cells.size(); ++i) image.Cells[i] = Pixel(raw, i);
    if (second) *second = image;
    return image;
}

FrameImage MakeProgramFrame(std::span<const std::uint8_t> raw, bool opticsV4, int deviceType) {
    return opticsV4 ? CopyFrame640x480(raw) : CropFrame825x312(raw, deviceType);
}

std::vector<std::uint32_t> FrameGreyPixels(const FrameImage& frame, int contrast) {
    // Contrast 0 shifts by 4, which brings 12-bit values into one byte. 0xABC gives 0xAB at
    // contrast 0, but 0x157, cut to 0x57, at contrast 1.
    const int shift = 4 - std::clamp(contrast, 0, 4);
    std::vector<std::uint32_t> out(frame.Cells.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto g = static_cast<std::uint32_t>((frame.Cells[i] >> shift) & 0xFF);
        out[i] = 0xFF000000u | g * 0x010101u;
    }
    return out;
}

std::vector<int> MeasureWellSignals(const FrameImage& frame, int rx, int ry, std::span<const WellPoint> centres,
                                    const WellSignalOptions& o, FrameSignalHeader* header) {
    if (rx == 0 || ry == 0) return {};
    std::vector<int> values(centres.size(), 0);
    const int h = frame.Rows, w = frame.Columns;
    bool anySaturated = false;
    for (std::size_t k = 0; k < centres.size(); ++k) {
        const double cx = centres[k].X + o.Dx;
        // Centres count Y upwards and cells count rows downwards, so Y is flipped here: in 292
        // rows a centre at Y 192 is read around row 100.
        const double cy = h - (centres[k].Y + o.Dy);
        long long sum = 0;
        int count = 0, saturated = 0;
        for (int y = static_cast<int>(std::trunc(cy - ry)); y <= cy + ry; ++y) {
            for (int x = static_cast<int>(std::trunc(cx - rx)); x <= cx + rx; ++x) {
                const double a = (x - cx) / rx, b = (y - cy) / ry;
                // The loops cover the bounding box; this drops its corners and whatever lies off
                // the frame, so a well cut by the edge is averaged over the pixels it has left.
                if (a * a + b * b > 1.0 || x < 0 || y < 0 || x >= w || y >= h) continue;
                const int v = frame.Cells[static_cast<std::size_t>(y) * w + x];
                sum += v;
                ++count;
                if ((v & 0xFFF) > o.SaturationLevel) ++saturated;
            }
        }
        values[k] = count > 0 ? static_cast<int>(sum / count) : 0;
        // Strictly more than a tenth: of 20 pixels, 2 saturated ones leave the well unflagged and
        // 3 flag it. A well without pixels compares 0 with 0 and stays unflagged.
        if (saturated > 0.1 * count) {
            values[k] |= kSaturatedFlag;
            anySaturated = true;
        }
    }
    if (o.CorrectNeighbours) CorrectNeighbourWells(values, o.Rows, o.Columns);
    if (header) {
        // Or-ed in, so that the dye bits the caller put into word 0 survive.
        if (anySaturated) (*header)[0] |= kFrameSaturatedBit;
        long long dark = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < std::min(2, w); ++x) dark += frame.Cells[static_cast<std::size_t>(y) * w + x];
        (*header)[4] = h > 0 && w > 0 ? static_cast<std::int32_t>(dark / (static_cast<long long>(h) * std::min(2, w))) : 0;
    }
    return values;
}

std::vector<int> MeasureWellSignals(const FrameImage& frame, int rx, int ry, std::span<const WellPoint> centres) {
    std::vector<int> values = MeasureWellSignals(frame, rx, ry, centres, WellSignalOptions{});
    // A zero radius makes the longer form return nothing; this form still hands back one value per
    // centre, then all 0.
    values.resize(centres.size(), 0);
    return values;
}

void CorrectNeighbourWells(std::vector<int>& values, int rows, int columns) {
    if (rows <= 0 || columns <= 0 || values.size() < static_cast<std::size_t>(rows) * columns) return;
    const std::vector<int> before = values;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            double correction = 0;
            for (int dr = -2; dr <= 2; ++dr) {
                for (int dc = -2; dc <= 2; ++dc) {
                    if (dr == 0 && dc == 0) continue;
                    const int nr = r + dr, nc = c + dc;
                    if (nr < 0 || nc < 0 || nr >= rows || nc >= columns) continue;
                    correction += NeighbourWeight(dr * dr + dc * dc) * (before[static_cast<std::size_t>(nr) * columns + nc] & 0xFFF);
                }
            }
            const int own = before[static_cast<std::size_t>(r) * columns + c];
            // The weights around an inner well add up to 0.144: with 1000 in every well of the
            // block about 144 is taken off. Near the plate's edge fewer neighbours count.
            double corrected = (own & 0xFFF) - correction;
            if (corrected < 1) corrected = 1;
            values[static_cast<std::size_t>(r) * columns + c] = static_cast<int>(std::trunc(corrected)) | (own & kSaturatedFlag);
        }
    }
}

FrameStatistics FrameStatisticsOf(std::span<const int> values, int tubeCount) {
    FrameStatistics s;
    // A negative tube count is raised to 0 before the cast, which would otherwise turn it into a
    // huge size.
    const std::size_t n = std::min(values.size(), static_cast<std::size_t>(std::max(tubeCount, 0)));
    if (n == 0) return s;
    double sum = 0;
    s.Max = s.Min = values[0] & 0x7FFF;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = values[i] & 0x7FFF;
        sum += v;
        s.Max = std::max(s.Max, v);
        s.Min = std::min(s.Min, v);
    }
    s.Mean = sum / static_cast<double>(n);
    // Values 90, 120 and 90 have the mean 100; the maximum is 20 away and the minimum 10, so Delta
    // is 20.
    if (s.Mean != 0) s.Delta = std::max(std::fabs(s.Mean - s.Max), std::fabs(s.Mean - s.Min)) / s.Mean * 100;
    return s;
}

std::uint32_t FrameDyeColor(std::int32_t word0) {
    // Bit 8 moves down to bit 2 and joins bits 0 and 1: 0x100 gives 4, and 0x101 gives 5, which
    // takes the default colour. kFrameSaturatedBit is masked out and does not affect the colour.
    const int dye = ((word0 & 0x100) >> 6) | (word0 & 3);
    switch (dye) {
        case 0: return 128 | (128 << 8) | (192 << 16);
        case 1: return 0 | (255 << 8) | (128 << 16);
        case 2: return 255 | (164 << 8) | (72 << 16);
        case 3:
        case 4: return 255 | (0 << 8) | (255 << 16);
        default: return 255;
    }
}

bool PrepareOpticsForFrame(InstrumentLink& link, int position, int exposure, int filter, bool skipMove, int led) {
    std::string answer;
    if (!skipMove) link.SendDeviceCommand("MP " + std::to_string(position), answer, kTargetMotor);
    link.SendDeviceCommand("FEXP " + std::to_string(exposure), answer, kTargetOptics);
    link.SendDeviceCommand("FLT " + std::to_string(filter), answer, kTargetOptics);
    // FLED 0 is the off command, so projector index 0 is sent as 1.
    link.SendDeviceCommand("FLED " + std::to_string(led + 1), answer, kTargetOptics);
    for (int poll = 1; poll <= kDriveBusyPolls; ++poll) {
        link.Pause(std::chrono::milliseconds(100));
        answer.clear();
        link.SendDeviceCommand("MBUSY", answer, kTargetMotor);
        int busy = -1;
        if (!ReadAnswerInt(answer, busy)) busy = -1;
        // A drive that gets there only at the last poll is taken as late all the same.
        if (busy == 0) return poll < kDriveBusyPolls;
    }
    return false;
}

bool WaitForFrameReady(InstrumentLink& link, const std::function<bool()>& stop, const std::function<void()>& polled) {
    for (int poll = 0; poll < kFrameReadyPolls; ++poll) {
        if (stop && stop()) return false;
        link.Pause(kReadyPollPause);
        std::uint8_t status = 0;
        bool read = false;
        {
            std::lock_guard lock(link.CommandMutex);
            // A request that does not return its one byte counts as not ready and merely uses up a
            // poll. This hold covers the request alone, not the pauses or the `polled` callback.
            read = link.Device.VendorRequestIn(std::span(&status, 1), 0x23, 0, 0) == 1;
        }
        if (polled) polled();
        if (read && (status & kFrameReadyBit)) return true;
    }
    return false;
}

bool ReadFrameTransfer(InstrumentLink& link, std::vector<std::uint8_t>& buffer) {
    std::lock_guard lock(link.CommandMutex);
    std::string answer;
    link.SendDeviceCommand("FPIC", answer, kTargetOptics);
    return link.Device.BulkRead(buffer, kFrameTimeout);
}

std::size_t FrameTransferBytes(bool opticsV4) { return opticsV4 ? kFrameV4Bytes : kRawFrameBytes; }

PictureResult TakePicture(InstrumentLink& link, const OpticalChannels& ch, int channel, int exposure,
                          const PictureHooks& hooks) {
    PictureResult result;
    if (channel < 0 || channel >= 5) return result;
    result.DriveReady =
        PrepareOpticsForFrame(link, ch.PhotoPosition[channel], exposure, ch.Brightness[channel], false, ch.Projector[channel]);
    // Without a hook the picture is taken all the same, so Ok can be true while DriveReady is
    // false.
    if (!result.DriveReady && hooks.DriveNotReady && !hooks.DriveNotReady()) {
        // No picture: the light the preparation switched on goes off again.
        std::string answer;
        link.SendDeviceCommand("FLED 0", answer, kTargetOptics);
        return result;
    }
    if (hooks.CameraSound) hooks.CameraSound();
    const bool v4 = link.State().OpticsV4;
    std::vector<std::uint8_t> frame(FrameTransferBytes(v4));
    // The first transfer empties the pipe of the picture taken before.
    ReadFrameTransfer(link, frame);
    {
        std::lock_guard lock(link.CommandMutex);
        link.Device.VendorRequestOut({}, 0x21, 0, 0);
    }
    const bool ready = WaitForFrameReady(link, {}, hooks.ReadyPoll);
    std::string answer;
    // Sent before `ready` is looked at, so that the projector goes off after a timeout as well.
    link.SendDeviceCommand("FLED 0", answer, kTargetOptics);
    if (!ready) return result;
    result.Ok = ReadFrameTransfer(link, frame);
    if (result.Ok) result.Frame = MakeProgramFrame(frame, v4, link.MainFormState().DeviceType);
    result.Ok = result.Ok && !result.Frame.Cells.empty();
    return result;
}

}  // namespace lumora
