/*
 * Asks for a student ID and a password, in two forms. The public form has mnemonics. The protected
 * start-up form has the application title as caption, plain labels and a picture, and it passes
 * false as FixedDialog's second argument. Both forms cap the field lengths, mask the password and
 * give each field an accessible name. The ID comes back as typed; the password comes back only
 * after LoginPassword has scrambled it.
 */
#include "shell/students/DBLoginStudent.h"

#include "core/Globals.h"
#include "shell/students/SelectOnFocus.h"
#include "shell/students/StudentPicture.h"
#include "students/StudentForms.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The public constructor always builds the ordinary form. Only derived classes can reach the
// start-up form.
DBLoginStudent::DBLoginStudent(const QString& studentId, QWidget* parent)
    : DBLoginStudent(studentId, false, parent)
{
}

DBLoginStudent::DBLoginStudent(const QString& studentId, bool atStartup, QWidget* parent)
    : FixedDialog(atStartup ? Globals().appTitle + QStringLiteral(" Login") : QStringLiteral("Login Student"), !atStartup,
                  parent)
{
    // The object name differs per form, so each form can be found by name on its own.
    setObjectName(atStartup ? QStringLiteral("DBStartupLoginStudent") : QStringLiteral("DBLoginStudent"));
    m_studentId = new QLineEdit(this);
    m_studentId->setObjectName(QStringLiteral("StudentID"));
    m_studentId->setMaxLength(kStudentIdLength);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Password"));
    m_password->setMaxLength(kPasswordLength);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    SelectOnFocus::install(m_studentId);
    SelectOnFocus::install(m_password);

    // The start-up dialog's labels carry no mnemonics; the fields keep their names for
    // screen readers either way.
    auto* idLabel = new QLabel(atStartup ? QStringLiteral("Student ID") : QStringLiteral("&Student ID:"), this);
    auto* passwordLabel = new QLabel(atStartup ? QStringLiteral("Password") : QStringLiteral("&Password:"), this);
    idLabel->setBuddy(m_studentId);
    passwordLabel->setBuddy(m_password);
    m_studentId->setAccessibleName(QStringLiteral("Student ID"));
    m_password->setAccessibleName(QStringLiteral("Password"));

    const auto [buttons, ok, cancel] = okCancelBox();

    auto* fields = new QFormLayout;
    fields->addRow(idLabel, m_studentId);
    fields->addRow(passwordLabel, m_password);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (atStartup) {
        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("Picture"));
        // The picture is as wide as pixelsX(4320) less 24 pixels and as tall as pixelsY(1200).
        picture->setPixmap(StudentPicture(pixelsX(4320) - 24, pixelsY(1200)));
        picture->setAccessibleName(QStringLiteral("Student picture"));
        layout->addWidget(picture);
    } else {
        // With no picture to widen the layout, the ID field gets a minimum width of its own
        // instead.
        m_studentId->setMinimumWidth(pixelsX(2700));
    }
    layout->addLayout(fields);
    layout->addWidget(buttons);
    setTabOrder(m_studentId, m_password);
    setTabOrder(m_password, ok);
    setTabOrder(ok, cancel);

    // The ID is filled in after the layout is built. The focus choice below depends on whether it
    // is empty.
    m_studentId->setText(studentId);
    // Opened with an ID, the student only needs to type the password.
    (studentId.isEmpty() ? m_studentId : m_password)->setFocus(Qt::OtherFocusReason);
}

QString DBLoginStudent::studentId() const
{
    return m_studentId->text();
}

QByteArray DBLoginStudent::scrambledPassword() const
{
    // The scrambling is left entirely to LoginPassword, applied to the field's current text each
    // time this is called.
    return LoginPassword(m_password->text());
}
