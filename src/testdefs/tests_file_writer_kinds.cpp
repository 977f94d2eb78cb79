/*
 * Writes the keys that depend on what a single test analyses, into the section its caller has
 * already begun. WriteKindKeys calls the blocks in a fixed order: melting, standards,
 * coefficients, biocenosis, packages. Type_Analysis selects the keys in all of them but the
 * standards, which depend on Type_Pump instead. Number lists become positional text in one value,
 * while lists of lines become either one value joined by ";" or one numbered key per line. The
 * test itself is only read, so fallback names go to the file and not into the record.
 */
#include "testdefs/tests_file_writer_kinds.h"

#include <algorithm>
#include <array>

#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"
#include "testdefs/tests_file_formats.h"
#include "testdefs/tests_file_values.h"

namespace lumora {

namespace {

// Both names share one value with a blank between them. A blank name is replaced by the context's
// text for that variant, because an empty first name would leave one word in the value and the
// second name would be taken for the first.
void WriteNamesMutation(const TEST_INFO& t, const TestsFileContext& ctx, TestsFileImage& image) {
    const std::string first = TrimText(t.Names_Mutation[0]).empty() ? ctx.Texts.Variant_1_str : t.Names_Mutation[0];
    const std::string second = TrimText(t.Names_Mutation[1]).empty() ? ctx.Texts.Variant_2_str : t.Names_Mutation[1];
    image.PutText("Names_Mutation", first + " " + second);
}

// The conditions are tested one after another, not as alternatives: a kind for which
// IsMeltingSnpKind holds gets the shared keys at the end in addition to any block of its own.
void WriteMelting(const TEST_INFO& t, const TestsFileContext& ctx, TestsFileImage& image) {
    const int32_t kind = t.Type_Analysis;
    const auto& mc = t.MeltCurve;
    if (kind == TestKind::SnpTwoDyes) {
        WriteNamesMutation(t, ctx, image);
        // The levels are written with the context's decimal separator, while the fixed-point
        // values further down are given none. With a comma as separator, these two keys need a
        // reader that accepts "," as well as ".".
        image.Put("Level1_Mutation", FormatGeneralPD(t.Level1_Mutation, 15, 0, ctx.DecimalSeparator));
        image.Put("Level2_Mutation", FormatGeneralPD(t.Level2_Mutation, 15, 0, ctx.DecimalSeparator));
    }
    if (kind == TestKind::SnpMeltingStandards) {
        image.PutText("Homozygote_1", mc.Homozygote_1);
        image.PutText("Homozygote_2", mc.Homozygote_2);
        image.PutText("Heterozygote", mc.Heterozygote);
        image.PutText("Homozygote_1_second", mc.Homozygote_1_second);
        image.PutText("Homozygote_2_second", mc.Homozygote_2_second);
        image.PutText("Heterozygote_second", mc.Heterozygote_second);
        image.Put("MCauto_P", FormatFixedRounded(mc.MCauto_P, 4, 1));
        image.Put("MCauto_Q", FormatFixedRounded(mc.MCauto_Q, 4, 1));
        image.Put("MCauto_R", FormatFixedRounded(mc.MCauto_R, 4, 1));
        image.PutInt("MCauto_ChannelsAnalysis", mc.MCauto_ChannelsAnalysis);
        image.PutInt("MCauto_QualitativeChannel", mc.MCauto_QualitativeChannel);
    }
    if (kind == TestKind::SnpMelting) {
        image.PutText("Homozygote_1", mc.Homozygote_1);
        image.PutText("Homozygote_2", mc.Homozygote_2);
        image.PutText("Invalid_type", mc.Invalid_type);
        image.PutText("Heterozygote", mc.Heterozygote);
        image.PutFlag("MCauto_shift", mc.MCauto_shift);
        image.PutFlag("MCauto_validity_II", mc.MCauto_validity_II);
        // MCauto_P and MCauto_Q are formatted with (3, 1) and (4, 2) here, but both with (4, 1)
        // for SnpMeltingStandards. The same keys therefore differ in text between the two kinds,
        // and the blocks cannot share these lines.
        image.Put("MCauto_P", FormatFixedRounded(mc.MCauto_P, 3, 1));
        image.Put("MCauto_Q", FormatFixedRounded(mc.MCauto_Q, 4, 2));
        image.Put("MCauto_Amp", FormatFixedRounded(mc.MCauto_Amp, 4, 1));
        image.PutInt("MCauto_a", mc.MCauto_a);
        image.PutInt("MCauto_b", mc.MCauto_b);
        image.PutInt("MCauto_c", mc.MCauto_c);
        image.PutInt("MCauto_channel", mc.MCauto_channel);
    }
    if (IsMeltingSnpKind(kind)) {
        WriteNamesMutation(t, ctx, image);
        std::string temperatures;
        // Each temperature brings its own separating blank; the trim below removes the one left
        // after the last.
        for (double v : t.Temperature_Mutation) temperatures += FormatFixed(v, 6, 2) + " ";
        image.Put("Temperature_Mutation", TrimText(temperatures));
        image.PutFlag("Use_Difference", t.Use_Difference);
        image.PutFlag("Use_Abs", t.Use_Abs);
        image.Put("MCurve_dt", FormatFixedRounded(t.MCurve_dt, 3, 1));
        image.Put("Diff_dt", FormatFixedRounded(t.Diff_dt, 3, 1));
        image.Put("MCurve_df", FormatFixedRounded(t.MCurve_df, 3, 1));
        image.Put("Cp_melting", FormatFixedRounded(t.Cp_melting, 3, 1));
        image.PutInt("Type_MC_Analysis", t.Type_MC_Analysis);
    }
}

void WriteStandards(const TEST_INFO& t, const TestsFileContext& ctx, TestsFileImage& image) {
    // Type_Pump carries both the flag for standards and their number. Without the flag n is 0 and
    // no Standart_ key is written, whatever names and concentrations the record still holds.
    const int n = (t.Type_Pump & TypePumpStandards) ? TypePumpUsedStandards(t.Type_Pump) : 0;
    for (int j = 0; j < n; ++j) {
        const auto uj = static_cast<size_t>(j);
        // Keys count from 0 but fallback names from 1: for j = 0 an unnamed standard is stored
        // under "Standart_0" with the context's Standart_str followed by "_1" as its name.
        std::string value = TrimText(t.Name_Standart[uj]).empty() ? ctx.Texts.Standart_str + "_" + std::to_string(j + 1)
                                                                   : t.Name_Standart[uj];
        value += " ";
        // One concentration for every channel, each closed by a tab, so the position after the
        // name tells the channel. Conc_Standart is indexed by channel first and by standard
        // second.
        for (int c = 0; c < ChannelCount; ++c)
            value += FormatGeneralPD(t.Conc_Standart[static_cast<size_t>(c)][uj], 12, 6) + "\t";
        image.PutText("Standart_" + std::to_string(j), value);
    }
}

void WriteCoefficients(const TEST_INFO& t, const TestsFileContext& ctx, TestsFileImage& image) {
    // The key is left out at exactly 1.0, so its absence has to mean a coefficient of 1.
    if (t.Type_Analysis == TestKind::Quantitative && t.Coeff_HCV != 1.0)
        image.Put("Coeff_HCV", FormatGeneralPD(t.Coeff_HCV, 5, 3));
    if (t.Type_Analysis == TestKind::RelativeNorm) {
        std::string value;
        // Each number puts its blank in front, so the value begins with a blank. Unlike Coeff_HCV,
        // these numbers follow the context's decimal separator.
        for (double v : t.Coeff_CpBorder) value += " " + FormatGeneralPD(v, 4, 1, ctx.DecimalSeparator);
        image.Put("Coeff_CpBorder", value);
    }
}

// Arrays are written whole, each as one positional list; the number of border rows alone depends
// on the comments.
void WriteBiocenose(const TEST_INFO& t, TestsFileImage& image) {
    const auto& b = t.Biocenose;
    image.PutInt("Num_Biocenose", t.Num_Biocenose);
    image.Put("Index_Biocenose", FormatHexList(t.Index_Biocenose));
    // Works on a copy, so the record keeps its blanks. "A B" CR-LF "C" is stored as "A_B;C". The
    // comments below keep their blanks and have just their line breaks replaced.
    std::string names = t.Names_Biocenose;
    std::replace(names.begin(), names.end(), ' ', '_');
    image.Put("Names_Biocenose", LinesToSemicolons(names));
    image.Put("Names_Comments", LinesToSemicolons(t.Names_Comments));
    image.Put("Index_Comments", FormatHexList(t.Index_Comments));
    image.Put("Biocenose_Colors", FormatHexList(b.Biocenose_Colors));
    image.Put("Biocenose_Ni_Param", FormatFixedList(b.Biocenose_Ni_Param, 5, 1));
    image.Put("Biocenose_Ei_Param", FormatFixedList(b.Biocenose_Ei_Param, 5, 2));
    image.Put("Biocenose_Min_Param", FormatFixedList(b.Biocenose_Min_Param, 5, 1));
    image.Put("FinalFlame_Param", FormatFixedList(b.FinalFlame_Param, 5, 1));
    image.PutInt("Biocenose_Delta_Param", b.Biocenose_Delta_Param);
    image.Put("Biocenose_type_analysis", FormatIntList(b.Biocenose_type_analysis));
    // There is one row of borders more than there are comments: 3 items give rows 1 to 4. The cap
    // at BiocenoseSlots limits the index used in Borders and Border_Colors. The items are counted
    // on the joined text, the same form that goes into Names_Comments.
    const int commentLines = CountListItems(LinesToSemicolons(t.Names_Comments));
    const int rows = std::min(commentLines + 1, BiocenoseSlots);
    for (int k = 0; k < rows; ++k) {
        const auto uk = static_cast<size_t>(k);
        std::string value;
        // One row holds its borders first and then its colours in hexadecimal, without a mark
        // between the two groups; a reader has to know how many borders come first.
        for (double v : b.Borders[uk]) value += " " + FormatFixed(v, 5, 3);
        for (int32_t c : b.Border_Colors[uk]) value += " " + FormatHex(c);
        // Rows are numbered from 1 in the key. The sign "№" has a character in code page 1251, the
        // encoding of the file.
        image.Put("Biocenose_BorderColor_№" + std::to_string(k + 1), TrimText(value));
    }
    image.PutInt("Biocenose_Type", b.Biocenose_Type);
    image.PutInt("Type_MaxScale_Bio", b.Type_MaxScale_Bio);
    image.PutInt("Type_MinScale_Bio", b.Type_MinScale_Bio);
    image.Put("Max_Scale_Bio", FormatTenthsInteger(b.Max_Scale_Bio));
    image.Put("Min_Scale_Bio", FormatTenthsInteger(b.Min_Scale_Bio));
    image.Put("Level_Scale_Bio", FormatTenthsInteger(b.Level_Scale_Bio));
    image.PutFlag("auto_report", b.auto_report);
    image.PutText("lang_Comments", b.lang_Comments);
    image.Put("coef_validity", FormatFixed(b.coef_validity, 3, 1));
}

// "Count_tubes" with the number of lines, then one key per line: "Tube_n_Names" with the
// line trimmed, or prefix + n with the line as it is.
void WriteCount(const std::vector<std::string>& lines, TestsFileImage& image) {
    // Separate from WriteTubeLines because the Hpv case puts other keys between the count and the
    // lines.
    image.PutInt("Count_tubes", static_cast<long long>(lines.size()));
}

// The lines "A " and "B" give Tube_1_Names=A and Tube_2_Names=B; with the prefix "AZF_Tube_" the
// first becomes AZF_Tube_1 and keeps its blank.
void WriteTubeLines(const std::vector<std::string>& lines, TestsFileImage& image, const char* prefix = nullptr) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        if (prefix)
            image.Put(prefix + n, lines[i]);
        else
            image.Put("Tube_" + n + "_Names", TrimText(lines[i]));
    }
}

