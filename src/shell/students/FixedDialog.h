#pragma once

#include <QDialog>

// The frame the student dialogs share: a fixed-size dialog without minimise and
// maximise boxes, laid out by its layout, whose OK leaves the program-wide dialog
// result 1 (anything else leaves it cancelled).
class FixedDialog : public QDialog {
    Q_OBJECT
public:
    // `closeBox` false: no close control in the title bar either.
    explicit FixedDialog(const QString& caption, bool closeBox = true, QWidget* parent = nullptr);

    void accept() override;

    // `twips` in pixels, across and down.
    static int pixelsX(int twips);
    static int pixelsY(int twips);
};
