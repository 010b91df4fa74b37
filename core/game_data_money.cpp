// Prices, money and upgrades: the price curve of tap and mastery levels with
// its cached prices, the money capacity, the paid refill, stamina, and the
// box and shop prices.
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/app_hooks.h"
#include "core/game_data.h"
#include "core/price_curve.h"
#include "core/report.h"
#include "core/rule_math.h"

namespace {

using rules::ClampInt;
using rules::PriceAtLevel;
using rules::TruncInt;

// Stamina regrows one point every 360 seconds, up to 100.
constexpr int kStaminaSeconds = 360;
// Limits regrowth only. getStamina passes a larger held amount through unchanged, so this is not a
// ceiling on what an account can hold.
constexpr int kStaminaMax = 100;

// The counts whose prices are cached.
constexpr int kPriceCounts[] = {1, 10, 100};

}  // namespace

// ---------------------------------------------------------------------------
// Price curve

namespace {

// The prices of 1, 10 and 100 levels from one walk up to `level`; each total
// is summed in the same order as a price asked for alone.
void PriceTable(Number base, float ratio, int level, std::map<int, Number>& out) {
    // PriceAtLevel gives the price of the single next level, and the loop then grows it by ratio.
    // With a price of 10 and a ratio of 2, out[1] is 10 and out[10] is 10 + 20 + ... + 5120 =
    // 10230.
    const Number price = PriceAtLevel(base, ratio, level);
    Number total = price;
    Number next = price;
    for (int more = 1; more <= 100; ++more) {
        // The total is stored before the next level is added, so at this point it covers exactly
        // `more` levels. These literals must stay the same set as kPriceCounts, which the mastery
        // prices loop over afterwards.
        if (more == 1 || more == 10 || more == 100) {
            out[more] = total;
        }
        next *= ratio;
        total += next;
    }
}

}  // namespace

// Sums a geometric series by repeated multiplication, one step per level. A first price of 100, a
// ratio of 1.5 and a count of 3 give 100 + 150 + 225 = 475. A count of 1 or less skips the loop
// and returns the price of one level, so callers must reject such counts themselves.
Number GameData::CalPrice(Number base, float ratio, int level, int count) const {
    Number total = PriceAtLevel(base, ratio, level);
    Number next = total;
    for (int more = 1; more < count; ++more) {
        next *= ratio;
        total += next;
    }
    return total;
}

// Refills the cached tap prices only when the level has moved since the last fill. The level is
// the whole cache key: a change to the base price or ratio in levelData alone does not refresh the
// cache.
void GameData::CalClickUpgradePrice() {
    Resource::Account* account = resourceData.account.get();
    if (account == nullptr || account->click_lv == account->clickPriceLevel) {
        return;
    }
    PriceTable(levelData.click_upgrade_price, levelData.click_upgrade_price_ratio,
               account->click_lv, account->clickPrices);
    // Written after the table is filled, so a matching level means the cached prices belong to it.
    account->clickPriceLevel = account->click_lv;
}

Number GameData::getClickUpgradePrice(int count) {
    Resource::Account* account = resourceData.account.get();
    if (account == nullptr) {
        return Number();
    }
    // The refresh has to come before the lookup, otherwise a level set since the last fill would
    // be sold at the old level's price.
    CalClickUpgradePrice();
    auto cached = account->clickPrices.find(count);
    if (cached != account->clickPrices.end()) {
        return cached->second;
    }
    // Not one of the cached counts: priced on the spot, never free.
    return CalPrice(levelData.click_upgrade_price, levelData.click_upgrade_price_ratio,
                    account->click_lv, count);
}

// Buys count levels at once, or none at all when the money falls short. Nothing is changed until
// every test has passed.
bool GameData::UpgradeClickLV(int count) {
    Resource::Account* account = resourceData.account.get();
    if (account == nullptr || count < 1) {
        return false;
    }
    // Read before click_lv rises, because the getter prices from the level currently held.
    const Number price = getClickUpgradePrice(count);
    if (getMoney() < price) {
        return false;
    }
    account->click_lv += count;
    // The test above used getMoney, which includes pendingMoney, but the charge falls on
    // account->money alone. With 50 held, 100 pending and a price of 120, account->money becomes
    // -70 while getMoney still reports 30.
    account->money -= price;
    CalStat();
    CalClickUpgradePrice();
    account->max_click_lv = std::max(account->max_click_lv, account->click_lv);
    return true;
}

