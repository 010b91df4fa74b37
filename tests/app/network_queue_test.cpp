// The request queue over real HTTP on 127.0.0.1: what is posted, one request
// in flight, front-queuing and merging, the two immediate resends, failures,
// callbacks only for the current scene and after the decoder, the queue
// clear, the exit request and the log lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/network.h"
#include "core/sha1.h"
#include "engine/director.h"
#include "engine/log.h"
#include "network_fixture.h"

namespace {

using nettest::NetworkTest;
using nettest::Reply;

// The action number of a posted form body.
int IndexOf(const std::string& form) {
    // Works only on a form that starts with "index=", whose six characters are skipped. atoi stops
    // at the first character that is not a digit, so "index=10&data=..." gives 10.
    return std::atoi(form.c_str() + std::string("index=").size());
}

// Runs the real queue against the scripted server with a battle scene on screen. Tests queue their
// requests for SceneType::Battle when they expect a callback, because an answer for another scene
// calls nobody.
class NetworkQueue : public NetworkTest {
protected:
    void SetUp() override {
        // The base set-up comes first: it creates the account and points the queue at the scripted
        // server before the scene is shown.
        NetworkTest::SetUp();
        battle = ShowScene(SceneType::Battle);
    }

    eng::Scene* battle = nullptr;
    // A fixture member, so it captures from before SetUp until the end of the test. Checks on it
    // therefore see the lines of every request in that test.
    eng::LogCapture log;
};

TEST_F(NetworkQueue, ARequestIsPostedAsItsFormAndAnsweredOnce) {
    // Starts at 1 so that the 2 in the scripted answer is visible as a change made by the decoder.
    account->money_lv = 1;
    server.Script({{200, "{\"result\":0,\"money_lv\":2,\"max_money_lv\":4}"}});
    std::vector<HttpResultData> results;
    net().AddQueue(ServerAction::Upgrade_Money_Lv, nullptr, Keep(&results), SceneType::Battle);
    ASSERT_TRUE(RunUntil([&] { return !results.empty(); }));
    // The callback alone does not prove that the queue is finished. Waiting for idle lets an
    // unwanted second post show up before the bodies are counted.
    RunUntilIdle();

    const std::string json = "{\"uuid\":\"1001\",\"money:n\":0,\"money:u\":0}";
    ASSERT_EQ(server.Bodies().size(), 1u);
    // The data field is URL-encoded, but the hash is taken over the plain JSON followed by the
    // salt. Hashing the encoded text would give a different value for the same request.
    EXPECT_EQ(server.Bodies()[0], "index=10&data=" + Network::qURLencode(json.c_str()) +
                                      "&hash=" + SHA1Hex(json + nettest::kSalt));
    ASSERT_EQ(results.size(), 1u);
    const HttpResultData& r = results[0];
    EXPECT_EQ(r.action, ServerAction::Upgrade_Money_Lv);
    EXPECT_EQ(r.responseCode, 200);
    EXPECT_FALSE(r.errorText.has_value());
    EXPECT_FALSE(r.isRetrying);
    EXPECT_FALSE(r.isDuplicateQueued);
    EXPECT_EQ(r.resultCode, 0);
    EXPECT_EQ(r.body, "{\"result\":0,\"money_lv\":2,\"max_money_lv\":4}");
    EXPECT_EQ(account->money_lv, 2);
    EXPECT_EQ(account->max_money_lv, 4);

    EXPECT_TRUE(log.Contains("--->>> HTTP REQUEST ------(10)Upgrade_Money_Lv\n" + json));
    EXPECT_TRUE(log.Contains("<<<--- HTTP RESULT ----- (10)Upgrade_Money_Lv\n" + r.body));
}

TEST_F(NetworkQueue, TheDecoderHasRunWhenTheCallbackRuns) {
    server.Script({{200, "{\"result\":0,\"uuid\":\"777\"}"}});
    long long seen = 0;
    // The callback reads the user id at the moment it runs. It sees 777 only if the answer was
    // decoded before; in the opposite order it would still see the fixture's 1001.
    net().AddQueue(
        ServerAction::Login, nullptr,
        [&seen](HttpResultData) { seen = GameData::getInstance()->getUserUUID(); },
        SceneType::Battle);
    // Waits for any non-zero id, so a wrong order ends the wait at once and fails on the
    // comparison below instead of running into the time limit.
    ASSERT_TRUE(RunUntil([&] { return seen != 0; }));
    EXPECT_EQ(seen, 777);
}

TEST_F(NetworkQueue, OneRequestIsInFlightAndTheNextLeavesOnALaterStep) {
    // The delay keeps the first answer away while the test steps a second frame and checks that
    // nothing more has left.
    server.SetDefault({200, "{\"result\":0}", 50});
    std::vector<std::string> order;
    std::vector<size_t> queuedDuringAnswer;
    eng::Director& director = eng::Director::Instance();
    for (int action :
         {ServerAction::Get_Ranking, ServerAction::Get_Ranker, ServerAction::Get_Ranker_Medal}) {
        net().AddQueue(
            action, nullptr,
            [&, action](HttpResultData) {
                // Recorded before the counts are compared, so the answer being handled is
                // included: in the first callback both the order and the server's count are 1.
                order.push_back(Network::actionToString(action));
                // Nothing else was sent, and nothing leaves inside the answer.
                EXPECT_EQ(server.Count(), order.size());
                // The queue still counts as busy while a callback runs. This is what keeps the
                // next request from leaving inside the answer.
                EXPECT_FALSE(net().isReady());
                queuedDuringAnswer.push_back(net().getQueue().size());
            },
            SceneType::Battle);
    }
    // One frame takes one request off the queue, so two of the three are left and Get_Ranking is
    // the current one.
    director.stepFrame();
    EXPECT_EQ(net().getQueue().size(), 2u);
    ASSERT_NE(net().getCurrentRequest(), nullptr);
    EXPECT_EQ(net().getCurrentRequest()->action, ServerAction::Get_Ranking);
    director.stepFrame();
    EXPECT_EQ(net().getQueue().size(), 2u);  // still waiting for the first answer
    ASSERT_TRUE(RunUntilIdle());
    // One fewer is waiting at each answer: 2, then 1, then 0. A request that left early would make
    // one of these numbers smaller.
    EXPECT_EQ(queuedDuringAnswer, (std::vector<size_t>{2, 1, 0}));
    EXPECT_EQ(order, (std::vector<std::string>{"Get_Ranking", "Get_Ranker", "Get_Ranker_Medal"}));
}

TEST_F(NetworkQueue, FrontQueuedActionsGoAheadOfEverythingInReverseOrder) {
    // All five are queued before any frame is stepped, so the order of sending is decided by
    // queuing alone.
    for (int action :
         {ServerAction::Get_Ranking, ServerAction::Get_Postdata, ServerAction::Update_User,
          ServerAction::Get_World_Data, ServerAction::Tutorial_Progress}) {
        net().AddQueue(action, action == ServerAction::Tutorial_Progress ? Ints({100}) : nullptr,
                       nullptr, SceneType::Battle);
    }
    ASSERT_TRUE(RunUntilIdle());
    std::vector<int> sent;
    for (const std::string& body : server.Bodies()) {
        sent.push_back(IndexOf(body));
    }
    // Get_Ranking is 61 and leaves fourth although it was queued first. Each front-queued action
    // is put ahead of those already waiting, so the latest of them leaves first; the two ordinary
    // actions keep their own order.
    EXPECT_EQ(sent, (std::vector<int>{46, 49, 20, 61, 9}));
}

TEST_F(NetworkQueue, TouchUpgradesBehindTheRequestInFlightBecomeOneWithSummedLevelsAndPrice) {
    server.SetDefault({200, "{\"result\":0}", 30});
    net().AddQueue(ServerAction::Get_Ranking, nullptr, nullptr, SceneType::Battle);
    // Without this step Get_Ranking would still be waiting, and the test would not show merging
    // behind a request that has already left.
    eng::Director::Instance().stepFrame();  // now in flight
    std::vector<HttpResultData> first, second, third;
    // The levels 1, 10 and 100 add up to 111, so each digit shows that one upgrade was counted
    // exactly once.
    net().AddQueue(ServerAction::Upgrade_Touch_Lv, Ints({1, 9999990, 0}), Keep(&first),
                   SceneType::Battle);
    net().AddQueue(ServerAction::Upgrade_Touch_Lv, Ints({10, 500, 0}), Keep(&second),
                   SceneType::Battle);
    net().AddQueue(ServerAction::Upgrade_Touch_Lv, Ints({100, 20000, 1}), Keep(&third),
                   SceneType::Battle);
    // Merging happens inside AddQueue: the three upgrades are already one entry before another
    // frame runs.
    ASSERT_EQ(net().getQueue().size(), 1u);
    // 9,999,990 + 500 + 20,000,000: the sum is normalised into thousands.
    EXPECT_EQ(net().getQueue()[0]->payload->ints, (std::vector<int>{111, 30000, 1}));
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(server.Count(), 2u);
    // In the encoded form %22 is a double quote and %2C a comma, while colons stay as they are.
    // The search therefore matches "lv":111 followed by the next member.
    EXPECT_NE(server.Bodies()[1].find("%22lv%22:111%2C"), std::string::npos) << server.Bodies()[1];
    EXPECT_NE(server.Bodies()[1].find("%22price:n%22:30000%2C%22price:u%22:1"), std::string::npos)
        << server.Bodies()[1];
    // The merged request keeps the callback of the first upgrade; those of the later two are never
    // called. A caller must not wait for an answer of its own after queuing such an upgrade.
    EXPECT_EQ(first.size(), 1u);
    EXPECT_TRUE(second.empty());
    EXPECT_TRUE(third.empty());
}

// Seven calls leave six entries, because only the two upgrades of mastery 2 in the battle scene
// combine: levels 1 + 10 = 11 and prices 100 + 900 = 1000. No frame is stepped, so the entries can
// be inspected before any of them leaves.
TEST_F(NetworkQueue, MasteryUpgradesMergeOnlyWithTheSameMasteryAndScene) {
    net().AddQueue(ServerAction::Upgrade_Mastery_Lv, Ints({5, 1, 100, 0}), nullptr,
                   SceneType::Battle);
    net().AddQueue(ServerAction::Upgrade_Mastery_Lv, Ints({2, 1, 100, 0}), nullptr,
                   SceneType::Battle);
    net().AddQueue(ServerAction::Upgrade_Mastery_Lv, Ints({2, 10, 900, 0}), nullptr,
                   SceneType::Battle);
    net().AddQueue(ServerAction::Upgrade_Mastery_Lv, Ints({5, 1, 100, 0}), nullptr,
                   SceneType::World);
    net().AddQueue(ServerAction::Upgrade_Touch_Lv, Ints({1, 1, 0}), nullptr, SceneType::World);
    net().AddQueue(ServerAction::Upgrade_Touch_Lv, Ints({1, 1, 0}), nullptr, SceneType::Battle);
    // A payload too short to add up is queued as it is.
    net().AddQueue(ServerAction::Upgrade_Touch_Lv, Ints({1}), nullptr, SceneType::Battle);
    const auto& q = net().getQueue();
    // Stops the test on a wrong count, since the lines below index up to the sixth entry.
    ASSERT_EQ(q.size(), 6u);
    EXPECT_EQ(q[0]->payload->ints, (std::vector<int>{5, 1, 100, 0}));
    EXPECT_EQ(q[1]->payload->ints, (std::vector<int>{2, 11, 1000, 0}));
    // This entry has the same mastery as the first one but belongs to another scene. Joining them
    // would leave one of the two scenes without its answer.
    EXPECT_EQ(q[2]->sceneType, SceneType::World);
    EXPECT_EQ(q[3]->sceneType, SceneType::World);
    EXPECT_EQ(q[4]->payload->ints, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(q[5]->payload->ints, (std::vector<int>{1}));
}

TEST_F(NetworkQueue, TwoFailuresThenSuccessGiveOneCallbackAndTheSameFormThreeTimes) {
    // Two taps give the request something to fold, which makes a second encoding visible: the
    // later bodies would then lack the click count.
    gd().AddClick(false);
    gd().AddClick(false);
    server.Script({{500, "oops"}, {503, ""}, {200, "{\"result\":0}"}});
    std::vector<HttpResultData> results;
    net().AddQueue(ServerAction::Update_User, nullptr, Keep(&results), SceneType::Battle);
    ASSERT_TRUE(RunUntil([&] { return !results.empty(); }));
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].errorText.has_value());
    // The count goes back to zero after the success, so the next request starts with its full
    // number of resends.
    EXPECT_EQ(net().getRetryCount(), 0);
    // Encoded once: each try carries the same taps, which were folded once.
    std::vector<std::string> bodies = server.Bodies();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0], bodies[1]);
    EXPECT_EQ(bodies[1], bodies[2]);
    EXPECT_NE(bodies[0].find("%22click%22:2"), std::string::npos) << bodies[0];
    // Two taps sent three times still add only 2 to the account, because folding belongs to
    // encoding and not to sending.
    EXPECT_EQ(account->click, 2);
    EXPECT_TRUE(log.Contains("XXX--- HTTP FAIL ------ \nHTTP status 500"));
    EXPECT_TRUE(log.Contains("XXX--- HTTP FAIL ------ \nHTTP status 503"));
    EXPECT_TRUE(log.Contains("Network Retry --> Count( 1 )"));
    EXPECT_TRUE(log.Contains("Network Retry --> Count( 2 )"));
    // Two resends are the limit, which makes three tries in all.
    EXPECT_FALSE(log.Contains("Network Retry --> Count( 3 )"));
}

