#pragma once

#include "core/Screen.h"

#include <QWidget>

class QLabel;
class QProgressBar;

// The small progress window of long operations: a step text over a percentage bar
// that never moves back nor past 100. One at a time, not modal.
class DBProgress final : public QWidget {
public:
    explicit DBProgress(const QString& title, QWidget* parent = nullptr);

    // The progress prompts: "show" opens the window (not while a modal dialog is up),
    // "step" updates it, "close" removes it; steps and close without a window do nothing.
    static Reply Open(const Prompt& prompt);
    // The window that is up, or nullptr.
    static DBProgress* Current();

    void Step(const QString& text, int percent);
    QString TaskText() const;
    int Percent() const;

private:
    QLabel* m_task = nullptr;
    QProgressBar* m_bar = nullptr;
};
