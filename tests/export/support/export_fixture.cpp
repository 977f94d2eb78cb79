/*
 * Builds an analysed run in memory for the export tests and compares the documents made from it
 * with golden files. The constructor fills the tests first, then the tubes and sample groups that
 * refer to them by index, then results and raw measurement; View lends all this to an exporter.
 * The comparison functions first ask Rewrite whether the golden file is to be written instead;
 * after writing they skip the comparison.
 */
#include "support/export_fixture.h"

#include <gtest/gtest.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>

#include <cstdlib>
#include <filesystem>

#include "shell/base64.h"
#include "support/family_runs.h"
#include "support/test_support.h"
#include "testdefs/test_kinds.h"

namespace lumora::test {

namespace {

// The mask has one hex digit per channel, lowest first: 0x111 uses channels 0 to 2, and a digit of
// 2, as in 0x21, marks the internal control. The code has one byte per channel and stays 0 outside
// the biocenosis tubes.
void SetTube(AnalysisFrameData& f, int well, const std::string& name, int test, int mask, int code = 0) {
    f.TubeUsed[static_cast<std::size_t>(well)] = 2;
    f.TubeName[static_cast<std::size_t>(well)] = name;
    f.TubeTest[static_cast<std::size_t>(well)] = test;
    f.TubeChannelMask[static_cast<std::size_t>(well)] = mask;
    f.TubeCode[static_cast<std::size_t>(well)] = code;
}

// The two lists and the count grow together, so one index stands for the same group in all of
// them.
void AddGroup(AnalysisFrameData& f, const std::string& wells, const std::string& sample) {
    f.Replicates.ReplicateGroupWells.push_back(wells);
    f.Replicates.ReplicateGroupSample.push_back(sample);
    ++f.Replicates.ReplicateGroupCount;
}

}  // namespace

ExportFixture::ExportFixture() {
    Dyes = DefaultDyeNames();
    AnalysisFrameData& f = Frame;
    f.TubeCount = 96;
    // Zero is a real test index, so without this every unassigned well would belong to test 0.
    f.TubeTest.fill(-1);

    // Test 0: a biocenosis kit of four tubes with two flora groups.
    TEST_INFO& bio = Tests[0];
    bio = FamilyTest("Flora", TestKind::Biocenose, 0x11);
    bio.Names_Biocenose = "TBM\r\nSIC\r\nIC\r\nMarker\r\nLacto\r\nEntero\r\n";
    bio.Names_Comments = "norm\r\nlow\r\n";
    bio.Num_Biocenose = 0;
    // One byte per channel, the lowest for Fam: 0x0201 splits into 0x01 and 0x02. Tube 0 below
    // carries the same number as its code.
    bio.Index_Biocenose[0] = 0x0201;  // probe 1 on Fam, probe 2 on Hex
    bio.Index_Biocenose[1] = 0x06;    // probe 6 on Fam
    bio.Index_Comments[1] = 0x02;
    bio.Biocenose.Biocenose_Colors[0] = 0xFF00;
    bio.Biocenose.Max_Scale_Bio = 9.0;
    bio.Biocenose.Min_Scale_Bio = 2.5;
    bio.Biocenose.Biocenose_Delta_Param = 3;
    // These tables are indexed by channel * BiocenoseRows + tube, so Fam of tube 1 is entry 1, and
    // Hex of tube 0 is entry BiocenoseRows.
    bio.Biocenose.Biocenose_Min_Param[1] = 1.25;  // Fam, tube 1
    bio.Biocenose.Biocenose_Ni_Param[1] = 4.0;
    bio.Biocenose.Biocenose_Ei_Param[1] = 0.5;
    bio.Biocenose.Biocenose_type_analysis[BiocenoseRows + 0] = 2;  // Hex, tube 0
    for (int g = 0; g < 3; ++g)
        for (int b = 0; b < BorderColumns; ++b) {
            // Each cell spells its own place: row 2, column 3 holds 2.3 and the colour 0x23, so
            // swapped indices would show in the output.
            bio.Biocenose.Borders[static_cast<std::size_t>(g)][static_cast<std::size_t>(b)] = g + b / 10.0;
            bio.Biocenose.Border_Colors[static_cast<std::size_t>(g)][static_cast<std::size_t>(b)] = 0x10 * g + b;
        }

    // Test 1: a Cp_All test of two tube lines, the report library's form "quality".
    TEST_INFO& cp = Tests[1];
    cp = FamilyTest("Panel", TestKind::CpAll, 0x111);
    // There are two lines for a Count_tubes of 3, so the third tube has no names of its own, and
    // the second line names one channel only.
    cp.CpAll.Tube_Names = "Chlamydia;-;IC\r\nMycoplasma\r\n";
    cp.CpAll.Count_tubes = 3;
    cp.CpAll.CpALL_progMethod = "quality";
    cp.CpAll.CpALL_progName = "QP";
    // An XML declaration may stand only at the very start of a document, so settings that carry
    // one cannot be embedded as they are. The settings of test 2 have none, which covers both
    // cases.
    cp.CpAll.CpALL_property = EncodeBase64(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><set level=\"высокий\"/>"));

