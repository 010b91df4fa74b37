// The title's start-up road against the stand-in server and the desktop
// platform: version check and downloads, terms, sign-in, login, the account,
// event data, notice and restore, preload and the switch, with the popups of
// every failure.

#include "app/popup_agreement.h"
#include "app/title_fixture.h"
#include "engine/audio.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/sprite_frame_cache.h"
#include "ui/common_popups.h"

namespace {

using titletest::State;
using titletest::States;
using titletest::TitleTest;

// ---- the whole road ----

// A first start on a fresh install: everything is downloaded, the terms are
// accepted, the silent sign-in check fails, the player picks guest play and
// is taken to the prologue.
TEST_F(TitleTest, FirstRunDownloadsAgreesPlaysAsGuestAndGoesToThePrologue) {
    // Written before the title starts, so the path exists when the title asks for its music. The
    // play event naming this path is looked for near the end of the test.
    downloadtest::Put(Writable("Music/bgm_title.mp3"), "music");
    StartTitle();

    // The terms popup comes after the downloads, so once it is open both version files can be read
    // at once; they hold the seed's versions, the same values PutCurrentInstall writes.
    ASSERT_TRUE(Run([&] { return !OpenPopups("Popup_Agreement").empty(); }));
    EXPECT_EQ(iotest::ReadFile(Writable("dbver.dat")), "1");
    EXPECT_EQ(iotest::ReadFile(Writable("resver.dat")), "2");
    Frames(12);  // the opening bounce

    // Looked up once and read again after each tap. The pointer holds while the popup is on the
    // layer, so it is not used past the tap on Btn_Agree.
    auto* agree =
        dynamic_cast<eng::Button*>(eng::FindWidgetByPath(Root(), "Popup_Agreement/Main/Btn_Agree"));
    ASSERT_NE(agree, nullptr);
    EXPECT_FALSE(agree->isBright());
    ASSERT_TRUE(Tap("Popup_Agreement/Main/CheckBox_1"));
    EXPECT_FALSE(agree->isBright());
    ASSERT_TRUE(Tap("Popup_Agreement/Main/CheckBox_2"));
    EXPECT_TRUE(agree->isBright());
    ASSERT_TRUE(Tap("Popup_Agreement/Main/Btn_Agree"));
    EXPECT_TRUE(doc().IsGameAgreement());
    EXPECT_EQ(platform_.Count("InitPermission"), 1);

    // The popup fades away while the silent check fails.
    ASSERT_TRUE(Run([&] {
        // Both conditions are needed: the buttons may be shown while the popup is still fading,
        // and a fading popup swallows taps, so a tap on the guest button could be lost.
        return Root()->getChildByName("Popup_Agreement") == nullptr &&
               Layer()->getState() == MainUILayer::State::Shown;
    }));
    EXPECT_EQ(Layer()->getMessage(), "");
    EXPECT_EQ(Layer()->getDownload(), "");
    EXPECT_FALSE(eng::FindWidgetByPath(Root(), "Panel_LoginBtn/Btn_FacebookLogin")->isEnabled());
    ASSERT_TRUE(Tap("Panel_LoginBtn/Btn_GuestLogin"));
    // Checked with no frame run after the tap: hiding the buttons, storing the guest choice and
    // taking the device id as login id all happen inside the tap itself.
    EXPECT_EQ(Layer()->getState(), MainUILayer::State::Hidden);
    EXPECT_TRUE(doc().IsGuestLogin());
    EXPECT_EQ(doc().getLoginID(), platform_.DeviceId());

    ASSERT_TRUE(RunToScene("prologue"));
    // Beside the returning player's list (0, 12, 7, 1, ...) this one has 13, entered here because
    // the terms were not yet accepted, and 14, 15 between 7 and 1, for the failed silent check and
    // the wait at the buttons.
    EXPECT_EQ(states_, States({0, 12, 13, 7, 14, 15, 1, 2, 3, 9, 10, 5, 4, 6}));
    // The observer noted this on entering ShowNotice, so the next scene must be settled by then.
    // The member's start value of -2 would remain if that state were never entered.
    EXPECT_EQ(preloadAtNotice_, SceneType::Prologue);
    EXPECT_FALSE(Entered("battle"));

    // Stored for the next start.
    eng::SettingsStore store(Writable("engine_settings.json"));
    EXPECT_TRUE(store.GetBool(Document::kKeyGameAgreement, false));
    EXPECT_TRUE(store.GetBool(Document::kKeyGuestLogin, false));

    // ShowNoticePopup is among the names asked for but not in the expected list, so the comparison
    // also proves it was not called, along with the order of the others.
    EXPECT_EQ(
        PlatformCalls({"InitPermission", "CheckGooglePlusLogin", "GetDeviceID", "IgawSetUserID",
                       "LoadNoticePopup", "RestoreInappItems", "ShowNoticePopup"}),
        (std::vector<std::string>{"InitPermission", "CheckGooglePlusLogin", "GetDeviceID",
                                  "IgawSetUserID", "LoadNoticePopup", "RestoreInappItems"}));
    EXPECT_EQ(ServerPosts("Login(4)"), 1);
    EXPECT_EQ(ServerPosts("Get_Userdata(7)"), 1);
    EXPECT_EQ(ServerPosts("Get_Eventdata(8)"), 1);
    EXPECT_EQ(ServerPosts("Restore_InappBuy(54)"), 0);
    EXPECT_TRUE(gd().isUserDataLoaded);
    // No account was put on the server here; the server made this one at the login, and it carries
    // the same uuid that PutAccount uses.
    EXPECT_EQ(gd().getUserUUID(), kUuid);

    // The status lines, in the order the road shows them.
    EXPECT_TRUE(
        InOrder(messages_,
                {Dialog("MainUITextVer", 1), Dialog("MainUITextVer", 3), Dialog("MainUITextVer", 4),
                 Dialog("MainUIText", 7), Dialog("MainUIText", 1), Dialog("MainUIText", 2),
                 Dialog("MainUIText", 3), Dialog("MainUIText", 5), Dialog("LoginGradeText", 0)}))
        << ::testing::PrintToString(messages_);
    // "<percent>% (<done>/<count>)"
    bool sawProgress = false;
    for (const std::string& line : downloads_) {
        // %n stores how many characters were read and does not count towards sscanf's result, so a
        // full match returns 3. For "50% (1/4)" consumed is 9, the length of the line; with the
        // closing bracket missing it stays 0, and with text after the bracket it falls short.
        int percent = 0, done = 0, count = 0, consumed = 0;
        sawProgress = sawProgress || (std::sscanf(line.c_str(), "%d%% (%d/%d)%n", &percent, &done,
                                                  &count, &consumed) == 3 &&
                                      static_cast<size_t>(consumed) == line.size());
    }
    EXPECT_TRUE(sawProgress) << ::testing::PrintToString(downloads_);

    // The title's music, once; the version text.
    bool musicOnce = false;
    // One matching event is enough. The loop does not count them, so "once" is checked as a word
    // in the event's line and not as a number of plays.
    for (const eng::AudioEvent& event : eng::AudioEngine::Instance().Events()) {
        musicOnce = musicOnce || event.ToString() == "music play Music/bgm_title.mp3 once";
    }
    EXPECT_TRUE(musicOnce);
    EXPECT_TRUE(Toasts().empty()) << ::testing::PrintToString(Toasts());
}

// A second start with the terms accepted and a known platform account needs
// no input; the notice shows only when the platform has one.
class ReturningPlayerTest : public TitleTest, public ::testing::WithParamInterface<int> {};

// Runs with the platform's notice answer at 0 and at 1. The expected states are the same for both,
// so showing the notice neither adds a state nor holds up the road; just the ShowNoticePopup count
// differs.
TEST_P(ReturningPlayerTest, GoesStraightToTheBattle) {
    int noticeOk = GetParam();
    SetUpReturningPlayer(100, 3);
    platform_.ScriptNotice(noticeOk);
    StartTitle();

    ASSERT_TRUE(RunToScene("battle"));
    EXPECT_EQ(states_, States({0, 12, 7, 1, 2, 3, 9, 10, 5, 4, 6}));
    EXPECT_EQ(preloadAtNotice_, SceneType::Battle);
    EXPECT_FALSE(Entered("prologue"));
    EXPECT_EQ(platform_.Count("ShowNoticePopup"), noticeOk == 1 ? 1 : 0);
    // The silent check answered with kLoginId, so the sign-in that the button would start is not
    // asked for.
    EXPECT_EQ(platform_.Count("GooglePlusLogin"), 0);
    EXPECT_EQ(doc().getLoginID(), kLoginId);
    EXPECT_EQ(gd().getUserUUID(), kUuid);
    // The last line is picked by the account's grade: 3 here, 0 in the first run. InOrder allows
    // other texts between, so the lines left out of this list do no harm.
    EXPECT_TRUE(InOrder(
        messages_, {Dialog("MainUITextVer", 1), Dialog("MainUIText", 7), Dialog("MainUIText", 1),
                    Dialog("MainUIText", 5), Dialog("LoginGradeText", 3)}))
        << ::testing::PrintToString(messages_);
    // The sheets of the game were loaded (each of the seven exists).
    for (const std::string& sheet : MainScene::PreloadSheets()) {
        EXPECT_TRUE(eng::SpriteFrameCache::Instance().isSheetLoaded(sheet)) << sheet;
    }
}

INSTANTIATE_TEST_SUITE_P(Notice, ReturningPlayerTest, ::testing::Values(0, 1));

// A first-time player whose account is known goes to the prologue, without
// the notice even when the platform has one.
TEST_F(TitleTest, TutorialNotStartedGoesToThePrologueWithoutTheNotice) {
    // With tutorial at 0 PutAccount leaves the heroes in reserve, as in the seed. The notice is
    // scripted as available so that a count of 0 below comes from the choice of scene and not from
    // a platform with nothing to show.
    SetUpReturningPlayer(0, 0);
    platform_.ScriptNotice(1);
    StartTitle();
    ASSERT_TRUE(RunToScene("prologue"));
    EXPECT_EQ(preloadAtNotice_, SceneType::Prologue);
    EXPECT_EQ(platform_.Count("ShowNoticePopup"), 0);
}

// A player who chose guest play before skips the buttons.
TEST_F(TitleTest, StoredGuestPlaySkipsTheSignInButtons) {
    PutCurrentInstall();
    doc().SetGameAgreement(true);
    doc().SetGuestLogin(true);
    StartTitle();
    ASSERT_TRUE(RunToScene("prologue"));
    // As after any failed silent check 14 follows 7, but the road goes on to 1 without 15, the
    // state in which the buttons wait. The stored guest flag alone makes the difference.
    EXPECT_EQ(states_, States({0, 12, 7, 14, 1, 2, 3, 9, 10, 5, 4, 6}));
    EXPECT_EQ(doc().getLoginID(), platform_.DeviceId());
}

// The platform button starts a sign-in; a failed one brings the buttons back.
TEST_F(TitleTest, PlatformSignInButtonSignsInOrComesBack) {
    PutCurrentInstall();
    doc().SetGameAgreement(true);
    // Just the sign-in behind the button is scripted. The silent check has no scripted answer and
    // fails, as in the first run, which is what brings the buttons up.
    platform_.ScriptSignIn(plat::SignInAnswer::Failure());
    StartTitle();
    ASSERT_TRUE(Run([&] { return Layer()->getState() == MainUILayer::State::Shown; }));
    ASSERT_TRUE(Tap("Panel_LoginBtn/Btn_GoogleLogin"));
    EXPECT_EQ(platform_.Count("GooglePlusLogin"), 1);
    // Counting the states tells the second showing of the buttons from the first: the first ends
    // at five entries (0, 12, 7, 14, 15), and the failed sign-in adds 8, 14, 15.
    ASSERT_TRUE(Run([&] { return states_.size() >= 8; }));
    EXPECT_EQ(states_, States({0, 12, 7, 14, 15, 8, 14, 15}));
    EXPECT_EQ(Layer()->getState(), MainUILayer::State::Shown);

    // Replaces the failing answer for the second tap on the same layer. No account was put for
    // "platform-2", so the server makes a new one, and a new player goes to the prologue.
    platform_.ScriptSignIn(plat::SignInAnswer::Success("platform-2", "token-2"));
    ASSERT_TRUE(Tap("Panel_LoginBtn/Btn_GoogleLogin"));
    ASSERT_TRUE(RunToScene("prologue"));
    EXPECT_EQ(doc().getLoginID(), "platform-2");
    EXPECT_FALSE(doc().IsGuestLogin());
}

// ---- failures ----

TEST_F(TitleTest, BlockedAccountCanOnlyLeaveTheGame) {
    SetUpReturningPlayer(100, 3, /*blocked=*/true);
    StartTitle();
    ASSERT_TRUE(RunToDialog("Block_ID"));
    // The road stops in Login and the user data is never asked for, so nothing of a blocked
    // account is loaded before the player leaves.
    EXPECT_EQ(Title()->getState(), State::Login);
    EXPECT_EQ(ServerPosts("Get_Userdata(7)"), 0);
    ASSERT_TRUE(TapDialogOk());
    EXPECT_EQ(platform_.Count("Exit"), 1);
    EXPECT_TRUE(eng::Director::Instance().isEnded());
}

// A refused or lost "Login" offers a retry that sends it again and goes on.
struct LoginFailure {
    // Becomes part of the test's name through the lambda of the instantiation, so it must be
    // unique there and hold letters, digits and underscores only.
    const char* name;
    bwserver::FaultKind kind;
    // How many requests the fault spoils. It must cover the queue's own resends as well: with
    // fewer than 3 failures with Http500 a resend would get through and no popup would come.
    int count;
    int code;
    // Login requests the server has logged when the popup opens. An answer that arrives but is
    // refused or unreadable is not resent, giving 1; a failed transfer is sent once and resent
    // twice, giving 3.
    int triesBeforePopup;
};

class LoginFailureTest : public TitleTest, public ::testing::WithParamInterface<LoginFailure> {};

TEST_P(LoginFailureTest, NetworkErrorPopupRetriesTheLogin) {
    const LoginFailure& failure = GetParam();
    SetUpReturningPlayer();
    AddFaults(failure.kind, ServerAction::Login, failure.count, failure.code);
    StartTitle();
    ASSERT_TRUE(RunToDialog("NetworkError0"));
    EXPECT_EQ(Title()->getState(), State::Login);
    EXPECT_EQ(ServerPosts("Login(4)"), failure.triesBeforePopup);
    ASSERT_TRUE(TapDialogOk());
    ASSERT_TRUE(RunToScene("battle"));
    EXPECT_EQ(ServerPosts("Login(4)"), failure.triesBeforePopup + 1);
    // The second 1 is the retry: OK enters Login again and does not go back to the version check.
    // The queue's resends add no state, so the list is the same for one try and for three.
    EXPECT_EQ(states_, States({0, 12, 7, 1, 1, 2, 3, 9, 10, 5, 4, 6}));
}

INSTANTIATE_TEST_SUITE_P(
    Title, LoginFailureTest,
    ::testing::Values(LoginFailure{"Result24", bwserver::FaultKind::Result, 1, 24, 1},
                      LoginFailure{"NotJson", bwserver::FaultKind::NotJson, 1, 0, 1},
                      LoginFailure{"Http500ThreeTimes", bwserver::FaultKind::Http500, 3, 0, 3}),
    [](const ::testing::TestParamInfo<LoginFailure>& info) { return info.param.name; });

// ---- one server fault on the road ----

// One fault the stand-in server injects, on a title action or a download, on
// a cold install (so that every download runs): the road still ends in play
// with the real player, after the retry popups a player would answer.
struct RoadFault {
    const char* name;
    bwserver::FaultKind kind;
    int action;        // -1: none
    const char* path;  // "": none
    // Requests to spoil. Against the queue's two resends, 1 failed transfer is made good unseen,
    // while 3 use up all the tries for that request.
    int count;
    int code;
    int ms;
    // Compared exactly with the OKs given, so both a missing popup and one too many fail the row.
    int popups;  // network-error popups answered on the way
};

class RoadFaultTest : public TitleTest, public ::testing::WithParamInterface<RoadFault> {};

TEST_P(RoadFaultTest, EndsInPlayWithTheRealPlayer) {
    const RoadFault& f = GetParam();
    // Without the current install there are no version files and no ShareData.json, so the
    // download rows have requests to hit. Terms and sign-in are still set up, so the player has
    // nothing to do but answer popups.
    SetUpReturningPlayer(100, 3, false, /*currentInstall=*/false);
    // Filled by hand because AddFaults takes neither a path nor a delay.
    bwserver::Fault fault;
    fault.kind = f.kind;
    fault.action = f.action;
    fault.path = f.path;
    fault.count = f.count;
    fault.result_code = f.code;
    fault.delay_ms = f.ms;
    // Comes after SetUpReturningPlayer, which stops the server and starts it again to read the
    // account, so the fault goes to the server the title will talk to.
    server_->AddFault(fault);
    StartTitle();

    int oks = 0;
    // The limit of 3 leaves room above the one popup the table expects at the highest, so a wrong
    // count shows up in the next check, while a popup that keeps coming back still ends the run.
    ASSERT_TRUE(RunToPlayRetrying(3, &oks)) << ::testing::PrintToString(states_);
    EXPECT_EQ(oks, f.popups);
    // A fault is removed once its count is used up. Without this check a row whose action or path
    // matched no request would pass without testing anything.
    EXPECT_TRUE(server_->Faults().empty()) << "the fault was not met";
    ExpectRealPlayerLoaded();
    EXPECT_EQ(iotest::ReadFile(Writable("dbver.dat")), "1");
    EXPECT_EQ(iotest::ReadFile(Writable("resver.dat")), "2");
    // This matters for the event data rows: they expect no popup although the answer fails, and
    // still the value must be there, so the title gets the data without asking the player.
    EXPECT_EQ(gd().levelData.b_rbox_init_price, 1000) << "the event data was read";
    EXPECT_EQ(ServerPosts("Update_User(9)"), 0);
    EXPECT_TRUE(Toasts().empty()) << ::testing::PrintToString(Toasts());
}

using bwserver::FaultKind;
constexpr int kNone = -1;

// Version check, login and user data end in the popup when their answer is unreadable or an error,
// or when 3 transfers fail in a row. Failures of the resource list and the event data expect 0
// popups, as does a single bad download. WrongDigestOnce does raise one, because the digest stays
// wrong for all the downloads of that round.
INSTANTIATE_TEST_SUITE_P(
    Title, RoadFaultTest,
    ::testing::Values(
        // Actions. The queue resends a failed transfer twice by itself.
        RoadFault{"DropBeyondTheResendsOnLogin", FaultKind::Drop, ServerAction::Login, "", 3, 0, 0,
                  1},
        RoadFault{"DropOnceOnUserData", FaultKind::Drop, ServerAction::Get_Userdata, "", 1, 0, 0,
                  0},
        RoadFault{"Http500OnVersionCheck", FaultKind::Http500, ServerAction::Version_Check, "", 1,
                  0, 0, 0},
        RoadFault{"Http500BeyondTheResendsOnUserData", FaultKind::Http500,
                  ServerAction::Get_Userdata, "", 3, 0, 0, 1},
        RoadFault{"Http500BeyondTheResendsOnEventData", FaultKind::Http500,
                  ServerAction::Get_Eventdata, "", 3, 0, 0, 0},
        RoadFault{"NotJsonOnVersionCheck", FaultKind::NotJson, ServerAction::Version_Check, "", 1,
                  0, 0, 1},
        RoadFault{"NotJsonOnUserData", FaultKind::NotJson, ServerAction::Get_Userdata, "", 1, 0, 0,
                  1},
        RoadFault{"NotJsonOnResourceList", FaultKind::NotJson, ServerAction::Get_Resource_List, "",
                  1, 0, 0, 0},
        RoadFault{"ErrorResultOnUserData", FaultKind::Result, ServerAction::Get_Userdata, "", 1, 7,
                  0, 1},
        RoadFault{"ErrorResultOnEventData", FaultKind::Result, ServerAction::Get_Eventdata, "", 1,
                  93, 0, 0},
        RoadFault{"Result24OnLogin", FaultKind::Result, ServerAction::Login, "", 1, 24, 0, 1},
        RoadFault{"UnknownCodeOnLogin", FaultKind::Result, ServerAction::Login, "", 1, 93, 0, 1},
        RoadFault{"UnknownCodeOnVersionCheck", FaultKind::Result, ServerAction::Version_Check, "",
                  1, 93, 0, 1},
        RoadFault{"DelayOnLogin", FaultKind::Delay, ServerAction::Login, "", 1, 0, 300, 0},
        // Downloads: fetched again after a wait.
        RoadFault{"TruncatedArchive", FaultKind::Truncate, kNone, "res_2_img_pack.zip", 1, 0, 0, 0},
        RoadFault{"TruncatedShareData", FaultKind::Truncate, kNone, "ShareData.json", 1, 0, 0, 0},
        RoadFault{"Http500OnArchive", FaultKind::Http500, kNone, "res_1_base.zip", 1, 0, 0, 0},
        RoadFault{"DropOnShareData", FaultKind::Drop, kNone, "ShareData.json", 1, 0, 0, 0},
        RoadFault{"NotTheFileOnShareData", FaultKind::NotJson, kNone, "ShareData.json", 1, 0, 0, 0},
        RoadFault{"DelayOnArchive", FaultKind::Delay, kNone, "res_1_base.zip", 1, 0, 300, 0},
        // The version check names a digest the file does not have: the round
        // fails, and the retry's check names the right one.
        RoadFault{"WrongDigestOnce", FaultKind::WrongChecksum, kNone, "", 1, 0, 0, 1}),
    [](const ::testing::TestParamInfo<RoadFault>& info) { return info.param.name; });

// An error answer to "Get_Userdata" never lets the player in: the retry
// popup, no account, nothing further sent; its OK loads the real account.
TEST_F(TitleTest, ErrorResultOnUserDataShowsTheRetryPopupThenLoadsTheRealAccount) {
    SetUpReturningPlayer();
    AddFaults(bwserver::FaultKind::Result, ServerAction::Get_Userdata, 1, 7);
    StartTitle();
    ASSERT_TRUE(RunToDialog("NetworkError0"));
    // Time for a wrong step forward to show itself. The checks below would mean little if they ran
    // in the frame in which the popup opened.
    Frames(30);
    EXPECT_EQ(Title()->getState(), State::UserData);
    // Nothing of the answer was read into the account.
    const Resource::Account* account = gd().resourceData.account.get();
    // Both forms count as not loaded: no account object at all, or one whose grade and cash are
    // still zero. SetUpReturningPlayer gives grade 3, so a value read from the server would be
    // seen.
    EXPECT_TRUE(account == nullptr || (account->grade == 0 && account->cash == 0));
    EXPECT_FALSE(gd().isUserDataLoaded);
    EXPECT_EQ(ServerPosts("Get_Eventdata(8)"), 0);
    EXPECT_TRUE(Toasts().empty()) << ::testing::PrintToString(Toasts());

    ASSERT_TRUE(TapDialogOk());
    ASSERT_TRUE(RunToScene("battle"));
    EXPECT_EQ(ServerPosts("Get_Userdata(7)"), 2);
    // UserData stands twice and Login once: the retry repeats the failed request within the same
    // login.
    EXPECT_EQ(states_, States({0, 12, 7, 1, 2, 2, 3, 9, 10, 5, 4, 6}));
    ExpectRealPlayerLoaded();
}

// A digest the server corrects between two version checks: the first round
// fails after three downloads, the retry's check names the right digest.
TEST_F(TitleTest, WrongDigestCorrectedBetweenTwoChecksEndsInPlay) {
    SetUpReturningPlayer(100, 3, false, /*currentInstall=*/false);
    // Spoils the first version check alone. The digest named there is used for the whole round, so
    // each download in it fails although the file itself arrives intact.
    AddFaults(bwserver::FaultKind::WrongChecksum, ServerAction::Version_Check, 1);
    StartTitle();
    ASSERT_TRUE(RunToDialog("NetworkError0"));
    EXPECT_EQ(ServerLogCount("GET ShareData.json"), DataManager::kMaxFileFailures);
    // Neither the version file nor the rejected download is left behind. A version file written
    // now would tell the next start that the install is current while ShareData.json is missing.
    EXPECT_FALSE(downloadtest::Exists(Writable("dbver.dat")));
    EXPECT_FALSE(downloadtest::Exists(Writable("ShareData.json")));
    ASSERT_TRUE(TapDialogOk());
    ASSERT_TRUE(RunToScene("battle"));
    EXPECT_EQ(ServerPosts("Version_Check(1)"), 2);
    // The one further download is the retry's: with the right digest the first try is accepted.
    EXPECT_EQ(ServerLogCount("GET ShareData.json"), DataManager::kMaxFileFailures + 1);
    EXPECT_EQ(iotest::ReadFile(Writable("ShareData.json")), SeedFile("ShareData.json"));
    ExpectRealPlayerLoaded();
}

// A digest that stays wrong: after each round of at most three downloads of
// the file the popup comes back, and the version files never advance.
TEST_F(TitleTest, DigestThatStaysWrongShowsThePopupAfterEachRound) {
    // The versions match, so by themselves they would have nothing fetched. It is the wrong digest
    // that makes the installed ShareData.json look out of date in each round.
    PutCurrentInstall();
    doc().SetGameAgreement(true);
    // A count of -1 is not used up, so the fault meets the version check of each round.
    AddFaults(bwserver::FaultKind::WrongChecksum, ServerAction::Version_Check, -1);
    StartTitle();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The post count ties the popup to its round: the dialog has the same text each time, and
        // after OK the old one stays on screen for a few frames.
        ASSERT_TRUE(RunToNextDialog("NetworkError0",
                                    [&] { return ServerPosts("Version_Check(1)") == round; }));
        // The total grows by one full set of tries per round. With three tries a round it is 3,
        // then 6, then 9.
        EXPECT_EQ(ServerLogCount("GET ShareData.json"), round * DataManager::kMaxFileFailures);
        Frames(60);  // nothing more is fetched while the popup waits
        EXPECT_EQ(ServerLogCount("GET ShareData.json"), round * DataManager::kMaxFileFailures);
        EXPECT_EQ(ServerPosts("Version_Check(1)"), round);
        EXPECT_EQ(Title()->getState(), State::VersionCheck);
        // The good file from the install survives: a download that fails its digest does not
        // replace it.
        EXPECT_EQ(iotest::ReadFile(Writable("ShareData.json")), SeedFile("ShareData.json"));
        ASSERT_TRUE(TapDialogOk());
    }
    EXPECT_EQ(ServerPosts("Login(4)"), 0);
}

