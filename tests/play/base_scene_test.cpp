// The play scene base, as a player meets it: running skills counted down one
// ending per frame, a scene switch asked from a tap, the background with its
// effects and animations, and the coin swipe.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/input.h"
#include "engine/layout_animation.h"
#include "engine/widget.h"
#include "field_fixture.h"
#include "play/animation_object.h"

namespace {

using playtest::FieldTest;

class BaseSceneTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        RunField(SceneType::Battle);
    }

    float Duration(const Resource::ActiveSkill* s) const { return s->duration; }
};

TEST_F(BaseSceneTest, OnlyTheFirstSkillAtZeroEndsAndTheOthersCountDown) {
    Resource::ActiveSkill* a = RunTemporarySkill(21, 2.0f);
    RunTemporarySkill(22, 0.01f);
    Resource::ActiveSkill* c = RunTemporarySkill(23, 1.0f);

    // The list is walked in order: the first skill goes from 2.0 to 1.9, the second falls from
    // 0.01 below zero and ends, and the walk stops there. The third therefore keeps its full 1.0
    // until the next call.
    field->UpdateSkillTime(0.1f);

    EXPECT_EQ(field->endedTypes, (std::vector<int>{22}));
    ASSERT_EQ(gd().runningSkills.size(), 2u);
    // Taking out the middle entry keeps the order of the others, which matters because the order
    // decides which skill ends first.
    EXPECT_EQ(gd().runningSkills[0], a);
    EXPECT_EQ(gd().runningSkills[1], c);
    EXPECT_FLOAT_EQ(Duration(a), 1.9f);
    EXPECT_FLOAT_EQ(Duration(c), 1.0f) << "skills after the ending one wait a frame";
    ExpectNoToast();
}

TEST_F(BaseSceneTest, TwoSkillsEndingTogetherEndOnTwoFramesInListOrder) {
    RunTemporarySkill(31, 0.5f);
    RunTemporarySkill(32, 0.5f);

    // Both skills would be over after 0.6 seconds, but the first ending closes the frame. The
    // second has not been counted down at all and still stands at 0.5.
    field->UpdateSkillTime(0.6f);
    EXPECT_EQ(field->endedTypes, (std::vector<int>{31}));
    ASSERT_EQ(gd().runningSkills.size(), 1u);
    EXPECT_FLOAT_EQ(gd().runningSkills[0]->duration, 0.5f);

    // The frame's time now reaches the remaining skill: 0.5 - 0.6 is below zero, so it ends one
    // call later than the first.
    field->UpdateSkillTime(0.6f);
    EXPECT_EQ(field->endedTypes, (std::vector<int>{31, 32}));
    EXPECT_TRUE(gd().runningSkills.empty());
}

TEST_F(BaseSceneTest, AHeroSkillEndingEndsItsUnitsSkillLookAndAFairySkillDoesNot) {
    PutHeroArmature();
    Resource::Character* hero = MakeHero(1, 1);
    AddArmatureRecord(301, "Animation/Effect/Fx_Aura.ExportJson", 1, {"Loop"});
    PutArmature("Animation/Effect/Fx_Aura.ExportJson", {{"Loop", 10, true}});
    Design(hero)->ActiveEffect = 301;
    BattleCharacter* unit = BattleCharacter::create(hero, 1);
    field->addChild(unit, 2);
    // The unit is entered under its slot as well as added as a child, so that the field can find
    // it by its party place.
    field->characters[1] = unit;
    unit->ActiveSkill();
    ASSERT_NE(unit->skillEffect, nullptr);

    // This skill belongs to no hero. It runs out in the next call, 0.05 - 0.1, while the unit's
    // skill look is on, and both the aura and the skin must outlast it.
    RunTemporarySkill(9, 0.05f);  // the fairy's
    field->UpdateSkillTime(0.1f);
    EXPECT_NE(unit->skillEffect, nullptr) << "a fairy skill is nobody's look";
    EXPECT_EQ(unit->getBone("Body")->getDisplayName(), "body_skill.png");

    // The same short time, but now tied to the hero, so its end takes away the aura and brings
    // back the normal skin. The list of endings holds both skills, 9 and then 3.
    RunHeroSkill(hero, 3, 0.05f);
    field->UpdateSkillTime(0.1f);
    EXPECT_EQ(unit->skillEffect, nullptr);
    EXPECT_EQ(unit->getBone("Body")->getDisplayName(), "body_normal.png");
    EXPECT_EQ(field->endedTypes, (std::vector<int>{9, 3}));
}

