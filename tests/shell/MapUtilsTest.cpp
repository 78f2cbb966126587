/*
 * Checks the roadmap's tree helpers against the shell course fixture: which icon each object gets
 * in the view and edit image sets, how MapFillTree, MapFindNode and MapExpandNode build nodes
 * lazily and key them, how MapSetToDo spreads coverage up and down the tree, and how MapTree tells
 * a check-box click from a selection. Each test logs in, fills the fixture's MapTree from the
 * course or from a chosen object, and then inspects nodes through their keys: a letter followed by
 * the object's id, such as g1, s10, t100 or w900. Labfiles made while expanding a task belong to
 * the course until the next fill drops them.
 */
#include "ShellCourseFixture.h"

#include "course/Labfile.h"
#include "course/Workbook.h"
#include "shell/map/MapImages.h"
#include "shell/map/MapTree.h"
#include "shell/map/MapUtils.h"
#include "shell/map/WorkbookWindow.h"

#include <QFile>

namespace {

// The two image sets. Edit adds coverage states to each icon, which is why its count is larger.
constexpr int View = MapImages::ViewSet;
constexpr int Edit = MapImages::EditSet;

class MapUtilsTest : public ShellCourseFixture {
protected:
    // The roadmap's browse tree: the course as the root, its goals shown.
    QTreeWidgetItem* fillWithCourse(int set, bool workbooks, bool labfiles)
    {
        // The expand options are set on the tree before filling, and the same flags are passed to
        // each call below.
        tree.SetExpandOptions(workbooks, labfiles);
        EXPECT_TRUE(MapFillTree(&tree, set, {&course()}));
        QTreeWidgetItem* root = nullptr;
        EXPECT_TRUE(MapFindNode(&tree, &course(), set, workbooks, labfiles, root));
        // Only the root is expanded, so the goals get nodes but their skills do not yet.
        MapExpandNode(&tree, root, &course(), set, workbooks, labfiles);
        return root;
    }
    QTreeWidgetItem* node(const QString& key) { return tree.NodeByKey(key); }
    int image(const QString& key) { return tree.NodeImage(node(key)); }
    QStringList childTexts(QTreeWidgetItem* parent)
    {
        QStringList texts;
        for (int i = 0; i < parent->childCount(); ++i)
            texts.append(parent->child(i)->text(0));
        return texts;
    }

