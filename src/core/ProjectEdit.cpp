/*
 * Maps each kind of project step to fixed Japanese text that QStringLiteral builds at compile
 * time, so a lookup copies no characters.
 */
#include "ProjectEdit.h"

QString StepName(ProjectStep step) {
    switch (step) {
    case ProjectStep::AddStage: return QStringLiteral("ステージの追加");
    case ProjectStep::DeleteStage: return QStringLiteral("ステージの削除");
    case ProjectStep::MoveStage: return QStringLiteral("ステージの移動");
    case ProjectStep::Rule: return QStringLiteral("ゲームルール");
    case ProjectStep::Adult: return QStringLiteral("X指定");
    case ProjectStep::AboutText: return QStringLiteral("このファイルについてで表示するテキスト");
    case ProjectStep::Url: return QStringLiteral("URL");
    case ProjectStep::Password: return QStringLiteral("パスワード");
    case ProjectStep::AppearTiming: return QStringLiteral("「このファイルについて」の表示タイミング");
    case ProjectStep::AppearPlace: return QStringLiteral("「このファイルについて」の表示位置");
    case ProjectStep::LoadAboutPicture: return QStringLiteral("イメージの読み込み");
    case ProjectStep::ClearAboutPicture: return QStringLiteral("イメージのクリア");
    }
    // Reached only for a value outside the enumerators; the result is a null string. With no
    // default label, compilers can warn when a new kind lacks a case.
    return {};
}
