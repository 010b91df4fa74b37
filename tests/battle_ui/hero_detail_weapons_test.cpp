// The hero detail view, the weapon page and the weapon popups as a player
// uses them: what each label reads, which button is bright, what a tap sends
// and opens. Answers are played in by ending the server wait. Every test
// fails on a "UI -- Child Not Found" toast.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle_ui/goblin_fairy_events.h"
#include "battle_ui/hero_mastery_row.h"
#include "battle_ui/hero_menu.h"
#include "battle_ui/inner_character.h"
#include "battle_ui/menu_weapon.h"
#include "battle_ui/weapon_popups.h"
#include "play/animation_object.h"
#include "support/battle_screen_fixture.h"

namespace {

using battletest::BattleScreenTest;
using Menu = BattleUILayer::MainMenu;
using View = BattleUILayer::InnerCharacter;
// The tab classes share their names with the view's tab numbers.
using InfoTab = class BattleUILayer::InnerCharacter::InfoPanel;
using WeaponTab = class BattleUILayer::InnerCharacter::WeaponPanel;
using EvolTab = class BattleUILayer::InnerCharacter::EvolPanel;
using WeaponPage = BattleUILayer::MenuWeapon;

// Does not start the battle in SetUp. Tests first place heroes, weapons or changed design data and
// then call StartBattle themselves. The view and the close counter are shared by ShowView, Drive,
// StatText and TearDown.
class HeroDetailWeaponsTest : public BattleScreenTest {
protected:
    void TearDown() override {
        // The test created this view itself, so it clears it here, while the layer it was
        // initialised with still exists. The base class goes last for that reason.
        if (view != nullptr) {
            view->Clear();
            view = nullptr;
        }
        // Adds one failure for each toast, so a single run names every child that was not found.
        for (const std::string& toast : MissingChildToasts()) {
            ADD_FAILURE() << toast;
        }
        BattleScreenTest::TearDown();
    }

    Resource::Character* Hero(int index) { return gd().getRCharacterData(index); }
    Resource::Weapon* Weapon(int index) { return gd().getRWeaponData(index); }
    // Sets the count outright instead of adding to it, and sends nothing to the server. A missing
    // weapon or stone record is passed over silently, so a wrong index shows up only in later
    // expectations.
    void Stones(int weapon, int n) {
        if (Resource::Weapon* w = Weapon(weapon); w != nullptr && w->stoneRecord != nullptr) {
            w->stoneRecord->num = n;
        }
    }
    void HeroStones(int hero, int n) {
        if (Resource::Character* h = Hero(hero); h != nullptr && h->stoneRecord != nullptr) {
            h->stoneRecord->num = n;
        }
    }

    // The detail view on the layer, as a host embeds it.
    View* ShowView(View::ParentType type, UIRoot* host = nullptr,
                   View::PanelState tab = View::InfoPanel) {
        // Meant to be called once in a test, because TearDown clears only the view stored here.
        // The host may be null when the case does not depend on a popup slot.
        view = new View();
        // The close callback only counts. The view stays on the layer after it asks to be closed,
        // so a test can still read its widgets.
        view->Init(
            layer, host, type, [this] { ++closes; }, tab);
        layer->getRootWidget()->addChild(view->widget, BattleUILayer::kZPopup);
        return view;
    }
    // Frames in which the host hands the hero to the view.
    void Drive(Resource::Character* hero, int frames = 2) {
        // The view learns its hero only through Update, so after changing hero data a test has to
        // drive it again before reading labels. Update comes before the frame, as the host would
        // do it.
        for (int i = 0; i < frames; ++i) {
            view->Update(hero);
            Frames(1);
        }
    }
    WeaponPage* OpenWeaponPage() {
        layer->OpenMenu();
        layer->getMainMenu()->PopupOpen(Menu::Equip, false);
        Frames(2);
        // Gives null when the open page is of another class, which is why the callers assert on
        // the result before they use it.
        return dynamic_cast<WeaponPage*>(layer->getMainMenu()->getOpenPage());
    }
    static std::string Text(eng::Node* root, const std::string& path) {
        auto* label = dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(root, path));
        // The marker differs from an empty string, so a test that expects "" also proves that the
        // label exists.
        return label != nullptr ? label->getString() : "<none>";
    }
    static bool Enabled(eng::Node* root, const std::string& path) {
        eng::Widget* w = eng::FindWidgetByPath(root, path);
        // A missing widget counts as not enabled. EXPECT_FALSE on this helper therefore does not
        // prove that the widget is there, while EXPECT_TRUE does.
        return w != nullptr && w->isEnabled();
    }
    static bool Bright(eng::Node* root, const std::string& path) {
        eng::Widget* w = eng::FindWidgetByPath(root, path);
        // As with Enabled, a missing widget reads as dim.
        return w != nullptr && w->isBright();
    }
    bool Tap(eng::Node* root, const std::string& path) {
        // Returns what TapWidget reported and then runs one frame, so that pages which refresh per
        // frame have caught up before the caller checks them. Callers that ignore the result are
        // testing that nothing happens.
        const bool shown = eng::TapWidget(root, path);
        Frames(1);
        return shown;
    }
    bool Tap(eng::Widget* widget) {
        const bool shown = eng::TapWidget(widget);
        Frames(1);
        return shown;
    }
    // Whether the holder shows an effect of that index.
    static bool HasEffect(eng::Widget* holder, int index) {
        if (holder == nullptr) {
            return false;
        }
        // Only direct children of the holder are examined, and an animation object without data is
        // skipped before its index is read.
        for (eng::Node* child : holder->getChildren()) {
            auto* effect = dynamic_cast<AnimationObject*>(child);
            if (effect != nullptr && effect->getData() != nullptr &&
                effect->getData()->index == index) {
                return true;
            }
        }
        return false;
    }
    // Keeps the order of the list, so a comparison with a vector checks the sorting as well as the
    // contents.
    static std::vector<int> Indexes(const std::vector<Resource::Weapon*>& weapons) {
        std::vector<int> out;
        for (const Resource::Weapon* w : weapons) {
            out.push_back(w->share_weapon_index);
        }
        return out;
    }
    // The stat row of a kind ("" when the view shows none).
    std::string StatText(int kind) {
        // Needs a view from ShowView that has been driven at least once. The rows are searched by
        // the kind they last showed, so the result is the text as last drawn, not a fresh
        // calculation.
        auto* info = dynamic_cast<InfoTab*>(view->getPanel(View::InfoPanel));
        for (auto* row : info->statRows) {
            if (row->lastKind == kind) {
                return row->lastText;
            }
        }
        return "";
    }

