/*
 * Checks the order of questions and actions when a main window closes, and the file work that goes
 * with it. RunCloseQuestions takes a CloseState and calls back into CloseActions; the recording
 * implementation here writes down each call and gives prepared answers, so a test compares the
 * entire sequence with one list. A true result lets the window close, a false one keeps it open.
 * The last test runs the manifest and temporary-file functions on a real directory.
 */
#include <gtest/gtest.h>

#include "platform/file_io.h"
#include "shell/close_sequence.h"
#include "support/test_support.h"

namespace lumora {
namespace {

// Records every call in order; the answers are given per question.
class RecordingActions : public CloseActions {
public:
    // The default answers are No and the saves succeed, so a test sets only what its case depends
    // on.
    CloseAnswer run = CloseAnswer::No, analysis = CloseAnswer::No, preferences = CloseAnswer::No;
    bool programListSaves = true;
    bool analysisSaves = true;
    std::vector<std::string> calls;

    void SetStatusTimer(bool on) override { calls.push_back(on ? "timer on" : "timer off"); }
    CloseAnswer AskRunningProgram() override { calls.push_back("ask run"); return run; }
    void StopShowMessageTimer() override { calls.push_back("message timer off"); }
    void SendDeviceCommand(const std::string& command, int target) override {
        // Command and target are joined by a space, so "send XSP 0 3" is the command "XSP 0" for
        // target 3.
        calls.push_back("send " + command + " " + std::to_string(target));
    }
    void FinishRunResultFile() override { calls.push_back("finish result"); }
    void NoteSwitchOffRunFile() override { calls.push_back("note run file"); }
    void ReportResultFileErrors() override { calls.push_back("report file errors"); }
    bool SaveProgramList() override { calls.push_back("save programs"); return programListSaves; }
    void ShowProgramListWriteError() override { calls.push_back("programs error"); }
    CloseAnswer AskUnsavedAnalysis() override { calls.push_back("ask analysis"); return analysis; }
    void ClearAnalysisChanged() override { calls.push_back("clear changed"); }
    bool SaveAnalysisResult() override {
        // The attempt is recorded before the result is returned, so a failed save shows up in the
        // list too.
        calls.push_back("save analysis");
        return analysisSaves;
    }
    CloseAnswer AskChangedPreferences() override { calls.push_back("ask preferences"); return preferences; }
    void WritePreferences() override { calls.push_back("write preferences"); }
    void UpdateManifest(int styleXp) override { calls.push_back("manifest " + std::to_string(styleXp)); }
};

using Calls = std::vector<std::string>;

// The state of a window whose program is running on the instrument; the other fields keep their
// defaults, and a test changes its own copy.
CloseState Running() {
    CloseState s;
    s.DeviceState = 1;
    s.RunActive = true;
    return s;
}

TEST(CloseSequence, RunningProgramAnswers) {
    {
        RecordingActions a;
        a.run = CloseAnswer::Cancel;
        EXPECT_FALSE(RunCloseQuestions(Running(), a));
        // Cancel stops the sequence at once. The status timer, switched off before the first
        // question, is switched on again because the window goes on working.
        EXPECT_EQ(a.calls, (Calls{"timer off", "ask run", "timer on"}));
    }
    {
        RecordingActions a;
        a.run = CloseAnswer::No;
        EXPECT_TRUE(RunCloseQuestions(Running(), a));
        // No closes the window without sending the instrument anything, yet the result file is
        // still finished and its errors reported.
        EXPECT_EQ(a.calls, (Calls{"timer off", "ask run", "finish result", "report file errors", "save programs"}));
    }
    {
        RecordingActions a;
        a.run = CloseAnswer::Yes;
        EXPECT_TRUE(RunCloseQuestions(Running(), a));
        // Yes stops the message timer before the two commands go out, and the result file is
        // finished only after them.
        EXPECT_EQ(a.calls, (Calls{"timer off", "ask run", "message timer off", "send ST 3", "send XSP 0 3",
                                  "finish result", "report file errors", "save programs"}));
    }
    {
        RecordingActions a;
        a.run = CloseAnswer::Yes;
        CloseState s = Running();
        // For this device type the same two commands carry a leading plus sign and go to target
        // -1. They are entries 3 and 4 because "timer off", "ask run" and "message timer off" come
        // first.
        s.DeviceType = 2;
        EXPECT_TRUE(RunCloseQuestions(s, a));
        EXPECT_EQ(a.calls[3], "send +ST -1");
        EXPECT_EQ(a.calls[4], "send +XSP 0 -1");
    }
    {
        // The switch-off the operator confirmed closes without a question, the file finished and
        // nothing sent to the instrument.
        RecordingActions a;
        CloseState s = Running();
        s.SwitchOffConfirmed = true;
        EXPECT_TRUE(RunCloseQuestions(s, a));
        EXPECT_EQ(a.calls, (Calls{"timer off", "finish result", "report file errors", "note run file", "save programs"}));
    }
}

TEST(CloseSequence, UnsavedAnalysisAndPreferences) {
    // An opened run with unsaved analysis and changed preferences, but no running program, so the
    // run question is not asked. The blocks below share this state and copy it before changing a
    // field.
    CloseState s;
    s.RunOpened = true;
    s.ProtocolChanged = true;
    s.PreferencesChanged = true;
    s.StyleXpCurrent = 1;
    {
        RecordingActions a;
        a.analysis = CloseAnswer::Yes;
        a.preferences = CloseAnswer::Yes;
        // A program list that cannot be written is reported but does not stop the close: the
        // remaining questions are still asked and the result is true.
        a.programListSaves = false;
        EXPECT_TRUE(RunCloseQuestions(s, a));
        // The changed mark is cleared only after the save has succeeded, and the manifest follows
        // the preferences, with the value of StyleXpCurrent.
        EXPECT_EQ(a.calls, (Calls{"timer off", "save programs", "programs error", "ask analysis", "save analysis",
                                  "clear changed", "ask preferences", "write preferences", "manifest 1"}));
    }
    {
        RecordingActions a;
        a.analysis = CloseAnswer::Cancel;
        EXPECT_FALSE(RunCloseQuestions(s, a));
        EXPECT_EQ(a.calls.back(), "timer on");
    }
    for (const bool instrumentMode : {true, false}) {
        // Yes, and the result is not saved (dialog cancelled or write failed): the window stays
        // open with the changes, as after Cancel.
        RecordingActions a;
        a.analysis = CloseAnswer::Yes;
        a.analysisSaves = false;
        CloseState mode = s;
        mode.InstrumentMode = instrumentMode;
        EXPECT_FALSE(RunCloseQuestions(mode, a));
        Calls expected{"timer off", "save programs", "ask analysis", "save analysis"};
        // Only an instrument-mode window gets its status timer back. "clear changed" is missing in
        // both modes, so the changes still count as unsaved at the next close.
        if (instrumentMode) expected.push_back("timer on");
        EXPECT_EQ(a.calls, expected);
    }
    {
        // An archive-mode window cancelled at the preferences question leaves the timer off.
        RecordingActions a;
        a.preferences = CloseAnswer::Cancel;
        CloseState archive = s;
        archive.InstrumentMode = false;
        EXPECT_FALSE(RunCloseQuestions(archive, a));
        // Answering No to the analysis question clears the changed mark as well. The later Cancel
        // does not undo that, nor the saving of the program list.
        EXPECT_EQ(a.calls, (Calls{"timer off", "save programs", "ask analysis", "clear changed", "ask preferences"}));
    }
    {
        RecordingActions a;
        CloseState exporting = s;
        // Closing after an export skips the analysis question although the protocol is changed,
        // but still asks about preferences. With StyleXpCurrent at 0 the manifest step is left
        // out.
        exporting.ExitAfterExport = true;
        exporting.StyleXpCurrent = 0;
        a.preferences = CloseAnswer::Yes;
        EXPECT_TRUE(RunCloseQuestions(exporting, a));
        EXPECT_EQ(a.calls, (Calls{"timer off", "save programs", "ask preferences", "write preferences"}));
    }
}

TEST(CloseSequence, ManifestAndTemporaryFiles) {
    test::TempDir dir;
    const std::string app = dir.Path().string();
    test::WriteFileBytes(dir / "XP_manifest.txt", "manifest");
    // Style 1 creates the manifest beside the program from XP_manifest.txt, style 2 leaves one in
    // place, and style 0 removes it.
    EXPECT_TRUE(UpdateManifestFile(app, 1));
    EXPECT_EQ(test::ReadFileBytes(dir / "Zentrivo.exe.manifest"), "manifest");
    EXPECT_TRUE(UpdateManifestFile(app, 2));
    EXPECT_TRUE(std::filesystem::exists(dir / "Zentrivo.exe.manifest"));
    EXPECT_TRUE(UpdateManifestFile(app, 0));
    EXPECT_FALSE(std::filesystem::exists(dir / "Zentrivo.exe.manifest"));

    test::WriteFileBytes(dir / "p.xml", "x");
    test::WriteFileBytes(dir / "a_TMP_result.r96", "x");
    // The second path was never created: a file that is already gone must not disturb the
    // clean-up, and the caller's list is emptied all the same.
    std::vector<std::string> temps = {(dir / "a_TMP_result.r96").string(), (dir / "gone.r96").string()};
    DeleteTemporaryFiles((dir / "p.xml").string(), temps);
    EXPECT_TRUE(temps.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "p.xml"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a_TMP_result.r96"));
}

}  // namespace
}  // namespace lumora
