#include "CourseFixture.h"

#include "core/DBUtils.h"
#include "core/ErrorLog.h"
#include "course/Course.h"
#include "syllabus/Syllabus.h"

namespace {

using Row = QPair<qint16, qint32>;

class SyllabusFixture : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        standardCourse();
        builder->syllabus(5, QStringLiteral("Basics"), {{OBJ_SKILL, 10}, {OBJ_TASK, 200}});
        builder->syllabus(6, QStringLiteral("Empty"), {});
        builder->syllabus(7, QStringLiteral("Gone"), {{OBJ_TASK, 999}});
        builder->build();
        journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
        screen.allow(kProgressDialog);
        ASSERT_TRUE(course.Init(dir.file(QStringLiteral("ab")), {}));
    }

    // Looks up a course object and fails the test with its ObjToStr description when it is
    // missing, though it still returns the null result.
    TreeObject* object(qint16 type, qint32 id)
    {
        TreeObject* found = course.GetObject(type, id);
        EXPECT_TRUE(found) << course.ObjToStr(type, id).toStdString();
        return found;
    }
    QList<Row> rowsOf(qint32 syllabusId)
    {
        QList<Row> rows;
        std::unique_ptr<Recordset> rs;
        EXPECT_TRUE(DBOpenRecordset(course.DB(),
                                    QStringLiteral("SELECT * FROM ToDo WHERE SyllabusID = %1 ORDER BY Number").arg(syllabusId), rs));
        for (; rs && !rs->eof(); rs->moveNext())
            rows.append({qint16(DBGetLong(rs.get(), QStringLiteral("ObjType"))), DBGetLong(rs.get(), QStringLiteral("ObjID"))});
        return rows;
    }
    QString storedName(qint32 syllabusId)
    {
        std::unique_ptr<Recordset> rs;
        EXPECT_TRUE(DBOpenRecordset(course.DB(), QStringLiteral("SELECT Name FROM Syllabus WHERE ID = %1").arg(syllabusId), rs));
        return rs && !rs->eof() ? DBGetText(rs.get(), QStringLiteral("Name")) : QStringLiteral("<none>");
    }
    int syllabusCount()
    {
        std::unique_ptr<Recordset> rs;
        EXPECT_TRUE(DBOpenRecordset(course.DB(), QStringLiteral("SELECT COUNT(*) AS N FROM Syllabus"), rs));
        return rs ? DBGetLong(rs.get(), QStringLiteral("N")) : -1;
    }
    // Compares lists by ID alone where the objects' types are already known.
    QList<qint32> idsOf(const QList<TreeObject*>& list)
    {
        QList<qint32> ids;
        for (const TreeObject* o : list)
            ids.append(o->ID);
        return ids;
    }

    ScriptedScreen screen;
    Course course;
};

// Runs on both engines; the fault test below does not.
class SyllabusTest : public OnBothEngines<SyllabusFixture> {};
// Faults made with the file engine's own triggers.
class SyllabusFaultTest : public SyllabusFixture {};

TEST_P(SyllabusTest, TheDefaultSyllabusIsTheWholeCourseAndCannotBeSaved)
{
    Syllabus syllabus(&course);
    ASSERT_TRUE(syllabus.Load(0));
    EXPECT_EQ(syllabus.ID, 0);
    EXPECT_EQ(syllabus.Name, QStringLiteral("Entire Course"));
    EXPECT_EQ(syllabus.List, QList<TreeObject*>({&course}));

    // In debug mode, saving the default syllabus is refused with a debug message, and no row is
    // added.
    Globals().debugMode = true;
    screen.expectMessage(QStringLiteral("Can't modify the default syllabus."), MsgBox::Ok, QStringLiteral("Debug Message"));
    const int before = syllabusCount();
    EXPECT_FALSE(syllabus.Save());
    EXPECT_EQ(syllabusCount(), before);
}

