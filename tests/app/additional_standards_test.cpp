// The run of additional standards: a second result file opened from the additional-standards
// page of a quantitative run, whose standards join the run's standard curve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/result_pages_fixture.h"
#include "analysable_run.h"
#include "app/ui_helpers.h"
#include "protocol/ui/create_protocol.h"
#include "resultfile/additional_run.h"
#include "resultfile/load_messages.h"
#include "resultfile/result_file_reader.h"
#include "result_file_samples.h"

namespace lumora {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

class AdditionalStandards : public test::ResultPagesFixture {
protected:
    // Two standards a little off the line of the run's own (3.3 cycles a decade).
    static test::FamilyRun SecondRun(int standards = 2) {
        test::FamilyRun run = test::QuantitativeRun();
        const auto tube = [](const char* name, int used, double fam, float conc) {
            test::FamilyTube t;
            t.Name = name;
            t.Used = used;
            t.Midpoint[0] = fam;
            t.Concentration[0] = conc;
            return t;
        };
        run.Tubes = {tube("Sa", 2, 20.0, 0.0f), tube("A6", standards >= 1 ? 1 : 2, 14.2, 1e6f),
                     tube("A2", standards >= 2 ? 1 : 2, 28.6, 1e2f)};
        return run;
    }

    // Chooses the second file in the open dialog and clicks the page's button.
    void LoadAdditional(TAnalysisPCR& frame, const std::string& path) {
        frame.ChooseOpenFile = [path](const ui::FileDialogComponent& dialog) {
            EXPECT_TRUE(dialog.Filter().endsWith(" (*.r96) | *.r96")) << dialog.Filter().toStdString();
            return QString::fromStdString(path);
        };
        frame.Page_Result->setCurrentWidget(frame.Add_Standart);
        ASSERT_TRUE(frame.Additional_Button->isVisible());
        frame.Additional_Button->click();
    }

