// Daily quests, achievements, server events and mines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

// Goes through the long long assignment, so counts beyond the int range keep their size:
// 12345678901 becomes (12345, 2).
Number FromInt64(long long value) {
    Number number;
    number = value;
    return number;
}

// The fixture's design data (daily quest targets: type 1 100, 2 20, 3 10, 4 3,
// 5 2, 6 5, rewards 5, 5, 10, 10, 10, 5; achievement 1 kind 3 target 10,
// achievement 2 kind 7 target 100; raid achievement 1 kind 16 target 10) and
// a player owning every hero and the Sword and the Bow, with a record for
// every daily quest type.
class QuestRulesTest : public ::testing::Test {
protected:
    // Leaves out the load on purpose: a test can first change the account, the records or the
    // events, and then call Load to have them taken in.
    void SetUp() override {
        fixture::BuildDesignData(gd);
        account = &fixture::MakeAccount(gd);
        fixture::AddHero(gd, kKnight, 5001, 3, Resource::CHARACTER_PLACE_BATTLE, 1);
        fixture::AddHero(gd, kArcher, 5002, 3);
        fixture::AddHero(gd, kSlime, 5003, 1);
        fixture::AddWeapon(gd, kSword, 7001, 2, kKnight);
        fixture::AddWeapon(gd, kBow, 7002, 1);
        for (int type = 1; type <= 6; ++type) {
            fixture::AddDailyQuest(gd, type, 0, false);
        }
    }

    void Load() { gd.InitData(); }

    // Returns null for a type that has no player record, such as 9; types 1 to 6 come from SetUp.
    Resource::Daily_Quest* Quest(int type) { return gd.getRDailyQuestData(type); }

    // Lets a test set the clock and lists the platform unlocks that were sent.
    FakeAppHooks hooks;
    GameData gd;
    Resource::Account* account = nullptr;
};

// ---------------------------------------------------------------------------
// Daily quests

TEST_F(QuestRulesTest, QuestCheckMarksCountsAndRaisesTheAlarm) {
    // The first four fields are the state before the check, the last two what the check must make
    // of it.
    struct Row {
        int type, data;
        bool rewarded, completeBefore;
        bool complete, waiting;
    };
    const Row rows[] = {
        {1, 99, false, false, false, false},  // one short
        {2, 20, false, false, true, true},    // at the target
        {3, 50, true, false, true, false},    // past it, reward taken
        {4, 0, false, true, true, true},      // complete earlier, progress now lower
        {5, 1, false, false, false, false},  {6, 5, true, false, true, false},
    };
    // Loading comes before the rows are written, so the check during the load sees progress 0 and
    // cannot mark a quest ahead of the explicit call.
    Load();
    for (const Row& r : rows) {
        Quest(r.type)->data = r.data;
        Quest(r.type)->is_reward = r.rewarded;
        Quest(r.type)->isComplete = r.completeBefore;
    }
    gd.CheckDailyQuest();
    for (const Row& r : rows) {
        EXPECT_EQ(Quest(r.type)->isComplete, r.complete) << "type " << r.type;
        EXPECT_EQ(Quest(r.type)->isRewardWaiting, r.waiting) << "type " << r.type;
    }
    // Types 2, 3, 4 and 6. Quests whose reward was already taken still count as complete.
    EXPECT_EQ(account->dailyCompleteCount, 4);
    // Raised because types 2 and 4 are complete with their rewards not yet taken.
    EXPECT_TRUE(gd.getUIAlarm(UI_ALARM_DAILY_QUEST));

    Quest(2)->is_reward = true;
    Quest(4)->is_reward = true;
    // Taking the last rewards clears the alarm but leaves the complete count at 4: the alarm
    // follows waiting rewards, the count follows completion.
    gd.CheckDailyQuest();
    EXPECT_EQ(account->dailyCompleteCount, 4);
    EXPECT_FALSE(gd.getUIAlarm(UI_ALARM_DAILY_QUEST));
}