TEST_P(SyllabusTest, SyllabiThatNameNothingLoadableAreRefused)
{
    // Only syllabus 7 names an object, so the missing-task message appears once across the three
    // IDs.
    screen.expectMessage(QStringLiteral("Unable to load course object: Task id 999"));
    // Syllabus 6 lists nothing, 7 lists only a task the course lacks, and 77 does not exist. Each
    // Load fails and leaves the list empty.
    for (const qint32 id : {6, 7, 77}) {
        Syllabus syllabus(&course);
        EXPECT_FALSE(syllabus.Load(id)) << id;
        EXPECT_TRUE(syllabus.List.isEmpty()) << id;
    }
}

TEST_P(SyllabusTest, ANewSyllabusGetsItsIdOnceAndLaterSavesReplaceItsRows)
{
    Syllabus syllabus(&course);
    syllabus.Name = QStringLiteral("Mine");
    syllabus.List = {object(OBJ_SKILL, 11), object(OBJ_TASK, 100)};
    ASSERT_TRUE(syllabus.Save());
    const qint32 id = syllabus.ID;
    // The first Save adds a Syllabus row and takes its new ID, which lies past the fixture's 7.
    EXPECT_GT(id, 7);
    EXPECT_EQ(rowsOf(id), QList<Row>({{OBJ_SKILL, 11}, {OBJ_TASK, 100}}));

    // A second Save keeps the ID, replaces the name and swaps the rows wholesale, while syllabus 5
    // keeps its own rows.
    syllabus.Name = QStringLiteral("Mine, later");
    syllabus.List = {object(OBJ_GOAL, 2)};
    ASSERT_TRUE(syllabus.Save());
    EXPECT_EQ(syllabus.ID, id);
    EXPECT_EQ(rowsOf(id), QList<Row>({{OBJ_GOAL, 2}}));
    EXPECT_EQ(storedName(id), QStringLiteral("Mine, later"));
    EXPECT_EQ(rowsOf(5), QList<Row>({{OBJ_SKILL, 10}, {OBJ_TASK, 200}}));

    Syllabus again(&course);
    ASSERT_TRUE(again.Load(id));
    EXPECT_EQ(again.Name, QStringLiteral("Mine, later"));
    EXPECT_EQ(again.List, syllabus.List); // the course's own objects

    // A syllabus deleted while it was shown is stored again under a new ID.
    ASSERT_TRUE(DBExecute(course.DB(), QStringLiteral("DELETE FROM Syllabus WHERE ID = %1").arg(id)));
    Globals().debugMode = true;
    screen.expectMessage(QStringLiteral("Unable to locate syllabus ID: %1").arg(id));
    ASSERT_TRUE(syllabus.Save());
    EXPECT_GT(syllabus.ID, id);
    EXPECT_EQ(rowsOf(syllabus.ID), QList<Row>({{OBJ_GOAL, 2}}));
}

// Other tools make journals whose Syllabus.ID is a plain number column: a new record
// comes back without an ID and is numbered, so that two syllabi never share rows.
TEST_P(SyllabusTest, ANewSyllabusIsNumberedWhereTheJournalDoesNot)
{
    // Rebuilds Syllabus with a plain, non-unique ID column holding only 5, so new rows get no ID
    // from the database.
    for (const char* sql : {"DROP TABLE Syllabus", "CREATE TABLE Syllabus (ID INTEGER, Name VARCHAR(50))",
                            "CREATE INDEX IDIndex ON Syllabus (ID)", "INSERT INTO Syllabus (ID, Name) VALUES (5, 'Basics')"})
        ASSERT_TRUE(DBExecute(course.DB(), QString::fromLatin1(sql)));
    QList<qint32> ids;
    for (qint32 taskId : {100, 110}) {
        Syllabus syllabus(&course);
        syllabus.Name = QStringLiteral("New");
        syllabus.List = {object(OBJ_TASK, taskId)};
        ASSERT_TRUE(syllabus.Save());
        ids.append(syllabus.ID);
        EXPECT_EQ(rowsOf(syllabus.ID), QList<Row>({{OBJ_TASK, taskId}}));
    }
    // With 5 the only ID, the two saves get 6 and 7.
    EXPECT_EQ(ids, QList<qint32>({6, 7}));
    // No rows are filed under 0.
    EXPECT_EQ(rowsOf(0), QList<Row>());
}

