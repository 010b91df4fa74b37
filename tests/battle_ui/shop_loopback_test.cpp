// The shop against the in-process stand-in server: the player comes through
// the title into the real battle screen, opens a chest and buys an offer, and
// the server's account shows each purchase once while the screen shows what
// the server answered and gives input back.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/network.h"
#include "battle_ui/alarms_help.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_shop.h"
#include "core/game_data.h"
#include "core/level_data.h"
#include "play/battle_scene.h"
#include "support/loopback_fixture.h"
#include "ui/common_popups.h"

namespace {

using Shop = BattleUILayer::MenuShop;

// Steps shared by the shop tests, used in the order SetUpPlayer, EnterBattle, OpenShop. The
// account is edited on the server before the battle starts, and OpenShop works on the battle
// screen's layer, so it needs EnterBattle to have run.
class ShopLoopbackTest : public loopbacktest::LoopbackTest {
protected:
    // A returning player whose server account holds this gold and these coins.
    void SetUpPlayer(int gold, int coins) {
        SetUpReturningPlayer();
        EditAccount([&](rapidjson::Document& account) {
            auto& alloc = account.GetAllocator();
            rapidjson::Value& user = account["user"];
            // RapidJSON's AddMember does not look for an existing name. Without the removal the
            // object would hold two members of the same name, and a lookup would find the old one
            // first.
            for (const char* key : {"money:n", "money:u", "coin"}) {
                user.RemoveMember(key);
            }
            user.AddMember("money:n", gold, alloc);
            // Gold is stored in two parts, which the chest test joins again as Number(n, u). Zero
            // here leaves the whole amount in the first part.
            user.AddMember("money:u", 0, alloc);
            user.AddMember("coin", coins, alloc);
        });
    }

