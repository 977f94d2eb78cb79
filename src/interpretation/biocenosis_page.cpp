// Analysis type 10, the biocenosis (microbial balance) page, kind 8192: per sample the control,
// total and reference values and the sum of the flora groups; per tube its probes with their
// decimal-log quantities or marks, the bars of the quantities against the scale of the kit,
// and the sample heading. It leaves the tube records and the sample records the biocenosis
// report reads.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "analysis/standard_curve.h"
#include "interpretation/biocenosis.h"
#include "interpretation/family_rows.h"
#include "interpretation/name_lookup.h"
#include "interpretation/print_format.h"
#include "interpretation/text_lists.h"
#include "platform/codepage.h"
#include "shell/language_file.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

// A kit and a tube code pack one probe number per channel into an int, so four channels of eight
// bits fill the word.
constexpr int kProbeChannels = 4;
constexpr int kSilver = 0xC0C0C0;
// Probe numbers with a meaning of their own: 1 the control, 2 the total mass, 3 the internal
// control (hidden with the control channels), 4 a probe shown blank without a quantity; from 5
// on the flora.
constexpr int kControlProbe = 1;
constexpr int kTotalProbe = 2;
constexpr int kHiddenProbe = 3;
constexpr int kBlankProbe = 4;
constexpr int kFirstFloraProbe = 5;
// A group maximum this far above the control replaces it as the reference.
constexpr double kReferenceReach = 0.3;
// The order is that of BiocenoseGroupNames: ReadGroupNames stores the text of key i at index i.
constexpr std::array<const char*, 3> kGroupKeys{"MIKOPLAZMA_str", "F_ANAEROB_str", "O_ANAEROB_str"};

// Byte 0 is the lowest: 0x00050301 gives 1, 3, 5 and 0 for channels 0 to 3. The cast to unsigned
// keeps a set top bit from being shifted in as a sign.
int Byte(int word, int k) { return (static_cast<unsigned>(word) >> (8 * k)) & 0xFF; }

// The per-position settings of a kit cover 24 tube positions; a position beyond has none.
struct KitPosition {
    // Held by reference, so a KitPosition must not outlive the test it was made from.
    const TEST_INFO& Test;
    int Position;
    bool Inside() const { return Position >= 0 && Position < BiocenoseRows; }
    double Minimum(int channel) const {
        // The settings lie channel after channel, each a block of BiocenoseRows positions: with 24
        // rows, channel 2 at position 3 is element 51.
        return Inside() ? Test.Biocenose.Biocenose_Min_Param[static_cast<std::size_t>(channel * BiocenoseRows + Position)] : 0.0;
    }
    int Mode(int channel) const {
        return Inside() ? Test.Biocenose.Biocenose_type_analysis[static_cast<std::size_t>(channel * BiocenoseRows + Position)] : 0;
    }
    int Probe(int channel) const { return Inside() ? Byte(Test.Index_Biocenose[static_cast<std::size_t>(Position)], channel) : 0; }
    int Comment(int channel) const { return Inside() ? Byte(Test.Index_Comments[static_cast<std::size_t>(Position)], channel) : 0; }
};

// Probe numbers count from 1 and the lines of the name list from 0.
std::string ProbeName(const TEST_INFO& test, int probe) { return GetLine(test.Names_Biocenose, probe - 1); }

// Comment c is line c of the comment list with a blank line in front.
std::string CommentLine(const TEST_INFO& test, int comment) {
    return comment == 0 ? std::string(" ") : GetLine(test.Names_Comments, comment - 1);
}

// The summary of one sample, from all its tubes.
struct SampleSummary {
    // Kept unrounded; 0 when no control tube reached its minimum.
    double Control = 0.0;  // K
    double Sum = 0.0;      // log10 of the flora sum
    double Reference = 0.0;
    std::string Heading;
};

void ReadGroupNames(ResultFill& f, const TEST_INFO& test) {
    const std::string extension = test.Biocenose.lang_Comments;
    for (std::size_t i = 0; i < kGroupKeys.size(); ++i)
        f.Records.BiocenoseGroupNames[i] =
            f.In.LanguageFile.empty() ? std::string() : GetMessageTextOf(std::nullopt, kGroupKeys[i], f.In.LanguageFile, extension);
}

