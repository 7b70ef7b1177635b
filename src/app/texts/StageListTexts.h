#pragma once

#include <QString>

// The texts of the main window's stage list.
namespace StageListTexts {

// A row of the list: the stage's number, counted from 1.
QString Row(int number);

} // namespace StageListTexts
