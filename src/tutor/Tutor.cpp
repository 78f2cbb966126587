#include "tutor/Tutor.h"

#include "core/Clock.h"
#include "core/DBUtils.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Screen.h"
#include "core/desktop/DesktopWindows.h"
#include "course/Course.h"
#include "course/PendingRequest.h"
#include "course/Task.h"
#include "labs/LabCheckStore.h"
#include "labs/LabChecker.h"
#include "labs/LabFiles.h"
#include "labs/Platform.h"
#include "students/ControlCenter.h"
#include "students/StartupTutor.h"
#include "students/Student.h"
#include "students/Workshop.h"
#include "tutor/Assistant.h"
#include "tutor/QuestionExchange.h"
#include "tutor/TutorDialogs.h"

#include <QFile>

#include <algorithm>
#include <optional>

namespace {

// How long the checks wait for the applications to write the files they were told to save.
constexpr int kSaveWaitMs = 3000;
// How long a file the student saved already waits for work typed after her save.
constexpr int kSavedAlreadyWaitMs = 600;

ControlCenter* bar()
{
    return Workshop().appBar;
}

// The save keys could not reach the program: most often a dialog of its own is open, or
// the student moved to another window while the keys were being sent. `button` is the
// Control Center's button that tries again.
QString unsavedWorkMessage(const QString& program, const QString& button)
{
    return QStringLiteral("Your work in %1 could not be saved.  Close any open dialog in %1, then choose %2 again.")
        .arg(program, button);
}

// The sign goes before the student is told the outcome: it is no longer work under way.
void endBusySign()
{
    if (ControlCenter* b = bar())
        b->SetBusy(false, QString());
}

// The Control Center shows that the program is at work for as long as this lives.
class BusySign {
public:
    explicit BusySign(const QString& notice)
    {
        if (ControlCenter* b = bar())
            b->SetBusy(true, notice);
    }
    ~BusySign() { endBusySign(); }
    BusySign(const BusySign&) = delete;
    BusySign& operator=(const BusySign&) = delete;
};

} // namespace

Tutor::Tutor() = default;

Tutor::~Tutor()
{
    CloseQuestion();
    CloseQuestions();
    // The session ends the lab as a lab's end does, saving first; a program that could
    // not be told to save keeps the work open rather than being asked to quit on it.
    QList<Platform*> leftOpen;
    if (Mode == TUTOR_LAB && course() && CurrentTask() && student() && student()->AutoSave) {
        for (Platform* platform : CurrentTask()->Platforms) {
            if (!platform->Save()) {
                UtilsMessage(QStringLiteral("Your work in %1 could not be saved, so %1 is left open.  Save your work there "
                                            "before you close it.")
                                 .arg(platform->Name));
                leftOpen.append(platform);
            }
        }
    }
    if (Course* c = course()) {
        for (Platform* platform : c->Platforms) {
            if (!leftOpen.contains(platform))
                platform->ShutDown();
        }
    }
    // Stopped, not crashed: no lab is offered again at the next start.
    markLabUnderWay(0);
    if (Mode == TUTOR_RESULTS)
        DialogsCloseProgressReport();
    if (ControlCenter* b = bar())
        b->TutorMode(false);
}

Course* Tutor::course() const
{
    return Workshop().CurrentCourse.get();
}

Student* Tutor::student() const
{
    return Workshop().CurrentStudent.get();
}

Task* Tutor::CurrentTask() const
{
    return static_cast<Task*>(m_current[OBJ_TASK - 1]);
}

bool Tutor::Init(const QList<TreeObject*>& syllabus)
{
    Done = false;
    m_passedOver = false;
    m_progressRefused = false;
    Mode = TUTOR_IDLE;
    CloseQuestions();
    Workshop().StopAfter = false;
    PendingRequest().number = 0;
    if (ControlCenter* b = bar())
        b->TutorMode(true);
    m_queue = syllabus;
    m_resumeLab = offerInterruptedLab();
    if (m_resumeLab != 0)
        m_queue.prepend(course()->GetObject(OBJ_TASK, m_resumeLab));
    return NextTask();
}

