// The bottom menu as a player uses it: the slide button, the tabs with
// their spinner and reads, the alarm dots and the hint balloons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle_ui/menu_quest.h"
#include "battle_ui/menu_shop.h"
#include "battle_ui/menu_world.h"
#include "support/battle_screen_fixture.h"

namespace {

using battletest::BattleScreenTest;
using Menu = BattleUILayer::MainMenu;

// The battle is started in SetUp() because the menu belongs to the running battle screen. When the
// menu is null, the fatal ASSERT makes the framework skip the test body, so the tests use it
// without a check.
class MainMenuTest : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        StartBattle();
        menu = layer->getMainMenu();
        ASSERT_NE(menu, nullptr);
    }
    // Runs no frame after the tap, so a test can look at the spinner before time passes.
    bool TapTab(int type) { return eng::TapWidget(menu->getTab(type)); }
    Menu* menu = nullptr;
};

TEST_F(MainMenuTest, TheLayoutHasEveryPartTheMenuLooksUp) {
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
    for (int type = Menu::WorldMap; type <= Menu::Message; ++type) {
        EXPECT_NE(menu->getTab(type), nullptr) << type;
    }
    auto* label = dynamic_cast<eng::BitmapText*>(
        eng::FindWidgetByPath(menu->widget, "Panel_Slide/CheckBox_Worldmap/Txt_Worldmap"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Adventure");
    EXPECT_FALSE(menu->touchable->isEnabled());
    EXPECT_EQ(menu->slidePanel->getPosition().x, Menu::kClosedX);
}

TEST_F(MainMenuTest, SlidingOpenTurnsTheHudOffButTheMonsterBarAndShutTurnsItBack) {
    ASSERT_TRUE(eng::TapWidget(menu->slideButton));
    // The slide takes a few frames; the positions are compared exactly, so it has to be over
    // first.
    Frames(4);
    EXPECT_TRUE(menu->isSlidOpen());
    EXPECT_EQ(menu->slidePanel->getPosition().x, Menu::kOpenX);
    EXPECT_TRUE(menu->touchable->isEnabled());
    EXPECT_FALSE(layer->mainMoney->isEnabled());
    EXPECT_FALSE(layer->mainTouch->isEnabled());
    EXPECT_FALSE(layer->mainStage->isEnabled());
    EXPECT_FALSE(layer->mainCharacter->isEnabled());
    EXPECT_FALSE(layer->mainSkill->isEnabled());
    EXPECT_TRUE(layer->mainMonster->isEnabled());
    EXPECT_EQ(Sounds(), std::vector<int>{Menu::kSoundOpen});

    // Dropped so that the list after shutting holds only the sounds of the shutting, in their
    // order.
    ClearSounds();
    ASSERT_TRUE(eng::TapWidget(menu->slideButton));
    Frames(4);
    EXPECT_FALSE(menu->isSlidOpen());
    EXPECT_EQ(menu->slidePanel->getPosition().x, Menu::kClosedX);
    EXPECT_TRUE(layer->mainMoney->isEnabled());
    EXPECT_TRUE(layer->mainSkill->isEnabled());
    // The hero panel, switched on, chooses its slot tab again (its sound).
    EXPECT_EQ(Sounds(), (std::vector<int>{BattleUILayer::kSoundTab, Menu::kSoundClose}));
}

TEST_F(MainMenuTest, TheFirstTabSpinsAtOnceAndBuildsItsAnimatedPageWithItsReads) {
    layer->OpenMenu();
    Frames(4);
    // Opening the menu may have sent reads of its own; from here on the list holds only what the
    // tab asks for.
    scene->sent.clear();
    ASSERT_TRUE(TapTab(Menu::WorldMap));
    // No frame has run since the tap: the overlay comes from the tap itself and the page only
    // after the delay.
    ASSERT_NE(menu->switchOverlay, nullptr);
    EXPECT_TRUE(menu->switchOverlay->spinner->isVisible());
    EXPECT_EQ(menu->getOpenPage(), nullptr);
    Frames(2);
    EXPECT_EQ(menu->getOpenPage(), nullptr);  // 0.1 s later
    Frames(2);
    auto* world = dynamic_cast<BattleUILayer::MenuWorldMap*>(menu->getOpenPage());
    ASSERT_NE(world, nullptr);
    // Four frames after the tap the opening movement is still running, so the state is not Open
    // yet. The shop in the next test is Open after the same four frames because it follows another
    // page.
    EXPECT_NE(world->getState(), UIPopupRoot::State::Open) << "animated";
    EXPECT_EQ(menu->switchOverlay, nullptr);
    EXPECT_EQ(world->widget->getPosition(), eng::Vec2(274.0f, 10.0f));
    EXPECT_EQ(
        scene->sent,
        (std::vector<int>{ServerAction::Get_World_Data, ServerAction::Get_Ranker,
                          ServerAction::Get_Ranking, ServerAction::Get_Ranker_Medal,
                          ServerAction::Get_Ranking_Medal, ServerAction::Get_Ranker_Yesterday}));
    // Only the first read waits; the others' answers end nothing.
    EXPECT_EQ(layer->getPendingAction(), ServerAction::Get_World_Data);
}

TEST_F(MainMenuTest, TheOpenTabRebuildsNothingAndAnotherTabDoesNotAnimate) {
    layer->OpenMenu();
    // Opens the hero page directly, without the delay of a tab tap, so there is a page to compare
    // with at once.
    menu->PopupOpen(Menu::Hero, false);
    BattleUILayer::MenuRoot* hero = menu->getOpenPage();
    ASSERT_NE(hero, nullptr);
    scene->sent.clear();
    ASSERT_TRUE(TapTab(Menu::Hero));
    Frames(4);
    // The same pointer means that the page was kept; a rebuilt page would also have sent its reads
    // again or put up the overlay.
    EXPECT_EQ(menu->getOpenPage(), hero);
    EXPECT_EQ(menu->switchOverlay, nullptr);

    ASSERT_TRUE(TapTab(Menu::Shop));
    Frames(4);
    auto* shop = dynamic_cast<BattleUILayer::MenuShop*>(menu->getOpenPage());
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getState(), UIPopupRoot::State::Open) << "not animated";
    EXPECT_EQ(scene->sent, std::vector<int>{ServerAction::Get_Shop_Data});
}

TEST_F(MainMenuTest, TheBackKeyClosesThePageThenSlidesTheMenuShut) {
    layer->OpenMenuDailyQuest();
    Frames(4);
    ASSERT_NE(dynamic_cast<BattleUILayer::MenuQuest*>(menu->getOpenPage()), nullptr);
    ClearSounds();
    // One call takes away one layer: first the page with its sound while the menu stays open, and
    // on the next call the menu itself.
    layer->ClosePopupAll();
    EXPECT_EQ(menu->getOpenPage(), nullptr);
    EXPECT_EQ(Sounds(), std::vector<int>{14});
    EXPECT_TRUE(menu->isSlidOpen());
    layer->ClosePopupAll();
    EXPECT_FALSE(menu->isSlidOpen());
}

TEST_F(MainMenuTest, NavigationOpensTheMenuAtOnceOnThePageAskedFor) {
    // No frame runs anywhere in this test, so the menu must be fully open and the page built
    // inside the call. Argument 2 selects the ManaCoin shelf.
    layer->OpenMenuShop(2);
    auto* shop = dynamic_cast<BattleUILayer::MenuShop*>(menu->getOpenPage());
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(menu->slidePanel->getPosition().x, Menu::kOpenX);
    EXPECT_EQ(shop->getShopType(), BattleUILayer::MenuShop::ManaCoin);
    // The shop is still open here; the navigation replaces it without closing it first.
    layer->OpenMenuAchievement();
    auto* quest = dynamic_cast<BattleUILayer::MenuQuest*>(menu->getOpenPage());
    ASSERT_NE(quest, nullptr);
    EXPECT_EQ(quest->getType(), BattleUILayer::MenuQuest::Achieve);
    layer->initWorldbossPopup();
    auto* world = dynamic_cast<BattleUILayer::MenuWorldMap*>(menu->getOpenPage());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->getMenuState(), BattleUILayer::MenuWorldMap::BossRaid);
}

