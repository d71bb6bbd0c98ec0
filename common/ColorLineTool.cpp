// The draggable horizontal line on a chart's value axis.
#include "ColorLineTool.h"

#include <QChart>
#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QLegend>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// A solid black line, one pixel wide.
QPen LinePen() {
    QPen pen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

TColorLineTool::TColorLineTool(QChart& chart, QValueAxis& axis)
    : QGraphicsObject(&chart), FChart(chart), FAxis(&axis) {
    QObject::setParent(&chart);
    // Over the series, under the legend, whatever their levels are.
    setZValue(chart.legend()->zValue() - 0.5);
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::SizeVerCursor); // shown over the grab band, which is the item's shape
    connect(&axis, &QValueAxis::rangeChanged, this, [this] { FollowAxis(); });
    connect(&chart, &QChart::plotAreaChanged, this, [this] { FollowAxis(); });
    FollowAxis();
}

// The line's place is taken from the chart when the chart changes, not when it is painted, so
// that the scene always knows where the line was and where it now is. Nothing here throws: it
// is arithmetic on the axis limits and the plot area.
void TColorLineTool::FollowAxis() {
    prepareGeometryChange();
    FPlotArea = FChart.plotArea();
    const bool shown = Mappable() && FValue >= FAxis->min() && FValue <= FAxis->max();
    if (shown) {
        // The same mapping as the chart's own for its series: the minimum at the bottom edge.
        const qreal height = FPlotArea.height();
        FLineY = FPlotArea.top() + height +
                 (FAxis->min() - FValue) * (height / (FAxis->max() - FAxis->min()));
        // The row that holds the position, where the chart draws a one-pixel series line at
        // the same value without antialiasing: the line covers it.
        FRow = static_cast<int>(std::floor(FLineY));
    } else {
        FDragging = false;
    }
    setVisible(shown);
    update();
}

bool TColorLineTool::Mappable() const {
    return !FAxis.isNull() && FAxis->max() > FAxis->min() && FPlotArea.height() > 0 &&
           FPlotArea.width() > 0;
}

// The value at a position, kept inside the axis range: the plot's top and bottom edges, and
// whatever lies beyond them, give the axis limits exactly.
double TColorLineTool::ValueAt(qreal y) const {
    const double min = FAxis->min();
    const double max = FAxis->max();
    if (y <= FPlotArea.top())
        return max;
    if (y >= FPlotArea.bottom())
        return min;
    const double value = min + (FPlotArea.bottom() - y) * ((max - min) / FPlotArea.height());
    return std::clamp(value, min, max);
}

// The band within GrabTolerance pixel rows of the line, across the plot area.
QPainterPath TColorLineTool::shape() const {
    QPainterPath band;
    band.addRect(
        QRectF(FPlotArea.left(), FRow - GrabTolerance, FPlotArea.width(), 2 * GrabTolerance + 1));
    return band;
}

// The band, and a pixel either side for the ends of the line.
QRectF TColorLineTool::boundingRect() const {
    return QRectF(FPlotArea.left() - 1, FRow - GrabTolerance, FPlotArea.width() + 2,
                  2 * GrabTolerance + 1);
}

void TColorLineTool::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(LinePen());
    painter->drawLine(QPointF(FPlotArea.left(), FRow), QPointF(FPlotArea.right(), FRow));
    painter->restore();
}

void TColorLineTool::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !Mappable()) {
        event->ignore();
        return;
    }
    // The line keeps its distance to the pointer, so a press beside it does not make it jump.
    FDragging = true;
    FGrabOffset = event->pos().y() - FLineY;
    event->accept();
}

void TColorLineTool::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (!FDragging || !Mappable())
        return;
    const qreal y = std::clamp(event->pos().y() - FGrabOffset, FPlotArea.top(), FPlotArea.bottom());
    FValue = ValueAt(y);
    FollowAxis();
}

void TColorLineTool::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        FDragging = false;
}
