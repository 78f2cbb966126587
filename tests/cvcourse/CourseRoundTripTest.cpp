/*
 * Builds the tiny course into its database and folders and reads the result back, so that what the
 * source says can be compared with what was built. `describe` flattens a CourseSource into lines
 * of text, and `ReadBack` rebuilds a CourseSource from the built tables; equal descriptions mean
 * the build kept every fact the description covers. The CourseRoundTrip fixture writes, reads and
 * checks the tiny course before each test. Each test then calls BuildCourse and examines the
 * tables, the copied files, registration in the settings store, rebuilding over earlier output,
 * and registration on a training centre.
 */
#include "TinyCourse.h"

#include "CourseChecker.h"
#include "CourseReader.h"
#include "CourseRegistration.h"
#include "CourseWriter.h"
#include "core/DBUtils.h"
#include "core/DatabaseLocation.h"
#include "core/Registry.h"
#include "core/SettingsStore.h"
#include "course/CourseSchema.h"
#include "core/db/Database.h"
#include "core/db/Recordset.h"
#include "support/TempDir.h"
#include "support/TestCentre.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// The course as text, one line per fact, in the order the author wrote it: two courses
// that read the same hold the same content. Lines of the source are left out.
QString describe(const CourseSource& c)
{
    QString text;
    QTextStream out(&text);
    // References print as their ids only, joined with commas, so two lists compare equal when they
    // name the same objects in the same order.
    const auto refs = [](const QList<SourceRef>& list) {
        QStringList ids;
        for (const SourceRef& r : list)
            ids.append(QString::number(r.id));
        return ids.join(QLatin1Char(','));
    };
    const auto workbooks = [&](const QList<WorkbookSource>& list) {
        for (const WorkbookSource& w : list)
            out << "  workbook " << w.id << " " << w.name << " " << w.file << "\n";
    };
    out << "course " << c.courseId << " " << c.name << " " << c.version << " ctx " << c.contextId << "\n";
    workbooks(c.workbooks);
    const StudentDefaults& s = c.student;
    out << "student " << s.pretest << s.labs << s.posttest << s.results << s.autoSave << s.cleanupLabs << s.autoLaunch
        << s.verbose << s.backdrop << s.showAnswer << " pass " << s.passingScore << "\n";
    for (const PlatformSource& p : c.platforms) {
        out << "platform " << p.id << " " << p.name << " " << p.file << " dir " << p.directory << " class " << p.windowClass
            << " title " << p.title << " mdi " << p.mdi << " special " << p.special.join(QLatin1Char(',')) << "\n";
        for (auto it = p.keys.cbegin(); it != p.keys.cend(); ++it)
            out << "  " << it.key() << " " << it.value() << "\n";
    }
    for (const DatafileSource& d : c.datafiles)
        out << "datafile " << d.id << " platform " << d.platform.id << " " << d.file << " " << d.name << " " << d.locateBy << "\n";
    out << "cleanup " << c.cleanup.join(QLatin1Char(' ')) << "\n";
    for (const GoalSource& g : c.goals) {
        out << "goal " << g.id << " " << g.name << " ctx " << g.contextId << "\n";
        workbooks(g.workbooks);
        for (const SkillSource& sk : g.skills) {
            out << " skill " << sk.id << " " << sk.name << " ctx " << sk.contextId << " pre " << refs(sk.prerequisites) << "\n";
            workbooks(sk.workbooks);
            for (const TaskSource& t : sk.tasks) {
                out << "  task " << t.id << " " << t.name << " learning " << t.learning << " lab " << refs(t.labPlatforms) << "/"
                    << refs(t.labDatafiles) << " answer " << refs(t.answerPlatforms) << "/" << refs(t.answerDatafiles) << "\n";
                for (const QuestionSource& q : t.questions)
                    out << "   question " << q.id << " type " << q.type << " " << q.name << " | " << q.text << " | " << q.annotation
                        << " | " << q.initial << " | " << q.answerNumber << " " << q.answerText << " | " << q.choices.join(QLatin1Char('/')) << " | "
                        << q.alternatives.join(QLatin1Char('/')) << "\n";
            }
        }
    }
    for (const SyllabusSource& sy : c.syllabi) {
        out << "syllabus " << sy.name << ":";
        // Syllabus entries keep their order, so a build that reorders a syllabus changes the
        // description.
        for (const auto& [type, ref] : sy.objects)
            out << " " << type << "/" << ref.id;
        out << "\n";
    }
    return text;
}

