// Combat stats: milestones, a hero's damage, the party's stats, the bonus
// groups and the raid.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_data.h"
#include "tests/support/app_hooks_fake.h"
#include "tests/support/design_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/rules_fixture.h"

namespace {

using fixture::kArcher;
using fixture::kBow;
using fixture::kKnight;
using fixture::kSlime;
using fixture::kSword;
using fixture::Raw;

using HeroField = std::function<double(const Resource::Character&)>;

// A game state with the fixture's design data and a fresh account.
class StatsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new StatsTest object for each test, so design data edited in one test
    // does not reach the next. The account pointer refers to the account that gd computes from: a
    // test sets click_lv through it and the next CalClickDamage call sees the new level. It owns
    // nothing.
    void SetUp() override {
        fixture::BuildDesignData(gd);
        account = &fixture::MakeAccount(gd);
    }

    // A record comes back even for a hero that was never added, as the slime tests rely on. The
    // owned flag is what tells such a placeholder from a real hero.
    Resource::Character* Hero(int index) { return gd.getRCharacterData(index); }

    // Links and computes everything, then fills the battle party from the
    // heroes placed in battle.
    void Load() {
        // Heroes, weapons, masteries, statues and design changes must be in place before this
        // call, because it resolves the links between records and computes the first figures from
        // them.
        gd.InitData();
        for (auto& entry : gd.resourceData.characters) {
            Resource::Character* hero = entry.second.get();
            // Placeholder records have owned false and must not take a slot. Of the owned heroes,
            // only those added with CHARACTER_PLACE_BATTLE go in, each at the position it was
            // added with.
            if (hero->owned && hero->place == Resource::CHARACTER_PLACE_BATTLE) {
                fixture::PlaceInBattle(gd, hero, hero->pos);
            }
        }
        // The party figures depend on battleParty, so they have to be computed again once the
        // slots are filled. Without this call a test would read figures made before its heroes
        // were placed.
        gd.CalStat();
    }

    // Members are built in this order and destroyed in reverse, so the hooks exist before gd is
    // constructed and outlive it. The tests that make their own GameData per case declare the two
    // in the same order.
    FakeAppHooks hooks{1000000};
    GameData gd;
    Resource::Account* account = nullptr;
};

// ---------------------------------------------------------------------------
// Milestones

TEST_F(StatsTest, TapDamageFollowsTheMilestoneWalk) {
    // An entry reads as from, interval, multiplier. With this one, level 100 has passed the steps
    // 25, 50, 75 and 100, which gives 2 x 2 x 2 x 2 = 16 and 101 x 16 = 1616.
    const std::vector<UpgradeBonus> single = {{0, 25, 2}};
    // A step takes the multiplier of the entry that covers the level it lands on. Up to 75 the
    // steps double, and the step at 100 already belongs to the second entry: 2 x 2 x 2 x 4 = 32,
    // so level 100 makes 101 x 32 = 3232. Level 150 adds one more factor of 4.
    const std::vector<UpgradeBonus> two = {{0, 25, 2}, {100, 50, 4}};
    // Here the first entry's steps of 30 miss 100 and land on 120. At level 110 that step is not
    // reached, so only 30, 60 and 90 count: 111 x 8 = 888. At level 120 the walk enters the second
    // entry and takes its 4 once: 121 x 32 = 3872.
    const std::vector<UpgradeBonus> passOver = {{0, 30, 2}, {100, 50, 4}};
    struct Case {
        const char* name;
        std::vector<UpgradeBonus> table;
        int level;
        int expected;  // (level + 1) x click_damage 1, times the milestones
    };
    // The last cases guard the end of the walk. An interval of 0 or less can never move the level
    // forward, so the walk has to stop there instead of looping. For {0, 25, 2}, {50, 0, 3} the
    // steps at 25 and 50 still count, giving 101 x 2 x 3 = 606, and nothing follows.
    const Case cases[] = {
        {"level 0 never multiplies", single, 0, 1},
        {"below the first milestone", single, 24, 25},
        {"first milestone doubles", single, 25, 52},
        {"just below the second", single, 49, 100},
        {"four milestones at 100", single, 100, 1616},
        {"second entry not reached", two, 99, 800},
        {"second entry's from counts", two, 100, 3232},
        {"inside the second entry", two, 149, 4800},
        {"second entry's next step", two, 150, 19328},
        {"a step past both the next from and the level ends", passOver, 110, 888},
        {"a step past the next from goes on from it", passOver, 120, 3872},
        {"empty table", {}, 100, 101},
        {"no entry applies at 0", {{5, 5, 2}}, 20, 21},
        {"interval 0 stops", {{0, 0, 2}}, 50, 51},
        {"interval 0 after a milestone stops", {{0, 25, 2}, {50, 0, 3}}, 100, 606},
        {"negative interval stops", {{0, -5, 2}}, 50, 51},
    };
    for (const Case& c : cases) {
        // CalClickDamage reads both the table and click_lv when it is called, so changing them
        // here is enough and InitData is not needed between cases.
        gd.levelData.click_upgrade_bonus = c.table;
        account->click_lv = c.level;
        EXPECT_EQ(Raw(gd.CalClickDamage(0)), Raw(Number(c.expected))) << c.name;
    }
}

// The argument is a number of levels on top of click_lv. At 20 + 5 = 25 the first milestone
// counts, so the damage is 26 x 2 = 52, against 21 at level 20. getClickDamageNext returns the
// gain, 31, not the new damage, and so gives 0 for 0 extra levels.
TEST_F(StatsTest, TapDamageCountsExtraLevels) {
    account->click_lv = 20;
    EXPECT_EQ(Raw(gd.CalClickDamage(5)), Raw(Number(52)));
    EXPECT_EQ(Raw(gd.getClickDamageNext(5)), Raw(Number(52 - 21)));
    EXPECT_EQ(Raw(gd.getClickDamageNext(0)), Raw(Number(0)));
}

// The next milestone lies strictly above the given level: at 24 it is 25, but at 25 it is already
// 50. The multiplier reported is that of the entry the milestone lands in, so level 80 gives 100
// with 4, although 80 itself is still in the doubling entry.
TEST_F(StatsTest, NextMilestoneAndItsMultiplier) {
    const std::vector<UpgradeBonus> two = {{0, 25, 2}, {100, 50, 4}};
    struct Case {
        std::vector<UpgradeBonus> table;
        int level, next, multi;
    };
    const Case cases[] = {
        {two, 0, 25, 2},           {two, 24, 25, 2},   {two, 25, 50, 2},
        {two, 80, 100, 4},         {two, 99, 100, 4},  {two, 100, 150, 4},
        {two, 149, 150, 4},        {two, 150, 200, 4}, {{{0, 25, 2}}, 24, 25, 2},
        {{{0, 25, 2}}, 25, 50, 2}, {{}, 10, 0, 0},     {{{0, 0, 2}}, 10, 0, 0},
    };
    for (const Case& c : cases) {
        gd.levelData.click_upgrade_bonus = c.table;
        // Both results start at -1, so the cases that expect 0 and 0, with an empty table or an
        // interval of 0, prove that the call writes its outputs even when there is no next
        // milestone.
        int next = -1;
        int multi = -1;
        gd.CalClickDamageNextMul(c.level, next, multi);
        EXPECT_EQ(next, c.next) << "level " << c.level;
        EXPECT_EQ(multi, c.multi) << "level " << c.level;
    }
}

