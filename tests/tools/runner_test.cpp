// The desktop runner: its command line, and whole sessions against the
// stand-in server in-process, from a cold start and back again.
#include "tools/runner.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/download_fixture.h"
#include "core/config.h"
#include "server/game_server.h"
#include "server/json_fields.h"
#include "server/pinned_clock.h"
#include "tools/runner_steps.h"

namespace {

// One command line and what the parser should make of it. Accepted rows leave the fragment empty.
struct OptionCase {
    std::vector<std::string> args;
    bool ok;
    std::string error;  // a fragment of the message
};

class RunnerOptions : public ::testing::TestWithParam<OptionCase> {};

// One body serves accepted and refused rows. An empty fragment is found at position 0 of any
// string, so the message check passes by itself on accepted rows and has force just where a row
// names a fragment.
TEST_P(RunnerOptions, BadOptionsAreNamed) {
    const OptionCase& c = GetParam();
    runner::Options options;
    std::string error;
    EXPECT_EQ(runner::ParseOptions(c.args, &options, &error), c.ok) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
}

// Several rows sit on either side of one rule: 0 is refused as a time-out but accepted as play
// seconds, the clock needs both its Z and its @ part, and a trailing comma is refused because it
// leaves an empty step name. The names world-stage and raid-fight are refused although world-map
// and raid are real steps.
INSTANTIATE_TEST_SUITE_P(
    Table, RunnerOptions,
    ::testing::Values(OptionCase{{"--fast", "--notice", "--verbose"}, true, ""},
                      OptionCase{{"--server", "http://127.0.0.1:9/"}, true, ""},
                      OptionCase{{"--server", "127.0.0.1:9"}, false, "http://"},
                      OptionCase{{"--server"}, false, "needs a value"},
                      OptionCase{{"--restore", "p1:r1:s1"}, true, ""},
                      OptionCase{{"--restore", "p1:r1"}, false, "PRODUCT:RECEIPT:SIGNATURE"},
                      OptionCase{{"--timeout", "0"}, false, "above 0"},
                      OptionCase{{"--timeout", "5s"}, false, "seconds"},
                      OptionCase{{"--account", ""}, false, "non-empty"},
                      OptionCase{{"--steps", "battle,tutorial"}, true, ""},
                      OptionCase{{"--steps", "battle,fishing"}, false, "unknown step \"fishing\""},
                      OptionCase{{"--steps", "world-stage"}, false, "unknown step \"world-stage\""},
                      OptionCase{{"--steps", "raid-fight"}, false, "unknown step \"raid-fight\""},
                      OptionCase{{"--steps", "battle,"}, false, "separated by commas"},
                      OptionCase{{"--play-seconds", "0"}, true, ""},
                      OptionCase{{"--play-seconds", "-1"}, false, "0 or more"},
                      OptionCase{{"--play-seconds", "1h"}, false, "game seconds"},
                      OptionCase{{"--clock", "2026-06-01T02:00:00Z@1780000000"}, true, ""},
                      OptionCase{{"--clock", "2026-06-01T02:00:00@1780000000"}, false, "--clock"},
                      OptionCase{{"--clock", "2026-06-01T02:00:00Z"}, false, "--clock"},
                      OptionCase{{"--bogus"}, false, "unknown option --bogus"}));

// The first parse also serves to check the defaults, since it leaves out the fast flag, the steps,
// the play seconds and the clock.
TEST(RunnerOptionsValues, TheValuesLandWhereTheyBelong) {
    runner::Options options;
    std::string error;
    ASSERT_TRUE(runner::ParseOptions({"--server", "http://127.0.0.1:9", "--data", "d", "--account",
                                      "a1", "--restore", "p:r:s:x", "--timeout", "7.5"},
                                     &options, &error));
    // The address was given without a slash at its end and comes back with one.
    EXPECT_EQ(options.server, "http://127.0.0.1:9/");
    EXPECT_EQ(options.data, "d");
    EXPECT_EQ(options.account, "a1");
    ASSERT_EQ(options.restores.size(), 1u);
    EXPECT_EQ(options.restores[0].product, "p");
    EXPECT_EQ(options.restores[0].receipt, "r");
    // A restore is cut at its first two colons and the signature takes the rest, so "p:r:s:x"
    // gives p, r and "s:x". A signature may therefore hold colons itself.
    EXPECT_EQ(options.restores[0].signature, "s:x");
    EXPECT_DOUBLE_EQ(options.timeoutSeconds, 7.5);
    EXPECT_FALSE(options.fast);
    EXPECT_TRUE(options.steps.empty());
    // Below 0 stands for "not given", because 0 is a value a caller may ask for. Without the
    // option the sessions further down show their own lengths: 180 game seconds for the new player
    // and 30 for the veteran.
    EXPECT_LT(options.playSeconds, 0);
    EXPECT_FALSE(options.clockPinned);

    // The same options object is parsed into again, so the checks after this call look at the
    // fields that this second command line names.
    ASSERT_TRUE(runner::ParseOptions({"--steps", "menu,battle", "--play-seconds", "12.5", "--clock",
                                      "2026-06-01T02:00:00Z@1780000000"},
                                     &options, &error));
    EXPECT_EQ(options.steps, (std::vector<std::string>{"menu", "battle"}));
    EXPECT_DOUBLE_EQ(options.playSeconds, 12.5);
    ASSERT_TRUE(options.clockPinned);
    // The instant is the game time that holds at the wall time after the @. Here the game clock
    // stands 279200 seconds ahead of the wall clock, which shows that the two numbers are kept
    // apart and not mixed up.
    EXPECT_EQ(options.clock.instant, 1780279200);  // 2026-06-01T02:00:00Z
    EXPECT_EQ(options.clock.wall, 1780000000);
    // Every flag is explained.
    for (const char* flag :
         {"--server", "--data", "--assets", "--fast", "--account", "--notice", "--restore",
          "--steps", "--play-seconds", "--clock", "--timeout", "--verbose", "--help"}) {
        // This looks for the name of the flag anywhere in the help text. The list is written by
        // hand, so a new option has to be added to it to be covered.
        EXPECT_NE(runner::HelpText().find(flag), std::string::npos) << flag;
    }
}

// A request for steps and the list the session should settle on. Rows that expect an error also
// expect an empty run list.
struct StepsCase {
    std::string account;  // empty: the new player
    std::vector<std::string> asked;
    std::vector<std::string> run;  // in the fixed order
    std::string error;             // a fragment; empty when the list is accepted
};

class RunnerSteps : public ::testing::TestWithParam<StepsCase> {};

// The run list is compared as a whole, so a wrong order, a step too many and a repeated step each
// fail. As in the option table, an empty error fragment matches any message.
TEST_P(RunnerSteps, EachSessionRunsItsOwnStepsInTheFixedOrder) {
    const StepsCase& c = GetParam();
    runner::Options options;
    options.account = c.account;
    options.steps = c.asked;
    std::vector<std::string> run;
    std::string error;
    EXPECT_EQ(runner::SessionSteps(options, &run, &error), c.error.empty()) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(run, c.run);
}

// Asking for nothing gives the full session of that player: two steps for the new one, fourteen
// for the returning one. Asking for mail, battle, mail gives battle, mail, so the order typed does
// not count and a repeated name runs once. One step of the other session refuses the whole list:
// battle with mail leaves nothing to run for the new player.
INSTANTIATE_TEST_SUITE_P(
    Table, RunnerSteps,
    ::testing::Values(
        StepsCase{"", {}, {"tutorial", "battle"}, ""},
        StepsCase{"veteran",
                  {},
                  {"battle", "menu", "hud", "world-map", "raid", "heroes", "weapons", "shop",
                   "quests", "mine", "mail", "settings", "rebirth", "artifacts"},
                  ""},
        StepsCase{"", {"battle", "tutorial"}, {"tutorial", "battle"}, ""},
        StepsCase{"veteran", {"mail", "battle", "mail"}, {"battle", "mail"}, ""},
        StepsCase{"", {"battle", "mail"}, {}, "\"mail\" is not one of the new player's"},
        StepsCase{"veteran", {"tutorial"}, {}, "returning player's"}));

// The number after `label` in the last line that has it ("kills 53" -> 53).
long long LastNumberAfter(const std::string& out, const std::string& label) {
    // Searching from the end picks the latest report when a session prints the same label several
    // times. The result is -1 when the label is missing, which keeps that case apart from a
    // printed 0.
    const size_t at = out.rfind(label);
    if (at == std::string::npos) {
        return -1;
    }
    // The conversion stops at the first character that is not a digit, so "1001, tap damage" gives
    // 1001. A label followed by no number gives 0.
    return std::atoll(out.c_str() + at + label.size());
}

// The text from `at` to the end of its line.
std::string LineFrom(const std::string& out, size_t at) {
    // On a last line without a line break the search gives npos, the length becomes very large and
    // substr cuts it to what is left. The start must lie inside the text, because substr throws
    // beyond its end; callers check their search result first.
    return out.substr(at, out.find('\n', at) - at);
}

// Runs the real runner against the fixture's server and judges it by its exit code, its printed
// log and the server's own request log. The server and the data folders outlive a single run, so a
// test can start a second session and see what the first one left behind.
class RunnerSession : public downloadtest::DownloadTest {
protected:
    // Extra arguments are appended after the standard ones. Callers use this to give --data a
    // second time and so move a session to a folder of its own.
    int Run(std::string* out, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--server", server_->BaseUrl(), "--data",
                                         folder_ / "client", "--fast"};
        args.insert(args.end(), extra.begin(), extra.end());
        runner::Options options;
        std::string error;
        // An EXPECT and not an ASSERT, because a fatal check can be used only in functions that
        // return void. A command line that fails to parse is reported here, and the run still goes
        // on with whatever was read.
        EXPECT_TRUE(runner::ParseOptions(args, &options, &error)) << error;
        std::ostringstream text;
        int code = runner::RunSession(options, text);
        *out = text.str();
        // The session tore the app down; the next one starts cold.
        eng::Director::Instance().reset();
        return code;
    }
    static bool Has(const std::string& out, const std::string& fragment) {
        return out.find(fragment) != std::string::npos;
    }
    // Every fragment is in the lines; the failure names each one missing.
    static ::testing::AssertionResult HasLines(const std::string& out,
                                               const std::vector<std::string>& fragments) {
        // Missing fragments are gathered before failing, so one run shows the full list. Each
        // fragment is searched from the start of the text, which means that neither order nor
        // repetition is checked here; tests that care compare positions or use Count.
        std::string missing;
        for (const std::string& fragment : fragments) {
            if (!Has(out, fragment)) {
                missing += "missing \"" + fragment + "\"\n";
            }
        }
        if (missing.empty()) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << missing << "in:\n" << out;
    }
    static int Count(const std::string& out, const std::string& fragment) {
        int n = 0;
        // The search moves on by the length of the fragment, so overlapping matches count once.
        // The fragment must not be empty, or the position would stay where it is and the loop
        // would not end.
        for (size_t at = out.find(fragment); at != std::string::npos;
             at = out.find(fragment, at + fragment.size())) {
            ++n;
        }
        return n;
    }
    // Makes the server answer one action wrongly for a number of requests. A count of 2 spoils two
    // answers and lets the third through, while -1 keeps the fault on for the whole session. The
    // result code matters for Result faults; the checksum fault leaves it at 0.
    void AddActionFault(bwserver::FaultKind kind, int action, int count, int code = 0) {
        bwserver::Fault fault;
        fault.kind = kind;
        fault.action = action;
        fault.result_code = code;
        fault.count = count;
        server_->AddFault(fault);
    }
};

