// Analysis type 12, the HPV package page, kind 0x4000: per tube of each sample its targets with
// their lg values, then their loads normalised to the cell count, absolute loads and marks; the
// sample heading on its first shown row and the normalisation power in the header.
#include "interpretation/hpv_package.h"

#include <array>
#include <charconv>
#include <cmath>

#include "analysis/standard_curve.h"
#include "interpretation/family_rows.h"
#include "interpretation/name_lookup.h"
#include "interpretation/print_format.h"
#include "interpretation/text_lists.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

constexpr int kNormalised = 1;
constexpr int kAbsolute = 2;
constexpr int kMark = 4;

using LoadLines = std::array<std::string, 3>;

// The settings of an HPV test that its load texts follow.
struct HpvLoadSettings {
    int TypeMinBorder = 0;   // "Type_Min_Border": 1 the border applies to the normalised load
    double MinBorder = 0.0;  // "Min_Border": the border, in lg units
    int TypeResult = 0;      // "Type_Result": FormatValueText mode of the loads, 0 lg values
    int CoefNorm = 0;        // "Coef_Norm": loads per 10^CoefNorm cells
};

HpvLoadSettings HpvLoadSettingsOf(const TEST_INFO& test) {
    const HPV_Package& h = test.Hpv;
    return {h.Type_Min_Border, h.Min_Border, h.Type_Result, h.Coef_Norm};
}

std::string Lg(double value) { return TrimText(PrintFixed(value, 4, 1)); }

std::string BorderText(const HpvLoadSettings& s) {
    if (s.TypeResult > 0) return "< " + FormatValueText(s.TypeResult, std::pow(10.0, s.MinBorder));
    return TrimText("< " + PrintFixed(s.MinBorder, 3, 1));
}

std::string NormalisedLoad(const HpvLoadSettings& s, double v, double reference) {
    if (v == 0.0) return "-";
    if (!(reference > 0.0)) return "?";
    const double E = s.CoefNorm + RoundToTenth(v - reference);
    if (v > 0.0 && E < s.MinBorder && s.TypeMinBorder == 1) return BorderText(s);
    if (v > 0.0 && v < s.MinBorder && s.TypeMinBorder == 0) return "-";
    if (v > 0.0 && s.TypeResult > 0) return FormatValueText(s.TypeResult, std::pow(10.0, E));
    return Lg(E);
}

std::string AbsoluteLoad(const HpvLoadSettings& s, double v) {
    if (v == 0.0) return "-";
    if (v > 0.0 && v < s.MinBorder && s.TypeMinBorder == 0) return BorderText(s);
    if (v > 0.0 && s.TypeResult > 0) return FormatValueText(s.TypeResult, std::pow(10.0, v));
    return Lg(v);
}

