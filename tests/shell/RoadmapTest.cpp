/*
 * Drives the Roadmap dialog in its edit-syllabus, view-syllabus, reset and browse modes with
 * synthetic mouse and key events. It checks the to-do marks, stored rows, messages and layout that
 * result. The fixture helpers open a roadmap and wait until it is exposed, find the tree node for
 * a course object and scroll it into view before clicking its check box or text, drag the
 * splitter, and read a node's image number. Message boxes are queued on the fixture's screen
 * before the click that raises them and verified afterwards. Modal dialogs are handled by a
 * zero-delay timer armed before the click that opens them.
 */
#include "ShellCourseFixture.h"

#include "core/Paths.h"
#include "shell/map/MapTree.h"
#include "shell/map/MapUtils.h"
#include "shell/roadmap/DBAddPreskills.h"
#include "shell/roadmap/NodeTip.h"
#include "shell/roadmap/Roadmap.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QToolButton>

#include <functional>

namespace {

class RoadmapTest : public ShellCourseFixture {
protected:
    // The mode is a plain int, so the tests can also try values the class does not name. A failed
    // SetUp is only an EXPECT, so the window is still shown and returned. Waiting for exposure
    // lets later clicks land on mapped widgets.
    std::unique_ptr<Roadmap> open(int mode, Syllabus* syllabus = nullptr)
    {
        auto roadmap = std::make_unique<Roadmap>(mode, syllabus);
        EXPECT_TRUE(roadmap->SetUp());
        roadmap->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(roadmap.get()));
        return roadmap;
    }
    // Finds the node with the tree's own image set and workbook and lab-file flags, so it matches
    // the nodes this tree built. Scrolling brings the node's rectangles into the viewport for the
    // clicks. If the search fails, node stays null and the EXPECT records it.
    QTreeWidgetItem* reveal(Roadmap& roadmap, TreeObject* object)
    {
        QTreeWidgetItem* node = nullptr;
        MapTree* tree = roadmap.Tree();
        EXPECT_TRUE(MapFindNode(tree, object, tree->ImageSet(), tree->ShowWorkbooks(), tree->ShowLabfiles(), node));
        tree->scrollToItem(node);
        return node;
    }
    // A click in the node's check box, or on its text.
    void clickBox(Roadmap& roadmap, TreeObject* object)
    {
        QTreeWidgetItem* node = reveal(roadmap, object);
        // The point is in viewport coordinates, where the tree reports its check-box rectangle.
        QTest::mouseClick(roadmap.Tree()->viewport(), Qt::LeftButton, {}, roadmap.Tree()->CheckBoxRect(node).center());
    }
    void clickText(Roadmap& roadmap, TreeObject* object)
    {
        QTreeWidgetItem* node = reveal(roadmap, object);
        QTest::mouseClick(roadmap.Tree()->viewport(), Qt::LeftButton, {}, roadmap.Tree()->TextRect(node).center());
    }
    // Drags the splitter's handle to `x` in the splitter's coordinates.
    void dragSplitter(QSplitter* splitter, int x)
    {
        // Handle 0 of a QSplitter is never shown, so handle 1 is the one between the tree and the
        // info pane.
        QSplitterHandle* handle = splitter->handle(1);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        // The target is moved into the handle's own coordinates. With the handle at x = 200 and a
        // target of 3, the pointer goes to -197 on the handle.
        QTest::mouseMove(handle, QPoint(x - handle->x(), grip.y()));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(x - handle->x(), grip.y()));
    }
    // Returns the tree's image number for the object's node; the tests compare it against fixed
    // numbers.
    int icon(Roadmap& roadmap, TreeObject* object) { return roadmap.Tree()->NodeImage(reveal(roadmap, object)); }
    // Runs `step` on the modal dialog that the next action opens.
    void whenModalOpens(std::function<void(QWidget*)> step)
    {
        // A zero-delay timer fires only when an event loop runs, which is inside the modal
        // dialog's own loop started by the next click. ASSERT_NE here returns only from this
        // lambda, not from the test.
        QTimer::singleShot(0, [step] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            step(modal);
        });
    }
};

