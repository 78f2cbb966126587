#pragma once

#include "core/db/Statement.h"

#include <QString>
#include <QStringList>

// The group roles a training centre's server grants to; every login is a member of one.
// The seats' login reads the courses and the roster and makes new students; each
// student signs in as a login of their own (a member of `student`) and touches their own
// journal alone; the teacher reads everything and writes nothing; the manager removes,
// restores and moves students and gives them passwords.
struct CentreRoles {
    QString seat = QStringLiteral("corvantis_seat");
    QString teacher = QStringLiteral("corvantis_teacher");
    QString manager = QStringLiteral("corvantis_manager");
    QString student = QStringLiteral("corvantis_student");
};

// Sets the centre up on the server `connection` names, as a user that may create roles
// and owns what it makes there: the roster's schema, the roles and what each may do, and
// the routines through which seats, students and the manager change anything. Running it
// again changes nothing, and brings a centre of an older design over: every journal is
// given to a login of its student's, the passwords and their hashes leave the journals,
// and `needPassword` lists the students (course and ID) who must be given one
// (`cvcourse centre-password`). False, with `message` saying why, when it could not;
// nothing is half done.
bool SetUpCentre(const QString& connection, const CentreRoles& roles, QString& message, QStringList* needPassword = nullptr);

// The version of the centre's setup this program makes and works with. Raised whenever
// the setup's tables, routines or grants change in a way a seat relies on; a seat works
// only with a setup of its own version (centres set up before versions were kept read 1).
constexpr int kCentreSetupVersion = 2;
// The version of the setup on the centre, or -1 when it could not be read (`failure`).
int CentreSetupVersion(const QString& connection, QString& failure);
// Empty when this program works with the setup of the centre on `connection` (or the
// centre was never set up, or could not be reached: that is said where it is used);
// else what is wrong and what to do, in the user's words.
QString CentreSetupMismatch(const QString& connection);

// Whether the centre on `connection` was set up: its students then sign in to the server.
// Asked of the server once per connection in a process.
bool CentreIsSetUp(const QString& connection);
// Forgets what CentreIsSetUp learnt: a centre was restored or set up anew.
void ForgetCentreSetUps();

// After the centre's administrator has put a course or a journal schema on a centre
// that was set up: the roles get what they may do with it (a journal's student gets a
// login without a password when there is none). Nothing on a server never set up.
bool ShareOnCentre(const QString& connection, const QString& schema, EngineError& error);

// The manager's acts, each a routine of the centre's (refused to any other role). A
// student's journal goes to the trash with their removal and nothing is dropped at once.
// `trashed` is the journal's name in the trash, empty when no journal went.
bool MoveJournalOnCentre(const QString& connection, const QString& from, const QString& to, EngineError& error);
bool RemoveStudentOnCentre(const QString& connection, const QString& courseFolded, const QString& studentFolded,
                           QString& trashed, EngineError& error);
bool RestoreJournalOnCentre(const QString& connection, const QString& trashed, QString& journal, EngineError& error);
bool PurgeTrashOnCentre(const QString& connection, int olderThanDays, int& purged, EngineError& error);
// Ends every session of the student whose login is `login`, wherever a seat left it;
// `ended` says how many. The manager's (or the administrator's).
bool ReleaseStudentOnCentre(const QString& connection, const QString& login, int& ended, EngineError& error);
// A course's setting that is the centre's: its seats read it and may not change it.
enum class CentreCourseSetting { MultiUser, DefaultStudentPath };
// Changed by the administrator; refused (Err::CannotFindFile) for a course not on the centre.
bool SetCourseOnCentre(const QString& connection, const QString& courseFolded, CentreCourseSetting setting, const QString& value,
                       EngineError& error);
// A password for the student whose login is `login`: for good, or one to be changed at
// the first sign-in. The password never leaves this process; only its verifier does.
bool SetStudentPasswordOnCentre(const QString& connection, const QString& login, const QByteArray& password, bool oneTime,
                                EngineError& error);
