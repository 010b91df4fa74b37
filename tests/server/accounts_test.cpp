// Hash checking, the new-account seed, persistence across a restart, atomic
// account writes, purchases granted once, and the 64 KB form body.
#include <dirent.h>
#include <sys/stat.h>

#include "server/account_store.h"
#include "server_fixture.h"

namespace servertest {
namespace {

using bwserver::GetInt;
using bwserver::GetNumber;
using bwserver::GetText;
using bwserver::JsonDocument;
using bwserver::JsonValue;

// Names come back bare, without the folder, in the order readdir gives them, and "." and ".." are
// left out. Subfolders count as entries too. A folder that cannot be opened gives an empty list,
// so a caller that needs a file to exist has to check the size.
std::vector<std::string> FolderNames(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (struct dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") {
                names.push_back(n);
            }
        }
        ::closedir(d);
    }
    return names;
}

// Adds paths into the server's data folder, so a test can compare the account files on disk with
// what the server answers.
class AccountsTest : public ServerTest {
protected:
    std::string AccountsDir() const { return data_.path() + "/accounts"; }
    std::string AccountFile(const std::string& uuid) const {
        return AccountsDir() + "/account_" + uuid + ".json";
    }
    // The hash goes in just as the caller gives it and is not computed here, which lets a test
    // send a wrong, empty or foreign one. Only the JSON is URL-encoded.
    std::string HashedForm(int action, const std::string& json, const std::string& hash) {
        return "index=" + std::to_string(action) + "&data=" + GameUrlEncode(json) + "&hash=" + hash;
    }
};

// One report goes out under six hashes. The account is read at the end, so a form that was refused
// but still applied would show in the totals.
TEST_F(AccountsTest, HashedActionsNeedTheHashOfTheJsonTextAndTheSalt) {
    std::string uuid = Login();
    std::string json = WithUuid(uuid, "\"click\":3,\"money:n\":10,\"money:u\":0");
    std::string good = bwserver::RequestHash(json, kTestSalt);
    // Changes 10 to 99 and is sent with the hash of the first text. Had it been applied after the
    // good form, the money would be 609 and not 510.
    std::string tampered = WithUuid(uuid, "\"click\":3,\"money:n\":99,\"money:u\":0");
    std::string lower = good;
    // The case needs at least one letter in the hash, because a hash of digits alone would stay
    // equal to the good one and be accepted. The cast to unsigned char is there because
    // std::tolower is undefined for negative char values.
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    struct Case {
        const char* what;
        std::string form;
        int result;
    };
    const Case cases[] = {
        {"good hash", HashedForm(9, json, good), 0},
        {"body changed after hashing", HashedForm(9, tampered, good), bwserver::kResultBadHash},
        {"hash missing", "index=9&data=" + GameUrlEncode(json), bwserver::kResultBadHash},
        {"hash empty", HashedForm(9, json, ""), bwserver::kResultBadHash},
        {"lower-case hash", HashedForm(9, json, lower), bwserver::kResultBadHash},
        {"other salt", HashedForm(9, json, bwserver::RequestHash(json, "otherslt")),
         bwserver::kResultBadHash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PostForm(c.form).result, c.result);
    }
    // only the good one was applied
    EXPECT_EQ(GetNumber(Account(uuid)["user"], "money"), Number(510));
    // Clicks are kept as text. Each refused form also carried 3 clicks, so one more applied form
    // would give "6" here.
    EXPECT_EQ(GetText(Account(uuid)["user"], "click"), "3");

    // the hash covers the text before URL encoding, whatever the encoding
    std::string spaced = WithUuid(uuid, "\"click\":1 ");
    std::string encoded = GameUrlEncode(spaced);
    // Exactly one space is rewritten, the one put after "click":1. The encoder must have written
    // it as "%20": if find returned npos, replace would throw.
    encoded.replace(encoded.find("%20"), 3, "+");  // a form encoder's space
    // The hash is taken over the text with its real space. The server therefore has to decode "+"
    // before hashing, or the two would not match.
    std::string plus_form =
        "index=9&data=" + encoded + "&hash=" + bwserver::RequestHash(spaced, kTestSalt);
    EXPECT_EQ(PostForm(plus_form).result, 0);

    // an action outside the hashed set needs none
    EXPECT_EQ(PostForm("index=7&data=" + GameUrlEncode(WithUuid(uuid))).result, 0);

    // no log line shows a hash
    for (const std::string& line : LogLines()) {
        // The good hash was sent in accepted and refused requests alike, so logging a form body in
        // either case would fail here.
        EXPECT_EQ(line.find(good), std::string::npos) << line;
    }
}

