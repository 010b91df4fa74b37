/*
 * Reports a store purchase to the server and acts on the answer, and takes the battle scene to the
 * reconnect scene. The answer may come much later, so its callback keeps no scene pointer and asks
 * the controller for the battle scene of that moment.
 */
#include "app/battle_stub.h"

#include <memory>
#include <utility>

#include "app/document.h"
#include "app/in_app_purchase.h"
#include "app/network.h"
#include "engine/actions.h"

void BattleUILayer::InappReward(const std::string& productId, const std::string& otp,
                                const std::string& receipt, const std::string& signature,
                                std::function<void()> callback) {
    auto payload = std::make_unique<HttpPayload>();
    // The request carries the texts by position, so their order is part of the message.
    payload->texts = {productId, otp, receipt, signature};
    Network::getInstance()->AddQueue(
        ServerAction::Reward_InappBuy, std::move(payload),
        [callback = std::move(callback)](HttpResultData result) {
            Document* doc = Document::getInstance();
            if (result.errorText) {
                // The grant must reach the server: the purchase goes again.
                doc->getInAppPurchase()->Send();
                return;
            }
            if (result.resultCode != ResultCode::Success) {
                // With no battle scene left there is nothing to switch, and the code is dropped.
                if (BattleScene* scene = doc->getBattleScene()) {
                    scene->ChangeReconnectScene(result.resultCode);
                }
                return;
            }
            if (callback) {
                callback();
            }
        },
        SceneType::Battle);
}

void BattleScene::ChangeReconnectScene(int code) {
    runAction(eng::CallFunction::create(
        [code] { Document::getInstance()->ReplaceSceneReconnect(code); }));
}
