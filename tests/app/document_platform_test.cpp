// The platform calls, sign-in, the settings keys and the switches, toasts,
// and the games service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/document.h"
#include "app/game_sharing.h"
#include "app_fixture.h"
#include "core/app_hooks.h"
#include "core/app_services.h"
#include "core/report.h"
#include "core/text_source.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "platform/native_entry_points.h"

namespace {

// Adds one helper to the shared fixture. The tests below drive the controller, then read the calls
// recorded by the desktop platform, so what they check is the method names, arguments and order
// that the platform received.
class DocumentPlatform : public apptest::AppTest {
protected:
    const plat::CallRecord& Last(const std::string& method) {
        const plat::CallRecord* call = platform_.Last(method);
        // An empty record stands in when no call of that name was made. The failure is already
        // noted by then, and the test can go on reading arguments without following a null
        // pointer.
        static const plat::CallRecord none;
        EXPECT_NE(call, nullptr) << method;
        return call ? *call : none;
    }
};

// The format string and its arguments are expanded first, then one line end is added for the
// toast. The line break inside the text stays where it was.
TEST_F(DocumentPlatform, ShowMessageReachesTheToastWithItsLineEnd) {
    eng::LogCapture log;
    Document::ShowMessage("ERROR---GET_DATA_INT\nType:%d, key:%s", 3, "Limit");
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"ERROR---GET_DATA_INT\nType:3, key:Limit\n"}));
    EXPECT_TRUE(log.Contains("ERROR---GET_DATA_INT\nType:3, key:Limit"));
}

// The 20000 characters go in as one %s argument, longer than the limit. What arrives is
// kMaxMessageLength letters plus the line end, which is not counted in the limit. Finding the
// first other character at index kMaxMessageLength shows that nothing else was mixed in.
TEST_F(DocumentPlatform, ShowMessageIsCutToTheLongestToast) {
    std::string longText(20000, 'a');
    Document::ShowMessage("%s", longText.c_str());
    std::vector<std::string> toasts = Toasts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].size(), Document::kMaxMessageLength + 1);
    EXPECT_EQ(toasts[0].back(), '\n');
    EXPECT_EQ(toasts[0].find_first_not_of('a'), Document::kMaxMessageLength);
}

TEST_F(DocumentPlatform, ToastWithoutThePlatformMethodIsSkipped) {
    platform_.SwitchOff("ShowToastMessage");
    Document::ShowMessage("nobody sees this");
    EXPECT_TRUE(Toasts().empty());
}

// ReportError reaches the toast through the controller, so it shows nothing before the first doc()
// call and nothing after the delete. The toast record is cumulative, so a count still at 1 means
// the last report added none. TearDown deletes Document::doc again, which relies on the destructor
// clearing that pointer.
TEST_F(DocumentPlatform, TheControllerShowsTheGameStateErrorsWhileItExists) {
    ReportError("before the controller");
    EXPECT_TRUE(Toasts().empty());
    doc();
    ReportError("UI -- Child Not Found( %s-%s )", "Popup", "Btn_Ok");
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"UI -- Child Not Found( Popup-Btn_Ok )\n"}));
    delete Document::doc;
    ReportError("after the controller");
    EXPECT_EQ(Toasts().size(), 1u);
}