TEST_F(AccountsTest, ANewLoginStartsFromTheSeedAccount) {
    Reply login = Post(4, "{\"id\":\"fresh-device\"}");
    ASSERT_EQ(login.result, 0);
    std::string uuid = GetText(login.json, "uuid");
    // Numbering starts at 100001 in an empty data folder and the second id below gets 100002, so
    // this test needs to start without accounts.
    EXPECT_EQ(uuid, "100001");
    Reply user = Post(7, WithUuid(uuid));
    ASSERT_EQ(user.result, 0) << user.body;
    EXPECT_EQ(GetInt(user.json, "tutorial_progress"), 0);
    EXPECT_EQ(GetNumber(user.json, "money"), Number(500));
    EXPECT_EQ(GetInt(user.json, "cash"), 100);
    EXPECT_EQ(GetInt(user.json, "stamina"), 100);
    EXPECT_EQ(GetInt(user.json, "stage_lv"), 1);
    const JsonValue& heroes = user.json["character"];
    // Stops the test on a wrong size, because the loop reads elements 0 to 2.
    ASSERT_EQ(heroes.Size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GetInt(heroes[i], "share:character:index"), i + 1);
        EXPECT_EQ(GetInt(heroes[i], "grade"), 1);
        // Every hero starts in reserve: the tutorial places the first.
        EXPECT_EQ(GetInt(heroes[i], "place"), 0) << i;
        EXPECT_EQ(GetInt(heroes[i], "pos"), 0) << i;
    }
    EXPECT_EQ(user.json["daily_quest"].Size(), 10u);
    // Stored times are on the game's clock, not plain UTC, so the expected value goes through the
    // same conversion. Stamina and the welcome mail must both carry the moment of this login and
    // not a date fixed in the seed.
    long long now = bwserver::ClientScaleTime(kUtcNow);
    EXPECT_EQ(GetInt(user.json, "last_stamina_time"), now);
    Reply mail = Post(20, WithUuid(uuid));
    ASSERT_EQ(mail.json["post"].Size(), 1u);
    EXPECT_EQ(GetInt(mail.json["post"][0], "register_date"), now);

    // the same id logs into the same account; another id gets a new one
    EXPECT_EQ(GetText(Post(4, "{\"id\":\"fresh-device\"}").json, "uuid"), uuid);
    EXPECT_EQ(GetText(Post(4, "{\"id\":\"other-device\"}").json, "uuid"), "100002");
}

// The id holds parent-folder steps, a slash and a backslash. Used as part of a path it would
// create files elsewhere, so the test checks the account folder, the file's text and the data
// folder above it.
TEST_F(AccountsTest, LoginIdsNeverBecomeFileNames) {
    std::string uuid = Login("../../escape\\\\x/y");  // a JSON text holding one backslash
    std::vector<std::string> names = FolderNames(AccountsDir());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "account_" + uuid + ".json");
    std::string text = ReadFile(AccountFile(uuid));
    EXPECT_EQ(text.find("escape"), std::string::npos) << "the id is kept only as its digest";
    EXPECT_EQ(FolderNames(data_.path()).size(), 1u) << "nothing written outside the folder";
}

// Three actions change different parts of the account before the restart: 9 adds money and clicks,
// 12 clears a stage and 65 sets the name. After it the expected values are 500 + 77 = 577 money
// and stage 1 + 1 = 2.
TEST_F(AccountsTest, AccountsSurviveARestart) {
    std::string uuid = Login("keeper");
    ASSERT_EQ(Post(9, WithUuid(uuid, "\"click\":4,\"money:n\":77,\"money:u\":0")).result, 0);
    ASSERT_EQ(Post(12, WithUuid(uuid)).result, 0);
    ASSERT_EQ(Post(65, WithUuid(uuid, "\"nickname\":\"Keeper\"")).result, 0);
    RestartServer();
    EXPECT_EQ(Login("keeper"), uuid);
    Reply user = Post(7, WithUuid(uuid));
    EXPECT_EQ(GetNumber(user.json, "money"), Number(577));
    EXPECT_EQ(GetInt(user.json, "stage_lv"), 2);
    EXPECT_EQ(GetText(user.json, "click"), "4");
    EXPECT_EQ(GetText(user.json, "nick_name"), "Keeper");
    // The next number has to follow from the accounts found on disk. A counter that began again at
    // 100001 would hand out the first player's number.
    EXPECT_EQ(Login("newcomer"), std::to_string(std::stoll(uuid) + 1)) << "uuids are not reused";
}

