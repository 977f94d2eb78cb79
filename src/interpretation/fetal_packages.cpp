// Analysis types 15 (fetal RhD, kind 1536) and 16 (fetal sex, kind 1792): the package walk
// over the samples, per tube the channel names, cycles, (RhD) differences to the Hex cycle and
// verdicts; the controls' verdicts and every sample's conclusion in the sample records.
#include "interpretation/fetal_packages.h"

#include <algorithm>
#include <functional>

#include "analysis/standard_curve.h"
#include "interpretation/family_rows.h"
#include "interpretation/print_format.h"
#include "interpretation/text_lists.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

constexpr const char* kInvalid = "invalid";
// A negative control of the fetal sex package may show Fam only after this cycle.
constexpr double kGenderNegativeLimit = 39.0;

bool ContainsAny(std::string_view text, std::initializer_list<const char*> parts) {
    return std::any_of(parts.begin(), parts.end(), [&](const char* p) { return Contains(text, p); });
}

// Without a blank, find_first_of returns npos and substr takes the whole label; a label that
// starts with a blank gives an empty word.
std::string FirstWord(std::string_view label) {
    const std::size_t end = label.find_first_of(" \t\r\n");
    return std::string(label.substr(0, end));
}

std::string Cycle(double ct) { return ct > 0.0 ? TrimText(PrintFixed(ct, 4, 1)) : std::string("-"); }

bool OneOf(std::string_view text, std::initializer_list<const char*> candidates) {
    return std::any_of(candidates.begin(), candidates.end(), [&](const char* c) { return text == c; });
}

// What the two packages do differently inside the walk.
struct FetalFamily {
    int Kind;
    std::string TestNames(const TEST_INFO& test) const { return Kind == TestKind::Rhd ? test.Rhd.Tube_Names : test.Gender.Tube_Names; }
    // Channel verdict with its difference text (the fetal sex package has none).
    std::function<void(const TEST_INFO&, int channel, const std::string& label, double hex, double ct, std::string& difference,
                       std::string& verdict)>
        Verdict;
    // Compared with the complete verdict text of a control tube, so it has to equal the number of
    // channels that name a target in such a tube.
    int ControlChannels;  // the verdicts a control must show
    bool Differences;
    std::function<std::string(const ResultTableInput&, const std::string& verdicts, int tubes)> Conclusion;
    // The conclusion on raw data, and whether it joins the label then.
    const char* RawDataConclusion;
    bool RawDataJoinsLabel;
};

// Builds the text a control is compared with, in the tab-joined form of the walk: "+" and 3 give
// "+", tab, "+", tab, "+".
std::string ControlVerdicts(const char* word, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? "\t" : "") + std::string(word);
    return text;
}

