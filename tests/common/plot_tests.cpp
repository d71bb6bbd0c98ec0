// Tests of the chart's point store, its M4 aggregation and the axis tick placement.
#include "AxisScale.h"
#include "M4Aggregation.h"
#include "PlotStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// A rectified sine with spikes and a gap of NaN, as a diverging solver step may leave.
double Signal(int series, std::size_t i) {
    // Time advances 1e-4 per pass, matching the times that Fill stores.
    const double t = static_cast<double>(i) * 1e-4;
    // Passes 30000 to 30399 are NaN, that is times 3.0 to 3.04, the gap that the "zoomed into the
    // NaN gap" mapping (2.9 to 3.1) covers.
    if (i >= 30000 && i < 30400)
        return NaN;
    // |sin| of a 60 Hz wave, phase-shifted by the series number and scaled by series + 1, so every
    // series differs.
    double v = std::fabs(std::sin(2 * M_PI * 60 * t + series)) * (series + 1);
    // Every 997th pass gets a spike of 5 times (series + 1), an extreme that the M4 test requires
    // a column to keep.
    if (i % 997 == 0)
        v += 5.0 * (series + 1);
    return v;
}

// Appends pass by pass, series 0 up to SeriesCount - 1 at each time, the order Append demands; a
// refused point makes ASSERT_TRUE return from Fill only, and the test goes on.
void Fill(TPlotStore& store, std::size_t passes) {
    for (std::size_t i = 0; i < passes; ++i)
        for (int s = 0; s < store.SeriesCount(); ++s)
            ASSERT_TRUE(store.Append(s, static_cast<double>(i) * 1e-4, Signal(s, i)));
}

