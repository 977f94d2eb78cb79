// The male kit of the biocenosis report: the conclusion with its findings and ratio rules, and
// the finishing steps (the growth check of a row's curve, the total-mass correction and the
// colour marks of the classes and summary rows).
#include <algorithm>
#include <cmath>

#include "reports/biocenosis_report.h"
#include "reports/report_colours.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

// Joined texts can leave two dots in a row; each pair becomes one. The search goes on behind the
// dot just kept, so four dots end as two.
std::string ReplacedDots(std::string text) {
    for (std::size_t at = text.find(".."); at != std::string::npos; at = text.find("..", at + 1)) text.replace(at, 2, ".");
    return text;
}

// Gives the first row with this name, or -1. An empty name finds nothing; otherwise an empty
// language text would match a row without a name.
int RowNamed(const Biocenose_Result& r, const std::string& name) {
    if (name.empty()) return -1;
    for (int row = 0; row < r.Count; ++row)
        if (r.Group_Name[static_cast<std::size_t>(row)] == name) return row;
    return -1;
}

int CorynebacteriumRow(const Biocenose_Result& r) {
    const int row = RowNamed(r, "Corynebacterium_spp.");
    return row >= 0 ? row : RowNamed(r, "Mobiluncus_spp._/_Corynebacterium_spp.");
}

}  // namespace

// Sets a row's Lg to 0 when its curve changed by less than threshold percent. The mean of points 5
// to 8 is set against that of four points near the end; with 40 points those are 35 to 38, so the
// last point is left out. Means of 200 and 210 differ by 5 %, which is flat for a threshold of 10.
// The change is taken without its sign, so a falling curve can pass as well. Lg_Measured stays as
// it was.
void BiocenoseReport::FlatCurveCheck(Biocenose_Result& r, int row, int channel, int tube, double threshold) const {
    const AnalysisFrameData* frame = Source.Frame;
    const std::vector<double>* fluor = Source.RunFluor;
    if (!frame || !fluor || Source.DeviceType == 2) return;
    const int points = frame->PointsCount;
    // The late window has to lie behind the early one: with 15 points they are 10 to 13 and 5 to
    // 8.
    if (points < 15) return;
    const std::size_t base = (static_cast<std::size_t>(channel) * static_cast<std::size_t>(frame->TubeCount) + static_cast<std::size_t>(tube)) *
                             static_cast<std::size_t>(points);
    // A fluorescence array too short for this curve leaves the row unchanged instead of being read
    // past its end.
    if (base + static_cast<std::size_t>(points) > fluor->size()) return;
    double early = 0.0;
    double late = 0.0;
    for (int k = 0; k < 4; ++k) {
        early += (*fluor)[base + 5 + static_cast<std::size_t>(k)];
        late += (*fluor)[base + static_cast<std::size_t>(points - 5 + k)];
    }
    early /= 4.0;
    late /= 4.0;
    // Without an early level the growth has no measure; a curve that did not move at all counts as flat.
    const bool flat = early > 0.0 ? std::fabs(late - early) / early * 100.0 < threshold : late == early;
    if (flat) r.Lg[static_cast<std::size_t>(row)] = 0.0;
}

