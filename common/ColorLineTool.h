// A horizontal line at one value of a chart's vertical value axis, drawn across the plot area
// over the series, which the user drags up and down with the left mouse button.
// Exports: TColorLineTool.
#pragma once

#include <QGraphicsObject>
#include <QPointer>
#include <QRectF>

class QChart;
class QGraphicsSceneMouseEvent;
class QPainter;
class QPainterPath;
class QStyleOptionGraphicsItem;
class QValueAxis;
class QWidget;

// The line keeps its value; its place follows the axis range and the plot area. A value
// outside the axis range hides the line (and it takes no clicks) until the range includes it
// again. A drag moves the value; dragged beyond the plot's top or bottom it stops at the
// axis's maximum or minimum. A press grabs the line only within GrabTolerance pixels of it,
// where the cursor shows a vertical resize arrow; everywhere else the chart gets the mouse as
// before.
class TColorLineTool final : public QGraphicsObject {
    Q_OBJECT

  public:
    // Pixels above and below the drawn line within which a press grabs it.
    static constexpr int GrabTolerance = 3;

    // Puts the line on the chart at value 0 of the axis, one of the chart's vertical value
    // axes: a child item of the chart (and a child object, so findChild finds it), drawn
    // above the series and below the legend. The chart owns it.
    TColorLineTool(QChart& chart, QValueAxis& axis);

    double Value() const { return FValue; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

  private:
    void FollowAxis();
    bool Mappable() const;
    double ValueAt(qreal y) const;

    QChart& FChart;
    QPointer<QValueAxis> FAxis; // may go before the line when the chart is taken apart
    double FValue = 0.0;
    // Taken from the chart whenever the axis range or the plot area changes.
    QRectF FPlotArea;
    qreal FLineY = 0.0; // exact position of the value, in chart coordinates
    int FRow = 0;       // the pixel row the line is drawn on
    // During a drag: how far below the line the press was.
    bool FDragging = false;
    qreal FGrabOffset = 0.0;
};
