/*
 * Holds the rules for the additional preferences: how numbers, areas, borders and name templates
 * are turned into text and back, and how the settings travel to and from the registry.
 * ReadOtherSettings and WriteOtherSettings walk through subkeys of kOthersKey one at a time,
 * closing each before opening the next, since reads and writes go to whichever key the registry
 * object has open. Reading goes through SubkeyReader, which replaces missing or mistyped values
 * with defaults and collects the problems. The text helpers are shared with the stored form, so a
 * change to one can alter how existing settings are read.
 */
#include "shell/other_preferences_model.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <sstream>

#include "platform/registry.h"
#include "shell/date_time_text.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"

namespace lumora {

OtherPreferenceState& OtherPreferences() {
    // One object for the whole program, made on the first call; callers get a reference and see
    // each other's changes.
    static OtherPreferenceState state;
    return state;
}

namespace {

const char* YesNo(bool value) { return value ? "yes" : "no"; }

std::string LeftTrimmed(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    return text.substr(i);
}

// The values of one subkey: a missing value takes its default, one of the wrong kind too,
// and is named among the problems.
class SubkeyReader {
public:
    // Keeps references to both arguments, so they must outlive the reader.
    SubkeyReader(platform::Registry& registry, std::vector<std::string>& problems)
        : registry_(registry), problems_(problems) {}
    bool Open(const char* subkey) {
        subkey_ = subkey;
        try {
            // False or an exception means the caller skips the subkey and must not call Close for
            // it.
            return registry_.OpenKey(platform::RegKey(std::string(kOthersKey) + subkey), true);
        } catch (const std::exception& e) {
            problems_.push_back(e.what());
            return false;
        }
    }
    void Close() { registry_.CloseKey(); }
    bool Flag(const char* name, bool missing) {
        if (!Is(name, platform::RegValueKind::Text)) return missing;
        // Any text containing "yes" in lower case is true. Other text, "Yes" included, is false
        // and does not fall back to the default, which is meant for a missing value or a wrong
        // kind.
        return registry_.ReadString(name).find("yes") != std::string::npos;
    }
    int Int(const char* name, int missing) {
        // The kind is checked first, so ReadInteger is not asked to read a value of another kind.
        return Is(name, platform::RegValueKind::Integer) ? registry_.ReadInteger(name) : missing;
    }
    std::string Text(const char* name, const std::string& missing) {
        return Is(name, platform::RegValueKind::Text) ? registry_.ReadString(name) : missing;
    }
    double Float(const char* name, double missing) {
        if (!Is(name, platform::RegValueKind::Binary)) return missing;
        try {
            // The kind alone does not guarantee a readable number, so a failure here is recorded
            // and the default used.
            return registry_.ReadFloat(name);
        } catch (const std::exception& e) {
            problems_.push_back(e.what());
            return missing;
        }
    }

private:
    bool Is(const char* name, platform::RegValueKind kind) {
        const auto found = registry_.ValueKind(name);
        // A missing value is normal and gives no problem entry, unlike the wrong kind below.
        if (!found) return false;
        if (*found == kind) return true;
        problems_.push_back("Invalid data type for \"" + std::string(name) + "\" in " + kOthersKey + subkey_);
        return false;
    }
    platform::Registry& registry_;
    std::vector<std::string>& problems_;
    std::string subkey_;
};

}  // namespace

std::string TempLimitsText(const std::array<double, 6>& l) {
    char text[160];
    // Each number is padded to at least six characters and rounded to its own precision: 95
    // becomes "  95.0", 0.05 in third place " 0.050", and 80.4 in fourth place "    80", so its
    // fraction is lost. ParseTempLimits skips the padding.
    std::snprintf(text, sizeof text, "%6.1f %6.1f %6.3f %6.0f %6.0f %6.1f", l[0], l[1], l[2], l[3], l[4], l[5]);
    // Stored with a point whatever the user's separators are.
    std::string out(text);
    // snprintf follows the C locale, which may write a decimal comma.
    for (char& c : out) {
        if (c == ',') c = '.';
    }
    return out;
}

std::array<double, 6> ParseTempLimits(const std::string& text) {
    std::array<double, 6> limits{};
    std::istringstream in(text);
    std::string item;
    for (double& value : limits) {
        if (!(in >> item)) break;
        // The result is ignored on purpose: an unreadable item leaves its 0 and the later items
        // keep their places. "1,5 x 3" gives 1.5, 0, 3, 0, 0, 0.
        ParseEditNumber(item, value);
    }
    return limits;
}

std::string ShortNumberText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%6.1f", value);
    // The width of 6 pads short numbers on the left, so 12.34 is printed as "  12.3" and returned
    // as "12.3".
    std::string out = LeftTrimmed(text);
    for (char& c : out) {
        if (c == ',') c = '.';
    }
    return out;
}