TEST_F(NetworkQueue, StatusesOutsideTheSuccessRangeAreTransportFailures) {
    for (int status : {300, 302, 404, 500}) {
        SCOPED_TRACE(status);
        // One scripted answer for each of the three tries, so none is left over for the next
        // status. The text is valid JSON with another user id, which would replace 1001 if a
        // failed answer were decoded.
        server.Script({{status, "{\"result\":0,\"uuid\":\"99\"}"},
                       {status, "{\"result\":0,\"uuid\":\"99\"}"},
                       {status, "{\"result\":0,\"uuid\":\"99\"}"}});
        // The server keeps its bodies across the loop, so each status is judged by the difference
        // from this count.
        size_t before = server.Count();
        std::vector<HttpResultData> results;
        net().AddQueue(ServerAction::Login, nullptr, Keep(&results), SceneType::Battle);
        ASSERT_TRUE(RunUntil([&] { return !results.empty(); }));
        ASSERT_TRUE(RunUntilIdle());
        EXPECT_EQ(server.Count() - before, 3u);
        ASSERT_TRUE(results[0].errorText.has_value());
        EXPECT_EQ(*results[0].errorText, "HTTP status " + std::to_string(status));
        EXPECT_EQ(results[0].responseCode, status);
        // The result code stays 0 even though the request failed. A callback has to look at
        // errorText first, because the code alone looks like success.
        EXPECT_EQ(results[0].resultCode, 0);
        EXPECT_FALSE(results[0].isRetrying);
        // Nothing of a failed answer is decoded.
        EXPECT_EQ(gd().getUserUUID(), 1001);
    }
}

