// Kills a workshop session at random moments and checks what it leaves behind.
//
//   crash_session run KILLS [SEED]   builds a course and a student's journal, then KILLS
//                                    times starts a session on them, kills it (SIGKILL)
//                                    and checks the journal and the settings store
//   crash_session run-on-server KILLS [SEED]
//                                    the same with the journal on a training centre's
//                                    server (a private one of the run's own, durable as
//                                    a centre's), which a quarter of the rounds crash too
//   crash_session drive DIR SEED [STEPS]
//                                    the session: logs the student in and answers
//                                    questions, marks tasks done, saves syllabi, resets
//                                    and writes settings until killed (or STEPS steps)
//
// The session prints "B step" before each step and "A" (with the new syllabus's ID)
// once it is stored, flushed, so whatever the runner read as acknowledged must be there.

#include "CrashModel.h"

#include "core/DatabaseLocation.h"
#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Screen.h"
#include "core/SettingsStore.h"
#include "core/db/Recordset.h"
#include "course/Course.h"
#include "course/CourseSchema.h"
#include "course/Task.h"
#include "students/Student.h"
#include "students/Workshop.h"
#include "support/CourseBuilder.h"
#include "support/FakeClock.h"
#include "syllabus/Syllabus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <optional>
#include <random>

namespace {

// The ID a new syllabus got that was stored but not acknowledged: the one stored syllabus
// the acknowledged steps do not have (empty when there is not exactly one). Read, not
// guessed: a server's sequence keeps the gap a rolled-back insert leaves.
QString newSyllabusStored(const CrashModel& acknowledged, const CrashModel& stored)
{
    QList<qint32> added;
    for (auto it = stored.syllabi.begin(); it != stored.syllabi.end(); ++it) {
        if (!acknowledged.syllabi.contains(it.key()))
            added.append(it.key());
    }
    return added.size() == 1 ? QString::number(added.first()) : QString();
}

const QString kStudent = QStringLiteral("ab");

QString studentDir(const QString& root)
{
    return root + QStringLiteral("/students/ab");
}

void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Nobody sits at a killed session: any message it would show is a fault the runner
// reports.
class ReportingScreen final : public Screen {
public:
    Reply show(const Prompt& prompt) override
    {
        if (prompt.kind == kProgressDialog)
            return {MsgBox::Ok, {}};
        say(QStringLiteral("M ") + QString(prompt.kind + QLatin1Char(' ') + prompt.text).simplified());
        return {UtilsDefaultButton(prompt.buttons), {}};
    }
};

// --- the session -------------------------------------------------------------------

class Session {
public:
    Session(Course& course, quint32 seed)
        : m_course(course)
        , m_random(seed)
    {
        EngineError error;
        auto rs = course.DB()->openRecordset(QStringLiteral("SELECT ID FROM Syllabus"), error);
        for (; rs && !rs->eof(); rs->moveNext()) {
            QVariant id;
            rs->value(QStringLiteral("ID"), id);
            m_syllabi.append(id.toInt());
        }
    }

