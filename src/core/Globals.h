#pragma once

#include <QString>

// Values the whole program shares, set once at start-up (UtilsInitGlobals) or by the
// routines that own them. One thread only, so no locking.
struct ProgramGlobals {
    QString lineBreak = QStringLiteral("\r\n");
    QString tab = QStringLiteral("\t");
    int twipsPerPixelX = 15;
    int twipsPerPixelY = 15;
    int doubleClickTime = 500;
    QString errorLogPath;
    QString appTitle = QStringLiteral("Corvantis Workshop");
    bool debugMode = false;
    // 1 for OK or Done, 2 for cancelled; a request dialog stores the button pressed.
    int dialogResult = 1;
    bool showingModal = false;
    // The Control Center is kept above every window while a lab runs.
    bool labRunning = false;
    // Scrambles passwords before they are compared or hashed; a setting of the
    // installation, loaded from the settings store at start-up.
    QByteArray scramblerKey = QByteArrayLiteral("Wrenfold");

    // The directory of the workshop executable (companions, waves and help beside it).
    QString programDir;
    // The course chosen at start-up: its registry key from the command line, and its
    // directory (where Course.mdb lies).
    QString commandLineCourseKey;
    QString courseDir;
    // Set while a course is loaded: its registry key, its name and its lab files directory.
    QString loadedCourseId;
    QString currentCourseName;
    QString labsDir;
    // The logged-in student's ID ("" when nobody is logged in).
    QString loggedInStudentId;
};

ProgramGlobals& Globals();

// Directory for the error log and other per-user state: $XDG_STATE_HOME/ZKM/Corvantis,
// created when missing. Empty when it cannot be created.
QString UtilsStateDirectory();

// Sets the program-wide values of start-up that need no screen (the shell adds the
// screen metrics). False after a report when something essential is missing.
bool UtilsInitGlobals();
