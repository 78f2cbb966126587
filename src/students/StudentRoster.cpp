#include "students/StudentRoster.h"

#include "core/DatabaseLocation.h"
#include "core/DBUtils.h"
#include "core/Clock.h"
#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/Globals.h"
#include "core/PasswordHash.h"
#include "core/Paths.h"
#include "core/Registry.h"
#include "core/Screen.h"
#include "course/Course.h"
#include "course/CourseSchema.h"
#include "students/JournalLock.h"
#include "students/Startup.h"
#include "students/Student.h"
#include "students/StudentDialogs.h"
#include "students/StudentSignIn.h"
#include "centre/CentreSetup.h"
#include "centre/CentreSignIn.h"
#include "students/Workshop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kJournal = QStringLiteral("Journal.mdb");
// Written into every directory the workshop makes a student in: the roster's Delete
// removes such a directory only, whatever a roster entry or a journal claims.
const QString kStudentMark = QStringLiteral(".corvantis-student");
const QString kStudentTable = QStringLiteral("Student");

bool isLoggedIn(const QString& studentId)
{
    const WorkshopState& w = Workshop();
    return w.StudentLoggedIn && w.CurrentStudent && w.CurrentStudent->ID.compare(studentId, Qt::CaseInsensitive) == 0;
}

// Takes back what a failed creation made: the journal it copied and the directories,
// from `dir` up to `madeFrom`, as long as nothing else is in them. A lock file goes
// with a directory made for the student only while this workshop holds its lock.
void takeBack(const QString& dir, const QString& madeFrom, bool journalCopied, bool lockHeld)
{
    if (journalCopied) {
        EngineError ignored;
        DatabaseLocation::Of(UtilsFindFile(dir, kJournal)).remove(ignored);
    }
    if (madeFrom.isEmpty())
        return;
    QFile::remove(UtilsJoinPath(dir, kStudentMark));
    if (lockHeld
        && QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        == QStringList{JournalLock::FileName()})
        QFile::remove(UtilsJoinPath(dir, JournalLock::FileName()));
    const QString top = QDir::cleanPath(QFileInfo(madeFrom).absoluteFilePath());
    QString at = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    while (at == top || at.startsWith(top + QLatin1Char('/'))) {
        if (!QDir().rmdir(at))
            return;
        if (at == top)
            return;
        at = QFileInfo(at).path();
    }
}

// The database `from` written to the new file `file`, every table and row; the file is
// removed again when that fails.
bool copyIntoFile(const DatabaseLocation& from, const QString& file, EngineError& error)
{
    std::unique_ptr<Database> source = from.open(true, error);
    std::unique_ptr<Database> to = source ? Database::create(file, error) : nullptr;
    if (to && CourseSchemaCopy(*source, *to, error))
        return true;
    to.reset();
    QFile::remove(file);
    return false;
}

// The course database copied over the journal, writable whatever the source was. A
// guest's journal stays on the seat even when the course is on the centre's server.
bool copyCourseDatabase(const QString& journal)
{
    const DatabaseLocation course = DatabaseLocation::Of(UtilsFindFile(Globals().courseDir, QStringLiteral("Course.mdb")));
    const DatabaseLocation target = DatabaseLocation::Of(journal);
    EngineError error;
    if (course.onServer() && !target.onServer() ? target.remove(error) && copyIntoFile(course, journal, error)
                                                : UtilsCopyDatabase(course, target, error))
        return true;
    UtilsReportError(error.number, error.detail);
    return false;
}

