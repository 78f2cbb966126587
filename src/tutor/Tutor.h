#pragma once

#include "labs/LabCheck.h"
#include "labs/LabChecker.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>

class Course;
class Recordset;
class Student;
class Task;
class Platform;
class TreeObject;

constexpr qint16 TUTOR_IDLE = 0;
constexpr qint16 TUTOR_PRETEST = 1;
constexpr qint16 TUTOR_LAB = 2;
constexpr qint16 TUTOR_POSTTEST = 3;
constexpr qint16 TUTOR_RESULTS = 4;

// One tutor session: walks the current syllabus task by task through pretest, lab,
// post-test and results. No step blocks: each opens something and returns, and the
// next step comes through the scheduler (StartupNextStep) once that is over.
class Tutor {
public:
    Tutor();
    // Ending the session closes an open question and shuts every platform down.
    ~Tutor();
    Tutor(const Tutor&) = delete;
    Tutor& operator=(const Tutor&) = delete;

    qint16 Mode = TUTOR_IDLE;
    // The queue ran empty with every task of it done: the syllabus is finished.
    bool Done = false;

    bool Init(const QList<TreeObject*>& syllabus);
    bool NextStep();
    bool SkipTask();
    bool LabComplete();
    bool ResultsComplete();
    bool NextTask();
    bool StartLab();
    void ShowAnswer();
    void MinimizePlatforms(bool minimize);
    // Gives the keyboard focus back to the lab's program window once a window of the
    // workshop has gone, so that the student types into the lab again. False when no
    // lab runs, its window is gone or the student minimised it.
    bool FocusLab();

    // The response of the question window that closed; true when the session waits
    // for something again.
    bool AnswerQuestion(qint32 questionId, qint16 response, qint16 type, qint16 answer, const QString& text);
    // A short answer is right when it contains the right answer, or one of the others the
    // course accepts alike, in any letter case.
    static bool IsSACorrect(const QString& correctAnswer, const QString& answer, const QStringList& alsoAccepted = {});

    Task* CurrentTask() const;
    // The question window being shown (0 when none).
    quint32 OpenQuestionWindow() const { return m_questionWindow; }

private:
    bool FindNextTask();
    // Sends the save keys (with auto-save) and waits for the files the task's checks read.
    // False when a program could not be told to save; the student has been told.
    bool SaveLab();
    // Runs the task's checks and records the run. False when the student goes back to
    // the lab after checks failed.
    bool CheckLab();
    // With auto-save, sends each platform of the lab its save keys; false when they could
    // not reach one, the student told to try `button` again.
    bool SavePlatforms(const QString& button);
    // Hides the learning file and shuts the platforms down (saved before, when they are).
    bool EndLab();
    bool ShowTaskResults();
    void CloseQuestion();

    bool StartPretest();
    bool StartPostTest();
    bool NextQuestion();
    bool ShowQuestion(qint16 type, const QString& name, const QString& question, const QString& initial, bool pretest,
                      const QString& correctText, qint16 correctNumber, const QStringList& choices,
                      const QString& annotation);
    bool LoadChoices(qint32 questionId, QStringList& choices);
    // False when the task's completion could not be written: the session must stop
    // (the student has been told), whatever the queue holds.
    bool FinishTest(bool pretest, bool& testedOut, bool skip);
    // Tells the student that the journal refused this step's progress; false.
    bool ProgressNotSaved();
    // Tells the student that the task's questions could not be read (the server was
    // lost and not found again); false, and the session stops with the task still to do.
    bool QuestionsUnreadable();
    bool OpenQuestions();
    void CloseQuestions();

    Course* course() const;
    Student* student() const;

    QList<TreeObject*> m_queue;
    std::array<TreeObject*, 4> m_current{};

    std::unique_ptr<Recordset> m_questions;
    bool m_questionsOpen = false;
    qint16 m_shown = 0;
    qint32 m_questionId = 0;
    qint16 m_questionType = 0;
    qint16 m_correctNumber = 0;
    QString m_correctText;
    QStringList m_alsoAccepted; // a short answer's further right answers
    bool m_dialogUp = false;
    quint32 m_questionWindow = 0;
    // A task of this session could not be started and was left to do.
    bool m_passedOver = false;
    // The journal refused to record this session's progress: nothing more is started.
    bool m_progressRefused = false;
    // A lab under way is marked in the student's directory until it ends: a session
    // that crashed leaves the mark, and the next start offers to go back into that lab.
    static QString interruptedLabMark();
    void markLabUnderWay(qint32 taskId);
    // The task whose lab the last session left unfinished, when the student goes
    // straight back into it; 0 otherwise. The mark is gone either way.
    qint32 offerInterruptedLab();
    // Taken by NextTask: this task starts with its lab, without the pretest.
    qint32 m_resumeLab = 0;
    // The checks of the lab being ended.
    QList<LabCheck> m_checks;
    // The checked files as the lab started or was last checked: a file that differs
    // from it was saved by the student, and Mark As Done does not wait for its save.
    LabChecker::FileStates m_settledFiles;
};
