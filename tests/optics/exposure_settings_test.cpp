// The exposure form's rules: the rows derived from a typed exposure, the rows at show, the ratio
// rebuild, and the store commands of both instrument kinds.
#include <gtest/gtest.h>

#include "optics/exposure_settings.h"

namespace lumora {
namespace {

TEST(ExposureSettings, RowsFollowTheTypedExposure) {
    struct Case {
        int deviceType;
        double coef;
        int typed;
        std::array<int, 4> fam;
    };
    const Case cases[] = {
        {0, 3.0, 1000, {1000, 333, 0, 0}},
        {0, 5.9, 12000, {10000, 2000, 0, 0}},  // clamped, ratio truncated to 5
        {2, 5.0, 1000, {1000, 480, 240, 120}},  // steps of 40 on the 32-position instrument
        {2, 5.0, 100, {100, 40, 40, 40}},
    };
    for (const Case& c : cases) {
        const ExposureRules rules = ExposureRulesOf(c.deviceType, c.coef);
        ExposureTable t{};
        EXPECT_EQ(SetTypedExposure(t, 0, c.typed, rules), c.fam[0]) << c.typed;
        for (int r = 0; r < 4; ++r) EXPECT_EQ(t[static_cast<std::size_t>(r)][0], c.fam[static_cast<std::size_t>(r)]) << c.typed << " row " << r;
    }
    // Rox of the 32-position table is not rounded to steps.
    ExposureTable t{};
    SetTypedExposure(t, 2, 1000, ExposureRulesOf(2, 0));
    EXPECT_EQ(t[1][2], 500);
}

TEST(ExposureSettings, TheTableAtShowDividesTheRowBefore) {
    ExposureTable initial{};
    initial[0] = {1000, 600, 0, 0, 0};
    initial[1] = {300, 150, 0, 0, 0};
    const ExposureTable w = WorkingExposuresAtShow(initial, ExposureRulesOf(0, 3.0));
    EXPECT_EQ(w[0][0], 1000);
    // 1000 div 3: the form differs from the instrument although nothing was typed.
    EXPECT_EQ(w[1][0], 333);
    EXPECT_EQ(w[1][1], 200);
    EXPECT_NE(w, initial);
}

TEST(ExposureSettings, TheRatioRebuildsTheRowsAroundTheShownOne) {
    ExposureTable t{};
    t[1][3] = 400;
    ChangeAllExposures(t, 3, 1, 2.5);
    EXPECT_EQ(t[0][3], 1000);
    EXPECT_EQ(t[2][3], 160);
    EXPECT_EQ(t[3][3], 64);
    t[0][3] = 9000;
    ChangeAllExposures(t, 3, 0, 0.5);
    EXPECT_EQ(t[1][3], 10000);  // clamped
    EXPECT_EQ(t[3][3], 10000);
}

TEST(ExposureSettings, StoreCommands) {
    EXPECT_EQ(PlateExposureCommand(0, 2, 1000, 500, true, true), "FCEXP 0 2 6493 3246");
    EXPECT_EQ(PlateExposureCommand(0, 2, 1000, 500, true, false), "FCEXP 0 2 3246 1623");
    EXPECT_EQ(PlateExposureCommand(4, 2, 1000, 500, false, false), "FCEXP 4 0 0 0");
    ExposureTable t{};
    t[0] = {1000, 400, 0, 0, 0};
    t[3] = {40, 80, 0, 0, 0};
    const auto commands = ExposureCommands32(t);
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0], "FEXP 10 25 0");
    EXPECT_EQ(commands[3], "FEXP 2 1 3");
}

}  // namespace
}  // namespace lumora
