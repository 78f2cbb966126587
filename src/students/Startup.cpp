/*
 * Brings the workshop up and logs students in, all through the shared Workshop() and Globals()
 * state. StartupRun settles on a course, taken from the registry entry named on the command line
 * or from the open-course dialog. It then shows the splash, places the bar and hands over to
 * StartupInit, which fills the workshop state, creates the assistant and repeats StartupLogin
 * until a login succeeds or is given up. StartupLogin signs the student in and takes their journal
 * lock before anything of theirs is made or loaded, and only then lets the previous student go.
 * StartupFindFile is the common search for a database or program: the given directory, the
 * remembered one, then the user's choice.
 */
#include "students/Startup.h"

#include "core/DatabaseLocation.h"
#include "core/Clock.h"
#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Registry.h"
#include "core/Screen.h"
#include "core/desktop/DesktopWindows.h"
#include "core/desktop/Waits.h"
#include "course/Course.h"
#include "students/Backdrop.h"
#include "students/ControlCenter.h"
#include "students/JournalLock.h"
#include "students/Student.h"
#include "students/StudentSignIn.h"
#include "students/StudentDialogs.h"
#include "students/StudentRoster.h"
#include "students/Workshop.h"
#include "tutor/Assistant.h"

#include <QDir>

namespace {

const QString kCourseDatabase = QStringLiteral("Course.mdb");
const QString kJournal = QStringLiteral("Journal.mdb");
const QString kGuest = QStringLiteral("Guest");
constexpr int kSplashMs = 2500;
constexpr int kTutorHeight = 5250;
constexpr int kLocateHelpContext = 1100;

// Every use checks for null, so start-up and close also run without a bar.
ControlCenter* bar()
{
    return Workshop().appBar;
}

// With no course loaded the caption ends right after the dash.
void setBarCaption()
{
    const Course* course = Workshop().CurrentCourse.get();
    if (bar())
        bar()->SetCaption(QStringLiteral("Corvantis Control Center - ") + (course ? course->Name : QString()));
}

// Shows the splash for its fixed time. Nothing else is open yet, so the wait lets no
// student input in.
void showSplash(const QString& courseDir)
{
    if (bar())
        bar()->ShowSplash(courseDir);
    // UtilsStartTimeout fills the deadline; the loop then polls it in 50 ms sleeps, about 50 of
    // them for the 2500 ms splash.
    std::int64_t deadline = 0;
    UtilsStartTimeout(deadline, kSplashMs);
    while (!UtilsTimedOut(deadline, 0))
        UtilsClock().sleep(50);
    if (bar())
        bar()->HideSplash();
}

// Asks for a course until one with a course database is chosen; false when cancelled.
bool chooseCourse(QString& key, QString& dir, QString& name)
{
    // A directory already known from the command-line course skips the first dialog; an empty one
    // asks straight away.
    if (dir.isEmpty() && !DialogsOpenCourse(key, dir, name))
        return false;
    for (;;) {
        // Set on every pass, so the name of whichever course is finally accepted is the one kept.
        Globals().currentCourseName = name;
        // Each failed check shows its message and then reopens the dialog below, until a directory
        // with a course database is chosen or the dialog is cancelled.
        if (!UtilsIsDirectory(dir))
            UtilsMessage(QStringLiteral("Not a valid path: ") + dir);
        else if (!UtilsDatabaseExists(UtilsFindFile(dir, kCourseDatabase)))
            UtilsMessage(QStringLiteral("Course not found in specified directory: ") + dir);
        else
            return true;
        if (!DialogsOpenCourse(key, dir, name))
            return false;
    }
}

// Saves window state only for a student actually logged in. GuestLoggedIn is left as it was:
// StartupLogin sets it once the new student is known.
void dropStudent()
{
    WorkshopState& w = Workshop();
    if (w.StudentLoggedIn && w.CurrentStudent)
        w.CurrentStudent->SaveSettings(Student::WindowState);
    WorkshopFreeCourse();
    w.CurrentStudent.reset();
    w.StudentLoggedIn = false;
    Globals().loggedInStudentId.clear();
}

} // namespace

// "guest", "GUEST" and "Guest" all match.
bool StartupIsGuest(const QString& studentId)
{
    return studentId.compare(kGuest, Qt::CaseInsensitive) == 0;
}

QString StartupGuestPath()
{
    return UtilsJoinPath(Workshop().StudentRootDir, kGuest);
}

