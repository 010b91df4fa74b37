// A world stage against the in-process stand-in server: the player comes
// through the title into play, wins stage 1-1, and is back in the battle
// with the battle's own stats and the stage's grade stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/title_fixture.h"
#include "core/config.h"
#include "core/game_data.h"
#include "play/world_scene.h"
#include "play/world_ui_layer.h"

namespace {

class WorldLoopbackTest : public titletest::TitleTest {
protected:
    void SetUp() override {
        titletest::TitleTest::SetUp();
        // "World_Clear" is hashed with the salt the server was given.
        Config::SetRequestHashSalt("brackwtr");
        Document::RegisterWorldSceneFactory(
            [](const Share::WorldStage* stage, const Document::Party& party) -> eng::Scene* {
                return WorldScene::create(party, stage);
            });
        Document::RegisterBattleReturnFactory(
            [this](const Share::WorldStage*, const Document::Party&, int button) {
                buttons_.push_back(button);
                return static_cast<eng::Scene*>(
                    eng::CreateNode<apptest::LogScene>(&sceneLog_, "battle-return"));
            });
    }

    WorldScene* World() { return doc().getWorldScene(); }

    std::vector<int> buttons_;
};

TEST_F(WorldLoopbackTest, AStageWonReturnsToTheBattleWithItsOwnStatsAndStoresTheGrade) {
    SetUpReturningPlayer();
    StartTitle();
    ASSERT_TRUE(RunToScene("battle"));

    GameData& data = gd();
    const Share::WorldStage* stage = data.getWorldStageData(1, 1);
    ASSERT_NE(stage, nullptr);
    // Every goal met: at most a million taps.
    for (const Share::WorldStageClear* goal : stage->clearDataList) {
        auto& record = *data.shareData.worldStageClears[goal->index];
        record.type = WorldScene::GoalTapsAtMost;
        record.data = Number(1000000);
    }
    const Document::Party party = data.battleParty;
    const std::string battleTap = data.statData.tapDamage.getString();
    const std::string battleDps = data.statData.totalDps.getString();

    doc().ReplaceSceneWorld(stage, party);
    ASSERT_TRUE(Run([&] { return World() != nullptr && World()->state == WorldScene::StatePlay; }));
    WorldScene* scene = World();
    // The world stage plays with its own copy of the stats.
    scene->stats.tapDamage = Number(12345);
    ASSERT_TRUE(Run([&] {
        WorldScene* s = World();
        if (s == nullptr) {
            return true;  // left for the reconnect scene: fails below
        }
        if ((s->state == WorldScene::StatePlay || s->state == WorldScene::StateBossFight) &&
            s->monster != nullptr) {
            s->monster->Damage(s->monster->getHP());
        }
        return s->state == WorldScene::StateResult && s->uiLayer->resultReady;
    }));
    ASSERT_EQ(World(), scene);
    EXPECT_TRUE(scene->isClear);
    EXPECT_EQ(scene->getClearSwitchNum(), 3);
    EXPECT_EQ(ServerPosts("World_Clear(33)"), 1);
    EXPECT_EQ(data.getWorldStageGrade(1, 1), 3);

    ASSERT_TRUE(
        eng::TapWidget(scene->uiLayer->getRootWidget(), "Campaign_Result_Win/Main/Panel/Btn_Exit"));
    ASSERT_TRUE(RunToScene("battle-return"));
    EXPECT_EQ(buttons_, std::vector<int>{WorldUILayer::WorldWinResult::ButtonStageSelect});
    EXPECT_EQ(data.statData.tapDamage.getString(), battleTap);
    EXPECT_EQ(data.statData.totalDps.getString(), battleDps);
}

}  // namespace
