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

// The name a solution's file is shown under, so that the program's window title says it
// is the solution: "shares.fods" becomes "shares (solution).fods".
QString SolutionFileName(const QString& file);
// Copies the task's answers directory `answerDir` into a fresh scratch directory of this
// session, each of `solutionFiles` (found in any letter case) under its SolutionFileName:
// the solution's programs then never open, lock or save the course's own files, and a
// course on a read-only disk shows its solutions all the same. The scratch directory, or
// "" after a report.
QString StartupCopySolution(const QString& answerDir, const QStringList& solutionFiles);
