// The hero panel of the battle screen as a player meets it on the real
// layer: the slot tabs and the whole view follow the open slots and the
// party, a reserve hero is placed and a placed one removed through the
// confirm dialog, and the placed hero's mastery and wake-up rows show their
// levels, covers and notices. Any widget a part misses fails the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/level_data.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "play/animation_object.h"
#include "support/battle_screen_fixture.h"
#include "ui/common_popups.h"

namespace {

using battletest::BattleScreenTest;
using MainCharacter = BattleUILayer::MainCharacter;
using InvPanel = MainCharacter::InvPanel;
using AllRow = MainCharacter::AllPanel::CharacterList;
using PlacePanel = InvPanel::PlacePanel;

// These indices name the sound files: SetUp registers "Sound/effect_47.ogg" and
// "Sound/effect_3.ogg" from them, and PanelSounds looks for the same file names in the audio
// events.
constexpr int kSoundPlace = 47;
constexpr int kSoundUpgrade = 3;

// Setup is in two steps. SetUp prepares only the data, and Start builds the screen from it, so a
// test that needs another stage, hero or mastery at build time changes it before calling Start.
// The helpers that read the panel work only after Start.
class HeroPanelsTest : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        for (const char* sheet : {"UI/Brackwater_UI1.plist", "Image/Characters_Effects1.plist",
                                  "Image/Icons_0.plist"}) {
            eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(sheet);
        }
        for (int index : {kSoundPlace, kSoundUpgrade}) {
            AddSound(index, "Sound/effect_" + std::to_string(index) + ".ogg");
        }
        // Two open slots (slot 2 opens at stage 10), hero 1 in slot 1.
        account->stage_lv = 10;
        account->max_stage_lv = 10;
        account->money = Number(1, 5);
        // The pointer is kept so that tests can compare names, places and masteries with the very
        // hero the panel shows.
        hero1 = fixture::AddHero(gd(), 1, 501, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
        // Mastery 11 starts at level 5, which the rows tests rely on: it reads "LV.5", and it is
        // too low for the second mastery, which needs level 10.
        fixture::AddMastery(gd(), 11, 601, 5);
    }
    // ADD_FAILURE does not stop the function, so each toast is reported and the base TearDown
    // still runs. The toasts are read before it, while the screen's state still stands.
    void TearDown() override {
        for (const std::string& toast : MissingChildToasts()) {
            ADD_FAILURE() << toast;
        }
        BattleScreenTest::TearDown();
    }

    // Returns void because the ASSERT macros need that. Two frames let the panel settle, and the
    // sounds are cleared last so that a test counts only those its own taps cause.
    void Start() {
        StartBattle();
        panel = layer->mainCharacter;
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->invPanel, nullptr);
        Frames(2);
        ClearSounds();
    }
    InvPanel* Inv() { return panel->invPanel; }
    // One state per tab in slot order, so index 0 is slot 1. Comparing the whole vector also
    // checks the number of tabs.
    std::vector<int> TabStates() {
        std::vector<int> out;
        for (InvPanel::Tap* tap : Inv()->taps) {
            out.push_back(tap->state);
        }
        return out;
    }
    std::vector<int> RowStates() {
        std::vector<int> out;
        for (AllRow* row : panel->allPanel->rows) {
            out.push_back(row->state);
        }
        return out;
    }
    // The three panels sit at fixed places in the array: locked at 0, empty at 1, hero at 2. The
    // static_cast checks nothing at run time, so these casts must change together with that order.
    InvPanel::EmptyPanel* Empty() { return static_cast<InvPanel::EmptyPanel*>(Inv()->panels[1]); }
    PlacePanel* Placed() { return static_cast<PlacePanel*>(Inv()->panels[2]); }
    InvPanel::LockPanel* Lock() { return static_cast<InvPanel::LockPanel*>(Inv()->panels[0]); }
    // Takes a zero-based index while the widgets are named from 1: TapTab(2) taps
    // "CheckBox_Hero_Slot_3", the tab of slot 3.
    bool TapTab(int index) {
        return eng::TapWidget(Inv()->widget, "CheckBox_Hero_Slot_" + std::to_string(index + 1));
    }
    // Asks for visibility through the whole tree, so a widget under a hidden parent counts as
    // hidden. A null widget counts as hidden too; where a test must tell the two apart, it asserts
    // the pointer first.
    static bool Shown(eng::Widget* widget) { return widget != nullptr && widget->isShownInTree(); }
    // A null label yields a marker text, so a comparison fails with a readable message instead of
    // crashing.
    static std::string Text(eng::BitmapText* label) {
        return label != nullptr ? label->getString() : "<missing>";
    }
    // The common dialog's OK, tapped as a player would.
    bool TapOk() {
        // With no dialog open this gives false, so the caller's ASSERT_TRUE stops the test before
        // it checks results that depend on the OK.
        UIPopupCommon* dialog = layer->getCommonPopup();
        return dialog != nullptr && dialog->okButton != nullptr && eng::TapWidget(dialog->okButton);
    }
    // The hero panel's sounds played since the last clear, in order.
    static std::vector<int> PanelSounds() {
        std::vector<int> out;
        for (const eng::AudioEvent& event : eng::AudioEngine::Instance().Events()) {
            for (int index : {2, kSoundUpgrade, kSoundPlace}) {
                // Only events that begin with "effect play" count. The slash before the name and
                // the ".ogg" after the number make the match exact, so index 2 does not match a
                // file such as "effect_25.ogg". Other sounds are left out.
                if (event.ToString().find("effect play") == 0 &&
                    event.ToString().find("/effect_" + std::to_string(index) + ".ogg") !=
                        std::string::npos) {
                    out.push_back(index);
                }
            }
        }
        return out;
    }
    // Lists the data index of each animation that is a direct child of the holder, in child order.
    // An animation without data gives -1, so it still shows up in a comparison, and a null holder
    // gives an empty list.
    std::vector<int> EffectsOn(eng::Widget* holder) {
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

    Resource::Character* hero1 = nullptr;
    // Null until Start sets it.
    MainCharacter* panel = nullptr;
};