    // The stones the exchange result on the layer shows ("" without one).
    std::string ExchangeStones() const {
        for (eng::Node* child : layer->getRootWidget()->getChildren()) {
            // A popup that is hidden but still attached is ignored, so an earlier exchange cannot
            // supply the text.
            if (child->getName() == "Popup_Exchange" && child->isVisible()) {
                return Text(child, "Main/Txt_SoulStone_Value");
            }
        }
        return "";
    }
    // The picker layouts on the page.
    static int Pickers(WeaponPage* page) {
        // Counts layouts instead of testing for one, so a second picker opened on top of the first
        // shows as 2.
        int n = 0;
        for (eng::Node* child : page->widget->getChildren()) {
            n += child->getName() == "Menu_Weapon_Hero_List" ? 1 : 0;
        }
        return n;
    }

    View* view = nullptr;
    // Incremented by the callback given in ShowView, so a test can require exactly one close
    // request.
    int closes = 0;
};

// ---- the detail view ----

TEST_F(HeroDetailWeaponsTest, WakeUpPowerRowTruncatesTheMultiplierAndTheStatTheProduct) {
    fixture::AddHero(gd(), 1, 11, 2, Resource::CHARACTER_PLACE_BATTLE, 1);
    StartBattle();
    // 0.125 is exact in binary, so only truncation decides the result. The row cuts 12.5% to 12
    // and multiplies by 3, giving 36%. The stat multiplies first, 37.5%, and then cuts to 37%.
    gd().levelData.wakeup_mul = 0.125f;
    Hero(1)->wakeup = 3;
    // The multiplier and the level were written directly into the data, so the hero's stats have
    // to be calculated again before the view shows them.
    gd().CalStatCharacter(Hero(1));
    ShowView(View::HeroMenu);
    Drive(Hero(1));
    auto* info = dynamic_cast<InfoTab*>(view->getPanel(View::InfoPanel));
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->powerRow, nullptr);
    EXPECT_EQ(info->powerRow->increaseText->getString(), "36%");
    EXPECT_EQ(info->powerRow->levelText->getString(), "Lv.3");
    EXPECT_EQ(StatText(24), "37%");
    EXPECT_EQ(Text(view->widget, "Txt_Hero_Name"), Hero(1)->share->name);

    Hero(1)->wakeup = 0;
    // Driving the view is enough here: no stat calculation is called after the level drops to 0,
    // yet the wake-up row has to go.
    Drive(Hero(1));
    EXPECT_EQ(StatText(24), "") << "no wake-up row at level 0";
    EXPECT_EQ(info->powerRow->increaseText->getString(), "0%");
    // With the wake-up row gone, no blank row may be left in its place.
    for (auto* row : info->statRows) {
        EXPECT_FALSE(row->lastText.empty());
    }
}

TEST_F(HeroDetailWeaponsTest, PagingToAHeroWithAnotherMasteryCountRebuildsTheRowsOnce) {
    fixture::AddHero(gd(), 1, 11, 1);
    fixture::AddHero(gd(), 2, 12, 1);
    fixture::AddHero(gd(), 3, 13, 1);
    StartBattle();
    // Gives hero 1 a different number of masteries from the other two. This has to happen before
    // the first Drive, which builds the rows from that count.
    Hero(1)->masteries.pop_back();  // four masteries
    ASSERT_EQ(Hero(2)->masteries.size(), 5u);
    ShowView(View::HeroMenu);
    Drive(Hero(1));
    auto* info = dynamic_cast<InfoTab*>(view->getPanel(View::InfoPanel));
    auto* fourRow = info->powerRow;
    ASSERT_NE(fourRow, nullptr);
    ASSERT_EQ(info->masteryRows.size(), 4u);
    EXPECT_EQ(info->masteryList->getItems().size(), 5u) << "four rows and the power row last";
    // The step from four to five masteries must build new rows. The pointers saved here are what
    // the next switch is compared with.
    Drive(Hero(2));
    auto* fiveRow = info->powerRow;
    ASSERT_EQ(info->masteryRows.size(), 5u);
    auto* firstRow = info->masteryRows[0];
    EXPECT_NE(fiveRow, fourRow) << "four to five masteries rebuilds the rows";
    EXPECT_EQ(info->masteryList->getItems().back(), fiveRow->widget);
    Drive(Hero(2), 3);
    // Heroes 2 and 3 have the same count, so the row objects must survive while their contents
    // change. That is why the row pointer is compared and then the mastery it now refers to.
    Drive(Hero(3));
    EXPECT_EQ(info->powerRow, fiveRow) << "the same count only updates the rows";
    EXPECT_EQ(info->masteryRows[0], firstRow);
    EXPECT_EQ(info->masteryRows[0]->mastery, Hero(3)->masteries[0]);
    // Five masteries and the power row make 6. A larger number would mean that rows were added to
    // the list without the old ones being taken out.
    EXPECT_EQ(info->masteryList->getItems().size(), 6u);
}

TEST_F(HeroDetailWeaponsTest, AMissingOrNotOwnedHeroLeavesTheViewAsItWas) {
    fixture::AddHero(gd(), 1, 11, 1);
    StartBattle();
    ShowView(View::HeroMenu);
    Drive(Hero(1));
    ASSERT_FALSE(Hero(5)->owned);
    // Hero 5 has a record but is not owned, and the null pointer on the next line stands for no
    // hero at all. Both must be ignored by Update, which keeps hero 1 and its name.
    Drive(Hero(5));
    Drive(nullptr);
    EXPECT_EQ(view->hero, Hero(1));
    EXPECT_EQ(Text(view->widget, "Txt_Hero_Name"), Hero(1)->share->name);
}

// The place button of the owned-hero popup: what it does, and when it is dim.
struct PlaceCase {
    const char* name;
    int place;        // the hero's place
    // Counts from 0, while positions count from 1: index 1 puts the hero at position 2.
    int slotIndex;    // the popup's slot index
    bool slot1Taken;  // another hero holds slot 1
    bool bright;
    // This and the position are read only for bright cases. The test returns early for a dim
    // button, so there the two values just repeat the starting state.
    int placeAfter;
    int posAfter;
};

