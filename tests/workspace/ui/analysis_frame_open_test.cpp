// The analysis frame's open path around a load: an entry of the last-results menu whose file is
// gone, an entry under a folder with "&" in its name, and what a failed load leaves alone.
#include <algorithm>
#include <filesystem>

#include "analysis_frame_fixture.h"

namespace lumora::test {
namespace {

// The tube name is edited before the click because an unchanged run would raise no save question,
// and the count of zero would then prove nothing. The counter replaces the fixture's silent No.
TEST_F(AnalysisFrameTest, AGoneRecentFileIsToldBeforeAnythingIsAskedAboutTheOpenRun) {
    const std::string file = Load();
    const std::string bytes = ReadFileBytes(file);
    const std::string gone = (dir_.Path() / "gone.r96").string();
    // The path is added last, so it is entry 0, the one clicked below. No file is ever written
    // there.
    frame_->AddRecentResult(gone);
    frame_->Data.TubeName[0] = "Renamed";
    ASSERT_TRUE(frame_->IsProtocolChanged());
    int asked = 0;
    frame_->AskSaveChanges = [&](const QString&, const QString&) {
        ++asked;
        return QMessageBox::No;
    };
    boxes_.clear();
    frame_->PopupItem_Click(0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(boxes_, std::vector<std::string>{"File is absent!"});
    // The open run keeps its change, its file and its name; the entry stays in the list.
    EXPECT_TRUE(frame_->IsProtocolChanged());
    EXPECT_EQ(frame_->Data.ResultFileName, file);
    EXPECT_EQ(ReadFileBytes(file), bytes);
    EXPECT_TRUE(frame_->PendingResultFileName.empty());
    EXPECT_EQ(frame_->RecentResults().front(), gone);
}

// Qt reads a single "&" in a menu text as the mark of a shortcut letter, so a path passed through
// such a text could come back altered. The test compares the opened name with the full path.
TEST_F(AnalysisFrameTest, ARecentEntryUnderAFolderWithAnAmpersandOpensItsFile) {
    const std::filesystem::path folder = dir_.Path() / "R&D";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "run.r96").string();
    WriteFileBytes(file, AnalysableResultFileBytes());
    frame_->AddRecentResult(file);
    // Added again it moves to the top; the list does not hold it twice.
    frame_->AddRecentResult((dir_.Path() / "other.r96").string());
    frame_->AddRecentResult(file);
    const std::vector<std::string> entries = frame_->RecentResults();
    // The click below goes by position, so the run must be first; otherwise entry 0 would be
    // other.r96, which was never written.
    ASSERT_EQ(entries.front(), file);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), file), 1);
    boxes_.clear();
    frame_->PopupItem_Click(0);
    EXPECT_TRUE(frame_->LastLoadOk());
    EXPECT_EQ(frame_->Data.ResultFileName, file);
    // The streamed front() is evaluated only when the check fails, that is when a box exists, so
    // an empty list is not read.
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(AnalysisFrameTest, AFailedLoadStartsNoSampleChecksOnTheRunThatStays) {
    const std::string file = Load();
    // The checks of the load run once, a moment after it.
    ASSERT_TRUE(WaitUntil([&] {
        // The timer can fire only while events are processed. Once it is idle, an active timer
        // after the second open can only come from the failed load.
        QApplication::processEvents();
        return !frame_->Timer_BiocenoseCheck->isActive();
    }));
    const std::string damaged = (dir_.Path() / "damaged.r96").string();
    WriteFileBytes(damaged, DamagedResultFileBytes(AnalysableResultFileBytes()));
    frame_->ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(damaged); };
    boxes_.clear();
    frame_->Open_ResultClick("Open_Result");
    EXPECT_FALSE(frame_->LastLoadOk());
    EXPECT_EQ(frame_->Data.ResultFileName, file);
    EXPECT_FALSE(frame_->Timer_BiocenoseCheck->isActive());
    ASSERT_EQ(boxes_.size(), 1u);
    // rfind with position 0 matches only at the start, so the text after this prefix may vary.
    EXPECT_EQ(boxes_[0].rfind("Error when open file!", 0), 0u) << boxes_[0];
}

TEST_F(AnalysisFrameTest, TheRunsOwnPlateDecidesOverTheExtension) {
    const std::string run96 = AnalysableResultFileBytes();
    std::string odd = run96;
    const std::size_t heading = odd.find("$CrossTalk_Optic:$ 5 96");
    ASSERT_NE(heading, std::string::npos);
    // 23 is the length of the heading searched for; the new one is one character longer. A missing
    // heading must stop the test earlier, as replace at npos throws.
    odd.replace(heading, 23, "$CrossTalk_Optic:$ 5 100");
    AnalysableRun plate384;
    plate384.DeviceType = 1;
    const struct {
        std::string name;
        std::string bytes;
        int deviceType;  // -1: refused
    } cases[] = {
        {"plate96.384", run96, 0},
        {"plate384.r96", AnalysableResultFileBytes(plate384), 1},
        {"odd.r96", odd, -1},
    };
    // The cases share one frame, so each file is opened over whatever the case before left loaded.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (dir_.Path() / c.name).string();
        WriteFileBytes(file, c.bytes);
        frame_->ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(file); };
        boxes_.clear();
        frame_->Open_ResultClick("Open_Result");
        // Checked before the branch, so it covers the refused file as well as the loaded ones.
        EXPECT_EQ(ReadFileBytes(file), c.bytes);
        if (c.deviceType < 0) {
            EXPECT_FALSE(frame_->LastLoadOk());
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_NE(boxes_[0].find(file), std::string::npos) << boxes_[0];
            EXPECT_NE(boxes_[0].find("a run of 100 tubes, but is read as a plate of 96 tubes"), std::string::npos) << boxes_[0];
            continue;
        }
        EXPECT_TRUE(frame_->LastLoadOk());
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
        // For plate96.384 the name suggests 384 wells, yet device type 0 is expected, from the
        // content.
        EXPECT_EQ(MainForm().DeviceType, c.deviceType);
        EXPECT_EQ(MainForm().TubeCount, TubeCountOfDevice(c.deviceType));
        EXPECT_EQ(frame_->Data.ResultFileName, file);
    }
}

}  // namespace
}  // namespace lumora::test
