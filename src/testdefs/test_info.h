// The test (assay) record TEST_INFO with its per-family settings records, the program-wide
// test table Test_Table and its count Count_Test, and the report-form records of the file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumora {

// Every limit that counts tests is 384; tube tables have room for 384 wells.
inline constexpr int MaxTests = 384;
inline constexpr int MaxStandards = 384;      // room in the record
inline constexpr int MaxUsedStandards = 96;   // standards the file and the protocol use
inline constexpr int ChannelCount = 5;        // Fam, Hex, Rox, Cy5, Cy5.5
inline constexpr int BiocenoseRows = 24;
inline constexpr int BiocenoseSlots = 96;
inline constexpr int BorderColumns = 16;

// The test's own copy of the nine analysis parameters the program also keeps as global
// defaults (same names, same order).
struct TestPreference {
    int32_t Leng_LinFitting = 0;
    int32_t Depth_CheckLinFit = 0;
    int32_t Criteria_PCR = 0;
    int32_t CoefThreshold_Default = 0;
    int32_t Num_Exp_Fit = 0;
    bool Sts_AmplNorm = false;
    bool View_CalibrationData_Analysis = false;
    int32_t Threshold_PositiveResult = 0;
    int32_t Threshold_ValidityResult = 0;
    bool operator==(const TestPreference&) const = default;
};

// Biocenosis report settings.
struct BIOCENOSE_PREFERENCE {
    std::array<int32_t, BiocenoseRows> Biocenose_Colors{};  // 0xBBGGRR per row
    int32_t Type_MaxScale_Bio = 0;
    int32_t Type_MinScale_Bio = 0;
    double Max_Scale_Bio = 0.0;    // the file holds tenths
    double Min_Scale_Bio = 0.0;
    double Level_Scale_Bio = 0.0;
    std::array<double, 2> Extra_Scale_Bio{};  // carried only by result files
    std::array<double, BiocenoseSlots> Biocenose_Ni_Param{};
    std::array<double, BiocenoseSlots> Biocenose_Ei_Param{};
    std::array<double, BiocenoseSlots> Biocenose_Min_Param{};
    std::array<double, BiocenoseSlots> FinalFlame_Param{};
    int32_t Biocenose_Delta_Param = 0;
    std::array<int32_t, BiocenoseSlots> Biocenose_type_analysis{};
    std::array<std::array<int32_t, BorderColumns>, BiocenoseSlots> Border_Colors{};
    std::array<std::array<double, BorderColumns>, BiocenoseSlots> Borders{};
    int32_t Version_Biocenose = 0;
    std::string lang_Comments;
    bool auto_report = false;
    bool Auto_CBMO = false;  // carried only by result files
    double coef_validity = 0.0;
    int32_t Biocenose_Type = 0;
    bool operator==(const BIOCENOSE_PREFERENCE&) const = default;
};

// Family packages. Tube_Names holds one CR-LF terminated line per tube, the tube's
// per-channel names separated by ";" as the file stores them.
struct Gender_Package {
    std::string Tube_Names;
    int32_t Count_tubes = 0;
    std::string GenderPackage_color;
    std::array<double, 2> Gender_Borders{};
    int32_t Gender_Kplus = 0;
    int32_t Gender_Kminus = 0;
    bool operator==(const Gender_Package&) const = default;
};

struct RHD_Package {
    std::string Tube_Names;
    int32_t Count_tubes = 0;
    std::string RhdPackage_color;
    std::array<double, 5> RHD_Borders{};
    int32_t RHD_Kplus = 0;
    int32_t RHD_Kminus = 0;
    bool operator==(const RHD_Package&) const = default;
};

struct Quality_Package {
    std::string Tube_Names;
    int32_t Count_tubes = 0;
    std::string QualityPackage_color;
    bool QualityPackage_viewLog = false;
    std::string QualityPackage_Ni_Param;
    std::string QualityPackage_Ei_Param;
    std::string QualityPackage_Min_Param;
    bool operator==(const Quality_Package&) const = default;
};

struct HPV_Package {
    std::string Tube_Names;
    int32_t Count_tubes = 0;
    std::string HPV_Ni_Param;
    std::string HPV_Ei_Param;
    std::string HPV_type_analysis;
    std::string HPV_color;
    int32_t Type_Result = 0;
    int32_t Coef_Norm = 0;
    double Min_Border = 0.0;
    int32_t Type_Min_Border = 0;
    bool Sum_HPV = false;
    bool operator==(const HPV_Package&) const = default;
};

struct HLA_Package {
    std::string Tube_Names;
    int32_t Count_tubes = 0;
    std::string HLA_MC;
    std::string HLA_MC_Names;
    std::string HLA_color;
    bool operator==(const HLA_Package&) const = default;
};

