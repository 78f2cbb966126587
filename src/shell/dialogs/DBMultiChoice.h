#pragma once

#include "shell/dialogs/DBQuestion.h"

class QLabel;
class QPushButton;

// A multiple-choice question: up to six choices, each a button A to F beside its text.
class DBMultiChoice final : public DBQuestion {
public:
    static constexpr int MaxChoices = 6;

    explicit DBMultiChoice(const Prompt& prompt);

    // Answer[i] and Choice[i] are choice i + 1.
    QList<QPushButton*> Answer;
    QList<QLabel*> Choice;

protected:
    void StoreAnswer(int response) override;
    bool IsRight() const override;

private:
    void Choose(int number, bool pressed);

    qint16 m_right = 0;
    qint16 m_chosen = -1;
};
