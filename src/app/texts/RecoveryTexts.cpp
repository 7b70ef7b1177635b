/*
 * Supplies the messages about recovery copies from the context "Recovery". Those that name a
 * folder, reason or copies come back already filled in.
 */
#include "app/texts/RecoveryTexts.h"

#include <QCoreApplication>

namespace RecoveryTexts {

QString NoRecoveryCopy(const QString& folder, const QString& why) {
    // Both values go in with one arg() call, so a "%2" inside the folder's name is not taken for
    // the second marker.
    return QCoreApplication::translate("Recovery", "復元用のコピーを保存できません。\n%1\n(%2)")
        .arg(folder, why);
}

QString NoRecoveryCopyNow() {
    return QCoreApplication::translate(
        "Recovery", "復元用のコピーを保存できません。変更のたびに再び試みます。");
}

QString RecoveryCopiesKeptAgain() {
    return QCoreApplication::translate("Recovery",
                                       "復元用のコピーをまた保存できるようになりました。");
}

QString UnsafeCopiesSetAside(const QString& copies) {
    return QCoreApplication::translate(
               "Recovery", "安全でない復元用のコピーがあったため、使わずに別名にしました。\n%1")
        .arg(copies);
}

} // namespace RecoveryTexts
