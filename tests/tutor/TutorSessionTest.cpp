#include "course/CourseFixture.h"

#include "core/DBUtils.h"
#include "course/PendingRequest.h"
#include "course/Task.h"

#include <QDir>
#include <functional>
#include "students/StartupTutor.h"
#include "core/db/ServerLock.h"
#include "support/FakeControlCenter.h"
#include "support/TestDatabase.h"
#include "tutor/Assistant.h"
#include "tutor/QuestionExchange.h"
#include "tutor/Tutor.h"
#include "tutor/TutorDialogs.h"
#include "syllabus/StoredSyllabi.h"

namespace {

const QString kPretestOffer = QStringLiteral("Beginning pretest for task:\r\n\r\n");
const QString kSyllabusDone = QStringLiteral("Congratulations!  You have completed your syllabus.");
const QString kTestOut = QStringLiteral("You have confidently answered the questions correctly.  Would you like to skip this task?");

QString completed(const char* level, const QString& name)
{
    return QStringLiteral("Congratulations!  You have completed the %1 %2.  Do you want to continue with the next task in your syllabus?")
        .arg(QLatin1String(level), name);
}

// The student's answer to one question window, which closes at once.
Reply answered(qint16 response, qint16 answer, const QString& text = {})
{
    Reply reply{1, {{QStringLiteral("response"), response}, {QStringLiteral("answer"), answer}}};
    if (!text.isNull())
        reply.outputs.insert(QStringLiteral("text"), text);
    return reply;
}

// Goal 1 of the standard course holds skills 10 (tasks 100, 101, 102) and 11 (task
// 110). Task 100 has three true/false questions whose right answer is 1; task 101 has
// a short-answer question.
class TutorSessionFixture : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        standardCourse();
        for (int q = 1; q <= 3; ++q)
            builder->sql(QStringLiteral("INSERT INTO Question (ID, TaskID, Number, Type, AnswerInt, Name, Question, Annotation, "
                                        "InitAnswer, AnswerText) VALUES (?1, 100, ?2, 1, 1, 'Q', ?3, '', '', '')"),
                         {1000 + q, q, QStringLiteral("Question %1?").arg(q)});
        builder->sql(QStringLiteral("INSERT INTO Question (ID, TaskID, Number, Type, AnswerInt, Name, Question, Annotation, "
                                    "InitAnswer, AnswerText) VALUES (2001, 101, 1, 3, 4, 'Capital', 'Capital of France?', '', '', 'Paris')"));
        builder->sql(QStringLiteral("UPDATE Task SET Questions = 3 WHERE ID = 100"));
        builder->sql(QStringLiteral("UPDATE Task SET Questions = 1 WHERE ID = 101"));
        builder->build();
        journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
        screen.allow(kProgressDialog);
        Workshop().appBar = &bar;
        Workshop().CurrentAssistant = std::make_unique<Assistant>();
        Workshop().CurrentAssistant->VerboseMessages = false;
        Workshop().CurrentStudent = std::make_unique<Student>();
        ASSERT_TRUE(Workshop().CurrentStudent->Init(QStringLiteral("ab"), {}, dir.file(QStringLiteral("ab")), false));
        preferences(false, false, false, false);
        student().PassingScore = 70;
    }
    void TearDown() override
    {
        StartupStopTutor();
        Workshop().CurrentAssistant.reset();
        CourseFixture::TearDown();
    }

    Student& student() { return *Workshop().CurrentStudent; }
    Course& course() { return *Workshop().CurrentCourse; }
    void preferences(bool pretest, bool labs, bool posttest, bool results)
    {
        student().PreTest = pretest;
        student().Labs = labs;
        student().PostTest = posttest;
        student().Results = results;
    }
    // Starts the tutor on the given objects.
    bool start(const QList<QPair<qint16, qint32>>& objects)
    {
        syllabus = std::make_unique<Syllabus>(&course());
        syllabus->ID = 7;
        for (const auto& [type, id] : objects)
            syllabus->List.append(course().GetObject(type, id));
        return StartupStartTutor(syllabus.get());
    }
    // Lets the Control Center's tutor timer tick until it stops.
    void tick()
    {
        for (int i = 0; i < 100 && Workshop().TutorRunning && bar.timer; ++i)
            StartupNextStep();
    }
    // Mark As Done: the step is asked for at once.
    void markAsDone()
    {
        StartupNextStep();
        tick();
    }
    QVariantMap journalRow(const QString& sql) { return rowsOf(course(), sql).value(0); }
    bool taskDone(qint32 id) { return journalRow(QStringLiteral("SELECT Done FROM Task WHERE ID = %1").arg(id)).value(QStringLiteral("Done")).toInt() != 0; }
    int answerRows(const char* table, qint32 taskId)
    {
        return journalRow(QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE TaskID = %2").arg(QLatin1String(table)).arg(taskId))
            .value(QStringLiteral("N"))
            .toInt();
    }

    ScriptedScreen screen;
    FakeControlCenter bar;
    std::unique_ptr<Syllabus> syllabus;
};

class TutorSessionTest : public OnBothEngines<TutorSessionFixture> {};