struct AZF_Package {
    std::string Tube_Names;
    std::string AZF_color;
    int32_t Count_tubes = 0;
    int32_t Level_Result = 0;
    int32_t Level_SRY = 0;
    int32_t Level_KBM = 0;
    bool operator==(const AZF_Package&) const = default;
};

struct Immunity_Package {
    std::string Tube_Names;
    int32_t Count_tubes = 0;
    std::string ImmunityPackage_color;
    std::string ImmunityPackage_Ni_Param;
    std::string ImmunityPackage_Ei_Param;
    std::string ImmunityPackage_Min_Param;
    std::string ImmunityPackage_border;
    std::string ImmunityPackage_borderColor;
    bool operator==(const Immunity_Package&) const = default;
};

struct CPALL_Package {
    std::string Tube_Names;
    std::string Tube_ProgNames;  // one program name per tube, CR-LF terminated lines
    int32_t Count_tubes = 0;
    std::string CpALL_color;
    std::string CpALL_progMethod;
    std::string CpALL_progName;
    std::string CpALL_property;
    bool operator==(const CPALL_Package&) const = default;
};

struct CPALL_My_Package {
    std::string Tube_Names;
    int32_t Count_tubes = 0;
    std::string Tubes_color;
    std::string Property;  // settings text of the own Cp_All analysis
    // Melting settings carried only by result files.
    std::string Tmax;
    bool use_abs = false;
    bool use_difference = false;
    double mc_dt = 0.0;
    double diff_dt = 0.0;
    double mc_df = 0.0;
    int32_t use_ic = 0;
    double value_ic = 0.0;
    bool operator==(const CPALL_My_Package&) const = default;
};

// Automatic melting-curve analysis (kinds 0x300 and 0x310).
struct MeltCurve_auto {
    std::string Homozygote_1;
    std::string Homozygote_2;
    std::string Invalid_type;
    std::string Heterozygote;
    std::string Homozygote_1_second;
    std::string Homozygote_2_second;
    std::string Heterozygote_second;
    double MCauto_P = 0.0;
    double MCauto_Q = 0.0;
    int32_t MCauto_a = 0;
    int32_t MCauto_b = 0;
    int32_t MCauto_c = 0;
    bool MCauto_validity_II = false;
    bool MCauto_shift = false;
    double MCauto_Amp = 0.0;
    int32_t MCauto_channel = 0;
    double MCauto_R = 0.0;
    int32_t MCauto_ChannelsAnalysis = 0;
    int32_t MCauto_QualitativeChannel = 0;
    bool operator==(const MeltCurve_auto&) const = default;
};

// One test. Texts are UTF-8 in memory (the file holds code page 1251); multi-line texts use
// CR-LF. Nibble words carry channel c in bits 4c..4c+3. A default-constructed record is the
// zero-filled record of the program's start (every text empty, every number zero).
struct TEST_INFO {
    std::string Name_Test;
    int32_t Type_Analysis = 0;  // the test's TestKind
    int32_t Method_Analysis = 0;
    bool Change_Test = false;
    int32_t Volume_Pump = 0;
    int32_t Fam_Role = 0;  // add-tube dialog only
    int32_t Hex_Role = 0;  // add-tube dialog only
    int32_t Type_Fluor = 0;      // roles: 1 target, 2 internal control, else unused
    std::array<std::string, ChannelCount> Name_Fluor;  // derived from Index_Fluor
    int32_t Index_Fluor = 0;     // nibble n >= 1 selects Dye_Names[c][n-1], 0 entry 0
    int32_t Timed_Channels = 0;  // nibble 1 = measured during the run
    std::array<std::array<double, MaxStandards>, ChannelCount> Conc_Standart{};  // [c][j]
    std::array<std::string, MaxStandards> Name_Standart;
    std::array<std::string, 5> Names_Mutation;  // entries 0 and 1: the two variants
    double Level1_Mutation = 0.0;
    double Level2_Mutation = 0.0;
    std::array<double, 6> Temperature_Mutation{};
    bool Use_Difference = false;
    double Diff_dt = 0.0;
    bool Use_Abs = false;
    double MCurve_dt = 0.0;
    double MCurve_df = 0.0;
    double Cp_melting = 0.0;
    int32_t Type_MC_Analysis = 0;
    int32_t Type_Pump = 0;  // tube kinds and counts (see TypePump* helpers)
    std::string Manual_Test;
    std::string Name_Program;  // "..." = none
    std::string Text_Program;  // program commands joined by ";"
    bool Multi_Test = false;
    std::string Multi_Text;    // member list, one entry per CR-LF line
    int32_t Type_MultiTest = 0;
    int32_t Num_Biocenose = 0;
    std::array<int32_t, BiocenoseRows> Index_Biocenose{};
    std::string Names_Biocenose;
    std::string Names_Comments;
    std::array<int32_t, BiocenoseRows> Index_Comments{};
    BIOCENOSE_PREFERENCE Biocenose;
    TestPreference Preference;
    Gender_Package Gender;
    RHD_Package Rhd;
    Quality_Package Quality;
    HPV_Package Hpv;
    HLA_Package Hla;
    AZF_Package Azf;
    Immunity_Package Immunity;
    CPALL_Package CpAll;
    CPALL_My_Package CpAllMy;
    MeltCurve_auto MeltCurve;
    uint8_t type_standart = 0;
    std::string name_rus;
    std::string name_eng;
    std::string packages;
    std::string shell_version;
    std::string lib_name;
    std::string lib_version;
    std::string valid_till;
    std::string progName;
    std::string reportSettings;
    std::string Version_Test;
    int32_t Sign_State = 0;  // -1 unsigned or not checkable, 0 invalid, 1 verified
    std::string no_sign;
    std::string hash;
    bool ExportReport = false;
    double Coeff_HCV = 0.0;
    std::array<double, ChannelCount> Coeff_CpBorder{};
    bool Defined = false;  // the entry holds a test (set by the readers)
    // A section the reader could not take in whole (a value outside what the record can
    // hold): the reason, naming the file, section and key; the section's name and lines as
    // the file holds them (UTF-8). Such a test is written back unchanged and is not edited.
    std::string Damage;
    std::string DamagedSection;
    std::vector<std::string> DamagedLines;

