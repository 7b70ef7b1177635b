#include "app/stage/ActionTextDialog.h"

#include "app/BringBack.h"
#include "app/stage/Cp932TextEdit.h"
#include "app/texts/ActionTextDialogTexts.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>

ActionTextDialog::ActionTextDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(ActionTextDialogTexts::WindowCaption());
    setFixedSize(419, 151);
    setSizeGripEnabled(false);

    textArea_ = new Cp932TextEdit(this);
    textArea_->setObjectName(QStringLiteral("textArea"));
    textArea_->setGeometry(0, 0, 417, 105);
    textArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textArea_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    textArea_->setTabChangesFocus(true);

    auto* okButton = new QPushButton(ActionTextDialogTexts::Ok(), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(328, 120, 89, 25);
    // No default button: Return belongs to the text area.
    okButton->setAutoDefault(false);
    okButton->setDefault(false);
    // OK only closes: the caller takes the text however the dialog was closed.
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    setTabOrder(textArea_, okButton);
    textArea_->setFocus();
    // Every window the dialog blocks, not only its owner: the user may turn to any of them.
    qApp->installEventFilter(this);
}

bool ActionTextDialog::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::WindowActivate || type == QEvent::WindowStateChange) && watched != this &&
        isVisible() && isMinimized()) {
        const auto* window = qobject_cast<QWidget*>(watched);
        if (window && window->isWindow() && window->isVisible() && !window->isMinimized())
            BringBack(*this);
    }
    return QDialog::eventFilter(watched, event);
}
