/*
 * A true/false question on DBQuestion with two checkable buttons, True as number 1 and False as 2,
 * that behave as a pair. The chosen number, or -1 when neither is pressed, decides whether the
 * responses are enabled. It is also what StoreAnswer records and what IsRight compares with the
 * "answer" input.
 */
#include "shell/dialogs/DBTrueFalse.h"

#include "tutor/QuestionExchange.h"
#include "tutor/TutorDialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

DBTrueFalse::DBTrueFalse(const Prompt& prompt)
    : DBQuestion(prompt)
    , m_right(qint16(prompt.inputs.value(QStringLiteral("answer")).toInt()))
{
    setObjectName(kTrueFalseDialog);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    const QStringList captions = {QStringLiteral("&True"), QStringLiteral("&False")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QPushButton(captions[i], this);
        button->setObjectName(QStringLiteral("Answer%1").arg(i));
        button->setCheckable(true);
        // Answers are not auto-default, so Enter never presses True or False.
        button->setAutoDefault(false);
        button->setMinimumWidth(96);
        const int number = i + 1;
        connect(button, &QPushButton::clicked, this, [this, number](bool pressed) { Choose(number, pressed); });
        row->addWidget(button);
        Answer.append(button);
    }
    row->addStretch(1);
    AnswerArea()->addLayout(row);
}

void DBTrueFalse::Choose(int number, bool pressed)
{
    // Clicking the pressed button again releases it, which gives -1 and disables the responses.
    m_chosen = pressed ? qint16(number) : qint16(-1);
    // The two buttons answer one question: pressing one releases the other.
    Answer[number == 1 ? 1 : 0]->setChecked(false);
    EnableResponses(pressed);
}

void DBTrueFalse::StoreAnswer(int response)
{
    QuestionAnswered(response, m_chosen);
}

bool DBTrueFalse::IsRight() const
{
    return m_chosen == m_right;
}
