// The costs of the course model, the syllabus and the roadmap on a large course
// (20 goals x 25 skills x 40 tasks), each beside the reference it is held to: a
// 20-task journal, or the same rows read and written with plain sqlite3 statements.
// Run with `make bench && build-bench/bin/course_bench`; the table of targets follows
// the benchmarks. Every benchmark reports the median of its repetitions, which are
// interleaved at random so that a busy machine slows program and reference alike.
#include "BenchCourse.h"
#include "BenchSummary.h"
#include "PlainJournal.h"

#include "core/Clock.h"
#include "core/Dialogs.h"
#include "core/Globals.h"
#include "core/Screen.h"
#include "course/Course.h"
#include "course/Task.h"
#include "shell/map/MapTree.h"
#include "shell/map/MapUtils.h"
#include "shell/roadmap/Roadmap.h"
#include "students/Workshop.h"
#include "syllabus/Syllabus.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kRepetitions = 7;
constexpr int kLargeTasks = 20000;
constexpr int kSmallTasks = 20;
constexpr int kSyllabusLines = 10000;

// The progress window's closing pause is not the work being measured.
class NoPauseClock final : public Clock {
public:
    std::int64_t tickCount() const override { return QDeadlineTimer::current().deadline(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    void sleep(int) override {}
};

// Answers what a student would: the proposed name in the ask dialog, the default button
// elsewhere. Anything else shown means the work went wrong, so it is printed.
class BenchScreen final : public Screen {
public:
    Reply show(const Prompt& prompt) override
    {
        Reply reply;
        if (prompt.kind == kProgressDialog) {
            reply.button = MsgBox::Ok;
        } else if (prompt.kind == kAskDialog) {
            reply.button = MsgBox::Ok;
            reply.outputs.insert(QStringLiteral("text"), prompt.inputs.value(QStringLiteral("text")));
        } else {
            reply.button = prompt.kind == kMessageBox ? UtilsDefaultButton(prompt.buttons) : MsgBox::Cancel;
            ++unexpected;
            std::fprintf(stderr, "shown during the benchmark: %s: %s\n", qPrintable(prompt.kind), qPrintable(prompt.text));
        }
        return reply;
    }
    int unexpected = 0;
};

// Where the generated course and journals live for the run.
struct BenchFiles {
    QString root;
    QString courseDir;
    QString largeDir;        // the 20,000-task journal the read-mostly benchmarks share
    QString largeMasterDir;  // an untouched copy, restored before every reset
    QString resetDir;
    QString smallDir;        // the 20-task journal
    QString syllabusFile;

    static QString journal(const QString& dir) { return dir + QStringLiteral("/Journal.mdb"); }
};

BenchFiles& Files()
{
    static BenchFiles files;
    return files;
}

BenchScreen& TheScreen()
{
    static BenchScreen screen;
    return screen;
}

const BenchCourseShape kLargeShape{};
const BenchCourseShape kSmallShape{2, 2, 5};

QString journalDirFor(int tasks)
{
    return tasks == kSmallTasks ? Files().smallDir : Files().largeDir;
}

std::unique_ptr<Course> openCourse(const QString& studentDir)
{
    auto course = std::make_unique<Course>();
    if (!course->Init(studentDir, {}))
        return nullptr;
    return course;
}

// The course the windows show, as logging in leaves it.
bool loadWorkshopCourse(const QString& studentDir)
{
    Workshop().CourseLoaded = false;
    Workshop().CurrentCourse.reset();
    Workshop().CurrentCourse = openCourse(studentDir);
    Workshop().CourseLoaded = Workshop().CurrentCourse != nullptr;
    return Workshop().CourseLoaded;
}

bool restoreJournal(const QString& fromDir, const QString& toDir)
{
    QDir().mkpath(toDir);
    QFile::remove(BenchFiles::journal(toDir));
    return QFile::copy(BenchFiles::journal(fromDir), BenchFiles::journal(toDir));
}

void makeEveryObject(Course& course)
{
    for (TreeObject* goal : course.Children()) {
        for (TreeObject* skill : goal->Children())
            benchmark::DoNotOptimize(skill->Children().size());
    }
}

// A task whose goal and skill are not made yet on a course opened every 20 look-ups:
// the n-th look-up takes goal n mod 20, and walks the skills and tasks of each goal.
qint32 coldTaskId(qint64 n)
{
    const qint64 goal = n % kLargeShape.goals;
    const qint64 skill = (n / kLargeShape.goals) % kLargeShape.skillsPerGoal;
    const qint64 task = (n / kLargeShape.skills()) % kLargeShape.tasksPerSkill;
    return qint32((goal * kLargeShape.skillsPerGoal + skill) * kLargeShape.tasksPerSkill + task + 1);
}

// Times only `work` on each iteration. Untimed around it, `open` makes what it works on
// (nothing ends the benchmark with `openError`) and what it made is let go afterwards, so
// that neither setting up nor tearing down counts. `work` is false when it failed.
template <class Subject>
void timeWork(benchmark::State& state, const std::function<std::unique_ptr<Subject>()>& open, const char* openError,
              const std::function<bool(Subject&)>& work, const char* workError)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Subject> subject = open();
        if (!subject) {
            state.SkipWithError(openError);
            break;
        }
        state.ResumeTiming();
        const bool done = work(*subject);
        state.PauseTiming();
        if (!done)
            state.SkipWithError(workError);
        subject.reset();
        state.ResumeTiming();
    }
}

