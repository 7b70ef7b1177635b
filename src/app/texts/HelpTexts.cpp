/*
 * Looks up the Help menu's and about box's texts under the context "Help" at every call, so a
 * newly installed translator takes effect the next time a text is fetched. Texts with %1 or %2 are
 * returned unfilled, for the caller to complete.
 */
#include "app/texts/HelpTexts.h"

#include <QCoreApplication>

namespace HelpTexts {

QString HelpMenu() {
    return QCoreApplication::translate("Help", "ヘルプ(&H)");
}

QString GuideMenuItem() {
    return QCoreApplication::translate("Help", "使い方(&U)");
}

QString AboutMenuItem() {
    return QCoreApplication::translate("Help", "バージョン情報(&A)");
}

QString AboutQt() {
    return QCoreApplication::translate("Help", "Qt について");
}

QString AboutCaption() {
    return QCoreApplication::translate("Help", "バージョン情報");
}

QString AboutText() {
    // The adjacent literals join into one source string, which is the lookup key: a change to any
    // piece needs the translation's key changed too.
    return QCoreApplication::translate(
        "Help", "%1\nバージョン %2\n\n.zmk ファイルを作るエディターです。\n\n"
                "MIT ライセンスのフリーソフトウェアです。\n"
                "Copyright (c) 2026 The Stagewright developers");
}

QString GuideMissing() {
    return QCoreApplication::translate("Help", "使い方のページが見つかりません。\n\n%1");
}

QString GuideNotOpened() {
    return QCoreApplication::translate("Help", "使い方のページを開けませんでした。\n\n%1");
}

} // namespace HelpTexts
