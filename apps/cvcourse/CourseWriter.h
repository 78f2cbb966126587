#pragma once

#include "CourseSource.h"

#include <QHash>

// The number of each task, by ID: tasks are numbered from 1 in course order (goal by
// goal, skill by skill), which names their directories and orders them in their skill.
QHash<qint32, int> CourseTaskNumbers(const CourseSource& course);
// "Task" and the number in three digits: the directory of the task's lab and answers.
QString CourseTaskDir(int number);

// Writes the course directory `outDir` from a checked course source in `sourceDir`:
// Course.mdb, the lab files directory (About.hlp, one TaskNNN per task, the other
// folders of labs/ as they are), the answers directory (Answers.txt, one TaskNNN per
// task that has answers) and splash.bmp. A directory that exists must be empty or hold
// an earlier build (a Course.mdb); it is replaced whole. False after a diagnostic.
// `installedAs`, when given, is where the course will live once installed (a package's
// files are written under a staging directory first): the paths the course database
// records name that place, not `outDir`.
bool BuildCourse(const CourseSource& course, const QString& sourceDir, const QString& outDir, Diagnostics& diagnostics,
                 const QString& installedAs = QString());
