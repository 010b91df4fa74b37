// The mine page as a player uses it: the catch-up when the page opens, the
// rock worn down live, what the page tells the server about crews and DPS,
// collecting, and buying a mine. Answers are played in by ending the server
// wait with the records the answer would have set.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle_ui/menu_mine.h"
#include "engine/layout_animation.h"
#include "play/animation_object.h"
#include "support/battle_screen_fixture.h"

namespace {

using battletest::BattleScreenTest;
using MenuMine = BattleUILayer::MenuMine;
using Row = BattleUILayer::MenuMine::MineList;
using Menu = BattleUILayer::MainMenu;

constexpr std::time_t kNow = 1700000000;
constexpr int kGemMine = 1;
constexpr int kCoinMine = 3;
// The crew hero: its design is set to dig exactly 10 HP a second.
constexpr int kCrewHero = 1;
constexpr int kSpareHero = 2;

// The tests use two kinds of time. The clock, now_, decides how long the player was away when the
// page opens; the seconds stepped through the Director wear the rock down while it is open.
// Requests stay in the queue, where Dug(), Placements() and Count() read them, and ClearQueue()
// marks the point from which a test counts.
class MineTest : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        // The clock reads now_ at each call, so a test that changes now_ moves the time at once.
        doc().SetClock([this] { return now_; });
        for (const char* sheet : {"UI/Brackwater_UI1.plist", "Image/Icons_0.plist",
                                  "Image/Characters_Effects1.plist"}) {
            eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(sheet);
        }
        // Both heroes dig a flat 10 a second, with growth set so that levels add nothing, which
        // keeps the sums simple. They start in reserve, so a mine has no crew until Crew() or the
        // popup places one.
        for (int hero : {kCrewHero, kSpareHero}) {
            Share::Character& design = *gd().shareData.characters.at(hero);
            design.dps = Number(10);
            design.dps_grow = 1.0f;
            design.dps_grow_increase = 0.0f;
            fixture::AddHero(gd(), hero, 500 + hero, 1, Resource::CHARACTER_PLACE_RESERVE, 0);
        }
    }
    void TearDown() override {
        for (const std::string& toast : MissingChildToasts()) {
            ADD_FAILURE() << toast;
        }
        BattleScreenTest::TearDown();
    }

    // A design mine's rock: `hp` raised by `ratio` a level.
    void Design(int mine, int hp, float ratio) {
        // The full HP at a level is `hp` times `ratio` once for each level: 50 with ratio 2 gives
        // 100 at level 1 and 200 at level 2. An unknown mine makes at() throw.
        Share::Mine& design = *gd().shareData.mines.at(mine);
        design.hp = Number(hp);
        design.add_hp_ratio = ratio;
    }
    // An open mine record as the mine answer sets it.
    void OpenRecord(int mine, int lv, int hp, int dps, std::time_t updated, int reward = 0) {
        gd().SetMineData(9000 + mine, mine, lv, static_cast<int>(updated), reward, Number(dps),
                         Number(hp));
    }
    void Crew(int mine, int hero) {
        // Puts the hero on the first seat: the position is the mine times ten plus the seat, so 11
        // is mine 1, seat 1. Only the hero's record changes, so this belongs in `fill`, ahead of
        // the ResetParty() in OpenMinePage().
        Resource::Character* h = gd().resourceData.characters.at(hero).get();
        h->place = Resource::CHARACTER_PLACE_MINE;
        h->pos = mine * 10 + 1;
    }

    // The page open with the mine answer `fill` sets; the answer's server
    // time is the clock's.
    MenuMine* OpenMinePage(const std::function<void()>& fill) {
        // The order matters: the tab is opened and its read is pending, then `fill` sets the
        // records, the crews and the time are brought in line with them, and only then does the
        // wait end. The page catches up from the records as they stand at that moment.
        layer->getMainMenu()->OpenImmediately(true);
        layer->getMainMenu()->PopupOpen(Menu::Mine, true);
        Frames(5);  // the tab builds its page 0.1 s later
        EXPECT_EQ(layer->getPendingAction(), ServerAction::Get_MineData);
        fill();
        gd().ResetParty();
        // The time away is the difference between this and the record's update time, so a record
        // set to now_ - 5 has been dug for 5 s.
        gd().SetCurrentTime(static_cast<int>(now_));
        gd().DependMineData();
        layer->ServerWait(false, ServerAction::Get_MineData, nullptr, 2);
        return dynamic_cast<MenuMine*>(layer->getMainMenu()->getOpenPage());
    }
    // Steps of `dt` seconds.
    void Steps(int n, float dt) {
        // Takes steps of a chosen length, so that seconds of digging need only a few calls and can
        // end at an exact moment.
        for (int i = 0; i < n; ++i) {
            eng::Director::Instance().step(dt);
        }
    }

    // Every mine entry queued with the mine update, in order.
    std::vector<MineServerData> Dug() {
        // Flattens the requests: an update that carries two mines gives two entries. Requests of
        // other kinds and those without a payload are passed over.
        std::vector<MineServerData> out;
        for (const auto& request : Queue()) {
            if (request->action == ServerAction::Mine_Data_Update && request->payload) {
                for (const MineServerData& m : request->payload->mines) {
                    out.push_back(m);
                }
            }
        }
        return out;
    }
    int Count(int action) {
        int n = 0;
        for (const auto& request : Queue()) {
            n += request->action == action ? 1 : 0;
        }
        return n;
    }
    // The ints of every queued placement, in order.
    std::vector<std::vector<int>> Placements() {
        // The ints are the mine, two for the DPS, two for the HP, and a flag. The flag is 0 when
        // the page only reports a DPS; the crew popup sends 1 and adds a seat and a hero index for
        // each member.
        std::vector<std::vector<int>> out;
        for (const auto& request : Queue()) {
            if (request->action == ServerAction::Mine_Place && request->payload) {
                out.push_back(request->payload->ints);
            }
        }
        return out;
    }
    static std::string Text(eng::Widget* root, const std::string& path) {
        auto* label = dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(root, path));
        return label != nullptr ? label->getString() : "<none>";
    }
    static std::string Movement(Row* row) {
        return row->armature != nullptr ? row->armature->getCurrentMovementName() : "<none>";
    }
    bool Tap(eng::Widget* widget) {
        const bool shown = eng::TapWidget(widget);
        Frames(1);
        return shown;
    }

    // Stepping frames leaves this alone; a test moves it by hand to let time pass between two
    // openings.
    std::time_t now_ = kNow;
};

