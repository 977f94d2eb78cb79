/*
 * Checks how a version is found for a file, put into text or a number, and compared. The running
 * program's own file and the suite's files in given folders must yield the build version, while
 * other paths yield an empty text or zero. Two ways of ranking are covered: a weighted number, in
 * which different versions can tie, and a comparison part by part.
 */
#include "shell/file_version.h"

#include <gtest/gtest.h>

#include "platform/version_constants.h"
#include "support/test_support.h"

namespace lumora {
namespace {

TEST(FileVersion, FormatVersionText) {
    const FileVersion version{1, 2, 3, 4, 0};
    EXPECT_EQ(FormatVersionText(version, true), "1.2");
    EXPECT_EQ(FormatVersionText(version, false), "1.2.3.4");
}

TEST(FileVersion, TheProgramsOwnFileHasTheBuildVersion) {
    const std::string full = std::to_string(platform::kVersionMajor) + "." + std::to_string(platform::kVersionMinor) +
                             "." + std::to_string(platform::kVersionRelease) + "." +
                             std::to_string(platform::kVersionBuild);
    EXPECT_EQ(GetFileVersionText("/proc/self/exe", false), full);
    EXPECT_EQ(GetFileVersionText("/proc/self/exe", false), platform::kVersionText);
    // Starts at a value the call has to overwrite, so the flags check below cannot pass on a
    // leftover.
    unsigned flags = 12345;
    const double number = GetFileVersionNumber("/proc/self/exe", flags);
    EXPECT_DOUBLE_EQ(number, std::stod(GetFileVersionText("/proc/self/exe", true)));
    EXPECT_EQ(flags, platform::kProgramFileFlags);
}

TEST(FileVersion, OtherFilesHaveNone) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "Zentrivo", "not ours");
    test::WriteFileBytes(dir / "notes.txt", "text");
    for (const auto& file : {dir / "Zentrivo", dir / "notes.txt", dir / "missing", dir.Path()}) {
        EXPECT_EQ(GetFileVersionText(file, true), "") << file;
        unsigned flags = 7;
        EXPECT_EQ(GetFileVersionNumber(file, flags), 0.0) << file;
        // Without a version the flags stay as the caller set them.
        EXPECT_EQ(flags, 7u);
    }
}

TEST(FileVersion, TheSuitesFilesInItsFoldersHaveTheBuildVersion) {
    test::TempDir suite;
    test::TempDir elsewhere;
    for (const char* name : {"Zentrivo", "libSkelvane.so", "README"}) {
        test::WriteFileBytes(suite / name, "x");
        test::WriteFileBytes(elsewhere / name, "x");
    }
    const std::filesystem::path folders[] = {suite.Path()};
    // The same names and bytes lie in both folders, so the folder list alone decides. ASSERT stops
    // the test before the next line dereferences an empty result.
    ASSERT_TRUE(ReadFileVersion(suite / "Zentrivo", folders));
    EXPECT_EQ(FormatVersionText(*ReadFileVersion(suite / "Zentrivo", folders), false), platform::kVersionText);
    EXPECT_TRUE(ReadFileVersion(suite / "libSkelvane.so", folders));
    EXPECT_FALSE(ReadFileVersion(suite / "README", folders));
    EXPECT_FALSE(ReadFileVersion(elsewhere / "Zentrivo", folders));
}

TEST(FileVersion, VersionToNumber) {
    const std::pair<const char*, int> cases[] = {
        {"8.2.1.5", 8215}, {"1.12.0.0", 2200}, {"8.3", 8333}, {"1.0.0.0", 1000}, {"7.3.2.0", 7320},
        {"", -1111},       {"8", 8888},        {"8.x.1.2", 7912}, {"7.10.0.0", 8000}, {"8.0.0.0", 8000},
    };
    for (const auto& [text, number] : cases) EXPECT_EQ(VersionToNumber(text), number) << text;
}

TEST(FileVersion, CompareVersionTextsGoesByParts) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Missing parts count as zero here, unlike in VersionToNumber, and 7.10 sorts below 8.0.
    const Case cases[] = {
        {"7.10.0.0", "8.0.0.0", -1}, {"8.0.0.0", "7.10.0.0", 1}, {"8.3", "8.3.0.0", 0},  {"8.3.0.1", "8.3", 1},
        {"8.10.0.0", "8.9.0.0", 1},  {"1.2.3.4", "1.2.3.4", 0},  {"", "0.0.0.0", 0},     {"8.2.10.0", "8.2.9.9", 1},
    };
    for (const auto& c : cases) {
        const int result = CompareVersionTexts(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

}  // namespace
}  // namespace lumora
