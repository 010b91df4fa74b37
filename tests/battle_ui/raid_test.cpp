// The raid panel as a player uses it: the raid day, the rankings and the
// own record in the lobby, the party selection with its slots, immunities,
// free and paid starts, the raid stat rows and the mastery-grade help, the
// nickname entry, yesterday's result and the unlock announcement. Every test
// fails on a missing widget or a missing text key.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "battle_ui/menu_world.h"
#include "battle_ui/raid_lobby.h"
#include "battle_ui/raid_party.h"
#include "battle_ui/raid_popups.h"
#include "support/battle_screen_fixture.h"
#include "support/raid_fixture.h"

namespace {

using battletest::BattleScreenTest;
using World = BattleUILayer::MenuWorldMap;
using Raid = World::BossRaidPanel;
using Lobby = Raid::WorldBossMainPanel;
using Select = Raid::WorldBossSelectPanel;
using HeroButton = Select::WorldBossHeroButton;
using Menu = BattleUILayer::MainMenu;

// A fixed instant for the test clock, so the countdown and the opening hours come out the same
// whenever the tests run.
constexpr std::time_t kBase = 1700000000;
// The index of the sound a raid start plays. Like kSoundLeave, it is registered in SetUp and
// listed in RaidSounds; a new raid sound needs both places.
constexpr int kSoundStart = 22;
// Played when a party slot is tapped, even an empty one.
constexpr int kSoundLeave = 33;

// Drives the raid panel by taps on the real battle screen. Heroes and the boss go into the game
// data first, then OpenRaid or OpenParty walks through the menu and returns the panel, or null if
// another page or state came up, so callers assert the result before using it. No server answers
// here: AnswerWaits plays that part.
class RaidTest : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        // The paths end in the same "/effect_<index>.ogg" that RaidSounds searches for, so the two
        // spellings must stay alike.
        for (int index : {kSoundStart, kSoundLeave}) {
            AddSound(index, "Sound/effect_" + std::to_string(index) + ".ogg");
        }
        // 40000 seconds is below the 64800 (18 hours) at which the raid opens, so a test that does
        // not set the time itself finds it open.
        SetSecondsLeft(40000);  // open
    }
    void TearDown() override {
        // These are EXPECT, not ASSERT: a fatal failure would return here and skip the base
        // class's TearDown. They come first so that the toasts are read while the screen still
        // stands.
        EXPECT_EQ(MissingChildToasts(), std::vector<std::string>{});
        EXPECT_EQ(MissingTextToasts(), std::vector<std::string>{});
        BattleScreenTest::TearDown();
    }

    // The toasts that report a text key missing from the dialog or UI table.
    std::vector<std::string> MissingTextToasts() const {
        std::vector<std::string> out;
        for (const std::string& toast : Toasts()) {
            // find(...) == 0 accepts the key report only at the start of a toast, so a toast that
            // merely contains the words further on is not counted.
            if (toast.find("Dialog - Key : ") == 0 || toast.find("UI - Key : ") == 0) {
                out.push_back(toast);
            }
        }
        return out;
    }

    // The game clock at that many seconds before the next day.
    void SetSecondsLeft(int left) {
        // The clock is first pinned to kBase, so the distance to the next day is measured from the
        // same instant on each call and not from where an earlier call left now_.
        doc().SetClock([] { return kBase; });
        const int leftAtBase = doc().getNextDayClientTime() - doc().getCurrentClientTime();
        // Moves from kBase by the difference. If the day has 50000 seconds left at kBase and 40000
        // are wanted, now_ becomes kBase + 10000; if more are wanted than are left, now_ falls
        // before kBase.
        now_ = kBase + leftAtBase - left;
        // The clock reads now_ at every call instead of holding a copy, so the screen's next look
        // at the time already sees the new value.
        doc().SetClock([this] { return now_; });
    }
    // The sounds played, the raid's own among them.
    std::vector<int> RaidSounds() const {
        // Keeps the play order and lists a sound twice if it played twice, which lets tests
        // compare whole sequences. Effects outside the list below are dropped, so an unexpected
        // sound of another index does not fail a test.
        std::vector<int> out;
        for (const eng::AudioEvent& event : eng::AudioEngine::Instance().Events()) {
            const std::string text = event.ToString();
            // The slash before and the ".ogg" after the number make the match exact: index 2 looks
            // for "/effect_2.ogg", which "/effect_22.ogg" does not contain.
            for (int index : {2, 14, 15, 16, kSoundStart, kSoundLeave}) {
                if (text.find("effect play") == 0 &&
                    text.find("/effect_" + std::to_string(index) + ".ogg") != std::string::npos) {
                    out.push_back(index);
                }
            }
        }
        return out;
    }
    // Out to the mode select and into the raid panel again.
    void ReenterRaid() {
        // Needs an earlier OpenRaid, which sets world_, and the lobby in front. Tests use it after
        // moving the clock, so that the lobby is entered at the new time.
        Tap(At(world_->raidPanel, "Panel/Btn_Exit"));
        Tap(At(world_, "Main/Panel_Mode/Btn_BossRaid"));
        AnswerWaits();
        Frames(1);
    }
    // Owned heroes of the sample design 1..count (grade 1), before the battle.
    void OwnHeroes(int count) {
        // Design index and button position differ by one: the hero of design 1 is found at
        // buttons[0] of the party selection.
        for (int i = 1; i <= count; ++i) {
            fixture::AddHero(gd(), i, 700 + i, 1);
        }
    }
    // Today's boss: a raid boss with that immunity.
    void SetBoss(int immune) {
        // Named like the sample's only raid boss, whose name the texts hold.
        fixture::AddRaidBoss(gd(), 2, 1, immune).bossindex = 1;
        // The same 2 under which the record was just added, so today's boss is that record. A
        // later call with another immunity changes the boss under a screen that is already open,
        // as the banned-hero test does.
        gd().boss = 2;
    }
    // The battle with the world map's raid panel open on the lobby.
    Raid* OpenRaid() {
        // A test that must fill the account or the rankings first calls StartBattle itself; that
        // battle is then kept and not started a second time.
        if (layer == nullptr) {
            StartBattle();
        }
        // Well past stage 199, where the unlock test sees the raid announced.
        account->stage_lv = 300;
        layer->getMainMenu()->OpenImmediately(true);
        layer->getMainMenu()->PopupOpen(Menu::WorldMap, false);
        AnswerWaits();
        world_ = dynamic_cast<World*>(layer->getMainMenu()->getOpenPage());
        // The cast also gives null when some other page is open. The caller's ASSERT_NE then ends
        // the test before a null panel is used.
        if (world_ == nullptr) {
            return nullptr;
        }
        Frames(1);
        // A fatal ASSERT needs a function that returns void, so a failed tap is only recorded here
        // and shows again in the caller's checks.
        EXPECT_TRUE(Tap(At(world_, "Main/Panel_Mode/Btn_BossRaid")));
        AnswerWaits();
        Frames(1);
        return world_->raidPanel;
    }
    // Stands in for the server: ends the pending wait under its own action, so the screen carries
    // on as after an answer, and then empties the queue so that later checks of the queued actions
    // see only what the test itself causes.
    void AnswerWaits() {
        // Ending one wait may start the next request, hence the loop. The bound of 8 keeps a chain
        // that never ends from hanging the test.
        for (int i = 0; i < 8 && layer->getPendingAction() != BattleUILayer::kNoPendingAction;
             ++i) {
            layer->ServerWait(false, layer->getPendingAction(), nullptr, 2);
        }
        ClearQueue();
    }
    // The party selection of the open raid panel.
    Select* OpenParty() {
        Raid* raid = OpenRaid();
        if (raid == nullptr) {
            return nullptr;
        }
        EXPECT_TRUE(Tap(At(raid->mainPanel, "Btn_SelectHero")));
        // The tap alone proves nothing: on a closed raid the same button opens a dialog and the
        // panel stays in the lobby. The state is therefore checked, and null returned if the
        // selection did not open.
        return raid->getState() == Raid::PartySelection ? raid->selectPanel : nullptr;
    }
    // Runs one frame after the tap so that the screen has followed before the caller looks. Where
    // a test must look before any frame runs, it calls eng::TapWidget directly.
    bool Tap(eng::Widget* widget) {
        const bool shown = eng::TapWidget(widget);
        Frames(1);
        return shown;
    }
    std::string TextAt(UIRoot* part, const std::string& path) { return TextOf(At(part, path)); }
    static std::string TextOf(eng::Widget* widget) {
        auto* label = dynamic_cast<eng::BitmapText*>(widget);
        return label != nullptr ? label->getString() : "<none>";
    }
    eng::Widget* At(UIRoot* part, const std::string& path) {
        return part != nullptr ? eng::FindWidgetByPath(part->widget, path) : nullptr;
    }
    // A widget that was not found counts as hidden, so an absent part and an invisible one read
    // alike.
    static bool Shown(eng::Widget* w) { return w != nullptr && w->isVisible(); }
    // The hero button's cell, tapped.
    void TapHero(Select* select, int n) { Tap(select->buttons[n]->cell); }
    // n counts the buttons from 0. The hero must not be the chosen one already, because a second
    // tap on the same cell takes the choice back. A full party or an immune boss leaves the hero
    // out, and that is for the caller to check.
    void Join(Select* select, int n) {
        TapHero(select, n);
        Tap(select->joinButton);
    }
    void AddReward(int grade, int cash, int medals, int stones, int heroIndex = 1) {
        auto record = std::make_unique<Share::WorldBossReward>();
        record->ranking_grade = grade;
        record->cash = cash;
        record->medal_count = medals;
        record->stone_count = stones;
        record->reward_type = 0;
        record->share_character_index = heroIndex;
        // Filed by grade, so a second call for the same grade replaces the first record.
        gd().shareData.worldbossRewards[grade] = std::move(record);
    }

    std::time_t now_ = kBase;
    // Set by OpenRaid and not updated when a test starts another battle; such tests look up the
    // new page in a local of their own.
    World* world_ = nullptr;
};

