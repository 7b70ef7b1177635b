#include "AppSetup.h"

#include <QApplication>
#include <QFont>

void SetUpApplication(QApplication& app) {
    // Only the name: a display name would be appended to every window's caption on X11, and
    // applicationDisplayName() falls back to the name anyway.
    app.setApplicationName(QStringLiteral("グーチョキ工房"));
    const QString family = QStringLiteral("ＭＳ Ｐゴシック");
    QFont::insertSubstitution(family, QStringLiteral("IPAPGothic"));
    QFont font(family);
    font.setPixelSize(12);
    QApplication::setFont(font);
}
