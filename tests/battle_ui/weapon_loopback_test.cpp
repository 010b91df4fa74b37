// Weapons against the in-process stand-in server: the player comes through
// the title into the real battle screen, equips, takes off and evolves
// weapons through the hero detail view and the weapon page; the server's
// stored account then holds the same holders and grades as the screen, and
// so does the game after a reload through the title.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "app/network.h"
#include "battle_ui/alarms_help.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/inner_character.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_weapon.h"
#include "core/game_data.h"
#include "play/battle_scene.h"
#include "support/loopback_fixture.h"
#include "ui/common_popups.h"

namespace {

using View = BattleUILayer::InnerCharacter;
// The tab classes share their names with the view's tab numbers.
using InfoTab = class BattleUILayer::InnerCharacter::InfoPanel;
using WeaponTab = class BattleUILayer::InnerCharacter::WeaponPanel;
using EvolTab = class BattleUILayer::InnerCharacter::EvolPanel;
using WeaponPage = BattleUILayer::MenuWeapon;

class WeaponLoopbackTest : public loopbacktest::LoopbackTest {
protected:
    void TearDown() override {
        if (view != nullptr) {
            view->Clear();
            view = nullptr;
        }
        loopbacktest::LoopbackTest::TearDown();
    }

    // A returning player whose server account holds weapons 1 and 2, both
    // free at grade 1, and enough stones of weapon 2 for its next grade.
    void SetUpPlayer(int stones) {
        SetUpReturningPlayer();
        EditAccount([&](rapidjson::Document& account) {
            auto& alloc = account.GetAllocator();
            rapidjson::Value& user = account["user"];
            for (const char* key : {"weapon", "weapon_stone"}) {
                user.RemoveMember(key);
            }
            rapidjson::Value weapons(rapidjson::kArrayType);
            rapidjson::Value weaponStones(rapidjson::kArrayType);
            for (int index : {1, 2}) {
                rapidjson::Value w(rapidjson::kObjectType);
                w.AddMember("index", rapidjson::Value(std::to_string(500 + index).c_str(), alloc),
                            alloc);
                w.AddMember("share:weapon:index", index, alloc);
                w.AddMember("equip_character", 0, alloc);
                w.AddMember("grade", 1, alloc);
                weapons.PushBack(w, alloc);
                rapidjson::Value s(rapidjson::kObjectType);
                s.AddMember("share:weapon:index", index, alloc);
                s.AddMember("num", index == 2 ? stones : 0, alloc);
                weaponStones.PushBack(s, alloc);
            }
            user.AddMember("weapon", weapons, alloc);
            user.AddMember("weapon_stone", weaponStones, alloc);
        });
    }

    void EnterBattle() {
        loopbacktest::LoopbackTest::EnterBattle();
        RunFrames(30);  // the offline earnings' popup has closed
    }
    // Settled, with the shown hero's detail view kept current each frame.
    bool Idle() override {
        return Run(
            [this] {
                if (view != nullptr && shown != nullptr) {
                    view->Update(shown);
                }
                return Settled();
            },
            kIdleLimitMs);
    }
    // The hero's detail view on its weapon tab.
    WeaponTab* ShowWeaponTab(int hero) {
        if (view != nullptr) {
            view->Clear();
        }
        shown = gd().getRCharacterData(hero);
        view = new View();
        view->Init(
            layer, nullptr, View::HeroMenu, [] {}, View::WeaponPanel);
        layer->getRootWidget()->addChild(view->widget, BattleUILayer::kZPopup);
        view->Update(shown);
        RunFrames(1);
        view->Update(shown);
        return dynamic_cast<WeaponTab*>(view->getPanel(View::WeaponPanel));
    }
    // Taps the equip button of the tab's row of that weapon.
    bool EquipRow(WeaponTab* tab, int weapon) {
        for (int i = 0; i < 2; ++i) {
            view->Update(shown);
            RunFrames(1);
        }
        for (size_t k = 0; k < tab->listed.size() && k < tab->rows.size(); ++k) {
            if (tab->listed[k]->share_weapon_index == weapon) {
                const bool shownRow = eng::TapWidget(tab->rows[k]->equipButton);
                RunFrames(1);
                return shownRow;
            }
        }
        return false;
    }
    // The server's stored weapon of that design: holder and grade.
    std::pair<int, int> ServerWeapon(int index) {
        rapidjson::Document stored = ServerAccount();
        if (!stored.IsObject() || !stored["user"].HasMember("weapon")) {
            return {-1, -1};
        }
        for (const auto& w : stored["user"]["weapon"].GetArray()) {
            if (w["share:weapon:index"].GetInt() == index) {
                return {w["equip_character"].GetInt(), w["grade"].GetInt()};
            }
        }
        return {-1, -1};
    }
    std::pair<int, int> ClientWeapon(int index) {
        const Resource::Weapon* w = gd().getRWeaponData(index);
        return w != nullptr ? std::make_pair(w->equip_character, w->grade) : std::make_pair(-1, -1);
    }

