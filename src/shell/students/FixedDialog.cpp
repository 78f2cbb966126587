#include "shell/students/FixedDialog.h"

#include "core/Globals.h"

#include <QApplication>

FixedDialog::FixedDialog(const QString& caption, bool closeBox, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    setWindowTitle(caption);
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (closeBox)
        flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setSizeGripEnabled(false);
}

void FixedDialog::accept()
{
    Globals().dialogResult = 1;
    QDialog::accept();
}

int FixedDialog::pixelsX(int twips)
{
    const int perPixel = Globals().twipsPerPixelX;
    return twips / (perPixel > 0 ? perPixel : 15);
}

int FixedDialog::pixelsY(int twips)
{
    const int perPixel = Globals().twipsPerPixelY;
    return twips / (perPixel > 0 ? perPixel : 15);
}
