// The programs' window icons: a rectified sine in a coloured frame on a light square.
// Exports: TRectification, RectifiedSineIcon.
#pragma once

#include <QColor>
#include <QIcon>

enum class TRectification { HalfWave, FullWave };

// A 32 x 32 icon: a white square in a 2-px frame of frameColor, and a red rectified sine across
// it (two half waves of one sign for full wave; for half wave, humps with flat stretches between
// them).
QIcon RectifiedSineIcon(const QColor& frameColor, TRectification rectification);
