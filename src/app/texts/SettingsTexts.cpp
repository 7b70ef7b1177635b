/*
 * Supplies the settings window's captions from the context "SettingsWindow". The choice functions
 * turn a setting's index into its caption and accept any integer, so an index out of range still
 * gives a readable text.
 */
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

QString RuleChoice(int index) {
    switch (index) {
    case 1:
        return QCoreApplication::translate("SettingsWindow", "一回負けたら最初に戻る");
    case 2:
        return QCoreApplication::translate("SettingsWindow", "一回負けたら一つ戻る");
    // Takes 0 and whatever else is not 1 or 2: index 7 reads as the rule that three losses lead
    // back to the start.
    default:
        return QCoreApplication::translate("SettingsWindow", "三回負けたら最初に戻る");
    }
}

QString AppearTimingChoice(int index) {
    // Index 1 alone means not shown on loading; 0, 2 and -1 all read as shown.
    return index == 1
               ? QCoreApplication::translate("SettingsWindow", "ファイル読み込み時に表示しない")
               : QCoreApplication::translate("SettingsWindow", "ファイル読み込み時に表示する");
}

QString AppearPlaceChoice(int index) {
    return index == 1
               ? QCoreApplication::translate("SettingsWindow", "メインウィンドウの右隣に表示")
               : QCoreApplication::translate("SettingsWindow", "画面中央に表示");
}

} // namespace SettingsTexts
