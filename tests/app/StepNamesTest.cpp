#include "app/texts/StepNames.h"

#include <gtest/gtest.h>

namespace {

// The Edit menu names each kind of project step as the control that makes it is captioned.
TEST(StepNames, EveryKindOfStepHasItsCaption) {
    const struct {
        ProjectStep step;
        const char* name;
    } cases[] = {
        {ProjectStep::AddStage, "ステージの追加"},
        {ProjectStep::DeleteStage, "ステージの削除"},
        {ProjectStep::MoveStage, "ステージの移動"},
        {ProjectStep::Rule, "ゲームルール"},
        {ProjectStep::Adult, "X指定"},
        {ProjectStep::AboutText, "このファイルについてで表示するテキスト"},
        {ProjectStep::Url, "URL"},
        {ProjectStep::Password, "パスワード"},
        {ProjectStep::AppearTiming, "「このファイルについて」の表示タイミング"},
        {ProjectStep::AppearPlace, "「このファイルについて」の表示位置"},
        {ProjectStep::LoadAboutPicture, "イメージの読み込み"},
        {ProjectStep::ClearAboutPicture, "イメージのクリア"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StepName(c.step), QString::fromUtf8(c.name)) << c.name;
}

} // namespace
