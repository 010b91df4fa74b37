/*
 * Loads the game's balance tables from JSON text into GameData. ApplyShareData parses the text
 * and, if the root is an object, passes it to ApplyShareRoot, which runs one Read function per row
 * of each root array and then copies the single root values into LevelData. A row reader first
 * fetches the row's key, and the name where the table has one, and leaves without creating a
 * record if either fails. The order of the arrays matters where tables share records: stages,
 * world stages and some lists in GameData hold pointers to monster records, so those records must
 * keep their address once created.
 */
#include "core/share_data_reader.h"

#include <climits>
#include <string>
#include <utility>

#include "core/data_manager.h"
#include "core/data_reading.h"
#include "core/game_data.h"
#include "core/report.h"
#include "engine/file_utils.h"
#include "engine/log.h"

// Names the file under the writable path and also labels the log lines and element reports.
const char* const kShareDataFileName = "ShareData.json";

namespace {

using datafile::ElementReader;
using datafile::FindOrCreate;

// Runs `apply` on every element of the root array `name`. A missing array is
// empty; a value that is not an array is skipped, with a report unless the
// array is optional; elements that are not objects are reported and skipped.
template <typename Apply>
void ForEachElement(const rapidjson::Value& root, const char* name, bool optional, Apply apply) {
    // A missing array passes silently even when it is not optional; the flag only decides whether
    // a value of the wrong kind is reported.
    auto it = root.FindMember(name);
    if (it == root.MemberEnd()) {
        return;
    }
    const rapidjson::Value& array = it->value;
    if (!array.IsArray()) {
        if (!optional) {
            // The bad value belongs to the root itself, so the reader is built on the root with no
            // array name and position 0.
            ElementReader(root, kShareDataFileName, nullptr, 0).Report("ARRAY", name);
        }
        return;
    }
    int position = 0;
    for (const rapidjson::Value& element : array.GetArray()) {
        // Built before the kind check because the report for a non-object element goes through it
        // too. It lives for one pass of the loop, so `apply` must not keep a reference to it.
        ElementReader e(element, kShareDataFileName, name, position);
        if (!element.IsObject()) {
            e.Report("OBJECT", name);
        } else {
            apply(e);
        }
        // Skipped elements count as well, so a reported position is the element's place in the
        // file: in [{}, 5, {}] the 5 is reported at position 1 and the last object is still 2.
        ++position;
    }
}

// The key of a world stage, area * 10 + stage; false, reported, when it does
// not fit an int.
bool WorldStageKey(const ElementReader& e, int* key) {
    // Area 12, stage 3 gives 123. Two stages get different keys only while the stage number stays
    // within 0 to 9: area 1, stage 10 gives 20, just as area 2, stage 0 does.
    int area = 0;
    int stage = 0;
    if (!e.Key("area", &area) || !e.Key("stage", &stage)) {
        return false;
    }
    // Widened before multiplying, since an int product could overflow before the range check sees
    // it. Area 214748364 with stage 7 gives 2147483647 and still fits; stage 8 is one too many and
    // the row is refused.
    const long long wide = static_cast<long long>(area) * 10 + stage;
    if (wide < INT_MIN || wide > INT_MAX) {
        e.Report("KEY", "area");
        return false;
    }
    *key = static_cast<int>(wide);
    return true;
}

// Key and name are both read into locals before FindOrCreate, so a refused row leaves no
// half-filled record in the table. The readers below that take a name follow the same pattern. A
// second row with the same index writes over the fields of the first.
void ReadCharacter(const ElementReader& e, GameData& gd) {
    int index = 0;
    std::string name;
    if (!e.Key("index", &index) || !e.Text("name", &name)) {
        return;
    }
    Share::Character& c = FindOrCreate(gd.shareData.characters, index);
    c.index = index;
    c.type = e.Int("type");
    c.name = std::move(name);
    c.class_ = e.Int("class");
    c.dps = e.Big("dps");
    c.dps_grow = e.Float("dps_grow");
    c.dps_grow_increase = e.Float("dps_grow_increase");
    c.atk_type = e.Int("atk_type");
    c.share_active_index = e.Int("share:active:index");
    c.active_grow = e.Float("active_grow");
    c.grade = e.Int("grade");
}

// Rows are stored by their own index; share:character:index is kept as a plain number and is not
// checked against the character table here.
void ReadMastery(const ElementReader& e, GameData& gd) {
    int index = 0;
    std::string name;
    if (!e.Key("index", &index) || !e.Text("name", &name)) {
        return;
    }
    Share::Mastery& m = FindOrCreate(gd.shareData.masteries, index);
    m.index = index;
    m.name = std::move(name);
    m.type = e.Int("type");
    m.data = e.Int("data");
    m.share_character_index = e.Int("share:character:index");
    m.order = e.Int("order");
    m.upgrade_money = e.Big("upgrade_money");
    m.upgrade_money_ratio = e.Float("upgrade_money_ratio");
    m.learning_lv = e.Int("learning_lv");
    m.max_lv = e.Int("max_lv");
}

// As with masteries, share:passive:index stays a number. Weapons are read before the passive
// array, so the passive record may not exist yet at this point.
void ReadWeapon(const ElementReader& e, GameData& gd) {
    int index = 0;
    std::string name;
    if (!e.Key("index", &index) || !e.Text("name", &name)) {
        return;
    }
    Share::Weapon& w = FindOrCreate(gd.shareData.weapons, index);
    w.index = index;
    w.name = std::move(name);
    w.share_passive_index = e.Int("share:passive:index");
    w.sp_character = e.Int("sp_character");
    w.sp_passive = e.Int("sp_passive");
    w.passive_grow = e.Float("passive_grow");
    w.grade = e.Int("grade");
}

void ReadActiveSkill(const ElementReader& e, GameData& gd) {
    int index = 0;
    std::string name;
    if (!e.Key("index", &index) || !e.Text("name", &name)) {
        return;
    }
    Share::ActiveSkill& s = FindOrCreate(gd.shareData.activeSkills, index);
    s.index = index;
    s.name = std::move(name);
    s.cool_time = e.Float("cool_time");
    s.type = e.Int("type");
    s.data1 = e.Float("data1");
    s.data2 = e.Float("data2");
}

void ReadPassive(const ElementReader& e, GameData& gd) {
    int index = 0;
    std::string name;
    if (!e.Key("index", &index) || !e.Text("name", &name)) {
        return;
    }
    Share::Passive& p = FindOrCreate(gd.shareData.passives, index);
    p.index = index;
    p.name = std::move(name);
    p.type = e.Int("type");
    p.data1 = e.Float("data1");
    p.data2 = e.Float("data2");
    p.upgrade_data = e.Float("upgrade_data");
}

// Links a monster to a stage by pointer before either has its details. Both numbers are checked
// first, so a bad row creates neither record. For example, lv 12 with index 7 adds monster 7 to
// stage 12, while lv 0 with index 7 adds it to the list for all stages.
void ReadStageMonster(const ElementReader& e, GameData& gd) {
    int lv = 0;
    int index = 0;
    if (!e.Key("share:stage:lv", &lv) || !e.Key("share:monster:index", &index)) {
        return;
    }
    // The record may hold nothing but its index for now; ReadMonster later fills this same object,
    // so the pointers stored below then see the name and type.
    Share::Monster& monster = FindOrCreate(gd.shareData.monsters, index);
    monster.index = index;
    // Zero and negative levels mark a monster that is not tied to one stage, so no stage record is
    // made for them.
    if (lv <= 0) {
        gd.allStageMonsters.push_back(&monster);
        return;
    }
    Share::Stage& stage = FindOrCreate(gd.shareData.stages, lv);
    stage.lv = lv;
    stage.monsterList.push_back(&monster);
}

// Fills the record ReadStageMonster may have created, or makes a new one for a monster that no
// stage row mentions. The monster lists point at this record, so it must be updated in place and
// not replaced.
void ReadMonster(const ElementReader& e, GameData& gd) {
    int index = 0;
    std::string name;
    if (!e.Key("index", &index) || !e.Text("name", &name)) {
        return;
    }
    Share::Monster& m = FindOrCreate(gd.shareData.monsters, index);
    m.index = index;
    m.name = std::move(name);
    m.drop_multi = e.Float("drop_multi");
    m.weak_point = e.Int("weak_point");
    m.type = e.Int("type");
    // Tested after the type has been read from this row, as a record created by ReadStageMonster
    // does not have its type from the file yet.
    if (m.type == 1) {
        gd.goblinMonsters.push_back(&m);
    }
}

// Leaves monsterList alone: ReadStageMonster has already filled it for this level, and clearing or
// replacing the record here would lose those links.
void ReadStage(const ElementReader& e, GameData& gd) {
    int lv = 0;
    std::string name;
    if (!e.Key("lv", &lv) || !e.Text("name", &name)) {
        return;
    }
    Share::Stage& s = FindOrCreate(gd.shareData.stages, lv);
    s.lv = lv;
    s.name = std::move(name);
    s.is_boss = e.Bool("is_boss");
    s.drop_money = e.Big("drop_money");
    s.hp = e.Big("hp");
}

// Rows have no name, so the level alone decides whether a row is accepted.
void ReadMoneyCap(const ElementReader& e, GameData& gd) {
    int lv = 0;
    if (!e.Key("lv", &lv)) {
        return;
    }
    Share::Money_Cap& m = FindOrCreate(gd.shareData.moneyCaps, lv);
    m.lv = lv;
    m.money = e.Big("money");
    m.upgrade_money = e.Big("upgrade_money");
}

// Takes the table as a parameter because two root arrays share this row layout. Each goes to its
// own table, so index 1 may appear in both without a clash.
void ReadAchievement(const ElementReader& e, RecordMap<Share::Achievement>& table) {
    int index = 0;
    std::string name;
    if (!e.Key("index", &index) || !e.Text("name", &name)) {
        return;
    }
    Share::Achievement& a = FindOrCreate(table, index);
    a.index = index;
    a.name = std::move(name);
    a.type = e.Int("type");
    a.complete_data = e.Big("complete_data");
    a.reward_type = e.Int("reward_type");
    a.reward_data = e.Int("reward_data");
}

// Keyed by type and not by an index, so there is one quest per type and a later row of the same
// type overwrites the earlier one.
void ReadDailyQuest(const ElementReader& e, GameData& gd) {
    int type = 0;
    std::string name;
    if (!e.Key("type", &type) || !e.Text("name", &name)) {
        return;
    }
    Share::Daily_Quest& q = FindOrCreate(gd.shareData.dailyQuests, type);
    q.type = type;
    q.name = std::move(name);
    q.complete_data = e.Int("complete_data");
    q.reward = e.Int("reward");
}

// Fills two tables: the stage under its combined key, and the area it belongs to under the area
// number.
void ReadWorldStage(const ElementReader& e, GameData& gd) {
    int key = 0;
    std::string name;
    if (!WorldStageKey(e, &key) || !e.Text("name", &name)) {
        return;
    }
    // WorldStageKey hands back only the combined key, so the area is read again here; it is
    // already known to be readable.
    const int area = e.Int("area");
    // Stages of one area all arrive at the same record, so only the first of them creates it.
    Share::WorldArea& worldArea = FindOrCreate(gd.shareData.worldAreas, area);
    worldArea.areaNum = area;

    Share::WorldStage& s = FindOrCreate(gd.shareData.worldStages, key);
    s.stageKey = key;
    s.area = area;
    s.stage = e.Int("stage");
    s.name = std::move(name);
    s.type = e.Int("type");
    s.stamina = e.Int("stamina");
    s.mon_hp = e.Big("mon_hp");
    // The two drop bounds share one unit.
    const int dropUnit = e.Int("mon_drop_money:u");
    s.mon_drop_money_min = Number(e.Int("mon_drop_money_min"), dropUnit);
    s.mon_drop_money_max = Number(e.Int("mon_drop_money_max"), dropUnit);
    s.boss_hp = e.Big("boss_hp");
    s.boss_share_monster_index = e.Int("boss_share:monster:index");
    s.boss_drop_money = e.Big("boss_drop_money");
    // Exactly three clear conditions are expected; only the first three count.
    int clears = 0;
    // Entries past the third are not looked at. An entry that is not an int is left out, so [60,
    // "x", 2] stores two values and the shortfall is reported below; the stage itself is kept.
    if (const rapidjson::Value* list = e.Array("stage_clear")) {
        for (rapidjson::SizeType i = 0; i < list->Size() && i < 3; ++i) {
            if ((*list)[i].IsInt()) {
                s.stage_clear.push_back((*list)[i].GetInt());
                ++clears;
            }
        }
    }
    if (clears < 3) {
        e.Report("INT", "stage_clear");
    }
    s.clear_time = e.Int("clear_time");
    s.drop_type = e.Int("drop_type");
    s.drop_data = e.Int("drop_data");
    s.unlock_lv = e.Int("unlock_lv");
}

// Joins a monster to its world stage. Both the stage key and the monster index must be valid
// before either table is touched.
void ReadWorldMonster(const ElementReader& e, GameData& gd) {
    int key = 0;
    int index = 0;
    if (!WorldStageKey(e, &key) || !e.Key("index", &index)) {
        return;
    }
    // Usually finds the stage that ReadWorldStage made. If there was none, a stage carrying just
    // its key is created to hold the monster.
    Share::WorldStage& stage = FindOrCreate(gd.shareData.worldStages, key);
    stage.stageKey = key;
    Share::WorldMonster& m = FindOrCreate(gd.shareData.worldMonsters, index);
    m.index = index;
    m.area = e.Int("area");
    m.stage = e.Int("stage");
    // Refers to the general monster table by number, whereas the stage below holds a direct
    // pointer to the WorldMonster record, which must therefore stay at its address.
    m.share_monster_index = e.Int("share:monster:index");
    stage.monsterList.push_back(&m);
}

void ReadWorldStageClear(const ElementReader& e, GameData& gd) {
    int index = 0;
    if (!e.Key("index", &index)) {
        return;
    }
    Share::WorldStageClear& c = FindOrCreate(gd.shareData.worldStageClears, index);
    c.index = index;
    c.type = e.Int("type");
    c.data = e.Big("data");
}

void ReadMine(const ElementReader& e, GameData& gd) {
    int index = 0;
    if (!e.Key("index", &index)) {
        return;
    }
    Share::Mine& m = FindOrCreate(gd.shareData.mines, index);
    m.index = index;
    m.type = e.Int("type");
    m.hp = e.Big("hp");
    m.add_hp_ratio = e.Float("add_hp_ratio");
    m.price = e.Big("price");
}

void ReadStatue(const ElementReader& e, GameData& gd) {
    int index = 0;
    std::string name;
    if (!e.Key("index", &index) || !e.Text("name", &name)) {
        return;
    }
    Share::Statue& s = FindOrCreate(gd.shareData.statues, index);
    s.index = index;
    s.name = std::move(name);
    s.max_lv = e.Int("max_lv");
    s.upgrade_price = e.Int("upgrade_price");
    s.upgrade_price_ratio = e.Float("upgrade_price_ratio");
    s.dps_up_data = e.Int("dps_up_data");
    s.abil_type = e.Int("abil_type");
    s.abil_data = e.Float("abil_data");
    s.abil_data_ratio = e.Float("abil_data_ratio");
}

// A map row: map[keyName] = valueName.
void ReadIntMapEntry(const ElementReader& e, const char* keyName, const char* valueName,
                     std::map<int, int>& map) {
    // Used for several small tables with different column names. With "grade" and "num", a row of
    // grade 3 and num 20 gives map[3] = 20; a repeated key keeps the last value.
    int key = 0;
    if (!e.Key(keyName, &key)) {
        return;
    }
    map[key] = e.Int(valueName);
}

void ReadBattleUnlock(const ElementReader& e, LevelData& level) {
    int slot = 0;
    if (!e.Key("slot", &slot)) {
        return;
    }
    // The slot is lowered by one below, and INT_MIN - 1 would overflow, so that single value is
    // refused.
    if (slot == INT_MIN) {
        e.Report("KEY", "slot");
        return;
    }
    BattleUnlock unlock;
    // The file counts slots from 1 and the program from 0: slot 1 in the file is stored under key
    // 0. Both the map key and the record's own slot use the lowered number.
    unlock.slot = slot - 1;
    unlock.level = e.Int("level");
    unlock.reward_data = e.Int("reward_data");
    level.battle_unlock[unlock.slot] = unlock;
}

// There is no key to check, so every object row yields a bonus. The callers append the results,
// which keeps them in file order.
UpgradeBonus ReadUpgradeBonus(const ElementReader& e) {
    UpgradeBonus bonus;
    bonus.from = e.Int("from");
    bonus.interval = e.Int("interval");
    bonus.multi = e.Int("multi");
    return bonus;
}

// The entry is built complete and then assigned, so a repeated grade replaces the whole earlier
// entry.
void ReadWorldClearChance(const ElementReader& e, LevelData& level) {
    int grade = 0;
    if (!e.Key("grade", &grade)) {
        return;
    }
    WorldClearChance chance;
    chance.grade = grade;
    chance.chance = e.Int("chance");
    chance.event_add_chance = e.Int("event_add_chance");
    level.world_clear_chance[grade] = chance;
}

// The array holds bare integers, which ForEachElement would refuse as non-objects, hence a loop of
// its own. A missing value or one that is not an array is passed over without a report.
void ReadWakeupStones(const rapidjson::Value& root, LevelData& level) {
    auto it = root.FindMember("wakeup_stone");
    if (it == root.MemberEnd() || !it->value.IsArray()) {
        return;
    }
    int position = 0;
    for (const rapidjson::Value& value : it->value.GetArray()) {
        if (value.IsInt()) {
            // Values are packed together in file order: [10, "x", 30] stores 10 and 30, and the
            // "x" is reported at position 1.
            level.wakeup_stone.push_back(value.GetInt());
        } else {
            ElementReader(value, kShareDataFileName, "wakeup_stone", position)
                .Report("INT", "wakeup_stone");
        }
        ++position;
    }
}

void ReadShopCash(const ElementReader& e, LevelData& level) {
    int type = 0;
    std::string pid;
    if (!e.Key("type", &type) || !e.Text("pid", &pid)) {
        return;
    }
    // The map creates the entry on first use. It is reached only after type and pid have been
    // read, so a refused row adds nothing.
    ShopCash& s = level.shop_cash[type];
    s.type = type;
    s.data1 = e.Int("data1");
    s.data2 = e.Int("data2");
    s.pid = std::move(pid);
}

// Unlike the readers built on FindOrCreate, this one makes a new object and gives the map
// ownership of it. A second row for the same area destroys the earlier object, so pointers to a
// reward must not be kept while loading.
void ReadWorldReward(const ElementReader& e, GameData& gd) {
    int area = 0;
    if (!e.Key("area", &area)) {
        return;
    }
    auto reward = std::make_unique<Share::WorldReward>();
    reward->area = area;
    reward->reward_type = e.Int("reward_type");
    reward->reward_data = e.Int("reward_data");
    // The three amounts are appended in the order of their numbered keys. The spelling of the keys
    // has to match the data file, so it cannot be changed here alone.
    reward->rewrad_num.push_back(e.Int("rewrad_num1"));
    reward->rewrad_num.push_back(e.Int("rewrad_num2"));
    reward->rewrad_num.push_back(e.Int("rewrad_num3"));
    gd.shareData.worldRewards[area] = std::move(reward);
}

// Replaces the whole record for a repeated type, in the same way as ReadWorldReward.
void ReadWorldbossMasteryGrade(const ElementReader& e, GameData& gd) {
    int type = 0;
    if (!e.Key("type", &type)) {
        return;
    }
    auto grade = std::make_unique<Share::WorldBossMasteryGrade>();
    grade->type = type;
    grade->grade1 = e.Float("grade1");
    grade->grade2 = e.Float("grade2");
    grade->grade3 = e.Float("grade3");
    grade->grade4 = e.Float("grade4");
    grade->grade5 = e.Float("grade5");
    gd.shareData.worldbossMasteryGrades[type] = std::move(grade);
}

// Updates the record in place; bossindex is stored as a plain number next to the record's own
// index, which is the table key.
void ReadWorldbossBoss(const ElementReader& e, GameData& gd) {
    int index = 0;
    if (!e.Key("index", &index)) {
        return;
    }
    Share::WorldBossBoss& b = FindOrCreate(gd.shareData.worldbossBosses, index);
    b.index = index;
    b.weakpoint = e.Int("weakpoint");
    b.immune = e.Int("immune");
    b.touchlimit = e.Int("touchlimit");
    b.bossindex = e.Int("bossindex");
}

// Reads the values that stand directly in the root object, so the reader gets no array name. The
// strings are the keys of the data file and must match it letter by letter, including
// "worldboss_sheild".
void ReadRootValues(const rapidjson::Value& root, LevelData& l) {
    const ElementReader e(root, kShareDataFileName, nullptr, 0);
    l.boss_clear_time = e.Float("boss_clear_time");
    l.critical_chance = e.Int("critical_chance");
    l.critical_multi = e.Float("critical_multi");
    l.click_damage = e.Int("click_damage");
    l.click_upgrade_price = e.Big("click_upgrade_price");
    l.click_upgrade_price_ratio = e.Float("click_upgrade_price_ratio");
    l.stage_clear_num = e.Int("stage_clear_num");
    l.all_stage_monster_chance = e.Int("all_stage_monster_chance");
    l.weak_multi = e.Float("weak_multi");
    // The one root value read through TruncatedInt instead of Int.
    l.daily_bonus_num = e.TruncatedInt("daily_bonus_num");
    l.goblin_touch_max = e.Int("goblin_touch_max");
    l.special_dps_multi = e.Int("special_dps_multi");
    l.special_clk_multi = e.Int("special_clk_multi");
    l.stone_to_coin_num = e.Int("stone_to_coin_num");
    l.wakeup_lv = e.Int("wakeup_lv");
    l.wakeup_mul = e.Float("wakeup_mul");
    l.fairy_shop_open_time = e.Int("fairy_shop_open_time");
    l.shop_reset_price = e.Int("shop_reset_price");
    l.shop_reset_max_num = e.Int("shop_reset_max_num");
    l.shop_reset_price_add = e.Int("shop_reset_price_add");
    l.fairy_money_mul = e.Int("fairy_money_mul");
    l.b_rbox_daily_max = e.Int("b_rbox_daily_max");
    l.stamina_buy_max = e.Int("stamina_buy_max");
    l.stamina_buy_price = e.Int("stamina_buy_price");
    l.stamina_buy_price_add = e.Int("stamina_buy_price_add");
    l.stamina_buy_num = e.Int("stamina_buy_num");
    l.world_unlock_lv = e.Int("world_unlock_lv");
    l.ad_rbox_interval = e.Int("ad_rbox_interval");
    l.rebirth_click_lv = e.Int("rebirth_click_lv");
    l.super_rebirth_price = e.Int("super_rebirth_price");
    l.super_rebirth_ratio = e.Float("super_rebirth_ratio");
    l.super_rebirth_event_ratio = e.Float("super_rebirth_event_ratio");
    l.statue_remove_price = e.Int("statue_remove_price");
    l.statue_remove_add_price = e.Float("statue_remove_add_price");
    l.statue_remove_price_max = e.Int("statue_remove_price_max");
    l.worldboss_try_price = e.Int("worldboss_try_price");
    l.worldboss_try_max = e.Int("worldboss_try_max");
    l.worldboss_sheild = e.Int("worldboss_sheild");
}

// Fixes the order in which the tables are read. Records shared between arrays are found again by
// key, so moving a line can change which reader creates a record and which one completes it.
void ApplyShareRoot(const rapidjson::Value& root, GameData& gd) {
    GameData::ShareData& share = gd.shareData;
    LevelData& level = gd.levelData;
    // Binds the root so that each table below needs only its name, the flag and a row reader. The
    // row readers capture by reference, which works because they run before this function returns.
    auto each = [&root](const char* name, bool optional, auto apply) {
        ForEachElement(root, name, optional, apply);
    };
    const bool kOptional = true;
    const bool kRequired = false;

    each("character", kRequired, [&](const ElementReader& e) { ReadCharacter(e, gd); });
    each("mastery", kRequired, [&](const ElementReader& e) { ReadMastery(e, gd); });
    each("weapon", kRequired, [&](const ElementReader& e) { ReadWeapon(e, gd); });
    each("active_skill", kRequired, [&](const ElementReader& e) { ReadActiveSkill(e, gd); });
    each("passive", kRequired, [&](const ElementReader& e) { ReadPassive(e, gd); });
    // Before "monster" and "stage": it creates the records those two fill.
    each("stage_monster", kRequired, [&](const ElementReader& e) { ReadStageMonster(e, gd); });
    each("monster", kRequired, [&](const ElementReader& e) { ReadMonster(e, gd); });
    each("stage", kRequired, [&](const ElementReader& e) { ReadStage(e, gd); });
    each("money_cap", kRequired, [&](const ElementReader& e) { ReadMoneyCap(e, gd); });
    each("achievement", kRequired,
         [&](const ElementReader& e) { ReadAchievement(e, share.achievements); });
    each("achievement_worldboss", kRequired,
         [&](const ElementReader& e) { ReadAchievement(e, share.worldbossAchievements); });
    each("daily_quest", kRequired, [&](const ElementReader& e) { ReadDailyQuest(e, gd); });
    each("world_stage", kRequired, [&](const ElementReader& e) { ReadWorldStage(e, gd); });
    // After "world_stage", whose stages it joins.
    each("world_monster", kRequired, [&](const ElementReader& e) { ReadWorldMonster(e, gd); });
    each("world_stage_clear", kRequired,
         [&](const ElementReader& e) { ReadWorldStageClear(e, gd); });
    each("mine", kRequired, [&](const ElementReader& e) { ReadMine(e, gd); });
    each("statue", kRequired, [&](const ElementReader& e) { ReadStatue(e, gd); });
    each("evolution_stone", kOptional, [&](const ElementReader& e) {
        ReadIntMapEntry(e, "grade", "num", level.evolution_stone);
    });
    each("battle_unlock", kRequired, [&](const ElementReader& e) { ReadBattleUnlock(e, level); });
    each("click_upgrade_bonus", kRequired,
         [&](const ElementReader& e) { level.click_upgrade_bonus.push_back(ReadUpgradeBonus(e)); });
    each("mastery_upgrade_bonus", kRequired, [&](const ElementReader& e) {
        level.mastery_upgrade_bonus.push_back(ReadUpgradeBonus(e));
    });
    each("card_break", kOptional,
         [&](const ElementReader& e) { ReadIntMapEntry(e, "grade", "num", level.card_break); });
    each("exchange_coin", kOptional,
         [&](const ElementReader& e) { ReadIntMapEntry(e, "grade", "num", level.exchange_coin); });
    each("world_clear_chance", kOptional,
         [&](const ElementReader& e) { ReadWorldClearChance(e, level); });
    ReadWakeupStones(root, level);
    each("shop_cash", kOptional, [&](const ElementReader& e) { ReadShopCash(e, level); });
    each("world_reward", kOptional, [&](const ElementReader& e) { ReadWorldReward(e, gd); });
    each("statue_price", kOptional,
         [&](const ElementReader& e) { ReadIntMapEntry(e, "num", "price", level.statue_price); });
    each("worldboss_mastery_grade", kOptional,
         [&](const ElementReader& e) { ReadWorldbossMasteryGrade(e, gd); });
    each("worldboss_boss", kOptional, [&](const ElementReader& e) { ReadWorldbossBoss(e, gd); });

    ReadRootValues(root, level);
}

}  // namespace