// Only mastery kind 0, the flat damage, runs through the milestones. At level 100 it makes 100 x 5
// = 500 times 32, while the percent kind stays at 100 x 10 = 1000. A null mastery gives 0.
TEST_F(StatsTest, MasteryValuesHaveMilestonesOnlyForFlatDamage) {
    Number value;
    // The 7 is a marker: reading 1 afterwards shows that the call overwrites the second value and
    // does not leave the caller's number in it.
    Number second(7);
    gd.CalMasteryData(gd.getMasteryData(102), 100, value, second);  // kind 0, data 5
    EXPECT_EQ(Raw(value), Raw(Number(500 * 32)));
    EXPECT_EQ(Raw(second), Raw(Number(1)));
    gd.CalMasteryData(gd.getMasteryData(101), 100, value, second);  // kind 1, data 10
    EXPECT_EQ(Raw(value), Raw(Number(1000)));
    gd.CalMasteryData(nullptr, 100, value, second);
    EXPECT_EQ(Raw(value), Raw(Number(0)));

    int next = -1;
    int multi = -1;
    gd.CalMasteryNextMul(gd.getMasteryData(102), 30, next, multi);
    EXPECT_EQ(next, 50);
    EXPECT_EQ(multi, 2);
    gd.CalMasteryNextMul(gd.getMasteryData(101), 30, next, multi);
    // A kind without milestones reports 0 as its next level. Callers can take 0 as "none", since a
    // real milestone is above the current level.
    EXPECT_EQ(next, 0);

    fixture::AddHero(gd, kKnight, 5001, 1);
    fixture::AddMastery(gd, 102, 6001, 24);
    // getRMasteryData returns the account's record, whose value is filled in by this call. The
    // hero is added as well, because the mastery belongs to it.
    gd.InitData();
    // 25 levels make 250 with one doubling; 24 make 120.
    EXPECT_EQ(Raw(gd.getMasteryDataNext(gd.getRMasteryData(102), 1)), Raw(Number(130)));
    // Asking for the gain of one more level must not change the stored value. It was worked out as
    // 250 - 120 = 130, and the mastery still holds 120.
    EXPECT_EQ(Raw(gd.getRMasteryData(102)->value), Raw(Number(120)));
}

// ---------------------------------------------------------------------------
// One hero

TEST(StatsHero, DamageOfOneHeroStepByStep) {
    // The order of the steps is what these numbers pin down: the flat mastery is added to the
    // design dps first, and the sum is then multiplied by the percent, the growth and the wake-up
    // factor. With 102 at 30 and 101 at 5: 30 x 5 x 2 = 300, plus 10 is 310, times 1.5 is 465.
    // Grade 3 has growth 2.0 and makes 930, and two wake-up steps double that to 1860.
    struct Case {
        const char* name;
        int grade, lv102, lv101, wakeup;
        int expected;
    };
    // The Knight: design dps 10, growth 1.0 + 0.5 a grade; mastery 102 adds
    // 5 a level (doubling every 25 levels, x4 from 100), 101 adds 10 percent
    // a level; a wake-up step adds 0.5.
    const Case cases[] = {
        {"bare hero is design dps x growth", 1, 0, 0, 0, 10},
        {"flat mastery below its milestone", 1, 24, 0, 0, 130},
        {"flat mastery with one milestone", 1, 25, 0, 0, 260},
        {"flat mastery at 100", 1, 100, 0, 0, 16010},
        {"percent mastery multiplies", 1, 30, 5, 0, 465},
        {"grade raises growth", 3, 30, 5, 0, 930},
        {"wake-up multiplies", 3, 30, 5, 2, 1860},
    };
    // Each case gets its own GameData, because heroes and masteries are added to it and the
    // leftovers of one case would change the next.
    for (const Case& c : cases) {
        FakeAppHooks hooks(1000000);
        GameData gd;
        fixture::BuildDesignData(gd);
        fixture::MakeAccount(gd);
        // The wake-up count is set on the record before InitData, which reads it while computing
        // the hero.
        fixture::AddHero(gd, kKnight, 5001, c.grade)->wakeup = c.wakeup;
        fixture::AddMastery(gd, 102, 6001, c.lv102);
        fixture::AddMastery(gd, 101, 6002, c.lv101);
        gd.InitData();
        EXPECT_EQ(Raw(gd.getRCharacterData(kKnight)->dps), Raw(Number(c.expected))) << c.name;
    }
}

// The fraction is dropped, not rounded, and only from the damage: 43.75 becomes 43 while growth
// keeps its full 1.75.
TEST_F(StatsTest, GradeTwoHeroTruncatesItsGrowth) {
    fixture::AddHero(gd, kArcher, 5002, 2);
    gd.InitData();
    // 25 x (1.5 + 0.25) = 43.75
    EXPECT_EQ(Raw(Hero(kArcher)->dps), Raw(Number(43)));
    EXPECT_FLOAT_EQ(Hero(kArcher)->growth, 1.75f);
}

// The computation leaves before it resets anything. If it cleared the accumulators first and
// checked the owner afterwards, the 9 in goldPercent would be lost.
TEST_F(StatsTest, AHeroNotOwnedIsLeftAlone) {
    gd.InitData();
    Resource::Character* slime = Hero(kSlime);
    ASSERT_FALSE(slime->owned);
    slime->dps = Number(123);
    slime->goldPercent = 9;
    gd.CalStatCharacter(slime);
    EXPECT_EQ(Raw(slime->dps), Raw(Number(123)));
    EXPECT_EQ(slime->goldPercent, 9);
    // There is nothing to compare here: the call only has to return. The cast gives the null a
    // definite pointer type.
    gd.CalStatCharacter(static_cast<Resource::Character*>(nullptr));
}

// Adds up the hero's bonus fields so that a test can see a bonus landing in the wrong one. The
// target field and the sum must both equal the expected value, which holds only if the other
// fields stayed at 0. A new bonus field has to be added to this sum as well, or the tests will not
// notice when it is filled by mistake.
double AccumulatorSum(const Resource::Character& h) {
    return h.dpsPercent + h.allDpsPercent + h.awayDpsPercent + h.comboPercent + h.criticalChance +
           h.criticalMulti + h.tapDamagePercent + h.passiveTapDamagePercent + h.dpsToTapPercent +
           h.goldPercent + h.allStageMonsterChance + h.bossGoldPercent + h.awayGoldPercent +
           h.luckyCoinChance + h.comboGoldPercent + h.atkType0DpsPercent + h.atkType1DpsPercent +
           h.weakMultiBonus + h.goblinCashPercent + h.goblinStonePercent + h.ownDpsPercent +
           h.weakToAllPercent + h.growthBonus + h.passiveKind20Value + h.combo25Percent +
           h.skillPercent;
}

