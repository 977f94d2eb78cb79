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

    SaveLastResults(app, {"/R&D/x.r96"}, {"/r/a.r96", "/r/b.r96"});
    platform::MemIniFile ini;
    ASSERT_TRUE(ini.LoadFile(dir / "LastRes.ini"));
    EXPECT_EQ(ini.ReadString("Archive", "_0", ""), "/R&D/x.r96");
    EXPECT_EQ(ini.ReadString("Archive", "_1", ""), "/r/b.r96");  // beyond the items: kept
    EXPECT_EQ(ini.ReadString("Archive", "_3", ""), "/r/d.r96");
}

// The file another window wrote since this one read it: its new results follow this window's,
// a result this window removed stays removed, and ten are kept at most.
TEST(LastResults, SaveJoinsWhatAnotherWindowWroteMeanwhile) {
    using List = std::vector<std::string>;
    List ten;
    for (int i = 0; i < 10; ++i) ten.push_back("/r/" + std::to_string(i) + ".r96");
    struct Case {
        const char* what;
        List base, theirs, mine, expected;
    } cases[] = {
        {"another window's new result", {"a"}, {"o", "a"}, {"m", "a"}, {"m", "a", "o"}},
        {"a result removed here", {"a", "b"}, {"o", "a", "b"}, {"b"}, {"b", "o"}},
        {"ten at most", {}, {"o"}, ten, ten},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string app = dir.Path().string();
        SaveLastResults(app, c.theirs, {});
        SaveLastResults(app, c.mine, c.base);
        EXPECT_EQ(LoadLastResults(app), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace lumora
