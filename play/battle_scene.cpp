#include "play/battle_scene.h"

#include "app/document.h"
#include "engine/actions.h"

void BattleScene::ChangeReconnectScene(int code) {
    runAction(eng::CallFunction::create(
        [code] { Document::getInstance()->ReplaceSceneReconnect(code); }));
}
