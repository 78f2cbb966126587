/*
 * Carries out cvcourse's centre-… subcommands. RunCentreCommand matches the first argument against
 * a table of handlers and runs the one it finds. Each handler checks its own argument count and
 * takes the connection from namedCentre, unless centre-setup was given one. It then calls the
 * centre library and prints the result on standard output. Failures go to standard error through
 * fail, and a handler's -2 means a usage error, which the dispatcher turns into the usage text and
 * exit code 2. Otherwise the exit code is 0 on success, 1 when the centre refuses the work and 2
 * when no centre is named or an input is unusable.
 */
#include "CentreCommands.h"
#include "JournalMove.h"

#include "centre/CentreBackup.h"
#include "centre/CentreSetup.h"
#include "centre/CentreStatus.h"
#include "centre/CentreSignIn.h"
#include "core/DatabaseLocation.h"
#include "core/Scrambler.h"
#include "core/db/Database.h"
#include "core/db/Recordset.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTextStream>

#include <cstdio>

namespace {

// Prints the message on standard error and hands back code, so a handler can return fail(...) in
// one step; the default 1 marks a failed operation.
int fail(const QString& message, int code = 1)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return code;
}

// The centre named by the seat's setting; empty, with the reason printed, when none is.
QString namedCentre()
{
    // When the connection is empty, a non-empty refusal is printed as the reason, or else a hint
    // at where a centre is named; every caller then returns 2.
    const CentreSetting centre = CentreServer();
    if (centre.connection.isEmpty())
        fail(centre.refusal.isEmpty() ? QStringLiteral("no training centre is named (CORVANTIS_CENTRE, or the Centre setting)")
                                      : centre.refusal);
    return centre.connection;
}

// The login of the student `studentId` on the roster of `courseKey`; empty when not there.
QString studentLogin(const QString& connection, const QString& courseKey, const QString& studentId, QString& why)
{
    EngineError error;
    // A failed open leaves centre null and so row null, so both a failed open and a failed query
    // report error.detail through why.
    std::unique_ptr<Database> centre = Database::openOnServer(connection, QStringLiteral("centre"), true, error);
    std::unique_ptr<Recordset> row =
        centre ? centre->openRecordset(QStringLiteral("SELECT Path, Login FROM Students WHERE CourseFolded = ?1 AND Folded = ?2"), error,
                                       {courseKey.toCaseFolded(), studentId.toCaseFolded()})
               : nullptr;
    if (!row) {
        why = error.detail;
        return {};
    }
    // An empty result is not an error of the database, so the reason is written here instead.
    if (row->eof()) {
        why = QStringLiteral("%1 is not on the roster of %2").arg(studentId, courseKey);
        return {};
    }
    QVariant login;
    QVariant path;
    row->value(QStringLiteral("Login"), login);
    row->value(QStringLiteral("Path"), path);
    // A student without a stored login falls back to the schema of the journal's path, e.g. Path
    // "/srv/j/ann" gives SchemaFor("/srv/j/ann/Journal.mdb").
    return login.toString().isEmpty() ? DatabaseLocation::SchemaFor(path.toString() + QStringLiteral("/Journal.mdb"))
                                      : login.toString();
}

// A role option takes the next argument as its value, and the first bare argument is the
// connection. Anything else is a usage error (-2): a second bare argument, an unknown option or an
// option missing its value.
int setUp(const QStringList& args)
{
    CentreRoles roles;
    QString connection;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seat-role") && i + 1 < args.size())
            roles.seat = args[++i];
        else if (args[i] == QLatin1String("--teacher-role") && i + 1 < args.size())
            roles.teacher = args[++i];
        else if (args[i] == QLatin1String("--manager-role") && i + 1 < args.size())
            roles.manager = args[++i];
        else if (args[i] == QLatin1String("--student-role") && i + 1 < args.size())
            roles.student = args[++i];
        else if (connection.isEmpty() && !args[i].startsWith(QLatin1String("--")))
            connection = args[i];
        else
            return -2;
    }
    // Without a connection the seat's named centre is used; a given one is first checked with
    // CentreConnectionRefusal. Either failure ends with 2.
    if (connection.isEmpty()) {
        connection = namedCentre();
        if (connection.isEmpty())
            return 2;
    } else if (const QString refusal = CentreConnectionRefusal(connection); !refusal.isEmpty()) {
        return fail(refusal, 2);
    }
    QString message;
    QStringList needPassword;
    // needPassword is filled with the students who need a first password from the manager; the
    // list is printed only once the schema upgrade has succeeded too.
    if (!SetUpCentre(connection, roles, message, &needPassword))
        return fail(message);
    std::printf("%s\n", qPrintable(message));
    // The upgrade runs after setup on the same connection; each step prints its own message on
    // success.
    if (!UpgradeCentreSchemas(connection, message))
        return fail(message);
    std::printf("%s\n", qPrintable(message));
    if (!needPassword.isEmpty()) {
        // The list's size is cast to long long so that it matches %lld.
        std::printf("%lld students sign in with a password the manager gives them first (cvcourse centre-password COURSE ID):\n",
                    static_cast<long long>(needPassword.size()));
        for (const QString& student : std::as_const(needPassword))
            std::printf("  %s\n", qPrintable(student));
    }
    return 0;
}

