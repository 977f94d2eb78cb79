// frxReportGetValue: the value of every [variable] of the general report's template.
#include <algorithm>
#include <cmath>

#include "reports/general_report.h"
#include "reports/general_report_template.h"
#include "shell/array_index.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"
#include "shell/value_text.h"
#include "shell/well_names.h"
#include "analysedrun/analysis_view.h"

namespace lumora {

namespace {

// The search resumes behind the inserted text, so a replacement that contains the searched text
// isn't replaced again. The searched text must not be empty, or the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size())) text.replace(p, from.size(), to);
}

// Turns the three characters '_' (quotes included) into one blank: A'_'B becomes A B. A bare
// underscore stays.
std::string Blanked(std::string text) {
    ReplaceAll(text, "'_'", " ");
    return text;
}

// Fixed-point with one decimal (four significant digits before it).
std::string One(double v) { return FixedText(v, 4, 1, CurrentNumberSeparators()); }
// Divided by 0.1, rounded to the nearest integer (halves to even), times 0.1, one decimal.
std::string OneRounded(double v) { return One(std::nearbyint(v / 0.1) * 0.1); }
std::string Two(double v) { return FixedText(v, 15, 2, CurrentNumberSeparators()); }
std::string Grouped(double v, int decimals) { return FormatNumber(v, 6, decimals, CurrentNumberSeparators()); }

// Case-sensitive search anywhere in the name. Since a key matches inside longer names, the order
// of the tests in the methods below matters.
bool Has(const std::string& name, const char* key) { return name.find(key) != std::string::npos; }

// Words of a blank-separated text.
std::vector<std::string> Words(const std::string& text) {
    // Runs of blanks and tabs count as one separator, so the text "a  b " gives two words and no
    // empty ones.
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
        // After trailing blanks i and j both stand at the end; the test keeps an empty word out.
        if (j > i) words.push_back(text.substr(i, j - i));
        i = j;
    }
    return words;
}

// Tries the decimal point first, then the current separator, so numbers written either way are
// read. A word that is no number gives 0.
double NumberOfWord(const std::string& word) {
    const auto v = ParseNumberText(word, ".");
    if (v) return *v;
    const auto local = ParseNumberText(word, CurrentNumberSeparators().Decimal);
    return local ? *local : 0.0;
}

}  // namespace

// Asks the three groups in turn and stops at the first that knows the name. The run's values come
// first because they need no row; the row is worked out only after that. False means that no group
// has a value for the name.
bool GeneralReport::frxReportGetValue(const std::string& name, std::string& value) {
    if (RunValue(name, value)) return true;
    const RowContext row = Row();
    if (ResultsValue(name, value, row)) return true;
    return StatisticsValue(name, value);
}

// Values that are the same for the whole report. Two branches also change state: TEST_NAME sets
// ConcUnitIndex and N_pump empties the copied main table.
bool GeneralReport::RunValue(const std::string& name, std::string& value) {
    const int m = ReportMethod;
    if (Has(name, "Data:")) {
        value = Source.DateText;
    } else if (Has(name, "N_Protocol")) {
        value = Source.ProtocolNumber;
    } else if (Has(name, "Operator:")) {
        value = Source.OperatorText;
    } else if (Has(name, "File with results:")) {
        value = Source.FileNameText;
    } else if (Has(name, "Comments")) {
        value = Source.CommentsText;
    } else if (Has(name, "TEST_NAME")) {
        const TestTypeList& list = Source.TestTypes;
        const std::optional<int> t = list.SelectedValue();
        if (!list.Enabled) {
            value = "...";
        } else if (t && *t == TestTypeList::kAllTests) {
            value.clear();
            // The last two entries of the list are left out of the joined names, and with fewer
            // than two entries the loop doesn't run. Entries without a test are skipped before the
            // comma is added, so no empty names appear.
            for (int i = 0; i < list.Count() - 2; ++i) {
                const int index = list.Items[Index(i)];
                if (!Test(index)) continue;
                if (!value.empty()) value += ", ";
                value += TestName(index);
            }
        } else {
            value = t ? TestName(*t) : std::string();
        }
        const TEST_INFO* chosen = t ? Test(*t) : nullptr;
        // Set whatever the text above became, even for a disabled list; without a chosen test the
        // index is 0.
        ConcUnitIndex = chosen ? chosen->type_standart : 0;
    } else if (Has(name, "Method_Analysis_Title")) {
        // Indexed by the method number, so the order is fixed. Place 6 is null because that method
        // picks its title by AllChannelMode; 17 and 18 lie past the end and are handled
        // separately. Other numbers outside the array leave the title empty.
        static constexpr std::array<const char*, 14> keys{"Relative_str", "Quantitative_str", "Qualitative_str", "CurveMelting_str",
                                                          "GMI_str", "AnalysisPolimorphisms_str", nullptr, "AnalysisPolimorphismsMC_str",
                                                          "HLA_str", "AnalysisPolimorphismsMC_str", "Biocenose_str",
                                                          "QualitatePackage_str", "HpvPackage_str", "HLA_str"};
        value.clear();
        if (m == 6) value = ReportTexts[AllChannelMode <= 2 ? "Ct_AllChannel_str" : "Concentration_AllChannel_str"];
        else if (m == 17) value = ReportTexts["AnalysisPolimorphismsMC_str"];
        else if (m == 18) value = "Имморан";
        else if (m >= 0 && m < static_cast<int>(keys.size()) && keys[Index(m)]) value = ReportTexts[keys[Index(m)]];
    } else if (Has(name, "N_pump")) {
        value = ReportTexts["NumberHole_str"];
        // The copied table starts afresh with this heading, so it must be evaluated before the
        // first row's N_num; rows gathered earlier are dropped.
        MainTableText.clear();
    } else {
        return false;
    }
    return true;
}

