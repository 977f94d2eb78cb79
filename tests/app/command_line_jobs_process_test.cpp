// Unattended starts of a real Zentrivo process ("/NoMessages"), each command-line job given a
// bad file: no start waits for a box that nobody answers; each ends by itself with its reason on
// the error output and the failure code.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysable_run.h"
#include "app/ui_helpers.h"
#include "support/test_support.h"

namespace lumora {
namespace {

struct Case {
    std::vector<std::string> args;
    std::string reason;  // what the error output must say
};

class CommandLineJobsProcess : public ::testing::Test {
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
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    // Each start ends by itself with the failure code and its reason on the error output.
    static void ExpectEachEndsWithItsReason(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            std::string said;
            const auto code = test::RunZentrivo(c.args, &said);
            ASSERT_TRUE(code) << c.args[0] << " " << c.args[1] << ": the program did not end";
            EXPECT_EQ(*code, 4) << c.args[0] << " " << c.args[1] << "\n" << said;
            EXPECT_NE(said.find(c.reason), std::string::npos) << c.args[0] << " " << c.args[1] << "\n" << said;
        }
    }

    test::TempDir dir_;
};

// The options the first show refuses: their boxes would wait for nobody.
TEST_F(CommandLineJobsProcess, AnOptionTheFirstShowRefusesEndsTheStart) {
    ExpectEachEndsWithItsReason({
        {{"/ImportTests", Path("groups.ini"), "/NoMessages"}, "ImportTests File is absent!"},
        {{"/TestInfo", Path("zero.ini"), "/NoMessages"}, "TestIni File is absent!"},
        {{"/Import", Path("missing.xml"), "/NoMessages"}, "Import File is absent!"},
        {{"/SaveAs", Path("copy.txt"), "/NoMessages"}, "Invalid format for SaveAz File!"},
        {{Path("run.r96"), "/Convert", " ", "/NoMessages"}, "Convert File is absent!"},
    });
}

// Files that exist but cannot be used: the test file, the plate, the result file, and the
// target of a job after the load.
TEST_F(CommandLineJobsProcess, AFileThatCannotBeUsedEndsTheStart) {
    ExpectEachEndsWithItsReason({
        {{"/TestInfo", Path("damaged.ini"), "/NoMessages"}, "TestINFO__EXTERNAL.ini, line 2"},
        {{"/Import", Path("plate.xml"), "/NoMessages"}, "plate.xml"},
        {{Path("fifo.r96"), "/NoMessages"}, "fifo.r96"},
        {{Path("run.r96"), "/SaveAs", Path("missing/copy.r96"), "/NoMessages"}, "missing/copy.r96"},
    });
}

}  // namespace
}  // namespace lumora