TEST_F(DocumentPlatform, EachCallWithItsArgumentsAndAppState) {
    struct Case {
        const char* method;
        std::function<void(Document&)> call;
        int state;  // the app state afterwards
    };
    // Each row pairs the platform method name with the controller call expected to reach it; the
    // two names often differ, as with NativeLogin and GooglePlusLogin. The checks inside some rows
    // run in both passes, so ShowCouponUI, LoadNoticePopup and RestorePurchase must return true
    // even when the platform lacks the method.
    const Case cases[] = {
        {"OpenURL", [](Document& d) { d.OpenURL("https://example.test/a"); }, AppState::External},
        {"OpenWebView", [](Document& d) { d.OpenWebView("https://example.test/b"); },
         AppState::WebView},
        {"OpenRidar", [](Document& d) { d.OpenZazazWeb(); }, AppState::External},
        {"ShowCoupon", [](Document& d) { EXPECT_TRUE(d.ShowCouponUI()); }, AppState::Coupon},
        {"ShowAdpopcorn", [](Document& d) { d.ShowAdpopcorn(); }, AppState::OfferWall},
        {"ShowRandomAd", [](Document& d) { d.ShowRandomAd(); }, AppState::RandomAd},
        {"GooglePlusLogin", [](Document& d) { d.NativeLogin(nullptr); }, AppState::SignIn},
        {"LoadNoticePopup", [](Document& d) { EXPECT_TRUE(d.LoadNoticePopup()); },
         AppState::Normal},
        {"ShowNoticePopup", [](Document& d) { d.ShowNoticeUI(); }, AppState::Normal},
        {"RestoreInappItems", [](Document& d) { EXPECT_TRUE(d.RestorePurchase()); },
         AppState::Normal},
        {"DisconnectGoogleLogin", [](Document& d) { d.DisconnectNativeLogin(); }, AppState::Normal},
        {"RemoveLocalPush", [](Document& d) { d.RemoveLocalPush(200); }, AppState::Normal},
    };
    // Two passes over the 12 rows, 24 runs in all: first with the platform method present, then
    // with it switched off.
    for (bool provided : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.method) + (provided ? "" : " (missing)"));
            // The state and the call record carry over from the row before. Without this reset, a
            // row expecting Normal could see the External left by OpenURL, and the count of 1
            // could include older calls.
            doc().SetAppState(AppState::Normal);
            platform_.ClearCalls();
            if (!provided) {
                platform_.SwitchOff(c.method);
            }
            c.call(doc());
            // A missing method is skipped silently; the state changes anyway.
            EXPECT_EQ(platform_.Count(c.method), provided ? 1 : 0);
            EXPECT_EQ(doc().getAppState(), c.state);
            EXPECT_TRUE(Toasts().empty());
            // Restored so that one method at most is absent at a time, and so that the calls after
            // the loop are recorded again.
            platform_.SwitchOn(c.method);
        }
    }
    doc().OpenURL("https://example.test/a");
    EXPECT_EQ(Last("OpenURL").Text(0), "https://example.test/a");
    // The market page has no platform method of its own: it goes out through OpenURL with a fixed
    // address.
    doc().OpenGameMarketPage();
    EXPECT_EQ(Last("OpenURL").Text(0), "market://details?id=com.tesdor.Brackwater");
    doc().RemoveLocalPush(100);
    EXPECT_EQ(Last("RemoveLocalPush").Int(0), 100);
}

// The three arguments must keep the order index, message, time. The log checks match the text
// letter for letter, including the spelling "ReserverLocalPush", so rewording the log line breaks
// this test.
TEST_F(DocumentPlatform, LocalPushIsReservedAndLogged) {
    eng::LogCapture log;
    doc().ReserveLocalPush(100, "Gold is full", 3600);
    const plat::CallRecord& call = Last("SetLocalPush");
    EXPECT_EQ(call.Int(0), 100);
    EXPECT_EQ(call.Text(1), "Gold is full");
    EXPECT_EQ(call.Int(2), 3600);
    EXPECT_TRUE(log.Contains("ReserverLocalPush : index(100),msg(Gold is full),time(3600)"));
    EXPECT_TRUE(log.Contains("ReserverLocalPush End"));
}

// The event number is turned into a name through the dialog table: 7 looks up
// "AnalyticsEventType7" and sends "PURCHASE". The table has to be written before parseData reads
// it, and the writable folder is searched first, so this copy is the one found.
TEST_F(DocumentPlatform, AnalyticsEventIsNamedByTheDialogTable) {
    PutWritable("data/data_dialog_taiwan.json", R"({"AnalyticsEventType7": "PURCHASE"})");
    doc().parseData();
    doc().EventTracking(7, "gem_pack_1", "42");
    const plat::CallRecord& call = Last("EventTracking");
    EXPECT_EQ(call.Text(0), "PURCHASE");
    EXPECT_EQ(call.Text(1), "gem_pack_1");
    EXPECT_EQ(call.Text(2), "42");
}

// The number is 2^53 + 1, the first whole number a double cannot hold. If the id passed through a
// double on its way to text, it would end in 2 instead of 3.
TEST_F(DocumentPlatform, UserIdIsTheAccountUuidAsText) {
    gd().SetUserUUID(9007199254740993LL);
    doc().IgawSetUserID();
    EXPECT_EQ(Last("IgawSetUserID").Text(0), "9007199254740993");
}