// "Get_Userdata" that cannot be read is retried rather than taken as an
// empty account.
TEST_F(TitleTest, UnreadableUserDataIsRetried) {
    SetUpReturningPlayer();
    AddFaults(bwserver::FaultKind::NotJson, ServerAction::Get_Userdata, 1);
    StartTitle();
    ASSERT_TRUE(RunToDialog("NetworkError0"));
    EXPECT_EQ(Title()->getState(), State::UserData);
    ASSERT_TRUE(TapDialogOk());
    ASSERT_TRUE(RunToScene("battle"));
    // One unreadable answer and one after OK. Unlike a failed transfer, an answer that arrived is
    // not resent by the queue, so a single fault is enough to bring the popup.
    EXPECT_EQ(ServerPosts("Get_Userdata(7)"), 2);
}

// The version check's three failures.
struct VersionFailure {
    const char* name;
    // Takes the base fixture because VersionFailureTest is declared further down. The table's
    // lambdas cast back to it, which holds because the test passes an object of that class.
    std::function<void(TitleTest&)> arm;
    const char* dialogKey;
    std::function<void(TitleTest&)> afterOk;
};

// The helpers are public because the lambdas in the table call them from outside the class;
// AddFaults is protected and is reached through ArmFault.
class VersionFailureTest : public TitleTest, public ::testing::WithParamInterface<VersionFailure> {
public:
    void ArmClientUpdate() {
        // The title shows 2.01 as its own version, so a seed naming client 2.02 makes it ask for
        // an update. The server is already running and has to reload the seed to answer with it.
        downloadtest::Put(seed_ + "/version.json", R"({"client": "2.02", "DB": "1"})");
        std::string error;
        ASSERT_TRUE(server_->ReloadSeed(&error)) << error;
    }
    void ArmFault(bwserver::FaultKind kind, int count, int code) {
        AddFaults(kind, ServerAction::Version_Check, count, code);
    }
    void ExpectClientUpdateAgain() {
        EXPECT_EQ(platform_.Count("OpenURL"), 1);
        EXPECT_EQ(platform_.Last("OpenURL")->Text(0),
                  std::string("market://details?id=") + Document::kStoreAppId);
        // OK opens the store page and brings the same dialog up again, so an old player cannot get
        // past it. Exactly one open popup after the wait means the answered one has gone and its
        // successor stands.
        Frames(15);  // the first dialog fades out
        EXPECT_EQ(OpenPopups("Common_Popup").size(), 1u);
        EXPECT_EQ(DialogText(), Dialog("ClientUpdate"));
        EXPECT_EQ(Title()->getState(), State::VersionCheck);
    }
    void ExpectExit() {
        EXPECT_EQ(platform_.Count("Exit"), 1);
        EXPECT_TRUE(eng::Director::Instance().isEnded());
    }
    void ExpectRetried() {
        ASSERT_TRUE(RunToScene("battle"));
        // Three failed tries, the first send and two resends, and one after OK. The state list has
        // 0 just twice, because resends happen inside the queue and do not enter the state again.
        EXPECT_EQ(ServerPosts("Version_Check(1)"), 4);
        EXPECT_EQ(states_, States({0, 0, 12, 7, 1, 2, 3, 9, 10, 5, 4, 6}));
    }
};

