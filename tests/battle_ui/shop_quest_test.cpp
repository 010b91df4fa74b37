// The shop and the quest page as a player uses them: tabs, chests, offer
// rows, the reset and stamina form, the special offer, quest rows and cells
// and the reward popup. Answers are played in by ending the server wait.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle_ui/menu_post.h"
#include "battle_ui/menu_quest.h"
#include "battle_ui/menu_shop.h"
#include "play/help_monster.h"
#include "support/battle_screen_fixture.h"

namespace {

using battletest::BattleScreenTest;
using Shop = BattleUILayer::MenuShop;
using Quest = BattleUILayer::MenuQuest;
using Menu = BattleUILayer::MainMenu;

// A fixed present, so that times set relative to it can be compared exactly.
constexpr std::time_t kNow = 1700000000;

// Runs the battle screen without a server: a test sets up the account and design, calls
// StartBattle, acts through taps, reads the queued request and then plays its answer with Answer.
// Changes made to the account while a page is open show after the next frame.
class ShopQuestTest : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        doc().SetClock([] { return kNow; });
        LevelData& level = gd().levelData;
        // Seconds between advert chests: ten minutes, so a chest opened 30 seconds ago shows 9:30.
        level.ad_rbox_interval = 600;
        // The bronze price starts at 100 and is multiplied by 2 for each chest opened today: 100,
        // 200, 400, 800.
        level.b_rbox_init_price = 100;
        level.b_rbox_mul_price = 2;
        level.b_rbox_daily_max = 5;
        level.p_rbox_price = 100;
        // The nth reset of the day costs 10 plus 5 for each one before it: 10, 15, 20, and then
        // the maximum of 3 is reached.
        level.shop_reset_price = 10;
        level.shop_reset_price_add = 5;
        level.shop_reset_max_num = 3;
        // Stamina follows the same pattern: 50 plus 10 for each purchase already made today, so
        // the third costs 70.
        level.stamina_buy_price = 50;
        level.stamina_buy_price_add = 10;
        level.stamina_buy_max = 3;
        level.stamina_buy_num = 20;
        // In minutes, unlike the advert interval above; a fairy reset multiplies it by 60.
        level.fairy_shop_open_time = 30;
        // The key 2 is the row the gem tab shows as Goods2, and gem_small is the product id that
        // must turn up in its key request.
        level.shop_cash[2] = ShopCash{2, 100, 20, "gem_small"};
    }

    std::string TextAt(UIRoot* part, const std::string& path) {
        auto* label = dynamic_cast<eng::BitmapText*>(
            part != nullptr ? eng::FindWidgetByPath(part->widget, path) : nullptr);
        // A marker instead of an empty string, so that a label that is missing or of another type
        // cannot pass for one that is blank.
        return label != nullptr ? label->getString() : "<none>";
    }
    eng::Widget* At(UIRoot* part, const std::string& path) {
        return part != nullptr ? eng::FindWidgetByPath(part->widget, path) : nullptr;
    }
    // Counts over the whole record of platform calls. A test that repeats a step takes the number
    // beforehand and compares the difference.
    int Calls(const std::string& method) const {
        int n = 0;
        for (const plat::CallRecord& call : platform_.Calls()) {
            n += call.method == method ? 1 : 0;
        }
        return n;
    }
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (const plat::CallRecord& call : platform_.Calls()) {
            if (call.method == "EventTracking") {
                // Joins the second and third arguments into one string, such as
                // SHOP_RESET:FAIRY_SHOP. The calls stay in order, so back() is the latest event.
                out.push_back(call.Text(1) + ":" + call.Text(2));
            }
        }
        return out;
    }
    // A tap as a person makes it: the touch is handled on the next frame.
    bool Tap(eng::Widget* widget) {
        const bool shown = eng::TapWidget(widget);
        Frames(1);
        return shown;
    }
    // The same tap for a widget found by its path below a root. The result tells whether the touch
    // was made, not whether the game acted on it.
    bool Tap(eng::Node* root, const std::string& path) {
        const bool shown = eng::TapWidget(root, path);
        Frames(1);
        return shown;
    }
    // The answer of the awaited action; a chest's answer leaves its result
    // (50 gems) in the player state first, as the decoder does.
    void Answer(int action) {
        // The chest's reward must be in place before the wait ends, because ending the wait is
        // what brings up the result.
        if (action == ServerAction::Random_Box_Open) {
            gd().SetRandomboxData(EventGet::RewardGem, 0, 50);
        }
        // Passing false ends the wait for this action and runs its completion on the layer.
        layer->ServerWait(false, action, nullptr, 2);
    }

    // The shop on a tab, built at once; `answer` fills what the shop's read
    // brings (the read first empties the offer lists).
    Shop* OpenShop(int tab, const std::function<void()>& answer = nullptr) {
        layer->OpenMenuShop(tab == Shop::Cash ? Shop::RandomBox : tab);
        // The shop's read is answered (its wait blocks input).
        if (layer->getPendingAction() == ServerAction::Get_Shop_Data) {
            // The callback runs after the shop has asked for its data. Offers added before the
            // opening would be lost when the lists are emptied.
            if (answer) {
                answer();
            }
            Answer(ServerAction::Get_Shop_Data);
        }
        // Drops what opening the shop queued, so that later checks of the queue see just the
        // requests of the test's own taps.
        ClearQueue();
        Shop* shop = dynamic_cast<Shop*>(layer->getMainMenu()->getOpenPage());
        if (shop != nullptr) {
            shop->ChangeShopType(tab);
            Frames(1);
        }
        return shop;
    }
    // Opens the menu at once, then the quest page, and switches the tab. Null means that the open
    // page is not a quest page. No answer is played here, unlike in OpenShop.
    Quest* OpenQuest(int tab) {
        layer->getMainMenu()->OpenImmediately(true);
        layer->getMainMenu()->PopupOpen(Menu::Quest, false);
        Quest* quest = dynamic_cast<Quest*>(layer->getMainMenu()->getOpenPage());
        if (quest != nullptr) {
            quest->ChangeType(tab);
            Frames(1);
        }
        return quest;
    }
    static constexpr const char* kChests = "Main/RandomBox/ShopList_Randombox/ListView/";
    static constexpr const char* kGoods = "Main/Cash/ShopList_Cash/ListView/";

    // Type 1 goes to the coin list and any other type to the fairy list. The list owns the offer:
    // the returned pointer lets a test change it in place and is dead once the lists are cleared.
    Resource::ShopItem* AddOffer(long long id, int shopType, int goods, int data, int num,
                                 int price) {
        gd().AddShopListData(id, shopType, goods, data, num, price, false);
        auto& list =
            shopType == 1 ? gd().resourceData.coinShopList : gd().resourceData.fairyShopList;
        return list.back().get();
    }
    // The map owns the record and the raw pointer remains good while the record is in it. Adding
    // an index a second time frees the earlier record.
    Share::Achievement* AddAchievement(RecordMap<Share::Achievement>& map, int index, int type,
                                       Number target) {
        auto record = std::make_unique<Share::Achievement>();
        record->index = index;
        record->type = type;
        record->name = "A" + std::to_string(index);
        record->complete_data = target;
        record->reward_type = 0;
        record->reward_data = 5;
        Share::Achievement* raw = record.get();
        map[index] = std::move(record);
        return raw;
    }
};

