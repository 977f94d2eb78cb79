// The per-tube protocol arrays: the next run's set (the Run_ arrays the run start, the on-line
// display, the result files and the memory card read) and the open analysis' twin, with the
// encodings every writer and reader of them shares.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lumora {

struct AnalysisFrameData;

// Every per-tube array has room for the largest plate; entries at and past the current tube
// count are neither written nor read.
inline constexpr int kProtocolCapacity = 384;
inline constexpr int kProtocolChannels = 5;

// Tube type as the arrays keep it: the grid's code plus one, 0 for an empty well.
namespace ArrayTubeType {
inline constexpr int32_t Empty = 0;
inline constexpr int32_t Standard = 1;
inline constexpr int32_t Sample = 2;
inline constexpr int32_t PositiveControl = 3;
inline constexpr int32_t NegativeControl = 4;
}  // namespace ArrayTubeType

// Colour word meaning "no colour found" (red in the 0x00BBGGRR order).
inline constexpr int32_t kNoTubeColor = 255;

// Row word of a well (PumpCopy): bits 0-1 the protocol row's flags (bit 0 shading parity of its
// duplicate block, bit 1 the row continues the block above), bit 4 automatic placement was
// off, bit 5 wells were filled column by column, bit 6 free placement was on, bits 8-19 the
// 1-based protocol row.
namespace RowWord {
inline constexpr int32_t FlagsMask = 0x3;
inline constexpr int32_t ManualPlacement = 0x10;
inline constexpr int32_t ColumnOrder = 0x20;
inline constexpr int32_t FreeOrder = 0x40;
inline constexpr int RowShift = 8;
inline constexpr int32_t RowMask = 0xFFF;
inline int Row(int32_t word) { return (word >> RowShift) & RowMask; }
}  // namespace RowWord

// One set of protocol arrays, indexed by well (plate row x column count + plate column).
struct ProtocolArrays {
    std::array<uint8_t, kProtocolCapacity> PumpEnable{};   // 1 = the well holds a tube
    std::array<int32_t, kProtocolCapacity> NumPump{};      // sample number, 0 empty
    std::array<int32_t, kProtocolCapacity> TypePump{};     // ArrayTubeType
    std::array<int32_t, kProtocolCapacity> TypeFluor{};    // roles, channel c in bits 4c..4c+3
    std::array<std::array<float, kProtocolCapacity>, kProtocolChannels> Concentration{};  // [c][well]
    std::array<std::array<std::string, kProtocolCapacity>, 2> InfoPump;  // name, blanks as "_"; "-" empty
    std::array<int32_t, kProtocolCapacity> PumpCopy{};     // RowWord
    std::array<int32_t, kProtocolCapacity> ColorPump{};    // 0x00BBGGRR, kNoTubeColor none
    std::array<int32_t, kProtocolCapacity> TypeTest{};     // index into Test_Table, -1 none
    std::array<int32_t, kProtocolCapacity> TubeCode{};     // tube of a multi-tube test, 0 none
    int32_t TypeAnalysis = 0;                              // TestKind code of the protocol
    std::string NumProtocol;                               // protocol number text

    // An empty protocol: no tube, tests -1, names "-", colours from the default tube palette.
    ProtocolArrays();
    bool operator==(const ProtocolArrays&) const = default;
};

// The next run's set. The rest of the program addresses its arrays by their own names below.
extern ProtocolArrays NextRunArrays;
inline auto& Run_PumpEnable = NextRunArrays.PumpEnable;
inline auto& Run_NumPump = NextRunArrays.NumPump;
inline auto& Run_TypePump = NextRunArrays.TypePump;
inline auto& Run_TypeFluor = NextRunArrays.TypeFluor;
inline auto& Run_Concentration = NextRunArrays.Concentration;
inline auto& Run_InfoPump = NextRunArrays.InfoPump;
inline auto& Run_PumpCopy = NextRunArrays.PumpCopy;
inline auto& Run_ColorPump = NextRunArrays.ColorPump;
inline auto& Run_TypeTest = NextRunArrays.TypeTest;
inline auto& Run_TubeCode = NextRunArrays.TubeCode;
inline auto& Run_TypeAnalysis = NextRunArrays.TypeAnalysis;
inline auto& Run_NumProtocol = NextRunArrays.NumProtocol;

// The two program-wide arrays of the open analysis' set; the rest of that set lives in the
// analysis frame (AnalysisFrameData: TubeUsed, TubeChannelMask, TubeConc, TubeName,
// TubeNumber, TubeCopyCode, TubeTest, TestKind, TubeCode, ProtocolNumber).
extern std::array<uint8_t, kProtocolCapacity> Ana_PumpEnable;
extern std::array<int32_t, kProtocolCapacity> Ana_ColorPump;

// The set the protocol frame last saved to or loaded from: 1 the next run, 0 the open analysis.
inline constexpr uint8_t kTargetNextRun = 1;
inline constexpr uint8_t kTargetAnalysis = 0;
extern uint8_t ProtocolTarget;

// The open analysis' set gathered into one record (both names from its one name table).
ProtocolArrays ReadAnalysisArrays(const AnalysisFrameData& frame);

// What a save writes besides the per-well values below the tube count.
struct ArrayStoreParts {
    bool Colors = false;        // ColorPump (a save from the biocenosis page)
    bool TypeAnalysis = false;  // TypeAnalysis (the next run's set only)
};

// Copies wells 0..tubeCount-1 and the protocol number (and the parts asked for) from `from`.
void StoreProtocolArrays(const ProtocolArrays& from, ProtocolArrays& to, int tubeCount, ArrayStoreParts parts);
void StoreAnalysisArrays(const ProtocolArrays& from, AnalysisFrameData& frame, int tubeCount, ArrayStoreParts parts);

}  // namespace lumora