struct CatchUpCase {
    const char* name;
    int awaySeconds;  // negative: the server's time is before the mine's
    bool open;
    int dps;
    // what the mine update carries; levels -1: no update at all
    int levels;
    int hp;
};

TEST_F(MineTest, OpeningCatchesUpOnWhatTheCrewDugWhileAway) {
    // hp 100, dps 10, a rock of 300 at the next level, 2 s for a rock to appear
    const CatchUpCase cases[] = {
        {"5 s: no level, 50 left", 5, true, 10, 0, 50},
        {"20 s: level 0 took 12 s, 8 s into level 1", 20, true, 10, 1, 220},
        {"11 s: cleared, the next rock not there yet", 11, true, 10, 0, -10},
        {"a closed mine", 20, false, 10, -1, 0},
        {"no DPS", 20, true, 0, -1, 0},
        {"the server's time before the mine's", -30, true, 10, 0, 100},
    };
    for (const CatchUpCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartBattle();
        // 75 with ratio 2 gives 300 at level 2, the size of the next rock. The rock being dug has
        // 100 left, as the record says, not its full 150.
        Design(kGemMine, 75, 2.0f);
        MenuMine* page = OpenMinePage([&] {
            if (c.open) {
                // For -30 the record is dated 30 s after the clock. That counts as no time dug, so
                // the HP is reported as the 100 it was.
                OpenRecord(kGemMine, 1, 100, c.dps, now_ - c.awaySeconds);
            }
        });
        ASSERT_NE(page, nullptr);
        const std::vector<MineServerData> dug = Dug();
        if (c.levels < 0) {
            EXPECT_TRUE(dug.empty());
            continue;
        }
        ASSERT_FALSE(dug.empty());
        EXPECT_EQ(dug[0].mine, kGemMine);
        EXPECT_EQ(dug[0].levels, c.levels);
        // At 20 s, clearing 100 HP takes 10 s and the next rock 2 s to appear, which leaves 8 s at
        // 10: 300 - 80 = 220. At 11 s the rock is gone and the next is still 1 s away; the HP runs
        // on to 100 - 110 = -10, which marks the waiting.
        EXPECT_EQ(dug[0].hp, Number(c.hp));
        // (a rock left waiting is cleared by the first frame: one level more)
        EXPECT_EQ(gd().getRMineData(kGemMine)->lv, 1 + c.levels + (c.hp < 0 ? 1 : 0));
        if (c.hp < 0) {
            // The page's first frame clears the waiting rock and sends the
            // fresh one full; the save point of that frame keeps it full.
            ASSERT_EQ(dug.size(), 2u);
            // The cleared level is reported only now, in this second entry; the first carried 0
            // levels and the negative HP.
            EXPECT_EQ(dug[1].levels, 1);
            EXPECT_EQ(dug[1].hp, Number(300));
            Row* row = page->FindRow(kGemMine);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->getBaseHP(), Number(300));
            EXPECT_EQ(gd().getRMineData(kGemMine)->hp, Number(300));
        } else {
            EXPECT_EQ(dug.size(), 1u);
        }
        ClearQueue();
    }
}

