// The hero browsers and hero popups as a player uses them: the hero page's
// sortable strip with its owned / not-owned filter, the hero popup paging
// through a list, and the not-owned, wake-up, evolution and exchange
// popups. Every test fails on a missing widget.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle_ui/goblin_fairy_events.h"
#include "battle_ui/hero_menu.h"
#include "battle_ui/hero_popups.h"
#include "play/animation_object.h"
#include "support/battle_screen_fixture.h"

namespace {

using battletest::BattleScreenTest;
using Menu = BattleUILayer::MainMenu;
using Order = BattleUILayer::CharacterOrder;
using Page = BattleUILayer::MenuCharacter;
using HeroPopup = BattleUILayer::PopupCharacter;
using NotOwned = BattleUILayer::PopupNotOwnedHero;
using Wakeup = BattleUILayer::PopupWakeup;

// Seed heroes: 1 to 20 are of design type 0, 21 to 24 monster heroes.
constexpr int kHeroA = 1;
constexpr int kHeroB = 2;
constexpr int kHeroC = 3;
constexpr int kMonsterHero = 21;
constexpr int kSoundEvolution = 48;
constexpr int kSoundWakeup = 53;

// A test usually adds its heroes and stones, calls StartBattle, opens a page or popup through the
// layer, and then works it with taps and single frames. Hero pointers belong to the game data, so
// a test may change their fields directly to set a case up.
class HeroMenuTest : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        // Sound 48 is registered as Sound/effect_48.ogg. Played looks for the same file name in
        // the audio events, so the two spellings have to stay in step.
        for (int index : {kSoundEvolution, kSoundWakeup}) {
            AddSound(index, "Sound/effect_" + std::to_string(index) + ".ogg");
        }
    }
    void TearDown() override {
        // Comparing with an empty vector instead of asking for emptiness makes a failure print the
        // toasts, which tell what was not found. It runs for tests that never look at toasts
        // themselves.
        EXPECT_EQ(MissingChildToasts(), std::vector<std::string>{});
        BattleScreenTest::TearDown();
    }

    // An owned hero with that many stones.
    Resource::Character* Own(int design, int stones, int grade = 1) {
        // The number is 500 plus the design, so hero 4 gets 504. That keeps the heroes of one test
        // apart and clear of the 900 range that AnswerSummon uses.
        Resource::Character* hero = fixture::AddHero(gd(), design, 500 + design, grade);
        fixture::AddCharacterStone(gd(), design, stones);
        return hero;
    }
    // Uses find, not operator[], so asking for an unknown design gives null and leaves no empty
    // entry in the map. The stage drop test depends on that null.
    Resource::Character* Hero(int design) {
        auto it = gd().resourceData.characters.find(design);
        return it != gd().resourceData.characters.end() ? it->second.get() : nullptr;
    }
    // The hero page opened from the menu, one frame shown.
    Page* OpenPage() {
        layer->getMainMenu()->OpenImmediately(true);
        layer->getMainMenu()->PopupOpen(Menu::Hero, false);
        // The cast gives null when the menu opened no page or a different one. Callers assert on
        // the result before they use it, and the frame is run only for a real page.
        auto* page = dynamic_cast<Page*>(layer->getMainMenu()->getOpenPage());
        if (page != nullptr) {
            Frames(1);
        }
        return page;
    }
    // Returns what TapWidget reported, and runs one frame either way, so that whatever the tap set
    // off has had an update before the caller checks it.
    bool Tap(eng::Widget* widget) {
        const bool shown = eng::TapWidget(widget);
        Frames(1);
        return shown;
    }
    // Paths start at the list's own widget, not at the page's, so "CheckBox_Dmg" needs no
    // "Main/CharacterList" in front.
    eng::Widget* Strip(Page* page, const std::string& path) {
        return eng::FindWidgetByPath(page->order->widget, path);
    }
    // Design numbers in the order the list holds its heroes. Tests use a position found here as an
    // index into the list's rows, so they count on heroes and rows running in parallel.
    static std::vector<int> Listed(const Order* order) {
        std::vector<int> out;
        for (const Resource::Character* hero : order->heroes) {
            out.push_back(hero->share_character_index);
        }
        return out;
    }
    // One flag for each row, in row order. A row that has no glow node counts as not glowing.
    static std::vector<bool> Glows(const Order* order) {
        std::vector<bool> out;
        for (const Order::CharacterList* row : order->rows) {
            out.push_back(row->glow != nullptr && row->glow->isVisible());
        }
        return out;
    }
    static std::string TextOf(UIRoot* part, const std::string& path) {
        auto* label = dynamic_cast<eng::BitmapText*>(
            part != nullptr ? eng::FindWidgetByPath(part->widget, path) : nullptr);
        return label != nullptr ? label->getString() : "<none>";
    }
    static eng::Widget* At(UIRoot* part, const std::string& path) {
        return part != nullptr ? eng::FindWidgetByPath(part->widget, path) : nullptr;
    }
    // Joins text arguments 1 and 2 of the tracking calls with a colon, as in "CHARACTER_EVOLVE:"
    // and a stage level, and passes over other platform calls. The records pile up until
    // ClearCalls, so a test that compares the whole list clears them just before the step it
    // checks.
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (const plat::CallRecord& call : platform_.Calls()) {
            if (call.method == "EventTracking") {
                out.push_back(call.Text(1) + ":" + call.Text(2));
            }
        }
        return out;
    }
    // The slash before the name and the extension after it fence the number in, so asking for
    // sound 5 would not match effect_53.ogg. Only events whose text begins with "effect play"
    // count.
    bool Played(int sound) const {
        const std::string file = "/effect_" + std::to_string(sound) + ".ogg";
        for (const eng::AudioEvent& event : eng::AudioEngine::Instance().Events()) {
            if (event.ToString().find("effect play") == 0 &&
                event.ToString().find(file) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // The popup is fetched back from the layer's registry, and the result is null if nothing of
    // this type is registered there. The popup opens on its info panel and has had one frame when
    // it is returned.
    HeroPopup* OpenHeroPopup(Resource::Character* hero, HeroPopup::ListType type) {
        layer->CreatePopupCharacter(hero, type, 0, BattleUILayer::InnerCharacter::InfoPanel);
        auto* popup = dynamic_cast<HeroPopup*>(layer->getRegistryPopup(PopupType::Character));
        Frames(1);
        return popup;
    }
    // The server's answer to a summon as the codec applies it, then the
    // wait's continuation.
    void AnswerSummon(Resource::Character* hero) {
        // The order matters: the hero's data is written and the lists and stats are rebuilt first,
        // and only then is the wait ended. The continuation selects the summoned hero among the
        // owned ones, so the hero must already be there. Hero 3 arrives as number 903, in the
        // reserve, at its design grade.
        gd().SetCharacterData(900 + hero->share_character_index, hero->share_character_index,
                              hero->share->grade, Resource::CHARACTER_PLACE_RESERVE, 0, 0, 0);
        gd().ResetCharacter();
        gd().ResetParty();
        gd().CalStat();
        layer->ServerWait(false, ServerAction::Upgrade_Character, nullptr, 2);
    }
    // A null holder gives an empty list, and children that are not animation objects are skipped.
    // An effect without data shows up as -1, so it still counts and fails a comparison with a real
    // index.
    static std::vector<int> EffectIndexes(eng::Node* holder) {
        std::vector<int> out;
        if (holder == nullptr) {
            return out;
        }
        for (eng::Node* child : holder->getChildren()) {
            if (auto* effect = dynamic_cast<AnimationObject*>(child)) {
                out.push_back(effect->getData() != nullptr ? effect->getData()->index : -1);
            }
        }
        return out;
    }
    // The card is a row position, not a hero number, and must lie within the rows, since it is not
    // checked here.
    static std::string CardText(const Order* order, int card, const std::string& path) {
        auto* label =
            dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(order->rows[card]->widget, path));
        return label != nullptr ? label->getString() : "<none>";
    }
};

TEST_F(HeroMenuTest, TheDamageSortKeepsTheSelectedHeroSelectedAtItsNewPlace) {
    Resource::Character* a = Own(kHeroA, 5);
    Resource::Character* b = Own(kHeroB, 9);
    Resource::Character* c = Own(kHeroC, 9);
    StartBattle();
    // The damages make the selected hero B the weakest: 300, 200 and 100 sort to A, C, B. B
    // therefore has to move to the third card, and the glow has to move with it.
    a->dps = Number(300);
    b->dps = Number(100);
    c->dps = Number(200);
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    Order* order = page->order;
    // By stones first: the nine-stone heroes (in any order), then A.
    EXPECT_EQ(Listed(order).back(), kHeroA);
    // The position is looked up afresh on every call, because a sort moves the heroes. A hero that
    // is not listed gives the list's size, which is one past the last row.
    auto at = [&](int design) {
        std::vector<int> listed = Listed(order);
        return static_cast<int>(std::find(listed.begin(), listed.end(), design) - listed.begin());
    };
    ASSERT_TRUE(Tap(order->rows[at(kHeroB)]->widget));
    EXPECT_EQ(page->hero, b);
    // Cleared after the card tap, so the single sound 2 expected below can only come from the sort
    // box.
    ClearSounds();

    ASSERT_TRUE(Tap(Strip(page, "CheckBox_Dmg")));
    EXPECT_EQ(Listed(order), (std::vector<int>{kHeroA, kHeroC, kHeroB}));
    EXPECT_EQ(Glows(order), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(order->getSelected(), b);
    EXPECT_EQ(page->inner->hero, b);
    EXPECT_EQ(CardText(order, 0, "Own/Txt_Hero_Damage"), Number(300).getString());
    EXPECT_EQ(CardText(order, 2, "Own/Txt_Hero_Damage"), Number(100).getString());
    EXPECT_EQ(Sounds(), std::vector<int>{2});
    // The grade sort moves it again and the glow follows.
    a->grade = 3;
    // A now has grade 3 while B and C both have grade 1, so only A's place at the front is
    // certain. That is why B's glow is looked up through its current position and not at a fixed
    // card.
    ASSERT_TRUE(Tap(Strip(page, "CheckBox_Grade")));
    EXPECT_EQ(Listed(order).front(), kHeroA);
    EXPECT_EQ(order->getSelected(), b);
    EXPECT_EQ(Glows(order)[at(kHeroB)], true);
}

TEST_F(HeroMenuTest, ANotOwnedCardOpensItsPopupMovesTheGlowAndKeepsTheDetailOnTheOwnedHero) {
    Own(kHeroA, 5);
    Resource::Character* b = Own(kHeroB, 9);
    StartBattle();
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    Order* order = page->order;
    order->Select(b);
    Frames(1);

    ASSERT_TRUE(Tap(Strip(page, "CheckBox_Locked")));
    EXPECT_EQ(order->getOwnType(), Order::NotOwned);
    ASSERT_FALSE(order->rows.empty());
    // The selected hero B is owned and so has no card in this list, which leaves no card to glow.
    // Switching the filter must not choose another hero or open a popup either.
    EXPECT_EQ(Glows(order), std::vector<bool>(order->rows.size(), false));
    EXPECT_EQ(layer->getRegistryPopup(PopupType::NotOwnedHero), nullptr);
    // The second card is tapped, not the first, so a glow that merely defaulted to the front of
    // the list would be caught.
    ASSERT_TRUE(Tap(order->rows[1]->widget));
    EXPECT_NE(layer->getRegistryPopup(PopupType::NotOwnedHero), nullptr);
    EXPECT_TRUE(Glows(order)[1]);
    EXPECT_FALSE(Glows(order)[0]);
    // Glow and selection part ways here: the glow marks the card whose popup is open, while the
    // selection and the detail view stay with the owned hero B.
    EXPECT_EQ(order->getSelected(), b);
    EXPECT_EQ(page->inner->hero, b);
    // Back to the owned heroes: the selection is found again.
    ASSERT_TRUE(Tap(Strip(page, "CheckBox_Owed")));
    EXPECT_EQ(order->getOwnType(), Order::Owned);
    EXPECT_EQ(order->getSelected(), b);
    const std::vector<bool> glows = Glows(order);
    EXPECT_EQ(std::count(glows.begin(), glows.end(), true), 1);
}

TEST_F(HeroMenuTest, CardsShowOwnedDamageNotOwnedStonesAndMonsterHeroesApart) {
    Own(kHeroA, 5);
    // Hero C gets stones without being owned. Stones alone must not bring it into the owned list,
    // which therefore has just one row.
    fixture::AddCharacterStone(gd(), kHeroC, 2);
    StartBattle();
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    Order* order = page->order;
    ASSERT_EQ(order->rows.size(), 1u);
    Order::CharacterList* card = order->rows[0];
    EXPECT_TRUE(card->own->isEnabled());
    EXPECT_FALSE(card->notOwn->isEnabled());
    EXPECT_FALSE(card->notOwnMonster->isEnabled());

    ASSERT_TRUE(Tap(Strip(page, "CheckBox_Locked")));
    const std::vector<int> listed = Listed(order);
    // At most the first eight cards are looked at. Design type 1 marks a monster hero, and a
    // not-owned card must show exactly one of its two not-owned panels, chosen by that type.
    for (size_t k = 0; k < order->rows.size() && k < 8; ++k) {
        Order::CharacterList* row = order->rows[k];
        const bool monster = Hero(listed[k])->share->type == 1;
        SCOPED_TRACE("card of hero " + std::to_string(listed[k]));
        EXPECT_FALSE(row->own->isEnabled());
        EXPECT_EQ(row->notOwn->isEnabled(), !monster);
        EXPECT_EQ(row->notOwnMonster->isEnabled(), monster);
    }
    // The hero with two stones of its summoning price comes first.
    EXPECT_EQ(listed.front(), kHeroC);
    EXPECT_EQ(CardText(order, 0, "Not_Own/Pnl_Hero_Soul_Gauge/Txt_Soul_Stone_Value"),
              "2/" + std::to_string(gd().getEvolNum(Hero(kHeroC))));
    // Checked on its own because the loop above stops after eight cards and might meet no monster
    // hero among them.
    EXPECT_NE(std::find(listed.begin(), listed.end(), kMonsterHero), listed.end());
}

TEST_F(HeroMenuTest, TheFilterAlarmShowsWhileANotOwnedHeroCanBeSummoned) {
    Own(kHeroA, 5);
    StartBattle();
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    eng::Widget* alarm = Strip(page, "Img_Alarm");
    ASSERT_NE(alarm, nullptr);
    EXPECT_FALSE(alarm->isVisible());
    // The flag is set by hand while the page stays open, and the alarm has to follow within one
    // frame both ways. Working it out only when the page opens would not be enough.
    Hero(kHeroC)->isEvolAble = true;
    Frames(1);
    EXPECT_TRUE(alarm->isVisible());
    Hero(kHeroC)->isEvolAble = false;
    Frames(1);
    EXPECT_FALSE(alarm->isVisible());
}

TEST_F(HeroMenuTest, ThePageHostsTheDetailViewOnTheFirstTabAndItsCloseSlidesTheMenuShut) {
    Resource::Character* a = Own(kHeroA, 5);
    StartBattle();
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->inner, nullptr);
    EXPECT_EQ(page->inner->host, page);
    EXPECT_EQ(page->inner->parentType, BattleUILayer::InnerCharacter::HeroMenu);
    EXPECT_EQ(page->inner->panelState, BattleUILayer::InnerCharacter::InfoPanel);
    EXPECT_EQ(page->inner->hero, a);
    EXPECT_EQ(TextOf(page, "Main/CharacterList/Txt_Hold"), doc().getDataUiString("Hold"));
    // The detail view is shut through a callback supplied by its host. On this page it slides the
    // menu shut, whereas in the hero popup the same member closes the popup.
    ASSERT_TRUE(page->inner->close);
    page->inner->close();
    Frames(6);
    EXPECT_FALSE(layer->getMainMenu()->isSlidOpen());
}

TEST_F(HeroMenuTest, TheDetailsEvolutionTabOnThePageReportsTheCurrentStage) {
    Own(kHeroA, 5);
    StartBattle();
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    Frames(15);  // the page's opening
    auto* box =
        UIHelper::getInstance()->FindChild<eng::CheckBox>(page->inner->widget, "CheckBox_Evo");
    ASSERT_NE(box, nullptr);
    // The event carries the level of the current stage, not anything about the hero, so the stage
    // is fetched here to build the expected text.
    const Share::Stage* stage = gd().getCurrentStage();
    ASSERT_NE(stage, nullptr);
    // Sounds and platform calls are both cleared after the page has opened, so the exact lists
    // below hold only what the tab's tap caused.
    ClearSounds();
    platform_.ClearCalls();
    ASSERT_TRUE(Tap(box));
    EXPECT_EQ(page->inner->panelState, BattleUILayer::InnerCharacter::EvolPanel);
    EXPECT_EQ(Events(), std::vector<std::string>{"CHARACTER_EVOLVE:" + std::to_string(stage->lv)});
    EXPECT_EQ(Sounds(), std::vector<int>{2});
}

TEST_F(HeroMenuTest, ClosingTheHeroPageClearsTheHeroesNewMarks) {
    Resource::Character* a = Own(kHeroA, 5);
    StartBattle();
    a->isNew = true;
    // There are two marks to clear: the hero's own isNew, which its card shows, and this one for
    // the hero section, which GetUINew reports. Both must survive while the page is open and be
    // gone once it has closed.
    gd().newMarks[UI_NEW_CHARACTER] = true;
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->order->rows[0]->newMark->isVisible());
    layer->getMainMenu()->CloseOpenPage(UIPopupRoot::CloseActionType::None);
    Frames(1);
    EXPECT_FALSE(a->isNew);
    EXPECT_FALSE(gd().GetUINew(UI_NEW_CHARACTER));
}

