// Rules of the test editor's single-test page and of the controls every page shares: channel
// roles and dyes, tube kinds and their counts, the reaction volume written into the program's
// first line, the program taken from a file or from the program editor, and the key rule of
// the numeric boxes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"

namespace lumora {

// Item of a role combo for channel c of a Type_Fluor word: role 1 item 0, role 2 item 1,
// anything else item 2 (not used); and back.
int RoleItemOfChannel(int32_t typeFluor, int channel);
int32_t TypeFluorFromRoleItems(const std::array<int, ChannelCount>& items);

// Dye items: which item j of channel c may be chosen.
using DyeAllowedTable = std::array<std::array<uint8_t, 16>, ChannelCount>;
extern const DyeAllowedTable DyeAllowed;
// Item of a dye combo: nibble c - 1 (-1 for nibble 0); channel 4 without a nibble shows 4.
int DyeItemOfChannel(int32_t indexFluor, int channel);
// Index_Fluor and Name_Fluor from the dye items; an item not allowed for its channel snaps
// back to 0 (in items too).
void ApplyDyeItems(TEST_INFO& test, std::array<int, ChannelCount>& items, const DyeNameTable& dyes = Dye_Names,
                   const DyeAllowedTable& allowed = DyeAllowed);

// Type_Pump with bits 0-7 replaced by the mask of checked tube kinds.
int32_t TypePumpWithKinds(int32_t typePump, int kindMask);
// Type_Pump with the bits of one count replaced: standards 8-15, copies 16-19, K+ 20-23,
// K- 24-27 (the value held to the field).
enum class TubeCount { Standards, Copies, Positive, Negative };
int32_t TypePumpWithCount(int32_t typePump, TubeCount count, int value);
// Limits of the count spinners.
inline constexpr int kMaxStandardCopies = 15;
inline constexpr int kMaxControls = 15;
inline constexpr int kMinVolume = 10;
inline constexpr int kMaxVolume = 100;

// The program text with the volume as the second number of its XPRG line ("XPRG 0 25 2;..."
// with 35 gives "XPRG 0 35 2;..."); a text that does not begin with "XPRG" comes back as it is.
std::string ProgramWithVolume(const std::string& textProgram, int volume);
// The program's own volume (the second number of its XPRG line) when it lies in 1..499.
std::optional<int> ProgramVolume(const std::string& textProgram);

// A program given as lines (a file's, or the current program after the program editor):
// Text_Program is the lines each followed by ";", the name the word after "XSAV" (nothing
// without one), the volume the XPRG line's when it lies in 1..499.
struct ProgramForTest {
    std::string TextProgram;
    std::optional<std::string> Name;
    std::optional<int> Volume;
};
ProgramForTest ProgramFromLines(const std::vector<std::string>& lines);

// What the program editor is handed for a test's program: its lines, with a leading
// "%Description:" line taken out as the description.
struct ProgramEditorInput {
    std::vector<std::string> Lines;
    std::string Description;
};
ProgramEditorInput ProgramEditorInputOf(const std::string& textProgram);

// The numeric key rule: digits, Backspace, Enter, and the system's decimal separator while the
// text holds none; anything else refused.
inline constexpr char kEditorBackspace = '\b';
inline constexpr char kEditorEnter = '\r';
bool NumericKeyAllowed(char key, std::string_view text, bool decimalIsPoint);

// The value of a number box: trimmed, "," read as ".", the number at its start ("%lf");
// nothing when none starts the text (infinities and NaN included).
std::optional<double> ReadEditNumber(std::string_view text);

}  // namespace lumora
