// The first-play tutorial against the in-process stand-in server: a new
// account of the server's seed comes through the title and the prologue into
// the battle and plays the packaged script to its end, as a person at the
// screen would, frame by frame: OK on the notice, then a tap on the first
// shown panel of the overlay, or on the monster while none is shown. Once
// the tutorial's boss is beaten, once its timer runs out.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/network.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hero_panels.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/tutorial.h"
#include "core/game_data.h"
#include "engine/input.h"
#include "play/battle_scene.h"
#include "server/json_fields.h"
#include "support/loopback_fixture.h"
#include "ui/common_popups.h"

namespace {

using Tutorial = BattleUILayer::TutorialRoot;

// The packaged script's boss fight and the step only a lost fight plays.
constexpr int kBossStep = 13;
constexpr int kBossLostStep = 14;
constexpr int kFinalStep = 19;

class TutorialLoopbackTest : public loopbacktest::LoopbackTest {
protected:
    void SetUp() override {
        loopbacktest::LoopbackTest::SetUp();
        AppDelegate::RegisterScenes();  // the prologue too
    }
    void TearDown() override {
        ExpectNoMissingChildToasts();
        loopbacktest::LoopbackTest::TearDown();
    }

    // The first shown widget of that name under the node, or null.
    static eng::Widget* FindShown(eng::Node* node, const std::string& name) {
        for (eng::Node* child : node->getChildren()) {
            auto* widget = dynamic_cast<eng::Widget*>(child);
            if (widget != nullptr && !widget->isShownInTree()) {
                continue;
            }
            if (widget != nullptr && widget->getName() == name) {
                return widget;
            }
            if (eng::Widget* found = FindShown(child, name)) {
                return found;
            }
        }
        return nullptr;
    }
    // What a goblin gave, taken as a player takes it (the goblin gauge fills
    // with the taps).
    void AnswerGoblin(BattleUILayer* layer, int frame) {
        eng::Widget* reward = FindShown(layer->getRootWidget(), "Popup_Goblin_Reward");
        eng::Widget* confirm = reward != nullptr ? FindShown(reward, "Btn_Confirm") : nullptr;
        if (confirm != nullptr && frame % 30 == 0) {
            eng::TapWidget(confirm);
        }
    }

    // Plays the tutorial to its end; the step indexes entered, in order.
    std::vector<int> Play(bool loseTheBoss) {
        std::vector<int> entered;
        const eng::Vec2 monster = doc().getDataPointValue(DataTable::Position, "Battle_Monster");
        int noticeFrames = 0;
        bool confirmed = false;
        for (int frame = 0; frame < kFrameLimit; ++frame) {
            Frames(1);
            BattleUILayer* layer = BattleLayer();
            Tutorial* tutorial = layer != nullptr ? layer->getTutorial() : nullptr;
            if (tutorial == nullptr) {
                break;
            }
            if (entered.empty() || entered.back() != tutorial->currentStep) {
                entered.push_back(tutorial->currentStep);
            }
            AnswerGoblin(layer, frame);
            // The notice first: OK once it has opened (again while the
            // scene's transition still takes the touches).
            UIPopupCommon* notice = layer->getCommonPopup();
            if (!confirmed) {
                if (notice == nullptr) {
                    confirmed = true;
                } else if (++noticeFrames % 15 == 0) {
                    eng::TapWidget(notice->okButton);
                }
                continue;
            }
            eng::Widget* shown = nullptr;
            for (eng::Widget* panel : tutorial->panels) {
                if (shown == nullptr && panel != nullptr && panel->isShownInTree() &&
                    panel->isTouchEnabled()) {
                    shown = panel;
                }
            }
            if (shown != nullptr) {
                eng::TapWidget(shown);
            } else if (!(loseTheBoss && tutorial->currentStep == kBossStep)) {
                eng::InputDispatcher::Instance().tap(monster, 1);
            }
        }
        return entered;
    }

    void PlaysToTheEnd(bool loseTheBoss) {
        SetUpReturningPlayer(0);
        StartTitle();
        ASSERT_TRUE(Run([this] { return BattleLayer() != nullptr; }, 60000));
        ASSERT_NE(BattleLayer()->getTutorial(), nullptr);
        EXPECT_EQ(GameData::getInstance()->getRCharacterDataWSlot(1), nullptr)
            << "every hero of a new account is in reserve";

        const std::vector<int> entered = Play(loseTheBoss);
        BattleUILayer* layer = BattleLayer();
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->getTutorial(), nullptr) << "the tutorial did not end";
        ASSERT_FALSE(entered.empty());
        EXPECT_EQ(entered.back(), kFinalStep);
        for (size_t i = 1; i < entered.size(); ++i) {
            EXPECT_GT(entered[i], entered[i - 1]) << "steps in script order";
        }
        const bool lostStepPlayed =
            std::find(entered.begin(), entered.end(), kBossLostStep) != entered.end();
        EXPECT_EQ(lostStepPlayed, loseTheBoss);

        ASSERT_TRUE(Run([layer] {
            return layer->getPendingAction() == BattleUILayer::kNoPendingAction &&
                   Network::getInstance()->isReady() && Network::getInstance()->getQueue().empty();
        }));
        rapidjson::Document account = ServerAccount();
        ASSERT_TRUE(account.IsObject() && account.HasMember("user"));
        EXPECT_EQ(bwserver::GetInt(account["user"], "tutorial_progress"),
                  BattleUILayer::kTutorialDone);
        EXPECT_TRUE(GameData::getInstance()->isTotorialEnd());
        EXPECT_NE(GameData::getInstance()->getRCharacterDataWSlot(1), nullptr)
            << "the reserve hero was placed";
        EXPECT_TRUE(layer->getMainMenu()->isEnabled());

        // The back key acts normally: the menu the last panel opened slides
        // shut (the hero panel comes back with the rest of the HUD), then
        // the plain exit dialog.
        Frames(20);
        ASSERT_TRUE(layer->getMainMenu()->isSlidOpen());
        eng::InputDispatcher::Instance().backKey();
        Frames(20);
        EXPECT_FALSE(layer->getMainMenu()->isSlidOpen());
        EXPECT_TRUE(layer->mainCharacter->isEnabled());
        eng::InputDispatcher::Instance().backKey();
        ASSERT_NE(layer->getExitPopup(), nullptr);
        EXPECT_EQ(layer->getExitPopup()->content->getString(), "Leave the game?");
    }

    static constexpr int kFrameLimit = 30 * 60 * 4;
};

TEST_F(TutorialLoopbackTest, ANewAccountPlaysTheScriptToItsEndBeatingTheBoss) {
    PlaysToTheEnd(false);
}

TEST_F(TutorialLoopbackTest, ANewAccountPlaysTheScriptToItsEndAfterLosingTheBoss) {
    PlaysToTheEnd(true);
}

}  // namespace
