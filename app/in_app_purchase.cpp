/*
 * Holds the state of one store purchase and moves it between the platform bridge, the battle
 * interface layer and the engine's scheduler. onSuccess stores the receipt and calls Send, whose
 * callback runs Consume; Resend schedules a later Send under one fixed key. Send and Consume read
 * the stored fields at the moment they run, so a new purchase must cancel a resend that is still
 * waiting.
 */
#include "app/in_app_purchase.h"

#include <algorithm>
#include <functional>

#include "app/document.h"
#include "app/server_action.h"
#include "battle_ui/battle_ui_layer.h"
#include "core/game_data.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/scheduler.h"
#include "platform/static_bridge.h"
#include "play/battle_scene.h"

namespace {
constexpr const char* kResendKey = "InAppPurchase::Resend";
}  // namespace

InAppPurchase::InAppPurchase() {
    Init();
}

InAppPurchase::~InAppPurchase() {
    // The scheduled callback captures this object, so it must not outlive it.
    eng::Director::Instance().getScheduler().unschedule(this, kResendKey);
}

void InAppPurchase::Init() {
    shopItem_ = nullptr;
    productId_.clear();
    key_.clear();
    receipt_.clear();
    signature_.clear();
    consumed_ = false;
}

void InAppPurchase::SetData(const ShopCash* item) {
    // The pointer is kept without a copy, so the record must outlive its use through getShopItem.
    shopItem_ = item;
    productId_ = item != nullptr ? item->pid : std::string();
}

void InAppPurchase::SetPid(const std::string& productId) {
    shopItem_ = nullptr;
    productId_ = productId;
}

void InAppPurchase::Buy(const std::string& key) {
    if (productId_.empty()) {
        onFailure(kFailureNoProduct);
        return;
    }
    Buy(key, productId_);
}

void InAppPurchase::Buy(const std::string& key, const std::string& productId) {
    key_ = key;
    Document::getInstance()->SetAppState(AppState::Purchase);
    plat::CallStaticMethod(plat::kActivityClass, "InappBuy",
                           {plat::Arg::Text(productId), plat::Arg::Text(key)});
}

void InAppPurchase::onSuccess(const std::string& receipt, const std::string& signature) {
    receipt_ = receipt;
    signature_ = signature;
    consumed_ = false;
    resendDelay_ = 0.0f;
    // A resend left from an earlier failure would read the new fields and report this receipt a
    // second time.
    eng::Director::Instance().getScheduler().unschedule(this, kResendKey);
    Send();
    // A receipt and its signature are as good as the purchase: never logged.
    eng::Log("IAP - onSuccess(***,***)");
}

void InAppPurchase::onFailure(int code) {
    eng::Log("IAP - onFailure(%d)", code);
    if (code != kFailureNoItem && code != kFailureUnavailable && code != kFailureNoProduct &&
        code != kFailureStore) {
        return;
    }
    if (BattleScene* scene = Document::getInstance()->getBattleScene()) {
        scene->ChangeReconnectScene(ResultCode::PurchaseFailed);
    }
}

void InAppPurchase::Send() {
    BattleScene* scene = Document::getInstance()->getBattleScene();
    if (scene == nullptr || scene->uiLayer == nullptr) {
        return;  // restored at the next start
    }
    scene->uiLayer->InappReward(productId_, key_, receipt_, signature_, [this] { Consume(); });
}

void InAppPurchase::Resend() {
    // Successive failures wait 0.5, 1, 2, 4, 8, 16 and then 30 seconds, since 32 is cut to the
    // maximum.
    resendDelay_ =
        resendDelay_ <= 0.0f ? kFirstResendDelay : std::min(resendDelay_ * 2.0f, kMaxResendDelay);
    eng::Log("IAP - resend in %.1f s", resendDelay_);
    eng::Director::Instance().getScheduler().scheduleOnce(
        this, kResendKey, [this](float) { Send(); }, resendDelay_);
}

bool InAppPurchase::isResendPending() const {
    return eng::Director::Instance().getScheduler().isScheduled(this, kResendKey);
}

void InAppPurchase::Consume() {
    // Reset before the check below, so that a repeated grant also starts the pause over.
    resendDelay_ = 0.0f;
    if (consumed_ || receipt_.empty()) {
        return;
    }
    // Set before the store is called, so that a further Consume for the same receipt stops at the
    // check above.
    consumed_ = true;
    ConsumeReceipt(receipt_);
    GameData* gd = GameData::getInstance();
    if (const Resource::Account* account = gd->resourceData.account.get()) {
        Document::getInstance()->EventTracking(7, productId_,
                                               std::to_string(account->progress_stage));
    }
}

void InAppPurchase::ConsumeReceipt(const std::string& receipt) {
    plat::CallStaticMethod(plat::kActivityClass, "InappConsume", {plat::Arg::Text(receipt)});
}
