/*
 * Supplies the frame the student dialogs share: window flags for a fixed-size dialog, an accept()
 * that records success in the program-wide dialog result before closing, an OK/Cancel button box,
 * and twip-to-pixel conversion from the global twips-per-pixel values.
 */
#include "shell/students/FixedDialog.h"

#include "core/Globals.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

FixedDialog::FixedDialog(const QString& caption, bool closeBox, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    setWindowTitle(caption);
    // CustomizeWindowHint with only the title hint leaves out minimise and maximise; the close
    // button is added only when closeBox is true.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (closeBox)
        flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setSizeGripEnabled(false);
}

void FixedDialog::accept()
{
    // The result is set before QDialog::accept() ends the modal loop, so code reading it after the
    // dialog returns sees 1.
    Globals().dialogResult = 1;
    QDialog::accept();
}

FixedDialog::OkCancel FixedDialog::okCancelBox()
{
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("OK"));
    cancel->setObjectName(QStringLiteral("Cancel"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return {buttons, ok, cancel};
}

int FixedDialog::pixelsX(int twips)
{
    const int perPixel = Globals().twipsPerPixelX;
    // A non-positive twips-per-pixel value falls back to 15; the division truncates, so 1200 twips
    // gives 80 pixels and 1210 still gives 80.
    return twips / (perPixel > 0 ? perPixel : 15);
}

int FixedDialog::pixelsY(int twips)
{
    const int perPixel = Globals().twipsPerPixelY;
    return twips / (perPixel > 0 ? perPixel : 15);
}
