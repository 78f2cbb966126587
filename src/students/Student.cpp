/*
 * Ties the signed-in student to a journal. Init and OpenCourse confirm the tutor is stopped, free
 * any loaded course, take the journal lock and build a new Course whose loadStudentSettings
 * callback runs LoadSettings. LoadSettings checks through OpenOwnRecord that the record belongs to
 * this student, checks the password (prompting through CheckPassword), reads the preferences,
 * places the Control Center bar and hands a syllabus to StartupSetSyllabus. SaveSettings writes
 * one group back to the same record. MoveTo frees the course, moves a server journal with
 * StudentJournalFollowsDirectory and reopens it, going back to the old directory on failure. Path
 * lives in Workshop(), so every Student instance shares it.
 */
#include "students/Student.h"

#include "core/DBUtils.h"
#include "core/DatabaseLocation.h"
#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/PasswordHash.h"
#include "students/StudentSignIn.h"
#include "core/Paths.h"
#include "core/Registry.h"
#include "core/Scrambler.h"
#include "core/Screen.h"
#include "core/TextFields.h"
#include "course/Course.h"
#include "students/JournalLock.h"
#include "students/ControlCenter.h"
#include "students/Startup.h"
#include "students/StartupTutor.h"
#include "students/Workshop.h"
#include "syllabus/Syllabus.h"

#include <QDir>

namespace {

const QString kStudentTable = QStringLiteral("Student");

// Null when no course is loaded; the callers below test for that before they use the course.
Course* loadedCourse()
{
    return Workshop().CurrentCourse.get();
}

// Scrambled passwords hold bytes 1 to 255; a text column keeps each as one character.
QByteArray passwordBytes(const QString& stored)
{
    // Each character's code becomes one byte, which undoes the QString::fromLatin1 that
    // StorePasswordHash uses when it writes the hash.
    return stored.toLatin1();
}

} // namespace

Student::Student() = default;

// Out of line: the journal lock is complete only here.
Student::~Student() = default;

// Static, because the directory is kept in Workshop() and not in this object: SetPath on any
// Student changes what every caller sees.
QString Student::Path()
{
    return Workshop().StudentPath;
}

void Student::SetPath(const QString& path)
{
    Workshop().StudentPath = path;
}

// Empty when no course is loaded or the course gives no directory for the task. Otherwise the
// course's task directory is joined under Path().
QString Student::TaskPath(qint32 taskId) const
{
    const Course* course = loadedCourse();
    const QString dir = course ? course->TaskDir(taskId) : QString();
    return dir.isEmpty() ? QString() : UtilsJoinPath(Path(), dir);
}

// Out-of-range indexes read as 0. With the four entries, index 4 or -1 gives 0 and SetOfferedHelp
// ignores writes to them.
qint16 Student::OfferedHelp(int index) const
{
    return index >= 0 && index < int(m_offeredHelp.size()) ? m_offeredHelp[index] : 0;
}

void Student::SetOfferedHelp(int index, qint16 value)
{
    if (index >= 0 && index < int(m_offeredHelp.size()))
        m_offeredHelp[index] = value;
}

// The field is always updated, but the assistant is told only on a real change, so loading the
// same value again sends no notice.
void Student::SetVerboseMessages(bool on)
{
    const bool changed = on != m_verboseMessages;
    m_verboseMessages = on;
    if (changed && Workshop().assistantVerbose)
        Workshop().assistantVerbose(on);
}

// Unlike SetVerboseMessages, the backdrop callback runs on every call, changed or not.
// PreferencesSave therefore checks for a change first.
void Student::SetUseBackdrop(bool on)
{
    if (Workshop().backdrop)
        Workshop().backdrop(on);
    m_useBackdrop = on;
}

bool Student::Init(const QString& studentId, const QByteArray& sePassword, const QString& studentDir, bool isNew)
{
    // A running session holds the course's objects and a cursor on its journal.
    if (!StartupConfirmStopTutor())
        return false;
    // Set before OpenCourse because the journal lock is taken under ID and LoadSettings compares
    // the journal's StudentID with it. They stay changed when the open fails, which is why MoveTo
    // calls Init again with the old directory.
    ID = studentId;
    m_isNew = isNew;
    SetPath(studentDir);
    return OpenCourse(studentDir, sePassword);
}

