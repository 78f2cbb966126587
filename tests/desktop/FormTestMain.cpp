#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

// As the common test main, but with a widget application: the form helpers show
// windows (on the offscreen platform).
int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/corvantis-home-XXXXXX"));
    prepareTestEnvironment(home);
    // Listing the tests at build time happens without a display as well; under the
    // private X server (which clears the platform and sets DISPLAY) the windows are real.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    finishTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