// ---- the raid day and the lobby ----

TEST_F(RaidTest, TheRaidIsOpenWhileFewerThanEighteenHoursAreLeftInTheDay) {
    struct Case {
        int left;
        bool open;
        std::string countdown;
    };
    // The limit is 18 * 3600 = 64800 seconds, and that second itself is still closed; one second
    // less, 64799, opens the raid and reads 17:59:59. The last case is the final second of the
    // day.
    const Case cases[] = {
        {64800, false, "18:00:00"}, {64799, true, "17:59:59"}, {1, true, "00:00:01"}};
    Raid* raid = OpenRaid();
    ASSERT_NE(raid, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        SetSecondsLeft(c.left);
        // Entering again comes after the clock has moved, so the lobby is checked as a player
        // would find it on coming in at that time.
        ReenterRaid();
        Lobby* lobby = raid->mainPanel;
        EXPECT_EQ(Shown(At(lobby, "Pnl_Break")), !c.open);
        EXPECT_EQ(Shown(At(lobby, "Pnl_Active")), c.open);
        EXPECT_EQ(TextAt(lobby, "Txt_LimitTime"), c.countdown);
        ClearSounds();
        ASSERT_TRUE(Tap(At(lobby, "Btn_SelectHero")));
        // Closed: the dialog opens (15), then the button's sound.
        EXPECT_EQ(RaidSounds(), (c.open ? std::vector<int>{2} : std::vector<int>{15, 2}));
        if (c.open) {
            EXPECT_EQ(raid->getState(), Raid::PartySelection);
            EXPECT_EQ(layer->getCommonPopup(), nullptr);
            // Both branches end in the plain lobby, here by the back button and below by closing
            // the dialog, because the next round's ReenterRaid starts by tapping the panel's exit
            // button.
            Tap(At(raid->selectPanel, "Btn_Back"));
        } else {
            EXPECT_EQ(raid->getState(), Raid::Lobby);
            EXPECT_EQ(DialogText(layer->getCommonPopup()), doc().getDataUiString("TodayRaidClose"));
            Back();
            Frames(12);
        }
    }
}

TEST_F(RaidTest, RankingRowsShowMedalsForTheTopThreeAndNumbersBelowAndTheOwnPlace) {
    StartBattle();
    // Tries are place + 1, so a row that showed its place in the tries column would be caught.
    for (int place = 1; place <= 10; ++place) {
        gd().SetTodayRanker(place, "Player" + std::to_string(place), place + 1,
                            Number(1000 - place));
    }
    account->ranking = 12;
    account->ranking_grade = 3.456f;
    account->daily_worldboss = 2;
    account->nick_name = "Brack";
    Raid* raid = OpenRaid();
    ASSERT_NE(raid, nullptr);
    Lobby* lobby = raid->mainPanel;
    EXPECT_EQ(lobby->getRankType(), Lobby::Today);
    // The grade is shown with two decimals, so 3.456 is rounded to 3.46.
    EXPECT_EQ(TextAt(lobby, "Pnl_TodayRank/Txt_RankValue"), "12(3.46%)");
    EXPECT_EQ(TextAt(lobby, "Pnl_TodayRank/Txt_TryValue"), "2");
    EXPECT_EQ(TextAt(lobby, "Pnl_NickName/Txt_NickName"), "Brack");
    struct Case {
        int place;
        const char* shownPanel;
    };
    const Case cases[] = {{1, "Pnl_Rank_Gold"},
                          {2, "Pnl_Rank_Silver"},
                          {3, "Pnl_Rank_Bronze"},
                          {4, "Pnl_Rank_Others"},
                          {10, "Pnl_Rank_Others"}};
    const auto& rows = lobby->ranks[Lobby::Today].rows;
    ASSERT_EQ(rows.size(), 10u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        // Places count from 1 and rows from 0, so place 1 is rows[0].
        Lobby::WorldBossDamageList* row = rows[c.place - 1];
        for (const char* panel :
             {"Pnl_Rank_Gold", "Pnl_Rank_Silver", "Pnl_Rank_Bronze", "Pnl_Rank_Others"}) {
            EXPECT_EQ(Shown(At(row, panel)), std::string(panel) == c.shownPanel) << panel;
        }
        // The number is written into the fourth panel for the top three too, although that panel
        // is hidden there; TextAt reads hidden labels as well.
        EXPECT_EQ(TextAt(row, "Pnl_Rank_Others/Txt_Rank"), std::to_string(c.place));
        EXPECT_EQ(TextAt(row, "Txt_UserName"), "Player" + std::to_string(c.place));
        EXPECT_EQ(TextAt(row, "Txt_TryValue"), std::to_string(c.place + 1));
    }
    // A new answer shows without a rebuild.
    gd().SetTodayRanker(1, "Brack", 3, Number(5000));
    // The same row objects are read again after a single frame, so the rows must take the ranking
    // from the game data as they run and not only when they are built.
    Frames(1);
    EXPECT_EQ(TextAt(rows[0], "Txt_UserName"), "Brack");
    EXPECT_EQ(TextAt(rows[0], "Txt_DamageValue"), Number(5000).getString());
    // Yesterday's table is still unfilled: an empty name and 0 tries.
    const auto& yesterday = lobby->ranks[Lobby::Yesterday].rows;
    ASSERT_EQ(yesterday.size(), 10u);
    EXPECT_EQ(TextAt(yesterday[0], "Txt_UserName"), "");
    EXPECT_EQ(TextAt(yesterday[0], "Txt_TryValue"), "0");
    // An unfilled place holds a damage of -1, and the row prints it as it is. The expected text
    // goes through Number as well, so the check does not depend on its format.
    EXPECT_EQ(TextAt(yesterday[0], "Txt_DamageValue"), Number(-1).getString());
}

