// The first-play tutorial as a new player meets it on the real battle screen:
// the script's reading, the wait steps' conditions, an action step's panels,
// effects and blocker frame by frame, the panels pressing the real HUD
// buttons, a broken script, and the back key before and after the end. Each
// test fails on a "UI -- Child Not Found" toast.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle_ui/hero_panels.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/tutorial.h"
#include "engine/input.h"
#include "engine/layout_animation.h"
#include "engine/log.h"
#include "play/animation_object.h"
#include "support/battle_screen_fixture.h"
#include "support/design_fixture.h"

namespace {

using battletest::BattleScreenTest;
using Tutorial = BattleUILayer::TutorialRoot;

constexpr const char* kScriptFile = "data/data_tutorial_taiwan.json";

// Script pieces.
std::string Wait(int kind, int data) {
    return R"({"type": 1, "Event": [{"ETCType": )" + std::to_string(kind) + R"(, "ETCData": )" +
           std::to_string(data) + "}]}";
}
std::string Event(int kind, int data, const std::string& panel, const std::string& pos = "",
                  bool box = false) {
    std::string inter = R"({"InterData": ")" + panel + "\"";
    if (!pos.empty()) {
        inter += R"(, "Pos": ")" + pos + R"(", "Ani": 993)";
    }
    inter += "}";
    return R"({"Inter": [)" + inter + R"(], "ETCType": )" + std::to_string(kind) +
           R"(, "ETCData": )" + std::to_string(data) + (box ? R"(, "TextBoxAni": true)" : "") + "}";
}
std::string Action(const std::vector<std::string>& events) {
    std::string out = R"({"type": 2, "Event": [)";
    for (size_t i = 0; i < events.size(); ++i) {
        out += (i > 0 ? ", " : "") + events[i];
    }
    return out + "]}";
}
const std::string kFinal = R"({"type": 3, "TutoProc": 100})";
std::string Script(const std::vector<std::string>& steps) {
    std::string out = R"({"tutorial": [)";
    for (size_t i = 0; i < steps.size(); ++i) {
        out += (i > 0 ? ", " : "") + steps[i];
    }
    return out + "]}";
}
// A step that never ends by itself: the menu panel waits for its touch.
std::string Hold() {
    return Action({Event(0, 0, "Touchable_Menu")});
}

class TutorialTest : public BattleScreenTest {
protected:
    void TearDown() override {
        for (const std::string& toast : MissingChildToasts()) {
            ADD_FAILURE() << toast;
        }
        BattleScreenTest::TearDown();
    }

    // The battle of a new player with this script in the writable folder,
    // after the tutorial's first frame.
    void Start(const std::string& script, int progress = 0) {
        PutWritable(kScriptFile, script);
        StartBattle(progress);
        tutorial = layer->getTutorial();
        // A battle that replaces another starts its frames one later.
        if (tutorial != nullptr && tutorial->shownStep == -1) {
            Frames(1);
        }
    }
    // The notice's OK, as a player taps it.
    void ConfirmNotice() {
        Frames(10);
        UIPopupCommon* notice = layer->getCommonPopup();
        ASSERT_NE(notice, nullptr);
        ASSERT_TRUE(eng::TapWidget(notice->okButton));
        Frames(10);
    }
    bool Shown(int panel) const {
        return tutorial->panels[panel] != nullptr && tutorial->panels[panel]->isShownInTree();
    }
    std::vector<int> ShownPanels() const {
        std::vector<int> out;
        for (int i = 0; i < Tutorial::kPanelCount; ++i) {
            if (Shown(i)) {
                out.push_back(i);
            }
        }
        return out;
    }
    static std::vector<int> Effects(eng::Node* holder) {
        std::vector<int> out;
        for (eng::Node* child : holder->getChildren()) {
            if (auto* effect = dynamic_cast<AnimationObject*>(child)) {
                out.push_back(effect->getData() != nullptr ? effect->getData()->index : -1);
            }
        }
        return out;
    }
    bool Blocked() const {
        return tutorial->blockPanel != nullptr && tutorial->blockPanel->isShownInTree();
    }
    int Queued(int action) {
        int n = 0;
        for (int queued : QueuedActions()) {
            n += queued == action ? 1 : 0;
        }
        return n;
    }
    void SetStage(int top, int current) {
        account->stage_lv = top;
        account->max_stage_lv = top;
        if (gd().getCurrentStage() == nullptr || gd().getCurrentStage()->lv != current) {
            ASSERT_TRUE(scene->ChangeStage(current));
        }
    }

    Tutorial* tutorial = nullptr;
};

