// World stages, world rewards and the raid: unlocks, grades, drop stages, the
// clear reward with its pity counter, the raid reward grade, the raid party
// and the rankings.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/game_data.h"
#include "tests/support/app_hooks_fake.h"
#include "tests/support/design_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/world_quest_fixture.h"

namespace {

using fixture::kArcher;
using fixture::kBow;
using fixture::kClub;
using fixture::kKnight;
using fixture::kSlime;
using fixture::kSword;

// The fixture's design data and a linked player with the Knight, the Archer
// and the Slime, the Sword and the Bow. World stages 11 (unlock level 5),
// 12 (8) and 21 (12).
class WorldRulesTest : public ::testing::Test {
protected:
    // The pity counter is a static of GameData, so it outlives each test's gd. Without the reset
    // here a miss in one test would raise the odds in the next.
    void SetUp() override {
        GameData::worldClearPity = 0;
        fixture::BuildDesignData(gd);
        account = &fixture::MakeAccount(gd);
        fixture::AddHero(gd, kKnight, 5001, 2, Resource::CHARACTER_PLACE_BATTLE, 1);
        fixture::AddHero(gd, kArcher, 5002, 3);
        fixture::AddHero(gd, kSlime, 5003, 1);
        fixture::AddWeapon(gd, kSword, 7001, 1, kKnight);
        fixture::AddWeapon(gd, kBow, 7002, 1);
        for (int type = 1; type <= 6; ++type) {
            fixture::AddDailyQuest(gd, type, 0, false);
        }
    }

    // Kept apart from SetUp so that a test can first add its own design rows, records or leftovers
    // and have InitData work on them.
    void Load() { gd.InitData(); }

