// The settings page, the ranking page and the credits as a player uses them:
// switches, links, the id and version, sign-in, the two leaderboards and the
// scrolling credits.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/json_helper.h"
#include "app/native_call.h"
#include "battle_ui/menu_setting.h"
#include "core/config.h"
#include "engine/layout_animation.h"
#include "platform/native_entry_points.h"
#include "support/battle_screen_fixture.h"

namespace {

using battletest::BattleScreenTest;
using Setting = BattleUILayer::MenuSetting;
using Ranking = BattleUILayer::MenuRanking;
using Menu = BattleUILayer::MainMenu;

// Shared steps for the settings, ranking and credits tests. The fake platform records calls and
// gives scripted answers, so tests compare what the app asked of it with what the page shows.
class SettingsRankingTest : public BattleScreenTest {
protected:
    void TearDown() override {
        // Reports each missing layout child as its own failure, so one run lists them all.
        for (const std::string& toast : MissingChildToasts()) {
            ADD_FAILURE() << toast;
        }
        // The entry points are global to the process. Resetting them keeps callbacks installed by
        // SignInSucceeds from reaching into a later test.
        plat::SetNativeEntryPoints(plat::NativeEntryPoints{});
        BattleScreenTest::TearDown();
    }
    // The platform's sign-in succeeds and its answer reaches the app.
    void SignInSucceeds() {
        // The callbacks carry the platform's answer into the app; without them the scripted
        // success would go nowhere. This only prepares the answer, and the test still has to ask
        // for the sign-in.
        InstallNativeCallbacks();
        platform_.ScriptSignIn(plat::SignInAnswer::Success("g-77", "token"));
    }
    // Opens the menu at once, then the page, and runs one frame. The result is null if the open
    // page is not of the asked type, so callers assert on it.
    template <class Page>
    Page* Open(int type) {
        layer->getMainMenu()->OpenImmediately(true);
        layer->getMainMenu()->PopupOpen(type, false);
        Frames(1);
        return dynamic_cast<Page*>(layer->getMainMenu()->getOpenPage());
    }
    // Returns copies in call order, so they stay valid after ClearCalls.
    std::vector<plat::CallRecord> CallsOf(const std::string& method) const {
        std::vector<plat::CallRecord> out;
        for (const plat::CallRecord& call : platform_.Calls()) {
            if (call.method == method) {
                out.push_back(call);
            }
        }
        return out;
    }
    // Depth first, with the root itself included. A null root comes back as null, so callers need
    // only one check.
    static eng::Node* FindNamed(eng::Node* root, const std::string& name) {
        if (root == nullptr || root->getName() == name) {
            return root;
        }
        for (eng::Node* child : root->getChildren()) {
            if (eng::Node* found = FindNamed(child, name)) {
                return found;
            }
        }
        return nullptr;
    }
    static std::string Text(eng::Widget* root, const std::string& path) {
        auto* label = dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(root, path));
        return label != nullptr ? label->getString() : "<none>";
    }
    // Runs a frame after the tap, so the page has already reacted when this returns. The value
    // tells whether the tap found its widget.
    bool Tap(eng::Widget* root, const std::string& path) {
        const bool shown = eng::TapWidget(root, path);
        Frames(1);
        return shown;
    }
};

TEST_F(SettingsRankingTest, EachSwitchPlaysTheButtonSoundAndSetsItsStateOnce) {
    struct Case {
        int type;
        // A pointer to the getter lets one loop check all five switches against the document.
        bool (Document::*state)() const;
    };
    // Sound effects last: once they are off the button sound is silent.
    const Case cases[] = {{Setting::BGM, &Document::IsBGMOn},
                          {Setting::EventPush, &Document::IsPushEventOn},
                          {Setting::GoldPush, &Document::IsPushMoneyOn},
                          {Setting::StaminaPush, &Document::IsPushStaminaOn},
                          {Setting::SFX, &Document::IsEMOn}};
    StartBattle();
    Setting* page = Open<Setting>(Menu::Setting);
    ASSERT_NE(page, nullptr);
    for (const Case& c : cases) {
        eng::CheckBox* box = page->switches[c.type];
        ASSERT_NE(box, nullptr) << c.type;
        // Read from the document and not assumed, so the test holds whatever the default of a
        // switch is.
        const bool before = (doc().*c.state)();
        EXPECT_EQ(box->isSelected(), before) << c.type;
        ClearQueue();
        ClearSounds();
        ASSERT_TRUE(eng::TapWidget(box));
        Frames(1);
        EXPECT_EQ((doc().*c.state)(), !before) << c.type;
        EXPECT_EQ(box->isSelected(), !before) << c.type;
        const std::vector<int> sounds = Sounds();
        // Exactly one button sound, number 2: a handler that ran twice would play it twice. It is
        // expected for the sound effects switch as well, so that one has to sound before it goes
        // silent.
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 2), 1) << c.type;
        // The event push switch also has to be told to the server, as a single request.
        if (c.type == Setting::EventPush) {
            EXPECT_EQ(QueuedActions(), std::vector<int>({ServerAction::Event_Push_OnOff}));
        }
    }
}

