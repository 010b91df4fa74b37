// The world stage's popups: the popup base, the hero skill popup, the pause
// popup and the win and lose results.
#include <string>

#include "app/document.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "engine/layout_animation.h"
#include "play/animation_object.h"
#include "play/world_scene.h"
#include "play/world_ui_layer.h"
#include "ui/ui_helper.h"

namespace {

UIHelper& Helper() {
    return *UIHelper::getInstance();
}

Document& Doc() {
    return *Document::getInstance();
}

std::string UiText(const std::string& key) {
    return Doc().getDataUiString(key);
}

// "<Stone> X 1".
std::string OneStoneText() {
    return FormatChecked("StoneCount", "%s X 1", {Doc().getDataDialogString("Stone")});
}

// Binds a button's touch to a handler with its button number.
template <class Part>
void Bind(eng::Button* button, Part* part, int number) {
    // A layout without the button simply leaves nothing bound. The listener keeps a raw pointer to
    // the popup part, so the part must live as long as the button can still send touches.
    if (button != nullptr) {
        button->addTouchEventListener(
            [part, number](eng::Widget* sender, eng::TouchEventType event) {
                part->ButtonCallback(sender, event, number);
            });
    }
}

}  // namespace

// ---- WorldPopupRoot ----

void WorldUILayer::WorldPopupRoot::Init(WorldUILayer* layer, const std::string& layout) {
    // Set ahead of the base Init, so worldLayer already holds this popup's layer while the base
    // part is being built.
    worldLayer = layer;
    UIPopupRoot::Init(layer, nullptr, Helper().getUIFileName(layout, true));
}

// Leaves the layer's registry first, while the popup is still whole, and only then lets the base
// tear it down. With worldLayer null afterwards, a second Clear does not call ForgetPopup again,
// and the handlers that check worldLayer do nothing.
void WorldUILayer::WorldPopupRoot::Clear() {
    if (worldLayer != nullptr) {
        worldLayer->ForgetPopup(this);
    }
    worldLayer = nullptr;
    UIPopupRoot::Clear();
}

// ---- PopupSkill ----

void WorldUILayer::PopupSkill::Init(WorldUILayer* layer, Party* partyMap) {
    worldLayer = layer;
    CommonPopupSkill::Init(layer, partyMap);
}

// Calls UIRoot::Update by name and then the shared skill popup's own Update, which takes the
// number of slots as its argument.
void WorldUILayer::PopupSkill::Update() {
    UIRoot::Update();
    CommonPopupSkill::Update(CommonSkill::kSlotCount);
}

void WorldUILayer::PopupSkill::Clear() {
    // Closed by its own button or by the back key: either way it leaves the
    // registry before it goes.
    if (worldLayer != nullptr) {
        worldLayer->ForgetPopup(this);
    }
    worldLayer = nullptr;
    CommonPopupSkill::Clear();
}

// The popup gives back one reference for each row it still holds. The loop variable is a reference
// to the pointer itself, so setting it to null clears the entry in rows and not a copy.
WorldUILayer::PopupSkill::~PopupSkill() {
    for (SkillList*& row : rows) {
        if (row != nullptr) {
            row->release();
            row = nullptr;
        }
    }
}

// ---- WorldPause ----

void WorldUILayer::WorldPause::Init(WorldUILayer* layer) {
    WorldPopupRoot::Init(layer, "Campaign_Popup_Stop");
    // Without a widget there is no layout to fill, so the buttons stay unbound and no opening
    // action runs.
    if (widget == nullptr) {
        return;
    }
    // Children are searched below the inner panel when the layout has one, otherwise below the
    // root widget. The result popups use the same fallback.
    eng::Widget* body = panel != nullptr ? panel : widget;
    UIHelper& h = Helper();
    resumeButton = h.FindChild<eng::Button>(body, "Btn_Resume");
    exitButton = h.FindChild<eng::Button>(body, "Btn_Exit");
    h.SetChildText(resumeButton, "Txt_Resume", UiText("Resume"));
    h.SetChildText(exitButton, "Txt_GiveUp", UiText("GiveUp"));
    h.SetChildText(body, "Txt_Stop", UiText("Pause"));
    Bind(resumeButton, this, ButtonResume);
    Bind(exitButton, this, ButtonGiveUp);
    // Runs last, so the texts and handlers are in place before the popup starts to move.
    OpenAction(OpenActionType::Bounce);
}