    bool step()
    {
        const int roll = pick(100);
        if (roll < 45)
            return answer();
        if (roll < 65)
            return markDone();
        if (roll < 77)
            return saveSyllabus();
        if (roll < 85)
            return reset();
        return writeSetting();
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    template <class T>
    T any(const QList<T>& list) { return list[pick(int(list.size()))]; }

    bool answer()
    {
        const qint32 task = any(CrashCourse::tasks());
        const qint32 question = CrashCourse::question(task, pick(4));
        const int pre = pick(2);
        const int given = 1 + pick(4);
        const int correct = pick(2);
        const int sure = pick(2);
        say(QStringLiteral("B answer %1 %2 %3 %4 %5 %6").arg(pre).arg(task).arg(question).arg(given).arg(correct).arg(sure));
        return m_course.RecordAnswer(task, question, qint16(given), QString(), pre != 0, correct != 0, sure != 0, false)
               && (say(QStringLiteral("A")), true);
    }

    bool markDone()
    {
        const qint32 id = any(CrashCourse::tasks());
        auto* task = static_cast<Task*>(m_course.GetObject(OBJ_TASK, id));
        const int skip = pick(2);
        say(QStringLiteral("B done %1 %2").arg(id).arg(skip));
        return task && m_course.TaskDone(task, skip != 0) && (say(QStringLiteral("A")), true);
    }

    bool saveSyllabus()
    {
        Syllabus syllabus(&m_course);
        const bool again = !m_syllabi.isEmpty() && pick(2) == 0;
        syllabus.ID = again ? any(m_syllabi) : Syllabus::NewID;
        syllabus.Name = QStringLiteral("Plan");
        QString items;
        for (int n = 1 + pick(4); n > 0; --n) {
            const int type = 2 + pick(3);
            const qint32 id = type == OBJ_GOAL ? any(CrashCourse::goals())
                              : type == OBJ_SKILL ? any(CrashCourse::skills())
                                                  : any(CrashCourse::tasks());
            TreeObject* object = m_course.GetObject(qint16(type), id);
            if (!object)
                return false;
            syllabus.List.append(object);
            items += QStringLiteral(" %1:%2").arg(type).arg(id);
        }
        say(QStringLiteral("B syllabus ") + (again ? QString::number(syllabus.ID) : QStringLiteral("new")) + items);
        if (!syllabus.Save())
            return false;
        if (!again)
            m_syllabi.append(syllabus.ID);
        say(QStringLiteral("A %1").arg(syllabus.ID));
        return true;
    }

    bool reset()
    {
        const int type = 2 + pick(3);
        const qint32 id = type == OBJ_GOAL ? any(CrashCourse::goals())
                          : type == OBJ_SKILL ? any(CrashCourse::skills())
                                              : any(CrashCourse::tasks());
        const int choice = 1 + pick(3); // done, answers, or both
        const int done = choice & 1;
        const int answers = (choice >> 1) & 1;
        CourseObject* object = m_course.GetObject(qint16(type), id);
        say(QStringLiteral("B reset %1 %2 %3 %4").arg(type).arg(id).arg(done).arg(answers));
        return object && m_course.Reset(QList<CourseObject*>{object}, {}, done != 0, answers != 0, false) && (say(QStringLiteral("A")), true);
    }

    bool writeSetting()
    {
        const QString name = any(CrashCourse::settingNames());
        const bool remove = pick(5) == 0;
        const QString value = QString::number(++m_settingCount) + QLatin1Char('-') + QString::number(pick(1000000));
        say(remove ? QStringLiteral("B unset ") + name : QStringLiteral("B setting %1 %2").arg(name, value));
        // Made for the one write and dropped, as the program uses the store.
        SettingsStore store;
        SettingsStore::Key key = SettingsStore::kTop;
        if (store.openKey(CrashCourse::settingsKey(), key) != SettingsStore::Success)
            return false;
        const int rc = remove ? store.deleteValue(key, name) : store.setValue(key, name, value.toUtf8());
        if (rc != SettingsStore::Success && !(remove && rc == SettingsStore::NotFound))
            return false;
        say(QStringLiteral("A"));
        return true;
    }

    Course& m_course;
    std::mt19937 m_random;
    QList<qint32> m_syllabi;
    int m_settingCount = 0;
};

int drive(const QString& root, quint32 seed, int steps)
{
    ReportingScreen screen;
    UtilsSetScreen(&screen);
    // The progress window's pauses would only slow the rounds down.
    FakeClock clock;
    UtilsInitGlobals();
    ProgramGlobals& g = Globals();
    g.programDir = root + QStringLiteral("/program");
    g.commandLineCourseKey = QStringLiteral("CRASH");
    g.courseDir = root + QStringLiteral("/course");

    WorkshopState& w = Workshop();
    w.CurrentStudent = std::make_unique<Student>();
    w.StudentLoggedIn = true;
    g.loggedInStudentId = kStudent;
    if (!w.CurrentStudent->Init(kStudent, {}, studentDir(root), false) || !w.CurrentCourse) {
        say(QStringLiteral("F the student could not log in"));
        return 3;
    }
    say(QStringLiteral("READY"));
    Session session(*w.CurrentCourse, seed);
    for (int n = 0; steps < 0 || n < steps; ++n) {
        if (!session.step()) {
            say(QStringLiteral("F the step failed"));
            return 3;
        }
    }
    WorkshopFreeCourse();
    w.CurrentStudent.reset();
    UtilsSetScreen(nullptr);
    return 0;
}

// --- the runner --------------------------------------------------------------------

struct Figures {
    int kills = 0;
    int killedStarting = 0;
    int acknowledged = 0;
    int inFlightKept = 0;
    int inFlightUndone = 0;
    int roundsPassed = 0;
    int serverCrashes = 0;
};

struct SessionOutput {
    QList<QPair<QString, QString>> acknowledged; // step, acknowledgement
    QString inFlight;                            // the step begun and not acknowledged
    QStringList faults;                          // messages shown, steps that failed
    bool ready = false;
};

SessionOutput parse(const QByteArray& output)
{
    SessionOutput out;
    QString begun;
    for (const QByteArray& raw : output.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line == QLatin1String("READY")) {
            out.ready = true;
        } else if (line.startsWith(QLatin1String("B "))) {
            begun = line.mid(2);
        } else if (line == QLatin1String("A") || line.startsWith(QLatin1String("A "))) {
            out.acknowledged.append({begun, line.mid(2)});
            begun.clear();
        } else if (line.startsWith(QLatin1String("M ")) || line.startsWith(QLatin1String("F "))) {
            out.faults.append(line.mid(2));
        }
    }
    out.inFlight = begun;
    return out;
}

bool fail(const QString& what, const QStringList& details)
{
    std::fprintf(stderr, "FAILED: %s\n", qPrintable(what));
    for (const QString& line : details)
        std::fprintf(stderr, "  %s\n", qPrintable(line));
    return false;
}

// The centre of a run on the server: a private server of its own, with the durable
// settings a centre's server runs with, named to the sessions by CORVANTIS_CENTRE and
// destroyed at the end. Its own, so that a round may crash it without touching the
// tests that share the test run's server.
class RunCentre {
public:
    explicit RunCentre(const QString& dir)
        : m_dir(dir)
    {
        QString seen;
        if (!script({QStringLiteral("start"), m_dir}, &m_connection, seen)) {
            fail(QStringLiteral("the run's own server did not start"), {seen});
            return;
        }
        qputenv("CORVANTIS_CENTRE", m_connection.toUtf8());
    }
    ~RunCentre()
    {
        qunsetenv("CORVANTIS_CENTRE");
        QString seen;
        script({QStringLiteral("destroy"), m_dir}, nullptr, seen);
    }
    bool ready() const { return !m_connection.isEmpty(); }

