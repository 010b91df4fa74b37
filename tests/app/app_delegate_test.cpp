// The application object: the start hook, the background and foreground
// hooks with the 60-second restart rule, the teardown, and the exported
// platform callbacks reaching the game on the main thread.
#include "app/app_delegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/in_app_purchase.h"
#include "app/logo_scene.h"
#include "app/main_scene.h"
#include "app/native_call.h"
#include "core/data_manager.h"
#include "network_fixture.h"
#include "platform/native_entry_points.h"
#include "ui/ui_helper.h"

namespace {

using nettest::NetworkTest;

// Drives an AppDelegate through its hooks under a clock that the test moves by hand.
class AppDelegateTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        // The lambda reads `now_` at each call, so adding to `now_` between two hooks stands for
        // time away, with no real waiting.
        doc().SetClock([this] { return now_; });
    }
    void TearDown() override {
        // The entry points outlive a single test, so they are emptied here to keep callbacks from
        // carrying over into the next one.
        plat::SetNativeEntryPoints({});
        NetworkTest::TearDown();
    }

    // Launches and puts the player into plain play: the battle stand-in is
    // the running scene, with a loaded account.
    void LaunchIntoPlay() {
        // A failed ASSERT leaves only this helper, and the calling test goes on. Look at the first
        // failure reported when a test that uses it breaks.
        ASSERT_TRUE(app_.launch());
        doc().ReplaceScene(SceneType::Battle);
        // The scene change runs through a transition. Waiting for its end lets each test start
        // from a settled battle scene.
        ASSERT_TRUE(RunUntil([] { return !eng::Director::Instance().isInTransition(); }));
        ASSERT_EQ(doc().getCurrentSceneType(), SceneType::Battle);
        // The title the logo preloaded released the game state; make a player
        // again.
        fixture::BuildDesignData(gd());
        account = &fixture::MakeAccount(gd(), 1001);
    }

    // A fixed start makes the times exact, so tests can compare them with EXPECT_EQ rather than
    // within a margin.
    std::time_t now_ = apptest::Utc(2026, 3, 1, 12, 0);
    AppDelegate app_;
};

TEST_F(AppDelegateTest, TheStartHookRunsTheLogoAsKindZeroWithTheQueueUpdatingEveryFrame) {
    ASSERT_TRUE(app_.launch());
    eng::Director& director = eng::Director::Instance();
    EXPECT_TRUE(director.hasView());
    EXPECT_FALSE(director.isStatsDisplay());
    EXPECT_DOUBLE_EQ(director.getFrameInterval(), 1.0 / 30.0);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Logo);
    // The scene type is only a label, so the cast checks that the object behind it really is a
    // logo scene.
    EXPECT_NE(dynamic_cast<LogoScene*>(doc().getCurrentScene()), nullptr);
    EXPECT_EQ(director.getRunningScene(), doc().getCurrentScene());
    ASSERT_NE(Network::net, nullptr);
    // The logo preloads the title.
    EXPECT_EQ(doc().getPreloadSceneType(), SceneType::Title);

    // The queue sends whatever scene runs.
    gd().SetUserUUID(1001);
    // The scene argument is -1 here, where other tests pass SceneType::Battle. The request must go
    // out while the logo is running, with no call from the test to send it.
    net().AddQueue(ServerAction::Get_Postdata, nullptr, nullptr, -1);
    ASSERT_TRUE(RunUntil([this] { return server.Count() == 1; }));
}

// One row of the restart rule: the application state set just before leaving, the seconds spent
// away, and whether the return must lead to the logo.
struct RestartCase {
    int stateWhenLeaving;
    int secondsAway;
    bool restarts;
};

class AppRestartRule : public AppDelegateTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(AppRestartRule, ComingBackRestartsAtTheLogoOnlyAfterAMinuteAwayFromPlainPlay) {
    const RestartCase c = GetParam();
    LaunchIntoPlay();
    // Kept to show that without a restart the very same scene object is still current, not a new
    // one of the same type. It is compared only in that branch, since a restart replaces the
    // scene.
    eng::Scene* play = doc().getCurrentScene();
    doc().SetAppState(c.stateWhenLeaving);

    app_.enterBackground();
    EXPECT_TRUE(eng::Director::Instance().isLoopPaused());
    // The clock moves between the two hooks, so the difference they see is exactly `secondsAway`.
    now_ += c.secondsAway;
    app_.enterForeground();
    EXPECT_FALSE(eng::Director::Instance().isLoopPaused());
    // The state is Normal again after every return, whatever it was on leaving, so one visit to a
    // store or web page does not switch off the rule for the next absence.
    EXPECT_EQ(doc().getAppState(), AppState::Normal);

