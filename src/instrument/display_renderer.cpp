/*
 * Replays drawing words in order onto a white picture, so later shapes cover earlier ones. The
 * first word of a line picks the shape, Numbers reads its arguments, and a line with too few of
 * them is skipped. Canvas turns shapes and text into filled rectangles, which all end in Put,
 * where clipping happens. Nothing is kept between calls: the same words give the same picture.
 */
#include "instrument/display_renderer.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace lumora::instrument {

namespace {

// Character cells of the display's fonts 0 to 10.
constexpr int kCharWidth[11] = {8, 8, 10, 10, 12, 12, 12, 16, 16, 24, 36};
// Both tables are indexed by the font number, so another font needs an entry in each and a wider
// clamp in Text.
constexpr int kCharHeight[11] = {14, 14, 18, 18, 21, 21, 18, 28, 28, 42, 60};

// 5 x 7 glyphs, one byte a row (bit 4 the left column), for what the host's screens write;
// another character is drawn as an open box.
struct Glyph {
    char c;
    std::array<std::uint8_t, 7> rows;
};
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}}, {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}}, {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}}, {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
};
constexpr std::array<std::uint8_t, 7> kBox = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};

// Small letters are folded onto capitals, so the table needs one case only; whatever it lacks
// comes back as the box.
std::array<std::uint8_t, 7> GlyphOf(char32_t c) {
    if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
    for (const Glyph& g : kGlyphs)
        if (static_cast<char32_t>(static_cast<unsigned char>(g.c)) == c) return g.rows;
    return kBox;
}

// The characters of a UTF-8 text (a broken sequence counts as one character).
std::vector<char32_t> Characters(const std::string& text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The top bits of the first byte give the length: 110 means two bytes, 1110 three, 11110
        // four. A stray continuation byte matches none of these and is taken as one character.
        const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        // The mask keeps the payload bits of the first byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For C3 A9 this gives 3, and the next line makes (3 << 6) | 0x29 = 0xE9.
        char32_t c = n == 1 ? b : b & (0x3F >> (n - 1));
        // A sequence cut off by the end of the text stops here instead of reading past it; i then
        // passes the size and ends the outer loop.
        for (std::size_t k = 1; k < n && i + k < text.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(c);
        i += n;
    }
    return out;
}

// Holds a reference, so the picture must outlive the canvas.
class Canvas {
public:
    explicit Canvas(DisplayPicture& p) : p_(p) {}
    // The only place that writes pixels. Hosts may place shapes partly or wholly outside the
    // screen, so callers pass coordinates unchecked and rely on this test.
    void Put(int x, int y, std::uint32_t c) {
        if (x >= 0 && y >= 0 && x < DisplayPicture::kWidth && y < DisplayPicture::kHeight)
            p_.Pixels[static_cast<std::size_t>(y) * DisplayPicture::kWidth + x] = c;
    }
    // The right and bottom ends are exclusive, and a width or height of zero or less draws
    // nothing.
    void Fill(int x, int y, int w, int h, std::uint32_t c) {
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) Put(xx, yy, c);
    }
    // The one-pixel outline lies inside the rectangle: x = 10 with w = 5 puts the right edge at
    // column 14.
    void Frame(int x, int y, int w, int h, std::uint32_t c) {
        Fill(x, y, w, 1, c);
        Fill(x, y + h - 1, w, 1, c);
        Fill(x, y, 1, h, c);
        Fill(x + w - 1, y, 1, h, c);
    }
    void Text(int x, int y, int font, std::uint32_t c, const std::string& text) {
        const int f = std::clamp(font, 0, 10);
        const int cw = kCharWidth[f], ch = kCharHeight[f];
        // A glyph dot is a sixth of the cell's width and a ninth of its height, rounded down,
        // which leaves a gap beside and below the 5 x 7 dots. Font 4, with its 12 x 21 cell, gets
        // 2 x 2 dots and so a 10 x 14 glyph.
        const int sx = std::max(1, cw / 6), sy = std::max(1, ch / 9);
        int at = x;
        for (const char32_t character : Characters(text)) {
            // The glyph table has no space, so without this test a space would be drawn as a box.
            if (character != ' ') {
                const auto rows = GlyphOf(character);
                for (int r = 0; r < 7; ++r)
                    for (int col = 0; col < 5; ++col)
                        if ((rows[static_cast<std::size_t>(r)] >> (4 - col)) & 1) Fill(at + col * sx, y + r * sy, sx, sy, c);
            }
            // Moves on by the whole cell, for spaces too, so that columns of text line up.
            at += cw;
        }
    }