TEST_P(TutorSessionTest, WalksAGoalTaskByTaskPassingOverDoneTasks)
{
    ASSERT_TRUE(DBExecute(course().DB(), QStringLiteral("UPDATE Task SET Done = -1 WHERE ID = 101")));
    // With pretest, labs, post-test and results off every task is done at once; the
    // highest level finished is what the student is congratulated on.
    screen.expect(kAssistantDialog, completed("task", QStringLiteral("Numbers")), Reply{REPLY_YES, {}})
        .expect(kAssistantDialog, completed("skill", QStringLiteral("Typing")), Reply{REPLY_YES, {}})
        .expect(kAssistantDialog, kSyllabusDone, Reply{REPLY_CANCEL, {}});
    ASSERT_FALSE(start({{OBJ_GOAL, 1}})); // everything done in one go, then the syllabus ends
    EXPECT_FALSE(Workshop().TutorRunning);
    for (qint32 id : {100, 102, 110})
        EXPECT_TRUE(taskDone(id)) << id;
    QList<qint32> visited;
    for (TreeObject* item : bar.shownItems)
        visited.append(item->ID);
    EXPECT_EQ(visited, QList<qint32>({100, 102, 110}));
    EXPECT_TRUE(bar.caption.startsWith(QStringLiteral("Corvantis Control Center - ")));
    EXPECT_FALSE(bar.tutorMode);
}

TEST_P(TutorSessionTest, DecliningTheCompletionRequestStopsAfterTheStep)
{
    // No, or the window closed without a button (any code not offered).
    for (int reply : {REPLY_NO, 0}) {
        SCOPED_TRACE(reply);
        ASSERT_TRUE(DBExecute(course().DB(), QStringLiteral("UPDATE Task SET Done = 0")));
        for (qint32 id : {100, 102})
            course().GetObject(OBJ_TASK, id)->InitDone(false, QString());
        screen.expect(kAssistantDialog, completed("task", QStringLiteral("Numbers")), Reply{reply, {}});
        EXPECT_TRUE(start({{OBJ_TASK, 100}, {OBJ_TASK, 102}}));
        EXPECT_FALSE(Workshop().TutorRunning);
        EXPECT_TRUE(taskDone(100));
        EXPECT_FALSE(taskDone(102));
        // The next session starts without the old request.
        screen.verify();
        screen.expect(kAssistantDialog, kSyllabusDone, Reply{REPLY_CANCEL, {}});
        EXPECT_FALSE(start({{OBJ_TASK, 102}}));
        EXPECT_TRUE(taskDone(102));
        screen.verify();
    }
}

TEST_P(TutorSessionTest, SkipPretestGoesStraightToTheLab)
{
    preferences(true, true, false, false);
    screen.expect(kAssistantDialog, kPretestOffer + QStringLiteral("Numbers"), Reply{REPLY_SKIP_PRETEST, {}});
    ASSERT_TRUE(start({{OBJ_TASK, 100}}));
    EXPECT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB);
    EXPECT_EQ(answerRows("PreAnswers", 100), 0);
    screen.verify(); // no question window came
}

TEST_P(TutorSessionTest, PretestAllSureAndRightOffersToTestOut)
{
    preferences(true, true, true, false);
    student().PassingScore = 100; // a confidence of exactly the passing score is enough
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accepted" : "declined");
        screen.expect(kAssistantDialog, kPretestOffer + QStringLiteral("Numbers"), Reply{REPLY_OK, {}});
        for (int q = 0; q < 3; ++q)
            screen.expect(kTrueFalseDialog, QStringLiteral("Question %1?").arg(q + 1), answered(RESPONSE_SURE, 1));
        screen.expect(kAssistantDialog, kTestOut, Reply{accept ? REPLY_YES : REPLY_NO, {}});
        if (accept)
            screen.expect(kAssistantDialog, kSyllabusDone, Reply{REPLY_CANCEL, {}});
        ASSERT_TRUE(start({{OBJ_TASK, 100}}));
        tick();
        screen.verify();
        if (accept) {
            EXPECT_FALSE(Workshop().TutorRunning);
            EXPECT_TRUE(taskDone(100));
            EXPECT_EQ(answerRows("Answers", 100), 3); // the pretest answers became the post-test's
            EXPECT_TRUE(bar.updatedIcons.contains(course().GetObject(OBJ_TASK, 100)));
            EXPECT_EQ(journalRow(QStringLiteral("SELECT Score FROM Task WHERE ID = 100")).value(QStringLiteral("Score")).toInt(), 100);
        } else {
            EXPECT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB);
            EXPECT_TRUE(bar.topMost);
            EXPECT_TRUE(Globals().labRunning);
            StartupStopTutor();
        }
        // Second round on a fresh task state.
        course().GetObject(OBJ_TASK, 100)->InitDone(false, QString());
        ASSERT_TRUE(DBExecute(course().DB(), QStringLiteral("UPDATE Task SET Done = 0 WHERE ID = 100")));
        ASSERT_TRUE(DBExecute(course().DB(), QStringLiteral("DELETE FROM Answers")));
        ASSERT_TRUE(DBExecute(course().DB(), QStringLiteral("DELETE FROM PreAnswers")));
    }
}

TEST_P(TutorSessionTest, PositionTextAndAnnotationReachTheQuestionWindow)
{
    preferences(true, false, false, false);
    screen.expect(kAssistantDialog, kPretestOffer + QStringLiteral("Numbers"), Reply{REPLY_OK, {}})
        .expect(kTrueFalseDialog, QStringLiteral("Question 1?"), answered(RESPONSE_UNSURE, 1))
        .expect(kTrueFalseDialog, QStringLiteral("Question 2?"), answered(RESPONSE_SURE, 1))
        .expect(kTrueFalseDialog, QStringLiteral("Question 3?"), Reply{1, {{QStringLiteral("window"), 42}}});
    bar.openWindows.insert(42);
    ASSERT_TRUE(start({{OBJ_TASK, 100}}));
    tick();
    const Prompt third = screen.shown().last();
    EXPECT_EQ(third.title, QStringLiteral("Pretest (3 of 3)"));
    EXPECT_EQ(third.inputs.value(QStringLiteral("annotation")).toString(), QStringLiteral("The correct answer is \"True\"."));
    // The third window is still open: the session waits for it.
    EXPECT_EQ(Workshop().CurrentTutor->Mode, TUTOR_PRETEST);
    EXPECT_EQ(answerRows("PreAnswers", 100), 2);

    // Closed with its close control, it leaves no response of its own (only what its
    // layout left, and the right answer handed in): that is a skip, no answer at all.
    bar.openWindows.remove(42);
    screen.expect(kAssistantDialog, kSyllabusDone, Reply{REPLY_CANCEL, {}});
    StartupNextStep(42);
    tick();
    const QVariantMap closed = journalRow(QStringLiteral("SELECT * FROM PreAnswers WHERE ID = 1003"));
    EXPECT_EQ(closed.value(QStringLiteral("Skipped")).toInt(), -1);
    EXPECT_EQ(closed.value(QStringLiteral("Correct")).toInt(), 0);
    EXPECT_TRUE(taskDone(100)); // labs and post-test off: done after the pretest
}

