// A real Zentrivo process given a damaged result file without message boxes: it ends by itself
// and says so by its exit code.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>

#include "analysable_run.h"
#include "app/ui_helpers.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "shell/preferences_registry.h"
#include "support/test_support.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;

TEST(ResultFileProcess, ADamagedFileWithoutMessagesEndsTheProgramWithAFailure) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    test::UseBuildTree();
    platform::SeedApplicationDir();
    platform::Registry registry;
    ASSERT_TRUE(ReadPreferences(registry).ok);
    test::TempDir dir;
    const std::string bytes = test::AnalysableResultFileBytes();
    const std::string damaged = (dir / "damaged.r96").string();
    test::WriteFileBytes(damaged, test::DamagedResultFileBytes(bytes));
    const auto code = test::RunZentrivo({damaged, "/NoMessages"});
    ASSERT_TRUE(code) << "the program did not end";
    EXPECT_NE(*code, 0);

    // The sound file with "/Exit" ends with success once it is loaded and analysed.
    const std::string sound = (dir / "sound.r96").string();
    test::WriteFileBytes(sound, bytes);
    const auto ok = test::RunZentrivo({sound, "/Exit", "/NoMessages"});
    ASSERT_TRUE(ok) << "the program did not end";
    EXPECT_EQ(*ok, 0);
}

}  // namespace
}  // namespace lumora
