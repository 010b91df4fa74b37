// World stages, world rewards and the world-boss raid: unlocks, clear grades,
// drop stages, the clear reward with its pity counter, the raid reward grade,
// the raid party and the rankings.
#include <algorithm>
#include <climits>

#include "core/app_services.h"
#include "core/game_data.h"
#include "core/report.h"

// Decides which world stages are open, what clearing one pays, and how raid grades, the raid party
// and the rankings are kept. Stages are addressed by the key area * 10 + stage; CalWorldStageLv
// stores the highest recorded key in the account, and IsWorldStageUnlock compares against it.
// Clear rewards take their chance from getWorldClearChance, and misses add up in worldClearPity,
// one static counter shared by the grades. ChangeWorldbossParty and AllRemoveWorldbossParty edit
// worldbossParty first and then call CalStatWorldboss, while ResetWorldbossParty only clears it.
int GameData::worldClearPity = 0;

// IsWorldStageUnlock reads the stored worldStageLv, so this has to run after a stage record is
// added, or the following stage stays closed.
void GameData::CalWorldStageLv() {
    if (resourceData.account) {
        // Without records the result is 10, which makes key 11 (area 1, stage 1) the next stage to
        // open.
        int highest = 10;
        for (const auto& entry : resourceData.worldStages) {
            highest = std::max(highest, entry.first);
        }
        resourceData.account->worldStageLv = highest;
    }
    CheckAchievement();
}

// With worldStageLv 23, area 2 stage 4 (key 24) opens once stage_lv reaches its unlock_lv, and
// area 2 stage 5 is refused at whatever level.
bool GameData::IsWorldStageUnlock(int area, int stage) const {
    const Resource::Account* account = resourceData.account.get();
    const Share::WorldStage* design = getWorldStageData(area, stage);
    if (account == nullptr || design == nullptr) {
        return false;
    }
    const int key = area * 10 + stage;
    const int highest = account->worldStageLv;
    if (key == highest + 1) {
        return account->stage_lv >= design->unlock_lv;
    }
    if (key <= highest) {
        // For stages up to the highest key, one rebirth lifts the level condition.
        return account->rebirth_num > 0 || account->stage_lv >= design->unlock_lv;
    }
    return false;
}

bool GameData::IsWorldStageUnlockStageLV(int stageLevel) const {
    const Resource::Account* account = resourceData.account.get();
    if (account == nullptr || stageLevel < account->max_stage_lv) {
        return false;
    }
    for (const auto& entry : shareData.worldStages) {
        const int unlock = entry.second->unlock_lv;
        if (unlock == stageLevel) {
            return true;
        }
        // Stopping here relies on unlock levels not falling along the walk; a matching one further
        // on would be missed.
        if (unlock > stageLevel) {
            return false;
        }
    }
    return false;
}

int GameData::getWorldStageGrade(int area, int stage) const {
    const Resource::WorldStage* record = getRWorldStageData(area, stage);
    return record ? record->num : 0;
}

void GameData::CalWorldNextStage(int& area, int& stage) const {
    // Callers pass key / 10 and key % 10, so the stage after key is key + 1.
    (void)area;
    stage += 1;
}

// With no match, or a hero type other than 0 and 1, area and stage keep the caller's values, so
// set them before the call. The weapon overload zeroes them itself.
void GameData::getItemWorldStage(int& area, int& stage, const Resource::Character* hero) const {
    if (hero == nullptr || hero->share == nullptr) {
        ReportError("ERROR -- getItemWorldStage without a linked hero");
        return;
    }
    const int type = hero->share->type;
    if (type != 0 && type != 1) {
        return;
    }
    // The last stage that drops the hero's stones.
    for (const auto& entry : shareData.worldStages) {
        const Share::WorldStage& design = *entry.second;
        if (design.drop_type == type && design.drop_data == hero->share_character_index) {
            area = design.area;
            stage = design.stage;
        }
    }
}

void GameData::getItemWorldStage(int& area, int& stage, const Resource::Weapon* weapon) const {
    area = 0;
    stage = 0;
    if (weapon == nullptr) {
        ReportError("ERROR -- getItemWorldStage without a weapon");
        return;
    }
    for (const auto& entry : shareData.worldStages) {
        const Share::WorldStage& design = *entry.second;
        if (design.drop_type == 2 && design.drop_data == weapon->share_weapon_index) {
            area = design.area;
            stage = design.stage;
            // The first match wins here, where the hero overload keeps the last.
            return;
        }
    }
}

