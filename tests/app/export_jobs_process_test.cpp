// Real Zentrivo processes given a result file and the export jobs of the command line, without
// message boxes: the XML protocol of "/Convert" and the LIS package of "/ExportAfterOpen" are
// written, and a job that cannot be done ends the program by itself with a failure code.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "analysable_run.h"
#include "support/family_runs.h"
#include "resultfile/result_file_writer.h"
#include "app/ui_helpers.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "shell/preferences_registry.h"
#include "support/file_size_limit.h"
#include "support/test_support.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

class ExportJobsProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::PrepareProgramStarts());
        run_ = (dir_ / "run.r96").string();
        // The run carries no data of the outside report library, which is not installed here.
        test::AnalysableRun spec;
        spec.ReportData = false;
        test::WriteFileBytes(run_, test::AnalysableResultFileBytes(spec));
    }
    // The export settings of the LIS key, as the further-preferences dialog writes them.
    void SetExportFolder(const std::filesystem::path& folder, bool forbidName) {
        platform::Registry registry;
        ASSERT_TRUE(registry.OpenKey(platform::RegKey("\\Preference\\Others\\LIS"), true));
        registry.WriteString("Export_Dir", folder.string());
        registry.WriteString("Forbid_Name", forbidName ? "yes" : "no");
        registry.CloseKey();
    }
    // An empty export folder in the test's folder, set as the LIS key's with the name forbidden.
    std::filesystem::path MakeExportFolder() {
        const std::filesystem::path lis = dir_ / "lis";
        std::filesystem::create_directories(lis);
        SetExportFolder(lis, true);
        return lis;
    }
    // The report pictures of the LIS key, PDF.
    void SetPictures(bool on) {
        platform::Registry registry;
        ASSERT_TRUE(registry.OpenKey(platform::RegKey("\\Preference\\Others\\LIS"), true));
        registry.WriteString("Add_PDF_Image", on ? "yes" : "no");
        registry.WriteInteger("Report_Format", 0);
        registry.CloseKey();
    }
    static std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
        return files;
    }
    test::TempDir dir_;
    std::string run_;
};

TEST_F(ExportJobsProcess, ConvertWritesTheXmlProtocolAndEndsWithSuccess) {
    const std::filesystem::path out = dir_ / "protocol.xml";
    const auto code = test::RunZentrivo({run_, "/Convert", out.string(), "/Exit", "/NoMessages"});
    ASSERT_TRUE(code) << "the program did not end";
    EXPECT_EQ(*code, 0);
    const std::string protocol = test::ReadFileBytes(out);
    EXPECT_EQ(protocol.rfind("<?xml version=\"1.0\" encoding=\"windows-1251\"", 0), 0u) << protocol.substr(0, 80);
    EXPECT_NE(protocol.find("<measurements>"), std::string::npos);

    // A protocol that cannot be written (its folder does not exist) is a failure.
    const std::filesystem::path nowhere = dir_ / "missing" / "protocol.xml";
    const auto failed = test::RunZentrivo({run_, "/Convert", nowhere.string(), "/Exit", "/NoMessages"});
    ASSERT_TRUE(failed) << "the program did not end";
    EXPECT_NE(*failed, 0);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(ExportJobsProcess, ExportAfterOpenWritesThePackageIntoTheExportFolder) {
    const std::filesystem::path lis = MakeExportFolder();
    const auto code = test::RunZentrivo({run_, "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"});
    ASSERT_TRUE(code) << "the program did not end";
    EXPECT_EQ(*code, 0);
    const std::vector<std::filesystem::path> written = FilesIn(lis);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].extension(), ".xml");
    const std::string package = test::ReadFileBytes(written[0]);
    EXPECT_NE(package.find("<plate id="), std::string::npos) << package.substr(0, 200);
}

