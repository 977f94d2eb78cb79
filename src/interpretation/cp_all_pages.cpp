// The two Cp_All package pages: per sample of the run, the result of every named target of
// every tube. "Cp_All" (type 19, kind 0x20000) shows one value per target; "Cp_All_My" (type 20,
// kind 0x30000) is a genotyping package that shows the target names, an allele label per
// target and the genotype lines with the internal-control code, and keeps one Snp4Params
// record per sample for the genotype report.
#include <algorithm>

#include "analysis/number_scan.h"
#include "analysis/standard_curve.h"
#include "interpretation/family_rows.h"
#include "interpretation/name_lookup.h"
#include "interpretation/print_format.h"
#include "interpretation/result_cases.h"
#include "interpretation/text_lists.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

// Counted in characters, not bytes; FirstCharacters does the cutting.
constexpr std::size_t kMaxAlleleLabel = 10;

// The first `count` characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t count) {
    // Each step takes a lead byte and then its continuation bytes (10xxxxxx), so a letter is never
    // cut in two: one character of a text starting with a two-byte letter returns two bytes. A
    // shorter text comes back whole.
    std::size_t end = 0;
    for (std::size_t i = 0; i < count && end < text.size(); ++i) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return text.substr(0, end);
}

int LineCount(const std::string& text) { return static_cast<int>(SplitLines(text).size()); }

// Turns a line list into tab-separated items. CR LF, a lone CR and a lone LF each become one tab,
// so "a", CR LF, "b", LF gives two tabs; skipping the LF after a CR prevents an empty item between
// them.
std::string LinesToTabs(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\t';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (text[i] == '\n') {
            out += '\t';
        } else {
            out += text[i];
        }
    }
    return out;
}

// The per-tube target names of line `position` of a test's names text, at most five (one a
// channel); nothing, with the test reported, when the text has no such line.
std::vector<std::string> TubeTargetNames(ResultFill& f, const TEST_INFO& test, const std::string& names, int position) {
    // The position counts from 0 and must not be negative, since it is used as an index after a
    // check of the upper end only.
    const std::vector<std::string> lines = SplitLines(names);
    if (position >= static_cast<int>(lines.size())) {
        // The reported name counts from 1: position 2 is reported as Tube_3_Names.
        f.Problem(test, "Tube_" + std::to_string(position + 1) + "_Names");
        return {};
    }
    std::vector<std::string> items = SplitListItems(lines[static_cast<std::size_t>(position)], ";");
    // Callers use the item index as a channel number, so surplus names must not lead them past the
    // last channel.
    if (items.size() > static_cast<std::size_t>(kChannelCount)) items.resize(kChannelCount);
    return items;
}

std::string TestNameOf(const TEST_INFO* test) { return test ? test->Name_Test : std::string("..."); }

}  // namespace

