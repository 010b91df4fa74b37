// The rebirth and artifact popups on the battle screen, as a player meets
// them: the stone preview and its help, both rebirth kinds through to the
// result, the artifact box, upgrades and sales. Server answers are played
// in by hand (the state the codec would apply, then the layer's wait).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle_ui/artifact_popups.h"
#include "battle_ui/rebirth_popups.h"
#include "support/battle_screen_fixture.h"

namespace {

using battletest::BattleScreenTest;
using Rebirth = BattleUILayer::PopupRebirth;
using Artifacts = BattleUILayer::PopupActifact;

// The statue of the sample design whose ability is the rebirth-stone bonus:
// 5 at level 1 and one more a level.
constexpr int kRebirthStoneStatue = 17;
constexpr int kSoundBox = 59;

// The cast gives null both when nothing sits at the path and when the widget there is not a bitmap
// label. Either way the path goes into the returned string, so a failed comparison names the
// widget that was not found and the test does not crash.
std::string Text(eng::Node* root, const std::string& path) {
    auto* label = dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(root, path));
    return label != nullptr ? label->getString() : "<missing " + path + ">";
}

std::string Text(eng::BitmapText* label) {
    return label != nullptr ? label->getString() : "<none>";
}

// Shared steps for the rebirth and artifact tests. A test sets the account and owned records,
// starts the battle, opens a popup, taps, checks what was queued, then writes the server's new
// state by hand and calls Answer. The write has to come before Answer, because the layer reacts to
// the answer with whatever state is there.
class RebirthArtifactTest : public BattleScreenTest {
protected:
    void TearDown() override {
        // A layout child the popups failed to find fails the test here, even if its own checks
        // passed. front() is evaluated only when the list is not empty, since the message is built
        // only on failure.
        EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
        BattleScreenTest::TearDown();
    }

    // The run a rebirth would give up: tap level, stage level, N owned heroes
    // whose grades sum to G, and A percent of rebirth stones from artifacts.
    void SetRun(int tapLevel, int stageLevel, int heroes, int gradeSum, int artifactPercent) {
        account->click_lv = tapLevel;
        account->stage_lv = stageLevel;
        // Old heroes and statues go first, so the bonus parts come only from what is added below.
        gd().resourceData.characters.clear();
        gd().resourceData.statues.clear();
        for (int i = 1; i <= heroes; ++i) {
            // Spreads the grade sum evenly and gives the remainder to the first heroes. A sum of
            // 90 over 20 heroes makes ten of grade 5 and ten of grade 4. With no heroes the loop
            // body never runs, so nothing is divided by zero.
            const int grade = gradeSum / heroes + (i <= gradeSum % heroes ? 1 : 0);
            fixture::AddHero(gd(), i, 500 + i, grade)->owned = true;
        }
        if (artifactPercent > 0) {
            // Turns the wanted percent into a statue level: 5 percent is level 1, so 50 percent is
            // level 46. Pass 0 or at least 5, as 1 to 4 would give a level below 1.
            fixture::AddStatue(gd(), kRebirthStoneStatue, 900, artifactPercent - 4);
        }
    }

