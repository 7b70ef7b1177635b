#include "TForm1.h"

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("untitled"));
}

TForm1::~TForm1() = default;