bool Student::OpenCourse(const QString& studentDir, const QByteArray& sePassword)
{
    // Checked again here because OpenCourse can be called without Init.
    if (!StartupConfirmStopTutor())
        return false;
    // The old course is freed before the directory is checked, so an empty studentDir leaves no
    // course loaded.
    if (Workshop().CourseLoaded || Workshop().CurrentCourse)
        WorkshopFreeCourse();
    if (studentDir.isEmpty())
        return false;
    // A second workshop on the same journal would overwrite what this one stores.
    std::unique_ptr<JournalLock> lock = JournalLock::TakeOrAsk(studentDir, ID);
    // The previous lock is dropped whether or not a new one was taken, so a refused take leaves
    // the student holding no lock.
    m_journalLock.reset();
    if (!lock)
        return false;
    // CourseLoaded is set before Init so that WorkshopFreeCourse can also clean up a course whose
    // load failed partway.
    Workshop().CurrentCourse = std::make_unique<Course>();
    Workshop().CourseLoaded = true;
    Course* course = Workshop().CurrentCourse.get();
    // The callback holds a raw pointer to this Student, which LoadSettings uses during
    // course->Init.
    course->loadStudentSettings = [this](const QByteArray& password) { return LoadSettings(password); };
    const bool loaded = course->Init(studentDir, sePassword);
    if (!loaded)
        WorkshopFreeCourse();
    else
        m_journalLock = std::move(lock);
    return loaded;
}

bool StudentJournalFollowsDirectory(const QString& oldDir, const QString& newDir, bool* moved)
{
    // Cleared first so that every early return below leaves moved false.
    if (moved)
        *moved = false;
    const DatabaseLocation from = DatabaseLocation::JournalIn(oldDir);
    const DatabaseLocation to = DatabaseLocation::JournalIn(newDir);
    // Nothing to move when either place is not a journal, both name the same schema, the old
    // journal is absent or the new one exists. The result is true with moved false, and the caller
    // opens whatever is at newDir.
    if (!from.isJournal() || !to.isJournal() || from.schema() == to.schema() || !from.exists() || to.exists())
        return true;
    EngineError error;
    if (!from.moveOnServer(to, error)) {
        UtilsMessage(QStringLiteral("Unable to move the student's journal to ") + to.describe() + QStringLiteral(":\r\n")
                     + error.detail);
        return false;
    }
    if (moved)
        *moved = true;
    return true;
}

bool Student::MoveTo(const QString& studentDir)
{
    const QString oldDir = Path();
    // Letter case tells directories apart here: /x/Ann and /x/ann are two of them.
    if (QDir::cleanPath(studentDir) == QDir::cleanPath(oldDir))
        return true;
    // The journal's name on the server, and the student's login with it, follow the
    // directory: the manager moves them while the student is signed in nowhere.
    if (StudentSignsInToCentre(oldDir)) {
        UtilsMessage(QStringLiteral("At a training centre the centre's manager moves a student's directory, while the "
                                    "student is logged out.  Log out, then ask the manager to change the directory in "
                                    "the student roster."));
        return false;
    }
    // Asked before anything changes: declining leaves the student where they were.
    if (!StartupConfirmStopTutor())
        return false;
    // The journal is closed before it moves (the lock on it stays until the new one is
    // taken), and goes back if it cannot be opened where it went.
    WorkshopFreeCourse();
    bool moved = false;
    // A failure in either step undoes the server move, if there was one, and reopens the old
    // directory. Init gets an empty password, so a journal with a password prompts through
    // CheckPassword.
    if (!StudentJournalFollowsDirectory(oldDir, studentDir, &moved) || !Init(ID, {}, studentDir, false)) {
        if (moved)
            StudentJournalFollowsDirectory(studentDir, oldDir);
        // The result of this restore is not checked; MoveTo reports false either way.
        Init(ID, {}, oldDir, false);
        return false;
    }
    // A guest has no roster entry to update.
    if (StartupIsGuest(ID))
        return true;
    Registry registry;
    // If the roster has no entry for this ID, the move still counts as done: only a debug message
    // is logged.
    if (registry.SetStudentID(ID))
        registry.SetStudentPath(studentDir);
    else
        UtilsDebugMessage(QStringLiteral("Registry entry for student not found: ") + ID);
    return true;
}

