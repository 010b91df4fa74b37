// The world stage's packaged content: its layouts with every widget and
// layout animation the screens use, its effect armatures, positions and
// texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/document.h"
#include "engine/armature.h"
#include "engine/layout_animation.h"
#include "engine/layout_loader.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "play/play_fixture.h"

namespace {

// Loads the packaged layouts, armatures and tables through the engine's loaders and the document,
// and checks that the names are there to be found. SetUp parses the tables once the play fixture
// is up. The layout test walks a table of cases and looks up widget paths, animation names and the
// root's touch flag. The other test registers each effect file before it builds an armature from
// it, then reads positions and texts from the parsed tables.
class WorldArtTest : public playtest::PlayTest {
protected:
    void SetUp() override {
        playtest::PlayTest::SetUp();
        doc().parseData();
    }
};

TEST_F(WorldArtTest, LayoutsHoldEveryWidgetAndAnimation) {
    struct Case {
        const char* layout;
        std::vector<std::string> paths;
        std::vector<std::string> animations;
        // Compared for equality with the root's touch flag, so a popup root that stopped taking
        // touches fails, and so does a Campaign root that began to.
        bool takesEveryTouch;
    };
    const Case cases[] = {
        {"Campaign",
         {"TouchBlock", "Btn_Stop", "Txt_Combo_Value", "Pnl_Coin/Txt_Gold_Value",
          "Pnl_Time/Txt_Minute", "Pnl_Time/Txt_Second", "Pnl_Time/Txt_MilliSecond",
          "Pnl_Stage_Goal_List_1/Txt_Goal_Content", "Pnl_Stage_Goal_List_2/Txt_Goal_Content",
          "Pnl_Stage_Goal_List_3/Txt_Goal_Content", "Pnl_Stats/Txt_TouchDamage_Value",
          "Pnl_Stats/Txt_HeroDamage_Value", "Pnl_Stats/Txt_TouchDamage",
          "Pnl_Stats/Txt_HeroDamage"},
         {"Warning", "Combo", "Combo_Expired", "Combo_End"},
         false},
        {"Campaign_Popup_Stop",
         {"Main/Txt_Stop", "Main/Btn_Resume/Txt_Resume", "Main/Btn_Exit/Txt_GiveUp"},
         {},
         true},
        {"Campaign_Result_Win",
         {"Main/Panel/Btn_Exit/Txt_StageSelect", "Main/Panel/Btn_Retry/Txt_Retry",
          "Main/Txt_GetGold", "Main/Txt_Reward", "Main/Txt_NoReward", "Main/Txt_GetGold_Value",
          "Main/Pnl_Stage_Goal_List_1/Txt_Goal_Content",
          "Main/Pnl_Stage_Goal_List_2/Txt_Goal_Content",
          "Main/Pnl_Stage_Goal_List_3/Txt_Goal_Content", "Main/Star_1", "Main/Star_2",
          "Main/Star_3", "Main/WinParticle", "Main/Panel_Change_ManaCoin/Txt_Change_ManaCoin_1",
          "Main/Panel_Change_ManaCoin/Txt_Change_ManaCoin_2", "Main/Pnl_Reward/Img_Pos",
          "Main/Pnl_Reward/Txt_RewardName", "Main/Pnl_Reward/Txt_RewardSort"},
         {"Win_Ani_1", "Win_Ani_2", "Goal_Clear_1", "Goal_Clear_2", "Goal_Clear_3", "Star_Ani"},
         true},
        {"Campaign_Result_Lose",
         {"Main/Buttons/Btn_Exit/Txt_StageSelect", "Main/Buttons/Btn_Retry/Txt_Retry"},
         {"Lose_Ani_1", "Lose_Ani_2"},
         true},
    };
    for (const Case& c : cases) {
        // Paths such as Main/Star_1 do not say which layout they belong to, so the trace adds its
        // name to each failure.
        SCOPED_TRACE(c.layout);
        eng::Widget* root = eng::LayoutLoader::load(std::string("UI/") + c.layout + ".ExportJson");
        // Fatal, because the root is dereferenced below; a layout that does not load also ends the
        // test before the later cases.
        ASSERT_NE(root, nullptr);
        for (const std::string& path : c.paths) {
            EXPECT_NE(eng::FindWidgetByPath(root, path), nullptr) << path;
        }
        for (const std::string& name : c.animations) {
            // A root may have no animation set. The null is passed on as a failed lookup, so the
            // test reports the missing name instead of crashing.
            EXPECT_NE(
                root->getLayoutAnimations() ? root->getLayoutAnimations()->find(name) : nullptr,
                nullptr)
                << name;
        }
        EXPECT_EQ(root->isTouchEnabled(), c.takesEveryTouch);
    }
}

TEST_F(WorldArtTest, EffectsPositionsAndTextsArePackaged) {
    for (const char* file :
         {"Animation/Effect/Fx_ReadyGo.ExportJson", "Animation/Effect/Fx_BossWarning.ExportJson",
          "Animation/Effect/Fx_WinParticle.ExportJson",
          "Animation/Effect/Fx_StageBossWarning.ExportJson"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(eng::ArmatureDataManager::Instance().addArmatureFileInfo(file));
        // An armature is created by its bare name, not its path, and its file has to be registered
        // first.
        eng::Armature* armature = eng::Armature::create(Document::getFileNameFromPath(file));
        ASSERT_NE(armature, nullptr);
        EXPECT_TRUE(armature->hasMovement("Play"));
    }
    for (const char* key : {"World_Monster", "World_Damage_Font", "World_Monster_HP"}) {
        eng::Vec2 at = doc().getDataPointValue(DataTable::Position, key);
        // Both coordinates must be above zero, so a point on either axis fails too.
        EXPECT_TRUE(at.x > 0.0f && at.y > 0.0f) << key;
    }
    for (const char* key : {"Resume", "GiveUp", "Pause", "TouchDamage", "HeroDamage", "Retry",
                            "StageSelect", "GetGold", "GetReward", "NoReward"}) {
        EXPECT_FALSE(doc().getDataUiString(key).empty()) << key;
    }
    // Compared word for word, so the %s and %d placeholders are checked along with the text. The
    // number picks one of several lines under the same key.
    EXPECT_EQ(doc().getDataDialogString("WorldMonsterExPopUp", 1), "%s is already in your party");
    EXPECT_EQ(doc().getDataDialogString("WorldMonsterExPopUp", 2), "It turns into %d coins");
    EXPECT_EQ(doc().getDataDialogString("EndProduct"), "Hero");
}

}  // namespace