bool ParseEditNumber(const std::string& text, double& value) {
    std::string t = TrimText(text);
    for (char& c : t) {
        if (c == ',') c = '.';
    }
    const auto number = ParseNumberText(t, ".");
    // Infinity and NaN are refused as well, and value is written on success alone, so callers can
    // preset a default.
    if (!number || !std::isfinite(*number)) return false;
    value = *number;
    return true;
}

namespace {

int AreaOf(const std::string& text, int aboveTen) {
    int value = 0;
    const std::string t = TrimText(text);
    std::size_t used = 0;
    try {
        // stoi throws on empty text, on text without a leading number and on a number too large
        // for int. All of these give 0, so a huge number does not become aboveTen.
        value = std::stoi(t, &used);
    } catch (const std::exception&) {
        return 0;
    }
    // Text left over after the number makes it invalid: "7x" uses 1 of 2 characters and gives 0.
    if (used != t.size()) return 0;
    if (value < 0) return 0;
    // 10 itself is kept. From 11 up the result is the caller's substitute and not the limit: "12"
    // gives 5 as initial area and 1 as final area.
    if (value > 10) return aboveTen;
    return value;
}

}  // namespace

int InitialAreaOf(const std::string& text) { return AreaOf(text, 5); }
int FinalAreaOf(const std::string& text) { return AreaOf(text, 1); }

BorderBars EffectiveValidityBorders(const OtherPreferenceState& state) {
    // The pair is taken whole from one source. With a low of 0 and a high of 70 both values come
    // from the bars, so members and bars are not mixed.
    if (state.Members.BorderLow != 0 && state.Members.BorderHigh != 0)
        return {state.Members.BorderLow, state.Members.BorderHigh};
    return {state.BarLow, state.BarHigh};
}

BorderBars MoveLowerBar(BorderBars bars, int position) {
    bars.Low = position;
    // The moved bar pushes the other: with bars at 20 and 40, moving the lower one to 55 gives 55
    // and 55.
    if (bars.Low > bars.High) bars.High = bars.Low;
    return bars;
}

BorderBars MoveUpperBar(BorderBars bars, int position) {
    bars.High = position;
    // The mirror case: with bars at 20 and 40, moving the upper one to 10 gives 10 and 10.
    if (bars.High < bars.Low) bars.Low = bars.High;
    return bars;
}

bool ParseBorders(const std::string& text, int& low, int& high) {
    int a = 0, b = 0;
    // Cleared first, so a refused text leaves 0 and 0 and not the caller's old values.
    low = high = 0;
    // Both numbers must be there and differ from 0: "30 70" is accepted, "30" and "0 70" are not.
    // Text after the second number is ignored.
    if (std::sscanf(text.c_str(), "%d %d", &a, &b) != 2 || a == 0 || b == 0) return false;
    low = a;
    high = b;
    return true;
}

char AcceptNumberKey(char key, const std::string& textBefore) {
    if (key >= '0' && key <= '9') return key;
    if (key == '\b') return key;
    // A comma is turned into a point, so looking for a point is enough to find an earlier
    // separator. A second one gives 0, the mark for a refused key, as do a minus sign and letters.
    if (key == ',' || key == '.') return textBefore.find('.') == std::string::npos ? '.' : 0;
    return 0;
}

std::string TemplateResultName(const std::string& caption, bool number, const std::string& format,
                               const std::tm& now, const std::string& numberText) {
    std::string name = LeftTrimmed(caption);
    if (number) name += numberText;
    // The separator is added only between two parts, so a date without caption or number does not
    // start with "_".
    if (!TrimText(format).empty()) {
        if (!name.empty()) name += "_";
        name += FormatDateTimeText(format, now);
    }
    // Done last so that blanks from the date text are replaced too. The caption "Run 1 " with
    // number text "12" and no format gives "Run_1_12".
    for (char& c : name) {
        if (c == ' ') c = '_';
    }
    return name;
}

