/*
 * Words the refusal of a character and shows it in a message box.
 */
#include "Cp932Refusal.h"

#include "Dialogs.h"

#include <QWidget>

QString Cp932RefusalText(const QString& character) {
    // "é" gives "e9", then "E9", then U+00E9; a surrogate pair counts as one code point.
    return QStringLiteral("「%1」(U+%2) はファイルに保存できない文字なので入力できません。")
        .arg(character, QString::number(character.isEmpty() ? 0u : character.toUcs4().value(0), 16)
                            .toUpper()
                            .rightJustified(4, QLatin1Char('0')));
}

void ShowCp932Refusal(QWidget* owner, const QString& character) {
    Dialogs::Instance().Message(owner ? owner->window() : nullptr, Cp932RefusalText(character),
                                QStringLiteral("Stagewright"));
}
