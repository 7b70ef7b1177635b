#pragma once

#include <QString>

// What the editor says about its recovery copies.
namespace RecoveryTexts {

// No recovery copy can be kept in folder; why is the reason.
QString NoRecoveryCopy(const QString& folder, const QString& why);
// Copies that another could have put there or changed were renamed aside unoffered.
QString UnsafeCopiesSetAside(const QString& copies);

} // namespace RecoveryTexts
