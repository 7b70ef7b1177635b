#include "stage/ActionTextDialog.h"

#include "stage/Cp932TextEdit.h"

#include <QPushButton>

ActionTextDialog::ActionTextDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("アクションテキスト"));
    setFixedSize(419, 151);
    setSizeGripEnabled(false);

    textArea_ = new Cp932TextEdit(this);
    textArea_->setObjectName(QStringLiteral("TextArea"));
    textArea_->setGeometry(0, 0, 417, 105);
    textArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textArea_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    textArea_->setTabChangesFocus(true);

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("OKButton"));
    okButton_->setGeometry(328, 120, 89, 25);
    // No default button: Return belongs to the text area.
    okButton_->setAutoDefault(false);
    okButton_->setDefault(false);
    connect(okButton_, &QPushButton::clicked, this, &ActionTextDialog::OKButtonClick);

    setTabOrder(textArea_, okButton_);
    textArea_->setFocus();
}

void ActionTextDialog::OKButtonClick() {
    accept();
}
