// The raid layer itself: its parts' lifetimes, the popup registry and the
// server wait.
#include "play/world_boss_ui_layer.h"

#include "app/document.h"
#include "engine/node.h"
#include "play/world_boss_scene.h"

// Builds the raid's HUD and skill bar on entering the scene, drives them frame by frame, and keeps
// the open popups and at most one server wait. Parts made with new hold their creator's reference
// until their own Clear() or, failing that, the destructor. A popup enters the registry in
// CreatePopUp(), starts fading in ClosePopup() and is taken out by ForgetPopup() when its Clear()
// runs. The layer must already be a child of the scene when onEnter() runs, because the scene
// pointer is read there.
WorldBossUILayer* WorldBossUILayer::create() {
    return eng::CreateNode<WorldBossUILayer>();
}

bool WorldBossUILayer::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    UILayer::Init(1);
    return true;
}

WorldBossUILayer::~WorldBossUILayer() {
    // Whatever was never torn down (a switch of scene stops the actions that
    // would have closed it) still holds its creator's reference.
    std::map<PopupType, UIPopupRoot*> left;
    // With the registry emptied first, a popup that is torn down by the releases below finds
    // nothing to erase, and the loop's iterators stay valid.
    left.swap(popups);
    for (auto& [kind, popup] : left) {
        // The row lists carry references of their own. They go before the popup, because its rows
        // cannot be read once it is gone.
        if (auto* skill = dynamic_cast<WorldbossSkillPopup*>(popup)) {
            for (CommonPopupSkill::SkillList*& row : skill->rows) {
                if (row != nullptr) {
                    row->release();
                    row = nullptr;
                }
            }
        }
        popup->release();
    }
    if (waitOverlay != nullptr) {
        waitOverlay->release();
        waitOverlay = nullptr;
    }
    if (worldbossSkill != nullptr) {
        worldbossSkill->release();
        worldbossSkill = nullptr;
    }
    if (worldbossUI != nullptr) {
        worldbossUI->release();
        worldbossUI = nullptr;
    }
}

void WorldBossUILayer::onEnter() {
    UILayer::onEnter();
    // A second entry keeps the parts already built; otherwise their pointers would be overwritten
    // and the references lost.
    if (worldbossUI != nullptr) {
        return;
    }
    worldBossScene = dynamic_cast<WorldBossScene*>(getParent());
    worldbossUI = new WorldbossUI();
    worldbossUI->Init(this);
    worldbossSkill = new WorldbossSkill();
    worldbossSkill->Init(this);
}

void WorldBossUILayer::Update(float) {
    if (worldBossScene == nullptr) {
        return;
    }
    int sceneState = worldBossScene->state;
    // The HUD and skill bar also run during the start effect, popups only in the fight. A popup
    // open in StateSending or StateResult gets no Update() from here.
    if (sceneState != WorldBossScene::StateReady && sceneState != WorldBossScene::StateFight) {
        return;
    }
    if (worldbossUI != nullptr) {
        worldbossUI->Update();
    }
    if (worldbossSkill != nullptr) {
        worldbossSkill->Update();
    }
    if (sceneState != WorldBossScene::StateFight) {
        return;
    }
    // A popup may take itself out while it updates.
    std::map<PopupType, UIPopupRoot*> open = popups;
    for (auto& [kind, popup] : open) {
        // The copy may still point to a popup that an earlier Update() removed, so each is matched
        // against the live registry. The count test comes first because operator[] would insert a
        // null entry.
        if (popups.count(kind) == 0 || popups[kind] != popup) {
            continue;
        }
        if (kind == PopupSkill) {
            static_cast<WorldbossSkillPopup*>(popup)->Update(CommonSkill::kSlotCount);
        } else {
            popup->Update();
        }
    }
}

// ---- server wait ----

void WorldBossUILayer::ServerWait(bool start, int action, Callback callback, int style) {
    if (start) {
        // Only an action above 0 counts as pending, so callers need positive action numbers for
        // the refusal to work.
        if (waitAction > 0) {
            Document::ShowMessage("Already Server Wait");
            return;
        }
        waitAction = action;
        if (waitOverlay != nullptr) {
            waitOverlay->Clear();
        }
        waitOverlay = new Loading();
        waitOverlay->Init(this, style);
        addChild(waitOverlay, kWaitOverlayZ);
        waitOverlay->setEnabled(true);
        waitCallback = std::move(callback);
        return;
    }
    Callback taken;
    // With action 7 pending, an answer for 7 takes the callback, one for 8 leaves the wait intact,
    // and -1 ends the wait without running the callback.
    if (action == waitAction) {
        taken = std::move(waitCallback);
    } else if (action != -1) {
        return;
    }
    waitAction = -1;
    if (waitOverlay != nullptr) {
        waitOverlay->Clear();
        waitOverlay = nullptr;
    }
    waitCallback = nullptr;
    if (taken) {
        // Runs last, after the wait is reset, so the callback can start the next wait itself.
        taken();
    }
}

// ---- popups ----

void WorldBossUILayer::CreatePopUp(PopupType kind) {
    if (popups.count(kind) != 0) {
        return;  // one of each kind at a time
    }
    UIPopupRoot* popup = nullptr;
    switch (kind) {
        case PopupSkill: {
            auto* skill = new WorldbossSkillPopup();
            skill->Init(this);
            popup = skill;
            break;
        }
        case PopupResult: {
            auto* result = new WorldbossResult();
            result->Init(this);
            popup = result;
            break;
        }
        case PopupRankUp: {
            auto* rankUp = new WorldbossRankUp();
            rankUp->Init(this);
            popup = rankUp;
            break;
        }
    }
    if (popup == nullptr) {
        return;
    }
    // From here the kind is taken until teardown, so asking for it again during the fade does
    // nothing.
    popups[kind] = popup;
    addChild(popup, kPopupZ);
}

void WorldBossUILayer::ClosePopup(UIPopupRoot* popup) {
    if (popup != nullptr) {
        popup->Close(UIPopupRoot::CloseActionType::Fade);
    }
}

void WorldBossUILayer::ForgetPopup(UIPopupRoot* popup) {
    for (auto it = popups.begin(); it != popups.end(); ++it) {
        if (it->second == popup) {
            // Drops the entry without releasing the popup. The return matters, since the iterator
            // is invalid after the erase.
            popups.erase(it);
            return;
        }
    }
}

void WorldBossUILayer::WorldbossPopupRoot::Init(WorldBossUILayer* owner, PopupType popupKind,
                                                const std::string& layout) {
    raidLayer = owner;
    kind = popupKind;
    UIPopupRoot::Init(owner, nullptr, layout);
}

void WorldBossUILayer::WorldbossPopupRoot::Clear() {
    if (raidLayer != nullptr) {
        raidLayer->ForgetPopup(this);
        raidLayer = nullptr;
    }
    UIPopupRoot::Clear();
}

// ---- the hero skill popup ----

void WorldBossUILayer::WorldbossSkillPopup::Init(WorldBossUILayer* owner) {
    raidLayer = owner;
    WorldBossScene* scene = owner->getScene();
    // Passes the address of the scene's own party, not a copy, or null when the layer has no
    // scene.
    CommonPopupSkill::Init(owner, scene != nullptr ? &scene->party : nullptr);
}

void WorldBossUILayer::WorldbossSkillPopup::Clear() {
    // Closed by its own button as well: it leaves the registry with its
    // teardown, so no later frame updates it.
    if (raidLayer != nullptr) {
        raidLayer->ForgetPopup(this);
        raidLayer = nullptr;
    }
    CommonPopupSkill::Clear();
}
