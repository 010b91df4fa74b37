// Every action answered with the members the game's decoders read, and the
// plain effect of the actions whose effect the game relies on.
#include <map>
#include <set>

#include "server_fixture.h"

namespace servertest {
namespace {

using bwserver::GetInt;
using bwserver::GetInt64;
using bwserver::GetNumber;
using bwserver::GetText;
using bwserver::JsonDocument;
using bwserver::JsonValue;

// A member and the JSON type the decoder needs: i int, t text, a array,
// b bool, f any number, n a Number pair ("K:n" and "K:u" integers).
struct Member {
    // For type n this is the base name without its tail; HasMember adds ":n" and ":u" itself.
    const char* key;
    char type;
};

// One request and the answer it must get. Rows are sent in order to a single account, so a row may
// build on what earlier rows did.
struct Row {
    int action;
    std::string fields;  // request members after "uuid"; "$X" names a captured id
    // An empty list means that only the status, the JSON and the result code are checked.
    std::vector<Member> answer;
    // False for the actions sent before an account matters: 1, 8 and 30.
    bool with_uuid = true;
};

::testing::AssertionResult HasMember(const JsonValue& answer, const Member& m) {
    // The reason is returned and not asserted here, so the caller can add the whole answer to the
    // message and go on to the next member.
    std::string key = m.key;
    // A Number is sent as two members, and both must be there as integers. A lone "money:n" fails,
    // because the decoder could not tell its unit.
    if (m.type == 'n') {
        for (const char* tail : {":n", ":u"}) {
            auto it = answer.FindMember((key + tail).c_str());
            if (it == answer.MemberEnd() || !it->value.IsInt()) {
                return ::testing::AssertionFailure() << key << tail << " missing or not an int";
            }
        }
        return ::testing::AssertionSuccess();
    }
    auto it = answer.FindMember(m.key);
    if (it == answer.MemberEnd()) {
        return ::testing::AssertionFailure() << key << " missing";
    }
    const JsonValue& v = it->value;
    // A letter outside the known set matches nothing here, so a mistyped row fails and does not
    // pass unnoticed.
    bool ok = (m.type == 'i' && v.IsInt()) || (m.type == 't' && v.IsString()) ||
              (m.type == 'a' && v.IsArray()) || (m.type == 'b' && v.IsBool()) ||
              (m.type == 'f' && v.IsNumber());
    if (!ok) {
        return ::testing::AssertionFailure() << key << " has the wrong JSON type";
    }
    // These three are totals sent as text, so being a string is not enough and they must also
    // parse as 64-bit integers. Other text members, "monster_kill" for one, are checked for their
    // type only.
    if (m.type == 't' && (key == "click" || key == "medal" || key == "damage")) {
        long long n = 0;
        if (!bwserver::ParseInt64Text(v.GetString(), &n)) {
            return ::testing::AssertionFailure() << key << " is not decimal text";
        }
    }
    return ::testing::AssertionSuccess();
}

// The order of the rows matters. Actions 23 and 24 give stones before 25 and 26 use them, 37 opens
// the mine that 39, 36 and 38 work on, and 20, 43 and 57 return the ids that 21, 45, 59 and 58
// send. Statue upgrade 59 comes before sale 58, since the sale removes the statue. The table is
// built once, on the first call.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {1, "", {{"client", 't'}, {"DB", 't'}, {"resource", 'i'}, {"share_checksum", 't'}}, false},
        {8,
         "",
         {{"b_rbox_init_price", 'i'},
          {"money_fill_price_ratio", 'f'},
          {"event", 'a'},
          {"uud_update_time", 'i'},
          {"popup_pid", 't'}},
         false},
        {30, "\"version\":0", {{"file", 'a'}}, false},
        {7, "", {{"nick_name", 't'},       {"tutorial_progress", 'i'},
                 {"click", 't'},           {"acc_money", 'n'},
                 {"money", 'n'},           {"stamina", 'i'},
                 {"max_money", 'n'},       {"max_dps", 'n'},
                 {"rankgrade", 'f'},       {"push_on", 'b'},
                 {"current_time", 'i'},    {"preusernumber", 'i'},
                 {"character", 'a'},       {"character_stone", 'a'},
                 {"mastery", 'a'},         {"weapon", 'a'},
                 {"weapon_stone", 'a'},    {"daily_quest", 'a'},
                 {"world_stage", 'a'},     {"statue", 'a'},
                 {"worldboss_reward", 'a'}}},
        {9,
         "\"click\":5,\"box_open\":1,\"money:n\":10,\"money:u\":0",
         {{"click", 't'},
          {"daily_click", 'i'},
          {"monster_kill", 't'},
          {"boss_kill", 't'},
          {"box_open", 't'},
          {"daily_box_open", 'i'},
          {"acc_money", 'n'},
          {"critical_click", 't'},
          {"daily_critical_click", 'i'},
          {"goblin_kill", 't'},
          {"daily_goblin_kill", 'i'},
          {"fairy_kill", 't'},
          {"daily_fairy_kill", 'i'},
          {"boss", 'i'},
          {"isreward", 'i'},
          {"money", 'n'},
          {"coin", 'i'},
          {"cash", 'i'},
          {"ticket", 'i'},
          {"stone", 'i'},
          {"post_num", 'i'},
          {"update_time", 'i'}}},
        {10, "\"money:n\":0,\"money:u\":0", {{"money_lv", 'i'}, {"max_money_lv", 'i'}}},
        {11,
         "\"lv\":10,\"money:n\":0,\"money:u\":0,\"price:n\":50,\"price:u\":0",
         {{"max_click_lv", 'i'}, {"click_lv", 'i'}}},
        {12, "", {{"stage_lv", 'i'}, {"daily_stage_clear", 'i'}, {"max_stage_lv", 'i'}}},
        {13, "\"stage\":2", {}},
        {14,
         "\"share:mastery:index\":101,\"lv\":1,\"money:n\":0,\"money:u\":0,\"price:n\":5,"
         "\"price:u\":0",
         {{"mastery", 'a'}, {"mastery_upgrade", 'i'}, {"daily_mastery_upgrade", 'i'}}},
        {15, "\"share:character:index\":2,\"place\":1,\"pos\":2", {{"character", 'a'}}},
        {16, "\"share:character:index\":1", {{"daily_skill_use", 'i'}}},
        {23, "\"index\":1,\"num\":20", {{"character_stone", 'a'}}},
        {24, "\"index\":1,\"num\":20", {{"weapon_stone", 'a'}}},
        {25, "\"index\":1", {{"character", 'a'}, {"character_stone", 'a'}}},
        {26, "\"index\":1", {{"weapon", 'a'}, {"weapon_stone", 'a'}}},
        {17, "\"share:character:index\":1,\"share:weapon:index\":1", {{"weapon", 'a'}}},
        {18, "\"type\":1", {{"cash", 'i'}, {"daily_quest", 'a'}, {"daily_get_cash", 'i'}}},
        {19,
         "\"type\":0,\"money:n\":0,\"money:u\":0",
         {{"money", 'n'},
          {"cash", 'i'},
          {"character_stone", 'a'},
          {"character", 'a'},
          {"weapon", 'a'},
          {"weapon_stone", 'a'},
          {"coin", 'i'},
          {"ticket", 'i'},
          {"type", 'i'},
          {"data", 'i'},
          {"num", 'i'},
          {"daily_open_rbox", 'i'},
          {"ad_rbox_open_time", 'i'}}},
        {20, "", {{"post", 'a'}}},
        {21,
         "\"index\":\"$MAIL\"",
         {{"cash", 'i'},
          {"daily_get_cash", 'i'},
          {"character", 'a'},
          {"character_stone", 'a'},
          {"weapon", 'a'},
          {"weapon_stone", 'a'},
          {"stone", 'i'},
          {"ticket", 'i'},
          {"stamina", 'i'},
          {"coin", 'i'},
          {"post", 'a'}}},
        {22, "\"cash\":5", {{"cash", 'i'}, {"daily_get_cash", 'i'}}},
        {28, "", {{"cash", 'i'}, {"money", 'n'}, {"daily_money_fill", 'i'}}},
        {29,
         "\"type\":0,\"index\":1",
         {{"coin", 'i'}, {"character_stone", 'a'}, {"weapon_stone", 'a'}}},
        {32, "\"area\":1,\"stage\":1", {{"stamina", 'i'}, {"last_stamina_time", 'i'}}},
        {33,
         "\"area\":1,\"stage\":1,\"is_reward\":1,\"grade\":3,\"money:n\":5,\"money:u\":0",
         {{"coin", 'i'},
          {"character", 'a'},
          {"character_stone", 'a'},
          {"weapon_stone", 'a'},
          {"world_stage", 'a'},
          {"money", 'n'},
          {"daily_world", 'i'},
          {"current_time", 'i'}}},
        {35, "\"area\":1,\"stage\":2", {{"current_time", 'i'}}},
        {47,
         "\"area\":1,\"stage\":1,\"is_reward\":0,\"money:n\":1,\"money:u\":0",
         {{"coin", 'i'},
          {"character", 'a'},
          {"character_stone", 'a'},
          {"weapon_stone", 'a'},
          {"money", 'n'},
          {"ticket", 'i'},
          {"stamina", 'i'},
          {"last_stamina_time", 'i'},
          {"daily_world", 'i'}}},
        {48,
         "",
         {{"stamina", 'i'}, {"last_stamina_time", 'i'}, {"cash", 'i'}, {"daily_stamina_buy", 'i'}}},
        {49, "", {{"world_reward", 'a'}, {"daily_stamina_buy", 'i'}}},
        {50,
         "\"area\":1",
         {{"world_reward", 'a'}, {"character_stone", 'a'}, {"weapon_stone", 'a'}, {"cash", 'i'}}},
        {34, "", {{"mine", 'a'}, {"current_time", 'i'}}},
        {37,
         "\"share:mine:index\":1,\"money:n\":0,\"money:u\":0",
         {{"money", 'n'}, {"mine", 'a'}, {"character", 'a'}}},
        {39,
         "\"share:mine:index\":1,\"dps:n\":5,\"dps:u\":0,\"hp:n\":400,\"hp:u\":0,\"is_change\":1,"
         "\"character\":[{\"share:character:index\":3,\"pos\":1}]",
         {{"character", 'a'}, {"mine", 'a'}}},
        {36,
         "\"mine\":[{\"share:mine:index\":1,\"num\":2,\"hp:n\":300,\"hp:u\":0}]",
         {{"mine", 'a'}, {"current_time", 'i'}}},
        {38,
         "\"share:mine:index\":1",
         {{"cash", 'i'}, {"coin", 'i'}, {"mine", 'a'}, {"daily_get_cash", 'i'}}},
        {40, "\"index\":1", {{"character", 'a'}, {"stone", 'i'}}},
        {42, "", {}},
        {43,
         "",
         {{"shop_list", 'a'},
          {"daily_reset_coin_shop", 'i'},
          {"daily_reset_fairy_shop", 'i'},
          {"daily_open_rbox", 'i'},
          {"ad_rbox_open_time", 'i'}}},
        {44,
         "\"shop_type\":0",
         {{"daily_reset_fairy_shop", 'i'},
          {"daily_reset_coin_shop", 'i'},
          {"cash", 'i'},
          {"shop_list", 'a'}}},
        {45,
         "\"index\":\"$OFFER\"",
         {{"shop_list", 'a'},
          {"character_stone", 'a'},
          {"weapon_stone", 'a'},
          {"stone", 'i'},
          {"ticket", 'i'},
          {"cash", 'i'},
          {"coin", 'i'}}},
        {46, "\"progress\":100", {{"cash", 'i'}, {"money", 'n'}}},
        {51, "\"is_on\":false", {}},
        {52, "\"pid\":\"gem_small\"", {{"otp", 't'}}},
        {53,
         "\"pid\":\"gem_small\",\"otp\":\"K\",\"receipt\":\"r-1\",\"signature\":\"s\","
         "\"platform\":\"ANDROID\"",
         {{"cash", 'i'},
          {"ticket", 'i'},
          {"monthly_remain_day", 'i'},
          {"purchase", 'i'},
          {"popup_pid", 't'}}},
        {54,
         "\"restore\":[{\"pid\":\"gem_small\",\"receipt\":\"r-2\",\"signature\":\"s\"}],"
         "\"platform\":\"ANDROID\"",
         {{"result", 'a'}, {"cash", 'i'}, {"purchase", 'i'}, {"popup_pid", 't'}}},
        {55, "\"id\":\"g-1\",\"name\":\"N\"", {{"result", 'b'}}},
        {56,
         "\"type\":0",
         {{"cash", 'i'},
          {"money", 'n'},
          {"stage_lv", 'i'},
          {"progress_stage", 'i'},
          {"mastery", 'a'},
          {"character", 'a'},
          {"click_lv", 'i'},
          {"rebirth_stone", 'i'},
          {"rebirth_num", 'i'}}},
        {57, "", {{"share:statue:index", 'i'}, {"rebirth_stone", 'i'}, {"statue", 'a'}}},
        {59, "\"share:statue:index\":$STATUE", {{"statue", 'a'}, {"rebirth_stone", 'i'}}},
        {58,
         "\"share:statue:index\":$STATUE",
         {{"statue", 'a'}, {"rebirth_stone", 'i'}, {"cash", 'i'}}},
        {62,
         "\"type\":false",
         {{"daily_worldboss", 'i'},
          {"statistic_worldboss", 'i'},
          {"current_time", 'i'},
          {"cash", 'i'}}},
        {60,
         "\"damage\":20000005",
         {{"current_time", 'i'}, {"damage", 't'}, {"ranking", 'i'}, {"ranking_grade", 'f'}}},
        {61, "", {{"damage", 't'}, {"ranking", 'i'}, {"ranking_grade", 'f'}}},
        {63, "", {{"get_ranker", 'a'}}},
        {64, "", {{"medal", 't'}}},
        {65, "\"nickname\":\"Zed\"", {}},
        {66, "", {{"get_ranker", 'a'}}},
        {67, "", {{"medal", 't'}, {"ranking", 'i'}, {"ranking_grade", 'f'}}},
        {68, "", {{"get_ranker_yesterday", 'a'}}},
    };
    return rows;
}