bool writeStudentRecord(const QString& journal, const QString& studentId, const QString& name,
                        const QString& firstName, const QByteArray& sePassword)
{
    std::unique_ptr<Database> db;
    DialogsProgressStep(QStringLiteral("Opening Journal..."), 20);
    if (!DBOpenDatabase(journal, db)) {
        UtilsMessage(QStringLiteral("Unable to open database: ") + Globals().lineBreak + journal);
        return false;
    }
    DialogsProgressStep(QStringLiteral("Initializing Student..."), 40);
    std::unique_ptr<Recordset> rs;
    if (!DBOpenRecordset(db.get(), kStudentTable, rs))
        return false;
    if (rs->eof()) {
        UtilsReportError(Err::NoCurrentRecord, journal);
        return false;
    }
    if (!rs->edit()) {
        UtilsReportError(rs->lastError().number, journal);
        return false;
    }
    const int failuresBefore = DBFailureCount();
    DialogsProgressStep(QStringLiteral("Initializing Student..."), 50);
    DBSetText(rs.get(), QStringLiteral("StudentID"), studentId);
    DBSetText(rs.get(), QStringLiteral("Name"), name);
    DBSetText(rs.get(), QStringLiteral("FirstName"), firstName);
    DialogsProgressStep(QStringLiteral("Initializing Student..."), 60);
    DBSetText(rs.get(), QStringLiteral("Password"), QString());
    DBSetText(rs.get(), QStringLiteral("OfferedHelp"), QStringLiteral("0,0,0,0"));
    DBSetBool(rs.get(), QStringLiteral("Inited"), -1);
    DialogsProgressStep(QStringLiteral("Initializing Student..."), 70);
    if (DBFailureCount() != failuresBefore) {
        rs->cancelUpdate();
        return false;
    }
    if (!rs->update()) {
        UtilsReportError(rs->lastError().number, journal);
        return false;
    }
    rs.reset();
    // The journal keeps only a hash of the password, written by a statement so that a
    // column declared shorter than the hash cannot cut it.
    if (!sePassword.isEmpty()) {
        const QByteArray hash = UtilsHashPassword(sePassword);
        if (hash.isEmpty()
            || !DBExecute(db.get(), QStringLiteral("UPDATE Student SET Password = ?1"), {QString::fromLatin1(hash)}))
            return false;
    }
    DialogsProgressStep(QStringLiteral("Initializing Student..."), 80);
    return true;
}

QString rosterId(int number)
{
    return number > 0 ? Registry().GetStudentID(number) : QString();
}

bool locateId(int number, QString& studentId)
{
    studentId = rosterId(number);
    if (studentId.isEmpty())
        UtilsMessage(QStringLiteral("Unable to locate Student ID in registry: ") + studentId);
    return !studentId.isEmpty();
}

// `dir` marked as made for the student `studentId`.
bool markStudentDirectory(const QString& dir, const QString& studentId)
{
    QFile mark(UtilsJoinPath(dir, kStudentMark));
    if (mark.exists())
        return true;
    if (mark.open(QIODevice::WriteOnly) && mark.write(studentId.toUtf8() + '\n') > 0 && mark.flush())
        return true;
    UtilsReportError(Err::PathFileAccess, mark.fileName());
    return false;
}

// Only a student's own directory is ever removed: an absolute local directory that the
// workshop made for a student and that holds their journal, never the root nor a home
// directory itself.
QString removableStudentDir(const QString& dir)
{
    if (!dir.startsWith(QLatin1Char('/')) || dir.startsWith(QLatin1String("//")))
        return {};
    const QFileInfo info(dir);
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || !QFileInfo(real).isDir() || real == QLatin1String("/"))
        return {};
    if (real == QFileInfo(QDir::homePath()).canonicalFilePath())
        return {};
    if (!QFileInfo(UtilsJoinPath(real, kStudentMark)).isFile())
        return {};
    // The journal is a file in it, or on the centre's server by the directory's path.
    const DatabaseLocation centre = DatabaseLocation::JournalIn(dir);
    if (!UtilsFileExists(UtilsFindFile(real, kJournal)) && !(centre.onServer() && centre.exists()))
        return {};
    const QDir parent = QFileInfo(real).dir();
    if (parent.canonicalPath() == QLatin1String("/home"))
        return {};
    return real;
}

// A journal on the centre's server written into the student's directory, so that the
// directory goes to the trash whole and can be moved onto a server again from there.
bool journalIntoDirectory(const DatabaseLocation& journal, const QString& dir)
{
    const QString file = UtilsJoinPath(dir, kJournal);
    EngineError error;
    if (QFileInfo::exists(file)) {
        UtilsReportError(Err::FileAlreadyExists, file);
        return false;
    }
    if (copyIntoFile(journal, file, error))
        return true;
    UtilsReportError(error.number, error.detail);
    return false;
}

