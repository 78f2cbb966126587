#pragma once

#include <QTemporaryDir>

// What every test program sets up before its application object: a fixed locale and
// hash seed, and settings, state and logs in the private directory `home`, so that no
// test touches the user's files.
void prepareTestEnvironment(const QTemporaryDir& home);
// After the application object: program-wide values and a quit handler that fails the test.
void finishTestEnvironment();