TEST_F(NetworkQueue, ARefusedConnectionIsTriedThreeTimesThenReported) {
    // Nothing listens on this port, so the connection itself fails and no HTTP status exists. The
    // response code is therefore expected to be 0, with the reason in errorText.
    net().setServerAddress("http://127.0.0.1:" + std::to_string(nettest::ClosedPort()) + "/");
    std::vector<HttpResultData> results;
    net().AddQueue(ServerAction::Get_Ranking, nullptr, Keep(&results), SceneType::Battle);
    net().AddQueue(ServerAction::Get_Ranker, nullptr, nullptr, SceneType::Battle);
    ASSERT_TRUE(RunUntil([&] { return !results.empty(); }));
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].errorText.has_value());
    EXPECT_FALSE(results[0].errorText->empty());
    EXPECT_EQ(results[0].responseCode, 0);
    EXPECT_TRUE(results[0].isDuplicateQueued == false);
    EXPECT_TRUE(log.Contains("Network Retry --> Count( 2 )"));
    // The queue goes on with the next request.
    net().setServerAddress(server.Url());
    // The second request was queued while the closed port was set, yet it reaches the server. The
    // address is thus taken when a request leaves, not when it is queued.
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(server.Count(), 1u);
    EXPECT_EQ(IndexOf(server.Bodies()[0]), ServerAction::Get_Ranker);
}