TEST_F(RunnerSession, AColdStartDownloadsSignsInAsGuestAndReachesPlay) {
    std::string out;
    // Zero game seconds keep the session to the way into play. The check is fatal because the log
    // comparisons below would only repeat the failure if play was not reached.
    ASSERT_EQ(Run(&out, {"--play-seconds", "0"}), runner::kReachedPlay) << out;
    EXPECT_TRUE(HasLines(out, {"scene: logo",
                               "scene: title",
                               "title: step 0 (version check and downloads)",
                               "request  Version_Check",
                               "download ShareData.json -> HTTP 200",
                               "ShareData.json: SHA-1 matches, saved",
                               "download res_1_base.zip",
                               "res_2_img_pack.zip: SHA-1 matches",
                               "title: step 12 (terms agreement)",
                               "player: ticks CheckBox_1",
                               "player: accepts the terms",
                               "player: plays as guest",
                               "request  Login",
                               "result 0",
                               "request  Get_Userdata",
                               "request  Get_Eventdata",
                               "platform: LoadNoticePopup",
                               "platform: RestoreInappItems",
                               "the title entered play (prologue)",
                               "player: uuid 100001, stage 1",
                               "3 heroes owned",
                               "session ended: play reached"}));
    // No secret reaches the session log.
    EXPECT_FALSE(Has(out, platform_.DeviceId())) << out;
}

TEST_F(RunnerSession, ASecondStartKeepsTheDataAndThePlayer) {
    std::string first, second;
    ASSERT_EQ(Run(&first, {"--play-seconds", "0"}), runner::kReachedPlay) << first;
    ASSERT_EQ(Run(&second, {"--play-seconds", "0"}), runner::kReachedPlay) << second;
    // The space after the word matters. The title's own line "version check and downloads" is
    // printed on this start too, and without the space it would count as a download.
    EXPECT_FALSE(Has(second, "download ")) << second;
    EXPECT_FALSE(Has(second, "player: ticks")) << second;
    EXPECT_TRUE(Has(second, "title: step 14 (guest check)\n")) << second;
    EXPECT_FALSE(Has(second, "plays as guest")) << second;
    // The same number as on a first start: the player came back to the stored account and did not
    // get a new one.
    EXPECT_TRUE(Has(second, "player: uuid 100001")) << second;
}

TEST_F(RunnerSession, APlatformAccountWithAPurchaseToRestoreSignsInSilentlyAndConfirms) {
    std::string out;
    ASSERT_EQ(
        Run(&out, {"--account", "acct-1", "--restore", "p1:receipt-77x:s1", "--play-seconds", "0"}),
        runner::kReachedPlay)
        << out;
    // A platform account goes through step 7 and not through the guest choice. The purchase given
    // on the command line is sent to the server during sign-in, and its notice has to be confirmed
    // before play.
    EXPECT_TRUE(HasLines(
        out, {"title: step 7 (platform sign-in check)", "request  Restore_InappBuy",
              "popup: " /* the restore notice */, "player: confirms", "the title entered play"}));
    EXPECT_FALSE(Has(out, "plays as guest")) << out;
    // Both the account name and the receipt were typed on the command line, so this checks that
    // the runner does not echo them into its log.
    EXPECT_FALSE(Has(out, "acct-1")) << out;
    EXPECT_FALSE(Has(out, "receipt-77x")) << out;
}

// The network-error popup is answered with OK, as a player would retry.
TEST_F(RunnerSession, ANetworkErrorPopupIsRetriedAndPlayIsReached) {
    // Two sign-ins are answered with result 24 and the third goes through, which is why the checks
    // below expect two retries, no third one, and three sign-in requests at the server.
    AddActionFault(bwserver::FaultKind::Result, 4 /* "Login" */, 2, 24);
    std::string out;
    ASSERT_EQ(Run(&out, {"--play-seconds", "0"}), runner::kReachedPlay) << out;
    EXPECT_TRUE(Has(out, "popup: Could not reach the server")) << out;
    EXPECT_TRUE(Has(out, "player: retries (1)\n")) << out;
    EXPECT_TRUE(Has(out, "player: retries (2)\n")) << out;
    EXPECT_FALSE(Has(out, "player: retries (3)")) << out;
    EXPECT_EQ(ServerLogCount("POST Login(4) "), 3);
    EXPECT_TRUE(Has(out, "3 heroes owned")) << out;
}

// A version check that names a wrong digest once: three failed downloads,
// one retry, and the fresh check goes through.
TEST_F(RunnerSession, AWrongDigestOnceCostsOneRetry) {
    AddActionFault(bwserver::FaultKind::WrongChecksum, 1, 1);
    std::string out;
    ASSERT_EQ(Run(&out, {"--play-seconds", "0"}), runner::kReachedPlay) << out;
    // The client fetches the file three times against the wrong digest and discards each copy. One
    // retry by the player asks for a new version check with the right digest, and the fourth fetch
    // is kept. Three and one make the four requests counted at the server.
    EXPECT_EQ(Count(out, "ShareData.json: SHA-1 does NOT match, discarded"), 3) << out;
    EXPECT_EQ(Count(out, "player: retries ("), 1) << out;
    EXPECT_EQ(ServerLogCount("GET ShareData.json"), 4);
}

// A server that keeps failing: five retries, then the session ends.
TEST_F(RunnerSession, AtMostFiveRetriesThenTheSessionFails) {
    // With -1 the fault does not run out, so what ends the session is the runner's own limit on
    // retries.
    AddActionFault(bwserver::FaultKind::Result, 4 /* "Login" */, -1, 24);
    std::string out;
    EXPECT_EQ(Run(&out), runner::kFailed) << out;
    EXPECT_TRUE(Has(out, "player: retries (5)\n")) << out;
    EXPECT_FALSE(Has(out, "player: retries (6)")) << out;
    EXPECT_TRUE(Has(out, "player: gives up after 5 retries")) << out;
    // The first attempt and five retries make six sign-ins.
    EXPECT_EQ(ServerLogCount("POST Login(4) "), 6);
    EXPECT_TRUE(Has(out, "session ended: play NOT reached")) << out;
}

TEST_F(RunnerSession, ABlockedAccountStopsTheSessionAtItsPopup) {
    bwserver::Fault fault;
    fault.kind = bwserver::FaultKind::Result;
    fault.action = 4;  // "Login"
    // Result 1 stands for the blocked account here, where the tests above use 24 for a network
    // error. The fault stays on for the whole session, so asking again could not get the player
    // in.
    fault.result_code = 1;
    fault.count = -1;
    server_->AddFault(fault);
    std::string out;
    EXPECT_EQ(Run(&out), runner::kFailed) << out;
    EXPECT_TRUE(Has(out, "popup: ")) << out;
    EXPECT_TRUE(Has(out, "session ended: play NOT reached")) << out;
}