TEST_F(MineTest, TheCrewWearsTheRockDownLiveAndAClearedRockPlaysGetOnce) {
    StartBattle();
    Design(kGemMine, 50, 2.0f);  // full HP 100 at level 1, 200 at level 2
    MenuMine* page = OpenMinePage([&] {
        OpenRecord(kGemMine, 1, 100, 10, now_);
        Crew(kGemMine, kCrewHero);
    });
    ASSERT_NE(page, nullptr);
    Row* row = page->FindRow(kGemMine);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->crewDps, Number(10));
    // The opening has queued its own requests; the counts below are meant for the live digging
    // only.
    ClearQueue();
    // 3.5 s at 10 a second take 35 of the 100 HP.
    Steps(7, 0.5f);  // 3.5 s
    EXPECT_EQ(Text(row->widget, "Txt_Gem_Hp"), "HP 65");
    EXPECT_EQ(row->hpBar->getPercent(), 65.0f);
    EXPECT_EQ(Text(row->widget, "Txt_Hero_Damage_Value"), "10");
    // Wearing a rock down is not reported as it happens; an update goes out when the rock is
    // cleared.
    EXPECT_TRUE(Dug().empty());

    // Six more seconds, 95 HP dug and 5 left, so the row must still be counting.
    Steps(12, 0.5f);  // 9.5 s
    EXPECT_EQ(row->getMineState(), Row::Counting);
    // Two short steps end exactly at 10 s, where the last HP goes, without running on into the
    // pause.
    Steps(2, 0.25f);  // 10 s: the rock is gone
    EXPECT_EQ(row->getMineState(), Row::Paused);
    EXPECT_EQ(Movement(row), "Get");
    const Resource::Mine* mine = gd().getRMineData(kGemMine);
    EXPECT_EQ(mine->lv, 2);
    // One cleared rock raises the level by one and, for this gem mine, adds one gem to collect.
    EXPECT_EQ(mine->reward_data, 1);
    std::vector<MineServerData> dug = Dug();
    ASSERT_EQ(dug.size(), 1u);
    EXPECT_EQ(dug[0].levels, 1);
    EXPECT_EQ(dug[0].hp, Number(200));
    EXPECT_EQ(Text(row->widget, "Txt_Mined_Gem_Value"), "1");
    // Paused: the new rock stays full until "Get" ends.
    Steps(4, 0.05f);
    EXPECT_EQ(row->getMineState(), Row::Paused);
    EXPECT_EQ(Text(row->widget, "Txt_Gem_Hp"), "HP 200");
    Frames(20);
    EXPECT_EQ(row->getMineState(), Row::Counting);
    EXPECT_EQ(Dug().size(), 1u);
    // 2.5 s take 25 HP, and "Get" ended somewhere within the 20 frames before, so some more may be
    // gone. The test therefore checks a range and not one value.
    Steps(5, 0.5f);
    EXPECT_LT(row->GetHP(), Number(200));
    EXPECT_GT(row->GetHP(), Number(160));
}

