// Active skills: the skill value, the start and end of a running skill, the
// cool-down clock and what each skill kind adds to the stats.
//
// A hero's own entry (entryKind 1) belongs to the hero; a temporary entry
// (entryKind 2, a fairy's gift) belongs to `runningSkills` and is deleted
// when it ends.
#include <memory>

#include "core/app_hooks.h"
#include "core/game_data.h"
#include "core/report.h"
#include "core/rule_math.h"

using rules::TruncInt;

namespace {

constexpr int kOwnSkill = 1;
constexpr int kTemporarySkill = 2;

// Both parts are needed: callers go on to use the owner pointer, and an entry marked as a hero's
// own may still lack one.
bool IsOwnSkill(const Resource::ActiveSkill& skill) {
    return skill.entryKind == kOwnSkill && skill.owner != nullptr;
}

int SkillKind(const Resource::ActiveSkill& skill) {
    // -1 matches no case in EndSkill, so an entry without a design record gets only the general
    // clean-up.
    return skill.share != nullptr ? skill.share->type : -1;
}

// These kinds act once, so the start functions give them a fixed duration of 1.0 and ignore data2
// and the hero's time multiplier. Kind 20 belongs to this group in battle only; in a raid it runs
// for its normal time.
bool OneUseInBattle(int kind) {
    return kind == 0 || kind == 13 || kind == 20;
}

bool OneUseInRaid(int kind) {
    return kind == 0 || kind == 13;
}

// The hero's own skill when it can start; reported otherwise.
Resource::ActiveSkill* StartableSkill(Resource::Character* hero) {
    if (hero == nullptr) {
        ReportError("ERROR -- AddActiveSkill without a hero");
        return nullptr;
    }
    // The hero keeps ownership, and the running list only borrows this pointer. Neither the
    // cool-down nor isSkillRunning is tested here, so those conditions are for the caller to
    // check.
    Resource::ActiveSkill* skill = hero->activeSkill.get();
    if (skill == nullptr || skill->share == nullptr) {
        ReportError("ERROR -- Character(%d) has no active skill", hero->share_character_index);
        return nullptr;
    }
    return skill;
}

int CoolDownEnd(float coolTime) {
    // Gives a point on the client clock, not a remaining time. The fraction of the cool-down is
    // dropped, so 12.7 counts as 12 seconds.
    return rules::ClampInt(static_cast<long long>(GetCurrentClientTime()) + TruncInt(coolTime));
}

}  // namespace

// ---------------------------------------------------------------------------
// The skill value

void GameData::ResetActiveSkillData(Resource::ActiveSkill* skill) {
    // Only a hero's own entry is recalculated. A temporary one keeps the value it was created
    // with.
    if (skill == nullptr || skill->entryKind != kOwnSkill || skill->share == nullptr) {
        return;
    }
    const Resource::Character* owner = skill->owner;
    if (owner == nullptr || owner->share == nullptr) {
        skill->value = skill->share->data1;
        return;
    }
    // Grade 1 is the base and each grade above it adds active_grow: a data1 of 50, grade 3 and a
    // growth of 10 give 50 + 2 * 10 = 70.
    skill->value =
        skill->share->data1 + static_cast<float>(owner->grade - 1) * owner->share->active_grow;
}

// ---------------------------------------------------------------------------
// Start

void GameData::AddActiveSkill(Resource::Character* hero) {
    // Starts the skill in battle and begins its cool-down at the same moment, so the cool-down
    // runs alongside the effect and not after it.
    Resource::ActiveSkill* skill = StartableSkill(hero);
    if (skill == nullptr) {
        return;
    }
    hero->skill_end_time = CoolDownEnd(skill->share->cool_time);
    hero->isSkillRunning = true;
    skill->duration =
        OneUseInBattle(skill->share->type) ? 1.0f : skill->share->data2 * hero->skillTimeMulti;
    // Must precede CalStatActived, which rebuilds the bonuses from this list and would otherwise
    // miss the new skill.
    runningSkills.push_back(skill);
    CalStatActived();
}

// Starts the skill for a given party and hands back that party's stats. Unlike the overload above,
// it does not touch skill_end_time, so no cool-down starts here.
void GameData::AddActiveSkill(Resource::Character* hero, const Party& party, StatData& stats) {
    Resource::ActiveSkill* skill = StartableSkill(hero);
    if (skill == nullptr) {
        return;
    }
    hero->isSkillRunning = true;
    skill->duration = skill->share->data2 * hero->skillTimeMulti;
    runningSkills.push_back(skill);
    CalStatActived();
    // CalStatActived has to run first: it refreshes the skill bonus fields, so the party's stats
    // are calculated with the new skill already running.
    stats = CalStat(party, true);
}

