/*
 * A short-answer question built on DBQuestion, with a text box added to the base's answer area.
 * The base's response buttons are enabled by the first key pressed in that box. StoreAnswer passes
 * the typed text on through QuestionAnsweredText and marks the question answered. IsRight checks
 * the text against the expected text and the also-accepted choices through Tutor::IsSACorrect.
 */
#include "shell/dialogs/DBShortAnswer.h"

#include "tutor/QuestionExchange.h"
#include "tutor/Tutor.h"
#include "tutor/TutorDialogs.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

DBShortAnswer::DBShortAnswer(const Prompt& prompt)
    : DBQuestion(prompt)
    , m_correctText(prompt.inputs.value(QStringLiteral("correctText")).toString())
    , m_alsoAccepted(prompt.inputs.value(QStringLiteral("choices")).toStringList())
{
    setObjectName(kShortAnswerDialog);
    Answer = new QPlainTextEdit(prompt.inputs.value(QStringLiteral("initialText")).toString(), this);
    Answer->setObjectName(QStringLiteral("Answer"));
    Answer->setAccessibleName(QStringLiteral("Answer"));
    Answer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Answer->setTabChangesFocus(true);
    // The height is four lines of the font plus 12 pixels for frame and margins; a line spacing of
    // 16 gives 76.
    Answer->setFixedHeight(Answer->fontMetrics().lineSpacing() * 4 + 12);
    Answer->installEventFilter(this);
    AnswerArea()->addWidget(Answer);
    Answer->setFocus();
}

bool DBShortAnswer::eventFilter(QObject* watched, QEvent* event)
{
    // This enables the responses only while the first response button is still disabled and
    // nothing has been stored. The event still goes on to DBQuestion's filter afterwards.
    if (watched == Answer && event->type() == QEvent::KeyPress && !OK[0]->isEnabled() && !m_answered)
        EnableResponses(true);
    return DBQuestion::eventFilter(watched, event);
}

void DBShortAnswer::StoreAnswer(int response)
{
    QuestionAnsweredText(response, Answer->toPlainText());
    m_answered = true;
}

bool DBShortAnswer::IsRight() const
{
    return Tutor::IsSACorrect(m_correctText, Answer->toPlainText(), m_alsoAccepted);
}
