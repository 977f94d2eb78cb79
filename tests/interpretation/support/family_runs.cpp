#include "support/family_runs.h"

#include <cmath>

#include "analysis/melting_genotype.h"
#include "analysis/support/synthetic_run.h"
#include "result_file_samples.h"
#include "testdefs/test_kinds.h"

namespace lumora::test {

namespace {

constexpr int kDark = 40;

double Amplification(double midpoint, int m) {
    double signal = 200.0 + 2.0 * std::sin(0.7 * m);
    if (midpoint >= 0.0) signal += 1500.0 / (1.0 + std::exp((midpoint - m) / 1.6));
    return signal;
}

constexpr double kMeltWidth = 0.8;
constexpr double kMeltSlope = 2.0;

double Melting(const std::vector<std::pair<double, double>>& peaks, double T) {
    double f = 300.0 + kMeltSlope * (T - 60.0);
    for (const auto& [tm, height] : peaks) f += 4.0 * kMeltWidth * height / (1.0 + std::exp(-(T - tm) / kMeltWidth));
    return f;
}

// A melting standard as a test keeps it: the derivative of a curve with the peaks on the fine
// grid of the run's melting points (three points per measured step).
std::string StandardText(const FamilyRun& run, std::vector<std::pair<double, double>> peaks) {
    SyntheticMeltCurve curve;
    curve.BackgroundSlope = kMeltSlope;
    curve.Width = kMeltWidth;
    curve.Peaks = std::move(peaks);
    std::vector<double> temps;
    for (int j = 0; j < 3 * run.MeltPoints; ++j) temps.push_back(run.MeltStart + j * run.MeltStep / 3.0);
    const std::vector<double> d = MeltDerivative(curve, temps);
    return FormatStandardText(d.data(), static_cast<int>(d.size()));
}

std::string Line(int value) { return std::to_string(value); }

}  // namespace

TEST_INFO FamilyTest(const std::string& name, int kind, int channelRoles) {
    TEST_INFO t;
    StartResultTestEntry(t, kind, ResultFileTexts{});
    t.Name_Test = name;
    t.Method_Analysis = 0;
    t.Type_Fluor = channelRoles;
    for (int c = 0; c < 5; ++c) t.Name_Fluor[static_cast<std::size_t>(c)] = Dye_Names[static_cast<std::size_t>(c)][0];
    return t;
}

std::string FamilyResultFileBytes(const FamilyRun& spec) {
    const int points = spec.Cycles + spec.MeltPoints;
    SampleRun run = MakeSampleRun(0, points, 1);
    // The report library has left nothing with these runs.
    run.Content.ReportData.clear();
    run.Content.ReportHash.clear();
    std::vector<std::string>& program = run.Content.Header.Program;
    program = {"XPRG 0 25 0", "XLEV 9500 300 0 0 0 0", "XCYC 1"};
    if (spec.Cycles > 0) {
        program.push_back("XLEV 6000 30 0 0 0 1");
        program.push_back("XCYC " + Line(spec.Cycles));
    }
    if (spec.MeltPoints > 0) {
        program.push_back("XLEV " + Line(static_cast<int>(std::lround(spec.MeltStart * 100))) + " 10 " +
                          Line(static_cast<int>(std::lround(spec.MeltStep * 100))) + " 0 0 2");
        program.push_back("XCYC " + Line(spec.MeltPoints));
    }
    program.push_back("XSAV family");
    run.Tests = TestTable{};
    run.CountTest = 0;
    for (const TEST_INFO& t : spec.Tests) run.Tests[run.CountTest++] = t;
    run.Content.Device.SpectralTable.clear();

    ResultTubes& tubes = run.Content.Tubes;
    int sequence = 0;
    int parity = 1;
    for (std::size_t t = 0; t < spec.Tubes.size(); ++t) {
        const FamilyTube& tube = spec.Tubes[t];
        tubes.Used[t] = tube.Used;
        tubes.ChannelMask[t] = tube.ChannelMask;
        tubes.Number[t] = static_cast<int>(t) + 1;
        tubes.Test[t] = tube.Test;
        tubes.Name[t] = tube.Name;
        tubes.Code[t] = tube.Code;
        tubes.ColorRead[t] = true;
        tubes.Color[t] = 0x80FF00;
        // Sample groups: a sequence number per tube, the parity turning at each new sample and
        // the repeat bit on the further tubes of a sample.
        if (!tube.SameSampleAsPrevious || t == 0) parity ^= 1;
        ++sequence;
        tubes.Copy[t] = (sequence << 8) | parity | (tube.SameSampleAsPrevious && t > 0 ? 2 : 0);
        for (int c = 0; c < kResultChannels; ++c)
            tubes.Concentration[static_cast<std::size_t>(c * kResultMaxTubes) + t] = tube.Concentration[static_cast<std::size_t>(c)];
    }
    for (std::size_t t = spec.Tubes.size(); t < static_cast<std::size_t>(kResultMaxTubes); ++t) {
        tubes.Used[t] = 0;
        tubes.ChannelMask[t] = 0;
        tubes.Test[t] = -1;
        tubes.Name[t] = "-";
    }
    const int tubeCount = TubeCountOfDevice(0);
    for (int m = 0; m < points; ++m) {
        const bool melting = m >= spec.Cycles;
        const double T = spec.MeltStart + (m - spec.Cycles) * spec.MeltStep;
        for (int d = 0; d < 5; ++d) {
            const int line = m * 5 + d;
            run.Run.Header(line, 0) = (1 << 2) | (d & 3) | ((d & 4) << 6) | (melting ? 0x8 : 0);
            run.Run.Header(line, 3) = 100;
            run.Run.Header(line, 4) = kDark;
            for (int t = 0; t < tubeCount; ++t) {
                double signal = 200.0;
                if (t < static_cast<int>(spec.Tubes.size())) {
                    const FamilyTube& tube = spec.Tubes[static_cast<std::size_t>(t)];
                    signal = melting ? Melting(tube.Melt[static_cast<std::size_t>(d)], T)
                                     : Amplification(tube.Midpoint[static_cast<std::size_t>(d)], m);
                }
                run.Run.Raw(line, t) = static_cast<std::int32_t>(std::lround(signal)) + kDark;
            }
        }
    }
    return BuildResultFileBytes(SavingSource(run)).bytes;
}

FamilyRun QualitativeRun() {
    FamilyRun run;
    run.Tests.push_back(FamilyTest("HSV qual", TestKind::Qualitative, 0x21));
    const auto tube = [](const char* name, double fam, double hex) {
        FamilyTube t;
        t.Name = name;
        t.ChannelMask = 0x21;
        t.Midpoint[0] = fam;
        t.Midpoint[1] = hex;
        return t;
    };
    run.Tubes = {tube("Pos", 24, 28), tube("Neg", -1, 28), tube("Failed", -1, -1), tube("Late", 32, 28)};
    return run;
}

FamilyRun QuantitativeRun() {
    FamilyRun run;
    TEST_INFO test = FamilyTest("HBV quant", TestKind::Quantitative, 0x1);
    run.Tests.push_back(test);
    const auto tube = [](const char* name, int used, double fam, float conc) {
        FamilyTube t;
        t.Name = name;
        t.Used = used;
        t.Midpoint[0] = fam;
        t.Concentration[0] = conc;
        return t;
    };
    // A tenfold dilution moves the rise by about 3.3 cycles.
    run.Tubes = {tube("St1", 1, 18.0, 1e5f), tube("St2", 1, 21.3, 1e4f), tube("St3", 1, 24.6, 1e3f),
                 tube("X1", 2, 22.95, 0.0f), tube("X2", 2, -1, 0.0f)};
    return run;
}

FamilyRun GmoRun() {
    FamilyRun run;
    run.Tests.push_back(FamilyTest("GMO soy", TestKind::Gmo, 0x11));
    const auto tube = [](const char* name, int used, double fam, double hex, float conc) {
        FamilyTube t;
        t.Name = name;
        t.Used = used;
        t.ChannelMask = 0x11;
        t.Midpoint[0] = fam;
        t.Midpoint[1] = hex;
        t.Concentration[0] = conc;
        return t;
    };
    run.Tubes = {tube("1%", 1, 20.0, 26.6, 1.0f), tube("10%", 1, 20.0, 23.3, 10.0f), tube("Soy A", 2, 20.0, 24.95, 0.0f),
                 tube("Soy B", 2, 20.0, -1, 0.0f)};
    return run;
}

FamilyRun MutationRun() {
    FamilyRun run;
    TEST_INFO test = FamilyTest("F2 two dyes", TestKind::SnpTwoDyes, 0x11);
    test.Names_Mutation[0] = "G";
    test.Names_Mutation[1] = "A";
    test.Level1_Mutation = 2.0;
    test.Level2_Mutation = 5.0;
    run.Tests.push_back(test);
    const auto tube = [](const char* name, double fam, double hex) {
        FamilyTube t;
        t.Name = name;
        t.ChannelMask = 0x11;
        t.Midpoint[0] = fam;
        t.Midpoint[1] = hex;
        return t;
    };
    run.Tubes = {tube("Het", 24, 24), tube("Hom G", 22, 30), tube("Hom A", 30, 22), tube("Unclear", 24, 27.5)};
    return run;
}

FamilyRun MeltingGenotypeRun() {
    FamilyRun run;
    run.Cycles = 0;
    run.MeltPoints = 44;
    TEST_INFO test = FamilyTest("MTHFR melt", 1280, 0x11);
    test.Names_Mutation[0] = "C";
    test.Names_Mutation[1] = "T";
    // The windows of "+" (Fam high, Hex low), "-" and "+-" (both high).
    test.Temperature_Mutation = {79.0, 72.0, 72.0, 79.0, 79.0, 79.0};
    test.Use_Abs = true;
    test.MCurve_dt = 1.5;
    test.Diff_dt = 1.5;
    test.MCurve_df = 5.0;
    run.Tests.push_back(test);
    const auto tube = [](const char* name, double fam, double hex) {
        FamilyTube t;
        t.Name = name;
        t.ChannelMask = 0x11;
        t.Melt[0] = {{fam, 40.0}};
        t.Melt[1] = {{hex, 40.0}};
        return t;
    };
    run.Tubes = {tube("CC", 79.0, 72.0), tube("TT", 72.0, 79.0), tube("CT", 79.0, 79.0), tube("Odd", 75.5, 75.5)};
    return run;
}

FamilyRun MeltingStandardsRun() {
    FamilyRun run;
    run.Cycles = 0;
    run.MeltPoints = 44;
    TEST_INFO test = FamilyTest("F5 standards", 784, 0x1);
    test.Names_Mutation[0] = "G";
    test.Names_Mutation[1] = "A";
    test.MeltCurve.Heterozygote = StandardText(run, {{79.0, 30.0}, {72.0, 30.0}});
    test.MeltCurve.Homozygote_1 = StandardText(run, {{79.0, 30.0}});
    test.MeltCurve.Homozygote_2 = StandardText(run, {{72.0, 30.0}});
    test.MeltCurve.MCauto_P = 0.4;
    test.MeltCurve.MCauto_R = 0.6;
    test.MeltCurve.MCauto_ChannelsAnalysis = 1;
    run.Tests.push_back(test);
    const auto tube = [](const char* name, std::vector<std::pair<double, double>> peaks) {
        FamilyTube t;
        t.Name = name;
        t.Melt[0] = std::move(peaks);
        return t;
    };
    run.Tubes = {tube("GA", {{79.0, 30.0}, {72.0, 30.0}}), tube("GG", {{79.0, 30.0}}), tube("AA", {{72.0, 30.0}})};
    return run;
}

FamilyRun CpAllRun() {
    FamilyRun run;
    TEST_INFO panel = FamilyTest("Resp panel", TestKind::CpAll, 0x211);
    panel.CpAll.Count_tubes = 2;
    panel.CpAll.Tube_Names = "Flu A;Flu B;IC;-;-\r\nRSV;-;IC;-;-\r\n";
    TEST_INFO bare = FamilyTest("Bare panel", TestKind::CpAll, 0x1);
    run.Tests = {panel, bare};
    const auto tube = [](const char* name, int test, int code, bool same, double fam, double hex, double rox) {
        FamilyTube t;
        t.Name = name;
        t.Test = test;
        t.Code = code;
        t.ChannelMask = 0x211;
        t.SameSampleAsPrevious = same;
        t.Midpoint = {fam, hex, rox, -1, -1};
        return t;
    };
    run.Tubes = {tube("Pat 1", 0, 1, false, 22, -1, 28), tube("Pat 1", 0, 2, true, -1, -1, 28),
                 tube("Pat 2", 0, 1, false, -1, 25, 28), tube("Pat 2", 0, 2, true, 27, -1, 28),
                 tube("Pat 3", 1, 1, false, 24, -1, -1)};
    return run;
}


namespace {

// A tube of a package sample: its line in the test's tube list, its roles and its rises.
FamilyTube PackageTube(const char* name, int test, int code, bool same, std::array<double, 5> midpoints, int mask) {
    FamilyTube t;
    t.Name = name;
    t.Test = test;
    t.Code = code;
    t.SameSampleAsPrevious = same;
    t.ChannelMask = mask;
    t.Midpoint = midpoints;
    return t;
}

int ProbeCode(int ch0, int ch1, int ch2 = 0, int ch3 = 0) { return ch0 | (ch1 << 8) | (ch2 << 16) | (ch3 << 24); }

}  // namespace

FamilyRun BiocenosisRun() {
    FamilyRun run;
    TEST_INFO kit = FamilyTest("Флора тест", TestKind::Biocenose, 0x1111);
    kit.Num_Biocenose = 2;
    kit.Names_Biocenose = "КВМ\r\nОБМ\r\nВК\r\nНет\r\nLactobacillus_spp.\r\nGardnerella_vaginalis\r\nMycoplasma_hominis\r\n";
    kit.Names_Comments = "Микоплазмы\r\nОблигатно-анаэробные\r\n";
    kit.Index_Biocenose[0] = ProbeCode(1, 2, 5, 3);
    kit.Index_Biocenose[1] = ProbeCode(6, 7);
    kit.Index_Comments[1] = ProbeCode(2, 1);
    BIOCENOSE_PREFERENCE& bio = kit.Biocenose;
    bio.Max_Scale_Bio = 9.0;
    bio.Min_Scale_Bio = 3.0;
    bio.Biocenose_Delta_Param = 15;
    bio.coef_validity = 2.4;
    bio.lang_Comments = "rus";
    bio.Biocenose_Ni_Param.fill(45.0);
    bio.Biocenose_Ei_Param.fill(3.4);
    bio.Borders[0][0] = 1.0;
    bio.Borders[0][5] = 4.0;
    run.Tests.push_back(kit);
    run.Tubes = {PackageTube("Пациент 1", 0, ProbeCode(1, 2, 5, 3), false, {18, 17, 21, 24, -1}, 0x1111),
                 PackageTube("Пациент 1", 0, ProbeCode(6, 7), true, {27, -1, -1, -1, -1}, 0x11),
                 PackageTube("Пациент 2", 0, ProbeCode(1, 2, 5, 3), false, {-1, -1, -1, -1, -1}, 0x1111)};
    return run;
}

FamilyRun QualitativePackageRun() {
    FamilyRun run;
    TEST_INFO pack = FamilyTest("ИППП пакет", TestKind::QualityPackage, 0x211);
    pack.Quality.Count_tubes = 2;
    pack.Quality.Tube_Names = "Chlamydia;Mycoplasma;ВК;-;-\r\nUreaplasma;Trichomonas;ВК;-;-\r\n";
    run.Tests.push_back(pack);
    run.Tubes = {PackageTube("Пациент 1", 0, 1, false, {24, -1, 26, -1, -1}, 0x211),
                 PackageTube("Пациент 1", 0, 2, true, {-1, 30, 26, -1, -1}, 0x211),
                 PackageTube("Пациент 2", 0, 1, false, {-1, -1, -1, -1, -1}, 0x211)};
    return run;
}

FamilyRun AzfRun() {
    FamilyRun run;
    TEST_INFO azf = FamilyTest("AZF тест", TestKind::Azf, 0x111);
    azf.Azf.Count_tubes = 2;
    azf.Azf.Tube_Names = "ВК;sY84;sY86;-;-\r\nКВМ;sY127;sY254;-;-\r\n";
    azf.Azf.Level_Result = 37;
    azf.Azf.Level_SRY = 37;
    azf.Azf.Level_KBM = 32;
    run.Tests.push_back(azf);
    run.Tubes = {PackageTube("Мужчина", 0, 1, false, {25, 27, 28, -1, -1}, 0x111),
                 PackageTube("Мужчина", 0, 2, true, {24, 28, -1, -1, -1}, 0x111)};
    return run;
}

FamilyRun HlaDqRun() {
    FamilyRun run;
    TEST_INFO dq = FamilyTest("HLA DQA1", TestKind::HlaDq, 0x211);
    dq.Hla.Count_tubes = 2;
    dq.Hla.Tube_Names = "0101;0102;ВК;-;-\r\n0201;0301;ВК;-;-\r\n";
    dq.Hla.HLA_MC = "0 0 0;0 0 0~~0 0 0;0 0 0~~";
    dq.Hla.HLA_MC_Names = "-;-;-~~-;-;-~~";
    dq.Use_Abs = true;
    dq.MCurve_dt = 1.5;
    dq.Diff_dt = 1.5;
    run.Tests.push_back(dq);
    run.Tubes = {PackageTube("Донор", 0, 1, false, {24, -1, 22, -1, -1}, 0x211),
                 PackageTube("Донор", 0, 2, true, {-1, 25, 22, -1, -1}, 0x211)};
    return run;
}

FamilyRun HlaDrb1Run() {
    FamilyRun run;
    TEST_INFO drb1 = FamilyTest("HLA DRB1", TestKind::Hla, 0x11);
    drb1.Hla.Count_tubes = 2;
    drb1.Hla.Tube_Names = "01;15;-;-;-\r\n04;КВМ;-;-;-\r\n";
    run.Tests.push_back(drb1);
    run.Tubes = {PackageTube("Донор", 0, 1, false, {24, 25, -1, -1, -1}, 0x11),
                 PackageTube("Донор", 0, 2, true, {-1, 25, -1, -1, -1}, 0x11)};
    return run;
}

FamilyRun HpvRun() {
    FamilyRun run;
    TEST_INFO hpv = FamilyTest("ВПЧ тест", TestKind::Hpv, 0x2111);
    hpv.Hpv.Count_tubes = 1;
    hpv.Hpv.Tube_Names = "HPV16;HPV18;КВМ;ВК\r\n";
    hpv.Hpv.HPV_Ni_Param = "40;40;40;40";
    hpv.Hpv.HPV_Ei_Param = "3.3;3.3;3.3;3.3";
    hpv.Hpv.HPV_type_analysis = "7;7;2;2";
    hpv.Hpv.Coef_Norm = 5;
    run.Tests.push_back(hpv);
    run.Tubes = {PackageTube("Пациентка 1", 0, 1, false, {24, -1, 20, 25, -1}, 0x2111),
                 PackageTube("Пациентка 2", 0, 1, false, {-1, -1, -1, -1, -1}, 0x2111)};
    return run;
}

FamilyRun RhdRun() {
    FamilyRun run;
    TEST_INFO rhd = FamilyTest("RHD тест", TestKind::Rhd, 0x121);
    rhd.Rhd.Count_tubes = 2;
    rhd.Rhd.Tube_Names = "Fam;Hex;Rox;-;-\r\nFam;Hex;Rox;-;-\r\n";
    rhd.Rhd.RHD_Borders = {41.0, 35.0, 41.0, 2.0, 1.0};
    run.Tests.push_back(rhd);
    run.Tubes = {PackageTube("Беременная 1", 0, 1, false, {30, 26, 30, -1, -1}, 0x121),
                 PackageTube("Беременная 1", 0, 2, true, {30, 26, 30, -1, -1}, 0x121),
                 PackageTube("Беременная 2", 0, 1, false, {-1, 26, -1, -1, -1}, 0x121),
                 PackageTube("Беременная 2", 0, 2, true, {-1, 26, -1, -1, -1}, 0x121),
                 PackageTube("K+", 0, 1, false, {30, 26, 30, -1, -1}, 0x121)};
    return run;
}

FamilyRun GenderRun() {
    FamilyRun run;
    TEST_INFO sex = FamilyTest("Пол плода", TestKind::Gender, 0x21);
    sex.Gender.Count_tubes = 1;
    sex.Gender.Tube_Names = "Fam;Hex;-;-;-\r\n";
    sex.Gender.Gender_Borders = {35.0, 37.0};
    run.Tests.push_back(sex);
    run.Tubes = {PackageTube("Беременная 1", 0, 1, false, {30, 26, -1, -1, -1}, 0x21),
                 PackageTube("Беременная 2", 0, 1, false, {-1, 26, -1, -1, -1}, 0x21)};
    return run;
}

FamilyRun ImmunityRun() {
    FamilyRun run;
    TEST_INFO imm = FamilyTest("Иммунитет", TestKind::Immunity, 0x1);
    imm.Immunity.Count_tubes = 8;
    imm.Immunity.Tube_Names = "IFNG;-\r\nIL10;-\r\nIL2;-\r\nTNF;-\r\nTLR4;-\r\nIL4;-\r\nIL6;-\r\nB2M;-\r\n";
    for (int p = 0; p < 8; ++p) {
        imm.Immunity.ImmunityPackage_Ni_Param += "40;0;0;0;";
        imm.Immunity.ImmunityPackage_Ei_Param += "3;0;0;0;";
        imm.Immunity.ImmunityPackage_Min_Param += "0;0;0;0;";
    }
    imm.Immunity.ImmunityPackage_border = "5;30;70;0.5;1;2;0.5;1;2;100;500;1000;1;2;4";
    imm.Immunity.ImmunityPackage_borderColor = "255;65280;65280;65535;255";
    run.Tests.push_back(imm);
    const double cycles[8] = {25, 27, 26, 28, 24, 27, 25, 22};
    for (int p = 0; p < 8; ++p) run.Tubes.push_back(PackageTube("Пациент", 0, p + 1, p > 0, {cycles[p], -1, -1, -1, -1}, 0x1));
    return run;
}

}  // namespace lumora::test
