/*
 * Tests of the built sample course as the fixture loads it. They walk the goal, skill and task
 * tree, checking counts, task files, data files, platforms, and that each HTML file links one
 * existing stylesheet. They check each platform's launch settings, a syllabus's task list, and the
 * transitive prerequisites of a skill. They also check that every lab's stored checks pass on the
 * course's solution file and fail on the untouched lab file.
 */
#include "SampleCourseFixture.h"

#include "labs/LabCheckStore.h"
#include "labs/LabChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

// The course's look lives in one stylesheet that every learning file and workbook links
// to; the built course must still hold it where the link leads.
void expectStyled(const QString& file)
{
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
    // The static pattern is compiled once. It captures the `href` of every stylesheet link.
    static const QRegularExpression link(QStringLiteral("<link rel=\"stylesheet\"[^>]*href=\"([^\"]+)\""));
    int links = 0;
    // `links` is counted in the loop's increment, once per match. For example, a file with one
    // link whose `href` is `../style.css` gives one pass and a count of 1.
    for (QRegularExpressionMatchIterator it = link.globalMatch(QString::fromUtf8(in.readAll())); it.hasNext(); ++links) {
        // The `href` is resolved against the linking file's own directory, as a browser would
        // resolve a relative link.
        const QString sheet = QFileInfo(file).dir().filePath(it.next().captured(1));
        EXPECT_TRUE(QFileInfo(sheet).isFile()) << file.toStdString() << " links to " << sheet.toStdString();
    }
    // Exactly one link is required: none means the file is unstyled, and two would mean a second
    // sheet.
    EXPECT_EQ(links, 1) << file.toStdString();
}

TEST_F(SampleCourse, EveryObjectIsReachableWithItsCountsFilesAndPlatforms)
{
    EXPECT_EQ(course().Name, QStringLiteral("Office Basics"));
    EXPECT_EQ(course().CourseID, QStringLiteral("OFFICE"));
    // Loading the course sets the labs directory to the course's `LabFiles` folder.
    EXPECT_EQ(Globals().labsDir, courseDir() + QStringLiteral("/LabFiles"));
    EXPECT_EQ(course().Platforms.size(), 3);
    EXPECT_EQ(course().Datafiles.size(), 12);
    EXPECT_TRUE(course().CleanupFiles.contains(QStringLiteral(".~lock.*#")));
    ASSERT_EQ(course().Workbooks.size(), 1);
    EXPECT_TRUE(QFileInfo(course().Workbooks.first()->File()).isFile());
    expectStyled(course().Workbooks.first()->File());

    const Student& ann = *Workshop().CurrentStudent;
    EXPECT_TRUE(ann.PreTest && ann.PostTest && ann.Labs && ann.AutoLaunch && ann.AutoSave && ann.CleanupLabs);
    EXPECT_EQ(ann.PassingScore, 70);

    int goals = 0;
    int skills = 0;
    QSet<QString> taskDirs;
    QSet<QString> applications;
    // At every level the stored child count must equal the children actually loaded.
    EXPECT_EQ(course().NumChildren, course().Children().size());
    for (TreeObject* goal : course().Children()) {
        ++goals;
        EXPECT_EQ(goal->NumChildren, goal->Children().size()) << goal->Name.toStdString();
        ASSERT_EQ(goal->Workbooks.size(), 1) << goal->Name.toStdString();
        EXPECT_TRUE(QFileInfo(goal->Workbooks.first()->File()).isFile()) << goal->Name.toStdString();
        expectStyled(goal->Workbooks.first()->File());
        int goalTasks = 0;
        for (TreeObject* skill : goal->Children()) {
            ++skills;
            EXPECT_EQ(skill->NumChildren, skill->Children().size()) << skill->Name.toStdString();
            EXPECT_EQ(skill->NumTasks(), skill->Children().size());
            goalTasks += skill->NumTasks();
            for (TreeObject* object : skill->Children()) {
                // The third level of the tree holds only tasks in this course, which the cast
                // relies on.
                auto* task = static_cast<Task*>(object);
                const std::string name = task->Name.toStdString();
                // Collecting the task directories in a set shows, with the count of 12 below, that
                // no two tasks share a directory.
                taskDirs.insert(course().TaskDir(task->ID));
                EXPECT_EQ(task->NumQuestions, 3) << name;
                EXPECT_TRUE(QFileInfo(task->File()).isFile()) << name << ": " << task->File().toStdString();
                expectStyled(task->File());
                ASSERT_EQ(task->Platforms.size(), 1) << name;
                ASSERT_EQ(task->Datafiles.size(), 1) << name;
                ASSERT_EQ(task->AnswerDatafiles.size(), 1) << name;
                // A task's data file must belong to the same platform the task opens.
                EXPECT_EQ(task->Datafiles.first()->PlatformID, task->Platforms.first()->ID) << name;
                applications.insert(task->Platforms.first()->Name);
                // The lab's master file lives under the task path, and the solution lives under
                // the answer path.
                const QString master = course().TaskPath(task->ID) + QLatin1Char('/') + task->Datafiles.first()->File;
                EXPECT_TRUE(QFileInfo(master).isFile()) << master.toStdString();
                const QString solution = course().AnswerPath(task->ID) + QLatin1Char('/') + task->AnswerDatafiles.first()->File;
                EXPECT_TRUE(QFileInfo(solution).isFile()) << solution.toStdString();
            }
        }
        EXPECT_EQ(goal->NumTasks(), goalTasks);
    }
    EXPECT_EQ(goals, 3);
    EXPECT_EQ(skills, 6);
    EXPECT_EQ(taskDirs.size(), 12);
    EXPECT_EQ(course().NumTasks(), 12);
    // Together the twelve tasks use exactly these three applications.
    EXPECT_EQ(applications, (QSet<QString>{QStringLiteral("Mousepad"), QStringLiteral("LibreOffice Writer"), QStringLiteral("LibreOffice Calc")}));
}

