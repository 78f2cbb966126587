/*
 * Builds a tree widget of course objects and keeps it in step with the course. Nodes are added
 * lazily as they are opened. Each node carries a string key for lookup and an integer tag from
 * which its object is found again, and shows an icon chosen from its type, done state and syllabus
 * coverage. MapFillTree starts a tree, MapExpandNode and MapFindNode grow it on demand, and
 * MapSetToDo with MapUpdateChildIcons redraws icons after a coverage change. The icon index rule
 * is also run backwards to describe an icon in words, and labfiles made by the loaded course as
 * task nodes open are dropped when a tree is refilled.
 */
#include "shell/map/MapUtils.h"

#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "course/Course.h"
#include "course/Labfile.h"
#include "course/Task.h"
#include "course/Workbook.h"
#include "labs/Datafile.h"
#include "shell/map/MapImages.h"
#include "shell/map/MapTree.h"
#include "shell/help/HelpLaunch.h"
#include "students/Student.h"
#include "students/Workshop.h"

namespace {

// The multiplier is 2^20: a tag keeps the object type above it and the ID below it, so an ID must
// stay under 1048576 for MapNodeObject to split the tag back.
constexpr qint32 kTagTypeFactor = 1048576;
constexpr int kTagRole = Qt::UserRole;

// The current workshop's course, or nullptr when none is loaded; MapNodeObject, MapSetToDo and
// MapClearLabfiles look things up in it.
Course* loadedCourse()
{
    return Workshop().CurrentCourse.get();
}

// A task shows its number and name, e.g. number 3 named Setup gives "Task 3 - Setup"; every other
// object shows its name alone.
QString nodeText(const CourseObject* object)
{
    if (object->ObjType() == OBJ_TASK) {
        const auto* task = static_cast<const Task*>(object);
        return QStringLiteral("Task %1 - %2").arg(task->Num).arg(task->Name);
    }
    return object->Name;
}

// Whether opening the node can add anything below it.
bool mayHaveChildren(const CourseObject* object, bool showLabfiles)
{
    // A task's only children here are its labfiles, so it gets an expand arrow only when labfiles
    // are shown and it has datafiles.
    if (object->ObjType() == OBJ_TASK)
        return showLabfiles && !static_cast<const Task*>(object)->Datafiles.isEmpty();
    return object->HasChildren();
}

// Adds one node under `parent` (top level when null) with its key, text, icon and tag. The arrow
// is forced on so the node can be opened before its children exist; MapExpandNode adds them on
// demand.
QTreeWidgetItem* addObjectNode(MapTree* tree, QTreeWidgetItem* parent, const CourseObject* object, int set)
{
    QTreeWidgetItem* node = tree->AddNode(parent, MapNodeKey(object), nodeText(object), MapGetIcon(object, set));
    MapSetNodeTag(node, object);
    if (mayHaveChildren(object, tree->ShowLabfiles()))
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return node;
}

// Gives nullptr for a null node, a node not in a tree, or a tree that is not a MapTree.
MapTree* treeOf(QTreeWidgetItem* node)
{
    return node ? qobject_cast<MapTree*>(node->treeWidget()) : nullptr;
}

// The done state that picks an object's icon: 0 not done, 1 done with a passing score,
// 2 done below it, 3 a skipped task.
int doneState(const CourseObject* object)
{
    const qint16 type = object->ObjType();
    // Objects outside the course-to-task range, such as workbooks and labfiles, always count as
    // not done.
    if (type < OBJ_COURSE || type > OBJ_TASK)
        return 0;
    const auto* tree = static_cast<const TreeObject*>(object);
    if (!tree->Done())
        return 0;
    if (type == OBJ_TASK && static_cast<const Task*>(object)->Skipped)
        return 3;
    // With no current student the passing score is 0, so any done object scoring 0 or more shows
    // as passing. Example: a score of 60 against a passing score of 70 gives 2; a score of 70
    // gives 1.
    const Student* student = Workshop().CurrentStudent.get();
    const qint16 passing = student ? student->PassingScore : 0;
    return tree->Score < passing ? 2 : 1;
}

} // namespace

QString MapNodeKey(const CourseObject* object)
{
    // Indexed by object type; a type outside the table's range gets no letter.
    static const char* const letters[] = {"", "c", "g", "s", "t", "l", "w"};
    const qint16 type = object->ObjType();
    const QString letter = type >= OBJ_COURSE && type <= OBJ_WORKBOOK ? QLatin1String(letters[type]) : QString();
    // The letter keeps objects of different types that share an ID apart, e.g. ID 42 under the "t"
    // entry gives "t42". The NodeByKey lookups in MapExpandNode and MapFindNode rely on keys being
    // unique in one tree.
    return letter + QString::number(object->ID);
}

