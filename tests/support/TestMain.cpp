/*
 * Sets up the private environment, then the application object, then the program-wide state, and
 * runs every registered test.
 */
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Each run gets a fresh home, which is removed when main returns after the tests.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/corvantis-home-XXXXXX"));
    // Must come before QCoreApplication is constructed, since the environment it sets is read from
    // then on.
    prepareTestEnvironment(home);
    QCoreApplication app(argc, argv);
    finishTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