// Compares with the names last stored by ReadGroupNames, which therefore has to run first.
bool NamesAGroup(const ResultFill& f, const std::string& comment) {
    for (const std::string& group : f.Records.BiocenoseGroupNames)
        if (Contains(comment, group)) return true;
    return false;
}

// The value of a probe for the sample record: rounded to one decimal, 0 below the minimum.
double RecordValue(double conc, double minimum) {
    // Rounding comes before the comparison: against a minimum of 3.0, 2.96 becomes 3.0 and is
    // kept, while 2.93 becomes 2.9 and is recorded as 0.
    const double r = RoundToTenth(conc);
    return r < minimum ? 0.0 : std::max(r, 0.0);
}

// Goes over the whole sample before its first row is written, because FillTubeRow needs the
// control, the flora sum and the reference level for each tube. Part of the result goes into
// info.Values, the rest is returned.
SampleSummary SummarizeSample(ResultFill& f, const TEST_INFO& test, const std::vector<int>& tubes, BIOCENOSE_INFO& info,
                              int firstTube) {
    const BIOCENOSE_PREFERENCE& bio = test.Biocenose;
    const double border0 = bio.Borders[0][0];
    const double border5 = bio.Borders[0][5];
    // The zeros also serve as "not found yet" marks: the searches below take a value only while
    // its slot is still 0, so the first tube with a usable value wins.
    for (int i = 0; i < 5; ++i) info.Values[static_cast<std::size_t>(i)] = 0.0;
    info.Values[5] = border0;
    info.Values[6] = border5;
    // These names are references into the sample record; assigning to them fills the record.
    double& referenceLevel = info.Values[0];
    double& total = info.Values[1];
    double& second = info.Values[2];
    double& control = info.Values[3];

    double K = 0.0;
    double sum = 0.0;
    double groupMax = 0.0;
    for (std::size_t i = 0; i < tubes.size(); ++i) {
        const int u = tubes[i];
        // An empty place is skipped, but i still advances, so the tubes behind it keep their kit
        // positions.
        if (u < 0) continue;
        const KitPosition kit{test, static_cast<int>(i)};
        const int code = f.Frame.TubeCode[static_cast<std::size_t>(u)];
        if (Byte(code, 0) == kControlProbe && control == 0.0) {
            K = f.Conc(0, u);
            double r = RoundToTenth(K);
            if (r < kit.Minimum(0)) {
                r = 0.0;
                K = 0.0;
            }
            control = std::max(r, 0.0);
            // The level is measured from the bottom of the scale, as the bars are. With a control
            // of 6.5, a scale from 2 and a border of 0.5 it is 5.0, so a bar reaches it from a
            // quantity of 7.0 on.
            referenceLevel = std::max(r - bio.Min_Scale_Bio + border0, 0.0);
        }
        for (int k = 0; k < kProbeChannels; ++k)
            if (Byte(code, k) == kTotalProbe && total == 0.0) total = RecordValue(f.Conc(k, u), kit.Minimum(k));
        // The internal control is read from channel 1 only where channel 0 carries the total mass
        // or the first flora probe.
        if (Byte(code, 1) == kHiddenProbe && (Byte(code, 0) == kFirstFloraProbe || Byte(code, 0) == kTotalProbe) &&
            second == 0.0) {
            const double r = RoundToTenth(f.Conc(1, u));
            second = r < kit.Minimum(1) ? 0.0 : r;
        }
        // NamesAGroup below needs the names in the records.
        ReadGroupNames(f, test);
        for (int k = 0; k < kProbeChannels; ++k) {
            const int p = kit.Probe(k);
            if (p == 0) continue;
            double v = f.Conc(k, u);
            if (v < kit.Minimum(k)) v = 0.0;
            v = std::max(v, 0.0);
            if (p < kFirstFloraProbe) continue;
            // A non-zero type sums the flora except the two named organisms. Type 0 sums probe 5
            // and the probes whose comment names a group; groupMax is set in this branch alone, so
            // for other types the reference stays the control.
            if (bio.Biocenose_Type != 0) {
                const std::string name = ProbeName(test, p);
                if (!Contains(name, "Candida_spp.") && !Contains(name, "Trichomonas_vaginalis")) sum += std::pow(10.0, v);
            } else if (p == kFirstFloraProbe || NamesAGroup(f, CommentLine(test, kit.Comment(k)))) {
                // Quantities are decimal logs and must be added as plain numbers: 5.0 and 5.0 make
                // 200000, which is about 5.3, not 10.
                sum += std::pow(10.0, v);
                groupMax = std::max(v, groupMax);
            }
        }
    }
    // Without any counted flora the sum stays 0, as the logarithm of 0 would be minus infinity.
    sum = sum > 0.0 ? std::log10(sum) : 0.0;

    // The normalisation base fails when the flora sum lies outside the control's range.
    bool baseFailed = false;
    // The flora must lie above base / coef and at most at base * coef: with a coefficient of 10
    // and a control of 6.0, a sum above 5.0 and up to 7.0 passes. A coefficient that is not
    // positive fails before it is divided by.
    if (bio.auto_report) {
        const double coef = bio.coef_validity;
        const double flora = std::pow(10.0, sum);
        const double base = std::pow(10.0, K);
        baseFailed = !(coef > 0.0) || flora <= base / coef || flora > base * coef;
    }
    SampleSummary s;
    s.Control = K;
    s.Sum = sum;
    s.Reference = K;
    // With a control of 6.0 a group maximum of 6.2 becomes the reference, while one of 6.5 is too
    // far off and leaves 6.0. Without a control there is nothing to replace.
    if (groupMax > 0.0 && groupMax > K && K > 0.0 && AtMost(groupMax - K, kReferenceReach) && !baseFailed)
        s.Reference = groupMax;

    // Blanks separate the fields of the heading, so those inside the names become tildes: "Sample
    // 1" and "Test A" give "Sample~1 Test~A".
    std::string sample = f.Frame.TubeName[static_cast<std::size_t>(firstTube)];
    std::string testName = test.Name_Test;
    std::replace(sample.begin(), sample.end(), ' ', '~');
    std::replace(testName.begin(), testName.end(), ' ', '~');
    s.Heading = sample + " " + testName;
    if ((bio.Biocenose_Type & 1) == 0) s.Heading += " " + PrintFixed(total, 4, 1) + " " + PrintFixed(second, 4, 1);
    return s;
}

