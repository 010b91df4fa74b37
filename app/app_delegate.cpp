/*
 * Connects the engine's life-cycle calls to the game's singletons. Launch hands Document the
 * builders through which it makes scenes, then puts the logo on screen. Going to the background
 * and coming back share backgroundTime_ and the controller's app state, and the two together
 * decide between carrying on and starting over at the logo. Shutdown deletes the singletons in a
 * fixed order.
 */
#include "app/app_delegate.h"

#include "app/document.h"
#include "app/json_helper.h"
#include "app/logo_scene.h"
#include "app/main_scene.h"
#include "app/native_call.h"
#include "app/network.h"
#include "app/prologue_scene.h"
#include "app/reconnect_scene.h"
#include "core/data_manager.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "play/battle_scene.h"
#include "play/world_boss_scene.h"
#include "play/world_scene.h"
#include "ui/ui_helper.h"

void AppDelegate::RegisterScenes() {
    Document::RegisterSceneFactory(SceneType::Logo, [] { return LogoScene::create(); });
    Document::RegisterSceneFactory(SceneType::Title, [] { return MainScene::create(); });
    Document::RegisterSceneFactory(SceneType::Prologue, [] { return PrologueScene::create(); });
    // ---- the battle scene: the normal entry, the return from a world stage
    // and the return from the raid ----
    Document::RegisterSceneFactory(SceneType::Battle, [] { return BattleScene::create(); });
    Document::RegisterBattleReturnFactory(
        [](const Share::WorldStage* stage, const Document::Party& party, int button) {
            return BattleScene::create(stage, party, button);
        });
    Document::RegisterBattleFromWorldbossFactory([] { return BattleScene::create(true); });
    // ---- end of the battle scene ----
    Document::RegisterReconnectSceneFactory(
        [](int code) { return ReconnectScene::createWithCode(code); });
    // The world stage, built for its stage and a copy of the party.
    Document::RegisterWorldSceneFactory(
        [](const Share::WorldStage* stage, const Document::Party& party) -> eng::Scene* {
            return WorldScene::create(party, stage);
        });
    // The daily raid, for the party the raid menu chose.
    Document::RegisterWorldbossSceneFactory(
        [](const Document::Party& party) { return WorldBossScene::create(party); });
}

bool AppDelegate::onLaunch() {
    eng::Director& director = eng::Director::Instance();
    if (!director.hasView()) {
        director.createView(kViewTitle);
    }
    director.setStatsDisplay(false);
    director.setFrameInterval(kFrameInterval);
    director.setDesignResolution(eng::Size(kDesignWidth, kDesignHeight));

    // Comes before the first scene is made: a scene that preloads another needs that kind's
    // builder, or BuildScene finds none and returns null.
    RegisterScenes();
    InstallNativeCallbacks();

    LogoScene* logo = LogoScene::create();
    if (logo == nullptr) {
        return false;
    }
    // The controller learns the scene and its kind before the director runs it, so code the scene
    // runs on entering already finds itself as current.
    Document::getInstance()->SetScene(logo, SceneType::Logo);
    // The queue schedules its own per-frame update when it is made.
    Network::getInstance();
    director.runWithScene(logo);
    return true;
}

void AppDelegate::onEnterBackground() {
    eng::Director::Instance().pauseLoop();
    Document* doc = Document::getInstance();
    const int state = doc->getAppState();
    // Other states keep their value and save no time, so the restart test in onEnterForeground,
    // which asks for External, fails for them.
    if (state == AppState::Normal || state == AppState::External) {
        doc->SetAppState(AppState::External);
        doc->CalLocalPush();
        backgroundTime_ = doc->getCurrentClientTime();
    }
    eng::AudioEngine::Instance().PauseBackgroundMusic();
}

void AppDelegate::onEnterForeground() {
    eng::Director& director = eng::Director::Instance();
    director.resumeLoop();
    Document* doc = Document::getInstance();
    // Strictly more than the limit: leaving at 1000 and returning at 1060 carries on, returning at
    // 1061 restarts.
    if (doc->getAppState() == AppState::External &&
        doc->getCurrentClientTime() - backgroundTime_ > kRestartSeconds) {
        auto restart = [] {
            if (Network::net != nullptr) {
                Network::net->ClearQueue();
            }
            Document::getInstance()->ReplaceScene(SceneType::Logo);
        };
        eng::Scene* running = director.getRunningScene();
        if (running != nullptr) {
            // As an action, the switch waits for the scene's next action step instead of replacing
            // the scene inside this engine call.
            running->runAction(eng::CallFunction::create(restart));
        } else {
            restart();
        }
    }
    // Reset only after the test above has read the state.
    doc->SetAppState(AppState::Normal);
    eng::AudioEngine::Instance().ResumeBackgroundMusic();
}

namespace {

// Deletes a singleton and clears its pointer.
template <class T>
void DeleteInstance(T*& instance) {
    // The pointer is cleared before the delete, so a destructor that tests it finds null. Deleting
    // a null pointer does nothing, so a singleton that was never made may pass through here.
    T* doomed = instance;
    instance = nullptr;
    delete doomed;
}

}  // namespace

// The game state goes while the controller's hooks are still installed; the controller's
// destructor then puts the earlier hooks back.
void AppDelegate::onDestroy() {
    DeleteInstance(GameData::gameData);
    DeleteInstance(Document::doc);
    DeleteInstance(Network::net);
    DeleteInstance(JSONHelper::helper);
    DeleteInstance(UIHelper::helper);
    DeleteInstance(DataManager::dataManager);
}
