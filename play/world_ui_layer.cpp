// The world stage's interface layer: the state machine it moves, the server
// wait, pausing, the back key and the popup registry. The HUD parts are in
// world_ui_hud.cpp, the popups and results in world_ui_popups.cpp.
#include "play/world_ui_layer.h"

#include <string>
#include <utility>

#include "app/document.h"
#include "app/server_action.h"
#include "core/game_data.h"
#include "play/animation_object.h"
#include "play/world_scene.h"
#include "ui/ui_helper.h"

namespace {

Document& Doc() {
    return *Document::getInstance();
}

// Text of the stage key for event tracking, "0" when the scene or its stage is missing.
std::string StageKeyText(const WorldScene* scene) {
    return scene != nullptr && scene->stage != nullptr ? std::to_string(scene->stage->stageKey)
                                                       : std::string("0");
}

}  // namespace

WorldUILayer* WorldUILayer::create() {
    return eng::CreateNode<WorldUILayer>();
}

WorldUILayer::~WorldUILayer() {
    // Parts whose teardown never ran (the scene switch stopped their closing
    // animations) still hold the creator's reference.
    for (UIRoot* part : held_) {
        // A widget that is still set marks a part whose teardown never ran, so it gets two
        // releases: the creator's reference and the one taken by Hold. Hold's reference goes last,
        // and the part is not touched after it.
        if (part->widget != nullptr) {
            part->release();
        }
        part->release();
    }
    held_.clear();
}

bool WorldUILayer::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    UILayer::Init(1);
    waitAction = -1;
    resultSent = false;
    // True means the first frame of the boss fight is still to come; Update clears it there.
    bossPhaseStarted = true;
    return true;
}

// The parent must be a WorldScene; otherwise worldScene stays null and Update does nothing. A node
// can enter more than once, so an existing worldUI ends the call before a second HUD is built.
void WorldUILayer::onEnter() {
    UILayer::onEnter();
    worldScene = dynamic_cast<WorldScene*>(getParent());
    if (worldScene == nullptr || worldUI != nullptr) {
        return;
    }
    // The HUD's touch block covers the other parts: the HUD sits above them.
    worldUI = new WorldUI();
    worldUI->Init(this, worldScene);
    addChild(worldUI, 2);
    Hold(worldUI);

    worldSkill = new WorldSkill();
    worldSkill->Init(this, worldScene);
    addChild(worldSkill, 1);
    Hold(worldSkill);

    worldMonsterHud = new WorldMonster();
    worldMonsterHud->Init(this, worldScene);
    addChild(worldMonsterHud, 1);
    Hold(worldMonsterHud);
}

// Adds a reference of the layer's own, given back in the destructor. Closed parts therefore stay
// in memory until the layer goes, so pointers to them remain valid to compare.
void WorldUILayer::Hold(UIRoot* part) {
    if (part != nullptr) {
        part->retain();
        held_.push_back(part);
    }
}

// Works on a copy of the pointers, since a popup erasing itself would invalidate the map iterator.
// Each one is looked up again before its turn, so a popup closed by an earlier one in the same
// pass is skipped.
void WorldUILayer::UpdatePopups() {
    // A popup may close itself (and leave the map) during its update.
    std::vector<UIPopupRoot*> open;
    for (auto& entry : popups) {
        open.push_back(entry.second);
    }
    for (UIPopupRoot* popup : open) {
        bool stillOpen = false;
        for (auto& entry : popups) {
            stillOpen = stillOpen || entry.second == popup;
        }
        if (stillOpen) {
            popup->Update();
        }
    }
}

// Drives the stage by state. StateReady runs the HUD, whose start effect leads to StatePlay; the
// end of the boss warning leads to StateBossFight; StateEnd reports the result, and the end of
// that wait leads to StateResult. One-shot flags keep the per-frame calls from repeating such
// steps.
void WorldUILayer::Update(float) {
    WorldScene* scene = worldScene;
    if (scene == nullptr) {
        return;
    }
    auto updateHud = [this] {
        if (worldUI != nullptr) {
            worldUI->Update();
        }
        if (worldSkill != nullptr) {
            worldSkill->Update();
        }
        if (worldMonsterHud != nullptr) {
            worldMonsterHud->Update();
        }
    };
    switch (scene->state) {
        case WorldScene::StateReady:
            updateHud();
            break;
        case WorldScene::StatePlay:
        case WorldScene::StateBossFight:
            updateHud();
            UpdatePopups();
            // Runs once, on the first boss frame, to make sure the touch block is off.
            if (scene->state == WorldScene::StateBossFight && bossPhaseStarted) {
                bossPhaseStarted = false;
                if (worldUI != nullptr) {
                    worldUI->SetTouchBlock(false);
                }
            }
            break;
        case WorldScene::StateBossWarning:
            // The state lasts many frames, and without the flag each would add another warning.
            if (!bossWarningShown) {
                bossWarningShown = true;
                // The warning is a child of the scene, not of this layer, so its end handler may
                // run after the layer is gone. It holds a weak pointer because a shared copy would
                // keep the token alive and the check would never fail.
                std::weak_ptr<char> alive = alive_;
                AnimationObject* warning =
                    AnimationObject::createWithIndex(kBossWarningEffect, [this, alive] {
                        if (!alive.expired()) {
                            EndBossWarningAction();
                        }
                    });
                warning->setPosition(eng::Vec2(640.0f, 360.0f));
                scene->addChild(warning, kBossWarningZOrder);
                // The field stays open to taps, which still collect coins;
                // pausing and skills refuse the warning themselves.
                Doc().PlayEffect(kSoundBossWarning);
            }
            break;
        case WorldScene::StateEnd:
            // The scene stays in StateEnd while the server answers; the flag limits the report to
            // one.
            if (!resultSent) {
                resultSent = true;
                SendResult();
            }
            break;
        case WorldScene::StateResult:
            if (resultPopup == nullptr) {
                ShowResult();
            }
            // A null widget means the result has been torn down, though resultPopup still points
            // to it.
            if (resultPopup != nullptr && resultPopup->widget != nullptr) {
                resultPopup->Update();
            }
            break;
        case WorldScene::StatePausedPlay:
            UpdatePopups();
            break;
        default:
            break;
    }
}

