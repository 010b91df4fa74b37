// Placed hero units: set-up by scene kind, the attack loop, special
// masteries, effects, the skill look, the buff effect and level-ups, with
// the raid's stand-in behaviour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_fixture.h"
#include "play/animation_object.h"

namespace {

using playtest::FieldTest;
using playtest::TestMonster;
using TextType = BaseMonster::DamageTextType;

constexpr const char* kAuraFile = "Animation/Effect/Fx_Aura.ExportJson";
constexpr const char* kBuffFile = "Animation/Effect/Fx_Buff.ExportJson";

// Sets up the art and the records that units refer to by index, so each test has only to place a
// unit and read what it adds to itself or to the field.
class BattleCharacterTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        RunField(SceneType::Battle);
        PutHeroArmature();
        PutFrames("Effect/Hit1_", {1, 2});
        // The last value, 0.1, is the delay of this effect, and the damage text of a hero's hit
        // waits for it.
        AddSpriteRecord(201, "Effect/Hit1_", 0, 2, 0.05f, 0.1f);
        PutArmature(kAuraFile, {{"Start", 3, false}, {"Loop", 10, true}});
        AddArmatureRecord(301, kAuraFile, 1, {"Start", "Loop"});
        PutArmature(kBuffFile, {{"Start", 3, false}, {"Loop", 10, true}});
        AddArmatureRecord(988, kBuffFile, 1, {"Start", "Loop"});
        // Both buff records share one file, so the tests tell them apart by the index in their
        // data and not by their look. The two level-up records below work the same way.
        AddArmatureRecord(989, kBuffFile, 1, {"Start", "Loop"});
        PutArmature("Animation/Effect/Fx_LevelUp.ExportJson", {{"Play", 6, false}});
        AddArmatureRecord(12, "Animation/Effect/Fx_LevelUp.ExportJson", 0, {"Play"});
        AddArmatureRecord(13, "Animation/Effect/Fx_LevelUp.ExportJson", 0, {"Play"});
    }

    // A unit of a new hero in that slot; `draw` sets its first attack pause
    // to (draw + 1) / 10 s.
    BattleCharacter* Place(int pos, int atkType = 0, int draw = 8) {
        // Slot and attack type together make the hero's number: slot 1 with type 1 gives 11, slot
        // 4 with type 0 gives 40. Different pairs used here do not collide.
        Resource::Character* hero = MakeHero(static_cast<int>(pos * 10 + atkType), pos, atkType);
        Design(hero)->AttackEffect = 201;
        Design(hero)->ActiveEffect = 301;
        hero->dps = Number(1000);
        // The draw has to be set before create, because the unit draws its first pause while it is
        // being built.
        Draws({draw});
        BattleCharacter* unit = BattleCharacter::create(hero, pos);
        field->addChild(unit, pos + 1);
        field->characters[pos] = unit;
        return unit;
    }

    // Counts the direct children of a node that are effects of one record. Children of other types
    // and effects without data are passed over before the index is read.
    int ChildEffects(eng::Node* node, int index) {
        int n = 0;
        for (eng::Node* child : node->getChildren()) {
            auto* fx = dynamic_cast<AnimationObject*>(child);
            n += fx != nullptr && fx->getData() != nullptr && fx->getData()->index == index;
        }
        return n;
    }
};

