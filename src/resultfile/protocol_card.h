// The copy of the run protocol on a plate instrument's memory card: the header, preferences,
// sample and tube-code blocks with their layouts, the write at the run start (and of what
// changed at its end), the read-back that rebuilds a run from the instrument alone, and the
// comparison with the copy last written or read. The 32-position instrument keeps no copy.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/block_transfer.h"
#include "device/instrument_link.h"
#include "protocol/run_arrays.h"

namespace lumora {

// Parts of the copy by their flag bits.
inline constexpr int kCardHeader = 1;
inline constexpr int kCardPreferences = 2;
inline constexpr int kCardSamples = 8;
inline constexpr int kCardCodes = 0x20;
inline constexpr int kCardWriteAll = 43;
inline constexpr int kCardReadAll = 251;

// Block numbers of the copy on an instrument kind and optics firmware.
struct CardLayout {
    int Base = 0;               // 4096 below optics version 1.19, else 0
    int SampleBlocks = 6;       // of 16 tubes each
    int CodeBlocks = 1;         // of 96 tubes each
    int FirstCodeBlock = 26;    // relative to Base
    static CardLayout Of(int deviceType, double opticsVersion);
};

// Copy codes through the card's 16-bit field: bits 8 to 16 move to 7 to 15.
std::uint16_t PackTo16Bits(int value);
int UnpackFrom16Bits(std::uint16_t word);

// What the header and preferences blocks are written from (texts in UTF-8).
struct CardRunInfo {
    double ProgramVersion = 0;
    std::string WrittenAt;  // "d_mm_yyyy,h:nn:ss"
    std::string Operator;
    std::string Comments;
    std::vector<std::string> Program;
    std::array<int, 9> Preferences{};  // the default analysis-preference block, in order
    int ChannelMask = 0;
    std::string RunResultPath;
    std::string PlateBarcode;
};

DeviceBlock BuildCardHeaderBlock(const CardRunInfo& info, const ProtocolArrays& arrays);
DeviceBlock BuildCardPreferencesBlock(const CardRunInfo& info);
DeviceBlock BuildCardSampleBlock(const ProtocolArrays& arrays, int block);
DeviceBlock BuildCardCodeBlock(const ProtocolArrays& arrays, int block);

// A text as a card field of `width` bytes keeps it (code page 1251, cut to width - 1 bytes),
// back in UTF-8: what the card gives back for it.
std::string CardFieldText(const std::string& text, std::size_t width);
// The sample name of a tube as the card keeps it: the first 15 characters, trimmed.
std::string CardSampleName(const std::string& name);

// The header and sample blocks as last written to or read from the card.
struct ProtocolCopyMirror {
    DeviceBlock Header{};
    std::vector<DeviceBlock> Samples = std::vector<DeviceBlock>(24);
};
ProtocolCopyMirror& ProtocolCopy();

// The parts a read of the stored protocol did not give, mirrored from what the protocol holds in
// their place (the run's own file, or nothing): the header's comments unless `headerGiven`, and
// each sample block below `tubeCount` with a tube not in `tubesGiven`. The end of the run then
// holds the protocol against what the run went on with, not against the blank a lost part left.
void MirrorPartsNotGiven(ProtocolCopyMirror& mirror, const ProtocolArrays& arrays, const std::string& comments,
                         bool headerGiven, const std::array<bool, kProtocolCapacity>& tubesGiven, int tubeCount);

// What a read gives back besides the protocol arrays. The card's program version is its
// own: the program's version is not changed by it.
struct CardReadBack {
    double CardProgramVersion = 0;
    std::string Comments;
    std::string Operator;
    int ChannelMask = 0;
    std::string RunResultPath;
    std::string PlateBarcode;
    // The parts whose blocks could not be read (kCardHeader ... bits), and each such block
    // named by what it holds ("tubes 17-32").
    int UnreadParts = 0;
    std::vector<std::string> Unread;
    // The tubes whose sample entry did not come.
    std::array<bool, kProtocolCapacity> UnreadTubes{};
};

// "Not read:" in the language file's words (the English ones without it): what begins the
// naming of the parts of a stored protocol that a read did not get.
std::string NotReadText(const std::string& languageFile);

struct CardHooks {
    std::function<void(int maximum, const std::string& text)> BeginProgress;
    std::function<void()> StepProgress;
    std::function<void()> EndProgress;
    std::function<void(const std::string& caption, const std::string& text)> ShowError;
};

// TMainForm::WriteProtocolToDevice: the parts of `flags`; false (after the Error_WriteProtocol_str
// box) when a block was not stored. `progressText` is Write_DevProtocol_str.
bool WriteProtocolToDevice(InstrumentLink& link, int flags, const CardRunInfo& info, const ProtocolArrays& arrays,
                           ProtocolCopyMirror& mirror, const std::string& progressText, const CardHooks& hooks);

// TMainForm::ReadProtocolFromDevice: the parts of `flags` into the arrays and `back`; the tubes of
// a sample or code block that cannot be read are left empty (unnamed, no test, no code), a lost
// header block leaves no protocol number, and one Error_ReadProtocol_str box follows, naming
// every block not read. True when every part was read.
bool ReadProtocolFromDevice(InstrumentLink& link, int flags, ProtocolArrays& arrays, CardReadBack& back,
                            ProtocolCopyMirror& mirror, const std::string& progressText, const CardHooks& hooks);

// TMainForm::CompareProtocolCopy: bit 1 when the comments differ from the mirrored header, bit 8
// when a tube's sample name differs from its mirrored entry; both compared in the form the card
// keeps them in.
int CompareProtocolCopy(int flags, const std::string& comments, const ProtocolArrays& arrays, int tubeCount,
                        const ProtocolCopyMirror& mirror);

}  // namespace lumora
