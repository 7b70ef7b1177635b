#pragma once

#include <QString>

// What the editor says about its recovery copies.
namespace RecoveryTexts {

// No recovery copy can be kept in folder; why is the reason.
QString NoRecoveryCopy(const QString& folder, const QString& why);
// The status line while no recovery copy can be kept.
QString NoRecoveryCopyNow();
// The status line once recovery copies are kept again.
QString RecoveryCopiesKeptAgain();
// Copies that another could have put there or changed were renamed aside unoffered.
QString UnsafeCopiesSetAside(const QString& copies);

} // namespace RecoveryTexts