    // Returns null when the popup was refused, because the registry then has nothing to cast.
    // Tests check for that before using the result.
    Rebirth* OpenRebirth() {
        layer->CreatePopupRebirth();
        Frames(1);
        return dynamic_cast<Rebirth*>(layer->getRegistryPopup(PopupType::Rebirth));
    }
    Artifacts* OpenArtifacts() {
        layer->CreatePopupActifact();
        Frames(1);
        return dynamic_cast<Artifacts*>(layer->getRegistryPopup(PopupType::Actifact));
    }
    // The part of that layout hanging on the layer, or null.
    eng::Widget* OnLayerNamed(const std::string& layout) {
        // Looks at direct children of the root only and skips hidden ones, so a layout that is
        // present but not shown counts as absent.
        for (eng::Node* child : layer->getRootWidget()->getChildren()) {
            auto* widget = dynamic_cast<eng::Widget*>(child);
            if (widget != nullptr && widget->getName() == layout && widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }
    bool Tap(eng::Node* root, const std::string& path) {
        // No frame runs after the tap, so callers see the state exactly as the button handler left
        // it.
        Frames(10);  // past the opening
        return eng::TapWidget(root, path);
    }
    // The waited action's answer arrives.
    void Answer(int action) { layer->ServerWait(false, action, nullptr, 2); }
    // Frames until the rebirth result opens (at most 3 s).
    eng::Widget* WaitForResult() {
        // Checks before stepping, so a result already open costs no frame. After 90 frames without
        // one the return is null, which callers must test for.
        for (int i = 0; i < 90 && OnLayerNamed("Popup_Rebirth_Result") == nullptr; ++i) {
            Frames(1);
        }
        return OnLayerNamed("Popup_Rebirth_Result");
    }
};

// ---- the preview ----

TEST_F(RebirthArtifactTest, ThePreviewShowsEachPartOfTheStonesAndTheirTotal) {
    struct Case {
        // The expected totals work out as (touch + hero) x stage, raised by the artifact percent
        // and cut to a whole number. The second case gives (22 + 7) x 3 = 87, and half more is
        // 130.5, shown as 130. The third gives (124 + 1,036) x 11 = 12,760, which also covers the
        // thousands separator.
        int L, S, N, G, A;
        const char *touch, *hero, *stage, *artifact, *total;
    } cases[] = {
        {500, 100, 1, 1, 0, "1", "1", "1", "+0%", "2"},
        {1000, 301, 10, 30, 50, "22", "7", "3", "+50%", "130"},
        {2000, 1101, 20, 90, 0, "124", "1,036", "11", "+0%", "12,760"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        // The run is set before the battle starts, and each case starts a battle of its own, so no
        // popup from the case before is read.
        SetRun(c.L, c.S, c.N, c.G, c.A);
        StartBattle();
        Rebirth* popup = OpenRebirth();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(Text(popup->touchLabel), c.touch);
        EXPECT_EQ(Text(popup->heroLabel), c.hero);
        EXPECT_EQ(Text(popup->stageLabel), c.stage);
        EXPECT_EQ(Text(popup->artifactLabel), c.artifact);
        EXPECT_EQ(Text(popup->totalLabel), c.total);
        EXPECT_EQ(Text(popup->superPriceLabel), std::to_string(gd().levelData.super_rebirth_price));
    }
}

// The tap level of 1000 is that of the second preview case, so the help has to explain the same
// touch part: basic 11 times coefficient 2 is 22.
TEST_F(RebirthArtifactTest, TheHelpPopupsExplainTheTouchAndHeroParts) {
    SetRun(1000, 100, 1, 1, 0);
    StartBattle();
    Rebirth* popup = OpenRebirth();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Tap(popup->widget, "Main/Pnl_TouchLevelBonus/Btn_Help"));
    // The size is asserted before indexing. The popup adds its helps in the order they are opened,
    // so the touch help is at 0 and the hero help at 1.
    ASSERT_EQ(popup->helps.size(), 1u);
    eng::Widget* help = popup->helps[0]->widget;
    EXPECT_EQ(help->getName(), "Popup_Rebirth_Help_A");
    EXPECT_EQ(Text(help, "Main/Pnl_Basic_Value/Txt_Exp1"), "11");
    EXPECT_EQ(Text(help, "Main/Pnl_Coefficient_Value/Txt_Exp1"), "2");
    EXPECT_EQ(Text(help, "Main/Pnl_Total_Value/Txt_Exp1"), "22");

    ASSERT_TRUE(Tap(popup->widget, "Main/Pnl_HeroLevelBonus/Btn_Help"));
    // Opening the second help leaves the first one open.
    ASSERT_EQ(popup->helps.size(), 2u);
    help = popup->helps[1]->widget;
    EXPECT_EQ(Text(help, "Main/Pnl_Basic_Value/Txt_Exp1"), "1");
    EXPECT_EQ(Text(help, "Main/Pnl_Coefficient_Value/Txt_Exp1"), "1");
    EXPECT_EQ(Text(help, "Main/Pnl_Total_Value/Txt_Exp1"), "1");
    EXPECT_EQ(Text(help, "Main/Pnl_A/Txt_HeroHoldSum_Value"), "1");
    EXPECT_EQ(Text(help, "Main/Pnl_C/Txt_HeroHoldSum_Value"), "34");

    // one help closes by itself; the other goes when the battle is left
    ASSERT_TRUE(Tap(help, "Main/Btn_Exit"));
    // Frames for the closing to finish; the help leaves the list by then.
    Frames(20);
    EXPECT_EQ(popup->helps.size(), 1u);
    // Leaves the battle with one help still open, to cover the popup and its help going down
    // together. The layer goes with the scene, so the fixture's pointer is cleared to keep later
    // code from using it.
    eng::Director::Instance().reset();
    layer = nullptr;
}

TEST_F(RebirthArtifactTest, BelowTheRebirthTapLevelTheRefusalNamesTheLevel) {
    // One level short of 500, the lowest tap level in the preview test, where the popup does open.
    SetRun(499, 300, 4, 4, 0);
    StartBattle();
    layer->CreatePopupRebirth();
    EXPECT_EQ(layer->getRegistryPopup(PopupType::Rebirth), nullptr);
    // Searches for the number alone, so the rest of the sentence can be reworded without breaking
    // the test.
    EXPECT_NE(DialogText(layer->getCommonPopup()).find("500"), std::string::npos)
        << DialogText(layer->getCommonPopup());
}

// ---- the two rebirth kinds ----

TEST_F(RebirthArtifactTest, ArtifactsOpenOnlyAfterARebirthThroughThePopup) {
    SetRun(1000, 301, 10, 30, 50);
    // The artifact button looks at the number of rebirths done. At 0 it answers with a dialog and
    // registers no popup.
    account->rebirth_num = 0;
    StartBattle();
    ASSERT_TRUE(Tap(layer->mainTouch->widget, "Btn_Artifact"));
    EXPECT_EQ(DialogText(layer->getCommonPopup()),
              doc().getDataDialogString("ActifactCommonPopup"));
    EXPECT_EQ(layer->getRegistryPopup(PopupType::Actifact), nullptr);
    layer->CloseCommonPopup();
    // Lets the dialog finish closing before the next button on the main screen is tapped.
    Frames(20);

    ASSERT_TRUE(Tap(layer->mainTouch->widget, "Btn_Rebirth"));
    auto* popup = dynamic_cast<Rebirth*>(layer->getRegistryPopup(PopupType::Rebirth));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Tap(popup->widget, "Main/Btn_Rebirth"));
    UIPopupCommon* confirm = layer->getCommonPopup();
    EXPECT_EQ(DialogText(confirm), doc().getDataDialogString("RebirthConfirm"));
    // Finds the OK button by its layout path, or by the popup's own pointer if that path gives
    // nothing. The second tap is tried only when the first one fails, so OK is pressed once.
    ASSERT_TRUE(Tap(confirm->widget, "Main/Panel_Ok_Or_Cancel/Btn_Ok") ||
                eng::TapWidget(confirm->okButton));
    // The request carries 0 for a plain rebirth and 1 for a super rebirth.
    EXPECT_EQ(Ints(ServerAction::Rebirth), std::vector<int>{0});
    // Input stays off from the confirmation until the result is open, so nothing else can be
    // started while the answer and the effect are pending.
    EXPECT_FALSE(layer->isTouchEnabled());

    // What the server would have changed: one rebirth more, and the 130 stones this run is worth
    // in the preview.
    account->rebirth_num = 1;
    account->rebirth_stone += 130;
    Answer(ServerAction::Rebirth);
    eng::Widget* result = WaitForResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Text(result, "Main/Pnl_FinalRebirthScalp/Txt_Value"), "130");
    EXPECT_EQ(Text(result, "Main/Txt_CashIncrease_Value"), "0%");
    EXPECT_TRUE(layer->isTouchEnabled());
    ASSERT_TRUE(Tap(result, "Main/Btn_Ok"));
    Frames(20);