// The kinds store the same design value 50 at three scales: whole percents as 50, tenths as 5
// (kinds 5, 6, 8, 10 and 13) and hundredths as 0.5 (kinds 4, 14, 20 and 25). Kinds 16 and 17 touch
// none of the summed fields. Kind 0 is not in the table because it is flat damage, which the
// step-by-step test covers.
TEST(StatsHero, EachMasteryKindFillsItsField) {
    struct Case {
        int kind;
        HeroField field;
        double expected;  // data 50 at level 1
    };
    const Case cases[] = {
        {1, [](const Resource::Character& h) { return h.dpsPercent; }, 50},
        {2, [](const Resource::Character& h) { return h.allDpsPercent; }, 50},
        {3, [](const Resource::Character& h) { return h.awayDpsPercent; }, 50},
        {4, [](const Resource::Character& h) { return h.comboPercent; }, 0.5},
        {5, [](const Resource::Character& h) { return h.criticalChance; }, 5},
        {6, [](const Resource::Character& h) { return h.criticalMulti; }, 5},
        {7, [](const Resource::Character& h) { return h.tapDamagePercent; }, 50},
        {8, [](const Resource::Character& h) { return h.dpsToTapPercent; }, 5},
        {9, [](const Resource::Character& h) { return h.goldPercent; }, 50},
        {10, [](const Resource::Character& h) { return h.allStageMonsterChance; }, 5},
        {11, [](const Resource::Character& h) { return h.bossGoldPercent; }, 50},
        {12, [](const Resource::Character& h) { return h.awayGoldPercent; }, 50},
        {13, [](const Resource::Character& h) { return h.luckyCoinChance; }, 5},
        {14, [](const Resource::Character& h) { return h.comboGoldPercent; }, 0.5},
        {15, [](const Resource::Character& h) { return h.skillPercent; }, 50},
        {16, [](const Resource::Character& h) { return AccumulatorSum(h); }, 0},
        {17, [](const Resource::Character& h) { return AccumulatorSum(h); }, 0},
        {18, [](const Resource::Character& h) { return h.atkType0DpsPercent; }, 50},
        {19, [](const Resource::Character& h) { return h.atkType1DpsPercent; }, 50},
        {20, [](const Resource::Character& h) { return h.weakMultiBonus; }, 0.5},
        {21, [](const Resource::Character& h) { return h.goblinCashPercent; }, 50},
        {22, [](const Resource::Character& h) { return h.goblinStonePercent; }, 50},
        {23, [](const Resource::Character& h) { return h.weakToAllPercent; }, 50},
        {24, [](const Resource::Character& h) { return h.growthBonus; }, 50},
        {25, [](const Resource::Character& h) { return h.combo25Percent; }, 0.5},
    };
    for (const Case& c : cases) {
        FakeAppHooks hooks(1000000);
        GameData gd;
        fixture::BuildDesignData(gd);
        fixture::MakeAccount(gd);
        // The fixture has no mastery 150, so the case adds a design of its own with the kind under
        // test. The design, the hero and the held mastery all have to be there before InitData
        // links them.
        fixture::AddMasteryDesign(gd, 150, kKnight, c.kind, 50, 0);
        fixture::AddHero(gd, kKnight, 5001, 1);
        fixture::AddMastery(gd, 150, 6001, 1);
        gd.InitData();
        const Resource::Character& knight = *gd.getRCharacterData(kKnight);
        EXPECT_DOUBLE_EQ(c.field(knight), c.expected) << "kind " << c.kind;
        // Nothing else moved.
        EXPECT_DOUBLE_EQ(AccumulatorSum(knight), c.expected) << "kind " << c.kind;
    }
}

// The Knight wearing the Sword, whose passive is replaced by one of `kind`
// with value 12.5 and whose special passive is removed.
class PassiveTest : public StatsTest {
protected:
    // Call this before InitData, which turns the passive indexes into the passives it computes
    // with. The helper does not call it, so that a test can still change the hero or the weapon,
    // for example its grade.
    void WearSwordWith(int kind, float data1, float data2 = 0.0f) {
        fixture::AddPassiveDesign(gd, 50, kind, data1, data2);
        Share::Weapon& sword = *gd.shareData.weapons[kSword];
        sword.share_passive_index = 50;
        sword.sp_passive = 0;
        fixture::AddHero(gd, kKnight, 5001, 1);
        fixture::AddWeapon(gd, kSword, 7001, 1, kKnight);
    }
};

// Passive kinds are numbered differently from mastery kinds: gold is passive kind 0 but mastery
// kind 9. Fields of type int cut 12.5 to 12, and kinds 17 and 20 store hundredths, 0.125. Kind 16
// is left out because it acts on a mastery and has its own test. The unknown kind 99 must change
// nothing.
TEST(StatsPassive, EachPassiveKindFillsItsField) {
    struct Case {
        int kind;
        HeroField field;
        double expected;  // value 12.5: int fields truncate
    };
    const Case cases[] = {
        {0, [](const Resource::Character& h) { return h.goldPercent; }, 12},
        {1, [](const Resource::Character& h) { return h.allStageMonsterChance; }, 12.5},
        {2, [](const Resource::Character& h) { return h.bossGoldPercent; }, 12},
        {3, [](const Resource::Character& h) { return h.awayDpsPercent; }, 12},
        {4, [](const Resource::Character& h) { return h.awayGoldPercent; }, 12},
        {5, [](const Resource::Character& h) { return h.criticalChance; }, 12.5},
        {6, [](const Resource::Character& h) { return h.criticalMulti; }, 12.5},
        {7, [](const Resource::Character& h) { return h.luckyCoinChance; }, 12.5},
        {8, [](const Resource::Character& h) { return h.comboPercent; }, 12.5},
        {9, [](const Resource::Character& h) { return h.comboGoldPercent; }, 12.5},
        {10, [](const Resource::Character& h) { return h.ownDpsPercent; }, 12},
        {11, [](const Resource::Character& h) { return h.passiveTapDamagePercent; }, 12},
        {12, [](const Resource::Character& h) { return h.dpsToTapPercent; }, 12.5},
        {13, [](const Resource::Character& h) { return h.allDpsPercent; }, 12},
        {14, [](const Resource::Character& h) { return h.atkType0DpsPercent; }, 12},
        {15, [](const Resource::Character& h) { return h.atkType1DpsPercent; }, 12},
        {17, [](const Resource::Character& h) { return h.weakMultiBonus; }, 0.125},
        {18, [](const Resource::Character& h) { return h.goblinCashPercent; }, 12},
        {19, [](const Resource::Character& h) { return h.goblinStonePercent; }, 12},
        {20, [](const Resource::Character& h) { return h.passiveKind20Value; }, 0.125},
        {21, [](const Resource::Character& h) { return h.combo25Percent; }, 12.5},
        {99, [](const Resource::Character& h) { return AccumulatorSum(h); }, 0},
    };
    for (const Case& c : cases) {
        FakeAppHooks hooks(1000000);
        GameData gd;
        fixture::BuildDesignData(gd);
        fixture::MakeAccount(gd);
        fixture::AddPassiveDesign(gd, 50, c.kind, 12.5f);
        gd.shareData.weapons[kSword]->share_passive_index = 50;
        gd.shareData.weapons[kSword]->sp_passive = 0;
        fixture::AddHero(gd, kKnight, 5001, 1);
        fixture::AddWeapon(gd, kSword, 7001, 1, kKnight);
        gd.InitData();
        const Resource::Character& knight = *gd.getRCharacterData(kKnight);
        EXPECT_DOUBLE_EQ(c.field(knight), c.expected) << "kind " << c.kind;
        EXPECT_DOUBLE_EQ(AccumulatorSum(knight), c.expected) << "kind " << c.kind;
        // Only the hero's own percent raises its damage before the party.
        EXPECT_EQ(Raw(knight.dps), Raw(Number(c.kind == 10 ? 11 : 10))) << "kind " << c.kind;
    }
}