TEST_F(RaidTest, YesterdaysTabShowsItsTopTenByPlaceAndYesterdaysOwnRecord) {
    StartBattle();
    // Each column gets its own run of values: place 1 has 9 tries and 19900 damage, place 10 has 0
    // tries and 19000 damage. A row built for the wrong place or with columns swapped cannot pass.
    for (int place = 1; place <= 10; ++place) {
        gd().SetYesterRanker(place, "Yester" + std::to_string(place), 10 - place,
                             Number(20000 - place * 100));
    }
    // Yesterday's own record lives in damage, trycount, rank and rankgrade, while today's uses
    // rankingDamage, daily_worldboss, ranking and ranking_grade. The names are easily confused,
    // which is why both sets are filled with different values.
    account->damage = Number(1234);
    account->trycount = 5;
    account->rank = 7;
    account->rankgrade = 12.5f;
    // Today's record differs, so the tabs tell apart.
    account->rankingDamage = Number(99);
    account->daily_worldboss = 1;
    account->ranking = 30;
    account->ranking_grade = 40.0f;
    Raid* raid = OpenRaid();
    ASSERT_NE(raid, nullptr);
    Lobby* lobby = raid->mainPanel;
    ClearSounds();
    ASSERT_TRUE(Tap(At(lobby, "CheckBox_YesterdayRank")));
    EXPECT_EQ(lobby->getRankType(), Lobby::Yesterday);
    EXPECT_EQ(RaidSounds(), std::vector<int>{2});
    EXPECT_TRUE(Shown(At(lobby, "Pnl_YesterdayRank")));
    EXPECT_FALSE(Shown(At(lobby, "Pnl_TodayRank")));
    EXPECT_FALSE(Shown(At(lobby, "Pnl_MedalRank")));
    EXPECT_EQ(TextAt(lobby, "Pnl_YesterdayRank/Txt_DamageValue"), Number(1234).getString());
    EXPECT_EQ(TextAt(lobby, "Pnl_YesterdayRank/Txt_TryValue"), "5");
    EXPECT_EQ(TextAt(lobby, "Pnl_YesterdayRank/Txt_RankValue"), "7(12.50%)");
    EXPECT_EQ(TextAt(lobby, "Pnl_YesterdayRank/Txt_Damage"), doc().getDataUiString("AccuDmg"));
    EXPECT_EQ(TextAt(lobby, "Pnl_YesterdayRank/Txt_Try"), doc().getDataUiString("ChallengeCount"));

    const Lobby::RankPanel& yesterday = lobby->ranks[Lobby::Yesterday];
    ASSERT_EQ(yesterday.rows.size(), 10u);
    ASSERT_EQ(yesterday.list->getItems().size(), 10u);
    const char* const tiers[] = {"Pnl_Rank_Gold", "Pnl_Rank_Silver", "Pnl_Rank_Bronze",
                                 "Pnl_Rank_Others"};
    for (int place = 1; place <= 10; ++place) {
        SCOPED_TRACE(place);
        // The list holds the rows in place order.
        EXPECT_EQ(yesterday.list->getItem(place - 1), yesterday.rows[place - 1]->widget);
        Lobby::WorldBossDamageList* row = yesterday.rows[place - 1];
        // Places 1 to 3 pick tiers 0 to 2, and every later place the last one: place 3 gives
        // tiers[2], the bronze panel, and place 10 gives tiers[3].
        const std::string shownTier = tiers[place <= 3 ? place - 1 : 3];
        for (const char* tier : tiers) {
            EXPECT_EQ(Shown(At(row, tier)), shownTier == tier) << tier;
        }
        EXPECT_EQ(TextAt(row, "Pnl_Rank_Others/Txt_Rank"), std::to_string(place));
        EXPECT_EQ(TextAt(row, "Txt_UserName"), "Yester" + std::to_string(place));
        EXPECT_EQ(TextAt(row, "Txt_DamageValue"), Number(20000 - place * 100).getString());
        EXPECT_EQ(TextAt(row, "Txt_TryValue"), std::to_string(10 - place));
        EXPECT_EQ(TextAt(row, "Txt_Damage"), doc().getDataUiString("AccuDmg"));
        EXPECT_EQ(TextAt(row, "Txt_Try"), doc().getDataUiString("ChallengeCount"));
    }
}

