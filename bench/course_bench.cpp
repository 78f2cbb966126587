// Opening a course must not depend on its size: objects are made on demand.
// Run with `make bench && build-bench/bin/course_bench`.
#include "core/Clock.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/db/Database.h"
#include "course/Course.h"
#include "course/CourseSchema.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The progress window's closing pause is not the work being measured.
class NoPauseClock final : public Clock {
public:
    std::int64_t tickCount() const override { return QDeadlineTimer::current().deadline(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    void sleep(int) override {}
};

// A course of `tasks` tasks (ten per skill, ten skills per goal) in a fresh directory;
// returns the student directory holding its journal.
QString makeCourse(const QTemporaryDir& dir, int tasks)
{
    const QString courseDir = dir.filePath(QStringLiteral("course%1").arg(tasks));
    const QString studentDir = dir.filePath(QStringLiteral("student%1").arg(tasks));
    QDir().mkpath(courseDir + QStringLiteral("/LabFiles"));
    QDir().mkpath(courseDir + QStringLiteral("/Answers"));
    QDir().mkpath(studentDir);
    QFile(courseDir + QStringLiteral("/LabFiles/About.hlp")).open(QIODevice::WriteOnly);
    QFile(courseDir + QStringLiteral("/Answers/Answers.txt")).open(QIODevice::WriteOnly);
    Globals().courseDir = courseDir;

    EngineError error;
    auto db = Database::create(studentDir + QStringLiteral("/Journal.mdb"), error);
    CreateCourseSchema(*db, error);
    Transaction transaction(*db);
    db->execute(QStringLiteral("INSERT INTO Course (ID, Name, CourseID, NumChildren, NumTasks) VALUES (1, 'Bench', 'BENCH', ?1, ?2)"),
                error, {std::max(1, tasks / 100), tasks});
    db->execute(QStringLiteral("INSERT INTO Student (StudentID, Inited, Password, SyllabusID) VALUES ('ab', -1, '', 0)"), error);
    for (int t = 0; t < tasks; ++t) {
        const int skill = t / 10;
        const int goal = skill / 10;
        if (t % 10 == 0)
            db->execute(QStringLiteral("INSERT INTO Skill (ID, ParentID, Name, Number, NumChildren) VALUES (?1, ?2, 'Skill', ?1, 10)"),
                        error, {skill + 1, goal + 1});
        if (t % 100 == 0)
            db->execute(QStringLiteral("INSERT INTO Goal (ID, ParentID, Name, Number, NumChildren) VALUES (?1, 1, 'Goal', ?1, 10)"),
                        error, {goal + 1});
        db->execute(QStringLiteral("INSERT INTO Task (ID, ParentID, Name, Number) VALUES (?1, ?2, 'Task', ?3)"), error,
                    {t + 1, skill + 1, t % 10 + 1});
    }
    transaction.commit();
    return studentDir;
}

void BM_OpenCourse(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("CORVANTIS_REGISTRY", dir.filePath(QStringLiteral("registry.db")).toUtf8());
    const QString studentDir = makeCourse(dir, int(state.range(0)));
    for (auto _ : state) {
        Course course;
        benchmark::DoNotOptimize(course.Init(studentDir, {}));
    }
}
BENCHMARK(BM_OpenCourse)->Arg(20)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_TaskById(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("CORVANTIS_REGISTRY", dir.filePath(QStringLiteral("registry.db")).toUtf8());
    const QString studentDir = makeCourse(dir, int(state.range(0)));
    Course course;
    course.Init(studentDir, {});
    qint32 id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(course.GetObject(OBJ_TASK, id));
        id = id % int(state.range(0)) + 1;
    }
}
BENCHMARK(BM_TaskById)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    UtilsInitGlobals();
    NoPauseClock clock;
    UtilsSetClock(&clock);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
