// Stages, kills and the battle party: the stage pointer, the next monster,
// kill counting, stage clears and battle slots, placement of heroes, and the
// world stage's monster drop.
#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

#include "core/game_data.h"
#include "tests/support/app_hooks_fake.h"
#include "tests/support/design_fixture.h"
#include "tests/support/economy_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/world_quest_fixture.h"

namespace {

using fixture::kArcher;
using fixture::kKnight;
using fixture::kSlime;

// Stages 1 to 12, boss stages 5 and 10; stage monsters 1 (normal) and 3
// (treasure box), boss stages monster 4; goblin 2, any-stage monster 5.
// Battle slots open at stage levels 1, 5, 10, 20 and 40.
class StageRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::BuildDesignData(gd);
        account = &fixture::MakeAccount(gd);
        // At level 8 two battle slots are open, those unlocked at levels 1 and 5. The stage shown
        // is 3, so shown and reached stages can be told apart.
        account->stage_lv = 8;
        account->max_stage_lv = 8;
        account->progress_stage = 3;
        // Every quest starts at zero progress and incomplete, so a count read through Quest is
        // what the test itself caused.
        for (int type = 1; type <= 6; ++type) {
            fixture::AddDailyQuest(gd, type, 0, false);
        }
        // The Knight is the one hero in battle. The Archer and the Slime start in reserve, which
        // gives the deployment tests two candidates for one free slot.
        fixture::AddHero(gd, kKnight, 5001, 2, Resource::CHARACTER_PLACE_BATTLE, 1);
        fixture::AddHero(gd, kArcher, 5002, 2);
        fixture::AddHero(gd, kSlime, 5003, 1);
        gd.InitData();
        // Set after InitData so that these figures hold for the monster draws: a goblin is due at
        // a gauge of 3, and the any-stage roll succeeds below 5.
        gd.statData.goblinTouchMax = 3;
        gd.statData.allStageMonsterChance = 5.0f;
    }

    Resource::Character* Hero(int index) { return gd.getRCharacterData(index); }
    int Quest(int type) { return gd.getRDailyQuestData(type)->data; }

    // The fakes come before gd, so they are in place while it is built and outlive it.
    FakeAppHooks hooks;
    ReportCapture reports;
    fixture::EventRecorder events;
    GameData gd;
    Resource::Account* account = nullptr;
};

// ---------------------------------------------------------------------------
// Stage pointer

TEST_F(StageRulesTest, SetStageMovesWithinTheReachedStages) {
    EXPECT_EQ(gd.getCurrentStage(), gd.getStageData(3));
    struct Case {
        int stageLv, level;
        bool moved;
    };
    // A move needs a level from 1 up to stage_lv that exists in the design and is not the stage
    // already shown. Level 13 is refused although stage_lv is 20, because the design ends at 12.
    const Case cases[] = {
        {8, 8, true},    {8, 9, false}, {8, 0, false},
        {8, -1, false},  {8, 3, false},  // already shown
        {20, 13, false},                 // beyond the design stages
        {20, 12, true},
    };
    for (const Case& c : cases) {
        // Each case starts again from stage 3, since an accepted move changes both the stored
        // number and the stage pointer.
        account->stage_lv = c.stageLv;
        account->progress_stage = 3;
        account->currentStage = gd.getStageData(3);
        EXPECT_EQ(gd.SetStage(c.level), c.moved) << c.level;
        EXPECT_EQ(account->progress_stage, c.moved ? c.level : 3);
        // The number and the pointer must move together or not at all.
        EXPECT_EQ(gd.getCurrentStage(), gd.getStageData(c.moved ? c.level : 3));
    }
    account->progress_stage = 3;
    // This call sets the stage pointer directly; unlike SetStage it is not tested here for the
    // level limits.
    EXPECT_TRUE(gd.SetCurrentStageData(4));
    EXPECT_EQ(gd.getCurrentStage(), gd.getStageData(4));
}

TEST_F(StageRulesTest, AStageMissingFromTheDesignIsRefused) {
    gd.shareData.stages.erase(6);
    gd.shareData.stages[13] = std::make_unique<Share::Stage>();  // keeps the count at 12
    // Level 6 is within the reached 8 and within the stage count, so the refusal has to come from
    // looking up the stage itself.
    EXPECT_FALSE(gd.SetStage(6));
    // The lookup must happen before anything is stored, or the account would point at a stage that
    // does not exist.
    EXPECT_EQ(account->progress_stage, 3);
    EXPECT_TRUE(reports.Contains("Stage(6) not found"));
}