    // Test 2: HLA typing with report settings of its own, without a declaration.
    TEST_INFO& hla = Tests[2];
    hla = FamilyTest("HLA DRB1", TestKind::Hla, 0x11);
    hla.progName = "hla_prog";
    hla.reportSettings = EncodeBase64(std::string("<cfg mode='2'><name>Типирование</name></cfg>"));

    // Test 3: a melting test with an internal control on Hex.
    TEST_INFO& melt = Tests[3];
    melt = FamilyTest("F2 20210", TestKind::SnpMeltingEarly, 0x21);
    melt.Name_Fluor[1] = "R6G";
    melt.Names_Mutation[0] = "G";
    melt.Names_Mutation[1] = "A";
    melt.Temperature_Mutation = {61.25, 63.5, 0, 0, -1, 70};
    melt.MCurve_df = 5;
    melt.Cp_melting = 33.3;
    melt.Use_Difference = true;
    melt.MCurve_dt = 1.5;
    melt.Diff_dt = 0.75;
    melt.Type_MC_Analysis = 2;
    melt.Text_Program = "XPRG 0 25 0;XCYC 40;XSAV melt";

    // Test 4: qualitative.
    Tests[4] = FamilyTest("HCV", TestKind::Qualitative, 0x21);
    CountTest = 5;

    // Wells count along rows of 12, so 12 is B1 and 24 is C1. The wells named in the groups below
    // have to agree with these numbers.
    SetTube(f, 0, "Bio'_'1", 0, 0x11, 0x0201);
    SetTube(f, 1, "Bio'_'1", 0, 0x01, 0x06);
    SetTube(f, 2, "P1", 1, 0x111);
    SetTube(f, 3, "P1", 1, 0x1);
    SetTube(f, 4, "P1", 1, 0x1);
    SetTube(f, 12, "Hla", 2, 0x11);
    // The name differs from that of well 12 only in case, yet the two form separate groups below.
    SetTube(f, 13, "hla", 4, 0x21);
    SetTube(f, 14, "M", 3, 0x21);
    SetTube(f, 24, "none", -1, 0x1);
    // Has to follow SetTube, which sets the state of every tube it fills to 2.
    f.TubeUsed[13] = 4;
    f.TubeNumber[12] = 7;
    AddGroup(f, "A1,A2", "Bio'_'1");
    AddGroup(f, "A3,A4,A5", "P1");
    AddGroup(f, "B1", "Hla");
    AddGroup(f, "B2", "hla");
    AddGroup(f, "B3", "M");
    AddGroup(f, "C1", "none");
    f.PointsCount = 1;
    f.CtValue[static_cast<std::size_t>(f.Cell(0, 0))] = 18.25;
    f.CtValue[static_cast<std::size_t>(f.Cell(1, 0))] = 0.0;
    f.CtValue[static_cast<std::size_t>(f.Cell(0, 1))] = 24.05;
    // More decimals than the other values, so that rounding in an export becomes visible.
    f.CtValue[static_cast<std::size_t>(f.Cell(0, 2))] = 21.123456789;
    f.CtValue[static_cast<std::size_t>(f.Cell(1, 2))] = -2.0;
    f.CurveValidity[static_cast<std::size_t>(f.Cell(1, 2))] = 2;
    f.CurveValidity[static_cast<std::size_t>(f.Cell(2, 2))] = -1;
    f.RunFitParameters.E[static_cast<std::size_t>(f.Cell(0, 2))] = 1.9375;
    f.McPeaks[2][0][0] = 81.5;

    Records.TubeResults[0].Text5 = "5.1\r\n4.2";
    Records.TubeResults[0].Text3 = "-0.9\r\n-1.8";
    Records.TubeResults[1].Text5 = "3.3";
    Records.TubeResults[1].Text3 = "-1.5";
    // One record for each of the six groups, in the same order; index 2 is the group of the HLA
    // tube B1.
    Records.SampleInfo.resize(6);
    Records.SampleInfo[2].ResultText = "DRB1*01,DRB1*15";