TEST_F(DocumentPlatform, PermissionCallbackRunsRightAfterTheCall) {
    std::vector<std::string> order;
    // The callback looks at the call count at the moment it runs: 1 means InitPermission was
    // already recorded. The main thread queue is not run here, so the callback has to fire inside
    // CheckPermission itself.
    doc().CheckPermission([this, &order] {
        order.push_back(platform_.Count("InitPermission") == 1 ? "after" : "before");
    });
    EXPECT_EQ(order, (std::vector<std::string>{"after"}));
}

// The answer travels in a loop: NativeLogin keeps the callback and asks the platform, the scripted
// answer waits in the main thread queue, RunPending delivers it to an entry point, and that calls
// NativeLoginResult, which stores id and token and runs the callback.
TEST_F(DocumentPlatform, SignInThroughThePlatformAnswer) {
    platform_.ScriptSignIn(plat::SignInAnswer::Success("player-7", "tok-secret-123"));
    plat::NativeEntryPoints hooks;
    hooks.LoginSuccess = [](const std::string& id, const std::string& token) {
        Document::getInstance()->NativeLoginResult(true, id, token);
    };
    hooks.LoginFail = [] { Document::getInstance()->NativeLoginResult(false, "", ""); };
    plat::SetNativeEntryPoints(hooks);

    // Capturing starts before the sign-in, so the later check covers the whole exchange: the token
    // must not appear in the log.
    eng::LogCapture log;
    std::vector<std::string> answers;
    doc().NativeLogin([&answers](bool ok, const std::string& id, const std::string& token) {
        answers.push_back((ok ? "ok " : "fail ") + id + " " + token);
    });
    EXPECT_EQ(doc().getAppState(), AppState::SignIn);
    EXPECT_TRUE(answers.empty());
    // Nothing is answered until the queue runs. That is why the state is SignIn and the answer
    // list empty just before this line.
    eng::MainThreadQueue::Instance().RunPending();
    EXPECT_EQ(answers, (std::vector<std::string>{"ok player-7 tok-secret-123"}));
    EXPECT_EQ(doc().getLoginID(), "player-7");
    EXPECT_EQ(doc().getLoginToken(), "tok-secret-123");
    EXPECT_FALSE(log.Contains("tok-secret-123"));

    // Known id: the check answers at once, without the platform.
    platform_.ClearCalls();
    answers.clear();
    doc().CheckNativeLogin([&answers](bool ok, const std::string& id, const std::string& token) {
        answers.push_back((ok ? "ok " : "fail ") + id + " " + token);
    });
    EXPECT_EQ(answers, (std::vector<std::string>{"ok player-7 tok-secret-123"}));
    EXPECT_EQ(platform_.Count("CheckGooglePlusLogin"), 0);

    // A failure clears both.
    platform_.ScriptSignIn(plat::SignInAnswer::Failure());
    answers.clear();
    doc().NativeLogin([&answers](bool ok, const std::string& id, const std::string& token) {
        answers.push_back((ok ? "ok " : "fail ") + id + " " + token);
    });
    eng::MainThreadQueue::Instance().RunPending();
    // Two spaces: one ends "fail ", the other separates the empty id from the empty token.
    EXPECT_EQ(answers, (std::vector<std::string>{"fail  "}));
    EXPECT_EQ(doc().getLoginID(), "");
    EXPECT_EQ(doc().getLoginToken(), "");
    // TearDown does not touch the entry points, so the test puts empty ones back itself. Otherwise
    // a later test would still have these handlers in place.
    plat::SetNativeEntryPoints(plat::NativeEntryPoints());
}

TEST_F(DocumentPlatform, SignInCheckAsksThePlatformWithoutAnId) {
    int calls = 0;
    // With no stored id the callback is kept instead of being run, so the count stays 0. No entry
    // points are set in this test, and the answer is therefore handed to NativeLoginResult
    // directly.
    doc().CheckNativeLogin([&calls](bool, const std::string&, const std::string&) { ++calls; });
    EXPECT_EQ(platform_.Count("CheckGooglePlusLogin"), 1);
    EXPECT_EQ(calls, 0);
    // The platform's answer reaches the kept callback.
    doc().NativeLoginResult(true, "id-1", "t");
    EXPECT_EQ(calls, 1);
}

