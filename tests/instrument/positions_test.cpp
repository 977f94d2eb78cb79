// The 32-position instrument: 64-byte command packets, its own words and the "+" words of
// its thermal part, measurement lines numbered Hex first, its parameter and frame blocks.
#include <gtest/gtest.h>

#include "instrument_fixture.h"

namespace lumora::instrument::test {
namespace {

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(Positions, AnswersComeAsTextPacketsEndedByLineFeedAndReturn) {
    Bench b(PlateKind::Positions32);
    EXPECT_EQ(Text(b.Packet("FSN")), "W2000001\n\r");
    EXPECT_EQ(Text(b.Packet("+XGS")), "0 0 0 0\n\r");
    EXPECT_EQ(Text(b.Packet("FDEV")), "0\n\r");
    b.device->SetLidOpen(true);
    EXPECT_EQ(Text(b.Packet("FDEV")), "64\n\r");
    EXPECT_EQ(Text(b.Packet("FRC 0 5 1")), "100\n\r");
    EXPECT_EQ(Text(b.Packet("XGS")), "?\n\r");  // thermal words need the "+"
    // Plate-instrument requests are refused.
    EXPECT_EQ(b.device->Control(platform::UsbSetup{0xC0, 0x42, 0, 3, 1}, {}).status, TransferStatus::Stall);
}

TEST(Positions, RunMeasuresFamAndHexWithEveryExposure) {
    auto plate = std::make_shared<PlateScenario>(PlateScenario::Parse(PlateKind::Positions32,
        "well A1 fam baseline=2000 noise=0\nwell A1 hex baseline=1000 noise=0\n", "p32"));
    Bench b(PlateKind::Positions32, plate);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(Text(b.Packet("FEXP " + std::to_string(r < 2 ? 10 : 0) + " " + std::to_string(r < 2 ? 15 : 0) + " " +
                                std::to_string(r))), "OK\n\r");
    }
    EXPECT_EQ(Text(b.Packet("FCLR")), "OK\n\r");
    ASSERT_TRUE(b.Upload("XPRG 0 25 0\nXLEV 6000 10 0 0 0 1\nXCYC 3\nXSAV POS\n"));
    EXPECT_EQ(Text(b.Packet("+RN")), "0\n\r");
    ASSERT_TRUE(b.RunUntil([&] { return Text(b.Packet("+XGS"))[0] == '0'; }, 1000));
    EXPECT_EQ(Text(b.Packet("FN")), "12\n\r");  // 3 measurements x 2 channels x 2 exposures
    for (int line = 0; line < 4; ++line) {
        const Bytes block = b.Packet("FDB " + std::to_string(line), 72);
        ASSERT_EQ(block.size(), 72u);
        const bool hex = line < 2;
        EXPECT_EQ(block[0], hex ? 10 : 15);                     // exposure in 40 ms steps
        EXPECT_EQ(block[1] & 1, hex ? 0 : 1);                   // the instrument's channel 0 is Hex
        EXPECT_EQ((block[1] >> 5) & 3, line % 2);               // exposure index
        EXPECT_EQ((block[1] >> 2) & 7, 1);
        // Position 0 is the last of the first group of eight.
        const int dark = GetU16(&block[2]);
        const double want = (hex ? 1000 : 2000) * 0.25 * (hex ? 400.0 : 600.0) / 600.0;
        EXPECT_NEAR(static_cast<int>(GetU16(&block[8 + 2 * 7]) & 0x7FFF) - dark, want, 2) << line;
    }
    EXPECT_EQ(Text(b.Packet("FDB 12", 72)), "Er\n\r");
    // "FCLR" forgets them; a start alone does not.
    EXPECT_EQ(Text(b.Packet("+RN")), "0\n\r");
    EXPECT_EQ(Text(b.Packet("FN")), "12\n\r");
    b.Packet("+ST");
    b.Packet("FCLR");
    EXPECT_EQ(Text(b.Packet("FN")), "0\n\r");
    // Every exposure is kept as it was sent, those of the repeats left out too, for good.
    const Bytes params = b.Packet("FPAR", 272);
    EXPECT_EQ(params[6], 10);  // repeat 0: Hex, then Fam
    EXPECT_EQ(params[7], 15);
    EXPECT_EQ(params[10], 0);  // repeat 2
    EXPECT_EQ(params[11], 0);
    b.Restart();
    EXPECT_EQ(b.Packet("FPAR", 272)[6], 10);
    EXPECT_EQ(b.Packet("FPAR", 272)[10], 0);
}

TEST(Positions, ParametersAndFrame) {
    Bench b(PlateKind::Positions32);
    const Bytes params = b.Packet("FPAR", 272);
    ASSERT_EQ(params.size(), 272u);
    const int rx = params[2], ry = params[4];
    EXPECT_GE(rx, 2);
    EXPECT_LE(rx, 704 / 16);
    EXPECT_LE(ry, 256 / 8);
    for (int h = 0; h < 2; ++h) {
        for (int i = 0; i < 32; ++i) {
            const int x = 704 - static_cast<int>(GetU16(&params[static_cast<std::size_t>(16 + 64 * h + 2 * i)]));
            const int y = 256 - static_cast<int>(GetU16(&params[static_cast<std::size_t>(144 + 64 * h + 2 * i)]));
            EXPECT_TRUE(rx <= x && x <= 704 - rx && ry <= y && y <= 256 - ry) << h << " " << i;
        }
    }
    EXPECT_EQ(Text(b.Packet("FF 0 15")), "OK\n\r");
    EXPECT_EQ(Text(b.Packet("FFRDY")), "0\n\r");
    b.clock->Advance(2);
    EXPECT_EQ(Text(b.Packet("FFRDY")), "1\n\r");
    EXPECT_EQ(b.Packet("FFD", 128).size(), 128u);
    const Bytes row = b.Packet("FPIC " + std::to_string(10 * 704 + 3) + " 22", 1408);
    EXPECT_EQ(row.size(), 1408u);
    EXPECT_EQ(Text(b.Packet("FPIC 5 22", 1408)), "Er\n\r");
}

}  // namespace
}  // namespace lumora::instrument::test
