/*
 * Checks where settings, runtime files and application data live, and how installed data files are
 * copied into the user's application folder. The seeding tests point LUMORA_DATA_DIR at a
 * temporary folder, which plays the installed data, and unset it at the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "platform/paths.h"
#include "support/test_support.h"

namespace lumora::platform {
namespace {

TEST(Paths, SettingsRootFollowsEnvironment) {
    // LUMORA_ROOT must be set for the test run, as a path cannot be built from the null pointer
    // getenv would return.
    EXPECT_EQ(SettingsRoot(), std::filesystem::path(std::getenv("LUMORA_ROOT")));
}

TEST(Paths, RuntimeDirIsPrivate) {
    const auto dir = RuntimeDir();
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Paths, SeedCopiesMissingFilesOnly) {
    test::TempDir data;
    test::WriteFileBytes(data / "a.txt", "A");
    test::WriteFileBytes(data / "sub" / "b.txt", "B");
    setenv("LUMORA_DATA_DIR", data.Path().c_str(), 1);
    const auto app = DefaultApplicationDir();
    // Placed before seeding, so the file already exists when the copy runs and must survive it.
    test::WriteFileBytes(app / "a.txt", "user change");
    EXPECT_EQ(SeedApplicationDir(), app);
    EXPECT_EQ(test::ReadFileBytes(app / "a.txt"), "user change");
    EXPECT_EQ(test::ReadFileBytes(app / "sub" / "b.txt"), "B");
    unsetenv("LUMORA_DATA_DIR");
}

TEST(Paths, SeedFollowsANewerInstallUnlessTheUserChangedTheFile) {
    test::TempDir data;
    test::WriteFileBytes(data / "lang.eng", "v1");
    test::WriteFileBytes(data / "mine.txt", "v1");
    setenv("LUMORA_DATA_DIR", data.Path().c_str(), 1);
    const auto app = SeedApplicationDir();
    EXPECT_EQ(test::ReadFileBytes(app / "lang.eng"), "v1");
    test::WriteFileBytes(app / "mine.txt", "edited by the user");
    test::WriteFileBytes(data / "lang.eng", "v2");
    test::WriteFileBytes(data / "mine.txt", "v2");
    // The second run has to tell the copies apart. lang.eng is still the v1 that was seeded and
    // moves to v2; mine.txt no longer matches what was seeded and stays.
    SeedApplicationDir();
    EXPECT_EQ(test::ReadFileBytes(app / "lang.eng"), "v2");
    EXPECT_EQ(test::ReadFileBytes(app / "mine.txt"), "edited by the user");
    unsetenv("LUMORA_DATA_DIR");
}

TEST(Paths, JoinAcceptsBackslashNames) {
    // The leading backslash must not make the name absolute, or joining would discard /x/app.
    EXPECT_EQ(JoinAppPath("/x/app", "\\My_Program.dat"), std::filesystem::path("/x/app/My_Program.dat"));
    EXPECT_EQ(JoinAppPath("/x/app", "\\Forms\\a.fr3"), std::filesystem::path("/x/app/Forms/a.fr3"));
}

}  // namespace
}  // namespace lumora::platform
