// Analysis type 13, the HLA-DQ typing page, kind 1040: per tube the cycles of its targets, its
// result (positive allele groups or the melting window its peaks fall in) and its peaks in
// Grid_MC; per sample the DQA1 or DQB1 genotype. The same body fills only the records when the
// HLA-DRB1 page asks for it.
#include <algorithm>

#include "analysis/melting_peaks.h"
#include "analysis/number_scan.h"
#include "analysis/standard_curve.h"
#include "interpretation/family_rows.h"
#include "interpretation/hla_pages.h"
#include "interpretation/hla_typing.h"
#include "interpretation/name_lookup.h"
#include "interpretation/print_format.h"
#include "interpretation/text_lists.h"
#include "shell/result_text.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

// A target this many cycles after the sample's reference is not counted as positive.
constexpr double kReferenceWindow = 7.0;

enum class Locus { None, Dqa1, Dqb1 };

bool HasDigit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Up to `count` numbers read one after another ("%lf %lf ..."); the rest stay 0.
std::vector<double> ReadNumbers(std::string_view text, std::size_t count) {
    std::vector<double> values(count, 0.0);
    for (std::size_t i = 0; i < count; ++i) {
        double v = 0.0;
        std::size_t used = 0;
        if (!ScanDouble(text, v, used)) break;
        values[i] = v;
        text.remove_prefix(used);
    }
    return values;
}

// The Fam and Hex peak of a tube, each with one decimal ("-" for none), joined by a blank;
// empty when neither exists.
std::string FamHexPeaks(const ResultFill& f, int tube) {
    const auto& peaks = f.Frame.McPeaks[static_cast<std::size_t>(tube)];
    const std::string fam = peaks[0][0] > 0.0 ? f.Fixed1(peaks[0][0]) : "-";
    const std::string hex = peaks[1][0] > 0.0 ? f.Fixed1(peaks[1][0]) : "-";
    return fam == "-" && hex == "-" ? std::string() : fam + " " + hex;
}

}  // namespace

// Finds the earliest cycle of the sample, against which HlaTubeResult measures the other targets.
// A return of -1 means there is no reference: another kind of test, a test name with neither
// locus, or no counted cycle.
double HlaReferenceCt(const ResultTableInput& frame, std::string_view wells) {
    if (!frame.Frame) return -1.0;
    const int n = std::clamp(frame.Frame->TubeCount, 0, kMaxTubes);
    const std::vector<int> tubes = WellListTubes(frame, wells, n);
    Locus locus = Locus::None;
    double result = -1.0;
    for (std::size_t i = 0; i < tubes.size(); ++i) {
        const int t = tubes[i];
        // The first well decides the locus for the whole sample; a test name holding both locus
        // names is taken as DQB1.
        if (i == 0) {
            const TEST_INFO* test = TestOfTube(frame, t);
            if (!test || test->Type_Analysis != TestKind::HlaDq) return -1.0;
            if (Contains(test->Name_Test, "DQA1")) locus = Locus::Dqa1;
            if (Contains(test->Name_Test, "DQB1")) locus = Locus::Dqb1;
        }
        // A well without a tube is passed over but keeps its index, so a later tube never takes
        // the role of the first one.
        if (t < 0) continue;
        for (int c = 0; c < 3; ++c) {
            const double v = RoundToTenth(frame.Frame->CtValue[static_cast<std::size_t>(frame.Frame->Cell(c, t))]);
            // For DQA1 the first tube counts with all three channels and later tubes with channel
            // 2 alone. For DQB1 all three channels of each tube count.
            const bool counts = v > 0.0 && ((locus == Locus::Dqa1 && (i == 0 || c == 2)) || locus == Locus::Dqb1);
            if (counts && (result < 0.0 || v < result)) result = v;
        }
    }
    return result;
}

