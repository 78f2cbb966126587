#include "CourseFixture.h"

#include "course/Course.h"
#include "course/PendingRequest.h"
#include "course/Task.h"

namespace {

// Child IDs in list order, for comparing orderings.
QList<qint32> idsOf(const ChildList& children)
{
    QList<qint32> ids;
    for (TreeObject* child : children)
        ids.append(child->ID);
    return ids;
}

class CourseStoreFixture : public CourseFixture {
protected:
    // Builds before making the journal, because journalFor copies from the built course. A failed
    // Init stops the test in SetUp.
    void SetUp() override
    {
        CourseFixture::SetUp();
        standardCourse();
        builder->workbook(900, 2, 1, QStringLiteral("Cell sheet"), QStringLiteral("wb/cells.doc"));
        builder->build();
        journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
        screen.allow(kProgressDialog);
        ASSERT_TRUE(course.Init(dir.file(QStringLiteral("ab")), {}));
    }

    ScriptedScreen screen;
    Course course;
};

class CourseStoreTest : public OnBothEngines<CourseStoreFixture> {};

// Making task 101 makes skill 10 and goal 1, each holding just the one child on the way down. None
// of them counts as loaded.
TEST_P(CourseStoreTest, ATaskByIdMakesItsAncestorsOnly)
{
    TreeObject* task = course.GetObject(OBJ_TASK, 101);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->Name, QStringLiteral("Text"));
    TreeObject* skill = task->Parent();
    TreeObject* goal = skill->Parent();
    EXPECT_EQ(skill->ID, 10);
    EXPECT_EQ(goal->ID, 1);
    EXPECT_EQ(goal->Parent(), &course);
    EXPECT_EQ(idsOf(course.pcChildren), QList<qint32>({1}));
    EXPECT_EQ(idsOf(goal->pcChildren), QList<qint32>({10}));
    EXPECT_EQ(idsOf(skill->pcChildren), QList<qint32>({101}));
    EXPECT_FALSE(goal->pbChildrenLoaded);
    EXPECT_FALSE(skill->pbChildrenLoaded);
    EXPECT_FALSE(course.pbChildrenLoaded);
    EXPECT_EQ(course.CachedTask(101), task);
    EXPECT_EQ(course.CachedTask(100), nullptr);

    // The same object again, not a copy.
    EXPECT_EQ(course.GetObject(OBJ_TASK, 101), task);
    EXPECT_EQ(course.GetObject(OBJ_SKILL, 10), skill);

    // A skill with only one task is complete as soon as that task is made.
    TreeObject* bold = course.GetObject(OBJ_TASK, 110);
    ASSERT_TRUE(bold);
    EXPECT_TRUE(bold->Parent()->pbChildrenLoaded);
}

// A full child list reuses objects made earlier, keeps Number order and adds no second copy.
TEST_P(CourseStoreTest, ChildrenComeInNumberOrderWithoutDuplicates)
{
    TreeObject* cached = course.GetObject(OBJ_TASK, 102);
    TreeObject* skill = cached->Parent();
    const ChildList& tasks = skill->Children();
    EXPECT_EQ(idsOf(tasks), QList<qint32>({100, 101, 102}));
    EXPECT_EQ(tasks.find(102), cached);
    EXPECT_TRUE(skill->pbChildrenLoaded);

    // Equal numbers keep the order in which they were made: 201 made before 202 here.
    course.GetObject(OBJ_TASK, 201);
    TreeObject* sums = course.GetObject(OBJ_SKILL, 20);
    EXPECT_EQ(idsOf(sums->Children()), QList<qint32>({201, 202, 200}));

    EXPECT_EQ(idsOf(course.Children()), QList<qint32>({1, 2}));
    // With true, the 2 selects 202, the second child in the order above. With false, the 200
    // selects the child whose ID is 200.
    EXPECT_EQ(course.GetChild(sums, 2, true)->ID, 202);
    EXPECT_EQ(course.GetChild(sums, 200, false)->ID, 200);
}

TEST_P(CourseStoreTest, ChildrenInheritOnlyAWholeMark)
{
    struct Case {
        qint16 parentMark;
        qint16 childMark;
    };
    for (const Case c : {Case{TODO_ALL, TODO_ALL}, Case{TODO_SOME, TODO_NONE}, Case{TODO_NONE, TODO_NONE}}) {
        Course fresh;
        ASSERT_TRUE(fresh.Init(dir.file(QStringLiteral("ab")), {}));
        fresh.ToDo = c.parentMark;
        for (TreeObject* goal : fresh.Children())
            EXPECT_EQ(goal->ToDo, c.childMark) << "parent mark " << c.parentMark;
    }
}

