#pragma once

#include <QMainWindow>

class QLineEdit;
class QPlainTextEdit;

// A text area on one file: shows the file's text when it exists, saves on Ctrl+S, opens
// another file on Ctrl+O (its name typed into a line at the bottom, then Enter), quits
// on Ctrl+Q, and asks before throwing typed text away. Ctrl+F opens a Find window that
// is not modal and takes the focus, as some programs' dialogs do.
class TestWindow final : public QMainWindow {
public:
    explicit TestWindow(const QString& fileName);

    void load(const QString& fileName);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool save();

    QString m_fileName;
    QPlainTextEdit* m_text;
    // Typed into in the window itself, so that no second window has to take the focus.
    QLineEdit* m_openName;
};
