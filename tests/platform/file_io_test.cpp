/*
 * Checks how files are written, read and stamped on a real file system, each test in a temporary
 * folder of its own. Writes are judged by what remains afterwards: the bytes, the mode and the
 * number of directory entries, which gives away a leftover temporary file. Failures reach the
 * caller in three ways, and the tests keep them apart: a FileError that names the path, an empty
 * optional, or an errno value as the return. The umask and the file size limit belong to the whole
 * process, so they are changed for a short stretch and put back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "support/file_size_limit.h"
#include "support/test_support.h"

namespace lumora::platform {
namespace {

TEST(FileIo, AtomicWriteReplacesContentAndLeavesNoTempFile) {
    test::TempDir dir;
    const auto file = dir / "a.txt";
    WriteFileAtomically(file, "first");
    // The explicit length of 8 counts six letters, the NUL and the x. Without it the string would
    // end at the NUL, and the test would not show that binary content survives.
    WriteFileAtomically(file, std::string("second\0x", 8));
    EXPECT_EQ(ReadFileBytes(file), std::string("second\0x", 8));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
    // Counts everything in the folder, hidden names included, so a temporary file left beside
    // a.txt would make it 2.
    EXPECT_EQ(entries, 1);
}

// Gives the permission bits alone, without the file type. A failed stat gives 0, which matches
// none of the modes expected here, so a missing file fails the check.
unsigned ModeOf(const std::filesystem::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 0777) : 0u;
}

// A replaced file keeps its mode; a private one is 0600 whatever the umask and the mode of the
// file it replaces.
TEST(FileIo, AReplacedFileKeepsItsModeAndAPrivateOneIsTheOwnersAlone) {
    test::TempDir dir;
    // With an empty umask no permission bit is masked away, so a mode of 0600 can come only from
    // the write itself. The old mask is restored before the checks.
    const mode_t saved = ::umask(0);
    WriteFileAtomically(dir / "kept", "a");
    ::chmod((dir / "kept").c_str(), 0640);
    // This write must bring over 0640 from the file it replaces; a fresh file made with default
    // bits would lose the chmod.
    WriteFileAtomically(dir / "kept", "b");
    WritePrivateFileAtomically(dir / "private", "a");
    WriteFileAtomically(dir / "shared", "a");
    ::chmod((dir / "shared").c_str(), 0666);
    WritePrivateFileAtomically(dir / "shared", "b");
    ::umask(saved);
    EXPECT_EQ(ModeOf(dir / "kept"), 0640u);
    EXPECT_EQ(ModeOf(dir / "private"), 0600u);
    EXPECT_EQ(ModeOf(dir / "shared"), 0600u);
    EXPECT_EQ(test::ReadFileBytes(dir / "shared"), "b");
}

TEST(FileIo, FailedWriteKeepsOldFileAndNamesIt) {
    struct Case {
        const char* what;
        std::string target;  // inside the folder, beside or below the old file keep.txt
        std::function<void(const std::filesystem::path&)> write;
        bool nothingMade;  // reported as a file that could not be made at all
    };
    // The two failures happen at different stages. In the first, keep.txt is used as a folder, so
    // no file can be made and the error is a FileCreateError. In the second, the file is made but
    // its 14 bytes exceed the limit of 4, so a plain FileError is expected.
    const std::vector<Case> cases = {
        {"the folder is a file", "keep.txt/new.txt",
         [](const std::filesystem::path& file) { WriteFileAtomically(file, "new"); }, true},
        {"the write stops part-way", "keep.txt",
         [](const std::filesystem::path& file) {
             // The limit lives inside the lambda, so it ends when the exception leaves it and does
             // not affect the checks that follow.
             test::FileSizeLimit limit(4);
             WriteFileAtomically(file, "new and longer");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const auto old = dir / "keep.txt";
        WriteFileAtomically(old, "old");
        const auto target = dir / c.target;
        try {
            c.write(target);
            ADD_FAILURE() << "the write succeeded";
        } catch (const FileError& e) {
            // The message must name the file the caller asked for, not the temporary name used on
            // the way.
            EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
            EXPECT_EQ(dynamic_cast<const FileCreateError*>(&e) != nullptr, c.nothingMade) << e.what();
        }
        EXPECT_EQ(ReadFileBytes(old), "old");
        int entries = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
        // In both cases keep.txt is the single entry that may remain.
        EXPECT_EQ(entries, 1) << "a temporary file was left behind";
    }
}

// A new file shows only whole, never in place of another, and a write that stops part-way
// leaves nothing at all.
TEST(FileIo, ANewFileShowsWholeOrNotAtAllAndReplacesNone) {
    test::TempDir dir;
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // This function reports by return value: 0 for success, otherwise an errno code. It does not
    // throw in the cases below.
    EXPECT_EQ(WriteNewFileWhole(dir / "run.r96", "the whole run"), 0);
    EXPECT_EQ(ReadFileBytes(dir / "run.r96"), "the whole run");
    EXPECT_EQ(ModeOf(dir / "run.r96"), 0644u);
    EXPECT_EQ(WriteNewFileWhole(dir / "run.r96", "another run"), EEXIST);
    EXPECT_EQ(ReadFileBytes(dir / "run.r96"), "the whole run");
    {
        test::FileSizeLimit limit(4);
        // The 21 bytes pass the limit of 4 during the write. The final listing shows that neither
        // cut.r96 nor a temporary file is left from it.
        EXPECT_EQ(WriteNewFileWhole(dir / "cut.r96", "longer than the limit"), EFBIG);
    }
    EXPECT_EQ(WriteNewFileWhole(dir / "missing" / "run.r96", "x"), ENOENT);
    EXPECT_EQ(entries(), std::vector<std::string>{"run.r96"});
}

// A folder with something in it occupies the target name. The new content can be written beside
// it, but a file cannot be renamed onto a directory, so the failure comes at the last step, when a
// temporary file already exists and has to be removed.
TEST(FileIo, FailedRenameLeavesNoTempFile) {
    test::TempDir dir;
    const auto target = dir / "occupied";
    std::filesystem::create_directories(target / "inner");
    EXPECT_THROW(WriteFileAtomically(target, "x"), FileError);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(std::filesystem::is_directory(target / "inner"));
}

// A missing file gives an empty optional from the Try form and an exception carrying the path from
// the other.
TEST(FileIo, ReadOfMissingFileNamesIt) {
    EXPECT_FALSE(TryReadFileBytes("/nonexistent/zz.txt").has_value());
    try {
        ReadFileBytes("/nonexistent/zz.txt");
        ADD_FAILURE();
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/zz.txt"), std::string::npos);
    }
}

TEST(FileIo, StampChangesWithContent) {
    test::TempDir dir;
    const auto file = dir / "s.txt";
    EXPECT_FALSE(StatFile(file).has_value());
    WriteFileAtomically(file, "1");
    const auto a = StatFile(file);
    // The second content is longer, so the two files differ in size as well as in time, and the
    // test does not hang on the clock's resolution.
    WriteFileAtomically(file, "22");
    const auto b = StatFile(file);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
}

TEST(FileIo, SnapshotCarriesTheStampOfItsBytesAndRefusesAFolder) {
    test::TempDir dir;
    const auto file = dir / "snap.txt";
    EXPECT_FALSE(ReadFileSnapshot(file).has_value());
    WriteFileAtomically(file, "abc");
    const auto snapshot = ReadFileSnapshot(file);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->bytes, "abc");
    EXPECT_EQ(snapshot->stamp, *StatFile(file));
    // A folder exists but cannot be read as a file, so the snapshot throws here, whereas a missing
    // file gave an empty optional above. The Try form does not tell the two apart.
    EXPECT_THROW(ReadFileSnapshot(dir.Path()), FileError);
    EXPECT_THROW(ReadFileBytes(dir.Path()), FileError);
    EXPECT_FALSE(TryReadFileBytes(dir.Path()).has_value());
}

// A save killed half-way leaves its temporary file; the next save of that file removes it,
// but not a temporary file still being written, nor those of another file.
TEST(FileIo, ASaveRemovesTheStaleTemporaryFilesOfEarlierSavesOfThatFile) {
    test::TempDir dir;
    const auto file = dir / "run.r96";
    WriteFileAtomically(file, "old");
    // A temporary name is a dot, the file name, another dot and six characters. The name ending in
    // "bak" has three characters there, and the one starting with ".run2" belongs to another file,
    // so neither may be removed.
    const auto stale = dir / ".run.r96.aB3xYz";
    const auto fresh = dir / ".run.r96.Qw12er";
    const auto otherFile = dir / ".run2.r96.aB3xYz";
    const auto notOurs = dir / ".run.r96.bak";
    for (const auto& p : {stale, fresh, otherFile, notOurs}) test::WriteFileBytes(p, "half");
    const auto old = std::filesystem::file_time_type::clock::now() - kStaleTemporaryAge - std::chrono::minutes(1);
    // The other file's temporary and the backup are aged too, so that their names alone protect
    // them. The fresh one keeps its current time and is protected by age alone.
    for (const auto& p : {stale, otherFile, notOurs}) std::filesystem::last_write_time(p, old);
    WriteFileAtomically(file, "new");
    EXPECT_EQ(ReadFileBytes(file), "new");
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_TRUE(std::filesystem::exists(otherFile));
    EXPECT_TRUE(std::filesystem::exists(notOurs));
}

// A FIFO or a device put where a file is expected is refused at once: the reader neither
// waits for a writer nor reads without end.
TEST(FileIo, AFifoOrALinkToADeviceIsRefusedWithoutBlocking) {
    test::TempDir dir;
    const auto fifo = dir / "Test_INFO.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const auto zero = dir / "zero.ini";
    // The link leads to a device that never reaches an end of file, so the type must be judged on
    // what the link points to, not on the link. The FIFO above has no writer, and an ordinary
    // blocking open would wait there for one.
    std::filesystem::create_symlink("/dev/zero", zero);
    for (const auto& path : {fifo, zero}) {
        SCOPED_TRACE(path.string());
        EXPECT_FALSE(IsRegularFile(path));
        try {
            ReadFileSnapshot(path);
            ADD_FAILURE() << "read";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(TryReadFileBytes(path).has_value());
    }
    WriteFileAtomically(dir / "plain.ini", "a");
    EXPECT_TRUE(IsRegularFile(dir / "plain.ini"));
    // A missing path counts as not regular instead of raising an error.
    EXPECT_FALSE(IsRegularFile(dir / "missing.ini"));
}

}  // namespace
}  // namespace lumora::platform
