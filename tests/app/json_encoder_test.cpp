// Request encoders: the exact JSON text of every action, the state each one
// folds or resets, and the refusal of payloads too short for their action.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/json_helper.h"
#include "engine/log.h"
#include "tests/app/codec_fixture.h"

namespace {

using codectest::CodecTest;

// Describes a request's payload by value, so the case tables can list many of them and one row can
// be encoded again. The flow is builder (None, Ints, Ids, Texts, Flags), then Request(), which
// copies the lists into a fresh HttpPayload, then Encode(). It has no field for mine records; the
// mine update test writes those into the request directly.
struct Payload {
    // Tells a missing payload from an empty one. While false, Request() leaves the request's
    // payload pointer null, whatever the lists hold.
    bool present = false;
    std::vector<int> ints;
    // 64-bit ids have their own list. An encoder that wants an id does not fall back to ints:
    // Post_Reward with Ints({12}) is refused below.
    std::vector<long long> ids;
    std::vector<std::string> texts;
    std::vector<bool> flags;
};

// Means a null payload, which differs from Texts({}), where the payload exists but its list is
// empty. Restore_InappBuy is tried with both and must write "restore":[] for each.
Payload None() {
    return Payload{};
}
// Fills one list and leaves the others empty. The refusal test uses this to hand an action the
// wrong kind of value, as with Ints({1}) for Start_Worldboss, which reads a flag.
Payload Ints(std::vector<int> ints) {
    Payload p;
    p.present = true;
    p.ints = std::move(ints);
    return p;
}
Payload Ids(std::vector<long long> ids) {
    Payload p;
    p.present = true;
    p.ids = std::move(ids);
    return p;
}
Payload Texts(std::vector<std::string> texts) {
    Payload p;
    p.present = true;
    p.texts = std::move(texts);
    return p;
}
Payload Flags(std::vector<bool> flags) {
    Payload p;
    p.present = true;
    p.flags = std::move(flags);
    return p;
}

class EncoderTest : public CodecTest {
protected:
    // Builds a request without the network queue, so that a test controls the moment of encoding.
    // Nothing is encoded here: the body stays unset and pending money is not read until
    // codec().Encode() runs. The lists are copied, so the caller's Payload can be used again.
    HttpRequestData Request(int action, const Payload& p) {
        HttpRequestData request;
        request.action = action;
        if (p.present) {
            request.payload = std::make_unique<HttpPayload>();
            request.payload->ints = p.ints;
            request.payload->ids = p.ids;
            request.payload->texts = p.texts;
            request.payload->flags = p.flags;
        }
        return request;
    }

    // The body, or "<refused>".
    std::string Encode(int action, const Payload& p) {
        HttpRequestData request = Request(action, p);
        // A refusal must leave the body empty, so no half-written object can be sent. The marker
        // text is needed because an empty body is also a valid success, as for Version_Check. The
        // check is non-fatal, so the caller still gets the marker and can report its action
        // number.
        if (!codec().Encode(request)) {
            EXPECT_TRUE(request.body.empty());
            return "<refused>";
        }
        return request.body;
    }

