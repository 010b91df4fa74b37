// The monster base: hit points worked out from the pending hero damage, the
// death and the tap states, direct damage, critical rolls, the hero attack
// effects at their bones and the hero attack's text and sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_fixture.h"
#include "play/animation_object.h"

namespace {

using playtest::FieldTest;
using playtest::TestMonster;
using State = BaseMonster::State;
using TextType = BaseMonster::DamageTextType;

// The battle scene is put on first because the tests read their results from `field`: the effects
// a monster adds, the calls it makes and the pointer to it.
class BaseMonsterTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        RunField(SceneType::Battle);
    }

    // The effects the monster put on the field, in the order added.
    std::vector<AnimationObject*> FieldEffects() {
        // Looks at the field's direct children alone and takes an effect by two marks, its type
        // and the effect z-order, so other children of the field do not count.
        std::vector<AnimationObject*> out;
        for (eng::Node* child : field->getChildren()) {
            if (auto* fx = dynamic_cast<AnimationObject*>(child)) {
                if (fx->getLocalZOrder() == BaseScene::kEffectZOrder) {
                    out.push_back(fx);
                }
            }
        }
        return out;
    }
};

TEST_F(BaseMonsterTest, HitPointsFollowThePendingHeroDamageAcrossARateChange) {
    TestMonster* m = PutMonster();
    m->hp = Number(1000);
    m->dps = Number(100);
    EXPECT_EQ(m->getHP(), Number(1000)) << "nothing pending";
    // DpsDamage puts off the subtraction: it adds to the pending seconds, and getHP works out 1000
    // - 100 x 2.5 = 750 from the stored hit points at each reading.
    m->DpsDamage(2.5f);
    EXPECT_EQ(m->getHP(), Number(750));
    EXPECT_EQ(m->hp, Number(1000)) << "nothing is stored by reading";

    // Adds to the 2.5 seconds already waiting. SaveMonsterHP then books 3.0 x 100 = 300, which
    // leaves 700, and clears the pending time so that the same seconds are not taken off twice.
    m->DpsDamage(0.5f);
    m->SaveMonsterHP();
    EXPECT_EQ(m->hp, Number(700));
    EXPECT_FLOAT_EQ(m->pendingSeconds, 0.0f);
    // The rate may change here because the pending time was booked just before. The new rate then
    // covers the one new second, 700 - 200 = 500; unsaved, the earlier three seconds would be
    // counted again at 200.
    m->dps = Number(200);
    m->DpsDamage(1.0f);
    EXPECT_EQ(m->getHP(), Number(500));

    m->dps = Number(0);
    // The last second was never booked, so `hp` still holds 700, and thirty seconds at a rate of
    // zero take nothing from it.
    m->pendingSeconds = 30.0f;
    EXPECT_EQ(m->getHP(), Number(700)) << "a zero rate";
}

TEST_F(BaseMonsterTest, ALongFightAtTheLargestRateDoesNotWrapTheHitPoints) {
    TestMonster* m = PutMonster();
    m->hp = Number(9000000, 2);
    m->dps = Number(9999999, 1);
    // 9999999 x 300 = 2,999,999,700, more than a 32-bit int can hold. One unit is a step of a
    // thousand, so at unit 2 the loss is 2999999 with the rest cut off, and 9000000 - 2999999 =
    // 6000001.
    m->pendingSeconds = 300.0f;
    EXPECT_EQ(m->getHP(), Number(6000001, 2));

    // Within the int range the plain product stands.
    m->pendingSeconds = 200.0f;
    // 9999999 x 200 = 1,999,999,800 is still below the int limit of 2,147,483,647, and it comes to
    // 1999999 at unit 2. The pair of times thus covers both sides of the limit.
    EXPECT_EQ(m->getHP(), Number(9000000, 2) - Number(1999999, 2));
}

TEST_F(BaseMonsterTest, DirectDamageToExactlyZeroKillsOnceAndShowsItsText) {
    TestMonster* m = PutMonster();
    m->hp = Number(500);
    m->Damage(Number(200));
    EXPECT_EQ(m->deaths, 0);
    ASSERT_EQ(m->texts.size(), 1u);
    EXPECT_EQ(m->texts[0].amount, Number(200));
    EXPECT_EQ(m->texts[0].type, TextType::Skill);

    // The first blow left 300, so this one lands on exactly zero, which already counts as dead.
    m->Damage(Number(300));
    EXPECT_EQ(m->deaths, 1);
    EXPECT_EQ(m->state, State::Die);
    // On a dead monster the call ends before the text as well as before the death: there are still
    // two texts after three blows.
    m->Damage(Number(300));
    EXPECT_EQ(m->deaths, 1) << "a dead monster takes no more damage";
    EXPECT_EQ(m->texts.size(), 2u);
}