TEST_F(HeroMenuTest, AListWithoutAFilterKeepsAnEmptyFilterGroupAndNoAlarm) {
    Resource::Character* a = Own(kHeroA, 5);
    StartBattle();
    // The hero page's layout is loaded without the page, so the list can be set up on its strip
    // with no host. The strip still contains the filter widgets, and the list must leave them
    // alone.
    eng::Widget* layout = UIRoot::getWidget(UIHelper::getInstance()->getUIFileName("Menu_Hero"));
    ASSERT_NE(layout, nullptr);
    eng::Widget* strip = eng::FindWidgetByPath(layout, "Main/CharacterList");
    ASSERT_NE(strip, nullptr);
    layer->getRootWidget()->addChild(layout);
    std::vector<Resource::Character*> picked;
    auto* order = new Order();
    // The closing false asks for a list without the owned / not-owned filter. The callback
    // collects the heroes that the list reports as picked.
    order->Init(
        layer, nullptr, strip, [&picked](Resource::Character* hero) { picked.push_back(hero); },
        false);
    EXPECT_TRUE(order->filterGroup.boxes.empty());
    EXPECT_EQ(order->alarm, nullptr);
    // Setting the list up already picks its first hero and reports it once, before any tap.
    EXPECT_EQ(picked, std::vector<Resource::Character*>{a});
    // With a summonable hero present, Update has a reason to show an alarm, but there is none to
    // show. Update and the change of list must both cope with the missing filter and still fill
    // the rows.
    Hero(kHeroC)->isEvolAble = true;
    order->Update();
    order->ChangeOwnType(Order::NotOwned);
    EXPECT_TRUE(order->filterGroup.boxes.empty());
    EXPECT_FALSE(order->rows.empty());
    order->Clear();
}

