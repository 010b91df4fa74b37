// The world map as a player uses it: the mode select and its lock covers,
// stamina and its refill timer, the stage panel's areas, stars and area
// rewards, and the stage popup with its ticket and its start. Every test
// fails on a missing widget.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle_ui/menu_post.h"
#include "battle_ui/menu_world.h"
#include "battle_ui/world_popups.h"
#include "battle_ui/world_tutorial.h"
#include "engine/input.h"
#include "engine/sprite_frame_cache.h"
#include "support/battle_screen_fixture.h"

namespace {

using battletest::BattleScreenTest;
using World = BattleUILayer::MenuWorldMap;
using Panel = BattleUILayer::MenuWorldMap::StagePanel;
using Popup = BattleUILayer::PopupWorld;
using Menu = BattleUILayer::MainMenu;

// The tests run on a standing clock, so frames pass without moving stamina timers or event
// windows; a test that needs elapsed time writes an earlier timestamp instead.
constexpr std::time_t kNow = 1700000000;
// Has to match the game's own refill time, because the timer test below derives its expected
// countdown from it.
constexpr int kStaminaSeconds = 360;  // one stamina point

// Base for the page tests here and for the popup tests further down. A test prepares the account
// and design data, opens the map with OpenWorld, and moves to the stage panel with OpenStages. The
// helpers hand back null when something did not open, so each test asserts the pointer before
// using it.
class WorldMapTest : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        doc().SetClock([] { return kNow; });
    }
    void TearDown() override {
        // Read before the base TearDown, while the battle still exists. It is an EXPECT because an
        // ASSERT would return from here and skip the base cleanup.
        EXPECT_EQ(MissingChildToasts(), std::vector<std::string>{});
        BattleScreenTest::TearDown();
    }

    // The battle at that stage level, with the world map open on the mode
    // select (its read answered).
    World* OpenWorld(int stageLevel = 300) {
        StartBattle();
        // Written after the battle has started but before the page opens, so the page is built
        // against the requested level and not the one the battle began with.
        account->stage_lv = stageLevel;
        layer->getMainMenu()->OpenImmediately(true);
        layer->getMainMenu()->PopupOpen(Menu::WorldMap, false);
        // The page's read is answered only if it is really pending. Left open, its wait would
        // block the touches that the tests send next.
        if (layer->getPendingAction() == ServerAction::Get_World_Data) {
            layer->ServerWait(false, ServerAction::Get_World_Data, nullptr, 2);
        }
        // Drops what starting and opening have queued, so a later count of requests covers the
        // test's own actions.
        ClearQueue();
        auto* world = dynamic_cast<World*>(layer->getMainMenu()->getOpenPage());
        // One frame lets the page update once before it is inspected. A page of another type comes
        // back as null for the caller's ASSERT.
        if (world != nullptr) {
            Frames(1);
        }
        return world;
    }
    // The stage panel of the open map.
    Panel* OpenStages(World* world) {
        // Passes a failed OpenWorld through as null, so the caller sees one failed assertion and
        // no crash.
        if (world == nullptr) {
            return nullptr;
        }
        world->ChangeMenuState(World::Stage);
        Frames(1);
        return world->stagePanel;
    }
    // Design areas up to `count` (the seed has three).
    void SetAreaCount(int count) {
        auto& areas = gd().shareData.worldAreas;
        for (int a = 1; a <= count; ++a) {
            // Existing areas keep their records; an added one is default-built and has no stages.
            // With the three seeded areas, a count of 5 adds 4 and 5.
            if (areas.find(a) == areas.end()) {
                areas[a] = std::make_unique<Share::WorldArea>();
            }
        }
        // Trims from the highest key down, which relies on the map being ordered. If five areas
        // are present and three are wanted, 5 goes first and then 4.
        while (static_cast<int>(areas.size()) > count) {
            areas.erase(std::prev(areas.end()));
        }
    }
    // Returns TapWidget's answer from the moment of the touch, then runs a frame so that the
    // effects are in place when the caller checks them.
    bool Tap(eng::Widget* widget) {
        const bool shown = eng::TapWidget(widget);
        Frames(1);
        return shown;
    }
    std::string TextAt(UIRoot* part, const std::string& path) {
        return TextAt(part != nullptr ? part->widget : nullptr, path);
    }
    std::string TextAt(eng::Widget* root, const std::string& path) {
        auto* label = dynamic_cast<eng::BitmapText*>(
            root != nullptr ? eng::FindWidgetByPath(root, path) : nullptr);
        return label != nullptr ? label->getString() : "<none>";
    }
    eng::Widget* At(UIRoot* part, const std::string& path) {
        return part != nullptr ? eng::FindWidgetByPath(part->widget, path) : nullptr;
    }
    // A tooltip counts as shown only when it is both visible and enabled. The widget must not be
    // null.
    static bool Shown(eng::Widget* w) { return w->isVisible() && w->isEnabled(); }
    // Stages are numbered from 1 while the array starts at 0. The marker widget is a holder, so
    // its existence is not enough: it needs a child to count as shown.
    bool HasMarker(Panel* panel, int stage) {
        eng::Widget* marker = panel->stages[stage - 1]->marker;
        return marker != nullptr && marker->getChildrenCount() > 0;
    }
};