// Values of one result row. Tube values are read by the tube row and grid cells by the grid row,
// which are separate numbers. Many branches also pass their text to AddMain, so the order in which
// the report asks for variables sets the order of the copied columns.
bool GeneralReport::ResultsValue(const std::string& name, std::string& value, const RowContext& row) {
    const AnalysisFrameData& f = *Source.Frame;
    const int m = ReportMethod;
    const int t = row.TubeRow;
    const int g = row.GridRow;
    auto ct = [&](int c) { return f.CtValue[Index(f.Cell(c, t))]; };
    auto conc = [&](int c) { return f.ConcValue[Index(f.Cell(c, t))]; };
    const TEST_INFO* test = Test(row.Test);
    // Read before any name is tested, so the tube row must be a valid index even for names that
    // end up in StatisticsValue.
    const int mask = f.TubeChannelMask[Index(t)];
    if (Has(name, "DCt")) {
        value.clear();
        if (m == 7 || m == 9 || m == 17) {
            // These melting methods take the value from column 3 of a second grid, which may be
            // absent, shorter or narrower; the cell then stays empty.
            const ResultGrid* bk = Source.GridBK;
            if (bk && g < bk->RowCount() && bk->ColCount() > 3) value = bk->Cell(3, g);
        } else if (m == 4) {
            if (f.GmiContent[Index(t)] >= 0 && f.GmiMark[Index(t)]) value = One(f.GmiDeltaCt[Index(t)]);
        } else if (m == 5) {
            if (Index(t) < Source.DCtText.size()) value = Source.DCtText[Index(t)];
        }
        // An empty value is copied too, which keeps the columns aligned. Methods without this
        // column add nothing.
        if (m == 4 || m == 5 || m == 7 || m == 9 || m == 17) AddMain(value);
        return true;
    }
    // The later tests overwrite the text set by the earlier ones. From 0.1 to below 10 one decimal
    // is kept, from 10 to 20 the fraction is cut (13.7 gives 13), and above that the value is
    // brought to a multiple of 5. Negative content shows a question mark if the tube is marked,
    // else nothing.
    if (Has(name, "GMI")) {
        const double v = f.GmiContent[Index(t)];
        value = One(v);
        if (v >= 0 && v < 0.1) value = "-";
        if (v < 0) value = f.GmiMark[Index(t)] ? "?" : "";
        if (v >= 10 && v <= 20) value = std::to_string(static_cast<int>(v));
        if (v > 20 && v <= 100) {
            int n = static_cast<int>(v);
            // Rounds to the nearest multiple of 5: 47 has rest 2 and gives 45, 48 has rest 3 and
            // gives 50.
            const int rest = n % 5;
            n = rest <= 2 ? n - rest : n + 5 - rest;
            value = "~ " + std::to_string(n);
        }
        if (v >= 100) value = "~ 100";
        AddMain(value);
        return true;
    }
    if (Has(name, "R_2")) {
        value.clear();
        // Methods 1 and 6 use the standard curve's figures, here and in the next three variables;
        // method 4 has its own ready text.
        if (m == 1 || m == 6) value = Grouped(Source.StdCurveR2, 4);
        else if (m == 4) value = Source.GmiR2Text;
        return true;
    }
    if (Has(name, "Line_Formula")) {
        value = m == 1 || m == 6 ? Source.StdCurveFormula : std::string();
        return true;
    }
    if (Has(name, "eff")) {
        value = m == 1 || m == 6 ? std::to_string(Source.StdCurveEfficiency) + " %" : std::string();
        return true;
    }
    if (Has(name, "std")) {
        value = m == 1 || m == 6 ? Grouped(Source.StdCurveSigma, 3) : std::string();
        return true;
    }
    if (Has(name, "N_num")) {
        const std::string well = WellName(t, Source.Plate);
        value = m == 12 ? well + "      " : well;
        // The line break starts a new row of the copied table, so the well must be evaluated
        // before the row's other cells. The copy gets the name without the padding of method 12.
        MainTableText += "\r\n\t" + well;
        return true;
    }
    if (Has(name, "Identificator")) {
        std::string text = Blanked(f.TubeName[Index(t)]);
        // A row that stands for two loci prints the tube name twice, on two lines, one for each
        // locus; other rows get the test's name in brackets if they have a test.
        if (row.TwoLocus) text = text + "  (CHEK2:1100delC)" + "\r\n" + text + "  (CHEK2:)IVS2+1G>A";
        else if (row.Test >= 0) text += "  (" + TestName(row.Test) + ")";
        if (m == 10) {
            text = Cell(1, g, false);
            // The two searched spellings look alike but differ: the first is in Latin letters, the
            // second in Cyrillic. Both must be kept.
            if (test && test->Biocenose.Biocenose_Type != 0 && (Has(text, "KBM") || Has(text, "КВМ"))) {
                ReplaceAll(text, "KBM", "ГДЧ");
                ReplaceAll(text, "КВМ", "ГДЧ");
            }
        }
        // For these methods the grid's column 1 replaces the whole text built above.
        if (m == 8 || m == 11 || m == 12 || m == 13 || m == 18) text = Cell(1, g);
        value = text;
        AddMain(value);
        return true;
    }
    static constexpr std::array<const char*, 5> ctKeys{"Ct_Fam", "Ct_Hex", "Ct_Rox", "Ct_Cy5", "Cy55"};
    for (int key = 0; key < 5; ++key) {
        if (!Has(name, ctKeys[Index(key)])) continue;
        // The key gives the printed column, k the channel it reads. Methods 0 to 2 show the target
        // channel in the first column and the control channel in the second, whatever their
        // numbers.
        int k = key;
        if (m <= 2 && key == 0) k = Source.Channels.Target;
        if (m <= 2 && key == 1) k = Source.Channels.Control;
        const double v = ct(k);
        std::string text = v > 0 ? (key <= 1 ? OneRounded(v) : One(v)) : std::string();
        // Package methods take the text from the grid instead. Method 12 reads one column further
        // right than the others, for example 3 instead of 2 for the first key.
        if (key == 0) {
            if (m == 8 || m == 10 || m == 11 || m == 13 || m == 18) text = Cell(2, g);
            if (m == 12) text = Cell(3, g);
        } else if (key == 1) {
            if (m == 8 || m == 11 || m == 13 || m == 18) text = Cell(3, g);
            if (m == 12) text = Cell(4, g);
        } else if (key == 2) {
            if (m == 11) text = Cell(4, g);
            if (m == 12) text = Cell(5, g);
        }
        if (m == 6) {
            const double border = test ? test->Coeff_CpBorder[Index(k)] : 0.0;
            // Only a test of the RelativeNorm kind with a border above 0 can turn a present Ct
            // negative: with border 35, a Ct of 36.2 gives a minus and one of 30 a plus. A Ct
            // equal to the border still counts as positive.
            const bool positive = !(test && test->Type_Analysis == TestKind::RelativeNorm && border > 0 && v > border);
            if (AllChannelMode == 2) text = v > 0 && positive ? "+" : "-";
            else if (AllChannelMode == 3 || AllChannelMode == 4) text = conc(k) > 0 && positive ? ValueToTextNumber(conc(k)) : "-";
        }
        // Comes last because in melting mode the first peak replaces any Ct, sign or concentration
        // chosen above.
        if (MeltMode) {
            const double peak = f.McPeaks[Index(t)][Index(k)][0];
            text = peak > 0 ? One(peak) : "-";
        }
        value = text;
        AddMain(value);
        return true;
    }
    if (Has(name, "Concentration_Fam")) {
        const int target = Source.Channels.Target;
        value.clear();
        // True when the control channel has no Ct and the tube's channel mask shares a bit with
        // the given mask.
        auto invalid = [&](int bits) { return ct(Source.Channels.Control) <= 0 && (mask & bits) != 0; };
        if (m == 0 || m == 1) {
            value = ValueToText4(conc(target));
            // The text -1 means there is no concentration to show. It is emptied, or replaced by
            // the invalid-result word if the control failed as well.
            if (value == "-1") {
                value.clear();
                if (invalid(0x22222)) value = Source.InvalidText;
            }
        } else if (m == 2) {
            value = ct(target) > 0 ? "+" : "-";
            // Only a minus can become invalid; a target with a Ct stays a plus even without a
            // control Ct.
            if (value == "-" && invalid(0x22222)) value = Source.InvalidText;
        } else if (m == 8) {
            value = Cell(4, g, false);
        } else if (m == 10) {
            if (conc(0) > 0) value = OneRounded(conc(0));
        }
        // The text of method 8 is printed but kept out of the copied table.
        if (m != 8) AddMain(value);
        return true;
    }
    if (Has(name, "Concentration_Hex")) return false;
    if (Has(name, "ProgramName")) {
        value = List_Program.empty() ? std::string() : List_Program.front();
        return true;
    }
    if (Has(name, "textProgram")) {
        const int p = DataSetRow(kProgramRows);
        // Entry 0 of the list is the program's name, so data row 0 shows entry 1. Rows past the
        // end are empty.
        value = Index(p + 1) < List_Program.size() ? List_Program[Index(p + 1)] : std::string();
        return true;
    }
    for (int key = 0; key < 2; ++key) {
        if (!Has(name, key == 0 ? "Tm_Fam" : "Tm_Hex")) continue;
        // Melting methods show the first peak and, if there is one, the second in brackets, such
        // as 61.2 (67.8). Other methods show the Ct of channel 0 or 1 under the same variable.
        if (m == 7 || m == 9 || m == 17) {
            const double first = f.McPeaks[Index(t)][Index(key)][0];
            const double second = f.McPeaks[Index(t)][Index(key)][1];
            value = first > 0 ? One(first) : std::string();
            if (second > 0) value += " (" + One(second) + ")";
            if (key == 0) {
                // The genotype's name goes before the value into the copied table.
                const std::string& x = f.McGenotype[Index(t)];
                const std::string a1 = test ? test->Names_Mutation[0] : std::string();
                const std::string a2 = test ? test->Names_Mutation[1] : std::string();
                std::string genotype;
                // The order matters: the mark +- also contains + and -, so it is tested after both
                // and overwrites them. With the names A and G, + gives AA, - gives GG and +- gives
                // AG.
                if (Has(x, "+")) genotype = a1 + a1;
                if (Has(x, "-")) genotype = a2 + a2;
                if (Has(x, "+-")) genotype = a1 + a2;
                if (Has(x, "?")) genotype = x;
                // The test for an empty word is needed because an empty string is found in every
                // text and would wipe out the genotype.
                if (!ReportTexts["Invalid_str"].empty() && Has(x, ReportTexts["Invalid_str"].c_str())) genotype = ReportTexts["Invalid_str"];
                // This one test has fixed genotype names, which overwrite those joined from the
                // mutation names. A mark without + or - keeps what was set above.
                if (test && test->Name_Test == "CHEK2:1100delC/IVS2+1G>A" && test->Type_Analysis == 768) {
                    if (Has(x, "+")) genotype = "Ins~G Ins~G";
                    if (Has(x, "-")) genotype = "Ins~G Del~G";
                    if (Has(x, "+-")) genotype = "Ins~G Ins~A";
                }
                AddMain(genotype);
            }
        } else {
            const double v = ct(key);
            value = v > 0 ? One(v) : std::string();
        }
        if (m != 6 && !MeltMode) AddMain(value);
        return true;
    }
    if (Has(name, "Header_Chart")) {
        // Inside this block t and n are key tables, one for melting and one for other curves; t
        // hides the tube row of the outer scope. The picture row picks the entry, and rows outside
        // 0 to 5 get no heading.
        static constexpr std::array<const char*, 6> t{"Fam_T_str", "Hex_T_str", "Rox_T_str", "Cy5_T_str", "Cy55_T_str", "FamHex_T_str"};
        static constexpr std::array<const char*, 6> n{"Fam_N_str", "Hex_N_str", "Rox_N_str", "Cy5_N_str", "Cy55_N_str", "FamHex_N_str"};
        const int q = DataSetRow(kPictureRows);
        value.clear();
        if (q >= 0 && q < 6) value = ReportTexts[(IsMeltingReportMethod(m) || MeltMode ? t : n)[Index(q)]];
        return true;
    }
    // So short a key would also match longer names, hence its place after the other tests. Plate
    // rows 0 to 7 become A to H.
    if (Has(name, "row")) {
        const int r = DataSetRow(kPlateRows);
        value = r >= 0 && r < 8 ? std::string(1, static_cast<char>('A' + r)) : std::string();
        return true;
    }
    return false;
}