    Medic_Info patient;
    // The tubes are named Bio'_'1, so a plain comparison of names does not find this record.
    patient.name = "Bio 1";
    patient.patient = "Петров П.";
    patient.sex = "м";
    patient.age = "42";
    patient.date = "01.02.2024";
    MedicInfo.push_back(patient);

    Spectral = {{"Fam", 0, {1.0, 0.125, 0, 0, 0}, 1.0, 2000}, {"Hex", 1, {0.05, 1.0, 0, 0, 0}, 0.875, 1800}};
    CrossTalk[0] = {1.0, 0.5, 0, 0, 0};
    Colors.assign(96, 0xFF);
    Colors[2] = 0x0A;

    // Sizes the buffers for 96 wells and five lines; the header and raw values below are written
    // into them.
    AllocRunBuffers(Run, 96, 5, 1, 0);
    for (int line = 0; line < 5; ++line) {
        // Channel of the line; the second one carries the overflow bit and the repeat 1 mark.
        Run.Header(line, 0) = (line & 3) | ((line & 4) << 6) | (1 << 2) | (line == 1 ? 0xA0 : 0);
        Run.Header(line, 1) = 2;
        Run.Header(line, 2) = 7;
        Run.Header(line, 3) = 500 + line;
        Run.Header(line, 4) = 40;
        for (int w = 0; w < 96; ++w) Run.Raw(line, w) = 100 * line + w;
    }
}

// The pointers refer to the fixture's own members, so the fixture must outlive the view, and later
// changes to those members show through it.
ExportRun ExportFixture::View() const {
    ExportRun v;
    v.Frame = &Frame;
    v.Records = &Records;
    v.Tests = &Tests;
    v.CountTest = CountTest;
    v.Run = &Run;
    v.MedicInfo = &MedicInfo;
    v.SpectralTable = &Spectral;
    v.CrossTalkMatrix = &CrossTalk;
    v.Plate = {96, 8, 12};
    v.TubeColors = Colors;
    v.ProtocolNumberCaption = "12";
    v.OperatorCaption = "Иванова А.";
    v.DateCaption = "05.03.2024 14:07:00";
    v.Barcode = "PL-0042";
    v.DeviceSerial = "A5-0117";
    v.FluorDeviceMask = 0x1F;
    v.ProgramLines = {"XPRG 0 25 0", "XCYC 40"};
    v.InvalidText = "invalid";
    v.Dyes = &Dyes;
    return v;
}

// Canonical XML fixes attribute order, quoting and the form of empty elements, and this call also
// leaves out comments. Input that does not parse gives a fixed text that no well-formed document
// can equal.
std::string CanonicalXml(const std::string& bytes) {
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NOBLANKS | XML_PARSE_NONET);
    if (!doc) return "(not well-formed XML)";
    xmlChar* out = nullptr;
    const int size = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &out);
    // A failed dump reports a size that is not positive and yields an empty text. The bytes are
    // copied because libxml's buffer is freed next.
    std::string text = size > 0 ? std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(size)) : std::string();
    xmlFree(out);
    xmlFreeDoc(doc);
    return text;
}

namespace {

std::filesystem::path Golden(const std::string& name) { return LUMORA_FIXTURE(name); }

// Returns true once the golden file is written, which tells the caller to skip the comparison. The
// variable only has to exist; its value does not matter.
bool Rewrite(const std::string& bytes, const std::string& name) {
    if (!std::getenv("LUMORA_WRITE_GOLDEN")) return false;
    WriteFileBytes(Golden(name), bytes);
    ADD_FAILURE() << "golden file " << name << " written; look at it and run again";
    return true;
}

}  // namespace

void ExpectGoldenXml(const std::string& bytes, const std::string& goldenName) {
    if (Rewrite(bytes, goldenName)) return;
    EXPECT_EQ(CanonicalXml(bytes), CanonicalXml(ReadFileBytes(Golden(goldenName)))) << goldenName;
}

void ExpectGoldenBytes(const std::string& bytes, const std::string& goldenName) {
    if (Rewrite(bytes, goldenName)) return;
    EXPECT_EQ(bytes, ReadFileBytes(Golden(goldenName))) << goldenName;
}

}  // namespace lumora::test
