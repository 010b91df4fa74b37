// Active skills: the value, start and end, the one-use kinds, the stat
// effects by kind, kill stacks, the cool-down clock and the raid forms.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/game_data.h"
#include "tests/support/app_hooks_fake.h"
#include "tests/support/design_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/rules_fixture.h"

namespace {

using fixture::kArcher;
using fixture::kKnight;
using fixture::kSlime;
using fixture::Raw;

// The fake hooks report this as the client's time. It lies far from the account's 5000, so a
// cool-down left on the wrong clock shows at once: 60 seconds ahead must read 1000060, not 5060.
constexpr int kNow = 1000000;
constexpr int kTemporaryIndex = 20;

// The Knight alone in battle slot 1. Its skill is the fixture's skill 1
// (kind 3, data1 10, data2 30, cool-down 60) unless a test gives it another
// kind; skill 20 is a spare design for temporary entries.
class SkillsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::BuildDesignData(gd);
        account = &fixture::MakeAccount(gd);
        // The account's own clock. End times loaded with the heroes are measured against it before
        // they are moved onto the client clock.
        account->current_time = 5000;
    }

    // Gives the Knight's skill `kind` and value `data1`, then loads the
    // Knight at `grade` in slot 1.
    void Load(int kind = 3, float data1 = 10.0f, int grade = 1) {
        // The design is changed before InitData and CalStat run, so the loaded hero and the first
        // statistics already see the new kind and value.
        Share::ActiveSkill& skill = *gd.shareData.activeSkills[1];
        skill.type = kind;
        skill.data1 = data1;
        // The spare design shares the kind and value of the Knight's skill but lasts 15 instead of
        // 30, so a test can tell from the duration which design an entry came from.
        fixture::AddSkillDesign(gd, kTemporaryIndex, kind, data1, 15.0f);
        fixture::AddHero(gd, kKnight, 5001, grade, Resource::CHARACTER_PLACE_BATTLE, 1);
        // The Archer is loaded but not put in battle, so the battle totals expected below are the
        // Knight's alone.
        fixture::AddHero(gd, kArcher, 5002, 2);
        gd.InitData();
        knight = gd.getRCharacterData(kKnight);
        fixture::PlaceInBattle(gd, knight, 1);
        // This sets the baseline the tests compare with: a total of 10 and a critical chance of 2
        // before a skill starts.
        gd.CalStat();
    }

    // Declared before gd, so the fake clock exists before the game data is built and is destroyed
    // after it.
    FakeAppHooks hooks{kNow};
    GameData gd;
    Resource::Account* account = nullptr;
    // Null until Load has run, so a test that uses the Knight must call Load first.
    Resource::Character* knight = nullptr;
};

// ---------------------------------------------------------------------------
// The value

TEST_F(SkillsTest, ValueGrowsWithTheGradeAndTheSkillPercent) {
    // Each grade above the first adds a quarter of data1, so grade 1 gives 10 and grade 3 gives
    // 15.
    Load(3, 10.0f, 3);
    Resource::ActiveSkill* skill = knight->activeSkill.get();
    EXPECT_FLOAT_EQ(skill->value, 15.0f);  // 10 + 2 x 2.5
    struct Case {
        int skillPercent;
        float valueMulti, expected;
    };
    // The percent is added to the multiplier and does not compound with it. The last case is 15 x
    // (2 + 0.5) = 37.5, where multiplying twice would give 45; the second is 15 x (1 + 0.2) = 18.
    for (const Case& c : {Case{0, 1.0f, 15.0f}, Case{20, 1.0f, 18.0f}, Case{0, 2.0f, 30.0f},
                          Case{50, 2.0f, 37.5f}}) {
        // The fields are written straight onto the hero with no recomputation between, so
        // getSkillData must read them at the time of the call.
        knight->skillPercent = c.skillPercent;
        knight->skillValueMulti = c.valueMulti;
        EXPECT_FLOAT_EQ(skill->getSkillData(), c.expected) << c.skillPercent;
    }
}

