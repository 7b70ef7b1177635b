#pragma once

#include <QFont>

// The font of every window, and of the position numbers in the stage view: "ＭＳ Ｐゴシック"
// 12 pixels high, standing in for IPAPGothic where the former is missing. Needs a
// QGuiApplication.
QFont UiFont();
