// A store purchase from the battle screen against HTTP on 127.0.0.1: the
// one-time key under the wait overlay, the store, the grant under the
// overlay again, and the purchase consumed once after the grant.
#include <gtest/gtest.h>

#include <string>

#include "app/in_app_purchase.h"
#include "app/network_fixture.h"
#include "platform/native_entry_points.h"
#include "support/battle_screen_fixture.h"

namespace {

class PurchaseLoopback : public battletest::BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        Config::SetRequestHashSalt(nettest::kSalt);
        gd().levelData.uud_update_time = 1000000;  // no sync in between
        StartBattle();
        Network::getInstance()->setServerAddress(server.Url());
        plat::NativeEntryPoints hooks;
        hooks.InappPurchaseSuccess = [](const std::string& receipt, const std::string& signature) {
            Document::getInstance()->getInAppPurchase()->onSuccess(receipt, signature);
        };
        plat::SetNativeEntryPoints(hooks);
    }
    void TearDown() override {
        plat::SetNativeEntryPoints({});
        BattleScreenTest::TearDown();
    }
    int Calls(const std::string& method) const { return platform_.Count(method); }

    nettest::ScriptedServer server;
};

TEST_F(PurchaseLoopback, TheKeyAndTheGrantWaitAndThePurchaseIsConsumedOnce) {
    const std::string receipt = "{\"orderId\":\"GPA.7\"}";
    platform_.ScriptPurchase(plat::PurchaseAnswer::Success(receipt, "SIG=="));
    server.Script({{200, "{\"result\":0,\"otp\":\"KEY-7\"}"},
                   {200, "{\"result\":0,\"cash\":250,\"purchase\":1}"}});
    account->cash = 10;

    layer->InappPurchase("gem_small");
    EXPECT_NE(layer->getWaitOverlay(), nullptr);
    EXPECT_EQ(layer->getPendingAction(), ServerAction::Get_InappOtpKey);
    // The key opens the store; the store's answer sends the grant, waited.
    ASSERT_TRUE(
        RunQueue([&] { return layer->getPendingAction() == ServerAction::Reward_InappBuy; }));
    ASSERT_EQ(Calls("InappBuy"), 1);
    EXPECT_EQ(platform_.Last("InappBuy")->Text(1), "KEY-7");
    EXPECT_NE(layer->getWaitOverlay(), nullptr);
    EXPECT_EQ(Calls("InappConsume"), 0);  // not before the grant

    ASSERT_TRUE(RunQueue([&] { return Calls("InappConsume") > 0; }));
    EXPECT_EQ(platform_.Last("InappConsume")->Text(0), receipt);
    EXPECT_EQ(account->cash, 250);
    EXPECT_EQ(layer->getWaitOverlay(), nullptr);
    EXPECT_EQ(layer->getPendingAction(), BattleUILayer::kNoPendingAction);
    RunQueue([] { return false; }, 300);
    EXPECT_EQ(Calls("InappConsume"), 1);
    EXPECT_EQ(server.Count(), 2u);
}

}  // namespace
