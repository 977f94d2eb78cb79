/*
 * Stores a run's protocol on the instrument in fixed-size blocks, reads it back and tells whether
 * the protocol now differs from the last copy. Builders turn the arrays and run texts into blocks,
 * and the transfer functions move these at block numbers that the layout derives from device type
 * and optics version. The byte offsets stand as plain numbers in both the builders and the read,
 * so a change to one needs the same change in the other. Transfers keep header and sample blocks
 * in a mirror, which the comparison uses without asking the device. Flag bits choose the parts and
 * also report them.
 */
#include "resultfile/protocol_card.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/codepage.h"
#include "shell/language_file.h"
#include "shell/text_lines.h"
#include "testdefs/tests_file_formats.h"

namespace lumora {

using std::chrono::milliseconds;

namespace {

// Low byte first, the order U16 reads. Only the low 16 bits survive: -1 is stored as FF FF and U16
// returns 65535, so a signed field needs a cast on reading.
void Put16(DeviceBlock& b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
void Put32(DeviceBlock& b, std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
}
std::uint16_t U16(const DeviceBlock& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
std::int32_t S32(const DeviceBlock& b, std::size_t at) {
    // Assembled unsigned, so that a byte shifted into the top bit does not overflow a signed int.
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

// The text in code page 1251, cut to width - 1 bytes, zero-ended (the block is zero-filled).
void PutText(DeviceBlock& b, std::size_t at, std::size_t width, const std::string& utf8) {
    const std::string bytes = platform::ToCp1251(utf8);
    // Width must be at least 1: for 0 the unsigned width - 1 would wrap and nothing would be cut.
    // Cutting after the conversion counts card bytes, not UTF-8 bytes, so no character is split.
    const std::size_t n = std::min(bytes.size(), width - 1);
    for (std::size_t i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(bytes[i]);
}
std::string TextAt(const DeviceBlock& b, std::size_t at, std::size_t width) {
    std::string bytes;
    // The width ends the text too, since a field filled to its last byte has no zero.
    for (std::size_t i = 0; i < width && b[at + i] != 0; ++i) bytes += static_cast<char>(b[at + i]);
    return platform::Cp1251ToUtf8(bytes);
}

constexpr std::size_t kEntry = 32;
constexpr int kEntriesPerBlock = 16;
constexpr int kCodesPerBlock = 96;

// The hooks are optional: an empty one is skipped here, so the transfer code need not test them.
void Begin(const CardHooks& h, const std::string& text) {
    if (h.BeginProgress) h.BeginProgress(100, text);
}
void Step(const CardHooks& h) {
    if (h.StepProgress) h.StepProgress();
}
void End(const CardHooks& h) {
    if (h.EndProgress) h.EndProgress();
}

}  // namespace

// The sample and code blocks of a device cover the same tubes: 24 x 16 = 4 x 96 = 384 for type 1,
// and 12 x 16 = 2 x 96 = 192 for type 4. Other types keep the defaults of CardLayout. The small
// tolerance lets an optics version of 1.19 that is not exact in binary still count as 1.19.
CardLayout CardLayout::Of(int deviceType, double opticsVersion) {
    CardLayout layout;
    layout.Base = opticsVersion >= 1.19 - 1e-9 ? 0 : 4096;
    if (deviceType == 1) {
        layout.SampleBlocks = 24;
        layout.CodeBlocks = 4;
        layout.FirstCodeBlock = 44;
    } else if (deviceType == 4) {
        layout.SampleBlocks = 12;
        layout.CodeBlocks = 2;
        layout.FirstCodeBlock = 44;
    }
    return layout;
}

// Moves bits 8 to 16 down by one, so that a value of up to 17 bits fits the entry's 16-bit field.
// 0x203 becomes 0x100 | 0x03 = 0x103.
std::uint16_t PackTo16Bits(int value) {
    return static_cast<std::uint16_t>(((value & 0x1FF00) >> 1) | (value & 0xFF));
}

// Moves the upper nine bits back up: 0x103 gives 0x200 | 0x03 = 0x203. A low part up to 0x7F comes
// back unchanged.
int UnpackFrom16Bits(std::uint16_t word) { return ((word & 0xFF80) << 1) | (word & 0x7F); }

// The fields lie end to end, each offset being the previous one plus its width, and the last ends
// at 162 + 350 = 512. Widening one shifts all that follow, here and in the read. The program lines
// share the last field, so text beyond 349 bytes is dropped, even in the middle of a line.
DeviceBlock BuildCardHeaderBlock(const CardRunInfo& info, const ProtocolArrays& arrays) {
    DeviceBlock b{};
    PutText(b, 0, 24, FormatFixed(info.ProgramVersion, 4, 2));
    PutText(b, 24, 30, info.WrittenAt);
    PutText(b, 54, 10, arrays.NumProtocol);
    PutText(b, 64, 18, TrimText(info.Operator));
    PutText(b, 82, 80, info.Comments);
    std::string program;
    for (const auto& line : info.Program) program += line + "\r\n";
    PutText(b, 162, 350, program);
    return b;
}

DeviceBlock BuildCardPreferencesBlock(const CardRunInfo& info) {
    DeviceBlock b{};
    // One byte an entry, keeping its low 8 bits. The channel mask is written afterwards at byte
    // 14, so only the first 14 entries have bytes of their own.
    for (std::size_t i = 0; i < info.Preferences.size(); ++i) b[i] = static_cast<std::uint8_t>(info.Preferences[i] & 0xFF);
    Put32(b, 14, info.ChannelMask);
    PutText(b, 18, 194, info.RunResultPath);
    PutText(b, 212, 300, info.PlateBarcode);
    return b;
}

// Sends the text through a block and back, which gives it the same conversion and cut as a stored
// field. A comment of 100 characters with width 80 returns as its first 79, so comparing it with
// the card shows no false difference.
std::string CardFieldText(const std::string& text, std::size_t width) {
    DeviceBlock b{};
    PutText(b, 0, width, text);
    return TextAt(b, 0, width);
}

std::string CardSampleName(const std::string& name) {
    // Fifteen characters as the card holds them (one byte each in code page 1251).
    const std::string bytes = platform::ToCp1251(name).substr(0, 15);
    // Trimmed after the cut, because the cut can leave a blank at the end: a name whose 15th
    // character is a blank is stored with 14.
    return TrimText(platform::Cp1251ToUtf8(bytes));
}

// Sixteen entries of 32 bytes: the name in 0-15, then the numbers up to byte 31. Entry 2 of block
// 1 is tube 1 x 16 + 2 = 18 and starts at byte 64. Entries past the capacity stay zero, which
// reads back as an unnamed tube of type 0.
DeviceBlock BuildCardSampleBlock(const ProtocolArrays& a, int block) {
    DeviceBlock b{};
    for (int e = 0; e < kEntriesPerBlock; ++e) {
        const int tube = block * kEntriesPerBlock + e;
        if (tube >= kProtocolCapacity) break;
        const auto t = static_cast<std::size_t>(tube);
        const std::size_t at = static_cast<std::size_t>(e) * kEntry;
        PutText(b, at, 16, CardSampleName(a.InfoPump[0][t]));
        Put16(b, at + 16, a.TypePump[t]);
        Put32(b, at + 18, a.TypeFluor[t]);
        Put16(b, at + 22, a.NumPump[t]);
        Put16(b, at + 24, PackTo16Bits(a.PumpCopy[t]));
        Put32(b, at + 26, a.ColorPump[t]);
        Put16(b, at + 30, a.TypeTest[t]);
    }
    return b;
}

// Four bytes a tube, so 96 codes take the first 384 bytes and the rest stays zero. Entry 5 of
// block 1 is tube 101, at byte 20.
DeviceBlock BuildCardCodeBlock(const ProtocolArrays& a, int block) {
    DeviceBlock b{};
    for (int e = 0; e < kCodesPerBlock; ++e) {
        const int tube = block * kCodesPerBlock + e;
        if (tube >= kProtocolCapacity) break;
        Put32(b, static_cast<std::size_t>(e) * 4, a.TubeCode[static_cast<std::size_t>(tube)]);
    }
    return b;
}

// One mirror for the whole program, made on the first call. The functions below work on the mirror
// passed to them and do not fetch this one themselves.
ProtocolCopyMirror& ProtocolCopy() {
    static ProtocolCopyMirror mirror;
    return mirror;
}

// Writes the chosen parts in the order header, preferences, samples, codes, and gives up at the
// first block that fails. Blocks stored before that stay on the device, so after false it may hold
// a mix of the old and new protocol.
bool WriteProtocolToDevice(InstrumentLink& link, int flags, const CardRunInfo& info, const ProtocolArrays& arrays,
                           ProtocolCopyMirror& mirror, const std::string& progressText, const CardHooks& hooks) {
    const CardLayout layout = CardLayout::Of(link.MainFormState().DeviceType, link.State().OpticsVersion);
    const double version = link.State().OpticsVersion;
    BlockTransfers transfers(link);
    Begin(hooks, progressText);
    auto store = [&](const DeviceBlock& block, int number) {
        return transfers.WriteDeviceBlock(block, CardStoreCommand(version, layout.Base + number));
    };
    // Closes the progress before the error is shown, and returns false so that a failing step can
    // leave with a single return.
    auto stop = [&] {
        End(hooks);
        const MainFormMessages& m = link.MainFormState().Messages;
        if (hooks.ShowError) hooks.ShowError(m.Error_str, m.Error_WriteProtocol_str);
        return false;
    };
    const DeviceBlock header = BuildCardHeaderBlock(info, arrays);
    if (flags & kCardHeader) {
        if (!store(header, 0)) return stop();
        // Taken only after the store succeeded: a header the device refused must not pass for its
        // copy.
        mirror.Header = header;
        link.Pause(milliseconds(10));
    }
    // Steps are counted for parts the flags leave out as well, so the number of steps depends on
    // the layout alone.
    Step(hooks);
    link.Pause(milliseconds(100));
    if (flags & kCardPreferences) {
        if (!store(BuildCardPreferencesBlock(info), 1)) return stop();
        link.Pause(milliseconds(10));
    }
    Step(hooks);
    link.Pause(milliseconds(100));
    for (int k = 0; k < layout.SampleBlocks; ++k) {
        if (flags & kCardSamples) {
            const DeviceBlock block = BuildCardSampleBlock(arrays, k);
            link.Pause(milliseconds(kEntriesPerBlock));  // 1 ms after each entry
            mirror.Samples[static_cast<std::size_t>(k)] = block;
            if (!store(block, 8 + k)) return stop();
            link.Pause(milliseconds(10));
        }
        Step(hooks);
    }
    link.Pause(milliseconds(100));
    for (int k = 0; k < layout.CodeBlocks; ++k) {
        if (flags & kCardCodes) {
            if (!store(BuildCardCodeBlock(arrays, k), layout.FirstCodeBlock + k)) return stop();
            if (flags & kCardHeader) mirror.Header = header;
            link.Pause(milliseconds(10));
        }
        Step(hooks);
    }
    End(hooks);
    return true;
}

namespace {

// A text of the main window's section of the language file; the built-in one without it.
std::string MainFormText(const std::string& languageFile, const char* key, const char* builtIn) {
    const std::string found = GetMessageText(std::string_view("MainForm"), key, languageFile);
    return found.empty() ? std::string(builtIn) : found;
}

}  // namespace

std::string NotReadText(const std::string& languageFile) { return MainFormText(languageFile, "NotRead_str", "Not read:"); }

// Unlike the write, a failed block does not end the read: the remaining blocks are still fetched,
// the failures are collected and one message names them at the end. False therefore means that
// some part is missing, while the arrays hold everything that did arrive.
bool ReadProtocolFromDevice(InstrumentLink& link, int flags, ProtocolArrays& arrays, CardReadBack& back,
                            ProtocolCopyMirror& mirror, const std::string& progressText, const CardHooks& hooks) {
    const CardLayout layout = CardLayout::Of(link.MainFormState().DeviceType, link.State().OpticsVersion);
    const double version = link.State().OpticsVersion;
    BlockTransfers transfers(link);
    Begin(hooks, progressText);
    // Only the record of failures is reset. The other fields of back keep the caller's values for
    // parts that are not asked for or not read.
    back.UnreadParts = 0;
    back.Unread.clear();
    back.UnreadTubes.fill(false);
    // The box's texts, from the language file (the English ones without it).
    const std::string& file = link.MainFormState().LanguageFile;
    auto text = [&](const char* key, const char* builtIn) { return MainFormText(file, key, builtIn); };
    // A block that does not come is named. What it held is not this run's to keep: its tubes
    // are left empty (unnamed, no test), and without the header block the protocol number.
    auto read = [&](int number, DeviceBlock& block, int part, std::string name) {
        const bool ok = transfers.ReadBlock(CardReadCommand(version, layout.Base + number), block, 2);
        if (!ok) {
            back.UnreadParts |= part;
            back.Unread.push_back(std::move(name));
        }
        return ok;
    };
    // Tubes are counted from 1 in the message: first 16 and count 16 give "17-32".
    auto tubes = [](const std::string& what, int first, int count) {
        return what + " " + std::to_string(first + 1) + "-" + std::to_string(first + count);
    };
    const ProtocolArrays empty;
    DeviceBlock block{};
    if (flags & kCardHeader) {
        if (read(0, block, kCardHeader, text("NotReadHeader_str", "protocol number, operator and comments"))) {
            double v = 0;
            // Hides the optics version of the same name inside this branch only; the read lambda
            // still uses the outer one. Text that does not start with a number leaves
            // CardProgramVersion as it was.
            const std::string version = TextAt(block, 0, 24);
            if (std::sscanf(version.c_str(), "%lf", &v) == 1) back.CardProgramVersion = v;
            arrays.NumProtocol = TextAt(block, 54, 10);
            back.Comments = TextAt(block, 82, 80);
            back.Operator = TextAt(block, 64, 18);
            mirror.Header = block;
        } else {
            arrays.NumProtocol.clear();
        }
    }
    Step(hooks);
    // The flag is tested first, so a part not asked for causes no transfer and is not listed as
    // unread.
    if ((flags & kCardPreferences) &&
        read(1, block, kCardPreferences, text("NotReadPreferences_str", "result file, channels and plate bar code"))) {
        back.ChannelMask = S32(block, 14);
        back.RunResultPath = TextAt(block, 18, 194);
        back.PlateBarcode = TextAt(block, 212, 300);
    }
    Step(hooks);
    const std::string tubesText = text("NotReadTubes_str", "tubes");
    for (int k = 0; k < layout.SampleBlocks; ++k) {
        if (flags & kCardSamples) {
            const bool ok = read(8 + k, block, kCardSamples, tubes(tubesText, k * kEntriesPerBlock, kEntriesPerBlock));
            for (int e = 0; e < kEntriesPerBlock; ++e) {
                // There is no capacity check here as in the builder: the arrays must have room for
                // SampleBlocks x 16 tubes, 384 for device type 1.
                const auto t = static_cast<std::size_t>(k * kEntriesPerBlock + e);
                const std::size_t at = static_cast<std::size_t>(e) * kEntry;
                back.UnreadTubes[t] = !ok;
                arrays.InfoPump[0][t] = ok ? TextAt(block, at, 16) : empty.InfoPump[0][t];
                arrays.TypePump[t] = ok ? U16(block, at + 16) : empty.TypePump[t];
                // Not stored on the card but derived: a tube is enabled when its type is not 0, so
                // an unread tube follows the empty type.
                arrays.PumpEnable[t] = arrays.TypePump[t] != 0 ? 1 : 0;
                arrays.TypeFluor[t] = ok ? S32(block, at + 18) : empty.TypeFluor[t];
                arrays.NumPump[t] = ok ? U16(block, at + 22) : empty.NumPump[t];
                arrays.PumpCopy[t] = ok ? UnpackFrom16Bits(U16(block, at + 24)) : empty.PumpCopy[t];
                arrays.ColorPump[t] = ok ? S32(block, at + 26) : empty.ColorPump[t];
                // The cast restores the sign: -1 is stored as FF FF and would otherwise read as
                // 65535.
                arrays.TypeTest[t] = ok ? static_cast<std::int16_t>(U16(block, at + 30)) : empty.TypeTest[t];
                // Concentrations are not on the card. Those of an unread tube are cleared, as they
                // would belong to a sample that is no longer there.
                if (!ok)
                    for (auto& channel : arrays.Concentration) channel[t] = 0.0f;
            }
            // After a failure the mirror is built from the emptied entries, so a later comparison
            // does not report these tubes as changed by the user.
            mirror.Samples[static_cast<std::size_t>(k)] = ok ? block : BuildCardSampleBlock(arrays, k);
        }
        Step(hooks);
    }
    const std::string codesText = text("NotReadCodes_str", "codes of tubes");
    for (int k = 0; k < layout.CodeBlocks; ++k) {
        if (flags & kCardCodes) {
            const bool ok = read(layout.FirstCodeBlock + k, block, kCardCodes, tubes(codesText, k * kCodesPerBlock, kCodesPerBlock));
            // A lost code block empties the codes but does not mark its tubes in UnreadTubes,
            // which speaks for the sample blocks alone.
            for (int e = 0; e < kCodesPerBlock; ++e) {
                const auto t = static_cast<std::size_t>(k * kCodesPerBlock + e);
                arrays.TubeCode[t] = ok ? S32(block, static_cast<std::size_t>(e) * 4) : empty.TubeCode[t];
            }
        }
        Step(hooks);
    }
    End(hooks);
    if (!back.Unread.empty() && hooks.ShowError) {
        const MainFormMessages& m = link.MainFormState().Messages;
        std::string parts;
        for (const std::string& name : back.Unread) parts += (parts.empty() ? "" : "; ") + name;
        hooks.ShowError(m.Error_str, m.Error_ReadProtocol_str + "\n" + NotReadText(file) + " " + parts);
    }
    return back.Unread.empty();
}

// Brings the mirror in line with the program's own values where the device gave none, so that
// CompareProtocolCopy reports only later changes.
void MirrorPartsNotGiven(ProtocolCopyMirror& mirror, const ProtocolArrays& arrays, const std::string& comments,
                         bool headerGiven, const std::array<bool, kProtocolCapacity>& tubesGiven, int tubeCount) {
    if (!headerGiven) {
        // Operator, program and the rest stay at their defaults; the comparison looks at nothing
        // in the header but the comments.
        CardRunInfo info;
        info.Comments = comments;
        mirror.Header = BuildCardHeaderBlock(info, arrays);
    }
    const int tubes = std::clamp(tubeCount, 0, kProtocolCapacity);
    // One missing tube rebuilds its whole block from the arrays, including neighbours that were
    // given. With 40 tubes, blocks 0 to 2 are visited and the last checks only tubes 32 to 39.
    for (int k = 0; k * kEntriesPerBlock < tubes && k < static_cast<int>(mirror.Samples.size()); ++k) {
        bool lost = false;
        for (int t = k * kEntriesPerBlock; t < tubes && t < (k + 1) * kEntriesPerBlock; ++t)
            lost = lost || !tubesGiven[static_cast<std::size_t>(t)];
        if (lost) mirror.Samples[static_cast<std::size_t>(k)] = BuildCardSampleBlock(arrays, k);
    }
}

// Returns the flag bits of the parts that differ, 0 when none does. Only comments and sample names
// are compared: a changed tube type, test or code is not reported, and the preferences and codes
// flags have no effect.
int CompareProtocolCopy(int flags, const std::string& comments, const ProtocolArrays& arrays, int tubeCount,
                        const ProtocolCopyMirror& mirror) {
    int bits = 0;
    if ((flags & kCardHeader) && TrimText(CardFieldText(comments, 80)) != TrimText(TextAt(mirror.Header, 82, 80)))
        bits |= kCardHeader;
    if (flags & kCardSamples) {
        for (int t = 0; t < tubeCount && t < kProtocolCapacity; ++t) {
            const DeviceBlock& block = mirror.Samples[static_cast<std::size_t>(t / kEntriesPerBlock)];
            const std::string stored = TextAt(block, static_cast<std::size_t>(t % kEntriesPerBlock) * kEntry, 16);
            // The current name gets the card's cut and trimming first, so a name longer than 15
            // characters still equals its stored form. One difference settles the whole part.
            if (CardSampleName(arrays.InfoPump[0][static_cast<std::size_t>(t)]) != stored) {
                bits |= kCardSamples;
                break;
            }
        }
    }
    return bits;
}

}  // namespace lumora
