/*
 * Tests the parts of the self-check that need no instrument: exposure and threshold by kind of
 * optics, cutting the picture out of a raw frame, averaging the pixels of each well, and the early
 * exits before any command is sent. They follow the path of a check picture, from raw bytes
 * through CropFrame825x312 and MeasureWellSignals to EvaluateSelfCheck, but each stage gets its
 * own synthetic input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "optics/frame_image.h"
#include "optics/self_check.h"

namespace lumora {
namespace {

// Both exposures last about two seconds: 6493 units of 0.308 ms and 12987 units of 0.154 ms.
TEST(SelfCheck, ExposureAndEvaluationByOptics) {
    EXPECT_EQ(SelfCheckExposure(false), 6493);
    EXPECT_EQ(SelfCheckExposure(true), 12987);
    struct Case {
        std::vector<int> values;
        int tubes;
        bool v4;
        bool ok;
    };
    // One well at the threshold is enough to pass, so last384 lights only its final well. The
    // threshold is 130, or 12 with v4 set, and an empty list fails.
    std::vector<int> plate384(384, 40);
    std::vector<int> last384 = plate384;
    last384[383] = 130;
    std::vector<int> beyond96 = plate384;
    beyond96[200] = 500;  // a 96-well instrument looks at its own wells only
    for (const Case& c : {Case{last384, 384, false, true}, {plate384, 384, false, false}, {beyond96, 96, false, false},
                          {beyond96, 384, false, true}, {std::vector<int>(96, 12), 96, true, true},
                          {std::vector<int>(96, 11), 96, true, false}, {std::vector<int>(96, 129), 96, false, false},
                          {{}, 96, false, false}})
        EXPECT_EQ(EvaluateSelfCheck(c.values, c.tubes, c.v4), c.ok) << c.tubes << " " << c.v4;
}

// A raw frame of 825 x 312 pixels (and the record after it) at one level, with a spot.
std::vector<std::uint8_t> RawFrame(int level) {
    // The buffer is longer than the pixels; the bytes after them stay zero.
    std::vector<std::uint8_t> raw(kRawFrameBytes, 0);
    for (std::size_t i = 0; i < 825u * 312u; ++i) {
        raw[2 * i] = static_cast<std::uint8_t>(level & 0xFF);
        raw[2 * i + 1] = static_cast<std::uint8_t>(level >> 8);
    }
    return raw;
}

// Row and column count in the raw frame, before any cropping, and must lie inside 312 x 825: row
// 5, column 66 is pixel 5 * 825 + 66 = 4191, at bytes 8382 and 8383.
void PutRaw(std::vector<std::uint8_t>& raw, int row, int column, int value) {
    const std::size_t i = static_cast<std::size_t>(row) * 825 + column;
    raw[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
    raw[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
}

TEST(SelfCheck, CropKeepsThePictureAreaOfEachKind) {
    std::vector<std::uint8_t> raw = RawFrame(50);
    PutRaw(raw, 5, 66, 1000);
    PutRaw(raw, 5, 7, 2000);
    // The last pixel of the 292 x 752 cut-out: row 5 + 291, column 66 + 751.
    PutRaw(raw, 296, 66 + 751, 3000);
    const FrameImage plate = CropFrame825x312(raw, 0);
    ASSERT_EQ(plate.Rows, 292);
    ASSERT_EQ(plate.Columns, 752);
    EXPECT_EQ(plate.At(0, 0), 1000);
    EXPECT_EQ(plate.At(291, 751), 3000);
    const FrameImage narrow = CropFrame825x312(raw, 3);
    EXPECT_EQ(narrow.At(0, 0), 2000);
    // Kind 3 starts at column 7 instead of 66, so the spot at raw column 66 appears at 66 - 7 =
    // 59.
    EXPECT_EQ(narrow.At(0, 59), 1000);
    EXPECT_TRUE(CropFrame825x312(std::span(raw).first(1000), 0).Cells.empty());
}

TEST(SelfCheck, WellSignalsAreTheMeanInsideTheEllipseCountedFromTheBottom) {
    FrameImage frame;
    frame.Rows = 100;
    frame.Columns = 200;
    frame.Cells.assign(100 * 200, 10);
    // Well 0 at X 50, Y 30: image row 70. Its ellipse (radii 4 and 3) is lit at 1000, with a
    // few pixels saturated; well 1 at X 150, Y 60 is all saturated; well 2 lies outside.
    int lit = 0, hot = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            const double a = (x - 50) / 4.0, b = (y - 70) / 3.0;
            if (a * a + b * b <= 1.0) {
                // The count goes up before the comparison, so the first two pixels of the ellipse
                // in row order get 4000 and the others 1000.
                frame.Cells[static_cast<std::size_t>(y) * 200 + x] = ++lit <= 2 ? 4000 : 1000;
                hot += lit <= 2;
            }
            const double c = (x - 150) / 4.0, d = (y - 40) / 3.0;
            if (c * c + d * d <= 1.0) frame.Cells[static_cast<std::size_t>(y) * 200 + x] = 4095;
        }
    }
    const std::vector<WellPoint> centres = {{50, 30}, {150, 60}, {500, 500}};
    const std::vector<int> values = MeasureWellSignals(frame, 4, 3, centres);
    ASSERT_EQ(values.size(), 3u);
    // The ellipse covers 35 pixels, and two saturated ones are less than a tenth, so no flag is
    // set. The mean is (33 * 1000 + 2 * 4000) / 35 = 1171.4, which gives 1171 whether rounded or
    // truncated.
    EXPECT_EQ(values[0], static_cast<int>(std::lround((1000.0 * (lit - hot) + 4000.0 * hot) / lit)));
    EXPECT_EQ(values[1], 4095 | kSaturatedFlag);
    EXPECT_EQ(values[2], 0);
}

TEST(SelfCheck, TheThirtyTwoPositionInstrumentPassesWithoutACommand) {
    TMainFormState form;
    form.DeviceType = kDeviceType32;
    InstrumentState state;
    InstrumentLink link{{}, platform::DefaultUsbDriver(), RealPause(), form, state};
    link.Monitoring.SetVisible(true);  // every exchange would show there
    bool splash = false;
    SelfCheckHooks hooks;
    hooks.Splash = [&](bool) { splash = true; };
    EXPECT_TRUE(SelfCheckDevice(link, Optics(), hooks));
    EXPECT_FALSE(splash);
    EXPECT_TRUE(link.Monitoring.Lines().empty());
    // A channel outside the optics' five is refused before any exchange.
    form.DeviceType = 0;
    std::vector<int> values;
    // No device is open on this link, so a false result alone would not show where the call
    // stopped. The empty monitoring list shows that no exchange was tried.
    EXPECT_FALSE(TakeSelfCheckPicture(link, Optics(), 5, SelfCheckExposure(false), values, hooks));
    EXPECT_TRUE(link.Monitoring.Lines().empty());
}

}  // namespace
}  // namespace lumora
