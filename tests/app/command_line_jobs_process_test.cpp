// Unattended starts of a real Zentrivo process ("/NoMessages"), each command-line job given a
// bad file: no start waits for a box that nobody answers; each ends by itself with its reason on
// the error output and the failure code.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "analysable_run.h"
#include "app/ui_helpers.h"
#include "export/report_forms.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "programs/program_text.h"
#include "programs/recent_programs.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/other_preferences_model.h"
#include "shell/preferences.h"
#include "support/file_size_limit.h"
#include "support/test_support.h"
#include "testdefs/report_plugin.h"

namespace lumora {
namespace {

// One unattended start: its arguments ("@name" is a file of the test's folder) and what the error
// output must say. Each start is a test of its own, so that a slow machine gives every start the
// whole time a test has.
struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string reason;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class CommandLineJobsProcess : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::PrepareProgramStarts());
        ASSERT_EQ(::mkfifo(Path("groups.ini").c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo(Path("fifo.r96").c_str(), 0600), 0);
        std::filesystem::create_directory(Path("folder.r96"));
        std::filesystem::create_symlink("/dev/zero", Path("zero.ini"));
        test::WriteFileBytes(Path("run.r96"), test::AnalysableResultFileBytes());
        test::WriteFileBytes(Path("damaged.ini"), std::string("[Kit v1.0]\r\nName_Test=Kit\0\r\n", 28));
        test::WriteFileBytes(Path("plate.xml"), "<p><create_plate size_x=\"12\"");
    }
    void TearDown() override { test::EndDeviceServers(); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    test::TempDir dir_;
};

// The start ends by itself with the failure code and its reason on the error output.
TEST_P(CommandLineJobsProcess, EndsTheStartWithItsReason) {
    const Case& c = GetParam();
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(arg.starts_with('@') ? Path(arg.substr(1)) : arg);
    std::string said;
    const auto code = test::RunZentrivo(args, &said);
    ASSERT_TRUE(code) << args[0] << " " << args[1] << ": the program did not end";
    EXPECT_EQ(*code, 4) << args[0] << " " << args[1] << "\n" << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << args[0] << " " << args[1] << "\n" << said;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// The options the first show refuses: their boxes would wait for nobody.
INSTANTIATE_TEST_SUITE_P(AnOptionTheFirstShowRefuses, CommandLineJobsProcess,
                         ::testing::Values(Case{"ImportTestsOfAPipe", {"/ImportTests", "@groups.ini", "/NoMessages"}, "groups.ini: not a regular file"},
                                           Case{"TestInfoOfADevice", {"/TestInfo", "@zero.ini", "/NoMessages"}, "zero.ini: not a regular file"},
                                           Case{"ImportTestsOfAMissingFile", {"/ImportTests", "@missing.ini", "/NoMessages"}, "ImportTests File is absent!"},
                                           Case{"ImportOfAMissingFile", {"/Import", "@missing.xml", "/NoMessages"}, "Import File is absent!"},
                                           Case{"SaveAsOfAnUnknownFormat", {"/SaveAs", "@copy.txt", "/NoMessages"}, "Invalid format for SaveAz File!"},
                                           Case{"ConvertWithoutATarget", {"@run.r96", "/Convert", " ", "/NoMessages"}, "Convert File is absent!"}),
                         CaseName);

// Files that exist but cannot be used: the test file, the plate, the result file, and the
// target of a job after the load.
INSTANTIATE_TEST_SUITE_P(AFileThatCannotBeUsed, CommandLineJobsProcess,
                         ::testing::Values(Case{"DamagedTestFile", {"/TestInfo", "@damaged.ini", "/NoMessages"}, "TestINFO__EXTERNAL.ini, line 2"},
                                           Case{"CutPlateFile", {"/Import", "@plate.xml", "/NoMessages"}, "plate.xml"},
                                           Case{"ResultFileThatIsAPipe", {"@fifo.r96", "/NoMessages"}, "fifo.r96: not a regular file"},
                                           Case{"ResultFileThatIsAFolder", {"@folder.r96", "/NoMessages"}, "folder.r96: not a regular file"},
                                           Case{"SaveAsIntoAMissingFolder", {"@run.r96", "/SaveAs", "@missing/copy.r96", "/NoMessages"}, "missing/copy.r96"},
                                           Case{"SaveAsIntoAMissingFolderThenExit", {"@run.r96", "/SaveAs", "@missing/copy.r96", "/Exit", "/NoMessages"}, "missing/copy.r96"}),
                         CaseName);

// What an unattended start meets before its job: a program folder's file, a setting or a folder
// of the machine that the main window's construction or first show cannot use. Each was a box
// that nobody answered.
struct SetupCase {
    const char* name;
    // Damages the program folder or the environment; gives the user's file that must stay as it
    // was (empty: none) and what the error output must say.
    std::function<std::filesystem::path(const std::filesystem::path& programDir, const std::filesystem::path& testDir,
                                        std::string& reason)>
        damage;
    const char* environment = nullptr;  // "NAME=value": for the start only
};
void PrintTo(const SetupCase& c, std::ostream* out) { *out << c.name; }

class UnattendedStartProcess : public ::testing::TestWithParam<SetupCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::PrepareProgramStarts());
        test::WriteFileBytes(dir_ / "run.r96", test::AnalysableResultFileBytes());
    }
    void TearDown() override {
        if (!variable_.empty()) unsetenv(variable_.c_str());
        test::EndDeviceServers();
    }

    test::TempDir dir_;
    std::string variable_;
};

