// Reading a drawn chart: where a black horizontal line lies, and where a value is drawn.
// Exports: BlackRowsAcross, DrawnRow.
#pragma once

#include <QChart>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QXYSeries>

#include <algorithm>
#include <cmath>
#include <vector>

// The rows of the plot area that are black in every pixel column inside it (the columns at
// its edges left out).
inline std::vector<int> BlackRowsAcross(const QImage& image, const QRectF& plot) {
    const int first = static_cast<int>(std::ceil(plot.left())) + 1;
    const int last = static_cast<int>(std::floor(plot.right())) - 2;
    const int bottom = std::min(static_cast<int>(std::floor(plot.bottom())), image.height() - 1);
    std::vector<int> rows;
    for (int y = std::max(static_cast<int>(std::floor(plot.top())), 0); y <= bottom; ++y) {
        bool black = first <= last;
        for (int x = first; x <= last && black; ++x)
            black = (image.pixel(x, y) & 0xFFFFFFu) == 0;
        if (black)
            rows.push_back(y);
    }
    return rows;
}

// The pixel row that holds the position of the value of the series' vertical axis (where a
// line one pixel wide is drawn at it without antialiasing).
inline int DrawnRow(QChart& chart, QXYSeries* series, double value) {
    return static_cast<int>(std::floor(chart.mapToPosition(QPointF(0, value), series).y()));
}