class PlaceButtonTest : public HeroDetailWeaponsTest,
                        public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceButtonTest, PlacesIntoThePopupsSlotRemovesAPlacedHeroOrIsDim) {
    const PlaceCase c = GetParam();
    // The position has to fit the place: 3 for a hero in battle, 11 for one in place 2, and 0 for
    // a hero placed nowhere.
    fixture::AddHero(gd(), 4, 14, 1, c.place, c.place == 1 ? 3 : (c.place == 2 ? 11 : 0));
    if (c.slot1Taken) {
        fixture::AddHero(gd(), 1, 11, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
    }
    // Raised before the battle starts so that enough slots are open for the cases. The assertion
    // on battleSlotNum below stops the test if level 100 no longer gives three.
    account->stage_lv = 100;
    account->max_stage_lv = 100;
    StartBattle();
    ASSERT_GE(account->battleSlotNum, 3);
    auto* host = new BattleUILayer::PopupCharacter();  // the popup that hosts the view
    // Set before the view is shown, because the place button takes its target slot from the host.
    // The popup itself is never opened, so the test releases it on both ways out.
    host->slotIndex = c.slotIndex;
    ShowView(View::OwnedHeroPopup, host);
    Drive(Hero(4));
    ASSERT_NE(view->placeButton, nullptr);
    EXPECT_EQ(view->placeButton->isBright(), c.bright);
    // A dim button is tapped as well. It must open no dialog, request no close and queue no
    // action.
    Tap(view->placeButton);
    if (!c.bright) {
        EXPECT_EQ(layer->getCommonPopup(), nullptr);
        EXPECT_EQ(closes, 0);
        EXPECT_TRUE(QueuedActions().empty());
        host->release();
        return;
    }
    UIPopupCommon* dialog = layer->getCommonPopup();
    ASSERT_NE(dialog, nullptr);
    // A hero with any place is asked about removal, and one without a place about placement. The
    // change itself waits for the OK tap below.
    EXPECT_EQ(DialogText(dialog), doc().getDataDialogString(c.place != 0 ? "Is_Character_Place_Not"
                                                                         : "Is_Character_Place"));
    Tap(dialog->okButton);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Hero(4)->place, c.placeAfter);
    EXPECT_EQ(Hero(4)->pos, c.posAfter);
    // The action carries hero, new place and new position: {4, 1, 2} for the empty slot and {4, 0,
    // 0} for the removal.
    EXPECT_EQ(Ints(ServerAction::Change_Character_Place),
              (std::vector<int>{4, c.placeAfter, c.posAfter}));
    host->release();
}

// The first case places into a free slot, the second removes a hero already in battle. The third
// stays dim because the hero works in place 2, the fourth because slot index 0 means position 1,
// which hero 1 holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceButtonTest,
    ::testing::Values(PlaceCase{"EmptySlotListSlot2", 0, 1, false, true, 1, 2},
                      PlaceCase{"PlacedHero", 1, 0, false, true, 0, 0},
                      PlaceCase{"MineCrew", 2, 0, false, false, 2, 11},
                      PlaceCase{"SingleWithSlot1Taken", 0, 0, true, false, 0, 0}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// ---- the weapon page ----

class WeaponPageTest : public HeroDetailWeaponsTest {
protected:
    // W3 held by hero 1, W5 and W7 free, W9 held by hero 2.
    void FourWeapons() {
        // The weapons get grades 1 to 4 in index order, so a sort by grade gives exactly the
        // reverse of the index order and cannot be confused with the other sorts.
        fixture::AddHero(gd(), 1, 11, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
        fixture::AddHero(gd(), 2, 12, 1);
        fixture::AddWeapon(gd(), 3, 103, 1, 1);
        fixture::AddWeapon(gd(), 5, 105, 2);
        fixture::AddWeapon(gd(), 7, 107, 3);
        fixture::AddWeapon(gd(), 9, 109, 4, 2);
    }
};

TEST_F(WeaponPageTest, TheThreeSortsOfThePageAndTheWeaponTabsFreeFirstBox) {
    FourWeapons();
    StartBattle();
    // The stone counts 4, 1, 9 and 6 belong to weapons 3, 5, 7 and 9. Sorted downwards they give
    // 7, 9, 3, 5, an order that neither index nor grade would produce.
    Stones(3, 4);
    Stones(5, 1);
    Stones(7, 9);
    Stones(9, 6);
    WeaponPage* page = OpenWeaponPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Indexes(page->getListed()), (std::vector<int>{7, 9, 3, 5})) << "stones first";
    ASSERT_TRUE(Tap(page->widget, "Main/CheckBox_Equip"));
    // The free weapons 7 and 5 come before the held 9 and 3. Inside each pair the one with more
    // stones also has the higher grade, so this data does not tell which of the two decides there.
    EXPECT_EQ(Indexes(page->getListed()), (std::vector<int>{7, 5, 9, 3})) << "free first";
    ASSERT_TRUE(Tap(page->widget, "Main/CheckBox_Grade"));
    EXPECT_EQ(Indexes(page->getListed()), (std::vector<int>{9, 7, 5, 3}));
    ASSERT_TRUE(Tap(page->widget, "Main/CheckBox_Name"));
    // Despite the name of the box, the result is the stones order again, the same as when the page
    // opened.
    EXPECT_EQ(Indexes(page->getListed()), (std::vector<int>{7, 9, 3, 5}));

    // The weapon tab of a hero holding nothing: free first.
    fixture::AddHero(gd(), 4, 14, 1);
    ShowView(View::HeroMenu, nullptr, View::WeaponPanel);
    // Hero 4 holds no weapon, so the tab leaves none out and all four appear, in the same order as
    // the page's free-first sort.
    Drive(Hero(4));
    auto* tab = dynamic_cast<WeaponTab*>(view->getPanel(View::WeaponPanel));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(Indexes(tab->listed), (std::vector<int>{7, 5, 9, 3}));
}

TEST_F(WeaponPageTest, ACardsGaugeFollowsTheGradeAndItsAlarmTheStones) {
    fixture::AddWeapon(gd(), 5, 105, 1);
    StartBattle();
    // The number of stones the weapon needs at its present grade. One less and exactly that many
    // are the two sides of the alarm's limit.
    const int needed = gd().getEvolNum(Weapon(5));
    Stones(5, needed - 1);
    WeaponPage* page = OpenWeaponPage();
    ASSERT_NE(page, nullptr);
    Frames(1);
    ASSERT_EQ(page->rows.size(), 1u);
    auto* card = page->rows[0];
    // Kept as text so that the later checks only ask whether the gauge was rewritten, whatever its
    // wording.
    const std::string gauge = card->gaugeText->getString();
    EXPECT_FALSE(card->alarm->isVisible());
    Stones(5, needed);
    Frames(1);
    EXPECT_TRUE(card->alarm->isVisible()) << "the alarm follows the stones";
    EXPECT_EQ(card->gaugeText->getString(), gauge) << "the gauge waits for the grade";
    // Only the grade changes here and the stones stay as they are, so a new gauge text can come
    // only from the grade.
    Weapon(5)->grade = 2;
    Frames(1);
    EXPECT_NE(card->gaugeText->getString(), gauge);
}

struct ExclusiveCase {
    const char* name;
    int holder;  // design hero holding weapon 3, 0 for none
    // The one label of the three that must be enabled. The loops in the test check the other two
    // as disabled, so exactly one may show.
    const char* shown;
};

class ExclusiveTest : public WeaponPageTest, public ::testing::WithParamInterface<ExclusiveCase> {};

TEST_P(ExclusiveTest, TheSpecialHeroTurnsTheExclusiveAbilityOnOnThePageAndTheCard) {
    const ExclusiveCase c = GetParam();
    Share::Weapon* design = gd().shareData.weapons[3].get();
    // The design refers to its special hero twice, by index and by pointer. Both are set together,
    // before the battle starts, so that they name the same hero.
    design->sp_character = 12;
    design->spCharacterData = gd().getCharacterData(12);
    fixture::AddHero(gd(), 12, 112, 1);
    fixture::AddHero(gd(), 4, 104, 1);
    fixture::AddWeapon(gd(), 3, 103, 1, c.holder);
    StartBattle();
    WeaponPage* page = OpenWeaponPage();
    ASSERT_NE(page, nullptr);
    Frames(1);
    // Weapon 3 is the only one owned, so the page selects it without a tap and the detail panel
    // already describes it.
    ASSERT_EQ(page->getSelected(), Weapon(3));
    for (const char* label : {"Txt_Exclusive_On", "Txt_Exclusive_Off", "Txt_Exclusive_No"}) {
        EXPECT_EQ(Enabled(page->widget, std::string("Main/Panel_Equiped/") + label),
                  std::string(label) == c.shown)
            << label;
    }
    EXPECT_EQ(Text(page->widget, "Main/Panel_Equiped/Txt_Special_Ability_Value_0"),
              gd().getCharacterData(12)->name);
    layer->CreatePopupWeaponInfo(Weapon(3));
    ASSERT_NE(layer->popupWeaponInfo, nullptr);
    for (const char* label : {"Txt_Exclusive_On", "Txt_Exclusive_Off", "Txt_Exclusive_No"}) {
        EXPECT_EQ(Enabled(layer->popupWeaponInfo->widget, std::string("Main/") + label),
                  std::string(label) == c.shown)
            << label;
    }
    EXPECT_TRUE(layer->GetPopupChecker(PopupCheckerSlot::WeaponInfo));
    // The back key must close the card and lower its popup flag. A flag that stayed up would make
    // the layer believe the card is still open.
    Back();
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::WeaponInfo));
}