TEST_F(SettingsRankingTest, ADimSwitchChangesNothing) {
    StartBattle();
    Setting* page = Open<Setting>(Menu::Setting);
    ASSERT_NE(page, nullptr);
    eng::CheckBox* box = page->switches[Setting::BGM];
    const bool before = doc().IsBGMOn();
    // The box is only dimmed, not disabled, so the page's own check has to stop the tap. The tap's
    // result is ignored; state, tick and sound must all stay as they were.
    box->setBright(false);
    ClearSounds();
    eng::TapWidget(box);
    Frames(1);
    EXPECT_EQ(doc().IsBGMOn(), before);
    EXPECT_EQ(box->isSelected(), before);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(SettingsRankingTest, ShowsTheIdAndVersionAndOpensTheWebPagesOffOneBase) {
    StartBattle();
    Setting* page = Open<Setting>(Menu::Setting);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page->widget, "Main/Text_ID"), JSONHelper::getSUUID());
    EXPECT_EQ(Text(page->widget, "Main/Text_Ver"), "2.01");
    struct Case {
        const char* button;
        const char* method;
        std::string url;
    };
    // The first four pages are built on the server address, so they move with it. The last two are
    // fixed addresses and open through a different platform call.
    const std::string base = Config::ServerAddress();
    const Case cases[] = {
        {"Main/Btn_Notice", "OpenWebView", base + "web_page/notice.php"},
        {"Main/Btn_Event", "OpenWebView", base + "web_page/event.php"},
        {"Main/Btn_Yakwan", "OpenWebView", base + "service/terms_and_conditions.php"},
        {"Main/Btn_PersonalInfo", "OpenWebView", base + "service/persional_information.php"},
        {"Main/Btn_Facebook", "OpenURL", Config::kFanPageUrl},
        {"Main/Btn_CS", "OpenURL", Config::kCustomerServiceUrl},
    };
    for (const Case& c : cases) {
        // Cleared for each button, so the single call found below belongs to this tap.
        platform_.ClearCalls();
        ASSERT_TRUE(Tap(page->widget, c.button)) << c.button;
        const auto calls = CallsOf(c.method);
        ASSERT_EQ(calls.size(), 1u) << c.button;
        EXPECT_EQ(calls[0].Text(0), c.url);
        // Puts the app state back by hand, so that what one page did to it does not affect the
        // next button.
        doc().SetAppState(AppState::Normal);
    }
}

TEST_F(SettingsRankingTest, TheFrameAfterASignInShowsTheSignedInButton) {
    StartBattle();
    Setting* page = Open<Setting>(Menu::Setting);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->loginGoogle->isEnabled());
    EXPECT_FALSE(page->loginGoogleDone->isEnabled());
    // The sign-in button: the platform signs in and the server hears of it.
    SignInSucceeds();
    ClearQueue();
    ASSERT_TRUE(Tap(page->widget, "Main/Btn_Login_Google"));
    EXPECT_EQ(platform_.Count("GooglePlusLogin"), 1);
    // One more frame after the one in Tap: first the platform's answer arrives, then the app posts
    // it to the server.
    Frames(1);
    EXPECT_NE(Body(ServerAction::Change_Native_Login).find("g-77"), std::string::npos);
    // The account sign-in alone does not switch the buttons; they follow the games service, which
    // is still not connected here.
    EXPECT_TRUE(page->loginGoogle->isEnabled()) << "until the games service connects";
    // Ends the wait for the login request before the games service is scripted as connected.
    layer->ServerWait(false, ServerAction::Change_Native_Login, nullptr, 0);
    platform_.ScriptGamesService(true);
    Frames(1);
    EXPECT_FALSE(page->loginGoogle->isEnabled());
    EXPECT_TRUE(page->loginGoogleDone->isEnabled());
    EXPECT_EQ(Text(page->loginGoogleDone, "Txt_Go"), doc().getDataUiString("AccountLoginDone"));
    EXPECT_FALSE(page->loginFacebook->isEnabled());
    EXPECT_FALSE(page->loginFacebookDone->isEnabled());
}

TEST_F(SettingsRankingTest, SignedOutTheRankingAsksToSignInAndShowsNoBoard) {
    StartBattle();
    Ranking* page = Open<Ranking>(Menu::Rank);
    ASSERT_NE(page, nullptr);
    // Opening the page while signed out is enough to raise the prompt, before any board is tapped.
    ASSERT_NE(layer->getCommonPopup(), nullptr);
    EXPECT_EQ(DialogText(layer->getCommonPopup()), doc().getDataDialogString("NativeLoginMsg"));
    layer->CloseCommonPopup();
    Frames(10);
    // Clears what opening the page may have called, so the checks below cover the board tap alone.
    platform_.ClearCalls();
    ASSERT_TRUE(Tap(page->widget, "Main/Pnl_BattleStage/Btn_GoLeaderboard"));
    EXPECT_NE(layer->getCommonPopup(), nullptr);
    EXPECT_TRUE(CallsOf("submitScoreToLeaderboard").empty());
    EXPECT_TRUE(CallsOf("openLeaderboardUI").empty());
}

