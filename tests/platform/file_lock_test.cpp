#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "platform/file_io.h"
#include "platform/file_lock.h"
#include "support/test_support.h"

namespace lumora::platform {
namespace {

using namespace std::chrono_literals;

// In a folder several users share, the first user's lock file must not shut the others out:
// it is made readable by all, and a lock file nobody may write is still taken.
TEST(FileLock, ALockFileMadeByOneUserCanBeTakenByTheOthers) {
    test::TempDir dir;
    const mode_t saved = ::umask(022);
    const auto path = dir / "Test_INFO.ini.lock";
    {
        FileLock first(path);
        first.Lock();
    }
    ::umask(saved);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    FileLock holder(path);
    ASSERT_TRUE(holder.TryLockFor(1s));
    FileLock other(path);
    EXPECT_FALSE(other.TryLockFor(1ms)) << "the lock still excludes a second holder";
    holder.Unlock();
    EXPECT_TRUE(other.TryLockFor(5s));
}

}  // namespace
}  // namespace lumora::platform
