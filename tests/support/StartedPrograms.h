#pragma once

#include "support/Eventually.h"

#include "core/desktop/ProcessLauncher.h"

#include <QList>

#include <csignal>

#include <unistd.h>

// True once every program the test started, and every program those started, has
// ended; false when one still runs after `ms` milliseconds. For tests of other
// programs' real windows, after they were asked to quit.
inline bool everyStartedProgramEnds(int ms = 8000)
{
    const qint64 self = ::getpid();
    return eventually(
        [self] {
            for (qint64 pid : UtilsLauncher().processFamily(self)) {
                if (pid != self && UtilsLauncher().isRunning(pid))
                    return false;
            }
            return true;
        },
        ms);
}

// Ends every program in `started`, with every program those started, whatever state the
// test left them in: a test's tear-down leaves nothing running for the next.
inline void endStartedPrograms(const QList<qint64>& started)
{
    for (qint64 pid : started) {
        for (qint64 member : UtilsLauncher().processFamily(pid))
            ::kill(pid_t(member), SIGKILL);
    }
}
