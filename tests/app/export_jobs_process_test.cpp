// Real Zentrivo processes given a result file and the export jobs of the command line, without
// message boxes: the XML protocol of "/Convert" and the LIS package of "/ExportAfterOpen" are
// written, and a job that cannot be done ends the program by itself with a failure code.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "analysable_run.h"
#include "resultfile/result_file_writer.h"
#include "app/ui_helpers.h"
#include "platform/registry.h"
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

TEST_F(ExportJobsProcess, ASampleWhoseReportPictureIsNotWrittenFailsTheExport) {
    const std::filesystem::path lis = MakeExportFolder();
    {
        platform::Registry registry;
        ASSERT_TRUE(registry.OpenKey(platform::RegKey("\\Preference\\Others\\LIS"), true));
        registry.WriteString("Add_PDF_Image", "yes");
        registry.WriteInteger("Report_Format", 0);
        registry.CloseKey();
    }
    // A biocenosis run with a PDF report of every sample; the first sample's name is too long
    // for a file name, so its picture cannot be written.
    const std::string longName(300, 'L');
    test::AnalysableRun spec;
    spec.ReportData = false;
    spec.TestKind = TestKind::Biocenose;
    spec.Names = {longName};
    test::WriteFileBytes(run_, test::AnalysableResultFileBytes(spec));
    std::string errors;
    const auto code = test::RunZentrivo({run_, "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"}, &errors);
    ASSERT_TRUE(code) << "the program did not end";
    EXPECT_EQ(*code, 4);
    EXPECT_NE(errors.find("The LIS package lacks the report of these samples:"), std::string::npos) << errors;
    EXPECT_NE(errors.find(longName), std::string::npos) << errors;
    // The package of the other samples is written all the same.
    const std::vector<std::filesystem::path> written = FilesIn(lis);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NE(test::ReadFileBytes(written[0]).find("<plate id="), std::string::npos);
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
