#pragma once
// Player records: the player's own state, filled from the user data answer
// and kept current by later server answers. Never stored on the device.
//
// A field filled from JSON is named after its key with the mapping rule of
// core/share_records.h (":" -> "_", keyword -> trailing "_"); a Number field
// K comes from "K:n" and "K:u"; long long ids and lifetime counters arrive
// as decimal JSON text unless noted. Other fields have plain names; comments
// name the key where it differs.
//
// Each record is created on the heap and owned by the player-state store's
// container that holds it. Links (`share`, `owner`, `stoneRecord`, ...) own
// nothing. A hero owns its active-skill record and its raid stat block, a
// weapon its passive records, so neither copies; a hero does not move either,
// because its skill's `owner` link points back at it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/number.h"
#include "core/share_records.h"

namespace Resource {

struct Character;
struct Weapon;
struct Mastery;
struct CharacterStone;
struct WeaponStone;

// Hero place (`place` of a hero record).
enum CharacterPlaceType {
    CHARACTER_PLACE_RESERVE = 0,
    CHARACTER_PLACE_BATTLE = 1,  // pos: battle slot 1 to 5
    CHARACTER_PLACE_MINE = 2,    // pos: mine index * 10 + seat
};

// The player's account. Every field 0, empty or Number 0 unless noted.
struct Account {
    long long uuid = 0;  // user id; first member of every request
    int last_login = 0;
    int last_battle = 0;         // base of away progress
    int worldbossStartTime = 0;  // "current_time" of the raid start answer
    int current_time = 0;        // of the last answer that carried one
    int grade = 0;
    int tutorial_progress = 0;  // 100: done
    int daily_open_rbox = 0;
    int daily_reset_coin_shop = 0;
    int daily_reset_fairy_shop = 0;
    int daily_stamina_buy = 0;
    int daily_money_fill = 0;
    int daily_worldboss = 0;
    int fairy_shop_end_time = 0;
    int ad_rbox_open_time = 0;
    std::string nick_name;
    std::string popup_pid;  // product of the once-a-day purchase popup
    Number money;           // stored money; unsynced earnings are held apart
    int stamina = 0;        // at last_stamina_time
    int last_stamina_time = 0;
    int cash = 0;
    int coin = 0;
    int ticket = 0;
    int stone = 0;
    int monthly_remain_day = 0;
    int rebirth_stone = 0;
    long long medal = 0;  // an int in the user data, text in the medal answer
    long long click = 0;
    long long monster_kill = 0;
    long long boss_kill = 0;
    long long box_open = 0;
    Number acc_money;
    int max_click_sec = 0;
    long long critical_click = 0;
    long long max_critical_sec = 0;  // an int in the user data
    long long goblin_kill = 0;
    long long fairy_kill = 0;
    Number max_money;
    int mastery_upgrade = 0;
    Number max_dps;
    int purchase = 0;
    int rebirth_num = 0;
    int max_click_lv = 0;
    int max_stage_lv = 0;
    int max_money_lv = 0;
    int worldboss_try = 0;   // also "statistic_worldboss" of the raid start answer
    int progress_stage = 0;  // stage fought now, at most stage_lv
    int money_lv = 0;
    int click_lv = 0;
    int stage_lv = 0;                // highest stage unlocked
    int post_num = 0;                // unread mail
    Number rankingDamage;            // "damage" of the damage-ranking answer
    int ranking = 0;                 // "ranking" of the damage-ranking answer
    float ranking_grade = 0.0f;      // that answer's "ranking_grade" * 100
    Number damage;                   // yesterday's raid damage; an int in the user data
    int rank = 0;                    // yesterday's final raid place
    float rankgrade = 0.0f;          // "rankgrade" * 100
    int trycount = 0;                // yesterday's raid tries
    Number medalRankingMedal;        // "medal" of the medal-ranking answer
    int medalRanking = 0;            // "ranking" of the medal-ranking answer
    float medalRankingGrade = 0.0f;  // that answer's "ranking_grade" * 100
    int isreward = 0;                // non-zero: a raid ranking reward waits

