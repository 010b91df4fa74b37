// The alarm watcher, the offline earnings and help popups, and the four
// upgrade popups as a player meets them: which counter changes raise a
// banner, when the offline panel appears and how it goes, and what each step
// button offers and refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hud_fixture.h"
#include "ui/common_popups.h"

namespace {

// Each test calls Init to take the account's counters as a baseline, changes the account by hand,
// and calls Update for each look the watcher takes. Banners(n) counts the banners of one kind
// raised so far in the test, so an unchanged count means that no new one came.
class AlarmTest : public hudtest::HudTest {
protected:
    BattleUILayer::AlarmCheck watcher;
};

// The Update made while the progress is 5 has to absorb the new count even though it shows
// nothing. Otherwise the same rise would still be pending when the progress reaches 100 and would
// show up late.
TEST_F(AlarmTest, ADailyQuestDoneDuringTheTutorialRaisesNoBannerThenOrLater) {
    account->tutorial_progress = 5;
    watcher.Init(hud);
    account->dailyCompleteCount += 1;
    watcher.Update();
    account->tutorial_progress = 100;
    watcher.Update();
    // A second look, so that a banner put off by one update would be counted too.
    watcher.Update();
    EXPECT_EQ(Banners(5), 0);
    account->dailyCompleteCount += 1;
    watcher.Update();
    EXPECT_EQ(Banners(5), 1);
}

// With S stones at Init, the purchase makes S+10 and SetPowerStone takes that as the new baseline.
// The fall to S+7 shows nothing but must move the baseline down, because the next stone gives S+8,
// which is still below S+10 and yet has to raise a banner.
TEST_F(AlarmTest, StonesTakenInBySetPowerStoneRaiseNoBannerOtherRisesDo) {
    watcher.Init(hud);
    account->stone += 10;  // bought in the shop
    watcher.SetPowerStone();
    watcher.Update();
    EXPECT_EQ(Banners(8), 0);
    account->stone -= 3;
    watcher.Update();
    EXPECT_EQ(Banners(8), 0);
    account->stone += 1;
    watcher.Update();
    EXPECT_EQ(Banners(8), 1);
}

TEST_F(AlarmTest, TheWorldMapsOwnUnlockLevelRaisesNoWorldStageBanner) {
    int unlock = gd().levelData.world_unlock_lv;
    int other = 0;
    // Looks for the first level above the unlock level that also opens a world stage. The highest
    // stage is moved along with each candidate before the question is asked, so the loop leaves
    // max_stage_lv changed and it is set again below.
    for (int level = unlock + 1; level <= gd().getBattleMaxLevel() && other == 0; ++level) {
        account->max_stage_lv = level;
        if (gd().IsWorldStageUnlockStageLV(level)) {
            other = level;
        }
    }
    // A zero means that the loaded levels hold no such stage, and the later checks would then have
    // nothing to compare.
    ASSERT_GT(other, 0);
    account->stage_lv = unlock - 1;
    // The highest stage already stands at the unlock level at Init, so the step that follows
    // changes only the current stage.
    account->max_stage_lv = unlock;
    watcher.Init(hud);
    account->stage_lv = unlock;
    watcher.Update();
    EXPECT_EQ(Banners(7), 0);
    account->stage_lv = other;
    account->max_stage_lv = other;
    watcher.Update();
    EXPECT_EQ(Banners(7), 1);
}

// Opened counts openings over the whole test. The second expectation of 1 therefore says that the
// slot gained after a rebirth opened nothing more.
TEST_F(AlarmTest, ANewBattleSlotBeforeAnyRebirthOpensTheHeroReward) {
    watcher.Init(hud);
    account->battleSlotNum += 1;
    watcher.Update();
    EXPECT_EQ(Opened("Popup_HeroReward"), 1);
    account->rebirth_num = 1;
    account->battleSlotNum += 1;
    watcher.Update();
    EXPECT_EQ(Opened("Popup_HeroReward"), 1);
}

// ---- offline earnings and help ----

class OfflinePopupTest : public hudtest::HudTest {
protected:
    // Builds the popup by hand, so the test must also raise flag 6 itself; the tests below check
    // that closing clears it.
    BattleUILayer::PopupWait* Open() {
        auto* popup = new BattleUILayer::PopupWait();
        popup->Init(hud, Number(342), Number(420));
        hud->addChild(popup, BattleUILayer::kZPopup);
        hud->SetPopupChecker(6, true);
        return popup;
    }
};

// The checks fall at 0.5 s (hidden) and 0.7 s (shown), which brackets the delay. The tap comes at
// 1.1 s, and by 1.4 s the popup has let go of its widget.
TEST_F(OfflinePopupTest, ThePanelShowsSixTenthsOfASecondAfterTheEffectAndOkShrinksIt) {
    BattleUILayer::PopupWait* popup = Open();
    // The popup leaves the screen when it closes, and this extra reference keeps it readable
    // afterwards. The release near the end balances it.
    popup->retain();
    EXPECT_EQ(EffectsOn(At(popup->widget, "EffectPos")), std::vector<int>{987});
    EXPECT_FALSE(popup->panel->isVisible());
    EXPECT_EQ(Text(popup->widget, "Main/Txt_Killed_Mon_Value"), "342");
    Seconds(0.5f);
    EXPECT_FALSE(popup->panel->isVisible());
    Seconds(0.2f);
    EXPECT_TRUE(popup->panel->isVisible());
    Seconds(0.4f);
    EXPECT_TRUE(Tap(popup->okButton));
    EXPECT_EQ(popup->getState(), UIPopupRoot::State::Closing);
    EXPECT_FALSE(hud->GetPopupChecker(6));
    // The bound sits just above 1, so a scale of exactly 1 passes. The shrink need not have moved
    // yet right after the tap; only growth is ruled out.
    EXPECT_LT(popup->panel->getScaleX(), 1.0f + 1e-6f);
    Seconds(0.3f);
    EXPECT_EQ(popup->widget, nullptr);
    popup->release();
    // The message after << is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
}

// The close comes at 0.2 s, well before the panel's delay has run out. The later wait goes past
// that moment with no expectation after it: the test passes if the frames run without touching the
// closed popup.
TEST_F(OfflinePopupTest, ClosedBeforeItsPanelShowsNothingRunsLater) {
    BattleUILayer::PopupWait* popup = Open();
    Seconds(0.2f);
    // The back key presses the popup's button as the player would.
    popup->ButtonCallback(popup->okButton, eng::TouchEventType::kEnded);
    EXPECT_FALSE(hud->GetPopupChecker(6));
    Seconds(1.5f);  // the panel's delayed call died with the popup
}

TEST_F(OfflinePopupTest, AHelpPopupShowsItsTitleAndBodyAndItsBackButtonClearsTheFlag) {
    struct Case {
        int type;
        const char* title;
    };
    // Types 9 and 11 have titles of their own, while type 3 stands for a type that gets the
    // general one.
    for (const Case& c : {Case{9, "Raid help"}, Case{11, "Party stats help"}, Case{3, "Help"}}) {
        SCOPED_TRACE(c.type);
        hud->CreatePopupHelp(c.type);
        EXPECT_TRUE(hud->GetPopupChecker(14));
        eng::Widget* root = nullptr;
        // The popup is looked up by its node name among the root's children, and the static_cast
        // relies on that name belonging to a widget.
        for (eng::Node* child : hud->getRootWidget()->getChildren()) {
            if (child->getName() == "Popup_Help") {
                root = static_cast<eng::Widget*>(child);
            }
        }
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(Text(root, "Main/Txt_Help"), c.title);
        // The casts check the node types as well: a missing or different node gives null, and the
        // assertion stops the test before it is used.
        auto* list = dynamic_cast<eng::ListView*>(At(root, "Main/ListView"));
        ASSERT_NE(list, nullptr);
        auto* body = dynamic_cast<eng::BitmapText*>(list->getItem(0));
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->getString(), doc().getDataHelpUIText(c.type));
        EXPECT_FALSE(body->getString().empty());
        Seconds(0.4f);
        EXPECT_TRUE(Tap(At(root, "Main/Btn_Back")));
        EXPECT_FALSE(hud->GetPopupChecker(14));
        // Gives this popup time to close before the next type opens another under the same name.
        Seconds(0.5f);
    }
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
}