// holder owns the recordset and out borrows from it. On false, out may already be set, so callers
// use neither.
bool Student::OpenOwnRecord(Recordset*& out, std::unique_ptr<Recordset>& holder)
{
    Course* course = loadedCourse();
    if (!course)
        return false;
    if (!DBOpenRecordset(course->DB(), kStudentTable, holder)) {
        UtilsMessage(QStringLiteral("Unable to open student table in journal: ") + course->FileName);
        return false;
    }
    out = holder.get();
    // Checked in order: a record exists, it is marked Inited, and its StudentID matches ID
    // ignoring case.
    if (out->eof() || !DBGetBool(out, QStringLiteral("Inited"))) {
        UtilsMessage(QStringLiteral("This journal has not been initialized: ") + course->FileName);
        return false;
    }
    if (DBGetText(out, QStringLiteral("StudentID")).compare(ID, Qt::CaseInsensitive) != 0) {
        UtilsMessage(QStringLiteral("This journal does not belong to student ID ") + ID + QLatin1Char('.'));
        return false;
    }
    return true;
}

bool Student::LoadSettings(const QByteArray& sePassword)
{
    std::unique_ptr<Recordset> holder;
    Recordset* rs = nullptr;
    if (!OpenOwnRecord(rs, holder))
        return false;

    // An empty stored password means the journal has none, and whatever password was entered is
    // ignored.
    m_storedPassword = passwordBytes(DBGetText(rs, QStringLiteral("Password")));
    if (!m_storedPassword.isEmpty()) {
        QByteArray entered = sePassword;
        // CheckPassword may replace entered with what the student typed, and the hash migration
        // below uses that value.
        if (!CheckPassword(entered)) {
            UtilsMessage(QStringLiteral("Incorrect password.  Unable to open course."));
            return false;
        }
        // An older journal kept the scrambled password itself: keep only its hash now.
        if (!UtilsIsPasswordHash(m_storedPassword))
            StorePasswordHash(entered);
    }

    // The match above ignored case, so this can change ID's spelling. For example, ID "ANN"
    // becomes "ann" if that is what the journal holds.
    ID = DBGetText(rs, QStringLiteral("StudentID"));
    FullName = DBGetText(rs, QStringLiteral("Name"));
    FirstName = DBGetText(rs, QStringLiteral("FirstName"));
    ShowAnswer = DBGetBool(rs, QStringLiteral("ShowAnswer"));
    PreTest = DBGetBool(rs, QStringLiteral("PreTest"));
    Labs = DBGetBool(rs, QStringLiteral("Labs"));
    PostTest = DBGetBool(rs, QStringLiteral("PostTest"));
    Results = DBGetBool(rs, QStringLiteral("Results"));
    AutoSave = DBGetBool(rs, QStringLiteral("AutoSave"));
    CleanupLabs = DBGetBool(rs, QStringLiteral("CleanupLabs"));
    AutoLaunch = DBGetBool(rs, QStringLiteral("AutoLaunch"));
    SetVerboseMessages(DBGetBool(rs, QStringLiteral("VerboseMsgs")));
    SetUseBackdrop(DBGetBool(rs, QStringLiteral("UseBackdrop")));
    PassingScore = qint16(DBGetLong(rs, QStringLiteral("PassingScore")));
    m_syllabusId = DBGetLong(rs, QStringLiteral("SyllabusID"));
    const QString offeredHelp = DBGetText(rs, QStringLiteral("OfferedHelp"));
    // A journal on a centre's server follows its student to any seat, whose screen is
    // its own: there the bar's place is the seat's.
    const bool seatKeepsBar = loadedCourse()->DB()->onServer();
    const QString appBar = seatKeepsBar ? Registry().SeatAppBar() : DBGetText(rs, QStringLiteral("AppBar"));
    // The recordset is closed before the syllabus is loaded; every value needed below has already
    // been copied out.
    holder.reset();

    // The report flags are reset from the stored test flags at each load.
    PreResults = PreTest;
    PostResults = PostTest;
    const QString comma = QStringLiteral(",");
    // Comma fields are numbered from 1. For example, "2,0,1,3" gives the entries 2, 0, 1 and 3.
    for (int i = 0; i < int(m_offeredHelp.size()); ++i)
        m_offeredHelp[i] = qint16(UtilsGetFieldNum(offeredHelp, comma, i + 1));
    if (!appBar.isEmpty()) {
        // The value is written as left,top,width,height (see WindowState). "10,20,300,400" gives
        // SetSize(10, 20, 300, 400), while a zero width or height leaves the bar where it is.
        const int width = UtilsGetFieldNum(appBar, comma, 3);
        const int height = UtilsGetFieldNum(appBar, comma, 4);
        if (width != 0 && height != 0 && Workshop().appBar)
            Workshop().appBar->SetSize(UtilsGetFieldNum(appBar, comma, 1), UtilsGetFieldNum(appBar, comma, 2), width, height);
    }

    // If the stored syllabus does not load, the default is used. If neither loads, LoadSettings
    // fails and OpenCourse frees the course.
    std::unique_ptr<Syllabus> syllabus = LoadSyllabus(m_syllabusId);
    if (!syllabus)
        syllabus = LoadSyllabus(Syllabus::DefaultID);
    if (!syllabus)
        return false;
    return StartupSetSyllabus(std::move(syllabus));
}