TEST_F(HeroPanelsTest, TwoOpenSlotsWithAHeroInTheFirstShowHeroEmptyAndThreeLocks) {
    Start();
    EXPECT_EQ(panel->widget->getParent(), layer->getRootWidget());
    EXPECT_EQ(TabStates(), (std::vector<int>{InvPanel::Hero, InvPanel::Empty, InvPanel::Locked,
                                             InvPanel::Locked, InvPanel::Locked}));
    EXPECT_EQ(Inv()->panelState, InvPanel::Hero);
    EXPECT_TRUE(Shown(Placed()->widget));
    EXPECT_EQ(Text(Placed()->nameLabel), hero1->share->name);

    ASSERT_TRUE(eng::TapWidget(panel->widget, "CheckBox_Whole_View"));
    Frames(1);
    EXPECT_EQ(panel->state, MainCharacter::Whole);
    EXPECT_FALSE(Shown(Inv()->widget));
    EXPECT_EQ(RowStates(), (std::vector<int>{AllRow::Hero, AllRow::Deploy, AllRow::Lock,
                                             AllRow::Lock, AllRow::Lock}));
    EXPECT_EQ(Text(panel->allPanel->rows[0]->nameLabel), hero1->share->name);
    // The list is compared whole: the one tap on the whole view plays sound 2 once and nothing
    // else.
    EXPECT_EQ(Sounds(), std::vector<int>{2});
}

TEST_F(HeroPanelsTest, ASlotOpeningBesideTheChosenTabIsMarkedUntilChosenAndSlotOneNever) {
    // Overrides the stage from SetUp before the screen is built, so slot 2 starts locked and can
    // open while the panel is already running.
    account->stage_lv = 1;
    account->max_stage_lv = 1;
    Start();
    ASSERT_EQ(account->battleSlotNum, 1);
    account->stage_lv = 10;
    // Changing the stage alone opens nothing here; this call works out the slot count anew, and
    // the tab is checked one frame later.
    gd().CalBattleSlot();
    Frames(1);
    EXPECT_EQ(TabStates()[1], InvPanel::Empty);
    EXPECT_EQ(EffectsOn(Inv()->taps[1]->effectPos), std::vector<int>{1000});
    EXPECT_EQ(Inv()->taps[0]->effectPos, nullptr);  // slot 1 has no holder
    // Further frames must not add a second mark; if one were added per frame, the list would hold
    // several 1000s.
    Frames(5);
    EXPECT_EQ(EffectsOn(Inv()->taps[1]->effectPos), std::vector<int>{1000});
    ASSERT_TRUE(TapTab(1));
    Frames(1);
    EXPECT_EQ(Inv()->slotIndex, 1);
    EXPECT_TRUE(EffectsOn(Inv()->taps[1]->effectPos).empty());

    // Opened while its own tab is chosen: no mark.
    account->stage_lv = 30;
    // The tab is chosen before the slot count is worked out again. This order makes slot 3 open
    // under the chosen tab; the other way round it would be the marked case tested above.
    ASSERT_TRUE(TapTab(2));
    gd().CalBattleSlot();
    Frames(1);
    EXPECT_EQ(TabStates()[2], InvPanel::Empty);
    EXPECT_TRUE(EffectsOn(Inv()->taps[2]->effectPos).empty());
}