// Puts back the scene state that the layer keeps in savedState, then drops the pause flag and
// closes the popup. The layer is held in a local because Clear sets worldLayer to null; after that
// a further call returns at the check.
void WorldUILayer::WorldPause::Resume() {
    WorldUILayer* layer = worldLayer;
    if (layer == nullptr) {
        return;
    }
    if (WorldScene* scene = layer->getScene()) {
        scene->state = layer->savedState;
    }
    layer->pauseOpen = false;
    layer->ClosePopup(this);
}

void WorldUILayer::WorldPause::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                              int button) {
    WorldUILayer* layer = worldLayer;
    // A touch event that is not a completed tap is ignored, and so is one that arrives after Clear
    // has dropped the layer.
    if (!UIHelper::IsTap(sender, event) || layer == nullptr) {
        return;
    }
    if (button == ButtonResume) {
        Resume();
        return;
    }
    if (button == ButtonGiveUp) {
        // Given up: reported as a failed stage.
        if (WorldScene* scene = layer->getScene()) {
            // The clear flag goes down before the state changes, so the end state is not entered
            // with an earlier win still marked. savedState is not restored on this path, as
            // StateEnd takes its place.
            scene->isClear = false;
            scene->state = WorldScene::StateEnd;
        }
        layer->pauseOpen = false;
        layer->ClosePopup(this);
    }
}

// ---- WorldWinResult ----

