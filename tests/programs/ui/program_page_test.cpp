/*
 * Checks the page that lists the recent programs and charts the chosen one, from loading the list
 * to saving it for the next start. A program enters through the recent list, a file, a text or the
 * editor; choosing it parses it into the global SelectedProgramInfo and redraws both charts, the
 * titles and the labels from that. Each test starts with the seeded example already chosen, in a
 * directory of its own. Callbacks on the page replace the message boxes, the file dialogs, the
 * program editor and the test editor.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "platform/paths.h"
#include "programs/program_text.h"
#include "programs/recent_programs.h"
#include "programs/ui/program_page.h"
#include "programs/ui/program_pictures.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"
#include "support/list_choice.h"
#include "support/test_support.h"

namespace lumora::ui {
namespace {

// One message the page wanted to show; the icon is kept because the tests tell an error from other
// messages by it.
struct Box {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

class ProgramPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetNumberSeparators({".", ""});
        // A global that choosing a program changes. It is set back before each test, so the first
        // one can see it go from 20 to 25.
        HoldPauseChartWidth = 20;
        page.resize(1000, 700);
        // Read when a program is chosen, so a test that changes volume has to call
        // List_ProgramClick again to see an effect.
        page.RunVolume = [this] { return volume; };
        page.ShowMessage = [this](const QString& t, const QString& c, QMessageBox::Icon i) { boxes.push_back({t, c, i}); };
        // The directory is new and empty, which makes the page seed its list with the example
        // program. A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_FALSE(page.LoadRecentProgramFile(dir.Path().string()));
        page.List_ProgramClick();
    }

    test::TempDir dir;
    ProgramPage page;
    int volume = 35;
    std::vector<Box> boxes;
};

enum class Hue { Red, Green, Blue };

// Compares channels with a margin instead of exact colours, since smoothed edges blend with the
// background. Green gets the smaller margin because the line is drawn in (0, 128, 0): half blended
// with white it is about (127, 191, 127), a lead of 64, which passes 40 and would miss 80.
bool HasHue(const QColor& c, Hue hue) {
    switch (hue) {
        case Hue::Red: return c.red() > c.green() + 80 && c.red() > c.blue() + 80;
        case Hue::Green: return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
        case Hue::Blue: return c.blue() > c.red() + 80 && c.blue() > c.green() + 80;
    }
    return false;
}

TEST_F(ProgramPageTest, ExampleIsSeededChosenAndCharted) {
    EXPECT_EQ(page.List_Program->count(), 1);
    EXPECT_EQ(page.List_Program->currentText(), "EXAMPLE_1");
    EXPECT_EQ(page.FileName_Program->text().toStdString(), (dir.Path() / "EXAMPLE_1.lma").string());
    EXPECT_EQ(page.CurrentProgram(), ExampleProgramLines());
    EXPECT_EQ(HoldPauseChartWidth, 25);
    // The chart positions where the five levels start. The space between the end of one and the
    // start of the next is the ramp: cooling from 92 to 62 runs from 41 to 56, and from 72 to 10
    // from 79 to 110, half a unit per degree.
    EXPECT_EQ(SelectedProgramInfo.LevelChartX, (std::vector<int>{0, 31, 56, 69, 110}));
    EXPECT_EQ(page.Chart_Program->Title(), QString::fromUtf8("   EXAMPLE_1  (35  мкл)"));
    EXPECT_EQ(page.Label_RunProgram->text(), "EXAMPLE_1");

    const auto& points = page.Chart_Program->LineSeries1()->Points();
    // Two points per level, its start and its end. A point's colour is that of the segment leading
    // to it: green for a ramp, red for a plateau and blue for the final hold, which is 25 wide,
    // from 110 to 135.
    const std::vector<std::tuple<double, double, QColor>> expected = {
        {0, 94, Qt::red},       {30, 94, Qt::red},     {31, 92, QColor(0, 128, 0)}, {41, 92, Qt::red},
        {56, 62, QColor(0, 128, 0)}, {66, 62, Qt::red}, {69, 72, QColor(0, 128, 0)}, {79, 72, Qt::red},
        {110, 10, QColor(0, 128, 0)}, {135, 10, Qt::blue}};
    ASSERT_EQ(points.size(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(points[static_cast<int>(i)].key, std::get<0>(expected[i])) << i;
        EXPECT_NEAR(points[static_cast<int>(i)].value, std::get<1>(expected[i]), 1e-9) << i;
        EXPECT_EQ(points[static_cast<int>(i)].color, std::get<2>(expected[i])) << i;
    }
    // A separator stands at the end of each block: the pre-heating at 30, the cycled block at 79
    // and the hold at 135.
    EXPECT_EQ(page.Chart_Program->Separators(), (QVector<double>{30, 79, 135}));
    EXPECT_FALSE(page.Chart_Program->autoAddPlottableToLegend());
    EXPECT_EQ(page.Chart_Program->legend->itemCount(), 0);
    bool found = false;
    const QCPRange keys = page.Chart_Program->LineSeries1()->getKeyRange(found);
    EXPECT_TRUE(found);
    EXPECT_EQ(keys, QCPRange(0, 135));
    // Limited to the keys from 30 to 79 the range runs from 62 to 94: the point at 30 still counts
    // with its 94, and the hold at 10 °C lies outside.
    const QCPRange values = page.Chart_Program->LineSeries1()->getValueRange(found, QCP::sdBoth, QCPRange(30, 79));
    EXPECT_EQ(values, QCPRange(62, 94));
}

TEST_F(ProgramPageTest, SegmentsArePaintedInTheColourOfTheirEndPoint) {
    auto* chart = page.Chart_Program;
    chart->resize(800, 500);
    // The replot brings the axes to the new size, which coordToPixel relies on below. The picture
    // is taken at the same 800 by 500, so that its pixels match those coordinates.
    chart->replot();
    const QImage image = chart->toPixmap(800, 500).toImage();
    // The hues found in the few pixels around a point of the line.
    auto huesAt = [&](double key, double value) {
        const int x = static_cast<int>(chart->xAxis->coordToPixel(key));
        const int y = static_cast<int>(chart->yAxis->coordToPixel(value));
        std::set<Hue> hues;
        // A window of 5 by 5 pixels absorbs the rounding of the position. Comparing the whole set
        // also shows that no second hue is near the point.
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                for (Hue hue : {Hue::Red, Hue::Green, Hue::Blue})
                    if (HasHue(image.pixelColor(x + dx, y + dy), hue)) hues.insert(hue);
        return hues;
    };
    EXPECT_EQ(huesAt(15, 94), std::set<Hue>{Hue::Red});      // plateau at 94 °C
    // The middle of the ramp, halfway between 41 and 56 and between 92 and 62, well away from the
    // plateaus and their colour.
    EXPECT_EQ(huesAt(48.5, 77), std::set<Hue>{Hue::Green});  // ramp from 92 down to 62 °C
    EXPECT_EQ(huesAt(61, 62), std::set<Hue>{Hue::Red});      // measuring plateau
    EXPECT_EQ(huesAt(94.5, 41), std::set<Hue>{Hue::Green});  // ramp down to the hold
    EXPECT_EQ(huesAt(122, 10), std::set<Hue>{Hue::Blue});    // hold plateau
}

// The largest int is 2147483647, so the melting level's 2147483600 seconds leave 47 before the
// limit, less than the ramp and the next level need.
TEST_F(ProgramPageTest, AMeltingLevelPastTheEndOfAnIntKeepsItsBand) {
    // A melting level of 68 years puts the next level's chart position at the int's end; that
    // level's end lies past it. Wrapped round, the next block's band would be drawn back over
    // the melting block's.
    ASSERT_TRUE(page.OpenProgramFile("", "XPRG 0 30 0;XLEV 99999 2147483600 0 0 0 2;XCYC 1;"
                                         "XLEV 6000 10 0 0 0 0;XCYC 1;XSAV Melt;"));
    auto* chart = page.Chart_Program;
    chart->resize(800, 500);
    chart->replot();
    const QImage image = chart->toPixmap(800, 500).toImage();
    const QRect area = chart->axisRect()->rect();
    // The melting block's band runs over the middle of the chart, at its top.
    EXPECT_EQ(image.pixelColor(area.center().x(), area.top() + 3), QColor(192, 220, 192));
}

TEST_F(ProgramPageTest, WholeProgramChartExpandsTheCycles) {
    const auto& points = page.Chart_FullProgram->Line()->Points();
    // Two points per level over the expanded program: 1 pre-heating level, 30 cycles of 3 levels
    // and 1 hold make 92 levels and 184 points.
    EXPECT_EQ(points.size(), 2 * (1 + 30 * 3 + 1));
    EXPECT_EQ(points.back().color, QColor(Qt::blue));
}

TEST_F(ProgramPageTest, RunPanelVolumeGoesIntoTheHeaderLine) {
    // What the chart last painted as its title.
    QString painted;
    // Records the title at each repaint. Checking the member alone would miss a title set after
    // the replot, which leaves the old one on the screen.
    QObject::connect(page.Chart_Program, &QCustomPlot::afterReplot, [&] { painted = page.Chart_Program->Title(); });
    volume = 50;
    page.List_ProgramClick();
    // The volume from the run panel replaces the 35 that the example's header had.
    EXPECT_EQ(page.CurrentProgram().front(), "XPRG 0 50 0");
    EXPECT_EQ(page.Chart_Program->Title(), QString::fromUtf8("   EXAMPLE_1  (50  мкл)"));
    EXPECT_EQ(painted, page.Chart_Program->Title()) << "the chart is painted with the program's own title";
}

TEST_F(ProgramPageTest, BadFileNamesItsLineAndReplacesNothing) {
    const auto bad = dir / "bad.lma";
    test::WriteFileBytes(bad, "XPRG 0 25 0\r\nXLEV 9500 10 0 0 0 0\r\nXLEV 9500 x\r\nXCYC 1\r\nXSAV Bad\r\n");
    EXPECT_FALSE(page.OpenProgramFile(bad.string(), ""));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QString::fromUtf8("Неверный код программы...\n")));
    EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(bad.string() + ", строка 3")));
    EXPECT_EQ(boxes[0].caption, QString::fromUtf8("Чтение программы с диска"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(page.List_Program->count(), 1);
    // The file is parsed before anything is replaced: the example stays in the list, in the
    // current program and in SelectedProgramInfo.
    EXPECT_EQ(page.CurrentProgram(), ExampleProgramLines());
    EXPECT_EQ(SelectedProgramInfo.Name, "EXAMPLE_1");
}

// A recent-program file (as the page writes it) with a block of more levels than an instrument
// runs: the entry is refused at its line of the file, and nothing of it is shown, drawn or left
// for a run; a block at the bound is shown.
TEST_F(ProgramPageTest, ARecentProgramBeyondTheInstrumentsBoundsIsRefusedAtItsLine) {
    const auto entry = [](int levels, const std::string& name) {
        std::vector<std::string> lines{"%PROGRAM%name=" + name + "%path=%Description=", "XPRG 0 35 0"};
        for (int l = 0; l < levels; ++l) lines.push_back(l == 0 ? "XLEV 9500 10 0 0 0 1" : "XLEV 6000 10 0 0 0 0");
        lines.push_back("XCYC 40");
        lines.push_back("XSAV " + name);
        return lines;
    };
    std::vector<std::string> lines = entry(kMaxBlockLevels, "Bound");
    // Line numbers start at 1, so the second entry's header comes at the size of the first entry
    // plus one.
    const int overHeader = static_cast<int>(lines.size()) + 1;
    const auto over = entry(kMaxBlockLevels + 1, "Over");
    lines.insert(lines.end(), over.begin(), over.end());
    // Loading replaces the seeded list, so the count below is 2 and does not include the example.
    SaveRecentPrograms(dir.Path().string(), lines);
    ASSERT_FALSE(page.LoadRecentProgramFile(dir.Path().string()));
    ASSERT_EQ(page.List_Program->count(), 2);
    boxes.clear();
    page.List_Program->setCurrentIndex(0);
    page.List_ProgramClick();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(SelectedProgramInfo.BlockLevels, std::vector<int>{kMaxBlockLevels});

    page.List_Program->setCurrentIndex(1);
    page.List_ProgramClick();
    ASSERT_EQ(boxes.size(), 1u);
    // The header, the XPRG line, then the level past the bound.
    const std::string at = (dir / "My_Program.dat").string() + ", строка " + std::to_string(overHeader + 1 + kMaxBlockLevels + 1);
    EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(at + ": XLEV 6000 10 0 0 0 0"))) << boxes[0].text.toStdString();
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    // Choosing a refused entry clears the current program. If the Bound entry chosen before stayed
    // in place, a run could start with a program other than the one selected.
    EXPECT_TRUE(page.CurrentProgram().empty());
    EXPECT_EQ(SelectedProgramInfo.BlockCount, 0);
    EXPECT_TRUE(SelectedProgramInfo.LevelTemps.empty());
}

TEST_F(ProgramPageTest, LocationTextComesFromTheLanguageFile) {
    page.LanguageFile = [] { return platform::InstalledDataDir() / "language_96_test.eng"; };
    ASSERT_TRUE(std::filesystem::exists(page.LanguageFile()));
    EXPECT_FALSE(page.OpenProgramFile("", "XPRG 0 25 0;XCYC 1;XSAV A"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QString::fromUtf8("Неверный код программы...\nLine 2"));
}

TEST_F(ProgramPageTest, OpenPutsTheProgramOnTopAndHandsItToTheTestEditor) {
    std::string testName, testText;
    page.GiveProgramToTestEditor = [&](const std::string& n, const std::string& t) { testName = n, testText = t; };
    QString filter;
    page.ChooseOpenFile = [&](const FileDialogComponent& dialog) {
        filter = dialog.Filter();
        return QString::fromStdString(
            (std::filesystem::path(LUMORA_TEST_SOURCE_DIR) / ".." / "fixtures" / "Old.lma").string());
    };
    page.OpenProgram_ButtonClick();
    EXPECT_EQ(filter, "amplification : (*.lma; *.apm) | *.lma; *.apm");
    // The opened program joins the example and becomes item 0 and the current one.
    EXPECT_EQ(page.List_Program->count(), 2);
    EXPECT_EQ(page.List_Program->currentIndex(), 0);
    EXPECT_EQ(page.List_Program->currentText(), "Old");
    EXPECT_EQ(testName, "Old");
    // The test editor gets the program as one text with semicolons between the lines, the same
    // form OpenProgramFile takes as its second argument.
    EXPECT_EQ(testText, "XPRG 0 35 0;XLEV 9500 15 0 2 0 1;XCYC 30;XSAV Old");
    EXPECT_EQ(SelectedProgramInfo.Name, "Old");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ProgramPageTest, SaveWritesTheDeviceTextAndLeavesTheList) {
    QString offered;
    page.ChooseSaveFile = [&](const FileDialogComponent&, const QString& name) {
        offered = name;
        // The chosen name ends in .txt on purpose: the page replaces the extension, and the file
        // checked below is copy.lma.
        return QString::fromStdString((dir / "copy.txt").string());
    };
    page.SaveProgram_ButtonClick();
    EXPECT_EQ(offered, "EXAMPLE_1.lma");
    // Just the device lines are written, joined with CR LF; no description line comes before them.
    EXPECT_EQ(test::ReadFileBytes(dir / "copy.lma"), JoinLinesCrLf(ExampleProgramLines()));
    EXPECT_EQ(page.Recent().Count(), 1);
}

TEST_F(ProgramPageTest, EditorGetsTheProgramAndItsSavedProgramBecomesItemZero) {
    ProgramEditorRequest seen;
    // Plays the editor's part: it keeps the request and hands a program back while the call is
    // still running. The page has to cope with its list changing inside EditProgram_ButtonClick.
    page.RunProgramEditor = [&](const ProgramEditorRequest& request) {
        seen = request;
        page.AddProgramToList({"%PROGRAM%name=Edited%path=/x/Edited.lma%Description=new", "XPRG 0 35 0",
                               "XLEV 9500 10 0 0 0 1", "XCYC 3", "XSAV Edited"});
    };
    page.EditProgram_ButtonClick();
    EXPECT_EQ(seen.BlockCode, ExampleProgramLines());
    EXPECT_EQ(seen.FileName, (dir.Path() / "EXAMPLE_1.lma").string());
    EXPECT_FALSE(seen.NewProgram);
    EXPECT_EQ(page.List_Program->currentText(), "Edited");
    EXPECT_EQ(page.Description->text(), "new");
    EXPECT_EQ(SelectedProgramInfo.Name, "Edited");

    // A new program gets no lines, just the default name and the run panel's volume, and the flag
    // that tells the editor to start afresh.
    page.NewProgram_ButtonClick();
    EXPECT_TRUE(seen.NewProgram);
    EXPECT_TRUE(seen.BlockCode.empty());
    EXPECT_EQ(seen.NameProgram, "example");
    EXPECT_EQ(seen.Volume, 35);
}

TEST_F(ProgramPageTest, ListSurvivesTheCloseAndTheNextStart) {
    // The header has no third number and the text ends in a semicolon; both are accepted.
    page.OpenProgramFile("", "XPRG 0 35;XLEV 9500 10 0 0 0 1;XCYC 40;XSAV FromTest;");
    page.SaveRecentProgramFile(dir.Path().string());
    // A second page on the same directory stands for the next start. The order is kept too, with
    // the program added last on top.
    ProgramPage next;
    ASSERT_FALSE(next.LoadRecentProgramFile(dir.Path().string()));
    EXPECT_EQ(next.List_Program->count(), 2);
    EXPECT_EQ(next.List_Program->itemText(0), "FromTest");
    EXPECT_EQ(next.List_Program->itemText(1), "EXAMPLE_1");
}

TEST_F(ProgramPageTest, HighlightedEntryShowsItsPathAndDescription) {
    page.AddProgramToList({"%PROGRAM%name=B%path=/b.lma%Description=Bee", "XPRG 0 35 0", "XLEV 9500 10 0 0 0 1",
                           "XCYC 3", "XSAV B"});
    // Emitting the signal stands for moving over an entry in the open list, without opening it and
    // without choosing the program.
    emit page.List_Program->highlighted(0);
    EXPECT_EQ(page.FileName_Program->text(), "/b.lma");
    EXPECT_EQ(page.Description->text(), "Bee");
}

// A program clicked or Entered in the open list is the one chosen, and the chart then takes the
// focus.
TEST_F(ProgramPageTest, TheProgramClickedOrEnteredInTheListIsChosen) {
    page.AddProgramToList({"%PROGRAM%name=B%path=/b.lma%Description=Bee", "XPRG 0 35 0", "XLEV 9500 10 0 0 0 1",
                           "XCYC 3", "XSAV B"});
    page.List_Program->setCurrentIndex(0);
    page.List_ProgramClick();
    // Clicks in the drop-down list need the page on the screen, so the test waits until it is
    // exposed.
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    // The example is item 1, since the added program B went to the top of the list.
    ASSERT_TRUE(test::ClickListItem(page.List_Program, 1));
    EXPECT_EQ(page.Label_RunProgram->text(), "EXAMPLE_1");
    EXPECT_EQ(page.FileName_Program->text().toStdString(), (dir.Path() / "EXAMPLE_1.lma").string());
    EXPECT_EQ(page.CurrentProgram(), ExampleProgramLines());
    // Asks the page for its own focus child, which Qt remembers even when the window is not the
    // active one, so the check does not depend on the window system.
    EXPECT_EQ(page.focusWidget(), page.Chart_Program);

    ASSERT_TRUE(test::EnterListItem(page.List_Program, 0));
    EXPECT_EQ(page.Label_RunProgram->text(), "B");
    EXPECT_EQ(page.Description->text(), "Bee");
    EXPECT_EQ(page.CurrentProgram().back(), "XSAV B");
    EXPECT_EQ(page.focusWidget(), page.Chart_Program);
}

TEST_F(ProgramPageTest, SignatureItemTogglesTheButtonCaptions) {
    // The first trigger hides the captions and leaves narrow flat buttons; the second brings back
    // text and width.
    page.Button_Signature->trigger();
    EXPECT_TRUE(page.NewProgram_Button->text().isEmpty());
    EXPECT_EQ(page.NewProgram_Button->width(), 23);
    EXPECT_TRUE(page.NewProgram_Button->isFlat());
    page.Button_Signature->trigger();
    EXPECT_EQ(page.EditProgram_Button->text(), QString::fromUtf8("Редактировать программу"));
    EXPECT_EQ(page.EditProgram_Button->width(), 180);
}

TEST_F(ProgramPageTest, ComponentsCarryTheirNames) {
    // The names are strings set at run time, so the compiler would not notice a missing or
    // misspelt one.
    for (const char* name : {"ProgramPanel", "List_Program", "List_CurrentProgram", "FileName_Program", "Description",
                             "Chart_Program", "Chart_FullProgram", "ScrollBox_TextProgram", "Image_TextProgram",
                             "OpenProgram_Button", "OpenProgram_Button_double", "SaveProgram_Button",
                             "NewProgram_Button", "EditProgram_Button", "Button_Signature", "DeleteProgram"})
        EXPECT_TRUE(page.findChild<QObject*>(name)) << name;
}

TEST(ProgramTextImage, FramesTheRunningLevelAndReturnsItsPlace) {
    QScrollArea box;
    box.resize(400, 300);
    QLabel image;
    InfoProgram info;
    ParseProgram(JoinLinesCrLf(ExampleProgramLines()), info, 20);
    TextImageOptions options;
    options.Target = kTextImageOnLine;
    // Block 2 of the example is the cycled one. Its second level has index 2 counted through the
    // whole program, after the pre-heating and the first cycled level, and lasts 10 seconds.
    options.RunBlockNumber = 2;
    options.DtNormApplied = true;
    const auto mark = DrawProgramText(&box, &image, info, 2, options);
    // An empty result means that no level is marked, so it has to be ruled out before the fields
    // are read.
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->LevelIndex, 2);
    EXPECT_EQ(mark->LevelTime, 10);
    const QImage picture = image.pixmap().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), box.viewport()->width() - 1);
    // Counts red pixels in the column where the frame's vertical side runs. More than 5 of them
    // means a line and not a stray pixel.
    int redInFrameColumn = 0;
    for (int y = 0; y < picture.height(); ++y)
        if (picture.pixelColor(33, y) == QColor(Qt::red)) ++redInFrameColumn;
    EXPECT_GT(redInFrameColumn, 5);

    // The example has three blocks, so block 4 matches nothing: the text is drawn again, without a
    // frame and without a mark to return.
    options.RunBlockNumber = 4;
    EXPECT_FALSE(DrawProgramText(&box, &image, info, 2, options));
    const QImage unmarked = image.pixmap().toImage();
    for (int y = 0; y < unmarked.height(); ++y) EXPECT_NE(unmarked.pixelColor(33, y), QColor(Qt::red)) << y;
}

TEST(ProgramPictures, EveryPictureTheDrawingsUse) {
    for (int index : {kPictureMeasure, kPictureMelting, kPictureDtNorm, kPictureGradient, kPictureTimeStep,
                      kPictureTempStep})
        EXPECT_EQ(ProgramPicture(index).size(), QSize(kProgramPictureSize, kProgramPictureSize)) << index;
    // An index that has no picture gives a null pixmap, so a caller can test for it with isNull.
    EXPECT_TRUE(ProgramPicture(3).isNull());
}

}  // namespace
}  // namespace lumora::ui
