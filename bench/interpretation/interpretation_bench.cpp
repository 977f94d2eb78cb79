// Speed of the results table: every page of a 384-well run with results in all five channels,
// its tubes in 96 samples of four, each page filled with the tubes on a test of its own kind.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "interpretation/result_table.h"
#include "testdefs/test_kinds.h"

namespace lumora::bench {
namespace {

constexpr int kTubes = 384;
// Must divide kTubes evenly: 384 / 4 gives the 96 samples, and the tube names, probe codes and
// replicate groups below all rely on the same grouping.
constexpr int kTubesPerSample = 4;

// The test kind each page shows (its first kind).
int PageKind(int type) {
    // Covers pages 0 to 20, the range both the constructor and EveryPage walk. A new page needs a
    // case here and a higher bound in those two loops; without the case its test would get kind
    // -1.
    switch (type) {
        case 0: return TestKind::Relative1;
        case 1: return TestKind::Quantitative;
        case 2: return TestKind::Qualitative;
        case 3: return TestKind::Melting;
        case 4: return TestKind::Gmo;
        case 5: return TestKind::SnpTwoDyes;
        case 6: return TestKind::RelativeNorm;
        case 7: return TestKind::SnpMelting;
        case 8: return TestKind::Hla;
        case 9: return TestKind::SnpMeltingEarly;
        case 10: return TestKind::Biocenose;
        case 11: return TestKind::QualityPackage;
        case 12: return TestKind::Hpv;
        case 13: return TestKind::HlaDq;
        case 14: return TestKind::Azf;
        case 15: return TestKind::Rhd;
        case 16: return TestKind::Gender;
        case 17: return TestKind::SnpMeltingStandards;
        case 18: return TestKind::Immunity;
        case 19: return TestKind::CpAll;
        case 20: return TestKind::CpAllMy;
        default: return -1;
    }
}

// Owns everything one table fill reads and writes. Input keeps raw pointers to the frame and the
// test table, so both must live as long as it does. The grids and records are reused from fill to
// fill, so after the first one a page is written over earlier contents.
struct Workload {
    std::unique_ptr<AnalysisFrameData> Frame = std::make_unique<AnalysisFrameData>();
    std::unique_ptr<TestTable> Tests = std::make_unique<TestTable>();
    ResultGrid Result, Additional, MC, BK, PR;
    std::unique_ptr<ResultRecords> Records = std::make_unique<ResultRecords>();
    ResultTableInput Input;

