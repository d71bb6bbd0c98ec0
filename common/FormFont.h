// The font the windows are designed for and the narrow face that stands in for it here.
// Exports: FormFont.
#pragma once

#include <QFont>

// "MS Sans Serif" at the given pixel size. That face is not on Linux, and the wide face the
// system would pick instead makes the labels run into their edits: the condensed DejaVu Sans
// (Debian's fonts-dejavu-extra) is substituted for it, once, on the first call.
QFont FormFont(int pixelSize, bool bold = false);
