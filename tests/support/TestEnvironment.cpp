#include "support/TestEnvironment.h"

#include "core/ErrorLog.h"
#include "core/Globals.h"

#include <QLocale>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Environment variables and the default locale are set here, before the application object reads
// them.
void prepareTestEnvironment(const QTemporaryDir& home)
{
    // A fixed seed makes QHash iteration order the same on every run.
    qputenv("QT_HASH_SEED", "0");
    QLocale::setDefault(QLocale::c());
    qputenv("XDG_STATE_HOME", home.filePath(QStringLiteral("state")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("CORVANTIS_REGISTRY", home.filePath(QStringLiteral("registry.db")).toUtf8());
    // Test mode sends QStandardPaths lookups to locations reserved for tests.
    QStandardPaths::setTestModeEnabled(true);
}

void finishTestEnvironment()
{
    UtilsInitGlobals();
    // A request to quit does not end the test program; the second handler records a test failure
    // instead.
    UtilsSetQuitHandlers([] {}, [] { ADD_FAILURE() << "The program asked to end"; });
}