TEST_F(HeroPanelsTest, ALockedSlotShowsItsUnlockStageAndRewardHero) {
    Start();
    ASSERT_TRUE(TapTab(2));  // slot 3 opens at level 30
    Frames(1);
    EXPECT_EQ(Inv()->panelState, InvPanel::Locked);
    EXPECT_TRUE(Shown(Lock()->widget));
    // Takes the slot number counted from 1, so the tab at index 2 asks for slot 3.
    const Resource::Character* reward = gd().getSlotUnlockRewardCharacter(3);
    ASSERT_NE(reward, nullptr);
    // The text names the stage to clear, one below the stage at which the slot opens: 30 gives 29.
    EXPECT_EQ(Text(Lock()->lockedLabel), "Clear stage 29 to open this slot.");
    EXPECT_EQ(Text(Lock()->rewardName), reward->share->name);
    EXPECT_EQ(Lock()->rewardImage->getChildrenCount(), 1u);
    // One star per grade, so the child count equals the grade.
    EXPECT_EQ(Lock()->stars->getChildrenCount(), static_cast<size_t>(reward->share->grade));
}

TEST_F(HeroPanelsTest, ALockedSlotWithoutUnlockRecordShowsNoNameAndNoPicture) {
    // The record's key counts from 0, so key 3 belongs to slot 4, the tab at index 3. It is erased
    // before the screen is built.
    gd().levelData.battle_unlock.erase(3);  // slot 4
    Start();
    // Slot 3 still has its record and fills the name first. Going on to slot 4 then proves that
    // the panel clears what the previous slot left, not merely that it starts out blank.
    ASSERT_TRUE(TapTab(2));
    Frames(1);
    EXPECT_NE(Text(Lock()->rewardName), "");
    ASSERT_TRUE(TapTab(3));
    Frames(1);
    EXPECT_EQ(Text(Lock()->rewardName), "");
    EXPECT_EQ(Lock()->rewardImage->getChildrenCount(), 0u);
    EXPECT_EQ(Lock()->stars->getChildrenCount(), 0u);
}

TEST_F(HeroPanelsTest, NoReserveHeroShowsTheNoHeroTextAndAnEmptyList) {
    Start();
    ASSERT_TRUE(TapTab(1));
    Frames(1);
    EXPECT_EQ(Inv()->panelState, InvPanel::Empty);
    // The only hero stands in slot 1, so the reserve is empty and the text takes the place of
    // rows.
    EXPECT_TRUE(Shown(Empty()->noHeroLabel));
    EXPECT_EQ(Text(Empty()->noHeroLabel), doc().getDataUiString("NoHero"));
    EXPECT_TRUE(Empty()->rows.empty());
    EXPECT_EQ(Empty()->list->getItems().size(), 0u);
}

