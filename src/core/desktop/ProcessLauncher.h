#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct LaunchResult {
    qint64 processId = 0;
    // The run-time error number when the start failed (Err::FileNotFound, ...), else 0.
    int error = 0;
};

// Starts other programs. The program installs the real one; tests install a fake.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts `program` with `arguments` as they stand (no shell reads them) in
    // `workingDirectory` (empty: the current directory).
    virtual LaunchResult start(const QString& program, const QStringList& arguments,
                               const QString& workingDirectory) = 0;
    // The process and every process it started, directly or further down; a program
    // started through a wrapper script shows its windows under a descendant's ID.
    virtual QList<qint64> processFamily(qint64 processId) = 0;
    // False once the process has ended (a program that handed its work to a copy
    // already running ends at once).
    virtual bool isRunning(qint64 processId) = 0;
};

ProcessLauncher& UtilsLauncher();
// Installs `launcher` for the whole program (nullptr: the system's). The caller keeps ownership.
void UtilsSetLauncher(ProcessLauncher* launcher);

// The environment a started program gets from the workshop's `environment` ("NAME=value"
// entries): on a Wayland desktop, the settings that put GTK, Qt, SDL and LibreOffice on
// X11 (XWayland), without WAYLAND_DISPLAY; elsewhere the environment unchanged.
QList<QByteArray> UtilsLaunchEnvironment(const QList<QByteArray>& environment);

// The process and its descendants as the process table under `procRoot` records them.
QList<qint64> UtilsProcessFamily(qint64 processId, const QString& procRoot = QStringLiteral("/proc"));
// Whether the process table under `procRoot` holds the process, and not as a zombie
// waiting for its parent to collect it.
bool UtilsProcessRunning(qint64 processId, const QString& procRoot = QStringLiteral("/proc"));