TEST_F(RaidTest, TabsShowOnePanelAtATimeAndTheLobbyComesBackOnTodaysTab) {
    Raid* raid = OpenRaid();
    ASSERT_NE(raid, nullptr);
    Lobby* lobby = raid->mainPanel;
    ClearSounds();
    ASSERT_TRUE(Tap(At(lobby, "CheckBox_MedalRank")));
    EXPECT_EQ(lobby->getRankType(), Lobby::Medal);
    EXPECT_EQ(RaidSounds(), std::vector<int>{2});
    EXPECT_TRUE(Shown(At(lobby, "Pnl_MedalRank")));
    EXPECT_FALSE(Shown(At(lobby, "Pnl_TodayRank")));
    EXPECT_FALSE(Shown(At(lobby, "Pnl_YesterdayRank")));
    // The medal tab counts tries under its own label, not the "ChallengeCount" of the two daily
    // tabs.
    EXPECT_EQ(TextAt(lobby, "Pnl_MedalRank/Txt_Try"), doc().getDataUiString("AccuChallengeCount"));

    // Back from a raid the battle rebuilds and opens the raid lobby.
    layer = nullptr;
    StartBattle();
    // This call opens the menu, the world map and the raid panel by itself; no button is tapped on
    // the way.
    layer->initWorldbossPopup();
    AnswerWaits();
    Frames(1);
    auto* world = dynamic_cast<World*>(layer->getMainMenu()->getOpenPage());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->getMenuState(), World::BossRaid);
    ASSERT_NE(world->raidPanel, nullptr);
    EXPECT_EQ(world->raidPanel->getState(), Raid::Lobby);
    // The medal tab was open before the rebuild, so this fails if the tab choice were carried
    // over.
    EXPECT_EQ(world->raidPanel->mainPanel->getRankType(), Lobby::Today);
    EXPECT_TRUE(Shown(At(world->raidPanel->mainPanel, "Pnl_TodayRank")));
}

TEST_F(RaidTest, WithoutABossTodayTheBossFigureNameAndAbilitiesStayEmpty) {
    // Set before the battle starts, so the lobby is built without a boss from the beginning.
    gd().boss = 0;
    Raid* raid = OpenRaid();
    ASSERT_NE(raid, nullptr);
    Lobby* lobby = raid->mainPanel;
    EXPECT_EQ(lobby->boss, nullptr);
    EXPECT_EQ(TextAt(lobby, "Pnl_Active/Txt_BossName"), "");
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(TextAt(lobby, "Pnl_Active/Txt_BossType" + std::to_string(i)), "");
    }
    // Both places for a figure are checked, since a boss drawn at either one would be wrong here.
    EXPECT_EQ(At(lobby, "Pnl_BossImage/Pos_Boss_Mechanic")->getChildrenCount(), 0u);
    EXPECT_EQ(At(lobby, "Pnl_BossImage/Pos_Boss_Dragon")->getChildrenCount(), 0u);
}

// ---- the party selection ----

TEST_F(RaidTest, SlotsFillOneToFiveASixthHeroIsRefusedAndASlotTapTakesTheHeroOut) {
    OwnHeroes(7);
    SetBoss(0);
    Select* select = OpenParty();
    ASSERT_NE(select, nullptr);
    ASSERT_EQ(select->buttons.size(), 7u);
    // Seven heroes in three rows: the last row's two empty cells are hidden.
    ASSERT_EQ(select->heroList->getItems().size(), 3u);
    eng::Widget* lastRow = select->heroList->getItem(2);
    EXPECT_TRUE(Shown(eng::FindWidgetByPath(lastRow, "Frame_Hero_1")));
    EXPECT_FALSE(Shown(eng::FindWidgetByPath(lastRow, "Frame_Hero_2")));
    EXPECT_FALSE(Shown(eng::FindWidgetByPath(lastRow, "Frame_Hero_3")));
    EXPECT_TRUE(Shown(select->noSelectPanel));

    // Six heroes for five slots: the first five joins fill slots 1 to 5 in order, and the sixth
    // finds none free.
    for (int n = 0; n < 6; ++n) {
        Join(select, n);
    }
    ASSERT_EQ(select->getParty().size(), 5u);
    for (int slot = 1; slot <= 5; ++slot) {
        // The party is keyed by slot number from 1, while buttons and slots are counted from 0,
        // hence the slot - 1. The selection's own party and the copy in the game data must agree.
        EXPECT_EQ(select->getParty().at(slot), select->buttons[slot - 1]->hero) << slot;
        EXPECT_EQ(gd().worldbossParty[slot], select->buttons[slot - 1]->hero) << slot;
        EXPECT_GT(select->slots[slot - 1].icon->getChildrenCount(), 0u) << slot;
    }
    EXPECT_EQ(select->buttons[5]->state, HeroButton::Chosen);  // refused: no slot
    EXPECT_EQ(select->buttons[0]->state, HeroButton::InParty);

    ClearSounds();
    // slots[2] is party slot 3. Its hero goes back to Plain and the key disappears from the party.
    ASSERT_TRUE(Tap(select->slots[2].panel));
    EXPECT_EQ(RaidSounds(), std::vector<int>{kSoundLeave});
    EXPECT_EQ(select->getParty().count(3), 0u);
    EXPECT_EQ(select->buttons[2]->state, HeroButton::Plain);
    EXPECT_EQ(select->slots[2].icon->getChildrenCount(), 0u);
    // An empty slot: the sound, nothing else.
    ClearSounds();
    ASSERT_TRUE(Tap(select->slots[2].panel));
    EXPECT_EQ(RaidSounds(), std::vector<int>{kSoundLeave});
    EXPECT_EQ(select->getParty().size(), 4u);

    // The chosen hero pressed again is un-chosen.
    TapHero(select, 6);
    EXPECT_EQ(select->buttons[6]->state, HeroButton::Chosen);
    EXPECT_TRUE(Shown(select->selectPanel));
    TapHero(select, 6);
    EXPECT_EQ(select->buttons[6]->state, HeroButton::Plain);
    EXPECT_EQ(select->getSelectedHero(), nullptr);
    EXPECT_TRUE(Shown(select->noSelectPanel));

    // Leaving by the back button empties the party.
    ASSERT_TRUE(Tap(At(select, "Btn_Back")));
    EXPECT_EQ(world_->raidPanel->getState(), Raid::Lobby);
    // The selection and the game data each hold the party, so leaving has to empty both, and the
    // slot icons too.
    EXPECT_TRUE(select->getParty().empty());
    EXPECT_TRUE(gd().worldbossParty.empty());
    for (const auto& slot : select->slots) {
        EXPECT_EQ(slot.icon->getChildrenCount(), 0u);
    }
}

TEST_F(RaidTest, ABossImmuneToAClassRefusesItsHeroesWithBannedHero) {
    struct Case {
        int immune;
        bool refused;  // design hero 2 is of class 1
    };
    OwnHeroes(3);
    // The boss is set before the selection opens, and the loop then sets it again for each case.
    // The second case changes the immunity while the selection is open, so it passes only if the
    // boss's present immunity counts, not the one it opened with.
    SetBoss(5);
    Select* select = OpenParty();
    ASSERT_NE(select, nullptr);
    // Immunity 5 bars the heroes of class 1 and 0 bars nobody. The immunity number is not the
    // class number.
    for (const Case& c : {Case{5, true}, Case{0, false}}) {
        SCOPED_TRACE(c.immune);
        SetBoss(c.immune);
        TapHero(select, 1);
        ASSERT_EQ(select->getSelectedHero()->share->class_, 1);
        Tap(select->joinButton);
        EXPECT_EQ(select->getParty().empty(), c.refused);
        EXPECT_EQ(DialogText(layer->getCommonPopup()),
                  c.refused ? doc().getDataUiString("BannedHero") : "<none>");
        if (c.refused) {
            Back();
            Frames(12);
            // Another class joins.
            TapHero(select, 0);
            Tap(select->joinButton);
            EXPECT_EQ(select->getParty().size(), 1u);
        }
        // Leaving and coming back empties the party, so the second case does not start with the
        // hero who joined in the first.
        Tap(At(select, "Btn_Back"));
        Tap(At(world_->raidPanel->mainPanel, "Btn_SelectHero"));
        ASSERT_EQ(world_->raidPanel->getState(), Raid::PartySelection);
        EXPECT_TRUE(select->getParty().empty());
    }
}

