#pragma once

#include <QString>

#include <cstdint>

// Deadlines on the program's tick count (UtilsClock), for waits that poll.

// deadline := the tick count now + `ms`.
void UtilsStartTimeout(std::int64_t& deadline, int ms);

// False while the deadline lies ahead. Once it has passed: with `ms` 0 or less, true;
// otherwise the user is asked whether to keep waiting, with `text` (which receives the
// question as asked). Yes moves the deadline `ms` on and gives false; No gives true.
bool UtilsTimedOut(std::int64_t& deadline, int ms, QString& text);
bool UtilsTimedOut(std::int64_t& deadline, int ms, const QString& text = {});
