/*
 * Turns a tube's measured values into the texts, row heights and sample headings that the assay
 * pages put in the result grid. A page empties and hides the tube rows first, then sizes each row
 * as its tube is filled, which shows the selected ones again. The heading state is carried from
 * row to row by the caller, so the rows of a sample must be sized in their display order. The text
 * and number helpers answer unreadable or absent input with a neutral value instead of failing.
 */
#include "interpretation/family_rows.h"

#include <algorithm>
#include <cmath>

#include "analysis/number_scan.h"
#include "analysis/standard_curve.h"
#include "interpretation/print_format.h"
#include "interpretation/text_lists.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

// Large enough to absorb binary rounding, far below a tenth: 0.3 - 0.1 gives slightly less than
// 0.2, yet AtLeast accepts it against 0.2.
constexpr double kLimitTolerance = 1e-9;

}  // namespace

void HideFamilyRows(ResultFill& f) {
    if (!f.Grids.Result) return;
    for (int r = 1; r <= f.TubeCount; ++r) {
        f.SetRowHeight(r, kHiddenRowHeight);
        for (int c = 1; c < f.Grids.Result->ColCount(); ++c) f.Result(c, r, {});
    }
}

bool SizeSampleRow(ResultFill& f, int row, int tube, int height, bool& headingShown, int column,
                   const std::string& heading) {
    // The minimum is applied first, so the heading's extra height is added to a full row, while an
    // unselected tube still overrides both with the hidden height.
    height = std::max(height, kResultRowHeight);
    bool tookHeading = false;
    if (!f.Selected(tube)) {
        height = kHiddenRowHeight;
    } else if (!headingShown) {
        height += kHeadingExtraHeight;
        f.Result(column, row, heading);
        headingShown = true;
        tookHeading = true;
    }
    f.SetRowHeight(row, height);
    return tookHeading;
}

bool SizeSampleRow(ResultFill& f, WalkedSample& sample, const WalkedTube& tube, int height, int column) {
    const bool took = SizeSampleRow(f, tube.Row, tube.Tube, height, sample.HeadingShown, column, sample.Heading);
    if (took) sample.HeadingRow = tube.Row;
    return took;
}

std::string SampleHeading(const ResultFill& f, int tube, const TEST_INFO* test, HeadingForm form) {
    std::string testName = test ? test->Name_Test : std::string();
    if (form == HeadingForm::TestBlanksAsTildes) std::replace(testName.begin(), testName.end(), ' ', '~');
    std::string heading = f.Frame.TubeName[static_cast<std::size_t>(tube)] + " " + testName;
    if (form == HeadingForm::TrailingBlank) heading += " ";
    return heading;
}

std::string LineQuantityText(std::string_view intercepts, std::string_view slopes, std::string_view minimums, int entry,
                             double ct) {
    if (!(ct > 0.0)) return "-";
    const std::vector<std::string> a = SplitListItems(intercepts, ";");
    const std::vector<std::string> b = SplitListItems(slopes, ";");
    const std::vector<std::string> m = SplitListItems(minimums, ";");
    const auto i = static_cast<std::size_t>(entry);
    if (entry < 0 || i >= a.size() || i >= b.size() || i >= m.size()) return "-";
    const double intercept = NumberOf(a[i]);
    const double slope = NumberOf(b[i]);
    if (!(intercept > 0.0 && slope > 0.0)) return "-";
    // Rounding comes before the comparison with the minimum: intercept 38.0, cycle 24.5 and slope
    // 3.4 give 3.97, which becomes 4.0 and passes a minimum of 4.0.
    const double v = RoundToTenth((intercept - ct) / slope);
    return v < NumberOf(m[i]) ? std::string("-") : PrintFixed(v, 3, 1);
}

std::vector<std::string> TubeTargets(std::string_view tubeNames, int position) {
    std::vector<std::string> items = SplitListItems(GetLine(tubeNames, position), ";");
    if (items.size() > static_cast<std::size_t>(kChannelCount)) items.resize(kChannelCount);
    return items;
}

bool NoTarget(std::string_view item) {
    const std::string name = TrimText(item);
    return name.empty() || name == "-";
}

// An empty part counts as absent, although find would report it at position 0; otherwise an empty
// search text would match every string.
bool Contains(std::string_view text, std::string_view part) {
    return !part.empty() && text.find(part) != std::string_view::npos;
}

double NumberOf(std::string_view text) {
    double value = 0.0;
    std::size_t used = 0;
    return ScanDouble(text, value, used) ? value : 0.0;
}

int IntegerOf(std::string_view text) {
    int value = 0;
    return ScanLeadingInt(text, value) ? value : 0;
}

double RoundToThousandth(double value) { return std::nearbyint(value * 1000.0) / 1000.0; }

double RoundToWhole(double value) { return std::nearbyint(value); }

bool AtLeast(double value, double limit) { return value >= limit - kLimitTolerance; }

bool AtMost(double value, double limit) { return value <= limit + kLimitTolerance; }

std::string TabsToLines(std::string_view text) { return ReplaceAllText(text, "\t", kLineBreak); }

std::vector<std::string> TabAndLineItems(std::string_view text) { return SplitLines(TabsToLines(text)); }

}  // namespace lumora