TEST_F(NetworkQueue, AnAnswerThatIsNotJsonIsCode1000AndDecodesNothing) {
    server.Script({{200, "<html>busy</html>"}});
    std::vector<HttpResultData> results;
    net().AddQueue(ServerAction::Login, nullptr, Keep(&results), SceneType::Battle);
    ASSERT_TRUE(RunUntil([&] { return !results.empty(); }));
    // The transport succeeded with status 200, so there is no error text. The unusable answer
    // shows only in the result code, and the raw text is passed on unchanged.
    EXPECT_FALSE(results[0].errorText.has_value());
    EXPECT_EQ(results[0].resultCode, ResultCode::NotJson);
    EXPECT_EQ(results[0].body, "<html>busy</html>");
    EXPECT_EQ(gd().getUserUUID(), 1001);
}

TEST_F(NetworkQueue, AnAnswerForASceneThatWasLeftIsDecodedButCallsNobody) {
    server.Script({{200, "{\"result\":0,\"uuid\":\"4242\"}", 40}});
    int calls = 0;
    // The battle scene is running, so neither an answer for the title scene nor one for scene -1
    // may call back. The user id must still become 4242, because decoding does not depend on the
    // scene.
    net().AddQueue(
        ServerAction::Login, nullptr, [&calls](HttpResultData) { ++calls; }, SceneType::Title);
    net().AddQueue(
        ServerAction::Get_Ranking, nullptr, [&calls](HttpResultData) { ++calls; }, -1);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(gd().getUserUUID(), 4242);
    EXPECT_EQ(calls, 0);
}

