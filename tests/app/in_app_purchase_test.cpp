// Store purchases: the store call with the one-time key, the failures that
// end on the reconnect scene, the grant through the battle layer, and the
// consumption of a purchase exactly once and only after the server granted
// it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/document.h"
#include "app/in_app_purchase.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "network_fixture.h"
#include "platform/native_entry_points.h"

namespace {

using nettest::NetworkTest;
using nettest::RecordingBattleScene;
using nettest::Reply;

// Fixture that runs a purchase from end to end with a scripted store and a scripted game server.
// Buy hands product and key to the platform double, whose scripted answer comes back through the
// native hooks to the purchase object. In the battle scene a success then becomes a grant request
// through the recording layer, and the server's reply decides between consuming the purchase and
// switching to the reconnect scene. Tests must script the store and server answers before calling
// Buy, and step frames or drain the main thread queue before checking what followed.
class Purchase : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        battle = ShowScene<RecordingBattleScene>(SceneType::Battle);
        // The store's answers come back as the start hook routes them.
        plat::NativeEntryPoints hooks;
        // The hooks capture nothing and look the purchase object up on each call, so they hold no
        // pointer that could outlive the document.
        hooks.InappPurchaseSuccess = [](const std::string& receipt, const std::string& signature) {
            Document::getInstance()->getInAppPurchase()->onSuccess(receipt, signature);
        };
        hooks.InappPurchaseFail = [](int code) {
            Document::getInstance()->getInAppPurchase()->onFailure(code);
        };
        plat::SetNativeEntryPoints(hooks);
    }
    void TearDown() override {
        // Cleared before the base teardown, so a late store answer cannot reach for the document
        // while it is being taken down.
        plat::SetNativeEntryPoints({});
        NetworkTest::TearDown();
    }

    InAppPurchase& iap() { return *doc().getInAppPurchase(); }

    // Lets the reconnect switch (an action of the scene) run.
    void Frames(int n) {
        // Steps a fixed number of frames without waiting for a condition, which suits checks that
        // something does not happen.
        for (int i = 0; i < n; ++i) {
            eng::Director::Instance().stepFrame();
        }
    }

    RecordingBattleScene* battle = nullptr;
    eng::LogCapture log;
};

TEST_F(Purchase, TheControllerOwnsOnePurchaseObject) {
    ASSERT_NE(doc().getInAppPurchase(), nullptr);
    EXPECT_EQ(doc().getInAppPurchase(), doc().getInAppPurchase());
    EXPECT_TRUE(iap().getProductId().empty());
}

TEST_F(Purchase, TheProductComesFromTheRecordOrTheId) {
    ShopCash item;
    item.type = 2;
    item.pid = "gem_small";
    iap().SetData(&item);
    // The same address comes back: the object keeps a pointer to the record, so the record has to
    // outlive its use here.
    EXPECT_EQ(iap().getShopItem(), &item);
    EXPECT_EQ(iap().getProductId(), "gem_small");
    iap().SetPid("monthly");
    // Setting an id drops the record, so an earlier shop item cannot decide the product of a later
    // purchase.
    EXPECT_EQ(iap().getShopItem(), nullptr);
    EXPECT_EQ(iap().getProductId(), "monthly");
}

TEST_F(Purchase, TheKeyOpensTheStoreForTheStoredProduct) {
    iap().SetPid("gem_small");
    iap().Buy("KEY-1");
    const plat::CallRecord* buy = platform_.Last("InappBuy");
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->Text(0), "gem_small");
    EXPECT_EQ(buy->Text(1), "KEY-1");
    EXPECT_EQ(doc().getAppState(), AppState::Purchase);
    EXPECT_EQ(iap().getKey(), "KEY-1");
}

