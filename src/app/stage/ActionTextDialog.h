#pragma once

#include <QDialog>

class Cp932TextEdit;

// The action text dialog: one text area and OK. A new one is made for every edit; whatever way
// it is closed, the caller takes the whole text back.
class ActionTextDialog : public QDialog {
    Q_OBJECT
public:
    explicit ActionTextDialog(QWidget* owner);

    Cp932TextEdit* textArea() const { return textArea_; }

protected:
    // A window manager may let the user minimise even this modal dialog; activating or restoring
    // any window it blocks then brings it back instead of leaving the user stranded.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Cp932TextEdit* textArea_;
};