TEST_F(RoadmapTest, EditModeChecksASkillWithItsTasksAndSavesOnlyWithAName)
{
    login();
    Syllabus syllabus(&course());
    auto roadmap = open(Roadmap::EditSyllabus, &syllabus);
    // In this mode the first button reads OK and the third opens the prerequisite skills.
    EXPECT_EQ(roadmap->Button(0)->text(), QStringLiteral("OK"));
    EXPECT_EQ(roadmap->Button(2)->text(), QStringLiteral("&Preskills..."));
    EXPECT_TRUE(roadmap->Button(0)->isDefault());

    TreeObject* typing = object(OBJ_SKILL, 10);
    clickText(*roadmap, typing);
    EXPECT_EQ(typing->ToDo, TODO_NONE) << "a click on the text only selects";
    // A box click ticks the skill, and the tick carries down to each of its three tasks.
    clickBox(*roadmap, typing);
    for (qint32 id : {100, 101, 102})
        EXPECT_EQ(task(id)->ToDo, TODO_ALL);
    EXPECT_EQ(icon(*roadmap, object(OBJ_GOAL, 1)), 16) << "the goal shows partly covered";

    // The message is queued before the click because the box appears, and is answered, inside the
    // click.
    screen.expectMessage(QStringLiteral("You must provide a name for the syllabus."));
    QTest::mouseClick(roadmap->Button(0), Qt::LeftButton);
    screen.verify();
    EXPECT_TRUE(roadmap->isVisible());
    auto* name = roadmap->findChild<QLineEdit*>(QStringLiteral("EditName"));
    // With no name, OK leaves the dialog open and moves the focus to the name field.
    EXPECT_TRUE(name->hasFocus());

    QTest::keyClicks(name, QStringLiteral("Typing only"));
    QTest::mouseClick(roadmap->Button(0), Qt::LeftButton);
    EXPECT_EQ(roadmap->result(), QDialog::Accepted);
    EXPECT_EQ(syllabus.Name, QStringLiteral("Typing only"));
    // The saved list holds the ticked skill itself, not its three tasks.
    EXPECT_EQ(syllabus.List, (QList<TreeObject*>{typing}));
}

TEST_F(RoadmapTest, OkAsksAboutPrerequisitesAndSavesWhateverTheAnswer)
{
    login();
    Syllabus syllabus(&course());
    syllabus.Name = QStringLiteral("Sums");
    // Skill 20 is "Sums", the only skill of goal 2.
    syllabus.List = {object(OBJ_SKILL, 20)};
    auto roadmap = open(Roadmap::EditSyllabus, &syllabus);
    // The count comes from the course's prerequisite data for skill 20. Answering No skips the
    // review but still lets OK go ahead.
    screen.expectMessage(QStringLiteral("There are 1 prerequisite skills for this syllabus.\r\nDo you want to review them "
                                        "to see if you\r\nwant to add any to your syllabus?"),
                         MsgBox::No);
    QTest::mouseClick(roadmap->Button(0), Qt::LeftButton);
    screen.verify();
    EXPECT_EQ(roadmap->result(), QDialog::Accepted);
    EXPECT_EQ(syllabus.List, (QList<TreeObject*>{object(OBJ_GOAL, 2)})) << "the goal's only skill covers the goal";
}

