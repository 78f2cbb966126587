#include "CourseFixture.h"

#include "core/DBUtils.h"
#include "core/ErrorLog.h"
#include "course/Course.h"

namespace {

using Ref = QPair<qint16, qint32>;

// Skills 10 and 11 belong to goal 1, skill 20 to goal 2. Skill 11 comes before 10, and
// 20 before 11; a row for a skill the course lacks is passed over.
class PreskillsFixture : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        standardCourse();
        builder->sql(QStringLiteral("INSERT INTO PreSkills (SkillID, PreSkillID) VALUES (10, 11), (11, 20), (11, 999)"));
        builder->build();
        journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
        screen.allow(kProgressDialog);
    }

    // A course of its own for each case, so that nothing is made before the call.
    std::unique_ptr<Course> open()
    {
        auto course = std::make_unique<Course>();
        EXPECT_TRUE(course->Init(dir.file(QStringLiteral("ab")), {}));
        return course;
    }
    // Looks each (type, ID) pair up with GetObject, which also makes the object; the list keeps
    // the order given.
    static QList<TreeObject*> objects(Course& course, const QList<Ref>& refs)
    {
        QList<TreeObject*> list;
        for (const Ref& ref : refs)
            list.append(course.GetObject(ref.first, ref.second));
        return list;
    }
    static QList<qint32> idsOf(const QList<TreeObject*>& list)
    {
        QList<qint32> ids;
        for (const TreeObject* o : list)
            ids.append(o->ID);
        return ids;
    }
    // The mark of every object of the course, all of them made.
    static QList<qint16> allMarks(TreeObject* object)
    {
        QList<qint16> marks = {object->ToDo};
        if (object->HasChildren())
            for (TreeObject* child : object->Children())
                marks += allMarks(child);
        return marks;
    }

    ScriptedScreen screen;
};

// Runs every test once for each database engine that BothEngines supplies.
class PreskillsTest : public OnBothEngines<PreskillsFixture> {};

TEST_P(PreskillsTest, PrerequisitesComeDeepestFirstAndOnlyWhenNotCovered)
{
    struct Case {
        const char* what;
        QList<Ref> list;
        QList<qint32> expected;
    };
    // Goal 1 holds skills 10 and 11, so naming it covers 11 and leaves only 20; goal 2 holds 20,
    // so alongside skill 10 only 11 is left; the course covers everything wherever it stands in
    // the list.
    const Case cases[] = {
        {"a skill", {{OBJ_SKILL, 10}}, {20, 11}},
        {"a skill and its prerequisite", {{OBJ_SKILL, 10}, {OBJ_SKILL, 11}}, {20}},
        {"a task of the skill", {{OBJ_TASK, 101}}, {20, 11}},
        {"a goal whose skills are not made", {{OBJ_GOAL, 1}}, {20}},
        {"a goal covering the deepest", {{OBJ_SKILL, 10}, {OBJ_GOAL, 2}}, {11}},
        {"the course first", {{OBJ_COURSE, 1}, {OBJ_SKILL, 10}}, {}},
        {"the course after a skill", {{OBJ_SKILL, 10}, {OBJ_COURSE, 1}}, {}},
        {"nothing with prerequisites", {{OBJ_SKILL, 20}}, {}},
    };
    for (const Case& c : cases) {
        auto course = open();
        QList<TreeObject*> found = {course.get()}; // replaced, not added to
        ASSERT_TRUE(course->BuildPreskillsList(objects(*course, c.list), found)) << c.what;
        EXPECT_EQ(idsOf(found), c.expected) << c.what;
        // Only skills come back, even when a task, goal or the course was given.
        for (const TreeObject* skill : found)
            EXPECT_EQ(skill->ObjType(), OBJ_SKILL) << c.what;
    }
}

TEST_P(PreskillsTest, TheMarksAreAsBeforeEvenAfterAFailure)
{
    auto course = open();
    // Marking tasks 110 and 201 leaves some parents partly marked, so a change to any mark by the
    // search would show.
    course->InitToDo(objects(*course, {{OBJ_TASK, 110}, {OBJ_TASK, 201}}));
    const QList<qint16> before = allMarks(course.get());
    ASSERT_TRUE(before.contains(TODO_SOME));

    QList<TreeObject*> found;
    ASSERT_TRUE(course->BuildPreskillsList(objects(*course, {{OBJ_SKILL, 10}}), found));
    EXPECT_EQ(idsOf(found), QList<qint32>({20, 11}));
    EXPECT_EQ(allMarks(course.get()), before);

    // Without the PreSkills table the query fails, and the marks must be put back on that path
    // too.
    ASSERT_TRUE(DBExecute(course->DB(), QStringLiteral("DROP TABLE PreSkills")));
    EXPECT_FALSE(course->BuildPreskillsList(objects(*course, {{OBJ_SKILL, 10}}), found));
    EXPECT_EQ(allMarks(course.get()), before);
}

TEST_P(PreskillsTest, ACycleEndsTheSearch)
{
    auto course = open();
    // 10 needs 11, 11 needs 20, and now 20 needs 10; 20 also needs itself.
    ASSERT_TRUE(DBExecute(course->DB(), QStringLiteral("INSERT INTO PreSkills (SkillID, PreSkillID) VALUES (20, 10), (20, 20)")));
    struct Case {
        QList<Ref> list;
        QList<qint32> expected;
    };
    // Skill 20 now needs 10, which needs 11, which needs 20 again; the walk stops there and gives
    // 11 then 10, and a skill that was asked for is never returned.
    const Case cases[] = {
        {{{OBJ_SKILL, 10}}, {20, 11}},
        {{{OBJ_SKILL, 20}}, {11, 10}},
        // Task 200 covers only part of skill 20, so the search adds its skill too.
        {{{OBJ_TASK, 200}}, {20, 11, 10}},
    };
    for (const Case& c : cases) {
        QList<TreeObject*> found;
        ASSERT_TRUE(course->BuildPreskillsList(objects(*course, c.list), found));
        EXPECT_EQ(idsOf(found), c.expected) << c.list.first().second;
    }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, PreskillsTest, BothEngines(), TestEngineName);

} // namespace
