/*
 * Converts between what the single-test page shows and what a test and its program text store.
 * Channel roles and dyes are packed as one nibble per channel, tube kinds and counts as bit fields
 * of Type_Pump, and the volume as a word in the program's first command. The functions hold no
 * state between calls: most return a new word, text or struct, while ApplyDyeItems writes into the
 * caller's test and items.
 */
#include "testdefs/test_editor_single.h"

#include <algorithm>

#include "shell/text_lines.h"
#include "testdefs/tests_file_values.h"

namespace lumora {

int RoleItemOfChannel(int32_t typeFluor, int channel) {
    switch (ChannelNibble(typeFluor, channel)) {
        case 1: return 0;
        case 2: return 1;
        default: return 2;
    }
}

// The word is built from 0, so nothing of an earlier word survives. Any nibble other than 1 or 2
// reads as item 2 and is written back as 0.
int32_t TypeFluorFromRoleItems(const std::array<int, ChannelCount>& items) {
    int32_t word = 0;
    for (int c = 0; c < ChannelCount; ++c) {
        const int item = items[static_cast<size_t>(c)];
        word = SetChannelNibble(word, c, item == 0 ? 1 : item == 1 ? 2 : 0);
    }
    return word;
}

// Entries not set here stay 0, meaning not allowed. Item 0 is allowed in each row set here, which
// ApplyDyeItems relies on when it falls back to 0.
const DyeAllowedTable DyeAllowed = [] {
    DyeAllowedTable t{};
    t[0][0] = 1;
    t[1][0] = t[1][1] = 1;
    t[2][0] = t[2][1] = 1;
    t[3][0] = 1;
    t[4][0] = 1;
    return t;
}();

// Both special results, -1 and 4, are for display: with the default table ApplyDyeItems turns
// either into item 0, which is stored as nibble 1.
int DyeItemOfChannel(int32_t indexFluor, int channel) {
    const int nibble = ChannelNibble(indexFluor, channel);
    if (nibble == 0) return channel == ChannelCount - 1 ? 4 : -1;
    return nibble - 1;
}

void ApplyDyeItems(TEST_INFO& test, std::array<int, ChannelCount>& items, const DyeNameTable& dyes,
                   const DyeAllowedTable& allowed) {
    int32_t word = 0;
    for (int c = 0; c < ChannelCount; ++c) {
        int& item = items[static_cast<size_t>(c)];
        // The range tests must come before the table lookup, because -1 from DyeItemOfChannel
        // would become a huge index once cast to size_t.
        if (item < 0 || item >= 16 || !allowed[static_cast<size_t>(c)][static_cast<size_t>(item)]) item = 0;
        word = SetChannelNibble(word, c, item + 1);
        test.Name_Fluor[static_cast<size_t>(c)] = dyes[static_cast<size_t>(c)][static_cast<size_t>(item)];
    }
    test.Index_Fluor = word;
}

// Eight bits are cleared but only four can be set, so bits 4-7 always end up 0: 0x0203F1 with mask
// 0x6 gives 0x020306.
int32_t TypePumpWithKinds(int32_t typePump, int kindMask) {
    return static_cast<int32_t>((static_cast<uint32_t>(typePump) & ~0xFFu) | (static_cast<uint32_t>(kindMask) & 0xFu));
}

int32_t TypePumpWithCount(int32_t typePump, TubeCount count, int value) {
    int shift = 8;
    uint32_t mask = 0xFF;
    switch (count) {
        case TubeCount::Standards: shift = 8; mask = 0xFF; break;
        case TubeCount::Copies: shift = 16; mask = 0xF; break;
        case TubeCount::Positive: shift = 20; mask = 0xF; break;
        case TubeCount::Negative: shift = 24; mask = 0xF; break;
    }
    // Clamping to the field's mask keeps a large count from spilling into the next field. With
    // Copies, 0x030500 and value 2 give 0x020500, and a value of 20 is stored as 15.
    const uint32_t v = static_cast<uint32_t>(std::clamp(value, 0, static_cast<int>(mask)));
    return static_cast<int32_t>((static_cast<uint32_t>(typePump) & ~(mask << shift)) | (v << shift));
}

namespace {

bool IsWordBlank(char c) { return c == ' ' || c == '\t'; }

// The numbers of the XPRG command (its text up to the first ";").
std::vector<std::string_view> XprgWords(std::string_view text) {
    const size_t end = text.find(';');
    return SplitWords(text.substr(0, end));
}

}  // namespace

std::string ProgramWithVolume(const std::string& textProgram, int volume) {
    if (!textProgram.starts_with("XPRG")) return textProgram;
    // The first command ends at its ";": its words are "XPRG", the first number, the volume
    // and whatever follows; the commands after it stay as they are.
    const size_t end = textProgram.find(';');
    const std::string_view command = std::string_view(textProgram).substr(0, end);
    const std::string after = end == std::string::npos ? std::string() : textProgram.substr(end);
    const auto words = SplitWords(command.substr(4));
    // A missing or unreadable first number becomes 0, so the rebuilt command still has the volume
    // in second place.
    const int32_t first = words.empty() ? 0 : ScanIntItem(words[0], ListItem::Integer).value_or(0);
    std::string rest;
    size_t pos = 4;
    // Steps over the two numbers to find what follows them. In "XPRG 0 25 2" pos goes from 4 to 6,
    // past "0", then to 9, past "25", leaving "2" as the rest; with fewer words it stops at the
    // end and the rest is empty.
    for (int skipped = 0; skipped < 2; ++skipped) {
        while (pos < command.size() && IsWordBlank(command[pos])) ++pos;
        while (pos < command.size() && !IsWordBlank(command[pos])) ++pos;
    }
    rest = TrimText(command.substr(std::min(pos, command.size())));
    std::string out = "XPRG " + std::to_string(first) + " " + std::to_string(volume);
    if (!rest.empty()) out += " " + rest;
    return out + after;
}

std::optional<int> ProgramVolume(const std::string& textProgram) {
    if (!textProgram.starts_with("XPRG")) return std::nullopt;
    const auto words = XprgWords(textProgram);
    // The word count includes "XPRG" itself. Unlike ProgramWithVolume, an unreadable first number
    // is not taken as 0 here but means no volume.
    if (words.size() < 3 || !ScanIntItem(words[1], ListItem::Integer)) return std::nullopt;
    const auto v = ScanIntItem(words[2], ListItem::Integer);
    if (!v || *v <= 0 || *v >= 500) return std::nullopt;
    return *v;
}

ProgramForTest ProgramFromLines(const std::vector<std::string>& lines) {
    ProgramForTest program;
    for (const auto& line : lines) program.TextProgram += line + ";";
    const std::string& s = program.TextProgram;
    const size_t p = s.find("XSAV");
    if (p != std::string::npos) {
        // The name is looked for in at most 100 characters from "XSAV" on, cut at the command's
        // ";" so that a word of the next command is never taken as the name.
        std::string w = s.substr(p, 100);
        const size_t semicolon = w.find(';');
        if (semicolon != std::string::npos && semicolon > 0) w.resize(semicolon);
        const auto words = SplitWords(w);
        if (words.size() >= 2) program.Name = std::string(words[1]);
    }
    program.Volume = ProgramVolume(s);
    return program;
}

ProgramEditorInput ProgramEditorInputOf(const std::string& textProgram) {
    ProgramEditorInput input;
    input.Lines = SplitLines(SemicolonsToLines(textProgram));
    if (!input.Lines.empty() && input.Lines.front().find("%Description:") != std::string::npos) {
        const std::string& first = input.Lines.front();
        // The prefix "%Description:" is 13 characters long; a line with nothing after it gives an
        // empty description. The text is taken before the erase below, which would invalidate the
        // reference to the first line.
        input.Description = first.size() > 13 ? TrimText(std::string_view(first).substr(13)) : std::string();
        input.Lines.erase(input.Lines.begin());
    }
    return input;
}

bool NumericKeyAllowed(char key, std::string_view text, bool decimalIsPoint) {
    if ((key >= '0' && key <= '9') || key == kEditorBackspace || key == kEditorEnter) return true;
    const char separator = decimalIsPoint ? '.' : ',';
    return key == separator && text.find(separator) == std::string_view::npos;
}

std::optional<double> ReadEditNumber(std::string_view text) {
    std::string s = TrimText(text);
    // Both separators are accepted here whatever the system's setting, so "2,5" and "2.5" both
    // read as 2.5.
    std::replace(s.begin(), s.end(), ',', '.');
    return ScanDecimalItem(s);
}

}  // namespace lumora
