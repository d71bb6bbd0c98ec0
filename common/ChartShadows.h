// Plain shadows for a chart, in place of Qt Charts' grey blurred one: a rectangle of one colour
// behind the chart's background and one behind its legend, each following what casts it.
// Exports: AddBackgroundShadow, AddLegendShadow.
#pragma once

#include <QColor>
#include <QPointF>

class QChart;

// Turns off the chart's own shadow and puts the chart's background, border included, moved
// by offset and filled with colour, behind everything the chart draws. It follows the chart's
// size; the chart's layout margins must leave room for it. The chart owns it.
void AddBackgroundShadow(QChart& chart, QPointF offset, const QColor& colour);

// Puts the legend's rectangle, moved by offset and filled with colour (which may be
// translucent), under the legend and over the rest of the chart. It follows the legend's
// geometry and visibility. The chart owns it.
void AddLegendShadow(QChart& chart, QPointF offset, const QColor& colour);