// Matches the targets of a tube with the tab-separated values prepared by FillHlaDqBody, collects
// the positive allele groups, and replaces them by the name of a melting window where a complete
// set of windows exists.
std::string HlaTubeResult(const ResultTableInput& frame, std::string_view targets, std::string_view values,
                          const TEST_INFO& test, double referenceCt, bool controlMissing, std::string_view peaks,
                          std::string_view windowLine, std::string_view namesLine) {
    const std::string& table = frame.Texts.MultiLangValue;
    // Peaks may be written with a decimal comma, while the number reader expects a point.
    const std::vector<double> peak = ReadNumbers(ReplaceAllText(peaks, ",", "."), 2);
    const std::vector<std::string> windowParts = SplitListItems(windowLine, ";");
    const std::vector<double> fam = ReadNumbers(windowParts.size() > 0 ? windowParts[0] : std::string(), 3);
    const std::vector<double> hex = ReadNumbers(windowParts.size() > 1 ? windowParts[1] : std::string(), 3);
    // The line holds three Fam numbers, then three Hex numbers, and the classifier gets them in
    // pairs: "61 64 67;55 58 62" becomes 61, 55, 64, 58, 67, 62. A missing number stays 0, which
    // later rules out the classification.
    const double windows[6] = {fam[0], hex[0], fam[1], hex[1], fam[2], hex[2]};
    const std::vector<std::string> windowNames = SplitListItems(namesLine, ";");

    const std::vector<std::string> valueItems = SplitListItems(values, "\t");
    // Counts values apart from targets, because channels without a target and hidden controls have
    // no entry in the values text.
    std::size_t next = 0;
    enum class Control { Unset, Positive, Negative } control = Control::Unset;
    std::vector<std::string> found;
    bool positive = false;
    const std::vector<std::string> names = SplitLines(targets);
    for (std::size_t i = 0; i < names.size() && i < 4; ++i) {
        const std::string name = TrimText(names[i]);
        if (NoTarget(name)) continue;
        const bool isControl = IsNameInList(table, name, kInternalControlNames);
        // Has to skip exactly the controls that FillHlaDqBody leaves out of the values; otherwise
        // the following targets would read their neighbour's value.
        if (isControl && !frame.ShowControlChannel) continue;
        // Every target the page showed has its value in the values text, a reference target
        // too: it takes its own value, so the targets after it keep theirs.
        const double value = next < valueItems.size() ? NumberOf(valueItems[next]) : 0.0;
        ++next;
        // Skipped after the index has moved on, so the value of this target is used up without
        // affecting the result.
        if (IsNameInList(table, name, kMaterialControlNames)) continue;
        if (isControl) {
            control = value > 0.0 ? Control::Positive : Control::Negative;
        } else if (value > 0.0) {
            // With a reference of 24.0 the last accepted cycle is 31.0: 30.8 adds the group and
            // 31.4 adds "-". Without a reference, any cycle above 0 is positive.
            if (!(referenceCt > 0.0) || value <= referenceCt + kReferenceWindow) {
                found.push_back(name);
                positive = true;
            } else {
                found.push_back("-");
            }
        }
    }

    std::string result;
    if (positive) {
        std::vector<std::string> groups;
        for (const std::string& g : found)
            if (g != "-") groups.push_back(g);
        result = JoinItems(groups, ", ");
        // The windows decide only if all six numbers are set. The "-" entries were filtered out
        // above, so a hyphen found here belongs to a group name, and such a result is kept as it
        // is.
        const bool allWindows = std::all_of(std::begin(windows), std::end(windows), [](double w) { return w > 0.0; });
        if (allWindows && !Contains(result, "-")) {
            const double measured[2] = {peak[0], peak[1]};
            // Indexes 0 to 2 select a name from the names line, with "..." if that line is too
            // short; any other index gives "?".
            const int index = ClassifyByTempWindows(windows, measured, test.Use_Abs, test.Use_Difference, test.Diff_dt,
                                                    test.MCurve_dt);
            if (index >= 0 && index <= 2)
                result = static_cast<std::size_t>(index) < windowNames.size() ? windowNames[static_cast<std::size_t>(index)]
                                                                               : std::string("...");
            else
                result = "?";
        }
    } else {
        // Without a positive group, the control decides whether the tube is negative or invalid.
        // controlMissing comes from the caller because a hidden control is skipped in the loop
        // above and leaves no trace in control.
        result = control == Control::Negative || controlMissing ? frame.Texts.Invalid : std::string("-");
    }
    // A window name can be blank, and the result still has to be a visible text.
    result = TrimText(result);
    return result.empty() ? std::string("-") : result;
}