TEST_P(VersionFailureTest, PopupAndItsOk) {
    const VersionFailure& failure = GetParam();
    SetUpReturningPlayer();
    // Armed after the set-up, which restarts the server, and before the title starts and sends its
    // first request.
    failure.arm(*this);
    StartTitle();
    ASSERT_TRUE(RunToDialog(failure.dialogKey));
    EXPECT_EQ(Title()->getState(), State::VersionCheck);
    ASSERT_TRUE(TapDialogOk());
    failure.afterOk(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Title, VersionFailureTest,
    ::testing::Values(
        VersionFailure{
            "ClientUpdate",
            [](TitleTest& t) { static_cast<VersionFailureTest&>(t).ArmClientUpdate(); },
            "ClientUpdate",
            [](TitleTest& t) { static_cast<VersionFailureTest&>(t).ExpectClientUpdateAgain(); }},
        VersionFailure{"ServerClosing",
                       [](TitleTest& t) {
                           static_cast<VersionFailureTest&>(t).ArmFault(bwserver::FaultKind::Result,
                                                                        1, 16);
                       },
                       "ServerClosing",
                       [](TitleTest& t) { static_cast<VersionFailureTest&>(t).ExpectExit(); }},
        VersionFailure{"NetworkError",
                       [](TitleTest& t) {
                           static_cast<VersionFailureTest&>(t).ArmFault(
                               bwserver::FaultKind::Http500, 3, 0);
                       },
                       "NetworkError0",
                       [](TitleTest& t) { static_cast<VersionFailureTest&>(t).ExpectRetried(); }}),
    [](const ::testing::TestParamInfo<VersionFailure>& info) { return info.param.name; });

// ---- restored purchases ----

struct RestoreCase {
    const char* name;
    // Three arrays read by position: product id, receipt, signature. In UnevenArrays there are 2,
    // 2 and 1 entries, so the entries cannot be paired up, and nothing is sent, not even the
    // complete first one.
    plat::RestoreAnswer answer;
    bool sent;
};

class RestoreTest : public TitleTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, RestoreAnswer) {
    const RestoreCase& restore = GetParam();
    SetUpReturningPlayer();
    platform_.ScriptRestore(restore.answer);
    // Must exist before the title starts, to catch the line of the restore request.
    eng::LogCapture log;
    StartTitle();
    if (restore.sent) {
        ASSERT_TRUE(RunToDialog("Inapp_Restore_Complete"));
        EXPECT_EQ(Title()->getState(), State::WaitRestore);
        // The product id is logged as it is, while receipt and signature appear as "***"; a change
        // that logs them in full fails here.
        EXPECT_TRUE(log.Contains(
            R"("restore":[{"pid":"brackwater.gems.100","receipt":"***","signature":"***"}])"));
        ASSERT_TRUE(TapDialogOk());
    }
    ASSERT_TRUE(RunToScene("battle"));
    EXPECT_EQ(ServerPosts("Restore_InappBuy(54)"), restore.sent ? 1 : 0);
    // The same list for all three cases: WaitRestore is entered even with nothing to restore, and
    // is then left without a popup.
    EXPECT_EQ(states_, States({0, 12, 7, 1, 2, 3, 9, 10, 5, 4, 6}));