// Sets the level outright, without a charge, and leaves max_click_lv as it was. Stats and cached
// prices are brought in line with the new level, whether it went up or down.
void GameData::SetClickLvData(int lv) {
    Resource::Account* account = resourceData.account.get();
    if (account == nullptr) {
        return;
    }
    account->click_lv = lv;
    CalStat();
    CalClickUpgradePrice();
}

// ---------------------------------------------------------------------------
// Mastery prices

void GameData::CalMasteryUpgradePrice(Resource::Mastery* mastery) {
    // The level is the cache key here too, although the prices also carry
    // statData.masteryPriceRate. A changed rate therefore needs CalMasteryUpgradePriceAll, which
    // drops the key first.
    if (mastery == nullptr || mastery->lv == mastery->priceLevel) {
        return;
    }
    if (mastery->share == nullptr) {
        ReportError("ERROR -- Mastery(%d) priced without its design record",
                    mastery->share_mastery_index);
        return;
    }
    PriceTable(mastery->share->upgrade_money, mastery->share->upgrade_money_ratio, mastery->lv,
               mastery->prices);
    // PriceTable has just overwritten these entries with undiscounted totals, so the rate is
    // applied once and does not compound over refreshes. A count listed here but not filled by
    // PriceTable would be created by operator[] as a default Number and then served as a cached
    // price.
    for (int count : kPriceCounts) {
        mastery->prices[count] *= statData.masteryPriceRate;
    }
    mastery->priceLevel = mastery->lv;
}

void GameData::CalMasteryUpgradePriceAll() {
    for (auto& entry : resourceData.masteries) {
        // No level of zero or more equals -1, so the early return in CalMasteryUpgradePrice cannot
        // skip the refill.
        entry.second->priceLevel = -1;
        CalMasteryUpgradePrice(entry.second.get());
    }
}

Number GameData::getMasteryUpgradePrice(Resource::Mastery* mastery, int count) {
    if (mastery == nullptr || mastery->share == nullptr) {
        ReportError("ERROR -- mastery price asked without a linked mastery");
        return Number();
    }
    CalMasteryUpgradePrice(mastery);
    auto cached = mastery->prices.find(count);
    if (cached != mastery->prices.end()) {
        return cached->second;
    }
    // Not one of the cached counts: priced on the spot, never free.
    return CalPrice(mastery->share->upgrade_money, mastery->share->upgrade_money_ratio, mastery->lv,
                    count) *
           statData.masteryPriceRate;
}

// Prices by design record. When the player holds a linked mastery of that index, the work goes to
// the other overload, which uses its level and cache; otherwise the price starts from level 0.
Number GameData::getMasteryUpgradePrice(const Share::Mastery* design, int count) {
    if (design == nullptr) {
        ReportError("ERROR -- mastery price asked without a design record");
        return Number();
    }
    if (Resource::Mastery* mastery = getRMasteryData(design->index)) {
        if (mastery->share != nullptr) {
            return getMasteryUpgradePrice(mastery, count);
        }
    }
    return CalPrice(design->upgrade_money, design->upgrade_money_ratio, 0, count);
}

bool GameData::UpgradeMasteryLv(Resource::Mastery* mastery, int count) {
    if (resourceData.account == nullptr || mastery == nullptr || mastery->share == nullptr ||
        count < 1) {
        return false;
    }
    const Share::Mastery* design = mastery->share;
    // Goes through the design overload, which finds the player's mastery again by index and prices
    // it at its present level. It must be read before lv rises.
    const Number price = getMasteryUpgradePrice(design, count);
    if (getMoney() < price) {
        return false;
    }
    // A max_lv of 0 or less means the mastery has no highest level.
    if (design->max_lv > 0 && mastery->lv >= design->max_lv) {
        return false;
    }
    resourceData.account->money -= price;
    mastery->lv += count;
    // The whole set of the hero's masteries is tested again after the level rise, since one
    // mastery's new level can bear on whether its siblings can be learned and whether the hero can
    // awaken.
    if (Resource::Character* owner = mastery->owner) {
        for (Resource::Mastery* sibling : owner->masteries) {
            CheckMasteryLeaningAble(sibling);
        }
        CheckWakeupLearnAble(owner);
    }
    CalMasteryData(mastery);
    CalMasteryUpgradePrice(mastery);
    CalStat();
    return true;
}

// ---------------------------------------------------------------------------
// Money and capacity

Number GameData::getMoney() const {
    const Resource::Account* account = resourceData.account.get();
    return (account ? account->money : Number()) + updateUserData.pendingMoney;
}

// The same pendingMoney counts toward both the balance and this accumulated total.
Number GameData::getAccMoney() const {
    const Resource::Account* account = resourceData.account.get();
    return (account ? account->acc_money : Number()) + updateUserData.pendingMoney;
}