// ---- the hero popup ----

TEST_F(HeroMenuTest, TheHeroPopupPagesThroughTheReserveAndASingleHeroHasNoPaging) {
    Own(4, 0);
    Own(5, 0);
    Own(6, 0);
    StartBattle();
    ASSERT_EQ(gd().reserveList.size(), 3u);
    // The heroes are taken from the reserve list itself, not by design number, so the test does
    // not depend on how the reserve is ordered. Starting in the middle leaves a neighbour on both
    // sides.
    Resource::Character* r2 = gd().reserveList[1];
    Resource::Character* r3 = gd().reserveList[2];
    HeroPopup* popup = OpenHeroPopup(r2, HeroPopup::Reserve);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->inner->hero, r2);
    EXPECT_TRUE(popup->prevButton->isEnabled());
    EXPECT_TRUE(popup->nextButton->isEnabled());
    ClearSounds();
    ASSERT_TRUE(Tap(popup->nextButton));
    EXPECT_EQ(popup->hero, r3);
    EXPECT_EQ(popup->inner->hero, r3);
    EXPECT_TRUE(popup->prevButton->isEnabled());
    // Paging does not wrap round: on the last of the three heroes the next button goes off while
    // the previous one stays on.
    EXPECT_FALSE(popup->nextButton->isEnabled());
    EXPECT_EQ(Sounds(), std::vector<int>{2});
    // The detail view runs on the owned-hero host with a close that shuts the popup.
    EXPECT_EQ(popup->inner->parentType, BattleUILayer::InnerCharacter::OwnedHeroPopup);
    ASSERT_TRUE(popup->inner->close);
    popup->inner->close();
    EXPECT_EQ(popup->getState(), UIPopupRoot::State::Closing);
    // Lets the closing popup finish before another of the same type is opened and looked up in the
    // registry.
    Frames(12);

    HeroPopup* single = OpenHeroPopup(r3, HeroPopup::Single);
    ASSERT_NE(single, nullptr);
    // A single hero makes a list of one, so index 1 is already past its end and gives null.
    EXPECT_EQ(single->GetListSize(), 1);
    EXPECT_FALSE(single->prevButton->isEnabled());
    EXPECT_FALSE(single->nextButton->isEnabled());
    EXPECT_EQ(single->GetListObj(1), nullptr);
}

