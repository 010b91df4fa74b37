// The runner's "tutorial" step: past the title into the battle (a first run
// watches the prologue), then the first-play tutorial played as a player
// would: OK on its notice, then each frame a tap on the first shown panel of
// the overlay that takes touches, or on the monster while none is shown (free
// play, which also wins the tutorial's boss). It prints each step as the
// tutorial enters it and the end; the server's answer to the final report is
// the session's request line. An account whose tutorial is done passes at
// once; the session plays this step first whenever the account's tutorial is
// unfinished.
#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hero_panels.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/tutorial.h"
#include "core/game_data.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "play/battle_scene.h"
#include "tools/runner_steps.h"
#include "ui/common_popups.h"

namespace runner {
namespace {

using Tutorial = BattleUILayer::TutorialRoot;

// Frames a popup is left to open before its button is tapped.
constexpr uint64_t kConfirmFrames = 15;
// Frames before a popup still open after its button's tap is tapped again.
constexpr uint64_t kRetryFrames = 30;
// A finger of its own for the taps on the panels (the monster's: kTapFinger).
constexpr int kPanelFinger = 4;
// The menu's slide button.
constexpr const char* kSlideButton = "CheckBox_Slide_Menu";

class TutorialStep : public Step {
public:
    Progress Poll(StepSession& session) override;
    // While only the final report's answer is awaited.
    bool Idle() const override { return awaiting_; }

private:
    // The notice, then the panels or the monster; popups the battle opens by
    // itself are answered as the battle step answers them.
    void Play(StepSession& session, BattleUILayer* layer, Tutorial* tutorial);
    void ReportStep(StepSession& session, const Tutorial* tutorial);
    bool AnswerPopups(StepSession& session, eng::Scene* scene);