// Reads the tables of a built course back into a course source.
class ReadBack {
    // A column as the schema spells it: a server gives every name in lower case.
    static QString declaredName(const QString& name)
    {
        // Looks the name up in every table of the schema and returns the spelling of the first
        // column that matches, whichever table the row came from. A name that no table declares is
        // returned as it came. Keying rows this way lets the lookups below use names such as
        // `PreTest` or `ForLab` whatever case the database returns.
        for (const TableDef& table : CourseSchema()) {
            if (const ColumnDef* column = table.column(name))
                return column->name;
        }
        return name;
    }

public:
    // Opens Course.mdb inside the built folder. A failed open is recorded as a test failure that
    // includes the engine's detail.
    explicit ReadBack(const QString& outDir)
        : m_out(outDir)
    {
        EngineError error;
        m_db = Database::open(QDir(outDir).filePath(QStringLiteral("Course.mdb")), true, error);
        EXPECT_TRUE(m_db) << error.detail.toStdString();
    }
    // The course database wherever it was put.
    explicit ReadBack(std::unique_ptr<Database> db)
        : m_db(std::move(db))
    {
    }

    // Runs `sql` and returns each row as a map from declared column name to value, in the order
    // the recordset yields them. A query that fails to open is a test failure and gives an empty
    // list.
    QList<QVariantMap> rows(const QString& sql)
    {
        QList<QVariantMap> result;
        EngineError error;
        auto rs = m_db->openRecordset(sql, error);
        EXPECT_TRUE(rs) << sql.toStdString() << ": " << error.detail.toStdString();
        for (; rs && !rs->eof(); rs->moveNext()) {
            QVariantMap row;
            for (const QString& name : rs->fieldNames()) {
                QVariant value;
                rs->value(name, value);
                row.insert(declaredName(name), value);
            }
            result.append(row);
        }
        return result;
    }

    // Workbooks hang from a parent given by type and id; course() asks for type 1 with id 1 for
    // the course, 2 for goals and 3 for skills. The fourth member, which describe does not print,
    // is left at 0.
    QList<WorkbookSource> workbooks(int type, qint32 id)
    {
        QList<WorkbookSource> list;
        for (const QVariantMap& w : rows(QStringLiteral("SELECT * FROM Workbook WHERE ParentType = %1 AND ParentID = %2 ORDER BY ID").arg(type).arg(id)))
            list.append({w[QStringLiteral("ID")].toInt(), w[QStringLiteral("Name")].toString(), w[QStringLiteral("File")].toString(), 0});
        return list;
    }

    // Splits one task's link rows into lab and answer lists. A row whose ForLab or ForAnswer is
    // -1, the tables' way of writing true, joins that list, so one row can land in both. There is
    // no ORDER BY, so rows keep whatever order the database returns.
    void links(qint32 task, const QString& table, const QString& column, QList<SourceRef>& lab, QList<SourceRef>& answer)
    {
        for (const QVariantMap& l : rows(QStringLiteral("SELECT * FROM %1 WHERE TaskID = %2").arg(table).arg(task))) {
            if (l[QStringLiteral("ForLab")].toInt() == -1)
                lab.append({l[column].toInt(), 0});
            if (l[QStringLiteral("ForAnswer")].toInt() == -1)
                answer.append({l[column].toInt(), 0});
        }
    }

