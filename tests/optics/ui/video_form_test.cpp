// The frame view and tuning form against a running lumora-instrument: a frame with its mask and
// the well values of both sides, the grid moved and stored (read back from the instrument), a
// geometry the connection would refuse never written, a failed write putting the previous
// geometry back, and the median offsets kept in the instrument's block.
#include <gtest/gtest.h>

#include <QTest>


#include "device/instrument_link.h"
#include "optics/optical_parameters.h"
#include "optics/ui/digitize_form.h"
#include "optics/ui/frame_view_windows.h"
#include "optics/ui/video_form.h"
#include "optics/well_geometry.h"
#include "platform/paths.h"
#include "shell/analysis_items.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "support/simulated_instrument.h"
#include "support/test_support.h"

namespace lumora {
namespace {

struct VideoFormSim : ::testing::Test {
    test::TempDir dir;
    std::unique_ptr<test::SimulatedInstrument> sim;
    InstrumentLink link{{}, platform::DefaultUsbDriver(), RealPause(), MainForm(), Instrument()};
    TForm_Digitize digitize;
    TForm_StatisticMeasure statistic;
    TForm_ZoomVideo zoom;
    std::vector<std::string> boxes;
    QMessageBox::StandardButton answer = QMessageBox::Yes;

    void SetUp() override { ResetMainForm(); }
    void TearDown() override { Instrument().OpticsV4 = false; }
    void Start(std::vector<std::string> extra = {}, std::vector<std::string> args = {"--default", "--clock", "20"}) {
        Application_Dir = dir.Path().string();
        args.insert(args.end(), extra.begin(), extra.end());
        sim = std::make_unique<test::SimulatedInstrument>(args);
        ASSERT_TRUE(sim->Start().Ok()) << sim->Start().error;
        ASSERT_TRUE(test::WaitForInterface(platform::kCyDevInterfaceClass));
        ASSERT_TRUE(link.Device.Open(0));
        // What the connection learns of the optics: the 640 x 480 camera from its hardware text.
        std::string hardware;
        ASSERT_TRUE(link.SendDeviceCommand("FHW", hardware, kTargetOptics));
        Instrument().OpticsV4 = hardware.find("v4.0") != std::string::npos;
        Instrument().OpticsVersion = Instrument().OpticsV4 ? 4.0 : 3.12;
        Instrument().DeviceSerial = args[0] == "--default" ? "L5000001" : args[1].substr(args[1].find(':') + 1);
        Instrument().DeviceState = 0;
        ASSERT_TRUE(ReadOpticalParameters(link, Optics(), {}));
    }
    // The 32-position instrument, its optics read.
    void Start32() {
        TMainFormState& plate = MainForm();
        plate.DeviceType = 2;
        plate.TubeCount = 32;
        plate.PlateRows = 4;
        plate.PlateColumns = 8;
        Application_Dir = dir.Path().string();
        sim = std::make_unique<test::SimulatedInstrument>(std::vector<std::string>{"--instrument", "32:W2000001", "--clock", "20"});
        ASSERT_TRUE(sim->Start().Ok()) << sim->Start().error;
        ASSERT_TRUE(test::WaitForInterface(platform::kBulkDevInterfaceClass));
        ASSERT_TRUE(link.BulkDevice.Open(0));
        Instrument().OpticsVersion = 3.12;
        // The 32-position instrument measures Fam and Hex only (its channel configuration).
        ActiveChannelMask = 0x03;
        std::string why;
        ASSERT_TRUE(ReadOpticalParameters(link, Optics(), [&](bool, const std::string& c, const std::string& t) { why += c + ": " + t + "; "; })) << why << Optics().OpticsCheckFlags;
    }
    void Hook(TVideo_Form& form) {
        form.Ask = [this](QMessageBox::Icon icon, const QString& caption, const QString& text,
                          QMessageBox::StandardButtons buttons) {
            boxes.push_back(std::to_string(icon) + (buttons & QMessageBox::Cancel ? "?" : "!") + caption.toStdString() + "|" +
                            text.toStdString());
            return answer;
        };
    }
    // The interface in English, so that every box shows its texts and captions.
    static void English() { MainForm().LanguageFile = (platform::InstalledDataDir() / "language_96_test.eng").string(); }
    OpticsTables ReadBack() {
        OpticsTables t;
        EXPECT_TRUE(ReadOpticalParameters(link, t, {}));
        return t;
    }
    // The wells of the 96-well plate (the tables hold 384 entries; a 96-well read fills 96).
    static std::vector<WellPoint> Wells96(const OpticsTables& t) { return {t.WellCoordinates.begin(), t.WellCoordinates.begin() + 96}; }
    static int RedPixels(const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == qRgb(255, 0, 0);
        return n;
    }
    // A picture of Fam in a fresh frame view: the program's values over the mask and the
    // instrument's own, without the saturation mark.
    std::pair<std::vector<int>, std::vector<int>> FamValues() {
        TVideo_Form form(&link, &digitize, &statistic, &zoom);
        Hook(form);
        form.show();
        form.View_Image->click();
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        std::vector<int> pc, dev;
        for (std::size_t w = 0; w < 96 && w < form.PCWellValues().size() && w < form.DeviceWellValues().size(); ++w) {
            pc.push_back(form.PCWellValues()[w] & 0x7FFF);
            dev.push_back(form.DeviceWellValues()[w] & 0x7FFF);
        }
        form.Cancel_Button->click();
        return {pc, dev};
    }
    // Moves every corner by (dx, dy) in the edits.
    static void MoveCorners(TVideo_Form& form, int dx, int dy) {
        for (std::size_t i = 0; i < 4; ++i) {
            form.CornerX[i]->setValue(form.CornerX[i]->value() + dx);
            form.CornerY[i]->setValue(form.CornerY[i]->value() + dy);
        }
    }
};

TEST_F(VideoFormSim, AFrameWithItsMaskThenTheGridMovedAndStored) {
    Start();
    const OpticsTables before = Optics();
    TVideo_Form form(&link, &digitize, &statistic, &zoom);
    Hook(form);
    form.show();
    // The record of the instrument's geometry when the form opened.
    const std::string record = test::ReadFileBytes(dir / "L5000001" / "geometry_L5000001.dat");
    EXPECT_EQ(record.rfind("N\t X\t Y\r\n\r\n0\t ", 0), 0u) << record.substr(0, 40);
    EXPECT_NE(record.find("offset:\r\n"), std::string::npos);
    EXPECT_EQ(form.Exp_->value(), before.OpticalChannelTable.Exposure[0][0]);

    form.View_Image->click();
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_EQ(form.Frame().Columns, 752);
    EXPECT_TRUE(std::filesystem::exists(dir / "Video_Image.jpg"));
    EXPECT_NE(statistic.Mean_level->text(), "0");
    EXPECT_EQ(form.Shown().size(), QSize(389, 292));
    EXPECT_GT(RedPixels(form.Shown()), 96 * 20);
    // The program's values over the mask agree with the instrument's own.
    ASSERT_EQ(form.PCWellValues().size(), 96u);
    ASSERT_GE(form.DeviceWellValues().size(), 96u);
    for (int w = 0; w < 96; ++w) {
        const int pc = form.PCWellValues()[static_cast<std::size_t>(w)] & 0x7FFF;
        const int dev = form.DeviceWellValues()[static_cast<std::size_t>(w)] & 0x7FFF;
        EXPECT_NEAR(pc, dev, 0.1 * dev + 20) << w;
    }

    // The tuning panels: the corners moved 3 columns right move the whole grid.
    form.Tuning_->trigger();
    EXPECT_TRUE(form.GroupBox1->isVisible());
    EXPECT_EQ(form.CornerLabel[3]->text(), "H12:");
    const WellPoint well50 = form.EditedWellCoordinates()[50];
    MoveCorners(form, 3, 0);
    EXPECT_EQ(form.EditedWellCoordinates()[50].X, well50.X + 3);
    EXPECT_TRUE(form.Changed());
    // Dragging the last corner with the mouse: pressed inside its ellipse, moved 10 pixels down.
    const WellPoint last = form.EditedWellCoordinates()[95];
    const QPoint at(static_cast<int>((last.X) / form.MouseScale()), 292 - last.Y);
    form.VideoMouseDown(at);
    EXPECT_EQ(form.DragCorner(), 95);
    form.VideoMouseMove(at + QPoint(0, 2), true);
    form.VideoMouseUp();
    EXPECT_EQ(form.EditedWellCoordinates()[95].Y, last.Y - 2);
    EXPECT_EQ(form.DragCorner(), -1);
    form.VideoMouseMove(at, true);
    EXPECT_EQ(form.EditedWellCoordinates()[95].Y, last.Y - 2);

    form.Ok_Button->click();
    ASSERT_EQ(boxes.size(), 1u) << boxes.back() << " / " << boxes.front();
    EXPECT_FALSE(form.isVisible());
    const OpticsTables after = ReadBack();
    for (int w = 0; w < 96; ++w) {
        EXPECT_EQ(after.WellCoordinates[static_cast<std::size_t>(w)], form.EditedWellCoordinates()[static_cast<std::size_t>(w)]) << w;
    }
    EXPECT_EQ(after.WellCoordinates[0].X, before.WellCoordinates[0].X + 3);
    EXPECT_EQ(after.WellCoordinates[95].Y, last.Y - 2);
}

// The plate's light stays where it falls when the grid moves. The right corners dragged one
// well to the left and the grid stored squeezes the columns onto the spots' left: the middle
// columns then measure a fraction of their light, the empty last column its lit neighbour's,
// the first column as before, the program over its mask and the instrument alike; the right
// grid stored back measures as before.
TEST_F(VideoFormSim, AGridStoredOffTheSpotsMeasuresLessUntilTheRightOneIsBack) {
    Start();
    const OpticsTables before = Optics();
    const std::vector<WellPoint> right(before.WellCoordinates.begin(), before.WellCoordinates.end());
    const auto [pcOn, devOn] = FamValues();
    ASSERT_EQ(pcOn.size(), 96u);
    ASSERT_EQ(devOn.size(), 96u);
    {
        TVideo_Form form(&link, &digitize, &statistic, &zoom);
        Hook(form);
        form.show();
        form.Tuning_->trigger();
        const int pitch = right[1].X - right[0].X;
        form.CornerX[1]->setValue(form.CornerX[1]->value() - pitch);  // A12
        form.CornerX[3]->setValue(form.CornerX[3]->value() - pitch);  // H12
        form.Ok_Button->click();
        ASSERT_EQ(boxes.size(), 1u) << "the question to store the grid";
        boxes.clear();
    }
    ASSERT_TRUE(ReadOpticalParameters(link, Optics(), {}));
    ASSERT_EQ(Optics().WellCoordinates[11].X, right[10].X);
    const auto [pcOff, devOff] = FamValues();
    ASSERT_EQ(pcOff.size(), 96u);
    ASSERT_EQ(devOff.size(), 96u);
    for (std::size_t w = 0; w < 96; ++w) {
        SCOPED_TRACE("well " + std::to_string(w));
        EXPECT_NEAR(pcOff[w], devOff[w], 0.1 * devOff[w] + 20) << "the program and the instrument see the same";
        switch (w % 12) {
        case 0:
            EXPECT_NEAR(pcOff[w], pcOn[w], 0.05 * pcOn[w] + 10) << "the first column stayed on its spots";
            break;
        case 5:
        case 6:
            EXPECT_LT(pcOff[w], 0.5 * pcOn[w]) << "half a well off its spot";
            EXPECT_LT(devOff[w], 0.5 * devOn[w]);
            break;
        case 11:
            EXPECT_GT(devOff[w], devOn[w] + 300) << "the empty well measures its neighbour's light";
            break;
        default:
            break;
        }
    }

    ASSERT_EQ(SaveGeometry(link, {right, before.Rx, before.Ry}, {Optics().WellCoordinates, before.Rx, before.Ry}),
              GeometrySaveResult::Saved);
    ASSERT_TRUE(ReadOpticalParameters(link, Optics(), {}));
    const auto [pcBack, devBack] = FamValues();
    ASSERT_EQ(pcBack.size(), 96u);
    for (std::size_t w = 0; w < 96; ++w) {
        EXPECT_NEAR(pcBack[w], pcOn[w], 0.05 * pcOn[w] + 10) << w;
        EXPECT_NEAR(devBack[w], devOn[w], 0.05 * devOn[w] + 10) << w;
    }
}

// The frame view on the 640 x 480 optics: exposures read in units of 0.154 ms, the picture
// taken as it is with the mask over it, and the program's values over the mask agreeing with
// the instrument's own.
TEST_F(VideoFormSim, TheSixHundredFortyByFourHundredEightyOpticsShowsItsWholePicture) {
    Start({}, {"--instrument", "96v4:L5000001", "--clock", "20"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Instrument().OpticsV4);
    EXPECT_EQ(Optics().OpticalChannelTable.Exposure[0][0], 600);
    EXPECT_EQ(Optics().OpticalChannelTable.Exposure[1][0], 150);
    TVideo_Form form(&link, &digitize, &statistic, &zoom);
    Hook(form);
    form.show();
    EXPECT_EQ(form.Exp_->value(), 600);
    form.View_Image->click();
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_EQ(form.Frame().Columns, 640);
    ASSERT_EQ(form.Frame().Rows, 480);
    EXPECT_EQ(form.Shown().size(), QSize(640, 480));
    EXPECT_GT(RedPixels(form.Shown()), 96 * 20);
    ASSERT_EQ(form.PCWellValues().size(), 96u);
    ASSERT_GE(form.DeviceWellValues().size(), 96u);
    int lit = 0;
    for (int w = 0; w < 96; ++w) {
        const int pc = form.PCWellValues()[static_cast<std::size_t>(w)] & 0x7FFF;
        const int dev = form.DeviceWellValues()[static_cast<std::size_t>(w)] & 0x7FFF;
        EXPECT_NEAR(pc, dev, 0.1 * dev + 20) << w;
        lit += pc > 300;
    }
    EXPECT_GE(lit, 80) << "all but the empty last column";
    form.Cancel_Button->click();
}

TEST_F(VideoFormSim, OnTheThreeHundredEightyFourWellPlateTheCornersAreItsOwn) {
    TMainFormState& plate = MainForm();
    plate.DeviceType = 1;
    plate.TubeCount = 384;
    plate.PlateRows = 16;
    plate.PlateColumns = 24;
    Start({}, {"--instrument", "384:L6000001", "--clock", "20"});
    ASSERT_FALSE(HasFatalFailure());
    TVideo_Form form(&link, &digitize, &statistic, &zoom);
    Hook(form);
    form.show();
    form.Tuning_->trigger();
    form.View_Image->click();
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(form.CornerLabel[1]->text(), "A24:");
    EXPECT_EQ(form.CornerLabel[3]->text(), "P24:");
    // Four blocks of the instrument's own values, and the program's over the mask agree.
    ASSERT_EQ(form.PCWellValues().size(), 384u);
    ASSERT_EQ(form.DeviceWellValues().size(), 384u);
    for (int w : {0, 23, 200, 360, 383}) {
        const int dev = form.DeviceWellValues()[static_cast<std::size_t>(w)] & 0x7FFF;
        EXPECT_NEAR(form.PCWellValues()[static_cast<std::size_t>(w)] & 0x7FFF, dev, 0.1 * dev + 20) << w;
    }
    // The last corner's edit moves well 383 (the tag 95 of the 96-well plate).
    const WellPoint last = form.EditedWellCoordinates()[383];
    form.CornerX[3]->setValue(form.CornerX[3]->value() - 1);
    EXPECT_EQ(form.EditedWellCoordinates()[383].X, last.X - 1);
    form.Cancel_Button->click();
    EXPECT_EQ(boxes.size(), 0u);
}

TEST_F(VideoFormSim, TheThirtyTwoPositionFrameComesRowByRowMirrored) {
    Start32();
    ASSERT_FALSE(HasFatalFailure());
    TVideo_Form form(&link, &digitize, &statistic, &zoom);
    Hook(form);
    form.show();
    EXPECT_DOUBLE_EQ(form.MouseScale(), 1.8181818181818181);
    form.Exp_->setValue(400);
    form.View_Image->click();
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_EQ(form.Frame().Columns, 704);
    ASSERT_EQ(form.Frame().Rows, 256);
    // The Fam block's wells light up over the dark of the frame.
    ASSERT_EQ(form.PCWellValues().size(), 32u);
    int lit = 0;
    for (int v : form.PCWellValues()) lit += (v & 0x7FFF) > 2 * (form.Frame().At(0, 0) + 5);
    EXPECT_GT(lit, 16);
    form.Cancel_Button->click();
    EXPECT_TRUE(boxes.empty());
    ActiveChannelMask = 0x1F;
}

// A geometry the connection would refuse is never written to a plate instrument; the form
// stays open with the edits and names the value, so that it can be mended and the rest kept.
TEST_F(VideoFormSim, AGeometryTheConnectionWouldRefuseIsNeverWritten) {
    Start();
    English();
    const OpticsTables before = Optics();
    TVideo_Form form(&link, &digitize, &statistic, &zoom);
    Hook(form);
    form.show();
    form.Tuning_->trigger();
    MoveCorners(form, 2, 0);
    const std::vector<WellPoint> moved = form.EditedWellCoordinates();
    const std::string refused = "2!Attention!|The well geometry is outside the allowed limits and was not written to the instrument!\n";
    const struct Case {
        const char* what;
        int rx;
        int firstX;
        std::string named;
    } cases[] = {
        {"a spot radius below 2", 1, moved[0].X, "Rx = 1 (2...31)"},
        {"a spot radius wider than half a column", 32, moved[0].X, "Rx = 32 (2...31)"},
        {"the first well at the frame's edge", before.Rx, 3, "A1: X = 3 (" + std::to_string(before.Rx) + "..." +
                                                                 std::to_string(752 - before.Rx) + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        form.UpDown_Rx->setValue(c.rx);
        form.CornerX[0]->setValue(c.firstX);
        form.Ok_Button->click();
        // The question, then the refusal naming the value; the form stays open with the edits.
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1], refused + c.named);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.EditedRx(), c.rx);
        EXPECT_EQ(form.EditedWellCoordinates()[95], moved[95]);
        EXPECT_EQ(ReadBack().Rx, before.Rx);
        EXPECT_EQ(Wells96(ReadBack()), Wells96(before));
    }
    // Mended, the moved grid is stored.
    boxes.clear();
    form.UpDown_Rx->setValue(before.Rx);
    form.CornerX[0]->setValue(moved[0].X);
    form.Ok_Button->click();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ReadBack().WellCoordinates[50], moved[50]);
}