// Fills the type 19 rows through WalkPackageSamples, which calls the function below for the tubes;
// the work per sample is empty. The result goes to the page and, for later readers, into the tube
// record.
void FillCpAllPage(ResultFill& f) {
    const auto none = [](WalkedSample&) {};
    WalkPackageSamples(f, TestKind::CpAll, HeadingForm::Plain, true, none, [&](WalkedSample& sample, const WalkedTube& tube) {
        const int t = tube.Tube;
        const TEST_INFO& test = *sample.Test;
        const std::vector<std::string> items = TubeTargetNames(f, test, test.CpAll.Tube_Names, tube.Position);
        std::string names;
        std::string values;
        int height = 0;
        // c is both the place in the name list and the channel, which is why an unused target is
        // skipped here instead of being removed from the list beforehand.
        for (int c = 0; c < static_cast<int>(items.size()); ++c) {
            const std::string name = TrimText(items[static_cast<std::size_t>(c)]);
            if (NoTarget(name)) continue;
            const double value = RoundToTenth(f.Conc(c, t));
            // Testing names as well keeps a tab from leading the text when the first channels have
            // no target; names and values get their tabs together and stay paired.
            if (c != 0 && !names.empty()) {
                names += '\t';
                values += '\t';
            }
            names += name;
            values += value > 0.0 ? TrimText(PrintFixed(value, 4, 1)) : std::string("-");
            height += kTargetLineHeight;
        }
        BIOCENOSE_ANALYSIS& record = f.Records.TubeResults[static_cast<std::size_t>(t)];
        record.Text1 = values;
        record.Text2 = names;
        f.Result(1, tube.Row, names);
        f.Result(2, tube.Row, values);
        f.Result(4, tube.Row, {});
        SizeSampleRow(f, sample, tube, height, 4);

        const auto& frameName = f.Frame.TubeName[static_cast<std::size_t>(t)];
        f.MC(1, tube.Row, frameName);
        f.MC(2, tube.Row, test.Name_Test);
        const int item = f.In.FluorType;
        // The selected channel may lie outside the range; the third column is then not written.
        if (item >= 0 && item < kChannelCount) f.MC(3, tube.Row, f.PeakText(t, item));
    }, none);
}