// NaN never equals itself, so two NaNs count as the same stored value.
bool SameValue(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

TEST(PlotStore, HoldsExactlyWhatWasAppended) {
    // Chunk sizes of 1, 3 and 64 do not divide 1000 evenly, and 8192 exceeds the run, so every
    // case must store the same points across chunk boundaries or within a single chunk.
    for (std::size_t chunk : {1u, 3u, 64u, 8192u}) {
        SCOPED_TRACE("chunk passes " + std::to_string(chunk));
        TPlotStore store(3, TPlotStore::DefaultBudgetBytes, chunk);
        const std::size_t passes = 1000;
        Fill(store, passes);
        ASSERT_EQ(store.PassCount(), passes);
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(store.PointCount(s), passes);
        for (std::size_t i = 0; i < passes; ++i) {
            EXPECT_EQ(store.Time(i), static_cast<double>(i) * 1e-4);
            for (int s = 0; s < 3; ++s)
                EXPECT_TRUE(SameValue(store.Value(s, i), Signal(s, i)));
        }
    }
}

// Appending series 0 opens a pass: PassCount counts it at once, while PointCount is kept per
// series.
TEST(PlotStore, CountsTheSeriesOfAnIncompletePass) {
    TPlotStore store(3);
    store.Append(0, 0.0, 1.0);
    store.Append(1, 0.0, 2.0);
    EXPECT_EQ(store.PassCount(), 1u);
    EXPECT_EQ(store.PointCount(0), 1u);
    EXPECT_EQ(store.PointCount(1), 1u);
    EXPECT_EQ(store.PointCount(2), 0u);
    // A new pass completes the old one with NaN.
    store.Append(0, 1.0, 3.0);
    EXPECT_TRUE(std::isnan(store.Value(2, 0)));
    EXPECT_EQ(store.PointCount(2), 1u);
    EXPECT_EQ(store.Value(0, 1), 3.0);
}

// Each pass must take series 0, 1, 2 in order. A skipped, negative or too large index throws
// invalid_argument rather than returning false, and a store of zero series cannot be built.
TEST(PlotStore, RefusesPointsOutOfTheRunsOrder) {
    TPlotStore store(3);
    EXPECT_THROW(store.Append(1, 0.0, 1.0), std::invalid_argument); // no pass open
    store.Append(0, 0.0, 1.0);
    EXPECT_THROW(store.Append(2, 0.0, 1.0), std::invalid_argument); // series 1 skipped
    EXPECT_THROW(store.Append(3, 0.0, 1.0), std::invalid_argument);
    EXPECT_THROW(store.Append(-1, 0.0, 1.0), std::invalid_argument);
    EXPECT_THROW(TPlotStore(0), std::invalid_argument);
}

// Ranges skip NaN and both infinities: series 1's values 1.0, Inf, -Inf and 0.25 give 0.25 to 1.0,
// and a series of only NaN keeps an empty range.
TEST(PlotStore, KeepsFiniteRangesOfTimesAndValues) {
    TPlotStore store(2);
    EXPECT_TRUE(store.TimeRange().Empty());
    EXPECT_TRUE(store.ValueRange(0).Empty());
    const std::vector<std::array<double, 3>> passes{
        {0.0, NaN, 1.0}, {0.5, -2.0, Inf}, {1.0, 3.0, -Inf}, {1.5, NaN, 0.25}};
    for (const auto& p : passes) {
        store.Append(0, p[0], p[1]);
        store.Append(1, p[0], p[2]);
    }
    EXPECT_EQ(store.TimeRange().Low, 0.0);
    EXPECT_EQ(store.TimeRange().High, 1.5);
    EXPECT_EQ(store.ValueRange(0).Low, -2.0);
    EXPECT_EQ(store.ValueRange(0).High, 3.0);
    EXPECT_EQ(store.ValueRange(1).Low, 0.25);
    EXPECT_EQ(store.ValueRange(1).High, 1.0);

    TPlotStore onlyNaN(1);
    onlyNaN.Append(0, 0.0, NaN);
    EXPECT_TRUE(onlyNaN.ValueRange(0).Empty());
}

TEST(PlotStore, RefusesAWholePassBeyondTheBudget) {
    // Chunks of 4 passes of 3 series and their times: 128 bytes; the budget holds two.
    TPlotStore store(3, 300, 4);
    // A chunk is 4 passes × (3 values + 1 time) × 8 bytes = 128 bytes; 300 / 128 gives 2 whole
    // chunks, so 8 passes and 24 points.
    EXPECT_EQ(store.MaxPasses(), 8u);
    EXPECT_EQ(store.MaxPoints(), 24u);
    for (std::size_t i = 0; i < 8; ++i)
        for (int s = 0; s < 3; ++s)
            ASSERT_TRUE(store.Append(s, static_cast<double>(i), 10.0 * s + i));
    // At exactly full capacity Full is still false; it becomes true only once an append has been
    // refused.
    EXPECT_FALSE(store.Full());
    EXPECT_FALSE(store.Append(0, 8.0, 99.0));
    EXPECT_FALSE(store.Append(1, 8.0, 99.0));
    EXPECT_FALSE(store.Append(2, 8.0, 99.0));
    EXPECT_FALSE(store.Append(0, 9.0, 99.0));
    EXPECT_TRUE(store.Full());
    // The refused ninth pass leaves no trace: the counts, the last time and the ranges are still
    // those of pass 7.
    EXPECT_EQ(store.PassCount(), 8u);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(store.PointCount(s), 8u);
    EXPECT_EQ(store.Time(7), 7.0);
    EXPECT_EQ(store.Value(2, 7), 27.0);
    EXPECT_EQ(store.TimeRange().High, 7.0);
    EXPECT_EQ(store.ValueRange(0).High, 7.0);
    EXPECT_LE(store.AllocatedBytes(), store.BudgetBytes());

    // Clear frees the chunks and resets Full and the ranges, after which points are accepted
    // again.
    store.Clear();
    EXPECT_FALSE(store.Full());
    EXPECT_EQ(store.PassCount(), 0u);
    EXPECT_EQ(store.AllocatedBytes(), 0u);
    EXPECT_TRUE(store.TimeRange().Empty());
    EXPECT_TRUE(store.Append(0, 0.0, 1.0));
}

TEST(PlotStore, BudgetTooSmallForOneChunkHoldsNothing) {
    // 100 bytes cannot hold one 128-byte chunk, so the very first point is refused and the store
    // reports Full.
    TPlotStore store(3, 100, 4);
    EXPECT_EQ(store.MaxPasses(), 0u);
    EXPECT_FALSE(store.Append(0, 0.0, 1.0));
    EXPECT_TRUE(store.Full());
    EXPECT_EQ(store.PassCount(), 0u);
}

TEST(PlotStore, DefaultBudgetIs256MiBOfChunks) {
    const TPlotStore six(6);
    EXPECT_EQ(six.BudgetBytes(), std::size_t{256} << 20);
    // With 6 series a pass holds 7 doubles (6 values and the time); capacity counts whole chunks
    // only, which gives over 4 million passes for 6 series and over 8 million for 3.
    const std::size_t chunkBytes = six.ChunkPasses() * 7 * sizeof(double);
    EXPECT_EQ(six.MaxPasses(), (six.BudgetBytes() / chunkBytes) * six.ChunkPasses());
    EXPECT_GT(six.MaxPasses(), 4'000'000u);
    const TPlotStore three(3);
    EXPECT_GT(three.MaxPasses(), 8'000'000u);
}

// ---------------------------------------------------------------------------------------------
// M4 aggregation

namespace {

// A named column mapping, printed by its name in failure messages.
struct TMappingCase {
    const char* Name;
    TColumnMapping Mapping;
};

std::ostream& operator<<(std::ostream& os, const TMappingCase& c) {
    return os << c.Name;
}

// Derives the pixel column of a time on its own: Left plus the time's offset times pixels per
// second, floored. Mapping {0, 6, 63.3, 1013.7} gives 1013.7 / 6 = 168.95 pixels per second, so t
// = 3 lands in floor(63.3 + 506.85) = column 570.
double Column(const TColumnMapping& m, double t) {
    const double scale = m.Width / (m.TimeMax - m.TimeMin);
    return std::floor(m.Left + (t - m.TimeMin) * scale);
}

// Every point of out is a point of the series, in the series' order (so in time order and
// none twice); returns the index of each.
std::vector<std::size_t> MatchSubsequence(const TPlotStore& store, int s,
                                          const std::vector<TPlotPoint>& out) {
    std::vector<std::size_t> at;
    std::size_t i = 0;
    for (const TPlotPoint& p : out) {
        // The scan only moves forward, so an output point that comes earlier than the previous
        // match, or repeats it, runs off the end and fails.
        while (i < store.PointCount(s) &&
               !(store.Time(i) == p.X && SameValue(store.Value(s, i), p.Y)))
            ++i;
        EXPECT_LT(i, store.PointCount(s)) << "point not in the series or out of order";
        if (i >= store.PointCount(s))
            break;
        // The post-increment moves past the match, so one stored point cannot stand for two output
        // points.
        at.push_back(i++);
    }
    return at;
}

class M4Aggregation : public testing::TestWithParam<TMappingCase> {};

} // namespace

TEST_P(M4Aggregation, KeepsFirstLowestHighestAndLastOfEveryColumn) {
    const TColumnMapping m = GetParam().Mapping;
    // Chunks of 1024 passes, so the 60000 points span many chunks.
    TPlotStore store(2, TPlotStore::DefaultBudgetBytes, 1024);
    const std::size_t passes = 60000;
    // 60000 passes cover 0 to 5.9999 s, NaN gap and spikes included.
    Fill(store, passes);
    for (int s = 0; s < 2; ++s) {
        const std::vector<TPlotPoint> out = AggregateM4(store, s, m);
        const std::vector<std::size_t> kept = MatchSubsequence(store, s, out);
        ASSERT_EQ(kept.size(), out.size());
        std::vector<bool> isKept(passes, false);
        for (std::size_t i : kept)
            isKept[i] = true;

        // The aggregated range reaches 3 pixels beyond the plot's edges; of what lies further
        // out only the nearest point on each side is kept.
        const double margin = 3.0 / (m.Width / (m.TimeMax - m.TimeMin));
        std::size_t begin = 0;
        while (begin < passes && store.Time(begin) < m.TimeMin - margin)
            ++begin;
        // begin is the first index inside the widened range, and end is one past its last.
        std::size_t end = begin;
        while (end < passes && store.Time(end) <= m.TimeMax + margin)
            ++end;
        for (std::size_t i = 0; i < passes; ++i)
            if (i + 1 < begin || i > end) {
                EXPECT_FALSE(isKept[i]) << "point " << i << " far outside the range";
            }
        // The nearest point outside on each side must be kept.
        if (begin > 0) {
            EXPECT_TRUE(isKept[begin - 1]);
        }
        if (end < passes) {
            EXPECT_TRUE(isKept[end]);
        }

        // Per column: first and last point, lowest and highest finite value, every NaN run's
        // ends; and no more than that.
        std::size_t i = begin;
        std::size_t columns = 0;
        while (i < end) {
            const double c = Column(m, store.Time(i));
            std::size_t j = i;
            double low = Inf, high = -Inf;
            std::size_t nonFinite = 0;
            // Groups the consecutive points that fall in the same column as point i.
            while (j < end && Column(m, store.Time(j)) == c) {
                const double v = store.Value(s, j);
                if (std::isfinite(v)) {
                    low = std::min(low, v);
                    high = std::max(high, v);
                } else {
                    ++nonFinite;
                    // A non-finite point starts a run when it is the column's first point or
                    // follows a finite value. It ends a run when it is the range's last point,
                    // precedes a finite value, or the next point lies in another column; the j + 1
                    // == end test comes first, so j + 1 is read only when it exists.
                    const bool runStart = j == i || std::isfinite(store.Value(s, j - 1));
                    const bool runEnd = j + 1 == end || std::isfinite(store.Value(s, j + 1)) ||
                                        Column(m, store.Time(j + 1)) != c;
                    if (runStart || runEnd) {
                        EXPECT_TRUE(isKept[j]) << "end of a NaN run at " << j;
                    }
                }
                ++j;
            }
            EXPECT_TRUE(isKept[i]) << "first point of column " << c;
            EXPECT_TRUE(isKept[j - 1]) << "last point of column " << c;
            // A column with no finite value has no extremes to keep, so both flags start true.
            bool lowKept = low == Inf, highKept = high == -Inf;
            std::size_t keptHere = 0;
            for (std::size_t k = i; k < j; ++k) {
                if (!isKept[k])
                    continue;
                ++keptHere;
                lowKept = lowKept || store.Value(s, k) == low;
                highKept = highKept || store.Value(s, k) == high;
            }
            EXPECT_TRUE(lowKept && highKept) << "extremes of column " << c;
            // Columns at or beyond the columns of TimeMin and TimeMax count as edge columns.
            const bool edgeColumn = c <= Column(m, m.TimeMin) || c >= Column(m, m.TimeMax);
            // An interior column of finite values keeps at most its first, lowest, highest and
            // last points: 4, or fewer where they coincide.
            if (nonFinite == 0 && !edgeColumn) {
                EXPECT_LE(keptHere, 4u);
            }
            // An edge column of up to 4096 points must come back in full.
            if (edgeColumn && j - i <= 4096) {
                EXPECT_EQ(keptHere, j - i) << "edge column handed over whole";
            }
            ++columns;
            i = j;
        }
        // The output must stay within four points per column plus a fixed allowance, so its size
        // follows the number of columns rather than the 60000 points.
        EXPECT_LE(out.size(), 4 * columns + 2 + 8 + 8 * 4096);
    }
}

// The mappings cover the whole run, fractional pixel geometry, a zoom into the NaN gap, a time
// range wider than the data on both sides, and a range that ends before the last time, 5.9999.
INSTANTIATE_TEST_SUITE_P(
    Mappings, M4Aggregation,
    testing::Values(TMappingCase{"whole run on 1000 columns", {0.0, 5.9999, 63.75, 1000.0}},
                    TMappingCase{"fractional left and width", {0.0, 6.0, 63.3, 1013.7}},
                    TMappingCase{"zoomed into the NaN gap", {2.9, 3.1, 10.5, 300.0}},
                    TMappingCase{"range beyond the data", {-1.0, 10.0, 0.0, 1000.0}},
                    TMappingCase{"maximum below the last time", {1.0, 2.5, 80.2, 900.0}}),
    [](const testing::TestParamInfo<TMappingCase>& info) {
        // Characters other than letters and digits become '_', since a test name may hold only
        // those and '_'.
        std::string name = info.param.Name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// The 400 points come back one for one and in order, NaN included, even those outside the
// mapping's time range of 1.0 to 2.0.
TEST(M4AggregationFew, HandsOverASmallSeriesWhole) {
    TPlotStore store(1);
    for (int i = 0; i < 400; ++i)
        store.Append(0, i * 0.01, i % 7 == 0 ? NaN : std::sin(i * 0.3));
    const std::vector<TPlotPoint> out = AggregateM4(store, 0, {1.0, 2.0, 60.0, 100.0});
    ASSERT_EQ(out.size(), 400u);
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].X, store.Time(i));
        EXPECT_TRUE(SameValue(out[i].Y, store.Value(0, i)));
    }
}

