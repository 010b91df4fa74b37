/*
 * Runs a real GameServer inside the test process and talks to it over HTTP. SetUp fills the seed
 * folder and starts the server; a test can then set configure_, stop the server and start another,
 * while the data folder, the clock and the log carry over. A request goes from Post through the
 * URL encoding and the hash to PostForm, and MakeReply turns the answer into a Reply. The clock
 * and the log are shared with the server's callbacks, so one is atomic and the other is guarded by
 * a mutex.
 */
#pragma once
// A stand-in server on 127.0.0.1 for one test: its own data folder, a seed
// folder made from the repository's seed plus a small design file and two
// archives, a fixed clock, and a client that sends forms the way the game
// does (same URL encoding, same hash).
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "engine/http_client.h"
#include "engine/main_thread.h"
#include "server/game_server.h"
#include "server/json_fields.h"
#include "server/seed_content.h"
#include "server/wire.h"
#include "server/zip_writer.h"

namespace servertest {

// Every server test runs with TZ pinned, as the game's tests do.
struct PinTimeZone {
    PinTimeZone() {
        // The 1 overwrites a TZ that is already set in the environment, and tzset makes the C
        // library take up the new value.
        setenv("TZ", "UTC", 1);
        tzset();
    }
};
// As an inline variable this is one object however many test files include the header, and its
// constructor runs during static initialisation, before the tests.
inline PinTimeZone pin_time_zone;

// The request salt the tests give the server (it has none of its own).
constexpr const char kTestSalt[] = "brackwtr";

// 2026-03-01 12:00:00 UTC: on the game's scale 20:00 the same day.
constexpr long long kUtcNow = 1772366400LL;

class TempDir {
public:
    TempDir() {
        // An unset and an empty TMPDIR both fall back to /tmp.
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/bw_srv_XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer. The
        // path is therefore stored only after the call.
        if (::mkdtemp(&pattern[0]) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        path_ = pattern;
    }
    // FTW_DEPTH visits the contents before their folder, since remove only deletes an empty
    // folder. FTW_PHYS keeps the walk from following symbolic links out of the tree.
    ~TempDir() {
        if (!path_.empty()) {
            ::nftw(path_.c_str(), &RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
        }
    }
    // A copy would delete the same folder a second time, while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    static int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
        // A non-zero result ends the walk, so the first entry that cannot be removed leaves the
        // rest in place.
        return ::remove(path);
    }
    std::string path_;
};

// Makes the folders on the way to a file.
inline void MakeParents(const std::string& path) {
    // The search starts at 1 to skip the leading slash. For "/tmp/x/a.txt" it makes "/tmp" and
    // then "/tmp/x"; the part after the last slash is taken as the file name and not made.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0775);
    }
}

// An ASSERT in here leaves only this function. The test is marked as failed, but the caller goes
// on.
inline void PutFile(const std::string& path, const std::string& bytes) {
    MakeParents(path);
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
}

inline std::string ReadFile(const std::string& path) {
    std::string bytes;
    bwserver::ReadWholeFile(path, &bytes);
    return bytes;
}

// A design small enough to reason about, in the share data format.
inline const char* TestShareData() {
    // Position and index differ on purpose-relevant entries: the first raid boss has index 7 and
    // the second index 3, and the second stage entry is level 5. A lookup by position therefore
    // gives another answer than one by value.
    return R"({
 "character": [
  {"index": 1, "type": 0, "name": "A", "grade": 1},
  {"index": 2, "type": 0, "name": "B", "grade": 1},
  {"index": 3, "type": 0, "name": "C", "grade": 1},
  {"index": 4, "type": 0, "name": "D", "grade": 2}],
 "weapon": [{"index": 1, "name": "W1", "grade": 1}, {"index": 2, "name": "W2", "grade": 1}],
 "money_cap": [{"lv": 1, "money:n": 1000, "money:u": 0, "upgrade_money:n": 200, "upgrade_money:u": 0}],
 "stage": [{"lv": 1, "name": "s1", "is_boss": false, "drop_money:n": 10, "drop_money:u": 0},
           {"lv": 5, "name": "s5", "is_boss": true, "drop_money:n": 70, "drop_money:u": 0}],
 "daily_quest": [{"type": 1, "name": "taps", "complete_data": 100, "reward": 7}],
 "statue": [{"index": 1, "name": "S1", "max_lv": 3, "upgrade_price": 100, "upgrade_price_ratio": 1.5},
            {"index": 2, "name": "S2", "max_lv": 3, "upgrade_price": 100, "upgrade_price_ratio": 1.5}],
 "statue_price": [{"num": 1, "price": 10}, {"num": 2, "price": 20}],
 "mine": [{"index": 1, "type": 0, "hp:n": 500, "hp:u": 0, "price:n": 300, "price:u": 0}],
 "world_stage": [{"area": 1, "stage": 1, "name": "w11", "stamina": 5, "drop_type": 2, "drop_data": 1},
                 {"area": 1, "stage": 2, "name": "w12", "stamina": 5, "drop_type": 0, "drop_data": 4},
                 {"area": 1, "stage": 3, "name": "w13", "stamina": 5, "drop_type": 1, "drop_data": 4},
                 {"area": 1, "stage": 4, "name": "w14", "stamina": 5, "drop_type": 1, "drop_data": 2}],
 "exchange_coin": [{"grade": 1, "num": 10}, {"grade": 2, "num": 25}],
 "battle_unlock": [{"slot": 3, "level": 30, "reward_data": 3}, {"slot": 4, "level": 60, "reward_data": 4}],
 "worldboss_boss": [{"index": 7, "weakpoint": 0}, {"index": 3, "weakpoint": 1}],
 "world_reward": [{"area": 1, "reward_type": 2, "reward_data": 0, "rewrad_num1": 11, "rewrad_num2": 22, "rewrad_num3": 33}],
 "evolution_stone": [{"grade": 1, "num": 5}, {"grade": 2, "num": 10}],
 "wakeup_stone": [3, 6],
 "shop_cash": [{"type": 2, "data1": 100, "data2": 20, "pid": "gem_small"},
               {"type": 1, "data1": 300, "data2": 0, "pid": "monthly"}],
 "stone_to_coin_num": 10,
 "fairy_shop_open_time": 30,
 "shop_reset_price": 5,
 "shop_reset_price_add": 5,
 "stamina_buy_price": 10,
 "stamina_buy_price_add": 10,
 "stamina_buy_num": 50,
 "super_rebirth_price": 100,
 "super_rebirth_ratio": 3.0,
 "statue_remove_price": 10,
 "statue_remove_add_price": 0.5,
 "statue_remove_price_max": 1000,
 "worldboss_try_price": 20
})";
}

