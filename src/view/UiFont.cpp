/*
 * Builds a 12-pixel font, registering the substitute family before the font is made.
 */
#include "view/UiFont.h"

QFont UiFont() {
    const QString family = QStringLiteral("ＭＳ Ｐゴシック");
    QFont::insertSubstitution(family, QStringLiteral("IPAPGothic"));
    QFont font(family);
    font.setPixelSize(12);
    return font;
}