    // The least-squares line Ct = a + b log10(c) through the standards of both runs, from the
    // cycles the frame found.
    static std::pair<double, double> LineOfStandards(const AnalysisFrameData& d, bool withAdditional) {
        std::vector<double> x, y;
        for (int t = 0; t < d.TubeCount; ++t) {
            const auto cell = static_cast<std::size_t>(d.Cell(0, t));
            const auto i = static_cast<std::size_t>(t);
            if (d.TubeUsed[i] == 1 && d.CtValue[cell] > 0 && d.TubeConc[i] > 0) {
                x.push_back(std::log10(d.TubeConc[i]));
                y.push_back(d.CtValue[cell]);
            }
            if (withAdditional && d.AddRunTubeUsed[i] == 1 && d.AddRunCtValue[cell] > 0 && d.AddRunTubeConc[i] > 0) {
                x.push_back(std::log10(d.AddRunTubeConc[i]));
                y.push_back(d.AddRunCtValue[cell]);
            }
        }
        const double n = static_cast<double>(x.size());
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (std::size_t k = 0; k < x.size(); ++k) {
            sx += x[k];
            sy += y[k];
            sxx += x[k] * x[k];
            sxy += x[k] * y[k];
        }
        const double b = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        return {(sy - b * sx) / n, b};
    }
};

TEST_F(AdditionalStandards, TheSecondFilesStandardsJoinTheStandardCurveAndNoFileChanges) {
    TAnalysisPCR& frame = Open(test::QuantitativeRun(), 0);
    AnalysisFrameData& d = frame.Data;
    ASSERT_EQ(d.StdCurve.StdCurve_Count[0], 3);
    const auto own = LineOfStandards(d, false);
    EXPECT_NEAR(d.StdCurve.StdCurve_Coef[0][1], own.second, 1e-6);
    const double sampleConc = d.ConcValue[static_cast<std::size_t>(d.Cell(0, 3))];

    const std::string second = (dir_.Path() / "standards.r96").string();
    WriteFileBytes(second, test::FamilyResultFileBytes(SecondRun()));
    const std::string firstBytes = ReadFileBytes(file_);
    const std::string secondBytes = ReadFileBytes(second);
    boxes_.clear();
    LoadAdditional(frame, second);

    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(AddRun_Loaded);
    EXPECT_TRUE(frame.AddRunLoaded());
    // The second file's tubes by their order, its standards with their concentrations.
    EXPECT_EQ(d.AddRunTubeUsed[1], 1);
    EXPECT_EQ(d.AddRunTubeName[2], "A2");
    EXPECT_FLOAT_EQ(d.AddRunTubeConc[1], 1e6f);
    // Their cycles are those of the second file's curves: 4.4 cycles a decade apart.
    const double ct6 = d.AddRunCtValue[static_cast<std::size_t>(d.Cell(0, 1))];
    const double ct2 = d.AddRunCtValue[static_cast<std::size_t>(d.Cell(0, 2))];
    ASSERT_GT(ct6, 0.0);
    EXPECT_NEAR(ct2 - ct6, 28.6 - 14.2, 1.0);
    // Five standards now fix the line: the fit through all of them.
    EXPECT_EQ(d.StdCurve.StdCurve_Count[0], 5);
    const auto both = LineOfStandards(d, true);
    EXPECT_NEAR(d.StdCurve.StdCurve_Coef[0][0], both.first, 1e-6);
    EXPECT_NEAR(d.StdCurve.StdCurve_Coef[0][1], both.second, 1e-6);
    EXPECT_GT(std::fabs(both.second - own.second), 1e-3);
    EXPECT_NE(d.ConcValue[static_cast<std::size_t>(d.Cell(0, 3))], sampleConc);
    // The page lists the two additional standards and names their file.
    EXPECT_EQ(frame.AdditionalTable.Cell(1, 1), "A6");
    EXPECT_EQ(frame.AdditionalTable.Cell(1, 2), "A2");
    EXPECT_TRUE(frame.AdditionalTable.Cell(1, 3).empty());
    EXPECT_TRUE(frame.Label_FileName_add->text().endsWith("standards.r96"));
    EXPECT_EQ(frame.Page_Result->currentIndex(), 0);

    // Neither file was written.
    EXPECT_EQ(ReadFileBytes(file_), firstBytes);
    EXPECT_EQ(ReadFileBytes(second), secondBytes);

    // Another result file opened: its curve stands on its own standards again.
    frame.ChooseOpenFile = [this](const ui::FileDialogComponent&) { return QString::fromStdString(file_); };
    frame.Open_Result->click();
    ASSERT_TRUE(frame.LastLoadOk());
    EXPECT_FALSE(AddRun_Loaded);
    EXPECT_TRUE(frame.Label_FileName_add->text().isEmpty());
    EXPECT_EQ(d.StdCurve.StdCurve_Count[0], 3);
    EXPECT_NEAR(d.StdCurve.StdCurve_Coef[0][1], own.second, 1e-6);
}

TEST_F(AdditionalStandards, ASecondFileWithOneStandardIsNotKept) {
    TAnalysisPCR& frame = Open(test::QuantitativeRun(), 0);
    const double slope = frame.Data.StdCurve.StdCurve_Coef[0][1];
    const std::string second = (dir_.Path() / "one.r96").string();
    WriteFileBytes(second, test::FamilyResultFileBytes(SecondRun(1)));
    boxes_.clear();
    LoadAdditional(frame, second);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_.front(), "Внимание! Отсутствуют дополнительные стандарты...");
    EXPECT_FALSE(AddRun_Loaded);
    EXPECT_EQ(frame.Data.StdCurve.StdCurve_Count[0], 3);
    EXPECT_NEAR(frame.Data.StdCurve.StdCurve_Coef[0][1], slope, 1e-9);
}

TEST_F(AdditionalStandards, AFileThatCannotBeReadLeavesTheRunAsItWas) {
    TAnalysisPCR& frame = Open(test::QuantitativeRun(), 0);
    const auto ct = frame.Data.CtValue;
    boxes_.clear();
    // A folder in place of the file.
    LoadAdditional(frame, dir_.Path().string());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_.front().rfind("Error when open file!", 0), 0u) << boxes_.front();
    EXPECT_FALSE(AddRun_Loaded);
    EXPECT_FALSE(AddRunBuffers().Allocated);
    EXPECT_EQ(frame.Data.CtValue, ct);
    EXPECT_EQ(frame.Data.StdCurve.StdCurve_Count[0], 3);
}