// ---- the script ----

TEST_F(TutorialTest, TheScriptKeepsAMemberOnlyWithItsJsonType) {
    auto* root = new Tutorial();
    std::string why;
    ASSERT_TRUE(root->ParseScript(Script({
                                      Action({
                                          R"({"ETCType": 0, "TextBoxAni": true})",
                                          R"({"ETCType": 0, "TextBoxAni": "true"})",
                                          R"({"ETCType": 0, "TextBoxAni": 1})",
                                          R"({"ETCType": 0})",
                                          R"({"Inter": [{"InterData": 5, "Pos": "P", "Ani": "993"},
                                                        {"InterData": "Q", "Ani": 7}],
                                              "ETCType": "2", "ETCData": 1.5})",
                                      }),
                                      R"({"type": 1, "Event": [{"ETCType": 2, "ETCData": 5,
                                          "TextBoxAni": true}, {"ETCType": 4, "ETCData": 1}]})",
                                      R"({"type": 4, "TutoProc": 7})",
                                      kFinal,
                                  }),
                                  &why))
        << why;
    ASSERT_EQ(root->steps.size(), 4u);
    const auto& events = root->steps[0]->Event;
    ASSERT_EQ(events.size(), 5u);
    const bool boxes[] = {true, false, false, false};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i]->TextBoxAni, boxes[i]) << "event " << i;
    }
    // Each list takes what has its type, in entry order: the lists may differ
    // in length.
    EXPECT_EQ(events[4]->InterData, std::vector<std::string>({"Q"}));
    EXPECT_EQ(events[4]->Pos, std::vector<std::string>({"P"}));
    EXPECT_EQ(events[4]->Ani, std::vector<int>({7}));
    EXPECT_EQ(events[4]->ETCType, 0);
    EXPECT_EQ(events[4]->ETCData, 0);
    // A wait step keeps its events' kinds; a bool there is not read.
    const Tutorial::TutorialDialog* wait = root->steps[1];
    EXPECT_EQ(wait->type, Tutorial::Wait);
    ASSERT_EQ(wait->Event.size(), 2u);
    EXPECT_EQ(wait->Event[0]->ETCType, 2);
    EXPECT_EQ(wait->Event[0]->ETCData, 5);
    EXPECT_FALSE(wait->Event[0]->TextBoxAni);
    EXPECT_EQ(wait->TutoProc, 0);
    EXPECT_EQ(root->steps[2]->TutoProc, 7);
    EXPECT_EQ(root->steps[3]->index, 3);
    root->release();
}

TEST_F(TutorialTest, AScriptThatCannotBePlayedIsRefused) {
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"not json", "is not a JSON object"},
        {R"({"steps": []})", "has no \"tutorial\" array"},
        {R"({"tutorial": []})", "has no steps"},
        {R"({"tutorial": [{"type": 1, "Event": []}, {"type": 3}]})",
         "has a step without events (step 0)"},
        {R"({"tutorial": [{"type": 3}, {"type": 2}]})", "has a step without events (step 1)"},
        {R"({"tutorial": [{"type": 5}, {"type": 3}]})", "has a step of no known type (step 0)"},
        {R"({"tutorial": ["step", {"type": 3}]})", "has a step of no known type (step 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto* root = new Tutorial();
        std::string why;
        EXPECT_FALSE(root->ParseScript(c.text, &why));
        EXPECT_EQ(why, c.why);
        root->release();
    }
}

