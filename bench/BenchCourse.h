#pragma once

#include <QString>

// The shape of a generated course: every goal has the same number of skills and every
// skill the same number of tasks. Platforms and datafiles are course-wide, so two
// courses of different sizes can share them and differ only in their trees.
struct BenchCourseShape {
    int goals = 20;
    int skillsPerGoal = 25;
    int tasksPerSkill = 40;
    int questionsPerTask = 5;
    int platforms = 10;
    int datafiles = 400;

    int skills() const { return goals * skillsPerGoal; }
    int tasks() const { return skills() * tasksPerSkill; }
};

// The course every generated journal belongs to: its key, name and version.
inline const QString kBenchCourseId = QStringLiteral("BENCH");
inline const QString kBenchCourseName = QStringLiteral("Bench Course");
inline const QString kBenchCourseVersion = QStringLiteral("1.0");

// Makes the course directory `courseDir` (lab files and answers directories with their
// marker files) when it is missing.
bool BenchMakeCourseDir(const QString& courseDir);

// Writes a student journal of the given shape into `studentDir` (created) in one
// transaction. Every task has one lab and one solution platform, a lab datafile and a
// solution datafile, and its questions; every even task has pretest and post-test
// answers for all its questions and is done, and the progress rows above are rolled up
// from them. Returns the journal's path, or "" after printing why it failed.
QString BenchMakeJournal(const QString& studentDir, const BenchCourseShape& shape);

// Writes a syllabus exchange file naming `objectLines` tasks (every other task, from
// task 2 on), and returns whether it was written.
bool BenchMakeSyllabusFile(const QString& path, int objectLines);
