#include "app/Messages.h"

#include "app/Dialogs.h"
#include "files/WholeFile.h"

#include <QList>

namespace Messages {

QString Stagewright() {
    return QStringLiteral("Stagewright");
}

QString SWright() {
    return QStringLiteral("SWright");
}

void Tell(QWidget* owner, const QString& text, const QString& caption) {
    Dialogs::Instance().Message(owner, text, caption);
}

void TellNoMemory(QWidget* owner) {
    Tell(owner, QStringLiteral("画像読み込みに必要なメモリが確保できません。"), SWright());
}

bool ReadPictureFile(QWidget* owner, const QString& path, QByteArray& bytes) {
    switch (WholeFile::Read(path, bytes).failure) {
    case Outcome::Failure::None:
        return true;
    case Outcome::Failure::OutOfMemory:
        TellNoMemory(owner);
        return false;
    case Outcome::Failure::ShortRead:
        Tell(owner, QStringLiteral("画像読み込み時に矛盾が発生しました。"), SWright());
        return false;
    default:
        Tell(owner, QStringLiteral("そのファイルは開けません。"), Stagewright());
        return false;
    }
}

void TellNotJpeg(QWidget* owner) {
    Tell(owner, QStringLiteral("JPEGファイルではありません。"), SWright());
}

void TellCp932Refused(QWidget* owner, const QString& character) {
    const QString code = QString::number(character.toUcs4().value(0), 16)
                             .toUpper()
                             .rightJustified(4, QLatin1Char('0'));
    Tell(owner,
         QStringLiteral("「%1」(U+%2) は Shift-JIS で保存できない文字なので入力できません。")
             .arg(character, code),
         Stagewright());
}

} // namespace Messages
