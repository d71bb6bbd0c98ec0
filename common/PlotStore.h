// Every point of a run, kept compactly for the chart: the time once per pass and one double per
// plotted series, in fixed-size chunks, within a memory budget.
// Exports: TValueRange, TPlotStore.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

// Smallest and largest finite value seen; empty (Low > High) while there is none.
struct TValueRange {
    double Low = std::numeric_limits<double>::infinity();
    double High = -std::numeric_limits<double>::infinity();

    bool Empty() const { return !(Low <= High); }
    void Include(double v) {
        if (std::isfinite(v)) {
            Low = v < Low ? v : Low;
            High = v > High ? v : High;
        }
    }
};

// The points of one run: pass i has one time, Time(i), and one value per series, Value(s, i).
//
// Fed point by point in the order a run reports them: series 0, 1, ..., SeriesCount() - 1 of
// one pass, all at that pass's time. Series 0 opens a new pass and its time becomes the pass's
// time; the time given with the other series is not stored (it is the same). Times must not
// decrease from pass to pass (every run's time only grows); the chart relies on that for binary
// search.
//
// Memory: passes are stored in chunks of ChunkPasses() passes (the times and the values of
// every series, contiguous per series), allocated when the first pass of a chunk opens. The
// budget counts allocated chunks; the number of chunks it allows is fixed at construction, so
// MaxPasses() is known before a run starts. A pass that would need a chunk beyond the budget is
// refused as a whole: Append() returns false for its series 0 and for every further point until
// Clear(), Full() turns true, and what is stored stays a consistent set of whole passes.
class TPlotStore {
  public:
    // The budget of a run's points: 256 MiB of allocated chunks.
    static constexpr std::size_t DefaultBudgetBytes = std::size_t{256} << 20;
    // Passes per chunk (a power of two): 8192 passes of 6 series take 448 KiB.
    static constexpr std::size_t DefaultChunkPasses = std::size_t{1} << 13;

    // seriesCount >= 1. chunkPasses is rounded up to a power of two (at least 1). Tests pass a
    // small budget and chunk; the windows use the defaults.
    explicit TPlotStore(int seriesCount, std::size_t budgetBytes = DefaultBudgetBytes,
                        std::size_t chunkPasses = DefaultChunkPasses);

    // Stores one point. Series 0 opens a new pass at `time`; series s > 0 adds its value to the
    // pass opened last and must follow series s - 1 of that pass (std::invalid_argument
    // otherwise, and for a series out of range). Returns false, storing nothing, once the
    // budget refused a pass. A pass opened before the previous one received all its series
    // leaves the missing values as NaN.
    bool Append(int series, double time, double value) {
        if (series == 0 && FLastSeries + 1 == FSeriesCount && FPassCount < FCapacity && !FFull) {
            // Fast path: a complete pass was stored and the current chunk has room.
            FPassCount++;
            FLastSeries = 0;
            const std::size_t at = (FPassCount - 1) & FChunkMask;
            double* chunk = FChunks.back().get();
            chunk[at] = time;
            chunk[FChunkPasses + at] = value;
            FTimeRange.Include(time);
            FValueRanges[0].Include(value);
            return true;
        }
        if (series > 0 && series == FLastSeries + 1 && series < FSeriesCount && !FFull) {
            FLastSeries = series;
            const std::size_t at = (FPassCount - 1) & FChunkMask;
            FChunks.back()[(static_cast<std::size_t>(series) + 1) * FChunkPasses + at] = value;
            FValueRanges[static_cast<std::size_t>(series)].Include(value);
            return true;
        }
        return AppendSlow(series, time, value);
    }

    // Forgets every point and releases the chunks (the next run starts empty, with its full
    // budget).
    void Clear();

    int SeriesCount() const { return FSeriesCount; }
    // Passes opened (each with its time).
    std::size_t PassCount() const { return FPassCount; }
    // Points stored in series s: PassCount(), or one less while the last pass is incomplete.
    std::size_t PointCount(int series) const {
        if (FPassCount == 0)
            return 0;
        return series <= FLastSeries ? FPassCount : FPassCount - 1;
    }
    // Time of pass i (i < PassCount()).
    double Time(std::size_t i) const { return FChunks[i >> FChunkShift][i & FChunkMask]; }
    // Value of series s in pass i (i < PointCount(s)).
    double Value(int series, std::size_t i) const {
        return FChunks[i >> FChunkShift]
                      [(static_cast<std::size_t>(series) + 1) * FChunkPasses + (i & FChunkMask)];
    }

    // Contiguous storage for the chart: pass `first` and the passes after it in the same chunk.
    // SpanLength() tells how many (at most up to `end`).
    const double* TimeSpan(std::size_t first) const {
        return &FChunks[first >> FChunkShift][first & FChunkMask];
    }
    const double* ValueSpan(int series, std::size_t first) const {
        return &FChunks[first >> FChunkShift]
                       [(static_cast<std::size_t>(series) + 1) * FChunkPasses +
                        (first & FChunkMask)];
    }
    std::size_t SpanLength(std::size_t first, std::size_t end) const {
        const std::size_t inChunk = FChunkPasses - (first & FChunkMask);
        return end - first < inChunk ? end - first : inChunk;
    }

    // Finite times of all passes, and finite values of series s; empty when there is none.
    TValueRange TimeRange() const { return FTimeRange; }
    TValueRange ValueRange(int series) const {
        return FValueRanges[static_cast<std::size_t>(series)];
    }

    // True once a pass was refused for the budget.
    bool Full() const { return FFull; }
    // Passes the budget holds (0 when not even one chunk fits), and the points that makes over
    // all series.
    std::size_t MaxPasses() const { return FMaxChunks * FChunkPasses; }
    std::size_t MaxPoints() const { return MaxPasses() * static_cast<std::size_t>(FSeriesCount); }
    std::size_t BudgetBytes() const { return FBudgetBytes; }
    // Bytes of chunks allocated now (never more than BudgetBytes()).
    std::size_t AllocatedBytes() const { return FChunks.size() * ChunkBytes(); }
    std::size_t ChunkPasses() const { return FChunkPasses; }

  private:
    bool AppendSlow(int series, double time, double value);
    std::size_t ChunkBytes() const {
        return FChunkPasses * (static_cast<std::size_t>(FSeriesCount) + 1) * sizeof(double);
    }

    int FSeriesCount;
    std::size_t FBudgetBytes;
    std::size_t FChunkPasses = 1;
    std::size_t FChunkShift = 0;
    std::size_t FChunkMask = 0;
    std::size_t FMaxChunks = 0;
    std::vector<std::unique_ptr<double[]>> FChunks;
    std::size_t FPassCount = 0;
    std::size_t FCapacity = 0; // passes the allocated chunks hold
    // Last series stored in the current pass; SeriesCount() - 1 when it is complete (also
    // before the first pass, so that series 0 may open it).
    int FLastSeries;
    bool FFull = false;
    TValueRange FTimeRange;
    std::vector<TValueRange> FValueRanges;
};