// ---- the upgrade popups ----

class UpgradePopupTest : public hudtest::HudTest {
protected:
    // The base set-up has to run first, since the account is read here. The cap of the current
    // storage level is raised to 9999999 before 9000000 of the same unit is set, so the money fits
    // under it. With that much gold, a step that is refused is refused for its limit and not for
    // its price.
    void SetUp() override {
        HudTest::SetUp();
        gd().shareData.moneyCaps[account->money_lv]->money = Number(9999999, 20);
        gd().SetMoneyData(Number(9000000, 20));
    }
    // Gives null both when nothing is registered under the key and when the popup there is of
    // another type, so callers assert on the result before using it.
    template <class T>
    T* Registry(int key) {
        return dynamic_cast<T*>(hud->getRegistryPopup(key));
    }
    // A mastery of hero 1 at the level, its design capped at maxLv.
    Resource::Mastery* MasteryAt(int level, int maxLv) {
        Resource::Mastery* m = nullptr;
        // Takes the first mastery in the container's order that has a design with a non-zero type.
        // Null comes back if there is none.
        for (auto& entry : gd().resourceData.masteries) {
            if (entry.second->share != nullptr && entry.second->share->type != 0) {
                m = entry.second.get();
                break;
            }
        }
        if (m == nullptr) {
            return nullptr;
        }
        // The cap is written into the design data itself, so everything that reads this design
        // afterwards sees it. A cap of 0 means no limit.
        const_cast<Share::Mastery*>(m->share)->max_lv = maxLv;
        m->lv = level;
        m->isLearnAble = true;
        return m;
    }
    int Sent(int action) const {
        return static_cast<int>(std::count(battle->sent.begin(), battle->sent.end(), action));
    }
};