TEST_F(RunnerSession, TheTimeOutEndsTheSessionAsAFailure) {
    std::string out;
    // The smallest allowed time-out is anything above 0, as the parser refuses 0 itself. The
    // message prints whole seconds, so this limit of a thousandth shows up as "0 s".
    EXPECT_EQ(Run(&out, {"--timeout", "0.001"}), runner::kFailed) << out;
    EXPECT_TRUE(Has(out, "gave up after 0 s without reaching play")) << out;
    EXPECT_TRUE(Has(out, "session ended: play NOT reached")) << out;
}

TEST_F(RunnerSession, AStepOfTheOtherSessionIsABadCommandLine) {
    std::string out;
    // The parser accepts the name, since mail is a real step, and Run relies on that. The refusal
    // comes later, when the session matches its steps to the player: without an account it is the
    // new player's. It comes before the app starts, so no logo scene is logged.
    EXPECT_EQ(Run(&out, {"--steps", "mail"}), runner::kBadUsage) << out;
    EXPECT_TRUE(Has(out, "\"mail\" is not one of the new player's session")) << out;
    EXPECT_FALSE(Has(out, "scene: logo")) << out;
}

// The play-through's set-up: the server on the pinned clock with the veteran's
// account installed, as scripts/play.sh starts it.
class PlayThrough : public RunnerSession {
protected:
    static constexpr const char* kSalt = "brackwtr";  // the fixture server's
    static constexpr const char* kInstant = "2026-06-01T02:00:00Z";

    void SetUp() override {
        // The base class brings up a server without a pinned clock. It is stopped and replaced by
        // one that has the clock, the salt and the veteran's seed.
        RunnerSession::SetUp();
        StopServer();
        // Taken before Clock() is first used, since that string is built from it. Game time is
        // 02:00 UTC at this moment and runs on from there, whatever the real date is.
        wall_ = static_cast<long long>(std::time(nullptr));
        std::string error;
        // The server parses the very text that the sessions pass as --clock, so both sides map
        // wall time to game time in the same way.
        ASSERT_TRUE(bwserver::ParsePinnedClock(Clock(), &pinned_, &error)) << error;
        // A fatal check inside a helper leaves only that helper. This wrapper makes SetUp stop as
        // well when the server did not start.
        ASSERT_NO_FATAL_FAILURE(StartServerAt(pinned_));
        // The client hashes its marked requests with the same salt the server was given; with
        // different salts the server could not match the hashes.
        ASSERT_TRUE(Config::SetRequestHashSalt(kSalt));
    }

    // The server on that pinned clock, over the accounts folder, with the
    // veteran's seed.
    void StartServerAt(const bwserver::PinnedClock& clock) {
        bwserver::ServerOptions options;
        // The accounts folder is the same on each call, so a server started later in a test finds
        // the accounts that an earlier one stored. The seed for the name "veteran" gives that
        // sign-in its advanced account, while other names get none from this table.
        options.data_dir = folder_ / "accounts";
        options.seed_dir = seed_;
        options.salt = kSalt;
        options.pinned_clock = clock;
        options.account_seeds = {
            {"veteran", std::string(BW_SOURCE_DIR) + "/server/seed/veteran_account.json"}};
        server_ = std::make_unique<bwserver::GameServer>(options);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        // Done on each start, so that the client talks to the server just made and not to the one
        // before it.
        Config::SetServerAddress(server_->BaseUrl());
    }

    // Gives the form the option expects, for example "2026-06-01T02:00:00Z@1780000000" when the
    // test began at that wall time.
    std::string Clock() const { return std::string(kInstant) + "@" + std::to_string(wall_); }

    int RunNewPlayer(std::string* out, std::vector<std::string> extra = {}) {
        // Naming no account is what makes this the new player's session, which limits the steps it
        // may be asked for.
        std::vector<std::string> args = {"--clock", Clock()};
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(out, args);
    }
    int RunVeteran(std::string* out, std::vector<std::string> extra = {}) {
        // The veteran gets a data folder apart from the new player's, so a test can run both
        // sessions without one reading the other's files. The account name makes it a returning
        // player's session.
        std::vector<std::string> args = {"--data",  folder_ / "veteran", "--account",
                                         "veteran", "--clock",           Clock()};
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(out, args);
    }
    // The veteran's session playing only those steps for that many game
    // seconds of battle.
    int RunVeteranSteps(std::string* out, const std::string& steps,
                        const std::string& playSeconds = "2") {
        return RunVeteran(out, {"--steps", steps, "--play-seconds", playSeconds});
    }
    // The server's stored account of the session's player (its "player:
    // uuid" line), parsed, with its "user" object.
    ::testing::AssertionResult ServerAccount(const std::string& out, rapidjson::Document* account,
                                             std::string* json) {
        // The player's number is read from the session's own log, so tests need not know it. A log
        // without that line gives -1, and the lookup is then made for an account of that number.
        const long long uuid = LastNumberAfter(out, "player: uuid ");
        if (!server_->ReadAccount(uuid, json)) {
            return ::testing::AssertionFailure() << "the server has no account " << uuid;
        }
        // The raw text is handed back as well, so that later checks can print it. Parsing into a
        // document already in use replaces its content, and values taken from it before must not
        // be used afterwards.
        account->Parse(json->c_str());
        if (!account->IsObject() || !account->HasMember("user") || !(*account)["user"].IsObject()) {
            return ::testing::AssertionFailure() << "no user object in " << *json;
        }
        return ::testing::AssertionSuccess();
    }

    long long wall_ = 0;
    bwserver::PinnedClock pinned_;
};

// Whichever of the returning player's steps is not built yet.
TEST_F(PlayThrough, AStepNotBuiltIsSkippedWithALine) {
    // The name is looked up and not written down, so the test keeps working as steps are added. It
    // takes the first returning step for which no step object can be made, and skips itself when
    // there is none.
    std::string name;
    for (const runner::StepName& step : runner::kStepOrder) {
        if (name.empty() && step.returning && runner::MakeStep(step.name) == nullptr) {
            name = step.name;
        }
    }
    if (name.empty()) {
        GTEST_SKIP() << "every step is built";
    }
    std::string out;
    // A step that is not built does not count as a failure: the session still returns the code for
    // play reached and reports its steps as done.
    ASSERT_EQ(RunVeteranSteps(&out, name, "1"), runner::kReachedPlay) << out;
    EXPECT_TRUE(Has(out, "returning player, steps: " + name + ", 1 game seconds of battle")) << out;
    EXPECT_TRUE(Has(out, "step " + name + ": not built yet, skipped")) << out;
    EXPECT_TRUE(Has(out, "session ended: play reached, every step done")) << out;
}

TEST_F(PlayThrough, BothSessionsPlayOnThePinnedClockAndTheVeteranIsTheSeedFilesAccount) {
    std::string fresh, veteran;
    ASSERT_EQ(RunNewPlayer(&fresh, {"--play-seconds", "0"}), runner::kReachedPlay) << fresh;
    // Run without extra arguments, so this session plays the returning player's full list of steps
    // and its default length of battle.
    ASSERT_EQ(RunVeteran(&veteran), runner::kReachedPlay) << veteran;
    // 02:00 UTC is 10:00 in the server's zone; the wall clock has run on a
    // few seconds since.
    for (const std::string* out : {&fresh, &veteran}) {
        EXPECT_TRUE(Has(
            *out, "game clock pinned: 2026-06-01T02:00:00Z at wall time " + std::to_string(wall_)))
            << *out;
        // The fragment ends at the minute, because the seconds depend on how long the start took.
        EXPECT_TRUE(Has(*out, "game clock 2026-06-01 10:00:")) << *out;
    }
    EXPECT_TRUE(Has(fresh, "the title entered play (prologue)")) << fresh;
    EXPECT_TRUE(Has(fresh, "tutorial 0")) << fresh;
    // The veteran: signed in, straight into the battle, with the seed's
    // account.
    EXPECT_TRUE(HasLines(
        veteran,
        {"returning player, steps: battle, menu,", "30 game seconds of battle",
         "the title entered play (battle)", "stage 300, money ", "tutorial 100", "4 heroes owned",
         "battle: in the battle at stage 300 (top stage 300)", "step menu: done", "step hud: done",
         "session ended: play reached, every step done"}));
    EXPECT_FALSE(Has(veteran, "scene: prologue")) << veteran;
    EXPECT_FALSE(Has(veteran, "plays as guest")) << veteran;
}