TEST_F(MineTest, TheArmatureShowsHowMuchOfTheRockIsLeft) {
    struct Case {
        int hp;  // of a full 10000
        bool crew;
        const char* movement;
    };
    const Case cases[] = {
        {6700, true, "Idle1"}, {6600, true, "Idle2"},      {3300, true, "Idle3"},
        {50, true, "Idle3"},   {6700, false, "Idle_None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        StartBattle();
        // 5000 with ratio 2 gives a full rock of 10000, so the cases stand at 67, 66, 33 and 0.5
        // percent. The first two lie on either side of a change of movement, and the last shows
        // that a nearly empty rock keeps Idle3.
        Design(kGemMine, 5000, 2.0f);
        MenuMine* page = OpenMinePage([&] {
            // The last case has the same HP as the first but no crew, so only the crew can make
            // the difference between Idle1 and Idle_None.
            OpenRecord(kGemMine, 1, c.hp, c.crew ? 10 : 0, now_);
            if (c.crew) {
                Crew(kGemMine, kCrewHero);
            }
        });
        ASSERT_NE(page, nullptr);
        Row* row = page->FindRow(kGemMine);
        ASSERT_NE(row, nullptr);
        Frames(2);
        EXPECT_EQ(Movement(row), c.movement);
        // Taken out again for the next case.
        gd().resourceData.characters.at(kCrewHero)->place = Resource::CHARACTER_PLACE_RESERVE;
        // Place and position go back together: the hero's record outlives the case, and the case
        // without a crew must find the mine empty.
        gd().resourceData.characters.at(kCrewHero)->pos = 0;
        ClearQueue();
    }
}

TEST_F(MineTest, ThePageTellsTheServerEachCrewDpsOnceAndACrewChangeOnlyThroughThePopup) {
    StartBattle();
    Design(kGemMine, 5000, 2.0f);
    MenuMine* page = OpenMinePage([&] {
        OpenRecord(kGemMine, 1, 8000, 10, now_);
        OpenRecord(kCoinMine, 1, 9000, 0, now_);
        Crew(kGemMine, kCrewHero);
    });
    ASSERT_NE(page, nullptr);
    // One placement without crew for each open mine (mine 2 and 4 are shut).
    std::vector<std::vector<int>> placed = Placements();
    // Both mines are reported, the one without a crew too, with a DPS of 0.
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0], (std::vector<int>{kGemMine, 10, 0, 8000, 0, 0}));
    EXPECT_EQ(placed[1], (std::vector<int>{kCoinMine, 0, 0, 9000, 0, 0}));
    Frames(10);
    // The rock has lost some HP in these frames, but a falling HP alone is no reason for another
    // placement.
    EXPECT_EQ(Placements().size(), 2u);

    // A stronger crew hero: one more placement, the HP of that moment saved.
    ClearQueue();
    // The design is changed under the running page; the row has to notice by itself that its crew
    // now digs 20.
    gd().shareData.characters.at(kCrewHero)->dps = Number(20);
    Steps(1, 0.5f);
    Row* row = page->FindRow(kGemMine);
    ASSERT_NE(row, nullptr);
    placed = Placements();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0][1], 20);
    // The digging so far is settled at the old rate: the HP of this moment becomes the new base
    // and the seconds start again at 0. Otherwise the 20 a second would also count for the time
    // worked at 10.
    EXPECT_EQ(gd().getRMineData(kGemMine)->hp, row->getBaseHP());
    EXPECT_EQ(row->seconds, 0.0f);

    // The crew popup: the spare hero joins; only the popup's placement goes.
    ClearQueue();
    ASSERT_TRUE(Tap(row->crewButton));
    ASSERT_NE(layer->popupMinePlace, nullptr);
    EXPECT_TRUE(layer->GetPopupChecker(PopupCheckerSlot::MinePlace));
    CommonHeroSelect* select = layer->popupMinePlace->heroSelect;
    ASSERT_NE(select, nullptr);
    ASSERT_EQ(select->placed.size(), 1u);  // the crew as it is
    // The spare hero's button is looked up by hero index, as its place in the list is not fixed
    // here.
    eng::Widget* spare = nullptr;
    for (CommonHeroSelect::HeroButton* button : select->heroButtons) {
        if (button->hero->share_character_index == kSpareHero) {
            spare = button->widget;
        }
    }
    ASSERT_TRUE(Tap(spare));
    ASSERT_TRUE(Tap(eng::FindWidgetByPath(layer->popupMinePlace->widget, "Main/Btn_GotoStage")));
    // The checker is cleared as soon as the choice is confirmed, while the popup itself goes only
    // after its closing movement.
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::MinePlace));
    Frames(15);
    EXPECT_EQ(layer->popupMinePlace, nullptr);
    placed = Placements();
    ASSERT_EQ(placed.size(), 1u);
    const Resource::Mine* mine = gd().getRMineData(kGemMine);
    // Six ints for the mine, DPS, HP and flag, then two seats of two ints each.
    ASSERT_EQ(placed[0].size(), 10u);
    EXPECT_EQ(placed[0][0], kGemMine);
    // 20 from the crew hero, raised above, and 10 from the spare hero.
    EXPECT_EQ(Number(placed[0][1], placed[0][2]), Number(30));
    EXPECT_EQ(Number(placed[0][3], placed[0][4]), mine->hp);
    EXPECT_EQ(placed[0][5], 1);
    EXPECT_EQ((std::vector<int>(placed[0].begin() + 6, placed[0].end())),
              (std::vector<int>{1, kCrewHero, 2, kSpareHero}));
    EXPECT_EQ(mine->crew.size(), 2u);
    EXPECT_EQ(Text(row->widget, "Txt_Hero_Damage_Value"), "30");

    // The server dates what it was sent; the next opening digs from then.
    const Number sentHp(placed[0][3], placed[0][4]);
    layer->getMainMenu()->MenuSlide(false);
    Frames(15);
    ClearQueue();
    now_ += 5;
    // The record repeats what the placement told the server, the HP sent and a DPS of 30, dated 5
    // s back. The catch-up must therefore take 5 x 30 = 150 from the HP that was sent, and nothing
    // dug before the placement may count twice.
    page = OpenMinePage([&] { OpenRecord(kGemMine, 1, sentHp.getFullInt(), 30, now_ - 5); });
    ASSERT_NE(page, nullptr);
    const std::vector<MineServerData> dug = Dug();
    ASSERT_FALSE(dug.empty());
    EXPECT_EQ(dug[0].levels, 0);
    EXPECT_EQ(dug[0].hp, sentHp - Number(150));
}

