/*
 * Tests InstallExternalTestsFile, which copies a chosen tests file into the program folder under a
 * fixed name, points the context at that copy and reads it into the table. TestsFolder supplies
 * the context, table and count that the call changes. The cases follow what happens when the copy
 * succeeds, when the source is missing, and when a shared folder is configured; the last argument
 * decides whether a failed copy is fatal.
 */
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "tests_file_support.h"
#include "testdefs/external_tests_file.h"

namespace lumora {
namespace {

using test::TestsFolder;

TEST(ExternalTestsFile, CopiedIntoTheProgramFolderAndRead) {
    TestsFolder f;
    test::TempDir elsewhere;
    test::WriteFileBytes(elsewhere / "tests.ini", "[Ext v1]\r\nName_Test=Ext\r\n");
    const auto r = InstallExternalTestsFile(f.context, f.table, f.count, elsewhere / "tests.ini", false);
    EXPECT_FALSE(r.CopyFailed);
    EXPECT_FALSE(r.Read.Failed);
    EXPECT_EQ(f.context.TestInfoFile, "TestINFO__EXTERNAL.ini");
    EXPECT_EQ(f.context.TestsFilePath, f.dir / "TestINFO__EXTERNAL.ini");
    EXPECT_EQ(test::ReadFileBytes(f.dir / "TestINFO__EXTERNAL.ini"), "[Ext v1]\r\nName_Test=Ext\r\n");
    ASSERT_EQ(f.count, 1);
    EXPECT_EQ(f.table[0].Name_Test, "Ext");
}

TEST(ExternalTestsFile, FailedCopyIsReported) {
    TestsFolder f;
    test::WriteFileBytes(f.dir / "TestINFO__EXTERNAL.ini", "[Stale v1]\r\nName_Test=Stale\r\n");
    const auto missing = f.dir / "no such file.ini";

    // With /NoMessages the stale copy is not used and the caller ends the program.
    auto r = InstallExternalTestsFile(f.context, f.table, f.count, missing, true);
    EXPECT_TRUE(r.CopyFailed);
    EXPECT_TRUE(r.Fatal);
    EXPECT_NE(r.Message.find(missing.string()), std::string::npos) << r.Message;
    EXPECT_EQ(f.count, 1);  // nothing read
    // The count of 1 would also fit a read of the single stale test; the empty name shows that the
    // table was left alone.
    EXPECT_TRUE(f.table[0].Name_Test.empty());

    // Otherwise the message is for the user, and the copy there is read.
    r = InstallExternalTestsFile(f.context, f.table, f.count, missing, false);
    EXPECT_TRUE(r.CopyFailed);
    EXPECT_FALSE(r.Fatal);
    EXPECT_EQ(f.table[0].Name_Test, "Stale");
}

TEST(ExternalTestsFile, SharedFolderWouldHideTheCopy) {
    TestsFolder f;
    test::TempDir shared, elsewhere;
    test::WriteFileBytes(elsewhere / "tests.ini", "[Ext v1]\r\n");
    {
        // The source file exists here, so the failure comes from these settings. The inner block
        // ends the registry object before the install runs.
        platform::Registry reg(f.context.RegistryStore);
        ASSERT_TRUE(reg.OpenKey(platform::RegKey(NetworkTestKey), true));
        reg.WriteString("Use_NetworkTest", "yes");
        reg.WriteString("Network_Pass", shared.Path().string());
    }
    const auto r = InstallExternalTestsFile(f.context, f.table, f.count, elsewhere / "tests.ini", true);
    EXPECT_TRUE(r.CopyFailed);
    EXPECT_TRUE(r.Fatal);
    // Tells this refusal apart from a source that could not be copied.
    EXPECT_NE(r.Message.find("shared folder"), std::string::npos);
}

TEST(ExternalTestsFile, NoCopyAtAllIsCreatedEmpty) {
    TestsFolder f;
    const auto r = InstallExternalTestsFile(f.context, f.table, f.count, f.dir / "absent.ini", false);
    EXPECT_TRUE(r.CopyFailed);
    // The read still reports the file as missing although an empty one is then created; Write
    // carries the outcome of that creation.
    EXPECT_TRUE(r.Read.FileMissing);
    ASSERT_TRUE(r.Write.has_value());
    EXPECT_TRUE(r.Write->Written) << r.Write->Message;
    EXPECT_EQ(test::ReadFileBytes(f.dir / "TestINFO__EXTERNAL.ini"), "");
    // Unlike the fatal case, which leaves the count at 1, going on without any tests sets it to 0.
    EXPECT_EQ(f.count, 0);
}

}  // namespace
}  // namespace lumora