void StartupTellHowLabsRun()
{
    // Without a display at all (a run with no desktop) there is no student to tell.
    const DesktopSession session = UtilsDesktop().session();
    // Only a session that hides native windows and cannot drive programs gets the message; any
    // other returns silently.
    if (!session.hidesNativeWindows || session.drivesPrograms())
        return;
    UtilsMessage(QStringLiteral(
        "On this desktop the workshop cannot open your lab programs or type into them for you.\r\n\r\n"
        "The tutor still asks the questions. For each lab it tells you which program to start and which "
        "files to open: do the lab yourself, save your work, and choose Mark As Done to have it checked."));
}

bool StartupRun(const QString& commandLine)
{
    ProgramGlobals& g = Globals();
    g.appTitle = QStringLiteral("Corvantis Workshop");
    // Globals must be set up before the registry is read and before any dialog is shown.
    if (!UtilsInitGlobals())
        return false;
    if (bar())
        bar()->TutorMode(false);

    QString key;
    QString dir;
    QString name;
    {
        // A course key the registry does not know is reported only as a debug message; dir stays
        // empty, so chooseCourse falls back to the dialog.
        Registry registry;
        g.debugMode = registry.DebugMode();
        Workshop().WaveDir = registry.WavePath();
        g.scramblerKey = registry.ScramblerKey();
        if (!commandLine.isEmpty()) {
            if (registry.SetCourseID(commandLine)) {
                key = commandLine;
                name = registry.CourseName();
                dir = registry.CoursePath();
            } else {
                UtilsDebugMessage(QStringLiteral("Registry entry for course not found: ") + commandLine);
            }
        }
    }
    if (!chooseCourse(key, dir, name))
        return false;

    // The course is settled first because the splash shows that course's directory.
    showSplash(dir);
    StartupTellHowLabsRun();
    if (ControlCenter* appBar = bar()) {
        // Puts the bar at the bottom right: x is screen width minus bar width, y is usable height
        // minus bar height. For example, a screen 1920 wide and a bar 400 wide give x 1520. The
        // height then becomes kTutorHeight.
        appBar->SetSize(appBar->ScreenWidth() - appBar->Width(), appBar->UsableHeight() - appBar->Height(),
                        appBar->Width(), kTutorHeight);
    }
    if (!StartupInit(key, dir))
        return false;
    StartupShowStatus();
    return true;
}

bool StartupInit(const QString& courseKey, const QString& courseDir)
{
    WorkshopState& w = Workshop();
    ProgramGlobals& g = Globals();
    // Resets the per-run workshop fields before the first login reads them.
    w.BarStartWidth = bar() ? bar()->Width() : 0;
    g.commandLineCourseKey = courseKey;
    g.courseDir = courseDir;
    w.DragFullWindows = StartupDragFullWindows();
    w.Quitting = false;
    w.BackdropWindow = 0;
    w.BackdropUnavailable = false;
    // Eight pixels in twips on each axis: 15 twips per pixel gives 120.
    w.PixelsX8 = 8 * g.twipsPerPixelX;
    w.PixelsY8 = 8 * g.twipsPerPixelY;
    w.backdrop = StartupBackdrop;
    // Said now, not at the first answer the centre's server would refuse.
    if (!StudentSeatFitsCentre())
        return false;

    bool multiUser = false;
    bool demo = false;
    QString studentId;
    {
        Registry registry;
        if (registry.Backdrop())
            StartupBackdrop(true);
        w.StudentRootDir = registry.DefStudentPath();
        multiUser = registry.MultiUser();
        demo = registry.DemoMode();
        // Demo mode always starts as the guest; otherwise the last student from the registry,
        // which may be empty.
        studentId = demo ? kGuest : registry.LastStudentID();
    }

    QString dir = courseDir;
    // With FIND_REPORT alone the directory is only checked, never replaced, and a miss is reported
    // before start-up ends.
    if (!StartupFindFile(kCourseDatabase, dir, FIND_REPORT))
        return false;

    w.CurrentAssistant = std::make_unique<Assistant>();
    w.CurrentAssistant->VerboseMessages = true;
    // Looks the assistant up through Workshop() at each call, so it does nothing once the
    // assistant is gone.
    w.assistantVerbose = [](bool on) {
        if (Workshop().CurrentAssistant)
            Workshop().CurrentAssistant->VerboseMessages = on;
    };
    w.CurrentAssistant->Request(2007, g.currentCourseName);

    w.MultiUserMode = multiUser;
    if (bar())
        bar()->SetMultiUser(multiUser);

    QByteArray password;
    // An empty id goes on to StartupLogin, which then creates a new student. In multi-user mode a
    // known student must first pass the login dialog.
    if (studentId.isEmpty())
        w.CurrentAssistant->message(1002);
    else if (multiUser && !DialogsLoginStudent(true, studentId, password))
        return false;

    // Loops only while StartupLogin asks for a retry. An empty id is offered as the guest in the
    // dialog, and the old password is cleared rather than reused.
    for (;;) {
        bool retry = false;
        if (StartupLogin(studentId, password, retry)) {
            setBarCaption();
            return true;
        }
        if (!retry)
            return false;
        if (studentId.isEmpty())
            studentId = kGuest;
        password.clear();
        if (!DialogsLoginStudent(true, studentId, password))
            return false;
    }
}

