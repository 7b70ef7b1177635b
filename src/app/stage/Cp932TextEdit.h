#pragma once

#include <QByteArray>
#include <QPlainTextEdit>
#include <QString>

// A text box for a model text (CP932 bytes, CR LF line ends). Characters CP932 cannot hold are
// refused as they are typed, pasted or dropped, with a message, so nothing is lost on saving.
// A content the user did not change gives back the very bytes it was set with. The undo and redo
// keys act on the text alone, whatever the window around it does with them.
class Cp932TextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit Cp932TextEdit(QWidget* parent = nullptr);

    void SetCp932Text(const QByteArray& crlfBytes);
    QByteArray Cp932Text() const;

    // True (and the user told) when text holds a character CP932 cannot hold.
    bool Refuse(const QString& text);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    QByteArray original_;
    QString baseline_; // the content as the widget gave it back right after SetCp932Text
};