// A weapon held by nobody shows the same label as one held by the wrong hero. Txt_Exclusive_No is
// kept for weapons without a special passive, which the next test covers.
INSTANTIATE_TEST_SUITE_P(Cases, ExclusiveTest,
                         ::testing::Values(ExclusiveCase{"HeldBySpecialHero", 12,
                                                         "Txt_Exclusive_On"},
                                           ExclusiveCase{"HeldByAnother", 4, "Txt_Exclusive_Off"},
                                           ExclusiveCase{"HeldByNone", 0, "Txt_Exclusive_Off"}),
                         [](const ::testing::TestParamInfo<ExclusiveCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(WeaponPageTest, AWeaponWithoutASpecialPassiveShowsNoExclusiveLinesAnywhere) {
    Share::Weapon* design = gd().shareData.weapons[3].get();
    // The index and the pointer are both cleared, so the design has no special passive whichever
    // of the two is looked at.
    design->sp_passive = 0;
    design->spPassiveData = nullptr;
    fixture::AddWeapon(gd(), 3, 103, 1);
    StartBattle();
    WeaponPage* page = OpenWeaponPage();
    ASSERT_NE(page, nullptr);
    Frames(1);
    const std::string detail = "Main/Panel_Equiped/";
    EXPECT_TRUE(Enabled(page->widget, detail + "Txt_Exclusive_No"));
    EXPECT_FALSE(Enabled(page->widget, detail + "Txt_Exclusive_On"));
    EXPECT_FALSE(Enabled(page->widget, detail + "Txt_Exclusive_Off"));
    EXPECT_FALSE(Enabled(page->widget, detail + "Txt_Special_Ability_Value_0"));
    EXPECT_FALSE(Enabled(page->widget, detail + "Txt_Special_Ability_Value_2"));
    layer->CreatePopupWeaponInfo(Weapon(3));
    eng::Widget* card = layer->popupWeaponInfo->widget;
    EXPECT_TRUE(Enabled(card, "Main/Txt_Exclusive_No"));
    EXPECT_FALSE(Enabled(card, "Main/Txt_Exclusive_Off"));
    EXPECT_FALSE(Enabled(card, "Main/Txt_Special_Ability_Value_0"));
    EXPECT_FALSE(Enabled(card, "Main/Txt_Special_Ability_Value_2"));
    // Closes the information card before the other popup is opened.
    Back();
    // the not-owned popup of another design without one
    Resource::Weapon* other = Weapon(4);
    ASSERT_FALSE(other->owned);
    // Here only the pointer is cleared and the index is left alone, so this popup has to go by the
    // pointer to hide its three lines.
    gd().shareData.weapons[4]->spPassiveData = nullptr;
    layer->CreatePopupOwnedEquip(other, page);
    UIPopupRoot* popup = layer->getRegistryPopup(PopupType::NotOwnedEquip);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(Enabled(popup->widget, "Main/Txt_Special_Ability_Value_0"));
    EXPECT_FALSE(Enabled(popup->widget, "Main/Txt_Special_Ability_Value_1"));
    EXPECT_FALSE(Enabled(popup->widget, "Main/Txt_Special_Ability_Value_2"));
}

TEST_F(WeaponPageTest, TakingAHeldWeaponOffAsksFirstThenSendsAndFreesIt) {
    FourWeapons();
    StartBattle();
    WeaponPage* page = OpenWeaponPage();
    ASSERT_NE(page, nullptr);
    // Selected directly, because the page's own first choice depends on the sort order and the
    // test needs the weapon that hero 1 holds.
    page->Select(Weapon(3));
    Frames(1);
    ASSERT_TRUE(Enabled(page->widget, "Main/Panel_Equiped/UnEquip"));
    EXPECT_FALSE(Enabled(page->widget, "Main/Panel_Equiped/Equip"));
    ASSERT_TRUE(Tap(page->widget, "Main/Panel_Equiped/UnEquip/Btn_UnEquip"));
    UIPopupCommon* dialog = layer->getCommonPopup();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(DialogText(dialog), doc().getDataDialogString("UnEquip_Message"));
    // Opening the question must not change anything yet, so a player who does not confirm keeps
    // the weapon on.
    EXPECT_TRUE(QueuedActions().empty()) << "nothing before OK";
    Tap(dialog->okButton);
    // The pair is the weapon and the hero who held it. The hero has to be read before the link is
    // cut, since afterwards the weapon's holder is 0.
    EXPECT_EQ(Ints(ServerAction::Change_Weapon), (std::vector<int>{3, 1}));
    // The link is stored on both sides, in the weapon and in the hero, and both have to be
    // cleared. No server answer is played in, so this happens at the OK tap.
    EXPECT_EQ(Weapon(3)->equip_character, 0);
    EXPECT_EQ(Hero(1)->weapon, nullptr);
    Frames(1);
    EXPECT_TRUE(Enabled(page->widget, "Main/Panel_Equiped/Equip"));
    EXPECT_FALSE(Enabled(page->widget, "Main/Panel_Equiped/UnEquip"));
}

TEST_F(WeaponPageTest, AFreeWeaponOpensThePickerWhoseConfirmEquipsAndSlidesItAway) {
    fixture::AddHero(gd(), 1, 11, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
    fixture::AddHero(gd(), 2, 12, 1);
    fixture::AddWeapon(gd(), 5, 105, 1);
    StartBattle();
    WeaponPage* page = OpenWeaponPage();
    ASSERT_NE(page, nullptr);
    Frames(15);  // the page's opening
    ASSERT_TRUE(Tap(page->widget, "Main/Panel_Equiped/Equip"));
    ASSERT_TRUE(page->isPickerOpen());
    ASSERT_NE(page->characterOrder, nullptr);
    ASSERT_FALSE(page->characterOrder->heroes.empty());
    // the hero browser, without the owned / not-owned filter
    EXPECT_FALSE(page->characterOrder->withFilter);
    EXPECT_TRUE(page->characterOrder->filterGroup.boxes.empty());
    EXPECT_EQ(page->characterOrder->alarm, nullptr);
    EXPECT_EQ(page->characterOrder->getOwnType(), BattleUILayer::CharacterOrder::Owned);
    Resource::Character* first = page->characterOrder->heroes[0];
    EXPECT_EQ(page->pickedHero, first) << "the first owned hero is picked";
    EXPECT_TRUE(page->pickerConfirm->isBright());
    // Calls the picker's callback directly with no hero, a state that its automatic first pick
    // otherwise hides. The next call restores the pick so that the confirm tap below has a hero to
    // send.
    page->EquipCallback(nullptr);
    EXPECT_FALSE(page->pickerConfirm->isBright()) << "dim with no hero picked";
    page->EquipCallback(first);
    Frames(12);  // slid in
    EXPECT_EQ(page->pickerPanel->getPosition(), eng::Vec2(0.0f, 0.0f));

    // Emptied first, so that an empty list after the tap proves the ignored tap did not even play
    // a sound.
    ClearSounds();
    Tap(page->widget, "Main/Panel_Equiped/Equip");
    EXPECT_EQ(Pickers(page), 1) << "an equip tap while the picker is open does nothing";
    EXPECT_TRUE(Sounds().empty());

    // Removes actions left from earlier steps, so the check that follows sees only what the
    // confirm button sent.
    ClearQueue();
    ASSERT_TRUE(Tap(page->pickerConfirm));
    EXPECT_EQ(Ints(ServerAction::Change_Weapon),
              (std::vector<int>{5, first->share_character_index}));
    EXPECT_EQ(Weapon(5)->equippedHero, first);
    EXPECT_TRUE(page->pickerClosing);
    // Calls the handler itself while the picker is sliding away. The open and the closing state
    // are guarded separately, and without the second guard a quick tap could create another
    // picker.
    page->ButtonCallback(page->equipPanel, eng::TouchEventType::kEnded, WeaponPage::EquipOrTakeOff,
                         0);
    EXPECT_EQ(Pickers(page), 1) << "nor while it is closing";
    Frames(4);
    ASSERT_NE(page->pickerPanel, nullptr);
    // Partway through the slide the panel must lie strictly between its open position, y = 0, and
    // the closed one below it. This shows that it moves instead of jumping.
    EXPECT_LT(page->pickerPanel->getPosition().y, 0.0f);
    EXPECT_GT(page->pickerPanel->getPosition().y, WeaponPage::kPickerClosedY);
    Frames(8);  // 0.3 s
    // The picker first reports itself closed and one frame later its layout is gone from the page.
    // The hero browser inside it goes too, so its pointer must be null.
    EXPECT_FALSE(page->isPickerOpen());
    Frames(1);
    EXPECT_EQ(Pickers(page), 0);
    EXPECT_EQ(page->characterOrder, nullptr);
}

TEST_F(WeaponPageTest, TheEvolutionTabIsBrightWithEnoughStonesAndBecomesTheExchangeAtTheTop) {
    fixture::AddWeapon(gd(), 5, 105, 3);
    StartBattle();
    const int needed = gd().getEvolNum(Weapon(5));
    // One stone short: the button is dim, the ready effect is absent and the alarm is hidden. The
    // single stone added below has to switch all of them within one frame.
    Stones(5, needed - 1);
    WeaponPage* page = OpenWeaponPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Tap(page->widget, "Main/CheckBox_Upgrade"));
    Frames(2);
    EXPECT_TRUE(Enabled(page->widget, "Main/Pnl_Evol"));
    EXPECT_FALSE(Enabled(page->widget, "Main/Pnl_Stage_List"));
    EXPECT_FALSE(page->evolveButton->isBright());
    EXPECT_FALSE(HasEffect(page->readyEffect, WeaponPage::kReadyEffect));
    EXPECT_FALSE(page->evolAlarm->isVisible());
    Stones(5, needed);
    Frames(1);
    EXPECT_TRUE(page->evolveButton->isBright());
    EXPECT_TRUE(HasEffect(page->readyEffect, WeaponPage::kReadyEffect));
    EXPECT_TRUE(page->evolAlarm->isVisible());
    EXPECT_TRUE(page->pageAlarm->isVisible());
    EXPECT_EQ(page->evolveLabel->getString(), doc().getDataDialogString("WeaponEvolution"));

    Weapon(5)->grade = 5;
    // At grade 5 there is nothing left to evolve to, so the button offers the exchange. With no
    // stones it is dim, and one stone is enough to light it, without the ready effect that belongs
    // to evolving.
    Stones(5, 0);
    Frames(2);
    EXPECT_EQ(page->evolveLabel->getString(), doc().getDataDialogString("Exchange"));
    EXPECT_FALSE(page->evolveButton->isBright());
    EXPECT_TRUE(Enabled(page->widget, "Main/Pnl_Evol/Txt_Exchange"));
    EXPECT_FALSE(Enabled(page->widget, "Main/Pnl_Evol/Panel_Upgrade_Able"));
    Stones(5, 1);
    Frames(1);
    EXPECT_TRUE(page->evolveButton->isBright());
    EXPECT_FALSE(HasEffect(page->readyEffect, WeaponPage::kReadyEffect));
}

TEST_F(WeaponPageTest, EvolvingPlaysTheEffectWithInputOffThenWaitsAndOpensTheResult) {
    fixture::AddWeapon(gd(), 5, 105, 3);
    StartBattle();
    Stones(5, gd().getEvolNum(Weapon(5)));
    WeaponPage* page = OpenWeaponPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Tap(page->widget, "Main/CheckBox_Upgrade"));
    Frames(1);
    ClearQueue();
    ASSERT_TRUE(Tap(page->evolveButton));
    // Touch input is off while the effect plays, so the button cannot be tapped twice. The request
    // is held back until the effect ends, and input returns at that point.
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_TRUE(HasEffect(page->stoneImage, WeaponPage::kEvolEffect));
    EXPECT_TRUE(QueuedActions().empty()) << "sent when the effect ends";
    Frames(40);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(layer->getPendingAction(), ServerAction::Upgrade_Weapon);
    EXPECT_EQ(Ints(ServerAction::Upgrade_Weapon), std::vector<int>{5});
    // Stands in for the server's answer. The grade has to be written before ServerWait ends the
    // wait, because the result popup opens from there and has to show a difference between before
    // and after.
    Weapon(5)->grade = 4;  // the answer's grade
    layer->ServerWait(false, ServerAction::Upgrade_Weapon, nullptr, 2);
    Frames(1);
    ASSERT_NE(layer->popupEvolWeapon, nullptr);
    EXPECT_TRUE(layer->GetPopupChecker(PopupCheckerSlot::EvolWeapon));
    auto* result = layer->popupEvolWeapon;
    EXPECT_NE(result->beforeText, result->afterText);
    Tap(result->okButton);
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::EvolWeapon));
}