TEST_F(AccountsTest, WritesLeaveNoTemporaryFileAndAFailedWriteChangesNothing) {
    std::string uuid = Login();
    ASSERT_EQ(Post(9, WithUuid(uuid, "\"money:n\":5,\"money:u\":0")).result, 0);
    for (const std::string& name : FolderNames(AccountsDir())) {
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
    std::string before = ReadFile(AccountFile(uuid));
    std::string stored;
    // The server's own copy must equal the file byte for byte. Both are compared with this text
    // again after the failed write.
    ASSERT_TRUE(server_->ReadAccount(std::stoll(uuid), &stored));
    EXPECT_EQ(stored, before);

    // A folder where the temporary file goes makes every write fail.
    std::string blocker = AccountFile(uuid) + ".tmp";
    // A folder at that path stops the temporary file from being opened even for root, whom
    // permission bits would not hold back.
    ASSERT_EQ(::mkdir(blocker.c_str(), 0775), 0);
    Reply failed = Post(9, WithUuid(uuid, "\"money:n\":1000,\"money:u\":0"));
    EXPECT_EQ(failed.result, bwserver::kResultSaveFailed);
    EXPECT_EQ(ReadFile(AccountFile(uuid)), before) << "the old file is whole";
    ASSERT_TRUE(server_->ReadAccount(std::stoll(uuid), &stored));
    EXPECT_EQ(stored, before) << "and the server's copy did not move ahead of it";
    // The blocker has to go before the next report, or that write would fail as well.
    ASSERT_EQ(::rmdir(blocker.c_str()), 0);

    ASSERT_EQ(Post(9, WithUuid(uuid, "\"money:n\":1000,\"money:u\":0")).result, 0);
    // 500 + 5 + 1000. The failed report was sent with the same 1000, so a server that had kept it
    // in memory would show 2505.
    EXPECT_EQ(GetNumber(Account(uuid)["user"], "money"), Number(1505));
}

TEST_F(AccountsTest, AStartRemovesALeftoverTemporaryFileAndSkipsABrokenAccount) {
    std::string uuid = Login();
    std::string whole = ReadFile(AccountFile(uuid));
    // The server is stopped first because the clean-up and the loading under test happen when it
    // starts.
    server_->Stop();
    PutFile(AccountFile(uuid) + ".tmp", "{\"half\":");
    PutFile(AccountsDir() + "/account_555.json", "not json");
    StartServer();
    EXPECT_EQ(ReadFile(AccountFile(uuid)), whole);
    struct stat info {};
    // stat must fail, which means the leftover is gone, while the whole account file beside it is
    // unchanged.
    EXPECT_NE(::stat((AccountFile(uuid) + ".tmp").c_str(), &info), 0);
    EXPECT_EQ(ReadFile(AccountsDir() + "/account_555.json"), "not json") << "left for a person";
    EXPECT_EQ(Login(), uuid);
    bool warned = false;
    for (const std::string& line : LogLines()) {
        warned = warned || line.find("account_555.json") != std::string::npos;
    }
    EXPECT_TRUE(warned);
}

TEST_F(AccountsTest, APurchaseIsGrantedOnceThenAnsweredWith26) {
    std::string uuid = Login();
    std::string buy =
        WithUuid(uuid,
                 "\"pid\":\"gem_small\",\"otp\":\"K\",\"receipt\":\"{$orderId$:$A1$}\","
                 "\"signature\":\"SIG\",\"platform\":\"ANDROID\"");
    Reply first = Post(53, buy);
    ASSERT_EQ(first.result, 0) << first.body;
    EXPECT_EQ(GetInt(first.json, "cash"), 220) << "100 + the product's 100 + 20";
    EXPECT_EQ(GetInt(first.json, "purchase"), 1);
    // The very same text is sent again. The answer is the code for a purchase already granted, and
    // the cash must stay at 220.
    Reply again = Post(53, buy);
    EXPECT_EQ(again.result, bwserver::kResultAlreadyGranted);
    EXPECT_EQ(GetInt(Account(uuid)["user"], "cash"), 220);
    // a receipt is granted once across accounts too
    std::string other = Login("device-2");
    EXPECT_EQ(Post(53, WithUuid(other,
                                "\"pid\":\"gem_small\",\"otp\":\"K\",\"receipt\":\"{$orderId$"
                                ":$A1$}\",\"signature\":\"SIG\",\"platform\":\"ANDROID\""))
                  .result,
              bwserver::kResultAlreadyGranted);

    // A new receipt from the same account is accepted, so it is the receipt that is refused and
    // not the buyer.
    Reply monthly = Post(53, WithUuid(uuid,
                                      "\"pid\":\"monthly\",\"otp\":\"K\",\"receipt\":\"M1\","
                                      "\"signature\":\"S\",\"platform\":\"ANDROID\""));
    EXPECT_EQ(GetInt(monthly.json, "monthly_remain_day"), 30);

    // neither the receipt nor the signature is kept or logged in clear
    std::string text = ReadFile(AccountFile(uuid));
    EXPECT_EQ(text.find("orderId"), std::string::npos);
    for (const std::string& line : LogLines()) {
        EXPECT_EQ(line.find("orderId"), std::string::npos) << line;
        EXPECT_EQ(line.find("SIG"), std::string::npos) << line;
        EXPECT_EQ(line.find("device-2"), std::string::npos) << line;
    }
}

// The list mixes a receipt granted before, a new one and an entry with no receipt. Starting cash
// 100 plus 120 for R1 and 120 for R2 gives 340; paying R1 again would give 460.
TEST_F(AccountsTest, RestoreGrantsWhatIsNewAndReportsEveryHandledReceipt) {
    std::string uuid = Login();
    ASSERT_EQ(Post(53, WithUuid(uuid,
                                "\"pid\":\"gem_small\",\"otp\":\"K\",\"receipt\":\"R1\","
                                "\"signature\":\"S\",\"platform\":\"ANDROID\""))
                  .result,
              0);
    Reply restore =
        Post(54, WithUuid(uuid,
                          "\"restore\":[{\"pid\":\"gem_small\",\"receipt\":\"R1\",\"signature\":"
                          "\"S\"},{\"pid\":\"gem_small\",\"receipt\":\"R2\",\"signature\":\"S\"},"
                          "{\"pid\":\"gem_small\",\"signature\":\"S\"}],\"platform\":\"ANDROID\""));
    ASSERT_TRUE(restore.is_json) << restore.body;
    const JsonValue& results = restore.json["result"];
    ASSERT_TRUE(results.IsArray());
    ASSERT_EQ(results.Size(), 3u);
    EXPECT_EQ(GetText(results[0], "receipt"), "R1");
    EXPECT_TRUE(results[0]["result"].GetBool()) << "already granted: handled, to be consumed";
    EXPECT_EQ(GetText(results[1], "receipt"), "R2");
    EXPECT_TRUE(results[1]["result"].GetBool());
    EXPECT_FALSE(results[2]["result"].GetBool()) << "no receipt: not handled";
    EXPECT_EQ(GetInt(restore.json, "cash"), 340) << "R1 and R2 granted once each";
    // R2 was granted through the restore, and action 53 must know it too, so both actions share
    // one record of receipts.
    EXPECT_EQ(Post(53, WithUuid(uuid,
                                "\"pid\":\"gem_small\",\"otp\":\"K\",\"receipt\":\"R2\","
                                "\"signature\":\"S\",\"platform\":\"ANDROID\""))
                  .result,
              bwserver::kResultAlreadyGranted);
}

TEST_F(AccountsTest, ANativeLoginIdLinksOnceAndThenLogsIn) {
    std::string uuid = Login("guest-1");
    Reply link = Post(55, WithUuid(uuid, "\"id\":\"platform-7\",\"name\":\"P\""));
    // In this answer "result" is a flag and not a code, so its type is checked before it is read.
    ASSERT_TRUE(link.json["result"].IsBool());
    EXPECT_TRUE(link.json["result"].GetBool());
    EXPECT_EQ(Login("platform-7"), uuid);
    std::string other = Login("guest-2");
    Reply taken = Post(55, WithUuid(other, "\"id\":\"platform-7\",\"name\":\"P\""));
    EXPECT_FALSE(taken.json["result"].GetBool()) << "the id belongs to another account";
}

TEST_F(AccountsTest, FormBodiesOfSixtyFourKilobytesAndMoreAreAccepted) {
    std::string uuid = Login();
    // Mine 1 has to be open before action 36 can report digging in it.
    ASSERT_EQ(Post(37, WithUuid(uuid, "\"share:mine:index\":1,\"money:n\":0,\"money:u\":0")).result,
              0);
    std::string mines = "\"mine\":[";
    // Each entry is about 52 characters before URL encoding, so 1500 of them make some 78,000,
    // well over the 65,536 checked below. All name mine 1 and dig one level, which takes it from
    // level 1 to 1501.
    for (int i = 0; i < 1500; ++i) {
        mines += std::string(i ? "," : "") +
                 "{\"share:mine:index\":1,\"num\":1,\"hp:n\":" + std::to_string(1000 + i) +
                 ",\"hp:u\":0}";
    }
    mines += "]";
    std::string json = WithUuid(uuid, mines);
    std::string form =
        "index=36&data=" + GameUrlEncode(json) + "&hash=" + bwserver::RequestHash(json, kTestSalt);
    ASSERT_GE(form.size(), 65536u);
    Reply r = PostForm(form);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.result, 0) << r.body;
    EXPECT_EQ(GetInt(r.json["mine"][0], "lv"), 1501);

    // the same body through the game's own HTTP client
    eng::HttpResponse game = GameClientSend(eng::HttpMethod::Post, "", form);
    ASSERT_TRUE(game.succeeded) << game.error;
    JsonDocument answer;
    ASSERT_TRUE(bwserver::ParseJson(std::string(game.body.begin(), game.body.end()), answer));
    EXPECT_EQ(GetInt(answer, "result", -1), 0);
}

}  // namespace
}  // namespace servertest