// Completion is kept once reached. Progress 25 passes the target of 20, and setting it back to 3
// changes the number but neither the mark nor the count.
TEST_F(QuestRulesTest, CompleteQuestStaysCompleteWhenProgressIsSetLower) {
    Load();
    gd.SetDailyData(2, 25);
    ASSERT_TRUE(Quest(2)->isComplete);
    gd.SetDailyData(2, 3);
    EXPECT_EQ(Quest(2)->data, 3);
    EXPECT_TRUE(Quest(2)->isComplete);
    EXPECT_EQ(account->dailyCompleteCount, 1);
}

TEST_F(QuestRulesTest, QuestRewardIsTakenOnce) {
    Load();
    account->cash = 7;
    // Exactly at the target of 10, which is enough to complete the quest.
    gd.SetDailyData(3, 10);  // reward 10

    gd.DailyQuestReward(Quest(3));
    EXPECT_TRUE(Quest(3)->is_reward);
    EXPECT_EQ(account->cash, 17);
    // The is_reward mark set by the first call blocks the second, so cash stays at 7 + 10 = 17. An
    // incomplete quest and a null pointer pay nothing either.
    gd.DailyQuestReward(Quest(3));
    EXPECT_EQ(account->cash, 17);

    gd.DailyQuestReward(Quest(1));  // not complete
    EXPECT_FALSE(Quest(1)->is_reward);
    EXPECT_EQ(account->cash, 17);
    gd.DailyQuestReward(nullptr);
    EXPECT_EQ(account->cash, 17);
}

// Setting progress for an unknown type reports it and does not create a record.
TEST_F(QuestRulesTest, ProgressForAQuestTypeWithoutARecordIsReported) {
    Load();
    ReportCapture reports;
    gd.SetDailyData(9, 4);
    EXPECT_TRUE(reports.Contains("Daily quest(9) not found"));
    EXPECT_EQ(Quest(9), nullptr);
}

TEST_F(QuestRulesTest, MissingQuestRecordIsReportedOnceAndNotCounted) {
    // Removed before the load, so the gap is there from the first check on. Quest 1 is then put at
    // its target of 100, so that exactly one quest counts as complete.
    gd.resourceData.dailyQuests.erase(6);
    fixture::AddDailyQuest(gd, 1, 100, false);
    // Starts before Load so that a report made during loading is counted as well.
    ReportCapture reports;
    Load();
    for (int i = 0; i < 5; ++i) {
        gd.CheckDailyQuest();
    }
    const auto missing = std::count_if(
        reports.messages().begin(), reports.messages().end(), [](const std::string& message) {
            return message.find("Daily quest(6) has no player record") != std::string::npos;
        });
    // One message over the load and five further checks. The checks run often, and a report on
    // each would flood the log.
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(account->dailyCompleteCount, 1);
}

// The first argument is the lifetime total and the second today's count. Only the second feeds
// quest 3, whose target is 10: 9 leaves it open and 10 completes it.
TEST_F(QuestRulesTest, MasteryUpgradeCountsTheTotalAndTodaysQuest) {
    Load();
    gd.SetMasteryUpgradeNum(40, 9);
    EXPECT_EQ(account->mastery_upgrade, 40);
    EXPECT_EQ(Quest(3)->data, 9);
    EXPECT_FALSE(Quest(3)->isComplete);
    gd.SetMasteryUpgradeNum(41, 10);
    EXPECT_TRUE(Quest(3)->isComplete);
    EXPECT_TRUE(gd.getUIAlarm(UI_ALARM_DAILY_QUEST));
}

// ---------------------------------------------------------------------------
// Achievements

struct ProgressCase {
    int kind;
    // Puts the account into the state that gives the expected progress. Each setter writes a field
    // of its own, so the whole list can be applied to one account without one case disturbing
    // another.
    std::function<void(Resource::Account&)> set;
    Number progress;
};

