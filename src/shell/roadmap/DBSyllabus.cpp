/*
 * Lists the student's stored syllabi, keeping each one's id on its list item, and passes the
 * chosen id to the StudentSyllabi functions that view, edit, make current, delete, import and
 * export. SetUp must run first: it reads the list and the current syllabus and selects the current
 * one. Each button handler reads the selection through selectedId, calls the matching function,
 * and on success patches the row and the current-name label in place instead of reading everything
 * again. View, New and Edit show the syllabus through m_openRoadmap, which can be replaced.
 */
#include "shell/roadmap/DBSyllabus.h"

#include "core/Globals.h"
#include "shell/roadmap/RoadmapWindows.h"
#include "students/StudentSyllabi.h"
#include "syllabus/Syllabus.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The id is kept in each item's data because the displayed text is altered for the default
// syllabus and cannot serve as a key.
constexpr int kIdRole = Qt::UserRole;

QString entryText(const QString& name, qint32 id)
{
    // A default syllabus named Course shows as <Course>; every other name shows as stored.
    return id == Syllabus::DefaultID ? QStringLiteral("<") + name + QStringLiteral(">") : name;
}

} // namespace

DBSyllabus::DBSyllabus(QWidget* parent)
    : QDialog(parent)
    , m_openRoadmap([this](int mode, Syllabus* syllabus) { return ShellShowRoadmap(mode, true, syllabus, this); })
{
    setObjectName(QStringLiteral("DBSyllabus"));
    setWindowTitle(QStringLiteral("Syllabus"));

    auto* label = new QLabel(QStringLiteral("S&yllabi:"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Syllabi"));
    m_list->setAccessibleName(QStringLiteral("Syllabi"));
    label->setBuddy(m_list);
    connect(m_list, &QListWidget::currentItemChanged, this, &DBSyllabus::selectionChanged);
    // A double click on a row acts as Make Current.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &DBSyllabus::makeCurrentPressed);

    struct ButtonItem {
        const char* name;
        const char* caption;
        void (DBSyllabus::*slot)();
    };
    // A null slot marks Done, which closes the dialog instead of acting on the list; it alone is
    // the default button, and the others lose auto-default, so Enter means Done.
    const ButtonItem buttonItems[] = {
        {"Done", "Done", nullptr},
        {"MakeCurrent", "&Make Current", &DBSyllabus::makeCurrentPressed},
        {"View", "&View", &DBSyllabus::viewPressed},
        {"Edit", "&Edit", &DBSyllabus::editPressed},
        {"New", "&New", &DBSyllabus::newPressed},
        {"Delete", "&Delete", &DBSyllabus::deletePressed},
        {"Import", "&Import", &DBSyllabus::importPressed},
        {"Export", "E&xport", &DBSyllabus::exportPressed},
    };
    auto* buttons = new QVBoxLayout;
    for (const ButtonItem& item : buttonItems) {
        auto* button = new QPushButton(QString::fromLatin1(item.caption), this);
        button->setObjectName(QString::fromLatin1(item.name));
        if (item.slot) {
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, item.slot);
        } else {
            button->setDefault(true);
            connect(button, &QPushButton::clicked, this, [this] {
                Globals().dialogResult = 1;
                accept();
            });
        }
        buttons->addWidget(button);
        // Done stands apart from the buttons that act on the list.
        if (!item.slot)
            buttons->addSpacing(8);
    }
    buttons->addStretch(1);

    auto* frame = new QGroupBox(QStringLiteral("Current Syllabus"), this);
    m_current = new QLabel(frame);
    m_current->setObjectName(QStringLiteral("CurSyllabus"));
    m_current->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(m_current);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_list, 1, 0);
    layout->addLayout(buttons, 0, 1, 3, 1);
    layout->addWidget(frame, 2, 0);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(1, 1);
    const int tppX = std::max(1, Globals().twipsPerPixelX);
    const int tppY = std::max(1, Globals().twipsPerPixelY);
    resize(5130 / tppX, 4110 / tppY);
}