TEST_F(HeroPanelsTest, AReserveHerosPlaceButtonAndOkPutItInTheChosenSlot) {
    // Added without a place or slot, so the hero is in reserve and becomes the single row of the
    // empty slot's list.
    Resource::Character* hero3 = fixture::AddHero(gd(), 3, 503, 1);
    Start();
    ASSERT_TRUE(TapTab(1));
    Frames(2);
    ASSERT_EQ(Empty()->rows.size(), 1u);
    EXPECT_FALSE(Shown(Empty()->noHeroLabel));
    InvPanel::EmptyPanel::CharacterList* row = Empty()->rows[0];
    EXPECT_EQ(Text(row->nameLabel), hero3->share->name);
    ClearSounds();
    ASSERT_TRUE(eng::TapWidget(row->placeButton));
    ASSERT_NE(layer->getCommonPopup(), nullptr);
    EXPECT_EQ(DialogText(layer->getCommonPopup()), doc().getDataDialogString("Is_Character_Place"));
    EXPECT_EQ(hero3->place, Resource::CHARACTER_PLACE_RESERVE);  // asked first
    // The dialog gets ten frames before OK is tapped; the other tests that confirm a dialog wait
    // the same way.
    Frames(10);
    ASSERT_TRUE(TapOk());
    EXPECT_EQ(gd().getRCharacterDataWSlot(2), hero3);
    // The request carries the hero's index, 1 for placing, and the slot counted from 1. Removing
    // hero 1 sends 1, 0, 0 instead.
    EXPECT_EQ(Ints(ServerAction::Change_Character_Place), (std::vector<int>{3, 1, 2}));
    // The place button's sound, the placement's, then the dialog's own.
    EXPECT_EQ(PanelSounds(), (std::vector<int>{2, kSoundPlace, 2}));
    // The data and the request are changed by the tap itself, while the panel switches from the
    // empty view to the hero view on the next frame.
    Frames(1);
    EXPECT_EQ(Inv()->panelState, InvPanel::Hero);
    EXPECT_EQ(Text(Placed()->nameLabel), hero3->share->name);
}

TEST_F(HeroPanelsTest, RemovingTheChosenSlotsHeroShowsTheEmptyPanelTheSameFrame) {
    Start();
    ASSERT_EQ(Inv()->panelState, InvPanel::Hero);
    ASSERT_TRUE(eng::TapWidget(Placed()->widget, "Btn_Displace"));
    EXPECT_EQ(DialogText(layer->getCommonPopup()),
              doc().getDataDialogString("Is_Character_Place_Not"));
    Frames(10);
    ClearSounds();
    ASSERT_TRUE(TapOk());
    EXPECT_EQ(hero1->place, Resource::CHARACTER_PLACE_RESERVE);
    EXPECT_EQ(Ints(ServerAction::Change_Character_Place), (std::vector<int>{1, 0, 0}));
    // A single frame has to bring both the new tab state and the switch of panels; a panel that
    // lagged a frame behind its tab would fail here.
    Frames(1);
    EXPECT_EQ(TabStates()[0], InvPanel::Empty);
    EXPECT_EQ(Inv()->panelState, InvPanel::Empty);
    EXPECT_TRUE(Shown(Empty()->widget));
    EXPECT_FALSE(Shown(Placed()->widget));
    // The removed hero is the one reserve hero to place again.
    ASSERT_EQ(Empty()->rows.size(), 1u);
    EXPECT_EQ(Empty()->rows[0]->hero, hero1);
}

TEST_F(HeroPanelsTest, TheWholeViewsPlaceButtonShowsThatSlotsTab) {
    Start();
    ASSERT_TRUE(eng::TapWidget(panel->widget, "CheckBox_Whole_View"));
    Frames(1);
    ClearSounds();
    ASSERT_TRUE(eng::TapWidget(panel->allPanel->rows[1]->widget, "Deploy/Btn_Placement"));
    // The view, the slot and the selected tab box change within the tap, so they are checked
    // before any frame runs. What is visible is checked one frame later.
    EXPECT_EQ(panel->state, MainCharacter::Individual);
    EXPECT_EQ(Inv()->slotIndex, 1);
    EXPECT_TRUE(Inv()->taps[1]->box->isSelected());
    // The old box must be cleared as well, since the tab was switched from code and not by a tap
    // on the box itself.
    EXPECT_FALSE(Inv()->taps[0]->box->isSelected());
    Frames(1);
    EXPECT_TRUE(Shown(Empty()->widget));
    EXPECT_FALSE(Shown(panel->allPanel->widget));
}