// Replaces every occurrence of each name: with "$MAIL" mapped to "7", the field "index":"$MAIL"
// becomes "index":"7". The search starts again from the front after each change, so a value must
// not contain its own name. A name with no captured value stays in the text as it is.
std::string Replace(std::string text, const std::map<std::string, std::string>& values) {
    for (const auto& v : values) {
        for (size_t at = text.find(v.first); at != std::string::npos; at = text.find(v.first)) {
            text.replace(at, v.first.size(), v.second);
        }
    }
    return text;
}

class ActionsTest : public ServerTest {};

// Walks the table with one account and checks shapes, not amounts; the tests further down check
// the amounts.
TEST_F(ActionsTest, EveryActionIsAnsweredWithTheMembersItsDecoderReads) {
    std::string uuid = Login();
    std::map<std::string, std::string> captured;
    // Action 4 is the login, already done by Login() above, so it has no row.
    std::set<int> covered = {4};
    for (const Row& row : Rows()) {
        SCOPED_TRACE(bwserver::ActionName(row.action));
        covered.insert(row.action);
        // The names can be filled in only now, because the ids come out of answers to earlier
        // rows.
        std::string fields = Replace(row.fields, captured);
        std::string json;
        // These two are posted with an empty data text, not even an empty object.
        if (row.action == 1 || row.action == 8) {
            json = "";
        } else if (row.with_uuid) {
            json = WithUuid(uuid, fields);
        } else {
            json = "{" + fields + "}";
        }
        Reply reply = Post(row.action, json);
        ASSERT_EQ(reply.status, 200);
        ASSERT_TRUE(reply.is_json) << reply.body;
        // Restore and native-login answers carry "result" as a list and a flag.
        if (row.action != 54 && row.action != 55) {
            EXPECT_EQ(reply.result, 0) << reply.body;
        }
        for (const Member& m : row.answer) {
            // A missing member does not stop the loop, so one run reports every gap in an answer.
            EXPECT_TRUE(HasMember(reply.json, m)) << reply.body;
        }
        // The account has just its welcome mail at this point. More than one would mean an earlier
        // row had mailed something, and the id taken for action 21 would be in doubt.
        if (row.action == 20) {
            const JsonValue* post = bwserver::GetArray(reply.json, "post");
            ASSERT_TRUE(post != nullptr && post->Size() == 1) << reply.body;
            captured["$MAIL"] = GetText((*post)[0], "index");
        }
        // The offer is taken from shop type 1, because row 44 resets type 0 before row 45 buys.
        // When several offers match, the last one is kept.
        if (row.action == 43) {
            for (const auto& offer : reply.json["shop_list"].GetArray()) {
                if (GetInt(offer, "shop_type") == 1) {
                    captured["$OFFER"] = GetText(offer, "index");
                }
            }
            // operator[] adds an empty string for a name that was not captured, so this also
            // catches a list with no offer of type 1.
            ASSERT_FALSE(captured["$OFFER"].empty()) << reply.body;
        }
        // Statue indexes are JSON numbers, so the rows use "$STATUE" without quotes, while the
        // mail and offer ids are text and stand inside quotes.
        if (row.action == 57) {
            captured["$STATUE"] = std::to_string(GetInt(reply.json, "share:statue:index"));
        }
    }
    std::set<int> all;
    for (const auto& entry : bwserver::AllActions()) {
        all.insert(entry.first);
    }
    // Compares in both directions: an action the server lists but no row covers fails, and so does
    // a row for an action the server does not list.
    EXPECT_EQ(covered, all);
    // The 60 rows and the login. A new action needs a row above and a new count here.
    EXPECT_EQ(all.size(), 61u);
}

