// Wire format of the server link: action names and sets, URL encoding, form
// bodies with the request hash, secret masking of the log lines, and how an
// answer's text becomes a result code before its decoder runs.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/json_helper.h"
#include "app/network.h"
#include "core/sha1.h"
#include "network_fixture.h"
#include "server/wire.h"

namespace {

using nettest::NetworkTest;

// The game and the stand-in server must name every action alike; the
// server's table is written independently of the game's enum.
TEST_F(NetworkTest, EveryActionHasItsNameBothWays) {
    const std::map<int, std::string>& table = bwserver::AllActions();
    ASSERT_EQ(table.size(), 61u);
    std::set<int> named;
    for (const auto& [number, name] : table) {
        EXPECT_EQ(Network::actionToString(number), name) << number;
        EXPECT_EQ(Network::stringToAction(name.c_str()), number) << name;
        named.insert(number);
    }
    for (int number = -1; number <= 70; ++number) {
        if (named.count(number) == 0) {
            EXPECT_EQ(Network::actionToString(number), "") << number;
        }
    }
    EXPECT_TRUE(Toasts().empty());
}

TEST_F(NetworkTest, AnUnknownNameIsAToastAndMinusOne) {
    const char* names[] = {"login", "Login ", "", "Upgrade_Touch", "%s%n%x"};
    for (const char* name : names) {
        EXPECT_EQ(Network::stringToAction(name), -1) << name;
    }
    EXPECT_EQ(Network::stringToAction(nullptr), -1);
    std::vector<std::string> toasts = Toasts();
    ASSERT_EQ(toasts.size(), 6u);
    EXPECT_EQ(toasts[0], "ERROR--Not Add Server Action To String(login)\n");
    // Outside text is never a format.
    EXPECT_EQ(toasts[4], "ERROR--Not Add Server Action To String(%s%n%x)\n");
    EXPECT_EQ(toasts[5], "ERROR--Not Add Server Action To String()\n");
}

TEST_F(NetworkTest, TheThreeFixedSets) {
    const std::set<int> hashed = {9, 10, 11, 12, 14, 19, 22, 23, 24, 33, 36, 47, 60};
    const std::set<int> front = {20, 32, 34, 43, 46, 49};
    const std::set<int> merged = {11, 14};
    for (int action = 0; action <= 70; ++action) {
        EXPECT_EQ(net().IsHashedAction(action), hashed.count(action) == 1) << action;
        EXPECT_EQ(net().IsFrontQueuedAction(action), front.count(action) == 1) << action;
        EXPECT_EQ(net().IsMergedAction(action), merged.count(action) == 1) << action;
    }
}

TEST_F(NetworkTest, UrlEncodingKeepsOnlyTheSafeBytes) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"{\"uuid\":\"12\"}", "%7B%22uuid%22:%2212%22%7D"},
        {"09AZaz-./:@\\_", "09AZaz-./:@\\_"},
        {" +&=%?#~*!'()", "%20%2B%26%3D%25%3F%23%7E%2A%21%27%28%29"},
        {"\x7f\x80\xff\x01", "%7F%80%FF%01"},
        {"\xe5\xa4\xa9", "%E5%A4%A9"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Network::qURLencode(c.in.c_str()), c.out) << c.in;
    }
    EXPECT_EQ(Network::qURLencode(nullptr), "");
    // Encoding stops at the first zero byte.
    const char withZero[] = {'a', '\0', 'b', '\0'};
    EXPECT_EQ(Network::qURLencode(withZero), "a");
}

TEST_F(NetworkTest, FormBodiesCarryTheNumberTheEncodedJsonAndTheHashOfHashedActions) {
    EXPECT_EQ(net().MakeFormBody(1, ""), "index=1&data=");
    EXPECT_EQ(net().MakeFormBody(8, ""), "index=8&data=");
    EXPECT_EQ(net().MakeFormBody(7, "{\"uuid\":\"12\"}"), "index=7&data=%7B%22uuid%22:%2212%22%7D");

    const std::string json = "{\"uuid\":\"1001\",\"click\":3}";
    const std::string hash = SHA1Hex(json + nettest::kSalt);
    ASSERT_EQ(hash.size(), 40u);
    EXPECT_EQ(net().MakeFormBody(9, json),
              "index=9&data=" + Network::qURLencode(json.c_str()) + "&hash=" + hash);
    // Every hashed action, and no other, gets the hash.
    for (int action = 1; action <= 68; ++action) {
        bool hashed = net().MakeFormBody(action, json).find("&hash=") != std::string::npos;
        EXPECT_EQ(hashed, net().IsHashedAction(action)) << action;
    }
}

TEST_F(NetworkTest, TheHashCoversTheJsonTextExactlyAndNotItsUrlEncoding) {
    auto hashOf = [this](const std::string& json) {
        std::string form = net().MakeFormBody(11, json);
        return form.substr(form.find("&hash=") + 6);
    };
    const std::string a = "{\"uuid\":\"1001\",\"lv\":1}";
    const std::string b = "{\"uuid\":\"1001\",\"lv\":2}";
    EXPECT_NE(hashOf(a), hashOf(b));
    EXPECT_EQ(hashOf(a), Document::CreateHash(a + nettest::kSalt));
    // Bytes that the URL encoding changes are hashed as they are.
    const std::string spaced = "{\"nickname\":\"a b\"}";
    EXPECT_EQ(hashOf(spaced), SHA1Hex(spaced + nettest::kSalt));
    // The salt takes part: another salt, another hash.
    const std::string withSalt = hashOf(a);
    ASSERT_TRUE(Config::SetRequestHashSalt("zyxwvuts"));
    EXPECT_NE(hashOf(a), withSalt);
}