// Follows a mastery from the account through the hero's skillPercent into the battle statistics.
TEST_F(SkillsTest, ASkillMasteryRaisesTheAppliedValue) {
    fixture::AddMasteryDesign(gd, 150, kKnight, 15, 20, 0);
    fixture::AddMastery(gd, 150, 6001, 1);
    // The mastery has to be in place before Load, because Load runs InitData and CalStat, after
    // which skillPercent is expected to be filled.
    Load(3, 10.0f, 3);
    EXPECT_EQ(knight->skillPercent, 20);
    EXPECT_FLOAT_EQ(knight->activeSkill->getSkillData(), 18.0f);
    gd.AddActiveSkill(knight);
    // The bonus uses the raised value, 15 x 1.2 = 18, and not the bare 15. The base chance of 2
    // then makes the total 20.
    EXPECT_FLOAT_EQ(gd.skillCriticalChance, 18.0f);
    EXPECT_FLOAT_EQ(gd.statData.criticalChance, 20.0f);
}

TEST_F(SkillsTest, ResettingTheValueLeavesTemporaryEntriesAlone) {
    Load();
    Resource::ActiveSkill temporary;
    temporary.entryKind = 2;
    temporary.value = 42.0f;
    // Design 1 would give 10 at grade 1, so a reset that wrongly recomputed this entry would
    // replace the 42.
    temporary.share = gd.getActiveSkillData(1);
    gd.ResetActiveSkillData(&temporary);
    EXPECT_FLOAT_EQ(temporary.value, 42.0f);
    // No hero is attached here, so neither a skill percent nor a multiplier changes the stored
    // value.
    EXPECT_FLOAT_EQ(temporary.getSkillData(), 42.0f);
    // A null entry must be tolerated; the test passes this line simply by returning from the call.
    gd.ResetActiveSkillData(nullptr);
}

// ---------------------------------------------------------------------------
// Start

TEST_F(SkillsTest, StartingASkillInBattle) {
    Load(3, 10.0f, 3);
    gd.AddActiveSkill(knight);
    // The cool-down of 60 counts from the start of the skill on the client clock, not from its
    // end.
    EXPECT_EQ(knight->skill_end_time, kNow + 60);
    EXPECT_TRUE(knight->isSkillRunning);
    EXPECT_FLOAT_EQ(knight->activeSkill->duration, 30.0f);
    ASSERT_EQ(gd.runningSkills.size(), 1u);
    // The list holds the hero's own skill object and not a copy, so changes to the hero's skill
    // are seen by the running list too.
    EXPECT_EQ(gd.runningSkills[0], knight->activeSkill.get());
    EXPECT_EQ(gd.statData.skillCriticalChance, 15);
    // The base critical chance of 2 plus the grade 3 value of 15.
    EXPECT_FLOAT_EQ(gd.statData.criticalChance, 17.0f);
    // The search goes by kind and returns a position in runningSkills, so 0 is a hit and -1 means
    // that no such kind is running.
    EXPECT_EQ(gd.FindRunningSkill(3), 0);
    EXPECT_EQ(gd.FindRunningSkill(9), -1);
    EXPECT_EQ(gd.FindRunningSkillCount(3), 1);
    // A hero's own skill does not count as the fairy's; that call looks for a temporary entry.
    EXPECT_EQ(gd.getFairySkill(), nullptr);
}

TEST_F(SkillsTest, TwoCriticalSkillsAddBothValues) {
    Load(3, 10.0f, 3);
    gd.AddActiveSkill(knight);
    // The second argument is the entry kind, and 2 marks a temporary entry that belongs to no
    // hero.
    gd.AddActiveSkill(kTemporaryIndex, 2);  // value 10
    EXPECT_EQ(gd.FindRunningSkillCount(3), 2);
    // Entries of the same kind add up instead of the larger one winning: 15 from the Knight and 10
    // from the temporary entry, then 2 of base chance.
    EXPECT_FLOAT_EQ(gd.skillCriticalChance, 25.0f);
    EXPECT_FLOAT_EQ(gd.statData.criticalChance, 27.0f);
    Resource::ActiveSkill* fairy = gd.getFairySkill();
    // An ASSERT, because the lines after it dereference the pointer.
    ASSERT_NE(fairy, nullptr);
    EXPECT_EQ(fairy->owner, nullptr);
    EXPECT_FLOAT_EQ(fairy->duration, 15.0f);
    EXPECT_FLOAT_EQ(fairy->value, 10.0f);
}