bool StartupLogin(const QString& studentId, const QByteArray& sePassword, bool& retry)
{
    WorkshopState& w = Workshop();
    retry = false;
    const bool guest = StartupIsGuest(studentId);
    // Order matters: the tutor stops, the same student is refused, the student is looked up,
    // signed in at the centre and locked, and is created if needed. Only then is the old student
    // let go, so every failure before the switch leaves the old student logged in.
    if (!StartupConfirmStopTutor())
        return false;
    // Ids are compared in any letter case; the guest is exempt and may log in over the guest.
    if (w.StudentLoggedIn && w.CurrentStudent && !guest && !studentId.isEmpty()
        && studentId.compare(w.CurrentStudent->ID, Qt::CaseInsensitive) == 0) {
        UtilsMessage(QStringLiteral("Student ") + studentId + QStringLiteral(" is already logged in."));
        return false;
    }

    QString id = studentId;
    QString name;
    QString dir;
    QByteArray password = sePassword;
    bool makeStudent = true;
    if (guest) {
        id = kGuest;
        name = QStringLiteral("Guest Student");
        dir = StartupGuestPath();
        // A guest's work is nobody's record: at a centre too it stays on this seat.
        DatabaseLocation::KeepOnSeat(dir);
    } else if (!id.isEmpty()) {
        Registry registry;
        // An unknown id leaves dir empty and makeStudent true, so a new student is created. A
        // registered student whose directory holds no journal is created again there.
        if (registry.SetStudentID(id)) {
            name = registry.StudentName();
            dir = registry.StudentPath();
            QString journalDir = dir;
            makeStudent = !StartupFindFile(kJournal, journalDir, 0);
        }
    }
    // At a centre whose server checks who its students are, nothing of the student's is
    // touched before they have signed in.
    if (!guest && !makeStudent && !dir.isEmpty() && !StudentSignIn(dir, password))
        return false;
    // Held while the journal is made and loaded: another workshop on this student
    // must not copy over it or write it meanwhile.
    std::unique_ptr<JournalLock> lock;
    // No directory, no lock. The lock is local, so it is released when this function returns,
    // after Init has loaded the journal.
    if (!dir.isEmpty() && !(lock = JournalLock::TakeOrAsk(dir, id)))
        return false;
    if (makeStudent && !StartupCreateStudent(id, name, dir, password, true, &retry))
        return false;

    // The guest flag follows the student actually logged in: it changes only once the
    // old student has been let go, and this process keeps nothing of their password.
    const QString previousDir = w.StudentLoggedIn && w.CurrentStudent ? Student::Path() : QString();
    // The previous path is read before dropStudent clears CurrentStudent. The centre sign-out is
    // skipped when the new student uses the same directory, compared after cleanPath so "a/b/" and
    // "a/./b" match.
    dropStudent();
    if (!previousDir.isEmpty() && QDir::cleanPath(previousDir) != QDir::cleanPath(dir))
        StudentSignOut(previousDir);
    w.GuestLoggedIn = StartupIsGuest(id);
    w.CurrentStudent = std::make_unique<Student>();
    w.StudentLoggedIn = true;
    Globals().loggedInStudentId = id;
    // The status is refreshed on failure too, so the bar shows whatever Init left.
    if (!w.CurrentStudent->Init(id, password, dir, makeStudent)) {
        StartupShowStatus();
        return false;
    }
    // From here on the id comes from the Student that Init loaded, not the one passed in.
    Globals().loggedInStudentId = w.CurrentStudent->ID;
    // The guest is never stored as the last student.
    if (!w.GuestLoggedIn)
        Registry().SetLastStudentID(w.CurrentStudent->ID);
    StartupShowStatus();
    if (w.CurrentAssistant) {
        // A newly created student starts the tutorial; a returning one is offered help.
        if (makeStudent)
            w.CurrentAssistant->Tutorial(5001, true);
        else
            w.CurrentAssistant->OfferHelp(3);
    }
    return true;
}