TEST_F(Purchase, AKeyWithoutAProductEndsOnTheReconnectSceneWith1001) {
    iap().Buy("KEY-1");
    // Buy reports 102 itself and the store is never opened; the failure takes the same onFailure
    // path as one from the store.
    EXPECT_EQ(platform_.Count("InappBuy"), 0);
    EXPECT_TRUE(log.Contains("IAP - onFailure(102)"));
    EXPECT_EQ(battle->reconnectCodes, std::vector<int>{ResultCode::PurchaseFailed});
    Frames(2);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Reconnect);
}

TEST_F(Purchase, OnlyTheStoresHardFailuresEndThePurchaseOnTheReconnectScene) {
    struct Case {
        int code;
        bool reconnect;
    };
    // 103 lies between codes that do end the purchase, so a plain range test from 100 to 104 would
    // fail here; 105 and the low values check the outside.
    const Case cases[] = {{100, true},  {101, true}, {102, true}, {104, true},
                          {103, false}, {0, false},  {1, false},  {105, false}};
    for (const Case& c : cases) {
        // Emptied on each pass, so the size below counts only the switch asked for by this code.
        battle->reconnectCodes.clear();
        iap().onFailure(c.code);
        EXPECT_EQ(battle->reconnectCodes.size(), c.reconnect ? 1u : 0u) << c.code;
        EXPECT_TRUE(log.Contains("IAP - onFailure(" + std::to_string(c.code) + ")"));
    }
    // Outside the battle scene nothing happens.
    Frames(2);  // the reconnect switches asked for above
    // The earlier switches have run by now, so the scene check at the end depends only on the last
    // failure. Code 100 did cause a switch in the battle scene.
    ShowScene(SceneType::World);
    iap().onFailure(100);
    Frames(2);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::World);
}

TEST_F(Purchase, AGrantedPurchaseIsConsumedOnceAfterTheAnswer) {
    // Differs from the 250 in the reply, so the later check proves that the answer was applied.
    account->cash = 10;
    account->progress_stage = 17;
    const std::string receipt = "{\"orderId\":\"GPA.1\",\"token\":\"t\"}";
    platform_.ScriptPurchase(plat::PurchaseAnswer::Success(receipt, "SIG=="));
    server.Script({{200, "{\"result\":0,\"cash\":250,\"purchase\":1}", 30}});

    iap().SetPid("gem_small");
    iap().Buy("KEY-9");
    // Stops as soon as the layer has recorded the grant, which leaves a moment before the answer
    // to check that nothing has been consumed.
    ASSERT_TRUE(RunUntil([&] { return !battle->layer->grants.empty(); }));
    const auto& grant = battle->layer->grants[0];
    EXPECT_EQ(grant.productId, "gem_small");
    EXPECT_EQ(grant.otp, "KEY-9");
    EXPECT_EQ(grant.receipt, receipt);
    EXPECT_EQ(grant.signature, "SIG==");
    EXPECT_EQ(platform_.Count("InappConsume"), 0);  // not before the grant

    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(account->cash, 250);
    ASSERT_EQ(platform_.Count("InappConsume"), 1);
    // The store gets the receipt with its quotes intact, so the replacement made for the request
    // must not alter the stored text.
    EXPECT_EQ(platform_.Last("InappConsume")->Text(0), receipt);
    const plat::CallRecord* event = platform_.Last("EventTracking");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->Text(1), "gem_small");
    EXPECT_EQ(event->Text(2), "17");
    // The receipt went out with its quotes turned into "$".
    ASSERT_EQ(server.Count(), 1u);
    // %24 is the URL-encoded "$", so "orderId" in quotes arrives as %24orderId%24.
    EXPECT_NE(server.Bodies()[0].find("%24orderId%24"), std::string::npos) << server.Bodies()[0];
    // A second grant of the same purchase consumes nothing more.
    iap().Consume();
    EXPECT_EQ(platform_.Count("InappConsume"), 1);

    EXPECT_TRUE(log.Contains("IAP - onSuccess(***,***)"));
    // Searches all captured lines, not just the masked one, so receipt, signature and key must not
    // show up in any other message either.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("GPA.1"), std::string::npos) << line;
        EXPECT_EQ(line.find("SIG=="), std::string::npos) << line;
        EXPECT_EQ(line.find("KEY-9"), std::string::npos) << line;
    }
}

