// Test main for core tests: every test process runs in a fresh settings root.
#include <gtest/gtest.h>

#include "support/test_support.h"

int main(int argc, char** argv) {
    lumora::test::MakeFreshRoot();
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    lumora::test::RemoveFreshRoot();
    return rc;
}
