// Analysis type 8, the HLA-DRB1 typing page, kind 1024: per tube the cycles of its allele
// groups, their differences to the sample's reference (the earliest Hex cycle of its tubes),
// a mark per channel and the tube's verdict; per sample the DRB1 genotype. The same body fills
// only the records when the HLA-DQ page asks for it.
#include <algorithm>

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

// Cycles after the reference within which a group still counts ("+"), and from which on it
// does not ("-"); in between it is doubtful ("?").
constexpr double kPositiveReach = -1.0;
constexpr double kNegativeReach = -3.0;

bool IsControlOrReference(const std::string& table, const std::string& name) {
    return IsNameInList(table, name, kInternalControlNames) || IsNameInList(table, name, kMaterialControlNames);
}

// A list shorter than asked for reads as an empty name, so a tube line without a Hex item simply
// gives no Hex target.
std::string Item(const std::vector<std::string>& items, std::size_t i) { return i < items.size() ? TrimText(items[i]) : std::string(); }

// The sample's reference: the earliest Hex cycle of its tubes whose Hex channel holds an allele
// group (not a control or reference, and a Fam channel that is no reference); 0 for none.
double Drb1Reference(const ResultFill& f, const std::vector<int>& tubes) {
    const std::string& table = f.In.Texts.MultiLangValue;
    const TEST_INFO* test = nullptr;
    double reference = 0.0;
    for (std::size_t p = 0; p < tubes.size(); ++p) {
        const int t = tubes[p];
        // The first tube decides the test for the whole sample. Leaving the loop here returns 0,
        // and it also guarantees that test is not null when later tubes are read.
        if (p == 0) {
            test = t >= 0 ? f.TestOf(t) : nullptr;
            if (!test || test->Type_Analysis != TestKind::Hla) break;
        }
        // p still advances over a missing tube, so line p of Tube_Names keeps matching the tube at
        // position p.
        if (t < 0) continue;
        const std::vector<std::string> items = SplitListItems(GetLine(test->Hla.Tube_Names, static_cast<int>(p)), ";");
        if (IsNameInList(table, Item(items, 0), kMaterialControlNames)) continue;
        std::string hex = Item(items, 1);
        if (IsControlOrReference(table, hex)) continue;
        if (hex == "-") hex.clear();
        const double ct = f.Ct(1, t);
        if (ct > 0.0 && !hex.empty()) reference = reference > 0.0 ? std::min(reference, ct) : ct;
    }
    return reference;
}

// The order of the tests matters: no cycle is "-", and a cycle without a sample reference is "+".
// With a reference of 25.0, R 25.8 gives -0.8 and "+", and R 28.4 gives -3.4 and "-". R 27.0 gives
// -2.0, so hexCt decides: at 26.5 the tube's own difference is -0.5, which means "+" and replaces
// the caller's text in difference.
std::string Mark(double R, double reference, double hexCt, std::string& difference) {
    if (!(R > 0.0)) return "-";
    if (!(reference > 0.0)) return "+";
    const double d = reference - R;
    if (AtLeast(d, kPositiveReach)) return "+";
    if (AtMost(d, kNegativeReach)) return "-";
    // Doubtful against the sample's reference: the tube's own Hex cycle decides again.
    if (hexCt > 0.0) {
        const double own = hexCt - R;
        difference = PrintFixed(RoundToTenth(own), 4, 1);
        if (AtLeast(own, kPositiveReach)) return "+";
        if (AtMost(own, kNegativeReach)) return "-";
    }
    // Reached when the tube has no usable Hex cycle or when its own difference is doubtful too.
    return "?";
}

bool AnyHolds(const std::vector<std::string>& marks, const char* what) {
    return std::any_of(marks.begin(), marks.end(), [&](const std::string& m) { return Contains(m, what); });
}

}  // namespace