void WorldUILayer::WorldWinResult::Init(WorldUILayer* layer, WorldScene* worldScene) {
    scene = worldScene;
    WorldPopupRoot::Init(layer, "Campaign_Result_Win");
    if (widget == nullptr || scene == nullptr) {
        return;
    }
    eng::Widget* body = panel != nullptr ? panel : widget;
    UIHelper& h = Helper();
    GameData* gd = GameData::getInstance();

    buttonPanel = h.FindChild<eng::Widget>(body, "Panel");
    if (buttonPanel != nullptr) {
        // The whole button panel stays off until the kButtonsDelay timer of the WinStart step
        // turns it on, so a tap cannot leave the result before that.
        buttonPanel->setEnabled(false);
        exitButton = h.FindChild<eng::Button>(buttonPanel, "Btn_Exit");
        retryButton = h.FindChild<eng::Button>(buttonPanel, "Btn_Retry");
    }
    h.SetChildText(retryButton, "Txt_Retry", UiText("Retry"));
    h.SetChildText(exitButton, "Txt_StageSelect", UiText("StageSelect"));
    Bind(retryButton, this, ButtonRetry);
    Bind(exitButton, this, ButtonStageSelect);
    h.SetChildText(body, "Txt_GetGold", UiText("GetGold"));
    h.SetChildText(body, "Txt_Reward", UiText("GetReward"));
    noReward = h.FindChild<eng::BitmapText>(body, "Txt_NoReward");
    UIHelper::SetText(noReward, UiText("NoReward"));
    for (int i = 0; i < WorldScene::kGoalCount; ++i) {
        // Layout names count from 1 and the goals array from 0, so i = 0 pairs goals[0] with
        // Pnl_Stage_Goal_List_1. A goal without a record has its panel disabled.
        eng::Widget* goalPanel =
            h.FindChild<eng::Widget>(body, "Pnl_Stage_Goal_List_" + std::to_string(i + 1));
        const Share::WorldStageClear* goal = scene->goals[i];
        if (goal == nullptr) {
            if (goalPanel != nullptr) {
                goalPanel->setEnabled(false);
            }
        } else {
            h.SetChildText(goalPanel, "Txt_Goal_Content", gd->getWorldStageClearExpString(goal));
        }
    }
    goldValue = h.FindChild<eng::BitmapText>(body, "Txt_GetGold_Value");
    for (int i = 0; i < 3; ++i) {
        stars[i] = h.FindChild<eng::CheckBox>(body, "Star_" + std::to_string(i + 1));
        if (stars[i] != nullptr) {
            // All three stars start unselected and disabled. The WinStars step later enables them
            // and selects as many as were earned.
            stars[i]->setSelected(false);
            stars[i]->setEnabled(false);
        }
    }
    particle = h.FindChild<eng::Widget>(body, "WinParticle");
    manaCoinPanel = h.FindChild<eng::Widget>(body, "Panel_Change_ManaCoin");
    if (manaCoinPanel != nullptr) {
        manaCoinPanel->setEnabled(false);
    }
    rewardPanel = h.FindChild<eng::Widget>(body, "Pnl_Reward");

    const Share::WorldStage* stage = scene->stage;
    // With no reward, or no stage record to read it from, the reward panel goes off and the
    // "NoReward" text stays. In the other case it is the reverse, so only one of the two is on.
    if (scene->clearReward == 0 || stage == nullptr) {
        if (rewardPanel != nullptr) {
            rewardPanel->setEnabled(false);
        }
    } else {
        if (noReward != nullptr) {
            noReward->setEnabled(false);
        }
        eng::Widget* image = h.FindChild<eng::Widget>(rewardPanel, "Img_Pos");
        auto* name = h.FindChild<eng::BitmapText>(rewardPanel, "Txt_RewardName");
        auto* sort = h.FindChild<eng::BitmapText>(rewardPanel, "Txt_RewardSort");
        // drop_type decides which table drop_data points into: 2 looks up a weapon, and the other
        // values look up a character. Of those, 1 gives the finished hero, while the rest give one
        // stone of that hero.
        if (stage->drop_type == 2) {
            const Share::Weapon* weapon = gd->getWeaponData(stage->drop_data);
            if (weapon != nullptr) {
                h.SetImage(image, weapon->Image);
                UIHelper::SetText(name, weapon->name);
            }
            UIHelper::SetText(sort, OneStoneText());
        } else {
            Resource::Character* hero = gd->getRCharacterData(stage->drop_data);
            // Guards both the hero and its shared record. When either is null, the image and name
            // keep what the layout gave them.
            const Share::Character* design = hero != nullptr ? hero->share : nullptr;
            if (design != nullptr) {
                h.SetImage(image, design->StoneImage);
                UIHelper::SetText(name, design->name);
            }
            if (stage->drop_type == 1) {
                UIHelper::SetText(sort, Doc().getDataDialogString("EndProduct"));
                // A hero the player already owns is shown as exchanged for coins, with the amount
                // looked up by grade; a missing design counts as grade 0. A hero not yet owned
                // gets the layer's own event instead.
                if (layer->rewardHeroOwned) {
                    if (manaCoinPanel != nullptr) {
                        manaCoinPanel->setEnabled(true);
                    }
                    const int coins =
                        gd->getMonsterExchangeCoin(design != nullptr ? design->grade : 0);
                    h.SetChildText(
                        manaCoinPanel, "Txt_Change_ManaCoin_1",
                        FormatChecked("WorldMonsterExPopUp1",
                                      Doc().getDataDialogString("WorldMonsterExPopUp", 1),
                                      {design != nullptr ? design->name : ""}));
                    h.SetChildText(
                        manaCoinPanel, "Txt_Change_ManaCoin_2",
                        FormatChecked("WorldMonsterExPopUp2",
                                      Doc().getDataDialogString("WorldMonsterExPopUp", 2),
                                      {coins}));
                } else {
                    layer->ShowMonsterGetEvent(hero);
                }
            } else {
                UIHelper::SetText(sort, OneStoneText());
            }
        }
    }
    // The animations start at the next action step.
    widget->runAction(eng::CallFunction::create([this] { ActionEndCallBack(WinStart); }));
}