bool Student::CheckPassword(QByteArray& sePassword)
{
    int prompts = 0;
    // A match on entry means no prompt. Otherwise there are at most four prompts, and the final
    // check below still decides after the fourth wrong entry.
    while (!UtilsPasswordMatches(m_storedPassword, sePassword) && prompts < 4) {
        const QString prompt = prompts == 0
                                   ? QStringLiteral("Enter the password for your ") + Globals().currentCourseName + QStringLiteral(" journal.")
                                   : QStringLiteral("Incorrect password.  Try again.");
        // Cleared before each prompt, so a Cancel leaves sePassword empty.
        sePassword.clear();
        ++prompts;
        QString entry;
        if (!DialogsAsk(Globals().appTitle, prompt, 0, true, entry))
            return false;
        UtilsEncryptText(entry, sePassword, false);
    }
    return UtilsPasswordMatches(m_storedPassword, sePassword);
}

bool Student::StorePasswordHash(const QByteArray& scrambled)
{
    Course* course = loadedCourse();
    const QByteArray hash = UtilsHashPassword(scrambled);
    // An empty password that hashes to empty is stored as "", meaning no password. Only a
    // non-empty one with no hash is an error.
    if (!scrambled.isEmpty() && hash.isEmpty()) {
        UtilsDebugMessage(QStringLiteral("Unable to hash the password."));
        return false;
    }
    // A statement rather than the cursor: a journal made by another tool may declare the
    // column shorter than a hash, and a cut hash would lock the student out.
    if (!course || !DBExecute(course->DB(), QStringLiteral("UPDATE Student SET Password = ?1"), {QString::fromLatin1(hash)}))
        return false;
    // The cached password changes only after the write succeeds.
    m_storedPassword = hash;
    return true;
}

