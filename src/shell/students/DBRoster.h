#pragma once

#include "shell/students/FixedDialog.h"

class QListWidget;

// Student Roster: the course's students by full name, and the buttons that log one
// in, add, edit or remove one.
class DBRoster final : public FixedDialog {
    Q_OBJECT
public:
    explicit DBRoster(QWidget* parent = nullptr);

    // Lists the roster again, keeping the selected name when it is still there.
    void fill();

private:
    // The selected entry's number on the roster; 0 (after a beep) when none is selected.
    int selectedNumber() const;

    QListWidget* m_students = nullptr;
};