    // Declared before gd, so the fake hooks exist when gd is built and are destroyed after it.
    FakeAppHooks hooks;
    GameData gd;
    Resource::Account* account = nullptr;
};

// ---------------------------------------------------------------------------
// World stages

TEST_F(WorldRulesTest, WorldStageLvIsTheHighestKeyHeldAndAtLeastTen) {
    // With no world stage held the value rests at 10, which makes key 11 (area 1, stage 1) the
    // next stage in line.
    Load();
    EXPECT_EQ(account->worldStageLv, 10);

    // A key is area x 10 + stage, so these are 11, 21 and 12. The highest goes in second, which
    // tells the maximum apart from the last one written.
    gd.SetWorldStageData(1, 1, 3);
    gd.SetWorldStageData(2, 1, 1);
    gd.SetWorldStageData(1, 2, 2);
    gd.CalWorldStageLv();
    EXPECT_EQ(account->worldStageLv, 21);
}

TEST_F(WorldRulesTest, WorldStageLvChecksTheAreaAchievement) {
    // Kind 11, target 1: cleared once the highest world stage is 20 or more.
    fixture::AddDesignAchievement(gd.shareData.achievements, 5, 11, Number(1));
    // Holding stage 12 puts the highest key at 12 on loading, short of 20, so the achievement has
    // no record yet.
    fixture::AddWorldStage(gd, 1, 2, 3);
    Load();
    EXPECT_EQ(gd.getRAchievementData(5), nullptr);

    // Stage 21 lifts the highest key past 20. After the recalculation the achievement has its
    // record and the alarm is raised.
    gd.SetWorldStageData(2, 1, 1);
    gd.CalWorldStageLv();
    EXPECT_NE(gd.getRAchievementData(5), nullptr);
    EXPECT_TRUE(gd.getUIAlarm(UI_ALARM_ACHIEVEMENT));
}

// Two rules meet here. The key right after worldStageLv opens once stage_lv reaches its unlock
// level. A key already reached also needs that level, unless the player has a rebirth. A key
// further ahead, or one without a design row, stays closed whatever the level.
TEST_F(WorldRulesTest, WorldStageUnlock) {
    struct Case {
        int worldStageLv, stageLv, rebirths, area, stage;
        bool open;
        const char* what;
    };
    const Case cases[] = {
        {10, 4, 0, 1, 1, false, "next stage below its unlock level"},
        {10, 5, 0, 1, 1, true, "next stage at its unlock level"},
        {10, 50, 0, 1, 2, false, "two past the highest"},
        {10, 50, 3, 1, 2, false, "two past the highest, even after a rebirth"},
        {11, 7, 0, 1, 2, false, "next stage one level short"},
        {11, 8, 0, 1, 2, true, "next stage reached"},
        {11, 1, 0, 1, 1, false, "played stage, level now below it, no rebirth"},
        {11, 1, 1, 1, 1, true, "played stage after a rebirth"},
        {12, 12, 0, 2, 1, false, "area 2 stage 1 (key 21) is not next to 12"},
        {20, 12, 0, 2, 1, true, "key 21 follows key 20"},
        {20, 50, 0, 1, 3, false, "no design stage 13"},
    };
    Load();
    for (const Case& c : cases) {
        // The fields are written straight into the account and not recalculated, so each row
        // stands alone, even with values such as 20 that match no design stage.
        account->worldStageLv = c.worldStageLv;
        account->stage_lv = c.stageLv;
        account->rebirth_num = c.rebirths;
        EXPECT_EQ(gd.IsWorldStageUnlock(c.area, c.stage), c.open) << c.what;
    }
}

// The answer is yes when the level equals some stage's unlock level exactly and is not below the
// best level so far. Thus 6 and 13 open nothing, 8 with a best of 9 is old news, and 8 with a best
// of 8 still counts.
TEST_F(WorldRulesTest, NewStageLevelOpensAWorldStage) {
    struct Case {
        int maxStageLv, level;
        bool opens;
    };
    // Unlock levels in key order: 5, 8, 12.
    const Case cases[] = {
        {1, 5, true},   {1, 6, false}, {1, 8, true},  {1, 12, true},
        {1, 13, false}, {1, 4, false}, {9, 8, false},  // below the best stage
        {8, 8, true},
    };
    Load();
    for (const Case& c : cases) {
        account->max_stage_lv = c.maxStageLv;
        EXPECT_EQ(gd.IsWorldStageUnlockStageLV(c.level), c.opens)
            << "max " << c.maxStageLv << " level " << c.level;
    }
}

TEST_F(WorldRulesTest, GradesAndNextStage) {
    fixture::AddWorldStage(gd, 1, 1, 3);
    Load();
    EXPECT_EQ(gd.getWorldStageGrade(1, 1), 3);
    // Stage 12 exists in the design but the player has no record of it, which reads as grade 0.
    EXPECT_EQ(gd.getWorldStageGrade(1, 2), 0);

    struct Case {
        int key, area, stage;
    };
    // The step adds one to the stage and carries nothing into the area: 19 becomes area 1 stage
    // 10, not area 2 stage 0, though both make key 20. That is why the table checks area and stage
    // as well as the key.
    const Case cases[] = {{11, 1, 2}, {19, 1, 10}, {20, 2, 1}, {30, 3, 1}};
    for (const Case& c : cases) {
        // Splitting key 20 gives area 2 stage 0, a pair that is no real stage but is the step
        // before 21.
        int area = c.key / 10;
        int stage = c.key % 10;
        gd.CalWorldNextStage(area, stage);
        EXPECT_EQ(area * 10 + stage, c.key + 1) << c.key;
        EXPECT_EQ(area, c.area) << c.key;
        EXPECT_EQ(stage, c.stage) << c.key;
    }
}

TEST_F(WorldRulesTest, DropStageOfAHeroIsTheLastThatDropsIt) {
    // A second stage dropping the Knight's stones, after 11 in key order.
    fixture::AddDesignWorldStage(gd, 2, 2, 15, 0, kKnight);
    // A stage dropping a weapon whose index equals the Archer's: not a hero drop.
    fixture::AddDesignWorldStage(gd, 2, 3, 15, 2, kArcher);
    Load();

    struct Case {
        int hero, area, stage;
    };
    const Case cases[] = {
        {kKnight, 2, 2},
        {kSlime, 2, 1},   // type 1 hero, dropped by drop type 1
        {kArcher, 7, 7},  // no stage: left unchanged
    };
    for (const Case& c : cases) {
        // 7 and 7 name no design stage, so an output that was left alone can be told from one that
        // was written.
        int area = 7;
        int stage = 7;
        gd.getItemWorldStage(area, stage, gd.getRCharacterData(c.hero));
        EXPECT_EQ(area, c.area) << c.hero;
        EXPECT_EQ(stage, c.stage) << c.hero;
    }

    // Set up before the call so that the report made during it is caught.
    ReportCapture reports;
    int area = 7;
    int stage = 7;
    // A bare nullptr would fit the hero and the weapon overload alike; the cast picks the hero
    // one.
    gd.getItemWorldStage(area, stage, static_cast<const Resource::Character*>(nullptr));
    EXPECT_EQ(area, 7);
    EXPECT_TRUE(reports.Contains("getItemWorldStage"));
}

// The weapon search differs from the hero search in two ways. The first matching stage wins, so
// the Bow gives 12 although 22 drops it too, and with no match both outputs are set to 0 instead
// of keeping their old values.
TEST_F(WorldRulesTest, DropStageOfAWeaponIsTheFirstOrNone) {
    fixture::AddDesignWorldStage(gd, 2, 2, 15, 2, kBow);
    Load();

    struct Case {
        int weapon, area, stage;
    };
    const Case cases[] = {{kBow, 1, 2}, {kSword, 0, 0}, {kClub, 0, 0}};
    for (const Case& c : cases) {
        int area = 7;
        int stage = 7;
        gd.getItemWorldStage(area, stage, gd.getRWeaponData(c.weapon));
        EXPECT_EQ(area, c.area) << c.weapon;
        EXPECT_EQ(stage, c.stage) << c.weapon;
    }
}

// ---------------------------------------------------------------------------
// Clear reward

TEST_F(WorldRulesTest, ClearChanceByGradeWithTheEventBonus) {
    Load();
    // Fixture: chance 10 x grade, event bonus 5, grades 1 to 5.
    EXPECT_EQ(gd.getWorldClearChance(1), 10);
    EXPECT_EQ(gd.getWorldClearChance(3), 30);
    EXPECT_EQ(gd.getWorldClearChance(0), 0);
    EXPECT_EQ(gd.getWorldClearChance(9), 0);
    gd.levelData.isWorldClearEvent = true;
    EXPECT_EQ(gd.getWorldClearChance(3), 35);
    // Grade 9 has no entry, so there is nothing to add the bonus to and the chance stays 0 even
    // during the event.
    EXPECT_EQ(gd.getWorldClearChance(9), 0);
}

// A clear pays in one of two ways: the draw is below chance x 100, or chance plus pity reaches
// 100. A miss adds the chance to the pity and a reward sets it to 0.
TEST_F(WorldRulesTest, ClearRewardDrawsAndPity) {
    struct Step {
        int draw;
        bool reward;
        int pityAfter;
    };
    struct Case {
        const char* what;
        int grade;
        std::vector<Step> steps;
    };
    // With chance 30 the pity runs 30, 60, 90, and the fourth try has 30 + 90 = 120, enough to pay
    // on the worst draw. With chance 50 the second try has exactly 100, which counts. Chance 0
    // loses even on a draw of 0 and adds nothing to the pity, so it can go on missing for good.
    const Case cases[] = {
        {"a draw below chance x 100 pays and resets the pity",
         3,
         {{9999, false, 30}, {2999, true, 0}}},
        {"a draw at chance x 100 misses", 3, {{3000, false, 30}}},
        {"chance 30: the fourth miss in a row pays",
         3,
         {{9999, false, 30},
          {9999, false, 60},
          {9999, false, 90},
          {9999, true, 0},
          {9999, false, 30}}},
        {"chance 50: the second miss pays", 5, {{9999, false, 50}, {9999, true, 0}}},
        {"a grade without an entry never pays",
         9,
         {{0, false, 0}, {0, false, 0}, {0, false, 0}, {0, false, 0}, {0, false, 0}}},
    };
    Load();
    for (const Case& c : cases) {
        // Each case starts from no pity; otherwise the 30 left by one case would shift the steps
        // of the next.
        GameData::worldClearPity = 0;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            hooks.QueueDraws({c.steps[i].draw});
            EXPECT_EQ(gd.IsWorldClearReward(c.grade), c.steps[i].reward) << c.what << " #" << i;
            EXPECT_EQ(GameData::worldClearPity, c.steps[i].pityAfter) << c.what << " #" << i;
        }
    }
    ASSERT_FALSE(hooks.ranges().empty());
    // Draws are asked for on a scale of 10000, which is why a chance in percent is multiplied by
    // 100 before the comparison.
    EXPECT_EQ(hooks.ranges().front(), std::make_pair(0, 10000));
}