OtherSettingsRead ReadOtherSettings(platform::Registry& registry, const OtherStoredSettings& current) {
    OtherSettingsRead read;
    // Starting from current keeps the values of a subkey that does not open, and the network
    // settings, which no block below reads. Within an opened subkey a missing value takes the
    // default written there, not the current one.
    read.Values = current;
    OtherStoredSettings& v = read.Values;
    SubkeyReader r(registry, read.Problems);
    if (r.Open("Analysis of polimorphisms(MC)")) {
        // The default is text as well, so stored and default limits go through the same parser.
        v.TempLimits = ParseTempLimits(r.Text("temp_Lim", kDefaultTempLimits));
        v.MeltDt = r.Float("dt", 1.5);
        v.MeltDf = r.Float("df", 5.0);
        r.Close();
    }
    if (r.Open("Melting Curve")) {
        // The edits' change rule holds the areas within 0 to 10.
        v.InitialArea = InitialAreaOf(std::to_string(r.Int("Initial area", 5)));
        // A number goes through text to reuse the rule of the edits: a stored 12 becomes 1 here
        // but 5 for the initial area.
        v.FinalArea = FinalAreaOf(std::to_string(r.Int("Final area", 0)));
        r.Close();
    }
    if (r.Open("Expo coef")) {
        const double coef = r.Float("expo_coef", 5.0);
        // A negative, infinite or NaN coefficient is replaced by 5.0; 0 is kept.
        v.ExpoCoef = std::isfinite(coef) && coef >= 0 ? coef : 5.0;
        r.Close();
    }
    if (r.Open("Color Compensation")) {
        v.UseColorCompensation = r.Flag("Use_ColorCompensation", true);
        v.UnequalPlate = r.Flag("Unequal_Plate", false);
        v.UnequalChannel = r.Flag("Unequal_Channel", false);
        v.DependOnExpo = r.Flag("DependOnExpo", false);
        r.Close();
    }
    if (r.Open("Filter RawData")) {
        v.DSignal = r.Flag("DSignal", false);
        v.DeltaPercent = 33;  // the stored delta is written only
        v.FilterRawData = r.Flag("Filter", true);
        r.Close();
    }
    if (r.Open("Boards_UnvalidResultPCR")) {
        // A missing or refused text sets both borders to 0, replacing the current ones.
        ParseBorders(r.Text("Unvalid_Boards", ""), v.BorderLow, v.BorderHigh);
        r.Close();
    }
    if (r.Open("LIS")) {
        v.AddPdfImage = r.Flag("Add_PDF_Image", false);
        v.ReportFormat = r.Int("Report_Format", 0);
        v.PdfCompress = r.Flag("PDF_compress", true);
        v.PdfResolution = r.Flag("PDF_resolution", true);
        v.PdfEmbeddedFonts = r.Flag("PDF_embeddedfonts", false);
        v.JpegCutPage = r.Flag("JPEG_cutpage", false);
        const int quality = r.Int("JPEG_quality", 50);
        // Out of range means the default, not the nearest limit: 0 and 120 both give 50.
        v.JpegQuality = quality < 1 || quality > 100 ? 50 : quality;
        const int resolution = r.Int("JPEG_resolution", 300);
        // The same rule: 72 gives 300, while 96 is kept.
        v.JpegResolution = resolution < 96 || resolution > 300 ? 300 : resolution;
        v.HeaderReport = r.Flag("Header_Report", true);
        v.InfoSample = r.Flag("Info_Sample", true);
        v.ConclusionReport = r.Flag("Conclusion_Report", true);
        v.DateReport = r.Flag("Date_Report", true);
        v.LegendReport = r.Flag("Legend_Report", true);
        v.FullBiocenose = r.Flag("FullBiocenoseAnalysis", false);
        v.ReplaceBiocenoseNotes = r.Flag("ReplaceBiocenoseComments", false);
        v.OldTxtFormat = r.Flag("OldTxtFormat", false);
        v.InfoChannelOn = r.Flag("InfoChannel", false);
        v.ForbidDir = r.Flag("Forbid_Dir", false);
        v.ForbidName = r.Flag("Forbid_Name", false);
        v.ExportDirPath = r.Text("Export_Dir", "");
        v.UseXslt = r.Flag("Use_XSLT", false);
        v.XsltFileName = r.Text("FN_XSLT", "");
        r.Close();
    }
    if (r.Open("ImportProtocol")) {
        v.ImportDirPath = r.Text("Import_Dir", "");
        v.OnlySelectDir = r.Flag("Only_SelectDir", false);
        r.Close();
    }
    if (r.Open("TemplateFileName")) {
        v.TemplateOn = r.Flag("Template_FN", false);
        v.TemplateNumber = r.Flag("Template_NUM", false);
        // Leading blanks go at once, trailing ones stay and later become "_" in the result name.
        v.TemplateCaption = LeftTrimmed(r.Text("Template_CAPTION", "Protocol"));
        v.TemplateFormatted = LeftTrimmed(r.Text("Template_FORMATTED", "d mmmm h nn"));
        r.Close();
    }
    return read;
}

