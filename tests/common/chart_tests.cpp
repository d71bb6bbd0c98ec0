// Tests of the chart helpers on real Qt Charts objects: axis labels as drawn, the aggregated
// hand-over against every point, the feed's refresh triggers, the run's event pump and the
// draggable value line.
#include "AxisFitting.h"
#include "ChartFeed.h"
#include "ChartPixels.h"
#include "ColorLineTool.h"
#include "ErrorBox.h"
#include "PlotStore.h"
#include "RunEventPump.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Series colours set before the series joins its chart, as Mirethal does: the theme then
// leaves the pen as it is, 1 pixel wide.
const std::vector<QColor> OwnColours{Qt::red,     QColor(0, 128, 0), Qt::blue,
                                     Qt::magenta, Qt::darkCyan,      QColor(128, 64, 0)};

// A chart as the windows build it: line series on a bottom and a left value axis, in a view of
// Quenlor's chart size, drawn without antialiasing. Without colours the series take the
// theme's 2-pixel pens (as in Quenlor and Tavorin); with colours 1-pixel pens of these.
struct TChartFixture {
    explicit TChartFixture(int seriesCount, const std::vector<QColor>& colours = {}) {
        Chart = new QChart();
        Chart->legend()->hide();
        Bottom = new QValueAxis(Chart);
        Left = new QValueAxis(Chart);
        Chart->addAxis(Bottom, Qt::AlignBottom);
        Chart->addAxis(Left, Qt::AlignLeft);
        for (int i = 0; i < seriesCount; ++i) {
            auto* series = new QLineSeries(Chart);
            series->setPointsVisible(false);
            if (!colours.empty())
                series->setColor(colours[static_cast<std::size_t>(i) % colours.size()]);
            Chart->addSeries(series);
            series->attachAxis(Bottom);
            series->attachAxis(Left);
            Series.push_back(series);
        }
        View = std::make_unique<QChartView>(Chart);
        View->setRenderHint(QPainter::Antialiasing, false);
        View->resize(1177, 449);
        View->show();
        QApplication::processEvents();
    }

    QImage Render() {
        QApplication::processEvents();
        QImage image(View->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        View->render(&painter);
        return image;
    }

    QStringList AxisLabels() {
        QApplication::processEvents();
        View->grab();
        QStringList texts;
        for (QGraphicsItem* item : View->scene()->items())
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                text != nullptr && text->isVisible() && !text->toPlainText().isEmpty())
                texts << text->toPlainText();
        return texts;
    }

    QChart* Chart = nullptr;
    QValueAxis* Bottom = nullptr;
    QValueAxis* Left = nullptr;
    std::vector<QLineSeries*> Series;
    std::unique_ptr<QChartView> View;
};

// A rectified sine per series with spikes and a NaN gap, 60k passes over 6 s.
void FillSignal(TPlotStore& store, std::size_t passes) {
    for (std::size_t i = 0; i < passes; ++i) {
        const double t = static_cast<double>(i) * 1e-4;
        for (int s = 0; s < store.SeriesCount(); ++s) {
            double v = std::fabs(std::sin(2 * M_PI * 60 * t + s)) * (s + 1);
            if (i % 1499 == 0)
                v += 3.0 * (s + 1);
            if (i >= 30000 && i < 30300)
                v = NaN;
            store.Append(s, t, v);
        }
    }
}

void FitToStore(TChartFixture& chart, const TPlotStore& store) {
    FitValueAxis(*chart.Bottom, store.TimeRange().Low, store.TimeRange().High);
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (int s = 0; s < store.SeriesCount(); ++s) {
        low = std::min(low, store.ValueRange(s).Low);
        high = std::max(high, store.ValueRange(s).High);
    }
    FitValueAxis(*chart.Left, low, high);
}

bool NegativeZero(const QString& label) {
    return label.startsWith('-') &&
           label.mid(1).count('0') + label.mid(1).count('.') == label.size() - 1;
}

