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

TEST(CommandLineJobsProcess, EveryJobGivenABadFileEndsWithItsReasonAndTheFailureCode) {
    ASSERT_TRUE(test::PrepareProgramStarts());
    test::TempDir dir;
    const auto path = [&](const char* name) { return (dir / name).string(); };
    ASSERT_EQ(::mkfifo(path("groups.ini").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(path("fifo.r96").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", path("zero.ini"));
    test::WriteFileBytes(path("run.r96"), test::AnalysableResultFileBytes());
    test::WriteFileBytes(path("damaged.ini"), std::string("[Kit v1.0]\r\nName_Test=Kit\0\r\n", 28));
    test::WriteFileBytes(path("plate.xml"), "<p><create_plate size_x=\"12\"");

    struct Case {
        std::vector<std::string> args;
        std::string reason;  // what the error output must say
    };
    const std::vector<Case> cases = {
        {{"/ImportTests", path("groups.ini"), "/NoMessages"}, "ImportTests File is absent!"},
        {{"/TestInfo", path("zero.ini"), "/NoMessages"}, "TestIni File is absent!"},
        {{"/TestInfo", path("damaged.ini"), "/NoMessages"}, "TestINFO__EXTERNAL.ini, line 2"},
        {{"/Import", path("missing.xml"), "/NoMessages"}, "Import File is absent!"},
        {{"/Import", path("plate.xml"), "/NoMessages"}, "plate.xml"},
        {{"/SaveAs", path("copy.txt"), "/NoMessages"}, "Invalid format for SaveAz File!"},
        {{path("run.r96"), "/SaveAs", path("missing/copy.r96"), "/NoMessages"}, "missing/copy.r96"},
        {{path("run.r96"), "/Convert", " ", "/NoMessages"}, "Convert File is absent!"},
        {{path("fifo.r96"), "/NoMessages"}, "fifo.r96"},
    };
    for (const Case& c : cases) {
        std::string said;
        const auto code = test::RunZentrivo(c.args, &said);
        ASSERT_TRUE(code) << c.args[0] << " " << c.args[1] << ": the program did not end";
        EXPECT_EQ(*code, 4) << c.args[0] << " " << c.args[1] << "\n" << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << c.args[0] << " " << c.args[1] << "\n" << said;
    }
    test::EndDeviceServers();
}

}  // namespace
}  // namespace lumora