TEST_F(HeroPanelsTest, TheWholeViewsRemoveAndInfoButtonsActOnTheirSlot) {
    Start();
    ASSERT_TRUE(eng::TapWidget(panel->widget, "CheckBox_Whole_View"));
    Frames(1);
    ASSERT_TRUE(eng::TapWidget(panel->allPanel->rows[0]->widget, "Hero/Btn_Info"));
    auto* popup =
        dynamic_cast<BattleUILayer::PopupCharacter*>(layer->getRegistryPopup(PopupType::Character));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->hero, hero1);
    EXPECT_EQ(popup->listType, BattleUILayer::PopupCharacter::BattleParty);
    // The popup is taken away before the next button of the same row is tapped.
    popup->Clear();
    ASSERT_TRUE(eng::TapWidget(panel->allPanel->rows[0]->widget, "Hero/Btn_Displace"));
    Frames(10);
    ASSERT_TRUE(TapOk());
    Frames(1);
    EXPECT_EQ(hero1->place, Resource::CHARACTER_PLACE_RESERVE);
    // The slot stays open after the removal, so its row turns to Deploy and not to Lock.
    EXPECT_EQ(RowStates()[0], AllRow::Deploy);
}

// The detail view the empty-slot list opens places into the chosen slot; the
// one the placed panel opens removes the hero. Both close the popup.
TEST_F(HeroPanelsTest, TheEmptySlotListsDetailPlacesIntoThatSlotAndThePartysRemoves) {
    Resource::Character* hero3 = fixture::AddHero(gd(), 3, 503, 1);
    Start();
    ASSERT_TRUE(TapTab(1));
    Frames(2);
    ASSERT_EQ(Empty()->rows.size(), 1u);
    ASSERT_TRUE(eng::TapWidget(Empty()->rows[0]->infoButton));
    auto* popup =
        dynamic_cast<BattleUILayer::PopupCharacter*>(layer->getRegistryPopup(PopupType::Character));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->listType, BattleUILayer::PopupCharacter::Reserve);
    ASSERT_NE(popup->inner, nullptr);
    // The inner view points back to the popup that holds it; the checks below expect that popup to
    // close when the inner view's button is confirmed.
    EXPECT_EQ(popup->inner->host, popup);
    EXPECT_EQ(popup->inner->parentType, BattleUILayer::InnerCharacter::OwnedHeroPopup);
    Frames(12);  // the popup's opening
    EXPECT_EQ(popup->inner->hero, hero3);
    eng::Button* place = popup->inner->placeButton;
    ASSERT_NE(place, nullptr);
    EXPECT_TRUE(Shown(place));
    EXPECT_TRUE(place->isBright());
    EXPECT_EQ(Text(dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(place, "Txt_Place"))),
              doc().getDataDialogString("Deployment"));
    ASSERT_TRUE(eng::TapWidget(place));
    ASSERT_NE(layer->getCommonPopup(), nullptr);
    EXPECT_EQ(DialogText(layer->getCommonPopup()), doc().getDataDialogString("Is_Character_Place"));
    Frames(10);
    ASSERT_TRUE(TapOk());
    EXPECT_EQ(gd().getRCharacterDataWSlot(2), hero3) << "the slot the list was opened for";
    EXPECT_EQ(Ints(ServerAction::Change_Character_Place), (std::vector<int>{3, 1, 2}));
    // Closing begins with the OK itself, but the popup stays registered while it closes, so its
    // absence is checked only after 15 more frames.
    EXPECT_EQ(popup->getState(), UIPopupRoot::State::Closing);
    Frames(15);
    EXPECT_EQ(layer->getRegistryPopup(PopupType::Character), nullptr);

    // Drops the placement request, so the second check of the requests sees only the removal.
    ClearQueue();
    ASSERT_TRUE(TapTab(0));
    Frames(2);
    ASSERT_TRUE(eng::TapWidget(Placed()->widget, "Btn_Hero_Info"));
    // The first popup has left the registry, so the pointer is fetched again; the old one must not
    // be used after this point.
    popup =
        dynamic_cast<BattleUILayer::PopupCharacter*>(layer->getRegistryPopup(PopupType::Character));
    ASSERT_NE(popup, nullptr);
    Frames(12);
    ASSERT_EQ(popup->inner->hero, hero1);
    place = popup->inner->placeButton;
    EXPECT_TRUE(place->isBright());
    // The same button serves both directions: its text is "Deployment" for a reserve hero and
    // "Undeploy" for one in the party.
    EXPECT_EQ(Text(dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(place, "Txt_Place"))),
              doc().getDataDialogString("Undeploy"));
    ASSERT_TRUE(eng::TapWidget(place));
    EXPECT_EQ(DialogText(layer->getCommonPopup()),
              doc().getDataDialogString("Is_Character_Place_Not"));
    Frames(10);
    ASSERT_TRUE(TapOk());
    EXPECT_EQ(hero1->place, Resource::CHARACTER_PLACE_RESERVE);
    EXPECT_EQ(Ints(ServerAction::Change_Character_Place), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(popup->getState(), UIPopupRoot::State::Closing);
    Frames(15);
    EXPECT_EQ(layer->getRegistryPopup(PopupType::Character), nullptr);
}

