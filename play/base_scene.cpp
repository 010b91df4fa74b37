/*
 * Carries what the play scenes share: input routing, the background and its effects, the coin
 * list, skill timers and the way out. Engine listeners pass touches and keys to virtual handlers,
 * and the base handler for moved touches offers them to the listed coins. Running skills live in
 * GameData, not in the scene, so UpdateSkillTime counts them down there and ExitScene clears them.
 * Both scene changes call ExitScene first and then queue the replacement as an action.
 */
#include "play/base_scene.h"

#include "app/document.h"
#include "core/game_data.h"
#include "core/share_records.h"
#include "engine/actions.h"
#include "engine/layout_animation.h"
#include "engine/layout_loader.h"
#include "engine/widget.h"
#include "play/animation_object.h"
#include "play/battle_character.h"
#include "play/battle_coin.h"
#include "ui/ui_helper.h"

namespace {

const char* BackgroundAnimationName(int type) {
    switch (type) {
        case BaseScene::kBackgroundIdle:
            return "Idle";
        case BaseScene::kBackgroundSkillStart:
            return "SkillStart";
        case BaseScene::kBackgroundCritical:
            return "Critical";
        default:
            // Null makes PlayBackgroundAction ignore an unknown type.
            return nullptr;
    }
}

}  // namespace

BaseScene::~BaseScene() {
    // The units and coins are children and go with the scene.
    coins.clear();
    characters.clear();
}

// ---- virtual slots with a base behaviour ----

void BaseScene::UpdateSkillTime(float dt) {
    GameData* gd = GameData::getInstance();
    // The walk runs on a copy so that removing an entry keeps it stable; the
    // entries themselves are counted down.
    std::vector<Resource::ActiveSkill*> running = gd->runningSkills;
    for (size_t i = 0; i < running.size(); ++i) {
        Resource::ActiveSkill* skill = running[i];
        skill->duration -= dt;
        if (skill->duration > 0.0f) {
            continue;
        }
        // Read before the removal: a temporary entry is freed by it.
        int type = skill->share != nullptr ? skill->share->type : 0;
        Resource::Character* owner = skill->entryKind == 1 ? skill->owner : nullptr;
        // The owner is told while the entry still exists, whereas SkillEndWithType runs after the
        // removal and so finds the list already without it.
        if (owner != nullptr) {
            SkillEnd(owner);
        }
        gd->RemoveActiveSkill(static_cast<int>(i));
        SkillEndWithType(type);
        // Index i matches the live list only until the first removal, so one call ends at most one
        // skill; a further expired one waits for a later call.
        return;
    }
}

void BaseScene::SkillApply(const Share::ActiveSkill* skill, float power,
                           Resource::Character* hero) {
    // Only a hero placed in battle applies a skill. The rate passed on is the hero's own at this
    // moment.
    if (hero == nullptr || hero->place != Resource::CHARACTER_PLACE_BATTLE) {
        return;
    }
    Skill(skill, power, hero->dps);
}

void BaseScene::onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* /*event*/) {
    for (eng::Touch* touch : touches) {
        CheckCoinTouch(touch->getLocation());
    }
}

void BaseScene::onTouchesEnded(const std::vector<eng::Touch*>& /*touches*/, eng::Event* /*event*/) {
}

void BaseScene::onKeyReleased(eng::KeyCode /*key*/, eng::Event* /*event*/) {}

// ---- input ----

void BaseScene::AddInputListener() {
    eng::MultiTouchListener* touch = eng::MultiTouchListener::create();
    touch->onTouchesBegan = [this](const std::vector<eng::Touch*>& touches, eng::Event* event) {
        onTouchesBegan(touches, event);
    };
    touch->onTouchesMoved = [this](const std::vector<eng::Touch*>& touches, eng::Event* event) {
        onTouchesMoved(touches, event);
    };
    touch->onTouchesEnded = [this](const std::vector<eng::Touch*>& touches, eng::Event* event) {
        onTouchesEnded(touches, event);
    };
    eng::InputDispatcher::Instance().addListener(touch, this);

    eng::KeyListener* key = eng::KeyListener::create();
    key->onKeyReleased = [this](eng::KeyCode code, eng::Event* event) {
        onKeyReleased(code, event);
    };
    eng::InputDispatcher::Instance().addListener(key, this);
}

// ---- background ----

