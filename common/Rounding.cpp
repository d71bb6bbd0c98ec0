// Rounding of the window centring and the progress values.
#include "Rounding.h"

#include <cmath>
#include <limits>

long long Round(double value) {
    using TLimits = std::numeric_limits<long long>;
    // 2^63 exactly: every double below it and not below -2^63 converts without overflow.
    constexpr double Bound = 9223372036854775808.0;
    const double rounded = std::nearbyint(value);
    if (rounded >= Bound)
        return TLimits::max();
    if (!(rounded >= -Bound)) // below the range, or NaN
        return TLimits::min();
    return static_cast<long long>(rounded);
}