// A zero time span (5 to 5) or a NaN maximum gives no usable scale, and every point comes back.
TEST(M4AggregationFew, UnusableMappingHandsOverEverything) {
    TPlotStore store(1);
    for (int i = 0; i < 1000; ++i)
        store.Append(0, i, i);
    EXPECT_EQ(AggregateM4(store, 0, {5.0, 5.0, 0.0, 10.0}).size(), 1000u);
    EXPECT_EQ(AggregateM4(store, 0, {0.0, NaN, 0.0, 10.0}).size(), 1000u);
}

TEST(M4AggregationFew, CollapsesLongNonFiniteRunsToTheirEnds) {
    // A solver that diverged: a long tail of NaN, then infinities, in a single column.
    TPlotStore store(1);
    for (int i = 0; i < 10000; ++i)
        store.Append(0, i * 1e-3, i < 100 ? 1.0 * i : (i < 9000 ? NaN : Inf));
    // A width of 1 puts all 10000 points, at times 0 to 9.999, into a single column.
    const std::vector<TPlotPoint> out = AggregateM4(store, 0, {0.0, 10.0, 0.0, 1.0});
    ASSERT_LE(out.size(), 16u);
    std::size_t nan = 0, inf = 0;
    for (const TPlotPoint& p : out) {
        nan += std::isnan(p.Y) ? 1 : 0;
        inf += std::isinf(p.Y) ? 1 : 0;
    }
    // The NaN run (points 100 to 8999) and the Inf run (9000 to 9999) each shrink to their two
    // ends.
    EXPECT_EQ(nan, 2u);
    EXPECT_EQ(inf, 2u);
    EXPECT_EQ(out.front().Y, 0.0);
}