    // A scene change needs frames to take effect. The same frames run in the rows without a
    // restart, so an unwanted one would show up as well.
    eng::Director::Instance().stepFrames(3);
    if (c.restarts) {
        EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Logo);
        EXPECT_NE(dynamic_cast<LogoScene*>(doc().getCurrentScene()), nullptr);
    } else {
        EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Battle);
        EXPECT_EQ(doc().getCurrentScene(), play);
    }
}

// The rows with 60 and 61 seconds fix the limit: exactly 60 stays, and 61 restarts. The other
// states use 600 seconds, far past the limit, so it is the state and not the time that holds the
// restart back. External is the exception and behaves like Normal.
INSTANTIATE_TEST_SUITE_P(States, AppRestartRule,
                         ::testing::Values(RestartCase{AppState::Normal, 61, true},
                                           RestartCase{AppState::Normal, 60, false},
                                           RestartCase{AppState::External, 61, true},
                                           RestartCase{AppState::Purchase, 600, false},
                                           RestartCase{AppState::SignIn, 600, false},
                                           RestartCase{AppState::RandomAd, 600, false},
                                           RestartCase{AppState::WebView, 600, false},
                                           RestartCase{AppState::Coupon, 600, false},
                                           RestartCase{AppState::OfferWall, 600, false},
                                           RestartCase{AppState::Leaderboard, 600, false},
                                           RestartCase{AppState::Achievements, 600, false}));

TEST_F(AppDelegateTest, LeavingSavesTheTimeReservesTheNoticesAndPausesTheMusic) {
    LaunchIntoPlay();
    gd().isUserDataLoaded = true;
    PutWritable("music.mp3", "music");
    eng::AudioEngine& audio = eng::AudioEngine::Instance();
    audio.PlayBackgroundMusic("music.mp3", true);
    // Drops the calls made during launch, so that the count below covers only what enterBackground
    // does.
    platform_.ClearCalls();

    app_.enterBackground();
    // Both sides read the same hand-moved clock, so they are equal however long the hook takes.
    EXPECT_EQ(app_.getBackgroundTime(), doc().getCurrentClientTime());
    // Leaving from Normal turns the state into External; the purchase test below shows a state
    // that is kept instead.
    EXPECT_EQ(doc().getAppState(), AppState::External);
    EXPECT_FALSE(audio.IsBackgroundMusicPlaying());
    // The local notices are worked out afresh: the old ones go first.
    EXPECT_EQ(platform_.Count("RemoveLocalPush"), 2);

    app_.enterForeground();
    EXPECT_TRUE(audio.IsBackgroundMusicPlaying());
}

TEST_F(AppDelegateTest, LeavingFromAPurchaseKeepsTheStateAndTheSavedTime) {
    LaunchIntoPlay();
    doc().SetAppState(AppState::Purchase);
    app_.enterBackground();
    // The delegate is new in each test, so 0 means that no time was saved on leaving.
    EXPECT_EQ(app_.getBackgroundTime(), 0);
    EXPECT_EQ(doc().getAppState(), AppState::Purchase);
    app_.enterForeground();
    // The return still resets the state, so the next absence falls under the normal rule again.
    EXPECT_EQ(doc().getAppState(), AppState::Normal);
}

TEST_F(AppDelegateTest, ARestartDropsTheQueuedRequestsSoNoneLeavesWithoutAnAccount) {
    LaunchIntoPlay();
    // Three actions still queued when the player leaves.
    for (int i = 0; i < 3; ++i) {
        net().AddQueue(ServerAction::Get_Postdata, nullptr, nullptr, SceneType::Battle);
    }
    app_.enterBackground();
    // One second past the limit, the shortest absence that restarts.
    now_ += 61;
    app_.enterForeground();
    ASSERT_TRUE(RunUntil([this] { return doc().getCurrentSceneType() == SceneType::Logo; }));
    // The new logo's title released the game state; let the queue run a while.
    eng::Director::Instance().stepFrames(5);
    // Waits until the queue is ready again, so the checks below do not run while a request is
    // still under way.
    ASSERT_TRUE(RunUntil([this] { return net().isReady(); }));
    EXPECT_TRUE(net().getQueue().empty());
    for (const std::string& body : server.Bodies()) {
        // The body is still URL-encoded: %22 is a quotation mark, so this looks for "uuid":"1001".
        // A request sent after the game state was released would lack that account.
        EXPECT_NE(body.find("%22uuid%22:%221001%22"), std::string::npos) << body;
    }
    // One request may have gone out, but the rest of the three must have been dropped with the
    // restart.
    EXPECT_LE(server.Count(), 1u);
}