    CourseSource course()
    {
        CourseSource c;
        // `value(0)` gives an empty map when the table has no row, so every field then reads as
        // empty or zero.
        const QVariantMap row = rows(QStringLiteral("SELECT * FROM Course")).value(0);
        c.courseId = row[QStringLiteral("CourseID")].toString();
        c.name = row[QStringLiteral("Name")].toString();
        c.version = row[QStringLiteral("Version")].toString();
        c.contextId = row[QStringLiteral("ContextID")].toInt();
        c.workbooks = workbooks(1, 1);
        const QVariantMap s = rows(QStringLiteral("SELECT * FROM Student")).value(0);
        // Flags count as set only when stored as -1, so any other value, 1 included, reads as
        // unset.
        const auto on = [&](const char* column) { return s[QString::fromLatin1(column)].toInt() == -1; };
        // This is positional initialisation, so the order must follow the members of
        // StudentDefaults. The trailing 0 fills its last member.
        c.student = {on("PreTest"), on("Labs"), on("PostTest"), on("Results"), on("AutoSave"), on("CleanupLabs"),
                     on("AutoLaunch"), on("VerboseMsgs"), on("UseBackdrop"), on("ShowAnswer"), s[QStringLiteral("PassingScore")].toInt(), 0};
        for (const QVariantMap& p : rows(QStringLiteral("SELECT * FROM Platform ORDER BY ID"))) {
            PlatformSource platform;
            platform.id = p[QStringLiteral("ID")].toInt();
            platform.name = p[QStringLiteral("Name")].toString();
            platform.file = p[QStringLiteral("File")].toString();
            platform.directory = p[QStringLiteral("DefPath")].toString();
            platform.windowClass = p[QStringLiteral("ClassMain")].toString();
            platform.title = p[QStringLiteral("AppTitle")].toString();
            platform.mdi = p[QStringLiteral("IsMDI")].toInt() == -1;
            // Special is stored as one comma-joined string. SkipEmptyParts makes an empty column
            // read back as an empty list rather than a list holding one empty entry.
            platform.special = p[QStringLiteral("Special")].toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const char* keys : {"OpenKeys", "SaveKeys", "QuitKeys", "CloseKeys"})
                platform.keys.insert(QString::fromLatin1(keys), p[QString::fromLatin1(keys)].toString());
            c.platforms.append(platform);
        }
        for (const QVariantMap& d : rows(QStringLiteral("SELECT * FROM Datafile ORDER BY ID")))
            c.datafiles.append({d[QStringLiteral("ID")].toInt(), {d[QStringLiteral("PlatformID")].toInt(), 0}, d[QStringLiteral("File")].toString(),
                                d[QStringLiteral("Name")].toString(), d[QStringLiteral("LocateBy")].toInt(), 0});
        for (const QVariantMap& f : rows(QStringLiteral("SELECT * FROM Cleanup")))
            c.cleanup.append(f[QStringLiteral("FileSpec")].toString());
        // Goals, skills, tasks, questions, choices and to-do entries are ordered by Number, the
        // position the build gave them. This keeps the rebuilt tree in the author's order even
        // where ids do not ascend.
        for (const QVariantMap& g : rows(QStringLiteral("SELECT * FROM Goal ORDER BY Number"))) {
            GoalSource goal;
            goal.id = g[QStringLiteral("ID")].toInt();
            goal.name = g[QStringLiteral("Name")].toString();
            goal.contextId = g[QStringLiteral("ContextID")].toInt();
            goal.workbooks = workbooks(2, goal.id);
            for (const QVariantMap& k : rows(QStringLiteral("SELECT * FROM Skill WHERE ParentID = %1 ORDER BY Number").arg(goal.id))) {
                SkillSource skill;
                skill.id = k[QStringLiteral("ID")].toInt();
                skill.name = k[QStringLiteral("Name")].toString();
                skill.contextId = k[QStringLiteral("ContextID")].toInt();
                skill.workbooks = workbooks(3, skill.id);
                // Prerequisites carry no ORDER BY, so the comparison holds only while the database
                // returns them in the order they were written.
                for (const QVariantMap& pre : rows(QStringLiteral("SELECT PreSkillID FROM PreSkills WHERE SkillID = %1").arg(skill.id)))
                    skill.prerequisites.append({pre[QStringLiteral("PreSkillID")].toInt(), 0});
                for (const QVariantMap& t : rows(QStringLiteral("SELECT * FROM Task WHERE ParentID = %1 ORDER BY Number").arg(skill.id)))
                    skill.tasks.append(task(t));
                goal.skills.append(skill);
            }
            c.goals.append(goal);
        }
        for (const QVariantMap& sy : rows(QStringLiteral("SELECT * FROM Syllabus ORDER BY ID"))) {
            SyllabusSource syllabus;
            syllabus.name = sy[QStringLiteral("Name")].toString();
            for (const QVariantMap& o : rows(QStringLiteral("SELECT * FROM ToDo WHERE SyllabusID = %1 ORDER BY Number").arg(sy[QStringLiteral("ID")].toInt())))
                syllabus.objects.append({o[QStringLiteral("ObjType")].toInt(), {o[QStringLiteral("ObjID")].toInt(), 0}});
            c.syllabi.append(syllabus);
        }
        return c;
    }