// The start ends by itself, before its job, with the failure code and the reason on the error
// output; the damaged file is left as it was.
TEST_P(UnattendedStartProcess, EndsWithTheReasonInsteadOfABox) {
    const SetupCase& c = GetParam();
    std::string reason;
    const std::filesystem::path kept = c.damage(Application_Dir, dir_.Path(), reason);
    const std::string before = kept.empty() ? std::string() : test::ReadFileBytes(kept);
    if (c.environment) {
        const std::string assignment = c.environment;
        variable_ = assignment.substr(0, assignment.find('='));
        std::string value = assignment.substr(assignment.find('=') + 1);
        if (value.starts_with('@')) value = (dir_ / value.substr(1)).string();
        setenv(variable_.c_str(), value.c_str(), 1);
    }
    std::string said;
    const auto code = test::RunZentrivo({(dir_ / "run.r96").string(), "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"},
                                        &said);
    ASSERT_TRUE(code) << "the program did not end";
    EXPECT_EQ(*code, 4) << said;
    EXPECT_NE(said.find(reason), std::string::npos) << reason << "\n" << said;
    if (!kept.empty()) {
        EXPECT_EQ(test::ReadFileBytes(kept), before) << kept;
    }
}

// A file-size limit met while the job writes its copy: the write stops part-way, as on a full
// disk, and the job fails with the file named; the limit's signal does not end the program.
TEST(UnattendedJobProcess, AFileSizeLimitFailsTheCopyLikeAFullDisk) {
    ASSERT_TRUE(test::PrepareProgramStarts());
    test::TempDir dir;
    const std::string run = test::AnalysableResultFileBytes();
    constexpr unsigned long long kLimit = 16384;
    ASSERT_GT(run.size(), kLimit);
    test::WriteFileBytes(dir / "run.r96", run);
    const auto copy = dir / "copy.r96";
    std::string said;
    std::optional<int> code;
    {
        test::FileSizeLimit limit(kLimit);
        code = test::RunZentrivo({(dir / "run.r96").string(), "/SaveAs", copy.string(), "/NoMessages"}, &said);
    }
    test::EndDeviceServers();
    ASSERT_TRUE(code) << "the program did not end";
    EXPECT_EQ(*code, 4) << said;
    EXPECT_NE(said.find(copy.string()), std::string::npos) << said;
}

