#pragma once

#include "students/StartupTutor.h"

#include <QByteArray>
#include <QString>

// Bringing the workshop up, logging students in and closing down: everything the
// Control Center calls. The bar installs itself as Workshop().appBar before StartupRun.

// The whole start-up: the course from `commandLine` (a course key, or empty) or the
// open-course dialog, the checks of its directory, the splash, the bar's place, then
// StartupInit. False: the program ends (its message has been shown).
bool StartupRun(const QString& commandLine);
// Tells the student once, at start, when the desktop lets the workshop neither start
// nor type into the lab's programs (a Wayland desktop without XWayland): she does the
// labs by hand.
void StartupTellHowLabsRun();
// The second half of start-up: the workshop state, the assistant and the first login.
bool StartupInit(const QString& courseKey, const QString& courseDir);

// Logs `studentId` in, creating the student first when needed. `retry` is set when the
// caller should ask for a login again (the new-student dialog was cancelled).
bool StartupLogin(const QString& studentId, const QByteArray& sePassword, bool& retry);
// The bar's "Login Student..." item.
void StartupLoginMenu();
// The bar's "Student Roster..." item.
void StartupRosterMenu();
// Refreshes the bar's syllabus and student labels.
void StartupShowStatus();

// Flags of StartupFindFile.
constexpr int FIND_REPORT = 1;
constexpr int FIND_LOCATE = 2;
constexpr int FIND_REGISTRY = 4;
// Whether `file` lies in `dir`; with FIND_REGISTRY the directory remembered for the
// file is tried (and kept up to date), with FIND_LOCATE the user may point to it, with
// FIND_REPORT a miss is reported. `dir` receives the directory where it was found.
bool StartupFindFile(const QString& file, QString& dir, int flags);
// Starts or stops the backdrop program.
void StartupBackdrop(bool on);

// Closing down, from the bar's close handler: stops the tutor, closes every other
// window, saves the student's window state and remembers the backdrop.
void StartupClose();
// Closes every window but the bar, the last opened first.
void StartupUnloadForms();
// The desktop setting that windows are dragged with their contents.
bool StartupDragFullWindows();
// The guest's directory: StudentRootDir joined with "Guest".
QString StartupGuestPath();
// Whether `studentId` names the guest (in any letter case).
bool StartupIsGuest(const QString& studentId);
