#pragma once

#include "core/db/Statement.h"

#include <QByteArray>
#include <QString>

// At a centre that was set up, the server checks who a student is: each student signs in
// as a login of their own, named as their journal's schema, with their password, and
// reaches their own journal alone. The password is known to this process only while it
// works for the student; the server holds only its SCRAM verifier.

// The password a centre's server knows a student by, made from the scrambled password the
// dialogs give (letters in either case are the same password, as in a journal's file).
QByteArray CentreServerPassword(const QByteArray& scrambled);

enum class CentreSignInResult { SignedIn, WrongPassword, Failed };

// Signs the student whose login is `login` in on the centre the seat reaches by
// `seatConnection`: their journal is reached as them from now on (see
// CentreConnectionFor). `detail` says why when it failed.
CentreSignInResult CentreSignStudentIn(const QString& seatConnection, const QString& login, const QByteArray& scrambled,
                                       QString& detail);
void CentreSignStudentOut(const QString& seatConnection, const QString& login);
// The connection through which this process reaches the journal `schema`: as its
// student while they are signed in here, else `seatConnection` itself.
QString CentreConnectionFor(const QString& seatConnection, const QString& schema);

// Whether the signed-in student's password is one the manager gave, to be changed now.
bool CentrePasswordIsOneTime(const QString& studentConnection);
// The signed-in student's new password; the connection goes on with it.
bool CentreChangePassword(const QString& studentConnection, const QByteArray& scrambled, EngineError& error);

// A new student on the centre, whole: their login with their password, their journal made
// from the course's schema, their roster row. Refused for an ID on the course's roster or
// a directory that is a student's already. `login` is their login (the journal's schema).
bool CentreNewStudent(const QString& seatConnection, const QString& courseId, const QString& studentId, const QString& name,
                      const QString& dir, const QString& courseSchema, const QByteArray& scrambled, QString& login,
                      EngineError& error);

// Whether `connection` signs in as a manager of the centre; `failure` says why not.
bool CentreIsManager(const QString& connection, QString& failure);
