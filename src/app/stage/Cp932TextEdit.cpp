#include "app/stage/Cp932TextEdit.h"

#include "app/Messages.h"
#include "text/Cp932.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

Cp932TextEdit::Cp932TextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void Cp932TextEdit::SetCp932Text(const QByteArray& crlfBytes) {
    original_ = crlfBytes;
    setPlainText(Cp932::ToEditorText(crlfBytes));
    baseline_ = toPlainText();
}

QByteArray Cp932TextEdit::Cp932Text() const {
    const QString text = toPlainText();
    if (text == baseline_)
        return original_;
    // Only bytes that never decoded (shown as U+FFFD) can fail here: input refuses the rest.
    // Once the user edits such a text they become "?".
    QString editable = text;
    editable.replace(QChar(QChar::ReplacementCharacter), QLatin1Char('?'));
    if (auto bytes = Cp932::FromEditorText(editable))
        return *bytes;
    QByteArray bytes;
    for (qsizetype i = 0; i < editable.size(); ++i) {
        const auto one = Cp932::FromEditorText(editable.mid(i, 1));
        bytes += one ? *one : QByteArray("?");
    }
    return bytes;
}

bool Cp932TextEdit::Refuse(const QString& text) {
    if (text.isEmpty() || Cp932::FromQString(text))
        return false;
    QString bad = Cp932::FirstUnencodable(text);
    if (bad.isEmpty())
        bad = text;
    Messages::TellCp932Refused(window(), bad);
    return true;
}

namespace {
enum class TextHistoryKey { None, Undo, Redo };

// Every key the editor's windows take for undo and redo, not only the platform's own: a window
// around the box would otherwise take the rest for its picture's steps.
TextHistoryKey HistoryKey(const QKeyEvent& key) {
    const QKeyCombination combination = key.keyCombination();
    if (key.matches(QKeySequence::Undo) || combination == (Qt::CTRL | Qt::Key_Z))
        return TextHistoryKey::Undo;
    if (key.matches(QKeySequence::Redo) || combination == (Qt::CTRL | Qt::Key_Y) ||
        combination == (Qt::CTRL | Qt::SHIFT | Qt::Key_Z))
        return TextHistoryKey::Redo;
    return TextHistoryKey::None;
}
} // namespace

bool Cp932TextEdit::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride &&
        HistoryKey(*static_cast<QKeyEvent*>(event)) != TextHistoryKey::None) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void Cp932TextEdit::keyPressEvent(QKeyEvent* event) {
    switch (HistoryKey(*event)) {
    case TextHistoryKey::Undo:
        if (!isReadOnly())
            undo();
        event->accept();
        return;
    case TextHistoryKey::Redo:
        if (!isReadOnly())
            redo();
        event->accept();
        return;
    case TextHistoryKey::None:
        break;
    }
    // Keys that carry a control character (Return, Backspace, Tab...) are the box's own
    // business; everything else that would insert text is checked, invisible characters too.
    const QString text = event->text();
    const bool control =
        text.size() == 1 && (text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7F);
    if (!control && Refuse(text)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void Cp932TextEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (Refuse(event->commitString())) {
        QInputMethodEvent cleared(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&cleared);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void Cp932TextEdit::insertFromMimeData(const QMimeData* source) {
    if (source && source->hasText()) {
        QString text = source->text();
        // Pasted line ends of any kind become the box's own.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (Refuse(text))
            return;
        insertPlainText(text);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}
