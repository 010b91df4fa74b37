// Play counters: taps, critical taps, fairies and bests counted beside the
// account, the getters that add them, and their fold into the account.
#include <gtest/gtest.h>

#include "core/game_data.h"
#include "tests/support/app_hooks_fake.h"
#include "tests/support/design_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/world_quest_fixture.h"

namespace {

using fixture::kKnight;

// Play results live in two places: the account record holds the totals and gd.updateUserData holds
// what was added since the last fold. Getters return both together, and InitUpdateUserData moves
// the counters into the account and zeroes them, so a getter reads the same before and after.
class PlayCountersTest : public ::testing::Test {
protected:
    // The account, quests and hero are put in place before InitData, which loads from them. The
    // starting totals are nonzero so that a getter returning only the counter, or a fold that
    // overwrites instead of adding, gives a visibly wrong sum.
    void SetUp() override {
        fixture::BuildDesignData(gd);
        account = &fixture::MakeAccount(gd);
        account->click = 1000;
        account->critical_click = 50;
        account->monster_kill = 700;
        account->boss_kill = 7;
        account->box_open = 3;
        account->goblin_kill = 2;
        account->fairy_kill = 1;
        account->money = Number(400);
        account->acc_money = Number(5000);
        for (int type = 1; type <= 6; ++type) {
            fixture::AddDailyQuest(gd, type, 0, false);
        }
        fixture::AddHero(gd, kKnight, 5001, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
        gd.InitData();
        // Fixes the goblin gauge limit at 3 after the load, for the gauge test.
        gd.statData.goblinTouchMax = 3;
    }

    // Reads the progress without a null check, so it is only for types 1 to 6, which SetUp adds.
    int Quest(int type) { return gd.getRDailyQuestData(type)->data; }

    // Declared before gd, so it is constructed first and destroyed last and is there for the whole
    // life of the game data.
    FakeAppHooks hooks;
    GameData gd;
    Resource::Account* account = nullptr;
};

// A critical tap is counted apart, not as a normal one too: three normal and one critical tap give
// 1000 + 3 and 50 + 1, and quests 1 and 2 advance by 3 and 1.
TEST_F(PlayCountersTest, TapsAddToTheTotalsAndTheirQuests) {
    gd.AddClick(false);
    gd.AddClick(false);
    gd.AddClick(true);
    gd.AddClick(false);
    EXPECT_EQ(gd.getClick(), 1003);
    EXPECT_EQ(gd.getCriticalClick(), 51);
    EXPECT_EQ(Quest(1), 3);
    EXPECT_EQ(Quest(2), 1);
    EXPECT_EQ(account->click, 1000);  // until the fold

    gd.InitUpdateUserData();
    // 1000 + 3 before the fold and 1003 + 0 after it. If the fold failed to zero the counter, this
    // would read 1006.
    EXPECT_EQ(gd.getClick(), 1003);
    EXPECT_EQ(gd.getCriticalClick(), 51);
    EXPECT_EQ(account->click, 1003);
    EXPECT_EQ(account->critical_click, 51);
    EXPECT_EQ(gd.updateUserData.clickCount, 0);
    EXPECT_EQ(gd.updateUserData.criticalClickCount, 0);
}

TEST_F(PlayCountersTest, ATapCompletesItsDailyQuest) {
    gd.getRDailyQuestData(1)->data = 99;  // target 100
    gd.AddClick(false);
    EXPECT_TRUE(gd.getRDailyQuestData(1)->isComplete);
    EXPECT_TRUE(gd.getUIAlarm(UI_ALARM_DAILY_QUEST));
}

// The gauge rises by one for each tap, normal or critical, up to goblinTouchMax. Once quest 4
// shows five goblins for today it no longer rises: with 4 goblins ten taps reach 3, with 5 they
// leave it at 0.
TEST_F(PlayCountersTest, GoblinGaugeStopsAtTheLimitAndAfterFiveGoblins) {
    struct Case {
        int goblinsToday, taps, gauge;
    };
    const Case cases[] = {{0, 2, 2}, {0, 3, 3}, {0, 10, 3}, {4, 10, 3}, {5, 10, 0}, {9, 1, 0}};
    for (const Case& c : cases) {
        // The cases share one GameData, so the gauge has to be emptied before each of them.
        gd.updateUserData.goblinGauge = 0;
        gd.getRDailyQuestData(4)->data = c.goblinsToday;
        for (int i = 0; i < c.taps; ++i) {
            // Alternates normal and critical taps. Two taps giving a gauge of 2 shows that both
            // kinds fill it.
            gd.AddClick(i % 2 == 1);
        }
        EXPECT_EQ(gd.updateUserData.goblinGauge, c.gauge)
            << c.goblinsToday << " goblins, " << c.taps << " taps";
    }
}

// The counter holds the new best itself, not the gain over the old one: best 10 and reported 12
// store 12. An equal or lower report leaves the counter at 0, and the getter falls back to the
// account.
TEST_F(PlayCountersTest, BestTapsPerSecondRiseOnlyAboveTheBest) {
    struct Case {
        int best, reported, expectedBest, expectedCounter;
    };
    const Case cases[] = {{10, 8, 10, 0}, {10, 10, 10, 0}, {10, 12, 12, 12}, {0, 1, 1, 1}};
    for (const Case& c : cases) {
        gd.updateUserData.bestClickSec = 0;
        gd.updateUserData.bestCriticalSec = 0;
        account->max_click_sec = c.best;
        account->max_critical_sec = c.best;
        gd.SetClickSec(c.reported);
        gd.SetCriClickSec(c.reported);
        EXPECT_EQ(gd.getMaxClickSec(), c.expectedBest) << c.best << " " << c.reported;
        EXPECT_EQ(gd.updateUserData.bestClickSec, c.expectedCounter);
        EXPECT_EQ(gd.getMaxCriticalSec(), c.expectedBest);
        EXPECT_EQ(gd.updateUserData.bestCriticalSec, c.expectedCounter);
    }
}

TEST_F(PlayCountersTest, FairiesCountTowardTheirQuest) {
    gd.FairyKill();
    gd.FairyKill();
    EXPECT_EQ(gd.updateUserData.fairyCount, 2);
    EXPECT_EQ(Quest(5), 2);
    EXPECT_TRUE(gd.getRDailyQuestData(5)->isComplete);  // target 2
}

// Each kill is counted under one heading only. Of four kills the treasure box goes to boxOpen and
// the boss to bossKill, so monster kills rise from 700 to 702, not 704.
TEST_F(PlayCountersTest, TheFoldMovesEveryCounterAndLeavesTheLiveValues) {
    const Share::Stage* normal = gd.getStageData(1);
    const Share::Stage* bossStage = gd.getStageData(5);
    gd.MonsterKill(normal, gd.getMonsterData(1));
    gd.MonsterKill(normal, gd.getMonsterData(1));
    gd.MonsterKill(normal, gd.getMonsterData(3));     // treasure box
    gd.MonsterKill(bossStage, gd.getMonsterData(4));  // boss
    gd.FairyKill();
    gd.updateUserData.goblinCount = 1;
    gd.AddMoney(Number(100));
    gd.SetClickSec(30);
    // A reference, not a copy, so the checks after the fold read the live counters.
    UpdateUserData& c = gd.updateUserData;
    c.goblinGauge = 2;
    c.combo = 14;
    c.killStacks = 5;
    c.lastWorldStage = 21;
    c.bestDps = Number(999);

    EXPECT_EQ(gd.getMonsterKill(), 702);
    EXPECT_EQ(gd.getBoxOpen(), 4);
    EXPECT_EQ(gd.getBossKill(), 8);
    EXPECT_EQ(gd.getMoney(), Number(500));
    EXPECT_EQ(gd.getAccMoney(), Number(5100));

    // From here the account must hold the sums, for example goblins 2 + 1 = 3 and fairies 1 + 1 =
    // 2, while the best taps per second is stored as 30, not added.
    gd.InitUpdateUserData();
    EXPECT_EQ(account->monster_kill, 702);
    EXPECT_EQ(account->box_open, 4);
    EXPECT_EQ(account->boss_kill, 8);
    EXPECT_EQ(account->goblin_kill, 3);
    EXPECT_EQ(account->fairy_kill, 2);
    EXPECT_EQ(account->money, Number(500));
    EXPECT_EQ(account->acc_money, Number(5100));
    EXPECT_EQ(account->max_click_sec, 30);
    EXPECT_EQ(gd.getMonsterKill(), 702);
    EXPECT_EQ(gd.getMoney(), Number(500));

    // Counters return to zero, since a second fold would otherwise add them again. The fields
    // checked last describe the running battle and must survive the fold.
    EXPECT_EQ(c.killCount, 0);
    EXPECT_EQ(c.bossKillCount, 0);
    EXPECT_EQ(c.boxOpenCount, 0);
    EXPECT_EQ(c.goblinCount, 0);
    EXPECT_EQ(c.fairyCount, 0);
    EXPECT_EQ(c.bestClickSec, 0);
    EXPECT_EQ(c.bestMoney, Number(0));
    EXPECT_EQ(c.pendingMoney, Number(0));
    // live values
    EXPECT_EQ(c.goblinGauge, 2);
    EXPECT_EQ(c.combo, 14);
    EXPECT_EQ(c.killStacks, 5);
    EXPECT_EQ(c.lastWorldStage, 21);
    EXPECT_EQ(c.bestDps, Number(999));
}

// 4294967290 + 10 passes 2 to the 32nd power, 4294967296; kept in 32 bits the sum would wrap to 4.
TEST_F(PlayCountersTest, CountsBeyondThirtyTwoBitsFoldExactly) {
    account->click = 4294967290LL;
    gd.updateUserData.clickCount = 10;
    EXPECT_EQ(gd.getClick(), 4294967300LL);
    gd.InitUpdateUserData();
    EXPECT_EQ(account->click, 4294967300LL);
}

TEST_F(PlayCountersTest, TheUpdateAnswerSetsMailLastBattleAndRunsTheChecks) {
    // An achievement of 702 monster kills is found by the check the answer runs.
    fixture::AddDesignAchievement(gd.shareData.achievements, 9, 7, Number(702));
    gd.MonsterKill(gd.getStageData(1), gd.getMonsterData(1));
    gd.MonsterKill(gd.getStageData(1), gd.getMonsterData(1));
    // The fold comes first because the achievement check reads the account: 700 + 2 reaches the
    // target of 702 only once the kills have been moved there.
    gd.InitUpdateUserData();

    gd.SetUpdateUserData(3, 4321);
    EXPECT_EQ(account->post_num, 3);
    EXPECT_TRUE(gd.getUIAlarm(UI_ALARM_POST));
    EXPECT_EQ(account->last_battle, 4321);
    EXPECT_NE(gd.getRAchievementData(9), nullptr);

    // The alarm follows the latest mail count in both directions, so an answer of 0 takes it down
    // again.
    gd.SetUpdateUserData(0, 4400);
    EXPECT_FALSE(gd.getUIAlarm(UI_ALARM_POST));
    EXPECT_EQ(account->last_battle, 4400);
}

// Uses a bare GameData, with no design data, quests or account, so the counters must work without
// any record to update.
TEST(PlayCountersNoAccount, CountersAndFoldDoNoHarmWithoutAnAccount) {
    GameData gd;
    gd.AddClick(false);
    gd.AddClick(true);
    gd.FairyKill();
    gd.SetClickSec(10);
    gd.SetCriClickSec(10);
    EXPECT_EQ(gd.getClick(), 1);
    EXPECT_EQ(gd.getCriticalClick(), 1);
    // The best is 0 although 10 was reported, while taps are still counted without an account.
    EXPECT_EQ(gd.getMaxClickSec(), 0);
    gd.InitUpdateUserData();
    gd.SetUpdateUserData(2, 100);
    // The fold empties the counters even with no account to receive them, so the one tap is gone.
    EXPECT_EQ(gd.getClick(), 0);
    EXPECT_FALSE(gd.getUIAlarm(UI_ALARM_POST));
}

}  // namespace
