#pragma once

#include "shell/dialogs/DBQuestion.h"

class QPlainTextEdit;

// A short-answer question: a text box for the typed answer. Sure and Unsure wait for
// the first key pressed in it, even when it starts with a text.
class DBShortAnswer final : public DBQuestion {
public:
    explicit DBShortAnswer(const Prompt& prompt);

    QPlainTextEdit* Answer = nullptr;

protected:
    void StoreAnswer(int response) override;
    bool IsRight() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_correctText;
    QStringList m_alsoAccepted;
    bool m_answered = false;
};
