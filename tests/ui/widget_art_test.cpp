// The packaged art of the shared widgets against the sample design: every
// hero's armature with the movements and bones the icon uses, the effects
// the skill icons add, and the widget layouts with every image they name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "play/animation_object.h"
#include "ui/common_widgets.h"
#include "widget_fixture.h"

namespace {

class WidgetArtTest : public uitest::WidgetPartTest {};

TEST_F(WidgetArtTest, EveryHeroHasItsArmatureMovementsAndSkinBones) {
    // An empty design would let the loop below pass without looking at a single hero.
    ASSERT_FALSE(gd().shareData.characters.empty());
    for (const auto& entry : gd().shareData.characters) {
        const Share::Character& hero = *entry.second;
        // A fresh capture for each hero, so a logged line is blamed on the hero that caused it.
        eng::LogCapture log;
        CharacterIcon* icon = CharacterIcon::create(&hero, gd().getWeaponData(1));
        ASSERT_TRUE(icon->hasData()) << hero.FileName;
        for (const char* movement : {"Idle", "Attack", "Win"}) {
            EXPECT_TRUE(icon->hasMovement(movement)) << hero.FileName << " " << movement;
        }
        for (const Share::Bone& bone : hero.Bone) {
            // Asserted rather than expected, because the next line calls through the bone pointer.
            ASSERT_NE(icon->getBone(bone.name), nullptr) << hero.FileName << " " << bone.name;
            EXPECT_EQ(icon->getBone(bone.name)->getDisplayName(), bone.image);
        }
        EXPECT_NE(icon->getBone("Weapon"), nullptr) << hero.FileName;
        // The message is evaluated only on failure, so front() is not reached when the captured
        // list is empty.
        EXPECT_TRUE(log.lines().empty()) << hero.FileName << ": " << log.lines().front();
    }
}

TEST_F(WidgetArtTest, SkillIconEffectsHaveTheirArmaturesAndMovements) {
    for (int index : {102, 103, 104, 105}) {
        const Share::AnimationObject* record = gd().getAnimationObjData(index);
        ASSERT_NE(record, nullptr) << index;
        AnimationObject* effect = AnimationObject::createWithIndex(index, nullptr);
        ASSERT_NE(effect->getArmature(), nullptr) << record->file;
        // With no movement names the loop below would have nothing to look up and the test would
        // pass unproven.
        ASSERT_FALSE(record->animationName.empty()) << index;
        for (const std::string& movement : record->animationName) {
            EXPECT_TRUE(effect->getArmature()->hasMovement(movement))
                << record->file << " " << movement;
        }
    }
}

TEST_F(WidgetArtTest, WidgetLayoutsLoadWithEveryImageAndFont) {
    for (const char* name : {"Main_Skill", "Popup_Skill", "Popup_Skill_List", "Main_Monster",
                             "Popup_World_Hero_List"}) {
        eng::LogCapture log;
        eng::Widget* root = UIRoot::getWidget(helper().getUIFileName(name, true));
        ASSERT_NE(root, nullptr) << name;
        EXPECT_EQ(root->getName(), name);
        scene->addChild(root);
        // Read after addChild, so lines logged while the layout enters the scene count as well as
        // those from loading it.
        EXPECT_TRUE(log.lines().empty()) << name << ": " << log.lines().front();
        // Each layout leaves the scene before the next one is loaded, so only one is attached at a
        // time.
        root->removeFromParent();
    }
}

}  // namespace
