#pragma once

#include <QString>
#include <QStringList>

// Copies a task's lab material into the student's task directory before a lab, never
// overwriting what the student already has, and deletes the course's clean-up files
// from it afterwards. Trees are walked level by level through a queue of directory
// paths relative to the lab files or student directory.

bool StartupCopyLabFiles(qint32 taskId);
bool StartupCopyLabDir(QStringList& queue);
bool StartupCleanupLabFiles(qint32 taskId);
bool StartupCleanupLabDir(QStringList& queue);
