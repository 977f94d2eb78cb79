// Plate scenarios: the file format, its errors, and the demonstration plate.
#include <gtest/gtest.h>

#include "instrument/plate_scenario.h"
#include "support/test_support.h"

namespace lumora::instrument {
namespace {

TEST(Scenario, FileSetsWellsChannelsAndEmptyPositions) {
    const PlateScenario s = PlateScenario::Parse(PlateKind::Wells96,
        "# a test plate\nseed 77\nbarcode ABC 12\n"
        "well * fam baseline=500\n"
        "well A1:B2 fam amplitude=2000 ct=18 efficiency=0.9   # four wells\n"
        "well C3 * noise=9\n"
        "empty H12 H11\n", "t.txt");
    EXPECT_EQ(s.Seed(), 77u);
    EXPECT_EQ(s.Barcode(), "ABC 12");
    // Wells count row by row from 0, twelve to a row, so the rectangle A1:B2 is 0, 1, 12 and 13,
    // and not the run from 0 to 13.
    for (const int w : {0, 1, 12, 13}) EXPECT_EQ(s.At(w, 0).amplitude, 2000) << w;
    EXPECT_EQ(s.At(2, 0).amplitude, 0);
    EXPECT_EQ(s.At(5, 0).baseline, 500);
    // C3 is 2 * 12 + 2 = 26, and the "*" in the channel's place reaches channel 3 as well.
    EXPECT_EQ(s.At(26, 3).noise, 9);
    EXPECT_TRUE(s.Empty(95));
    EXPECT_TRUE(s.Empty(94));
    EXPECT_FALSE(s.Empty(93));
    SignalPoint p;
    p.cycle = 18;
    // At the cycle given as ct the product gives a tenth of its amplitude, 2000 / 10 = 200. The
    // 500 comes from the "well *" line, so the later line for A1:B2 changed only the keys it
    // names.
    EXPECT_NEAR(s.Signal(0, 0, p), 500 + 200, 1e-9);
}

// A melting step reads the product's probe light as it is released: the reading rises through
// the melting temperature, so that its rise per degree (dF/dT, which the analysis reads for the
// melting peak) is highest there; a tube without a melting temperature shows no rise.
TEST(Scenario, AMeltingReadingRisesMostAtTheMeltingTemperature) {
    // The two wells differ only in tm, so a difference in their curves comes from it.
    const PlateScenario s = PlateScenario::Parse(PlateKind::Wells96,
        "well A1 fam amplitude=3000 ct=20 tm=84.5\nwell A2 fam amplitude=3000 ct=20\n", "melt.txt");
    SignalPoint p;
    p.kind = 3;
    p.cycle = 40;
    for (const int well : {0, 1}) {
        SCOPED_TRACE(well);
        // Starts below any real slope, so the first interval always sets it, even in the well
        // where the light falls.
        double steepest = -1e9, at = 0;
        for (double t = 65.0; t < 94.5; t += 0.5) {
            p.temperature = t;
            const double low = s.Signal(well, 0, p);
            p.temperature = t + 0.5;
            const double rise = (s.Signal(well, 0, p) - low) / 0.5;
            if (rise > steepest) {
                steepest = rise;
                // The slope belongs to the middle of its half-degree interval. The two intervals
                // that meet at 84.5 have their middles at 84.25 and 84.75, both within the
                // tolerance below.
                at = t + 0.25;
            }
        }
        if (well == 0) {
            EXPECT_NEAR(at, 84.5, 0.5);
            EXPECT_GT(steepest, 500.0) << "the product's light comes within a degree or two";
        } else {
            EXPECT_LE(steepest, 0.0);
        }
    }
}

// Each bad text must throw a message with the file name, a line and the words that tell its fault.
// The second text opens with an empty line, so its fault is not on the first line.
TEST(Scenario, ErrorsNameTheFileAndLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"well Z1 fam ct=20", "line 1"},
        {"\nwell A13 fam ct=20", "outside the 96-well plate"},
        {"well A1 gfp ct=20", "not a channel"},
        {"well A1 fam colour=3", "unknown key"},
        {"well A1 fam ct=twenty", "not a number"},
        {"well A1 fam efficiency=2", "out of range"},
        {"sparkle", "unknown line"},
        {"seed -3", "seed"},
    };
    for (const auto& [text, want] : cases) {
        try {
            PlateScenario::Parse(PlateKind::Wells96, text, "plate.txt");
            // Reached only when the text was accepted without an exception.
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("plate.txt, line"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(want), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(PlateScenario::Load(PlateKind::Wells96, "/nonexistent/plate.txt"), std::runtime_error);
}

TEST(Scenario, DemonstrationPlateHoldsADilutionSeriesControlsAndEmptyWells) {
    for (const PlateKind kind : {PlateKind::Wells96, PlateKind::Wells384, PlateKind::Positions32, PlateKind::Wells48,
                                 PlateKind::Wells192}) {
        const PlateScenario s = PlateScenario::Default(kind, 3);
        const PlateGeometry g = GeometryOf(kind);
        for (int r = 0; r < g.rows; ++r) {
            EXPECT_TRUE(s.Empty(r * g.columns + g.columns - 1));
            EXPECT_EQ(s.At(r * g.columns + 3, 0).amplitude, 0);  // negative control
            EXPECT_GT(s.At(r * g.columns + 3, 1).amplitude, 0);  // with its internal control
        }
        // Ten-fold steps: 3.32 cycles apart.
        EXPECT_NEAR(s.At(g.columns, 0).ct - s.At(0, 0).ct, 3.32, 1e-9);
        // A second plate built from the same kind and seed must give the same value.
        EXPECT_EQ(PlateScenario::Default(kind, 3).At(5, 0).ct, s.At(5, 0).ct);  // reproducible
    }
}

}  // namespace
}  // namespace lumora::instrument