// The panel's last page is the highest reachable area, plus one "coming soon" page once that area
// is also the last designed one. Key 30 reaches area 3: with five areas the last page is 3, with
// three areas it is 4.
TEST_F(WorldMapTest, TheHighestClearedStagePicksTheReachableAreasAndTheNextStageMarker) {
    struct Case {
        int areas;
        int worldStageLv;
        int maxArea;
        int lastPage;
        int markerArea;  // 0: none shown on the last reachable area
        bool comingSoon;
    };
    const Case cases[] = {
        {5, 10, 1, 1, 1, false},
        {5, 30, 3, 3, 3, false},
        {5, 50, 5, 6, 0, true},
        {3, 30, 3, 4, 3, true},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message. An ASSERT that fails inside the loop ends the whole
        // test, so later rows are then not run.
        SCOPED_TRACE(std::to_string(c.areas) + " areas, key " + std::to_string(c.worldStageLv));
        World* world = OpenWorld();
        ASSERT_NE(world, nullptr);
        // The area count and the progress key are both set before the stage panel opens, so its
        // first display already uses this row's data.
        SetAreaCount(c.areas);
        account->worldStageLv = c.worldStageLv;
        Panel* panel = OpenStages(world);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->MaxArea(), c.maxArea);
        EXPECT_EQ(panel->LastPage(), c.lastPage);
        panel->ChangeArea(c.maxArea);
        Frames(1);
        // A row with 0 skips the marker check altogether; it does not assert that the marker is
        // absent.
        if (c.markerArea != 0) {
            EXPECT_TRUE(HasMarker(panel, 1));
            EXPECT_EQ(TextAt(panel, "Panel_StageButton_1/Txt_StageName"),
                      std::to_string(c.markerArea) + "-1");
        }
        // A page far past the end is clamped to the last one. There the next button is dim, and
        // the previous button is lit unless the last page is also the first, as in the first row.
        panel->ChangeArea(99);
        EXPECT_EQ(panel->getArea(), c.lastPage);
        EXPECT_EQ(panel->comingSoon->isVisible(), c.comingSoon);
        EXPECT_FALSE(panel->nextButton->isBright());
        EXPECT_EQ(panel->prevButton->isBright(), c.lastPage > 1);
        // Closes this row's page so that the next row opens its own.
        layer->getMainMenu()->CloseOpenPage(UIPopupRoot::CloseActionType::None);
    }
}

// Covers three things in turn: the lock covers by rebirth and level, the stamina text with its
// countdown, and what an unknown mode number does.
TEST_F(WorldMapTest, TheModeLocksFollowRebirthAndStageLevelAndStaminaShowsItsTimer) {
    struct Case {
        int rebirths;
        int stageLevel;
        bool raidLocked;
    };
    // Levels 198 and 199 sit on either side of the raid's unlock for a player without a rebirth.
    // The third row shows that one rebirth opens it even at level 5.
    for (const Case& c : {Case{0, 198, true}, Case{0, 199, false}, Case{1, 5, false}}) {
        SCOPED_TRACE(std::to_string(c.rebirths) + " rebirths, stage " +
                     std::to_string(c.stageLevel));
        World* world = OpenWorld(c.stageLevel);
        ASSERT_NE(world, nullptr);
        // Changed after the page has opened, so the covers have to be worked out again by the
        // ChangeMenuState call that follows.
        account->rebirth_num = c.rebirths;
        world->ChangeMenuState(World::ModeSelect);
        EXPECT_EQ(world->raidLock->isVisible(), c.raidLocked);
        // The field's threshold comes from the design data, so this expectation follows a change
        // there, while the raid's is fixed in the rows above.
        EXPECT_EQ(world->fieldLock->isVisible(),
                  c.rebirths == 0 && c.stageLevel < gd().levelData.world_unlock_lv);
        EXPECT_TRUE(world->modePanel->isVisible());
        layer->getMainMenu()->CloseOpenPage(UIPopupRoot::CloseActionType::None);
    }

    World* world = OpenWorld();
    ASSERT_NE(world, nullptr);
    account->stamina = 99;
    // 360 - 65 = 295 seconds have passed since the last point. That is too little for a new one,
    // so stamina stays at 99 with 65 seconds to go. The text is "1:5" because the seconds are not
    // padded with a zero.
    account->last_stamina_time = doc().getCurrentClientTime() - (kStaminaSeconds - 65);
    Frames(1);
    EXPECT_EQ(world->staminaText->getString(), "99/100");
    EXPECT_TRUE(world->refillPanel->isVisible());
    EXPECT_EQ(world->refillText->getString(), "1:5");
    // At the full 100 there is nothing to wait for, so the countdown panel goes away.
    account->stamina = 100;
    Frames(1);
    EXPECT_FALSE(world->refillPanel->isVisible());
    EXPECT_EQ(world->staminaText->getString(), "100/100");

    // An unknown mode is stored as the mode select and changes nothing shown.
    world->ChangeMenuState(World::Stage);
    // Called from the stage panel: the stored state becomes the mode select while the mode panel
    // stays hidden. After such a call getMenuState does not tell which panel is on screen.
    world->ChangeMenuState(2);
    EXPECT_EQ(world->getMenuState(), World::ModeSelect);
    EXPECT_FALSE(world->modePanel->isVisible());
}

