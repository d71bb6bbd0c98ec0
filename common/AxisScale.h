// Tick placement of a chart axis with fixed limits: a round interval anchored on a multiple of
// it, as an automatic axis places its ticks, and labels that never read "-0".
// Exports: TAxisScale, ComputeAxisScale, AxisTickValues, AxisLabelFormat.
#pragma once

#include <string>
#include <vector>

// How an axis is drawn. Min and Max are the drawn limits (the requested ones unless these are
// too close together to draw); ticks lie at Anchor + k * Interval within them, labelled with
// Decimals digits after the point.
struct TAxisScale {
    double Min = 0;
    double Max = 1;
    double Interval = 0.2;
    double Anchor = 0;
    int Decimals = 1;
};

// The scale of an axis from `min` to `max`:
// - Interval is 1, 2 or 5 x 10^k, the smallest of these giving at most maxIntervals intervals
//   over the drawn range (so at least maxIntervals / 2.5 of them: 4 to 11 ticks for 10); a
//   small chart passes a smaller number, so that its labels keep room to be drawn whole;
// - Anchor is the first tick in the range: a multiple of Interval, moved up by a few units in
//   the last place where needed so that the chart's running sum of ticks never yields a tiny
//   negative value where zero belongs (which would read "-0.0");
// - where the maximum lies on a tick, Interval is shortened by a few units in the last place
//   if need be, so that the running sum still reaches that tick and its label is drawn;
// - Decimals is the number of digits the interval needs (0 for intervals of 1 and above).
// Drawn limits: a range of no width is drawn from min to min + max(1, |min|); a range narrower
// than the chart can draw (below 1e-9, or below 1e-9 of the larger limit) is drawn from min
// to min plus that width. Limits in the wrong order are swapped; a non-finite limit gives the
// range 0 to 1.
TAxisScale ComputeAxisScale(double min, double max, int maxIntervals = 10);

// The tick values the chart computes for the scale (first tick from the anchor, then a running
// sum of the interval up to Max), in the same arithmetic.
std::vector<double> AxisTickValues(const TAxisScale& scale);

// The printf-style label format of the scale, for example "%.2f".
std::string AxisLabelFormat(const TAxisScale& scale);
