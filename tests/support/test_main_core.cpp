// Test main for programs that need an event loop but no widgets.
#include "tests/support/sandbox.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    zeltest::SetUpQtEnvironment();
    zeltest::SetUpSandbox();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    zeltest::TearDownSandbox();
    return result;
}
