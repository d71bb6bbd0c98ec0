// The chunked point store of a run's chart.
#include "PlotStore.h"

#include <limits>
#include <stdexcept>

TPlotStore::TPlotStore(int seriesCount, std::size_t budgetBytes, std::size_t chunkPasses)
    : FSeriesCount(seriesCount), FBudgetBytes(budgetBytes), FLastSeries(seriesCount - 1) {
    if (seriesCount < 1)
        throw std::invalid_argument("a point store needs at least one series");
    // Doubling from 1 rounds up to a power of two: chunkPasses 5 gives 8 passes, shift 3 and mask
    // 7; 0 or 1 gives a single pass.
    while (FChunkPasses < chunkPasses) {
        FChunkPasses <<= 1;
        FChunkShift++;
    }
    FChunkMask = FChunkPasses - 1;
    // Integer division: 6 series of 8192 passes make chunks of 458752 bytes, so 256 MiB holds 585;
    // a budget below one chunk gives 0, and the first pass is refused.
    FMaxChunks = FBudgetBytes / ChunkBytes();
    FValueRanges.resize(static_cast<std::size_t>(seriesCount));
}

void TPlotStore::Clear() {
    FChunks.clear();
    FChunks.shrink_to_fit();
    FPassCount = 0;
    FCapacity = 0;
    // Marked complete so that the next series 0 may open the first pass.
    FLastSeries = FSeriesCount - 1;
    FFull = false;
    FTimeRange = {};
    for (TValueRange& range : FValueRanges)
        range = {};
}

bool TPlotStore::AppendSlow(int series, double time, double value) {
    if (series < 0 || series >= FSeriesCount)
        throw std::invalid_argument("no such series in the point store");
    if (FFull)
        return false;
    // A non-zero series reaching here came out of order or before any pass.
    if (series != 0) {
        if (FPassCount == 0 || series != FLastSeries + 1)
            throw std::invalid_argument("points must come series by series, series 0 first");
        return Append(series, time, value); // not reached: the fast path takes it
    }
    // Series 0 opening a pass: complete an unfinished pass with NaN, find room, then store.
    if (FPassCount > 0)
        for (int s = FLastSeries + 1; s < FSeriesCount; ++s)
            FChunks.back()[(static_cast<std::size_t>(s) + 1) * FChunkPasses +
                           ((FPassCount - 1) & FChunkMask)] =
                std::numeric_limits<double>::quiet_NaN();
    FLastSeries = FSeriesCount - 1;
    // When the capacity is reached, a chunk is added, or the pass is refused if the budget allows
    // no more chunks; the stored passes then stay whole.
    if (FPassCount == FCapacity) {
        if (FChunks.size() >= FMaxChunks) {
            FFull = true;
            return false;
        }
        // The chunk's doubles are left uninitialized, so its slots hold nothing meaningful until
        // Append writes them.
        FChunks.push_back(std::make_unique_for_overwrite<double[]>(
            FChunkPasses * (static_cast<std::size_t>(FSeriesCount) + 1)));
        FCapacity += FChunkPasses;
    }
    // With the pass completed and room available, the fast path of Append now stores the point.
    return Append(0, time, value);
}
