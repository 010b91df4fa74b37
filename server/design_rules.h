#pragma once
// The design values the server needs to apply an action whose cost or
// reward the game does not send: read from the seed's "ShareData.json" (the
// same file the game downloads, so both sides use one design) and
// "event_data.json". A value the files lack is 0: that cost is free and that
// reward empty.
#include <map>
#include <string>
#include <vector>

#include "core/number.h"
#include "server/json_fields.h"

namespace bwserver {

struct StatueDesign {
    int max_lv = 0;
    int upgrade_price = 0;
    float upgrade_price_ratio = 0.0f;
    int abil_type = 0;
    float abil_data = 0.0f;
    float abil_data_ratio = 0.0f;
};

struct WorldStageDesign {
    int stamina = 0;
    int drop_type = 0;  // 0 a hero stone, 1 the hero itself, 2 a weapon stone
    int drop_data = 0;  // its design index
};

struct WorldRewardDesign {
    int reward_type = 0;  // 0 hero stones, 1 weapon stones, 2 cash
    int reward_data = 0;
    std::vector<int> nums;  // counts of the three rewards
};

struct ShopCashDesign {
    int type = 0;  // 1 the monthly package
    int data1 = 0;
    int data2 = 0;
};

struct DesignRules {
    // design records
    std::map<int, int> character_grade;  // design hero -> starting grade
    std::map<int, int> character_type;   // design hero -> type (0 hero, 1 monster hero)
    std::map<int, int> weapon_grade;
    std::map<int, int> mastery_character;  // design mastery -> its hero
    std::map<int, int> daily_quest_reward;
    std::map<int, Number> money_cap_upgrade;  // money level -> price of the next level
    std::map<int, bool> stage_boss;           // stage level -> boss stage
    std::map<int, Number> stage_drop_money;
    std::map<int, StatueDesign> statues;
    std::map<int, Number> mine_price;
    std::map<int, Number> mine_hp;
    std::map<int, int> mine_type;                  // reward kind: 0 gems, 1 coins
    std::map<int, WorldStageDesign> world_stages;  // area * 10 + stage
    std::map<int, WorldRewardDesign> world_rewards;
    std::map<int, int> evolution_stone;     // grade -> stones
    std::map<int, int> exchange_coin;       // grade -> coins for a hero owned already
    std::map<int, int> battle_unlock_hero;  // stage level opening a battle slot -> its hero
    std::vector<int> worldboss_bosses;      // raid boss indexes, ascending: one a day in turn
    std::map<int, int> statue_price;        // owned count -> box price
    std::vector<int> wakeup_stone;
    std::map<std::string, ShopCashDesign> shop_cash;  // by product id

    // balance values
    int stone_to_coin_num = 0;
    int fairy_shop_open_time = 0;  // minutes
    int shop_reset_price = 0;
    int shop_reset_price_add = 0;
    int stamina_buy_price = 0;
    int stamina_buy_price_add = 0;
    int stamina_buy_num = 0;
    int super_rebirth_price = 0;
    float super_rebirth_ratio = 0.0f;
    int statue_remove_price = 0;
    float statue_remove_add_price = 0.0f;
    int statue_remove_price_max = 0;
    int worldboss_try_price = 0;

    // event values ("event_data.json")
    int b_rbox_init_price = 0;
    int b_rbox_mul_price = 0;
    int p_rbox_price = 0;
    int money_fill_mul = 0;
    int money_fill_price = 0;
    float money_fill_price_ratio = 0.0f;
    std::string popup_pid;  // the special offer's store product

    // Reads both documents; either may be null or not an object.
    void Load(const JsonValue* share_data, const JsonValue* event_data);

    // The game's own formulas over these values.
    int EvolveStones(int grade) const;  // stones to go from grade to grade + 1
    int OpenStones(int grade) const;    // stones to obtain an item at that grade
    Number BronzeBoxPrice(int opened_today) const;
    int MoneyFillPrice(int fills_today) const;
    Number LastBossDropMoney(int stage_lv) const;
    // The raid boss of a raid day (RaidDayNumber); 0 without design bosses.
    int WorldbossOfDay(long long day_number) const;
    int StatueUpgradePrice(int index, int lv) const;
    int StatuePayBack(int index, int lv, int owned_count) const;
    int StatueSellPrice(int index, int lv, int owned_count) const;
    // The rebirth-stone bonus percent of owned statues (index -> level):
    // their rebirth-stone ability (kind 16) summed, truncated at each step.
    int RebirthStonePercent(const std::map<int, int>& owned_levels) const;
    // The stones a normal rebirth pays, the game's preview over the tap
    // level, stage level, owned heroes, their grade sum and the statues'
    // percent (32-bit integer steps, then the big-number products).
    static Number RebirthStones(int click_lv, int stage_lv, int heroes, int grade_sum,
                                int stone_percent);
    // The super-rebirth multiplier the game shows: the ratio as a whole
    // number, at least 1.
    int SuperRebirthRatio() const;
};

}  // namespace bwserver
