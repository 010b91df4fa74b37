// The battle scene's fairy and messenger: when they come, where they stand,
// and the fairy's tap.
#include "app/document.h"
#include "core/game_data.h"
#include "engine/node.h"
#include "play/battle_scene.h"
#include "play/fairy.h"
#include "play/help_monster.h"

void BattleScene::CreateHelpMonster() {
    helpMonster = HelpMonster::create();
    if (helpMonster != nullptr) {
        helpMonster->retain();  // added to the scene after the layer
    }
}

void BattleScene::AddHelpMonster() {
    if (helpMonster != nullptr) {
        addChild(helpMonster, kZMessenger);
        helpMonster->release();
    }
}

void BattleScene::ShowHelpMonster(bool visible) {
    if (helpMonster != nullptr) {
        helpMonster->setVisible(visible);
    }
}

void BattleScene::CreateFairy() {
    if (Fairy* fairy = Fairy::create()) {
        addChild(fairy, kZFairy, kTagFairy);
    }
}

bool BattleScene::TapFairy(const eng::Vec2& point) {
    auto* fairy = dynamic_cast<Fairy*>(getChildByTag(kTagFairy));
    if (fairy == nullptr || !fairy->getBoundingBox().containsPoint(point)) {
        return false;
    }
    fairy->Click();
    return true;
}
