/*
 * Checks the INI reader at two levels: ProfileFile, which parses bytes or follows one file through
 * Refresh, and the shared ProfileCache, which reads by path. Files hold code page 1251 while names
 * and values come back as UTF-8, so the tests encode their input with ToCp1251. The cache is a
 * single instance for the process; the tests stay apart by using paths in their own temporary
 * folders. Cache behaviour is shown by changing the bytes and the modification time separately.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/ini_profile.h"
#include "support/test_support.h"

namespace lumora::platform {
namespace {

using Lines = std::vector<std::string>;

TEST(IniProfile, ReadingRules) {
    ProfileFile p;
    p.Parse(ToCp1251(
        "key=before any section\r\n"
        "[MainForm]\r\n"
        "  Label1 =  lbl  Текст  \r\n"
        "label1=second occurrence\r\n"
        "Btn=btn a=b\r\n"
        "; comment=1\r\n"
        "NoValue\r\n"
        "Quoted=\"  in quotes  \"\r\n"
        "Single='x'\r\n"
        "Unbalanced=\"x'\r\n"
        "[broken header\r\n"
        "[ MainForm_msg ] trailing\r\n"
        "Msg=Файл\\r\\nне найден\r\n"
        "[mainform]\r\n"
        "Label1=from the second section\r\n"
        "Extra=only here\r\n"));
    // Keys come in file order with the spelling of their first occurrence, so the second label1
    // adds nothing. The comment line is left out, a line without "=" is a key, and a header
    // without its closing bracket counts as such a line and does not end the section. Keys of the
    // later [mainform] do not appear, because the first section of a name is the one used.
    EXPECT_EQ(p.SectionKeys("MAINFORM"), (Lines{"Label1", "Btn", "NoValue", "Quoted", "Single", "Unbalanced",
                                                "[broken header"}));
    EXPECT_EQ(p.Read("mainform", "LABEL1"), "lbl  Текст");
    EXPECT_EQ(p.Read("MainForm", "Btn"), "btn a=b");
    EXPECT_EQ(p.Read("MainForm", "NoValue"), "");
    EXPECT_EQ(p.Read("MainForm", "Quoted"), "  in quotes  ");
    EXPECT_EQ(p.Read("MainForm", "Single"), "x");
    // Quotes are removed only as a matching pair, so a value that opens with one kind and ends
    // with the other stays as written.
    EXPECT_EQ(p.Read("MainForm", "Unbalanced"), "\"x'");
    EXPECT_EQ(p.Read("MainForm", "; comment"), std::nullopt);
    EXPECT_EQ(p.Read("MainForm", "Extra"), std::nullopt);
    // The backslash sequences come back as typed; turning them into line breaks is not done by the
    // read.
    EXPECT_EQ(p.Read("MainForm_msg", "msg"), "Файл\\r\\nне найден");
    EXPECT_EQ(p.Read("", "key"), std::nullopt);
    EXPECT_TRUE(p.SectionExists("MAINFORM_MSG"));
    EXPECT_FALSE(p.SectionExists("Other"));
    EXPECT_EQ(p.ReadString("Other", "x", "default"), "default");
}

// The limit counts bytes of the file, not of the returned UTF-8. Ж takes one byte in the file and
// two in UTF-8, so the 3000 letters are cut to 2047 and come back as 4094 bytes. The enclosing
// quotes do not count: 2049 bytes between "=" and the line end still give all 2047 letters.
TEST(IniProfile, ValuesAreCutTo2047BytesOfTheFile) {
    const std::string cyr = ToCp1251("Ж");
    std::string longValue;
    for (int i = 0; i < 3000; ++i) longValue += cyr;
    ProfileFile p;
    p.Parse("[s]\r\nlong=" + longValue + "\r\nexact=" + std::string(2047, 'e') + "\r\nquoted=\"" +
            std::string(2047, 'q') + "\"\r\n");
    const std::optional<std::string> value = p.Read("s", "long");
    ASSERT_TRUE(value);
    // Encoding the value back allows a comparison in file bytes, where the cut was made.
    EXPECT_EQ(ToCp1251(*value), longValue.substr(0, ProfileValueMaxBytes));
    EXPECT_EQ(p.Read("s", "exact"), std::string(2047, 'e'));
    EXPECT_EQ(p.Read("s", "quoted"), std::string(2047, 'q'));
}

TEST(IniProfile, RefreshFollowsTheFile) {
    test::TempDir dir;
    const auto file = dir / "lang.eng";
    ProfileFile p;
    EXPECT_FALSE(p.Refresh(file));
    EXPECT_FALSE(p.Exists());
    WriteFileAtomically(file, "[s]\r\nk=1\r\n");
    EXPECT_TRUE(p.Refresh(file));
    EXPECT_EQ(p.Read("s", "k"), "1");
    WriteFileAtomically(file, "[s]\r\nk=22\r\n");
    EXPECT_TRUE(p.Refresh(file));
    EXPECT_EQ(p.Read("s", "k"), "22");
    std::filesystem::remove(file);
    EXPECT_FALSE(p.Refresh(file));
    // Once the file is gone, the values read earlier must go too and not linger from the last good
    // read.
    EXPECT_EQ(p.Read("s", "k"), std::nullopt);
}

// Rewrites the file in place with bytes of the same size and puts its modification time
// back, so that only a read of the disk could see the new bytes.
void RewriteKeepingStamp(const std::filesystem::path& file, const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    test::WriteFileBytes(file, bytes);
    // The order is fixed by utimensat: access time first, modification time second.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    // Confirms to the nanosecond that the old time is back; otherwise the cache test could see a
    // reread for the wrong reason. A failed assertion here leaves this helper only, and the
    // calling test goes on.
    ASSERT_EQ(StatFile(file)->mtimeNs,
              static_cast<long long>(before.st_mtim.tv_sec) * 1000000000LL + before.st_mtim.tv_nsec);
}

TEST(IniProfile, CacheReadsAnUnchangedFileOnlyOnce) {
    test::TempDir dir;
    const auto file = dir / "language_96_test.eng";
    test::WriteFileBytes(file, "[Common_msg]\r\nk=1\r\n");
    ProfileCache& cache = ProfileCache::Instance();
    EXPECT_EQ(cache.Read(file, "common_msg", "K"), "1");
    RewriteKeepingStamp(file, "[Common_msg]\r\nk=2\r\n");
    // The disk now says 2, so the old 1 proves that the answer came from memory.
    EXPECT_EQ(cache.Read(file, "Common_msg", "k"), "1");
    // The first entry sets the access time to now, the second sets the modification time to 12345
    // seconds after the epoch. That is older than before, so the cache must react to a different
    // time and not just to a later one.
    const struct timespec later[2] = {{0, UTIME_NOW}, {12345, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
    EXPECT_EQ(cache.Read(file, "Common_msg", "k"), "2");
    EXPECT_EQ(cache.SectionKeys(file, "COMMON_MSG"), (Lines{"k"}));
    EXPECT_TRUE(cache.FileExists(file));
    EXPECT_FALSE(cache.FileExists(dir / "other.eng"));
}

// Four readers query the cache while the file is replaced 200 times. Each version holds exactly
// one digit, so a missing value, another length or another character means that a reader saw a
// half-finished state. Readers count such cases in an atomic, and the main thread judges the sum
// after joining them.
TEST(IniProfile, CacheServesThreadsWhileTheFileIsReplaced) {
    test::TempDir dir;
    const auto file = dir / "shared.ini";
    WriteFileAtomically(file, "[s]\r\nk=0\r\n");
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                const std::optional<std::string> v = ProfileCache::Instance().Read(file, "S", "K");
                if (!v || v->size() != 1 || (*v)[0] < '0' || (*v)[0] > '9') ++bad;
            }
        });
    }
    for (int i = 1; i <= 200; ++i) WriteFileAtomically(file, "[s]\r\nk=" + std::to_string(i % 10) + "\r\n");
    stop = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(bad.load(), 0);
    // The last write has i = 200, and 200 % 10 is 0. The one before it wrote 9, so a stale entry
    // would show here.
    EXPECT_EQ(ProfileCache::Instance().Read(file, "s", "k"), "0");
}

}  // namespace
}  // namespace lumora::platform