void MapSetNodeTag(QTreeWidgetItem* node, const CourseObject* object)
{
    // Example: type 3 with ID 42 gives 3 × 1048576 + 42 = 3145770.
    node->setData(0, kTagRole, qint32(object->ObjType()) * kTagTypeFactor + object->ID);
}

qint32 MapNodeTag(QTreeWidgetItem* node)
{
    // A null node reads as tag 0, as does a node with no tag, since toInt of an empty QVariant is
    // 0.
    return node ? node->data(0, kTagRole).toInt() : 0;
}

CourseObject* MapNodeObject(QTreeWidgetItem* node)
{
    Course* course = loadedCourse();
    if (!node || !course)
        return nullptr;
    const qint32 tag = MapNodeTag(node);
    // Integer division and remainder undo MapSetNodeTag: 3145770 splits into type 3 and ID 42.
    const auto type = qint16(tag / kTagTypeFactor);
    const qint32 id = tag % kTagTypeFactor;
    switch (type) {
    // Workbooks and labfiles are looked up in the course's own containers, where a missing ID
    // yields nullptr. The course tag needs no ID, and every other type goes through GetObject.
    case OBJ_WORKBOOK:
        return course->AllWorkbooks.value(id);
    case OBJ_LABFILE:
        return course->Labfiles.value(id);
    case OBJ_COURSE:
        return course;
    default:
        return course->GetObject(type, id);
    }
}

qint16 MapGetIcon(const CourseObject* object, int set)
{
    // A null object gets index 1, the same fallback MapIconIndex uses for an unknown type.
    if (!object)
        return 1;
    return MapIconIndex(object->ObjType(), doneState(object), object->ToDo, set);
}

qint16 MapIconIndex(qint16 type, int d, int toDo, int set)
{
    // In the view set each course-to-task type has three consecutive slots counting from 1, one
    // per done state, and a task's skipped state takes the slot after its third. Example: type 1
    // in state 2 gives 3·1 + 2 − 2 = 3.
    if (set == MapImages::ViewSet) {
        if (type >= OBJ_COURSE && type <= OBJ_TASK)
            return qint16(3 * type + d - 2);
        if (type == OBJ_WORKBOOK)
            return 14;
        if (type == OBJ_LABFILE) {
            UtilsDebugMessage(QStringLiteral("No view images for datafiles."));
            return 0;
        }
    } else {
        // In the edit set each type owns a block of nine slots, three done states by three
        // coverages. Example: type 2, done 1, coverage 2 gives 1 + 1 + 6 + 9 = 17.
        if (type >= OBJ_COURSE && type <= OBJ_SKILL)
            return qint16(1 + d + 3 * toDo + 9 * (type - 1));
        // A task fits four done states by two coverages, eight slots, into its nine-slot block, so
        // its coverage step is 4.
        if (type == OBJ_TASK)
            return qint16(1 + d + 4 * toDo + 9 * (type - 1));
        if (type == OBJ_WORKBOOK)
            return 36;
        if (type == OBJ_LABFILE)
            return qint16(37 + (toDo ? 1 : 0));
    }
    // Unknown types in either set end here and get index 1.
    UtilsDebugMessage(QStringLiteral("Don't have images for this object type: %1").arg(type));
    return 1;
}