TEST_F(BaseSceneTest, TheDelayedSkillHalfDealsNothingForAHeroThatLeftTheParty) {
    Resource::Character* hero = MakeHero(1, 1);
    hero->dps = Number(4321);
    const Share::ActiveSkill* skill = SkillDesign(3);

    // The damage passed on is the hero's current rate, 4321, beside the unchanged power of 2.5.
    field->SkillApply(skill, 2.5f, hero);
    ASSERT_EQ(field->skillCalls.size(), 1u);
    EXPECT_EQ(field->skillCalls[0].skill, skill);
    EXPECT_FLOAT_EQ(field->skillCalls[0].power, 2.5f);
    EXPECT_EQ(field->skillCalls[0].damage, Number(4321));

    // The place is read when the skill is applied, not when it was started. A hero moved to the
    // reserve in between adds no second call.
    hero->place = Resource::CHARACTER_PLACE_RESERVE;
    field->SkillApply(skill, 2.5f, hero);
    EXPECT_EQ(field->skillCalls.size(), 1u);
}

TEST_F(BaseSceneTest, ASceneSwitchAskedFromATapEndsSkillsAtOnceAndSwitchesOnceAtTheNextStep) {
    doc().parseData();                // the switch reads its fade time
    AddSound(37, "sound/world.mp3");  // and the world stage's music starts
    int built = 0;
    // The factory counts how often the new scene is built, which tells a switch asked for from a
    // switch carried out.
    Document::RegisterSceneFactory(SceneType::World, [&built] {
        ++built;
        return eng::Scene::create();
    });
    RunTemporarySkill(21, 5.0f);
    RunTemporarySkill(22, 5.0f);
    // A value that no skill list here can have: if the touch handler were never called, the check
    // for 0 after the tap would fail.
    size_t runningAtSwitch = 99;
    // The handler runs inside the tap call. It records the skill list right after ChangeScene
    // returns, so the skills are shown to end there and not at the later switch.
    field->onTouch = [&] {
        field->ChangeScene(SceneType::World);
        runningAtSwitch = gd().runningSkills.size();
        EXPECT_EQ(built, 0) << "never inside the touch handler";
    };

    eng::InputDispatcher::Instance().tap(eng::Vec2(100, 100));
    EXPECT_EQ(runningAtSwitch, 0u);
    EXPECT_EQ(built, 0);

    // The switch waits for the next step, so the scene whose handler is still running is not
    // replaced under it.
    StepFrames(1);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::World);
    // Further frames must not carry out the same request again, so the factory still counts one
    // build.
    StepFrames(5);
    EXPECT_EQ(built, 1);
}

