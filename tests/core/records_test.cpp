/*
 * Pins down how the record types behave on their own, before any data file is read: the values a
 * new record starts with, the number an active-skill entry yields, and who owns what when records
 * are copied or destroyed. The first two groups are tables of cases walked by a loop, so a new
 * case is one more row, and the row's text is streamed into the failure message. The ownership
 * group links small sets of records by hand, while static_asserts fix which types may be copied or
 * moved at all. The tests share no state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

#include "core/level_data.h"
#include "core/resource_records.h"
#include "core/share_records.h"

namespace {

// ---------------------------------------------------------------------------
// Defaults

struct DefaultCase {
    // Widens whatever type the member has to double, so integer, flag and float defaults fit in
    // one table. The small whole numbers expected here convert exactly, which is why the loops can
    // compare with EXPECT_EQ instead of a tolerance.
    template <typename T>
    DefaultCase(const char* what, T actual, double expected)
        : what(what), actual(static_cast<double>(actual)), expected(expected) {}

    const char* what;
    double actual;
    double expected;
};

TEST(RecordDefaults, NonZeroDefaultsOfNewRecords) {
    const Resource::Account account;
    const Resource::Character hero;
    const Resource::Mastery mastery;
    const Resource::Daily_Quest quest;

    const DefaultCase cases[] = {
        {"Account::clickPriceLevel", account.clickPriceLevel, -1},
        {"Character::owned", hero.owned, 1},
        {"Character::skillValueMulti", hero.skillValueMulti, 1.0},
        {"Character::skillTimeMulti", hero.skillTimeMulti, 1.0},
        {"Mastery::priceLevel", mastery.priceLevel, -1},
        {"Mastery::secondValue mantissa", mastery.secondValue.mantissa, 1},
        {"Mastery::secondValue unit", mastery.secondValue.unit, 0},
        {"Daily_Quest::isRewardWaiting", quest.isRewardWaiting, 1},
    };
    for (const DefaultCase& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.what;
    }
}

// The local-table reader supplies Scale 1.0 and AnchorPoint (0.5, 0.5); a
// record it never saw must keep zeros, so a design entry named only by the
// share data is visibly without art rather than silently half-configured.
TEST(RecordDefaults, ScaleAndAnchorStartAtZero) {
    const Share::Monster monster;
    const Share::AnimationObject animation;
    const Share::WorldBossBoss boss;
    const Share::Character character;

    const DefaultCase cases[] = {
        {"Monster::Scale", monster.Scale, 0.0},
        {"AnimationObject::Scale", animation.Scale, 0.0},
        {"AnimationObject::AnchorPoint.x", animation.AnchorPoint.x, 0.0},
        {"AnimationObject::AnchorPoint.y", animation.AnchorPoint.y, 0.0},
        {"WorldBossBoss::Scale", boss.Scale, 0.0},
        {"WorldBossBoss::AnchorPoint.x", boss.AnchorPoint.x, 0.0},
        {"WorldBossBoss::AnchorPoint.y", boss.AnchorPoint.y, 0.0},
        {"Character::AnchorPoint.x", character.AnchorPoint.x, 0.0},
        {"Character::AnchorPoint.y", character.AnchorPoint.y, 0.0},
    };
    for (const DefaultCase& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Active-skill value

struct SkillCase {
    const char* what;
    int entryKind;
    bool withOwner;
    float value;
    int skillPercent;
    float skillValueMulti;
    float expected;
};

TEST(ActiveSkillData, AppliedValueByEntryKind) {
    // For entry kind 1 with an owner, the percent is added to the multiplier and the sum scales
    // the value: 15 * (1.0 + 20 / 100) = 18, and 10 * (2.0 + 50 / 100) = 25, where multiplying the
    // two bonuses would give 30. The 5% row yields 105; an integer 5 / 100 would drop to 0 and
    // leave 100. Kinds 0 and 2 expect the bare value even with a hero linked.
    const SkillCase cases[] = {
        {"own skill, grade-3 hero with 20% skill bonus", 1, true, 15.0f, 20, 1.0f, 18.0f},
        {"own skill, no bonus", 1, true, 15.0f, 0, 1.0f, 15.0f},
        {"own skill, scene power boost", 1, true, 10.0f, 50, 2.0f, 25.0f},
        {"own skill, bonus below 100% is not truncated", 1, true, 100.0f, 5, 1.0f, 105.0f},
        {"own skill, owner not linked", 1, false, 15.0f, 0, 0.0f, 15.0f},
        {"temporary entry ignores any hero", 2, true, 7.5f, 80, 3.0f, 7.5f},
        {"temporary entry", 2, false, 7.5f, 0, 0.0f, 7.5f},
        {"unset entry kind", 0, true, 4.0f, 50, 2.0f, 4.0f},
    };
    for (const SkillCase& c : cases) {
        Resource::Character hero;
        hero.skillPercent = c.skillPercent;
        hero.skillValueMulti = c.skillValueMulti;

        Resource::ActiveSkill skill;
        skill.entryKind = c.entryKind;
        skill.value = c.value;
        // The hero is filled in for every row, but the skill is tied to it by this pointer alone,
        // so a null link has to fall back to the bare value.
        skill.owner = c.withOwner ? &hero : nullptr;

        EXPECT_FLOAT_EQ(skill.getSkillData(), c.expected) << c.what;
        EXPECT_FLOAT_EQ(skill.value, c.value) << c.what << " (value must not change)";
    }
}

// ---------------------------------------------------------------------------
// Copying and ownership

static_assert(std::is_copy_constructible<Share::Character>::value, "design records copy");
static_assert(std::is_copy_constructible<Share::WorldStage>::value, "design records copy");
static_assert(std::is_copy_constructible<LevelData>::value, "balance values copy");
static_assert(std::is_copy_constructible<Resource::Account>::value, "the account copies");
// A hero owns its skill entry, whose owner link points back at the hero: a
// copied or moved hero would leave that link on the old object.
static_assert(!std::is_copy_constructible<Resource::Character>::value, "hero owns its skill");
static_assert(!std::is_move_constructible<Resource::Character>::value, "skill links back");
static_assert(!std::is_copy_constructible<Resource::Weapon>::value, "weapon owns passives");

TEST(RecordOwnership, DesignRecordCopyOwnsTextsAndListsButSharesLinks) {
    Share::ActiveSkill skill;
    skill.index = 7;

    Share::Character original;
    original.name = "Knight";
    original.Bone.push_back({"arm.png", "arm"});
    original.spEffect.push_back({3, 1, 0});
    original.activeSkillData = &skill;

    {
        // The inner scope makes the copy's destructor run before the checks on the original, so a
        // copy that shared list storage or freed the linked skill would show up afterwards.
        Share::Character copy = original;
        copy.name += " II";
        copy.Bone[0].image = "other.png";
        copy.Bone.push_back({"leg.png", "leg"});
        copy.spEffect.clear();
        EXPECT_EQ(copy.activeSkillData, &skill);
    }
    // The copy is gone; the linked record was never its to free.
    EXPECT_EQ(skill.index, 7);
    EXPECT_EQ(original.name, "Knight");
    ASSERT_EQ(original.Bone.size(), 1u);
    EXPECT_EQ(original.Bone[0].image, "arm.png");
    EXPECT_EQ(original.spEffect.size(), 1u);
    EXPECT_EQ(original.activeSkillData, &skill);
}

TEST(RecordOwnership, BalanceValuesCopyIndependently) {
    LevelData original;
    // operator[] creates the entry here, while the checks below read through at(), which throws on
    // a missing key instead of quietly adding a default one.
    original.battle_unlock[0] = BattleUnlock{0, 10, 5};
    original.shop_cash[2] = ShopCash{2, 100, 0, "gem_100"};
    original.event.push_back(EventTime{1000, 2000, 1, 0});

    LevelData copy = original;
    copy.battle_unlock[0].level = 99;
    copy.shop_cash[2].pid = "changed";
    copy.event.clear();

    EXPECT_EQ(original.battle_unlock.at(0).level, 10);
    EXPECT_EQ(original.shop_cash.at(2).pid, "gem_100");
    EXPECT_EQ(original.event.size(), 1u);
}

TEST(RecordOwnership, HeroFreesItsOwnRecordsButNotItsLinks) {
    // The design record and the weapon are locals declared before the hero, so they outlive it.
    // The hero holds both by plain pointer; deleting either from its destructor would be undefined
    // behavior.
    Share::Character design;
    design.index = 4;
    Resource::Weapon weapon;

    auto hero = std::make_unique<Resource::Character>();
    hero->share = &design;
    hero->weapon = &weapon;
    hero->raidStats = std::make_unique<Resource::RaidStats>();
    hero->activeSkill = std::make_unique<Resource::ActiveSkill>();
    hero->activeSkill->entryKind = 1;
    hero->activeSkill->owner = hero.get();
    weapon.equippedHero = hero.get();

    EXPECT_EQ(hero->activeSkill->owner, hero.get());
    hero.reset();  // the leak checker fails the run if the owned records leak

    // After the reset the weapon still holds the address of the destroyed hero; clearing the link
    // keeps it from dangling until the weapon itself goes out of scope.
    weapon.equippedHero = nullptr;
    EXPECT_EQ(design.index, 4);
}

}  // namespace
