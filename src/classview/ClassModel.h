#pragma once

#include "classview/ClassRecords.h"
#include "classview/ClassTable.h"

#include <functional>
#include <optional>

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
        // "80 (2/3 done, 1 tested out, 1 skipped)": the score ("-" without answers), the
        // tasks done, and those tested out and skipped when any.
        QString text() const;
    };
    Cell MatrixCell(const StudentRecord& student, Level level, int object) const;

    // Students by object, one cell each, a heat map of the scores (the window's matrix
    // and its PDF).
    ClassTable Matrix(Level level, const Filter& filter) const;
    // The same in numbers for a gradebook: one row per student, one column per object,
    // the score or nothing.
    ClassTable Gradebook(Level level, const Filter& filter) const;
    // One row per student and object with typed numbers (the CSV and spreadsheet).
    ClassTable MatrixRecords(Level level, const Filter& filter) const;
    // Pretest and post-test share right over the questions the student answered in both
    // (and how many), and the gain, for the course and each goal; class mean and spread
    // (sample standard deviation) below.
    ClassTable Gains(const Filter& filter) const;

    // Below this many students a statistic is shown with a warning.
    static constexpr int kFewStudents = 10;
    // One question of one test across the class.
    struct ItemStatistics {
        int question = -1; // outline index
        int answers = 0;
        int right = 0;
        int sureWrong = 0;
        std::optional<double> facility; // % right
        // The corrected item-rest correlation: Pearson's r between the question (right 1,
        // wrong 0) and the share right of the student's other answers in the test, over
        // the `discriminationN` students who answered it and at least one other.
        std::optional<double> discrimination;
        int discriminationN = 0;
        // Times each choice was given: a multiple choice's in order; true, false.
        QList<int> choiceCounts;
        // A short answer's wrong texts (letter case aside), most given first.
        QList<QPair<QString, int>> wrongTyped;
    };
    QList<ItemStatistics> ItemStatisticsOf(bool preTest, const Filter& filter) const;
    // Cronbach's alpha of one test over the students who answered every question of it
    // in the filter, and the standard error of measurement in questions right.
    struct Reliability {
        int students = 0;
        int questions = 0;
        std::optional<double> alpha;
        std::optional<double> sem;
    };
    Reliability TestReliability(bool preTest, const Filter& filter) const;
    // The two above as a table: per question its text, choices chosen, wrong typed
    // answers, facility, discrimination and share sure and wrong; the test's reliability
    // below.
    ClassTable Items(bool preTest, const Filter& filter) const;
    // One student's tasks in the order done, with the lab-check runs.
    ClassTable Timeline(int student) const;
    // Per student and test the four confidence counts, the accuracy of each level, the
    // certainty-based score and a verdict on each level; the class below.
    ClassTable Confidence() const;
    // The journals that could not be read, and why.
    ClassTable Unreadable() const;

    // The confidence counts of one student's answers in one test.
    static ConfidenceCounts CountConfidence(const StudentRecord& student, bool preTest);

private:
    // One test's answers a view counts (skips are no answers), by question ID.
    QHash<qint32, const StudentRecord::Answer*> Answered(const StudentRecord& student, bool preTest, const Filter& filter) const;
    QList<int> TasksBelow(Level level, int object) const;
    bool InFilter(int task, const Filter& filter) const;

    CourseOutline m_outline;
    QList<StudentRecord> m_students;
};