TEST_F(ExportJobsProcess, AnExportWhosePackageIsNotWrittenFailsBesideAnOlderPackage) {
    const std::filesystem::path lis = MakeExportFolder();
    const auto first = test::RunZentrivo({run_, "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"});
    ASSERT_TRUE(first && *first == 0);
    const std::vector<std::filesystem::path> written = FilesIn(lis);
    ASSERT_EQ(written.size(), 1u);
    const std::string older = test::ReadFileBytes(written[0]);
    // The same run again, through a stylesheet that fails: no package of this export exists.
    test::WriteFileBytes(dir_ / "bad.xsl", "<xsl:stylesheet");
    {
        platform::Registry registry;
        ASSERT_TRUE(registry.OpenKey(platform::RegKey("\\Preference\\Others\\LIS"), true));
        registry.WriteString("Use_XSLT", "yes");
        registry.WriteString("FN_XSLT", (dir_ / "bad.xsl").string());
        registry.CloseKey();
    }
    const auto code = test::RunZentrivo({run_, "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"});
    ASSERT_TRUE(code) << "the program did not end";
    EXPECT_NE(*code, 0) << "the older package of the same number is not this export's";
    EXPECT_EQ(test::ReadFileBytes(written[0]), older);
}

// Protocol numbers that differ only after their last "." are two runs with two packages, and an
// unattended export never replaces another run's package: it fails with the reason and leaves
// the package byte for byte; the same run exported again replaces its own.
TEST_F(ExportJobsProcess, ProtocolNumbersWithDotsNameTheirOwnPackagesAndNoneReplacesAnotherRuns) {
    const std::filesystem::path lis = MakeExportFolder();
    const auto writeRun = [&](const std::string& name, const std::string& number) {
        test::AnalysableRun spec;
        spec.ReportData = false;
        test::SampleRun run = test::AnalysableSampleRun(spec);
        run.Content.Header.NumProtocol = number;
        const std::string file = (dir_ / name).string();
        test::WriteFileBytes(file, BuildResultFileBytes(test::SavingSource(run)).bytes);
        return file;
    };
    const std::string first = writeRun("first.r96", "12.5");
    const std::string second = writeRun("second.r96", "12.6");
    const std::string sameNumber = writeRun("same-number.r96", "12.5");
    const auto exportRun = [](const std::string& file, std::string* errors = nullptr) {
        return test::RunZentrivo({file, "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"}, errors);
    };
    ASSERT_EQ(exportRun(first), std::optional<int>(0));
    const std::filesystem::path package = lis / "12.5.xml";
    EXPECT_EQ(FilesIn(lis), std::vector<std::filesystem::path>{package});
    const std::string before = test::ReadFileBytes(package);
    EXPECT_NE(before.find("<Lumora_PCR ProtocolPath=\"" + first + "\"/>"), std::string::npos) << before.substr(0, 300);
    EXPECT_NE(before.find("<plate id=\"12.5\">"), std::string::npos);

    ASSERT_EQ(exportRun(second), std::optional<int>(0));
    EXPECT_EQ(FilesIn(lis).size(), 2u);
    EXPECT_NE(test::ReadFileBytes(lis / "12.6.xml").find("<plate id=\"12.6\">"), std::string::npos);
    EXPECT_EQ(test::ReadFileBytes(package), before);

    std::string errors;
    EXPECT_EQ(exportRun(sameNumber, &errors), std::optional<int>(4)) << errors;
    EXPECT_NE(errors.find("The export folder already holds the LIS package of another run under this name: " + package.string() +
                          "\r\nThat package's run: " + first + " (12.5)\r\nThe package is not written; the file stays as it was."),
              std::string::npos)
        << errors;
    EXPECT_EQ(test::ReadFileBytes(package), before);
    EXPECT_EQ(FilesIn(lis).size(), 2u);

    // A file of the laboratory's under that name is not replaced either.
    test::WriteFileBytes(lis / "12.6.xml", "collected by the LIS");
    EXPECT_EQ(exportRun(second, &errors), std::optional<int>(4)) << errors;
    EXPECT_NE(errors.find("The export folder already holds a file of this name that is not this run's LIS package: " +
                          (lis / "12.6.xml").string()),
              std::string::npos)
        << errors;
    EXPECT_EQ(test::ReadFileBytes(lis / "12.6.xml"), "collected by the LIS");

    // The first run again: its own package is replaced.
    test::WriteFileBytes(package, before + "<!-- exported before -->");
    ASSERT_EQ(exportRun(first), std::optional<int>(0));
    EXPECT_EQ(test::ReadFileBytes(package), before);
}

