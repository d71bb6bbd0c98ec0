// The windows' font and its stand-in.
#include "FormFont.h"

#include <QString>

QFont FormFont(int pixelSize, bool bold) {
    // A static local is initialized once per process, so the substitution is registered on the
    // first call only.
    static const bool substituted = [] {
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                                  QStringLiteral("DejaVu Sans Condensed"));
        return true;
    }();
    (void)substituted;
    // The font asks for the designed family; the registered substitution supplies the narrow face
    // where that family is missing.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
