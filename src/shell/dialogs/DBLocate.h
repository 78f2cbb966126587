#pragma once

#include "core/Screen.h"

#include <QDialog>

class QLineEdit;

// Locate File: where a file the program could not find lies. "Browse..." picks a file
// and keeps its directory.
class DBLocate final : public QDialog {
public:
    DBLocate(const QString& prompt, const QString& location, const QString& file, int helpContext,
             QWidget* parent = nullptr);

    static Reply Open(const Prompt& prompt);

    QString Location() const;
    void Browse();

private:
    QLineEdit* m_location = nullptr;
    QString m_file;
};
