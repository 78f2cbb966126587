#pragma once

#include <QDateTime>
#include <cstdint>

// Time as the program sees it: a tick count for deadlines and the wall clock for
// time stamps. Tests install a fake so that waits and windows of time need no sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary fixed start (the system's tick count).
    virtual std::int64_t tickCount() const = 0;
    virtual QDateTime now() const = 0;
    // Lets the program's events run for about `ms` milliseconds; the user's input waits.
    virtual void sleep(int ms) = 0;
};

Clock& UtilsClock();
// Installs `clock` for the whole program (nullptr restores the system clock).
// The caller keeps ownership.
void UtilsSetClock(Clock* clock);