// Sends the outcome and starts a wait under the same action number. When that wait finishes,
// endWait moves the scene on to the result. The scene must not be null; Update has checked it.
void WorldUILayer::SendResult() {
    WorldScene* scene = worldScene;
    const Share::WorldStage* stage = scene->stage;
    const int area = stage != nullptr ? stage->area : 0;
    const int stageNum = stage != nullptr ? stage->stage : 0;
    std::weak_ptr<char> alive = alive_;
    auto endWait = [this, alive] {
        if (!alive.expired()) {
            EndServerWaitAction();
        }
    };
    auto payload = std::make_unique<HttpPayload>();
    if (scene->isClear) {
        // These three calls come before the payload is filled, so clearReward and money are read
        // with whatever the calls changed.
        scene->RemoveAllCoin();
        scene->StageClear();
        scene->StageClearItem();
        // The values have no names, just positions, so their order is part of the message.
        payload->ints = {area,
                         stageNum,
                         scene->clearReward,
                         scene->getClearSwitchNum(),
                         scene->money.mantissa,
                         scene->money.unit};
        scene->DoNetwork(ServerAction::World_Clear, std::move(payload));
        ServerWait(true, ServerAction::World_Clear, endWait, kWaitStyle);
        // For drop_type 1, drop_data is used as the key of a hero record, and whether that hero is
        // owned is noted here. In other cases rewardHeroOwned keeps its earlier value.
        if (stage != nullptr && stage->drop_type == 1 && scene->clearReward != 0) {
            const Resource::Character* hero =
                GameData::getInstance()->getRCharacterData(stage->drop_data);
            rewardHeroOwned = hero != nullptr && hero->owned;
        }
    } else {
        payload->ints = {area, stageNum};
        scene->DoNetwork(ServerAction::World_StageFail, std::move(payload));
        ServerWait(true, ServerAction::World_StageFail, endWait, kWaitStyle);
    }
}

// Builds the popup matching isClear. winShown and loseShown record which type resultPopup has, and
// ClosePopupAll relies on them for its casts. The result is not put in popups, so Update drives it
// directly.
void WorldUILayer::ShowResult() {
    WorldScene* scene = worldScene;
    if (scene->isClear) {
        auto* win = new WorldWinResult();
        win->Init(this, scene);
        resultPopup = win;
        winShown = true;
    } else {
        auto* lose = new WorldLoseResult();
        lose->Init(this, scene);
        resultPopup = lose;
        loseShown = true;
    }
    Hold(resultPopup);
    Doc().EventTracking(2, scene->isClear ? "SUCCESS" : "FAIL", StageKeyText(scene));
    addChild(resultPopup, kResultZOrder);
}

// ---- server wait ----

void WorldUILayer::RemoveWaitOverlay() {
    if (waitOverlay != nullptr) {
        Loading* overlay = waitOverlay;
        // The member is cleared before the teardown, so code reached from Clear already sees no
        // overlay.
        waitOverlay = nullptr;
        overlay->Clear();
    }
}

// Starting stores the action and its callback and shows the overlay. Finishing with the same
// action removes the overlay and runs the callback; finishing with -1 ends whatever wait is
// pending without running it.
void WorldUILayer::ServerWait(bool start, int action, std::function<void()> callback, int style) {
    if (start) {
        // Values of 0 or below count as idle. A refused start drops its callback and leaves the
        // pending wait as it was.
        if (waitAction > 0) {
            Document::ShowMessage("Already Server Wait");
            return;
        }
        waitAction = action;
        RemoveWaitOverlay();
        waitOverlay = new Loading();
        waitOverlay->Init(this, style);
        addChild(waitOverlay, kWaitZOrder);
        waitOverlay->setEnabled(true);
        Hold(waitOverlay);
        waitCallback = std::move(callback);
        return;
    }
    // The callback is moved to a local and called last, after the wait is reset. It can then start
    // a new wait at once; called earlier, that start would be refused.
    std::function<void()> taken;
    if (action == waitAction) {
        taken = std::move(waitCallback);
    } else if (action != -1) {
        return;
    }
    waitAction = -1;
    RemoveWaitOverlay();
    waitCallback = nullptr;
    if (taken) {
        taken();
    }
}