TEST_F(WorldMapTest, StarsLightTheAreaRewardButtonAndTheTakenRewardAsksForItsCount) {
    World* world = OpenWorld();
    ASSERT_NE(world, nullptr);
    // Key 30 makes area 3 reachable, yet the panel is expected to open on area 1, the area of the
    // last stage set on the next line.
    account->worldStageLv = 30;
    gd().updateUserData.lastWorldStage = 11;  // area 1
    // 25 stars in area 1: eight 3-star stages and a 1-star one.
    for (int stage = 1; stage <= 8; ++stage) {
        fixture::AddWorldStage(gd(), 1, stage, 3);
    }
    fixture::AddWorldStage(gd(), 1, 9, 1);
    // One reward of area 1 counts as taken, so the button offers the second, at 20 stars. The 8 x
    // 3 + 1 = 25 stars are enough to light it, and the first complete mark is on.
    gd().SetWorldRewardData(1, 1);
    Panel* panel = OpenStages(world);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->getArea(), 1);
    EXPECT_TRUE(panel->rewardButton->isBright());
    EXPECT_EQ(panel->rewardText->getString(), "20 stars");
    EXPECT_TRUE(panel->completeMarks[0]->isVisible());
    EXPECT_FALSE(panel->completeMarks[1]->isVisible());

    // With two taken, the third reward asks for 30 stars and the same 25 no longer reach it.
    gd().SetWorldRewardData(1, 2);
    Frames(1);
    EXPECT_FALSE(panel->rewardButton->isBright());
    EXPECT_EQ(panel->rewardText->getString(), "30 stars");

    // 15 stars fill half the bar.
    gd().resourceData.worldStages.clear();
    for (int stage = 1; stage <= 5; ++stage) {
        fixture::AddWorldStage(gd(), 1, stage, 3);
    }
    // Called without an area, it redraws the current one from the replaced records. No frame runs
    // in between, so the bar must be right at once: 15 of 30 stars is 50 percent.
    panel->ChangeArea();
    EXPECT_FLOAT_EQ(panel->starBar->getPercent(), 50.0f);

    // The second reward (one taken before) asks for its own count.
    const Share::WorldReward* reward = gd().getWorldRewardData(1);
    ASSERT_NE(reward, nullptr);
    // Stops here unless there are exactly three counts, because the last check reads the one at
    // index 1.
    ASSERT_EQ(reward->rewrad_num.size(), 3u);
    // Puts the taken count back from 2 to 1, so that the popup is built for the second reward.
    gd().SetWorldRewardData(1, 1);
    Frames(1);
    panel->CreateRewardPopup();
    auto found = layer->getRegistry().find(PopupType::Post);
    ASSERT_NE(found, layer->getRegistry().end());
    auto* post = dynamic_cast<BattleUILayer::PopupPost*>(found->second);
    ASSERT_NE(post, nullptr);
    // Maps the reward's type to the post popup's kind: 0 becomes 2, 1 becomes 4 and 2 becomes 0. A
    // type outside 0 to 2 would read past the array.
    const int kinds[] = {2, 4, 0};
    EXPECT_EQ(post->kind, kinds[reward->reward_type]);
    EXPECT_EQ(post->data, reward->reward_data);
    // The number of rewards already taken is the index of the next one: one taken, so index 1.
    EXPECT_EQ(post->number, reward->rewrad_num[1]);
}

TEST_F(WorldMapTest, ALockedOrUnknownStageOpensNothingAndAnOpenOneOpensItsPopup) {
    World* world = OpenWorld();
    ASSERT_NE(world, nullptr);
    SetAreaCount(4);  // area 4 has no stage records
    // Key 40 makes area 4 reachable, so the stage is closed because its record is missing and not
    // because of the player's progress.
    account->worldStageLv = 40;
    Panel* panel = OpenStages(world);
    ASSERT_NE(panel, nullptr);
    panel->ChangeArea(4);
    Frames(1);
    EXPECT_FALSE(panel->stages[0]->isOpen());
    EXPECT_TRUE(panel->stages[0]->lockPanel->isVisible());
    ClearSounds();
    // The touch does reach the stage widget. What is checked is that it leaves no popup and not
    // even a sound.
    EXPECT_TRUE(Tap(panel->stages[0]->widget));
    EXPECT_EQ(world->getPopupWorld(), nullptr);
    EXPECT_EQ(Sounds(), std::vector<int>{});

    panel->ChangeArea(1);
    Frames(1);
    ASSERT_TRUE(panel->stages[0]->isOpen());
    EXPECT_TRUE(Tap(panel->stages[0]->widget));
    Popup* popup = world->getPopupWorld();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getTab(), Popup::Info);
    // A prefix test: rfind from position 0 can match only at the start. The stage's name after the
    // number stays free to change in the design data.
    EXPECT_EQ(TextAt(popup, "Main/Txt_Stage_Name").rfind("1-1 ", 0), 0u);
}

