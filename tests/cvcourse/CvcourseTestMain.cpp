#include "support/TestEnvironment.h"

#include <QDir>
#include <QGuiApplication>

#include <gtest/gtest.h>

// As the common test main, but with a GUI application: building a course draws its splash.
int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/corvantis-home-XXXXXX"));
    prepareTestEnvironment(home);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    finishTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