void WorldUILayer::WorldWinResult::Update() {
    UIRoot::Update();
    // The gold text is written only when UpdateIfChanged reports that the scene's money differs
    // from lastMoney, so frames without a change do not rebuild the string.
    if (scene != nullptr && Helper().UpdateIfChanged(lastMoney, scene->money)) {
        UIHelper::SetText(goldValue, scene->money.getString());
    }
}

// Runs from the same timer that enables the buttons. resultReady is set even when the layout has
// no particle holder, so the layer is told either way.
void WorldUILayer::WorldWinResult::EffectOn() {
    if (particle != nullptr) {
        particle->addChild(AnimationObject::createWithIndex(kParticleEffect));
    }
    if (worldLayer != nullptr) {
        worldLayer->resultReady = true;
    }
}

// Drives the win show as a chain of steps. WinStart opens two paths: Win_Ani_1 leads into WinLoop
// when it ends, while a timer starts the goals, which pass from one to the next and finish in
// WinStars.
void WorldUILayer::WorldWinResult::ActionEndCallBack(int step) {
    if (widget == nullptr) {
        return;
    }
    // Timers are actions run on widget, which is why the null check above has to come first.
    auto after = [this](float seconds, std::function<void()> fn) {
        widget->runAction(
            eng::Sequence::create({eng::Delay::create(seconds), eng::CallFunction::create(fn)}));
    };
    switch (step) {
        case WinStart:
            eng::LayoutAnimator::play(widget, "Win_Ani_1", [this] { ActionEndCallBack(WinLoop); });
            after(kGoalsDelay, [this] { ActionEndCallBack(WinGoal1); });
            after(kButtonsDelay, [this] {
                if (buttonPanel != nullptr) {
                    buttonPanel->setEnabled(true);
                }
                EffectOn();
            });
            Doc().PlayEffect(kSoundWin);
            break;
        case WinLoop:
            eng::LayoutAnimator::play(widget, "Win_Ani_2");
            break;
        case WinGoal1:
        case WinGoal2:
        case WinGoal3: {
            // The step numbers of the three goals and WinStars must follow each other without
            // gaps, because step + 1 picks the next. With results true, false, true, Goal_Clear_1
            // plays, its end calls WinGoal2, that passes straight on to WinGoal3, Goal_Clear_3
            // plays, and its end calls WinStars.
            const int goal = step - WinGoal1;
            if (scene != nullptr && scene->goalResults[goal]) {
                const int next = step + 1;
                eng::LayoutAnimator::play(widget, "Goal_Clear_" + std::to_string(goal + 1),
                                          [this, next] { ActionEndCallBack(next); });
                Doc().PlayEffect(kSoundGoal);
            } else {
                ActionEndCallBack(step + 1);
            }
            break;
        }
        case WinStars: {
            const int count = scene != nullptr ? scene->getClearSwitchNum() : 0;
            for (int i = 0; i < 3; ++i) {
                if (stars[i] == nullptr) {
                    continue;
                }
                // With a count of 2, stars 0 and 1 are selected and star 2 is enabled but left
                // empty. Their sounds follow at 0.1 and 0.3 seconds.
                const bool on = i < count;
                stars[i]->setSelected(on);
                stars[i]->setEnabled(true);
                if (on) {
                    after(0.1f + 0.2f * static_cast<float>(i),
                          [] { Doc().PlayEffect(kSoundStar); });
                    if (i == 2) {
                        Doc().PlayEffect(kSoundStar);
                    }
                }
            }
            eng::LayoutAnimator::play(widget, "Star_Ani");
            break;
        }
        default:
            break;
    }
}

