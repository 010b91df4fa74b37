// The desktop runner: its command line, and whole sessions against the
// stand-in server in-process, from a cold start and back again.
#include "tools/runner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/download_fixture.h"

namespace {

struct OptionCase {
    std::vector<std::string> args;
    bool ok;
    std::string error;  // a fragment of the message
};

class RunnerOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(RunnerOptions, BadOptionsAreNamed) {
    const OptionCase& c = GetParam();
    runner::Options options;
    std::string error;
    EXPECT_EQ(runner::ParseOptions(c.args, &options, &error), c.ok) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
}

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
                      OptionCase{{"--bogus"}, false, "unknown option --bogus"}));

TEST(RunnerOptionsValues, TheValuesLandWhereTheyBelong) {
    runner::Options options;
    std::string error;
    ASSERT_TRUE(runner::ParseOptions({"--server", "http://127.0.0.1:9", "--data", "d", "--account",
                                      "a1", "--restore", "p:r:s:x", "--timeout", "7.5"},
                                     &options, &error));
    EXPECT_EQ(options.server, "http://127.0.0.1:9/");
    EXPECT_EQ(options.data, "d");
    EXPECT_EQ(options.account, "a1");
    ASSERT_EQ(options.restores.size(), 1u);
    EXPECT_EQ(options.restores[0].product, "p");
    EXPECT_EQ(options.restores[0].receipt, "r");
    EXPECT_EQ(options.restores[0].signature, "s:x");
    EXPECT_DOUBLE_EQ(options.timeoutSeconds, 7.5);
    EXPECT_FALSE(options.fast);
    // Every flag is explained.
    for (const char* flag : {"--server", "--data", "--assets", "--fast", "--account", "--notice",
                             "--restore", "--timeout", "--verbose", "--help"}) {
        EXPECT_NE(runner::HelpText().find(flag), std::string::npos) << flag;
    }
}

class RunnerSession : public downloadtest::DownloadTest {
protected:
    int Run(std::string* out, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {
            "--server", server_->BaseUrl(), "--data", folder_ / "client",
            "--fast",   "--timeout",        "120"};
        args.insert(args.end(), extra.begin(), extra.end());
        runner::Options options;
        std::string error;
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
    static int Count(const std::string& out, const std::string& fragment) {
        int n = 0;
        for (size_t at = out.find(fragment); at != std::string::npos;
             at = out.find(fragment, at + fragment.size())) {
            ++n;
        }
        return n;
    }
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
    ASSERT_EQ(Run(&out), runner::kReachedPlay) << out;
    for (const char* line : {"scene: logo",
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
                             "session ended: play reached"}) {
        EXPECT_TRUE(Has(out, line)) << "missing \"" << line << "\" in:\n" << out;
    }
    // No secret reaches the session log.
    EXPECT_FALSE(Has(out, platform_.DeviceId())) << out;
}

TEST_F(RunnerSession, ASecondStartKeepsTheDataAndThePlayer) {
    std::string first, second;
    ASSERT_EQ(Run(&first), runner::kReachedPlay) << first;
    ASSERT_EQ(Run(&second), runner::kReachedPlay) << second;
    EXPECT_FALSE(Has(second, "download ")) << second;
    EXPECT_FALSE(Has(second, "player: ticks")) << second;
    EXPECT_TRUE(Has(second, "title: step 14 (guest check)\n")) << second;
    EXPECT_FALSE(Has(second, "plays as guest")) << second;
    EXPECT_TRUE(Has(second, "player: uuid 100001")) << second;
}

TEST_F(RunnerSession, APlatformAccountWithAPurchaseToRestoreSignsInSilentlyAndConfirms) {
    std::string out;
    ASSERT_EQ(Run(&out, {"--account", "acct-1", "--restore", "p1:receipt-77x:s1"}),
              runner::kReachedPlay)
        << out;
    for (const char* line :
         {"title: step 7 (platform sign-in check)", "request  Restore_InappBuy",
          "popup: " /* the restore notice */, "player: confirms", "the title entered play"}) {
        EXPECT_TRUE(Has(out, line)) << "missing \"" << line << "\" in:\n" << out;
    }
    EXPECT_FALSE(Has(out, "plays as guest")) << out;
    EXPECT_FALSE(Has(out, "acct-1")) << out;
    EXPECT_FALSE(Has(out, "receipt-77x")) << out;
}

// The network-error popup is answered with OK, as a player would retry.
TEST_F(RunnerSession, ANetworkErrorPopupIsRetriedAndPlayIsReached) {
    AddActionFault(bwserver::FaultKind::Result, 4 /* "Login" */, 2, 24);
    std::string out;
    ASSERT_EQ(Run(&out), runner::kReachedPlay) << out;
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
    ASSERT_EQ(Run(&out), runner::kReachedPlay) << out;
    EXPECT_EQ(Count(out, "ShareData.json: SHA-1 does NOT match, discarded"), 3) << out;
    EXPECT_EQ(Count(out, "player: retries ("), 1) << out;
    EXPECT_EQ(ServerLogCount("GET ShareData.json"), 4);
}

// A server that keeps failing: five retries, then the session ends.
TEST_F(RunnerSession, AtMostFiveRetriesThenTheSessionFails) {
    AddActionFault(bwserver::FaultKind::Result, 4 /* "Login" */, -1, 24);
    std::string out;
    EXPECT_EQ(Run(&out), runner::kFailed) << out;
    EXPECT_TRUE(Has(out, "player: retries (5)\n")) << out;
    EXPECT_FALSE(Has(out, "player: retries (6)")) << out;
    EXPECT_TRUE(Has(out, "player: gives up after 5 retries")) << out;
    EXPECT_EQ(ServerLogCount("POST Login(4) "), 6);
    EXPECT_TRUE(Has(out, "session ended: play NOT reached")) << out;
}

TEST_F(RunnerSession, ABlockedAccountStopsTheSessionAtItsPopup) {
    bwserver::Fault fault;
    fault.kind = bwserver::FaultKind::Result;
    fault.action = 4;  // "Login"
    fault.result_code = 1;
    fault.count = -1;
    server_->AddFault(fault);
    std::string out;
    EXPECT_EQ(Run(&out), runner::kFailed) << out;
    EXPECT_TRUE(Has(out, "popup: ")) << out;
    EXPECT_TRUE(Has(out, "session ended: play NOT reached")) << out;
}

}  // namespace
