#pragma once

#include <QList>
#include <QString>

class CourseObject;
class MapTree;
class QTreeWidgetItem;
class TreeObject;

// Course objects shown in a tree with their state icons. Every routine takes the tree
// (or one of its nodes), the image set (MapImages::ViewSet or EditSet) and the two
// switches that say whether workbooks and labfiles are shown. Failures go to the error
// reporter; the routines always return.

// Clears the tree and adds one top-level node per object of `list`, in order. The
// course's labfiles of the old tree are dropped.
bool MapFillTree(MapTree* tree, int set, const QList<TreeObject*>& list);
// Adds the node's children once (workbooks first, when shown), and a task's labfiles.
void MapExpandNode(MapTree* tree, QTreeWidgetItem* node, CourseObject* object, int set, bool showWorkbooks,
                   bool showLabfiles);
// The object's node, opening the nodes of its ancestors on the way. False (and
// nullptr) when it cannot be found.
bool MapFindNode(MapTree* tree, CourseObject* object, int set, bool showWorkbooks, bool showLabfiles,
                 QTreeWidgetItem*& node);
// The 1-based index of the object's icon in `set`.
qint16 MapGetIcon(const CourseObject* object, int set);
// The same for an object of `type` in done state `d` (0 not done, 1 done with a passing
// score, 2 done below it, 3 a skipped task) with syllabus coverage `toDo`.
qint16 MapIconIndex(qint16 type, int d, int toDo, int set);
// What an icon of `set` shows, in words for those who cannot see it: the done state
// ("done", "skipped", ...) and, in the edit set, the syllabus coverage. Empty for the
// empty image.
QString MapIconStateText(qint16 image, int set);
// The coverage an icon of the edit set shows (TODO_NONE, TODO_ALL or TODO_SOME), or -1
// for an icon without a check box.
int MapIconCoverage(qint16 image, int set);
// Puts the object wholly in or out of the syllabus shown and refreshes the icons of its
// node, the nodes below it and those above it.
void MapSetToDo(QTreeWidgetItem* node, CourseObject* object, bool checked, int set);
void MapUpdateChildIcons(QTreeWidgetItem* node, int set);
CourseObject* MapNodeObject(QTreeWidgetItem* node);
QString MapNodeKey(const CourseObject* object);
void MapSetNodeTag(QTreeWidgetItem* node, const CourseObject* object);
// The tag of a node: ObjType × 1048576 + ID.
qint32 MapNodeTag(QTreeWidgetItem* node);
// Shows the document of a task or workbook in a help viewer window of its own.
void MapOpenWorkbook(CourseObject* object);
// Drops every labfile the course made for its trees.
void MapClearLabfiles();