TEST_F(RoadmapTest, KeptPrerequisitesAreCheckedAndCancellingLeavesTheMarksAsTheyWere)
{
    // Makes skill 10 a prerequisite of skill 20, so the Preskills button has something to offer.
    builder->sql(QStringLiteral("INSERT INTO PreSkills (SkillID, PreSkillID) VALUES (20, 10)"));
    login();
    // Marking task 100 done leaves skill 10 only partly done, so the dialog offers just its undone
    // tasks.
    ASSERT_TRUE(course().TaskDone(task(100), false));
    Syllabus syllabus(&course());
    syllabus.List = {object(OBJ_SKILL, 20)};
    auto roadmap = open(Roadmap::EditSyllabus, &syllabus);

    // Cancelled: the roadmap's marks stay exactly as they were.
    QList<TreeObject*> before;
    // The to-do list is read before and after the cancelled dialog to show that Escape leaves no
    // mark behind.
    course().BuildToDoList(before);
    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<DBAddPreskills*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(object(OBJ_SKILL, 11)->ToDo, TODO_ALL) << "nothing of it done: the whole skill";
        EXPECT_EQ(object(OBJ_SKILL, 10)->ToDo, TODO_SOME) << "partly done: its undone tasks";
        EXPECT_EQ(task(100)->ToDo, TODO_NONE);
        EXPECT_EQ(task(101)->ToDo, TODO_ALL);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(roadmap->Button(2), Qt::LeftButton);
    QList<TreeObject*> after;
    course().BuildToDoList(after);
    EXPECT_EQ(after, before);

    // Kept: skill 11 whole, and of skill 10 only task 102 (the student unticks 101).
    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<DBAddPreskills*>(modal);
        ASSERT_NE(dialog, nullptr);
        MapTree* tree = dialog->Tree();
        QTreeWidgetItem* node = nullptr;
        // The search uses image set 1 with workbooks and lab files hidden, in place of the roadmap
        // tree's own settings.
        ASSERT_TRUE(MapFindNode(tree, task(101), 1, false, false, node));
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->TextRect(node).center());
        EXPECT_EQ(task(101)->ToDo, TODO_ALL) << "a click on the name only selects";
        // Space on the selected task unticks it, which is the only change the student makes in
        // this dialog.
        QTest::keyClick(tree, Qt::Key_Space);
        EXPECT_EQ(task(101)->ToDo, TODO_NONE);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OK")), Qt::LeftButton);
    });
    QTest::mouseClick(roadmap->Button(2), Qt::LeftButton);
    EXPECT_EQ(object(OBJ_SKILL, 11)->ToDo, TODO_ALL);
    EXPECT_EQ(task(102)->ToDo, TODO_ALL);
    EXPECT_EQ(task(101)->ToDo, TODO_NONE);
    // The image numbers show that the roadmap's tree is redrawn with the kept marks once the
    // dialog closes.
    EXPECT_EQ(icon(*roadmap, task(102)), 32);
    EXPECT_EQ(icon(*roadmap, object(OBJ_SKILL, 20)), 22);
}

TEST_F(RoadmapTest, PreskillsButtonSaysWhenThereAreNoneAndOkThenSaysNothing)
{
    login();
    Syllabus syllabus(&course());
    syllabus.Name = QStringLiteral("Typing");
    syllabus.List = {object(OBJ_SKILL, 10)};
    auto roadmap = open(Roadmap::EditSyllabus, &syllabus);
    screen.expectMessage(QStringLiteral("There are no prerequisite skills needed for this syllabus."));
    QTest::mouseClick(roadmap->Button(2), Qt::LeftButton);
    screen.verify();
    QTest::mouseClick(roadmap->Button(0), Qt::LeftButton);
    EXPECT_EQ(roadmap->result(), QDialog::Accepted);
    // Only the Preskills message mentions prerequisites, so OK raises no second question when
    // there are none.
    EXPECT_TRUE(screen.shownTexts().filter(QStringLiteral("prerequisite")).size() == 1);
}

