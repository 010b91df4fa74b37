// A raid against the stand-in game server on loopback: a returning player
// signs in, enters the day's raid, taps, and the result shows what the
// server ranked; the lobby button leads back to the battle with the battle's
// own stats.
#include <gtest/gtest.h>

#include "app/title_fixture.h"
#include "core/config.h"
#include "engine/input.h"
#include "play/world_boss_scene.h"
#include "play/world_boss_ui_layer.h"
#include "tests/support/rules_fixture.h"

namespace {

using fixture::Raw;

class WorldBossLoopbackTest : public titletest::TitleTest {
protected:
    void SetUp() override {
        titletest::TitleTest::SetUp();
        // The raid's report is hashed with the salt the server was given.
        Config::SetRequestHashSalt("brackwtr");
        Document::RegisterWorldbossSceneFactory([](const Document::Party& party) {
            return static_cast<eng::Scene*>(WorldBossScene::create(party));
        });
        Document::RegisterBattleFromWorldbossFactory([this] {
            return static_cast<eng::Scene*>(
                eng::CreateNode<apptest::LogScene>(&sceneLog_, "battle-return"));
        });
    }

    WorldBossScene* Raid() { return doc().getWorldbossScene(); }
};

TEST_F(WorldBossLoopbackTest, ARaidReachesTheServersRankingAndReturnsToTheBattle) {
    SetUpReturningPlayer();
    StartTitle();
    ASSERT_TRUE(RunToScene("battle"));
    ASSERT_EQ(gd().boss, 1);  // the day's boss of the sample seed
    Number battleTap = gd().statData.tapDamage;

    doc().ReplaceSceneWorldboss(gd().worldbossParty);
    ASSERT_TRUE(Run([this] { return Raid() != nullptr && Raid()->state == 2; }));
    WorldBossScene* raid = Raid();
    for (int i = 0; i < 12; ++i) {
        eng::InputDispatcher::Instance().touchesBegan({eng::TouchPoint{1, eng::Vec2(640, 360)}});
        eng::InputDispatcher::Instance().touchesEnded({eng::TouchPoint{1, eng::Vec2(640, 360)}});
    }
    EXPECT_EQ(raid->comboCount, 12);
    raid->fightTime = 0.2f;
    ASSERT_TRUE(Run([&] {
        return Raid() == nullptr ||
               Raid()->uiLayer->popups.count(WorldBossUILayer::PopupResult) == 1;
    }));
    ASSERT_EQ(Raid(), raid) << ::testing::PrintToString(sceneLog_);
    WorldBossUILayer* layer = raid->uiLayer;

    EXPECT_EQ(ServerPosts("Worldboss_Result(60)"), 1);
    EXPECT_EQ(ServerPosts("Get_Ranker(63)"), 1);
    EXPECT_EQ(ServerPosts("Get_Ranking(61)"), 1);
    const Resource::Account& account = *gd().resourceData.account;
    EXPECT_EQ(account.ranking, 1);  // the only raider of the day
    EXPECT_EQ(Raw(account.rankingDamage), Raw(raid->totalDamage));
    eng::Widget* result = layer->popups[WorldBossUILayer::PopupResult]->widget;
    auto* today =
        dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(result, "Main/Txt_DmgValue"));
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(today->getString(), raid->totalDamage.getString());

    auto* lobby = dynamic_cast<eng::Button*>(eng::FindWidgetByPath(result, "Main/Btn_GotoLobby"));
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(Run([&] { return lobby->isBright(); }));
    ASSERT_TRUE(eng::TapWidget(lobby));
    ASSERT_TRUE(RunToScene("battle-return"));
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Battle);
    EXPECT_EQ(Raw(gd().statData.tapDamage), Raw(battleTap));
    EXPECT_TRUE(gd().runningSkills.empty());
    for (const std::string& toast : Toasts()) {
        EXPECT_EQ(toast.find("Child Not Found"), std::string::npos) << toast;
    }
}

}  // namespace
