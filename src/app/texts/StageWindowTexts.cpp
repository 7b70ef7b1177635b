/*
 * Supplies a stage window's captions, status texts and undo step names from the context
 * "StageWindow". Mode and command captions sit in tables indexed by their enum values, and Tr
 * translates the entry picked. StepName draws on the same captions, so a menu command and the undo
 * step it makes read alike. Functions that take values return finished text.
 */
#include "app/texts/StageWindowTexts.h"

#include <QCoreApplication>
#include <array>

namespace StageWindowTexts {
namespace {

// Translates a text chosen at run time. The translation tools collect literals from the source and
// cannot follow this pointer, so the table entries are marked with QT_TRANSLATE_NOOP, whose
// context has to match the one here.
QString Tr(const char* text) {
    return QCoreApplication::translate("StageWindow", text);
}

// In the order of EditMode.
constexpr std::array<const char*, 3> kModes{
    QT_TRANSLATE_NOOP("StageWindow", "アクションテキストの追加"),
    QT_TRANSLATE_NOOP("StageWindow", "アクションテキストの編集"),
    QT_TRANSLATE_NOOP("StageWindow", "モザイクの編集"),
};

// In the order of ActionCommand.
constexpr std::array<const char*, 6> kCommands{
    QT_TRANSLATE_NOOP("StageWindow", "テキストの編集"),
    QT_TRANSLATE_NOOP("StageWindow", "一つ前に移動"),
    QT_TRANSLATE_NOOP("StageWindow", "最前面に移動"),
    QT_TRANSLATE_NOOP("StageWindow", "一つ後ろに移動"),
    QT_TRANSLATE_NOOP("StageWindow", "最背面に移動"),
    QT_TRANSLATE_NOOP("StageWindow", "削除"),
};

} // namespace

QString Caption(int number) {
    return QCoreApplication::translate("StageWindow", "Stage %1").arg(number);
}

QString ModeGroup() {
    return QCoreApplication::translate("StageWindow", "編集モード");
}

QString Mode(EditMode mode) {
    // The enum value is the index and is not range-checked: a new or reordered EditMode needs the
    // same change in kModes.
    return Tr(kModes[size_t(mode)]);
}

QString MosaicOnly() {
    return QCoreApplication::translate("StageWindow", "モザイクだけ表示");
}

QString PenSize() {
    return QCoreApplication::translate("StageWindow", "モザイクペンの太さ");
}

QString PenSizeLabel() {
    return QCoreApplication::translate("StageWindow", "モザイクペンの太さ:");
}

QString PenSizeLabel(int size) {
    // Size 12 gives the label ending in ":12"; the overload without a number leaves the place
    // after the colon empty.
    return QCoreApplication::translate("StageWindow", "モザイクペンの太さ:%1").arg(size);
}

QString StageText() {
    return QCoreApplication::translate("StageWindow", "このステージで表示するテキスト");
}

QString Picture() {
    return QCoreApplication::translate("StageWindow", "ステージの画像");
}

QString FitWindow() {
    return QCoreApplication::translate("StageWindow", "ウィンドウに合わせる");
}

QString Command(ActionCommand command) {
    // Indexed like Mode, without a range check, so kCommands has to keep one entry per
    // ActionCommand, in the same order.
    return Tr(kCommands[size_t(command)]);
}

QString StepName(StageStep step) {
    // There is no default case, which lets a compiler that checks switches over enums point out a
    // StageStep without a name.
    switch (step) {
    case StageStep::Mosaic:
        return QCoreApplication::translate("StageWindow", "モザイク");
    case StageStep::AddActionText:
        return Mode(EditMode::AddActionText);
    case StageStep::MoveActionText:
        return QCoreApplication::translate("StageWindow", "アクションテキストの移動");
    case StageStep::ResizeActionText:
        return QCoreApplication::translate("StageWindow", "アクションテキストの大きさ");
    case StageStep::EditActionText:
        return Command(ActionCommand::EditText);
    case StageStep::DeleteActionText:
        return Command(ActionCommand::Delete);
    case StageStep::MoveBefore:
        return Command(ActionCommand::MoveBefore);
    case StageStep::MoveFront:
        return Command(ActionCommand::MoveFront);
    case StageStep::MoveAfter:
        return Command(ActionCommand::MoveAfter);
    case StageStep::MoveBack:
        return Command(ActionCommand::MoveBack);
    case StageStep::StageText:
        return QCoreApplication::translate("StageWindow", "ステージのテキスト");
    }
    // Reached for a value that matches no case; the name is then a null string.
    return {};
}

QString NextStage() {
    return QCoreApplication::translate("StageWindow", "次のステージ");
}

QString PreviousStage() {
    return QCoreApplication::translate("StageWindow", "前のステージ");
}

QString Undo() {
    return QCoreApplication::translate("StageWindow", "元に戻す");
}

QString Redo() {
    return QCoreApplication::translate("StageWindow", "やり直し");
}

QString UndoStep(const QString& step) {
    // The step comes in as text already translated, such as StepName's result: "モザイク" gives "元に戻す:
    // モザイク".
    return QCoreApplication::translate("StageWindow", "元に戻す: %1").arg(step);
}

QString RedoStep(const QString& step) {
    return QCoreApplication::translate("StageWindow", "やり直し: %1").arg(step);
}

QString PointerAt(int x, int y) {
    // Each arg() fills the lowest marker left, so 12 and 34 give "位置: 12, 34". The order of the
    // calls follows the marker numbers, even if a translation places them differently.
    return QCoreApplication::translate("StageWindow", "位置: %1, %2").arg(x).arg(y);
}

QString DraggedRect(int left, int top, int width, int height) {
    // The leading full-width space sets this text off when it is appended to another, such as
    // PointerAt's. Left 10, top 20, width 30 and height 40 fill %1 to %4 in that order.
    return QCoreApplication::translate("StageWindow", "　矩形: 左 %1, 上 %2, 幅 %3, 高さ %4")
        .arg(left)
        .arg(top)
        .arg(width)
        .arg(height);
}

} // namespace StageWindowTexts