// Returns false, with gd untouched, when the text does not parse or its root is not an object.
// True means only that the root was usable: single rows may still have been skipped and reported.
// Lists such as goblinMonsters are appended to and not cleared first, so gd should not have been
// filled from this data before.
bool ApplyShareData(const char* text, size_t size, GameData& gd) {
    rapidjson::Document document;
    // The length is passed along, so the text needs no terminating zero.
    document.Parse<datafile::kParseFlags>(text, size);
    // The parse error is tested first, because the kind of the root means something only after a
    // successful parse.
    if (document.HasParseError() || !document.IsObject()) {
        if (document.HasParseError()) {
            eng::Log("%s: parse error %d at offset %zu", kShareDataFileName,
                     static_cast<int>(document.GetParseError()), document.GetErrorOffset());
        } else {
            eng::Log("%s: the root is not an object", kShareDataFileName);
        }
        ReportError("ERROR---PARSE  SHAREDATA");
        return false;
    }
    // The document is gone once this function returns, so the readers must copy what they keep and
    // store no references to JSON values.
    ApplyShareRoot(document, gd);
    return true;
}

// The result is dropped because ApplyShareData has already logged and reported a failure; the
// shared GameData then stays as it was.
void DataManager::ParseShareData() {
    eng::FileUtils& files = eng::FileUtils::Instance();
    // A missing file reads as empty text, which does not parse.
    const std::string text = files.GetStringFromFile(files.GetWritablePath() + kShareDataFileName);
    ApplyShareData(text.data(), text.size(), *GameData::getInstance());
}
