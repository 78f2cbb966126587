#pragma once

#include "core/Clock.h"

#include <functional>

// A clock that moves only when told to (or when the program sleeps on it).
class FakeClock final : public Clock {
public:
    FakeClock();
    ~FakeClock() override;

    std::int64_t tickCount() const override { return m_ticks; }
    QDateTime now() const override { return m_now.addMSecs(m_ticks); }
    void sleep(int ms) override
    {
        advance(ms);
        if (onSleep)
            onSleep(ms);
    }

    void advance(std::int64_t ms) { m_ticks += ms; }
    void setTicks(std::int64_t ms) { m_ticks = ms; }
    void setNow(const QDateTime& now) { m_now = now.addMSecs(-m_ticks); }

    // Runs in each sleep, where the events of the program (a click, a timer) arrive.
    std::function<void(int ms)> onSleep;

private:
    std::int64_t m_ticks = 1000000;
    QDateTime m_now;
};