TEST_F(HeroMenuTest, TheHeroPopupPagesAPartyWithGapsInSlotOrder) {
    // The hero for slot 3 is added before the one for slot 2, so paging in slot order cannot be
    // mistaken for paging in the order of adding. The list size of 2 shows that empty slots are
    // not pages.
    Resource::Character* second =
        fixture::AddHero(gd(), 7, 707, 1, Resource::CHARACTER_PLACE_BATTLE, 3);
    Resource::Character* first =
        fixture::AddHero(gd(), 8, 708, 1, Resource::CHARACTER_PLACE_BATTLE, 2);
    StartBattle();
    HeroPopup* popup = OpenHeroPopup(first, HeroPopup::BattleParty);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetListSize(), 2);
    EXPECT_FALSE(popup->prevButton->isEnabled());
    EXPECT_TRUE(popup->nextButton->isEnabled());
    ASSERT_TRUE(Tap(popup->nextButton));
    EXPECT_EQ(popup->hero, second);
    EXPECT_FALSE(popup->nextButton->isEnabled());
    ASSERT_TRUE(Tap(popup->prevButton));
    EXPECT_EQ(popup->hero, first);
}

TEST_F(HeroMenuTest, PlacingTheLastReserveHeroClosesTheReservePopup) {
    Resource::Character* r = Own(4, 0);
    StartBattle();
    ASSERT_EQ(gd().reserveList, std::vector<Resource::Character*>{r});
    HeroPopup* popup = OpenHeroPopup(r, HeroPopup::Reserve);
    ASSERT_NE(popup, nullptr);
    Frames(12);  // fully open
    layer->DeployCharacter(r, 0);
    ASSERT_TRUE(gd().reserveList.empty());
    // The reserve list is empty as soon as the hero is deployed, but the popup notices it on its
    // next frame and starts to close. The twelve frames after that let it leave the registry.
    Frames(1);
    EXPECT_EQ(popup->getState(), UIPopupRoot::State::Closing);
    Frames(12);
    EXPECT_EQ(layer->getRegistryPopup(PopupType::Character), nullptr);
}

