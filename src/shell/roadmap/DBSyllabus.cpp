#include "shell/roadmap/DBSyllabus.h"

#include "core/Dialogs.h"
#include "core/Globals.h"
#include "core/Screen.h"
#include "course/Course.h"
#include "shell/roadmap/RoadmapWindows.h"
#include "students/ControlCenter.h"
#include "students/Student.h"
#include "students/Workshop.h"
#include "syllabus/StoredSyllabi.h"
#include "syllabus/Syllabus.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kIdRole = Qt::UserRole;

Course* loadedCourse()
{
    return Workshop().CourseLoaded ? Workshop().CurrentCourse.get() : nullptr;
}

QString entryText(const QString& name, qint32 id)
{
    return id == Syllabus::DefaultID ? QStringLiteral("<") + name + QStringLiteral(">") : name;
}

} // namespace

QString DBSyllabus::SyllabusFilter()
{
    return QStringLiteral("All Files (*.*)|*.*|Corvantis Syllabus (*.syl)|*.syl");
}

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
    connect(m_list, &QListWidget::itemDoubleClicked, this, &DBSyllabus::makeCurrentPressed);

    struct ButtonItem {
        const char* name;
        const char* caption;
        void (DBSyllabus::*slot)();
    };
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
    return findChild<QPushButton*>(name);
}

bool DBSyllabus::SetUp()
{
    Course* course = loadedCourse();
    Student* student = Workshop().CurrentStudent.get();
    Syllabus* current = Workshop().CurrentSyllabus.get();
    if (!course || !student || !current)
        return false;
    m_current->setText(current->Name);
    QList<StoredSyllabus> stored;
    if (!SyllabusListStored(course, stored))
        return false;
    m_list->clear();
    const std::unique_ptr<Syllabus> whole = student->LoadSyllabus(Syllabus::DefaultID);
    if (whole)
        addEntry(whole->Name, Syllabus::DefaultID);
    for (const StoredSyllabus& syllabus : stored)
        addEntry(syllabus.Name, syllabus.ID);
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->data(kIdRole).toInt() == current->ID)
            m_list->setCurrentRow(row);
    }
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

bool DBSyllabus::makeCurrent(qint32 id, const QString& entry)
{
    WorkshopState& w = Workshop();
    if (w.CurrentSyllabus && w.CurrentSyllabus->ID == id)
        return true;
    std::unique_ptr<Syllabus> loaded = w.CurrentStudent ? w.CurrentStudent->LoadSyllabus(id) : nullptr;
    if (!loaded) {
        UtilsMessage(QStringLiteral("Unable to load syllabus: ") + entry);
        return false;
    }
    StartupSetSyllabus(std::move(loaded));
    m_current->setText(w.CurrentSyllabus->Name);
    return true;
}

void DBSyllabus::makeCurrentPressed()
{
    const qint32 id = selectedId();
    if (id >= 0)
        makeCurrent(id, m_list->currentItem()->text());
}

void DBSyllabus::viewPressed()
{
    const qint32 id = selectedId();
    if (id < 0 || !Workshop().CurrentStudent)
        return;
    const std::unique_ptr<Syllabus> syllabus = Workshop().CurrentStudent->LoadSyllabus(id);
    if (syllabus)
        m_openRoadmap(3, syllabus.get());
}

void DBSyllabus::newPressed()
{
    Course* course = loadedCourse();
    if (!course)
        return;
    Syllabus syllabus(course);
    syllabus.ID = Syllabus::NewID;
    if (!m_openRoadmap(2, &syllabus) || !syllabus.Save())
        return;
    addEntry(syllabus.Name, syllabus.ID);
    m_list->setCurrentRow(m_list->count() - 1);
}

void DBSyllabus::editPressed()
{
    const qint32 id = selectedId();
    if (id <= 0 || !Workshop().CurrentStudent)
        return;
    WorkshopState& w = Workshop();
    std::unique_ptr<Syllabus> loaded;
    Syllabus* syllabus = w.CurrentSyllabus && w.CurrentSyllabus->ID == id ? w.CurrentSyllabus.get() : nullptr;
    if (!syllabus) {
        loaded = w.CurrentStudent->LoadSyllabus(id);
        syllabus = loaded.get();
    }
    if (!syllabus || !m_openRoadmap(2, syllabus) || !syllabus->Save())
        return;
    m_list->currentItem()->setText(entryText(syllabus->Name, syllabus->ID));
    if (syllabus == w.CurrentSyllabus.get()) {
        m_current->setText(syllabus->Name);
        if (w.appBar)
            w.appBar->ShowStatus();
    }
}

void DBSyllabus::deletePressed()
{
    const qint32 id = selectedId();
    Course* course = loadedCourse();
    if (id <= 0 || !course)
        return;
    const int row = m_list->currentRow();
    WorkshopState& w = Workshop();
    if (w.CurrentSyllabus && w.CurrentSyllabus->ID == id
        && !makeCurrent(Syllabus::DefaultID, entryText(QStringLiteral("Entire Course"), Syllabus::DefaultID)))
        return;
    if (!SyllabusDelete(course, id))
        return;
    delete m_list->takeItem(row);
    m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    selectionChanged();
}

void DBSyllabus::importPressed()
{
    Course* course = loadedCourse();
    if (!course)
        return;
    QString file = QStringLiteral(".syl");
    QString directory = Globals().courseDir;
    if (!DialogsOpenFile(QStringLiteral("Import Syllabus"), SyllabusFilter(), 2, file, directory))
        return;
    Syllabus syllabus(course);
    if (!syllabus.Import(file))
        return;
    addEntry(syllabus.Name, syllabus.ID);
    m_list->setCurrentRow(m_list->count() - 1);
}

void DBSyllabus::exportPressed()
{
    const qint32 id = selectedId();
    if (id < 0 || !Workshop().CurrentStudent)
        return;
    WorkshopState& w = Workshop();
    std::unique_ptr<Syllabus> loaded;
    Syllabus* syllabus = w.CurrentSyllabus && w.CurrentSyllabus->ID == id ? w.CurrentSyllabus.get() : nullptr;
    if (!syllabus) {
        loaded = w.CurrentStudent->LoadSyllabus(id);
        syllabus = loaded.get();
    }
    if (!syllabus)
        return;
    QString file = syllabus->Name + QStringLiteral(".syl");
    QString directory = Globals().courseDir;
    if (!DialogsSaveFile(QStringLiteral("Export Syllabus"), SyllabusFilter(), 2, file, directory))
        return;
    syllabus->Export(file);
}