TEST_F(NetworkQueue, AStaleAnswerSaysSoAndTheNewestOneIsApplied) {
    account->money_lv = 1;
    // The first answer carries level 2 and the second level 3, so the stored value tells which of
    // them was applied.
    server.Script(
        {{200, "{\"result\":0,\"money_lv\":2}", 30}, {200, "{\"result\":0,\"money_lv\":3}"}});
    std::vector<HttpResultData> results;
    net().AddQueue(ServerAction::Upgrade_Money_Lv, nullptr, Keep(&results), SceneType::Battle);
    // Puts the first upgrade in flight, so the second, identical action is waiting behind it when
    // the first answer arrives. That is what makes the answer stale.
    eng::Director::Instance().stepFrame();
    net().AddQueue(ServerAction::Upgrade_Money_Lv, nullptr, Keep(&results), SceneType::Battle);
    ASSERT_TRUE(RunUntil([&] { return results.size() == 1; }));
    EXPECT_TRUE(results[0].isDuplicateQueued);
    // The stale answer reaches its callback but is not applied: the level stays at 1 instead of
    // passing through 2. A callback that reads the account must check isDuplicateQueued.
    EXPECT_EQ(account->money_lv, 1);
    ASSERT_TRUE(RunUntil([&] { return results.size() == 2; }));
    EXPECT_FALSE(results[1].isDuplicateQueued);
    EXPECT_EQ(account->money_lv, 3);
}

TEST_F(NetworkQueue, ClearQueueDropsTheWaitingRequestsButNotTheOneInFlight) {
    server.SetDefault({200, "{\"result\":0}", 30});
    std::vector<HttpResultData> inFlight, dropped;
    net().AddQueue(ServerAction::Get_Ranking, nullptr, Keep(&inFlight), SceneType::Battle);
    eng::Director::Instance().stepFrame();
    net().AddQueue(ServerAction::Get_Ranker, nullptr, Keep(&dropped), SceneType::Battle);
    net().AddQueue(ServerAction::Upgrade_Touch_Lv, Ints({1, 1, 0}), Keep(&dropped),
                   SceneType::Battle);
    // The two waiting requests vanish without a callback, so their callers are not told. The
    // request in flight keeps its callback and is answered normally.
    net().ClearQueue();
    EXPECT_TRUE(net().getQueue().empty());
    ASSERT_TRUE(RunUntil([&] { return !inFlight.empty(); }));
    ASSERT_TRUE(RunUntilIdle());
    // A few more frames after idle give a request that had wrongly survived the chance to leave
    // before the server's count is checked.
    eng::Director::Instance().stepFrames(3);
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(server.Count(), 1u);
}

