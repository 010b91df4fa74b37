// Prices, money and upgrades: the price curve, cached tap and mastery prices,
// upgrades, the money capacity, the refill, stamina and the box and shop
// prices.
#include <gtest/gtest.h>

#include <climits>

#include "core/game_data.h"
#include "tests/support/app_hooks_fake.h"
#include "tests/support/design_fixture.h"
#include "tests/support/report_capture.h"

namespace {

using fixture::kKnight;

// A Number as "mantissa@unit", for exact comparisons with readable failures.
std::string Raw(const Number& n) {
    // Both parts are compared, so equal amounts held in different units would count as different.
    // 16 million, for instance, is expected as "16000@1", which is 16000 thousands.
    return std::to_string(n.mantissa) + "@" + std::to_string(n.unit);
}

// The fixture's balance values price a tap level from 5 growing by 1.5 and a
// mastery level from 10 growing by 1.5; money capacities are 1000, 2000 and
// 3000 for money levels 1 to 3, at upgrade prices 100, 200 and 300.
class MoneyRulesTest : public ::testing::Test {
protected:
    // Order matters: design data first, then the account with its quests, hero and level 2
    // mastery, and InitData last, when all the records it works on exist. The price caches are
    // already filled when a test body starts.
    void SetUp() override {
        fixture::BuildDesignData(gd);
        account = &fixture::MakeAccount(gd);
        for (int type = 1; type <= 6; ++type) {
            fixture::AddDailyQuest(gd, type, 0, false);
        }
        fixture::AddHero(gd, kKnight, 5001, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
        fixture::AddMastery(gd, 101, 6101, 2);
        gd.InitData();
    }

    // Declared ahead of gd, the hooks are built before it and destroyed after it, so they are in
    // place for its whole lifetime. They also supply the clock through SetNow.
    FakeAppHooks hooks;
    GameData gd;
    // Set in SetUp to the account made for gd. Tests write to it directly to arrange a case, which
    // bypasses whatever the GameData methods would update.
    Resource::Account* account = nullptr;
};

// ---------------------------------------------------------------------------
// Price curve

TEST_F(MoneyRulesTest, CalPriceFollowsTheCurve) {
    struct Case {
        Number base;
        float ratio;
        int level, count;
        Number expected;
    };
    // The price first walks up to the level, multiplying and truncating at each step and adding 1
    // when the product did not move. Then count prices are summed from there without that +1. So 5
    // on a flat curve costs 5 + 4 = 9 at level 4, but three levels from 0 cost 5 + 5 + 5 = 15. A
    // negative level is priced like level 0.
    const Case cases[] = {
        // each step leaves 1 unchanged in the truncating product, so adds 1
        {Number(1), 1.05f, 3, 1, Number(4)},
        {Number(10), 1.5f, 0, 1, Number(10)},
        {Number(10), 1.5f, 1, 1, Number(15)},
        {Number(10), 1.5f, 2, 1, Number(22)},  // 22.5 truncated
        {Number(10), 1.5f, 0, 3, Number(47)},  // 10 + 15 + 22
        {Number(5), 1.0f, 4, 1, Number(9)},    // +1 per level step
        {Number(5), 1.0f, 0, 3, Number(15)},   // no +1 across the bought levels
        {Number(5), 1.5f, -3, 1, Number(5)},
        {Number(8000000), 2.0f, 1, 1, Number(16000, 1)},
        {Number(4), 0.5f, 2, 2, Number(1)},  // a falling curve: 4, 2, 1, then 1 x 0.5 gives 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Raw(gd.CalPrice(c.base, c.ratio, c.level, c.count)), Raw(c.expected))
            << Raw(c.base) << " x" << c.ratio << " level " << c.level << " count " << c.count;
    }
}

TEST_F(MoneyRulesTest, APriceThatNoStepCanChangeEndsTheWalk) {
    // On a flat curve past plain integers the +1 is lost: the price stays.
    EXPECT_EQ(Raw(gd.CalPrice(Number(10000, 1), 1.0f, INT_MAX, 1)), Raw(Number(10000, 1)));
    // Two levels at the unchanged price give twice 10000 thousands. Without the early end, INT_MAX
    // levels would mean about two billion steps.
    EXPECT_EQ(Raw(gd.CalPrice(Number(10000, 1), 1.0f, INT_MAX, 2)), Raw(Number(20000, 1)));
    // With a factor of 1 the box price stays at 100 however many boxes were opened. This walk adds
    // no 1 when a step changes nothing, unlike CalPrice.
    gd.levelData.b_rbox_mul_price = 1;
    account->daily_open_rbox = INT_MAX;
    EXPECT_EQ(Raw(gd.CalOpenBrboxOpenMoney()), Raw(Number(100)));
}

// Buying ten levels at once must cost exactly what ten single purchases do. That holds because
// both truncate after each step; 1000 growing by 1.25 also moves at every step, so the +1 of the
// level walk does not come into play.
TEST_F(MoneyRulesTest, ABlockOfLevelsCostsTheSumOfItsSingleLevels) {
    for (int level : {0, 3, 17}) {
        Number sum;
        for (int i = 0; i < 10; ++i) {
            sum += gd.CalPrice(Number(1000), 1.25f, level + i, 1);
        }
        EXPECT_EQ(Raw(gd.CalPrice(Number(1000), 1.25f, level, 10)), Raw(sum)) << level;
    }
}

// ---------------------------------------------------------------------------
// Tap upgrades

TEST_F(MoneyRulesTest, TapPricesAreCachedForTheLevel) {
    // Nothing has asked for a price yet, so the cache was filled by InitData in SetUp.
    EXPECT_EQ(account->clickPriceLevel, 1);
    EXPECT_EQ(Raw(gd.getClickUpgradePrice(1)), Raw(Number(7)));  // 5 x 1.5 truncated
    EXPECT_EQ(Raw(gd.getClickUpgradePrice(10)), Raw(gd.CalPrice(Number(5), 1.5f, 1, 10)));
    EXPECT_EQ(Raw(gd.getClickUpgradePrice(100)), Raw(gd.CalPrice(Number(5), 1.5f, 1, 100)));
    // Any other count is priced, never free.
    EXPECT_EQ(Raw(gd.getClickUpgradePrice(3)), Raw(Number(7 + 10 + 15)));

    // A level set behind the cache's back is re-priced on the next read.
    account->click_lv = 2;
    // The cache remembers the level it was made for. Level 2 no longer matches the stored 1, so
    // the read recalculates: 5, 7, then 10.5 truncated to 10.
    EXPECT_EQ(Raw(gd.getClickUpgradePrice(1)), Raw(Number(10)));
    EXPECT_EQ(account->clickPriceLevel, 2);
}

TEST_F(MoneyRulesTest, TapUpgradePaysFromStoredMoneyAndReprices) {
    struct Case {
        int money, pending, count;
        bool bought;
        int clickLv, storedAfter;
    };
    // From level 1 the prices are 7, 10 and 15, so one level takes 100 to 93 and three take it to
    // 68. Holding 6 is one short. With 0 stored and 7 pending the purchase goes through, but the
    // stored money alone is charged and drops to -7; the pending part evens it out. Counts of zero
    // or less buy nothing.
    const Case cases[] = {
        {100, 0, 1, true, 2, 93},    {6, 0, 1, false, 1, 6},
        {0, 7, 1, true, 2, -7},  // pending money counts toward the price
        {100, 0, 3, true, 4, 68},    {100, 0, 0, false, 1, 100},
        {100, 0, -5, false, 1, 100},
    };
    for (const Case& c : cases) {
        // The level is put back by hand while the cached prices still belong to the previous case,
        // so the upgrade also has to notice an outdated cache.
        account->click_lv = 1;
        account->max_click_lv = 1;
        account->money = Number(c.money);
        gd.updateUserData.pendingMoney = Number(c.pending);
        EXPECT_EQ(gd.UpgradeClickLV(c.count), c.bought) << c.money << " " << c.count;
        EXPECT_EQ(account->click_lv, c.clickLv);
        EXPECT_EQ(Raw(account->money), Raw(Number(c.storedAfter)));
        EXPECT_EQ(account->max_click_lv, c.clickLv);
        // After a purchase the cache must already be at the new level, without a price read in
        // between.
        if (c.bought) {
            EXPECT_EQ(account->clickPriceLevel, c.clickLv);
        }
    }
}

TEST_F(MoneyRulesTest, ServerTapLevelReprices) {
    // The level is taken over without payment, and the prices are renewed at once instead of on
    // the next read.
    gd.SetClickLvData(3);
    EXPECT_EQ(account->click_lv, 3);
    EXPECT_EQ(account->clickPriceLevel, 3);
    EXPECT_EQ(Raw(gd.getClickUpgradePrice(1)), Raw(gd.CalPrice(Number(5), 1.5f, 3, 1)));
}

// ---------------------------------------------------------------------------
// Mastery upgrades

TEST_F(MoneyRulesTest, MasteryPricesCarryThePriceRate) {
    Resource::Mastery* m = gd.getRMasteryData(101);
    ASSERT_NE(m, nullptr);
    // Mastery 101 starts at level 2: 10, 15, then 22.5 truncated to 22. A second level costs 33,
    // which makes 55 for two.
    EXPECT_EQ(Raw(gd.getMasteryUpgradePrice(m, 1)), Raw(Number(22)));
    EXPECT_EQ(m->priceLevel, 2);
    EXPECT_EQ(Raw(gd.getMasteryUpgradePrice(m, 10)), Raw(gd.CalPrice(Number(10), 1.5f, 2, 10)));
    EXPECT_EQ(Raw(gd.getMasteryUpgradePrice(m, 2)), Raw(Number(22 + 33)));

    // Cached prices include the rate, so a change to it shows after CalMasteryUpgradePriceAll has
    // run; the 22 then becomes 11.
    gd.statData.masteryPriceRate = 0.5f;
    gd.CalMasteryUpgradePriceAll();
    EXPECT_EQ(Raw(m->prices[1]), Raw(Number(11)));
    // Asking through the design record gives the same price as the account's record, since the two
    // are linked.
    EXPECT_EQ(Raw(gd.getMasteryUpgradePrice(gd.getMasteryData(101), 1)), Raw(Number(11)));
    EXPECT_EQ(Raw(gd.getMasteryUpgradePrice(m, 2)), Raw(Number(27)));  // 55 x 0.5
    // Every mastery was re-priced, the unlearned ones at level 0.
    EXPECT_EQ(Raw(gd.getRMasteryData(102)->prices[1]), Raw(Number(5)));
}

TEST(MoneyRulesUnlinked, ADesignMasteryWithoutRecordIsPricedFromLevelZeroWithoutTheRate) {
    GameData gd;
    fixture::BuildDesignData(gd);
    // The rate is set to show that it is ignored: the price stays 10, not 5. This test makes no
    // account and does not call InitData, so the design mastery has no account record to take a
    // level from.
    gd.statData.masteryPriceRate = 0.5f;
    EXPECT_EQ(Raw(gd.getMasteryUpgradePrice(gd.getMasteryData(101), 1)), Raw(Number(10)));
    EXPECT_EQ(Raw(gd.getMasteryUpgradePrice(gd.getMasteryData(101), 10)),
              Raw(gd.CalPrice(Number(10), 1.5f, 0, 10)));
}

TEST_F(MoneyRulesTest, MasteryUpgrade) {
    // Mastery 101 on a flat curve: a level costs 10 + the level, and the cap
    // is 100; a block bought below the cap may pass it.
    gd.shareData.masteries[101]->upgrade_money_ratio = 1.0f;
    // The ratio was changed directly in the design data, which the cached prices know nothing of
    // until they are recalculated.
    gd.CalMasteryUpgradePriceAll();
    struct Case {
        int lv, money, count;
        bool bought;
        int lvAfter, moneyAfter;
    };
    // At level 2 a level costs 12, so 100 leaves 88 and 11 is too little. At level 99 one costs
    // 109 and ten cost 1090, taking 2000 to 910 and the level to 109, because the cap is compared
    // with the level before the purchase. At 100 the upgrade is refused whatever the money.
    const Case cases[] = {
        {2, 100, 1, true, 3, 88},         {2, 11, 1, false, 2, 11},
        {2, 100, 4, true, 6, 52},  // 4 x 12, a count priced on the spot
        {100, 1000, 1, false, 100, 1000}, {99, 2000, 10, true, 109, 910},
    };
    for (const Case& c : cases) {
        Resource::Mastery* m = gd.getRMasteryData(101);
        m->lv = c.lv;
        account->money = Number(c.money);
        EXPECT_EQ(gd.UpgradeMasteryLv(m, c.count), c.bought) << c.lv << " " << c.count;
        EXPECT_EQ(m->lv, c.lvAfter);
        EXPECT_EQ(Raw(account->money), Raw(Number(c.moneyAfter)));
        if (c.bought) {
            EXPECT_EQ(m->priceLevel, c.lvAfter);
        }
    }
    // A missing record is answered with false, so callers may pass on a lookup that found nothing.
    EXPECT_FALSE(gd.UpgradeMasteryLv(nullptr, 1));
}

// ---------------------------------------------------------------------------
// Money and capacity

TEST_F(MoneyRulesTest, EarningsStopAtTheCapacity) {
    // maxBefore is the record amount held before the call. bestAfter is the new best noted by that
    // call, where 0 means none was noted.
    struct Case {
        int stored, amount, maxBefore;
        int returned, moneyAfter, maxAfter, bestAfter;
    };
    // The capacity is 1000. Adding 100 to 500 beats a record of 550 and notes 600 as the new best,
    // but with a record of 700 neither value moves. From 950 just 50 fits, and that is what the
    // call returns. Negative amounts go through even when the money is already above the capacity.
    const Case cases[] = {
        {500, 100, 0, 100, 600, 600, 600},
        {500, 100, 550, 100, 600, 600, 600},
        {500, 100, 700, 100, 600, 700, 0},
        {1000, 100, 0, 0, 1000, 0, 0},  // at capacity: refused
        {950, 100, 0, 50, 1000, 0, 0},  // fills exactly to capacity; no new best
        {500, -100, 10000, -100, 400, 10000, 0},
        {2000, -100, 10000, -100, 1900, 10000, 0},  // above capacity, spending is not clamped
        {2000, 100, 0, 0, 2000, 0, 0},
    };
    for (const Case& c : cases) {
        account->money = Number(c.stored);
        account->max_money = Number(c.maxBefore);
        // Pending money counts in getMoney, so whatever the previous case earned has to be cleared
        // or it would shift the sum.
        gd.updateUserData.pendingMoney = Number();
        gd.updateUserData.bestMoney = Number();
        EXPECT_EQ(Raw(gd.AddMoney(Number(c.amount))), Raw(Number(c.returned)))
            << c.stored << " + " << c.amount;
        EXPECT_EQ(Raw(gd.getMoney()), Raw(Number(c.moneyAfter)));
        EXPECT_EQ(Raw(account->money), Raw(Number(c.stored)));  // earnings wait as pending money
        EXPECT_EQ(Raw(account->max_money), Raw(Number(c.maxAfter)));
        EXPECT_EQ(Raw(gd.updateUserData.bestMoney), Raw(Number(c.bestAfter)));
    }
}

TEST_F(MoneyRulesTest, CapacityByMoneyLevel) {
    // The argument is an offset from the current money level, here 1: 0 reads level 1 and 2 reads
    // level 3. Offset 3 goes past the last entry and gives 0, and INT_MAX must do so without
    // overflowing the addition.
    EXPECT_EQ(Raw(gd.getMoneyCapacity(0)), Raw(Number(1000)));
    EXPECT_EQ(Raw(gd.getMoneyCapacity(2)), Raw(Number(3000)));
    EXPECT_EQ(Raw(gd.getMoneyCapacity(3)), Raw(Number(0)));
    EXPECT_EQ(Raw(gd.getMoneyCapacity(INT_MAX)), Raw(Number(0)));
    EXPECT_EQ(Raw(gd.getMoneyCapacityUpgrade()), Raw(Number(100)));

    // Earning is allowed strictly below the capacity: 999 passes, 1000 does not.
    account->money = Number(999);
    EXPECT_TRUE(gd.IsMoneyAdd());
    account->money = Number(1000);
    EXPECT_FALSE(gd.IsMoneyAdd());

    // Without a capacity entry every earning is refused.
    account->money_lv = 9;
    // Even with no money held, a capacity of 0 leaves no room, so the 5 is refused and nothing
    // becomes pending.
    account->money = Number(0);
    EXPECT_FALSE(gd.IsMoneyAdd());
    EXPECT_EQ(Raw(gd.AddMoney(Number(5))), Raw(Number(0)));
    EXPECT_EQ(Raw(gd.getMoney()), Raw(Number(0)));
}

TEST_F(MoneyRulesTest, MoneyBeyondTheCapacityCanBeGiven) {
    account->money = Number(900);
    // 900 + 500 passes the capacity of 1000 in full. The record and the best follow to 1400,
    // whereas AddMoney notes no record when it fills up to the capacity.
    gd.AddMoneyIgnoreCapacity(Number(500));
    EXPECT_EQ(Raw(gd.getMoney()), Raw(Number(1400)));
    EXPECT_EQ(Raw(account->max_money), Raw(Number(1400)));
    EXPECT_EQ(Raw(gd.updateUserData.bestMoney), Raw(Number(1400)));
}

TEST_F(MoneyRulesTest, MoneyLevelUpgrade) {
    account->money = Number(500);
    account->max_money_lv = 1;
    // The price for level 1 is 100, so 500 becomes 400. The highest level reached follows from 1
    // to 2.
    gd.UpgradeMoneyLV();
    EXPECT_EQ(Raw(account->money), Raw(Number(400)));
    EXPECT_EQ(account->money_lv, 2);
    EXPECT_EQ(account->max_money_lv, 2);
    // Offset 0 now means level 2, hence 2000 in place of 1000.
    EXPECT_EQ(Raw(gd.getMoneyCapacity(0)), Raw(Number(2000)));

    // A highest level above the current one must not be lowered: the upgrade to 3 costs 200 and
    // leaves the 5 as it was.
    account->max_money_lv = 5;
    gd.UpgradeMoneyLV();
    EXPECT_EQ(Raw(account->money), Raw(Number(200)));
    EXPECT_EQ(account->money_lv, 3);
    EXPECT_EQ(account->max_money_lv, 5);
}

// ---------------------------------------------------------------------------
// Refill

TEST_F(MoneyRulesTest, RefillPriceGrowsPerRefillToday) {
    gd.levelData.money_fill_price = 10;
    gd.levelData.money_fill_price_ratio = 1.5f;
    // Truncated at each step: 10, 15, 22, 33, and 49 from 49.5.
    const int expected[] = {10, 15, 22, 33, 49};
    for (int refills = 0; refills < 5; ++refills) {
        account->daily_money_fill = refills;
        EXPECT_EQ(gd.CalMoneyFillPrice(), expected[refills]) << refills;
    }
    account->daily_money_fill = INT_MAX;  // held to the int range, and settles there
    EXPECT_EQ(gd.CalMoneyFillPrice(), INT_MAX);
    // Halving runs 10, 5, 2, 1, 0 and then stays at 0, so the walk can end there even with INT_MAX
    // refills counted.
    gd.levelData.money_fill_price_ratio = 0.5f;
    EXPECT_EQ(gd.CalMoneyFillPrice(), 0);
}

TEST_F(MoneyRulesTest, LastBossDropIsTheNextBossStageFromTheStageLevel) {
    // Stages 1 to 12 drop their level; 5 and 10 are boss stages.
    struct Case {
        int stageLv, drop;
    };
    // The current stage counts if it is itself a boss stage, so 5 gives 5 and 6 moves on to 10.
    // After 10 no boss is left, and the last stage, 12, is used, also for a level beyond the list.
    const Case cases[] = {{1, 5}, {5, 5}, {6, 10}, {10, 10}, {11, 12}, {99, 12}};
    for (const Case& c : cases) {
        account->stage_lv = c.stageLv;
        EXPECT_EQ(Raw(gd.getLastBossDropMoney()), Raw(Number(c.drop))) << c.stageLv;
    }
}

// Stage level 6 leads to boss stage 10. The refill adds 100 to 995 although 1000 is the capacity,
// and it goes into the stored money, not the pending part.
TEST_F(MoneyRulesTest, RefillPaysCashForBossDropsBeyondTheCapacity) {
    account->cash = 25;
    account->stage_lv = 6;
    account->money = Number(995);
    // price 20, drop 10 x 10
    EXPECT_EQ(Raw(gd.MoneyFill()), Raw(Number(100)));
    EXPECT_EQ(account->cash, 5);
    EXPECT_EQ(Raw(account->money), Raw(Number(1095)));

    // With 5 cash left the second refill cannot be paid, so it returns 0 and changes neither
    // balance.
    EXPECT_EQ(Raw(gd.MoneyFill()), Raw(Number(0)));
    EXPECT_EQ(account->cash, 5);
    EXPECT_EQ(Raw(account->money), Raw(Number(1095)));
}

// ---------------------------------------------------------------------------
// Stamina

TEST_F(MoneyRulesTest, StaminaRegrowsOnePointEvery360Seconds) {
    struct Case {
        int held, last, now;
        int stamina, next;
    };
    // Whole steps of 360 seconds count and the remainder carries over: 1090 seconds give 3 points
    // and leave 10, so the next is due in 350. At the limit of 100 nothing is due and the wait is
    // 0; an amount above it is neither cut nor grown. In the last case the elapsed time is
    // 4294967295 seconds, more than a 32-bit int holds.
    const Case cases[] = {
        {99, 0, 300, 99, 60},
        {99, 0, 719, 100, 0},
        {50, 1000, 1000 + 360 * 3 + 10, 53, 350},
        {50, 1000, 1000, 50, 360},
        {0, 0, 360 * 100, 100, 0},
        {120, 0, 5000, 120, 0},     // bought above the limit
        {10, 5000, 4000, 10, 360},  // the clock is behind: no time has passed
        {10, INT_MIN, INT_MAX, 100, 0},
    };
    for (const Case& c : cases) {
        account->stamina = c.held;
        account->last_stamina_time = c.last;
        hooks.SetNow(c.now);
        // Neither output is expected to be -1, so a value that getStamina failed to write shows up
        // as a mismatch.
        int stamina = -1;
        int next = -1;
        gd.getStamina(stamina, next);
        EXPECT_EQ(stamina, c.stamina) << c.held << " " << c.last << " " << c.now;
        EXPECT_EQ(next, c.next) << c.held << " " << c.last << " " << c.now;
        // The overload without arguments has to agree with the one that also gives the waiting
        // time.
        EXPECT_EQ(gd.getStamina(), c.stamina);
    }
}

// ---------------------------------------------------------------------------
// Boxes and shops

TEST_F(MoneyRulesTest, BoxAndShopResetPrices) {
    // box: 100 doubled per box today; resets: 10 + 5 per reset today
    const int boxes[][2] = {{0, 100}, {1, 200}, {3, 800}};
    for (const auto& b : boxes) {
        account->daily_open_rbox = b[0];
        EXPECT_EQ(Raw(gd.CalOpenBrboxOpenMoney()), Raw(Number(b[1]))) << b[0];
    }
    // Two resets cost 10 + 2 x 5 = 20; none cost the base of 10.
    account->daily_reset_fairy_shop = 2;
    account->daily_reset_coin_shop = 0;
    EXPECT_EQ(gd.CalFairyShopResetPrice(), 20);
    EXPECT_EQ(gd.CalCoinShopResetPrice(), 10);
    // 10 + 5 x INT_MAX is far outside the int range, and the price is held at INT_MAX instead of
    // wrapping to a negative one.
    account->daily_reset_coin_shop = INT_MAX;
    EXPECT_EQ(gd.CalCoinShopResetPrice(), INT_MAX);
}

TEST_F(MoneyRulesTest, OpeningTheFairyShopSetsItsClosingTimeAndAlarm) {
    hooks.SetNow(1000);
    gd.OpenFairyShop();
    // The shop stays open for 60 hours: 216000 seconds after 1000, so until 217000.
    EXPECT_EQ(account->fairy_shop_end_time, 1000 + 3600 * 60);
    EXPECT_TRUE(gd.getUIAlarm(UI_ALARM_FAIRY_SHOP));
}

TEST_F(MoneyRulesTest, SuperRebirthRatioFollowsItsEvent) {
    EXPECT_FLOAT_EQ(gd.getSuperRebirthRatio(), 2.0f);
    // The flag alone switches the ratio from 2 to 3; it is looked at on each call, with no
    // recalculation needed.
    gd.levelData.isSuperRebirthEvent = true;
    EXPECT_FLOAT_EQ(gd.getSuperRebirthRatio(), 3.0f);
}

// Design data exists but no account was made. Amounts come back as 0 and purchases as false; the
// calls without a result are checked by returning at all.
TEST(MoneyRulesNoAccount, MoneyRulesDoNoHarmWithoutAnAccount) {
    GameData gd;
    fixture::BuildDesignData(gd);
    EXPECT_EQ(Raw(gd.getMoney()), Raw(Number(0)));
    EXPECT_EQ(Raw(gd.AddMoney(Number(5))), Raw(Number(0)));
    gd.AddMoneyIgnoreCapacity(Number(5));
    EXPECT_FALSE(gd.UpgradeClickLV(1));
    gd.SetClickLvData(4);
    gd.UpgradeMoneyLV();
    EXPECT_EQ(Raw(gd.MoneyFill()), Raw(Number(0)));
    EXPECT_EQ(gd.getStamina(), 0);
    gd.OpenFairyShop();
    // A price of 0 here means there is no account to price for, not a free level: the upgrade
    // above is refused all the same.
    EXPECT_EQ(Raw(gd.getClickUpgradePrice(1)), Raw(Number(0)));
}

}  // namespace