namespace {

struct IconState {
    qint16 type = 0;
    int done = 0;
    int toDo = -1;
};

// The state behind an icon, found by asking the index rule itself for every state, so
// that the words can never drift from the pictures.
bool iconState(qint16 image, int set, IconState& state)
{
    // The first match wins, so if two states share an index, the earlier type, done state and
    // coverage are reported. Labfiles are skipped in the view set because MapIconIndex gives them
    // no image there.
    for (qint16 type = OBJ_COURSE; type <= OBJ_WORKBOOK; ++type) {
        if (set == MapImages::ViewSet && type == OBJ_LABFILE)
            continue;
        // Mirrors the done states MapIconIndex handles: four for tasks (skipped included), one for
        // labfiles and workbooks, three otherwise.
        const int doneStates = type == OBJ_TASK ? 4 : type == OBJ_LABFILE || type == OBJ_WORKBOOK ? 1 : 3;
        // A task or a labfile is wholly in the syllabus or not at all.
        const int coverages = set == MapImages::EditSet && type != OBJ_WORKBOOK ? (type >= OBJ_TASK ? 2 : 3) : 1;
        for (int done = 0; done < doneStates; ++done) {
            // The loop counter goes straight to MapIconIndex as the coverage code, so coverage
            // values 0 up to 2 are the ones probed.
            for (int toDo = 0; toDo < coverages; ++toDo) {
                if (MapIconIndex(type, done, toDo, set) == image) {
                    // With a single coverage the icon has no check box, so its coverage is
                    // recorded as −1.
                    state = {type, done, coverages > 1 ? toDo : -1};
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace

// Words are built by decoding the icon through iconState; an index that no state produces gives an
// empty string.
QString MapIconStateText(qint16 image, int set)
{
    IconState state;
    if (!iconState(image, set, state))
        return {};
    QString text;
    if (state.type == OBJ_LABFILE)
        return state.toDo == TODO_NONE ? QStringLiteral("kept as it is") : QStringLiteral("to be put back");
    if (state.type == OBJ_WORKBOOK)
        return QStringLiteral("workbook");
    static const char* const doneTexts[] = {"not done", "done", "done, below the passing score", "skipped"};
    text = QLatin1String(doneTexts[state.done]);
    // A coverage of −1, as every view-set icon has, adds no suffix; e.g. a done task's view icon
    // reads just "done".
    if (state.toDo == TODO_ALL)
        text += QStringLiteral("; in the syllabus");
    else if (state.toDo == TODO_SOME)
        text += QStringLiteral("; partly in the syllabus");
    else if (state.toDo == TODO_NONE)
        text += QStringLiteral("; not in the syllabus");
    return text;
}

int MapIconCoverage(qint16 image, int set)
{
    IconState state;
    // Gives −1 both for an index no state produces and for an icon with a single coverage.
    return iconState(image, set, state) ? state.toDo : -1;
}

bool MapFillTree(MapTree* tree, int set, const QList<TreeObject*>& list)
{
    // A missing tree is the only failure; it is reported before anything is touched.
    if (!tree) {
        UtilsReportError(Err::ObjectNotSet);
        return false;
    }
    tree->ClearNodes();
    // The image set is given to the tree before any node is added with an icon index computed for
    // that same set.
    tree->SetImageSet(set);
    for (TreeObject* object : list) {
        QTreeWidgetItem* node = addObjectNode(tree, nullptr, object, set);
        // Each node is scrolled to in turn, so the last one added ends up in view.
        tree->scrollToItem(node);
    }
    // The labfile nodes of the old tree are gone with it.
    MapClearLabfiles();
    return true;
}

void MapExpandNode(MapTree* tree, QTreeWidgetItem* node, CourseObject* object, int set, bool showWorkbooks,
                   bool showLabfiles)
{
    // Only course-to-task objects can have nodes added below them.
    if (!tree || !node || !object)
        return;
    const qint16 type = object->ObjType();
    if (type < OBJ_COURSE || type > OBJ_TASK)
        return;
    auto* parent = static_cast<TreeObject*>(object);
    // Children are added only to a node that has none yet, so opening a node again does not
    // duplicate them. Workbooks, when shown, come before the ordinary children.
    if (parent->HasChildren() && node->childCount() == 0) {
        if (showWorkbooks && parent->HasWorkbooks) {
            for (Workbook* workbook : parent->Workbooks)
                addObjectNode(tree, node, workbook, set);
        }
        for (TreeObject* child : parent->Children())
            addObjectNode(tree, node, child, set);
        node->setExpanded(true);
    }
    if (showLabfiles && type == OBJ_TASK) {
        auto* task = static_cast<Task*>(object);
        Course* course = task->OwningCourse();
        // Labfiles are added when the node's child count differs from the number of datafiles. The
        // key check skips labfiles already in the tree, so only the missing ones are added;
        // AddLabfile hands each labfile back through its out parameter.
        if (course && node->childCount() != task->Datafiles.size()) {
            for (Datafile* datafile : task->Datafiles) {
                Labfile* labfile = nullptr;
                if (course->AddLabfile(datafile, task, labfile) && labfile && !tree->NodeByKey(MapNodeKey(labfile))) {
                    // A labfile node shows the datafile's file name and gets a tag but no forced
                    // expand arrow.
                    QTreeWidgetItem* child = tree->AddNode(node, MapNodeKey(labfile), datafile->File, MapGetIcon(labfile, set));
                    MapSetNodeTag(child, labfile);
                }
            }
            node->setExpanded(true);
        }
    }
}

bool MapFindNode(MapTree* tree, CourseObject* object, int set, bool showWorkbooks, bool showLabfiles,
                 QTreeWidgetItem*& node)
{
    // Cleared first so that every false return leaves `node` null.
    node = nullptr;
    if (!tree || !object)
        return false;
    const QString key = MapNodeKey(object);
    // An object already in the tree is returned without opening anything.
    if ((node = tree->NodeByKey(key)))
        return true;
    // Otherwise the parent's node is found the same way, recursing up to a top-level node, and
    // then opened so that the object's node exists.
    CourseObject* parent = object->Parent();
    if (!object->HasParent() && !parent) {
        UtilsDebugMessage(QStringLiteral("Should not be possible to not find course node."));
        return false;
    }
    QTreeWidgetItem* parentNode = nullptr;
    if (!MapFindNode(tree, parent, set, showWorkbooks, showLabfiles, parentNode))
        return false;
    MapExpandNode(tree, parentNode, parent, set, showWorkbooks, showLabfiles);
    node = tree->NodeByKey(key);
    // The parent was opened and the key is still missing, for example a workbook sought while
    // workbooks are hidden; this is reported as an error.
    if (!node) {
        UtilsReportError(Err::ObjectNotSet, QStringLiteral("Finding the node ") + key);
        return false;
    }
    return true;
}

void MapUpdateChildIcons(QTreeWidgetItem* node, int set)
{
    MapTree* tree = treeOf(node);
    if (!tree)
        return;
    // Depth-first over nodes already in the tree only; children not yet created get current icons
    // when MapExpandNode adds them.
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        CourseObject* object = MapNodeObject(child);
        // A workbook's icon never changes.
        if (!object || object->ObjType() >= OBJ_WORKBOOK)
            continue;
        // The icon is recomputed from the object's current state, then the same is done below it.
        tree->SetNodeImage(child, MapGetIcon(object, set));
        MapUpdateChildIcons(child, set);
    }
}

void MapSetToDo(QTreeWidgetItem* node, CourseObject* object, bool checked, int set)
{
    MapTree* tree = treeOf(node);
    if (!tree || !object)
        return;
    const qint16 type = object->ObjType();
    // A labfile takes its coverage directly; tree objects go through the course, which may also
    // change the coverage of objects below and above.
    if (type == OBJ_LABFILE) {
        object->ToDo = checked ? TODO_ALL : TODO_NONE;
    } else if (type >= OBJ_COURSE && type <= OBJ_TASK) {
        auto* treeObject = static_cast<TreeObject*>(object);
        Course* course = treeObject->OwningCourse();
        // The object's own course is preferred and the loaded course is the fallback; with
        // neither, the change is reported and dropped.
        if (!course)
            course = loadedCourse();
        if (!course) {
            UtilsReportError(Err::ObjectNotSet);
            return;
        }
        course->SetToDo(treeObject, checked);
    } else {
        // Other types, such as workbooks, have no coverage, so nothing changes and no icon is
        // redrawn.
        return;
    }
    tree->SetNodeImage(node, MapGetIcon(object, set));
    // Descendants are redrawn because the course's SetToDo may have changed their coverage along
    // with the object's.
    MapUpdateChildIcons(node, set);
    CourseObject* above = object;
    QTreeWidgetItem* aboveNode = node;
    // A tree that does not start at the course ends the walk at its top-level nodes.
    while (above->HasParent() && (aboveNode = aboveNode->parent())) {
        // Object and node climb together one level per step, so each ancestor node is redrawn from
        // its own object.
        above = above->Parent();
        tree->SetNodeImage(aboveNode, MapGetIcon(above, set));
    }
}

void MapOpenWorkbook(CourseObject* object)
{
    if (!object)
        return;
    QString file;
    // Only tasks and workbooks have a document; any other type, or an empty file name, opens
    // nothing.
    if (object->ObjType() == OBJ_TASK)
        file = static_cast<Task*>(object)->File();
    else if (object->ObjType() == OBJ_WORKBOOK)
        file = static_cast<Workbook*>(object)->File();
    if (file.isEmpty())
        return;
    // A viewer that does not start has told the student so; the tree goes on.
    HelpOpenWindow(file);
}

void MapClearLabfiles()
{
    // With no course loaded there is nothing to drop.
    if (Course* course = loadedCourse())
        course->ClearLabfiles();
}