int GameData::getWorldClearChance(int grade) const {
    auto it = levelData.world_clear_chance.find(grade);
    if (it == levelData.world_clear_chance.end()) {
        return 0;
    }
    long long chance = it->second.chance;
    if (levelData.isWorldClearEvent) {
        chance += it->second.event_add_chance;
    }
    // Both parts are data: keep their sum in range.
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, chance)));
}

// Chance 30 wins on draws below 3000. If the draws keep missing, the counter goes 30, 60, 90, and
// the fourth miss reaches 120 and pays. A chance of 0 neither wins nor moves the counter.
bool GameData::IsWorldClearReward(int grade) {
    // 64-bit: the chance is data and may be far out of range.
    const long long chance = getWorldClearChance(grade);
    const int draw = RandomInt(0, 10000);
    if (chance * 100 > draw) {
        worldClearPity = 0;
        return true;
    }
    // A miss adds its chance to the pity counter; the miss that would bring
    // it to 100 pays out instead.
    if (chance + worldClearPity < 100) {
        worldClearPity += static_cast<int>(chance);
        return false;
    }
    worldClearPity = 0;
    return true;
}

void GameData::DependWorldRewardData() {
    for (const auto& entry : shareData.worldRewards) {
        // The lookup inserts a null entry for a new area, filled just below. Existing records keep
        // their reward_num, so repeated calls are harmless to them.
        std::unique_ptr<Resource::WorldReward>& record = resourceData.worldRewards[entry.first];
        if (record == nullptr) {
            record = std::make_unique<Resource::WorldReward>();
            record->area = entry.first;
            record->reward_num = 0;
        }
    }
}

const Share::WorldBossReward* GameData::getWorldbossGradeToReward(int place) const {
    int grade = 7;
    if (place == 1) {
        grade = 0;
    } else if (place >= 2 && place <= 5) {
        grade = 1;
    } else {
        // From place 6 on, the grade depends on the share of preusernumber. With 1000 players,
        // place 10 gets grade 2, place 100 grade 3 and place 801 grade 7. With 100 players, place
        // 6 is already past the first limit of 1 and gets grade 3.
        const double players = static_cast<double>(preusernumber);
        if (place <= players * 0.01) {
            grade = 2;
        } else if (place <= players * 0.1) {
            grade = 3;
        } else if (place <= players * 0.3) {
            grade = 4;
        } else if (place <= players * 0.5) {
            grade = 5;
        } else if (place <= players * 0.8) {
            grade = 6;
        }
    }
    return getWorldbossRewardData(grade);
}

// Works as a toggle: a filled slot is emptied, not overwritten, so replacing a hero takes two
// calls. The figures reset on leaving are those of the hero passed in, so pass the one that holds
// the slot.
void GameData::ChangeWorldbossParty(Resource::Character* hero, int slot) {
    auto it = worldbossParty.find(slot);
    if (it == worldbossParty.end() || it->second == nullptr) {
        if (hero == nullptr) {
            ReportError("ERROR -- ChangeWorldbossParty without a hero (slot %d)", slot);
            return;
        }
        worldbossParty[slot] = hero;
    } else {
        // Leaving the party: the hero's raid figures go back to its own,
        // without the party's bonuses.
        if (hero != nullptr) {
            CalStatWorldbossChar(hero);
        }
        worldbossParty.erase(it);
    }
    CalStatWorldboss();
}

void GameData::AllRemoveWorldbossParty() {
    for (auto& entry : worldbossParty) {
        if (entry.second != nullptr) {
            CalStatWorldbossChar(entry.second);
        }
    }
    worldbossParty.clear();
    CalStatWorldboss();
}

// Unlike AllRemoveWorldbossParty, this recalculates nothing: former members keep their current
// raid figures.
void GameData::ResetWorldbossParty() {
    worldbossParty.clear();
}

namespace {

// Places 1 to 10, each shown empty until a ranking answer fills it.
void FillEmptyRanking(RecordMap<WorldbossRankerData>& ranking) {
    ranking.clear();
    for (int place = 1; place <= 10; ++place) {
        auto entry = std::make_unique<WorldbossRankerData>();
        // The -1 sets an unfilled place apart from a damage of 0. IsMinus cannot tell them apart,
        // as it is also true for 0.
        entry->damage = Number(-1);
        ranking[place] = std::move(entry);
    }
}

}  // namespace

void GameData::InitWorldbossTodayRank() {
    FillEmptyRanking(todayRanker);
}

void GameData::InitWorldbossYesterRank() {
    FillEmptyRanking(yesterRanker);
}

void GameData::InitWorldbossMedalRank() {
    FillEmptyRanking(medalRanker);
}
