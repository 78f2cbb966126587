/*
 * Starts now() at a fixed moment and becomes the program's clock.
 */
#include "support/FakeClock.h"

FakeClock::FakeClock()
    : m_now(QDate(2026, 3, 7), QTime(14, 5))
{
    m_now = m_now.addMSecs(-m_ticks);
    UtilsSetClock(this);
}

FakeClock::~FakeClock()
{
    UtilsSetClock(nullptr);
}