// Pending money is added before the price is taken, and the lifetime total counts earnings only.
// The steps share one account, so each expected balance starts from the one before: 500, 240, 40,
// 0.
TEST_F(ActionsTest, UpgradesSpendTheSentPriceAfterAddingThePendingMoney) {
    std::string uuid = Login();
    // 500 at the start, 40 earned in play, 300 for ten tap levels
    Reply r = Post(11, WithUuid(uuid,
                                "\"lv\":10,\"money:n\":40,\"money:u\":0,\"price:n\":300,"
                                "\"price:u\":0"));
    ASSERT_EQ(r.result, 0) << r.body;
    // "lv" is the number of levels to add, not the level to reach: 1 + 10 = 11.
    EXPECT_EQ(GetInt(r.json, "click_lv"), 11);
    EXPECT_EQ(GetInt(r.json, "max_click_lv"), 11);
    JsonDocument acct = Account(uuid);
    EXPECT_EQ(GetNumber(acct["user"], "money"), Number(240));
    // Only the 40 earned is counted; the price of 300 does not lower this total.
    EXPECT_EQ(GetNumber(acct["user"], "acc_money"), Number(40));

    // the money level's price comes from the design (200 at level 1)
    r = Post(10, WithUuid(uuid, "\"money:n\":0,\"money:u\":0"));
    ASSERT_EQ(r.result, 0) << r.body;
    EXPECT_EQ(GetInt(r.json, "money_lv"), 2);
    // 240 - 200 = 40. The request names no price, so the server has to find it in the design.
    EXPECT_EQ(GetNumber(Account(uuid)["user"], "money"), Number(40));

    // a price above what is there leaves 0, never less
    r = Post(14, WithUuid(uuid,
                          "\"share:mastery:index\":7,\"lv\":10,\"money:n\":0,\"money:u\":0,"
                          "\"price:n\":9000,\"price:u\":1"));
    // The price is 9000 at unit 1, far above the 40 left. The upgrade still succeeds and the
    // balance is held at 0, so the sent price is not checked against the money.
    ASSERT_EQ(r.result, 0) << r.body;
    EXPECT_EQ(GetNumber(Account(uuid)["user"], "money"), Number(0));
    const JsonValue& mastery = r.json["mastery"][0];
    EXPECT_EQ(GetInt(mastery, "share:mastery:index"), 7);
    EXPECT_EQ(GetInt(mastery, "lv"), 10);
    // Both counters go up by the levels bought, 10, and not by one for the request.
    EXPECT_EQ(GetInt(r.json, "mastery_upgrade"), 10);
    EXPECT_EQ(GetInt(r.json, "daily_mastery_upgrade"), 10);
}

// Three clears in the loop and one more take the level from 1 to 5, and the daily counter shows
// the 4 clears. The second half sets the progress stage, which may move back but is capped at the
// stage level.
TEST_F(ActionsTest, StageClearRaisesTheStageAndTheBestStage) {
    std::string uuid = Login();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Post(12, WithUuid(uuid)).result, 0);
    }
    Reply r = Post(12, WithUuid(uuid));
    EXPECT_EQ(GetInt(r.json, "stage_lv"), 5);
    EXPECT_EQ(GetInt(r.json, "max_stage_lv"), 5);
    EXPECT_EQ(GetInt(r.json, "daily_stage_clear"), 4);
    ASSERT_EQ(Post(13, WithUuid(uuid, "\"stage\":9")).result, 0);
    // The request asked for 9 and was answered with 0 all the same: a value that is too high is
    // lowered to 5, not refused.
    EXPECT_EQ(GetInt(Account(uuid)["user"], "progress_stage"), 5) << "never past the stage level";
    ASSERT_EQ(Post(13, WithUuid(uuid, "\"stage\":3")).result, 0);
    EXPECT_EQ(GetInt(Account(uuid)["user"], "progress_stage"), 3);
}

// The hero mails of the account: design hero -> how many.
std::map<int, int> HeroMails(const JsonDocument& account) {
    std::map<int, int> out;
    // An account without a mail list gives an empty map.
    if (const JsonValue* mail = bwserver::GetArray(account, "post")) {
        for (const JsonValue& m : mail->GetArray()) {
            // Only mails that pay a hero are counted, and their "data" is the hero's number. The
            // welcome mail is of another kind, which is why the map is still empty at level 29.
            if (GetInt(m, "reward_type") == 1) {
                ++out[GetInt(m, "data")];
            }
        }
    }
    return out;
}

// A clear that first reaches a level opening a battle slot (30, 60 in the
// test design) mails that slot's hero, dated now; a reborn account has had it.
TEST_F(ActionsTest, AClearToABattleSlotLevelMailsTheSlotsHeroOnce) {
    std::string uuid = Login();
    // What the mailbox must hold once the clear has brought the account to this level.
    struct Case {
        int stageLevel;  // after the clear
        std::map<int, int> mails;
    };
    // The levels lie just before, at and after each slot. 59 and 61 show that further clears
    // neither repeat a mail nor bring the next one early.
    const Case checks[] = {
        {29, {}}, {30, {{3, 1}}}, {59, {{3, 1}}}, {60, {{3, 1}, {4, 1}}}, {61, {{3, 1}, {4, 1}}},
    };
    // The level carries over from case to case, since one account climbs through them all. The
    // cases must therefore stay in ascending order.
    int level = 1;
    for (const Case& c : checks) {
        while (level < c.stageLevel) {
            Reply r = Post(12, WithUuid(uuid));
            ASSERT_EQ(r.result, 0) << r.body;
            level = GetInt(r.json, "stage_lv");
        }
        SCOPED_TRACE("stage level " + std::to_string(level));
        JsonDocument account = Account(uuid);
        EXPECT_EQ(HeroMails(account), c.mails);
        // Level 60 is the case where hero 4's mail has just been written, so its amount, its date
        // and its id are checked here.
        if (level == 60) {
            for (const JsonValue& m : account["post"].GetArray()) {
                if (GetInt(m, "reward_type") == 1 && GetInt(m, "data") == 4) {
                    EXPECT_EQ(GetInt(m, "number"), 1);
                    EXPECT_EQ(GetInt(m, "register_date"), bwserver::ClientScaleTime(kUtcNow));
                    EXPECT_FALSE(GetText(m, "index").empty());
                }
            }
        }
    }
    // The mailbox lists it and pays the hero.
    Reply box = Post(20, WithUuid(uuid));
    ASSERT_EQ(box.result, 0) << box.body;
    std::string mailId;
    for (const JsonValue& m : box.json["post"].GetArray()) {
        // Hero 4 is the one to collect because a new account already owns heroes 1 to 3. Only a
        // hero not yet owned shows by its presence that the mail was paid.
        if (GetInt(m, "reward_type") == 1 && GetInt(m, "data") == 4) {
            mailId = GetText(m, "index");
        }
    }
    ASSERT_FALSE(mailId.empty()) << box.body;
    Reply paid = Post(21, WithUuid(uuid, "\"index\":\"" + mailId + "\""));
    ASSERT_EQ(paid.result, 0) << paid.body;
    EXPECT_NE(bwserver::FindElement(paid.json["character"], "share:character:index", 4), nullptr);

    // After a rebirth the climb to 30 again mails nothing.
    ASSERT_EQ(Post(56, WithUuid(uuid, "\"type\":0")).result, 0);
    // 29 clears lead from level 1 back to 30, the level that mailed hero 3 the first time.
    for (int i = 0; i < 29; ++i) {
        ASSERT_EQ(Post(12, WithUuid(uuid)).result, 0);
    }
    EXPECT_EQ(GetInt(Account(uuid)["user"], "stage_lv"), 30);
    // Hero 3's mail was not collected and is still there once; a second one would give {3, 2}.
    // Hero 4's mail is gone because it was paid out above.
    EXPECT_EQ(HeroMails(Account(uuid)), (std::map<int, int>{{3, 1}}));
}