bool Student::SaveSettings(int group, const std::optional<QByteArray>& vePassword)
{
    // Every failure below returns guest, so a guest's failed save still reports true.
    const bool guest = Workshop().GuestLoggedIn;
    if (group == PasswordGroup && !vePassword) {
        UtilsDebugMessage(QStringLiteral("Missing password parameter."));
        return guest;
    }
    std::unique_ptr<Recordset> holder;
    Recordset* rs = nullptr;
    if (!OpenOwnRecord(rs, holder))
        return guest;
    if (group == PasswordGroup) {
        // At a centre whose server checks who its students are, the password is the
        // server's alone, and a student there always has one.
        if (!guest && StudentSignsInToCentre(Path())) {
            // The journal record is closed before the centre's server is asked to change the
            // password.
            holder.reset();
            if (vePassword->isEmpty()) {
                UtilsMessage(QStringLiteral("At a training centre every student signs in with a password.  Choose one."));
                return false;
            }
            return StudentChangeCentrePassword(Path(), *vePassword);
        }
        return StorePasswordHash(*vePassword) || guest;
    }

    // DBSet* failures are counted globally. The count taken here is compared after the switch to
    // find any field that failed in this edit.
    const int failuresBefore = DBFailureCount();
    // The syllabus in use wins over the one last loaded or saved.
    const qint32 syllabusId = Workshop().CurrentSyllabus ? Workshop().CurrentSyllabus->ID : m_syllabusId;
    // Read before edit(), so that only a real change to a test flag resets its report flag.
    const bool storedPreTest = DBGetBool(rs, QStringLiteral("PreTest"));
    const bool storedPostTest = DBGetBool(rs, QStringLiteral("PostTest"));
    if (!rs->edit()) {
        UtilsReportError(rs->lastError());
        return guest;
    }
    switch (group) {
    case Preferences:
        if (PreTest != storedPreTest) {
            DBSetBool(rs, QStringLiteral("PreTest"), PreTest);
            PreResults = PreTest;
        }
        if (PostTest != storedPostTest) {
            DBSetBool(rs, QStringLiteral("PostTest"), PostTest);
            PostResults = PostTest;
        }
        DBSetText(rs, QStringLiteral("Name"), FullName);
        DBSetText(rs, QStringLiteral("FirstName"), FirstName);
        DBSetBool(rs, QStringLiteral("ShowAnswer"), ShowAnswer);
        DBSetBool(rs, QStringLiteral("Labs"), Labs);
        DBSetBool(rs, QStringLiteral("Results"), Results);
        DBSetBool(rs, QStringLiteral("AutoSave"), AutoSave);
        DBSetBool(rs, QStringLiteral("CleanupLabs"), CleanupLabs);
        DBSetBool(rs, QStringLiteral("AutoLaunch"), AutoLaunch);
        DBSetBool(rs, QStringLiteral("VerboseMsgs"), m_verboseMessages);
        DBSetBool(rs, QStringLiteral("UseBackdrop"), m_useBackdrop);
        DBSetLong(rs, QStringLiteral("PassingScore"), PassingScore);
        DBSetLong(rs, QStringLiteral("SyllabusID"), syllabusId);
        break;
    case WindowState: {
        DBSetBool(rs, QStringLiteral("ShowAnswer"), ShowAnswer);
        DBSetLong(rs, QStringLiteral("SyllabusID"), syllabusId);
        QStringList help;
        for (qint16 offered : m_offeredHelp)
            help.append(QString::number(offered));
        DBSetText(rs, QStringLiteral("OfferedHelp"), help.join(QLatin1Char(',')));
        // The bar's place is written in the order that LoadSettings reads it: left, top, width and
        // tutor height.
        if (const ControlCenter* bar = Workshop().appBar) {
            const QString place =
                QStringLiteral("%1,%2,%3,%4").arg(bar->Left()).arg(bar->Top()).arg(bar->Width()).arg(bar->TutorHeight());
            // This follows LoadSettings: a journal on a server keeps the bar's place in the seat's
            // registry.
            if (loadedCourse()->DB()->onServer())
                Registry().SetSeatAppBar(place);
            else
                DBSetText(rs, QStringLiteral("AppBar"), place);
        }
        break;
    }
    default:
        rs->cancelUpdate();
        UtilsDebugMessage(QStringLiteral("Unknown settings group: %1").arg(group));
        return guest;
    }
    // A field that could not be written leaves the whole record as it was.
    if (DBFailureCount() != failuresBefore) {
        rs->cancelUpdate();
        return guest;
    }
    if (!rs->update()) {
        UtilsReportError(rs->lastError());
        return guest;
    }
    // Updated only after the record is written, for both the Preferences and WindowState groups.
    m_syllabusId = syllabusId;
    return true;
}

std::unique_ptr<Syllabus> Student::LoadSyllabus(qint32 id)
{
    Course* course = loadedCourse();
    if (!course)
        return nullptr;
    // Null when no course is loaded or the syllabus with this id does not load; the object is
    // discarded on failure.
    auto syllabus = std::make_unique<Syllabus>(course);
    if (!syllabus->Load(id))
        return nullptr;
    return syllabus;
}