TEST_P(TutorSessionTest, SkipAllRecordsEveryRemainingQuestion)
{
    preferences(true, false, true, false);
    screen.expect(kAssistantDialog, kPretestOffer + QStringLiteral("Numbers"), Reply{REPLY_OK, {}})
        .expect(kTrueFalseDialog, QStringLiteral("Question 1?"), answered(RESPONSE_SURE, 1))
        .expect(kTrueFalseDialog, QStringLiteral("Question 2?"), answered(RESPONSE_SKIP_ALL, -1))
        // Labs off: the post-test follows on the same questions.
        .expect(kTrueFalseDialog, QStringLiteral("Question 1?"), answered(RESPONSE_SURE, 1))
        .expect(kTrueFalseDialog, QStringLiteral("Question 2?"), answered(RESPONSE_SURE, 2))
        .expect(kTrueFalseDialog, QStringLiteral("Question 3?"), answered(RESPONSE_SKIP, -1))
        .expect(kAssistantDialog, kSyllabusDone, Reply{REPLY_CANCEL, {}});
    ASSERT_TRUE(start({{OBJ_TASK, 100}}));
    tick();
    EXPECT_EQ(answerRows("PreAnswers", 100), 3);
    EXPECT_EQ(journalRow(QStringLiteral("SELECT SUM(Skipped) AS S FROM PreAnswers WHERE TaskID = 100")).value(QStringLiteral("S")).toInt(), -2);
    const QVariantMap task = journalRow(QStringLiteral("SELECT * FROM Task WHERE ID = 100"));
    EXPECT_EQ(task.value(QStringLiteral("Done")).toInt(), -1);
    EXPECT_EQ(task.value(QStringLiteral("Score")).toInt(), 33);
    EXPECT_FALSE(Workshop().TutorRunning);
}

TEST_P(TutorSessionTest, ShortAnswersAreJudgedByContainment)
{
    struct Case {
        const char* correct;
        const char* typed;
        bool right;
    };
    for (const Case c : {Case{"Paris", "The answer is paris", true}, Case{"Paris", "Pari", false}, Case{"Paris", "", false},
                         Case{"", "", true}})
        EXPECT_EQ(Tutor::IsSACorrect(QString::fromLatin1(c.correct), QString::fromLatin1(c.typed)), c.right) << c.typed;

    preferences(false, false, true, false);
    // The short-answer window hands back its text and leaves the number as it was given.
    screen.expect(kShortAnswerDialog, QStringLiteral("Capital of France?"),
                  Reply{1, {{QStringLiteral("response"), RESPONSE_SURE}, {QStringLiteral("text"), QStringLiteral("It is PARIS.")}}})
        .expect(kAssistantDialog, kSyllabusDone, Reply{REPLY_CANCEL, {}});
    ASSERT_TRUE(start({{OBJ_TASK, 101}}));
    tick();
    const QVariantMap answer = journalRow(QStringLiteral("SELECT * FROM Answers WHERE ID = 2001"));
    EXPECT_EQ(answer.value(QStringLiteral("Correct")).toInt(), -1);
    EXPECT_EQ(answer.value(QStringLiteral("AnswerText")).toString(), QStringLiteral("It is PARIS."));
    EXPECT_EQ(answer.value(QStringLiteral("AnswerInt")).toInt(), 0) << "the question's own number is no answer";
}

// A course may accept other texts alike (stored as the question's choices). The first
// answer stays the one shown; each is judged by containment like it.
TEST_P(TutorSessionTest, AShortAnswerAcceptsTheAlternativesOfItsCourse)
{
    ASSERT_TRUE(DBExecute(course().DB(), QStringLiteral("INSERT INTO Choice (ID, QuestionID, Number, Value) VALUES "
                                                        "(1, 2001, 1, 'Lutetia'), (2, 2001, 2, 'Ville Lumiere')")));
    preferences(false, false, true, false);
    Task* task = static_cast<Task*>(course().GetObject(OBJ_TASK, 101));
    struct Case {
        const char* typed;
        bool right;
    };
    for (const Case c : {Case{"paris", true}, Case{"It was LUTETIA once", true}, Case{"la ville lumiere", true},
                         Case{"Lyon", false}}) {
        SCOPED_TRACE(c.typed);
        screen.expect(kShortAnswerDialog, QStringLiteral("Capital of France?"),
                      Reply{1, {{QStringLiteral("response"), RESPONSE_SURE}, {QStringLiteral("text"), QString::fromLatin1(c.typed)}}})
            .expect(kAssistantDialog, kSyllabusDone, Reply{REPLY_CANCEL, {}});
        ASSERT_TRUE(start({{OBJ_TASK, 101}}));
        tick();
        screen.verify();
        const Prompt& shown = *std::find_if(screen.shown().rbegin(), screen.shown().rend(),
                                            [](const Prompt& p) { return p.kind == kShortAnswerDialog; });
        EXPECT_EQ(shown.inputs.value(QStringLiteral("correctText")).toString(), QStringLiteral("Paris"));
        EXPECT_EQ(shown.inputs.value(QStringLiteral("annotation")).toString(), QStringLiteral("The correct answer is \"Paris\"."));
        EXPECT_EQ(shown.inputs.value(QStringLiteral("choices")).toStringList(),
                  QStringList({QStringLiteral("Lutetia"), QStringLiteral("Ville Lumiere")})) << "the window judges alike";
        EXPECT_EQ(journalRow(QStringLiteral("SELECT Correct FROM Answers WHERE ID = 2001")).value(QStringLiteral("Correct")).toInt(),
                  c.right ? -1 : 0);

        task->InitDone(false, QString());
        ASSERT_TRUE(DBExecute(course().DB(), QStringLiteral("UPDATE Task SET Done = 0 WHERE ID = 101")));
    }
}