// The same report is sent twice to tell sums from maxima. Clicks, kills and money add up, while
// the best click rate and the best damage stay at the reported value.
TEST_F(ActionsTest, UpdateUserAddsTheReportToTheTotalsAndTheDailyQuests) {
    std::string uuid = Login();
    std::string report =
        "\"click\":30,\"monster_kill\":4,\"critical_click\":2,\"money:n\":25,\"money:u\":0,"
        "\"max_click_sec\":9,\"max_dps:n\":77,\"max_dps:u\":1";
    ASSERT_EQ(Post(9, WithUuid(uuid, report)).result, 0);
    Reply r = Post(9, WithUuid(uuid, report));
    ASSERT_EQ(r.result, 0) << r.body;
    EXPECT_EQ(GetText(r.json, "click"), "60");
    // The daily quest counter is an int, while the lifetime total beside it is text; both take the
    // same 30 twice.
    EXPECT_EQ(GetInt(r.json, "daily_click"), 60);
    EXPECT_EQ(GetText(r.json, "monster_kill"), "8");
    EXPECT_EQ(GetInt(r.json, "daily_critical_click"), 4);
    // 500 + 25 + 25. The lifetime total starts at 0 and takes only the 50.
    EXPECT_EQ(GetNumber(r.json, "money"), Number(550));
    EXPECT_EQ(GetNumber(r.json, "acc_money"), Number(50));
    EXPECT_EQ(GetInt(r.json, "post_num"), 1) << "the welcome mail";
    EXPECT_EQ(GetInt(r.json, "update_time"), bwserver::ClientScaleTime(kUtcNow));
    JsonDocument acct = Account(uuid);
    const JsonValue& user = acct["user"];
    // Still 9 after two reports, and not 18.
    EXPECT_EQ(GetInt(user, "max_click_sec"), 9);
    EXPECT_EQ(GetNumber(user, "max_dps"), Number(77, 1));

    // a net loss reported as negative pending money is taken from the money
    r = Post(9, WithUuid(uuid, "\"money:n\":-150,\"money:u\":0"));
    // 550 - 150 = 400. The amount is taken from the balance but left out of "acc_money".
    EXPECT_EQ(GetNumber(r.json, "money"), Number(400));
    EXPECT_EQ(GetNumber(r.json, "acc_money"), Number(50)) << "the lifetime total never falls";
}

TEST_F(ActionsTest, HeroesEvolveAndWakeWithStonesFromTheDesign) {
    std::string uuid = Login();
    // 12 stones are two more than the upgrade needs, so the remainder shows the price really taken
    // and not just an emptied pile.
    ASSERT_EQ(Post(23, WithUuid(uuid, "\"index\":1,\"num\":12")).result, 0);
    Reply r = Post(25, WithUuid(uuid, "\"index\":1"));
    ASSERT_EQ(r.result, 0) << r.body;
    // Checked for null before use, because an answer without hero 1 should fail the test and not
    // crash it.
    const JsonValue* hero = bwserver::FindElement(r.json["character"], "share:character:index", 1);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(GetInt(*hero, "grade"), 2);
    const JsonValue* stones =
        bwserver::FindElement(r.json["character_stone"], "share:character:index", 1);
    ASSERT_NE(stones, nullptr);
    EXPECT_EQ(GetInt(*stones, "num"), 2) << "grade 1 to 2 costs the design's 10 stones";

    // a hero not owned is obtained at its design grade for the stones of that grade
    ASSERT_EQ(Post(23, WithUuid(uuid, "\"index\":4,\"num\":20")).result, 0);
    r = Post(25, WithUuid(uuid, "\"index\":4"));
    // r now holds a new answer, so pointers into the previous one must not be used and the hero is
    // looked up again.
    hero = bwserver::FindElement(r.json["character"], "share:character:index", 4);
    ASSERT_NE(hero, nullptr);
    // The hero arrives at grade 2, skipping grade 1, and costs 15 stones: 20 - 15 = 5 remain.
    EXPECT_EQ(GetInt(*hero, "grade"), 2);
    EXPECT_EQ(GetInt(*bwserver::FindElement(r.json["character_stone"], "share:character:index", 4),
                     "num"),
              5);

    // wake-up prices 3 then 6 power stones; then the top is reached
    ASSERT_EQ(Post(40, WithUuid(uuid, "\"index\":1")).result, 0);
    // The second wake-up takes the level from 1 to 2, which is the top in the test design. The
    // request after it is refused with a bad argument.
    r = Post(40, WithUuid(uuid, "\"index\":1"));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(
        GetInt(*bwserver::FindElement(r.json["character"], "share:character:index", 1), "wakeup"),
        2);
    EXPECT_EQ(Post(40, WithUuid(uuid, "\"index\":1")).result, bwserver::kResultBadArgument);
}

// The quest pays 7 on top of the starting 100. The second request is judged by the cash alone,
// which must not become 114; its result code is not checked.
TEST_F(ActionsTest, ADailyQuestRewardIsPaidOnce) {
    std::string uuid = Login();
    Reply first = Post(18, WithUuid(uuid, "\"type\":1"));
    Reply second = Post(18, WithUuid(uuid, "\"type\":1"));
    EXPECT_EQ(GetInt(first.json, "cash"), 107);
    EXPECT_EQ(GetInt(second.json, "cash"), 107);
}

// Prepares something in each part that a rebirth resets or pays for: stage 20, tap level 1 + 999 =
// 1000, and one mastery.
TEST_F(ActionsTest, RebirthTradesTheRunForRebirthStones) {
    std::string uuid = Login();
    for (int i = 0; i < 19; ++i) {
        ASSERT_EQ(Post(12, WithUuid(uuid)).result, 0);
    }
    // tap level 1000
    ASSERT_EQ(Post(11, WithUuid(uuid, "\"lv\":999,\"price:n\":0,\"price:u\":0")).result, 0);
    // Without a mastery in the list, the check for an empty list after the rebirth would prove
    // nothing.
    Post(14, WithUuid(uuid,
                      "\"share:mastery:index\":7,\"lv\":3,\"money:n\":0,\"money:u\":0,"
                      "\"price:n\":1,\"price:u\":0"));
    Reply r = Post(56, WithUuid(uuid, "\"type\":1"));
    ASSERT_EQ(r.result, 0) << r.body;
    EXPECT_EQ(GetInt(r.json, "stage_lv"), 1);
    EXPECT_EQ(GetInt(r.json, "progress_stage"), 1);
    EXPECT_EQ(GetInt(r.json, "click_lv"), 1);
    EXPECT_EQ(GetNumber(r.json, "money"), Number(0));
    EXPECT_EQ(r.json["mastery"].Size(), 0u);
    // (22 + 1) x 3 = 69. Type 1 is the super rebirth; a normal one, type 0, has no such factor.
    EXPECT_EQ(GetInt(r.json, "rebirth_stone"), 69)
        << "touch 22 + hero 1 at stage coefficient 1, times the super ratio 3";
    EXPECT_EQ(GetInt(r.json, "rebirth_num"), 1);
    EXPECT_EQ(GetInt(r.json, "cash"), 0) << "the super rebirth's 100 cash";
    // The best stage is kept at 20 although the current one is back at 1.
    EXPECT_EQ(GetInt(Account(uuid)["user"], "max_stage_lv"), 20);
}

TEST_F(ActionsTest, ARebirthBelowTheTapLevelOfTheFormulaPaysNothing) {
    std::string uuid = Login();
    // A fresh account is still at tap level 1. The negative preview is held at 0, yet the rebirth
    // goes through and is counted.
    Reply r = Post(56, WithUuid(uuid, "\"type\":0"));
    ASSERT_EQ(r.result, 0) << r.body;
    EXPECT_EQ(GetInt(r.json, "rebirth_stone"), 0) << "tap level 1 previews -7: nothing is taken";
    EXPECT_EQ(GetInt(r.json, "rebirth_num"), 1);
}

