#pragma once

#include "core/Screen.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLayout;
class QPushButton;
class QVBoxLayout;

// What the three question windows share: the question's name and text, the response
// buttons Sure, Unsure, Skip and Skip All, and in a post-test the Show Answer box with
// the result and Continue. Not modal: the window writes the response into the question
// exchange itself and, once the student has closed it, hands the tutor's next step to
// the scheduler with its own handle. Closed by the program (the tutor skipping the
// task, the program ending), it asks for no step.
class DBQuestion : public QDialog {
public:
    // Shows `window` centred and gives the tutor the reply that it is up.
    static Reply Show(DBQuestion* window);

    // The response buttons OK(0) to OK(3).
    QList<QPushButton*> OK;
    QCheckBox* ShowAnswer = nullptr;
    QGroupBox* AnswerFrame = nullptr;
    QLabel* Result = nullptr;
    QPushButton* Done = nullptr;

    // The response as the buttons give it: 0 Sure, 1 Unsure, 2 Skip, 3 Skip All.
    void Respond(int index);

protected:
    explicit DBQuestion(const Prompt& prompt);

    // The controls of the answer go here, below the question text.
    QVBoxLayout* AnswerArea() const { return m_answerArea; }
    // Sure and Unsure follow whether there is an answer to be sure of.
    void EnableResponses(bool on);
    bool Pretest() const { return m_pretest; }

    // Hands the tutor the response with the student's answer.
    virtual void StoreAnswer(int response) = 0;
    virtual bool IsRight() const = 0;

    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    static void collectFocusable(QLayout* layout, QList<QWidget*>& widgets);
    void ShowResult(int index);
    void GrowOnScreen();

    QFrame* m_frame = nullptr;
    QVBoxLayout* m_answerArea = nullptr;
    QLabel* m_annotate = nullptr;
    QString m_annotation;
    bool m_pretest = false;
    bool m_showAnswer = false;
    bool m_changed = false;
    bool m_responded = false;
    bool m_closingByStudent = false;
    bool m_keyboardOrdered = false;
};