TEST_F(PlayThrough, TheVeteranWinsWorldStageOneOneAndIsBackInTheBattle) {
    std::string out;
    ASSERT_EQ(RunVeteranSteps(&out, "battle,world-map"), runner::kReachedPlay) << out;
    // Fragments stop short of values such as stars, gold and reward, which the test leaves open.
    // It checks that the stage is started, won, sent to the server and left again.
    EXPECT_TRUE(HasLines(
        out, {"world-map: starting 1-1 ", "Start_World", "world-map: in the stage",
              "world-map: 1-1 won with ", " of 3, gold ", "request  World_Clear (hashed, ",
              "world-map: reward: ", "player: taps Btn_Retry", "world-map: back in the battle",
              "step world-map: done", "session ended: play reached, every step done"}));
    // These words belong to the toast the game shows when a layout lacks a widget it looks up. A
    // session can still reach play with such a toast in its log, so the tests look for it
    // separately.
    EXPECT_FALSE(Has(out, "Child Not Found")) << out;
}

TEST_F(PlayThrough, TheVeteranSlidesTheMenuAndCancelsTheExitDialog) {
    std::string out;
    ASSERT_EQ(RunVeteranSteps(&out, "battle,menu"), runner::kReachedPlay) << out;
    // Covers both ways of the menu and one use of the back key. The two positions show that the
    // panel really moved, and the HUD state is the reverse of the menu's: off while it is open, on
    // once it is shut.
    EXPECT_TRUE(
        HasLines(out, {"player: taps CheckBox_Slide_Menu", "menu: slid open to x 130, the HUD off",
                       "menu: slid shut to x -78, the HUD on", "player: presses the back key",
                       "menu: exit dialog \"Leave the game?\"", "player: taps Btn_Cancel",
                       "menu: the exit dialog closed, the battle goes on", "step menu: done",
                       "session ended: play reached, every step done"}));
    // The slide button is tapped twice, once each way.
    EXPECT_EQ(Count(out, "player: taps CheckBox_Slide_Menu"), 2) << out;
}

// The line of the first request with that tag, from "request" to its end.
std::string RequestLine(const std::string& out, const std::string& tag) {
    // The bracket after the tag keeps longer names apart: asking for Get_Ranking must not find
    // Get_Ranking_Medal. Without a match the result is empty, so a following check for "result 0"
    // fails and does not pass by accident.
    const size_t at = out.find("request  " + tag + " (");
    return at == std::string::npos ? std::string() : LineFrom(out, at);
}

TEST_F(PlayThrough, TheVeteranRaisesTheHudsThreeUpgradesAndFiresASkill) {
    std::string out;
    ASSERT_EQ(RunVeteranSteps(&out, "battle,menu,hud"), runner::kReachedPlay) << out;
    EXPECT_TRUE(HasLines(out, {
                                  "player: taps Btn_Touch_Damage_Upgrade",
                                  "hud: tap damage level 1001, tap damage ",
                                  "player: opens the mastery ",
                                  "player: taps the mastery's +1",
                                  "hud: mastery ",
                                  "player: taps Btn_Capa_Upgrade",
                                  "player: taps the storage popup's upgrade",
                                  "hud: gold storage level 151, capacity ",
                                  "player: taps the ready skill of ",
                                  "hud: fired the skill of ",
                                  "hud: the server has every upgrade and the skill",
                                  "step hud: done",
                                  "session ended: play reached, every step done",
                              }));
    // Each upgrade once, each popup left by its exit.
    EXPECT_EQ(Count(out, "player: taps Btn_Touch_Damage_Upgrade"), 1) << out;
    // One exit closes the mastery popup and the other the storage popup.
    EXPECT_EQ(Count(out, "player: taps Btn_Exit"), 2) << out;
    // The step runs after the menu's.
    EXPECT_LT(out.find("step menu: done"), out.find("player: taps Btn_Touch_Damage_Upgrade"));
    // The server took each of the four actions.
    for (const char* tag :
         {"Upgrade_Touch_Lv", "Upgrade_Mastery_Lv", "Upgrade_Money_Lv", "Skill_Use"}) {
        // The answer is looked for in the request's own line, since a "result 0" elsewhere in the
        // log would say nothing about this action.
        const std::string line = RequestLine(out, tag);
        EXPECT_NE(line.find("result 0"), std::string::npos) << tag << ": " << line << "\n" << out;
    }
    EXPECT_FALSE(Has(out, "Child Not Found")) << out;
}

TEST_F(PlayThrough, AFinishedTutorialGoesStraightToTheBattle) {
    std::string account = SeedFile("new_account.json");
    const std::string from = "\"tutorial_progress\": 0";
    // The edit works on plain text, so the seed has to spell the field exactly like this, with the
    // space. The check comes first because replacing at a position that was not found would throw.
    ASSERT_NE(account.find(from), std::string::npos);
    account.replace(account.find(from), from.size(), "\"tutorial_progress\": 100");
    downloadtest::Put(seed_ + "/new_account.json", account);
    std::string error;
    // The server is already running with the seed it read at its start. The edited file counts
    // once it is reloaded, and that has to happen before the new player signs in.
    ASSERT_TRUE(server_->ReloadSeed(&error)) << error;

    std::string out;
    ASSERT_EQ(RunNewPlayer(&out, {"--play-seconds", "5"}), runner::kReachedPlay) << out;
    EXPECT_TRUE(Has(out, "the title entered play (battle)")) << out;
    EXPECT_TRUE(Has(out, "tutorial 100")) << out;
    EXPECT_TRUE(Has(out, "battle: in the battle at stage 1")) << out;
    EXPECT_FALSE(Has(out, "scene: prologue")) << out;
    EXPECT_FALSE(Has(out, "watching the prologue")) << out;
}

// A stage clear that opens a battle slot mails its hero and shows the notice;
// the player follows its one button to the mailbox, leaves it by its exit and
// plays on.
TEST_F(PlayThrough, ANewSlotsHeroNoticeIsFollowedToTheMailboxAndTheBattleGoesOn) {
    std::string account = SeedFile("new_account.json");
    // The opening quote in each pattern matters: it keeps "stage_lv" from matching inside
    // "max_stage_lv". The stage fields move to 9 together, so the account agrees with itself and
    // the next clear is the one that opens a slot.
    for (const auto& edit : std::vector<std::pair<std::string, std::string>>{
             {"\"tutorial_progress\": 0", "\"tutorial_progress\": 100"},
             {"\"stage_lv\": 1", "\"stage_lv\": 9"},
             {"\"max_stage_lv\": 1", "\"max_stage_lv\": 9"},
             {"\"progress_stage\": 1", "\"progress_stage\": 9"}}) {
        ASSERT_NE(account.find(edit.first), std::string::npos) << edit.first;
        account.replace(account.find(edit.first), edit.first.size(), edit.second);
    }
    downloadtest::Put(seed_ + "/new_account.json", account);
    std::string error;
    ASSERT_TRUE(server_->ReloadSeed(&error)) << error;

    std::string out;
    // The battle has to last long enough for stage 9 to be cleared and for the notice and the
    // mailbox to be answered, hence 120 game seconds where other tests need 5 or fewer.
    ASSERT_EQ(RunNewPlayer(&out, {"--play-seconds", "120"}), runner::kReachedPlay) << out;
    EXPECT_TRUE(HasLines(out, {"battle: in the battle at stage 9", "popup: Popup_HeroReward",
                               "player: confirms with Btn_GoPost", "popup: Menu_Post",
                               "player: confirms with Btn_Exit", "step battle: done"}));
    // The summary closes the battle step. Leaving the mailbox before it shows that the battle went
    // on after the detour and was not cut short by it.
    EXPECT_LT(out.find("player: confirms with Btn_Exit"), out.find("battle: summary at ")) << out;
    EXPECT_FALSE(Has(out, "a popup nobody expects")) << out;
    EXPECT_FALSE(Has(out, "Child Not Found")) << out;
}