void WorldUILayer::WorldWinResult::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                  int button) {
    // closed lets only the first accepted tap through, so the scene is replaced once even if both
    // buttons are hit during the fade.
    if (!UIHelper::IsTap(sender, event) || closed || scene == nullptr) {
        return;
    }
    closed = true;
    // Copied before Close, so that the last call does not need to read this popup's fields. The
    // button number goes on to the scene, which tells retry and stage select apart by it.
    WorldScene* worldScene = scene;
    if (worldLayer != nullptr) {
        worldLayer->winShown = false;
    }
    Close(CloseActionType::Fade);
    worldScene->ReplaceSceneBattle(button);
}

// Stands in for a finished touch on the exit button and so takes the same path, including the
// closed check. It does nothing when the layout has no such button.
void WorldUILayer::WorldWinResult::PressStageSelect() {
    if (exitButton != nullptr) {
        ButtonCallback(exitButton, eng::TouchEventType::kEnded, ButtonStageSelect);
    }
}

// ---- WorldLoseResult ----

void WorldUILayer::WorldLoseResult::Init(WorldUILayer* layer, WorldScene* worldScene) {
    scene = worldScene;
    WorldPopupRoot::Init(layer, "Campaign_Result_Lose");
    if (widget == nullptr) {
        return;
    }
    eng::Widget* body = panel != nullptr ? panel : widget;
    UIHelper& h = Helper();
    buttons = h.FindChild<eng::Widget>(body, "Buttons");
    if (buttons != nullptr) {
        // Off until the LoseButtons step, which is reached when Lose_Ani_1 ends or when the delay
        // runs out, whichever is first.
        buttons->setEnabled(false);
        exitButton = h.FindChild<eng::Button>(buttons, "Btn_Exit");
        retryButton = h.FindChild<eng::Button>(buttons, "Btn_Retry");
    }
    h.SetChildText(retryButton, "Txt_Retry", UiText("Retry"));
    h.SetChildText(exitButton, "Txt_StageSelect", UiText("StageSelect"));
    Bind(retryButton, this, ButtonRetry);
    Bind(exitButton, this, ButtonStageSelect);
    // Started from an action and not called directly, so Init has returned before the first step
    // plays.
    widget->runAction(eng::CallFunction::create([this] { ActionEndCallBack(LoseStart); }));
}

void WorldUILayer::WorldLoseResult::Update() {
    UIRoot::Update();
}

// LoseStart sets up two ways into LoseButtons, the animation's end and a timer, so that step
// normally runs twice. Enabling the buttons and setting resultReady can be repeated without harm.
void WorldUILayer::WorldLoseResult::ActionEndCallBack(int step) {
    if (widget == nullptr) {
        return;
    }
    if (step == LoseStart) {
        eng::LayoutAnimator::play(widget, "Lose_Ani_1", [this] { ActionEndCallBack(LoseButtons); });
        widget->runAction(eng::Sequence::create(
            {eng::Delay::create(kButtonsDelay),
             eng::CallFunction::create([this] { ActionEndCallBack(LoseButtons); })}));
        Doc().PlayEffect(kSoundLose);
    } else if (step == LoseButtons) {
        if (buttons != nullptr) {
            buttons->setEnabled(true);
        }
        if (worldLayer != nullptr) {
            worldLayer->resultReady = true;
        }
        // Lets only the first of the two arrivals start Lose_Ani_2; the second would otherwise
        // restart it midway.
        if (!buttonsOn) {
            buttonsOn = true;
            eng::LayoutAnimator::play(widget, "Lose_Ani_2");
        }
    }
}

void WorldUILayer::WorldLoseResult::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                   int button) {
    if (!UIHelper::IsTap(sender, event) || closed || scene == nullptr) {
        return;
    }
    // Set before anything else happens, so a second tap during the fade is turned away at the
    // check above.
    closed = true;
    WorldScene* worldScene = scene;
    if (worldLayer != nullptr) {
        worldLayer->loseShown = false;
    }
    Close(CloseActionType::Fade);
    worldScene->ReplaceSceneBattle(button);
}

void WorldUILayer::WorldLoseResult::PressStageSelect() {
    if (exitButton != nullptr) {
        ButtonCallback(exitButton, eng::TouchEventType::kEnded, ButtonStageSelect);
    }
}
