// Daily quests, achievements, server events and mines.
#include "core/app_hooks.h"
#include "core/app_services.h"
#include "core/game_data.h"
#include "core/report.h"

// ---------------------------------------------------------------------------
// Daily quests

void GameData::CheckDailyQuest() {
    // Counted afresh on each call, so repeated calls cannot inflate the result. Quests whose
    // reward was already taken still count.
    int completed = 0;
    for (const auto& entry : shareData.dailyQuests) {
        const Share::Daily_Quest& design = *entry.second;
        Resource::Daily_Quest* quest = getRDailyQuestData(design.type);
        if (quest == nullptr) {
            // insert reports whether the type is new to the set, which limits the report to once
            // per type however often this check runs. The quest itself is skipped and does not
            // count as complete.
            if (reportedMissingQuests.insert(design.type).second) {
                ReportError("ERROR -- Daily quest(%d) has no player record", design.type);
            }
            continue;
        }
        // Once complete, a quest stays complete even if a later answer sets
        // its progress lower.
        if (!quest->isComplete && quest->data >= design.complete_data) {
            quest->isComplete = true;
        }
        if (quest->isComplete) {
            ++completed;
        }
    }
    if (resourceData.account) {
        resourceData.account->dailyCompleteCount = completed;
    }
    CheckDailyQuestAlarm();
}

// Pays a completed quest once. The first test turns away unfinished quests and those already paid,
// so calling again has no effect.
void GameData::DailyQuestReward(Resource::Daily_Quest* quest) {
    if (quest == nullptr || !quest->isComplete || quest->is_reward) {
        return;
    }
    // Tested before is_reward is set, so a payout that cannot be made leaves the reward open to be
    // claimed later.
    if (quest->share == nullptr || resourceData.account == nullptr) {
        ReportError("ERROR -- Daily quest reward without its design record or account");
        return;
    }
    quest->is_reward = true;
    resourceData.account->cash += quest->share->reward;
}

void GameData::SetDailyData(int type, int data) {
    Resource::Daily_Quest* quest = getRDailyQuestData(type);
    if (quest == nullptr) {
        ReportError("ERROR -- Daily quest(%d) not found", type);
        return;
    }
    // The value replaces the stored progress and is not added to it, so callers pass the day's
    // running total. The check that follows may complete the quest at once.
    quest->data = data;
    CheckDailyQuest();
}

// Takes two counts of the same activity: the lifetime total, which achievement type 6 reads, and
// today's count, which goes to daily quest type 3.
void GameData::SetMasteryUpgradeNum(int total, int today) {
    if (resourceData.account) {
        resourceData.account->mastery_upgrade = total;
    }
    SetDailyData(3, today);
}

// ---------------------------------------------------------------------------
// Achievements

namespace {

Number FromInt64(long long value) {
    Number number;
    number = value;
    return number;
}

}  // namespace

// Gives the player's progress for one achievement type, in the same unit as its complete_data. A
// result of -1 means there is no single number to show, either because a record is absent or
// because the type has its own test in IsAchievementClear.
Number GameData::getAchievementData(const Share::Achievement* achievement) const {
    const Resource::Account* account = resourceData.account.get();
    if (achievement == nullptr || account == nullptr) {
        return Number(-1);
    }
    switch (achievement->type) {
        case 0:
            return account->max_money;
        case 1:
            // One less than the highest stage reached: a player whose highest stage is 51 has a
            // progress of 50.
            return Number(account->max_stage_lv - 1);
        case 2:
            return account->max_dps;
        case 3:
            return Number(account->max_click_sec);
        case 4:
            return FromInt64(account->boss_kill);
        case 5:
            return account->acc_money;
        case 6:
            return Number(account->mastery_upgrade);
        case 7:
            return FromInt64(account->monster_kill);
        case 8:
            return FromInt64(account->box_open);
        case 9:
            return FromInt64(account->max_critical_sec);
        case 10:
            return FromInt64(account->click);
        case 12: {
            int owned = 0;
            for (const auto& entry : resourceData.characters) {
                // The map also holds characters the player does not own, so its size cannot be
                // used as the count.
                owned += entry.second->owned ? 1 : 0;
            }
            return Number(owned);
        }
        case 15:
            return Number(account->rebirth_num);
        case 16:
            return FromInt64(account->medal);
        default:
            return Number(-1);  // 11, 13, 14 are cleared by their own test
    }
}

