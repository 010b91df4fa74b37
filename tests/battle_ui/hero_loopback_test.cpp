// The hero panel against the in-process stand-in server: the player comes
// through the title into the real battle screen, swaps the hero of slot 1
// for a reserve hero and levels its first mastery on the panel, and a new
// start from the title loads the same placements and levels from the server.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/network.h"
#include "battle_ui/alarms_help.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hero_panels.h"
#include "core/game_data.h"
#include "engine/widget_test_aids.h"
#include "play/battle_scene.h"
#include "support/loopback_fixture.h"
#include "ui/common_popups.h"

namespace {

using MainCharacter = BattleUILayer::MainCharacter;
using InvPanel = MainCharacter::InvPanel;

class HeroLoopbackTest : public loopbacktest::LoopbackTest {
protected:
    void TearDown() override {
        ExpectNoMissingChildToasts();
        loopbacktest::LoopbackTest::TearDown();
    }

    void EnterBattle() {
        loopbacktest::LoopbackTest::EnterBattle();
        RunFrames(15);
    }
    // A new start from the title, as the reconnect scene makes one.
    void Restart() {
        doc().ReplaceScene(SceneType::Title);
        ASSERT_TRUE(
            Run([this] { return dynamic_cast<MainScene*>(doc().getCurrentScene()) != nullptr; }));
        ReachBattle();
        RunFrames(15);
    }
    // Taps, then frames until the common dialog has opened, taps its OK and
    // lets it close.
    bool Confirm(eng::Widget* button) {
        if (!eng::TapWidget(button)) {
            return false;
        }
        RunFrames(15);
        UIPopupCommon* dialog = layer->getCommonPopup();
        if (dialog == nullptr || !eng::TapWidget(dialog->okButton)) {
            return false;
        }
        RunFrames(15);
        return true;
    }
    InvPanel* Inv() { return layer->mainCharacter->invPanel; }
    // Hero by battle slot, and every mastery's level, as the player state has them.
    static std::map<int, int> Party() {
        std::map<int, int> out;
        for (const auto& [slot, hero] : GameData::getInstance()->battleParty) {
            out[slot] = hero->share_character_index;
        }
        return out;
    }
    static std::map<int, int> MasteryLevels() {
        std::map<int, int> out;
        for (const auto& [index, mastery] : GameData::getInstance()->resourceData.masteries) {
            out[index] = mastery->lv;
        }
        return out;
    }
};

TEST_F(HeroLoopbackTest, PlacementsAndMasteryLevelsComeBackTheSameAfterANewStart) {
    SetUpReturningPlayer();
    EnterBattle();
    ASSERT_EQ(Party(), (std::map<int, int>{{1, 1}}));
    ASSERT_EQ(Inv()->panelState, InvPanel::Hero);

    auto* placed = static_cast<InvPanel::PlacePanel*>(Inv()->panels[InvPanel::Hero]);
    ASSERT_TRUE(Confirm(eng::FindWidgetByPath(placed->widget, "Btn_Displace")));
    ASSERT_EQ(Inv()->panelState, InvPanel::Empty);
    auto* empty = static_cast<InvPanel::EmptyPanel*>(Inv()->panels[InvPanel::Empty]);
    // The reserve in owned order (1, 2, 3): hero 3's row is scrolled into view.
    ASSERT_EQ(empty->rows.size(), 3u);
    ASSERT_EQ(empty->rows[2]->hero->share_character_index, 3);
    ASSERT_TRUE(eng::DragList(empty->widget, "ListView", 80.0f));
    RunFrames(5);
    ASSERT_TRUE(Confirm(empty->rows[2]->placeButton));
    ASSERT_EQ(Party(), (std::map<int, int>{{1, 3}}));
    ASSERT_FALSE(placed->masteryRows.empty());
    eng::Button* upgrade = placed->masteryRows.front()->upgradeButton.button;
    Resource::Mastery* first = placed->masteryRows.front()->mastery;
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(upgrade->isBright());
        ASSERT_TRUE(eng::TapWidget(upgrade));
        RunFrames(1);
    }
    EXPECT_EQ(first->lv, 2);
    ASSERT_TRUE(Idle());
    const std::map<int, int> party = Party();
    const std::map<int, int> levels = MasteryLevels();

    const int loads = ServerPosts("Get_Userdata(7)");
    Restart();
    EXPECT_EQ(ServerPosts("Get_Userdata(7)"), loads + 1);  // read afresh from the server
    EXPECT_EQ(Party(), party);
    EXPECT_EQ(MasteryLevels(), levels);
    // The panel of the new battle shows them.
    ASSERT_EQ(Inv()->panelState, InvPanel::Hero);
    placed = static_cast<InvPanel::PlacePanel*>(Inv()->panels[InvPanel::Hero]);
    ASSERT_FALSE(placed->masteryRows.empty());
    EXPECT_EQ(placed->hero->share_character_index, 3);
    EXPECT_EQ(placed->masteryRows.front()->levelLabel->getString(), "LV.2");
}

}  // namespace
