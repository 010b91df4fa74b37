#include "app/json_links.h"

namespace codec_links {

void BuyWithKey(const std::string& key) {}
void ConsumePurchase() {}
void ConsumeReceipt(const std::string& receipt) {}
void CollectBattleCoins() {}
void ShowNativeLoginExist() {}

}  // namespace codec_links