// Works in two passes: the walk over the samples fills the result rows and one Snp4List record per
// sample, then a plain loop over the tubes fills the MC and BK tables.
void FillCpAllMyPage(ResultFill& f) {
    ClearSnp4List(f.Records);
    const std::string& table = f.In.Texts.MultiLangValue;
    // Runs at the start of a sample, before its tubes, so that Snp4List.back() below is the
    // current sample's record.
    const auto begin = [&](WalkedSample&) { f.Records.Snp4List.emplace_back(); };
    const auto none = [](WalkedSample&) {};
    WalkPackageSamples(f, TestKind::CpAllMy, HeadingForm::TestBlanksAsTildes, true, begin, [&](WalkedSample& sample,
                                                                                              const WalkedTube& tube) {
        const int t = tube.Tube;
        const TEST_INFO& test = *sample.Test;
        const CPALL_My_Package& own = test.CpAllMy;
        // A control in use needs a positive limit. The problem is only reported, and the tube is
        // still evaluated.
        if (own.use_ic != 0 && !(own.value_ic > 0.0)) f.Problem(test, "value_ic");
        const std::vector<std::string> items = TubeTargetNames(f, test, own.Tube_Names, tube.Position);
        std::string names;
        std::string labels;
        std::string previous;
        std::string controlText;
        bool controlFound = false;
        int named = 0;
        int height = 0;
        for (int c = 0; c < static_cast<int>(items.size()); ++c) {
            std::string name = TrimText(items[static_cast<std::size_t>(c)]);
            if (NoTarget(name)) continue;
            ++named;
            std::string label;
            // The part after the last blank is the allele label: "Target A" becomes the name
            // "Target" with the label "A". A name without a blank keeps its whole text and has an
            // empty label.
            if (const std::size_t blank = name.rfind(' '); blank != std::string::npos) {
                label = FirstCharacters(name.substr(blank + 1), kMaxAlleleLabel);
                name.resize(blank);
            }
            // The tab follows even an empty label, so each named target takes exactly one place.
            labels += label + "\t";
            if (IsNameInList(table, name, kTotalMassNames)) f.Records.PercentShown = true;
            // Cp is shown one higher than it is stored, so a value of 1.0 or less after the
            // addition means no cycle.
            const double value = RoundToTenth(f.Cp(c, t) + 1.0);
            if (IsNameInList(table, name, kInternalControlNames)) {
                controlText = PrintFixed(value, 4, 1);
                controlFound = true;
            }
            // Neighbouring targets of the same name share one line: "Target A;Target B" shows
            // "Target" once with the labels "A" and "B". Only the directly preceding name is
            // compared, so equal names further apart are both shown.
            if (name != previous) {
                if (c != 0 && !names.empty()) names += '\t';
                names += name;
                height += kTargetLineHeight;
            }
            previous = name;
        }

        // A copy, so the edits below leave the frame's genotype as it is.
        std::string genotype = f.Frame.McGenotype[static_cast<std::size_t>(t)];
        if (named <= 2 && LineCount(genotype) > 1) DeleteLine(genotype, 1);
        std::string controlValue;
        if (controlFound) {
            double v = 0.0;
            std::size_t used = 0;
            // Reads back the printed text, so the comparison with the limit uses the value as
            // displayed. Text that does not scan counts as no cycle.
            if (!ScanDouble(controlText, v, used)) v = 0.0;
            std::string code;
            if (v > 1.0) {
                controlValue = controlText;
                // With a limit of 32.0, a control of 30.5 gives code 3 and one of 33.0 gives code
                // 5; without a cycle it is 4.
                code = own.use_ic != 0 && v > own.value_ic ? "5" : "3";
            } else {
                controlValue = "-";
                code = "4";
            }
            // A test that does not use its control gets code 6 whatever was measured, and its
            // genotype line is left alone; the measured value is still recorded.
            if (own.use_ic == 0) {
                code = "6";
            } else if (code != "3" && LineCount(genotype) > 0) {
                // The control failed: the tube's genotype line must read as invalid, never as a
                // genotype.
                PutLine(genotype, "-2", 0);
            }
            // Reached only when the tube has an internal control among its targets; other tubes
            // get no code.
            PutLine(genotype, code, 1);
        }
        // Comes last because the line edits above depend on the line breaks.
        genotype = LinesToTabs(genotype);

        BIOCENOSE_ANALYSIS& record = f.Records.TubeResults[static_cast<std::size_t>(t)];
        record.Text2 = names;
        record.Text1 = labels;
        record.Text3 = genotype;
        record.Text4 = controlValue;
        f.Result(1, tube.Row, names);
        f.Result(3, tube.Row, labels);
        f.Result(2, tube.Row, genotype);
        f.Result(4, tube.Row, {});
        f.Result(5, tube.Row, {});
        Snp4Params& snp = f.Records.Snp4List.back();
        // Names need a separator between tubes, while the labels already end in a tab each.
        if (!snp.TestNames.empty()) snp.TestNames += '\t';
        snp.TestNames += names;
        snp.Alleles += labels;
        snp.GenotypeCodes += genotype;
        SizeSampleRow(f, sample, tube, height, 5);
    }, none);

    const int item = f.In.FluorType;
    // This pass covers the tubes of the run whatever their test kind, with rows counted from 1 and
    // an empty place keeping its row.
    for (int i = 0; i < f.TubeCount; ++i) {
        const int t = f.TubeAt(i);
        if (t < 0) continue;
        const int row = i + 1;
        const std::string testName = TestNameOf(f.TestOf(t));
        // Both tables have the same first two columns, so one loop writes them through member
        // pointers; the third column differs and follows separately.
        for (auto writer : {&ResultFill::MC, &ResultFill::BK}) {
            (f.*writer)(1, row, f.Frame.TubeName[static_cast<std::size_t>(t)]);
            (f.*writer)(2, row, testName);
        }
        // Guards the channel index into the peaks below; for a selection outside 0 to 3 the rows
        // keep only name and test.
        if (item < 0 || item >= 4) continue;
        const double peak = f.Frame.McPeaks[static_cast<std::size_t>(t)][static_cast<std::size_t>(item)][0];
        f.MC(3, row, peak > 0.0 ? f.Fixed1(peak) : std::string("-"));
        // The same shift by one as in the walk above, so both places show the same cycle for a
        // channel.
        const double control = RoundToTenth(f.Cp(item, t) + 1.0);
        f.BK(3, row, control > 1.0 ? PrintFixed(control, 4, 1) : std::string("-"));
    }
}

}  // namespace lumora