TEST_F(PlayThrough, AColdStartWatchesTheProloguePlaysTheTutorialAndThreeMinutesOfBattle) {
    std::string out;
    // No steps and no length are given, so this is the new player's whole default session: the
    // prologue, the tutorial and 180 game seconds of battle.
    ASSERT_EQ(RunNewPlayer(&out), runner::kReachedPlay) << out;
    EXPECT_TRUE(HasLines(
        out, {"new player, steps: tutorial, battle, 180 game seconds of battle, time-out 420 s",
              "the title entered play (prologue)", "tutorial: watching the prologue",
              "scene: battle", "tutorial: step 0, type 2, kind 1",
              "tutorial: step 19, type 3, kind 0", "step tutorial: done",
              // The tutorial beat the boss of stage 5; the battle starts there.
              "battle: in the battle at stage 5 (top stage 6), gold ", "player: turns auto-move on",
              "battle: boss fight at stage 5", "battle: tally at 10 s: kills ",
              "battle: stage 6 cleared, top stage 7", "battle: summary at ", "step battle: done",
              "session ended: play reached, every step done"}));
    // The battle's server actions, the hashed ones marked, each answered 0.
    for (const char* request : {"request  Update_User (hashed, ", "request  Stage_Clear (hashed, ",
                                "request  Change_Cur_Stage ("}) {
        const size_t at = out.find(request);
        ASSERT_NE(at, std::string::npos) << request << " missing in:\n" << out;
        const std::string line = LineFrom(out, at);
        // The comma belongs to the fragment, so that the whole number is compared and not just its
        // first digit.
        EXPECT_NE(line.find("HTTP 200, result 0,"), std::string::npos) << line;
    }
    EXPECT_FALSE(Has(out, "toast: ")) << out;
    // The tutorial's notice is confirmed before the taps, and the tutorial
    // ends before the battle's stretch; every other popup is one the steps
    // answer.
    const size_t notice = out.find(
        "tutorial: dialog \"Welcome! Tap the monster to attack it and follow the guide.\"");
    ASSERT_NE(notice, std::string::npos) << out;
    // Searched from the notice onwards, so a confirmation that happened earlier for another popup
    // does not count for this one.
    EXPECT_NE(out.find("player: confirms with Btn_Ok", notice), std::string::npos) << out;
    EXPECT_LT(notice, out.find("player: taps Touchable_TouchLevelUP")) << out;
    EXPECT_LT(out.find("step tutorial: done"), out.find("battle: in the battle")) << out;
    EXPECT_FALSE(Has(out, "a popup nobody expects")) << out;
    // The popups the battle opens by itself: the tutorial's notice, each
    // goblin's reward (closed once its panel shows) and the fairy's gift.
    for (size_t at = out.find("popup: "); at != std::string::npos;
         at = out.find("popup: ", at + 1)) {
        // Cuts the layout name out of the line: 7 is the length of "popup: ". With "popup:
        // Menu_Post" at 100 the line break is at 116, and 116 - 100 - 7 leaves the 9 letters of
        // the name.
        const std::string layout = out.substr(at + 7, out.find('\n', at) - at - 7);
        EXPECT_TRUE(layout == "Common_Popup" || layout == "Popup_Goblin_Reward" ||
                    layout == "Popup_Fairy_AD" || layout == "PopupEventPurchase" ||
                    layout == "Popup_HeroReward" || layout == "Menu_Post")
            << layout;
    }
    // Whether a goblin's reward comes up is left open, so its confirmation is required only in a
    // session that shows one.
    if (Has(out, "popup: Popup_Goblin_Reward")) {
        EXPECT_TRUE(Has(out, "player: confirms with Btn_Confirm")) << out;
    }
    // A missing label gives -1, so this check and the next also fail when the tally is not
    // printed.
    EXPECT_GT(LastNumberAfter(out, "kills "), 0) << out;
    EXPECT_GT(LastNumberAfter(out, "coins "), 0) << out;
    // The swipe over the landing band picks coins up before they collect
    // themselves.
    const size_t summary = out.rfind("battle: summary at ");
    ASSERT_NE(summary, std::string::npos) << out;
    const size_t swiped = out.find(" swiped)", summary);
    ASSERT_NE(swiped, std::string::npos) << out;
    // The summary must have a swiped count, as checked just above, and that count must not be 0.
    // Both searches start at the last summary, so interim tallies play no part.
    EXPECT_EQ(out.find(" (0 swiped)", summary), std::string::npos) << out;
    // Gold rises from the 500 of a new account.
    EXPECT_EQ(out.find("gold 500\n", summary), std::string::npos) << out;

    // The server holds the stage the client reached.
    const long long top = LastNumberAfter(out, "(top stage ");
    // The battle begins with top stage 6, so 8 means that the player cleared at least stages 6 and
    // 7 in it.
    EXPECT_GE(top, 8) << out;
    std::string json;
    rapidjson::Document account;
    ASSERT_TRUE(ServerAccount(out, &account, &json));
    // Checked first because reading a member that is not there would trip an assertion in the JSON
    // library and not just fail this test.
    ASSERT_TRUE(account["user"].HasMember("stage_lv")) << json;
    EXPECT_EQ(account["user"]["stage_lv"].GetInt(), top) << json;
}

TEST_F(PlayThrough, TheVeteranIsRebornForThePreviewAndBuysAnArtifactWithTheStones) {
    std::string out;
    ASSERT_EQ(RunVeteranSteps(&out, "battle,rebirth,artifacts"), runner::kReachedPlay) << out;
    EXPECT_TRUE(
        HasLines(out, {"rebirth: preview ", "popup: RebirthConfirm", "request  Rebirth (",
                       "step rebirth: done", "artifacts: got ", "player: taps Btn_Exit",
                       "step artifacts: done", "session ended: play reached, every step done"}));
    // the stones the server added are the preview the popup showed
    const long long preview = LastNumberAfter(out, "rebirth: preview ");
    // The stones have to pay for the artifact bought in the next step, so the rebirth is worth
    // testing here only if it brings more than that price of 20.
    EXPECT_GT(preview, 20) << "over the first box's price:\n" << out;
    // The popup's promise is compared with what the server gave. If the server's line were missing
    // this would be -1 against a preview above 20, and the check would fail.
    EXPECT_EQ(LastNumberAfter(out, "(the server added "), preview) << out;
    EXPECT_TRUE(Has(out, ", 1 owned, stones ")) << out;
    EXPECT_FALSE(Has(out, "toast: ")) << out;
}

TEST_F(PlayThrough, ANewAccountIsToldRebirthAndArtifactsAreNotYetOpen) {
    std::string out;
    // Rebirth and artifacts are steps of the returning player, so the session needs an account
    // name or the runner would refuse them. This name has no seed of its own in the server's
    // table, unlike "veteran", so the player behind it starts without the veteran's progress.
    ASSERT_EQ(Run(&out, {"--data", folder_ / "fresh", "--account", "fresh-player", "--clock",
                         Clock(), "--steps", "rebirth,artifacts", "--play-seconds", "1"}),
              runner::kReachedPlay)
        << out;
    EXPECT_TRUE(Has(out, "rebirth: not yet (RebirthCommonPopup)")) << out;
    EXPECT_TRUE(Has(out, "artifacts: not yet (ActifactCommonPopup)")) << out;
    // One refusal for each of the two steps, and no third.
    EXPECT_EQ(Count(out, "not yet ("), 2) << out;
}

TEST_F(PlayThrough, TheVeteranCatchesTheFairyAndTurnsAutoMoveOnAgainAfterABossTimeout) {
    std::string out;
    // The length is chosen for the fairy: 300 game seconds take in the whole window for the first
    // one, while a second could come at 180 + 120 = 300 at the earliest, just as the battle ends.
    // A longer battle would break the count of one below.
    ASSERT_EQ(RunVeteranSteps(&out, "battle", "300"), runner::kReachedPlay) << out;
    EXPECT_TRUE(HasLines(
        out, {"returning player, steps: battle, 300 game seconds of battle, time-out 420 s",
              "popup: Popup_User_Connect", "player: confirms with Btn_Ok",
              "player: turns auto-move on", "battle: boss fight at stage 300, hit points ",
              "battle: the boss of stage 300 timed out, back to stage 299, auto-move on again",
              "player: taps the fairy", " 1 fairies, ",
              "session ended: play reached, every step done"}));
    EXPECT_FALSE(Has(out, "toast: ")) << out;
    // The first fairy comes within 180 to 299 s, the next 120 s or more later.
    EXPECT_EQ(Count(out, "player: taps the fairy"), 1) << out;
}

TEST_F(PlayThrough, ABackgroundWithoutItsAmbientPlaceInTheDataFolderFailsTheSession) {
    std::string layout =
        iotest::ReadFile(std::string(BW_SOURCE_DIR) + "/assets/Background/Bg_Reeds.json");
    const std::string from = "\"Pos_Ambient1\"";
    ASSERT_NE(layout.find(from), std::string::npos);
    // Only the widget's name changes, so the file is still a valid layout and the failure comes
    // from the lookup, not from reading it.
    layout.replace(layout.find(from), from.size(), "\"Pos_Elsewhere\"");
    // The copy goes into the data folder of the new player's session, where the game takes it in
    // place of the layout in the assets. The source file itself is left as it is.
    downloadtest::Put(folder_ / "client/Background/Bg_Reeds.json", layout);

    std::string out;
    EXPECT_EQ(RunNewPlayer(&out), runner::kFailed) << out;
    // The toast names the layout first and then the widget that was looked for, under its old
    // name.
    EXPECT_TRUE(Has(out, "toast: UI -- Child Not Found( Bg_Reeds-Pos_Ambient1 )")) << out;
    EXPECT_TRUE(Has(out, "a layout lacks a widget the game looks for")) << out;
    // The tutorial's step is the first on the battle screen.
    EXPECT_TRUE(Has(out, "session ended: FAILED in step tutorial")) << out;
}

