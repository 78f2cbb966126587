/*
 * Whole percent of part in total, with part * 100 worked out in 64 bits.
 */
#include "students/StartupPercent.h"

#include <algorithm>

qint16 StartupPercent(qint32 total, qint32 part)
{
    if (total == 0)
        return 0;
    const qint64 percent = qint64(part) * 100 / total;
    return qint16(std::clamp<qint64>(percent, 0, 100));
}
