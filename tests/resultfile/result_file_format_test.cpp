// Writing and reading whole result files: every plate kind, the text rules, the older forms.
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "result_file_samples.h"
#include "resultfile/checksum.h"
#include "resultfile/result_file_text.h"
#include "support/test_support.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

using test::CrLf;
using test::MakeSampleRun;
using test::ReadOptionsFor;
using test::SavingSource;

// The line where two texts first differ, with the two versions of it; empty when equal.
std::string FirstDifference(const std::string& a, const std::string& b) {
    if (a == b) return {};
    // The loop stops at the first unequal byte, or at the end of the shorter text when one is a
    // prefix of the other; i is then the length of that shorter text.
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // The search backwards starts one byte before i, so a line feed standing at i itself is not
    // taken for the start of the differing line. For "ab\ncd" against "ab\nce", i is 4, the line
    // feed is found at 2 and the line starts at 3.
    const std::size_t start = a.rfind('\n', i == 0 ? 0 : i - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    // The texts agree up to i, so the line start found in the first one also cuts the second one
    // at the same line. The cap of 160 bytes keeps the failure message short, as a measurement
    // line can hold hundreds of values.
    return "at byte " + std::to_string(i) + ":\n<" + a.substr(from, std::min<std::size_t>(160, a.size() - from)) + ">\n<" +
           b.substr(from, std::min<std::size_t>(160, b.size() - from)) + ">";
}

// Escaping lets a text travel as one word of a space-separated line: a space becomes ~, a carriage
// return ^, a line feed ` and a tab |. It does not restore everything: outer spaces are dropped
// for good, and an empty text comes back as three dots. The back column therefore differs from the
// text column in the first two cases.
TEST(EscapeFieldTextTest, BothDirections) {
    struct Case {
        const char* text;
        const char* escaped;
        const char* back;
    } cases[] = {
        {"", "...", "..."},
        {"  two words  ", "two~words", "two words"},
        {"a\r\nb\tc", "a^`b|c", "a\r\nb\tc"},
        {"-", "-", "-"},
    };
    for (const auto& c : cases) {
        const std::string e = EscapeFieldText(true, c.text);
        EXPECT_EQ(e, c.escaped) << c.text;
        EXPECT_EQ(EscapeFieldText(false, e), c.back) << c.text;
    }
}

// Writes a sample, reads it, and writes the loaded result again; the two byte strings must match.
// That match alone would not notice a field the writer leaves out both times, so the checks after
// it compare the loaded fields with the sample. The byte check is an ASSERT, so a mismatch ends
// the test at the first failing device type.
TEST(ResultFileRoundTrip, EveryPlateKindWritesReadsAndWritesTheSameBytes) {
    for (int device = 0; device <= 4; ++device) {
        const test::SampleRun run = MakeSampleRun(device);
        const ResultFileBytes first = BuildResultFileBytes(SavingSource(run));
        const LoadedResultFile loaded = ReadResultFileBytes(first.bytes, ReadOptionsFor(device));
        const ResultFileBytes second = BuildResultFileBytes(SavingSource(loaded));
        ASSERT_EQ(FirstDifference(first.bytes, second.bytes), "") << "device type " << device;
        EXPECT_FALSE(first.lossy);

        EXPECT_EQ(loaded.CountTest, run.CountTest);
        EXPECT_EQ(loaded.Counts.PointsCount, 3);
        EXPECT_EQ(loaded.Counts.RepeatsPerDye, 2);
        EXPECT_EQ(loaded.Run.RunRaw, run.Run.RunRaw);
        EXPECT_EQ(loaded.Run.RunHeader, run.Run.RunHeader);
        const ResultFileContent& c = loaded.Content;
        EXPECT_DOUBLE_EQ(c.Header.FormatVersion, 8.3);
        EXPECT_EQ(c.Header.FormatBuild, 8300);
        EXPECT_EQ(c.Header.Operator, "Иванова А.");
        EXPECT_EQ(c.Header.Comments, run.Content.Header.Comments);
        // The sample does not set ProgramName. The reader gets it from the XSAV line among the
        // program lines, "XSAV Standard program".
        EXPECT_EQ(c.Header.ProgramName, "Standard program");
        EXPECT_EQ(c.Tubes.Name[4], "Sample with blanks");
        EXPECT_EQ(c.Tubes.Test[5], 5);
        // Concentration holds two blocks of kResultMaxTubes values each. Tube 2 in the first block
        // has 1000.5 * 3 = 3001.5, and index kResultMaxTubes + 1 is tube 1 in the second block.
        EXPECT_FLOAT_EQ(c.Tubes.Concentration[2], 3001.5f);
        EXPECT_FLOAT_EQ(c.Tubes.Concentration[kResultMaxTubes + 1], 0.25f);
        EXPECT_EQ(c.Device.Serial, "A6X001");
        EXPECT_DOUBLE_EQ(c.Device.Calibration[3], 0.57);
        EXPECT_DOUBLE_EQ(c.Device.CrossTalkMatrix[2][1], 0.875);
        ASSERT_EQ(c.Device.SpectralTable.size(), 7u);
        EXPECT_EQ(c.Device.SpectralTable[2].Level, 1800);
        EXPECT_EQ(c.ReportForms, run.Content.ReportForms);
        EXPECT_EQ(c.ReportHash, "ABCDEF0123");
    }
}

// Sample test i comes back as Tests[i], so the indices here follow the order in which
// MakeSampleRun adds its tests. Each block checks the settings that belong to one kind of test,
// which pass through different sections of the file.
TEST(ResultFileRoundTrip, TestsAndFamilySettingsComeBack) {
    const test::SampleRun run = MakeSampleRun(0);
    const LoadedResultFile loaded = ReadResultFileBytes(BuildResultFileBytes(SavingSource(run)).bytes, ReadOptionsFor(0));
    const TEST_INFO& quant = loaded.Tests[0];
    EXPECT_EQ(quant.Name_Test, "HCV quant");
    EXPECT_DOUBLE_EQ(quant.Coeff_HCV, 1.25);
    EXPECT_EQ(quant.Manual_Test, "Manual line");
    EXPECT_EQ(quant.progName, "report_prog");
    EXPECT_EQ(quant.Sign_State, 1);
    EXPECT_EQ(quant.Version_Test, "v2.5");
    // One hex digit per channel, with the first channel in the lowest digit. The sample sets the
    // dye names and not this number; the first dye name in each of the five channels gives
    // 0x11111.
    EXPECT_EQ(quant.Index_Fluor, 0x11111);
    const TEST_INFO& bio = loaded.Tests[1];
    EXPECT_EQ(bio.Names_Biocenose, "Total_bacteria\r\nLactobacillus");
    EXPECT_EQ(bio.Index_Biocenose[0], 0x0102);
    EXPECT_DOUBLE_EQ(bio.Biocenose.Biocenose_Ni_Param[3], 40.5);
    // The sample changes element 3 alone, so 45.0 is a default. It shows that one changed
    // parameter does not disturb its neighbour.
    EXPECT_DOUBLE_EQ(bio.Biocenose.Biocenose_Ni_Param[4], 45.0);
    EXPECT_DOUBLE_EQ(bio.Biocenose.Biocenose_Ei_Param[3], 3.25);
    EXPECT_EQ(bio.Biocenose.Biocenose_type_analysis[24 + 2], 7);
    EXPECT_DOUBLE_EQ(bio.Biocenose.Borders[1][0], 1.125);
    EXPECT_DOUBLE_EQ(bio.Biocenose.Max_Scale_Bio, 9.0);
    EXPECT_TRUE(bio.Biocenose.Auto_CBMO);
    const TEST_INFO& hpv = loaded.Tests[2];
    EXPECT_EQ(hpv.Hpv.Tube_Names, "HPV16;IC\r\nHPV18;IC\r\n");
    EXPECT_EQ(hpv.Hpv.HPV_Ni_Param, "30;30");
    EXPECT_DOUBLE_EQ(hpv.Hpv.Min_Border, 2.5);
    const TEST_INFO& melt = loaded.Tests[3];
    EXPECT_DOUBLE_EQ(melt.MeltCurve.MCauto_P, 0.5);
    EXPECT_EQ(melt.MeltCurve.Homozygote_1, "AA");
    EXPECT_EQ(melt.MeltCurve.Heterozygote, "AB");
    EXPECT_EQ(melt.MeltCurve.Homozygote_2, "");
    EXPECT_DOUBLE_EQ(melt.Temperature_Mutation[2], 63.5);
    EXPECT_EQ(melt.Names_Mutation[1], "mut");
    const TEST_INFO& dyes = loaded.Tests[4];
    EXPECT_EQ(dyes.Names_Mutation[0], "G allele");
    EXPECT_DOUBLE_EQ(dyes.Level1_Mutation, 2.5);
    const TEST_INFO& snp = loaded.Tests[5];
    // The sample fills Property with Base64-coded XML and leaves these fields alone. Their values
    // therefore prove that the reader decodes Property and spreads it over the fields; Tmax stays
    // a text while the others become numbers and flags.
    EXPECT_EQ(snp.CpAllMy.Tmax, "72");
    EXPECT_DOUBLE_EQ(snp.CpAllMy.mc_dt, 1.5);
    EXPECT_TRUE(snp.CpAllMy.use_abs);
    EXPECT_FALSE(snp.CpAllMy.use_difference);
    EXPECT_DOUBLE_EQ(snp.CpAllMy.value_ic, 0.3);
    const TEST_INFO& hla = loaded.Tests[6];
    EXPECT_EQ(hla.Hla.HLA_MC, "60.1;61.2");
    EXPECT_DOUBLE_EQ(hla.MCurve_dt, 2.5);
}

// A 32-position file is small enough to write out whole: 32 tube lines.
std::vector<std::string> Tubes32(const std::string& line) {
    std::vector<std::string> lines;
    for (int t = 0; t < 32; ++t) lines.push_back(t == 0 ? line : "\t" + std::to_string(t) + " \t0 0 0 0 ff -1 -");
    return lines;
}

// Builds one line of raw values. The header word is written in hex and the other numbers in
// decimal; counted from the header word, the exposure is the fourth word, which is where
// Run.Header(line, 3) finds it. All tubes get the same value, so a test can recognise a line by
// any one of them.
std::string MeasurementLine(const char* prefix, int header, int exposure, int tubes, int value) {
    std::string line = std::string(prefix) + " 0 " + FormatHexLower(static_cast<std::uint32_t>(header)) + " 0 0 " +
                       std::to_string(exposure) + " 0   ";
    for (int t = 0; t < tubes; ++t) line += std::to_string(value) + " ";
    return line;
}

TEST(ResultFileOlderForms, RussianHeadingsReadLikeEnglishOnes) {
    // This source is UTF-8 while the file's bytes are code page 1251, so the headings must be
    // converted before they are joined. The operator's name is then expected back in UTF-8.
    const auto ru = [](const char* utf8) { return platform::ToCp1251(utf8); };
    std::vector<std::string> lines = {ru("$Версия:$ 7.20 7.3.2.0"), ru("$Оператор:$ Петров"),
                                      ru("$Дополнительные стандарты:$ x"), ru("$Информация о пробирках:$ 00")};
    for (const auto& l : Tubes32("\t0 \t2 21 1 110 ff -1 Probe")) lines.push_back(l);
    const LoadedResultFile f = ReadResultFileBytes(CrLf(lines), ReadOptionsFor(2));
    EXPECT_DOUBLE_EQ(f.Content.Header.FormatVersion, 7.2);
    EXPECT_EQ(f.Content.Header.FormatBuild, 7320);
    EXPECT_EQ(f.Content.Header.Operator, "Петров");
    EXPECT_EQ(f.Content.Tubes.Used[0], 2);
    EXPECT_EQ(f.Content.Tubes.Name[0], "Probe");
}

// With no version heading the reader falls back to version 1.0 and build 0. The measurement
// section is then skipped without an error: Counts.Read stays false and no points are counted,
// although the line itself is well formed.
TEST(ResultFileOlderForms, WithoutVersionLineMeasurementsAreIgnored) {
    std::vector<std::string> lines = {"$Results of optical measurements:$ ",
                                      MeasurementLine("Fam_", 4, 100, 32, 5)};
    const LoadedResultFile f = ReadResultFileBytes(CrLf(lines), ReadOptionsFor(2));
    EXPECT_DOUBLE_EQ(f.Content.Header.FormatVersion, 1.0);
    EXPECT_EQ(f.Content.Header.FormatBuild, 0);
    EXPECT_FALSE(f.Counts.Read);
    EXPECT_EQ(f.Counts.PointsCount, 0);
}

TEST(ResultFileOlderForms, Version6FileGetsItsFifthChannelSupplied) {
    // 96 wells, two exposures, 40 measurements of four channels: 320 lines become 400.
    std::vector<std::string> lines = {"$Version:$ 6.00 6.0.0.0", "$Information about tubes:$ 00"};
    // The channel mask 10001 is hex with one digit per channel, so these wells use the first and
    // the fifth channel. The file measures four channels, and that is what leads to the message
    // checked at the end.
    for (int t = 0; t < 96; ++t) lines.push_back("\t" + std::to_string(t) + " \t2 10001 1 110 ff -1 S");
    lines.push_back("$Results of optical measurements:$ ");
    const char* prefixes[] = {"Fam_", "Hex_", "Rox_", "Cy5_"};
    for (int m = 0; m < 40; ++m)
        for (int d = 0; d < 4; ++d)
            for (int r = 0; r < 2; ++r) lines.push_back(MeasurementLine(prefixes[d], 4 | d, 100, 96, 50 + m));
    // One measurement takes 5 channels * 2 repeats = 10 lines after loading, so 40 measurements
    // give 400 lines, against 40 * 4 * 2 = 320 in the file.
    const LoadedResultFile f = ReadResultFileBytes(CrLf(lines), ReadOptionsFor(0));
    EXPECT_EQ(f.Counts.LinesCount, 400);
    EXPECT_EQ(f.Counts.RepeatsPerDye, 2);
    EXPECT_EQ(f.Counts.PointsCount, 40);
    // Line 8 and 9 of the first measurement are the supplied Cy5.5 repeats.
    EXPECT_EQ(HeaderWordDye(f.Run.Header(8, 0)), 4);
    // A supplied line is recognisable by its exposure of 0 and by raw values of 1. Index 10 is
    // then the first Fam line of the second measurement, whose value is 50 + 1 = 51.
    EXPECT_EQ(f.Run.Header(8, 3), 0);
    EXPECT_EQ(f.Run.Raw(9, 5), 1);
    EXPECT_EQ(f.Run.Raw(10, 5), 51);
    ASSERT_EQ(f.Messages.size(), 1u);
    EXPECT_EQ(f.Messages[0].kind, ResultLoadMessage::Kind::UnmeasuredChannels);
    EXPECT_EQ(f.Messages[0].Names, "Cy5.5");
}

TEST(ResultFileOlderForms, Positions32Version41SwapsFamAndHexAndUsesTheOldestTestLine) {
    std::vector<std::string> lines = {"$Version:$ 4.10", "$Information about TESTs:$ ",
                                      " Old_test 1 a 0 b 0 0 c wt mut 2.0 5.0 0"};
    lines.push_back("$Information about tubes:$ 00");
    // This old tube line has its own word order: for tube 3 it is "3 2 0 4 0.5 1.5 x N3 110 ff 0".
    // The second of the two decimals is the one expected as the concentration.
    for (int t = 0; t < 32; ++t) lines.push_back(std::to_string(t) + " 2 0 " + std::to_string(t + 1) + " 0.5 1.5 x N" + std::to_string(t) + " 110 ff 0");
    lines.push_back("$Results of optical measurements:$ ");
    // The old instrument wrote the second channel first, under the other label.
    for (int m = 0; m < 10; ++m) {
        // The header words run 4, 5 in the order of writing, while the labels say Hex first and
        // Fam second. Values from 500 mark the Hex_ lines and values from 10 the Fam_ lines, so an
        // exchange shows up in the raw data.
        lines.push_back(MeasurementLine("Hex_", 4, 100, 32, 500 + m));
        lines.push_back(MeasurementLine("Fam_", 5, 100, 32, 10 + m));
    }
    const LoadedResultFile f = ReadResultFileBytes(CrLf(lines), ReadOptionsFor(2));
    ASSERT_EQ(f.CountTest, 1);
    EXPECT_EQ(f.Tests[0].Name_Test, "Old_test");
    EXPECT_EQ(f.Tests[0].Type_Analysis, 1);
    // The old test line names no dyes and no fitting settings. The fifth dye name and the two
    // fitting lengths below are therefore values supplied by the reader.
    EXPECT_EQ(f.Tests[0].Name_Fluor[4], "Cy5.5");
    EXPECT_EQ(f.Tests[0].Preference.Leng_LinFitting, 12);
    EXPECT_EQ(f.Tests[0].Preference.Num_Exp_Fit, 20);
    EXPECT_EQ(f.Content.Tubes.ChannelMask[3], 0x21);
    EXPECT_FLOAT_EQ(f.Content.Tubes.Concentration[3], 1.5f);
    EXPECT_EQ(f.Content.Tubes.Name[3], "N3");
    // Ten measurements of two channels are 20 lines in the file; filled up to five channels with
    // one repeat they become 50.
    EXPECT_EQ(f.Counts.LinesCount, 50);
    // The file's Fam line (written second by the old instrument) is the Hex line and back.
    EXPECT_EQ(f.Run.Raw(0, 0), 10);
    EXPECT_EQ(f.Run.Raw(1, 0), 500);
    EXPECT_EQ(f.Run.Header(0, 0), 4);
    EXPECT_EQ(f.Run.Header(1, 0), 5);
    EXPECT_EQ(f.Run.Raw(2, 0), 1);
}

// The first name is two words with a plain space between them, which shifts all the words after
// it. The reader must still find the kind and the dye list, and it joins the name with an
// underscore.
TEST(ResultFileOlderForms, TestLineOfTheOlderWordOrderJoinsTwoWordNames) {
    std::vector<std::string> lines = {"$Version:$ 7.90 7.9.9.54", "$Information about TESTs:$ ",
                                      " 0\tHIV test 1 0 0 21 Fam~Hex~Rox~Cy5~Cy5.5~",
                                      " 1\tHEX_test 1 0 0 21 Fam~R6G~Rox~Cy5~Cy5.5~"};
    const LoadedResultFile f = ReadResultFileBytes(CrLf(lines), ReadOptionsFor(0));
    ASSERT_EQ(f.CountTest, 2);
    EXPECT_EQ(f.Tests[0].Name_Test, "HIV_test");
    EXPECT_EQ(f.Tests[0].Index_Fluor, 0x11111);
    // R6G is the second dye name of the second channel, so the second digit from the right becomes
    // 2: 0x11121.
    EXPECT_EQ(f.Tests[1].Index_Fluor, 0x11121);
    EXPECT_EQ(f.Tests[1].Name_Fluor[1], "R6G");
    // These lines end after the dye list. The sign state, the test version and the export flag are
    // defaults.
    EXPECT_EQ(f.Tests[0].Sign_State, -1);
    EXPECT_EQ(f.Tests[0].Version_Test, "v1.0");
    EXPECT_TRUE(f.Tests[0].ExportReport);
}

// Each section here has a line that is shorter than its full form or names a test that does not
// exist. Values present are taken, the rest get defaults, and a line for test 7 in a file with two
// tests must neither fail the load nor change CountTest.
TEST(ResultFileFamilies, OlderAndPartialLinesTakeTheirDefaults) {
    std::vector<std::string> lines = {"$Version:$ 7.00 7.0.0.0", "$Information about TESTs:$ ",
                                      " Bio 2000 0 0 21 Fam~Hex~Rox~Cy5~Cy5.5~", " Azf 5000 0 0 21 Fam~Hex~Rox~Cy5~Cy5.5~",
                                      "$Biocenose ColorBorder:$ ", " 0 3\t 1.5 2.5", "$AZF Preferences_additional:$ ",
                                      " 1\t 40", "$Parameters MutationMC:$ ", " 1 x y 60 61 62 63 64 65",
                                      "$Biocenose Parameters:$ ", " 0\t 1\t 1 2 3 4 5 6 7 8 9 a b c d e f 10 Name one;Two",
                                      " 7\t 1\t 1", "$Analysis preferences:$ 1 2 3 4 5 0 1"};
    const LoadedResultFile f = ReadResultFileBytes(CrLf(lines), ReadOptionsFor(0));
    ASSERT_EQ(f.CountTest, 2);
    const auto& bio = f.Tests[0].Biocenose;
    // The line gives borders for row 3 and no colours. The row is repeated at steps of 24, so 3,
    // 27, 51 and 75 hold the same borders, and the colour becomes 255.
    for (int r : {3, 27, 51, 75}) {
        EXPECT_DOUBLE_EQ(bio.Borders[static_cast<std::size_t>(r)][1], 2.5) << r;
        EXPECT_EQ(bio.Border_Colors[static_cast<std::size_t>(r)][0], 255) << r;
    }
    // The index list is hex: 1 to f fill elements 0 to 14, and the sixteenth word, 10, is 0x10 in
    // element 15. Later elements stay 0. In the names, a semicolon separates lines and a space
    // becomes an underscore.
    EXPECT_EQ(f.Tests[0].Index_Biocenose[15], 0x10);
    EXPECT_EQ(f.Tests[0].Index_Biocenose[16], 0);
    EXPECT_EQ(f.Tests[0].Names_Biocenose, "Name_one\r\nTwo");
    // The line gives the result level of 40 alone; 37 and 32 are the defaults of the two levels
    // that follow.
    EXPECT_EQ(f.Tests[1].Azf.Level_Result, 40);
    EXPECT_EQ(f.Tests[1].Azf.Level_SRY, 37);
    EXPECT_EQ(f.Tests[1].Azf.Level_KBM, 32);
    // The mutation line stops after its six temperatures, so the flag and the two curve steps take
    // their defaults.
    EXPECT_TRUE(f.Tests[1].Use_Abs);
    EXPECT_DOUBLE_EQ(f.Tests[1].MCurve_dt, 1.5);
    EXPECT_DOUBLE_EQ(f.Tests[1].MCurve_df, 5.0);
    EXPECT_DOUBLE_EQ(f.Tests[1].Temperature_Mutation[5], 65.0);
    const TestPreference& p = f.Content.AnalysisDefaultPreference;
    EXPECT_EQ(p.Criteria_PCR, 3);
    EXPECT_TRUE(p.View_CalibrationData_Analysis);
    EXPECT_EQ(p.Threshold_PositiveResult, 0);
    EXPECT_EQ(p.Threshold_ValidityResult, 0);
}

// Mask 3 has the two lowest bits set, so the instrument has Fam and Hex. The tubes ask for Fam and
// Rox (hex 101), and tube 1 for Rox and Cy5 (hex 1100). One message names each lacking channel
// once, in channel order, however many tubes use it.
TEST(ResultFileDevice, MissingChannelsOfTheInstrumentAreNamed) {
    std::vector<std::string> lines = {"$Version:$ 8.30 8.3.0.0", "$Information about tubes:$ 00"};
    for (int t = 0; t < 32; ++t) lines.push_back("\t" + std::to_string(t) + " \t2 " + (t == 1 ? "1100" : "101") + " 1 110 ff -1 S");
    lines.push_back("$Device Wren:$  (ABC123)");
    lines.push_back(" 57 0");
    for (int c = 1; c < 5; ++c) lines.push_back(" 100");
    lines.push_back("$FluorDEVICE_MASK:$ 3");
    const LoadedResultFile f = ReadResultFileBytes(CrLf(lines), ReadOptionsFor(2));
    EXPECT_EQ(f.Content.Device.Serial, "ABC123");
    // Calibration is written in percent: 57 is read as 0.57 and 100 as 1.0. The second value of
    // that line is 0, and its element is expected to be 1.0.
    EXPECT_DOUBLE_EQ(f.Content.Device.Calibration[0], 0.57);
    EXPECT_DOUBLE_EQ(f.Content.Device.Calibration[1], 1.0);
    EXPECT_EQ(f.Content.Device.FluorDeviceMask, 3);
    ASSERT_EQ(f.Messages.size(), 1u);
    EXPECT_EQ(f.Messages[0].Names, "Rox,Cy5");
    EXPECT_EQ(f.Messages[0].Serial, "ABC123");
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// An old fixture is written back in the current form, so its own bytes cannot be compared with the
// output. The first output is taken as the reference instead: reading and writing it once more
// must change nothing, and the raw values must equal those read from the fixture.
TEST(ResultFileFixtures, EachFixtureReadsAndStaysTheSameThroughWriteAndRead) {
    struct Case {
        const char* name;
        int device;
        int points;
    } cases[] = {{"run.r96", 0, 2}, {"run.384", 1, 1}, {"run.r32", 2, 2}, {"run.r48", 3, 2}, {"run.192", 4, 2},
                 {"old_v41.rlm", 2, 6}};
    for (const auto& c : cases) {
        const std::string bytes = test::ReadFileBytes(LUMORA_FIXTURE(c.name));
        const LoadedResultFile f = ReadResultFileBytes(bytes, test::ReadOptionsFor(c.device, c.name));
        EXPECT_EQ(f.Counts.PointsCount, c.points) << c.name;
        const std::string written = BuildResultFileBytes(test::SavingSource(f)).bytes;
        const LoadedResultFile again = ReadResultFileBytes(written, test::ReadOptionsFor(c.device, c.name));
        EXPECT_EQ(BuildResultFileBytes(test::SavingSource(again)).bytes, written) << c.name;
        EXPECT_EQ(again.Run.RunRaw, f.Run.RunRaw) << c.name;
    }
    EXPECT_TRUE(HasValidHashLine(test::ReadFileBytes(LUMORA_FIXTURE("run.r32"))));
    const LoadedResultFile old = ReadResultFileBytes(test::ReadFileBytes(LUMORA_FIXTURE("old_v41.rlm")), test::ReadOptionsFor(2));
    EXPECT_EQ(old.Content.Header.Operator, "Сидоров");
    EXPECT_EQ(old.Content.Header.Comments, std::vector<std::string>{"старый файл"});
    EXPECT_DOUBLE_EQ(old.Content.Device.Calibration[0], 1.1);  // the first line fills row 1
    // Calibration is stored channel by channel, so in a 32-position file element 32 is the first
    // tube of the second channel.
    EXPECT_DOUBLE_EQ(old.Content.Device.Calibration[32], 0.9);
    // Six points of five channels with one repeat give 30 lines; the melting points are counted
    // apart from them.
    EXPECT_EQ(old.Counts.LinesCount, 30);
    EXPECT_EQ(old.Counts.McPointsCount, 3);
}

}  // namespace
}  // namespace lumora