TEST_F(DocumentPlatform, GuestIdIsTheDeviceId) {
    doc().SetGuestID();
    EXPECT_EQ(doc().getLoginID(), platform_.DeviceId());
    EXPECT_EQ(doc().getLoginID().size(), 16u);
}

// The platform's Exit is called before the analytics event, and the engine has ended by the time
// GameExit returns. In a battle the event carries the account's progress_stage, here 37, as text.
TEST_F(DocumentPlatform, GameExitTracksThePlaceAndEndsTheEngine) {
    PutWritable("data/data_dialog_taiwan.json", R"({"AnalyticsEventType5": "GAME_EXIT"})");
    doc().parseData();
    gd().SetUserUUID(5);
    gd().resourceData.account->progress_stage = 37;
    doc().SetScene(eng::Scene::create(), SceneType::Battle);
    doc().GameExit();
    EXPECT_EQ(platform_.CallNames(), (std::vector<std::string>{"Exit", "EventTracking"}));
    const plat::CallRecord& call = Last("EventTracking");
    EXPECT_EQ(call.Text(0), "GAME_EXIT");
    EXPECT_EQ(call.Text(1), "BATTLE");
    EXPECT_EQ(call.Text(2), "37");
    EXPECT_TRUE(eng::Director::Instance().isEnded());
}

// The stage number depends on the scene: World takes lastWorldStage, here 23, not the account's
// progress. From Title no event is sent and Exit is the sole call.
TEST_F(DocumentPlatform, GameExitFromTheWorldStageAndFromElsewhere) {
    PutWritable("data/data_dialog_taiwan.json", R"({"AnalyticsEventType5": "GAME_EXIT"})");
    doc().parseData();
    gd().updateUserData.lastWorldStage = 23;
    doc().SetScene(eng::Scene::create(), SceneType::World);
    doc().GameExit();
    EXPECT_EQ(Last("EventTracking").Text(1), "WORLD");
    EXPECT_EQ(Last("EventTracking").Text(2), "23");

    // The first GameExit ended the engine, so it is reset before a second scene is set and a
    // second exit is tried.
    eng::Director::Instance().reset();
    platform_.ClearCalls();
    doc().SetScene(eng::Scene::create(), SceneType::Title);
    doc().GameExit();
    EXPECT_EQ(platform_.CallNames(), (std::vector<std::string>{"Exit"}));
}

// ---- settings keys ----

TEST_F(DocumentPlatform, EverySettingsKeyHasItsTypeDefaultAndPersists) {
    struct Key {
        const char* key;
        std::function<bool(Document&)> read;  // the value, or for the int key: stored >= 0
        std::function<void(Document&)> write;
        bool initial;
    };
    // Each write sets the opposite of the initial value, so a read that merely returned the
    // default could not pass.
    const Key keys[] = {
        {"BGM_IS_ON", [](Document& d) { return d.IsBGMOn(); },
         [](Document& d) { d.SwitchBGM(false); }, true},
        {"EM_IS_ON", [](Document& d) { return d.IsEMOn(); }, [](Document& d) { d.SwitchEM(false); },
         true},
        {"P_M_IS_ON", [](Document& d) { return d.IsPushMoneyOn(); },
         [](Document& d) { d.SwitchPushMoney(false); }, true},
        {"P_S_IS_ON", [](Document& d) { return d.IsPushStaminaOn(); },
         [](Document& d) { d.SwitchPushStamina(false); }, true},
        {"GAME_AGREEMENT", [](Document& d) { return d.IsGameAgreement(); },
         [](Document& d) { d.SetGameAgreement(true); }, false},
        {"GUEST_LOGIN", [](Document& d) { return d.IsGuestLogin(); },
         [](Document& d) { d.SetGuestLogin(true); }, false},
        {"TUTO_WORLD_POPUP_END", [](Document& d) { return d.GetTutoWorldLocalSave(); },
         [](Document& d) { d.SetTutoWorldLocalSave(); }, false},
        {"TUTO_WORLDBOSS_POPUP_END", [](Document& d) { return d.GetTutoWorldbossLocalSave(); },
         [](Document& d) { d.SetTutoWorldbossLocalSave(); }, false},
    };
    std::string file = folder_ / eng::SettingsStore::kFileName;
    for (const Key& k : keys) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(k.read(doc()), k.initial);
        k.write(doc());
        EXPECT_EQ(k.read(doc()), !k.initial);
        // Stored as a bool in the store's file.
        eng::SettingsStore fromFile(file);
        // A second store opened on the file shows that the value reached the disk. The default
        // passed in is the old value, so an absent key fails the check. On the next line, getting
        // 12345 back shows that the entry is not stored as an integer.
        EXPECT_EQ(fromFile.GetBool(k.key, k.initial), !k.initial);
        EXPECT_EQ(fromFile.GetInt(k.key, 12345), 12345);
    }
    // A new controller (the next run) reads them back.
    delete Document::doc;
    // The store is reloaded after the old controller is gone and before doc() builds the next one,
    // since the constructor reads switches from it. The values then come from the file, not from
    // memory.
    eng::SettingsStore::Instance().Reload();
    for (const Key& k : keys) {
        EXPECT_EQ(k.read(doc()), !k.initial) << k.key;
    }
}