// A new student at a centre whose server checks who its students are: made there whole
// by the centre's own routine (login, journal, roster row), then signed in and written.
bool createOnCentre(const QString& studentId, const QString& name, const QString& firstName, QString dir,
                    QString madeFrom, const QByteArray& password)
{
    DialogsProgressShow(QStringLiteral("Creating New Student"));
    std::unique_ptr<JournalLock> lock;
    const auto fail = [&]() {
        takeBack(dir, madeFrom, false, lock != nullptr);
        DialogsProgressClose(QStringLiteral("Failed To Create New Student"), 1000);
        return false;
    };
    if (madeFrom.isEmpty())
        madeFrom = UtilsFirstMissingDirectory(dir);
    if (!UtilsMakePath(dir) || !markStudentDirectory(dir, studentId))
        return fail();
    DialogsProgressStep(QStringLiteral("Creating Journal..."), 10);
    const QString course = UtilsFindFile(Globals().courseDir, QStringLiteral("Course.mdb"));
    QString login;
    EngineError error;
    if (!CentreNewStudent(CentreServer().connection, Globals().commandLineCourseKey, studentId, name, dir,
                          DatabaseLocation::Of(course).schema(), password, login, error)) {
        if (error.number == Err::DuplicateKey)
            UtilsMessage(QStringLiteral("Student ID ") + studentId + QStringLiteral(" or the directory ") + dir
                         + QStringLiteral(" is on the training centre's roster already.  Log in as that student, or "
                                          "choose another ID and directory."));
        else
            UtilsMessage(QStringLiteral("Unable to create the student on the training centre's server: ") + error.detail);
        UtilsReportError(error.number, error.detail);
        return fail();
    }
    QByteArray signedInWith = password;
    if (!StudentSignIn(dir, signedInWith) || !(lock = JournalLock::TakeOrAsk(dir, studentId)))
        return fail();
    if (!writeStudentRecord(UtilsFindFile(dir, kJournal), studentId, name, firstName, {}))
        return fail();
    DialogsProgressClose(QStringLiteral("Successfully Created New Student"), 220);
    return true;
}

} // namespace

bool StartupCreateStudent(QString& studentId, QString& name, QString& dir, QByteArray& sePassword, bool welcome,
                          bool* retry)
{
    const bool guest = StartupIsGuest(studentId);
    QString firstName;
    bool overwrite = false;
    QString madeFrom;
    if (guest) {
        studentId = QStringLiteral("Guest");
        name = QStringLiteral("Guest Student");
        firstName = QStringLiteral("Guest");
    } else {
        NewStudentEntry entry;
        if (!DialogsNewStudent(studentId, welcome, entry)) {
            if (retry)
                *retry = true;
            return false;
        }
        studentId = entry.studentId;
        name = entry.fullName;
        firstName = entry.firstName;
        dir = entry.directory;
        overwrite = entry.overwrite;
        madeFrom = entry.madeFrom;
    }

    QByteArray password;
    if (!guest && StudentSignsInToCentre(dir)) {
        // The server names the journal after the directory as written: in full, plainly.
        if (!QDir::isAbsolutePath(dir)) {
            UtilsMessage(QStringLiteral("At a training centre a student's directory is written in full, from the top "
                                        "(such as /home/students/") + studentId + QStringLiteral("): ") + dir);
            if (retry)
                *retry = true;
            return false;
        }
        dir = QDir::cleanPath(dir);
        if (!StudentAskFirstCentrePassword(password)) {
            if (retry)
                *retry = true;
            return false;
        }
        if (!createOnCentre(studentId, name, firstName, dir, madeFrom, password))
            return false;
        sePassword = password;
        return true;
    }
    if (!guest && Workshop().MultiUserMode) {
        QByteArray typed;
        if (DialogsNewPassword(typed))
            password = typed;
    }

    DialogsProgressShow(QStringLiteral("Creating New Student"));
    bool journalCopied = false;
    std::unique_ptr<JournalLock> lock;
    const auto fail = [&]() {
        takeBack(dir, madeFrom, journalCopied, lock != nullptr);
        DialogsProgressClose(QStringLiteral("Failed To Create New Student"), 1000);
        return false;
    };

    if (madeFrom.isEmpty())
        madeFrom = UtilsFirstMissingDirectory(dir);
    if (!UtilsMakePath(dir))
        return fail();
    // Another workshop with a student logged in there must not have its journal copied
    // over or rewritten under it.
    if (!(lock = JournalLock::TakeOrAsk(dir, studentId)))
        return fail();
    if (!guest && !markStudentDirectory(dir, studentId))
        return fail();

    DialogsProgressStep(QStringLiteral("Creating Journal..."), 10);
    const QString journal = UtilsFindFile(dir, kJournal);
    if (guest || overwrite || !UtilsDatabaseExists(journal)) {
        journalCopied = true;
        if (!copyCourseDatabase(journal)) {
            UtilsMessage(QStringLiteral("Unable to create file: ") + Globals().lineBreak + journal + Globals().lineBreak
                         + QStringLiteral("Make sure you have write access."));
            return fail();
        }
        UtilsClock().sleep(550);
    }

    if (!writeStudentRecord(journal, studentId, name, firstName, password))
        return fail();

    if (!guest) {
        DialogsProgressStep(QStringLiteral("Updating Roster..."), 90);
        Registry registry;
        registry.LetCourseID(Globals().commandLineCourseKey);
        if (!registry.AddStudent(studentId, name, dir))
            return fail();
    }
    DialogsProgressClose(QStringLiteral("Successfully Created New Student"), 220);
    sePassword = password;
    return true;
}