// ---------------------------------------------------------------------------
// Next monster

TEST_F(StageRulesTest, AFullGoblinGaugeCallsAGoblin) {
    gd.updateUserData.goblinGauge = 3;
    EXPECT_EQ(gd.getRandomMonster(), gd.getMonsterData(2));
    // Calling the goblin spends the gauge, and the same step raises the goblin count and the
    // progress of quest 4.
    EXPECT_EQ(gd.updateUserData.goblinGauge, 0);
    EXPECT_EQ(gd.updateUserData.goblinCount, 1);
    EXPECT_EQ(Quest(4), 1);
    // A single draw, for the choice within the goblin pool: a due goblin comes before the
    // any-stage roll, which is not made.
    ASSERT_EQ(hooks.ranges().size(), 1u);
    EXPECT_EQ(hooks.ranges()[0], std::make_pair(0, 1));  // one goblin in the pool
}

TEST_F(StageRulesTest, MonsterDraws) {
    // The draws are fed in order. On a normal stage the first is the any-stage roll in tenths of a
    // percent, the second picks from the chosen pool, so {49, 0} means 4.9 and the first any-stage
    // monster.
    struct Case {
        int progressStage, goblinsToday, gauge;
        std::vector<int> draws;
        int monster;
        size_t drawCount;
    };
    const Case cases[] = {
        // the sixth goblin of the day never comes: the any-stage roll 4.9 < 5
        {3, 5, 3, {49, 0}, 5, 2},
        // roll 5.0 is not below the chance: the stage's second monster
        {3, 0, 0, {50, 1}, 3, 2},
        {3, 0, 2, {999, 0}, 1, 2},
        // a boss stage draws from its own list only, whatever the gauge
        {5, 0, 3, {0}, 4, 1},
    };
    for (const Case& c : cases) {
        // A fresh fake for each case, so the number of recorded ranges is the number of draws made
        // in that case.
        FakeAppHooks draws;
        for (int d : c.draws) {
            draws.QueueDraws({d});
        }
        account->currentStage = gd.getStageData(c.progressStage);
        // The progress of quest 4 doubles as the number of goblins met today, which is what holds
        // the goblin back at 5.
        gd.getRDailyQuestData(4)->data = c.goblinsToday;
        gd.updateUserData.goblinGauge = c.gauge;
        EXPECT_EQ(gd.getRandomMonster(), gd.getMonsterData(c.monster)) << c.progressStage;
        EXPECT_EQ(draws.ranges().size(), c.drawCount) << c.progressStage;
        // No goblin appears in any of these cases, so a gauge that is already full must stay full
        // and the quest must not move.
        EXPECT_EQ(gd.updateUserData.goblinGauge, c.gauge);
        EXPECT_EQ(Quest(4), c.goblinsToday);
    }
}

TEST_F(StageRulesTest, EmptyMonsterPoolsAreReportedAndSkipped) {
    gd.goblinMonsters.clear();
    gd.allStageMonsters.clear();
    gd.updateUserData.goblinGauge = 3;
    // The first 0 passes the any-stage roll, but that pool is empty, so the choice falls back to
    // the stage's own list and the second 0 picks monster 1.
    hooks.QueueDraws({0, 0});
    EXPECT_EQ(gd.getRandomMonster(), gd.getMonsterData(1));
    EXPECT_TRUE(reports.Contains("no goblin monster"));
    EXPECT_TRUE(reports.Contains("no any-stage monster"));
    EXPECT_EQ(gd.updateUserData.goblinGauge, 3);  // the gauge waits for a goblin

    gd.shareData.stages[3]->monsterList.clear();
    // With the stage's own list empty as well there is nothing left to fall back on, so the result
    // is null and callers must be ready for it.
    EXPECT_EQ(gd.getRandomMonster(), nullptr);
    EXPECT_TRUE(reports.Contains("Stage(3) has no monster"));

    account->currentStage = nullptr;
    EXPECT_EQ(gd.getRandomMonster(), nullptr);
}

// ---------------------------------------------------------------------------
// Kills