// The 32-position instrument's geometry is stored as edited: its connection reads it again,
// but the store itself checks nothing.
TEST_F(VideoFormSim, OnTheThirtyTwoPositionInstrumentTheGeometryIsStoredUnchecked) {
    Start32();
    ASSERT_FALSE(HasFatalFailure());
    TVideo_Form form(&link, &digitize, &statistic, &zoom);
    Hook(form);
    form.show();
    form.Tuning_->trigger();
    form.UpDown_Rx->setValue(1);
    form.Ok_Button->click();
    EXPECT_EQ(boxes.size(), 1u) << boxes.back();
    EXPECT_FALSE(form.isVisible());
    // The next optics read says the geometry is out of range, and leaves the instrument usable
    // for runs: no check flag stays.
    Optics().OpticsCheckFlags = kOpticsExposureFailed;
    MainForm().Messages.Error_ReadGeometry_str = "geometry out of range";
    std::vector<std::string> said;
    EXPECT_FALSE(ReadOpticalParameters(link, Optics(), [&](bool, const std::string&, const std::string& text) { said.push_back(text); }));
    EXPECT_EQ(Optics().Rx, 1);
    EXPECT_EQ(said, std::vector<std::string>{"geometry out of range"});
    EXPECT_EQ(Optics().OpticsCheckFlags, 0u);
    ActiveChannelMask = 0x1F;
}

