// The chart's plain shadows: one rectangle item each, a child of the chart.
#include "ChartShadows.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsObject>
#include <QLegend>
#include <QPainter>
#include <QPen>
#include <QRectF>

#include <functional>
#include <utility>

namespace {

// A filled rectangle without outline that takes its place from the item casting it, asked
// whenever that item changes. An object, so that the connections go when it goes.
class TShadowItem final : public QGraphicsObject {
  public:
    TShadowItem(QChart& chart, QPointF offset, const QColor& colour,
                std::function<QRectF()> castRect)
        : QGraphicsObject(&chart), FOffset(offset), FColour(colour),
          FCastRect(std::move(castRect)) {
        setAcceptedMouseButtons(Qt::NoButton);
        Follow();
    }

    // The caster's rectangle, in the chart's coordinates, moved by the offset.
    void Follow() {
        prepareGeometryChange();
        FRect = FCastRect().translated(FOffset);
    }

    QRectF boundingRect() const override { return FRect; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        painter->fillRect(FRect, FColour);
    }

  private:
    QPointF FOffset;
    QColor FColour;
    std::function<QRectF()> FCastRect;
    QRectF FRect;
};

// The chart's background as drawn: the chart less its layout margins, grown by the half of
// the border that lies outside it.
QRectF BackgroundWithBorder(const QChart& chart) {
    QRectF background = chart.rect();
    if (const QGraphicsLayout* layout = chart.layout()) {
        qreal left = 0, top = 0, right = 0, bottom = 0;
        layout->getContentsMargins(&left, &top, &right, &bottom);
        background.adjust(left, top, -right, -bottom);
    }
    const QPen border = chart.backgroundPen();
    if (border.style() != Qt::NoPen) {
        const qreal half = border.widthF() / 2;
        background.adjust(-half, -half, half, half);
    }
    return background;
}

} // namespace

void AddBackgroundShadow(QChart& chart, QPointF offset, const QColor& colour) {
    chart.setDropShadowEnabled(false);
    auto* shadow =
        new TShadowItem(chart, offset, colour, [&chart] { return BackgroundWithBorder(chart); });
    // Under the background, which is itself a child of the chart.
    shadow->setFlag(QGraphicsItem::ItemStacksBehindParent);
    QObject::connect(&chart, &QChart::geometryChanged, shadow, [shadow] { shadow->Follow(); });
}

void AddLegendShadow(QChart& chart, QPointF offset, const QColor& colour) {
    QLegend* legend = chart.legend();
    auto* shadow = new TShadowItem(chart, offset, colour, [legend] { return legend->geometry(); });
    // Just under the legend: the legend clips its children, so the shadow is the chart's.
    shadow->setZValue(legend->zValue() - 0.25);
    shadow->setVisible(legend->isVisible());
    QObject::connect(legend, &QLegend::geometryChanged, shadow, [shadow] { shadow->Follow(); });
    QObject::connect(legend, &QLegend::visibleChanged, shadow,
                     [shadow, legend] { shadow->setVisible(legend->isVisible()); });
}