TEST_F(NetworkQueue, TheReconnectSceneClearsTheQueue) {
    server.SetDefault({200, "{\"result\":0}", 30});
    net().AddQueue(ServerAction::Get_Ranking, nullptr, nullptr, SceneType::Battle);
    eng::Director::Instance().stepFrame();
    net().AddQueue(ServerAction::Get_Ranker, nullptr, nullptr, SceneType::Battle);
    // Switching to the reconnect scene empties the queue at once, inside the call. The request in
    // flight stays current and still has to finish before the queue is idle.
    doc().ReplaceSceneReconnect(0);
    EXPECT_TRUE(net().getQueue().empty());
    ASSERT_NE(net().getCurrentRequest(), nullptr);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(server.Count(), 1u);
}

TEST_F(NetworkQueue, ACallbackMayQueueTheNextRequest) {
    std::vector<HttpResultData> second;
    net().AddQueue(
        ServerAction::Get_Ranking, nullptr,
        [&](HttpResultData) {
            // Queuing from inside an answer only adds to the queue. The count checked next is
            // still 1, and the new request leaves on a later frame.
            net().AddQueue(ServerAction::Get_Ranker, nullptr, Keep(&second), SceneType::Battle);
            EXPECT_EQ(server.Count(), 1u);
        },
        SceneType::Battle);
    ASSERT_TRUE(RunUntil([&] { return !second.empty(); }));
    EXPECT_EQ(server.Count(), 2u);
}

TEST_F(NetworkQueue, ARefusedRequestIsReportedWithoutBeingSentAndTheQueueGoesOn) {
    std::vector<HttpResultData> refused, next;
    // Change_Cur_Stage needs a value, so a null payload makes the encoder refuse it. The queue
    // must turn that into a callback with error text; otherwise the caller would wait forever.
    net().AddQueue(ServerAction::Change_Cur_Stage, nullptr, Keep(&refused), SceneType::Battle);
    net().AddQueue(ServerAction::Get_Ranking, nullptr, Keep(&next), SceneType::Battle);
    // Waiting for the second request proves that the refusal did not leave the queue busy. Its
    // answer also comes after the refusal, so both results can be checked together.
    ASSERT_TRUE(RunUntil([&] { return !next.empty(); }));
    ASSERT_EQ(refused.size(), 1u);
    ASSERT_TRUE(refused[0].errorText.has_value());
    EXPECT_NE(refused[0].errorText->find("Change_Cur_Stage(13)"), std::string::npos);
    EXPECT_EQ(refused[0].action, ServerAction::Change_Cur_Stage);
    ASSERT_EQ(server.Count(), 1u);
    EXPECT_EQ(IndexOf(server.Bodies()[0]), ServerAction::Get_Ranking);
}

TEST_F(NetworkQueue, TheExitRequestEndsTheGameOnTheFrameTheLastRequestLeaves) {
    net().AddQueue(ServerAction::Get_Ranking, nullptr, nullptr, SceneType::Battle);
    net().AddQueue(ServerAction::Get_Ranker, nullptr, nullptr, SceneType::Battle);
    // Set while two requests are waiting: the game ends only once the queue is empty, so the first
    // frame sends Get_Ranking and must not end it.
    net().SetExit(true);
    eng::Director& director = eng::Director::Instance();
    director.stepFrame();
    EXPECT_FALSE(director.isEnded());
    ASSERT_TRUE(RunUntil([&] { return director.isEnded(); }));
    // The second request left on the frame that ended the game.
    EXPECT_TRUE(net().getQueue().empty());
    // The last request has left but its answer is not awaited, so it is still the current one when
    // the game ends.
    ASSERT_NE(net().getCurrentRequest(), nullptr);
    EXPECT_EQ(net().getCurrentRequest()->action, ServerAction::Get_Ranker);
    EXPECT_EQ(platform_.Count("Exit"), 1);
}

