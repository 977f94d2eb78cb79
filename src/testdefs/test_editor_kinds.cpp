/*
 * Translates between the items of the analysis list and the kind stored in a test. The list starts
 * with fixed items looked up in code tables, and items past them stand for report forms, which
 * share the CpAll kind and differ by CpALL_progMethod. AnalysisItemOfTest goes from test to item,
 * and ApplyCpAllItem stores the method of a chosen item. The remaining functions decide what can
 * be chosen and how an item is drawn.
 */
#include "testdefs/test_editor_kinds.h"

#include <algorithm>

#include "shell/analysis_items.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

int32_t AnalysisItemKind(int item) {
    if (item < 0) return 0;
    return item < kFixedAnalysisItems ? AnalysisItemCodes[static_cast<size_t>(item)] : TestKind::CpAll;
}

// Items past the fixed ones are clamped to the last fixed item, so the table is not read beyond
// its end.
int32_t AnalysisItemFixedKind(int item) {
    if (item < 0) return 0;
    return AnalysisItemCodes[static_cast<size_t>(std::min(item, kFixedAnalysisItems - 1))];
}

bool AnalysisItemChoosable(int item) {
    if (item < 0) return false;
    // The range test comes first and keeps report form items from indexing the table.
    return item >= kFixedAnalysisItems || AnalysisItemEnabled[static_cast<size_t>(item)] != 0;
}

int CloseUpItem(int item, int lastItem) { return AnalysisItemChoosable(item) ? item : lastItem; }

int AnalysisItemOfTest(const TEST_INFO& test, const std::vector<std::string>& reportFormLines) {
    int v = -1;
    for (int k = 0; k < kFixedAnalysisItems; ++k)
        if (AnalysisItemCodes[static_cast<size_t>(k)] == test.Type_Analysis) {
            v = k;
            break;
        }
    if (v == kFirstReportFormItem) {
        for (size_t j = 1; j < reportFormLines.size(); ++j)
            if (TrimText(reportFormLines[j]) == test.CpAll.CpALL_progMethod) {
                v = kFirstReportFormItem + static_cast<int>(j) - 1;
                break;
            }
    }
    return v;
}

std::string UnlistedKindText(int32_t kind) { return "Type_Analysis=" + std::to_string(kind); }

// True when the item cannot be chosen but is the one the test already has.
bool CloseUpKeepsKind(int item, const TEST_INFO& test, const std::vector<std::string>& reportFormLines) {
    return !AnalysisItemChoosable(item) && item == AnalysisItemOfTest(test, reportFormLines);
}

// Height 0 hides an item without removing it, so the indexes of the items after it stay valid.
int AnalysisItemHeight(int item, std::string_view text) {
    switch (item) {
        case 3: case 6: case 7: case 8: case 9: case 11:
            return 0;
        default:
            return TrimText(text) == "HLA2" ? 0 : 16;
    }
}

std::string AnalysisItemDrawText(int item, const std::vector<std::string>& items, const std::string& reportFormNames) {
    if (item < 0) return {};
    const int source = item == kRelativeNormItem ? kRelativeNormShownItem : item;
    std::string text = source < static_cast<int>(items.size()) ? items[static_cast<size_t>(source)] : std::string();
    if (item >= kFirstReportFormItem) {
        const std::string trimmed = TrimText(text);
        for (const auto& line : SplitLines(reportFormNames)) {
            // An empty line must be skipped, since substr(1) on an empty string throws.
            if (line.empty()) continue;
            const std::string rest = line.substr(1);
            const size_t mark = rest.find("$:");
            if (mark == std::string::npos) continue;
            // The first character of a line is ignored: "1Abc$:Title" draws item "Abc" as "Title"
            // behind three spaces. Without a matching line the item's own text is drawn.
            if (rest.substr(0, mark) == trimmed) {
                text = "   " + rest.substr(mark + 2);
                break;
            }
        }
    }
    return text;
}

bool IsPolymorphismKind(int32_t kind) {
    return kind == TestKind::SnpTwoDyes || IsMeltingSnpKind(kind);
}

// A fixed item clears the method and leaves Type_Pump as it was.
void ApplyCpAllItem(TEST_INFO& test, int item, const std::string& itemText) {
    test.CpAll.CpALL_progMethod = item < kFirstReportFormItem ? std::string() : TrimText(itemText);
    if (item >= kFirstReportFormItem)
        test.Type_Pump = TrimText(test.Name_Test) == "HLA_B27" ? 0x1100001 : TypePumpSamples;
}

int DefaultTubeKinds(int item) {
    switch (item) {
        case 0: case 5: case 12: case 13: case 14: case 15:
            return TypePumpSamples | TypePumpPositive | TypePumpNegative;
        case 2: case 17: case 24:
            return TypePumpSamples | TypePumpStandards | TypePumpPositive | TypePumpNegative;
        default:
            // -1 is not a set of flags, so a caller has to test for it before using the result as
            // one.
            return -1;
    }
}

}  // namespace lumora