// Collects the names, marks and verdicts of a sample's tubes as parallel lines and takes the
// genotype from them once the tubes are done. A silent run still resets the tube records and
// writes ResultText, but leaves the grid and Conclusion alone.
void FillHlaDrb1Body(ResultFill& f, bool silent) {
    const std::string& table = f.In.Texts.MultiLangValue;
    const std::string& kbm = f.In.Texts.Kbm;
    if (!silent) HideFamilyRows(f);
    // The 1-based grid row runs on across samples. It is raised before a tube can be skipped, so
    // the tubes after it keep their rows.
    int row = 0;
    for (int s = 0; s < f.SampleCount(); ++s) {
        BIOCENOSE_INFO& info = f.SampleInfo(s);
        info.Values[1] = 0.0;
        if (!silent) info.Conclusion.clear();
        const std::vector<int> tubes = f.SampleTubes(s);
        const double reference = Drb1Reference(f, tubes);
        std::string namesPerTube;
        std::string marksPerTube;
        std::string verdictsPerTube;
        int captionRow = -1;
        bool captionShown = false;
        const TEST_INFO* test = nullptr;
        std::string caption;
        for (std::size_t p = 0; p < tubes.size(); ++p) {
            if (++row > f.TubeCount) continue;
            const int t = tubes[p];
            if (p == 0) {
                // A sample of another test takes one row, whatever its number of tubes.
                test = HlaSampleTest(f, t, caption);
                if (!test) break;
            }
            // HlaSampleTest also accepts an HLA-DQ test; the rows of such a sample are counted,
            // but its tubes get no DRB1 record.
            if (!test || test->Type_Analysis != TestKind::Hla || t < 0) continue;
            BIOCENOSE_ANALYSIS& record = f.Records.TubeResults[static_cast<std::size_t>(t)];
            ResetTubeResult(record, static_cast<int>(p));

            const std::vector<std::string> targets =
                TrimText(test->Hla.Tube_Names).empty() ? SplitListItems("fam;" + f.In.Texts.Bk + ";-;-;", ";")
                                                       : TubeTargets(test->Hla.Tube_Names, static_cast<int>(p));
            // The -1.0 keeps Mark from falling back on the cycle of a control or reference.
            const double hexCt = IsControlOrReference(table, Item(targets, 1)) ? -1.0 : RoundToTenth(f.Ct(1, t));
            std::string names;
            std::string values;
            std::string differences;
            std::vector<std::string> marks;
            std::vector<std::string> channelNames;
            int height = 0;
            for (int c = 0; c < static_cast<int>(targets.size()); ++c) {
                // Both lists get their entry before the channel can be skipped, so position equals
                // channel number. The verdict reads channels 0, 2 and 3 by index, and
                // HlaDrb1Genotype pairs a name with the mark at the same position.
                marks.emplace_back();
                channelNames.emplace_back();
                const std::string name = TrimText(targets[static_cast<std::size_t>(c)]);
                if (NoTarget(name)) continue;
                if (!f.In.ShowControlChannel && IsNameInList(table, name, kInternalControlNames)) continue;
                const double R = RoundToTenth(f.Ct(c, t));
                std::string& mark = marks.back();
                if (c > 0) {
                    names += '\t';
                    values += '\t';
                    differences += '\t';
                }
                height += kTargetLineHeight;
                names += name;
                channelNames.back() = name;
                values += R > 0.0 ? PrintFixed(R, 4, 1) : std::string("-");
                // The Hex channel supplies the reference, so it is not measured against it: a
                // cycle above zero is enough for "+".
                if (c == 1) {
                    differences += ' ';
                    mark = R > 0.0 ? "+" : "-";
                } else {
                    std::string difference =
                        R > 0.0 && reference > 0.0 && name != kbm ? PrintFixed(RoundToTenth(reference - R), 4, 1) : std::string("-");
                    mark = Mark(R, reference, hexCt, difference);
                    differences += difference;
                }
                // This overrides the comparison above. Without a cycle this target makes the tube
                // doubtful, and with it the sample's genotype.
                if (name == kbm) mark = R > 0.0 ? "+" : "?";
            }
            std::string verdict;
            // Doubt outranks a positive mark. A "+" on Hex alone gives "-", while a tube without a
            // "+" is invalid. That "-" does not lose a Hex allele group, because the genotype
            // reads the marks and searches the verdicts just for "?" and the invalid word.
            if (AnyHolds(marks, "?")) {
                verdict = "?";
            } else if (AnyHolds(marks, "+")) {
                bool target = false;
                for (std::size_t c : {0u, 2u, 3u})
                    if (c < marks.size() && Contains(marks[c], "+")) target = true;
                verdict = target ? "+" : "-";
            } else {
                verdict = f.In.Texts.Invalid;
            }
            // The text in names would not do here: it leaves out skipped channels, so its tabs do
            // not tell the channel number.
            namesPerTube += JoinItems(channelNames, "\t") + kLineBreak;
            verdictsPerTube += verdict + kLineBreak;
            marksPerTube += JoinItems(marks, "\t") + kLineBreak;
            // Text2 takes the names and Text1 the cycles, the reverse of grid columns 1 and 2.
            record.Text2 = names;
            record.Text1 = values;
            record.Text3 = differences;
            record.Text5 = verdict;
            if (!silent) {
                f.Result(1, row, names);
                f.Result(2, row, values);
                f.Result(3, row, differences);
                f.Result(4, row, verdict);
                f.Result(5, row, {});
                f.Result(6, row, {});
                if (SizeSampleRow(f, row, t, height, captionShown, 5, caption)) captionRow = row;
            }
        }
        if (!test || test->Type_Analysis != TestKind::Hla) continue;
        const std::string genotype = HlaDrb1Genotype(f.In, namesPerTube, marksPerTube, verdictsPerTube);
        caption += " " + SimplifyResultText(genotype, f.In.Texts.Invalid);
        // captionRow stays -1 in a silent run, which keeps Conclusion and the grid unchanged.
        if (captionRow >= 0) {
            f.Result(5, captionRow, caption);
            info.Conclusion = genotype;
        }
        info.ResultText = genotype;
    }
}

// Mode 1 runs the HLA-DQ body silently in place of this page and mode 2 runs this page's own body
// silently; other values or a null pointer fill the grid. The mode then goes back to 0, so a
// request holds for one call.
void FillHlaDrb1Page(ResultFill& f) {
    const int mode = f.In.HlaPassMode ? *f.In.HlaPassMode : 0;
    if (mode == 1) FillHlaDqBody(f, true);
    else FillHlaDrb1Body(f, mode == 2);
    if (f.In.HlaPassMode) *f.In.HlaPassMode = 0;
}

}  // namespace lumora
