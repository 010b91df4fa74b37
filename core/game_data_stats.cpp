// Combat stats: each hero's damage per second, a party's stats, the bonus
// groups and the raid party's stats.
//
// Every "x P(v)" below is Number::operator*=(float) with P(v) = 1 + v / 100
// in single precision, applied in this order; each step truncates.
#include <algorithm>
#include <vector>

#include "core/game_data.h"
#include "core/report.h"
#include "core/rule_math.h"

using rules::PercentFactor;
using rules::TruncInt;

namespace {

// The milestone walk: multiplies `value` by each milestone's `multi` from
// level 1 up to `level`. Milestones of an entry lie at `from`, `from` +
// `interval`, ...; a step that reaches the next entry's `from` goes on from
// there. A downloaded table could hold entries no level reaches or intervals
// that never advance, so the walk stops when no entry applies or an interval
// is below 1.
void ApplyMilestones(Number& value, const std::vector<UpgradeBonus>& table, int level) {
    // Traced with entries {from 0, interval 25, multi 2} and {from 100, interval 50, multi 3} at
    // level 160: 25, 50 and 75 each give x2, 100 and 150 each give x3, and 200 ends the walk, for
    // x72 in all.
    long long m = 0;
    int previous = -1;
    while (m <= level) {
        int found = -1;
        // The backward search takes the last entry whose `from` is reached, so the table must be
        // sorted by rising `from`.
        for (int i = static_cast<int>(table.size()) - 1; i >= 0; --i) {
            if (table[i].from <= m) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            return;
        }
        const UpgradeBonus& entry = table[found];
        // On entering a new entry the position is pulled back to its `from`, so a stride that
        // overshot still lands on that entry's first milestone.
        if (found != previous) {
            m = entry.from;
        }
        // Level 0 is only the starting point of the walk and never multiplies.
        if (m > 0) {
            value *= static_cast<float>(entry.multi);
        }
        previous = found;
        if (entry.interval < 1) {
            return;
        }
        m += entry.interval;
    }
}

// The next milestone above `level`, and its multiplier; 0 and 0 when the
// table names none.
void NextMilestone(const std::vector<UpgradeBonus>& table, int level, int& nextLevel, int& multi) {
    nextLevel = 0;
    multi = 0;
    if (table.empty()) {
        return;
    }
    // Finds the first entry that begins above the level; the one before it is the entry the level
    // lies in.
    size_t above = table.size();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].from > level) {
            above = i;
            break;
        }
    }
    const bool useLast = above == 0 || above == table.size();
    const UpgradeBonus& entry = useLast ? table.back() : table[above - 1];
    if (entry.interval < 1) {
        return;
    }
    // The integer division counts whole intervals already passed, and the plus one moves beyond
    // them, so a level standing on a milestone gets the following one. With from 0 and interval
    // 25, level 60 gives 75 and level 75 gives 100.
    const long long next = static_cast<long long>(entry.from) +
                           static_cast<long long>(entry.interval) *
                               ((static_cast<long long>(level) - entry.from) / entry.interval + 1);
    nextLevel = rules::ClampInt(next);
    multi = entry.multi;
    // When the next entry starts at or before the computed milestone, its own start and multiplier
    // win. With a x3 entry at 100, level 80 reports 100 and x3 rather than the current entry's
    // multiplier.
    if (!useLast && next >= table[above].from) {
        nextLevel = table[above].from;
        multi = table[above].multi;
    }
}

// The bonus grows with the combo but never passes 100 percent: combo 50 at 0.3 gives 15, and at
// 3.0 it gives 100 rather than 150.
float ComboRate(int combo, float percent) {
    return std::min(100.0f, static_cast<float>(combo) * percent);
}

// The factor a kind-16 passive puts on the hero's mastery at `position`.
void CollectMasteryFactor(const Resource::Character& hero, const Resource::Passive* passive,
                          std::vector<float>& factors) {
    if (passive == nullptr || passive->share == nullptr || passive->share->type != 16) {
        return;
    }
    // The passive's data2 is a position in the hero's mastery list, not a mastery kind or index
    // key, so the order of that list matters.
    const int position = TruncInt(passive->share->data2);
    if (position < 0 || position >= static_cast<int>(factors.size())) {
        return;  // names no mastery of this hero
    }
    // Factors multiply, so two passives of 50 on the same mastery give 1.5 x 1.5 = 2.25.
    factors[position] *= PercentFactor(passive->value);
}

// A weapon's special passive works only in the hands of the hero that its design names;
// CollectMasteryFactor and the passive steps must be guarded by the same test.
bool AppliesSpecialPassive(const Resource::Weapon& weapon, const Resource::Character& hero) {
    return weapon.share != nullptr && weapon.share->sp_character == hero.share_character_index;
}

