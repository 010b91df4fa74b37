// Heroes and weapons progression: stones and evolution, mastery learning,
// the wake-up, the records the server answers set, equipment and the sort
// orders of the hero and weapon lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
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
using fixture::kClub;
using fixture::kKnight;
using fixture::kSlime;
using fixture::kSword;
using fixture::Raw;

// These tests build a GameData from fixture design data, then push server-style changes through
// its setters and check what it derives: evolution flags and alarms, mastery and wake-up flags,
// damage, passives and the links between heroes and weapons. The order is fixed: design data,
// account, added records, then InitData, after which each setter has to keep the derived values up
// to date itself. This base fixture stops before InitData, so a test can shape the records first,
// while the loaded fixture runs it on a small roster. The last tests sort that roster with
// GameData's static comparison functions.
class HeroesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::BuildDesignData(gd);
        account = &fixture::MakeAccount(gd);
    }

    Resource::Character* Hero(int index) { return gd.getRCharacterData(index); }
    Resource::Weapon* Weapon(int index) { return gd.getRWeaponData(index); }

    // Members are built in declaration order and destroyed in reverse, so the hooks exist before
    // the GameData and outlive it. Keep them above it.
    FakeAppHooks hooks{1000000};
    GameData gd;
    Resource::Account* account = nullptr;
};

// The Knight (grade 2, Sword) and the Archer (grade 3) owned, the Bow owned
// and free, the Slime and the Club not owned.
class LoadedHeroesTest : public HeroesTest {
protected:
    // The records are added on top of the base design data and account, and InitData runs last
    // because it links them and computes the derived values. Afterwards the Slime and the Club
    // have records too, though neither was added here.
    void SetUp() override {
        HeroesTest::SetUp();
        fixture::AddHero(gd, kKnight, 5001, 2);
        fixture::AddHero(gd, kArcher, 5002, 3);
        fixture::AddWeapon(gd, kSword, 7001, 1, kKnight);
        fixture::AddWeapon(gd, kBow, 7002, 2);
        fixture::AddCharacterStone(gd, kKnight, 12);
        fixture::AddCharacterStone(gd, kArcher, 30);
        // Stones are counted apart from ownership: the Slime has 5 although the player does not
        // own it.
        fixture::AddCharacterStone(gd, kSlime, 5);
        fixture::AddWeaponStone(gd, kSword, 5);
        fixture::AddWeaponStone(gd, kBow, 1);
        gd.InitData();
    }
};

// ---------------------------------------------------------------------------
// Stones and evolution

TEST_F(HeroesTest, StoneCountsComeFromTheEvolutionTable) {
    // evolution_stone: 10, 20, 40, 80, 160 for grades 1 to 5
    const int evol[][2] = {{0, 10}, {1, 20}, {2, 40}, {4, 160}, {5, 0}, {-3, 0}};
    // The cost is that of leaving the given grade, so it comes from the row of the next one: grade
    // 2 reads the third row, 40. Grade 5 has no next row and a negative grade has none at all;
    // both give 0.
    for (const auto& row : evol) {
        EXPECT_EQ(gd.getEvolNum(row[0]), row[1]) << "grade " << row[0];
    }
    // Opening a hero at a grade costs the sum of the rows up to it: grade 2 is 10 + 20 = 30 and
    // grade 5 is 10 + 20 + 40 + 80 + 160 = 310. A grade past the table, such as 7, stays at the
    // full sum.
    const int open[][2] = {{0, 0}, {1, 10}, {2, 30}, {5, 310}, {7, 310}};
    for (const auto& row : open) {
        EXPECT_EQ(gd.CalOpenStoneNum(row[0]), row[1]) << "grade " << row[0];
    }
    EXPECT_EQ(gd.getMonsterExchangeCoin(3), 300);
    // A grade outside the table is worth 0 rather than the nearest row.
    EXPECT_EQ(gd.getMonsterExchangeCoin(9), 0);
    EXPECT_EQ(gd.getCardBreakNum(2), 4);
    EXPECT_EQ(gd.getCardBreakNum(0), 0);
}

