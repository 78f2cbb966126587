/*
 * Asks twice for a new journal password. One lambda builds both fields, so they share the length
 * limit, masking and width. accept() passes both texts, together with m_password, to
 * NewPasswordOK. If the check fails, both fields are cleared and focus returns to the first, and
 * the dialog stays open.
 */
#include "shell/students/DBNewPassword.h"

#include "students/StudentForms.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DBNewPassword::DBNewPassword(QWidget* parent)
    : FixedDialog(QStringLiteral("Set Password"), true, parent)
{
    setObjectName(QStringLiteral("DBNewPassword"));
    // The lambda captures this so that each field is parented to the dialog and freed with it.
    const auto masked = [this](const QString& name) {
        auto* field = new QLineEdit(this);
        field->setObjectName(name);
        field->setMaxLength(kPasswordLength);
        field->setEchoMode(QLineEdit::Password);
        field->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
        field->setMinimumWidth(pixelsX(2400));
        return field;
    };
    m_passwordField = masked(QStringLiteral("Password"));
    m_retypeField = masked(QStringLiteral("RetypePassword"));
    auto* passwordLabel = new QLabel(QStringLiteral("&Student Password:"), this);
    passwordLabel->setBuddy(m_passwordField);
    auto* retypeLabel = new QLabel(QStringLiteral("&Retype Password:"), this);
    retypeLabel->setBuddy(m_retypeField);
    m_passwordField->setAccessibleName(QStringLiteral("Student Password"));
    m_retypeField->setAccessibleName(QStringLiteral("Retype Password"));

    const auto [buttons, ok, cancel] = okCancelBox();

    auto* form = new QFormLayout;
    form->addRow(passwordLabel, m_passwordField);
    form->addRow(retypeLabel, m_retypeField);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The prompt line sits above the two fields, outside the form layout.
    layout->addWidget(new QLabel(QStringLiteral("Please enter a password for your journal."), this));
    layout->addLayout(form);
    layout->addWidget(buttons);
    setTabOrder(m_passwordField, m_retypeField);
    setTabOrder(m_retypeField, ok);
    setTabOrder(ok, cancel);
    m_passwordField->setFocus(Qt::OtherFocusReason);
}

void DBNewPassword::accept()
{
    // Both fields are cleared on failure, so the pair is typed afresh rather than fixing one of
    // two hidden entries.
    if (!NewPasswordOK(m_passwordField->text(), m_retypeField->text(), m_password)) {
        m_passwordField->clear();
        m_retypeField->clear();
        m_passwordField->setFocus(Qt::OtherFocusReason);
        return;
    }
    FixedDialog::accept();
}
