#pragma once

#include "core/Clock.h"

#include <functional>

// Waits, with the program's events running, until `condition` holds; false when it
// still does not after `ms` milliseconds. For tests of other programs' real windows.
inline bool eventually(const std::function<bool()>& condition, int ms = 8000)
{
    Clock& clock = UtilsClock();
    const std::int64_t deadline = clock.tickCount() + ms;
    while (!condition()) {
        if (clock.tickCount() >= deadline)
            return false;
        clock.sleep(20);
    }
    return true;
}