TEST_F(RaidTest, FreeTriesStartForNothingThenGemsAfterAConfirmation) {
    OwnHeroes(2);
    SetBoss(0);
    Select* select = OpenParty();
    ASSERT_NE(select, nullptr);
    Join(select, 0);
    const int price = gd().levelData.worldboss_try_price;
    ASSERT_EQ(gd().levelData.worldboss_try_max, 3);

    // Two of the three daily tries are used, so 3 - 2 = 1 is left, shown as 1/3, and the start is
    // free.
    account->daily_worldboss = 2;
    Frames(1);
    EXPECT_TRUE(Shown(select->freeFace));
    EXPECT_FALSE(Shown(select->gemFace));
    EXPECT_EQ(TextOf(select->remainChance), "1/3");
    ClearSounds();
    ASSERT_TRUE(Tap(select->startButton));
    EXPECT_EQ(RaidSounds(), std::vector<int>{22});
    EXPECT_EQ(QueuedActions(), std::vector<int>{ServerAction::Start_Worldboss});
    // The request carries the kind of start as a flag: false for a free try here, true for a paid
    // one below.
    EXPECT_NE(Body(ServerAction::Start_Worldboss).find("false"), std::string::npos)
        << Body(ServerAction::Start_Worldboss);
    // No answer comes here: the wait is dropped.
    layer->ServerWait(false, BattleUILayer::kNoPendingAction, nullptr, 2);
    ClearQueue();

    account->daily_worldboss = 3;
    // Exactly the price is enough to be offered the paid start; one gem less, at the end of this
    // test, is not.
    account->cash = price;
    Frames(1);
    EXPECT_FALSE(Shown(select->freeFace));
    EXPECT_TRUE(Shown(select->gemFace));
    EXPECT_EQ(TextAt(select, "Btn_StartBattle/Pnl_Gem/Txt_Price"), std::to_string(price));
    ASSERT_TRUE(Tap(select->startButton));
    UIPopupCommon* confirm = layer->getCommonPopup();
    EXPECT_EQ(DialogText(confirm), "Start another raid for " + std::to_string(price) + " gems?");
    // The dialog alone must send nothing; the request is queued only by its OK button.
    EXPECT_TRUE(QueuedActions().empty());
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(eng::TapWidget(confirm->okButton));
    EXPECT_EQ(QueuedActions(), std::vector<int>{ServerAction::Start_Worldboss});
    EXPECT_NE(Body(ServerAction::Start_Worldboss).find("true"), std::string::npos)
        << Body(ServerAction::Start_Worldboss);
    // Ending the wait under kNoPendingAction, and not under Start_Worldboss, lets go of it without
    // moving on to the raid, so the selection can be used for the last case.
    layer->ServerWait(false, BattleUILayer::kNoPendingAction, nullptr, 2);
    ClearQueue();
    Frames(10);

    // One gem short: the start button leads straight to the shortage message, with no question
    // first and nothing queued.
    account->cash = price - 1;
    ASSERT_TRUE(Tap(select->startButton));
    EXPECT_EQ(DialogText(layer->getCommonPopup()),
              doc().getDataDialogString("Popup_Cash_Short_Message"));
    EXPECT_TRUE(QueuedActions().empty());
}

TEST_F(RaidTest, TheChosenHerosRaidStatsShowOneRowPerValueAboveZero) {
    OwnHeroes(1);
    SetBoss(0);
    Select* select = OpenParty();
    ASSERT_NE(select, nullptr);
    TapHero(select, 0);
    Resource::Character* hero = select->getSelectedHero();
    ASSERT_NE(hero, nullptr);
    ASSERT_FLOAT_EQ(gd().levelData.wakeup_mul, 0.5f);
    // Reads label and value of each row afresh at every call, since the set of rows changes with
    // the hero's values.
    auto rows = [&] {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto* row : select->heroStatRows) {
            out.emplace_back(TextOf(row->label), TextOf(row->data));
        }
        return out;
    };
    auto label = [this](int kind) { return doc().getDataDialogString("CharacterStatExp", kind); };
    ASSERT_NE(hero->raidStats, nullptr);
    *hero->raidStats = Resource::RaidStats();
    // The stats were just reset to their defaults, so only this value is above zero and exactly
    // one row is expected.
    hero->raidStats->raidDps = Number(1);
    hero->wakeup = 0;
    Frames(1);
    EXPECT_EQ(rows(), (std::vector<std::pair<std::string, std::string>>{{label(0), "1"}}));

    hero->raidStats->criticalChance = 2.5f;
    // With wakeup_mul at 0.5, two wakeups give 2 * 0.5 = 1, shown as 100%.
    hero->wakeup = 2;
    // Stored in tenths of a percent: 25 is shown as 2.50%, and the 7 of mastery17Value below as
    // 0.70%.
    hero->raidStats->mastery16Value = 25;
    Frames(1);
    EXPECT_EQ(rows(),
              (std::vector<std::pair<std::string, std::string>>{
                  {label(0), "1"}, {label(6), "2.5%"}, {label(24), "100%"}, {label(26), "2.50%"}}));

    // The raid's own kinds have labels too.
    hero->raidStats->skillPercent = 12.5f;
    hero->raidStats->mastery17Value = 7;
    Frames(1);
    const auto shown = rows();
    ASSERT_EQ(shown.size(), 6u);
    // Rows are ordered by kind, not by when a value appeared: the new kinds 25 and 27 fall around
    // 26, giving 0, 6, 24, 25, 26, 27. So kind 25 is at index 3 and kind 27 at index 5.
    EXPECT_EQ(shown[3], (std::pair<std::string, std::string>{label(25), "12.5%"}));
    EXPECT_EQ(shown[5], (std::pair<std::string, std::string>{label(27), "0.70%"}));
    for (const auto& row : shown) {
        EXPECT_NE(row.first, "") << row.second;
    }
}

