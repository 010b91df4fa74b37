// The money and tap parts of the battle HUD as a player sees them: the gold
// gauge climbing at its fixed speed, the storage-full notice, the fill button
// locked during the tutorial, the tap upgrade with its bonus notice, and the
// stats sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud_fixture.h"

namespace {

using hudtest::HudTest;

// Builds the money and tap parts on the test layer, changes gold, capacity, tutorial progress or
// stats in the shared game data, steps frames and reads the outcome back from the widgets. The
// parts pick up changed data in their next Frame, so checks on labels and the gauge follow one,
// while what a tap does by itself is checked before it. This fixture starts with 100 gold in a
// storage of 1000, which puts the gauge at 10 percent. The base set-up has to run first, because
// it fetches the account that SetCapacity reads.
class MoneyHudTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        SetCapacity(1000);
        SetGold(100);
    }
    // Gives -1 when the part has no gauge, a value outside 0 to 100, so a missing widget fails the
    // comparison instead of crashing the test.
    float Gauge(BattleUILayer::MainMoney* part) {
        return part->moneyBar.gauge != nullptr ? part->moneyBar.gauge->getPercent() : -1.0f;
    }
};

TEST_F(MoneyHudTest, TheGaugeClimbsSixtyPercentASecondAndStopsAtTheTarget) {
    // A short and a long frame run the same climb, since the speed must follow elapsed time and
    // not the number of frames.
    for (float dt : {1.0f / 30.0f, 0.25f}) {
        SCOPED_TRACE(dt);
        SetGold(100);
        auto* money = Part<BattleUILayer::MainMoney>();
        Frame(dt);
        EXPECT_EQ(Gauge(money), 10.0f);
        SetGold(700);
        std::vector<float> seen;
        float t = 0.0f;
        while (t < 1.5f) {
            Frame(dt);
            t += dt;
            seen.push_back(Gauge(money));
            // Two readings at the top are needed before leaving, so the last one shows the gauge
            // resting at 70 rather than running past it. The 1.5 s limit ends the loop if it does
            // not get there.
            if (Gauge(money) >= 70.0f && seen.size() > 1 && seen[seen.size() - 2] >= 70.0f) {
                break;
            }
        }
        // Climbing for exactly one second: the gauge first reads 70 at 1 s.
        int framesToTop = 0;
        while (framesToTop < static_cast<int>(seen.size()) && seen[framesToTop] < 70.0f) {
            ++framesToTop;
        }
        // With 0.25 s frames framesToTop is 3, and (3 + 1) * 0.25 gives 1 s. Half a frame of
        // tolerance absorbs rounding but still fails a gauge that arrives a whole frame early or
        // late.
        EXPECT_NEAR((framesToTop + 1) * dt, 1.0f, dt / 2);
        EXPECT_EQ(seen.back(), 70.0f);
        if (dt == 0.25f) {
            EXPECT_EQ(std::vector<float>(seen.begin(), seen.begin() + 4),
                      (std::vector<float>{25, 40, 55, 70}));
        }
        EXPECT_EQ(Text(money->widget, "Txt_Gold"), Number(700).getString());
        money->Clear();
    }
    // The streamed message is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
}

TEST_F(MoneyHudTest, FullStorageShowsTheNoticeAfterTheNextGoldChangeUntilThePartIsEnabled) {
    auto* money = Part<BattleUILayer::MainMoney>();
    Frame();
    EXPECT_FALSE(money->maxAlarm->isEnabled());
    SetGold(1000);
    Frame();
    EXPECT_TRUE(money->maxAlarm->isEnabled());
    EXPECT_TRUE(Playing(money->widget, "MaxAlarm"));
    // Enabling the part hides the notice although gold still equals the capacity; the next frame
    // shows that being full is not enough to bring it back.
    money->setEnabled(true);
    EXPECT_FALSE(money->maxAlarm->isEnabled());
    Frame();
    EXPECT_FALSE(money->maxAlarm->isEnabled());  // no gold change yet
    SetGold(1001);
    Frame();
    EXPECT_TRUE(money->maxAlarm->isEnabled());
    EXPECT_EQ(Text(money->widget, "Txt_Gold_Capa_Max"), Number(1000).getString());
}

TEST_F(MoneyHudTest, TheFillButtonStaysDimUntilTheTutorialEnds) {
    account->tutorial_progress = 5;
    auto* money = Part<BattleUILayer::MainMoney>();
    Frame();
    EXPECT_FALSE(money->fillButton->isBright());
    // The dim button still takes the tap, so the empty popup list means the press was refused and
    // not that it missed.
    EXPECT_TRUE(Tap(money->fillButton));
    EXPECT_TRUE(hud->popups.empty());
    account->tutorial_progress = 100;
    Frame();
    EXPECT_TRUE(money->fillButton->isBright());
    EXPECT_TRUE(Tap(money->fillButton));
    ASSERT_NE(hud->getRegistryPopup(PopupType::MoneyFill), nullptr);
    EXPECT_TRUE(hud->GetPopupChecker(2));
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
}

// ---- the tap part ----

