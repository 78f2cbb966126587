#pragma once

#include <QMainWindow>

class HelpBrowser;

// A help document in a window of its own, with Contents, Back, Forward and Close.
class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Opens `file` at topic `topic` (0: its contents); false when it cannot be read.
    bool open(const QString& file, int topic = 0);
    HelpBrowser* browser() const { return m_browser; }

private:
    void showTitle();

    HelpBrowser* m_browser;
};
