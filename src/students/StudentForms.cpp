/*
 * Checks and fills the student forms. NewStudentProposals fills empty fields from the full name.
 * NewStudentOK checks a new student in a fixed order and moves focus to the field at fault. Before
 * it returns true it may already have removed a roster entry, made directories and briefly taken
 * the journal lock. Password routines scramble what was typed. PreferencesRead and PreferencesSave
 * copy values between StudentPreferences and the current Student. PreferencesEditStudent moves the
 * student's directory before it saves the new names.
 */
#include "students/StudentForms.h"

#include "core/DatabaseLocation.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Registry.h"
#include "core/Scrambler.h"
#include "core/Screen.h"
#include "students/ControlCenter.h"
#include "students/JournalLock.h"
#include "students/Startup.h"
#include "students/Student.h"
#include "students/StudentDialogs.h"
#include "students/Workshop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kJournal = QStringLiteral("Journal.mdb");

// Ignores case, unlike the case-sensitive comparison in Student::MoveTo. For example, "C:/A/../B"
// matches "c:/b".
bool samePath(const QString& a, const QString& b)
{
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

// An ID names the student's roster key and is proposed as a directory name: it must
// not reach outside either.
bool isSafeStudentId(const QString& studentId)
{
    // "ann" passes, while ".", "..", "a/b" and "a\\b" are refused. An empty ID passes here, so
    // NewStudentOK tests for it separately.
    return studentId != QLatin1String(".") && studentId != QLatin1String("..") && !studentId.contains(QLatin1Char('/'))
           && !studentId.contains(QLatin1Char('\\'));
}

// The logged-in student's directory, whatever path names it: the journal there is open
// under the running workshop.
bool isLoggedInStudentsDirectory(const QString& directory)
{
    const WorkshopState& w = Workshop();
    const QString own = Student::Path();
    // False when nobody is signed in, no course is loaded or no directory is set.
    if (!w.StudentLoggedIn || !w.CourseLoaded || own.isEmpty())
        return false;
    const QFileInfo typed(directory);
    const QFileInfo current(own);
    // When both paths exist, links and relative spellings are resolved before comparing. Otherwise
    // the comparison is a case-sensitive cleaned path.
    if (typed.exists() && current.exists())
        return typed.canonicalFilePath() == current.canonicalFilePath();
    return QDir::cleanPath(directory) == QDir::cleanPath(own);
}

} // namespace

void NewStudentProposals(StudentFields& fields)
{
    // "Ann Lee" proposes first name "Ann" and ID "Ann", each cut to its field length. The
    // directory proposed is StudentRootDir/Ann/<course key>. Only empty fields are filled.
    const QString word = fields.fullName.section(QLatin1Char(' '), 0, 0);
    if (fields.firstName.isEmpty())
        fields.firstName = word.left(kFirstNameLength);
    const QString idProposal = word.left(kStudentIdLength);
    if (fields.studentId.isEmpty())
        fields.studentId = idProposal;
    // No directory is proposed from an ID such as ".." that would lead outside the root.
    if (fields.directory.isEmpty() && isSafeStudentId(idProposal)) {
        fields.directory = UtilsJoinPath(Workshop().StudentRootDir,
                                         idProposal + QLatin1Char('/') + Globals().commandLineCourseKey);
    }
}

QString NewStudentInfoText(bool multiUser, bool studentIdGiven)
{
    QString text = QStringLiteral("Your student ID was not found in the student roster.  Please provide the following "
                                  "information so that a student account can be created for you.");
    if (multiUser) {
        text += studentIdGiven ? QStringLiteral("  Or click Cancel to retry logging in.")
                               : QStringLiteral("  Or click Cancel to retry logging in or log in as a guest.");
    }
    return text;
}

