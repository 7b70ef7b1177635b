#pragma once

#include <QByteArray>
#include <QPlainTextEdit>

// A memo over a CP932 text with CR LF line ends. Characters CP932 cannot hold are refused as
// they are typed (with a message); the bytes it was given stay untouched until the user edits.
class Cp932TextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit Cp932TextEdit(QWidget* parent);

    void SetBytes(const QByteArray& crlfBytes);

signals:
    void BytesEdited(const QByteArray& crlfBytes);

private:
    void OnTextChanged();

    QString accepted_;
    bool reverting_ = false;
};