// Collects the pathogen and yeast lines and the shares of five groups into r, MaleStats and the
// string arguments. What it gathers is reset first, because MaleKitConclusion may run it twice. It
// must come before the ratio rules, which read MaleStats.Sum and LargestPercent.
void BiocenoseReport::MaleFindings(Biocenose_Result& r, std::string& pathogens, bool groupSumReference, std::string& dominant,
                                   std::string& yeast) {
    const double R = groupSumReference ? r.Lg_Reference_Sum : r.Lg_Total;
    MaleStats = MaleConclusionStats{};
    r.Pathogens_Found = false;
    r.Yeast_Found = false;
    r.Yeast_Level = -1;
    pathogens.clear();
    yeast.clear();
    const std::string& pathogenClass = Text("marsilo_comments_2_str");
    const std::string& yeastClass = Text("marsilo_comments_4_str");
    const std::string slotNames[5] = {Text("marsilo_summ_2_str"), Text("marsilo_summ_1_str"), "Enterobacteriaceae_spp._/_Enterococcus_spp.",
                                      "Haemophilus_spp.", "Pseudomonas_aeruginosa_/_Ralstonia_spp._/_Burkholderia_spp."};
    for (int row = 0; row < r.Count; ++row) {
        const auto s = static_cast<std::size_t>(row);
        const std::string comment = TrimText(r.Comment[s]);
        const std::string name = UnderscoresAsBlanks(r.Group_Name[s]);
        if (!pathogenClass.empty() && comment == pathogenClass && r.Lg_Measured[s] > 0.0)
            pathogens += (pathogens.empty() ? "" : ", ") + name;
        if (!yeastClass.empty() && comment == yeastClass && r.Lg_Measured[s] > 0.0) {
            // Level 1 is a measured value not above the row's minimum, 2 an Lg above the minimum
            // and up to 4, 3 an Lg above 4. A later test overrides an earlier one, so their order
            // matters. With a minimum of 3 and a measured value above it, Lg 3.5 gives 2 and Lg
            // 4.2 gives 3.
            int level = -1;
            if (r.Lg[s] <= 4.0 && r.Lg[s] > r.Lg_Min[s]) level = 2;
            if (!(r.Lg_Measured[s] > r.Lg_Min[s])) level = 1;
            if (r.Lg[s] > 4.0) level = 3;
            std::string line = name;
            if (level >= 2) line = Text("marsilo_detected_str") + ": " + name + ".";
            else if (level == 1) line = name + " " + Text("marsilo_yeast_1_str");
            // Several yeast rows: their lines one after another, the highest level counts.
            yeast += (yeast.empty() ? "" : " ") + line;
            r.Yeast_Level = std::max(r.Yeast_Level, level);
        }
        // A share is the row's part of the reference R in percent: Lg 4 against R 6 gives 10^-2,
        // that is 1 %. A row without a value, or a missing reference, gives 0.
        for (std::size_t k = 0; k < 5; ++k)
            if (!slotNames[k].empty() && r.Group_Name[s] == slotNames[k])
                MaleStats.Percent[k] = r.Lg[s] > 0.0 && R > 0.0 ? std::pow(10.0, r.Lg[s] - R) * 100.0 : 0.0;
    }
    std::array<double, 5> slots = MaleStats.Percent;
    for (std::size_t k = 0; k < 5; ++k) {
        if (slots[k] > 0.0) MaleStats.Sum += slots[k];
        if (slots[k] > MaleStats.LargestPercent) {
            MaleStats.LargestPercent = slots[k];
            MaleStats.Largest = static_cast<int>(k);
        }
    }
    MaleStats.SumAbove40 = MaleStats.Sum > 40.0;
    if (MaleStats.LargestPercent > 0.0) {
        // The largest share is blanked in the copy so that max_element finds the runner-up.
        // Dominant needs the second share to be at most half the largest: 30 % and 12 % give 0.4
        // and true, 30 % and 20 % give 0.67 and false.
        slots[static_cast<std::size_t>(MaleStats.Largest)] = 0.0;
        const double next = *std::max_element(slots.begin(), slots.end());
        if (next > 0.0) MaleStats.Dominant = next / MaleStats.LargestPercent <= 0.5;
    }
    const std::string labels[5] = {Text("marsilo_1_str"), Text("marsilo_2_str"), "Enterobacteriaceae spp. / Enterococcus spp.",
                                   "Haemophilus spp.", "Pseudomonasaeruginosa / Ralstonia spp. / Burkholderia spp."};
    const std::string label = MaleStats.Largest >= 0 ? labels[static_cast<std::size_t>(MaleStats.Largest)] : std::string();
    if (!pathogens.empty()) {
        pathogens = Text("marsilo_detected_str") + ": " + pathogens + ".";
        r.Pathogens_Found = true;
    } else {
        pathogens = Text("marsilo_patogen_none_str");
    }
    pathogens += "\r\n";
    // Both finding texts are kept in the record as well, since TotalMassCorrection builds its
    // refusal from them.
    r.Pathogen_Text = pathogens;
    if (!yeast.empty()) r.Yeast_Found = true;
    else yeast = Text("marsilo_yeast_none_str");
    yeast += "\r\n";
    r.Yeast_Text = yeast;
    dominant = label.empty() ? std::string() : " (" + Text("marsilo_0_str") + " " + label + ").";
}