TEST_F(SettingsRankingTest, TheRankingsSignInPromptSignsInOnOkAndDoesNothingOnCancel) {
    StartBattle();
    Ranking* page = Open<Ranking>(Menu::Rank);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(layer->getCommonPopup(), nullptr);
    Frames(10);
    ASSERT_TRUE(eng::TapWidget(layer->getCommonPopup()->cancelButton));
    Frames(10);
    EXPECT_EQ(layer->getCommonPopup(), nullptr);
    // Cancel must close the prompt without reaching the platform.
    EXPECT_EQ(platform_.Count("GooglePlusLogin"), 0);

    // A board asks again; OK signs in, and once the games service is there
    // a board tap asks nothing and shows the board.
    SignInSucceeds();
    ASSERT_TRUE(Tap(page->widget, "Main/Pnl_BattleStage/Btn_GoLeaderboard"));
    ASSERT_NE(layer->getCommonPopup(), nullptr);
    EXPECT_EQ(DialogText(layer->getCommonPopup()), doc().getDataDialogString("NativeLoginMsg"));
    Frames(10);
    ClearQueue();
    ASSERT_TRUE(eng::TapWidget(layer->getCommonPopup()->okButton));
    EXPECT_EQ(platform_.Count("GooglePlusLogin"), 1);
    Frames(2);  // the platform's answer, then the app's own post of it
    // The login change is the only request queued by OK; no score goes out at this point.
    EXPECT_EQ(QueuedActions(), std::vector<int>({ServerAction::Change_Native_Login}));
    layer->ServerWait(false, ServerAction::Change_Native_Login, nullptr, 0);
    Frames(10);
    platform_.ScriptGamesService(true);
    platform_.ClearCalls();
    ASSERT_TRUE(Tap(page->widget, "Main/Pnl_BattleStage/Btn_GoLeaderboard"));
    EXPECT_EQ(layer->getCommonPopup(), nullptr);
    // Both scores are sent whichever board is tapped, but only one board is shown.
    EXPECT_EQ(CallsOf("submitScoreToLeaderboard").size(), 2u);
    EXPECT_EQ(CallsOf("openLeaderboardUI").size(), 1u);
}

TEST_F(SettingsRankingTest, SignedInTheStageAndTapTotalGoToTheirBoardsThenTheBoardOpens) {
    // Scripted before the page opens, so it finds the player signed in and raises no prompt.
    platform_.ScriptGamesService(true);
    account->stage_lv = 57;
    StartBattle();
    // Widened before the addition, as INT_MAX + 10 would overflow an int. The board takes an int,
    // so the total has to be held at 2147483647 and not wrap to a negative score.
    account->click = static_cast<long long>(INT_MAX) + 10;
    Ranking* page = Open<Ranking>(Menu::Rank);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(layer->getCommonPopup(), nullptr);
    platform_.ClearCalls();
    ASSERT_TRUE(Tap(page->widget, "Main/Pnl_TouchKing/Btn_GoLeaderboard"));
    std::vector<std::string> calls;
    // Keeps the order across the three methods, which separate counts would lose. Other platform
    // calls are left out.
    for (const plat::CallRecord& call : platform_.Calls()) {
        if (call.method == "openLeaderboard" || call.method == "submitScoreToLeaderboard") {
            calls.push_back(call.method + " " + std::to_string(call.Int(0)));
        } else if (call.method == "openLeaderboardUI") {
            calls.push_back(call.method);
        }
    }
    // Each score follows the selection of its board: 0 for the stage, 1 for the taps. Board 1 is
    // then selected again because it is the one tapped, and only after that does the board open.
    EXPECT_EQ(calls,
              std::vector<std::string>({"openLeaderboard 0", "submitScoreToLeaderboard 57",
                                        "openLeaderboard 1", "submitScoreToLeaderboard 2147483647",
                                        "openLeaderboard 1", "openLeaderboardUI"}));
}

TEST_F(SettingsRankingTest, CreditsScrollStayOnTheBackKeyAndLeaveOnExit) {
    StartBattle();
    Setting* page = Open<Setting>(Menu::Setting);
    ASSERT_NE(page, nullptr);
    ClearSounds();
    ASSERT_TRUE(Tap(page->widget, "Main/Btn_Credit"));
    // Searched from the scene, as the credits are not inside the settings page.
    auto* credit = dynamic_cast<eng::Widget*>(FindNamed(scene, "Credit"));
    ASSERT_NE(credit, nullptr);
    EXPECT_EQ(credit->getLocalZOrder(), 10);
    EXPECT_TRUE(eng::LayoutAnimator::isPlaying(credit, "Credit"));
    const std::vector<int> sounds = Sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 15), sounds.end());
    Back();  // closes the settings page, not the credits
    Frames(2);
    EXPECT_NE(credit->getParent(), nullptr);
    // Holds a reference so that the parent can still be read after Exit removes the credits, which
    // could otherwise free the widget. The release at the end balances it.
    credit->retain();
    ASSERT_TRUE(Tap(credit, "Btn_Exit"));
    Frames(2);
    EXPECT_EQ(credit->getParent(), nullptr);
    credit->release();
}

}  // namespace