TEST_F(PlayThrough, TheRaidStepFightsARaidFromTheLobbyAndRanksIt) {
    std::string out;
    ASSERT_EQ(RunVeteranSteps(&out, "battle,raid"), runner::kReachedPlay) << out;
    // One way through the raid from start to end: the menu, the lobby, a nickname, a party of one,
    // the fight with its shields, the result with its ranking, and the lobby again. The last part
    // matters most, as there today's record has to show the fight just made.
    EXPECT_TRUE(HasLines(out, {
                                  "player: taps CheckBox_Worldmap",
                                  "player: taps Btn_BossRaid",
                                  "raid: lobby open, boss 1, ",
                                  "player: taps Btn_MyNickName",
                                  "player: taps TextField_24 and types \"Brack\"",
                                  "request  Change_NickName (",
                                  "raid: nickname now \"Brack\"",
                                  "raid: party selection with ",
                                  "player: taps Frame_Hero_1",
                                  "raid: party of 1, free tries used 0",
                                  "player: taps Btn_StartBattle",
                                  "request  Start_Worldboss (",
                                  "raid: boss 1 (weak point 1), 1 heroes, 60 taps break a shield",
                                  "raid: shield 1 up",
                                  "raid: shield 1 ",
                                  "raid: shield 3 ",
                                  "request  Worldboss_Result (hashed",
                                  "raid: total ",
                                  "raid: ranking 1, today's damage ",
                                  "player: taps Btn_GotoLobby",
                                  "raid: back in the battle",
                                  "raid: the lobby shows again, on tab 0",
                                  "raid: today's record ",
                                  " 1 tries, place 1",
                                  "raid: today's row 1 \"Brack\", damage ",
                                  "step raid: done",
                                  "session ended: play reached, every step done",
                              }));
    // The three raid answers, in the order they were sent, each with result 0.
    size_t result = out.find("Worldboss_Result (hashed");
    // Both ranking searches start at the result's line, so requests of the same names sent earlier
    // do not count. If the result itself is missing they find nothing either, and the checks below
    // stop the test before a position is used.
    size_t ranker = out.find("request  Get_Ranker (", result);
    size_t ranking = out.find("request  Get_Ranking (", result);
    ASSERT_NE(result, std::string::npos);
    ASSERT_NE(ranker, std::string::npos);
    ASSERT_NE(ranking, std::string::npos);
    EXPECT_LT(result, ranker);
    EXPECT_LT(ranker, ranking);
    for (size_t at : {result, ranker, ranking}) {
        std::string line = LineFrom(out, at);
        EXPECT_NE(line.find("result 0"), std::string::npos) << line;
    }
    EXPECT_FALSE(Has(out, "Child Not Found")) << out;
}

// 17:00 UTC is 01:00 of the game's day: the raid is closed.
TEST_F(PlayThrough, AtAClosedHourTheRaidStepIsRefusedAndFightsNothing) {
    std::string out;
    // Only the runner's clock is moved to the closed hour; the server stays on the one from SetUp.
    // The step has to stop on the game's side, which is why the log must hold neither a start nor
    // a result request.
    const std::string closed = "2026-06-01T17:00:00Z@" + std::to_string(wall_);
    ASSERT_EQ(Run(&out, {"--data", folder_ / "veteran", "--account", "veteran", "--clock", closed,
                         "--steps", "battle,raid", "--play-seconds", "2"}),
              runner::kReachedPlay)
        << out;
    EXPECT_TRUE(
        HasLines(out, {"player: taps Btn_BossRaid", ", closed", "raid: the raid is closed now (",
                       "step raid: done", "session ended: play reached, every step done"}));
    EXPECT_FALSE(Has(out, "Start_Worldboss")) << out;
    EXPECT_FALSE(Has(out, "Worldboss_Result")) << out;
    EXPECT_FALSE(Has(out, "Child Not Found")) << out;
}

TEST_F(PlayThrough, TheVeteranBuysACoinOfferAndClaimsTheTapQuestAsTheServerRecords) {
    std::string out;
    // The quest is not complete when its step begins. The step itself goes on tapping until the
    // 500 are reached, so two game seconds of battle are enough here.
    ASSERT_EQ(RunVeteranSteps(&out, "battle,shop,quests"), runner::kReachedPlay) << out;
    EXPECT_TRUE(HasLines(out, {"player: taps CheckBox_Shop",
                               "request  Get_Shop_Data (",
                               "player: taps CheckBox_ManaShop",
                               "shop: coin offer ",
                               "coins before 100",
                               "player: taps Btn_Buy",
                               "request  Purchase_Shop_List (",
                               "shop: the received popup closed by its confirm",
                               "step shop: done",
                               "quests: no daily quest complete yet; taps ",
                               " of 500, tapping on",
                               "player: taps CheckBox_Quest",
                               "quests: daily quest 1 \"Busy Fingers\" complete (500/500)",
                               "reward 5 gems, gems before ",
                               "player: taps Btn_Done",
                               "player: taps Btn_Confirm",
                               "request  Daily_Quest_Reward (",
                               "its row shows Done",
                               "step quests: done",
                               "session ended: play reached, every step done"}));
    EXPECT_FALSE(Has(out, "Child Not Found")) << out;
    // The coins and gems the steps saw are the server's.
    const long long offer = LastNumberAfter(out, "shop: coin offer ");
    // The quote is the end of the offer's name, which stands just before its price in the log. It
    // keeps other uses of the word from matching.
    const long long price = LastNumberAfter(out, "\" for ");
    const long long coins = LastNumberAfter(out, "coins after ");
    const long long gemsBefore = LastNumberAfter(out, "gems before ");
    const long long gems = LastNumberAfter(out, "gems after ");
    ASSERT_GT(price, 0) << out;
    // The veteran starts with 100 coins, as the log line required above states, and buys one
    // offer. The price is read from the log because the test does not fix which offer is taken.
    EXPECT_EQ(coins, 100 - price) << out;
    // The quest's 5 gems, and any the battle dropped meanwhile.
    EXPECT_GE(gems, gemsBefore + 5) << out;
    std::string json;
    rapidjson::Document account;
    ASSERT_TRUE(ServerAccount(out, &account, &json));
    const rapidjson::Value& user = account["user"];
    // From here on the server's stored account is compared with what the steps read on the client.
    // Gems may have come from several sources, but both sides have to end on the same total.
    EXPECT_EQ(bwserver::GetInt(user, "coin"), coins) << json;
    EXPECT_EQ(bwserver::GetInt(user, "cash"), gems) << json;
    const rapidjson::Value* offers = bwserver::GetArray(account, "shop_list");
    ASSERT_NE(offers, nullptr) << json;
    // Counts the rows that carry the bought offer's index and are marked as purchased. Exactly one
    // is expected, so an offer that was not recorded fails and so does one listed twice.
    int sold = 0;
    for (const rapidjson::Value& row : offers->GetArray()) {
        if (bwserver::GetInt64(row, "index", -1) == offer) {
            sold += bwserver::GetBool(row, "is_purchase") ? 1 : 0;
        }
    }
    EXPECT_EQ(sold, 1) << json;
    const rapidjson::Value* quests = bwserver::GetArray(user, "daily_quest");
    ASSERT_NE(quests, nullptr) << json;
    // Type 1 is the tap quest. It has to be marked as rewarded on the server, so that a claim
    // shown only on the client would fail here.
    const rapidjson::Value* tap = bwserver::FindElement(*quests, "type", 1);
    ASSERT_NE(tap, nullptr) << json;
    EXPECT_TRUE(bwserver::GetBool(*tap, "is_reward")) << json;
}

// The new player's tutorial, played first though only the battle is named:
// its steps in the script's order, the server at 100, and a second session on
// the same folder with neither the tutorial nor the prologue.
TEST_F(PlayThrough, TheNewPlayerPlaysTheTutorialFirstAndTheNextSessionGoesStraightToBattle) {
    std::string out;
    // Battle alone is asked for, yet an account with an unfinished tutorial cannot start there.
    // The session puts the tutorial in front by itself and says so in its log.
    ASSERT_EQ(RunNewPlayer(&out, {"--steps", "battle", "--play-seconds", "2"}),
              runner::kReachedPlay)
        << out;
    EXPECT_TRUE(HasLines(
        out, {"new player, steps: battle, 2 game seconds of battle",
              "the tutorial is unfinished: step tutorial first", "tutorial: watching the prologue",
              "tutorial: dialog \"Welcome! Tap the monster to attack it and follow the guide.\"",
              "player: confirms with Btn_Ok", "tutorial: step 0, type 2, kind 1",
              "player: taps Touchable_TouchLevelUP", "player: taps Touchable_GoldBoxExpand",
              "player: taps Touchable_HeroArrange_Confirm", "player: taps Touchable_Menu",
              "tutorial: step 19, type 3, kind 0", "tutorial: finished after ",
              "player: taps CheckBox_Slide_Menu",
              "tutorial progress 100, the menu on, the hero panel on", "step tutorial: done",
              "battle: in the battle at stage ", "step battle: done",
              "session ended: play reached, every step done"}));
    const std::string report = RequestLine(out, "Tutorial_Progress");
    EXPECT_NE(report.find("result 0"), std::string::npos) << report << "\n" << out;
    // Progress is reported to the server once for the whole tutorial, not after each step.
    EXPECT_EQ(Count(out, "request  Tutorial_Progress ("), 1) << out;
    // Both fragments were required above, so neither position is npos and the comparison really is
    // one of order.
    EXPECT_LT(out.find("step tutorial: done"), out.find("battle: in the battle")) << out;
    // The steps in script order, each once; the boss won, its lost step skipped.
    std::vector<long long> steps;
    for (size_t at = out.find("tutorial: step "); at != std::string::npos;
         at = out.find("tutorial: step ", at + 1)) {
        // 15 is the length of "tutorial: step ", so the conversion starts at the number:
        // "tutorial: step 19, type 3" gives 19.
        steps.push_back(std::atoll(out.c_str() + at + 15));
    }
    ASSERT_FALSE(steps.empty()) << out;
    for (size_t i = 1; i < steps.size(); ++i) {
        // Strictly greater, so a step shown twice fails as well as one out of order. Gaps are
        // allowed, because the script leaves out the branch that was not taken.
        EXPECT_GT(steps[i], steps[i - 1]) << out;
    }
    EXPECT_EQ(steps.back(), 19) << out;
    // Step 14 is the one for a lost boss fight. The player wins here, so it must not appear.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), 14), 0) << out;
    EXPECT_FALSE(Has(out, "Child Not Found")) << out;

    std::string json;
    rapidjson::Document account;
    ASSERT_TRUE(ServerAccount(out, &account, &json));
    EXPECT_EQ(bwserver::GetInt(account["user"], "tutorial_progress"), 100) << json;

    std::string second;
    // Started without naming steps, so the tutorial is in the list again. It has to notice that it
    // is finished and end without a dialog, a step or another report to the server.
    ASSERT_EQ(RunNewPlayer(&second, {"--play-seconds", "2"}), runner::kReachedPlay) << second;
    EXPECT_TRUE(HasLines(
        second, {"the title entered play (battle)", "tutorial 100", "tutorial: already finished",
                 "step tutorial: done", "step battle: done"}));
    EXPECT_FALSE(Has(second, "scene: prologue")) << second;
    EXPECT_FALSE(Has(second, "tutorial: step ")) << second;
    EXPECT_FALSE(Has(second, "Tutorial_Progress")) << second;
}

