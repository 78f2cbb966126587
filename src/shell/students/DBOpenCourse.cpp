/*
 * Lists the registered courses, each item carrying its registry number in Qt::UserRole, and lets
 * the user open one, register another through Locate, or cancel. accept() hands the selected
 * number to OpenCourseOK, which fills the key, directory and name returned by the getters.
 * Depending on its answer the dialog closes, stays, or rebuilds its list after a removed entry.
 * fill() is where the list is built, and it keeps the current course by name across rebuilds.
 */
#include "shell/students/DBOpenCourse.h"

#include "core/Globals.h"
#include "students/CourseSelection.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DBOpenCourse::DBOpenCourse(QWidget* parent)
    : FixedDialog(QStringLiteral("Open Course"), true, parent)
{
    setObjectName(QStringLiteral("DBOpenCourse"));
    m_courses = new QListWidget(this);
    m_courses->setObjectName(QStringLiteral("Courses"));
    m_courses->setAccessibleName(QStringLiteral("Courses"));
    // 3900 by 1000 twips is 260 by 66 pixels at 15 twips per pixel.
    m_courses->setMinimumSize(pixelsX(3900), pixelsY(1000));
    auto* label = new QLabel(QStringLiteral("Choose a course to open:"), this);
    label->setBuddy(m_courses);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    auto* locateButton = new QPushButton(QStringLiteral("&Locate..."), this);
    locateButton->setObjectName(QStringLiteral("Locate"));
    connect(ok, &QPushButton::clicked, this, &DBOpenCourse::accept);
    connect(cancel, &QPushButton::clicked, this, &DBOpenCourse::reject);
    connect(locateButton, &QPushButton::clicked, this, &DBOpenCourse::locate);
    // Enter reaches OK as the default button; activation would answer it a second time.
    connect(m_courses, &QListWidget::itemDoubleClicked, this, &DBOpenCourse::accept);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(locateButton);
    buttons->addStretch();
    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_courses, 1, 0);
    layout->addLayout(buttons, 1, 1);
    setTabOrder(m_courses, ok);
    setTabOrder(ok, cancel);
    setTabOrder(cancel, locateButton);

    fill();
    m_courses->setFocus(Qt::OtherFocusReason);
}

void DBOpenCourse::fill()
{
    // The current name is taken before clear() deletes the items; the first course with that name
    // is reselected, otherwise row 0, otherwise -1 for an empty list.
    const QListWidgetItem* current = m_courses->currentItem();
    const QString remembered = current ? current->text() : QString();
    m_courses->clear();
    int reselect = -1;
    for (const CourseLine& line : OpenCourseLines()) {
        auto* item = new QListWidgetItem(line.name, m_courses);
        // The registry number is stored rather than the row, because OpenCourseLines skips unnamed
        // or unselectable entries, so rows and numbers can differ.
        item->setData(Qt::UserRole, line.number);
        if (reselect < 0 && !remembered.isEmpty() && line.name == remembered)
            reselect = m_courses->count() - 1;
    }
    if (reselect < 0 && m_courses->count() > 0)
        reselect = 0;
    m_courses->setCurrentRow(reselect);
}

void DBOpenCourse::accept()
{
    QListWidgetItem* item = m_courses->currentItem();
    // A current item that is not selected counts as no choice: a beep, and the dialog stays open.
    if (!item || !item->isSelected()) {
        QApplication::beep();
        return;
    }
    // OpenCourseOK writes the three members only when it returns Chosen.
    switch (OpenCourseOK(item->data(Qt::UserRole).toInt(), m_key, m_dir, m_name)) {
    case CourseChoice::Chosen:
        FixedDialog::accept();
        return;
    case CourseChoice::Removed:
        // The registrations behind the line have moved up by one: list them afresh.
        fill();
        return;
    case CourseChoice::Stay:
        return;
    }
}

void DBOpenCourse::locate()
{
    QString key;
    QString dir;
    QString name;
    // Locate's own key, directory and name are discarded; a successful locate only refreshes the
    // list, and the new course is then picked from it.
    if (OpenCourseLocate(Globals().programDir, key, dir, name))
        fill();
}
