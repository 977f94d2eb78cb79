// Test main for widget tests: a fresh settings root per test and an offscreen QApplication.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "support/root_per_test.h"
#include "support/test_support.h"

int main(int argc, char** argv) {
    lumora::test::MakeFreshRoot();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    lumora::test::UseFreshRootPerTest();
    QApplication app(argc, argv);
    const int rc = RUN_ALL_TESTS();
    lumora::test::RemoveFreshRoot();
    return rc;
}
