// What the pages of the assay families share: one row per tube of each sample, the rows sized
// by the tube's target lines, the sample heading on the sample's first shown row, the tube's
// channel names from its test's per-tube name lines, and the small text and number rules of
// those pages.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "interpretation/result_cases.h"

namespace lumora {

inline constexpr int kTargetLineHeight = 17;
inline constexpr int kHeadingExtraHeight = 30;
inline constexpr const char* kLineBreak = "\r\n";

// Every tube row of Grid_Result hidden and emptied (columns 1 to the last).
void HideFamilyRows(ResultFill& f);

// The log quantity of entry `entry` of three ";"-separated parameter lists: (a - ct) / b
// rounded to one decimal, "%3.1lf"; "-" without a cycle, past a list, without positive a and
// b, or below the entry's minimum.
std::string LineQuantityText(std::string_view intercepts, std::string_view slopes, std::string_view minimums, int entry,
                             double ct);

// The height of a tube's row: its target lines, at least one line; hidden for a tube that is
// not selected. The first selected tube of a sample (`headingShown` still false) is taller and
// takes the sample heading in `column`; true when this row took it.
bool SizeSampleRow(ResultFill& f, int row, int tube, int height, bool& headingShown, int column,
                   const std::string& heading);

// A sample as the package walk goes through it.
struct WalkedSample {
    int Index = 0;                    // in the order of the sample groups
    std::vector<int> Tubes;           // in list order; -1 for a well that names no tube
    const TEST_INFO* Test = nullptr;  // the test of its first tube
    std::string Heading;              // the first tube's sample name and the test's name
    bool HeadingShown = false;
    int HeadingRow = -1;              // the row that took the heading, -1 for none
    bool OfKind(int kind) const { return Test && Test->Type_Analysis == kind; }
};

// A tube of a sample of the page's kind, with the row it takes and its place in the sample.
struct WalkedTube {
    int Tube;
    int Row;
    int Position;
};

enum class HeadingForm {
    Plain,               // "sample test"
    TestBlanksAsTildes,  // "sample test~name"
    TrailingBlank,       // "sample test " (the conclusion follows)
};

// The walk of the package pages: every row hidden and emptied; per sample its second number
// (and, with `clearFourth`, its fourth) cleared and `begin` called; each tube takes the next
// row (tubes past the grid's rows take none) and its record is reset; the tubes of a sample
// whose test is of `kind` go to `perTube`; `end` follows each sample's tubes.
template <class Begin, class PerTube, class End>
void WalkPackageSamples(ResultFill& f, int kind, HeadingForm form, bool clearFourth, Begin&& begin, PerTube&& perTube,
                        End&& end);

// SizeSampleRow for a tube of the walk; the row that takes the heading is kept in the sample.
bool SizeSampleRow(ResultFill& f, WalkedSample& sample, const WalkedTube& tube, int height, int column);

// The channel items of line `position` of a per-tube name text (channel 0 first, split at ";"),
// at most five; none when the text has no such line.
std::vector<std::string> TubeTargets(std::string_view tubeNames, int position);

// A channel item that names no target: "-" or empty once trimmed.
bool NoTarget(std::string_view item);

bool Contains(std::string_view text, std::string_view part);

// A number read as "%lf" reads it ("." as separator); 0 when none starts the text.
double NumberOf(std::string_view text);
// A whole number read as "%d" reads it; 0 when none starts the text.
int IntegerOf(std::string_view text);

// Rounded to the step, halves to the even neighbour.
double RoundToThousandth(double value);
double RoundToWhole(double value);

// Comparisons of computed differences with the limits of a page: a difference of values in
// tenths that is meant to equal the limit may miss it by a rounding error.
bool AtLeast(double value, double limit);
bool AtMost(double value, double limit);

// Every tab of the text made a line break.
std::string TabsToLines(std::string_view text);

// The items of a text split at tabs and line breaks.
std::vector<std::string> TabAndLineItems(std::string_view text);

std::string SampleHeading(const ResultFill& f, int tube, const TEST_INFO* test, HeadingForm form);

template <class Begin, class PerTube, class End>
void WalkPackageSamples(ResultFill& f, int kind, HeadingForm form, bool clearFourth, Begin&& begin, PerTube&& perTube,
                        End&& end) {
    HideFamilyRows(f);
    int row = 0;
    for (int s = 0; s < f.SampleCount(); ++s) {
        BIOCENOSE_INFO& info = f.SampleInfo(s);
        info.Values[1] = 0.0;
        if (clearFourth) info.Values[3] = 0.0;
        WalkedSample sample;
        sample.Index = s;
        sample.Tubes = f.SampleTubes(s);
        begin(sample);
        for (std::size_t p = 0; p < sample.Tubes.size(); ++p) {
            if (++row > f.TubeCount) continue;
            const int t = sample.Tubes[p];
            if (t < 0) continue;
            ResetTubeResult(f.Records.TubeResults[static_cast<std::size_t>(t)], static_cast<int>(p));
            if (p == 0) {
                sample.Test = f.TestOf(t);
                sample.Heading = SampleHeading(f, t, sample.Test, form);
            }
            if (sample.OfKind(kind)) perTube(sample, WalkedTube{t, row, static_cast<int>(p)});
        }
        end(sample);
    }
}

}  // namespace lumora