int setPassword(const QStringList& args)
{
    // centre-password COURSE STUDENT_ID [--for-good]; the password is read from the input.
    if (args.size() < 3 || args.size() > 4 || (args.size() == 4 && args[3] != QLatin1String("--for-good")))
        return -2;
    // args[0] is the command itself, so three arguments are COURSE and STUDENT_ID, and a fourth
    // may only be --for-good.
    const QString connection = namedCentre();
    if (connection.isEmpty())
        return 2;
    QString why;
    const QString login = studentLogin(connection, args[1], args[2], why);
    if (login.isEmpty())
        return fail(why);
    QTextStream input(stdin);
    // Only the first line of standard input is read, trimmed; an empty line or text that
    // UtilsEncryptText refuses ends with 2.
    const QString typed = input.readLine().trimmed();
    QByteArray scrambled;
    if (typed.isEmpty() || !UtilsEncryptText(typed, scrambled, false))
        return fail(QStringLiteral("the password is read from the input: letters and digits, at least one"), 2);
    // Without --for-good the password is one-time, as the message below tells the manager.
    const bool oneTime = args.size() == 3;
    EngineError error;
    if (!SetStudentPasswordOnCentre(connection, login, CentreServerPassword(scrambled), oneTime, error))
        return fail(QStringLiteral("could not set the password of %1: %2").arg(args[2], error.detail));
    std::printf("%s\n", qPrintable(oneTime ? QStringLiteral("%1 signs in with this password once, within a week, and then chooses their own")
                                                 .arg(args[2])
                                           : QStringLiteral("%1 signs in with this password").arg(args[2])));
    return 0;
}

int remove(const QStringList& args)
{
    // Course and student are case-folded here, while setPassword and release fold them inside
    // studentLogin.
    if (args.size() != 3)
        return -2;
    const QString connection = namedCentre();
    if (connection.isEmpty())
        return 2;
    QString trashed;
    EngineError error;
    if (!RemoveStudentOnCentre(connection, args[1].toCaseFolded(), args[2].toCaseFolded(), trashed, error))
        return fail(QStringLiteral("could not remove %1: %2").arg(args[2], error.detail));
    // trashed names the journal's copy in the trash when one was kept; it is the argument
    // centre-restore takes.
    std::printf("%s\n", qPrintable(trashed.isEmpty() ? QStringLiteral("%1 is off the roster of %2").arg(args[2], args[1])
                                                     : QStringLiteral("%1 is off the roster of %2; the journal is in the trash as %3 "
                                                                      "(cvcourse centre-restore %3)")
                                                           .arg(args[2], args[1], trashed)));
    return 0;
}

int listTrash(const QStringList& args)
{
    if (args.size() != 1)
        return -2;
    const QString connection = namedCentre();
    if (connection.isEmpty())
        return 2;
    EngineError error;
    std::unique_ptr<Database> centre = Database::openOnServer(connection, QStringLiteral("centre"), true, error);
    // ORDER BY Removed uses the output alias, the formatted text, which in YYYY-MM-DD HH24:MI form
    // sorts like the time itself down to the minute.
    std::unique_ptr<Recordset> rows =
        centre ? centre->openRecordset(QStringLiteral("SELECT Trashed, Course_Folded, Student_ID, Name, "
                                                      "to_char(Removed, 'YYYY-MM-DD HH24:MI') AS Removed FROM Trash ORDER BY Removed"),
                                       error)
               : nullptr;
    if (!rows)
        return fail(QStringLiteral("could not read the trash: ") + error.detail);
    for (; !rows->eof(); rows->moveNext()) {
        QStringList line;
        // One tab-separated line per journal, in this order rather than the SELECT's: trashed
        // name, removal time, course, student ID, name.
        for (const char* field : {"Trashed", "Removed", "Course_Folded", "Student_ID", "Name"}) {
            QVariant value;
            rows->value(QString::fromLatin1(field), value);
            line.append(value.toString());
        }
        std::printf("%s\n", qPrintable(line.join(QLatin1Char('\t'))));
    }
    return 0;
}