// The close of an unattended job whose recent-program file cannot be written (a folder in its
// place): the close says so on the error output instead of a box, and the program ends.
TEST(UnattendedJobProcess, AProgramListTheCloseCannotWriteIsSaidAndTheProgramEnds) {
    ASSERT_TRUE(test::PrepareProgramStarts());
    test::TempDir dir;
    test::WriteFileBytes(dir / "run.r96", test::AnalysableResultFileBytes());
    const auto list = std::filesystem::path(Application_Dir) / "My_Program.dat";
    std::filesystem::remove(list);
    std::filesystem::create_directory(list);
    std::string said;
    const auto code =
        test::RunZentrivo({(dir / "run.r96").string(), "/ExportAfterOpen", "/ExitAfterExport", "/NoMessages"}, &said);
    test::EndDeviceServers();
    ASSERT_TRUE(code) << "the program did not end";
    EXPECT_NE(said.find("Impossible write file with text of the programs!"), std::string::npos) << said;
    EXPECT_TRUE(std::filesystem::is_directory(list));
}

std::string SetupCaseName(const ::testing::TestParamInfo<SetupCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    ADamagedSetup, UnattendedStartProcess,
    ::testing::Values(
        SetupCase{"DamagedLanguageFile",
                  [](const std::filesystem::path& program, const std::filesystem::path&, std::string& reason) {
                      const auto file = program / LanguageFileName(1);
                      test::WriteFileBytes(file, "[Common_msg]\r\nbroken line\r\n");
                      reason = file.string() + ", line 2";
                      return file;
                  }},
        SetupCase{"DamagedTestFile",
                  [](const std::filesystem::path& program, const std::filesystem::path&, std::string& reason) {
                      const auto file = program / "Test_INFO.ini";
                      test::WriteFileBytes(file, std::string("[Kit v1.0]\r\nName_Test=Kit\0\r\n", 28));
                      reason = "Test_INFO.ini, line 2";
                      return file;
                  }},
        SetupCase{"RecentProgramBeyondTheBounds",
                  [](const std::filesystem::path& program, const std::filesystem::path&, std::string& reason) {
                      std::vector<std::string> lines{"%PROGRAM%name=Over%path=%Description=", "XPRG 0 35 0"};
                      for (int l = 0; l <= kMaxBlockLevels; ++l) lines.push_back("XLEV 6000 10 0 0 0 0");
                      lines.push_back("XCYC 40");
                      lines.push_back("XSAV Over");
                      SaveRecentPrograms(program.string(), lines);
                      const auto file = program / "My_Program.dat";
                      reason = file.string();
                      return file;
                  }},
        SetupCase{"OtherSettingOfTheWrongKind",
                  [](const std::filesystem::path&, const std::filesystem::path&, std::string& reason) {
                      platform::Registry registry;
                      EXPECT_TRUE(registry.OpenKey(platform::RegKey(std::string(kOthersKey) + "Expo coef"), true));
                      registry.WriteString("expo_coef", "7");
                      registry.CloseKey();
                      reason = "expo_coef";
                      return std::filesystem::path();
                  }},
        SetupCase{"ReportLibraryThatDoesNotLoad",
                  [](const std::filesystem::path&, const std::filesystem::path& dir, std::string& reason) {
                      std::filesystem::create_directories(dir / "plugins");
                      test::WriteFileBytes(dir / "plugins" / LUMORA_REPORT_LIBRARY_FILE, "not a library");
                      reason = kReportLibraryLoadText;
                      return std::filesystem::path();
                  },
                  "LUMORA_PLUGIN_DIR=@plugins"},
        SetupCase{"NoTemporaryFile",
                  [](const std::filesystem::path&, const std::filesystem::path&, std::string& reason) {
                      reason = "cannot make a temporary folder in /proc";
                      return std::filesystem::path();
                  },
                  "TMPDIR=/proc"}),
    SetupCaseName);

}  // namespace
}  // namespace lumora