TEST(SkillsStart, OneUseKindsLastOneUse) {
    // The expected durations of one kind under the battle, raid and world forms. A skill can last
    // a single use in one form and its full time in another: kind 20 gives 1 in battle but 30 x 2
    // = 60 in the raid.
    struct Case {
        int kind;
        float battle, raid, world;
    };
    // data2 30, duration multiplier 2 (ignored by one-use kinds)
    const Case cases[] = {{0, 1, 1, 60}, {13, 1, 1, 60}, {20, 1, 60, 60}, {3, 60, 60, 60}};
    for (const Case& c : cases) {
        FakeAppHooks hooks(kNow);
        GameData gd;
        fixture::BuildDesignData(gd);
        fixture::MakeAccount(gd);
        // The kind is set on the design before the hero is added and InitData runs, and each kind
        // gets a fresh GameData so nothing carries over.
        gd.shareData.activeSkills[1]->type = c.kind;
        Resource::Character* knight = fixture::AddHero(gd, kKnight, 5001, 1);
        gd.InitData();
        GameData::Party party = {{1, knight}};

        knight->skillTimeMulti = 2.0f;
        gd.AddActiveSkill(knight);
        EXPECT_FLOAT_EQ(knight->activeSkill->duration, c.battle) << "kind " << c.kind;
        gd.RemoveActiveSkill(0);

        // Ending an own skill puts the multiplier back to 1, so it must be set again before every
        // start. Without this line kind 3 would last 30 here instead of 60.
        knight->skillTimeMulti = 2.0f;
        gd.AddWorldbossActiveSkill(knight);
        EXPECT_FLOAT_EQ(knight->activeSkill->duration, c.raid) << "kind " << c.kind;
        gd.RemoveWorldbossActiveSkill(0);

        knight->skillTimeMulti = 2.0f;
        WorldbossStatData raidStats;
        // The form that takes a party and fills a statistics object must give the same duration as
        // the short raid form.
        gd.AddWorldbossActiveSkill(knight, party, raidStats);
        EXPECT_FLOAT_EQ(knight->activeSkill->duration, c.raid) << "kind " << c.kind;
        gd.RemoveWorldbossActiveSkill(0);

        knight->skillTimeMulti = 2.0f;
        StatData worldStats;
        gd.AddActiveSkill(knight, party, worldStats);
        // The world form has no one-use kinds among these cases, so even kinds 0 and 13 run for 30
        // x 2 = 60.
        EXPECT_FLOAT_EQ(knight->activeSkill->duration, c.world) << "kind " << c.kind;
        gd.RemoveActiveSkill(0);
        EXPECT_TRUE(gd.runningSkills.empty());
    }
}

TEST_F(SkillsTest, TheWorldFormWritesNoCoolDownAndReturnsThePartyStats) {
    Load(3, 10.0f, 1);
    StatData stats;
    gd.AddActiveSkill(knight, gd.battleParty, stats);
    // The battle form would have written kNow + 60 here. The skill still counts as running, so the
    // two facts must not be derived from each other.
    EXPECT_EQ(knight->skill_end_time, 0);
    EXPECT_TRUE(knight->isSkillRunning);
    // The result comes back in the caller's object: base 2 plus the grade 1 value of 10.
    EXPECT_FLOAT_EQ(stats.criticalChance, 12.0f);
    EXPECT_EQ(Raw(stats.totalDps), Raw(Number(10)));
}

TEST_F(SkillsTest, AHeroWithoutASkillStartsNothing) {
    Load();
    ReportCapture reports;
    Resource::Character* slime = gd.getRCharacterData(kSlime);
    // Marked as owned, so the missing skill is what the refusal has to rest on.
    slime->owned = true;
    gd.AddActiveSkill(slime);
    gd.AddWorldbossActiveSkill(slime);
    gd.AddActiveSkill(static_cast<Resource::Character*>(nullptr));
    gd.AddActiveSkill(999, 2);
    EXPECT_TRUE(gd.runningSkills.empty());
    EXPECT_FALSE(slime->isSkillRunning);
    // One report for each of the four calls: two for the hero without a skill, one for the null
    // hero and one for the unknown design.
    EXPECT_EQ(reports.messages().size(), 4u);
    EXPECT_TRUE(reports.Contains("Character(3) has no active skill"));
    EXPECT_TRUE(reports.Contains("ActiveSkill(999) not found"));
}

