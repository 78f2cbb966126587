/*
 * Registers the app-bar and splash scenes for the screenshot runner. Each app-bar scene goes
 * through placedBar, which calls loggedIn to build a small course in the run's work directory, log
 * a student in, make a syllabus of both goals current and write a lab page. That state lives in
 * Workshop(), so once one call succeeds, later scenes reuse it. Each scene then shapes the bar
 * (caption, tutor mode, map item, lab, menu or busy notice) and returns it for the runner to show
 * and delete.
 */
#include "Scene.h"

#include "core/Globals.h"
#include "core/Paths.h"
#include "course/Course.h"
#include "shell/appbar/AppBar.h"
#include "shell/appbar/Splash.h"
#include "students/Student.h"
#include "students/Workshop.h"
#include "support/CourseBuilder.h"
#include "syllabus/Syllabus.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTimer>

#include <cstdio>

namespace {

// A student logged in to a small course, with the default syllabus current: what the
// bar shows after start-up.
bool loggedIn()
{
    WorkshopState& w = Workshop();
    // Returning early keeps one course and student for the whole run; building again would replace
    // the objects earlier scenes were made from.
    if (w.StudentLoggedIn)
        return true;
    const QString work = SceneWorkDir();
    Globals().courseDir = QDir(work).filePath(QStringLiteral("course"));
    CourseBuilder course(Globals().courseDir);
    // Two goals, three skills and four tasks; only task 100 names a learning file, the one written
    // at the end.
    course.goal(1, QStringLiteral("Entering Data"))
        .skill(10, 1, QStringLiteral("Typing into Cells"))
        .task(100, 10, QStringLiteral("Numbers"), 1, QStringLiteral("Task001/learn.htm"))
        .task(101, 10, QStringLiteral("Text"), 2)
        .skill(11, 1, QStringLiteral("Formatting"))
        .task(110, 11, QStringLiteral("Bold and Italic"), 1)
        .goal(2, QStringLiteral("Formulas"))
        .skill(20, 2, QStringLiteral("Sums"))
        .task(200, 20, QStringLiteral("Adding a Column"), 1)
        .build();
    const QString studentDir = QDir(work).filePath(QStringLiteral("students/jsmith"));
    course.journalFor(QStringLiteral("jsmith"), studentDir);
    w.CurrentStudent = std::make_unique<Student>();
    // On failure StudentLoggedIn stays false, so the next scene that asks tries the whole set-up
    // again.
    if (!w.CurrentStudent->Init(QStringLiteral("jsmith"), {}, studentDir, false)) {
        std::fprintf(stderr, "the scene's student could not log in\n");
        return false;
    }
    w.StudentLoggedIn = true;
    auto syllabus = std::make_unique<Syllabus>(w.CurrentCourse.get());
    syllabus->Name = QStringLiteral("Entire Course");
    // Goals 1 and 2 are exactly those the builder made, so GetObject finds both.
    for (qint32 goal : {1, 2})
        syllabus->List.append(w.CurrentCourse->GetObject(OBJ_GOAL, goal));
    w.CurrentSyllabus = std::move(syllabus);

    // The page sits under labsDir at the path task 100 names, so ShowLab in the tutor scenes can
    // open it; if the file cannot be opened, nothing is written and those scenes fail.
    const QString learning = UtilsJoinPath(Globals().labsDir, QStringLiteral("Task001/learn.htm"));
    QDir().mkpath(QFileInfo(learning).path());
    QFile file(learning);
    if (file.open(QIODevice::WriteOnly))
        file.write("<h2>Entering Numbers</h2>"
                   "<p>In this lab you type a column of numbers into the spreadsheet.</p>"
                   "<ol><li>Click cell <b>A1</b>.</li><li>Type <b>42</b> and press Enter.</li>"
                   "<li>Repeat for the cells A2 to A5 with the numbers of the table below.</li></ol>"
                   "<table border=\"1\" cellpadding=\"3\"><tr><th>Cell</th><th>Number</th></tr>"
                   "<tr><td>A2</td><td>17</td></tr><tr><td>A3</td><td>8</td></tr></table>"
                   "<p>When you are done, click <i>Mark As Done</i>.</p>");
    return true;
}

// The bar as start-up leaves it: at the bottom right of the screen, names filled in.
AppBar* placedBar()
{
    if (!loggedIn())
        return nullptr;
    auto* bar = new AppBar;
    const int width = bar->Width();
    // The x value puts the bar's right edge on the screen's, and the y value puts its compact
    // height at the bottom of the usable area.
    bar->SetSize(bar->ScreenWidth() - width, bar->UsableHeight() - bar->CompactHeight(), width, 5250);
    bar->SetCaption(QStringLiteral("Corvantis Control Center - ") + Workshop().CurrentCourse->Name);
    bar->ShowStatus();
    return bar;
}

} // namespace