TEST_F(AppDelegateTest, DestructionDeletesEverySingleton) {
    ASSERT_TRUE(app_.launch());
    // These calls come before destroy so that the null checks test a deletion, not singletons
    // nobody had asked for.
    UIHelper::getInstance();
    DataManager::getInstance();
    JSONHelper::getInstance();
    app_.destroy();
    // The static pointers are read directly, so the check itself does not ask for an instance
    // again.
    EXPECT_EQ(GameData::gameData, nullptr);
    EXPECT_EQ(Document::doc, nullptr);
    EXPECT_EQ(Network::net, nullptr);
    EXPECT_EQ(JSONHelper::helper, nullptr);
    EXPECT_EQ(UIHelper::helper, nullptr);
    EXPECT_EQ(DataManager::dataManager, nullptr);
    EXPECT_TRUE(eng::Director::Instance().isEnded());
}

// ---------------------------------------------------------------------------
// Exported callbacks

class NativeCallTest : public NetworkTest {
protected:
    // The title as the running scene, with a player loaded after it
    // released the game state.
    MainScene* ShowTitle() {
        doc().parseData();
        // Without this registration the test would not be sure to get a real MainScene for the
        // title. The player is loaded only after the frame has run, and callers check the returned
        // pointer for null.
        Document::RegisterSceneFactory(SceneType::Title, [] { return MainScene::create(); });
        doc().ReplaceScene(SceneType::Title);
        eng::Director::Instance().stepFrame();
        fixture::BuildDesignData(gd());
        fixture::MakeAccount(gd(), 1001);
        return doc().getMainScene();
    }
};

TEST_F(NativeCallTest, ASignInResultReachesTheGameOnlyOnTheMainThreadQueue) {
    std::vector<std::string> seen;
    doc().NativeLogin([&seen](bool ok, const std::string& id, const std::string& token) {
        seen.push_back((ok ? "ok:" : "fail:") + id + ":" + token);
    });
    // The token is null here and must arrive as an empty text, which gives "ok:acct-7:" with
    // nothing after the last colon.
    Java_com_tesdor_Brackwater_NativeCall_LoginSuccess(nullptr, nullptr, "acct-7", nullptr);
    Java_com_tesdor_Brackwater_NativeCall_LoginFail(nullptr, nullptr);
    // Nothing may have arrived yet: the exports only post, and RunPending delivers. The comparison
    // after it also fixes the order, success before failure, and shows that the handler still
    // takes a second result.
    EXPECT_TRUE(seen.empty());
    eng::MainThreadQueue::Instance().RunPending();
    EXPECT_EQ(seen, (std::vector<std::string>{"ok:acct-7:", "fail::"}));
}

TEST_F(NativeCallTest, TheStandInPlatformAnswersThroughTheExports) {
    InstallNativeCallbacks();
    platform_.ScriptSignIn(plat::SignInAnswer::Success("acct-9", "tok"));
    std::vector<std::string> seen;
    doc().NativeLogin([&seen](bool ok, const std::string& id, const std::string&) {
        seen.push_back(ok ? id : "fail");
    });
    // The platform answers on one frame, the export posts it to the next.
    for (int i = 0; i < 3 && seen.empty(); ++i) {
        eng::MainThreadQueue::Instance().RunPending();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"acct-9"}));
    // NativeCallTest does not clear the entry points in a TearDown of its own, so the test that
    // installs them empties them.
    plat::SetNativeEntryPoints({});
}