// Writes one tube's row and record from the finished summary. headingShown is shared by the rows
// of a sample and handed on to SizeSampleRow.
void FillTubeRow(ResultFill& f, const TEST_INFO& test, const SampleSummary& sample, const BIOCENOSE_INFO& info, int t,
                 int position, int row, bool& headingShown) {
    const BIOCENOSE_PREFERENCE& bio = test.Biocenose;
    // At least 1, so that a scale with equal or swapped ends cannot cause a division by zero or a
    // negative bar.
    const double span = std::max(bio.Max_Scale_Bio - bio.Min_Scale_Bio, 1.0);
    const double referenceLevel = info.Values[0];
    const double border5 = info.Values[6];
    const int code = f.Frame.TubeCode[static_cast<std::size_t>(t)];
    const bool controlInChannel0 = Byte(code, 0) == kControlProbe && sample.Control > 0.0;
    const KitPosition kit{test, position};

    BIOCENOSE_ANALYSIS& record = f.Records.TubeResults[static_cast<std::size_t>(t)];
    // The texts below are built by appending, so the record has to be reset before the loop.
    ResetTubeResult(record, position);
    record.Text6 = "pp";
    record.Text7.clear();
    // Percentages and relative values refer to the flora sum under auto_report, otherwise to the
    // control.
    const double base = bio.auto_report ? sample.Sum : sample.Control;
    const std::int32_t colour = static_cast<std::size_t>(t) < f.In.TubeColors.size()
                                    ? f.In.TubeColors[static_cast<std::size_t>(t)]
                                    : 0;

    std::string names;
    std::string values;
    std::array<std::optional<std::string>, kProbeChannels> bars;
    double hiddenValue = 0.0;
    std::string hiddenName;
    int height = 0;
    for (int k = 0; k < kProbeChannels; ++k) {
        const int p = Byte(code, k);
        if (p == 0) continue;
        double x = f.Conc(k, t);
        // A control tube shows the sample's control from the summary, even if its own reading
        // differs.
        if (controlInChannel0 && k == 0) x = sample.Control;
        // Three forms of the quantity go on from here: w unrounded for calculation, x rounded for
        // display, and z, which goes into Text5 without the cut at the minimum.
        double w = x;
        const double z = std::max(x, 0.0);
        x = RoundToTenth(x);
        // The hidden internal control gets no line, but its value is kept for the validity check
        // after the loop.
        if (!f.In.ShowControlChannel && p == kHiddenProbe) {
            hiddenValue = x;
            hiddenName = GetLine(test.Names_Biocenose, 2);
            continue;
        }
        // The separator depends on the channel, not on text already written: a tube without a
        // probe in channel 0 starts with an empty item, which IsRowInvalid passes over.
        if (k != 0) {
            names += kLineBreak;
            values += '\t';
        }
        height += kTargetLineHeight;
        names += ProbeName(test, p);
        const int mode = kit.Mode(k);
        if (w < kit.Minimum(k)) {
            x = 0.0;
            w = 0.0;
        }
        if (mode == 2) values += x > 0.0 ? "+" : "-";
        else if (x > 0.0) values += FixedText(x, 5, 1, f.In.Separators);
        else values += p == kBlankProbe ? " " : "-";
        // Four bits per channel: mode 1 in channel 0 and mode 2 in channel 1 set 0x21.
        record.Status |= mode << (4 * k);

        std::string percent;
        std::string valueText;
        if (base > 0.0 && w > 0.0 && mode != 2) {
            // With a quantity of 5.0 and a base of 6.0 the share is 10 %. The cap holds it at 100
            // when a probe exceeds the base.
            if (p >= kFirstFloraProbe)
                percent = PercentRangeText(std::min(std::pow(10.0, w) * 100.0 / std::pow(10.0, base), 100.0),
                                           bio.Biocenose_Delta_Param);
            // Must follow the percentage, which needs the absolute quantity. From here w is the
            // distance to the base, 5.0 against 6.0 giving -1.0.
            if (mode == 0 && p >= kFirstFloraProbe) w -= base;
            valueText = PrintFixed(RoundToTenth(w), 3, 1);
        }
        if (mode == 2 && w > 0.0) valueText = f.In.Texts.PositiveResult;
        // Each shown channel adds one line to each of these texts, an empty one if need be, so
        // that line n means the same probe in all of them.
        record.Text3 += valueText + kLineBreak;
        record.Text4 += percent + kLineBreak;
        record.Text5 += PrintFixed(RoundToThousandth(z), 5, 3) + kLineBreak;
        record.Text7 += (controlInChannel0 && k == 0 ? PrintFixed(RoundToThousandth(sample.Reference), 5, 3) : std::string()) +
                        kLineBreak;

        // Channel 0 gets a bar whatever its probe; other channels only for flora or the control.
        // Mode 2 has no quantity to draw.
        if (mode != 2 && (k == 0 || p > kBlankProbe || p == kControlProbe)) {
            const double y = std::max(x - bio.Min_Scale_Bio, 0.0);
            bool coloured = false;
            // Mode 1 compares the raw quantity with its own border; the other modes compare the
            // height above the scale's start with the sample's reference level.
            if (mode == 1) coloured = f.Conc(k, t) >= border5;
            else coloured = y >= referenceLevel;
            // A bar is its length, the reference mark and the colour, the first two as fractions
            // of the scale: on a scale from 2 to 8 a quantity of 5.0 gives 0.500.
            bars[static_cast<std::size_t>(k)] = PrintFixed(y / span, 5, 3) + "\t" + PrintFixed(referenceLevel / span, 5, 3) +
                                                "\t" + std::to_string(coloured ? colour : kSilver);
        }
    }
    std::string barText;
    int last = -1;
    for (int k = 0; k < kProbeChannels; ++k)
        if (bars[static_cast<std::size_t>(k)]) last = k;
    // Channels behind the last bar are left out, gaps before it get the placeholder, and with no
    // bar at all the text stays empty.
    for (int k = 0; k <= last; ++k) {
        if (k) barText += ' ';
        barText += bars[static_cast<std::size_t>(k)].value_or("0 0 0");
    }
    record.Text2 = names;
    record.Text1 = TabsToLines(values);

    // The check works on copies that include the hidden control, so a failed control is noticed
    // while the shown names and values stay without it.
    std::string checkedNames = names;
    std::string checkedValues = values;
    if (!f.In.ShowControlChannel) {
        checkedNames += kLineBreak + hiddenName;
        checkedValues += std::string("\t") + (hiddenValue > 0.0 ? "+" : "-");
    }
    if (IsRowInvalid(f.In, checkedNames, checkedValues)) barText = f.In.Texts.Invalid;

    f.Result(1, row, names);
    f.Result(2, row, values);
    f.Result(3, row, barText);
    f.Result(4, row, {});
    SizeSampleRow(f, row, t, height, headingShown, 4, sample.Heading);
}

}  // namespace