CORVANTIS_SCENE(AppBarCompact, "appbar-compact")
{
    return placedBar();
}

CORVANTIS_SCENE(AppBarTutorTree, "appbar-tutor-tree")
{
    AppBar* bar = placedBar();
    if (bar) {
        bar->SetCaption(QStringLiteral("%1 - Task 1 - %2").arg(Globals().appTitle, Workshop().CurrentCourse->Name));
        bar->TutorMode(true);
        // The tree opens on task 100, "Numbers", so the picture shows a task inside its skill and
        // goal.
        bar->ShowMapItem(Workshop().CurrentCourse->GetObject(OBJ_TASK, 100));
    }
    return bar;
}

CORVANTIS_SCENE(AppBarTutorLab, "appbar-tutor-lab")
{
    AppBar* bar = placedBar();
    if (!bar)
        return nullptr;
    bar->SetCaption(QStringLiteral("%1 - Task 1 - %2").arg(Globals().appTitle, Workshop().CurrentCourse->Name));
    bar->TutorMode(true);
    if (!bar->ShowLab(UtilsJoinPath(Globals().labsDir, QStringLiteral("Task001/learn.htm")))) {
        std::fprintf(stderr, "the learning file did not show\n");
        // The bar is deleted here because the runner deletes only a window that a scene returns.
        delete bar;
        return nullptr;
    }
    return bar;
}

CORVANTIS_SCENE(AppBarMenu, "appbar-menu")
{
    AppBar* bar = placedBar();
    if (!bar)
        return nullptr;
    // High enough on the screen for the menu to open below the bar.
    bar->SetSize(bar->ScreenWidth() - bar->Width() - 1500, 1500, bar->Width(), 5250);
    bar->SetMultiUser(true);
    // With the bar as the timer's context, the call is dropped if the bar is deleted first; the
    // 150 ms wait lets the runner show the bar before its menu opens.
    QTimer::singleShot(150, bar, [bar] {
        bar->ShowWorkshopMenu();
        // With the student's items open, the multi-user ones show too.
        QMenu* menu = bar->WorkshopMenu();
        if (auto* student = menu->findChild<QMenu*>(QStringLiteral("MenuStudent")))
            menu->setActiveAction(student->menuAction());
    });
    return bar;
}

CORVANTIS_SCENE(Splash, "splash")
{
    // No course directory and false give the start-up splash; the about scene passes the course
    // directory and true.
    return new ::Splash(QString(), false);
}

CORVANTIS_SCENE(About, "about")
{
    return new ::Splash(Globals().courseDir, true);
}

// Mark As Done while the lab's work is saved and checked: the notice above the bar.
CORVANTIS_SCENE(AppBarTutorChecking, "appbar-tutor-checking")
{
    AppBar* bar = placedBar();
    if (!bar)
        return nullptr;
    bar->SetCaption(QStringLiteral("%1 - Task 1 - %2").arg(Globals().appTitle, Workshop().CurrentCourse->Name));
    bar->TutorMode(true);
    if (!bar->ShowLab(UtilsJoinPath(Globals().labsDir, QStringLiteral("Task001/learn.htm")))) {
        std::fprintf(stderr, "the learning file did not show\n");
        delete bar;
        return nullptr;
    }
    // The notice is placed against the bar, which must be on the screen first.
    QTimer::singleShot(150, bar, [bar] { bar->SetBusy(true, QStringLiteral("Checking your work\u2026")); });
    return bar;
}