// Attack-type bonuses of the party and the skills, as the battle and the raid
// apply them.
void ApplyAttackTypeBonus(Number& dps, int attackType, int type0Sum, int type1Sum, int skillType0,
                          int skillType1) {
    // The party sum and the skill percent are separate factors: 50 and 20 give 1.5 x 1.2 = 1.8,
    // not 1.7. Attack types other than 0 and 1 get neither.
    if (attackType == 0) {
        dps *= PercentFactor(static_cast<float>(type0Sum));
        dps *= PercentFactor(static_cast<float>(skillType0));
    } else if (attackType == 1) {
        dps *= PercentFactor(static_cast<float>(type1Sum));
        dps *= PercentFactor(static_cast<float>(skillType1));
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Masteries and the tap

void GameData::CalMasteryData(const Share::Mastery* design, int level, Number& value,
                              Number& second) {
    // Both outputs are written on every path, so callers may pass unset Numbers; a missing design
    // yields 0 and 1.
    second = Number(1);
    if (design == nullptr) {
        value = Number(0);
        return;
    }
    // Growth is linear in the level, and only type 0 also gets milestones. With data 5, level 50
    // and a x2 milestone every 25 levels, 250 becomes 1000.
    value = Number(design->data) * static_cast<float>(level);
    if (design->type == 0) {
        ApplyMilestones(value, levelData.mastery_upgrade_bonus, level);
    }
}

void GameData::CalMasteryData(Resource::Mastery* mastery) {
    if (mastery == nullptr) {
        return;
    }
    CalMasteryData(mastery->share, mastery->lv, mastery->value, mastery->secondValue);
    // The owner's own figures are refreshed at once, but without the party bonuses that CalStat
    // multiplies in. A hero in battle needs a CalStat afterwards to have its final damage again.
    if (mastery->owner != nullptr) {
        CalStatCharacter(mastery->owner);
    }
}

void GameData::CalStatMastery() {
    // An owner is recomputed once per mastery, and its last recompute sees all of its new mastery
    // values.
    for (auto& entry : resourceData.masteries) {
        CalMasteryData(entry.second.get());
    }
}

Number GameData::getMasteryDataNext(Resource::Mastery* mastery, int n) {
    if (mastery == nullptr) {
        return Number(0);
    }
    Number now;
    Number next;
    Number second;
    // Works on local Numbers through the design overload, so the preview changes neither the
    // mastery nor its owner. Milestones crossed on the way count: with data 5 and x2 at level 25,
    // going from 24 to 25 gains 250 - 120 = 130.
    CalMasteryData(mastery->share, mastery->lv, now, second);
    CalMasteryData(mastery->share, mastery->lv + n, next, second);
    return next - now;
}

void GameData::CalMasteryNextMul(const Share::Mastery* design, int level, int& nextLevel,
                                 int& multi) {
    // Only type 0 masteries pass through the milestone table in CalMasteryData, so other types
    // report no next milestone.
    if (design == nullptr || design->type != 0) {
        nextLevel = 0;
        multi = 0;
        return;
    }
    NextMilestone(levelData.mastery_upgrade_bonus, level, nextLevel, multi);
}

Number GameData::CalClickDamage(int extraLevels) {
    // The extra levels let getClickDamageNext preview an upgrade without changing the stored
    // level. CalClickDamage(0) is the present damage.
    const long long level =
        static_cast<long long>(getClickLevel()) + static_cast<long long>(extraLevels);
    Number value;
    // Formed in 64 bits, so a huge level cannot wrap into a negative damage.
    value = (level + 1) * static_cast<long long>(levelData.click_damage);
    ApplyMilestones(value, levelData.click_upgrade_bonus, rules::ClampInt(level));
    return value;
}

Number GameData::getClickDamageNext(int n) {
    return CalClickDamage(n) - CalClickDamage(0);
}

void GameData::CalClickDamageNextMul(int level, int& nextLevel, int& multi) {
    NextMilestone(levelData.click_upgrade_bonus, level, nextLevel, multi);
}

// ---------------------------------------------------------------------------
// One hero

void GameData::CalStatPassive(Resource::Character* hero, const Resource::Passive* passive) {
    if (hero == nullptr || passive == nullptr || passive->share == nullptr) {
        return;
    }
    Resource::Character& h = *hero;
    // This only adds to the hero's fields, so it must run after CalStatCharacter has cleared them;
    // a second call without that reset would count the passive twice. Whole-percent fields drop
    // the fraction, so 7.9 adds 7, while float fields keep it.
    const float a = passive->value;
    switch (passive->share->type) {
        case 0:
            h.goldPercent += TruncInt(a);
            break;
        case 1:
            h.allStageMonsterChance += a;
            break;
        case 2:
            h.bossGoldPercent += TruncInt(a);
            break;
        case 3:
            h.awayDpsPercent += TruncInt(a);
            break;
        case 4:
            h.awayGoldPercent += TruncInt(a);
            break;
        case 5:
            h.criticalChance += a;
            break;
        case 6:
            h.criticalMulti += a;
            break;
        case 7:
            h.luckyCoinChance += a;
            break;
        case 8:
            h.comboPercent += a;
            break;
        case 9:
            h.comboGoldPercent += a;
            break;
        case 10:
            h.ownDpsPercent += TruncInt(a);
            break;
        case 11:
            h.passiveTapDamagePercent += TruncInt(a);
            break;
        case 12:
            h.dpsToTapPercent += a;
            break;
        case 13:
            h.allDpsPercent += TruncInt(a);
            break;
        case 14:
            h.atkType0DpsPercent += TruncInt(a);
            break;
        case 15:
            h.atkType1DpsPercent += TruncInt(a);
            break;
        // 16 raises one of the hero's masteries; CalStatCharacter applies it
        // to that mastery's value within the same computation.
        case 17:
            // The weak multiplier is a plain factor rather than a percent, so a passive of 25 adds
            // 0.25 to it.
            h.weakMultiBonus += a / 100.0f;
            break;
        case 18:
            h.goblinCashPercent = TruncInt(static_cast<float>(h.goblinCashPercent) + a);
            break;
        case 19:
            h.goblinStonePercent = TruncInt(static_cast<float>(h.goblinStonePercent) + a);
            break;
        case 20:
            h.passiveKind20Value += a / 100.0f;
            break;
        case 21:
            h.combo25Percent += a;
            break;
        default:
            break;
    }
}

void GameData::CalStatWeapon() {
    for (auto& entry : resourceData.weapons) {
        Resource::Weapon& weapon = *entry.second;
        if (weapon.share == nullptr) {
            continue;
        }
        if (weapon.passive != nullptr && weapon.passive->share != nullptr) {
            // Grade 1 gives the design's base value and each further grade adds passive_grow: base
            // 10 with growth 2.5 is 17.5 at grade 4. The value is assigned, not added, so repeated
            // calls are harmless.
            weapon.passive->value =
                weapon.passive->share->data1 +
                static_cast<float>(weapon.grade - 1) * weapon.share->passive_grow;
        }
        if (weapon.spPassive != nullptr && weapon.spPassive->share != nullptr) {
            // The special passive takes its design value whatever the weapon's grade. No hero is
            // recomputed here, so the new values take effect at the next stat pass.
            weapon.spPassive->value = weapon.spPassive->share->data1;
        }
    }
}

void GameData::CalStatCharacter(Resource::Character* hero) {
    // An unowned hero keeps its old figures untouched, which is why the party code must test the
    // same conditions before multiplying further.
    if (hero == nullptr || !hero->owned) {
        return;
    }
    Resource::Character& h = *hero;
    if (h.share == nullptr) {
        return;  // not linked yet: InitData computes it
    }

    // 1. Everything but what the running skills set.
    h.dps = Number(0);
    h.dpsPercent = 0;
    h.allDpsPercent = 0;
    h.awayDpsPercent = 0;
    h.comboPercent = 0.0f;
    h.criticalChance = 0.0f;
    h.criticalMulti = 0.0f;
    h.tapDamagePercent = 0;
    h.passiveTapDamagePercent = 0;
    h.dpsToTapPercent = 0.0f;
    h.goldPercent = 0;
    h.allStageMonsterChance = 0.0f;
    h.bossGoldPercent = 0;
    h.awayGoldPercent = 0;
    h.luckyCoinChance = 0.0f;
    h.comboGoldPercent = 0.0f;
    h.atkType0DpsPercent = 0;
    h.atkType1DpsPercent = 0;
    h.weakMultiBonus = 0.0f;
    h.goblinCashPercent = 0;
    h.goblinStonePercent = 0;
    h.ownDpsPercent = 0;
    h.weakToAllPercent = 0;
    h.growthBonus = 0;
    h.passiveKind20Value = 0.0f;
    h.combo25Percent = 0.0f;
    h.growth = 0.0f;
    h.comboDpsRate = 0.0f;
    h.comboGoldRate = 0.0f;
    h.combo25Rate = 0.0f;
    h.skillPercent = 0;

    // Kind-16 passives of the worn weapon raise one mastery's value for this
    // computation only, so recomputing never compounds them.
    std::vector<float> factors(h.masteries.size(), 1.0f);
    if (h.weapon != nullptr) {
        CollectMasteryFactor(h, h.weapon->passive.get(), factors);
        if (AppliesSpecialPassive(*h.weapon, h)) {
            CollectMasteryFactor(h, h.weapon->spPassive.get(), factors);
        }
    }

    // 2. Masteries.
    for (size_t i = 0; i < h.masteries.size(); ++i) {
        const Resource::Mastery* m = h.masteries[i];
        if (m == nullptr || m->lv <= 0 || m->share == nullptr) {
            continue;
        }
        // A copy is scaled, so the mastery's stored value stays as CalMasteryData left it.
        Number value = m->value;
        if (factors[i] != 1.0f) {
            value *= factors[i];
        }
        // Type 0 is flat damage and stays a Number; the other kinds are percentages or small
        // steps, so they go through int.
        if (m->share->type == 0) {
            h.dps += value;
            continue;
        }
        // The scale differs by kind: some count whole percents, others tenths or hundredths. A
        // value of 25 is 25 percent for kind 1, 2.5 for kind 5 and 0.25 per combo point for kind
        // 4.
        const int full = value.getFullInt();
        const float f = static_cast<float>(full);
        switch (m->share->type) {
            case 1:
                h.dpsPercent += full;
                break;
            case 2:
                h.allDpsPercent += full;
                break;
            case 3:
                h.awayDpsPercent += full;
                break;
            case 4:
                h.comboPercent += f / 100.0f;
                break;
            case 5:
                h.criticalChance += f / 10.0f;
                break;
            case 6:
                h.criticalMulti += f / 10.0f;
                break;
            case 7:
                h.tapDamagePercent += full;
                break;
            case 8:
                h.dpsToTapPercent += f / 10.0f;
                break;
            case 9:
                h.goldPercent += full;
                break;
            case 10:
                h.allStageMonsterChance += f / 10.0f;
                break;
            case 11:
                h.bossGoldPercent += full;
                break;
            case 12:
                h.awayGoldPercent += full;
                break;
            case 13:
                h.luckyCoinChance += f / 10.0f;
                break;
            case 14:
                h.comboGoldPercent += f / 100.0f;
                break;
            case 15:
                h.skillPercent += full;
                break;
            case 18:
                h.atkType0DpsPercent += full;
                break;
            case 19:
                h.atkType1DpsPercent += full;
                break;
            case 20:
                h.weakMultiBonus += f / 100.0f;
                break;
            case 21:
                h.goblinCashPercent += full;
                break;
            case 22:
                h.goblinStonePercent += full;
                break;
            case 23:
                h.weakToAllPercent += full;
                break;
            case 24:
                h.growthBonus += full;
                break;
            case 25:
                h.combo25Percent += f / 100.0f;
                break;
            default:
                break;  // 16, 17 and unknown kinds add nothing here
        }
    }

    // 3. The worn weapon.
    if (h.weapon != nullptr) {
        CalStatPassive(hero, h.weapon->passive.get());
        if (AppliesSpecialPassive(*h.weapon, h)) {
            CalStatPassive(hero, h.weapon->spPassive.get());
        }
    }

    // 4. to 8.
    h.dps += h.share->dps;
    // The hero's gold percent also feeds growth, through growthBonus in tenths. With dps_grow 2,
    // an increase of 0.5, grade 3, gold 20 and growthBonus 5, growth is 2 + 1 + 20 x 0.5 = 13. It
    // needs goldPercent complete, so it must stay after the masteries and the weapon.
    h.growth = h.share->dps_grow + static_cast<float>(h.grade - 1) * h.share->dps_grow_increase +
               static_cast<float>(h.goldPercent) * (static_cast<float>(h.growthBonus) / 10.0f);
    h.dps *= h.growth;
    // The mastery percent and the weapon's own percent are separate factors, so 50 and 20 make
    // x1.8. Each step truncates, so merging or reordering these lines can change the result.
    h.dps *= PercentFactor(static_cast<float>(h.dpsPercent));
    h.dps *= PercentFactor(static_cast<float>(h.ownDpsPercent));
    // The combo is shared state that CalStatCombo and the world variants store before they
    // recompute; the hero's rates are those of that moment.
    const int combo = updateUserData.combo;
    h.comboDpsRate = ComboRate(combo, h.comboPercent);
    h.comboGoldRate = ComboRate(combo, h.comboGoldPercent);
    h.combo25Rate = ComboRate(combo, h.combo25Percent);
    h.dps *= PercentFactor(h.comboDpsRate);
    // Each wakeup adds a fixed share to one factor: 3 wakeups at a wakeup_mul of 0.5 give x2.5.
    h.dps *= 1.0f + static_cast<float>(h.wakeup) * levelData.wakeup_mul;

    // 9. Statues.
    if (h.atkType == 0) {
        h.dps *= PercentFactor(static_cast<float>(statueAtkType0Percent));
    } else if (h.atkType == 1) {
        h.dps *= PercentFactor(static_cast<float>(statueAtkType1Percent));
    }
    const int classPercents[4] = {statueClass0Percent, statueClass1Percent, statueClass2Percent,
                                  statueClass3Percent};
    // The class indexes the array, so the range test must stay ahead of it; a class outside 0 to 3
    // gets no class statue bonus.
    if (h.share->class_ >= 0 && h.share->class_ <= 3) {
        h.dps *= PercentFactor(static_cast<float>(classPercents[h.share->class_]));
    }
    if (h.share->type == 1) {
        h.dps *= PercentFactor(static_cast<float>(statueType1Percent));
    }

    // 10.
    if (!h.isSkillRunning) {
        ResetActiveSkillData(h.activeSkill.get());
    }
}

void GameData::CalStatCharacter(const Party& party) {
    // The first pass rebuilds every hero from zero and the second multiplies in the kill stacks
    // and running skill, so repeated calls do not pile these factors up.
    for (const auto& entry : party) {
        CalStatCharacter(entry.second);
    }
    for (const auto& entry : party) {
        Resource::Character* hero = entry.second;
        // A hero the computation skipped keeps its figures; raising them
        // again would compound on every call.
        if (hero == nullptr || !hero->owned || hero->share == nullptr) {
            continue;
        }
        // Stacks and the skill are summed into one factor: 4 stacks at 5 percent plus a skill of
        // 30 make 50 percent, or x1.5. The product is formed in 64 bits.
        const long long percent =
            static_cast<long long>(updateUserData.killStacks) * hero->killStackDpsPercent +
            hero->skillDpsPercent;
        hero->dps *= PercentFactor(static_cast<float>(percent));
    }
}

// ---------------------------------------------------------------------------
// A party

void GameData::InitStatData(StatData& stats) {
    // Starts from a fresh StatData, so nothing is carried over from an earlier pass; what CalStat
    // sums up comes on top of these table values.
    stats = StatData();
    const LevelData& l = levelData;
    stats.criticalChance = static_cast<float>(l.critical_chance);
    stats.criticalMulti = l.critical_multi;
    stats.stageClearNum = l.stage_clear_num;
    stats.bossClearTime = l.boss_clear_time;
    stats.allStageMonsterChance = static_cast<float>(l.all_stage_monster_chance);
    stats.weakMulti = l.weak_multi;
    stats.goblinCashChance = l.goblin_cash;
    stats.goblinHeroStoneChance = l.goblin_char;
    stats.goblinWeaponStoneChance = l.goblin_weapon;
    stats.goblinTouchMax = l.goblin_touch_max;
}

void GameData::InitWorldbossStatData(WorldbossStatData& stats) {
    stats = WorldbossStatData();
    stats.weakMulti = levelData.weak_multi;
    stats.criticalChance = static_cast<float>(levelData.critical_chance);
    stats.criticalMulti = levelData.critical_multi;
}

void GameData::AddDPS(StatData& stats, int attackType, Number dps) {
    // dpsWeak0 and dpsWeak1 are the party totals with type 0 or type 1 damage raised by weakMulti.
    // At 1.5, a type 0 hero of 100 and a type 1 hero of 200 give a total of 300, dpsWeak0 350 and
    // dpsWeak1 400. The weakMulti must be final before the first call.
    stats.totalDps += dps;
    if (attackType == 0) {
        stats.dpsWeak0 += dps * stats.weakMulti;
        stats.dpsWeak1 += dps;
    } else if (attackType == 1) {
        stats.dpsWeak0 += dps;
        stats.dpsWeak1 += dps * stats.weakMulti;
    } else {
        stats.dpsWeak0 += dps;
        stats.dpsWeak1 += dps;
    }
}

void GameData::CalStatTransClkDmg(StatData& stats, const Party& party) {
    // Assigns rather than adds, so the statue share that CalStat already put into this field is
    // not counted twice.
    stats.dpsToTapPercent = statueDpsToTapPercent;
    for (const auto& entry : party) {
        if (entry.second != nullptr && entry.second->owned) {
            stats.dpsToTapPercent += entry.second->dpsToTapPercent;
        }
    }
}

void GameData::CalStatClickDamage(StatData& stats, const Party& party) {
    // Needs the finished totalDps, because part of the party's damage is turned into tap damage.
    stats.tapDamage = CalClickDamage(0);
    int allTap = 0;
    for (const auto& entry : party) {
        if (entry.second != nullptr && entry.second->owned) {
            allTap += entry.second->tapDamagePercent + entry.second->passiveTapDamagePercent;
        }
    }
    stats.allTapPercent = allTap + achieveTapPercent + wbAchieveTapPercent + statueTapPercent;
    stats.skillTapPercent = skillTapPercent;
    CalStatTransClkDmg(stats, party);
    // The order matters: tap bonuses raise only the click damage, then the damage share is added,
    // and the skill raises both. With click 100, tap bonus 50, total damage 2000, a share of 5 and
    // a skill of 100: 150, then 250, then 500.
    stats.tapDamage *= PercentFactor(static_cast<float>(stats.allTapPercent));
    stats.tapDamage += stats.totalDps * (stats.dpsToTapPercent / 100.0f);
    stats.tapDamage *= PercentFactor(static_cast<float>(stats.skillTapPercent));
}

StatData GameData::CalStat(const Party& party, bool withSkills) {
    // 1.
    StatData stats;
    InitStatData(stats);
    // Works on any party and returns the sums without storing them in statData, but it does write
    // each hero's dps. Here the heroes are rebuilt with their own bonuses only; the party's
    // bonuses are multiplied in further down.
    CalStatCharacter(party);

    std::vector<Resource::Character*> heroes;
    heroes.reserve(party.size());
    for (const auto& entry : party) {
        Resource::Character* hero = entry.second;
        // The same conditions under which CalStatCharacter computes a hero, so stale figures of a
        // skipped hero enter neither the sums nor the final multiplication.
        if (hero != nullptr && hero->owned && hero->share != nullptr) {
            heroes.push_back(hero);
        }
    }

    // 2.
    float weakBonus = 0.0f;
    for (const Resource::Character* h : heroes) {
        // All party sums must be complete before any hero gets its final damage, since one hero's
        // bonus raises the others too. This is why the heroes are walked twice.
        stats.allDpsPercent += h->allDpsPercent;
        stats.awayDpsPercent += h->awayDpsPercent;
        stats.criticalChance += h->criticalChance;
        stats.criticalMulti += h->criticalMulti;
        stats.goldPercent += h->goldPercent;
        stats.allStageMonsterChance += h->allStageMonsterChance;
        stats.bossGoldPercent += h->bossGoldPercent;
        stats.awayGoldPercent += h->awayGoldPercent;
        stats.luckyCoinChance += h->luckyCoinChance;
        stats.comboPercent += h->comboPercent;
        stats.comboGoldPercent += h->comboGoldPercent;
        stats.combo25Percent += h->combo25Percent;
        stats.atkType1DpsPercent += h->atkType1DpsPercent;
        stats.atkType0DpsPercent += h->atkType0DpsPercent;
        weakBonus += h->weakMultiBonus;
        stats.goblinCashPercent += h->goblinCashPercent;
        stats.goblinStonePercent += h->goblinStonePercent;
        stats.weakToAllPercent += h->weakToAllPercent;
    }
    stats.weakMulti += weakBonus;

    // 3. Statues.
    stats.goldPercent += statueGoldPercent;
    stats.monsterHpPercent =
        TruncInt(static_cast<float>(stats.monsterHpPercent) + statueMonsterHpPercent);
    stats.bossClearTime += static_cast<float>(statueBossTime);
    stats.criticalChance += statueCriticalChance;
    stats.criticalMulti += statueCriticalMulti;
    stats.dpsToTapPercent += statueDpsToTapPercent;
    // These statues work as cuts: the number of kills for a clear and the goblin gauge limit go
    // down. The price rates lose hundredths, so a discount of 15 takes 0.15 off the rate.
    stats.stageClearNum -= statueStageClearCut;
    stats.goblinTouchMax -= statueGoblinTouchCut;
    stats.rebirthStonePercent += statueRebirthStonePercent;
    stats.masteryPriceRate -= statueMasteryDiscount / 100.0f;
    stats.minePriceRate -= static_cast<float>(statueMineDiscount) / 100.0f;

    // 4. and 5. Running skills and the daily bonus.
    if (withSkills) {
        // With withSkills false, this block is skipped, and the critical, gold, tap gold,
        // all-damage and weak bonuses of running skills stay out of the sums.
        stats.skillCriticalChance =
            TruncInt(static_cast<float>(stats.skillCriticalChance) + skillCriticalChance);
        stats.skillCriticalMulti += skillCriticalMulti;
        stats.goldPercent += skillGoldPercent;
        stats.tapGoldMulti += skillTapGold;
        stats.skillAllDpsPercent += skillAllDpsPercent;
        stats.weakMulti += static_cast<float>(skillWeakPercent) / 100.0f;
    }
    // The skill's critical part is also kept in its own fields, and is added to the totals here.
    stats.criticalChance += static_cast<float>(stats.skillCriticalChance);
    stats.criticalMulti += stats.skillCriticalMulti;
    stats.goldPercent += dailyGoldPercent;

    // 6. to 8.
    stats.hasComboStat =
        stats.comboPercent > 0.0f || stats.comboGoldPercent > 0.0f || stats.combo25Percent > 0.0f;
    // The rate is taken on the party's summed percent, so the cap of 100 holds for the party as a
    // whole. At combo 20 a sum of 0.5 adds 10 to the gold percent.
    const float comboGold = ComboRate(updateUserData.combo, stats.comboGoldPercent);
    stats.goldPercent = TruncInt(static_cast<float>(stats.goldPercent) + comboGold);
    // Goblin chances are worked out afresh from the level table, replacing the starting values of
    // InitStatData: a base of 10 with a bonus of 50 percent gives 15.
    stats.goblinCashChance = TruncInt(static_cast<float>(levelData.goblin_cash) *
                                      PercentFactor(static_cast<float>(stats.goblinCashPercent)));
    stats.goblinHeroStoneChance =
        TruncInt(static_cast<float>(levelData.goblin_char) *
                 PercentFactor(static_cast<float>(stats.goblinStonePercent)));
    stats.goblinWeaponStoneChance =
        TruncInt(static_cast<float>(levelData.goblin_weapon) *
                 PercentFactor(static_cast<float>(stats.goblinStonePercent)));

    // 9. The weak conversion, in double precision.
    stats.allDpsPercent =
        TruncInt(static_cast<double>(stats.allDpsPercent) +
                 (static_cast<double>(stats.weakMulti) - 1.0) *
                     (static_cast<double>(stats.weakToAllPercent) / 100.0) * 100.0);
    stats.allDpsPercent += achieveDpsPercent + wbAchieveDpsPercent;

    // 10. Each hero's final damage.
    for (Resource::Character* h : heroes) {
        // Party, skill and statue percents are separate factors: 50, 100 and 10 give 1.5 x 2 x 1.1
        // = 3.3. A hero's dps is final only after these lines, so AddDPS must follow them.
        h->dps *= PercentFactor(static_cast<float>(stats.allDpsPercent));
        h->dps *= PercentFactor(static_cast<float>(stats.skillAllDpsPercent));
        h->dps *= PercentFactor(static_cast<float>(statueDpsPercent));
        ApplyAttackTypeBonus(h->dps, h->atkType, stats.atkType0DpsPercent, stats.atkType1DpsPercent,
                             skillAtkType0Percent, skillAtkType1Percent);
        AddDPS(stats, h->atkType, h->dps);
        // A hero's own damage depends on the combo even when the party's sum is not positive, so
        // one such hero is enough to require recomputing.
        if (h->comboPercent > 0.0f) {
            stats.hasComboStat = true;
        }
    }

    // 11. and 12.
    stats.awayDps = stats.totalDps * PercentFactor(static_cast<float>(stats.awayDpsPercent));
    CalStatClickDamage(stats, party);
    return stats;
}

void GameData::CalStat() {
    statData = CalStat(battleParty, true);
    // Upgrade prices depend on the rate, so they are redone only when it differs from the one they
    // were last priced with, not on every combo or kill.
    if (statData.masteryPriceRate != pricedMasteryRate) {
        CalMasteryUpgradePriceAll();
        pricedMasteryRate = statData.masteryPriceRate;
    }
    Resource::Account* account = resourceData.account.get();
    // The best damage is raised here and never lowered, so a short skill burst or a high combo
    // counts towards the record.
    if (account != nullptr && statData.totalDps > account->max_dps) {
        updateUserData.bestDps = statData.totalDps;
        account->max_dps = statData.totalDps;
    }
}

void GameData::CalStatCombo(int combo) {
    // The combo is stored even when nothing is recomputed, so a later stat pass for another reason
    // uses the current count.
    updateUserData.combo = combo;
    if (statData.hasComboStat) {
        CalStat();
    }
}

StatData GameData::CalStatComboWorld(int combo, const Party& party) {
    // The combo is the same shared field the battle uses, and the result goes to the caller while
    // statData stays as it was. Unlike CalStatCombo, it recomputes without testing hasComboStat.
    updateUserData.combo = combo;
    return CalStat(party, true);
}

// ---------------------------------------------------------------------------
// Bonus groups

void GameData::CalStatAchieve() {
    // Normal and world-boss achievements keep separate sums, and all four are rebuilt from zero,
    // so the method can be called after any change to either list.
    achieveDpsPercent = 0;
    achieveTapPercent = 0;
    wbAchieveDpsPercent = 0;
    wbAchieveTapPercent = 0;
    // Each linked entry counts merely by being in the map, with no further flag tested. Reward
    // type 0 feeds damage, type 1 feeds tap damage, and other types add nothing here.
    for (const auto& entry : resourceData.achievements) {
        const Share::Achievement* design = entry.second->share;
        if (design == nullptr) {
            continue;
        }
        if (design->reward_type == 0) {
            achieveDpsPercent += design->reward_data;
        } else if (design->reward_type == 1) {
            achieveTapPercent += design->reward_data;
        }
    }
    for (const auto& entry : resourceData.worldbossAchievements) {
        const Share::Achievement* design = entry.second->share;
        if (design == nullptr) {
            continue;
        }
        if (design->reward_type == 0) {
            wbAchieveDpsPercent += design->reward_data;
        } else if (design->reward_type == 1) {
            wbAchieveTapPercent += design->reward_data;
        }
    }
    // The new sums reach the heroes and statData only through this recompute.
    CalStat();
}

void GameData::CalStatDaily() {
    int count = 0;
    for (const auto& entry : resourceData.dailyQuests) {
        if (entry.second->is_reward) {
            ++count;
        }
    }
    // The bonus depends on the number of rewarded quests, so an unchanged number skips the costly
    // full recompute.
    if (count == dailyRewardedCount) {
        return;
    }
    dailyRewardedCount = count;
    // Every rewarded quest gives the same gold bonus: 3 quests at a daily_bonus_num of 10 make 30
    // percent, which CalStat adds to the party's gold.
    dailyGoldPercent = count * levelData.daily_bonus_num;
    CalStat();
}

void GameData::CalStatStatue() {
    // The fields are shared sums that the loop below adds to, so a new statue field must be
    // cleared here as well or it would grow with every call.
    statueDpsPercent = 0;
    statueAtkType0Percent = 0;
    statueAtkType1Percent = 0;
    statueClass0Percent = 0;
    statueClass1Percent = 0;
    statueClass2Percent = 0;
    statueClass3Percent = 0;
    statueType1Percent = 0;
    statueGoldPercent = 0;
    statueMonsterHpPercent = 0.0f;
    statueBossTime = 0;
    statueCriticalChance = 0.0f;
    statueCriticalMulti = 0.0f;
    statueTapPercent = 0;
    statueDpsToTapPercent = 0.0f;
    statueMasteryDiscount = 0.0f;
    statueRebirthStonePercent = 0;
    statueStageClearCut = 0;
    statueGoblinTouchCut = 0;
    statueMineDiscount = 0;

    // Indexed by abil_type, side by side with floatFields. For each kind from 0 to 19 exactly one
    // of the two tables holds a pointer, and the loop relies on that when it uses floatFields
    // without a null test.
    int* const intFields[20] = {&statueDpsPercent,
                                &statueAtkType0Percent,
                                &statueAtkType1Percent,
                                &statueClass0Percent,
                                &statueClass1Percent,
                                &statueClass2Percent,
                                &statueClass3Percent,
                                &statueType1Percent,
                                &statueGoldPercent,
                                nullptr,
                                &statueBossTime,
                                nullptr,
                                nullptr,
                                &statueTapPercent,
                                nullptr,
                                nullptr,
                                &statueRebirthStonePercent,
                                &statueStageClearCut,
                                &statueGoblinTouchCut,
                                &statueMineDiscount};
    float* const floatFields[20] = {nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    &statueMonsterHpPercent,
                                    nullptr,
                                    &statueCriticalChance,
                                    &statueCriticalMulti,
                                    nullptr,
                                    &statueDpsToTapPercent,
                                    &statueMasteryDiscount,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr};

    for (const auto& entry : resourceData.statues) {
        const Resource::Statue& statue = *entry.second;
        if (!statue.owned || statue.share == nullptr) {
            continue;
        }
        // Every owned and linked statue adds its damage percent, even one whose kind is out of
        // range. A statue of kind 0 then adds its own value to the same sum.
        statueDpsPercent += statue.share->dps_up_data;
        const int kind = statue.share->abil_type;
        if (kind < 0 || kind > 19) {
            continue;
        }
        // Whole-number fields are truncated after each statue, so fractions do not add up: two
        // statues of 2.6 give 2 and then 4, not 5. Float fields keep them.
        if (intFields[kind] != nullptr) {
            *intFields[kind] = TruncInt(static_cast<float>(*intFields[kind]) + statue.value);
        } else {
            *floatFields[kind] += statue.value;
        }
    }
    CalStat();
}

// ---------------------------------------------------------------------------
// The raid

namespace {

// World-boss grade row of each mastery kind that counts in the raid.
int RaidGradeRow(int kind) {
    // Rows do not follow the order of the kinds: kind 4 reads row 10 and kind 15 reads row 5. A
    // kind added here also needs a case in CalStatWorldbossChar, or its value is looked up and
    // then dropped.
    switch (kind) {
        case 1:
            return 0;
        case 2:
            return 1;
        case 4:
            return 10;
        case 5:
            return 2;
        case 6:
            return 3;
        case 7:
            return 4;
        case 8:
            return 9;
        case 15:
            return 5;
        case 16:
            return 11;
        case 17:
            return 12;
        case 18:
            return 6;
        case 19:
            return 7;
        case 20:
            return 8;
        default:
            return -1;
    }
}

bool RaidGradeValue(const Share::WorldBossMasteryGrade& row, int grade, float& value) {
    // On an unknown grade the value is left untouched and false makes the caller skip the mastery.
    switch (grade) {
        case 1:
            value = row.grade1;
            return true;
        case 2:
            value = row.grade2;
            return true;
        case 3:
            value = row.grade3;
            return true;
        case 4:
            value = row.grade4;
            return true;
        case 5:
            value = row.grade5;
            return true;
        default:
            return false;
    }
}

int AddTrunc(int field, float value) {
    // Adds before truncating, so a field of 3 and a value of 1.8 give 4.
    return TruncInt(static_cast<float>(field) + value);
}

}  // namespace

void GameData::CalStatWorldbossPassive(Resource::Character* hero,
                                       const Resource::Passive* passive) {
    if (hero == nullptr || hero->raidStats == nullptr || passive == nullptr ||
        passive->share == nullptr) {
        return;
    }
    Resource::RaidStats& r = *hero->raidStats;
    const float a = passive->value;
    // The raid counterpart of CalStatPassive: it fills raidStats and leaves the hero's battle
    // figures alone. Kinds without a case, such as gold, away and goblin bonuses, have no effect
    // in the raid.
    switch (passive->share->type) {
        case 5:
            r.criticalChance += a;
            break;
        case 6:
            r.criticalMulti += a;
            break;
        case 8:
            r.comboPercent += a;
            break;
        case 10:
            r.ownDpsPercent += TruncInt(a);
            break;
        case 11:
            r.passiveTapDamagePercent += TruncInt(a);
            break;
        case 12:
            r.dpsToTapPercent += a;
            break;
        case 13:
            r.allDpsPercent += TruncInt(a);
            break;
        case 14:
            r.atkType0DpsPercent += TruncInt(a);
            break;
        case 15:
            r.atkType1DpsPercent += TruncInt(a);
            break;
        case 17:
            r.weakMultiBonus += a / 100.0f;
            break;
        default:
            break;
    }
}

void GameData::CalStatWorldbossChar(Resource::Character* hero) {
    if (hero == nullptr || !hero->owned) {
        return;
    }
    Resource::Character& h = *hero;
    if (h.share == nullptr || h.raidStats == nullptr) {
        return;  // not linked yet: InitData computes it
    }
    Resource::RaidStats& r = *h.raidStats;

    // 1. The skill percent is set and cleared by the running raid skills only,
    // as in the battle; resetting it here would void every kind-2 skill.
    const int skillDps = r.skillDpsPercent;
    r = Resource::RaidStats();
    // The raid figure is a pure product of factors, so it starts at 1; the hero's base damage and
    // flat mastery damage do not enter it.
    r.raidDps = Number(1);
    r.skillDpsPercent = skillDps;

    // 2. Masteries, by their world-boss grade row.
    for (const Resource::Mastery* m : h.masteries) {
        // The mastery's level decides only whether it counts. The amount comes from the row and
        // the hero's grade, so level 1 and level 100 give the same raid bonus.
        if (m == nullptr || m->lv <= 0 || m->share == nullptr) {
            continue;
        }
        const int kind = m->share->type;
        const int rowType = RaidGradeRow(kind);
        if (rowType < 0) {
            continue;
        }
        const Share::WorldBossMasteryGrade* row = getWorldbossMasteryGradeData(rowType);
        float v = 0.0f;
        if (row == nullptr || !RaidGradeValue(*row, h.grade, v)) {
            continue;
        }
        // The scales match the battle's: v of 25 is 25 percent for kind 1, 2.5 for kind 5 and 0.25
        // for kind 4. The values come from the grade table as floats, so whole-number fields go
        // through AddTrunc.
        switch (kind) {
            case 1:
                r.dpsPercent = AddTrunc(r.dpsPercent, v);
                break;
            case 2:
                r.allDpsPercent = AddTrunc(r.allDpsPercent, v);
                break;
            case 4:
                r.comboPercent += v / 100.0f;
                break;
            case 5:
                r.criticalChance += v / 10.0f;
                break;
            case 6:
                r.criticalMulti += v / 10.0f;
                break;
            case 7:
                r.tapDamagePercent = AddTrunc(r.tapDamagePercent, v);
                break;
            case 8:
                r.dpsToTapPercent += v / 10.0f;
                break;
            case 15:
                r.skillPercent += v;
                break;
            case 16:
                r.mastery16Value = AddTrunc(r.mastery16Value, v);
                break;
            case 17:
                r.mastery17Value = AddTrunc(r.mastery17Value, v);
                break;
            case 18:
                r.atkType0DpsPercent = AddTrunc(r.atkType0DpsPercent, v);
                break;
            case 19:
                r.atkType1DpsPercent = AddTrunc(r.atkType1DpsPercent, v);
                break;
            case 20:
                r.weakMultiBonus += v / 100.0f;
                break;
            default:
                break;
        }
    }

    // 3. The worn weapon.
    if (h.weapon != nullptr) {
        // Runs after the reset and reuses the values set by CalStatWeapon, so those must be up to
        // date before the raid stats are computed.
        CalStatWorldbossPassive(hero, h.weapon->passive.get());
        if (AppliesSpecialPassive(*h.weapon, h)) {
            CalStatWorldbossPassive(hero, h.weapon->spPassive.get());
        }
    }

    // 4.
    r.growth = h.share->dps_grow + static_cast<float>(h.grade - 1) * h.share->dps_grow_increase;
    r.raidDps *= r.growth;
    r.raidDps *= PercentFactor(static_cast<float>(r.dpsPercent));
    r.raidDps *= PercentFactor(static_cast<float>(r.ownDpsPercent));
    r.comboDpsRate = ComboRate(updateUserData.combo, r.comboPercent);
    r.raidDps *= PercentFactor(r.comboDpsRate);
    r.raidDps *= 1.0f + static_cast<float>(h.wakeup) * levelData.wakeup_mul;

    // 5.
    if (!h.isSkillRunning) {
        ResetActiveSkillData(h.activeSkill.get());
    }
}

void GameData::CalStatWorldbossChar(const Party& party) {
    // Two passes as in the battle: each hero is rebuilt first, then the kept skill percent is
    // multiplied in once. The second loop repeats the skip conditions, so a hero that was not
    // rebuilt is not raised again.
    for (const auto& entry : party) {
        CalStatWorldbossChar(entry.second);
    }
    for (const auto& entry : party) {
        Resource::Character* hero = entry.second;
        if (hero == nullptr || !hero->owned || hero->share == nullptr ||
            hero->raidStats == nullptr) {
            continue;
        }
        hero->raidStats->raidDps *=
            PercentFactor(static_cast<float>(hero->raidStats->skillDpsPercent));
    }
}

void GameData::AddWorldbossDPS(WorldbossStatData& stats, int attackType, int heroClass,
                               Number dps) {
    stats.totalDps += dps;
    if (attackType == 0) {
        stats.dpsWeak0 += dps * stats.weakMulti;
        stats.dpsWeak1 += dps;
    } else if (attackType == 1) {
        stats.dpsWeak0 += dps;
        stats.dpsWeak1 += dps * stats.weakMulti;
    } else {
        stats.dpsWeak0 += dps;
        stats.dpsWeak1 += dps;
    }
    Number* classes[5] = {&stats.dpsClass0, &stats.dpsClass1, &stats.dpsClass2, &stats.dpsClass3,
                          &stats.dpsClass4};
    // A class outside 0 to 3 falls to the fifth total, so each hero is boosted in exactly one of
    // them.
    const int weak = heroClass >= 0 && heroClass <= 3 ? heroClass : 4;
    // Each total is the party's damage with one class raised by weakMulti. A class 2 hero of 100
    // at 1.5 adds 150 to dpsClass2 and 100 to each of the other four.
    for (int i = 0; i < 5; ++i) {
        *classes[i] += i == weak ? dps * stats.weakMulti : dps;
    }
}

void GameData::CalStatTransClkDmg(WorldbossStatData& stats, const Party& party) {
    // Starts from zero instead of the statue share, so only the heroes' raid figures count.
    stats.dpsToTapPercent = 0.0f;
    for (const auto& entry : party) {
        const Resource::Character* hero = entry.second;
        if (hero != nullptr && hero->owned && hero->raidStats != nullptr) {
            stats.dpsToTapPercent += hero->raidStats->dpsToTapPercent;
        }
    }
}

void GameData::CalStatClickDamage(WorldbossStatData& stats, const Party& party) {
    // The base is 1 instead of the click damage, in line with raidDps, and only the heroes' raid
    // tap bonuses raise it, without achievements or statues.
    stats.tapDamage = Number(1);
    int allTap = 0;
    for (const auto& entry : party) {
        const Resource::Character* hero = entry.second;
        if (hero != nullptr && hero->owned && hero->raidStats != nullptr) {
            allTap += hero->raidStats->tapDamagePercent + hero->raidStats->passiveTapDamagePercent;
        }
    }
    stats.allTapPercent = allTap;
    stats.skillTapPercent = skillTapPercent;
    // Sets dpsToTapPercent, which the damage share two lines below uses, and that share also needs
    // totalDps to be complete.
    CalStatTransClkDmg(stats, party);
    stats.tapDamage *= PercentFactor(static_cast<float>(stats.allTapPercent));
    stats.tapDamage += stats.totalDps * stats.dpsToTapPercent / 100.0f;
    stats.tapDamage *= PercentFactor(static_cast<float>(stats.skillTapPercent));
    // Taken last, so the weak figure includes the tap bonuses, the damage share and the skill.
    stats.tapDamageWeak = stats.tapDamage * stats.weakMulti;
}

WorldbossStatData GameData::CalStatWorldboss(const Party& party, bool withSkills) {
    WorldbossStatData stats;
    InitWorldbossStatData(stats);
    // Follows the same plan as the battle's CalStat: rebuild the heroes, sum the party's bonuses,
    // then give each hero its final factors. The heroes' results stay in raidStats, so their
    // battle dps is not overwritten.
    CalStatWorldbossChar(party);

    std::vector<Resource::Character*> heroes;
    for (const auto& entry : party) {
        Resource::Character* hero = entry.second;
        if (hero != nullptr && hero->owned && hero->share != nullptr &&
            hero->raidStats != nullptr) {
            heroes.push_back(hero);
        }
    }

    float weakBonus = 0.0f;
    for (const Resource::Character* h : heroes) {
        const Resource::RaidStats& r = *h->raidStats;
        stats.allDpsPercent += r.allDpsPercent;
        stats.criticalChance += r.criticalChance;
        stats.criticalMulti += r.criticalMulti;
        stats.comboPercent += r.comboPercent;
        stats.atkType1DpsPercent += r.atkType1DpsPercent;
        stats.atkType0DpsPercent += r.atkType0DpsPercent;
        weakBonus += r.weakMultiBonus;
    }
    // Must be complete before AddWorldbossDPS, which multiplies by it for the attack-type and
    // class totals.
    stats.weakMulti += weakBonus;
    if (withSkills) {
        stats.skillCriticalChance =
            TruncInt(static_cast<float>(stats.skillCriticalChance) + skillCriticalChance);
        stats.skillCriticalMulti += skillCriticalMulti;
        stats.skillAllDpsPercent += skillAllDpsPercent;
    }
    stats.criticalChance += static_cast<float>(stats.skillCriticalChance);
    stats.criticalMulti += stats.skillCriticalMulti;
    stats.hasComboStat = stats.comboPercent > 0.0f;

    for (Resource::Character* h : heroes) {
        Resource::RaidStats& r = *h->raidStats;
        r.raidDps *= PercentFactor(static_cast<float>(stats.allDpsPercent));
        r.raidDps *= PercentFactor(static_cast<float>(stats.skillAllDpsPercent));
        ApplyAttackTypeBonus(r.raidDps, h->atkType, stats.atkType0DpsPercent,
                             stats.atkType1DpsPercent, skillAtkType0Percent, skillAtkType1Percent);
        // Adds the hero only after its last factor, because the totals take the value as it is at
        // this moment.
        AddWorldbossDPS(stats, h->atkType, h->share->class_, r.raidDps);
        if (r.comboPercent > 0.0f) {
            stats.hasComboStat = true;
        }
    }
    CalStatClickDamage(stats, party);
    return stats;
}

void GameData::CalStatWorldboss() {
    // Of the raid methods here, this one alone stores its result; the others hand the sums to the
    // caller.
    worldbossStatData = CalStatWorldboss(worldbossParty, true);
}

WorldbossStatData GameData::CalStatComboWorldboss(int combo, const Party& party) {
    // Writes the combo shared with the battle, then recomputes without storing the result in
    // worldbossStatData, so the caller must keep it.
    updateUserData.combo = combo;
    return CalStatWorldboss(party, true);
}