TEST_F(HeroMenuTest, AGivenListPagesInKeyOrderOnTheMenuHost) {
    Resource::Character* a = Own(4, 0);
    Resource::Character* b = Own(5, 0);
    StartBattle();
    // The list is given out of order on purpose: key 10 comes before key 20, so it pages as b,
    // then a. The popup opens on b, which is the first page, and so only the next button is on.
    layer->CreatePopupCharacterRandomList(b, {{20, a}, {10, b}});
    auto* popup = dynamic_cast<HeroPopup*>(layer->getRegistryPopup(PopupType::Character));
    ASSERT_NE(popup, nullptr);
    Frames(1);
    EXPECT_EQ(popup->heroList, (std::vector<Resource::Character*>{b, a}));
    EXPECT_EQ(popup->inner->parentType, BattleUILayer::InnerCharacter::HeroMenu);
    EXPECT_FALSE(popup->prevButton->isEnabled());
    EXPECT_TRUE(popup->nextButton->isEnabled());
}

// ---- the not-owned hero popup ----

TEST_F(HeroMenuTest, ANotOwnedMonsterHeroShowsTheMonsterPanelAndNoChestRow) {
    struct Case {
        int design;
        int grade;  // the design grade used, 0: the seed's
        bool monster;
        bool goblin;
        bool chest;
    };
    // The monster hero has a goblin row but no chest row. Hero C has both at its seed grade, and
    // raising its design grade to 4 takes away the goblin row only.
    const Case cases[] = {
        {kMonsterHero, 0, true, true, false},
        {kHeroC, 0, false, true, true},
        {kHeroC, 4, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hero " + std::to_string(c.design) + " grade " + std::to_string(c.grade));
        StartBattle();
        if (c.grade != 0) {
            // This changes the shared design record, not the grade of the player's hero, and must
            // happen before the popup is created, because the popup picks its rows from it.
            gd().shareData.characters[c.design]->grade = c.grade;
        }
        layer->CreatePopupOwnedHero(Hero(c.design), nullptr);
        auto* popup = dynamic_cast<NotOwned*>(layer->getRegistryPopup(PopupType::NotOwnedHero));
        ASSERT_NE(popup, nullptr);
        Frames(1);
        EXPECT_EQ(At(popup, "Main/Hero_Main/Monster")->isEnabled(), c.monster);
        EXPECT_EQ(At(popup, "Main/Hero_Main/Hero")->isEnabled(), !c.monster);
        EXPECT_EQ(popup->getItemRows.count(BattleUILayer::GetItemList::Goblin) == 1, c.goblin);
        EXPECT_EQ(popup->getItemRows.count(BattleUILayer::GetItemList::RandomBox) == 1, c.chest);
        EXPECT_EQ(popup->masteryRows.size(), Hero(c.design)->masteries.size());
        for (auto* row : popup->masteryRows) {
            EXPECT_EQ(row->levelText->getString(), "Lv." + std::to_string(row->mastery->lv));
            EXPECT_FALSE(row->infoButton->isBright());  // not owned: no mastery popup
        }
        EXPECT_EQ(TextOf(popup, "Main/Hero_Main/Txt_Hero_Name"), Hero(c.design)->share->name);
        // Closed at the end of the round, so the next round's registry lookup finds the popup it
        // has just created.
        popup->Close(UIPopupRoot::CloseActionType::None);
        Frames(1);
    }
}

TEST_F(HeroMenuTest, TheStageRowOpensTheStageThatDropsTheStonesAndClosesThePopup) {
    StartBattle();
    const Share::WorldStage* drop = nullptr;
    for (const auto& entry : gd().shareData.worldStages) {
        // Drop type 0 has its drop data read as a hero number. The null test comes before the look
        // at owned, and as the loop does not stop at a match, the last fitting stage is the one
        // used.
        if (entry.second->drop_type == 0 && Hero(entry.second->drop_data) != nullptr &&
            !Hero(entry.second->drop_data)->owned) {
            drop = entry.second.get();
        }
    }
    ASSERT_NE(drop, nullptr) << "a world stage of the seed drops hero stones";
    account->rebirth_num = 1;
    account->worldStageLv = 99;
    account->stage_lv = 9999;
    Resource::Character* hero = Hero(drop->drop_data);
    int area = 0;
    int stage = 0;
    // Fills area and stage through its arguments. The row's label must be the two joined by a
    // dash, so area 2 and stage 5 would read "2-5".
    gd().getItemWorldStage(area, stage, hero);
    layer->CreatePopupOwnedHero(hero, nullptr);
    auto* popup = dynamic_cast<NotOwned*>(layer->getRegistryPopup(PopupType::NotOwnedHero));
    ASSERT_NE(popup, nullptr);
    Frames(12);
    ASSERT_EQ(popup->getItemRows.count(BattleUILayer::GetItemList::Stage), 1u);
    UIRoot* row = popup->getItemRows[BattleUILayer::GetItemList::Stage];
    EXPECT_EQ(TextOf(row, "Txt_StageName"), std::to_string(area) + "-" + std::to_string(stage));
    ASSERT_TRUE(Tap(At(row, "Btn_Go")));
    EXPECT_EQ(popup->getState(), UIPopupRoot::State::Closing);
    EXPECT_EQ(layer->getMainMenu()->getOpenType(), Menu::WorldMap);
}

TEST_F(HeroMenuTest, ASummonSwitchesTheListToTheOwnedHeroesWithTheNewHeroSelected) {
    Own(kHeroA, 5);
    StartBattle();
    Resource::Character* c = Hero(kHeroC);
    // The price comes from getEvolNum, so the hero holds exactly what its summoning costs. These
    // stones are added after StartBattle, hence the further InitData before the page is opened.
    fixture::AddCharacterStone(gd(), kHeroC, gd().getEvolNum(c));
    gd().InitData();
    // Looked up again, so that the test does not count on the earlier pointer still being good
    // after InitData.
    c = Hero(kHeroC);
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Tap(Strip(page, "CheckBox_Locked")));
    EXPECT_EQ(Listed(page->order).front(), kHeroC);  // the most stones first
    ASSERT_TRUE(Tap(page->order->rows[0]->widget));
    auto* popup = dynamic_cast<NotOwned*>(layer->getRegistryPopup(PopupType::NotOwnedHero));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->hero, c);
    EXPECT_TRUE(popup->summonButton->isBright());
    EXPECT_TRUE(popup->summonAlarm->isVisible());
    ASSERT_TRUE(Tap(popup->summonButton));
    // The tap only sends the hero's number and starts the wait. The list, the event and the reward
    // screen are checked after the answer, since they belong to the continuation.
    EXPECT_EQ(Ints(ServerAction::Upgrade_Character), std::vector<int>{kHeroC});
    EXPECT_EQ(layer->getPendingAction(), ServerAction::Upgrade_Character);

    platform_.ClearCalls();
    AnswerSummon(c);
    Frames(1);
    EXPECT_EQ(Events(), std::vector<std::string>{"ACQUIRE:" + c->share->name});
    EXPECT_EQ(page->order->getOwnType(), Order::Owned);
    EXPECT_EQ(page->order->getSelected(), c);
    EXPECT_EQ(page->hero, c);
    EXPECT_NE(layer->eventGet, nullptr);
    // Any state but Open is accepted, since the test only asks that the popup has begun to go
    // away.
    EXPECT_NE(popup->getState(), UIPopupRoot::State::Open);
}