// Series 0 has a point in the open pass at 2000 and its output ends there; series 1 has none, and
// its output ends at 1999, not at a NaN-filled 2000.
TEST(M4AggregationFew, IncompleteLastPassIsLeftOut) {
    TPlotStore store(2);
    for (int i = 0; i < 2000; ++i) {
        store.Append(0, i, i);
        store.Append(1, i, -i);
    }
    store.Append(0, 2000, 2000);
    const auto first = AggregateM4(store, 0, {0.0, 2000.0, 0.0, 100.0});
    const auto second = AggregateM4(store, 1, {0.0, 2000.0, 0.0, 100.0});
    EXPECT_EQ(first.back().X, 2000.0);
    EXPECT_EQ(second.back().X, 1999.0);
}

// ---------------------------------------------------------------------------------------------
// Axis ticks

namespace {

// Formats a value with the printf format that AxisLabelFormat builds for the scale; snprintf
// truncates the result to 63 characters.
std::string Label(const TAxisScale& scale, double value) {
    char text[64];
    std::snprintf(text, sizeof text, AxisLabelFormat(scale).c_str(), value);
    return text;
}

} // namespace

TEST(AxisScale, PlacesRoundAnchoredTicksWithCleanLabels) {
    // The last range is a run's data: both limits within a hair of a multiple of the interval.
    const std::vector<std::pair<double, double>> ranges{
        {0.0, 0.04},   {-0.3, 0.5},  {-0.7, 0.3},   {-12.3456, 61.2},
        {0.0, 30.0},   {0.0, 1e6},   {-1e-3, 2e-3}, {1000.0, 1000.01},
        {-5.0, -1.0},  {0.0, 1e-9},  {-0.9, 0.9},   {-2.1, 0.7},
        {0.0, 0.0401}, {-17.9, 9.1}, {-0.07, 0.13}, {-60.000000000995684, 59.999999362107502}};
    for (const auto& [min, max] : ranges) {
        SCOPED_TRACE(std::to_string(min) + " .. " + std::to_string(max));
        const TAxisScale scale = ComputeAxisScale(min, max);
        EXPECT_EQ(scale.Min, min);
        EXPECT_EQ(scale.Max, max);
        // The 1e-9 keeps an interval such as 1e-3, whose log10 may come out a hair under -3, at
        // exponent -3.
        const double exponent = std::floor(std::log10(scale.Interval) + 1e-9);
        const double mantissa = scale.Interval / std::pow(10.0, exponent);
        EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                    std::fabs(mantissa - 5) < 1e-9)
            << scale.Interval;
        const std::vector<double> ticks = AxisTickValues(scale);
        // 4 to 11 ticks, that is 3 to 10 intervals across the range.
        EXPECT_GE(ticks.size(), 4u);
        EXPECT_LE(ticks.size(), 11u);
        // The anchor lies on a whole multiple of the interval, so ticks fall on round values.
        const double multiple = scale.Anchor / scale.Interval;
        EXPECT_NEAR(multiple, std::round(multiple), 1e-6);
        // The first tick lies within one interval of the minimum.
        EXPECT_LT(ticks.front() - min, scale.Interval * (1 + 1e-9));
        for (double tick : ticks) {
            const std::string label = Label(scale, tick);
            // A label that is '-' followed only by zeros and points, such as -0.00, is a negative
            // zero and is refused.
            EXPECT_FALSE(label[0] == '-' && label.find_first_not_of("0.", 1) == std::string::npos)
                << "negative zero label " << label;
        }
    }
}

