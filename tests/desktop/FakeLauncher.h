#pragma once

#include "core/desktop/ProcessLauncher.h"

#include <QHash>

// Starting programs in tests: records each start and answers with a chosen result.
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
        return result;
    }

    QList<qint64> processFamily(qint64 processId) override
    {
        return families.value(processId, QList<qint64>{processId});
    }

    LaunchResult result{4242, 0};
    QHash<qint64, QList<qint64>> families;
    QList<Start> starts;
};