TEST_F(WorldRulesTest, ChancesFarOutOfRangeStayDefined) {
    // Grades 6 and 7 lie outside the fixture's 1 to 5. Chance and bonus are both at the limit, so
    // a plain int sum would overflow once the event is on; the result has to stop at the limit
    // instead.
    gd.levelData.world_clear_chance[6] = WorldClearChance{6, INT_MAX, INT_MAX};
    gd.levelData.world_clear_chance[7] = WorldClearChance{7, INT_MIN, INT_MIN};
    Load();
    gd.levelData.isWorldClearEvent = true;
    EXPECT_EQ(gd.getWorldClearChance(6), INT_MAX);
    EXPECT_EQ(gd.getWorldClearChance(7), INT_MIN);
    // The draw is as unlucky as can be. The huge chance must still pay and the hugely negative one
    // must still miss, so neither may wrap when scaled by 100 or added to the pity.
    hooks.QueueDraws({9999, 9999});
    EXPECT_TRUE(gd.IsWorldClearReward(6));
    EXPECT_FALSE(gd.IsWorldClearReward(7));
}

// One counter serves all grades. The last try wins by pity alone, as a draw of 9999 is far above
// the 1000 that chance 10 allows.
TEST_F(WorldRulesTest, PityCarriesOverBetweenGrades) {
    Load();
    hooks.QueueDraws({9999, 9999, 9999});
    EXPECT_FALSE(gd.IsWorldClearReward(5));  // pity 50
    EXPECT_FALSE(gd.IsWorldClearReward(4));  // 40 + 50 < 100: pity 90
    EXPECT_TRUE(gd.IsWorldClearReward(1));   // 10 + 90 reaches 100
    EXPECT_EQ(GameData::worldClearPity, 0);
}