    // The same tap that was refused above now opens the popup, as the rebirth count is 1.
    ASSERT_TRUE(Tap(layer->mainTouch->widget, "Btn_Artifact"));
    EXPECT_NE(dynamic_cast<Artifacts*>(layer->getRegistryPopup(PopupType::Actifact)), nullptr);
}

TEST_F(RebirthArtifactTest, ASuperRebirthShortOfGemsOffersTheShopAndSendsNothing) {
    SetRun(1000, 301, 10, 30, 50);
    // One gem below the price, the nearest amount that must still be refused.
    account->cash = gd().levelData.super_rebirth_price - 1;
    StartBattle();
    Rebirth* popup = OpenRebirth();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Tap(popup->widget, "Main/Btn_SuperRebirth"));
    EXPECT_NE(layer->getCommonPopup(), nullptr);
    // The confirmation never opens. The rebirth popup closes by itself and leaves the shop offer,
    // with no request queued.
    EXPECT_EQ(layer->popupSuperRebirth, nullptr);
    EXPECT_EQ(popup->getState(), UIPopupRoot::State::Closing);
    EXPECT_TRUE(QueuedActions().empty());
}

TEST_F(RebirthArtifactTest, ASuperRebirthPaysTheRatioAndBlocksTheHudUntilItsEffectEnds) {
    SetRun(1000, 301, 10, 30, 50);
    account->cash = 1000;
    StartBattle();
    // The figures below depend on this ratio: 130 stones times 2 is 260, and the increase is shown
    // as 100%. If the sample data changes, the test stops here and not at a puzzling number.
    ASSERT_EQ(SuperRebirthRatioShown(), 2);
    Rebirth* popup = OpenRebirth();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Tap(popup->widget, "Main/Btn_SuperRebirth"));
    BattleUILayer::PopupSuperRebirth* confirm = layer->popupSuperRebirth;
    ASSERT_NE(confirm, nullptr);
    // The slot is set while the confirmation is open and has to be cleared by OK, before any
    // answer comes.
    EXPECT_TRUE(layer->GetPopupChecker(PopupCheckerSlot::SuperRebirth));
    EXPECT_EQ(Text(confirm->valueLabel), "260");
    ASSERT_TRUE(Tap(confirm->widget, "Main/Panel_Ok_Or_Cancel/Btn_Ok"));
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::SuperRebirth));
    EXPECT_EQ(Ints(ServerAction::Rebirth), std::vector<int>{1});

    // The stone balance is left alone here, so the 260 on the result cannot come from a change in
    // the account.
    account->rebirth_num = 1;
    Answer(ServerAction::Rebirth);
    // The super rebirth effect belongs under the second position; the first must stay empty.
    EXPECT_EQ(popup->effectPos2->getChildren().size(), 1u) << "the effect under EffectPos2";
    EXPECT_TRUE(popup->effectPos1->getChildren().empty());
    EXPECT_FALSE(layer->isTouchEnabled());
    const int level = account->click_lv;
    // The tap's own result is ignored, since it is expected to go nowhere. The unchanged tap level
    // is the proof.
    eng::TapWidget(layer->mainTouch->widget, "Btn_Touch_Damage_Upgrade");
    EXPECT_EQ(account->click_lv, level) << "the HUD takes no tap during the effect";

    eng::Widget* result = WaitForResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Text(result, "Main/Pnl_FinalRebirthScalp/Txt_Value"), "260");
    EXPECT_EQ(Text(result, "Main/Txt_CashIncrease_Value"), "100%");
    EXPECT_EQ(Text(result, "Main/Txt_ArtifactIncrease_Value"), "50%");
    EXPECT_TRUE(layer->isTouchEnabled());
}

