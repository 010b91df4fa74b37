// The raid's interface as a player sees it: the clock, the warning, the
// skill bar and popup, the result and the way back to the battle.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/layout_animation.h"
#include "play/world_boss_fixture.h"

namespace raidtest {
namespace {

eng::Director& Director() {
    return eng::Director::Instance();
}

class WorldBossUITest : public WorldBossTest {
protected:
    // The fight run out and the ranking answered: the result is up.
    void ReachResult() {
        // With 0.01 s left the fight runs out almost at once instead of after a full minute. The
        // third request sent is the ranking query, and it has to be answered before the result
        // popup opens.
        StartFight();
        raid->fightTime = 0.01f;
        ASSERT_TRUE(StepUntil([this] { return sent.size() >= 3; }));
        Answer(ServerAction::Get_Ranking);
        StepFrames(1);
        ASSERT_EQ(layer->popups.count(WorldBossUILayer::PopupResult), 1u);
        result = layer->popups[WorldBossUILayer::PopupResult]->widget;
    }
    bool InBattle() const {
        return std::find(sceneLog.begin(), sceneLog.end(), "enter:battle") != sceneLog.end();
    }

    // Null until ReachResult has run to its end. It points at the popup's own widget and is not to
    // be used after the raid scene has been left.
    eng::Widget* result = nullptr;
};

TEST_F(WorldBossUITest, TheClockShowsMinutesSecondsAndHundredths) {
    StartFight();
    // A quarter second is exact in binary floating point, so 60 - 0.25 gives 59.75 with no
    // rounding that could turn 75 hundredths into 74. The second step has no length: it redraws
    // the clock without taking more time.
    Director().step(0.25);
    Director().step(0.0);  // the HUD draws 59.75
    EXPECT_EQ(Text(Hud(), "Pnl_Time/Txt_Minute"), "0");
    EXPECT_EQ(Text(Hud(), "Pnl_Time/Txt_Second"), "59");
    EXPECT_EQ(Text(Hud(), "Pnl_Time/Txt_MilliSecond"), "75");
}

TEST_F(WorldBossUITest, TheClockNeverShowsATimeBelowZero) {
    StartFight();
    raid->fightTime = 0.02f;
    Director().step(0.1);  // 0.02 - 0.1: under 0 until the next frame clamps it
    Director().step(0.0);
    EXPECT_EQ(Text(Hud(), "Pnl_Time/Txt_Second"), "0");
    EXPECT_EQ(Text(Hud(), "Pnl_Time/Txt_MilliSecond"), "0");
}

TEST_F(WorldBossUITest, UnderTenSecondsTheClockTurnsRedAndTheWarningPlaysOnce) {
    StartFight();
    // Starts 0.05 s above the limit: after one frame the warning must still be off, and two more
    // frames take the clock past 10.
    raid->fightTime = 10.05f;
    StepFrames(1);
    EXPECT_FALSE(layer->worldbossUI->warning->isEnabled());
    StepFrames(2);
    EXPECT_TRUE(layer->worldbossUI->warning->isEnabled());
    EXPECT_TRUE(eng::LayoutAnimator::isPlaying(Hud(), "Warning"));
    auto* second =
        dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(Hud(), "Pnl_Time/Txt_Second"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getColor().r, 255);
    EXPECT_EQ(second->getColor().g, 0);
    // Once: stopping it leaves it stopped.
    eng::LayoutAnimator::stop(Hud(), "Warning");
    // The time is still under ten seconds in these frames, so a warning started on the time alone,
    // without remembering that it had played, would be running again.
    StepFrames(10);
    EXPECT_FALSE(eng::LayoutAnimator::isPlaying(Hud(), "Warning"));
}

TEST_F(WorldBossUITest, TheTouchBlockHoldsTapsBackUntilTheStartEffectEnds) {
    // StartRaid is used instead of StartFight to catch the raid while the start effect still
    // covers it, when a tap must not count.
    StartRaid();
    raid->stats.criticalChance = 0.0f;
    Touch(1);
    EXPECT_EQ(raid->comboCount, 0);
    ASSERT_TRUE(StepUntil([this] { return raid->state == WorldBossScene::StateFight; }));
    EXPECT_FALSE(layer->worldbossUI->touchBlock->isEnabled());
    Touch(1);
    EXPECT_EQ(raid->comboCount, 1);
    // The tap raises the combo count at once, but the label still reads 0 until the next frame
    // copies the count to the HUD.
    EXPECT_EQ(Text(Hud(), "Txt_Combo_Value"), "0");
    StepFrames(1);
    EXPECT_EQ(Text(Hud(), "Txt_Combo_Value"), "1");
}

TEST_F(WorldBossUITest, TheHudShowsTheRaidStatsAndTheTotalWhenTheyChange) {
    // The total is set by hand further down, so hero damage must not add to it before the frame
    // draws it; with this boss row the heroes deal none per second.
    fixture::AddRaidBoss(gd(), kBoss, 9);
    StartFight();
    raid->stats.tapDamage = Number(12345);
    raid->stats.totalDps = Number(678);
    raid->totalDamage = Number(4321, 1);
    StepFrames(1);
    EXPECT_EQ(Text(Hud(), "Pnl_Stats/Txt_TouchDamage_Value"), "12,345");
    EXPECT_EQ(Text(Hud(), "Pnl_Stats/Txt_HeroDamage_Value"), "678");
    EXPECT_EQ(Text(Hud(), "Txt_DmgValue"), Number(4321, 1).getString());
    EXPECT_EQ(Text(Hud(), "Pnl_Stats/Txt_TouchDamage"), "Tap damage");
    EXPECT_EQ(Text(Hud(), "Pnl_Stats/Txt_HeroDamage"), "Hero damage");
}

TEST_F(WorldBossUITest, ASecondWaitWhileOneIsPendingIsRefused) {
    StartFight();
    raid->fightTime = 0.01f;
    ASSERT_TRUE(StepUntil([this] { return sent.size() >= 3; }));
    bool ran = false;
    // The ranking query of the finished fight is still unanswered, so this wait is the second one.
    // Refusing it must leave the first in place: waitAction stays Get_Ranking, and an answer to
    // Get_Ranker neither runs the callback nor removes the overlay.
    layer->ServerWait(
        true, ServerAction::Get_Ranker, [&ran] { ran = true; }, 2);
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Already Server Wait\n"}));
    EXPECT_EQ(layer->waitAction, ServerAction::Get_Ranking);
    Answer(ServerAction::Get_Ranker);
    EXPECT_FALSE(ran);
    EXPECT_NE(layer->waitOverlay, nullptr);
}

TEST_F(WorldBossUITest, TheBackKeyDoesNothing) {
    StartFight();
    eng::PressBackKey();
    StepFrames(2);
    EXPECT_EQ(doc().getWorldbossScene(), raid);
    EXPECT_EQ(raid->state, WorldBossScene::StateFight);
    EXPECT_TRUE(layer->popups.empty());
}

TEST_F(WorldBossUITest, ASkillIconUsesTheHerosSkillOncePerRaid) {
    StartFight();
    StepFrames(1);
    ASSERT_TRUE(eng::TapWidget(Hud(), "Main_Skill/Panel_Skill_1"));
    // Panel names count from 1, while skillReady and the icons count from 0, so Panel_Skill_1 goes
    // with index 0.
    EXPECT_FALSE(raid->skillReady[0]);
    EXPECT_EQ(gd().FindRunningSkillCount(0), 1);
    StepFrames(1);
    EXPECT_FALSE(layer->worldbossSkill->icons[0].IsSkillUse());
    ASSERT_TRUE(eng::TapWidget(Hud(), "Main_Skill/Panel_Skill_1"));
    // The first use may still be running or have ended, so 0 and 1 both pass; 2 would mean the
    // second tap had started the skill again.
    EXPECT_LE(gd().FindRunningSkillCount(0), 1);
}

TEST_F(WorldBossUITest, TheSkillPopupClosedByItsOwnButtonLeavesTheRegistry) {
    StartFight();
    StepFrames(1);
    ASSERT_TRUE(eng::TapWidget(Hud(), "Main_Skill/Btn_Skill_Info"));
    ASSERT_EQ(layer->popups.count(WorldBossUILayer::PopupSkill), 1u);
    // Taken while the popup is open. Once the teardown has run the pointer is stale, so the later
    // checks go through the registry.
    eng::Widget* popup = layer->popups[WorldBossUILayer::PopupSkill]->widget;
    StepFrames(12);  // opened
    ASSERT_TRUE(eng::TapWidget(popup, "Main/Btn_Exit"));
    StepFrames(15);  // the fade and the teardown
    EXPECT_EQ(layer->popups.count(WorldBossUILayer::PopupSkill), 0u);
    StepFrames(5);  // later frames update no freed popup
    ASSERT_TRUE(eng::TapWidget(Hud(), "Main_Skill/Btn_Skill_Info"));
    EXPECT_EQ(layer->popups.count(WorldBossUILayer::PopupSkill), 1u);
}

TEST_F(WorldBossUITest, TheResultShowsTheRaidsDamageAndTodaysTotal) {
    fixture::AddRaidBoss(gd(), kBoss, 9);
    StartFight();
    // 1200 by touch and 3400 by heroes make the 4600 of the sum line. The 5100 set further down is
    // the account's figure, so a popup that mixed up the two totals would fail.
    raid->touchDamage = Number(1200);
    raid->dpsDamage = Number(3400);
    raid->totalDamage = Number(4600);
    raid->fightTime = 0.01f;
    ASSERT_TRUE(StepUntil([this] { return sent.size() >= 3; }));
    account().rankingDamage = Number(5100);
    Answer(ServerAction::Get_Ranking);
    StepFrames(1);
    ASSERT_EQ(layer->popups.count(WorldBossUILayer::PopupResult), 1u);
    eng::Widget* popup = layer->popups[WorldBossUILayer::PopupResult]->widget;
    EXPECT_EQ(Text(popup, "Main/Txt_TouchDmgValue"), "1,200");
    EXPECT_EQ(Text(popup, "Main/Txt_HeroDmgValue"), "3,400");
    EXPECT_EQ(Text(popup, "Main/Txt_SumValue"), "4,600");
    EXPECT_EQ(Text(popup, "Main/Txt_DmgValue"), "5,100");
    EXPECT_EQ(Text(popup, "Main/Txt_AccumulateDamage"), "Today's damage");
    EXPECT_TRUE(eng::FindWidgetByPath(popup, "Main/Pnl_SelectedHero5")->isEnabled());
    EXPECT_EQ(Played(66), 1);
}

TEST_F(WorldBossUITest, TheLobbyButtonIsDeadUntilTheResultAnimationEnds) {
    ReachResult();
    auto* lobby = dynamic_cast<eng::Button*>(eng::FindWidgetByPath(result, "Main/Btn_GotoLobby"));
    ASSERT_NE(lobby, nullptr);
    EXPECT_FALSE(lobby->isBright());
    // The tap reaches the widget even though the button is not bright yet, and must have no
    // effect: the raid scene is still the current one two frames later.
    ASSERT_TRUE(eng::TapWidget(result, "Main/Btn_GotoLobby"));
    StepFrames(2);
    EXPECT_EQ(doc().getWorldbossScene(), raid);
    ASSERT_TRUE(StepUntil([&] { return lobby->isBright(); }, 60));
    EXPECT_TRUE(eng::LayoutAnimator::isPlaying(result, "RaidResult_Loop"));
    ASSERT_TRUE(eng::TapWidget(result, "Main/Btn_GotoLobby"));
    ASSERT_TRUE(StepUntil([this] { return InBattle(); }, 120));
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Battle);
    EXPECT_TRUE(gd().runningSkills.empty());
}

TEST_F(WorldBossUITest, TapsOnTheResultChangeNoTotal) {
    ReachResult();
    Number total = raid->totalDamage;
    int hits = raid->comboCount;
    Touch(3);
    StepFrames(5);
    Touch(1, eng::Vec2(100.0f, 100.0f));
    EXPECT_EQ(raid->comboCount, hits);
    EXPECT_EQ(total, raid->totalDamage);
}

TEST_F(WorldBossUITest, LeavingFreesThePopupsStillOpenOrClosing) {
    StartFight();
    StepFrames(1);
    // The skill popup stays open through the end of the fight.
    ASSERT_TRUE(eng::TapWidget(Hud(), "Main_Skill/Btn_Skill_Info"));
    raid->fightTime = 0.01f;
    ASSERT_TRUE(StepUntil([this] { return sent.size() >= 3; }));
    Answer(ServerAction::Get_Ranking);
    StepFrames(1);
    eng::Widget* popup = layer->popups[WorldBossUILayer::PopupResult]->widget;
    auto* lobby = dynamic_cast<eng::Button*>(eng::FindWidgetByPath(popup, "Main/Btn_GotoLobby"));
    ASSERT_TRUE(StepUntil([&] { return lobby->isBright(); }, 60));
    // Its close animation never finishes: the switch stops every action.
    ASSERT_TRUE(eng::TapWidget(popup, "Main/Btn_GotoLobby"));
    // Two entries: the skill popup, which nothing has closed, and the result popup, whose closing
    // has only begun.
    EXPECT_EQ(layer->popups.size(), 2u);
    ASSERT_TRUE(StepUntil([this] { return InBattle(); }, 120));
    StepFrames(20);
    // The leak checker of the sanitizer build sees what the layer kept.
}

}  // namespace
}  // namespace raidtest