// ---- the placed hero's rows ----

class PlacedHeroRowsTest : public HeroPanelsTest {
protected:
    // Looks the row up on each call and gives null past the end, so a test can assert on a missing
    // row instead of reading outside the vector.
    PlacePanel::MasteryList* Row(size_t k) {
        return k < Placed()->masteryRows.size() ? Placed()->masteryRows[k] : nullptr;
    }
};

TEST_F(PlacedHeroRowsTest, TheHerosMasteriesAreRowsFollowedByTheWakeupRow) {
    Start();
    ASSERT_EQ(Placed()->masteryRows.size(), hero1->masteries.size());
    ASSERT_NE(Placed()->wakeupRow, nullptr);
    const auto& items = Placed()->list->getItems();
    // The list holds one item more than the hero has masteries, because the wake-up row is added
    // after them.
    ASSERT_EQ(items.size(), hero1->masteries.size() + 1);
    EXPECT_EQ(items.back(), Placed()->wakeupRow->widget);
    EXPECT_EQ(Text(Row(0)->nameLabel), hero1->masteries[0]->share->name);
    EXPECT_EQ(Text(Row(0)->levelLabel), "LV.5");
}

TEST_F(PlacedHeroRowsTest, AMasteryAtItsMaximumShowsMaxAndADimButtonAndNoMaximumAtZero) {
    Resource::Mastery* capped = fixture::AddMastery(gd(), 12, 602, 50);  // max_lv 50
    Start();
    ASSERT_EQ(capped->share->max_lv, 50);
    // A maximum of 0 means no limit. Were it compared like any other maximum, level 5 would
    // already be past it and the row would wrongly read "LV.MAX".
    ASSERT_EQ(hero1->masteries[0]->share->max_lv, 0);
    EXPECT_EQ(Text(Row(1)->levelLabel), "LV.MAX");
    EXPECT_FALSE(Row(1)->upgradeButton.button->isBright());
    EXPECT_EQ(Text(Row(1)->upgradeButton.priceLabel), doc().getDataDialogString("Not_Enable"));
    // The first mastery has no maximum: level 5 and a bright +1.
    EXPECT_EQ(Text(Row(0)->levelLabel), "LV.5");
    EXPECT_TRUE(Row(0)->upgradeButton.button->isBright());
    // The expected price is worked out for one level, matching the +1 the button buys.
    EXPECT_EQ(Text(Row(0)->upgradeButton.priceLabel),
              gd().getMasteryUpgradePrice(hero1->masteries[0], 1).getString());
    const int before = hero1->masteries[0]->lv;
    ASSERT_TRUE(eng::TapWidget(Row(0)->upgradeButton.button));
    EXPECT_EQ(hero1->masteries[0]->lv, before + 1);
    Frames(1);
    EXPECT_EQ(Text(Row(0)->levelLabel), "LV.6");
    // A dim button takes no tap.
    ASSERT_TRUE(eng::TapWidget(Row(1)->upgradeButton.button));
    // TapWidget reports true even for the dim button, so its result does not show whether the
    // upgrade ran; the unchanged level does.
    EXPECT_EQ(capped->lv, 50);
}

