/*
 * Checks how the desktop platform receives the game's named calls, records or skips them, and
 * answers. A call goes through the static bridge to the installed platform, which puts a scripted
 * answer on the main-thread queue; running the queue passes it to an entry point, and the
 * recording hooks write it as a line into a list. Bridge, entry points and queue are shared by the
 * process, so the fixture installs its own before each test and clears them afterwards. An answer
 * is therefore visible only after the queue has been run.
 */
#include "platform/desktop_platform.h"

#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/file_utils.h"
#include "engine/io_temp_folder.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/settings_store.h"
#include "platform/native_entry_points.h"
#include "platform/static_bridge.h"

namespace {

using plat::Arg;
using plat::CallResult;
using plat::DesktopPlatform;
using plat::ResultType;
using T = plat::Arg::Type;

// Gives "[a,b]", and "[]" for an empty list, so the three lists of a restore answer stay
// distinguishable when written one after another.
std::string Join(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        out += (i ? "," : "") + items[i];
    }
    return out + "]";
}

// Entry points that write one line per answer they receive.
plat::NativeEntryPoints RecordingHooks(std::vector<std::string>* seen) {
    // The hooks keep a bare pointer to the list, so they must be uninstalled before the list goes
    // away; the fixture does that in TearDown.
    plat::NativeEntryPoints hooks;
    hooks.LoginSuccess = [seen](const std::string& id, const std::string& token) {
        seen->push_back("LoginSuccess(" + id + "," + token + ")");
    };
    hooks.LoginFail = [seen] { seen->push_back("LoginFail"); };
    hooks.NoticePopupDataLoadComplete = [seen](int ok) {
        seen->push_back("Notice(" + std::to_string(ok) + ")");
    };
    hooks.InappPurchaseSuccess = [seen](const std::string& receipt, const std::string& sig) {
        seen->push_back("PurchaseSuccess(" + receipt + "," + sig + ")");
    };
    hooks.InappPurchaseFail = [seen](int code) {
        seen->push_back("PurchaseFail(" + std::to_string(code) + ")");
    };
    hooks.CouponResultSuccess = [seen](int result) {
        seen->push_back("Coupon(" + std::to_string(result) + ")");
    };
    hooks.AdpopupResult = [seen] { seen->push_back("Adpopup"); };
    hooks.InappRestoreData = [seen](const std::vector<std::string>& ids,
                                    const std::vector<std::string>& receipts,
                                    const std::vector<std::string>& signatures) {
        seen->push_back("Restore(" + Join(ids) + Join(receipts) + Join(signatures) + ")");
    };
    return hooks;
}

// The requested result type is part of what must match, so a call for a method with a result has
// to name it. Leaving it out asks for a method without one.
CallResult Call(const std::string& method, const std::vector<Arg>& args = {},
                ResultType result = ResultType::None) {
    return plat::CallStaticMethod(plat::kActivityClass, method, args, result);
}

class DesktopPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An answer left in the queue by an earlier test would otherwise arrive in this one's
        // list.
        eng::MainThreadQueue::Instance().Clear();
        plat::SetNativeEntryPoints(RecordingHooks(&seen));
        settings = std::make_unique<eng::SettingsStore>(SettingsPath());
        // The platform is given a plain pointer to the store, so the store has to exist first.
        platform = MakePlatform(settings.get());
        plat::SetPlatformLayer(platform.get());
    }
    void TearDown() override {
        // Taken off the bridge while the fixture still owns it. The hooks go as well, because they
        // point into this fixture, and answers that were never run are dropped.
        plat::SetPlatformLayer(nullptr);
        plat::SetNativeEntryPoints({});
        eng::MainThreadQueue::Instance().Clear();
    }

    std::unique_ptr<DesktopPlatform> MakePlatform(eng::SettingsStore* store) {
        DesktopPlatform::Options options;
        options.settings = store;
        // The value is read when an id is drawn, not when the platform is built, so a test can
        // change it in between. The counter shows whether an id was drawn at all.
        options.random = [this] {
            ++random_draws;
            return next_random;
        };
        return std::make_unique<DesktopPlatform>(options);
    }

    std::string SettingsPath() const { return folder / eng::SettingsStore::kFileName; }

    void RunPending() { eng::MainThreadQueue::Instance().RunPending(); }

    // Members are destroyed in reverse order: the platform goes before the store it points to, and
    // the store before the folder that holds its file.
    iotest::TempFolder folder;
    std::unique_ptr<eng::SettingsStore> settings;
    std::unique_ptr<DesktopPlatform> platform;
    std::vector<std::string> seen;
    // Starts with a zero digit, so an id printed without padding would come out one character
    // short.
    uint64_t next_random = 0x0123456789abcdefULL;
    int random_draws = 0;
};

