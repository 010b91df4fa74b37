// The battle the title builds ahead of time, against the stand-in server: a
// returning player's messenger, shown while the scene was preloaded, keeps
// its message cycle through the switch and speaks 3.2 s after it.
#include <gtest/gtest.h>

#include "app/title_fixture.h"
#include "core/config.h"
#include "engine/director.h"
#include "engine/widgets.h"
#include "play/battle_scene.h"
#include "play/help_monster.h"

namespace {

constexpr int kFramesPerSecond = 30;

class BattlePreloadTest : public titletest::TitleTest {
protected:
    void SetUp() override {
        titletest::TitleTest::SetUp();
        Config::SetRequestHashSalt("brackwtr");  // the stand-in server's, for the battle's sync
        Document::RegisterSceneFactory(
            SceneType::Battle, [] { return static_cast<eng::Scene*>(BattleScene::create()); });
    }
};

TEST_F(BattlePreloadTest, ReturningPlayersMessengerSpeaksThreePointTwoSecondsAfterTheSwitch) {
    SetUpReturningPlayer(100, 3);
    StartTitle();
    ASSERT_TRUE(Run([this] { return doc().getPreloadSceneType() == SceneType::Battle; }));
    auto* preloaded = dynamic_cast<BattleScene*>(doc().getPreloadScene());
    ASSERT_NE(preloaded, nullptr);
    HelpMonster* messenger = preloaded->helpMonster;
    ASSERT_NE(messenger, nullptr);
    EXPECT_TRUE(messenger->isVisible()) << "shown by the battle's set-up";

    // The switch happens in a frame's action step; the battle runs from the
    // next frame on.
    ASSERT_TRUE(Run([this] { return doc().getCurrentSceneType() == SceneType::Battle; }));
    ASSERT_EQ(doc().getCurrentScene(), preloaded);
    eng::Director& director = eng::Director::Instance();
    director.stepFrames(3 * kFramesPerSecond);
    EXPECT_EQ(director.getRunningScene(), preloaded);
    EXPECT_EQ(messenger->getTextBox()->getScaleX(), 0.0f) << "shut for the first 3 s";
    director.stepFrames(kFramesPerSecond / 5);
    EXPECT_EQ(messenger->getTextBox()->getScaleX(), 1.0f) << "full at 3.2 s";
    EXPECT_FALSE(messenger->getMessageText()->getString().empty());
}

}  // namespace