TEST_F(StageRulesTest, KillsCountByStageAndMonsterKind) {
    // The stage decides first: on a boss stage a kill counts as a boss kill whatever the monster,
    // so a treasure box there opens no box. On other stages the monster's kind decides.
    struct Case {
        int stage, monster;
        int kills, bossKills, boxes, boxQuest;
    };
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0}, {1, 3, 0, 0, 1, 1}, {1, 2, 0, 0, 0, 0},  // a goblin counts nothing
        {5, 4, 0, 1, 0, 0}, {5, 3, 0, 1, 0, 0},                      // on a boss stage
        {1, 5, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The counters and the box quest are cleared for each case, so the expected figures are
        // the effect of one kill.
        gd.updateUserData = UpdateUserData();
        gd.getRDailyQuestData(6)->data = 0;
        gd.MonsterKill(gd.getStageData(c.stage), gd.getMonsterData(c.monster));
        EXPECT_EQ(gd.updateUserData.killCount, c.kills) << c.stage << "/" << c.monster;
        EXPECT_EQ(gd.updateUserData.bossKillCount, c.bossKills) << c.stage << "/" << c.monster;
        EXPECT_EQ(gd.updateUserData.boxOpenCount, c.boxes) << c.stage << "/" << c.monster;
        EXPECT_EQ(Quest(6), c.boxQuest) << c.stage << "/" << c.monster;
    }
    // A kill lacking either part is reported and ignored, since the stage and the monster are both
    // needed to choose a counter.
    gd.MonsterKill(nullptr, gd.getMonsterData(1));
    gd.MonsterKill(gd.getStageData(1), nullptr);
    EXPECT_TRUE(reports.Contains("kill without its stage or monster"));
}

TEST_F(StageRulesTest, ABoxKillCompletesItsQuest) {
    gd.getRDailyQuestData(6)->data = 4;  // target 5
    // Progress goes from 4 to 5, which reaches the target, so the kill itself must mark the quest
    // complete.
    gd.MonsterKill(gd.getStageData(1), gd.getMonsterData(3));
    EXPECT_TRUE(gd.getRDailyQuestData(6)->isComplete);
}

TEST_F(StageRulesTest, AwayKillsAddTheirWholeCount) {
    // This overload takes a count instead of a monster, so the stage alone chooses between normal
    // and boss kills.
    gd.MonsterKill(gd.getStageData(1), Number(7));
    gd.MonsterKill(gd.getStageData(5), Number(2));
    EXPECT_EQ(gd.updateUserData.killCount, 7);
    EXPECT_EQ(gd.updateUserData.bossKillCount, 2);

    // One below the limit, so adding 5 would overflow an int. The counter must stop at INT_MAX
    // instead of wrapping to a negative number.
    gd.updateUserData.killCount = INT_MAX - 1;
    gd.MonsterKill(gd.getStageData(1), Number(5));
    EXPECT_EQ(gd.updateUserData.killCount, INT_MAX);
    gd.MonsterKill(nullptr, Number(5));
    EXPECT_TRUE(reports.Contains("kills without their stage"));
}

// ---------------------------------------------------------------------------
// Stage clear and battle slots

TEST_F(StageRulesTest, StageClearRaisesTheLevelTheBestAndTheSlots) {
    // Kind 1 counts cleared stages: max_stage_lv - 1.
    fixture::AddDesignAchievement(gd.shareData.achievements, 9, 1, Number(8));
    account->stage_lv = 9;
    account->max_stage_lv = 9;
    // Level 9 is still below the 10 that unlocks the third slot, so the clear that follows is what
    // opens it.
    EXPECT_EQ(account->battleSlotNum, 2);

    gd.StageClear();
    EXPECT_EQ(account->stage_lv, 10);
    EXPECT_EQ(account->max_stage_lv, 10);
    EXPECT_EQ(account->battleSlotNum, 3);
    // The clear also checks achievements: the best level is now 10, which counts as 9 cleared
    // stages and meets the target of 8.
    EXPECT_NE(gd.getRAchievementData(9), nullptr);

    // Below the best (after a rebirth): the best stays.
    account->stage_lv = 2;
    gd.StageClear();
    EXPECT_EQ(account->stage_lv, 3);
    EXPECT_EQ(account->max_stage_lv, 10);
    // The slots follow the current level and not the best one. Level 3 has passed just the first
    // unlock, so the count falls from 3 to 1.
    EXPECT_EQ(account->battleSlotNum, 1);
}