// An owned record is measured against the cost of its next grade, one not owned against the summed
// cost of opening it at its grade. Heroes and weapons follow the same rule, so every case runs on
// both.
TEST_F(LoadedHeroesTest, EvolvableWhenTheStonesReachTheNextGrade) {
    struct Case {
        bool owned;
        int grade, stones;
        bool expected;
    };
    // Each limit is tried one stone short and exactly met: 19 and 20 for an owned grade 1, 29 and
    // 30 for an unowned grade 2. An owned grade 5 costs 0, which must read as "no further grade"
    // and not as free, so even 10000 stones do not help.
    const Case cases[] = {
        {true, 1, 19, false}, {true, 1, 20, true},     {true, 4, 159, false},
        {true, 4, 160, true}, {true, 5, 10000, false}, {false, 2, 29, false},
        {false, 2, 30, true}, {false, 5, 310, true},
    };
    Resource::Character* hero = Hero(kArcher);
    Resource::Weapon* weapon = Weapon(kBow);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.grade) + " with " + std::to_string(c.stones));
        // The check raises the alarm but does not lower it, so without this reset the true of the
        // second case would still stand in the third, which expects false.
        gd.alarms[UI_ALARM_CHARACTER_EVOL] = false;
        gd.alarms[UI_ALARM_WEAPON_EVOL] = false;
        hero->owned = c.owned;
        hero->grade = c.grade;
        // The count is written straight into the linked stone record, past the setter, so nothing
        // is recomputed until CheckEvolAble is called.
        hero->stoneRecord->num = c.stones;
        gd.CheckEvolAble(hero);
        EXPECT_EQ(hero->isEvolAble, c.expected);
        EXPECT_EQ(gd.getUIAlarm(UI_ALARM_CHARACTER_EVOL), c.expected);
        // The overload taking a record picks the cost by ownership, and must agree with the two
        // overloads that take a plain grade.
        EXPECT_EQ(hero->owned ? gd.getEvolNum(hero->grade) : gd.CalOpenStoneNum(hero->grade),
                  gd.getEvolNum(hero));

        weapon->owned = c.owned;
        weapon->grade = c.grade;
        weapon->stoneRecord->num = c.stones;
        gd.CheckEvolAble(weapon);
        EXPECT_EQ(weapon->isEvolAble, c.expected);
        EXPECT_EQ(gd.getUIAlarm(UI_ALARM_WEAPON_EVOL), c.expected);
    }
}

// The flag on a hero follows its stones both ways, but the alarm is shared by all heroes, so one
// hero dropping below its cost cannot tell whether another still needs it. Only the rebuild, which
// looks at the whole list, may clear it.
TEST_F(LoadedHeroesTest, OnlyTheListRebuildClearsTheEvolutionAlarm) {
    Resource::Character* archer = Hero(kArcher);  // grade 3: 80 stones
    gd.SetCharacterStoneData(kArcher, 80);
    EXPECT_TRUE(archer->isEvolAble);
    EXPECT_TRUE(gd.getUIAlarm(UI_ALARM_CHARACTER_EVOL));
    gd.SetCharacterStoneData(kArcher, 0);
    EXPECT_FALSE(archer->isEvolAble);
    EXPECT_TRUE(gd.getUIAlarm(UI_ALARM_CHARACTER_EVOL));
    gd.ResetCharacter();
    EXPECT_FALSE(gd.getUIAlarm(UI_ALARM_CHARACTER_EVOL));
}

TEST_F(LoadedHeroesTest, StoneSettersAndAdders) {
    gd.AddCharacterStone(kKnight, 28);  // 12 + 28 = 40, grade 2 needs 40
    EXPECT_EQ(gd.getRCharacterStoneData(kKnight)->num, 40);
    EXPECT_TRUE(Hero(kKnight)->isEvolAble);
    // The count is already 40, so a plain int addition would overflow. The sum stops at INT_MAX
    // instead.
    gd.AddCharacterStone(kKnight, INT_MAX);
    EXPECT_EQ(gd.getRCharacterStoneData(kKnight)->num, INT_MAX);

    gd.SetWeaponStoneData(kBow, 40);  // grade 2 needs 40
    EXPECT_TRUE(Weapon(kBow)->isEvolAble);
    EXPECT_TRUE(gd.getUIAlarm(UI_ALARM_WEAPON_EVOL));
    // A negative amount spends stones: 40 - 39 = 1, below the 40 needed, so the flag falls again
    // in the same call.
    gd.AddWeaponStone(kBow, -39);
    EXPECT_EQ(gd.getRWeaponStoneData(kBow)->num, 1);
    EXPECT_FALSE(Weapon(kBow)->isEvolAble);

    // Capturing starts here, so the count below covers just the four calls with an index the
    // design lacks.
    ReportCapture reports;
    gd.SetCharacterStoneData(99, 5);
    gd.SetWeaponStoneData(99, 5);
    gd.AddCharacterStone(99, 5);
    gd.AddWeaponStone(99, 5);
    EXPECT_EQ(gd.getRCharacterStoneData(99), nullptr);
    EXPECT_EQ(gd.getRWeaponStoneData(99), nullptr);
    // Four calls leave two messages, and the lookups after them show that no stone record was made
    // for the unknown index.
    EXPECT_EQ(reports.messages().size(), 2u);
    EXPECT_TRUE(reports.Contains("CharacterStone(99)"));
}

