// The frame archives on screen: a run's frame files opened with the grid file beside them
// (mask, well values, stepping, refused files), and the frames the simulated instrument kept
// during a run, downloaded by number with their record.
#include <gtest/gtest.h>

#include <QApplication>

#include "device/instrument_link.h"
#include "optics/ui/digitize_form.h"
#include "optics/ui/video_archive_device_form.h"
#include "optics/ui/video_archive_form.h"
#include "platform/paths.h"
#include "shell/main_state.h"
#include "support/simulated_instrument.h"
#include "support/stored_measurement.h"
#include "support/test_support.h"

namespace lumora {
namespace {

constexpr int kW = 752, kH = 292;

// A 752 x 292 frame file with a spot of `level` (12-bit) on every centre of the grid and a
// dark level of 100 elsewhere; rows from the top, Y of a centre counted from the bottom.
std::string SpotFrame(const std::vector<WellPoint>& centres, int level, int radius) {
    std::vector<int> cells(static_cast<std::size_t>(kW) * kH, 100);
    for (const WellPoint& c : centres) {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const int row = kH - c.Y + dy, col = c.X + dx;
                if (row >= 0 && row < kH && col >= 0 && col < kW) cells[static_cast<std::size_t>(row) * kW + col] = level;
            }
    }
    std::string bytes(cells.size() * 2, '\0');
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const unsigned v = static_cast<unsigned>(cells[i]) * 16;
        bytes[2 * i] = static_cast<char>(v & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(v >> 8);
    }
    return bytes;
}

int RedPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == qRgb(255, 0, 0);
    return n;
}

struct FrameArchiveForm : ::testing::Test {
    test::TempDir dir;
    const GridCorners corners{{80, 260}, {680, 260}, {80, 30}, {680, 30}};
    std::vector<WellPoint> grid = GridFromCorners(12, 8, corners);
    TForm_Digitize digitize;
    std::vector<QString> messages;
    std::vector<int> types;

    void SetUp() override {
        ResetMainForm();
        test::WriteFileBytes(dir / "CoordinatesSize.dat", "0\r\n80 260\r\n680 260\r\n80 30\r\n680 30\r\n8 8\r\n");
        test::WriteFileBytes(dir / "video_hex_3.dat", SpotFrame(grid, 2000, 9));
        test::WriteFileBytes(dir / "video_hex_5.dat", SpotFrame(grid, 1000, 9));
        test::WriteFileBytes(dir / "video_fam_4.dat", SpotFrame(grid, 3000, 9));
    }
    void Hook(TForm_VideoArchive& form, bool connected) {
        form.DeviceConnected = [connected] { return connected; };
        form.SetDeviceType = [this](int type) { types.push_back(type); };
        form.ShowMessage = [this](const QString& text) { messages.push_back(text); };
    }
};

TEST_F(FrameArchiveForm, AFrameOpensWithItsMaskStepsWithinItsDyeAndShowsItsWellValues) {
    TForm_VideoArchive form(&digitize);
    Hook(form, false);
    form.show();
    EXPECT_FALSE(digitize.PC->isEnabled());
    form.ChooseFile = [&](const QString&, const QString&) { return QString::fromStdString((dir / "video_hex_3.dat").string()); };
    form.Open_VideoClick();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(form.ShownFile(), dir / "video_hex_3.dat");
    EXPECT_EQ(TForm_VideoArchive::LastArchiveFolder(), dir.Path());
    EXPECT_EQ(types, std::vector<int>{0});
    EXPECT_EQ(form.Shown().size(), QSize(389, 292));
    ASSERT_TRUE(form.CheckBox_Mask->isEnabled());
    ASSERT_TRUE(form.CheckBox_Digitize->isEnabled());
    EXPECT_TRUE(form.Prev_Next->isEnabled());
    EXPECT_EQ(RedPixels(form.Shown()), 0);
    form.CheckBox_Mask->click();
    // 96 ellipses of radii 8 x 8, narrowed by 1.93 across.
    EXPECT_GT(RedPixels(form.Shown()), 96 * 20);
    form.CheckBox_Digitize->click();
    EXPECT_TRUE(digitize.isVisible());
    ASSERT_EQ(form.WellValues().size(), 96u);
    for (int v : form.WellValues()) EXPECT_EQ(v, 2000);
    EXPECT_EQ(digitize.Label_mean->text(), "mean = 2000");
    EXPECT_EQ(digitize.Digitize_Chart->Series().size(), 8u);
    // Hex bars.
    EXPECT_EQ(digitize.Digitize_Chart->Series()[0][0].Color, QColor(0, 255, 128));

    // Next skips the missing 4 of Hex (4 is Fam's) and digitises the new frame.
    form.Prev_Next->stepUp();
    EXPECT_EQ(form.ShownFile(), dir / "video_hex_5.dat");
    for (int v : form.WellValues()) EXPECT_EQ(v, 1000);
    // Contrast 4 shows the low 8 bits: the dark 100 stays 100, 1000 wraps to 0xE8.
    form.TrackBar_Contrasting->setValue(4);
    EXPECT_EQ(qRed(form.Shown().pixel(0, 0)), 100);
    form.Prev_Next->stepDown();
    EXPECT_EQ(form.ShownFile(), dir / "video_hex_3.dat");
    EXPECT_EQ(form.TrackBar_Contrasting->value(), 0);
    form.Prev_Next->stepDown();
    EXPECT_EQ(form.ShownFile(), dir / "video_hex_3.dat");
    form.close();
    EXPECT_TRUE(digitize.PC->isEnabled());
    EXPECT_FALSE(digitize.isVisible());
}