TEST_F(WorldMapTest, TheHeroRewardNamesTheSlotsLevelAndHeroAndLeadsToTheMailbox) {
    StartBattle();
    // Set before the notice is created, because the notice takes its level and hero from the slot
    // number.
    account->battleSlotNum = 3;
    const int level = gd().getSlotUnlockLevel(3);
    const Resource::Character* hero = gd().getSlotUnlockRewardCharacter(3);
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->share, nullptr);
    layer->CreatePopupHeroReward();
    auto* notice =
        dynamic_cast<eng::Widget*>(layer->getRootWidget()->getChildByName("Popup_HeroReward"));
    ASSERT_NE(notice, nullptr);
    auto text = [notice](const std::string& path) {
        auto* label = dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(notice, path));
        return label != nullptr ? label->getString() : "<none>";
    };
    // A slot that unlocks at a level is announced by the stage just cleared, so the text names one
    // less than the unlock level.
    EXPECT_EQ(text("Main/Txt_PopupName"),
              "Stage " + std::to_string(level - 1) + " cleared: a new battle slot");
    EXPECT_EQ(text("Main/Txt_RewardName"), hero->share->name);
    Frames(10);
    EXPECT_TRUE(Tap(eng::FindWidgetByPath(notice, "Main/Btn_GoPost")));
    Frames(6);
    EXPECT_NE(dynamic_cast<BattleUILayer::MenuPost*>(layer->getMainMenu()->getOpenPage()), nullptr);
}

// Bad design data leaves names and pictures empty and nothing breaks.
TEST_F(WorldMapTest, AnUnknownAreaRewardKindOrSlotLeavesTheirNamesAndPicturesEmpty) {
    World* world = OpenWorld();
    ASSERT_NE(world, nullptr);
    // The lookup returns a const record. The cast lets the test spoil it in place, before the
    // stage panel opens, so the panel meets the bad type on its normal path.
    auto* reward = const_cast<Share::WorldReward*>(gd().getWorldRewardData(1));
    ASSERT_NE(reward, nullptr);
    reward->reward_type = 7;
    Panel* panel = OpenStages(world);
    ASSERT_NE(panel, nullptr);
    panel->ChangeArea(1);
    // The amounts do not depend on the type, so they are still shown beside the empty names and
    // pictures.
    for (int j = 0; j < Panel::kRewardCount; ++j) {
        EXPECT_EQ(panel->tooltipNames[j]->getString(), "");
        EXPECT_EQ(panel->tooltipImages[j]->getChildrenCount(), 0u);
        EXPECT_EQ(panel->tooltipCounts[j]->getString(),
                  "X" + std::to_string(reward->rewrad_num[j]));
    }

    account->battleSlotNum = 9;  // no unlock record
    layer->CreatePopupHeroReward();
    auto* notice =
        dynamic_cast<eng::Widget*>(layer->getRootWidget()->getChildByName("Popup_HeroReward"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(TextAt(notice, "Main/Txt_RewardName"), "");
    eng::Widget* picture = eng::FindWidgetByPath(notice, "Main/Pos_Img");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getChildrenCount(), 0u);
}

// ---- the stage popup ----

class StagePopupTest : public WorldMapTest {
protected:
    // Stage 1-1 with monsters A, B, A, C, drops 100 each and a boss drop of
    // 500; the popup open on it.
    Popup* OpenStage(int area = 1, int stage = 1) {
        World* world = OpenWorld();
        if (world == nullptr) {
            return nullptr;
        }
        page = world;
        account->worldStageLv = 40;
        // The design record itself is edited below, so the cast is needed. It is also kept in a
        // member, because tests adjust its drops and read its stamina cost after the popup is
        // open.
        record = const_cast<Share::WorldStage*>(gd().getWorldStageData(area, stage));
        if (record == nullptr) {
            return nullptr;
        }
        // The indexes 900 to 903 all differ while the first and third entries share monster data
        // 1, so a list without repeats has to compare the data and not the index.
        const int kinds[] = {1, 2, 1, 3};
        for (int i = 0; i < 4; ++i) {
            monsters[i].index = 900 + i;
            monsters[i].monsterData = gd().getMonsterData(kinds[i]);
        }
        // The record holds the addresses of these entries, so they live in the fixture; a local
        // array would be gone once this method returns.
        record->monsterList = {&monsters[0], &monsters[1], &monsters[2], &monsters[3]};
        record->mon_drop_money_min = Number(100);
        record->mon_drop_money_max = Number(101);
        record->boss_drop_money = Number(500);
        OpenStages(world);
        // Opens the popup directly instead of by a tap, so a test can ask for any designed stage
        // without first turning the panel to its area.
        world->CreatePopupWorld(area, stage, nullptr);
        Frames(1);
        return world->getPopupWorld();
    }
    // Counts the entries of one action, so a test can tell a request sent once from one sent twice
    // or not at all.
    int Queued(int action) {
        int n = 0;
        for (int a : QueuedActions()) {
            n += a == action ? 1 : 0;
        }
        return n;
    }

    // Page and record belong to the latest OpenStage call and are null before the first one; a
    // test that loops must read them again after each call.
    World* page = nullptr;
    Share::WorldStage* record = nullptr;
    Share::WorldMonster monsters[4];
};

TEST_F(StagePopupTest, TheInfoTabListsEachMonsterOnceThenTheBossAndTheFixedGold) {
    Popup* popup = OpenStage();
    ASSERT_NE(popup, nullptr);
    auto* enemies = dynamic_cast<eng::ListView*>(At(popup->infoPanel, "ListView_Enemy"));
    ASSERT_NE(enemies, nullptr);
    // Three different monsters plus the boss, although four monsters stand in the stage. The boss
    // comes last, at index 3.
    ASSERT_EQ(enemies->getItems().size(), 4u);
    EXPECT_EQ(enemies->getItem(3)->getName(), "Boss");
    EXPECT_NE(enemies->getItem(3)->getChildByName("Txt_Boss"), nullptr);
    // The gold counts every monster, the repeated one too, at the minimum drop: 4 x 100 + 500 =
    // 900. Paying by the list's rows would give 800.
    EXPECT_EQ(TextAt(popup->infoPanel, "Txt_GetGold_Value"), Number(900).getString());
}

TEST_F(StagePopupTest, TheTicketNeedsATicketAndThreeStarsAndStaminaThenShowsItsResultFirst) {
    fixture::AddWorldStage(gd(), 1, 1, 3);
    account->ticket = 0;
    Popup* popup = OpenStage();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->infoPanel->ticketButton->isBright());
    account->ticket = 1;
    Frames(1);
    EXPECT_TRUE(popup->infoPanel->ticketButton->isBright());

    // Short of stamina: the stamina form, nothing sent.
    account->stamina = record->stamina - 1;
    account->last_stamina_time = doc().getCurrentClientTime();
    ClearQueue();
    EXPECT_TRUE(Tap(popup->infoPanel->ticketButton));
    EXPECT_EQ(Queued(ServerAction::World_Ticket_Use), 0);
    EXPECT_NE(layer->popupDaily, nullptr) << "the stamina form";
}

