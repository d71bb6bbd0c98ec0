// What a line chart needs of a long series: per pixel column of the plot, the first, lowest,
// highest and last point (M4 aggregation), which draws the same line pixels as every point.
// Exports: TPlotPoint, TColumnMapping, TM4Aggregator, AggregateM4.
#pragma once

#include "PlotStore.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct TPlotPoint {
    double X = 0;
    double Y = 0;
    bool operator==(const TPlotPoint&) const = default;
};

// How the visible time range [TimeMin, TimeMax] lies on the device: TimeMin is at device x
// Left and the range is Width device pixels wide (both fractional, as the chart lays them
// out; Left may be shifted from the plot's edge so that the columns fall where the line's pen
// draws its pixels). Time t falls into column floor(Left + (t - TimeMin) * scale), with
// scale = Width / (TimeMax - TimeMin) computed once.
struct TColumnMapping {
    double TimeMin = 0;
    double TimeMax = 1;
    double Left = 0;
    double Width = 1;
};

// Aggregates the series of one store for one mapping. Map() partitions the passes into
// columns once (binary search on the times, which never decrease); Aggregate() then reduces
// each series. The result of a series, in time order and without a point twice:
// - the nearest point before the aggregated range, if any (the line enters the plot from it);
// - per column, the first, lowest, highest and last finite point; a non-finite value (NaN,
//   infinity) is kept in its place and splits the column's reduction around it, so it neither
//   poisons the lowest/highest nor moves; of consecutive non-finite values in one column
//   only the first and the last of each kind are kept;
// - the nearest point after the aggregated range, if any.
// The aggregated range is the visible one widened by 3 pixels on each side, since the chart
// paints a line up to a pen width beyond the plot's edges. The columns at and beyond the edges,
// where the chart clips the line and a reduced column may draw other pixels than its points,
// are handed over whole when they hold at most 4096 points.
// A series of at most 4 x Width points, or a mapping without a usable scale, is not reduced:
// every point is handed over.
class TM4Aggregator {
  public:
    void Map(const TPlotStore& store, const TColumnMapping& mapping);
    // Replaces out's contents with the aggregated points of series s of the mapped store.
    void Aggregate(const TPlotStore& store, int series, std::vector<TPlotPoint>& out) const;

  private:
    std::size_t FPassCount = 0;
    std::size_t FWholeLimit = 0; // series of at most this many points are handed over whole
    std::size_t FVisibleBegin = 0;
    std::size_t FVisibleEnd = 0;
    // Column c (counted from the first one aggregated) holds passes [FColumnStarts[c],
    // FColumnStarts[c + 1]); empty columns are not listed. FEdgeColumns[c]: the column lies at
    // or beyond an edge of the plot.
    std::vector<std::size_t> FColumnStarts;
    std::vector<bool> FEdgeColumns;
};

// One series aggregated for one mapping (Map() and Aggregate() in one call).
std::vector<TPlotPoint> AggregateM4(const TPlotStore& store, int series,
                                    const TColumnMapping& mapping);