    // The server granted the product of the restored receipt.
    std::string account;
    // Read from the server's own record rather than from the game's data, so it proves the grant
    // itself. An account without a "granted" member counts as none granted.
    ASSERT_TRUE(server_->ReadAccountByLogin(kLoginId, &account));
    rapidjson::Document parsed;
    parsed.Parse(account.c_str());
    ASSERT_TRUE(parsed.IsObject());
    size_t granted = parsed.HasMember("granted") ? parsed["granted"].Size() : 0;
    EXPECT_EQ(granted, restore.sent ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Title, RestoreTest,
    ::testing::Values(
        RestoreCase{"Nothing", plat::RestoreAnswer{}, false},
        RestoreCase{"UnevenArrays", plat::RestoreAnswer{{"a", "b"}, {"r1", "r2"}, {"s1"}}, false},
        RestoreCase{"OnePurchase",
                    plat::RestoreAnswer{{"brackwater.gems.100"}, {"receipt-1"}, {"signature-1"}},
                    true}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) { return info.param.name; });

// ---- input and lines ----

TEST_F(TitleTest, BackKeyEndsTheGame) {
    PutCurrentInstall();
    StartTitle();
    // Three frames lie within the pause before the version check, so the back key must work before
    // the road has begun.
    Frames(3);
    eng::PressBackKey();
    EXPECT_EQ(platform_.Count("Exit"), 1);
    EXPECT_TRUE(eng::Director::Instance().isEnded());
}

TEST_F(TitleTest, LayerShowsTheVersionAndTheButtonTextsAndHidesTheServerSelect) {
    StartTitle();
    // Returns "<missing>" where the path leads to no label, so a failure tells a wrong path from a
    // label whose text is empty.
    auto text = [&](const std::string& path) {
        auto* label = dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(Root(), path));
        return label != nullptr ? label->getString() : std::string("<missing>");
    };
    EXPECT_EQ(text("(Txt)Version"), "2.01");
    EXPECT_EQ(text("Panel_LoginBtn/Btn_GoogleLogin/Txt_GoogleLogin"),
              doc().getDataUiString("AccountLoginGoogle"));
    EXPECT_EQ(text("Panel_LoginBtn/Btn_FacebookLogin/Txt_FacebookLogin"),
              doc().getDataUiString("AccountLoginFacebook"));
    EXPECT_EQ(text("Panel_LoginBtn/Btn_GuestLogin/Txt_GuestLogin"),
              doc().getDataUiString("GuestLogin"));
    EXPECT_FALSE(eng::FindWidgetByPath(Root(), "Panel_ServerSelect")->isEnabled());
    // The sign-in buttons are there from the start but disabled, until a failed silent check
    // brings them up.
    EXPECT_FALSE(eng::FindWidgetByPath(Root(), "Panel_LoginBtn")->isEnabled());
    EXPECT_TRUE(Toasts().empty()) << ::testing::PrintToString(Toasts());