// The cap of 0 must not be read as a limit already passed, which would turn every step off at
// level 45.
TEST_F(UpgradePopupTest, AnUnlimitedMasteryKeepsAllThreeStepsOn) {
    Resource::Mastery* m = MasteryAt(45, 0);
    ASSERT_NE(m, nullptr);
    hud->CreatePopupMastery(m);
    auto* popup = Registry<BattleUILayer::PopupMastery>(PopupType::Mastery);
    ASSERT_NE(popup, nullptr);
    Frame();
    for (auto& step : popup->steps) {
        EXPECT_TRUE(step.enabled);
        EXPECT_TRUE(step.button->isBright());
        EXPECT_NE(step.priceLabel->getString(), "Maxed");
    }
    EXPECT_EQ(popup->limitLabel->getString(), "No level limit");
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
}

// At level 45 of 50 there are five levels left, and only the first step fits into them. The two
// larger ones show no price and no value.
TEST_F(UpgradePopupTest, StepsPastTheMasteryLimitAreOffEvenWithGoldToSpare) {
    Resource::Mastery* m = MasteryAt(45, 50);
    ASSERT_NE(m, nullptr);
    hud->CreatePopupMastery(m);
    auto* popup = Registry<BattleUILayer::PopupMastery>(PopupType::Mastery);
    ASSERT_NE(popup, nullptr);
    Frame();
    EXPECT_EQ(popup->limitLabel->getString(), "Up to level 50");
    EXPECT_TRUE(popup->steps[0].button->isBright());
    for (int i : {1, 2}) {
        EXPECT_FALSE(popup->steps[i].button->isBright());
        EXPECT_EQ(popup->steps[i].priceLabel->getString(), "Maxed");
        EXPECT_EQ(popup->steps[i].valueLabel->getString(), "");
    }
    // Sounds are cleared and a dark button is tapped: the level, the sent list and the effects all
    // have to stay as they were.
    ClearSounds();
    Tap(popup->steps[1].button);
    EXPECT_EQ(m->lv, 45);
    EXPECT_TRUE(battle->sent.empty());
    EXPECT_TRUE(Effects().empty());
    // The level is set directly, without a purchase, so the popup has to notice it on its next
    // frame.
    m->lv = 50;
    Frame();
    for (auto& step : popup->steps) {
        EXPECT_FALSE(step.button->isBright());
    }
}