// A lookup that fails leaves a toast, so opening the pages and forms one after another and finding
// no toast shows that layout and code agree.
TEST_F(ShopQuestTest, EveryPageAndPopupFindsEveryWidgetItLooksUp) {
    account->cash = 1000;
    // With a product id set, starting the battle also builds the special offer popup, which brings
    // its widgets into the check.
    gd().levelData.popup_pid = "gem_deal";
    StartBattle();
    // Relies on the tab constants being consecutive from Cash to Fairy; the quest loop below does
    // the same from Daily to Worldboss.
    for (int tab = Shop::Cash; tab <= Shop::Fairy; ++tab) {
        ASSERT_NE(OpenShop(tab), nullptr) << tab;
    }
    layer->CreatePopupShopReset(1);
    Back();
    layer->CreatePopupBuyStamina();
    Back();
    for (int tab = Quest::Daily; tab <= Quest::Worldboss; ++tab) {
        ASSERT_NE(OpenQuest(tab), nullptr) << tab;
    }
    layer->CreatePopupQuestReward(gd().getRDailyQuestData(1));
    Frames(2);
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
    EXPECT_EQ(TextAt(layer->getMainMenu()->getOpenPage(), "Main/Txt_Quest"), "Quest");
}

// One point on the countdown: seconds since the last advert chest, the text expected while it
// waits, and whether it can be opened.
struct CoolCase {
    int ago;
    const char* shown;
    bool ready;
};