TEST_F(WeaponPageTest, TheExchangeAtTheTopGradeSendsTheWeaponAndShowsTheStonesExchanged) {
    fixture::AddWeapon(gd(), 5, 105, 5);
    StartBattle();
    Stones(5, 7);
    WeaponPage* page = OpenWeaponPage();
    ASSERT_NE(page, nullptr);
    // Switches the tab through the page's method instead of the check box, since only the exchange
    // is under test here.
    page->ChangeMenuTap(WeaponPage::Evolution);
    Frames(2);
    ClearQueue();
    ASSERT_TRUE(Tap(page->evolveButton));
    Frames(40);
    EXPECT_EQ(layer->getPendingAction(), ServerAction::Exchange_Coin);
    // The first number tells the kind, 1 for a weapon and 0 for a hero as in the hero test further
    // down. The second is the design index.
    EXPECT_EQ(Ints(ServerAction::Exchange_Coin), (std::vector<int>{1, 5}));
    // The stones are gone before the wait ends, yet the popup must show x7. The page therefore has
    // to remember the count from before the answer instead of reading it afterwards.
    Stones(5, 0);  // the answer
    layer->ServerWait(false, ServerAction::Exchange_Coin, nullptr, 2);
    EXPECT_EQ(ExchangeStones(), "x7");
}

