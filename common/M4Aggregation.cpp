// M4 aggregation of a stored series onto the pixel columns of a plot.
#include "M4Aggregation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr std::size_t NoIndex = std::numeric_limits<std::size_t>::max();
// Points of an edge column handed over without reduction.
constexpr std::size_t EdgeColumnWholeLimit = 4096;
// Pixels beyond the plot's edges still aggregated column by column.
constexpr double EdgeMarginPixels = 3.0;

// First pass in [first, end) whose time satisfies `after` (false for a prefix, true for the rest).
template <typename Predicate>
std::size_t PartitionPoint(const TPlotStore& store, std::size_t first, std::size_t end,
                           Predicate after) {
    while (first < end) {
        const std::size_t middle = first + (end - first) / 2;
        if (after(store.Time(middle)))
            end = middle;
        else
            first = middle + 1;
    }
    return first;
}

// Reduces the points of one series column by column, appending the kept ones to out.
class TColumnReducer {
  public:
    TColumnReducer(const TPlotStore& store, int series, std::vector<TPlotPoint>& out)
        : FStore(store), FSeries(series), FOut(out) {}

    void Emit(std::size_t i) { FOut.push_back({FStore.Time(i), FStore.Value(FSeries, i)}); }

    void Column(std::size_t begin, std::size_t end) {
        for (std::size_t at = begin; at < end;) {
            const std::size_t length = FStore.SpanLength(at, end);
            const double* values = FStore.ValueSpan(FSeries, at);
            for (std::size_t k = 0; k < length; ++k) {
                const double v = values[k];
                if (std::isfinite(v)) [[likely]] {
                    if (FOpen) {
                        FLast = at + k;
                        if (v < FLow) {
                            FLow = v;
                            FLowAt = at + k;
                        }
                        if (v > FHigh) {
                            FHigh = v;
                            FHighAt = at + k;
                        }
                    } else {
                        EndNonFiniteRun();
                        FOpen = true;
                        FFirst = FLast = FLowAt = FHighAt = at + k;
                        FLow = FHigh = v;
                    }
                } else {
                    NonFinite(at + k, v);
                }
            }
            at += length;
        }
        CloseGroup();
        EndNonFiniteRun();
    }

  private:
    void NonFinite(std::size_t i, double v) {
        CloseGroup();
        const int kind = std::isnan(v) ? 1 : (v > 0 ? 2 : 3);
        if (kind == FRunKind) {
            FRunLast = i; // kept back: emitted only if it ends the run
            return;
        }
        EndNonFiniteRun();
        Emit(i);
        FRunKind = kind;
    }

    void EndNonFiniteRun() {
        if (FRunLast != NoIndex)
            Emit(FRunLast);
        FRunLast = NoIndex;
        FRunKind = 0;
    }

    void CloseGroup() {
        if (!FOpen)
            return;
        FOpen = false;
        std::array<std::size_t, 4> at{FFirst, FLowAt, FHighAt, FLast};
        std::sort(at.begin(), at.end());
        std::size_t previous = NoIndex;
        for (std::size_t i : at)
            if (i != previous) {
                Emit(i);
                previous = i;
            }
    }

    const TPlotStore& FStore;
    int FSeries;
    std::vector<TPlotPoint>& FOut;
    bool FOpen = false;
    std::size_t FFirst = 0, FLast = 0, FLowAt = 0, FHighAt = 0;
    double FLow = 0, FHigh = 0;
    int FRunKind = 0; // 0: no non-finite run; 1 NaN, 2 +infinity, 3 -infinity
    std::size_t FRunLast = NoIndex;
};

} // namespace

void TM4Aggregator::Map(const TPlotStore& store, const TColumnMapping& mapping) {
    FPassCount = store.PassCount();
    FColumnStarts.clear();
    FEdgeColumns.clear();
    FVisibleBegin = FVisibleEnd = 0;
    const double scale = mapping.Width / (mapping.TimeMax - mapping.TimeMin);
    if (!(std::isfinite(scale) && scale > 0 && std::isfinite(mapping.TimeMin) &&
          std::isfinite(mapping.Left))) {
        FWholeLimit = NoIndex;
        return;
    }
    FWholeLimit = static_cast<std::size_t>(std::min(4.0 * mapping.Width, 1e18));
    if (FPassCount <= FWholeLimit)
        return; // every series is handed over whole: no columns needed

    // The chart paints a line up to about a pen width beyond the plot's edges: the columns
    // within EdgeMarginPixels outside the visible range are aggregated too, and only what lies
    // further out collapses into a boundary point.
    const double timeMin = mapping.TimeMin - EdgeMarginPixels / scale;
    const double timeMax = mapping.TimeMax + EdgeMarginPixels / scale;
    FVisibleBegin = PartitionPoint(store, 0, FPassCount, [&](double t) { return t >= timeMin; });
    FVisibleEnd =
        PartitionPoint(store, FVisibleBegin, FPassCount, [&](double t) { return t > timeMax; });
    const double left = mapping.Left;
    const auto column = [&](double t) { return std::floor(left + (t - mapping.TimeMin) * scale); };
    // Columns at or beyond the plot's edges, where the chart clips the line.
    const double firstInside = column(mapping.TimeMin);
    const double lastInside = column(mapping.TimeMax);
    for (std::size_t i = FVisibleBegin; i < FVisibleEnd;) {
        const double c = column(store.Time(i));
        FColumnStarts.push_back(i);
        FEdgeColumns.push_back(c <= firstInside || c >= lastInside);
        i = PartitionPoint(store, i + 1, FVisibleEnd, [&](double t) { return column(t) > c; });
    }
    FColumnStarts.push_back(FVisibleEnd);
}

void TM4Aggregator::Aggregate(const TPlotStore& store, int series,
                              std::vector<TPlotPoint>& out) const {
    out.clear();
    const std::size_t count = std::min(store.PointCount(series), FPassCount);
    TColumnReducer reducer(store, series, out);
    if (count <= FWholeLimit) {
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            reducer.Emit(i);
        return;
    }
    out.reserve(4 * FColumnStarts.size() + 2);
    if (FVisibleBegin > 0 && FVisibleBegin - 1 < count)
        reducer.Emit(FVisibleBegin - 1);
    for (std::size_t c = 0; c + 1 < FColumnStarts.size(); ++c) {
        const std::size_t begin = FColumnStarts[c];
        const std::size_t end = std::min(FColumnStarts[c + 1], count);
        if (begin >= end)
            break;
        // The chart clips the line at the plot's edges, where a reduced column does not always
        // draw the same pixels as its points: the edge columns go whole when they are small.
        const bool edge = FEdgeColumns[c];
        if (edge && end - begin <= EdgeColumnWholeLimit)
            for (std::size_t i = begin; i < end; ++i)
                reducer.Emit(i);
        else
            reducer.Column(begin, end);
    }
    if (FVisibleEnd < count)
        reducer.Emit(FVisibleEnd);
}

std::vector<TPlotPoint> AggregateM4(const TPlotStore& store, int series,
                                    const TColumnMapping& mapping) {
    TM4Aggregator aggregator;
    aggregator.Map(store, mapping);
    std::vector<TPlotPoint> out;
    aggregator.Aggregate(store, series, out);
    return out;
}