// The popup rebuilds its prices only when the tap level changes, but reads the critical chance and
// the damage on every frame. A price changed in the account at the same level therefore stays off
// the label until the tap raises the level.
TEST_F(UpgradePopupTest, TapPricesFollowTheLevelWhileDamageAndCriticalLabelsFollowEveryFrame) {
    hud->CreatePopup(PopupType::Touch);
    auto* popup = Registry<BattleUILayer::PopupTouch>(PopupType::Touch);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(hud->GetPopupChecker(0));
    Frame();
    std::string price = popup->steps[0].priceLabel->getString();
    account->clickPrices[1] = Number(12345);  // a changed price at the same level
    gd().statData.criticalChance = 12.5f;
    gd().statData.tapDamage = Number(777);
    Frame();
    EXPECT_EQ(popup->steps[0].priceLabel->getString(), price);
    EXPECT_EQ(popup->chanceLabel->getString(), "12.5%");
    EXPECT_EQ(popup->damageLabel->getString(), Number(777).getString());
    Tap(popup->steps[0].button);
    EXPECT_EQ(Sent(11), 1);
    Frame();
    EXPECT_NE(popup->steps[0].priceLabel->getString(), price);
    EXPECT_EQ(popup->levelLabel->getString(), " Lv." + std::to_string(account->click_lv));
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
}

// No gems against a price of 10. The fill popup starts closing at once, but it leaves the registry
// only when the closing has run.
TEST_F(UpgradePopupTest, AFillWithTooFewGemsOpensTheCashShortDialogAndSendsNothing) {
    account->cash = 0;
    gd().levelData.money_fill_price = 10;
    hud->CreatePopup(PopupType::MoneyFill);
    auto* popup = Registry<BattleUILayer::PopupMoneyFill>(PopupType::MoneyFill);
    ASSERT_NE(popup, nullptr);
    Frame();
    Tap(popup->fillButton);
    ASSERT_NE(hud->getCommonPopup(), nullptr);
    EXPECT_EQ(hud->getCommonPopup()->content->getString(),
              doc().getDataDialogString("Popup_Cash_Short_Message"));
    EXPECT_TRUE(battle->sent.empty());
    EXPECT_EQ(popup->getState(), UIPopupRoot::State::Closing);
    EXPECT_TRUE(hud->GetPopupChecker(2));  // only its exit clears the flag
    Seconds(0.5f);
    EXPECT_EQ(hud->getRegistryPopup(PopupType::MoneyFill), nullptr);
}

// The price is multiplied by the ratio once for each fill already made today: 10 x 1.5 x 1.5 =
// 22.5, shown as 22.
TEST_F(UpgradePopupTest, TheFillPriceGrowsWithTodaysFills) {
    gd().levelData.money_fill_price = 10;
    gd().levelData.money_fill_price_ratio = 1.5f;
    account->daily_money_fill = 2;
    hud->CreatePopup(PopupType::MoneyFill);
    auto* popup = Registry<BattleUILayer::PopupMoneyFill>(PopupType::MoneyFill);
    Frame();
    EXPECT_EQ(popup->priceLabel->getString(), "22");
}

