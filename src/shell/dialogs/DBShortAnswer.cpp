#include "shell/dialogs/DBShortAnswer.h"

#include "tutor/QuestionExchange.h"
#include "tutor/Tutor.h"
#include "tutor/TutorDialogs.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DBShortAnswer::DBShortAnswer(const Prompt& prompt)
    : DBQuestion(prompt)
    , m_correctText(prompt.inputs.value(QStringLiteral("correctText")).toString())
    , m_alsoAccepted(prompt.inputs.value(QStringLiteral("choices")).toStringList())
{
    setObjectName(kShortAnswerDialog);
    Answer = new QLineEdit(prompt.inputs.value(QStringLiteral("initialText")).toString(), this);
    Answer->setObjectName(QStringLiteral("Answer"));
    Answer->setAccessibleName(QStringLiteral("Answer"));
    Answer->installEventFilter(this);
    AnswerArea()->addWidget(Answer);
    Answer->setFocus();
}

bool DBShortAnswer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Answer && event->type() == QEvent::KeyPress && !OK[0]->isEnabled() && !m_answered) {
        // Keys that leave the box or press a button are no answer: Enter on the proposed
        // text must not make it the student's.
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool leaves = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Tab
                            || key == Qt::Key_Backtab || key == Qt::Key_F1;
        if (!leaves)
            EnableResponses(true);
    }
    return DBQuestion::eventFilter(watched, event);
}

void DBShortAnswer::StoreAnswer(int response)
{
    QuestionAnsweredText(response, Answer->text());
    m_answered = true;
}

bool DBShortAnswer::IsRight() const
{
    return Tutor::IsSACorrect(m_correctText, Answer->text(), m_alsoAccepted);
}
