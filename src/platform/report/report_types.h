// Basic values of the report engine: lengths in report units (1/96 inch), colours, fonts,
// frames, alignment and rectangles. Plain C++; the renderers map them onto their devices.
#pragma once

#include <cstdint>
#include <string>

namespace lumora::report {

inline constexpr double kUnitsPerInch = 96.0;
inline constexpr double kUnitsPerMm = 96.0 / 25.4;
inline constexpr double MmToUnits(double mm) { return mm * kUnitsPerMm; }
inline constexpr double UnitsToMm(double units) { return units / kUnitsPerMm; }
// Twips (1/1440 inch) and points (1/72 inch) of a length in units.
inline constexpr double UnitsToTwips(double units) { return units * 15.0; }
inline constexpr double UnitsToPoints(double units) { return units * 0.75; }

// 0xAARRGGBB; an alpha of 0 means no colour (a cleared fill, a transparent background).
using Color = std::uint32_t;
inline constexpr Color kNoColor = 0;
inline constexpr Color kBlack = 0xFF000000u;
inline constexpr Color kWhite = 0xFFFFFFFFu;
// An opaque colour written as 0xRRGGBB (the #RRGGBB of a template).
inline constexpr Color Rgb(std::uint32_t rrggbb) { return 0xFF000000u | (rrggbb & 0xFFFFFFu); }
// An opaque colour from a colour value of the program (0x00BBGGRR, blue in the high byte); the
// palette-relative and system bits above the low 24 are ignored.
inline constexpr Color FromBgr(std::uint32_t bbggrr) {
    return 0xFF000000u | ((bbggrr & 0xFFu) << 16) | (bbggrr & 0xFF00u) | ((bbggrr >> 16) & 0xFFu);
}
inline constexpr bool HasColor(Color c) { return (c >> 24) != 0; }
inline constexpr int Red(Color c) { return static_cast<int>((c >> 16) & 0xFFu); }
inline constexpr int Green(Color c) { return static_cast<int>((c >> 8) & 0xFFu); }
inline constexpr int Blue(Color c) { return static_cast<int>(c & 0xFFu); }
// "#RRGGBB" of a colour (its alpha dropped).
std::string ColorHex(Color c);

// A font as the templates give it: the character height in pixels at 96 dpi (11 px is 8 pt).
struct Font {
    std::string Family = "Arial";
    double Height = 13.0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    Color TextColor = kBlack;
    bool operator==(const Font&) const = default;
    double Points() const { return Height * 0.75; }
};

enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

// The frame lines of an object.
struct Frame {
    bool Left = false;
    bool Top = false;
    bool Right = false;
    bool Bottom = false;
    double Width = 1.0;
    Color LineColor = kBlack;

    bool Any() const { return Left || Top || Right || Bottom; }
    void SetAll(bool on) { Left = Top = Right = Bottom = on; }
    static Frame Box() {
        Frame f;
        f.SetAll(true);
        return f;
    }
    bool operator==(const Frame&) const = default;
};

struct Point {
    double X = 0.0;
    double Y = 0.0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    double Left = 0.0;
    double Top = 0.0;
    double Width = 0.0;
    double Height = 0.0;

    double Right() const { return Left + Width; }
    double Bottom() const { return Top + Height; }
    bool Contains(double x, double y) const { return x >= Left && x <= Right() && y >= Top && y <= Bottom(); }
    bool operator==(const Rect&) const = default;
};

}  // namespace lumora::report