// Supplies the three callbacks of WalkPackageSamples. They share sampleVerdicts: begin empties it,
// perTube appends the verdicts of each tube, and end hands the collected text to the family's
// conclusion.
void FetalPackageWalk(ResultFill& f, const FetalFamily& family) {
    const std::string& invalid = f.In.Texts.Invalid;
    std::string sampleVerdicts;
    const auto begin = [&](WalkedSample&) { sampleVerdicts.clear(); };
    const auto perTube = [&](WalkedSample& sample, const WalkedTube& tube) {
        const int t = tube.Tube;
        // The walk calls perTube only after OfKind has found a test of this kind, so the pointer
        // is not null here.
        const TEST_INFO& test = *sample.Test;
        const std::string& label = sample.Heading;
        std::string names;
        std::string cts;
        std::string differences;
        std::string verdicts;
        int height = 0;
        // Read ahead of the loop because channel 0 is judged before channel 1 and already needs
        // the Hex cycle for its difference.
        const double hex = RoundToTenth(f.Conc(1, t));
        const std::vector<std::string> items = TubeTargets(family.TestNames(test), tube.Position);
        for (int c = 0; c < static_cast<int>(items.size()); ++c) {
            const std::string item = TrimText(items[static_cast<std::size_t>(c)]);
            if (NoTarget(item)) continue;
            // All four texts take their separator together, so the same position in each belongs
            // to the same target even where a difference or verdict is empty.
            if (c != 0) {
                names += '\t';
                cts += '\t';
                differences += '\t';
                verdicts += '\t';
            }
            height += kTargetLineHeight;
            names += item;
            const double ct = RoundToTenth(f.Conc(c, t));
            cts += Cycle(ct);
            std::string difference;
            std::string verdict;
            family.Verdict(test, c, label, hex, ct, difference, verdict);
            // The verdict functions answer with a fixed marker word. It is exchanged for the
            // configured text here, before the verdicts are collected, because the conclusions
            // search for that configured text.
            if (Contains(verdict, kInvalid)) verdict = invalid;
            differences += difference;
            verdicts += verdict;
        }
        const std::string first = FirstWord(label);
        const bool positiveControl = NamesPositiveControl(first);
        if (positiveControl || NamesNegativeControl(first)) {
            const char* expected = positiveControl ? "+" : "-";
            // One wrong channel spoils the whole control: a positive control showing "+", "+", "-"
            // differs from the expected text, and all three of its verdicts become the invalid
            // text.
            if (verdicts != ControlVerdicts(expected, family.ControlChannels))
                verdicts = ReplaceAllText(ControlVerdicts(kInvalid, family.ControlChannels), kInvalid, invalid);
            f.SampleInfo(sample.Index).ResultText = verdicts;
        }
        // The closing tab keeps the verdicts of neighbouring tubes apart; VerdictLetters drops
        // these tabs again before the patterns are compared.
        sampleVerdicts += verdicts + "\t";
        BIOCENOSE_ANALYSIS& record = f.Records.TubeResults[static_cast<std::size_t>(t)];
        record.Text1 = cts;
        record.Text2 = names;
        if (family.Differences) record.Text3 = differences;
        record.Text4 = verdicts;
        f.Result(1, tube.Row, names);
        f.Result(2, tube.Row, cts);
        if (family.Differences) {
            f.Result(3, tube.Row, differences);
            f.Result(4, tube.Row, verdicts);
        } else {
            f.Result(3, tube.Row, verdicts);
            f.Result(4, tube.Row, {});
        }
        f.Result(5, tube.Row, {});
        // Must follow the emptying of column 5, since the first selected tube of the sample
        // receives its heading in that same column.
        SizeSampleRow(f, sample, tube, height, 5);
    };
    const auto end = [&](WalkedSample& sample) {
        // The walk calls end for samples of other tests too, and those keep their conclusion
        // untouched.
        if (!sample.OfKind(family.Kind)) return;
        std::string label = sample.Heading;
        std::string conclusion;
        if (f.In.CpCtMethodItem == 0) {
            conclusion = family.RawDataConclusion;
            if (family.RawDataJoinsLabel) label += conclusion;
        } else {
            const std::string first = FirstWord(label);
            // Controls get no conclusion. The tube count includes wells without a tube, whose
            // verdicts are absent: "+++" from a sample of two wells matches no two-tube pattern
            // and comes out invalid.
            if (!NamesPositiveControl(first) && !NamesNegativeControl(first))
                conclusion = family.Conclusion(f.In, sampleVerdicts, static_cast<int>(sample.Tubes.size()));
            label += conclusion;
        }
        // The heading already ends in a blank, so the conclusion joins it directly and its "@"
        // signs keep it one word. A sample with no selected tube has no heading row, yet its
        // record still receives the conclusion, with blanks.
        if (sample.HeadingRow >= 0) f.Result(5, sample.HeadingRow, label);
        f.SampleInfo(sample.Index).Conclusion = ReplaceAllText(conclusion, "@", " ");
    };
    WalkPackageSamples(f, family.Kind, HeadingForm::TrailingBlank, true, begin, perTube, end);
}

std::string WithAtSigns(std::string text) {
    std::replace(text.begin(), text.end(), ' ', '@');
    return text;
}

// Reduces the collected verdicts to one run of symbols, so "+", "+", "#" of one tube and "#", "+",
// "#" of the next read "++##+#". An invalid text stays in the run as a whole word.
std::string VerdictLetters(std::string_view verdicts) {
    std::string s(verdicts);
    s.erase(std::remove(s.begin(), s.end(), '\t'), s.end());
    return TrimText(s);
}

}  // namespace

bool NamesPositiveControl(std::string_view text) { return ContainsAny(text, {"K+", "К+", "C+"}); }

