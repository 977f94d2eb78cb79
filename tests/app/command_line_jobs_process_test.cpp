// Unattended starts of a real Zentrivo process ("/NoMessages"), each command-line job given a
// bad file: no start waits for a box that nobody answers; each ends by itself with its reason on
// the error output and the failure code.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "analysable_run.h"
#include "app/ui_helpers.h"
#include "support/test_support.h"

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
                         ::testing::Values(Case{"ImportTestsOfAPipe", {"/ImportTests", "@groups.ini", "/NoMessages"}, "ImportTests File is absent!"},
                                           Case{"TestInfoOfADevice", {"/TestInfo", "@zero.ini", "/NoMessages"}, "TestIni File is absent!"},
                                           Case{"ImportOfAMissingFile", {"/Import", "@missing.xml", "/NoMessages"}, "Import File is absent!"},
                                           Case{"SaveAsOfAnUnknownFormat", {"/SaveAs", "@copy.txt", "/NoMessages"}, "Invalid format for SaveAz File!"},
                                           Case{"ConvertWithoutATarget", {"@run.r96", "/Convert", " ", "/NoMessages"}, "Convert File is absent!"}),
                         CaseName);

// Files that exist but cannot be used: the test file, the plate, the result file, and the
// target of a job after the load.
INSTANTIATE_TEST_SUITE_P(AFileThatCannotBeUsed, CommandLineJobsProcess,
                         ::testing::Values(Case{"DamagedTestFile", {"/TestInfo", "@damaged.ini", "/NoMessages"}, "TestINFO__EXTERNAL.ini, line 2"},
                                           Case{"CutPlateFile", {"/Import", "@plate.xml", "/NoMessages"}, "plate.xml"},
                                           Case{"ResultFileThatIsAPipe", {"@fifo.r96", "/NoMessages"}, "fifo.r96"},
                                           Case{"SaveAsIntoAMissingFolder", {"@run.r96", "/SaveAs", "@missing/copy.r96", "/NoMessages"}, "missing/copy.r96"}),
                         CaseName);

}  // namespace
}  // namespace lumora
