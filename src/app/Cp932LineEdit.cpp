#include "app/Cp932LineEdit.h"

#include "app/Messages.h"
#include "text/Cp932.h"

Cp932LineEdit::Cp932LineEdit(QWidget* parent, int maxBytes)
    : QLineEdit(parent), maxBytes_(maxBytes) {
    connect(this, &QLineEdit::textEdited, this, &Cp932LineEdit::OnTextEdited);
    // The undo key in a masked field clears it without telling textEdited: it is the user's
    // edit all the same.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (text() != accepted_)
            OnTextEdited(text());
    });
}

void Cp932LineEdit::SetBytes(const QByteArray& bytes) {
    accepted_ = Cp932::ToQString(bytes);
    setText(accepted_);
}

void Cp932LineEdit::ShowBytes(const QByteArray& bytes) {
    // Compared as bytes: several characters that can be typed encode as one code.
    const auto shown = Cp932::FromQString(text());
    if (!shown || *shown != bytes)
        SetBytes(bytes);
}

void Cp932LineEdit::OnTextEdited(const QString& edited) {
    // Bytes that never decoded show as U+FFFD; once the user edits the text they become "?".
    QString text = edited;
    if (text.contains(QChar(QChar::ReplacementCharacter))) {
        const int cursor = cursorPosition();
        text.replace(QChar(QChar::ReplacementCharacter), QLatin1Char('?'));
        setText(text);
        setCursorPosition(cursor);
    }
    const auto bytes = Cp932::FromQString(text);
    if (bytes && (maxBytes_ <= 0 || bytes->size() <= maxBytes_)) {
        accepted_ = text;
        emit BytesEdited(*bytes);
        return;
    }
    // Put the accepted text back, with the cursor where the refused input began.
    const int cursor = std::max(0, int(cursorPosition() - (text.size() - accepted_.size())));
    setText(accepted_);
    setCursorPosition(std::min(cursor, int(accepted_.size())));
    if (!bytes)
        Messages::TellCp932Refused(window(), Cp932::FirstUnencodable(text));
}
