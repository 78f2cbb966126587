// The teacher's view of a large class: the class matrix of 300 students on the
// 20,000-task course (target: under 2 s), and what reading one such journal costs.

#include "BenchCourse.h"
#include "classview/ClassModel.h"
#include "core/Paths.h"
#include "core/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>

namespace {

// The student count is also what BM_ClassMatrix checks each matrix's row count against.
constexpr int kStudents = 300;

// The outline of the generated course, and a class whose every student has done every
// other task with its answers counted.
ClassModel& largeClass()
{
    // Built once and shared by both class benchmarks, so building the 300 records is never timed.
    static ClassModel model;
    static bool made = false;
    if (made)
        return model;
    const BenchCourseShape shape;
    CourseOutline outline;
    outline.courseId = kBenchCourseId;
    outline.name = kBenchCourseName;
    // Skill and task ids run on across goals, starting at 1, so they match the generated journal's
    // numbering.
    qint32 skillId = 0, taskId = 0;
    for (int g = 0; g < shape.goals; ++g) {
        outline.goalIndex.insert(g + 1, g);
        // A goal's id and number are both g + 1; the empty list is filled with skill positions
        // below.
        outline.goals.append({g + 1, g + 1, QStringLiteral("Goal %1").arg(g + 1), {}});
        for (int s = 0; s < shape.skillsPerGoal; ++s) {
            const int skill = int(outline.skills.size());
            outline.skillIndex.insert(++skillId, skill);
            outline.goals[g].skills.append(skill);
            outline.skills.append({skillId, s + 1, QStringLiteral("Skill %1").arg(skillId), g, {}});
            for (int t = 0; t < shape.tasksPerSkill; ++t) {
                const int task = int(outline.tasks.size());
                outline.taskIndex.insert(++taskId, task);
                outline.skills[skill].tasks.append(task);
                // A task's number equals its id; the last field is the position of its skill in
                // the outline.
                outline.tasks.append({taskId, taskId, QStringLiteral("Task %1").arg(taskId), skill});
            }
        }
    }
    QList<StudentRecord> students;
    for (int s = 0; s < kStudents; ++s) {
        StudentRecord record;
        record.id = QStringLiteral("s%1").arg(s);
        record.name = QStringLiteral("Student %1").arg(s);
        record.readable = true;
        record.tasks = QVector<StudentRecord::Task>(outline.tasks.size());
        // Starting at s % 2 gives even students the even-indexed tasks and odd students the odd
        // ones, half the course each.
        for (int t = (s % 2); t < record.tasks.size(); t += 2) {
            StudentRecord::Task& task = record.tasks[t];
            task.done = true;
            task.testedOut = t % 7 == 0;
            task.answered = task.preAnswered = 5;
            // Five answers per task with the correct count cycling through 0..5; student 1 on task
            // 1 gets 2 correct and 2 pre-correct.
            task.correct = (s + t) % 6;
            task.preCorrect = (s + t) % 4;
        }
        students.append(std::move(record));
    }
    model.Adopt(std::move(outline), std::move(students));
    made = true;
    return model;
}

void BM_ClassMatrix(benchmark::State& state)
{
    const ClassModel& model = largeClass();
    // The benchmark argument is the level, registered below once for goals and once for skills.
    const auto level = ClassModel::Level(state.range(0));
    for (auto _ : state) {
        const ClassTable table = model.Matrix(level, {});
        benchmark::DoNotOptimize(table);
        if (table.rows.size() != kStudents)
            state.SkipWithError("the matrix lost students");
    }
    state.SetLabel(level == ClassModel::Level::Goal ? "goals" : "skills");
}
BENCHMARK(BM_ClassMatrix)->Arg(int(ClassModel::Level::Goal))->Arg(int(ClassModel::Level::Skill))->Unit(benchmark::kMillisecond);

void BM_ClassGains(benchmark::State& state)
{
    const ClassModel& model = largeClass();
    for (auto _ : state)
        benchmark::DoNotOptimize(model.Gains({}));
}
BENCHMARK(BM_ClassGains)->Unit(benchmark::kMillisecond);

// One journal of the 20,000-task course read as the class is read.
void BM_ReadOneLargeJournal(benchmark::State& state)
{
    // The journal is made and its outline read once, outside the timed loop, so only
    // ReadStudentJournal is measured.
    QTemporaryDir dir;
    const QString journal = BenchMakeJournal(QDir(dir.path()).filePath(QStringLiteral("student")), BenchCourseShape());
    if (journal.isEmpty()) {
        state.SkipWithError("the journal could not be made");
        return;
    }
    EngineError error;
    auto db = Database::open(journal, true, error);
    CourseOutline outline;
    QString reason;
    if (!db || !ReadCourseOutline(db.get(), outline, reason)) {
        state.SkipWithError("the course could not be read");
        return;
    }
    // The database is closed before the loop so the timed reads open the journal themselves.
    db.reset();
    QString owner;
    for (auto _ : state) {
        StudentRecord record;
        record.id = QStringLiteral("ab");
        ReadStudentJournal(journal, outline, record);
        benchmark::DoNotOptimize(record);
        // The last read's reason becomes the label, showing whether the journal was read or why
        // not.
        owner = record.reason;
    }
    state.SetLabel(owner.isEmpty() ? "read" : owner.toStdString());
}
// Three iterations, since each read covers the whole 20,000-task journal.
BENCHMARK(BM_ReadOneLargeJournal)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes; the figure is the
    // peak of the whole run, the static class included.
    std::printf("Peak memory: %.1f MB (the class of %d students on the 20,000-task course held in memory)\n",
                double(usage.ru_maxrss) / 1024.0, kStudents);
    benchmark::Shutdown();
    return 0;
}