void StartupLoginMenu()
{
    if (!StartupConfirmStopTutor())
        return;
    QString studentId;
    QByteArray password;
    for (;;) {
        // The id typed last stays in the dialog for the next try; only the password is cleared.
        if (!DialogsLoginStudent(false, studentId, password))
            return;
        bool retry = false;
        if (StartupLogin(studentId, password, retry) || !retry)
            return;
        password.clear();
    }
}

void StartupRosterMenu()
{
    DialogsRoster();
}

void StartupShowStatus()
{
    if (bar())
        bar()->ShowStatus();
}

bool StartupFindFile(const QString& file, QString& dir, int flags)
{
    // Tries in turn: `dir` itself, then the registry's remembered directory (once), then the
    // user's choice. If the remembered path exists but misses, Locate opens there; otherwise it
    // opens at `dir`.
    QString at = dir;
    bool fromElsewhere = false;
    bool registryTried = false;
    for (;;) {
        if (!at.isEmpty() && UtilsDatabaseExists(UtilsFindFile(at, file))) {
            // A hit in the given directory changes nothing; only a hit elsewhere updates `dir`
            // and, with FIND_REGISTRY, the registry.
            if (fromElsewhere) {
                dir = at;
                if (flags & FIND_REGISTRY)
                    Registry().SetPath(file, at);
            }
            return true;
        }
        if ((flags & FIND_REGISTRY) && !registryTried) {
            registryTried = true;
            const QString remembered = Registry().Path(file);
            // "<no entry>" counts like an empty value: nothing remembered.
            if (!remembered.isEmpty() && remembered != QLatin1String("<no entry>")) {
                at = remembered;
                fromElsewhere = true;
                continue;
            }
            at = dir;
        }
        if (flags & FIND_LOCATE) {
            QString located = at;
            // A chosen directory that also misses comes back here, and Locate asks again from it
            // until the file is found or the dialog is cancelled.
            if (DialogsLocate(located, file, file, kLocateHelpContext)) {
                at = located;
                fromElsewhere = true;
                continue;
            }
        }
        // The message names the last directory tried.
        if (flags & FIND_REPORT)
            UtilsMessage(QStringLiteral("File not found: ") + UtilsJoinPath(at, file));
        return false;
    }
}

void StartupBackdrop(bool on)
{
    WorkshopState& w = Workshop();
    if (!on) {
        BackdropStop(w.BackdropWindow);
        return;
    }
    // Starting is skipped while a backdrop runs or after a refusal in this run.
    if (w.BackdropWindow || w.BackdropUnavailable)
        return;
    QString dir = Globals().programDir;
    const QString program = QString::fromLatin1(kBackdropProgram);
    if (!StartupFindFile(program, dir, FIND_LOCATE | FIND_REGISTRY)) {
        // Every login and every change of the preference asks for the backdrop again:
        // one refusal is enough for this run.
        w.BackdropUnavailable = true;
        return;
    }
    // `dir` now holds the directory where the program was found.
    w.BackdropWindow = BackdropStart(UtilsFindFile(dir, program));
}

void StartupClose()
{
    WorkshopState& w = Workshop();
    // Quitting is set before anything closes.
    w.Quitting = true;
    if (w.TutorRunning)
        StartupStopTutor();
    StartupUnloadForms();
    if (w.StudentLoggedIn && w.CurrentStudent)
        w.CurrentStudent->SaveSettings(Student::WindowState);
    // Saved before the backdrop stops, so the stored setting is whether it was running at close.
    // This happens only with a course loaded.
    if (w.CourseLoaded)
        Registry().SetBackdrop(w.BackdropWindow != 0);
    StartupBackdrop(false);
}

void StartupUnloadForms()
{
    if (bar())
        bar()->CloseOtherWindows();
}

bool StartupDragFullWindows()
{
    return Registry::DragFullWindows();
}