int backUp(const QStringList& args)
{
    if (args.size() != 2)
        return -2;
    const QString connection = namedCentre();
    if (connection.isEmpty())
        return 2;
    QString message;
    if (!BackUpCentre(connection, args[1], message))
        return fail(QStringLiteral("could not back the centre up: ") + message);
    std::printf("%s\n", qPrintable(message));
    return 0;
}

// A backup file onto an empty centre, or one journal from it; else a journal from the trash.
int restore(const QStringList& args)
{
    // There are two shapes. FILE --journal SCHEMA restores one journal from a backup, and a single
    // argument is either a backup file or a trashed journal's name.
    const bool oneJournal = args.size() == 4 && args[2] == QLatin1String("--journal");
    if (args.size() != 2 && !oneJournal)
        return -2;
    const QString connection = namedCentre();
    if (connection.isEmpty())
        return 2;
    QString message;
    if (oneJournal) {
        if (!RestoreJournalFromBackup(connection, args[1], args[3], message))
            return fail(QStringLiteral("could not restore %1: %2").arg(args[3], message));
        std::printf("%s\n", qPrintable(message));
        return 0;
    }
    // A single argument naming an existing file is taken as a backup; anything else is tried as a
    // trash name, so a mistyped file path fails as a trash restore.
    if (QFileInfo(args[1]).isFile()) {
        QStringList needPassword;
        if (!RestoreCentre(connection, args[1], message, &needPassword))
            return fail(QStringLiteral("could not restore the centre: ") + message);
        std::printf("%s\n", qPrintable(message));
        if (!needPassword.isEmpty()) {
            std::printf("A backup keeps no passwords. Give each student one (cvcourse centre-password COURSE ID), "
                        "and each other login one (ALTER ROLE … PASSWORD):\n");
            for (const QString& who : std::as_const(needPassword))
                std::printf("  %s\n", qPrintable(who));
        }
        return 0;
    }
    QString journal;
    EngineError error;
    if (!RestoreJournalOnCentre(connection, args[1], journal, error))
        return fail(QStringLiteral("could not restore %1: %2").arg(args[1], error.detail));
    std::printf("restored %s as %s, with its student on the roster\n", qPrintable(args[1]), qPrintable(journal));
    return 0;
}

int status(const QStringList& args)
{
    // Only "--json" is accepted as a second argument.
    const bool json = args.size() == 2 && args[1] == QLatin1String("--json");
    if (args.size() != 1 && !json)
        return -2;
    const QString connection = namedCentre();
    if (connection.isEmpty())
        return 2;
    CentreStatus status;
    QString failure;
    if (!ReadCentreStatus(connection, status, failure))
        return fail(QStringLiteral("could not read the centre's status: ") + failure);
    // The JSON bytes are printed as they are and trimmed, so both forms end in exactly one
    // newline.
    std::printf("%s\n", json ? QJsonDocument(status.toJson()).toJson(QJsonDocument::Indented).trimmed().constData()
                             : qPrintable(status.toText()));
    return 0;
}

// A student's sessions ended, wherever a seat left them.
int release(const QStringList& args)
{
    if (args.size() != 3)
        return -2;
    const QString connection = namedCentre();
    if (connection.isEmpty())
        return 2;
    QString why;
    const QString login = studentLogin(connection, args[1], args[2], why);
    if (login.isEmpty())
        return fail(why);
    // ended counts the sessions that were ended and chooses between "nowhere", "1 session" and "N
    // sessions".
    int ended = 0;
    EngineError error;
    if (!ReleaseStudentOnCentre(connection, login, ended, error))
        return fail(QStringLiteral("could not release %1: %2").arg(args[2], error.detail));
    std::printf("%s\n", qPrintable(ended == 0 ? QStringLiteral("%1 was signed in nowhere").arg(args[2])
                                              : QStringLiteral("%1 is signed out everywhere (%2 ended) and may sign in again")
                                                    .arg(args[2], ended == 1 ? QStringLiteral("1 session")
                                                                             : QStringLiteral("%1 sessions").arg(ended))));
    return 0;
}

