// The stage strip as a player sees it: which buttons are live, the scroll in
// 60-point slots with its jump beyond five, the hint balloons of the
// switches, the goblin gauge and the day's goblin count.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hud_fixture.h"

namespace {

using Stage = BattleUILayer::MainStage;

// A test puts the account on a stage with PutStage(), takes the strip with Part<Stage>(), then
// changes the account or gd() and reads the strip's own fields. It looks for a change only after
// Frame() or Seconds() has given the strip its turn to take it up.
class StageHudTest : public hudtest::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // A constant 0 takes the chance out of the hint delay; the waits of 175 s and 6 s in the
        // auto-move test are measured against it.
        doc().SetRandomGenerator([] { return 0; });  // every hint after 180 s
    }
    // Makes `top` both the present and the highest stage level, then moves to `current`. If the
    // stage is refused, ASSERT_TRUE leaves only this helper and the calling test goes on.
    void PutStage(int current, int top) {
        account->stage_lv = top;
        account->max_stage_lv = top;
        account->progress_stage = 0;
        ASSERT_TRUE(gd().SetCurrentStageData(current));
    }
    // The stage numbers of the live buttons, left to right.
    static std::vector<int> Live(Stage* strip) {
        std::vector<int> out;
        for (Stage::StageButton* b : strip->buttons) {
            if (b->button->isEnabled()) {
                out.push_back(b->stage);
            }
        }
        return out;
    }
    static std::vector<int> Shown(Stage* strip) {
        std::vector<int> out;
        for (Stage::StageButton* b : strip->buttons) {
            out.push_back(b->stage);
        }
        return out;
    }
};