// The plain read of the whole tree, kept until the read is timed.
struct PlainRead {
    std::unique_ptr<PlainJournal> journal;
    PlainJournal::Tree tree;
};

std::unique_ptr<PlainJournal> restoredPlainJournal()
{
    if (!restoreJournal(Files().largeMasterDir, Files().resetDir))
        return nullptr;
    auto journal = std::make_unique<PlainJournal>(BenchFiles::journal(Files().resetDir));
    return journal->isOpen() ? std::move(journal) : nullptr;
}

std::unique_ptr<Course> restoredCourse()
{
    if (!restoreJournal(Files().largeMasterDir, Files().resetDir))
        return nullptr;
    Workshop().StudentPath = Files().resetDir;
    return openCourse(Files().resetDir);
}

void BM_CourseInit(benchmark::State& state)
{
    const QString dir = journalDirFor(int(state.range(0)));
    for (auto _ : state) {
        Course course;
        if (!course.Init(dir, {}))
            state.SkipWithError("Course.Init failed");
    }
}
BENCHMARK(BM_CourseInit)->Arg(kLargeTasks)->Arg(kSmallTasks)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();

void BM_ObjectsMade_Program(benchmark::State& state)
{
    timeWork<Course>(
        state, [] { return openCourse(Files().largeDir); }, "Course.Init failed",
        [](Course& course) {
            makeEveryObject(course);
            return true;
        },
        "");
}
BENCHMARK(BM_ObjectsMade_Program)->Iterations(2)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();

void BM_ObjectsMade_Plain(benchmark::State& state)
{
    timeWork<PlainRead>(
        state,
        [] { return std::make_unique<PlainRead>(PlainRead{std::make_unique<PlainJournal>(BenchFiles::journal(Files().largeDir)), {}}); },
        "",
        [](PlainRead& read) {
            read.tree = read.journal->ReadTree();
            return int(read.tree.tasks.size()) == kLargeTasks;
        },
        "the plain read missed tasks");
}
BENCHMARK(BM_ObjectsMade_Plain)->Iterations(2)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();

void BM_TaskById_Program(benchmark::State& state)
{
    std::unique_ptr<Course> course;
    qint64 n = 0;
    for (auto _ : state) {
        if (n % kLargeShape.goals == 0) {
            state.PauseTiming();
            course.reset();
            course = openCourse(Files().largeDir);
            state.ResumeTiming();
        }
        const qint32 id = coldTaskId(n++);
        TreeObject* task = course ? course->GetObject(OBJ_TASK, id) : nullptr;
        if (!task || task->ID != id) {
            state.SkipWithError("GetObject did not find the task");
            break;
        }
    }
}
BENCHMARK(BM_TaskById_Program)->Iterations(2000)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();

void BM_TaskById_Plain(benchmark::State& state)
{
    std::unique_ptr<PlainJournal> journal;
    qint64 n = 0;
    for (auto _ : state) {
        if (n % kLargeShape.goals == 0) {
            state.PauseTiming();
            journal.reset();
            journal = std::make_unique<PlainJournal>(BenchFiles::journal(Files().largeDir));
            state.ResumeTiming();
        }
        const qint32 id = coldTaskId(n++);
        PlainJournal::Task task;
        PlainJournal::Branch skill;
        PlainJournal::Branch goal;
        if (!journal->ReadTaskWithAncestors(id, task, skill, goal)) {
            state.SkipWithError("the plain read did not find the task");
            break;
        }
        benchmark::DoNotOptimize(goal.id);
    }
}
BENCHMARK(BM_TaskById_Plain)->Iterations(2000)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();