TEST_F(RoadmapTest, ANameThatExistsAlreadyIsUsedOnlyWhenConfirmed)
{
    // Stores syllabus 5, named "Basics", before login, so the course loads it as an existing name.
    builder->syllabus(5, QStringLiteral("Basics"), {{OBJ_SKILL, 10}});
    login();
    Syllabus syllabus(&course());
    syllabus.List = {object(OBJ_SKILL, 11)};
    auto roadmap = open(Roadmap::EditSyllabus, &syllabus);
    auto* name = roadmap->findChild<QLineEdit*>(QStringLiteral("EditName"));
    // The clash is found although only the case differs from the stored name.
    name->setText(QStringLiteral("basics"));
    const QString question = QStringLiteral("A syllabus named \"basics\" already exists.\r\nDo you want to use this name anyway?");
    screen.expectMessage(question, MsgBox::No);
    QTest::mouseClick(roadmap->Button(0), Qt::LeftButton);
    screen.verify();
    EXPECT_TRUE(roadmap->isVisible());
    // Answering No keeps the dialog open and leaves the syllabus unnamed.
    EXPECT_TRUE(syllabus.Name.isEmpty()) << "nothing changed without the student's word";

    screen.expectMessage(question, MsgBox::Yes);
    QTest::mouseClick(roadmap->Button(0), Qt::LeftButton);
    EXPECT_EQ(roadmap->result(), QDialog::Accepted);
    EXPECT_EQ(syllabus.Name, QStringLiteral("basics"));

    // Its own name is no clash when a stored syllabus is edited.
    std::unique_ptr<Syllabus> basics = Workshop().CurrentStudent->LoadSyllabus(5);
    auto again = open(Roadmap::EditSyllabus, basics.get());
    // With no message queued on the screen, OK accepts straight away when the stored syllabus
    // keeps its own name.
    QTest::mouseClick(again->Button(0), Qt::LeftButton);
    EXPECT_EQ(again->result(), QDialog::Accepted);
}

TEST_F(RoadmapTest, ResetOfAGoalWithOnlyRemoveAnswersKeepsItsDoneMarks)
{
    login();
    // The two answers for task 100 differ only in the fifth argument, and only one of them lands
    // in Answers. The reset is later checked to empty both Answers and PreAnswers.
    ASSERT_TRUE(course().RecordAnswer(100, 1, 1, {}, true, true, true, false));
    ASSERT_TRUE(course().RecordAnswer(100, 1, 1, {}, false, true, true, false));
    ASSERT_TRUE(course().TaskDone(task(100), false));
    ASSERT_EQ(rowsOf(course(), QStringLiteral("SELECT * FROM Answers WHERE TaskID = 100")).size(), 1);
    auto roadmap = open(Roadmap::Reset);
    // Reset mode opens without the info pane, and its third button opens the reset options.
    EXPECT_FALSE(roadmap->InfoShown());
    EXPECT_EQ(roadmap->Button(2)->text(), QStringLiteral("&Options..."));

    // The options dialog is answered with only the answers option ticked; done marks and lab files
    // are left alone.
    screen.expect(kResetOptionsDialog, QString(),
                  Reply{MsgBox::Ok,
                        {{QStringLiteral("done"), false}, {QStringLiteral("answers"), true}, {QStringLiteral("files"), false}}});
    QTest::mouseClick(roadmap->Button(2), Qt::LeftButton);
    clickBox(*roadmap, object(OBJ_GOAL, 1));
    EXPECT_EQ(icon(*roadmap, object(OBJ_GOAL, 1)), 13);
    // The summary names the one ticked item and lists only what the chosen options remove, joined
    // with the course's line break.
    screen.expectMessage(QStringLiteral("1 course item will be reset: \"Cells\".") + Globals().lineBreak
                             + QStringLiteral("This removes their answers to the test questions.") + Globals().lineBreak
                             + Globals().lineBreak + QStringLiteral("Do you want to reset now?"),
                         MsgBox::Yes);
    QTest::mouseClick(roadmap->Button(0), Qt::LeftButton);
    screen.verify();
    EXPECT_EQ(roadmap->result(), QDialog::Accepted);

    EXPECT_TRUE(rowsOf(course(), QStringLiteral("SELECT * FROM Answers WHERE TaskID = 100")).isEmpty());
    EXPECT_TRUE(rowsOf(course(), QStringLiteral("SELECT * FROM PreAnswers WHERE TaskID = 100")).isEmpty());
    EXPECT_TRUE(task(100)->Done());
    // The done mark survives in the loaded task and in its stored row.
    EXPECT_TRUE(rowOf(course(), QStringLiteral("Task"), 100).value(QStringLiteral("Done")).toInt() != 0);
}

