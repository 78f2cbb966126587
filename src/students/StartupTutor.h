#pragma once

#include <QtGlobal>

class Syllabus;

// Starting, stepping and stopping the tutor session. A step (the start, the next step,
// a skip, the stop) may wait on other programs while the events keep running; the
// Control Center's buttons reach these routines, and while a step runs they do nothing,
// so that no step runs inside another and the tutor is not freed under its own call.

bool StartupStartTutor(Syllabus* syllabus);
void StartupStopTutor();
// Before an operation that needs the tutor stopped: true when it is (now) stopped.
bool StartupConfirmStopTutor();
void StartupSkipTask();
// Advances the tutor once `window` (when given) has gone: the first call arms the
// Control Center's tutor timer, whose ticks call it again until the step runs.
void StartupNextStep(quint32 window = 0);
// The tutor's own request for its next step from inside a step (a window that has
// already closed): armed like the first call of StartupNextStep.
void StartupQueueNextStep();
// Whether a step of the tutor is under way.
bool StartupStepRunning();