// Kind 1 is one less than the stored stage, so 31 gives 30. Kind 12 has nothing to set, since it
// counts the owned heroes from SetUp. Kinds 7 and 10 use values past the int range.
std::vector<ProgressCase> ProgressCases() {
    using A = Resource::Account;
    return {
        {0, [](A& a) { a.max_money = Number(4321, 3); }, Number(4321, 3)},
        {1, [](A& a) { a.max_stage_lv = 31; }, Number(30)},
        {2, [](A& a) { a.max_dps = Number(12345, 2); }, Number(12345, 2)},
        {3, [](A& a) { a.max_click_sec = 12; }, Number(12)},
        {4, [](A& a) { a.boss_kill = 40; }, Number(40)},
        {5, [](A& a) { a.acc_money = Number(99999, 1); }, Number(99999, 1)},
        {6, [](A& a) { a.mastery_upgrade = 9; }, Number(9)},
        {7, [](A& a) { a.monster_kill = 12345678901LL; }, FromInt64(12345678901LL)},
        {8, [](A& a) { a.box_open = 6; }, Number(6)},
        {9, [](A& a) { a.max_critical_sec = 8; }, Number(8)},
        {10, [](A& a) { a.click = 5000000000LL; }, FromInt64(5000000000LL)},
        {12, [](A&) {}, Number(3)},  // the Knight, the Archer and the Slime
        {15, [](A& a) { a.rebirth_num = 2; }, Number(2)},
        {16, [](A& a) { a.medal = 11; }, Number(11)},
    };
}

// The setters run first and the progress is read afterwards, so a kind that read another kind's
// field would return that field's value and fail.
TEST_F(QuestRulesTest, AchievementProgressByKind) {
    Load();
    for (const ProgressCase& c : ProgressCases()) {
        c.set(*account);
    }
    for (const ProgressCase& c : ProgressCases()) {
        Share::Achievement& a =
            fixture::AddDesignAchievement(gd.shareData.achievements, 50, c.kind, Number(1));
        EXPECT_EQ(gd.getAchievementData(&a), c.progress) << "kind " << c.kind;
    }
    // Kinds 11, 13 and 14 have no running count and are judged in IsAchievementClear alone; 17 and
    // -1 are unknown. For these, as for null, the answer is -1, which no real count can be
    // mistaken for.
    for (int kind : {11, 13, 14, 17, -1}) {
        Share::Achievement& a =
            fixture::AddDesignAchievement(gd.shareData.achievements, 50, kind, Number(1));
        EXPECT_EQ(gd.getAchievementData(&a), Number(-1)) << "kind " << kind;
    }
    EXPECT_EQ(gd.getAchievementData(nullptr), Number(-1));
}

TEST_F(QuestRulesTest, CountedKindsClearAtTheirTarget) {
    Load();
    for (const ProgressCase& c : ProgressCases()) {
        c.set(*account);
    }
    for (const ProgressCase& c : ProgressCases()) {
        // The target equals the progress exactly, so this fails if the comparison is strict.
        Share::Achievement& reached =
            fixture::AddDesignAchievement(gd.shareData.achievements, 50, c.kind, c.progress);
        EXPECT_TRUE(gd.IsAchievementClear(&reached)) << "kind " << c.kind;
        // Twice the progress is always out of reach here because each progress value in the list
        // is above zero.
        Share::Achievement& beyond =
            fixture::AddDesignAchievement(gd.shareData.achievements, 51, c.kind, c.progress * 2.0f);
        EXPECT_FALSE(gd.IsAchievementClear(&beyond)) << "kind " << c.kind;
    }
    // Even a target of 0 does not clear an unknown kind, so a kind added to the design data stays
    // locked until the code handles it.
    Share::Achievement& unknown =
        fixture::AddDesignAchievement(gd.shareData.achievements, 52, 17, Number(0));
    EXPECT_FALSE(gd.IsAchievementClear(&unknown));
}