// Goes from the coarse cases to the fine ones: no result, an invalid total or KBM, low amounts,
// and only then the ratio rules. The attention text set at the start comes back when no rule
// replaces it, and MaleKitConclusion hides the values when it finds that text.
std::string BiocenoseReport::MaleConclusion(Biocenose_Result& r, bool groupSumReference) {
    std::string text = Text("marsilo_attention_str");
    if (r.No_Result) {
        r.Show_Values = false;
        return Text("marsilo_result_0_str");
    }
    std::string PL, D, YL;
    MaleFindings(r, PL, groupSumReference, D, YL);
    const std::string findings = PL + YL;
    if (!r.Total_Valid || !r.KBM_Valid) {
        r.Show_Values = false;
        return findings + Text("marsilo_stop_1_str");
    }
    if (r.Lg_KBM > 3.0 && !(r.Lg_Total > 4.0)) {
        r.Ratio_Conclusion = true;
        return findings + Text(r.Pathogens_Found ? "marsilo_result_20_str" : "marsilo_result_23_str");
    }
    const double R = groupSumReference ? r.Lg_Reference_Sum : r.Lg_Total;
    if (r.Lg_KBM > 3.0 || r.Lg_Total > 4.0) {
        // Lg_Total is above 4 here, because a high KBM with a lower total has already returned.
        // The test asks whether Lg_Normoflora exceeds R - 1: with R 6, a value of 5.2 ends here
        // and 4.8 goes on to the ratio rules.
        if (std::pow(10.0, r.Lg_Normoflora) > std::pow(10.0, R) * 0.1) {
            r.Show_Values = false;
            return findings + Text("marsilo_result_22_str");
        }
    } else {
        r.Ratio_Conclusion = true;
        r.Show_Values = false;
        // Both amounts are low here, so the findings make up most of the answer; yeast is
        // mentioned only from level 2 on.
        const bool yeastSeen = r.Yeast_Found && r.Yeast_Level >= 2;
        if (!r.Pathogens_Found) return (yeastSeen ? YL : std::string()) + Text("marsilo_result_21_str");
        return yeastSeen ? PL + YL : PL;
    }

    // The ratio rules.
    const int s = RowNamed(r, "Streptococcus_spp.");
    const int a = RowNamed(r, "Staphylococcus_spp.");
    const int n = RowNamed(r, Text("marsilo_summ_0_str"));
    const int c = CorynebacteriumRow(r);
    if (s < 0 || a < 0 || n < 0 || c < 0) return "...";
    const auto percent = [&](int row) {
        const double lg = r.Lg[static_cast<std::size_t>(row)];
        return lg > 0.0 ? std::pow(10.0, lg - R) * 100.0 : 0.0;
    };
    const double N = percent(n);
    // A genus counts as present above 0.1 % of R, which means an Lg above R - 3: with R 6 it needs
    // more than 3.
    const bool staph = percent(a) > 0.1, strep = percent(s) > 0.1, cor = percent(c) > 0.1;
    const int several = static_cast<int>(staph) + static_cast<int>(strep) + static_cast<int>(cor);
    const bool twoOrMore = several >= 2;
    const bool onlyStaph = staph && several == 1, onlyStrep = strep && several == 1, onlyCor = cor && several == 1;
    const double S = MaleStats.Sum;
    const double M = MaleStats.LargestPercent;
    const bool P = r.Pathogens_Found;
    // Replaces text instead of adding to it, so a later matching rule would win over an earlier
    // one.
    const auto set = [&](const char* withPathogens, const char* without, bool dominance) {
        text = findings + Text(P ? withPathogens : without);
        if (!P && dominance && !MaleStats.Dominant) text += D;
    };
    // N and S choose the rule. Without pathogens, N 70 with S 5 and staphylococci alone gives
    // result 24, N 50 with S 25 gives 37, and N 20 with S 50 gives 41. If N is above 60, S at most
    // 10 and none of the three genera is present, the attention text stays.
    if (r.Lg_Total > 5.0) {
        if (N > 60.0 && S <= 10.0) {
            if (twoOrMore) set("marsilo_result_20_str", "marsilo_result_23_str", false);
            if (onlyStaph) set("marsilo_result_24_1_str", "marsilo_result_24_str", false);
            if (onlyStrep) set("marsilo_result_26_1_str", "marsilo_result_26_str", false);
            if (onlyCor) set("marsilo_result_27_1_str", "marsilo_result_27_str", false);
        }
        if (N > 60.0 && (M > 10.0 || S > 10.0)) {
            // Unlike the block before, a sample with none of the three genera gets its bare
            // findings here.
            text = findings;
            if (onlyStaph) set("marsilo_result_30_1_str", "marsilo_result_30_str", false);
            if (onlyStrep) set("marsilo_result_31_1_str", "marsilo_result_31_str", false);
            if (onlyCor) set("marsilo_result_32_1_str", "marsilo_result_32_str", false);
            if (twoOrMore) set("marsilo_result_34_str", "marsilo_result_33_str", true);
        }
        if (N > 33.0 && N <= 60.0 && S <= 10.0) set("marsilo_result_36_str", "marsilo_result_35_str", false);
        if (N > 33.0 && N <= 60.0 && S > 10.0) set("marsilo_result_38_str", "marsilo_result_37_str", true);
        if (N <= 33.0 && S <= 40.0) set("marsilo_result_40_str", "marsilo_result_39_str", false);
        if (N <= 33.0 && S > 40.0) set("marsilo_result_42_str", "marsilo_result_41_str", true);
    } else {
        // Lg_Total lies above 4 and up to 5 here, since lower totals have returned. The three
        // cases leave no gap: an S above 20 decides alone, and otherwise N is split at 60.
        if (N > 60.0 && S <= 20.0) set("marsilo_result_20_str", "marsilo_result_23_str", false);
        if (S > 20.0) set("marsilo_result_46_str", "marsilo_result_45_str", true);
        if (N <= 60.0 && S <= 20.0) set("marsilo_result_44_str", "marsilo_result_43_str", false);
    }
    return text;
}

