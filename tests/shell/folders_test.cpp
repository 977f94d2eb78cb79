/*
 * Checks the removal of a folder tree and the lookup of special folders. DeleteFolder answers with
 * 0 or an errno value, and the disk is looked at afterwards to see what went and what stayed. The
 * lookup test points HOME at a temporary folder and puts the variable back at its end.
 */
#include "shell/folders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace lumora {
namespace {

TEST(Folders, DeleteFolderRemovesTheWholeTree) {
    test::TempDir dir;
    const fs::path folder = dir / "LM_TEMP";
    test::WriteFileBytes(folder / "a.txt", "a");
    test::WriteFileBytes(folder / "sub" / "deeper" / "b.bin", "b");
    // A read-only file deep in the tree must not stop the removal.
    fs::permissions(folder / "sub" / "deeper" / "b.bin", fs::perms::owner_read);
    EXPECT_EQ(DeleteFolder(folder), 0);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(dir.Path()));
}

TEST(Folders, DeleteFolderReportsFailures) {
    test::TempDir dir;
    EXPECT_EQ(DeleteFolder(dir / "missing"), ENOENT);
    EXPECT_EQ(DeleteFolder(""), EINVAL);
}

TEST(Folders, DeleteFolderRemovesALinkButNotItsTarget) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "target" / "keep.txt", "keep");
    fs::create_directory_symlink(dir / "target", dir / "link");
    EXPECT_EQ(DeleteFolder(dir / "link"), 0);
    // symlink_status looks at the link itself; a plain exists would follow it and call a dangling
    // link absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "link")));
    EXPECT_TRUE(fs::exists(dir / "target" / "keep.txt"));
}

TEST(Folders, SpecialFolders) {
    test::TempDir home;
    const char* savedHome = std::getenv("HOME");
    // Copied before setenv, which may invalidate the pointer from getenv; afterwards savedHome
    // only tells whether HOME was set.
    const std::string saved = savedHome ? savedHome : "";
    setenv("HOME", home.Path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    fs::create_directories(home / "Рабочий стол");
    fs::create_directories(home / ".config");
    test::WriteFileBytes(home / ".config" / "user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n");

    EXPECT_EQ(SpecialFolderPath(kSpecialFolderDesktop), home / "Рабочий стол");
    EXPECT_EQ(SpecialFolderPath(kSpecialFolderProfile), home.Path());
    EXPECT_EQ(SpecialFolderPath(kSpecialFolderAppData), home / ".config");
    // user-dirs.dirs has no entry for this folder and home/Documents does not exist yet; once
    // created, that folder is the answer.
    EXPECT_FALSE(SpecialFolderPath(kSpecialFolderDocuments));
    fs::create_directories(home / "Documents");
    EXPECT_EQ(SpecialFolderPath(kSpecialFolderDocuments), home / "Documents");
    EXPECT_FALSE(SpecialFolderPath(12345));
    EXPECT_FALSE(SpecialFolderPath(kSpecialFolderNone));

    if (savedHome) {
        setenv("HOME", saved.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}

}  // namespace
}  // namespace lumora
