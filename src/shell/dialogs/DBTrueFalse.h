#pragma once

#include "shell/dialogs/DBQuestion.h"

class QPushButton;

// A true/false question: two buttons side by side, True (answer 1) and False (answer 2).
class DBTrueFalse final : public DBQuestion {
public:
    explicit DBTrueFalse(const Prompt& prompt);

    // Answer(0) means true, Answer(1) false.
    QList<QPushButton*> Answer;

protected:
    void StoreAnswer(int response) override;
    bool IsRight() const override;

private:
    void Choose(int number, bool pressed);

    qint16 m_right = 0;
    qint16 m_chosen = -1;
};
