#pragma once

#include "core/DatabaseLocation.h"

#include <QByteArray>
#include <QString>

#include <memory>

// At a training centre that was set up, the server checks who a student is: the journal
// in `studentDir` opens only once its student has signed in with their password. True
// elsewhere at once (a journal in a file, or a centre's administrator's server), and
// once signed in; `scrambled` then holds the password that worked. The student is asked
// for the password when `scrambled` is empty or wrong (four times at most), and for a
// new one when the manager gave them a one-time password. False when the student
// cancels, gives up, or the server cannot be reached (each said).
bool StudentSignIn(const QString& studentDir, QByteArray& scrambled);
// The student of `studentDir` signed out: this process keeps nothing of their password.
void StudentSignOut(const QString& studentDir);
// Whether this seat works with its centre's setup (true where there is no centre); when
// not, the student is told why and what to do.
bool StudentSeatFitsCentre();
// Whether the journal in `studentDir` belongs to a centre whose server checks who its
// students are.
bool StudentSignsInToCentre(const QString& studentDir);
// The signed-in student's new password (the scrambled text) on the centre's server.
bool StudentChangeCentrePassword(const QString& studentDir, const QByteArray& scrambled);
// The password a new student at such a centre must have: asked until one is given;
// false when the student cancels.
bool StudentAskFirstCentrePassword(QByteArray& scrambled);

// An act that is the centre's manager's (removing a student, moving a journal, editing
// another student's entry) at a centre whose server checks who signs in: the manager's
// login and password are asked, saying `why`, and checked by the server; while the
// returned object lives the centre is reached as the manager, and the password is
// forgotten with it. Null with `refused` false where no manager is needed; null with
// `refused` true when the manager's login was cancelled or refused (said).
std::unique_ptr<CentreActingAs> StudentManagerActs(const QString& studentDir, const QString& why, bool& refused);
