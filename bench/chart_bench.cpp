// Cost of the chart's point store, of its M4 aggregation over long runs, and of a chart
// refresh with drawing (offscreen).
#include "AxisFitting.h"
#include "ChartFeed.h"
#include "M4Aggregation.h"
#include "PlotStore.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPainter>
#include <QPixmap>
#include <QValueAxis>

#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// Values lie in [0, series + 1], for example [0, 1] for series 0 and [0, 6] for series 5.
double Signal(int series, std::size_t i) {
    return std::fabs(std::sin(static_cast<double>(i) * 0.0377 + series)) * (series + 1);
}

// Appends passes x series points, as a run's observer forwards them.
void BM_Append(benchmark::State& state) {
    const auto passes = static_cast<std::size_t>(state.range(0));
    const auto series = static_cast<int>(state.range(1));
    // The table is filled before timing so that the loop measures Append and not sin. Its size is
    // a power of two, so `& 1023` equals `% 1024`.
    std::vector<double> values(1024);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = Signal(0, i);
    for (auto _ : state) {
        // The store is built inside the timed loop, so each iteration starts from an empty store
        // and pays for its growth.
        TPlotStore store(series);
        for (std::size_t i = 0; i < passes; ++i) {
            const double t = static_cast<double>(i) * 1e-4;
            for (int s = 0; s < series; ++s)
                store.Append(s, t, values[(i + static_cast<std::size_t>(s)) & 1023]);
        }
        benchmark::DoNotOptimize(store.PassCount());
    }
    // Each iteration makes passes x series appends, for example 300000 x 6 = 1.8 million.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(passes) * series);
}
BENCHMARK(BM_Append)->Args({300'000, 6})->Args({3'000'000, 3})->Unit(benchmark::kMillisecond);

// One refresh: the mapping onto Quenlor's plot width and the aggregation of every series.
void BM_Refresh(benchmark::State& state) {
    const auto passes = static_cast<std::size_t>(state.range(0));
    const auto series = static_cast<int>(state.range(1));
    // The store is filled once, outside timing, so only the mapping and aggregation are measured.
    TPlotStore store(series);
    for (std::size_t i = 0; i < passes; ++i)
        for (int s = 0; s < series; ++s)
            store.Append(s, static_cast<double>(i) * 1e-4, Signal(s, i));
    // The mapping's time span runs from 0 to the last pass's time, for example 299999 x 1e-4 =
    // 29.9999 s. It reads Time(passes - 1), so passes must be at least 1.
    const TColumnMapping mapping{0.0, store.Time(passes - 1), 52.75, 1089.03};
    TM4Aggregator aggregator;
    std::vector<TPlotPoint> points;
    for (auto _ : state) {
        // Map is called once per refresh, before the per-series Aggregate calls on the same
        // aggregator. The points vector is reused across series and iterations.
        aggregator.Map(store, mapping);
        for (int s = 0; s < series; ++s) {
            aggregator.Aggregate(store, s, points);
            benchmark::DoNotOptimize(points.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(passes) * series);
}
BENCHMARK(BM_Refresh)->Args({300'000, 6})->Args({3'000'000, 3})->Unit(benchmark::kMillisecond);

// A refresh of Quenlor's chart after a 30 s run (300k passes, 6 series), drawn once: what an
// Edit2 change costs before the repaint shows.
void BM_FeedRefreshAndDraw(benchmark::State& state) {
    const auto passes = static_cast<std::size_t>(state.range(0));
    TPlotStore store(6);
    for (std::size_t i = 0; i < passes; ++i)
        for (int s = 0; s < 6; ++s)
            store.Append(s, static_cast<double>(i) * 1e-4, Signal(s, i));
    // The axes and series have the chart as their QObject parent, so they are deleted with it. The
    // chart passes to the view, which deletes it.
    auto* chart = new QChart();
    auto* bottom = new QValueAxis(chart);
    auto* left = new QValueAxis(chart);
    chart->addAxis(bottom, Qt::AlignBottom);
    chart->addAxis(left, Qt::AlignLeft);
    std::vector<QLineSeries*> series;
    for (int s = 0; s < 6; ++s) {
        auto* line = new QLineSeries(chart);
        chart->addSeries(line);
        line->attachAxis(bottom);
        line->attachAxis(left);
        series.push_back(line);
    }
    QChartView view(chart);
    view.setRenderHint(QPainter::Antialiasing, false);
    view.resize(1177, 449);
    view.show();
    TChartFeed feed(*chart, series, *bottom, store);
    double bottomMax = store.TimeRange().High;
    // The lambda captures bottomMax by reference, so each Refresh fits the bottom axis to the
    // value the loop set just before.
    feed.SetAxisFitter([&] {
        FitValueAxis(*bottom, 0.0, bottomMax);
        FitValueAxis(*left, 0.0, 6.0);
    });
    QPixmap target(view.size());
    for (auto _ : state) {
        // Alternates the bottom range between the full run and half of it, so every refresh
        // changes the axis. For example 29.9999 becomes 14.99995, which becomes 29.9999 again.
        bottomMax = bottomMax == store.TimeRange().High ? bottomMax / 2 : store.TimeRange().High;
        feed.Refresh();
        // Each iteration draws the whole view into a pixmap of the view's size.
        QPainter painter(&target);
        view.render(&painter);
    }
}
BENCHMARK(BM_FeedRefreshAndDraw)->Arg(300'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The platform is only set when the environment leaves it unset. It must be set before
    // QApplication is built, because the platform is chosen then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Runs after QApplication, which takes its own Qt options out of argc and argv first.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