TEST_F(RoadmapTest, ResetAsksWithASummaryAndEnterInTheTreeOnlyOpensTheNode)
{
    login();
    ASSERT_TRUE(course().RecordAnswer(100, 1, 1, {}, false, true, true, false));
    ASSERT_TRUE(course().TaskDone(task(100), false));
    auto roadmap = open(Roadmap::Reset);
    // The roadmap must be the active window before key presses reach the focused tree.
    QApplication::setActiveWindow(roadmap.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(roadmap.get()));
    EXPECT_EQ(roadmap->property("helpContext").toInt(), 1113);
    EXPECT_EQ(roadmap->Button(2)->property("helpContext").toInt(), 1115);
    clickBox(*roadmap, object(OBJ_GOAL, 1));
    QTreeWidgetItem* goal = reveal(*roadmap, object(OBJ_GOAL, 1));
    roadmap->Tree()->setCurrentItem(goal);
    roadmap->Tree()->setFocus();
    const bool expanded = goal->isExpanded();

    // Enter on the ticked goal, as on any tree: it opens or closes, and nothing is reset.
    QTest::keyClick(roadmap->Tree(), Qt::Key_Return);
    EXPECT_TRUE(roadmap->isVisible());
    EXPECT_NE(goal->isExpanded(), expanded);
    EXPECT_TRUE(task(100)->Done());

    // OK says what will go; No keeps it all and the window open.
    const QString& crlf = Globals().lineBreak;
    // With the options left as they open, the summary lists all three kinds of removal.
    const QString summary = QStringLiteral("1 course item will be reset: \"Cells\".") + crlf
                            + QStringLiteral("This removes their done marks, their answers to the test questions, the changes to their "
                                             "lab files.")
                            + crlf + crlf + QStringLiteral("Do you want to reset now?");
    screen.expectMessage(summary, MsgBox::No);
    QTest::mouseClick(roadmap->Button(0), Qt::LeftButton);
    screen.verify();
    EXPECT_TRUE(roadmap->isVisible());
    EXPECT_TRUE(task(100)->Done());
    // Answering No keeps the done mark and the stored answer row.
    EXPECT_EQ(rowsOf(course(), QStringLiteral("SELECT * FROM Answers WHERE TaskID = 100")).size(), 1);

    screen.expectMessage(summary, MsgBox::Yes);
    QTest::mouseClick(roadmap->Button(0), Qt::LeftButton);
    screen.verify();
    EXPECT_EQ(roadmap->result(), QDialog::Accepted);
    EXPECT_FALSE(task(100)->Done());
    EXPECT_TRUE(rowsOf(course(), QStringLiteral("SELECT * FROM Answers WHERE TaskID = 100")).isEmpty());
}