// A second file cut inside a measurement line or with a reading that is no number: its standards
// come from the whole measurements before that line, each reading as the load of a result file
// reads it, and a box names the file, the line and the lines not used.
TEST_F(AdditionalStandards, OnlyTheWholeMeasurementsOfTheSecondFileAreTaken) {
    TAnalysisPCR& frame = Open(test::QuantitativeRun(), 0);
    const std::string bytes = test::FamilyResultFileBytes(SecondRun());
    const LoadedResultFile sound = ReadResultFileBytes(bytes, test::ReadOptionsFor(0, "standards.r96"));
    ASSERT_EQ(sound.Counts.RepeatsPerDye, 1);
    const int lines = sound.Counts.PointsCount * 5;
    ASSERT_GT(sound.Counts.PointsCount, 36);
    const int damaged = 5 * 35 + 1;
    const std::string languageFile = MainForm().LanguageFile;
    const auto said = [&](const std::string& path, int line, const char* key, int unused) {
        std::string count = AnalysisFrameText("UnusedMeasurementLines_str", languageFile);
        count.replace(count.find("%1"), 2, std::to_string(unused));
        count.replace(count.find("%2"), 2, std::to_string(lines));
        return path + ", line " + std::to_string(test::FileLineOfMeasurementLine(bytes, line)) + ": " +
               AnalysisFrameText(key, languageFile) + " " + count;
    };
    struct Case {
        std::string name;
        std::string bytes;
        int points;
        int line;
        const char* key;
    } cases[] = {
        {"cut.r96", test::CutInsideMeasurementLine(bytes, lines - 1, 2), sound.Counts.PointsCount - 1, lines - 1,
         "CutMeasurementLine_str"},
        {"word.r96", test::WithReadingNotANumber(bytes, damaged, 1), 35, damaged, "DamagedMeasurementLine_str"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir_.Path() / c.name).string();
        WriteFileBytes(path, c.bytes);
        boxes_.clear();
        LoadAdditional(frame, path);
        const std::vector<std::string> expected{said(path, c.line, c.key, lines - c.points * 5)};
        EXPECT_EQ(boxes_, expected);
        EXPECT_TRUE(AddRun_Loaded);
        EXPECT_EQ(frame.Data.AddRunPointsCount, c.points);
        const RunBuffers& add = AddRunBuffers();
        ASSERT_GE(add.LinesCount, c.points * 5);
        for (int line = 0; line < c.points * 5; ++line)
            for (int tube = 0; tube < 3; ++tube) {
                ASSERT_EQ(add.Raw(line, tube), sound.Run.Raw(line, tube)) << line << " " << tube;
                ASSERT_EQ(add.Header(line, 3), sound.Run.Header(line, 3)) << line;
            }
        EXPECT_EQ(ReadFileBytes(path), c.bytes);
    }
}

// A result file whose protocol names its file of additional standards: the page names it, the
// protocol frame takes it, and the page's dialog starts on it.
TEST_F(AdditionalStandards, TheFileOfAdditionalStandardsTheResultNamesIsTheDialogsChoice) {
    const std::string second = (dir_.Path() / "named.r96").string();
    WriteFileBytes(second, test::FamilyResultFileBytes(SecondRun()));
    std::string bytes = test::FamilyResultFileBytes(test::QuantitativeRun());
    const std::size_t tubes = bytes.find("$Information about tubes:$");
    ASSERT_NE(tubes, std::string::npos);
    bytes.insert(tubes, "$Additional standarts:$ " + second + "\r\n");
    const std::string named = (dir_.Path() / "named_run.r96").string();
    WriteFileBytes(named, bytes);
    TAnalysisPCR& frame = Open(test::QuantitativeRun(), 0);
    frame.ChooseOpenFile = [named](const ui::FileDialogComponent&) { return QString::fromStdString(named); };
    frame.Open_Result->click();
    ASSERT_TRUE(frame.LastLoadOk());
    EXPECT_TRUE(frame.Label_FileName_add->text().endsWith("named.r96"));
    EXPECT_EQ(form_->Create_Protocol1->State.ProtocolFileName, second);
    QString start;
    frame.ChooseOpenFile = [&](const ui::FileDialogComponent& dialog) {
        start = dialog.InitialDir();
        return QString();
    };
    frame.Page_Result->setCurrentWidget(frame.Add_Standart);
    frame.Additional_Button->click();
    EXPECT_EQ(start.toStdString(), second);
    EXPECT_FALSE(AddRun_Loaded);
}

}  // namespace
}  // namespace lumora
