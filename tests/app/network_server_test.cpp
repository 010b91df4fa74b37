// The library's request queue against the stand-in game server on
// 127.0.0.1: the title flow, a representative action of every request and
// answer family, the hash check, the retry rule, merging and front-queuing
// as the server sees them, an answer for a scene that was left, an answer
// that is not JSON, and the store purchase flows.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/in_app_purchase.h"
#include "app/network.h"
#include "core/data_manager.h"
#include "engine/http_client.h"
#include "engine/io_temp_folder.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "network_fixture.h"
#include "platform/native_entry_points.h"
#include "server/game_server.h"
#include "server/json_fields.h"
#include "server/seed_content.h"
#include "server/wire.h"

namespace {

using nettest::LoopTest;
using nettest::RecordingBattleScene;

// 2026-03-01 12:00:00 UTC, for the game and the server alike.
constexpr long long kUtcNow = 1772366400LL;
// The request salt given to both sides (the server has none of its own).
constexpr const char kServerSalt[] = "brackwtr";

// Fixture that runs the client queue and a real HTTP server in one process. Both sides get the
// same salt and the same fixed clock, so a request's hash and any time-based rule agree between
// them. Tests can then compare three views of one action: the client's game data, the account the
// server stored, and the server's own log.
class ServerLink : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        Config::SetRequestHashSalt(kServerSalt);
        doc().SetClock([] { return static_cast<std::time_t>(kUtcNow); });

        // The sample design, as the title scene reads it.
        PutWritable("ShareData.json",
                    Read(std::string(BW_SOURCE_DIR) + "/server/seed/ShareData.json"));
        // ShareData.json must already be in the writable folder here, because the parse calls
        // below load what the client finds there.
        DataManager* data = DataManager::getInstance();
        data->ParseLocalData();
        data->ParseShareData();