// The methods the game calls, with the types it calls them with.
struct Expected {
    const char* name;
    std::vector<T> args;
    ResultType result;
};

// The argument and result types here are the contract with the callers. A method added to the
// platform must be added here too, since the first test compares the sizes of both lists.
const std::vector<Expected>& GameMethods() {
    static const std::vector<Expected> methods = {
        {"ShowToastMessage", {T::Text}, ResultType::None},
        {"OpenURL", {T::Text}, ResultType::None},
        {"OpenWebView", {T::Text}, ResultType::None},
        {"OpenRidar", {}, ResultType::None},
        {"SetLocalPush", {T::Int, T::Text, T::Int}, ResultType::None},
        {"RemoveLocalPush", {T::Int}, ResultType::None},
        {"IgawSetUserID", {T::Text}, ResultType::None},
        {"SetClientPushEnable", {T::Flag}, ResultType::None},
        {"DisconnectGoogleLogin", {}, ResultType::None},
        {"ShowCoupon", {}, ResultType::None},
        {"LoadNoticePopup", {}, ResultType::None},
        {"ShowNoticePopup", {}, ResultType::None},
        {"RestoreInappItems", {}, ResultType::None},
        {"ShowAdpopcorn", {}, ResultType::None},
        {"GetDeviceID", {}, ResultType::Text},
        {"ShowRandomAd", {}, ResultType::None},
        {"InappConsume", {T::Text}, ResultType::None},
        {"EventTracking", {T::Text, T::Text, T::Text}, ResultType::None},
        {"GooglePlusLogin", {}, ResultType::None},
        {"CheckGooglePlusLogin", {}, ResultType::None},
        {"InitPermission", {}, ResultType::None},
        {"Exit", {}, ResultType::None},
        {"InappBuy", {T::Text, T::Text}, ResultType::None},
        {"isGPGSupported", {}, ResultType::Flag},
        {"openLeaderboard", {T::Int}, ResultType::None},
        {"submitScoreToLeaderboard", {T::Int}, ResultType::None},
        {"openLeaderboardUI", {}, ResultType::None},
        {"openAchievement", {T::Int}, ResultType::None},
        {"updateAchievement", {T::Int}, ResultType::None},
        {"showAchievements", {}, ResultType::None},
    };
    return methods;
}

// Each value carries its position, so swapped arguments show up. For SetLocalPush, with an int, a
// text and an int, this gives 100, "text1" and 102.
std::vector<Arg> SampleArgs(const std::vector<T>& types) {
    std::vector<Arg> args;
    for (size_t i = 0; i < types.size(); ++i) {
        switch (types[i]) {
            case T::Text:
                args.push_back(Arg::Text("text" + std::to_string(i)));
                break;
            case T::Int:
                args.push_back(Arg::Int(static_cast<int>(i) + 100));
                break;
            case T::Flag:
                args.push_back(Arg::Flag(true));
                break;
        }
    }
    return args;
}