namespace {

// A temporary entry of the design skill, or null when there is none.
std::unique_ptr<Resource::ActiveSkill> MakeTemporarySkill(const GameData& gd, int designIndex,
                                                          int entryKind) {
    const Share::ActiveSkill* design = gd.getActiveSkillData(designIndex);
    if (design == nullptr) {
        ReportError("ERROR -- ActiveSkill(%d) not found", designIndex);
        return nullptr;
    }
    if (entryKind != kTemporarySkill) {
        // An entry without a hero is always temporary: the list must free it.
        ReportError("ERROR -- ActiveSkill(%d) entry kind %d has no hero, kept as temporary",
                    designIndex, entryKind);
    }
    auto skill = std::make_unique<Resource::ActiveSkill>();
    // There is no hero, so data2 and data1 are taken as they stand, without a time multiplier or
    // growth by grade.
    skill->duration = design->data2;
    skill->value = design->data1;
    skill->entryKind = kTemporarySkill;
    skill->share = design;
    return skill;
}

}  // namespace

void GameData::AddActiveSkill(int designIndex, int entryKind) {
    std::unique_ptr<Resource::ActiveSkill> skill =
        MakeTemporarySkill(*this, designIndex, entryKind);
    if (skill == nullptr) {
        return;
    }
    // release hands the entry over to the raw pointer list. From here on TakeOut is what frees it,
    // so erasing it from the list by other means would leak it.
    runningSkills.push_back(skill.release());
    CalStatActived();
}

// The raid version of the start. It shares runningSkills with battle and differs in the one-use
// kinds and in which stats are rebuilt, so an entry started here should be ended by
// RemoveWorldbossActiveSkill.
void GameData::AddWorldbossActiveSkill(Resource::Character* hero) {
    Resource::ActiveSkill* skill = StartableSkill(hero);
    if (skill == nullptr) {
        return;
    }
    hero->skill_end_time = CoolDownEnd(skill->share->cool_time);
    hero->isSkillRunning = true;
    skill->duration =
        OneUseInRaid(skill->share->type) ? 1.0f : skill->share->data2 * hero->skillTimeMulti;
    runningSkills.push_back(skill);
    CalStatActivedWorldboss();
}

void GameData::AddWorldbossActiveSkill(Resource::Character* hero, const Party& party,
                                       WorldbossStatData& stats) {
    Resource::ActiveSkill* skill = StartableSkill(hero);
    if (skill == nullptr) {
        return;
    }
    // As in the battle overload that takes a party, skill_end_time is left alone.
    hero->isSkillRunning = true;
    skill->duration =
        OneUseInRaid(skill->share->type) ? 1.0f : skill->share->data2 * hero->skillTimeMulti;
    runningSkills.push_back(skill);
    CalStatActivedWorldboss();
    stats = CalStatWorldboss(party, true);
}

void GameData::AddWorldbossActiveSkill(int designIndex, int entryKind) {
    std::unique_ptr<Resource::ActiveSkill> skill =
        MakeTemporarySkill(*this, designIndex, entryKind);
    if (skill == nullptr) {
        return;
    }
    runningSkills.push_back(skill.release());
    CalStatActivedWorldboss();
}

// ---------------------------------------------------------------------------
// End

namespace {

// Undoes what a running skill set on its hero; `raid` picks the raid block.
void EndSkill(GameData& gd, Resource::ActiveSkill& skill, bool raid) {
    // Null for a temporary entry, which has no hero state to undo.
    Resource::Character* owner = IsOwnSkill(skill) ? skill.owner : nullptr;
    switch (SkillKind(skill)) {
        case 12:
            if (owner != nullptr) {
                owner->killStackDpsPercent = 0;
            }
            // The ending skill is still in the list and counts itself, so 1 means it is the last
            // of its kind. With two running, ending the first keeps the stacks and ending the
            // second clears them. EndSkill must therefore run before TakeOut.
            if (gd.FindRunningSkillCount(12) <= 1) {
                gd.updateUserData.killStacks = 0;
            }
            break;
        case 17:
        case 2:
            if (owner != nullptr) {
                // Raid and battle keep this bonus in different places, and each clears only its
                // own. CalStatActive does not zero hero-bound fields, so a bonus not cleared here
                // would outlive the skill.
                if (raid && owner->raidStats != nullptr) {
                    owner->raidStats->skillDpsPercent = 0;
                } else if (!raid) {
                    owner->skillDpsPercent = 0;
                }
                if (SkillKind(skill) == 17 && owner->share != nullptr) {
                    // Kind 17 swaps the hero's attack type while it runs; the design record holds
                    // the original to go back to.
                    owner->atkType = owner->share->atk_type;
                }
            }
            break;
        default:
            // The shared bonuses need no undoing, because the recalculation after removal starts
            // from zero without this entry.
            break;
    }
    if (owner != nullptr) {
        owner->isSkillRunning = false;
        // The multipliers last for one run. Clearing them here keeps a boost from carrying over to
        // the hero's next start, and the value is then set back to what the hero's grade gives.
        owner->skillValueMulti = 1.0f;
        owner->skillTimeMulti = 1.0f;
        gd.ResetActiveSkillData(&skill);
    }
}

// Takes entry `listIndex` out of the list, freeing a temporary one.
void TakeOut(std::vector<Resource::ActiveSkill*>& list, int listIndex) {
    // The pointer is saved before the erase, since the slot is gone afterwards. A hero's own entry
    // is only unlisted, because the hero still owns it.
    Resource::ActiveSkill* skill = list[static_cast<size_t>(listIndex)];
    list.erase(list.begin() + listIndex);
    if (skill->entryKind == kTemporarySkill) {
        delete skill;
    }
}

}  // namespace