TEST_F(MineTest, ACrewConfirmedAsItStoodStillLetsTheNextDpsChangeReachTheServer) {
    StartBattle();
    MenuMine* page = OpenMinePage([&] {
        OpenRecord(kGemMine, 1, 8000, 10, now_);
        Crew(kGemMine, kCrewHero);
    });
    ASSERT_NE(page, nullptr);
    Row* row = page->FindRow(kGemMine);
    ASSERT_NE(row, nullptr);
    ClearQueue();
    // The popup is confirmed without a change to the crew. Its placement still goes out, and it
    // must not keep the page from reporting a DPS change that comes later.
    ASSERT_TRUE(Tap(row->crewButton));
    ASSERT_NE(layer->popupMinePlace, nullptr);
    ASSERT_TRUE(Tap(eng::FindWidgetByPath(layer->popupMinePlace->widget, "Main/Btn_GotoStage")));
    Frames(15);
    ASSERT_EQ(Placements().size(), 1u);  // the popup's, with the same crew
    gd().shareData.characters.at(kCrewHero)->dps = Number(20);
    Frames(1);
    const std::vector<std::vector<int>> placed = Placements();
    // The first entry is the popup's; the second is the page's own report, with the new DPS and
    // the flag at 0.
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[1][1], 20);
    EXPECT_EQ(placed[1][5], 0);
}