TEST_F(RoadmapTest, ANodeSaysItsStateInWordsAndItsCoverageIsACheckState)
{
    login();
    ASSERT_TRUE(course().TaskDone(task(100), false));
    auto roadmap = open(Roadmap::Reset);
    QTreeWidgetItem* done = reveal(*roadmap, task(100));
    QTreeWidgetItem* skill = reveal(*roadmap, object(OBJ_SKILL, 10));
    // Reads the text a screen reader gets: the done state, then a part saying whether the node is
    // in the syllabus.
    const auto described = [](QTreeWidgetItem* node) { return node->data(0, Qt::AccessibleDescriptionRole).toString(); };
    EXPECT_TRUE(described(done).startsWith(QStringLiteral("done"))) << described(done).toStdString();
    EXPECT_TRUE(described(done).endsWith(QStringLiteral("; not in the syllabus"))) << described(done).toStdString();
    EXPECT_EQ(done->checkState(0), Qt::Unchecked);

    // A screen reader's toggle ticks the node as Space does, with the same roll-up.
    done->setCheckState(0, Qt::Checked);
    EXPECT_EQ(task(100)->ToDo, TODO_ALL);
    EXPECT_TRUE(described(done).endsWith(QStringLiteral("; in the syllabus"))) << described(done).toStdString();
    // With one of its tasks ticked, the skill rolls up to PartiallyChecked, and its description
    // says so in words.
    EXPECT_EQ(skill->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(described(skill), QStringLiteral("not done; partly in the syllabus"));
}

TEST_F(RoadmapTest, ViewModeShowsTheSyllabusObjectsAtTheTop)
{
    login();
    Syllabus syllabus(&course());
    syllabus.Name = QStringLiteral("Mixed");
    // Skill 20 and task 110 become the two top-level items, in the list's order.
    syllabus.List = {object(OBJ_SKILL, 20), task(110)};
    auto roadmap = open(Roadmap::ViewSyllabus, &syllabus);
    MapTree* tree = roadmap->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Sums"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Task 7 - Bold"));
    EXPECT_EQ(roadmap->Button(0)->text(), QStringLiteral("Done"));
    // View mode offers a single Done button, and Return accepts the dialog.
    EXPECT_FALSE(roadmap->Button(1)->isVisible());
    QTest::keyClick(roadmap.get(), Qt::Key_Return);
    EXPECT_EQ(roadmap->result(), QDialog::Accepted);
}

TEST_F(RoadmapTest, BrowseInfoPaneFollowsTheTopicAndTheSplitterHasLimits)
{
    // Gives goal 2 topic 77, matching the anchor written into the help page below.
    builder->sql(QStringLiteral("UPDATE Goal SET ContextID = 77 WHERE ID = 2"));
    login();
    {
        // The help page found in the labs directory is overwritten with HTML whose anchor "77"
        // sits between 80 filler paragraphs on each side. That puts the topic far enough down that
        // showing it must move the scroll bar off 0.
        QFile about(UtilsFindFile(Globals().labsDir, QStringLiteral("About.hlp")));
        ASSERT_TRUE(about.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray html("<html><body><h1>About the course</h1>");
        for (int i = 0; i < 80; ++i)
            html += "<p>Filler line</p>";
        html += "<h2><a name=\"77\">Formulas</a></h2>";
        for (int i = 0; i < 80; ++i)
            html += "<p>More</p>";
        html += "</body></html>";
        about.write(html);
    }
    auto roadmap = open(Roadmap::Browse);
    EXPECT_TRUE(roadmap->InfoShown());
    QTextBrowser* info = roadmap->InfoPane();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->toPlainText().contains(QStringLiteral("About the course")));
    EXPECT_EQ(info->verticalScrollBar()->value(), 0);
    clickText(*roadmap, object(OBJ_GOAL, 2));
    EXPECT_GT(info->verticalScrollBar()->value(), 0) << "the pane moved to the goal's topic";

    EXPECT_EQ(roadmap->findChild<QToolButton*>(QStringLiteral("LegendButton"))->toolTip(), QStringLiteral("Symbol Legend"));

    auto* splitter = roadmap->findChild<QSplitter*>(QStringLiteral("Sizer"));
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    // The panes start equal to within 2 pixels.
    EXPECT_NEAR(splitter->sizes().value(0), total / 2, 2) << "half and half at the start";
    // Dragging to 3 pixels from the left collapses the tree entirely instead of keeping a sliver,
    // and Split reports 0.
    dragSplitter(splitter, 3);
    EXPECT_EQ(splitter->sizes().value(0), 0) << "a sliver of tree is not kept";
    EXPECT_EQ(roadmap->Split(), 0);
    // Dragging to 3 pixels from the right collapses the info pane, and Split reports 100.
    dragSplitter(splitter, splitter->width() - 3);
    EXPECT_EQ(splitter->sizes().value(1), 0) << "nor a sliver of info pane";
    EXPECT_EQ(roadmap->Split(), 100);
    dragSplitter(splitter, splitter->width() / 4);
    // A drag to a quarter of the width gives a Split of about 25, within 3 for handle width and
    // rounding.
    EXPECT_NEAR(roadmap->Split(), 25, 3);

    QTest::mouseClick(roadmap->findChild<QToolButton*>(QStringLiteral("InfoButton")), Qt::LeftButton);
    EXPECT_FALSE(roadmap->InfoShown());
    // Hiding the info pane destroys it, so InfoPane returns null afterwards.
    EXPECT_EQ(roadmap->InfoPane(), nullptr) << "the viewer stops with the pane";

    roadmap->resize(50, 40);
    // The minimum size is given in twips and turned into pixels with the screen's twips-per-pixel,
    // so a 50 by 40 resize stops at that bound.
    EXPECT_GE(roadmap->width(), Roadmap::MinimumWidthTwips / Globals().twipsPerPixelX);
    EXPECT_GE(roadmap->height(), Roadmap::MinimumHeightTwips / Globals().twipsPerPixelY);
}