TEST_F(HeroMenuTest, ASummonAnsweredAfterTheHeroPageClosedSkipsTheListAndDoesTheRest) {
    Own(kHeroA, 5);
    StartBattle();
    fixture::AddCharacterStone(gd(), kHeroC, gd().getEvolNum(Hero(kHeroC)));
    gd().InitData();
    Resource::Character* c = Hero(kHeroC);
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    // The list is driven directly here, without taps. Selecting a hero that is not owned opens its
    // popup, just as tapping its card does.
    page->order->ChangeOwnType(Order::NotOwned);
    page->order->Select(c);
    auto* popup = dynamic_cast<NotOwned*>(layer->getRegistryPopup(PopupType::NotOwnedHero));
    ASSERT_NE(popup, nullptr);
    Frames(1);
    ASSERT_TRUE(Tap(popup->summonButton));
    // Another tab: the hero page (and its list) is cleared first.
    layer->getMainMenu()->PopupInit(Menu::Quest);
    Frames(2);
    // The answer now meets a layer whose hero list is gone. The continuation must skip the list's
    // part, yet still show the reward, close the popup and leave the hero owned.
    AnswerSummon(c);
    Frames(1);
    EXPECT_NE(layer->eventGet, nullptr);
    EXPECT_NE(popup->getState(), UIPopupRoot::State::Open);
    EXPECT_TRUE(c->owned);
}