// Looks up the capacity extraLevels above the current one; 0 asks for the current level. The sum
// is made in 64 bits and clamped, so a huge extraLevels cannot wrap around to another level. A
// level without a record yields a default Number.
Number GameData::getMoneyCapacity(int extraLevels) const {
    const Resource::Account* account = resourceData.account.get();
    if (account == nullptr) {
        return Number();
    }
    auto cap =
        shareData.moneyCaps.find(ClampInt(static_cast<long long>(account->money_lv) + extraLevels));
    return cap == shareData.moneyCaps.end() ? Number() : cap->second->money;
}

bool GameData::IsMoneyAdd() const {
    return getMoney() < getMoneyCapacity(0);
}

Number GameData::AddMoney(Number amount) {
    Resource::Account* account = resourceData.account.get();
    if (account == nullptr) {
        return Number();
    }
    // The sign of the mantissa decides the direction, so a negative amount is a spend and passes
    // the capacity tests below.
    const bool spending = amount.mantissa < 0;
    // Once the balance has reached the capacity, earnings are refused here before they touch
    // pendingMoney.
    if (!spending && !IsMoneyAdd()) {
        return Number();
    }
    UpdateUserData& counters = updateUserData;
    counters.pendingMoney += amount;
    // Earnings stop at the capacity. Spending is never clamped: money held
    // above the capacity (refills, rewards) must not shrink by more than the
    // amount spent.
    const Number capacity = getMoneyCapacity(0);
    if (!spending && getMoney() > capacity) {
        // Only the pending part is cut back, and account->money is left alone. With a capacity of
        // 1000, 900 in the account and 50 pending, earning 100 would reach 1050, so pendingMoney
        // is set to 1000 - 900 = 100.
        counters.pendingMoney = capacity - account->money;
        return counters.pendingMoney;
    }
    const Number money = getMoney();
    if (money > account->max_money) {
        counters.bestMoney = money;
        account->max_money = money;
    }
    return amount;
}

// Adds in full even past the capacity. AddMoney then refuses earnings until spending has brought
// the balance back under the capacity.
void GameData::AddMoneyIgnoreCapacity(Number amount) {
    Resource::Account* account = resourceData.account.get();
    if (account == nullptr) {
        return;
    }
    updateUserData.pendingMoney += amount;
    const Number money = getMoney();
    // The record follows the whole balance, pending part included, and bestMoney is written only
    // when that record is beaten.
    if (money > account->max_money) {
        updateUserData.bestMoney = money;
        account->max_money = money;
    }
}

// The price of the next capacity level is stored on the record of the current one, hence the
// lookup by money_lv without adding 1.
Number GameData::getMoneyCapacityUpgrade() const {
    const Resource::Account* account = resourceData.account.get();
    if (account == nullptr) {
        return Number();
    }
    auto cap = shareData.moneyCaps.find(account->money_lv);
    return cap == shareData.moneyCaps.end() ? Number() : cap->second->upgrade_money;
}

// Charges without comparing the price with the balance, so a caller that needs that test makes it
// before calling.
void GameData::UpgradeMoneyLV() {
    Resource::Account* account = resourceData.account.get();
    if (account == nullptr) {
        return;
    }
    // The price must be taken before money_lv rises, or the following level's price would be
    // charged.
    account->money -= getMoneyCapacityUpgrade();
    account->money_lv += 1;
    account->max_money_lv = std::max(account->max_money_lv, account->money_lv);
}

// ---------------------------------------------------------------------------
// Money refill

int GameData::CalMoneyFillPrice() const {
    const Resource::Account* account = resourceData.account.get();
    int price = levelData.money_fill_price;
    const int refills = account ? account->daily_money_fill : 0;
    for (int i = 0; i < refills; ++i) {
        const int next = TruncInt(static_cast<float>(price) * levelData.money_fill_price_ratio);
        // Cutting can also hold a small price still: 1 at a ratio of 1.5 gives 1 again. Leaving
        // early keeps a large refill count from spinning through steps that change nothing.
        if (next == price) {
            break;  // settled (at a bound, or on a flat ratio): the rest change nothing
        }
        price = next;
    }
    return price;
}

