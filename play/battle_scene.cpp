#include "play/battle_scene.h"

#include "app/document.h"
#include "app/network.h"
#include "app/server_action.h"
#include "engine/actions.h"

void BattleScene::ChangeReconnectScene(int code) {
    runAction(eng::CallFunction::create(
        [code] { Document::getInstance()->ReplaceSceneReconnect(code); }));
}

void BattleScene::DoNetwork(int action, std::unique_ptr<HttpPayload> payload) {
    Network::getInstance()->AddQueue(action, std::move(payload), nullptr, SceneType::Battle);
}
