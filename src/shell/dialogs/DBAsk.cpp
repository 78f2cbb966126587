/*
 * Asks for one line of text in a modal dialog. Open builds the dialog from a Prompt's title, text
 * and inputs, shows it through UtilsShowForm, and hands back the typed text only when the form
 * reports 1. OK_Click stores 1 in Globals().dialogResult before accepting; Cancel_Click only
 * rejects.
 */
#include "shell/dialogs/DBAsk.h"

#include "core/Globals.h"
#include "shell/ShowForm.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DBAsk::DBAsk(const QString& title, const QString& prompt, int maxLength, bool masked, const QString& text, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DBAsk"));
    setWindowTitle(title);

    // Windows line ends become plain newlines for the wrapped label; the accessible name keeps the
    // prompt as given.
    m_askLabel = new QLabel(QString(prompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    m_askLabel->setObjectName(QStringLiteral("AskLabel"));
    m_askLabel->setWordWrap(true);
    m_askValue = new QLineEdit(text, this);
    m_askValue->setObjectName(QStringLiteral("AskValue"));
    m_askValue->setAccessibleName(prompt);
    m_askLabel->setBuddy(m_askValue);
    // Zero or a negative limit leaves the line edit's own maximum in place.
    if (maxLength > 0)
        m_askValue->setMaxLength(maxLength);
    if (masked) {
        m_askValue->setEchoMode(QLineEdit::Password);
        m_askValue->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    } else {
        // A plain entry starts selected so that typing replaces the given text; a masked one does
        // not.
        m_askValue->selectAll();
    }

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel"));
    connect(ok, &QPushButton::clicked, this, &DBAsk::OK_Click);
    connect(cancel, &QPushButton::clicked, this, &DBAsk::Cancel_Click);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->addWidget(m_askLabel);
    layout->addSpacing(4);
    layout->addWidget(m_askValue);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    // 5160 twips wide as designed; the height follows the prompt.
    setFixedWidth(344);
    m_askValue->setFocus();
}

QString DBAsk::Text() const
{
    return m_askValue->text();
}

void DBAsk::OK_Click()
{
    Globals().dialogResult = 1;
    accept();
}

void DBAsk::Cancel_Click()
{
    reject();
}

Reply DBAsk::Open(const Prompt& prompt)
{
    // Missing inputs give 0, false and "" through QVariant's defaults: no length limit, unmasked,
    // empty.
    DBAsk window(prompt.title, prompt.text, prompt.inputs.value(QStringLiteral("maxLength")).toInt(),
                 prompt.inputs.value(QStringLiteral("masked")).toBool(), prompt.inputs.value(QStringLiteral("text")).toString());
    Reply reply{UtilsShowForm(&window, true), {}};
    // 1 is the value OK_Click stores; any other result returns no "text" output.
    if (reply.button == 1)
        reply.outputs.insert(QStringLiteral("text"), window.Text());
    return reply;
}