TEST_F(ShopQuestTest, TheAdvertChestCountsDownAndIsReadyOnlyPastZero) {
    // With an interval of 600 seconds, 30 ago leaves 570, shown as 9:30, and 595 ago leaves 5,
    // shown as 0:5 without a leading zero. At exactly 600 the text is 0:0 and the chest is still
    // closed; 601 is the first second it opens.
    const CoolCase cases[] = {
        {30, "9:30", false}, {595, "0:5", false}, {600, "0:0", false}, {601, "0:1", true}};
    StartBattle();
    for (const CoolCase& c : cases) {
        account->ad_rbox_open_time = doc().getCurrentClientTime() - c.ago;
        Shop* shop = OpenShop(Shop::RandomBox);
        ASSERT_NE(shop, nullptr);
        std::string button = std::string(kChests) + "Ad_Chest/Btn_Open";
        EXPECT_EQ(At(shop, button)->isBright(), c.ready) << c.ago;
        EXPECT_EQ(At(shop, button + "/Btn_CoolTime")->isEnabled(), !c.ready) << c.ago;
        EXPECT_EQ(At(shop, button + "/Txt_WatchAD")->isEnabled(), c.ready) << c.ago;
        // The ready case has its countdown hidden, so its text is not compared.
        if (!c.ready) {
            EXPECT_EQ(TextAt(shop, button + "/Btn_CoolTime/Txt_CoolTime"), c.shown) << c.ago;
        }
        // The page is closed after each case so that the next one opens its own with the new time.
        shop->CloseMenu();
        layer->getMainMenu()->CloseOpenPage(UIPopupRoot::CloseActionType::None);
    }
}

TEST_F(ShopQuestTest, APayerOpensTheAdvertChestAtOnceOthersSeeTheAdvertAfterTheResult) {
    // A player with a purchase comes first, then one without. The second round must add exactly
    // one advert.
    for (int purchases : {1, 0}) {
        account->purchase = purchases;
        // Zero puts the last opening far in the past, so the chest is ready for both players.
        account->ad_rbox_open_time = 0;
        StartBattle();
        Shop* shop = OpenShop(Shop::RandomBox);
        ASSERT_NE(shop, nullptr);
        const int adverts = Calls("ShowRandomAd");
        ASSERT_TRUE(Tap(At(shop, std::string(kChests) + "Ad_Chest/Btn_Open")));
        // The request names the chest by number: 2 is the advert chest, and the platinum test
        // below expects 1.
        EXPECT_EQ(Ints(ServerAction::Random_Box_Open), std::vector<int>{2});
        EXPECT_EQ(Calls("ShowRandomAd"), adverts) << "nothing before the answer";
        Answer(ServerAction::Random_Box_Open);
        ASSERT_NE(layer->eventGet, nullptr);
        // The advert belongs to the answer, not to the tap: the count was unchanged above and
        // rises here for the player without purchases.
        EXPECT_EQ(Calls("ShowRandomAd"), adverts + (purchases == 0 ? 1 : 0)) << purchases;
        layer->eventGet->Clear();  // the player takes the result
        ClearQueue();
    }
}

TEST_F(ShopQuestTest, TheBronzeChestDoublesItsPriceAndStopsAtTheDailyMaximum) {
    account->money = Number(100000);
    account->daily_open_rbox = 3;
    StartBattle();
    Shop* shop = OpenShop(Shop::RandomBox);
    ASSERT_NE(shop, nullptr);
    const std::string bronze = std::string(kChests) + "BronzeChest/";
    // Three chests opened today: 100 doubled three times is 800.
    EXPECT_EQ(TextAt(shop, bronze + "Btn_Open/Txt_Price"), "800");
    // The value is the number already opened, 3, and not the 2 that remain.
    EXPECT_EQ(TextAt(shop, bronze + "Txt_OpenChance_Value"), "3");
    EXPECT_TRUE(At(shop, bronze + "Btn_Open")->isBright());
    EXPECT_FALSE(At(shop, bronze + "Btn_Open_Expired")->isEnabled());

    // At the limit the next price would be 3200, which 100000 gold still covers, so the dimmed
    // button can only come from the count.
    account->daily_open_rbox = 5;  // the maximum
    Frames(1);
    EXPECT_FALSE(At(shop, bronze + "Btn_Open")->isBright()) << "whatever the gold";
    EXPECT_TRUE(At(shop, bronze + "Btn_Open_Expired")->isEnabled());
}