// ---------------------------------------------------------------------------
// World rewards

TEST_F(WorldRulesTest, WorldRewardsGetARecordForEveryDesignArea) {
    Load();
    // The records are set up again by hand, so that area 1 has a known number and area 2 has none
    // before the missing ones are filled in.
    gd.ClearWorldRewardData();
    gd.SetWorldRewardData(1, 2);
    gd.DependWorldRewardData();
    ASSERT_NE(gd.getRWorldRewardData(1), nullptr);
    ASSERT_NE(gd.getRWorldRewardData(2), nullptr);
    // Filling in leaves an existing record as it is: area 1 keeps its 2, while area 2 gets a new
    // record with 0.
    EXPECT_EQ(gd.getRWorldRewardData(1)->reward_num, 2);
    EXPECT_EQ(gd.getRWorldRewardData(2)->reward_num, 0);
    EXPECT_EQ(gd.getRWorldRewardData(2)->area, 2);
    EXPECT_EQ(gd.resourceData.worldRewards.size(), 2u);
}

// ---------------------------------------------------------------------------
// Raid

TEST_F(WorldRulesTest, RaidRewardGradeByPlace) {
    struct Case {
        int players, place, grade;
    };
    // With 150 players, 10 percent is 15, so place 15 has grade 3 and place 16 grade 4. With 0
    // players every share is 0, so place 6 drops straight to grade 7 while the fixed places keep
    // theirs.
    const Case cases[] = {
        {1000, 1, 0},   {1000, 2, 1},   {1000, 5, 1},   {1000, 6, 2},   {1000, 10, 2},
        {1000, 11, 3},  {1000, 100, 3}, {1000, 101, 4}, {1000, 300, 4}, {1000, 301, 5},
        {1000, 500, 5}, {1000, 501, 6}, {1000, 800, 6}, {1000, 801, 7}, {1000, 5000, 7},
        {0, 1, 0},      {0, 3, 1},      {0, 6, 7},      {150, 15, 3},   {150, 16, 4},
    };
    Load();
    for (const Case& c : cases) {
        gd.preusernumber = c.players;
        const Share::WorldBossReward* reward = gd.getWorldbossGradeToReward(c.place);
        ASSERT_NE(reward, nullptr) << c.players << " / " << c.place;
        EXPECT_EQ(reward->ranking_grade, c.grade) << c.players << " / " << c.place;
    }

    // Place 900 of 1000 is past 80 percent and asks for grade 7. With that row gone the answer is
    // null, so a caller has to check it.
    gd.shareData.worldbossRewards.erase(7);
    gd.preusernumber = 1000;
    EXPECT_EQ(gd.getWorldbossGradeToReward(900), nullptr);
}