// Accepts both HLA kinds and sets the caption only when it returns a test; the DQ body passes over
// the other kind afterwards.
const TEST_INFO* HlaSampleTest(const ResultFill& f, int firstTube, std::string& caption) {
    const TEST_INFO* test = firstTube >= 0 ? f.TestOf(firstTube) : nullptr;
    if (!test || (test->Type_Analysis != TestKind::Hla && test->Type_Analysis != TestKind::HlaDq)) return nullptr;
    caption = f.Frame.TubeName[static_cast<std::size_t>(firstTube)] + " " + test->Name_Test;
    return test;
}

// Goes through the samples once and fills tube records, grid rows and genotypes together. In
// silent mode no grid cell is written and the sample's conclusion is neither cleared nor set, but
// the tube records and the sample's result text are still filled.
void FillHlaDqBody(ResultFill& f, bool silent) {
    const std::string& table = f.In.Texts.MultiLangValue;
    if (!silent) HideFamilyRows(f);
    int row = 0;
    for (int s = 0; s < f.SampleCount(); ++s) {
        BIOCENOSE_INFO& info = f.SampleInfo(s);
        info.Values[1] = 0.0;
        if (!silent) info.Conclusion.clear();
        const std::string& wells = f.Frame.Replicates.ReplicateGroupWells[static_cast<std::size_t>(s)];
        const std::vector<int> tubes = f.SampleTubes(s);
        const double referenceCt = HlaReferenceCt(f.In, wells);
        std::string sampleResults;
        int captionRow = -1;
        bool captionShown = false;
        const TEST_INFO* test = nullptr;
        std::string caption;
        std::vector<std::string> namesLines;
        std::vector<std::string> windowLines;
        for (std::size_t p = 0; p < tubes.size(); ++p) {
            // The row counter runs on across samples, so grid rows follow the tubes in sample
            // order; tubes beyond the grid's rows are passed over.
            if (++row > f.TubeCount) continue;
            const int t = tubes[p];
            if (p == 0) {
                // A sample of another test takes one row, whatever its number of tubes.
                test = HlaSampleTest(f, t, caption);
                if (!test) break;
                // The stored texts use "~~" as line separator; after the split, line p belongs to
                // tube p of the sample.
                namesLines = SplitLines(ReplaceAllText(test->Hla.HLA_MC_Names, "~~", kLineBreak));
                windowLines = SplitLines(ReplaceAllText(test->Hla.HLA_MC, "~~", kLineBreak));
            }
            // Tubes of the other HLA kind still use up their rows, which stay hidden and empty.
            if (!test || test->Type_Analysis != TestKind::HlaDq || t < 0) continue;
            BIOCENOSE_ANALYSIS& record = f.Records.TubeResults[static_cast<std::size_t>(t)];
            ResetTubeResult(record, static_cast<int>(p));

            const std::vector<std::string> targets = TubeTargets(test->Hla.Tube_Names, static_cast<int>(p));
            std::string names;
            std::string values;
            bool controlMissing = false;
            int height = 0;
            for (int c = 0; c < static_cast<int>(targets.size()); ++c) {
                const std::string name = TrimText(targets[static_cast<std::size_t>(c)]);
                if (NoTarget(name)) continue;
                const double value = RoundToTenth(f.Ct(c, t));
                const bool isControl = IsNameInList(table, name, kInternalControlNames);
                // Noted before the hidden controls are skipped, so a control that failed makes a
                // negative tube invalid even when its channel is not shown.
                if (isControl && !(value > 0.0)) controlMissing = true;
                if (!f.In.ShowControlChannel && isControl) continue;
                // Names and values get their separators together. The test for empty text prevents
                // a leading tab when the channels before were skipped.
                if (c > 0) {
                    if (!names.empty()) names += '\t';
                    if (!values.empty()) values += '\t';
                }
                height += kTargetLineHeight;
                names += name;
                values += value > 0.0 ? PrintFixed(value, 4, 1) : std::string("-");
            }
            record.Text2 = names;
            record.Text1 = values;

            if (!silent) {
                f.Result(1, row, names);
                f.Result(2, row, values);
                for (int col = 3; col <= 6; ++col) f.Result(col, row, {});
                // Remembers the row that took the caption, because the genotype is known only
                // after the last tube and is then written into that same row.
                if (SizeSampleRow(f, row, t, height, captionShown, 4, caption)) captionRow = row;
                f.MC(1, row, f.Frame.TubeName[static_cast<std::size_t>(t)]);
                f.MC(2, row, test->Name_Test);
            }
            std::string peaks = FamHexPeaks(f, t);
            const int code = f.Frame.TubeCode[static_cast<std::size_t>(t)];
            // The window line is picked by the tube's code, counted from 1. If it holds no digit,
            // or the code lies outside the lines, the peaks are dropped before the grid and
            // HlaTubeResult receive them.
            if (!HasDigit(code >= 1 && code - 1 < static_cast<int>(windowLines.size()) ? windowLines[static_cast<std::size_t>(code - 1)]
                                                                                          : std::string()))
                peaks.clear();
            if (!silent) f.MC(3, row, peaks);
            const std::string namesLine = p < namesLines.size() ? namesLines[p] : std::string();
            const std::string windowLine = p < windowLines.size() ? windowLines[p] : std::string();
            std::string targetLines;
            // Passes on every channel item, also those naming no target, since HlaTubeResult does
            // its own skipping.
            for (const std::string& target : targets) targetLines += target + kLineBreak;
            const std::string result = HlaTubeResult(f.In, targetLines, values, *test, referenceCt, controlMissing, peaks,
                                                     windowLine, namesLine);
            if (!silent) f.Result(3, row, result);
            // One line per evaluated tube, in tube order; the genotype functions work from this
            // collected text.
            sampleResults += result + kLineBreak;
        }
        // Also ends samples whose test was never set because all their tubes lie past the grid's
        // rows.
        if (!test || test->Type_Analysis != TestKind::HlaDq) continue;
        const bool rawData = f.In.CpCtMethodItem == 0;
        // The caption shows the simplified text, while the records keep the full one. The
        // conclusion depends on a caption row, so it is not set in silent mode or when no tube of
        // the sample is selected; the result text is set in any case.
        const auto genotype = [&](const std::string& text) {
            caption += " " + SimplifyResultText(text, f.In.Texts.Invalid);
            if (captionRow >= 0) {
                f.Result(4, captionRow, caption);
                info.Conclusion = text;
            }
            info.ResultText = text;
        };
        // On raw data the genotype is empty, and the call still clears the previous result text. A
        // test name with neither locus leaves the caption and the result text as they are.
        if (Contains(test->Name_Test, "DQA1"))
            genotype(rawData ? std::string() : HlaDqa1Genotype(f.In, sampleResults, *test));
        if (Contains(test->Name_Test, "DQB1")) genotype(rawData ? std::string() : HlaDqb1Genotype(f.In, sampleResults));
    }
}