TEST_F(BattleCharacterTest, TheFirstAttackStartsOnTheFrameItsDrawnPauseIsReached) {
    TestMonster* m = PutMonster();
    // A draw of 2 gives (2 + 1) / 10 = 0.3 seconds.
    BattleCharacter* unit = Place(1, 0, 2);  // 0.3 s
    EXPECT_FLOAT_EQ(unit->nextAttackTime, 0.3f);
    Draws({4, 999, 999});  // the next pause, then no mastery
    // The timer reaches 0.25, short of 0.3. The second call brings it to 0.5 and starts the
    // attack.
    unit->Update(0.25f);
    EXPECT_EQ(unit->state, BattleCharacter::Idle);
    unit->Update(0.25f);
    EXPECT_EQ(unit->state, BattleCharacter::Attack);
    EXPECT_EQ(unit->getCurrentMovementName(), "Attack");
    // The timer restarts from zero, not from the 0.2 seconds by which the pause was overrun, and
    // the draw of 4 makes the next pause 0.5.
    EXPECT_FLOAT_EQ(unit->attackTime, 0.0f);
    EXPECT_FLOAT_EQ(unit->nextAttackTime, 0.5f);
    EXPECT_EQ(ChildEffects(field, 201), 1) << "the hit effect on the monster";

    StepFrames(3);  // the effect's 0.1 s delay
    ASSERT_EQ(m->texts.size(), 1u);
    EXPECT_EQ(m->texts[0].type, TextType::Hero);
    EXPECT_EQ(m->texts[0].amount, Number(1000));
    EXPECT_EQ(Sounds(kHitSound), 1);
    // The text shows 1000 although no hit points are taken: a hero's steady damage is booked
    // through the monster's pending seconds, and taking it here too would count it twice.
    EXPECT_EQ(m->hp, Number(0)) << "the attack itself deals nothing";

    StepFrames(7);
    EXPECT_EQ(unit->state, BattleCharacter::Idle) << "back to Idle when Attack completes";
}

TEST_F(BattleCharacterTest, SkillLevelUpAndPassiveAttackBlockAttacksAndStopTheTimer) {
    PutMonster();
    BattleCharacter* unit = Place(1);
    // The loop moves straight from one of these states to the next, which shows that they hold
    // back an attack but not each other.
    for (int s :
         {BattleCharacter::Skill, BattleCharacter::LevelUp, BattleCharacter::PassiveAttack}) {
        unit->ChangeState(s);
        unit->attackTime = 0.0f;
        // Five seconds is far beyond the first pause of 0.9 that the default draw of 8 gives, so a
        // timer still running would start an attack.
        unit->Update(5.0f);
        EXPECT_EQ(unit->state, s);
        EXPECT_FLOAT_EQ(unit->attackTime, 0.0f) << s;
        unit->ChangeState(BattleCharacter::Attack);
        EXPECT_EQ(unit->state, s) << "no attack over state " << s;
        // The movement names are indexed by the state's number, so the refused attack must leave
        // the movement of the state playing too.
        EXPECT_EQ(unit->getCurrentMovementName(), unit->movementNames[s]);
    }
    unit->ChangeState(9);
    EXPECT_EQ(unit->state, BattleCharacter::PassiveAttack) << "an unknown state changes nothing";
    // The last state of the loop, PassiveAttack, is still on. When its movement completes the unit
    // falls back to Idle, and the timer counts again from zero.
    StepFrames(7);
    EXPECT_EQ(unit->state, BattleCharacter::Idle);
    unit->Update(0.1f);
    EXPECT_FLOAT_EQ(unit->attackTime, 0.1f);
}

TEST_F(BattleCharacterTest, AtMostOneSpecialMasteryFiresAndTheFirstHasTheFirstChance) {
    struct Case {
        std::vector<int> draws;
        int fired;  // mastery type, 0 for none
        Number damage;
    };
    // A mastery fires when the draw is below its chance. 299 is below 300, so the first fires for
    // 1000 x 5 = 5000 and no second draw is made. 300 misses, and 499 is below 500, so the second
    // fires for 200 x 10 = 2000. In the last row both miss by the smallest step.
    const Case cases[] = {
        {{299}, 16, Number(5000)},
        {{300, 499}, 17, Number(2000)},
        {{300, 500}, 0, Number(0)},
    };
    gd().statData.tapDamage = Number(200);
    gd().levelData.special_dps_multi = 5;
    gd().levelData.special_clk_multi = 10;
    for (const Case& c : cases) {
        TestMonster* m = PutMonster();
        m->hp = Number(1000000);
        BattleCharacter* unit = Place(1);
        Resource::Mastery* dpsAttack = GiveMastery(unit->character, 16, 300);
        Resource::Mastery* tapAttack = GiveMastery(unit->character, 17, 500);
        // With a chance of 1000 this one would fire on any draw if it were considered, and the
        // third case would show it.
        GiveMastery(unit->character, 3, 1000);  // never a candidate
        int sounds = Sounds(kSpecialSound);

        Draws(c.draws);
        unit->CheckSpecialMastery();
        Resource::Mastery* expected = c.fired == 16   ? dpsAttack
                                      : c.fired == 17 ? tapAttack
                                                      : nullptr;
        EXPECT_EQ(unit->passiveMastery, expected);
        if (c.fired == 0) {
            EXPECT_TRUE(m->texts.empty());
            EXPECT_EQ(unit->state, BattleCharacter::Idle);
            EXPECT_EQ(Sounds(kSpecialSound), sounds);
        } else {
            ASSERT_EQ(m->texts.size(), 1u) << c.fired;
            EXPECT_EQ(m->texts[0].amount, c.damage) << c.fired;
            EXPECT_EQ(m->texts[0].type, TextType::Skill);
            // Unlike the ordinary attack, a special mastery takes its damage from the stored hit
            // points at once.
            EXPECT_EQ(m->hp, Number(1000000) - c.damage);
            EXPECT_EQ(unit->state, BattleCharacter::PassiveAttack);
            EXPECT_EQ(Sounds(kSpecialSound), sounds + 1);
        }
        unit->removeFromParent();
        m->removeFromParent();
    }
}