private:
    TaskSource task(const QVariantMap& t)
    {
        TaskSource task;
        task.id = t[QStringLiteral("ID")].toInt();
        task.name = t[QStringLiteral("Name")].toString();
        // The learning file lies in the task's directory of the lab files.
        const QString taskFile = t[QStringLiteral("TaskFile")].toString();
        // TaskFile is stored as a task directory, a slash and a file name, such as
        // `Task001/learn.html`. section(1) keeps everything after the first slash, giving
        // `learn.html`, and an empty TaskFile gives an empty name.
        task.learning = taskFile.section(QLatin1Char('/'), 1);
        links(task.id, QStringLiteral("TaskPlatform"), QStringLiteral("PlatformID"), task.labPlatforms, task.answerPlatforms);
        links(task.id, QStringLiteral("TaskDatafile"), QStringLiteral("DatafileID"), task.labDatafiles, task.answerDatafiles);
        for (const QVariantMap& q : rows(QStringLiteral("SELECT * FROM Question WHERE TaskID = %1 ORDER BY Number").arg(task.id))) {
            QuestionSource question;
            question.id = q[QStringLiteral("ID")].toInt();
            question.type = q[QStringLiteral("Type")].toInt();
            question.name = q[QStringLiteral("Name")].toString();
            question.text = q[QStringLiteral("Question")].toString();
            question.annotation = q[QStringLiteral("Annotation")].toString();
            question.initial = q[QStringLiteral("InitAnswer")].toString();
            question.answerNumber = q[QStringLiteral("AnswerInt")].toInt();
            question.answerText = q[QStringLiteral("AnswerText")].toString();
            // A short answer's choices are its further accepted answers.
            QStringList& choices = question.type == QuestionSource::ShortAnswer ? question.alternatives : question.choices;
            for (const QVariantMap& ch : rows(QStringLiteral("SELECT * FROM Choice WHERE QuestionID = %1 ORDER BY Number").arg(question.id)))
                choices.append(ch[QStringLiteral("Value")].toString());
            task.questions.append(question);
        }
        return task;
    }

    QString m_out;
    std::unique_ptr<Database> m_db;
};

class CourseRoundTrip : public ::testing::Test {
protected:
    // Each test gets its own src and out folders inside a fresh TempDir, so tests never share
    // files. `course` is a copy that a test may edit before building.
    void SetUp() override
    {
        WriteTinyCourse(source(), TinyCourseYaml());
        const QString file = QDir(source()).filePath(QStringLiteral("course.yaml"));
        std::optional<CourseSource> read = ReadCourseFile(file, diagnostics);
        ASSERT_TRUE(read);
        CheckCourse(*read, source(), file, diagnostics);
        // Only the first diagnostic is printed on failure; `value(0)` yields a default one when
        // the list is empty.
        ASSERT_TRUE(diagnostics.isEmpty()) << diagnostics.value(0).text().toStdString();
        course = *read;
    }
    QString source() const { return dir.file(QStringLiteral("src")); }
    QString out() const { return dir.file(QStringLiteral("out")); }

    TempDir dir;
    Diagnostics diagnostics;
    CourseSource course;
};