TEST_F(RebirthArtifactTest, TheResultOpensEvenWithoutTheRebirthEffectRecord) {
    SetRun(1000, 301, 10, 30, 0);
    StartBattle();
    // Removes the effect's animation record before the popup is opened. The result normally
    // follows the effect, so without this case a missing record could leave the player with input
    // off and no result.
    gd().shareData.animationObjects.erase(Rebirth::kRebirthEffect);
    Rebirth* popup = OpenRebirth();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Tap(popup->widget, "Main/Btn_Rebirth"));
    ASSERT_TRUE(eng::TapWidget(layer->getCommonPopup()->okButton));
    Answer(ServerAction::Rebirth);
    EXPECT_NE(WaitForResult(), nullptr);
    EXPECT_TRUE(layer->isTouchEnabled());
}

// ---- artifacts ----

class ArtifactBoxTest : public RebirthArtifactTest {
protected:
    // The box tests run with ten statue kinds, which gives the "/10" in the count label and makes
    // owning all of them easy to set up.
    static constexpr int kKinds = 10;
    void SetUp() override {
        RebirthArtifactTest::SetUp();
        account->rebirth_num = 1;
        auto& designs = gd().shareData.statues;
        for (auto it = designs.begin(); it != designs.end();) {
            // Keeps designs 1 to 10. erase returns the iterator after the removed entry, so the
            // loop header has no step of its own; stepping there as well would skip entries.
            it = it->first > kKinds ? designs.erase(it) : std::next(it);
        }
        gd().resourceData.statues.clear();
    }
    void Own(int count, int lv = 1) {
        // Adds statues 1 to count without clearing earlier ones, so a test that calls it
        // repeatedly empties the list first.
        for (int i = 1; i <= count; ++i) {
            fixture::AddStatue(gd(), i, 700 + i, lv);
        }
    }
    void Start() {
        StartBattle();
        // The key is the place the next statue would take: with two owned the third costs 40, and
        // with three owned there is no entry for a fourth. The table is replaced after the battle
        // starts, so Start has to come before the popup is opened.
        gd().levelData.statue_price = {{1, 10}, {2, 20}, {3, 40}};
    }
};

