// The instrument's screen as the display controller would show it: the drawing words it was
// given (background, pictures, filled and outlined rectangles, lines, texts) rendered into a
// 640 x 480 picture, so that what a host drew can be looked at; colours are 16-bit RGB 5-6-5.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumora::instrument {

struct DisplayPicture {
    static constexpr int kWidth = 640, kHeight = 480;
    std::vector<std::uint32_t> Pixels = std::vector<std::uint32_t>(kWidth * kHeight, 0xFFFFFF);  // 0xRRGGBB
    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * kWidth + x]; }
};

// A 5-6-5 colour number as 0xRRGGBB.
std::uint32_t DisplayColor(long value);

// Draws the words in order; words it does not know, and malformed ones, are passed over.
DisplayPicture RenderDisplayScreen(const std::vector<std::string>& words);

// The picture as a binary PPM file.
std::string DisplayPictureToPpm(const DisplayPicture& picture);

}  // namespace lumora::instrument
