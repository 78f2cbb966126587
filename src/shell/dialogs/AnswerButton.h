#pragma once

#include <QPushButton>

// One answer of a question: a button that stays pressed, one answer at a time. A screen
// reader is told it is a radio button (one of which is chosen), not a check box, named
// by the answer's text.
class AnswerButton : public QPushButton {
    Q_OBJECT
public:
    explicit AnswerButton(const QString& text, QWidget* parent = nullptr);
};