    // The version check starts half a second after the title enters.
    Frames(14);
    // Still waiting after 14 frames and started after 2 more: the two checks hold the half second
    // to within a couple of frames from both sides.
    EXPECT_EQ(Title()->getState(), State::None);
    Frames(2);
    EXPECT_EQ(Title()->getState(), State::VersionCheck);
}

// Sizes past 2^31 / 100 bytes overflow a 32-bit product.
TEST(TitleDownloadPercent, SixtyFourBitArithmetic) {
    struct Case {
        int64_t received;
        int64_t expected;
        int percent;
    };
    const int64_t mb = 1024 * 1024;
    // An expected size of 0 or -1 gives 0 percent, so no division by zero takes place. 22 MB is
    // 23068672 bytes; times 100 that is 2306867200, just over the 32-bit limit of 2147483647, so
    // this case catches the overflow near its edge.
    for (const Case& c :
         {Case{30 * mb, 40 * mb, 75}, Case{0, 40 * mb, 0}, Case{5, 0, 0}, Case{5, -1, 0},
          Case{40 * mb, 40 * mb, 100}, Case{(int64_t{1} << 31), (int64_t{1} << 32), 50},
          Case{3 * (int64_t{1} << 30), 4 * (int64_t{1} << 30), 75}, Case{22 * mb, 44 * mb, 50}}) {
        EXPECT_EQ(MainUILayer::DownloadPercent(c.received, c.expected), c.percent)
            << c.received << " of " << c.expected;
    }
}

