// The HUD on the real battle layer: every part takes its guide's place with
// every widget it looks up, the parts live through the layer's own frames,
// the HUD's layouts load with every image and font, and bad data shows
// empty text instead of failing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "play/animation_object.h"
#include "support/battle_screen_fixture.h"
#include "ui/common_popups.h"

namespace {

using battletest::BattleScreenTest;

// Runs the HUD on the real battle layer, where the parts are made by the layer and reached through
// its fields. The set-up registers the two sprite sheets before the battle starts, so their frames
// are there when the screen is built. Tests then open popups, press the back key or load layouts
// directly, and use toasts and captured log lines as the sign of a missing widget, image or font.
class HudScreenTest : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        for (const char* sheet : {"UI/Brackwater_UI1.plist", "Image/Characters_Effects1.plist"}) {
            eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(sheet);
        }
        StartBattle();
    }
    void TearDown() override {
        // A part that misses a widget of its layout fails the test.
        for (const std::string& toast : MissingChildToasts()) {
            // Read before the base teardown runs, while the test's recorded toasts are still at
            // hand.
            ADD_FAILURE() << toast;
        }
        BattleScreenTest::TearDown();
    }
};

TEST_F(HudScreenTest, EveryHudPartTakesItsGuidesPlaceAndFindsEveryWidget) {
    Frames(10);
    // Both arrays keep the same order, since the loop pairs each part with its guide by index.
    UIRoot* parts[] = {layer->mainMoney, layer->mainTouch, layer->mainStage, layer->mainMonster,
                       layer->mainSkill};
    const char* guides[] = {"Main_Gold", "Main_Touch", "Main_Stage", "Main_Monster", "Main_Skill"};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(parts[i], nullptr) << guides[i];
        ASSERT_NE(parts[i]->widget, nullptr) << guides[i];
        EXPECT_EQ(parts[i]->widget->getParent(), layer->getRootWidget()) << guides[i];
        EXPECT_EQ(parts[i]->widget->getName(), guides[i]);
    }
    // Every popup the HUD opens finds its widgets too.
    layer->CreatePopup(PopupType::Money);
    layer->CreatePopup(PopupType::MoneyFill);
    layer->CreatePopup(PopupType::Touch);
    layer->CreatePopup(PopupType::Skill);
    layer->CreatePopupHelp(4);
    layer->CreatePopupBackProg(Number(5), Number(50));
    Frames(30);
    // Six popups were opened but four are registered: the help and offline popups are held in the
    // layer's popupHelp and popupWait fields instead.
    EXPECT_EQ(layer->getRegistry().size(), 4u);
    for (const std::string& toast : Toasts()) {
        EXPECT_EQ(toast.find("Not Find Guide"), std::string::npos) << toast;
    }
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
}

TEST_F(HudScreenTest, TheBackKeyClosesTheOfflinePopupThenTheRegistryPopups) {
    layer->CreatePopup(PopupType::Touch);
    layer->CreatePopupBackProg(Number(5), Number(50));
    ASSERT_NE(layer->popupWait, nullptr);
    Back();  // within its first 0.6 s
    // The flag drops at once, while the popup itself is gone only after the frames that follow.
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::BackProgress));
    Frames(30);
    EXPECT_EQ(layer->popupWait, nullptr);
    // Drops the sounds of the first press, so that the list below holds those of the second alone.
    ClearSounds();
    Back();
    EXPECT_EQ(layer->getRegistryPopup(PopupType::Touch), nullptr);
    EXPECT_EQ(Sounds(), std::vector<int>{14});
    // Closing by the back key takes the popup out of the registry at once, yet its flag is still
    // set at this point.
    EXPECT_TRUE(layer->GetPopupChecker(PopupCheckerSlot::Touch));
    Frames(30);
}

TEST_F(HudScreenTest, HudLayoutsLoadWithEveryImageAndFont) {
    for (const char* name :
         {"Main_Gold", "Main_Touch", "Stat_Text", "Main_Stage", "Buff_Icon", "Popup_User_Connect",
          "Popup_Help", "Popup_Touch", "Popup_Mastery", "Popup_Money", "Popup_MoneyFill"}) {
        // A fresh capture for each name ties a logged line to the layout that caused it; it must
        // exist before the load to catch what loading reports.
        eng::LogCapture log;
        eng::Widget* root = UIRoot::getWidget(UIHelper::getInstance()->getUIFileName(name, true));
        ASSERT_NE(root, nullptr) << name;
        EXPECT_EQ(root->getName(), name);
        layer->getRootWidget()->addChild(root);
        EXPECT_TRUE(log.lines().empty()) << name << ": " << log.lines().front();
        // Taken off again so that the layouts do not pile up on the layer.
        root->removeFromParent();
    }
    // Among these are the effects that the tap and stage tests expect, such as 37, 100 and 998;
    // here their armatures must load without a log line.
    for (int index : {8, 9, 37, 100, 101, 979, 980, 987, 998, 1000}) {
        eng::LogCapture log;
        AnimationObject* effect = AnimationObject::createWithIndex(index);
        ASSERT_NE(effect, nullptr) << index;
        EXPECT_NE(effect->getArmature(), nullptr) << index;
        EXPECT_TRUE(log.lines().empty()) << index << ": " << log.lines().front();
    }
}

TEST_F(HudScreenTest, AHelpKindWithoutTextShowsAnEmptyBody) {
    // Kind 42 has no help text. The popup must still open with its first list item in place,
    // holding an empty string.
    layer->CreatePopupHelp(42);
    ASSERT_NE(layer->popupHelp, nullptr);
    auto* list = dynamic_cast<eng::ListView*>(
        eng::FindWidgetByPath(layer->popupHelp->widget, "Main/ListView"));
    ASSERT_NE(list, nullptr);
    auto* body = dynamic_cast<eng::BitmapText*>(list->getItem(0));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getString(), "");
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
}

}  // namespace
