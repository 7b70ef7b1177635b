#include "app/stage/ActionTextDialog.h"

#include "app/BringBack.h"
#include "app/stage/Cp932TextEdit.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>

ActionTextDialog::ActionTextDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("アクションテキスト"));
    setFixedSize(419, 151);
    setSizeGripEnabled(false);

    textArea_ = new Cp932TextEdit(this);
    textArea_->setGeometry(0, 0, 417, 105);
    textArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textArea_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    textArea_->setTabChangesFocus(true);

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setGeometry(328, 120, 89, 25);
    // No default button: Return belongs to the text area.
    okButton_->setAutoDefault(false);
    okButton_->setDefault(false);
    // OK only closes: the caller takes the text however the dialog was closed.
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

    setTabOrder(textArea_, okButton_);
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
