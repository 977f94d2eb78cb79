/*
 * Builds the data that the result file tests write, read and compare. MakeSampleRun fills a
 * complete run from fixed formulas, so the tests can state expected numbers without reading them
 * from a file. SavingSource wraps such a run, or one that was loaded, as input for the writer with
 * the same version data, which is what makes the two outputs comparable byte by byte.
 * ReadOptionsFor and CrLf supply the reading side with its options and with hand-written lines.
 */
#include "result_file_samples.h"

#include "shell/base64.h"
#include "testdefs/test_kinds.h"

namespace lumora::test {

namespace {

// The entry is first set up for its kind, so that the values assigned afterwards are the ones that
// remain. Each of the five channels gets the first name from its row of Dye_Names, which the
// reader turns into the index 0x11111.
TEST_INFO BaseTest(const std::string& name, int kind) {
    TEST_INFO t;
    StartResultTestEntry(t, kind, ResultFileTexts{});
    t.Name_Test = name;
    t.Method_Analysis = 1;
    t.Type_Fluor = 0x21;
    for (int c = 0; c < 5; ++c) t.Name_Fluor[static_cast<std::size_t>(c)] = Dye_Names[static_cast<std::size_t>(c)][0];
    t.Sign_State = 1;
    t.Version_Test = "v2.5";
    return t;
}

}  // namespace

SampleRun MakeSampleRun(int deviceType, int points, int repeats) {
    SampleRun s;
    s.DeviceType = deviceType;
    const int tubeCount = TubeCountOfDevice(deviceType);
    ResultFileContent& c = s.Content;
    c.Header.Date = "5.03.2024, 14:07:00";
    c.Header.Barcode = "PL-0042";
    c.Header.NumProtocol = "12";
    c.Header.Operator = "Иванова А.";
    // The empty comment between two others checks that an empty line inside the section keeps its
    // place.
    c.Header.Comments = {"first comment", "", "второй комментарий"};
    c.Header.Program = {"XPRG 0 25 0", "XLEV 9500 300 0 0 0 0", "XCYC 1", "XLEV 6000 30 0 0 0 1", "XCYC 40",
                        "XSAV Standard program"};
    c.ReportForms = {{"HPV_Report", "pdf"}, {"Cp_All", "none"}};
    c.AnalysisDefaultPreference = DefaultPreference();
    c.HasAnalysisPreferences = true;

    TEST_INFO quant = BaseTest("HCV quant", TestKind::Quantitative);
    quant.Coeff_HCV = 1.25;
    quant.Manual_Test = "Manual line";
    quant.progName = "report_prog";
    quant.reportSettings = "aff=1";
    TEST_INFO bio = BaseTest("Flora", TestKind::Biocenose);
    bio.Num_Biocenose = 1;
    bio.Index_Biocenose[0] = 0x0102;
    bio.Names_Biocenose = "Total_bacteria\r\nLactobacillus";
    bio.Names_Comments = "norm\r\nlow";
    bio.Biocenose.Biocenose_Ni_Param[3] = 40.5;
    bio.Biocenose.Biocenose_Ei_Param[3] = 3.25;
    bio.Biocenose.Biocenose_type_analysis[24 + 2] = 7;
    bio.Biocenose.Borders[1][0] = 1.125;
    bio.Biocenose.Max_Scale_Bio = 9.0;
    TEST_INFO hpv = BaseTest("HPV 21", TestKind::Hpv);
    hpv.Hpv.Count_tubes = 2;
    hpv.Hpv.Tube_Names = "HPV16;IC\r\nHPV18;IC\r\n";
    hpv.Hpv.HPV_Ni_Param = "30;30";
    hpv.Hpv.Min_Border = 2.5;
    TEST_INFO melt = BaseTest("SNP melt", TestKind::SnpMeltingStandards);
    melt.MeltCurve.MCauto_P = 0.5;
    melt.MeltCurve.Homozygote_1 = "AA";
    melt.MeltCurve.Heterozygote = "AB";
    // Three temperatures are real values; -1.0 fills the places that are not used.
    melt.Temperature_Mutation = {61.5, 62.0, 63.5, -1.0, -1.0, -1.0};
    melt.Names_Mutation[0] = "wild";
    melt.Names_Mutation[1] = "mut";
    TEST_INFO dyes = BaseTest("Two dyes", TestKind::SnpTwoDyes);
    dyes.Names_Mutation[0] = "G allele";
    dyes.Names_Mutation[1] = "A";
    dyes.Level1_Mutation = 2.5;
    TEST_INFO snp = BaseTest("SNP own", TestKind::CpAllMy);
    snp.CpAllMy.Property = EncodeBase64(std::string_view(
        "<Property_snp4><Tmax>72</Tmax><MC_dt mc_dt=\"1.5\" use_abs=\"true\"/><MC_diff diff_dt=\"2\" "
        "use_difference=\"false\"/><MC_df mc_df=\"5\"/><MC_ic value_ic=\"0.3\" use_ic=\"true\"/></Property_snp4>"));
    snp.CpAllMy.Count_tubes = 1;
    snp.CpAllMy.Tube_Names = "snp1\r\n";
    TEST_INFO hla = BaseTest("HLA DQ", TestKind::HlaDq);
    hla.Hla.HLA_MC = "60.1;61.2";
    hla.MCurve_dt = 2.5;
    const TEST_INFO all[] = {quant, bio, hpv, melt, dyes, snp, hla};
    // CountTest is both the next free index and the final count. The order of this list fixes the
    // test numbers that the tubes and the round-trip checks refer to.
    for (const auto& t : all) s.Tests[s.CountTest++] = t;

    ResultTubes& tubes = c.Tubes;
    tubes.TestKind = 0x10;
    // All tubes are first set to the unused state, so those past the first twelve still have
    // defined values for the writer.
    for (int t = 0; t < tubeCount; ++t) {
        const std::size_t i = static_cast<std::size_t>(t);
        tubes.Used[i] = 0;
        tubes.Name[i] = "-";
        tubes.Test[i] = -1;
        tubes.Color[i] = 0xFF;
        tubes.Selected[i] = 1;
    }
    const int used = std::min(tubeCount, 12);
    for (int t = 0; t < used; ++t) {
        const std::size_t i = static_cast<std::size_t>(t);
        // The first three tubes get mark 1 and the concentrations below; the rest of the used ones
        // get mark 2.
        tubes.Used[i] = t < 3 ? 1 : 2;
        tubes.ChannelMask[i] = 0x21;
        tubes.Number[i] = t + 1;
        // The tube's number goes above the low byte, which is 16: tube 0 gives 0x110 and tube 2
        // gives 0x310.
        tubes.Copy[i] = (t + 1) * 256 + 16;
        tubes.Color[i] = 0x80FF00 + t;
        tubes.ColorRead[i] = true;
        // With seven tests, tubes 0 to 6 take tests 0 to 6 and tube 7 starts again at test 0. This
        // must be set before the code below, which looks up the kind of the tube's test.
        tubes.Test[i] = t % s.CountTest;
        tubes.Name[i] = t == 4 ? std::string("Sample with blanks") : "S" + std::to_string(t + 1);
        tubes.Code[i] = (t >= 3 && KindHasTubeCode(s.Tests[tubes.Test[i]].Type_Analysis)) ? 1 : 0;
        if (t < 3) {
            tubes.Concentration[i] = 1000.5f * static_cast<float>(t + 1);
            tubes.Concentration[static_cast<std::size_t>(kResultMaxTubes) + i] = 0.25f;
        }
    }
    // Headings in the file start with $, so the dollar sign and the line breaks in this text check
    // that section content is not taken for a heading.
    c.SampleInfoText = "<samples>\r\n<sample name=\"S1\" note=\"price 5$\"/>\r\n</samples>";
    c.ReportData = "report data line";
    c.ReportHash = "ABCDEF0123";
    ResultDevice& d = c.Device;
    d.HasDeviceSection = true;
    d.Serial = "A6X001";
    // One factor per channel and tube, five channels in a row: a 96-tube device has 480 values.
    d.Calibration.assign(static_cast<std::size_t>(5 * tubeCount), 1.0);
    d.Calibration[3] = 0.57;
    // 31 sets the five lowest bits, so the instrument has all five channels and no tube uses one
    // that it lacks.
    d.FluorDeviceMask = 31;
    d.SpectralTable = DefaultSpectralTable();
    d.SpectralTable[1].Coefficients[0] = 0.125;
    d.SpectralTable[2].Factor = 1.5;
    d.SpectralTable[2].Level = 1800;
    for (auto& row : d.CrossTalkMatrix) row.fill(1.0);
    d.CrossTalkMatrix[2][1] = 0.875;

    const int lines = points * 5 * repeats;
    // The buffers must have their size before the loop, which writes straight into them through
    // Header and Raw.
    AllocRunBuffers(s.Run, tubeCount, lines, repeats, 0);
    for (int l = 0; l < lines; ++l) {
        const int dye = (l / repeats) % 5;
        // The two low bits of the dye number stay at the bottom of the word, and its third bit
        // moves up to bit 8. Dye 3 gives 4 + 3 = 7, and dye 4 gives 4 + 256 = 260.
        s.Run.Header(l, 0) = (1 << 2) | (dye & 3) | ((dye & 4) << 6);
        s.Run.Header(l, 1) = 7;
        s.Run.Header(l, 2) = l;
        s.Run.Header(l, 3) = 100 * (1 + l % repeats);
        // The exposure differs between the repeats of one dye: 100 for the first and 200 for the
        // second.
        s.Run.Header(l, 4) = 40;
        for (int t = 0; t < tubeCount; ++t) s.Run.Raw(l, t) = 200 + (l * 7 + t * 13) % 3000;
    }
    s.Counts.Read = true;
    s.Counts.LinesCount = lines;
    s.Counts.PointsCount = points;
    s.Counts.RepeatsPerDye = repeats;
    return s;
}

// The source holds pointers into the run and copies none of its data, so the run must live until
// the bytes are built.
ResultFileSource SavingSource(const SampleRun& run) {
    ResultFileSource s;
    s.Kind = ResultWriterKind::Saving;
    s.Content = &run.Content;
    s.Tests = run.Tests.Records(run.CountTest);
    s.CountTest = run.CountTest;
    s.DeviceType = run.DeviceType;
    s.Run = &run.Run;
    s.Counts = &run.Counts;
    s.ProgramVersion = 8.3;
    s.VersionText = "8.3.0.0";
    return s;
}

// The version data must stay equal to that of the other overload. Otherwise a second write would
// differ from the first in its version line, and the byte comparison would fail.
ResultFileSource SavingSource(const LoadedResultFile& loaded) {
    ResultFileSource s;
    s.Kind = ResultWriterKind::Saving;
    s.Content = &loaded.Content;
    s.Tests = loaded.Tests.data();
    s.CountTest = loaded.CountTest;
    s.DeviceType = loaded.DeviceType;
    s.Run = &loaded.Run;
    s.Counts = &loaded.Counts;
    s.ProgramVersion = 8.3;
    s.VersionText = "8.3.0.0";
    return s;
}

ResultReadOptions ReadOptionsFor(int deviceType, const std::string& name) {
    ResultReadOptions o;
    o.DeviceType = deviceType;
    o.FileName = name;
    o.Texts.TargetNameList = "IC,KVM";
    return o;
}

// The last line gets its line break too, so a text made here does not end in the middle of a line.
std::string CrLf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

}  // namespace lumora::test
