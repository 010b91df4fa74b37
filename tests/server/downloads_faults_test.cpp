// Downloads confined to the seed folder, the version check and resource list
// answers, and every injected fault.
#include <unistd.h>

#include "core/sha1.h"
#include "server_fixture.h"

namespace servertest {
namespace {

using bwserver::Fault;
using bwserver::FaultKind;
using bwserver::GetInt;
using bwserver::GetText;
using bwserver::JsonValue;

// RawGetStatus is for paths the server must judge exactly as the case table spells them.
class DownloadsTest : public ServerTest {
protected:
    // URL encoding is switched off so that the client sends the escapes and dots in the path
    // unaltered. The return value is 0 when no response arrives at all, which cannot be confused
    // with an HTTP status.
    int RawGetStatus(const std::string& path) {
        httplib::Client client = Client();
        client.set_url_encode(false);
        auto res = client.Get(path.c_str());
        return res ? res->status : 0;
    }
};

TEST_F(DownloadsTest, OnlyFilesInsideTheSeedFolderAreServed) {
    // The target lies in the data folder and the link to it in the seed folder, so /link.txt looks
    // like an ordinary seed file by name and can be refused only by looking at where it leads.
    PutFile(data_.path() + "/outside.txt", "secret");
    ASSERT_EQ(
        ::symlink((data_.path() + "/outside.txt").c_str(), (seed_.path() + "/link.txt").c_str()),
        0);
    struct Case {
        const char* path;
        int status;
    };
    // A path of a refused shape gets 403 even when it would resolve inside the seed folder, as
    // /resources/../version.json does. A well-formed path that names no file gets 404, and a
    // folder such as /resources counts as no file. The last two rows show that plain names still
    // work, so refusing everything would not pass.
    const Case cases[] = {
        {"/../x", 403},
        {"/%2e%2e/x", 403},
        {"/%2E%2E/outside.txt", 403},
        {"/resources/../version.json", 403},
        {"/resources/%2e%2e/version.json", 403},
        {"//etc/passwd", 403},
        {"/resources%5C1%5Ca.zip", 403},
        {"/version.json%00.zip", 403},
        {"/./version.json", 403},
        {"/", 403},
        {"/link.txt", 403},
        {"/resources", 404},
        {"/missing.json", 404},
        {"/version.json", 200},
        {"/resources/1/a.zip", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RawGetStatus(c.path), c.status);
    }
    // The content of the outside file must not turn up in the log either, whichever way the
    // requests were answered.
    for (const std::string& line : LogLines()) {
        EXPECT_EQ(line.find("secret"), std::string::npos);
    }
}

TEST_F(DownloadsTest, TheVersionCheckNamesTheSeedVersionsAndTheShareDataDigest) {
    Reply check = Post(1, "");
    ASSERT_EQ(check.result, 0) << check.body;
    EXPECT_EQ(GetText(check.json, "client"), "2.01");
    EXPECT_EQ(GetText(check.json, "DB"), "1");
    EXPECT_EQ(GetInt(check.json, "resource"), 3) << "the manifest's highest version";
    EXPECT_EQ(GetText(check.json, "share_checksum"), SHA1Hex(TestShareData()));
    // Hashing the downloaded body as well ties the announced digest to the bytes a client really
    // receives, not only to the fixture's text.
    Reply share = Get("/ShareData.json");
    EXPECT_EQ(SHA1Hex(share.body), GetText(check.json, "share_checksum"));
}

TEST_F(DownloadsTest, TheResourceListHoldsTheArchivesNewerThanTheGivenVersion) {
    struct Case {
        int version;
        std::vector<std::string> names;
    };
    // The archives carry versions 1 and 3 and the comparison is strict. Version 1 therefore leaves
    // out 1/a.zip, version 2 gives the same list as version 1 because nothing has that number, and
    // version 3 gives an empty list rather than an error.
    const Case cases[] = {
        {0, {"resources/1/a.zip", "resources/3/b.zip"}},
        {1, {"resources/3/b.zip"}},
        {2, {"resources/3/b.zip"}},
        {3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Reply list = Post(30, "{\"version\":" + std::to_string(c.version) + "}");
        ASSERT_EQ(list.result, 0);
        const JsonValue& files = list.json["file"];
        // A wrong size ends the test here, before the loop can index past the end of the array.
        ASSERT_EQ(files.Size(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(GetText(files[i], "name"), c.names[i]);
            // Each listed name doubles as a download path once a slash is put in front. The
            // checksum is compared with the served bytes, and those with the file on disk.
            Reply archive = Get("/" + c.names[i]);
            EXPECT_EQ(archive.status, 200);
            EXPECT_EQ(GetText(files[i], "checksum"), SHA1Hex(archive.body));
            EXPECT_EQ(archive.body, ReadFile(seed_.path() + "/" + c.names[i]));
        }
    }
}

TEST_F(DownloadsTest, AManifestWithAnUnsafeNameIsRefusedAtStart) {
    // The fixture's server is stopped first because the one built below uses the same accounts
    // folder and seed folder.
    server_->Stop();
    PutFile(seed_.path() + "/resources/manifest.json",
            R"({"archives": [{"version": 1, "name": "../evil.zip", "source": "a"}]})");
    bwserver::ServerOptions options;
    options.data_dir = data_.path() + "/accounts";
    options.seed_dir = seed_.path();
    options.salt = kTestSalt;
    bwserver::GameServer server(options);
    std::string error;
    EXPECT_FALSE(server.Start(&error));
    // The message has to quote the offending name, so that whoever wrote the manifest can find the
    // entry.
    EXPECT_NE(error.find("../evil.zip"), std::string::npos) << error;
}

class FaultsTest : public ServerTest {};

TEST_F(FaultsTest, EachFaultKindSpoilsOneRequestOfItsAction) {
    std::string uuid = Login();
    // The count is left at its default, which one matching request uses up. That is why the steps
    // below can arm one fault after another without clearing in between.
    auto fault = [](FaultKind kind, int action) {
        Fault f;
        f.kind = kind;
        f.action = action;
        return f;
    };

    server_->AddFault(fault(FaultKind::Http500, 7));
    EXPECT_EQ(Post(7, WithUuid(uuid)).status, 500);

    server_->AddFault(fault(FaultKind::NotJson, 7));
    // The status stays 200 here, so only parsing the body reveals the fault.
    Reply not_json = Post(7, WithUuid(uuid));
    EXPECT_EQ(not_json.status, 200);
    EXPECT_FALSE(not_json.is_json);

    Fault closed = fault(FaultKind::Result, 1);
    closed.result_code = 16;
    server_->AddFault(closed);
    Reply check = Post(1, "");
    EXPECT_EQ(check.result, 16);
    // An injected result code replaces the usual answer, so the version fields are absent as well.
    EXPECT_FALSE(check.json.HasMember("client"));

    server_->AddFault(fault(FaultKind::Drop, 7));
    EXPECT_EQ(Post(7, WithUuid(uuid)).status, 0) << "no answer at all";

    Fault slow = fault(FaultKind::Delay, 7);
    slow.delay_ms = 150;
    server_->AddFault(slow);
    EXPECT_EQ(Post(7, WithUuid(uuid)).result, 0);
    // The delay is looked for in the log instead of being timed, which keeps the check independent
    // of how fast the machine is. The answer itself is the normal one.
    bool delayed = false;
    for (const std::string& line : LogLines()) {
        delayed = delayed || line.find("(delayed 150 ms)") != std::string::npos;
    }
    EXPECT_TRUE(delayed);

    // With -1 the fault is not tied to one action, and the next version check uses it up.
    server_->AddFault(fault(FaultKind::WrongChecksum, -1));
    std::string wrong = GetText(Post(1, "").json, "share_checksum");
    EXPECT_NE(wrong, SHA1Hex(TestShareData()));
    // The false digest keeps the 40 characters of a SHA-1 in hex, so it can be told apart only by
    // comparing it. The following request gets the true one again.
    EXPECT_EQ(wrong.size(), 40u);
    EXPECT_EQ(GetText(Post(1, "").json, "share_checksum"), SHA1Hex(TestShareData()));

    EXPECT_TRUE(server_->Faults().empty()) << "each was spent by its one request";
    EXPECT_EQ(Post(7, WithUuid(uuid)).result, 0);
}

TEST_F(FaultsTest, TheGameClientSeesDroppedTruncatedAndFailedExchangesAsFailures) {
    std::string uuid = Login();
    std::string form = "index=7&data=" + GameUrlEncode(WithUuid(uuid));
    // a first exchange leaves a connection the client could reuse
    ASSERT_TRUE(GameClientSend(eng::HttpMethod::Post, "", form).succeeded);
    // Neither action nor path is set, so the very next request takes this fault.
    Fault drop;
    drop.kind = FaultKind::Drop;
    server_->AddFault(drop);
    eng::HttpResponse dropped = GameClientSend(eng::HttpMethod::Post, "", form);
    EXPECT_FALSE(dropped.succeeded) << "a drop is never hidden by a silent resend";
    EXPECT_EQ(dropped.status, 0);
    // The empty list proves that the request reached the server and used the fault. Had the client
    // sent it again, the second try would have met no fault and succeeded.
    EXPECT_TRUE(server_->Faults().empty());
    EXPECT_TRUE(GameClientSend(eng::HttpMethod::Post, "", form).succeeded);

    Fault truncate;
    truncate.kind = FaultKind::Truncate;
    // A fault for a download is matched by its path, written without the leading slash.
    truncate.path = "resources/3/b.zip";
    server_->AddFault(truncate);
    eng::HttpResponse cut = GameClientSend(eng::HttpMethod::Get, "resources/3/b.zip");
    // A body shorter than the file must count as a failure, or a client could store a broken
    // archive. The repeat succeeds because the fault is spent.
    EXPECT_FALSE(cut.succeeded);
    EXPECT_LT(cut.body.size(), ReadFile(seed_.path() + "/resources/3/b.zip").size());
    eng::HttpResponse whole = GameClientSend(eng::HttpMethod::Get, "resources/3/b.zip");
    EXPECT_TRUE(whole.succeeded) << whole.error;

    Fault failing;
    failing.kind = FaultKind::Http500;
    failing.path = "ShareData.json";
    server_->AddFault(failing);
    EXPECT_EQ(GameClientSend(eng::HttpMethod::Get, "ShareData.json").status, 500);
    EXPECT_TRUE(GameClientSend(eng::HttpMethod::Get, "ShareData.json").succeeded);
}

TEST_F(FaultsTest, AFaultForTheNextNRequestsCountsEveryMatchingRequest) {
    std::string uuid = Login();
    Fault f;
    f.kind = FaultKind::Http500;
    // The post takes the first of the two and the download the second, so the third request is
    // answered normally.
    f.count = 2;
    server_->AddFault(f);
    EXPECT_EQ(Post(7, WithUuid(uuid)).status, 500);
    EXPECT_EQ(Get("/version.json").status, 500) << "downloads count as requests";
    EXPECT_EQ(Post(7, WithUuid(uuid)).status, 200);

    Fault login_only;
    login_only.kind = FaultKind::Http500;
    login_only.action = 4;
    // A count of -1 does not run out: three logins in a row fail, and only ClearFaults ends it.
    login_only.count = -1;
    server_->AddFault(login_only);
    EXPECT_EQ(Post(7, WithUuid(uuid)).status, 200) << "another action is not touched";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Post(4, "{\"id\":\"device-1\"}").status, 500);
    }
    server_->ClearFaults();
    // Getting the same uuid back shows that the account came through the failed logins unchanged.
    EXPECT_EQ(Login(), uuid);
}

TEST_F(FaultsTest, AnInjectedResultCodeChangesNothing) {
    std::string uuid = Login();
    Fault f;
    f.kind = FaultKind::Result;
    f.action = 9;
    f.result_code = 24;
    server_->AddFault(f);
    EXPECT_EQ(Post(9, WithUuid(uuid, "\"money:n\":50,\"money:u\":0")).result, 24);
    // The stored money still reads 500, so neither number in the request reached the account
    // although it named a valid uuid.
    EXPECT_EQ(bwserver::GetNumber(Account(uuid)["user"], "money"), Number(500));
}

TEST_F(FaultsTest, TheControlEndpointArmsListsAndClearsFaults) {
    std::string uuid = Login();
    httplib::Client client = Client();
    // An action may be given by name or by number, and one command can arm several faults. The
    // reply lists what is now armed, in the order given.
    auto res = client.Post("/__control",
                           R"({"faults": [{"kind": "http500", "action": "Get_Userdata", "count": 2},
                                          {"kind": "result", "action": 1, "code": 16},
                                          {"kind": "truncate", "path": "resources/1/a.zip"}]})",
                           "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    bwserver::JsonDocument list;
    ASSERT_TRUE(bwserver::ParseJson(res->body, list));
    ASSERT_EQ(list["faults"].Size(), 3u);
    EXPECT_EQ(GetText(list["faults"][0], "action"), "Get_Userdata");
    EXPECT_EQ(GetInt(list["faults"][0], "count"), 2);