// Numbers order by their unit first, so hit points far below zero would read
// as above it: the sign decides the death.
TEST_F(BaseMonsterTest, DirectDamageKillsByTheSignOfTheHitPoints) {
    struct Case {
        const char* name;
        Number hp;
        Number damage;
        bool dead;
    };
    // The blows of a higher unit leave a negative amount with a large unit, which an ordinary
    // comparison with zero would take for life left. In the last row the blow is a thousandth of
    // the hit points, 9000000 - 9000 at unit 2, so the monster lives.
    const Case cases[] = {
        {"one short", Number(1000), Number(999), false},
        {"exactly zero", Number(1000), Number(1000), true},
        {"exactly zero at unit 2", Number(9000000, 2), Number(9000000, 2), true},
        {"a blow of a higher unit", Number(5000, 1), Number(9000000, 2), true},
        {"far past zero", Number(500), Number(9999999, 40), true},
        {"a high unit left", Number(9000000, 2), Number(9000000, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMonster* m = PutMonster();
        m->hp = c.hp;
        m->Damage(c.damage);
        EXPECT_EQ(m->deaths, c.dead ? 1 : 0) << m->getHP().getString();
        EXPECT_EQ(m->state == State::Die, c.dead);
        // Each case works on a monster of its own, since the death count and the Die state would
        // carry over.
        m->removeFromParent();
    }
}

TEST_F(BaseMonsterTest, ATapOnADeadMonsterKeepsDieAndItsEndRemovesTheMonster) {
    TestMonster* m = PutMonster();
    m->ChangeState(State::Start);
    StepFrames(5);
    EXPECT_EQ(m->state, State::Idle) << "Start returns to Idle";
    // The tap goes through the input dispatcher instead of a direct call, so the monster's own
    // touch handling is tested too.
    eng::InputDispatcher::Instance().tap(eng::Vec2(640, 300));
    EXPECT_EQ(m->state, State::ClickDamaged);
    StepFrames(5);
    EXPECT_EQ(m->state, State::Idle);

    m->hp = Number(10);
    m->Damage(Number(10));
    // The touch still arrives and is counted, but it must not put ClickDamaged in place of Die:
    // the monster leaves the field when the Die movement ends.
    eng::InputDispatcher::Instance().tap(eng::Vec2(640, 300));
    EXPECT_EQ(m->taps, 2);
    EXPECT_EQ(m->state, State::Die);
    EXPECT_EQ(m->getCurrentMovementName(), "Die");
    EXPECT_FALSE(m->IsClickDamageAble());
    // Six frames are enough for Die to run out. The field is then asked exactly once to remove the
    // monster and no longer points to it.
    StepFrames(6);
    EXPECT_EQ(field->monster, nullptr);
    EXPECT_EQ(field->calls, (std::vector<std::string>{"RemoveMonster"}));
}

TEST_F(BaseMonsterTest, DamageOnAGoblinChangesNothing) {
    TestMonster* m = PutMonster(BaseMonster::kTypeGoblin);
    m->hp = Number(100);
    // The blow is ten times the hit points, so an ordinary monster would die of it. A goblin does
    // not even get a damage text.
    m->Damage(Number(1000));
    EXPECT_EQ(m->hp, Number(100));
    EXPECT_TRUE(m->texts.empty());
    EXPECT_EQ(m->deaths, 0);
}

TEST_F(BaseMonsterTest, ACriticalNeedsAChanceAboveTheDraw) {
    struct Case {
        float chance;
        int draw;  // tenths of a per cent
        bool critical;
    };
    // The chance is in per cent and is compared in tenths: 10.0 gives 100, so a draw of 99 is
    // critical and 100 is not. A chance of 0 fails even on the lowest draw, and 100 gives 1000,
    // above the highest draw of 999.
    const Case cases[] = {
        {10.0f, 99, true}, {10.0f, 100, false}, {0.0f, 0, false}, {100.0f, 999, true}};
    TestMonster* m = PutMonster();
    for (const Case& c : cases) {
        gd().statData.criticalChance = c.chance;
        Draws({c.draw});
        EXPECT_EQ(m->IsCritical(), c.critical) << c.chance << " vs " << c.draw;
    }
}

TEST_F(BaseMonsterTest, HeroEffectsSitAtTheBoneOfTheirSlotMirroredFromBoneThree) {
    struct Case {
        int slot;
        int bone;
    };
    // Slots and bones are not the same numbers: slot 3 uses bone 5 and slot 5 uses bone 3.
    // Mirroring goes by the bone, which for this table flips slots 3, 4 and 5.
    const Case cases[] = {{1, 1}, {2, 2}, {3, 5}, {4, 4}, {5, 3}};
    PutFrames("Effect/TapHit_", {1, 2});
    AddSpriteRecord(201, "Effect/TapHit_", 0, 2, 0.1f);
    TestMonster* m = PutMonster();
    for (const Case& c : cases) {
        // Effects of the earlier slots may still be on the field, so the test checks for one more
        // than before and looks at the newest.
        size_t before = FieldEffects().size();
        m->CreateEffect(201, c.slot);
        std::vector<AnimationObject*> fx = FieldEffects();
        ASSERT_EQ(fx.size(), before + 1) << "slot " << c.slot;
        eng::Vec2 bone = m->getBone("Effect" + std::to_string(c.bone))->getPosition();
        // A bone's position is relative to the monster, while the effect is a child of the field,
        // so the monster's own position has to be added.
        EXPECT_EQ(fx.back()->getPosition(), bone + m->getPosition()) << "slot " << c.slot;
        EXPECT_EQ(fx.back()->getScaleX() < 0, c.bone >= 3) << "slot " << c.slot;
    }
    ExpectNoToast();
}

TEST_F(BaseMonsterTest, TapEffectsSitAtTheTouchTurnedByTheDraw) {
    PutFrames("Effect/TapHit_", {1, 2});
    AddSpriteRecord(1, "Effect/TapHit_", 0, 2, 0.1f);
    TestMonster* m = PutMonster();
    Draws({2});  // -5 + 2
    // Given a point instead of a slot, CreateEffect looks for no bone and puts the effect at that
    // point.
    m->CreateEffect(BaseMonster::kEffectTap, eng::Vec2(300, 400));
    std::vector<AnimationObject*> fx = FieldEffects();
    ASSERT_EQ(fx.size(), 1u);
    EXPECT_EQ(fx[0]->getPosition(), eng::Vec2(300, 400));
    EXPECT_FLOAT_EQ(fx[0]->getRotation(), -3.0f);
}

TEST_F(BaseMonsterTest, AMissingEffectBoneIsReportedAndAddsNothing) {
    PutArmature("Animation/Monster/Plain.ExportJson", {{"Idle", 5, true}});
    eng::ArmatureDataManager::Instance().addArmatureFileInfo("Animation/Monster/Plain.ExportJson");
    TestMonster* m = PutMonster();
    m->initWithName("Plain");
    m->CreateEffect(201, 3);
    // Slot 3 is served by bone 5, so the report names Effect5, the bone that was looked for, and
    // not the slot.
    expectedToasts = {"Effect5 -- Bone Not Added\n"};
    EXPECT_EQ(Toasts(), expectedToasts);
    EXPECT_TRUE(FieldEffects().empty());
}

TEST_F(BaseMonsterTest, TheHeroAttackTextUsesTheTypeAdvantageAndComesWithItsSoundAtTheDelay) {
    struct Case {
        int weakPoint;
        int atkType;
        TextType type;
        Number shown;
    };
    // A hero is strong when the weak point is its attack type plus one: 2 against 1, or 1 against
    // 0. Weak point 0 matches no type. A strong hit shows 1000 x 3.0 = 3000, any other the plain
    // 1000.
    const Case cases[] = {
        {2, 1, TextType::HeroStrong, Number(3000)}, {1, 0, TextType::HeroStrong, Number(3000)},
        {2, 0, TextType::Hero, Number(1000)},       {1, 1, TextType::Hero, Number(1000)},
        {0, 0, TextType::Hero, Number(1000)},       {0, 1, TextType::Hero, Number(1000)},
    };
    gd().statData.weakMulti = 3.0f;
    for (const Case& c : cases) {
        TestMonster* m = PutMonster(0, c.weakPoint);
        Resource::Character* hero = MakeHero(1, 1, c.atkType);
        hero->dps = Number(1000);
        // The sound count runs on through all the cases, so each one compares with the count at
        // its own start.
        int soundsBefore = Sounds(kHitSound);

        m->ShowDamageTextDelay(hero, 0.2f);  // six frames
        // Five of the six frames pass with neither text nor sound, and the sixth brings both, so
        // the two cannot drift apart.
        StepFrames(5);
        EXPECT_TRUE(m->texts.empty()) << "not before the delay";
        EXPECT_EQ(Sounds(kHitSound), soundsBefore);
        StepFrames(1);
        ASSERT_EQ(m->texts.size(), 1u) << c.weakPoint << "/" << c.atkType;
        EXPECT_EQ(m->texts[0].type, c.type) << c.weakPoint << "/" << c.atkType;
        EXPECT_EQ(m->texts[0].amount, c.shown) << c.weakPoint << "/" << c.atkType;
        EXPECT_EQ(Sounds(kHitSound), soundsBefore + 1);
        m->removeFromParent();
        // The field holds a pointer to its monster besides the child list, so both are cleared
        // before the next case puts down another.
        field->monster = nullptr;
    }
    ExpectNoToast();
}

}  // namespace