        // The server reads the same seed folder the client's design came from, so item, hero and
        // mine numbers mean the same on both sides. Accounts go to a temp folder, so every test
        // starts without players.
        bwserver::ServerOptions options;
        options.data_dir = accounts_.path();
        options.seed_dir = std::string(BW_SOURCE_DIR) + "/server/seed";
        options.salt = kServerSalt;
        options.utc_clock = [] { return kUtcNow; };
        // The callback may run outside the test's thread, so it appends under the same lock that
        // ServedActions takes for reading. It captures the fixture, which therefore has to outlive
        // the running server.
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            serverLog_.push_back(line);
        };
        server_ = std::make_unique<bwserver::GameServer>(options);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        // The address is read only after a successful Start and has to be set before the first
        // AddQueue, or requests would go elsewhere.
        net().setServerAddress(server_->BaseUrl());

        // Stands in for the platform layer: store results are passed to the purchase object of the
        // current Document. It is looked up on each call, so the hooks hold no pointer that could
        // go stale.
        plat::NativeEntryPoints hooks;
        hooks.InappPurchaseSuccess = [](const std::string& receipt, const std::string& signature) {
            Document::getInstance()->getInAppPurchase()->onSuccess(receipt, signature);
        };
        hooks.InappPurchaseFail = [](int code) {
            Document::getInstance()->getInAppPurchase()->onFailure(code);
        };
        plat::SetNativeEntryPoints(hooks);
    }
    void TearDown() override {
        // The hooks are cleared first, so that no store answer can reach the Document while the
        // objects behind it are being taken down.
        plat::SetNativeEntryPoints({});
        delete Network::net;  // before the server: nothing stays in flight
        server_->Stop();
        delete DataManager::dataManager;
        LoopTest::TearDown();
    }

    static std::string Read(const std::string& path) {
        std::string bytes;
        bwserver::ReadWholeFile(path, &bytes);
        return bytes;
    }

    // Queues the action for the current scene and waits for its callback.
    HttpResultData Call(int action, std::unique_ptr<HttpPayload> payload = nullptr) {
        // Results are collected in a vector so that "no answer yet" can be told from an answer. If
        // the wait runs out, the check fails and an empty HttpResultData is returned instead of
        // calling front() on an empty vector.
        std::vector<HttpResultData> results;
        net().AddQueue(action, std::move(payload), Keep(&results), doc().getCurrentSceneType());
        EXPECT_TRUE(RunUntil([&] { return !results.empty(); }))
            << Network::actionToString(action) << " got no answer";
        // The callback may come before the queue has settled, so this waits until nothing is left
        // to send or receive. Tests can then read client and server state directly after the call.
        EXPECT_TRUE(RunUntilIdle());
        return results.empty() ? HttpResultData{} : results.front();
    }
    // The same, expecting success.
    HttpResultData Ok(int action, std::unique_ptr<HttpPayload> payload = nullptr) {
        // Checks the two ways to fail separately: errorText for a request that got no usable HTTP
        // answer, resultCode for a refusal inside the answer. The checks do not stop the test, and
        // r is returned either way. Use Call where a failure is what the test wants.
        HttpResultData r = Call(action, std::move(payload));
        EXPECT_FALSE(r.errorText.has_value())
            << Network::actionToString(action) << ": " << r.errorText.value_or("");
        EXPECT_EQ(r.resultCode, 0) << Network::actionToString(action) << ": " << r.body;
        return r;
    }

    // The title flow: login with the device id, then the user and event data.
    void LoadPlayer() {
        // The order matters: SetGuestID supplies the login id that Login sends, Login supplies the
        // user id that the later requests carry, and InitData runs once both user and event data
        // are parsed. The battle scene comes last, so tests start with it as the current scene.
        ShowScene(SceneType::Title);
        doc().SetGuestID();
        ASSERT_FALSE(doc().getLoginID().empty());
        Ok(ServerAction::Login);
        ASSERT_GT(gd().getUserUUID(), 0);
        HttpResultData user = Ok(ServerAction::Get_Userdata);
        ASSERT_TRUE(DataManager::getInstance()->ParseUserData(user.body));
        HttpResultData events = Ok(ServerAction::Get_Eventdata);
        ASSERT_TRUE(DataManager::getInstance()->ParseEventData(events.body));
        gd().InitData();
        gd().isUserDataLoaded = true;
        battle = ShowScene<RecordingBattleScene>(SceneType::Battle);
    }

    // The account as the server keeps it ("user" of the account file).
    bwserver::JsonDocument ServerAccount() {
        // Reads the account anew on each call, so a check after an action sees what the server has
        // stored by then and not an earlier copy.
        bwserver::JsonDocument stored;
        std::string text;
        EXPECT_TRUE(server_->ReadAccount(gd().getUserUUID(), &text));
        bwserver::ParseJson(text, stored);
        return stored;
    }
    int ServerUserInt(const char* key) {
        // The document is kept in a local because user is a reference into it. The result is -1 if
        // the field is absent or is not an integer, so a number stored as text, such as "click",
        // has to be read with ServerUserText.
        bwserver::JsonDocument stored = ServerAccount();
        const auto& user = stored["user"];
        return user.HasMember(key) && user[key].IsInt() ? user[key].GetInt() : -1;
    }
    std::string ServerUserText(const char* key) {
        bwserver::JsonDocument stored = ServerAccount();
        const auto& user = stored["user"];
        return user.HasMember(key) && user[key].IsString() ? user[key].GetString() : "<none>";
    }

    // Action names in the order the server answered them.
    std::vector<std::string> ServedActions() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> out;
        for (const std::string& line : serverLog_) {
            // rfind with position 0 is a prefix test, so other log lines are skipped. The name is
            // what stands between "POST " and the first bracket: in "POST Login(" the bracket is
            // at 10, so 10 - 5 = 5 characters from position 5 give "Login".
            if (line.rfind("POST ", 0) == 0) {
                out.push_back(line.substr(5, line.find('(') - 5));
            }
        }
        return out;
    }

    // Makes the server misbehave for the next count requests of one action. The meaning of value
    // depends on kind: milliseconds for Delay, the result code for Result, and ignored for the
    // other kinds.
    void AddFault(bwserver::FaultKind kind, int action, int count, int value = 0) {
        bwserver::Fault fault;
        fault.kind = kind;
        fault.action = action;
        fault.count = count;
        fault.delay_ms = kind == bwserver::FaultKind::Delay ? value : 0;
        fault.result_code = kind == bwserver::FaultKind::Result ? value : 0;
        server_->AddFault(fault);
    }

    // Fetched through the game data on each call, so a check made after an answer reads the
    // current account object.
    Resource::Account& account() { return *gd().resourceData.account; }

    // Members are destroyed from the bottom up. The folder thus outlives server_, but mutex_ and
    // serverLog_, which the server's log callback uses, go before it. That is why TearDown has to
    // stop the server itself.
    iotest::TempFolder accounts_;
    std::unique_ptr<bwserver::GameServer> server_;
    std::mutex mutex_;
    std::vector<std::string> serverLog_;
    // Null until LoadPlayer has run. The tests read it only while that battle scene is still the
    // current one.
    RecordingBattleScene* battle = nullptr;
    // Created with the fixture, before SetUp, so it also holds what is logged during the login.
    eng::LogCapture log;
};