TEST_F(UpgradePopupTest, TheUnitTableTogglesAndClosesByItsOwnExit) {
    hud->CreatePopup(PopupType::Money);
    auto* popup = Registry<BattleUILayer::PopupMoney>(PopupType::Money);
    ASSERT_NE(popup, nullptr);
    Frame();
    Seconds(0.4f);
    EXPECT_NE(Text(popup->unitPanel, "ListView/Text_Unit").find("b = 1,000a"), std::string::npos);
    eng::Widget* info = At(popup->mainPanel, "Btn_Unit_Info");
    // Each press flips the table, and the main panel moves to -250 to make room or back to 0. The
    // sequence ends open so that the table's own exit button has something to close.
    for (bool open : {true, false, true}) {
        popup->ButtonCallback(info, eng::TouchEventType::kEnded,
                              BattleUILayer::PopupMoney::UnitInfo);
        Seconds(0.2f);
        EXPECT_EQ(popup->unitOpen, open);
        EXPECT_EQ(popup->unitPanel->isVisible(), open);
        EXPECT_EQ(popup->mainPanel->getPositionX(), open ? -250.0f : 0.0f);
    }
    EXPECT_TRUE(Tap(At(popup->unitPanel, "Btn_Exit")));
    Seconds(0.2f);
    EXPECT_FALSE(popup->unitOpen);
    EXPECT_FALSE(popup->unitPanel->isVisible());
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
}

TEST_F(UpgradePopupTest, AtTheTopStorageLevelTheUpgradeIsOffAndTheNextPanelRepeatsTheCurrent) {
    // The caps are ordered by level, so the last key is the highest one.
    int top = gd().shareData.moneyCaps.rbegin()->first;
    account->money_lv = top;
    hud->CreatePopup(PopupType::Money);
    auto* popup = Registry<BattleUILayer::PopupMoney>(PopupType::Money);
    Frame();
    EXPECT_FALSE(popup->upgradeButton.button->isBright());
    EXPECT_EQ(popup->upgradeButton.priceLabel->getString(), "Maxed");
    // With no higher row to show, the next panel falls back to the current level and capacity.
    EXPECT_EQ(popup->nextLevel->getString(), std::to_string(top));
    EXPECT_EQ(popup->nextCapacity->getString(), popup->currentCapacity->getString());
    Tap(popup->upgradeButton.button);
    EXPECT_TRUE(battle->sent.empty());
    EXPECT_EQ(account->money_lv, top);
}

// A tap on the exit button clears the popup's flag at once, while the popup leaves the registry
// only after its closing has run.
TEST_F(UpgradePopupTest, OnlyTheExitButtonsClearTheirFlags) {
    struct Case {
        int key;
        int flag;
    };
    for (const Case& c :
         {Case{PopupType::Touch, 0}, Case{PopupType::Money, 1}, Case{PopupType::MoneyFill, 2}}) {
        SCOPED_TRACE(c.key);
        hud->CreatePopup(c.key);
        UIPopupRoot* popup = hud->getRegistryPopup(c.key);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(hud->GetPopupChecker(c.flag));
        Frame();
        Seconds(0.4f);
        // The storage popup keeps its exit one panel deeper, because its main part is a panel
        // beside the unit table.
        eng::Widget* exit = At(popup->widget, c.key == PopupType::Money ? "Main/Panel_Main/Btn_Exit"
                                                                        : "Main/Btn_Exit");
        EXPECT_TRUE(Tap(exit));
        EXPECT_FALSE(hud->GetPopupChecker(c.flag));
        Seconds(0.5f);
        EXPECT_EQ(hud->getRegistryPopup(c.key), nullptr);
    }
    // Another close (the back key's) leaves the flag as it is.
    hud->CreatePopup(PopupType::Touch);
    // Closing without an action takes the path that skips the exit button's handler, so flag 0
    // remains set.
    hud->getRegistryPopup(PopupType::Touch)->Close(UIPopupRoot::CloseActionType::None);
    EXPECT_TRUE(hud->GetPopupChecker(0));
}

}  // namespace
