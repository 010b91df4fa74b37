#pragma once
// InAppPurchase: carries one store purchase through its steps. The shop puts
// the product in (SetPid or SetData) and asks the game server for a one-time
// key; the key's answer calls Buy(key), which opens the store; the store's
// answer comes back through onSuccess or onFailure; Send hands the receipt to
// the battle screen, which asks the server to grant it; once the server has
// granted it (result 0, or 26 for a receipt granted before), Consume tells
// the store, so that the product can be bought again. A purchase the server
// never granted stays unconsumed and is restored at the next start.
//
// One purchase at a time: the object keeps the last product, key, receipt
// and signature until the next purchase overwrites them. The application
// controller owns the one instance (Document::getInAppPurchase). Main thread
// only.
#include <string>

#include "core/level_data.h"

class InAppPurchase {
public:
    // Store failures that end the purchase on the reconnect scene; any other
    // code (a cancelled purchase) leaves the game where it was.
    static constexpr int kFailureNoItem = 100;
    static constexpr int kFailureUnavailable = 101;
    static constexpr int kFailureNoProduct = 102;
    static constexpr int kFailureStore = 104;

    InAppPurchase();
    ~InAppPurchase();
    InAppPurchase(const InAppPurchase&) = delete;
    InAppPurchase& operator=(const InAppPurchase&) = delete;

    void Init();

    // Keeps the cash-shop record and copies its product id.
    void SetData(const ShopCash* item);
    // No record, this product id.
    void SetPid(const std::string& productId);

    // With the stored product id: Buy(key, product id); without one, the
    // failure 102.
    void Buy(const std::string& key);
    // Keeps the key, marks the app as in a purchase and opens the store.
    void Buy(const std::string& key, const std::string& productId);

    // The store sold the product: keeps the receipt and signature, then Send.
    void onSuccess(const std::string& receipt, const std::string& signature);
    // The store refused: codes 100, 101, 102 and 104 go to the reconnect
    // scene with code 1001 while the battle scene runs.
    void onFailure(int code);

    // While the battle scene runs, its interface layer asks the server to
    // grant the purchase; Consume follows the grant. Elsewhere nothing is
    // sent and the purchase is restored at the next start.
    void Send();
    // A report the server did not receive: Send again after a pause that
    // starts at kFirstResendDelay and doubles with each further failure up
    // to kMaxResendDelay, so that an unreachable server is not hammered; the
    // report is never dropped. A new purchase or a grant starts the pause
    // over.
    void Resend();
    float getResendDelay() const { return resendDelay_; }
    bool isResendPending() const;
    static constexpr float kFirstResendDelay = 0.5f;
    static constexpr float kMaxResendDelay = 30.0f;
    // Consumes the stored receipt in the store (once per receipt) and, with
    // the player's data loaded, sends the analytics event 7 with the product
    // id and the current stage.
    void Consume();
    // Consumes a receipt in the store ("InappConsume").
    void ConsumeReceipt(const std::string& receipt);

    const ShopCash* getShopItem() const { return shopItem_; }
    const std::string& getProductId() const { return productId_; }
    const std::string& getKey() const { return key_; }
    const std::string& getReceipt() const { return receipt_; }
    const std::string& getSignature() const { return signature_; }

private:
    const ShopCash* shopItem_ = nullptr;
    std::string productId_;
    std::string key_;
    std::string receipt_;
    std::string signature_;
    // The stored receipt was consumed already: a second grant of the same
    // purchase must not consume it again.
    bool consumed_ = false;
    // The pause before the next resend; 0 until the first failure.
    float resendDelay_ = 0.0f;
};
