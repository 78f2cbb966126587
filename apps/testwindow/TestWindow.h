#pragma once

#include <QMainWindow>

class QPlainTextEdit;

// A text area that saves to one file on Ctrl+S and asks before throwing typed text away.
class TestWindow final : public QMainWindow {
public:
    explicit TestWindow(const QString& fileName);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool save();

    QString m_fileName;
    QPlainTextEdit* m_text;
};
