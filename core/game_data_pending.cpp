// Rules called by InitData, the linking and the answers; filled by the rules work.
#include "core/game_data.h"

void GameData::SetCharacterData(long long index, int shareIndex, int grade, int place, int pos,
                                int skill_end_time, int wakeup) {}
void GameData::SetCharacterGradeData(int shareIndex, int grade) {}
void GameData::SetWeaponData(long long index, int shareIndex, int equip_character, int grade) {}
void GameData::SetMasteryData(long long index, int shareIndex, int lv) {}
void GameData::SetStatueData(long long index, int shareIndex, int lv, bool owned) {}
void GameData::SetCharacterStoneData(int shareIndex, int num) {}
void GameData::SetWeaponStoneData(int shareIndex, int num) {}

void GameData::CalStatueDataAll() {}
void GameData::InitStatData(StatData& stats) {}
void GameData::InitWorldbossStatData(WorldbossStatData& stats) {}
void GameData::CalStatWeapon() {}
void GameData::CalStatMastery() {}
void GameData::CalStatStatue() {}
void GameData::InitSkillTime() {}
void GameData::CalStatCharacter(Resource::Character* hero) {}
void GameData::CalStatWorldbossChar(Resource::Character* hero) {}
void GameData::CalStatDaily() {}
void GameData::CalStat() {}
void GameData::CalStatWorldboss() {}
void GameData::CheckMasteryLeaningAble(Resource::Mastery* mastery) {}
void GameData::CheckWakeupLearnAble(Resource::Character* hero) {}
void GameData::CheckEvolAble(Resource::Character* hero) {}
void GameData::CheckEvolAble(Resource::Weapon* weapon) {}
void GameData::ResetActiveSkillData(Resource::ActiveSkill* skill) {}

// placeholder until B
void GameData::CalStatAchieve() {}
// placeholder until B
StatData GameData::CalStat(const std::map<int, Resource::Character*>& party, bool withSkills) {
    return StatData();
}
// placeholder until B
void GameData::CalMasteryData(Resource::Mastery* mastery) {}
// placeholder until B
bool GameData::CheckSkillMonsterKill() {
    return false;
}
