#pragma once

#include "core/DatabaseLocation.h"
#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/Paths.h"
#include "core/Globals.h"
#include "core/db/Recordset.h"
#include "course/Course.h"
#include "course/CourseSchema.h"
#include "students/Student.h"
#include "students/Workshop.h"
#include "syllabus/Syllabus.h"
#include "support/CourseBuilder.h"
#include "support/FakeClock.h"
#include "support/ScriptedScreen.h"
#include "support/TempDir.h"
#include "support/TestCentre.h"
#include "support/TestServer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

// The rows a statement gives on the course's journal, each as column name -> value.
inline QList<QVariantMap> rowsOf(Course& course, const QString& sql)
{
    QList<QVariantMap> rows;
    EngineError error;
    auto rs = course.DB()->openRecordset(sql, error);
    EXPECT_TRUE(rs) << sql.toStdString() << ": " << error.detail.toStdString();
    for (; rs && !rs->eof(); rs->moveNext()) {
        QVariantMap row;
        for (const QString& name : rs->fieldNames()) {
            QVariant value;
            rs->value(name, value);
            row.insert(name, value);
        }
        rows.append(row);
    }
    return rows;
}

inline QVariantMap rowOf(Course& course, const QString& table, qint32 id)
{
    return rowsOf(course, QStringLiteral("SELECT * FROM %1 WHERE ID = %2").arg(table).arg(id)).value(0);
}

// A course directory built fresh for each test, its own settings store, and the
// workshop state cleared afterwards. A suite that stores progress runs on both engines
// (OnBothEngines below): on the server the test runs in centre mode, its course and
// journals schemas on the private test server.
class CourseFixture : public ::testing::Test {
protected:
    virtual TestEngine engine() const { return TestEngine::File; }

    // The student's journal made from the built course (see CourseBuilder::journalFor),
    // where the engine keeps it: on the server the course is copied there and the journal
    // moved, its file removed so that nothing reads it by mistake.
    QString journalFor(const QString& studentId, const QString& studentDir, const QByteArray& storedPassword = {})
    {
        const QString made = builder->journalFor(studentId, studentDir, storedPassword);
        if (centre) {
            // The course's file stays: the builder makes every journal from it.
            if (!courseOnServer)
                copyOntoServer(builder->databasePath());
            courseOnServer = true;
            copyOntoServer(UtilsJoinPath(made, QStringLiteral("Journal.mdb")));
            EXPECT_TRUE(QFile::remove(UtilsJoinPath(made, QStringLiteral("Journal.mdb"))));
        }
        return made;
    }
    void copyOntoServer(const QString& path)
    {
        const DatabaseLocation location = DatabaseLocation::Of(path);
        ASSERT_TRUE(location.onServer()) << path.toStdString();
        EngineError error;
        {
            auto from = Database::open(path, true, error);
            ASSERT_TRUE(from) << error.detail.toStdString();
            auto to = location.create(error);
            ASSERT_TRUE(to) << error.detail.toStdString();
            ASSERT_TRUE(CourseSchemaCopy(*from, *to, error)) << error.detail.toStdString();
        }
    }

    void SetUp() override
    {
        savedRegistry = qgetenv("CORVANTIS_REGISTRY");
        qputenv("CORVANTIS_REGISTRY", dir.file(QStringLiteral("registry.db")).toUtf8());
        Globals().courseDir = dir.file(QStringLiteral("course"));
        Globals().programDir = dir.file(QStringLiteral("program"));
        Globals().debugMode = false;
        // Each test starts with no reports counted towards the quit question.
        UtilsResetErrorCount();
        builder = std::make_unique<CourseBuilder>(Globals().courseDir);
        if (engine() == TestEngine::Server)
            centre = std::make_unique<TestCentre>();
    }
    void TearDown() override
    {
        WorkshopFreeCourse();
        Workshop().CurrentStudent.reset();
        Workshop().GuestLoggedIn = false;
        Workshop().appBar = nullptr;
        Globals().debugMode = false;
        Globals().loadedCourseId.clear();
        Globals().labsDir.clear();
        Globals().currentCourseName.clear();
    }
    ~CourseFixture() override
    {
        // After the suite's own members (a course holding its journal open) are gone, and
        // in the test's own settings store.
        centre.reset();
        qputenv("CORVANTIS_REGISTRY", savedRegistry);
    }

    // Two goals; the second's tasks are numbered out of order, two with the same number.
    void standardCourse()
    {
        builder->goal(1, QStringLiteral("Cells"))
            .skill(10, 1, QStringLiteral("Typing"))
            .task(100, 10, QStringLiteral("Numbers"), 1, QStringLiteral("Task001/learn.htm"))
            .task(101, 10, QStringLiteral("Text"), 2)
            .task(102, 10, QStringLiteral("Dates"), 3)
            .skill(11, 1, QStringLiteral("Formats"))
            .task(110, 11, QStringLiteral("Bold"), 7)
            .goal(2, QStringLiteral("Formulas"))
            .skill(20, 2, QStringLiteral("Sums"))
            .task(200, 20, QStringLiteral("Second"), 2)
            .task(202, 20, QStringLiteral("First A"), 1)
            .task(201, 20, QStringLiteral("First B"), 1);
    }

    TempDir dir;
    FakeClock clock; // the progress window's pauses pass at once
    std::unique_ptr<CourseBuilder> builder;
    std::unique_ptr<TestCentre> centre; // on the server only
    bool courseOnServer = false;
    QByteArray savedRegistry;
};