// ---- pause and back key ----

void WorldUILayer::Pause() {
    WorldScene* scene = worldScene;
    if (scene == nullptr) {
        return;
    }
    switch (scene->state) {
        case WorldScene::StatePausedPlay:
        case WorldScene::StatePausedBoss: {
            auto it = popups.find(PopupTypePause);
            if (it != popups.end()) {
                // The cast holds because CreatePopUp stores nothing but a WorldPause under this
                // kind. Without a popup the saved state is restored directly.
                static_cast<WorldPause*>(it->second)->Resume();
            } else {
                scene->state = savedState;
            }
            pauseOpen = false;
            break;
        }
        case WorldScene::StatePlay:
        case WorldScene::StateBossFight:
            // The boss's slow death runs to the result unpaused.
            if (scene->state == WorldScene::StateBossFight && !scene->limitTimeSwitch) {
                break;
            }
            // The popup comes before the state change, so a stage that gets no popup is not left
            // paused.
            if (CreatePopUp(PopupTypePause) == nullptr) {
                break;
            }
            // Must be saved before the next statement overwrites it. From StateBossFight the scene
            // goes to StatePausedBoss, and savedState keeps StateBossFight for the resume.
            savedState = scene->state;
            scene->state = scene->state == WorldScene::StatePlay ? WorldScene::StatePausedPlay
                                                                 : WorldScene::StatePausedBoss;
            break;
        default:
            break;
    }
}

// Takes the first match: the skill popup, then a finished result, then the pause toggle. While a
// result is shown but resultReady is still false, the press reaches Pause, which does nothing in
// StateResult.
void WorldUILayer::ClosePopupAll() {
    auto skill = popups.find(PopupTypeSkill);
    if (skill != popups.end()) {
        ClosePopup(skill->second);
        Doc().PlayEffect(kSoundPopupClosed);
        return;
    }
    if (winShown && resultReady && resultPopup != nullptr) {
        static_cast<WorldWinResult*>(resultPopup)->PressStageSelect();
        return;
    }
    if (loseShown && resultReady && resultPopup != nullptr) {
        static_cast<WorldLoseResult*>(resultPopup)->PressStageSelect();
        return;
    }
    Pause();
}

// Keeps one popup per kind: asking for an open one returns it. A null return means nothing was
// made, as for the skill popup without a scene.
UIPopupRoot* WorldUILayer::CreatePopUp(PopupType kind) {
    auto open = popups.find(kind);
    if (open != popups.end()) {
        return open->second;
    }
    UIPopupRoot* popup = nullptr;
    if (kind == PopupTypeSkill && worldScene != nullptr) {
        auto* skill = new PopupSkill();
        // Passes the address of the scene's own party, not a copy.
        skill->Init(this, &worldScene->party);
        popup = skill;
    } else if (kind == PopupTypePause) {
        auto* pause = new WorldPause();
        pause->Init(this);
        pause->popupKind = kind;
        pauseOpen = true;
        popup = pause;
    }
    if (popup == nullptr) {
        return nullptr;
    }
    Hold(popup);
    popups[kind] = popup;
    addChild(popup, kPopupZOrder);
    return popup;
}

// Searches by pointer rather than kind, so a newer popup under the same kind stays. A popup no
// longer in the map is ignored, which lets both ClosePopup and the popup's teardown call this.
void WorldUILayer::ForgetPopup(UIPopupRoot* popup) {
    for (auto it = popups.begin(); it != popups.end(); ++it) {
        if (it->second == popup) {
            popups.erase(it);
            return;
        }
    }
}

void WorldUILayer::ClosePopup(UIPopupRoot* popup) {
    if (popup == nullptr) {
        return;
    }
    // Leaves the map before the fade starts, so a new popup of that kind can open meanwhile and
    // UpdatePopups no longer runs this one.
    ForgetPopup(popup);
    popup->Close(UIPopupRoot::CloseActionType::Fade);
}

void WorldUILayer::ShowMonsterGetEvent(Resource::Character* hero) {
    if (hero == nullptr) {
        return;
    }
    heroGetEvent = new EventGet();
    heroGetEvent->Init(this, hero);
    addChild(heroGetEvent, kHeroGetZOrder);
    Hold(heroGetEvent);
}

void WorldUILayer::EndBossWarningAction() {
    // The state check drops a late or repeated call, so the boss is spawned just from the warning.
    if (worldScene == nullptr || worldScene->state != WorldScene::StateBossWarning) {
        return;
    }
    worldScene->state = WorldScene::StateBossFight;
    worldScene->SpawnBossMonster();
}

// Acts on StateEnd alone. The next Update then finds StateResult and builds the result popup.
void WorldUILayer::EndServerWaitAction() {
    if (worldScene != nullptr && worldScene->state == WorldScene::StateEnd) {
        worldScene->state = WorldScene::StateResult;
    }
}
