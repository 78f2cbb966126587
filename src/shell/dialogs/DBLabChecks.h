#pragma once

#include "core/Screen.h"

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

// What a lab's checks found wrong with the student's saved work: one line per failed
// check. The student goes back to the lab (the default, and Escape) or, when the course
// lets the checks be passed over, marks the task done anyway (dialog result 1).
class DBLabChecks final : public QDialog {
public:
    DBLabChecks(const QString& taskName, const QStringList& problems, bool mayMarkDone, QWidget* parent = nullptr);

    static Reply Open(const Prompt& prompt);

    QListWidget* Problems = nullptr;
    QPushButton* BackToLab = nullptr;
    QPushButton* MarkDone = nullptr; // nullptr when the checks must pass
};