TEST_F(StageRulesTest, OpenSlotsFollowTheStageLevelUntilARebirth) {
    struct Case {
        int stageLv, rebirths, slots;
    };
    // The cases sit on both sides of the unlock levels: 4 gives one slot and 5 gives two, 39 gives
    // four and 40 gives five. From one rebirth on, all five are open even at level 0.
    const Case cases[] = {{0, 0, 0},  {1, 0, 1},  {4, 0, 1},   {5, 0, 2}, {19, 0, 3},
                          {39, 0, 4}, {40, 0, 5}, {999, 0, 5}, {1, 1, 5}, {0, 3, 5}};
    for (const Case& c : cases) {
        account->stage_lv = c.stageLv;
        account->rebirth_num = c.rebirths;
        gd.CalBattleSlot();
        EXPECT_EQ(account->battleSlotNum, c.slots) << c.stageLv << " " << c.rebirths;
    }
    // A gap in the unlock table ends the count.
    gd.levelData.battle_unlock.erase(2);
    account->stage_lv = 40;
    account->rebirth_num = 0;
    // The table is keyed from 0, so key 2 is the third slot. The count stops there at 2, although
    // level 40 would reach the later entries.
    gd.CalBattleSlot();
    EXPECT_EQ(account->battleSlotNum, 2);
}

TEST_F(StageRulesTest, SlotUnlockLevelAndRewardHero) {
    EXPECT_EQ(gd.getSlotUnlockLevel(1), 1);
    EXPECT_EQ(gd.getSlotUnlockLevel(2), 5);
    EXPECT_EQ(gd.getSlotUnlockLevel(5), 40);
    // Slots are numbered from 1 here. A number outside the table gives 0, which is no real unlock
    // level.
    EXPECT_EQ(gd.getSlotUnlockLevel(6), 0);
    EXPECT_EQ(gd.getSlotUnlockLevel(0), 0);
    // The result is the hero's loaded record, not its design. Slots without a reward and slots
    // outside the table both give null.
    EXPECT_EQ(gd.getSlotUnlockRewardCharacter(2), Hero(kArcher));
    EXPECT_EQ(gd.getSlotUnlockRewardCharacter(1), nullptr);  // no reward hero
    EXPECT_EQ(gd.getSlotUnlockRewardCharacter(6), nullptr);
}

// ---------------------------------------------------------------------------
// Party

TEST_F(StageRulesTest, ResetPartyRebuildsTheListsFromThePlaces) {
    gd.SetMineData(9001, 1, 1, 0, 0, Number(0), Number(100));
    Hero(kSlime)->place = Resource::CHARACTER_PLACE_MINE;
    Hero(kSlime)->pos = 12;  // mine 1, seat 2
    // The lists are derived from each hero's place and pos, which makes those two fields the
    // source of truth. Changing them has no effect on the lists until this call.
    gd.ResetParty();
    ASSERT_EQ(gd.battleParty.size(), 1u);
    EXPECT_EQ(gd.getRCharacterDataWSlot(1), Hero(kKnight));
    ASSERT_EQ(gd.reserveList.size(), 1u);
    EXPECT_EQ(gd.reserveList[0], Hero(kArcher));
    const Resource::Mine* mine = gd.getRMineData(1);
    ASSERT_EQ(mine->crew.size(), 1u);
    // The crew is keyed by the seat, the last digit of the position.
    EXPECT_EQ(mine->crew.at(2), Hero(kSlime));

    // Not-owned heroes are placed nowhere.
    Hero(kArcher)->owned = false;
    // The rebuild starts from empty lists, so the Archer left from the call above must disappear.
    gd.ResetParty();
    EXPECT_TRUE(gd.reserveList.empty());
}

TEST_F(StageRulesTest, TwoHeroesOnOneSlotKeepTheSecondInReserve) {
    Hero(kArcher)->place = Resource::CHARACTER_PLACE_BATTLE;
    Hero(kArcher)->pos = 1;
    gd.ResetParty();
    // The first hero found keeps the slot, and the other goes to reserve instead of vanishing from
    // all lists.
    EXPECT_EQ(gd.getRCharacterDataWSlot(1), Hero(kKnight));
    ASSERT_EQ(gd.reserveList.size(), 2u);
    EXPECT_EQ(gd.reserveList[0], Hero(kArcher));
    EXPECT_TRUE(reports.Contains("both in battle slot 1"));
}