// True stores the day number of the controller's clock and false stores -1. The last read passes 0
// as its default, so the -1 it gets must really have been written.
TEST_F(DocumentPlatform, PopupPurchaseKeyHoldsTheDayOrMinusOne) {
    eng::SettingsStore& store = eng::SettingsStore::Instance();
    EXPECT_EQ(store.GetInt("POPUP_PURCHASE", -1), -1);
    doc().SetClock([] { return apptest::Utc(2024, 3, 10, 17, 30); });  // server day 70
    doc().SetPopupPurhcase(true);
    eng::SettingsStore fromFile(folder_ / eng::SettingsStore::kFileName);
    EXPECT_EQ(fromFile.GetInt("POPUP_PURCHASE", -1), 70);
    doc().SetPopupPurhcase(false);
    EXPECT_EQ(store.GetInt("POPUP_PURCHASE", 0), -1);
}

// The two keys are written before the first doc() call, because that call constructs the
// controller. Switches with no stored value start on. The playing music starts at -1, which
// differs from the 0 it holds once music is switched off.
TEST_F(DocumentPlatform, SwitchesWrittenBeforeAreReadAtConstruction) {
    eng::SettingsStore::Instance().SetBool("BGM_IS_ON", false);
    eng::SettingsStore::Instance().SetBool("P_S_IS_ON", false);
    EXPECT_FALSE(doc().IsBGMOn());
    EXPECT_TRUE(doc().IsEMOn());
    EXPECT_TRUE(doc().IsPushMoneyOn());
    EXPECT_FALSE(doc().IsPushStaminaOn());
    EXPECT_TRUE(doc().IsPushEventOn());
    EXPECT_EQ(doc().getAppState(), AppState::Normal);
    EXPECT_EQ(doc().getPlayingBGM(), -1);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Logo);
    EXPECT_EQ(doc().getPreloadSceneType(), -1);
}

// ---- switches ----

TEST_F(DocumentPlatform, MusicSwitchStopsAndRestartsTheScenesMusic) {
    AddSound(1, "sound/bgm_battle.mp3");
    eng::AudioEngine& audio = eng::AudioEngine::Instance();
    doc().SetScene(eng::Scene::create(), SceneType::Battle);
    // Called without an index, PlayBGM picks the music for the current scene type, so SetScene has
    // to come first. For Battle that is sound 1.
    doc().PlayBGM();
    EXPECT_EQ(audio.CurrentBackgroundMusic(), "sound/bgm_battle.mp3");

    doc().SwitchBGM(false);
    EXPECT_FALSE(audio.IsBackgroundMusicPlaying());
    EXPECT_EQ(doc().getPlayingBGM(), 0);
    doc().PlayBGM(1, true);  // music off: nothing
    EXPECT_FALSE(audio.IsBackgroundMusicPlaying());

    // Switching on starts the scene's music again by itself, with no further PlayBGM call. The
    // request made while music was off left nothing playing.
    doc().SwitchBGM(true);
    EXPECT_EQ(audio.CurrentBackgroundMusic(), "sound/bgm_battle.mp3");
    EXPECT_TRUE(audio.IsBackgroundMusicPlaying());
    EXPECT_EQ(doc().getPlayingBGM(), 1);
}

