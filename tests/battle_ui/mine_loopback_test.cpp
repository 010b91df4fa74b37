// The mine page against the in-process stand-in server: the player comes
// through the title into the real battle screen, buys a mine and collects
// what a gem mine dug; the server's account and the screen agree on what
// each answer changed.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "app/network.h"
#include "battle_ui/alarms_help.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_mine.h"
#include "core/game_data.h"
#include "play/battle_scene.h"
#include "server/json_fields.h"
#include "support/loopback_fixture.h"
#include "ui/common_popups.h"

namespace {

using MenuMine = BattleUILayer::MenuMine;
using Row = BattleUILayer::MenuMine::MineList;

constexpr int kGemMine = 1;

// Nothing is played in here: SetUpPlayer() shapes the account on the server, EnterBattle() brings
// it to the client, and the tests compare gd() with ServerAccount() afterwards. The account must
// be set before the battle is entered, as the client starts from what the server holds then.
class MineLoopbackTest : public loopbacktest::LoopbackTest {
protected:
    void TearDown() override {
        ExpectNoMissingChildToasts();
        loopbacktest::LoopbackTest::TearDown();
    }

    // A returning player whose server account holds this gold and, when
    // `reward` is 0 or more, gem mine 1 open with that much dug.
    void SetUpPlayer(int gold, int reward) {
        SetUpReturningPlayer();
        EditAccount([&](rapidjson::Document& account) {
            auto& alloc = account.GetAllocator();
            rapidjson::Value& user = account["user"];
            for (const char* key : {"money:n", "money:u"}) {
                // AddMember does not look for an existing name. Without the removal the object
                // would hold two members of one name, and a lookup would find the old one.
                user.RemoveMember(key);
            }
            user.AddMember("money:n", gold, alloc);
            user.AddMember("money:u", 0, alloc);
            // A negative reward leaves the account's mines as they are, which the buying test
            // needs.
            if (reward >= 0) {
                rapidjson::Value mine(rapidjson::kObjectType);
                mine.AddMember("index", "7001", alloc);
                mine.AddMember("share:mine:index", kGemMine, alloc);
                mine.AddMember("lv", 1, alloc);
                mine.AddMember("update_time", 0, alloc);
                mine.AddMember("reward_data", reward, alloc);
                // With no DPS the long time since update_time 0 digs nothing, so reward_data stays
                // at the amount the test asked for.
                mine.AddMember("dps:n", 0, alloc);
                mine.AddMember("dps:u", 0, alloc);
                mine.AddMember("hp:n", 1000, alloc);
                mine.AddMember("hp:u", 0, alloc);
                account.RemoveMember("mine");
                rapidjson::Value list(rapidjson::kArrayType);
                // PushBack moves the value: `mine` is null afterwards, so its members have to be
                // complete by now.
                list.PushBack(mine, alloc);
                account.AddMember("mine", list, alloc);
            }
        });
    }

    // Null when an answer is still outstanding after the first frames, or when the open page is
    // not the mine page.
    MenuMine* OpenMinePage() {
        layer->getMainMenu()->OpenImmediately(true);
        layer->getMainMenu()->PopupOpen(BattleUILayer::MainMenu::Mine, true);
        RunFrames(5);
        if (!Idle()) {
            return nullptr;
        }
        RunFrames(20);  // the page's opening movement ends
        return dynamic_cast<MenuMine*>(layer->getMainMenu()->getOpenPage());
    }
    // The pointer leads into `account`, so that document must outlive it. Null when there is no
    // mine list or the mine is not in it.
    const rapidjson::Value* ServerMine(const rapidjson::Document& account, int mine) {
        const rapidjson::Value* list = bwserver::GetArray(account, "mine");
        return list != nullptr ? bwserver::FindElement(*list, "share:mine:index", mine) : nullptr;
    }
};

TEST_F(MineLoopbackTest, CollectingAGemMinePaysTheServersGemsOnce) {
    SetUpPlayer(0, 3);
    EnterBattle();
    MenuMine* page = OpenMinePage();
    ASSERT_NE(page, nullptr);
    Row* row = page->FindRow(kGemMine);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->collectButton->isBright());
    // Read before the tap, as both sides are held against this amount plus 3.
    const int gems = gd().resourceData.account->cash;
    eng::TapWidget(row->collectButton);
    RunFrames(1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(gd().resourceData.account->cash, gems + 3);
    // The answer has changed the account; the row needs one more frame to dim its button.
    RunFrames(1);
    EXPECT_FALSE(row->collectButton->isBright()) << "nothing left to collect";

    rapidjson::Document stored = ServerAccount();
    // Indexing a rapidjson value that is no object trips its own assertion, so the type is checked
    // first.
    ASSERT_TRUE(stored.IsObject());
    EXPECT_EQ(stored["user"]["cash"].GetInt(), gems + 3);
    const rapidjson::Value* mine = ServerMine(stored, kGemMine);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(bwserver::GetInt(*mine, "reward_data"), 0);
}

TEST_F(MineLoopbackTest, AMineBoughtStartsAtLevelOneWithItsRockFullOnBothSides) {
    // No mine is added, and the gold is meant to cover the price, which the bright button below
    // confirms.
    SetUpPlayer(10000000, -1);
    EnterBattle();
    MenuMine* page = OpenMinePage();
    ASSERT_NE(page, nullptr);
    Row* row = page->FindRow(kGemMine);
    ASSERT_NE(row, nullptr);
    ASSERT_FALSE(gd().getRMineData(kGemMine)->isOpen);
    ASSERT_TRUE(row->openButton.button->isBright());
    eng::TapWidget(row->openButton.button);
    // The tap only brings up a question; the purchase is sent when its OK button is tapped.
    RunFrames(15);
    ASSERT_NE(layer->getCommonPopup(), nullptr);
    eng::TapWidget(layer->getCommonPopup()->okButton);
    RunFrames(1);
    ASSERT_TRUE(Idle());
    RunFrames(2);
    const Resource::Mine* record = gd().getRMineData(kGemMine);
    ASSERT_TRUE(record->isOpen);
    EXPECT_EQ(record->lv, 1);
    EXPECT_EQ(row->getBaseHP(), row->getFullHP());
    EXPECT_EQ(row->hpBar->getPercent(), 100.0f) << "a fresh rock is whole";

    rapidjson::Document stored = ServerAccount();
    ASSERT_TRUE(stored.IsObject());
    const rapidjson::Value* mine = ServerMine(stored, kGemMine);
    ASSERT_NE(mine, nullptr);
    const Share::Mine& design = *gd().getMineData(kGemMine);
    // The server's rock is held against the client's own formula for level 1, so a change to the
    // formula on one side only shows up here.
    EXPECT_EQ(bwserver::GetNumber(*mine, "hp"),
              gd().CalPrice(design.hp, design.add_hp_ratio, 1, 1));
    EXPECT_EQ(bwserver::GetInt(*mine, "lv"), 1);
}

}  // namespace
