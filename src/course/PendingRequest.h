#pragma once

#include <QString>

// The completion waiting to be congratulated on: the request number of the highest
// level that became done (2003 task, 2004 skill, 2005 goal, 2006 course) and its
// object's name. The next completion replaces it; the tutor sets its number to 0 once
// the student has answered Yes to it, and a new tutor session does too.
struct PendingRequestState {
    int number = 0;
    QString name;
};

PendingRequestState& PendingRequest();
void PostPendingRequest(int number, const QString& name);

constexpr int REQUEST_TASK_DONE = 2003;
constexpr int REQUEST_SKILL_DONE = 2004;
constexpr int REQUEST_GOAL_DONE = 2005;
constexpr int REQUEST_COURSE_DONE = 2006;