TEST_F(DocumentPlatform, EffectsSwitchStopsEveryEffect) {
    AddSound(2, "sound/button.wav");
    eng::AudioEngine& audio = eng::AudioEngine::Instance();
    // Playing the same sound twice gives two ids, so stopping the first leaves the second running.
    // Ids are above 0, and 0 is what PlayEffect returns when effects are off.
    int first = doc().PlayEffect(2);
    int second = doc().PlayEffectRIndex(2);
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    EXPECT_EQ(audio.PlayingEffects().size(), 2u);
    doc().StopEffect(first);
    EXPECT_EQ(audio.PlayingEffects(), (std::vector<int>{second}));

    doc().SwitchEM(false);
    EXPECT_TRUE(audio.PlayingEffects().empty());
    EXPECT_EQ(doc().PlayEffect(2), 0);
    EXPECT_TRUE(audio.PlayingEffects().empty());

    doc().SwitchEM(true);
    EXPECT_GT(doc().PlayEffect(2), 0);
    const eng::AudioEvent played = audio.Events().back();
    EXPECT_EQ(played.kind, eng::AudioEvent::Kind::EffectPlay);
    EXPECT_EQ(played.pitch, 1.0f);
    EXPECT_EQ(played.pan, 0.0f);
    EXPECT_EQ(played.gain, 1.0f);
}

TEST_F(DocumentPlatform, EventPushSwitchQueuesTheRequestThenTellsThePlatform) {
    std::vector<std::string> order;
    // The hook notes how many platform calls exist when it runs. A count of 0 shows that the
    // request goes out before SetClientPushEnable.
    Document::SetPushEventRequestHook([this, &order](bool on) {
        order.push_back(std::string("Event_Push_OnOff ") + (on ? "on" : "off") + " after " +
                        std::to_string(platform_.Count("SetClientPushEnable")) + " calls");
    });
    doc().SwitchPushEvent(false);
    EXPECT_FALSE(doc().IsPushEventOn());
    EXPECT_EQ(order, (std::vector<std::string>{"Event_Push_OnOff off after 0 calls"}));
    EXPECT_FALSE(Last("SetClientPushEnable").Flag(0));
    doc().SwitchPushEvent(true);
    EXPECT_TRUE(doc().IsPushEventOn());
    EXPECT_TRUE(Last("SetClientPushEnable").Flag(0));
    // The flag is not a stored setting.
    eng::SettingsStore fromFile(folder_ / eng::SettingsStore::kFileName);
    // The switch was last set to on, so a stored flag would read true here. Getting the false
    // default back means that no such key was written.
    EXPECT_EQ(fromFile.GetBool("Event_Push_OnOff", false), false);
    // The user data sets the flag alone.
    platform_.ClearCalls();
    doc().SetPushEventOn(false);
    EXPECT_FALSE(doc().IsPushEventOn());
    EXPECT_EQ(platform_.Count("SetClientPushEnable"), 0);
}

// Unlike the event switch, these two make no platform call at all, so the whole record must stay
// empty.
TEST_F(DocumentPlatform, MoneyAndStaminaSwitchesOnlyStoreTheirFlag) {
    doc().SwitchPushMoney(false);
    doc().SwitchPushStamina(false);
    EXPECT_FALSE(doc().IsPushMoneyOn());
    EXPECT_FALSE(doc().IsPushStaminaOn());
    EXPECT_TRUE(platform_.Calls().empty());
}

// ---- games service ----

TEST_F(DocumentPlatform, GamesServiceOffMakesNoServiceCall) {
    platform_.ScriptGamesService(false);
    GameSharing::initGameSharing();
    GameSharing::SubmitScore(120, GameSharing::kLeaderboardStage);
    GameSharing::ShowLeaderboards(1);
    GameSharing::UnlockAchivement(4);
    GameSharing::ShowAchievementsUI();
    doc().OpenGoogleAchieve();
    doc().CheckGoogleAchieve(4);
    EXPECT_FALSE(doc().IsNativeLogin());
    // Asking whether the service is supported is allowed any number of times, but nothing else may
    // reach the platform. The app state also stays Normal, unlike the earlier calls whose state
    // changes even when their method is absent.
    for (const std::string& name : platform_.CallNames()) {
        EXPECT_EQ(name, "isGPGSupported");
    }
    EXPECT_EQ(doc().getAppState(), AppState::Normal);

    // Without the method at all the service counts as unavailable.
    platform_.SwitchOff("isGPGSupported");
    EXPECT_FALSE(GameSharing::IsGPGAvailable());
}