TEST_F(WorldRulesTest, RaidPartyTogglesASlot) {
    Load();
    Resource::Character* knight = gd.getRCharacterData(kKnight);
    Resource::Character* archer = gd.getRCharacterData(kArcher);

    gd.ChangeWorldbossParty(knight, 1);
    gd.ChangeWorldbossParty(archer, 3);
    ASSERT_EQ(gd.worldbossParty.size(), 2u);
    EXPECT_EQ(gd.worldbossParty[1], knight);
    EXPECT_EQ(gd.worldbossParty[3], archer);

    // The same call on a taken slot empties it. The Archer in slot 3 must stay.
    gd.ChangeWorldbossParty(knight, 1);
    EXPECT_EQ(gd.worldbossParty.count(1), 0u);
    EXPECT_EQ(gd.worldbossParty.size(), 1u);

    gd.AllRemoveWorldbossParty();
    EXPECT_TRUE(gd.worldbossParty.empty());
}

TEST_F(WorldRulesTest, RaidPartyRefusesNoHeroOnAFreeSlot) {
    Load();
    ReportCapture reports;
    gd.ChangeWorldbossParty(nullptr, 2);
    // The refusal must not leave a slot holding null behind, as the party would then count a
    // member that is not there.
    EXPECT_TRUE(gd.worldbossParty.empty());
    EXPECT_TRUE(reports.Contains("ChangeWorldbossParty"));
}

TEST_F(WorldRulesTest, LoadingEmptiesTheRaidPartyAndFillsEmptyRankings) {
    // Leftovers from before the load: a slot with no hero and a named ranker. Both must be gone
    // afterwards.
    gd.worldbossParty[1] = nullptr;
    gd.SetTodayRanker(2, "Early", 4, Number(77));
    Load();
    EXPECT_TRUE(gd.worldbossParty.empty());

    for (RecordMap<WorldbossRankerData>* ranking :
         {&gd.todayRanker, &gd.yesterRanker, &gd.medalRanker}) {
        ASSERT_EQ(ranking->size(), 10u);
        int place = 1;
        for (const auto& entry : *ranking) {
            // Counting along with the entries proves the places run from 1 to 10 without a gap.
            EXPECT_EQ(entry.first, place++);
            EXPECT_EQ(entry.second->nickname, "");
            EXPECT_EQ(entry.second->try_count, 0);
            // An empty place carries damage -1, which keeps it distinct from a ranker who did 0
            // damage.
            EXPECT_EQ(entry.second->damage, Number(-1));
        }
    }

    gd.SetYesterRanker(3, "Third", 2, Number(500));
    EXPECT_EQ(gd.yesterRanker[3]->nickname, "Third");
    EXPECT_EQ(gd.yesterRanker[3]->damage, Number(500));
    // Resetting puts the empty entry back at place 3 rather than removing it, so the place can
    // still be read.
    gd.InitWorldbossYesterRank();
    EXPECT_EQ(gd.yesterRanker[3]->nickname, "");
    EXPECT_EQ(gd.yesterRanker[3]->damage, Number(-1));
}

TEST_F(WorldRulesTest, RulesWithoutAnAccountAnswerEmpty) {
    gd.ReleaseResourceData();  // an answer may come after the records are gone
    EXPECT_FALSE(gd.IsWorldStageUnlock(1, 1));
    // Level 5 is the unlock level of stage 11 and would open it for a fresh account; here the
    // answer is no because there is no account to compare with.
    EXPECT_FALSE(gd.IsWorldStageUnlockStageLV(5));
    EXPECT_EQ(gd.getWorldStageGrade(1, 1), 0);
    gd.CalWorldStageLv();  // nothing to store, nothing to crash
}

}  // namespace