// The centre's own settings of a course, which its seats read and may not change.
int setCourse(const QStringList& args)
{
    if (args.size() != 4)
        return -2;
    const QString connection = namedCentre();
    if (connection.isEmpty())
        return 2;
    CentreCourseSetting setting;
    QString value;
    // Values are checked before the centre is reached. multi-user takes on or off and is stored as
    // "True" or "False". student-dir takes an absolute path, which is cleaned, so
    // "/srv/students/../j/" becomes "/srv/j".
    if (args[2] == QLatin1String("multi-user") && (args[3] == QLatin1String("on") || args[3] == QLatin1String("off"))) {
        setting = CentreCourseSetting::MultiUser;
        value = args[3] == QLatin1String("on") ? QStringLiteral("True") : QStringLiteral("False");
    } else if (args[2] == QLatin1String("student-dir") && QDir::isAbsolutePath(args[3])) {
        setting = CentreCourseSetting::DefaultStudentPath;
        value = QDir::cleanPath(args[3]);
    } else {
        return fail(QStringLiteral("centre-set COURSE multi-user on|off, or centre-set COURSE student-dir ABSOLUTE_PATH"), 2);
    }
    EngineError error;
    if (!SetCourseOnCentre(connection, args[1].toCaseFolded(), setting, value, error))
        return fail(QStringLiteral("could not change %1: %2").arg(args[1], error.detail));
    // The message echoes the arguments as typed, e.g. "on", not the stored "True".
    std::printf("%s: %s is %s for every seat from its next start\n", qPrintable(args[1]), qPrintable(args[2]), qPrintable(args[3]));
    return 0;
}

int purge(const QStringList& args)
{
    bool number = false;
    // A missing third argument gives an empty string, which toInt reports as no number; negative
    // days are refused too, so 0 is the smallest accepted value.
    const int days = args.value(2).toInt(&number);
    if (args.size() != 3 || args[1] != QLatin1String("--older-than-days") || !number || days < 0)
        return -2;
    const QString connection = namedCentre();
    if (connection.isEmpty())
        return 2;
    int purged = 0;
    EngineError error;
    if (!PurgeTrashOnCentre(connection, days, purged, error))
        return fail(QStringLiteral("could not purge the trash: ") + error.detail);
    std::printf("%d journals purged from the trash\n", purged);
    return 0;
}

} // namespace

const char* CentreCommandsUsage()
{
    return "       cvcourse centre-setup [CONNECTION] [--seat-role ROLE] [--teacher-role ROLE]\n"
           "                             [--manager-role ROLE] [--student-role ROLE]\n"
           "       cvcourse centre-password COURSE STUDENT_ID [--for-good]   (the password on the input)\n"
           "       cvcourse centre-remove COURSE STUDENT_ID\n"
           "       cvcourse centre-trash\n"
           "       cvcourse centre-restore TRASHED            (a journal from the trash)\n"
           "       cvcourse centre-backup FILE\n"
           "       cvcourse centre-restore FILE [--journal SCHEMA]   (onto an empty centre, or one journal)\n"
           "       cvcourse centre-purge --older-than-days N\n"
           "       cvcourse centre-status [--json]\n"
           "       cvcourse centre-release COURSE STUDENT_ID          (ends the student's sessions)\n"
           "       cvcourse centre-set COURSE multi-user on|off\n"
           "       cvcourse centre-set COURSE student-dir ABSOLUTE_PATH\n";
}

int RunCentreCommand(const QStringList& args)
{
    struct Command {
        const char* name;
        int (*run)(const QStringList&);
    };
    // The first name that matches wins; centre-restore serves both trash and backup restores
    // through its own argument check.
    static const Command commands[] = {{"centre-setup", setUp},       {"centre-password", setPassword},
                                       {"centre-remove", remove},     {"centre-trash", listTrash},
                                       {"centre-restore", restore},   {"centre-purge", purge},
                                       {"centre-backup", backUp},     {"centre-status", status},
                                       {"centre-release", release},   {"centre-set", setCourse}};
    for (const Command& command : commands) {
        if (args.value(0) == QLatin1String(command.name)) {
            const int code = command.run(args);
            // A handler's -2 is replaced by the usage text and exit code 2; any other code passes
            // through.
            return code == -2 ? fail(QStringLiteral("usage:\n") + QString::fromLatin1(CentreCommandsUsage()), 2) : code;
        }
    }
    // -1 tells the caller this is not a centre command; an empty args also lands here, since
    // value(0) is then empty.
    return -1;
}