TEST_F(DocumentPlatform, GamesServiceOnSelectsTheBoardBeforeEachCall) {
    platform_.ScriptGamesService(true);
    EXPECT_TRUE(doc().IsNativeLogin());
    // Turns the calls since the last use into text such as "openLeaderboard 0", leaves out the
    // support checks and clears the record, so each expectation sees its own calls alone. It reads
    // the integer field of the arguments, which suits the calls made here.
    auto withoutChecks = [this] {
        std::vector<std::string> out;
        for (const plat::CallRecord& call : platform_.Calls()) {
            if (call.method == "isGPGSupported") {
                continue;
            }
            std::string text = call.method;
            for (const plat::Arg& arg : call.args) {
                text += " " + std::to_string(arg.i);
            }
            out.push_back(text);
        }
        platform_.ClearCalls();
        return out;
    };
    // Run once with the result dropped, to start the comparisons from an empty record.
    withoutChecks();

    GameSharing::SubmitScore(120, 0);
    EXPECT_EQ(withoutChecks(),
              (std::vector<std::string>{"openLeaderboard 0", "submitScoreToLeaderboard 120"}));
    GameSharing::ShowLeaderboards(1);
    EXPECT_EQ(withoutChecks(),
              (std::vector<std::string>{"openLeaderboard 1", "openLeaderboardUI"}));
    EXPECT_EQ(doc().getAppState(), AppState::Leaderboard);

    // ShowLeaderboards left the state at Leaderboard; it is set back before the achievement calls.
    doc().SetAppState(AppState::Normal);
    doc().CheckGoogleAchieve(4);
    EXPECT_EQ(withoutChecks(),
              (std::vector<std::string>{"openAchievement 4", "updateAchievement 100"}));
    doc().OpenGoogleAchieve();
    EXPECT_EQ(withoutChecks(), (std::vector<std::string>{"showAchievements"}));
    EXPECT_EQ(doc().getAppState(), AppState::Achievements);
}

}  // namespace

namespace {

// ---- what the game rules take from the controller ----

TEST_F(DocumentPlatform, RulesReachTheControllerWhileItExists) {
    // The free functions used by the game rules are answered by the controller while one exists.
    // The tables, clock, random source and games service are all set up first, so each answer is
    // known in advance.
    PutWritable("data/data_dialog_taiwan.json",
                R"({"NetworkError0": "Network down", "AnalyticsEventType9": "HERO"})");
    PutWritable("data/data_ui_taiwan.json", R"({"GuestLogin": "Guest"})");
    doc().parseData();
    doc().SetClock([] { return apptest::Utc(2024, 3, 10, 17, 30); });
    doc().SetRandomGenerator([] { return 6; });
    platform_.ScriptGamesService(true);

    EXPECT_EQ(GetDialogText("NetworkError", 0), "Network down");
    EXPECT_EQ(GetUiText("GuestLogin"), "Guest");
    EXPECT_EQ(GetUiText("Missing"), "");
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"UI - Key : Missing - Not Found\n"}));
    EXPECT_EQ(GetCurrentClientTime(), doc().getCurrentClientTime());
    // The upper bound is not drawn: the span is 7 - 3 = 4, and 6 mod 4 = 2 gives 5. Counting 7 in
    // would make the span 5 and the result 4.
    EXPECT_EQ(RandomInt(3, 7), 5);  // 3 + 6 mod 4
    ::EventTracking(9, "BATTLE_PLACE", "Knight");
    EXPECT_EQ(Last("EventTracking").Text(0), "HERO");
    EXPECT_EQ(Last("EventTracking").Text(2), "Knight");
    UnlockPlatformAchievement(12);
    EXPECT_EQ(Last("openAchievement").Int(0), 12);
    doc().SetPushEventOn(true);
    SetPushEventFlag(false);  // the user data's "push_on"
    EXPECT_FALSE(doc().IsPushEventOn());

    // From here the free functions have no controller behind them: text comes back empty, and
    // events and achievements are dropped. The record is cleared after the delete, so the final
    // check covers just these calls.
    delete Document::doc;
    platform_.ClearCalls();
    EXPECT_EQ(GetDialogText("NetworkError", 0), "");
    ::EventTracking(9, "BATTLE_PLACE", "Knight");
    UnlockPlatformAchievement(12);
    EXPECT_TRUE(platform_.Calls().empty());
}

}  // namespace
