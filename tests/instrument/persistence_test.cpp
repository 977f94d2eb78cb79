// What an instrument keeps survives its restart: card blocks, compensation tables, optical
// parameters, measurements, the stored program; a damaged file stops it with a clear message.
#include <gtest/gtest.h>

#include "instrument_fixture.h"
#include "platform/file_io.h"

namespace lumora::instrument::test {
namespace {

Bytes Pattern(int seed) {
    Bytes b(512);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(seed)) & 0xFF);
    return b;
}

TEST(Persistence, BlocksParametersMeasurementsAndProgramSurviveARestart) {
    Bench b;
    // Card block 26 and a compensation table block, written as the host writes them.
    ASSERT_TRUE(b.BulkWrite(Pattern(1)));
    EXPECT_EQ(b.Ask(2, "PWRS 26"), "0");
    ASSERT_TRUE(b.BulkWrite(Pattern(2)));
    EXPECT_EQ(b.Ask(2, "CWRS 60"), "0");
    EXPECT_EQ(b.Ask(2, "PWRS 27"), "-2");  // nothing written since
    // New exposures for Hex, kept by FPSAVE; new geometry for well 5, not kept.
    EXPECT_EQ(b.Ask(2, "FCEXP 1 2 1000 300"), "Ok");
    EXPECT_EQ(b.Ask(2, "FPSAVE"), "Ok");
    EXPECT_EQ(b.Ask(2, "FXY 5 100 100"), "Ok");
    ASSERT_TRUE(b.Upload("XPRG 0 25 0\nXLEV 6000 10 0 0 0 1\nXCYC 3\nXSAV KEEP\n"));
    b.Ask(3, "RN");
    ASSERT_TRUE(b.RunUntil([&] { return b.Ask(3, "XGS")[0] == '0'; }, 1000));
    b.Ask(2, "FDB 2 0 0");
    const Bytes before = b.BulkRead(512);
    ASSERT_EQ(before.size(), 512u);

    b.Restart();
    EXPECT_EQ(b.Ask(2, "PRDS 26"), "0");
    EXPECT_EQ(b.BulkRead(512), Pattern(1));
    EXPECT_EQ(b.Ask(2, "CRDS 60"), "0");
    EXPECT_EQ(b.BulkRead(512), Pattern(2));
    EXPECT_EQ(b.Ask(2, "PRDS 100"), "0");  // never written: zeros
    EXPECT_EQ(b.BulkRead(512), Bytes(512, 0));
    b.Ask(2, "FPGET");
    const Bytes params = b.BulkRead(512);
    EXPECT_EQ(GetU16(&params[8 + 12 + 8]), 1000u);
    EXPECT_EQ(GetU16(&params[8 + 12 + 10]), 300u);
    EXPECT_NE(GetS16(&params[128 + 4 * 5]), 100);
    EXPECT_EQ(b.Ask(2, "FN"), "3");
    b.Ask(2, "FDB 2 0 0");
    EXPECT_EQ(b.BulkRead(512), before);
    EXPECT_EQ(b.Ask(3, "XGP"), "0 25 1 1 0");
    EXPECT_EQ(b.Ask(3, "XGN"), "KEEP");
    EXPECT_EQ(b.Ask(3, "XGS"), "0 0 0 0");  // a restart is a power cycle: no run goes on
}

TEST(Persistence, FactoryTablesAreThePlainOnes) {
    Bench b(PlateKind::Wells384);
    EXPECT_EQ(b.Ask(2, "CRDS 0"), "0");
    const Bytes spectral = b.BulkRead(512);
    EXPECT_EQ(GetS16(&spectral[30]), 7);
    EXPECT_EQ(GetText(&spectral[32], 12), "Fam");
    EXPECT_EQ(GetS16(&spectral[46]), 1000);
    EXPECT_EQ(GetS16(&spectral[48]), 0);
    for (const int block : {10, 11, 51}) {
        b.Ask(2, "CRDS " + std::to_string(block));
        const Bytes m = b.BulkRead(512);
        EXPECT_EQ(GetS16(&m[42]), 1000) << block;
        EXPECT_EQ(GetS16(&m[42 + 2 * 191]), 1000) << block;
    }
}

TEST(Persistence, CardPowerCycleAndRefusedStores) {
    Bench b;
    b.Ask(2, "FSDP 0");
    EXPECT_EQ(b.Ask(2, "PRDS 0"), "-1");
    b.Ask(2, "FSDP 1");
    EXPECT_EQ(b.Ask(2, "PRDS 0"), "0");
    EXPECT_EQ(b.BulkRead(512), Bytes(512, 0));
    // A store the instrument cannot keep on disk is refused, and the block stays as it was.
    ASSERT_TRUE(b.BulkWrite(Pattern(3)));
    EXPECT_EQ(b.Ask(2, "PWRS 1"), "0");
    const auto file = b.dir / "card.blk";
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "in-the-way");
    ASSERT_TRUE(b.BulkWrite(Pattern(4)));
    EXPECT_EQ(b.Ask(2, "PWRS 1"), "-3");
    EXPECT_EQ(b.Ask(2, "PRDS 1"), "0");
    EXPECT_EQ(b.BulkRead(512), Pattern(3));
}

TEST(Persistence, DamagedFilesNameThemselves) {
    Bench b;
    ASSERT_TRUE(b.BulkWrite(Pattern(1)));
    b.Ask(2, "PWRS 3");
    b.device.reset();
    const std::string bytes = lumora::test::ReadFileBytes(b.dir / "card.blk");
    for (const auto& [file, text] : std::vector<std::pair<std::string, std::string>>{
             {"card.blk", bytes.substr(0, bytes.size() - 1)},
             {"measurements.dat", "LMS1garbage"},
             {"program.txt", "XPRG 0 25 0\nXLEV 6000\n"},
             {"settings.txt", "tube_height\n"}}) {
        lumora::test::TempDir other;
        for (const auto& e : std::filesystem::directory_iterator(b.dir.Path())) {
            std::filesystem::copy(e.path(), other / e.path().filename().string());
        }
        lumora::test::WriteFileBytes(other / file, text);
        try {
            VirtualInstrument v(b.config, b.clock, b.plate, other.Path());
            ADD_FAILURE() << file << " was taken";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace lumora::instrument::test