QString Tutor::interruptedLabMark()
{
    return UtilsJoinPath(Student::Path(), QStringLiteral("LabUnderWay"));
}

void Tutor::markLabUnderWay(qint32 taskId)
{
    if (Student::Path().isEmpty())
        return;
    QFile mark(interruptedLabMark());
    if (taskId == 0) {
        mark.remove();
        return;
    }
    // Without the mark only the offer after a crash is lost: no reason to stop the lab.
    if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate))
        mark.write(QByteArray::number(taskId));
}

qint32 Tutor::offerInterruptedLab()
{
    if (Student::Path().isEmpty())
        return 0;
    QFile mark(interruptedLabMark());
    if (!mark.open(QIODevice::ReadOnly))
        return 0;
    const qint32 taskId = mark.readAll().trimmed().toInt();
    mark.close();
    mark.remove();
    Course* c = course();
    TreeObject* task = c && taskId != 0 ? c->GetObject(OBJ_TASK, taskId) : nullptr;
    if (!task || task->Done())
        return 0;
    const QString question = QStringLiteral("Your last session ended during the lab of the task \u201c%1\u201d.  Would you "
                                            "like to go straight back into that lab?  Its program takes up the work you "
                                            "left open there.")
                                 .arg(task->Name);
    return UtilsAsk(question, MsgBox::YesNo) == MsgBox::Yes ? taskId : 0;
}

bool Tutor::FindNextTask()
{
    for (;;) {
        while (!m_queue.isEmpty() && m_queue.first()->Done())
            m_queue.removeFirst();
        if (m_queue.isEmpty()) {
            // Tasks passed over after a failure are still to do.
            Done = !m_passedOver;
            return false;
        }
        TreeObject* head = m_queue.first();
        if (head->ObjType() == OBJ_TASK)
            return true;
        // A goal becomes its unfinished skills, a skill its unfinished tasks, in place.
        m_queue.removeFirst();
        QList<TreeObject*> unfinished;
        for (TreeObject* child : head->Children()) {
            if (!child->Done())
                unfinished.append(child);
        }
        m_queue = unfinished + m_queue;
    }
}

bool Tutor::NextTask()
{
    for (;;) {
        // A task that could not be started is passed over; a journal that refused the
        // progress of one, or questions that could not be read, stop the session.
        if (m_progressRefused)
            return false;
        Mode = TUTOR_IDLE;
        if (!FindNextTask())
            return false;
        if (PendingRequest().number != 0) {
            Assistant* assistant = Workshop().CurrentAssistant.get();
            const int reply = assistant ? assistant->Request(PendingRequest().number, PendingRequest().name) : 0;
            if (reply != REPLY_YES) {
                Workshop().StopAfter = true;
                return true;
            }
            // Congratulated once: a next task that cannot start does not ask it again.
            PendingRequest().number = 0;
        }
        auto* task = static_cast<Task*>(m_queue.takeFirst());
        TreeObject* level = task;
        for (int slot = OBJ_TASK; slot >= OBJ_COURSE && level; --slot) {
            m_current[slot - 1] = level;
            level = level->Parent();
        }
        if (ControlCenter* b = bar()) {
            b->ShowMapItem(task);
            b->SetCaption(QStringLiteral("%1 - Task %2 - %3").arg(Globals().appTitle).arg(task->Num).arg(course()->Name));
        }
        if (task->ID == m_resumeLab) {
            m_resumeLab = 0;
            if (StartLab())
                return true;
            continue;
        }
        if (StartPretest())
            return true;
        // The task could not be started: it stays not done and the next one is tried.
    }
}