TEST_F(Purchase, ARefusedGrantIsNotConsumedAndEndsOnTheReconnectScene) {
    platform_.ScriptPurchase(plat::PurchaseAnswer::Success("R1", "S1"));
    server.Script({{200, "{\"result\":93}"}});
    iap().SetPid("gem_small");
    iap().Buy("KEY-1");
    ASSERT_TRUE(RunUntil([&] { return !battle->reconnectCodes.empty(); }));
    // The server's result code reaches the scene unchanged, whereas a store failure is turned into
    // PurchaseFailed.
    EXPECT_EQ(battle->reconnectCodes, std::vector<int>{93});
    EXPECT_EQ(platform_.Count("InappConsume"), 0);
}

TEST_F(Purchase, AGrantThatGetsNoAnswerIsSentAgainUntilTheServerAnswers) {
    platform_.ScriptPurchase(plat::PurchaseAnswer::Success("R1", "S1"));
    // The first grant uses up the three 500 replies, one send plus the queue's two resends. The
    // layer then grants again and gets the 200, which makes 2 grants and 4 requests.
    server.Script({{500, ""}, {500, ""}, {500, ""}, {200, "{\"result\":0}"}});
    iap().SetPid("gem_small");
    iap().Buy("KEY-1");
    ASSERT_TRUE(RunUntil([&] { return platform_.Count("InappConsume") == 1; }));
    // Runs on after the first consumption, so that a second one would be seen by the count below.
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(battle->layer->grants.size(), 2u);
    EXPECT_EQ(server.Count(), 4u);
    EXPECT_TRUE(battle->reconnectCodes.empty());
    EXPECT_EQ(platform_.Count("InappConsume"), 1);
}

TEST_F(Purchase, APurchaseFinishedOutsideTheBattleSceneIsNeitherSentNorConsumed) {
    ShowScene(SceneType::World);
    platform_.ScriptPurchase(plat::PurchaseAnswer::Success("R1", "S1"));
    iap().SetPid("gem_small");
    iap().Buy("KEY-1");
    // Delivers the store's answer, which waits in the main thread queue; the receipt is stored
    // even though no battle scene is there to send it.
    eng::MainThreadQueue::Instance().RunPending();
    EXPECT_EQ(iap().getReceipt(), "R1");
    Frames(3);
    EXPECT_EQ(server.Count(), 0u);
    EXPECT_TRUE(net().getQueue().empty());
    EXPECT_EQ(platform_.Count("InappConsume"), 0);
}

TEST_F(Purchase, ACancelledPurchaseLeavesTheGameWhereItWas) {
    platform_.ScriptPurchase(plat::PurchaseAnswer::Failure(103));
    iap().SetPid("gem_small");
    iap().Buy("KEY-1");
    eng::MainThreadQueue::Instance().RunPending();
    Frames(3);
    EXPECT_TRUE(log.Contains("IAP - onFailure(103)"));
    EXPECT_TRUE(battle->reconnectCodes.empty());
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Battle);
    EXPECT_EQ(server.Count(), 0u);
}

TEST_F(Purchase, ConsumingWithoutLoadedPlayerDataSendsNoEvent) {
    // Replaces the loaded game data with an object that has design data only, so there is no
    // player record to take the event's stage from.
    delete GameData::gameData;
    fixture::BuildDesignData(gd());
    iap().SetPid("gem_small");
    iap().onSuccess("R1", "S1");  // in the battle scene: queued, not yet answered
    iap().Consume();
    EXPECT_EQ(platform_.Count("InappConsume"), 1);
    EXPECT_EQ(platform_.Count("EventTracking"), 0);
    // Consumes the receipt passed in, not the one stored by onSuccess.
    iap().ConsumeReceipt("R2");
    EXPECT_EQ(platform_.Last("InappConsume")->Text(0), "R2");
}

}  // namespace
