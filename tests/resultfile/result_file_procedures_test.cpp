// The load into the program's tables, saving, the recent list with the hand-off between main
// windows, and the command-line jobs after a load.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/file_io.h"
#include "result_file_samples.h"
#include "resultfile/checksum.h"
#include "resultfile/command_line_followups.h"
#include "resultfile/load_procedure.h"
#include "resultfile/save_result.h"
#include "support/file_size_limit.h"
#include "support/test_support.h"

namespace lumora {
namespace {

using test::MakeSampleRun;
using test::SavingSource;

using test::Program;

// ProgramVersion is what the loader compares the file's version with. At 8.3, a file that declares
// 9.10 is refused and the sample files are accepted.
LoadRequest RequestFor(const std::filesystem::path& path) {
    LoadRequest r;
    r.Path = path;
    r.ProgramVersion = 8.3;
    return r;
}

// The name of the control that starts a load selects a sender, and the sender selects the mode.
// Loading preferences resets no protocol and asks no question about saving. ToolOpen and
// OpenResult differ in whether the file enters the recent list and is handed to other windows.
TEST(ResultLoad, ModesFollowTheSendersName) {
    EXPECT_EQ(LoadSenderOf("Open_ToolButton"), LoadSender::ToolOpen);
    EXPECT_EQ(LoadSenderOf("Timer_OpenFile"), LoadSender::CurrentRun);
    const LoadMode pref = LoadModeOf(LoadSenderOf("Tool_Preference"));
    EXPECT_FALSE(pref.ProtocolReset);
    EXPECT_FALSE(pref.SaveQuestion);
    EXPECT_FALSE(LoadModeOf(LoadSender::OpenResult).RecentAndHandOff);
    EXPECT_TRUE(LoadModeOf(LoadSender::ToolOpen).RecentAndHandOff);
    // The temporary name is the given prefix, a fixed middle part and the extension of the device
    // type; type 1 gives .384.
    EXPECT_EQ(TempResultPath("/tmp/xyz", 1), "/tmp/xyz_TMP_result.384");
}

// The same Program takes all the loads of this test in turn. The first one fills its tables, so
// the later failures have real content that they could damage.
TEST(ResultLoad, ASealedFileFillsTheTablesAndADamagedOneChangesNothing) {
    test::TempDir dir;
    const test::SampleRun sample = MakeSampleRun(4, 5, 1);
    const auto good = dir / "run.192";
    test::WriteFileBytes(good, WithHashLine(BuildResultFileBytes(SavingSource(sample)).bytes));

    Program p;
    LoadRequest request = RequestFor(good);
    const LoadOutcome ok = LoadResultFile(request, p.Targets());
    ASSERT_TRUE(ok.Ok()) << ok.Problem;
    EXPECT_EQ(ok.DeviceType, 4);
    // The program starts with another device type than the file's, so the load must report the
    // change as well as the new type.
    EXPECT_TRUE(ok.DeviceTypeChanged);
    EXPECT_EQ(p.count, sample.CountTest);
    EXPECT_EQ(p.tests[1].Name_Test, "Flora");
    EXPECT_EQ(p.frame.TubeCount, 192);
    EXPECT_EQ(p.frame.TubeName[4], "Sample with blanks");
    EXPECT_EQ(p.frame.PointsCount, 5);
    EXPECT_EQ(p.run.RunRaw, sample.Run.RunRaw);
    EXPECT_GT(p.run.RunFluor[0], 0.0);
    // The fluorescence is worked out from the raw values during the load, and the working copy
    // starts out equal to it.
    EXPECT_EQ(p.run.RunFluorWork, p.run.RunFluor);
    EXPECT_TRUE(p.state.Sealed);
    EXPECT_TRUE(p.state.Snapshot.Valid);
    EXPECT_EQ(p.state.ResultFileName, good.string());
    EXPECT_EQ(p.forms.size(), 2u);

    const std::string bytesBefore = BuildResultFileBytes(SavingSource(sample)).bytes;
    const auto bad = dir / "bad.192";
    // The damaged file is an intact one cut off before $MultiChannel, with a broken device section
    // put in its place. Everything ahead of the damage reads correctly, so a loader that wrote
    // into the tables while reading would already have changed them when the error appears.
    test::WriteFileBytes(bad, bytesBefore.substr(0, bytesBefore.find("$MultiChannel")) + "$Device Wren:$  (X)\r\n 1 2\r\n");
    const auto rawBefore = p.run.RunRaw;
    const LoadOutcome failed = LoadResultFile(RequestFor(bad), p.Targets());
    EXPECT_EQ(failed.status, LoadOutcome::Status::Failed);
    // The problem text has to give the file name and the line, so that a user can find the damage.
    EXPECT_NE(failed.Problem.find("bad.192, line"), std::string::npos) << failed.Problem;
    EXPECT_EQ(p.run.RunRaw, rawBefore);
    EXPECT_EQ(p.count, sample.CountTest);
    EXPECT_EQ(p.state.ResultFileName, good.string());
    EXPECT_EQ(p.frame.TubeCount, 192);

    EXPECT_EQ(LoadResultFile(RequestFor(dir / "missing.r96"), p.Targets()).status, LoadOutcome::Status::FileAbsent);
    const auto newer = dir / "newer.r96";
    // The version line is enough for a refusal. The status differs from Failed, and the version
    // found is passed on so that the caller can name it.
    test::WriteFileBytes(newer, "$Version:$ 9.10 9.1.0.0\r\n");
    const LoadOutcome refused = LoadResultFile(RequestFor(newer), p.Targets());
    EXPECT_EQ(refused.status, LoadOutcome::Status::NewerVersion);
    EXPECT_DOUBLE_EQ(refused.NewerVersion, 9.1);
}

// One record list is shared by all the loads through targets.MedicInfo, so each step sees what the
// step before it left. The sequence is filled, emptied, filled again and then kept through a
// failed load.
TEST(ResultLoad, ThePatientRecordsAreTheFilesOwn) {
    test::TempDir dir;
    MedicInfoList records;
    Program p;
    LoadTargets targets = p.Targets();
    targets.MedicInfo = &records;
    // Writes a complete sample file around the given sample information and loads it, so the four
    // steps differ in that section alone.
    const auto load = [&](const std::string& sampleInfo, const std::string& name) {
        test::SampleRun sample = MakeSampleRun(0);
        sample.Content.SampleInfoText = sampleInfo;
        test::WriteFileBytes(dir / name, BuildResultFileBytes(SavingSource(sample)).bytes);
        return LoadResultFile(RequestFor(dir / name), targets);
    };
    ASSERT_TRUE(load("<report><sample id_Test=\"1\" name=\"S1\" patient=\"Петров\" Results_Analysis=\"+\"/></report>", "a.r96").Ok());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].patient, "Петров");
    EXPECT_EQ(records[0].id_Test, 1);
    // A file without sample information brings no records: none of the run before are kept.
    ASSERT_TRUE(load("", "b.r96").Ok());
    EXPECT_TRUE(records.empty());
    // A damaged section stops the load; the records loaded before stay.
    ASSERT_TRUE(load("<report><sample name=\"S2\"/></report>", "c.r96").Ok());
    // The sample element is not closed before the report element ends. The XML is therefore not
    // well formed, and the problem text must name the section.
    const LoadOutcome failed = load("<report><sample name=\"S3\"></report>", "d.r96");
    EXPECT_EQ(failed.status, LoadOutcome::Status::Failed);
    EXPECT_NE(failed.Problem.find("sample information"), std::string::npos) << failed.Problem;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "S2");
}

