#include "optics/frame_image.h"

#include <cmath>

namespace lumora {

namespace {

constexpr int kRawWidth = 825, kRawHeight = 312;
// How long the drive may take to reach a filter position.
constexpr int kDriveBusyPolls = 100;

int Pixel(std::span<const std::uint8_t> raw, std::size_t index) { return raw[2 * index] | (raw[2 * index + 1] << 8); }

}  // namespace

FrameImage CropFrame825x312(std::span<const std::uint8_t> raw, int deviceType) {
    FrameImage image;
    if (raw.size() < static_cast<std::size_t>(kRawWidth) * kRawHeight * 2) return image;
    const int left = deviceType == kDeviceType48 || deviceType == kDeviceType192 ? 7 : 66;
    image.Rows = 292;
    image.Columns = 752;
    image.Cells.resize(static_cast<std::size_t>(image.Rows) * image.Columns);
    for (int r = 0; r < image.Rows; ++r)
        for (int c = 0; c < image.Columns; ++c)
            image.Cells[static_cast<std::size_t>(r) * image.Columns + c] =
                Pixel(raw, static_cast<std::size_t>(r + 5) * kRawWidth + c + left);
    return image;
}

FrameImage CopyFrame640x480(std::span<const std::uint8_t> raw) {
    FrameImage image;
    if (raw.size() < kFrameV4Bytes) return image;
    image.Rows = 480;
    image.Columns = 640;
    image.Cells.resize(static_cast<std::size_t>(image.Rows) * image.Columns);
    for (std::size_t i = 0; i < image.Cells.size(); ++i) image.Cells[i] = Pixel(raw, i);
    return image;
}

std::vector<int> MeasureWellSignals(const FrameImage& frame, int rx, int ry, std::span<const WellPoint> centres) {
    std::vector<int> values(centres.size(), 0);
    if (rx <= 0 || ry <= 0 || frame.Cells.empty()) return values;
    for (std::size_t w = 0; w < centres.size(); ++w) {
        const int cx = centres[w].X, cy = frame.Rows - centres[w].Y;
        long long sum = 0;
        int count = 0, saturated = 0;
        for (int y = cy - ry; y <= cy + ry; ++y) {
            for (int x = cx - rx; x <= cx + rx; ++x) {
                if (x < 0 || y < 0 || x >= frame.Columns || y >= frame.Rows) continue;
                const double dx = static_cast<double>(x - cx) / rx, dy = static_cast<double>(y - cy) / ry;
                if (dx * dx + dy * dy > 1.0) continue;
                const int v = frame.At(y, x);
                sum += v;
                ++count;
                if (v > kFrameSaturationLevel) ++saturated;
            }
        }
        if (count == 0) continue;
        values[w] = static_cast<int>(std::lround(static_cast<double>(sum) / count));
        if (saturated * 10 > count) values[w] |= kSaturatedFlag;
    }
    return values;
}

bool PrepareOpticsForFrame(InstrumentLink& link, int position, int exposure, int filter, bool skipMove, int led) {
    std::string answer;
    if (!skipMove && !link.SendDeviceCommand("MP " + std::to_string(position), answer, kTargetMotor)) return false;
    if (!link.SendDeviceCommand("FEXP " + std::to_string(exposure), answer, kTargetOptics)) return false;
    if (!link.SendDeviceCommand("FLT " + std::to_string(filter), answer, kTargetOptics)) return false;
    if (!link.SendDeviceCommand("FLED " + std::to_string(led + 1), answer, kTargetOptics)) return false;
    for (int poll = 0; poll < kDriveBusyPolls; ++poll) {
        answer.clear();
        int busy = 1;
        if (!link.SendDeviceCommand("MBUSY", answer, kTargetMotor)) return false;
        if (ReadAnswerInt(answer, busy) && busy == 0) return true;
        link.Pause(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace lumora