// The game's URL encoding: digits, letters and "-./:@\_" stay; every other
// byte becomes %XX.
inline std::string GameUrlEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned because a negative char would make c >> 4 a negative index
    // into kHex for text outside ASCII.
    for (unsigned char c : text) {
        bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                    c == '-' || c == '.' || c == '/' || c == ':' || c == '@' || c == '\\' ||
                    c == '_';
        if (keep) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // The high half comes first: '{' is 0x7B, so 7 and 11 pick '7' and 'B' and give "%7B".
            // A space becomes "%20", not "+".
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

// The defaults describe a request that got no answer, so a test can tell that from an HTTP answer
// without JSON (status set, is_json false) and from JSON without an integer result (is_json true,
// result -1).
struct Reply {
    int status = 0;  // 0: no HTTP answer
    std::string body;
    bwserver::JsonDocument json;
    int result = -1;  // the integer "result", -1 when absent or not JSON
    bool is_json = false;
};

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The seed folder must be complete before the server starts from it.
        MakeSeed(seed_.path());
        StartServer();
    }
    void TearDown() override {
        if (server_) {
            // Tests that stopped the server themselves reach this as a second Stop, so Stop has to
            // allow that. It runs while log_mutex_ and log_ still exist; they are declared after
            // server_ and so are destroyed before it.
            server_->Stop();
        }
    }

    // The repository's seed files, the test design, and two archives.
    static void MakeSeed(const std::string& dir) {
        std::string source = std::string(BW_SOURCE_DIR) + "/server/seed/";
        for (const char* name : {"new_account.json", "event_data.json", "version.json"}) {
            PutFile(dir + "/" + name, ReadFile(source + name));
        }
        PutFile(dir + "/ShareData.json", TestShareData());
        // The versions jump from 1 to 3, so a client's version can also fall between two archives.
        PutFile(dir + "/resources/manifest.json",
                R"({"archives": [{"version": 1, "name": "resources/1/a.zip", "source": "a"},
                                 {"version": 3, "name": "resources/3/b.zip", "source": "b"}]})");
        std::string error;
        MakeParents(dir + "/resources/1/a.zip");
        MakeParents(dir + "/resources/3/b.zip");
        ASSERT_TRUE(bwserver::WriteZip(dir + "/resources/1/a.zip", {{"a.txt", "first"}}, &error))
            << error;
        // The entry "img/" with no content is a folder entry, so this archive covers a folder and
        // a file inside it.
        ASSERT_TRUE(bwserver::WriteZip(dir + "/resources/3/b.zip",
                                       {{"img/", ""}, {"img/b.txt", "second"}}, &error))
            << error;
    }

    void StartServer() {
        bwserver::ServerOptions options;
        options.data_dir = data_.path() + "/accounts";
        options.seed_dir = seed_.path();
        options.salt = kTestSalt;
        // The callback reads utc_now_ at each call, so a test can move the time of a running
        // server.
        options.utc_clock = [this] { return utc_now_.load(); };
        // Lines can arrive from the server's threads while the test reads the log, hence the lock.
        // The callback uses this fixture, so the server must not outlive it.
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(log_mutex_);
            log_.push_back(line);
        };
        // configure_ runs after the defaults are set, so it can override any of them, the seed
        // folder included.
        if (configure_) {
            configure_(options);
        }
        server_ = std::make_unique<bwserver::GameServer>(options);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
    }
    void RestartServer() {
        server_->Stop();
        // The old server is destroyed before StartServer builds the next. The folders, configure_
        // and the log remain, so what the new server knows of the accounts comes from disk.
        server_.reset();
        StartServer();
    }

    std::vector<std::string> LogLines() {
        std::lock_guard<std::mutex> lock(log_mutex_);
        return log_;
    }

    static Reply MakeReply(const httplib::Result& res) {
        Reply reply;
        if (!res) {
            return reply;
        }
        reply.status = res->status;
        reply.body = res->body;
        // The order matters: the type is looked at only after a successful parse, and the member
        // lookup below only on an object.
        reply.is_json = bwserver::ParseJson(reply.body, reply.json) && reply.json.IsObject();
        if (reply.is_json && reply.json.HasMember("result") && reply.json["result"].IsInt()) {
            reply.result = reply.json["result"].GetInt();
        }
        return reply;
    }

    httplib::Client Client() {
        // The port is asked for at each call, so requests reach the current server after a
        // restart.
        httplib::Client client("127.0.0.1", server_->Port());
        client.set_read_timeout(10, 0);
        client.set_keep_alive(false);
        return client;
    }

    // Posts the raw form body.
    Reply PostForm(const std::string& form) {
        httplib::Client client = Client();
        return MakeReply(client.Post("/", form, "application/x-www-form-urlencoded"));
    }

    // Posts an action as the game does: the JSON text URL-encoded, with the
    // hash for a hashed action.
    Reply Post(int action, const std::string& json) {
        // For action 7 and {"uuid":"100001"} the form is
        // index=7&data=%7B%22uuid%22:%22100001%22%7D. Encoding '&' and '=' keeps the JSON from
        // splitting the form.
        std::string form = "index=" + std::to_string(action) + "&data=" + GameUrlEncode(json);
        if (bwserver::IsHashedAction(action)) {
            // The hash is taken over the JSON before URL encoding. It uses kTestSalt, so a server
            // configured with another salt would not match it.
            form += "&hash=" + bwserver::RequestHash(json, kTestSalt);
        }
        return PostForm(form);
    }

    Reply Get(const std::string& path) {
        httplib::Client client = Client();
        return MakeReply(client.Get(path.c_str()));
    }

    // The exchange as the game's own HTTP client sees it.
    eng::HttpResponse GameClientSend(eng::HttpMethod method, const std::string& path,
                                     const std::string& body = "") {
        if (!game_client_) {
            game_client_ = std::make_unique<eng::HttpClient>();
        }
        eng::HttpClient& client = *game_client_;
        eng::HttpResponse out;
        bool done = false;
        eng::HttpRequest request;
        request.method = method;
        request.url = server_->BaseUrl() + path;
        request.body = body;
        request.read_timeout = std::chrono::milliseconds(10000);
        request.callback = [&](const eng::HttpResponse& r) {
            out = r;
            done = true;
        };
        client.Send(std::move(request));
        // The completion is delivered by pumping the main-thread queue on this thread. Up to 1500
        // rounds of 10 ms give about 15 seconds, longer than the 10-second read timeout, so a
        // timeout can still arrive as a response.
        for (int i = 0; i < 1500 && !done; ++i) {
            eng::MainThreadQueue::Instance().RunPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(done) << "no completion from the game's HTTP client";
        return out;
    }

    // Logs in a new player and returns the uuid text.
    std::string Login(const std::string& id = "device-1") {
        // The id is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
        Reply r = Post(4, "{\"id\":\"" + id + "\"}");
        EXPECT_EQ(r.result, 0) << r.body;
        EXPECT_TRUE(r.is_json && r.json.HasMember("uuid") && r.json["uuid"].IsString()) << r.body;
        // The EXPECT above does not stop the function, so the same test is repeated here and a bad
        // reply gives an empty uuid instead of a read of a missing member.
        return r.is_json && r.json.HasMember("uuid") && r.json["uuid"].IsString()
                   ? r.json["uuid"].GetString()
                   : std::string();
    }

    // {"uuid":"<uuid>", <more>}
    static std::string WithUuid(const std::string& uuid, const std::string& more = "") {
        // The extra members come as finished JSON text without a leading comma: "100001" with
        // "index":"11" gives {"uuid":"100001","index":"11"}.
        return "{\"uuid\":\"" + uuid + "\"" + (more.empty() ? "" : "," + more) + "}";
    }

    // The account's "user" object as stored.
    bwserver::JsonDocument Account(const std::string& uuid) {
        bwserver::JsonDocument doc;
        std::string text;
        long long id = 0;
        bwserver::ParseInt64Text(uuid, &id);
        // The text is taken from the server object and not through an action, so tests can check
        // what was stored apart from what a reply says.
        EXPECT_TRUE(server_->ReadAccount(id, &text));
        bwserver::ParseJson(text, doc);
        return doc;
    }

    // Both folders are declared before server_, so they are removed only after the server is
    // destroyed.
    TempDir data_;
    TempDir seed_;
    std::atomic<long long> utc_now_{kUtcNow};
    // Changes the options of the next StartServer (account seeds, a clock).
    std::function<void(bwserver::ServerOptions&)> configure_;
    std::unique_ptr<bwserver::GameServer> server_;
    // One client for the whole test, as the game has: it keeps connections.
    std::unique_ptr<eng::HttpClient> game_client_;
    std::mutex log_mutex_;
    std::vector<std::string> log_;
};

}  // namespace servertest