// ---- the terms popup alone ----

class AgreementPopupTest : public TitleTest {
protected:
    // The popup is put on the layer by hand, without the road. The 12 frames let it finish opening
    // and still lie within the pause before the version check, so the title has not opened a terms
    // popup of its own.
    void SetUp() override {
        TitleTest::SetUp();
        StartTitle();
        popup_ = new PopupAgreement();
        popup_->Init();
        Layer()->addChild(popup_, MainScene::kPopupZOrder);
        Frames(12);
    }
    void TearDown() override {
        // Closes the popup while the title layer still exists; the base class then resets the
        // director and the scenes go.
        if (popup_ != nullptr) {
            popup_->Close(UIPopupRoot::CloseActionType::None);
        }
        TitleTest::TearDown();
    }
    // Null means there is nothing left to close. A test that closes the popup by a tap must clear
    // this, or TearDown would call Close on a popup that has gone.
    PopupAgreement* popup_ = nullptr;
};

TEST_F(AgreementPopupTest, ContentButtonsOpenTheServerPages) {
    ASSERT_TRUE(Tap("Popup_Agreement/Main/Btn_Content1"));
    ASSERT_NE(platform_.Last("OpenWebView"), nullptr);
    EXPECT_EQ(platform_.Last("OpenWebView")->Text(0),
              server_->BaseUrl() + "service/terms_and_conditions.php");
    // The first page puts the app in the WebView state, and the second button still answers in
    // that state. Reading the pages does not accept the terms.
    EXPECT_EQ(doc().getAppState(), AppState::WebView);
    ASSERT_TRUE(Tap("Popup_Agreement/Main/Btn_Content2"));
    EXPECT_EQ(platform_.Last("OpenWebView")->Text(0),
              server_->BaseUrl() + "service/persional_information.php");
    EXPECT_EQ(platform_.Count("OpenWebView"), 2);
    EXPECT_FALSE(doc().IsGameAgreement());
}

