#include "core/ErrorLog.h"
#include "core/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every test program starts alike: a fixed locale, and settings, state and logs in a
// private directory so that no test touches the user's files.
int main(int argc, char** argv)
{
    qputenv("QT_HASH_SEED", "0");
    QLocale::setDefault(QLocale::c());
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/corvantis-home-XXXXXX"));
    qputenv("XDG_STATE_HOME", home.filePath(QStringLiteral("state")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("CORVANTIS_REGISTRY", home.filePath(QStringLiteral("registry.db")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);

    QCoreApplication app(argc, argv);
    UtilsInitGlobals();
    UtilsSetQuitHandlers([] {}, [] { ADD_FAILURE() << "The program asked to end"; });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