    bool operator==(const TEST_INFO&) const = default;
};

// Type_Pump bit word.
inline constexpr int32_t TypePumpSamples = 0x1;
inline constexpr int32_t TypePumpStandards = 0x2;
inline constexpr int32_t TypePumpPositive = 0x4;
inline constexpr int32_t TypePumpNegative = 0x8;
inline int TypePumpStandardCount(int32_t typePump) { return (typePump >> 8) & 0xFF; }
inline int TypePumpStandardCopies(int32_t typePump) { return (typePump >> 16) & 0xF; }
inline int TypePumpPositiveCount(int32_t typePump) { return (typePump >> 20) & 0xF; }
inline int TypePumpNegativeCount(int32_t typePump) { return (typePump >> 24) & 0xF; }
// Standards the protocol and the file use: the count of bits 8..15, at most 96.
inline int TypePumpUsedStandards(int32_t typePump) {
    int n = TypePumpStandardCount(typePump);
    return n > MaxUsedStandards ? MaxUsedStandards : n;
}

// Nibble c of a channel word.
inline int ChannelNibble(int32_t word, int channel) { return (word >> (4 * channel)) & 0xF; }
inline int32_t SetChannelNibble(int32_t word, int channel, int value) {
    const int shift = 4 * channel;
    return static_cast<int32_t>((static_cast<uint32_t>(word) & ~(0xFu << shift)) |
                                (static_cast<uint32_t>(value & 0xF) << shift));
}

// The program-wide table of 384 records and the working copies of the dialogs. Copying
// copies every field of every entry; Swap exchanges two tables without copying, which is
// how a completed read replaces the table in use. Indexes outside 0..383 throw
// std::out_of_range (a tube's -1 must never reach a record). A record stays where it is for
// the table's life (a reference to it stays valid). Until the first write through the
// non-const index (and after a move) every record reads as a default one; from then on the
// records are made as they are reached: an index, read or written, makes the records up to
// it, so that a table holding a few tests costs a few records, not all 384 (about 20 MB).
// A walk over the records from the first one takes its pointer from Records(count).
class TestTable {
public:
    TestTable();
    TestTable(const TestTable& other);
    TestTable& operator=(const TestTable& other);
    TestTable(TestTable&&) noexcept;
    TestTable& operator=(TestTable&&) noexcept;
    ~TestTable();

    TEST_INFO& operator[](int index);
    const TEST_INFO& operator[](int index) const;
    static constexpr int Size() { return MaxTests; }
    void Swap(TestTable& other) noexcept { entries_.swap(other.entries_); }
    // Entries 0..count-1 copied from the other table, the rest left as they are.
    void CopyFrom(const TestTable& other, int count);
    // The first record, with the records 1..count-1 following it in memory (count 0..384).
    const TEST_INFO* Records(int count) const;

private:
    class Storage;
    std::unique_ptr<Storage> entries_;
};

// One key of the "#ReportForms" section: a report form of the outside report library and
// the settings text kept for it.
struct ReportForms {
    std::string Name;
    std::string Value;
    bool operator==(const ReportForms&) const = default;
};
using ReportFormsList = std::vector<ReportForms>;

// The program-wide table and the number of its valid entries (1 before the first read).
extern TestTable Test_Table;
extern int32_t Count_Test;

}  // namespace lumora
