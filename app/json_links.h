#pragma once
// What the answer decoders ask of objects outside the game state: the store
// purchase object owned by the application controller, and the running
// battle scene with its interface layer. Each call does nothing when its
// object is not there (no purchase object, another scene running).
#include <string>

namespace codec_links {

// InAppPurchase::Buy(key): the store's purchase screen for the stored product.
void BuyWithKey(const std::string& key);
// InAppPurchase::Consume(): the purchase the server reports granted.
void ConsumePurchase();
// InAppPurchase::ConsumeReceipt(receipt): a restored purchase the server handled.
void ConsumeReceipt(const std::string& receipt);
// The battle scene collects every coin still lying on its field.
void CollectBattleCoins();
// The battle layer's popup for a platform account already linked elsewhere.
void ShowNativeLoginExist();

}  // namespace codec_links