// A choice is kept as its number alone: the text the window hands back with it is the
// question's name, not something the student wrote.
TEST_P(TutorSessionTest, AChoiceIsRecordedWithoutText)
{
    preferences(true, false, true, false);
    screen.expect(kAssistantDialog, kPretestOffer + QStringLiteral("Numbers"), Reply{REPLY_OK, {}})
        .expect(kTrueFalseDialog, QStringLiteral("Question 1?"), answered(RESPONSE_SURE, 1))
        .expect(kTrueFalseDialog, QStringLiteral("Question 2?"), answered(RESPONSE_UNSURE, 2))
        .expect(kTrueFalseDialog, QStringLiteral("Question 3?"), answered(RESPONSE_SKIP, -1))
        .expect(kTrueFalseDialog, QStringLiteral("Question 1?"), answered(RESPONSE_UNSURE, 2))
        .expect(kTrueFalseDialog, QStringLiteral("Question 2?"), answered(RESPONSE_SURE, 1))
        .expect(kTrueFalseDialog, QStringLiteral("Question 3?"), answered(RESPONSE_SKIP_ALL, -1))
        .expect(kAssistantDialog, kSyllabusDone, Reply{REPLY_CANCEL, {}});
    ASSERT_TRUE(start({{OBJ_TASK, 100}}));
    tick();
    QStringList rows;
    for (const char* table : {"PreAnswers", "Answers"}) {
        for (const QVariantMap& row : rowsOf(course(), QStringLiteral("SELECT * FROM %1 WHERE TaskID = 100 ORDER BY ID")
                                                           .arg(QLatin1String(table))))
            rows.append(QStringLiteral("%1 %2 '%3'").arg(row.value(QStringLiteral("ID")).toInt())
                            .arg(row.value(QStringLiteral("AnswerInt")).toInt())
                            .arg(row.value(QStringLiteral("AnswerText")).toString()));
    }
    EXPECT_EQ(rows, QStringList({"1001 1 ''", "1002 2 ''", "1003 0 ''", "1001 2 ''", "1002 1 ''", "1003 0 ''"}));
}

TEST_P(TutorSessionTest, ResultsWindowFollowsThePostTest)
{
    preferences(false, false, true, true);
    for (int q = 0; q < 3; ++q)
        screen.expect(kTrueFalseDialog, QStringLiteral("Question %1?").arg(q + 1), answered(RESPONSE_SURE, 1));
    screen.expect(kProgressReportDialog, QStringLiteral("Numbers"), Reply{1, {{QStringLiteral("window"), 9}}});
    bar.openWindows.insert(9);
    ASSERT_TRUE(start({{OBJ_TASK, 100}, {OBJ_TASK, 101}}));
    tick();
    ASSERT_TRUE(Workshop().TutorRunning);
    EXPECT_EQ(Workshop().CurrentTutor->Mode, TUTOR_RESULTS);
    EXPECT_EQ(screen.shown().last().inputs.value(QStringLiteral("tutor")).toBool(), true);
    StartupNextStep(9); // the window closes and hands over the step
    tick();
    EXPECT_TRUE(Workshop().TutorRunning); // still there: the step waits for the window to go
    EXPECT_EQ(Workshop().CurrentTutor->Mode, TUTOR_RESULTS);

    bar.openWindows.remove(9);
    screen.expect(kAssistantDialog, completed("task", QStringLiteral("Numbers")), Reply{REPLY_YES, {}})
        .expect(kShortAnswerDialog, QStringLiteral("Capital of France?"), answered(RESPONSE_SKIP, 0, QString()))
        .expect(kProgressReportDialog, QStringLiteral("Text"), Reply{1, {{QStringLiteral("closed"), true}}})
        .expect(kAssistantDialog, kSyllabusDone, Reply{REPLY_CANCEL, {}});
    tick();
    EXPECT_FALSE(Workshop().TutorRunning);
    EXPECT_TRUE(taskDone(101));
    EXPECT_EQ(journalRow(QStringLiteral("SELECT Score FROM Task WHERE ID = 100")).value(QStringLiteral("Score")).toInt(), 100);
}

TEST_P(TutorSessionTest, AMissingLearningFileIsPassedOver)
{
    preferences(false, true, false, false);
    bar.learningFilesExist = false;
    screen.expectMessage(QStringLiteral("Unable to find the learning file.  Proceeding with the next task."))
        .expectMessage(QStringLiteral("Unable to find the learning file.  Proceeding with the next task."));
    // Both tasks are left to do: no word of a finished syllabus.
    EXPECT_FALSE(start({{OBJ_TASK, 100}, {OBJ_TASK, 102}}));
    EXPECT_FALSE(taskDone(100));
    EXPECT_FALSE(taskDone(102));
    EXPECT_FALSE(Workshop().TutorRunning);
}

