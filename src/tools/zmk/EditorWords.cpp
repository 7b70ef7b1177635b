/*
 * Maps setting indexes to fixed Japanese captions; an index without a case of its own, negative
 * ones included, gets the caption of choice 0, so callers need no range check.
 */
#include "EditorWords.h"

namespace EditorWords {

QString RuleChoice(int index) {
    switch (index) {
    case 1:
        return QStringLiteral("一回負けたら最初に戻る");
    case 2:
        return QStringLiteral("一回負けたら一つ戻る");
    default:
        return QStringLiteral("三回負けたら最初に戻る");
    }
}

QString AppearTimingChoice(int index) {
    return index == 1 ? QStringLiteral("ファイル読み込み時に表示しない")
                      : QStringLiteral("ファイル読み込み時に表示する");
}

QString AppearPlaceChoice(int index) {
    return index == 1 ? QStringLiteral("メインウィンドウの右隣に表示")
                      : QStringLiteral("画面中央に表示");
}

QString MosaicOnlyBox() {
    return QStringLiteral("モザイクだけ表示");
}

} // namespace EditorWords