TEST_F(ServerLink, TheTitleFlowLoadsANewPlayerFromTheServer) {
    ShowScene(SceneType::Title);
    // Asked before LoadPlayer, so this request has to work without a user id.
    HttpResultData version = Ok(ServerAction::Version_Check);
    EXPECT_NE(version.body.find("\"client\":\"2.01\""), std::string::npos) << version.body;
    LoadPlayer();
    EXPECT_GE(gd().getUserUUID(), 100001);
    EXPECT_EQ(account().cash, 100);
    EXPECT_EQ(account().money, Number(500));
    EXPECT_EQ(account().tutorial_progress, 0);
    EXPECT_EQ(account().stage_lv, 1);
    const Resource::Character* knight = gd().resourceData.characters.at(1).get();
    EXPECT_NE(knight->index, 0);
    // A new player's heroes are all in reserve: the tutorial places one.
    EXPECT_EQ(knight->place, 0);
    EXPECT_EQ(knight->pos, 0);
    EXPECT_EQ(gd().resourceData.ownedHeroes.size(), 3u);
    // The login id is sent but never logged.
    for (const std::string& line : log.lines()) {
        // The scan comes after the whole title flow, so it covers the lines logged for Login and
        // for the two data requests that follow.
        EXPECT_EQ(line.find(doc().getLoginID()), std::string::npos) << line;
    }
}

TEST_F(ServerLink, PlayCountersAndPendingMoneyReachTheServerOnce) {
    LoadPlayer();
    for (int i = 0; i < 5; ++i) {
        gd().AddClick(false);
    }
    gd().AddClick(true);
    gd().AddMoney(Number(40));
    Ok(ServerAction::Update_User);
    // A critical click is counted apart from normal ones: five calls with false and one with true
    // give 5 and 1, not 6 and 1.
    EXPECT_EQ(account().click, 5);
    EXPECT_EQ(account().critical_click, 1);
    EXPECT_EQ(ServerUserText("click"), "5");
    // 500 at the start plus 40 pending makes 540. The client must show the same sum, which it
    // would not if the pending 40 were added again on top of the answer.
    EXPECT_EQ(ServerUserInt("money:n"), 540);
    EXPECT_EQ(account().money, Number(540));
    // Nothing new: the next report carries only the user id and changes nothing.
    Ok(ServerAction::Update_User);
    // If the first report had not cleared the pending amounts, this one would send them again and
    // the server would hold 10 clicks and 580 money.
    EXPECT_EQ(ServerUserText("click"), "5");
    EXPECT_EQ(ServerUserInt("money:n"), 540);
}

