// The back key on the battle screen, a press at a time: what each press
// closes, in the layer's fixed order, and the exit dialog it ends on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle_ui/hero_popups.h"
#include "support/battle_screen_fixture.h"

namespace {

using battletest::BattleScreenTest;

// Every test starts in a running battle. It opens some popups, calls Back once for each press, and
// then looks at the registry, the popup's state, its flag and the sounds to tell which path the
// press took.
class BackKeyTest : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        StartBattle();
    }
    bool Flag(int flag) const { return layer->GetPopupChecker(flag); }
};

TEST_F(BackKeyTest, NothingHappensWhileAWaitRunsOrTheUnlockAnnouncementIsOpen) {
    struct Case {
        std::string what;
        // The opener takes the layer as an argument, so each case acts on the layer of the battle
        // it has just started.
        std::function<void(BattleUILayer*)> open;
    };
    const Case cases[] = {
        {"a wait", [](BattleUILayer* l) { l->GetWorldData(); }},
        {"the unlock announcement", [](BattleUILayer* l) { l->CreatePopupTutoWorld(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartBattle();
        layer->CreatePopup(PopupType::Touch);
        c.open(layer);
        // Cleared after the popups have opened, so any sound found below comes from the press
        // itself.
        ClearSounds();
        Back();
        // The press must not fall through either: the tap popup stays, and no exit dialog opens in
        // its place.
        EXPECT_NE(layer->getRegistryPopup(PopupType::Touch), nullptr);
        EXPECT_EQ(layer->getExitPopup(), nullptr);
        EXPECT_TRUE(Sounds().empty());
    }
}

// The two sounds tell the paths apart. The earnings popup closes through its own button and plays
// 2, while the tap popup is closed by the back key and plays 14.
TEST_F(BackKeyTest, TheOfflineEarningsCloseBeforeTheTapPopup) {
    layer->CreatePopup(PopupType::Touch);
    layer->CreatePopupBackProg(Number(342), Number(420));
    ASSERT_TRUE(Flag(PopupCheckerSlot::BackProgress));
    ClearSounds();

    Back();
    EXPECT_FALSE(Flag(PopupCheckerSlot::BackProgress));
    EXPECT_EQ(Sounds(), std::vector<int>{2});  // its own button's sound
    // The flag falls with the press, but popupWait keeps pointing to the popup until the shrinking
    // is over.
    Frames(6);                                 // it shrinks away
    EXPECT_EQ(layer->popupWait, nullptr);
    ASSERT_NE(layer->getRegistryPopup(PopupType::Touch), nullptr);

    ClearSounds();
    Back();
    EXPECT_EQ(layer->getRegistryPopup(PopupType::Touch), nullptr);
    EXPECT_EQ(Sounds(), std::vector<int>{14});
}

// The popups open in the order tap, skill, and the skill popup goes first because its key is the
// higher.
TEST_F(BackKeyTest, TheHighestRegistryKeyClosesFirstAndTheTapFlagStays) {
    layer->CreatePopup(PopupType::Touch);
    layer->CreatePopup(PopupType::Skill);
    // Taken before the press, because the registry drops its entry as soon as the closing starts
    // while the popup itself is still playing it out.
    UIPopupRoot* skill = layer->getRegistryPopup(PopupType::Skill);
    Back();
    EXPECT_EQ(layer->getRegistryPopup(PopupType::Skill), nullptr);
    EXPECT_EQ(skill->getState(), UIPopupRoot::State::Closing);
    ASSERT_NE(layer->getRegistryPopup(PopupType::Touch), nullptr);
    Back();
    EXPECT_TRUE(layer->getRegistry().empty());
    EXPECT_TRUE(Flag(PopupCheckerSlot::Touch));  // only its close button clears it
    Frames(15);                                  // the closings end: no second sound
}

// One press does one thing. The first only shuts the menu, the second finds nothing left to close
// and asks about leaving, and the third withdraws the question.
TEST_F(BackKeyTest, AnOpenMenuSlidesShutThenTheExitDialogOpensThenCloses) {
    layer->OpenMenu();
    ASSERT_TRUE(layer->getMainMenu()->isSlidOpen());
    Back();
    EXPECT_FALSE(layer->getMainMenu()->isSlidOpen());
    EXPECT_EQ(layer->getExitPopup(), nullptr);

    Back();
    UIPopupCommon* exit = layer->getExitPopup();
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(DialogText(exit), "Leave the game?");
    EXPECT_EQ(exit->widget->getLocalZOrder(), BattleUILayer::kZRaisedDialog);
    EXPECT_TRUE(Flag(PopupCheckerSlot::GameExit));

    Back();
    EXPECT_EQ(layer->getExitPopup(), nullptr);
    EXPECT_FALSE(Flag(PopupCheckerSlot::GameExit));
    // The layer forgets the dialog at once, so its closing state is read through the pointer kept
    // from before.
    EXPECT_EQ(exit->getState(), UIPopupRoot::State::Closing);
    // Closing the dialog with the back key counts as a refusal, not as consent to leave.
    EXPECT_FALSE(Network::getInstance()->isExitRequested());
}

// The guide's welcome uses the common dialog and the exit question has a place of its own, so both
// can be open together.
TEST_F(BackKeyTest, DuringTheTutorialTheExitDialogTellsTheGuideIsUnfinished) {
    StartBattle(2);
    ASSERT_NE(layer->getTutorial(), nullptr);
    EXPECT_EQ(DialogText(layer->getCommonPopup()),
              "Welcome! Tap the monster to attack it and follow the guide.");
    layer->CreatePopupGameExit();
    EXPECT_EQ(DialogText(layer->getExitPopup()),
              "The guide is not finished yet. Leave the game anyway?");
}

TEST_F(BackKeyTest, ExitOkWaitsForTheQueueAndTheNextBackKeyOpensAFreshDialog) {
    Back();
    UIPopupCommon* first = layer->getExitPopup();
    ASSERT_NE(first, nullptr);
    Frames(10);
    ASSERT_TRUE(eng::TapWidget(first->okButton));
    EXPECT_TRUE(Network::getInstance()->isExitRequested());
    // Unlike the wait for world data, which swallows the back key, this overlay lets the key
    // through. The layer has already given up the first dialog, so the next press can open
    // another.
    EXPECT_NE(layer->getWaitOverlay(), nullptr);
    EXPECT_EQ(layer->getExitPopup(), nullptr);
    EXPECT_FALSE(Flag(PopupCheckerSlot::GameExit));
    // The exit wait holds nothing back, and no answer ends it.
    layer->ServerWait(false, ServerAction::Get_World_Data, nullptr, 2);
    EXPECT_NE(layer->getWaitOverlay(), nullptr);
    Frames(15);  // the first dialog is gone
    Back();
    ASSERT_NE(layer->getExitPopup(), nullptr);
    EXPECT_NE(layer->getExitPopup(), first);
    // The request is kept in the shared Network instance and would carry over into later tests if
    // it were not taken back.
    Network::getInstance()->SetExit(false);
}

TEST_F(BackKeyTest, ATwoButtonDialogClosesThroughItsCancelWithoutItsHandlers) {
    // Both handlers hold a reference to this list, so it has to live as long as the dialog can
    // call them.
    std::vector<std::string> ran;
    UIPopupCommon* dialog = layer->CreatePopup(
        UIPopupCommon::OkCancel, "Sure?",
        [&ran](eng::Widget*, eng::TouchEventType) { ran.push_back("ok"); },
        [&ran](eng::Widget*, eng::TouchEventType) { ran.push_back("cancel"); });
    ASSERT_TRUE(Flag(PopupCheckerSlot::Common));
    Back();
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(Flag(PopupCheckerSlot::Common));
    EXPECT_EQ(layer->getCommonPopup(), nullptr);
    EXPECT_EQ(dialog->getState(), UIPopupRoot::State::Closing);
    layer->CloseCommonPopup();  // finds none: nothing happens to the closing one
    Frames(15);
}

// The reward outranks the common dialog, whose flag and pointer remain untouched by this press.
TEST_F(BackKeyTest, TheQuestRewardIsTakenBeforeAnyDialogCloses) {
    layer->CreatePopup(UIPopupCommon::OkOnly, "Hello", nullptr, nullptr);
    layer->CreatePopupQuestReward(nullptr);
    Back();
    EXPECT_FALSE(Flag(PopupCheckerSlot::QuestReward));
    // Unlike the common dialog, the reward popup is still reachable from the layer while it
    // closes.
    ASSERT_NE(layer->popupQuestReward, nullptr);
    EXPECT_EQ(layer->popupQuestReward->getState(), UIPopupRoot::State::Closing);
    EXPECT_NE(layer->getCommonPopup(), nullptr);
    EXPECT_TRUE(Flag(PopupCheckerSlot::Common));
}

TEST_F(BackKeyTest, WithInputOffOnlyTheResultPopupsAnswer) {
    layer->CreatePopup(PopupType::Touch);
    // The cast gives the null pointer a type, which selects the character form of the call.
    layer->CreatePopupEvol(static_cast<Resource::Character*>(nullptr));
    layer->SetTouchEnabled(false);
    // Input off means that the blocker is enabled, so the two values are always opposite here.
    EXPECT_TRUE(layer->inputBlocker->isEnabled());
    Back();
    ASSERT_NE(layer->popupEvolCharacter, nullptr);
    EXPECT_EQ(layer->popupEvolCharacter->getState(), UIPopupRoot::State::Closing);
    EXPECT_FALSE(Flag(PopupCheckerSlot::EvolCharacter));
    // With the result popup already closing, this press finds nothing that may answer while input
    // is off.
    Back();
    EXPECT_NE(layer->getRegistryPopup(PopupType::Touch), nullptr);  // input off: nothing
    layer->SetTouchEnabled(true);
    EXPECT_FALSE(layer->inputBlocker->isEnabled());
    Back();
    EXPECT_EQ(layer->getRegistryPopup(PopupType::Touch), nullptr);
}

TEST_F(BackKeyTest, ARefusedShopResetShowsTheLimitAndTheBackKeyClosesThatDialog) {
    // A count equal to the maximum is already too many: the reset is refused and only the notice
    // opens, with neither the daily popup nor its flag.
    account->daily_reset_coin_shop = gd().levelData.shop_reset_max_num;
    layer->CreatePopupShopReset(1);
    EXPECT_EQ(layer->popupDaily, nullptr);
    EXPECT_FALSE(Flag(PopupCheckerSlot::Daily));
    EXPECT_EQ(DialogText(layer->getCommonPopup()), "No more shop resets today.");
    Back();
    EXPECT_EQ(layer->getCommonPopup(), nullptr);
    EXPECT_FALSE(Flag(PopupCheckerSlot::Common));

    account->daily_reset_coin_shop = 0;
    layer->CreatePopupShopReset(1);
    ASSERT_NE(layer->popupDaily, nullptr);
    Back();
    EXPECT_FALSE(Flag(PopupCheckerSlot::Daily));
    EXPECT_EQ(layer->popupDaily->getState(), UIPopupRoot::State::Closing);
}

// The limit is inclusive: 499 gets the notice, and 500 opens the rebirth popup.
TEST_F(BackKeyTest, BelowTheRebirthLevelTheRebirthButtonTellsTheLevel) {
    gd().levelData.rebirth_click_lv = 500;
    account->click_lv = 499;
    layer->CreatePopupRebirth();
    EXPECT_EQ(DialogText(layer->getCommonPopup()), "Reach tap level 500 to rebirth.");
    EXPECT_EQ(layer->getRegistryPopup(PopupType::Rebirth), nullptr);
    account->click_lv = 500;
    layer->CreatePopupRebirth();
    EXPECT_NE(layer->getRegistryPopup(PopupType::Rebirth), nullptr);
}

// Leaves one of several kinds of popup, banner and menu open together, so that tearing down the
// scene has to release them all without any of them being closed first.
TEST_F(BackKeyTest, LeavingTheBattleFreesWhatIsStillOpen) {
    layer->CreatePopup(UIPopupCommon::OkOnly, "Hello", nullptr, nullptr);
    layer->CreatePopup(PopupType::Money);
    account->tutorial_progress = BattleUILayer::kTutorialDone;
    layer->CreateAlarmMessage(AlarmKind::FairyGold, "500");
    layer->CreatePopupHelp(3);
    layer->CreateEventGetRandomBox(EventGet::RewardGem, 0, 50);
    layer->OpenMenuShop(1);
    // The scene goes with everything on it; LeakSanitizer checks the rest.
    eng::Director::Instance().reset();
    // Both pointers went stale with the reset and are cleared so that the fixture does not use
    // them afterwards.
    scene = nullptr;
    layer = nullptr;
}

}  // namespace