    // The server stopped as a power cut would, and started again: it recovers from its
    // write-ahead log alone.
    bool crash(QString& seen) { return script({QStringLiteral("stop"), m_dir, QStringLiteral("--immediate")}, nullptr, seen); }
    bool restart(QString& seen)
    {
        QString connection;
        return script({QStringLiteral("start"), m_dir}, &connection, seen);
    }

    // A killed session's connections end once their server notices the client gone;
    // the next session starts after that, as a student would log in again after a crash.
    bool waitForSessionsGone(QString& seen)
    {
        EngineError error;
        auto admin = Database::openOnServer(m_connection, QStringLiteral("public"), true, error);
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            auto rs = admin ? admin->openRecordset(QStringLiteral("SELECT count(*) AS Sessions FROM pg_stat_activity "
                                                                  "WHERE datname = current_database() AND pid <> pg_backend_pid()"),
                                                   error)
                            : nullptr;
            QVariant left;
            if (!rs || !rs->value(QStringLiteral("Sessions"), left)) {
                seen = QStringLiteral("the server's sessions could not be read: ") + error.detail;
                return false;
            }
            if (left.toInt() == 0)
                return true;
            if (waited.elapsed() > 20000) {
                seen = QStringLiteral("%1 connections of the killed session still open after 20 s").arg(left.toInt());
                return false;
            }
            QThread::msleep(10);
        }
    }

private:
    static bool script(const QStringList& args, QString* connection, QString& seen)
    {
        QProcess run;
        run.start(QStringLiteral(CORVANTIS_SOURCE_DIR "/scripts/centre-server"), args);
        if (!run.waitForFinished(180000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
            seen = QStringLiteral("centre-server %1: %2").arg(args.join(QLatin1Char(' ')), QString::fromUtf8(run.readAllStandardError()));
            return false;
        }
        if (connection)
            *connection = QString::fromUtf8(run.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
        return true;
    }

    QString m_dir;
    QString m_connection;
};

// A database built as a file put where the centre keeps it, the file removed so that
// nothing reads it by mistake.
bool moveOntoServer(const QString& path)
{
    const DatabaseLocation location = DatabaseLocation::Of(path);
    EngineError error;
    {
        auto from = Database::open(path, true, error);
        auto to = from && location.onServer() ? location.create(error) : nullptr;
        if (!to || !CourseSchemaCopy(*from, *to, error))
            return fail(QStringLiteral("%1 could not be put on the server").arg(path), {error.detail});
    }
    return QFile::remove(path);
}

bool prepare(const QString& root, bool onServer)
{
    CourseBuilder course(root + QStringLiteral("/course"), QStringLiteral("CRASH"), QStringLiteral("Crash Course"));
    for (qint32 goal : CrashCourse::goals())
        course.goal(goal, QStringLiteral("Goal %1").arg(goal));
    for (qint32 skill : CrashCourse::skills())
        course.skill(skill, skill / 10, QStringLiteral("Skill %1").arg(skill));
    for (qint32 task : CrashCourse::tasks())
        course.task(task, task / 10, QStringLiteral("Task %1").arg(task));
    course.build().journalFor(kStudent, studentDir(root));
    QDir().mkpath(root + QStringLiteral("/program/Waves"));
    if (onServer && !(moveOntoServer(course.databasePath()) && moveOntoServer(studentDir(root) + QStringLiteral("/Journal.mdb"))))
        return false;

    SettingsStore store(root + QStringLiteral("/registry.db"));
    SettingsStore::Key key = SettingsStore::kTop;
    bool created = false;
    store.createKey(CrashCourse::settingsKey(), key, created);
    return true;
}

bool run(int kills, quint32 seed, bool onServer)
{
    QTemporaryDir tempDir(QDir::tempPath() + QStringLiteral("/corvantis-crash-XXXXXX"));
    const QString root = tempDir.path();
    std::optional<RunCentre> centre;
    if (onServer && !centre.emplace(root + QStringLiteral("/server")).ready())
        return false;
    if (!prepare(root, onServer))
        return false;
    const QString journal = studentDir(root) + QStringLiteral("/Journal.mdb");
    const QString registry = root + QStringLiteral("/registry.db");

    CrashStoreState start = ReadCrashState(journal, registry);
    if (!start.problems.isEmpty())
        return fail(QStringLiteral("the fresh journal"), start.problems);
    CrashModel model = start.model;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVANTIS_REGISTRY"), registry);
    env.insert(QStringLiteral("XDG_STATE_HOME"), root + QStringLiteral("/state"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));

    std::mt19937 random(seed);
    Figures figures;
    QElapsedTimer clock;
    clock.start();
    // The last round runs to its end: a session that is not killed must leave the same.
    for (int round = 0; round <= kills; ++round) {
        const bool last = round == kills;
        QProcess session;
        session.setProcessEnvironment(env);
        QStringList args = {QStringLiteral("drive"), root, QString::number(random())};
        if (last)
            args.append(QStringLiteral("40"));
        session.start(QCoreApplication::applicationFilePath(), args);
        if (!session.waitForStarted(10000))
            return fail(QStringLiteral("the session did not start"), {});

        bool killedStarting = false;
        // Now and then the server goes down under the seat, as in a power cut: what it
        // acknowledged must still be there when it comes back.
        const bool serverCrashes = centre && !last && std::uniform_int_distribution<int>(0, 3)(random) == 0;
        QString seen;
        QByteArray output;
        if (last) {
            session.waitForFinished(60000);
        } else {
            // Now and then while the course loads; mostly in the middle of the steps.
            killedStarting = std::uniform_int_distribution<int>(0, 4)(random) == 0;
            if (killedStarting) {
                QThread::msleep(std::uniform_int_distribution<int>(0, 100)(random));
            } else {
                while (!output.contains("READY\n") && session.state() == QProcess::Running && session.waitForReadyRead(10000))
                    output += session.readAllStandardOutput();
                QThread::msleep(std::uniform_int_distribution<int>(1, 60)(random));
            }
            if (serverCrashes && !centre->crash(seen))
                return fail(QStringLiteral("round %1 (seed %2): ").arg(round + 1).arg(seed) + seen, {});
            session.kill();
            session.waitForFinished(10000);
        }
        if (serverCrashes) {
            ++figures.serverCrashes;
            if (!centre->restart(seen))
                return fail(QStringLiteral("round %1 (seed %2): ").arg(round + 1).arg(seed) + seen, {});
        }
        if (centre && !centre->waitForSessionsGone(seen))
            return fail(QStringLiteral("round %1 (seed %2): ").arg(round + 1).arg(seed) + seen, {});
        output += session.readAllStandardOutput();
        const SessionOutput out = parse(output);
        const QString where = QStringLiteral("round %1 (seed %2)").arg(round + 1).arg(seed);
        // A seat whose server is gone says so; nobody reads it before the seat dies too.
        if (!out.faults.isEmpty() && !serverCrashes)
            return fail(where + QStringLiteral(": the session reported faults"), out.faults);
        if (last && (session.exitStatus() != QProcess::NormalExit || session.exitCode() != 0))
            return fail(where + QStringLiteral(": the session did not end cleanly"),
                        {QString::fromUtf8(session.readAllStandardError())});
        if (!last && !serverCrashes && out.ready && session.exitStatus() == QProcess::NormalExit)
            return fail(where + QStringLiteral(": the session ended by itself"), {QString::fromUtf8(session.readAllStandardError())});

        for (const auto& [step, ack] : out.acknowledged) {
            if (!model.apply(step, ack))
                return fail(where + QStringLiteral(": a step the runner does not know"), {step});
        }
        figures.acknowledged += int(out.acknowledged.size());
        if (!last) {
            ++figures.kills;
            figures.killedStarting += killedStarting || !out.ready ? 1 : 0;
        }

        const CrashStoreState state = ReadCrashState(journal, registry);
        if (!state.problems.isEmpty())
            return fail(where + QStringLiteral(": the stores are damaged"), state.problems);
        if (state.model == model) {
            figures.inFlightUndone += out.inFlight.isEmpty() ? 0 : 1;
        } else {
            // The step under way when the kill came is there whole or not at all.
            CrashModel withStep = model;
            if (out.inFlight.isEmpty() || !withStep.apply(out.inFlight, newSyllabusStored(model, state.model))
                || !(state.model == withStep))
                return fail(where + QStringLiteral(": the stores differ from what was acknowledged")
                                + (out.inFlight.isEmpty() ? QString() : QStringLiteral(" (step under way: ") + out.inFlight + QLatin1Char(')')),
                            model.differences(state.model));
            model = withStep;
            ++figures.inFlightKept;
        }
        ++figures.roundsPassed;
    }
    std::printf("crash test%s: %d kills (%d while the course loaded), %d steps acknowledged, "
                "steps under way at the kill: %d stored whole, %d left out; "
                "%d of %d rounds passed every check (integrity of journal and settings store, "
                "roll-up sums, acknowledged data) in %.1f s\n",
                onServer ? " on the centre's server" : "", figures.kills, figures.killedStarting, figures.acknowledged, figures.inFlightKept, figures.inFlightUndone,
                figures.roundsPassed, kills + 1, double(clock.elapsed()) / 1000.0);
    if (onServer)
        std::printf("the server crashed with the session in %d rounds\n", figures.serverCrashes);
    std::printf("seed %u\n", seed);
    if (figures.acknowledged == 0 || model.done.isEmpty() || (model.answers[0].isEmpty() && model.answers[1].isEmpty()))
        return fail(QStringLiteral("the sessions stored nothing to check"), {});
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && (args[0] == QLatin1String("run") || args[0] == QLatin1String("run-on-server")))
        return run(args[1].toInt(), args.size() > 2 ? args[2].toUInt() : std::random_device()(), args[0] != QLatin1String("run"))
                   ? 0
                   : 1;
    if (args.size() >= 3 && args[0] == QLatin1String("drive"))
        return drive(args[1], args[2].toUInt(), args.size() > 3 ? args[3].toInt() : -1);
    std::fputs("usage: crash_session run KILLS [SEED] | run-on-server KILLS [SEED] | drive DIR SEED [STEPS]\n", stderr);
    return 2;
}
