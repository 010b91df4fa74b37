// Rules called by InitData, the linking and the answers; filled by the rules work.
#include "core/game_data.h"

void GameData::SetClickLvData(int lv) {}
void GameData::SetDailyData(int type, int data) {}
void GameData::SetMasteryUpgradeNum(int total, int today) {}

void GameData::CalWorldStageLv() {}
void GameData::CalBattleSlot() {}
void GameData::ResetParty() {}
void GameData::ResetWorldbossParty() {}
void GameData::CalClickUpgradePrice() {}
void GameData::CheckDailyQuest() {}
void GameData::CheckAchievement() {}
void GameData::CheckWorldboss() {}
void GameData::InitWorldbossTodayRank() {}
void GameData::InitWorldbossYesterRank() {}
void GameData::InitWorldbossMedalRank() {}

// placeholder until A
void GameData::CalMasteryUpgradePrice(Resource::Mastery* mastery) {}
// placeholder until A
void GameData::CalMasteryUpgradePriceAll() {}