// The level needed is ten times the target plus one: target 1 needs (1 + 1) * 10 = 20, target 3
// needs 40, and target 0 needs 10.
TEST_F(QuestRulesTest, AreaAchievementClearsByTheHighestWorldStage) {
    struct Case {
        int target, worldStageLv;
        bool clear;
    };
    const Case cases[] = {{1, 19, false}, {1, 20, true}, {1, 35, true},
                          {3, 39, false}, {3, 40, true}, {0, 10, true}};
    Load();
    for (const Case& c : cases) {
        account->worldStageLv = c.worldStageLv;
        Share::Achievement& a =
            fixture::AddDesignAchievement(gd.shareData.achievements, 50, 11, Number(c.target));
        EXPECT_EQ(gd.IsAchievementClear(&a), c.clear) << c.target << " at " << c.worldStageLv;
    }
}

// An achievement clears when one owned record started at or below the target grade and now stands
// at or above it. For target 3 the Archer counts, going from 2 to 3; for target 0 nobody does, as
// no design grade is that low.
TEST_F(QuestRulesTest, GradeAchievementsNeedAnOwnedRecordSpanningTheTarget) {
    // Heroes (design grade -> grade): Knight 1 -> 3, Archer 2 -> 3, Slime
    // (type 1) 1 -> 5. Weapons: Sword 1 -> 2, Bow 1 -> 1, Club not owned 2 -> 4.
    struct Case {
        int kind, target;
        bool clear;
        const char* what;
    };
    const Case cases[] = {
        {13, 0, false, "below every design grade"},
        {13, 1, true, "the Knight started at 1"},
        {13, 3, true, "reached by the Knight and the Archer"},
        {13, 4, false, "above every type-0 hero; the Slime is type 1"},
        {13, 5, false, "only the Slime is at 5"},
        {14, 1, true, "the Sword and the Bow"},
        {14, 2, true, "the Sword"},
        {14, 3, false, "the Club is not owned"},
        {14, 4, false, "the Club is not owned"},
    };
    // Lifts the Slime above the other heroes. If type 1 heroes were counted, targets 4 and 5 would
    // clear.
    gd.resourceData.characters[kSlime]->grade = 5;
    Load();
    // SetUp gives the player no Club, yet after the load its record can be read. Grade 4 would
    // satisfy targets 3 and 4 if ownership were not checked.
    gd.getRWeaponData(kClub)->grade = 4;
    for (const Case& c : cases) {
        Share::Achievement& a =
            fixture::AddDesignAchievement(gd.shareData.achievements, 50, c.kind, Number(c.target));
        EXPECT_EQ(gd.IsAchievementClear(&a), c.clear) << c.what;
    }

    gd.getRCharacterData(kKnight)->owned = false;
    Share::Achievement& a =
        fixture::AddDesignAchievement(gd.shareData.achievements, 50, 13, Number(1));
    // Without the Knight, the Archer remains with a span of 2 to 3, which misses target 1. The
    // Slime does span it, but is type 1.
    EXPECT_FALSE(gd.IsAchievementClear(&a));
}

// An achievement already earned at load is recorded quietly, with no new mark and no alarm, so the
// player is not notified again at each start.
TEST_F(QuestRulesTest, AchievementsFoundAtLoadAreHeldButNotNew) {
    account->max_click_sec = 10;  // achievement 1
    Load();
    ASSERT_NE(gd.getRAchievementData(1), nullptr);
    EXPECT_EQ(gd.getRAchievementData(2), nullptr);
    EXPECT_FALSE(gd.getRAchievementData(1)->isNew);
    EXPECT_EQ(gd.getRAchievementData(1)->share, gd.shareData.achievements[1].get());
    EXPECT_FALSE(gd.getUIAlarm(UI_ALARM_ACHIEVEMENT));
    EXPECT_EQ(account->achievementCount, 1);
    // The unlock is still sent at load. The platform id is the achievement index minus one, so
    // achievement 1 unlocks 0.
    EXPECT_EQ(hooks.unlocked(), std::vector<int>{0});
}