TEST_F(ServerLink, TouchUpgradesQueuedBehindARequestReachTheServerAsOne) {
    LoadPlayer();
    // The delay keeps Get_Ranking in flight for 150 ms, so that the three upgrades below wait in
    // the queue together. Without it the first could be sent before the others arrive, and there
    // would be nothing to merge.
    AddFault(bwserver::FaultKind::Delay, ServerAction::Get_Ranking, 1, 150);
    net().AddQueue(ServerAction::Get_Ranking, nullptr, nullptr, SceneType::Battle);
    // The queue is no longer ready once a request is under way, so from here on new actions can
    // only wait.
    ASSERT_TRUE(RunUntil([&] { return !net().isReady(); }));
    std::vector<HttpResultData> results;
    for (int i = 0; i < 3; ++i) {
        net().AddQueue(ServerAction::Upgrade_Touch_Lv, Ints({1, 0, 0}), Keep(&results),
                       SceneType::Battle);
    }
    ASSERT_TRUE(RunUntilIdle());
    // Three calls with a callback each produce one answer and one callback. The merged request
    // still carries all three steps, which is why the level ends at 4.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].resultCode, 0);
    EXPECT_EQ(ServerUserInt("click_lv"), 4);
    EXPECT_EQ(account().click_lv, 4);
    // The full list is compared, so a second Upgrade_Touch_Lv or any other extra request would
    // fail the test.
    EXPECT_EQ(ServedActions(), (std::vector<std::string>{"Login", "Get_Userdata", "Get_Eventdata",
                                                         "Get_Ranking", "Upgrade_Touch_Lv"}));
}

TEST_F(ServerLink, FrontQueuedActionsReachTheServerFirst) {
    LoadPlayer();
    AddFault(bwserver::FaultKind::Delay, ServerAction::Get_Ranking, 1, 150);
    net().AddQueue(ServerAction::Get_Ranking, nullptr, nullptr, SceneType::Battle);
    ASSERT_TRUE(RunUntil([&] { return !net().isReady(); }));
    // Get_Postdata and Tutorial_Progress are put at the front of the waiting actions, Update_User
    // is not. The queue grows as Update_User, then Get_Postdata, Update_User, then
    // Tutorial_Progress, Get_Postdata, Update_User. Get_Ranking is already on its way and cannot
    // be overtaken.
    net().AddQueue(ServerAction::Update_User, nullptr, nullptr, SceneType::Battle);
    net().AddQueue(ServerAction::Get_Postdata, nullptr, nullptr, SceneType::Battle);
    net().AddQueue(ServerAction::Tutorial_Progress, Ints({100}), nullptr, SceneType::Battle);
    ASSERT_TRUE(RunUntilIdle());
    std::vector<std::string> served = ServedActions();
    ASSERT_GE(served.size(), 4u);
    // Only the last four are compared, since the log also holds the requests of LoadPlayer.
    EXPECT_EQ(std::vector<std::string>(served.end() - 4, served.end()),
              (std::vector<std::string>{"Get_Ranking", "Tutorial_Progress", "Get_Postdata",
                                        "Update_User"}));
    EXPECT_EQ(ServerUserInt("tutorial_progress"), 100);
    EXPECT_EQ(gd().resourceData.posts.size(), 1u);
}

TEST_F(ServerLink, HeroesMasteriesAndStonesFollowTheServer) {
    LoadPlayer();
    // A mastery of the hero in battle.
    int mastery = 0;
    // The mastery is looked up in the design data instead of being written as a number, so the
    // test does not depend on the ids in the seed file.
    for (const auto& entry : gd().shareData.masteries) {
        if (entry.second->share_character_index == 1) {
            mastery = entry.first;
            break;
        }
    }
    ASSERT_NE(mastery, 0);
    Ok(ServerAction::Upgrade_Mastery_Lv, Ints({mastery, 2, 0, 0}));
    EXPECT_EQ(gd().resourceData.masteries.at(mastery)->lv, 2);
    EXPECT_NE(gd().resourceData.masteries.at(mastery)->index, 0);
    EXPECT_EQ(account().mastery_upgrade, 2);

    // The second hero into battle slot 2.
    Ok(ServerAction::Change_Character_Place, Ints({2, 1, 2}));
    // The three ints are the hero, the place and the slot: hero 2 goes to place 1, pos 2.
    EXPECT_EQ(gd().resourceData.characters.at(2)->place, 1);
    EXPECT_EQ(gd().resourceData.characters.at(2)->pos, 2);

    // A platinum box: cash for hero or weapon stones.
    Ok(ServerAction::Random_Box_Open, Ints({1}));
    EXPECT_LT(account().cash, 100);
    // The box may give either kind of stone, so both lists are added up before the minimum of 5 is
    // checked.
    int stones = 0;
    for (const auto& entry : gd().resourceData.characterStones) {
        stones += entry.second->num;
    }
    for (const auto& entry : gd().resourceData.weaponStones) {
        stones += entry.second->num;
    }
    EXPECT_GE(stones, 5);
    EXPECT_EQ(account().cash, ServerUserInt("cash"));

    // Stones granted directly (a hashed action with two ints).
    Ok(ServerAction::Add_Character_Stone, Ints({3, 7}));
    // At least 7 and not exactly 7, because the box opened above may already have given stones of
    // hero 3.
    EXPECT_GE(gd().resourceData.characterStones.at(3)->num, 7);
}

