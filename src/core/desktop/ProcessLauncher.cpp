#include "core/desktop/ProcessLauncher.h"

#include "core/ErrorTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

int errorNumberFor(int err, const QString& program, const QString& workingDirectory)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR: {
        if (!workingDirectory.isEmpty() && !QFileInfo(workingDirectory).isDir())
            return Err::PathNotFound;
        if (!program.contains(QLatin1Char('/')))
            return Err::FileNotFound;
        const QFileInfo file(QDir(workingDirectory.isEmpty() ? QDir::currentPath() : workingDirectory), program);
        return QFileInfo(file.absolutePath()).isDir() ? Err::FileNotFound : Err::PathNotFound;
    }
    case EACCES:
    case EPERM:
        return Err::PermissionDenied;
    case ENOMEM:
        return Err::OutOfMemory;
    default:
        return Err::PathFileAccess;
    }
}

} // namespace

QList<QByteArray> UtilsLaunchEnvironment(const QList<QByteArray>& environment)
{
    bool wayland = false;
    for (const QByteArray& entry : environment)
        wayland = wayland || (entry.startsWith("WAYLAND_DISPLAY=") && entry.size() > int(sizeof("WAYLAND_DISPLAY=") - 1));
    if (!wayland)
        return environment;
    // The lab's windows must be X11 windows (through XWayland) for the workshop to
    // find, type into and close them: each toolkit is told so, and none sees Wayland.
    // LibreOffice picks its window system by a plug-in of its own, which would put it
    // on Wayland whatever its toolkit is told; its plain X11 one needs no toolkit.
    static const QList<QByteArray> onX11 = {"GDK_BACKEND=x11", "QT_QPA_PLATFORM=xcb", "SDL_VIDEODRIVER=x11",
                                            "MOZ_ENABLE_WAYLAND=0", "SAL_USE_VCLPLUGIN=gen"};
    QList<QByteArray> result;
    for (const QByteArray& entry : environment) {
        const QByteArray name = entry.left(entry.indexOf('=') + 1);
        bool replaced = name == "WAYLAND_DISPLAY=";
        for (const QByteArray& setting : onX11)
            replaced = replaced || setting.startsWith(name);
        if (!replaced)
            result.append(entry);
    }
    return result + onX11;
}

namespace {

// Starts programs with posix_spawn: an argument vector handed to exec, never a shell.
class PosixLauncher final : public ProcessLauncher {
public:
    LaunchResult start(const QString& program, const QStringList& arguments, const QString& workingDirectory) override
    {
        reapFinished();
        if (program.isEmpty())
            return {0, Err::FileNotFound};
        if (!workingDirectory.isEmpty() && !QFileInfo(workingDirectory).isDir())
            return {0, Err::PathNotFound};

        QList<QByteArray> storage;
        storage.append(QFile::encodeName(program));
        for (const QString& argument : arguments)
            storage.append(QFile::encodeName(argument));
        std::vector<char*> argv;
        for (QByteArray& item : storage)
            argv.push_back(item.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const QByteArray directory = QFile::encodeName(workingDirectory);
        if (!workingDirectory.isEmpty())
            posix_spawn_file_actions_addchdir_np(&actions, directory.constData());

        // The program should not inherit what this one chose to block or ignore.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGCHLD);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        QList<QByteArray> environment;
        for (char** entry = environ; entry && *entry; ++entry)
            environment.append(QByteArray(*entry));
        environment = UtilsLaunchEnvironment(environment);
        std::vector<char*> envp;
        for (QByteArray& item : environment)
            envp.push_back(item.data());
        envp.push_back(nullptr);

        pid_t pid = 0;
        // A bare name is looked up on PATH as a user would expect; anything with a
        // slash is a path (relative ones from the working directory).
        const int err = program.contains(QLatin1Char('/'))
            ? posix_spawn(&pid, storage.first().constData(), &actions, &attributes, argv.data(), envp.data())
            : posix_spawnp(&pid, storage.first().constData(), &actions, &attributes, argv.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (err != 0)
            return {0, errorNumberFor(err, program, workingDirectory)};
        m_started.append(pid);
        reapWhenEnded(pid);
        return {pid, 0};
    }

    QList<qint64> processFamily(qint64 processId) override
    {
        reapFinished();
        return UtilsProcessFamily(processId);
    }

    bool isRunning(qint64 processId) override
    {
        reapFinished();
        return UtilsProcessRunning(processId);
    }

private:
    // Programs we started end on their own; collect them so they do not linger as zombies.
    void reapFinished()
    {
        for (qsizetype i = m_started.size() - 1; i >= 0; --i) {
            const pid_t done = waitpid(m_started[i], nullptr, WNOHANG);
            if (done == m_started[i] || (done < 0 && errno == ECHILD))
                m_started.removeAt(i);
        }
    }

    // A lab's program may end long before the workshop starts anything again (the
    // office suite's launcher ends with the office): collect it as soon as it ends, from
    // the event loop, so that a day of labs leaves no dead processes behind. Without a
    // process descriptor (an old kernel) or an event loop, the next start collects it.
    void reapWhenEnded(pid_t pid)
    {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        const int descriptor = int(::syscall(SYS_pidfd_open, pid, 0));
        if (descriptor < 0)
            return;
        auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, application);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, pid, notifier] {
            notifier->setEnabled(false);
            const pid_t done = waitpid(pid, nullptr, WNOHANG);
            if (done == pid || (done < 0 && errno == ECHILD))
                m_started.removeOne(pid);
            notifier->deleteLater();
        });
        QObject::connect(notifier, &QObject::destroyed, [descriptor] { ::close(descriptor); });
    }

    QList<pid_t> m_started;
};

ProcessLauncher* installedLauncher = nullptr;

} // namespace

ProcessLauncher& UtilsLauncher()
{
    static PosixLauncher systemLauncher;
    return installedLauncher ? *installedLauncher : systemLauncher;
}

void UtilsSetLauncher(ProcessLauncher* launcher)
{
    installedLauncher = launcher;
}

namespace {

// The fields of /proc/PID/stat after the program's name: state, parent, ... Empty when
// the process is not in the table. The name may hold blanks and parentheses, so the
// fields are counted from the last ')'.
QList<QByteArray> statFields(const QString& procRoot, const QString& entry)
{
    QFile stat(procRoot + QLatin1Char('/') + entry + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return {};
    return line.mid(close + 1).simplified().split(' ');
}

} // namespace

QList<qint64> UtilsProcessFamily(qint64 processId, const QString& procRoot)
{
    if (processId <= 0)
        return {};
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QList<QByteArray> fields = statFields(procRoot, entry);
        if (fields.size() < 2)
            continue;
        children[fields[1].toLongLong()].append(pid);
    }
    QList<qint64> family{processId};
    for (qsizetype i = 0; i < family.size(); ++i) {
        for (qint64 child : children.value(family[i])) {
            if (!family.contains(child))
                family.append(child);
        }
    }
    return family;
}

bool UtilsProcessRunning(qint64 processId, const QString& procRoot)
{
    if (processId <= 0)
        return false;
    const QList<QByteArray> fields = statFields(procRoot, QString::number(processId));
    return !fields.isEmpty() && fields[0] != "Z" && fields[0] != "X";
}