TEST_F(ShopQuestTest, ThePlatinumChestChecksGemsThenBlocksInputUntilItsResult) {
    // One gem short of the price of 100. The tap must end in a message, with input left on and
    // nothing queued.
    account->cash = 99;
    StartBattle();
    Shop* shop = OpenShop(Shop::RandomBox);
    ASSERT_NE(shop, nullptr);
    const std::string open = std::string(kChests) + "PlatinumChest/Btn_Open";
    ASSERT_TRUE(Tap(At(shop, open)));
    EXPECT_NE(layer->getCommonPopup(), nullptr);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_TRUE(QueuedActions().empty());
    layer->CloseCommonPopup();
    // Lets the popup's closing movement finish before the next tap.
    Frames(12);

    account->cash = 100;
    ClearSounds();
    ASSERT_TRUE(Tap(At(shop, open)));
    // Input is blocked from the tap on, before a request exists, so a second tap during the
    // animation cannot open another chest.
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_EQ(shop->effectPos->getChildrenCount(), 1u);
    EXPECT_EQ(Sounds(), (std::vector<int>{Shop::kSoundChest, 2}));
    EXPECT_TRUE(QueuedActions().empty()) << "the opening animation first";
    // Enough frames for the opening animation to end, after which the request for chest 1 leaves.
    // Input stays blocked until the answer has been played.
    Frames(40);
    EXPECT_EQ(Ints(ServerAction::Random_Box_Open), std::vector<int>{1});
    EXPECT_FALSE(layer->isTouchEnabled());
    Answer(ServerAction::Random_Box_Open);
    ASSERT_NE(layer->eventGet, nullptr);
    EXPECT_TRUE(layer->isTouchEnabled());
    layer->eventGet->Clear();  // the player takes the result
}

TEST_F(ShopQuestTest, TheResetFormPricesEachResetAndRefusesAtTheDailyMaximum) {
    account->cash = 1000;
    StartBattle();
    // Base price 10 plus 5 for each reset already made today.
    const int costs[] = {10, 15, 20};
    for (int resets = 0; resets < 3; ++resets) {
        account->daily_reset_coin_shop = resets;
        // The argument chooses the shop: 1 is the coin shop, whose resets are counted in
        // daily_reset_coin_shop, and 0 is the fairy shop.
        layer->CreatePopupShopReset(1);
        ASSERT_NE(layer->popupDaily, nullptr);
        EXPECT_EQ(layer->popupDaily->cost, costs[resets]);
        EXPECT_EQ(layer->popupDaily->content1->getString(),
                  "Spend " + std::to_string(costs[resets]) + " gems?");
        Back();
        // The slot is given back as soon as the form is dismissed, while the form itself needs
        // some frames to go away.
        EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::Daily));
        Frames(12);
    }
    // With the three resets used up, the form is not built at all and a message takes its place.
    account->daily_reset_coin_shop = 3;
    layer->CreatePopupShopReset(1);
    EXPECT_EQ(layer->popupDaily, nullptr);
    EXPECT_EQ(DialogText(layer->getCommonPopup()), "No more shop resets today.");
}

TEST_F(ShopQuestTest, AFairyResetMovesTheClosingTimeBeforeItsRequestLeaves) {
    account->cash = 1000;
    // A closing time long past, so the value checked below can only come from the reset.
    account->fairy_shop_end_time = 0;
    StartBattle();
    layer->CreatePopupShopReset(0);
    ASSERT_NE(layer->popupDaily, nullptr);
    ASSERT_TRUE(Tap(layer->popupDaily->ok));
    // The opening time of 30 minutes counted from now, in seconds. It is compared before the
    // answer is played, which shows that the client moves the time itself on the tap.
    const int moved = doc().getCurrentClientTime() + 30 * 60;
    EXPECT_EQ(account->fairy_shop_end_time, moved);
    EXPECT_EQ(Ints(ServerAction::Reset_Shop_List), std::vector<int>{0});
    EXPECT_NE(Body(ServerAction::Reset_Shop_List).find("\"shop_type\":0"), std::string::npos);
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::Daily));
    // The tracking event is looked for after the answer, when the reset has gone through.
    Answer(ServerAction::Reset_Shop_List);
    EXPECT_EQ(Events().back(), "SHOP_RESET:FAIRY_SHOP");
}

TEST_F(ShopQuestTest, TheStaminaFormPricesDimsAtTheMaximumAndRefusesTooFewGems) {
    account->cash = 1000;
    account->daily_stamina_buy = 2;
    StartBattle();
    layer->CreatePopupBuyStamina();
    ASSERT_NE(layer->popupDaily, nullptr);
    // Two purchases made today: 50 plus 2 times 10.
    EXPECT_EQ(layer->popupDaily->cost, 70);
    EXPECT_TRUE(layer->popupDaily->ok->isBright());
    EXPECT_EQ(layer->popupDaily->remain->getString(), "Today 2 of 3");
    Back();
    Frames(12);

    account->daily_stamina_buy = 3;
    // At the maximum this form still opens, with its button dimmed, where the shop reset refuses
    // to open.
    layer->CreatePopupBuyStamina();
    EXPECT_FALSE(layer->popupDaily->ok->isBright());
    // Whether the touch lands on a dimmed button is left open; what matters is that no request
    // follows from it.
    EXPECT_FALSE(Tap(layer->popupDaily->ok) && !QueuedActions().empty());
    EXPECT_TRUE(QueuedActions().empty());
    Back();
    Frames(12);

    account->daily_stamina_buy = 0;
    // Ten gems against a price of 50. The button takes the tap, and the shortage is found then.
    account->cash = 10;
    layer->CreatePopupBuyStamina();
    ASSERT_TRUE(Tap(layer->popupDaily->ok));
    EXPECT_NE(layer->getCommonPopup(), nullptr);
    EXPECT_TRUE(QueuedActions().empty());
    // The refusal also closes the form: its slot is free at once, and the pointer is cleared when
    // the closing movement has ended.
    EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::Daily));
    Frames(12);
    EXPECT_EQ(layer->popupDaily, nullptr);
}

