// "/ImportTests" with "/NoMessages": a real Zentrivo process imports a test group into every
// user's test file without a window and says by its exit code whether it could.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>

#include "app/ui_helpers.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "shell/preferences_registry.h"
#include "support/test_support.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;

TEST(ImportTestsProcess, TheGroupJoinsEveryUsersFileOrTheProgramEndsWithAFailure) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    test::UseBuildTree();
    const std::filesystem::path app = platform::SeedApplicationDir();
    platform::Registry registry;
    ASSERT_TRUE(ReadPreferences(registry).ok);
    const auto guest = app / "Test_INFO.ini";
    test::WriteFileBytes(guest, "[Alpha v1.0]\r\nName_Test=Alpha\r\n\r\n");
    test::TempDir dir;

    // A hostile group: nothing is written anywhere and the program ends with a failure.
    const std::string hostile = (dir / "hostile.ini").string();
    test::WriteFileBytes(hostile, std::string("[Kit v1.0]\r\nName_Test=Kit\0\r\n", 28));
    const auto failed = test::RunZentrivo({"/ImportTests", hostile, "/NoMessages"});
    ASSERT_TRUE(failed) << "the program did not end";
    EXPECT_NE(*failed, 0);
    EXPECT_EQ(test::ReadFileBytes(guest), "[Alpha v1.0]\r\nName_Test=Alpha\r\n\r\n");

    // A sound group joins the file; a test the file holds already keeps its place.
    const std::string group = (dir / "group.ini").string();
    test::WriteFileBytes(group, "[Alpha v1.0]\r\nName_Test=Alpha\r\nType_Analysis=1\r\n\r\n[Kit v1.0]\r\nName_Test=Kit\r\n");
    const auto ok = test::RunZentrivo({"/ImportTests", group, "/NoMessages"});
    ASSERT_TRUE(ok) << "the program did not end";
    EXPECT_EQ(*ok, 0);
    EXPECT_EQ(test::ReadFileBytes(guest), "[Alpha v1.0]\r\nName_Test=Alpha\r\n\r\n[Kit v1.0]\r\nName_Test=Kit\r\n\r\n");

    // What the reader reads is taken whatever its length (a long manual text, a long name); a
    // section it cannot read is left out, named on the error output, and the job fails.
    const std::string longName(300, 'L');
    const std::string longSection = "[" + longName + " v1.0]\r\nName_Test=" + longName +
                                    "\r\nManual_Test=" + std::string(40000, 'm') + "\r\n\r\n";
    const std::string damaged = "[Bad v1.0]\r\nName_Test=Bad\r\nType_Analysis=1792\r\nCount_tubes=999999\r\n\r\n";
    // Report forms join the file's own: a setting the file keeps is said, and the job is done.
    const std::string kot = "[Kot v1.0]\r\nName_Test=Kot\r\n\r\n";
    struct Case {
        const char* what;
        std::string group;
        int code;
        std::string said;   // on the error output; empty: nothing asked
        std::string taken;  // what the file gains; empty: the whole group
    } cases[] = {
        {"long lines and names", longSection, 0, "", ""},
        {"a section the reader cannot read", damaged + "[Kat v1.0]\r\nName_Test=Kat\r\n\r\n", 4,
         "line 1: section [Bad v1.0], key \"Count_tubes\"", "[Kat v1.0]\r\nName_Test=Kat\r\n\r\n"},
        {"report forms the file has none of", "[#ReportForms]\r\nhla2=LAB\r\n\r\n", 0, "", ""},
        {"a report-form setting the file keeps", "[#ReportForms]\r\nhla2=KIT\r\n\r\n" + kot, 0,
         "[#ReportForms] hla2: " + guest.string() + " keeps its own setting", kot},
    };
    for (const Case& c : cases) {
        const std::string before = test::ReadFileBytes(guest);
        const std::string file = (dir / "case.ini").string();
        test::WriteFileBytes(file, c.group);
        std::string said;
        const auto code = test::RunZentrivo({"/ImportTests", file, "/NoMessages"}, &said);
        ASSERT_TRUE(code) << c.what << ": the program did not end";
        EXPECT_EQ(*code, c.code) << c.what << "\n" << said;
        if (!c.said.empty()) {
            EXPECT_NE(said.find(c.said), std::string::npos) << c.what << "\n" << said;
        }
        EXPECT_EQ(test::ReadFileBytes(guest), before + (c.taken.empty() ? c.group : c.taken)) << c.what;
    }
    test::EndDeviceServers();
}

}  // namespace
}  // namespace lumora
