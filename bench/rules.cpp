// The game rules at the size of the live design data: InitData on 100
// heroes, 300 masteries, 60 weapons and 1,000 stages with a player who owns
// every hero and weapon, and one recomputation of a full battle party.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

#include "core/game_data.h"
#include "core/report.h"

namespace {

constexpr int kHeroes = 100;
// Mastery keys are hero * 10 + k, so this must not exceed 10: with 11, hero 1's k = 10 would give
// 20, which is hero 2's first key.
constexpr int kMasteriesPerHero = 3;
constexpr int kWeapons = 60;
constexpr int kStages = 1000;
constexpr int kStatues = 20;

// Stores a default record under the key and returns a reference for the caller to fill in place.
// The table owns the record; moving the unique_ptr hands over only the pointer, so the reference
// stays valid. Using a key twice destroys the earlier record and leaves references to it dangling.
template <typename T>
T& Put(RecordMap<T>& table, int key) {
    auto record = std::make_unique<T>();
    T& ref = *record;
    table[key] = std::move(record);
    return ref;
}

// Fills the design tables and the level data by fixed formulas, so every run gets the same input.
// Records refer to each other by index, which means the ranges have to agree: heroes and weapons
// pick from the four skills and passives made first. The benchmarks call it before BuildPlayer and
// InitData.
void BuildDesign(GameData& gd) {
    GameData::ShareData& s = gd.shareData;
    for (int i = 1; i <= 4; ++i) {
        Share::ActiveSkill& skill = Put(s.activeSkills, i);
        skill.index = i;
        skill.type = i * 3;  // 3, 6, 9, 12
        skill.data1 = 10.0f * i;
        skill.data2 = 30.0f;
        skill.cool_time = 60.0f;
        Share::Passive& passive = Put(s.passives, i);
        passive.index = i;
        passive.type = i * 4;  // 4, 8, 12, 16
        passive.data1 = 5.0f * i;
        passive.data2 = 1.0f;
    }
    for (int h = 1; h <= kHeroes; ++h) {
        Share::Character& hero = Put(s.characters, h);
        hero.index = h;
        // Heroes 10, 20 and so on up to 100 get type 1; the five that fight, 1 to 5, are all type
        // 0.
        hero.type = h % 10 == 0 ? 1 : 0;
        hero.class_ = h % 4;
        hero.dps = Number(10 * h);
        hero.dps_grow = 1.5f;
        hero.dps_grow_increase = 0.25f;
        hero.atk_type = h % 2;
        // Stays within skills 1 to 4: hero 2 gets skill 3 (type 9) and hero 3 gets skill 4 (type
        // 12), which the party benchmarks rely on when they start skills.
        hero.share_active_index = h % 4 + 1;
        hero.active_grow = 2.5f;
        hero.grade = 1 + h % 3;
        hero.name = "Hero" + std::to_string(h);
        for (int k = 0; k < kMasteriesPerHero; ++k) {
            const int index = h * 10 + k;
            Share::Mastery& m = Put(s.masteries, index);
            m.index = index;
            // A hero's first mastery is type 0 and the others rotate through 0 to 25, so 0 can
            // come up again: hero 25 with k = 1 gives 26 % 26 = 0.
            m.type = k == 0 ? 0 : (h + k) % 26;
            m.data = 5 + k;
            m.share_character_index = h;
            // Runs against the key order: k = 0, 1, 2 get 3, 2, 1.
            m.order = kMasteriesPerHero - k;
            m.upgrade_money = Number(10);
            m.upgrade_money_ratio = 1.07f;
            m.learning_lv = 10 * k;
            m.max_lv = 1000;
        }
    }
    for (int w = 1; w <= kWeapons; ++w) {
        Share::Weapon& weapon = Put(s.weapons, w);
        weapon.index = w;
        weapon.name = "Weapon" + std::to_string(w);
        weapon.share_passive_index = w % 4 + 1;
        weapon.sp_character = w;
        // One step past share_passive_index, wrapping at 4, so the two always differ: weapon 1 has
        // passives 2 and 3, weapon 3 has 4 and 1.
        weapon.sp_passive = (w + 1) % 4 + 1;
        weapon.passive_grow = 1.5f;
        weapon.grade = 1;
    }
    Share::Monster& monster = Put(s.monsters, 1);
    monster.index = 1;
    for (int lv = 1; lv <= kStages; ++lv) {
        Share::Stage& stage = Put(s.stages, lv);
        stage.lv = lv;
        stage.is_boss = lv % 5 == 0;
        stage.hp = Number(lv * 100);
        stage.drop_money = Number(lv * 10);
        // Every stage points at the same monster record, which s.monsters owns, so replacing
        // monster 1 later would leave these pointers dangling.
        stage.monsterList.push_back(&monster);
    }
    // One pack per ten stages, rounded up: 1000 stages give 999 / 10 + 1 = 100 packs, and 1001
    // would give 101.
    for (int i = 1; i <= (kStages - 1) / 10 + 1; ++i) {
        Put(s.stagePacks, i).index = i;
    }
    for (int i = 1; i <= kStatues; ++i) {
        Share::Statue& statue = Put(s.statues, i);
        statue.index = i;
        statue.max_lv = 10;
        statue.upgrade_price = 100;
        statue.upgrade_price_ratio = 1.5f;
        statue.dps_up_data = 5;
        statue.abil_type = i - 1;
        statue.abil_data = 2.0f;
        statue.abil_data_ratio = 0.5f;
    }
    for (int type = 0; type <= 12; ++type) {
        Share::WorldBossMasteryGrade& g = Put(s.worldbossMasteryGrades, type);
        g.type = type;
        g.grade1 = 1.0f;
        g.grade2 = 2.0f;
        g.grade3 = 3.0f;
        g.grade4 = 4.0f;
        g.grade5 = 5.0f;
    }

    LevelData& l = gd.levelData;
    l.boss_clear_time = 30.0f;
    l.critical_chance = 2;
    l.critical_multi = 5.0f;
    l.click_damage = 1;
    l.stage_clear_num = 10;
    l.weak_multi = 1.5f;
    l.click_upgrade_bonus = {UpgradeBonus{0, 25, 2}, UpgradeBonus{500, 50, 4}};
    l.mastery_upgrade_bonus = {UpgradeBonus{0, 25, 2}, UpgradeBonus{500, 50, 4}};
    for (int grade = 1; grade <= 5; ++grade) {
        // Doubles with each grade: 10, 20, 40, 80, 160.
        l.evolution_stone[grade] = 10 << (grade - 1);
    }
    for (int slot = 0; slot < 5; ++slot) {
        // Slots count from 0 here, whereas the battle party and hero positions count from 1.
        l.battle_unlock[slot] = BattleUnlock{slot, slot * 10, 0};
    }
    l.wakeup_lv = 100;
    l.wakeup_mul = 0.5f;
    l.statue_price[1] = 100;
    l.goblin_cash = 100;
    l.goblin_char = 200;
    l.goblin_weapon = 200;
    l.goblin_touch_max = 50;
}

// A player who owns every hero and weapon, with masteries raised, and the
// first five heroes in battle.
void BuildPlayer(GameData& gd) {
    gd.SetUserUUID(1);
    Resource::Account& account = *gd.resourceData.account;
    account.click_lv = 800;
    // All three stage fields name the last stage that BuildDesign made; a higher value would have
    // no design record behind it.
    account.stage_lv = kStages;
    account.progress_stage = kStages;
    account.max_stage_lv = kStages;
    account.rebirth_num = 1;
    for (int h = 1; h <= kHeroes; ++h) {
        Resource::Character& hero = Put(gd.resourceData.characters, h);
        // The table is keyed by the design index h, while the record carries its own number, so
        // hero 3 is found under 3 but has index 5003.
        hero.index = 5000 + h;
        hero.share_character_index = h;
        hero.grade = 1 + h % 5;
        hero.wakeup = h % 3;
        hero.place = h <= 5 ? Resource::CHARACTER_PLACE_BATTLE : Resource::CHARACTER_PLACE_RESERVE;
        hero.pos = h <= 5 ? h : 0;
        for (int k = 0; k < kMasteriesPerHero; ++k) {
            const int index = h * 10 + k;
            Resource::Mastery& m = Put(gd.resourceData.masteries, index);
            m.index = 60000 + index;
            m.share_mastery_index = index;
            // Levels 600, 450 and 300 for k = 0, 1, 2, all below the max_lv of 1000. A sixth
            // mastery per hero would get -150.
            m.lv = 600 - 150 * k;
        }
    }
    for (int w = 1; w <= kWeapons; ++w) {
        Resource::Weapon& weapon = Put(gd.resourceData.weapons, w);
        weapon.index = 7000 + w;
        weapon.share_weapon_index = w;
        weapon.grade = 1 + w % 5;
        // Weapon w goes to hero w, the same hero its design names in sp_character, so the whole
        // party is armed and heroes 61 to 100 have no weapon.
        weapon.equip_character = w;
        weapon.owned = true;
    }
    for (int i = 1; i <= kStatues; ++i) {
        Resource::Statue& statue = Put(gd.resourceData.statues, i);
        statue.index = 9000 + i;
        statue.share_statue_index = i;
        // Ranges from 1 to 10 and so never passes max_lv; statues 9 and 19 reach it.
        statue.lv = 1 + i % 10;
        statue.owned = true;
    }
}

// Uses the slot number as the hero's design index too, which works because BuildPlayer puts heroes
// 1 to 5 at positions 1 to 5. It needs BuildPlayer to have run on the same GameData, where the
// heroes are looked up.
void FillBattleParty(GameData& gd) {
    gd.battleParty.clear();
    for (int slot = 1; slot <= 5; ++slot) {
        gd.battleParty[slot] = gd.getRCharacterData(slot);
    }
}

void BM_InitData(benchmark::State& state) {
    SetReportSink(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        // A new GameData for each pass, so InitData never runs on data it has already prepared.
        // Building it is kept out of the timing.
        auto gd = std::make_unique<GameData>();
        BuildDesign(*gd);
        BuildPlayer(*gd);
        state.ResumeTiming();
        gd->InitData();
        benchmark::DoNotOptimize(gd->statData.totalDps);
        state.PauseTiming();
        // Destroyed by hand while the timer is paused; left to the end of the scope, the teardown
        // would be timed as well.
        gd.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InitData)->Unit(benchmark::kMillisecond);

void BM_CalStatFullParty(benchmark::State& state) {
    GameData gd;
    BuildDesign(gd);
    BuildPlayer(gd);
    gd.InitData();
    FillBattleParty(gd);
    // Two skills running, with a kill stack.
    gd.AddActiveSkill(gd.getRCharacterData(2));
    gd.AddActiveSkill(gd.getRCharacterData(3));
    // The stacks and the combo are written directly instead of being earned through kills and
    // taps.
    gd.updateUserData.killStacks = 3;
    gd.updateUserData.combo = 40;
    for (auto _ : state) {
        gd.CalStat();
        benchmark::DoNotOptimize(gd.statData.totalDps);
    }
}
BENCHMARK(BM_CalStatFullParty)->Unit(benchmark::kMicrosecond);

void BM_CalStatComboWithoutComboStat(benchmark::State& state) {
    GameData gd;
    BuildDesign(gd);
    BuildPlayer(gd);
    gd.InitData();
    FillBattleParty(gd);
    gd.CalStat();
    // Cleared after CalStat, so the loop starts without the combo stat whatever the party's
    // masteries and weapons led to.
    gd.statData.hasComboStat = false;
    int combo = 0;
    for (auto _ : state) {
        // The combo rises by one per pass, starting at 1, so no call repeats the previous value.
        gd.CalStatCombo(++combo);
        benchmark::DoNotOptimize(gd.statData.totalDps);
    }
}
BENCHMARK(BM_CalStatComboWithoutComboStat);

// The stats part of a kill while the kill-stack skill runs: one more stack,
// then the party recomputed.
void BM_KillStackKill(benchmark::State& state) {
    GameData gd;
    BuildDesign(gd);
    BuildPlayer(gd);
    gd.InitData();
    FillBattleParty(gd);
    gd.AddActiveSkill(gd.getRCharacterData(3));  // skill 4: kind 12
    for (auto _ : state) {
        // The party is recomputed only when the check returns true; a pass where it returns false
        // costs just the check.
        if (gd.CheckSkillMonsterKill()) {
            gd.CalStat();
        }
        benchmark::DoNotOptimize(gd.statData.totalDps);
    }
}
BENCHMARK(BM_KillStackKill)->Unit(benchmark::kMicrosecond);

// One tap of the rules: the counters and the daily quest progress.
void BM_Tap(benchmark::State& state) {
    GameData gd;
    BuildDesign(gd);
    BuildPlayer(gd);
    gd.InitData();
    FillBattleParty(gd);
    gd.CalStat();
    bool critical = false;
    for (auto _ : state) {
        gd.AddClick(critical);
        // Alternates normal and critical taps, starting with a normal one, so the figure averages
        // both.
        critical = !critical;
        benchmark::DoNotOptimize(gd.updateUserData);
    }
}
BENCHMARK(BM_Tap);

// One kill of the rules: counters, drop money and the stage's kill count.
void BM_Kill(benchmark::State& state) {
    GameData gd;
    BuildDesign(gd);
    BuildPlayer(gd);
    gd.InitData();
    FillBattleParty(gd);
    gd.CalStat();
    // Looked up once, outside the timing, so each pass reports a kill of the same monster on the
    // same stage.
    const Share::Stage* stage = gd.getCurrentStage();
    const Share::Monster* monster =
        stage != nullptr && !stage->monsterList.empty() ? stage->monsterList.front() : nullptr;
    for (auto _ : state) {
        gd.MonsterKill(stage, monster);
        benchmark::DoNotOptimize(gd.updateUserData);
    }
}
BENCHMARK(BM_Kill);

}  // namespace
