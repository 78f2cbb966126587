/*
 * Edits a roster student's full name, first name and directory, and shows the ID read-only. The
 * accessors return the fields' current text. accept() first passes the directory to EditStudentOK
 * and keeps the dialog open if that fails. Browse picks a file and keeps only its folder. Set
 * Password hands off to EditStudentSetPassword and is disabled while a guest is logged in.
 */
#include "shell/students/DBEditStudent.h"

#include "students/StudentForms.h"
#include "students/Workshop.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

DBEditStudent::DBEditStudent(const QString& studentId, const QString& fullName, const QString& firstName,
                             const QString& directory, QWidget* parent)
    : FixedDialog(QStringLiteral("Student Info"), true, parent)
{
    setObjectName(QStringLiteral("DBEditStudent"));
    auto* idValue = new QLabel(studentId, this);
    idValue->setObjectName(QStringLiteral("StudentID"));
    // The ID can be selected for copying but takes no focus, so Tab passes over it.
    idValue->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    idValue->setFocusPolicy(Qt::NoFocus);
    m_fullName = new QLineEdit(fullName, this);
    m_fullName->setObjectName(QStringLiteral("FullName"));
    m_firstName = new QLineEdit(firstName, this);
    m_firstName->setObjectName(QStringLiteral("FirstName"));
    m_directory = new QLineEdit(directory, this);
    m_directory->setObjectName(QStringLiteral("Directory"));
    m_directory->setMinimumWidth(pixelsX(4200));
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("Browse"));
    browse->setAccessibleName(QStringLiteral("Browse"));
    browse->setToolTip(QStringLiteral("Browse"));
    // The width fits the three dots plus 20 pixels, which keeps the button narrow beside the
    // directory field.
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
    auto* password = new QPushButton(QStringLiteral("Set Password..."), this);
    password->setObjectName(QStringLiteral("Password"));
    password->setEnabled(!Workshop().GuestLoggedIn);

    auto* idLabel = new QLabel(QStringLiteral("Student &ID:"), this);
    // The ID cannot change: its mnemonic leads on to the first field that can.
    idLabel->setBuddy(m_fullName);
    // Two labels lead to the field; a screen reader would take the first one's words.
    m_fullName->setAccessibleName(QStringLiteral("Full Name"));
    idValue->setAccessibleDescription(QStringLiteral("Student ID"));
    auto* fullNameLabel = new QLabel(QStringLiteral("&Full Name:"), this);
    fullNameLabel->setBuddy(m_fullName);
    auto* firstNameLabel = new QLabel(QStringLiteral("&First Name:"), this);
    firstNameLabel->setBuddy(m_firstName);
    auto* directoryLabel = new QLabel(QStringLiteral("&Directory:"), this);
    directoryLabel->setBuddy(m_directory);

    // OK and Cancel are unpacked here because the tab order below needs them.
    const auto [buttons, ok, cancel] = okCancelBox();
    connect(browse, &QPushButton::clicked, this, &DBEditStudent::browse);
    connect(password, &QPushButton::clicked, this, [] { EditStudentSetPassword(); });

    auto* layout = new QGridLayout(this);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(idLabel, 0, 0);
    layout->addWidget(idValue, 0, 1, 1, 2);
    layout->addWidget(fullNameLabel, 1, 0);
    layout->addWidget(m_fullName, 1, 1, 1, 2);
    layout->addWidget(firstNameLabel, 2, 0);
    layout->addWidget(m_firstName, 2, 1, 1, 2);
    layout->addWidget(directoryLabel, 3, 0);
    // Unlike the fields above, which span two columns, the directory keeps column 1 only and
    // leaves column 2 to Browse.
    layout->addWidget(m_directory, 3, 1);
    layout->addWidget(browse, 3, 2);
    auto* row = new QHBoxLayout;
    row->addWidget(password);
    row->addStretch();
    row->addWidget(buttons);
    layout->addLayout(row, 4, 0, 1, 3);

    // Tab runs down the fields and then along the bottom row. The ID label is not part of this
    // chain.
    setTabOrder(m_fullName, m_firstName);
    setTabOrder(m_firstName, m_directory);
    setTabOrder(m_directory, browse);
    setTabOrder(browse, password);
    setTabOrder(password, ok);
    setTabOrder(ok, cancel);
    m_fullName->setFocus(Qt::OtherFocusReason);
}

QString DBEditStudent::fullName() const
{
    return m_fullName->text();
}

QString DBEditStudent::firstName() const
{
    return m_firstName->text();
}

QString DBEditStudent::directory() const
{
    return m_directory->text();
}

void DBEditStudent::accept()
{
    // If the directory is rejected, the dialog stays open with the directory text selected, ready
    // to be retyped.
    if (!EditStudentOK(m_directory->text())) {
        m_directory->setFocus(Qt::OtherFocusReason);
        m_directory->selectAll();
        return;
    }
    FixedDialog::accept();
}

void DBEditStudent::browse()
{
    const QString journalFilter = QStringLiteral("Journal (Journal.mdb)");
    QString chosenFilter = journalFilter;
    // When the field already names an existing folder, the file dialog starts at Journal.mdb
    // inside it. Otherwise it starts with only the file name.
    const QString start = QFileInfo(m_directory->text()).isDir()
                              ? m_directory->text() + QStringLiteral("/Journal.mdb")
                              : QStringLiteral("Journal.mdb");
    // The journal filter is preselected through chosenFilter, and All Files is still offered. Qt's
    // own dialog is used, not the platform one.
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Browse"), start,
                                                      QStringLiteral("All Files (*);;") + journalFilter, &chosenFilter,
                                                      QFileDialog::DontUseNativeDialog);
    // Cancelling gives an empty name and leaves the field unchanged. Otherwise only the folder is
    // kept: choosing /data/s1/Journal.mdb stores /data/s1.
    if (!file.isEmpty())
        m_directory->setText(QFileInfo(file).path());
}