void BM_TaskDone(benchmark::State& state)
{
    std::unique_ptr<Course> course = openCourse(journalDirFor(int(state.range(0))));
    if (!course) {
        state.SkipWithError("Course.Init failed");
        return;
    }
    // The tasks with answers, so that every call has rows to tally.
    std::vector<Task*> tasks;
    for (qint32 id = 2; id <= kSmallTasks; id += 2)
        tasks.push_back(static_cast<Task*>(course->GetObject(OBJ_TASK, id)));
    size_t next = 0;
    for (auto _ : state) {
        if (!course->TaskDone(tasks[next++ % tasks.size()], false)) {
            state.SkipWithError("TaskDone failed");
            break;
        }
    }
}
BENCHMARK(BM_TaskDone)->Arg(kLargeTasks)->Arg(kSmallTasks)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();

void BM_Reset_Program(benchmark::State& state)
{
    timeWork<Course>(
        state, restoredCourse, "no journal to reset",
        [](Course& course) { return course.Reset({&course}, course.Labfiles.items(), true, true, true); }, "Reset failed");
}
BENCHMARK(BM_Reset_Program)->Iterations(1)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();

void BM_Reset_Plain(benchmark::State& state)
{
    timeWork<PlainJournal>(
        state, restoredPlainJournal, "no journal to reset", [](PlainJournal& journal) { return journal.ResetAll(); },
        "the plain reset failed");
}
BENCHMARK(BM_Reset_Plain)->Iterations(1)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();

void BM_ImportSyllabus(benchmark::State& state)
{
    timeWork<Course>(
        state, [] { return openCourse(Files().largeDir); }, "Course.Init failed",
        [](Course& course) {
            Syllabus syllabus(&course);
            return syllabus.Import(Files().syllabusFile) && syllabus.List.size() == kSyllabusLines;
        },
        "the import failed");
}
BENCHMARK(BM_ImportSyllabus)->Iterations(1)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();

void BM_RoadmapOpenBrowse(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        if (!loadWorkshopCourse(Files().largeDir)) {
            state.SkipWithError("Course.Init failed");
            break;
        }
        state.ResumeTiming();
        auto roadmap = std::make_unique<Roadmap>(Roadmap::Browse, nullptr);
        const bool setUp = roadmap->SetUp();
        roadmap->show();
        QApplication::processEvents();
        state.PauseTiming();
        if (!setUp || roadmap->Tree()->topLevelItemCount() != 1
            || roadmap->Tree()->topLevelItem(0)->childCount() < kLargeShape.goals)
            state.SkipWithError("the roadmap did not show the course and its goals");
        roadmap.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RoadmapOpenBrowse)->Iterations(5)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();

void BM_RoadmapExpandSkill(benchmark::State& state)
{
    std::unique_ptr<Roadmap> roadmap;
    // One skill never opened before per expansion; a fresh course and window when all
    // the skills have been opened.
    int nextSkill = kLargeShape.skills();
    for (auto _ : state) {
        state.PauseTiming();
        if (nextSkill >= kLargeShape.skills()) {
            roadmap.reset();
            if (!loadWorkshopCourse(Files().largeDir)) {
                state.SkipWithError("Course.Init failed");
                break;
            }
            roadmap = std::make_unique<Roadmap>(Roadmap::Browse, nullptr);
            roadmap->SetUp();
            roadmap->show();
            QApplication::processEvents();
            nextSkill = 0;
        }
        Course& course = *Workshop().CurrentCourse;
        MapTree* tree = roadmap->Tree();
        QTreeWidgetItem* node = nullptr;
        TreeObject* skill = course.CachedSkill(++nextSkill);
        if (!skill)
            skill = course.GetObject(OBJ_SKILL, nextSkill);
        if (!skill || !MapFindNode(tree, skill, tree->ImageSet(), tree->ShowWorkbooks(), tree->ShowLabfiles(), node)) {
            state.SkipWithError("no node for the skill");
            break;
        }
        tree->scrollToItem(node);
        QApplication::processEvents();
        state.ResumeTiming();
        node->setExpanded(true);
        QApplication::processEvents();
        state.PauseTiming();
        if (node->childCount() != kLargeShape.tasksPerSkill)
            state.SkipWithError("the skill node did not show its tasks");
        state.ResumeTiming();
    }
    roadmap.reset();
}
BENCHMARK(BM_RoadmapExpandSkill)->Iterations(40)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();