TEST_P(TutorSessionTest, MarkAsSkippedDuringALab)
{
    preferences(false, true, true, false);
    ASSERT_TRUE(start({{OBJ_TASK, 101}, {OBJ_TASK, 102}}));
    EXPECT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB);
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("ab/Task002"))).exists()); // the lab directory was made
    screen.expect(kAssistantDialog, completed("task", QStringLiteral("Text")), Reply{REPLY_YES, {}});
    StartupSkipTask();
    const QVariantMap task = journalRow(QStringLiteral("SELECT * FROM Task WHERE ID = 101"));
    EXPECT_EQ(task.value(QStringLiteral("Done")).toInt(), -1);
    EXPECT_EQ(task.value(QStringLiteral("TaskSkipped")).toInt(), -1);
    EXPECT_EQ(Workshop().CurrentTutor->CurrentTask()->ID, 102);
    EXPECT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB);

    // Mark As Done ends the lab; the post-test has no questions: the task is done.
    screen.expect(kAssistantDialog, kSyllabusDone, Reply{REPLY_CANCEL, {}});
    markAsDone();
    EXPECT_FALSE(bar.topMost);
    EXPECT_FALSE(Globals().labRunning);
    EXPECT_TRUE(taskDone(102));
}

TEST_P(TutorSessionTest, OperationsThatNeedTheTutorStoppedAskFirst)
{
    const QString question = QStringLiteral("You will need to quit the current tutor session to perform this operation.  Proceed?");
    EXPECT_TRUE(StartupConfirmStopTutor()); // no session: nothing to ask
    preferences(false, true, false, false);
    ASSERT_TRUE(start({{OBJ_TASK, 100}}));
    screen.expectMessage(question, MsgBox::No);
    EXPECT_FALSE(StartupConfirmStopTutor());
    EXPECT_TRUE(Workshop().TutorRunning);
    EXPECT_EQ(screen.shown().last().buttons, MsgBox::YesNo | MsgBox::DefaultButton2);
    screen.expectMessage(question, MsgBox::Yes);
    EXPECT_TRUE(StartupConfirmStopTutor());
    EXPECT_FALSE(Workshop().TutorRunning);
    EXPECT_FALSE(Globals().labRunning);
    EXPECT_FALSE(taskDone(100)); // stopping mid-lab finishes nothing
}

// A pretest answered, then a lab that cannot start: the student is told the next task
// follows, and it does; the failed task stays to do.
TEST_P(TutorSessionTest, ALabThatCannotStartAfterThePretestMovesOn)
{
    preferences(true, true, false, false);
    bar.learningFilesExist = false;
    const QString noLearningFile = QStringLiteral("Unable to find the learning file.  Proceeding with the next task.");
    screen.expect(kAssistantDialog, kPretestOffer + QStringLiteral("Numbers"), Reply{REPLY_OK, {}});
    for (int q = 0; q < 3; ++q)
        screen.expect(kTrueFalseDialog, QStringLiteral("Question %1?").arg(q + 1), answered(RESPONSE_UNSURE, 1));
    screen.expectMessage(noLearningFile)
        .expect(kAssistantDialog, kPretestOffer + QStringLiteral("Dates"), Reply{REPLY_OK, {}})
        .expectMessage(noLearningFile); // tasks left to do: the syllabus is not finished
    ASSERT_TRUE(start({{OBJ_TASK, 100}, {OBJ_TASK, 102}}));
    tick();
    screen.verify();
    EXPECT_FALSE(Workshop().TutorRunning);
    EXPECT_EQ(answerRows("PreAnswers", 100), 3);
    EXPECT_FALSE(taskDone(100));
    EXPECT_FALSE(taskDone(102));
}

// After Yes to a completion, tasks that cannot start are passed over without the same
// congratulation coming back before each of them.
TEST_P(TutorSessionTest, ACompletionIsCongratulatedOnceWhenTheNextTasksCannotStart)
{
    preferences(true, true, false, false);
    bar.learningFilesExist = false;
    const QString noLearningFile = QStringLiteral("Unable to find the learning file.  Proceeding with the next task.");
    // Task 100 is tested out of; the labs of 102 and 110 cannot start.
    screen.expect(kAssistantDialog, kPretestOffer + QStringLiteral("Numbers"), Reply{REPLY_OK, {}});
    for (int q = 0; q < 3; ++q)
        screen.expect(kTrueFalseDialog, QStringLiteral("Question %1?").arg(q + 1), answered(RESPONSE_SURE, 1));
    screen.expect(kAssistantDialog, kTestOut, Reply{REPLY_YES, {}})
        .expect(kAssistantDialog, completed("task", QStringLiteral("Numbers")), Reply{REPLY_YES, {}})
        .expect(kAssistantDialog, kPretestOffer + QStringLiteral("Dates"), Reply{REPLY_OK, {}})
        .expectMessage(noLearningFile)
        .expect(kAssistantDialog, kPretestOffer + QStringLiteral("Bold"), Reply{REPLY_OK, {}})
        .expectMessage(noLearningFile); // tasks left to do: the syllabus is not finished
    ASSERT_TRUE(start({{OBJ_TASK, 100}, {OBJ_TASK, 102}, {OBJ_TASK, 110}}));
    tick();
    screen.verify();
    EXPECT_FALSE(Workshop().TutorRunning);
    EXPECT_TRUE(taskDone(100));
    EXPECT_FALSE(taskDone(102));
    EXPECT_FALSE(taskDone(110));
}