Number GameData::getLastBossDropMoney() const {
    const Resource::Account* account = resourceData.account.get();
    const auto& stages = shareData.stages;
    if (stages.empty()) {
        return Number();
    }
    // Starts at the current stage, so a boss stage being played counts itself. With bosses on 10
    // and 20, stage 13 takes the drop of 20, the next boss ahead rather than the one already
    // beaten.
    for (auto it = stages.lower_bound(account ? account->stage_lv : 0); it != stages.end(); ++it) {
        if (it->second->is_boss) {
            return it->second->drop_money;
        }
    }
    // Reached when no boss lies ahead. The last stage's drop is used then, whether or not that
    // stage is a boss.
    return stages.rbegin()->second->drop_money;
}

// Sells money for cash. The amount goes straight into account->money, bypassing pendingMoney and
// the capacity. A default Number comes back when there is no account or too little cash, and
// nothing is charged in either case.
Number GameData::MoneyFill() {
    Resource::Account* account = resourceData.account.get();
    if (account == nullptr) {
        return Number();
    }
    const int price = CalMoneyFillPrice();
    if (account->cash < price) {
        return Number();
    }
    const Number amount = getLastBossDropMoney() * static_cast<float>(levelData.money_fill_mul);
    account->cash -= price;
    account->money += amount;
    return amount;
}

// ---------------------------------------------------------------------------
// Stamina

void GameData::getStamina(int& stamina, int& secondsToNext) const {
    stamina = 0;
    secondsToNext = 0;
    const Resource::Account* account = resourceData.account.get();
    if (account == nullptr) {
        return;
    }
    const int held = account->stamina;
    if (held >= kStaminaMax) {
        stamina = held;  // purchases may lift it above the regrowth limit
        return;
    }
    // A client clock behind the last stamina time counts as no time passed.
    const long long elapsed = std::max<long long>(
        0, static_cast<long long>(GetCurrentClientTime()) - account->last_stamina_time);
    const long long grown = elapsed / kStaminaSeconds;
    // The sum stays in 64 bits until it is known to be under the limit, so a very long absence
    // cannot overflow the cast. With 40 held and 800 seconds passed, 2 points have grown, giving
    // 42, and 80 seconds of the next point are used up, leaving 280.
    if (held + grown < kStaminaMax) {
        stamina = static_cast<int>(held + grown);
        secondsToNext = kStaminaSeconds - static_cast<int>(elapsed % kStaminaSeconds);
    } else {
        stamina = kStaminaMax;
    }
}

int GameData::getStamina() const {
    int stamina = 0;
    int secondsToNext = 0;
    getStamina(stamina, secondsToNext);
    return stamina;
}

// ---------------------------------------------------------------------------
// Box and shop prices

Number GameData::CalOpenBrboxOpenMoney() const {
    Number price(levelData.b_rbox_init_price);
    const int opened = resourceData.account ? resourceData.account->daily_open_rbox : 0;
    for (int i = 0; i < opened; ++i) {
        const Number before = price;
        price *= static_cast<float>(levelData.b_rbox_mul_price);
        if (price == before) {
            break;  // settled: the rest change nothing
        }
    }
    return price;
}

// Rises by a fixed step instead of a factor: a price of 50 with a step of 20 is 110 after three
// resets. The product is formed in 64 bits and clamped afterwards, so a high count cannot wrap to
// a negative price.
int GameData::CalFairyShopResetPrice() const {
    const int resets = resourceData.account ? resourceData.account->daily_reset_fairy_shop : 0;
    return ClampInt(static_cast<long long>(levelData.shop_reset_price_add) * resets +
                    levelData.shop_reset_price);
}

// Reads the same two levelData prices as the fairy shop but its own daily counter. Changing either
// price moves both shops.
int GameData::CalCoinShopResetPrice() const {
    const int resets = resourceData.account ? resourceData.account->daily_reset_coin_shop : 0;
    return ClampInt(static_cast<long long>(levelData.shop_reset_price_add) * resets +
                    levelData.shop_reset_price);
}

void GameData::ResetFairyShopTime() {
    if (Resource::Account* account = resourceData.account.get()) {
        // The clock counts seconds and the open time is multiplied by 60, so a setting of 30
        // closes the shop 1800 seconds from now.
        account->fairy_shop_end_time =
            ClampInt(static_cast<long long>(GetCurrentClientTime()) +
                     static_cast<long long>(levelData.fairy_shop_open_time) * 60);
    }
}

void GameData::OpenFairyShop() {
    ResetFairyShopTime();
    alarms[UI_ALARM_FAIRY_SHOP] = true;
}

// The event flag is set by CheckEvent, so the ratio is only as current as the last call of it.
float GameData::getSuperRebirthRatio() const {
    return levelData.isSuperRebirthEvent ? levelData.super_rebirth_event_ratio
                                         : levelData.super_rebirth_ratio;
}
