// Cost of the chart's point store and of its M4 aggregation over long runs.
#include "M4Aggregation.h"
#include "PlotStore.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace {

double Signal(int series, std::size_t i) {
    return std::fabs(std::sin(static_cast<double>(i) * 0.0377 + series)) * (series + 1);
}

// Appends passes x series points, as a run's observer forwards them.
void BM_Append(benchmark::State& state) {
    const auto passes = static_cast<std::size_t>(state.range(0));
    const auto series = static_cast<int>(state.range(1));
    std::vector<double> values(1024);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = Signal(0, i);
    for (auto _ : state) {
        TPlotStore store(series);
        for (std::size_t i = 0; i < passes; ++i) {
            const double t = static_cast<double>(i) * 1e-4;
            for (int s = 0; s < series; ++s)
                store.Append(s, t, values[(i + static_cast<std::size_t>(s)) & 1023]);
        }
        benchmark::DoNotOptimize(store.PassCount());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(passes) * series);
}
BENCHMARK(BM_Append)->Args({300'000, 6})->Args({3'000'000, 3})->Unit(benchmark::kMillisecond);

// One refresh: the mapping onto Quenlor's plot width and the aggregation of every series.
void BM_Refresh(benchmark::State& state) {
    const auto passes = static_cast<std::size_t>(state.range(0));
    const auto series = static_cast<int>(state.range(1));
    TPlotStore store(series);
    for (std::size_t i = 0; i < passes; ++i)
        for (int s = 0; s < series; ++s)
            store.Append(s, static_cast<double>(i) * 1e-4, Signal(s, i));
    const TColumnMapping mapping{0.0, store.Time(passes - 1), 52.75, 1089.03};
    TM4Aggregator aggregator;
    std::vector<TPlotPoint> points;
    for (auto _ : state) {
        aggregator.Map(store, mapping);
        for (int s = 0; s < series; ++s) {
            aggregator.Aggregate(store, s, points);
            benchmark::DoNotOptimize(points.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(passes) * series);
}
BENCHMARK(BM_Refresh)->Args({300'000, 6})->Args({3'000'000, 3})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
