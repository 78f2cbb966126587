#pragma once

#include "course/CourseFixture.h"

#include "core/DBUtils.h"
#include "course/Task.h"
#include "support/FakeControlCenter.h"

#include <QTest>

// A student logged in on a course with progress-free journal: the standard two goals,
// a workbook on the first goal, two datafiles in the lab of task 110 (skill 11), and
// skill 20 needing skill 11 first. Tests add rows with `builder` before `login()`.
class ShellCourseFixture : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        standardCourse();
        builder->workbook(900, OBJ_GOAL, 1, QStringLiteral("Cell Guide"), QStringLiteral("guide.htm"))
            .platform(1, QStringLiteral("Editor"), QStringLiteral("editor"))
            .datafile(31, 1, QStringLiteral("budget.txt"))
            .datafile(32, 1, QStringLiteral("notes.txt"))
            .link(QStringLiteral("TaskDatafile"), 110, 31, true, false)
            .link(QStringLiteral("TaskDatafile"), 110, 32, true, false)
            .sql(QStringLiteral("INSERT INTO PreSkills (SkillID, PreSkillID) VALUES (20, 11)"));
        screen.allow(kProgressDialog);
        Workshop().appBar = &bar;
    }

    void TearDown() override
    {
        Workshop().StudentLoggedIn = false;
        CourseFixture::TearDown();
    }

    // Builds the course and the student's journal; login() does it when not done yet.
    void prepareJournal()
    {
        builder->build();
        builder->journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
        prepared = true;
    }
    void editJournal(const QString& statement)
    {
        std::unique_ptr<Database> db;
        ASSERT_TRUE(DBOpenDatabase(dir.file(QStringLiteral("ab/Journal.mdb")), db));
        ASSERT_TRUE(DBExecute(db.get(), statement));
    }

    void login()
    {
        if (!prepared)
            prepareJournal();
        Workshop().CurrentStudent = std::make_unique<Student>();
        ASSERT_TRUE(Workshop().CurrentStudent->Init(QStringLiteral("ab"), {}, dir.file(QStringLiteral("ab")), false));
        Workshop().StudentLoggedIn = true;
        Workshop().CurrentStudent->PassingScore = 60;
    }

    Course& course() { return *Workshop().CurrentCourse; }
    TreeObject* object(qint16 type, qint32 id) { return course().GetObject(type, id); }
    Task* task(qint32 id) { return static_cast<Task*>(object(OBJ_TASK, id)); }

    ScriptedScreen screen;
    FakeControlCenter bar;
    bool prepared = false;
};