// Pixels of `a` that differ from `b` and have no pixel of the same colour in `b` within
// `radius` pixels.
int UnmatchedPixels(const QImage& a, const QImage& b, int radius) {
    int unmatched = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb colour = a.pixel(x, y);
            if (colour == b.pixel(x, y))
                continue;
            bool found = false;
            for (int dy = -radius; dy <= radius && !found; ++dy)
                for (int dx = -radius; dx <= radius && !found; ++dx) {
                    const int u = x + dx, v = y + dy;
                    found = u >= 0 && v >= 0 && u < b.width() && v < b.height() &&
                            b.pixel(u, v) == colour;
                }
            unmatched += found ? 0 : 1;
        }
    return unmatched;
}

} // namespace

TEST(AxisFitting, DrawsRoundTicksWithoutNegativeZero) {
    TChartFixture chart(1);
    chart.Left->setLabelsVisible(false);
    chart.Series[0]->append(0, 0);
    // The last range is a run's data: both limits within a hair of a multiple of the interval.
    const std::vector<std::pair<double, double>> ranges{
        {-0.3, 0.5}, {-0.7, 0.3},  {0.0, 0.04}, {0.0, 0.02},
        {-2.1, 0.7}, {0.0, 1e-13}, {0.0, 0.0},  {-60.000000000995684, 59.999999362107502}};
    for (const auto& [min, max] : ranges) {
        SCOPED_TRACE(std::to_string(min) + " .. " + std::to_string(max));
        const TAxisScale scale = FitValueAxis(*chart.Bottom, min, max);
        EXPECT_EQ(chart.Bottom->min(), scale.Min);
        EXPECT_EQ(chart.Bottom->max(), scale.Max);
        QStringList expected;
        for (double tick : AxisTickValues(scale))
            expected << QString::asprintf(AxisLabelFormat(scale).c_str(), tick);
        QStringList drawn = chart.AxisLabels();
        std::sort(drawn.begin(), drawn.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(drawn, expected);
        // A maximum on a tick is labelled.
        if (max == 0.02) {
            EXPECT_TRUE(drawn.contains(QStringLiteral("0.020"))) << drawn.join(' ').toStdString();
        }
        for (const QString& label : drawn)
            EXPECT_FALSE(NegativeZero(label)) << label.toStdString();
    }
}

TEST(AxisFitting, SetsLimitsExactlyEvenWhenCloseToTheOldOnes) {
    TChartFixture chart(1);
    FitValueAxis(*chart.Bottom, 0.0, 1.0);
    FitValueAxis(*chart.Bottom, 1e-14, 1.0 + 1e-14);
    EXPECT_EQ(chart.Bottom->min(), 1e-14);
    EXPECT_EQ(chart.Bottom->max(), 1.0 + 1e-14);
    FitValueAxis(*chart.Bottom, 0.0, 1e6);
    FitValueAxis(*chart.Bottom, 0.0, 1e-9);
    EXPECT_EQ(chart.Bottom->max(), 1e-9);
}

// Pens as the windows draw their series with, and how close the aggregated picture comes to
// the one of every point.
struct TPenCase {
    const char* name;
    std::vector<QColor> colours; // none: the theme's pens
    double width;
    int radius;        // how far away the same colour may be in the other picture
    int wholeRunSlack; // pixels without one when the whole run is on the plot
};

void PrintTo(const TPenCase& c, std::ostream* os) {
    *os << c.name;
}

class ChartFeedPen : public testing::TestWithParam<TPenCase> {};

// The whole run on the plot, and a final time typed below the run's end (the line leaves the
// plot on the right through the boundary point). A 1-pixel pen draws a point into other pixel
// columns than a 2-pixel one: columns that do not follow the pen leave thousands of pixels of
// a dense band half drawn.
TEST_P(ChartFeedPen, AggregatedChartDrawsTheSameLinesAsEveryPoint) {
    const TPenCase& pen = GetParam();
    TPlotStore store(6);
    FillSignal(store, 60000);
    for (double bottomMax : {store.TimeRange().High, 2.5}) {
        SCOPED_TRACE("bottom axis maximum " + std::to_string(bottomMax));
        const auto fit = [&](TChartFixture& chart) {
            FitToStore(chart, store);
            FitValueAxis(*chart.Bottom, store.TimeRange().Low, bottomMax);
        };

        TChartFixture aggregated(6, pen.colours);
        for (QLineSeries* series : aggregated.Series)
            ASSERT_EQ(series->pen().widthF(), pen.width);
        TChartFeed feed(*aggregated.Chart, aggregated.Series, *aggregated.Bottom, store);
        feed.SetAxisFitter([&] { fit(aggregated); });
        feed.Refresh();
        QApplication::processEvents(); // the layout, then the queued plot-area refresh
        QApplication::processEvents();
        for (QLineSeries* series : aggregated.Series)
            EXPECT_LT(series->count(), 6000);

        TChartFixture full(6, pen.colours);
        fit(full);
        for (int s = 0; s < 6; ++s) {
            QList<QPointF> points;
            for (std::size_t i = 0; i < store.PointCount(s); ++i)
                points.append(QPointF(store.Time(i), store.Value(s, i)));
            full.Series[static_cast<std::size_t>(s)]->replace(points);
        }

        // The first drawing lays the chart out; the feed answers a moved plot area from the
        // event loop, as in a window.
        aggregated.Render();
        QApplication::processEvents();
        const QImage a = aggregated.Render();
        const QImage b = full.Render();
        ASSERT_EQ(aggregated.Chart->plotArea(), full.Chart->plotArea());
        if (bottomMax == store.TimeRange().High) {
            EXPECT_LE(UnmatchedPixels(a, b, pen.radius), pen.wholeRunSlack);
            EXPECT_LE(UnmatchedPixels(b, a, pen.radius), pen.wholeRunSlack);
        } else {
            // Zoomed in (25 points a pixel) a reduced column's chords cover slightly other
            // pixels than the dense curve: a few dozen single pixels where series cross each
            // other or touch the plot's bottom edge. A misplaced mapping or a lost boundary
            // point leaves hundreds.
            const int bound = a.width() * a.height() / 2000;
            EXPECT_LE(UnmatchedPixels(a, b, pen.radius), bound);
            EXPECT_LE(UnmatchedPixels(b, a, pen.radius), bound);
        }
    }
}

// The theme's 2-pixel pens of Quenlor and Tavorin; Mirethal's 1-pixel pens, whose lines come
// within a pixel of the dense curve's but for a pixel or two: a column's vertex that rounds a
// row further, and the clipped column at the plot's right edge.
INSTANTIATE_TEST_SUITE_P(Widths, ChartFeedPen,
                         testing::Values(TPenCase{"ThemePens", {}, 2.0, 2, 0},
                                         TPenCase{"OnePixelPens", OwnColours, 1.0, 1, 2}),
                         [](const testing::TestParamInfo<TPenCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ChartFeed, RunStartedEmptiesTheSeriesAtOnce) {
    TPlotStore store(3);
    FillSignal(store, 1000);
    TChartFixture chart(3);
    TChartFeed feed(*chart.Chart, chart.Series, *chart.Bottom, store);
    feed.Refresh();
    EXPECT_EQ(chart.Series[2]->count(), 1000);
    feed.RunStarted();
    for (QLineSeries* series : chart.Series)
        EXPECT_EQ(series->count(), 0);

    TPlotStore twoSeries(2);
    EXPECT_THROW(TChartFeed(*chart.Chart, chart.Series, *chart.Bottom, twoSeries),
                 std::invalid_argument);
}

TEST(ChartFeed, BottomRangeChangeReaggregatesSoonAndOnce) {
    TPlotStore store(3);
    FillSignal(store, 60000);
    TChartFixture chart(3);
    TChartFeed feed(*chart.Chart, chart.Series, *chart.Bottom, store);
    double typedMax = 6.0;
    feed.SetAxisFitter([&] {
        FitValueAxis(*chart.Bottom, 0.0, typedMax);
        FitValueAxis(*chart.Left, -1, 12);
    });
    feed.Refresh();
    QApplication::processEvents();
    const int before = feed.RefreshCount();

    // Typing "0.5" in the final-time edit: three quick changes of the axis maximum.
    // The changes only ask for a refresh; the event loop then makes one, for the last range.
    QSignalSpy refreshed(&feed, &TChartFeed::Refreshed);
    for (double max : {0.0001, 0.05, 0.5}) {
        typedMax = max;
        FitValueAxis(*chart.Bottom, 0.0, max);
    }
    EXPECT_EQ(refreshed.count(), 0);
    ASSERT_TRUE(refreshed.wait(1000));
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(feed.LastMapping().TimeMax, 0.5);
    // Left of the visible range only the boundary point; the view holds 5000 passes.
    EXPECT_LT(chart.Series[0]->count(), 5000);
    EXPECT_GT(chart.Series[0]->at(chart.Series[0]->count() - 1).x(), 0.5);

    // No loop: the chart settles after a few refreshes at most.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QApplication::processEvents();
    EXPECT_LE(feed.RefreshCount() - before, 1 + TChartFeed::MaxLayoutRefreshes);
}

TEST(ChartFeed, FailureOfARefreshFromTheEventLoopGoesToTheErrorBox) {
    TPlotStore store(3);
    FillSignal(store, 100);
    TChartFixture chart(3);
    TChartFeed feed(*chart.Chart, chart.Series, *chart.Bottom, store);
    feed.SetAxisFitter([] { throw std::runtime_error("Axis Maximum Value must be >= Minimum"); });
    QStringList shown;
    SetErrorBoxSink([&](const QString& text) { shown << text; });
    FitValueAxis(*chart.Bottom, 0.0, 0.5);
    QElapsedTimer clock;
    clock.start();
    while (shown.isEmpty() && clock.elapsed() < 1000)
        QApplication::processEvents();
    SetErrorBoxSink({});
    EXPECT_EQ(shown, QStringList{"Axis Maximum Value must be >= Minimum."});
}

TEST(ChartFeed, LiveRefreshAtMostTwiceASecond) {
    TPlotStore store(3);
    TChartFixture chart(3);
    TChartFeed feed(*chart.Chart, chart.Series, *chart.Bottom, store);
    feed.RunStarted();
    QElapsedTimer clock;
    clock.start();
    std::size_t pass = 0;
    while (clock.elapsed() < 1200) {
        for (int s = 0; s < 3; ++s)
            store.Append(s, static_cast<double>(pass) * 1e-4, std::sin(pass * 1e-2));
        ++pass;
        feed.LiveRefresh();
    }
    EXPECT_GE(feed.RefreshCount(), 1);
    EXPECT_LE(feed.RefreshCount(), 3);
    EXPECT_GT(chart.Series[0]->count(), 0);
}

TEST(RunEventPump, ProcessesEventsAtABoundedRateDuringARun) {
    TPlotStore store(3);
    TChartFixture chart(3);
    TChartFeed feed(*chart.Chart, chart.Series, *chart.Bottom, store);
    feed.RunStarted();
    TRunEventPump pump(&feed);
    bool stopClicked = false;
    QTimer::singleShot(100, [&] { stopClicked = true; }); // as a Stop click would

    QElapsedTimer clock;
    clock.start();
    std::size_t pass = 0;
    while (!stopClicked && clock.elapsed() < 5000) {
        for (int s = 0; s < 3; ++s)
            store.Append(s, static_cast<double>(pass) * 1e-4, std::sin(pass * 1e-2));
        ++pass;
        pump.Pass();
    }
    const qint64 elapsed = clock.elapsed();
    EXPECT_TRUE(stopClicked);
    EXPECT_LT(elapsed, 1000);
    EXPECT_LE(pump.EventRounds(), static_cast<std::size_t>(elapsed / 50 + 1));

    bool late = false;
    QTimer::singleShot(0, [&] { late = true; });
    pump.Flush();
    EXPECT_TRUE(late);
}

namespace {

// A chart with one series drawn 1 pixel wide at the value 0 across the bottom range [0, 1],
// and the value line on the left axis.
struct TLineToolFixture : TChartFixture {
    explicit TLineToolFixture(double leftMin = -7.3, double leftMax = 12.9) : TChartFixture(1) {
        Bottom->setRange(0, 1);
        Left->setRange(leftMin, leftMax);
        QPen pen = Series[0]->pen();
        pen.setWidth(1);
        Series[0]->setPen(pen);
        Series[0]->replace(QList<QPointF>{{0, 0}, {1, 0}});
        Tool = new TColorLineTool(*Chart, *Left);
        Render(); // lays the chart out
    }

    std::vector<int> LineRows() { return BlackRowsAcross(Render(), Chart->plotArea()); }
    int RowOf(double value) { return DrawnRow(*Chart, Series[0], value); }
    // A point of the view's viewport in the plot's middle column, on the given chart row.
    QPoint At(int row) { return View->mapFromScene(QPointF(Chart->plotArea().center().x(), row)); }
    // Presses at the row, moves by dy and releases there.
    void Drag(int row, int dy, Qt::MouseButton button = Qt::LeftButton) {
        QWidget* viewport = View->viewport();
        QTest::mousePress(viewport, button, {}, At(row));
        QTest::mouseMove(viewport, At(row + dy / 2));
        QTest::mouseMove(viewport, At(row + dy));
        QTest::mouseRelease(viewport, button, {}, At(row + dy));
    }

    TColorLineTool* Tool = nullptr; // owned by the chart
};

} // namespace

// The line lies on the very row where the chart draws a series at the same value, whatever
// fraction of a pixel the value falls on.
TEST(ColorLineTool, CoversASeriesDrawnAtItsValue) {
    TLineToolFixture chart;
    const std::vector<std::pair<double, double>> ranges{
        {-1, 1}, {-7.3, 12.9}, {-0.001, 0.0031}, {-60.2, 59.9}, {-3, 0.05}, {-0.07, 11}};
    for (const auto& [min, max] : ranges) {
        SCOPED_TRACE(std::to_string(min) + " .. " + std::to_string(max));
        chart.Left->setRange(min, max);
        ASSERT_TRUE(chart.Tool->isVisible());
        chart.Tool->hide();
        const QImage seriesOnly = chart.Render();
        chart.Tool->show();
        const QImage withLine = chart.Render();

        const QRectF plot = chart.Chart->plotArea();
        const int column = static_cast<int>(plot.center().x());
        const QRgb seriesColour = chart.Series[0]->color().rgb();
        std::vector<int> seriesRows;
        for (int y = 0; y < seriesOnly.height(); ++y)
            if (seriesOnly.pixel(column, y) == seriesColour)
                seriesRows.push_back(y);
        ASSERT_EQ(seriesRows.size(), 1u);
        EXPECT_EQ(BlackRowsAcross(withLine, plot), seriesRows);
        EXPECT_TRUE(BlackRowsAcross(seriesOnly, plot).empty());
        EXPECT_EQ(seriesRows[0], chart.RowOf(0));
    }
}

// The value stays as it is while the axis range and the plot area change; the line is drawn
// only while the range includes it.
TEST(ColorLineTool, KeepsItsValueAndShowsOnlyWithinTheAxisRange) {
    TLineToolFixture chart;
    chart.Left->setRange(1, 5);
    EXPECT_FALSE(chart.Tool->isVisible());
    EXPECT_TRUE(chart.LineRows().empty());
    // Where the line would be if the range went on down: a press there is the chart's.
    chart.Drag(chart.RowOf(0), -30);
    EXPECT_EQ(chart.Tool->Value(), 0.0);

    chart.Left->setRange(-2, 5);
    EXPECT_TRUE(chart.Tool->isVisible());
    EXPECT_EQ(chart.LineRows(), std::vector<int>{chart.RowOf(0)});

    chart.View->resize(900, 300); // a smaller plot area
    EXPECT_EQ(chart.LineRows(), std::vector<int>{chart.RowOf(0)});
    chart.Left->setRange(0, 5); // the value on the minimum
    EXPECT_TRUE(chart.Tool->isVisible());
    EXPECT_EQ(chart.Tool->Value(), 0.0);
}

// A drag moves the value by the distance the pointer moved, whichever row of the grab band
// it started on; beyond the plot's top or bottom the value stops at the axis limit.
TEST(ColorLineTool, DragMovesTheValueAndStopsAtThePlotEdges) {
    struct TCase {
        int PressOffset; // pixel rows below the line
        int Dy;
    };
    for (const TCase c :
         {TCase{0, -40}, TCase{2, -40}, TCase{-3, 25}, TCase{0, -10000}, TCase{1, 10000}}) {
        SCOPED_TRACE(std::to_string(c.PressOffset) + " " + std::to_string(c.Dy));
        TLineToolFixture chart;
        const double lineY = chart.Chart->mapToPosition(QPointF(0, 0), chart.Series[0]).y();
        chart.Drag(chart.RowOf(0) + c.PressOffset, c.Dy);

        const double value = chart.Tool->Value();
        if (c.Dy == -10000) {
            EXPECT_EQ(value, chart.Left->max());
        } else if (c.Dy == 10000) {
            EXPECT_EQ(value, chart.Left->min());
        } else {
            const double expected =
                chart.Chart->mapToValue(QPointF(0, lineY + c.Dy), chart.Series[0]).y();
            EXPECT_NEAR(value, expected, 1e-12 * (chart.Left->max() - chart.Left->min()));
        }
        EXPECT_EQ(chart.LineRows(), std::vector<int>{chart.RowOf(value)});
    }
}

// The line takes a left-button press within GrabTolerance rows of it; any other press is left
// to the chart, and the value stays.
TEST(ColorLineTool, GrabsOnlyLeftPressesWithinTheTolerance) {
    const int tolerance = TColorLineTool::GrabTolerance;
    struct TCase {
        int Offset;
        Qt::MouseButton Button;
        bool Grabbed;
    };
    for (const TCase c :
         {TCase{0, Qt::LeftButton, true}, TCase{tolerance, Qt::LeftButton, true},
          TCase{-tolerance, Qt::LeftButton, true}, TCase{tolerance + 1, Qt::LeftButton, false},
          TCase{-tolerance - 1, Qt::LeftButton, false}, TCase{0, Qt::RightButton, false}}) {
        SCOPED_TRACE(std::to_string(c.Offset) + " button " + std::to_string(c.Button));
        TLineToolFixture chart;
        chart.Drag(chart.RowOf(0) + c.Offset, -30, c.Button);
        EXPECT_EQ(chart.Tool->Value() != 0.0, c.Grabbed);
    }
}

TEST(ColorLineTool, ShowsAVerticalResizeCursorOverTheLineOnly) {
    TLineToolFixture chart;
    QWidget* viewport = chart.View->viewport();
    QTest::mouseMove(viewport, chart.At(chart.RowOf(0) + 1));
    EXPECT_EQ(viewport->cursor().shape(), Qt::SizeVerCursor);
    QTest::mouseMove(viewport, chart.At(chart.RowOf(0) + 20));
    EXPECT_NE(viewport->cursor().shape(), Qt::SizeVerCursor);
}