TEST_F(DesktopPlatformTest, EveryMethodTheGameCallsIsProvidedAndRecordedWithItsArguments) {
    std::vector<std::string> names;
    for (const Expected& method : GameMethods()) {
        // Names the method in any failure message from this pass of the loop.
        SCOPED_TRACE(method.name);
        names.push_back(method.name);
        EXPECT_TRUE(platform->IsProvided(method.name));
        std::vector<Arg> args = SampleArgs(method.args);
        EXPECT_TRUE(Call(method.name, args, method.result).found);

        const plat::CallRecord* last = platform->Last(method.name);
        // Stops the test here on a null record, which the following lines would dereference.
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->class_name, plat::kActivityClass);
        EXPECT_EQ(last->method, method.name);
        EXPECT_EQ(last->result, method.result);
        ASSERT_EQ(last->args.size(), args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            EXPECT_EQ(last->args[i].type, args[i].type);
            // Every argument is read as all three types: the matching one gives the value, the
            // other two give an empty text, 0 or false.
            EXPECT_EQ(last->Text(i), args[i].type == T::Text ? args[i].text : "");
            EXPECT_EQ(last->Int(i), args[i].type == T::Int ? args[i].i : 0);
            EXPECT_EQ(last->Flag(i), args[i].type == T::Flag);
        }
        EXPECT_EQ(platform->Count(method.name), 1);
    }
    // The recorded names must come back in the order in which the calls were made.
    EXPECT_EQ(platform->CallNames(), names);
    EXPECT_TRUE(platform->SkippedCalls().empty());
    // The platform's own list holds nothing beyond these.
    EXPECT_EQ(DesktopPlatform::Methods().size(), GameMethods().size());
}

TEST_F(DesktopPlatformTest, CountAndLastFollowRepeatedCalls) {
    Call("SetLocalPush", {Arg::Int(100), Arg::Text("money"), Arg::Int(60)});
    Call("RemoveLocalPush", {Arg::Int(200)});
    Call("SetLocalPush", {Arg::Int(200), Arg::Text("stamina"), Arg::Int(200)});

    EXPECT_EQ(platform->Count("SetLocalPush"), 2);
    EXPECT_EQ(platform->Count("RemoveLocalPush"), 1);
    EXPECT_EQ(platform->Count("Exit"), 0);
    EXPECT_EQ(platform->Last("Exit"), nullptr);
    // The most recent of the two calls, with 200 and "stamina", not the first one with 100 and
    // "money".
    const plat::CallRecord* last = platform->Last("SetLocalPush");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Int(0), 200);
    EXPECT_EQ(last->Text(1), "stamina");
    EXPECT_EQ(last->Int(2), 200);
    // Out of range or of another type reads as empty.
    EXPECT_EQ(last->Text(0), "");
    // The call had three arguments, so index 7 is past the end; indexes 0 and 1 around it exist
    // but hold another type.
    EXPECT_EQ(last->Int(7), 0);
    EXPECT_FALSE(last->Flag(1));
    ASSERT_EQ(platform->Calls().size(), 3u);
    // The call list keeps different methods in one common order, so the removal stands between the
    // two settings.
    EXPECT_EQ(platform->Calls()[1].method, "RemoveLocalPush");

    platform->ClearCalls();
    EXPECT_TRUE(platform->Calls().empty());
    EXPECT_EQ(platform->Last("SetLocalPush"), nullptr);
}

