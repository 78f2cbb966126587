#pragma once

#include <QObject>

// Enter presses the button that has the focus, in every window, as it does in a dialog:
// Qt leaves Enter to the window's default button for tool buttons, for push buttons
// outside dialogs and for those made not to take it, so a keyboard user at the Control
// Center's Start Tutor pressed Enter and nothing happened. A push button that takes
// Enter itself keeps doing so. Installed once on the application.
class EnterKey : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