// A limit on a multiple of the interval keeps its tick and label, although the chart reaches
// the top one by a running sum of the interval, which can overshoot it by rounding (0.002 added
// ten times exceeds 0.02).
TEST(AxisScale, LimitsOnATickKeepTheirLabels) {
    const std::vector<std::pair<double, double>> ranges{{0.0, 0.02},   {0.0, 0.04}, {0.0, 0.06},
                                                        {-0.7, 0.3},   {0.0, 0.3},  {0.0, 0.7},
                                                        {-60.0, 60.0}, {0.0, 30.0}, {-0.04, 0.08}};
    for (const auto& [min, max] : ranges) {
        SCOPED_TRACE(std::to_string(min) + " .. " + std::to_string(max));
        const TAxisScale scale = ComputeAxisScale(min, max);
        const std::vector<double> ticks = AxisTickValues(scale);
        ASSERT_FALSE(ticks.empty());
        // The first and last ticks must print the same as the limits, and the last may not exceed
        // max.
        EXPECT_EQ(Label(scale, ticks.front()), Label(scale, min));
        EXPECT_EQ(Label(scale, ticks.back()), Label(scale, max));
        EXPECT_LE(ticks.back(), max);
    }
}

TEST(AxisScale, SmallerIntervalBoundGivesCoarserTicks) {
    struct TCase {
        double Min, Max;
        int MaxIntervals;
        double Interval;
    };
    for (const TCase& c :
         {TCase{0.0, 0.04, 6, 0.01}, TCase{0.0, 0.04, 10, 0.005}, TCase{-12.0, 12.0, 6, 5.0},
          TCase{0.0, 1.0, 6, 0.2}, TCase{0.0, 30.0, 6, 5.0}, TCase{-0.7, 0.3, 4, 0.5},
          TCase{0.0, 1.0, 1, 1.0}, TCase{0.0, 1.0, 0, 1.0}}) {
        SCOPED_TRACE(std::to_string(c.Min) + " .. " + std::to_string(c.Max) + " in at most " +
                     std::to_string(c.MaxIntervals));
        const TAxisScale scale = ComputeAxisScale(c.Min, c.Max, c.MaxIntervals);
        EXPECT_DOUBLE_EQ(scale.Interval, c.Interval);
        const double multiple = scale.Anchor / scale.Interval;
        EXPECT_NEAR(multiple, std::round(multiple), 1e-6);
        EXPECT_LE(AxisTickValues(scale).size(),
                  static_cast<std::size_t>(std::max(1, c.MaxIntervals)) + 1);
    }
}

