/*
 * Lets the student pick prerequisite skills by borrowing the loaded course's to-do marks. SetUp
 * saves the current marks into m_savedMarks, marks the offered skills and fills the tree with
 * them, and clicks in the tree toggle marks. ok reads back whatever is marked into m_kept.
 * Whichever way the dialog ends, done or the destructor calls restoreMarks, which m_restore lets
 * put the saved marks back only once. Run ties these steps together and copies m_kept out only on
 * OK.
 */
#include "shell/roadmap/DBAddPreskills.h"

#include "core/Globals.h"
#include "core/Screen.h"
#include "course/Course.h"
#include "shell/ShowForm.h"
#include "shell/TextScale.h"
#include "shell/map/MapImages.h"
#include "shell/map/MapTree.h"
#include "shell/map/MapUtils.h"
#include "students/Workshop.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Null when no course is loaded, so every caller checks before touching marks.
Course* loadedCourse()
{
    return Workshop().CourseLoaded ? Workshop().CurrentCourse.get() : nullptr;
}
} // namespace

// Returns false without showing anything when SetUp fails; `list` is replaced only when the form
// reports 1, and is left untouched otherwise.
bool DBAddPreskills::Run(QList<TreeObject*>& list, QWidget* parent)
{
    DBAddPreskills dialog(list, parent);
    if (!dialog.SetUp())
        return false;
    if (UtilsShowForm(&dialog, true) != 1)
        return false;
    list = dialog.Kept();
    return true;
}

DBAddPreskills::DBAddPreskills(const QList<TreeObject*>& preskills, QWidget* parent)
    : QDialog(parent)
    , m_preskills(preskills)
{
    setObjectName(QStringLiteral("DBAddPreskills"));
    setWindowTitle(QStringLiteral("Syllabus Prerequisites"));
    auto* question = new QLabel(QStringLiteral("The following skills are prerequisites for this syllabus.  Mark those "
                                               "that you want to have added to this syllabus."),
                                this);
    question->setObjectName(QStringLiteral("Question"));
    question->setWordWrap(true);
    m_tree = new MapTree(this);
    m_tree->setObjectName(QStringLiteral("Map"));
    m_tree->setAccessibleName(QStringLiteral("Prerequisite skills"));
    m_tree->SetExpandOptions(false, false);
    m_tree->SetNamesWhole(true);
    question->setBuddy(m_tree);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &DBAddPreskills::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tree, &MapTree::nodeClicked, this, &DBAddPreskills::nodeClicked);
    connect(m_tree, &MapTree::nodeDoubleClicked, this, &DBAddPreskills::nodeDoubleClicked);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(m_tree, 1);
    layout->addWidget(buttons);
    // A zero twips-per-pixel setting is raised to 1 before dividing, and the height never drops
    // below 240 pixels: with 15 twips per pixel, 2700 / 15 = 180 rises to 240.
    const int tppX = std::max(1, Globals().twipsPerPixelX);
    const int tppY = std::max(1, Globals().twipsPerPixelY);
    resize(TextScale::Grown(this, QSize(6180 / tppX, std::max(2700 / tppY, 240))));
}

// Covers destruction without done having run; restoreMarks acts at most once.
DBAddPreskills::~DBAddPreskills()
{
    restoreMarks();
}

bool DBAddPreskills::SetUp()
{
    Course* course = loadedCourse();
    // BuildToDoList saves the current marks before any are changed, and m_restore is set only
    // after that succeeds, so a failed save can never write stale marks back later.
    if (!course || !course->BuildToDoList(m_savedMarks))
        return false;
    m_restore = true;
    // A finished skill is skipped, an untouched one is marked whole, and a partly done one has
    // only its unfinished tasks marked.
    for (TreeObject* skill : m_preskills) {
        if (skill->Done())
            continue;
        if (skill->TasksDone() == 0) {
            course->SetToDo(skill, true);
            continue;
        }
        // Only what is left to learn of a skill partly done.
        for (TreeObject* task : skill->Children()) {
            if (!task->Done())
                course->SetToDo(task, true);
        }
    }
    // The tree shows the offered skills themselves, not the whole course.
    return MapFillTree(m_tree, MapImages::EditSet, m_preskills);
}

void DBAddPreskills::nodeClicked(QTreeWidgetItem* node)
{
    m_current = MapNodeObject(node);
    if (m_current && m_tree->ClickHitsBox(node))
        MapSetToDo(node, m_current, m_current->ToDo != TODO_ALL, MapImages::EditSet);
}

void DBAddPreskills::nodeDoubleClicked(QTreeWidgetItem* node)
{
    // Expands without workbooks or lab files, and a task also opens its workbook.
    CourseObject* object = MapNodeObject(node);
    if (!object)
        return;
    MapExpandNode(m_tree, node, object, MapImages::EditSet, false, false);
    if (object->ObjType() == OBJ_TASK)
        MapOpenWorkbook(object);
}

void DBAddPreskills::ok()
{
    // The kept list is read from the course's marks as they stand at OK, not from m_preskills; if
    // that fails the dialog stays open.
    Course* course = loadedCourse();
    QList<TreeObject*> marked;
    if (!course || !course->BuildToDoList(marked)) {
        UtilsMessage(QStringLiteral("Error building ToDo list."));
        return;
    }
    // Setting the global result before accept is what lets the caller see OK.
    m_kept = marked;
    Globals().dialogResult = 1;
    accept();
}

// Marks are put back before the base class closes the dialog, for accept and reject alike.
void DBAddPreskills::done(int result)
{
    restoreMarks();
    QDialog::done(result);
}

void DBAddPreskills::restoreMarks()
{
    // Does nothing unless SetUp saved marks; the flag is cleared first, so the destructor that
    // follows done does not restore a second time.
    if (!m_restore)
        return;
    m_restore = false;
    // If the course was unloaded in the meantime, there is nothing to restore into.
    if (Course* course = loadedCourse())
        course->InitToDo(m_savedMarks);
    m_current = nullptr;
}
