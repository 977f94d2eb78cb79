/*
 * Builds an eight-tube run in memory for the report tests. The constructor lays a flora kit over
 * the first four tubes, and a Use... call can replace it with another kind of kit. FillRecords
 * then turns the frame and kits into result records, and Source hands out pointers to these
 * tables. The records show the frame as it was when FillRecords ran, so changes to concentrations,
 * groups or kits come before it. The fixture owns the tables and has to outlive the reports made
 * from Source.
 */
#include "assay_fixture.h"

#include "platform/paths.h"
#include "testdefs/test_kinds.h"

namespace lumora::test {

namespace {
// Packs one code per channel, channel 0 in the low byte: Code(1, 2, 5, 3) is 0x03050201. A code is
// the 1-based line of its probe in Names_Biocenose, and 0 leaves the channel without a probe.
int Code(int ch0, int ch1, int ch2 = 0, int ch3 = 0) { return ch0 | (ch1 << 8) | (ch2 << 16) | (ch3 << 24); }
}  // namespace

std::filesystem::path RussianLanguageFile() { return platform::InstalledDataDir() / "language_96_test.rus"; }

AssayFixture::AssayFixture() {
    AnalysisFrameData& f = *Frame;
    f.TubeCount = 8;
    f.PointsCount = 40;
    // -1 stands for "no value", so cells that a kit doesn't set later read as undetected.
    f.CtValue.fill(-1.0);
    f.CpValue.fill(-1.0);
    f.ConcValue.fill(-1.0);
    for (int t = 0; t < 8; ++t) {
        f.TubeName[static_cast<std::size_t>(t)] = "S" + std::to_string(t + 1);
        f.Tube_Selected[static_cast<std::size_t>(t)] = 1;
        f.TubeUsed[static_cast<std::size_t>(t)] = 2;
        f.TubeTest[static_cast<std::size_t>(t)] = 0;
    }
    TEST_INFO& kit = (*Tests)[0];
    kit.Name_Test = "Flora kit";
    kit.Type_Analysis = TestKind::Biocenose;
    kit.Names_Biocenose = "КВМ\r\nОБМ\r\nВК\r\nBlank_probe\r\nLactobacillus_spp.\r\nGardnerella\r\nMycoplasma_hominis\r\n";
    kit.Names_Comments = "Mycoplasmas group\r\nObligate anaerobes\r\nnormal\r\n";
    // By the lines above: КВМ, ОБМ, Lactobacillus and ВК in channels 0 to 3. The next word gives
    // Gardnerella, Mycoplasma and the blank probe, with channel 3 unused.
    kit.Index_Biocenose[0] = Code(1, 2, 5, 3);
    kit.Index_Biocenose[1] = Code(6, 7, 4);
    kit.Index_Comments[1] = Code(2, 1);
    BIOCENOSE_PREFERENCE& bio = kit.Biocenose;
    bio.Max_Scale_Bio = 9.0;
    bio.Min_Scale_Bio = 3.0;
    bio.Biocenose_Delta_Param = 15;
    bio.coef_validity = 2.4;
    bio.Borders[0][0] = 1.0;
    bio.Borders[0][5] = 4.0;
    bio.Biocenose_type_analysis[0 * BiocenoseRows + 1] = 1;
    bio.Biocenose_type_analysis[1 * BiocenoseRows + 1] = 2;
    (*Tests)[1].Name_Test = "Other";
    (*Tests)[1].Type_Analysis = TestKind::Qualitative;
    // kTube in biocenosis_conclusions_test.cpp repeats this value to recognise bars the report
    // left alone, so the two change together.
    Colors.fill(0x80FF00);
    // Tubes 0 and 2 repeat the kit's first word and tubes 1 and 3 its second, which gives two
    // samples of two tubes each.
    f.TubeCode[0] = f.TubeCode[2] = Code(1, 2, 5, 3);
    f.TubeCode[1] = f.TubeCode[3] = Code(6, 7, 4);
    SetConc(0, {6.0, 6.2, 5.8, 4.0});
    SetConc(1, {4.5, 3.0, -1.0, -1.0});
    SetConc(2, {5.0, 5.6, 5.1, 4.1});
    // The second sample's Gardnerella and Mycoplasma stay undetected, which the record tests rely
    // on.
    SetConc(3, {-1.0, -1.0, -1.0, -1.0});
    // Tube 4 is well B1 on the plate of two rows by four, the sample of the other kit.
    f.TubeTest[4] = 1;
    for (int t = 0; t < 4; ++t) f.TubeName[static_cast<std::size_t>(t)] = t < 2 ? "Иванова А.А." : "Петрова Б.Б.";
    SetGroups({{"A1,A2", "Иванова А.А."}, {"A3,A4", "Петрова Б.Б."}, {"B1", "Other"}});
    // Flat curves, stored by channel, then tube, then point; 8 and 40 repeat TubeCount and
    // PointsCount.
    Fluor.assign(static_cast<std::size_t>(kChannelCount * 8 * 40), 100.0);
}

void AssayFixture::SetConc(int tube, std::array<double, 4> values) {
    for (int c = 0; c < 4; ++c) Frame->ConcValue[static_cast<std::size_t>(Frame->Cell(c, tube))] = values[static_cast<std::size_t>(c)];
}

void AssayFixture::SetGroups(const std::vector<std::pair<std::string, std::string>>& groups) {
    ReplicateGroupTables& g = Frame->Replicates;
    // The count and both lists describe the same groups by index, so they are replaced together;
    // an empty argument leaves no groups.
    g.ReplicateGroupCount = static_cast<int>(groups.size());
    g.ReplicateGroupWells.clear();
    g.ReplicateGroupSample.clear();
    for (const auto& [wells, name] : groups) {
        g.ReplicateGroupWells.push_back(wells);
        g.ReplicateGroupSample.push_back(name);
    }
}

void AssayFixture::FillRecords(int type) {
    // The grids are only scratch space for the filling; what the tests use afterwards is Records.
    ResultGrid result, additional, mc, bk, pr;
    for (ResultGrid* g : {&result, &additional, &mc, &bk, &pr}) {
        g->Resize(9, 7);
        for (int r = 1; r <= 8; ++r) g->SetRowHeight(r, kResultRowHeight);
    }
    ResultTableInput input;
    input.Frame = Frame.get();
    input.Tests = Tests.get();
    input.CountTest = CountTest;
    input.Channels = {0, 1};
    input.Plate = {8, 2, 4};
    input.Texts.Invalid = "INVALID";
    input.Texts.Bk = "ВК";
    input.Texts.PositiveResult = "detected";
    input.Texts.MultiLangValue = "ВК,IC\r\nКВМ,SCC\r\nМаркер,Marker\r\nОБМ,TBM";
    input.Separators = {".", ""};
    input.LanguageFile = RussianLanguageFile();
    input.TubeColors = Colors;
    // Empty until UseImmunityKit sets them, so that call has to come first.
    input.Texts.Immunity = ImmunityTexts;
    input.CurrentAnalysis = type;
    FillResultTable(ResultGrids{&result, &additional, &mc, &bk, &pr}, *Records, input);
}

void AssayFixture::UseHpvKit() {
    Frame->ConcValue.fill(-1.0);
    TEST_INFO& hpv = (*Tests)[0];
    // A fresh TEST_INFO drops the flora kit's names and codes before the new fields are set.
    hpv = TEST_INFO{};
    hpv.Name_Test = "HPV test";
    hpv.Type_Analysis = TestKind::Hpv;
    hpv.Hpv.Tube_Names = "HPV16;HPV18;КВМ;ВК\r\nHPV31;Marker;-;ВК\r\n";
    hpv.Hpv.HPV_type_analysis = "7;7;2;0;7;7;0;0";
    hpv.Hpv.Coef_Norm = 5;
    SetConc(0, {6.2, -1.0, 4.0, 3.0});
    SetConc(1, {-1.0, 22.0, -1.0, -1.0});
    // Only the first two tubes belong to the kit; the others go to test 1.
    for (int t = 0; t < 8; ++t) Frame->TubeTest[static_cast<std::size_t>(t)] = t < 2 ? 0 : 1;
    SetGroups({{"A1,A2", "Сидоров В.В."}});
}

void AssayFixture::UseImmunityKit() {
    Frame->ConcValue.fill(-1.0);
    TEST_INFO& imm = (*Tests)[0];
    imm = TEST_INFO{};
    imm.Name_Test = "Immun test";
    imm.Type_Analysis = TestKind::Immunity;
    imm.Immunity.Tube_Names = "IFNG;-\r\nIL10;-\r\nIL2;-\r\nTNF;-\r\nTLR4;-\r\nIL4;-\r\nIL6;-\r\nB2M;-\r\n";
    // Each pass appends one tube's four channel entries, 32 in all; this relies on the strings
    // being empty after the reset above.
    for (int p = 0; p < 8; ++p) {
        imm.Immunity.ImmunityPackage_Ni_Param += "40;0;0;0;";
        imm.Immunity.ImmunityPackage_Ei_Param += "3;0;0;0;";
        imm.Immunity.ImmunityPackage_Min_Param += "0;0;0;0;";
    }
    imm.Immunity.ImmunityPackage_border = "5;30;70;0.5;1.0;2.0;0.5;1.0;2.0;100;500;1000;1;2;4";
    imm.Immunity.ImmunityPackage_borderColor = "10;11;12;13;14";
    ImmunityTexts = {"valid", "low", {"S0", "S1", "S2"}, "Immune status", {"C0", "C1", "C2"}, {"R0", "R1", "R2"}};
    constexpr std::array<double, 8> cycles{25.0, 27.0, 26.0, 28.0, 24.0, 27.0, 25.0, 22.0};
    for (int t = 0; t < 8; ++t) {
        Frame->TubeTest[static_cast<std::size_t>(t)] = 0;
        // One gene per tube, in channel 0; the other channels keep the -1 from the fill above.
        Frame->ConcValue[static_cast<std::size_t>(Frame->Cell(0, t))] = cycles[static_cast<std::size_t>(t)];
    }
    SetGroups({{"A1,A2,A3,A4,B1,B2,B3,B4", "Орлова Г.Г."}});
}

void AssayFixture::UseSnpKit() {
    const char* names[2][3] = {{"MTHFR:C677T", "C", "T"}, {"F2:G20210A", "G", "A"}};
    for (int k = 0; k < 2; ++k) {
        TEST_INFO& t = (*Tests)[static_cast<std::size_t>(k)];
        t = TEST_INFO{};
        t.Name_Test = names[k][0];
        t.Type_Analysis = TestKind::SnpMelting;
        t.Names_Mutation[0] = names[k][1];
        t.Names_Mutation[1] = names[k][2];
    }
    for (int t = 0; t < 8; ++t) {
        const auto i = static_cast<std::size_t>(t);
        // Tube 0 runs test 0 and tube 1 test 1 under one sample name; the remaining tubes are
        // unused and nameless.
        Frame->TubeUsed[i] = t < 2 ? 2 : 0;
        Frame->TubeTest[i] = t == 1 ? 1 : 0;
        Frame->TubeName[i] = t < 2 ? "Тестова Д.Д." : "";
    }
    Frame->McGenotype[0] = "+-";
    Frame->McGenotype[1] = "+";
}

AssayReportSource AssayFixture::Source() {
    AssayReportSource s;
    s.Frame = Frame.get();
    s.Results = Records.get();
    s.Tests = Tests.get();
    s.CountTest = CountTest;
    // MergeBack writes through this pointer and the next, so tests see its effect in the fixture
    // itself.
    s.MedicInfo = &MedicInfo;
    s.SampleInfoEdited = &InfoChanged;
    s.Plate = {8, 2, 4};
    s.TubeColors = Colors;
    s.RunFluor = &Fluor;
    s.DateText = "01.02.2024";
    s.InvalidText = "недостоверно";
    s.NameTable = "ВК,IC\r\nКВМ,SCC\r\nМаркер,Marker\r\nОБМ,TBM";
    s.LanguageFile = RussianLanguageFile();
    s.ApplicationDir = Dir.Path();
    s.IdLang = 0;
    s.ResultDir = Dir.Path().string();
    return s;
}

}  // namespace lumora::test