TEST_F(AgreementPopupTest, AgreeReactsOnlyWithBothBoxes) {
    auto* agree = popup_->agreeButton;
    ASSERT_NE(agree, nullptr);
    auto text = [&](const std::string& path) {
        auto* label = dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(Root(), path));
        return label != nullptr ? label->getString() : std::string("<missing>");
    };
    EXPECT_EQ(text("Popup_Agreement/Main/Txt_PopupName"),
              doc().getDataUiString("ServiceAgreement"));
    EXPECT_EQ(text("Popup_Agreement/Main/Btn_Content2/Txt_Contetn"),
              doc().getDataUiString("WatchContent"));
    EXPECT_EQ(text("Popup_Agreement/Main/Btn_Agree/Txt_Agree"), doc().getDataUiString("Agree"));

    // One box: dim, and a tap does nothing.
    ASSERT_TRUE(Tap("Popup_Agreement/Main/CheckBox_2"));
    EXPECT_FALSE(agree->isBright());
    // The tap reports success although nothing comes of it, so its result proves nothing; the
    // stored agreement, the platform count and the popup's state do.
    ASSERT_TRUE(Tap("Popup_Agreement/Main/Btn_Agree"));
    EXPECT_FALSE(doc().IsGameAgreement());
    EXPECT_EQ(platform_.Count("InitPermission"), 0);
    EXPECT_EQ(popup_->getState(), UIPopupRoot::State::Open);

    // Both, then one unticked again: dim again.
    ASSERT_TRUE(Tap("Popup_Agreement/Main/CheckBox_1"));
    EXPECT_TRUE(agree->isBright());
    ASSERT_TRUE(Tap("Popup_Agreement/Main/CheckBox_2"));
    EXPECT_FALSE(agree->isBright());
    ASSERT_TRUE(Tap("Popup_Agreement/Main/CheckBox_2"));
    EXPECT_TRUE(agree->isBright());

    ASSERT_TRUE(Tap("Popup_Agreement/Main/Btn_Agree"));
    EXPECT_TRUE(doc().IsGameAgreement());
    EXPECT_EQ(platform_.Count("InitPermission"), 1);
    // Checked with no frame run after the tap: storing the agreement, asking for the permission,
    // starting to close and sending the title on to the sign-in check all happen within it.
    EXPECT_EQ(popup_->getState(), UIPopupRoot::State::Closing);
    EXPECT_EQ(Title()->getState(), State::CheckNativeLogin);
    // A second tap while it fades is swallowed by the blocker.
    Tap("Popup_Agreement/Main/Btn_Agree");
    EXPECT_EQ(platform_.Count("InitPermission"), 1);
    popup_ = nullptr;  // it clears itself at the end of the fade
    Frames(12);
    EXPECT_EQ(Root()->getChildByName("Popup_Agreement"), nullptr);
}

}  // namespace
