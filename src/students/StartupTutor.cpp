#include "students/StartupTutor.h"

#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Screen.h"
#include "course/Course.h"
#include "students/ControlCenter.h"
#include "students/Workshop.h"
#include "syllabus/Syllabus.h"
#include "tutor/Assistant.h"
#include "tutor/Tutor.h"

namespace {

struct StepRequest {
    bool pending = false;
    quint32 window = 0;
};

StepRequest& stepRequest()
{
    static StepRequest request;
    return request;
}

int stepDepth = 0;

// Marks a step as under way for its lifetime.
class StepGuard {
public:
    StepGuard() { ++stepDepth; }
    ~StepGuard() { --stepDepth; }
    StepGuard(const StepGuard&) = delete;
    StepGuard& operator=(const StepGuard&) = delete;
};

void stopTutor()
{
    StepGuard step;
    WorkshopState& w = Workshop();
    if (w.TutorRunning && w.CurrentTutor && w.CurrentTutor->Done && w.CurrentAssistant)
        w.CurrentAssistant->message(1011);
    w.TutorRunning = false;
    stepRequest() = {};
    if (w.appBar)
        w.appBar->SetTutorTimer(false);
    // Out of the workshop first: ending the tutor shuts its platforms down, which waits.
    std::unique_ptr<Tutor> ending = std::move(w.CurrentTutor);
    ending.reset();
    Globals().labRunning = false;
    if (w.appBar) {
        w.appBar->TopMost(false);
        w.appBar->SetCaption(QStringLiteral("Corvantis Control Center - ") + (w.CurrentCourse ? w.CurrentCourse->Name : QString()));
    }
}

void armStep(quint32 window)
{
    StepRequest& request = stepRequest();
    request.window = window;
    request.pending = true;
    if (ControlCenter* bar = Workshop().appBar)
        bar->SetTutorTimer(true);
}

} // namespace

bool StartupStepRunning()
{
    return stepDepth > 0;
}

bool StartupStartTutor(Syllabus* syllabus)
{
    if (StartupStepRunning())
        return false;
    StepGuard step;
    WorkshopState& w = Workshop();
    if (w.TutorRunning) {
        UtilsDebugMessage(QStringLiteral("Should not be a tutor running already."));
        stopTutor();
    }
    w.CurrentTutor = std::make_unique<Tutor>();
    w.TutorRunning = true;
    if (!syllabus || !w.CurrentTutor->Init(syllabus->List)) {
        stopTutor();
        return false;
    }
    // Declining a completion request during the first step ends the session too.
    if (w.StopAfter)
        stopTutor();
    return true;
}

void StartupStopTutor()
{
    if (StartupStepRunning())
        return;
    stopTutor();
}

bool StartupConfirmStopTutor()
{
    // A step under way cannot be stopped from inside its own wait: the session would be
    // freed under it.
    const auto busy = [] {
        UtilsMessage(QStringLiteral("The tutor is in the middle of a step.  Try again once it has finished."));
        return false;
    };
    if (!Workshop().TutorRunning)
        return true;
    if (StartupStepRunning())
        return busy();
    if (UtilsAsk(QStringLiteral("You will need to quit the current tutor session to perform this operation.  Proceed?"),
                 MsgBox::YesNo | MsgBox::DefaultButton2)
        != MsgBox::Yes)
        return false;
    // The question's own event loop may have let a step start, or end the session.
    if (!Workshop().TutorRunning)
        return true;
    if (StartupStepRunning())
        return busy();
    stopTutor();
    return true;
}

void StartupSkipTask()
{
    WorkshopState& w = Workshop();
    if (StartupStepRunning() || !w.TutorRunning || !w.CurrentTutor)
        return;
    StepGuard step;
    // A step asked for by what is being skipped (a window that just closed) is dropped:
    // it would run in the next task.
    stepRequest() = {};
    if (w.appBar)
        w.appBar->SetTutorTimer(false);
    if (!w.CurrentTutor->SkipTask() || w.StopAfter)
        stopTutor();
}

void StartupQueueNextStep()
{
    const WorkshopState& w = Workshop();
    if (w.TutorRunning && w.CurrentTutor)
        armStep(0);
}

void StartupNextStep(quint32 window)
{
    WorkshopState& w = Workshop();
    // A click or a timer tick inside a running step: that step decides what comes next.
    if (StartupStepRunning() || !w.TutorRunning || !w.CurrentTutor)
        return;
    StepRequest& request = stepRequest();
    if (!request.pending) {
        armStep(window);
        return;
    }
    // A step never starts inside the closing of the previous step's window.
    if (request.window && w.appBar && w.appBar->WindowExists(request.window))
        return;
    request = {};
    if (w.appBar)
        w.appBar->SetTutorTimer(false);
    StepGuard step;
    if (!w.CurrentTutor->NextStep() || w.StopAfter)
        stopTutor();
}