TEST_F(ArtifactBoxTest, TheBoxIsPricedByTheOwnedCountAndBrightOnlyWhenAffordable) {
    struct Case {
        int owned, stones;
        const char* price;
        bool bright, allOwned;
    } cases[] = {
        {2, 40, "40", true, false},
        {2, 39, "40", false, false},
        {3, 1000, nullptr, false, false},  // no price for a fourth
        {kKinds, 1000, nullptr, false, true},
    };
    for (const Case& c : cases) {
        // Owned count and stones in one number, such as 2039 for two statues and 39 stones.
        SCOPED_TRACE(c.owned * 1000 + c.stones);
        gd().resourceData.statues.clear();
        Own(c.owned);
        account->rebirth_stone = c.stones;
        Start();
        Artifacts* popup = OpenArtifacts();
        ASSERT_NE(popup, nullptr);
        Frames(1);
        // The text is checked even when all are owned and the label is hidden; it still reads as
        // not available.
        EXPECT_EQ(Text(popup->priceLabel),
                  c.price != nullptr ? c.price : doc().getDataDialogString("Not_Enable"));
        EXPECT_EQ(popup->gachaButton->isBright(), c.bright);
        EXPECT_EQ(popup->allOwnedLabel->isVisible(), c.allOwned);
        EXPECT_EQ(popup->priceLabel->isVisible(), !c.allOwned);
        EXPECT_EQ(popup->rows.size(), static_cast<size_t>(c.owned));
        EXPECT_EQ(Text(popup->countLabel), std::to_string(c.owned) + "/10");
        if (c.allOwned) {
            ClearSounds();
            // Calls the handler directly, past the dimmed button, to show that the handler itself
            // refuses: input stays on and no sound plays.
            popup->ButtonCallback(popup->gachaButton, eng::TouchEventType::kEnded,
                                  Artifacts::Gacha);
            EXPECT_TRUE(layer->isTouchEnabled());
            EXPECT_TRUE(Sounds().empty());
        }
    }
}

