/*
 * Passes requests of the answer decoders on to the purchase object and the battle scene, both
 * reached through the Document singleton. Each function looks its target up again on every call
 * and keeps no pointer, so nothing is held here from one call to the next.
 */
#include "app/json_links.h"

#include "battle_ui/battle_ui_layer.h"
#include "play/battle_scene.h"
#include "app/document.h"
#include "app/in_app_purchase.h"

namespace codec_links {
namespace {

InAppPurchase* Purchase() {
    return Document::getInstance()->getInAppPurchase();
}

}  // namespace

void BuyWithKey(const std::string& key) {
    if (InAppPurchase* purchase = Purchase()) {
        purchase->Buy(key);
    }
}

void ConsumePurchase() {
    if (InAppPurchase* purchase = Purchase()) {
        purchase->Consume();
    }
}

void ConsumeReceipt(const std::string& receipt) {
    if (InAppPurchase* purchase = Purchase()) {
        purchase->ConsumeReceipt(receipt);
    }
}

void CollectBattleCoins() {
    if (BattleScene* scene = Document::getInstance()->getBattleScene()) {
        scene->RemoveCoinAll();
    }
}

void ShowNativeLoginExist() {
    BattleScene* scene = Document::getInstance()->getBattleScene();
    if (scene != nullptr && scene->uiLayer != nullptr) {
        scene->uiLayer->CreatePopupNativeLoginExist();
    }
}

}  // namespace codec_links