void BaseScene::initBackground(const Share::BackgroundData* data) {
    if (data == nullptr) {
        return;
    }
    eng::Widget* layout = eng::LayoutLoader::load(data->Filename);
    // The old background goes even when the new layout failed to load; the scene then has none,
    // and the play and stop calls do nothing. It must go before the new one is added, as both use
    // the same tag.
    removeChildByTag(kTagBackground);
    if (layout == nullptr) {
        return;
    }
    addChild(layout, kBackgroundZOrder, kTagBackground);
    // Effects and the idle animation find the background by its tag, so it has to be attached
    // before either call.
    initBackgroundEffect(data);
    PlayBackgroundAction(kBackgroundIdle);
}

void BaseScene::initBackgroundEffect(const Share::BackgroundData* data) {
    eng::Widget* background = getBackground();
    if (data == nullptr || background == nullptr) {
        return;
    }
    // Each entry pairs a child's name in the layout with an animation index; names the layout
    // lacks are skipped.
    for (const auto& entry : data->Effect) {
        eng::Widget* child = UIHelper::getInstance()->FindChild(background, entry.first);
        if (child == nullptr) {
            continue;
        }
        child->addChild(AnimationObject::createWithIndex(entry.second));
    }
}

void BaseScene::PlayBackgroundAction(int type) {
    eng::Widget* background = getBackground();
    const char* name = BackgroundAnimationName(type);
    if (background == nullptr || name == nullptr) {
        return;
    }
    eng::LayoutAnimator::play(background, name);
}

void BaseScene::StopBackgroundAction() {
    if (eng::Widget* background = getBackground()) {
        eng::LayoutAnimator::stopAll(background);
    }
}

void BaseScene::ShowCriticalEffect() {
    PlayBackgroundAction(kBackgroundCritical);
}

// Looked up on every call instead of being stored, so no pointer goes stale when the background is
// swapped. The result is null when there is no such child or it is not a widget.
eng::Widget* BaseScene::getBackground() const {
    return dynamic_cast<eng::Widget*>(const_cast<BaseScene*>(this)->getChildByTag(kTagBackground));
}

// ---- coins ----

void BaseScene::AddCoin(BattleCoin* coin, int index) {
    if (coin == nullptr) {
        return;
    }
    // Each later coin is drawn one step above the one before: index 0 sits at kCoinZOrder, index 4
    // four above it.
    addChild(coin, index + kCoinZOrder);
    // The list holds plain pointers and the scene tree keeps the coins alive, so a coin that
    // leaves the tree must leave the list too.
    coins.push_back(coin);
}

void BaseScene::CheckCoinTouch(const eng::Vec2& point) {
    // A touched coin leaves the list only at its next action step, but the
    // copy keeps the walk safe whatever a coin does.
    std::vector<BattleCoin*> listed = coins;
    for (BattleCoin* coin : listed) {
        coin->CheckTouch(point);
    }
}

// ---- skills and switches ----

void BaseScene::SkillEnd(Resource::Character* hero) {
    // Slots may hold null. A hero who is not placed matches nothing, and the call has no effect.
    for (auto& placed : characters) {
        if (placed.second != nullptr && placed.second->character == hero) {
            placed.second->ActiveSkillEnd();
        }
    }
}

void BaseScene::ExitScene() {
    StopBackgroundAction();
    // GameData outlives the scene, so skills left running here would carry over into the next one.
    GameData::getInstance()->RemoveAllActiveSkill();
}

void BaseScene::ChangeScene(int sceneType) {
    ExitScene();
    // Queued as an action so that the replacement does not happen inside the caller, which may be
    // one of this scene's own handlers. The scene type is captured by value because the parameter
    // is gone by then.
    runAction(eng::CallFunction::create(
        [sceneType] { Document::getInstance()->ReplaceScene(sceneType); }));
}

void BaseScene::ChangeReconnectScene(int code) {
    ExitScene();
    // Deferred for the same reason as in ChangeScene; only the final call differs.
    runAction(eng::CallFunction::create(
        [code] { Document::getInstance()->ReplaceSceneReconnect(code); }));
}

// Slots 1 and 3 stand in front at 5 and slot 4 behind them at 3. Every other number, slots 2 and 5
// included, gets 2.
int BaseScene::UnitZOrder(int slot) {
    switch (slot) {
        case 1:
        case 3:
            return 5;
        case 4:
            return 3;
        default:
            return 2;
    }
}
