// The battle scene against HTTP on 127.0.0.1: a server's result code takes
// the player to the reconnect scene, and a purchase report that finds no
// server is resent for as long as it takes, ever more slowly, while the
// frames keep their pace.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/app_delegate.h"
#include "app/in_app_purchase.h"
#include "engine/log.h"
#include "play/battle_scene.h"
#include "tests/app/network_fixture.h"

namespace {

class BattleLoopback : public nettest::NetworkTest {
protected:
    void SetUp() override {
        nettest::NetworkTest::SetUp();
        account->tutorial_progress = 100;
        gd().levelData.uud_update_time = 30;
        AppDelegate::RegisterScenes();
        doc().parseData();
        battle = BattleScene::create();
        ASSERT_NE(battle, nullptr);
        doc().SetScene(battle, SceneType::Battle);  // current before it enters
        eng::Director::Instance().runWithScene(battle);
    }
    BattleScene* battle = nullptr;
};

TEST_F(BattleLoopback, AResultCodeOfTheServerReachesTheReconnectScene) {
    ASSERT_TRUE(RunUntilIdle()) << "the entry's Update_User answered 0";
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Battle);
    server.Script({nettest::Reply{200, R"({"result":7})"}});
    account->stage_lv = 2;
    ASSERT_TRUE(battle->ChangeStage(2));
    ASSERT_TRUE(RunUntil([this] { return doc().getCurrentSceneType() == SceneType::Reconnect; }));
    EXPECT_EQ(server.Bodies().size(), 2u);
    EXPECT_NE(server.Bodies().back().find("index=13"), std::string::npos);
}

TEST_F(BattleLoopback, APurchaseReportIsResentWithoutEndAndEverMoreSlowly) {
    ASSERT_TRUE(RunUntilIdle());
    net().setServerAddress("http://127.0.0.1:" + std::to_string(nettest::ClosedPort()) + "/");
    gd().levelData.uud_update_time = 1000000;  // no sync to fail meanwhile
    InAppPurchase& purchase = *doc().getInAppPurchase();
    purchase.SetPid("gem_100");
    eng::LogCapture log;
    purchase.onSuccess("receipt-1", "signature-1");

    // Two minutes of game time with nobody answering.
    const auto start = std::chrono::steady_clock::now();
    eng::Director& director = eng::Director::Instance();
    for (int frame = 0; frame < 120 * 30; ++frame) {
        director.stepFrame();
        if (frame % 30 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    int resends = 0;
    for (const std::string& line : log.lines()) {
        resends += line.rfind("IAP - resend in", 0) == 0 ? 1 : 0;
    }
    // 0.5 + 1 + 2 + 4 + 8 + 16 + 30 + 30 + ... : at most 9 in two minutes,
    // where a resend at once would have made hundreds.
    EXPECT_GE(resends, 4);
    EXPECT_LE(resends, 9);
    EXPECT_FLOAT_EQ(purchase.getResendDelay(), InAppPurchase::kMaxResendDelay);
    EXPECT_TRUE(purchase.isResendPending() || !net().isReady()) << "never dropped";
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Battle);
    EXPECT_LT(wall, 20.0) << "frames keep their pace";
}

}  // namespace