// Mark As Skipped while the results window is up: the window goes without a step of
// its own, the finished task keeps its date and the congratulation it posted, and a
// report the student opened from the menu is left alone.
TEST_P(TutorSessionTest, SkippingWhileTheResultsAreUp)
{
    // The post-test of task 100 finishes skill 10 (its other tasks are done).
    ASSERT_TRUE(DBExecute(course().DB(), QStringLiteral("UPDATE Task SET Done = -1 WHERE ID IN (101, 102)")));
    preferences(false, false, true, true);
    for (int q = 0; q < 3; ++q)
        screen.expect(kTrueFalseDialog, QStringLiteral("Question %1?").arg(q + 1), answered(RESPONSE_SURE, 1));
    screen.expect(kProgressReportDialog, QStringLiteral("Numbers"), Reply{1, {{QStringLiteral("window"), 9}}});
    bar.openWindows.insert(9);
    ASSERT_TRUE(start({{OBJ_TASK, 100}, {OBJ_TASK, 110}}));
    tick();
    ASSERT_EQ(Workshop().CurrentTutor->Mode, TUTOR_RESULTS);
    const QString doneDate = journalRow(QStringLiteral("SELECT DoneDate FROM Task WHERE ID = 100")).value(QStringLiteral("DoneDate")).toString();

    screen.expect(kProgressReportDialog, QStringLiteral("Cells"), Reply{1, {{QStringLiteral("window"), 77}}});
    bar.openWindows.insert(77);
    ASSERT_TRUE(DialogsProgressReport(course().GetObject(OBJ_GOAL, 1), false));

    // The student closes the results and, before the step comes, presses Mark As Skipped.
    clock.advance(3 * 24 * 3600 * 1000LL);
    StartupNextStep(9);
    screen.expect(kAssistantDialog, completed("skill", QStringLiteral("Typing")), Reply{REPLY_YES, {}})
        .expect(kAssistantDialog, kSyllabusDone, Reply{REPLY_CANCEL, {}});
    StartupSkipTask();
    screen.verify();
    EXPECT_EQ(bar.closedWindows, QList<quint32>({9}));
    EXPECT_TRUE(bar.openWindows.contains(77));
    const QVariantMap numbers = journalRow(QStringLiteral("SELECT * FROM Task WHERE ID = 100"));
    EXPECT_EQ(numbers.value(QStringLiteral("DoneDate")).toString(), doneDate);
    EXPECT_EQ(numbers.value(QStringLiteral("TaskSkipped")).toInt(), 0);
    EXPECT_TRUE(taskDone(110));
    EXPECT_FALSE(Workshop().TutorRunning);
}

// The journal refuses to record a completion (a full disk, a share gone): the session
// stops with the student told so, never with a congratulation, and the task stays to do
// in the journal and on screen. The same whether the post-test ends, the task is skipped
// or the student tests out of it.
TEST_P(TutorSessionTest, ACompletionTheJournalRefusesStopsTheSession)
{
    RefuseUpdates(*course().DB(), QStringLiteral("Task"), QStringLiteral("Done"), QStringLiteral("NEW.Done <> 0"));
    const QString notSaved = QStringLiteral("Your progress in task Numbers could not be saved in your journal.  The tutor session "
                                            "stops here; the task is still to do.");
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"end of the post-test",
         [&] {
             preferences(false, false, false, false);
             screen.expectMessage(notSaved);
             EXPECT_FALSE(start({{OBJ_TASK, 100}, {OBJ_TASK, 102}}));
         }},
        {"Mark As Skipped in the lab",
         [&] {
             preferences(false, true, false, false);
             ASSERT_TRUE(start({{OBJ_TASK, 100}, {OBJ_TASK, 102}}));
             ASSERT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB);
             screen.expectMessage(notSaved);
             StartupSkipTask();
         }},
        {"testing out",
         [&] {
             preferences(true, true, true, false);
             student().PassingScore = 100;
             screen.expect(kAssistantDialog, kPretestOffer + QStringLiteral("Numbers"), Reply{REPLY_OK, {}});
             for (int q = 0; q < 3; ++q)
                 screen.expect(kTrueFalseDialog, QStringLiteral("Question %1?").arg(q + 1), answered(RESPONSE_SURE, 1));
             screen.expect(kAssistantDialog, kTestOut, Reply{REPLY_YES, {}}).expectMessage(notSaved);
             ASSERT_TRUE(start({{OBJ_TASK, 100}, {OBJ_TASK, 102}}));
             tick();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        screen.verify();
        EXPECT_FALSE(Workshop().TutorRunning);
        EXPECT_FALSE(taskDone(100));
        EXPECT_FALSE(course().GetObject(OBJ_TASK, 100)->Done());
        EXPECT_EQ(answerRows("Answers", 100), 0);
        StartupStopTutor();
    }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, TutorSessionTest, BothEngines(), TestEngineName);