bool NewStudentOK(StudentFields& fields, bool& overwrite, QString& madeFrom, StudentFields::Field& focus)
{
    // Cleared first, so a refusal never returns a stale overwrite or madeFrom.
    overwrite = false;
    madeFrom.clear();
    const QString& id = fields.studentId;
    // focus always names the field the latest check concerns, so the form can return the cursor to
    // the cause of a refusal.
    focus = StudentFields::StudentID;
    if (id.isEmpty()) {
        UtilsMessage(QStringLiteral("You must specify a student ID."));
        return false;
    }
    if (StartupIsGuest(id)) {
        UtilsMessage(QStringLiteral("This student ID is reserved: Guest"));
        return false;
    }
    if (!isSafeStudentId(id)) {
        UtilsMessage(QStringLiteral("This student ID is not valid: ") + id);
        return false;
    }
    focus = StudentFields::Directory;
    if (fields.directory.isEmpty()) {
        UtilsMessage(QStringLiteral("You must specify a directory."));
        return false;
    }
    if (samePath(fields.directory, StartupGuestPath())) {
        UtilsMessage(QStringLiteral("This directory is reserved: ") + StartupGuestPath());
        return false;
    }
    // Overwriting would delete the journal open under this workshop, and keeping it
    // would give it another student's ID and password. Asked before the roster changes.
    if (isLoggedInStudentsDirectory(fields.directory)) {
        UtilsMessage(QStringLiteral("This directory is in use by the student who is logged in: ") + fields.directory);
        return false;
    }

    {
        // The registry is scoped so it is released before the directory is made.
        Registry registry;
        if (registry.SetStudentID(id)) {
            focus = StudentFields::StudentID;
            const QString rosterName = registry.StudentName();
            // A centre's roster is every seat's: a student on it is never made over from
            // one of them, whatever the name typed.
            if (!CentreServer().connection.isEmpty()) {
                UtilsMessage(QStringLiteral("Student ID ") + id + QStringLiteral(" is on the training centre's roster already (")
                             + rosterName + QStringLiteral(").  To go on with that student's work, log in as ") + id
                             + QStringLiteral("; for a new student, choose another ID."));
                return false;
            }
            // The same ID with a journal under a different name is refused. The same name,
            // ignoring case, or no journal means the old entry is deleted so it can be made again.
            // Any refusal further down still leaves it deleted.
            const bool hasJournal = UtilsDatabaseExists(UtilsFindFile(registry.StudentPath(), kJournal));
            if (hasJournal && rosterName.compare(fields.fullName, Qt::CaseInsensitive) != 0) {
                UtilsMessage(rosterName + QStringLiteral(" is already using the student ID: ") + id
                             + QStringLiteral("  Please choose another ID."));
                return false;
            }
            if (!registry.DelStudent(id))
                return false;
        }
    }

    focus = StudentFields::Directory;
    // Found before UtilsMakePath creates the directories, because afterwards nothing is missing.
    const QString missing = UtilsFirstMissingDirectory(fields.directory);
    if (!UtilsMakePath(fields.directory))
        return false;
    // A student logged in there from another workshop keeps the directory: asked here,
    // before anything about the journal there, so another directory can be chosen.
    {
        const std::unique_ptr<JournalLock> probe = JournalLock::TakeOrAsk(fields.directory, id);
        if (!probe)
            return false;
        // Only a look: a directory made just now keeps no lock file from it, whether the
        // student goes on or cancels (the creation takes the lock again).
        if (!missing.isEmpty())
            QFile::remove(UtilsJoinPath(fields.directory, JournalLock::FileName()));
    }
    if (UtilsDatabaseExists(UtilsFindFile(fields.directory, kJournal))) {
        // Yes replaces the journal and No keeps it. Cancel, which is the default, or any other
        // answer refuses.
        const int answer = UtilsAsk(QStringLiteral("A student journal already exists in this directory.  Overwrite it?"),
                                    MsgBox::YesNoCancel | MsgBox::DefaultButton3);
        if (answer != MsgBox::Yes && answer != MsgBox::No)
            return false;
        overwrite = answer == MsgBox::Yes;
    }
    // madeFrom is set only on success, with the outermost directory made here.
    madeFrom = missing;
    return true;
}

// Only emptiness and the guest directory are checked; a directory in use by the signed-in student
// is not.
bool EditStudentOK(const QString& directory)
{
    if (directory.isEmpty()) {
        UtilsMessage(QStringLiteral("You must specify a directory."));
        return false;
    }
    if (samePath(directory, StartupGuestPath())) {
        UtilsMessage(QStringLiteral("This directory is reserved: ") + StartupGuestPath());
        return false;
    }
    return true;
}

