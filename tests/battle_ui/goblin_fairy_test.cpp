// The goblin's announcement and reward and the fairy's gold gift on the
// battle screen, as a player meets them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle_ui/goblin_fairy_events.h"
#include "core/format_checked.h"
#include "engine/layout_animation.h"
#include "play/battle_monster.h"
#include "support/battle_screen_fixture.h"

namespace {

using battletest::BattleScreenTest;
using Reward = BattleUILayer::PopupGoblinReward;

// Falls back to a string that holds the path, so a failed comparison names the label that was not
// found, or was no BitmapText, instead of crashing on a null pointer.
std::string Text(eng::Node* root, const std::string& path) {
    auto* label = dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(root, path));
    return label != nullptr ? label->getString() : "<missing " + path + ">";
}

// Each test begins with a running battle and ends with the toast check in TearDown, so a layout
// name that the code fails to find makes the test fail even when its own expectations hold.
class GoblinFairyTest : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        StartBattle();
    }
    void TearDown() override {
        // The streamed front() is evaluated only when the expectation fails, which means the list
        // has at least one entry. The check runs before the base class tears the fixture down.
        EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
        BattleScreenTest::TearDown();
    }
    // Looks only at direct children of the layer's root and skips hidden ones. A null result
    // therefore means closed or hidden, which is how the tests below check that a popup has gone.
    eng::Widget* OnLayerNamed(const std::string& layout) {
        for (eng::Node* child : layer->getRootWidget()->getChildren()) {
            auto* widget = dynamic_cast<eng::Widget*>(child);
            if (widget != nullptr && widget->getName() == layout && widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }
    // The counts of the reward rows, in list order.
    std::vector<std::string> RowCounts(eng::Widget* popup) {
        // An empty result means no rows or no list. A row without its count label still adds an
        // entry, the placeholder from Text, so the number of entries matches the number of rows.
        std::vector<std::string> out;
        auto* list = dynamic_cast<eng::ListView*>(eng::FindWidgetByPath(popup, "Main/ListView"));
        if (list != nullptr) {
            for (eng::Widget* row : list->getItems()) {
                out.push_back(Text(row, "Txt_EA"));
            }
        }
        return out;
    }
};

TEST_F(GoblinFairyTest, TheRewardListsGemsThenHeroStonesThenWeaponStonesInIndexOrder) {
    GoblinRewardData reward;
    reward.money = Number(1234);
    reward.cashCount = 2;
    reward.characterStones = {{7, 4}, {3, 5}, {999, 8}};  // 999: no such hero
    reward.weaponStones = {{5, 6}};
    layer->CreatePopupGoblinReward(&reward);
    eng::Widget* popup = OnLayerNamed("Popup_Goblin_Reward");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), BattleUILayer::kZResultPopup);
    // 2 is the gem count, 5 belongs to hero 3 and 4 to hero 7 although 7 was given first, and 6
    // belongs to weapon 5. Hero 999 gets no row, so its 8 is absent.
    EXPECT_EQ(RowCounts(popup), (std::vector<std::string>{"2", "5", "4", "6"}));
    EXPECT_EQ(Text(popup, "Main/Txt_Reward_1_Value"), Number(1234).getString());
    EXPECT_FALSE(eng::FindWidgetByPath(popup, "Main/Txt_Reward_No")->isEnabled());
}

TEST_F(GoblinFairyTest, GoldAloneShowsNoRewardAndTheDaysGoblinsFillTheLine) {
    // The quest progress of 2 is what the line counts as met. The text takes the pair {3, 2},
    // three left and two met, out of the five that the next test shows as {5, 0}.
    fixture::AddDailyQuest(gd(), Reward::kGoblinQuest, 2, false);
    GoblinRewardData reward;
    reward.money = Number(50);
    layer->CreatePopupGoblinReward(&reward);
    eng::Widget* popup = OnLayerNamed("Popup_Goblin_Reward");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(RowCounts(popup).empty());
    EXPECT_TRUE(eng::FindWidgetByPath(popup, "Main/Txt_Reward_No")->isEnabled());
    EXPECT_EQ(Text(popup, "Main/Txt_GoblinAppear_Value"),
              FormatChecked("RemainGoblinAppearChance",
                            doc().getDataUiString("RemainGoblinAppearChance"), {3, 2}));
}

TEST_F(GoblinFairyTest, WithoutTheGoblinQuestNoGoblinCountsAsMet) {
    // Removes the quest record itself instead of setting it to zero, so the popup has to cope with
    // a failed lookup and fall back to none met.
    gd().resourceData.dailyQuests.erase(Reward::kGoblinQuest);
    GoblinRewardData reward;
    layer->CreatePopupGoblinReward(&reward);
    eng::Widget* popup = OnLayerNamed("Popup_Goblin_Reward");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Text(popup, "Main/Txt_GoblinAppear_Value"),
              FormatChecked("RemainGoblinAppearChance",
                            doc().getDataUiString("RemainGoblinAppearChance"), {5, 0}));
}

