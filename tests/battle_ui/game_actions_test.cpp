// The battle screen's game actions as the server sees them: what each one
// changes at once, the payload it queues, and the one server wait at a time
// with its continuation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/help_monster.h"
#include "support/battle_screen_fixture.h"

namespace {

using battletest::BattleScreenTest;

// The tests call the layer's actions directly and read what was queued: QueuedActions gives the
// order, Ints and Body give one action's payload. Answer plays the server's part for the actions
// that wait.
class GameActionsTest : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        StartBattle();
    }
    // The answer of the waited action arrives, as the battle hands it on.
    void Answer(int action) { layer->ServerWait(false, action, nullptr, 2); }
};

// The second action is still queued, but it gets neither an overlay nor a place for its
// continuation. That continuation is dropped, not postponed, so even the exchange's own answer
// after the first wait has ended runs nothing.
TEST_F(GameActionsTest, TwoWaitedActionsShowOneOverlayAndOnlyTheFirstContinues) {
    std::vector<std::string> ran;
    layer->OpenRandomBox(1, [&ran] { ran.push_back("box"); });
    Loading* overlay = layer->getWaitOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->kind, Loading::DelayedSpinner);
    EXPECT_EQ(overlay->widget->getLocalZOrder(), BattleUILayer::kZOverlay);
    layer->ExchangeStone(0, 4, [&ran] { ran.push_back("exchange"); });
    EXPECT_EQ(layer->getWaitOverlay(), overlay);
    EXPECT_EQ(QueuedActions(),
              (std::vector<int>{ServerAction::Random_Box_Open, ServerAction::Exchange_Coin}));

    Answer(ServerAction::Exchange_Coin);  // ends nothing
    EXPECT_TRUE(ran.empty());
    // An answer to another action leaves the wait and its continuation in place.
    EXPECT_EQ(layer->getPendingAction(), ServerAction::Random_Box_Open);
    Answer(ServerAction::Random_Box_Open);
    EXPECT_EQ(ran, std::vector<std::string>{"box"});
    EXPECT_EQ(layer->getWaitOverlay(), nullptr);
    EXPECT_EQ(layer->getPendingAction(), BattleUILayer::kNoPendingAction);
    Answer(ServerAction::Exchange_Coin);
    EXPECT_EQ(ran, std::vector<std::string>{"box"});
}

// A layer that is not in a scene must refuse both kinds of action: those that wait for an answer
// and those that do not.
TEST_F(GameActionsTest, AnActionBeforeTheLayerHasItsSceneSendsNothing) {
    BattleUILayer* loose = BattleUILayer::create();
    loose->GetWorldData();
    loose->CouponResult(50);
    loose->UpgradeClickLV(0);
    EXPECT_TRUE(Queue().empty());
    EXPECT_EQ(loose->getWaitOverlay(), nullptr);
}

TEST_F(GameActionsTest, ATapUpgradeSendsItsCountAndThePriceBeforeIt) {
    account->money = Number(1, 5);  // plenty
    // Read before the upgrade, because the price depends on the level. Step 2 stands for 100
    // levels, and the payload holds that count followed by the price's mantissa and unit.
    const Number price = gd().getClickUpgradePrice(100);
    const int level = account->click_lv;
    layer->UpgradeClickLV(2);
    EXPECT_EQ(account->click_lv, level + 100);
    EXPECT_EQ(Ints(ServerAction::Upgrade_Touch_Lv),
              (std::vector<int>{100, price.mantissa, price.unit}));
    EXPECT_EQ(layer->getWaitOverlay(), nullptr);  // no wait: the player keeps tapping

    ClearQueue();
    // With no money even the smallest step is refused.
    account->money = Number();
    layer->UpgradeClickLV(0);  // refused: nothing sent
    EXPECT_TRUE(Queue().empty());
}

