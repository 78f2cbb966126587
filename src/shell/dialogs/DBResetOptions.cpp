/*
 * Offers three check boxes, preset from the prompt's "done", "answers" and "files" inputs, with OK
 * and Cancel stacked to their right. OK writes 1 into Globals().dialogResult before accepting,
 * while Cancel only rejects. Open shows the dialog modally and fills the Reply's outputs with the
 * three box states only when the shown result is 1. A cancelled or closed dialog therefore returns
 * no outputs.
 */
#include "shell/dialogs/DBResetOptions.h"

#include "core/Globals.h"
#include "shell/ShowForm.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

DBResetOptions::DBResetOptions(bool done, bool answers, bool files, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DBResetOptions"));
    setWindowTitle(QStringLiteral("Reset Options"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // Each box is parented to the dialog, so it is deleted with it; the object name lets other
    // code find the box.
    const auto box = [this](const QString& name, const QString& caption, bool ticked) {
        auto* check = new QCheckBox(caption, this);
        check->setObjectName(name);
        check->setChecked(ticked);
        return check;
    };
    ResetDone = box(QStringLiteral("ResetDone"), QStringLiteral("Mark As Not Done"), done);
    ResetAnswers = box(QStringLiteral("ResetAnswers"), QStringLiteral("Remove Answers"), answers);
    ResetFiles = box(QStringLiteral("ResetFiles"), QStringLiteral("Restore Lab Files"), files);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    // The 1 written here is the value Open tests before it reads the boxes.
    connect(ok, &QPushButton::clicked, this, [this] {
        Globals().dialogResult = 1;
        accept();
    });
    // Cancel leaves dialogResult as it was and only closes the dialog.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* checks = new QVBoxLayout;
    checks->setSpacing(8);
    checks->addWidget(ResetDone);
    checks->addWidget(ResetAnswers);
    checks->addWidget(ResetFiles);
    checks->addStretch(1);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 14, 14);
    layout->setSpacing(36);
    layout->addLayout(checks);
    layout->addLayout(buttons);
    // The window keeps the size of its layout's hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Focus starts on the first box, so Space toggles it at once.
    ResetDone->setFocus();
}

Reply DBResetOptions::Open(const Prompt& prompt)
{
    // A missing input is an invalid QVariant whose toBool is false, so that box starts clear.
    DBResetOptions window(prompt.inputs.value(QStringLiteral("done")).toBool(),
                          prompt.inputs.value(QStringLiteral("answers")).toBool(),
                          prompt.inputs.value(QStringLiteral("files")).toBool());
    Reply reply{UtilsShowForm(&window, true), {}};
    // The dialog is a local that is still alive here, so its boxes can be read after the modal
    // show has returned.
    if (reply.button == 1)
        reply.outputs = {{QStringLiteral("done"), window.ResetDone->isChecked()},
                         {QStringLiteral("answers"), window.ResetAnswers->isChecked()},
                         {QStringLiteral("files"), window.ResetFiles->isChecked()}};
    return reply;
}