    // Stores one test per page, in page order, so a test's index equals its page number; FillPage
    // depends on that. Every test gets the settings of all the kinds, whichever kind it has.
    Workload() {
        AnalysisFrameData& f = *Frame;
        f.TubeCount = kTubes;
        f.AmpPointsCount = 45;
        // Four lines of five entries, matching the four tubes of a sample and the five channels.
        // Several test kinds share this one text.
        const std::string names = "Target A;Target B;IC;TBM C;Target D\r\nTarget E;Target E;IC;-;Target F\r\n"
                                  "Target G;-;IC;Target H;-\r\nTarget I;Target J;IC;Target K;Target L\r\n";
        int test = 0;
        for (int type = 0; type <= 20; ++type) {
            TEST_INFO& t = (*Tests)[test++];
            t.Name_Test = "Test of page " + std::to_string(type);
            t.Type_Analysis = PageKind(type);
            t.Type_Fluor = 0x21;
            t.Temperature_Mutation = {79, 72, 72, 79, 79, 79};
            t.MeltCurve.MCauto_ChannelsAnalysis = 3;
            t.MeltCurve.MCauto_P = 0.5;
            t.MeltCurve.MCauto_R = 0.5;
            t.Coeff_CpBorder = {33, 33, 33, 33, 33};
            t.CpAll.Tube_Names = names;
            t.CpAllMy.Tube_Names = names;
            t.CpAllMy.use_ic = 1;
            t.CpAllMy.value_ic = 33.0;
            t.Quality.Tube_Names = t.Azf.Tube_Names = t.Hla.Tube_Names = t.Hpv.Tube_Names = names;
            t.Rhd.Tube_Names = t.Gender.Tube_Names = t.Immunity.Tube_Names = names;
            t.Quality.QualityPackage_viewLog = true;
            t.Quality.QualityPackage_Ni_Param = t.Immunity.ImmunityPackage_Ni_Param = "40;40;40;40;40;40;40;40;40;40;40;40;40;40;40;40";
            t.Quality.QualityPackage_Ei_Param = t.Immunity.ImmunityPackage_Ei_Param = "3.3;3.3;3.3;3.3;3.3;3.3;3.3;3.3;3.3;3.3;3.3;3.3;3.3;3.3;3.3;3.3";
            t.Quality.QualityPackage_Min_Param = t.Immunity.ImmunityPackage_Min_Param = "0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0";
            t.Hla.HLA_MC = "80 78 76;70 72 74~~80 78 76;70 72 74~~80 78 76;70 72 74~~80 78 76;70 72 74~~";
            t.Hla.HLA_MC_Names = "A;B;C~~A;B;C~~A;B;C~~A;B;C~~";
            t.Hpv.HPV_type_analysis = "7;7;2;7;7;7;2;7;7;7;2;7;7;7;2;7";
            t.Hpv.Coef_Norm = 5;
            t.Rhd.RHD_Borders = {41, 35, 41, 2, 1};
            t.Gender.Gender_Borders = {35, 37};
            t.Names_Biocenose = "КВМ\r\nОБМ\r\nВК\r\nНет\r\nLactobacillus\r\nGardnerella\r\n";
            t.Names_Comments = "Mycoplasmas\r\nObligate\r\n";
            for (int r = 0; r < kTubesPerSample; ++r) {
                // The first tube of a sample has its own probe code and the other three share
                // another. TubeCode below repeats the same values by t % kTubesPerSample, so each
                // tube agrees with its line in the test; change both together.
                t.Index_Biocenose[static_cast<std::size_t>(r)] = r == 0 ? 0x03050201 : 0x00000706;
                t.Index_Comments[static_cast<std::size_t>(r)] = 0x00000102;
            }
            t.Biocenose.Max_Scale_Bio = 9.0;
            t.Biocenose.Min_Scale_Bio = 3.0;
            t.Biocenose.Biocenose_Delta_Param = 15;
            t.Biocenose.coef_validity = 2.4;
        }
        // The counter has passed every page by now, so this is 21.
        Input.CountTest = test;
        for (int t = 0; t < kTubes; ++t) {
            const auto i = static_cast<std::size_t>(t);
            f.TubeName[i] = "Sample " + std::to_string(t / kTubesPerSample + 1);
            f.TubeChannelMask[i] = 0x21;
            // The first four tubes form a group of their own with concentrations 1, 10, 100 and
            // 1000; all later tubes have 0.
            f.TubeUsed[i] = t < 4 ? 1 : 2;
            f.TubeConc[i] = t < 4 ? static_cast<float>(std::pow(10.0, t)) : 0.0f;
            f.Tube_Selected[i] = 1;
            // A biocenosis tube's probes; for the packages the line of the tube in its test.
            f.TubeCode[i] = t % kTubesPerSample == 0 ? 0x03050201 : 0x00000706;
            // Tubes cycle through three genotype texts, the last of them spread over two lines, so
            // the melting pages meet more than one form of result.
            f.McGenotype[i] = t % 3 == 0 ? "+" : t % 3 == 1 ? "+-" : "0\r\n-777\r\n";
            f.McStdMatch[i] = {0.9, 0.6, 0.1, 0.8, 0.3, 0.2, 0.1, 0.2, 0.3, 0.1, 0.2, 0.3};
            for (int c = 0; c < kChannelCount; ++c) {
                const auto k = static_cast<std::size_t>(f.Cell(c, t));
                // One tube in five lacks a rise on a given channel, shifted by channel: tube 3 has
                // none on channel 2, since 3 + 2 = 5. Such a cell gets -1 for Ct, Cp and
                // concentration and is marked invalid.
                const bool rises = (t + c) % 5 != 0;
                f.CtValue[k] = rises ? 18.0 + (t % 17) + 0.37 * c : -1.0;
                f.CpValue[k] = rises ? f.CtValue[k] + 1.3 : -1.0;
                // Follows from the Ct just stored, so the two stay consistent: tube 0 on channel 1
                // has Ct 18.37, and 10^(8 - 18.37 / 3.3) is about 271.
                f.ConcValue[k] = rises ? std::pow(10.0, 8.0 - f.CtValue[k] / 3.3) : -1.0;
                f.ChannelValid[k] = rises ? 1 : 0;
                f.McPeaks[i][static_cast<std::size_t>(c)] = {72.0 + (t % 8), rises ? 79.5 : -1.0};
            }
        }
        ReplicateGroupTables& g = f.Replicates;
        g.ReplicateGroupCount = kTubes / kTubesPerSample;
        const PlateGeometry plate{kTubes, 16, 24};
        for (int s = 0; s < g.ReplicateGroupCount; ++s) {
            std::string wells;
            // Group s covers tubes 4s to 4s + 3: group 1 joins the wells of tubes 4 to 7 with
            // commas and takes its name, Sample 2, from tube 4.
            for (int k = 0; k < kTubesPerSample; ++k) wells += (k ? "," : "") + WellName(s * kTubesPerSample + k, plate);
            g.ReplicateGroupWells.push_back(wells);
            g.ReplicateGroupSample.push_back(f.TubeName[static_cast<std::size_t>(s * kTubesPerSample)]);
        }
        for (ResultGrid* grid : {&Result, &Additional, &MC, &BK, &PR}) {
            // One row more than there are tubes. Heights are set from row 1, so tube rows run from
            // 1 to kTubes and row 0 keeps its own height.
            grid->Resize(kTubes + 1, 7);
            for (int r = 1; r <= kTubes; ++r) grid->SetRowHeight(r, kResultRowHeight);
        }
        Input.Frame = Frame.get();
        Input.Tests = Tests.get();
        Input.Plate = plate;
        Input.Texts.Invalid = "invalid";
        Input.Texts.MultiLangValue = "IC\r\nSCC\r\nMarker\r\nTBM";
        Input.Texts.Bk = "IC";
        Input.BoxAllChannel = 2;
    }