// An offer and what it must turn into: postKind is the kind the received popup gets, which follows
// a numbering of its own, and named tells whether a name and a picture are expected.
struct OfferCase {
    int goods;
    int data;  // -1: the first design hero or weapon
    int postKind;
    bool named;
};

TEST_F(ShopQuestTest, AnOfferShowsItsGoodsAndAsksForTheReceivedPopupThenBuys) {
    // The last two name a hero and a weapon with no design: no name, no picture.
    const OfferCase cases[] = {{0, -1, 2, true},    {1, -1, 4, true}, {2, 0, 8, true},
                               {3, 0, 7, true},     {5, 0, 0, false}, {0, 99999, 2, false},
                               {1, 99999, 4, false}};
    // The first entries of the design maps stand in for -1, so the test does not depend on
    // particular hero or weapon numbers.
    const int hero = gd().shareData.characters.begin()->first;
    const int weapon = gd().shareData.weapons.begin()->first;
    account->coin = 1000;
    long long id = 900;
    for (const OfferCase& c : cases) {
        StartBattle();
        // Here -1 occurs just with goods 0 and 1, so what is not a hero is a weapon. Other values,
        // including the unknown 99999, pass through unchanged.
        const int data = c.data >= 0 ? c.data : c.goods == 0 ? hero : weapon;
        // Each case gets its own id, from 901 up, so that the search in the request body cannot
        // match another case's purchase.
        ++id;
        Shop* shop = OpenShop(Shop::ManaCoin, [&] { AddOffer(id, 1, c.goods, data, 3, 10); });
        ASSERT_NE(shop, nullptr);
        ASSERT_EQ(shop->coinRows.size(), 1u);
        Shop::ShopItemList* row = shop->coinRows[0];
        EXPECT_EQ(!row->nameText->getString().empty(), c.named) << c.goods;
        // An offer without a design entry must leave the picture holder empty instead of failing.
        EXPECT_EQ(row->picture->getChildrenCount(), c.named ? 1u : 0u) << c.goods;
        if (c.goods == 2) {
            EXPECT_EQ(row->explainText->getString(), "Power stone X 3");
        }
        ClearQueue();
        ASSERT_TRUE(Tap(row->buy));
        auto* post =
            dynamic_cast<BattleUILayer::PopupPost*>(layer->getRegistryPopup(PopupType::Post));
        // The popup is there before the answer has been played: the tap itself asks for it, filled
        // with the offer's kind, data and amount.
        ASSERT_NE(post, nullptr) << c.goods;
        EXPECT_EQ(std::vector<int>({post->kind, post->data, post->number}),
                  std::vector<int>({c.postKind, data, 3}));
        EXPECT_NE(Body(ServerAction::Purchase_Shop_List).find(std::to_string(id)),
                  std::string::npos);
        Answer(ServerAction::Purchase_Shop_List);
        // The popup is taken away so that the next case finds the one its own tap brought.
        layer->ClosePopup(post);
        Frames(2);
    }
}

TEST_F(ShopQuestTest, CoinOffersNeedTheCoinsFairyOffersCheckGemsOnTheTapAndSoldOutSendsNothing) {
    account->coin = 5;
    account->cash = 5;
    // Ten minutes ahead, so the fairy shop is still open during the test.
    account->fairy_shop_end_time = doc().getCurrentClientTime() + 600;
    StartBattle();
    // One offer for each list, both priced 10, against 5 coins and 5 gems.
    Shop* shop = OpenShop(Shop::ManaCoin, [this] {
        AddOffer(1, 1, 2, 0, 1, 10);
        AddOffer(2, 0, 2, 0, 1, 10);
    });
    ASSERT_NE(shop, nullptr);
    // The two shops differ: a coin row dims while the coins are short, but a fairy row stays
    // bright and refuses on the tap.
    EXPECT_FALSE(shop->coinRows[0]->buy->isBright());
    account->coin = 10;
    Frames(1);
    EXPECT_TRUE(shop->coinRows[0]->buy->isBright());

    shop->ChangeShopType(Shop::Fairy);
    Frames(1);
    ASSERT_EQ(shop->fairyRows.size(), 1u);
    EXPECT_TRUE(shop->fairyRows[0]->buy->isBright());
    ASSERT_TRUE(Tap(shop->fairyRows[0]->buy));
    EXPECT_NE(layer->getCommonPopup(), nullptr);
    EXPECT_TRUE(QueuedActions().empty());
    layer->CloseCommonPopup();
    Frames(12);

    // The gems are raised to 100 along with the sold mark, so a lack of gems cannot be the reason
    // that nothing is sent.
    gd().resourceData.fairyShopList[0]->is_purchase = true;
    account->cash = 100;
    Frames(1);
    EXPECT_TRUE(shop->fairyRows[0]->soldOut->isEnabled());
    // Calls the row's handler directly, past the touch handling, to show that the handler itself
    // refuses a sold offer.
    shop->fairyRows[0]->ButtonCallback(shop->fairyRows[0]->buy, eng::TouchEventType::kEnded, 0);
    EXPECT_TRUE(QueuedActions().empty());
}