// ---- wake-up, evolution and exchange ----

TEST_F(HeroMenuTest, TheWakeupPopupTruncatesThePercentPerLevelBeforeMultiplying) {
    Resource::Character* a = Own(kHeroA, 0);
    StartBattle();
    a->wakeup = 3;
    // One level is worth 12.5%, which is cut to 12 before it is multiplied by level 3, giving 36%.
    // Multiplying first would give 37.5 and show 37%.
    gd().levelData.wakeup_mul = 0.125f;
    layer->CreatePopupWakeup(a);
    auto* popup = dynamic_cast<Wakeup*>(layer->getRegistryPopup(PopupType::Wakeup));
    ASSERT_NE(popup, nullptr);
    Frames(1);
    EXPECT_EQ(popup->damageText->getString(), "36%");
}

TEST_F(HeroMenuTest, TheWakeupPopupShowsLevelPercentAndPriceAndDimsWhatCannotBeBought) {
    struct Case {
        int level;
        int stones;
        const char* percent;
        const char* price;
        bool bright;
    };
    // With prices 10, 20, 40 the level is the index: level 0 costs 10 and level 2 costs 40. Level
    // 3 is past the end and -1 before the start, so both show the Max text and stay dim despite
    // 999 stones. The percent is 25 times the level, negative included. Nine and ten stones at
    // level 0 test the edge: having exactly the price is enough.
    const Case cases[] = {
        {0, 9, "0%", "10", false},     {0, 10, "0%", "10", true},       {2, 40, "50%", "40", true},
        {3, 999, "75%", "Max", false}, {-1, 999, "-25%", "Max", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", " + std::to_string(c.stones));
        Resource::Character* a = Own(kHeroA, 0);
        StartBattle();
        gd().levelData.wakeup_stone = {10, 20, 40};
        gd().levelData.wakeup_mul = 0.25f;
        a->wakeup = c.level;
        account->stone = c.stones;
        layer->CreatePopupWakeup(a);
        auto* popup = dynamic_cast<Wakeup*>(layer->getRegistryPopup(PopupType::Wakeup));
        ASSERT_NE(popup, nullptr);
        Frames(1);
        EXPECT_EQ(popup->levelText->getString(), "Lv." + std::to_string(c.level));
        EXPECT_EQ(popup->damageText->getString(), c.percent);
        // "Max" in the table is a key, replaced here by the dialog text of that name; other prices
        // are compared as written.
        EXPECT_EQ(popup->priceText->getString(),
                  std::string(c.price) == "Max" ? doc().getDataDialogString("Max") : c.price);
        EXPECT_EQ(popup->stoneText->getString(), std::to_string(c.stones));
        EXPECT_EQ(popup->powerUpButton->isBright(), c.bright);
        popup->Close(UIPopupRoot::CloseActionType::None);
        Frames(1);
    }
}