// Without an open instrument no frame is tried: the error box, and no time of an exchange.
TEST_F(VideoFormSim, WithoutAnOpenInstrumentOnlyTheErrorBoxShows) {
    Application_Dir = dir.Path().string();
    English();
    Instrument().DeviceState = 0;
    TVideo_Form form(&link, &digitize, &statistic, &zoom);
    Hook(form);
    form.show();
    statistic.Time_interval->setText("-");
    form.View_Image->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"2!Error!|The instrument does not answer!"});
    EXPECT_EQ(statistic.Time_interval->text(), "-");
    form.Cancel_Button->click();
}

// A drive that never reports itself idle: the filter warning comes before the picture, which
// is taken all the same, with the camera sound and the time of the exchange.
TEST_F(VideoFormSim, TheFilterWarningComesBeforeThePictureWhichIsTakenAllTheSame) {
    Start({"--fault", "L5000001:star:channel=4,word=MBUSY"});
    English();
    link.Monitoring.SetVisible(true);
    const auto pictureAsked = [&] {
        for (const std::string& line : link.Monitoring.Lines())
            if (line.find(">FPIC") != std::string::npos) return " after the picture";
        return "";
    };
    TVideo_Form form(&link, &digitize, &statistic, &zoom);
    std::vector<std::string> events;
    form.Ask = [&](QMessageBox::Icon, const QString& caption, const QString& text, QMessageBox::StandardButtons) {
        events.push_back((caption + "|" + text).toStdString() + pictureAsked());
        return QMessageBox::Ok;
    };
    form.CameraSound = [&] { events.push_back(std::string("sound") + pictureAsked()); };
    std::vector<int> progress;
    QObject::connect(form.Progress, &QProgressBar::valueChanged, [&](int value) {
        if (value != 0) progress.push_back(value);
    });
    form.show();
    statistic.Time_interval->setText("-");
    form.View_Image->click();
    EXPECT_EQ(events, (std::vector<std::string>{"Attention!|The light filter could not be set!", "sound"}));
    ASSERT_EQ(form.Frame().Columns, 752);
    EXPECT_NE(statistic.Time_interval->text(), "-");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 200);
    form.Cancel_Button->click();
}

