#pragma once

#include <QByteArray>
#include <QString>

// What the student dialogs' own buttons and fields decide. The windows call these
// and only show the outcome (a message has been shown, a field gets the focus).

// The fields of the new-student dialog, in the order of its Login fields.
struct StudentFields {
    enum Field { FullName = 0, FirstName = 1, StudentID = 2, Directory = 3 };
    QString fullName;
    QString firstName;
    QString studentId;
    QString directory;
};

// Lengths the dialogs allow.
constexpr int kStudentIdLength = 8;
constexpr int kFullNameLength = 30;
constexpr int kFirstNameLength = 15;
constexpr int kPasswordLength = 10;

// Fills the empty fields from the full name: its first word as the first name, up to
// 8 of its characters as the ID, and a directory under the students' root for it.
void NewStudentProposals(StudentFields& fields);
// The welcome text, with the way back to the login in multi-user mode.
QString NewStudentInfoText(bool multiUser, bool studentIdGiven);

// The new-student dialog's OK: true when the entry is accepted, with `overwrite` (an
// existing journal is to be replaced) and `madeFrom` (the outermost directory made
// for it) set. False after a message, with `focus` naming the field to correct.
bool NewStudentOK(StudentFields& fields, bool& overwrite, QString& madeFrom, StudentFields::Field& focus);
// Student Info's OK: false after a message when the directory cannot be used.
bool EditStudentOK(const QString& directory);
// Student Info's "Set Password...": for the logged-in student, after the present
// password has been confirmed.
void EditStudentSetPassword();
// Set Password's OK: true with the password scrambled; false after a message (the
// fields are to be cleared and the first one focused).
bool NewPasswordOK(const QString& password, const QString& retyped, QByteArray& sePassword);
// A login dialog's password, scrambled; a character other than a letter or digit
// gives the empty text.
QByteArray LoginPassword(const QString& password);

// The choices of the Preferences window.
struct StudentPreferences {
    bool multiUser = false;
    // At a training centre the mode is the centre's (cvcourse centre-set): shown, never
    // changed from a seat.
    bool multiUserIsCentres = false;
    bool verbose = true;
    bool autoLaunch = true;
    bool preTest = true;
    bool labs = true;
    bool postTest = true;
    bool results = true;
    bool autoSave = true;
    bool cleanupLabs = true;
    bool useBackdrop = false;
    qint16 passingScore = 0;
};
// What Preferences shows: the program's mode and the logged-in student's settings.
// False when no student is logged in.
bool PreferencesRead(StudentPreferences& chosen);
// Preferences' OK: the multi-user mode (the Control Center told when it changes) and the
// student's settings, saved to the journal.
void PreferencesSave(const StudentPreferences& chosen);
// Preferences' Student Info: the logged-in student's names and directory through the
// Student Info dialog, the journal moved with it. False when cancelled or not moved.
bool PreferencesEditStudent();
