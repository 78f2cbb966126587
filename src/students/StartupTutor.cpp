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

} // namespace

bool StartupStartTutor(Syllabus* syllabus)
{
    WorkshopState& w = Workshop();
    if (w.TutorRunning) {
        UtilsDebugMessage(QStringLiteral("Should not be a tutor running already."));
        StartupStopTutor();
    }
    w.CurrentTutor = std::make_unique<Tutor>();
    w.TutorRunning = true;
    if (!syllabus || !w.CurrentTutor->Init(syllabus->List)) {
        StartupStopTutor();
        return false;
    }
    // Declining a completion request during the first step ends the session too.
    if (w.StopAfter)
        StartupStopTutor();
    return true;
}

void StartupStopTutor()
{
    WorkshopState& w = Workshop();
    if (w.TutorRunning && w.CurrentTutor && w.CurrentTutor->Done && w.CurrentAssistant)
        w.CurrentAssistant->message(1011);
    w.TutorRunning = false;
    stepRequest() = {};
    if (w.appBar)
        w.appBar->SetTutorTimer(false);
    w.CurrentTutor.reset();
    Globals().labRunning = false;
    if (w.appBar) {
        w.appBar->TopMost(false);
        w.appBar->SetCaption(QStringLiteral("Corvantis Control Center - ") + (w.CurrentCourse ? w.CurrentCourse->Name : QString()));
    }
}

bool StartupConfirmStopTutor()
{
    if (!Workshop().TutorRunning)
        return true;
    if (UtilsAsk(QStringLiteral("You will need to quit the current tutor session to perform this operation.  Proceed?"),
                 MsgBox::YesNo | MsgBox::DefaultButton2)
        != MsgBox::Yes)
        return false;
    StartupStopTutor();
    return true;
}

void StartupSkipTask()
{
    WorkshopState& w = Workshop();
    if (!w.TutorRunning || !w.CurrentTutor)
        return;
    if (!w.CurrentTutor->SkipTask() || w.StopAfter)
        StartupStopTutor();
}

void StartupNextStep(quint32 window)
{
    WorkshopState& w = Workshop();
    if (!w.TutorRunning || !w.CurrentTutor)
        return;
    StepRequest& request = stepRequest();
    if (!request.pending) {
        request.window = window;
        request.pending = true;
        if (w.appBar)
            w.appBar->SetTutorTimer(true);
        return;
    }
    // A step never starts inside the closing of the previous step's window.
    if (request.window && w.appBar && w.appBar->WindowExists(request.window))
        return;
    request = {};
    if (w.appBar)
        w.appBar->SetTutorTimer(false);
    if (!w.CurrentTutor->NextStep() || w.StopAfter)
        StartupStopTutor();
}