TEST_F(MainMenuTest, TheAlarmDotsFollowTheMarks) {
    // Mark 7 has to light two dots, the one of tab 2 and the one on the slide button, and clearing
    // it has to put out both.
    gd().alarms[7] = true;  // an achievement to take
    menu->Update();
    EXPECT_TRUE(menu->tabAlarms[2]->isVisible());  // the quest tab
    EXPECT_FALSE(menu->tabAlarms[0]->isVisible());
    EXPECT_TRUE(menu->slideAlarm->isVisible());
    gd().alarms[7] = false;
    menu->Update();
    EXPECT_FALSE(menu->tabAlarms[2]->isVisible());
    EXPECT_FALSE(menu->slideAlarm->isVisible());
}

TEST_F(MainMenuTest, HintBalloonsShowOnlyBetweenStagesSevenAndAHundred) {
    struct Case {
        int stage;
        bool shown;
    };
    // 6 and 101 lie just outside the range on either side, and 50 lies inside it.
    for (const Case& c : {Case{6, false}, Case{50, true}, Case{101, false}}) {
        SCOPED_TRACE(c.stage);
        account->stage_lv = c.stage;
        for (eng::Widget* balloon : menu->balloons) {
            // Hidden before each case, or the balloon shown at stage 50 would still be visible
            // when 101 is checked.
            balloon->setVisible(false);
        }
        menu->RunBalloonAction(1);  // odd: the chest balloon
        EXPECT_EQ(menu->balloons[Menu::Chest]->isVisible(), c.shown);
    }
}

}  // namespace
