// Program execution on the device clock, as the host follows it with XGS, XID, TI and XGT.
#include <gtest/gtest.h>

#include <sstream>

#include "instrument_fixture.h"

namespace lumora::instrument::test {
namespace {

std::vector<int> Ints(const std::string& text) {
    std::istringstream in(text);
    std::vector<int> v;
    int x;
    while (in >> x) v.push_back(x);
    return v;
}

TEST(ThermalRun, ExampleProgramReportsStatesBlocksAndCyclesInOrder) {
    Bench b;
    ASSERT_TRUE(b.Upload(kExampleProgram));
    EXPECT_EQ(b.Ask(3, "RDEV"), "5");
    EXPECT_EQ(b.Ask(3, "RN"), "0");
    const int total = std::stoi(b.Ask(3, "TI"));
    // Lid warm-up 40 s (80 degrees at 2 per second); ramps at 2.5 degrees per second: 27.6 s
    // to 94, 0.8 + 12 + 4 s in the first cycle and 8 + 12 + 4 s in the 29 others, 24.8 s down
    // to storage; holds 30 s and 30 x 30 s. Together 1735.2 s.
    EXPECT_EQ(total, 1736);
    std::vector<std::vector<int>> seen;
    int lastLeft = total + 1;
    b.RunUntil([&] {
        const auto s = Ints(b.Ask(3, "XGS"));
        EXPECT_EQ(s.size(), 4u);
        const std::vector<int> key{s[0], s[1], s[2]};
        if (seen.empty() || seen.back() != key) seen.push_back(key);
        const int left = std::stoi(b.Ask(3, "TI"));
        EXPECT_LE(left, lastLeft);
        lastLeft = left;
        return s[0] == 3;
    }, 4000, 0.5);
    std::vector<std::vector<int>> want{{4, 1, 0}, {1, 1, 0}};
    for (int c = 0; c < 30; ++c) want.push_back({1, 2, c});
    want.push_back({3, 3, 0});
    EXPECT_EQ(seen, want);
    // Storage begins with the ramp down; only its ramp is left then.
    EXPECT_LE(lastLeft, 25);
    EXPECT_EQ(b.Ask(2, "FN"), "30");
    b.clock->Advance(60);
    EXPECT_EQ(b.Ask(3, "TI"), "0");
    const auto t = Ints(b.Ask(3, "XGT"));
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], 1000);  // held at the storage temperature
    EXPECT_EQ(t[1], 10500);
    EXPECT_EQ(b.Ask(3, "XTSTC"), "10500");
    b.Ask(3, "ST");
    EXPECT_EQ(b.Ask(3, "XGS"), "0 0 0 0");
    EXPECT_EQ(b.Ask(3, "RDEV"), "5");
}

TEST(ThermalRun, LevelFlagShowsTheHoldAndNotTheRamp) {
    Bench b;
    ASSERT_TRUE(b.Upload("XPRG 0 25 0\nXLEV 5000 20 0 0 0 0\nXCYC 1\nXSAV T\n"));
    b.Ask(3, "RN");
    b.RunUntil([&] { return b.Ask(3, "XGS")[0] == '1'; }, 100);
    EXPECT_EQ(b.Ask(3, "XID"), "1 0 0");  // ramping from 25 to 50 degrees takes 10 s
    b.clock->Advance(11);
    EXPECT_EQ(b.Ask(3, "XID"), "1 0 1");
    b.clock->Advance(25);
    EXPECT_EQ(b.Ask(3, "XGS"), "0 0 0 0");  // a program without storage ends idle
}

TEST(ThermalRun, PauseFreezesTheProgramAndPauseBlocksWaitForContinue) {
    Bench b;
    ASSERT_TRUE(b.Upload("XPRG 0 25 0\nXLEV 2500 100 0 0 0 0\nXCYC 1\nXLEV 2500 0 0 0 0 0\nXPAU\n"
                         "XLEV 2500 10 0 0 0 0\nXCYC 1\nXSAV P\n"));
    b.Ask(3, "RN");
    b.RunUntil([&] { return b.Ask(3, "XGS")[0] == '1'; }, 100);
    const int left = std::stoi(b.Ask(3, "TI"));
    b.Ask(3, "XSP 1");
    b.clock->Advance(500);
    EXPECT_EQ(b.Ask(3, "XGS"), "2 1 0 0");
    EXPECT_EQ(std::stoi(b.Ask(3, "TI")), left);
    b.Ask(3, "XSP 0");
    b.clock->Advance(101);
    EXPECT_EQ(b.Ask(3, "XGS"), "2 2 0 0");  // the pause block holds until continue
    b.clock->Advance(1000);
    EXPECT_EQ(b.Ask(3, "XGS"), "2 2 0 0");
    b.Ask(3, "XSP 0");
    b.clock->Advance(1);
    EXPECT_EQ(b.Ask(3, "XGS"), "1 3 0 0");
}