TEST_F(NativeCallTest, OfferWallRewardsAndCouponsReachOnlyTheBattleScene) {
    // The world-stage scene runs: nothing is queued.
    ShowScene(SceneType::World);
    // The same two calls are made under both scenes, so only the running scene can explain the
    // different outcome.
    Java_com_tesdor_Brackwater_NativeCall_AdpopupResult(nullptr, nullptr);
    Java_com_tesdor_Brackwater_NativeCall_CouponResultSuccess(nullptr, nullptr, 50);
    eng::MainThreadQueue::Instance().RunPending();
    EXPECT_TRUE(net().getQueue().empty());

    auto* battle = ShowScene<nettest::RecordingBattleScene>(SceneType::Battle);
    Java_com_tesdor_Brackwater_NativeCall_AdpopupResult(nullptr, nullptr);
    Java_com_tesdor_Brackwater_NativeCall_CouponResultSuccess(nullptr, nullptr, 50);
    eng::MainThreadQueue::Instance().RunPending();
    // Exactly one request for two calls: the offer wall result queues Add_Cash, while the coupon
    // goes to the battle layer with its amount of 50 and queues nothing.
    ASSERT_EQ(net().getQueue().size(), 1u);
    EXPECT_EQ(net().getQueue().front()->action, ServerAction::Add_Cash);
    EXPECT_EQ(net().getQueue().front()->payload, nullptr);
    EXPECT_EQ(net().getQueue().front()->sceneType, SceneType::Battle);
    EXPECT_EQ(battle->layer->calls, (std::vector<std::string>{"CouponResult(50)"}));
}

TEST_F(NativeCallTest, StoreResultsReachThePurchaseObject) {
    auto* battle = ShowScene<nettest::RecordingBattleScene>(SceneType::Battle);
    Java_com_tesdor_Brackwater_NativeCall_InappPurchaseFail(nullptr, nullptr,
                                                            InAppPurchase::kFailureStore);
    // The result is delivered only here. The list comparison below demands a single reconnect with
    // this code, so a second report would fail too.
    eng::MainThreadQueue::Instance().RunPending();
    // A store failure sends the battle to the reconnect screen.
    EXPECT_EQ(battle->reconnectCodes, (std::vector<int>{ResultCode::PurchaseFailed}));
}

// The three lists run in parallel, one position per purchase. They hold string literals, so the
// pointers stay valid for the whole run.
struct RestoreCase {
    std::vector<const char*> ids, receipts, signatures;
    bool restores;  // queued "Restore_InappBuy"
};

class NativeRestore : public NativeCallTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(NativeRestore, TheTitleRestoresOnlyWhenTheThreeListsMatch) {
    const RestoreCase& c = GetParam();
    MainScene* title = ShowTitle();
    ASSERT_NE(title, nullptr);

    // The returned array only borrows the vector's storage. That works because `c` refers to the
    // parameter gtest keeps for the test; a list built on the spot would be gone before the export
    // reads it.
    auto list = [](const std::vector<const char*>& v) {
        return NativeTextArray{v.data(), static_cast<int>(v.size())};
    };
    Java_com_tesdor_Brackwater_NativeCall_InappRestoreData(nullptr, nullptr, list(c.ids),
                                                           list(c.receipts), list(c.signatures));
    eng::MainThreadQueue::Instance().RunPending();
    bool queued = false;
    // The whole queue is searched, since the title may have queued other requests that do not
    // matter here.
    for (const auto& request : net().getQueue()) {
        queued = queued || request->action == ServerAction::Restore_InappBuy;
    }
    EXPECT_EQ(queued, c.restores);
    if (!c.restores) {
        // A refused restore must also leave the title in its state, not just queue nothing.
        EXPECT_EQ(title->getState(), MainScene::State::Preload);
    }
}

// The empty row has lists of equal length and still restores nothing, so matching lengths alone
// are not enough. The second row has two ids and receipts but one signature, and the last is the
// smallest complete purchase.
INSTANTIATE_TEST_SUITE_P(Lists, NativeRestore,
                         ::testing::Values(RestoreCase{{}, {}, {}, false},
                                           RestoreCase{{"p1", "p2"}, {"r1", "r2"}, {"s1"}, false},
                                           RestoreCase{{"p1"}, {"r1"}, {"s1"}, true}));

TEST_F(NativeCallTest, TheNoticeSignalMovesTheTitleToTheRestoreWait) {
    MainScene* title = ShowTitle();
    ASSERT_NE(title, nullptr);
    Java_com_tesdor_Brackwater_NativeCall_NoticePopupDataLoadComplete(nullptr, nullptr, 1);
    // Still false before the queue runs, which shows that the export does not touch the title
    // directly.
    EXPECT_FALSE(title->isNoticeLoad());
    eng::MainThreadQueue::Instance().RunPending();
    EXPECT_TRUE(title->isNoticeLoad());
    EXPECT_EQ(title->getState(), MainScene::State::WaitRestore);
    // Entering the wait asks the platform for the purchases exactly once; the answer would come
    // back through the restore export tested above.
    EXPECT_EQ(platform_.Count("RestoreInappItems"), 1);
}

}  // namespace
