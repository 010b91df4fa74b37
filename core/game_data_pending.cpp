// Rules called by InitData, the linking and the answers; filled by the rules work.
#include "core/game_data.h"

void GameData::SetClickLvData(int lv) {}

void GameData::CalBattleSlot() {}
void GameData::ResetParty() {}
void GameData::CalClickUpgradePrice() {}

// placeholder until A
void GameData::CalMasteryUpgradePrice(Resource::Mastery* mastery) {}
// placeholder until A
void GameData::CalMasteryUpgradePriceAll() {}
