/*
 * Tests the comparison of a tube curve with three reference curves and the numeric steps declared
 * beside it. Peaks builds most of the input, its noise drawn from a given seed so that a run
 * repeats. MainSvd is called on such curves directly and through the built shared library, and
 * writes its results into arrays the caller provides. Smoothing is checked against the full
 * decomposition, and standardising, centroid and overlap against small results worked out by hand.
 */
#include "svdlib/svd_smoothing.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

namespace lumora::svd {
namespace {

// Adds one bell per (centre, height) pair to a flat offset. Six points from its centre a bell has
// fallen to 1/e of its height: {70, 30} gives 30 at index 70 and about 11 at 64 and 76.
std::vector<double> Peaks(int n, std::vector<std::pair<double, double>> peaks, double offset = 0.0, double noise = 0.0,
                          unsigned seed = 1) {
    std::mt19937 random(seed);
    std::normal_distribution<double> unit(0.0, 1.0);
    std::vector<double> y(static_cast<std::size_t>(n), offset);
    for (int i = 0; i < n; ++i) {
        for (const auto& [centre, height] : peaks) {
            const double d = (i - centre) / 6.0;
            y[static_cast<std::size_t>(i)] += height * std::exp(-d * d);
        }
        y[static_cast<std::size_t>(i)] += noise * unit(random);
    }
    return y;
}

TEST(Skelvane, IdenticalCurvesMatchPerfectly) {
    const auto c = Peaks(150, {{70, 30}});
    // The 9s match neither expected score, so an element left unwritten fails below.
    double resA[3] = {9, 9, 9}, resB[3] = {9, 9, 9}, resC[8] = {};
    MainSvd(c, c, c, c, resA, resB, resC);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(resA[k], 1.0, 1e-12);
        EXPECT_NEAR(resB[k], 0.0, 1e-12);
    }
    // Three reference centroids and then the tube's, all equal here.
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(resC[2 * k], resC[6]);
        EXPECT_DOUBLE_EQ(resC[2 * k + 1], resC[7]);
    }
}

TEST(Skelvane, BetterReferenceScoresHigher) {
    const auto tube = Peaks(150, {{70, 30}}, 0.0, 0.3, 2);
    const auto same = Peaks(150, {{71, 28}});
    const auto other = Peaks(150, {{40, 30}});
    // Shares the tube's peak at 70, but at half the height and with a second peak at 40: a partial
    // match must still score below the near one.
    const auto both = Peaks(150, {{40, 15}, {70, 15}});
    double resA[3], resB[3], resC[8];
    MainSvd(tube, same, other, both, resA, resB, resC);
    EXPECT_GT(resA[0], resA[1]);
    EXPECT_GT(resA[0], resA[2]);
    EXPECT_LT(resB[0], resB[1]);
}

TEST(Skelvane, FastFirstSingularVectorEqualsTheFullDecomposition) {
    std::vector<std::vector<double>> curves = {
        Peaks(150, {{70, 30}}),
        Peaks(150, {{70, -30}}),              // negative peak late: turned over
        Peaks(150, {{5, -40}}, 0.0, 0.5, 3),  // extreme within the first values: full path decides
        Peaks(150, {{40, 15}, {100, 12}}, 2.0, 0.4, 4),
        Peaks(40, {{20, 8}}, 0.0, 0.2, 5),
        Peaks(13, {{6, 3}}),
        std::vector<double>(60, 0.0),         // no spread at all
    };
    // Seeds 10 to 29 put noisy peaks of height 20 to 39 at centres 40 to 59.
    for (unsigned seed = 10; seed < 30; ++seed) curves.push_back(Peaks(120, {{30.0 + seed, 10.0 + seed}}, 1.0, 1.0, seed));
    for (const auto& y : curves) {
        const auto fast = SmoothBySvd(y);
        const auto full = SmoothBySvdFull(y);
        // Must stop the test on a mismatch, since the loop below indexes full by the length of
        // fast.
        ASSERT_EQ(fast.size(), full.size());
        for (std::size_t i = 0; i < fast.size(); ++i) EXPECT_NEAR(fast[i], full[i], 1e-9) << i;
    }
}