// The preferences' baseline switch off (the raw data of the analysis page) is no raw-data view of
// an unattended export: the analysis turns the baseline on, and the package carries its results.
TEST_F(ExportJobsProcess, AnUnattendedExportTakesTheAnalysedResultsWhateverTheBaselineSwitch) {
    const std::filesystem::path lis = MakeExportFolder();
    ASSERT_EQ(test::RunZentrivo({run_, "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"}), std::optional<int>(0));
    const std::filesystem::path package = FilesIn(lis).at(0);
    const std::string analysed = test::ReadFileBytes(package);
    std::filesystem::remove(package);
    {
        platform::Registry registry;
        ASSERT_TRUE(registry.OpenKey(platform::RegKey(kPreferenceKey), true));
        registry.WriteString("Sts_BL", "no");
        registry.CloseKey();
    }
    std::string errors;
    ASSERT_EQ(test::RunZentrivo({run_, "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"}, &errors), std::optional<int>(0)) << errors;
    const std::string written = test::ReadFileBytes(package);
    EXPECT_EQ(written, analysed);
    const std::size_t cell = written.find("name=\"S1\"");
    ASSERT_NE(cell, std::string::npos);
    EXPECT_NE(written.substr(cell, written.find("</cell>", cell) - cell).find("value=\"+\""), std::string::npos) << written.substr(cell, 300);
}

TEST_F(ExportJobsProcess, AProtocolNumberLeadingOutOfTheExportFolderWritesNothing) {
    const std::filesystem::path lis = MakeExportFolder();
    test::AnalysableRun spec;
    spec.ReportData = false;
    test::SampleRun run = test::AnalysableSampleRun(spec);
    run.Content.Header.NumProtocol = "../escaped";
    test::WriteFileBytes(run_, BuildResultFileBytes(test::SavingSource(run)).bytes);
    const auto code = test::RunZentrivo({run_, "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"});
    ASSERT_TRUE(code) << "the program did not end";
    EXPECT_EQ(*code, 4);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "escaped.xml"));
    EXPECT_TRUE(std::filesystem::is_empty(lis));
}

TEST_F(ExportJobsProcess, ASampleWhoseReportPictureIsNotWrittenFailsTheExportAndKeepsTheOlderPackage) {
    const std::filesystem::path lis = MakeExportFolder();
    // A biocenosis run; the first sample's name is too long for a file name, so its report
    // picture cannot be written.
    const std::string longName(300, 'L');
    test::AnalysableRun spec;
    spec.ReportData = false;
    spec.TestKind = TestKind::Biocenose;
    spec.Names = {longName};
    test::WriteFileBytes(run_, test::AnalysableResultFileBytes(spec));
    // Without pictures its package is written.
    const auto first = test::RunZentrivo({run_, "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"});
    ASSERT_TRUE(first && *first == 0);
    const std::vector<std::filesystem::path> written = FilesIn(lis);
    ASSERT_EQ(written.size(), 1u);
    const std::string older = test::ReadFileBytes(written[0]);
    // With a PDF report of every sample the export fails: no package that lacks a report
    // replaces the older one.
    SetPictures(true);
    std::string errors;
    const auto code = test::RunZentrivo({run_, "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"}, &errors);
    ASSERT_TRUE(code) << "the program did not end";
    EXPECT_EQ(*code, 4);
    EXPECT_NE(errors.find("The LIS package is not written: the report of these samples was not made:"), std::string::npos) << errors;
    EXPECT_NE(errors.find(longName), std::string::npos) << errors;
    EXPECT_EQ(FilesIn(lis), written);
    EXPECT_EQ(test::ReadFileBytes(written[0]), older);
}

