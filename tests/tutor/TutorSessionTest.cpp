#include "course/CourseFixture.h"

#include "core/DBUtils.h"
#include "course/PendingRequest.h"
#include "course/Task.h"

#include <QDir>
#include <functional>
#include "students/StartupTutor.h"
#include "support/FakeControlCenter.h"
#include "support/TestDatabase.h"
#include "tutor/Assistant.h"
#include "tutor/QuestionExchange.h"
#include "tutor/Tutor.h"
#include "tutor/TutorDialogs.h"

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

} // namespace