// HpvLoadTexts: the three load lines (normalised loads, absolute loads, marks), each the parts
// of the tubes of `tubes` (the test's tube lines) in order, each part followed by "&", each item
// of a part followed by a tab. `values` holds the lg values of each tube (a line a tube, one
// tab-separated item per shown target), `controlValues` each tube's internal-control value,
// `codes` the test's analysis codes (";"-separated, bit 1 normalised, 2 absolute, 4 mark).
LoadLines HpvLoadTexts(const ResultTableInput& frame, std::string_view tubes, std::string_view values,
                       std::string_view controlValues, const HpvLoadSettings& settings, double reference,
                       std::string_view codes) {
    const std::string& table = frame.Texts.MultiLangValue;
    const std::vector<std::string> codeItems = SplitListItems(codes, ";");
    const std::vector<std::string> valueLines = SplitLines(values);
    const std::vector<std::string> controlLines = SplitLines(controlValues);
    LoadLines lines;
    std::size_t counter = 0;
    const std::vector<std::string> tubeLines = SplitLines(tubes);
    for (std::size_t i = 0; i < tubeLines.size(); ++i) {
        const std::vector<std::string> items = SplitListItems(tubeLines[i], ";");
        // Every shown target has a value item; an empty item only stands for a channel in front
        // that is not shown, and takes no target's place.
        std::vector<std::string> tubeValues;
        for (std::string& item : SplitListItems(i < valueLines.size() ? valueLines[i] : std::string(), "\t"))
            if (!item.empty()) tubeValues.push_back(std::move(item));
        std::size_t next = 0;
        LoadLines parts;
        bool positive = false;
        bool hasControl = false;
        double controlValue = 0.0;
        for (std::size_t j = 0; j < items.size(); ++j) {
            int code = counter < codeItems.size() ? IntegerOf(codeItems[counter]) : 0;
            ++counter;
            const std::string name = TrimText(items[j]);
            // The page shows the first five channels of a tube; its values hold no more.
            if (NoTarget(name) || j >= static_cast<std::size_t>(kChannelCount)) continue;
            const bool control = IsNameInList(table, name, kInternalControlNames);
            const bool withoutValue = IsNameInList(table, name, kMarkerNames);
            if (control) code = kAbsolute;
            else if (withoutValue) code = 0;
            if (!frame.ShowControlChannel && (control || withoutValue)) continue;
            const double v = next < tubeValues.size() ? NumberOf(tubeValues[next]) : 0.0;
            ++next;
            positive = positive || v > 0.0;
            if (control) {
                hasControl = true;
                controlValue = v;
            }
            std::array<std::string, 3> item{" ", " ", " "};
            if (code & kNormalised) item[0] = NormalisedLoad(settings, v, reference);
            if (code & kAbsolute) item[1] = AbsoluteLoad(settings, v);
            if (code & kMark) item[2] = v > 0.0 ? "+" : "-";
            for (std::size_t k = 0; k < 3; ++k) parts[k] += item[k] + "\t";
        }
        if (!frame.ShowControlChannel) {
            hasControl = true;
            controlValue = i < controlLines.size() ? NumberOf(controlLines[i]) : 0.0;
        }
        // Without a control that rose, a tube without a positive target tells nothing.
        if (hasControl && !(controlValue > 0.0) && !positive)
            for (std::string& part : parts) part = FillDashes(part, frame.Texts.Invalid);
        for (std::size_t k = 0; k < 3; ++k) lines[k] += parts[k] + "&";
    }
    return lines;
}

// The parts of the tubes in one line of the load texts ("&" after each part).
std::vector<std::string> TubeParts(const std::string& line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end = line.find('&'); end != std::string::npos; end = line.find('&', start)) {
        parts.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::string FillDashes(std::string_view text, std::string_view replacement) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = text.find('\t', start);
        const std::string_view item = text.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        out += TrimText(item) == "-" ? std::string(replacement) : std::string(item);
        if (tab == std::string_view::npos) break;
        out += '\t';
        start = tab + 1;
    }
    return out;
}

std::string FormatValueText(int mode, double value) {
    switch (mode) {
        case 0: return PrintFixed(RoundToTenth(value), 4, 1);
        case 1: {
            if (!(std::fabs(value) > 100.0)) return PrintFixed(RoundToTenth(value), 4, 1);
            const int k = static_cast<int>(std::trunc(std::log10(std::fabs(value)))) - 2;
            const double step = k > 0 ? std::pow(10.0, k) : 1.0;
            return PrintFixed(std::nearbyint(value / step) * step, 1, 0);
        }
        case 2: {
            char buffer[64];
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 1);
            return end.ec == std::errc() ? std::string(buffer, end.ptr) : std::string();
        }
        default: return {};
    }
}

