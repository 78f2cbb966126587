#pragma once

#include "classview/ClassModel.h"
#include "core/Paths.h"
#include "course/Calibration.h"
#include "course/CourseFixture.h"
#include "support/TestDatabase.h"

// A class of six on a course of two goals. Questions: A (true/false, task 100), B
// (multiple choice red/green/blue, right 2, task 100), C (short answer, task 101), D
// (multiple choice x/y/z, right 1, task 200).
//
//   ann  all three tasks done; pretest A S+ B S-(blue) C U-("Ctrl") D U+; post A S+ B S+ C U+ D S+
//   ben  tested out of 100 (A S+ B S+, copied into the post-test as a test-out does), did
//        101 (pre C S-(" ctrl"), post C S+), 200 not done (pre D U-(z))
//   cat  100 done (pre A S-(false) B U-(red); post A U+ B S-(blue)), skipped 101, 200
//        not done with D skipped in the pretest
//   dan  everything done; pretest all U+; post A S+ B S+ C S-("Alt") D S-(z)
//   eve  a journal with nothing done
//   fay  on the roster, no journal
// (S sure, U unsure, + right, - wrong.)
class ClassFixture : public CourseFixture {
protected:
    static constexpr qint32 A = 1001, B = 1002, C = 1011, D = 2001;

    void SetUp() override
    {
        CourseFixture::SetUp();
        builder->goal(1, QStringLiteral("Cells"))
            .skill(10, 1, QStringLiteral("Typing"))
            .task(100, 10, QStringLiteral("Numbers"), 1)
            .task(101, 10, QStringLiteral("Text"), 2)
            .goal(2, QStringLiteral("Formulas"))
            .skill(20, 2, QStringLiteral("Sums"))
            .task(200, 20, QStringLiteral("Totals"), 3);
        question(A, 100, 1, 1, 1, QStringLiteral("Cells hold numbers"));
        question(B, 100, 2, 2, 2, QStringLiteral("Colour of a negative"), {"red", "green", "blue"});
        question(C, 101, 1, 3, 0, QStringLiteral("Name the key"));
        question(D, 200, 1, 2, 1, QStringLiteral("Sum of a column"), {"x", "y", "z"});
        builder->syllabus(5, QStringLiteral("Formulas only"), {{OBJ_GOAL, 2}}).build();

        student(QStringLiteral("ann"), QStringLiteral("Ann Ames"), [&](Database& db) {
            answers(db, true, {{A, "S+"}, {B, "S-", 3}, {C, "U-", 0, "Ctrl"}, {D, "U+"}});
            answers(db, false, {{A, "S+"}, {B, "S+"}, {C, "U+"}, {D, "S+"}});
            done(db, 100, "2026-03-02T10:00:00");
            done(db, 101, "2026-03-03T10:00:00");
            done(db, 200, "2026-03-04T10:00:00");
        });
        student(QStringLiteral("ben"), QStringLiteral("Ben Bell"), [&](Database& db) {
            answers(db, true, {{A, "S+"}, {B, "S+"}, {C, "S-", 0, " ctrl"}, {D, "U-", 3}});
            answers(db, false, {{A, "S+"}, {B, "S+"}, {C, "S+"}});
            done(db, 100, "2026-03-02T09:00:00", "TestedOut = -1");
            done(db, 101, "2026-03-05T11:00:00");
            mustExecute(db, QStringLiteral("INSERT INTO LabCheckRun (TaskID, RunDate, Passed, Checks, Failed) VALUES "
                                           "(101, '2026-03-05T10:30:00', 0, 2, 'x'), (101, '2026-03-05T10:50:00', -1, 2, '')"));
        });
        student(QStringLiteral("cat"), QStringLiteral("Cat Cole"), [&](Database& db) {
            answers(db, true, {{A, "S-", 2}, {B, "U-", 1}, {D, "--"}});
            answers(db, false, {{A, "U+"}, {B, "S-", 3}});
            done(db, 100, "2026-03-02T10:00:00");
            done(db, 101, "2026-03-02T11:00:00", "TaskSkipped = -1");
        });
        student(QStringLiteral("dan"), QStringLiteral("Dan Dorn"), [&](Database& db) {
            answers(db, true, {{A, "U+"}, {B, "U+"}, {C, "U+"}, {D, "U+"}});
            answers(db, false, {{A, "S+"}, {B, "S+"}, {C, "S-", 0, "Alt"}, {D, "S-", 3}});
            done(db, 100, "2026-03-06T10:00:00");
            done(db, 101, "2026-03-06T11:00:00");
            done(db, 200, "2026-03-06T12:00:00");
        });
        student(QStringLiteral("eve"), QStringLiteral("Eve Eng"), [](Database&) {});
        members.append({QStringLiteral("fay"), QStringLiteral("Fay Fox"), dir.file(QStringLiteral("fay"))});
    }

