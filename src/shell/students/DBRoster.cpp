/*
 * Shows the course's students in a list whose items carry each student's roster number in
 * Qt::UserRole, with Done and four buttons that act on the roster through the StudentRoster
 * functions. Login, Edit and Delete first take the number from selectedNumber(). Edit, New and
 * Delete refill the list only when their roster call reports success, and fill() keeps the
 * selected name across a refill. Done closes the dialog through accept().
 */
#include "shell/students/DBRoster.h"

#include "students/StudentRoster.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DBRoster::DBRoster(QWidget* parent)
    : FixedDialog(QStringLiteral("Student Roster"), true, parent)
{
    setObjectName(QStringLiteral("DBRoster"));
    m_students = new QListWidget(this);
    m_students->setObjectName(QStringLiteral("Students"));
    m_students->setAccessibleName(QStringLiteral("Students"));
    // 3400 by 1700 twips is 226 by 113 pixels at 15 twips per pixel, after truncation.
    m_students->setMinimumSize(pixelsX(3400), pixelsY(1700));
    auto* label = new QLabel(QStringLiteral("&Students:"), this);
    label->setBuddy(m_students);

    const auto button = [this](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    QPushButton* done = button(QStringLiteral("Done"), QStringLiteral("Done"));
    QPushButton* login = button(QStringLiteral("&Login"), QStringLiteral("Login"));
    QPushButton* edit = button(QStringLiteral("&Edit"), QStringLiteral("Edit"));
    QPushButton* add = button(QStringLiteral("&New"), QStringLiteral("New"));
    QPushButton* remove = button(QStringLiteral("&Delete"), QStringLiteral("Delete"));
    done->setDefault(true);

    connect(done, &QPushButton::clicked, this, &DBRoster::accept);
    // Login neither refills the list nor closes the dialog.
    connect(login, &QPushButton::clicked, this, [this] {
        if (const int number = selectedNumber())
            RosterLogin(number);
    });
    connect(edit, &QPushButton::clicked, this, [this] {
        if (const int number = selectedNumber(); number && RosterEdit(number))
            fill();
    });
    connect(add, &QPushButton::clicked, this, [this] {
        if (RosterNew())
            fill();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // Selection and current row are cleared before the refill, so fill() remembers nothing and
        // lands on row 0 rather than on another student with the deleted name.
        if (const int number = selectedNumber(); number && RosterDelete(number)) {
            m_students->clearSelection();
            m_students->setCurrentRow(-1);
            fill();
        }
    });

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {done, login, edit, add, remove})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_students, 1, 0);
    layout->addLayout(buttons, 1, 1);
    setTabOrder(m_students, done);
    setTabOrder(done, login);
    setTabOrder(login, edit);
    setTabOrder(edit, add);
    setTabOrder(add, remove);

    fill();
    m_students->setFocus(Qt::OtherFocusReason);
}

void DBRoster::fill()
{
    const QListWidgetItem* current = m_students->currentItem();
    // Only a selected current item is remembered, so a cleared selection lets the refill fall back
    // to the first row.
    const QString remembered = current && current->isSelected() ? current->text() : QString();
    m_students->clear();
    int reselect = -1;
    // The first entry whose name matches is reselected, else row 0, else -1 when the roster is
    // empty.
    for (const RosterLine& line : RosterLines()) {
        auto* item = new QListWidgetItem(line.name, m_students);
        item->setData(Qt::UserRole, line.number);
        if (reselect < 0 && !remembered.isEmpty() && line.name == remembered)
            reselect = m_students->count() - 1;
    }
    if (reselect < 0 && m_students->count() > 0)
        reselect = 0;
    m_students->setCurrentRow(reselect);
}

int DBRoster::selectedNumber() const
{
    const QListWidgetItem* item = m_students->currentItem();
    if (!item || !item->isSelected()) {
        QApplication::beep();
        return 0;
    }
    // The number is the UserRole data set in fill(); an item without it converts to 0, which
    // callers read as no choice.
    return item->data(Qt::UserRole).toInt();
}