TEST_F(SampleCourse, ItsPlatformsAreFoundAndItsSyllabiAndPrerequisitesLoad)
{
    // LibreOffice starts through the course's own helper, from the compiled course.
    for (Platform* platform : course().Platforms) {
        EXPECT_FALSE(platform->ClassMain.isEmpty()) << platform->Name.toStdString();
        EXPECT_FALSE(platform->SaveKeys.isEmpty() || platform->QuitKeys.isEmpty()) << platform->Name.toStdString();
        if (platform->Name.startsWith(QLatin1String("LibreOffice"))) {
            // Only the LibreOffice platforms start through an executable helper in the course's
            // `bin` folder.
            EXPECT_TRUE(QFileInfo(courseDir() + QStringLiteral("/bin/") + platform->File).isExecutable()) << platform->File.toStdString();
        }
    }

    Syllabus tour(&course());
    // Syllabus 1 is the quick tour, and its list keeps the course's order, which the comparison
    // checks.
    ASSERT_TRUE(tour.Load(1));
    EXPECT_EQ(tour.Name, QStringLiteral("Quick tour"));
    QStringList names;
    for (TreeObject* object : tour.List)
        names.append(object->Name);
    EXPECT_EQ(names, QStringList({QStringLiteral("Add a line to a note"), QStringLiteral("Make a heading bold"), QStringLiteral("Fill in a row")}));

    // "Lists and pages" needs "Formatting text", which needs "Typing and saving".
    TreeObject* lists = course().GetObject(OBJ_SKILL, 21);
    ASSERT_TRUE(lists);
    QList<TreeObject*> preskills;
    // The list holds prerequisites of prerequisites too, and is sorted before comparing because
    // its order is not checked.
    ASSERT_TRUE(course().BuildPreskillsList({lists}, preskills));
    names.clear();
    for (TreeObject* skill : preskills)
        names.append(skill->Name);
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("Formatting text"), QStringLiteral("Typing and saving")}));
}

// Every lab of the sample course checks its file: the course's own solution passes its
// checks, and the untouched lab file does not.
TEST_F(SampleCourse, EveryLabsChecksPassOnTheSolutionAndFailOnTheUntouchedFile)
{
    for (TreeObject* goal : course().Children()) {
        for (TreeObject* skill : goal->Children()) {
            for (TreeObject* object : skill->Children()) {
                // Each failure then names the task whose checks failed.
                SCOPED_TRACE(object->Name.toStdString());
                const QList<LabCheck> checks = LabCheckStore::Load(course().DB(), object->ID);
                ASSERT_FALSE(checks.isEmpty());
                // Run on the answer path, every check must pass, and the problems are printed if
                // one does not.
                const QList<LabCheckResult> solved = LabChecker(course().AnswerPath(object->ID)).Run(checks);
                EXPECT_TRUE(LabChecker::AllPassed(solved)) << LabChecker::Problems(solved).join(QLatin1Char('\n')).toStdString();
                // Run on the task path, where the untouched master file lives, at least one check
                // must fail.
                EXPECT_FALSE(LabChecker::AllPassed(LabChecker(course().TaskPath(object->ID)).Run(checks)));
            }
        }
    }
}

} // namespace
