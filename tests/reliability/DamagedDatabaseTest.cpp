/*
 * Checks that a damaged journal or course database is refused, with a message box naming its path.
 * Each test builds a small course with CourseBuilder, spoils a database in each of the eleven ways
 * listed in kDamages, and then either logs student ab in on a copy of the course database or
 * locates the course through OpenCourseLocate. A ScriptedScreen answers the dialogs and records
 * every prompt shown. SetUp points the settings store at a file in the test's temporary directory
 * through CORVANTIS_REGISTRY, and TearDown unloads the course and student and restores that
 * variable.
 */
#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/db/Database.h"
#include "course/Course.h"
#include "students/CourseSelection.h"
#include "students/Student.h"
#include "students/Workshop.h"
#include "support/CourseBuilder.h"
#include "support/FakeClock.h"
#include "support/ScriptedScreen.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs one SQL statement against the database. A failing ASSERT_TRUE returns from this helper
// only, so the calling lambda and test carry on and the failure is still recorded.
void spoilWithSql(const QString& database, const QString& sql)
{
    EngineError error;
    auto db = Database::open(database, false, error);
    ASSERT_TRUE(db) << error.detail.toStdString();
    ASSERT_TRUE(db->execute(sql, error)) << sql.toStdString() << ": " << error.detail.toStdString();
}

// Replaces the file's whole contents with `bytes`; Truncate drops whatever lay past them.
void overwrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// One way of spoiling a database: a name for SCOPED_TRACE, the change itself, and whether
// OpenCourseLocate must still accept the course.
struct Damage {
    const char* name;
    std::function<void(const QString& database)> spoil;
    // Reading a course's identity looks at the Course table alone.
    bool courseStillReadable;
};

// Only the first four entries leave the Course table unreadable, and only those expect a second
// locate dialog and a refused course.
const Damage kDamages[] = {
    {"not a database", [](const QString& db) { overwrite(db, "Corvantis journal\r\nbut only text\r\n"); }, false},
    {"truncated inside its first page", [](const QString& db) { overwrite(db, readFile(db).left(1500)); }, false},
    {"the Course table missing", [](const QString& db) { spoilWithSql(db, QStringLiteral("DROP TABLE Course")); }, false},
    {"the CourseID column missing",
     [](const QString& db) { spoilWithSql(db, QStringLiteral("ALTER TABLE Course DROP COLUMN CourseID")); }, false},
    {"the Task table missing", [](const QString& db) { spoilWithSql(db, QStringLiteral("DROP TABLE Task")); }, true},
    {"the Student table missing", [](const QString& db) { spoilWithSql(db, QStringLiteral("DROP TABLE Student")); }, true},
    {"the course's ID a text", [](const QString& db) { spoilWithSql(db, QStringLiteral("UPDATE Course SET ID = 'one'")); }, true},
    {"no Student record", [](const QString& db) { spoilWithSql(db, QStringLiteral("DELETE FROM Student")); }, true},
    {"a task ID beyond the tags",
     [](const QString& db) { spoilWithSql(db, QStringLiteral("UPDATE Task SET ID = 1048576 WHERE ID = 101")); }, true},
    {"a skill ID beyond 32 bits",
     [](const QString& db) { spoilWithSql(db, QStringLiteral("UPDATE Skill SET ID = 8589934602 WHERE ID = 10")); }, true},
    {"a negative goal ID", [](const QString& db) { spoilWithSql(db, QStringLiteral("UPDATE Goal SET ID = -1")); }, true},
};

class DamagedDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept here so TearDown can put back the value the test run had.
        savedRegistry = qgetenv("CORVANTIS_REGISTRY");
        qputenv("CORVANTIS_REGISTRY", dir.file(QStringLiteral("registry.db")).toUtf8());
        Globals().programDir = dir.file(QStringLiteral("program"));
        Globals().debugMode = false;
        UtilsResetErrorCount();
        screen.allow(kProgressDialog).allow(kMessageBox);
    }
    void TearDown() override
    {
        // Unloads whatever course and student a test loaded, so the next test starts with neither.
        WorkshopFreeCourse();
        Workshop().CurrentStudent.reset();
        Globals().loadedCourseId.clear();
        Globals().labsDir.clear();
        Globals().currentCourseName.clear();
        qputenv("CORVANTIS_REGISTRY", savedRegistry);
    }

    // One goal, one skill and tasks 100 and 101. The damages in kDamages refer to these IDs, such
    // as task 101 and skill 10.
    QString buildCourse(const QString& name)
    {
        const QString courseDir = dir.file(name);
        CourseBuilder(courseDir)
            .goal(1, QStringLiteral("Cells"))
            .skill(10, 1, QStringLiteral("Typing"))
            .task(100, 10, QStringLiteral("Numbers"))
            .task(101, 10, QStringLiteral("Text"))
            .build();
        return courseDir;
    }

    // The course database copied as the journal of student ab, as a new student's is.
    static QString journalFrom(const QString& courseDir, const QString& studentDir)
    {
        QDir().mkpath(studentDir);
        const QString journal = UtilsJoinPath(studentDir, QStringLiteral("Journal.mdb"));
        EXPECT_TRUE(QFile::copy(UtilsJoinPath(courseDir, QStringLiteral("Course.mdb")), journal));
        // Makes the copy belong to student ab and marks it as initialised, so Init gets past the
        // new-student path and reads the damaged data.
        spoilWithSql(journal, QStringLiteral("UPDATE Student SET StudentID = 'ab', Inited = -1"));
        return journal;
    }

    // Whether any message box shown since `from` names `path`.
    bool messageNamed(const QString& path, qsizetype from) const
    {
        // Starts at `from` so that messages shown for an earlier damage in the same loop do not
        // count.
        for (qsizetype i = from; i < screen.shown().size(); ++i) {
            const Prompt& prompt = screen.shown()[i];
            if (prompt.kind == kMessageBox && prompt.text.contains(path))
                return true;
        }
        return false;
    }

    TempDir dir;
    FakeClock clock;
    ScriptedScreen screen;
    QByteArray savedRegistry;
};

TEST_F(DamagedDatabaseTest, ADamagedJournalIsRefusedWithAMessageNamingIt)
{
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        // A fresh course directory per damage, named after it, so no damage sees another's spoiled
        // files.
        const QString courseDir = buildCourse(QStringLiteral("course-") + QString::fromLatin1(damage.name));
        Globals().courseDir = courseDir;
        const QString studentDir = courseDir + QStringLiteral("-ab");
        const QString journal = journalFrom(courseDir, studentDir);
        damage.spoil(journal);
        const qsizetype before = screen.shown().size();

        Workshop().CurrentStudent = std::make_unique<Student>();
        // Init must fail on every damage, whichever table or value is broken.
        EXPECT_FALSE(Workshop().CurrentStudent->Init(QStringLiteral("ab"), {}, studentDir, false));

        EXPECT_FALSE(Workshop().CourseLoaded);
        EXPECT_TRUE(messageNamed(journal, before)) << "shown: " << screen.shownTexts().mid(before).join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_F(DamagedDatabaseTest, ADamagedCourseDatabaseIsNamedWhenItsCourseIsLocated)
{
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        const QString courseDir = buildCourse(QStringLiteral("course-") + QString::fromLatin1(damage.name));
        const QString database = UtilsJoinPath(courseDir, QStringLiteral("Course.mdb"));
        damage.spoil(database);
        const qsizetype before = screen.shown().size();
        // The first locate dialog is answered with the damaged course's directory. For an
        // unreadable course, a second dialog follows and gets an empty Reply, which ends the
        // search without a course.
        screen.expect(kLocateDialog, QStringLiteral("Please provide the location of a course database."),
                      Reply{MsgBox::Ok, {{QStringLiteral("location"), courseDir}}});
        if (!damage.courseStillReadable)
            screen.expect(kLocateDialog, QStringLiteral("Please provide the location of a course database."), Reply{});

        QString key, chosenDir, name;
        const bool located = OpenCourseLocate(Globals().programDir, key, chosenDir, name);

        // Fails if a dialog that was expected never appeared.
        screen.verify();
        EXPECT_EQ(located, damage.courseStillReadable);
        if (!damage.courseStillReadable)
            EXPECT_TRUE(messageNamed(database, before)) << "shown: " << screen.shownTexts().mid(before).join(QStringLiteral(" | ")).toStdString();
        else
            EXPECT_EQ(chosenDir, courseDir);
    }
}

} // namespace