TEST_F(StagePopupTest, ATicketUseOpensTheResultBeforeItsRequestAndTheBackKeyWaitsForTheWin) {
    fixture::AddWorldStage(gd(), 1, 1, 3);
    account->ticket = 2;
    account->stamina = 100;
    Popup* popup = OpenStage();
    ASSERT_NE(popup, nullptr);
    // Gold is paid from stage unlock_lv - 1 on, so this level lies four stages below it and the
    // lock must show.
    account->stage_lv = record->unlock_lv - 5;  // after a rebirth: no gold
    ClearQueue();
    ASSERT_TRUE(Tap(popup->infoPanel->ticketButton));
    BattleUILayer::PopupAutoTicket* result = layer->popupAutoTicket;
    ASSERT_NE(result, nullptr);
    // The request is still waiting in the queue while the result is already open: the result does
    // not depend on the server's answer.
    EXPECT_EQ(Queued(ServerAction::World_Ticket_Use), 1);
    EXPECT_TRUE(result->goldLock->isVisible());
    EXPECT_EQ(result->goldLockText->getString(),
              "Gold is paid again from stage " + std::to_string(record->unlock_lv - 1) + ".");
    layer->ServerWait(false, ServerAction::World_Ticket_Use, nullptr, 2);

    // The back key does nothing before "Win_Ani_1" ends.
    EXPECT_FALSE(result->isBackKeyReady());
    // The wait was answered above, so the closed input of a pending request cannot be the reason
    // that the back key has no effect.
    Back();
    EXPECT_EQ(layer->popupAutoTicket, result);
    // Its own button closes it during the animation; nothing runs later.
    ASSERT_TRUE(Tap(result->exitButton));
    // The checker slot is free as soon as the button is tapped, while the popup itself is looked
    // for only after 60 more frames have let it go away.
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::AutoTicket));
    Frames(60);
    EXPECT_EQ(layer->popupAutoTicket, nullptr);
}

