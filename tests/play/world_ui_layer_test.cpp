// The world stage's interface layer as the player sees it: the HUD's clock,
// combo and gauge, the report on the wire, the server wait, the win and lose
// results and the way back to the battle.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/network.h"
#include "app/server_action.h"
#include "engine/layout_animation.h"
#include "play/world_fixture.h"

namespace worldtest {
namespace {

// Checks what the world stage's interface layer shows and sends, from the fight to the return to
// the battle scene. The helpers play the server's part: Win() and Lose() bring a stage to its end,
// AnswerReport() takes the queued report and answers it, and the result popup follows from that
// answer. Tests then find widgets by their path, step frames past the popup's timed steps and
// press its buttons. Each way back is recorded in the fixture's returns list with the button,
// stage and party. Goals are set before a stage is entered, since they decide the stars and with
// them the reward.
class WorldUITest : public WorldTest {
protected:
    // The base SetUp comes first because SetGoal writes into goal records that must already exist.
    // With these goals a quick win without taps meets 1 and 3, which makes two stars.
    void SetUp() override {
        WorldTest::SetUp();
        // Goals: 1 under 30 s, 2 never, 3 at most 100 taps.
        SetGoal(1, 0, 30);
        SetGoal(2, 12, 0);
        SetGoal(3, 3, 100);
    }

    void SetGoal(int index, int type, int data) {
        // Goals are numbered from 1 here, while the scene's goalResults count from 0. The record
        // must exist, as it is dereferenced unchecked.
        Share::WorldStageClear& goal = *gd().shareData.worldStageClears[index];
        goal.type = type;
        goal.data = Number(data);
    }

    // Steps until the stage's report is queued, takes it off the queue with
    // its JSON text, and answers it with result 0 as the server would.
    std::string AnswerReport() {
        // Stays empty if no report is queued within 300 frames, so a missing report shows up as a
        // wrong body in the caller's comparison.
        std::string body;
        RunUntil(
            [&] {
                Network* net = Network::net;
                if (net == nullptr || net->getQueue().empty()) {
                    return false;
                }
                HttpRequestData* request = net->getQueue().front().get();
                // The JSON text is made only here, and it is copied because the request belongs to
                // the queue and is gone after ClearQueue().
                net->Encoding(request);
                body = request->body;
                HttpResultData result;
                // The answer must name the request's own action, since the layer's wait ends only
                // for the action it is waiting for.
                result.action = request->action;
                net->ClearQueue();
                // Called after the queue is emptied, so a request queued in answer to the result
                // would not be thrown away with the old one.
                Scene()->NetworkEndCallback(result);
                return true;
            },
            300);
        return body;
    }

    // The stage won with the boss's death, answered, and the result up.
    std::string Win(int key = kStage) {
        Play(DefaultParty(), key);
        // At most 20 rounds of 10 frames, so a stage that does not move on cannot hang the test.
        for (int guard = 0; guard < 20 && Scene()->state == WorldScene::StatePlay; ++guard) {
            if (Monster() != nullptr) {
                Monster()->Damage(Monster()->MaxHP());
            }
            Frames(10);
        }
        RunUntil([&] { return Scene()->state == WorldScene::StateBossFight; }, 200);
        if (Monster() != nullptr) {
            Monster()->Damage(Monster()->MaxHP());
        }
        // The report comes only after the boss's slow death of about 100 frames, well inside the
        // 300 that AnswerReport() allows.
        std::string body = AnswerReport();
        RunUntil([&] { return Layer()->resultPopup != nullptr; }, 10);
        return body;
    }

    std::string Lose() {
        Play();
        // No time left, so the next frame ends the stage as lost.
        Scene()->limitTime = 0.0f;
        std::string body = AnswerReport();
        RunUntil([&] { return Layer()->resultPopup != nullptr; }, 10);
        return body;
    }

