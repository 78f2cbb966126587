#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The course's roster of students and making new students.

// Makes a student: the new-student dialog (not for the guest), a password in
// multi-user mode, the journal copied from the course database with the Student record
// filled in, and the roster entry last. The texts hold what is known on entry and the
// new student's values on success. `retry` (when given) is set when the user cancelled
// the dialog. A failure leaves no roster entry and takes back the directories made
// for the student, and a journal copied there, once nothing else is in them.
bool StartupCreateStudent(QString& studentId, QString& name, QString& dir, QByteArray& sePassword, bool welcome,
                          bool* retry = nullptr);

// One line of the roster dialog: a full name and its entry's number (from 1).
struct RosterLine {
    QString name;
    int number = 0;
};
// The roster's entries with a name, in roster order.
QList<RosterLine> RosterLines();

// The roster dialog's buttons for the entry `number`. Edit and Delete are true when
// the roster may have changed.
void RosterLogin(int number);
bool RosterNew();
bool RosterEdit(int number);
bool RosterDelete(int number);
