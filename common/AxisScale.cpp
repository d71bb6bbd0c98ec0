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
    const std::vector<double> ticks = AxisTickValues(scale);
    return ticks.empty() || ticks.back() < scale.Max - 0.5 * scale.Interval;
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
    scale.Anchor = std::max(std::ceil(min / interval - 1e-9) * interval, min);
    // Either fault of the running sum is mended by a few units in the last place, which the
    // labels, rounded to Decimals, do not show: a tick meant to be zero is brought back to it
    // by moving the anchor, a lost top tick by shortening the interval.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const double negativeZero = NegativeZeroTick(scale);
        if (negativeZero != 0.0) {
            const double moved = scale.Anchor - negativeZero;
            scale.Anchor =
                moved != scale.Anchor
                    ? moved
                    : std::nextafter(scale.Anchor, std::numeric_limits<double>::infinity());
        } else if (TopTickLost(scale)) {
            scale.Interval = std::nextafter(scale.Interval, 0.0);
        } else {
            break;
        }
    }
    return scale;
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
