#pragma once

#include "core/ErrorTexts.h"
#include "core/desktop/ProcessLauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <functional>

// Starting programs in tests: records each start and answers with a chosen result, or,
// with `likeTheSystem`, as the system would without starting anything: a program file
// that exists and may be run gets a fresh process ID, a missing one error 53 (76 when
// its directory is missing too), any other error 70.
class FakeLauncher final : public ProcessLauncher {
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };

    FakeLauncher() { UtilsSetLauncher(this); }
    ~FakeLauncher() override { UtilsSetLauncher(nullptr); }

    LaunchResult start(const QString& program, const QStringList& arguments, const QString& workingDirectory) override
    {
        starts.append({program, arguments, workingDirectory});
        if (!likeTheSystem)
            return result;
        const QFileInfo file(program);
        if (!file.exists())
            return {0, file.dir().exists() ? Err::FileNotFound : Err::PathNotFound};
        if (file.isDir() || !file.isExecutable())
            return {0, Err::PermissionDenied};
        const qint64 pid = nextPid++;
        if (started)
            started(starts.last(), pid);
        return {pid, 0};
    }

    QList<qint64> processFamily(qint64 processId) override
    {
        return families.value(processId, QList<qint64>{processId});
    }

    bool isRunning(qint64 processId) override { return processId > 0 && !ended.contains(processId); }

    LaunchResult result{4242, 0};
    bool likeTheSystem = false;
    qint64 nextPid = 4000;
    // Runs for each program that started like the system would: its windows may appear.
    std::function<void(const Start&, qint64 pid)> started;
    QHash<qint64, QList<qint64>> families;
    // Processes that have ended; every other one runs.
    QSet<qint64> ended;
    QList<Start> starts;
};
