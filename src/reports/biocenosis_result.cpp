// The biocenosis report's records: the rows of every sample from the frame's quantities and the
// kit's settings, the summary rows of the male kit, the row order, the relative values with
// their range colours, and the conclusion of the female kit and of its screening variant.
#include <algorithm>
#include <cmath>

#include "analysis/standard_curve.h"
#include "interpretation/biocenosis.h"
#include "interpretation/family_rows.h"
#include "interpretation/print_format.h"
#include "reports/biocenosis_report.h"
#include "reports/report_colours.h"
#include "shell/language_file.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

// Kit lists and language texts pass through here. An empty `from` would match at every position
// and the loop would never end, so a missing language text simply leaves the list unchanged.
std::string ReplacedAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    // The search resumes behind the inserted text. A replacement that contains `from` itself is
    // therefore not replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Meant for output only: the rows keep their underscores, because AddSummaryRows and BuildResults
// compare group names in that spelling.
std::string UnderscoresAsBlanks(std::string text) {
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

namespace {

// A settings word packs four numbers of 0 to 255, one per channel, the lowest byte first: 0x0605
// gives 5 for k = 0 and 6 for k = 1. The unsigned cast makes a negative word shift in zeros.
int Byte(int word, int k) { return static_cast<int>((static_cast<unsigned>(word) >> (8 * k)) & 0xFFu); }

// An empty sum gives 0, the report's value for "not detected", instead of the minus infinity of a
// logarithm of 0.
double Lg10OfSum(double sum) { return sum > 0.0 ? std::log10(sum) : 0.0; }

// Latin and Cyrillic letters look alike here but differ as bytes, so both spellings are listed.
// The whole name must match; "K+1" is an ordinary sample.
bool IsControlName(const std::string& name) {
    static const char* const names[] = {"K+", "k+", "К+", "к+", "K-", "k-", "К-", "к-"};
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// Moves a complete row, so each per-row array of Biocenose_Result needs its line here. An array
// left out would keep its old order in OrderRows and show its values beside the wrong group.
// `from` has to be a separate copy, or rows still to be read could already be overwritten.
void CopyRow(Biocenose_Result& to, const Biocenose_Result& from, int source, int target) {
    const auto s = static_cast<std::size_t>(source);
    const auto t = static_cast<std::size_t>(target);
    to.Row_Visible[t] = from.Row_Visible[s];
    to.Show_Comment[t] = from.Show_Comment[s];
    to.Lg[t] = from.Lg[s];
    to.Lg_Measured[t] = from.Lg_Measured[s];
    to.Bar_Color[t] = from.Bar_Color[s];
    to.Group_Name[t] = from.Group_Name[s];
    to.Comment[t] = from.Comment[s];
    to.Lg_Min[t] = from.Lg_Min[s];
    to.Row_Type[t] = from.Row_Type[s];
    to.No_Bar[t] = from.No_Bar[s];
    to.Relative_Text[t] = from.Relative_Text[s];
    to.Extra_Text[t] = from.Extra_Text[s];
    to.Mark_Color[t] = from.Mark_Color[s];
    to.Mark_Visible[t] = from.Mark_Visible[s];
    to.Lg_Relative[t] = from.Lg_Relative[s];
    to.Border_Colors[t] = from.Border_Colors[s];
    to.Borders[t] = from.Borders[s];
}

// The comment entry's borders and colours (entry 0 the default, k the comment line k).
void TakeBorders(Biocenose_Result& r, int row, const TEST_INFO& test, int entry) {
    // Comment numbers come from the kit's settings; a number past the table takes the last entry
    // instead of reading outside it.
    const auto e = static_cast<std::size_t>(std::clamp(entry, 0, BiocenoseSlots - 1));
    for (std::size_t k = 0; k < 16; ++k) {
        r.Border_Colors[static_cast<std::size_t>(row)][k] = test.Biocenose.Border_Colors[e][k];
        r.Borders[static_cast<std::size_t>(row)][k] = test.Biocenose.Borders[e][k];
    }
}

std::vector<std::string> ListLines(const std::string& text) { return SplitLines(ReplacedAll(text, ";", "\r\n")); }

}  // namespace

// An empty text would be found in every string, so a language text that is not loaded counts as
// absent. The test is for a part of the string, not for equality.
bool BiocenoseReport::Has(const std::string& text, const char* key) const {
    const std::string& part = Text(key);
    return !part.empty() && text.find(part) != std::string::npos;
}

// A row's class is not stored as a number: it is recognised by the class text within the row's
// comment. It works only after LoadClassTexts has run.
bool BiocenoseReport::ClassOf(const Biocenose_Result& r, int row, const char* classKey) const {
    return Has(r.Comment[static_cast<std::size_t>(row)], classKey);
}

// Only bit 0 counts here, whereas BuildResults picks the conclusion by the low four bits. A type
// of 3 is thus treated as male in rows and reference, yet gets no conclusion.
bool BiocenoseReport::IsMale(const Biocenose_Result& r) const {
    const TEST_INFO* test = Source.Test(r.Test_Index);
    return test && (test->Biocenose.Biocenose_Type & 1) != 0;
}

// Without a language file each class text becomes empty, and Has then answers false, so no row
// belongs to a class.
void BiocenoseReport::LoadClassTexts(const TEST_INFO& test) {
    const std::string extension = test.Biocenose.lang_Comments.empty() ? std::string("rus") : test.Biocenose.lang_Comments;
    for (const char* key : BiocenoseClassKeys())
        SetText(key, Source.LanguageFile.empty() ? std::string() : GetMessageTextOf(std::nullopt, key, Source.LanguageFile, extension));
}

// Works in three passes: rows and sums per sample, then relative values and colours for all
// records, then the conclusions, which may overwrite what the second pass wrote. BiocenoseResults,
// ListItems and View.Ticked share one index and are filled together, so a sample must be added to
// all three or to none.
void BiocenoseReport::BuildResults() {
    int filter = -1;
    // -1 stands for no filter. It is set again on failure, so that text without a leading number
    // shows the samples of every biocenosis test.
    if (!ScanLeadingInt(Source.TestTypeText, filter)) filter = -1;
    BiocenoseResults.clear();
    ListItems.clear();
    View.Ticked.clear();
    const AnalysisFrameData* frame = Source.Frame;
    if (!frame) return;

    for (int group = 0; group < Source.SampleGroupCount(); ++group) {
        const std::vector<int> tubes = Source.SampleGroupTubes(group);
        if (tubes.empty()) continue;
        // The first tube decides the test for the whole sample; the tests of the other tubes are
        // not consulted.
        const int firstTest = Source.TubeTest(tubes.front());
        const TEST_INFO* kit = Source.Test(firstTest);
        if (!kit || kit->Type_Analysis != TestKind::Biocenose || (filter >= 0 && filter != firstTest)) continue;

        const std::string groupName = Source.SampleGroupName(group);
        Biocenose_Result r;
        ListItems.push_back(DisplayedSampleName(groupName));
        r.Info = NewSampleInfo(Source.DateText, groupName, -1);
        r.Sample_Name = groupName;
        r.Is_Control = IsControlName(r.Info.name);
        // The position h within the sample, not the tube number, selects the kit's settings, and
        // these tables are addressed for 96 positions.
        const int count = std::min(static_cast<int>(tubes.size()), BiocenoseRows);
        bool selected = false;
        bool male = false;
        std::vector<std::string> names;
        std::vector<std::string> comments;
        TEST_INFO* test = nullptr;
        double groupSum = 0.0;
        double referenceSum = 0.0;
        int rows = 0;
        for (int h = 0; h < count; ++h) {
            const int tube = tubes[static_cast<std::size_t>(h)];
            if (frame->Tube_Selected[static_cast<std::size_t>(tube)]) selected = true;
            if (h == 0) {
                const int t = Source.TubeTest(tube);
                // The test is taken as changeable because its comment list is rewritten below.
                // OrderRows reads that list again and compares whole lines, so list and rows have
                // to carry the same wording.
                test = Source.MutableTest(t);
                r.Test_Index = t;
                r.Info.id_Test = t;
                r.Normalise_CBMO = test->Biocenose.auto_report;
                r.Is_Screen = test->Name_Test.find("Velorin Screen") != std::string::npos ||
                              test->Name_Test.find("ВЕЛОРИН СКРИН") != std::string::npos;
                male = test->Type_Analysis == TestKind::Biocenose && (test->Biocenose.Biocenose_Type & 1) != 0;
                // Saved data replace the whole Info, so the date must be set and the computed
                // conclusion cleared afterwards. Otherwise the conclusion of this run would be
                // appended to the saved one. The user's own text survives and is respected at the
                // end of this method.
                if (const Medic_Info* saved = SavedSampleInfo(Source.MedicInfo, r.Info.name, r.Test_Index, false)) r.Info = *saved;
                r.Info.date = Source.DateText;
                r.Info.Results_Analysis.clear();
                // The kit's comment list in the words of this program's version.
                std::string list = ReplacedAll(test->Names_Comments, Text("marsilo_comments_8_str"), Text("marsilo_comments_1_str"));
                if (male) list = ReplacedAll(list, "НОРМОФЛОРА", Text("marsilo_comments_10_str"));
                test->Names_Comments = list;
                if (male) {
                    test->Names_Comments = ReplacedAll(test->Names_Comments, Text("marsilo_comments_4_str"), Text("marsilo_comments_4_new_str"));
                    // The key now yields the new wording too, so later comparisons through it
                    // agree with the changed list.
                    SetText("marsilo_comments_4_str", Text("marsilo_comments_4_new_str"));
                }
                names = ListLines(test->Names_Biocenose);
                comments = ListLines(test->Names_Comments);
                // A sample without an entry keeps 0 for both values, and a KBM below 4.0 makes
                // FemaleConclusion answer with attention0_str.
                if (group < static_cast<int>(Source.Results ? Source.Results->SampleInfo.size() : 0)) {
                    const BIOCENOSE_INFO& stats = Source.Results->SampleInfo[static_cast<std::size_t>(group)];
                    r.Lg_KBM = stats.Values[1] >= 0.0 ? stats.Values[1] : 0.0;
                    r.Bio_Level = stats.Values[0];
                }
                // Has to come before the channel loop, which already asks ClassOf for the
                // reference sum.
                LoadClassTexts(*test);
            }
            bool tubeHasValue = false;
            bool holdsTotal = false;
            bool holdsKbm = false;
            bool holdsControl = false;
            const int tubeFirstRow = rows;
            for (int c = 0; c < 4 && rows < kBiocenoseRows; ++c) {
                // Code and comment are numbers from 1 into the kit's lists, and 0 means none. A
                // channel with code 0 makes no row, so a tube yields between zero and four rows.
                const int code = Byte(test->Index_Biocenose[static_cast<std::size_t>(h)], c);
                const int comment = Byte(test->Index_Comments[static_cast<std::size_t>(h)], c);
                if (code == 0) continue;
                const int row = rows++;
                const auto s = static_cast<std::size_t>(row);
                // The settings lie in blocks of 96 positions per channel: channel 1, position 2 is
                // slot 98.
                const auto slot = static_cast<std::size_t>(c * BiocenoseRows + h);
                r.Row_Visible[s] = 1;
                r.Lg[s] = Source.Conc(c, tube);
                // Lg_Measured keeps the value from before the limit is applied, while Lg below
                // falls to 0 when the limit is not passed.
                r.Lg_Measured[s] = r.Lg[s] >= 0.0 ? r.Lg[s] : 0.0;
                r.Lg_Min[s] = test->Biocenose.Biocenose_Min_Param[slot];
                if (male && code == 1 && r.Is_Control) r.Lg_Min[s] = 3.5;
                r.Row_Type[s] = test->Biocenose.Biocenose_type_analysis[slot];
                const double growth = test->Biocenose.FinalFlame_Param[slot];
                if (male && growth > 0.0 && r.Lg[s] > 0.0) FlatCurveCheck(r, row, c, tube, growth);
                // A value equal to the limit counts as not detected: with a limit of 3.0, 3.0
                // becomes 0 and 3.1 stays. Written as a negation, the test also turns NaN into 0.
                // The next line catches negative values that a negative limit would let through.
                if (!(r.Lg[s] > r.Lg_Min[s])) r.Lg[s] = 0.0;
                r.Lg[s] = std::max(r.Lg[s], 0.0);
                if (r.Lg[s] > 0.0) tubeHasValue = true;
                r.Bar_Color[s] = static_cast<std::size_t>(tube) < Source.TubeColors.size() ? Source.TubeColors[static_cast<std::size_t>(tube)] : 0;
                r.Group_Name[s] = code - 1 < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(code - 1)] : std::string();
                r.Comment[s] = comment > 0 && comment - 1 < static_cast<int>(comments.size()) ? comments[static_cast<std::size_t>(comment - 1)]
                                                                                               : std::string();
                r.Show_Comment[s] = 1;
                r.Relative_Text[s].clear();
                // Codes 1 to 5 have fixed roles, higher ones are ordinary groups. Rows of codes 2
                // to 4 stay in the record but are not shown; they still count when the tube is
                // checked for any value.
                switch (code) {
                    case 1:
                        r.Lg_Total = r.Lg[s];
                        r.Total_Row = row;
                        r.Group_Name[s] = Text("New_Bacterial_DNA_Name_str");
                        holdsTotal = true;
                        break;
                    case 2:
                        r.Row_Visible[s] = 0;
                        holdsKbm = true;
                        break;
                    case 3:
                        r.Row_Visible[s] = 0;
                        holdsControl = true;
                        break;
                    case 4: r.Row_Visible[s] = 0; break;
                    case 5:
                        r.Lg_Normoflora = r.Lg[s] >= r.Lg_Min[s] ? r.Lg[s] : 0.0;
                        r.Normoflora_Row = row;
                        break;
                    default: break;
                }
                const std::string& current = r.Comment[s];
                // The class caption is printed once per run of equal comments. The second test
                // looks past one hidden row: for A, hidden B, A the third row gets no new caption,
                // since the reader sees the two A rows together.
                if (TrimText(current).empty() || (row > 0 && current == r.Comment[s - 1]) ||
                    (row > 1 && current == r.Comment[s - 2] && !r.Row_Visible[s - 1]))
                    r.Show_Comment[s] = 0;
                TakeBorders(r, row, *test, comment);
                // Quantities are added as powers of ten, not as logarithms: 6.0 and 6.0 make 6.3.
                // An undetected row adds 10^0 = 1, which is negligible beside the limit of 5.0, a
                // quantity of 100000.
                const double weight = std::pow(10.0, r.Lg[s]);
                if (code > 5) groupSum += weight;
                if (male && code >= 5 && r.Group_Name[s].find("Candida_spp.") == std::string::npos &&
                    r.Group_Name[s].find("Trichomonas_vaginalis") == std::string::npos)
                    referenceSum += weight;
                // One condition covers all classes, so a row whose comment fits several of them is
                // added once.
                if (!male && code >= 5 &&
                    (ClassOf(r, row, "MIKOPLAZMA_str") || ClassOf(r, row, "F_ANAEROB_str") || ClassOf(r, row, "O_ANAEROB_str") || code == 5)) {
                    referenceSum += weight;
                    r.Lg_Reference_Max = std::max(r.Lg_Reference_Max, r.Lg[s]);
                }
            }
            // These checks need all channels of the tube, so they follow the channel loop. A
            // failed control marks each row of its tube with -1.0; the later passes ask for Lg > 0
            // and so treat it like a row without a result.
            if (holdsTotal && !tubeHasValue) r.Total_Valid = false;
            if (holdsKbm && !tubeHasValue) r.KBM_Valid = false;
            if (holdsControl && !tubeHasValue) {
                for (int row = tubeFirstRow; row < rows; ++row) r.Lg[static_cast<std::size_t>(row)] = -1.0;
                r.No_Result = true;
            }
            // In a male kit a single tube without any value is enough to leave the whole sample
            // without a result.
            if (male && !tubeHasValue) r.No_Result = true;
        }
        // The summary rows need the rows of all tubes, and they must exist before Count is set and
        // OrderRows places them.
        if (male) AddSummaryRows(r, rows, comments);
        r.Count = rows;
        r.Lg_Sum_Groups = Lg10OfSum(groupSum);
        r.Lg_Reference_Sum = Lg10OfSum(referenceSum);
        r.Attention.clear();
        double coef = test->Biocenose.coef_validity;
        // The factor is accepted above 0 and up to 10; anything else, NaN included, becomes 2.4.
        if (!(coef > 0.0) || coef > 10.0) coef = 2.4;
        if (!male && test->Biocenose.auto_report) {
            // The sum of the reference groups and the total must agree within the factor in both
            // directions. With 2.4 and a total of 6.0, the sum may lie between about 5.62 and
            // 6.38.
            const double S = std::pow(10.0, r.Lg_Reference_Sum);
            const double T = std::pow(10.0, r.Lg_Total);
            if (S < T / coef || S > T * coef) r.Attention = Text("attention4_str");
        }
        r.Delta = test->Biocenose.Biocenose_Delta_Param;
        r.Scale_Max = test->Biocenose.Max_Scale_Bio;
        r.Scale_Min = test->Biocenose.Min_Scale_Bio;
        r.Test_Name = test->Name_Test;
        r.Ratio_Conclusion = false;
        OrderRows(r);
        BiocenoseResults.push_back(std::move(r));
        View.Ticked.push_back(selected);
    }
    RelativeValuesAndColours();

    for (Biocenose_Result& r : BiocenoseResults) {
        const TEST_INFO* test = Source.Test(r.Test_Index);
        // An unknown test gives -1 and so enters neither branch, which is why `test` can be used
        // in the second one without a check.
        const int kind = test ? (test->Biocenose.Biocenose_Type & 0xF) : -1;
        if (kind == 1) {
            MaleKitConclusion(r);
        } else if (kind == 0 && (test->Biocenose.auto_report || r.Is_Screen)) {
            const std::string& name = test->Name_Test;
            if (r.Is_Screen || name.find("Велорин_16") != std::string::npos || name.find("Велорин 16") != std::string::npos ||
                name.find("Velorin 16") != std::string::npos) {
                // The order matters. FemaleConclusion may clear the pathogen list written just
                // before, AdjustTotalMass looks whether a conclusion exists, and
                // WhitenUnrelatedBars searches the finished text and then adds the warning to it.
                r.Info.Results_Analysis += PathogenListText(r);
                r.Info.Results_Analysis += FemaleConclusion(r);
                AdjustTotalMass(r);
                WhitenUnrelatedBars(r);
            }
        }
        // The computed text is offered only where the user's field is blank, so a saved edit is
        // not overwritten.
        if (TrimText(r.Info.Results_Analysis_User).empty()) r.Info.Results_Analysis_User = r.Info.Results_Analysis;
    }
}

// Borders are logarithms of the share of the reference: -1.523 is 3 %, -1.0 is 10 %, -0.796 is 16
// % and -0.1 about 79 %. After these replacements, one row per class present in the kit is added
// with the class's sum.
void BiocenoseReport::AddSummaryRows(Biocenose_Result& r, int& rows, const std::vector<std::string>& comments) const {
    for (int i = 0; i < rows; ++i) {
        const auto s = static_cast<std::size_t>(i);
        const std::string& name = r.Group_Name[s];
        if (name == "Streptococcus_spp.") {
            // With three equal borders only two ranges remain: up to -0.1 the row takes colour 0,
            // above it colour 3.
            for (std::size_t k = 0; k < 3; ++k) r.Borders[s][k] = -0.1;
            r.Border_Colors[s][3] = 255;
            r.Border_Colors[s][0] = r.Border_Colors[s][1] = r.Border_Colors[s][2];
        } else if (name == "Bacteroides_spp._/_Porphyromonas_spp._/_Prevotella_spp.") {
            r.Borders[s][0] = -1.523;
        } else if (name == "Anaerococcus_spp." || name == "Peptostreptococcus_spp._/_Parvimonas_spp.") {
            r.Borders[s][0] = -1.0;
        } else if (name == "Eubacterium_spp.") {
            r.Borders[s][0] = -0.796;
        }
    }
    const TEST_INFO* test = Source.Test(r.Test_Index);
    static const std::pair<const char*, const char*> pairs[] = {{"marsilo_comments_10_str", "marsilo_summ_0_str"},
                                                                 {"marsilo_comments_0_str", "marsilo_summ_1_str"},
                                                                 {"marsilo_comments_1_str", "marsilo_summ_2_str"}};
    // The scan stops at the rows that existed beforehand. A summary row carries the comment of its
    // class and would otherwise be open to being summed itself.
    const int existing = rows;
    for (const auto& [commentKey, summaryKey] : pairs) {
        const std::string& comment = Text(commentKey);
        bool present = false;
        double sum = 0.0;
        bool any = false;
        for (int i = 0; i < existing; ++i) {
            if (r.Comment[static_cast<std::size_t>(i)] != comment) continue;
            present = true;
            if (r.Lg[static_cast<std::size_t>(i)] > 0.0) {
                sum += std::pow(10.0, r.Lg[static_cast<std::size_t>(i)]);
                any = true;
            }
        }
        // A class without rows in the kit gets no summary, but a class whose rows are all
        // undetected gets one with the value 0.
        if (!present || rows >= kBiocenoseRows) continue;
        const int n = rows++;
        const auto s = static_cast<std::size_t>(n);
        r.Comment[s] = comment;
        r.Group_Name[s] = Text(summaryKey);
        r.Row_Visible[s] = 1;
        r.Show_Comment[s] = 1;
        r.Lg_Min[s] = 0.0;
        r.Row_Type[s] = 0;
        r.Relative_Text[s].clear();
        r.Bar_Color[s] = report_colour::kWhite;
        // Two rows of 5.0 give 5.301 here.
        r.Lg[s] = any ? std::log10(sum) : 0.0;
        // The position in the list + 1 is the entry for TakeBorders, whose entry 0 is the default.
        const auto line = std::find(comments.begin(), comments.end(), comment);
        if (test && line != comments.end()) TakeBorders(r, n, *test, static_cast<int>(line - comments.begin()) + 1);
    }
}

// Rows are written anew from a copy in the order total, normoflora (female kit), the classes as
// listed by the kit, then visible rows without a comment. A row that none of these steps picks up
// drops out, because Count becomes the number written. Within a class the old order stays, so a
// summary row, added last, ends up below its members.
void BiocenoseReport::OrderRows(Biocenose_Result& r) const {
    const Biocenose_Result source = r;
    const bool male = IsMale(r);
    // Where each row went; a row is written once, however many lines of the list name its class.
    std::vector<int> moved(static_cast<std::size_t>(source.Count), -1);
    int n = 0;
    // Returns the new place, or -1 for a missing row or one already placed. That lets the calls
    // below pass a Total_Row of -1 without a check.
    const auto put = [&](int row) {
        if (row < 0 || row >= source.Count || moved[static_cast<std::size_t>(row)] >= 0) return -1;
        moved[static_cast<std::size_t>(row)] = n;
        CopyRow(r, source, row, n);
        return n++;
    };
    put(source.Total_Row);
    if (!male) put(source.Normoflora_Row);
    const TEST_INFO* test = Source.Test(r.Test_Index);
    const std::vector<std::string> comments = test ? ListLines(test->Names_Comments) : std::vector<std::string>();
    const std::vector<std::string> normoflora = SplitLines(Text("BiocenoseNORMOFLORA_str"));
    const auto isNormoflora = [&](const std::string& line) {
        return std::any_of(normoflora.begin(), normoflora.end(), [&](const std::string& x) { return TrimText(x) == TrimText(line); });
    };
    for (const std::string& line : comments) {
        // The normoflora row of the female kit has its place directly under the total, so its
        // class lines are passed over here.
        if (!male && isNormoflora(line)) continue;
        for (int row = 0; row < source.Count; ++row)
            if (source.Comment[static_cast<std::size_t>(row)] == line) put(row);
    }
    for (int row = 0; row < source.Count; ++row) {
        const auto s = static_cast<std::size_t>(row);
        if (!TrimText(source.Comment[s]).empty() || row == source.Total_Row || row == source.Normoflora_Row || !source.Row_Visible[s])
            continue;
        const int at = put(row);
        // Show_Comment was already set to 0 for a blank comment, so the dots fill the field
        // without asking for a caption.
        if (at >= 0) r.Comment[static_cast<std::size_t>(at)] = "...";
    }
    // Total_Row and Normoflora_Row are row numbers and would point at other groups after the move;
    // a row that was dropped becomes -1.
    const auto newPlace = [&](int row) { return row >= 0 && row < source.Count ? moved[static_cast<std::size_t>(row)] : -1; };
    r.Total_Row = newPlace(source.Total_Row);
    r.Normoflora_Row = newPlace(source.Normoflora_Row);
    r.Count = n;
}

// The reference is the total, except for a female kit with Normalise_CBMO, which uses the sum of
// its reference groups. Runs after all rows are in their final order, since it compares row
// numbers with Total_Row.
void BiocenoseReport::RelativeValuesAndColours() {
    for (Biocenose_Result& r : BiocenoseResults) {
        const double reference = IsMale(r) || !r.Normalise_CBMO ? r.Lg_Total : r.Lg_Reference_Sum;
        for (int row = 0; row < r.Count; ++row) {
            const auto s = static_cast<std::size_t>(row);
            r.Extra_Text[s].clear();
            r.Mark_Color[s] = report_colour::kWhite;
            r.Mark_Visible[s] = 1;
            const double lg = r.Lg[s];
            if (r.Row_Type[s] == 0 && reference > 0.0 && lg > 0.0 && row != r.Total_Row) {
                // Example: 5.0 against a reference of 6.0 prints a difference of -1.0 and a range
                // around 10 %. A group above the reference is held at 100 %, though its difference
                // stays positive.
                const double pct = std::min(std::pow(10.0, lg) * 100.0 / std::pow(10.0, reference), 100.0);
                r.Relative_Text[s] = PrintFixed(RoundToTenth(lg - reference), 3, 1) + " " + PercentRangeText(pct, r.Delta);
            } else {
                r.Relative_Text[s].clear();
            }
            // The total is judged by its own limit of 5.0 and leaves the loop here, as a share of
            // itself would say nothing.
            if (row == r.Total_Row) {
                if (!(lg >= 5.0)) r.Mark_Color[s] = report_colour::kRed;
                r.No_Bar[s] = !(lg > 0.0);
                continue;
            }
            if (lg > 0.0) {
                r.No_Bar[s] = 0;
                const auto& colours = r.Border_Colors[s];
                const auto& borders = r.Borders[s];
                if (r.Row_Type[s] == 2) {
                    r.Mark_Color[s] = colours[13];
                } else {
                    // Rounding before the comparison keeps tiny errors of the logarithms from
                    // pushing a value over a border. Absolute rows use the value itself with
                    // borders 5 and 6, relative ones the difference with borders 0 to 2.
                    r.Lg_Relative[s] = RoundToThousandth(r.Row_Type[s] == 1 ? lg : lg - reference);
                    const double v = r.Lg_Relative[s];
                    if (r.Row_Type[s] == 1) {
                        r.Mark_Color[s] = v > borders[5] ? (v > borders[6] ? colours[9] : colours[8]) : colours[7];
                    } else {
                        // A value exactly on a border belongs to the lower range: with borders[0]
                        // = -1.0, a difference of -1.0 takes colours[0].
                        r.Mark_Color[s] = v <= borders[0] ? colours[0] : v <= borders[1] ? colours[1] : v <= borders[2] ? colours[2] : colours[3];
                    }
                }
            } else {
                r.No_Bar[s] = 1;
            }
        }
    }
}

// Repeats the work on relative rows when FemaleConclusion changes the reference after the fact.
// Text, rounding and colour steps have to match RelativeValuesAndColours, or the same value would
// look different depending on the path.
void BiocenoseReport::RelativeToTotal(Biocenose_Result& r, double x) const {
    if (!(x > 0.0)) return;
    for (int row = 0; row < r.Count; ++row) {
        const auto s = static_cast<std::size_t>(row);
        if (r.Row_Type[s] != 0 || row == r.Total_Row || !(r.Lg[s] > 0.0)) continue;
        const double pct = std::min(std::pow(10.0, r.Lg[s]) * 100.0 / std::pow(10.0, x), 100.0);
        r.Relative_Text[s] = PrintFixed(RoundToTenth(r.Lg[s] - x), 3, 1) + " " + PercentRangeText(pct, r.Delta);
        r.Lg_Relative[s] = RoundToThousandth(r.Lg[s] - x);
        const double v = r.Lg_Relative[s];
        const auto& colours = r.Border_Colors[s];
        const auto& borders = r.Borders[s];
        r.Mark_Color[s] = v <= borders[0] ? colours[0] : v <= borders[1] ? colours[1] : v <= borders[2] ? colours[2] : colours[3];
    }
}

// Gives an empty string when nothing was found, so the caller can append it unchecked; otherwise
// the sentence ends with its own line break, ready for the conclusion.
std::string BiocenoseReport::PathogenListText(const Biocenose_Result& r) const {
    std::vector<std::string> names;
    for (int row = 0; row < r.Count; ++row)
        if (ClassOf(r, row, "PATOGEN_str") && r.Lg[static_cast<std::size_t>(row)] > 0.0)
            names.push_back(UnderscoresAsBlanks(r.Group_Name[static_cast<std::size_t>(row)]));
    if (names.empty()) return {};
    std::string joined;
    for (const std::string& n : names) joined += (joined.empty() ? "" : ", ") + n;
    return Text("patogen_result_str") + " " + joined + ".\r\n";
}

// Checks run from the most basic failure to the finest distinction, and each early return relies
// on those before it. Besides returning the text it changes the record: the warning, Show_Values,
// the reference sum and, for the screening kit, the conclusion so far.
std::string BiocenoseReport::FemaleConclusion(Biocenose_Result& r) {
    if (r.No_Result) return Text("marsilo_result_0_str");
    // Clearing the warning stops WhitenUnrelatedBars from adding it to this text, and Show_Values
    // = false makes AdjustTotalMass leave the total alone. The same holds for the next check.
    if (r.Lg_KBM < 4.0) {
        r.Attention.clear();
        r.Show_Values = false;
        return Text("attention0_str");
    }
    if (r.Lg_Total < 5.0) {
        r.Attention.clear();
        r.Show_Values = false;
        return Text("attention1_str");
    }
    // If a warning is set, the empty answer lets that warning stand alone as the conclusion.
    // Otherwise the total takes over as reference, and the relative rows are computed again to fit
    // it.
    if (r.Lg_Reference_Sum < 5.0) {
        if (!TrimText(r.Attention).empty()) return {};
        r.Lg_Reference_Sum = r.Lg_Total;
        RelativeToTotal(r, r.Lg_Total);
    }
    const double R = r.Is_Screen ? r.Lg_Total : r.Lg_Reference_Sum;
    if (R == 0.0 || !r.Attention.empty() || r.Normoflora_Row < 0 || r.Normoflora_Row >= kBiocenoseRows) return {};

    // The difference of logarithms becomes a share: 5.5 against 6.0 is 0.32, hence kind 2. A share
    // of exactly 0.8 is still kind 2 and exactly 0.2 is kind 1, with kShareEps absorbing rounding
    // errors.
    const double share = std::pow(10.0, r.Lg_Normoflora - R);
    int kind = 1;
    std::string text;
    if (share > 0.8 + kShareEps) {
        kind = 3;
        text = Text("normocenoz_str") + " ";
    } else if (share > 0.2 + kShareEps) {
        kind = 2;
        text = Text("moderate_str") + " ";
    } else {
        text = Text("denominated_str") + " ";
    }
    std::string names;
    bool P = false;
    // J is the largest single value of both classes in its branch, K adds up the logarithms of the
    // MUSHROOM rows, and F and O are sums of shares of the reference. The chain of else branches
    // counts each row in its first matching class only, so a pathogen never enters the other
    // figures.
    double J = 0.0, K = 0.0, F = 0.0, O = 0.0;
    for (int row = 0; row < r.Count; ++row) {
        const double lg = r.Lg[static_cast<std::size_t>(row)];
        if (!(lg > 0.0)) continue;
        if (ClassOf(r, row, "PATOGEN_str")) {
            names += (names.empty() ? "" : ",") + UnderscoresAsBlanks(r.Group_Name[static_cast<std::size_t>(row)]);
            P = true;
        } else if (ClassOf(r, row, "MUSHROOM_str") || ClassOf(r, row, "MIKOPLAZMA_str")) {
            J = std::max(J, lg);
            if (ClassOf(r, row, "MUSHROOM_str")) K += lg;
        } else if (ClassOf(r, row, "F_ANAEROB_str")) {
            F += std::pow(10.0, lg - R);
        } else if (ClassOf(r, row, "O_ANAEROB_str")) {
            O += std::pow(10.0, lg - R);
        }
    }
    const bool jHigh = J > 4.0 + kShareEps;
    const bool kHigh = K > 4.0 + kShareEps;
    const bool fHigh = F >= 0.1 - kShareEps;
    const bool oHigh = O >= 0.1 - kShareEps;
    if (!r.Is_Screen) {
        // When neither share reaches 0.1, the larger one decides: F = 0.02 and O = 0.05 give
        // disbioz0_str, and a tie gives disbioz1_str.
        if (kind != 3) {
            if (fHigh && oHigh) text += Text("disbioz2_str");
            else if (fHigh) text += Text("disbioz1_str");
            else if (F < O) text += Text("disbioz0_str");
            else text += Text("disbioz1_str");
        } else {
            if (jHigh) {
                text = Text("con_normocenoz_str");
                if (kHigh) text += "  " + Text("MUSHROOM_normocenoz_str");
            } else {
                text = Text("abs_normocenoz_str");
                if (F + O >= 0.1 - kShareEps) text = Text("normocenoz_str");
            }
            // A pathogen outranks the other findings of this branch, so its text replaces whatever
            // was chosen above.
            if (P) text = Text("PATOGEN_normocenoz_str");
        }
        return text;
    }
    // The screening kit: its texts carry the pathogen names themselves.
    const std::string& pr = Text("patogen_result_str");
    // Joins the found names with a closing sentence; Candida is mentioned only when K is high.
    const auto forms = [&](const std::string& ending) {
        if (!kHigh) return P ? pr + " " + names + ". " + ending : ending;
        return P ? pr + " " + names + ", Candida spp. " + ending : pr + " Candida spp. " + ending;
    };
    std::string chosen;
    // K can be high without J only when several rows add up, such as 2.5 and 2.0. No text is given
    // then.
    if (!jHigh && kHigh) {
        chosen.clear();
    } else if (kind == 3) {
        const std::string& attention = Text("PATOGEN_normocenoz_str");
        if (!jHigh) chosen = P ? pr + " " + names + ". " + attention : Text("velr_screen1_str");
        else if (!kHigh) chosen = P ? pr + " " + names + ". " + attention : Text("velr_screen2_str");
        else chosen = P ? pr + " " + names + ", Candida spp. " + attention : pr + " Candida spp. " + Text("velr_screen2_str");
    } else if (kind == 2) {
        chosen = forms(Text("velr_screen3_str"));
    } else {
        chosen = forms(Text(r.Lg_Normoflora > 0.0 ? "velr_screen4_str" : "velr_screen5_str"));
    }
    // BuildResults has already written the pathogen list, and this text names the pathogens again,
    // so the earlier list is removed to avoid printing them twice.
    if (!chosen.empty() && P) r.Info.Results_Analysis.clear();
    return chosen;
}

// Brings a total that is smaller than its largest reference group closer to it. With a factor of
// 2.4 and a total of 6.0: a group of 6.2 lifts the total to 6.2, one of 6.35 lifts it by 0.3 to
// 6.3, and one of 6.5 leaves it as it is.
void BiocenoseReport::AdjustTotalMass(Biocenose_Result& r) const {
    const TEST_INFO* test = Source.Test(r.Test_Index);
    double coef = test ? test->Biocenose.coef_validity : 0.0;
    if (!(coef > 0.0) || coef > 10.0) coef = 2.4;
    if (!(r.Lg_Reference_Max > 0.0) || !(r.Lg_Reference_Max > r.Lg_Total) || !r.Attention.empty() || !r.Show_Values) return;
    const double d = r.Lg_Reference_Max - r.Lg_Total;
    if (d <= 0.3 + kShareEps || d <= std::log10(coef)) {
        r.Lg_Total = d <= 0.3 + kShareEps ? r.Lg_Reference_Max : r.Lg_Total + 0.3;
        // The table reads the row and not Lg_Total, so both have to be kept equal.
        if (r.Total_Row >= 0) r.Lg[static_cast<std::size_t>(r.Total_Row)] = r.Lg_Total;
    } else if (TrimText(r.Attention).empty() && TrimText(r.Info.Results_Analysis).empty()) {
        r.Attention = Text("attention4_str");
    }
}

// A bar keeps its colour only if the conclusion contains a text that speaks about its group. The
// total, the pathogens and the MUSHROOM rows keep theirs regardless.
void BiocenoseReport::WhitenUnrelatedBars(Biocenose_Result& r) const {
    const std::string& conclusion = r.Info.Results_Analysis;
    const auto any = [&](std::initializer_list<const char*> keys) {
        for (const char* key : keys)
            if (Has(conclusion, key)) return true;
        return false;
    };
    for (int row = 0; row < r.Count; ++row) {
        if (row == r.Total_Row || ClassOf(r, row, "PATOGEN_str") || ClassOf(r, row, "MUSHROOM_str")) continue;
        const bool keep = row == r.Normoflora_Row
                              ? any({"PATOGEN_normocenoz_str", "normocenoz_str"})
                              : any({"normocenoz_str", "con_normocenoz_str", "abs_normocenoz_str", "PATOGEN_normocenoz_str", "disbioz_str",
                                     "disbioz0_str", "disbioz1_str", "disbioz2_str"});
        if (!keep) r.Bar_Color[static_cast<std::size_t>(row)] = report_colour::kWhite;
    }
    // Comes after the loop because `conclusion` refers to this same string, and the search for key
    // texts should see the conclusion without the warning.
    if (!r.Attention.empty() && !r.No_Result) {
        if (!r.Info.Results_Analysis.empty()) r.Info.Results_Analysis += "\r\n";
        r.Info.Results_Analysis += r.Attention;
    }
}

}  // namespace lumora
