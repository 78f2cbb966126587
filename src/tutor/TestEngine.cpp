// The tutor's tests: a task's questions asked one window at a time, judged, recorded,
// and the decision at the end of a test.
#include "core/DBUtils.h"
#include "core/ErrorLog.h"
#include "core/Screen.h"
#include "course/Course.h"
#include "course/Task.h"
#include "students/ControlCenter.h"
#include "students/StartupPercent.h"
#include "students/StartupTutor.h"
#include "students/Student.h"
#include "students/Workshop.h"
#include "tutor/Assistant.h"
#include "tutor/QuestionExchange.h"
#include "tutor/Tutor.h"
#include "tutor/TutorDialogs.h"

#include <algorithm>

namespace {

// May be null: StartPretest then goes on as if OK was pressed, and FinishTest offers no test-out.
Assistant* assistant()
{
    return Workshop().CurrentAssistant.get();
}

// Used when a question has no annotation of its own. Example: multiple choice with right number 3
// gives "C"; true/false gives True only for 1.
QString annotationFor(qint16 type, qint16 correctNumber, const QString& correctText)
{
    QString answer;
    if (type == QUESTION_TRUE_FALSE)
        answer = correctNumber == 1 ? QStringLiteral("True") : QStringLiteral("False");
    else if (type == QUESTION_MULTI_CHOICE)
        answer = QChar(QLatin1Char('A').unicode() + correctNumber - 1);
    else
        answer = correctText;
    return QStringLiteral("The correct answer is \"") + answer + QStringLiteral("\".");
}

} // namespace

bool Tutor::OpenQuestions()
{
    // Only success leaves m_questionsOpen set, which NextQuestion and AnswerQuestion require.
    m_questionsOpen = DBOpenRecordset(course()->DB(),
                                      QStringLiteral("SELECT * FROM Question WHERE TaskID = %1 ORDER BY Number").arg(CurrentTask()->ID),
                                      m_questions);
    return m_questionsOpen;
}

void Tutor::CloseQuestions()
{
    m_questions.reset();
    m_questionsOpen = false;
}

bool Tutor::StartPretest()
{
    Mode = TUTOR_PRETEST;
    if (student()->PreTest) {
        const int reply = assistant() ? assistant()->Request(2008, CurrentTask()->Name) : REPLY_OK;
        if (reply != REPLY_SKIP_PRETEST) {
            // Questions that cannot be read are not a pretest done: the task stays to do.
            if (!OpenQuestions())
                return QuestionsUnreadable();
            m_shown = 0;
            // On false the cursor stays open at its end; StartPostTest finds it there and rewinds
            // or reopens it.
            if (NextQuestion())
                return true;
        }
    }
    // Pretests turned off for the student, a skipped pretest, or no question shown all lead
    // straight to the lab.
    return StartLab();
}

bool Tutor::StartPostTest()
{
    Mode = TUTOR_POSTTEST;
    Task* task = CurrentTask();
    if (student()->PostTest) {
        if (assistant())
            assistant()->message(1006, task->Name);
        // A cursor left open by this task's pretest serves again.
        if (m_questionsOpen) {
            // An empty set (at both ends at once) is closed; otherwise it is rewound and kept only
            // if its first row belongs to this task.
            if (m_questions->eof() && m_questions->bof())
                CloseQuestions();
            else if (!m_questions->moveFirst() || DBGetLong(m_questions.get(), QStringLiteral("TaskID")) != task->ID)
                CloseQuestions();
        }
        if (!m_questionsOpen && !OpenQuestions())
            return QuestionsUnreadable();
        m_shown = 0;
        if (NextQuestion())
            return true;
    }
    // No post-test, or none of its questions could be shown: the task is finished as done at once.
    bool testedOut = false;
    if (!FinishTest(false, testedOut, false))
        return false;
    return NextTask();
}