    // Opens the page, waits for the server traffic to settle, then switches the tab. Returns null
    // if the game does not come to rest or the open page is not a shop, so callers assert on the
    // result before using it. The gem tab is reached by opening on the chests first and changing
    // over.
    Shop* OpenShop(int tab) {
        layer->OpenMenuShop(tab == Shop::Cash ? Shop::RandomBox : tab);
        if (!Idle()) {
            return nullptr;
        }
        Shop* shop = dynamic_cast<Shop*>(layer->getMainMenu()->getOpenPage());
        if (shop != nullptr) {
            shop->ChangeShopType(tab);
            RunFrames(60);  // the page's opening movement ends
        }
        return shop;
    }
    // Returns whether the widget could be tapped. The frame runs in both cases, so that a touch
    // that landed is handled before the caller looks at the result.
    bool TapAt(UIRoot* part, const std::string& path) {
        const bool shown = eng::TapWidget(part->widget, path);
        RunFrames(1);
        return shown;
    }
};

// What the server's stored account holds of each stone, by list and design
// index.
using StoneCounts = std::map<std::pair<std::string, int>, int>;
// The list name is part of the key because heroes and weapons are numbered separately: hero 3 and
// weapon 3 must not fall together. A list that is absent or not an array adds nothing, so a stone
// never granted has no entry rather than a zero.
StoneCounts StoredStones(const rapidjson::Document& account) {
    StoneCounts out;
    const rapidjson::Value& user = account["user"];
    for (const auto& [list, key] :
         {std::pair<const char*, const char*>{"character_stone", "share:character:index"},
          {"weapon_stone", "share:weapon:index"}}) {
        if (!user.HasMember(list) || !user[list].IsArray()) {
            continue;
        }
        for (const auto& stone : user[list].GetArray()) {
            out[{list, stone[key].GetInt()}] = stone["num"].GetInt();
        }
    }
    return out;
}

// Bronze chests are opened until the server has drawn both hero and weapon
// stones (a coin toss each, within the day's opens); each result reads the
// stones the server granted, by their kind's name.
TEST_F(ShopLoopbackTest, BronzeChestsShowTheStonesTheServerGrantedAndGiveInputBack) {
    SetUpPlayer(2000000, 0);
    EnterBattle();
    Shop* shop = OpenShop(Shop::RandomBox);
    ASSERT_NE(shop, nullptr);
    const int opens = gd().levelData.b_rbox_daily_max;
    // Each chest raises one stone record, so seeing both kinds takes at least two opens.
    ASSERT_GT(opens, 1);
    int weaponChests = 0;
    int heroChests = 0;
    // Stops as soon as both kinds have come up, or at the daily limit. The counter starts at 1
    // because it is also the expected daily_open_rbox after that chest.
    for (int open = 1; open <= opens && (weaponChests == 0 || heroChests == 0); ++open) {
        SCOPED_TRACE("chest " + std::to_string(open));
        // Both snapshots are taken before the tap, so the checks below measure what this one chest
        // changed and not what earlier chests left.
        const StoneCounts before = StoredStones(ServerAccount());
        const int posts = ServerPosts("Random_Box_Open(19)");
        ASSERT_TRUE(TapAt(shop, "Main/RandomBox/ShopList_Randombox/ListView/BronzeChest/Btn_Open"));
        // The layer keeps the last result's part until the next one comes.
        ASSERT_TRUE(Run(
            [this] { return layer->eventGet != nullptr && layer->eventGet->widget != nullptr; }));
        EXPECT_EQ(ServerPosts("Random_Box_Open(19)"), posts + 1);

        rapidjson::Document stored = ServerAccount();
        ASSERT_TRUE(stored.IsObject());
        const rapidjson::Value& user = stored["user"];
        EXPECT_EQ(user["daily_open_rbox"].GetInt(), open);
        // The client's own copy must agree with the server's stored account, in the day's count
        // and in the gold left.
        EXPECT_EQ(gd().resourceData.account->daily_open_rbox, open);
        EXPECT_EQ(gd().resourceData.account->money,
                  Number(user["money:n"].GetInt(), user["money:u"].GetInt()));
        // The one stone record the chest raised on the server.
        std::vector<std::pair<std::pair<std::string, int>, int>> raised;
        // A stone not held before counts as 0: going from 4 to 6 gives a gain of 2, and a new
        // record of 3 gives a gain of 3.
        for (const auto& [stone, count] : StoredStones(stored)) {
            auto was = before.find(stone);
            const int gained = count - (was == before.end() ? 0 : was->second);
            if (gained != 0) {
                raised.push_back({stone, gained});
            }
        }
        // An assertion and not an expectation, since the next lines read raised[0].
        ASSERT_EQ(raised.size(), 1u);
        const std::string& list = raised[0].first.first;
        const int index = raised[0].first.second;
        const int gained = raised[0].second;
        EXPECT_GE(gained, 1);
        EXPECT_LE(gained, 3);
        std::string name;
        // The list name decides which design table the index belongs to; the same number means
        // another item in the other table.
        if (list == "weapon_stone") {
            ++weaponChests;
            ASSERT_NE(gd().getWeaponData(index), nullptr);
            name = gd().getWeaponData(index)->name;
        } else {
            ++heroChests;
            ASSERT_NE(gd().getCharacterData(index), nullptr);
            name = gd().getCharacterData(index)->name;
        }
        auto* result = dynamic_cast<EventGet*>(layer->eventGet);
        ASSERT_NE(result, nullptr);
        auto* line =
            dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(result->widget, "Txt_Gacha_Item"));
        ASSERT_NE(line, nullptr);
        // A gain of 2 must read as the item's name, the dialog text for "Stone", then "X 2".
        EXPECT_EQ(line->getString(),
                  name + " " + doc().getDataDialogString("Stone") + " X " + std::to_string(gained));

        ASSERT_TRUE(TapAt(result, "Btn_Confirm"));
        // Confirming drops the widget while the result object stays with the layer, so the pointer
        // can still be read here.
        EXPECT_EQ(result->widget, nullptr) << "the confirm closes the result";
        ASSERT_TRUE(Idle());
        EXPECT_TRUE(layer->isTouchEnabled());
        RunFrames(2);  // the price of the next chest shows
    }
    EXPECT_GE(weaponChests, 1) << "no weapon-stone chest in " << opens << " opens";
    EXPECT_GE(heroChests, 1) << "no hero-stone chest in " << opens << " opens";
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
}

