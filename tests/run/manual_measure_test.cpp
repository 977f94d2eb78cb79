/*
 * Drives the manual measurement against a scripted plate instrument and checks which frames it
 * takes, where it stores them and under which line numbers they are saved. Each FPIC command
 * queues one raw frame whose pixels encode the frame's number and position, so a stored cell tells
 * which exposure it came from and where the frame was cut. TakeFrames fills the store and
 * SaveVideoFrames writes its valid slots. The thread test adds the handshake between taking and
 * saving. Two further groups cover the saved measure number in the registry and the channel names
 * of the exposure warning.
 */
#include "run/manual_measure.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/condition_wait.h"
#include "run/run_messages.h"
#include "run/scripted_link.h"
#include "support/test_support.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;

// A plate instrument that answers "FMODE" and sends a raw frame after each "FPIC": pixel
// (row, column) of the n-th frame reads n x 1000 + row + column.
struct Frames : ::testing::Test, test::ScriptedLink {
    Frames() : ScriptedLink(platform::kCyDevInterfaceClass) {}
    RunningRun run;
    test::TempDir dir;
    std::string fmode = "1";
    int frameCount = 0;
    std::vector<int> announced;
    // As the last member it is destroyed first, while the run it was given and the vector its
    // callback fills still exist.
    ManualMeasure manual{link, run, [this](int line) { announced.push_back(line); }};

    void SetUp() override {
        unit->controllers[2].reply = [this](const std::string& line) { return line == "FMODE" ? fmode : "Ok"; };
        unit->onCommand = [this](const std::string& line) {
            // Only FPIC queues a frame; any other command leaves the bulk pipe empty.
            if (line != "FPIC") return;
            test::Bytes raw(kRawFrameBytes, 0);
            ++frameCount;
            for (int r = 0; r < 312; ++r)
                for (int c = 0; c < 825; ++c) test::Put16(raw, 2 * (r * 825 + c), frameCount * 1000 + r + c);
            unit->QueueIn(std::move(raw));
        };
        // Sets the ready bit that TakeFrames polls for; a test that clears it makes the polling
        // run to its end.
        unit->statusByte = 0x04;
        ASSERT_TRUE(link.Device.Open(0));
    }
};

TEST_F(Frames, TheRunsChannelsAndRepeatsAreTakenAndWrittenUnderTheirLineNumbers) {
    manual.Setup({0, false, 0x03, 2});
    // The count of lines done becomes the first line number of the measurement: it is announced
    // once and numbers the files from 40.
    run.MeasureLinesDone = 40;
    ASSERT_TRUE(manual.TakeFrames());
    EXPECT_EQ(Sent("FPIC"), 4);
    EXPECT_EQ(announced, std::vector<int>{40});
    const ManualFrameStore& store = manual.Frames();
    // Slot r x 5 + c; the raw frame cut from row 5, column 66 on a 96-well instrument.
    EXPECT_EQ(store.Slot(0)[0], 1000 + 5 + 66) << "Fam, repeat 0: the first frame";
    // The repeats of one channel are taken before the next channel starts, so Fam uses frames 1
    // and 2 and Hex frames 3 and 4, while the slots are ordered by repeat first.
    EXPECT_EQ(store.Slot(5)[0], 2000 + 71) << "Fam, repeat 1";
    EXPECT_EQ(store.Slot(1)[0], 3000 + 71) << "Hex, repeat 0";
    EXPECT_EQ(store.Slot(6)[751], 4000 + 5 + 66 + 751);
    for (int slot : {2, 3, 4, 7, 8, 9}) EXPECT_EQ(store.Slot(slot)[100], 0) << slot;
    EXPECT_EQ(manual.CurrentFrame().Cells, std::vector<int>(store.Slot(6), store.Slot(6) + 752 * 292));

    // A file's number is the first line + channel x repeats + repeat, so Hex, repeat 0 gets 40 + 1
    // x 2 + 0 = 42.
    const auto files = SaveVideoFrames(store, 0x03, 2, 40, dir.Path());
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"video_fam_40.dat", "video_fam_41.dat", "video_hex_42.dat",
                                               "video_hex_43.dat"}));
    const std::string bytes = test::ReadFileBytes(dir / "video_hex_42.dat");
    // 752 x 292 cells of two bytes each.
    ASSERT_EQ(bytes.size(), 439168u);
    const int first = static_cast<std::uint8_t>(bytes[0]) | (static_cast<std::uint8_t>(bytes[1]) << 8);
    // 3071 x 16 = 49136 still fits in 16 bits, so the mask changes nothing for this cell.
    EXPECT_EQ(first, ((3000 + 71) * 16) & 0xFFFF) << "the cell times 16, kept to 16 bits";
}

