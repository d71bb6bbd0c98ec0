// Shows a run's stored points on a Qt chart at a cost that does not grow with the run: each
// series gets only its M4 aggregate for the plot's pixel columns, recomputed when the visible
// range or the plot area changes.
// Exports: TChartFeed.
#pragma once

#include "M4Aggregation.h"
#include "PlotStore.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

class QChart;
class QLineSeries;
class QValueAxis;
class QWidget;

// Binds a chart, its line series (series i shows store series i), its bottom value axis (the
// time) and the run's point store. The store and the chart objects must outlive the feed.
//
// Use by a window:
// - construction, once: the feed, then SetAxisFitter() with the window's rules for the axis
//   limits (typically FitValueAxis on both axes from store.TimeRange()/ValueRange(); the
//   bottom maximum as typed once the user set it);
// - a run: store.Clear() and RunStarted() when the run clears its series; the observer
//   appends every point to the store; the run's event pump calls LiveRefresh() (at most twice
//   a second it fits the axes and redraws what is stored so far); when the passes end,
//   Refresh() (the final picture);
// - the bottom maximum typed by the user: set the axis at once (FitValueAxis); the feed sees
//   the range change and re-aggregates through RequestRefresh(), so typing never waits for it.
// The feed also re-aggregates by itself, queued after the layout, when the plot area moves (the
// left axis's labels change width with its range): at most a few times in a row for one
// change, since replacing points can move the plot area again.
class TChartFeed final : public QObject {
    Q_OBJECT
  public:
    // Delay of a coalesced refresh after the last request.
    static constexpr int CoalesceMilliseconds = 20;
    // Shortest time between two live refreshes during a run.
    static constexpr std::chrono::milliseconds LiveInterval{500};
    // Plot-area changes answered in a row without another cause (the guard against a loop).
    static constexpr int MaxLayoutRefreshes = 3;

    // std::invalid_argument when there are more series than the store holds.
    TChartFeed(QChart& chart, std::vector<QLineSeries*> series, QValueAxis& bottomAxis,
               const TPlotStore& store, QObject* parent = nullptr);

    // Called at the start of every refresh, before the mapping is taken: sets both axes from
    // the store (the window's own limit rules; the store may be empty). Without it the axes
    // are left as they are. The chart is then laid out at once, so the mapping uses the plot
    // area that will be drawn. A refresh started from the event loop (coalesced, plot area)
    // shows an exception of the fitter in the error box; Refresh() and LiveRefresh() pass it
    // on to their caller.
    void SetAxisFitter(std::function<void()> fitAxes);

    // The run cleared its series: every series is emptied at once, a pending refresh dropped.
    void RunStarted();
    // Fits the axes, maps the store's times onto the device-pixel columns that each series'
    // pen draws into (read from the series at every refresh) and hands each series its
    // aggregate with one replace(). Emits Refreshed().
    void Refresh();
    // Refresh() shortly (CoalesceMilliseconds after the last request), from the event loop.
    void RequestRefresh();
    // Refresh() unless the last refresh is less than LiveInterval ago. Cheap to call often.
    void LiveRefresh();

    // The plot's mapping at the last refresh (Left: the plot area's left edge; each series'
    // columns are shifted from it for its pen), and the number of refreshes so far (for tests).
    TColumnMapping LastMapping() const { return FLastMapping; }
    int RefreshCount() const { return FRefreshCount; }

  signals:
    void Refreshed();

  private:
    void DoRefresh();
    void PlotAreaChanged();
    TColumnMapping CurrentMapping() const;
    double PixelRatio() const;
    QWidget* ViewWidget() const;

    QChart& FChart;
    std::vector<QLineSeries*> FSeries;
    QValueAxis& FBottomAxis;
    const TPlotStore& FStore;
    std::function<void()> FFitAxes;
    QTimer FCoalesce;
    TM4Aggregator FAggregator;
    std::vector<TPlotPoint> FPoints;
    TColumnMapping FLastMapping;
    std::chrono::steady_clock::time_point FLastRefresh{};
    bool FInRefresh = false;
    int FLayoutRefreshes = 0;
    int FRefreshCount = 0;
};