TEST_F(MineTest, TheBackKeyCancelsTheCrewPopupWithoutPlacingAnyone) {
    StartBattle();
    MenuMine* page = OpenMinePage([&] { OpenRecord(kGemMine, 1, 8000, 0, now_); });
    ASSERT_NE(page, nullptr);
    Row* row = page->FindRow(kGemMine);
    ASSERT_NE(row, nullptr);
    ClearQueue();
    ASSERT_TRUE(Tap(row->crewButton));
    ASSERT_NE(layer->popupMinePlace, nullptr);
    // The back key takes away the popup only: no placement goes out, the crew stays empty and the
    // mine page stays open beneath.
    Back();
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::MinePlace));
    Frames(15);
    EXPECT_EQ(layer->popupMinePlace, nullptr);
    EXPECT_TRUE(Placements().empty());
    EXPECT_TRUE(gd().getRMineData(kGemMine)->crew.empty());
    EXPECT_EQ(layer->getMainMenu()->getOpenPage(), page);
}

TEST_F(MineTest, ACrewSeatOpensItsHerosDetailOverTheCrewAndAnEmptySeatNothing) {
    StartBattle();
    MenuMine* page = OpenMinePage([&] {
        OpenRecord(kGemMine, 1, 8000, 10, now_);
        Crew(kGemMine, kCrewHero);
    });
    ASSERT_NE(page, nullptr);
    Row* row = page->FindRow(kGemMine);
    ASSERT_NE(row, nullptr);
    EXPECT_GT(eng::FindWidgetByPath(row->widget, "CharSlot_1/Img_Pos")->getChildrenCount(), 0u)
        << "the seat shows its hero";
    // The result of this tap does not matter; the test only asks that no detail opens for the
    // empty seat.
    Tap(eng::FindWidgetByPath(row->widget, "CharSlot_2"));
    EXPECT_EQ(layer->getRegistryPopup(PopupType::Character), nullptr);
    ASSERT_TRUE(Tap(eng::FindWidgetByPath(row->widget, "CharSlot_1")));
    auto* detail =
        dynamic_cast<BattleUILayer::PopupCharacter*>(layer->getRegistryPopup(PopupType::Character));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->hero, gd().resourceData.characters.at(kCrewHero).get());
}

TEST_F(MineTest, CollectingIsDimAtZeroAndPlaysTheMineKindsEffect) {
    StartBattle();
    MenuMine* page = OpenMinePage([&] {
        OpenRecord(kGemMine, 1, 8000, 0, now_, 0);
        OpenRecord(kCoinMine, 1, 8000, 0, now_, 3);
    });
    ASSERT_NE(page, nullptr);
    Row* gems = page->FindRow(kGemMine);
    Row* coins = page->FindRow(kCoinMine);
    ASSERT_NE(gems, nullptr);
    ASSERT_NE(coins, nullptr);
    ClearQueue();
    EXPECT_FALSE(gems->collectButton->isBright());
    // The dim button is tapped all the same, to show that no request goes out for a reward of 0.
    Tap(gems->collectButton);
    EXPECT_EQ(Count(ServerAction::Mine_Reward), 0);

    ASSERT_TRUE(coins->collectButton->isBright());
    ASSERT_TRUE(Tap(coins->collectButton));
    EXPECT_EQ(layer->getPendingAction(), ServerAction::Mine_Reward);
    EXPECT_EQ(Ints(ServerAction::Mine_Reward), (std::vector<int>{kCoinMine}));
    EXPECT_EQ(Text(coins->widget, "Txt_Get"), "3");
    EXPECT_TRUE(eng::LayoutAnimator::isPlaying(coins->widget, "Get"));
    ASSERT_GT(coins->effectPos->getChildrenCount(), 0u);
    // The effect is added as the last child, so back() is the one this tap has started.
    auto* effect = dynamic_cast<AnimationObject*>(coins->effectPos->getChildren().back());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getData()->index, Row::kEffectCoin);
    // Ends the wait that the first collection left pending, before the second one is sent.
    layer->ServerWait(false, ServerAction::Mine_Reward, nullptr, 2);

    gd().getRMineData(kGemMine)->reward_data = 2;
    // The row sets its button from the record once a frame, so the new reward needs this frame to
    // make it bright.
    Frames(1);
    ASSERT_TRUE(gems->collectButton->isBright());
    ASSERT_TRUE(Tap(gems->collectButton));
    effect = dynamic_cast<AnimationObject*>(gems->effectPos->getChildren().back());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getData()->index, Row::kEffectGem);
    layer->ServerWait(false, ServerAction::Mine_Reward, nullptr, 2);
}