class TouchHudTest : public HudTest {
protected:
    eng::Button* UpgradeButton(BattleUILayer::MainTouch* part) {
        return part->upgradeButton.button;
    }
};

TEST_F(TouchHudTest, AnUnaffordableTapUpgradeDoesNothing) {
    SetGold(0);
    auto* touch = Part<BattleUILayer::MainTouch>();
    Frame();
    ASSERT_FALSE(UpgradeButton(touch)->isBright());
    int level = gd().getClickLevel();
    ClearSounds();
    Tap(UpgradeButton(touch));
    Frame();
    EXPECT_EQ(gd().getClickLevel(), level);
    EXPECT_TRUE(EffectsOn(touch->effectPos).empty());
    EXPECT_TRUE(Effects().empty());
    EXPECT_FALSE(touch->notice->isEnabled());
}

TEST_F(TouchHudTest,
       AnAffordableTapUpgradeBuysOneLevelAndShowsTheBonusNoticeForOneAndAHalfSeconds) {
    SetCapacity(100000000);
    // One below the raised capacity: plenty for the upgrade without filling the storage.
    SetGold(99999999);
    auto* touch = Part<BattleUILayer::MainTouch>();
    Frame();
    int level = gd().getClickLevel();
    EXPECT_EQ(Text(touch->widget, "Txt_Touch_Damage_Level"), "Lv." + std::to_string(level));
    ASSERT_TRUE(UpgradeButton(touch)->isBright());
    ClearSounds();
    Tap(UpgradeButton(touch));
    // Level, effect and sound are checked before the next Frame, so they must come from the tap
    // itself; the label and the notice follow in the frame after.
    EXPECT_EQ(gd().getClickLevel(), level + 1);
    EXPECT_EQ(EffectsOn(touch->effectPos), std::vector<int>{37});
    EXPECT_EQ(Effects(), std::vector<int>{3});
    Frame();
    EXPECT_EQ(Text(touch->widget, "Txt_Touch_Damage_Level"), "Lv." + std::to_string(level + 1));
    EXPECT_TRUE(touch->notice->isEnabled());
    int nextLevel = 0;
    int multi = 0;
    gd().CalClickDamageNextMul(level + 1, nextLevel, multi);
    EXPECT_EQ(Text(touch->notice, "Txt_Exp1"),
              "Tap damage x" + std::to_string(multi) + " at the next milestone");
    // Counted from the new level: if that were 2 and the milestone 10, the text would read 8
    // levels to go (Lv.10).
    EXPECT_EQ(Text(touch->notice, "Txt_Exp2"), std::to_string(nextLevel - level - 1) +
                                                   " levels to go (Lv." +
                                                   std::to_string(nextLevel) + ")");
    // Together with the frame above this stops short of 1.5 s, and the next 0.2 s goes past it, so
    // the two checks bracket the moment the notice closes.
    Seconds(1.35f);
    EXPECT_TRUE(touch->notice->isEnabled());
    Seconds(0.2f);
    EXPECT_FALSE(touch->notice->isEnabled());
    EXPECT_EQ(touch->noticeTime, 0.0f);
}

TEST_F(TouchHudTest, TheStatsSheetFillsItsSixListsAndWritesOnlyWhileOpen) {
    auto* touch = Part<BattleUILayer::MainTouch>();
    std::vector<size_t> rows;
    for (int i = 1; i <= 6; ++i) {
        auto* sub = dynamic_cast<eng::ListView*>(
            touch->statsList->getChildByName("ListView_" + std::to_string(i)));
        ASSERT_NE(sub, nullptr) << i;
        rows.push_back(sub->getItems().size());
    }
    EXPECT_EQ(rows, (std::vector<size_t>{14, 6, 2, 2, 2, 4}));
    EXPECT_EQ(touch->statRows[4]->title->getString(), "Weak point damage");
    gd().statData.weakMulti = 1.5f;
    Seconds(0.5f);
    for (auto* row : touch->statRows) {
        EXPECT_EQ(row->value->getString(), "");  // closed: nothing written
    }
    touch->statsBox->setSelected(true);
    touch->CheckBoxCallback(touch->statsBox, eng::CheckBoxEventType::kSelected);
    EXPECT_EQ(Effects(), std::vector<int>{13});
    Frame();
    // The row shows the part of the multiplier above 1, so 1.5 reads as 50%.
    EXPECT_EQ(touch->statRows[4]->value->getString(), "50%");
    EXPECT_EQ(touch->statRows[27]->value->getString(), std::to_string(account->max_stage_lv));
    Seconds(0.2f);
    EXPECT_EQ(touch->statsPanel->getPositionY(), 282.0f);
    touch->CheckBoxCallback(touch->statsBox, eng::CheckBoxEventType::kUnselected);
    Seconds(0.2f);
    EXPECT_EQ(touch->statsPanel->getPosition().y, touch->statsHome.y);
    // An open sheet would now show 100%; the old 50% proves that closing stopped the writing.
    gd().statData.weakMulti = 2.0f;
    Frame();
    EXPECT_EQ(touch->statRows[4]->value->getString(), "50%");
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
}

}  // namespace