    // A reference to the live counters: what a test writes here is what the encoder reads, and a
    // fold shows through the same reference afterwards.
    UpdateUserData& counters() { return gd().updateUserData; }
};

// Pending money 250 while encoding; each money-carrying action folds it.
struct TextCase {
    int action;
    Payload payload;
    // The whole expected body, compared character for character. An empty string means success
    // with nothing to send; a refusal would give "<refused>" instead.
    const char* json;
};

// Comparing whole strings fixes the order of members and the absence of optional ones, not just
// their values. Stage_Clear, for example, has no cash member without a payload and gains "cash":5
// with Ints({5}).
TEST_F(EncoderTest, EveryActionWritesItsMembersInOrder) {
    // Gives the id that the Login row expects, so it has to come before the loop. The other rows
    // identify the player by uuid instead.
    doc().NativeLoginResult(true, "acct-42", "token");
    const std::string u = R"({"uuid":"1001")";
    // A payload value's position decides its member. For touch upgrades {3, 1500, 1} gives lv 3
    // and price 1500 in unit 1, while the money comes from the pending 250. For Mine_Place the
    // first six values are index, dps pair, hp pair and is_change; then come pairs of position and
    // hero. In {1, 300, 0, 5000, 1, 1, 1, 2, 2, 1} the tail (1, 2), (2, 1) becomes hero 2 at pos 1
    // and hero 1 at pos 2. With is_change 0 there is no character array at all.
    const TextCase cases[] = {
        {ServerAction::Version_Check, None(), ""},
        {ServerAction::Login, None(), R"({"id":"acct-42"})"},
        {ServerAction::Get_Userdata, None(), R"({"uuid":"1001"})"},
        {ServerAction::Get_Eventdata, None(), ""},
        {ServerAction::Upgrade_Money_Lv, None(), R"({"uuid":"1001","money:n":250,"money:u":0})"},
        {ServerAction::Upgrade_Touch_Lv, Ints({3, 1500, 1}),
         R"({"uuid":"1001","lv":3,"money:n":250,"money:u":0,"price:n":1500,"price:u":1})"},
        {ServerAction::Stage_Clear, None(), R"({"uuid":"1001"})"},
        {ServerAction::Stage_Clear, Ints({5}), R"({"uuid":"1001","cash":5})"},
        {ServerAction::Change_Cur_Stage, Ints({7}), R"({"uuid":"1001","stage":7})"},
        {ServerAction::Upgrade_Mastery_Lv, Ints({101, 10, 12345, 2}),
         R"({"uuid":"1001","share:mastery:index":101,"lv":10,"money:n":250,"money:u":0,)"
         R"("price:n":12345,"price:u":2})"},
        {ServerAction::Change_Character_Place, Ints({2, 1, 3}),
         R"({"uuid":"1001","share:character:index":2,"place":1,"pos":3})"},
        {ServerAction::Skill_Use, Ints({1}), R"({"uuid":"1001","share:character:index":1})"},
        // weapon first in the payload, hero first in the object
        {ServerAction::Change_Weapon, Ints({3, 1}),
         R"({"uuid":"1001","share:character:index":1,"share:weapon:index":3})"},
        {ServerAction::Daily_Quest_Reward, Ints({4}), R"({"uuid":"1001","type":4})"},
        {ServerAction::Random_Box_Open, Ints({2}),
         R"({"uuid":"1001","type":2,"money:n":250,"money:u":0})"},
        {ServerAction::Get_Postdata, None(), R"({"uuid":"1001"})"},
        {ServerAction::Post_Reward, Ids({9000000001LL}), R"({"uuid":"1001","index":"9000000001"})"},
        {ServerAction::Add_Cash, None(), R"({"uuid":"1001"})"},
        {ServerAction::Add_Cash, Ints({30}), R"({"uuid":"1001","cash":30})"},
        {ServerAction::Add_Character_Stone, Ints({2, 5}), R"({"uuid":"1001","index":2,"num":5})"},
        {ServerAction::Add_Weapon_Stone, Ints({1, 3}), R"({"uuid":"1001","index":1,"num":3})"},
        {ServerAction::Upgrade_Character, Ints({2}), R"({"uuid":"1001","index":2})"},
        {ServerAction::Upgrade_Weapon, Ints({1}), R"({"uuid":"1001","index":1})"},
        {ServerAction::Money_Fill, None(), R"({"uuid":"1001"})"},
        {ServerAction::Exchange_Coin, Ints({1, 3}), R"({"uuid":"1001","type":1,"index":3})"},
        {ServerAction::Get_Resource_List, Ints({4}), R"({"version":4})"},
        {ServerAction::Start_World, Ints({1, 2}), R"({"uuid":"1001","area":1,"stage":2})"},
        {ServerAction::World_Clear, Ints({1, 2, 1, 3, 777, 1}),
         R"({"uuid":"1001","area":1,"stage":2,"is_reward":1,"grade":3,"money:n":777,)"
         R"("money:u":1})"},
        {ServerAction::Get_MineData, None(), R"({"uuid":"1001"})"},
        {ServerAction::World_StageFail, Ints({2, 1}), R"({"uuid":"1001","area":2,"stage":1})"},
        {ServerAction::Mine_Data_Update, None(), R"({"uuid":"1001"})"},
        {ServerAction::Mine_Open, Ints({2}),
         R"({"uuid":"1001","share:mine:index":2,"money:n":250,"money:u":0})"},
        {ServerAction::Mine_Reward, Ints({1}), R"({"uuid":"1001","share:mine:index":1})"},
        {ServerAction::Mine_Place, Ints({1, 300, 0, 5000, 1, 1, 1, 2, 2, 1}),
         R"({"uuid":"1001","share:mine:index":1,"dps:n":300,"dps:u":0,"hp:n":5000,"hp:u":1,)"
         R"("is_change":1,"character":[{"share:character:index":2,"pos":1},)"
         R"({"share:character:index":1,"pos":2}]})"},
        {ServerAction::Mine_Place, Ints({2, 10, 0, 20, 0, 0}),
         R"({"uuid":"1001","share:mine:index":2,"dps:n":10,"dps:u":0,"hp:n":20,"hp:u":0,)"
         R"("is_change":0})"},
        // a position without its hero is not sent
        {ServerAction::Mine_Place, Ints({2, 10, 0, 20, 0, 1, 4}),
         R"({"uuid":"1001","share:mine:index":2,"dps:n":10,"dps:u":0,"hp:n":20,"hp:u":0,)"
         R"("is_change":1,"character":[]})"},
        {ServerAction::Wakeup_Character, Ints({1}), R"({"uuid":"1001","index":1})"},
        {ServerAction::Fairy_Shop_Open, None(), R"({"uuid":"1001"})"},
        {ServerAction::Get_Shop_Data, None(), R"({"uuid":"1001"})"},
        {ServerAction::Reset_Shop_List, Ints({1}), R"({"uuid":"1001","shop_type":1})"},
        {ServerAction::Purchase_Shop_List, Ids({1004}), R"({"uuid":"1001","index":"1004"})"},
        {ServerAction::Tutorial_Progress, Ints({100}), R"({"uuid":"1001","progress":100})"},
        {ServerAction::World_Ticket_Use, Ints({1, 3, 0, 50, 2}),
         R"({"uuid":"1001","area":1,"stage":3,"is_reward":0,"money:n":50,"money:u":2})"},
        {ServerAction::Buy_Stamina, None(), R"({"uuid":"1001"})"},
        {ServerAction::Get_World_Data, Ints({9}), R"({"uuid":"1001","cash":9})"},
        {ServerAction::Reward_World, Ints({2}), R"({"uuid":"1001","area":2})"},
        {ServerAction::Event_Push_OnOff, Flags({true}), R"({"uuid":"1001","is_on":true})"},
        {ServerAction::Get_InappOtpKey, Texts({"gem_100"}), R"({"uuid":"1001","pid":"gem_100"})"},
        {ServerAction::Reward_InappBuy,
         Texts({"gem_100", "otp-1", R"({"orderId":"A.1","state":0})", "sig=="}),
         R"({"uuid":"1001","pid":"gem_100","otp":"otp-1",)"
         R"("receipt":"{$orderId$:$A.1$,$state$:0}","signature":"sig==","platform":"ANDROID"})"},
        {ServerAction::Restore_InappBuy, Texts({}),
         R"({"uuid":"1001","restore":[],"platform":"ANDROID"})"},
        {ServerAction::Change_Native_Login, Texts({"g-77", "Ann"}),
         R"({"uuid":"1001","id":"g-77","name":"Ann"})"},
        {ServerAction::Rebirth, Ints({1}), R"({"uuid":"1001","type":1})"},
        {ServerAction::Random_Statue_Open, None(), R"({"uuid":"1001"})"},
        {ServerAction::Statue_Remove, Ints({2}), R"({"uuid":"1001","share:statue:index":2})"},
        {ServerAction::Statue_Upgrade, Ints({3}), R"({"uuid":"1001","share:statue:index":3})"},
        {ServerAction::Worldboss_Result, Ints({20000005}), R"({"uuid":"1001","damage":20000005})"},
        {ServerAction::Get_Ranking, None(), R"({"uuid":"1001"})"},
        {ServerAction::Start_Worldboss, Flags({false}), R"({"uuid":"1001","type":false})"},
        {ServerAction::Get_Ranker, None(), R"({"uuid":"1001"})"},
        {ServerAction::Get_Worldboss_Reward, None(), R"({"uuid":"1001"})"},
        // text is escaped as JSON; other bytes are sent as they are
        {ServerAction::Change_NickName, Texts({"Ann \"the\" \xE2\x9C\x93"}),
         R"({"uuid":"1001","nickname":"Ann \"the\" )"
         "\xE2\x9C\x93\"}"},
        {ServerAction::Get_Ranker_Medal, None(), R"({"uuid":"1001"})"},
        {ServerAction::Get_Ranking_Medal, None(), R"({"uuid":"1001"})"},
        {ServerAction::Get_Ranker_Yesterday, None(), R"({"uuid":"1001"})"},
    };
    for (const TextCase& c : cases) {
        // Set again for each row, because a row that sends pending money also clears it; without
        // this the next such row would send 0.
        counters().pendingMoney = Number(250);
        EXPECT_EQ(Encode(c.action, c.payload), c.json) << "action " << c.action;
    }
}

// Folding adds the pending amount to both the current and the accumulated money, then clears it:
// 1000 + 250 = 1250 and 5000 + 250 = 5250. If the clearing were lost, the same 250 would be sent
// and credited again by the next request.
TEST_F(EncoderTest, ActionsThatSendPendingMoneyFoldItIntoTheAccount) {
    // World_Clear and Update_User fold too, but have tests of their own, since the first sends a
    // different amount and the second folds many more counters.
    const struct {
        int action;
        Payload payload;
    } cases[] = {
        {ServerAction::Upgrade_Money_Lv, None()},
        {ServerAction::Upgrade_Touch_Lv, Ints({1, 5, 0})},
        {ServerAction::Upgrade_Mastery_Lv, Ints({101, 1, 5, 0})},
        {ServerAction::Random_Box_Open, Ints({0})},
        {ServerAction::Mine_Open, Ints({1})},
    };
    for (const auto& c : cases) {
        // All three values are restored for each row, so that the expected sums do not depend on
        // the rows before.
        account->money = Number(1000);
        account->acc_money = Number(5000);
        counters().pendingMoney = Number(250);
        // The returned text is ignored, as the table test already checks it. A refused request
        // would still be caught, because the account would stay at 1000.
        Encode(c.action, c.payload);
        EXPECT_EQ(account->money, Number(1250)) << "action " << c.action;
        EXPECT_EQ(account->acc_money, Number(5250)) << "action " << c.action;
        EXPECT_EQ(counters().pendingMoney, Number(0)) << "action " << c.action;
    }
}

// Money is read when a request is encoded, not when it is built. The first request therefore sends
// 40 + 60 = 100 and folds it, and the second finds 0. The price is different: it was fixed in the
// payload, so each request keeps its own 10 or 12.
TEST_F(EncoderTest, ATouchUpgradeSendsTheMoneyEarnedUntilItLeavesTheQueue) {
    counters().pendingMoney = Number(40);
    HttpRequestData first = Request(ServerAction::Upgrade_Touch_Lv, Ints({1, 10, 0}));
    HttpRequestData second = Request(ServerAction::Upgrade_Touch_Lv, Ints({1, 12, 0}));
    // Added after both requests exist. An amount captured while building them would show up as 40
    // in the first body.
    counters().pendingMoney += Number(60);  // earned after queueing
    // The order matters: whichever request is encoded first takes the whole pending amount.
    ASSERT_TRUE(codec().Encode(first));
    ASSERT_TRUE(codec().Encode(second));
    EXPECT_EQ(first.body,
              R"({"uuid":"1001","lv":1,"money:n":100,"money:u":0,"price:n":10,"price:u":0})");
    EXPECT_EQ(second.body,
              R"({"uuid":"1001","lv":1,"money:n":0,"money:u":0,"price:n":12,"price:u":0})");
}

// Here folding and sending are separate. The pending money goes into the account, but the body
// carries the amount from the payload, 99 in unit 0. Sending the pending amount instead would put
// 123456 in unit 1 into the body.
TEST_F(EncoderTest, WorldClearFoldsThePendingMoneyFirstAndSendsThePayloads) {
    account->money = Number(1000);
    counters().pendingMoney = Number(123456, 1);
    EXPECT_EQ(Encode(ServerAction::World_Clear, Ints({1, 1, 0, 2, 99, 0})),
              R"({"uuid":"1001","area":1,"stage":1,"is_reward":0,"grade":2,"money:n":99,)"
              R"("money:u":0})");
    EXPECT_EQ(counters().pendingMoney, Number(0));
    // The expectation is computed with Number's own addition, so the test does not depend on how a
    // sum across two units is rounded or stored.
    EXPECT_EQ(account->money, Number(1000) + Number(123456, 1));
    // A ticket carries the payload's money and leaves the pending money alone.
    counters().pendingMoney = Number(7);
    // The pending 7 must survive, because this request does not report it; folding here would
    // credit money that no body has mentioned.
    Encode(ServerAction::World_Ticket_Use, Ints({1, 1, 0, 3, 0}));
    EXPECT_EQ(counters().pendingMoney, Number(7));
}

// A counter at zero leaves its member out. Folding then moves the click, kill and money counts
// into the account and clears them, so that the following report starts from nothing.
TEST_F(EncoderTest, UpdateUserSendsOnlyWhatHappenedAndFoldsTheCounters) {
    UpdateUserData& c = counters();
    // The best DPS is a live value the stats keep (the fold leaves it), so a
    // report with nothing to say needs it at 0 too.
    c.bestDps = Number(0);
    EXPECT_EQ(Encode(ServerAction::Update_User, None()), R"({"uuid":"1001"})");

    // The account starts from non-zero values so that adding can be told from overwriting: 10 + 3
    // gives 13 clicks, 4 + 1 gives 5 critical clicks and 100 + 7 gives 107 kills.
    account->click = 10;
    account->critical_click = 4;
    account->monster_kill = 100;
    account->money = Number(50);
    c.clickCount = 3;
    c.killCount = 7;
    c.bossKillCount = 1;
    c.boxOpenCount = 2;
    c.pendingMoney = Number(1234567, 3);
    c.bestClickSec = 9;
    c.criticalClickCount = 1;
    c.bestCriticalSec = 2;
    c.bestMoney = Number(20000, 4);
    c.goblinCount = 1;
    c.fairyCount = 5;
    c.bestDps = Number(300);
    // Set to a non-zero value although the expected body has no member for it; the check further
    // down shows that encoding does not reset it either.
    c.combo = 12;
    EXPECT_EQ(Encode(ServerAction::Update_User, None()),
              R"({"uuid":"1001","click":3,"monster_kill":7,"boss_kill":1,"box_open":2,)"
              R"("money:n":1234567,"money:u":3,"max_click_sec":9,"critical_click":1,)"
              R"("max_critical_sec":2,"max_money:n":20000,"max_money:u":4,"goblin_kill":1,)"
              R"("fairy_kill":5,"max_dps:n":300,"max_dps:u":0})");
    EXPECT_EQ(account->click, 13);
    EXPECT_EQ(account->critical_click, 5);
    EXPECT_EQ(account->monster_kill, 107);
    EXPECT_EQ(account->money, Number(50) + Number(1234567, 3));
    EXPECT_EQ(c.clickCount, 0);
    EXPECT_EQ(c.killCount, 0);
    // This best value is cleared after it is sent, unlike bestDps, which stays at 300 and is
    // therefore reported again by the next call.
    EXPECT_EQ(c.bestMoney, Number(0));
    EXPECT_EQ(c.pendingMoney, Number(0));
    // live values stay
    EXPECT_EQ(c.combo, 12);
    EXPECT_EQ(c.bestDps, Number(300));

    // Only the best DPS is left to report.
    EXPECT_EQ(Encode(ServerAction::Update_User, None()),
              R"({"uuid":"1001","max_dps:n":300,"max_dps:u":0})");
}

// Goes around the Encode() helper because the payload has to be inspected after encoding. Without
// a payload the same action writes only the uuid, as the table test shows.
TEST_F(EncoderTest, MineUpdateSendsOneObjectPerRecordAndFreesThem) {
    Payload present;
    // Makes Request() create an empty HttpPayload. With None() the pointer would be null and the
    // assignment to its mines would dereference it.
    present.present = true;
    HttpRequestData request = Request(ServerAction::Mine_Data_Update, present);
    // Each record holds the mine index, the count and the hp. The hp is written as two members, so
    // Number(123456, 2) becomes "hp:n":123456 and "hp:u":2.
    request.payload->mines = {{1, 4, Number(5000)}, {2, 1, Number(123456, 2)}};
    ASSERT_TRUE(codec().Encode(request));
    EXPECT_EQ(request.body,
              R"({"uuid":"1001","mine":[{"share:mine:index":1,"num":4,"hp:n":5000,"hp:u":0},)"
              R"({"share:mine:index":2,"num":1,"hp:n":123456,"hp:u":2}]})");
    // Encoding uses the records up, so the body is then their only trace in the request. Code that
    // still needs them has to read them before encoding.
    EXPECT_TRUE(request.payload->mines.empty());
}

TEST_F(EncoderTest, RestoreSendsOneObjectPerWholeTriple) {
    // Seven texts make two whole triples of product, receipt and signature; the seventh, "p3", is
    // dropped without a refusal. Double quotes inside a receipt become dollar signs, so r"1" is
    // sent as r$1$.
    EXPECT_EQ(Encode(ServerAction::Restore_InappBuy,
                     Texts({"p1", "r\"1\"", "s1", "p2", "r2", "s2", "p3"})),
              R"({"uuid":"1001","restore":[{"pid":"p1","receipt":"r$1$","signature":"s1"},)"
              R"({"pid":"p2","receipt":"r2","signature":"s2"}],"platform":"ANDROID"})");
    EXPECT_EQ(Encode(ServerAction::Restore_InappBuy, None()),
              R"({"uuid":"1001","restore":[],"platform":"ANDROID"})");
}

// A missing account must not stop a request: the id falls back to "0", and pending money is still
// sent although there is no account to fold it into.
TEST_F(EncoderTest, WithoutAnAccountTheUserIdIsZero) {
    // From here on the test uses only the counters and the encoder, not the account it has just
    // removed.
    gd().resourceData.account.reset();
    EXPECT_EQ(JSONHelper::getSUUID(), "0");
    counters().pendingMoney = Number(5);
    EXPECT_EQ(Encode(ServerAction::Upgrade_Money_Lv, None()),
              R"({"uuid":"0","money:n":5,"money:u":0})");
}

TEST_F(EncoderTest, UserIdsAndRecordIdsKeepAll64Bits) {
    gd().SetUserUUID(123456789012345LL);
    // The smallest 64-bit value is written as a subtraction because its positive half does not fit
    // in a long long literal. The id is expected as a quoted string: a reader that keeps JSON
    // numbers as doubles would lose digits beyond 2^53.
    EXPECT_EQ(Encode(ServerAction::Purchase_Shop_List, Ids({-9223372036854775807LL - 1})),
              R"({"uuid":"123456789012345","index":"-9223372036854775808"})");
    EXPECT_EQ(JSONHelper::Int64ToString(9223372036854775807LL), "9223372036854775807");
}

// The length check has to come before any folding. Otherwise a refused request would move the
// pending money into the account without the server ever being told.
TEST_F(EncoderTest, AShortPayloadIsRefusedWithALogLineAndChangesNothing) {
    // Many rows are exactly one value short, which pins the minimum: two of three for a touch
    // upgrade, five of six for World_Clear and Mine_Place, four of five for World_Ticket_Use,
    // three of four for Reward_InappBuy. The others have no payload or fill the wrong list.
    const struct {
        int action;
        Payload payload;
    } cases[] = {
        {ServerAction::Upgrade_Touch_Lv, Ints({1, 5})},
        {ServerAction::Upgrade_Mastery_Lv, Ints({101, 1, 5})},
        {ServerAction::Random_Box_Open, None()},
        {ServerAction::Change_Cur_Stage, None()},
        {ServerAction::Change_Weapon, Ints({3})},
        {ServerAction::World_Clear, Ints({1, 2, 1, 3, 777})},
        {ServerAction::World_Ticket_Use, Ints({1, 2, 1, 3})},
        {ServerAction::Mine_Place, Ints({1, 2, 3, 4, 5})},
        {ServerAction::Get_Resource_List, None()},
        {ServerAction::Post_Reward, Ints({12})},  // the id is 64-bit
        {ServerAction::Purchase_Shop_List, None()},
        {ServerAction::Event_Push_OnOff, None()},
        {ServerAction::Start_Worldboss, Ints({1})},
        {ServerAction::Get_InappOtpKey, None()},
        {ServerAction::Reward_InappBuy, Texts({"p", "otp", "receipt"})},
        {ServerAction::Change_Native_Login, Texts({"id"})},
        {ServerAction::Change_NickName, Ints({1})},
    };
    for (const auto& c : cases) {
        counters().pendingMoney = Number(250);
        // A new capture for each row, so that a line logged by an earlier row cannot satisfy this
        // row's check.
        eng::LogCapture log;
        EXPECT_EQ(Encode(c.action, c.payload), "<refused>") << "action " << c.action;
        EXPECT_TRUE(log.Contains("JSON -- request(" + std::to_string(c.action) + ") refused"))
            << "action " << c.action;
        // This matters most for the touch, mastery, random box and World_Clear rows, which do fold
        // the 250 when their payload is long enough.
        EXPECT_EQ(counters().pendingMoney, Number(250)) << "action " << c.action;
    }
}

TEST_F(EncoderTest, AnActionWithoutAnEncoderIsRefused) {
    // Covers zero, a negative number and gaps between the known actions, so an unknown number must
    // end in a refusal rather than in a neighbour's encoder.
    for (int action : {0, 2, 3, 5, 6, 27, 31, 41, 69, -1}) {
        eng::LogCapture log;
        // Six ints satisfy even World_Clear and Mine_Place, so a short payload cannot be the cause
        // of the refusal. The log check below confirms the reason.
        EXPECT_EQ(Encode(action, Ints({1, 2, 3, 4, 5, 6})), "<refused>") << action;
        EXPECT_TRUE(log.Contains("no encoder")) << action;
    }
}

TEST_F(EncoderTest, EncodeJSONWritesADocumentCompactly) {
    rapidjson::Document d;
    // The input has extra spaces and puts "b" before "a": the output must drop the spaces but keep
    // the order of members, and 2.5, true and null must survive unchanged.
    d.Parse(R"({ "b" : [1, 2.5, true, null], "a" : {"x" : "y"} })");
    EXPECT_EQ(JSONHelper::EncodeJSON(d), R"({"b":[1,2.5,true,null],"a":{"x":"y"}})");
}

}  // namespace