bool Tutor::NextStep()
{
    switch (Mode) {
    case TUTOR_PRETEST:
    case TUTOR_POSTTEST: {
        const QuestionExchangeValues& exchange = QuestionExchange();
        // A window closed without a response button reports no response: that is a
        // skip, with no choice made (the answer number still holds the right one).
        if (exchange.dialogResult < RESPONSE_SURE || exchange.dialogResult > RESPONSE_SKIP_ALL) {
            const qint16 none = m_questionType == QUESTION_SHORT_ANSWER ? exchange.answer : qint16(-1);
            return AnswerQuestion(m_questionId, RESPONSE_SKIP, m_questionType, none, exchange.name);
        }
        return AnswerQuestion(m_questionId, qint16(exchange.dialogResult), m_questionType, exchange.answer, exchange.name);
    }
    case TUTOR_LAB:
        return LabComplete();
    case TUTOR_RESULTS:
        return NextTask();
    default:
        UtilsDebugMessage(QStringLiteral("Mode not handled: %1").arg(Mode));
        return false;
    }
}

bool Tutor::StartLab()
{
    Student* s = student();
    if (!s->Labs)
        return StartPostTest();
    Task* task = CurrentTask();
    Mode = TUTOR_LAB;
    ControlCenter* b = bar();
    if (b)
        b->TopMost(true);
    Globals().labRunning = true;
    // A task whose lab cannot start is left to do: the syllabus is not finished then.
    if (!b || !b->ShowLab(task->File())) {
        m_passedOver = true;
        UtilsMessage(QStringLiteral("Unable to find the learning file.  Proceeding with the next task."));
        return false;
    }
    if (!StartupCopyLabFiles(task->ID)) {
        m_passedOver = true;
        UtilsMessage(QStringLiteral("Error creating the lab files.  Proceeding with the next task."));
        b->HideLab();
        return false;
    }
    if (!task->ShowLab()) {
        m_passedOver = true;
        UtilsMessage(QStringLiteral("Unable to launch this task's platform."));
        b->HideLab();
        return false;
    }
    m_settledFiles = LabChecker(s->TaskPath(task->ID)).States(LabCheckStore::Load(course()->DB(), task->ID));
    markLabUnderWay(task->ID);
    return true;
}

bool Tutor::LabComplete()
{
    m_checks = LabCheckStore::Load(course()->DB(), CurrentTask()->ID);
    {
        // Saving and checking take seconds (an application writes a moment after its
        // keys), which without a sign looks as if the click was lost.
        std::optional<BusySign> busy;
        if (!m_checks.isEmpty())
            busy.emplace(QStringLiteral("Checking your work\u2026"));
        else if (student()->AutoSave)
            busy.emplace(QStringLiteral("Saving your work\u2026"));
        // Saved first: the checks read what the applications wrote. Work that could not
        // be saved is neither checked nor closed: the student stays in the lab with it.
        if (!SaveLab())
            return true;
        if (!CheckLab())
            return true; // back to the lab: its applications stay open
    }
    return EndLab() && StartPostTest();
}

bool Tutor::SaveLab()
{
    Student* s = student();
    Task* task = CurrentTask();
    if (!s->AutoSave)
        return true;
    const LabChecker checker(s->TaskPath(task->ID));
    const LabChecker::FileStates before = checker.States(m_checks);
    if (!SavePlatforms(QStringLiteral("Mark As Done")))
        return false;
    if (!m_checks.isEmpty())
        checker.WaitForSaves(before, m_settledFiles, kSaveWaitMs, kSavedAlreadyWaitMs);
    return true;
}

bool Tutor::SavePlatforms(const QString& button)
{
    if (!student()->AutoSave)
        return true;
    bool saved = true;
    for (Platform* platform : CurrentTask()->Platforms) {
        if (!platform->Save()) {
            endBusySign();
            UtilsMessage(unsavedWorkMessage(platform->Name, button));
            saved = false;
        }
    }
    return saved;
}

