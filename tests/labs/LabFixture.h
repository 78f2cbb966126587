/*
 * Sets up task 110 of the standard course for lab tests, on top of CourseFixture. The builder adds
 * two platforms, three datafiles and the task's links. SetUp then writes the master lab files and
 * two runnable stub programs, opens the course and a student journal, and installs the fake
 * desktop. Tests adjust the platform pointers and the fake launcher and desktop before calling
 * Launch, ShowLab or ShowAnswer. A test calls windowsAppear() first when each started program
 * should show a window. TearDown unhooks the desktop before the base fixture tears down.
 */
#pragma once

#include "FakeDesktop.h"
#include "FakeLauncher.h"
#include "course/CourseFixture.h"

#include "core/ErrorTexts.h"
#include "core/Paths.h"
#include "core/desktop/ProcessLauncher.h"
#include "course/Task.h"
#include "labs/Datafile.h"
#include "labs/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <functional>

// Task 110 (Task007) of the standard course: its lab runs Sheet on two datafiles (one
// named with blanks, quotes and shell characters), its solution Writer on a third.
// Both programs exist in `programDir`; the student launches automatically.
class LabFixture : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        launcher.likeTheSystem = true;
        standardCourse();
        // In each link the first flag puts the row in the lab and the second in the solution:
        // Sheet with files 11 and 12 serves the lab, Writer with file 13 the solution.
        builder->platform(1, QStringLiteral("Sheet"), QStringLiteral("sheet"))
            .platform(2, QStringLiteral("Writer"), QStringLiteral("writer"))
            .datafile(11, 1, QStringLiteral("budget.xls"), QStringLiteral("the budget"))
            .datafile(12, 1, oddName, QStringLiteral("the odd one"))
            .datafile(13, 2, QStringLiteral("letter.doc"), QStringLiteral("the letter"))
            .link(QStringLiteral("TaskPlatform"), 110, 1, true, false)
            .link(QStringLiteral("TaskDatafile"), 110, 11, true, false)
            .link(QStringLiteral("TaskDatafile"), 110, 12, true, false)
            .link(QStringLiteral("TaskPlatform"), 110, 2, false, true)
            .link(QStringLiteral("TaskDatafile"), 110, 13, false, true)
            .build();
        // Only the two lab files get master copies, which ShowLab copies into the lab directory;
        // tests that show the solution write its file themselves.
        dir.write(QStringLiteral("course/LabFiles/Task007/budget.xls"), "master budget");
        dir.write(QStringLiteral("course/LabFiles/Task007/") + oddName, "master odd");
        programDir = dir.file(QStringLiteral("programs"));
        // The stubs must exist and be executable, or a launch would fail or ask where the program
        // is.
        makeProgram(UtilsJoinPath(programDir, QStringLiteral("sheet")));
        makeProgram(UtilsJoinPath(programDir, QStringLiteral("writer")));

        studentDir = builder->journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
        // The lab directory is the task's folder, Task007, inside the student's journal directory.
        labDir = studentDir + QStringLiteral("/Task007");
        screen.allow(kProgressDialog);
        Workshop().CurrentCourse = std::make_unique<Course>();
        // An ASSERT in SetUp ends the test here, so course() is never dereferenced on a course
        // that failed to open.
        ASSERT_TRUE(Workshop().CurrentCourse->Init(studentDir, {}));
        Student::SetPath(studentDir);
        Workshop().CurrentStudent = std::make_unique<Student>();
        // With AutoLaunch set, platforms are started by the launcher; tests clear it to get the
        // by-hand instructions instead.
        Workshop().CurrentStudent->AutoLaunch = true;
        // The fake desktop is a member, so TearDown must clear this pointer before the fixture is
        // destroyed.
        UtilsSetDesktop(&desktop);

        task = static_cast<Task*>(course().GetObject(OBJ_TASK, 110));
        ASSERT_NE(task, nullptr);
        sheet = course().Platforms.value(1);
        writer = course().Platforms.value(2);
        sheet->directory = programDir;
        // These classes match those windowsAppear() gives each program's window, so the main
        // window is found by class.
        sheet->ClassMain = QStringLiteral("SheetMain");
        sheet->OpenKeys = QStringLiteral("^o,{V1},~");
        writer->directory = programDir;
        writer->ClassMain = QStringLiteral("WriterMain");
    }
    void TearDown() override
    {
        UtilsSetDesktop(nullptr);
        CourseFixture::TearDown();
    }

    Course& course() { return *Workshop().CurrentCourse; }
    Datafile* datafile(qint32 id) { return course().Datafiles.value(id); }

    // Makes the parent directories, writes a one-line shell script and adds owner execute
    // permission; the ASSERT only returns from this function, not from the test.
    static void makeProgram(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    }

    // Each started program shows its main window, of the platform's class.
    void windowsAppear()
    {
        // A window's class follows the program's file name (writer gets WriterMain, anything else
        // SheetMain) and its title is the name plus the first argument, e.g. "sheet - budget.xls";
        // handles collect in start order.
        launcher.started = [this](const FakeLauncher::Start& start, qint64 pid) {
            const QString name = QFileInfo(start.program).fileName();
            const QString windowClass = name == QLatin1String("writer") ? QStringLiteral("WriterMain") : QStringLiteral("SheetMain");
            windows.append(desktop.addProgram(name, windowClass, name + QStringLiteral(" - ") + start.arguments.value(0), pid));
        };
    }

    // Assumes the sequence parses; value() on a failed parse is not checked.
    static QList<KeyStroke> keys(const QString& text) { return ParseKeySequence(text).value(); }

    // Holds blanks, quotes, a semicolon, a command substitution, an ampersand and a wildcard, to
    // show each file reaches the program as one literal argument.
    const QString oddName = QStringLiteral("it's \"my\" data; $(rm -rf x) & *.xls");
    ScriptedScreen screen;
    FakeDesktop desktop;
    FakeLauncher launcher;
    QString programDir;
    QString studentDir;
    QString labDir;
    Task* task = nullptr;
    Platform* sheet = nullptr;
    Platform* writer = nullptr;
    QList<WindowHandle> windows;
};
