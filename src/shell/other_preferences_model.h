// The further settings of the "other preferences" dialog: the values stored under
// "\Preference\Others\<subkey>" with their defaults and range rules, the run-only states, the
// live control states the rest of the program reads, and the text rules of the dialog
// (number forms, the melting areas, the validity borders, the result-name example).
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <vector>

namespace lumora {

namespace platform {
class Registry;
}

inline constexpr const char* kOthersKey = "\\Preference\\Others\\";
inline constexpr const char* kDefaultTempLimits = "2. 100. 0.1 10. 0.001 0.5";
inline constexpr const char* kOnlyForCurrentBuiltIn = "*   в пределах одного запуска приложения";
inline constexpr const char* kNetworkPassTitle = "Директория для хранения информации о тестах";
// The frame-saving command of the optics controller (target 2): "DPIC 1" or "DPIC 0".
inline constexpr const char* kSaveToSdCommand = "DPIC ";
inline constexpr int kSaveToSdTarget = 2;
// Default validity borders put on the bars (lower, upper).
inline constexpr int kDefaultBorderLow = 7;
inline constexpr int kDefaultBorderHigh = 20;

// The values stored in the registry, as the dialog's members hold them.
struct OtherStoredSettings {
    // Analysis of polimorphisms(MC)
    std::array<double, 6> TempLimits{2.0, 100.0, 0.1, 10.0, 0.001, 0.5};
    double MeltDt = 1.5;
    double MeltDf = 5.0;
    // Melting Curve
    int InitialArea = 5;
    int FinalArea = 0;
    // Expo coef
    double ExpoCoef = 5.0;
    // Color Compensation (held by the boxes only)
    bool UseColorCompensation = true;
    bool UnequalPlate = false;
    bool UnequalChannel = false;
    bool DependOnExpo = false;
    // Filter RawData
    bool DSignal = false;
    int DeltaPercent = 33;
    bool FilterRawData = true;
    // Boards_UnvalidResultPCR: 0 and 0 until a stored pair or an Apply sets them.
    int BorderLow = 0;
    int BorderHigh = 0;
    // Network Test.ini (written only)
    bool NetworkTestOn = false;
    std::string NetworkPass;
    // LIS
    bool AddPdfImage = false;
    int ReportFormat = 0;  // 0 PDF, 1 JPEG
    bool PdfCompress = false;
    bool PdfResolution = false;
    bool PdfEmbeddedFonts = false;
    bool JpegCutPage = false;
    int JpegQuality = 95;
    int JpegResolution = 96;
    bool HeaderReport = true;
    bool InfoSample = true;
    bool ConclusionReport = true;
    bool DateReport = true;
    bool LegendReport = true;
    bool FullBiocenose = false;
    bool ReplaceBiocenoseNotes = false;
    bool OldTxtFormat = false;
    bool InfoChannelOn = false;
    bool ForbidDir = false;
    bool ForbidName = false;
    std::string ExportDirPath;
    bool UseXslt = false;
    std::string XsltFileName;
    // ImportProtocol
    std::string ImportDirPath;
    bool OnlySelectDir = false;
    // TemplateFileName
    bool TemplateOn = false;
    bool TemplateNumber = false;
    std::string TemplateCaption = "Protocol";
    std::string TemplateFormatted = "d mmmm h nn";
    bool operator==(const OtherStoredSettings&) const = default;
};

// Positions of the two validity-border bars (lower, upper).
struct BorderBars {
    int Low = kDefaultBorderLow;
    int High = kDefaultBorderHigh;
};

// What the rest of the program reads of the dialog: its members, the run-only states, and the
// controls as they stand (a box's change counts at once, before Apply).
struct OtherPreferenceState {
    OtherStoredSettings Members;
    // Run-only settings and their remembered states. The exposure type the load and the
    // analysis take is ExposureType, which only Apply sets; ExpoTypeShown is the box's state when
    // the dialog was shown, which Cancel brings back.
    int ExposureType = 0;
    int ExpoTypeShown = 0;
    bool FromOpticFileShown = false;
    bool FromSpectrFileShown = false;
    std::string OpticFileName;
    std::string SpectrFileName;
    bool AreaFilter = false;
    bool SaveToSdOn = false;
    bool ReplaceCpOn = false;
    // Controls as they stand.
    bool Use_CrossTalk = true;
    bool UnequalPlate = false;
    bool UnequalChannel = false;
    bool DependOnExpo = false;
    bool FromCrossTalkFile = false;
    bool FromCrossTalk_spectr_File = false;
    bool Filter = true;
    bool Area_Filter = false;
    bool use_DSignal = true;
    bool Save_To_SD = false;
    bool FullBiocenoseAnalysis = false;
    bool Old_txtFormat = false;
    int TakeOffPoint = 0;   // UpDown_TakeOff, 0 to 100
    int CoefReduceCp = 2;   // UpDown_Coef_ReduceCp, 1 to 100
    int BarLow = kDefaultBorderLow;    // TrackBar1
    int BarHigh = kDefaultBorderHigh;  // TrackBar2
    // Set once the form has read the store; until then readers keep their own defaults.
    bool Loaded = false;
};

// The validity borders an analysis uses: the members, or the bars while the members are still
// 0 (no stored pair and no Apply yet), so that no curve is judged against a border of 0.
BorderBars EffectiveValidityBorders(const OtherPreferenceState& state);

// The program-wide instance (GUI thread writes it; readers take it as it stands).
OtherPreferenceState& OtherPreferences();

struct OtherSettingsRead {
    OtherStoredSettings Values;
    // A value of the wrong kind reads as missing; each such value is named here.
    std::vector<std::string> Problems;
};

// Reads every subkey in its order over a copy of current (a subkey that cannot be opened keeps
// current's values; missing subkeys are created). Missing values take their defaults; the range
// rules apply (expo_coef 5.0 when negative or not a number, JPEG quality 50 outside 1..100,
// resolution 300 outside 96..300, areas clamped like their edits, delta 33, borders only when
// both stored values are non-zero). Network Test.ini is not read.
OtherSettingsRead ReadOtherSettings(platform::Registry& registry, const OtherStoredSettings& current);

// Writes every subkey in its order. A subkey that cannot be opened is skipped. Empty on
// success, else what the store said.
std::string WriteOtherSettings(platform::Registry& registry, const OtherStoredSettings& values);

// The six limits as stored: "%6.1lf %6.1lf %6.3lf %6.0lf %6.0lf %6.1lf".
std::string TempLimitsText(const std::array<double, 6>& limits);
// Six numbers of a text (missing ones 0).
std::array<double, 6> ParseTempLimits(const std::string& text);
// A number shown "%6.1lf" without its leading blanks, with a point.
std::string ShortNumberText(double value);
// The number of an edit: a comma counts as a point; nothing when unreadable.
bool ParseEditNumber(const std::string& text, double& value);

// The melting areas' edits: 0 when unreadable; below 0 gives 0, above 10 gives 5 (initial)
// or 1 (final).
int InitialAreaOf(const std::string& text);
int FinalAreaOf(const std::string& text);

// The bars after moving one: the lower above the upper drags the upper along, the upper below
// the lower drags the lower along.
BorderBars MoveLowerBar(BorderBars bars, int position);
BorderBars MoveUpperBar(BorderBars bars, int position);
// The stored pair "%d %d"; both stay 0 unless both are non-zero.
bool ParseBorders(const std::string& text, int& low, int& high);

// The typed character an edit of numbers accepts: digits, backspace and one point (a comma
// becomes a point); 0 when the character is dropped.
char AcceptNumberKey(char key, const std::string& textBefore);

// The result-name example: caption without leading blanks, "_STRNUM" when the number is on,
// then "_" (when the name is not empty) and the time formatted by a non-blank format; every
// blank becomes "_". numberText stands for the protocol number in a real name.
std::string TemplateResultName(const std::string& caption, bool number, const std::string& format,
                               const std::tm& now, const std::string& numberText = "_STRNUM");

}  // namespace lumora