TEST(ThermalRun, AddedAndSkippedCyclesChangeTheRunningBlock) {
    Bench b;
    ASSERT_TRUE(b.Upload("XPRG 0 25 0\nXLEV 2500 10 0 0 0 1\nXCYC 5\nXLEV 2500 10 0 0 0 0\nXCYC 1\nXSAV C\n"));
    EXPECT_EQ(b.Ask(3, "XSC 8"), "1");  // nothing runs yet
    b.Ask(3, "RN");
    b.RunUntil([&] { return b.Ask(3, "XGS") == "1 1 1 0"; }, 200);
    EXPECT_EQ(b.Ask(3, "XSC 8"), "0");
    EXPECT_EQ(b.Ask(3, "XGB 0"), "8 1 1");  // the stored program follows
    b.RunUntil([&] { return b.Ask(3, "XGS") == "1 1 3 0"; }, 200);
    EXPECT_EQ(b.Ask(3, "XSC 1"), "0");  // skip: the cycle under way still completes
    b.RunUntil([&] { return b.Ask(3, "XGS")[2] == '2'; }, 200);
    EXPECT_EQ(b.Ask(2, "FN"), "4");
}

TEST(ThermalRun, MeltingStepsRaiseTheTemperatureAndMeasureAsMelting) {
    Bench b;
    ASSERT_TRUE(b.Upload("XPRG 0 25 0\nXLEV 6000 10 50 0 0 2\nXCYC 10\nXSAV M\n"));
    b.Ask(3, "FTIM 32");
    b.Ask(3, "RN");
    b.RunUntil([&] { return b.Ask(3, "XGS")[0] == '0'; }, 2000);
    ASSERT_EQ(b.Ask(2, "FN"), "10");
    const auto& store = b.device->Optics().Measurements();
    for (int m = 0; m < 10; ++m) {
        EXPECT_EQ(store.At(m).kind, 3);
        EXPECT_EQ(store.At(m).temperature, 6000 + 50 * m);
    }
}

TEST(ThermalRun, UploadRefusesMalformedProgramsAndStartNeedsOne) {
    Bench b;
    EXPECT_EQ(b.Ask(3, "RN"), "1");
    EXPECT_EQ(b.Ask(3, "XLEV 9400 30 0 0 0 0"), "1");  // before XPRG
    EXPECT_EQ(b.Ask(3, "XPRG 0 35 0"), "0");
    EXPECT_EQ(b.Ask(3, "XHLD"), "1");                  // a block without levels
    EXPECT_EQ(b.Ask(3, "XLEV 9400 30 0 0"), "1");      // four numbers
    EXPECT_EQ(b.Ask(3, "XLEV 9400 30 0 0 0 0"), "0");
    EXPECT_EQ(b.Ask(3, "XLEV 6000 30 0 0 0 0"), "0");
    EXPECT_EQ(b.Ask(3, "XHLD"), "1");                  // a hold block holds one level
    EXPECT_EQ(b.Ask(3, "XCYC 0"), "1");
    EXPECT_EQ(b.Ask(3, "XCYC 2"), "0");
    EXPECT_EQ(b.Ask(3, "XGP"), "?");                   // not complete before XSAV
    EXPECT_EQ(b.Ask(3, "XSAV TWO"), "0");
    EXPECT_EQ(b.Ask(3, "XGP"), "0 35 1 2 0");
    EXPECT_EQ(b.Ask(3, "RN"), "0");
    EXPECT_EQ(b.Ask(3, "RN"), "3");                    // already running
    EXPECT_EQ(b.Ask(3, "XPRG 0 35 0"), "1");           // no upload during a run
}

// The host rebuilds the program from XGP, XGB, XGL (counted over the whole program) and XGN.
TEST(ThermalRun, ReadBackRebuildsTheUploadedProgram) {
    Bench b;
    ASSERT_TRUE(b.Upload(kExampleProgram));
    const auto head = Ints(b.Ask(3, "XGP"));
    ASSERT_EQ(head.size(), 5u);
    std::string text = "XPRG " + std::to_string(head[0]) + " " + std::to_string(head[1]) + " " + std::to_string(head[4]) + "\n";
    int level = 0;
    for (int blk = 0; blk < head[2]; ++blk) {
        const auto info = Ints(b.Ask(3, "XGB " + std::to_string(blk)));
        ASSERT_EQ(info.size(), 3u);
        for (int l = 0; l < info[2]; ++l) text += "XLEV " + b.Ask(3, "XGL " + std::to_string(level++)) + "\n";
        text += info[1] == 1 ? "XCYC " + std::to_string(info[0]) + "\n" : info[1] == 2 ? "XPAU\n" : "XHLD\n";
    }
    text += "XSAV " + b.Ask(3, "XGN") + "\n";
    EXPECT_EQ(text, kExampleProgram);
    EXPECT_EQ(b.Ask(3, "XGB 3"), "-1");
    EXPECT_EQ(b.Ask(3, "XGL 5"), "-1");
}

}  // namespace
}  // namespace lumora::instrument::test