// One balance runs through the whole test, so each expected amount builds on the ones before it:
// 100, less the offer's price, less 5, less 10.
TEST_F(ActionsTest, ShopOffersArePaidInCoinsOrCashAndSoldOnce) {
    std::string uuid = Login();
    Reply shop = Post(43, WithUuid(uuid));
    ASSERT_EQ(shop.result, 0);
    ASSERT_EQ(shop.json["shop_list"].Size(), 12u) << "six coin and six fairy offers";
    std::string fairy;
    int price = 0;
    // Takes the first offer of shop type 0, which is paid in cash. The price is read from the
    // offer, so the test does not depend on which goods were put on sale.
    for (const auto& offer : shop.json["shop_list"].GetArray()) {
        if (GetInt(offer, "shop_type") == 0 && fairy.empty()) {
            fairy = GetText(offer, "index");
            price = GetInt(offer, "price");
        }
    }
    Reply bought = Post(45, WithUuid(uuid, "\"index\":\"" + fairy + "\""));
    ASSERT_EQ(bought.result, 0) << bought.body;
    EXPECT_EQ(GetInt(bought.json, "cash"), 100 - price);
    // The offer is used up, and buying it again is a bad argument.
    EXPECT_EQ(Post(45, WithUuid(uuid, "\"index\":\"" + fairy + "\"")).result,
              bwserver::kResultBadArgument);

    Reply reset = Post(44, WithUuid(uuid, "\"shop_type\":1"));
    EXPECT_EQ(GetInt(reset.json, "daily_reset_coin_shop"), 1);
    // Type 1 is the coin shop, but its reset is paid in cash. Because the sum starts from 100 -
    // price, it also shows that the refused second purchase took nothing.
    EXPECT_EQ(GetInt(reset.json, "cash"), 100 - price - 5);
    // The second reset costs 10, so 15 has gone on resets in total.
    reset = Post(44, WithUuid(uuid, "\"shop_type\":1"));
    EXPECT_EQ(GetInt(reset.json, "cash"), 100 - price - 5 - 10) << "each reset costs 5 more";
}

// The box's "type" is the kind the screen's announcement reads (2 hero
// stones, 3 weapon stones), and the stones granted are of that kind.
TEST_F(ActionsTest, AChestNamesWhatItGaveInTheResultKindsTheScreenShows) {
    std::string uuid = Login();
    // The stones held so far, by hero or weapon number. They mirror the account, so each answer
    // can be checked against the one before.
    std::map<int, int> heroStones;
    std::map<int, int> weaponStones;
    std::set<int> kinds;
    // One account opens all the boxes, so the totals in the answers keep growing.
    for (int open = 0; open < 24; ++open) {
        Reply r = Post(19, WithUuid(uuid, "\"type\":2,\"money:n\":0,\"money:u\":0"));
        ASSERT_EQ(r.result, 0) << r.body;
        const int kind = GetInt(r.json, "type");
        const int data = GetInt(r.json, "data");
        const int num = GetInt(r.json, "num");
        kinds.insert(kind);
        // Stops the test on any other kind, because the code below treats everything that is not 2
        // as weapon stones.
        ASSERT_TRUE(kind == 2 || kind == 3) << r.body;
        const char* list = kind == 2 ? "character_stone" : "weapon_stone";
        const char* key = kind == 2 ? "share:character:index" : "share:weapon:index";
        std::map<int, int>& held = kind == 2 ? heroStones : weaponStones;
        const JsonValue* stones = bwserver::GetArray(r.json, list);
        ASSERT_NE(stones, nullptr) << r.body;
        // "data" names the hero or weapon, and its record must be in the list that belongs to the
        // kind. A box that announced the wrong kind would fail here or at the sum below.
        const JsonValue* record = bwserver::FindElement(*stones, key, data);
        ASSERT_NE(record, nullptr) << r.body;
        // The new total must be the old one plus the announced number. A stone not seen before
        // counts as 0, which operator[] supplies: a first box with "num" 3 must leave a record of
        // 3.
        EXPECT_EQ(GetInt(*record, "num"), held[data] + num) << r.body;
        held[data] = GetInt(*record, "num");
    }
    // Shows that both branches above really ran.
    EXPECT_EQ(kinds, (std::set<int>{2, 3})) << "both kinds in 24 boxes";
}

TEST_F(ActionsTest, StaminaRegrowsOnTheGameClockAndWorldStagesSpendIt) {
    std::string uuid = Login();
    Reply r = Post(32, WithUuid(uuid, "\"area\":1,\"stage\":1"));
    // The start of a world stage takes 5 from the full 100.
    EXPECT_EQ(GetInt(r.json, "stamina"), 95);
    EXPECT_EQ(GetInt(r.json, "last_stamina_time"), bwserver::ClientScaleTime(kUtcNow));
    // 820 seconds, at one point per 360 seconds: two points grow and 100 seconds are left over.
    utc_now_ += 2 * 360 + 100;
    r = Post(32, WithUuid(uuid, "\"area\":1,\"stage\":1"));
    // 95 + 2 - 5 = 92. The stored time moves by 2 x 360 = 720 and not by 820, so the 100 seconds
    // count towards the next point.
    EXPECT_EQ(GetInt(r.json, "stamina"), 92);
    EXPECT_EQ(GetInt(r.json, "last_stamina_time"), bwserver::ClientScaleTime(kUtcNow) + 720)
        << "the part of a point already grown is kept";

    r = Post(33, WithUuid(uuid,
                          "\"area\":1,\"stage\":1,\"is_reward\":1,\"grade\":2,\"money:n\":9,"
                          "\"money:u\":0"));
    ASSERT_EQ(r.result, 0);
    const JsonValue* stage = &r.json["world_stage"][0];
    EXPECT_EQ(GetInt(*stage, "num"), 2);
    // 500 and the 9 sent with the clear.
    EXPECT_EQ(GetNumber(r.json, "money"), Number(509));
    EXPECT_EQ(
        GetInt(*bwserver::FindElement(r.json["weapon_stone"], "share:weapon:index", 1), "num"), 1)
        << "the design drop of stage 1-1";
    r = Post(47, WithUuid(uuid,
                          "\"area\":1,\"stage\":1,\"is_reward\":0,\"money:n\":0,"
                          "\"money:u\":0"));
    EXPECT_EQ(GetInt(r.json, "ticket"), 2);
    // The account has by now made one clear with action 33 and one ticket run with action 47.
    EXPECT_EQ(GetInt(r.json, "daily_world"), 2);
    // A ticket clear spends the stage's stamina (6 for stage 1-1).
    const int before = GetInt(r.json, "stamina");
    r = Post(47, WithUuid(uuid,
                          "\"area\":1,\"stage\":1,\"is_reward\":0,\"money:n\":0,"
                          "\"money:u\":0"));
    // (The test clock may regrow one point between the two answers.)
    EXPECT_GE(GetInt(r.json, "stamina"), before - 6);
    EXPECT_LE(GetInt(r.json, "stamina"), before - 5);
}

// Follows a mine from opening through crew and digging to collecting. Each step uses the state the
// last one left, so the order cannot be changed.
TEST_F(ActionsTest, MinesDigAndPayTheirCrew) {
    std::string uuid = Login();
    Reply r = Post(37, WithUuid(uuid, "\"share:mine:index\":1,\"money:n\":0,\"money:u\":0"));
    ASSERT_EQ(r.result, 0) << r.body;
    // 500 - 300 = 200.
    EXPECT_EQ(GetNumber(r.json, "money"), Number(200)) << "the design price 300";
    EXPECT_EQ(Post(37, WithUuid(uuid, "\"share:mine:index\":1,\"money:n\":0,\"money:u\":0")).result,
              bwserver::kResultBadArgument)
        << "a mine opens once";
    r = Post(39, WithUuid(uuid,
                          "\"share:mine:index\":1,\"dps:n\":5,\"dps:u\":0,\"hp:n\":450,"
                          "\"hp:u\":0,\"is_change\":1,\"character\":[{\"share:character:"
                          "index\":2,\"pos\":3}]"));
    // The request names the crew by hero and position, and the answer must show them on the hero's
    // own record. "place" 2 marks work in a mine, where 0 is the reserve, and position 3 in mine 1
    // is stored as 13.
    const JsonValue* hero = bwserver::FindElement(r.json["character"], "share:character:index", 2);
    EXPECT_EQ(GetInt(*hero, "place"), 2);
    EXPECT_EQ(GetInt(*hero, "pos"), 13);
    // Nothing dug yet: what the player holds before.
    r = Post(38, WithUuid(uuid, "\"share:mine:index\":1"));
    // Collecting from a mine with nothing dug changes nothing, so its answer serves as the
    // baseline. The checks below compare with it and do not depend on the amounts in the seed.
    const int cashBefore = GetInt(r.json, "cash");
    const int coinBefore = GetInt(r.json, "coin");
    const int dailyBefore = GetInt(r.json, "daily_get_cash");
    r = Post(36, WithUuid(uuid,
                          "\"mine\":[{\"share:mine:index\":1,\"num\":4,\"hp:n\":100,"
                          "\"hp:u\":0}]"));
    // Four levels dug leave 4 rewards waiting and take the mine from level 1 to 5. They are not
    // paid until action 38 collects them.
    EXPECT_EQ(GetInt(r.json["mine"][0], "reward_data"), 4);
    EXPECT_EQ(GetInt(r.json["mine"][0], "lv"), 5);
    r = Post(38, WithUuid(uuid, "\"share:mine:index\":1"));
    // Mine 1 is a gem mine (type 0): its rewards are gems, counted for the
    // gem daily quest.
    EXPECT_EQ(GetInt(r.json, "cash"), cashBefore + 4);
    // Unchanged, because this mine pays gems; paying into the wrong balance would show here.
    EXPECT_EQ(GetInt(r.json, "coin"), coinBefore);
    EXPECT_EQ(GetInt(r.json, "daily_get_cash"), dailyBefore + 4);
    // Collecting empties the store, so the same rewards cannot be paid twice.
    EXPECT_EQ(GetInt(r.json["mine"][0], "reward_data"), 0);
}