TEST_F(PassiveTest, PassiveValueGrowsWithTheWeaponGrade) {
    WearSwordWith(0, 12.5f);
    // The grade has to change before InitData, since the passive's value is worked out there. The
    // 22.5 stays exact in the passive and is cut to 22 only when it enters the int field
    // goldPercent.
    gd.getRWeaponData(kSword)->grade = 3;
    gd.InitData();
    // 12.5 + (3 - 1) x passive_grow 5
    EXPECT_FLOAT_EQ(gd.getRWeaponData(kSword)->passive->value, 22.5f);
    EXPECT_EQ(Hero(kKnight)->goldPercent, 22);
}

// A weapon carries an ordinary passive, which works on whoever wears it, and a special one, which
// needs the right hero, for the Sword the Knight. On the Archer the special passive still has its
// value of 25 computed, but it is not added to the hero.
TEST_F(StatsTest, TheSpecialPassiveCountsOnlyOnItsHero) {
    fixture::AddHero(gd, kKnight, 5001, 1);
    fixture::AddHero(gd, kArcher, 5002, 2);
    fixture::AddWeapon(gd, kSword, 7001, 1, kArcher);
    gd.InitData();
    EXPECT_EQ(Hero(kArcher)->goldPercent, 10);  // passive 1
    EXPECT_EQ(Hero(kArcher)->allDpsPercent, 0);
    EXPECT_FLOAT_EQ(gd.getRWeaponData(kSword)->spPassive->value, 25.0f);

    // ChangeWeapon works as a toggle: called with the current wearer it takes the weapon off,
    // called with another hero it puts it on. No computation is started by hand afterwards, so the
    // checks below also show that it refreshes the stats of both heroes.
    gd.ChangeWeapon(gd.getRWeaponData(kSword), Hero(kArcher));  // off
    gd.ChangeWeapon(gd.getRWeaponData(kSword), Hero(kKnight));  // on the Knight
    EXPECT_EQ(Hero(kKnight)->goldPercent, 10);
    EXPECT_EQ(Hero(kKnight)->allDpsPercent, 25);  // special passive 2
    EXPECT_EQ(Hero(kArcher)->goldPercent, 0);
}

TEST_F(PassiveTest, KindSixteenRaisesOneMasteryWithinOneComputation) {
    struct Case {
        const char* name;
        // The passive's second number picks the mastery by its place in the hero's list. It is cut
        // to a whole number, so 1.9 means place 1, the percent mastery: 50 x 1.5 = 75 percent and
        // 310 x 1.75 = 542.5, cut to 542. Rounding to 2 would hit mastery 103, which is at level
        // 0, and leave 465. A place outside the list raises nothing.
        float position;
        int expected;
    };
    // Masteries in order: 102 (flat, 300 at level 30), 101 (50 percent at
    // level 5), 103 (level 0). The passive's factor is 1.5.
    const Case cases[] = {
        {"flat mastery", 0.0f, 690},     // (450 + 10) x 1.5
        {"percent mastery", 1.9f, 542},  // (300 + 10) x 1.75
        {"past the list", 5.0f, 465},    // (300 + 10) x 1.5
        {"negative position", -1.0f, 465},
    };
    for (const Case& c : cases) {
        FakeAppHooks hooks(1000000);
        // The case works on its own game state and leaves the gd of the test class alone, so the
        // masteries and the passive of one case do not pile up in the next.
        GameData local;
        fixture::BuildDesignData(local);
        fixture::MakeAccount(local);
        fixture::AddPassiveDesign(local, 50, 16, 50.0f, c.position);
        local.shareData.weapons[kSword]->share_passive_index = 50;
        local.shareData.weapons[kSword]->sp_passive = 0;
        fixture::AddHero(local, kKnight, 5001, 1);
        fixture::AddWeapon(local, kSword, 7001, 1, kKnight);
        fixture::AddMastery(local, 102, 6001, 30);
        fixture::AddMastery(local, 101, 6002, 5);
        local.InitData();
        Resource::Character* knight = local.getRCharacterData(kKnight);
        EXPECT_EQ(Raw(knight->dps), Raw(Number(c.expected))) << c.name;
        // Recomputing gives the same and leaves the mastery's own value.
        local.CalStatCharacter(knight);
        // The raise must stay inside one computation. If it were written back to the mastery, 300
        // would become 450 after the first pass and 675 after the second, and the damage would
        // grow with every call. The value check below looks for exactly that.
        local.CalStatCharacter(knight);
        EXPECT_EQ(Raw(knight->dps), Raw(Number(c.expected))) << c.name;
        EXPECT_EQ(Raw(local.getRMasteryData(102)->value), Raw(Number(300))) << c.name;
    }
}

// ---------------------------------------------------------------------------
// A party