TEST_P(CourseStoreTest, TaskDirectoriesAndPaths)
{
    course.GetObject(OBJ_TASK, 110);
    course.GetObject(OBJ_TASK, 100);
    // Task 110's Number 7 gives "Task007": three digits with leading zeros.
    EXPECT_EQ(course.TaskDir(110), QStringLiteral("Task007"));
    EXPECT_EQ(course.TaskDir(999), QString()); // not made: the caller must cope
    // Longer numbers are not cut: 123 gives Task123 and 1234 gives Task1234, after changing task
    // 101's Num directly.
    for (const auto& [number, expected] : {std::pair{123, "Task123"}, std::pair{1234, "Task1234"}}) {
        TreeObject* task = course.GetObject(OBJ_TASK, 101);
        task->Num = qint16(number);
        EXPECT_EQ(course.TaskDir(101), QString::fromLatin1(expected));
    }
    EXPECT_EQ(course.TaskPath(110), Globals().courseDir + QStringLiteral("/LabFiles/Task007"));
    EXPECT_EQ(course.AnswerPath(110), Globals().courseDir + QStringLiteral("/Answers/Task007"));
    EXPECT_EQ(static_cast<Task*>(course.GetObject(OBJ_TASK, 100))->File(),
              Globals().courseDir + QStringLiteral("/LabFiles/Task001/learn.htm"));
    // Task 110 was built with no task file, so File() gives an empty string rather than a bare
    // directory.
    EXPECT_EQ(static_cast<Task*>(course.GetObject(OBJ_TASK, 110))->File(), QString());
    EXPECT_EQ(course.ObjToStr(OBJ_TASK, 12), QStringLiteral("Task id 12"));
}

// In debug mode, each bad lookup shows a message before it returns its result.
TEST_P(CourseStoreTest, MissingObjectsGiveNothingAfterADebugMessage)
{
    Globals().debugMode = true;
    screen.expectMessage(QStringLiteral("Unable to locate object."), MsgBox::Ok, QStringLiteral("Debug Message"));
    EXPECT_EQ(course.GetObject(OBJ_TASK, 555), nullptr);
    screen.expectMessage(QStringLiteral("Object type has no children: 4"));
    TreeObject* task = course.GetObject(OBJ_TASK, 100);
    EXPECT_TRUE(course.GetChildren(task).isEmpty());
    screen.expectMessage(QStringLiteral("Should have found course in obj list above."));
    // A wrong course ID still returns the course itself, after the message.
    EXPECT_EQ(course.GetObject(OBJ_COURSE, 77), &course);
}

TEST_P(CourseStoreTest, WorkbooksAndLabfiles)
{
    TreeObject* goal = course.GetObject(OBJ_GOAL, 1);
    ASSERT_EQ(goal->Workbooks.size(), 1);
    Workbook* workbook = goal->Workbooks.first();
    EXPECT_EQ(workbook->Name, QStringLiteral("Cell sheet"));
    EXPECT_EQ(workbook->Parent(), goal);
    EXPECT_EQ(workbook->File(), Globals().courseDir + QStringLiteral("/LabFiles/wb/cells.doc"));
    EXPECT_EQ(course.AllWorkbooks.value(900), workbook);
    // GetWorkbooks returns the object already loaded with the goal, not a second one.
    EXPECT_EQ(course.GetWorkbooks(goal), QList<Workbook*>({workbook})); // no second object

    Datafile datafile;
    datafile.ID = 3;
    datafile.File = QStringLiteral("sales.xls");
    auto* task = static_cast<Task*>(course.GetObject(OBJ_TASK, 100));
    task->ToDo = TODO_ALL;
    Labfile* labfile = nullptr;
    EXPECT_FALSE(course.GetLabfile(task, &datafile, labfile));
    ASSERT_TRUE(course.AddLabfile(&datafile, task, labfile));
    EXPECT_EQ(course.Labfiles.value(labfile->ID), labfile); // kept under its own ID
    EXPECT_EQ(labfile->Name, QStringLiteral("sales.xls"));
    EXPECT_EQ(labfile->ToDo, TODO_ALL);
    Labfile* found = nullptr;
    EXPECT_TRUE(course.GetLabfile(task, &datafile, found));
    EXPECT_EQ(found, labfile);
}

TEST_P(CourseStoreTest, DoneOnEachLevelPostsItsCompletion)
{
    // The pending request is cleared first, so the first check sees only what SetDone posts.
    PendingRequest() = {};
    TreeObject* task = course.GetObject(OBJ_TASK, 100);
    struct Case {
        TreeObject* object;
        int request;
    };
    // Each level, from task up to course, posts its own request number with its own name. Each
    // later post replaces the one before.
    for (const Case& c : {Case{task, 2003}, Case{task->Parent(), 2004}, Case{task->Parent()->Parent(), 2005}, Case{&course, 2006}}) {
        c.object->SetDone(true);
        EXPECT_EQ(PendingRequest().number, c.request);
        EXPECT_EQ(PendingRequest().name, c.object->Name);
    }
    task->SetDone(false); // undone leaves the pending completion alone
    // Neither undoing nor InitDone posts a request, so the course's request stays pending while
    // the task still counts as done.
    task->InitDone(true, QStringLiteral("03/07/26"));
    EXPECT_EQ(PendingRequest().number, 2006);
    EXPECT_EQ(task->TasksDone(), 1);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, CourseStoreTest, BothEngines(), TestEngineName);

} // namespace