TEST_F(StageHudTest, AtStageLevelThreeOnlyTheFirstThreeButtonsAreLiveAndNextStaysPut) {
    PutStage(3, 3);
    auto* strip = Part<Stage>();
    Frame();
    EXPECT_EQ(Live(strip), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(strip->centre, 3);
    EXPECT_TRUE(Tap(strip->nextButton));
    // Half a second outlasts the 0.4 s of a five-slot scroll, so a scroll begun by the tap would
    // have changed the centre by now.
    Seconds(0.5f);
    EXPECT_EQ(strip->centre, 3);
    EXPECT_TRUE(strip->ready);
    EXPECT_EQ(Text(strip->widget, "Txt_Stage_Level"), "Lv.3");
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
}

TEST_F(StageHudTest, AFarStageChangeJumpsFirstThenScrollsFiveSlotsInPointFourSeconds) {
    PutStage(10, 50);
    auto* strip = Part<Stage>();
    Frame();
    EXPECT_EQ(strip->centre, 10);
    account->progress_stage = 0;
    // From 10 to 40 is more than five slots, so the strip jumps to 40 - 5 = 35 and scrolls just
    // the rest.
    ASSERT_TRUE(gd().SetCurrentStageData(40));
    Frame();
    EXPECT_FALSE(strip->ready);
    EXPECT_EQ(strip->centre, 35);  // jumped, now scrolling
    eng::Vec2 start = strip->buttons[7]->button->getPosition();
    Seconds(0.2f);
    EXPECT_FALSE(strip->ready);
    // Five slots of 60 points are 300 points in 0.4 s, so at half the time the button stands 150
    // points further left.
    EXPECT_NEAR(strip->buttons[7]->button->getPositionX(), start.x - 150.0f, 1.0f);
    Seconds(0.2f);
    Frame();
    EXPECT_TRUE(strip->ready);
    EXPECT_EQ(strip->centre, 40);
    std::vector<int> expected;
    // With stage 40 at index 7 of fifteen buttons, the strip runs from 40 - 7 = 33 to 40 + 7 = 47.
    for (int s = 33; s <= 47; ++s) {
        expected.push_back(s);
    }
    EXPECT_EQ(Shown(strip), expected);
    for (int i = 1; i < Stage::kButtonCount; ++i) {
        EXPECT_EQ(strip->buttons[i]->button->getPositionX() -
                      strip->buttons[i - 1]->button->getPositionX(),
                  60.0f);
    }
    // Index 7 is back at its x from before the scroll: the numbers move on and the slots do not,
    // so no offset adds up over several scrolls.
    EXPECT_EQ(strip->buttons[7]->button->getPosition().x, start.x);
    EXPECT_TRUE(strip->buttons[7]->glow->isVisible());
}

TEST_F(StageHudTest, TwoAutoMoveSwitchOffsShowOneHintForTheSecond) {
    PutStage(20, 20);
    auto* strip = Part<Stage>();
    Frame();
    auto off = [&] {
        strip->autoMoveBox->setSelected(false);
        strip->CheckBoxCallback(strip->autoMoveBox, eng::CheckBoxEventType::kUnselected,
                                Stage::AutoMove);
    };
    off();
    Seconds(10.0f, 0.5f);
    // The box itself is not selected here; autoMove follows the event type handed to the callback.
    strip->CheckBoxCallback(strip->autoMoveBox, eng::CheckBoxEventType::kSelected, Stage::AutoMove);
    EXPECT_TRUE(battle->autoMove);
    off();
    EXPECT_FALSE(battle->autoMove);
    // The second switch-off came 10 s after the first, so this is 185 s after the first but only
    // 175 s after the second. A hint still pending from the first would show now.
    Seconds(175.0f, 0.5f);  // the first hint's time passes
    EXPECT_FALSE(strip->autoMoveBalloon->isVisible());
    Seconds(6.0f, 0.5f);
    EXPECT_TRUE(strip->autoMoveBalloon->isVisible());
}

TEST_F(StageHudTest, AFullGoblinGaugeShowsTheChargedGoblinAndCallsTheEventOnce) {
    PutStage(60, 60);
    gd().statData.goblinTouchMax = 200;
    auto* strip = Part<Stage>();
    gd().updateUserData.goblinGauge = 100;
    Frame();
    EXPECT_EQ(strip->goblinGauge->getPercent(), 50.0f);
    EXPECT_EQ(strip->goblinState, Stage::Uncharged);
    gd().updateUserData.goblinGauge = 200;
    Frame();
    // A second change while the gauge is already full: it must not open the event again, so the
    // count below stays 1.
    gd().updateUserData.goblinGauge = 201;
    Frame();
    EXPECT_EQ(strip->goblinState, Stage::Charged);
    EXPECT_TRUE(strip->goblinCharged->isVisible());
    EXPECT_FALSE(strip->goblinUncharged->isVisible());
    EXPECT_TRUE(Playing(strip->widget, "Goblin_Gauge_Charged"));
    EXPECT_EQ(Opened("Event_Goblin"), 1);
    gd().updateUserData.goblinGauge = 0;
    Frame();
    EXPECT_EQ(strip->goblinState, Stage::Uncharged);
    EXPECT_FALSE(Playing(strip->widget, "Goblin_Gauge_Charged"));
}

TEST_F(StageHudTest, WithoutAPositiveGoblinMaximumTheGaugeShowsFullAndCharged) {
    PutStage(60, 60);
    // Nothing can be divided by a maximum of 0, so it counts as a full gauge and opens the event
    // as well.
    gd().statData.goblinTouchMax = 0;
    auto* strip = Part<Stage>();
    gd().updateUserData.goblinGauge = 5;
    Frame();
    EXPECT_EQ(strip->goblinGauge->getPercent(), 100.0f);
    EXPECT_EQ(strip->goblinState, Stage::Charged);
    EXPECT_EQ(Opened("Event_Goblin"), 1);
}

TEST_F(StageHudTest, FiveGoblinsTodayShowFiveOfFiveAndTheExpiredMark) {
    PutStage(60, 60);
    auto* strip = Part<Stage>();
    Frame();
    EXPECT_FALSE(strip->expiredMark->isEnabled());
    gd().getRDailyQuestData(4)->data = 5;
    Frame();
    EXPECT_EQ(strip->goblinCountLabel->getString(), "5/5");
    EXPECT_TRUE(strip->expiredMark->isEnabled());
}

TEST_F(StageHudTest, TheWorldMapIsAnnouncedOnARealLevelChangeOnlyNotOnEachEnabling) {
    int unlock = gd().levelData.world_unlock_lv;
    PutStage(unlock, unlock);
    auto* strip = Part<Stage>();
    Frame();
    // The frame before let the strip take in the unlock level, so this step above it is the real
    // change that brings the announcement.
    account->stage_lv = unlock + 1;
    Frame();
    EXPECT_EQ(Opened("ChulJung0"), 1);
    strip->setEnabled(false);
    strip->setEnabled(true);
    Frame();
    strip->setEnabled(true);
    Frame();
    EXPECT_EQ(Opened("ChulJung0"), 1);
}

TEST_F(StageHudTest, ABossStageButtonShowsTheBossImage) {
    int boss = 0;
    for (const auto& entry : gd().shareData.stages) {
        // Stage 1 is passed over because the button left of the boss is checked too and needs a
        // stage of its own.
        if (entry.second->is_boss && entry.first > 1) {
            boss = entry.first;
            break;
        }
    }
    ASSERT_GT(boss, 0);
    PutStage(boss, boss);
    auto* strip = Part<Stage>();
    Frame();
    eng::Button* b = strip->buttons[Stage::kCentreIndex]->button;
    EXPECT_EQ(b->getNormalImage(), "btn_bossstage.png");
    EXPECT_EQ(b->getPressedImage(), "btn_bossstage.png");
    EXPECT_EQ(strip->buttons[Stage::kCentreIndex - 1]->button->getNormalImage(), "btn_stage.png");
}

}  // namespace