TEST_F(StageRulesTest, DeployingTakesTheFirstFreeOpenSlot) {
    ASSERT_EQ(account->battleSlotNum, 2);
    // Slot 0 asks for the first free open slot, and the return value is the slot given. Slot 1
    // holds the Knight, so the Archer gets 2.
    EXPECT_EQ(gd.ChangePosParty(Hero(kArcher), 0), 2);
    EXPECT_EQ(Hero(kArcher)->place, Resource::CHARACTER_PLACE_BATTLE);
    EXPECT_EQ(Hero(kArcher)->pos, 2);
    EXPECT_EQ(gd.getRCharacterDataWSlot(2), Hero(kArcher));
    EXPECT_EQ(gd.reserveList, std::vector<Resource::Character*>{Hero(kSlime)});
    // A successful deployment sends one event with the hero's name.
    ASSERT_EQ(events.events().size(), 1u);
    EXPECT_EQ(events.events()[0].type, 9);
    EXPECT_EQ(events.events()[0].a, "BATTLE_PLACE");
    EXPECT_EQ(events.events()[0].b, "Archer");

    // Every open slot is taken: a request for the first free slot changes nothing.
    EXPECT_EQ(gd.ChangePosParty(Hero(kSlime), -1), -1);
    EXPECT_EQ(gd.ChangePosParty(Hero(kSlime), 0), 0);
    EXPECT_EQ(Hero(kSlime)->place, Resource::CHARACTER_PLACE_RESERVE);
    ASSERT_EQ(gd.reserveList.size(), 1u);
    EXPECT_EQ(gd.reserveList[0], Hero(kSlime));
    // Still the one event from the Archer: a refused request must not send another.
    EXPECT_EQ(events.events().size(), 1u);
}