bool Tutor::NextQuestion()
{
    if (!m_questionsOpen) {
        UtilsDebugMessage(QStringLiteral("Don't have a set of questions."));
        return false;
    }
    Recordset* row = m_questions.get();
    // Starts at the current row, so the caller places the cursor; on true it stays on the shown
    // row, which AnswerQuestion steps past.
    for (; !row->eof(); row->moveNext()) {
        m_questionId = DBGetLong(row, QStringLiteral("ID"));
        m_questionType = qint16(DBGetLong(row, QStringLiteral("Type")));
        m_correctNumber = qint16(DBGetLong(row, QStringLiteral("AnswerInt")));
        m_correctText = DBGetText(row, QStringLiteral("AnswerText"));
        const QString name = DBGetText(row, QStringLiteral("Name"));
        const QString question = DBGetText(row, QStringLiteral("Question"));
        const QString annotation = DBGetText(row, QStringLiteral("Annotation"));
        const QString initial = DBGetText(row, QStringLiteral("InitAnswer"));
        // Counted before the checks below, so a row passed over still takes a number in the
        // position text.
        ++m_shown;
        // A short answer's choices are the further answers it accepts.
        QStringList choices;
        // A question whose choices cannot be read is passed over, as is one ShowQuestion refuses.
        if ((m_questionType == QUESTION_MULTI_CHOICE || m_questionType == QUESTION_SHORT_ANSWER)
            && !LoadChoices(m_questionId, choices))
            continue;
        m_alsoAccepted = m_questionType == QUESTION_SHORT_ANSWER ? choices : QStringList();
        if (ShowQuestion(m_questionType, name, question, initial, Mode == TUTOR_PRETEST, m_correctText, m_correctNumber,
                         choices, annotation))
            return true;
    }
    return false;
}

bool Tutor::LoadChoices(qint32 questionId, QStringList& choices)
{
    std::unique_ptr<Recordset> rs;
    if (!DBOpenRecordset(course()->DB(), QStringLiteral("SELECT * FROM Choice WHERE QuestionID = %1 ORDER BY Number").arg(questionId), rs))
        return false;
    for (; !rs->eof(); rs->moveNext())
        choices.append(DBGetText(rs.get(), QStringLiteral("Value")));
    return true;
}

bool Tutor::ShowQuestion(qint16 type, const QString& name, const QString& question, const QString& initial, bool pretest,
                         const QString& correctText, qint16 correctNumber, const QStringList& choices,
                         const QString& annotation)
{
    // Only logged: the new window is shown anyway.
    if (m_dialogUp)
        UtilsDebugMessage(QStringLiteral("Another tutor dialog should not already be up."));
    if (type < QUESTION_TRUE_FALSE || type > QUESTION_SHORT_ANSWER) {
        UtilsDebugMessage(QStringLiteral("Unknown question type: %1").arg(type));
        return false;
    }
    QuestionExchangeValues& exchange = QuestionExchange();
    exchange.name = name;
    exchange.question = question;
    exchange.annotation = annotation.isEmpty() ? annotationFor(type, correctNumber, correctText) : annotation;
    exchange.correctText = correctText;
    // Example: the second question of a task with NumQuestions 5 shows " (2 of 5)"; the total is
    // the task's count, not the rows read.
    exchange.position = QStringLiteral(" (%1 of %2)").arg(m_shown).arg(CurrentTask()->NumQuestions);
    exchange.initialText = initial;
    exchange.answer = correctNumber;
    exchange.choices = choices;
    exchange.pretest = pretest;
    // Back to 2, loading, so a result left by the previous window is not read as this one's.
    exchange.dialogResult = 2;

    const QuestionWindow window = DialogsShowQuestion(type);
    if (!window.shown)
        return false;
    m_dialogUp = true;
    m_questionWindow = window.window;
    // A window already closed when DialogsShowQuestion returns leaves no window to track, and the
    // next startup step is queued.
    if (window.closed) {
        m_questionWindow = 0;
        StartupQueueNextStep();
    }
    return true;
}

// Right when the answer contains the right text or any further accepted text, ignoring case.
// Example: right text "budget", answer "My BUDGET plan" counts. Empty accepted texts are passed
// over, since an empty text is contained in every answer.
bool Tutor::IsSACorrect(const QString& correctAnswer, const QString& answer, const QStringList& alsoAccepted)
{
    if (answer.contains(correctAnswer, Qt::CaseInsensitive))
        return true;
    return std::any_of(alsoAccepted.begin(), alsoAccepted.end(),
                       [&](const QString& accepted) { return !accepted.isEmpty() && answer.contains(accepted, Qt::CaseInsensitive); });
}