TEST_F(ArtifactBoxTest, ADrawBlocksInputPlaysTheBoxThenSendsAndAnnouncesTheStatue) {
    Own(2);
    account->rebirth_stone = 40;
    Start();
    Artifacts* popup = OpenArtifacts();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Tap(popup->widget, "Main/Pnl_ArtifactGacha/Btn_ArtifactGacha"));
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_EQ(popup->effectPos->getChildren().size(), 1u);
    // The order matters: input goes off and the effect starts at the tap, but the request waits
    // for the effect to end.
    EXPECT_TRUE(Queue().empty()) << "sent when the box effect ends";
    for (int i = 0; i < 60 && Queue().empty(); ++i) {
        Frames(1);
    }
    EXPECT_EQ(QueuedActions(), std::vector<int>{ServerAction::Random_Statue_Open});

    // Plays the server's part: statue 3 becomes owned at level 1 and is named as the one drawn,
    // then the owned statues and their values are worked out again. All of it precedes Answer,
    // which announces the named statue.
    gd().SetStatueData(703, 3, 1, true);
    gd().SetRandomStatueData(3);
    gd().ResetStatue();
    gd().CalStatueDataAll();
    Answer(ServerAction::Random_Statue_Open);
    EXPECT_NE(layer->eventGetStatue, nullptr);
    EXPECT_TRUE(layer->isTouchEnabled());
    Frames(1);
    // The open popup picks up the new statue on the next frame, without being reopened.
    EXPECT_EQ(popup->rows.size(), 3u);
    EXPECT_EQ(Text(popup->countLabel), "3/10");
}

TEST_F(ArtifactBoxTest, ABoxAnswerNamingNoStatueAnnouncesNothingButGivesInputBack) {
    Own(2);
    account->rebirth_stone = 40;
    Start();
    Artifacts* popup = OpenArtifacts();
    ASSERT_NE(popup, nullptr);
    popup->ButtonCallback(popup->gachaButton, eng::TouchEventType::kEnded, Artifacts::Gacha);
    for (int i = 0; i < 60 && Queue().empty(); ++i) {
        Frames(1);
    }
    // Only designs 1 to 10 exist here, so 99 matches none. The announcement is skipped, but the
    // input lock taken by the draw still has to be released.
    gd().SetRandomStatueData(99);
    Answer(ServerAction::Random_Statue_Open);
    EXPECT_EQ(layer->eventGetStatue, nullptr);
    EXPECT_TRUE(layer->isTouchEnabled());
}

TEST_F(ArtifactBoxTest, UpgradesArePricedByLevelAndStopAtTheTopLevel) {
    // At level 3 the price has grown twice: 100 x 1.5 x 1.5 = 225.
    gd().shareData.statues[1]->upgrade_price = 100;
    gd().shareData.statues[1]->upgrade_price_ratio = 1.5f;
    Own(1, 3);
    account->rebirth_stone = 1000;
    Start();
    Artifacts* popup = OpenArtifacts();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->rows.size(), 1u);
    // The pointer is kept across the later frame, so the test relies on the row being refreshed in
    // place while the set of owned statues stays the same.
    Artifacts::ActifactOwnList* row = popup->rows[0];
    EXPECT_EQ(Text(row->upgradePrice), "225");
    EXPECT_TRUE(row->levelupButton->isBright());
    ASSERT_TRUE(Tap(row->widget, "Btn_Levelup"));
    EXPECT_EQ(Ints(ServerAction::Statue_Upgrade), std::vector<int>{1});
    Answer(ServerAction::Statue_Upgrade);

    Resource::Statue* statue = gd().getRStatueData(1);
    // Jumps straight to the top level and recalculates the statue. The next frame has to show no
    // price, "Max" and a dim button, both in the row and in the info popup.
    statue->lv = statue->share->max_lv;
    gd().CalStatueData(statue);
    Frames(1);
    EXPECT_EQ(Text(row->upgradePrice), doc().getDataDialogString("Not_Enable"));
    EXPECT_EQ(Text(row->upgradeValue), "Max");
    EXPECT_FALSE(row->levelupButton->isBright());
    ASSERT_TRUE(Tap(row->widget, "Btn_Info"));
    auto* info = dynamic_cast<Artifacts::PopupActifactInfo*>(
        layer->getRegistryPopup(PopupType::ActifactInfo));
    ASSERT_NE(info, nullptr);
    Frames(1);
    EXPECT_EQ(Text(info->upgradePrice), doc().getDataDialogString("Not_Enable"));
    EXPECT_EQ(Text(info->upgradeValue), "Max");
    EXPECT_FALSE(info->levelupButton->isBright());
}

