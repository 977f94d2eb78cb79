// Test main for core tests: every test runs in a fresh settings root.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/root_per_test.h"
#include "support/test_support.h"

int main(int argc, char** argv) {
    lumora::test::MakeFreshRoot();
    // The suite's windowed programs that a test starts (the wait window) draw offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    lumora::test::UseFreshRootPerTest();
    const int rc = RUN_ALL_TESTS();
    lumora::test::RemoveFreshRoot();
    return rc;
}
