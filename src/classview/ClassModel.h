#pragma once

#include "classview/ClassRecords.h"
#include "classview/ClassTable.h"

#include <functional>

// The teacher's view of one course's class: the students' journals read side by side,
// and the views computed from them. Logic only: the window shows the tables it gives.
class ClassModel {
public:
    struct Member {
        QString id;
        QString name;
        QString directory; // the student directory, holding Journal.mdb
    };
    // The course's class as the roster of this machine lists it.
    static QList<Member> RosterMembers(const QString& courseId);

    // Reads the course from its database and every member's journal, calling `progress`
    // (journals read, of how many) after each. A journal that cannot be read is kept with
    // its reason and never stops the rest; false only when the course itself cannot be
    // read (`reason` says why).
    bool Read(const QString& courseDatabase, const QList<Member>& members, QString& reason,
              const std::function<void(int done, int total)>& progress = {});
    // Read for the course registered under `courseId`: its database from the course's
    // directory, its class from the roster.
    bool ReadRegistered(const QString& courseId, QString& reason, const std::function<void(int done, int total)>& progress = {});

    // A class read by other means (a centre's server, a generated class).
    void Adopt(CourseOutline outline, QList<StudentRecord> students);

    const CourseOutline& Outline() const { return m_outline; }
    const QList<StudentRecord>& Students() const { return m_students; }

    enum class Level { Goal, Skill, Task };
    // Which part of the course a view covers: one goal (its outline index), the objects of
    // one of the course's syllabi, or (both -1) everything.
    struct Filter {
        int goal = -1;
        int syllabus = -1;
    };
    // The objects of a level the filter lets through, as outline indexes.
    QList<int> Objects(Level level, const Filter& filter) const;

    // One student's tasks below one object.
    struct Cell {
        int tasks = 0;
        int done = 0;
        int skipped = 0;
        int testedOut = 0;
        int answered = 0;
        int correct = 0;
        int donePercent() const;
        // The post-test score (right of answered, as the student's report counts it); -1
        // with no answers.
        int score() const;
        // "67% 80 T1 S1": done, score ("-" without answers), tested out and skipped when any.
        QString text() const;
    };
    Cell MatrixCell(const StudentRecord& student, Level level, int object) const;

    // Students by object, one cell each (the window's matrix and its PDF).
    ClassTable Matrix(Level level, const Filter& filter) const;
    // One row per student and object with typed numbers (the CSV and spreadsheet).
    ClassTable MatrixRecords(Level level, const Filter& filter) const;
    // Pretest and post-test share right and the gain, for the course and each goal, per
    // student; class mean and spread (sample standard deviation) below.
    ClassTable Gains(const Filter& filter) const;
    // Per question of one test: answers, facility, discrimination (share right in the
    // upper third less that in the lower third of those who answered, ranked by their
    // share right on the same test across the course), share sure and wrong, and the most
    // chosen wrong answer of a multiple choice.
    ClassTable Items(bool preTest, const Filter& filter) const;
    // One student's tasks in the order done, with the lab-check runs.
    ClassTable Timeline(int student) const;
    // Per student and test the four confidence counts and the verdict; the class below.
    ClassTable Confidence() const;
    // The journals that could not be read, and why.
    ClassTable Unreadable() const;

    // The confidence counts of one student's answers in one test.
    static ConfidenceCounts CountConfidence(const StudentRecord& student, bool preTest);

private:
    QList<int> TasksBelow(Level level, int object) const;
    bool InFilter(int task, const Filter& filter) const;

    CourseOutline m_outline;
    QList<StudentRecord> m_students;
};
