/*
 * Turns kind numbers and list indexes into display decisions, with functions that keep no state
 * between calls. The list items rest on TypeItemKind: the row height looks that kind up in the
 * run's kind list, and the choice for a test compares it with the test's kind. KindViewOf then
 * settles panels, result pages and the method list for one kind, while the method and axis helpers
 * follow the same split between amplification and melting data. Report forms share a single kind,
 * so they are told apart by name.
 */
#include "analysedrun/analysis_kind_view.h"

#include <algorithm>
#include <cstdlib>

#include "shell/analysis_items.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"
#include "analysedrun/test_selection.h"

namespace lumora {

namespace {

constexpr int kReportFormsFrom = 35;  // the first report form follows the list's own separator

bool HoldsDashes(std::string_view text) { return text.find("---") != std::string_view::npos; }

std::vector<std::string> Lines(const std::string& text) { return SplitLines(text); }

}  // namespace

// The first word of a line is read as hexadecimal, so "10" matches kind 16. Only CpAll goes on to
// compare the rest: "20000 My form" needs the method "My form", blanks at either end ignored.
bool AnalysisKindListHas(const std::vector<std::string>& list, int kind, std::string_view method) {
    for (const std::string& line : list) {
        const std::string trimmed = TrimText(line);
        const std::string_view text = trimmed;
        const std::size_t end = text.find_first_of(" \t");
        const std::string number(text.substr(0, end));
        char* stop = nullptr;
        const long value = std::strtol(number.c_str(), &stop, 16);
        // A line without leading hex digits would read as 0 and match kind 0, so it is skipped
        // here.
        if (number.empty() || stop == number.c_str() || value != kind) continue;
        if (kind != TestKind::CpAll) return true;
        // The whole rest of the line is the method, so a name with blanks is found again.
        const std::string name = end == std::string_view::npos ? std::string() : TrimText(text.substr(end));
        if (name == TrimText(method)) return true;
    }
    return false;
}

int TypeItemKind(int item) {
    if (item < 0) return 0;
    // Both limits are tested before the table is indexed, so the lower one decides where report
    // forms begin.
    if (item >= kTypeItemCount || item >= kFixedAnalysisItems) return TestKind::CpAll;
    return AnalysisItemCodes[static_cast<std::size_t>(item)];
}

bool TypeItemSelectable(int item) {
    if (item < 0) return false;
    if (item >= kTypeItemCount || item >= kFixedAnalysisItems) return true;
    return AnalysisItemEnabled[static_cast<std::size_t>(item)] != 0;
}

int TypeItemHeight(int item, const std::vector<std::string>& kindList, std::string_view itemText) {
    if (item < 0) return kTypeItemHeight;
    const int kind = TypeItemKind(item);
    // Items 0, 8 and 10 pass this test but are not shown outright: with kind 0 they still need a
    // line in the kind list that reads as 0.
    if (kind == 0 && item != 0 && item != 8 && item != 10) return 0;
    if (item == 27) return 0;
    return AnalysisKindListHas(kindList, kind, kind == TestKind::CpAll ? TrimText(itemText) : std::string())
               ? kTypeItemHeight
               : 0;
}

// For "$A$:Form A" the closing "$:" is at index 2, so the name is "A" and the text starts at index
// 4. Names are compared exactly and the first match wins; lines of another shape are skipped.
std::optional<std::string> ReportFormDisplayText(const std::vector<std::string>& reportFormNames, std::string_view name) {
    for (const std::string& line : reportFormNames) {
        if (line.empty() || line[0] != '$') continue;
        const std::size_t end = line.find("$:", 1);
        if (end == std::string::npos) continue;
        if (std::string_view(line).substr(1, end - 1) == name) return line.substr(end + 2);
    }
    return std::nullopt;
}

TypeItemLook TypeItemLookOf(int item, std::string_view itemText, const std::vector<std::string>& reportFormNames,
                            int dashFit) {
    TypeItemLook look;
    look.Text = std::string(itemText);
    if (item == 8 && HoldsDashes(itemText)) look.Text = "..........";
    // A negative fit becomes 0 here, because converted to an unsigned size it would ask for an
    // enormous string.
    if (item == 10 && HoldsDashes(itemText)) look.Text = std::string(static_cast<std::size_t>(std::max(dashFit, 0)), '-');
    look.Italic = item == 9;
    if (item >= kReportFormsFrom) {
        // When no line names the form, the item keeps its own text.
        if (const auto display = ReportFormDisplayText(reportFormNames, TrimText(itemText))) look.Text = "   " + *display;
    }
    look.Enabled = TypeItemSelectable(item);
    // The test uses the original text, since item 8 has already had its dashes turned into dots.
    // Disabled separators therefore stay visible while other disabled items go blank.
    if (!look.Enabled && !HoldsDashes(itemText)) look.Text.clear();
    return look;
}

int PageOfAnalysisPagesItem(int item) {
    switch (item) {
        case 0: return 2;
        case 1: return 0;
        case 2: return 1;
        default: return item >= 3 && item <= 20 ? item : 0;
    }
}

// Inverse of PageOfAnalysisPagesItem for pages 0-20: page 0 gives item 1, which leads back to page
// 0. The two switches must change together. Other pages pass through without a range check.
int AnalysisPagesItemOfPage(int page) {
    switch (page) {
        case 0: return 1;
        case 1: return 2;
        case 2: return 0;
        default: return page;
    }
}

// KindViewOf uses this set twice, to hide the statistics page and to fix the tube order, so adding
// a kind changes both.
bool IsPackageAnalysisKind(int kind) {
    switch (kind) {
        case TestKind::Hla: case TestKind::HlaDq: case TestKind::Rhd: case TestKind::Gender: case TestKind::Biocenose:
        case TestKind::QualityPackage: case TestKind::Hpv: case TestKind::Azf: case TestKind::Immunity:
        case TestKind::CpAll: case TestKind::CpAllMy:
            return true;
        default: return false;
    }
}

KindView KindViewOf(int kind, bool meltingView, int mcPointsCount, int boxAllChannel) {
    using namespace TestKind;
    KindView v;
    v.AnalysisPagesItem = AnalysisPagesItemOfPage(AnalysisTypeOfKind(kind));
    v.RelativePanelVisible = kind == Relative1 || kind == Relative2;
    v.StandardCurveEnabled = kind == Quantitative || kind == Gmo;
    v.HideBaseLineAndNorm = kind == Melting;
    v.CpCaption = kind == CpAll;
    ResultPagesView& p = v.Pages;
    p.AddStandart = kind == Quantitative;
    // Quantitative gets -1 instead of a page index; CpAll replaces the 0 with 6 further down.
    p.ActivePage = kind == Quantitative ? -1 : 0;
    const bool meltingGrids = kind == SnpMelting || kind == SnpMeltingStandards || kind == HlaDq ||
                              kind == SnpMeltingEarly || kind == CpAllMy;
    p.MutationTemperature = meltingGrids;
    p.IcMelting = meltingGrids;
    p.PrMelting = kind == SnpMeltingStandards;
    // Has to follow the melting-grid assignments: CpAll is not among those kinds, and its
    // temperature page depends on the run having melting points.
    if (kind == CpAll) {
        p.CpAllPage = true;
        p.MutationTemperature = mcPointsCount != 0;
        p.ActivePage = 6;
    }
    p.Statistic = !(IsPackageAnalysisKind(kind) || kind == RelativeNorm);
    // HlaDq and CpAllMy show the melting grids above but get the short method list only while
    // meltingView is set.
    v.MeltingMethodList = kind == Melting || kind == SnpMelting || kind == SnpMeltingStandards ||
                          kind == SnpMeltingEarly || meltingView;
    v.PackageOrder = IsPackageAnalysisKind(kind);
    v.CopyToColumnEnabled = kind == RelativeNorm && boxAllChannel == 0;
    return v;
}

std::vector<std::string> MethodListItems(bool meltingList, const std::string& analysisMethodText) {
    std::vector<std::string> lines = Lines(analysisMethodText);
    // A text with fewer than four lines is replaced as a whole, which also guarantees that the
    // first two lines exist for the melting list.
    if (lines.size() < 4)
        lines = {"   Исходные данные", std::string(52, '-'), "   Пороговый  (Ct)", "   Геометрический  (Cp)"};
    if (meltingList) return {lines[0], lines[1], "   dF/dT"};
    return lines;
}

// The melting list has items 0-2, so a remembered 3 would point past its end. Going back to the
// full list changes nothing: 2 stays 2.
int MethodIndexInList(int remembered, bool meltingList) { return meltingList && remembered == 3 ? 2 : remembered; }

std::string MeltingLeftTitle(int methodItem, bool negativeDerivative, const std::string& leftAxis0) {
    if (methodItem == 0) return leftAxis0;
    return negativeDerivative ? "- dF/dT" : "dF/dT";
}

PageAxisTitles PageAxisTitlesOf(int page, bool showMelting, bool cpAllMode, int methodItem, bool negativeDerivative,
                                const AxisTitleTexts& texts) {
    PageAxisTitles t;
    const bool meltingPage = IsMeltingAnalysisType(page);
    const bool melting = meltingPage || (page == 13 && showMelting) || ((page == 19 || page == 20) && cpAllMode);
    // Set before the melting test so that melting data overrides it. On other amplification pages
    // the value stays empty, which differs from false.
    if (page == 4 || page == 5) t.ThresholdActive = true;
    if (melting) {
        t.ThresholdActive = false;
        t.Bottom = texts.BottomAxis1 + ", ° C";
        t.Left = MeltingLeftTitle(methodItem, negativeDerivative, texts.LeftAxis0);
    } else {
        t.Bottom = texts.BottomAxis0;
        t.Left = texts.LeftAxis0;
    }
    return t;
}

std::optional<TypeItemChoice> TypeItemForTest(int testKind, const std::string& cpAllMethod, int currentItem,
                                              const std::string& reportForms, bool mcCpAllTicked,
                                              const std::function<std::optional<bool>(const std::string&)>& meltingForm) {
    const int current = TypeItemKind(currentItem);
    // An equal kind is enough to keep the current item, except for CpAll, where another form may
    // be meant.
    if (current == testKind && current != TestKind::CpAll) return std::nullopt;
    TypeItemChoice choice;
    if (testKind == TestKind::CpAll) {
        std::string forms = reportForms;
        forms.erase(std::remove(forms.begin(), forms.end(), ' '), forms.end());
        std::vector<std::string> names = Lines(forms);
        // The first line is a heading, not a form. Without it, the first name gives item 35 and
        // the third gives 37.
        if (!names.empty()) names.erase(names.begin());
        const auto it = std::find(names.begin(), names.end(), cpAllMethod);
        if (it == names.end()) {
            // An unknown method falls back to item 0 and leaves the melting question unasked.
            choice.Item = 0;
            return choice;
        }
        choice.Item = kReportFormsFrom + static_cast<int>(it - names.begin());
        // Calling an empty std::function throws, so without a callback the answer stays unset.
        if (meltingForm) choice.CpAllMelting = meltingForm(cpAllMethod);
        return choice;
    }
    const int item = AnalysisItemOfKind(testKind);
    if (item < 0) return std::nullopt;
    choice.Item = item;
    choice.BackToPcr = mcCpAllTicked;
    return choice;
}

// Text after the number is ignored: "12 abc" gives 12, while "abc" gives nothing because strtol
// consumes no characters.
std::optional<int> LeadingInteger(std::string_view text) {
    const std::string trimmed = TrimText(text);
    if (trimmed.empty()) return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(trimmed.c_str(), &end, 10);
    if (end == trimmed.c_str()) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace lumora