// Entering or leaving a corner edit draws that corner with the thick pen.
TEST_F(VideoFormSim, ACornerEditShowsItsCornerWhenEnteredAndLeft) {
    Start();
    TVideo_Form form(&link, &digitize, &statistic, &zoom);
    Hook(form);
    form.show();
    form.Tuning_->trigger();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const auto corner = [&](int well) {
        const WellPoint& e = form.EditedWellCoordinates()[static_cast<std::size_t>(well)];
        const QRect box(static_cast<int>((e.X - 2 * form.EditedRx()) / form.MaskScale()), 292 - e.Y - 2 * form.EditedRy(),
                        static_cast<int>(4 * form.EditedRx() / form.MaskScale()), 4 * form.EditedRy());
        return RedPixels(form.Shown().copy(box));
    };
    const int thinFirst = corner(0), thinLast = corner(95);
    form.CornerY[3]->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.CornerY[3]->hasFocus(); }));
    EXPECT_GT(corner(95), thinLast);
    EXPECT_EQ(corner(0), thinFirst);
    form.CornerX[0]->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.CornerX[0]->hasFocus(); }));
    EXPECT_GT(corner(0), thinFirst);
    EXPECT_EQ(corner(95), thinLast);
    form.Cancel_Button->click();
}

TEST_F(VideoFormSim, AFailedWritePutsThePreviousGeometryBack) {
    Start({"--fault", "L5000001:garbled:channel=2,word=FXY,count=1"});
    const OpticsTables before = Optics();
    const std::vector<WellPoint> moved = [&] {
        std::vector<WellPoint> w(before.WellCoordinates.begin(), before.WellCoordinates.end());
        for (WellPoint& p : w) p.X += 2;
        return w;
    }();
    const std::vector<WellPoint> previous(before.WellCoordinates.begin(), before.WellCoordinates.end());
    EXPECT_EQ(SaveGeometry(link, {moved, before.Rx, before.Ry}, {previous, before.Rx, before.Ry}),
              GeometrySaveResult::SendFailed);
    EXPECT_EQ(Wells96(ReadBack()), Wells96(before));
    // Without the fault the same geometry is stored and read back.
    EXPECT_EQ(SaveGeometry(link, {moved, before.Rx, before.Ry}, {previous, before.Rx, before.Ry}), GeometrySaveResult::Saved);
    EXPECT_EQ(ReadBack().WellCoordinates[7].X, before.WellCoordinates[7].X + 2);
}

