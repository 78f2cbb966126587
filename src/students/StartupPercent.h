#pragma once

#include <QtGlobal>

// `part` of `total` in whole percent, truncated and kept within 0 to 100; 0 when
// `total` is 0.
qint16 StartupPercent(qint32 total, qint32 part);