TEST_F(WeaponPageTest, TheEvolutionTabReportsTheCurrentStage) {
    fixture::AddWeapon(gd(), 5, 105, 3);
    StartBattle();
    WeaponPage* page = OpenWeaponPage();
    ASSERT_NE(page, nullptr);
    Frames(15);                                                        // the page's opening
    eng::CheckBox* box = page->tabGroup.boxes[WeaponPage::Evolution];  // "CheckBox_Upgrade"
    ASSERT_NE(box, nullptr);
    const Share::Stage* stage = gd().getCurrentStage();
    ASSERT_NE(stage, nullptr);
    // Drops the platform calls made while the battle and the page were opening, so only those
    // caused by the tap are examined.
    platform_.ClearCalls();
    ASSERT_TRUE(Tap(box));
    EXPECT_EQ(page->tap, WeaponPage::Evolution);
    std::vector<std::string> events;
    for (const plat::CallRecord& call : platform_.Calls()) {
        // Other platform calls are skipped, but the whole list of events is compared, so a second
        // report of the same tap would fail the test.
        if (call.method == "EventTracking") {
            events.push_back(call.Text(1) + ":" + call.Text(2));
        }
    }
    EXPECT_EQ(events, std::vector<std::string>{"WEAPON_EVOLVE:" + std::to_string(stage->lv)});
}

TEST_F(WeaponPageTest, WithNoOwnedWeaponNothingIsSelectedAndTheDetailStaysEmpty) {
    StartBattle();
    WeaponPage* page = OpenWeaponPage();
    ASSERT_NE(page, nullptr);
    Frames(2);
    EXPECT_EQ(page->getSelected(), nullptr);
    EXPECT_TRUE(page->rows.empty());
    EXPECT_EQ(Text(page->widget, "Main/Panel_Equiped/Txt_Equip_Name"), "");
    ClearQueue();
    Tap(page->widget, "Main/Panel_Equiped/Equip");
    EXPECT_FALSE(page->isPickerOpen());
    EXPECT_TRUE(QueuedActions().empty());
}

TEST_F(WeaponPageTest, ANotOwnedCardOpensItsPopupKeepingTheSelectionAndASummonSelectsTheNewOne) {
    fixture::AddWeapon(gd(), 5, 105, 3);
    StartBattle();
    WeaponPage* page = OpenWeaponPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->getSelected(), Weapon(5));
    // Switches the list to the weapons the player does not own. The selection is kept apart from
    // this list, so weapon 5 has to stay selected while another card is opened.
    ASSERT_TRUE(Tap(page->widget, "Main/CheckBox_Locked"));
    ASSERT_FALSE(page->getListed().empty());
    Resource::Weapon* wanted = page->getListed()[0];
    ASSERT_FALSE(wanted->owned);
    Frames(1);
    ASSERT_TRUE(Tap(page->rows[0]->widget));
    auto* popup = dynamic_cast<BattleUILayer::PopupNotOwnedEquip*>(
        layer->getRegistryPopup(PopupType::NotOwnedEquip));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->weapon, wanted);
    EXPECT_EQ(page->getSelected(), Weapon(5)) << "the owned weapon stays selected";
    EXPECT_FALSE(popup->summon->isBright()) << "no stones";
    // The stones arrive while the popup is already open. One frame later its summon button must be
    // bright, so the popup has to recheck the count by itself.
    wanted->stoneRecord->num = gd().getEvolNum(wanted);
    Frames(1);
    ASSERT_TRUE(popup->summon->isBright());
    ASSERT_TRUE(Tap(popup->summon));
    EXPECT_EQ(layer->getPendingAction(), ServerAction::Upgrade_Weapon);
    EXPECT_EQ(Ints(ServerAction::Upgrade_Weapon), std::vector<int>{wanted->share_weapon_index});
    // the answer: the weapon is the player's now
    gd().SetWeaponData(900, wanted->share_weapon_index, 0, wanted->share->grade);
    // Completes the change of ownership before ServerWait runs the answer, because the page then
    // looks for the new weapon among the owned ones.
    gd().ResetWeapon();
    layer->ServerWait(false, ServerAction::Upgrade_Weapon, nullptr, 2);
    Frames(15);  // the popup's closing
    // The page was on the not-owned list. It has to switch back by itself, otherwise the newly
    // summoned weapon would be selected without being in the list.
    EXPECT_EQ(page->ownType, WeaponPage::Owned);
    EXPECT_EQ(page->getSelected(), wanted);
    EXPECT_EQ(layer->getRegistryPopup(PopupType::NotOwnedEquip), nullptr);
    EXPECT_NE(layer->eventGet, nullptr) << "the acquisition effect";
}