void EditStudentSetPassword()
{
    Student* student = Workshop().CurrentStudent.get();
    if (!student || !Workshop().CourseLoaded)
        return;
    // A NUL byte never occurs in a scrambled password: the student is always asked.
    QByteArray entered(1, '\0');
    if (!student->CheckPassword(entered))
        return;
    QByteArray password;
    // An empty new password is passed on, and SaveSettings turns it into no password (or refuses
    // it at a centre).
    if (DialogsNewPassword(password))
        student->SaveSettings(Student::PasswordGroup, password);
}

bool NewPasswordOK(const QString& password, const QString& retyped, QByteArray& sePassword)
{
    sePassword.clear();
    if (!UtilsEncryptText(password, sePassword, true))
        return false;
    // The two entries are compared ignoring case, so "Secret" and "secret" match.
    if (retyped.compare(password, Qt::CaseInsensitive) != 0) {
        sePassword.clear();
        UtilsMessage(QStringLiteral("Your retyped password does not match the new password.  Please re-enter them."));
        return false;
    }
    return true;
}

QByteArray LoginPassword(const QString& password)
{
    QByteArray scrambled;
    // The scrambling result is ignored; whatever is in scrambled is returned.
    UtilsEncryptText(password, scrambled, false);
    return scrambled;
}

bool PreferencesRead(StudentPreferences& chosen)
{
    const Student* student = Workshop().CurrentStudent.get();
    if (!student)
        return false;
    // Read from the registry and the centre connection, not from the student.
    chosen.multiUser = Registry().MultiUser();
    chosen.multiUserIsCentres = !CentreServer().connection.isEmpty();
    chosen.verbose = student->VerboseMessages();
    chosen.autoLaunch = student->AutoLaunch;
    chosen.preTest = student->PreTest;
    chosen.labs = student->Labs;
    chosen.postTest = student->PostTest;
    chosen.results = student->Results;
    chosen.autoSave = student->AutoSave;
    chosen.cleanupLabs = student->CleanupLabs;
    chosen.useBackdrop = student->UseBackdrop();
    chosen.passingScore = student->PassingScore;
    return true;
}

void PreferencesSave(const StudentPreferences& chosen)
{
    Student* student = Workshop().CurrentStudent.get();
    if (!student)
        return;
    {
        Registry registry;
        // At a centre the mode is the centre's and the seat may not write it.
        if (CentreServer().connection.isEmpty() && chosen.multiUser != registry.MultiUser()) {
            registry.SetMultiUser(chosen.multiUser);
            Workshop().MultiUserMode = chosen.multiUser;
            if (Workshop().appBar)
                Workshop().appBar->SetMultiUser(chosen.multiUser);
        }
    }
    student->PreTest = chosen.preTest;
    student->Labs = chosen.labs;
    student->PostTest = chosen.postTest;
    student->Results = chosen.results;
    student->AutoSave = chosen.autoSave;
    student->CleanupLabs = chosen.cleanupLabs;
    // SetUseBackdrop runs its callback on every call, so it is called only when the value changes.
    if (chosen.useBackdrop != student->UseBackdrop())
        student->SetUseBackdrop(chosen.useBackdrop);
    student->PassingScore = chosen.passingScore;
    student->AutoLaunch = chosen.autoLaunch;
    // SetVerboseMessages notifies the assistant itself, and only on a change.
    student->SetVerboseMessages(chosen.verbose);
    // The result is ignored, so the form closes even when the record could not be written.
    student->SaveSettings(Student::Preferences);
}

bool PreferencesEditStudent()
{
    Student* student = Workshop().CurrentStudent.get();
    if (!student)
        return false;
    QString fullName = student->FullName;
    QString firstName = student->FirstName;
    QString directory = Student::Path();
    if (!DialogsEditStudent(student->ID, fullName, firstName, directory))
        return false;
    // The move comes first, and the names are assigned only when it succeeds, so a refused move
    // leaves them unchanged. An unchanged directory returns true at once.
    if (!student->MoveTo(directory))
        return false;
    student->FullName = fullName;
    student->FirstName = firstName;
    student->SaveSettings(Student::Preferences);
    return true;
}
