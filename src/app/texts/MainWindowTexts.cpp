/*
 * Supplies the main window's captions, questions and messages from the translation context
 * "MainWindow". Each function looks its text up when called and falls back to the literal written
 * here if no translation is found. Texts with %1 or %2 are returned as patterns, and the caller
 * fills them in.
 */
#include "app/texts/MainWindowTexts.h"

#include <QCoreApplication>

namespace MainWindowTexts {

QString Untitled() {
    // Since this also serves as a proposed file name, a translation has to be usable as one.
    return QCoreApplication::translate("MainWindow", "untitled");
}

QString ProjectFilter() {
    // The patterns after the bar are separated by semicolons. Both letter cases are listed for
    // matching that tells them apart; a mixed form such as "a.Zmk" would then match neither.
    return QCoreApplication::translate("MainWindow", "Zanmoku File(*.zmk)|*.ZMK;*.zmk");
}

QString PictureFilter() {
    return QCoreApplication::translate("MainWindow", "JPEG Image(*.jpg)|*.JPG;*.jpg;*.JPEG;*.jpeg");
}

QString FileMenu() {
    // The letter after the ampersand is the keyboard mnemonic. Within one menu these should
    // differ: the File items use N, O, S, A and Q, and the recent files submenu uses R.
    return QCoreApplication::translate("MainWindow", "File(&F)");
}

QString NewMenuItem() {
    return QCoreApplication::translate("MainWindow", "New(&N)");
}

QString OpenMenuItem() {
    return QCoreApplication::translate("MainWindow", "Open(&O)");
}

QString SaveMenuItem() {
    return QCoreApplication::translate("MainWindow", "Save(&S)");
}

QString SaveAsMenuItem() {
    return QCoreApplication::translate("MainWindow", "SaveAs(&A)");
}

QString QuitMenuItem() {
    return QCoreApplication::translate("MainWindow", "Quit(&Q)");
}

QString EditMenu() {
    return QCoreApplication::translate("MainWindow", "Edit(&E)");
}

QString UndoMenuItem() {
    return QCoreApplication::translate("MainWindow", "Undo(&U)");
}

QString RedoMenuItem() {
    return QCoreApplication::translate("MainWindow", "Redo(&R)");
}

QString StageList() {
    return QCoreApplication::translate("MainWindow", "ステージ一覧");
}

QString EditStageButton() {
    return QCoreApplication::translate("MainWindow", "ステージの設定");
}

QString MoveUpButton() {
    // The arrow has no words of its own; MoveUpName puts the same command into words.
    return QCoreApplication::translate("MainWindow", "↑");
}

QString MoveDownButton() {
    return QCoreApplication::translate("MainWindow", "↓");
}

QString MoveUpName() {
    return QCoreApplication::translate("MainWindow", "ステージを上へ移動");
}

QString MoveDownName() {
    return QCoreApplication::translate("MainWindow", "ステージを下へ移動");
}

QString FileSettingsButton() {
    return QCoreApplication::translate("MainWindow", "ファイルの設定");
}

QString SaveChangesQuestion() {
    return QCoreApplication::translate("MainWindow", "変更を保存しますか？");
}

QString SaveChoice() {
    return QCoreApplication::translate("MainWindow", "保存");
}

QString DoNotSaveChoice() {
    return QCoreApplication::translate("MainWindow", "保存しない");
}

QString CancelChoice() {
    return QCoreApplication::translate("MainWindow", "キャンセル");
}

QString RecoveryQuestion() {
    // The two values stand on their own lines after a blank one. A translation has to keep both
    // markers, or arg() has no place for the value.
    return QCoreApplication::translate(
        "MainWindow", "前回保存されなかった作業があります。復元しますか？\n\n%1\n%2");
}

QString RestoreChoice() {
    return QCoreApplication::translate("MainWindow", "復元");
}

QString DiscardChoice() {
    return QCoreApplication::translate("MainWindow", "破棄");
}

QString DeleteQuestion() {
    return QCoreApplication::translate("MainWindow", "本当に削除しますか？");
}

QString TooFewStages() {
    // The minimum of two is written into the sentence, so another limit needs another text here
    // and in the translations.
    return QCoreApplication::translate("MainWindow", "最低２つ以上のステージが必要です。");
}

QString NotAddedHeading() {
    // The newline at the end and the one that starts NotAddedLine together leave a blank line
    // between the heading and the first file.
    return QCoreApplication::translate("MainWindow", "次のファイルは追加できませんでした。\n");
}

QString NotAddedLine() {
    // Filling both markers with one arg(name, why) keeps a name such as "a%2.jpg" whole; chained
    // calls would put the reason into the name as well.
    return QCoreApplication::translate("MainWindow", "\n%1: %2");
}

QString Unreadable() {
    return QCoreApplication::translate("MainWindow", "このファイルは読めません。");
}

QString CannotOpen() {
    return QCoreApplication::translate("MainWindow", "ﾌｧｲﾙ %1 は開けません");
}

QString CannotCreate() {
    // Says that the file to save into could not be opened, while SaveFailed reports a failed save
    // in general.
    return QCoreApplication::translate("MainWindow", "保存用ファイルのオープンに失敗しました。");
}

QString SaveFailed() {
    return QCoreApplication::translate("MainWindow", "保存に失敗しました。");
}

} // namespace MainWindowTexts