TEST_F(PlacedHeroRowsTest, AMasteryNotYetLearnableShowsTheCoverWithTheFirstMasteryAndItsLevel) {
    Start();
    PlacePanel::MasteryList* row = Row(1);  // learning_lv 10, the first mastery at 5
    ASSERT_NE(row, nullptr);
    ASSERT_FALSE(hero1->masteries[1]->isLearnAble);
    EXPECT_TRUE(Shown(row->dark));
    EXPECT_EQ(Text(row->unlockLabel), "Raise " + hero1->masteries[0]->share->name + " to Lv." +
                                          std::to_string(hero1->masteries[1]->share->learning_lv) +
                                          " to learn this.");
    EXPECT_FALSE(Shown(row->newMark));
    // The cover takes the taps meant for the row's buttons.
    const int before = hero1->masteries[1]->lv;
    // The results of these two taps are ignored on purpose, since the cover is expected to get
    // them. The level and the missing popup show that neither button acted.
    eng::TapWidget(row->upgradeButton.button);
    eng::TapWidget(row->infoButton);
    EXPECT_EQ(hero1->masteries[1]->lv, before);
    EXPECT_EQ(layer->getRegistryPopup(PopupType::Mastery), nullptr);
    EXPECT_FALSE(Shown(Row(0)->dark));
    // Learnable: the cover goes and the new mark shows at level 0.
    hero1->masteries[0]->lv = 10;
    // Setting the level directly does not update isLearnAble. This call works it out again, now
    // that the first mastery has the required level 10, and the row follows on the next frame.
    gd().CheckMasteryLeaningAble(hero1->masteries[1]);
    Frames(1);
    EXPECT_FALSE(Shown(row->dark));
    EXPECT_TRUE(Shown(row->newMark));
}

TEST_F(PlacedHeroRowsTest, OnlyAMilestoneMasterysUpgradeShowsTheNoticeForOneAndAHalfSeconds) {
    // The same mastery as in SetUp, now at level 30, so the upgrade below brings it to 31, the
    // level the expected notice is worked out from.
    fixture::AddMastery(gd(), 11, 601, 30);  // type 0
    fixture::AddMastery(gd(), 12, 602, 5);   // type 1
    Start();
    ASSERT_EQ(hero1->masteries[0]->share->type, 0);
    ASSERT_NE(hero1->masteries[1]->share->type, 0);
    ClearSounds();
    ASSERT_TRUE(eng::TapWidget(Row(0)->upgradeButton.button));
    // Effect and sound come from the tap itself and are checked before a frame runs; the notice is
    // checked after one.
    EXPECT_EQ(EffectsOn(Row(0)->effectPos), std::vector<int>{37});
    EXPECT_EQ(PanelSounds(), std::vector<int>{kSoundUpgrade});
    Frames(1);
    EXPECT_TRUE(Shown(Row(0)->notice));
    int nextLevel = 0;
    int multi = 0;
    gd().CalMasteryNextMul(hero1->masteries[0]->share, 31, nextLevel, multi);
    // The text gives the distance to the next milestone and its level. A next level of 50, for
    // example, would read "19 levels to go (Lv.50)".
    EXPECT_EQ(Text(Row(0)->noticeText2), std::to_string(nextLevel - 31) + " levels to go (Lv." +
                                             std::to_string(nextLevel) + ")");
    Frames(40);  // 1.33 s
    EXPECT_TRUE(Shown(Row(0)->notice));
    // At 30 frames a second the notice lasts 45 frames. With the first frame, 41 have run at the
    // check above (about 1.37 s) and 47 after these (about 1.57 s), so the two checks lie on
    // either side of 1.5 s.
    Frames(6);
    EXPECT_FALSE(Shown(Row(0)->notice));

    ASSERT_TRUE(eng::TapWidget(Row(1)->upgradeButton.button));
    EXPECT_EQ(hero1->masteries[1]->lv, 6);
    // Looks after each frame, so that a notice shown only briefly would be caught too.
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        EXPECT_FALSE(Shown(Row(1)->notice));
    }
}

TEST_F(PlacedHeroRowsTest, TheWakeupRowTruncatesTheWholeProduct) {
    hero1->wakeup = 3;
    Start();
    gd().levelData.wakeup_mul = 0.125f;
    // The multiplier was changed after the row was built. Going to 2 and back to 3, with a frame
    // after each, gives the row a changed value to react to, so its label is worked out with the
    // new multiplier.
    hero1->wakeup = 2;
    Frames(1);
    hero1->wakeup = 3;
    Frames(1);
    PlacePanel::Wakeup* row = Placed()->wakeupRow;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Text(row->levelLabel), "Lv.3");
    // 3 times 0.125 is 0.375, or 37.5 percent, cut to 37. Rounding would give 38, and cutting each
    // step to 12 percent before multiplying would give 36.
    EXPECT_EQ(Text(row->increaseLabel), "37%");
    // Shown again, a hero that has woken up gets no new mark.
    ASSERT_TRUE(hero1->isWakeupAble);
    // Switching the panel off and on takes the row through being shown again, where the new mark
    // must stay hidden although isWakeupAble is true.
    panel->setEnabled(false);
    panel->setEnabled(true);
    Frames(1);
    EXPECT_FALSE(Shown(row->newMark));
    EXPECT_FALSE(Shown(row->dark));
    // The last row of the list, scrolled into view.
    ASSERT_TRUE(eng::DragList(Placed()->widget, "ListView", 400.0f));
    Frames(2);
    ASSERT_TRUE(eng::TapWidget(row->button));
    EXPECT_NE(layer->getRegistryPopup(PopupType::Wakeup), nullptr);
}

