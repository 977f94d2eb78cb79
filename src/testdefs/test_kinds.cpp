/*
 * Holds the table of test kinds and fills test records with default or neutral values.
 * Type_Analysis decides which family record speaks for a test, and the switches here turn it into
 * a yes or no or into a pointer to that family's tube list. Name_Fluor is derived from Index_Fluor
 * through a dye table, so DeriveDyeNames has to run again after Index_Fluor changes;
 * ApplyMultiTestKind sets the word but does not refresh the names. The neutral setters overwrite
 * what a record holds, so they belong before its own values are filled in.
 */
#include "testdefs/test_kinds.h"

namespace lumora {

// The number of rows has to equal TestKindCount: one row too many does not compile, while one too
// few leaves a last row with code 0 and null texts.
const std::array<TestKindInfo, TestKindCount> TestKinds = {{
    {TestKind::Qualitative, "qualitative", "-"},
    {TestKind::Quantitative, "quantitative with standards", "Coeff_HCV, standards"},
    {TestKind::QuantitativeIC, "quantitative with internal-control correction", "Coeff_HCV, standards"},
    {TestKind::Relative1, "relative quantitation", "-"},
    {TestKind::Relative2, "relative quantitation", "-"},
    {TestKind::Relative3, "relative quantitation", "-"},
    {TestKind::RelativeNorm, "relative with normalising reaction", "Coeff_CpBorder"},
    {TestKind::Melting, "melting curve", "-"},
    {TestKind::SnpOneDye, "polymorphism by one dye", "Names_Mutation"},
    {TestKind::SnpTwoDyes, "polymorphism by two dyes", "Names_Mutation, Level1_Mutation, Level2_Mutation"},
    {TestKind::SnpMelting, "polymorphism by melting curve", "Names_Mutation, Temperature_Mutation, melting fields, MeltCurve_auto"},
    {TestKind::SnpMeltingStandards, "polymorphism by melting curve with melting standards",
     "Names_Mutation, Temperature_Mutation, melting fields, MeltCurve_auto"},
    {TestKind::SnpMeltingEarly, "polymorphism by melting curve, earlier variant",
     "Names_Mutation, Temperature_Mutation, melting fields"},
    {TestKind::Hla, "HLA typing", "HLA_Package"},
    {TestKind::HlaDq, "HLA_DQx", "HLA_Package, melting fields"},
    {TestKind::Rhd, "RhD", "RHD_Package"},
    {TestKind::Gender, "gender", "Gender_Package"},
    {TestKind::Gmo, "GMO", "-"},
    {TestKind::Biocenose, "biocenosis", "biocenosis fields, BIOCENOSE_PREFERENCE"},
    {TestKind::QualityPackage, "qualitative package (QP)", "Quality_Package"},
    {TestKind::Hpv, "HPV", "HPV_Package"},
    {TestKind::Azf, "AZF", "AZF_Package"},
    {TestKind::Immunity, "immunity", "Immunity_Package"},
    {TestKind::CpAll, "Cp_All (report-library analysis)", "CPALL_Package, report forms"},
    {TestKind::CpAllMy, "own Cp_All analysis", "CPALL_My_Package"},
}};

// Codes are compared whole, not as bit masks, so 0x310 does not match the row of 0x300. The
// pointer leads into the constant table and stays valid; callers must be ready for nullptr.
const TestKindInfo* FindTestKind(int32_t code) {
    for (const auto& k : TestKinds)
        if (k.Code == code) return &k;
    return nullptr;
}

// Lists the same ten kinds as PackageTubeNames. A kind added to one switch must be added to the
// other, or a package kind would have no tube list.
bool IsPackageKind(int32_t kind) {
    switch (kind) {
        case TestKind::Gender: case TestKind::Rhd: case TestKind::Immunity: case TestKind::CpAll:
        case TestKind::CpAllMy: case TestKind::QualityPackage: case TestKind::Azf: case TestKind::Hpv:
        case TestKind::Hla: case TestKind::HlaDq:
            return true;
        default:
            return false;
    }
}

// The plain melting curve, 0x40, is not among them, nor are the two polymorphism kinds read by
// dyes.
bool IsMeltingSnpKind(int32_t kind) {
    return kind == TestKind::SnpMelting || kind == TestKind::SnpMeltingStandards ||
           kind == TestKind::SnpMeltingEarly;
}

DyeNameTable DefaultDyeNames() {
    DyeNameTable t;
    // Each slot gets a single space first, so a slot without a dye reads as " " and not as an
    // empty string.
    for (auto& channel : t) channel.fill(" ");
    t[0][0] = "Fam";
    t[1][0] = "Hex";
    t[1][1] = "R6G";
    t[2][0] = "Rox";
    t[2][1] = "R610";
    t[3][0] = "Cy5";
    t[4][0] = "Cy5.5";
    return t;
}

// Filled during start-up of the program, so initialisers of globals in other source files cannot
// count on finding it ready.
DyeNameTable Dye_Names = DefaultDyeNames();

void DeriveDyeNames(TEST_INFO& test, const DyeNameTable& dyes) {
    for (int c = 0; c < ChannelCount; ++c) {
        // The nibble runs from 0 to 15, so the entry chosen is 0 to 14 and stays inside the 16
        // slots. For example, 0x11121 has nibble 2 in channel 1, which picks entry 1, R6G in the
        // default table; nibbles 0 and 1 both pick entry 0.
        const int n = ChannelNibble(test.Index_Fluor, c);
        test.Name_Fluor[static_cast<size_t>(c)] = dyes[static_cast<size_t>(c)][static_cast<size_t>(n >= 1 ? n - 1 : 0)];
    }
}

TestPreference DefaultPreference() {
    TestPreference p;
    p.Leng_LinFitting = 10;
    p.Depth_CheckLinFit = 6;
    p.Criteria_PCR = 7;
    p.CoefThreshold_Default = 5;
    p.Num_Exp_Fit = 20;
    p.Sts_AmplNorm = false;
    p.View_CalibrationData_Analysis = true;
    p.Threshold_PositiveResult = 30;
    p.Threshold_ValidityResult = 5;
    return p;
}

bool ApplyMultiTestKind(TEST_INFO& test, int32_t typeMultiTest) {
    switch (typeMultiTest) {
        case 0:
            test.Type_Analysis = TestKind::SnpMeltingEarly;
            // Role 1 in channels 0 and 1: both are targets and there is no internal control.
            test.Type_Fluor = 0x11;
            break;
        case 1:
            test.Type_Analysis = TestKind::Qualitative;
            // Channel 0 is the target and channel 1, with role 2, the internal control.
            test.Type_Fluor = 0x21;
            break;
        case 2:
            // A group of Cp_All tests: the editor gives it the Cp_All kind; its members
            // bring their own channels.
            test.Type_Analysis = TestKind::CpAll;
            test.Type_Fluor = DefaultTypeFluor;
            break;
        default:
            return false;
    }
    // Reached only for the three known values, since the default case returns before anything is
    // written. The pump word keeps only the samples bit, so standards, controls and their counts
    // are all zero.
    test.Index_Fluor = DefaultIndexFluor;
    test.Type_Pump = TypePumpSamples;
    return true;
}

void SetNeutralMeltingValues(TEST_INFO& test) {
    test.Temperature_Mutation.fill(0.0);
    for (auto& n : test.Names_Mutation) n.clear();
    test.Use_Abs = true;
    test.Use_Difference = true;
    test.MCurve_df = 5.0;
    test.MCurve_dt = 1.5;
    test.Diff_dt = 1.5;
    test.Cp_melting = 0.0;
    test.Type_MC_Analysis = 0;
    test.MeltCurve = MeltCurve_auto{};
}

// Fields the neutral values do not name (borders, control counts) keep what they hold.
void SetNeutralPackageValues(TEST_INFO& test) {
    // The copy is taken first because assigning an empty package also wipes the borders and
    // control counts that are put back below. A field later added to the package is cleared too
    // unless it is restored here.
    const auto gender = test.Gender;
    test.Gender = Gender_Package{};
    test.Gender.Count_tubes = 2;
    test.Gender.Gender_Borders = gender.Gender_Borders;
    test.Gender.Gender_Kplus = gender.Gender_Kplus;
    test.Gender.Gender_Kminus = gender.Gender_Kminus;

    const auto rhd = test.Rhd;
    test.Rhd = RHD_Package{};
    test.Rhd.Count_tubes = 2;
    test.Rhd.RHD_Borders = rhd.RHD_Borders;
    test.Rhd.RHD_Kplus = rhd.RHD_Kplus;
    test.Rhd.RHD_Kminus = rhd.RHD_Kminus;

    test.Immunity = Immunity_Package{};
    test.Immunity.Count_tubes = 1;

    test.CpAll = CPALL_Package{};
    test.CpAll.Count_tubes = 1;

    // Only the file's fields; the melting settings that result files carry stay.
    test.CpAllMy.Tube_Names.clear();
    test.CpAllMy.Tubes_color.clear();
    test.CpAllMy.Property.clear();
    test.CpAllMy.Count_tubes = 1;

    test.Quality = Quality_Package{};
    test.Quality.Count_tubes = 1;

    // The three levels have to follow the reset, which would set them back to zero.
    test.Azf = AZF_Package{};
    test.Azf.Count_tubes = 1;
    test.Azf.Level_Result = 37;
    test.Azf.Level_SRY = 37;
    test.Azf.Level_KBM = 32;

    // The minimum border, its type and the sum flag survive; Type_Result, Coef_Norm and the texts
    // are emptied.
    const auto hpv = test.Hpv;
    test.Hpv = HPV_Package{};
    test.Hpv.Count_tubes = 1;
    test.Hpv.Min_Border = hpv.Min_Border;
    test.Hpv.Type_Min_Border = hpv.Type_Min_Border;
    test.Hpv.Sum_HPV = hpv.Sum_HPV;

    test.Hla = HLA_Package{};
    test.Hla.Count_tubes = 1;
}

// Only the first seven columns hold a value, the other nine are zero. A column has the same index
// here and in DefaultBorderColors.
const std::array<double, BorderColumns> DefaultBorderValues = {-1.987, -0.994, -0.527, -1.294, -0.517, 5, 6, 0,
                                                              0,      0,      0,      0,      0,      0, 0, 0};
const std::array<int32_t, BorderColumns> DefaultBorderColors = {
    0xFFFFFF, 0xAAFFAA, 0x80FFFF, 0x8080FF, 0x8080FF, 0x80FFFF, 0xBFFFBF, 0xBFFFBF,
    0x8080FF, 0xFF,     0xFF,     0xFF,     0xBFFFBF, 0x8080FF, 0xFF,     0xFF};

TEST_INFO MakeExampleTest(const ProtocolTexts& texts, const TestPreference& globalDefaults,
                          const DyeNameTable& dyes) {
    TEST_INFO t;
    t.Name_Test = "TEST";
    t.Version_Test = "v1.0";
    t.Type_Analysis = TestKind::Qualitative;
    t.Method_Analysis = 1;
    t.Change_Test = true;
    t.Multi_Test = false;
    t.type_standart = 0;
    t.Coeff_HCV = 1.0;
    t.Index_Fluor = DefaultIndexFluor;
    // Index_Fluor must already be set. With 0x11111 each channel takes entry 0 of its row, so the
    // default table gives Fam, Hex, Rox, Cy5 and Cy5.5.
    DeriveDyeNames(t, dyes);
    t.Type_Fluor = DefaultTypeFluor;
    // The low digit 0xD of 0x0222200D switches on samples, positive and negative controls and
    // leaves the standards bit off; bits 20 to 27 give two positive and two negative controls.
    t.Type_Pump = DefaultTypePump;
    t.Volume_Pump = DefaultVolumePump;
    // Entries count from 0 but labels from 1, so the built-in text gives Стандарт_1 to Стандарт_5.
    // The remaining entries stay empty.
    for (int j = 0; j < 5; ++j)
        t.Name_Standart[static_cast<size_t>(j)] = texts.Standart_str + "_" + std::to_string(j + 1);
    t.Name_Program = "EXAMPLE_1";
    // The name after XSAV repeats Name_Program, so a change to one concerns the other.
    t.Text_Program =
        "XPRG 0 35;XLEV 9400 30 0 0 0 0;XCYC 1;XLEV 9200 10 0 0 0 0;XLEV 6200 10 0 0 0 1;"
        "XLEV 7200 10 0 0 0 0;XCYC 30;XLEV 1000 10 0 0 0 0;XHLD;XSAV EXAMPLE_1;";
    t.Preference = globalDefaults;
    t.Num_Biocenose = 0;
    t.Names_Biocenose = texts.BiocenoseNames_str;
    return t;
}

// The pointer leads into the record passed in, so it must not outlive that record. An empty list
// comes back as a pointer to an empty string, which is different from nullptr for a kind without
// tubes.
const std::string* PackageTubeNames(const TEST_INFO& t) {
    switch (t.Type_Analysis) {
        case TestKind::Hla:
        case TestKind::HlaDq: return &t.Hla.Tube_Names;
        case TestKind::Rhd: return &t.Rhd.Tube_Names;
        case TestKind::Gender: return &t.Gender.Tube_Names;
        case TestKind::QualityPackage: return &t.Quality.Tube_Names;
        case TestKind::Hpv: return &t.Hpv.Tube_Names;
        case TestKind::Azf: return &t.Azf.Tube_Names;
        case TestKind::Immunity: return &t.Immunity.Tube_Names;
        case TestKind::CpAll: return &t.CpAll.Tube_Names;
        case TestKind::CpAllMy: return &t.CpAllMy.Tube_Names;
        default: return nullptr;
    }
}

}  // namespace lumora