TEST_F(QuestRulesTest, NewAchievementIsAddedOnceWithItsAlarmAndUnlock) {
    Load();
    account->monster_kill = 100;  // achievement 2
    gd.CheckAchievement();
    ASSERT_NE(gd.getRAchievementData(2), nullptr);
    EXPECT_TRUE(gd.getRAchievementData(2)->isNew);
    EXPECT_TRUE(gd.getUIAlarm(UI_ALARM_ACHIEVEMENT));
    EXPECT_EQ(account->achievementCount, 1);
    EXPECT_EQ(hooks.unlocked(), std::vector<int>{1});

    // Plays the part of the player having seen it. A second check must find the record already
    // held and leave the mark, the alarm and the unlock list as they are.
    gd.getRAchievementData(2)->isNew = false;
    gd.ClearUIAlarm(UI_ALARM_ACHIEVEMENT);
    gd.CheckAchievement();
    EXPECT_FALSE(gd.getRAchievementData(2)->isNew);
    EXPECT_FALSE(gd.getUIAlarm(UI_ALARM_ACHIEVEMENT));
    EXPECT_EQ(hooks.unlocked(), std::vector<int>{1});
    EXPECT_EQ(gd.resourceData.achievements.size(), 1u);
}

// Raid achievements have their own design table, player table, count and alarm. Their indexes
// start at 1 again, so looking one up in the normal table would find a different achievement.
TEST_F(QuestRulesTest, RaidAchievementsHaveTheirOwnAlarmAndNoPlatformUnlock) {
    Load();
    account->medal = 9;
    gd.CheckWorldboss();
    EXPECT_EQ(gd.getRAchievementWBData(1), nullptr);

    account->medal = 10;
    gd.CheckWorldboss();
    ASSERT_NE(gd.getRAchievementWBData(1), nullptr);
    EXPECT_TRUE(gd.getRAchievementWBData(1)->isNew);
    EXPECT_TRUE(gd.getUIAlarm(UI_ALARM_WORLDBOSS_ACHIEVE));
    EXPECT_FALSE(gd.getUIAlarm(UI_ALARM_ACHIEVEMENT));
    EXPECT_EQ(account->wbAchievementCount, 1);
    EXPECT_TRUE(hooks.unlocked().empty());
    // The normal table is untouched: a raid achievement of index 1 is not
    // the normal achievement 1.
    EXPECT_EQ(gd.getRAchievementData(1), nullptr);
}

TEST_F(QuestRulesTest, AchievementChecksWithoutAnAccountAddNothing) {
    Load();
    // Destroys the account after a normal load. The fixture's account pointer must not be used
    // from here on.
    gd.resourceData.account.reset();
    gd.CheckAchievement();
    gd.CheckWorldboss();
    gd.CheckDailyQuest();
    EXPECT_TRUE(gd.resourceData.achievements.empty());
    EXPECT_TRUE(gd.resourceData.worldbossAchievements.empty());
    EXPECT_FALSE(gd.IsAchievementClear(gd.shareData.achievements[1].get()));
}

// ---------------------------------------------------------------------------
// Server events

TEST_F(QuestRulesTest, EventCheckByTheClientClock) {
    // Fields are start, end, kind and value. Kind 0 supplies the active value, kind 1 the world
    // clear flag and kind 3 the super rebirth flag. Two kind 0 events overlap from 150 to 200 to
    // settle which one wins.
    gd.levelData.event = {
        EventTime{100, 200, 0, 7}, EventTime{150, 300, 0, 9}, EventTime{100, 200, 1, 0},
        EventTime{250, 260, 3, 0}, EventTime{0, 1000, 2, 55},  // a kind this check does not know
    };
    struct Case {
        int now, value;
        bool worldClear, superRebirth;
    };
    // Both ends are inclusive: the first event still runs at 200 and is over at 201. While two of
    // kind 0 overlap the first in the list wins, so 175 gives 7, not 9. The value 55 must never
    // appear.
    const Case cases[] = {
        {99, 0, false, false}, {100, 7, true, false},  {175, 7, true, false},
        {200, 7, true, false}, {201, 9, false, false}, {255, 9, false, true},
        {260, 9, false, true}, {300, 9, false, false}, {301, 0, false, false},
    };
    Load();
    for (const Case& c : cases) {
        hooks.SetNow(c.now);
        gd.CheckEvent();
        // The cases run on one GameData in rising time, so this also shows that an event that has
        // ended is taken back: at 301 the value returns to 0.
        EXPECT_EQ(gd.levelData.activeEventValue, c.value) << c.now;
        EXPECT_EQ(gd.levelData.isWorldClearEvent, c.worldClear) << c.now;
        EXPECT_EQ(gd.levelData.isSuperRebirthEvent, c.superRebirth) << c.now;
    }
}