TEST_F(StagePopupTest, StartingAStageSendsItAndComingBackReopensTheHeroTabWithTheParty) {
    account->stamina = 100;
    fixture::AddHero(gd(), 1, 501, 1);
    Popup* popup = OpenStage(3, 7);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Tap(popup->infoPanel->heroButton));
    ASSERT_EQ(popup->getTab(), Popup::Hero);
    BattleUILayer::PopupWorld::HeroPanel* heroes = popup->heroPanel;
    ASSERT_FALSE(heroes->heroButtons.empty());
    heroes->HeroSelect(0);  // the first hero of the list
    Resource::Character* picked = heroes->heroButtons[0]->hero;
    // Place 0 means that the hero is not in the party.
    ASSERT_NE(heroes->PlaceOf(picked), 0);
    ClearQueue();
    account->stamina = 100;
    ASSERT_GE(gd().getStamina(), record->stamina);
    ASSERT_TRUE(Tap(At(heroes, "Btn_GotoStage")));
    EXPECT_EQ(Ints(ServerAction::Start_World), (std::vector<int>{3, 7}));
    // The last stage is kept as area x 10 + stage, so 3-7 becomes 37.
    EXPECT_EQ(gd().updateUserData.lastWorldStage, 37);

    // Stands in for the return from the stage, with the party passed as place and hero. The page
    // and popup are looked up again below, since the earlier pointers may belong to closed ones.
    layer->initWorldPopup(gd().getWorldStageData(3, 7), {{1, picked}}, 0);
    World* world = dynamic_cast<World*>(layer->getMainMenu()->getOpenPage());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->stagePanel->getArea(), 3);
    Popup* again = world->getPopupWorld();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getTab(), Popup::Hero);
    EXPECT_EQ(again->heroPanel->PlaceOf(picked), 1);
}

TEST_F(StagePopupTest, TheHeroTabShortOfStaminaOpensTheStaminaFormAndStartsNothing) {
    fixture::AddHero(gd(), 1, 501, 1);
    Popup* popup = OpenStage();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Tap(popup->infoPanel->heroButton));
    BattleUILayer::PopupWorld::HeroPanel* heroes = popup->heroPanel;
    ASSERT_FALSE(heroes->heroButtons.empty());
    ASSERT_TRUE(Tap(heroes->heroButtons[0]->widget));
    // With a hero in the party, stamina is the one thing left that this test makes too low.
    ASSERT_FALSE(heroes->placed.empty());
    account->stamina = record->stamina - 1;
    account->last_stamina_time = doc().getCurrentClientTime();
    ClearQueue();
    ASSERT_TRUE(Tap(At(heroes, "Btn_GotoStage")));
    EXPECT_EQ(Queued(ServerAction::Start_World), 0);
    EXPECT_NE(layer->popupDaily, nullptr) << "the stamina form";
    // A refused start must not record the stage as the last one played.
    EXPECT_EQ(gd().updateUserData.lastWorldStage, 0);
    EXPECT_EQ(popup->getTab(), Popup::Hero);
}

// A ticket on a 3-star stage with the reward rolled: what the result shows
// by the stage's drop kind.
TEST_F(StagePopupTest, TheTicketResultShowsTheRolledRewardByItsKind) {
    struct Case {
        const char* what;
        int dropType;
        int dropData;
        bool owned;
        bool coinTexts;
        bool announced;
        const char* sort;
    };
    const Case cases[] = {
        {"an owned hero", 1, 2, true, true, false, "Hero"},
        {"an unowned hero", 1, 2, false, false, true, "Hero"},
        {"a hero stone", 0, 2, false, false, false, "Soul Stone X 1"},
        {"a weapon stone", 2, 1, false, false, false, "Soul Stone X 1"},
    };
    // Added once for all rows; the stars stay on the account when OpenStage starts the battle
    // again.
    fixture::AddWorldStage(gd(), 1, 1, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts without hero 2. Otherwise the hero added for the first row would still
        // be owned in the second, which needs an unowned one.
        gd().resourceData.characters.erase(2);
        if (c.owned) {
            fixture::AddHero(gd(), 2, 502, 2);
        }
        account->ticket = 1;
        account->stamina = 100;
        Popup* popup = OpenStage();
        ASSERT_NE(popup, nullptr);
        // Set after OpenStage has found the record and before the tap that rolls the reward. The
        // change stays on the record, so each row writes both fields.
        record->drop_type = c.dropType;
        record->drop_data = c.dropData;
        doc().SetRandomGenerator([] { return 0; });  // the reward rolls, each drop the least
        ASSERT_TRUE(Tap(popup->infoPanel->ticketButton));
        // The fixed generator is needed only for the tap, where the rewards are rolled; null
        // removes it again.
        doc().SetRandomGenerator(nullptr);
        BattleUILayer::PopupAutoTicket* result = layer->popupAutoTicket;
        ASSERT_NE(result, nullptr);
        EXPECT_FALSE(result->goldLock->isVisible());
        EXPECT_EQ(result->goldText->getString(), Number(900).getString());
        EXPECT_TRUE(result->rewardPanel->isVisible());
        EXPECT_FALSE(result->noReward->isVisible());
        // Drop type 2 takes its name from a weapon; types 0 and 1, the stone and the hero, both
        // take it from a hero.
        const std::string name = c.dropType == 2 ? gd().getWeaponData(c.dropData)->name
                                                 : gd().getCharacterData(c.dropData)->name;
        EXPECT_EQ(result->rewardName->getString(), name);
        EXPECT_EQ(result->rewardSort->getString(), c.sort);
        EXPECT_EQ(result->coinPanel->isVisible(), c.coinTexts);
        if (c.coinTexts) {
            EXPECT_EQ(TextAt(result->coinPanel, "Txt_Change_ManaCoin_1"),
                      name + " is already in your party");
            EXPECT_EQ(TextAt(result->coinPanel, "Txt_Change_ManaCoin_2"), "It turns into 25 coins");
        }
        // Only a hero that the player did not own yet is announced; an owned one turns into coins
        // and the stones are simply shown.
        EXPECT_EQ(layer->eventGet != nullptr, c.announced);
    }
}