TEST_F(TutorialTest, NamesResolveToTheFirstPanelOrIndicatorAndAnUnknownNameIsSkipped) {
    // The first event names a panel and an indicator that do not exist, beside
    // the boss-lost panel the player touches to go on.
    const std::string lost =
        R"({"Inter": [{"InterData": "Touchable_Nowhere", "Pos": "Pos_Nowhere", "Ani": 993},
                      {"InterData": "Touchable_BossLoseExplain"}], "ETCType": 0})";
    Start(Script({Action({lost, Event(0, 0, "Pos_Indicate_Menu", "Pos_Indicate_ExpandButton")}),
                  Hold(), kFinal}));
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->FindIndexFromWidget("Pos_Indicate_ExpandButton"), 3);
    EXPECT_EQ(tutorial->FindWidgetFromName("Pos_Indicate_ExpandButton"), tutorial->indicators[3]);
    EXPECT_EQ(tutorial->FindIndexFromWidget("Touchable_Menu"), 11);
    EXPECT_EQ(tutorial->FindIndexFromWidget("Touchable_Nowhere"), -1);
    EXPECT_EQ(tutorial->FindWidgetFromName("Pos_Nowhere"), nullptr);
    // The unknown names show nothing and put no effect anywhere.
    EXPECT_EQ(ShownPanels(), std::vector<int>({7}));
    for (int i = 0; i < Tutorial::kPanelCount; ++i) {
        EXPECT_TRUE(Effects(tutorial->indicators[i]).empty()) << i;
    }
    EXPECT_TRUE(Blocked());
    ConfirmNotice();

    // The touch moves on: removing the first event's effects skips the
    // unknown indicator. An indicator's name shows its panel; the shared name
    // puts the effect on panel 3's indicator.
    ASSERT_TRUE(eng::TapWidget(tutorial->panels[Tutorial::BossLoseExplain]));
    Frames(1);
    EXPECT_EQ(ShownPanels(), std::vector<int>({11}));
    EXPECT_EQ(Effects(tutorial->indicators[3]), std::vector<int>({993}));
    for (int i : {6, 7}) {
        EXPECT_TRUE(Effects(tutorial->indicators[i]).empty()) << i;
    }
    // The last event's touch: its effect goes with the step.
    ASSERT_TRUE(eng::TapWidget(tutorial->panels[Tutorial::Menu]));
    Frames(1);
    EXPECT_TRUE(ShownPanels().empty());
    EXPECT_TRUE(Effects(tutorial->indicators[3]).empty());
    EXPECT_EQ(tutorial->currentStep, 1);
}

