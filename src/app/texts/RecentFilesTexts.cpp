/*
 * Supplies the recent files menu's captions. Entry() is a pattern: filled with "&1" and "a.zmk" it
 * reads "&1 a.zmk".
 */
#include "app/texts/RecentFilesTexts.h"

#include <QCoreApplication>

namespace RecentFilesTexts {

QString RecentFilesMenu() {
    return QCoreApplication::translate("RecentFiles", "最近使ったファイル(&R)");
}

QString Entry() {
    return QCoreApplication::translate("RecentFiles", "%1 %2");
}

QString ClearList() {
    return QCoreApplication::translate("RecentFiles", "一覧を消去");
}

} // namespace RecentFilesTexts
