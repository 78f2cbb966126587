/*
 * Builds the roadmap, syllabus, prerequisite and preference dialogs on a student part way through
 * a course. studentWithProgress builds the course once, logs the student in, records answers and
 * finished tasks through Course, writes the course's About.hlp and makes syllabus 5 current. Every
 * scene calls it first and stops if it fails. roadmapIn and reveal then create a Roadmap in a
 * given mode and expand or select tree nodes. keptSyllabus keeps the syllabi handed to roadmaps
 * alive for the whole run.
 */
#include "Scene.h"

#include "core/Globals.h"
#include "core/Paths.h"
#include "course/Course.h"
#include "course/Task.h"
#include "shell/map/MapTree.h"
#include "shell/map/MapUtils.h"
#include "shell/preferences/DBPathInfo.h"
#include "shell/preferences/DBProperties.h"
#include "shell/roadmap/DBAddPreskills.h"
#include "shell/roadmap/DBSyllabus.h"
#include "shell/roadmap/Roadmap.h"
#include "students/Student.h"
#include "students/Workshop.h"
#include "support/CourseBuilder.h"
#include "syllabus/Syllabus.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

const QString kCourseName = QStringLiteral("Spreadsheets for the Office");

// A student halfway through a course: tasks done with good and poor scores, one
// skipped, answers recorded, two stored syllabi and a course About.hlp.
bool studentWithProgress()
{
    WorkshopState& w = Workshop();
    // If a course with this name is already loaded, an earlier scene made the student, so the work
    // happens once per run. Any other course is freed before building.
    if (w.CurrentCourse && w.CurrentCourse->Name == kCourseName)
        return true;
    const QString work = QDir(SceneWorkDir()).filePath(QStringLiteral("roadmap"));
    WorkshopFreeCourse();
    Globals().courseDir = QDir(work).filePath(QStringLiteral("course"));
    CourseBuilder course(Globals().courseDir, QStringLiteral("OFFICE"), kCourseName);
    // Task 110 gets both data files of platform 1 through TaskDatafile, which the reset scene
    // marks later. Skill 20 needs skill 10 and skill 21 needs 11. Goal 2's ContextID 20 matches
    // the anchor named 20 in About.hlp below.
    course.goal(1, QStringLiteral("Entering Data"))
        .skill(10, 1, QStringLiteral("Typing into Cells"))
        .task(100, 10, QStringLiteral("Numbers"), 1, QStringLiteral("Task001/learn.htm"))
        .task(101, 10, QStringLiteral("Text and Labels"), 2)
        .task(102, 10, QStringLiteral("Dates and Times"), 3)
        .skill(11, 1, QStringLiteral("Formatting Cells"))
        .task(110, 11, QStringLiteral("Bold, Italic and Underlined Headings of a Report"), 4)
        .task(111, 11, QStringLiteral("Number Formats"), 5)
        .goal(2, QStringLiteral("Formulas and Functions"))
        .skill(20, 2, QStringLiteral("Sums and Averages"))
        .task(200, 20, QStringLiteral("Adding a Column"), 6)
        .task(201, 20, QStringLiteral("The Average of a Range"), 7)
        .skill(21, 2, QStringLiteral("Cell References"))
        .task(210, 21, QStringLiteral("Relative and Absolute References"), 8)
        .goal(3, QStringLiteral("Charts"))
        .skill(30, 3, QStringLiteral("Column Charts"))
        .task(300, 30, QStringLiteral("A Chart of Monthly Sales"), 9)
        .workbook(900, OBJ_GOAL, 1, QStringLiteral("Data Entry Workbook"), QStringLiteral("entry.htm"))
        .platform(1, QStringLiteral("Spreadsheet"), QStringLiteral("sheet"))
        .datafile(31, 1, QStringLiteral("report.xls"))
        .datafile(32, 1, QStringLiteral("styles.xls"))
        .link(QStringLiteral("TaskDatafile"), 110, 31, true, false)
        .link(QStringLiteral("TaskDatafile"), 110, 32, true, false)
        .sql(QStringLiteral("INSERT INTO PreSkills (SkillID, PreSkillID) VALUES (20, 10)"))
        .sql(QStringLiteral("INSERT INTO PreSkills (SkillID, PreSkillID) VALUES (21, 11)"))
        .sql(QStringLiteral("UPDATE Goal SET ContextID = 20 WHERE ID = 2"))
        .syllabus(5, QStringLiteral("Formulas first"), {{OBJ_GOAL, 2}, {OBJ_SKILL, 10}})
        .syllabus(6, QStringLiteral("Charts only"), {{OBJ_GOAL, 3}})
        .build();
    const QString studentDir = QDir(work).filePath(QStringLiteral("students/mgarcia"));
    course.journalFor(QStringLiteral("mgarcia"), studentDir);
    w.CurrentStudent = std::make_unique<Student>();
    if (!w.CurrentStudent->Init(QStringLiteral("mgarcia"), {}, studentDir, false)) {
        std::fprintf(stderr, "the roadmap scenes' student could not log in\n");
        return false;
    }
    w.StudentLoggedIn = true;
    w.CurrentStudent->FullName = QStringLiteral("Maria Garcia");
    // With a passing score of 70, task 101's one right answer out of two (50) falls below it.
    w.CurrentStudent->PassingScore = 70;
    Course& c = *w.CurrentCourse;
    auto task = [&c](qint32 id) { return static_cast<Task*>(c.GetObject(OBJ_TASK, id)); };
    // Numbers: all right; Text: one of two right (below passing); Dates: skipped.
    c.RecordAnswer(100, 1, 1, {}, false, true, true, false);
    c.TaskDone(task(100), false);
    c.RecordAnswer(101, 1, 1, {}, false, true, true, false);
    c.RecordAnswer(101, 2, 2, {}, false, false, false, false);
    c.TaskDone(task(101), false);
    c.TaskDone(task(102), true);
    c.RecordAnswer(200, 1, 1, {}, false, true, true, false);
    c.TaskDone(task(200), false);

    // About.hlp is looked up under the labs directory and overwritten; if it cannot be opened the
    // course goes on without it.
    QFile about(UtilsFindFile(Globals().labsDir, QStringLiteral("About.hlp")));
    if (about.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        about.write("<html><body><h2>Spreadsheets for the Office</h2>"
                    "<p>This course teaches you to enter data, build formulas and chart the results in a "
                    "spreadsheet.</p><p>Work through the goals in order, or build a syllabus of your own.</p>"
                    "<h3><a name=\"20\">Formulas and Functions</a></h3>"
                    "<p>Formulas let the spreadsheet do the arithmetic: sums, averages and references to other "
                    "cells.</p></body></html>");
    }
    StartupSetSyllabus(w.CurrentStudent->LoadSyllabus(5));
    return true;
}

