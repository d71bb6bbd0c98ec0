// The M4-aggregated hand-over of stored points to a chart's line series.
#include "ChartFeed.h"

#include "ErrorBox.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineSeries>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace {

// The shift of the device x that makes a point's column, floor(x + shift), the points whose
// line, drawn without antialiasing, lands in the same pixel columns. A pen of at most one
// device pixel draws a point at x into pixel floor(x): no shift. A wider pen, of w device
// pixels, covers the pixels whose centres lie within w / 2 of x, from pixel
// ceil(x - (w + 1) / 2) on; for a whole w these pixels change only where x - (w + 1) / 2 is
// whole. So an odd width needs no shift and an even one half a pixel (a 2-pixel pen draws the
// two pixels either side of the pixel edge nearest to x). A width between whole pixels covers
// one pixel more over part of any column; the shift follows its first pixel.
double ColumnShift(const QPen& pen, double pixelRatio) {
    // A cosmetic pen's width is in device pixels; width 0 is one device pixel.
    const double width = std::max(1.0, pen.isCosmetic() ? pen.widthF() : pen.widthF() * pixelRatio);
    const double half = (width + 1.0) / 2.0;
    return std::ceil(half) - half;
}

} // namespace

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

double TChartFeed::PixelRatio() const {
    const QWidget* view = ViewWidget();
    return view != nullptr ? view->devicePixelRatioF() : 1.0;
}

TColumnMapping TChartFeed::CurrentMapping() const {
    const double pixelRatio = PixelRatio();
    const QRectF area = FChart.mapRectToScene(FChart.plotArea());
    TColumnMapping mapping;
    mapping.TimeMin = FBottomAxis.min();
    mapping.TimeMax = FBottomAxis.max();
    mapping.Left = area.left() * pixelRatio;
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
    const double pixelRatio = PixelRatio();
    // Each series is mapped onto the columns its pen draws; series of one pen width share
    // one partition of the passes.
    bool mapped = false;
    double mappedShift = 0;
    QList<QPointF> points;
    for (std::size_t s = 0; s < FSeries.size(); ++s) {
        const double shift = ColumnShift(FSeries[s]->pen(), pixelRatio);
        if (!mapped || shift != mappedShift) {
            TColumnMapping mapping = FLastMapping;
            mapping.Left += shift;
            FAggregator.Map(FStore, mapping);
            mapped = true;
            mappedShift = shift;
        }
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