// The shared pass mode selects what one call does: 2 runs the DRB1 body silently, 1 runs the DQ
// body silently, and other values fill this page.
void FillHlaDqPage(ResultFill& f) {
    const int mode = f.In.HlaPassMode ? *f.In.HlaPassMode : 0;
    if (mode == 2) FillHlaDrb1Body(f, true);
    else FillHlaDqBody(f, mode == 1);
    // The request holds for one call; without the reset the next normal fill would leave the page
    // unwritten.
    if (f.In.HlaPassMode) *f.In.HlaPassMode = 0;
}

void ReadHlaMcGroup(const TEST_INFO& test, int group, AnalysisFrameData& frame) {
    McWindowSet windows{};
    // Starts from the frame's present windows, so entries the reader does not set go back
    // unchanged.
    std::copy_n(frame.McTempWindow.begin(), windows.size(), windows.begin());
    ReadMcTempValues(test.Hla.HLA_MC, windows, group);
    std::copy(windows.begin(), windows.end(), frame.McTempWindow.begin());
    std::array<std::string, 3> names{frame.MutationName[0], frame.MutationName[1], frame.MutationName[2]};
    ReadMcNames(test.Hla.HLA_MC_Names, names, group);
    std::copy(names.begin(), names.end(), frame.MutationName.begin());
}

// Stores the frame's windows in the test's text for this group. The mutation names are not written
// back, unlike in ReadHlaMcGroup, which loads both.
bool WriteHlaMcGroup(TEST_INFO& test, int group, const AnalysisFrameData& frame) {
    McWindowSet windows{};
    std::copy_n(frame.McTempWindow.begin(), windows.size(), windows.begin());
    return WriteMcTempValues(test.Hla.HLA_MC, windows, group);
}

}  // namespace lumora