// A roadmap whose SetUp fails is deleted here, so callers get either a set-up roadmap or nullptr.
Roadmap* roadmapIn(int mode, Syllabus* syllabus)
{
    auto* roadmap = new Roadmap(mode, syllabus);
    if (!roadmap->SetUp()) {
        delete roadmap;
        std::fprintf(stderr, "the roadmap did not set up in mode %d\n", mode);
        return nullptr;
    }
    return roadmap;
}

// Does nothing when the object or its node cannot be found. With select, the node is made current
// and the click position is set to ClickMisses before NodeClicked runs.
void reveal(Roadmap* roadmap, qint16 type, qint32 id, bool select)
{
    MapTree* tree = roadmap->Tree();
    QTreeWidgetItem* node = nullptr;
    TreeObject* object = Workshop().CurrentCourse->GetObject(type, id);
    if (object && MapFindNode(tree, object, tree->ImageSet(), tree->ShowWorkbooks(), tree->ShowLabfiles(), node)) {
        MapExpandNode(tree, node, object, tree->ImageSet(), tree->ShowWorkbooks(), tree->ShowLabfiles());
        if (select) {
            tree->setCurrentItem(node);
            tree->SetClickPosition(MapTree::ClickMisses);
            roadmap->NodeClicked(node);
        }
    }
}

// Syllabi the scenes show; they live as long as the run.
Syllabus* keptSyllabus(qint32 id)
{
    // A Roadmap receives a raw pointer, so each loaded syllabus stays in this static list until
    // the program ends. Every call loads a new copy, even for an ID already loaded.
    static std::vector<std::unique_ptr<Syllabus>> kept;
    kept.push_back(Workshop().CurrentStudent->LoadSyllabus(id));
    return kept.back().get();
}

} // namespace

CORVANTIS_SCENE(RoadmapBrowse, "roadmap-browse")
{
    if (!studentWithProgress())
        return nullptr;
    Roadmap* roadmap = roadmapIn(Roadmap::Browse, nullptr);
    if (roadmap) {
        // Goal 1 and skill 10 are only expanded; goal 2 is selected before skill 20 under it is
        // expanded.
        reveal(roadmap, OBJ_GOAL, 1, false);
        reveal(roadmap, OBJ_SKILL, 10, false);
        reveal(roadmap, OBJ_GOAL, 2, true);
        reveal(roadmap, OBJ_SKILL, 20, false);
    }
    return roadmap;
}

