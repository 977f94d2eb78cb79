/*
 * Fills one test entry with the values that depend on the kind of test. Four readers work in a
 * fixed order on the same TEST_INFO: melting, standards, biocenosis, packages. They choose what to
 * read by Type_Analysis and Type_Pump, which must already be set, and the last two may then
 * overwrite Type_Pump and Type_Fluor. For the biocenosis kind and the package kinds the used
 * channels are worked out from index words or tube names, not taken from the entry as it came.
 * Missing keys fall back to defaults, while a tube count out of range throws.
 */
#include "testdefs/tests_file_reader_kinds.h"

#include <algorithm>
#include <array>

#include "platform/codepage.h"
#include "shell/text_lines.h"
#include "testdefs/tests_file_reader.h"

namespace lumora {

namespace {

// Words of a raw value, decoded.
void ReadNamesMutation(const IniSectionView& s, const ProtocolTexts& texts, TEST_INFO& t) {
    // Only a value from the file is decoded from 1251; the fallback text is used as it is. The
    // result stays in a local string because the words are views into it. Words after the second
    // are ignored, and a missing word gives an empty name.
    const std::string_view* raw = s.Raw("Names_Mutation");
    const std::string value = raw ? platform::Cp1251ToUtf8(*raw) : texts.Variant_1_str + " " + texts.Variant_2_str;
    const auto words = SplitWords(value);
    t.Names_Mutation[0] = words.size() > 0 ? std::string(words[0]) : std::string();
    t.Names_Mutation[1] = words.size() > 1 ? std::string(words[1]) : std::string();
}

// MCurve_dt, Diff_dt, MCurve_df: 0 or no number gives the default.
double ReadNonZero(const IniSectionView& s, std::string_view key, double def) {
    const double v = s.Float(key, def);
    // Float already covers a missing or unreadable number, so this test is for a zero written in
    // the file. A negative number is kept.
    return v == 0.0 ? def : v;
}

// Used for the melting SNP kinds and again for HlaDq in ReadPackages, so a changed default here
// affects both.
void ReadMeltingSteps(const IniSectionView& s, TEST_INFO& t) {
    t.Use_Difference = s.Bool("Use_Difference", false);
    t.Use_Abs = s.Bool("Use_Abs", true);
    t.MCurve_dt = ReadNonZero(s, "MCurve_dt", 1.5);
    t.Diff_dt = ReadNonZero(s, "Diff_dt", 1.5);
    t.MCurve_df = ReadNonZero(s, "MCurve_df", 5.0);
}

// Type_Analysis decides which blocks run, and fields of the other kinds are left as they were in
// the entry.
void ReadMelting(const IniSectionView& s, const ProtocolTexts& texts, TEST_INFO& t) {
    const int32_t kind = t.Type_Analysis;
    auto& mc = t.MeltCurve;
    if (kind == TestKind::SnpTwoDyes) {
        ReadNamesMutation(s, texts, t);
        // The last argument also accepts a decimal comma, so "2,5" is read as 2.5.
        t.Level1_Mutation = s.Float("Level1_Mutation", 2.0, true);
        t.Level2_Mutation = s.Float("Level2_Mutation", 5.0, true);
    }
    // This kind and SnpMelting below share several MeltCurve fields but not their defaults:
    // MCauto_P falls back to 0.4 here and to 0.7 there, MCauto_Q to 0.3 and to 0.03. The two
    // blocks can't be merged without keeping that difference.
    if (kind == TestKind::SnpMeltingStandards) {
        mc.Homozygote_1 = s.Text("Homozygote_1", "");
        mc.Homozygote_2 = s.Text("Homozygote_2", "");
        mc.Heterozygote = s.Text("Heterozygote", "");
        mc.Homozygote_1_second = s.Text("Homozygote_1_second", "");
        mc.Homozygote_2_second = s.Text("Homozygote_2_second", "");
        mc.Heterozygote_second = s.Text("Heterozygote_second", "");
        mc.MCauto_ChannelsAnalysis = s.Integer("MCauto_ChannelsAnalysis", 3);
        mc.MCauto_QualitativeChannel = s.Integer("MCauto_QualitativeChannel", 0);
        mc.MCauto_P = s.Float("MCauto_P", 0.4);
        mc.MCauto_Q = s.Float("MCauto_Q", 0.3);
        mc.MCauto_R = s.Float("MCauto_R", 0.6);
    }
    if (kind == TestKind::SnpMelting) {
        mc.Homozygote_1 = s.Text("Homozygote_1", "");
        mc.Homozygote_2 = s.Text("Homozygote_2", "");
        mc.Invalid_type = s.Text("Invalid_type", "");
        mc.Heterozygote = s.Text("Heterozygote", "");
        mc.MCauto_a = s.Integer("MCauto_a", 10);
        mc.MCauto_b = s.Integer("MCauto_b", 700);
        mc.MCauto_c = s.Integer("MCauto_c", 200);
        mc.MCauto_validity_II = s.Bool("MCauto_validity_II", false);
        mc.MCauto_shift = s.Bool("MCauto_shift", false);
        mc.MCauto_channel = s.Integer("MCauto_channel", 0);
        mc.MCauto_P = s.Float("MCauto_P", 0.7);
        mc.MCauto_Q = s.Float("MCauto_Q", 0.03);
        mc.MCauto_Amp = s.Float("MCauto_Amp", -1000.0);
    }
    if (IsMeltingSnpKind(kind)) {
        ReadNamesMutation(s, texts, t);
        const std::string_view* raw = s.Raw("Temperature_Mutation");
        static const std::array<double, 6> minusOne = {-1, -1, -1, -1, -1, -1};
        // A short list is filled up with -1, so "60 x" gives 60, -1, -1 and so on: an unreadable
        // word keeps its position and takes the default. The defaults cover six entries;
        // ReadDoubleList would give 0 to an entry past them.
        ReadDoubleList(raw ? *raw : "-1 -1 -1 -1 -1 -1 ", t.Temperature_Mutation, minusOne);
        ReadMeltingSteps(s, t);
        t.Cp_melting = s.Float("Cp_melting", 0.0);
        t.Type_MC_Analysis = s.Integer("Type_MC_Analysis", 0);
    }
}

// The number of standards follows from Type_Pump as the common keys left it, so this must run
// before ReadBiocenose and ReadPackages, which can replace Type_Pump.
void ReadStandards(const IniSectionView& s, TEST_INFO& t) {
    const int n = TypePumpUsedStandards(t.Type_Pump);
    for (int j = 0; j < n; ++j) {
        const std::string key = "Standart_" + std::to_string(j);
        const auto uj = static_cast<size_t>(j);
        const std::string_view* raw = s.Raw(key);
        // Zeroed for each standard, so a missing key stores zero concentrations in its column
        // instead of those of the standard before.
        std::array<double, ChannelCount> conc{};
        if (raw) {
            // The value is a name followed by one concentration per channel: "A 100 50" gives the
            // name A, 100 for channel 0, 50 for channel 1 and 0 for the rest. The name is cut off
            // as raw bytes before decoding, so its size is the right offset into the raw value.
            const std::string_view name = FirstWord(*raw);
            t.Name_Standart[uj] = platform::Cp1251ToUtf8(name);
            ReadDoubleList(raw->substr(name.size()), conc, {});
        } else {
            // The fallback name is the key with a zero added: "Standart_00" for the first
            // standard, "Standart_10" for the second.
            t.Name_Standart[uj] = key + "0";
        }
        // Conc_Standart is indexed by channel first and standard second, so the row just read is
        // stored as a column.
        for (int c = 0; c < ChannelCount; ++c) t.Conc_Standart[static_cast<size_t>(c)][uj] = conc[static_cast<size_t>(c)];
    }
}

// Reads the biocenosis keys whatever the kind of test; only the block at the end, which replaces
// Type_Pump and Type_Fluor, is limited to the Biocenose kind.
void ReadBiocenose(const IniSectionView& s, const ProtocolTexts& texts, TEST_INFO& t) {
    auto& b = t.Biocenose;
    b.Version_Biocenose = s.Integer("Version_Biocenose", 0);
    t.Num_Biocenose = s.Integer("Num_Biocenose", 0);
    // A missing key gives an empty list, and the list readers then set each entry to its default,
    // so nothing stale stays in these arrays.
    const auto list = [&s](std::string_view key) {
        const std::string_view* raw = s.Raw(key);
        return raw ? *raw : std::string_view();
    };
    ReadIntList(list("Index_Biocenose"), ListItem::Hex, t.Index_Biocenose, 0);
    // A key that is present but empty gives empty names here, whereas Names_Comments below falls
    // back to the default text when its value is blank.
    if (s.Has("Names_Biocenose"))
    {
        t.Names_Biocenose = SemicolonsToLines(s.Text("Names_Biocenose", ""));
        // Replaces spaces after the split into lines, so "A b;C" becomes the lines "A_b" and "C".
        // The default names do not pass through this step.
        std::replace(t.Names_Biocenose.begin(), t.Names_Biocenose.end(), ' ', '_');
    }
    else
        t.Names_Biocenose = texts.BiocenoseNames_str;
    const std::string_view* comments = s.Raw("Names_Comments");
    if (comments && !TrimText(*comments).empty())
        t.Names_Comments = SemicolonsToLines(s.Text("Names_Comments", ""));
    else
        t.Names_Comments = texts.BiocenoseComments_str;
    ReadIntList(list("Index_Comments"), ListItem::Hex, t.Index_Comments, 0);
    ReadIntList(list("Biocenose_Colors"), ListItem::Hex, b.Biocenose_Colors, 0xFF);
    ReadDoubleList(list("Biocenose_Ni_Param"), b.Biocenose_Ni_Param, {});
    ReadDoubleList(list("Biocenose_Ei_Param"), b.Biocenose_Ei_Param, {});
    ReadDoubleList(list("Biocenose_Min_Param"), b.Biocenose_Min_Param, {});
    ReadDoubleList(list("FinalFlame_Param"), b.FinalFlame_Param, {});
    b.Biocenose_Delta_Param = s.Integer("Biocenose_Delta_Param", 15);
    ReadIntList(list("Biocenose_type_analysis"), ListItem::Integer, b.Biocenose_type_analysis, 0);

    // One row more than there are comment lines, up to BiocenoseSlots: three lines give rows 1 to
    // 4. The count depends on Names_Comments, which must be set before this point. Later rows are
    // not touched.
    const int rows = std::min<int>(static_cast<int>(SplitLines(t.Names_Comments).size()) + 1, BiocenoseSlots);
    for (int k = 1; k <= rows; ++k) {
        auto& values = b.Borders[static_cast<size_t>(k - 1)];
        auto& colors = b.Border_Colors[static_cast<size_t>(k - 1)];
        values = DefaultBorderValues;
        colors = DefaultBorderColors;
        // A row holds BorderColumns decimal borders followed by as many hex colors. The defaults
        // are set first, so a short row or an unreadable word leaves the default in its position,
        // and a row may give the borders alone.
        if (const std::string_view* raw = s.Raw(BorderRowKey(k))) {
            const auto words = SplitWords(*raw);
            for (size_t i = 0; i < BorderColumns && i < words.size(); ++i)
                values[i] = ScanDecimalItem(words[i]).value_or(DefaultBorderValues[i]);
            for (size_t i = 0; i < BorderColumns && BorderColumns + i < words.size(); ++i)
                colors[i] = ScanIntItem(words[BorderColumns + i], ListItem::Hex).value_or(DefaultBorderColors[i]);
        }
        // Keeps the seventh value from falling below the sixth, for default rows as well: 30 in
        // values[5] and 20 in values[6] make values[6] 30.
        values[6] = std::max(values[5], values[6]);
    }

    b.Biocenose_Type = s.Integer("Biocenose_Type", 0);
    b.Type_MaxScale_Bio = s.Integer("Type_MaxScale_Bio", 0);
    b.Type_MinScale_Bio = s.Integer("Type_MinScale_Bio", 0);
    // The file holds the scale in tenths as whole numbers: 90 becomes 9.0 and 15 becomes 1.5.
    // Dividing by 10.0 rather than 10 keeps the fraction.
    b.Max_Scale_Bio = s.Integer("Max_Scale_Bio", 90) / 10.0;
    b.Min_Scale_Bio = s.Integer("Min_Scale_Bio", 30) / 10.0;
    b.Level_Scale_Bio = s.Integer("Level_Scale_Bio", 15) / 10.0;
    b.auto_report = s.Bool("auto_report", false);
    b.lang_Comments = s.Text("lang_Comments", "rus");
    b.coef_validity = s.Float("coef_validity", 2.4);

    // Each index word carries one byte per channel, channel 0 in the lowest. A channel is marked
    // as used when its byte is nonzero in at least one word: 0x00000100 marks channel 1. The inner
    // loop stops at the first such word. Type_Fluor starts from 0, so its earlier value is
    // dropped.
    if (t.Type_Analysis == TestKind::Biocenose) {
        t.Type_Pump = TypePumpSamples;
        t.Type_Fluor = 0;
        for (int c = 0; c < 4; ++c)
            for (int32_t word : t.Index_Biocenose)
                if ((static_cast<uint32_t>(word) >> (8 * c)) & 0xFF) {
                    t.Type_Fluor = SetChannelNibble(t.Type_Fluor, c, 1);
                    break;
                }
    }
}

// Reader of the tube lists of one package.
class TubeReader {
public:
    // The section, its name and the entry are held by reference and must outlive the reader; it is
    // meant as a local of ReadPackages.
    TubeReader(const IniSectionView& s, const std::string& sectionName, TEST_INFO& t)
        : s_(s), sectionName_(sectionName), t_(t) {}

