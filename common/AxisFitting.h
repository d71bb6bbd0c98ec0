// Sets a chart's value axis to exact limits with round, anchored ticks.
// Exports: FitValueAxis.
#pragma once

#include "AxisScale.h"

class QValueAxis;

// Sets the axis to [min, max] exactly as given (the data's limits, or a typed maximum), with
// dynamic ticks at the interval and anchor of ComputeAxisScale and a label format that never
// shows "-0". A range of no width or too narrow to draw is widened for drawing only (see
// ComputeAxisScale); the caller keeps its own value. Works around the axis's fuzzy comparison,
// which would ignore a limit that differs from the old one by less than about 1e-12 relative,
// and keeps the number of ticks small at every intermediate step. maxIntervals bounds the
// number of tick intervals, as for ComputeAxisScale. Returns the scale drawn.
TAxisScale FitValueAxis(QValueAxis& axis, double min, double max, int maxIntervals = 10);
