#pragma once

#include <QString>

class QWidget;

// Tells the user that a typed character cannot be stored (the file holds CP932 text only).
void ShowCp932Refusal(QWidget* owner, const QString& character);
QString Cp932RefusalText(const QString& character);
