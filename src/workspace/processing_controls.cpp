/*
 * Turns what the user typed or picked into a decision that the window's handlers carry out. Most
 * functions here only return a value; SelectHlaMcGroup alone changes the frame, rewriting the tube
 * selection from the group number that HlaMcGroupOfItem reads out of the list entry.
 */
#include "workspace/processing_controls.h"

#include <algorithm>

#include "shell/text_lines.h"
#include "shell/well_names.h"
#include "testdefs/test_kinds.h"
#include "analysedrun/analysis_kind_view.h"

namespace lumora {

EfficiencyEdit ReadEfficiencyEdit(std::string_view text) {
    EfficiencyEdit edit;
    const std::string trimmed = TrimText(text);
    if (trimmed.empty()) return edit;
    int value = 0;
    // The scan alone would accept "12a" as 12, so everything after one optional sign must be a
    // digit. A lone sign passes here and fails in the scan.
    const bool digitsOnly = std::all_of(trimmed.begin() + (trimmed[0] == '-' || trimmed[0] == '+' ? 1 : 0), trimmed.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
    if (!digitsOnly || !ScanLeadingInt(trimmed, value)) {
        edit.kind = EfficiencyEdit::Kind::Reset;
        return edit;
    }
    // Value carries the number even when it is refused, so check kind before using it: 9 comes
    // back as Refused with Value 9.
    edit.Value = value;
    edit.kind = value < kMinEfficiency || value > kMaxEfficiency ? EfficiencyEdit::Kind::Refused : EfficiencyEdit::Kind::Accepted;
    return edit;
}

std::optional<int> ReferenceTubeOfWell(std::string_view wellName, const PlateGeometry& plate) {
    const std::string name = TrimText(wellName);
    if (name.empty()) return std::nullopt;
    const int well = WellIndex(name, plate);
    // WellIndex gives 0 for a name past the plate: only a name that reads back as itself counts.
    if (well < 0 || well >= plate.TubeCount || WellName(well, plate) != name) return std::nullopt;
    return well;
}

int ParametersDialogTag(std::string_view testTypeText, int countTest) {
    const std::string text = TrimText(testTypeText);
    if (text.empty()) return 3;
    const auto t = LeadingInteger(text);
    const int test = t.value_or(0);
    if (test >= 0 && test < countTest) return 2;
    if (text == "-3") return 1;
    return 3;
}

int HlaMcGroupOfItem(std::string_view itemText) {
    const std::string text = TrimText(itemText);
    if (text == "all") return -1;
    const auto n = LeadingInteger(text);
    return n ? *n : 0;
}

void SelectHlaMcGroup(AnalysisFrameData& frame, int test, const std::string& names, int group) {
    std::string lines;
    // An empty name still adds its line, so "A~~~~C" gives A, an empty line and C, and later
    // groups keep their numbers.
    for (std::size_t pos = 0; pos <= names.size();) {
        const std::size_t next = names.find("~~", pos);
        lines += names.substr(pos, next == std::string::npos ? std::string::npos : next - pos) + "\r\n";
        if (next == std::string::npos) break;
        pos = next + 2;
    }
    const std::vector<std::string> groups = SplitLines(lines);
    const int n = std::clamp(frame.TubeCount, 0, kMaxTubes);
    for (int t = 0; t < n; ++t) {
        const std::size_t i = static_cast<std::size_t>(t);
        if (frame.TubeTest[i] != test) {
            frame.Tube_Selected[i] = 0;
            continue;
        }
        // Group codes count from 1, so group g is named by line g - 1. With -1 the code is not
        // looked at, and a filter outside -1 to 6 deselects every tube of the test.
        const int g = frame.TubeCode[i];
        bool on = false;
        if (group == -1) on = true;
        else if (group >= 1 && group <= 6) on = g == group;
        else if (group == 0 && g >= 1 && g <= static_cast<int>(groups.size())) {
            const std::string line = TrimText(groups[static_cast<std::size_t>(g - 1)]);
            on = !line.empty() && line != ";;;";
        }
        frame.Tube_Selected[i] = on ? 1 : 0;
    }
}

StandardCurveCommand StandardCurveCommandOf(int kind, int boxAllChannel) {
    if (kind == TestKind::Quantitative || kind == TestKind::QuantitativeIC) return StandardCurveCommand::StandardCurve;
    if (kind == TestKind::Gmo) return StandardCurveCommand::GmoContent;
    // Relative quantitation has a standard curve only while the channel box stands at item 3.
    if (kind == TestKind::RelativeNorm && boxAllChannel == 3) return StandardCurveCommand::StandardCurve;
    return StandardCurveCommand::None;
}

}  // namespace lumora
