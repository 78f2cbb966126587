#include "core/desktop/Values.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

qint16 toInt16(double value)
{
    if (std::isnan(value))
        return 0;
    // Halves go to the even neighbour, as whole-number conversion always has here.
    const double whole = std::nearbyint(value);
    return qint16(std::clamp(whole, double(std::numeric_limits<qint16>::min()),
                             double(std::numeric_limits<qint16>::max())));
}

} // namespace

qint16 UtilsMax(double a, double b)
{
    return toInt16(std::max(a, b));
}

qint16 UtilsMin(double a, double b)
{
    return toInt16(std::min(a, b));
}
