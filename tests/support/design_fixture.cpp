/*
 * Builds a small, fixed set of design tables and the player records that refer to them.
 * BuildDesignData fills the share tables and level data, and MakeAccount and the Add functions
 * then place single player records in the same GameData. Records go in through Put, so the tables
 * own them and callers get plain references or pointers. Most links between tables are bare index
 * numbers that have to match by hand; the monster lists hold raw pointers into the tables instead.
 */
#include "tests/support/design_fixture.h"

#include <memory>
#include <string>
#include <utility>

namespace fixture {
namespace {

// Stores a fresh record under the key and returns a reference to it. The reference is taken before
// the move and stays good, because moving the owning pointer does not move the record. An existing
// key has its record replaced and destroyed, so earlier pointers to it dangle.
template <typename T>
T& Put(RecordMap<T>& table, int key) {
    auto record = std::make_unique<T>();
    T& ref = *record;
    table[key] = std::move(record);
    return ref;
}

void AddHeroes(GameData::ShareData& s) {
    struct Row {
        int index, type, class_, dpsValue;
        float grow, growIncrease;
        int atkType, active;
        float activeGrow;
        int grade;
        const char* name;
    };
    // The rows are filled by position, so a new column has to be added at the same place in Row
    // and in each row. The active column refers to the two skills put at the end of this function;
    // Slime has 0 and no skill.
    const Row rows[] = {
        {kKnight, 0, 0, 10, 1.0f, 0.5f, 0, 1, 2.5f, 1, "Knight"},
        {kArcher, 0, 1, 25, 1.5f, 0.25f, 1, 2, 5.0f, 2, "Archer"},
        {kSlime, 1, 2, 5, 1.0f, 0.0f, 0, 0, 0.0f, 1, "Slime"},
    };
    for (const Row& r : rows) {
        Share::Character& c = Put(s.characters, r.index);
        c.index = r.index;
        c.type = r.type;
        c.name = r.name;
        c.class_ = r.class_;
        c.dps = Number(r.dpsValue);
        c.dps_grow = r.grow;
        c.dps_grow_increase = r.growIncrease;
        c.atk_type = r.atkType;
        c.share_active_index = r.active;
        c.active_grow = r.activeGrow;
        c.grade = r.grade;
        c.AttackEffect = 1;
        // The effect follows from having a skill: Knight with skill 1 gets 2, Slime with skill 0
        // gets 0.
        c.ActiveEffect = r.active > 0 ? 2 : 0;
        c.AnchorPoint = {0.5f, 0.5f};
    }

    struct MasteryRow {
        int index, hero, type, data, order, learningLv, maxLv;
    };
    // The hundreds digit of the index groups the masteries by hero. Index order and the order
    // field differ on purpose of the data: 102 has order 1 and 101 has order 2, so a list sorted
    // by the wrong one shows. Each hero has one mastery with a learning level of 0.
    const MasteryRow masteries[] = {
        {101, kKnight, 1, 10, 2, 10, 100}, {102, kKnight, 0, 5, 1, 0, 1000},
        {103, kKnight, 5, 2, 3, 25, 50},   {201, kArcher, 0, 8, 1, 0, 1000},
        {202, kArcher, 9, 5, 2, 10, 100},  {301, kSlime, 0, 3, 1, 0, 1000},
    };
    for (const MasteryRow& r : masteries) {
        Share::Mastery& m = Put(s.masteries, r.index);
        m.index = r.index;
        m.name = "Mastery" + std::to_string(r.index);
        m.type = r.type;
        m.data = r.data;
        m.share_character_index = r.hero;
        m.order = r.order;
        m.upgrade_money = Number(10);
        m.upgrade_money_ratio = 1.5f;
        m.learning_lv = r.learningLv;
        m.max_lv = r.maxLv;
    }

    // Skill 1 is the one Knight's row names, and skill 2 is Archer's.
    Share::ActiveSkill& crit = Put(s.activeSkills, 1);
    crit.index = 1;
    crit.name = "Focus";
    crit.cool_time = 60.0f;
    crit.type = 3;
    crit.data1 = 10.0f;
    crit.data2 = 30.0f;
    Share::ActiveSkill& rally = Put(s.activeSkills, 2);
    rally.index = 2;
    rally.name = "Rally";
    rally.cool_time = 120.0f;
    rally.type = 9;
    rally.data1 = 50.0f;
    rally.data2 = 20.0f;
}

void AddWeapons(GameData::ShareData& s) {
    struct PassiveRow {
        int index, type;
        float data1, data2;
    };
    // Passives 1 and 3 are the ordinary passives of Sword and Bow. Passive 2 is reached through
    // Sword's sp_passive alone.
    const PassiveRow passives[] = {{1, 0, 10.0f, 0.0f}, {2, 13, 25.0f, 0.0f}, {3, 5, 2.5f, 0.0f}};
    for (const PassiveRow& r : passives) {
        Share::Passive& p = Put(s.passives, r.index);
        p.index = r.index;
        p.name = "Passive" + std::to_string(r.index);
        p.type = r.type;
        p.data1 = r.data1;
        p.data2 = r.data2;
        p.upgrade_data = 1.0f;
    }

    struct WeaponRow {
        int index, passive, spCharacter, spPassive;
        float grow;
        int grade;
        const char* name;
    };
    // Zero in a link column means no link, since no passive has index 0. Sword pairs Knight with
    // passive 2, Bow names Archer but has no special passive, and Club has neither.
    const WeaponRow weapons[] = {
        {kSword, 1, kKnight, 2, 5.0f, 1, "Sword"},
        {kBow, 3, kArcher, 0, 0.5f, 1, "Bow"},
        {kClub, 0, 0, 0, 0.0f, 2, "Club"},
    };
    for (const WeaponRow& r : weapons) {
        Share::Weapon& w = Put(s.weapons, r.index);
        w.index = r.index;
        w.name = r.name;
        w.share_passive_index = r.passive;
        w.sp_character = r.spCharacter;
        w.sp_passive = r.spPassive;
        w.passive_grow = r.grow;
        w.grade = r.grade;
    }
}

// Takes the whole GameData, unlike most of the other builders, because two of the monster lists it
// fills lie outside the share data.
void AddBattle(GameData& gd) {
    GameData::ShareData& s = gd.shareData;
    struct MonsterRow {
        int index, type, weakPoint;
        float dropMulti;
    };
    const MonsterRow monsters[] = {
        {1, 0, 1, 1.0f}, {2, 1, 0, 2.0f}, {3, 2, 0, 5.0f}, {4, 0, 2, 3.0f}, {5, 0, 0, 1.5f}};
    for (const MonsterRow& r : monsters) {
        Share::Monster& m = Put(s.monsters, r.index);
        m.index = r.index;
        m.name = "Monster" + std::to_string(r.index);
        m.type = r.type;
        m.weak_point = r.weakPoint;
        m.drop_multi = r.dropMulti;
        m.Scale = 1.0f;
    }
    // These lists borrow pointers from the monster table, so the monsters have to be put first.
    // The entries are appended: building twice into one GameData would replace the monsters and
    // leave the earlier entries pointing at destroyed records.
    gd.goblinMonsters.push_back(s.monsters[2].get());
    gd.allStageMonsters.push_back(s.monsters[5].get());

    Put(s.helpMonsters, 1).index = 1;

    // Four backgrounds are needed: the stage packs use 1 and 2, the world stages use 3 and the
    // raid boss uses 4.
    for (int index = 1; index <= 4; ++index) {
        Share::BackgroundData& b = Put(s.backgrounds, index);
        b.Index = index;
        b.Filename = "bg_" + std::to_string(index) + ".png";
    }
    for (int index = 1; index <= 2; ++index) {
        Share::StagePack& p = Put(s.stagePacks, index);
        p.index = index;
        p.BackgroundIndex = index;
    }
    // Values grow with the level so that a test can work them out: stage 7 has 70 hp and drops 7.
    for (int lv = 1; lv <= kStageCount; ++lv) {
        Share::Stage& st = Put(s.stages, lv);
        st.lv = lv;
        st.name = "Stage" + std::to_string(lv);
        // Every fifth stage is a boss stage and lists monster 4 alone; the others list monster 1
        // and then monster 3.
        st.is_boss = lv % 5 == 0;
        st.hp = Number(lv * 10);
        st.drop_money = Number(lv);
        st.monsterList.push_back(st.is_boss ? s.monsters[4].get() : s.monsters[1].get());
        if (!st.is_boss) {
            st.monsterList.push_back(s.monsters[3].get());
        }
    }
    for (int index = 1; index <= 2; ++index) {
        Share::AnimationObject& a = Put(s.animationObjects, index);
        a.index = index;
        a.fileType = index;
        a.file = "effect_" + std::to_string(index);
        a.Scale = 1.0f;
        a.AnchorPoint = {0.5f, 0.5f};
    }
    Share::Sound& sound = Put(s.sounds, 1);
    sound.index = 1;
    sound.file = "button.ogg";

    // The caps run 1000, 2000, 3000 and their upgrade prices 100, 200, 300. There is no row above
    // level 3.
    for (int lv = 1; lv <= 3; ++lv) {
        Share::Money_Cap& cap = Put(s.moneyCaps, lv);
        cap.lv = lv;
        cap.money = Number(1000 * lv);
        cap.upgrade_money = Number(100 * lv);
    }
}

void AddProgress(GameData::ShareData& s) {
    // The columns are type, target and reward, and the type is also the table key. AddDailyQuest
    // keys the player's record by the same number.
    const int quests[][3] = {{1, 100, 5}, {2, 20, 5}, {3, 10, 10},
                             {4, 3, 10},  {5, 2, 10}, {6, 5, 5}};
    for (const auto& q : quests) {
        Share::Daily_Quest& d = Put(s.dailyQuests, q[0]);
        d.type = q[0];
        d.name = "Quest" + std::to_string(q[0]);
        d.complete_data = q[1];
        d.reward = q[2];
    }

    struct AchievementRow {
        int index, type, target, rewardType, rewardData;
    };
    const AchievementRow normal[] = {{1, 3, 10, 0, 5}, {2, 7, 100, 1, 10}};
    for (const AchievementRow& r : normal) {
        Share::Achievement& a = Put(s.achievements, r.index);
        a.index = r.index;
        a.type = r.type;
        a.name = "Achievement" + std::to_string(r.index);
        a.complete_data = Number(r.target);
        a.reward_type = r.rewardType;
        a.reward_data = r.rewardData;
    }
    // This one goes into a table of its own, so its index 1 does not replace normal achievement 1.
    Share::Achievement& raid = Put(s.worldbossAchievements, 1);
    raid.index = 1;
    raid.type = 16;
    raid.name = "Medals";
    raid.complete_data = Number(10);
    raid.reward_type = 0;
    raid.reward_data = 3;

    // Index 1 gives type 0, 500 hp and a price of 50; index 2 gives type 1, 1000 hp and a price of
    // 100.
    for (int index = 1; index <= 2; ++index) {
        Share::Mine& m = Put(s.mines, index);
        m.index = index;
        m.type = index - 1;
        m.hp = Number(500 * index);
        m.add_hp_ratio = 1.2f;
        m.price = Number(50 * index);
    }

    struct StatueRow {
        int index, abilType, dpsUp;
        float abilData;
    };
    // The statues share one maximum level and one price curve, and differ in ability and dps.
    const StatueRow statues[] = {{1, 0, 10, 5.0f}, {2, 8, 5, 20.0f}, {3, 11, 5, 1.5f}};
    for (const StatueRow& r : statues) {
        Share::Statue& st = Put(s.statues, r.index);
        st.index = r.index;
        st.name = "Statue" + std::to_string(r.index);
        st.max_lv = 10;
        st.upgrade_price = 100;
        st.upgrade_price_ratio = 1.5f;
        st.dps_up_data = r.dpsUp;
        st.abil_type = r.abilType;
        st.abil_data = r.abilData;
        st.abil_data_ratio = 1.0f;
    }
}

void AddWorld(GameData::ShareData& s) {
    for (int area = 1; area <= 2; ++area) {
        Put(s.worldAreas, area).areaNum = area;
        Share::WorldReward& r = Put(s.worldRewards, area);
        r.area = area;
        r.reward_type = 1;
        r.reward_data = 10 * area;
        r.rewrad_num = {1, 2, 3};
    }
    // Index 1 has type 0 and data 30, index 3 has type 2 and data 90. Each world stage below lists
    // all three in stage_clear.
    for (int index = 1; index <= 3; ++index) {
        Share::WorldStageClear& c = Put(s.worldStageClears, index);
        c.index = index;
        c.type = index - 1;
        c.data = Number(30 * index);
    }
    struct StageRow {
        int area, stage, unlockLv, dropType, dropData;
    };
    // The last two columns go together: with drop types 0 and 1 the data is a hero index, with
    // type 2 it is a weapon index.
    const StageRow stages[] = {{1, 1, 5, 0, kKnight}, {1, 2, 8, 2, kBow}, {2, 1, 12, 1, kSlime}};
    for (const StageRow& r : stages) {
        // Area 1 stage 2 becomes key 12. The keys stay distinct while stage numbers are below 10;
        // area 1 stage 11 would collide with area 2 stage 1 at 21. AddWorldStage uses the same
        // formula, and the two must stay alike.
        const int key = r.area * 10 + r.stage;
        Share::WorldStage& w = Put(s.worldStages, key);
        w.area = r.area;
        w.stage = r.stage;
        w.stageKey = key;
        w.name = "World" + std::to_string(key);
        w.stamina = 5;
        // The hp scales with the key, so stage 11 has monsters of 1100 hp and a boss of 11000.
        w.mon_hp = Number(100 * key);
        w.mon_drop_money_min = Number(10);
        w.mon_drop_money_max = Number(20);
        w.boss_hp = Number(1000 * key);
        w.boss_share_monster_index = 4;
        w.boss_drop_money = Number(100);
        w.stage_clear = {1, 2, 3};
        w.clear_time = 60;
        w.drop_type = r.dropType;
        w.drop_data = r.dropData;
        w.unlock_lv = r.unlockLv;
        w.BackgroundIndex = 3;
    }
    struct MonsterRow {
        int index, area, stage, monster;
    };
    const MonsterRow monsters[] = {{1, 1, 1, 1}, {2, 1, 2, 1}, {3, 2, 1, 5}};
    for (const MonsterRow& r : monsters) {
        Share::WorldMonster& m = Put(s.worldMonsters, r.index);
        m.index = r.index;
        m.area = r.area;
        m.stage = r.stage;
        m.share_monster_index = r.monster;
        // The stage has to be in the table already, which is why this loop follows the stage rows.
        // The list borrows a pointer to the record the worldMonsters table owns.
        s.worldStages[r.area * 10 + r.stage]->monsterList.push_back(&m);
    }

    // Rewards fall as the grade number rises: grade 0 gives 100 cash, 8 stones and 16 medals,
    // grade 7 gives 30, 1 and 2. One more grade would bring stones and medals to zero.
    for (int grade = 0; grade <= 7; ++grade) {
        Share::WorldBossReward& r = Put(s.worldbossRewards, grade);
        r.ranking_grade = grade;
        r.cash = 100 - 10 * grade;
        r.reward_type = 0;
        r.share_character_index = kKnight;
        r.stone_count = 8 - grade;
        r.medal_count = 16 - 2 * grade;
    }
    for (int type = 0; type <= 12; ++type) {
        Share::WorldBossMasteryGrade& g = Put(s.worldbossMasteryGrades, type);
        g.type = type;
        // The factor is type + 1 so that type 0 does not come out as all zeros. Type 4 gives 5,
        // 10, 15, 20 and 25 over the five grades.
        const float base = static_cast<float>(type + 1);
        g.grade1 = base;
        g.grade2 = base * 2.0f;
        g.grade3 = base * 3.0f;
        g.grade4 = base * 4.0f;
        g.grade5 = base * 5.0f;
    }
    Share::WorldBossBoss& boss = Put(s.worldbossBosses, 1);
    boss.index = 1;
    // This differs from monster 4's own weak_point of 2, so a test can tell which of the two was
    // read.
    boss.weakpoint = 1;
    boss.bossindex = 1;
    boss.monsterIndex = 4;
    boss.BackgroundIndex = 4;
    boss.Scale = 1.0f;
}

void AddLevelData(LevelData& l) {
    l.boss_clear_time = 30.0f;
    l.critical_chance = 2;
    l.critical_multi = 5.0f;
    l.click_damage = 1;
    l.click_upgrade_price = Number(5);
    l.click_upgrade_price_ratio = 1.5f;
    l.stage_clear_num = 10;
    l.all_stage_monster_chance = 5;
    // Slot 1, unlocked at level 5, is the one slot that carries a hero, Archer; the others hold 0.
    const int unlockLevels[5] = {1, 5, 10, 20, 40};
    for (int slot = 0; slot < 5; ++slot) {
        l.battle_unlock[slot] = BattleUnlock{slot, unlockLevels[slot], slot == 1 ? kArcher : 0};
    }
    l.weak_multi = 1.5f;
    l.click_upgrade_bonus = {UpgradeBonus{0, 25, 2}};
    l.mastery_upgrade_bonus = {UpgradeBonus{0, 25, 2}, UpgradeBonus{100, 50, 4}};
    // Grades count from 1. The shift doubles the stones at each grade: 10, 20, 40, 80, 160. The
    // other values are straight multiples, so grade 3 has a card break of 6 and an exchange of
    // 300.
    for (int grade = 1; grade <= 5; ++grade) {
        l.evolution_stone[grade] = 10 << (grade - 1);
        l.card_break[grade] = grade * 2;
        l.exchange_coin[grade] = grade * 100;
        l.world_clear_chance[grade] = WorldClearChance{grade, 10 * grade, 5};
    }
    l.daily_bonus_num = 5;
    l.goblin_touch_max = 50;
    l.special_dps_multi = 3;
    l.special_clk_multi = 3;
    l.stone_to_coin_num = 10;
    l.wakeup_lv = 100;
    l.wakeup_mul = 0.5f;
    l.wakeup_stone = {10, 20, 40};
    l.shop_cash[1] = ShopCash{1, 100, 0, "cash_100"};
    l.fairy_shop_open_time = 3600;
    l.shop_reset_price = 10;
    l.shop_reset_max_num = 5;
    l.shop_reset_price_add = 5;
    l.fairy_money_mul = 10;
    l.b_rbox_daily_max = 5;
    l.stamina_buy_max = 3;
    l.stamina_buy_price = 10;
    l.stamina_buy_price_add = 5;
    l.stamina_buy_num = 30;
    l.world_unlock_lv = 5;
    l.ad_rbox_interval = 600;
    l.rebirth_click_lv = 50;
    l.super_rebirth_price = 100;
    l.super_rebirth_ratio = 2.0f;
    l.super_rebirth_event_ratio = 3.0f;
    l.statue_remove_price = 50;
    l.statue_remove_add_price = 1.5f;
    l.statue_remove_price_max = 1000;
    // The entry for 10 is 900, less than ten times the entry for 1, so a test can tell the two
    // prices apart.
    l.statue_price[1] = 100;
    l.statue_price[10] = 900;
    l.worldboss_try_max = 3;
    l.worldboss_try_price = 20;
    l.worldboss_sheild = 30;
    l.goblin_cash = 100;
    l.goblin_char = 200;
    l.goblin_weapon = 200;
    l.b_rbox_init_price = 100;
    l.b_rbox_mul_price = 2;
    l.p_rbox_price = 300;
    l.money_fill_mul = 10;
    l.money_fill_price = 20;
    l.money_fill_price_ratio = 1.5f;
    l.fairy_shop_open_per = 10;
    l.uud_update_time = 60;
}

}  // namespace

// Each step fills its own tables and reads nothing another step put, so the order is free. The
// links across steps are numbers, such as monster 4 in the world stages, and renumbering one side
// means changing the other.
void BuildDesignData(GameData& gd) {
    AddHeroes(gd.shareData);
    AddWeapons(gd.shareData);
    AddBattle(gd);
    AddProgress(gd.shareData);
    AddWorld(gd.shareData);
    AddLevelData(gd.levelData);
}

// SetUserUUID runs first, and the account has to exist once it returns, since it is dereferenced
// without a check. The reference belongs to gd. Stage and level fields start at 1.
Resource::Account& MakeAccount(GameData& gd, long long uuid) {
    gd.SetUserUUID(uuid);
    Resource::Account& account = *gd.resourceData.account;
    account.nick_name = "Tester";
    account.progress_stage = 1;
    account.stage_lv = 1;
    account.max_stage_lv = 1;
    account.click_lv = 1;
    account.money_lv = 1;
    return account;
}

// The record is keyed by the share index and not by id, so a GameData holds one hero per design
// entry. Adding the same hero again destroys the first record and any pointer kept to it.
Resource::Character* AddHero(GameData& gd, int shareIndex, long long id, int grade, int place,
                             int pos) {
    Resource::Character& hero = Put(gd.resourceData.characters, shareIndex);
    hero.index = id;
    hero.share_character_index = shareIndex;
    hero.grade = grade;
    hero.place = place;
    hero.pos = pos;
    return &hero;
}

// The level is stored as given, without a look at the mastery's learning or maximum level.
Resource::Mastery* AddMastery(GameData& gd, int shareIndex, long long id, int lv) {
    Resource::Mastery& mastery = Put(gd.resourceData.masteries, shareIndex);
    mastery.index = id;
    mastery.share_mastery_index = shareIndex;
    mastery.lv = lv;
    return &mastery;
}

Resource::Weapon* AddWeapon(GameData& gd, int shareIndex, long long id, int grade,
                            int equipCharacter) {
    Resource::Weapon& weapon = Put(gd.resourceData.weapons, shareIndex);
    weapon.index = id;
    weapon.share_weapon_index = shareIndex;
    weapon.grade = grade;
    // The link is set on the weapon's side alone; the hero's record is not touched.
    weapon.equip_character = equipCharacter;
    weapon.owned = true;
    return &weapon;
}

Resource::Statue* AddStatue(GameData& gd, int shareIndex, long long id, int lv) {
    Resource::Statue& statue = Put(gd.resourceData.statues, shareIndex);
    statue.index = id;
    statue.share_statue_index = shareIndex;
    statue.lv = lv;
    statue.owned = true;
    return &statue;
}

Resource::CharacterStone* AddCharacterStone(GameData& gd, int shareIndex, int num) {
    Resource::CharacterStone& stone = Put(gd.resourceData.characterStones, shareIndex);
    stone.share_character_index = shareIndex;
    // The count is set, not added: a call with 5 and then one with 3 for the same hero leaves 3.
    stone.num = num;
    return &stone;
}

Resource::WeaponStone* AddWeaponStone(GameData& gd, int shareIndex, int num) {
    Resource::WeaponStone& stone = Put(gd.resourceData.weaponStones, shareIndex);
    stone.share_weapon_index = shareIndex;
    stone.num = num;
    return &stone;
}

Resource::Daily_Quest* AddDailyQuest(GameData& gd, int type, int data, bool isReward) {
    Resource::Daily_Quest& quest = Put(gd.resourceData.dailyQuests, type);
    quest.type = type;
    quest.data = data;
    quest.is_reward = isReward;
    return &quest;
}

Resource::WorldStage* AddWorldStage(GameData& gd, int area, int stage, int num) {
    // Area 2 stage 1 gives key 21, the key AddWorld uses for the matching design stage.
    const int key = area * 10 + stage;
    Resource::WorldStage& record = Put(gd.resourceData.worldStages, key);
    record.area = area;
    record.stage = stage;
    record.num = num;
    record.key = key;
    return &record;
}

}  // namespace fixture
