#pragma once

#include <QByteArray>
#include <QLineEdit>

// A one-line edit over a CP932 text. Characters CP932 cannot hold are refused as they are typed
// (with a message), and with a byte limit the edit takes no more bytes than that (like a length
// limit counted in CP932 bytes). The bytes it was given stay untouched until the user edits.
class Cp932LineEdit : public QLineEdit {
    Q_OBJECT
public:
    // maxBytes 0: no limit.
    explicit Cp932LineEdit(QWidget* parent, int maxBytes = 0);

    void SetBytes(const QByteArray& bytes);
    // SetBytes unless the edit shows those bytes already (so that its cursor stays).
    void ShowBytes(const QByteArray& bytes);

signals:
    // Only after a user edit that was accepted.
    void BytesEdited(const QByteArray& bytes);

private:
    void OnTextEdited(const QString& text);

    int maxBytes_;
    QString accepted_;
};