TEST(Skelvane, ShortCurvesGiveNoTrajectoryMatrix) {
    EXPECT_TRUE(SmoothBySvd(std::vector<double>(12, 1.0)).empty());
    EXPECT_EQ(SmoothBySvd(Peaks(13, {{6, 3}})).size(), 2u);
}

TEST(Skelvane, StandardiseVectorLeavesFlatInputAlone) {
    std::vector<double> out;
    StandardiseVector({3, 3, 3}, out);
    EXPECT_TRUE(out.empty());
    StandardiseVector({1, 2, 3}, out);
    // The mean is 2 and the deviation divides by n - 1: sqrt((1 + 0 + 1) / 2) = 1. Dividing by n
    // would give about 1.22 at the ends.
    EXPECT_EQ(out, (std::vector<double>{-1, 0, 1}));
}

TEST(Skelvane, CentroidWeighsSegmentsAtTheirStart) {
    const auto c = Centroid({0, 1, 3}, {0, 0, 0});
    // Segments of length 1 and 2 weigh their starting points 0 and 1, which gives 2/3; their
    // midpoints would give 1.5.
    EXPECT_DOUBLE_EQ(c.first, (0 * 1 + 1 * 2) / 3.0);
    EXPECT_DOUBLE_EQ(c.second, 0.0);
    // A curve of no length leaves no weight to divide by and yields the origin.
    EXPECT_EQ(Centroid({1, 1}, {2, 2}), std::make_pair(0.0, 0.0));
}

TEST(Skelvane, OverlapDropsTheLeadingPointsOfTheEarlierCurve) {
    // The moved reference starts before the tube curve: its first two points are dropped and
    // the tube curve loses its last two.
    const auto [a, b] = Overlap({0, 1, 2, 3, 4}, {10, 11, 12, 13, 14}, {-2, -1, 0, 1, 2}, {20, 21, 22, 23, 24});
    EXPECT_EQ(a, (std::vector<double>{10, 11, 12}));
    EXPECT_EQ(b, (std::vector<double>{22, 23, 24}));
    // The reference starts later: the tube curve is the one cut at its start.
    const auto [c, d] = Overlap({0, 1, 2, 3}, {10, 11, 12, 13}, {1.5, 2.5, 3.5, 4.5}, {20, 21, 22, 23});
    // The curve that starts later comes first in the pair, here the reference. The tube's points
    // at 0 and 1 lie before 1.5 and are dropped.
    EXPECT_EQ(c, (std::vector<double>{20, 21}));
    EXPECT_EQ(d, (std::vector<double>{12, 13}));
}

TEST(Skelvane, SharedLibraryExportsOnlyMainSvd) {
    const auto path = std::filesystem::path(LUMORA_TEST_LIB_DIR) / "libSkelvane.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    using Fn = void (*)(const std::vector<double>*, const std::vector<double>*, const std::vector<double>*,
                        const std::vector<double>*, double*, double*, double*);
    auto fn = reinterpret_cast<Fn>(dlsym(handle, "_main_svd"));
    ASSERT_NE(fn, nullptr);
    // These are the mangled C++ names, which encode the parameter types; a changed signature needs
    // new strings here for the check to keep its meaning.
    EXPECT_EQ(dlsym(handle, "_ZN6lumora3svd7MainSvdERKSt6vectorIdSaIdEES5_S5_S5_PdS6_S6_"), nullptr);
    EXPECT_EQ(dlsym(handle, "_ZN6lumora3svd11SmoothBySvdERKSt6vectorIdSaIdEEi"), nullptr);
    const auto c = Peaks(90, {{45, 20}});
    double resA[3] = {}, resB[3] = {}, resC[8] = {};
    fn(&c, &c, &c, &c, resA, resB, resC);
    EXPECT_NEAR(resA[0], 1.0, 1e-12);
    dlclose(handle);
}

}  // namespace
}  // namespace lumora::svd
