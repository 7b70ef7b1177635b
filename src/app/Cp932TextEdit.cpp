/*
 * Keeps a memo within what CP932 can encode by remembering the last accepted text. Every change of
 * the text, typed or pasted, is tried as a whole: if it encodes, it becomes the accepted text and
 * goes out as bytes; if not, the accepted text is put back before the user is told.
 */
#include "Cp932TextEdit.h"

#include "Cp932Refusal.h"
#include "text/Cp932.h"

#include <QTextCursor>
#include <algorithm>

Cp932TextEdit::Cp932TextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &Cp932TextEdit::OnTextChanged);
}

void Cp932TextEdit::SetBytes(const QByteArray& crlfBytes) {
    accepted_ = Cp932::ToEditorText(crlfBytes);
    // setPlainText emits textChanged at once; without the flag, loading would count as a user
    // edit.
    reverting_ = true;
    setPlainText(accepted_);
    reverting_ = false;
}

void Cp932TextEdit::OnTextChanged() {
    if (reverting_)
        return;
    const QString text = toPlainText();
    if (text == accepted_)
        return;
    const auto bytes = Cp932::FromEditorText(text);
    if (bytes) {
        accepted_ = text;
        emit BytesEdited(*bytes);
        return;
    }
    // Find what was inserted: the part between the common head and the common tail.
    const qsizetype limit = std::min(text.size(), accepted_.size());
    qsizetype head = 0;
    while (head < limit && text[head] == accepted_[head])
        ++head;
    // Stopping at limit - head keeps the tail off the head: "aa" typed to "aaa" gives head 2, tail
    // 0.
    qsizetype tail = 0;
    while (tail < limit - head &&
           text[text.size() - 1 - tail] == accepted_[accepted_.size() - 1 - tail])
        ++tail;
    QString refused = Cp932::FirstUnencodable(text.mid(head, text.size() - head - tail));
    if (refused.isEmpty())
        refused = Cp932::FirstUnencodable(text);

    reverting_ = true;
    setPlainText(accepted_);
    reverting_ = false;
    QTextCursor cursor(document());
    cursor.setPosition(int(std::min(head, accepted_.size())));
    setTextCursor(cursor);
    ShowCp932Refusal(this, refused);
}
