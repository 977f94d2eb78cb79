/*
 * Checks how a log file name is chosen among five numbered slots and how exchanges are written to
 * the chosen file. MakeDeviceLogName also deletes a file, so the name must be asked for before
 * Open creates the log.
 */
#include "device/device_log.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

TEST(DeviceLog, FiveLogsRotateWithOneGap) {
    struct Case {
        std::vector<int> present;
        int chosen;
        std::vector<int> after;  // files left once the choice is made (the chosen one not yet made)
    };
    // The lowest missing number is taken, and the file after it, counting round from 4 to 0, is
    // deleted to leave the next gap. With 2 missing, 2 is chosen and 3 removed. With all five
    // present, 4 is reused and nothing is deleted.
    const Case cases[] = {
        {{}, 0, {}},
        {{0}, 1, {0}},
        {{0, 1, 2, 3}, 4, {1, 2, 3}},
        {{0, 1, 3, 4}, 2, {0, 1, 4}},
        {{1, 2, 3, 4}, 0, {2, 3, 4}},
        {{0, 1, 2, 3, 4}, 4, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const fs::path folder = dir / "LOG";
        for (const int n : c.present) test::WriteFileBytes(folder / ("Log_A6_" + std::to_string(n) + ".log"), "x");
        EXPECT_EQ(MakeDeviceLogName(folder, "A6"), folder / ("Log_A6_" + std::to_string(c.chosen) + ".log"));
        std::vector<int> left;
        for (int n = 0; n < 5; ++n)
            if (fs::exists(folder / ("Log_A6_" + std::to_string(n) + ".log"))) left.push_back(n);
        EXPECT_EQ(left, c.after) << "chosen " << c.chosen;
    }
}

TEST(DeviceLog, OpeningEmptiesTheFileAndLinesAreCrLfIn1251) {
    test::TempDir dir;
    const fs::path file = MakeDeviceLogName(dir / "LOG", "B1");
    test::WriteFileBytes(file, "old contents");
    DeviceLog log;
    ASSERT_TRUE(log.Open(file));
    log.WriteExchange("XGS", "прибор");
    log.Close();
    // Writing after Close is silently ignored.
    log.WriteExchange("lost", "closed");
    const std::string text = test::ReadFileBytes(file);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(0, 2), "\r\n");
    EXPECT_EQ(text.find("old"), std::string::npos);
    // The line break comes before a line, so the file ends with the text itself: six Cyrillic
    // letters as six bytes.
    const std::string tail = ">XGS      \xEF\xF0\xE8\xE1\xEE\xF0";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_FALSE(log.IsOpen());
}

}  // namespace
}  // namespace lumora