TEST_F(BattleCharacterTest, ASpecialMasteryNeverDamagesAGoblinAndAnUnlearnedOneNeverFires) {
    TestMonster* goblin = PutMonster(BaseMonster::kTypeGoblin);
    goblin->hp = Number(100);
    BattleCharacter* unit = Place(1);
    Resource::Mastery* unlearned = GiveMastery(unit->character, 16, 1000);
    // Without the check of the level this mastery would come first and fire for certain. It must
    // be skipped, so that the single draw of 0 goes to the learned one behind it.
    unlearned->lv = 0;
    Resource::Mastery* learned = GiveMastery(unit->character, 17, 1000);
    Draws({0});
    unit->CheckSpecialMastery();
    EXPECT_EQ(unit->passiveMastery, learned);
    EXPECT_EQ(goblin->hp, Number(100));
    EXPECT_TRUE(goblin->texts.empty());
    // The mastery still counts as fired and plays its movement; it is the goblin that takes no
    // damage.
    EXPECT_EQ(unit->state, BattleCharacter::PassiveAttack);
}

TEST_F(BattleCharacterTest, UnitsStandAtTheirSlotsPositionAndTheRightHandOnesAreMirrored) {
    // The positions come from the parsed document data, which both scene kinds read.
    doc().parseData();
    struct Case {
        int slot;
        int facing;
    };
    // Slots 1 and 2 face one way and 3 to 5 the other. A facing of -1 shows up as a negative x
    // scale.
    const Case cases[] = {{1, 1}, {2, 1}, {3, -1}, {4, -1}, {5, -1}};
    for (int kind : {SceneType::Battle, SceneType::World}) {
        doc().SetScene(field, kind);
        const char* key = kind == SceneType::Battle ? "Battle_Character" : "World_Character";
        for (const Case& c : cases) {
            // The battle takes the hero's own slot, the world stage the given one.
            int pos = kind == SceneType::Battle ? c.slot : 1;
            Resource::Character* hero = MakeHero(c.slot, pos);
            BattleCharacter* unit = BattleCharacter::create(hero, c.slot);
            ASSERT_NE(unit, nullptr);
            EXPECT_EQ(unit->slot, c.slot);
            EXPECT_EQ(unit->facing, c.facing) << key << c.slot;
            EXPECT_EQ(unit->getScaleX() < 0, c.facing < 0) << key << c.slot;
            EXPECT_EQ(unit->getPosition(),
                      doc().getDataPointIndexValue(DataTable::Position, key, c.slot));
            // The check above would also hold if a missing entry gave zero on both sides, so the
            // position must be a real one.
            EXPECT_NE(unit->getPosition(), eng::Vec2(0, 0)) << key << c.slot;
            EXPECT_EQ(unit->getAnchorPoint(), eng::Vec2(0.5f, 0.0f));
        }
    }
}

