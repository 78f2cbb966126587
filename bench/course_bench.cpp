// The costs of the course model, the syllabus and the roadmap on a large course
// (20 goals x 25 skills x 40 tasks), each beside the reference it is held to: a
// 20-task journal, or the same rows read and written with plain sqlite3 statements.
// Run with `make bench && build-bench/bin/course_bench`; the table of targets follows
// the benchmarks. Every benchmark reports the median of its repetitions, which are
// interleaved at random so that a busy machine slows program and reference alike.
#include "BenchCourse.h"
#include "BenchServer.h"
#include "BenchSummary.h"
#include "PlainJournal.h"
#include "PlainServerJournal.h"

#include "core/Clock.h"
#include "core/DatabaseLocation.h"
#include "core/Dialogs.h"
#include "core/Globals.h"
#include "core/Screen.h"
#include "core/db/Engine.h"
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

// The centre's server of the run: every journal above is also a schema on it.
BenchServer*& Server()
{
    static BenchServer* server = nullptr;
    return server;
}

// Where a benchmark's journals live: each row of the file's figures has a twin on the
// server, the program finding its journal there as a seat in a centre does.
enum class Where { File, Server };

QString serverSchemaFor(const QString& studentDir)
{
    return DatabaseLocation::SchemaFor(BenchFiles::journal(studentDir));
}