// The number after `label` in the first line that starts with `line`, or -1.
long long NumberInLine(const std::string& out, const std::string& line, const std::string& label) {
    // Unlike LastNumberAfter this takes the first matching line and keeps the second search inside
    // it, so a label as common as " after " cannot be picked up from another part of the log.
    const size_t at = out.find(line);
    if (at == std::string::npos) {
        return -1;
    }
    const std::string text = LineFrom(out, at);
    const size_t from = text.find(label);
    // With the line "mail: received kind 0, gems before 50 after 150" and the label " after " this
    // gives 150. A line without the label gives -1, the same as a missing line.
    return from == std::string::npos ? -1 : std::atoll(text.c_str() + from + label.size());
}

TEST_F(PlayThrough, TheVeteranTakesTheWelcomeMailAndSwitchesEventNoticesForTheNextSession) {
    std::string first;
    ASSERT_EQ(RunVeteranSteps(&first, "battle,mail,settings"), runner::kReachedPlay) << first;
    EXPECT_TRUE(HasLines(
        first,
        {"player: taps CheckBox_Message", "request  Get_Postdata (",
         "mail: 1 mail, the first \"Welcome back to Brackwater\" of kind 0 x 100",
         "player: taps Btn_Done", "request  Post_Reward (", "mail: received kind 0 x 100 (\"",
         "player: taps Btn_Confirm", "mail: the received popup closed by its confirm",
         "mail: the page closed, the menu shut", "step mail: done", "player: taps CheckBox_Setting",
         "settings: event notices on\n", "player: taps the event-notice switch",
         "request  Event_Push_OnOff (", "settings: event notices on -> off",
         "settings: the page closed, the menu shut", "step settings: done",
         "session ended: play reached, every step done"}));
    // No missing widget or text on either page.
    EXPECT_FALSE(Has(first, "toast: ")) << first;
    for (const char* tag : {"Get_Postdata", "Post_Reward", "Event_Push_OnOff"}) {
        const std::string line = RequestLine(first, tag);
        EXPECT_NE(line.find("result 0"), std::string::npos) << tag << ": " << line;
    }
    // The 100 gems of the mail, and any the battle gave meanwhile.
    const long long before = NumberInLine(first, "mail: received ", "gems before ");
    // Reads from the same line as the amount before, so the difference is what changed around this
    // one mail.
    const long long after = NumberInLine(first, "mail: received ", " after ");
    ASSERT_GT(before, 0) << first;
    EXPECT_GE(after, before + 100) << first;
    // Joins the amount to the mailbox count printed right behind it, so both come from the same
    // report.
    EXPECT_TRUE(Has(first, " after " + std::to_string(after) + ", 0 mail left")) << first;

    // The server took the mail and keeps the switch.
    std::string json;
    rapidjson::Document account;
    ASSERT_TRUE(ServerAccount(first, &account, &json));
    const rapidjson::Value* mail = bwserver::GetArray(account, "post");
    // A taken mail may leave an empty list or no list at all in the stored account; both count as
    // an empty mailbox.
    EXPECT_TRUE(mail == nullptr || mail->Empty()) << json;
    EXPECT_FALSE(bwserver::GetBool(account["user"], "push_on")) << json;
    // At least and not exactly, because the session goes on after the mail and may earn more gems.
    EXPECT_GE(bwserver::GetInt(account["user"], "cash"), after) << json;

    // A second session on the same folder: the switch as the first left it,
    // and no mail left.
    std::string second;
    // The step flips the switch whichever way it stands. Showing off -> on here proves that the
    // first session's choice was kept, and it leaves the switch on again, as checked at the end.
    ASSERT_EQ(RunVeteranSteps(&second, "battle,mail,settings"), runner::kReachedPlay) << second;
    EXPECT_TRUE(HasLines(
        second,
        {"request  Get_Postdata (", "mail: the mailbox is empty (count 0, the empty label shown)",
         "step mail: done", "settings: event notices off -> on", "step settings: done",
         "session ended: play reached, every step done"}));
    EXPECT_FALSE(Has(second, "request  Post_Reward")) << second;
    EXPECT_FALSE(Has(second, "toast: ")) << second;
    EXPECT_FALSE(Has(second, "player: taps Btn_Done")) << second;
    // The first log serves only to find the player's number; the account itself is read again
    // after the second session. The mail pointer from above belongs to the earlier parse and must
    // not be used past this point.
    ASSERT_TRUE(ServerAccount(first, &account, &json));
    EXPECT_TRUE(bwserver::GetBool(account["user"], "push_on")) << json;
}

// The world map as a person plays it: the menu, the map's tab, the campaign,
// stage 1-1's popup, its hero tab, the first hero and the start; back in the
// battle the popup and the page closed. The stamina the line names is the
// server's.
TEST_F(PlayThrough, TheVeteranEntersWorldStageOneOneThroughTheMapAndPaysItsStamina) {
    std::string out;
    ASSERT_EQ(RunVeteranSteps(&out, "battle,world-map"), runner::kReachedPlay) << out;
    EXPECT_TRUE(HasLines(
        out, {"player: taps CheckBox_Slide_Menu", "player: taps CheckBox_Worldmap",
              "request  Get_World_Data (", "player: taps Btn_BattleField",
              "world-map: area 1 of 1, stage 1 open", "player: taps Panel_StageButton_1",
              "player: taps Btn_GotoStage", "player: taps Frame_Hero_1", "request  Start_World (",
              "world-map: back in the battle, the stage popup open on its hero tab",
              "player: taps Btn_Exit", "world-map: area 1, stage 1, party 1 (",
              "step world-map: done"}));
    // The info tab's and the hero tab's Btn_GotoStage, the popup's and the
    // page's Btn_Exit.
    EXPECT_EQ(Count(out, "player: taps Btn_GotoStage"), 2) << out;
    // Going through the map leaves two things open behind the stage, the popup on its hero tab and
    // the map page, and the player has to close both to be back in the battle.
    EXPECT_EQ(Count(out, "player: taps Btn_Exit"), 2) << out;
    EXPECT_FALSE(Has(out, "Child Not Found")) << out;
    const long long before = LastNumberAfter(out, ", stamina ");
    // The log gives the stamina as an amount, the word "before" and then the new amount, so this
    // label leads to the second number. With 100 before and a price of 6 it has to be 94, and the
    // server must hold the same.
    const long long after = LastNumberAfter(out, " before, ");
    EXPECT_EQ(before, 100) << out;
    EXPECT_EQ(after, before - 6) << "stage 1-1 costs 6:\n" << out;
    std::string json;
    rapidjson::Document account;
    ASSERT_TRUE(ServerAccount(out, &account, &json));
    EXPECT_EQ(bwserver::GetInt(account["user"], "stamina"), after) << json;
}