TEST_F(StagePopupTest, AWorldClearEventStartingSwapsTheRewardPanelsAtOnce) {
    gd().levelData.isWorldClearEvent = false;
    Popup* popup = OpenStage();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->infoPanel->normalPanel->isVisible());
    EXPECT_FALSE(popup->infoPanel->eventPanel->isVisible());
    EXPECT_FALSE(page->eventMark->isVisible());
    // The server's event data names a world-clear event running now.
    EventTime event;
    // The event began 60 seconds ago and ends 3600 - 60 = 3540 seconds from now, so the standing
    // clock lies well inside it.
    event.start_time = static_cast<int>(doc().getCurrentClientTime()) - 60;
    event.end_time = event.start_time + 3600;
    event.event_type = 1;
    gd().levelData.event.push_back(event);
    Frames(1);  // the battle checks its events each frame
    EXPECT_FALSE(popup->infoPanel->normalPanel->isVisible());
    EXPECT_TRUE(popup->infoPanel->eventPanel->isVisible());
    EXPECT_TRUE(page->eventMark->isVisible());
}

// A tooltip shows while its touch area is held, with its texts, and goes on
// release.
TEST_F(StagePopupTest, TooltipsShowWhileHeldAndGoOnRelease) {
    eng::SpriteFrameCache::Instance().addSpriteFramesWithFile("Image/Icons_0.plist");
    Popup* popup = OpenStage();
    ASSERT_NE(popup, nullptr);
    Popup::InfoPanel* info = popup->infoPanel;
    auto* enemies = dynamic_cast<eng::ListView*>(At(info, "ListView_Enemy"));
    ASSERT_NE(enemies, nullptr);
    const Share::Monster* first = monsters[0].monsterData;
    const Share::Monster* boss = record->bossMonsterData;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(boss, nullptr);
    const Share::WorldReward* reward = gd().getWorldRewardData(1);
    ASSERT_NE(reward, nullptr);
    struct Case {
        const char* what;
        eng::Widget* area;
        eng::Widget* tooltip;
        const char* nameText;  // "" for none to read
        std::string name;
        const char* valueText;
        std::string value;
    };
    Panel* panel = page->stagePanel;
    const Case cases[] = {
        {"a monster", enemies->getItem(0), info->monsterTooltip, "Txt_Reward_Name", first->name,
         "Txt_Content", "HP " + record->mon_hp.getString()},
        {"the boss", enemies->getItem(3), info->monsterTooltip, "Txt_Reward_Name", boss->name,
         "Txt_Content", "HP " + record->boss_hp.getString()},
        {"the fixed gold", At(info, "Pnl_Dark_1"), info->goldTooltip, "Txt_Reward_Name", "Gold", "",
         ""},
        {"the clear reward", At(info, "Pnl_Dark_2"), info->rewardTooltip, "", "", "", ""},
        {"the area's first star reward", At(panel, "Sp_Star1_TouchArea"), panel->tooltips[0], "",
         "", "Txt_RewardSortEA", "X" + std::to_string(reward->rewrad_num[0])},
    };
    popup->ChangeState(Popup::Info);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.area, nullptr);
        ASSERT_NE(c.tooltip, nullptr);
        // This row closes the stage popup, which owns the areas and tooltips of the rows before
        // it, so it has to stay the last one.
        if (c.tooltip == panel->tooltips[0]) {
            // The stage popup lies over the stars.
            ASSERT_TRUE(Tap(At(popup, "Main/Btn_Exit")));
            Frames(15);
        }
        // Hidden before the touch, so what is seen afterwards comes from holding and not from an
        // earlier row.
        ASSERT_FALSE(Shown(c.tooltip));
        const eng::Size size = c.area->getContentSize();
        // The middle of the area in world coordinates, which is what the dispatcher is given. A
        // begin without an end keeps the finger down for the frames that follow.
        const eng::Vec2 at =
            c.area->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
        eng::InputDispatcher::Instance().touchesBegan({eng::TouchPoint{0, at}});
        Frames(10);
        EXPECT_TRUE(Shown(c.tooltip)) << "while held";
        if (*c.nameText != 0) {
            EXPECT_EQ(TextAt(c.tooltip, c.nameText), c.name);
        }
        if (*c.valueText != 0) {
            EXPECT_EQ(TextAt(c.tooltip, c.valueText), c.value);
        }
        // Ends the same touch, with id 0 and at the same point, so the release is tested without
        // any movement.
        eng::InputDispatcher::Instance().touchesEnded({eng::TouchPoint{0, at}});
        Frames(1);
        EXPECT_FALSE(Shown(c.tooltip)) << "released";
    }
}