// Works on a copy and replaces the record at the end. With both automatic options on, the first
// pass takes the group sum as reference and the second Lg_Total; equal texts set Normalise_CBMO.
// The last steps depend on their order: TotalMassCorrection reads Show_Values, and MaleMarkColors
// reads the final conclusion, a refusal included.
void BiocenoseReport::MaleKitConclusion(Biocenose_Result& record) {
    const TEST_INFO* test = Source.Test(record.Test_Index);
    const int passes = test && test->Biocenose.auto_report && test->Biocenose.Auto_CBMO ? 2 : 1;
    // Each pass starts from the record as computed; the last pass's work is kept.
    Biocenose_Result copy;
    std::vector<std::string> texts;
    for (int pass = 0; pass < passes; ++pass) {
        copy = record;
        const bool groupSum = passes == 2 && pass == 0;
        texts.push_back(TrimText(ReplacedDots(MaleConclusion(copy, groupSum))));
    }
    if (passes == 2) copy.Normalise_CBMO = texts[0] == texts[1];
    std::string conclusion = texts.back();
    if (copy.Is_Control) conclusion = copy.Sample_Name;
    const std::string& attention = Text("marsilo_attention_str");
    if (!attention.empty() && conclusion.find(attention) != std::string::npos) copy.Show_Values = false;
    copy.Info.Results_Analysis = conclusion;
    copy.Conclusion_Color = (copy.Lg_KBM > 3.0 || copy.Lg_Total > 4.0) && copy.Total_Valid && copy.KBM_Valid ? report_colour::kWhite : report_colour::kRed;
    if (copy.Is_Control) copy.Conclusion_Color = report_colour::kWhite;
    std::string refusal;
    TotalMassCorrection(copy, refusal);
    if (!refusal.empty()) copy.Info.Results_Analysis = TrimText(refusal);
    MaleMarkColors(copy);
    record = std::move(copy);
}