TEST_F(BattleCharacterTest, TheRaidStandInPlacesUnitsUnmirroredAndTheyTouchNoMonster) {
    // The scene kind is set before the unit is created, since placing and facing are decided at
    // that moment. In the battle, slot 4 would be mirrored.
    doc().SetScene(field, SceneType::Worldboss);
    TestMonster* m = PutMonster();
    m->hp = Number(100);
    BattleCharacter* unit = Place(4);
    EXPECT_EQ(unit->facing, 1);
    EXPECT_GT(unit->getScaleX(), 0.0f);
    EXPECT_EQ(unit->getPosition(),
              doc().getDataPointIndexValue(DataTable::Position, "Worldboss_Character", 4));
    GiveMastery(unit->character, 16, 1000);
    // Zero is the lowest draw, so the mastery with a chance of 1000 would fire if this kind of
    // scene considered it.
    Draws({0, 0});
    unit->Update(1.0f);
    // The unit still goes through its attack movement after the pause of 0.9; just the parts that
    // reach for a monster are left out.
    EXPECT_EQ(unit->state, BattleCharacter::Attack);
    EXPECT_EQ(ChildEffects(field, 201), 0);
    EXPECT_EQ(unit->passiveMastery, nullptr);
    // Asked for directly, an effect meant for the monster is dropped as well, although a monster
    // stands on the field.
    unit->PlayEffect({{201, BattleCharacter::kPosOnMonster, 0}});
    EXPECT_EQ(ChildEffects(field, 201), 0);
    StepFrames(5);
    EXPECT_TRUE(m->texts.empty());
}

TEST_F(BattleCharacterTest, EffectListsGoOnTheHeroOrAtTheMonster) {
    BattleCharacter* unit = Place(1);
    unit->PlayEffect({{201, BattleCharacter::kPosOnMonster, 0}});
    EXPECT_EQ(ChildEffects(field, 201), 0) << "no monster, no effect";

    TestMonster* m = PutMonster();
    // Two entries go on the hero and differ in their last value, which gives them the z-orders -1
    // and 0, behind and in front. The third goes on the field at the monster. Position 2 is
    // neither place, so that entry adds nothing.
    unit->PlayEffect({{201, BattleCharacter::kPosOnHero, 1},
                      {201, BattleCharacter::kPosOnHero, 0},
                      {201, BattleCharacter::kPosOnMonster, 0},
                      {201, 2, 0}});
    std::vector<int> zOrders;
    for (eng::Node* child : unit->getChildren()) {
        if (dynamic_cast<AnimationObject*>(child) != nullptr) {
            zOrders.push_back(child->getLocalZOrder());
        }
    }
    EXPECT_EQ(zOrders, (std::vector<int>{-1, 0}));
    ASSERT_EQ(ChildEffects(field, 201), 1);
    for (eng::Node* child : field->getChildren()) {
        if (dynamic_cast<AnimationObject*>(child) != nullptr) {
            EXPECT_EQ(child->getPosition(), m->getPosition());
            EXPECT_EQ(child->getLocalZOrder(), 50);
        }
    }
}

TEST_F(BattleCharacterTest, AnArmedHeroShowsTheSameSkinsBeforeItsSkillAndAfterItsEnd) {
    Share::Weapon sword;
    // A weapon's skin names an image and the bone it replaces, here the hand, which the hero's
    // skill skin changes too.
    sword.Bone = {{"hand_sword.png", "Hand"}};
    Resource::Weapon worn;
    worn.share = &sword;
    Resource::Character* hero = MakeHero(1, 1);
    hero->weapon = &worn;
    Design(hero)->ActiveEffect = 301;
    Draws({8});
    BattleCharacter* unit = BattleCharacter::create(hero, 1);
    field->addChild(unit);
    auto skins = [unit] {
        return unit->getBone("Body")->getDisplayName() + "/" +
               unit->getBone("Hand")->getDisplayName();
    };
    EXPECT_EQ(skins(), "body_normal.png/hand_sword.png");

    unit->ActiveSkill();
    // While the skill runs, its own hand covers the weapon's.
    EXPECT_EQ(skins(), "body_skill.png/hand_skill.png");
    EXPECT_EQ(unit->state, BattleCharacter::Skill);
    ASSERT_NE(unit->skillEffect, nullptr);
    EXPECT_EQ(unit->skillEffect->getParent(), unit);
    EXPECT_EQ(unit->skillEffect->getLocalZOrder(), -1);
    EXPECT_EQ(Sounds(kSkillSound), 1);

    // The old aura has to be removed when a new one is set; otherwise it would stay on the unit
    // with no pointer left to take it off.
    unit->ActiveSkill();  // a second start replaces the aura
    EXPECT_EQ(ChildEffects(unit, 301), 1);

    unit->ActiveSkillEnd();
    // The end must put back the weapon's skin and not just the hero's normal one, or an armed hero
    // would lose its weapon after the first skill.
    EXPECT_EQ(skins(), "body_normal.png/hand_sword.png");
    EXPECT_EQ(unit->skillEffect, nullptr);
    EXPECT_EQ(ChildEffects(unit, 301), 0);
}