// The outside library that renders the HLA report pictures fails, saying so or not: the export
// fails as it does for a picture of a report form, naming the samples left without their
// report, and the older package stays.
TEST_F(ExportJobsProcess, HlaReportPicturesTheLibraryDoesNotRenderFailTheExport) {
    const std::filesystem::path lis = MakeExportFolder();
    test::FamilyRun hla = test::HlaDqRun();
    for (int t = 0; t < 2; ++t) {
        test::FamilyTube tube = hla.Tubes[static_cast<std::size_t>(t)];
        tube.Name = "Donor 2";
        hla.Tubes.push_back(tube);
    }
    test::WriteFileBytes(run_, test::FamilyResultFileBytes(hla));
    SetPictures(true);
    ::setenv("LUMORA_PLUGIN_DIR", LUMORA_TEST_REPORT_LIBRARY_DIR, 1);
    const auto first = test::RunZentrivo({run_, "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"});
    ASSERT_TRUE(first && *first == 0);
    const std::vector<std::filesystem::path> written = FilesIn(lis);
    ASSERT_EQ(written.size(), 1u);
    const std::string older = test::ReadFileBytes(written[0]);
    // Both samples with their pictures, the one the library named in code page 1251 too.
    EXPECT_NE(older.find(platform::ToCp1251("<sample name=\"Донор\"")), std::string::npos) << older.substr(0, 600);
    EXPECT_NE(older.find("<sample name=\"Donor 2\""), std::string::npos);
    struct Case {
        const char* what;
        const char* variable;
        const char* value;
        std::string named;  // the samples the failure names
    } cases[] = {
        {"an error", "LUMORA_TEST_REPORT_ERROR", "ExportReport",
         "Донор: The report library failed in ExportReport\r\nDonor 2: The report library failed in ExportReport\r\n"},
        {"no error, the first sample's pictures only", "LUMORA_TEST_REPORT_PICTURES", "1",
         "Donor 2: the report library made no picture of it\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv(c.variable, c.value, 1);
        std::string errors;
        const auto code = test::RunZentrivo({run_, "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"}, &errors);
        ::unsetenv(c.variable);
        ASSERT_TRUE(code) << "the program did not end";
        EXPECT_EQ(*code, 4) << errors;
        EXPECT_NE(errors.find("The LIS package is not written: the report of these samples was not made:\r\n" + c.named +
                              "Error writing the file"),
                  std::string::npos)
            << errors;
        EXPECT_EQ(FilesIn(lis), written);
        EXPECT_EQ(test::ReadFileBytes(written[0]), older);
    }
    ::unsetenv("LUMORA_PLUGIN_DIR");
}

// Unattended exports of runs that have no results or only part of them: nothing reaches the
// export folder, no XML protocol is written by "/Convert", the program ends with the failure
// code and says why on the error output.
TEST_F(ExportJobsProcess, ARunNotAnalysedOrCutShortIsNotExportedUnattended) {
    const std::filesystem::path lis = MakeExportFolder();
    const std::string bytes = test::ReadFileBytes(run_);
    const int cutLine = test::FileLineOfMeasurementLine(bytes, 199);
    struct Case {
        const char* name;
        std::string bytes;
        bool autoAnalysis;
        std::string said;
    } cases[] = {
        {"no measurements", test::WithoutMeasurementsBytes(bytes), true,
         "The run has no measurements: its results are not exported.\r\n" + run_},
        {"not analysed", bytes, false, "The run has not been analysed: its results are not exported.\r\n" + run_},
        // Cut inside the last line of measurement 40: measurement 39 is the last whole one.
        {"cut", test::CutInsideMeasurementLine(bytes, 199, 40), true,
         "The file was cut inside a measurement line. The run's last whole measurement: 39\r\n" + run_ + ", line " +
             std::to_string(cutLine) + "\r\nThe results are not exported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFileBytes(run_, c.bytes);
        {
            platform::Registry registry;
            ASSERT_TRUE(registry.OpenKey(platform::RegKey(kPreferenceKey), true));
            registry.WriteString("AutoStart_Analysis", c.autoAnalysis ? "yes" : "no");
            registry.CloseKey();
        }
        std::string errors;
        const auto code = test::RunZentrivo({run_, "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"}, &errors);
        ASSERT_TRUE(code) << "the program did not end";
        EXPECT_EQ(*code, 4) << errors;
        EXPECT_NE(errors.find(c.said), std::string::npos) << c.said << "\n" << errors;
        EXPECT_TRUE(std::filesystem::is_empty(lis));

        const std::filesystem::path protocol = dir_ / "protocol.xml";
        errors.clear();
        const auto converted = test::RunZentrivo({run_, "/Convert", protocol.string(), "/Exit", "/NoMessages"}, &errors);
        ASSERT_TRUE(converted) << "the program did not end";
        EXPECT_EQ(*converted, 4) << errors;
        EXPECT_NE(errors.find(c.said), std::string::npos) << c.said << "\n" << errors;
        EXPECT_FALSE(std::filesystem::exists(protocol));
    }
}

// Under "Forbid change FileName" a protocol number that gives no proper file name (blank, or
// a hidden ".xml" file) is refused before anything is written.
TEST_F(ExportJobsProcess, AProtocolNumberGivingNoProperFileNameWritesNothing) {
    const std::filesystem::path lis = MakeExportFolder();
    for (const char* number : {"", "."}) {
        SCOPED_TRACE(std::string("\"") + number + "\"");
        test::AnalysableRun spec;
        spec.ReportData = false;
        test::SampleRun run = test::AnalysableSampleRun(spec);
        run.Content.Header.NumProtocol = number;
        test::WriteFileBytes(run_, BuildResultFileBytes(test::SavingSource(run)).bytes);
        std::string errors;
        const auto code = test::RunZentrivo({run_, "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"}, &errors);
        ASSERT_TRUE(code) << "the program did not end";
        EXPECT_EQ(*code, 4) << errors;
        EXPECT_NE(errors.find(std::string("The name gives no proper file name: \"") + number + "\""), std::string::npos) << errors;
        EXPECT_TRUE(std::filesystem::is_empty(lis));
    }
}

TEST_F(ExportJobsProcess, APackageCutShortByAFileSizeLimitIsAFailedWriteWithItsMessage) {
    const std::filesystem::path lis = MakeExportFolder();
    const auto whole = test::RunZentrivo({run_, "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"});
    ASSERT_TRUE(whole && *whole == 0);
    const std::vector<std::filesystem::path> written = FilesIn(lis);
    ASSERT_EQ(written.size(), 1u);
    const auto packageSize = std::filesystem::file_size(written[0]);
    std::filesystem::remove(written[0]);
    // The program inherits a limit below the package's size: its write stops part-way, as on
    // a full disk.
    std::string errors;
    std::optional<int> code;
    {
        test::FileSizeLimit limit(packageSize / 2);
        code = test::RunZentrivo({run_, "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"}, &errors);
    }
    ASSERT_TRUE(code) << "the program did not end";
    // Not ended by the limit's signal: the failed write is told with the target, as a full
    // disk's is, and no part of a package is left there.
    EXPECT_EQ(*code, 4) << errors;
    EXPECT_NE(errors.find("Error writing the file  " + written[0].string()), std::string::npos) << errors;
    EXPECT_TRUE(std::filesystem::is_empty(lis));
}

TEST_F(ExportJobsProcess, AnExportThatWouldAskForItsTargetFailsUnattended) {
    // Without an export folder the target is asked in a dialog, which nobody answers here.
    SetExportFolder(dir_ / "absent", true);
    const auto code = test::RunZentrivo({run_, "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"});
    ASSERT_TRUE(code) << "the program did not end";
    EXPECT_NE(*code, 0);
}

}  // namespace
}  // namespace lumora