// A session in centre mode whose server goes away: the test's centre is a database of
// its own on the test server, so ending every connection to it is a restart of the
// server as this seat sees it, and leaves other tests alone.
class LostServerTest : public TutorSessionFixture {
protected:
    TestEngine engine() const override { return TestEngine::Server; }
    void SetUp() override
    {
        TutorSessionFixture::SetUp();
        EngineError error;
        admin = Database::openOnServer(TestServerConnection(), QStringLiteral("public"), false, error);
        ASSERT_TRUE(admin) << error.detail.toStdString();
        centreName = centreDatabase();
        ASSERT_FALSE(centreName.isEmpty());
    }
    void TearDown() override
    {
        allowConnections(true);
        TutorSessionFixture::TearDown();
    }
    QString centreDatabase()
    {
        std::unique_ptr<Recordset> rs;
        EXPECT_TRUE(DBOpenRecordset(course().DB(), QStringLiteral("SELECT current_database() AS Name"), rs));
        return rs ? DBGetText(rs.get(), QStringLiteral("Name")) : QString();
    }
    // Every connection to the centre ends, this seat's login among them, as when its
    // server restarts; the ends are waited for.
    void restartCentre()
    {
        std::unique_ptr<Recordset> rs;
        ASSERT_TRUE(DBOpenRecordset(admin.get(),
                                    QStringLiteral("SELECT count(pg_terminate_backend(pid, 10000)) AS Ended FROM pg_stat_activity "
                                                   "WHERE datname = ?1 AND pid <> pg_backend_pid()"),
                                    rs, {}, {centreName}));
        EXPECT_GE(DBGetLong(rs.get(), QStringLiteral("Ended")), 2) << "the seat's journal and its login";
    }
    void allowConnections(bool allow)
    {
        if (admin)
            mustExecute(*admin, QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2").arg(centreName).arg(allow ? 1 : 0));
    }
    QString journalSchema() const
    {
        return DatabaseLocation::Of(UtilsJoinPath(dir.file(QStringLiteral("ab")), QStringLiteral("Journal.mdb"))).schema();
    }
    // Every answer of task 100 and how often it is stored; the task's and its skill's marks.
    QString journalState()
    {
        QStringList parts;
        for (const QVariantMap& row : rowsOf(course(), QStringLiteral("SELECT ID, COUNT(*) AS Times FROM Answers "
                                                                      "WHERE TaskID = 100 GROUP BY ID ORDER BY ID")))
            parts.append(QStringLiteral("%1x%2").arg(row.value(QStringLiteral("ID")).toInt()).arg(row.value(QStringLiteral("Times")).toInt()));
        parts.append(QStringLiteral("done=%1").arg(taskDone(100)));
        parts.append(QStringLiteral("skill=%1").arg(journalRow(QStringLiteral("SELECT TasksDone FROM Skill WHERE ID = 10"))
                                                        .value(QStringLiteral("TasksDone"))
                                                        .toInt()));
        return parts.join(QLatin1Char(' '));
    }

    std::unique_ptr<Database> admin;
    QString centreName;
    std::unique_ptr<ServerLock> otherSeat;
};

const QString kLost = QStringLiteral("The connection to the training centre's server was lost.  Nothing you have done is lost: "
                                     "check the network, then choose Retry to go on.");
const QString kTakenMeanwhile = QStringLiteral("While the connection to the training centre's server was lost, the student was "
                                               "logged in to another Corvantis Workshop.  Work here stops; log the student out "
                                               "there to go on here.");

// The post-test's three answers and the task's completion are the session's units of
// work; wherever the server goes away, Retry once it is back carries the session on with
// each unit stored exactly once, and a unit not carried on is not stored at all.
TEST_F(LostServerTest, RetryCarriesTheSessionOnWithEveryStepStoredOnce)
{
    preferences(false, false, true, false);
    const QString notSaved = QStringLiteral("Your progress in task Numbers could not be saved in your journal.  The tutor session "
                                            "stops here; the task is still to do.");
    struct Case {
        const char* name;
        std::function<void()> script; // the prompts, from the second question on
        const char* journal;
        bool sessionGoesOn;
    };
    const Case cases[] = {
        {"the seat's connection ends inside the task's completion",
         [&] {
             // The server ends the connection half-way through the unit's writes, once.
             mustExecute(*course().DB(),
                         QStringLiteral("CREATE SEQUENCE CutOnce; "
                                        "CREATE FUNCTION cut_connection() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                                        "IF nextval('CutOnce') = 1 THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; "
                                        "RETURN NEW; END$$; "
                                        "CREATE TRIGGER CutConnection BEFORE UPDATE OF Done ON Task FOR EACH ROW "
                                        "EXECUTE FUNCTION cut_connection()"));
             screen.expect(kTrueFalseDialog, QStringLiteral("Question 2?"), answered(RESPONSE_SURE, 1))
                 .expect(kTrueFalseDialog, QStringLiteral("Question 3?"), answered(RESPONSE_UNSURE, 1))
                 .expectMessage(kLost, MsgBox::Retry)
                 .expect(kAssistantDialog, kSyllabusDone, Reply{REPLY_CANCEL, {}});
         },
         "1001x1 1002x1 1003x1 done=1 skill=1", true},
        {"the server restarts while a question is up, and is back at the second Retry",
         [&] {
             screen.expect(kTrueFalseDialog, QStringLiteral("Question 2?"), answered(RESPONSE_SURE, 1))
                 .meanwhile([&] {
                     allowConnections(false);
                     restartCentre();
                 })
                 .expectMessage(kLost, MsgBox::Retry)
                 .expectMessage(kLost, MsgBox::Retry)
                 .meanwhile([&] { allowConnections(true); })
                 .expect(kTrueFalseDialog, QStringLiteral("Question 3?"), answered(RESPONSE_UNSURE, 1))
                 .expect(kAssistantDialog, kSyllabusDone, Reply{REPLY_CANCEL, {}});
         },
         "1001x1 1002x1 1003x1 done=1 skill=1", true},
        {"the student cancels",
         [&] {
             screen.expect(kTrueFalseDialog, QStringLiteral("Question 2?"), answered(RESPONSE_SURE, 1))
                 .meanwhile([&] { restartCentre(); })
                 .expectMessage(kLost, MsgBox::Cancel)
                 .expectMessage(notSaved);
         },
         "1001x1 done=0 skill=0", false},
        {"another seat logs the student in while the server is away",
         [&] {
             screen.expect(kTrueFalseDialog, QStringLiteral("Question 2?"), answered(RESPONSE_SURE, 1))
                 .meanwhile([&] {
                     restartCentre();
                     ServerLock::Outcome outcome = ServerLock::Outcome::Failed;
                     EngineError error;
                     otherSeat = ServerLock::Take(centre->connection(), journalSchema(), outcome, error);
                     ASSERT_EQ(outcome, ServerLock::Outcome::Taken) << error.detail.toStdString();
                 })
                 .expectMessage(kLost, MsgBox::Retry)
                 .expectMessage(kTakenMeanwhile)
                 .expectMessage(notSaved);
         },
         "1001x1 done=0 skill=0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen.expect(kTrueFalseDialog, QStringLiteral("Question 1?"), answered(RESPONSE_SURE, 1));
        c.script();
        start({{OBJ_TASK, 100}});
        tick();
        screen.verify();
        EXPECT_FALSE(Workshop().TutorRunning);
        EXPECT_EQ(course().GetObject(OBJ_TASK, 100)->Done(), c.sessionGoesOn);
        StartupStopTutor();
        // A session that stopped left its connection lost: the journal is read anew.
        EXPECT_EQ(course().DB()->connectionLost(), !c.sessionGoesOn);
        EngineError error;
        if (course().DB()->connectionLost()) {
            ASSERT_TRUE(course().DB()->reconnect(error)) << error.detail.toStdString();
        }
        EXPECT_EQ(journalState(), QString::fromLatin1(c.journal));

        // The next case starts from a task to do, on a connection of its own.
        otherSeat.reset();
        ASSERT_EQ(ServerLock::KeepAll(error), ServerLock::Outcome::Taken) << error.detail.toStdString();
        mustExecute(*course().DB(), QStringLiteral("DROP TRIGGER IF EXISTS CutConnection ON Task"));
        mustExecute(*course().DB(), QStringLiteral("UPDATE Task SET Done = 0, Answered = 0, Correct = 0, Sure = 0, Score = 0"));
        mustExecute(*course().DB(), QStringLiteral("UPDATE Skill SET Done = 0, TasksDone = 0"));
        mustExecute(*course().DB(), QStringLiteral("UPDATE Goal SET Done = 0, TasksDone = 0"));
        mustExecute(*course().DB(), QStringLiteral("UPDATE Course SET Done = 0, TasksDone = 0"));
        mustExecute(*course().DB(), QStringLiteral("DELETE FROM Answers"));
        for (const qint16 type : {OBJ_TASK, OBJ_SKILL, OBJ_GOAL}) {
            TreeObject* object = course().GetObject(type, type == OBJ_TASK ? 100 : type == OBJ_SKILL ? 10 : 1);
            object->InitDone(false, QString());
            object->SetTasksDone(0);
        }
        course().InitDone(false, QString());
        course().SetTasksDone(0);
    }
}

// The server lost as a pretest begins and the student cancels the Retry: the pretest is
// not counted as done, no lab starts, and the task stays to do for the next session.
TEST_F(LostServerTest, CancelAtThePretestsStartKeepsThePretestToDo)
{
    preferences(true, true, true, false);
    screen.expect(kAssistantDialog, kPretestOffer + QStringLiteral("Numbers"), Reply{REPLY_OK, {}})
        .meanwhile([&] { restartCentre(); })
        .expectMessage(kLost, MsgBox::Cancel)
        .expectMessage(QStringLiteral("The questions of task Numbers could not be read from the course.  The tutor session stops "
                                      "here; the task is still to do."));
    start({{OBJ_TASK, 100}});
    tick();
    screen.verify();
    EXPECT_FALSE(Workshop().TutorRunning);
    EXPECT_FALSE(Globals().labRunning);
    EXPECT_FALSE(course().GetObject(OBJ_TASK, 100)->Done());
    StartupStopTutor();
}

// The student's own syllabi are units of their own too: a save cut off half-way through
// its rows, or a delete after the server went, is stored whole and once on Retry.
TEST_F(LostServerTest, ASyllabusSavedOrDeletedWhileTheServerIsAwayIsStoredWholeOnRetry)
{
    const auto stored = [&](qint32 id) {
        return rowsOf(course(), QStringLiteral("SELECT (SELECT COUNT(*) FROM Syllabus WHERE ID = %1) AS Records, "
                                               "(SELECT COUNT(*) FROM ToDo WHERE SyllabusID = %1) AS Rows")
                                    .arg(id))
            .value(0);
    };
    mustExecute(*course().DB(),
                QStringLiteral("CREATE SEQUENCE CutOnce; "
                               "CREATE FUNCTION cut_connection() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                               "IF nextval('CutOnce') = 2 THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; "
                               "RETURN NEW; END$$; "
                               "CREATE TRIGGER CutConnection BEFORE INSERT ON ToDo FOR EACH ROW EXECUTE FUNCTION cut_connection()"));
    Syllabus mine(&course());
    mine.ID = Syllabus::NewID;
    mine.Name = QStringLiteral("Typing, then sums");
    for (const auto& [type, id] : {std::pair{OBJ_SKILL, 10}, std::pair{OBJ_TASK, 200}})
        mine.List.append(course().GetObject(type, id));
    screen.expectMessage(kLost, MsgBox::Retry);
    ASSERT_TRUE(mine.Save());
    screen.verify();
    ASSERT_GT(mine.ID, 0);
    EXPECT_EQ(stored(mine.ID).value(QStringLiteral("Records")).toInt(), 1);
    EXPECT_EQ(stored(mine.ID).value(QStringLiteral("Rows")).toInt(), 2);
    EXPECT_EQ(rowsOf(course(), QStringLiteral("SELECT COUNT(*) AS N FROM Syllabus")).value(0).value(QStringLiteral("N")).toInt(), 1)
        << "the record of the attempt cut off went with it";

    restartCentre();
    screen.expectMessage(kLost, MsgBox::Retry);
    ASSERT_TRUE(SyllabusDelete(&course(), mine.ID));
    screen.verify();
    EXPECT_EQ(stored(mine.ID).value(QStringLiteral("Records")).toInt(), 0);
    EXPECT_EQ(stored(mine.ID).value(QStringLiteral("Rows")).toInt(), 0);
}

} // namespace