// The payload is the hero, the place and the slot. The call counts slots from 0 and the server
// from 1, so slot 2 is sent as 3, and a removed hero is sent with 0 for both place and slot.
TEST_F(GameActionsTest, PlacingAndRemovingAHeroSendsItsPlaceAndSlot) {
    Resource::Character* hero = gd().getRCharacterData(4);
    ASSERT_NE(hero, nullptr);
    hero->owned = true;
    account->battleSlotNum = 5;
    hero->place = Resource::CHARACTER_PLACE_RESERVE;
    hero->pos = 0;
    layer->DeployCharacter(hero, 2);
    EXPECT_EQ(Ints(ServerAction::Change_Character_Place), (std::vector<int>{4, 1, 3}));
    ClearQueue();
    layer->UndeployCharacter(hero);
    EXPECT_EQ(Ints(ServerAction::Change_Character_Place), (std::vector<int>{4, 0, 0}));

    // A mine crew's hero is not the battle's to remove.
    ClearQueue();
    hero->place = Resource::CHARACTER_PLACE_MINE;
    hero->pos = 21;
    layer->UndeployCharacter(hero);
    EXPECT_TRUE(Queue().empty());
    EXPECT_EQ(hero->pos, 21);
}

// The payload holds the mine's index 2, the damage as 1500 and unit 0, the health as 20000 and
// unit 1, then a 1 for a crew that is given, and then pairs of seat and hero: 1 with 4 and 3 with
// 7. The map sorts by seat, so the order in which the crew was written does not matter.
TEST_F(GameActionsTest, AMinePlacementSendsTheCrewBySeat) {
    Resource::Character* hero4 = gd().getRCharacterData(4);
    Resource::Character* hero7 = gd().getRCharacterData(7);
    Resource::Mine mine;
    mine.share_mine_index = 2;
    mine.dps = Number(1500);
    mine.hp = Number(20000, 1);
    std::map<int, Resource::Character*> party = {{3, hero7}, {1, hero4}};
    layer->MinePlace(&mine, &party);
    EXPECT_EQ(Ints(ServerAction::Mine_Place),
              (std::vector<int>{2, 1500, 0, 20000, 1, 1, 1, 4, 3, 7}));
    ClearQueue();
    // Without a crew the flag is 0 and no pairs follow.
    layer->MinePlace(&mine, nullptr);
    EXPECT_EQ(Ints(ServerAction::Mine_Place), (std::vector<int>{2, 1500, 0, 20000, 1, 0}));
}

// The number of gems is not in the request. It waits with the continuation and reaches the player
// only once the answer has come.
TEST_F(GameActionsTest, ACouponSendsOnlyTheAccountAndShowsTheGemsAfterTheAnswer) {
    layer->CouponResult(50);
    EXPECT_EQ(Body(ServerAction::Add_Cash), "{\"uuid\":\"1001\"}");
    EXPECT_EQ(layer->getCommonPopup(), nullptr);
    Answer(ServerAction::Add_Cash);
    EXPECT_EQ(DialogText(layer->getCommonPopup()), "You received 50 gems.");
}

// With a purchase the gift is added at once, 900 + 500 = 1,400, and a banner tells of it. Without
// one the money stays at 900, nothing is queued, and the offer opens instead.
TEST_F(GameActionsTest, TheFairyGiftPaysAPayerAtOnceAndOffersTheOthersTheAdvert) {
    struct Case {
        int purchases;
        std::string money;
        std::vector<int> actions;
        bool offer;
    };
    const Case cases[] = {
        {1, "1,400", {ServerAction::Update_User}, false},
        {0, "900", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.purchases);
        StartBattle();
        account->purchase = c.purchases;
        account->money = Number(900);
        gd().updateUserData.pendingMoney = Number();
        // Counted before the call, so that the last check can prove that exactly one part was
        // added: the offer or the banner, but not both.
        const size_t partsBefore = layer->getRootWidget()->getChildrenCount();
        layer->FairyADShow(Number(500));
        EXPECT_EQ(gd().getMoney().getString(), c.money);
        EXPECT_EQ(QueuedActions(), c.actions);
        bool offer = false;
        bool banner = false;
        for (eng::Node* child : layer->getRootWidget()->getChildren()) {
            offer = offer || child->getName() == "Popup_Fairy_AD";
            banner = banner || child->getName() == "AlarmMessage";
        }
        EXPECT_EQ(offer, c.offer);
        EXPECT_EQ(banner, !c.offer);
        EXPECT_EQ(layer->getRootWidget()->getChildrenCount(), partsBefore + 1);
    }
}