TEST_F(ServerLink, MailShopWorldMineAndRaidAnswersFillTheirLists) {
    LoadPlayer();
    // Mail: the welcome mail, then its reward by its 64-bit id.
    Ok(ServerAction::Get_Postdata);
    ASSERT_EQ(gd().resourceData.posts.size(), 1u);
    auto mailId = std::make_unique<HttpPayload>();
    // The id is copied into the payload before ClearPostData empties the list it is read from. It
    // goes into ids, not the ints that Ints() fills, because it is 64 bits wide.
    mailId->ids.push_back(gd().resourceData.posts[0]->index);
    gd().ClearPostData();
    Ok(ServerAction::Post_Reward, std::move(mailId));
    EXPECT_EQ(account().cash, 200);
    // The list was emptied by hand above, so this shows that the reward's answer does not bring
    // the collected mail back.
    EXPECT_TRUE(gd().resourceData.posts.empty());

    // Shop offers, then one bought by its id.
    Ok(ServerAction::Get_Shop_Data);
    ASSERT_FALSE(gd().resourceData.coinShopList.empty());
    auto offer = std::make_unique<HttpPayload>();
    offer->ids.push_back(gd().resourceData.coinShopList[0]->index);
    Ok(ServerAction::Purchase_Shop_List, std::move(offer));

    // World: rewards, then a stage start that takes stamina.
    Ok(ServerAction::Get_World_Data);
    EXPECT_FALSE(gd().resourceData.worldRewards.empty());
    Ok(ServerAction::Start_World, Ints({1, 1}));
    EXPECT_EQ(account().stamina, ServerUserInt("stamina"));
    EXPECT_LT(account().stamina, 100);

    // Mines: open one, then report what it dug (an array of records).
    Ok(ServerAction::Get_MineData);
    int mine = gd().shareData.mines.begin()->first;
    Ok(ServerAction::Mine_Open, Ints({mine}));
    ASSERT_EQ(gd().resourceData.mines.count(mine), 1u);
    ASSERT_TRUE(gd().resourceData.mines.at(mine)->isOpen);
    // Kept before the report, because the record below raises the level by 2 and the check is
    // relative to it.
    const int level = gd().resourceData.mines.at(mine)->lv;
    auto dug = std::make_unique<HttpPayload>();
    dug->mines.push_back(MineServerData{mine, 2, Number(123)});
    Ok(ServerAction::Mine_Data_Update, std::move(dug));
    EXPECT_EQ(gd().resourceData.mines.at(mine)->lv, level + 2);

    // Raid: a result (the damage packed in one integer), the ranking, the top list.
    Ok(ServerAction::Worldboss_Result, Ints({2 * 10000000 + 5}));
    // The packed integer is unit * 10000000 + number: 20000005 splits into unit 2 and number 5,
    // which is Number(5, 2).
    EXPECT_EQ(account().rankingDamage, Number(5, 2));
    EXPECT_EQ(account().ranking, 1);
    Ok(ServerAction::Get_Ranker);
    // todayRanker is keyed by rank, and the only player on this server is first.
    ASSERT_EQ(gd().todayRanker.count(1), 1u);
    EXPECT_EQ(gd().todayRanker.at(1)->damage, Number(5, 2));

    // Texts and a flag.
    Ok(ServerAction::Change_NickName, Texts({"Tester"}));
    EXPECT_EQ(ServerUserText("nick_name"), "Tester");
    doc().SwitchPushEvent(false);
    // SwitchPushEvent queues its request itself and hands back no result, so the test waits for
    // the queue to empty before it reads the account.
    ASSERT_TRUE(RunUntilIdle());
    bwserver::JsonDocument stored = ServerAccount();
    EXPECT_TRUE(stored["user"]["push_on"].IsFalse());
}

