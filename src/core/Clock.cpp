#include "core/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

namespace {

class SystemClock final : public Clock {
public:
    std::int64_t tickCount() const override
    {
        // A monotonic clock, so deadlines survive changes of the wall clock.
        return QDeadlineTimer::current(Qt::PreciseTimer).deadline();
    }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    void sleep(int ms) override
    {
        QElapsedTimer timer;
        timer.start();
        // Events keep flowing while we wait: timers of the program must still run. The
        // student's clicks and keys wait until the step that sleeps is over, so that no
        // button starts a step inside it.
        while (timer.elapsed() < ms) {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, int(ms - timer.elapsed()));
            QThread::msleep(std::min<qint64>(10, std::max<qint64>(0, ms - timer.elapsed())));
        }
    }
};

Clock* installedClock = nullptr;

} // namespace

Clock& UtilsClock()
{
    static SystemClock systemClock;
    return installedClock ? *installedClock : systemClock;
}

void UtilsSetClock(Clock* clock)
{
    installedClock = clock;
}