std::string WriteOtherSettings(platform::Registry& registry, const OtherStoredSettings& v) {
    // Builds the same path as SubkeyReader::Open, so both sides must use the same subkey names.
    // Exceptions are not caught here but by the one handler below.
    const auto open = [&](const char* subkey) {
        return registry.OpenKey(platform::RegKey(std::string(kOthersKey) + subkey), true);
    };
    try {
        if (open("Analysis of polimorphisms(MC)")) {
            // The limits are stored with the rounding of TempLimitsText, so a later read can
            // differ slightly from the values in memory.
            registry.WriteString("temp_Lim", TempLimitsText(v.TempLimits));
            registry.WriteFloat("dt", v.MeltDt);
            registry.WriteFloat("df", v.MeltDf);
            registry.CloseKey();
        }
        if (open("Melting Curve")) {
            registry.WriteInteger("Initial area", v.InitialArea);
            registry.WriteInteger("Final area", v.FinalArea);
            registry.CloseKey();
        }
        if (open("Expo coef")) {
            registry.WriteFloat("expo_coef", v.ExpoCoef);
            registry.CloseKey();
        }
        if (open("Color Compensation")) {
            // Flags are stored as "yes" or "no", the words SubkeyReader::Flag tells apart.
            registry.WriteString("Use_ColorCompensation", YesNo(v.UseColorCompensation));
            registry.WriteString("Unequal_Plate", YesNo(v.UnequalPlate));
            registry.WriteString("Unequal_Channel", YesNo(v.UnequalChannel));
            registry.WriteString("DependOnExpo", YesNo(v.DependOnExpo));
            registry.CloseKey();
        }
        if (open("Filter RawData")) {
            registry.WriteString("DSignal", YesNo(v.DSignal));
            registry.WriteInteger("delta_percent", v.DeltaPercent);
            registry.WriteString("Filter", YesNo(v.FilterRawData));
            registry.CloseKey();
        }
        if (open("Boards_UnvalidResultPCR")) {
            // Two numbers with a blank between, as ParseBorders expects. "0 0" is refused on
            // reading and so comes back as 0 and 0.
            registry.WriteString("Unvalid_Boards", std::to_string(v.BorderLow) + " " + std::to_string(v.BorderHigh));
            registry.CloseKey();
        }
        if (open("Network Test.ini")) {
            registry.WriteString("Use_NetworkTest", YesNo(v.NetworkTestOn));
            registry.WriteString("Network_Pass", v.NetworkPass);
            registry.CloseKey();
        }
        if (open("LIS")) {
            registry.WriteString("Add_PDF_Image", YesNo(v.AddPdfImage));
            registry.WriteInteger("Report_Format", v.ReportFormat);
            registry.WriteString("PDF_compress", YesNo(v.PdfCompress));
            registry.WriteString("PDF_resolution", YesNo(v.PdfResolution));
            registry.WriteString("PDF_embeddedfonts", YesNo(v.PdfEmbeddedFonts));
            registry.WriteString("JPEG_cutpage", YesNo(v.JpegCutPage));
            registry.WriteInteger("JPEG_quality", v.JpegQuality);
            registry.WriteInteger("JPEG_resolution", v.JpegResolution);
            registry.WriteString("Header_Report", YesNo(v.HeaderReport));
            registry.WriteString("Info_Sample", YesNo(v.InfoSample));
            registry.WriteString("Conclusion_Report", YesNo(v.ConclusionReport));
            registry.WriteString("Date_Report", YesNo(v.DateReport));
            registry.WriteString("Legend_Report", YesNo(v.LegendReport));
            registry.WriteString("FullBiocenoseAnalysis", YesNo(v.FullBiocenose));
            registry.WriteString("ReplaceBiocenoseComments", YesNo(v.ReplaceBiocenoseNotes));
            registry.WriteString("OldTxtFormat", YesNo(v.OldTxtFormat));
            registry.WriteString("Export_Dir", v.ExportDirPath);
            registry.WriteString("InfoChannel", YesNo(v.InfoChannelOn));
            registry.WriteString("Forbid_Dir", YesNo(v.ForbidDir));
            registry.WriteString("Forbid_Name", YesNo(v.ForbidName));
            registry.WriteString("Use_XSLT", YesNo(v.UseXslt));
            registry.WriteString("FN_XSLT", v.XsltFileName);
            registry.CloseKey();
        }
        if (open("ImportProtocol")) {
            registry.WriteString("Import_Dir", v.ImportDirPath);
            registry.WriteString("Only_SelectDir", YesNo(v.OnlySelectDir));
            registry.CloseKey();
        }
        if (open("TemplateFileName")) {
            registry.WriteString("Template_FN", YesNo(v.TemplateOn));
            registry.WriteString("Template_NUM", YesNo(v.TemplateNumber));
            registry.WriteString("Template_CAPTION", v.TemplateCaption);
            registry.WriteString("Template_FORMATTED", v.TemplateFormatted);
            registry.CloseKey();
        }
    } catch (const std::exception& e) {
        // The exception skipped the close of its block. Subkeys written before it keep their new
        // values, as nothing is rolled back, and the later ones are not written.
        registry.CloseKey();
        return e.what();
    }
    // Empty text means that no call threw.
    return {};
}

}  // namespace lumora
