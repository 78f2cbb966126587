#pragma once

#include "core/Clock.h"

// A clock that moves only when told to (or when the program sleeps on it).
class FakeClock final : public Clock {
public:
    FakeClock();
    ~FakeClock() override;

    std::int64_t tickCount() const override { return m_ticks; }
    QDateTime now() const override { return m_now.addMSecs(m_ticks); }
    void sleep(int ms) override { advance(ms); }

    void advance(std::int64_t ms) { m_ticks += ms; }
    void setTicks(std::int64_t ms) { m_ticks = ms; }
    void setNow(const QDateTime& now) { m_now = now.addMSecs(-m_ticks); }

private:
    std::int64_t m_ticks = 1000000;
    QDateTime m_now;
};