    MapTree tree;
};

TEST_F(MapUtilsTest, IconFollowsTypeDoneStateScoreAndCoverage)
{
    login();
    struct Case {
        const char* what;
        qint16 type;
        qint32 id;
        bool done;
        qint16 score;
        bool skipped;
        qint16 toDo;
        int set;
        int expected;
    };
    // Task 100's scores at 59 and at 60 show that a score equal to the passing mark already counts
    // as passed. A skipped task gets its own icon whatever its score.
    const Case cases[] = {
        {"course not done", OBJ_COURSE, 0, false, 0, false, TODO_NONE, View, 1},
        {"goal passed", OBJ_GOAL, 1, true, 90, false, TODO_NONE, View, 5},
        {"skill below passing", OBJ_SKILL, 10, true, 10, false, TODO_NONE, View, 9},
        {"task skipped whatever its score", OBJ_TASK, 100, true, 100, true, TODO_NONE, View, 13},
        {"task 59 against 60", OBJ_TASK, 100, true, 59, false, TODO_NONE, View, 12},
        {"task 60 against 60", OBJ_TASK, 100, true, 60, false, TODO_NONE, View, 11},
        {"course partly covered", OBJ_COURSE, 0, false, 0, false, TODO_SOME, Edit, 7},
        {"goal covered and passed", OBJ_GOAL, 1, true, 80, false, TODO_ALL, Edit, 14},
        {"skill partly covered, below", OBJ_SKILL, 10, true, 0, false, TODO_SOME, Edit, 27},
        {"task covered, skipped", OBJ_TASK, 100, true, 0, true, TODO_ALL, Edit, 35},
        {"task not covered, not done", OBJ_TASK, 100, false, 0, false, TODO_NONE, Edit, 28},
    };
    for (const Case& c : cases) {
        TreeObject* o = c.type == OBJ_COURSE ? &course() : object(c.type, c.id);
        ASSERT_NE(o, nullptr) << c.what;
        // The done state, score, coverage and, for tasks, the skipped flag are all set before each
        // lookup, so no case inherits state from the one before.
        o->InitDone(c.done, {});
        o->Score = c.score;
        o->ToDo = c.toDo;
        if (c.type == OBJ_TASK)
            static_cast<Task*>(o)->Skipped = c.skipped;
        EXPECT_EQ(MapGetIcon(o, c.set), c.expected) << c.what;
        // Every icon must fall within its set's image count.
        EXPECT_LE(MapGetIcon(o, c.set), MapImages::Count(c.set)) << c.what;
    }

    Workbook* workbook = course().AllWorkbooks.value(900);
    ASSERT_NE(workbook, nullptr);
    EXPECT_EQ(MapGetIcon(workbook, View), 14);
    EXPECT_EQ(MapGetIcon(workbook, Edit), 36);
    Labfile* labfile = nullptr;
    ASSERT_TRUE(course().AddLabfile(course().Datafiles.value(31), task(110), labfile));
    labfile->ToDo = TODO_ALL;
    // A labfile has an icon only in the edit set; in the view set it gets 0.
    EXPECT_EQ(MapGetIcon(labfile, Edit), 38);
    EXPECT_EQ(MapGetIcon(labfile, View), 0) << "no view image for a labfile";
    EXPECT_EQ(MapImages::Count(View), 14);
    EXPECT_EQ(MapImages::Count(Edit), 38);
}

TEST_F(MapUtilsTest, NodesAreMadeLazilyOnceWithKeysTagsAndTexts)
{
    login();
    QTreeWidgetItem* root = fillWithCourse(View, true, false);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(root->text(0), QStringLiteral("Spreadsheets"));
    EXPECT_EQ(childTexts(root), (QStringList{QStringLiteral("Cells"), QStringLiteral("Formulas")}));
    // Skill nodes are not made until their goal is expanded.
    EXPECT_EQ(node(QStringLiteral("s10")), nullptr) << "skills wait until their goal opens";

    QTreeWidgetItem* cells = node(QStringLiteral("g1"));
    // The test pins the exact tag value for goal 1, so a change in how tags are built shows up
    // here.
    EXPECT_EQ(MapNodeTag(cells), 2 * 1048576 + 1);
    EXPECT_EQ(MapNodeObject(cells), object(OBJ_GOAL, 1));
    // The node is marked expanded first, as the tree does when it opens a node, and MapExpandNode
    // then fills in its children.
    cells->setExpanded(true); // the opener
    MapExpandNode(&tree, cells, object(OBJ_GOAL, 1), View, true, false);
    // The workbook node comes before the skills, and expanding twice would not duplicate children.
    EXPECT_EQ(childTexts(cells), (QStringList{QStringLiteral("Cell Guide"), QStringLiteral("Typing"), QStringLiteral("Formats")}))
        << "the workbook first, each child once";
    EXPECT_EQ(MapNodeObject(node(QStringLiteral("w900"))), course().AllWorkbooks.value(900));

    QTreeWidgetItem* typing = node(QStringLiteral("s10"));
    MapExpandNode(&tree, typing, object(OBJ_SKILL, 10), View, true, false);
    EXPECT_EQ(childTexts(typing),
              (QStringList{QStringLiteral("Task 1 - Numbers"), QStringLiteral("Task 2 - Text"), QStringLiteral("Task 3 - Dates")}));
    EXPECT_TRUE(typing->isExpanded());
    // Tree texts cannot be edited in place.
    EXPECT_FALSE(node(QStringLiteral("t100"))->flags() & Qt::ItemIsEditable);
}

TEST_F(MapUtilsTest, FindingADeepTaskOpensItsGoalAndSkill)
{
    login();
    // With both expand options off, neither workbooks nor labfiles get nodes.
    tree.SetExpandOptions(false, false);
    ASSERT_TRUE(MapFillTree(&tree, View, {&course()}));
    QTreeWidgetItem* found = nullptr;
    // Finding a task expands only its goal and skill; g1's skill s10 still has no node.
    ASSERT_TRUE(MapFindNode(&tree, task(201), View, false, false, found));
    EXPECT_EQ(found->text(0), QStringLiteral("Task 1 - First B"));
    EXPECT_TRUE(node(QStringLiteral("g2"))->isExpanded());
    EXPECT_TRUE(node(QStringLiteral("s20"))->isExpanded());
    EXPECT_EQ(node(QStringLiteral("s10")), nullptr) << "only the path to the task opens";

    // A tree of a syllabus: the skill is a top-level node, its goal is not in the tree.
    ASSERT_TRUE(MapFillTree(&tree, View, {object(OBJ_SKILL, 20)}));
    // In a tree rooted at a skill, the found task sits directly under the top-level node.
    ASSERT_TRUE(MapFindNode(&tree, task(200), View, false, false, found));
    EXPECT_EQ(found->parent(), tree.topLevelItem(0));
}

TEST_F(MapUtilsTest, CheckingASkillCoversItsTasksAndUpdatesItsGoalAndCourse)
{
    login();
    course().SetToDo(&course(), false);
    fillWithCourse(Edit, true, false);
    QTreeWidgetItem* found = nullptr;
    ASSERT_TRUE(MapFindNode(&tree, task(100), Edit, true, false, found));
    // Kept to show later that checking a skill leaves the workbook's image alone.
    const int workbookIcon = image(QStringLiteral("w900"));

    MapSetToDo(node(QStringLiteral("s10")), object(OBJ_SKILL, 10), true, Edit);
    for (qint32 id : {100, 101, 102}) {
        EXPECT_EQ(task(id)->ToDo, TODO_ALL);
        EXPECT_EQ(image(QStringLiteral("t%1").arg(id)), 32) << "task " << id << " shows a crossed box";
    }
    EXPECT_EQ(object(OBJ_GOAL, 1)->ToDo, TODO_SOME);
    EXPECT_EQ(image(QStringLiteral("g1")), 16) << "goal hatched: one of its two skills";
    EXPECT_EQ(image(MapNodeKey(&course())), 7);
    EXPECT_EQ(image(QStringLiteral("w900")), workbookIcon) << "a workbook keeps its icon";

    MapSetToDo(node(QStringLiteral("s11")), object(OBJ_SKILL, 11), true, Edit);
    // Once both skills are checked, the goal's image becomes the covered one.
    EXPECT_EQ(image(QStringLiteral("g1")), 13) << "both skills: the goal is covered";

    MapSetToDo(node(QStringLiteral("s10")), object(OBJ_SKILL, 10), false, Edit);
    MapSetToDo(node(QStringLiteral("s11")), object(OBJ_SKILL, 11), false, Edit);
    EXPECT_EQ(object(OBJ_GOAL, 1)->ToDo, TODO_NONE);
    EXPECT_EQ(image(QStringLiteral("g1")), 10);
    EXPECT_EQ(image(MapNodeKey(&course())), 1);
}

TEST_F(MapUtilsTest, ATaskOpensOnItsLabfilesAndAFillDropsThem)
{
    login();
    course().SetToDo(&course(), false);
    // Here labfiles are expanded and workbooks are not.
    fillWithCourse(Edit, false, true);
    QTreeWidgetItem* bold = nullptr;
    ASSERT_TRUE(MapFindNode(&tree, task(110), Edit, false, true, bold));
    // A task with datafiles shows an expand indicator before it has children.
    EXPECT_EQ(bold->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    bold->setExpanded(true);
    MapExpandNode(&tree, bold, task(110), Edit, false, true);
    EXPECT_EQ(childTexts(bold), (QStringList{QStringLiteral("budget.txt"), QStringLiteral("notes.txt")}));
    // Expanding task 110 makes one Labfile per datafile and adds it to the course, two here.
    EXPECT_EQ(course().Labfiles.size(), 2);

    QTreeWidgetItem* budget = bold->child(0);
    auto* labfile = dynamic_cast<Labfile*>(MapNodeObject(budget));
    ASSERT_NE(labfile, nullptr);
    MapSetToDo(budget, labfile, true, Edit);
    EXPECT_EQ(labfile->ToDo, TODO_ALL);
    EXPECT_EQ(tree.NodeImage(budget), 38);
    // Checking a labfile leaves its task's coverage alone.
    EXPECT_EQ(task(110)->ToDo, TODO_NONE) << "a labfile is ticked on its own";

    // Filling with no objects empties the tree and drops the course's labfiles along with it.
    ASSERT_TRUE(MapFillTree(&tree, Edit, {}));
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_TRUE(course().Labfiles.isEmpty());
}

TEST_F(MapUtilsTest, AnObjectWithNoChildrenOpensOnNothing)
{
    // Goal 3 is added with no skills before login, so the course loads it as an empty goal.
    builder->goal(3, QStringLiteral("Empty"));
    login();
    fillWithCourse(View, true, true);
    QTreeWidgetItem* empty = node(QStringLiteral("g3"));
    ASSERT_NE(empty, nullptr);
    empty->setExpanded(true);
    EXPECT_EQ(empty->childCount(), 0);
    // An object with no children loses its expand indicator once it is opened.
    EXPECT_EQ(empty->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    QTreeWidgetItem* found = nullptr;
    // The empty goal does not stop a search from expanding the other goals.
    ASSERT_TRUE(MapFindNode(&tree, task(100), View, true, true, found)) << "the other goals still open";
}

TEST_F(MapUtilsTest, AClickTogglesOnlyWithinTheCheckBoxOrWithShift)
{
    login();
    fillWithCourse(Edit, false, false);
    tree.resize(400, 300);
    tree.show();
    QTreeWidgetItem* cells = node(QStringLiteral("g1"));
    QList<QTreeWidgetItem*> clicked;
    QObject::connect(&tree, &MapTree::nodeClicked, [&](QTreeWidgetItem* n) { clicked.append(n); });

    // CheckBoxRect gives the area of the node's check box in viewport coordinates, and the first
    // click lands in its centre.
    const QRect box = tree.CheckBoxRect(cells);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_TRUE(tree.ClickHitsBox(cells));

    const QRect text = tree.visualItemRect(cells);
    // 30 pixels to the right of the box, on the same row, is the node's text: still a nodeClicked,
    // but not a toggle.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(box.right() + 30, text.center().y()));
    ASSERT_EQ(clicked.size(), 2);
    EXPECT_FALSE(tree.ClickHitsBox(cells)) << "a click on the text only selects";

    tree.setCurrentItem(node(MapNodeKey(&course())));
    // Moving down from the course node selects goal 1, emits nodeClicked and does not toggle.
    QTest::keyClick(&tree, Qt::Key_Down);
    EXPECT_EQ(clicked.last(), cells);
    EXPECT_FALSE(tree.ClickHitsBox(cells)) << "arrowing onto a node never toggles";
    // Shift+Down counts as a hit on the box, and so does Space below.
    QTest::keyClick(&tree, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(tree.ClickHitsBox(clicked.last())) << "with Shift held it does";
    QTest::keyClick(&tree, Qt::Key_Space);
    EXPECT_TRUE(tree.ClickHitsBox(clicked.last()));
}

TEST_F(MapUtilsTest, AWorkbookOpensInADocumentWindowAndAnEmptyFileOpensNothing)
{
    login();
    {
        // guide.htm is written into the labs directory, where the workbook's file is looked up.
        QFile file(QDir(Globals().labsDir).filePath(QStringLiteral("guide.htm")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><body><h1>Guide to cells</h1></body></html>");
    }
    // A task with no learning file opens no window.
    MapOpenWorkbook(task(101)); // no learning file
    EXPECT_EQ(WorkbookWindow::Current(), nullptr);

    MapOpenWorkbook(course().AllWorkbooks.value(900));
    WorkbookWindow* window = WorkbookWindow::Current();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->toPlainText().contains(QStringLiteral("Guide to cells")));
    // The window is deleted here so it does not outlive the test.
    delete window;
}

} // namespace