TEST_F(RoadmapTest, ACutOffNodeShowsItsWholeTextInATip)
{
    builder->sql(QStringLiteral("UPDATE Task SET Name = 'A task name long enough to be cut off by a narrow tree' WHERE ID = 110"));
    login();
    auto roadmap = open(Roadmap::Browse);
    QTreeWidgetItem* longNode = reveal(*roadmap, task(110));
    QTreeWidgetItem* shortNode = reveal(*roadmap, object(OBJ_SKILL, 10));
    auto* splitter = roadmap->findChild<QSplitter*>(QStringLiteral("Sizer"));
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    // A 180-pixel tree is narrow enough to cut off task 110's lengthened name.
    splitter->setSizes({180, total - 180});
    MapTree* tree = roadmap->Tree();
    tree->scrollToItem(longNode);
    NodeTip* tip = roadmap->Tip();

    // A name's place runs on past the tree's edge: the pointer rests near its start.
    const auto nameStart = [tree](QTreeWidgetItem* node) {
        const QRect place = tree->TextRect(node);
        return QPoint(place.left() + 10, place.center().y());
    };
    QTest::mouseMove(tree->viewport(), nameStart(shortNode));
    // Waiting 150 ms past the tip's first delay ensures the delay has passed before no tip is
    // expected.
    QTest::qWait(NodeTip::FirstDelay + 150);
    EXPECT_EQ(tip->Node(), nullptr) << "a text that fits needs no tip";

    QTest::mouseMove(tree->viewport(), nameStart(longNode));
    EXPECT_TRUE(tip->isVisible()) << "once the tip shows, it follows at once";
    // The tip names the node under the pointer and shows that node's full text.
    EXPECT_EQ(tip->Node(), longNode);
    EXPECT_EQ(tip->text(), longNode->text(0));
}

