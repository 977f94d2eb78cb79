/*
 * Checks two ways of breaking text to a pixel width. FitTextToWidth cuts between characters,
 * preferring a comma near the end of the room, and reports the line count; WrapWordsToWidth breaks
 * at spaces. Both measure through a meter object, replaced here by one with fixed character
 * widths.
 */
#include "shell/text_fitting.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

// Every character (not byte) is `Width` pixels wide, so the rules can be followed by hand.
class FixedWidthMeter : public TextWidthMeter {
public:
    explicit FixedWidthMeter(int width) : width_(width) {}
    int TextWidth(std::string_view text) const override {
        int characters = 0;
        for (unsigned char c : text) {
            // UTF-8 continuation bytes are skipped, so a two-byte Cyrillic letter counts once.
            if ((c & 0xC0) != 0x80) ++characters;
        }
        return characters * width_;
    }

private:
    int width_;
};

TEST(TextFitting, FitTextToWidthKeepsAShortTextWhole) {
    const FixedWidthMeter meter(10);
    int lines = 0;
    EXPECT_EQ(FitTextToWidth(meter, "abcd", 44, lines), "abcd");
    EXPECT_EQ(lines, 1);
}

TEST(TextFitting, FitTextToWidthBreaksNearTheEndOfTheRoom) {
    const FixedWidthMeter meter(10);
    int lines = 0;
    // Width 60: narrow margin 10 breaks at 50 pixels, wide margin 40 starts the comma zone at 20.
    EXPECT_EQ(FitTextToWidth(meter, "abcdefghijkl", 60, lines), "abcde\n\rfghij\n\rkl");
    EXPECT_EQ(lines, 3);
    // The comma ends at 30 pixels, inside the zone, so the line breaks after it; the next breaks
    // at 50.
    EXPECT_EQ(FitTextToWidth(meter, "ab,cdefgh", 60, lines), "ab,\n\rcdefg\n\rh");
    EXPECT_EQ(lines, 3);
    // A comma before the zone is no break.
    EXPECT_EQ(FitTextToWidth(meter, ",abcdefgh", 60, lines), ",abcd\n\refgh");
    EXPECT_EQ(lines, 2);
}

TEST(TextFitting, FitTextToWidthNeverEndsWithABreak) {
    const FixedWidthMeter meter(10);
    int lines = 0;
    // The second piece reaches 50 pixels just as the text ends, so no break follows.
    EXPECT_EQ(FitTextToWidth(meter, "abcdefghij", 60, lines), "abcde\n\rfghij");
    EXPECT_EQ(lines, 2);
    // Even when no character fits, each line takes one, so the loop advances.
    EXPECT_EQ(FitTextToWidth(meter, "abc", 5, lines), "a\n\rb\n\rc");
    EXPECT_EQ(lines, 3);
}

TEST(TextFitting, FitTextToWidthNeverSplitsACharacter) {
    const FixedWidthMeter meter(10);
    int lines = 0;
    EXPECT_EQ(FitTextToWidth(meter, "абвгдеёжз", 60, lines), "абвгд\n\rеёжз");
    EXPECT_EQ(lines, 2);
}

TEST(TextFitting, WrapWordsToWidth) {
    const FixedWidthMeter meter(10);
    EXPECT_EQ(WrapWordsToWidth(meter, "aa bb cc dd", 60), "aa bb\r\ncc dd");
    EXPECT_EQ(WrapWordsToWidth(meter, "  aa bb  ", 60), "aa bb");
    // At 120 pixels the long word exceeds the room but stays whole on its own line.
    EXPECT_EQ(WrapWordsToWidth(meter, "aa verylongword bb", 60), "aa\r\nverylongword\r\nbb");
    EXPECT_EQ(WrapWordsToWidth(meter, "слово слово", 60), "слово\r\nслово");
    EXPECT_EQ(WrapWordsToWidth(meter, "", 60), "");
    EXPECT_EQ(WrapWordsToWidth(meter, "   ", 60), "");
    EXPECT_EQ(WrapWordsToWidth(meter, "", 0), "");
}

}  // namespace
}  // namespace lumora