// ---------------------------------------------------------------------------
// Masteries and the wake-up

TEST(HeroesMastery, MasteriesOpenAsTheFirstMasteryGrows) {
    // A mastery is open when it already has levels or when the first mastery has reached its
    // threshold. The last two cases show the first half of the rule: 103 at level 3 is open while
    // 101 stays shut, and the reverse.
    struct Case {
        int lv102, lv101, lv103;
        bool learn102, learn101, learn103;
    };
    // The Knight's first mastery in design order is 102 (learning 0); 101
    // opens at 10 and 103 at 25. Their keys are in another order.
    const Case cases[] = {
        {0, 0, 0, true, false, false}, {9, 0, 0, true, false, false}, {10, 0, 0, true, true, false},
        {25, 0, 0, true, true, true},  {0, 0, 3, true, false, true},  {0, 1, 0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("first mastery at " + std::to_string(c.lv102));
        // Every case starts from a new GameData, since the flags under test are the ones InitData
        // works out from the added levels.
        FakeAppHooks hooks(1000000);
        GameData gd;
        fixture::BuildDesignData(gd);
        fixture::MakeAccount(gd);
        fixture::AddHero(gd, kKnight, 5001, 1);
        fixture::AddMastery(gd, 102, 6001, c.lv102);
        fixture::AddMastery(gd, 101, 6002, c.lv101);
        fixture::AddMastery(gd, 103, 6003, c.lv103);
        gd.InitData();
        EXPECT_EQ(gd.getRMasteryData(102)->isLearnAble, c.learn102);
        EXPECT_EQ(gd.getRMasteryData(101)->isLearnAble, c.learn101);
        EXPECT_EQ(gd.getRMasteryData(103)->isLearnAble, c.learn103);

        // Checked again on the sorted list, the answer is the same.
        for (Resource::Mastery* m : gd.getRCharacterData(kKnight)->masteries) {
            // The threshold depends on which mastery comes first, so a check made before the list
            // was sorted could differ from one made after. Repeating it here proves the stored
            // flag did not rest on a half-built order.
            const bool before = m->isLearnAble;
            gd.CheckMasteryLeaningAble(m);
            EXPECT_EQ(m->isLearnAble, before) << m->share_mastery_index;
        }
    }
}

TEST(HeroesMastery, WakeUpOpensAtTheWakeUpLevel) {
    struct Case {
        int wakeup, lv102;
        bool expected;
    };
    // The limit is level 100 on the first mastery, 102 for the Knight: 99 is too low, 100 is
    // enough. A hero already woken counts as able even at level 0.
    const Case cases[] = {{0, 99, false}, {0, 100, true}, {1, 0, true}, {0, 250, true}};
    for (const Case& c : cases) {
        FakeAppHooks hooks(1000000);
        GameData gd;
        fixture::BuildDesignData(gd);
        fixture::MakeAccount(gd);
        // AddHero returns the new record, and wakeup has to be set on it before InitData derives
        // the flag.
        fixture::AddHero(gd, kKnight, 5001, 1)->wakeup = c.wakeup;
        fixture::AddMastery(gd, 102, 6001, c.lv102);
        gd.InitData();
        EXPECT_EQ(gd.getRCharacterData(kKnight)->isWakeupAble, c.expected)
            << c.wakeup << " " << c.lv102;
    }
}

TEST_F(HeroesTest, AHeroWithoutMasteriesCannotWakeUp) {
    // The design row has to go before InitData, which would otherwise give the Slime this mastery.
    // With an empty list there is no first mastery to read a level from, and the answer must be
    // false.
    gd.shareData.masteries.erase(301);
    fixture::AddHero(gd, kSlime, 5003, 1);
    gd.InitData();
    EXPECT_TRUE(Hero(kSlime)->masteries.empty());
    EXPECT_FALSE(Hero(kSlime)->isWakeupAble);
    // Both checks accept null. There is nothing to compare afterwards, so the test passes by
    // returning from the calls.
    gd.CheckWakeupLearnAble(nullptr);
    gd.CheckMasteryLeaningAble(nullptr);
}

// ---------------------------------------------------------------------------
// Records from server answers

TEST_F(LoadedHeroesTest, SetCharacterDataOwnsAPlaceholderAndMarksItNew) {
    Resource::Character* slime = Hero(kSlime);
    ASSERT_FALSE(slime->owned);
    // The arguments are the server's index, the design index, grade, place, position, skill end
    // time and wake-up state, as the expectations below read them back.
    gd.SetCharacterData(5003, kSlime, 2, Resource::CHARACTER_PLACE_MINE, 12, 777, 1);
    EXPECT_TRUE(slime->owned);
    EXPECT_TRUE(slime->isNew);
    EXPECT_TRUE(gd.GetUINew(UI_NEW_CHARACTER));
    EXPECT_EQ(slime->index, 5003);
    EXPECT_EQ(slime->grade, 2);
    EXPECT_EQ(slime->place, Resource::CHARACTER_PLACE_MINE);
    EXPECT_EQ(slime->pos, 12);
    EXPECT_EQ(slime->skill_end_time, 777);
    EXPECT_EQ(slime->wakeup, 1);
    // The product is 7.5 and the expected value is 7, so the fraction is dropped.
    EXPECT_EQ(Raw(slime->dps), Raw(Number(7)));  // 5 x 1.0 x (1 + 0.5)
    // The Slime has no mastery levels here; the wake-up state of 1 sent by the server is enough.
    EXPECT_TRUE(slime->isWakeupAble);

    // The mark is cleared first so that the next call can show that updating an owned hero does
    // not set it again.
    gd.ClearUINew(UI_NEW_CHARACTER);
    gd.SetCharacterData(5001, kKnight, 3, 0, 0, 0, 0);
    EXPECT_FALSE(gd.GetUINew(UI_NEW_CHARACTER));
    EXPECT_FALSE(Hero(kKnight)->isNew);
    EXPECT_EQ(Hero(kKnight)->grade, 3);
}

TEST_F(LoadedHeroesTest, SetCharacterDataOfAnUnknownHeroIsSkipped) {
    ReportCapture reports;
    // The size is kept to show that an unknown index adds no entry, not even an empty one. The two
    // setters below leave one message each.
    const size_t heroes = gd.resourceData.characters.size();
    gd.SetCharacterData(1, 99, 1, 0, 0, 0, 0);
    gd.SetCharacterGradeData(99, 2);
    EXPECT_EQ(gd.resourceData.characters.size(), heroes);
    EXPECT_EQ(gd.getRCharacterData(99), nullptr);
    EXPECT_EQ(reports.messages().size(), 2u);
    EXPECT_TRUE(reports.Contains("Character(99)"));
}

// Before InitData the setter finds no record for the Knight and makes one. It is owned but not
// marked new, so loading the player's existing heroes does not light the "new" marker.
TEST_F(HeroesTest, SetCharacterDataBeforeLinkingMakesAnOwnedRecord) {
    gd.SetCharacterData(5001, kKnight, 2, 1, 1, 0, 0);
    Resource::Character* knight = Hero(kKnight);
    ASSERT_NE(knight, nullptr);
    EXPECT_TRUE(knight->owned);
    EXPECT_FALSE(knight->isNew);
    EXPECT_FALSE(gd.GetUINew(UI_NEW_CHARACTER));
    // The pointer taken above is used again after this call, so InitData has to link the existing
    // record in place and not replace it.
    gd.InitData();
    EXPECT_EQ(Raw(knight->dps), Raw(Number(15)));
}

TEST_F(LoadedHeroesTest, AGradeChangeRecomputesTheHeroAndItsSkill) {
    Resource::Character* knight = Hero(kKnight);
    EXPECT_EQ(Raw(knight->dps), Raw(Number(15)));  // 10 x 1.5
    // The skill starts at 10 and gains 2.5 for each grade above the first, so grade 2 gives 12.5.
    EXPECT_FLOAT_EQ(knight->activeSkill->value, 12.5f);
    gd.SetCharacterGradeData(kKnight, 3);
    EXPECT_EQ(knight->grade, 3);
    // The grade factor rises by 0.5 a grade, from 1.5 to 2.0, so 10 x 2.0 = 20. The setter has to
    // refresh both the hero and its skill.
    EXPECT_EQ(Raw(knight->dps), Raw(Number(20)));
    EXPECT_FLOAT_EQ(knight->activeSkill->value, 15.0f);  // 10 + 2 x 2.5
}

TEST_F(LoadedHeroesTest, SetWeaponDataKeepsOneWeaponPerHero) {
    struct Case {
        const char* name;
        // The equip value is the design index of the wearer as the server sends it: 0 for a free
        // weapon, and 99 for a hero that does not exist.
        int weapon, equip;
        int knightWears, archerWears;  // 0: none
        int swordOn, bowOn;            // equip_character afterwards
    };
    // From the Sword on the Knight and the Bow free.
    const Case cases[] = {
        {"the Bow onto the Knight frees the Sword", kBow, kKnight, kBow, 0, 0, kKnight},
        {"the Sword to the Archer leaves the Knight bare", kSword, kArcher, 0, kSword, kArcher, 0},
        {"the Sword taken off", kSword, 0, 0, 0, 0, 0},
        {"the Sword kept on the Knight", kSword, kKnight, kSword, 0, kKnight, 0},
        {"a wearer the game lacks", kSword, 99, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the starting equipment.
        gd.SetWeaponData(7002, kBow, 0, 2);
        // The setter under test also does the resetting, so each case starts with the Sword on the
        // Knight and the Bow free, whatever the case before it left behind.
        gd.SetWeaponData(7001, kSword, kKnight, 1);
        ReportCapture reports;
        // The server index is 7000 plus the design index, which matches the ids given in the
        // fixture.
        gd.SetWeaponData(7000 + c.weapon, c.weapon, c.equip, 1);
        const Resource::Weapon* knightWears = Hero(kKnight)->weapon;
        const Resource::Weapon* archerWears = Hero(kArcher)->weapon;
        EXPECT_EQ(knightWears ? knightWears->share_weapon_index : 0, c.knightWears);
        EXPECT_EQ(archerWears ? archerWears->share_weapon_index : 0, c.archerWears);
        EXPECT_EQ(Weapon(kSword)->equip_character, c.swordOn);
        EXPECT_EQ(Weapon(kBow)->equip_character, c.bowOn);
        for (int index : {kSword, kBow}) {
            const Resource::Weapon* w = Weapon(index);
            // The link is held three times: the weapon's pointer to its hero, the hero's pointer
            // to its weapon, and the wearer's index. A change that updates only some of them fails
            // here for either weapon.
            EXPECT_EQ(w->equippedHero ? w->equippedHero->share_character_index : 0,
                      w->equip_character);
            if (w->equippedHero != nullptr) {
                EXPECT_EQ(w->equippedHero->weapon, w);
            }
        }
        // Only the case with hero 99 may report. The weapon then ends up free with index 0 and
        // does not keep the 99.
        EXPECT_EQ(reports.Contains("unknown hero(99)"), c.equip == 99);
    }
}

TEST_F(LoadedHeroesTest, SetWeaponDataOwnsAPlaceholderAndMarksItNew) {
    Resource::Weapon* club = Weapon(kClub);
    ASSERT_FALSE(club->owned);
    gd.SetWeaponData(7003, kClub, kArcher, 3);
    EXPECT_TRUE(club->owned);
    EXPECT_TRUE(club->isNew);
    EXPECT_TRUE(gd.GetUINew(UI_NEW_WEAPON));
    EXPECT_EQ(club->index, 7003);
    EXPECT_EQ(club->grade, 3);
    EXPECT_EQ(Hero(kArcher)->weapon, club);

    // With the mark cleared, raising the owned Bow from grade 2 to 3 must leave it off: only
    // gaining a weapon counts as new, not a change to one.
    gd.ClearUINew(UI_NEW_WEAPON);
    gd.SetWeaponData(7002, kBow, 0, 3);
    EXPECT_FALSE(gd.GetUINew(UI_NEW_WEAPON));

    ReportCapture reports;
    gd.SetWeaponData(1, 99, 0, 1);
    EXPECT_EQ(Weapon(99), nullptr);
    EXPECT_TRUE(reports.Contains("Weapon(99)"));
}

TEST_F(LoadedHeroesTest, SetMasteryDataStoresTheLevelAndRecomputes) {
    gd.SetMasteryData(6001, 102, 30);
    Resource::Mastery* mastery = gd.getRMasteryData(102);
    EXPECT_EQ(mastery->index, 6001);
    EXPECT_EQ(mastery->lv, 30);
    // This mastery adds 10 a level, so level 30 gives 300, and the setter carries that on into the
    // hero's damage.
    EXPECT_EQ(Raw(mastery->value), Raw(Number(300)));
    EXPECT_TRUE(mastery->isLearnAble);
    EXPECT_EQ(Raw(Hero(kKnight)->dps), Raw(Number(465)));  // (300 + 10) x 1.5

    // Going back to level 0 must remove the whole bonus. The damage returns to 10 x 1.5 = 15,
    // which shows it is computed afresh and not added up call by call.
    gd.SetMasteryData(0, 102, 0);
    EXPECT_EQ(Raw(mastery->value), Raw(Number(0)));
    EXPECT_EQ(Raw(Hero(kKnight)->dps), Raw(Number(15)));
}

TEST_F(LoadedHeroesTest, SetMasteryDataMakesAMissingRecordAndSortsItIn) {
    // The design row is added after InitData has run, so mastery 150 has no record yet and the
    // setter has to create it.
    fixture::AddMasteryDesign(gd, 150, kKnight, 0, 50, 0);
    gd.SetMasteryData(8001, 150, 4);
    Resource::Mastery* mastery = gd.getRMasteryData(150);
    ASSERT_NE(mastery, nullptr);
    EXPECT_EQ(mastery->owner, Hero(kKnight));
    EXPECT_EQ(Hero(kKnight)->masteries.front(), mastery);  // order 0 comes first
    // 50 a level x 4 levels.
    EXPECT_EQ(Raw(mastery->value), Raw(Number(200)));
    EXPECT_EQ(Raw(Hero(kKnight)->dps), Raw(Number(315)));  // (200 + 10) x 1.5

    ReportCapture reports;
    gd.SetMasteryData(1, 999, 3);
    // A mastery without a design row gets no record, unlike 150 above, which has one.
    EXPECT_EQ(gd.getRMasteryData(999), nullptr);
    EXPECT_TRUE(reports.Contains("Mastery(999)"));
}

// ---------------------------------------------------------------------------
// Equipment

TEST_F(LoadedHeroesTest, EquippingAFreeWeaponFreesTheOldOne) {
    fixture::ScopedAnalytics analytics;
    // One call has to undo the old pair and set up the new one, on both weapons and on the hero.
    gd.ChangeWeapon(Weapon(kBow), Hero(kKnight));
    EXPECT_EQ(Hero(kKnight)->weapon, Weapon(kBow));
    EXPECT_EQ(Weapon(kBow)->equippedHero, Hero(kKnight));
    EXPECT_EQ(Weapon(kBow)->equip_character, kKnight);
    EXPECT_EQ(Weapon(kSword)->equippedHero, nullptr);
    EXPECT_EQ(Weapon(kSword)->equip_character, 0);
    ASSERT_EQ(analytics.events().size(), 1u);
    EXPECT_EQ(analytics.events()[0].type, 10);
    EXPECT_EQ(analytics.events()[0].a, "EQUIP");
    EXPECT_EQ(analytics.events()[0].b, "Bow");
    // The Bow's passive (kind 5, 2.5 + 0.5 for grade 2) replaces the Sword's.
    EXPECT_EQ(Hero(kKnight)->goldPercent, 0);
    EXPECT_FLOAT_EQ(Hero(kKnight)->criticalChance, 3.0f);
}

TEST_F(LoadedHeroesTest, AWornWeaponIsTakenOff) {
    EXPECT_EQ(Hero(kKnight)->goldPercent, 10);
    fixture::ScopedAnalytics analytics;
    // Naming the weapon the hero already wears works as a toggle and takes it off. The Sword's 10
    // percent gold goes with it, and no analytics event is sent, since only putting a weapon on
    // sends one.
    gd.ChangeWeapon(Weapon(kSword), Hero(kKnight));
    EXPECT_EQ(Hero(kKnight)->weapon, nullptr);
    EXPECT_EQ(Weapon(kSword)->equippedHero, nullptr);
    EXPECT_EQ(Weapon(kSword)->equip_character, 0);
    EXPECT_EQ(Hero(kKnight)->goldPercent, 0);
    EXPECT_TRUE(analytics.events().empty());
}

TEST_F(LoadedHeroesTest, TakingOffAWeaponNamedWithAnotherHeroRecomputesItsWearer) {
    // A worn weapon is taken off whichever hero is named; it does not move to the Archer.
    // SetWeaponData differs here, as it does move the Sword across.
    gd.ChangeWeapon(Weapon(kSword), Hero(kArcher));
    EXPECT_EQ(Hero(kKnight)->weapon, nullptr);
    EXPECT_EQ(Hero(kArcher)->weapon, nullptr);
    // The passive has to leave the real wearer, so the recompute must go to the Knight and not to
    // the hero passed in.
    EXPECT_EQ(Hero(kKnight)->goldPercent, 0);

    gd.ChangeWeapon(Weapon(kBow), Hero(kArcher));
    // Null is accepted as the hero while the weapon is worn, because taking it off needs only the
    // weapon's own link.
    gd.ChangeWeapon(Weapon(kBow), nullptr);
    EXPECT_EQ(Hero(kArcher)->weapon, nullptr);
    EXPECT_EQ(Weapon(kBow)->equip_character, 0);
}

TEST_F(LoadedHeroesTest, ChangeWeaponWithoutAWeaponOrAHeroChangesNothing) {
    ReportCapture reports;
    // The Bow is free here, so there is nothing to take off and no hero to put it on. The call
    // reports and changes nothing.
    gd.ChangeWeapon(Weapon(kBow), nullptr);
    EXPECT_EQ(Weapon(kBow)->equippedHero, nullptr);
    gd.ChangeWeapon(nullptr, Hero(kKnight));
    EXPECT_EQ(Hero(kKnight)->weapon, Weapon(kSword));
    EXPECT_EQ(reports.messages().size(), 2u);
}

TEST_F(LoadedHeroesTest, NotEquippedWeaponsAreOwnedAndWornByNoHero) {
    EXPECT_TRUE(gd.IsNotEquipWeapon());  // the Bow
    // Now the Knight wears the Sword and the Archer the Bow, so no owned weapon is left over.
    gd.ChangeWeapon(Weapon(kBow), Hero(kArcher));
    EXPECT_FALSE(gd.IsNotEquipWeapon());  // the Club is free but not owned
}

// ---------------------------------------------------------------------------
// Sort orders

std::vector<int> SortedHeroes(GameData& gd, bool (*compare)(const Resource::Character*,
                                                            const Resource::Character*)) {
    // The starting order matches none of the expected results, so a comparison that always answers
    // false cannot pass by leaving the list alone.
    std::vector<Resource::Character*> list = {
        gd.getRCharacterData(kSlime), gd.getRCharacterData(kKnight), gd.getRCharacterData(kArcher)};
    std::sort(list.begin(), list.end(), compare);
    std::vector<int> indexes;
    for (const Resource::Character* hero : list) {
        indexes.push_back(hero->share_character_index);
    }
    return indexes;
}

// The weapon counterpart of the helper above, again starting from an order that no test expects.
std::vector<int> SortedWeapons(GameData& gd,
                               bool (*compare)(const Resource::Weapon*, const Resource::Weapon*)) {
    std::vector<Resource::Weapon*> list = {gd.getRWeaponData(kClub), gd.getRWeaponData(kSword),
                                           gd.getRWeaponData(kBow)};
    std::sort(list.begin(), list.end(), compare);
    std::vector<int> indexes;
    for (const Resource::Weapon* weapon : list) {
        indexes.push_back(weapon->share_weapon_index);
    }
    return indexes;
}

TEST_F(LoadedHeroesTest, HeroAndWeaponSortOrders) {
    using V = std::vector<int>;
    // Owned: the Knight (grade 2, dps 15, 12 stones) and the Archer (grade
    // 3, dps 50, 30 stones); the Slime is not owned.
    EXPECT_EQ(SortedHeroes(gd, GameData::CompareCharacterOrderR), (V{kKnight, kArcher, kSlime}));
    // Ownership is compared first, which keeps the Slime last under every order. Damage, grade and
    // stones then run from high to low and names from low to high.
    EXPECT_EQ(SortedHeroes(gd, GameData::CompareDPS_C), (V{kArcher, kKnight, kSlime}));
    EXPECT_EQ(SortedHeroes(gd, GameData::CompareGrade_C), (V{kArcher, kKnight, kSlime}));
    EXPECT_EQ(SortedHeroes(gd, GameData::CompareName_C), (V{kArcher, kKnight, kSlime}));
    EXPECT_EQ(SortedHeroes(gd, GameData::CompareStone_C), (V{kArcher, kKnight, kSlime}));
    // Owned: the Sword (grade 1, worn, 5 stones) and the Bow (grade 2, free,
    // 1 stone); the Club is not owned.
    EXPECT_EQ(SortedWeapons(gd, GameData::CompareWeaponOrderR), (V{kSword, kBow, kClub}));
    // Among owned weapons a free one comes before a worn one, so the Bow leads; by stones the
    // Sword leads with 5 against 1.
    EXPECT_EQ(SortedWeapons(gd, GameData::CompareNotEquip_W), (V{kBow, kSword, kClub}));
    EXPECT_EQ(SortedWeapons(gd, GameData::CompareGrade_W), (V{kBow, kSword, kClub}));
    EXPECT_EQ(SortedWeapons(gd, GameData::CompareName_W), (V{kBow, kSword, kClub}));
    EXPECT_EQ(SortedWeapons(gd, GameData::CompareStone_W), (V{kSword, kBow, kClub}));

    // Among records not owned the design values decide.
    Hero(kKnight)->owned = false;
    // The flags are changed directly, without a rebuild, so the comparisons have to read ownership
    // at the moment they are called.
    Hero(kArcher)->owned = false;
    Hero(kSlime)->owned = false;
    EXPECT_EQ(SortedHeroes(gd, GameData::CompareDPS_C), (V{kArcher, kKnight, kSlime}));
    EXPECT_EQ(SortedHeroes(gd, GameData::CompareGrade_C).front(), kArcher);
    Weapon(kSword)->owned = false;
    Weapon(kBow)->owned = false;
    EXPECT_EQ(SortedWeapons(gd, GameData::CompareNotEquip_W), (V{kClub, kBow, kSword}));
    EXPECT_EQ(SortedWeapons(gd, GameData::CompareGrade_W).front(), kClub);
}

TEST_F(LoadedHeroesTest, EqualNamesKeepAStrictOrder) {
    gd.shareData.characters[kKnight]->name = "Twin";
    gd.shareData.characters[kArcher]->name = "Twin";
    // std::sort needs a strict weak ordering: equal elements must answer false both ways round,
    // and an element must never come before itself. A comparison that answered true on a tie would
    // make the sort's behaviour undefined.
    EXPECT_FALSE(GameData::CompareName_C(Hero(kKnight), Hero(kArcher)));
    EXPECT_FALSE(GameData::CompareName_C(Hero(kArcher), Hero(kKnight)));
    EXPECT_FALSE(GameData::CompareName_C(Hero(kKnight), Hero(kKnight)));
    // Byte order: upper case before lower case.
    gd.shareData.characters[kArcher]->name = "twin";
    // "Twin" comes before "twin" because 'T' has a lower byte value than 't'. A comparison
    // ignoring case would call them equal and answer false.
    EXPECT_TRUE(GameData::CompareName_C(Hero(kKnight), Hero(kArcher)));
}

TEST_F(LoadedHeroesTest, ComparingAMissingRecordAnswersFalse) {
    ReportCapture reports;
    // Null is tried on either side. The two functions ending in OrderR must also leave a message;
    // for the two checked last only the false answer is required.
    EXPECT_FALSE(GameData::CompareCharacterOrderR(nullptr, Hero(kKnight)));
    EXPECT_FALSE(GameData::CompareWeaponOrderR(Weapon(kSword), nullptr));
    EXPECT_TRUE(reports.Contains("ERROR -- CompareCharacterOrderR NULL"));
    EXPECT_TRUE(reports.Contains("ERROR -- CompareWeaponOrderR NULL"));
    EXPECT_FALSE(GameData::CompareDPS_C(nullptr, Hero(kKnight)));
    EXPECT_FALSE(GameData::CompareStone_W(Weapon(kSword), nullptr));
}

}  // namespace