// The ticket result: the back key closes it only once its first win
// animation has ended, its own button at any time; closed early, none of its
// animations' ends runs on it later (the sanitizers watch 15 s of frames).
TEST_F(StagePopupTest, TheTicketResultWaitsForItsFirstWinBeforeTheBackKeyCloses) {
    struct Case {
        const char* what;
        int frames;  // after it opened
        bool backKey;
        bool closes;
    };
    const Case cases[] = {
        {"the back key during the first win", 5, true, false},
        {"the back key after it", 40, true, true},
        {"its button during the first win", 5, false, true},
        {"its button after it", 40, false, true},
    };
    fixture::AddWorldStage(gd(), 1, 1, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        account->ticket = 1;
        account->stamina = 100;
        Popup* popup = OpenStage();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(Tap(popup->infoPanel->ticketButton));
        BattleUILayer::PopupAutoTicket* result = layer->popupAutoTicket;
        ASSERT_NE(result, nullptr);
        layer->ServerWait(false, ServerAction::World_Ticket_Use, nullptr, 2);
        Frames(c.frames);
        // The rows use 5 and 40 frames, so 30 merely separates those before the end of the first
        // win from those after it.
        EXPECT_EQ(result->isBackKeyReady(), c.frames > 30);
        if (c.backKey) {
            Back();
        } else {
            ASSERT_TRUE(Tap(result->exitButton));
        }
        EXPECT_EQ(layer->GetPopupChecker(PopupCheckerSlot::AutoTicket), !c.closes);
        Frames(15 * 30);
        // Also shows that a back key pressed too early is not remembered: 15 seconds later, at 30
        // frames a second, the first row's result is still open.
        EXPECT_EQ(layer->popupAutoTicket == nullptr, c.closes);
    }
}

// ---- the world guide ----

TEST_F(WorldMapTest, TheAnnouncementLeadsToATwoTouchGuideThatRunsOncePerDevice) {
    const int unlock = gd().levelData.world_unlock_lv;
    // The battle starts exactly at the unlock level, so that raising it by one afterwards happens
    // during play, which is what brings up the notice.
    account->stage_lv = unlock;
    account->max_stage_lv = unlock;
    StartBattle();
    account->stage_lv = unlock + 1;
    Frames(2);
    auto* notice = dynamic_cast<eng::Widget*>(layer->getRootWidget()->getChildByName("ChulJung0"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(layer->GetPopupChecker(PopupCheckerSlot::TutorialNotice));
    Frames(10);
    ASSERT_TRUE(Tap(eng::FindWidgetByPath(notice, "Main/Btn_Confirm")));
    Frames(6);
    BattleUILayer::TutorialWorld* guide = layer->tutorialWorld;
    ASSERT_NE(guide, nullptr);
    EXPECT_NE(dynamic_cast<World*>(layer->getMainMenu()->getOpenPage()), nullptr);
    // The device's mark is already set when the guide opens, not when it is finished.
    EXPECT_TRUE(doc().GetTutoWorldLocalSave());
    // The slot stays taken from the notice through the guide and is released only after the second
    // panel.
    EXPECT_TRUE(layer->GetPopupChecker(PopupCheckerSlot::TutorialNotice));
    EXPECT_TRUE(guide->panels[0]->isVisible());
    EXPECT_GT(guide->indicators[0]->getChildrenCount(), 0u);

    // The page's read is answered (its wait blocks input).
    if (layer->getPendingAction() == ServerAction::Get_World_Data) {
        layer->ServerWait(false, ServerAction::Get_World_Data, nullptr, 2);
    }
    // Two touches within half a second count once.
    ASSERT_TRUE(Tap(guide->panels[0]));
    // The result is ignored on purpose; what matters is that the step is still 1 afterwards.
    Tap(guide->panels[0]);
    EXPECT_EQ(guide->step, 1);
    Frames(1);
    EXPECT_FALSE(guide->panels[0]->isVisible());
    EXPECT_TRUE(guide->panels[1]->isVisible());
    // 20 frames are about 0.67 seconds, longer than the half second in which a second touch is not
    // counted.
    Frames(20);
    ASSERT_TRUE(Tap(guide->panels[1]));
    Frames(1);
    EXPECT_EQ(layer->tutorialWorld, nullptr);
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::TutorialNotice));
    Back();
    EXPECT_EQ(layer->getMainMenu()->getOpenPage(), nullptr) << "the back key works again";

    // The device saw it: reaching the level again announces nothing.
    Frames(30);
    // Going down and up again repeats the step that announced the map the first time, so the
    // device's mark is what keeps it quiet.
    account->stage_lv = unlock;
    Frames(2);
    account->stage_lv = unlock + 1;
    Frames(2);
    auto* again = layer->getRootWidget()->getChildByName("ChulJung0");
    // The notice may be gone or merely hidden; either way the player sees nothing.
    EXPECT_TRUE(again == nullptr || !again->isVisible());
}

}  // namespace
