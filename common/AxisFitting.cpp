// Exact limits and round ticks on a Qt Charts value axis.
#include "AxisFitting.h"

#include <QString>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

TAxisScale FitValueAxis(QValueAxis& axis, double min, double max, int maxIntervals) {
    const TAxisScale scale = ComputeAxisScale(min, max, maxIntervals);
    // A dynamic axis lays out one tick per interval: while the range and the interval change
    // one after the other, the interval in force is never smaller than either range's own.
    const bool dynamic = axis.tickType() == QValueAxis::TicksDynamic;
    if (dynamic)
        axis.setTickInterval(std::max(axis.tickInterval(), scale.Interval));
    axis.setRange(scale.Min, scale.Max);
    if (axis.min() != scale.Min || axis.max() != scale.Max) {
        // The axis ignores a limit fuzzily equal to its old one: pass through a range that
        // differs clearly in both limits.
        const double span = std::max({1.0, std::fabs(scale.Min), std::fabs(scale.Max)});
        if (dynamic)
            axis.setTickInterval(std::max(axis.tickInterval(), 4.0 * span));
        axis.setRange(scale.Min - span, scale.Max + span);
        axis.setRange(scale.Min, scale.Max);
    }
    axis.setTickAnchor(scale.Anchor);
    axis.setTickInterval(scale.Interval);
    axis.setLabelFormat(QString::fromStdString(AxisLabelFormat(scale)));
    axis.setTickType(QValueAxis::TicksDynamic);
    return scale;
}