bool NamesNegativeControl(std::string_view text) { return ContainsAny(text, {"K-", "К-", "C-"}); }

// Controls are judged by the cut-off alone. For other samples the Hex channel has to be valid
// first, and Fam and Rox are then graded by how many cycles they come after Hex.
void RhdChannelVerdict(const std::array<double, 5>& P, int c, std::string_view label, double h, double x,
                       std::string& difference, std::string& verdict) {
    difference.clear();
    verdict.clear();
    if (c < 0 || c >= 5) return;
    const double cutoff = P[static_cast<std::size_t>(c)];
    // A missing cycle (0 or less) is treated like one past the cut-off; a cycle equal to the
    // cut-off is still inside.
    const bool outside = x > cutoff || !(x > 0.0);
    if (NamesPositiveControl(label)) {
        verdict = outside ? kInvalid : "+";
        return;
    }
    if (NamesNegativeControl(label)) {
        verdict = outside ? "-" : kInvalid;
        return;
    }
    if (c == 1) {
        verdict = outside ? kInvalid : "+";
        return;
    }
    if (c != 0 && c != 2) return;
    // Without a valid Hex cycle there is nothing to measure from, so Fam and Rox are invalid here,
    // even when they show no cycle themselves.
    if (h > P[1] || !(h > 0.0)) {
        difference = "-";
        verdict = kInvalid;
        return;
    }
    if (outside) {
        difference = "-";
        verdict = "-";
        return;
    }
    // Rounding removes the error of the subtraction before the levels are compared. With levels
    // 3.0 for "+" and 2.0 for "#", Hex 28.4 and Fam 31.6 give 3.2 and "+"; a difference of 2.5
    // gives "?", and 2.0 gives "#".
    const double d = RoundToTenth(x - h);
    difference = PrintFixed(d, 3, 1);
    if (d >= P[3]) verdict = "+";
    // Tested after "+", so "#" wins if the two levels are set so that both conditions hold.
    if (d <= P[4]) verdict = "#";
    if (d > P[4] && d < P[3]) verdict = "?";
}

// Reads the verdicts as one symbol per channel, in the order Fam, Hex, Rox for each tube. The word
// starts as invalid, and a pattern that no branch recognises keeps it.
std::string RhdConclusion(const ResultTableInput& frame, std::string_view verdicts, int n) {
    const std::string prefix = frame.IdLang == 0 ? "RHD плода " : "Fetal RHD ";
    const std::string& invalid = frame.Texts.Invalid;
    const std::string s = VerdictLetters(verdicts);
    if (s.empty()) return {};
    std::string word = invalid;
    if (Contains(s, invalid)) {
        // The invalid text is shortened to "!" so that each channel is one symbol again. A single
        // invalid Fam or Rox is tolerated when the other five are "+"; an invalid Hex, at the
        // second or fifth place, is not.
        if (n == 2 && OneOf(ReplaceAllText(s, invalid, "!"), {"!+++++", "++!+++", "+++!++", "+++++!"})) word = "+";
        return WithAtSigns(prefix + word);
    }
    // With Hex valid in both tubes, everything except "#" is masked. "#+?#+?" becomes "#!!#!!",
    // meaning Fam is "#" in both tubes and Rox in neither, and gives the unknown text. This has to
    // precede the test for "?", which would otherwise decide that sample.
    if (n == 2 && s.size() >= 6 && s[1] == '+' && s[4] == '+') {
        std::string copy = s;
        for (char& ch : copy)
            if (ch == '?' || ch == '+' || ch == '-') ch = '!';
        if (copy == "#!!#!!" || copy == "!!#!!#") return WithAtSigns(prefix + frame.Texts.Unknown);
    }
    if (Contains(s, "?")) {
        // Three "#" and one "?" among the Fam and Rox verdicts are still enough for the unknown
        // text.
        if (n == 2 && OneOf(s, {"?+##+#", "#+?#+#", "#+#?+#", "#+##+?"})) return WithAtSigns(prefix + frame.Texts.Unknown);
        return WithAtSigns(prefix + "?");
    }
    if (n == 1) {
        if (s == "+++") word = "+";
        else if (s == "#+#") word = frame.Texts.Unknown;
    } else if (n == 2) {
        // The "+" patterns are those without "#" in which each tube has "+" in Fam or Rox, so
        // "+++-+-", positive in one tube alone, stays invalid. The unknown patterns have at least
        // three "#" among the four Fam and Rox verdicts, or one "#" per tube with "-" for the
        // other two.
        if (s == "-+--+-") word = "-";
        else if (OneOf(s, {"++++++", "+++-++", "+++++-", "-+++++", "++-+++", "-++-++", "++-++-", "-++++-", "++--++"}))
            word = "+";
        else if (OneOf(s, {"#+#-+#", "#+##+-", "-+##+#", "#+-#+#", "#+#++#", "#+##++", "++##+#", "#++#+#", "#+##+#", "-+#-+#",
                           "#+-#+-", "-+##+-", "#+--+#"}))
            word = frame.Texts.Unknown;
    }
    return WithAtSigns(prefix + word);
}