void FillHpvPage(ResultFill& f) {
    HideFamilyRows(f);
    const std::string& table = f.In.Texts.MultiLangValue;
    bool headerWritten = false;
    int row = 0;
    for (int s = 0; s < f.SampleCount(); ++s) {
        BIOCENOSE_INFO& info = f.SampleInfo(s);
        double& reference = info.Values[1];
        reference = 0.0;
        const std::vector<int> tubes = f.SampleTubes(s);
        std::vector<int> rows(tubes.size(), -1);
        std::string lgValues;
        std::string controlValues;
        bool headingShown = false;
        const TEST_INFO* test = nullptr;
        std::string heading;
        const auto isHpv = [&] { return test && test->Type_Analysis == TestKind::Hpv; };
        for (std::size_t p = 0; p < tubes.size(); ++p) {
            const int t = tubes[p];
            if (++row > f.TubeCount || t < 0) {
                // A tube without a row keeps its line, so that the load texts pair every tube
                // line of the test with its own values.
                if (isHpv()) {
                    lgValues += kLineBreak;
                    controlValues += std::string("0") + kLineBreak;
                }
                continue;
            }
            ResetTubeResult(f.Records.TubeResults[static_cast<std::size_t>(t)], static_cast<int>(p));
            if (p == 0) {
                test = f.TestOf(t);
                heading = f.Frame.TubeName[static_cast<std::size_t>(t)] + " " + (test ? test->Name_Test : std::string());
                if (isHpv() && !headerWritten) {
                    headerWritten = true;
                    f.Result(3, 0, std::to_string(test->Hpv.Coef_Norm));
                }
            }
            if (!isHpv()) continue;
            BIOCENOSE_ANALYSIS& record = f.Records.TubeResults[static_cast<std::size_t>(t)];
            const std::vector<std::string> codes = SplitListItems(test->Hpv.HPV_type_analysis, ";");
            const std::vector<std::string> targets = TubeTargets(test->Hpv.Tube_Names, static_cast<int>(p));
            std::string controlValue = "0";
            std::string names;
            std::string values;
            int shown = 0;
            int height = 0;
            for (int c = 0; c < static_cast<int>(targets.size()); ++c) {
                const std::string name = TrimText(targets[static_cast<std::size_t>(c)]);
                if (NoTarget(name)) continue;
                const double R = RoundToTenth(f.Conc(c, t));
                const bool control = IsNameInList(table, name, kInternalControlNames);
                const bool withoutValue = IsNameInList(table, name, kMarkerNames);
                if (control) controlValue = PrintFixed(R, 4, 1);
                if (!f.In.ShowControlChannel && (control || withoutValue)) continue;
                if (c > 0) {
                    names += '\t';
                    values += '\t';
                }
                height += kTargetLineHeight;
                names += name;
                if (IsNameInList(table, name, kMaterialControlNames) && !(reference > 0.0) && R > 0.0) {
                    reference = R;
                    if (R <= test->Hpv.Min_Border && test->Hpv.Type_Min_Border == 0) reference = 0.0;
                }
                values += withoutValue ? std::string("...") : R > 0.0 ? Lg(R) : std::string("-");
                const std::size_t entry = 4 * p + static_cast<std::size_t>(c);
                const int code = entry < codes.size() ? IntegerOf(codes[entry]) : 0;
                record.Status += code * (1 << (4 * shown));
                ++shown;
            }
            controlValues += controlValue + kLineBreak;
            record.Text2 = names;
            record.Text1 = values;
            f.Result(1, row, names);
            f.Result(2, row, values);
            f.Result(6, row, {});
            SizeSampleRow(f, row, t, height, headingShown, 6, heading);
            lgValues += values + kLineBreak;
            rows[p] = row;
        }
        if (!isHpv()) continue;
        const LoadLines lines = HpvLoadTexts(f.In, test->Hpv.Tube_Names, lgValues, controlValues, HpvLoadSettingsOf(*test),
                                             reference, test->Hpv.HPV_type_analysis);
        std::array<std::vector<std::string>, 3> parts;
        for (std::size_t k = 0; k < 3; ++k) parts[k] = TubeParts(lines[k]);
        for (std::size_t p = 0; p < tubes.size(); ++p) {
            if (rows[p] < 0) continue;
            const auto part = [&](std::size_t k) { return p < parts[k].size() ? parts[k][p] : std::string(); };
            const std::vector<std::string> normalised = SplitListItems(part(0), "\t");
            const std::vector<std::string> absolute = SplitListItems(part(1), "\t");
            const std::vector<std::string> marks = SplitListItems(part(2), "\t");
            std::string loads;
            for (std::size_t k = 0; k < normalised.size(); ++k) {
                if (k) loads += kLineBreak;
                loads += normalised[k] + "\t" + (k < absolute.size() ? absolute[k] : "") + "\t" + (k < marks.size() ? marks[k] : "");
            }
            f.Records.TubeResults[static_cast<std::size_t>(tubes[p])].Text4 = loads;
            // Each tube's loads stand in its own row.
            for (int k = 0; k < 3; ++k) f.Result(3 + k, rows[p], part(static_cast<std::size_t>(k)));
        }
    }
}

}  // namespace lumora