TEST_F(VideoFormSim, TheMedianOffsetsBendTheGridAndAreKeptInTheInstrument) {
    Start();
    std::vector<WellPoint> straight;
    {
        TVideo_Form form(&link, &digitize, &statistic, &zoom);
        Hook(form);
        form.show();
        // Nothing stored yet: the correction box clears itself a moment after the show.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.use_median->isChecked(); }, 10000));
        form.Tuning_->trigger();
        form.use_median->click();
        ASSERT_TRUE(form.Group_add->isEnabled());
        straight = form.EditedWellCoordinates();
        form.MedianY[0]->setValue(-6);
        // Row 0 bows down by 6 at its middle wells, the row ends stay.
        EXPECT_EQ(form.EditedWellCoordinates()[5].Y, straight[5].Y - 6);
        EXPECT_EQ(form.EditedWellCoordinates()[0].Y, straight[0].Y);
        form.Ok_Button->click();
        EXPECT_FALSE(form.isVisible());
        ASSERT_EQ(boxes.size(), 1u) << boxes.back();
    }
    EXPECT_EQ(ReadBack().WellCoordinates[6].Y, straight[6].Y - 6);
    const MedianOffsets kept = LoadMedianOffsets(link);
    EXPECT_EQ(kept[0], (WellPoint{0, -6}));
    EXPECT_EQ(test::ReadFileBytes(dir / "L5000001" / "CoeffMedian.dat"), "0 -6\r\n0 0\r\n0 0\r\n0 0\r\n");
    // Optics firmware below 1.19 keeps no offsets: nothing is read or written.
    Instrument().OpticsVersion = 1.18;
    EXPECT_EQ(LoadMedianOffsets(link), MedianOffsets{});
    EXPECT_FALSE(SaveMedianOffsets(link, dir.Path(), {{{0, 20}, {0, 0}, {0, 0}, {0, 0}}}, kept));
    Instrument().OpticsVersion = 3.12;
    EXPECT_EQ(LoadMedianOffsets(link)[0], (WellPoint{0, -6}));
}

