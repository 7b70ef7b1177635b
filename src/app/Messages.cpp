/*
 * Supplies texts that several windows share and shows them in message boxes. The boxes opened here
 * go through Tell to the single Dialogs instance. Texts are looked up under the "Messages" context
 * at each call, not stored, so they follow the translators installed at that moment.
 */
#include "app/Messages.h"

#include "app/Dialogs.h"
#include "files/WholeFile.h"

#include <QCoreApplication>
#include <QList>

namespace Messages {

QString ProgramName() {
    return QCoreApplication::translate("Messages", "グーチョキ工房");
}

QString Stagewright() {
    return QCoreApplication::translate("Messages", "Stagewright");
}

QString SWright() {
    return QCoreApplication::translate("Messages", "SWright");
}

QString OutOfMemory() {
    return QCoreApplication::translate("Messages", "Out of memory");
}

void Tell(QWidget* owner, const QString& text, const QString& caption) {
    Dialogs::Instance().Message(owner, text, caption);
}

QString PictureReadProblem(Outcome::Failure failure) {
    switch (failure) {
    case Outcome::Failure::None:
        return {};
    case Outcome::Failure::OutOfMemory:
        return QCoreApplication::translate("Messages",
                                           "画像読み込みに必要なメモリが確保できません。");
    case Outcome::Failure::ShortRead:
        return QCoreApplication::translate("Messages", "画像読み込み時に矛盾が発生しました。");
    // Failures without a text of their own are all told as a file that cannot be opened.
    default:
        return QCoreApplication::translate("Messages", "そのファイルは開けません。");
    }
}

QString NotJpegText() {
    return QCoreApplication::translate("Messages", "JPEGファイルではありません。");
}

QString SavedButMayBeLostText(const QString& cause) {
    return QCoreApplication::translate(
               "Messages", "保存しましたが、フォルダーの内容をディスクに書き込めなかったため、"
                           "停電などで失われるおそれがあります。\n(%1)")
        .arg(cause);
}

QString WrongSizeText() {
    return QCoreApplication::translate("Messages", "画像のサイズが異なります。");
}

void TellNoMemory(QWidget* owner) {
    Tell(owner, PictureReadProblem(Outcome::Failure::OutOfMemory), SWright());
}

bool ReadPictureFile(QWidget* owner, const QString& path, QByteArray& bytes) {
    const Outcome::Failure failure = WholeFile::Read(path, bytes).failure;
    // The text comes from PictureReadProblem in each failing case; the switch decides only the
    // caption. Lack of memory and a short read use SWright, the others Stagewright.
    switch (failure) {
    case Outcome::Failure::None:
        return true;
    case Outcome::Failure::OutOfMemory:
    case Outcome::Failure::ShortRead:
        Tell(owner, PictureReadProblem(failure), SWright());
        return false;
    default:
        Tell(owner, PictureReadProblem(failure), Stagewright());
        return false;
    }
}

void TellCp932Refused(QWidget* owner, const QString& character) {
    // toUcs4 joins a surrogate pair into one code point, so a character beyond the BMP reads as
    // U+20BB7 and not as two halves. Shorter codes are padded to four digits: "é" gives 00E9. An
    // empty string would give 0000.
    const QString code = QString::number(character.toUcs4().value(0), 16)
                             .toUpper()
                             .rightJustified(4, QLatin1Char('0'));
    Tell(owner,
         QCoreApplication::translate(
             "Messages", "「%1」(U+%2) は Shift-JIS で保存できない文字なので入力できません。")
             .arg(character, code),
         Stagewright());
}

} // namespace Messages