// The client needs to know how old the stored HP is, so the time must move when HP is stored and
// only then. Action 39 stores it and action 38 does not.
TEST_F(ActionsTest, AMinesTimeDatesItsStoredHp) {
    std::string uuid = Login();
    Reply r = Post(37, WithUuid(uuid, "\"share:mine:index\":1,\"money:n\":0,\"money:u\":0"));
    ASSERT_EQ(r.result, 0) << r.body;
    const int opened = GetInt(r.json["mine"][0], "update_time");
    // A crew placed later stores the HP of that moment, not of the opening.
    utc_now_ += 100;
    // "is_change" is 0 and no crew is listed, yet the request still carries HP, and that alone
    // must move the time.
    r = Post(39, WithUuid(uuid,
                          "\"share:mine:index\":1,\"dps:n\":5,\"dps:u\":0,\"hp:n\":450,"
                          "\"hp:u\":0,\"is_change\":0"));
    ASSERT_EQ(r.result, 0) << r.body;
    EXPECT_EQ(GetInt(r.json["mine"][0], "update_time"), opened + 100);
    // Collecting stores no HP, so the time stays.
    utc_now_ += 50;
    r = Post(38, WithUuid(uuid, "\"share:mine:index\":1"));
    ASSERT_EQ(r.result, 0) << r.body;
    // 150 seconds have passed since the opening, but the value stays at the 100 of the last stored
    // HP.
    EXPECT_EQ(GetInt(r.json["mine"][0], "update_time"), opened + 100);
}

// The account has no rebirth stones when it starts buying. The prices are still accepted with the
// balance held at 0, which lets the test reach the top level without earning any.
TEST_F(ActionsTest, StatuesAreBoughtRaisedAndSoldWithRebirthStones) {
    std::string uuid = Login();
    // 20 stages at tap level 1: a normal rebirth gives no stones
    for (int i = 0; i < 19; ++i) {
        Post(12, WithUuid(uuid));
    }
    ASSERT_EQ(Post(56, WithUuid(uuid, "\"type\":0")).result, 0);
    Reply r = Post(57, WithUuid(uuid));
    ASSERT_EQ(r.result, 0) << r.body;
    int index = GetInt(r.json, "share:statue:index");
    // The box draws one of the design's two statues, so the rest of the test works with whichever
    // came out.
    EXPECT_TRUE(index == 1 || index == 2);
    EXPECT_EQ(GetInt(r.json, "rebirth_stone"), 0) << "the first box costs 10, clamped at 0";
    std::string which = "\"share:statue:index\":" + std::to_string(index);
    // A bought statue starts at level 1. These two upgrades bring it to 3, the top, and the third
    // is refused.
    ASSERT_EQ(Post(59, WithUuid(uuid, which)).result, 0);
    ASSERT_EQ(Post(59, WithUuid(uuid, which)).result, 0);
    EXPECT_EQ(Post(59, WithUuid(uuid, which)).result, bwserver::kResultBadArgument)
        << "the design's top level is 3";
    // Selling costs cash as well as paying stones back. 140 from a balance of 100 is held at 0 and
    // the sale still goes through. The stones come back in full, although the account never had
    // that many to spend.
    r = Post(58, WithUuid(uuid, which));
    ASSERT_EQ(r.result, 0);
    // The only statue is gone from the list, not merely set back to level 0.
    EXPECT_EQ(r.json["statue"].Size(), 0u);
    // pay back: box price for 1 owned (10) + 100 + 150 upgrades
    EXPECT_EQ(GetInt(r.json, "rebirth_stone"), 260);
    // sell price 10 + 260 * 0.5 = 140 cash, from 100
    EXPECT_EQ(GetInt(r.json, "cash"), 0);
}

TEST_F(ActionsTest, RequestsThatCannotBeServedGetTheirResultCodes) {
    std::string uuid = Login();
    // The three cases are a number nobody has, no number at all, and an existing number behind a
    // path step. The last must be refused as a whole and not read as 100001.
    EXPECT_EQ(Post(7, "{\"uuid\":\"999\"}").result, bwserver::kResultUnknownAccount);
    EXPECT_EQ(Post(7, "{}").result, bwserver::kResultUnknownAccount);
    EXPECT_EQ(Post(7, "{\"uuid\":\"../100001\"}").result, bwserver::kResultUnknownAccount);
    // Valid JSON, but a list where an object is needed, gets the same code as text that does not
    // parse.
    EXPECT_EQ(Post(7, "[1,2]").result, bwserver::kResultBadRequest);
    EXPECT_EQ(Post(7, "{not json").result, bwserver::kResultBadRequest);
    // This form carries an empty object and no action number; the next one has an action that is
    // not a number. Neither can be matched to an action.
    EXPECT_EQ(PostForm("data=%7B%7D").result, bwserver::kResultBadRequest);
    EXPECT_EQ(PostForm("index=seven&data=").result, bwserver::kResultBadRequest);
    // 2 is a proper number but is not in the server's table, so it gets a code of its own.
    EXPECT_EQ(Post(2, WithUuid(uuid)).result, bwserver::kResultUnknownAction);
    // An empty login id must not create an account.
    EXPECT_EQ(Post(4, "{\"id\":\"\"}").result, bwserver::kResultBadArgument);
    // The last three are well-formed requests with arguments that do not fit the account: a hero
    // it does not own, a mail it does not have, and a level count sent as text instead of a
    // number.
    EXPECT_EQ(Post(15, WithUuid(uuid, "\"share:character:index\":77,\"place\":1,\"pos\":1")).result,
              bwserver::kResultBadArgument);
    EXPECT_EQ(Post(21, WithUuid(uuid, "\"index\":\"424242\"")).result,
              bwserver::kResultBadArgument);
    EXPECT_EQ(Post(11, WithUuid(uuid, "\"lv\":\"10\"")).result, bwserver::kResultBadArgument);
}

// The converter is checked along with the answer, because other tests take their expected times
// from it. Both must equal the fixed time plus 28,800 seconds.
TEST_F(ActionsTest, ServerTimesAreOnTheGameClockScale) {
    std::string uuid = Login();
    Reply r = Post(35, WithUuid(uuid, "\"area\":1,\"stage\":1"));
    // under TZ=UTC the game's scale is UTC + 8 hours
    EXPECT_EQ(GetInt(r.json, "current_time"), kUtcNow + 8 * 3600);
    EXPECT_EQ(bwserver::ClientScaleTime(kUtcNow), kUtcNow + 8 * 3600);
}

