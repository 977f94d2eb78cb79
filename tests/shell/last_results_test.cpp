#include <gtest/gtest.h>

#include "platform/mem_ini.h"
#include "shell/last_results.h"
#include "shell/my_program_list.h"
#include "support/test_support.h"

namespace lumora {
namespace {

TEST(LastResults, LoadStopsAtTheFirstGapAndSaveDropsAccelerators) {
    test::TempDir dir;
    const std::string app = dir.Path().string();
    EXPECT_TRUE(LoadLastResults(app).empty());
    test::WriteFileBytes(dir / "LastRes.ini", "[Archive]\r\n_0=/r/a.r96\r\n_1=/r/b.r96\r\n_3=/r/d.r96\r\n");
    EXPECT_EQ(LoadLastResults(app), (std::vector<std::string>{"/r/a.r96", "/r/b.r96"}));

    SaveLastResults(app, {"/r/&x.r96"});
    platform::MemIniFile ini;
    ASSERT_TRUE(ini.LoadFile(dir / "LastRes.ini"));
    EXPECT_EQ(ini.ReadString("Archive", "_0", ""), "/r/x.r96");
    EXPECT_EQ(ini.ReadString("Archive", "_1", ""), "/r/b.r96");  // beyond the items: kept
    EXPECT_EQ(ini.ReadString("Archive", "_3", ""), "/r/d.r96");
}

TEST(MyProgramList, BlankListBecomesTheExample) {
    test::TempDir dir;
    const std::string app = dir.Path().string();
    test::WriteFileBytes(dir / "My_Program.dat", " \r\n \r\n");
    const auto lines = LoadMyProgramList(app);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "%PROGRAM%name=EXAMPLE_1%path=" + (dir / "EXAMPLE_1.lma").string());
    EXPECT_EQ(lines[1], "XPRG 0 35 0");
    EXPECT_EQ(lines[10], "XSAV EXAMPLE_1");
    const std::string example = test::ReadFileBytes(dir / "EXAMPLE_1.lma");
    EXPECT_EQ(example.substr(0, 13), "XPRG 0 35 0\r\n");
    EXPECT_EQ(example.substr(example.size() - 16), "XSAV EXAMPLE_1\r\n");

    ASSERT_TRUE(SaveMyProgramList(app, {"%PROGRAM%name=Б%path=", "XPRG 0 35 0"}));
    EXPECT_EQ(LoadMyProgramList(app), (std::vector<std::string>{"%PROGRAM%name=Б%path=", "XPRG 0 35 0"}));
}

}  // namespace
}  // namespace lumora
