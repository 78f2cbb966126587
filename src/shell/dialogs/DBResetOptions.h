#pragma once

#include "core/Screen.h"

#include <QDialog>

class QCheckBox;

// Which parts of progress a reset takes back; the boxes come back only on OK.
class DBResetOptions final : public QDialog {
public:
    DBResetOptions(bool done, bool answers, bool files, QWidget* parent = nullptr);

    static Reply Open(const Prompt& prompt);

    QCheckBox* ResetDone = nullptr;
    QCheckBox* ResetAnswers = nullptr;
    QCheckBox* ResetFiles = nullptr;
};