TEST_F(ShopQuestTest, ARowRedrawsWhenItsOfferChangesInPlace) {
    account->coin = 1000;
    Resource::ShopItem* offer = nullptr;
    StartBattle();
    // The lambda keeps the offer's pointer, so the test can change the very record the row
    // displays.
    Shop* shop = OpenShop(Shop::ManaCoin, [&] { offer = AddOffer(7, 1, 2, 0, 1, 10); });
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->coinRows[0]->priceText->getString(), "10");
    // Goods, amount and price change while the offer object and its row stay the same. The row has
    // to notice the new values on the next frame.
    offer->goods_type = 3;
    offer->num = 4;
    offer->price = 25;
    Frames(1);
    EXPECT_EQ(shop->coinRows[0]->priceText->getString(), "25");
    EXPECT_EQ(shop->coinRows[0]->explainText->getString(), "Tickets X 4");
}

TEST_F(ShopQuestTest, APurchaseCompletesWithWhatTheTapSawAfterTheOffersAreFreed) {
    account->coin = 1000;
    StartBattle();
    Shop* shop = OpenShop(Shop::ManaCoin, [this] { AddOffer(7, 1, 2, 0, 1, 10); });
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->coinRows.size(), 1u);
    ASSERT_TRUE(Tap(shop->coinRows[0]->buy));
    // The answer refills the lists: every offer freed first.
    gd().ClearShopListData();
    AddOffer(8, 1, 3, 0, 2, 30);
    Answer(ServerAction::Purchase_Shop_List);
    // The event still names the goods that were bought, although the list now holds tickets.
    EXPECT_EQ(Events().back(), "MANA_COIN:Power stone X 1");
    Frames(1);
    EXPECT_EQ(shop->coinRows[0]->explainText->getString(), "Tickets X 2");
}

TEST_F(ShopQuestTest, TheGemTabBuysProductsOpensTheOfferwallAndShowsTheMonthlyDays) {
    StartBattle();
    // Takes away product 3 while the page still has a Goods3 button, to give a tap with nothing
    // behind it.
    gd().levelData.shop_cash.erase(3);
    Shop* shop = OpenShop(Shop::Cash);
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(Tap(At(shop, std::string(kGoods) + "Goods2/Btn_Buy")));
    EXPECT_NE(Body(ServerAction::Get_InappOtpKey).find("gem_small"), std::string::npos);
    // Ends the wait of the key request, so the taps that follow are handled.
    Answer(ServerAction::Get_InappOtpKey);
    ClearQueue();

    ASSERT_TRUE(Tap(At(shop, std::string(kGoods) + "Goods3/Btn_Buy")));
    EXPECT_TRUE(QueuedActions().empty()) << "no product 3";

    // Goods0 is no product: it opens the offerwall through the platform.
    ASSERT_TRUE(Tap(At(shop, std::string(kGoods) + "Goods0/Btn_Buy")));
    EXPECT_EQ(Calls("ShowAdpopcorn"), 1);

    EXPECT_TRUE(shop->monthlyBuy->isEnabled());
    EXPECT_FALSE(shop->monthlyBought->isEnabled());
    // Days remaining swap the buy button for the bought mark on the next frame; until then the
    // account has none.
    account->monthly_remain_day = 5;
    Frames(1);
    EXPECT_FALSE(shop->monthlyBuy->isEnabled());
    EXPECT_TRUE(shop->monthlyBought->isEnabled());
    EXPECT_EQ(shop->monthlyDays->getString(), "5 days left");
}

