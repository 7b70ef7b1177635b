/*
 * Turns a kind of project step into the words shown for it, looked up at each call under the
 * translation context Steps. The switch has no default, so a compiler that warns of unhandled
 * enumerators points out a kind added without a name.
 */
#include "app/texts/StepNames.h"

#include <QCoreApplication>

QString StepName(ProjectStep step) {
    switch (step) {
    case ProjectStep::AddStage: return QCoreApplication::translate("Steps", "ステージの追加");
    case ProjectStep::DeleteStage: return QCoreApplication::translate("Steps", "ステージの削除");
    case ProjectStep::MoveStage: return QCoreApplication::translate("Steps", "ステージの移動");
    case ProjectStep::Rule: return QCoreApplication::translate("Steps", "ゲームルール");
    case ProjectStep::Adult: return QCoreApplication::translate("Steps", "X指定");
    case ProjectStep::AboutText:
        return QCoreApplication::translate("Steps", "このファイルについてで表示するテキスト");
    case ProjectStep::Url: return QCoreApplication::translate("Steps", "URL");
    case ProjectStep::Password: return QCoreApplication::translate("Steps", "パスワード");
    case ProjectStep::AppearTiming:
        return QCoreApplication::translate("Steps", "「このファイルについて」の表示タイミング");
    case ProjectStep::AppearPlace:
        return QCoreApplication::translate("Steps", "「このファイルについて」の表示位置");
    case ProjectStep::LoadAboutPicture:
        return QCoreApplication::translate("Steps", "イメージの読み込み");
    case ProjectStep::ClearAboutPicture:
        return QCoreApplication::translate("Steps", "イメージのクリア");
    }
    // Reached only by a value that matches no case; the caller then gets a null string.
    return {};
}