QList<RosterLine> RosterLines()
{
    QList<RosterLine> lines;
    Registry registry;
    for (int n = 1;; ++n) {
        const QString studentId = registry.GetStudentID(n);
        if (studentId.isEmpty())
            break;
        if (!registry.SetStudentID(studentId))
            continue;
        const QString name = registry.StudentName();
        if (!name.isEmpty())
            lines.append({name, n});
    }
    return lines;
}

void RosterLogin(int number)
{
    QString studentId;
    if (!locateId(number, studentId))
        return;
    bool retry = false;
    StartupLogin(studentId, QByteArray(), retry);
}

bool RosterNew()
{
    QString studentId;
    QString name;
    QString dir;
    QByteArray password;
    return StartupCreateStudent(studentId, name, dir, password, false);
}

bool RosterEdit(int number)
{
    QString studentId;
    if (!locateId(number, studentId))
        return false;
    QString dir;
    QString name;
    {
        Registry registry;
        registry.SetStudentID(studentId);
        dir = registry.StudentPath();
        name = registry.StudentName();
    }
    const bool loggedIn = isLoggedIn(studentId);
    // At a centre whose server checks who signs in, the roster is the manager's to edit.
    bool refused = false;
    const std::unique_ptr<CentreActingAs> manager = StudentManagerActs(
        dir, QStringLiteral("Editing a student's entry at a training centre is the centre manager's act."), refused);
    if (refused)
        return false;
    // A student logged in to another workshop has the journal open there: it is not
    // written under that workshop. Held to the end of the edit.
    std::unique_ptr<JournalLock> lock;
    const bool hasJournal = !dir.isEmpty() && UtilsDatabaseExists(UtilsFindFile(dir, kJournal));
    if (!loggedIn && hasJournal && !(lock = JournalLock::TakeOrAsk(dir, studentId)))
        return false;

    // The Student table of the student's journal: the loaded course's for the logged-in
    // student, else the journal in the student's directory, opened here.
    std::unique_ptr<Database> ownDb;
    std::unique_ptr<Recordset> rs;
    const auto openTable = [&](const QString& studentDir) {
        Database* db = nullptr;
        QString journal;
        if (loggedIn && Workshop().CurrentCourse) {
            db = Workshop().CurrentCourse->DB();
            journal = Workshop().CurrentCourse->FileName;
        } else {
            journal = UtilsFindFile(studentDir, kJournal);
            if (!UtilsDatabaseExists(journal) || !DBOpenDatabase(journal, ownDb)) {
                UtilsMessage(QStringLiteral("Unable to open student journal: ") + journal);
                return false;
            }
            db = ownDb.get();
        }
        if (!DBOpenRecordset(db, kStudentTable, rs) || rs->eof()) {
            rs.reset();
            UtilsMessage(QStringLiteral("Unable to open student table in journal: ") + journal);
            return false;
        }
        return true;
    };

    if (!openTable(dir))
        return false;
    QString firstName = DBGetText(rs.get(), QStringLiteral("FirstName"));
    // The table is read again after the dialog: a changed directory of the logged-in
    // student reloads the course, which closes the database it came from.
    rs.reset();

    QString newName = name;
    QString newDir = dir;
    if (!DialogsEditStudent(studentId, newName, firstName, newDir))
        return false;
    if (loggedIn && !Workshop().CurrentStudent->MoveTo(newDir))
        return false;
    // Here files stay where they are, but a journal on the centre's server goes with
    // the directory (it is found by it), under the lock still held.
    bool moved = false;
    ownDb.reset();
    if (!loggedIn && hasJournal && !StudentJournalFollowsDirectory(dir, newDir, &moved))
        return false;

    if (!openTable(loggedIn || moved ? newDir : dir))
        return false;
    if (rs->edit()) {
        DBSetText(rs.get(), QStringLiteral("Name"), newName);
        DBSetText(rs.get(), QStringLiteral("FirstName"), firstName);
        if (!rs->update())
            UtilsReportError(rs->lastError());
    } else {
        UtilsReportError(rs->lastError());
    }
    rs.reset();
    ownDb.reset();

    Registry registry;
    if (registry.SetStudentID(studentId)) {
        registry.SetStudentPath(newDir);
        registry.SetStudentName(newName);
    } else {
        UtilsDebugMessage(QStringLiteral("Registry entry for student not found: ") + studentId);
    }
    return true;
}