// Values of the replicate groups, the program lines, the test list and the additional standards.
// Each branch uses the current row of its own dataset, so s is meaningful only for the group
// variables.
bool GeneralReport::StatisticsValue(const std::string& name, std::string& value) {
    const AnalysisFrameData& f = *Source.Frame;
    const ReplicateGroupTables& rep = f.Replicates;
    const int s = DataSetRow(kStatisticRows);
    const int m = ReportMethod;
    // Methods 0 and 1 show the target and control channels in the first two places; other methods
    // show channels 0 and 1.
    const int famChannel = m == 0 || m == 1 ? Source.Channels.Target : 0;
    const int hexChannel = m == 0 || m == 1 ? Source.Channels.Control : 1;
    auto at = [&](const ChannelTubeDoubles& table, int c) {
        // The table is flat, with TubeCount cells for each channel: with 96 tubes, group 5 of
        // channel 2 is cell 197. Cells outside the table read as 0, which is then shown as a dash.
        const int cell = c * f.TubeCount + s;
        return cell >= 0 && cell < kChannelTubeCells ? table[Index(cell)] : 0.0;
    };
    auto shown = [](double v, const std::string& text) { return v > 0 ? text : std::string("-"); };
    auto group = [&](const std::vector<std::string>& list) { return s >= 0 && Index(s) < list.size() ? list[Index(s)] : std::string(); };
    if (Has(name, "Group_copy")) {
        value = group(rep.ReplicateGroupWells);
        // Starts a new row of the copied statistics table, so it must come before the row's other
        // values.
        StatTableText += "\r\n\t" + value;
        return true;
    }
    if (Has(name, "Name_copy")) {
        value = Blanked(group(rep.ReplicateGroupSample));
        AddStat(value);
        return true;
    }
    struct Pick {
        const char* Key;
        int Channel;
        bool Sd;
    };
    // The first match wins, so sigmaCt_cy55 must stand before sigmaCt_cy5, which is part of it.
    // The _copy keys don't contain one another.
    const Pick cts[] = {{"ct_fam_copy", famChannel, false}, {"ct_hex_copy", hexChannel, false}, {"ct_rox_copy", 2, false},
                        {"ct_cy5_copy", 3, false},      {"ct_cy55_copy", 4, false},      {"sigmaCt_fam", famChannel, true},
                        {"sigmaCt_hex", hexChannel, true}, {"sigmaCt_rox", 2, true},     {"sigmaCt_cy55", 4, true},
                        {"sigmaCt_cy5", 3, true}};
    for (const Pick& p : cts) {
        if (!Has(name, p.Key)) continue;
        const double v = at(p.Sd ? rep.ReplicateCvCt : rep.ReplicateMeanCt, p.Channel);
        value = shown(v, One(v));
        AddStat(value);
        return true;
    }
    // The capital C in sigmaConc_fam keeps it from matching conc_fam, so the spelling of these
    // keys must not be evened out.
    const Pick concs[] = {{"conc_copy", famChannel, false}, {"conc_fam", 0, false},  {"conc_hex", 1, false},
                          {"sigma_conc", famChannel, true}, {"sigmaConc_fam", 0, true}, {"sigmaConc_hex", 1, true}};
    for (const Pick& p : concs) {
        if (!Has(name, p.Key)) continue;
        const double v = at(p.Sd ? rep.ReplicateCvConc : rep.ReplicateMeanConc, p.Channel);
        value = shown(v, p.Sd ? One(v) : ValueToTextNumber(v));
        AddStat(value);
        return true;
    }
    if (Has(name, "num_cycles")) {
        int cycles = 0, position = 0;
        bool even = false;
        value.clear();
        // Gives a text such as *40, and only if LocateCycleLevel succeeds for this program line
        // with a count other than 0.
        if (LocateCycleLevel(DataSetRow(kProgramRows), cycles, even, position) && cycles != 0) value = "*" + std::to_string(cycles);
        return true;
    }
    if (Has(name, "method_Analysis")) {
        value.clear();
        if (MeltMode) return true;
        value = ReportTexts["Manual_str"] + " (";
        if (Source.BaseLineDown) value += "B";
        if (Source.FitDown) value += ",F";
        if (Source.ANormDown) value += ",A";
        value += ")   Threshold: {";
        for (int c = 0; c < kChannelCount; ++c) {
            std::string v = One(ReportThresholds[Index(c)]);
            // Commas separate the thresholds in the list, so a decimal comma is turned into a
            // point to keep the numbers apart.
            std::replace(v.begin(), v.end(), ',', '.');
            value += (c > 0 ? "," : "") + std::string(" ") + v;
        }
        value += "}";
        return true;
    }
    if (Has(name, "settings")) {
        value = ReportTexts["method_str"] + " ";
        // Items other than 0, 2 and 3 add no method name.
        const int item = Source.CpCtMethodItem;
        if (item == 0) value += " " + ReportTexts["RowData_str"];
        else if (item == 2) value += " " + ReportTexts["Ct_str"];
        else if (item == 3) value += " " + ReportTexts["Cp_str"];
        value += "(";
        if (Source.BaseLineDown) value += "B";
        if (Source.FitDown) value += "F";
        if (Source.ANormDown) value += "A";
        value += ")";
        value += ", cr=" + std::to_string(Source.CriteriaPcr) + ", vt=" + std::to_string(Source.CoefThresholdDefault) +
                 ", tp=" + std::to_string(Source.ThresholdPositive) + ", tv=" + std::to_string(Source.ThresholdValidity);
        return true;
    }
    if (Has(name, "Level_Remark")) {
        const int p = DataSetRow(kProgramRows);
        // Without a program, or for a line past the end of the list, the step counts as 0.
        auto item = [&](const std::vector<int>& list) { return Source.Program && Index(p) < list.size() ? list[Index(p)] : 0; };
        const int a5 = Source.Program ? item(Source.Program->LevelGradients) : 0;
        const int a3 = Source.Program ? item(Source.Program->LevelTempSteps) : 0;
        const int a4 = Source.Program ? item(Source.Program->LevelTimeSteps) : 0;
        value.clear();
        // A line without any step gets no brackets at all. Otherwise only the steps other than 0
        // are written: a gradient of 150 and a time step of 20 give 1.50 and 2.00.
        if (a5 == 0 && a3 == 0 && a4 == 0) return true;
        value = "( ";
        if (a5 != 0) value += Two(a5 * 0.01) + " ";
        if (a3 != 0) value += Two(a3 * 0.01) + " ";
        if (a4 != 0) value += Two(a4 * 0.1) + " ";
        value += ")";
        return true;
    }
    // Assembles the conclusion from grid columns 4 to 6; the method decides which column is used
    // and how it is taken apart. An empty cell leaves the value empty.
    if (Has(name, "Name_Biocenose")) {
        const RowContext row = Row();
        const int g = row.GridRow;
        const std::string c4 = Cell(4, g, false);
        const std::string c5 = Cell(5, g, false);
        const std::string c6 = Cell(6, g, false);
        const TEST_INFO* test = Test(row.Test);
        value.clear();
        if (!c4.empty()) {
            if (m == 10) {
                const std::vector<std::string> w = Words(c4);
                const std::string w1 = w.empty() ? std::string() : w[0];
                // The third word holds the number; with fewer words it counts as 0. The number is
                // dropped again when the test has a Biocenose_Type other than 0, which leaves just
                // the first word.
                const double d1 = w.size() > 2 ? NumberOfWord(w[2]) : 0.0;
                value = w1 + "  " + Source.KbmText + "=" + FixedText(d1, 3, 1, CurrentNumberSeparators());
                if (test && test->Biocenose.Biocenose_Type != 0) value = w1;
            }
            if (m == 13) {
                const std::vector<std::string> w = Words(c4);
                value = (w.empty() ? "" : w[0]) + " - " + (w.size() > 2 ? w[2] : "");
            }
        }
        if (m == 8) {
            const std::vector<std::string> w = Words(c5);
            // Keeps the first and third words, so "A 1 B" becomes "A - B".
            value = c5.empty() ? std::string() : (w.empty() ? "" : w[0]) + " - " + (w.size() > 2 ? w[2] : "");
        }
        if (m == 11 && !c5.empty()) value = c5;
        if (m == 18 && !c5.empty()) {
            const std::vector<std::string> w = Words(c5);
            std::string w3 = w.size() > 2 ? w[2] : std::string();
            // Underscores are removed from the third word only: "A B C_D" becomes "A  (B)  CD".
            w3.erase(std::remove(w3.begin(), w3.end(), '_'), w3.end());
            value = (w.empty() ? "" : w[0]) + "  (" + (w.size() > 1 ? w[1] : "") + ")  " + w3;
        }
        if (m == 12 && !c6.empty()) value = c6;
        return true;
    }
    if (Has(name, "id_TEST") || Has(name, "name_TEST")) {
        const bool id = Has(name, "id_TEST");
        const int d = DataSetRow(kTestRows);
        value.clear();
        // Here the data rows run through the sub-tests of all tests in one sequence, and first is
        // the row where the current test begins. With counts 2 and 3, row 3 falls to the second
        // test with k = 1, its second sub-test.
        if (IsSubTestMethod(m)) {
            int first = 0;
            for (const ListSubTest& sub : SubTests) {
                if (d < first + sub.Count) {
                    const int k = d - first;
                    value = id ? std::to_string(sub.TestIndex) + "\\" + std::to_string(k) : sub.TestName + "\\" + GetLine(sub.Names, k);
                    break;
                }
                first += sub.Count;
            }
        } else if (d >= 0 && Index(d) < ReportTests.size()) {
            const std::string& entry = ReportTests[Index(d)];
            if (id) {
                value = entry;
            } else {
                // An entry starts with the test's number, which leads to the name. For the
                // two-locus test a backslash and 0 or 1 in the entry tell which locus the row
                // stands for.
                int t = -1;
                ScanLeadingInt(entry, t);
                value = TestName(t);
                if (value == "CHEK2:1100delC/IVS2+1G>A") {
                    if (Has(entry, "\\0")) value = "CHEK2:1100delC";
                    else if (Has(entry, "\\1")) value = "CHEK2:IVS2+1G>A";
                }
            }
        }
        return true;
    }
    if (Has(name, "name_fluor")) {
        value.clear();
        if (m == 12) {
            const RowContext row = Row();
            value = ChannelNamesText(Cell(1, row.GridRow, false), Source.Frame->TubeChannelMask[Index(row.TubeRow)], Source.ShowControlChannel);
        }
        return true;
    }
    if (Has(name, "add_standarts")) {
        const std::string& path = Source.AddRunFileText;
        // Accepts both kinds of slash and keeps what follows the last one; a text without a slash
        // is shown whole.
        const std::size_t slash = path.find_last_of("/\\");
        value = slash == std::string::npos ? path : path.substr(slash + 1);
        return true;
    }
    const int a = DataSetRow(kAddStRows);
    // A row outside the list gives a null pointer, and the four variables below are then empty but
    // still count as known. Only a name that matches none of them returns false.
    const ListAddSt* st = a >= 0 && Index(a) < AddStandards.size() ? &AddStandards[Index(a)] : nullptr;
    if (Has(name, "num_addSt")) value = st ? std::to_string(st->Number) : std::string();
    else if (Has(name, "name_addSt")) value = st ? st->Name : std::string();
    else if (Has(name, "cp_addSt")) value = st ? st->Cp : std::string();
    else if (Has(name, "conc_addSt")) value = st ? st->Conc : std::string();
    else return false;
    return true;
}

}  // namespace lumora