TEST_F(SyllabusFaultTest, ASaveThatFailsHalfWayLeavesTheSyllabusAsItWas)
{
    // The second row of any save cannot be written.
    ASSERT_TRUE(DBExecute(course.DB(), QStringLiteral("CREATE TRIGGER NoSecondRow BEFORE INSERT ON ToDo WHEN NEW.Number = 2 "
                                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    // Three objects, so any save of this list reaches row 2 and is aborted.
    const QList<TreeObject*> longer = {object(OBJ_GOAL, 1), object(OBJ_TASK, 200), object(OBJ_TASK, 201)};

    Syllabus stored(&course);
    ASSERT_TRUE(stored.Load(5));
    stored.Name = QStringLiteral("Renamed");
    stored.List = longer;
    // The existing syllabus keeps its ID, its name and both rows: the failed save is undone as a
    // whole.
    EXPECT_FALSE(stored.Save());
    EXPECT_EQ(stored.ID, 5);
    EXPECT_EQ(storedName(5), QStringLiteral("Basics"));
    EXPECT_EQ(rowsOf(5), QList<Row>({{OBJ_SKILL, 10}, {OBJ_TASK, 200}}));

    const int before = syllabusCount();
    Syllabus fresh(&course);
    fresh.Name = QStringLiteral("New");
    fresh.List = longer;
    // A new syllabus whose save fails stays at NewID and adds no Syllabus row.
    EXPECT_FALSE(fresh.Save());
    EXPECT_EQ(fresh.ID, Syllabus::NewID);
    EXPECT_EQ(syllabusCount(), before);

    // The journal is still usable afterwards.
    fresh.List = {object(OBJ_GOAL, 2)};
    // A one-row list never reaches Number 2, so it saves past the trigger.
    ASSERT_TRUE(fresh.Save());
    EXPECT_EQ(rowsOf(fresh.ID), QList<Row>({{OBJ_GOAL, 2}}));
}

TEST_P(SyllabusTest, MarksCountTheChildrenTheCourseLists)
{
    // Skill 10 has three tasks, skill 11 one; goal 1 has both skills, the course two goals.
    struct Case {
        QList<qint32> tasks;
        qint16 skill10, skill11, goal1, course;
    };
    const Case cases[] = {
        // First, while task 101 is not made: two marked of the three listed.
        {{100, 102}, TODO_SOME, TODO_NONE, TODO_SOME, TODO_SOME},
        {{100, 101, 102}, TODO_ALL, TODO_NONE, TODO_SOME, TODO_SOME},
        {{110}, TODO_NONE, TODO_ALL, TODO_SOME, TODO_SOME},
        {{100, 101, 102, 110}, TODO_ALL, TODO_ALL, TODO_ALL, TODO_SOME},
        {{}, TODO_NONE, TODO_NONE, TODO_NONE, TODO_NONE},
    };
    for (const Case& c : cases) {
        QList<TreeObject*> list;
        for (const qint32 id : c.tasks)
            list.append(object(OBJ_TASK, id));
        // InitToDo replaces all marks with those from the list, so each case starts from nothing;
        // the case with {110} clears skill 10 again.
        course.InitToDo(list);
        const QString label = QStringLiteral("tasks ") + QString::number(c.tasks.size());
        EXPECT_EQ(object(OBJ_SKILL, 10)->ToDo, c.skill10) << label.toStdString();
        EXPECT_EQ(object(OBJ_SKILL, 11)->ToDo, c.skill11) << label.toStdString();
        EXPECT_EQ(object(OBJ_GOAL, 1)->ToDo, c.goal1) << label.toStdString();
        EXPECT_EQ(course.ToDo, c.course) << label.toStdString();
    }

    // Taking one task out again leaves its skill partly marked and its siblings alone.
    course.InitToDo({object(OBJ_SKILL, 10)});
    course.SetToDo(object(OBJ_TASK, 101), false);
    EXPECT_EQ(object(OBJ_SKILL, 10)->ToDo, TODO_SOME);
    EXPECT_EQ(object(OBJ_TASK, 100)->ToDo, TODO_ALL);
    EXPECT_EQ(object(OBJ_TASK, 102)->ToDo, TODO_ALL);
    EXPECT_EQ(object(OBJ_GOAL, 1)->ToDo, TODO_SOME);
}

TEST_P(SyllabusTest, WholeMarksReachChildrenLoadedLater)
{
    // Only task 101 of skill 10 is made when the skill is marked.
    TreeObject* skill = object(OBJ_TASK, 101)->Parent();
    // Marking the skill sets it to ALL and its goal to SOME, and each task already made gets ALL.
    course.SetToDo(skill, true);
    EXPECT_EQ(skill->ToDo, TODO_ALL);
    EXPECT_EQ(skill->Parent()->ToDo, TODO_SOME);
    for (TreeObject* task : skill->Children())
        EXPECT_EQ(task->ToDo, TODO_ALL) << task->ID;
    EXPECT_EQ(object(OBJ_SKILL, 11)->ToDo, TODO_NONE);

    // The course marked whole: goals, skills and tasks made afterwards are in it.
    course.InitToDo({&course});
    // Task 201 was not made before InitToDo; looking it up now shows it takes ALL, as does its
    // goal.
    EXPECT_EQ(object(OBJ_TASK, 201)->ToDo, TODO_ALL);
    EXPECT_EQ(object(OBJ_TASK, 201)->Parent()->Parent()->ToDo, TODO_ALL);

    QList<TreeObject*> list;
    // A fully marked course is listed as the course alone.
    ASSERT_TRUE(course.BuildToDoList(list));
    EXPECT_EQ(list, QList<TreeObject*>({&course}));
}

TEST_P(SyllabusTest, TheListOfMarksIsInTreeOrder)
{
    course.InitToDo({object(OBJ_TASK, 200), object(OBJ_SKILL, 10)});
    QList<TreeObject*> list;
    ASSERT_TRUE(course.BuildToDoList(list));
    // The skill comes before task 200 although it was given after it. The list follows the tree,
    // and a whole skill stands in for its tasks.
    EXPECT_EQ(list, QList<TreeObject*>({object(OBJ_SKILL, 10), object(OBJ_TASK, 200)}));

    // With task 110, the only task of skill 11, the whole of goal 1 is marked.
    course.SetToDo(object(OBJ_TASK, 110), true);
    ASSERT_TRUE(course.BuildToDoList(list));
    // Goal 1, now fully marked, takes the place of skill 10 in the list.
    EXPECT_EQ(list, QList<TreeObject*>({object(OBJ_GOAL, 1), object(OBJ_TASK, 200)}));

    // Marking every goal gives the course alone; clearing gives nothing.
    course.InitToDo({object(OBJ_GOAL, 2), object(OBJ_GOAL, 1)});
    ASSERT_TRUE(course.BuildToDoList(list));
    EXPECT_EQ(list, QList<TreeObject*>({&course}));
    course.InitToDo({});
    ASSERT_TRUE(course.BuildToDoList(list));
    EXPECT_TRUE(list.isEmpty());

    // A partly marked object without children is reported and passed over.
    course.InitToDo({object(OBJ_TASK, 201)});
    // Task 100 has no children yet is set to SOME by hand, along with its skill and goal. The list
    // reports it, skips it and keeps task 201.
    object(OBJ_TASK, 100)->ToDo = TODO_SOME;
    object(OBJ_SKILL, 10)->ToDo = TODO_SOME;
    object(OBJ_GOAL, 1)->ToDo = TODO_SOME;
    Globals().debugMode = true;
    screen.expectMessage(QStringLiteral("Marked TODO_SOME but has no children."));
    ASSERT_TRUE(course.BuildToDoList(list));
    EXPECT_EQ(idsOf(list), QList<qint32>({201}));
}

// Runs each SyllabusTest once per engine.
INSTANTIATE_TEST_SUITE_P(BothEngines, SyllabusTest, BothEngines(), TestEngineName);

} // namespace