private:
    DisplayPicture& p_;
};

// Stops at the first thing that is not a number, so a result shorter than n tells the caller that
// the line is malformed. The stream stays just behind the last number read, which "DTXT" needs to
// get at its text.
std::vector<long> Numbers(std::istringstream& in, int n) {
    std::vector<long> v;
    long x = 0;
    for (int i = 0; i < n && in >> x; ++i) v.push_back(x);
    return v;
}

}  // namespace

// Only the low 16 bits count. Each part is scaled so that its largest value becomes 255: 0x07E0
// has green 63 and gives 0x00FF00, and a red of 16 gives 16 * 255 / 31 = 131.
std::uint32_t DisplayColor(long value) {
    const auto v = static_cast<std::uint32_t>(value) & 0xFFFF;
    const std::uint32_t r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
    return ((r * 255 / 31) << 16) | ((g * 255 / 63) << 8) | (b * 255 / 31);
}

DisplayPicture RenderDisplayScreen(const std::vector<std::string>& words) {
    DisplayPicture picture;
    Canvas canvas(picture);
    for (const std::string& line : words) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "DBGR") {
            const auto v = Numbers(in, 1);
            if (v.size() == 1) canvas.Fill(0, 0, DisplayPicture::kWidth, DisplayPicture::kHeight, DisplayColor(v[0]));
        } else if (word == "DFREC" || word == "DREC") {
            const auto v = Numbers(in, 5);
            if (v.size() < 5) continue;
            if (word == "DFREC") canvas.Fill(v[0], v[1], v[2], v[3], DisplayColor(v[4]));
            else canvas.Frame(v[0], v[1], v[2], v[3], DisplayColor(v[4]));
        } else if (word == "DHLIN" || word == "DVLIN") {
            const auto v = Numbers(in, 4);
            if (v.size() < 4) continue;
            if (word == "DHLIN") canvas.Fill(v[0], v[1], v[2], 1, DisplayColor(v[3]));
            else canvas.Fill(v[0], v[1], 1, v[2], DisplayColor(v[3]));
        } else if (word == "DBMP") {
            // The firmware's pictures: 16 the maker's mark, 18 the measurement mark.
            const auto v = Numbers(in, 3);
            if (v.size() < 3) continue;
            // The measurement mark sits above the given point: y = 100 fills rows 90 to 97. Every
            // other picture number gets the blue outline.
            if (v[2] == 18) canvas.Fill(v[0], v[1] - 10, 12, 8, DisplayColor(0x07E0));
            else canvas.Frame(v[0], v[1], 40, 16, DisplayColor(0x001F));
        } else if (word == "DTXT") {
            // The order is x, y, font, a number that has no effect on the drawing, and the colour;
            // the text follows.
            const auto v = Numbers(in, 5);
            if (v.size() < 5) continue;
            std::string text;
            std::getline(in, text);
            // The rest of the line still starts with the space that separates it from the colour.
            // Only that one is removed, so further leading spaces remain as indentation.
            if (!text.empty() && text[0] == ' ') text.erase(0, 1);
            canvas.Text(v[0], v[1], static_cast<int>(v[2]), DisplayColor(v[4]), text);
        }
    }
    return picture;
}

std::string DisplayPictureToPpm(const DisplayPicture& picture) {
    // The header gives the width, the height and the largest sample value; three bytes a pixel
    // follow in the order red, green, blue, with the rows from the top.
    std::string out = "P6\n" + std::to_string(DisplayPicture::kWidth) + " " + std::to_string(DisplayPicture::kHeight) + "\n255\n";
    out.reserve(out.size() + picture.Pixels.size() * 3);
    for (const std::uint32_t p : picture.Pixels) {
        out.push_back(static_cast<char>((p >> 16) & 0xFF));
        out.push_back(static_cast<char>((p >> 8) & 0xFF));
        out.push_back(static_cast<char>(p & 0xFF));
    }
    return out;
}

}  // namespace lumora::instrument