// Equal limits, or a span too small to draw, keep Min and move Max: 0 to 0 becomes 0 to 1, 5 to 5
// becomes 5 to 10, -3 to -3 becomes -3 to 0, 0 to 1e-13 becomes 0 to 1e-9.
TEST(AxisScale, WidensARangeTooNarrowToDraw) {
    struct TCase {
        double Min, Max, DrawnMax;
    };
    for (const TCase& c : {TCase{0.0, 0.0, 1.0}, TCase{5.0, 5.0, 10.0}, TCase{-3.0, -3.0, 0.0},
                           TCase{0.0, 1e-13, 1e-9}, TCase{1e6, 1e6 + 1e-6, 1e6 + 1e-3}}) {
        SCOPED_TRACE(std::to_string(c.Min) + " .. " + std::to_string(c.Max));
        const TAxisScale scale = ComputeAxisScale(c.Min, c.Max);
        EXPECT_EQ(scale.Min, c.Min);
        EXPECT_DOUBLE_EQ(scale.Max, c.DrawnMax);
        EXPECT_FALSE(AxisTickValues(scale).empty());
    }
    // Reversed limits are swapped, not refused.
    const TAxisScale swapped = ComputeAxisScale(2.0, 1.0);
    EXPECT_EQ(swapped.Min, 1.0);
    EXPECT_EQ(swapped.Max, 2.0);
    // A NaN limit is replaced, here giving 0 as the minimum.
    const TAxisScale nonFinite = ComputeAxisScale(NaN, 1.0);
    EXPECT_EQ(nonFinite.Min, 0.0);
    EXPECT_EQ(nonFinite.Max, 1.0);
}