    std::string Dialog(const std::string& key, int index = -1) {
        return doc().getDataDialogString(key, index);
    }
};

// ---------------------------------------------------------------------------
// HUD

TEST_F(WorldUITest, TheClockShowsMinutesSecondsAndHundredthsAndWarnsOnceBelowTenSeconds) {
    struct Case {
        float left;
        const char* minute;
        const char* second;
        const char* hundredth;
        bool warning;
    };
    // 75.5 s splits into 1 minute, 15 seconds and 50 hundredths. Figures are not padded, so nine
    // seconds read as 9, and a clock that has run below zero shows zeros instead of negative
    // parts.
    const Case cases[] = {
        {75.5f, "1", "15", "50", false},
        {9.5f, "0", "9", "50", true},
        {-0.4f, "0", "0", "0", true},
    };
    WorldScene* scene = Play();
    ASSERT_NE(scene, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        // Called directly and read without a frame between, because the next frame would show the
        // scene's own limitTime again.
        Layer()->worldUI->ShowTime(c.left);
        EXPECT_EQ(Text("Campaign/Pnl_Time/Txt_Minute"), c.minute);
        EXPECT_EQ(Text("Campaign/Pnl_Time/Txt_Second"), c.second);
        EXPECT_EQ(Text("Campaign/Pnl_Time/Txt_MilliSecond"), c.hundredth);
    }
    scene->limitTime = 75.5f;
    Frames(1);
    EXPECT_FALSE(eng::LayoutAnimator::isPlaying(Hud("Campaign"), "Warning"));
    // The warning starts from the scene's clock on the next frame; the earlier 75.5 s shows that
    // it is not simply always on.
    scene->limitTime = 9.5f;
    Frames(1);
    EXPECT_EQ(Text("Campaign/Pnl_Time/Txt_Second"), "9");
    EXPECT_TRUE(eng::LayoutAnimator::isPlaying(Hud("Campaign"), "Warning"));
    EXPECT_TRUE(Layer()->worldUI->timeAttack);
}

TEST_F(WorldUITest, TheComboLooksExpiringAfterTwoThirdsOfItsTimeAndEndsAtTen) {
    WorldScene* scene = Play();
    ASSERT_NE(scene, nullptr);
    gd().shareData.worldStages[kStage]->mon_hp = Number(9999999);
    TapField();
    Frames(1);
    EXPECT_EQ(Text("Campaign/Txt_Combo_Value"), "1");
    EXPECT_EQ(Layer()->worldUI->comboLook, WorldUILayer::WorldUI::ComboRunning);
    // A combo lasts ten seconds, so its two thirds lie at 6.667; 6.66 and 6.67 stand just before
    // and just after that point.
    scene->comboTime = 6.66f;
    Frames(1);
    EXPECT_EQ(Layer()->worldUI->comboLook, WorldUILayer::WorldUI::ComboRunning);
    scene->comboTime = 6.67f;
    Frames(1);
    EXPECT_EQ(Layer()->worldUI->comboLook, WorldUILayer::WorldUI::ComboExpiring);
    EXPECT_TRUE(eng::LayoutAnimator::isPlaying(Hud("Campaign"), "Combo_Expired"));
    // One frame of 0.033 s carries 9.99 past ten, which clears the count and also stops the
    // expiring animation.
    scene->comboTime = 9.99f;
    Frames(2);
    EXPECT_EQ(scene->comboCount, 0);
    EXPECT_EQ(Layer()->worldUI->comboLook, WorldUILayer::WorldUI::ComboNone);
    EXPECT_FALSE(eng::LayoutAnimator::isPlaying(Hud("Campaign"), "Combo_Expired"));
}

TEST_F(WorldUITest, TheGaugeCountsTheListMonstersThenShowsTheBoss) {
    Share::WorldStage& stage = *gd().shareData.worldStages[kStage];
    const Share::WorldMonster* first = stage.monsterList.front();
    // The same record three times, set before the stage is entered: the gauge has to count places
    // in the list and not different monsters.
    stage.monsterList = {first, first, first};
    WorldScene* scene = Play();
    ASSERT_NE(scene, nullptr);
    const std::string goal = "Main_Monster/Panel_Stage_Clear_Goal/Txt_Stage_Clear_Goal";
    // The gauge shows the monster being fought, so index 0 of three reads 1/3.
    EXPECT_EQ(Text(goal), "1/3");
    Monster()->Damage(Monster()->MaxHP());
    // The index moves on after the death and not with the blow, and the HUD then needs a frame to
    // show it.
    ASSERT_TRUE(RunUntil([&] { return scene->monsterIndex == 1; }, 60));
    Frames(1);
    EXPECT_EQ(Text(goal), "2/3");
    while (scene->state == WorldScene::StatePlay) {
        if (Monster() != nullptr) {
            Monster()->Damage(Monster()->MaxHP());
        }
        Frames(10);
    }
    ASSERT_TRUE(RunUntil([&] { return scene->state == WorldScene::StateBossFight; }, 200));
    Frames(1);
    EXPECT_EQ(Text(goal), "Boss");
}

// ---------------------------------------------------------------------------
// The report and the server wait

TEST_F(WorldUITest, AWinReportsTheClearWithTheEncodersMembers) {
    std::string body = Win();
    WorldScene* scene = Scene();
    ASSERT_NE(scene, nullptr);
    // Goals 1 and 3 met: two stars, whose chance pays out at the first roll.
    EXPECT_EQ(scene->getClearSwitchNum(), 2);
    // This value goes out as is_reward, and the star count as grade, so both are checked before
    // the whole text is compared.
    EXPECT_EQ(scene->clearReward, 1);
    // The exact text is compared, so the order and names of the members count as well as the
    // values. Money travels as two numbers, mantissa and unit, and must still be what the scene
    // holds after the report.
    EXPECT_EQ(body,
              "{\"uuid\":\"1001\",\"area\":1,\"stage\":1,\"is_reward\":1,\"grade\":2,"
              "\"money:n\":" +
                  std::to_string(scene->money.mantissa) +
                  ",\"money:u\":" + std::to_string(scene->money.unit) + "}");
    // No coin is left lying once the win has been reported.
    EXPECT_TRUE(scene->coins.empty());
}

TEST_F(WorldUITest, ALossReportsTheStageFailWithAreaAndStage) {
    // Unlike the clear, a failure carries no reward, grade or money.
    EXPECT_EQ(Lose(), "{\"uuid\":\"1001\",\"area\":1,\"stage\":1}");
    EXPECT_TRUE(Layer()->loseShown);
}

TEST_F(WorldUITest, ASecondWaitIsRefusedAndOnlyThePendingActionEndsIt) {
    Play();
    // The first callback adds 1 and the second 10, so the sum tells which of them ran and how
    // often.
    int ran = 0;
    Layer()->ServerWait(
        true, ServerAction::World_Clear, [&] { ++ran; }, 2);
    Layer()->ServerWait(
        true, ServerAction::World_StageFail, [&] { ran += 10; }, 2);
    int refused = 0;
    for (const std::string& toast : Toasts()) {
        refused += toast == "Already Server Wait\n" || toast == "Already Server Wait" ? 1 : 0;
    }
    EXPECT_EQ(refused, 1);
    EXPECT_NE(Hud("Loading"), nullptr);
    // The refused action must not end the first wait: its answer runs no callback and leaves the
    // loading screen's wait in place.
    Layer()->ServerWait(false, ServerAction::World_StageFail, nullptr, 2);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(Layer()->IsWaiting());
    // The matching answer runs the callback given when the wait began; the null passed here does
    // not replace it.
    Layer()->ServerWait(false, ServerAction::World_Clear, nullptr, 2);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(Layer()->IsWaiting());
}

// ---------------------------------------------------------------------------
// Results

TEST_F(WorldUITest, TheWinPlaysTheMetGoalsAndItsButtonsWorkFromThreeSeconds) {
    Win();
    ASSERT_TRUE(Layer()->winShown);
    // Forgets the sounds of the fight, so the later count of sound 43 covers the result alone.
    eng::AudioEngine::Instance().ClearEvents();
    eng::Widget* result = Hud("Campaign_Result_Win");
    ASSERT_NE(result, nullptr);
    std::set<std::string> played;
    // Each animation plays for a short while, so the names are gathered frame by frame; a single
    // look at the end would miss them.
    auto watch = [&] {
        for (const char* name : {"Goal_Clear_1", "Goal_Clear_2", "Goal_Clear_3"}) {
            if (eng::LayoutAnimator::isPlaying(result, name)) {
                played.insert(name);
            }
        }
    };
    // Three seconds are 90 frames. After 85 the button still refuses the tap, and six more bring
    // the popup past the limit.
    Frames(85);
    EXPECT_FALSE(eng::TapWidget(Root(), "Campaign_Result_Win/Main/Panel/Btn_Retry"));
    EXPECT_FALSE(Layer()->resultReady);
    Frames(6);
    EXPECT_TRUE(Layer()->resultReady);
    EXPECT_TRUE(Hud("Campaign_Result_Win/Main/Panel")->isEnabled());
    for (int i = 0; i < 150; ++i) {
        watch();
        Frames(1);
    }
    EXPECT_EQ(played, (std::set<std::string>{"Goal_Clear_1", "Goal_Clear_3"}));
    // One sound for each met goal; goal 2 is unmet and stays silent.
    EXPECT_EQ(Played(43), 2);
    auto* star1 = dynamic_cast<eng::CheckBox*>(Hud("Campaign_Result_Win/Main/Star_1"));
    auto* star3 = dynamic_cast<eng::CheckBox*>(Hud("Campaign_Result_Win/Main/Star_3"));
    // The stars fill up by number and not by goal: goals 1 and 3 are met, but with two stars in
    // all the third box stays empty.
    ASSERT_NE(star1, nullptr);
    EXPECT_TRUE(star1->isSelected());
    EXPECT_FALSE(star3->isSelected());
    EXPECT_EQ(Text("Campaign_Result_Win/Main/Txt_GetGold_Value"), Scene()->money.getString());
}

TEST_F(WorldUITest, TheRewardPanelByDropType) {
    struct Case {
        const char* name;
        int stage;
        bool owned;
        bool noGoals;
        std::string sort;
        bool manaCoin;
        bool announcement;
    };
    const Case cases[] = {
        {"hero stone", 11, false, false, "Soul Stone X 1", false, false},
        {"weapon stone", 12, false, false, "Soul Stone X 1", false, false},
        {"hero owned", 21, true, false, "Hero", true, false},
        {"new hero", 21, false, false, "Hero", false, true},
        {"no reward", 11, false, true, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is shared by all stages and would carry over from one row to the next, so
        // each row starts it at zero.
        GameData::worldClearPity = 0;
        Resource::Character* slime = gd().getRCharacterData(fixture::kSlime);
        // Stage 21 drops this hero, so owning it or not decides between the exchange for coins and
        // the announcement.
        slime->owned = c.owned;
        // One star (goal 1 under 30 s), or none.
        for (int i = 1; i <= 3; ++i) {
            // Type 12 is never met, so this clears all three goals; the row then gets its single
            // star from goal 1, or none.
            SetGoal(i, 12, 0);
        }
        if (!c.noGoals) {
            SetGoal(1, 0, 30);
        }
        Win(c.stage);
        ASSERT_TRUE(Layer()->winShown);
        const std::string main = "Campaign_Result_Win/Main/";
        if (c.noGoals) {
            // This row plays the same stage as the hero stone row, so the missing reward comes
            // from having no stars and not from the stage.
            EXPECT_EQ(Scene()->clearReward, 0);
            EXPECT_TRUE(Hud(main + "Txt_NoReward")->isEnabled());
            EXPECT_FALSE(Hud(main + "Pnl_Reward")->isEnabled());
            EXPECT_EQ(Text(main + "Txt_NoReward"), doc().getDataUiString("NoReward"));
        } else {
            EXPECT_EQ(Scene()->clearReward, 1);
            EXPECT_FALSE(Hud(main + "Txt_NoReward")->isEnabled());
            EXPECT_EQ(Text(main + "Pnl_Reward/Txt_RewardSort"), c.sort);
        }
        EXPECT_EQ(Hud(main + "Panel_Change_ManaCoin")->isEnabled(), c.manaCoin);
        if (c.manaCoin) {
            const Share::Character* design = gd().getCharacterData(fixture::kSlime);
            EXPECT_EQ(Text(main + "Panel_Change_ManaCoin/Txt_Change_ManaCoin_1"),
                      design->name + " is already in your party");
            // The number of coins follows the hero's grade, so the expected text is built from the
            // game data instead of a fixed figure.
            EXPECT_EQ(Text(main + "Panel_Change_ManaCoin/Txt_Change_ManaCoin_2"),
                      "It turns into " +
                          std::to_string(gd().getMonsterExchangeCoin(design->grade)) + " coins");
        }
        // Only the hero who is new to the party is announced; stones and the exchange for coins
        // are not.
        EXPECT_EQ(Layer()->heroGetEvent != nullptr, c.announcement);
    }
}

TEST_F(WorldUITest, TheBackKeyOnAWinDoesNothingUntilItsButtonsWorkThenSelectsTheStage) {
    Win();
    // One second into the result its buttons are still off, and the back key must be refused just
    // as they are.
    Frames(30);
    eng::PressBackKey();
    EXPECT_TRUE(returns.empty());
    EXPECT_EQ(Scene()->state, WorldScene::StateResult);
    // 100 frames in all, past the 90 after which the buttons work; the key then acts as the stage
    // select button.
    Frames(70);
    eng::PressBackKey();
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_EQ(returns[0].button, WorldUILayer::WorldWinResult::ButtonStageSelect);
    EXPECT_EQ(returns[0].stage, gd().getWorldStageData(kStage));
    // The party goes back with the stage, so the battle can offer the same one again.
    EXPECT_EQ(returns[0].party, DefaultParty());
}

TEST_F(WorldUITest, TheBackKeyLeavesTheNewHeroAnnouncementUp) {
    gd().getRCharacterData(fixture::kSlime)->owned = false;
    Win(21);
    ASSERT_NE(Layer()->heroGetEvent, nullptr);
    // Past the three seconds, so the key would work on the result under the announcement.
    Frames(100);
    EXPECT_NE(Hud("Event_GetHero"), nullptr);
    eng::PressBackKey();
    // The announcement stays; the key goes on to the result's stage select.
    EXPECT_EQ(returns.size(), 1u);
}

// Leaving stops every action, so the result's closing never tears it down:
// the layer frees what it holds (the leak checker watches both buttons).
TEST_F(WorldUITest, BothWinButtonsReturnToTheBattleWithTheirButton) {
    for (int button : {0, 1}) {
        SCOPED_TRACE(button);
        Win();
        // 95 frames, just past the three seconds before which the tap would be refused.
        Frames(95);
        const char* path = button == 0 ? "Campaign_Result_Win/Main/Panel/Btn_Retry"
                                       : "Campaign_Result_Win/Main/Panel/Btn_Exit";
        ASSERT_TRUE(Tap(path));
        // The list of returns is not cleared between the rounds, so it holds one entry after the
        // first button and two after the second.
        ASSERT_EQ(returns.size(), static_cast<size_t>(button + 1));
        EXPECT_EQ(returns.back().button, button);
        Frames(30);
        EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Battle);
        // The boss's slow death changed the time scale; it must be normal again once the battle
        // scene is back.
        EXPECT_FLOAT_EQ(eng::Director::Instance().getTimeScale(), 1.0f);
    }
}

TEST_F(WorldUITest, TheLossShowsItsButtonsAfterItsFirstAnimationAndReturns) {
    Lose();
    ASSERT_TRUE(Layer()->loseShown);
    EXPECT_FALSE(Hud("Campaign_Result_Lose/Main/Buttons")->isEnabled());
    EXPECT_FALSE(Layer()->resultReady);
    // The wait is for a flag and not a fixed number of frames, because the buttons follow the end
    // of the first animation; 160 frames is only the upper limit.
    ASSERT_TRUE(RunUntil([&] { return Layer()->resultReady; }, 160));
    EXPECT_TRUE(Hud("Campaign_Result_Lose/Main/Buttons")->isEnabled());
    EXPECT_EQ(Played(57), 1);
    ASSERT_TRUE(Tap("Campaign_Result_Lose/Main/Buttons/Btn_Retry"));
    // One tap gives one return, recorded at once, before the scene change that the next 30 frames
    // carry out.
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_EQ(returns[0].button, WorldUILayer::WorldLoseResult::ButtonRetry);
    Frames(30);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Battle);
}

}  // namespace
}  // namespace worldtest