// Called with the window's response while the cursor still stands on the question shown; any
// failed record ends the session through ProgressNotSaved.
bool Tutor::AnswerQuestion(qint32 questionId, qint16 response, qint16 type, qint16 answer, const QString& text)
{
    bool pretest = false;
    if (!m_questionsOpen) {
        UtilsDebugMessage(QStringLiteral("Don't have a pending question to answer."));
    } else if (m_questions->eof()) {
        UtilsDebugMessage(QStringLiteral("There is no current question."));
    } else {
        pretest = Mode == TUTOR_PRETEST;
        m_dialogUp = false;
        m_questionWindow = 0;
        bool known = true;
        bool right = false;
        // True/false and multiple choice compare the chosen number with the row's; an unknown type
        // is logged, not recorded, and the test moves on.
        if (type == QUESTION_TRUE_FALSE || type == QUESTION_MULTI_CHOICE)
            right = answer == m_correctNumber;
        else if (type == QUESTION_SHORT_ANSWER)
            right = IsSACorrect(m_correctText, text, m_alsoAccepted);
        else {
            UtilsDebugMessage(QStringLiteral("Unknown test type %1").arg(type));
            known = false;
        }
        if (known) {
            const bool skip = response == RESPONSE_SKIP || response == RESPONSE_SKIP_ALL;
            const bool sure = response == RESPONSE_SURE;
            const qint32 taskId = CurrentTask()->ID;
            // The window hands back both a number and a text, but only one of them is the
            // student's: the choice, or the typed answer. The other holds what the window
            // was given (the question's name, the right number) and is not an answer.
            const bool typed = type == QUESTION_SHORT_ANSWER;
            if (!course()->RecordAnswer(taskId, questionId, typed ? qint16(0) : answer, typed ? text : QString(), pretest,
                                        right, sure, skip))
                return ProgressNotSaved();
            if (response == RESPONSE_SKIP_ALL) {
                // Every remaining question is recorded as skipped, unsure and wrong, which leaves
                // the cursor at its end so the test finishes below.
                for (m_questions->moveNext(); !m_questions->eof(); m_questions->moveNext()) {
                    const qint32 remaining = DBGetLong(m_questions.get(), QStringLiteral("ID"));
                    if (!course()->RecordAnswer(taskId, remaining, 0, QString(), pretest, false, false, true))
                        return ProgressNotSaved();
                }
            }
        }
        // Steps past the question just answered unless skip-all already reached the end.
        if (!m_questions->eof())
            m_questions->moveNext();
        if (!m_questions->eof() && NextQuestion())
            return true;
    }

    // The end of the test; a pretest's cursor stays open for the post-test.
    if (!(pretest && student()->PostTest))
        CloseQuestions();
    bool testedOut = false;
    if (!FinishTest(pretest, testedOut, false))
        return false;
    // Testing out goes straight to the next task, past the lab and the post-test.
    if (pretest) {
        if (testedOut)
            return NextTask();
        if (StartLab())
            return true;
        // The lab could not be started (the student was told so): the next task is
        // tried, as when the task's start fails before any question.
        return Mode == TUTOR_LAB && NextTask();
    }
    // When results are shown, the next task is not started here.
    if (ShowTaskResults())
        return true;
    return NextTask();
}

// A post-test marks the task done, passing skip to TaskDone, and updates its map icon. A pretest
// only offers testing out: every question answered, every one right and the sure share at or above
// the student's passing score; questions > 0 keeps a task without questions from qualifying.
bool Tutor::FinishTest(bool pretest, bool& testedOut, bool skip)
{
    testedOut = false;
    Task* task = CurrentTask();
    if (!pretest) {
        if (!course()->TaskDone(task, skip))
            return ProgressNotSaved();
        if (ControlCenter* b = Workshop().appBar)
            b->UpdateMapIcon(task);
        return true;
    }
    Course::AnswerTally tally;
    // Unread answers only cost the offer to test out: the lab follows as usual.
    if (!course()->TallyAnswers(task, tally, true))
        return true;
    const qint16 questions = task->NumQuestions;
    const qint16 confidence = StartupPercent(questions, tally.sure);
    if (questions > 0 && tally.answered == questions && tally.correct == questions && confidence >= student()->PassingScore) {
        // Any reply but Yes, or no assistant, leaves testedOut false and the lab follows.
        if (assistant() && assistant()->Request(2001) == REPLY_YES) {
            if (!course()->TestOutOfTask(task))
                return ProgressNotSaved();
            testedOut = true;
            if (ControlCenter* b = Workshop().appBar)
                b->UpdateMapIcon(task);
        }
    }
    return true;
}

bool Tutor::QuestionsUnreadable()
{
    // This and ProgressNotSaved both set m_progressRefused and return false, so a caller ends the
    // session by returning their result.
    m_progressRefused = true;
    const Task* task = CurrentTask();
    UtilsMessage(QStringLiteral("The questions of task ") + (task ? task->Name : QString())
                 + QStringLiteral(" could not be read from the course.  The tutor session stops here; the task is still to do."));
    return false;
}

bool Tutor::ProgressNotSaved()
{
    m_progressRefused = true;
    const Task* task = CurrentTask();
    UtilsMessage(QStringLiteral("Your progress in task ") + (task ? task->Name : QString())
                 + QStringLiteral(" could not be saved in your journal.  The tutor session stops here; the task is still to do."));
    return false;
}