TEST_F(ShopQuestTest, TheChestBadgesFollowTheRunningEvent) {
    struct Case {
        int event;
        bool hero;
        bool equip;
    };
    // Event 1 marks the hero badge, 2 and 3 both mark the equipment badge, and 0 marks neither.
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, false, true}};
    StartBattle();
    Shop* shop = OpenShop(Shop::RandomBox);
    ASSERT_NE(shop, nullptr);
    for (const Case& c : cases) {
        gd().levelData.activeEventValue = c.event;
        // Update is called directly, so the badges are checked against the event value just set.
        shop->Update();
        EXPECT_EQ(shop->heroBadge->isVisible(), c.hero) << c.event;
        EXPECT_EQ(shop->equipBadge->isVisible(), c.equip) << c.event << " (3 keeps 2's)";
    }
}

TEST_F(ShopQuestTest, TheSpecialOfferIsBoughtOrPutAwayForTheDay) {
    gd().levelData.popup_pid = "gem_deal";
    StartBattle();
    auto* offer =
        dynamic_cast<eng::Widget*>(layer->getRootWidget()->getChildByName("Popup_SpecialDeal"));
    ASSERT_NE(offer, nullptr);
    // The box must be ticked before leaving, since the exit is what puts the offer away for the
    // day.
    ASSERT_TRUE(Tap(offer, "Main/CheckBox"));
    ASSERT_TRUE(Tap(offer, "Main/Exit"));
    EXPECT_FALSE(doc().IsPopupPurchaseShow()) << "not again today";
    Frames(12);

    // Undoes the putting away, so that a new battle shows the offer again.
    doc().SetPopupPurhcase(false);
    StartBattle();
    offer = dynamic_cast<eng::Widget*>(layer->getRootWidget()->getChildByName("Popup_SpecialDeal"));
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(Tap(offer, "Main/Purchase"));
    EXPECT_NE(Body(ServerAction::Get_InappOtpKey).find("gem_deal"), std::string::npos);

    // An account that already holds the offered product id gets no popup, even though the design
    // still names it.
    account->popup_pid = "gem_deal";  // what the purchase's answer leaves
    StartBattle();
    EXPECT_EQ(layer->getRootWidget()->getChildByName("Popup_SpecialDeal"), nullptr);
}

TEST_F(ShopQuestTest, AchievementGridsDetailsAndAlarms) {
    auto& design = gd().shareData.achievements;
    design.clear();
    // Nine achievements of 500 taps each. Cells count from 0 and design indices from 1, so cell 1
    // is achievement 2.
    for (int i = 1; i <= 9; ++i) {
        AddAchievement(design, i, 10, Number(500));  // taps
    }
    design[9]->type = 11;  // no counter
    StartBattle();
    // More taps than the target of 500: the progress must stop at (500/500) and not read 700.
    account->click = 700;
    account->achievementCount = 1;
    gd().resourceData.achievements.clear();
    auto held = std::make_unique<Resource::Achevement>();
    held->index = 2;
    held->isNew = true;
    gd().resourceData.achievements[2] = std::move(held);
    // The alarm is worked out from the records, so it is computed after the new one has been
    // stored.
    gd().CheckAchievementAlarm();
    Quest* quest = OpenQuest(Quest::Achieve);
    ASSERT_NE(quest, nullptr);
    auto* view = dynamic_cast<eng::ListView*>(At(quest, "Main/Achievement/ListView"));
    // Nine cells make three list items of four places, filled 4, 4 and 1, so the last item shows
    // its first place and hides the second.
    ASSERT_EQ(view->getItems().size(), 3u);
    EXPECT_TRUE(view->getItems()[2]->getChildByName("Img_Pos1")->isVisible());
    EXPECT_FALSE(view->getItems()[2]->getChildByName("Img_Pos2")->isVisible());
    EXPECT_EQ(quest->achieveProgress->getString(), "(500/500)");
    EXPECT_EQ(quest->countText->getString(), "(1/9)");

    // Cell 8 has the type without a counter, so its progress line is hidden. Selecting it also
    // moves the selection off cell 1, whose alarm must still be lit.
    quest->SelectAchieve(8);
    EXPECT_FALSE(quest->achieveProgress->isVisible());
    EXPECT_TRUE(quest->alarms[1]->isVisible());
    EXPECT_TRUE(quest->achieveCells[1]->alarm->isVisible());
    // Looking at the new achievement clears its alarm. As it was the last one, the shared alarm
    // and the tab's mark go out too.
    ASSERT_TRUE(Tap(quest->achieveCells[1]->widget));
    Frames(1);
    EXPECT_EQ(quest->selectedAchieve, 1);
    EXPECT_FALSE(quest->achieveCells[1]->alarm->isVisible());
    EXPECT_FALSE(gd().getUIAlarm(UI_ALARM_ACHIEVEMENT));
    EXPECT_FALSE(quest->alarms[1]->isVisible());
    EXPECT_TRUE(quest->achieveDone->isVisible());
}

