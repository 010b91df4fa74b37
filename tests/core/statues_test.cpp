// Artifacts: box, upgrade, pay-back and sell prices, the ability value and
// the records the server answers set.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/game_data.h"
#include "tests/support/app_hooks_fake.h"
#include "tests/support/design_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/rules_fixture.h"

namespace {

// Statue 1: upgrade price 100, ratio 1.5, ability 5 + 1 a level. Box
// prices: 100 for the first statue, 900 for the tenth. Sale: 50 + 1.5 x the
// pay back, at most 1000.
class StatuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::BuildDesignData(gd);
        fixture::MakeAccount(gd);
    }

    // Gives a pointer into gd, or null when no record exists for the index, as for statue 99
    // below.
    Resource::Statue* Statue(int index) { return gd.getRStatueData(index); }

    // Members are built in declaration order, so the hooks exist before gd is constructed and
    // outlive it.
    FakeAppHooks hooks{1000000};
    GameData gd;
};

TEST_F(StatuesTest, PricesByLevel) {
    fixture::AddStatue(gd, 1, 9001, 1);
    gd.InitData();
    ASSERT_EQ(gd.getStatueOwnNum(), 1);
    struct Case {
        int lv, upgrade, payBack, sell;
    };
    // At level 4 the upgrade costs 100 x 1.5^3 = 337.5, cut to 337. The pay back is the box of one
    // owned statue plus the upgrades already made: 100 + 100 + 150 + 225 = 575. The sale gives 50
    // + 1.5 x 575 = 912.5, cut to 912. Level 5 would sell for 1418 and stops at 1000. Level 0 is
    // priced like level 1.
    const Case cases[] = {
        {0, 100, 100, 200}, {1, 100, 100, 200}, {2, 150, 200, 350},
        {3, 225, 350, 575}, {4, 337, 575, 912}, {5, 506, 912, 1000},
    };
    Resource::Statue* statue = Statue(1);
    for (const Case& c : cases) {
        // The level is written without another InitData, so the three prices must come from the
        // record's present level and not from the values stored at linking.
        statue->lv = c.lv;
        EXPECT_EQ(gd.CalStatueUpgradePrice(statue), c.upgrade) << "level " << c.lv;
        EXPECT_EQ(gd.CalStatueSellPayBack(statue), c.payBack) << "level " << c.lv;
        EXPECT_EQ(gd.CalStatueSellPrice(statue), c.sell) << "level " << c.lv;
    }
}

TEST_F(StatuesTest, PayBackCountsTheBoxOfTheOwnedCount) {
    fixture::AddStatue(gd, 1, 9001, 3);
    fixture::AddStatue(gd, 2, 9002, 1);
    gd.InitData();
    ASSERT_EQ(gd.getStatueOwnNum(), 2);
    // No box price for two statues: the upgrades alone.
    EXPECT_EQ(gd.CalStatueSellPayBack(Statue(1)), 250);
    // A level 1 statue has no upgrades to return, so only the fixed 50 is left in its sale price.
    // Statue 1 at level 3 returns 100 + 150.
    EXPECT_EQ(gd.CalStatueSellPayBack(Statue(2)), 0);
    EXPECT_EQ(gd.CalStatueSellPrice(Statue(2)), 50);
}

TEST_F(StatuesTest, BoxPriceForTheNextStatue) {
    gd.InitData();
    EXPECT_EQ(gd.CalStatueBoxPrice(), 100);  // none owned: the first box
    // An explicit argument names the statue count to look up. A count without an entry, or an
    // emptied table, gives 0.
    EXPECT_EQ(gd.CalStatueBoxPrice(10), 900);
    EXPECT_EQ(gd.CalStatueBoxPrice(5), 0);
    gd.levelData.statue_price.clear();
    EXPECT_EQ(gd.CalStatueBoxPrice(), 0);
}