// A group cannot hold more than the whole, so rows above the measured total show that the total
// came out too low. Summary, pathogen and yeast rows are left out of the comparison. An excess up
// to 0.3 is added to the total, one up to 0.5 adds 0.3, and a larger one refuses the result
// through text. With a total of 5.2 and a group at 5.6 the excess is 0.4, and the total row
// becomes 5.5. Lg_Total itself does not change.
void BiocenoseReport::TotalMassCorrection(Biocenose_Result& r, std::string& text) const {
    if (r.Is_Control || r.No_Result || r.Total_Row < 0) return;
    const double measuredTotal = r.Lg_Measured[static_cast<std::size_t>(r.Total_Row)];
    const std::string summaries[3] = {Text("marsilo_summ_0_str"), Text("marsilo_summ_1_str"), Text("marsilo_summ_2_str")};
    const std::string& pathogenClass = Text("marsilo_comments_2_str");
    const std::string& yeastClass = Text("marsilo_comments_4_str");
    double excess = 0.0;
    for (int row = 0; row < r.Count; ++row) {
        const auto s = static_cast<std::size_t>(row);
        if (std::find(std::begin(summaries), std::end(summaries), r.Group_Name[s]) != std::end(summaries)) continue;
        if (r.Comment[s] == pathogenClass || r.Comment[s] == yeastClass) continue;
        excess = std::max(excess, r.Lg[s] - measuredTotal);
    }
    // kShareEps keeps rounding from turning an excess of exactly 0.5 into a refusal.
    if (excess > 0.5 + kShareEps) {
        text = r.Pathogen_Text + r.Yeast_Text + Text("marsilo_stop_3_str");
        r.Show_Values = false;
        return;
    }
    if (!(r.Lg_Total > 0.0) || !r.Show_Values || !(excess > 0.0)) return;
    const double raise = excess <= 0.3 + kShareEps ? excess : 0.3;
    double& total = r.Lg[static_cast<std::size_t>(r.Total_Row)];
    // With a raise of 0.3, 3.9 stops at 4 and 4.9 at 5; a total of exactly 4 stays there.
    const double old = total;
    // The raised value does not jump over the borders 4 and 5.
    if (old <= 4.0 && old + raise > 4.0) total = 4.0;
    else if (old <= 5.0 && old + raise > 5.0) total = 5.0;
    else total = r.Lg_Total + raise;
}