// A serial that cannot name files (it comes from the instrument) puts no record outside the
// program folder: neither the geometry record of the opened frame view nor the median offsets'
// file is written, and the offsets still reach the instrument.
TEST_F(VideoFormSim, AHostileSerialWritesNoRecordOutsideTheProgramFolder) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    const std::filesystem::path app = dir.Path() / "app";
    std::filesystem::create_directories(app);
    Application_Dir = app.string();
    for (const std::string& serial : {std::string(".."), (dir.Path() / "elsewhere").string(), std::string("../up")}) {
        SCOPED_TRACE(serial);
        Instrument().DeviceSerial = serial;
        boxes.clear();
        const int stored = LoadMedianOffsets(link)[0].Y;
        const int wanted = stored == -4 ? -5 : -4;
        {
            TVideo_Form form(&link, &digitize, &statistic, &zoom);
            Hook(form);
            form.show();
            // The stored offsets show a moment after the show; with none the box clears itself.
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return stored == 0 ? !form.use_median->isChecked()
                                   : form.use_median->isChecked() && form.MedianY[0]->value() == stored;
            }, 10000));
            form.Tuning_->trigger();
            if (!form.use_median->isChecked()) form.use_median->click();
            form.MedianY[0]->setValue(wanted);
            form.Ok_Button->click();
            EXPECT_FALSE(form.isVisible());
        }
        EXPECT_EQ(LoadMedianOffsets(link)[0].Y, wanted);
        std::vector<std::string> outside;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
            const std::string path = entry.path().string();
            if (path.rfind(app.string(), 0) != 0 && path != app.string()) outside.push_back(path);
        }
        EXPECT_TRUE(outside.empty()) << outside.front();
    }
    Instrument().DeviceSerial = "L5000001";
}

}  // namespace
}  // namespace lumora