// --- Peak memory, measured in a process of its own so that nothing the benchmarks
// --- did before counts.

qint64 statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

constexpr const char* kMemoryProbe = "--memory-probe";

// In the probe process: the resident size of the workshop with no course, then the
// high-water mark once the course is open and every object made.
int runMemoryProbe(const QString& studentDir)
{
    const qint64 before = statusKb("VmRSS");
    std::unique_ptr<Course> course = openCourse(studentDir);
    if (!course)
        return 1;
    makeEveryObject(*course);
    std::printf("%lld %lld\n", static_cast<long long>(before), static_cast<long long>(statusKb("VmHWM")));
    return 0;
}

// Megabytes above the workshop with no course at the peak; negative when the probe failed.
double measurePeakMemory()
{
    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kMemoryProbe), Files().largeDir, Files().courseDir});
    if (!probe.waitForFinished(120000) || probe.exitCode() != 0)
        return -1;
    const QList<QByteArray> figures = probe.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 2)
        return -1;
    const double megabytes = double(figures[1].toLongLong() - figures[0].toLongLong()) / 1024.0;
    std::printf("Peak memory: %lld kB resident with no course, %lld kB at the peak with every object made: %.1f MB above\n",
                figures[0].toLongLong(), figures[1].toLongLong(), megabytes);
    return megabytes;
}

bool prepareFiles(const QString& root)
{
    BenchFiles& files = Files();
    files.root = root;
    files.courseDir = root + QStringLiteral("/course");
    files.largeDir = root + QStringLiteral("/large");
    files.largeMasterDir = root + QStringLiteral("/large-master");
    files.resetDir = root + QStringLiteral("/reset");
    files.smallDir = root + QStringLiteral("/small");
    files.syllabusFile = root + QStringLiteral("/large.syl");
    Globals().courseDir = files.courseDir;

    const bool made = BenchMakeCourseDir(files.courseDir) && !BenchMakeJournal(files.largeMasterDir, kLargeShape).isEmpty()
                      && restoreJournal(files.largeMasterDir, files.largeDir)
                      && !BenchMakeJournal(files.smallDir, kSmallShape).isEmpty()
                      && BenchMakeSyllabusFile(files.syllabusFile, kSyllabusLines);
    std::printf("Generated the course (%d tasks, %d questions each, %d platforms, %d datafiles) and journals in %s\n",
                kLargeShape.tasks(), kLargeShape.questionsPerTask, kLargeShape.platforms, kLargeShape.datafiles,
                qPrintable(root));
    return made;
}

void setEnvironment(const QString& root)
{
    // The run keeps its settings, error log and window system to itself.
    qputenv("CORVANTIS_REGISTRY", (root + QStringLiteral("/registry.db")).toUtf8());
    qputenv("XDG_STATE_HOME", (root + QStringLiteral("/state")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool probe = argc == 4 && std::strcmp(argv[1], kMemoryProbe) == 0;
    std::unique_ptr<QTemporaryDir> tempDir;
    QString root;
    if (!probe) {
        // CORVANTIS_BENCH_DIR keeps the generated files for a look afterwards.
        root = qEnvironmentVariable("CORVANTIS_BENCH_DIR");
        if (root.isEmpty()) {
            tempDir = std::make_unique<QTemporaryDir>();
            root = tempDir->isValid() ? tempDir->path() : QString();
        }
        setEnvironment(root);
    }

    QApplication app(argc, argv);
    UtilsInitGlobals();
    NoPauseClock clock;
    UtilsSetClock(&clock);
    UtilsSetScreen(&TheScreen());

    if (probe) {
        Globals().courseDir = QString::fromLocal8Bit(argv[3]);
        return runMemoryProbe(QString::fromLocal8Bit(argv[2]));
    }
    if (root.isEmpty() || !QDir().mkpath(root) || !prepareFiles(root)) {
        std::fprintf(stderr, "Could not generate the course.\n");
        return 1;
    }

    // Repetitions of different benchmarks take turns, unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;

    const double peakMegabytes = measurePeakMemory();
    BenchSummary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    Workshop().CourseLoaded = false;
    Workshop().CurrentCourse.reset();
    summary.printTargets(peakMegabytes);
    if (TheScreen().unexpected > 0)
        std::printf("%d unexpected messages were shown during the run (see above).\n", TheScreen().unexpected);
    benchmark::Shutdown();
    return 0;
}