    View* view = nullptr;
    Resource::Character* shown = nullptr;
};

TEST_F(WeaponLoopbackTest, EquipTakeOffAndEvolveLeaveTheServerWithTheScreensHoldersAndGrades) {
    SetUpPlayer(20);
    EnterBattle();
    ASSERT_TRUE(gd().getRWeaponData(1)->owned);
    ASSERT_TRUE(gd().getRCharacterData(1)->owned);
    ASSERT_TRUE(gd().getRCharacterData(2)->owned);

    // weapon 1 on hero 1, then weapon 2 on hero 1 (weapon 1 comes off)
    WeaponTab* tab = ShowWeaponTab(1);
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(EquipRow(tab, 1));
    ASSERT_TRUE(Idle());
    view->Update(shown);
    ASSERT_TRUE(EquipRow(tab, 2));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(ServerPosts("Change_Weapon(17)"), 2);
    EXPECT_EQ(ClientWeapon(1).first, 0);
    EXPECT_EQ(ClientWeapon(2).first, 1);
    EXPECT_EQ(ServerWeapon(2).first, 1);
    // weapon 1 on hero 2
    tab = ShowWeaponTab(2);
    ASSERT_TRUE(EquipRow(tab, 1));
    ASSERT_TRUE(Idle());
    view->Clear();
    view = nullptr;

    // the weapon page: weapon 2 taken off, then evolved
    layer->OpenMenu();
    layer->getMainMenu()->PopupOpen(BattleUILayer::MainMenu::Equip, false);
    RunFrames(2);
    auto* page = dynamic_cast<WeaponPage*>(layer->getMainMenu()->getOpenPage());
    ASSERT_NE(page, nullptr);
    page->Select(gd().getRWeaponData(2));
    RunFrames(2);
    ASSERT_TRUE(eng::TapWidget(page->takeOffButton));
    RunFrames(1);
    UIPopupCommon* dialog = layer->getCommonPopup();
    ASSERT_NE(dialog, nullptr);
    eng::TapWidget(dialog->okButton);
    ASSERT_TRUE(Idle());
    RunFrames(15);  // the dialog has closed
    page->ChangeMenuTap(WeaponPage::Evolution);
    RunFrames(2);
    ASSERT_TRUE(page->evolveButton->isBright());
    eng::TapWidget(page->evolveButton);
    RunFrames(1);
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(Run([this] { return layer->popupEvolWeapon != nullptr; }));

    EXPECT_EQ(ClientWeapon(1), std::make_pair(2, 1));
    EXPECT_EQ(ClientWeapon(2), std::make_pair(0, 2));
    EXPECT_EQ(ServerWeapon(1), ClientWeapon(1));
    EXPECT_EQ(ServerWeapon(2), ClientWeapon(2));
    EXPECT_EQ(gd().getRCharacterData(2)->weapon, gd().getRWeaponData(1));
    EXPECT_EQ(gd().getRCharacterData(1)->weapon, nullptr);

    // Reloaded from the server through the title: the same holders and grades.
    BattleUILayer* before = layer;
    doc().ReplaceScene(SceneType::Title);
    ASSERT_TRUE(Run([before] {
        auto* battle = dynamic_cast<BattleScene*>(Document::getInstance()->getCurrentScene());
        return battle != nullptr && battle->uiLayer != nullptr && battle->uiLayer != before;
    }));
    layer = dynamic_cast<BattleScene*>(doc().getCurrentScene())->uiLayer;
    EXPECT_EQ(ClientWeapon(1), std::make_pair(2, 1));
    EXPECT_EQ(ClientWeapon(2), std::make_pair(0, 2));
    EXPECT_EQ(gd().getRCharacterData(2)->weapon, gd().getRWeaponData(1));
    EXPECT_EQ(gd().getRCharacterData(1)->weapon, nullptr);
    for (const std::string& toast : Toasts()) {
        EXPECT_NE(toast.find("UI -- Child Not Found("), 0u) << toast;
    }
}

}  // namespace