// Takes the mark colours from the wording of the conclusion, by searching it for the language
// texts that MaleConclusion and TotalMassCorrection put there, so it has to run after both. The
// loop starts at row 1 and leaves the bar colour of row 0 as it is.
void BiocenoseReport::MaleMarkColors(Biocenose_Result& r) const {
    const int strep = RowNamed(r, "Streptococcus_spp.");
    const int staph = RowNamed(r, "Staphylococcus_spp.");
    const int summary = RowNamed(r, Text("marsilo_summ_0_str"));
    const int coryne = CorynebacteriumRow(r);
    double share = 0.0;
    if (summary >= 0) {
        const auto s = static_cast<std::size_t>(summary);
        if (r.Lg[s] > 0.0 && r.Lg_Relative[s] != 0.0 && r.Lg_Total > 0.0) share = std::pow(10.0, r.Lg[s] - r.Lg_Total) * 100.0;
    }
    std::int32_t staphMark = report_colour::kWhite, strepMark = report_colour::kWhite, coryneMark = report_colour::kWhite, summaryMark = report_colour::kWhite;
    const std::string& conclusion = r.Info.Results_Analysis;
    const auto in = [&](const char* key) {
        const std::string& phrase = Text(key);
        // An empty phrase would be found in any text, so it counts as absent.
        return !phrase.empty() && conclusion.find(phrase) != std::string::npos;
    };
    const auto anyIn = [&](std::initializer_list<const char*> keys) { return std::any_of(keys.begin(), keys.end(), in); };
    const auto is = [&](const std::string& comment, const char* key) {
        const std::string& text = Text(key);
        return !text.empty() && comment == text;
    };
    for (int p = 1; p < r.Count; ++p) {
        const auto s = static_cast<std::size_t>(p);
        const std::string trimmed = TrimText(r.Comment[s]);
        std::int32_t& bar = r.Bar_Color[s];
        bar = report_colour::kWhite;
        if (is(trimmed, "marsilo_comments_2_str")) bar = report_colour::kRed;
        else if (is(trimmed, "marsilo_comments_3_str")) bar = report_colour::kLime;
        else if (is(trimmed, "marsilo_comments_4_str")) bar = report_colour::kBlue;
        else if (is(trimmed, "marsilo_comments_5_str") || is(trimmed, "marsilo_comments_6_str")) bar = report_colour::kOrange;
        else if (is(trimmed, "marsilo_comments_7_str")) bar = report_colour::kBrown;
        const std::string& name = r.Group_Name[s];
        if (name.find("Сумма:") != std::string::npos || name.find(", sum") != std::string::npos) {
            if (is(r.Comment[s], "marsilo_comments_0_str")) bar = report_colour::kOrange;
            else if (is(r.Comment[s], "marsilo_comments_1_str")) bar = report_colour::kMagenta;
            else if (is(r.Comment[s], "marsilo_comments_10_str")) bar = report_colour::kOlive;
        }
        // The marks are worked out only at a row with this comment; if there is none, all four
        // stay white. Among the tests below, a later match overrides an earlier one.
        if (!is(r.Comment[s], "marsilo_comments_10_str")) continue;
        if (in("marsilo_result_20_str") || in("marsilo_result_23_str")) summaryMark = report_colour::kGreen;
        if (anyIn({"marsilo_result_43_str", "marsilo_result_44_str", "marsilo_result_45_str", "marsilo_result_46_str"}) &&
            r.Lg_Total > 4.0 && r.Lg_Total <= 5.0)
            summaryMark = report_colour::kYellow;
        if (anyIn({"marsilo_result_30_str", "marsilo_result_30_1_str", "marsilo_result_31_str", "marsilo_result_31_1_str",
                   "marsilo_result_32_str", "marsilo_result_32_1_str", "marsilo_result_33_str", "marsilo_result_34_str",
                   "marsilo_result_35_str", "marsilo_result_36_str", "marsilo_result_37_str", "marsilo_result_38_str"}))
            summaryMark = report_colour::kYellow;
        if (anyIn({"marsilo_result_39_str", "marsilo_result_40_str", "marsilo_result_41_str", "marsilo_result_42_str"})) summaryMark = report_colour::kRed;
        if (in("marsilo_result_26_str") || in("marsilo_result_26_1_str")) strepMark = summaryMark = report_colour::kRed;
        if (in("marsilo_result_24_str") || in("marsilo_result_24_1_str")) staphMark = summaryMark = report_colour::kRed;
        if (in("marsilo_result_27_str") || in("marsilo_result_27_1_str")) coryneMark = summaryMark = report_colour::kRed;
        const bool general = anyIn({"marsilo_result_21_str", "marsilo_stop_1_str", "marsilo_result_22_str"}) || in("marsilo_stop_3_str");
        // These conclusions come from outside the ratio rules, so the summary row's share of
        // Lg_Total picks the colour: Lg 5.0 in a total of 5.3 is about 50 %, which gives yellow.
        if (r.Lg_Total > 5.0 && general) summaryMark = share <= 33.0 ? report_colour::kRed : share <= 60.0 ? report_colour::kYellow : report_colour::kGreen;
        if (r.Lg_Total > 4.0 && r.Lg_Total <= 5.0 && general) summaryMark = share <= 60.0 ? report_colour::kYellow : report_colour::kGreen;
    }
    const auto mark = [&](int row, std::int32_t colour) {
        if (row >= 0) r.Mark_Color[static_cast<std::size_t>(row)] = colour;
    };
    mark(staph, staphMark);
    mark(strep, strepMark);
    mark(coryne, coryneMark);
    mark(summary, summaryMark);
}

}  // namespace lumora