TEST_F(ShopLoopbackTest, ACoinOfferBoughtReadsSoldOutAndTheServerSpentTheCoinsOnce) {
    SetUpPlayer(0, 100000);
    EnterBattle();
    Shop* shop = OpenShop(Shop::ManaCoin);
    ASSERT_NE(shop, nullptr);
    // Row 0 of the page is paired with entry 0 of the coin list below, so both must exist before
    // the tap.
    ASSERT_FALSE(shop->coinRows.empty()) << "the server's read brought offers";
    Shop::ShopItemList* row = shop->coinRows[0];
    const Resource::ShopItem* offer = gd().resourceData.coinShopList[0].get();
    // Index and price are copied before the tap, as the purchase changes the shop's data.
    const long long id = offer->index;
    const int price = offer->price;
    ASSERT_TRUE(row->buy->isBright());
    eng::TapWidget(row->buy);
    RunFrames(1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(ServerPosts("Purchase_Shop_List(45)"), 1);
    RunFrames(2);
    // The row is read again from coinRows, so the check does not rely on the pointer taken before
    // the purchase.
    EXPECT_TRUE(shop->coinRows[0]->soldOut->isEnabled()) << "the row reads SoldOut";

    rapidjson::Document stored = ServerAccount();
    ASSERT_TRUE(stored.IsObject());
    EXPECT_EQ(stored["user"]["coin"].GetInt(), 100000 - price);
    EXPECT_EQ(gd().resourceData.account->coin, 100000 - price);
    int sold = 0;
    for (const auto& item : stored["shop_list"].GetArray()) {
        const rapidjson::Value& index = item["index"];
        // The index may be stored as text or as a number; both are brought to one integer type
        // before comparing.
        const long long itemId =
            index.IsString() ? std::stoll(index.GetString()) : index.GetInt64();
        if (itemId == id) {
            // Adding up, instead of stopping at the first match, also catches a duplicate: two
            // bought entries with this index would give 2.
            sold += item["is_purchase"].GetBool() ? 1 : 0;
        }
    }
    EXPECT_EQ(sold, 1);
    // A second tap on the sold row sends nothing.
    eng::TapWidget(shop->coinRows[0]->buy);
    RunFrames(3);
    EXPECT_EQ(ServerPosts("Purchase_Shop_List(45)"), 1);
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
}

TEST_F(ShopLoopbackTest, AGemProductBoughtThroughTheStoreGrantsTheGemsOnce) {
    SetUpPlayer(0, 0);
    EnterBattle();
    const ShopCash* product = nullptr;
    int row = -1;
    // Takes the first design entry with a product id whose type is not 1. The map key is kept as
    // well, because the page names its goods widgets by it.
    for (const auto& entry : gd().levelData.shop_cash) {
        if (entry.second.type != 1 && !entry.second.pid.empty()) {
            product = &entry.second;
            row = entry.first;
            break;
        }
    }
    ASSERT_NE(product, nullptr) << "the server's design has a gem product";
    // The grant is the sum of both amounts; 100 and 20 would give 120 gems.
    const int gems = product->data1 + product->data2;
    const int before = ServerAccount()["user"]["cash"].GetInt();
    // The store's answer has to be scripted before the tap that leads to the purchase.
    platform_.ScriptPurchase(plat::PurchaseAnswer::Success("receipt-gem-1", "signature-1"));
    Shop* shop = OpenShop(Shop::Cash);
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(
        TapAt(shop, "Main/Cash/ShopList_Cash/ListView/Goods" + std::to_string(row) + "/Btn_Buy"));
    // The purchase goes through the key request and the store before its reward is asked for, so
    // the wait is for the reward post itself and then for rest.
    ASSERT_TRUE(Run([this] { return ServerPosts("Reward_InappBuy(53)") >= 1; }));
    ASSERT_TRUE(Idle());
    // Extra frames give a repeated request time to show up before the posts are counted.
    RunFrames(30);
    EXPECT_EQ(ServerPosts("Get_InappOtpKey(52)"), 1);
    EXPECT_EQ(ServerPosts("Reward_InappBuy(53)"), 1);

    rapidjson::Document stored = ServerAccount();
    ASSERT_TRUE(stored.IsObject());
    EXPECT_EQ(stored["user"]["cash"].GetInt(), before + gems);
    EXPECT_EQ(stored["user"]["purchase"].GetInt(), 1);
    EXPECT_EQ(gd().resourceData.account->cash, before + gems);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
}

}  // namespace