    // not from JSON
    int battleSlotNum = 0;
    int dailyCompleteCount = 0;
    int achievementCount = 0;
    int wbAchievementCount = 0;
    int clickPriceLevel = -1;           // tap level clickPrices were made for
    std::map<int, Number> clickPrices;  // levels bought (1, 10, 100) -> price
    int worldStageLv = 0;               // highest world-stage key held; computed, at least 10
    const Share::Stage* currentStage = nullptr;  // link: the stage of progress_stage
};

// A hero's raid figures, recomputed from its records for the world-boss raid.
struct RaidStats {
    Number raidDps;
    int dpsPercent = 0;
    int allDpsPercent = 0;
    float comboPercent = 0.0f;
    float criticalChance = 0.0f;
    float criticalMulti = 0.0f;
    int tapDamagePercent = 0;
    int passiveTapDamagePercent = 0;
    float dpsToTapPercent = 0.0f;
    int atkType0DpsPercent = 0;
    int atkType1DpsPercent = 0;
    float weakMultiBonus = 0.0f;
    int mastery16Value = 0;
    int mastery17Value = 0;
    float skillPercent = 0.0f;
    int ownDpsPercent = 0;
    int skillDpsPercent = 0;
    float growth = 0.0f;
    float comboDpsRate = 0.0f;
};

// An active skill entry: a hero's own skill, or a temporary entry (such as a
// fairy's gift) that lives only while it runs.
struct ActiveSkill {
    float duration = 0.0f;  // seconds or uses left while running
    float value = 0.0f;
    int entryKind = 0;                          // 1 a hero's own skill, 2 a temporary entry
    Character* owner = nullptr;                 // link; none for a temporary entry
    const Share::ActiveSkill* share = nullptr;  // link

    // The value the skill applies: a hero's own skill is raised by the
    // owner's skill percent and its current value multiplier; any other entry
    // applies its value as it is.
    float getSkillData() const;

    // The skill's description with its applied value and duration filled in.
    std::string getExpString() const;
};

// A weapon's passive (or special passive).
struct Passive {
    float value = 0.0f;                     // computed from grade and design
    const Share::Passive* share = nullptr;  // link

    // The passive's description with its value filled in.
    std::string getExpString() const;
};

// One per design hero; heroes the player lacks are placeholders, not owned.
struct Character {
    Character() = default;
    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;

    long long index = 0;            // server id; JSON text
    int share_character_index = 0;  // key "share:character:index"; the design hero
    int grade = 0;                  // 1 to 5; a placeholder takes the design grade
    int place = CHARACTER_PLACE_RESERVE;
    int pos = 0;
    int skill_end_time = 0;  // when the active skill may be used again
    int wakeup = 0;

    // links and owned records, made when records are linked
    CharacterStone* stoneRecord = nullptr;
    std::unique_ptr<RaidStats> raidStats;
    const Share::Character* share = nullptr;
    Weapon* weapon = nullptr;         // the equipped weapon
    std::vector<Mastery*> masteries;  // sorted by design order

    // computed battle figures
    Number dps;
    int dpsPercent = 0;
    int allDpsPercent = 0;
    int awayDpsPercent = 0;
    float comboPercent = 0.0f;
    float criticalChance = 0.0f;
    float criticalMulti = 0.0f;
    int tapDamagePercent = 0;
    int passiveTapDamagePercent = 0;
    float dpsToTapPercent = 0.0f;
    int goldPercent = 0;
    float allStageMonsterChance = 0.0f;
    int bossGoldPercent = 0;
    int awayGoldPercent = 0;
    float luckyCoinChance = 0.0f;
    float comboGoldPercent = 0.0f;
    int killStackDpsPercent = 0;  // set and cleared only by running skills
    int atkType0DpsPercent = 0;
    int atkType1DpsPercent = 0;
    float weakMultiBonus = 0.0f;
    int goblinCashPercent = 0;
    int goblinStonePercent = 0;
    int ownDpsPercent = 0;
    int weakToAllPercent = 0;
    int growthBonus = 0;
    float passiveKind20Value = 0.0f;
    float combo25Percent = 0.0f;
    int skillDpsPercent = 0;  // set and cleared only by running skills
    float growth = 0.0f;
    float comboDpsRate = 0.0f;
    float comboGoldRate = 0.0f;
    float combo25Rate = 0.0f;
    int skillPercent = 0;  // raises the hero's own active-skill value