TEST_F(HeroMenuTest, AWakeupPlaysItsEffectWithInputOffThenSendsTheActionAndGivesInputBack) {
    Resource::Character* a = Own(kHeroA, 0);
    StartBattle();
    gd().levelData.wakeup_stone = {10, 20, 40};
    account->stone = 10;
    layer->CreatePopupWakeup(a);
    auto* popup = dynamic_cast<Wakeup*>(layer->getRegistryPopup(PopupType::Wakeup));
    ASSERT_NE(popup, nullptr);
    Frames(1);
    ClearSounds();
    ASSERT_TRUE(Tap(popup->powerUpButton));
    // Input stays off while the effect plays, so the button cannot be tapped a second time before
    // the request has gone out.
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_EQ(EffectIndexes(popup->effectPos), std::vector<int>{Wakeup::kEffect});
    EXPECT_TRUE(Played(kSoundWakeup));
    // Nothing may be sent yet: the action goes out when the effect has ended, not when the button
    // is tapped.
    EXPECT_TRUE(Queue().empty());
    platform_.ClearCalls();
    // Stops on the frame that gives input back. The limit of 150 frames keeps an effect that never
    // ends from hanging the test, and the check after the loop then reports it.
    for (int i = 0; i < 150 && !layer->isTouchEnabled(); ++i) {
        Frames(1);
    }
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(Events(), std::vector<std::string>{"WAKE_UP:" + a->share->name});
    EXPECT_EQ(Ints(ServerAction::Wakeup_Character), std::vector<int>{kHeroA});
    EXPECT_EQ(layer->getPendingAction(), ServerAction::Wakeup_Character);
}

TEST_F(HeroMenuTest, AWakeupWithoutItsEffectRecordStillSendsAndGivesInputBack) {
    Resource::Character* a = Own(kHeroA, 0);
    StartBattle();
    gd().levelData.wakeup_stone = {10};
    account->stone = 10;
    // Without the record there is no effect whose end could send the action. The popup has to go
    // on by itself, and two frames are enough instead of the effect's full length.
    gd().shareData.animationObjects.erase(Wakeup::kEffect);
    layer->CreatePopupWakeup(a);
    auto* popup = dynamic_cast<Wakeup*>(layer->getRegistryPopup(PopupType::Wakeup));
    ASSERT_NE(popup, nullptr);
    Frames(1);
    ASSERT_TRUE(Tap(popup->powerUpButton));
    Frames(2);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(Ints(ServerAction::Wakeup_Character), std::vector<int>{kHeroA});
    // The missing record is reported, not a missing widget.
    const std::vector<std::string> toasts = Toasts();
    // The report may stand among other toasts, so one that begins with this text is enough.
    EXPECT_TRUE(std::any_of(toasts.begin(), toasts.end(), [](const std::string& toast) {
        return toast.find("AnimationObject Data NULL(index-995)") == 0;
    }));
}

TEST_F(HeroMenuTest, TheEvolutionResultShowsGradesBeforeAndAfterAndItsExitClearsTheFlag) {
    // The hero already has the grade it evolved to. The popup takes the earlier grade as one less,
    // so grade 2 shows one star before and two after.
    Resource::Character* a = Own(kHeroA, 0, 2);
    StartBattle();
    ClearSounds();
    layer->CreatePopupEvol(a);
    // This popup is reached through a member of the layer, not the registry, and that member must
    // return to null once the popup has gone.
    auto* popup = layer->popupEvolCharacter;
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(layer->GetPopupChecker(PopupCheckerSlot::EvolCharacter));
    EXPECT_TRUE(Played(kSoundEvolution));
    EXPECT_EQ(EffectIndexes(At(popup, "Evo_Particle")),
              std::vector<int>{BattleUILayer::PopupEvolCharacter::kParticleEffect});
    Frames(1);
    EXPECT_EQ(At(popup, "Main/Star_Panel_1")->getChildrenCount(), 1u);
    EXPECT_EQ(At(popup, "Main/Star_Panel_2")->getChildrenCount(), 2u);
    EXPECT_EQ(TextOf(popup, "Main/Pnl_Coefficient_2/Txt_Skill_Content"),
              UIHelper::getInstance()->CString1(a->growth));
    ASSERT_TRUE(Tap(popup->exitButton));
    // The flag drops with the tap itself, while the popup is still closing; the member is cleared
    // only after the closing frames.
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::EvolCharacter));
    Frames(12);
    EXPECT_EQ(layer->popupEvolCharacter, nullptr);
}

TEST_F(HeroMenuTest, TheExchangeResultShowsTheStonesAndTheirCoins) {
    Resource::Character* a = Own(kHeroA, 0);
    StartBattle();
    // At ten coins a stone, the seven stones passed below must be shown as 70 coins, both in the
    // value label and in the sentence.
    gd().levelData.stone_to_coin_num = 10;
    layer->CreatePopupExchange(BattleUILayer::PopupExchange::Hero, a, 7);
    // Found by name under the root widget. The same lookup after the OK tap and twelve frames
    // gives null, which shows that the popup was removed and not just hidden.
    auto* shown =
        dynamic_cast<eng::Widget*>(layer->getRootWidget()->getChildByName("Popup_Exchange"));
    ASSERT_NE(shown, nullptr);
    auto text = [&](const std::string& path) {
        auto* label = dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(shown, path));
        return label != nullptr ? label->getString() : "<none>";
    };
    EXPECT_EQ(text("Main/Txt_SoulStone_Value"), "x7");
    EXPECT_EQ(text("Main/Txt_ManaStone_Value"), "x70");
    EXPECT_EQ(text("Main/Txt_Explain"), a->share->name + ": 7 surplus stones became 70 coins.");
    ASSERT_TRUE(Tap(eng::FindWidgetByPath(shown, "Main/Btn_Ok")));
    Frames(12);
    EXPECT_EQ(layer->getRootWidget()->getChildByName("Popup_Exchange"), nullptr);
}

}  // namespace