TEST_F(RaidTest, TheHelpPopupListsEachMasteryGradeInItsOwnFormat) {
    OwnHeroes(1);
    auto& grades = gd().shareData.worldbossMasteryGrades;
    // The two types use different scales. Type 3 is a factor in tenths, so 15 is shown as x1.5;
    // type 10 is a percentage in hundredths, so 150 is shown as 1.50%.
    grades[3]->grade1 = 15.0f;
    grades[10]->grade1 = 150.0f;
    // A record outside the known types gets no row.
    auto extra = std::make_unique<Share::WorldBossMasteryGrade>();
    extra->type = 13;
    grades[13] = std::move(extra);
    Select* select = OpenParty();
    ASSERT_NE(select, nullptr);
    ClearSounds();
    ASSERT_TRUE(Tap(At(select, "Btn_HeroStats")));
    auto* help = dynamic_cast<Select::WorldBossHelpPopup*>(layer->popupHelp);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(layer->GetPopupChecker(PopupCheckerSlot::Help));
    // Only the popup's own sound plays, unlike the lobby buttons, where the button's sound 2
    // follows it.
    EXPECT_EQ(RaidSounds(), std::vector<int>{15});
    EXPECT_EQ(help->getPanelState(), Select::WorldBossHelpPopup::Basic);
    ASSERT_TRUE(Tap(eng::FindWidgetByPath(help->widget, "Main/CheckBox_Stats")));
    EXPECT_EQ(help->getPanelState(), Select::WorldBossHelpPopup::Stats);
    // Types 0 to 12 give 13 rows; the extra record of type 13 would make it 14 if it were listed.
    ASSERT_EQ(help->rows.size(), 13u);
    EXPECT_EQ(TextAt(help->rows[3], "Txt_Value1"), "x1.5");
    EXPECT_EQ(TextAt(help->rows[10], "Txt_Value1"), "1.50%");
    EXPECT_EQ(TextAt(help->rows[0], "Txt_Value5"), "10.0%");
    for (size_t type = 0; type < help->rows.size(); ++type) {
        EXPECT_NE(TextAt(help->rows[type], "Txt_StatName"), "") << type;
    }
    Back();
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::Help));
}

TEST_F(RaidTest, APartyStartedFromTheSelectionReachesTheRaidSceneWithExactlyItsSeats) {
    OwnHeroes(4);
    SetBoss(0);
    std::vector<BattleUILayer::Party> raids;
    // Replaces the raid scene with an empty one and copies the party handed over, so the test can
    // see what the raid would get without running it.
    Document::RegisterWorldbossSceneFactory([&raids](const Document::Party& party) {
        raids.push_back(party);
        return eng::CreateNode<eng::Scene>();
    });
    Select* select = OpenParty();
    ASSERT_NE(select, nullptr);
    // buttons[2] is hero 3, who takes slot 1; hero 1 then takes slot 2. When hero 3 leaves, hero 1
    // stays in slot 2, and hero 4 fills the lowest free slot, 1. The final party is slot 1 hero 4,
    // slot 2 hero 1.
    Join(select, 2);
    Join(select, 0);
    Tap(select->slots[0].panel);  // hero 3 leaves slot 1
    Join(select, 3);              // and hero 4 takes it
    // The party is copied and the hero pointers taken before the start, so the comparison after
    // the scene change no longer needs the selection panel.
    const BattleUILayer::Party chosen = select->getParty();
    Resource::Character* fourth = select->buttons[3]->hero;
    Resource::Character* first = select->buttons[0]->hero;
    ASSERT_TRUE(Tap(select->startButton));
    ASSERT_EQ(layer->getPendingAction(), ServerAction::Start_Worldboss);
    // Ending the wait under Start_Worldboss itself is what sends the screen on to the raid scene.
    layer->ServerWait(false, ServerAction::Start_Worldboss, nullptr, 2);
    // The new scene may already exist or still be on its way in; either is a proper start, and the
    // frames that follow let the change finish.
    ASSERT_TRUE(eng::Director::Instance().isInTransition() || !raids.empty());
    Frames(30);
    ASSERT_EQ(raids.size(), 1u);
    EXPECT_EQ(raids[0], chosen);
    EXPECT_EQ(raids[0].size(), 2u);
    EXPECT_EQ(raids[0].at(1), fourth);
    EXPECT_EQ(raids[0].at(2), first);
    // The factory refers to the local vector raids, and its registration would outlast this test,
    // so it has to be taken back here.
    Document::RegisterWorldbossSceneFactory(nullptr);

    // Back from the raid the battle opens the lobby.
    layer = nullptr;
    StartBattle();
    layer->initWorldbossPopup();
    AnswerWaits();
    Frames(1);
    auto* world = dynamic_cast<World*>(layer->getMainMenu()->getOpenPage());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->raidPanel->getState(), Raid::Lobby);
}

TEST_F(RaidTest, TheChosenHeroOpensTheHeroPopupAndTheLobbyLeadsToTheRaidQuests) {
    OwnHeroes(1);
    Select* select = OpenParty();
    ASSERT_NE(select, nullptr);
    // Nothing without a chosen hero (the detail panel is hidden then).
    select->ButtonCallback(select->joinButton, eng::TouchEventType::kEnded, Select::HeroFrame, 0);
    // The handler was called directly with the hero frame's tag, so it is the handler itself that
    // must refuse when no hero is chosen.
    EXPECT_EQ(layer->getRegistryPopup(PopupType::Character), nullptr);
    TapHero(select, 0);
    struct Case {
        const char* path;
        BattleUILayer::InnerCharacter::PanelState tab;
    };
    // Two spots on the same detail panel open the same popup on different tabs: the hero's picture
    // on the information, the weapon on the weapons.
    for (const Case& c :
         {Case{"Pnl_SelctHero/Img_HeroFrame", BattleUILayer::InnerCharacter::InfoPanel},
          Case{"Pnl_SelctHero/Pnl_EquipedWeapon", BattleUILayer::InnerCharacter::WeaponPanel}}) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(Tap(At(select, c.path)));
        auto* popup = dynamic_cast<BattleUILayer::PopupCharacter*>(
            layer->getRegistryPopup(PopupType::Character));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->hero, select->getSelectedHero());
        // The popup is limited to the one hero it was opened for.
        EXPECT_EQ(popup->listType, BattleUILayer::PopupCharacter::Single);
        ASSERT_NE(popup->inner, nullptr);
        EXPECT_EQ(popup->inner->panelState, c.tab);
        Back();
        Frames(12);
    }
    ASSERT_TRUE(Tap(At(select, "Btn_Back")));
    ASSERT_TRUE(Tap(At(world_->raidPanel->mainPanel, "Btn_GoRaidAchieve")));
    auto* quest = dynamic_cast<BattleUILayer::MenuQuest*>(layer->getMainMenu()->getOpenPage());
    ASSERT_NE(quest, nullptr);
    EXPECT_EQ(quest->getType(), 2);  // the raid quests
}

// ---- the popups ----

struct NameCase {
    std::string typed;
    bool sent;
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as NameCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << '"' << c.typed << '"';
}

