#pragma once
// Balance values: one value group of the player-state store, not a table.
//
// Sources: root keys of "ShareData.json" (its scalars and arrays), the event
// data answer, and a few values the event check computes. Fields are named
// after their JSON keys with the mapping rule of core/share_records.h
// (":" -> "_", keyword -> trailing "_"); a Number field K comes from "K:n" and
// "K:u". Every number starts at 0, every text, list and map empty; all
// entries are held by value, so the group owns everything it holds.
#include <map>
#include <string>
#include <vector>

#include "core/number.h"

// A battle slot unlock. "battle_unlock" in ShareData.json.
struct BattleUnlock {
    int slot = 0;   // the file's slot number minus 1, as stored
    int level = 0;  // stage level that opens the slot
    int reward_data = 0;
};

// A level milestone rule. "click_upgrade_bonus" / "mastery_upgrade_bonus".
struct UpgradeBonus {
    int from = 0;      // first milestone level
    int interval = 0;  // milestone spacing
    int multi = 0;     // multiplier per milestone
};

// "world_clear_chance" in ShareData.json. Key: grade.
struct WorldClearChance {
    int grade = 0;
    int chance = 0;
    int event_add_chance = 0;  // added while the world-clear event runs
};

// A cash-shop product. "shop_cash" in ShareData.json. Key: type.
struct ShopCash {
    int type = 0;
    int data1 = 0;
    int data2 = 0;
    std::string pid;  // store product id
};

// A server event window, in the server's seconds. "event" in the event data.
struct EventTime {
    int start_time = 0;
    int end_time = 0;
    int event_type = 0;
    int event_data_i = 0;
};

struct LevelData {
    // ShareData.json
    float boss_clear_time = 0.0f;  // seconds to kill a stage boss
    int critical_chance = 0;
    float critical_multi = 0.0f;
    int click_damage = 0;  // tap damage per tap level
    Number click_upgrade_price;
    float click_upgrade_price_ratio = 0.0f;
    int stage_clear_num = 0;  // kills that clear a stage
    int all_stage_monster_chance = 0;
    std::map<int, BattleUnlock> battle_unlock;  // key: slot - 1
    float weak_multi = 0.0f;
    std::vector<UpgradeBonus> click_upgrade_bonus;    // in file order
    std::vector<UpgradeBonus> mastery_upgrade_bonus;  // in file order
    std::map<int, int> evolution_stone;               // "grade" -> "num"
    int daily_bonus_num = 0;                          // any JSON number, truncated toward zero
    int goblin_touch_max = 0;
    int special_dps_multi = 0;
    int special_clk_multi = 0;
    std::map<int, int> card_break;  // "grade" -> "num"
    int stone_to_coin_num = 0;
    std::map<int, int> exchange_coin;                    // "grade" -> "num"
    std::map<int, WorldClearChance> world_clear_chance;  // key: grade
    int wakeup_lv = 0;
    float wakeup_mul = 0.0f;
    std::vector<int> wakeup_stone;      // in file order
    std::map<int, ShopCash> shop_cash;  // key: type
    int fairy_shop_open_time = 0;
    int shop_reset_price = 0;
    int shop_reset_max_num = 0;
    int shop_reset_price_add = 0;
    int fairy_money_mul = 0;
    int b_rbox_daily_max = 0;
    int stamina_buy_max = 0;
    int stamina_buy_price = 0;
    int stamina_buy_price_add = 0;
    int stamina_buy_num = 0;
    int world_unlock_lv = 0;
    int ad_rbox_interval = 0;
    int rebirth_click_lv = 0;
    int super_rebirth_price = 0;
    float super_rebirth_ratio = 0.0f;
    float super_rebirth_event_ratio = 0.0f;
    int statue_remove_price = 0;
    float statue_remove_add_price = 0.0f;
    int statue_remove_price_max = 0;
    std::map<int, int> statue_price;  // "num" -> "price"
    int worldboss_try_max = 0;
    int worldboss_try_price = 0;
    int worldboss_sheild = 0;  // taps that break a raid boss shield

    // event data answer
    int goblin_cash = 0;    // per mille
    int goblin_char = 0;    // per mille
    int goblin_weapon = 0;  // per mille
    int b_rbox_init_price = 0;
    int b_rbox_mul_price = 0;
    int p_rbox_price = 0;
    int money_fill_mul = 0;
    int money_fill_price = 0;
    float money_fill_price_ratio = 0.0f;
    int fairy_shop_open_per = 0;   // percent
    std::vector<EventTime> event;  // appended in answer order
    int uud_update_time = 0;       // seconds between periodic user updates

    // computed by the event check, not read from JSON
    int activeEventValue = 0;          // event_data_i of the running type-0 event, else 0
    bool isWorldClearEvent = false;    // a type-1 event runs
    bool isSuperRebirthEvent = false;  // a type-3 event runs

    // event data answer
    std::string popup_pid;  // product shown in the start-up popup
};