void GameData::RemoveActiveSkill(int listIndex) {
    if (listIndex < 0 || listIndex >= static_cast<int>(runningSkills.size())) {
        ReportError("ERROR -- RemoveActiveSkill(%d) out of range", listIndex);
        return;
    }
    // EndSkill reads the entry, so it must finish before TakeOut, which may delete it. Entries
    // behind listIndex then move down by one, and an index saved earlier no longer points to the
    // same skill.
    EndSkill(*this, *runningSkills[static_cast<size_t>(listIndex)], false);
    TakeOut(runningSkills, listIndex);
    CalStatActived();
}

void GameData::RemoveWorldbossActiveSkill(int listIndex) {
    if (listIndex < 0 || listIndex >= static_cast<int>(runningSkills.size())) {
        ReportError("ERROR -- RemoveWorldbossActiveSkill(%d) out of range", listIndex);
        return;
    }
    EndSkill(*this, *runningSkills[static_cast<size_t>(listIndex)], true);
    TakeOut(runningSkills, listIndex);
    CalStatActivedWorldboss();
}

void GameData::RemoveAllActiveSkill() {
    // Runs from the back so that each erase leaves the remaining indexes valid. The stats are
    // recalculated once at the end instead of after each removal.
    for (int i = static_cast<int>(runningSkills.size()) - 1; i >= 0; --i) {
        EndSkill(*this, *runningSkills[static_cast<size_t>(i)], false);
        TakeOut(runningSkills, i);
    }
    updateUserData.killStacks = 0;
    CalStatActived();
}

// ---------------------------------------------------------------------------
// Queries

