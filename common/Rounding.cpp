// Rounding of the window centring and the progress values.
#include "Rounding.h"

#include <cmath>

long long Round(double value) {
    return static_cast<long long>(std::nearbyint(value));
}
