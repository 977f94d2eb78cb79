#include <gtest/gtest.h>

#include "platform/mem_ini.h"
#include "shell/last_results.h"
#include "support/test_support.h"

namespace lumora {
namespace {

TEST(LastResults, LoadStopsAtTheFirstGapAndSaveKeepsThePaths) {
    test::TempDir dir;
    const std::string app = dir.Path().string();
    EXPECT_TRUE(LoadLastResults(app).empty());
    test::WriteFileBytes(dir / "LastRes.ini", "[Archive]\r\n_0=/r/a.r96\r\n_1=/r/b.r96\r\n_3=/r/d.r96\r\n");
    EXPECT_EQ(LoadLastResults(app), (std::vector<std::string>{"/r/a.r96", "/r/b.r96"}));

    SaveLastResults(app, {"/R&D/x.r96"});
    platform::MemIniFile ini;
    ASSERT_TRUE(ini.LoadFile(dir / "LastRes.ini"));
    EXPECT_EQ(ini.ReadString("Archive", "_0", ""), "/R&D/x.r96");
    EXPECT_EQ(ini.ReadString("Archive", "_1", ""), "/r/b.r96");  // beyond the items: kept
    EXPECT_EQ(ini.ReadString("Archive", "_3", ""), "/r/d.r96");
}

}  // namespace
}  // namespace lumora
