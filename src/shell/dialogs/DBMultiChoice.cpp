/*
 * Makes the multiple-choice question on top of DBQuestion: one checkable lettered button per
 * choice beside a wrapping label, laid in a grid inside the answer area. The buttons act as one
 * group by hand: Choose keeps the pressed number in m_chosen, unchecks all the others and enables
 * Sure and Unsure only while a button is pressed. StoreAnswer passes that number, or -1 when
 * nothing is chosen, to QuestionAnswered, and IsRight compares it with the "answer" input.
 */
#include "shell/dialogs/DBMultiChoice.h"

#include "core/ErrorLog.h"
#include "tutor/QuestionExchange.h"
#include "tutor/TutorDialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DBMultiChoice::DBMultiChoice(const Prompt& prompt)
    : DBQuestion(prompt)
    , m_right(qint16(prompt.inputs.value(QStringLiteral("answer")).toInt()))
{
    setObjectName(kMultiChoiceDialog);
    QStringList choices = prompt.inputs.value(QStringLiteral("choices")).toStringList();
    // Extra choices are logged and dropped: eight choices keep the first six, A to F.
    if (choices.size() > MaxChoices) {
        UtilsDebugMessage(QStringLiteral("Too many choices for this question: %1").arg(choices.size()));
        choices = choices.mid(0, MaxChoices);
    }
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < choices.size(); ++i) {
        // The letter counts on from 'A': i = 2 gives "C".
        const QString letter(QChar(QLatin1Char('A').unicode() + i));
        auto* button = new QPushButton(letter, this);
        button->setObjectName(QStringLiteral("Answer%1").arg(i + 1));
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setFixedWidth(button->sizeHint().height() + 8);
        button->setAccessibleName(letter + QStringLiteral(": ") + choices[i]);
        auto* label = new QLabel(choices[i], this);
        label->setObjectName(QStringLiteral("Choice%1").arg(i + 1));
        label->setWordWrap(true);
        label->setBuddy(button);
        const int number = i + 1;
        // Choices are numbered from 1, so the "answer" input must count from 1 as well.
        connect(button, &QPushButton::clicked, this, [this, number](bool pressed) { Choose(number, pressed); });
        grid->addWidget(button, i, 0, Qt::AlignTop);
        grid->addWidget(label, i, 1, Qt::AlignVCenter);
        Answer.append(button);
        Choice.append(label);
    }
    AnswerArea()->addLayout(grid);
}

void DBMultiChoice::Choose(int number, bool pressed)
{
    // Pressing the checked button again unchecks it, clears the choice to -1 and disables Sure and
    // Unsure.
    m_chosen = pressed ? qint16(number) : qint16(-1);
    for (int i = 0; i < Answer.size(); ++i) {
        if (i + 1 != number)
            Answer[i]->setChecked(false);
    }
    EnableResponses(pressed);
}

void DBMultiChoice::StoreAnswer(int response)
{
    QuestionAnswered(response, m_chosen);
}

bool DBMultiChoice::IsRight() const
{
    return m_chosen == m_right;
}
