// A window with unsaved analysis edits that gets SIGTERM (a logout): nobody answers its close
// questions, so each is answered No and the log says which, and the edits are kept in a recovery
// copy in the settings root, the user's alone, whose name the log gives and the next start tells.
// The window is a second process of this test program, with the program's own signal path.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysable_run.h"
#include "app/main_form_fixture.h"
#include "app/program_state.h"
#include "app/ui_helpers.h"
#include "app/zentrivo/main_form.h"
#include "platform/process.h"
#include "platform/termination_signals.h"
#include "resultfile/load_procedure.h"
#include "resultfile/result_file_reader.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "support/test_support.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {
namespace {

constexpr const char* kRecoveryChildVariable = "LUMORA_RECOVERY_CHILD";
constexpr const char* kRecoveryFileVariable = "LUMORA_RECOVERY_FILE";
constexpr const char* kRenamed = "Renamed before the logout";

std::vector<std::string>& Logged() {
    static std::vector<std::string> lines;
    return lines;
}

void KeepLogged(QtMsgType, const QMessageLogContext&, const QString& text) {
    Logged().push_back(text.toStdString());
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
}

bool LoggedLine(const std::string& part) {
    for (const std::string& line : Logged())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// The window: its open run renamed in a tube and not saved, then the signal.
TEST(EndBySignalRecovery, WindowWithUnsavedEditsGetsTheSignal) {
    if (!std::getenv(kRecoveryChildVariable)) GTEST_SKIP() << "started by TheUnsavedAnalysisIsKeptAndEveryNoLogged only";
    test::ResetProgramState();
    test::PrepareProgramFolder();
    const std::string file = std::getenv(kRecoveryFileVariable);
    auto form = ShowMainWindow({"archive"});
    ASSERT_FALSE(::testing::Test::HasFailure()) << "the window was not made or not shown";
    TAnalysisPCR& frame = *form->AnalysisPCR1;
    frame.ShowMessage = [](QMessageBox::Icon, const QString&, const QString&) {};
    frame.ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(file); };
    frame.Open_Result->click();
    ASSERT_TRUE(frame.LastLoadOk());
    frame.Data.TubeName[0] = kRenamed;
    ASSERT_TRUE(frame.IsProtocolChanged());

    qInstallMessageHandler(KeepLogged);
    const int signalFd = platform::TerminationSignalFd();
    ASSERT_GE(signalFd, 0);
    QSocketNotifier ending(signalFd, QSocketNotifier::Read);
    TMainForm* window = form.get();
    QObject::connect(&ending, &QSocketNotifier::activated, window, [window] {
        platform::TakeTerminationSignal();
        window->EndBySignal();
    });
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_TRUE(test::WaitUntil([&] { return form->Released(); }, 60000));
    qInstallMessageHandler(nullptr);

    const std::string question = GetMessageText(std::string_view("MainForm"), "ChangePreRes_str", MainForm().LanguageFile);
    ASSERT_FALSE(question.empty());
    EXPECT_TRUE(LoggedLine("\"" + question + "\" answered No")) << ::testing::PrintToString(Logged());
    EXPECT_TRUE(LoggedLine("the unsaved analysis is kept in ")) << ::testing::PrintToString(Logged());
    form.reset();
}

TEST(EndBySignalRecovery, TheUnsavedAnalysisIsKeptAndEveryNoLogged) {
    if (std::getenv(kRecoveryChildVariable)) GTEST_SKIP();
    test::TempDir dir;
    test::TempDir tmp;
    // A run whose file name is as long as a folder entry takes, with characters of two bytes.
    std::string name;
    while (name.size() < 236) name += "Пациент ";
    const std::filesystem::path file = dir / (name + ".r96");
    const std::string bytes = test::AnalysableResultFileBytes();
    test::WriteFileBytes(file, bytes);
    const std::filesystem::path root = std::getenv("LUMORA_ROOT");

    const char* saved = std::getenv("TMPDIR");
    const std::string savedTmp = saved ? saved : "";
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    setenv(kRecoveryChildVariable, "1", 1);
    setenv(kRecoveryFileVariable, file.c_str(), 1);
    setenv(test::kSharedRootVariable, root.c_str(), 1);
    // The window's process makes its files under a umask that lets everybody read them.
    const mode_t savedMask = ::umask(0);
    const platform::ProcessStart child = platform::StartProgram(
        std::filesystem::read_symlink("/proc/self/exe"), {"--gtest_filter=EndBySignalRecovery.WindowWithUnsavedEditsGetsTheSignal"});
    ::umask(savedMask);
    unsetenv(kRecoveryChildVariable);
    unsetenv(kRecoveryFileVariable);
    unsetenv(test::kSharedRootVariable);
    if (saved) setenv("TMPDIR", savedTmp.c_str(), 1);
    else unsetenv("TMPDIR");
    ASSERT_TRUE(child.Ok()) << child.error;
    const auto code = platform::WaitForProgram(child.pid, std::chrono::seconds(120));
    if (!code) ::kill(child.pid, SIGKILL);
    ASSERT_TRUE(code) << "the window did not end";
    EXPECT_EQ(*code, 0) << "the window's test failed or the window crashed";

    // The copy in the recovery folder of the settings root, the user's alone, with the edit; the
    // run's own file as it was; nothing left in the temporary folder.
    const std::filesystem::path folder = root / "recovery";
    std::vector<std::filesystem::path> copies;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find("-" + std::to_string(child.pid) + "-") != std::string::npos)
            copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u);
    const std::filesystem::path copy = copies[0];
    EXPECT_EQ(copy.extension(), ".r96");
    EXPECT_NE(copy.filename().string().find("Пациент"), std::string::npos) << copy;
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ResultReadOptions options;
    options.DeviceType = 0;
    const LoadedResultFile kept = ReadResultFileBytes(test::ReadFileBytes(copy), options);
    EXPECT_EQ(kept.Content.Tubes.Name[0], kRenamed);
    EXPECT_EQ(kept.Counts.PointsCount, 40);
    EXPECT_EQ(test::ReadFileBytes(file), bytes);
    const std::string own = "lumora-" + std::to_string(child.pid) + "-";
    for (const auto& entry : std::filesystem::directory_iterator(tmp.Path()))
        EXPECT_NE(entry.path().filename().string().rfind(own, 0), 0u) << "left behind: " << entry.path();

    // The next start names the copy with its folder, once.
    test::ResetProgramState();
    test::PrepareProgramFolder();
    std::string told;
    test::AnswerNextModal(&told);
    auto next = ShowMainWindow({"archive"});
    ASSERT_TRUE(test::WaitUntil([&] { return !told.empty(); }));
    EXPECT_NE(told.find(copy.string()), std::string::npos) << told;
    next->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    next->close();
    next.reset();
    Logged().clear();
    qInstallMessageHandler(KeepLogged);
    auto again = ShowMainWindow({"archive", "/NoMessages"});
    qInstallMessageHandler(nullptr);
    EXPECT_FALSE(LoggedLine(copy.filename().string())) << ::testing::PrintToString(Logged());
    again->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    again->close();
}

}  // namespace
}  // namespace lumora
