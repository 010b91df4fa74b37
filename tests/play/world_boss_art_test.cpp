// Everything the raid loads from the package: its three layouts with every
// widget and animation it names, the bosses' armatures with their movements,
// bones and skin, the raid effects, positions and texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/armature.h"
#include "engine/layout_animation.h"
#include "engine/layout_loader.h"
#include "engine/log.h"
#include "engine/sprite_frame_cache.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "play/play_fixture.h"
#include "play/world_boss_ui_layer.h"

namespace {

// Checks the raid's packaged art and tables by name, without starting a raid. Layouts are loaded,
// searched for widgets and animations, and watched for log lines; boss files are registered, built
// into armatures and asked for their movements and bones. Sprite frames are loaded ahead of the
// armatures, so the picture named by the Core bone can be looked up as well. A second fixture at
// the end builds the lobby's boss figure from a boss record and checks which armature it picks.
struct LayoutCase {
    const char* file;
    // Paths from the layout's root, with a slash between parent and child.
    std::vector<std::string> widgets;
    std::vector<std::string> animations;
};

class WorldBossArtTest : public playtest::PlayTest {};

TEST_F(WorldBossArtTest, TheRaidLayoutsHoldEveryWidgetAndAnimationTheRaidNames) {
    // The order matters: the touch check after the loop loads the result layout again as cases[1].
    const LayoutCase cases[] = {
        {"UI/Menu_World_BossRaid_Ingame.ExportJson",
         {"TouchBlock",
          "Pnl_Time",
          "Pnl_Stats",
          "Pnl_Shield",
          "Warning",
          "Main_Skill",
          "Pos_Boss",
          "Pos_Shield",
          "Txt_DmgValue",
          "Txt_Combo",
          "Txt_Combo_Value",
          "Pnl_Time/Txt_Minute",
          "Pnl_Time/Txt_Second",
          "Pnl_Time/Txt_MilliSecond",
          "Pnl_Time/Txt_MinuteMark",
          "Pnl_Time/Txt_SecondMark",
          "Pnl_Stats/Txt_TouchDamage",
          "Pnl_Stats/Txt_HeroDamage",
          "Pnl_Stats/Txt_TouchDamage_Value",
          "Pnl_Stats/Txt_HeroDamage_Value",
          "Pnl_Shield/Txt_ShieldOn",
          "Pnl_Shield/ProgressBar",
          "Pnl_Shield/Txt_TouchCount"},
         {"Combo", "Warning", "ShieldTouch", "ShieldOn", "ShieldBreak"}},
        {"UI/Menu_World_BossRaid_Ingame_Result.ExportJson",
         {"Panel", "Main", "Main/Pnl_SelectedHero1/Img_Pos", "Main/Pnl_SelectedHero1/Star_Panel",
          "Main/Pnl_SelectedHero5/Img_Pos", "Main/Pnl_SelectedHero5/Star_Panel",
          "Main/Txt_TouchDmgValue", "Main/Txt_HeroDmgValue", "Main/Txt_SumValue",
          "Main/Txt_DmgValue", "Main/Txt_RaidResult", "Main/Txt_Damage",
          "Main/Txt_AccumulateDamage", "Main/Txt_TouchDmg", "Main/Txt_HeroDmg", "Main/Txt_Sum",
          "Main/Btn_GotoLobby", "Main/Btn_GotoLobby/Txt_GotoLobby"},
         {"RaidResult", "RaidResult_Loop"}},
        {"UI/Menu_World_BossRaid_Ingame_Result_RankUp.ExportJson",
         {"Panel", "Main", "Main/Txt_PrevRank", "Main/Txt_PrevRankPercent", "Main/Txt_NowRank",
          "Main/Txt_NowRankPercent", "Main/Txt_RankUp", "Main/Btn_Confirm",
          "Main/Btn_Confirm/Txt_Confirm"},
         {}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.file);
        // Made before the load and anew for each layout, so it catches what loading and the
        // lookups below write, and one layout's messages are not blamed on the next.
        eng::LogCapture log;
        eng::Widget* root = eng::LayoutLoader::load(c.file);
        ASSERT_NE(root, nullptr);
        for (const std::string& path : c.widgets) {
            EXPECT_NE(eng::FindWidgetByPath(root, path), nullptr) << path;
        }
        for (const std::string& name : c.animations) {
            // Inside the loop on purpose: a layout that names no animations, such as the rank-up
            // popup, may come without an animation set.
            ASSERT_NE(root->getLayoutAnimations(), nullptr);
            EXPECT_NE(root->getLayoutAnimations()->find(name), nullptr) << name;
        }
        // A load can return a root and still have logged a complaint, so the log is checked as
        // well as the pointers.
        EXPECT_FALSE(log.Contains("Layout")) << c.file;
    }
    // The result's panel takes every touch behind the popup's body.
    eng::Widget* result = eng::LayoutLoader::load(cases[1].file);
    EXPECT_TRUE(eng::FindWidgetByPath(result, "Panel")->isTouchEnabled());
}

TEST_F(WorldBossArtTest, TheBossArmaturesPlayEveryRaidMovementAndCarryTheEffectBones) {
    // Needed for the hasSpriteFrame check at the end, which looks in this cache.
    eng::SpriteFrameCache::Instance().addSpriteFramesWithFile("Image/WorldBoss.plist");
    for (const char* file : {"Animation/WorldBoss/WorldBoss_Mechanic.ExportJson",
                             "Animation/WorldBoss/WorldBoss_Dragon.ExportJson"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(eng::ArmatureDataManager::Instance().addArmatureFileInfo(file));
        std::string name = file;
        // Cuts the armature's name out of the path:
        // Animation/WorldBoss/WorldBoss_Dragon.ExportJson first becomes
        // WorldBoss_Dragon.ExportJson, then WorldBoss_Dragon.
        name = name.substr(name.rfind('/') + 1);
        name = name.substr(0, name.find('.'));
        eng::Armature* boss = eng::Armature::create(name);
        ASSERT_NE(boss, nullptr);
        for (const char* movement :
             {"Start", "Idle", "Idle1", "Damaged", "ShieldBreak", "ShieldStart"}) {
            EXPECT_TRUE(boss->hasMovement(movement)) << movement;
        }
        for (const char* bone :
             {"Effect1", "Effect2", "Effect3", "Effect4", "Effect5", "SkillEffect"}) {
            EXPECT_NE(boss->getBone(bone), nullptr) << bone;
        }
    }
    // Can be created by name alone because the loop above has already registered its file.
    eng::Armature* mechanic = eng::Armature::create("WorldBoss_Mechanic");
    ASSERT_NE(mechanic->getBone("Core"), nullptr);
    // The bone holds a frame name, not a picture, so the next check makes sure that the name leads
    // to a loaded frame.
    EXPECT_EQ(mechanic->getBone("Core")->getDisplayName(), "WorldBoss/Core_1.png");
    EXPECT_TRUE(eng::SpriteFrameCache::Instance().hasSpriteFrame("WorldBoss/Core_1.png"));
    for (const char* effect : {"Animation/Effect/Fx_ShieldStart.ExportJson",
                               "Animation/Effect/Fx_ShieldBreak.ExportJson",
                               "Animation/Effect/Fx_RaidReadyGo.ExportJson"}) {
        // Effects are only registered here; their movements are not looked at.
        EXPECT_TRUE(eng::ArmatureDataManager::Instance().addArmatureFileInfo(effect)) << effect;
    }
}

TEST_F(WorldBossArtTest, TheRaidsPositionsAndTextsArePackaged) {
    // This fixture adds no SetUp of its own, so the test that reads the tables parses them itself.
    doc().parseData();
    for (const char* key : {"Worldboss_Monster", "Worldboss_Damage_Font", "Worldboss_Character1",
                            "Worldboss_Character5", "World_Monster"}) {
        eng::Vec2 at = doc().getDataPointValue(DataTable::Position, key);
        // Looser than a test for positive values: one coordinate may be zero or negative, and only
        // the origin itself fails.
        EXPECT_TRUE(at.x != 0.0f || at.y != 0.0f) << key;
    }
    for (const char* key :
         {"ShieldOn", "RaidResult", "ThisStageDmg", "TodayAccuDmg", "Touch", "Hero", "Total",
          "GotoLobby", "WorldbossRankUpPer", "RankUp", "TouchDamage", "HeroDamage", "Confirm"}) {
        EXPECT_NE(doc().getDataUiString(key), "") << key;
    }
    // The lookups must not have raised a message to the player either.
    EXPECT_TRUE(Toasts().empty());
}

}  // namespace

namespace {

class WorldbossIconTest : public playtest::PlayTest {};

TEST_F(WorldbossIconTest, TheLobbyFigureIsTheMechanicForBossOneAndTheDragonForOthers) {
    auto boss = std::make_unique<Share::WorldBossBoss>();
    boss->index = 1;
    // A picture and the bone that wears it; the last part of the test reads it back from the
    // figure's Core bone.
    boss->Bone.push_back(Share::Bone{"WorldBoss/Core_1.png", "Core"});
    gd().shareData.worldbossBosses[1] = std::move(boss);
    struct Row {
        int kind;
        const char* armature;
    };
    // Kinds 2 and 7 get no record in this test and must still give a dragon, which shows that the
    // choice rests on the kind being 1 or not.
    for (Row row :
         {Row{1, "WorldBoss_Mechanic"}, Row{2, "WorldBoss_Dragon"}, Row{7, "WorldBoss_Dragon"}}) {
        WorldbossIcon* icon = WorldbossIcon::create(row.kind);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getArmatureName(), row.armature);
        EXPECT_EQ(icon->getCurrentMovementName(), "Idle");
        EXPECT_FLOAT_EQ(icon->getAnchorPoint().x, 0.5f);
        EXPECT_EQ(icon->bossKind, row.kind);
    }
    WorldbossIcon* mechanic = WorldbossIcon::create(1);
    // A fresh figure, since those of the loop are out of scope; its Core bone must show the frame
    // named in the record above.
    EXPECT_EQ(mechanic->getBone("Core")->getDisplayName(), "WorldBoss/Core_1.png");
    EXPECT_TRUE(Toasts().empty());
}

}  // namespace