TEST_F(ServerLink, AHashedActionWithATamperedBodyIsRefused) {
    LoadPlayer();
    const int moneyLv = ServerUserInt("money_lv");
    // The form as the queue builds it, with the data changed after hashing.
    const std::string json =
        "{\"uuid\":\"" + std::to_string(gd().getUserUUID()) + "\",\"money:n\":0,\"money:u\":0}";
    std::string form = net().MakeFormBody(ServerAction::Upgrade_Money_Lv, json);
    // The replacement data has to be URL-encoded like the real one, or the quotes and braces would
    // break the form and the request could fail for a reason other than its hash.
    const std::string tampered = Network::qURLencode(
        ("{\"uuid\":\"" + std::to_string(gd().getUserUUID()) + "\",\"money:n\":9999,\"money:u\":9}")
            .c_str());
    // Keeps everything from "&hash=" on, so the hash still belongs to the first body while the
    // data in front of it is new.
    form = "index=10&data=" + tampered + form.substr(form.find("&hash="));
    // Sent with a separate client, since the queue would compute a matching hash for whatever it
    // sends.
    eng::HttpClient client;
    eng::HttpResponse answer;
    bool done = false;
    eng::HttpRequest request;
    request.method = eng::HttpMethod::Post;
    request.url = server_->BaseUrl();
    request.body = form;
    request.callback = [&](const eng::HttpResponse& r) {
        answer = r;
        done = true;
    };
    client.Send(std::move(request));
    ASSERT_TRUE(RunUntil([&] { return done; }));
    // A refusal is a normal HTTP answer. Only the result field in the body tells it from a
    // success.
    EXPECT_TRUE(answer.succeeded);
    EXPECT_EQ(std::string(answer.body.begin(), answer.body.end()), "{\"result\":91}");
    EXPECT_EQ(ServerUserInt("money_lv"), moneyLv);

    // Through the queue with a salt the server does not share: refused too,
    // and nothing is applied.
    ASSERT_TRUE(Config::SetRequestHashSalt("wrongsal"));
    // Call and not Ok, because the refusal is expected. The salt differs on the client only, and
    // SetUp sets the shared one again for the next test.
    HttpResultData r = Call(ServerAction::Upgrade_Money_Lv);
    EXPECT_FALSE(r.errorText.has_value());
    EXPECT_EQ(r.resultCode, 91);
    EXPECT_EQ(ServerUserInt("money_lv"), moneyLv);
    EXPECT_EQ(account().money_lv, moneyLv);
}

TEST_F(ServerLink, TwoFailuresAreResentAtOnceAndAThirdReachesTheCallback) {
    LoadPlayer();
    // Two faults use up the two resends, and the third try gets through. The caller sees one
    // success, and the retry count is back at 0 for the next request.
    AddFault(bwserver::FaultKind::Http500, ServerAction::Change_NickName, 2);
    HttpResultData r = Call(ServerAction::Change_NickName, Texts({"Second"}));
    EXPECT_FALSE(r.errorText.has_value());
    EXPECT_EQ(r.resultCode, 0);
    EXPECT_EQ(ServerUserText("nick_name"), "Second");
    EXPECT_EQ(net().getRetryCount(), 0);

    // One HTTP 500 and two dropped connections make three failures in a row. Both kinds count
    // towards the same limit, so the error now reaches the callback.
    AddFault(bwserver::FaultKind::Http500, ServerAction::Change_NickName, 1);
    AddFault(bwserver::FaultKind::Drop, ServerAction::Change_NickName, 2);
    r = Call(ServerAction::Change_NickName, Texts({"Third"}));
    ASSERT_TRUE(r.errorText.has_value());
    // resultCode stays 0 when no answer could be read, so a caller has to look at errorText first
    // and must not take 0 alone as success.
    EXPECT_EQ(r.resultCode, 0);
    EXPECT_EQ(ServerUserText("nick_name"), "Second");
    EXPECT_TRUE(log.Contains("XXX--- HTTP FAIL ------ \nHTTP status 500"));
    EXPECT_TRUE(log.Contains("Network Retry --> Count( 2 )"));
}