TEST_F(MineTest, AMineOpensOnlyWithTheGoldAndStartsWithAFullRock) {
    StartBattle();
    MenuMine* page = OpenMinePage([] {});
    ASSERT_NE(page, nullptr);
    Row* row = page->FindRow(2);
    ASSERT_NE(row, nullptr);
    const Share::Mine& design = *gd().getMineData(2);
    eng::Widget* lockedPanel = eng::FindWidgetByPath(row->widget, "Pnl_Locked");
    EXPECT_TRUE(lockedPanel->isEnabled());
    EXPECT_EQ(Text(row->widget, "Txt_Mine_Name"), "Gems mine 2");
    // One below the price and then the exact price: the mine can be bought from the price itself
    // on, and below it a tap does not even bring up the question.
    gd().SetMoneyData(design.price - Number(1));
    Frames(1);
    EXPECT_FALSE(row->openButton.button->isBright());
    Tap(row->openButton.button);
    EXPECT_EQ(layer->getCommonPopup(), nullptr);
    gd().SetMoneyData(design.price);
    Frames(1);
    ASSERT_TRUE(row->openButton.button->isBright());
    ASSERT_TRUE(Tap(row->openButton.button));
    ASSERT_NE(layer->getCommonPopup(), nullptr);
    EXPECT_EQ(DialogText(layer->getCommonPopup()), doc().getDataDialogString("MineOpenPopup"));
    ASSERT_TRUE(Tap(layer->getCommonPopup()->okButton));
    EXPECT_EQ(layer->getPendingAction(), ServerAction::Mine_Open);
    EXPECT_EQ(Ints(ServerAction::Mine_Open), (std::vector<int>{2}));
    // The answer: the mine at level 1, its rock full.
    const Number full = MineFullHP(design, 1, 1.0f);
    // The record must be in place before the wait ends, because the row takes its rock and plays
    // "Start1" at that moment, ahead of the next frame.
    gd().SetMineData(9002, 2, 1, static_cast<int>(now_), 0, Number(0), full);
    layer->ServerWait(false, ServerAction::Mine_Open, nullptr, 2);
    EXPECT_EQ(Movement(row), "Start1");
    EXPECT_EQ(row->getBaseHP(), full);
    EXPECT_EQ(row->getFullHP(), full);
    Frames(1);
    // The locked panel follows the record only with the frame, so it is checked after one.
    EXPECT_FALSE(lockedPanel->isEnabled());
    EXPECT_EQ(Text(row->widget, "Txt_Gem_Hp"), "HP " + full.getString());
}

TEST_F(MineTest, AMineRecordWithoutItsDesignGetsNoRowAndIsNotDug) {
    StartBattle();
    MenuMine* page = OpenMinePage([&] {
        // The record is open, has a DPS and is 100 s old, so with a design it would be dug at this
        // opening. Rows are made from the design mines instead, and without a design there is no
        // full HP to count from.
        auto& record = gd().resourceData.mines[99];
        record = std::make_unique<Resource::Mine>();
        record->share_mine_index = 99;
        record->isOpen = true;
        record->dps = Number(10);
        record->update_time = static_cast<int>(now_) - 100;
    });
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->rows.size(), gd().shareData.mines.size());
    EXPECT_EQ(page->FindRow(99), nullptr);
    EXPECT_TRUE(Dug().empty());
}

}  // namespace
