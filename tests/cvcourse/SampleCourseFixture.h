/*
 * Fixture that builds the `office-basics` sample course from the source tree into a temporary
 * directory and copies its database as a new student's journal. It then sets up the workshop's
 * current student, whose `Init` loads the course the tests read through `course()`. `SetUp` points
 * the registry environment variable at a file in the temporary directory, and `TearDown` restores
 * it. `TearDown` also frees the course and clears the globals that loading filled, so each test
 * starts from the same state.
 */
#pragma once

#include "CourseChecker.h"
#include "CourseReader.h"
#include "CourseWriter.h"
#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/db/Database.h"
#include "core/db/Recordset.h"
#include "course/Course.h"
#include "course/Task.h"
#include "course/Workbook.h"
#include "labs/Datafile.h"
#include "labs/Platform.h"
#include "students/Student.h"
#include "students/Workshop.h"
#include "syllabus/Syllabus.h"
#include "support/FakeClock.h"
#include "support/FakeControlCenter.h"
#include "support/ScriptedScreen.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

// The sample course compiled and opened by the workshop's own logic, as a student who
// has just been created sees it.
class SampleCourse : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The previous value is restored in `TearDown`, so the temporary registry does not leak
        // into later tests.
        savedRegistry = qgetenv("CORVANTIS_REGISTRY");
        qputenv("CORVANTIS_REGISTRY", dir.file(QStringLiteral("registry.db")).toUtf8());
        UtilsResetErrorCount();
        const QString source = QStringLiteral(CORVANTIS_SOURCE_DIR "/courses/office-basics");
        Diagnostics diagnostics;
        std::optional<CourseSource> read = ReadCourseFile(source + QStringLiteral("/course.yaml"), diagnostics);
        ASSERT_TRUE(read);
        // The sample course must check without a single diagnostic, not just build.
        CheckCourse(*read, source, QStringLiteral("course.yaml"), diagnostics);
        ASSERT_TRUE(diagnostics.isEmpty()) << diagnostics.first().text().toStdString();
        // `value(0)` still gives an item if the build fails without any diagnostic.
        ASSERT_TRUE(BuildCourse(*read, source, courseDir(), diagnostics)) << diagnostics.value(0).text().toStdString();
        // The course and program directories are set before the student is initialised, which
        // reads the course from them.
        Globals().courseDir = courseDir();
        Globals().programDir = dir.file(QStringLiteral("program"));

        // A new student's journal: the course database copied, its Student record made hers.
        QDir().mkpath(studentDir());
        ASSERT_TRUE(QFile::copy(courseDir() + QStringLiteral("/Course.mdb"), studentDir() + QStringLiteral("/Journal.mdb")));
        EngineError error;
        auto journal = Database::open(studentDir() + QStringLiteral("/Journal.mdb"), false, error);
        ASSERT_TRUE(journal && journal->execute(QStringLiteral("UPDATE Student SET StudentID = 'ann', Name = 'Ann Bee', "
                                                               "FirstName = 'Ann', Inited = -1"),
                                                error))
            << error.detail.toStdString();
        // The journal is closed before `Student::Init` opens the same file.
        journal.reset();

        // The scripted screen is told to allow the progress dialog shown while the course loads.
        screen.allow(kProgressDialog);
        Workshop().appBar = &bar;
        Workshop().CurrentStudent = std::make_unique<Student>();
        // The ID `ann` matches the Student record written above; a successful `Init` leaves
        // `CurrentCourse` set.
        ASSERT_TRUE(Workshop().CurrentStudent->Init(QStringLiteral("ann"), {}, studentDir(), false));
        ASSERT_TRUE(Workshop().CurrentCourse);
    }
    void TearDown() override
    {
        // The course is freed before the student that loaded it, and the control bar pointer is
        // cleared last because the bar member dies with the fixture.
        WorkshopFreeCourse();
        Workshop().CurrentStudent.reset();
        Workshop().appBar = nullptr;
        Globals().loadedCourseId.clear();
        Globals().labsDir.clear();
        Globals().currentCourseName.clear();
        qputenv("CORVANTIS_REGISTRY", savedRegistry);
    }
    QString courseDir() const { return dir.file(QStringLiteral("Office Basics")); }
    QString studentDir() const { return dir.file(QStringLiteral("students/ann")); }
    Course& course() { return *Workshop().CurrentCourse; }

    // The temporary directory holds the course, the journal and the registry file for the whole
    // test.
    TempDir dir;
    // Tests of real programs need real time between the keys they send.
    std::unique_ptr<FakeClock> clock = std::make_unique<FakeClock>();
    ScriptedScreen screen;
    FakeControlCenter bar;
    QByteArray savedRegistry;
};