// Two accounts raid so that there is a ranking to settle. The first also buys stamina, taps and
// claims a quest, which gives the daily counters something to lose when the day changes.
TEST_F(ActionsTest, ANewDayResetsTheDailyCountersAndSettlesTheRaid) {
    std::string uuid = Login();
    std::string other = Login("device-2");
    Post(48, WithUuid(uuid));
    Post(9, WithUuid(uuid, "\"click\":10"));
    Post(18, WithUuid(uuid, "\"type\":1"));
    // A raid takes two requests: 62 enters it and 60 reports the damage.
    Post(62, WithUuid(uuid, "\"type\":false"));
    Post(60, WithUuid(uuid, "\"damage\":5000000"));
    Post(62, WithUuid(other, "\"type\":false"));
    Post(60, WithUuid(other, "\"damage\":9000000"));
    Reply ranking = Post(61, WithUuid(uuid));
    // Today's damage is sent as text. After the change of day the user data gives yesterday's as
    // an int.
    EXPECT_EQ(GetText(ranking.json, "damage"), "5000000");
    // 5,000,000 stands behind the other account's 9,000,000. Last of two gives a ranking grade of
    // 1.0.
    EXPECT_EQ(GetInt(ranking.json, "ranking"), 2);
    EXPECT_DOUBLE_EQ(ranking.json["ranking_grade"].GetDouble(), 1.0);

    // A full day on the test clock, so the next request falls on the following raid day whatever
    // the hour.
    utc_now_ += 24 * 3600;
    Reply user = Post(7, WithUuid(uuid));
    ASSERT_EQ(user.result, 0);
    EXPECT_EQ(GetInt(user.json, "daily_stamina_buy"), 0);
    const JsonValue* taps = bwserver::FindElement(user.json["daily_quest"], "type", 1);
    // The quest had 10 taps and a claimed reward. Both the count and the claim must be cleared, or
    // the quest could not be done again today.
    EXPECT_EQ(GetInt(*taps, "data"), 0);
    EXPECT_FALSE(bwserver::GetBool(*taps, "is_reward"));
    // Rank, try count and damage describe the raid that has just closed, and "isreward" 1 says its
    // reward is waiting. "preusernumber" is 2 because both accounts took part.
    EXPECT_EQ(GetInt(user.json, "rank"), 2);
    EXPECT_EQ(GetInt(user.json, "trycount"), 1);
    EXPECT_EQ(GetInt(user.json, "isreward"), 1);
    EXPECT_EQ(GetInt(user.json, "damage"), 5000000);
    EXPECT_EQ(GetInt(user.json, "preusernumber"), 2);

    Reply yesterday = Post(68, WithUuid(uuid));
    ASSERT_EQ(yesterday.json["get_ranker_yesterday"].Size(), 2u);
    // Yesterday's list is ordered by damage with the highest first, so the other account leads it.
    EXPECT_EQ(GetText(yesterday.json["get_ranker_yesterday"][0], "damage"), "9000000");
    Reply reward = Post(64, WithUuid(uuid));
    ASSERT_EQ(reward.result, 0);
    EXPECT_EQ(GetInt(reward.json, "reward_type"), 0);
    EXPECT_EQ(GetText(reward.json, "medal"), "60") << "grade 1 of the seed's raid rewards";
    // Paying the reward clears the flag that said one was waiting.
    EXPECT_EQ(GetInt(Account(uuid)["user"], "isreward"), 0);
}

// The clear reward by the stage's drop type: 0 a hero stone (owned or not),
// 1 the hero or, when owned, the coins of its grade, 2 a weapon stone; the
// ticket run shares it. The new account owns heroes 1-3 at grade 1.
TEST_F(ActionsTest, AWorldClearRewardFollowsTheStagesDropType) {
    // The four result fields hold what a new account must have after a single clear of the stage.
    struct Case {
        int action;
        int stage;  // test design: 1 weapon stone 1, 2 stone of hero 4, 3 hero 4, 4 hero 2
        int is_reward;
        // "has_hero4" is 0 or 1 and is also added to the three starting heroes for the size checks
        // below.
        int hero4_stones, has_hero4, weapon1_stones, coins;
    };
    const Case cases[] = {
        {33, 2, 1, 1, 0, 0, 0},   // (0, not owned): a stone, no hero
        {33, 3, 1, 0, 1, 0, 0},   // (1, not owned): the hero
        {33, 4, 1, 0, 0, 0, 10},  // (1, owned at grade 1): exchange_coin[1] coins
        {33, 1, 1, 0, 0, 1, 0},   // (2): a weapon stone
        {33, 3, 0, 0, 0, 0, 0},   // no reward asked: nothing
        {47, 2, 1, 1, 0, 0, 0},   // the ticket run gives the same
        {47, 3, 1, 0, 1, 0, 0},  {47, 4, 1, 0, 0, 0, 10},
        {47, 1, 1, 0, 0, 1, 0},  {47, 3, 0, 0, 0, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.action) + " stage " + std::to_string(c.stage) +
                     " is_reward " + std::to_string(c.is_reward));
        // Each case logs in as a new player, so stones, coins or a hero won in one case cannot
        // reach the next.
        std::string uuid = Login("drop-" + std::to_string(n++));
        // Only the normal clear, action 33, reports a grade; the ticket run is sent without one.
        std::string grade = c.action == 33 ? ",\"grade\":2" : "";
        Reply r =
            Post(c.action, WithUuid(uuid, "\"area\":1,\"stage\":" + std::to_string(c.stage) +
                                              ",\"is_reward\":" + std::to_string(c.is_reward) +
                                              grade + ",\"money:n\":0,\"money:u\":0"));
        ASSERT_EQ(r.result, 0) << r.body;
        // A stone that was never won has no record, so a missing record is read as 0.
        const JsonValue* stone =
            bwserver::FindElement(r.json["character_stone"], "share:character:index", 4);
        EXPECT_EQ(stone == nullptr ? 0 : GetInt(*stone, "num"), c.hero4_stones);
        const JsonValue* hero =
            bwserver::FindElement(r.json["character"], "share:character:index", 4);
        // The hero must be missing as well as present in the right cases: stage 2 drops hero 4's
        // stone and must not hand over the hero.
        EXPECT_EQ(hero != nullptr, c.has_hero4 == 1);
        if (hero != nullptr) {
            EXPECT_EQ(GetInt(*hero, "grade"), 2) << "at its design grade";
        }
        const JsonValue* wstone =
            bwserver::FindElement(r.json["weapon_stone"], "share:weapon:index", 1);
        EXPECT_EQ(wstone == nullptr ? 0 : GetInt(*wstone, "num"), c.weapon1_stones);
        EXPECT_EQ(GetInt(r.json, "coin"), c.coins);
        // Catches a reward that went to a different hero, which the lookup of hero 4 alone would
        // miss.
        EXPECT_EQ(r.json["character"].Size(), 3u + c.has_hero4) << "no other hero appears";
        // what the answer says is what the account keeps
        JsonDocument stored = Account(uuid);
        // The answer is built for the client, so the saved account is read separately to see that
        // the reward was kept.
        const JsonValue& user = stored["user"];
        EXPECT_EQ(GetInt(user, "coin"), c.coins);
        EXPECT_EQ(user["character"].Size(), 3u + c.has_hero4);
    }
}