// Points the program at the files or at the centre's server; false (after ending the
// benchmark) when the server is wanted and did not start.
bool useEngine(benchmark::State& state, Where where)
{
    if (where == Where::File) {
        qunsetenv("CORVANTIS_CENTRE");
        return true;
    }
    if (!Server()) {
        state.SkipWithError("the private server did not start");
        return false;
    }
    qputenv("CORVANTIS_CENTRE", Server()->connection().toUtf8());
    return true;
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

bool restoreJournal(const QString& fromDir, const QString& toDir, Where where = Where::File)
{
    if (where == Where::Server)
        return Server() && Server()->copySchema(serverSchemaFor(fromDir), serverSchemaFor(toDir));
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

// The plain statements of either engine, behind the calls the benchmarks make.
class PlainReference {
public:
    PlainReference(Where where, const QString& studentDir)
    {
        if (where == Where::File)
            m_file = std::make_unique<PlainJournal>(BenchFiles::journal(studentDir));
        else if (Server())
            m_server = std::make_unique<PlainServerJournal>(Server()->connection(), serverSchemaFor(studentDir));
    }
    bool isOpen() const { return m_file ? m_file->isOpen() : m_server && m_server->isOpen(); }
    PlainJournal::Tree ReadTree() { return m_file ? m_file->ReadTree() : m_server->ReadTree(); }
    bool ReadTaskWithAncestors(int taskId, PlainJournal::Task& task, PlainJournal::Branch& skill, PlainJournal::Branch& goal)
    {
        return m_file ? m_file->ReadTaskWithAncestors(taskId, task, skill, goal)
                      : m_server->ReadTaskWithAncestors(taskId, task, skill, goal);
    }
    bool ResetAll() { return m_file ? m_file->ResetAll() : m_server->ResetAll(); }

private:
    std::unique_ptr<PlainJournal> m_file;
    std::unique_ptr<PlainServerJournal> m_server;
};

std::unique_ptr<PlainReference> openPlain(Where where, const QString& studentDir)
{
    auto plain = std::make_unique<PlainReference>(where, studentDir);
    return plain->isOpen() ? std::move(plain) : nullptr;
}

// The plain read of the whole tree, kept until the read is timed.
struct PlainRead {
    std::unique_ptr<PlainReference> journal;
    PlainJournal::Tree tree;
};

std::unique_ptr<PlainReference> restoredPlainJournal(Where where)
{
    if (!restoreJournal(Files().largeMasterDir, Files().resetDir, where))
        return nullptr;
    return openPlain(where, Files().resetDir);
}

std::unique_ptr<Course> restoredCourse(Where where)
{
    if (!restoreJournal(Files().largeMasterDir, Files().resetDir, where))
        return nullptr;
    Workshop().StudentPath = Files().resetDir;
    return openCourse(Files().resetDir);
}

void BM_CourseInit(benchmark::State& state, Where where)
{
    if (!useEngine(state, where))
        return;
    const QString dir = journalDirFor(int(state.range(0)));
    const qint64 roundTripsBefore = ServerRoundTrips();
    for (auto _ : state) {
        Course course;
        if (!course.Init(dir, {}))
            state.SkipWithError("Course.Init failed");
    }
    if (where == Where::Server && state.iterations() > 0)
        state.counters["round_trips"] = double(ServerRoundTrips() - roundTripsBefore) / double(state.iterations());
}

void BM_ObjectsMade_Program(benchmark::State& state, Where where)
{
    if (!useEngine(state, where))
        return;
    timeWork<Course>(
        state, [] { return openCourse(Files().largeDir); }, "Course.Init failed",
        [](Course& course) {
            makeEveryObject(course);
            return true;
        },
        "");
}

void BM_ObjectsMade_Plain(benchmark::State& state, Where where)
{
    timeWork<PlainRead>(
        state,
        [where]() -> std::unique_ptr<PlainRead> {
            auto journal = openPlain(where, Files().largeDir);
            return journal ? std::make_unique<PlainRead>(PlainRead{std::move(journal), {}}) : nullptr;
        },
        "the plain journal did not open",
        [](PlainRead& read) {
            read.tree = read.journal->ReadTree();
            return int(read.tree.tasks.size()) == kLargeTasks;
        },
        "the plain read missed tasks");
}

void BM_TaskById_Program(benchmark::State& state, Where where)
{
    if (!useEngine(state, where))
        return;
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

void BM_TaskById_Plain(benchmark::State& state, Where where)
{
    std::unique_ptr<PlainReference> journal;
    qint64 n = 0;
    for (auto _ : state) {
        if (n % kLargeShape.goals == 0) {
            state.PauseTiming();
            journal.reset();
            journal = openPlain(where, Files().largeDir);
            state.ResumeTiming();
        }
        const qint32 id = coldTaskId(n++);
        PlainJournal::Task task;
        PlainJournal::Branch skill;
        PlainJournal::Branch goal;
        if (!journal || !journal->ReadTaskWithAncestors(id, task, skill, goal)) {
            state.SkipWithError("the plain read did not find the task");
            break;
        }
        benchmark::DoNotOptimize(goal.id);
    }
}

// Requests a TaskDone waits on the server for, per call.
double& TaskDoneRoundTrips()
{
    static double roundTrips = -1;
    return roundTrips;
}

void BM_TaskDone(benchmark::State& state, Where where)
{
    if (!useEngine(state, where))
        return;
    std::unique_ptr<Course> course = openCourse(journalDirFor(int(state.range(0))));
    if (!course) {
        state.SkipWithError("Course.Init failed");
        return;
    }
    // The tasks with answers, so that every call has rows to tally.
    std::vector<Task*> tasks;
    for (qint32 id = 2; id <= kSmallTasks; id += 2)
        tasks.push_back(static_cast<Task*>(course->GetObject(OBJ_TASK, id)));
    // Each statement is prepared on the server once per connection: the first round
    // does that, and the rounds counted are those of a student's working session.
    for (Task* task : tasks)
        course->TaskDone(task, false);
    const qint64 roundTripsBefore = ServerRoundTrips();
    size_t next = 0;
    for (auto _ : state) {
        if (!course->TaskDone(tasks[next++ % tasks.size()], false)) {
            state.SkipWithError("TaskDone failed");
            break;
        }
    }
    if (where == Where::Server && state.iterations() > 0) {
        const double perCall = double(ServerRoundTrips() - roundTripsBefore) / double(state.iterations());
        state.counters["round_trips"] = perCall;
        if (state.range(0) == kLargeTasks)
            TaskDoneRoundTrips() = perCall;
    }
}

void BM_Reset_Program(benchmark::State& state, Where where)
{
    if (!useEngine(state, where))
        return;
    timeWork<Course>(
        state, [where] { return restoredCourse(where); }, "no journal to reset",
        [](Course& course) { return course.Reset({&course}, course.Labfiles.items(), true, true, true); }, "Reset failed");
}

void BM_Reset_Plain(benchmark::State& state, Where where)
{
    timeWork<PlainReference>(
        state, [where] { return restoredPlainJournal(where); }, "no journal to reset",
        [](PlainReference& journal) { return journal.ResetAll(); }, "the plain reset failed");
}

void BM_ImportSyllabus(benchmark::State& state, Where where)
{
    if (!useEngine(state, where))
        return;
    timeWork<Course>(
        state, [] { return openCourse(Files().largeDir); }, "Course.Init failed",
        [](Course& course) {
            Syllabus syllabus(&course);
            return syllabus.Import(Files().syllabusFile) && syllabus.List.size() == kSyllabusLines;
        },
        "the import failed");
}

void BM_RoadmapOpenBrowse(benchmark::State& state, Where where)
{
    if (!useEngine(state, where))
        return;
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
    Workshop().CourseLoaded = false;
    Workshop().CurrentCourse.reset();
}

void BM_RoadmapExpandSkill(benchmark::State& state, Where where)
{
    if (!useEngine(state, where))
        return;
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
    // The next benchmark may look for its journal elsewhere.
    Workshop().CourseLoaded = false;
    Workshop().CurrentCourse.reset();
}

// Every benchmark on the files under its own name, and on the server with "_Server"
// after the name (the plain references: "_PlainServer" for "_Plain").
void registerBenchmarks()
{
    const auto both = [](const std::string& name, void (*work)(benchmark::State&, Where), auto&& shape) {
        const std::string serverName = name.size() > 6 && name.compare(name.size() - 6, 6, "_Plain") == 0
                                           ? name + "Server"
                                           : name.size() > 8 && name.compare(name.size() - 8, 8, "_Program") == 0
                                                 ? name.substr(0, name.size() - 8) + "_Server"
                                                 : name + "_Server";
        for (const auto& [where, registered] : {std::pair{Where::File, name}, std::pair{Where::Server, serverName}})
            shape(benchmark::RegisterBenchmark(registered.c_str(), work, where)->Repetitions(kRepetitions)->ReportAggregatesOnly());
    };
    const auto sizes = [](benchmark::internal::Benchmark* b) {
        b->Arg(kLargeTasks)->Arg(kSmallTasks)->Unit(benchmark::kMillisecond);
    };
    const auto iterations = [](int n, benchmark::TimeUnit unit) {
        return [n, unit](benchmark::internal::Benchmark* b) { b->Iterations(n)->Unit(unit); };
    };
    both("BM_CourseInit", BM_CourseInit, sizes);
    both("BM_ObjectsMade_Program", BM_ObjectsMade_Program, iterations(2, benchmark::kMillisecond));
    both("BM_ObjectsMade_Plain", BM_ObjectsMade_Plain, iterations(2, benchmark::kMillisecond));
    both("BM_TaskById_Program", BM_TaskById_Program, iterations(2000, benchmark::kMicrosecond));
    both("BM_TaskById_Plain", BM_TaskById_Plain, iterations(2000, benchmark::kMicrosecond));
    both("BM_TaskDone", BM_TaskDone, sizes);
    both("BM_Reset_Program", BM_Reset_Program, iterations(1, benchmark::kMillisecond));
    both("BM_Reset_Plain", BM_Reset_Plain, iterations(1, benchmark::kMillisecond));
    both("BM_ImportSyllabus", BM_ImportSyllabus, iterations(1, benchmark::kMillisecond));
    both("BM_RoadmapOpenBrowse", BM_RoadmapOpenBrowse, iterations(5, benchmark::kMillisecond));
    both("BM_RoadmapExpandSkill", BM_RoadmapExpandSkill, iterations(40, benchmark::kMillisecond));
}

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
    // The same journals on a private server of the run's own, stopped at the end.
    BenchServer server(root + QStringLiteral("/server"));
    if (server.start() && server.copyJournal(BenchFiles::journal(Files().largeMasterDir), serverSchemaFor(Files().largeMasterDir))
        && server.copySchema(serverSchemaFor(Files().largeMasterDir), serverSchemaFor(Files().largeDir))
        && server.copyJournal(BenchFiles::journal(Files().smallDir), serverSchemaFor(Files().smallDir))) {
        Server() = &server;
        std::printf("The journals are also on a private server (%s)\n", qPrintable(server.connection()));
    } else {
        std::printf("The private server did not start: the rows on the server will not run.\n");
    }
    registerBenchmarks();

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
    Server() = nullptr;
    summary.printTargets(peakMegabytes, TaskDoneRoundTrips());
    if (TheScreen().unexpected > 0)
        std::printf("%d unexpected messages were shown during the run (see above).\n", TheScreen().unexpected);
    benchmark::Shutdown();
    return 0;
}