TEST_F(CourseRoundTrip, TheBuiltTablesHoldWhatTheSourceSays)
{
    // The read-back course must describe exactly as the source does, which covers names, links,
    // questions, workbooks and their order. Counts and stored flags are not part of that
    // description, so they are checked separately below.
    ASSERT_TRUE(BuildCourse(course, source(), out(), diagnostics)) << diagnostics.value(0).text().toStdString();
    ReadBack back(out());
    EXPECT_EQ(describe(back.course()).toStdString(), describe(course).toStdString());

    // Counts are computed from the tree, down to the course row.
    const auto count = [&](const QString& sql) {
        // Each query yields one column per row, built with SQL `||`, and the rows are joined with
        // spaces. A NULL anywhere makes the whole `||` value NULL, which is why TaskFile is
        // wrapped in COALESCE below.
        QStringList values;
        for (const QVariantMap& row : back.rows(sql))
            values.append(row.values().first().toString());
        return values.join(QLatin1Char(' '));
    };
    // The course has 2 goals, 4 tasks and 4 questions. Goal 1 holds skills 10 and 11 with one task
    // each and 3 questions, all in skill 10's task 100. Goal 2 holds skill 20, with tasks 200 and
    // 201 and one question in task 201.
    EXPECT_EQ(count(QStringLiteral("SELECT NumChildren || '/' || NumTasks || '/' || Questions || '/' || Workbooks AS V FROM Course")),
              QStringLiteral("2/4/4/-1"));
    EXPECT_EQ(count(QStringLiteral("SELECT ID || ':' || NumChildren || '/' || NumTasks || '/' || Questions || '/' || Workbooks AS V FROM Goal ORDER BY ID")),
              QStringLiteral("1:2/2/3/0 2:1/2/1/0"));
    EXPECT_EQ(count(QStringLiteral("SELECT ID || ':' || NumChildren || '/' || NumTasks || '/' || Questions || '/' || Workbooks AS V FROM Skill ORDER BY ID")),
              QStringLiteral("10:1/1/3/-1 11:1/1/0/0 20:2/2/1/0"));
    // Tasks are numbered through the course; the number names their directories.
    EXPECT_EQ(count(QStringLiteral("SELECT ID || ':' || Number || ':' || Questions || ':' || COALESCE(TaskFile, '') AS V FROM Task ORDER BY ID")),
              QStringLiteral("100:1:3:Task001/learn.html 110:2:0: 200:3:0: 201:4:1:"));
    // A fresh build records no progress: no task is marked done, scored or dated.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS N FROM Task WHERE Done <> 0 OR Score <> 0 OR DoneDate IS NOT NULL")), QStringLiteral("0"));
    // A fresh build leaves StudentID empty and SyllabusID at 0, with Inited 0 and OfferedHelp as
    // four zeros separated by commas.
    EXPECT_EQ(count(QStringLiteral("SELECT StudentID || '|' || Inited || '|' || OfferedHelp || '|' || SyllabusID AS V FROM Student")),
              QStringLiteral("|0|0,0,0,0|0"));
    // The checks in a table of their own, in order, required unless the course says otherwise.
    EXPECT_EQ(count(QStringLiteral("SELECT TaskID || '|' || Number || '|' || File || '|' || Kind || '|' || Locator || '|' || Expected "
                                   "|| '|' || Message || '|' || Required AS V FROM LabCheck ORDER BY TaskID, Number")),
              QStringLiteral("100|1|a.txt|contains||a|The file keeps its a.|-1 100|2|sheet.fods|cell-formula|B7|=SUM(B2:B6)|B7 adds up B2 "
                             "to B6.|-1"));
    // Rebuilding into the same out folder with checksRequired off must store every LabCheck row
    // with Required 0, so the rebuild replaces the earlier tables rather than adding to them.
    course.checksRequired = false;
    ASSERT_TRUE(BuildCourse(course, source(), out(), diagnostics));
    EXPECT_EQ(ReadBack(out()).rows(QStringLiteral("SELECT * FROM LabCheck WHERE Required <> 0")).size(), 0);

    // The directories the workshop reads.
    for (const char* file : {"LabFiles/About.hlp", "LabFiles/Task001/learn.html", "LabFiles/Task001/a.txt", "LabFiles/Task001/Data/extra.txt",
                             "LabFiles/Notes/notes.html", "Answers/Answers.txt", "Answers/Task001/b.txt"})
        EXPECT_TRUE(QFileInfo(QDir(out()).filePath(QString::fromLatin1(file))).isFile()) << file;
    // Every task gets its numbered directory, including the three whose contents the file list
    // above does not reach.
    for (const char* folder : {"LabFiles/Task002", "LabFiles/Task003", "LabFiles/Task004"})
        EXPECT_TRUE(QFileInfo(QDir(out()).filePath(QString::fromLatin1(folder))).isDir()) << folder;
    // The source folder name `one` must not reach the build, because its files are renamed to
    // Task001.
    EXPECT_FALSE(QFileInfo::exists(QDir(out()).filePath(QStringLiteral("LabFiles/one"))));
    // QImage must be able to load splash.bmp as a BMP; a null image means the file is missing or
    // cannot be decoded.
    const QImage splash(QDir(out()).filePath(QStringLiteral("splash.bmp")), "BMP");
    EXPECT_FALSE(splash.isNull());
    const QByteArray answers = readFile(QDir(out()).filePath(QStringLiteral("Answers/Answers.txt")));
    // The answer sheet names a task by its numbered directory and name. It writes a choice answer
    // as a letter and the choice text, so answer 3 of [a, b, c] becomes `C. c`, and it joins a
    // short answer's alternatives with `or`.
    EXPECT_TRUE(answers.contains("Task001: One")) << answers.constData();
    EXPECT_TRUE(answers.contains("C. c")) << answers.constData();
    EXPECT_TRUE(answers.contains("thing or object")) << answers.constData();
}