TEST(ResultSave, AFailedSaveKeepsTheOldFileAndTheUnsavedState) {
    test::TempDir dir;
    const test::SampleRun sample = MakeSampleRun(0);
    const auto path = dir / "result.r96";
    Result_INFO snapshot;
    std::string last;
    int told = 0;
    struct Case {
        const char* what;
        std::filesystem::path target;
        std::function<SaveOutcome(const std::filesystem::path&)> save;
        const char* text;
    };
    // The snapshot, the last path and the counter are captured by reference, so both failing cases
    // and the final successful save work on the same state.
    const auto save = [&](const std::filesystem::path& target) {
        return SaveResultByUser(target, SavingSource(sample), last, snapshot, [&] { ++told; });
    };
    const std::vector<Case> cases = {
        // The parent of the target is a file: nothing can be written there.
        {"the folder is a file", path / "r.r96", save, kCreateProblemText},
        {"the write stops part-way", path,
         [&](const std::filesystem::path& target) {
             // The limit is a local object around this one save. It stops the write after 100
             // bytes and is gone again before the loop reads the file back or writes the next one.
             test::FileSizeLimit limit(100);
             return save(target);
         },
         kSaveProblemText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The state is set afresh for each case. Otherwise a change made by the first failure
        // could hide or imitate one made by the second.
        test::WriteFileBytes(path, "old bytes");
        snapshot.Valid = true;
        last = "before";
        told = 0;
        const SaveOutcome failed = c.save(c.target);
        EXPECT_FALSE(failed.ok);
        // rfind with position 0 tests whether the message starts with the expected text. The two
        // cases need different openings, as one fails when creating the file and the other while
        // writing it.
        EXPECT_EQ(failed.message.rfind(c.text, 0), 0u) << failed.message;
        EXPECT_NE(failed.message.find(c.target.filename().string()), std::string::npos) << failed.message;
        EXPECT_EQ(test::ReadFileBytes(path), "old bytes");
        EXPECT_TRUE(snapshot.Valid);
        EXPECT_EQ(last, "before");
        EXPECT_EQ(told, 0);
    }

    const SaveOutcome ok = SaveResultByUser(path, SavingSource(sample), last, snapshot, [&] { ++told; });
    ASSERT_TRUE(ok.ok) << ok.message;
    EXPECT_EQ(test::ReadFileBytes(path), BuildResultFileBytes(SavingSource(sample)).bytes);
    // A successful save clears the snapshot, records the path and calls the callback once: the
    // exact three things that had to stay untouched after a failure.
    EXPECT_FALSE(snapshot.Valid);
    EXPECT_EQ(last, path.string());
    EXPECT_EQ(told, 1);
    std::size_t files = 0;
    // Counts what is left in the folder. A single file shows that neither the interrupted write
    // nor the good one left a temporary file behind.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 1u);
}

TEST(ResultSave, NamesAndExtensions) {
    // tm_mon counts from 0 and tm_year from 1900, so this is 5 March 2024, 14:07.
    std::tm t{};
    t.tm_mday = 5;
    t.tm_mon = 2;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_year = 124;
    ResultNaming naming;
    // Without a template the month is a number with two digits. The day has no leading zero, while
    // the minute 7 is written as 07.
    EXPECT_EQ(ProposedResultName(naming, "/no/such.r96", "12", t), "ПЦР_5_03_14_07");
    naming.Template = true;
    naming.NumberTemplate = true;
    // The template form uses the caption, then the protocol number if that is wanted, then the
    // date with the month as a word. When caption and number are both left out, no underscore
    // stays at the front.
    EXPECT_EQ(ProposedResultName(naming, "", "12", t), "Protocol12_5_марта_14_07");
    naming.Caption = "";
    naming.NumberTemplate = false;
    EXPECT_EQ(ProposedResultName(naming, "", "12", t), "5_марта_14_07");
    // A foreign extension is kept and the device's is added after it; a name that already ends in
    // the right one is not changed.
    EXPECT_EQ(WithDeviceExtension("a.txt", 0), "a.txt.r96");
    EXPECT_EQ(WithDeviceExtension("a.384", 1), "a.384");
    EXPECT_TRUE(IsTemporaryResultPath("/tmp/abc_TMP_result.r96", "/tmp/abc"));
}

// Eleven paths go into a list that holds ten, so path 0 falls off the end. Adding path 6 again
// moves it to the front without making the list longer.
TEST(RecentResults, NewestFirstWithoutDoublesAtMostTen) {
    RecentResultList list;
    for (int k = 0; k < 11; ++k) list.Add("/r/" + std::to_string(k) + ".r96");
    EXPECT_EQ(list.Paths().size(), 10u);
    EXPECT_EQ(list.Paths().front(), "/r/10.r96");
    EXPECT_EQ(list.Paths().back(), "/r/1.r96");
    list.Add("/r/6.r96");
    EXPECT_EQ(list.Paths().front(), "/r/6.r96");
    EXPECT_EQ(list.Paths().size(), 10u);
    const auto paths = list.Paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/r/6.r96"), 1);
    // A "&" is part of a path: "R&D" and "RD" are two folders.
    list.Add("/R&D/7.r96");
    list.Add("/RD/7.r96");
    EXPECT_EQ(list.Paths()[0], "/RD/7.r96");
    EXPECT_EQ(list.Paths()[1], "/R&D/7.r96");
    list.Add("/R&D/7.r96");
    // Adding a path that stands second moves it to the front and pushes the other one back; the
    // two folders are still told apart.
    EXPECT_EQ(list.Paths()[0], "/R&D/7.r96");
    EXPECT_EQ(list.Paths()[1], "/RD/7.r96");
    EXPECT_EQ(std::count(list.Paths().begin(), list.Paths().end(), "/R&D/7.r96"), 1);
    EXPECT_EQ(list.Paths().size(), 10u);
}

// The text comes from another window, so it is checked before use. The file must exist and have a
// result extension; a path with a line break or of about 2000 characters is refused. Its content
// is not looked at here: a file holding a single "x" is accepted.
TEST(RecentResults, AReceivedPathMustNameAnExistingResultFile) {
    test::TempDir dir;
    const auto file = dir / "run.r48";
    test::WriteFileBytes(file, "x");
    test::WriteFileBytes(dir / "notes.txt", "x");
    EXPECT_EQ(AcceptHandOffPath(HandOffBlock(file.string())), file.string());
    EXPECT_FALSE(AcceptHandOffPath(HandOffBlock((dir / "notes.txt").string())));
    EXPECT_FALSE(AcceptHandOffPath(HandOffBlock((dir / "gone.r96").string())));
    EXPECT_FALSE(AcceptHandOffPath(HandOffBlock(dir.Path().string() + "/a\nb.r96")));
    EXPECT_FALSE(AcceptHandOffPath(std::string(2000, 'a') + ".r96"));
    EXPECT_FALSE(AcceptHandOffPath(""));
}

TEST(RecentResults, AnOpenedPathReachesTheOtherMainWindows) {
    // These three are declared before the windows whose handler uses them, so they are destroyed
    // after those windows.
    std::mutex m;
    std::condition_variable cv;
    std::string received;
    platform::MessageWindow other("TMainForm", "Lumora_PCR_other", [&](const platform::WindowMessage& msg) -> std::int64_t {
        if (msg.message != platform::WM_COPYDATA) return 0;
        std::lock_guard lock(m);
        received = msg.data;
        cv.notify_all();
        return 1;
    });
    // This window has the same class name as the receiving one. Its handle is passed to the
    // hand-off to mark the sender, and the result of 1 shows that the sender was not counted.
    platform::MessageWindow self("TMainForm", "Lumora_PCR_self", [](const platform::WindowMessage&) -> std::int64_t { return 0; });
    int saved = 0;
    EXPECT_EQ(HandOffOpenedResult("/data/Прогон.r96", self.Handle(), [&] { ++saved; }), 1);
    // The lock is taken after the hand-off, since the handler needs the same mutex to store the
    // text. The wait checks the text itself, so a message that arrived before the wait began is
    // not lost.
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return !received.empty(); }));
    EXPECT_EQ(received, HandOffBlock("/data/Прогон.r96"));
    EXPECT_EQ(saved, 1);
}

