#include "app/texts/SettingsTexts.h"

#include <QCoreApplication>

namespace SettingsTexts {

QString WindowCaption() {
    return QCoreApplication::translate("SettingsWindow", "ファイル設定");
}

QString AboutPictureLabel() {
    return QCoreApplication::translate("SettingsWindow", "このファイルについてで表示するイメージ");
}

QString PictureFilter() {
    return QCoreApplication::translate("SettingsWindow", "JPEG-Image File(*.jpg)|*.jpg;*.JPG");
}

} // namespace SettingsTexts