std::string PercentRangeText(double value, double errorPercent) {
    const std::string below = "(<0.1%)";
    if (value < 0.1) return below;
    // The error is a percentage of the value itself: 20 with an error of 25 gives 15 to 25.
    const double d = value * errorPercent * 0.01;
    const double low = value - d;
    const double high = value + d;
    if (low < 0.1) return below;
    if (value < 3.0) return "(" + PrintFixed(RoundToTenth(low), 3, 1) + "-" + PrintFixed(RoundToTenth(high), 3, 1) + "%)";
    // For 95 with an error of 20 the bounds are 76 and 114, shown as 76 and 100.
    double upper = RoundToWhole(high);
    if (value >= 10.0) upper = std::min(upper, 100.0);
    return "(" + PrintFixed(RoundToWhole(low), 2, 0) + "-" + PrintFixed(upper, 2, 0) + "%)";
}

bool IsRowInvalid(const ResultTableInput& frame, std::string_view names, std::string_view values) {
    const std::vector<std::string> nameList = TabAndLineItems(names);
    // The frame's own word is tried first; the synonyms are searched only when it is not among the
    // names.
    bool control = FindNoCase(nameList, frame.Texts.Bk) >= 0;
    if (!control) {
        int index = -1;
        control = FindNameInList(frame.Texts.MultiLangValue, frame.Texts.Bk, index, true, JoinItems(nameList, kLineBreak),
                                 kInternalControlNames);
    }
    if (!control) return false;
    for (const std::string& item : TabAndLineItems(values)) {
        // An empty item stands for a channel without a probe, not for a value.
        if (item.empty()) continue;
        // One item other than "-" is enough to make the row valid.
        if (TrimText(item) != "-") return false;
    }
    return true;
}

