// What one result file holds apart from its tests and its measurement lines: the header, the
// run-wide settings, the tubes and samples, the report-library texts and the instrument's data.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/crosstalk.h"
#include "shell/medic_info.h"
#include "testdefs/test_info.h"

namespace lumora {

inline constexpr int kResultMaxTubes = 384;
inline constexpr int kResultChannels = 5;

// Device types: 0 96 wells, 1 384, 2 the 32-position instrument, 3 48, 4 192.
namespace DeviceKind {
inline constexpr int Plate96 = 0;
inline constexpr int Plate384 = 1;
inline constexpr int Positions32 = 2;
inline constexpr int Plate48 = 3;
inline constexpr int Plate192 = 4;
}  // namespace DeviceKind

// ".r96", ".384", ".r32", ".r48", ".192"; ".r96" for a value outside 0 to 4.
std::string_view ResultExtension(int deviceType);
// Device type by an extension compared exactly (".rlm" is the older 32-position kind); nothing
// for any other text.
std::optional<int> DeviceTypeOfExtension(std::string_view extension);
// Device type of a path's extension, or nothing.
std::optional<int> DeviceTypeOfPath(std::string_view path);
// 96, 384, 32, 48 or 192 (96 for a value outside 0 to 4).
int TubeCountOfDevice(int deviceType);
// The device type whose plate has that many tubes; none for another count.
std::optional<int> DeviceTypeOfTubeCount(int tubes);

// The header sections.
struct ResultHeader {
    double FormatVersion = 1.0;  // first value of "$Version:$"; 1.0 without the line
    int FormatBuild = 0;         // VersionToNumber of its version text; 0 without it
    std::string Date;            // caption of DateCurrentResult
    std::string Barcode;         // PlateBarcode
    std::string NumProtocol;
    std::string Operator;
    std::vector<std::string> Comments;
    std::vector<std::string> Program;  // Program_List items
    std::string ProgramName;           // NameProgram_analysis, from the "XSAV " line
    int McPointsCount = 0;             // melting points the program's "XCYC " lines give
    std::optional<int> TemplateVolume; // template mode only: the "XPRG " volume
    bool operator==(const ResultHeader&) const = default;
};

// The per-tube tables of the loaded run (the frame's TubeUsed ... TubeConcentration, the
// colours and the selection).
struct ResultTubes {
    std::array<int, kResultMaxTubes> Used{};         // 0 none, 1 standard, 2 sample, 3 C+, 4 C-
    std::array<int, kResultMaxTubes> ChannelMask{};  // 4 role bits per channel
    std::array<int, kResultMaxTubes> Number{};
    std::array<int, kResultMaxTubes> Copy{};
    std::array<int, kResultMaxTubes> Color{};        // Ana_ColorPump
    std::array<bool, kResultMaxTubes> ColorRead{};   // the line gave a colour
    std::array<int, kResultMaxTubes> Test{};         // index into the file's tests, -1 none
    std::array<std::string, kResultMaxTubes> Name;
    std::array<int, kResultMaxTubes> Code{};
    // Entry channel x 384 + tube, as the frame keeps it.
    std::array<float, kResultChannels * kResultMaxTubes> Concentration{};
    std::array<std::uint8_t, kResultMaxTubes> Selected{};
    int TestKind = 0;  // the heading line's analysis-type code; not used by the analysis
    ResultTubes();
    bool operator==(const ResultTubes&) const = default;
};

// The instrument's sections.
struct ResultDevice {
    bool HasDeviceSection = false;
    std::string Serial;  // RunDeviceSerial; "..." when the heading carries none
    // Entry channel x N + tube, N the tube count of the run; 1.0 where nothing was read.
    std::vector<double> Calibration;
    int FluorDeviceMask = 0;
    bool HasSpectral = false;
    bool HasUnequal = false;
    bool HasOptic = false;
    SpectralTableList SpectralTable;
    CrossTalkMatrixTable CrossTalkMatrix{};
    int OpticChannels = 5;  // K of "$CrossTalk_Optic:$"
};

// One entry of the template's list of tests: the name as written and the kind.
struct TemplateTest {
    std::string Name;
    int Kind = 0;
    bool operator==(const TemplateTest&) const = default;
};

struct ResultFileContent {
    ResultHeader Header;
    ReportFormsList ReportForms;
    std::string AdditionalStandards;  // path of the additional-standards file; empty none
    TestPreference AnalysisDefaultPreference;
    bool HasAnalysisPreferences = false;
    ResultTubes Tubes;
    std::string SampleInfoText;  // the sample-information XML, lines joined by CR LF
    MedicInfoList SampleInfo;    // its records, as the reader parsed them
    std::string ReportData;
    std::string ReportHash;
    ResultDevice Device;
    std::vector<TemplateTest> TemplateTests;  // template mode only
};

// The run's measurement counts next to its buffers.
struct MeasurementCounts {
    bool Read = false;        // a measurement section was read
    int LinesCount = 0;       // L after adjustment
    int PointsCount = 0;      // L div (5 R)
    int RepeatsPerDye = 1;    // R
    int McPointsCount = 0;    // M after the cut
    int MeltingLines = 0;
    bool SkippedInvalid = false;
    int LastLine = 0;         // the file's line (from 1) that ends the last whole measurement
    bool operator==(const MeasurementCounts&) const = default;
};

// Kinds whose tube line carries a tube code.
bool KindHasTubeCode(int kind);

// The dye name of channel c ("Fam" ... "Cy5.5").
std::string_view ChannelDyeName(int channel);

// The default spectral table: every dye of the default dye names on its own channel, factor
// 1.0, level 2000 (seven entries).
SpectralTableList DefaultSpectralTable();

}  // namespace lumora