TEST_F(PlayThrough, TheVeteranEquipsTheFreeWeaponOnTheShownHeroAsTheServerRecords) {
    std::string out;
    ASSERT_EQ(RunVeteranSteps(&out, "battle,weapons"), runner::kReachedPlay) << out;
    EXPECT_TRUE(HasLines(
        out, {"player: taps CheckBox_Hero", "weapons: hero page open on ",
              "player: taps CheckBox_Equ", "weapons: weapon tab lists ", "player: taps Btn_Equip",
              "request  Change_Weapon (", "player: taps CheckBox_Equip",
              "weapons: weapon page shows ", "player: taps Btn_Exit", "weapons: menu closed",
              "step weapons: done", "session ended: play reached, every step done"}));
    EXPECT_FALSE(Has(out, "Child Not Found")) << out;
    // The hero and the weapon are read from the log, since the step works on whichever hero the
    // page shows. The server's weapon entry is then compared with that hero.
    const long long hero = LastNumberAfter(out, "(hero ");
    const long long weapon = LastNumberAfter(out, "(weapon ");
    EXPECT_EQ(weapon, 1) << "the veteran's one free weapon";
    std::string json;
    rapidjson::Document account;
    ASSERT_TRUE(ServerAccount(out, &account, &json));
    const rapidjson::Value* weapons = bwserver::GetArray(account["user"], "weapon");
    ASSERT_NE(weapons, nullptr) << json;
    const rapidjson::Value* held = bwserver::FindElement(*weapons, "share:weapon:index", 1);
    ASSERT_NE(held, nullptr) << json;
    // The link is stored on the weapon, as the index of the hero who wears it.
    EXPECT_EQ(bwserver::GetInt(*held, "equip_character"), hero) << json;
}

}  // namespace

namespace {

TEST_F(PlayThrough, TheVeteranPlacesReserveHeroThreeInSlotOneAndLevelsItsFirstMastery) {
    std::string out;
    ASSERT_EQ(RunVeteranSteps(&out, "battle,heroes"), runner::kReachedPlay) << out;
    // The slot has to be emptied before another hero can be put in, so the order is: take hero 1
    // out, find hero 3 among the reserves, place it, then train its first mastery by one level.
    EXPECT_TRUE(HasLines(out, {
                                  "heroes: slot 1 holds Tull Ashwarden",
                                  "player: taps Btn_Displace",
                                  "heroes: the dialog asks \"Take this hero out of the battle?\"",
                                  "heroes: slot 1 emptied, Tull Ashwarden back in reserve",
                                  "heroes: Oskar Peatmoss is in the reserve list",
                                  "player: taps Btn_Hero_Placement",
                                  "heroes: the dialog asks \"Place this hero in the slot?\"",
                                  "heroes: Oskar Peatmoss (hero 3) placed in slot 1",
                                  "heroes: first mastery Drill at level 150",
                                  "player: taps Btn_Train_Upgrade",
                                  "heroes: mastery Drill level 151",
                                  "heroes: the server has the placements and the mastery level",
                                  "step heroes: done",
                                  "session ended: play reached, every step done",
                              }));
    // One confirmation for taking the old hero out and one for placing the new one.
    EXPECT_EQ(Count(out, "player: taps Btn_Ok"), 2) << out;
    EXPECT_FALSE(Has(out, "Child Not Found")) << out;
    // The server's account: hero 3 in slot 1, hero 1 in reserve, and the
    // first mastery of hero 3 one level above the seed's 150.
    std::string json;
    rapidjson::Document account;
    ASSERT_TRUE(ServerAccount(out, &account, &json));
    const rapidjson::Value& user = account["user"];
    const rapidjson::Value* heroes = bwserver::GetArray(user, "character");
    ASSERT_NE(heroes, nullptr) << json;
    const rapidjson::Value* hero3 = bwserver::FindElement(*heroes, "share:character:index", 3);
    const rapidjson::Value* hero1 = bwserver::FindElement(*heroes, "share:character:index", 1);
    ASSERT_NE(hero3, nullptr) << json;
    ASSERT_NE(hero1, nullptr) << json;
    // In the stored account place 1 with pos 1 is the first battle slot, and place 0 is the
    // reserve. Both heroes are checked, because a swap that moved only one of them would leave the
    // slot shared.
    EXPECT_EQ(bwserver::GetInt(*hero3, "place"), 1) << json;
    EXPECT_EQ(bwserver::GetInt(*hero3, "pos"), 1) << json;
    EXPECT_EQ(bwserver::GetInt(*hero1, "place"), 0) << json;
    const rapidjson::Value* masteries = bwserver::GetArray(user, "mastery");
    ASSERT_NE(masteries, nullptr) << json;
    const rapidjson::Value* first = bwserver::FindElement(*masteries, "share:mastery:index", 31);
    ASSERT_NE(first, nullptr) << json;
    EXPECT_EQ(bwserver::GetInt(*first, "lv"), 151) << json;
}

// The server's day moves on: a raid fought on one game day is rewarded on
// entering the raid panel the next.
TEST_F(PlayThrough, ARaidFoughtOneDayIsRewardedInTheLobbyTheNext) {
    std::string first;
    ASSERT_EQ(RunVeteranSteps(&first, "battle,raid", "1"), runner::kReachedPlay) << first;
    ASSERT_TRUE(Has(first, "raid: ranking 1, today's damage ")) << first;
    // On the first day there is no earlier raid to reward. This makes sure that the line expected
    // in the second session comes from the change of day.
    EXPECT_FALSE(Has(first, "raid: yesterday's reward shows")) << first;

    // The next day, on both clocks.
    StopServer();
    // Moves the instant by one day, 86400 seconds, and keeps the wall time, so the new server runs
    // exactly a day ahead of the old one. The accounts folder is the same, which is how
    // yesterday's damage is still known.
    ASSERT_NO_FATAL_FAILURE(
        StartServerAt(bwserver::PinnedClock{pinned_.instant + 86400, pinned_.wall}));
    // The client needs the same shift as the server. Its date is one day later and its wall time
    // unchanged, so the two clocks still agree.
    const std::string nextDay = "2026-06-02T02:00:00Z@" + std::to_string(wall_);

    std::string second;
    // Same account and same data folder as on the first day, so this is the same player coming
    // back.
    ASSERT_EQ(Run(&second, {"--data", folder_ / "veteran", "--account", "veteran", "--clock",
                            nextDay, "--steps", "battle,raid", "--play-seconds", "1"}),
              runner::kReachedPlay)
        << second;
    EXPECT_TRUE(
        HasLines(second, {"request  Get_Worldboss_Reward (", "raid: yesterday's reward shows",
                          "player: taps Btn_Confirm", "request  Get_Ranker_Medal (",
                          "request  Get_Ranking_Medal (", "step raid: done"}));
    const size_t reward = second.find("request  Get_Worldboss_Reward (");
    ASSERT_NE(reward, std::string::npos);
    EXPECT_NE(LineFrom(second, reward).find("result 0"), std::string::npos);
    EXPECT_FALSE(Has(second, "Child Not Found")) << second;
}

}  // namespace

namespace {

TEST_F(PlayThrough, TheMineStepCrewsGemMineOneWithReserveHeroFourAsTheServerRecords) {
    std::string out;
    ASSERT_EQ(RunVeteranSteps(&out, "battle,mine"), runner::kReachedPlay) << out;
    // The crew is empty when the page opens and holds hero 4 in seat 1 after the request. Damage
    // and level are left open in the fragments, while the kind of pay has to stay gems.
    EXPECT_TRUE(HasLines(out, {"player: taps CheckBox_Mine", "request  Get_MineData (",
                               "mine: page open with 4 mines; mine 1 \"Gems mine 1\" at level 1, "
                               "0 in its crew, pays gems",
                               "player: taps Btn_Placement", "player: picks reserve hero 4",
                               "player: taps Btn_GotoStage", "request  Mine_Place (",
                               "mine: mine 1 crew [seat 1 hero 4], DPS ", ", Idle1, level ",
                               ", pays gems", "player: taps Btn_Exit", "step mine: done",
                               "session ended: play reached, every step done"}));
    EXPECT_FALSE(Has(out, "Child Not Found")) << out;
    std::string json;
    rapidjson::Document account;
    ASSERT_TRUE(ServerAccount(out, &account, &json));
    const rapidjson::Value* heroes = bwserver::GetArray(account["user"], "character");
    ASSERT_NE(heroes, nullptr) << json;
    const rapidjson::Value* hero = bwserver::FindElement(*heroes, "share:character:index", 4);
    ASSERT_NE(hero, nullptr) << json;
    // A hero in a mine is stored with place 2, where a battle slot has 1 and the reserve 0. The
    // pos of 11 goes with seat 1 of mine 1, the seat named in the log.
    EXPECT_EQ(bwserver::GetInt(*hero, "place"), 2) << json;
    EXPECT_EQ(bwserver::GetInt(*hero, "pos"), 11) << json;
    const rapidjson::Value* mines = bwserver::GetArray(account, "mine");
    ASSERT_NE(mines, nullptr) << json;
    const rapidjson::Value* mine = bwserver::FindElement(*mines, "share:mine:index", 1);
    ASSERT_NE(mine, nullptr) << json;
    // The mine's own entry must have gained strength from its crew, so it is not enough that the
    // hero is marked as placed. The exact value is left open.
    EXPECT_GT(bwserver::GetNumber(*mine, "dps"), Number(0)) << json;
}

}  // namespace