TEST_F(PlacedHeroRowsTest, AHeroWhoNeverWokeUpShowsLevelZeroAndTheNewMarkWhileItMay) {
    Start();
    PlacePanel::Wakeup* row = Placed()->wakeupRow;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Text(row->levelLabel), "Lv.0");
    EXPECT_EQ(Text(row->increaseLabel), "0%");
    // Both checks compare with the hero's own flag, so the test holds whether or not the level
    // data lets this hero wake up. Exactly one of mark and cover is shown.
    EXPECT_EQ(Shown(row->newMark), hero1->isWakeupAble);
    EXPECT_EQ(Shown(row->dark), !hero1->isWakeupAble);
}

TEST_F(PlacedHeroRowsTest, AHeroWithoutMasteriesHasNoRowsAndALockTextWithoutAName) {
    Start();
    hero1->masteries.clear();
    hero1->isWakeupAble = false;
    // The masteries were emptied behind the panel's back after Start, so the list is rebuilt by
    // hand. The wake-up row must still be there although no mastery row is.
    Placed()->ChangeMasteryList();
    Frames(1);
    EXPECT_TRUE(Placed()->masteryRows.empty());
    PlacePanel::Wakeup* row = Placed()->wakeupRow;
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(Shown(row->dark));
    // The text names the first mastery. With none, the name is empty, which leaves the two spaces
    // after "Raise".
    EXPECT_EQ(Text(row->unlockLabel),
              "Raise  to Lv." + std::to_string(gd().levelData.wakeup_lv) + " to learn this.");
}

TEST_F(PlacedHeroRowsTest, TheHerosInfoButtonOpensThePartyPopupAndAMasterysItsPopup) {
    Start();
    ASSERT_TRUE(eng::TapWidget(Placed()->widget, "Btn_Hero_Info"));
    auto* popup =
        dynamic_cast<BattleUILayer::PopupCharacter*>(layer->getRegistryPopup(PopupType::Character));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->listType, BattleUILayer::PopupCharacter::BattleParty);
    popup->Clear();
    ASSERT_TRUE(eng::TapWidget(Row(0)->infoButton));
    auto* mastery =
        dynamic_cast<BattleUILayer::PopupMastery*>(layer->getRegistryPopup(PopupType::Mastery));
    ASSERT_NE(mastery, nullptr);
    EXPECT_EQ(mastery->mastery, hero1->masteries[0]);
}

TEST_F(HeroPanelsTest, TheHeroPanelLayoutsLoadWithEveryImageAndFont) {
    for (const char* name :
         {"Main_Hero", "Main_Hero_Indiv", "Main_Hero_Indiv_Lock", "Main_Hero_Indiv_Empty",
          "Main_Hero_Indiv_Empty_List", "Main_Hero_All", "Main_Hero_All_Character",
          "Main_Hero_Indiv_Character", "Main_Hero_Indiv_Character_Mastery",
          "Main_Hero_Indiv_Character_PowerUp"}) {
        // A new capture for each layout, so that a logged line is reported under the layout that
        // caused it.
        eng::LogCapture log;
        eng::Widget* root = UIRoot::getWidget(UIHelper::getInstance()->getUIFileName(name, true));
        ASSERT_NE(root, nullptr) << name;
        EXPECT_EQ(root->getName(), name);
        // The message after << is evaluated only when the check fails, that is when there is at
        // least one line, so front() is never called on an empty list.
        EXPECT_TRUE(log.lines().empty()) << name << ": " << log.lines().front();
    }
}

TEST_F(HeroPanelsTest, BeforeTheTutorialEndsThePanelIsOff) {
    // Calls StartBattle directly because Start passes no argument, and this case needs the 0.
    StartBattle(0);
    ASSERT_NE(layer->mainCharacter, nullptr);
    EXPECT_FALSE(layer->mainCharacter->isEnabled());
}

}  // namespace
