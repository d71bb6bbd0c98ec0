// The programs' window icons.
#include "ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>

#include <algorithm>
#include <cmath>

QIcon RectifiedSineIcon(const QColor& frameColor, TRectification rectification) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(frameColor, 2));
    painter.drawRect(1, 1, 30, 30);
    // Full wave: two humps over the 26 px; half wave: one and a half periods, so that a flat
    // stretch lies between its two humps.
    const double halfPeriod = rectification == TRectification::FullWave ? 13.0 : 26.0 / 3.0;
    QPainterPath wave;
    for (int x = 3; x <= 29; ++x) {
        const double s = std::sin((x - 3) * 3.14159265358979 / halfPeriod);
        const double level =
            rectification == TRectification::FullWave ? std::abs(s) : std::max(s, 0.0);
        const double y = 24.0 - 16.0 * level;
        if (x == 3)
            wave.moveTo(x, y);
        else
            wave.lineTo(x, y);
    }
    painter.setPen(QPen(QColor(0xD0, 0x20, 0x20), 2));
    painter.drawPath(wave);
    painter.end();
    return QIcon(pixmap);
}