TEST(RecentResults, ProtocolChangeIsToldFromTheSnapshot) {
    const test::SampleRun run = MakeSampleRun(0);
    Result_INFO snap = TakeResultInfo(run.Content.Tubes, 96, run.Tests.Records(run.CountTest), run.CountTest, {});
    // The snapshot's Valid flag is not set yet, so there is nothing to compare with and the
    // protocol counts as unchanged.
    EXPECT_FALSE(IsProtocolChanged(snap, run.Content.Tubes, 96, false));
    // A changed mark stands for edits the file lacks, whatever became of the snapshot.
    EXPECT_TRUE(IsProtocolChanged(snap, run.Content.Tubes, 96, true));
    snap.Valid = true;
    EXPECT_FALSE(IsProtocolChanged(snap, run.Content.Tubes, 96, false));
    EXPECT_TRUE(IsProtocolChanged(snap, run.Content.Tubes, 96, true));
    // The edit is made on a copy and changes one tube name. With a valid snapshot, this single
    // difference is enough even though the changed mark is not set.
    ResultTubes edited = run.Content.Tubes;
    edited.Name[7] = "renamed";
    EXPECT_TRUE(IsProtocolChanged(snap, edited, 96, false));
}

TEST(CommandLineFollowUps, NoJobRunsAfterAFailedLoad) {
    int ran = 0;
    int exitCode = -1;
    FollowUpActions actions;
    // Each action counts its call and reports success in one expression, as the counter is above 0
    // after the increment. Close stores its code, so a test can see whether it was called at all.
    actions.SaveAs = [&](const std::string&) { return ++ran > 0; };
    actions.Convert = [&] { return ++ran > 0; };
    actions.ExportAfterOpen = [&] { return ++ran > 0; };
    actions.Close = [&](int code) { exitCode = code; };
    FollowUpRequest request{true, "/out.r96", true, true, true, false};
    // The load is passed as failed while the request asks for jobs. None of them may run on tables
    // that hold no new data, but Close must still be called with the failure code so that the
    // calling process learns of it.
    const FollowUpResult failed = RunCommandLineFollowUps(request, false, actions);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(exitCode, kJobFailedExitCode);
    EXPECT_EQ(failed.ExitCode, kJobFailedExitCode);

    request = FollowUpRequest{true, "/out.r96", false, false, true, false};
    // Here the load succeeded and the job itself fails, which must lead to the same exit code.
    actions.SaveAs = [&](const std::string&) { return false; };
    EXPECT_EQ(RunCommandLineFollowUps(request, true, actions).ExitCode, kJobFailedExitCode);
    request = FollowUpRequest{false, "", true, false, true, false};
    // The value -1 stands for "Close was not called", so the 0 checked below proves a call with
    // the success code.
    exitCode = -1;
    EXPECT_EQ(RunCommandLineFollowUps(request, true, actions).ExitCode, 0);
    EXPECT_EQ(exitCode, 0);
    // Without jobs a failed load leaves the window open.
    request = FollowUpRequest{};
    exitCode = -1;
    EXPECT_FALSE(RunCommandLineFollowUps(request, false, actions).Closed);
    EXPECT_EQ(exitCode, -1);
}

}  // namespace
}  // namespace lumora