TEST_F(BaseSceneTest, BackgroundLoadsItsLayoutPutsEffectsOnItsChildrenAndPlaysIdle) {
    PutWritable("Background/Bg_Test.json", R"({"version": 1, "root": {"name": "Bg_Test",
        "width": 1280, "height": 720, "children": [
          {"name": "Pos_Ambient1", "x": 100, "y": 600}, {"name": "Pos_Ambient2", "x": 900, "y": 500}]},
      "animations": [
        {"name": "Idle", "loop": true, "length": 30, "tracks": []},
        {"name": "SkillStart", "length": 10, "tracks": []},
        {"name": "Critical", "length": 10, "tracks": []}]})");
    PutArmature("Animation/Background/Ambient_50.ExportJson", {{"Loop", 20, true}});
    AddArmatureRecord(50, "Animation/Background/Ambient_50.ExportJson", 1, {"Loop"});
    Share::BackgroundData data;
    data.Filename = "Background/Bg_Test.json";
    // Both children name the same record, and each must still get an effect object of its own.
    data.Effect = {{"Pos_Ambient1", 50}, {"Pos_Ambient2", 50}};

    field->initBackground(&data);
    eng::Widget* background = field->getBackground();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getTag(), BaseScene::kTagBackground);
    EXPECT_EQ(background->getLocalZOrder(), 0);
    for (const char* name : {"Pos_Ambient1", "Pos_Ambient2"}) {
        eng::Node* holder = background->getChildByName(name);
        ASSERT_NE(holder, nullptr);
        ASSERT_EQ(holder->getChildrenCount(), 1u) << name;
        EXPECT_NE(dynamic_cast<AnimationObject*>(holder->getChildren()[0]), nullptr);
    }
    // Idle is started by initBackground itself; the test never asks for it.
    EXPECT_TRUE(eng::LayoutAnimator::isPlaying(background, "Idle"));

    // The critical effect is a layout animation of the background, looked up by its name in the
    // layout file.
    field->ShowCriticalEffect();
    EXPECT_TRUE(eng::LayoutAnimator::isPlaying(background, "Critical"));
    field->PlayBackgroundAction(7);  // no such animation: nothing happens
    // Leaving the scene has to stop the animations, the looping Idle among them, since that one
    // would never end by itself.
    field->ExitScene();
    for (const char* name : {"Idle", "SkillStart", "Critical"}) {
        EXPECT_FALSE(eng::LayoutAnimator::isPlaying(background, name)) << name;
    }

    // A second background replaces the first.
    field->initBackground(&data);
    EXPECT_NE(field->getBackground(), background);
    // A changed pointer alone would not show that the old layout is gone, so the children with the
    // background tag are counted as well. The comparison adds 1 or 0.
    int layouts = 0;
    for (eng::Node* child : field->getChildren()) {
        layouts += child->getTag() == BaseScene::kTagBackground;
    }
    EXPECT_EQ(layouts, 1);
    ExpectNoToast();
}

TEST_F(BaseSceneTest, ABackgroundChildMissingFromItsLayoutIsReportedAndSkipped) {
    PutWritable("Background/Bg_Short.json", R"({"version": 1, "root": {"name": "Bg_Short",
        "children": [{"name": "Pos_Ambient1"}]}, "animations": [
        {"name": "Idle", "length": 10, "tracks": []}]})");
    PutArmature("Animation/Background/Ambient_51.ExportJson", {{"Loop", 20, true}});
    AddArmatureRecord(51, "Animation/Background/Ambient_51.ExportJson", 1, {"Loop"});
    Share::BackgroundData data;
    data.Filename = "Background/Bg_Short.json";
    data.Effect = {{"Pos_Ambient1", 51}, {"Pos_Ambient2", 51}};

    // The data asks for two children and the layout has one. The toast names the layout's root and
    // the child that was not found.
    field->initBackground(&data);
    expectedToasts = {"UI -- Child Not Found( Bg_Short-Pos_Ambient2 )\n"};
    EXPECT_EQ(Toasts(), expectedToasts);
    // The missing child does not cost the other its effect.
    EXPECT_EQ(field->getBackground()->getChildByName("Pos_Ambient1")->getChildrenCount(), 1u);
}

// Both play scenes stack their hero units by slot: 1 and 3 in front, then 4,
// then 2 and 5.
TEST(BaseSceneUnits, UnitsStackByTheirPartySlot) {
    // The higher number is drawn in front: slots 1 and 3 share 5, slot 4 has 3, slots 2 and 5
    // share 2. The function is static and needs no scene, so the test has no fixture.
    const std::pair<int, int> cases[] = {{1, 5}, {2, 2}, {3, 5}, {4, 3}, {5, 2}};
    for (const auto& [slot, z] : cases) {
        EXPECT_EQ(BaseScene::UnitZOrder(slot), z) << "slot " << slot;
    }
}

}  // namespace
