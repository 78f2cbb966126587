#pragma once

#include <QByteArray>
#include <QString>

// The dialogs of students and courses, each reached through the screen seam as one
// prompt kind. The routines hand the dialog its inputs and read its outputs on OK;
// the windows themselves belong to the shell and call back into the logic for what
// their buttons do (StudentForms.h, StudentRoster.h, CourseSelection.h).

inline const QString kLoginStudentDialog = QStringLiteral("DBLoginStudent");
inline const QString kStartupLoginStudentDialog = QStringLiteral("DBStartupLoginStudent");
inline const QString kRosterDialog = QStringLiteral("DBRoster");
inline const QString kNewStudentDialog = QStringLiteral("DBNewStudent");
inline const QString kEditStudentDialog = QStringLiteral("DBEditStudent");
inline const QString kNewPasswordDialog = QStringLiteral("DBNewPassword");
inline const QString kOpenCourseDialog = QStringLiteral("DBOpenCourse");

// What the new-student dialog hands back.
struct NewStudentEntry {
    QString studentId;
    QString fullName;
    QString firstName;
    QString directory;
    // An existing journal in the directory is replaced by a fresh copy.
    bool overwrite = false;
    // The outermost directory the dialog made for `directory` ("" when it made none).
    QString madeFrom;
};

// A login dialog (the start-up variant when `atStartup`), opened with `studentId`.
// True on OK with the ID typed and the password scrambled.
bool DialogsLoginStudent(bool atStartup, QString& studentId, QByteArray& sePassword);
// The roster; it acts on the roster itself. False when it could not be shown.
bool DialogsRoster();
// The new-student dialog for `studentId` (may be empty), with its welcome panel when
// `welcome`. True on OK.
bool DialogsNewStudent(const QString& studentId, bool welcome, NewStudentEntry& entry);
// Student info: the names and directory change only on OK.
bool DialogsEditStudent(const QString& studentId, QString& fullName, QString& firstName, QString& directory);
// Set Password: true on OK with the new password scrambled (empty: no password).
bool DialogsNewPassword(QByteArray& sePassword);
// Open Course: true on OK with the chosen course's key, directory and name.
bool DialogsOpenCourse(QString& courseKey, QString& courseDir, QString& courseName);