TEST_F(ShopQuestTest, RaidCellsShowTheMessengerOfTheirThreeAndAFigureWithoutSkinShowsNone) {
    auto& design = gd().shareData.worldbossAchievements;
    design.clear();
    for (int i = 1; i <= 6; ++i) {
        AddAchievement(design, i, 16, Number(i * 10));
    }
    StartBattle();
    Quest* quest = OpenQuest(Quest::Worldboss);
    ASSERT_NE(quest, nullptr);
    for (int cell = 0; cell < 6; ++cell) {
        quest->SelectAchieveWB(cell);
        auto* figure = dynamic_cast<HelpMonsterIcon*>(quest->figure);
        ASSERT_NE(figure, nullptr) << cell;
        // Integer division puts cells 0 to 2 on messenger 0 and cells 3 to 5 on messenger 1.
        EXPECT_EQ(figure->getSkin(), cell / 3) << cell;
    }
    // The loop ended on cell 5, which is achievement 6 with a target of 6 times 10.
    EXPECT_EQ(quest->needMedal->getString(), "60");
    gd().shareData.helpMonsters.erase(1);
    // Cell 4 needs messenger 1, which has just been removed. The figure left from the cell before
    // must disappear as well, not stay in the holder.
    quest->SelectAchieveWB(4);
    EXPECT_EQ(quest->figure, nullptr);
    EXPECT_EQ(quest->figureHolder->getChildrenCount(), 0u);
}

TEST_F(ShopQuestTest, ADailyRowShowsItsProgressAndTheRewardPopupTakesTheReward) {
    StartBattle();
    Resource::Daily_Quest* record = gd().getRDailyQuestData(1);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->share, nullptr);
    const int target = record->share->complete_data;
    // Two past the target, to show that the row stops at the target when it displays the progress.
    record->data = target + 2;
    record->isComplete = true;
    Quest* quest = OpenQuest(Quest::Daily);
    ASSERT_NE(quest, nullptr);
    ASSERT_FALSE(quest->dailyRows.empty());
    auto* row = quest->dailyRows[0];
    EXPECT_EQ(row->goal->getString(), std::to_string(target) + "/" + std::to_string(target));
    EXPECT_TRUE(row->reward->isBright());
    EXPECT_TRUE(row->ing->isEnabled());
    EXPECT_FALSE(row->done->isEnabled());

    // The confirm button and the back key must both send the reward request for quest 1. The
    // second round can run because the record is not yet marked as rewarded.
    for (bool backKey : {false, true}) {
        ClearQueue();
        ASSERT_TRUE(Tap(row->reward));
        ASSERT_NE(layer->popupQuestReward, nullptr);
        EXPECT_TRUE(layer->GetPopupChecker(PopupCheckerSlot::QuestReward));
        if (backKey) {
            Back();
        } else {
            ASSERT_TRUE(Tap(layer->popupQuestReward->confirm));
        }
        EXPECT_EQ(Ints(ServerAction::Daily_Quest_Reward), std::vector<int>{1}) << backKey;
        EXPECT_FALSE(layer->GetPopupChecker(PopupCheckerSlot::QuestReward));
        Answer(ServerAction::Daily_Quest_Reward);
        Frames(12);
    }
    // The test sets the mark itself, as the played answer does not change the record. The row then
    // swaps its running state for the finished one.
    record->is_reward = true;
    Frames(1);
    EXPECT_TRUE(row->done->isEnabled());
    EXPECT_FALSE(row->ing->isEnabled());
}

TEST_F(ShopQuestTest, WithoutDesignAchievementsThePageOpensWithEmptyDetails) {
    gd().shareData.achievements.clear();
    gd().shareData.worldbossAchievements.clear();
    StartBattle();
    Quest* quest = OpenQuest(Quest::Achieve);
    ASSERT_NE(quest, nullptr);
    EXPECT_TRUE(quest->achieveCells.empty());
    // With no cells, -1 stands for no selection, and the details must stay blank without reading a
    // record.
    EXPECT_EQ(quest->selectedAchieve, -1);
    EXPECT_EQ(quest->achieveName->getString(), "");
    // The raid tab must cope with an empty design in the same way, with no messenger figure and a
    // count of (0/0).
    quest->ChangeType(Quest::Worldboss);
    Frames(1);
    EXPECT_EQ(quest->selectedRaid, -1);
    EXPECT_EQ(quest->figure, nullptr);
    EXPECT_EQ(quest->countText->getString(), "(0/0)");
    EXPECT_TRUE(MissingChildToasts().empty());
}

}  // namespace