TEST_F(StatuesTest, PricesBeyondTheIntRangeClamp) {
    Share::Statue& design = *gd.shareData.statues[1];
    // The ratio has to change before InitData, which stores upgradePrice in the record. At level
    // 10 the price would be 100 x 1000^9, far beyond an int.
    design.upgrade_price_ratio = 1000.0f;
    fixture::AddStatue(gd, 1, 9001, 10);
    gd.InitData();
    Resource::Statue* statue = Statue(1);
    EXPECT_EQ(gd.CalStatueUpgradePrice(statue), INT_MAX);
    EXPECT_EQ(gd.CalStatueSellPayBack(statue), INT_MAX);
    EXPECT_EQ(gd.CalStatueSellPrice(statue), 1000);
    EXPECT_EQ(statue->upgradePrice, INT_MAX);

    statue->lv = 2000000000;  // a corrupt level still ends
    EXPECT_EQ(gd.CalStatueSellPayBack(statue), INT_MAX);

    // With both the base and the cap at INT_MAX, the sum itself passes the int range, so the cap
    // alone cannot hold it.
    gd.levelData.statue_remove_price_max = INT_MAX;
    gd.levelData.statue_remove_price = INT_MAX;
    EXPECT_EQ(gd.CalStatueSellPrice(statue), INT_MAX);
}

TEST_F(StatuesTest, StatueDataFillsOwnedStatuesOnly) {
    fixture::AddStatue(gd, 1, 9001, 3);
    gd.InitData();
    const Resource::Statue* owned = Statue(1);
    EXPECT_FLOAT_EQ(owned->value, 7.0f);  // 5 + 2 x 1.0
    EXPECT_EQ(owned->upgradePrice, 225);
    EXPECT_EQ(owned->payBack, 350);
    EXPECT_EQ(owned->sellPrice, 575);
    const Resource::Statue* placeholder = Statue(2);
    EXPECT_FALSE(placeholder->owned);
    EXPECT_FLOAT_EQ(placeholder->value, 0.0f);
    EXPECT_EQ(placeholder->sellPrice, 0);
    // Statue 1 adds its ability value of 7, while the placeholders add nothing.
    EXPECT_EQ(gd.statueDpsPercent, 10 + 7);
}

TEST_F(StatuesTest, TheNewMarkRisesOnlyWhenAStatueBecomesOwned) {
    gd.InitData();
    struct Case {
        const char* name;
        int statue, lv;
        bool owned, mark;
    };
    // The cases run in order on the same record, each starting from the state the one before left.
    // Selling clears owned, which is why obtaining the statue again marks it a second time.
    const Case cases[] = {
        {"an answer about a statue not owned", 2, 0, false, false},
        {"a statue obtained", 2, 1, true, true},
        {"a statue raised", 2, 2, true, false},
        {"a statue sold", 2, 0, false, false},
        {"obtained again", 2, 1, true, true},
    };
    for (const Case& c : cases) {
        // Cleared before each answer, so a mark seen afterwards was raised by that answer.
        gd.ClearUINew(UI_NEW_STATUE);
        gd.SetStatueData(9000 + c.statue, c.statue, c.lv, c.owned);
        const Resource::Statue* statue = Statue(c.statue);
        EXPECT_EQ(statue->owned, c.owned) << c.name;
        EXPECT_EQ(statue->lv, c.lv) << c.name;
        EXPECT_EQ(statue->index, 9000 + c.statue) << c.name;
        EXPECT_EQ(statue->share, gd.getStatueData(c.statue)) << c.name;
        EXPECT_EQ(gd.GetUINew(UI_NEW_STATUE), c.mark) << c.name;
        EXPECT_EQ(statue->isNew, c.mark) << c.name;
    }

    gd.ClearUINew(UI_NEW_STATUE);
    ReportCapture reports;
    // Statue 99 has no design record: the answer is reported, and neither a record nor a mark may
    // come of it.
    gd.SetStatueData(1, 99, 1, true);
    EXPECT_EQ(Statue(99), nullptr);
    EXPECT_FALSE(gd.GetUINew(UI_NEW_STATUE));
    EXPECT_TRUE(reports.Contains("Statue(99)"));
}

TEST_F(StatuesTest, RandomStatueIsRemembered) {
    gd.SetRandomStatueData(3);
    EXPECT_EQ(gd.randomStatue, 3);
}

}  // namespace