TEST_F(StatsTest, PartyStatsStartFromTheBalanceValues) {
    fixture::AddHero(gd, kKnight, 5001, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
    fixture::AddHero(gd, kArcher, 5002, 2, Resource::CHARACTER_PLACE_BATTLE, 2);
    Load();
    const StatData& s = gd.statData;
    // Knight 10 (attack type 0), Archer 43 (attack type 1), weak_multi 1.5.
    EXPECT_EQ(Raw(s.totalDps), Raw(Number(53)));
    // A hero's share is multiplied by weakMulti only in the sum for its own attack type: the
    // Knight makes 10 x 1.5 = 15 in dpsWeak0, the Archer 43 x 1.5 = 64.5, cut to 64, in dpsWeak1.
    // The other hero enters each sum unchanged.
    EXPECT_EQ(Raw(s.dpsWeak0), Raw(Number(15 + 43)));
    EXPECT_EQ(Raw(s.dpsWeak1), Raw(Number(10 + 64)));
    EXPECT_EQ(Raw(s.awayDps), Raw(Number(53)));
    EXPECT_EQ(Raw(s.tapDamage), Raw(Number(2)));  // tap level 1, click_damage 1
    EXPECT_FLOAT_EQ(s.criticalChance, 2.0f);
    EXPECT_FLOAT_EQ(s.criticalMulti, 5.0f);
    EXPECT_EQ(s.stageClearNum, 10);
    EXPECT_FLOAT_EQ(s.bossClearTime, 30.0f);
    EXPECT_FLOAT_EQ(s.allStageMonsterChance, 5.0f);
    EXPECT_FLOAT_EQ(s.weakMulti, 1.5f);
    EXPECT_EQ(s.goblinCashChance, 100);
    EXPECT_EQ(s.goblinHeroStoneChance, 200);
    EXPECT_EQ(s.goblinWeaponStoneChance, 200);
    EXPECT_EQ(s.goblinTouchMax, 50);
    EXPECT_EQ(s.luckyCoinMulti, 5);
    EXPECT_FLOAT_EQ(s.masteryPriceRate, 1.0f);
    EXPECT_FLOAT_EQ(s.minePriceRate, 1.0f);
    // No hero here has a combo bonus. CalStatCombo uses this flag to decide whether a changed
    // combo needs a new computation.
    EXPECT_FALSE(s.hasComboStat);
}

// The Knight wears the Sword, yet its 25 percent also raises the Archer. The cut happens per hero
// and before the sum: 12.5 becomes 12 and 53.75 becomes 53, so the total is 65, where cutting only
// the sum of 66.25 would give 66. The weak sums start from the cut values: 12 x 1.5 = 18 and 53 x
// 1.5 = 79.5, cut to 79.
TEST_F(StatsTest, WeaponBonusesReachEveryPartyHero) {
    fixture::AddHero(gd, kKnight, 5001, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
    fixture::AddHero(gd, kArcher, 5002, 2, Resource::CHARACTER_PLACE_BATTLE, 2);
    fixture::AddWeapon(gd, kSword, 7001, 1, kKnight);
    Load();
    const StatData& s = gd.statData;
    EXPECT_EQ(s.goldPercent, 10);
    EXPECT_EQ(s.allDpsPercent, 25);
    EXPECT_EQ(Raw(Hero(kKnight)->dps), Raw(Number(12)));  // 10 x 1.25
    EXPECT_EQ(Raw(Hero(kArcher)->dps), Raw(Number(53)));  // 43 x 1.25
    EXPECT_EQ(Raw(s.totalDps), Raw(Number(65)));
    EXPECT_EQ(Raw(s.dpsWeak0), Raw(Number(18 + 53)));
    EXPECT_EQ(Raw(s.dpsWeak1), Raw(Number(12 + 79)));
}

// AddDPS adds to the StatData it is given and needs weakMulti set beforehand. An attack type other
// than 0 or 1 still counts in all three sums, but without the weak multiplier.
TEST_F(StatsTest, AddDpsSplitsByAttackType) {
    struct Case {
        int attackType;
        int weak0, weak1;
    };
    const Case cases[] = {{0, 150, 100}, {1, 100, 150}, {2, 100, 100}, {-1, 100, 100}};
    for (const Case& c : cases) {
        StatData stats;
        stats.weakMulti = 1.5f;
        gd.AddDPS(stats, c.attackType, Number(100));
        EXPECT_EQ(Raw(stats.totalDps), Raw(Number(100))) << c.attackType;
        EXPECT_EQ(Raw(stats.dpsWeak0), Raw(Number(c.weak0))) << c.attackType;
        EXPECT_EQ(Raw(stats.dpsWeak1), Raw(Number(c.weak1))) << c.attackType;
    }
}

TEST_F(StatsTest, AHeroOfAnotherAttackTypeGetsNoTypeBonus) {
    // The type is changed in the design data before Load, so that the hero is computed with it
    // from the start. Either of the two bonuses would double the Knight to 20 if it were applied.
    gd.shareData.characters[kKnight]->atk_type = 2;
    fixture::AddMasteryDesign(gd, 150, kKnight, 18, 100, 0);  // +100 % attack type 0
    fixture::AddMasteryDesign(gd, 151, kKnight, 19, 100, 0);  // +100 % attack type 1
    fixture::AddHero(gd, kKnight, 5001, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
    fixture::AddMastery(gd, 150, 6001, 1);
    fixture::AddMastery(gd, 151, 6002, 1);
    Load();
    EXPECT_EQ(Raw(gd.statData.totalDps), Raw(Number(10)));
    EXPECT_EQ(Raw(gd.statData.dpsWeak0), Raw(Number(10)));
    EXPECT_EQ(Raw(gd.statData.dpsWeak1), Raw(Number(10)));
}

// The tap percent is applied first and the share of the party's total dps is added after it,
// without being raised itself. In the other order the result would be (2 + 26) x 1.5 = 42. Kind 8
// stores tenths, which is why its design value is 500 for 50 percent.
TEST_F(StatsTest, TapDamageTakesPercentsAndAShareOfTheDps) {
    fixture::AddMasteryDesign(gd, 250, kArcher, 7, 50, 5);   // +50 % tap
    fixture::AddMasteryDesign(gd, 251, kArcher, 8, 500, 6);  // 50 % of the dps
    fixture::AddHero(gd, kKnight, 5001, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
    fixture::AddHero(gd, kArcher, 5002, 2, Resource::CHARACTER_PLACE_BATTLE, 2);
    fixture::AddMastery(gd, 250, 6001, 1);
    fixture::AddMastery(gd, 251, 6002, 1);
    Load();
    const StatData& s = gd.statData;
    EXPECT_EQ(s.allTapPercent, 50);
    EXPECT_FLOAT_EQ(s.dpsToTapPercent, 50.0f);
    // 2 x 1.5 = 3, then 53 x 0.5 = 26
    EXPECT_EQ(Raw(s.tapDamage), Raw(Number(29)));
}

// The weak multiplier has to be complete before it is converted: 1.5 + 0.5 = 2.0, and half of the
// part above 1 becomes 50 percent for all damage. Converting the base 1.5 alone would give 25. The
// goblin chances are scaled, not added to: 100 x 1.5 = 150 and 200 x 1.25 = 250.
TEST_F(StatsTest, WeakConversionGoblinChancesAndAchievements) {
    fixture::AddMasteryDesign(gd, 150, kKnight, 23, 50, 0);  // weak to all 50
    fixture::AddMasteryDesign(gd, 151, kKnight, 20, 50, 0);  // weak multi + 0.5
    fixture::AddMasteryDesign(gd, 152, kKnight, 21, 50, 0);  // goblin cash + 50 %
    fixture::AddMasteryDesign(gd, 153, kKnight, 22, 25, 0);  // goblin stones + 25 %
    fixture::AddHero(gd, kKnight, 5001, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
    for (int index : {150, 151, 152, 153}) {
        fixture::AddMastery(gd, index, 6000 + index, 1);
    }
    Load();
    const StatData& s = gd.statData;
    EXPECT_FLOAT_EQ(s.weakMulti, 2.0f);
    EXPECT_EQ(s.allDpsPercent, 50);  // (2.0 - 1) x 0.5 x 100
    EXPECT_EQ(s.goblinCashChance, 150);
    EXPECT_EQ(s.goblinHeroStoneChance, 250);
    EXPECT_EQ(s.goblinWeaponStoneChance, 250);
    EXPECT_EQ(Raw(Hero(kKnight)->dps), Raw(Number(15)));

    // These records are added after Load, so their links to the design data are set by hand. The
    // map takes over the record with std::move, and the local pointer is empty afterwards; share
    // stays a plain pointer into shareData.
    auto held = std::make_unique<Resource::Achevement>();
    held->index = 1;
    held->share = gd.shareData.achievements[1].get();  // dps + 5
    gd.resourceData.achievements[1] = std::move(held);
    auto tap = std::make_unique<Resource::Achevement>();
    tap->index = 2;
    tap->share = gd.shareData.achievements[2].get();  // tap + 10
    gd.resourceData.achievements[2] = std::move(tap);
    // Raid achievements live in a map of their own, so index 1 here does not clash with the
    // ordinary achievement 1.
    auto raid = std::make_unique<Resource::Achevement>();
    raid->index = 1;
    raid->share = gd.shareData.worldbossAchievements[1].get();  // dps + 3
    gd.resourceData.worldbossAchievements[1] = std::move(raid);
    // Collects the achievement percents and also refreshes the party stats: allDpsPercent goes
    // from 50 to 50 + 5 + 3 = 58 without a separate CalStat.
    gd.CalStatAchieve();
    EXPECT_EQ(gd.achieveDpsPercent, 5);
    EXPECT_EQ(gd.achieveTapPercent, 10);
    EXPECT_EQ(gd.wbAchieveDpsPercent, 3);
    EXPECT_EQ(gd.wbAchieveTapPercent, 0);
    EXPECT_EQ(gd.statData.allDpsPercent, 58);
    EXPECT_EQ(gd.statData.allTapPercent, 10);
}

// The rate is the combo times the hero's percent per combo, held at 100. Combo 100 gives 50
// percent and 15 damage, combo 200 gives 100 percent and 20, and combo 300 would be 150 percent
// but stays at 20.
TEST_F(StatsTest, ComboRaisesDamageUpToAHundredPercent) {
    fixture::AddMasteryDesign(gd, 150, kKnight, 4, 50, 0);  // 0.5 % a combo
    fixture::AddHero(gd, kKnight, 5001, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
    fixture::AddMastery(gd, 150, 6001, 1);
    Load();
    EXPECT_TRUE(gd.statData.hasComboStat);
    struct Case {
        int combo, dps;
    };
    for (const Case& c : {Case{0, 10}, Case{100, 15}, Case{200, 20}, Case{300, 20}}) {
        gd.CalStatCombo(c.combo);
        EXPECT_EQ(gd.updateUserData.combo, c.combo);
        EXPECT_EQ(Raw(gd.statData.totalDps), Raw(Number(c.dps))) << c.combo;
        EXPECT_LE(Hero(kKnight)->comboDpsRate, 100.0f);
    }
}

// The gold rate has the same limit as the damage rate: 300 x 0.5 would be 150 and is held at 100.
// It is added to the party's goldPercent, which has no other source here.
TEST_F(StatsTest, ComboGoldAddsToTheGoldPercent) {
    fixture::AddMasteryDesign(gd, 150, kKnight, 14, 50, 0);  // 0.5 % gold a combo
    fixture::AddHero(gd, kKnight, 5001, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
    fixture::AddMastery(gd, 150, 6001, 1);
    Load();
    gd.CalStatCombo(100);
    EXPECT_EQ(gd.statData.goldPercent, 50);
    gd.CalStatCombo(300);
    EXPECT_EQ(gd.statData.goldPercent, 100);
    EXPECT_FLOAT_EQ(Hero(kKnight)->comboGoldRate, 100.0f);
}

TEST_F(StatsTest, ComboWithoutAComboStatSkipsTheRecomputation) {
    fixture::AddHero(gd, kKnight, 5001, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
    Load();
    ASSERT_FALSE(gd.statData.hasComboStat);
    // The 777 is a marker that any new computation would replace with 10. It survives
    // CalStatCombo, while the combo itself is still stored.
    gd.statData.totalDps = Number(777);
    gd.CalStatCombo(50);
    EXPECT_EQ(gd.updateUserData.combo, 50);
    EXPECT_EQ(Raw(gd.statData.totalDps), Raw(Number(777)));

    // CalStatComboWorld takes the party as an argument and returns its figures. It computes them
    // even when no hero has a combo bonus, so the total is the real 10 and not the marker.
    const StatData world = gd.CalStatComboWorld(60, gd.battleParty);
    EXPECT_EQ(gd.updateUserData.combo, 60);
    EXPECT_EQ(Raw(world.totalDps), Raw(Number(10)));
}

// Computing must start from zero each time and not add to the last result. The set-up mixes the
// sources that could pile up: a kind 16 passive, a combo mastery, flat and percent masteries, two
// weapons and a statue.
TEST_F(StatsTest, RecomputingTwiceGivesTheSameFigures) {
    fixture::AddPassiveDesign(gd, 50, 16, 50.0f, 0.0f);
    gd.shareData.weapons[kSword]->share_passive_index = 50;
    fixture::AddMasteryDesign(gd, 150, kKnight, 4, 50, 9);
    fixture::AddHero(gd, kKnight, 5001, 2, Resource::CHARACTER_PLACE_BATTLE, 1);
    fixture::AddHero(gd, kArcher, 5002, 3, Resource::CHARACTER_PLACE_BATTLE, 2);
    fixture::AddWeapon(gd, kSword, 7001, 2, kKnight);
    fixture::AddWeapon(gd, kBow, 7002, 1, kArcher);
    fixture::AddMastery(gd, 102, 6001, 40);
    fixture::AddMastery(gd, 101, 6002, 7);
    fixture::AddMastery(gd, 150, 6003, 1);
    fixture::AddMastery(gd, 201, 6004, 60);
    fixture::AddStatue(gd, 1, 9001, 3);
    Load();
    // The combo stays stored, so the plain CalStat calls below have to find the same combo damage
    // again. Dropping it would lower the Knight.
    gd.CalStatCombo(30);
    // These are copies. A reference to gd.statData would change along with the next computation
    // and the comparisons would always hold.
    const StatData first = gd.statData;
    const Number knight = Hero(kKnight)->dps;
    const Number archer = Hero(kArcher)->dps;
    gd.CalStat();
    gd.CalStat();
    EXPECT_EQ(Raw(gd.statData.totalDps), Raw(first.totalDps));
    EXPECT_EQ(Raw(gd.statData.dpsWeak0), Raw(first.dpsWeak0));
    EXPECT_EQ(Raw(gd.statData.dpsWeak1), Raw(first.dpsWeak1));
    EXPECT_EQ(Raw(gd.statData.tapDamage), Raw(first.tapDamage));
    EXPECT_EQ(gd.statData.goldPercent, first.goldPercent);
    EXPECT_EQ(gd.statData.allDpsPercent, first.allDpsPercent);
    EXPECT_EQ(Raw(Hero(kKnight)->dps), Raw(knight));
    EXPECT_EQ(Raw(Hero(kArcher)->dps), Raw(archer));
}

TEST_F(StatsTest, APartySlotWithoutAnOwnedHeroCountsNothing) {
    fixture::AddHero(gd, kKnight, 5001, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
    Load();
    Resource::Character* slime = Hero(kSlime);  // a placeholder
    slime->dps = Number(100);
    // Slots can hold a placeholder or a null pointer, and both have to be skipped. Counting the
    // slime would make the total 110, and recomputing it would replace its 100.
    gd.battleParty[2] = slime;
    gd.battleParty[3] = nullptr;
    gd.CalStat();
    gd.CalStat();
    EXPECT_EQ(Raw(slime->dps), Raw(Number(100)));
    EXPECT_EQ(Raw(gd.statData.totalDps), Raw(Number(10)));
}

// The record only goes up. Load raises max_dps to 10 and notes the same figure in
// updateUserData.bestDps.
TEST_F(StatsTest, TheBestDpsFollowsTheTotal) {
    fixture::AddHero(gd, kKnight, 5001, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
    Load();
    EXPECT_EQ(Raw(account->max_dps), Raw(Number(10)));
    EXPECT_EQ(Raw(gd.updateUserData.bestDps), Raw(Number(10)));

    account->max_dps = Number(1000);
    // Clearing bestDps shows that a total of 10 below the record of 1000 writes neither figure: it
    // is still 0 after the computation.
    gd.updateUserData.bestDps = Number(0);
    gd.CalStat();
    EXPECT_EQ(Raw(account->max_dps), Raw(Number(1000)));
    EXPECT_EQ(Raw(gd.updateUserData.bestDps), Raw(Number(0)));
}

// CalStat has to work before an account exists. The tap level counts as 0, so the tap damage is (0
// + 1) x 1 = 1, and with no party the total is 0.
TEST(StatsNoAccount, StatsWithoutAnAccountComputeFromLevelZero) {
    GameData gd;
    fixture::BuildDesignData(gd);
    gd.CalStat();
    EXPECT_EQ(Raw(gd.statData.tapDamage), Raw(Number(1)));
    EXPECT_EQ(Raw(gd.statData.totalDps), Raw(Number(0)));
}

// ---------------------------------------------------------------------------
// Bonus groups

TEST(StatsStatue, EachAbilityKindFillsItsBonus) {
    struct Case {
        int kind;
        std::function<double(const GameData&)> field;
        double expected;  // value 12.5: int fields truncate
    };
    // Kind 0 meets dps_up in the same field, hence 10 + 12 = 22. Kind 20 is not a known ability,
    // so only the 10 from dps_up remains.
    const Case cases[] = {
        {0, [](const GameData& g) { return g.statueDpsPercent; }, 10 + 12},
        {1, [](const GameData& g) { return g.statueAtkType0Percent; }, 12},
        {2, [](const GameData& g) { return g.statueAtkType1Percent; }, 12},
        {3, [](const GameData& g) { return g.statueClass0Percent; }, 12},
        {4, [](const GameData& g) { return g.statueClass1Percent; }, 12},
        {5, [](const GameData& g) { return g.statueClass2Percent; }, 12},
        {6, [](const GameData& g) { return g.statueClass3Percent; }, 12},
        {7, [](const GameData& g) { return g.statueType1Percent; }, 12},
        {8, [](const GameData& g) { return g.statueGoldPercent; }, 12},
        {9, [](const GameData& g) { return g.statueMonsterHpPercent; }, 12.5},
        {10, [](const GameData& g) { return g.statueBossTime; }, 12},
        {11, [](const GameData& g) { return g.statueCriticalChance; }, 12.5},
        {12, [](const GameData& g) { return g.statueCriticalMulti; }, 12.5},
        {13, [](const GameData& g) { return g.statueTapPercent; }, 12},
        {14, [](const GameData& g) { return g.statueDpsToTapPercent; }, 12.5},
        {15, [](const GameData& g) { return g.statueMasteryDiscount; }, 12.5},
        {16, [](const GameData& g) { return g.statueRebirthStonePercent; }, 12},
        {17, [](const GameData& g) { return g.statueStageClearCut; }, 12},
        {18, [](const GameData& g) { return g.statueGoblinTouchCut; }, 12},
        {19, [](const GameData& g) { return g.statueMineDiscount; }, 12},
        {20, [](const GameData& g) { return g.statueDpsPercent; }, 10},
    };
    for (const Case& c : cases) {
        FakeAppHooks hooks(1000000);
        GameData gd;
        fixture::BuildDesignData(gd);
        fixture::MakeAccount(gd);
        Share::Statue& design = *gd.shareData.statues[1];
        design.abil_type = c.kind;
        design.abil_data = 12.5f;
        fixture::AddStatue(gd, 1, 9001, 1);
        gd.InitData();
        EXPECT_DOUBLE_EQ(c.field(gd), c.expected) << "kind " << c.kind;
        // For kind 0 this field also holds the ability and was checked above. For the other kinds
        // it must be exactly dps_up.
        if (c.kind != 0) {
            EXPECT_EQ(gd.statueDpsPercent, 10) << "kind " << c.kind;
        }
        EXPECT_EQ(gd.CalStatueDPSUp(), gd.statueDpsPercent);
    }
}

TEST_F(StatsTest, AGoldStatueStillAddsItsDamageBonus) {
    fixture::AddStatue(gd, 2, 9001, 1);  // kind 8, dps_up 5, ability 20
    gd.InitData();
    EXPECT_EQ(gd.statueDpsPercent, 5);
    EXPECT_EQ(gd.statueGoldPercent, 20);
    // Only InitData has run, so this also shows that it computes the party stats itself, even with
    // no hero in battle.
    EXPECT_EQ(gd.statData.goldPercent, 20);
}

TEST(StatsStatue, BonusesEnterThePartyStats) {
    using Check = std::function<void(const StatData&)>;
    struct Case {
        const char* name;
        int kind;
        int totalDps;  // the bare Knight alone makes 10
        Check check;
    };
    // Used by the cases where the total damage already tells everything.
    const Check none = [](const StatData&) {};
    // Each statue has ability 50; the damage statue also adds dps_up 10.
    const Case cases[] = {
        {"damage of every hero", 0, 16, none},
        {"attack type 0", 1, 15, none},
        {"attack type 1 only", 2, 10, none},
        {"class 0", 3, 15, none},
        {"class 1 only", 4, 10, none},
        {"monster heroes only", 7, 10, none},
        {"gold", 8, 10, [](const StatData& s) { EXPECT_EQ(s.goldPercent, 50); }},
        {"monster hp", 9, 10, [](const StatData& s) { EXPECT_EQ(s.monsterHpPercent, 50); }},
        {"boss time", 10, 10, [](const StatData& s) { EXPECT_FLOAT_EQ(s.bossClearTime, 80.0f); }},
        {"critical chance", 11, 10,
         [](const StatData& s) { EXPECT_FLOAT_EQ(s.criticalChance, 52.0f); }},
        {"critical multi", 12, 10,
         [](const StatData& s) { EXPECT_FLOAT_EQ(s.criticalMulti, 55.0f); }},
        {"tap percent", 13, 10,
         [](const StatData& s) {
             EXPECT_EQ(s.allTapPercent, 50);
             EXPECT_EQ(Raw(s.tapDamage), Raw(Number(3)));
         }},
        {"dps to tap", 14, 10,
         [](const StatData& s) {
             EXPECT_FLOAT_EQ(s.dpsToTapPercent, 50.0f);
             EXPECT_EQ(Raw(s.tapDamage), Raw(Number(2 + 5)));
         }},
        {"mastery discount", 15, 10,
         [](const StatData& s) { EXPECT_FLOAT_EQ(s.masteryPriceRate, 0.5f); }},
        {"rebirth stones", 16, 10, [](const StatData& s) { EXPECT_EQ(s.rebirthStonePercent, 50); }},
        {"stage clear cut", 17, 10, [](const StatData& s) { EXPECT_EQ(s.stageClearNum, -40); }},
        {"goblin touch cut", 18, 10, [](const StatData& s) { EXPECT_EQ(s.goblinTouchMax, 0); }},
        {"mine discount", 19, 10,
         [](const StatData& s) { EXPECT_FLOAT_EQ(s.minePriceRate, 0.5f); }},
    };
    for (const Case& c : cases) {
        // The checks inside the lambdas carry no message of their own, so the trace is what names
        // the failing case.
        SCOPED_TRACE(c.name);
        FakeAppHooks hooks(1000000);
        GameData gd;
        fixture::BuildDesignData(gd);
        fixture::MakeAccount(gd);
        Share::Statue& design = *gd.shareData.statues[1];
        design.abil_type = c.kind;
        design.abil_data = 50.0f;
        // With dps_up at 0 the total moves only through the ability, so a statue that should not
        // reach the Knight leaves exactly 10.
        design.dps_up_data = c.kind == 0 ? 10 : 0;
        fixture::AddStatue(gd, 1, 9001, 1);
        fixture::AddHero(gd, kKnight, 5001, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
        gd.InitData();
        fixture::PlaceInBattle(gd, gd.getRCharacterData(kKnight), 1);
        gd.CalStat();
        EXPECT_EQ(Raw(gd.statData.totalDps), Raw(Number(c.totalDps)));
        c.check(gd.statData);
    }
}

// Each rewarded quest gives 5 percent gold: two make 10, three make 15. The third quest exists but
// is not rewarded and does not count.
TEST_F(StatsTest, DailyBonusRecomputesOnlyWhenTheCountChanges) {
    fixture::AddHero(gd, kKnight, 5001, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
    fixture::AddDailyQuest(gd, 1, 100, true);
    fixture::AddDailyQuest(gd, 2, 20, true);
    fixture::AddDailyQuest(gd, 3, 10, false);
    Load();
    EXPECT_EQ(gd.dailyRewardedCount, 2);
    EXPECT_EQ(gd.dailyGoldPercent, 10);
    EXPECT_EQ(gd.statData.goldPercent, 10);

    // With the count still at 2, CalStatDaily must leave the stats alone and the marker stays.
    // Once a third quest is rewarded, the count differs from dailyRewardedCount and the marker is
    // replaced by the real 10.
    gd.statData.totalDps = Number(777);
    gd.CalStatDaily();
    EXPECT_EQ(Raw(gd.statData.totalDps), Raw(Number(777)));

    gd.getRDailyQuestData(3)->is_reward = true;
    gd.CalStatDaily();
    EXPECT_EQ(gd.dailyGoldPercent, 15);
    EXPECT_EQ(gd.statData.goldPercent, 15);
    EXPECT_EQ(Raw(gd.statData.totalDps), Raw(Number(10)));
}

// ---------------------------------------------------------------------------
// The raid

TEST_F(StatsTest, RaidDamageStartsAtOneAndCountsWeakClasses) {
    // This gives the Archer a kind 1 mastery too, so that both heroes read the same grade row. The
    // row is set to 100 for grades 2 and 3, which doubles each of them.
    fixture::AddMasteryDesign(gd, 250, kArcher, 1, 10, 0);
    gd.shareData.worldbossMasteryGrades[0]->grade3 = 100.0f;
    gd.shareData.worldbossMasteryGrades[0]->grade2 = 100.0f;
    fixture::AddHero(gd, kKnight, 5001, 3);
    fixture::AddHero(gd, kArcher, 5002, 2);
    fixture::AddMastery(gd, 101, 6001, 5);  // kind 1
    fixture::AddMastery(gd, 250, 6002, 1);  // kind 1
    fixture::AddStatue(gd, 1, 9001, 5);     // no statue enters the raid
    gd.InitData();
    // The raid has its own party, separate from battleParty. It is filled after InitData, so the
    // raid stats are computed by an explicit call.
    gd.worldbossParty[1] = Hero(kKnight);
    gd.worldbossParty[2] = Hero(kArcher);
    gd.CalStatWorldboss();

    // Knight: 1 x growth 2.0 x P(100) = 4; Archer: 1 x 1.75 = 1, x 2 = 2.
    EXPECT_EQ(Raw(Hero(kKnight)->raidStats->raidDps), Raw(Number(4)));
    EXPECT_EQ(Raw(Hero(kArcher)->raidStats->raidDps), Raw(Number(2)));
    const WorldbossStatData& s = gd.worldbossStatData;
    EXPECT_EQ(Raw(s.totalDps), Raw(Number(6)));
    EXPECT_EQ(Raw(s.dpsWeak0), Raw(Number(6 + 2)));
    EXPECT_EQ(Raw(s.dpsWeak1), Raw(Number(4 + 3)));
    // The class sums work like the attack type sums: the hero of the weak class counts 1.5 times,
    // the Knight as 6 and the Archer as 3. Nobody in the party has class 2, 3 or 4, so those sums
    // equal the plain total of 6.
    EXPECT_EQ(Raw(s.dpsClass0), Raw(Number(6 + 2)));  // the Knight is class 0
    EXPECT_EQ(Raw(s.dpsClass1), Raw(Number(4 + 3)));  // the Archer class 1
    EXPECT_EQ(Raw(s.dpsClass2), Raw(Number(6)));
    EXPECT_EQ(Raw(s.dpsClass3), Raw(Number(6)));
    EXPECT_EQ(Raw(s.dpsClass4), Raw(Number(6)));
    EXPECT_EQ(Raw(s.tapDamage), Raw(Number(1)));
    EXPECT_EQ(Raw(s.tapDamageWeak), Raw(Number(1)));
    EXPECT_FLOAT_EQ(s.weakMulti, 1.5f);
    EXPECT_FLOAT_EQ(s.criticalChance, 2.0f);
}

// In the raid a mastery's strength comes from a table row picked by its kind and a column picked
// by the hero's grade. The design value 50 plays no part.
TEST(StatsRaid, MasteryKindsReadTheirGradeRow) {
    struct Case {
        int kind;
        std::function<double(const Resource::RaidStats&)> field;
        double expected;  // the fixture's row r holds 2 x (r + 1) at grade 2
    };
    // The rows do not follow the kind numbers: 22 for kind 4 is row 10, since 2 x (10 + 1) = 22,
    // and 6 for kind 5 is row 2. Kind 3 has no effect here. The fractions are written as float
    // divisions because the fields hold float results: 0.22 as a double differs from 22.0f /
    // 100.0f by more than EXPECT_DOUBLE_EQ allows.
    const Case cases[] = {
        {1, [](const Resource::RaidStats& r) { return r.dpsPercent; }, 2},
        {2, [](const Resource::RaidStats& r) { return r.allDpsPercent; }, 4},
        {3, [](const Resource::RaidStats& r) { return r.allDpsPercent + r.dpsPercent; }, 0},
        {4, [](const Resource::RaidStats& r) { return r.comboPercent; }, 22.0f / 100.0f},
        {5, [](const Resource::RaidStats& r) { return r.criticalChance; }, 6.0f / 10.0f},
        {6, [](const Resource::RaidStats& r) { return r.criticalMulti; }, 8.0f / 10.0f},
        {7, [](const Resource::RaidStats& r) { return r.tapDamagePercent; }, 10},
        {8, [](const Resource::RaidStats& r) { return r.dpsToTapPercent; }, 20.0f / 10.0f},
        {15, [](const Resource::RaidStats& r) { return r.skillPercent; }, 12},
        {16, [](const Resource::RaidStats& r) { return r.mastery16Value; }, 24},
        {17, [](const Resource::RaidStats& r) { return r.mastery17Value; }, 26},
        {18, [](const Resource::RaidStats& r) { return r.atkType0DpsPercent; }, 14},
        {19, [](const Resource::RaidStats& r) { return r.atkType1DpsPercent; }, 16},
        {20, [](const Resource::RaidStats& r) { return r.weakMultiBonus; }, 18.0f / 100.0f},
    };
    for (const Case& c : cases) {
        FakeAppHooks hooks(1000000);
        GameData gd;
        fixture::BuildDesignData(gd);
        fixture::MakeAccount(gd);
        fixture::AddMasteryDesign(gd, 150, kKnight, c.kind, 50, 0);
        fixture::AddHero(gd, kKnight, 5001, 2);
        fixture::AddMastery(gd, 150, 6001, 1);
        gd.InitData();
        const Resource::RaidStats& raid = *gd.getRCharacterData(kKnight)->raidStats;
        EXPECT_DOUBLE_EQ(c.field(raid), c.expected) << "kind " << c.kind;
    }
}

TEST_F(StatsTest, RaidPassivesUseTheirOwnTable) {
    fixture::AddHero(gd, kKnight, 5001, 1);
    fixture::AddWeapon(gd, kSword, 7001, 1, kKnight);  // gold 10, all dps 25
    gd.InitData();
    // The hero's raid figures are filled by InitData already; only the party's sums need
    // CalStatWorldboss.
    const Resource::RaidStats& raid = *Hero(kKnight)->raidStats;
    EXPECT_EQ(raid.allDpsPercent, 25);
    gd.worldbossParty[1] = Hero(kKnight);
    gd.CalStatWorldboss();
    EXPECT_EQ(gd.worldbossStatData.allDpsPercent, 25);
    // 1 x 1.25 truncates to 1
    EXPECT_EQ(Raw(gd.worldbossStatData.totalDps), Raw(Number(1)));
}

}  // namespace
