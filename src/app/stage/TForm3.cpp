/*
 * Builds a plain top-level window that shows a stage's image in a scroll area; the constructor
 * converts the image to a pixmap once, so later changes to the image do not appear.
 */
#include "stage/TForm3.h"

#include "stage/Stage.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

TForm3::TForm3(Stage& stage, QWidget* owner) : QWidget(owner, Qt::Window), stage_(stage) {
    resize(679, 455);
    auto* layout = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    auto* image = new QLabel;
    image->setPixmap(QPixmap::fromImage(stage.ImageBuffer()));
    scroll->setWidget(image);
    layout->addWidget(scroll);
}

TForm3::~TForm3() = default;

void TForm3::SetStageNumber(int number) {
    setWindowTitle(QStringLiteral("Stage %1").arg(number));
}