TEST_F(CourseRoundTrip, ACourseCarryingItsProgramPointsThePlatformAtTheBuiltCopy)
{
    // `$COURSE/tools` asks for the platform's program folder to be carried with the course. The
    // build must copy it into out and store the absolute path of that copy.
    course.platforms[1].directory = QStringLiteral("$COURSE/tools");
    dir.write(QStringLiteral("src/tools/viewer"), "#!/bin/sh\n");
    // Only the owner's execute bit is set, so the isExecutable checks below show that the copy
    // keeps the file's mode.
    QFile::setPermissions(source() + QStringLiteral("/tools/viewer"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(BuildCourse(course, source(), out(), diagnostics)) << diagnostics.value(0).text().toStdString();
    const QString tools = QDir(out()).filePath(QStringLiteral("tools"));
    EXPECT_EQ(ReadBack(out()).course().platforms[1].directory, tools);
    EXPECT_TRUE(QFileInfo(tools + QStringLiteral("/viewer")).isExecutable());

    // Written into a packager's staging directory, it points where it will be installed.
    const QString installed = dir.file(QStringLiteral("usr/share/course"));
    const QString staged = dir.file(QStringLiteral("staging/usr/share/course"));
    // The fifth argument is where the course will live once installed. Files go to `staged`, while
    // the stored directory names `installed`, and the build must not create that folder.
    ASSERT_TRUE(BuildCourse(course, source(), staged, diagnostics, installed)) << diagnostics.value(0).text().toStdString();
    EXPECT_EQ(ReadBack(staged).course().platforms[1].directory, installed + QStringLiteral("/tools"));
    EXPECT_TRUE(QFileInfo(staged + QStringLiteral("/tools/viewer")).isExecutable());
    EXPECT_FALSE(QFileInfo::exists(installed));
}

TEST_F(CourseRoundTrip, RegisteredListedAndUnregisteredInTheSettingsStore)
{
    ASSERT_TRUE(BuildCourse(course, source(), out(), diagnostics)) << diagnostics.value(0).text().toStdString();
    const auto listed = [] {
        QStringList lines;
        for (const RegisteredCourse& c : RegisteredCourses())
            lines.append(c.key + QLatin1Char(' ') + c.directory);
        return lines.join(QLatin1Char('\n')).toStdString();
    };
    QString message;
    // An empty key registers the course under its own ID, as the expected listing shows. The
    // second call registers the same folder again under SECOND.
    ASSERT_TRUE(RegisterCourse(out(), QString(), false, message)) << message.toStdString();
    ASSERT_TRUE(RegisterCourse(out(), QStringLiteral("SECOND"), false, message)) << message.toStdString();
    {
        // Settings beside the courses are no course.
        SettingsStore store;
        SettingsStore::Key key = SettingsStore::kTop;
        bool created = false;
        ASSERT_EQ(store.createKey(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\ZKM\\Corvantis\\Records"), key, created),
                  SettingsStore::Success);
        ASSERT_EQ(store.setValue(key, QStringLiteral("HomePage"), QByteArray("https://centre.example/")), SettingsStore::Success);
    }
    // The listing gives each course's key and cleaned directory, the course ID first and SECOND
    // after it. The HomePage value written above does not appear.
    const std::string both = (course.courseId + QLatin1Char(' ') + QDir::cleanPath(out()) + QStringLiteral("\nSECOND ")
                              + QDir::cleanPath(out())).toStdString();
    EXPECT_EQ(listed(), both);

    EXPECT_TRUE(UnregisterCourse(course.courseId, message)) << message.toStdString();
    EXPECT_EQ(listed(), (QStringLiteral("SECOND ") + QDir::cleanPath(out())).toStdString());
    // Unregistering a key that is already gone fails, and the message says why.
    EXPECT_FALSE(UnregisterCourse(course.courseId, message));
    EXPECT_TRUE(message.contains(QStringLiteral("is not registered"))) << message.toStdString();
    // Lower-case `second` removes the key registered as SECOND, so keys match regardless of case.
    EXPECT_TRUE(UnregisterCourse(QStringLiteral("second"), message)) << message.toStdString();
    EXPECT_EQ(listed(), "");
}

TEST_F(CourseRoundTrip, BuildingAgainReplacesTheEarlierBuildButNeverAnotherDirectory)
{
    ASSERT_TRUE(BuildCourse(course, source(), out(), diagnostics));
    // A file left in the earlier build must be gone after rebuilding, so the build replaces out
    // rather than merging into it.
    dir.write(QStringLiteral("out/LabFiles/Task001/stale.txt"), "old");
    ASSERT_TRUE(BuildCourse(course, source(), out(), diagnostics));
    EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/LabFiles/Task001/stale.txt")));

    const QString precious = dir.file(QStringLiteral("home"));
    dir.write(QStringLiteral("home/letter.txt"), "keep me");
    // A folder that holds files but no built course must be refused and left untouched, and the
    // last diagnostic must say why.
    EXPECT_FALSE(BuildCourse(course, source(), precious, diagnostics));
    EXPECT_TRUE(diagnostics.last().message.contains(QStringLiteral("holds no course")));
    EXPECT_EQ(readFile(precious + QStringLiteral("/letter.txt")), QByteArray("keep me"));
}

} // namespace

// Registered on a centre, the course database is on the server for every seat, whole,
// and the registration is the centre's; the lab files stay in the built directory.
TEST_F(CourseRoundTrip, RegisteredOnTheCentreTheServerHoldsTheWholeCourse)
{
    ASSERT_TRUE(BuildCourse(course, source(), out(), diagnostics)) << diagnostics.value(0).text().toStdString();
    QString message;
    // The trailing `true` asks for registration on a training centre. With no centre set up, it
    // must fail and say so.
    EXPECT_FALSE(RegisterCourse(out(), QString(), false, message, true));
    EXPECT_TRUE(message.contains(QStringLiteral("no training centre is named"))) << message.toStdString();

    TestCentre centre;
    const QString database = QDir(out()).filePath(QStringLiteral("Course.mdb"));
    // With a TestCentre in scope, registering without the centre flag now fails, and registering
    // with it succeeds.
    EXPECT_FALSE(RegisterCourse(out(), QString(), false, message));
    ASSERT_TRUE(RegisterCourse(out(), QString(), false, message, true)) << message.toStdString();
    std::unique_ptr<Database> onServer;
    // Opening the built database path now reaches the server copy, which must hold the whole
    // course and describe exactly as the source does.
    ASSERT_TRUE(DBOpenDatabase(database, onServer, true));
    ASSERT_TRUE(onServer->onServer());
    EXPECT_EQ(describe(ReadBack(std::move(onServer)).course()).toStdString(), describe(course).toStdString());
    {
        Registry registry;
        // The centre's Registry maps the course ID to the course name and the cleaned built path,
        // where the lab files remain.
        ASSERT_TRUE(registry.SetCourseID(course.courseId));
        EXPECT_EQ(registry.CourseName(), course.name);
        EXPECT_EQ(registry.CoursePath(), QDir::cleanPath(out()));
    }
    // Registering again puts the course there afresh, or leaves it when asked to.
    EXPECT_TRUE(RegisterCourse(out(), QString(), true, message, true));
    EXPECT_TRUE(message.contains(QStringLiteral("already registered"))) << message.toStdString();
    ASSERT_TRUE(RegisterCourse(out(), QString(), false, message, true)) << message.toStdString();
    ASSERT_TRUE(DBOpenDatabase(database, onServer, true));
    EXPECT_EQ(describe(ReadBack(std::move(onServer)).course()).toStdString(), describe(course).toStdString());
    // The test removes its own centre registration at the end.
    EXPECT_TRUE(Registry().DelCourse(course.courseId));
}