class RaidNickName : public RaidTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(RaidNickName, OnlyALetterNameDifferentFromTheCurrentOneIsSent) {
    const NameCase& c = GetParam();
    Raid* raid = OpenRaid();
    ASSERT_NE(raid, nullptr);
    // Set once the raid is open, because the account belongs to the running battle. It is the name
    // that the "Tester" case repeats.
    account->nick_name = "Tester";
    ClearQueue();
    ASSERT_TRUE(Tap(At(raid->mainPanel, "Pnl_NickName/Btn_MyNickName")));
    auto* popup = layer->popupWorldbossNickName;
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(layer->GetPopupChecker(PopupCheckerSlot::WorldbossNickName));
    ASSERT_TRUE(eng::TapWidget(popup->field));
    ASSERT_TRUE(popup->field->isAttached());
    // The empty case presses OK on an untouched field.
    if (!c.typed.empty()) {
        popup->field->insertText(c.typed);
    }
    EXPECT_EQ(popup->text, c.typed);
    ASSERT_TRUE(Tap(popup->okButton));
    // The popup closes whether the name was accepted or not; a refusal shows in the dialog that
    // follows.
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::WorldbossNickName));
    // The alert depends on the letters alone. "Tester" passes this check but is already the
    // current name, so it is neither sent nor complained about.
    const bool letters = BattleUILayer::PopupWorldbossNickName::CheckNickName(c.typed);
    EXPECT_EQ(DialogText(layer->getCommonPopup()),
              letters ? "<none>" : doc().getDataUiString("NickNameAlert"));
    if (c.sent) {
        EXPECT_EQ(QueuedActions(), std::vector<int>{ServerAction::Change_NickName});
        EXPECT_NE(Body(ServerAction::Change_NickName).find("\"" + c.typed + "\""),
                  std::string::npos);
        // The account takes the new name as soon as the request is queued; no answer has come at
        // this point.
        EXPECT_EQ(account->nick_name, c.typed);
    } else {
        EXPECT_TRUE(QueuedActions().empty());
        EXPECT_EQ(account->nick_name, "Tester");
    }
}

// One name that is sent, then one each with a digit, a space, no characters, bytes above 0x7F, and
// the name the player already has.
INSTANTIATE_TEST_SUITE_P(Table, RaidNickName,
                         ::testing::Values(NameCase{"Brack", true}, NameCase{"Br4ck", false},
                                           NameCase{"Br ack", false}, NameCase{"", false},
                                           NameCase{"\xE5\x90\x8D\xE5\xAD\x97", false},
                                           NameCase{"Tester", false}));

TEST_F(RaidTest, YesterdaysResultShowsThePlacesRewardAndConfirmingRefreshesTheMedals) {
    struct Case {
        int rank;
        bool medals, gems, stones;
    };
    AddReward(0, 500, 0, 0);   // gems only
    AddReward(2, 100, 30, 5);  // the top percent
    // Place 6 of 1000 players is 0.6 percent, within the top percent, so it pays grade 2: 100
    // gems, 30 medals, 5 stones. Place 1 has a reward of its own, grade 0, with 500 gems and
    // nothing else. The rankgrade of 12.5 set below is only displayed.
    gd().preusernumber = 1000;
    for (const Case& c : {Case{6, true, true, true}, Case{1, false, true, false}}) {
        SCOPED_TRACE(c.rank);
        if (layer == nullptr) {
            StartBattle();
        }
        account->rank = c.rank;
        account->rankgrade = 12.5f;
        account->trycount = 4;
        account->isreward = 1;
        // Runs after isreward is set, because the check further down expects the confirmation to
        // leave this alarm off.
        gd().CheckWorldbossRewardAlarm();
        layer->CreatePopupYesterdayReward();
        auto* popup = layer->popupWorldbossYesterdayResult;
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(layer->GetPopupChecker(PopupCheckerSlot::WorldbossYesterdayResult));
        auto text = [&](const char* name) {
            return TextAt(popup, std::string("Main/Panel/") + name);
        };
        auto shown = [&](const char* name) {
            return Shown(At(popup, std::string("Main/Panel/") + name));
        };
        EXPECT_EQ(text("Txt_RankValue1"), std::to_string(c.rank));
        EXPECT_EQ(text("Txt_RankValue2"), "(12.50%)");
        EXPECT_EQ(text("Txt_ChallengeValue"), "4");
        EXPECT_EQ(shown("Img_Medal"), c.medals);
        EXPECT_EQ(shown("Txt_MedalValue"), c.medals);
        EXPECT_EQ(shown("Img_Gem"), c.gems);
        EXPECT_EQ(shown("Img_Pos"), c.stones);
        EXPECT_EQ(shown("Txt_PieceValue"), c.stones);
        if (c.medals) {
            EXPECT_EQ(text("Txt_MedalValue"), "x30");
            EXPECT_EQ(text("Txt_GemValue"), "x100");
            EXPECT_EQ(text("Txt_PieceValue"), "x5");
        } else {
            EXPECT_EQ(text("Txt_GemValue"), "x500");
        }
        ClearQueue();
        ASSERT_TRUE(Tap(popup->confirm));
        // Both medal requests, in this order, and nothing else: the queue was emptied just before
        // the tap.
        EXPECT_EQ(QueuedActions(), (std::vector<int>{ServerAction::Get_Ranker_Medal,
                                                     ServerAction::Get_Ranking_Medal}));
        EXPECT_EQ(account->isreward, 0);
        EXPECT_FALSE(gd().alarms[UI_ALARM_WORLDBOSS_REWARD]);
        EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::WorldbossYesterdayResult));
        AnswerWaits();
        // Lets the closed popup go away before the next case opens its own.
        Frames(12);
    }
}

TEST_F(RaidTest, TheRewardTableHidesTheZeroPartsOfEachGrade) {
    AddReward(0, 500, 0, 10, 1);
    // Grades 1 to 6 pay gems and medals but no stones, so their stone parts must be hidden.
    for (int grade = 1; grade < 7; ++grade) {
        AddReward(grade, 100, 10, 0);
    }
    // Grade 7 has no record: its parts are hidden too.
    Raid* raid = OpenRaid();
    ASSERT_NE(raid, nullptr);
    ASSERT_TRUE(Tap(At(raid->mainPanel, "Btn_ViewReward")));
    auto* popup = layer->popupWorldbossReward;
    ASSERT_NE(popup, nullptr);
    // Rows count from 1 and grades from 0: grade 0 is Pnl_Rank1, and grade 7, which has no record,
    // is Pnl_Rank8.
    auto shown = [&](int row, const char* name) {
        return Shown(At(popup, "Main/Panel/Pnl_Rank" + std::to_string(row) + "/" + name));
    };
    EXPECT_FALSE(shown(1, "Img_Medal"));
    EXPECT_TRUE(shown(1, "Img_Gem"));
    EXPECT_TRUE(shown(1, "Img_Pos"));
    EXPECT_EQ(TextAt(popup, "Main/Panel/Pnl_Rank1/Txt_PieceValue"), "x10");
    EXPECT_TRUE(shown(2, "Img_Medal"));
    EXPECT_FALSE(shown(2, "Img_Pos"));
    for (const char* part : {"Img_Medal", "Img_Gem", "Img_Pos"}) {
        EXPECT_FALSE(shown(8, part)) << part;
    }
    // The notice names the hero of grade 0's record, which was given hero index 1 above.
    EXPECT_EQ(TextAt(popup, "Main/Panel/RewardNotice/Txt_RewardName"),
              gd().getCharacterData(1)->name);
    Back();
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::WorldbossReward));
}