    // Every tube on the test of the page's kind, then the page.
    std::size_t FillPage(int type) {
        // Counts up to the page number, which is the index of the page's test because the
        // constructor stored them in that order.
        int test = 0;
        for (int p = 0; p < type; ++p) ++test;
        // All tubes move to the one test before the fill, so the page has the full 384 tubes to
        // show rather than a share of them. The grids are passed by address and keep the result
        // for the caller to read.
        Frame->TubeTest.fill(test);
        Input.CurrentAnalysis = type;
        return FillResultTable(ResultGrids{&Result, &Additional, &MC, &BK, &PR}, *Records, Input).size();
    }
};

// The workload is built once outside the loop, so a pass is 21 fills, each including the cost of
// switching the tubes to the next test.
void EveryPage(benchmark::State& state) {
    Workload w;
    std::size_t problems = 0;
    for (auto _ : state) {
        for (int type = 0; type <= 20; ++type) problems += w.FillPage(type);
        // Reads a cell of the last tube's row, so the filled grid counts as used.
        benchmark::DoNotOptimize(w.Result.Cell(1, kTubes));
    }
    state.counters["settings_problems"] = static_cast<double>(problems);
}
BENCHMARK(EveryPage)->Unit(benchmark::kMillisecond);

// Times a single page chosen by the benchmark argument; repeated passes fill the same page again.
void OnePage(benchmark::State& state) {
    Workload w;
    const int type = static_cast<int>(state.range(0));
    for (auto _ : state) {
        w.FillPage(type);
        benchmark::DoNotOptimize(w.Result.Cell(2, kTubes));
    }
}
// Pages 0, 1, 3, 5, 7 and 9 have no timing of their own here and are measured only as part of
// EveryPage.
BENCHMARK(OnePage)
    ->Arg(2)->Arg(4)->Arg(6)->Arg(8)->Arg(10)->Arg(11)->Arg(12)->Arg(13)->Arg(14)->Arg(15)->Arg(16)->Arg(17)->Arg(18)
    ->Arg(19)->Arg(20)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumora::bench