    EXPECT_EQ(Post(7, WithUuid(uuid)).status, 500);
    EXPECT_EQ(Post(1, "").result, 16);
    auto listed = client.Get("/__control");
    ASSERT_TRUE(listed);
    ASSERT_TRUE(bwserver::ParseJson(listed->body, list));
    // Of the three faults, the result fault is gone. The http500 fault has used one of its two
    // requests and the truncate fault has met no matching download, so both remain.
    EXPECT_EQ(list["faults"].Size(), 2u) << "the version check fault is spent";

    res = client.Post("/__control", R"({"clear": true})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "{\"faults\":[]}");
    // Without the clear, this request would have taken the second 500.
    EXPECT_EQ(Post(7, WithUuid(uuid)).status, 200);

    // In order: an unknown kind, a delay without a length, an unknown action name, a truncation
    // tied to an action, a count of zero, and text that does not parse.
    const char* bad[] = {R"({"faults": [{"kind": "explode"}]})",
                         R"({"faults": [{"kind": "delay"}]})",
                         R"({"faults": [{"kind": "http500", "action": "No_Such"}]})",
                         R"({"faults": [{"kind": "truncate", "action": "Login"}]})",
                         R"({"faults": [{"kind": "http500", "count": 0}]})",
                         "not json"};
    for (const char* command : bad) {
        SCOPED_TRACE(command);
        res = client.Post("/__control", command, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
    }
    // A refused command must leave nothing armed behind it.
    EXPECT_TRUE(server_->Faults().empty());
}

TEST_F(FaultsTest, FaultsGivenAtStartAndAServerWithoutControl) {
    server_->Stop();
    bwserver::ServerOptions options;
    options.data_dir = data_.path() + "/accounts";
    options.seed_dir = seed_.path();
    options.salt = kTestSalt;
    options.control = false;
    Fault f;
    std::string error;
    // The text form puts the kind first and then key=value settings after commas.
    ASSERT_TRUE(bwserver::FaultFromText("not_json,action=Version_Check", &f, &error)) << error;
    options.faults.push_back(f);
    server_ = std::make_unique<bwserver::GameServer>(options);
    ASSERT_TRUE(server_->Start(&error)) << error;
    // The fault from the options is already armed for the first request, and the second one finds
    // it spent.
    EXPECT_FALSE(Post(1, "").is_json);
    EXPECT_EQ(Post(1, "").result, 0);
    httplib::Client client = Client();
    auto res = client.Post("/__control", R"({"clear": true})", "application/json");
    ASSERT_TRUE(res);
    // With control off, the endpoint answers like a path that does not exist.
    EXPECT_EQ(res->status, 404);
}

}  // namespace
}  // namespace servertest