TEST_F(RaidTest, TheUnlockAnnouncementShowsOnceAndItsConfirmOpensTheWorldMap) {
    StartBattle();
    // Takes the stage from 198 to 199 with a frame at each, so the screen sees the step itself.
    // Setting 199 alone would be no step the second time, as the stage is there already.
    auto reach199 = [this] {
        account->stage_lv = 198;
        Frames(1);
        account->stage_lv = 199;
        Frames(1);
    };
    // A player who has been reborn knows the raid: no announcement.
    account->rebirth_num = 1;
    reach199();
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::TutorialNotice));
    // The announcement that was held back must not be marked as shown either, or the next part
    // could never see it.
    ASSERT_FALSE(doc().GetTutoWorldbossLocalSave());

    account->rebirth_num = 0;
    ClearSounds();
    reach199();
    ASSERT_TRUE(layer->GetPopupChecker(PopupCheckerSlot::TutorialNotice));
    EXPECT_TRUE(doc().GetTutoWorldbossLocalSave());
    EXPECT_EQ(RaidSounds(), std::vector<int>{15});
    eng::Widget* notice = nullptr;
    // Found by name among the root widget's direct children, so renaming the widget or hanging it
    // deeper breaks this search.
    for (eng::Node* child : layer->getRootWidget()->getChildren()) {
        auto* w = dynamic_cast<eng::Widget*>(child);
        if (w != nullptr && w->getName() == "BossRaidUnlock") {
            notice = w;
        }
    }
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getLocalZOrder(), 4);
    EXPECT_EQ(TextOf(eng::FindWidgetByPath(notice, "Main/Txt_Get_0")),
              doc().getDataUiString("UnlockedRaid"));
    // The back key does nothing while the announcement shows: no exit dialog either.
    eng::PressBackKey();
    Frames(12);
    EXPECT_TRUE(layer->GetPopupChecker(PopupCheckerSlot::TutorialNotice));
    EXPECT_TRUE(Shown(notice));
    EXPECT_EQ(layer->getCommonPopup(), nullptr);
    EXPECT_EQ(layer->getMainMenu()->getOpenPage(), nullptr);

    ClearSounds();
    ASSERT_TRUE(Tap(eng::FindWidgetByPath(notice, "Main/Btn_Confirm")));
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::TutorialNotice));
    // Only the last sound is compared, since opening the world map may add others before it.
    EXPECT_EQ(RaidSounds().back(), 2);
    Frames(6);  // the menu's page switch
    AnswerWaits();
    auto* world = dynamic_cast<World*>(layer->getMainMenu()->getOpenPage());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->getMenuState(), World::ModeSelect);
    Frames(12);
    // The back key works again: it closes the page.
    eng::PressBackKey();
    Frames(12);
    EXPECT_EQ(layer->getMainMenu()->getOpenPage(), nullptr);
    EXPECT_EQ(layer->getCommonPopup(), nullptr);

    // Once per device.
    reach199();
    // The rebirth count is still 0 and the stage takes the same step, so what holds the
    // announcement back now is the local save written the first time.
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::TutorialNotice));
}

TEST_F(RaidTest, TheLobbysRewardAndNicknameButtonsOpenTheirPopupsAndTheBackKeyClosesThem) {
    struct Case {
        const char* button;  // in the lobby
        int flag;
        // A function and not a pointer to the popup, because the layer's member is read twice:
        // once when open, and again after closing, when it must be null.
        UIRoot* (*popup)(BattleUILayer*);
        const char* title;  // in the popup
        const char* text;   // its UI text
    };
    const Case cases[] = {
        {"Btn_ViewReward", PopupCheckerSlot::WorldbossReward,
         [](BattleUILayer* l) -> UIRoot* { return l->popupWorldbossReward; },
         "Main/Panel/Txt_RaidResult", "RankReward"},
        {"Pnl_NickName/Btn_MyNickName", PopupCheckerSlot::WorldbossNickName,
         [](BattleUILayer* l) -> UIRoot* { return l->popupWorldbossNickName; },
         "Main/Txt_NickNameSetting", "NickNameSet"},
    };
    Raid* raid = OpenRaid();
    ASSERT_NE(raid, nullptr);
    // Drops whatever opening the raid has queued, so the check at the end of the test speaks for
    // the two popups alone.
    ClearQueue();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ClearSounds();
        ASSERT_TRUE(Tap(At(raid->mainPanel, c.button)));
        UIRoot* popup = c.popup(layer);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(layer->GetPopupChecker(c.flag));
        EXPECT_TRUE(OnLayer(popup));
        EXPECT_EQ(popup->widget->getLocalZOrder(), 10);
        EXPECT_EQ(RaidSounds(), (std::vector<int>{15, 2}));  // the popup's, then the button's
        EXPECT_EQ(TextAt(popup, c.title), doc().getDataUiString(c.text));
        EXPECT_EQ(raid->getState(), Raid::Lobby);
        // The real back key is pressed here, so this also shows that the key closes the topmost
        // popup and not the raid page under it.
        eng::PressBackKey();
        Frames(12);
        EXPECT_FALSE(layer->GetPopupChecker(c.flag));
        EXPECT_EQ(c.popup(layer), nullptr);
        // The lobby is left open behind it.
        EXPECT_EQ(world_->getMenuState(), World::BossRaid);
    }
    EXPECT_TRUE(QueuedActions().empty());  // the nickname closed by its cancel sends nothing
}

TEST_F(RaidTest, TheConceptPopupOpensFromTheInfoButtonAndTheBackKeyClosesIt) {
    Raid* raid = OpenRaid();
    ASSERT_NE(raid, nullptr);
    ASSERT_TRUE(Tap(At(raid, "Panel/Btn_RaidInfo")));
    auto* popup = layer->popupWorldbossMainAlert;
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(layer->GetPopupChecker(PopupCheckerSlot::WorldbossMainAlert));
    EXPECT_EQ(TextAt(popup, "Main/Txt_1"), doc().getDataUiString("RaidConeceptExp1"));
    Back();
    // The flag is cleared at once, but the layer's pointer becomes null only after the closing
    // frames, so the two are checked at different times.
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::WorldbossMainAlert));
    Frames(12);
    EXPECT_EQ(layer->popupWorldbossMainAlert, nullptr);
    // The boss's info button: the raid help text.
    ASSERT_TRUE(Tap(At(raid->mainPanel, "Pnl_Boss/Btn_BossInfo")));
    // The boss's info button uses the layer's shared help popup, the same member that holds the
    // mastery help of the party selection.
    ASSERT_NE(layer->popupHelp, nullptr);
    EXPECT_EQ(TextOf(eng::FindWidgetByPath(layer->popupHelp->widget, "Main/Txt_Help")),
              doc().getDataUiString("RaidHelp"));
    Back();
    Frames(12);
    // The panel's back button returns to the mode select.
    ASSERT_TRUE(Tap(At(raid, "Panel/Btn_Exit")));
    EXPECT_EQ(world_->getMenuState(), World::ModeSelect);
}

}  // namespace