TEST_F(GoblinFairyTest, TheRewardPanelAppearsAfterItsEffectAndItsButtonClosesIt) {
    GoblinRewardData reward;
    layer->CreatePopupGoblinReward(&reward);
    eng::Widget* popup = OnLayerNamed("Popup_Goblin_Reward");
    ASSERT_NE(popup, nullptr);
    eng::Widget* panel = eng::FindWidgetByPath(popup, "Main");
    EXPECT_EQ(eng::FindWidgetByPath(popup, "EffectPos")->getChildren().size(), 1u);
    // The two checks bracket the delay: after 16 frames the panel is still hidden, after 16 + 4 =
    // 20 it is shown. A change to the frame length or to the delay has to keep 0.6 s between them.
    Frames(16);
    EXPECT_FALSE(panel->isVisible()) << "hidden for the first 0.6 s";
    Frames(4);
    EXPECT_TRUE(panel->isVisible());
    Frames(10);
    ASSERT_TRUE(eng::TapWidget(popup, "Main/Btn_Confirm"));
    Frames(20);
    EXPECT_EQ(OnLayerNamed("Popup_Goblin_Reward"), nullptr);
    EXPECT_FALSE(layer->GetAllPopupChecker()) << "the reward sets no popup flag";
}

TEST_F(GoblinFairyTest, TheGoblinAnnouncementPlaysOnceAndGoes) {
    layer->CreateEventPopup(0);
    eng::Widget* event = OnLayerNamed("Event_Goblin");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getLocalZOrder(), BattleUILayer::kZEvent);
    EXPECT_EQ(Text(event, "Panel/Txt_Goblin"), doc().getDataUiString("GoblinAppear"));
    EXPECT_TRUE(eng::LayoutAnimator::isPlaying(event, "Goblin_Appear_Ani"));
    // No tap is sent. The announcement has to remove itself once its animation has run out, and 70
    // frames leave time for that.
    Frames(70);
    EXPECT_EQ(OnLayerNamed("Event_Goblin"), nullptr);
}

// Has no expectation of its own. It passes when the reset, five frames into both the announcement
// and the reward, gets through without a crash and TearDown finds no toast.
TEST_F(GoblinFairyTest, LeavingTheBattleDuringTheAnnouncementFreesIt) {
    layer->CreateEventPopup(0);
    GoblinRewardData reward;
    layer->CreatePopupGoblinReward(&reward);
    Frames(5);
    eng::Director::Instance().reset();
    // The reset has taken the scene down, so the old pointer must not be used again by the
    // fixture.
    layer = nullptr;
}

TEST_F(GoblinFairyTest, WatchingTheAdvertisementGrantsTheGoldPastAFullStorage) {
    account->purchase = 0;
    // The storage starts exactly full, so a grant that respected the capacity would add nothing.
    // The sum of before and 500 can only be reached by going past it.
    account->money = gd().getMoneyCapacity(0);
    const Number before = gd().getMoney();
    layer->FairyADShow(Number(500));
    eng::Widget* popup = OnLayerNamed("Popup_Fairy_AD");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Text(popup, "Main/Txt_BuffContent"), Number(500).getString());
    Frames(10);
    ASSERT_TRUE(eng::TapWidget(popup, "Main/Btn_Confirm"));
    // No frames are run between the tap and this check, so the gold has to be added inside the
    // button's own handler.
    EXPECT_EQ(gd().getMoney(), before + Number(500));
    EXPECT_EQ(QueuedActions(), std::vector<int>{ServerAction::Update_User});
    EXPECT_NE(OnLayerNamed("AlarmMessage"), nullptr);
    EXPECT_EQ(platform_.Count("ShowRandomAd"), 1)
        << "the gold came without waiting for the advertisement";
}

TEST_F(GoblinFairyTest, CancellingTheFairyGiftAddsNothing) {
    account->purchase = 0;
    const Number before = gd().getMoney();
    layer->FairyADShow(Number(500));
    eng::Widget* popup = OnLayerNamed("Popup_Fairy_AD");
    ASSERT_NE(popup, nullptr);
    Frames(10);
    ASSERT_TRUE(eng::TapWidget(popup, "Main/Btn_Cancel"));
    // The frames let the popup close, and they would also bring out a grant that arrived late.
    Frames(20);
    EXPECT_EQ(gd().getMoney(), before);
    EXPECT_TRUE(QueuedActions().empty());
    EXPECT_EQ(OnLayerNamed("Popup_Fairy_AD"), nullptr);
}

}  // namespace