TEST_F(SkillsTest, AnEntryWithoutAHeroIsAlwaysTemporary) {
    Load();
    ReportCapture reports;
    // Entry kind 1 is asked for without a hero to own it. The entry still starts, but it is stored
    // as kind 2 and the mismatch is reported.
    gd.AddActiveSkill(kTemporaryIndex, 1);
    ASSERT_EQ(gd.runningSkills.size(), 1u);
    EXPECT_EQ(gd.runningSkills[0]->entryKind, 2);
    EXPECT_TRUE(reports.Contains("has no hero"));
    gd.AddActiveSkill(kTemporaryIndex, 2);
    // ReleaseAll frees both entries (the sanitizers check).
    gd.ReleaseAll();
    EXPECT_TRUE(gd.runningSkills.empty());
}

// ---------------------------------------------------------------------------
// Stat effects

TEST(SkillsEffects, EachKindFillsItsBonus) {
    using Check = std::function<void(const GameData&)>;
    // Each check runs while the entry is active and looks at two levels: the raw skill bonus on
    // GameData and the figure derived from it in statData.
    struct Case {
        int kind;
        Check check;
    };
    // A temporary entry of value 50 beside the bare Knight (10, attack type 0).
    const Case cases[] = {
        {3,
         [](const GameData& g) {
             EXPECT_FLOAT_EQ(g.skillCriticalChance, 50.0f);
             EXPECT_FLOAT_EQ(g.statData.criticalChance, 52.0f);
         }},
        {4,
         [](const GameData& g) {
             EXPECT_FLOAT_EQ(g.skillCriticalMulti, 50.0f);
             // The base critical multiplier is 5, so the value is added to it and gives 55.
             EXPECT_FLOAT_EQ(g.statData.criticalMulti, 55.0f);
         }},
        {5,
         [](const GameData& g) {
             EXPECT_EQ(g.skillGoldPercent, 50);
             EXPECT_EQ(g.statData.goldPercent, 50);
         }},
        {6,
         [](const GameData& g) {
             EXPECT_FLOAT_EQ(g.skillTapGold, 50.0f);
             EXPECT_FLOAT_EQ(g.statData.tapGoldMulti, 50.0f);
         }},
        {7,
         [](const GameData& g) {
             EXPECT_EQ(g.skillTapPercent, 50);
             EXPECT_EQ(Raw(g.statData.tapDamage), Raw(Number(3)));
         }},
        {9,
         [](const GameData& g) {
             EXPECT_EQ(g.skillAllDpsPercent, 50);
             // The bonus is a percentage of the bare 10: 10 x 1.5 = 15.
             EXPECT_EQ(Raw(g.statData.totalDps), Raw(Number(15)));
         }},
        {10,
         [](const GameData& g) {
             EXPECT_EQ(g.skillAtkType0Percent, 50);
             // The Knight has attack type 0, so this bonus reaches it, while the same bonus for
             // type 1 in the next case leaves the total at 10.
             EXPECT_EQ(Raw(g.statData.totalDps), Raw(Number(15)));
         }},
        {11,
         [](const GameData& g) {
             EXPECT_EQ(g.skillAtkType1Percent, 50);
             EXPECT_EQ(Raw(g.statData.totalDps), Raw(Number(10)));
         }},
        {19,
         [](const GameData& g) {
             EXPECT_EQ(g.skillWeakPercent, 50);
             EXPECT_FLOAT_EQ(g.statData.weakMulti, 2.0f);
             // The 50 percent is added to the normal weakness multiplier of 1.5, giving 2.0, and
             // the Knight's 10 against its weak target becomes 20.
             EXPECT_EQ(Raw(g.statData.dpsWeak0), Raw(Number(20)));
         }},
        {1,
         [](const GameData& g) {
             // This kind adds nothing to the statistics, so the figures stay at the baseline.
             EXPECT_EQ(Raw(g.statData.totalDps), Raw(Number(10)));
             EXPECT_FLOAT_EQ(g.statData.criticalChance, 2.0f);
         }},
    };
    for (const Case& c : cases) {
        // The checks sit in lambdas, so a failure there would not say which kind was running
        // without this trace.
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        FakeAppHooks hooks(kNow);
        GameData gd;
        fixture::BuildDesignData(gd);
        fixture::MakeAccount(gd);
        fixture::AddSkillDesign(gd, kTemporaryIndex, c.kind, 50.0f, 15.0f);
        Resource::Character* knight =
            fixture::AddHero(gd, kKnight, 5001, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
        gd.InitData();
        fixture::PlaceInBattle(gd, knight, 1);
        gd.AddActiveSkill(kTemporaryIndex, 2);
        c.check(gd);
        gd.RemoveActiveSkill(0);
        // Removal must recompute the statistics and not just drop the entry, so every kind has to
        // end at the baseline again.
        EXPECT_EQ(Raw(gd.statData.totalDps), Raw(Number(10)));
        EXPECT_FLOAT_EQ(gd.statData.criticalChance, 2.0f);
    }
}

TEST_F(SkillsTest, ADamageSkillRaisesItsOwnerUntilItEnds) {
    Load(2, 50.0f);
    gd.AddActiveSkill(knight);
    // The bonus is stored on the hero and not on GameData, so other heroes would not gain from it.
    // The total becomes 10 x 1.5 = 15.
    EXPECT_EQ(knight->skillDpsPercent, 50);
    EXPECT_EQ(Raw(gd.statData.totalDps), Raw(Number(15)));
    gd.CalStat();  // the skill percent survives a recomputation
    EXPECT_EQ(Raw(gd.statData.totalDps), Raw(Number(15)));
    gd.RemoveActiveSkill(0);
    EXPECT_EQ(knight->skillDpsPercent, 0);
    EXPECT_EQ(Raw(gd.statData.totalDps), Raw(Number(10)));
}

TEST_F(SkillsTest, EndingASwitchSkillRestoresTheAttackType) {
    Load(17, 50.0f);
    // The starting type is checked first, because the switch is only visible against it.
    ASSERT_EQ(knight->atkType, 0);
    gd.AddActiveSkill(knight);
    EXPECT_EQ(knight->atkType, 1);
    EXPECT_EQ(knight->skillDpsPercent, 50);
    // The Knight now fights as type 1 with 15: no weakness bonus against type 0, and 15 x 1.5 =
    // 22.5, cut to 22, against type 1.
    EXPECT_EQ(Raw(gd.statData.dpsWeak0), Raw(Number(15)));
    EXPECT_EQ(Raw(gd.statData.dpsWeak1), Raw(Number(22)));
    gd.CalStatActived();  // applying the skill again does not flip it back
    EXPECT_EQ(knight->atkType, 1);
    gd.RemoveActiveSkill(0);
    EXPECT_EQ(knight->atkType, 0);
    EXPECT_EQ(knight->skillDpsPercent, 0);
    // Back to type 0 with 10, the weakness bonus moves over: 10 x 1.5 = 15 here and a plain 10
    // below. This figure is 15 in both states, so the one below is what shows the return.
    EXPECT_EQ(Raw(gd.statData.dpsWeak0), Raw(Number(15)));
    EXPECT_EQ(Raw(gd.statData.dpsWeak1), Raw(Number(10)));
}

TEST_F(SkillsTest, KillStacksRaiseTheOwnerWhileTheSkillRuns) {
    Load(12, 50.0f);
    // With no stacking skill running, a kill must return false and leave the counter alone, or the
    // next skill would start with stacks already earned.
    EXPECT_FALSE(gd.CheckSkillMonsterKill());
    EXPECT_EQ(gd.updateUserData.killStacks, 0);

    gd.AddActiveSkill(knight);
    EXPECT_EQ(knight->killStackDpsPercent, 50);
    struct Step {
        int stacks, dps;
    };
    // Each stack adds 50 percent of the base and does not compound: 10 x 1.5, 10 x 2, then 10 x
    // 2.5 = 25.
    for (const Step& s : {Step{1, 15}, Step{2, 20}, Step{3, 25}}) {
        EXPECT_TRUE(gd.CheckSkillMonsterKill());
        // The test recomputes after each kill, since the new stack count reaches the total through
        // CalStat.
        gd.CalStat();
        EXPECT_EQ(gd.updateUserData.killStacks, s.stacks);
        EXPECT_EQ(Raw(gd.statData.totalDps), Raw(Number(s.dps)));
    }

    gd.AddActiveSkill(kTemporaryIndex, 2);  // another kind-12 entry
    gd.RemoveActiveSkill(0);                // the Knight's own
    EXPECT_EQ(knight->killStackDpsPercent, 0);
    EXPECT_EQ(gd.updateUserData.killStacks, 3);  // the other still runs
    // The first removal moved the temporary entry down to position 0. It is the last of its kind,
    // so the shared counter is cleared now and not before.
    gd.RemoveActiveSkill(0);
    EXPECT_EQ(gd.updateUserData.killStacks, 0);
    EXPECT_EQ(Raw(gd.statData.totalDps), Raw(Number(10)));
}

// ---------------------------------------------------------------------------
// End

TEST_F(SkillsTest, EndingAnOwnSkillResetsItsHero) {
    Load(3, 10.0f, 3);
    gd.AddActiveSkill(knight);
    // These three fields are put out of step on purpose, so that the reset is visible in each: the
    // multipliers must return to 1 and the value must be recomputed from the grade as 15.
    knight->skillValueMulti = 2.0f;
    knight->skillTimeMulti = 3.0f;
    knight->activeSkill->value = 99.0f;
    gd.AddActiveSkill(kTemporaryIndex, 2);
    // The Knight's skill was started first, so it sits at position 0 and the temporary entry
    // follows.
    gd.RemoveActiveSkill(0);
    EXPECT_FALSE(knight->isSkillRunning);
    EXPECT_FLOAT_EQ(knight->skillValueMulti, 1.0f);
    EXPECT_FLOAT_EQ(knight->skillTimeMulti, 1.0f);
    EXPECT_FLOAT_EQ(knight->activeSkill->value, 15.0f);
    ASSERT_EQ(gd.runningSkills.size(), 1u);
    EXPECT_EQ(gd.runningSkills[0]->entryKind, 2);
    EXPECT_FLOAT_EQ(gd.statData.criticalChance, 12.0f);  // the temporary 10 remains

    // Captured from here on, so the count of 3 covers just the bad indexes: far past the end,
    // negative, and 1, which is one past the end of a list of one.
    ReportCapture reports;
    gd.RemoveActiveSkill(5);
    gd.RemoveActiveSkill(-1);
    gd.RemoveWorldbossActiveSkill(1);
    EXPECT_EQ(gd.runningSkills.size(), 1u);
    EXPECT_EQ(reports.messages().size(), 3u);
}

TEST_F(SkillsTest, RemovingEverySkillEndsThemAll) {
    Load(12, 50.0f);
    gd.AddActiveSkill(knight);
    // A temporary entry from the same design as the Knight's own skill, so the list holds an owned
    // and an unowned entry of one design side by side.
    gd.AddActiveSkill(1, 2);
    gd.AddActiveSkill(kTemporaryIndex, 2);
    gd.CheckSkillMonsterKill();
    gd.CheckSkillMonsterKill();
    // The list shrinks while it is being emptied, so an implementation that steps forward by index
    // could skip entries. Three entries make that visible.
    gd.RemoveAllActiveSkill();
    EXPECT_TRUE(gd.runningSkills.empty());
    EXPECT_EQ(gd.updateUserData.killStacks, 0);
    EXPECT_FALSE(knight->isSkillRunning);
    EXPECT_EQ(knight->killStackDpsPercent, 0);
    EXPECT_EQ(Raw(gd.statData.totalDps), Raw(Number(10)));
    EXPECT_EQ(gd.getFairySkill(), nullptr);
}

// ---------------------------------------------------------------------------
// Cool-down clock

TEST_F(SkillsTest, CoolDownsMoveOntoTheClientClock) {
    // The account clock reads 5000, so 60 seconds are left, and the same 60 must be left on the
    // client clock: 1000060. An end time equal to or before 5000 has already passed and is kept as
    // it is.
    fixture::AddHero(gd, kKnight, 5001, 1)->skill_end_time = 5060;
    fixture::AddHero(gd, kArcher, 5002, 2)->skill_end_time = 4000;
    fixture::AddHero(gd, kSlime, 5003, 1)->skill_end_time = 5000;
    gd.InitData();
    EXPECT_EQ(gd.getRCharacterData(kKnight)->skill_end_time, kNow + 60);
    EXPECT_EQ(gd.getRCharacterData(kArcher)->skill_end_time, 4000);
    EXPECT_EQ(gd.getRCharacterData(kSlime)->skill_end_time, 5000);

    // The reset covers finished cool-downs too, so the old 4000 and 5000 also become 0.
    gd.ResetSkillCool();
    for (const auto& entry : gd.resourceData.characters) {
        EXPECT_EQ(entry.second->skill_end_time, 0);
    }
}

TEST(SkillsClock, NoAccountMovesNothing) {
    FakeAppHooks hooks(kNow);
    GameData gd;
    fixture::BuildDesignData(gd);
    fixture::AddHero(gd, kKnight, 5001, 1)->skill_end_time = 5060;
    // Called directly, because without an account there is no clock to measure the remaining time
    // against and the stored end must stay as loaded.
    gd.InitSkillTime();
    EXPECT_EQ(gd.getRCharacterData(kKnight)->skill_end_time, 5060);
}

// ---------------------------------------------------------------------------
// The raid

TEST_F(SkillsTest, RaidDamageSkillHoldsThroughRecomputations) {
    fixture::AddMastery(gd, 101, 6001, 1);  // kind 1
    gd.shareData.worldbossMasteryGrades[0]->grade1 = 900.0f;
    Load(2, 50.0f);
    // The raid has its own party, so the Knight's battle slot does not bring it in and the test
    // seats it by hand.
    gd.worldbossParty[1] = knight;
    gd.CalStatWorldboss();
    EXPECT_EQ(Raw(gd.worldbossStatData.totalDps), Raw(Number(10)));

    WorldbossStatData stats;
    gd.AddWorldbossActiveSkill(knight, gd.worldbossParty, stats);
    // Raid bonuses are kept on the hero's raidStats, which lets battle and raid figures for one
    // hero differ.
    EXPECT_EQ(knight->raidStats->skillDpsPercent, 50);
    EXPECT_EQ(knight->skillDpsPercent, 0);  // the battle figure is not touched
    EXPECT_EQ(Raw(stats.totalDps), Raw(Number(15)));
    // The raid form fills the caller's object and also the raid statistics held by GameData, so
    // both must show 10 x 1.5 = 15.
    EXPECT_EQ(Raw(gd.worldbossStatData.totalDps), Raw(Number(15)));
    gd.CalStatWorldboss();
    EXPECT_EQ(Raw(gd.worldbossStatData.totalDps), Raw(Number(15)));

    gd.RemoveWorldbossActiveSkill(0);
    EXPECT_EQ(knight->raidStats->skillDpsPercent, 0);
    EXPECT_FALSE(knight->isSkillRunning);
    EXPECT_EQ(Raw(gd.worldbossStatData.totalDps), Raw(Number(10)));
}

TEST_F(SkillsTest, RaidSkillBonusesReachTheRaidStats) {
    Load(3, 10.0f, 3);
    gd.worldbossParty[1] = knight;
    gd.AddWorldbossActiveSkill(knight);
    // The short raid form starts the cool-down just as the battle form does.
    EXPECT_EQ(knight->skill_end_time, kNow + 60);
    EXPECT_EQ(gd.worldbossStatData.skillCriticalChance, 15);
    EXPECT_FLOAT_EQ(gd.worldbossStatData.criticalChance, 17.0f);

    gd.AddWorldbossActiveSkill(kTemporaryIndex, 2);  // kind 3, value 10
    // Base 2, the Knight's 15 and the temporary 10.
    EXPECT_FLOAT_EQ(gd.worldbossStatData.criticalChance, 27.0f);
    // The later entry goes first, so position 0 still belongs to the Knight for the next call.
    gd.RemoveWorldbossActiveSkill(1);
    gd.RemoveWorldbossActiveSkill(0);
    EXPECT_TRUE(gd.runningSkills.empty());
    EXPECT_FLOAT_EQ(gd.worldbossStatData.criticalChance, 2.0f);
}

}  // namespace