TEST_F(BattleCharacterTest, TheBuffEffectFollowsMatchingSkillsFromTheFrameAfter) {
    struct Case {
        int atkType;
        int runningType;
        int shown;  // effect index, 0 for none
    };
    // Type 0 answers to the skills 9 and 10 with effect 989, type 1 to 9 and 11 with effect 988.
    // Skill 9 serves both, while 10 and 11 do nothing for the other type.
    const Case cases[] = {
        {0, 9, 989}, {0, 10, 989}, {1, 11, 988}, {1, 9, 988}, {0, 11, 0}, {1, 10, 0},
    };
    for (const Case& c : cases) {
        BattleCharacter* unit = Place(1, c.atkType);
        RunTemporarySkill(c.runningType, 10.0f);
        EXPECT_EQ(unit->buffEffect, nullptr) << "not in the frame of the start";
        // A step of zero seconds is enough: the running skills are compared at each Update, and
        // the attack timer does not move.
        unit->Update(0.0f);
        if (c.shown == 0) {
            EXPECT_EQ(unit->buffEffect, nullptr) << c.atkType << "/" << c.runningType;
        } else {
            auto* fx = dynamic_cast<AnimationObject*>(unit->buffEffect);
            ASSERT_NE(fx, nullptr) << c.atkType << "/" << c.runningType;
            EXPECT_EQ(fx->getData()->index, c.shown);
            EXPECT_EQ(fx->getParent(), unit);
            EXPECT_EQ(fx->getLocalZOrder(), 5);
            EXPECT_EQ(fx->getPosition(), unit->getBone("BuffEffect")->getPosition());
            // The skill is still running at this second call, so the unit has to see that its
            // effect is already there.
            unit->Update(0.0f);
            EXPECT_EQ(ChildEffects(unit, c.shown), 1) << "one at a time";
        }
        // Taking the skill off the list does not touch the unit. Its effect stays until the next
        // Update finds no matching skill.
        gd().RemoveActiveSkill(0);
        EXPECT_EQ(unit->buffEffect == nullptr, c.shown == 0) << "until the frame after the end";
        unit->Update(0.0f);
        EXPECT_EQ(unit->buffEffect, nullptr);
        EXPECT_EQ(ChildEffects(unit, 988) + ChildEffects(unit, 989), 0);
        unit->removeFromParent();
    }
}

TEST_F(BattleCharacterTest, AHeroOfNoAttackTypeShowsNoBuff) {
    BattleCharacter* unit = Place(1, 2);
    EXPECT_EQ(unit->buffEffectIndex, -1);
    // Skill 9 does match this hero, so what keeps the effect away is the index of -1, not the list
    // of types.
    EXPECT_EQ(unit->buffSkillTypes, (std::vector<int>{9}));
    RunTemporarySkill(9, 10.0f);
    unit->Update(0.0f);
    unit->Update(0.0f);
    EXPECT_EQ(unit->buffEffect, nullptr);
}