TEST_F(Frames, ARefusedFrameModeTakesNothingAndAMissingReadyBitStillReads) {
    manual.Setup({0, false, 0x01, 1});
    fmode = "0";
    EXPECT_FALSE(manual.TakeFrames());
    EXPECT_EQ(Sent("FPIC"), 0);
    EXPECT_TRUE(announced.empty());

    fmode = "1";
    unit->statusByte = 0;
    EXPECT_TRUE(manual.TakeFrames());
    // Without the ready bit every poll is used up, and the frame is requested and read all the
    // same.
    EXPECT_EQ(pauses.CountOf(200), ManualMeasure::kReadyPolls);
    EXPECT_EQ(Sent("FPIC"), 1);
    EXPECT_EQ(manual.Frames().Slot(0)[0], 1071);
}

TEST_F(Frames, AFailedReadIsNotSavedAsAFrameOfTheNextMeasurement) {
    manual.Setup({0, false, 0x01, 1});
    ASSERT_TRUE(manual.TakeFrames());
    EXPECT_EQ(SaveVideoFrames(manual.Frames(), 0x01, 1, 0, dir.Path()).size(), 1u);
    unit->FailNextBulkIn(1);
    // TakeFrames reports success even though the read failed; only the slot's Valid flag tells
    // that there is no frame, so saving has to look at it.
    ASSERT_TRUE(manual.TakeFrames());
    EXPECT_FALSE(manual.Frames().Valid[0]);
    EXPECT_TRUE(SaveVideoFrames(manual.Frames(), 0x01, 1, 5, dir.Path()).empty())
        << "the frame of measurement 0 would have gone out under line 5";
    EXPECT_FALSE(std::filesystem::exists(dir / "video_fam_5.dat"));
}

TEST_F(Frames, MoreRepeatsThanTheStoreHoldsAreLeftOut) {
    manual.Setup({0, false, 0x01, 5});
    ASSERT_TRUE(manual.TakeFrames());
    EXPECT_EQ(Sent("FPIC"), 4) << "four repeats of Fam have slots";
    EXPECT_EQ(SaveVideoFrames(manual.Frames(), 0x01, 5, 0, dir.Path()).size(), 4u);
}

TEST_F(Frames, VersionFourFramesAreWhole) {
    EXPECT_EQ(FrameGeometryOf(true).TransferBytes, 614400u);
    ManualFrameStore store;
    store.Geometry = FrameGeometryOf(true);
    store.Cells.assign(kManualFrameSlots * 640 * 480, 7);
    // SaveVideoFrames skips slots that are not valid, so a store filled by hand needs its flags
    // set as well.
    store.Valid.fill(true);
    ASSERT_EQ(SaveVideoFrames(store, 0x10, 1, 3, dir.Path()).size(), 1u);
    EXPECT_EQ(test::ReadFileBytes(dir / "video_cy5.5_7.dat").size(), 614400u);
}

TEST_F(Frames, TheThreadTakesOneMeasurementPerResumeAndWaitsForTheFramesToBeSaved) {
    manual.Setup({0, false, 0x01, 1});
    EXPECT_EQ(manual.State(), 0);
    manual.Resume();
    ASSERT_TRUE(test::PollUntil([&] { return manual.Waiting() && manual.FramesPending(); }, 30s));
    EXPECT_EQ(Sent("FPIC"), 1);
    // While frames are pending a resume has no effect, which keeps the next measurement from
    // overwriting them. FramesSaved must come first, and only the resume after it takes the second
    // frame.
    manual.Resume();
    EXPECT_TRUE(manual.Waiting()) << "the frames are not saved yet";
    manual.FramesSaved();
    manual.Resume();
    ASSERT_TRUE(test::PollUntil([&] { return Sent("FPIC") == 2 && manual.Waiting(); }, 30s));
    EXPECT_TRUE(manual.Terminate(30s));
}

TEST(RunMessages, LastSavedMeasureGoesUnderTheInstrumentsKey) {
    test::TempDir dir;
    platform::Registry registry(dir / "registry.txt");
    ASSERT_TRUE(SaveLastMeasure(registry, "L5000042", 17));
    ASSERT_TRUE(registry.OpenKey(std::string(platform::RegistryBaseKey) + "\\Parameters_L5000042", false));
    EXPECT_EQ(registry.ReadInteger("LastSavedMeasure"), 17);
    // Backslashes separate registry keys, so this serial would lead out of its own key.
    EXPECT_FALSE(SaveLastMeasure(registry, "..\\x", 1)) << "a serial that cannot name a key";
}

TEST(RunMessages, ExposureWarningChannels) {
    // Bit 0 is Hex and bit 1 is Fam here, the reverse of the channel mask used above. The second
    // argument is returned only when neither bit is set.
    EXPECT_EQ(ExposureWarningChannels(1, "x"), "Hex");
    EXPECT_EQ(ExposureWarningChannels(2, "x"), "Fam");
    EXPECT_EQ(ExposureWarningChannels(3, "x"), "Hex и Fam");
    EXPECT_EQ(ExposureWarningChannels(0, "Fam"), "Fam");
}

}  // namespace
}  // namespace lumora