// The frame each start, check and advance happens in: a touch or a counter
// moves the script on, and the screen follows on the next frame.
TEST_F(TutorialTest, EachStartCheckAndAdvanceHappensInItsOwnFrame) {
    account->stage_lv = account->max_stage_lv = 1;
    Start(Script({Action({Event(0, 0, "Touchable_BossLoseExplain")}), Wait(2, 0),
                  Action({Event(8, 0, "Touchable_HeroArrange", "Pos_Indicate_HeroArrange"),
                          Event(0, 0, "Touchable_Menu")}),
                  kFinal}));
    ASSERT_NE(tutorial, nullptr);
    // The first frame started the action step and showed its first event.
    EXPECT_EQ(tutorial->shownStep, 0);
    EXPECT_EQ(tutorial->shownEvent, 0);
    EXPECT_EQ(ShownPanels(), std::vector<int>({7}));
    ConfirmNotice();
    EXPECT_EQ(ShownPanels(), std::vector<int>({7})) << "nothing moves without a touch";

    // The touch advances the event; the screen changes on the next frame.
    ASSERT_TRUE(eng::TapWidget(tutorial->panels[Tutorial::BossLoseExplain]));
    EXPECT_EQ(tutorial->currentEvent, 1);
    EXPECT_EQ(ShownPanels(), std::vector<int>({7}));
    // Past the last event: the panels hide and the step index moves, but the
    // next step has not started.
    Frames(1);
    EXPECT_TRUE(ShownPanels().empty());
    EXPECT_EQ(tutorial->currentStep, 1);
    EXPECT_EQ(tutorial->shownStep, 0);
    // The wait step starts and, its condition already met, ends in one frame.
    Frames(1);
    EXPECT_EQ(tutorial->shownStep, 1);
    EXPECT_EQ(tutorial->currentStep, 2);
    EXPECT_FALSE(Blocked()) << "a wait step plays freely";

    // The action step starts; its first event's start runs twice in this
    // frame (the step's start, then the panel's), with one result: one slide
    // of the hero panel, one pointer effect, the blocker.
    Frames(1);
    EXPECT_EQ(tutorial->shownStep, 2);
    EXPECT_EQ(tutorial->shownEvent, 0);
    EXPECT_EQ(account->tutorial_progress, Tutorial::kProgressHeroPanel);
    eng::Widget* heroes = layer->mainCharacter->widget;
    EXPECT_EQ(heroes->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(heroes->isEnabled());
    EXPECT_EQ(ShownPanels(), std::vector<int>({8}));
    EXPECT_EQ(Effects(tutorial->indicators[Tutorial::HeroArrange]), std::vector<int>({993}));
    EXPECT_TRUE(Blocked());
    // Kind 8 completes on the next frame; its panel stays until the one after.
    Frames(1);
    EXPECT_EQ(tutorial->currentEvent, 1);
    EXPECT_EQ(ShownPanels(), std::vector<int>({8}));
    Frames(1);
    EXPECT_EQ(ShownPanels(), std::vector<int>({11}));
    EXPECT_TRUE(Effects(tutorial->indicators[Tutorial::HeroArrange]).empty());

    // The last touch; the frame after hides the panels, the next one is the
    // final step, which ends the tutorial from inside its own frame.
    ASSERT_TRUE(eng::TapWidget(tutorial->panels[Tutorial::Menu]));
    Frames(1);
    ASSERT_NE(layer->getTutorial(), nullptr);
    EXPECT_EQ(tutorial->currentStep, 3);
    EXPECT_TRUE(Ints(ServerAction::Tutorial_Progress).empty());
    Frames(1);
    EXPECT_EQ(layer->getTutorial(), nullptr);
    EXPECT_EQ(Ints(ServerAction::Tutorial_Progress), std::vector<int>({100}));
}

// ---- wait steps ----

TEST_F(TutorialTest, WaitStepsMoveOnlyWhenTheirConditionHolds) {
    struct Case {
        std::string what;
        std::string wait;
        // Sets the game just short of the condition, then meets it.
        std::function<void()> shortOf, meet;
    };
    const Case cases[] = {
        {"kind 2 needs the stage level above its value; the second event is not read",
         R"({"type": 1, "Event": [{"ETCType": 2, "ETCData": 5}, {"ETCType": 4, "ETCData": 1}]})",
         [this] { SetStage(5, 5); }, [this] { SetStage(6, 5); }},
        {"kind 4 needs the current stage at its value, popups or not", Wait(4, 5),
         [this] {
             SetStage(6, 4);
             layer->SetPopupChecker(PopupCheckerSlot::Help, true);
         },
         [this] { SetStage(6, 5); }},
        {"kind 6 also needs no popup", Wait(6, 5),
         [this] {
             SetStage(6, 5);
             layer->SetPopupChecker(PopupCheckerSlot::Help, true);
         },
         [this] { layer->SetPopupChecker(PopupCheckerSlot::Help, false); }},
        {"kind 1 needs the one-level tap price in gold", Wait(1, 0),
         [this] { gd().SetMoneyData(gd().getClickUpgradePrice(1) - Number(1)); },
         [this] { gd().SetMoneyData(gd().getClickUpgradePrice(1)); }},
        {"kind 3 needs a full storage", Wait(3, 0),
         [this] { gd().SetMoneyData(gd().getMoneyCapacity(0) - Number(1)); },
         [this] { gd().SetMoneyData(gd().getMoneyCapacity(0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        account->stage_lv = account->progress_stage = 1;
        Start(Script({c.wait, Hold(), kFinal}));
        ASSERT_NE(tutorial, nullptr);
        layer->CloseCommonPopup();  // the notice is a popup too
        EXPECT_FALSE(Blocked()) << "free play";
        c.shortOf();
        Frames(3);
        EXPECT_EQ(tutorial->currentStep, 0);
        c.meet();
        Frames(1);
        EXPECT_EQ(tutorial->currentStep, 1);
        layer->SetPopupChecker(PopupCheckerSlot::Help, false);
    }
}

TEST_F(TutorialTest, TheBossWaitAdvancesOneStepAfterATimeoutAndTwoAfterAWin) {
    // A timeout the battle reported (progress 4): one step on, never two,
    // even with the bosses killed, and back to the stage below.
    Start(Script({Wait(5, 1), Hold(), Hold(), kFinal}));
    ASSERT_NE(tutorial, nullptr);
    SetStage(5, 5);
    Frames(1);
    account->boss_kill += 3;
    account->tutorial_progress = Tutorial::kProgressBossLost;
    Frames(1);
    EXPECT_EQ(tutorial->currentStep, 1);
    EXPECT_EQ(account->tutorial_progress, Tutorial::kProgressBossLostSeen);
    EXPECT_EQ(gd().getCurrentStage()->lv, 4);
    Frames(3);
    EXPECT_EQ(tutorial->currentStep, 1);

    // A kill: the boss-lost step is skipped.
    Start(Script({Wait(5, 1), Hold(), Hold(), kFinal}), 3);
    ASSERT_NE(tutorial, nullptr);
    Frames(2);
    EXPECT_EQ(tutorial->currentStep, 0);
    account->boss_kill += 1;
    Frames(1);
    EXPECT_EQ(tutorial->currentStep, 2);
    EXPECT_EQ(account->tutorial_progress, Tutorial::kProgressBossFight);
}

// ---- action steps ----

TEST_F(TutorialTest, AnActionStepShowsItsEventsInTurnAndTheFinalStepEndsTheTutorial) {
    Start(Script({Action({Event(9, 0, "Touchable_Menu", "Pos_Indicate_Menu", true),
                          Event(0, 0, "Touchable_MoveStage", "Pos_Indicate_MoveStage")}),
                  Action({Event(0, 0, "Touchable_BossExplain")}), kFinal}));
    ASSERT_NE(tutorial, nullptr);
    // The first frame: the event's panel, its pointer effect, the blocker,
    // its text box animation; kind 9 gives the menu back.
    EXPECT_EQ(ShownPanels(), std::vector<int>({11}));
    EXPECT_EQ(Effects(tutorial->indicators[11]), std::vector<int>({993}));
    EXPECT_TRUE(Blocked());
    EXPECT_TRUE(eng::LayoutAnimator::isPlaying(tutorial->widget, "Touchable_Menu"));
    EXPECT_TRUE(layer->getMainMenu()->isEnabled());
    ConfirmNotice();

    // The touch opens the menu; the panels change on the next frame.
    ASSERT_TRUE(eng::TapWidget(tutorial->panels[Tutorial::Menu]));
    EXPECT_EQ(tutorial->currentEvent, 1);
    EXPECT_EQ(ShownPanels(), std::vector<int>({11}));
    Frames(1);
    EXPECT_TRUE(layer->getMainMenu()->isSlidOpen());
    EXPECT_TRUE(Effects(tutorial->indicators[11]).empty());
    EXPECT_EQ(ShownPanels(), std::vector<int>({2}));
    EXPECT_EQ(Effects(tutorial->indicators[2]), std::vector<int>({993}));
    EXPECT_FALSE(eng::LayoutAnimator::isPlaying(tutorial->widget, "Touchable_MoveStage"));

    // The last event ends: all panels hide, then the next step starts.
    tutorial->currentEvent = 2;
    Frames(1);
    EXPECT_TRUE(ShownPanels().empty());
    EXPECT_TRUE(Effects(tutorial->indicators[2]).empty());
    EXPECT_EQ(tutorial->currentStep, 1);
    Frames(1);
    EXPECT_EQ(ShownPanels(), std::vector<int>({6}));
    ASSERT_TRUE(eng::TapWidget(tutorial->panels[Tutorial::BossExplain]));
    EXPECT_EQ(account->tutorial_progress, Tutorial::kProgressBossFight);
    EXPECT_FALSE(tutorial->panels[Tutorial::BossExplain]->isBright()) << "a second touch is inert";
    ClearQueue();
    Frames(1);  // the panels hide
    Frames(1);  // the final step
    EXPECT_EQ(layer->getTutorial(), nullptr);
    EXPECT_EQ(account->tutorial_progress, BattleUILayer::kTutorialDone);
    EXPECT_EQ(Ints(ServerAction::Tutorial_Progress), std::vector<int>({100}));
    EXPECT_EQ(layer->getPendingAction(), ServerAction::Tutorial_Progress);
    EXPECT_NE(layer->getWaitOverlay(), nullptr);
    Frames(3);
}

TEST_F(TutorialTest, AProgressStepReportsAndGoesOn) {
    Start(Script({Wait(2, 1), R"({"type": 4, "TutoProc": 50})", Hold(), kFinal}));
    ASSERT_NE(tutorial, nullptr);
    SetStage(2, 1);
    Frames(1);
    EXPECT_EQ(tutorial->currentStep, 1);
    EXPECT_TRUE(Ints(ServerAction::Tutorial_Progress).empty());
    Frames(1);
    EXPECT_EQ(Ints(ServerAction::Tutorial_Progress), std::vector<int>({100}));
    EXPECT_EQ(tutorial->currentStep, 2);
    EXPECT_NE(account->tutorial_progress, BattleUILayer::kTutorialDone);
    Frames(1);
    EXPECT_EQ(ShownPanels(), std::vector<int>({11}));
}

TEST_F(TutorialTest, TheCounterKindsMoveOnAtTheirTargetAndKindFiveEndsItsStepAtOnce) {
    // Kills with the screen free, the tap level, the stage.
    Start(Script({Action({Event(1, 2, "Touchable_Monster"), Event(2, 1, "Touchable_TouchLevelUP"),
                          Event(4, 3, "Touchable_MoveStage")}),
                  Hold(), kFinal}));
    ASSERT_NE(tutorial, nullptr);
    EXPECT_FALSE(Blocked());
    gd().MonsterKill(gd().getCurrentStage(), Number(1));
    Frames(2);
    EXPECT_EQ(tutorial->currentEvent, 0);
    gd().MonsterKill(gd().getCurrentStage(), Number(1));
    Frames(2);
    EXPECT_EQ(tutorial->currentEvent, 1);
    EXPECT_TRUE(Blocked());
    account->click_lv += 1;
    Frames(2);
    EXPECT_EQ(tutorial->currentEvent, 2);
    SetStage(3, 3);
    Frames(2);
    EXPECT_EQ(tutorial->currentStep, 1);

    // A mastery level of hero 1 ends the step before its second event.
    fixture::AddHero(gd(), 1, 11, 1, 1, 1);
    Start(Script({Action({Event(5, 1, "Touchable_TrainLevelUP"), Event(0, 0, "Touchable_Menu")}),
                  Hold(), kFinal}));
    ASSERT_NE(tutorial, nullptr);
    Resource::Mastery* first = Tutorial::FirstMasteryOfHero1();
    ASSERT_NE(first, nullptr);
    first->lv += 1;
    Frames(1);
    EXPECT_EQ(tutorial->currentStep, 1);
    EXPECT_EQ(ShownPanels(), std::vector<int>({10})) << "until the next step hides them";
}

// ---- the panels press the real buttons ----

TEST_F(TutorialTest, TheTapPanelUpgradesOnlyWithTheGoldAndRestsForAFifthOfASecond) {
    Start(Script({Action({Event(2, 1, "Touchable_TouchLevelUP")}), Hold(), kFinal}));
    ASSERT_NE(tutorial, nullptr);
    ConfirmNotice();
    eng::Widget* panel = tutorial->panels[Tutorial::TouchLevelUp];
    gd().SetMoneyData(gd().getClickUpgradePrice(1) - Number(1));
    Frames(1);
    ASSERT_TRUE(eng::TapWidget(panel));
    EXPECT_EQ(gd().getClickLevel(), 1);
    EXPECT_EQ(Queued(ServerAction::Upgrade_Touch_Lv), 0);
    EXPECT_TRUE(panel->isBright());

    gd().SetMoneyData(Number(1000000));
    Frames(1);
    ASSERT_TRUE(eng::TapWidget(panel));
    EXPECT_EQ(gd().getClickLevel(), 2);
    EXPECT_EQ(Queued(ServerAction::Upgrade_Touch_Lv), 1);
    EXPECT_FALSE(panel->isBright());
    EXPECT_TRUE(eng::TapWidget(panel));
    EXPECT_EQ(gd().getClickLevel(), 2) << "a second touch within 0.2 s";
    EXPECT_EQ(tutorial->currentEvent, 0) << "the level is counted on the next frame";
    Frames(1);
    EXPECT_EQ(tutorial->currentEvent, 1);
    Frames(7);
    EXPECT_TRUE(panel->isBright());
}

TEST_F(TutorialTest, TheStoragePanelsPressThePopupOnlyWhenThePressCanHappen) {
    const std::string script = Script({Action({Event(0, 0, "Touchable_GoldBoxExpand"),
                                               Event(0, 0, "Touchable_GoldBoxExpandPopup_Expand"),
                                               Event(0, 0, "Touchable_GoldBoxExpandPopup_Exit")}),
                                       Hold(), kFinal});
    Start(script);
    ASSERT_NE(tutorial, nullptr);
    ConfirmNotice();
    gd().SetMoneyData(gd().getMoneyCapacity(0));
    ASSERT_TRUE(eng::TapWidget(tutorial->panels[Tutorial::GoldBoxExpand]));
    EXPECT_EQ(tutorial->currentEvent, 1);
    EXPECT_EQ(layer->getRegistryPopup(PopupType::Money), nullptr) << "pressed 0.1 s later";
    Frames(1);
    // Within the 0.1 s the popup is not there: the next panel does nothing.
    ASSERT_TRUE(eng::TapWidget(tutorial->panels[Tutorial::GoldBoxExpandPopupExpand]));
    EXPECT_EQ(tutorial->currentEvent, 1);
    Frames(3);
    auto* popup =
        dynamic_cast<BattleUILayer::PopupMoney*>(layer->getRegistryPopup(PopupType::Money));
    ASSERT_NE(popup, nullptr);
    Frames(10);

    // A dim upgrade button (gold short) stays inert.
    gd().SetMoneyData(Number(0));
    Frames(1);
    ASSERT_TRUE(eng::TapWidget(tutorial->panels[Tutorial::GoldBoxExpandPopupExpand]));
    EXPECT_EQ(account->money_lv, 1);
    EXPECT_EQ(tutorial->currentEvent, 1);
    // With the gold it raises the storage once.
    gd().SetMoneyData(gd().getMoneyCapacity(0));
    Frames(1);
    ASSERT_TRUE(eng::TapWidget(tutorial->panels[Tutorial::GoldBoxExpandPopupExpand]));
    EXPECT_EQ(account->money_lv, 2);
    EXPECT_EQ(tutorial->currentEvent, 2);
    Frames(1);
    ASSERT_TRUE(eng::TapWidget(tutorial->panels[Tutorial::GoldBoxExpandPopupExit]));
    EXPECT_EQ(tutorial->currentEvent, 3);
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::Money));
    Frames(15);
    EXPECT_EQ(layer->getRegistryPopup(PopupType::Money), nullptr);

    // At storage level 2 the expand panel does nothing.
    Start(script);
    ASSERT_NE(tutorial, nullptr);
    ConfirmNotice();
    account->money_lv = 2;
    gd().SetMoneyData(gd().getMoneyCapacity(0));
    ASSERT_TRUE(eng::TapWidget(tutorial->panels[Tutorial::GoldBoxExpand]));
    Frames(15);
    ASSERT_NE(layer->getRegistryPopup(PopupType::Money), nullptr);
    ASSERT_TRUE(eng::TapWidget(tutorial->panels[Tutorial::GoldBoxExpandPopupExpand]));
    EXPECT_EQ(account->money_lv, 2);
    EXPECT_EQ(tutorial->currentEvent, 1);
}

TEST_F(TutorialTest, TheHeroPanelSlidesInFromTheTutorialPointInHalfASecond) {
    Start(Script({Action({Event(8, 0, "Touchable_HeroArrange")}), Hold(), kFinal}));
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(account->tutorial_progress, Tutorial::kProgressHeroPanel);
    eng::Widget* heroes = layer->mainCharacter->widget;
    const eng::Vec2 from = doc().getDataPointValue(DataTable::Position, "Tutorial_Hero_Pos");
    const eng::Vec2 to = doc().getDataPointValue(DataTable::Position, "Tutorial_Hero_Ori_Pos");
    ASSERT_NE(from.y, to.y);
    EXPECT_TRUE(heroes->isEnabled());
    EXPECT_LT(heroes->getPosition().y, to.y);
    Frames(1);
    EXPECT_EQ(tutorial->currentEvent, 1) << "kind 8 ends on the next frame";
    Frames(7);
    EXPECT_LT(heroes->getPosition().y, to.y);
    Frames(10);
    EXPECT_FLOAT_EQ(heroes->getPosition().x, to.x);
    EXPECT_FLOAT_EQ(heroes->getPosition().y, to.y);
}

TEST_F(TutorialTest, TheArrangePanelsPlaceTheFirstReserveHeroThroughTheDialog) {
    const std::string script =
        Script({Action({Event(8, 0, "Touchable_HeroArrange"), Event(0, 0, "Touchable_HeroArrange"),
                        Event(0, 0, "Touchable_HeroArrange_Confirm")}),
                Hold(), kFinal});
    // No reserve hero: no row to press, the event waits.
    Start(script);
    ASSERT_NE(tutorial, nullptr);
    ConfirmNotice();
    ASSERT_EQ(ShownPanels(), std::vector<int>({8}));
    ASSERT_TRUE(eng::TapWidget(tutorial->panels[Tutorial::HeroArrange]));
    EXPECT_EQ(layer->getCommonPopup(), nullptr);
    EXPECT_EQ(tutorial->currentEvent, 1);
    EXPECT_TRUE(tutorial->panels[Tutorial::HeroArrange]->isBright());

    Resource::Character* reserve = fixture::AddHero(gd(), 2, 12, 1, 0, 0);
    Start(script);
    ASSERT_NE(tutorial, nullptr);
    ConfirmNotice();  // the rows are built meanwhile
    ASSERT_TRUE(eng::TapWidget(tutorial->panels[Tutorial::HeroArrange]));
    EXPECT_EQ(DialogText(layer->getCommonPopup()), "Place this hero in the slot?");
    EXPECT_EQ(tutorial->currentEvent, 2);
    EXPECT_FALSE(tutorial->panels[Tutorial::HeroArrange]->isBright());
    Frames(1);
    ASSERT_EQ(ShownPanels(), std::vector<int>({9}));
    ASSERT_TRUE(eng::TapWidget(tutorial->panels[Tutorial::HeroArrangeConfirm]));
    EXPECT_EQ(gd().getRCharacterDataWSlot(1), reserve);
    EXPECT_EQ(layer->getCommonPopup(), nullptr);
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::Common));
    EXPECT_EQ(tutorial->currentEvent, 3);
    EXPECT_EQ(Queued(ServerAction::Change_Character_Place), 1);
}

TEST_F(TutorialTest, WithoutAHeroInSlotOneOrItsMasteriesTheMasteryStepsNeverComplete) {
    for (bool hero : {false, true}) {
        SCOPED_TRACE(hero ? "a hero in slot 1 without masteries" : "no hero in slot 1");
        Resource::Character* placed = hero ? fixture::AddHero(gd(), 1, 11, 1, 1, 1) : nullptr;
        // The battle links the masteries as it starts: they go after.
        auto strip = [placed] {
            if (placed != nullptr) {
                placed->masteries.clear();
            }
        };
        Start(Script({Wait(7, 0), Hold(), kFinal}));
        ASSERT_NE(tutorial, nullptr);
        strip();
        EXPECT_EQ(gd().getRCharacterDataWSlot(1), placed);
        layer->CloseCommonPopup();
        gd().SetMoneyData(Number(1000000));
        Frames(5);
        EXPECT_EQ(tutorial->currentStep, 0);
        EXPECT_EQ(Tutorial::FirstMasteryOfHero1(), nullptr);

        Start(Script({Action({Event(5, 1, "Touchable_TrainLevelUP")}), Hold(), kFinal}));
        ASSERT_NE(tutorial, nullptr);
        strip();
        ConfirmNotice();
        gd().SetMoneyData(Number(1000000));
        ASSERT_TRUE(eng::TapWidget(tutorial->panels[Tutorial::TrainLevelUp]));
        Frames(5);
        EXPECT_EQ(tutorial->currentStep, 0);
        EXPECT_EQ(tutorial->currentEvent, 0);
        EXPECT_EQ(Queued(ServerAction::Upgrade_Mastery_Lv), 0);
    }
}

// ---- a script that cannot be played ----

TEST_F(TutorialTest, ABrokenScriptEndsTheTutorialOnThisDeviceOnly) {
    struct Case {
        std::string what;
        std::string script;
        int frames;
    };
    const Case cases[] = {
        {"no tutorial array", R"({"steps": []})", 1},
        {"a wait step without events", Script({R"({"type": 1})", kFinal}), 1},
        {"a script that runs past its end", Script({Wait(5, 0)}), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::LogCapture log;
        Start(c.script);
        Frames(c.frames);
        EXPECT_EQ(layer->getTutorial(), nullptr);
        EXPECT_EQ(account->tutorial_progress, BattleUILayer::kTutorialDone);
        EXPECT_TRUE(layer->getMainMenu()->isEnabled());
        EXPECT_TRUE(layer->mainCharacter->isEnabled());
        EXPECT_TRUE(Ints(ServerAction::Tutorial_Progress).empty()) << "nothing sent";
        bool said = false;
        for (const std::string& line : log.lines()) {
            said = said || line.find("the tutorial ends on this device") != std::string::npos;
        }
        EXPECT_TRUE(said);
    }
}

// ---- the back key ----

TEST_F(TutorialTest, TheBackKeyAsksAboutTheUnfinishedGuideUntilTheTutorialEnds) {
    Start(Script({Action({Event(9, 0, "Touchable_Menu")}), kFinal}), 2);
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(DialogText(layer->getCommonPopup()),
              "Welcome! Tap the monster to attack it and follow the guide.");
    ConfirmNotice();
    eng::InputDispatcher::Instance().backKey();
    EXPECT_EQ(DialogText(layer->getExitPopup()),
              "The guide is not finished yet. Leave the game anyway?");
    eng::InputDispatcher::Instance().backKey();  // closes it again
    EXPECT_EQ(layer->getExitPopup(), nullptr);
    Frames(15);

    ASSERT_TRUE(eng::TapWidget(tutorial->panels[Tutorial::Menu]));
    Frames(3);
    ASSERT_EQ(layer->getTutorial(), nullptr);
    ClearQueue();
    layer->ServerWait(false, ServerAction::Tutorial_Progress, nullptr, 0);
    // After the end the back key closes things again: the open menu first.
    layer->OpenMenu();
    Frames(15);
    ASSERT_TRUE(layer->getMainMenu()->isSlidOpen());
    eng::InputDispatcher::Instance().backKey();
    EXPECT_EQ(layer->getExitPopup(), nullptr);
    Frames(15);
    EXPECT_FALSE(layer->getMainMenu()->isSlidOpen());
    eng::InputDispatcher::Instance().backKey();
    EXPECT_EQ(DialogText(layer->getExitPopup()), "Leave the game?");
}

}  // namespace