    struct Mark {
        qint32 question;
        const char* mark; // "S+", "U-", "--" (skipped)
        int answer = 0;   // the choice given, when wrong
        const char* typed = ""; // the text typed, when wrong
    };
    void question(qint32 id, qint32 taskId, int number, int type, int right, const QString& name,
                  const QList<const char*>& choices = {})
    {
        builder->sql(QStringLiteral("INSERT INTO Question (ID, TaskID, Number, Type, AnswerInt, Name, Question) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)"),
                     {id, taskId, number, type, right, name});
        for (int n = 0; n < choices.size(); ++n)
            builder->sql(QStringLiteral("INSERT INTO Choice (ID, QuestionID, Number, Value) VALUES (?1, ?2, ?3, ?4)"),
                         {id * 10 + n, id, n + 1, QString::fromLatin1(choices[n])});
    }
    void answers(Database& db, bool preTest, const QList<Mark>& marks)
    {
        for (const Mark& m : marks) {
            const QString mark = QString::fromLatin1(m.mark);
            const bool skip = mark == QLatin1String("--");
            const bool right = mark[1] == QLatin1Char('+');
            const bool sure = mark[0] == QLatin1Char('S');
            mustExecute(db,
                        QStringLiteral("INSERT INTO %1 (ID, TaskID, Answered, Skipped, Correct, Sure, AnswerInt, AnswerText, "
                                       "Confidence) VALUES (?1, ?2, -1, ?3, ?4, ?5, ?6, ?8, ?7)")
                            .arg(preTest ? "PreAnswers" : "Answers"),
                        {m.question, m.question / 10, skip ? -1 : 0, right && !skip ? -1 : 0, sure && right ? -1 : 0,
                         right ? (m.question == A || m.question == D ? 1 : 2) : m.answer,
                         skip ? CONFIDENCE_NOT_RECORDED : sure ? CONFIDENCE_SURE : CONFIDENCE_UNSURE, QString::fromUtf8(m.typed)});
        }
        // The task rows' counts as the roll-up leaves them.
        const QString counts = preTest ? QStringLiteral("PreAnswered = (SELECT COUNT(*) FROM PreAnswers a WHERE a.TaskID = Task.ID), "
                                                        "PreCorrect = (SELECT COUNT(*) FROM PreAnswers a WHERE a.TaskID = Task.ID AND a.Correct = -1)")
                                       : QStringLiteral("Answered = (SELECT COUNT(*) FROM Answers a WHERE a.TaskID = Task.ID), "
                                                        "Correct = (SELECT COUNT(*) FROM Answers a WHERE a.TaskID = Task.ID AND a.Correct = -1)");
        mustExecute(db, QStringLiteral("UPDATE Task SET ") + counts);
    }
    void done(Database& db, qint32 taskId, const char* when, const char* extra = nullptr)
    {
        mustExecute(db, QStringLiteral("UPDATE Task SET Done = -1, DoneDate = ?1%1 WHERE ID = ?2")
                            .arg(extra ? QStringLiteral(", ") + QLatin1String(extra) : QString()),
                    {QString::fromLatin1(when), taskId});
    }
    void student(const QString& id, const QString& name, const std::function<void(Database&)>& fill)
    {
        const QString studentDir = builder->journalFor(id, dir.file(id));
        {
            EngineError error;
            auto db = Database::open(UtilsJoinPath(studentDir, QStringLiteral("Journal.mdb")), false, error);
            ASSERT_TRUE(db) << error.detail.toStdString();
            mustExecute(*db, QStringLiteral("UPDATE Student SET Name = ?1, PassingScore = 60"), {name});
            fill(*db);
        }
        members.append({id, name, studentDir});
    }
    ClassModel& readClass()
    {
        QString reason;
        EXPECT_TRUE(model.Read(builder->databasePath(), members, reason)) << reason.toStdString();
        return model;
    }

    QList<ClassModel::Member> members;
    ClassModel model;
};