TEST_F(FrameArchiveForm, ATruncatedFrameOrGridFileIsNamedAndNothingChanges) {
    TForm_VideoArchive form(&digitize);
    Hook(form, true);
    form.OpenFrameFile(dir / "video_hex_3.dat");
    // With an instrument connected the plate type stays and the well values are not offered.
    EXPECT_TRUE(types.empty());
    EXPECT_TRUE(form.CheckBox_Mask->isEnabled());
    EXPECT_FALSE(form.CheckBox_Digitize->isEnabled());
    const QImage before = form.Shown();

    std::string cut = SpotFrame(grid, 500, 9);
    cut.resize(cut.size() - 2);
    test::WriteFileBytes(dir / "video_rox_1.dat", cut);
    form.OpenFrameFile(dir / "video_rox_1.dat");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("video_rox_1.dat")) << messages[0].toStdString();
    EXPECT_EQ(form.ShownFile(), dir / "video_hex_3.dat");
    EXPECT_EQ(form.Shown(), before);

    test::WriteFileBytes(dir / "CoordinatesSize.dat", "0\r\n80 260\r\n680 260\r\n");
    form.OpenFrameFile(dir / "video_fam_4.dat");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].contains("CoordinatesSize.dat")) << messages[1].toStdString();
    EXPECT_TRUE(messages[1].contains("line 4")) << messages[1].toStdString();
}

// The frames the simulated instrument kept during a run, put into its store before it starts.
struct StoredFramesForm : ::testing::Test {
    TMainFormState form;
    InstrumentState state;
    InstrumentLink link{{}, platform::DefaultUsbDriver(), RealPause(), form, state};
    std::vector<std::string> warnings;
};

TEST_F(StoredFramesForm, AStoredFrameDownloadsWithItsRecordAndOldFirmwareIsRefused) {
    test::KeepOneMeasurement(true);
    test::SimulatedInstrument sim({"--default"});
    ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
    ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
    ASSERT_TRUE(link.Device.Open(0));

    TForm_VideoArchiveDevice viewer(&link);
    viewer.Attention_str = "Attention!";
    viewer.ShowWarning = [this](const QString& caption, const QString& text) {
        warnings.push_back((caption + " " + text).toStdString());
    };
    state.OpticsVersion = 1.19;
    viewer.FormActivate();
    viewer.FormActivate();
    EXPECT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("Attention! "), std::string::npos);
    EXPECT_FALSE(viewer.Read_Image->isEnabled());

    state.OpticsVersion = 1.20;
    viewer.FormActivate();
    EXPECT_EQ(warnings.size(), 2u);
    ASSERT_TRUE(viewer.Read_Image->isEnabled());
    // Frames are numbered channel by channel: 0, 1 Fam, 2, 3 Hex. Frame 2: Hex, the long exposure.
    viewer.Edit_numPicture->setValue(2);
    viewer.Read_Image->click();
    EXPECT_EQ(viewer.Label_Fluor->text(), "Hex");
    EXPECT_EQ(viewer.fn->text(), "2");
    EXPECT_EQ(viewer.cycle->text(), "7");
    EXPECT_EQ(viewer.block->text(), "2");
    EXPECT_EQ(viewer.type->text(), "1");
    EXPECT_EQ(viewer.Image_Fluor->property("lumora_picture").toInt(), 6);
    ASSERT_EQ(viewer.Frame().Columns, 752);
    ASSERT_EQ(viewer.Frame().Rows, 292);
    // The picture is no longer the white of the wait, and contrast 4 brightens it.
    EXPECT_NE(viewer.Shown().pixel(0, 0), qRgb(255, 255, 255));
    const int grey0 = qRed(viewer.Shown().pixel(0, 0));
    viewer.TrackBar_Contrasting->setValue(4);
    EXPECT_EQ(qRed(viewer.Shown().pixel(0, 0)), (viewer.Frame().At(0, 0)) & 0xFF);
    EXPECT_EQ(grey0, (viewer.Frame().At(0, 0) >> 4) & 0xFF);

    // A number the instrument does not hold: nothing comes, the picture stays white, the
    // labels keep their texts.
    viewer.Edit_numPicture->setValue(40);
    viewer.Read_Image->click();
    EXPECT_EQ(viewer.Shown().pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(viewer.Label_Fluor->text(), "Hex");
}

// The 640 x 480 optics keeps its frames whole: the picture is the transfer, the record read at
// the same byte as on the other optics.
TEST_F(StoredFramesForm, TheSixHundredFortyByFourHundredEightyOpticsKeepsItsFramesWithTheirRecord) {
    test::KeepOneMeasurement(true);
    test::SimulatedInstrument sim({"--instrument", "96v4:L5000001"});
    ASSERT_TRUE(sim.Start().Ok()) << sim.Start().error;
    ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
    ASSERT_TRUE(link.Device.Open(0));
    state.OpticsVersion = 4.0;
    state.OpticsV4 = true;
    TForm_VideoArchiveDevice viewer(&link);
    viewer.FormActivate();
    ASSERT_TRUE(viewer.Read_Image->isEnabled());
    viewer.Edit_numPicture->setValue(1);
    viewer.Read_Image->click();
    ASSERT_EQ(viewer.Frame().Columns, 640);
    ASSERT_EQ(viewer.Frame().Rows, 480);
    EXPECT_EQ(viewer.Label_Fluor->text(), "Fam");
    EXPECT_EQ(viewer.fn->text(), "1");
    EXPECT_EQ(viewer.cycle->text(), "7");
    EXPECT_EQ(viewer.block->text(), "2");
    EXPECT_EQ(viewer.exp->text(), "150");
    // A well of the plate lights the picture at its place (A1 at column 56, row 47).
    EXPECT_GT(viewer.Frame().At(47, 56), viewer.Frame().At(0, 0) + 1000);
}

}  // namespace
}  // namespace lumora
