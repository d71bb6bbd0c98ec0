// The diode law of Mirethal's rectifier, in 80-bit extended precision.
#include "Problems.h"

#include <cmath>

namespace {
constexpr long double SaturationCurrent = 1e-8L;
constexpr long double SwitchVoltage = 0.8L;
constexpr long double ExponentFactor = 40.0L;
} // namespace

long double DiodeResidual(long double Id, long double Vd) {
    if (Vd <= SwitchVoltage) {
        // The exponent is rounded to double before the exponential is taken.
        const double exponent = static_cast<double>(ExponentFactor * Vd);
        return Id - SaturationCurrent * (std::exp(static_cast<long double>(exponent)) - 1.0L);
    }
    // The logarithm's argument is rounded to double before the logarithm is taken.
    const double argument = static_cast<double>(Id / SaturationCurrent + 1.0L);
    return ExponentFactor * Vd - std::log(static_cast<long double>(argument));
}