// The money is ample, so the refusal can only come from the missing next row. From row 0 the same
// call goes through.
TEST_F(GameActionsTest, ACapacityUpgradeFromTheLastRowChangesNothing) {
    account->money_lv = static_cast<int>(gd().shareData.moneyCaps.rbegin()->first);
    account->money = Number(1, 9);
    const Number money = gd().getMoney();
    layer->UpgradeMoneyLV();
    EXPECT_TRUE(Queue().empty());
    EXPECT_EQ(gd().getMoney(), money);

    account->money_lv = 0;
    layer->UpgradeMoneyLV();
    EXPECT_EQ(account->money_lv, 1);
    EXPECT_EQ(QueuedActions().front(), ServerAction::Upgrade_Money_Lv);
}

// The comparison is with the name in the account, which changes at once and without waiting for
// the server.
TEST_F(GameActionsTest, ANicknameThatDidNotChangeQueuesNothing) {
    account->nick_name = "Ann";
    layer->ChangeNickname("Ann");
    EXPECT_TRUE(Queue().empty());
    layer->ChangeNickname("Bea");
    EXPECT_EQ(account->nick_name, "Bea");
    EXPECT_EQ(QueuedActions(), std::vector<int>{ServerAction::Change_NickName});
}

}  // namespace

namespace {

// Seat 2 is empty. A count that ran over seats 1 to 2 would miss the hero in seat 3, so both
// heroes must appear, in seat order and after the cash event.
TEST_F(GameActionsTest, ARaidStartWaitsAndCountsEachHeroOfAPartyWithGaps) {
    Resource::Character* hero4 = gd().getRCharacterData(4);
    Resource::Character* hero7 = gd().getRCharacterData(7);
    ASSERT_NE(hero4->share, nullptr);
    // Drops what starting the battle recorded, leaving only the calls of the raid start.
    platform_.ClearCalls();
    layer->StartWorldboss({{1, hero4}, {3, hero7}}, true);
    EXPECT_EQ(layer->getPendingAction(), ServerAction::Start_Worldboss);
    std::vector<std::string> events;
    for (const plat::CallRecord& call : platform_.Calls()) {
        if (call.method == "EventTracking") {
            events.push_back(call.Text(1) + ":" + call.Text(2));
        }
    }
    EXPECT_EQ(events, (std::vector<std::string>{"USE_CASH:USE", "ENTER:" + hero4->share->name,
                                                "ENTER:" + hero7->share->name}));
}

// The argument tells whether the full screen is shown, so false minimises it. The money part stays
// on in both states.
TEST_F(GameActionsTest, TheMinimiseSwitchHidesTheTapAndHeroPartsAndTheMessenger) {
    ASSERT_NE(scene->helpMonster, nullptr);
    layer->SwitchUIMin(false);
    EXPECT_FALSE(layer->mainTouch->isEnabled());
    EXPECT_FALSE(layer->mainCharacter->isEnabled());
    EXPECT_TRUE(layer->mainMoney->isEnabled());
    EXPECT_FALSE(scene->helpMonster->isVisible());  // minimised: no messenger
    layer->SwitchUIMin(true);
    EXPECT_TRUE(layer->mainTouch->isEnabled());
    EXPECT_TRUE(layer->mainCharacter->isEnabled());
    EXPECT_TRUE(scene->helpMonster->isVisible());
}

}  // namespace