bool RosterDelete(int number)
{
    QString studentId;
    if (!locateId(number, studentId))
        return false;
    QString dir;
    QString name;
    {
        Registry registry;
        registry.SetStudentID(studentId);
        dir = registry.StudentPath();
        name = registry.StudentName();
    }
    // A student logged in to another workshop keeps the entry and the files that
    // workshop has open. Held to the end, so that no workshop logs the student in
    // while the files go; this workshop's own student shares it.
    std::unique_ptr<JournalLock> lock;
    const bool hasJournal = !dir.isEmpty() && UtilsDatabaseExists(UtilsFindFile(dir, kJournal));
    if (hasJournal && !(lock = JournalLock::TakeOrAsk(dir, studentId)))
        return false;

    if (!isLoggedIn(studentId)) {
        if (UtilsAsk(QStringLiteral("Are you sure you want to remove ") + name + QStringLiteral(" from the student roster?"),
                     MsgBox::YesNo | MsgBox::DefaultButton2)
            != MsgBox::Yes)
            return false;
    } else {
        if (UtilsAsk(QStringLiteral("This student is currently logged in student.  Do you want to log in as Guest in order to proceed?"),
                     MsgBox::YesNo | MsgBox::DefaultButton2)
            != MsgBox::Yes)
            return false;
        bool retry = false;
        if (!StartupLogin(QStringLiteral("Guest"), QByteArray(), retry))
            return false;
        Registry().SetLastStudentID(QString());
    }

    // At a centre whose server checks who signs in, the manager removes a student, and
    // their journal goes to the centre's trash (cvcourse centre-restore brings it back).
    bool refused = false;
    const std::unique_ptr<CentreActingAs> manager = StudentManagerActs(
        dir, QStringLiteral("Removing a student at a training centre is the centre manager's act."), refused);
    if (refused)
        return false;
    // Asked while the journal is still where the directory names it.
    const QString own = removableStudentDir(dir);
    if (manager) {
        QString trashed;
        EngineError error;
        if (!RemoveStudentOnCentre(CentreServer().connection, Globals().commandLineCourseKey.toCaseFolded(),
                                   studentId.toCaseFolded(), trashed, error)) {
            UtilsMessage(QStringLiteral("Unable to remove the student on the training centre's server: ") + error.detail);
            return false;
        }
    } else if (!Registry().DelStudent(studentId)) {
        UtilsMessage(QStringLiteral("An error occured trying remove the student."));
        return false;
    }

    // Files on network paths are never offered for removal.
    if (!dir.startsWith(QLatin1Char('/')) || dir.startsWith(QLatin1String("//")))
        return true;
    const bool fixedDisk = UtilsIsFixedDisk(dir);
    const int choice = DialogsRequest(QStringLiteral("What would you like done with the journal and lab files for ") + name
                                          + QLatin1Char('?'),
                                      fixedDisk ? 8 : 9, false, QStringLiteral("Delete Student"));
    constexpr int kRecycleBin = 8;
    constexpr int kDelete = 9;
    if (choice != kRecycleBin && choice != kDelete)
        return true;

    // On a centre the journal is a schema of the server's: it goes with the files (at a
    // centre whose server checks who signs in, it went to the centre's trash already).
    const DatabaseLocation journal = DatabaseLocation::JournalIn(dir);
    const bool journalOnServer =
        !manager && journal.onServer() && !own.isEmpty() && !UtilsFileExists(UtilsFindFile(own, kJournal));
    bool removed = false;
    if (!own.isEmpty()) {
        if (choice == kRecycleBin) {
            removed = (!journalOnServer || journalIntoDirectory(journal, own)) && QFile::moveToTrash(own);
        } else if (UtilsAsk(QStringLiteral("Are you sure you want to permanently delete ") + own
                                + QStringLiteral(" and everything in it?"),
                            MsgBox::YesNo | MsgBox::DefaultButton2)
                   == MsgBox::Yes) {
            removed = QDir(own).removeRecursively();
        } else {
            return true;
        }
    }
    if (!removed) {
        UtilsMessage(QStringLiteral("An error occured trying remove the student's files."));
        return true;
    }
    EngineError error;
    if (journalOnServer && !journal.remove(error))
        UtilsReportError(error.number, error.detail);
    return true;
}