int GameData::FindRunningSkill(int kind) const {
    for (size_t i = 0; i < runningSkills.size(); ++i) {
        if (SkillKind(*runningSkills[i]) == kind) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int GameData::FindRunningSkillCount(int kind) const {
    int count = 0;
    for (const Resource::ActiveSkill* skill : runningSkills) {
        if (SkillKind(*skill) == kind) {
            ++count;
        }
    }
    return count;
}

Resource::ActiveSkill* GameData::getFairySkill() const {
    // Searches from the back, so the most recently started temporary skill is returned. The list
    // still owns it, and the pointer dies with its removal.
    for (auto it = runningSkills.rbegin(); it != runningSkills.rend(); ++it) {
        if ((*it)->entryKind == kTemporarySkill) {
            return *it;
        }
    }
    return nullptr;
}

bool GameData::CheckSkillMonsterKill() {
    if (FindRunningSkill(12) < 0) {
        return false;
    }
    // One kill adds one stack, however many skills of kind 12 are running. The stats are not
    // recalculated here; the result tells the caller whether a stack was gained.
    updateUserData.killStacks += 1;
    return true;
}

// ---------------------------------------------------------------------------
// Cool-down clock

void GameData::InitSkillTime() {
    const Resource::Account* account = resourceData.account.get();
    if (account == nullptr) {
        return;
    }
    // The distance between the client clock and the account's own time. It is negative when the
    // client clock is behind.
    const long long shift = static_cast<long long>(GetCurrentClientTime()) -
                            static_cast<long long>(account->current_time);
    for (auto& entry : resourceData.characters) {
        Resource::Character& hero = *entry.second;
        if (account->current_time < hero.skill_end_time) {
            // Moves a pending end onto the client clock while keeping the time left. With an
            // account time of 1000, an end of 1060 and a client clock of 5000, the end becomes
            // 5060, still 60 seconds away. A second call on the same data could shift it again, so
            // this belongs right after loading.
            hero.skill_end_time = rules::ClampInt(hero.skill_end_time + shift);
        }
    }
}

void GameData::ResetSkillCool() {
    for (auto& entry : resourceData.characters) {
        // Zero lies before any current clock time, so each cool-down reads as over. Skills already
        // running are not ended.
        entry.second->skill_end_time = 0;
    }
}

// ---------------------------------------------------------------------------
// Stat effects

void GameData::CalStatActive(Resource::ActiveSkill* skill) {
    if (skill == nullptr || skill->share == nullptr) {
        return;
    }
    const float value = skill->getSkillData();
    // Cut per skill, before summing: two skills worth 12.6 add 24 to a whole-number bonus, not 25.
    // The critical and tap gold bonuses use the uncut value.
    const int whole = TruncInt(value);
    Resource::Character* owner = IsOwnSkill(*skill) ? skill->owner : nullptr;
    switch (skill->share->type) {
        case 2:
            if (owner != nullptr) {
                owner->skillDpsPercent = whole;
            }
            break;
        case 3:
            skillCriticalChance += value;
            break;
        case 4:
            skillCriticalMulti += value;
            break;
        case 5:
            skillGoldPercent += whole;
            break;
        case 6:
            skillTapGold += value;
            break;
        case 7:
            skillTapPercent += whole;
            break;
        case 9:
            skillAllDpsPercent += whole;
            break;
        case 10:
            skillAtkType0Percent += whole;
            break;
        case 11:
            skillAtkType1Percent += whole;
            break;
        case 12:
            if (owner != nullptr) {
                owner->killStackDpsPercent = whole;
            }
            break;
        case 17:
            if (owner != nullptr) {
                owner->skillDpsPercent = whole;
                if (owner->share != nullptr) {
                    // Derived from the design's type, not the current one. This runs on every
                    // recalculation, and flipping the current type would switch it back each
                    // second time.
                    owner->atkType = owner->share->atk_type == 0 ? 1 : 0;
                }
            }
            break;
        case 19:
            skillWeakPercent += whole;
            break;
        default:
            break;  // the scenes apply the other kinds
    }
}

// The raid counterpart of CalStatActive. Kinds 5, 6, 12 and 19 have no effect here, and a hero's
// own damage bonus goes to raidStats instead of the battle field.
void GameData::CalStatActiveWorldboss(Resource::ActiveSkill* skill) {
    if (skill == nullptr || skill->share == nullptr) {
        return;
    }
    const float value = skill->getSkillData();
    const int whole = TruncInt(value);
    Resource::Character* owner = IsOwnSkill(*skill) ? skill->owner : nullptr;
    switch (skill->share->type) {
        case 2:
        case 17:
            // Without a raid block, neither the bonus nor the attack type swap of kind 17 is
            // applied.
            if (owner != nullptr && owner->raidStats != nullptr) {
                owner->raidStats->skillDpsPercent = whole;
                if (skill->share->type == 17 && owner->share != nullptr) {
                    owner->atkType = owner->share->atk_type == 0 ? 1 : 0;
                }
            }
            break;
        case 3:
            skillCriticalChance += value;
            break;
        case 4:
            skillCriticalMulti += value;
            break;
        case 7:
            skillTapPercent += whole;
            break;
        case 9:
            skillAllDpsPercent += whole;
            break;
        case 10:
            skillAtkType0Percent += whole;
            break;
        case 11:
            skillAtkType1Percent += whole;
            break;
        default:
            break;
    }
}

namespace {

// Clears only the bonuses shared by the party. Fields on the heroes are left to EndSkill.
void ZeroSkillBonuses(GameData& gd, bool withWeak) {
    gd.skillAllDpsPercent = 0;
    gd.skillTapPercent = 0;
    gd.skillCriticalChance = 0.0f;
    gd.skillCriticalMulti = 0.0f;
    gd.skillTapGold = 0.0f;
    gd.skillGoldPercent = 0;
    gd.skillAtkType0Percent = 0;
    gd.skillAtkType1Percent = 0;
    // The raid pass does not write skillWeakPercent, so it asks to leave the battle value in
    // place.
    if (withWeak) {
        gd.skillWeakPercent = 0;
    }
}

}  // namespace

void GameData::CalStatActived() {
    // Rebuilding from zero lets this run after every start and end without counting a skill twice.
    // CalStat comes last, once the bonus fields are complete.
    ZeroSkillBonuses(*this, true);
    for (Resource::ActiveSkill* skill : runningSkills) {
        CalStatActive(skill);
    }
    CalStat();
}

void GameData::CalStatActivedWorldboss() {
    // Battle and raid write to the same bonus fields, so the last pass to run decides what they
    // hold. After this one the gold and tap gold bonuses are zero, as no raid kind fills them.
    ZeroSkillBonuses(*this, false);
    for (Resource::ActiveSkill* skill : runningSkills) {
        CalStatActiveWorldboss(skill);
    }
    CalStatWorldboss();
}
