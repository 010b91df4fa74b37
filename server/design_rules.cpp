/*
 * Holds the design values in lookup tables and works out prices, rewards and the day's raid boss
 * from them. Load fills the tables from the two documents, and the other methods only read them,
 * so Load has to run before their results mean anything. Most lookups that find nothing give 0 and
 * raise no error. Several formulas cut to a whole number at every step, not once at the end;
 * merging or reordering those steps changes the results and would part them from what the game
 * computes.
 */
#include "server/design_rules.h"

#include <algorithm>
#include <cmath>

namespace bwserver {

namespace {

// Reads the JSON number as a double and narrows it to float, the type the formulas below multiply
// with. A missing key or a value that is not a number gives 0.
float GetFloat(const JsonValue& object, const char* key) {
    if (!object.IsObject()) {
        return 0.0f;
    }
    auto it = object.FindMember(key);
    return (it != object.MemberEnd() && it->value.IsNumber())
               ? static_cast<float>(it->value.GetDouble())
               : 0.0f;
}

// Calls `fn` for the object elements of the array under `key`. A missing array is simply no
// records, and elements of another kind are skipped, so the loaders below can read fields without
// checking the element first.
template <typename Fn>
void ForEach(const JsonValue& root, const char* key, Fn fn) {
    const JsonValue* array = GetArray(root, key);
    if (array == nullptr) {
        return;
    }
    for (const auto& element : array->GetArray()) {
        if (element.IsObject()) {
            fn(element);
        }
    }
}

}  // namespace

// Starts by resetting every field to its default, so a second Load keeps nothing of the first;
// without that, the vectors filled by push_back would grow on each call. In the maps, a later
// record with the same key replaces the earlier one.
void DesignRules::Load(const JsonValue* share_data, const JsonValue* event_data) {
    *this = DesignRules();
    if (share_data != nullptr && share_data->IsObject()) {
        const JsonValue& s = *share_data;
        ForEach(s, "character", [this](const JsonValue& e) {
            character_grade[GetInt(e, "index")] = GetInt(e, "grade");
            character_type[GetInt(e, "index")] = GetInt(e, "type");
        });
        ForEach(s, "weapon", [this](const JsonValue& e) {
            weapon_grade[GetInt(e, "index")] = GetInt(e, "grade");
        });
        ForEach(s, "mastery", [this](const JsonValue& e) {
            mastery_character[GetInt(e, "index")] = GetInt(e, "share:character:index");
        });
        ForEach(s, "daily_quest", [this](const JsonValue& e) {
            daily_quest_reward[GetInt(e, "type")] = GetInt(e, "reward");
        });
        ForEach(s, "money_cap", [this](const JsonValue& e) {
            money_cap_upgrade[GetInt(e, "lv")] = GetNumber(e, "upgrade_money");
        });
        // Both maps are filled from the same record under the same level, so they have the same
        // keys. LastBossDropMoney counts on this when it uses at().
        ForEach(s, "stage", [this](const JsonValue& e) {
            stage_boss[GetInt(e, "lv")] = GetBool(e, "is_boss");
            stage_drop_money[GetInt(e, "lv")] = GetNumber(e, "drop_money");
        });
        ForEach(s, "statue", [this](const JsonValue& e) {
            StatueDesign& d = statues[GetInt(e, "index")];
            d.max_lv = GetInt(e, "max_lv");
            d.upgrade_price = GetInt(e, "upgrade_price");
            d.upgrade_price_ratio = GetFloat(e, "upgrade_price_ratio");
            d.abil_type = GetInt(e, "abil_type");
            d.abil_data = GetFloat(e, "abil_data");
            d.abil_data_ratio = GetFloat(e, "abil_data_ratio");
        });
        ForEach(s, "mine", [this](const JsonValue& e) {
            mine_price[GetInt(e, "index")] = GetNumber(e, "price");
            mine_hp[GetInt(e, "index")] = GetNumber(e, "hp");
            mine_type[GetInt(e, "index")] = GetInt(e, "type");
        });
        ForEach(s, "world_stage", [this](const JsonValue& e) {
            // Area and stage share one key: area 3, stage 4 is 34. The keys stay distinct only
            // while stages are 0 to 9, since area 1, stage 12 would land on 22, the key of area 2,
            // stage 2.
            WorldStageDesign& d = world_stages[GetInt(e, "area") * 10 + GetInt(e, "stage")];
            d.stamina = GetInt(e, "stamina");
            d.drop_type = GetInt(e, "drop_type");
            d.drop_data = GetInt(e, "drop_data");
        });
        ForEach(s, "world_reward", [this](const JsonValue& e) {
            WorldRewardDesign& d = world_rewards[GetInt(e, "area")];
            d.reward_type = GetInt(e, "reward_type");
            d.reward_data = GetInt(e, "reward_data");
            // the design file spells these keys this way
            d.nums = {GetInt(e, "rewrad_num1"), GetInt(e, "rewrad_num2"), GetInt(e, "rewrad_num3")};
        });
        ForEach(s, "evolution_stone", [this](const JsonValue& e) {
            evolution_stone[GetInt(e, "grade")] = GetInt(e, "num");
        });
        ForEach(s, "exchange_coin", [this](const JsonValue& e) {
            exchange_coin[GetInt(e, "grade")] = GetInt(e, "num");
        });
        ForEach(s, "battle_unlock", [this](const JsonValue& e) {
            battle_unlock_hero[GetInt(e, "level")] = GetInt(e, "reward_data");
        });
        ForEach(s, "worldboss_boss", [this](const JsonValue& e) {
            // Index 0 is left out because WorldbossOfDay returns 0 to say that there is no boss.
            if (GetInt(e, "index") > 0) {
                worldboss_bosses.push_back(GetInt(e, "index"));
            }
        });
        // Sorting comes first because std::unique drops only neighbouring duplicates: 3, 1, 3
        // becomes 1, 3, 3 and then 1, 3. The ascending order also fixes the daily rotation,
        // whatever the order in the file.
        std::sort(worldboss_bosses.begin(), worldboss_bosses.end());
        worldboss_bosses.erase(std::unique(worldboss_bosses.begin(), worldboss_bosses.end()),
                               worldboss_bosses.end());
        ForEach(s, "statue_price", [this](const JsonValue& e) {
            statue_price[GetInt(e, "num")] = GetInt(e, "price");
        });
        ForEach(s, "shop_cash", [this](const JsonValue& e) {
            ShopCashDesign& d = shop_cash[GetText(e, "pid")];
            d.type = GetInt(e, "type");
            d.data1 = GetInt(e, "data1");
            d.data2 = GetInt(e, "data2");
        });
        if (const JsonValue* stones = GetArray(s, "wakeup_stone")) {
            for (const auto& v : stones->GetArray()) {
                // An entry that is not an int is stored as 0 and not skipped, so the entries after
                // it keep their positions.
                wakeup_stone.push_back(v.IsInt() ? v.GetInt() : 0);
            }
        }
        stone_to_coin_num = GetInt(s, "stone_to_coin_num");
        fairy_shop_open_time = GetInt(s, "fairy_shop_open_time");
        shop_reset_price = GetInt(s, "shop_reset_price");
        shop_reset_price_add = GetInt(s, "shop_reset_price_add");
        stamina_buy_price = GetInt(s, "stamina_buy_price");
        stamina_buy_price_add = GetInt(s, "stamina_buy_price_add");
        stamina_buy_num = GetInt(s, "stamina_buy_num");
        super_rebirth_price = GetInt(s, "super_rebirth_price");
        super_rebirth_ratio = GetFloat(s, "super_rebirth_ratio");
        statue_remove_price = GetInt(s, "statue_remove_price");
        statue_remove_add_price = GetFloat(s, "statue_remove_add_price");
        statue_remove_price_max = GetInt(s, "statue_remove_price_max");
        worldboss_try_price = GetInt(s, "worldboss_try_price");
    }
    if (event_data != nullptr && event_data->IsObject()) {
        const JsonValue& e = *event_data;
        b_rbox_init_price = GetInt(e, "b_rbox_init_price");
        b_rbox_mul_price = GetInt(e, "b_rbox_mul_price");
        p_rbox_price = GetInt(e, "p_rbox_price");
        money_fill_mul = GetInt(e, "money_fill_mul");
        money_fill_price = GetInt(e, "money_fill_price");
        money_fill_price_ratio = GetFloat(e, "money_fill_price_ratio");
        popup_pid = GetText(e, "popup_pid");
    }
}

// The table gives the stones for reaching a grade, hence the lookup at grade + 1. With 10, 20 and
// 50 stones for grades 1 to 3, going from grade 2 to 3 costs 50. Past the last grade the result is
// 0.
int DesignRules::EvolveStones(int grade) const {
    auto it = evolution_stone.find(grade + 1);
    return it == evolution_stone.end() ? 0 : it->second;
}

// Adds up the table from grade 1 to `grade`: with 10, 20 and 50 stones, grade 2 takes 30. Grades
// missing from the table add nothing, and a grade below 1 gives 0.
int DesignRules::OpenStones(int grade) const {
    int sum = 0;
    for (int g = 1; g <= grade; ++g) {
        auto it = evolution_stone.find(g);
        sum += it == evolution_stone.end() ? 0 : it->second;
    }
    return sum;
}

// The first box of the day costs the initial price, and each box opened multiplies it: 100 with a
// factor of 2 is 800 after three boxes. The product is kept as a Number, not an int, because it
// grows exponentially.
Number DesignRules::BronzeBoxPrice(int opened_today) const {
    Number price(b_rbox_init_price);
    for (int i = 0; i < opened_today; ++i) {
        price *= static_cast<float>(b_rbox_mul_price);
    }
    return price;
}

int DesignRules::MoneyFillPrice(int fills_today) const {
    int price = money_fill_price;
    for (int i = 0; i < fills_today; ++i) {
        // The price is cut to a whole number after every fill. From 5 with ratio 1.5, two fills
        // give 7 and then 10, where a single 5 * 2.25 would give 11.
        price = static_cast<int>(static_cast<float>(price) * money_fill_price_ratio);
    }
    return price;
}

// Searches upwards from `stage_lv`, itself included, for the next boss stage: with bosses at 5 and
// 10, level 5 pays the drop of 5 and level 6 that of 10. With no boss ahead it falls back to the
// highest stage's drop, or to 0 without stages.
Number DesignRules::LastBossDropMoney(int stage_lv) const {
    for (auto it = stage_boss.lower_bound(stage_lv); it != stage_boss.end(); ++it) {
        if (it->second) {
            return stage_drop_money.at(it->first);
        }
    }
    return stage_drop_money.empty() ? Number(0) : stage_drop_money.rbegin()->second;
}

// The price of level `lv` is the base price times ratio^(lv - 1), cut once at the end: base 100
// and ratio 1.5 give 225 at level 3. Levels below 2 pay the plain base price, which also keeps
// negative exponents out. An unknown statue costs 0.
int DesignRules::StatueUpgradePrice(int index, int lv) const {
    auto it = statues.find(index);
    if (it == statues.end()) {
        return 0;
    }
    const StatueDesign& d = it->second;
    if (lv < 2) {
        return d.upgrade_price;
    }
    return static_cast<int>(std::pow(static_cast<double>(d.upgrade_price_ratio), lv - 1) *
                            d.upgrade_price);
}

int DesignRules::StatuePayBack(int index, int lv, int owned_count) const {
    auto price = statue_price.find(owned_count);
    double sum = 0;
    auto it = statues.find(index);
    if (it != statues.end()) {
        const StatueDesign& d = it->second;
        for (int i = 1; i <= lv - 1; ++i) {
            if (i == 1) {
                sum += d.upgrade_price;
            } else {
                sum = std::trunc(sum + std::pow(static_cast<double>(d.upgrade_price_ratio), i - 1) *
                                           d.upgrade_price);
            }
        }
    }
    return (price == statue_price.end() ? 0 : price->second) + static_cast<int>(sum);
}

// A fixed part plus a share of the pay-back, capped at the maximum: 10 plus half of 73, cut to 36,
// is 46, and a cap of 40 makes it 40. If the design has no maximum the cap is 0, so a positive
// price comes out as 0.
int DesignRules::StatueSellPrice(int index, int lv, int owned_count) const {
    int price = statue_remove_price +
                static_cast<int>(StatuePayBack(index, lv, owned_count) * statue_remove_add_price);
    return price < statue_remove_price_max ? price : statue_remove_price_max;
}

int DesignRules::RebirthStonePercent(const std::map<int, int>& owned_levels) const {
    const int kRebirthStoneAbility = 16;
    int percent = 0;
    for (const auto& owned : owned_levels) {
        auto it = statues.find(owned.first);
        if (it == statues.end() || it->second.abil_type != kRebirthStoneAbility) {
            continue;
        }
        const StatueDesign& d = it->second;
        // Level 1 gives the base value alone, and each further level adds the ratio: 2.5 with 0.5
        // per level is 3.5 at level 3. Two such statues give 3 and then 6, not 7, because the
        // total is cut after each one.
        float value = d.abil_data + static_cast<float>(owned.second - 1) * d.abil_data_ratio;
        percent = static_cast<int>(static_cast<float>(percent) + value);
    }
    return percent;
}

// Example: tap level 1000, stage 201, 10 heroes, grade sum 60 and 50 percent. The touch part is 11
// * 2 = 22, the stage score 20 and e = 36 * 10 * 20 = 7200. That makes basic 3 and the coefficient
// 0, raised to 1. The total is (22 + 3) * 2 = 50, and the percent brings it to 75.
Number DesignRules::RebirthStones(int click_lv, int stage_lv, int heroes, int grade_sum,
                                  int stone_percent) {
    int d = click_lv - 500;
    Number touch((d / 50 + 1) * (d / 500 + 1));
    // The score rises by one every five levels beyond 101: level 105 still scores 0 and level 106
    // scores 1.
    int stage_score = stage_lv > 101 ? (stage_lv - 101) / 5 : 0;
    int e = (grade_sum / 30 + 34) * heroes * stage_score;
    // Both divisions are done on ints, before the conversion to Number, so fractions are lost here
    // on purpose of the whole-number steps. Results below 1 are raised to 1: e = 0 still pays a
    // basic stone, and the coefficient matters only from e = 20000 on.
    Number basic(e / 2000);
    Number coefficient(e / 10000);
    if (basic < Number(1)) {
        basic = Number(1);
    }
    if (coefficient < Number(1)) {
        coefficient = Number(1);
    }
    int stage_coefficient = stage_lv / 100;
    // Stages below 100 divide to 0, which would wipe out the whole reward, so they count as 1.
    if (stage_coefficient == 0) {
        stage_coefficient = 1;
    }
    Number total = (touch + basic * coefficient) * static_cast<float>(stage_coefficient);
    return total * (static_cast<float>(stone_percent) / 100.0f + 1.0f);
}

// Drops the fraction, so 2.9 gives 2. A ratio below 1, or one the design lacks, gives 1, so the
// multiplier cannot erase a reward.
int DesignRules::SuperRebirthRatio() const {
    int ratio = static_cast<int>(super_rebirth_ratio);
    return ratio > 0 ? ratio : 1;
}

int DesignRules::WorldbossOfDay(long long day_number) const {
    if (worldboss_bosses.empty()) {
        return 0;
    }
    long long n = static_cast<long long>(worldboss_bosses.size());
    // The second modulo brings negative day numbers into range, since % keeps the sign in C++.
    // With three bosses, day 4 takes position 1, and day -1 gives -1, then 2, the last one.
    long long at = ((day_number % n) + n) % n;
    return worldboss_bosses[static_cast<size_t>(at)];
}

}  // namespace bwserver
