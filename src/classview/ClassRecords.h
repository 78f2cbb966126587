#pragma once

#include "course/Calibration.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class Database;

// What the teacher's view reads of a course: its tree, its questions and the syllabi its
// author shipped, from the course database. Every journal of the class is a copy of it,
// so the students' rows are matched to it by ID.
struct CourseOutline {
    struct Goal {
        qint32 id = 0;
        int number = 0;
        QString name;
        QList<int> skills; // indexes into `skills`
    };
    struct Skill {
        qint32 id = 0;
        int number = 0;
        QString name;
        int goal = -1;
        QList<int> tasks; // indexes into `tasks`
    };
    struct Task {
        qint32 id = 0;
        int number = 0;
        QString name;
        int skill = -1;
    };
    struct Question {
        qint32 id = 0;
        qint32 taskId = 0;
        int number = 0;
        qint16 type = 0;
        qint16 answerInt = 0;
        QString name;
        QString text;
        QString answerText;
        QStringList choices; // multiple choice: in order, choice n is choices[n - 1]
    };
    struct Syllabus {
        qint32 id = 0;
        QString name;
        QList<QPair<qint16, qint32>> objects; // ObjType and ID
    };

    QString courseId;
    QString name;
    // In course order: goals by number, each goal's skills by number, and so on.
    QList<Goal> goals;
    QList<Skill> skills;
    QList<Task> tasks;
    QList<Question> questions; // in course order of their tasks, then by number
    QList<Syllabus> syllabi;
    QHash<qint32, int> goalIndex, skillIndex, taskIndex, questionIndex;
};

// The name a question's author gave it where it says more than its text and its task's
// name (which older courses copied into every unnamed question); else empty.
QString QuestionOwnName(const CourseOutline& outline, const CourseOutline::Question& question);

// Reads the outline from an open course database (or any journal of it). False with
// `reason` when it cannot be read.
bool ReadCourseOutline(Database* db, CourseOutline& outline, QString& reason);

// One student's progress as the journal holds it.
struct StudentRecord {
    struct Task {
        bool done = false;
        bool skipped = false;
        bool testedOut = false;
        QDateTime doneDate;
        // Counts of the answers below, skips left out; a test-out has no post-test.
        int answered = 0;
        int correct = 0;
        int preAnswered = 0;
        int preCorrect = 0;
    };
    struct Answer {
        qint32 questionId = 0;
        qint32 taskId = 0;
        bool skipped = false; // skipped and never answered
        bool correct = false;
        qint16 confidence = CONFIDENCE_NOT_RECORDED;
        qint16 answerInt = 0;
        QString answerText;
    };
    struct LabRun {
        qint32 taskId = 0;
        QDateTime date;
        bool passed = false;
        int checks = 0;
    };

    QString id;
    QString name;
    QString directory;
    // The score from which the student's work counts as passed.
    int passingScore = 70;
    // False when the journal could not be read; `reason` says why.
    bool readable = false;
    QString reason;
    QVector<Task> tasks; // by the outline's task index
    QList<Answer> preAnswers;
    QList<Answer> postAnswers; // never the copies a test-out leaves in the journal
    QList<LabRun> labRuns;
};

// Reads the journal at `journalPath` for the student `record.id`, read-only. A journal
// that is missing, damaged, someone else's or of another course leaves `readable` false
// with the reason; nothing is shown.
void ReadStudentJournal(const QString& journalPath, const CourseOutline& outline, StudentRecord& record);