TEST_F(DesktopPlatformTest, CallsThatFindNoMethodAreSkippedWithoutAnAnswer) {
    // With a result scripted, a ShowCoupon call that was wrongly accepted would queue an answer,
    // which the empty queue check would catch.
    platform->ScriptCoupon(5);
    struct Case {
        const char* what;
        std::string class_name;
        std::string method;
        std::vector<Arg> args;
        ResultType result;
        // An unknown method or class is passed over silently. A known method called with other
        // types is logged, because then caller and platform disagree about it.
        bool logged;
    };
    const Case cases[] = {
        {"unknown method", plat::kActivityClass, "ConnectGPG", {}, ResultType::None, false},
        {"other class", "com/tesdor/Brackwater/Other", "ShowCoupon", {}, ResultType::None, false},
        {"argument types",
         plat::kActivityClass,
         "ShowToastMessage",
         {Arg::Int(1)},
         ResultType::None,
         true},
        {"argument count",
         plat::kActivityClass,
         "InappBuy",
         {Arg::Text("pid")},
         ResultType::None,
         true},
        {"result type", plat::kActivityClass, "GetDeviceID", {}, ResultType::None, true},
        {"answered call, wrong result",
         plat::kActivityClass,
         "ShowCoupon",
         {},
         ResultType::Int,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case keeps one case's log lines from satisfying the next.
        eng::LogCapture log;
        // This empties the skipped calls along with the recorded ones; the check for exactly one
        // skipped call depends on it from the second case on.
        platform->ClearCalls();
        CallResult result = plat::CallStaticMethod(c.class_name, c.method, c.args, c.result);
        EXPECT_FALSE(result.found);
        EXPECT_EQ(result.text, "");
        EXPECT_TRUE(platform->Calls().empty());
        ASSERT_EQ(platform->SkippedCalls().size(), 1u);
        EXPECT_EQ(platform->SkippedCalls()[0].method, c.method);
        EXPECT_EQ(log.Contains("called with other argument or result types"), c.logged);
        if (!c.logged) {
            EXPECT_TRUE(log.lines().empty());
        }
        // Looks at the queue without running it, so even an answer that no hook would show is
        // noticed.
        EXPECT_TRUE(eng::MainThreadQueue::Instance().Empty());
    }
    // No device id was made by the mistyped "GetDeviceID".
    EXPECT_EQ(random_draws, 0);
}

TEST_F(DesktopPlatformTest, SwitchedOffMethodsBehaveAsMissingUntilSwitchedOn) {
    // Both answers are set up before the methods are switched off, so the silence below comes from
    // the switch and not from a missing script.
    platform->ScriptCoupon(50);
    platform->ScriptGamesService(true);
    for (const char* name : {"ShowCoupon", "GetDeviceID", "isGPGSupported", "Exit"}) {
        platform->SwitchOff(name);
        EXPECT_FALSE(platform->IsProvided(name));
    }
    eng::LogCapture log;
    EXPECT_FALSE(Call("ShowCoupon").found);
    CallResult id = Call("GetDeviceID", {}, ResultType::Text);
    EXPECT_FALSE(id.found);
    EXPECT_EQ(id.text, "");
    CallResult gpg = Call("isGPGSupported", {}, ResultType::Flag);
    EXPECT_FALSE(gpg.found);
    // The games service was scripted as supported, yet a method that is not found gives the
    // default result, false.
    EXPECT_FALSE(gpg.flag);
    EXPECT_FALSE(Call("Exit").found);
    EXPECT_TRUE(log.lines().empty());  // silently
    EXPECT_TRUE(platform->Calls().empty());
    EXPECT_EQ(platform->SkippedCalls().size(), 4u);
    RunPending();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(random_draws, 0);
    // Getting the fallback "none" back means that no id was written to the settings either.
    EXPECT_EQ(settings->GetString(DesktopPlatform::kDeviceIdKey, "none"), "none");

    // Other methods are unaffected.
    EXPECT_TRUE(Call("ShowRandomAd").found);

    platform->SwitchOn("ShowCoupon");
    EXPECT_TRUE(platform->IsProvided("ShowCoupon"));
    EXPECT_TRUE(Call("ShowCoupon").found);
    RunPending();
    // The scripted result outlives the time switched off: 50 arrives without being set again.
    EXPECT_EQ(seen, std::vector<std::string>{"Coupon(50)"});
}

TEST_F(DesktopPlatformTest, DeviceIdIsMadeOnceAndSurvivesANewPlatformOverTheSameFile) {
    CallResult first = Call("GetDeviceID", {}, ResultType::Text);
    ASSERT_TRUE(first.found);
    EXPECT_EQ(first.text, "0123456789abcdef");
    EXPECT_EQ(random_draws, 1);
    // The second request returns the stored id; the unchanged draw count proves that none was made
    // and thrown away.
    EXPECT_EQ(Call("GetDeviceID", {}, ResultType::Text).text, first.text);
    EXPECT_EQ(random_draws, 1);

    // A restart: new store and new platform over the same settings file, with a
    // random source that would give another id.
    plat::SetPlatformLayer(nullptr);
    // Released in this order because the platform still refers to the store.
    platform.reset();
    settings.reset();
    next_random = 0xffffffffffffffffULL;
    eng::SettingsStore reopened(SettingsPath());
    // Read from the file by a new store before any new platform exists, so the id must have been
    // saved by the first one.
    EXPECT_EQ(reopened.GetString(DesktopPlatform::kDeviceIdKey, ""), "0123456789abcdef");
    std::unique_ptr<DesktopPlatform> restarted = MakePlatform(&reopened);
    // This platform ends with the test, before TearDown; its destructor takes it off the bridge,
    // so no dangling pointer remains there.
    plat::SetPlatformLayer(restarted.get());
    EXPECT_EQ(Call("GetDeviceID", {}, ResultType::Text).text, "0123456789abcdef");
    // Still the single draw from before the restart. A new draw would have given sixteen times
    // "f".
    EXPECT_EQ(random_draws, 1);
}

TEST_F(DesktopPlatformTest, DeviceIdsAreSixteenHexDigitsAndTheIdIsNotLogged) {
    next_random = 0x2a;
    eng::LogCapture log;
    std::string id = platform->DeviceId();
    // 0x2a has two hex digits, so fourteen zeros are put in front to reach the fixed width.
    EXPECT_EQ(id, "000000000000002a");
    EXPECT_FALSE(log.Contains(id));

    // The built-in random source, over a fresh folder.
    iotest::TempFolder other;
    eng::SettingsStore store(other / eng::SettingsStore::kFileName);
    // No random function is set in these options, which selects the built-in source. Its value
    // cannot be predicted, so just the form and the repeatability are checked.
    DesktopPlatform::Options options;
    options.settings = &store;
    DesktopPlatform system_random(options);
    std::string made = system_random.DeviceId();
    ASSERT_EQ(made.size(), 16u);
    for (char c : made) {
        // The cast is needed because isdigit is undefined for negative char values. Upper-case hex
        // digits count as a failure.
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')) << made;
    }
    EXPECT_EQ(system_random.DeviceId(), made);
}

TEST_F(DesktopPlatformTest, DeviceIdDefaultsToTheAppSettingsStore) {
    eng::FileUtils& files = eng::FileUtils::Instance();
    // The writable path belongs to the whole process, so it is remembered here and put back at the
    // end.
    std::string previous = files.GetWritablePath();
    files.SetWritablePath(folder.path());
    // The settings pointer stays unset, which makes the platform use the app's own store. That
    // store lies under the writable path, now the test's folder.
    DesktopPlatform::Options options;
    options.random = [] { return uint64_t{0xabcdef}; };
    DesktopPlatform app_store(options);
    EXPECT_EQ(app_store.DeviceId(), "0000000000abcdef");
    // A separate store over the expected file shows where the id was really written.
    eng::SettingsStore reader(SettingsPath());
    EXPECT_EQ(reader.GetString(DesktopPlatform::kDeviceIdKey, ""), "0000000000abcdef");
    files.SetWritablePath(previous);
}

// One scripted answer: how the platform is told, the call, and what reaches
// the entry points after the next RunPending (nothing before it).
struct AnswerCase {
    const char* name;
    // May be empty; the case then checks what an unscripted platform answers.
    std::function<void(DesktopPlatform&)> script;
    std::string method;
    std::vector<Arg> args;
    std::vector<std::string> expected;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class ScriptedAnswerTest : public DesktopPlatformTest,
                           public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ScriptedAnswerTest, ArrivesOnlyAtTheNextRunPendingThroughItsEntryPoint) {
    const AnswerCase& c = GetParam();
    // An empty std::function would throw when called, so cases for the default answer skip this
    // step.
    if (c.script) {
        c.script(*platform);
    }
    ASSERT_TRUE(Call(c.method, c.args).found);
    // Guards the rule that an answer never arrives inside the call itself, where the caller may
    // not be ready for it.
    EXPECT_TRUE(seen.empty()) << "answered during the call";
    RunPending();
    EXPECT_EQ(seen, c.expected);
    // A second run must add nothing: an answer leaves the queue once it has been delivered.
    RunPending();
    EXPECT_EQ(seen, c.expected) << "answered twice";
}

// The first entry of each case also becomes part of the test's name, so it must be unique and made
// of letters, digits or underscores.
const AnswerCase kAnswerCases[] = {
    {"SignInSuccess",
     [](DesktopPlatform& p) { p.ScriptSignIn(plat::SignInAnswer::Success("g-17", "tok")); },
     "GooglePlusLogin",
     {},
     {"LoginSuccess(g-17,tok)"}},
    {"SignInDefaultFails", nullptr, "GooglePlusLogin", {}, {"LoginFail"}},
    {"SignInFailure",
     [](DesktopPlatform& p) { p.ScriptSignIn(plat::SignInAnswer::Failure()); },
     "GooglePlusLogin",
     {},
     {"LoginFail"}},
    {"SignInNoAnswer",
     [](DesktopPlatform& p) { p.ScriptSignIn(plat::SignInAnswer::NoAnswer()); },
     "GooglePlusLogin",
     {},
     {}},
    {"CheckUsesTheSignInScript",
     [](DesktopPlatform& p) { p.ScriptSignIn(plat::SignInAnswer::Success("g-1", "t-1")); },
     "CheckGooglePlusLogin",
     {},
     {"LoginSuccess(g-1,t-1)"}},
    {"CheckScriptedApart",
     [](DesktopPlatform& p) {
         // Both scripts are set and the check is called: its own script wins over the sign-in's.
         // Without one, as in the case before, the check uses the sign-in's answer.
         p.ScriptSignIn(plat::SignInAnswer::Success("g-2", "t-2"));
         p.ScriptSignInCheck(plat::SignInAnswer::Failure());
     },
     "CheckGooglePlusLogin",
     {},
     {"LoginFail"}},
    {"CheckScriptLeavesTheSignIn",
     [](DesktopPlatform& p) {
         // The reverse direction: silencing the check leaves the answer to the real sign-in alone.
         p.ScriptSignIn(plat::SignInAnswer::Success("g-3", "t-3"));
         p.ScriptSignInCheck(plat::SignInAnswer::NoAnswer());
     },
     "GooglePlusLogin",
     {},
     {"LoginSuccess(g-3,t-3)"}},
    {"CheckDefaultFails", nullptr, "CheckGooglePlusLogin", {}, {"LoginFail"}},
    {"NoticeDefault", nullptr, "LoadNoticePopup", {}, {"Notice(0)"}},
    {"NoticeLoaded",
     [](DesktopPlatform& p) { p.ScriptNotice(1); },
     "LoadNoticePopup",
     {},
     {"Notice(1)"}},
    {"RestoreDefaultIsEmpty", nullptr, "RestoreInappItems", {}, {"Restore([][][])"}},
    {"RestoreArraysAsGiven",
     [](DesktopPlatform& p) {
         // The lists have different lengths on purpose. They are passed on as given, neither
         // padded nor cut to the shortest.
         p.ScriptRestore({{"gem_1", "gem_2"}, {"r1", "r2"}, {"s1"}});
     },
     "RestoreInappItems",
     {},
     {"Restore([gem_1,gem_2][r1,r2][s1])"}},
    {"PurchaseDefaultIsCancelled",
     nullptr,
     "InappBuy",
     {Arg::Text("gem_1"), Arg::Text("otp")},
     {"PurchaseFail(103)"}},
    {"PurchaseSuccess",
     [](DesktopPlatform& p) {
         // The receipt contains quotes and braces, which must arrive unchanged, without escaping.
         p.ScriptPurchase(plat::PurchaseAnswer::Success("{\"orderId\":\"1\"}", "c2ln"));
     },
     "InappBuy",
     {Arg::Text("gem_1"), Arg::Text("otp")},
     {"PurchaseSuccess({\"orderId\":\"1\"},c2ln)"}},
    {"PurchaseFailure",
     [](DesktopPlatform& p) { p.ScriptPurchase(plat::PurchaseAnswer::Failure(104)); },
     "InappBuy",
     {Arg::Text("gem_1"), Arg::Text("otp")},
     {"PurchaseFail(104)"}},
    {"CouponDefaultNone", nullptr, "ShowCoupon", {}, {}},
    {"CouponResult",
     [](DesktopPlatform& p) { p.ScriptCoupon(50); },
     "ShowCoupon",
     {},
     {"Coupon(50)"}},
    {"CouponBackToNone",
     [](DesktopPlatform& p) {
         // An empty optional takes the earlier result back, so the call is found but gives no
         // answer.
         p.ScriptCoupon(50);
         p.ScriptCoupon(std::nullopt);
     },
     "ShowCoupon",
     {},
     {}},
    {"AdDefaultNoReward", nullptr, "ShowAdpopcorn", {}, {}},
    {"AdReward",
     [](DesktopPlatform& p) { p.ScriptAdReward(true); },
     "ShowAdpopcorn",
     {},
     {"Adpopup"}},
    {"AdRewardWithdrawn",
     [](DesktopPlatform& p) {
         // The last setting counts: a reward that is withdrawn before the call is not reported.
         p.ScriptAdReward(true);
         p.ScriptAdReward(false);
     },
     "ShowAdpopcorn",
     {},
     {}},
    {"OtherCallsAnswerNothing", nullptr, "ShowRandomAd", {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Answers, ScriptedAnswerTest, ::testing::ValuesIn(kAnswerCases),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DesktopPlatformTest, GamesServiceSupportIsScripted) {
    CallResult off = Call("isGPGSupported", {}, ResultType::Flag);
    // The method is found and says no. That differs from a switched-off method, where the flag is
    // false too but nothing is found.
    EXPECT_TRUE(off.found);
    EXPECT_FALSE(off.flag);
    platform->ScriptGamesService(true);
    EXPECT_TRUE(Call("isGPGSupported", {}, ResultType::Flag).flag);
}

TEST_F(DesktopPlatformTest, AnAnswerIsFixedWhenTheCallIsMadeAndAnswersKeepTheirOrder) {
    platform->ScriptPurchase(plat::PurchaseAnswer::Success("rcpt", "sig"));
    Call("InappBuy", {Arg::Text("gem_1"), Arg::Text("k1")});
    // Changes the script while the first purchase still waits in the queue. The first answer stays
    // a success, and the failure applies to the second purchase.
    platform->ScriptPurchase(plat::PurchaseAnswer::Failure(101));
    Call("InappBuy", {Arg::Text("gem_2"), Arg::Text("k2")});
    platform->ScriptNotice(1);
    Call("LoadNoticePopup");
    platform->ScriptNotice(0);
    EXPECT_TRUE(seen.empty());
    RunPending();
    // Delivered in call order across different methods. The notice keeps the 1 it had when called,
    // although the script was set to 0 before the queue ran.
    EXPECT_EQ(seen, (std::vector<std::string>{"PurchaseSuccess(rcpt,sig)", "PurchaseFail(101)",
                                              "Notice(1)"}));
}

TEST_F(DesktopPlatformTest, HooksAreLookedUpWhenTheAnswerRunsAndAMissingOneDropsIt) {
    // Removes all hooks before the calls, so both answers find nobody when they run. Each is
    // dropped with a log line that names the missing entry point.
    plat::SetNativeEntryPoints({});
    Call("LoadNoticePopup");
    Call("InappBuy", {Arg::Text("gem_1"), Arg::Text("k")});
    eng::LogCapture log;
    RunPending();
    EXPECT_TRUE(log.Contains("no entry point NoticePopupDataLoadComplete installed"));
    EXPECT_TRUE(log.Contains("no entry point InappPurchaseFail installed"));
    EXPECT_TRUE(seen.empty());

    // Installed after the call but before the answer runs: the answer uses it.
    Call("RestoreInappItems");
    // The restore call was made with no hooks installed and still reaches this one, so an answer
    // must not hold on to the hooks present at call time.
    plat::SetNativeEntryPoints(RecordingHooks(&seen));
    RunPending();
    EXPECT_EQ(seen, std::vector<std::string>{"Restore([][][])"});
}

TEST_F(DesktopPlatformTest, AnswersOutliveThePlatformAndItLeavesTheBridgeWhenDestroyed) {
    platform->ScriptSignIn(plat::SignInAnswer::Success("g-9", "t-9"));
    Call("GooglePlusLogin");
    // Destroyed while its answer is still queued. The answer must carry its own copy of the id and
    // token, since the script is gone when it runs.
    platform.reset();
    EXPECT_EQ(plat::GetPlatformLayer(), nullptr);
    EXPECT_FALSE(Call("Exit").found);
    RunPending();
    EXPECT_EQ(seen, std::vector<std::string>{"LoginSuccess(g-9,t-9)"});

    // A platform that is not the installed one leaves the installed one alone.
    DesktopPlatform installed;
    plat::SetPlatformLayer(&installed);
    { DesktopPlatform other; }
    // The destructor of the other platform has already run here. It clears the bridge only if the
    // bridge points to itself.
    EXPECT_EQ(plat::GetPlatformLayer(), &installed);
}

TEST_F(DesktopPlatformTest, ToastsAreLoggedButKeysReceiptsAndTokensAreNot) {
    // The token, receipt, signature and purchase key all contain "secret", so one search of the
    // log covers all four.
    platform->ScriptSignIn(plat::SignInAnswer::Success("acct-id", "secret-token"));
    platform->ScriptPurchase(plat::PurchaseAnswer::Success("secret-receipt", "secret-sig"));
    eng::LogCapture log;
    Call("ShowToastMessage", {Arg::Text("ERROR---GET_DATA_INT\nType:1, key:x\n")});
    Call("InappBuy", {Arg::Text("gem_1"), Arg::Text("secret-otp")});
    Call("InappConsume", {Arg::Text("secret-receipt")});
    Call("GooglePlusLogin");
    Call("EventTracking", {Arg::Text("ev7"), Arg::Text("gem_1"), Arg::Text("12")});
    RunPending();
    EXPECT_TRUE(log.Contains("Platform -- toast: ERROR---GET_DATA_INT\nType:1, key:x"));
    // The line break inside the text is kept; the one at its end is removed.
    EXPECT_FALSE(log.Contains("key:x\n"));  // the toast's own line end is dropped
    EXPECT_TRUE(log.Contains("Platform -- InappConsume"));
    EXPECT_FALSE(log.Contains("secret"));
    // The purchase and sign-in answers were both delivered, so the secret values did pass through
    // the platform while the log was being captured.
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