// ---------------------------------------------------------------------------
// Mines

TEST_F(QuestRulesTest, EveryDesignMineGetsARecordAndSentMinesStayOpen) {
    Load();
    // Stands for a mine the server sent: design mine 1 at level 4. Mine 2 gets no such call.
    gd.SetMineData(9001, 1, 4, 1000, 2, Number(50), Number(300));
    // Fills in the mines that have no record yet. Mine 2 gets a closed one linked to its design
    // entry, while mine 1 keeps its level and stays open.
    gd.DependMineData();
    ASSERT_NE(gd.getRMineData(1), nullptr);
    ASSERT_NE(gd.getRMineData(2), nullptr);
    EXPECT_TRUE(gd.getRMineData(1)->isOpen);
    EXPECT_EQ(gd.getRMineData(1)->lv, 4);
    EXPECT_FALSE(gd.getRMineData(2)->isOpen);
    EXPECT_EQ(gd.getRMineData(2)->share_mine_index, 2);
    EXPECT_EQ(gd.getRMineData(2)->share, gd.getMineData(2));

    // The second argument is added to the level, not set as the new one: 4 + 3 = 7.
    gd.UpgradeMineLV(1, 3);
    EXPECT_EQ(gd.getRMineData(1)->lv, 7);
    EXPECT_EQ(gd.getRMineData(1)->reward_data, 5);

    ReportCapture reports;
    // No design mine has index 7, so there is no record to raise and the call only reports it.
    gd.UpgradeMineLV(7, 1);
    EXPECT_TRUE(reports.Contains("Mine(7) not found"));
}

TEST_F(QuestRulesTest, MineCrewChangePlacesTheNewCrewAndFreesTheOld) {
    Load();
    gd.DependMineData();
    Resource::Character* knight = gd.getRCharacterData(kKnight);
    Resource::Character* archer = gd.getRCharacterData(kArcher);
    Resource::Character* slime = gd.getRCharacterData(kSlime);
    archer->place = Resource::CHARACTER_PLACE_MINE;
    // A hero's position in a mine is the mine index times ten plus the seat: mine 2, seat 1 gives
    // 21. The new crew in seats 2 and 3 gets 22 and 23.
    archer->pos = 21;
    // The crew entry and the hero's own place and pos describe the same seat, so the test sets
    // both sides by hand.
    gd.getRMineData(2)->crew[1] = archer;

    ReportCapture reports;
    // The map goes from seat to hero and replaces the whole crew. The Archer is not in it and
    // returns to the reserve with position 0, and the Knight leaves the battle for the mine. The
    // empty seat 4 is reported without stopping the other seats from being filled.
    gd.ChangeMinePosParty(2, {{2, knight}, {3, slime}, {4, nullptr}});
    EXPECT_EQ(archer->place, Resource::CHARACTER_PLACE_RESERVE);
    EXPECT_EQ(archer->pos, 0);
    EXPECT_EQ(knight->place, Resource::CHARACTER_PLACE_MINE);
    EXPECT_EQ(knight->pos, 22);
    EXPECT_EQ(slime->place, Resource::CHARACTER_PLACE_MINE);
    EXPECT_EQ(slime->pos, 23);
    EXPECT_TRUE(reports.Contains("seat(4) without a hero"));

    // Drops the earlier messages so that the next check can only match a report from the second
    // call.
    reports.Clear();
    gd.ChangeMinePosParty(5, {{1, archer}});
    EXPECT_TRUE(reports.Contains("Mine(5) not found"));
    // An unknown mine changes no hero: the Archer stays in the reserve although the call named him
    // for seat 1.
    EXPECT_EQ(archer->place, Resource::CHARACTER_PLACE_RESERVE);
}

}  // namespace