    // A missing or unreadable count is 0 tubes. The range is checked before a loop uses the
    // number, so a damaged count can't make the tube lists grow without limit.
    int Count() const {
        const int32_t n = s_.Integer("Count_tubes", 0);
        if (n < 0 || n > MaxPackageTubes)
            throw TestsFileError("section [" + sectionName_ + "], key \"Count_tubes\": " + std::to_string(n) +
                                 " tubes is outside 0.." + std::to_string(MaxPackageTubes));
        return n;
    }

    // Appends the value of the key as a tube line and marks its used channels.
    void Tube(const std::string& key, std::string& tubeNames, int channels) {
        const std::string_view* raw = s_.Raw(key);
        const std::string value = raw ? platform::Cp1251ToUtf8(*raw) : std::string();
        // A missing key still adds an empty line, which keeps line i of the list equal to tube i.
        tubeNames += value;
        tubeNames += "\r\n";
        size_t start = 0;
        // Names are separated by semicolons, one per channel, and an empty name or "-" means the
        // channel is not used: "A;-;B" marks channels 0 and 2. Marks are only added, so after
        // several tubes Type_Fluor holds the channels used by at least one of them.
        for (int c = 0; c < channels; ++c) {
            const size_t end = value.find(';', start);
            const std::string name = TrimText(std::string_view(value).substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (!name.empty() && name != "-") t_.Type_Fluor = SetChannelNibble(t_.Type_Fluor, c, 1);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }

    void Tubes(int n, const std::string& prefix, const std::string& suffix, std::string& tubeNames, int channels = 4) {
        // Tubes are numbered from 1 in the keys: prefix "Tube_" and suffix "_Names" give
        // "Tube_1_Names" first.
        for (int i = 1; i <= n; ++i) Tube(prefix + std::to_string(i) + suffix, tubeNames, channels);
    }

private:
    const IniSectionView& s_;
    const std::string& sectionName_;
    TEST_INFO& t_;
};

// Packs both control counts into a Type_Pump value, four bits each: 3 and 1 give 0x0130000D. The
// mask keeps a larger count from spilling into the neighbouring bits, but only its low four bits
// survive, so 17 is stored as 1.
int32_t ControlCounts(int32_t kplus, int32_t kminus) {
    return static_cast<int32_t>(13u | ((static_cast<uint32_t>(kplus) & 0xF) << 20) |
                                ((static_cast<uint32_t>(kminus) & 0xF) << 24));
}

void ReadPackages(const IniSectionView& s, const std::string& sectionName, TEST_INFO& t) {
    // Runs before the kind is checked, so tests that are not packages get the neutral values too.
    SetNeutralPackageValues(t);
    const int32_t kind = t.Type_Analysis;
    if (!IsPackageKind(kind)) return;
    // Channels are collected anew from the tube names, so the value from the common keys must be
    // cleared first. Type_Pump gets a general value that Gender, Rhd and CpAll replace in their
    // cases.
    t.Type_Fluor = 0;
    t.Type_Pump = TypePumpSamples;
    TubeReader tubes(s, sectionName, t);
    auto list = [&s](std::string_view key, std::string_view def) {
        const std::string_view* raw = s.Raw(key);
        return raw ? *raw : def;
    };
    switch (kind) {
        case TestKind::Gender: {
            auto& p = t.Gender;
            p.Count_tubes = tubes.Count();
            ReadDoubleList(list("Gender_Borders", "35 37"), p.Gender_Borders, {});
            p.Gender_Kplus = s.Integer("Gender_Kplus", 3);
            p.Gender_Kminus = s.Integer("Gender_Kminus", 1);
            tubes.Tubes(p.Count_tubes, "Tube_", "_Names", p.Tube_Names);
            p.GenderPackage_color = s.Text("GenderPackage_color", "");
            // Built from the stored counts, so it has to follow the reading of both control keys.
            t.Type_Pump = ControlCounts(p.Gender_Kplus, p.Gender_Kminus);
            break;
        }
        case TestKind::Rhd: {
            auto& p = t.Rhd;
            p.Count_tubes = tubes.Count();
            ReadDoubleList(list("RHD_Borders", "41 35 41 2 1"), p.RHD_Borders, {});
            p.RHD_Kplus = s.Integer("RHD_Kplus", 3);
            p.RHD_Kminus = s.Integer("RHD_Kminus", 1);
            tubes.Tubes(p.Count_tubes, "Tube_", "_Names", p.Tube_Names);
            p.RhdPackage_color = s.Text("RhdPackage_color", "");
            t.Type_Pump = ControlCounts(p.RHD_Kplus, p.RHD_Kminus);
            break;
        }
        case TestKind::Immunity: {
            auto& p = t.Immunity;
            p.Count_tubes = tubes.Count();
            tubes.Tubes(p.Count_tubes, "Tube_", "_Names", p.Tube_Names);
            p.ImmunityPackage_Ni_Param = s.Text("ImmunityPackage_Ni_Param", "");
            p.ImmunityPackage_Ei_Param = s.Text("ImmunityPackage_Ei_Param", "");
            p.ImmunityPackage_Min_Param = s.Text("ImmunityPackage_Min_Param", "");
            p.ImmunityPackage_color = s.Text("ImmunityPackage_color", "");
            p.ImmunityPackage_border = s.Text("ImmunityPackage_border", DefaultImmunityBorder);
            p.ImmunityPackage_borderColor = s.Text("ImmunityPackage_borderColor", "");
            break;
        }
        case TestKind::CpAll: {
            auto& p = t.CpAll;
            p.Count_tubes = tubes.Count();
            // Program names and tube names grow by one line per tube in the same pass, so the same
            // line number in both lists belongs to the same tube. Unlike the other packages, which
            // look at four channels, this one looks at ChannelCount.
            for (int i = 1; i <= p.Count_tubes; ++i) {
                const std::string n = std::to_string(i);
                p.Tube_ProgNames += s.Text("Tube_" + n + "_ProgNames", "") + "\r\n";
                tubes.Tube("Tube_" + n + "_Names", p.Tube_Names, ChannelCount);
            }
            p.CpALL_color = s.Text("CpALL_color", "");
            p.CpALL_progName = s.Text("CpALL_progName", "");
            p.CpALL_progMethod = s.Text("CpALL_progMethod", "");
            p.CpALL_property = s.Text("CpALL_property", "");
            // The only package kind that takes Type_Pump from the file, with 1 when the key is
            // missing.
            t.Type_Pump = s.Integer("Type_Pump", 1);
            break;
        }
        case TestKind::CpAllMy: {
            auto& p = t.CpAllMy;
            p.Count_tubes = tubes.Count();
            p.Property = s.Text("Property", "");
            tubes.Tubes(p.Count_tubes, "Tube_", "_Names", p.Tube_Names);
            p.Tubes_color = s.Text("Tubes_color", "");
            break;
        }
        case TestKind::QualityPackage: {
            auto& p = t.Quality;
            p.Count_tubes = tubes.Count();
            tubes.Tubes(p.Count_tubes, "Tube_", "_Names", p.Tube_Names);
            p.QualityPackage_viewLog = s.Bool("QualityPackage_viewLog", false);
            p.QualityPackage_Ni_Param = s.Text("QualityPackage_Ni_Param", "");
            p.QualityPackage_Ei_Param = s.Text("QualityPackage_Ei_Param", "");
            p.QualityPackage_Min_Param = s.Text("QualityPackage_Min_Param", "");
            p.QualityPackage_color = s.Text("QualityPackage_color", "");
            break;
        }
        case TestKind::Azf: {
            auto& p = t.Azf;
            p.Count_tubes = tubes.Count();
            tubes.Tubes(p.Count_tubes, "AZF_Tube_", "", p.Tube_Names);
            p.Level_Result = s.Integer("Level_Result", 37);
            p.Level_SRY = s.Integer("Level_SRY", 37);
            p.Level_KBM = s.Integer("Level_KBM", 32);
            p.AZF_color = s.Text("AZF_color", "");
            break;
        }
        case TestKind::Hpv: {
            auto& p = t.Hpv;
            p.Count_tubes = tubes.Count();
            p.Type_Result = s.Integer("Type_Result", 0);
            p.Coef_Norm = s.Integer("Coef_Norm", 0);
            p.Min_Border = s.Float("Min_Border", 0.0, true);
            p.Type_Min_Border = s.Integer("Type_Min_Border", 0);
            p.Sum_HPV = s.Bool("Sum_HPV", false);
            tubes.Tubes(p.Count_tubes, "HPV_Tube_", "", p.Tube_Names);
            p.HPV_Ni_Param = s.Text("HPV_Ni_Param", "");
            p.HPV_Ei_Param = s.Text("HPV_Ei_Param", "");
            p.HPV_type_analysis = s.Text("HPV_type_analysis", "");
            p.HPV_color = s.Text("HPV_color", "");
            break;
        }
        // Both kinds share the Hla record and its tube keys; HlaDq adds the melting texts and
        // steps.
        case TestKind::Hla:
        case TestKind::HlaDq: {
            auto& p = t.Hla;
            p.Count_tubes = tubes.Count();
            tubes.Tubes(p.Count_tubes, "HLA_Tube_", "", p.Tube_Names);
            p.HLA_color = s.Text("HLA_color", "");
            if (kind == TestKind::HlaDq) {
                p.HLA_MC = s.Text("HLA_MC", "");
                p.HLA_MC_Names = s.Text("HLA_MC_Names", "");
                ReadMeltingSteps(s, t);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace

// The sign is written as its single 1251 byte because keys are compared as raw file bytes; a UTF-8
// form would never match. The row is joined at run time, as digits inside the literal would be
// taken into the hex escape.
std::string BorderRowKey(int row) { return "Biocenose_BorderColor_\xB9" + std::to_string(row); }

// The order matters: ReadStandards needs the Type_Pump of the common keys, which the two later
// steps may replace.
void ReadKindKeys(const IniSectionView& section, const std::string& sectionName, const ProtocolTexts& texts,
                  TEST_INFO& test) {
    ReadMelting(section, texts, test);
    ReadStandards(section, test);
    ReadBiocenose(section, texts, test);
    ReadPackages(section, sectionName, test);
}

}  // namespace lumora