void FillBiocenosisPage(ResultFill& f) {
    HideFamilyRows(f);
    // Counts on through all samples, including empty places and hidden tubes, so a skipped tube
    // does not shift the rows after it.
    int row = 0;
    for (int s = 0; s < f.SampleCount(); ++s) {
        const std::vector<int> tubes = f.SampleTubes(s);
        bool headingShown = false;
        // The sample's test is that of its first tube; a sample of another kind keeps its rows
        // hidden (each of its tubes still counts a row).
        const TEST_INFO* test = nullptr;
        SampleSummary summary;
        for (std::size_t o = 0; o < tubes.size(); ++o) {
            if (++row > f.TubeCount) continue;
            const int t = tubes[o];
            // If the sample's first place is empty, test stays null and the whole sample remains
            // hidden.
            if (o == 0 && t >= 0) {
                test = f.TestOf(t);
                if (test && test->Type_Analysis != TestKind::Biocenose) test = nullptr;
                if (test) summary = SummarizeSample(f, *test, tubes, f.SampleInfo(s), t);
            }
            if (!test || t < 0) continue;
            // The place within the sample, gaps counted, is the kit position, the same index
            // SummarizeSample uses.
            FillTubeRow(f, *test, summary, f.SampleInfo(s), t, static_cast<int>(o), row, headingShown);
        }
    }
}

}  // namespace lumora