CORVANTIS_SCENE(RoadmapEdit, "roadmap-edit-syllabus")
{
    if (!studentWithProgress())
        return nullptr;
    Roadmap* roadmap = roadmapIn(Roadmap::EditSyllabus, keptSyllabus(5));
    if (roadmap) {
        reveal(roadmap, OBJ_SKILL, 10, false);
        reveal(roadmap, OBJ_SKILL, 21, false);
        reveal(roadmap, OBJ_GOAL, 3, false);
    }
    return roadmap;
}

CORVANTIS_SCENE(RoadmapView, "roadmap-view-syllabus")
{
    if (!studentWithProgress())
        return nullptr;
    Roadmap* roadmap = roadmapIn(Roadmap::ViewSyllabus, keptSyllabus(5));
    if (roadmap) {
        reveal(roadmap, OBJ_SKILL, 10, false);
        reveal(roadmap, OBJ_SKILL, 20, false);
    }
    return roadmap;
}

CORVANTIS_SCENE(RoadmapReset, "roadmap-reset")
{
    if (!studentWithProgress())
        return nullptr;
    Roadmap* roadmap = roadmapIn(Roadmap::Reset, nullptr);
    if (roadmap) {
        reveal(roadmap, OBJ_SKILL, 10, false);
        reveal(roadmap, OBJ_TASK, 110, false);
        MapTree* tree = roadmap->Tree();
        TreeObject* typing = Workshop().CurrentCourse->GetObject(OBJ_SKILL, 10);
        // Marks skill 10 and task 110's lab-file node as to-do. The lab-file key combines data
        // file 31 and task 110 as 31*1024+110, giving "l31854"; if no such node exists, nothing
        // more is marked.
        MapSetToDo(tree->NodeByKey(MapNodeKey(typing)), typing, true, tree->ImageSet());
        QTreeWidgetItem* report = tree->NodeByKey(QStringLiteral("l%1").arg(31 * 1024 + 110));
        if (report)
            MapSetToDo(report, MapNodeObject(report), true, tree->ImageSet());
    }
    return roadmap;
}

CORVANTIS_SCENE(SyllabusDialog, "syllabus-dialog")
{
    if (!studentWithProgress())
        return nullptr;
    auto* dialog = new DBSyllabus;
    if (!dialog->SetUp()) {
        delete dialog;
        return nullptr;
    }
    return dialog;
}

CORVANTIS_SCENE(AddPreskills, "syllabus-prerequisites")
{
    if (!studentWithProgress())
        return nullptr;
    Course& course = *Workshop().CurrentCourse;
    // Goal 2 goes into the to-do list before the dialog is built. Skills 10 and 11 are the
    // prerequisites of goal 2's skills 20 and 21.
    course.InitToDo({course.GetObject(OBJ_GOAL, 2)});
    QList<TreeObject*> preskills{course.GetObject(OBJ_SKILL, 10), course.GetObject(OBJ_SKILL, 11)};
    auto* dialog = new DBAddPreskills(preskills);
    if (!dialog->SetUp()) {
        delete dialog;
        return nullptr;
    }
    MapTree* tree = dialog->Tree();
    QTreeWidgetItem* node = nullptr;
    TreeObject* typing = course.GetObject(OBJ_SKILL, 10);
    // Expands skill 10 with workbooks and lab files hidden.
    if (MapFindNode(tree, typing, tree->ImageSet(), false, false, node))
        MapExpandNode(tree, node, typing, tree->ImageSet(), false, false);
    return dialog;
}

CORVANTIS_SCENE(Preferences, "preferences")
{
    if (!studentWithProgress())
        return nullptr;
    auto* dialog = new DBProperties;
    if (!dialog->SetUp()) {
        delete dialog;
        return nullptr;
    }
    return dialog;
}

CORVANTIS_SCENE(PathInfo, "path-info")
{
    if (!studentWithProgress())
        return nullptr;
    // The course name and wave directory are set before the dialog is built and SetUp runs.
    Globals().currentCourseName = kCourseName;
    Workshop().WaveDir = QDir(SceneWorkDir()).filePath(QStringLiteral("program/Waves"));
    auto* dialog = new DBPathInfo;
    dialog->SetUp();
    return dialog;
}
