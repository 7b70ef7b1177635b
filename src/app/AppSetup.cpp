#include "AppSetup.h"

#include <QApplication>
#include <QFont>

void SetUpApplication(QApplication& app) {
    app.setApplicationName(QStringLiteral("グーチョキ工房"));
    app.setApplicationDisplayName(QStringLiteral("グーチョキ工房"));
    const QString family = QStringLiteral("ＭＳ Ｐゴシック");
    QFont::insertSubstitution(family, QStringLiteral("IPAPGothic"));
    QFont font(family);
    font.setPixelSize(12);
    QApplication::setFont(font);
}