    bool watchingPrologue_ = false;
    bool started_ = false;
    bool ending_ = false;
    bool awaiting_ = false;
    int reported_ = -1;  // the last step index reported
    int lastType_ = 0;
    const UIPopupCommon* notice_ = nullptr;  // compared only
    uint64_t noticeFrame_ = 0;
    bool noticeConfirmed_ = false;
    const eng::Widget* lastPanel_ = nullptr;  // the panel last tapped (compared only)
    int lastPanelEvent_ = -1;
    int lastPanelStep_ = -1;
    const eng::Widget* popup_ = nullptr;  // a battle popup being answered (compared only)
    uint64_t popupFrame_ = 0;
    uint64_t popupTapFrame_ = 0;
    eng::Vec2 monsterPoint_;
    int taps_ = 0;
    uint64_t menuTapFrame_ = 0;
};

Step::Progress TutorialStep::Poll(StepSession& session) {
    Document* doc = Document::doc;
    eng::Director& director = eng::Director::Instance();
    if (doc == nullptr) {
        return Progress::kRunning;
    }
    if (!started_) {
        BattleScene* battle = doc->getBattleScene();
        if (!ReachedBattle(session, "tutorial", &watchingPrologue_) || battle->uiLayer == nullptr) {
            return Progress::kRunning;
        }
        started_ = true;
        monsterPoint_ = doc->getDataPointValue(DataTable::Position, "Battle_Monster");
        if (battle->uiLayer->getTutorial() == nullptr) {
            session.Line("tutorial: already finished");
            return Progress::kDone;
        }
        session.Line("tutorial: started");
    }
    BattleScene* battle = doc->getBattleScene();
    if (battle == nullptr || battle->uiLayer == nullptr) {
        session.Line("tutorial: the battle scene is gone");
        return Progress::kFailed;
    }
    BattleUILayer* layer = battle->uiLayer;
    Tutorial* tutorial = layer->getTutorial();
    if (tutorial == nullptr) {
        if (!ending_) {
            ending_ = true;
            if (lastType_ != Tutorial::Final) {
                session.Line("tutorial: ended before its final step");
                return Progress::kFailed;
            }
        }
        awaiting_ = AnswerPending(layer) || RequestsOutstanding();
        if (awaiting_) {
            return Progress::kRunning;
        }
        // The last panel opened the menu; a player slides it shut again to
        // get back to the battle.
        BattleUILayer::MainMenu* menu = layer->getMainMenu();
        if (menu != nullptr && menu->isSlidOpen()) {
            const uint64_t frame = director.getFrameCount();
            eng::Widget* slide = FindShown(layer->getRootWidget(), kSlideButton);
            if (slide != nullptr && frame >= menuTapFrame_ + kSlideFrames) {
                menuTapFrame_ = frame;
                session.Line(std::string("player: taps ") + kSlideButton);
                eng::TapWidget(slide);
            }
            return Progress::kRunning;
        }
        if (menuTapFrame_ != 0 && director.getFrameCount() < menuTapFrame_ + kSlideFrames) {
            return Progress::kRunning;  // the slide ends
        }
        const Resource::Account* account = GameData::getInstance()->resourceData.account.get();
        auto onOff = [](const UIRoot* part) {
            return part != nullptr && part->isEnabled() ? "on" : "off";
        };
        session.Line(
            "tutorial: finished after " + std::to_string(taps_) + " taps, tutorial progress " +
            std::to_string(account != nullptr ? account->tutorial_progress : -1) + ", the menu " +
            onOff(menu) + ", the hero panel " + onOff(layer->mainCharacter));
        return Progress::kDone;
    }
    ReportStep(session, tutorial);
    if (!AnswerPopups(session, battle)) {
        return Progress::kFailed;
    }
    Play(session, layer, tutorial);
    return Progress::kRunning;
}

void TutorialStep::ReportStep(StepSession& session, const Tutorial* tutorial) {
    const int index = tutorial->currentStep;
    if (index == reported_ || index < 0 || index >= static_cast<int>(tutorial->steps.size())) {
        return;
    }
    reported_ = index;
    const Tutorial::TutorialDialog* step = tutorial->steps[index];
    lastType_ = step->type;
    const int kind = !step->Event.empty() ? step->Event.front()->ETCType : 0;
    session.Line("tutorial: step " + std::to_string(index) + ", type " +
                 std::to_string(step->type) + ", kind " + std::to_string(kind));
}

void TutorialStep::Play(StepSession& session, BattleUILayer* layer, Tutorial* tutorial) {
    const uint64_t frame = eng::Director::Instance().getFrameCount();
    // The notice first, once it has opened.
    const UIPopupCommon* dialog = layer->getCommonPopup();
    const std::string noticeText = Document::getInstance()->getDataDialogString("PreTutoMessage");
    if (!noticeConfirmed_ && dialog != nullptr && dialog->content != nullptr &&
        dialog->content->getString() == noticeText) {
        if (dialog != notice_) {
            notice_ = dialog;
            noticeFrame_ = frame;
            session.Line("tutorial: dialog \"" + noticeText + "\"");
        }
        if (frame >= noticeFrame_ + kConfirmFrames && dialog->okButton != nullptr) {
            session.Line("player: confirms with Btn_Ok");
            eng::TapWidget(dialog->okButton);
            noticeConfirmed_ = true;
        }
        return;
    }
    // An advance shows on the next frame: the panels of the event are
    // tapped only while they are the ones shown.
    const bool settled = tutorial->shownStep == tutorial->currentStep &&
                         tutorial->shownEvent == tutorial->currentEvent;
    for (eng::Widget* panel : tutorial->panels) {
        if (!settled || panel == nullptr || !panel->isShownInTree() || !panel->isTouchEnabled()) {
            continue;
        }
        if (panel != lastPanel_ || tutorial->currentEvent != lastPanelEvent_ ||
            tutorial->currentStep != lastPanelStep_) {
            lastPanel_ = panel;
            lastPanelEvent_ = tutorial->currentEvent;
            lastPanelStep_ = tutorial->currentStep;
            session.Line("player: taps " + panel->getName());
        }
        eng::TapWidget(panel, kPanelFinger);
        ++taps_;
        return;
    }
    eng::InputDispatcher::Instance().tap(monsterPoint_, kTapFinger);
    ++taps_;
}

bool TutorialStep::AnswerPopups(StepSession& session, eng::Scene* scene) {
    std::vector<eng::Widget*> popups;
    FindPopups(scene, &popups);
    const uint64_t frame = eng::Director::Instance().getFrameCount();
    for (eng::Widget* popup : popups) {
        const std::string& layout = popup->getName();
        // The common dialog and the storage popup are the tutorial's (its
        // notice, what its panels open and answer); banners go by themselves.
        if (layout == "Common_Popup" || layout == "Popup_Money" || layout == "AlarmMessage" ||
            layout == "AlarmMessage_Link") {
            continue;
        }
        const char* button = BattlePopupButton(layout);
        if (button == nullptr) {
            session.Line("tutorial: a popup nobody expects over the battle: " + layout);
            return false;
        }
        if (popup != popup_) {
            popup_ = popup;
            popupFrame_ = frame;
            popupTapFrame_ = 0;
            session.Line("popup: " + layout);
        }
        eng::Widget* shown = FindShown(popup, button);
        // The overlay's blocker may take the tap: tried again a second later.
        if (frame >= popupFrame_ + kConfirmFrames && shown != nullptr &&
            (popupTapFrame_ == 0 || frame >= popupTapFrame_ + kRetryFrames)) {
            popupTapFrame_ = frame;
            session.Line(std::string("player: confirms with ") + button);
            eng::TapWidget(shown);
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<Step> MakeTutorialStep() {
    return std::make_unique<TutorialStep>();
}

}  // namespace runner