TEST_F(ArtifactBoxTest, SellingShowsThePaybackOfBeforeAndLeavesOneRowFewer) {
    gd().shareData.statues[1]->upgrade_price = 100;
    gd().shareData.statues[1]->upgrade_price_ratio = 1.5f;
    Own(3);
    gd().resourceData.statues[1]->lv = 3;
    account->rebirth_stone = 0;
    // Selling costs gems, so the account is given enough for the request to be sent.
    account->cash = 1000;
    Start();
    Artifacts* popup = OpenArtifacts();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Tap(popup->rows[0]->widget, "Btn_Info"));
    auto* info = dynamic_cast<Artifacts::PopupActifactInfo*>(
        layer->getRegistryPopup(PopupType::ActifactInfo));
    ASSERT_NE(info, nullptr);
    Frames(1);
    ASSERT_TRUE(Tap(info->widget, "Main/Btn_SellArtifact"));
    EXPECT_EQ(Ints(ServerAction::Statue_Remove), std::vector<int>{1});

    Resource::Statue* sold = gd().getRStatueData(1);
    // The statue is taken away before the answer, so only two are owned when the payback is shown.
    sold->owned = false;
    gd().ResetStatue();
    Answer(ServerAction::Statue_Remove);
    ASSERT_EQ(popup->children.size(), 1u);
    // 290 is 100 + 150 for the two upgrades up to level 3, plus 40, the table's price at three
    // owned. Counting after the sale would take 20 and show 270.
    EXPECT_EQ(Text(popup->children[0]->widget, "Main/Pnl_FinalRebirthScalp/Txt_Value"), "290");
    EXPECT_EQ(info->getState(), UIPopupRoot::State::Closing);
    Frames(1);
    EXPECT_EQ(popup->rows.size(), 2u);
    // The info popup closes, but the artifact popup below it stays open, with its rows rebuilt.
    EXPECT_EQ(layer->getRegistryPopup(PopupType::Actifact), popup);
}

TEST_F(ArtifactBoxTest, SellingWithTooFewGemsOffersTheShopAndSendsNothing) {
    Own(1);
    account->cash = 0;
    Start();
    Artifacts* popup = OpenArtifacts();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Tap(popup->rows[0]->widget, "Btn_Info"));
    auto* info = dynamic_cast<Artifacts::PopupActifactInfo*>(
        layer->getRegistryPopup(PopupType::ActifactInfo));
    ASSERT_NE(info, nullptr);
    Frames(1);
    ASSERT_TRUE(Tap(info->widget, "Main/Btn_SellArtifact"));
    EXPECT_NE(layer->getCommonPopup(), nullptr);
    EXPECT_TRUE(QueuedActions().empty());
}

TEST_F(ArtifactBoxTest, AnOwnedStatueWithNoDesignGetsNoRow) {
    Own(2);
    Start();
    // The design link is cut after the start and before the popup builds its rows, so the list has
    // to skip this statue and still show the other.
    gd().resourceData.statues[2]->share = nullptr;
    Artifacts* popup = OpenArtifacts();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->rows.size(), 1u);
}

}  // namespace
