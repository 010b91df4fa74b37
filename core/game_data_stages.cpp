// Stages, kills and the battle party: the stage pointer, the next monster,
// what a kill counts, stage clears with the battle slots they open, and the
// placement of heroes in the five battle slots.
#include <climits>

#include "core/app_hooks.h"
#include "core/app_services.h"
#include "core/daily_progress.h"
#include "core/game_data.h"
#include "core/report.h"

namespace {

constexpr int kBattleSlots = 5;

// A draw from 0.0 to 99.9 in steps of 0.1, as the controller's float draw
// makes it.
float RandomPercent() {
    // Dividing by 10.0f turns the whole draw into tenths of a percent, so a draw of 257 becomes
    // 25.7.
    return static_cast<float>(RandomInt(0, 1000)) / 10.0f;
}

// Picks one entry by index, taking the pool size as an exclusive upper bound. The pool must not be
// empty, so getRandomMonster tests each pool before it calls this.
template <typename T>
const T* DrawFrom(const std::vector<const T*>& pool) {
    return pool[static_cast<size_t>(RandomInt(0, static_cast<int>(pool.size())))];
}

int AddClamped(int a, long long b) {
    // The sum is formed in 64 bits and then pinned to the int range: 2147483000 plus 1000 gives
    // INT_MAX rather than wrapping to a negative count.
    const long long sum = a + b;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

}  // namespace

// ---------------------------------------------------------------------------
// Stage pointer

bool GameData::SetStage(int level) {
    // A false result is not always an error: asking for the stage already in progress also returns
    // false, as does a level above the player's stage_lv. Callers can read true as "the stage
    // changed".
    Resource::Account* account = resourceData.account.get();
    if (account == nullptr || level > account->stage_lv || level <= 0 ||
        level == account->progress_stage || level > getBattleMaxLevel()) {
        return false;
    }
    // The lookup comes before either field is written, so a missing stage leaves progress_stage
    // and currentStage still describing the same old stage.
    const Share::Stage* stage = getStageData(level);
    if (stage == nullptr) {
        ReportError("ERROR -- Stage(%d) not found", level);
        return false;
    }
    account->progress_stage = level;
    account->currentStage = stage;
    return true;
}

bool GameData::SetCurrentStageData(int level) {
    return SetStage(level);
}

// Null means there is no account or no stage has been set yet, and getRandomMonster tests for it
// before drawing.
const Share::Stage* GameData::getCurrentStage() const {
    return resourceData.account ? resourceData.account->currentStage : nullptr;
}

// ---------------------------------------------------------------------------
// Monsters and kills

const Share::Monster* GameData::getRandomMonster() {
    // The draw has three tiers tried in order: a goblin, an any-stage monster, then the stage's
    // own list. An empty goblin or any-stage pool is reported and falls through to the next tier,
    // so only an empty stage list ends without a monster.
    const Share::Stage* stage = getCurrentStage();
    if (stage == nullptr) {
        ReportError("ERROR -- no current stage to draw a monster for");
        return nullptr;
    }
    UpdateUserData& counters = updateUserData;
    // A goblin needs a non-boss stage, a gauge filled to goblinTouchMax and a daily progress 4
    // that is still at most 4. The limit comes from statData, so statue cuts to it count here once
    // CalStat has run.
    if (daily::Progress(*this, 4) <= 4 && !stage->is_boss &&
        counters.goblinGauge >= statData.goblinTouchMax) {
        if (goblinMonsters.empty()) {
            ReportError("ERROR -- no goblin monster");
        } else {
            // The gauge is spent only when a goblin is really handed out; with an empty pool it
            // stays full for the next call.
            counters.goblinGauge = 0;
            ++counters.goblinCount;
            daily::AddProgress(*this, 4, 1);
            return DrawFrom(goblinMonsters);
        }
    }
    // The comparison is strict, so a chance of 0 never hits, while 100 always does because the
    // draw ends at 99.9. A chance of 2.5 hits on the draws 0.0 to 2.4.
    if (!stage->is_boss && statData.allStageMonsterChance > RandomPercent()) {
        if (allStageMonsters.empty()) {
            ReportError("ERROR -- no any-stage monster");
        } else {
            return DrawFrom(allStageMonsters);
        }
    }
    if (stage->monsterList.empty()) {
        ReportError("ERROR -- Stage(%d) has no monster", stage->lv);
        return nullptr;
    }
    return DrawFrom(stage->monsterList);
}

void GameData::MonsterKill(const Share::Stage* stage, const Share::Monster* monster) {
    if (stage == nullptr || monster == nullptr) {
        ReportError("ERROR -- kill without its stage or monster");
        return;
    }
    UpdateUserData& counters = updateUserData;
    // The boss test comes first, so on a boss stage the monster's type is not looked at. Elsewhere
    // type 2 counts as an opened box and as daily progress 6, type 1 raises no counter here, and
    // other types count as plain kills.
    if (stage->is_boss) {
        ++counters.bossKillCount;
    } else if (monster->type == 2) {
        ++counters.boxOpenCount;
        daily::AddProgress(*this, 6, 1);
    } else if (monster->type != 1) {
        ++counters.killCount;
    }
    // The full stat pass runs only when the skill check answers true, which spares most of the
    // work on an ordinary kill.
    if (CheckSkillMonsterKill()) {
        CalStat();
    }
    CheckDailyQuest();
}

// Adds many kills at once to a single counter, chosen by whether the stage is a boss stage. Unlike
// the single-kill overload, it runs no skill check, daily progress or quest check.
void GameData::MonsterKill(const Share::Stage* stage, Number count) {
    if (stage == nullptr) {
        ReportError("ERROR -- kills without their stage");
        return;
    }
    int& counter = stage->is_boss ? updateUserData.bossKillCount : updateUserData.killCount;
    counter = AddClamped(counter, count.getFullInt());
}

void GameData::StageClear() {
    Resource::Account* account = resourceData.account.get();
    if (account == nullptr) {
        return;
    }
    // Only the reachable stage rises here; progress_stage and currentStage stay as they are until
    // SetStage is called.
    account->stage_lv += 1;
    // Achievements are checked only when the record is beaten, so climbing again over stages
    // already reached does not trigger the check.
    if (account->stage_lv > account->max_stage_lv) {
        account->max_stage_lv = account->stage_lv;
        CheckAchievement();
    }
    // Must follow the raise of stage_lv, because the unlock levels are compared with it.
    CalBattleSlot();
}

// ---------------------------------------------------------------------------
// Battle slots

void GameData::CalBattleSlot() {
    Resource::Account* account = resourceData.account.get();
    if (account == nullptr) {
        return;
    }
    // One rebirth is enough to keep all five slots open, whatever stage_lv is now.
    if (account->rebirth_num > 0) {
        account->battleSlotNum = kBattleSlots;
        return;
    }
    // Unlock entries are keyed from 0, and slots open strictly in order: the first missing or
    // unreached entry ends the count. With unlock levels 1, 10 and 50 and stage_lv 12, the count
    // stops at 2.
    int open = 0;
    while (open < kBattleSlots) {
        auto unlock = levelData.battle_unlock.find(open);
        if (unlock == levelData.battle_unlock.end() || unlock->second.level > account->stage_lv) {
            break;
        }
        ++open;
    }
    account->battleSlotNum = open;
}

int GameData::getSlotUnlockLevel(int slot) const {
    // Slots are numbered from 1 but the table from 0, hence the minus one. A slot without an entry
    // answers 0.
    auto unlock = levelData.battle_unlock.find(slot - 1);
    return unlock == levelData.battle_unlock.end() ? 0 : unlock->second.level;
}

Resource::Character* GameData::getSlotUnlockRewardCharacter(int slot) const {
    auto unlock = levelData.battle_unlock.find(slot - 1);
    return unlock == levelData.battle_unlock.end() ? nullptr
                                                   : getRCharacterData(unlock->second.reward_data);
}

// ---------------------------------------------------------------------------
// Party

void GameData::ResetParty() {
    // Each hero's place and pos are the source, and the party, reserve and mine crews are rebuilt
    // from them. Code that moves a hero must therefore change those two fields first and then call
    // this.
    battleParty.clear();
    reserveList.clear();
    for (auto& entry : resourceData.mines) {
        entry.second->crew.clear();
    }
    for (auto& entry : resourceData.characters) {
        Resource::Character* hero = entry.second.get();
        if (!hero->owned) {
            continue;
        }
        switch (hero->place) {
            case Resource::CHARACTER_PLACE_BATTLE: {
                // Indexing creates an empty entry for a new slot, so a null here means the slot is
                // still free in this pass.
                Resource::Character*& slot = battleParty[hero->pos];
                if (slot != nullptr) {
                    // Two heroes on one slot: the second stays listed in
                    // reserve rather than vanish from every list.
                    ReportError("ERROR -- Character(%d) and Character(%d) both in battle slot %d",
                                slot->share_character_index, hero->share_character_index,
                                hero->pos);
                    reserveList.push_back(hero);
                } else {
                    slot = hero;
                }
                break;
            }
            case Resource::CHARACTER_PLACE_RESERVE:
                reserveList.push_back(hero);
                break;
            case Resource::CHARACTER_PLACE_MINE:
                // A miner's pos packs two numbers: the mine index in the tens and above, the crew
                // place in the last digit. A pos of 37 is place 7 in mine 3.
                if (Resource::Mine* mine = getRMineData(hero->pos / 10)) {
                    mine->crew[hero->pos % 10] = hero;
                }
                break;
            default:
                break;
        }
    }
}

// Works as a toggle: a hero in battle goes to reserve whatever slot is given, and any other owned
// hero is placed. A slot of 0 or less asks for the lowest free one. A failed placement returns 0
// or the non-positive slot passed in, and a successful one the slot used.
int GameData::ChangePosParty(Resource::Character* hero, int slot) {
    if (hero == nullptr) {
        ReportError("ERROR -- party change without a hero");
        return slot <= 0 ? slot : 0;
    }
    Resource::Account* account = resourceData.account.get();
    if (hero->place == Resource::CHARACTER_PLACE_BATTLE) {
        hero->place = Resource::CHARACTER_PLACE_RESERVE;
        hero->pos = 0;
        // The running skill is ended before the recompute, since CalStatCharacter resets the
        // active skill's data only when isSkillRunning is false. The hero is recomputed here
        // because, once out of battleParty, it is no longer visited by CalStat.
        hero->isSkillRunning = false;
        if (hero->activeSkill) {
            hero->activeSkill->duration = 0.0f;
        }
        CalStatCharacter(hero);
    } else {
        if (!hero->owned || account == nullptr) {
            ReportError("ERROR -- Character(%d) is not the player's to place",
                        hero->share_character_index);
            return slot <= 0 ? slot : 0;
        }
        const int open = account->battleSlotNum;
        if (slot <= 0) {
            int freeSlot = 0;
            // Takes the lowest open slot with no entry: with slots 1 and 3 filled and four open,
            // the hero goes to slot 2.
            for (int candidate = 1; candidate <= open; ++candidate) {
                if (battleParty.find(candidate) == battleParty.end()) {
                    freeSlot = candidate;
                    break;
                }
            }
            if (freeSlot == 0) {
                return slot;
            }
            slot = freeSlot;
        } else if (slot > open || battleParty.find(slot) != battleParty.end()) {
            // A locked or taken slot: placing there would push a hero out of
            // every party list.
            return 0;
        }
        hero->place = Resource::CHARACTER_PLACE_BATTLE;
        hero->pos = slot;
        EventTracking(9, "BATTLE_PLACE", hero->share ? hero->share->name : std::string());
    }
    // The lists must be rebuilt before CalStat, which reads battleParty. This also removes a hero
    // placed from reserve or a mine from its former list.
    ResetParty();
    CalStat();
    return slot;
}

void GameData::UndeployParty(int slotIndex) {
    // The index counts from 0 while party slots count from 1, so index 0 addresses slot 1.
    Resource::Character* hero = getRCharacterDataWSlot(slotIndex + 1);
    if (hero == nullptr) {
        ReportError("ERROR -- no hero in battle slot %d", slotIndex + 1);
        return;
    }
    if (hero->place == Resource::CHARACTER_PLACE_BATTLE) {
        // The place test matters because ChangePosParty toggles: called on a hero outside battle,
        // it would deploy it instead. The -1 plays no part in the removal.
        ChangePosParty(hero, -1);
    }
}