TEST_F(ServerLink, AnAnswerForASceneThatWasLeftChangesTheStateButCallsNobody) {
    LoadPlayer();
    ShowScene(SceneType::Title);
    AddFault(bwserver::FaultKind::Delay, ServerAction::Get_Postdata, 1, 150);
    int calls = 0;
    net().AddQueue(
        ServerAction::Get_Postdata, nullptr, [&calls](HttpResultData) { ++calls; },
        SceneType::Title);
    // The request must be under way for the Title scene before the scene changes, and the 150 ms
    // delay leaves time to do so before the answer is there.
    ASSERT_TRUE(RunUntil([&] { return !net().isReady(); }));
    // The battle scene takes over before any further frame can deliver the answer.
    doc().SetScene(eng::CreateNode<RecordingBattleScene>(), SceneType::Battle);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(calls, 0);
    // Answers are applied to the game data whatever the scene is. Only the callback depends on the
    // scene the request was queued for.
    EXPECT_EQ(gd().resourceData.posts.size(), 1u);
}

TEST_F(ServerLink, AnAnswerThatIsNotJsonIsCode1000AndChangesNothing) {
    LoadPlayer();
    AddFault(bwserver::FaultKind::NotJson, ServerAction::Get_Postdata, 1);
    HttpResultData r = Call(ServerAction::Get_Postdata);
    // The HTTP exchange itself worked, so this is no transport error and is reported through
    // resultCode alone.
    EXPECT_FALSE(r.errorText.has_value());
    EXPECT_EQ(r.resultCode, ResultCode::NotJson);
    EXPECT_TRUE(gd().resourceData.posts.empty());
}

// ---- store purchases ----

class ServerPurchase : public ServerLink {
protected:
    InAppPurchase& iap() { return *doc().getInAppPurchase(); }

    // The shop's first step: the product into the purchase object, then the
    // one-time key from the server; its answer opens the store.
    void StartPurchase(const std::string& productId) {
        // The product has to be set before the key is requested, because the answer to that
        // request opens the store with whatever product is set by then.
        iap().SetPid(productId);
        Ok(ServerAction::Get_InappOtpKey, Texts({productId}));
    }
};

TEST_F(ServerPurchase, AGrantedPurchaseIsConsumedOnce) {
    LoadPlayer();
    // The store's answer is scripted first, since StartPurchase already runs on into the store
    // call.
    platform_.ScriptPurchase(plat::PurchaseAnswer::Success("{\"orderId\":\"GPA.7\"}", "SIG-7"));
    StartPurchase("brackwater.gems.100");
    ASSERT_EQ(platform_.Count("InappBuy"), 1);
    EXPECT_EQ(platform_.Last("InappBuy")->Text(0), "brackwater.gems.100");
    // The second argument is the one-time key from the server, 32 characters long.
    EXPECT_EQ(platform_.Last("InappBuy")->Text(1).size(), 32u);
    // Consuming is the last step: the store's receipt goes to the server, and the purchase is
    // consumed after the server has answered.
    ASSERT_TRUE(RunUntil([&] { return platform_.Count("InappConsume") == 1; }));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(account().cash, 200);
    EXPECT_EQ(account().purchase, 1);
    EXPECT_EQ(ServerUserInt("cash"), 200);
    EXPECT_EQ(platform_.Last("InappConsume")->Text(0), "{\"orderId\":\"GPA.7\"}");
    EXPECT_TRUE(battle->reconnectCodes.empty());
    // A few more frames give a repeated consume the chance to show up before the count is checked
    // again.
    eng::Director::Instance().stepFrames(3);
    EXPECT_EQ(platform_.Count("InappConsume"), 1);
}