TEST_F(StageRulesTest, DeployingOnATakenOrLockedSlotIsRefused) {
    struct Case {
        int slot;
        int returned;
    };
    // Slot 1 is taken and slots 3 and 5 are locked, as two are open. The accepted slot comes last,
    // because calling again for a hero already in battle would withdraw it.
    const Case cases[] = {{1, 0}, {3, 0}, {5, 0}, {2, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(gd.ChangePosParty(Hero(kArcher), c.slot), c.returned) << c.slot;
    }
    EXPECT_EQ(gd.getRCharacterDataWSlot(1), Hero(kKnight));
    EXPECT_EQ(gd.getRCharacterDataWSlot(2), Hero(kArcher));
    EXPECT_EQ(gd.battleParty.size(), 2u);
    EXPECT_EQ(gd.reserveList, std::vector<Resource::Character*>{Hero(kSlime)});
}

TEST_F(StageRulesTest, WithdrawingEndsTheHerosSkillAndPutsItInReserve) {
    Resource::Character* knight = Hero(kKnight);
    // The running state is set by hand, without an entry in runningSkills, so the withdrawal has
    // to clear the hero's own flag and duration.
    knight->isSkillRunning = true;
    knight->activeSkill->duration = 12.0f;
    // For a hero already in battle the call means withdrawal, whatever slot is passed. Slot 4 is
    // locked here and still comes back.
    EXPECT_EQ(gd.ChangePosParty(knight, 4), 4);  // the slot asked for is returned
    EXPECT_EQ(knight->place, Resource::CHARACTER_PLACE_RESERVE);
    EXPECT_EQ(knight->pos, 0);
    EXPECT_FALSE(knight->isSkillRunning);
    EXPECT_EQ(knight->activeSkill->duration, 0.0f);
    EXPECT_TRUE(gd.battleParty.empty());
    ASSERT_EQ(gd.reserveList.size(), 3u);
    // The Knight goes ahead of the two heroes already waiting, not to the end of the list.
    EXPECT_EQ(gd.reserveList[0], knight);
    EXPECT_TRUE(events.events().empty());
}

TEST_F(StageRulesTest, AMineCrewHeroCanBeDeployed) {
    gd.SetMineData(9001, 1, 1, 0, 0, Number(0), Number(100));
    Hero(kSlime)->place = Resource::CHARACTER_PLACE_MINE;
    // Position 11 is mine 1, seat 1.
    Hero(kSlime)->pos = 11;
    gd.ResetParty();
    EXPECT_EQ(gd.ChangePosParty(Hero(kSlime), 0), 2);
    // The hero must leave the crew when it takes the slot, or it would be in the mine and in
    // battle at once.
    EXPECT_TRUE(gd.getRMineData(1)->crew.empty());
    EXPECT_EQ(gd.getRCharacterDataWSlot(2), Hero(kSlime));
}

TEST_F(StageRulesTest, HeroesThatCannotBePlacedAreReported) {
    // A refused call returns 0 for a positive slot, while -1 is handed back as it came.
    EXPECT_EQ(gd.ChangePosParty(nullptr, 2), 0);
    EXPECT_EQ(gd.ChangePosParty(nullptr, -1), -1);
    Hero(kArcher)->owned = false;
    EXPECT_EQ(gd.ChangePosParty(Hero(kArcher), 2), 0);
    // The refusal leaves the hero's stored place untouched.
    EXPECT_EQ(Hero(kArcher)->place, Resource::CHARACTER_PLACE_RESERVE);
    EXPECT_TRUE(reports.Contains("party change without a hero"));
    EXPECT_TRUE(reports.Contains("Character(2) is not the player's to place"));
}

TEST_F(StageRulesTest, UndeployWithdrawsTheHeroOfASlot) {
    // This call counts slots from 0, unlike ChangePosParty: 0 here is battle slot 1, and 4 is slot
    // 5, as the reports below show.
    gd.UndeployParty(0);
    EXPECT_EQ(Hero(kKnight)->place, Resource::CHARACTER_PLACE_RESERVE);
    EXPECT_TRUE(gd.battleParty.empty());

    gd.UndeployParty(0);  // now empty
    gd.UndeployParty(4);
    EXPECT_TRUE(reports.Contains("no hero in battle slot 1"));
    EXPECT_TRUE(reports.Contains("no hero in battle slot 5"));
}

TEST(StageRulesNoAccount, StageRulesDoNoHarmWithoutAnAccount) {
    // Built without the fixture, since its SetUp would create an account. The design data is
    // loaded, so the missing account is what these calls have to cope with.
    GameData gd;
    fixture::BuildDesignData(gd);
    ReportCapture reports;
    EXPECT_FALSE(gd.SetStage(1));
    EXPECT_EQ(gd.getCurrentStage(), nullptr);
    EXPECT_EQ(gd.getRandomMonster(), nullptr);
    // These three return nothing to check; the test needs them to come back without touching the
    // missing account.
    gd.StageClear();
    gd.CalBattleSlot();
    gd.ResetParty();
    EXPECT_TRUE(gd.battleParty.empty());
}

// ---------------------------------------------------------------------------
// World-stage drop

TEST(WorldStageDrop, DrawsTheMantissaBetweenTheBoundsWithTheMinimumsUnit) {
    // The two bounds, the value the fake returns, the drop expected from it, and the range the
    // code must ask for.
    struct Case {
        Number min, max;
        int draw;
        Number expected;
        std::pair<int, int> range;
    };
    // The draw is the mantissa itself and not an offset from the minimum: 13 between 10 and 20
    // gives 13. The unit is then taken from the minimum.
    const Case cases[] = {
        {Number(10), Number(20), 13, Number(13), {10, 20}},
        {Number(12000, 1), Number(15000, 1), 14999, Number(14999, 1), {12000, 15000}},
        // the maximum's unit is not used
        {Number(12000, 1), Number(15000, 2), 13000, Number(13000, 1), {12000, 15000}},
        {Number(50), Number(50), 0, Number(50), {50, 50}},
    };
    for (const Case& c : cases) {
        FakeAppHooks hooks;
        hooks.QueueDraws({c.draw});
        Share::WorldStage stage;
        stage.mon_drop_money_min = c.min;
        stage.mon_drop_money_max = c.max;
        const Number drop = stage.getMonDropMoney();
        EXPECT_EQ(drop.mantissa, c.expected.mantissa) << c.draw;
        EXPECT_EQ(drop.unit, c.expected.unit) << c.draw;
        // Drawing must not change the bounds, since the same stage is asked again for later drops.
        EXPECT_EQ(stage.mon_drop_money_min, c.min);
        EXPECT_EQ(stage.mon_drop_money_max, c.max);
        // With equal bounds the drop is fixed at 50 whatever the fake returns, so whether a draw
        // is made at all is left open in that case.
        if (c.range.first < c.range.second) {
            ASSERT_EQ(hooks.ranges().size(), 1u);
            EXPECT_EQ(hooks.ranges()[0], c.range);
        }
    }
}

}  // namespace
