// Measurements and blocks of the plate optics: readings that follow the plate's curves,
// saturation at the camera's limits, the FDB and FPGET block layouts, camera pictures.
#include <gtest/gtest.h>

#include <cmath>

#include "instrument_fixture.h"

namespace lumora::instrument::test {
namespace {

constexpr const char* kForty = "XPRG 0 25 0\nXLEV 9500 5 0 0 0 0\nXLEV 6000 10 0 0 0 1\nXCYC 40\nXSAV FORTY\n";

std::shared_ptr<PlateScenario> CurvePlate(PlateKind kind = PlateKind::Wells96) {
    auto p = std::make_shared<PlateScenario>(PlateScenario::Parse(kind,
        "seed 5\n"
        "well A1 fam baseline=400 amplitude=3000 ct=20 efficiency=0.9 noise=2\n"
        "well A2 fam baseline=400 amplitude=6000 ct=15 efficiency=0.95 noise=2\n"
        "well A3 fam baseline=400 noise=2\n"
        "empty A4\n", "curve"));
    return p;
}

void RunToEnd(Bench& b, const char* program) {
    ASSERT_TRUE(b.Upload(program));
    b.Ask(3, "FTIM 64");
    ASSERT_EQ(b.Ask(3, "RN"), "0");
    ASSERT_TRUE(b.RunUntil([&] { return b.Ask(3, "XGS")[0] == '0'; }, 20000, 5.0));
}

// Reading of a well in one "FDB" block and its exposure.
struct Read {
    int value;
    bool saturated;
};

Read Reading(const Bytes& block, int well, int exposure) {
    const unsigned v = GetU16(&block[static_cast<std::size_t>(128 + 2 * (exposure * 96 + well))]);
    return {static_cast<int>(v & 0x7FFF), (v & 0x8000) != 0};
}

Bytes Fdb(Bench& b, int m, int channel, int part) {
    EXPECT_EQ(b.Ask(2, "FDB " + std::to_string(m) + " " + std::to_string(channel) + " " + std::to_string(part)), "Ok");
    return b.BulkRead(512);
}

TEST(Optics, ReadingsFollowTheScenarioCurve) {
    Bench b(PlateKind::Wells96, CurvePlate());
    RunToEnd(b, kForty);
    ASSERT_EQ(b.Ask(2, "FN"), "40");
    std::vector<double> a1;
    for (int m = 0; m < 40; ++m) {
        const Bytes block = Fdb(b, m, 0, 0);
        ASSERT_EQ(block.size(), 512u);
        EXPECT_EQ(GetU32(&block[0]), 0x56780000u);
        EXPECT_EQ(GetS16(&block[10]), 1);  // amplification
        EXPECT_EQ(GetS16(&block[16]), 0);
        const int dark = GetS16(&block[20]);
        a1.push_back(Reading(block, 0, 0).value - dark);
        // A well without product stays at its baseline, an empty one near the dark level.
        EXPECT_NEAR(Reading(block, 2, 0).value - dark, 400, 12);
        EXPECT_NEAR(Reading(block, 3, 0).value - dark, kEmptyWellBackground, 10);
    }
    // Logistic with the threshold cycle at 20 (10 % of the amplitude above baseline).
    EXPECT_NEAR(a1[19], 400 + 300, 15);
    EXPECT_NEAR(a1[0], 400, 10);
    EXPECT_NEAR(a1[39], 400 + 3000, 40);
    for (int m = 1; m < 40; ++m) EXPECT_GT(a1[m], a1[m - 1] - 10) << "cycle " << m + 1;
}

TEST(Optics, RichWellsSaturateTheLongExposureOnly) {
    Bench b(PlateKind::Wells96, CurvePlate());
    RunToEnd(b, kForty);
    const Bytes last = Fdb(b, 39, 0, 0);
    EXPECT_TRUE(Reading(last, 1, 0).saturated);   // 6,400 counts do not fit 12 bits
    EXPECT_EQ(Reading(last, 1, 0).value, 4095);
    EXPECT_FALSE(Reading(last, 1, 1).saturated);  // a quarter of the exposure
    EXPECT_NEAR(Reading(last, 1, 1).value - GetS16(&last[24]), 6400 * 150.0 / 600.0, 30);
    EXPECT_FALSE(Reading(last, 0, 0).saturated);
    const Bytes first = Fdb(b, 0, 0, 0);
    EXPECT_FALSE(Reading(first, 1, 0).saturated);
}

TEST(Optics, TheSameProgramOnTheSamePlateGivesTheSameReadings) {
    Bench b(PlateKind::Wells96, CurvePlate());
    const char* program = "XPRG 0 25 0\nXLEV 6000 10 0 0 0 1\nXCYC 3\nXSAV T\n";
    RunToEnd(b, program);
    const Bytes first = Fdb(b, 2, 0, 0);
    RunToEnd(b, program);
    EXPECT_EQ(Fdb(b, 2, 0, 0), first);
    // Another seed gives other noise.
    Bench other(PlateKind::Wells96, std::make_shared<PlateScenario>(PlateScenario::Parse(PlateKind::Wells96,
        "seed 6\nwell A1 fam baseline=400 amplitude=3000 ct=20 efficiency=0.9 noise=2\n", "other")));
    RunToEnd(other, program);
    EXPECT_NE(Fdb(other, 2, 0, 0), first);
}

TEST(Optics, PartsAndChannelsOfLargePlates) {
    auto plate = std::make_shared<PlateScenario>(PlateScenario::Parse(PlateKind::Wells384,
        "well P24 hex baseline=700 noise=1\nwell A1 hex baseline=100 noise=1\n", "big"));
    Bench b(PlateKind::Wells384, plate);
    RunToEnd(b, "XPRG 0 25 0\nXLEV 6000 10 0 0 0 1\nXCYC 2\nXSAV T\n");
    for (int part = 0; part < 4; ++part) {
        const Bytes block = Fdb(b, 1, 1, part);
        ASSERT_EQ(block.size(), 512u) << part;
        EXPECT_EQ(GetS16(&block[16]), 1);
    }
    const int dark = GetS16(&Fdb(b, 1, 1, 3)[20]);
    EXPECT_NEAR(Reading(Fdb(b, 1, 1, 3), 95, 0).value - dark, 700, 6);  // well 383 is the last of part 3
    EXPECT_NEAR(Reading(Fdb(b, 1, 1, 0), 0, 0).value - dark, 100, 6);
    EXPECT_EQ(b.Ask(2, "FDB 1 1 4"), "Error");
    EXPECT_EQ(b.Ask(2, "FDB 2 1 0"), "Error");
    // A channel switched off takes no readings.
    EXPECT_EQ(b.Ask(2, "FCEXP 4 0 1948 487"), "Ok");
    RunToEnd(b, "XPRG 0 25 0\nXLEV 6000 10 0 0 0 1\nXCYC 1\nXSAV T\n");
    EXPECT_EQ(b.Ask(2, "FDB 0 4 0"), "Error");
    EXPECT_EQ(b.Ask(2, "FDB 0 3 0"), "Ok");
}

// The host's checks of the well geometry (corner wells, radii, frame bounds) pass for the
// factory calibration of every plate kind, on both optics: the 825 x 312 camera cut by the
// host to 752 x 292, and the 640 x 480 camera taken as it is.
TEST(Optics, FactoryGeometryPassesTheHostsChecks) {
    for (const bool v4 : {false, true}) {
    for (const PlateKind kind : {PlateKind::Wells96, PlateKind::Wells384, PlateKind::Wells48, PlateKind::Wells192}) {
        SCOPED_TRACE(PlateKindName(kind) + (v4 ? " with the 640 x 480 optics" : ""));
        Bench b(kind);
        if (v4) {
            b.config.opticsV4 = true;
            b.Restart();
        }
        const PlateGeometry g = GeometryOf(kind);
        const int width = v4 ? 640 : 752, height = v4 ? 480 : 292, top = v4 ? 0 : 5;
        const int left = v4 ? 0 : kind == PlateKind::Wells48 || kind == PlateKind::Wells192 ? 7 : 66;
        const double unit = v4 ? 0.154 : 0.308;
        std::vector<std::pair<int, int>> xy;
        int rx = 0, ry = 0;
        for (int n = 0; n < PartsPerPlate(kind); ++n) {
            ASSERT_EQ(b.Ask(2, n == 0 && PartsPerPlate(kind) == 1 ? "FPGET" : "FPGET " + std::to_string(n)), "Ok");
            const Bytes block = b.BulkRead(512);
            ASSERT_EQ(block.size(), 512u);
            if (n == 0) {
                EXPECT_EQ(GetU32(&block[0]), 0x12340000u);
                rx = GetS16(&block[104]);
                ry = GetS16(&block[106]);
                for (int c = 0; c < 5; ++c) {
                    const double ms = std::ceil(GetU16(&block[static_cast<std::size_t>(8 + 12 * c + 8)]) * unit);
                    EXPECT_EQ(ms, 600);
                    EXPECT_LE(std::abs(static_cast<signed char>(block[static_cast<std::size_t>(109 + 2 * c)])), 30);
                    EXPECT_LE(std::abs(static_cast<signed char>(block[static_cast<std::size_t>(108 + 2 * c)])), 20);
                }
            }
            for (int w = 0; w < 96 && n * 96 + w < g.Tubes(); ++w) {
                xy.emplace_back(GetS16(&block[static_cast<std::size_t>(128 + 4 * w)]) - left,
                                height + top - GetS16(&block[static_cast<std::size_t>(130 + 4 * w)]));
            }
        }
        ASSERT_EQ(static_cast<int>(xy.size()), g.Tubes());
        for (const auto& [x, y] : xy) {
            EXPECT_TRUE(rx <= x && x <= width - rx && ry <= y && y <= height - ry);
        }
        EXPECT_TRUE(rx >= 2 && rx <= width / (2 * g.columns) && ry >= 2 && ry <= height / (2 * g.rows));
        const auto A = xy[0], B = xy[static_cast<std::size_t>(g.columns - 1)];
        const auto C = xy[static_cast<std::size_t>((g.rows - 1) * g.columns)], D = xy.back();
        EXPECT_LE(std::abs(A.first - C.first), 3 * rx);
        EXPECT_GE(B.first - A.first, 0.8 * 2 * rx * (g.columns - 1));
        EXPECT_LE(std::abs(A.second - B.second), 3 * ry);
        EXPECT_GE(A.second - C.second, 0.8 * 2 * ry * (g.rows - 1));
        EXPECT_GE(B.second - D.second, 0.8 * 2 * ry * (g.rows - 1));
    }
    }
}

TEST(Optics, CameraPictureShowsTheWellsWhereTheParametersPutThem) {
    Bench b(PlateKind::Wells96, CurvePlate());
    ASSERT_EQ(b.Ask(2, "FPGET"), "Ok");
    const Bytes params = b.BulkRead(512);
    // Channel 0 (Fam): its filter, its projector, 600 ms.
    const int filter = params[8], projector = params[11];
    EXPECT_EQ(b.Ask(4, "MP " + std::to_string(filter)), "0");
    b.Ask(2, "FEXP 1948");
    b.Ask(2, "FLT 200");
    b.Ask(2, "FLED " + std::to_string(projector + 1));
    b.device->Control(platform::UsbSetup{0x40, 0x21, 0, 0, 0}, {});
    auto status = [&] { return b.device->Control(platform::UsbSetup{0xC0, 0x23, 0, 0, 1}, {}).data.at(0); };
    EXPECT_EQ(status() & 0x04, 0);
    b.clock->Advance(1.0);
    EXPECT_EQ(status() & 0x04, 0x04);
    b.Ask(2, "FLED 0");
    ASSERT_EQ(b.Ask(2, "FPIC"), "Ok");
    const Bytes frame = b.BulkRead(0x7FE00);
    ASSERT_EQ(frame.size(), 0x7FE00u);
    EXPECT_EQ(status() & 0x04, 0);
    const int rx = GetS16(&params[104]), ry = GetS16(&params[106]);
    const int dx = static_cast<signed char>(params[109]), rows = static_cast<signed char>(params[108]);
    auto spot = [&](int well) {
        const double x = GetS16(&params[static_cast<std::size_t>(128 + 4 * well)]) + dx;
        const double y = GetS16(&params[static_cast<std::size_t>(130 + 4 * well)]) + rows;
        return SpotMean(frame, 825, x, y, rx, ry);
    };
    const double dark = SpotMean(frame, 825, 66.5, 150, 0.6, 140);  // the first two columns the host keeps
    EXPECT_NEAR(spot(2) - dark, 400, 15);  // baseline only
    EXPECT_NEAR(spot(3) - dark, kEmptyWellBackground, 10);
    EXPECT_NEAR(spot(0) - dark, 400, 15);  // no cycle run yet
    // The instrument's own well values of that picture.
    ASSERT_EQ(b.Ask(2, "FFD 0"), "Ok");
    const Bytes values = b.BulkRead(512);
    EXPECT_NEAR(GetU16(&values[128 + 4]), spot(2), 3);
}

TEST(Optics, PictureModeHandsOverTheFramesOfEachRunMeasurement) {
    Bench b(PlateKind::Wells96, CurvePlate());
    ASSERT_TRUE(b.Upload("XPRG 0 25 0\nXLEV 6000 20 0 0 0 1\nXCYC 1\nXSAV T\n"));
    b.Ask(3, "FTIM 160");  // 10 s for 5 channels x 2 exposures
    EXPECT_EQ(b.Ask(2, "FMODE"), "0");
    b.Ask(2, "FMODE 1");
    EXPECT_EQ(b.Ask(2, "FMODE"), "1");
    b.Ask(3, "RN");
    auto status = [&] { return b.device->Control(platform::UsbSetup{0xC0, 0x23, 0, 0, 1}, {}).data.at(0); };
    ASSERT_TRUE(b.RunUntil([&] { return (status() & 0x08) != 0; }, 200, 0.25));
    int frames = 0;
    b.RunUntil([&] {
        if (status() & 0x04) {
            EXPECT_EQ(b.Ask(2, "FPIC"), "Ok");
            EXPECT_EQ(b.BulkRead(0x7FE00).size(), 0x7FE00u);
            ++frames;
        }
        return frames == 10;
    }, 20, 0.25);
    EXPECT_EQ(frames, 10);
    b.RunUntil([&] { return (status() & 0x08) == 0; }, 20, 0.25);
    EXPECT_EQ(b.Ask(2, "FN"), "1");
}

// The plate's light falls where the instrument was built to see it; the stored grid only says
// where the optics measures. A grid a few pixels off still sits on the spots, one moved half a
// well measures little, one moved a whole well measures the neighbours, and the right grid
// put back measures exactly as before.
TEST(Optics, TheStoredGridDecidesWhatTheWellsMeasure) {
    Bench b(PlateKind::Wells96, CurvePlate());
    const char* program = "XPRG 0 25 0\nXLEV 6000 10 0 0 0 1\nXCYC 1\nXSAV T\n";
    ASSERT_EQ(b.Ask(2, "FPGET"), "Ok");
    const Bytes params = b.BulkRead(512);
    auto raw = [&](int well, int field) { return GetS16(&params[static_cast<std::size_t>(128 + 4 * well + 2 * field)]); };
    const int pitchX = raw(1, 0) - raw(0, 0), pitchY = raw(12, 1) - raw(0, 1);
    auto moveGrid = [&](int dx, int dy) {
        for (int w = 0; w < 96; ++w) {
            ASSERT_EQ(b.Ask(2, "FXY " + std::to_string(w) + " " + std::to_string(raw(w, 0) + dx) + " " +
                                   std::to_string(raw(w, 1) + dy)),
                      "Ok");
        }
    };
    RunToEnd(b, program);
    const Bytes onSpots = Fdb(b, 0, 0, 0);
    // A4 (well 3) is empty between A3 of baseline 400 and A5 of the plate's 450; B5 (well 16)
    // holds 450 among others of the same.
    struct Case {
        const char* what;
        int dx, dy;
        double a4Low, a4High, b5Low, b5High;
    };
    const double empty = kEmptyWellBackground;
    const Case cases[] = {
        {"on the spots", 0, 0, empty - 10, empty + 10, 438, 462},
        {"three pixels right", 3, 0, empty - 10, empty + 10, 438, 462},
        {"half a well right", pitchX / 2, 0, 0, 225, 0, 225},
        {"half a row down", 0, pitchY / 2, 0, 225, 0, 225},
        {"a whole well left: each well measures its left neighbour", -pitchX, 0, 388, 412, 438, 462},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        moveGrid(c.dx, c.dy);
        RunToEnd(b, program);
        const Bytes block = Fdb(b, 0, 0, 0);
        const int dark = GetS16(&block[20]);
        EXPECT_GE(Reading(block, 3, 0).value - dark, c.a4Low);
        EXPECT_LE(Reading(block, 3, 0).value - dark, c.a4High);
        EXPECT_GE(Reading(block, 16, 0).value - dark, c.b5Low);
        EXPECT_LE(Reading(block, 16, 0).value - dark, c.b5High);
    }
    moveGrid(0, 0);
    RunToEnd(b, program);
    EXPECT_EQ(Fdb(b, 0, 0, 0), onSpots);
}

// The 640 x 480 optics: firmware 4.00 on hardware "v4.0", blocks without channel offsets and
// exposures in units of 0.154 ms, pictures sent as they are (614,400 bytes) with the stored
// picture's record where the plate leaves the picture dark, and the readings of the plate.
TEST(Optics, TheSixHundredFortyByFourHundredEightyOptics) {
    Bench b(PlateKind::Wells96, CurvePlate());
    b.config.opticsV4 = true;
    b.Restart();
    EXPECT_EQ(b.Ask(2, "FHW"), "HW v4.0");
    EXPECT_EQ(b.Ask(2, "FVER"), "OPTICS 4.00");
    ASSERT_EQ(b.Ask(2, "FPGET"), "Ok");
    const Bytes params = b.BulkRead(512);
    EXPECT_EQ(GetU16(&params[8 + 8]), 3896u);  // 600 ms
    EXPECT_EQ(GetU16(&params[8 + 10]), 974u);  // 150 ms
    for (int i = 108; i < 118; ++i) EXPECT_EQ(params[static_cast<std::size_t>(i)], 0) << i;
    const int rx = GetS16(&params[104]), ry = GetS16(&params[106]);

    auto picture = [&](int units) {
        EXPECT_EQ(b.Ask(4, "MP " + std::to_string(params[8])), "0");
        b.Ask(2, "FEXP " + std::to_string(units));
        b.Ask(2, "FLT 200");
        b.Ask(2, "FLED " + std::to_string(params[11] + 1));
        b.device->Control(platform::UsbSetup{0x40, 0x21, 0, 0, 0}, {});
        b.clock->Advance(units * 0.154 / 1000 + 0.25);
        b.Ask(2, "FLED 0");
        EXPECT_EQ(b.Ask(2, "FPIC"), "Ok");
        return b.BulkRead(640 * 480 * 2);
    };
    auto spot = [&](const Bytes& frame, int well) {
        return SpotMean(frame, 640, GetS16(&params[static_cast<std::size_t>(128 + 4 * well)]),
                        GetS16(&params[static_cast<std::size_t>(130 + 4 * well)]), rx, ry);
    };
    auto dark = [](const Bytes& frame) { return SpotMean(frame, 640, 0.5, 240, 0.6, 239); };
    const Bytes full = picture(3896);
    ASSERT_EQ(full.size(), 614400u);
    EXPECT_NEAR(spot(full, 2) - dark(full), 400, 15);
    EXPECT_NEAR(spot(full, 3) - dark(full), kEmptyWellBackground, 10);
    ASSERT_EQ(b.Ask(2, "FFD 0"), "Ok");
    const Bytes values = b.BulkRead(512);
    EXPECT_NEAR(GetU16(&values[128 + 4]), spot(full, 2), 3);
    // Half the units, half the light.
    const Bytes half = picture(1948);
    EXPECT_NEAR(spot(half, 2) - dark(half), 200, 12);

    // A run measurement with its pictures kept: the readings, and the record of picture 0.
    b.Ask(2, "DPIC 1");
    RunToEnd(b, "XPRG 0 25 0\nXLEV 6000 10 0 0 0 1\nXCYC 1\nXSAV T\n");
    const Bytes block = Fdb(b, 0, 0, 0);
    EXPECT_EQ(GetS16(&block[22]), 3896);
    EXPECT_NEAR(Reading(block, 2, 0).value - GetS16(&block[20]), 400, 12);
    ASSERT_EQ(b.Ask(2, "FRDP 0"), "Ok");
    const Bytes stored = b.BulkRead(640 * 480 * 2);
    ASSERT_EQ(stored.size(), 614400u);
    EXPECT_NEAR(spot(stored, 2) - dark(stored), 400, 15);
    const std::uint8_t* record = &stored[0x7FC00];
    EXPECT_EQ(GetU16(record + 2), 1u);    // an amplification measurement
    EXPECT_EQ(GetU16(record + 8), 0u);    // Fam
    EXPECT_EQ(GetU16(record + 10), 600u);  // ms

    // Parameters kept by these optics do not load into the other optics.
    EXPECT_EQ(b.Ask(2, "FPSAVE"), "Ok");
    b.config.opticsV4 = false;
    try {
        b.Restart();
        ADD_FAILURE() << "the other optics took the parameters";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("optics.dat is damaged: the optical parameters belong to the 640 x 480 optics"),
                  std::string::npos) << e.what();
    }
}

TEST(Optics, MemoryTestAndVersions) {
    Bench b;
    EXPECT_EQ(b.Ask(2, "FVER"), "OPTICS 3.12");
    EXPECT_EQ(b.Ask(2, "FMWR 100 9001"), "mem write OK");
    EXPECT_EQ(b.Ask(2, "FMRD 100"), "mem 100 9001");
    EXPECT_EQ(b.Ask(2, "FMWR 100 6FFE"), "mem write OK");
    EXPECT_EQ(b.Ask(2, "FMRD 100"), "mem 100 6FFE");
    EXPECT_EQ(b.Ask(2, "FLCFG 4"), "1 1");
    EXPECT_EQ(b.Ask(3, "DLRS 9"), "R:TY TY01");
    EXPECT_EQ(b.Ask(2, "XYZZY"), "?");
}

}  // namespace
}  // namespace lumora::instrument::test
