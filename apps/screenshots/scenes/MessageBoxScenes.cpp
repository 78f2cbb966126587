#include "Scene.h"

#include "core/Globals.h"

#include <QMessageBox>

// The plain message box every Part's messages use, as a reference for the others.
CORVANTIS_SCENE(MessageBoxYesNo, "messagebox-yes-no")
{
    auto* box = new QMessageBox(QMessageBox::Question, Globals().appTitle,
                                QStringLiteral("You will need to quit the current tutor session to perform this operation.  Proceed?"),
                                QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::No);
    return box;
}
