// The M4-aggregated hand-over of stored points to a chart's line series.
#include "ChartFeed.h"

#include "ErrorBox.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineSeries>
#include <QList>
#include <QPointF>
#include <QValueAxis>

#include <stdexcept>
#include <utility>

TChartFeed::TChartFeed(QChart& chart, std::vector<QLineSeries*> series, QValueAxis& bottomAxis,
                       const TPlotStore& store, QObject* parent)
    : QObject(parent), FChart(chart), FSeries(std::move(series)), FBottomAxis(bottomAxis),
      FStore(store) {
    if (FSeries.size() > static_cast<std::size_t>(FStore.SeriesCount()))
        throw std::invalid_argument("the chart shows more series than the point store holds");
    FCoalesce.setSingleShot(true);
    FCoalesce.setInterval(CoalesceMilliseconds);
    // Refreshes from the event loop show a failure (the window's axis fitter, an allocation)
    // in the error box instead of letting it cross the loop.
    connect(&FCoalesce, &QTimer::timeout, this, [this] {
        RunGuarded(ViewWidget(), [this] {
            FLayoutRefreshes = 0;
            DoRefresh();
        });
    });
    connect(&FBottomAxis, &QValueAxis::rangeChanged, this, [this] {
        if (!FInRefresh)
            RequestRefresh();
    });
    // Queued: the plot area is final only once the layout has run.
    connect(
        &FChart, &QChart::plotAreaChanged, this,
        [this] { RunGuarded(ViewWidget(), [this] { PlotAreaChanged(); }); }, Qt::QueuedConnection);
}

void TChartFeed::SetAxisFitter(std::function<void()> fitAxes) {
    FFitAxes = std::move(fitAxes);
}

void TChartFeed::RunStarted() {
    FCoalesce.stop();
    for (QLineSeries* series : FSeries)
        series->clear();
    FLastRefresh = std::chrono::steady_clock::now();
}

void TChartFeed::Refresh() {
    FCoalesce.stop();
    FLayoutRefreshes = 0;
    DoRefresh();
}

void TChartFeed::RequestRefresh() {
    FCoalesce.start();
}

void TChartFeed::LiveRefresh() {
    if (std::chrono::steady_clock::now() - FLastRefresh >= LiveInterval)
        Refresh();
}

void TChartFeed::PlotAreaChanged() {
    if (FInRefresh || FCoalesce.isActive())
        return; // a refresh is under way or due anyway
    const TColumnMapping mapping = CurrentMapping();
    if (mapping.Left == FLastMapping.Left && mapping.Width == FLastMapping.Width &&
        mapping.TimeMin == FLastMapping.TimeMin && mapping.TimeMax == FLastMapping.TimeMax)
        return;
    if (FLayoutRefreshes >= MaxLayoutRefreshes)
        return;
    FLayoutRefreshes++;
    DoRefresh();
}

QWidget* TChartFeed::ViewWidget() const {
    const QGraphicsScene* scene = FChart.scene();
    if (scene == nullptr || scene->views().isEmpty())
        return nullptr;
    return scene->views().first();
}

TColumnMapping TChartFeed::CurrentMapping() const {
    double pixelRatio = 1.0;
    if (const QGraphicsScene* scene = FChart.scene(); scene != nullptr && !scene->views().isEmpty())
        pixelRatio = scene->views().first()->devicePixelRatioF();
    const QRectF area = FChart.mapRectToScene(FChart.plotArea());
    TColumnMapping mapping;
    mapping.TimeMin = FBottomAxis.min();
    mapping.TimeMax = FBottomAxis.max();
    // Lines are drawn without antialiasing: a point lands in the pixel whose centre is
    // nearest, so pixel k covers [k - 0.5, k + 0.5) and the columns are shifted by half a pixel.
    mapping.Left = area.left() * pixelRatio + 0.5;
    mapping.Width = area.width() * pixelRatio;
    return mapping;
}

void TChartFeed::DoRefresh() {
    FInRefresh = true;
    struct TLeave {
        bool& Flag;
        ~TLeave() { Flag = false; }
    } leave{FInRefresh};

    if (FFitAxes)
        FFitAxes();
    // New axis ranges change the labels' width and so the plot area: lay the chart out now,
    // so the mapping is taken from the plot area that will be drawn.
    if (QGraphicsLayout* layout = FChart.layout())
        layout->activate();
    FLastMapping = CurrentMapping();
    FAggregator.Map(FStore, FLastMapping);
    QList<QPointF> points;
    for (std::size_t s = 0; s < FSeries.size(); ++s) {
        FAggregator.Aggregate(FStore, static_cast<int>(s), FPoints);
        points.resize(static_cast<qsizetype>(FPoints.size()));
        for (std::size_t i = 0; i < FPoints.size(); ++i)
            points[static_cast<qsizetype>(i)] = QPointF(FPoints[i].X, FPoints[i].Y);
        FSeries[s]->replace(points);
    }
    FLastRefresh = std::chrono::steady_clock::now();
    FRefreshCount++;
    emit Refreshed();
}