// With limits 36.0 and 38.0, a Fam cycle of 35.2 gives "+", 37.1 gives "?", and 38.4 or no cycle
// gives "-". The Hex cycle is not used, as this package has no differences.
std::string GenderChannelVerdict(const std::array<double, 2>& P, int c, std::string_view label, double, double x) {
    if (NamesPositiveControl(label)) return x > 0.0 ? "+" : kInvalid;
    // Fam and Hex follow the same rule in a negative control: no cycle, or one after the limit, is
    // "-".
    if (NamesNegativeControl(label)) return x > kGenderNegativeLimit || !(x > 0.0) ? "-" : kInvalid;
    if (c == 0) {
        if (x > 0.0 && x <= P[0]) return "+";
        if (x > 0.0 && x <= P[1]) return "?";
        return "-";
    }
    if (c == 1) return x > P[0] || !(x > 0.0) ? kInvalid : "+";
    return {};
}

// Two tubes must agree, so "++-+" stays invalid, and "?" is reported only when each tube reads
// "?+".
std::string GenderConclusion(const ResultTableInput& frame, std::string_view verdicts, int n) {
    const bool russian = frame.IdLang == 0;
    const std::string prefix = russian ? "Пол плода - " : "Fetal gender - ";
    const std::string male = russian ? "мужской" : "male";
    const std::string female = russian ? "женский" : "female";
    const std::string& invalid = frame.Texts.Invalid;
    const std::string s = VerdictLetters(verdicts);
    std::string word = invalid;
    if (Contains(s, invalid)) {
        // the invalid word
    } else if (Contains(s, "?")) {
        if ((n == 2 && s == "?+?+") || (n == 1 && s == "?+")) word = "?";
    } else if (n == 1) {
        if (s == "++") word = male;
        else if (s == "-+") word = female;
    } else if (n == 2) {
        if (s == "++++") word = male;
        else if (s == "-+-+") word = female;
    }
    return WithAtSigns(prefix + word);
}

void FillRhdPage(ResultFill& f) {
    FetalFamily family;
    family.Kind = TestKind::Rhd;
    family.Verdict = [](const TEST_INFO& test, int c, const std::string& label, double hex, double ct, std::string& difference,
                        std::string& verdict) { RhdChannelVerdict(test.Rhd.RHD_Borders, c, label, hex, ct, difference, verdict); };
    family.ControlChannels = 3;
    family.Differences = true;
    family.Conclusion = RhdConclusion;
    family.RawDataConclusion = "";
    family.RawDataJoinsLabel = true;
    FetalPackageWalk(f, family);
}

void FillGenderPage(ResultFill& f) {
    FetalFamily family;
    family.Kind = TestKind::Gender;
    family.Verdict = [](const TEST_INFO& test, int c, const std::string& label, double hex, double ct, std::string& difference,
                        std::string& verdict) {
        difference.clear();
        verdict = GenderChannelVerdict(test.Gender.Gender_Borders, c, label, hex, ct);
    };
    family.ControlChannels = 2;
    family.Differences = false;
    family.Conclusion = GenderConclusion;
    // On raw data this blank goes to the sample record alone; the grid heading stays as it was.
    family.RawDataConclusion = " ";
    family.RawDataJoinsLabel = false;
    FetalPackageWalk(f, family);
}

}  // namespace lumora