TEST_F(ServerPurchase, AReceiptGrantedBeforeIsConsumedAndEndsOnTheReconnectScene) {
    LoadPlayer();
    platform_.ScriptPurchase(plat::PurchaseAnswer::Success("R-same", "S"));
    StartPurchase("brackwater.gems.100");
    ASSERT_TRUE(RunUntil([&] { return platform_.Count("InappConsume") == 1; }));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(account().cash, 200);

    // The same receipt again (the store handed it out twice).
    StartPurchase("brackwater.gems.100");
    ASSERT_TRUE(RunUntil([&] { return !battle->reconnectCodes.empty(); }));
    EXPECT_EQ(battle->reconnectCodes, std::vector<int>{ResultCode::AlreadyGranted});
    // The repeated receipt is consumed as well, so the count goes to 2, but cash stays at 200: 100
    // at the start plus one grant of 100.
    EXPECT_EQ(platform_.Count("InappConsume"), 2);
    EXPECT_EQ(account().cash, 200);
    EXPECT_EQ(ServerUserInt("cash"), 200);
}

TEST_F(ServerPurchase, AFailedStorePurchaseSendsNothing) {
    LoadPlayer();
    platform_.ScriptPurchase(plat::PurchaseAnswer::Failure(101));
    StartPurchase("brackwater.gems.100");
    // Delivers the store's scripted failure if it is waiting in the main thread queue.
    eng::MainThreadQueue::Instance().RunPending();
    ASSERT_TRUE(RunUntil([&] { return !battle->reconnectCodes.empty(); }));
    EXPECT_EQ(battle->reconnectCodes, std::vector<int>{ResultCode::PurchaseFailed});
    EXPECT_EQ(platform_.Count("InappConsume"), 0);
    EXPECT_EQ(ServerUserInt("cash"), 100);
    std::vector<std::string> served = ServedActions();
    // The key request is the last thing the server saw, so the failed purchase was not reported to
    // it.
    EXPECT_EQ(served.back(), "Get_InappOtpKey");
}

TEST_F(ServerPurchase, UnconsumedPurchasesAreRestoredAndConsumedWhenHandled) {
    LoadPlayer();
    // One purchase granted earlier but never consumed, one never granted, and
    // one without a product.
    platform_.ScriptPurchase(plat::PurchaseAnswer::Success("R-old", "S-old"));
    ShowScene(SceneType::World);  // finished away from the battle: not sent
    iap().SetPid("brackwater.gems.100");
    // Buy is called directly, without asking the server for a key, so the store purchase finishes
    // without the server having heard of it.
    iap().Buy("key");
    eng::MainThreadQueue::Instance().RunPending();
    ShowScene(SceneType::Title);
    // The texts are read in threes: product, receipt, signature. The ten texts make three
    // purchases and one left over, "dangling", which must be ignored, and the second purchase has
    // an empty product.
    Ok(ServerAction::Restore_InappBuy,
       Texts({"brackwater.gems.100", "{\"o\":\"R-new\"}", "S1", "", "R-nopid", "S2",
              "brackwater.gems.550", "R-old", "S-old", "dangling"}));
    // 100 at the start, 100 for the first purchase and 600 for the third. The one without a
    // product adds nothing.
    EXPECT_EQ(account().cash, 100 + 100 + 600);
    std::vector<std::string> consumed;
    for (const plat::CallRecord& call : platform_.Calls()) {
        if (call.method == "InappConsume") {
            consumed.push_back(call.Text(0));
        }
    }
    // The handled receipts are consumed in the order they were sent. "R-nopid" must not appear,
    // because it was not granted.
    EXPECT_EQ(consumed, (std::vector<std::string>{"{\"o\":\"R-new\"}", "R-old"}));
}

}  // namespace
