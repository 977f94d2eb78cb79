// The biocenosis reports of a 96-well run written as a batch: one PDF per sample into the picture
// folder with tests.ini, walked as the report window walks it (each sample ticked alone,
// prepared, exported), 96 samples of one tube in four channels.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/paths.h"
#include "platform/report/report_export.h"
#include "platform/report/report_painter.h"
#include "reports/biocenosis_report.h"
#include "shell/well_names.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

// Owns all the data a report reads. Source hands out pointers to these members, so the run must
// outlive every report made from it.
struct BiocenosisRun {
    BiocenosisRun() {
        Frame.TubeCount = 96;
        Frame.PointsCount = 40;
        // Filled first because only channels 0 to 3 get values below; the remaining cells keep -1.
        Frame.ConcValue.fill(-1.0);
        TEST_INFO& kit = Tests[0];
        kit.Name_Test = "Flora screen";
        kit.Type_Analysis = TestKind::Biocenose;
        kit.Names_Biocenose = "КВМ\r\nОБМ\r\nВК\r\nBlank_probe\r\nLactobacillus_spp.\r\nGardnerella\r\n";
        kit.Names_Comments = "Mycoplasmas group\r\nObligate anaerobes\r\nnormal\r\n";
        // Packs one number per byte, lowest byte first: 1, 2, 5 and 6 give 0x06050201. The same
        // value becomes each tube's TubeCode, so tube and test agree.
        kit.Index_Biocenose[0] = 1 | (2 << 8) | (5 << 16) | (6 << 24);
        kit.Index_Comments[0] = (3 << 16) | (2 << 24);
        kit.Biocenose.Max_Scale_Bio = 9.0;
        kit.Biocenose.Min_Scale_Bio = 3.0;
        ReplicateGroupTables& groups = Frame.Replicates;
        groups.ReplicateGroupCount = 96;
        for (int t = 0; t < 96; ++t) {
            const auto i = static_cast<std::size_t>(t);
            Frame.TubeUsed[i] = 2;
            Frame.TubeTest[i] = 0;
            Frame.Tube_Selected[i] = 1;
            Frame.TubeCode[i] = kit.Index_Biocenose[0];
            Frame.TubeName[i] = "Пациентка " + std::to_string(t + 1);
            // Stays inside the 3 to 9 scale set above: tube 0 on channel 0 has 4.0, tube 95 on
            // channel 3 has 4.0 + 1.9 + 1.5 = 7.4.
            for (int c = 0; c < 4; ++c) Frame.ConcValue[static_cast<std::size_t>(Frame.Cell(c, t))] = 4.0 + 0.02 * t + 0.5 * c;
            // Every tube is its own group, which makes 96 samples and so 96 reports.
            groups.ReplicateGroupWells.push_back(WellName(t, PlateGeometry{}));
            groups.ReplicateGroupSample.push_back(Frame.TubeName[i]);
        }
        Colors.fill(0x80FF00);
        // Sized by channels, TubeCount and PointsCount; it must follow if either count in the
        // frame changes.
        Fluor.assign(static_cast<std::size_t>(kChannelCount * 96 * 40), 100.0);
    }

    AssayReportSource Source() {
        AssayReportSource s;
        s.Frame = &Frame;
        s.Results = &Records;
        s.Tests = &Tests;
        s.CountTest = 1;
        s.MedicInfo = &MedicInfo;
        s.TubeColors = Colors;
        s.RunFluor = &Fluor;
        s.DateText = "01.02.2024";
        s.LanguageFile = platform::InstalledDataDir() / "language_96_test.rus";
        s.ApplicationDir = std::filesystem::temp_directory_path();
        return s;
    }

    AnalysisFrameData Frame;
    ResultRecords Records;
    TestTable Tests;
    MedicInfoList MedicInfo;
    std::array<std::int32_t, kMaxTubes> Colors{};
    std::vector<double> Fluor;
};

void BM_BatchExportBiocenosisPdf96(benchmark::State& state) {
    BiocenosisRun run;
    report::QtTextMeasurer measure;
    int files = 0;
    for (auto _ : state) {
        // A new report for every pass, because the position in the batch lives in the report and a
        // finished one would have no samples left to walk.
        BiocenoseReport report(run.Source());
        report.AutoGeneration.Enabled = true;
        // Clears all ticks so that the batch steps can tick one sample at a time.
        report.TickAll(false);
        files = 0;
        // The first end of document only ticks the first sample; each later one exports the
        // pages just prepared and ticks the next sample.
        BatchStep step = report.EndDocBatchStep();
        // The export is handled before this condition is tested again, so the last sample is still
        // written when its step no longer asks for another preparation.
        while (step.PrepareNext) {
            const report::PreparedReport pages = report.Prepare(&measure);
            step = report.EndDocBatchStep();
            if (!step.Export) continue;
            if (!report::ExportPdf(pages, *step.Export, {"Biocenosis", step.ExportedSample}).Ok) state.SkipWithError("a PDF could not be written");
            ++files;
        }
    }
    // Reset at the start of each pass, so this is the number of files of one batch and not of all
    // passes.
    state.counters["files"] = files;
    // Removed after the loop, which keeps the cleanup out of the timing.
    std::filesystem::remove_all(BatchPictureFolder());
}
BENCHMARK(BM_BatchExportBiocenosisPdf96)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