bool GameData::IsAchievementClear(const Share::Achievement* achievement) const {
    const Resource::Account* account = resourceData.account.get();
    if (achievement == nullptr || account == nullptr) {
        return false;
    }
    const Number& target = achievement->complete_data;
    switch (achievement->type) {
        case 11: {
            // Areas cleared: the highest world stage held has passed the
            // last stage of area target + 1.
            const long long needed = (static_cast<long long>(target.getFullInt()) + 1) * 10;
            // A target of 2 needs (2 + 1) * 10 = 30, so the area counts once worldStageLv is 30 or
            // more. The product is formed in 64 bits so that a large target cannot overflow.
            return needed <= account->worldStageLv;
        }
        case 13: {
            // Some owned hero has evolved from at most the target grade to at
            // least it.
            const int grade = target.getFullInt();
            for (const auto& entry : resourceData.characters) {
                const Resource::Character& hero = *entry.second;
                // The target must lie between the grade in the design and the grade held now, both
                // included. A hero designed at grade 2 and now at 4 clears targets 2, 3 and 4, but
                // not 1 or 5. Only heroes of design type 0 are considered.
                if (hero.owned && hero.share != nullptr && hero.share->type == 0 &&
                    hero.share->grade <= grade && grade <= hero.grade) {
                    return true;
                }
            }
            return false;
        }
        case 14: {
            const int grade = target.getFullInt();
            for (const auto& entry : resourceData.weapons) {
                const Resource::Weapon& weapon = *entry.second;
                // The same grade range test as for heroes, without a condition on the design type.
                if (weapon.owned && weapon.share != nullptr && weapon.share->grade <= grade &&
                    grade <= weapon.grade) {
                    return true;
                }
            }
            return false;
        }
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 12:
        case 15:
        case 16:
            // The listed types compare their target with the shared progress value. A new type of
            // this sort needs a case in getAchievementData as well; listed only here, it would be
            // compared with -1.
            return target <= getAchievementData(achievement);
        default:
            // An unknown type stays uncleared, so CheckAchievement does not create a record for
            // it.
            return false;
    }
}

// Creates a record for each achievement newly cleared. The record itself is the proof of clearing:
// once it exists the design is skipped, so a later drop in progress takes nothing away.
void GameData::CheckAchievement() {
    bool added = false;
    for (const auto& entry : shareData.achievements) {
        const Share::Achievement* design = entry.second.get();
        if (getRAchievementData(design->index) != nullptr || !IsAchievementClear(design)) {
            continue;
        }
        auto record = std::make_unique<Resource::Achevement>();
        record->index = design->index;
        record->share = design;
        record->isNew = true;
        resourceData.achievements[design->index] = std::move(record);
        alarms[UI_ALARM_ACHIEVEMENT] = true;
        // Platform achievements are numbered from 0 here while design indexes run one higher, so
        // index 1 unlocks platform entry 0.
        UnlockPlatformAchievement(design->index - 1);
        added = true;
    }
    // The stats are recalculated once after the loop, not once per record, and not at all when
    // nothing was gained. The count is taken from the map's size, so it includes records from
    // earlier calls.
    if (added) {
        CalStatAchieve();
        if (resourceData.account) {
            resourceData.account->achievementCount =
                static_cast<int>(resourceData.achievements.size());
        }
    }
}

// Runs the same clearing test over the world boss designs, but keeps its records, alarm and count
// separate from CheckAchievement. The same index may therefore exist in both maps. No platform
// achievement is unlocked here.
void GameData::CheckWorldboss() {
    bool added = false;
    for (const auto& entry : shareData.worldbossAchievements) {
        const Share::Achievement* design = entry.second.get();
        if (getRAchievementWBData(design->index) != nullptr || !IsAchievementClear(design)) {
            continue;
        }
        auto record = std::make_unique<Resource::Achevement>();
        record->index = design->index;
        record->share = design;
        record->isNew = true;
        resourceData.worldbossAchievements[design->index] = std::move(record);
        alarms[UI_ALARM_WORLDBOSS_ACHIEVE] = true;
        added = true;
    }
    if (added) {
        CalStatAchieve();
        if (resourceData.account) {
            resourceData.account->wbAchievementCount =
                static_cast<int>(resourceData.worldbossAchievements.size());
        }
    }
}

