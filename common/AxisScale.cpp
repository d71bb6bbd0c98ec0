// Tick interval, anchor and label precision of an axis with fixed limits.
#include "AxisScale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// The smallest tick width the chart still lays out, relative to the limits.
double MinDrawnWidth(double min, double max) {
    return std::max(1e-9, 1e-9 * std::max(std::fabs(min), std::fabs(max)));
}

// The chart's first tick for an anchor: the anchor moved by whole intervals to the first
// tick at or above the minimum.
double FirstTick(const TAxisScale& scale) {
    const double ticksFromAnchor = (scale.Anchor - scale.Min) / scale.Interval;
    return scale.Anchor - std::floor(ticksFromAnchor) * scale.Interval;
}

// A tick that should be zero but comes out as a tiny negative number, or 0 when there is none.
double NegativeZeroTick(const TAxisScale& scale) {
    for (double tick : AxisTickValues(scale))
        if (tick < 0 && tick > -1e-6 * scale.Interval)
            return tick;
    return 0.0;
}

// True when the maximum lies on a tick (a whole number of intervals from the anchor) but the
// chart's running sum of ticks overshoots it by rounding, so that its tick and label are lost.
bool TopTickLost(const TAxisScale& scale) {
    const double intervalsToMax = (scale.Max - scale.Anchor) / scale.Interval;
    if (!(intervalsToMax >= 0.5) || std::fabs(intervalsToMax - std::round(intervalsToMax)) > 1e-6)
        return false;
    // A maximum clearly below the multiple (data ending at 59.9999994 with ticks of 20) has no
    // tick there to lose; one below it by rounding alone (0.3 against -0.7 + 10 x 0.1) has.
    const double multiple = scale.Anchor + std::round(intervalsToMax) * scale.Interval;
    if (multiple - scale.Max > 1e-9 * scale.Interval)
        return false;
    const std::vector<double> ticks = AxisTickValues(scale);
    return ticks.empty() || ticks.back() < scale.Max - 0.5 * scale.Interval;
}

// Moves the anchor by as little as it takes for no tick meant to be zero to come out as a tiny
// negative number. False when a few units in the last place do not suffice.
bool MendNegativeZero(TAxisScale& scale) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const double negativeZero = NegativeZeroTick(scale);
        if (negativeZero == 0.0)
            return true;
        const double moved = scale.Anchor - negativeZero;
        scale.Anchor = moved != scale.Anchor
                           ? moved
                           : std::nextafter(scale.Anchor, std::numeric_limits<double>::infinity());
    }
    return NegativeZeroTick(scale) == 0.0;
}

} // namespace

TAxisScale ComputeAxisScale(double min, double max, int maxIntervals) {
    TAxisScale scale;
    if (!std::isfinite(min) || !std::isfinite(max)) {
        min = 0.0;
        max = 1.0;
    }
    if (min > max)
        std::swap(min, max);
    if (max == min)
        max = min + std::max(1.0, std::fabs(min));
    else if (max - min < MinDrawnWidth(min, max))
        max = min + MinDrawnWidth(min, max);
    scale.Min = min;
    scale.Max = max;

    // Smallest 1/2/5 x 10^k interval that divides the range into at most `intervals` intervals.
    const double intervals = std::max(1, maxIntervals);
    const double width = max - min;
    int exponent = static_cast<int>(std::floor(std::log10(width / intervals)));
    const std::array<double, 3> mantissas{1.0, 2.0, 5.0};
    double interval = 0.0;
    int decimals = 0;
    for (int attempt = 0; attempt < 3 && interval == 0.0; ++attempt, ++exponent)
        for (double m : mantissas) {
            const double candidate = m * std::pow(10.0, exponent);
            if (width / candidate <= intervals) {
                interval = candidate;
                decimals = std::max(0, -exponent);
                break;
            }
        }
    scale.Interval = interval;
    scale.Decimals = decimals;

    // The first multiple of the interval in the range (a minimum within rounding of a multiple
    // counts as that multiple); rounding may put the product just below the minimum, where the
    // chart would skip it: the minimum itself is then the tick.
    // Adding 0.0 turns the -0 of a ceiling such as ceil(-0.5) into 0.
    scale.Anchor = std::max(std::ceil(min / interval - 1e-9) * interval, min) + 0.0;
    // Both faults of the running sum are mended by a few units in the last place, which the
    // labels, rounded to Decimals, do not show: a tick meant to be zero is brought back to it
    // by moving the anchor, then a lost top tick by shortening the interval (the zero tick
    // checked again).
    if (!MendNegativeZero(scale))
        return scale;
    const TAxisScale withoutLostTop = scale;
    for (int attempt = 0; attempt < 64 && TopTickLost(scale); ++attempt) {
        scale.Interval = std::nextafter(scale.Interval, 0.0);
        if (!MendNegativeZero(scale))
            return withoutLostTop;
    }
    return TopTickLost(scale) ? withoutLostTop : scale;
}

std::vector<double> AxisTickValues(const TAxisScale& scale) {
    std::vector<double> ticks;
    if (!(scale.Max > scale.Min) || !(scale.Interval > 0))
        return ticks;
    for (double value = FirstTick(scale); value <= scale.Max && ticks.size() < 1000;
         value += scale.Interval)
        ticks.push_back(value);
    return ticks;
}

std::string AxisLabelFormat(const TAxisScale& scale) {
    return "%." + std::to_string(scale.Decimals) + "f";
}