// Splits the text once, so the count and the numbered keys come from the same lines.
void WriteTubes(const std::string& tubeNames, TestsFileImage& image, const char* prefix = nullptr) {
    const auto lines = SplitLines(tubeNames);
    WriteCount(lines, image);
    WriteTubeLines(lines, image, prefix);
}

// For package parameters that the record holds as ready text: they are trimmed and passed on, not
// parsed or formatted again.
void PutTrimmed(TestsFileImage& image, std::string_view key, const std::string& text) {
    image.PutText(key, TrimText(text));
}

// Leaves a blank after the last number, and both callers pass the text on with it.
std::string Borders(std::span<const double> values) {
    std::string out;
    for (double v : values) out += FormatFixed(v, 4, 1) + " ";
    return out;
}

// A test has at most one package. Each family puts Count_tubes before its numbered tube keys; a
// kind without a package adds nothing.
void WritePackages(const TEST_INFO& t, TestsFileImage& image) {
    switch (t.Type_Analysis) {
        case TestKind::Gender:
            WriteTubes(t.Gender.Tube_Names, image);
            image.PutInt("Gender_Kplus", t.Gender.Gender_Kplus);
            image.PutInt("Gender_Kminus", t.Gender.Gender_Kminus);
            image.Put("Gender_Borders", Borders(t.Gender.Gender_Borders));
            PutTrimmed(image, "GenderPackage_color", t.Gender.GenderPackage_color);
            break;
        case TestKind::Rhd:
            WriteTubes(t.Rhd.Tube_Names, image);
            image.PutInt("RHD_Kplus", t.Rhd.RHD_Kplus);
            image.PutInt("RHD_Kminus", t.Rhd.RHD_Kminus);
            image.Put("RHD_Borders", Borders(t.Rhd.RHD_Borders));
            PutTrimmed(image, "RhdPackage_color", t.Rhd.RhdPackage_color);
            break;
        case TestKind::Immunity: {
            const auto& p = t.Immunity;
            WriteTubes(p.Tube_Names, image);
            PutTrimmed(image, "ImmunityPackage_Ni_Param", p.ImmunityPackage_Ni_Param);
            PutTrimmed(image, "ImmunityPackage_Ei_Param", p.ImmunityPackage_Ei_Param);
            PutTrimmed(image, "ImmunityPackage_Min_Param", p.ImmunityPackage_Min_Param);
            PutTrimmed(image, "ImmunityPackage_color", p.ImmunityPackage_color);
            PutTrimmed(image, "ImmunityPackage_border", p.ImmunityPackage_border);
            PutTrimmed(image, "ImmunityPackage_borderColor", p.ImmunityPackage_borderColor);
            break;
        }
        case TestKind::CpAllMy:
            WriteTubes(t.CpAllMy.Tube_Names, image);
            image.PutText("Property", t.CpAllMy.Property);
            PutTrimmed(image, "Tubes_color", t.CpAllMy.Tubes_color);
            break;
        case TestKind::QualityPackage: {
            const auto& p = t.Quality;
            WriteTubes(p.Tube_Names, image);
            image.PutFlag("QualityPackage_viewLog", p.QualityPackage_viewLog);
            PutTrimmed(image, "QualityPackage_Ni_Param", p.QualityPackage_Ni_Param);
            PutTrimmed(image, "QualityPackage_Ei_Param", p.QualityPackage_Ei_Param);
            PutTrimmed(image, "QualityPackage_Min_Param", p.QualityPackage_Min_Param);
            PutTrimmed(image, "QualityPackage_color", p.QualityPackage_color);
            break;
        }
        case TestKind::CpAll: {
            const auto& p = t.CpAll;
            WriteTubes(p.Tube_Names, image);
            // Program names are split from a text of their own and get no count key. Line i
            // belongs to tube i, so the two texts have to be kept in step.
            const auto programs = SplitLines(p.Tube_ProgNames);
            for (size_t i = 0; i < programs.size(); ++i)
                image.Put("Tube_" + std::to_string(i + 1) + "_ProgNames", TrimText(programs[i]));
            PutTrimmed(image, "CpALL_color", p.CpALL_color);
            PutTrimmed(image, "CpALL_progName", p.CpALL_progName);
            PutTrimmed(image, "CpALL_progMethod", p.CpALL_progMethod);
            PutTrimmed(image, "CpALL_property", p.CpALL_property);
            break;
        }
        case TestKind::Azf: {
            const auto& p = t.Azf;
            WriteTubes(p.Tube_Names, image, "AZF_Tube_");
            image.PutInt("Level_Result", p.Level_Result);
            image.PutInt("Level_SRY", p.Level_SRY);
            image.PutInt("Level_KBM", p.Level_KBM);
            PutTrimmed(image, "AZF_color", p.AZF_color);
            break;
        }
        case TestKind::Hpv: {
            const auto& p = t.Hpv;
            // The lines are split here and not through WriteTubes, since the norm and border keys
            // stand between Count_tubes and the HPV_Tube_ keys.
            const auto lines = SplitLines(p.Tube_Names);
            WriteCount(lines, image);
            image.PutInt("Coef_Norm", p.Coef_Norm);
            image.PutInt("Type_Result", p.Type_Result);
            image.Put("Min_Border", FormatFixed(p.Min_Border, 5, 1));
            image.PutInt("Type_Min_Border", p.Type_Min_Border);
            image.PutFlag("Sum_HPV", p.Sum_HPV);
            WriteTubeLines(lines, image, "HPV_Tube_");
            PutTrimmed(image, "HPV_Ni_Param", p.HPV_Ni_Param);
            PutTrimmed(image, "HPV_Ei_Param", p.HPV_Ei_Param);
            PutTrimmed(image, "HPV_type_analysis", p.HPV_type_analysis);
            PutTrimmed(image, "HPV_color", p.HPV_color);
            break;
        }
        // Both HLA kinds store their tubes and colours alike. HlaDq adds its melting texts and
        // five curve settings, with the same keys and formats as in the last block of
        // WriteMelting.
        case TestKind::Hla:
        case TestKind::HlaDq:
            WriteTubes(t.Hla.Tube_Names, image, "HLA_Tube_");
            image.PutText("HLA_color", t.Hla.HLA_color);
            if (t.Type_Analysis == TestKind::HlaDq) {
                image.PutText("HLA_MC", t.Hla.HLA_MC);
                image.PutText("HLA_MC_Names", t.Hla.HLA_MC_Names);
                image.PutFlag("Use_Difference", t.Use_Difference);
                image.PutFlag("Use_Abs", t.Use_Abs);
                image.Put("MCurve_dt", FormatFixedRounded(t.MCurve_dt, 3, 1));
                image.Put("Diff_dt", FormatFixedRounded(t.Diff_dt, 3, 1));
                image.Put("MCurve_df", FormatFixedRounded(t.MCurve_df, 3, 1));
            }
            break;
        default:
            break;
    }
}

}  // namespace

void WriteKindKeys(const TEST_INFO& test, const TestsFileContext& context, TestsFileImage& image) {
    WriteMelting(test, context, image);
    WriteStandards(test, context, image);
    WriteCoefficients(test, context, image);
    if (test.Type_Analysis == TestKind::Biocenose) WriteBiocenose(test, image);
    WritePackages(test, image);
}

}  // namespace lumora