// With text half as large again the window grows with it, and every name the tree shows
// can be read whole: the name's place holds all of it, and the tree scrolls to its end.
TEST_F(RoadmapTest, LargeTextGrowsTheWindowAndTheTreeShowsEveryNameWhole)
{
    builder->sql(QStringLiteral("UPDATE Task SET Name = 'Bold, Italic and Underlined Headings of a Long Report' WHERE ID = 110"));
    login();
    const QFont plainFont = QApplication::font();
    QSize plainSize;
    // Runs once at the plain font and once at 1.5 times its size, keeping the plain window size
    // from the first pass for comparison.
    for (qreal scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        QFont font = plainFont;
        font.setPointSizeF(plainFont.pointSizeF() * scale);
        // Setting the application font before the roadmap is built lets the window lay itself out
        // for that size.
        QApplication::setFont(font);
        {
            // The inner block destroys the roadmap before the font is restored.
            auto roadmap = open(Roadmap::Browse);
            // Revealing tasks 110 and 201 opens their branches, so the long name and a deep node
            // are among the shown items.
            reveal(*roadmap, task(110));
            reveal(*roadmap, task(201));
            MapTree* tree = roadmap->Tree();
            const QScrollBar* sideways = tree->horizontalScrollBar();
            int shown = 0;
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                // Items under a closed node have an invalid visual rectangle and are not drawn, so
                // they are skipped.
                if (!tree->visualItemRect(*it).isValid())
                    continue; // under a closed node
                ++shown;
                const QString name = (*it)->text(0);
                const QRect place = tree->TextRect(*it);
                EXPECT_GE(place.width(), tree->fontMetrics().horizontalAdvance(name)) << name.toStdString() << " is cut short";
                // The name's right edge in content coordinates must lie within what scrolling can
                // reach. With a viewport 300 wide and a scroll maximum of 120, content reaches
                // 420, so a right edge of 350 seen at scroll value 50, which is 400, passes.
                EXPECT_LE(place.right() + sideways->value(), tree->viewport()->width() + sideways->maximum())
                    << name.toStdString() << " runs past where the tree scrolls to";
            }
            // At least ten shown names keeps the loop's checks from passing on an almost empty
            // tree.
            EXPECT_GE(shown, 10);
            const QRect available = roadmap->screen()->availableGeometry();
            EXPECT_LE(roadmap->width(), available.width());
            EXPECT_LE(roadmap->height(), available.height());
            if (scale == 1.0) {
                plainSize = roadmap->size();
            } else {
                // At 1.5 times the text, each side must grow by at least 1.4 times, which leaves
                // some room for rounding and the screen's limits.
                EXPECT_GE(roadmap->width(), plainSize.width() * 1.4) << "the window grows with its text";
                EXPECT_GE(roadmap->height(), plainSize.height() * 1.4);
            }
        }
        // Restored each pass, so the next scale starts from the plain font.
        QApplication::setFont(plainFont);
    }
}

TEST_F(RoadmapTest, AJournalWhoseCountsDisagreeWithItsRowsStillShowsTheRows)
{
    prepareJournal();
    // The stored child counts are made wrong on purpose: goal 1 claims 5 children and the course
    // claims 1.
    editJournal(QStringLiteral("UPDATE Goal SET NumChildren = 5 WHERE ID = 1"));
    editJournal(QStringLiteral("UPDATE Course SET NumChildren = 1"));
    login();
    Syllabus syllabus(&course());
    syllabus.Name = QStringLiteral("All of Cells");
    auto roadmap = open(Roadmap::EditSyllabus, &syllabus);
    clickBox(*roadmap, object(OBJ_SKILL, 10));
    clickBox(*roadmap, object(OBJ_SKILL, 11));
    // The tree builds from the rows that exist, so goal 1 still shows its two skills.
    EXPECT_EQ(reveal(*roadmap, object(OBJ_GOAL, 1))->childCount(), 2) << "the rows there are";
    QTest::mouseClick(roadmap->Button(0), Qt::LeftButton);
    EXPECT_EQ(roadmap->result(), QDialog::Accepted);
    EXPECT_EQ(syllabus.List.size(), 2) << "both skills checked, whatever the count says";
}

TEST_F(RoadmapTest, AnUnknownModeOrNoCourseOpensNothing)
{
    Roadmap noCourse(Roadmap::Browse, nullptr);
    // Without a logged-in course, SetUp refuses to open.
    EXPECT_FALSE(noCourse.SetUp());
    login();
    // A mode value the class does not name also makes SetUp return false, even with a course
    // loaded.
    Roadmap unknown(7, nullptr);
    EXPECT_FALSE(unknown.SetUp());
}

} // namespace
