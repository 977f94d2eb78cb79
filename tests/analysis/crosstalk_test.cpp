/*
 * Builds crosstalk matrices from a table of dyes and checks the corrections applied to curves and
 * raw readings. Plate supplies the dye names, exposures and well compensation; its Build makes the
 * matrices, which the Apply functions then use. These functions change the values in place, so
 * tests keep a copy to compare with. The leak subtracted depends on the table coefficient and on
 * the exposures of the two channels, and a compensation of 0 leaves a channel as it was.
 */
#include "analysis/crosstalk.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumora {
namespace {

const char* kDyes[5] = {"Fam", "Hex", "Rox", "Cy5", "Cy5.5"};

// Each dye counts fully in its own channel and not at all in the others. Names and channels have
// to agree with Plate's dyeNames, or the table is not used.
SpectralTableList IdentityTable() {
    SpectralTableList table;
    for (int c = 0; c < 5; ++c) {
        CORRELATION_CROSSTALK record;
        record.Name = kDyes[c];
        record.Channel = c;
        record.Coefficients[c] = 1.0;
        table.push_back(record);
    }
    return table;
}

struct Plate {
    int tubes = 2;
    int points = 3;
    std::vector<int> tests{0, 0};
    std::vector<int> types{2, 2};
    std::vector<std::array<std::string, 5>> dyeNames{{"Fam", "Hex", "Rox", "Cy5", "Cy5.5"}};
    std::vector<std::int32_t> header;
    CrossTalkMatrixTable compensation{};
    explicit Plate(std::array<int, 5> exposures = {1000, 1000, 1000, 1000, 1000}) {
        header.assign(static_cast<std::size_t>(points * 5 * 5), 0);
        for (int m = 0; m < points; ++m)
            for (int d = 0; d < 5; ++d) header[static_cast<std::size_t>(m * 5 + d) * 5 + 3] = exposures[d];
        for (auto& well : compensation) well.fill(1.0);
    }
    // The order matters: the reset gives a defined start, and BuildTubeCrosstalk receives no
    // table, so the test matrices must already be in m.
    CrosstalkMatrices Build(const SpectralTableList& table, bool dependOnExpo = false) {
        CrosstalkMatrices m;
        ResetCrosstalkMatrices(m);
        BuildTestCrosstalk(m, table, dyeNames, tubes, tests.data(), types.data(), 1, header.data(), dependOnExpo);
        BuildTubeCrosstalk(m, compensation, tubes);
        return m;
    }
    std::vector<double> Curves() const {
        std::vector<double> f(static_cast<std::size_t>(5 * tubes * points));
        for (int d = 0; d < 5; ++d)
            for (int t = 0; t < tubes; ++t)
                for (int p = 0; p < points; ++p) f[(static_cast<std::size_t>(d) * tubes + t) * points + p] = 100.0 * (d + 1) + p;
        return f;
    }
    double At(const std::vector<double>& f, int d, int t, int p) const {
        return f[(static_cast<std::size_t>(d) * tubes + t) * points + p];
    }
};

TEST(Crosstalk, IdentityTableChangesNothing) {
    Plate plate;
    const auto m = plate.Build(IdentityTable());
    auto f = plate.Curves();
    const auto before = f;
    ApplyCrosstalk(m, f.data(), plate.header.data(), 1, plate.tubes, plate.points);
    EXPECT_EQ(f, before);
}

TEST(Crosstalk, FamLeakIntoHexIsSubtracted) {
    Plate plate;
    auto table = IdentityTable();
    table[0].Coefficients[1] = 0.1;
    const auto m = plate.Build(table);
    auto f = plate.Curves();
    const auto before = f;
    ApplyCrosstalk(m, f.data(), plate.header.data(), 1, plate.tubes, plate.points);
    for (int p = 0; p < plate.points; ++p) {
        // A record's index is the dye that leaks and the coefficient's index the channel that
        // receives it. At point 0 Hex becomes 200 - 0.1 x 100 = 190, while Fam stays 100.
        EXPECT_DOUBLE_EQ(plate.At(f, 1, 1, p), plate.At(before, 1, 1, p) - 0.1 * plate.At(before, 0, 1, p));
        EXPECT_DOUBLE_EQ(plate.At(f, 0, 1, p), plate.At(before, 0, 1, p));
    }
}

TEST(Crosstalk, UnequalExposuresScaleTheLeak) {
    Plate plate({1000, 500, 1000, 1000, 1000});
    auto table = IdentityTable();
    table[0].Coefficients[1] = 0.1;
    const auto m = plate.Build(table);
    auto f = plate.Curves();
    const auto before = f;
    ApplyCrosstalk(m, f.data(), plate.header.data(), 1, plate.tubes, plate.points);
    // Hex was exposed half as long as Fam, so it received half the leak: 200 - 0.5 x 0.1 x 100 =
    // 195.
    EXPECT_DOUBLE_EQ(plate.At(f, 1, 0, 0), plate.At(before, 1, 0, 0) - 0.5 * 0.1 * plate.At(before, 0, 0, 0));
}

TEST(Crosstalk, MissingDyeOrWrongChannelLeavesIdentity) {
    Plate plate;
    auto table = IdentityTable();
    table[0].Coefficients[1] = 0.1;
    // Rox now claims the channel of Cy5. This one mismatch is enough to drop the Fam leak too,
    // although the Fam record itself is correct.
    table[2].Channel = 3;
    const auto m = plate.Build(table);
    EXPECT_EQ(m.TestCrosstalk[1][0], 0.0);
    EXPECT_EQ(m.TestCrosstalk[1][1], 1.0);
    EXPECT_EQ(m.ChannelFactor[2], 1.0);
}

TEST(Crosstalk, DependOnExpoScalesChannelFactorByLevel) {
    Plate plate;
    const auto m = plate.Build(IdentityTable(), true);
    EXPECT_DOUBLE_EQ(m.ChannelFactor[0], 2.0);  // level 2000 over exposure 1000
    auto f = plate.Curves();
    ApplyChannelScale(f.data(), m.ChannelFactor, plate.tubes, plate.points);
    // Cy5 at point 2 is 402 and becomes 804; the factor is applied as a separate step, not by
    // ApplyCrosstalk.
    EXPECT_DOUBLE_EQ(plate.At(f, 3, 1, 2), 2.0 * 402);
}

TEST(Crosstalk, ZeroCompensationRowKeepsTheChannelButAComputedZeroIsStored) {
    Plate plate;
    auto table = IdentityTable();
    table[0].Coefficients[1] = 0.5;
    // A zero in the compensation means that the channel is left alone, but a zero that results
    // from the subtraction is a real value. Testing the result for 0 would mix up the two and keep
    // 200 for Hex.
    plate.compensation[1][2] = 0.0;  // tube 1 has no compensation for Rox
    const auto m = plate.Build(table);
    auto f = plate.Curves();
    // Hex of tube 0 at point 0 becomes exactly 0: Hex 200 minus half of Fam 400.
    f[(1 * 2 + 0) * 3 + 0] = 200;
    f[(0 * 2 + 0) * 3 + 0] = 400;
    const auto before = f;
    ApplyCrosstalk(m, f.data(), plate.header.data(), 1, plate.tubes, plate.points);
    EXPECT_EQ(plate.At(f, 1, 0, 0), 0.0);
    EXPECT_EQ(plate.At(f, 2, 1, 1), plate.At(before, 2, 1, 1));
}

TEST(Crosstalk, RawReadingsAreCorrectedWithTheMatricesGiven) {
    Plate plate;
    auto table = IdentityTable();
    table[0].Coefficients[1] = 0.1;
    const auto m = plate.Build(table);
    std::vector<std::int32_t> raw(static_cast<std::size_t>(plate.points * 5 * plate.tubes), 0);
    for (int meas = 0; meas < plate.points; ++meas) {
        // Raw readings are ordered by measurement, then channel, then tube, unlike the curves,
        // where the channel comes first.
        raw[static_cast<std::size_t>(meas * 5 + 0) * plate.tubes + 0] = 1005;
        raw[static_cast<std::size_t>(meas * 5 + 1) * plate.tubes + 0] = 300;
    }
    ApplyCrosstalkRaw(m, raw.data(), plate.header.data(), 1, plate.tubes, plate.points);
    EXPECT_EQ(raw[1 * plate.tubes + 0], 199);  // 300 - 100.5 truncated toward zero
    EXPECT_EQ(raw[0], 1005);
}

TEST(Crosstalk, UnequalCoefficientsDivideByTheWellFactor) {
    Plate plate;
    plate.compensation[0][1] = 2.0;
    // A factor of 0 must not be divided by: this tube keeps its 201, while tube 0 gets 201 / 2 =
    // 100.5.
    plate.compensation[1][1] = 0.0;
    auto f = plate.Curves();
    const auto before = f;
    ApplyUnequalCoefficients(f.data(), plate.compensation, plate.tubes, plate.points);
    EXPECT_DOUBLE_EQ(plate.At(f, 1, 0, 1), plate.At(before, 1, 0, 1) / 2.0);
    EXPECT_DOUBLE_EQ(plate.At(f, 1, 1, 1), plate.At(before, 1, 1, 1));
}

}  // namespace
}  // namespace lumora
