#pragma once

#include <QObject>

// Where the focus is shows from the moment a window opens: styles draw the focus frame
// only once the keyboard has moved the focus in that window, so a keyboard user saw the
// first focus only after a Tab. Installed once on the application.
class FocusShown : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
