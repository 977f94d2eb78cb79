/*
 * Decides whether a key may stand in a test section. The key is folded once, then looked up among
 * the keys common to all tests, and after that either in the short multi-test list or among the
 * single-test keys and those of the test's kind. A key matches by its whole name or, for numbered
 * keys, by prefix, number in range and suffix. The lists are the only source of the answer, so a
 * key added to the file format must be added here too or it is reported as foreign.
 */
#include "testdefs/tests_file_keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"
#include "testdefs/tests_file_reader.h"

namespace lumora {

namespace {

// Keys compare without regard to the case of their Latin letters (the file's keys are Latin;
// the "№" of the border rows compares as it stands).
std::string Fold(std::string_view key) {
    std::string out(key);
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters and stay as they are; lowering them
    // singly could break the character.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The first argument must already be folded; the listed names are folded here, so they can be
// written in the file's own spelling.
bool InList(const std::string& folded, std::initializer_list<std::string_view> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return Fold(k) == folded; });
}

// prefix + n + suffix with n in first..last, written in decimal without leading zeros.
bool Numbered(const std::string& folded, std::string_view prefix, std::string_view suffix, int first, int last) {
    // Prefix and suffix are folded like the key, so callers pass them as the file spells them.
    const std::string p = Fold(prefix), s = Fold(suffix);
    // The key must be longer than prefix and suffix together, which guarantees at least one
    // character between them and keeps the two from overlapping.
    if (folded.size() <= p.size() + s.size() || folded.compare(0, p.size(), p) != 0 ||
        folded.compare(folded.size() - s.size(), s.size(), s) != 0)
        return false;
    // For "tube_12_names" with the prefix "tube_" (5) and the suffix "_names" (6), 13 - 5 - 6
    // leaves the two characters "12".
    const std::string digits = folded.substr(p.size(), folded.size() - p.size() - s.size());
    // Four digits at most keep std::stoi from overflowing. A leading zero is refused, so
    // "Tube_07_Names" is no valid key, while a single "0" passes on to the range check.
    if (digits.empty() || digits.size() > 4 || (digits.size() > 1 && digits[0] == '0')) return false;
    // Signs, blanks and letters are refused here, so std::stoi below cannot throw.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    const int n = std::stoi(digits);
    return n >= first && n <= last;
}

// These keys are accepted in multi-test and single-test sections alike, whatever the kind, the
// signature's "hash" and "no_sign" among them.
bool CommonKey(const std::string& k) {
    return InList(k, {"Name_Test", "Version_Test", "name_rus", "name_eng", "packages", "shell_version", "lib_name",
                      "lib_version", "valid_till", "progName", "reportSettings", "Multi_Test", "Manual_Test",
                      "type_standart", "ExportReport", "Change_Test", "no_sign", "hash", "verification"});
}

// Accepted for single tests of every kind, including a kind that KindKey does not know.
bool SingleTestKey(const std::string& k) {
    if (InList(k, {"Name_Program", "Text_Program", "Path_Program", "Coeff_HCV", "Coeff_CpBorder", "Type_Analysis",
                   "Method_Analysis", "Type_Fluor", "Index_Fluor", "Timed_Channels", "Name Fluor", "Type_Pump",
                   "Volume_Pump", "Preference"}))
        return true;
    // Standards and the biocenosis keys are read for every single test.
    if (Numbered(k, "Standart_", "", 0, MaxUsedStandards - 1)) return true;
    // Border rows count from 1 up to and including BiocenoseSlots, while standards count from 0,
    // hence the - 1 in their upper bound.
    if (Numbered(k, "Biocenose_BorderColor_№", "", 1, BiocenoseSlots)) return true;
    return InList(k, {"Version_Biocenose", "Num_Biocenose", "Index_Biocenose", "Names_Biocenose", "Names_Comments",
                      "Index_Comments", "Biocenose_Colors", "Biocenose_Ni_Param", "Biocenose_Ei_Param",
                      "Biocenose_Min_Param", "FinalFlame_Param", "Biocenose_Delta_Param", "Biocenose_type_analysis",
                      "Biocenose_Type", "Type_MaxScale_Bio", "Type_MinScale_Bio", "Max_Scale_Bio", "Min_Scale_Bio",
                      "Level_Scale_Bio", "auto_report", "lang_Comments", "coef_validity"});
}

// The set shared by the three SNP melting kinds. HlaDq lists the few melting keys it takes on its
// own, without the mutation names and temperatures.
bool MeltingKey(const std::string& k) {
    return InList(k, {"Names_Mutation", "Temperature_Mutation", "Use_Difference", "Use_Abs", "MCurve_dt", "Diff_dt",
                      "MCurve_df", "Cp_melting", "Type_MC_Analysis"});
}

// With an empty suffix the number runs to the end of the key, as in "AZF_Tube_3". The range is the
// fixed maximum; the section's own Count_tubes plays no part.
bool TubeKey(const std::string& k, std::string_view prefix, std::string_view suffix = {}) {
    return Numbered(k, prefix, suffix, 1, MaxPackageTubes);
}

// Expects a folded key. The same key can be valid for one kind and foreign to another:
// "Homozygote_1" passes for SnpMelting but not for SnpMeltingEarly, so the kind must be known
// before the keys are checked.
bool KindKey(const std::string& k, int32_t kind) {
    switch (kind) {
        case TestKind::SnpTwoDyes: return InList(k, {"Names_Mutation", "Level1_Mutation", "Level2_Mutation"});
        case TestKind::SnpMelting:
            return MeltingKey(k) || InList(k, {"Homozygote_1", "Homozygote_2", "Invalid_type", "Heterozygote",
                                               "MCauto_a", "MCauto_b", "MCauto_c", "MCauto_validity_II",
                                               "MCauto_shift", "MCauto_channel", "MCauto_P", "MCauto_Q",
                                               "MCauto_Amp"});
        case TestKind::SnpMeltingStandards:
            return MeltingKey(k) ||
                   InList(k, {"Homozygote_1", "Homozygote_2", "Heterozygote", "Homozygote_1_second",
                              "Homozygote_2_second", "Heterozygote_second", "MCauto_ChannelsAnalysis",
                              "MCauto_QualitativeChannel", "MCauto_P", "MCauto_Q", "MCauto_R"});
        case TestKind::SnpMeltingEarly: return MeltingKey(k);
        case TestKind::Gender:
            return TubeKey(k, "Tube_", "_Names") ||
                   InList(k, {"Count_tubes", "Gender_Borders", "Gender_Kplus", "Gender_Kminus", "GenderPackage_color"});
        case TestKind::Rhd:
            return TubeKey(k, "Tube_", "_Names") ||
                   InList(k, {"Count_tubes", "RHD_Borders", "RHD_Kplus", "RHD_Kminus", "RhdPackage_color"});
        case TestKind::Immunity:
            return TubeKey(k, "Tube_", "_Names") ||
                   InList(k, {"Count_tubes", "ImmunityPackage_Ni_Param", "ImmunityPackage_Ei_Param",
                              "ImmunityPackage_Min_Param", "ImmunityPackage_color", "ImmunityPackage_border",
                              "ImmunityPackage_borderColor"});
        // "Tube_3_ProgNames" needs a pattern of its own: it ends in "gNames", so the "_Names"
        // suffix does not match it.
        case TestKind::CpAll:
            return TubeKey(k, "Tube_", "_Names") || TubeKey(k, "Tube_", "_ProgNames") ||
                   InList(k, {"Count_tubes", "CpALL_color", "CpALL_progName", "CpALL_progMethod", "CpALL_property"});
        case TestKind::CpAllMy:
            return TubeKey(k, "Tube_", "_Names") || InList(k, {"Count_tubes", "Property", "Tubes_color"});
        case TestKind::QualityPackage:
            return TubeKey(k, "Tube_", "_Names") ||
                   InList(k, {"Count_tubes", "QualityPackage_viewLog", "QualityPackage_Ni_Param",
                              "QualityPackage_Ei_Param", "QualityPackage_Min_Param", "QualityPackage_color"});
        // Here the kind's name is part of the prefix and nothing follows the number, so the
        // "Tube_3_Names" form of the other packages is refused.
        case TestKind::Azf:
            return TubeKey(k, "AZF_Tube_") ||
                   InList(k, {"Count_tubes", "Level_Result", "Level_SRY", "Level_KBM", "AZF_color"});
        case TestKind::Hpv:
            return TubeKey(k, "HPV_Tube_") ||
                   InList(k, {"Count_tubes", "Type_Result", "Coef_Norm", "Min_Border", "Type_Min_Border", "Sum_HPV",
                              "HPV_Ni_Param", "HPV_Ei_Param", "HPV_type_analysis", "HPV_color"});
        case TestKind::Hla: return TubeKey(k, "HLA_Tube_") || InList(k, {"Count_tubes", "HLA_color"});
        case TestKind::HlaDq:
            return TubeKey(k, "HLA_Tube_") ||
                   InList(k, {"Count_tubes", "HLA_color", "HLA_MC", "HLA_MC_Names", "Use_Difference", "Use_Abs",
                              "MCurve_dt", "Diff_dt", "MCurve_df"});
        // A kind without a case adds no keys; its section is limited to the common and single-test
        // ones.
        default: return false;
    }
}

}  // namespace

// The key is folded here once because the helpers below expect it folded. A multi-test returns
// before the single-test lists are consulted, so kind has no effect on it, and Name_Program and
// Text_Program have to be named again in its own list.
bool IsTestSectionKey(std::string_view key, bool multiTest, int32_t kind) {
    const std::string k = Fold(key);
    if (CommonKey(k)) return true;
    if (multiTest) return InList(k, {"Multi_Text", "Type_MultiTest", "Name_Program", "Text_Program"});
    return SingleTestKey(k) || KindKey(k, kind);
}

}  // namespace lumora