    bool owned = true;  // placeholders are made with false
    int atkType = 0;    // design atk_type; a running kind-17 skill flips it
    std::unique_ptr<ActiveSkill> activeSkill;
    bool isSkillRunning = false;
    float skillValueMulti = 1.0f;  // reset to 1.0 when the skill ends
    float skillTimeMulti = 1.0f;   // reset to 1.0 when the skill ends
    bool isWakeupAble = false;
    bool isEvolAble = false;
    bool isNew = false;
};

// One per design weapon; weapons the player lacks are placeholders.
struct Weapon {
    long long index = 0;                   // server id; JSON text
    int share_weapon_index = 0;            // key "share:weapon:index"
    int equip_character = 0;               // design index of the wearer, 0 for none
    int grade = 0;                         // a placeholder takes the design grade
    const Share::Weapon* share = nullptr;  // link
    Character* equippedHero = nullptr;     // link
    std::unique_ptr<Passive> passive;      // when the design weapon has one
    std::unique_ptr<Passive> spPassive;    // when the design weapon has one
    WeaponStone* stoneRecord = nullptr;    // link
    bool owned = false;
    bool isNew = false;
    bool isEvolAble = false;
};

// One per design mastery.
struct Mastery {
    long long index = 0;          // server id; JSON text
    int share_mastery_index = 0;  // key "share:mastery:index"
    int lv = 0;
    Number value;
    Number secondValue = Number(1);  // always 1
    int priceLevel = -1;             // level the prices were made for
    std::map<int, Number> prices;    // levels bought (1, 10, 100) -> price
    bool isLearnAble = false;
    Character* owner = nullptr;             // link
    const Share::Mastery* share = nullptr;  // link
};

// Stones held for one design hero.
struct CharacterStone {
    int share_character_index = 0;  // key "share:character:index"
    int num = 0;
    const Share::Character* share = nullptr;  // link
};

// Stones held for one design weapon.
struct WeaponStone {
    int share_weapon_index = 0;  // key "share:weapon:index"
    int num = 0;
    const Share::Weapon* share = nullptr;  // link
};

// One per design statue; statues the player lacks are placeholders.
struct Statue {
    long long index = 0;         // server id; JSON text
    int share_statue_index = 0;  // key "share:statue:index"
    int lv = 0;
    const Share::Statue* share = nullptr;  // link
    // computed
    int payBack = 0;
    int sellPrice = 0;
    int upgradePrice = 0;
    float value = 0.0f;  // ability value
    bool owned = false;
    bool isNew = false;
};

// One per daily quest type held.
struct Daily_Quest {
    int type = 0;
    int data = 0;            // progress
    bool is_reward = false;  // reward taken
    bool isComplete = false;
    bool isRewardWaiting = true;                // complete and not yet rewarded
    const Share::Daily_Quest* share = nullptr;  // link
};

// One per achievement held; the game finds achievements itself.
struct Achevement {
    int index = 0;                              // the design achievement
    const Share::Achievement* share = nullptr;  // link
    bool isNew = false;
};

// One per world stage played.
struct WorldStage {
    int area = 0;
    int stage = 0;                             // 1 to 10
    int num = 0;                               // clear grade
    int key = 0;                               // area * 10 + stage
    const Share::WorldStage* share = nullptr;  // link
};

// Rewards taken in one world area.
struct WorldReward {
    int area = 0;
    int reward_num = 0;
};

// One per design mine.
struct Mine {
    long long index = 0;       // server id; JSON text
    int share_mine_index = 0;  // key "share:mine:index"
    int lv = 0;
    int update_time = 0;
    int reward_data = 0;
    Number dps;
    Number hp;
    std::map<int, Character*> crew;      // seat -> hero (links)
    bool isOpen = false;                 // the server has sent this mine
    const Share::Mine* share = nullptr;  // link
    // The crew popup has just sent the new crew with its DPS: the mine row
    // sends no DPS change of its own for it.
    bool crewSent = false;
};

// A mail item.
struct Post {
    long long index = 0;  // JSON text
    int register_date = 0;
    std::string reward_explain;
    int reward_type = 0;
    std::string sender;
    int data = 0;
    int number = 0;
};

struct ShopItem {
    long long index = 0;  // JSON text
    int shop_type = 0;    // 1 coin shop, 0 fairy shop
    int goods_type = 0;
    int data = 0;
    int num = 0;
    int price = 0;
    bool is_purchase = false;
};

}  // namespace Resource

// One place of a raid ranking.
struct WorldbossRankerData {
    std::string nickname;
    int try_count = 0;
    Number damage;  // "damage", or "medal" in the medal ranking
};