bool Tutor::CheckLab()
{
    if (m_checks.isEmpty())
        return true;
    Task* task = CurrentTask();
    const LabChecker checker(student()->TaskPath(task->ID));
    const QList<LabCheckResult> results = checker.Run(m_checks);
    m_settledFiles = checker.States(m_checks);
    LabCheckStore::Record(course()->DB(), task->ID, UtilsClock().now(), results);
    endBusySign();
    if (LabChecker::AllPassed(results)) {
        if (ControlCenter* b = bar())
            b->ShowNotice(results.size() == 1 ? QStringLiteral("Well done: your work passed this lab's check.")
                                              : QStringLiteral("Well done: your work passed all %1 checks of this lab.")
                                                    .arg(results.size()));
        return true;
    }
    // A required check that failed keeps the task open; advisory ones may be passed over.
    const bool mayMarkDone = std::none_of(results.begin(), results.end(),
                                          [](const LabCheckResult& r) { return !r.passed && r.check.required; });
    return DialogsLabChecks(task->Name, LabChecker::Problems(results), mayMarkDone);
}

bool Tutor::EndLab()
{
    Student* s = student();
    Task* task = CurrentTask();
    if (ControlCenter* b = bar())
        b->HideLab();
    for (Platform* platform : task->Platforms)
        platform->ShutDown();
    if (ControlCenter* b = bar())
        b->TopMost(false);
    Globals().labRunning = false;
    markLabUnderWay(0);
    if (s->CleanupLabs)
        StartupCleanupLabFiles(task->ID);
    return true;
}

bool Tutor::SkipTask()
{
    CloseQuestion();
    if (Mode == TUTOR_LAB) {
        // Work that could not be saved is not quit on: the student stays in the lab with it.
        if (!SavePlatforms(QStringLiteral("Mark As Skipped")))
            return true;
        if (!EndLab())
            return false;
    }
    // The results window goes without handing over a step of its own: that step would
    // land in the next task.
    if (Mode == TUTOR_RESULTS)
        DialogsCloseProgressReport();
    // A task already finished (its results are up) keeps its date, and the completion
    // it posted stays the one to congratulate on.
    if (Task* task = CurrentTask(); task && !task->Done()) {
        bool testedOut = false;
        if (!FinishTest(false, testedOut, true))
            return false;
    }
    return NextTask();
}

bool Tutor::ResultsComplete()
{
    Mode = TUTOR_RESULTS;
    return NextTask();
}

bool Tutor::ShowTaskResults()
{
    Mode = TUTOR_RESULTS;
    if (student()->Results)
        return DialogsProgressReport(CurrentTask(), true);
    return NextStep();
}

void Tutor::ShowAnswer()
{
    Task* task = CurrentTask();
    if (!task || !task->ShowAnswer())
        UtilsMessage(QStringLiteral("Unable to show this task's answers."));
}

void Tutor::MinimizePlatforms(bool minimize)
{
    Task* task = CurrentTask();
    if (!task)
        return;
    for (Platform* platform : task->Platforms) {
        if (minimize)
            platform->Minimize();
        else
            platform->Unminimize();
    }
}

bool Tutor::FocusLab()
{
    Task* task = CurrentTask();
    if (Mode != TUTOR_LAB || !Globals().labRunning || !task)
        return false;
    DesktopWindows& desktop = UtilsDesktop();
    for (Platform* platform : task->Platforms) {
        if (platform->hMain == 0 || !desktop.exists(platform->hMain))
            continue;
        // A window the student put away stays put away.
        if (desktop.isMinimized(platform->hMain))
            return false;
        return desktop.activate(platform->hMain);
    }
    return false;
}

void Tutor::CloseQuestion()
{
    if (!m_dialogUp)
        return;
    // Closed by the tutor itself, the window asks for no next step of its own.
    if (ControlCenter* b = bar(); b && m_questionWindow)
        b->CloseWindow(m_questionWindow);
    m_questionWindow = 0;
    m_dialogUp = false;
}