TEST_F(NetworkTest, WithoutASaltTheHashIsEmptyAndAToastSaysSo) {
    Config::Reset();
    ::unsetenv(Config::kSaltVariable);
    EXPECT_EQ(net().MakeFormBody(9, "{}"), "index=9&data=%7B%7D&hash=");
    ASSERT_FALSE(Toasts().empty());
    EXPECT_EQ(Toasts().back(), "ERROR-- the request salt is not configured\n");
}

TEST_F(NetworkTest, SecretsAreMaskedAndEverythingElseIsKept) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"{\"id\":\"device-1\"}", "{\"id\":\"***\"}"},
        {"{\"uuid\":\"1001\",\"id\":\"g123\",\"name\":\"Ann\"}",
         "{\"uuid\":\"1001\",\"id\":\"***\",\"name\":\"Ann\"}"},
        {"{\"uuid\":\"1\",\"pid\":\"gem\",\"otp\":\"k\",\"receipt\":\"{$a$:1}\",\"signature\":"
         "\"s==\",\"platform\":\"ANDROID\"}",
         "{\"uuid\":\"1\",\"pid\":\"gem\",\"otp\":\"***\",\"receipt\":\"***\",\"signature\":"
         "\"***\",\"platform\":\"ANDROID\"}"},
        // Arrays of objects, spacing and escapes inside the secret.
        {"{\"result\": [ {\"receipt\" : \"r\\\"1\", \"result\": true} ]}",
         "{\"result\": [ {\"receipt\" : \"***\", \"result\": true} ]}"},
        // An escaped key still names its member.
        {"{\"o\\u0074p\":\"k\"}", "{\"o\\u0074p\":\"***\"}"},
        // A value that only looks like a key, and other types, stay.
        {"{\"nickname\":\"otp\",\"otp\":5,\"x\":\"id\"}",
         "{\"nickname\":\"otp\",\"otp\":5,\"x\":\"id\"}"},
        {"{\"pid\":\"id\",\"ids\":\"1\",\"uid\":\"2\"}",
         "{\"pid\":\"id\",\"ids\":\"1\",\"uid\":\"2\"}"},
        // Text that is not JSON, and a secret that never ends.
        {"not json", "not json"},
        {"{\"otp\":\"abc", "{\"otp\":\"***\""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Network::MaskSecrets(c.in), c.out) << c.in;
    }
    // The sign-in change carries the platform token as "name".
    const std::string login = "{\"uuid\":\"1\",\"id\":\"acct\",\"name\":\"token\"}";
    EXPECT_EQ(Network::MaskSecrets(login, ServerAction::Change_Native_Login),
              "{\"uuid\":\"1\",\"id\":\"***\",\"name\":\"***\"}");
    EXPECT_EQ(Network::MaskSecrets(login, ServerAction::Change_NickName),
              "{\"uuid\":\"1\",\"id\":\"***\",\"name\":\"token\"}");
}

// The result code from an answer's text and whether the decoder ran: "Login"
// is decoded only on result 0, "Get_Postdata" always, and both never for 24,
// 25 or an answer that is not JSON.
TEST_F(NetworkTest, AnswerTextGivesTheResultCodeAndGatesTheDecoder) {
    struct Case {
        int action;
        std::string body;
        int resultCode;
        bool decoded;
    };
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const Case cases[] = {
        {4, "{\"result\":0,\"uuid\":\"55\"}", 0, true},
        {4, "{\"uuid\":\"55\"}", 0, true},
        {4, "{\"result\":\"7\",\"uuid\":\"55\"}", 0, true},
        {4, "{\"result\":true,\"uuid\":\"55\"}", 0, true},
        {4, "{\"result\":7.0,\"uuid\":\"55\"}", 0, true},
        {4, "{\"result\":7,\"uuid\":\"55\"}", 7, false},
        {4, "{\"result\":24,\"uuid\":\"55\"}", 24, false},
        {4, "{\"result\":25,\"uuid\":\"55\"}", 25, false},
        {4, "  {\"uuid\":\"55\"}\n", 0, true},
        {4, "{\"uuid\":\"55\"} trailing", 1000, false},
        {4, "not json", 1000, false},
        {4, "", 1000, false},
        {4, "[1,2]", 0, false},
        {4, deep, 0, false},
        {20, "{\"result\":7,\"post\":[{\"index\":\"9\",\"reward_type\":0}]}", 7, true},
        {20, "{\"result\":24,\"post\":[{\"index\":\"9\",\"reward_type\":0}]}", 24, false},
    };
    for (const Case& c : cases) {
        gd().SetUserUUID(1001);
        gd().ClearPostData();
        HttpResultData result;
        result.action = c.action;
        result.body = c.body;
        net().Decoding(result);
        EXPECT_EQ(result.resultCode, c.resultCode) << c.body.substr(0, 40);
        bool decoded = c.action == 4 ? gd().getUserUUID() == 55 : !gd().resourceData.posts.empty();
        EXPECT_EQ(decoded, c.decoded) << c.body.substr(0, 40);
    }
}

TEST_F(NetworkTest, AStaleAnswerIsNotAppliedForActionsThatWaitForTheNewest) {
    account->money_lv = 3;
    HttpResultData result;
    result.action = ServerAction::Upgrade_Money_Lv;
    result.body = "{\"result\":0,\"money_lv\":9}";
    result.isDuplicateQueued = true;
    net().Decoding(result);
    EXPECT_EQ(account->money_lv, 3);
    result.isDuplicateQueued = false;
    net().Decoding(result);
    EXPECT_EQ(account->money_lv, 9);
}

}  // namespace