QPushButton* DBSyllabus::Button(const QString& name) const
{
    // Finds the button by the object name given in buttonItems, such as "Edit"; gives null for an
    // unknown name.
    return findChild<QPushButton*>(name);
}

bool DBSyllabus::SetUp()
{
    const StoredSyllabus current = SyllabiCurrent();
    QList<StoredSyllabus> syllabi;
    // A negative current id fails SetUp just as a failed read does, and the list is left
    // untouched.
    if (current.ID < 0 || !SyllabiRead(syllabi))
        return false;
    m_current->setText(current.Name);
    m_list->clear();
    for (const StoredSyllabus& syllabus : syllabi)
        addEntry(syllabus.Name, syllabus.ID);
    // Selects the row whose id matches the current syllabus; with no match nothing is selected.
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->data(kIdRole).toInt() == current.ID)
            m_list->setCurrentRow(row);
    }
    // Called directly so Edit and Delete get their state even when setCurrentRow emitted no
    // change.
    selectionChanged();
    return true;
}

void DBSyllabus::addEntry(const QString& name, qint32 id)
{
    auto* item = new QListWidgetItem(entryText(name, id), m_list);
    item->setData(kIdRole, id);
}

qint32 DBSyllabus::selectedId() const
{
    const QListWidgetItem* item = m_list->currentItem();
    // A current item that is not selected counts as no selection, giving -1.
    return item && item->isSelected() ? item->data(kIdRole).toInt() : -1;
}

void DBSyllabus::selectionChanged()
{
    const QListWidgetItem* item = m_list->currentItem();
    // The default syllabus is the whole course: there is nothing to edit or delete.
    const bool stored = item && item->data(kIdRole).toInt() != Syllabus::DefaultID;
    Button(QStringLiteral("Edit"))->setEnabled(stored);
    Button(QStringLiteral("Delete"))->setEnabled(stored);
}

void DBSyllabus::showCurrentName()
{
    m_current->setText(SyllabiCurrent().Name);
}

void DBSyllabus::makeCurrentPressed()
{
    const qint32 id = selectedId();
    // The label is refreshed from the store, not from the row's text.
    if (id >= 0 && SyllabiMakeCurrent(id, m_list->currentItem()->text()))
        showCurrentName();
}

void DBSyllabus::viewPressed()
{
    const qint32 id = selectedId();
    if (id >= 0)
        SyllabiView(id, m_openRoadmap);
}

void DBSyllabus::newPressed()
{
    StoredSyllabus made;
    // The new syllabus is appended and selected, and that selection change also updates Edit and
    // Delete.
    if (!SyllabiNew(m_openRoadmap, made))
        return;
    addEntry(made.Name, made.ID);
    m_list->setCurrentRow(m_list->count() - 1);
}

void DBSyllabus::editPressed()
{
    const qint32 id = selectedId();
    StoredSyllabus saved;
    // Ids of 0 or below, which include no selection (-1), are never edited.
    if (id <= 0 || !SyllabiEdit(id, m_openRoadmap, saved))
        return;
    // The row takes the saved name, and the current-name label is read again because the edited
    // syllabus may be the current one.
    m_list->currentItem()->setText(entryText(saved.Name, saved.ID));
    showCurrentName();
}

void DBSyllabus::deletePressed()
{
    const qint32 id = selectedId();
    if (id <= 0 || !SyllabiDelete(id))
        return;
    // Selects the row that took the deleted one's place, or the new last row. Deleting row 4 of 5
    // gives min(4, 3) = 3, and emptying the list gives -1, which leaves nothing selected.
    const int row = m_list->currentRow();
    delete m_list->takeItem(row);
    m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    selectionChanged();
    // The deleted syllabus may have been the current one, so the name is read again.
    showCurrentName();
}

void DBSyllabus::importPressed()
{
    StoredSyllabus made;
    if (!SyllabiImport(made))
        return;
    addEntry(made.Name, made.ID);
    m_list->setCurrentRow(m_list->count() - 1);
}

void DBSyllabus::exportPressed()
{
    const qint32 id = selectedId();
    if (id >= 0)
        SyllabiExport(id);
}