TEST_F(BattleCharacterTest, LevelUpsShowTheirAnimationMirroredWithTheUnit) {
    struct Case {
        int slot;
        int kind;
        int index;  // 0 for none
    };
    // The first value is the slot, the second the kind of level-up. Kind 0 shows 12 and kind 1
    // shows 13. Kind 7 is unknown and changes neither the state nor the children.
    const Case cases[] = {{1, 0, 12}, {1, 1, 13}, {4, 0, 12}, {1, 7, 0}};
    for (const Case& c : cases) {
        BattleCharacter* unit = Place(c.slot);
        unit->LevelUP(c.kind);
        if (c.index == 0) {
            EXPECT_EQ(unit->state, BattleCharacter::Idle);
            EXPECT_EQ(ChildEffects(unit, 12) + ChildEffects(unit, 13), 0);
            continue;
        }
        EXPECT_EQ(unit->state, BattleCharacter::LevelUp);
        ASSERT_EQ(ChildEffects(unit, c.index), 1);
        for (eng::Node* child : unit->getChildren()) {
            if (dynamic_cast<AnimationObject*>(child) != nullptr) {
                // The effect is a child of the mirrored unit and takes over its negative scale.
                // Mirrored once more it reads the right way round, as -1 x -1 = 1.
                EXPECT_EQ(child->getScaleX() < 0, unit->facing < 0) << c.slot;
            }
        }
    }
}

TEST_F(BattleCharacterTest, AMissingArmatureFileGivesOneToastAndAnEmptyFigureThatStillWorks) {
    Resource::Character* hero = MakeHero(1, 1);
    Design(hero)->FileName = "Animation/Hero/Hero_Nobody.ExportJson";
    Design(hero)->AttackEffect = 201;
    // A draw of 0 makes the first pause 0.1 seconds, so the Update of one second below really
    // starts an attack on the empty figure.
    Draws({0});
    BattleCharacter* unit = BattleCharacter::create(hero, 1);
    ASSERT_NE(unit, nullptr);
    expectedToasts = {"Animation/Hero/Hero_Nobody.ExportJson -- Armature Not Loaded\n"};
    // A failed load still gives a unit, just one without armature data, so each later call has to
    // manage without bones and movements.
    EXPECT_FALSE(unit->hasData());
    field->addChild(unit);
    PutMonster();
    unit->Update(1.0f);
    unit->ActiveSkill();
    unit->ActiveSkillEnd();
    unit->LevelUP(0);
    StepFrames(10);
    // The attack, the skill, its end and the level-up add no further toast to the one from create.
    EXPECT_EQ(Toasts(), expectedToasts);
}

TEST_F(BattleCharacterTest, AMissingAuraOrBuffRecordIsReportedOnceAndLeavesNoPointer) {
    BattleCharacter* unit = Place(1, 0);
    // Changed after the unit was built, which works because the aura's index is read from the
    // design when the skill starts.
    Design(unit->character)->ActiveEffect = 399;
    // Removes the record that a hero of attack type 0 shows for skill 10, so the buff fails as
    // well.
    gd().shareData.animationObjects.erase(989);
    expectedToasts = {"AnimationObject Data NULL(index-399)\n",
                      "AnimationObject Data NULL(index-989)\n"};

    unit->ActiveSkill();
    EXPECT_EQ(unit->skillEffect, nullptr);
    RunTemporarySkill(10, 10.0f);
    // The skill matches in each of the five frames, and with no effect to point to, a unit that
    // tried again each time would bring five toasts instead of one.
    for (int i = 0; i < 5; ++i) {
        unit->Update(0.0f);
        StepFrames(1);
    }
    EXPECT_EQ(unit->buffEffect, nullptr);
    // Ending a skill whose aura was never made must work on the empty pointer without a further
    // report.
    unit->ActiveSkillEnd();
    EXPECT_EQ(Toasts(), expectedToasts);
}

TEST_F(BattleCharacterTest, AnAuraThatEndsByItselfIsForgotten) {
    PutArmature("Animation/Effect/Fx_Short.ExportJson", {{"Play", 2, false}});
    // The record has a single movement of two frames that does not loop, so the aura is over long
    // before the skill is.
    AddArmatureRecord(302, "Animation/Effect/Fx_Short.ExportJson", 0, {"Play"});
    BattleCharacter* unit = Place(1);
    Design(unit->character)->ActiveEffect = 302;
    unit->ActiveSkill();
    ASSERT_NE(unit->skillEffect, nullptr);
    StepFrames(6);
    // The effect has removed itself during the six frames. Update notices this and clears the
    // pointer.
    unit->Update(0.0f);
    EXPECT_EQ(unit->skillEffect, nullptr);
    // Must come through with the aura already gone: the unit may not reach for an object that no
    // longer exists.
    unit->ActiveSkillEnd();
}

}  // namespace
