// Test main for widget tests: a QApplication on the offscreen platform, or on the one
// that ZEL_TEST_QPA_PLATFORM names (xcb in the second pass).
#include "tests/support/sandbox.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    zeltest::SetUpQtEnvironment();
    zeltest::SetUpSandbox();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    zeltest::TearDownSandbox();
    return result;
}