TEST_F(NetworkQueue, SecretsNeverReachTheLog) {
    doc();
    // The first answer returns a one-time key and the second repeats a receipt, so hiding is
    // tested on received text as well as on what is sent.
    server.Script({{200, "{\"result\":0,\"otp\":\"0123456789abcdef\"}"},
                   {200, "{\"result\":[{\"receipt\":\"R-77\",\"result\":true}]}"}});
    net().AddQueue(ServerAction::Get_InappOtpKey, Texts({"gem_small"}), nullptr, SceneType::Battle);
    net().AddQueue(ServerAction::Restore_InappBuy, Texts({"gem_small", "R-77", "SIG-77"}), nullptr,
                   SceneType::Battle);
    ASSERT_TRUE(RunUntilIdle());
    // Looks at every captured line rather than at the request and result lines alone, so a value
    // that leaked through another message would also fail the test.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("0123456789abcdef"), std::string::npos) << line;
        EXPECT_EQ(line.find("R-77"), std::string::npos) << line;
        EXPECT_EQ(line.find("SIG-77"), std::string::npos) << line;
    }
    EXPECT_TRUE(log.Contains(
        "<<<--- HTTP RESULT ----- (52)Get_InappOtpKey\n{\"result\":0,\"otp\":\"***\"}"));
    // These two members come from the restore request. The names stay readable and only the values
    // are replaced.
    EXPECT_TRUE(log.Contains("\"receipt\":\"***\",\"signature\":\"***\""));
    // What went to the server is the real text.
    EXPECT_NE(server.Bodies()[1].find("R-77"), std::string::npos);
}

TEST_F(NetworkQueue, LongAnswersAreLoggedWithoutTheirText) {
    // 9,999 and 10,000 characters: a JSON object padded with spaces.
    const std::string shortAnswer = "{\"result\":0}" + std::string(9999 - 12, ' ');
    const std::string longAnswer = "{\"result\":0}" + std::string(10000 - 12, ' ');
    server.Script({{200, shortAnswer}, {200, longAnswer}});
    net().AddQueue(ServerAction::Get_Ranking, nullptr, nullptr, SceneType::Battle);
    net().AddQueue(ServerAction::Get_Ranker, nullptr, nullptr, SceneType::Battle);
    ASSERT_TRUE(RunUntilIdle());
    bool sawShort = false, sawLong = false;
    for (const std::string& line : log.lines()) {
        // Compares whole lines. A search for the heading alone would also match a line that still
        // has the text behind it, and could not tell the two cases apart.
        if (line == "<<<--- HTTP RESULT ----- (61)Get_Ranking\n" + shortAnswer) {
            sawShort = true;
        }
        if (line == "<<<--- HTTP RESULT ----- (63)Get_Ranker") {
            sawLong = true;
        }
    }
    EXPECT_TRUE(sawShort);
    EXPECT_TRUE(sawLong);
}

TEST_F(NetworkQueue, AnAnswerAfterTheQueueIsGoneReachesNobody) {
    // The delay makes sure that the answer arrives only after the queue has been deleted.
    server.Script({{200, "{\"result\":0}", 100}});
    int calls = 0;
    net().AddQueue(
        ServerAction::Get_Ranking, nullptr, [&calls](HttpResultData) { ++calls; },
        SceneType::Battle);
    eng::Director::Instance().stepFrame();
    ASSERT_FALSE(net().isReady());
    // Deletes the queue while its request is in flight. The static pointer must become null, so
    // that nothing goes on using the deleted object through it.
    delete Network::net;
    EXPECT_EQ(Network::net, nullptr);
    // Twenty rounds of at least 10 ms cover 200 ms, twice the server's delay. The answer has time
    // to arrive, and frames keep running that would deliver it if the callback were still
    // reachable.
    for (int i = 0; i < 20; ++i) {
        eng::Director::Instance().stepFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(calls, 0);
}

}  // namespace