// Each raid adds to the day's total as a big number: unpacked (mantissa +
// unit x 10,000,000), added, packed again, at most 2,147,483,647.
TEST_F(ActionsTest, RaidsOfADayAddUpAsBigNumbers) {
    // Damage sent by each raid of one account on one day, and the day's total as the text the
    // server answers.
    struct Case {
        std::vector<long long> raids;
        const char* total;
    };
    // For 5,000,000 twice the sum is 10,000,000, which becomes 10,000 at unit 1 and packs to
    // 10,000 + 10,000,000 = 10,010,000. The largest value twice is 7,483,647 x 2 = 14,967,294 at
    // unit 214, so 14,967 at unit 215. That packs to 2,150,014,967, above the int limit, and is
    // held at 2,147,483,647.
    const Case cases[] = {
        {{1000, 500}, "1500"},
        // 10,000,000 is 10,000 at unit 1; packed sums would give 0 at unit 1
        {{5000000, 5000000}, "10010000"},
        {{9999999}, "9999999"},
        {{10012345, 10000000}, "10012345"},        // 12,345,000 + 0
        {{10500000, 10500000}, "11000000"},        // 500,000 x 1000 twice: 1,000,000 at unit 1
        {{2147483647, 10000000}, "2147483647"},    // (7,483,647, 214) is the most it carries
        {{2147483647, 2147483647}, "2147483647"},  // held at the int limit, not wrapped
        {{0}, "0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new account per case starts the day's total at 0.
        std::string uuid = Login("raider-" + std::to_string(n++));
        Reply r;
        // Every raid is entered again with 62 before its damage is reported. Only the last answer
        // is kept, since it carries the total of them all.
        for (long long damage : c.raids) {
            ASSERT_EQ(Post(62, WithUuid(uuid, "\"type\":false")).result, 0);
            r = Post(60, WithUuid(uuid, "\"damage\":" + std::to_string(damage)));
            ASSERT_EQ(r.result, 0) << r.body;
        }
        EXPECT_EQ(GetText(r.json, "damage"), c.total) << uuid;
        // Asking for the ranking must give the same total as the report did, so it was stored and
        // not just computed for the answer.
        EXPECT_EQ(GetText(Post(61, WithUuid(uuid)).json, "damage"), c.total);
        Reply rankers = Post(63, WithUuid(uuid));
        bool listed = false;
        for (const auto& row : rankers.json["get_ranker"].GetArray()) {
            // These accounts did not set a nickname, and the row must still carry one as text.
            EXPECT_TRUE(row.HasMember("nickname") && row["nickname"].IsString());
            EXPECT_TRUE(row.HasMember("try_count") && row["try_count"].IsInt());
            listed = listed || GetText(row, "damage") == c.total;
        }
        // A total of 0 must stay off the list. The conversion to std::string makes this compare
        // the text and not two pointers.
        EXPECT_EQ(listed, std::string(c.total) != "0") << "the rankers show the day's total";
    }
}

// The raid finds its boss in the user data: the design's bosses (7 and 3
// in the test design) in turn by the raid day, ascending by index.
TEST_F(ActionsTest, TheUserDataNamesTheDaysBossInTurn) {
    std::string uuid = Login();
    // The day is counted on the game's clock, so the time is converted before the day number is
    // taken.
    long long day = bwserver::RaidDayNumber(bwserver::ClientScaleTime(kUtcNow));
    EXPECT_EQ(day, 20513) << "2026-03-01";
    struct Case {
        long long hours_later;
        int boss;
    };
    // The day number modulo 2 picks from the ascending pair (3, 7): 20513 gives 1 and so boss 7,
    // 20514 gives 0 and so boss 3. The fixed time is 20:00 on the game's clock, which is why 4
    // hours later is already the next day and 28 and 52 hours later are the following midnights.
    const Case cases[] = {
        {0, 7},   // day 20513, odd: the second of (3, 7)
        {3, 7},   // 23:00 on the game clock: the same raid day
        {4, 3},   // midnight: the next
        {28, 7},  // and on in turn
        {52, 3},
    };
    for (const Case& c : cases) {
        // Set from the fixed time in each case and not added up, so the hours in the table are all
        // measured from the same moment.
        utc_now_ = kUtcNow + c.hours_later * 3600;
        EXPECT_EQ(GetInt(Post(7, WithUuid(uuid)).json, "boss"), c.boss) << c.hours_later;
        // The boss is sent in two answers, the user data and the report, and they must name the
        // same one.
        EXPECT_EQ(GetInt(Post(9, WithUuid(uuid)).json, "boss"), c.boss) << c.hours_later;
    }
}

// What the battle's own actions carry reaches the account: the skill count,
// the cash of an advert or goblin, the stones of a goblin or fairy.
TEST_F(ActionsTest, BattleActionsApplyWhatTheyCarry) {
    // A case is checked in one of two ways: through a record in a list when "list" is set, or
    // through an int of the user when only "key" is.
    struct Case {
        int action;
        const char* fields;
        const char* list;  // the record list to look in, or "" for the user's ints
        const char* key;   // its index key, or the user int
        // Used only together with a list.
        int index;
        int expected;  // the stored value after the action
        // An empty key means that the action has no daily counter to check.
        const char* daily_key;
        int daily;
    };
    // Cash starts at 100, so 1 and 25 give 101 and 125. An absent or negative amount leaves both
    // the cash and the daily counter alone and is still answered with 0. This differs from action
    // 9, where negative money is taken from the balance.
    const Case cases[] = {
        {16, "\"share:character:index\":1", "", "", 0, 0, "daily_skill_use", 1},
        {22, "\"cash\":1", "", "cash", 0, 101, "daily_get_cash", 1},
        {22, "\"cash\":25", "", "cash", 0, 125, "daily_get_cash", 25},
        {22, "", "", "cash", 0, 100, "daily_get_cash", 0},  // a coupon of unknown amount
        {22, "\"cash\":-5", "", "cash", 0, 100, "daily_get_cash", 0},
        {23, "\"index\":2,\"num\":1", "character_stone", "share:character:index", 2, 1, "", 0},
        {23, "\"index\":4,\"num\":3", "character_stone", "share:character:index", 4, 3, "", 0},
        {24, "\"index\":1,\"num\":1", "weapon_stone", "share:weapon:index", 1, 1, "", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.action) + " {" + c.fields + "}");
        // A new account for each case keeps the expected sums independent of the order of the
        // table.
        std::string uuid = Login("battle-" + std::to_string(n++));
        Reply r = Post(c.action, WithUuid(uuid, c.fields));
        ASSERT_EQ(r.result, 0) << r.body;
        if (*c.daily_key != '\0') {
            EXPECT_EQ(GetInt(r.json, c.daily_key), c.daily);
        }
        JsonDocument stored = Account(uuid);
        const JsonValue& user = stored["user"];
        if (*c.list == '\0') {
            // The skill case has neither a list nor a key, so its daily counter is all there is to
            // check.
            if (*c.key != '\0') {
                EXPECT_EQ(GetInt(r.json, c.key), c.expected);
                EXPECT_EQ(GetInt(user, c.key), c.expected);
            }
        } else {
            // The answer and the saved account are both looked up, since the client would lose the
            // stones at its next login if only the answer had them.
            const JsonValue* answered = bwserver::FindElement(r.json[c.list], c.key, c.index);
            const JsonValue* kept = bwserver::FindElement(user[c.list], c.key, c.index);
            ASSERT_TRUE(answered != nullptr && kept != nullptr) << r.body;
            EXPECT_EQ(GetInt(*answered, "num"), c.expected);
            EXPECT_EQ(GetInt(*kept, "num"), c.expected);
        }
    }
}

// ---- the shop's resets and the special offer

TEST_F(ActionsTest, AFairyShopResetKeepsTheShopOpenInTheNextUserData) {
    std::string uuid = Login();
    // the shop is closed (never opened); the reset opens it for its full time
    ASSERT_EQ(Post(44, WithUuid(uuid, "\"shop_type\":0")).result, 0);
    // The full opening time is 1800 seconds from the reset.
    const long long expected = bwserver::ClientScaleTime(kUtcNow) + 30 * 60;
    EXPECT_EQ(GetInt(Account(uuid)["user"], "fairy_shop_end_time"), expected);
    Reply user = Post(7, WithUuid(uuid));
    ASSERT_EQ(user.result, 0) << user.body;
    // Loading the user data must hand on the stored end time and not close the shop that was just
    // paid for.
    EXPECT_EQ(GetInt(user.json, "fairy_shop_end_time"), expected);

    // a coin-shop reset leaves the fairy shop's time alone
    utc_now_ += 600;
    // 600 seconds on, the fairy shop is still within its 1800. If this reset rewrote the end time
    // too, it would come out 600 seconds later.
    ASSERT_EQ(Post(44, WithUuid(uuid, "\"shop_type\":1")).result, 0);
    EXPECT_EQ(GetInt(Account(uuid)["user"], "fairy_shop_end_time"), expected);
}

TEST_F(ActionsTest, BuyingTheSpecialOfferStoresItsProductSoItIsNotOfferedAgain) {
    // The special offer is named in the seed data, so this file is replaced and the server
    // restarted to read it.
    PutFile(seed_.path() + "/event_data.json",
            R"({"p_rbox_price": 100, "popup_pid": "gem_small"})");
    RestartServer();
    struct Case {
        int action;
        const char* body;
        const char* stored;  // the account's popup_pid afterwards
    };
    // Another product is sold normally but leaves "popup_pid" empty. The special offer's product
    // is stored both when it is bought with 53 and when it is granted through the restore, 54.
    const Case cases[] = {
        {53, "\"pid\":\"gem_other\",\"otp\":\"K\",\"receipt\":\"r-0\",\"signature\":\"s\"", ""},
        {53, "\"pid\":\"gem_small\",\"otp\":\"K\",\"receipt\":\"r-1\",\"signature\":\"s\"",
         "gem_small"},
        {54, "\"restore\":[{\"pid\":\"gem_small\",\"receipt\":\"r-2\",\"signature\":\"s\"}]",
         "gem_small"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own account, because a product stored by one case would hide a
        // failure in the next. The receipts differ as well, since a receipt is granted once across
        // all accounts.
        std::string uuid = Login("device-" + std::to_string(++n));
        Reply r = Post(c.action, WithUuid(uuid, c.body));
        // the restore answer's "result" is its list, not a code
        ASSERT_TRUE(r.is_json && (c.action == 54 || r.result == 0)) << r.body;
        // The answer tells the client at once that the offer is taken, and the saved value keeps
        // it so for later logins.
        EXPECT_EQ(GetText(r.json, "popup_pid"), c.stored) << c.action << " " << c.body;
        EXPECT_EQ(GetText(Account(uuid)["user"], "popup_pid"), c.stored);
    }
}

}  // namespace
}  // namespace servertest
