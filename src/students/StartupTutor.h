#pragma once

#include <QtGlobal>

class Syllabus;

// Starting, stepping and stopping the tutor session.

bool StartupStartTutor(Syllabus* syllabus);
void StartupStopTutor();
// Before an operation that needs the tutor stopped: true when it is (now) stopped.
bool StartupConfirmStopTutor();
void StartupSkipTask();
// Advances the tutor once `window` (when given) has gone: the first call arms the
// Control Center's tutor timer, whose ticks call it again until the step runs.
void StartupNextStep(quint32 window = 0);