TEST_F(WeaponPageTest, ASummonAnswerAfterThePageClosedSkipsThePageAndDoesTheRest) {
    StartBattle();
    WeaponPage* page = OpenWeaponPage();
    ASSERT_NE(page, nullptr);
    Resource::Weapon* wanted = Weapon(2);
    wanted->stoneRecord->num = gd().getEvolNum(wanted);
    page->ChangeOwnType(WeaponPage::NotOwned);
    // With the not-owned list active, selecting a weapon opens its popup, which remembers the page
    // that it came from.
    page->Select(wanted);
    auto* popup = dynamic_cast<BattleUILayer::PopupNotOwnedEquip*>(
        layer->getRegistryPopup(PopupType::NotOwnedEquip));
    ASSERT_NE(popup, nullptr);
    layer->getMainMenu()->CloseOpenPage(UIPopupRoot::CloseActionType::None);
    Frames(2);
    // Closing the page must clear the popup's pointer to it. Otherwise the callback below would
    // work on a page that no longer exists.
    EXPECT_EQ(popup->page, nullptr);
    // Runs the step that follows a summon answer directly, without a request. The effect must
    // still appear and the popup must still close, only the page update is left out.
    popup->SpawnCallback();
    Frames(15);
    EXPECT_NE(layer->eventGet, nullptr);
    EXPECT_EQ(layer->getRegistryPopup(PopupType::NotOwnedEquip), nullptr);
}

// Goblin rows: weapons of design grade 2 or lower, heroes of 3 or lower.
struct GoblinCase {
    // The grade in the design data, not the grade the player has reached. The fixture adds both
    // the weapon and the hero at grade 1, so a row that followed the player's grade would show in
    // all three cases.
    int designGrade;
    bool weaponRow;
    bool heroRow;
};

class GoblinRowTest : public WeaponPageTest, public ::testing::WithParamInterface<GoblinCase> {};

TEST_P(GoblinRowTest, TheWhereToGetListHasAGoblinRowUpToTheDesignGradeOfItsKind) {
    const GoblinCase c = GetParam();
    gd().shareData.weapons[5]->grade = c.designGrade;
    gd().shareData.characters[4]->grade = c.designGrade;
    fixture::AddWeapon(gd(), 5, 105, 1);
    fixture::AddHero(gd(), 4, 14, 1);
    StartBattle();
    WeaponPage* page = OpenWeaponPage();
    ASSERT_NE(page, nullptr);
    Frames(1);
    EXPECT_EQ(page->getItemRows.count(BattleUILayer::GetItemList::Goblin), c.weaponRow ? 1u : 0u);
    EXPECT_EQ(page->getItemRows.count(BattleUILayer::GetItemList::RandomBox), 1u);
    layer->CreatePopupOwnedEquip(Weapon(2), page);
    auto* popup = dynamic_cast<BattleUILayer::PopupNotOwnedEquip*>(
        layer->getRegistryPopup(PopupType::NotOwnedEquip));
    ASSERT_NE(popup, nullptr);
    // Weapon 2 is not owned and its design grade was not changed, so only the chest row, which
    // does not depend on the case, is checked in this popup.
    EXPECT_EQ(popup->getItemRows.count(BattleUILayer::GetItemList::RandomBox), 1u);
    ShowView(View::HeroMenu, nullptr, View::EvolPanel);
    Drive(Hero(4));
    auto* tab = dynamic_cast<EvolTab*>(view->getPanel(View::EvolPanel));
    EXPECT_EQ(tab->getItemRows.count(BattleUILayer::GetItemList::Goblin), c.heroRow ? 1u : 0u);
}

// Grades 2, 3 and 4 cover both limits: at 2 both rows show, at 3 only the hero's, at 4 neither.
INSTANTIATE_TEST_SUITE_P(Grades, GoblinRowTest,
                         ::testing::Values(GoblinCase{2, true, true}, GoblinCase{3, false, true},
                                           GoblinCase{4, false, false}));

TEST_F(WeaponPageTest, ASpecialHeroThatIsNoDesignHeroShowsNoName) {
    Share::Weapon* design = gd().shareData.weapons[3].get();
    // The index points to no hero in the design data, so the pointer is null. The name must come
    // out blank instead of being read through it.
    design->sp_character = 99;
    design->spCharacterData = nullptr;
    fixture::AddWeapon(gd(), 3, 103, 1);
    StartBattle();
    WeaponPage* page = OpenWeaponPage();
    ASSERT_NE(page, nullptr);
    Frames(1);
    EXPECT_EQ(Text(page->widget, "Main/Panel_Equiped/Txt_Special_Ability_Value_0"), "");
    // The weapon still has a special passive, so the ability counts as off and not as absent.
    EXPECT_TRUE(Enabled(page->widget, "Main/Panel_Equiped/Txt_Exclusive_Off"));
    layer->CreatePopupWeaponInfo(Weapon(3));
    EXPECT_EQ(Text(layer->popupWeaponInfo->widget, "Main/Txt_Special_Ability_Value_0"), "");
}

// ---- the detail view's weapon and evolution tabs ----

