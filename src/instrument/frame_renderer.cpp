/*
 * Draws a camera picture in two passes: noisy dark background over all pixels, then an ellipse for
 * each well on top. Both layouts share DrawSpots and differ in the put function they hand it,
 * which stores a pixel as bytes or as a 16-bit element. The noise is one sequence drawn in pixel
 * order, so a change to the loops changes the picture for a given seed.
 */
#include "instrument/frame_renderer.h"

#include <algorithm>
#include <cmath>

#include "instrument/noise.h"

namespace lumora::instrument {

namespace {

// Fast sequential noise for the many pixels of a picture, started from the seeded mix.
class PixelNoise {
public:
    // The shifts and exclusive-ors in Next would keep a state of zero at zero for ever; setting
    // the lowest bit rules that out.
    explicit PixelNoise(std::uint64_t start) : state_(start | 1U) {}
    double Next() {
        // Sum of four uniforms: close enough to a normal for pixel noise, and cheap.
        double s = 0.0;
        for (int i = 0; i < 4; ++i) {
            state_ ^= state_ << 13;
            state_ ^= state_ >> 7;
            state_ ^= state_ << 17;
            // The upper 53 bits divided by 2^53 give a uniform value from 0 to just under 1.
            s += static_cast<double>(state_ >> 11) * (1.0 / 9007199254740992.0);
        }
        // Four uniforms have mean 2 and variance 4/12, so subtracting 2 and multiplying by the
        // root of 3 gives mean 0 and deviation 1. The values stay within about 3.46 either way.
        return (s - 2.0) * 1.7320508;
    }

private:
    std::uint64_t state_;
};

template <typename Put>
void DrawSpots(int width, int height, const std::vector<PictureSpot>& spots, const FramePicture& picture,
               const CameraLimits& limits, PixelNoise& noise, Put put) {
    // Stops at the shorter list, so wells without a value keep the background.
    for (std::size_t w = 0; w < spots.size() && w < picture.wellValues.size(); ++w) {
        const double value = picture.wellValues[w] & 0xFFF;
        const PictureSpot& s = spots[w];
        for (int y = static_cast<int>(std::floor(s.y - s.ry)); y <= static_cast<int>(std::ceil(s.y + s.ry)); ++y) {
            for (int x = static_cast<int>(std::floor(s.x - s.rx)); x <= static_cast<int>(std::ceil(s.x + s.rx)); ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const double dx = (x - s.x) / s.rx, dy = (y - s.y) / s.ry;
                // Scaled by the radii, the ellipse becomes a unit circle; the corners of the
                // bounding box fall outside and stay dark.
                if (dx * dx + dy * dy > 1.0) continue;
                const double v = value + limits.pixelNoise * noise.Next();
                // Clamped before narrowing to 16 bits, where a negative value would wrap to a very
                // bright one.
                put(x, y, static_cast<std::uint16_t>(std::clamp(static_cast<int>(std::lround(v)), 0, limits.maxValue)));
            }
        }
    }
}

}  // namespace

Bytes RenderPlateFrame(const OpticalParameters& plate, const CameraLimits& limits, const FramePicture& picture,
                       std::uint64_t seed) {
    const int width = plate.PictureWidth(), height = plate.PictureHeight();
    // The size is that of the transfer, not of the picture: 825 x 312 pixels take 514,800 of the
    // 523,776 bytes, and the rest stays zero apart from the record.
    Bytes out(plate.OpticsV4() ? kFrameV4Bytes : kRawFrameBytes, 0);
    PixelNoise noise(MixKeys(seed, {0xF4A3u, picture.noiseKey}));
    auto put = [&](int x, int y, std::uint16_t v) { PutU16(&out[static_cast<std::size_t>(2 * (y * width + x))], v); };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            put(x, y, static_cast<std::uint16_t>(std::max(0L, std::lround(picture.dark + 2.0 * noise.Next()))));
        }
    }
    DrawSpots(width, height, plate.Spots(picture.channel, kSpotScale), picture, limits, noise, put);
    // Written after the spots, because in the 640 x 480 picture these bytes are pixels, from
    // column 512 of row 408, and drawing later would overwrite the record.
    std::uint8_t* t = &out[kFrameTrailerOffset];
    PutU16(t, picture.number);
    PutU16(t + 2, picture.type);
    PutU16(t + 4, picture.block);
    PutU16(t + 6, picture.cycle);
    PutU16(t + 8, picture.channel >= 0 ? static_cast<unsigned>(picture.channel) : 0xFFFF);
    PutU16(t + 10, picture.exposure);
    return out;
}

std::vector<std::uint16_t> RenderFrame32(const OpticalParameters& plate, const CameraLimits& limits,
                                         const FramePicture& picture, std::uint64_t seed) {
    std::vector<std::uint16_t> px(static_cast<std::size_t>(kFrame32Width * kFrame32Height));
    PixelNoise noise(MixKeys(seed, {0xF432u, picture.noiseKey}));
    for (auto& p : px) p = static_cast<std::uint16_t>(std::max(0L, std::lround(picture.dark + 1.0 * noise.Next())));
    auto put = [&](int x, int y, std::uint16_t v) { px[static_cast<std::size_t>(y * kFrame32Width + x)] = v; };
    // Only the offsets of channels 0 and 1 are used here; any other channel, -1 included, is drawn
    // with that of channel 0.
    DrawSpots(kFrame32Width, kFrame32Height, plate.Spots(picture.channel == 1 ? 1 : 0, kSpotScale), picture, limits, noise,
              put);
    return px;
}

}  // namespace lumora::instrument
