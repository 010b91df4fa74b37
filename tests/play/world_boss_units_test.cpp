// The hero units in the raid: where they stand, what their attacks show on
// the boss, their special masteries with the raid's chances, and their skill
// effects at the boss's skill bone; nothing reaches the boss through a shield.
#include <gtest/gtest.h>

#include "engine/bitmap_font.h"
#include "play/animation_object.h"
#include "play/battle_character.h"
#include "play/world_boss_fixture.h"
#include "tests/support/rules_fixture.h"

namespace raidtest {
namespace {

using fixture::Raw;

class WorldBossUnitsTest : public WorldBossTest {
protected:
    BattleCharacter* Unit(int slot) { return raid->characters.at(slot); }
    // The units attack only when a test makes them.
    void HoldAttacks() {
        // A time no test here reaches, so a unit's own timer cannot start an attack; a direct
        // ChangeState still can.
        for (auto& [slot, unit] : raid->characters) {
            unit->nextAttackTime = 1.0e6f;
        }
    }

    // The damage labels the boss put on the scene.
    std::vector<eng::BitmapFontLabel*> DamageTexts() {
        // Collects direct children of the scene only. The vector is separate from the scene's
        // child list, so a caller may remove labels from the scene while looping over it.
        std::vector<eng::BitmapFontLabel*> out;
        for (eng::Node* child : raid->getChildren()) {
            if (auto* text = dynamic_cast<eng::BitmapFontLabel*>(child)) {
                out.push_back(text);
            }
        }
        return out;
    }
    int EffectsAt(eng::Vec2 at) {
        int n = 0;
        for (eng::Node* child : raid->getChildren()) {
            if (dynamic_cast<AnimationObject*>(child) != nullptr &&
                child->getLocalZOrder() == BaseScene::kEffectZOrder &&
                child->getPosition().x == at.x && child->getPosition().y == at.y) {
                ++n;
            }
        }
        return n;
    }
    eng::Vec2 BonePoint(const char* bone) {
        // A bone's position is relative to the boss, so the boss's own position is added to get a
        // point in the scene.
        return raid->boss->getBone(bone)->getPosition() + raid->boss->getPosition();
    }
};

TEST_F(WorldBossUnitsTest, UnitsStandAtTheirRaidPlacesUnmirroredInFrontOfOneAnother) {
    StartFight();
    ASSERT_EQ(raid->characters.size(), 5u);
    for (int slot = 1; slot <= 5; ++slot) {
        SCOPED_TRACE(slot);
        BattleCharacter* unit = Unit(slot);
        eng::Vec2 place =
            doc().getDataPointIndexValue(DataTable::Position, "Worldboss_Character", slot);
        EXPECT_EQ(unit->getPosition().x, place.x);
        EXPECT_EQ(unit->getPosition().y, place.y);
        // Slot 1 gets order 5 and slot 5 gets order 1, so a lower slot is drawn in front of a
        // higher one.
        EXPECT_EQ(unit->getLocalZOrder(), 6 - slot);
        EXPECT_EQ(unit->facing, 1);
        EXPECT_GT(unit->getScaleX(), 0.0f);
        EXPECT_EQ(unit->character, Hero(30 + slot));
    }
}

TEST_F(WorldBossUnitsTest, AnAttackShowsTheRaidDamageOnTheBossAfterItsHitDelay) {
    AddArmatureRecord(1, "Animation/Effect/Fx_ShieldStart.ExportJson", 0, {"Play"}, 0.2f);
    StartFight();
    HoldAttacks();
    raid->stats.weakMulti = 2.0f;
    BattleCharacter* unit = Unit(1);  // attack type 0 against weak point 1
    Number shown = Hero(31)->raidStats->raidDps * 2.0f;
    int sparks = EffectsAt(BonePoint("Effect1"));
    unit->ChangeState(BattleCharacter::Attack);
    // The spark is there as soon as the state changes, before any frame. The number and sound 100
    // wait for the hit: none after five frames, one of each after seven.
    EXPECT_EQ(EffectsAt(BonePoint("Effect1")), sparks + 1);
    StepFrames(5);
    EXPECT_TRUE(DamageTexts().empty());
    EXPECT_EQ(Played(100), 0);
    StepFrames(2);
    ASSERT_EQ(DamageTexts().size(), 1u);
    EXPECT_EQ(DamageTexts()[0]->getString(), shown.getString());
    EXPECT_EQ(DamageTexts()[0]->getColor().g, 50);  // the advantage's colour
    EXPECT_EQ(Played(100), 1);
    // A unit in slot 3 uses bone 5, unmirrored.
    int slot3 = EffectsAt(BonePoint("Effect5"));
    Unit(3)->ChangeState(BattleCharacter::Attack);
    EXPECT_EQ(EffectsAt(BonePoint("Effect5")), slot3 + 1);
}

TEST_F(WorldBossUnitsTest, NoDamageNumberShowsWhileTheShieldIsUp) {
    StartFight();
    ASSERT_TRUE(StepUntil([this] { return raid->shieldState == WorldBossScene::SheildUp; }));
    // Attacks are held only now, because the wait for the shield itself runs frames in which the
    // units may attack.
    HoldAttacks();
    StepFrames(30);  // the last numbers before the shield are gone
    for (eng::BitmapFontLabel* text : DamageTexts()) {
        text->removeFromParent();
    }
    Unit(2)->ChangeState(BattleCharacter::Attack);
    StepFrames(3);
    EXPECT_TRUE(DamageTexts().empty());
}

// One mastery roll. It fires when the draw is below the chance: at 300 per mille a draw of 299
// fires and 300 does not.
struct MasteryCase {
    const char* name;
    int masteryType;  // 16 or 17
    int chance;       // the hero's raid figure, per mille
    int draw;
    bool shield;
    bool fires;
    int damage;  // added to the raid's hero damage
};

// The parameter is mixed in through WithParamInterface because the base fixture already derives
// from gtest's Test; TestWithParam would bring in a second one.
class RaidMasteries : public WorldBossUnitsTest,
                      public ::testing::WithParamInterface<MasteryCase> {};

TEST_P(RaidMasteries, TheRaidFiguresGiveTheChanceAndTheShieldStopsTheDamage) {
    const MasteryCase& c = GetParam();
    fixture::AddRaidBoss(gd(), kBoss, 9);  // no damage per second
    fixture::AddMasteryDesign(gd(), 3160, 31, c.masteryType, 1, 1);
    fixture::AddMastery(gd(), 3160, 7160, 1);
    // The expected damage follows from these two: 5 times the raidDps of 1000 is 5000 for type 16,
    // and 10 times the tapDamage of 200 is 2000 for type 17.
    gd().levelData.special_dps_multi = 5;
    gd().levelData.special_clk_multi = 10;
    StartFight();
    if (c.shield) {
        ASSERT_TRUE(StepUntil([this] { return raid->shieldState == WorldBossScene::SheildUp; }));
    }
    Resource::RaidStats& figures = *Hero(31)->raidStats;
    // The figure of the other type is 0, so a roll that read the wrong one would not fire and the
    // firing cases would fail.
    figures.mastery16Value = c.masteryType == 16 ? c.chance : 0;
    figures.mastery17Value = c.masteryType == 17 ? c.chance : 0;
    figures.raidDps = Number(1000);
    raid->stats.tapDamage = Number(200);
    Number before = raid->dpsDamage;
    const int draw = c.draw;
    // Any draw now returns the case's number. The generator is set to null right after the call,
    // so the fixed value serves this one roll.
    doc().SetRandomGenerator([draw] { return draw; });
    Unit(1)->CheckSpecialMastery();
    doc().SetRandomGenerator(nullptr);
    // State and damage are checked apart because behind the shield the mastery still fires while
    // the damage added stays 0.
    EXPECT_EQ(Unit(1)->state == BattleCharacter::PassiveAttack, c.fires);
    EXPECT_EQ(Raw(raid->dpsDamage - before), Raw(Number(c.damage)));
}

INSTANTIATE_TEST_SUITE_P(
    Raid, RaidMasteries,
    ::testing::Values(MasteryCase{"DpsMasteryFires", 16, 300, 299, false, true, 5000},
                      MasteryCase{"DpsMasteryMisses", 16, 300, 300, false, false, 0},
                      MasteryCase{"TapMasteryFires", 17, 500, 499, false, true, 2000},
                      MasteryCase{"TapMasteryMisses", 17, 500, 500, false, false, 0},
                      MasteryCase{"ShieldTakesTheDamage", 16, 300, 0, true, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldBossUnitsTest, SkillEffectsOnTheBossLandAtItsSkillBone) {
    StartFight();
    int before = EffectsAt(BonePoint("SkillEffect"));
    // The count is taken right after the call with no frame stepped, so the effect has to be
    // placed at once.
    Unit(4)->PlayEffect({Share::EffectPos{1, 1, 0}});
    EXPECT_EQ(EffectsAt(BonePoint("SkillEffect")), before + 1);
}

}  // namespace
}  // namespace raidtest