TEST_F(HeroDetailWeaponsTest, TheWeaponTabListsEveryOtherWeaponWithItsHolder) {
    fixture::AddHero(gd(), 1, 11, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
    fixture::AddHero(gd(), 2, 12, 1);
    fixture::AddWeapon(gd(), 3, 103, 1, 1);
    fixture::AddWeapon(gd(), 5, 105, 1);
    StartBattle();
    ShowView(View::HeroMenu, nullptr, View::WeaponPanel);
    Drive(Hero(2));
    auto* tab = dynamic_cast<WeaponTab*>(view->getPanel(View::WeaponPanel));
    EXPECT_TRUE(tab->notEquiped->isEnabled());
    EXPECT_FALSE(tab->equiped->isEnabled());
    // The free weapon 5 stands before weapon 3, which hero 1 holds. Row 0 therefore offers the
    // plain equip button and row 1 the one for a weapon held by another hero.
    EXPECT_EQ(Indexes(tab->listed), (std::vector<int>{5, 3}));
    ASSERT_EQ(tab->rows.size(), 2u);
    EXPECT_TRUE(tab->rows[0]->equip->isVisible());
    EXPECT_FALSE(tab->rows[0]->otherEquip->isVisible());
    EXPECT_TRUE(tab->rows[1]->otherEquip->isVisible()) << "held by hero 1";
    EXPECT_EQ(tab->rows[1]->holderIcon->getChildrenCount(), 1u);

    // the free weapon goes to this hero, and is no longer listed
    ASSERT_TRUE(Tap(tab->rows[0]->equipButton));
    // The tab rebuilds its list when the host next updates the view, so it has to be driven after
    // each change before the lists and panels are read.
    Drive(Hero(2));
    EXPECT_EQ(Ints(ServerAction::Change_Weapon), (std::vector<int>{5, 2}));
    EXPECT_EQ(Hero(2)->weapon, Weapon(5));
    // The hero's own weapon is shown in the upper part by name and left out of the list, so no
    // weapon appears twice.
    EXPECT_EQ(Indexes(tab->listed), std::vector<int>{3});
    EXPECT_TRUE(tab->equiped->isEnabled());
    EXPECT_EQ(tab->nameText->getString(), Weapon(5)->share->name);

    // its take-off frees it
    ASSERT_TRUE(Tap(tab->takeOff));
    Drive(Hero(2));
    EXPECT_EQ(Weapon(5)->equip_character, 0);
    EXPECT_TRUE(tab->notEquiped->isEnabled());
    EXPECT_EQ(tab->listed.size(), 2u);

    // the information card of a row
    ASSERT_TRUE(Tap(tab->rows[0]->widget, "Btn_Info"));
    EXPECT_NE(layer->popupWeaponInfo, nullptr);
}

TEST_F(HeroDetailWeaponsTest, AMonsterHerosEvolutionTabShowsItsCoinsAndNoChestRow) {
    fixture::AddHero(gd(), 21, 121, 2);
    StartBattle();
    // Guards the test data: hero 21 must be of type 1 for the monster panel to be expected, so a
    // change in the design table fails here and not further down.
    ASSERT_EQ(Hero(21)->share->type, 1);
    ShowView(View::HeroMenu, nullptr, View::EvolPanel);
    Drive(Hero(21));
    auto* tab = dynamic_cast<EvolTab*>(view->getPanel(View::EvolPanel));
    EXPECT_TRUE(tab->monsterPanel->isEnabled());
    // The amount depends on the grade, here the 2 that the hero was added with.
    EXPECT_EQ(tab->coinText->getString(), std::to_string(gd().getMonsterExchangeCoin(2)));
    EXPECT_EQ(tab->getItemRows.count(BattleUILayer::GetItemList::RandomBox), 0u);
}

TEST_F(HeroDetailWeaponsTest, EvolvingAHeroWaitsForTheAnswerAndAtTheTopExchangesItsStones) {
    fixture::AddHero(gd(), 4, 14, 2);
    StartBattle();
    HeroStones(4, gd().getEvolNum(Hero(4)));
    ShowView(View::HeroMenu, nullptr, View::EvolPanel);
    Drive(Hero(4));
    auto* tab = dynamic_cast<EvolTab*>(view->getPanel(View::EvolPanel));
    EXPECT_EQ(tab->getItemRows.count(BattleUILayer::GetItemList::RandomBox), 1u);
    EXPECT_EQ(tab->getItemRows.count(BattleUILayer::GetItemList::Goblin), 1u);
    ASSERT_TRUE(tab->evolveButton->isBright());
    EXPECT_TRUE(HasEffect(tab->readyEffect, EvolTab::kReadyEffect));
    ClearQueue();
    ASSERT_TRUE(Tap(tab->evolveButton));
    EXPECT_FALSE(layer->isTouchEnabled());
    // The view is driven in every frame, as its host would do, while the effect runs its course.
    // Only then is input back and the request sent.
    for (int i = 0; i < 40; ++i) {
        Drive(Hero(4), 1);
    }
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(Ints(ServerAction::Upgrade_Character), std::vector<int>{4});
    layer->ServerWait(false, ServerAction::Upgrade_Character, nullptr, 2);
    EXPECT_TRUE(layer->GetPopupChecker(PopupCheckerSlot::EvolCharacter));

    // The answer above changed no data, so the top grade is set by hand. The same button then has
    // to switch from evolving to the exchange.
    Hero(4)->grade = 5;
    HeroStones(4, 4);
    Drive(Hero(4));
    EXPECT_EQ(tab->evolveLabel->getString(), doc().getDataDialogString("Exchange"));
    ASSERT_TRUE(tab->evolveButton->isBright());
    ClearQueue();
    ASSERT_TRUE(Tap(tab->evolveButton));
    for (int i = 0; i < 40; ++i) {
        Drive(Hero(4), 1);
    }
    // The first number is 0 for a hero, where the weapon page sends 1. The second is the hero's
    // design index, not the count of 4 stones set above.
    EXPECT_EQ(Ints(ServerAction::Exchange_Coin), (std::vector<int>{0, 4}));
    layer->ServerWait(false, ServerAction::Exchange_Coin, nullptr, 2);
    EXPECT_EQ(ExchangeStones(), "x4");
}

TEST_F(HeroDetailWeaponsTest, AMissingEffectEndsAtOnceAndInputComesBack) {
    fixture::AddHero(gd(), 4, 14, 2);
    StartBattle();
    // Without this record the evolution effect cannot be created. An end callback tied only to the
    // animation would never come, and touch input would stay off for good.
    gd().shareData.animationObjects.erase(997);
    HeroStones(4, gd().getEvolNum(Hero(4)));
    ShowView(View::HeroMenu, nullptr, View::EvolPanel);
    Drive(Hero(4));
    auto* tab = dynamic_cast<EvolTab*>(view->getPanel(View::EvolPanel));
    ClearQueue();
    ASSERT_TRUE(Tap(tab->evolveButton));
    // Three frames instead of the 40 used for the real effect: the missing one has to count as
    // finished immediately, and the request still has to go out.
    Drive(Hero(4), 3);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(layer->getPendingAction(), ServerAction::Upgrade_Character);
    bool reported = false;
    for (const std::string& toast : Toasts()) {
        // Matches only the beginning of the message, since whatever follows the index is not part
        // of what is tested.
        reported = reported || toast.find("AnimationObject Data NULL(index-997)") == 0;
    }
    EXPECT_TRUE(reported);
}

}  // namespace