// ---------------------------------------------------------------------------
// Server events

void GameData::CheckEvent() {
    LevelData& level = levelData;
    // Everything is switched off first and turned on again only by events running now. This is how
    // an event that has ended loses its effect, so the function has to be called again as time
    // passes.
    level.activeEventValue = 0;
    level.isWorldClearEvent = false;
    level.isSuperRebirthEvent = false;
    const int now = GetCurrentClientTime();
    bool valueFound = false;
    for (const EventTime& event : level.event) {
        // Both ends belong to the event: one from 100 to 200 runs at 100 and still at 200.
        if (event.start_time > now || now > event.end_time) {
            continue;
        }
        // The first running event of type 0 in list order supplies the value. The separate flag is
        // needed because 0 may itself be the first event's value and must not be replaced by a
        // later one.
        if (event.event_type == 0 && !valueFound) {
            level.activeEventValue = event.event_data_i;
            valueFound = true;
        } else if (event.event_type == 1) {
            level.isWorldClearEvent = true;
        } else if (event.event_type == 3) {
            level.isSuperRebirthEvent = true;
        }
    }
}

// ---------------------------------------------------------------------------
// Mines

void GameData::DependMineData() {
    for (const auto& entry : shareData.mines) {
        // operator[] creates an empty slot for a mine the player has no record of, and the
        // reference lets the new record go straight into it. Mines that already have a record are
        // left untouched, so repeated calls lose no progress.
        std::unique_ptr<Resource::Mine>& mine = resourceData.mines[entry.first];
        if (mine == nullptr) {
            mine = std::make_unique<Resource::Mine>();
            mine->share_mine_index = entry.first;
            mine->isOpen = false;
            mine->share = entry.second.get();
        }
    }
}

void GameData::UpgradeMineLV(int mineIndex, int n) {
    Resource::Mine* mine = getRMineData(mineIndex);
    if (mine == nullptr) {
        ReportError("ERROR -- Mine(%d) not found", mineIndex);
        return;
    }
    // The level and reward_data move together by the same n; neither is checked against a limit
    // here.
    mine->lv += n;
    mine->reward_data += n;
}

// Replaces a mine's crew. The old crew goes to the reserve first and the new one is seated
// afterwards, so a hero who is in both ends up in the mine. In the opposite order that hero would
// be sent away.
void GameData::ChangeMinePosParty(int mineIndex, const std::map<int, Resource::Character*>& crew) {
    Resource::Mine* mine = getRMineData(mineIndex);
    if (mine == nullptr) {
        ReportError("ERROR -- Mine(%d) not found", mineIndex);
        return;
    }
    // Copied: ResetParty rebuilds the mine's crew map below.
    const std::map<int, Resource::Character*> previous = mine->crew;
    for (const auto& seat : previous) {
        Resource::Character* hero = seat.second;
        if (hero == nullptr) {
            continue;
        }
        hero->place = Resource::CHARACTER_PLACE_RESERVE;
        hero->pos = 0;
        CalStatCharacter(hero);
    }
    std::map<int, Resource::Character*> placed;  // the crew without empty seats
    for (const auto& seat : crew) {
        Resource::Character* hero = seat.second;
        if (hero == nullptr) {
            ReportError("ERROR -- Mine(%d) seat(%d) without a hero", mineIndex, seat.first);
            continue;
        }
        hero->place = Resource::CHARACTER_PLACE_MINE;
        // Mine and seat share one number: mine 3, seat 2 is 32. This stays unambiguous only for
        // seats 0 to 9, since seat 12 of mine 3 would give 42, the same as seat 2 of mine 4.
        hero->pos = mineIndex * 10 + seat.first;
        placed[seat.first] = hero;
    }
    // mine->crew is not written directly here. The new seating reaches it through each hero's
    // place and pos, so both must be set before the rebuild.
    ResetParty();
    // Calculated from the local map, so the stored damage counts only the heroes just seated in
    // this mine.
    mine->dps = CalStat(placed, true).totalDps;
}
