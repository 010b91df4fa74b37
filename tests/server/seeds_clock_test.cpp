// What the server starts with besides the new-account seed: accounts
// installed for given login ids, a pinned clock, and no salt of its own.
// The veteran seed is read back through the game's own user-data reader.
#include <memory>
#include <string>

#include "core/data_manager.h"
#include "core/game_data.h"
#include "engine/file_utils.h"
#include "server_fixture.h"
#include "tests/support/report_capture.h"

namespace servertest {
namespace {

using bwserver::GetInt;
using bwserver::GetText;
using bwserver::JsonDocument;
using bwserver::JsonValue;

// The trailing slash is part of the value, because the tests append bare file names to it.
const std::string kRepoSeed = std::string(BW_SOURCE_DIR) + "/server/seed/";

// SetUp has already started a server with no account seeds when a test body begins. Tests that
// need other options stop it, set configure_ and call StartServer again, which builds the next
// server over the same data folder.
class SeedsTest : public ServerTest {
protected:
    // An account seed with two mails and a mine whose dates must become now.
    std::string WriteSeedAccount() {
        std::string path = data_.path() + "/seeded.json";
        // The dates 1, 2, 3 and 5 lie within seconds of 1970, so one that the install leaves alone
        // cannot be mistaken for the pinned now. The other values, such as stage 42 and mine level
        // 3, are there to be found unchanged.
        PutFile(path, R"({"user": {"nick_name": "Seeded", "stage_lv": 42, "coin": 7,
                            "last_login": 5, "last_battle": 5, "last_stamina_time": 5,
                            "character": [], "character_stone": []},
                  "post": [{"index": "11", "reward_type": 0, "data": 0, "number": 5,
                            "register_date": 1},
                           {"index": "12", "reward_type": 6, "data": 0, "number": 9,
                            "register_date": 2}],
                  "mine": [{"index": "20", "share:mine:index": 1, "lv": 3,
                            "update_time": 3, "reward_data": 4}],
                  "next_id": "500"})");
        return path;
    }

    void StartWithSeeds(std::vector<bwserver::AccountSeed> seeds) {
        server_->Stop();
        // The lambda holds its own copy of the list, so configure_ stays usable after this call
        // and a later RestartServer offers the same seeds again. It replaces whatever configure_
        // held before.
        configure_ = [seeds](bwserver::ServerOptions& o) { o.account_seeds = seeds; };
        StartServer();
    }
};

TEST_F(SeedsTest, AnAccountSeedIsInstalledForItsLoginWithItsDatesAtNow) {
    StartWithSeeds({{"veteran", WriteSeedAccount()}});
    // The fixture's clock stands still at kUtcNow unless a test moves it, so the dates can be
    // compared for equality instead of within a tolerance.
    long long now = bwserver::ClientScaleTime(kUtcNow);

    std::string uuid = Login("veteran");
    // The first account in this data folder gets 100001 and the other login below gets 100002, so
    // a seeded account takes its number from the same sequence as a new one.
    EXPECT_EQ(uuid, "100001");
    Reply user = Post(7, WithUuid(uuid));
    ASSERT_EQ(user.result, 0) << user.body;
    EXPECT_EQ(GetText(user.json, "nick_name"), "Seeded");
    EXPECT_EQ(GetInt(user.json, "stage_lv"), 42);
    EXPECT_EQ(GetInt(user.json, "last_battle"), now) << "no away time since 1970";
    EXPECT_EQ(GetInt(user.json, "last_stamina_time"), now);

    Reply mail = Post(20, WithUuid(uuid));
    ASSERT_EQ(mail.json["post"].Size(), 2u) << "both mails are new, none expired";
    for (const auto& m : mail.json["post"].GetArray()) {
        EXPECT_EQ(GetInt(m, "register_date"), now);
    }
    Reply mines = Post(34, WithUuid(uuid));
    ASSERT_EQ(mines.json["mine"].Size(), 1u);
    EXPECT_EQ(GetInt(mines.json["mine"][0], "update_time"), now);
    // Only the date of the mine was rewritten: the level still has the seed's value.
    EXPECT_EQ(GetInt(mines.json["mine"][0], "lv"), 3);

    // the seed names no login id in the file; another login still gets a new account
    std::string text;
    ASSERT_TRUE(server_->ReadAccountByLogin("veteran", &text));
    EXPECT_EQ(text.find("veteran"), std::string::npos);
    EXPECT_EQ(Login("someone-else"), "100002");
    // Stage 1 against the seed's 42 shows that the seed went to its own login and not to each new
    // account.
    EXPECT_EQ(GetInt(Post(7, WithUuid("100002")).json, "stage_lv"), 1);
}

// Action 12 takes the seeded stage from 42 to 43. If the second start installed the seed over the
// stored account, the stage would read 42 again.
TEST_F(SeedsTest, ARestartKeepsTheInstalledAccountsProgress) {
    std::string file = WriteSeedAccount();
    StartWithSeeds({{"veteran", file}});
    std::string uuid = Login("veteran");
    ASSERT_EQ(Post(12, WithUuid(uuid)).result, 0);  // stage 43

    RestartServer();  // the same seeds again
    EXPECT_EQ(Login("veteran"), uuid);
    EXPECT_EQ(GetInt(Post(7, WithUuid(uuid)).json, "stage_lv"), 43);
    bool noted = false;
    // LogLines returns a copy taken under the lock, so the loop runs without holding it. The log
    // is not cleared by a restart, so the search covers the lines of all servers this test has
    // started.
    for (const std::string& line : LogLines()) {
        noted = noted || line.find("kept as it is") != std::string::npos;
    }
    EXPECT_TRUE(noted);
}

// Each row has one reason to be refused: the salt rows name no seed file, and the seed rows use
// the valid test salt. The servers are built here directly because StartServer asserts that the
// start succeeds.
TEST_F(SeedsTest, AServerRefusesToStartWithoutASaltOrWithAnUnreadableAccountSeed) {
    server_->Stop();
    PutFile(data_.path() + "/broken.json", "{\"user\": [");
    // This file is well-formed JSON but has no "user", while broken.json stops in the middle of an
    // array. Both must end in the same "not an account" error.
    PutFile(data_.path() + "/nouser.json", "{\"post\": []}");
    struct Case {
        const char* salt;
        std::string seed_file;
        const char* error_part;
    };
    const Case cases[] = {
        {"", "", "no request salt"},
        {"Short", "", "8 lower-case letters"},
        {kTestSalt, data_.path() + "/missing.json", "cannot read"},
        {kTestSalt, data_.path() + "/broken.json", "not an account"},
        {kTestSalt, data_.path() + "/nouser.json", "not an account"},
    };
    for (const Case& c : cases) {
        bwserver::ServerOptions options;
        // A folder apart from the fixture's "/accounts" keeps what the first server stored out of
        // these starts.
        options.data_dir = data_.path() + "/accounts-refused";
        options.seed_dir = seed_.path();
        options.salt = c.salt;
        if (!c.seed_file.empty()) {
            options.account_seeds.push_back({"veteran", c.seed_file});
        }
        bwserver::GameServer server(options);
        std::string error;
        EXPECT_FALSE(server.Start(&error)) << c.error_part;
        // Only a part of the message is compared, so its wording can change around that part.
        EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
        EXPECT_FALSE(server.IsRunning());
    }
}

TEST_F(SeedsTest, APinnedClockReadsItsInstantAtItsWallTimeAndAdvancesWithIt) {
    server_->Stop();
    // 2026-06-01T02:00:00Z at wall time kUtcNow; the wall clock then moves on
    configure_ = [](bwserver::ServerOptions& o) {
        // The first value is the instant to show and the second the wall time at which it is
        // shown. The server's time is then the first plus the wall time passed since the second.
        o.pinned_clock = bwserver::PinnedClock{1780279200LL, kUtcNow};
    };
    StartServer();
    std::string uuid = Login();
    EXPECT_EQ(GetInt(Post(35, WithUuid(uuid)).json, "current_time"),
              bwserver::ClientScaleTime(1780279200LL));
    // The running server reads utc_now_ through its clock callback, so no restart is needed. Wall
    // time is now 1772366490, which is 90 past the pin, and 1780279200 + 90 gives the 1780279290
    // expected below.
    utc_now_ += 90;
    EXPECT_EQ(GetInt(Post(35, WithUuid(uuid)).json, "current_time"),
              bwserver::ClientScaleTime(1780279290LL));
}

// The veteran of the play-through, read by the game as its own data.
class VeteranSeedTest : public SeedsTest {
protected:
    void TearDown() override {
        eng::FileUtils& files = eng::FileUtils::Instance();
        files.SetResourceRoot(previous_root_);
        files.SetWritablePath(previous_writable_);
        delete DataManager::dataManager;
        delete GameData::gameData;
        SeedsTest::TearDown();
    }

    // The sample design as the title leaves it, then the answer to
    // "Get_Userdata" through the game's reader and linking.
    void LoadIntoTheGame(const std::string& user_data, std::vector<std::string>* reports) {
        eng::FileUtils& files = eng::FileUtils::Instance();
        previous_root_ = files.GetResourceRoot();
        previous_writable_ = files.GetWritablePath();
        files.SetResourceRoot(BW_ASSETS_DIR);
        files.SetWritablePath(writable_.path());
        // The design goes into the temporary writable folder before any parsing starts, and
        // disappears with writable_ after the test.
        PutFile(writable_.path() + "/ShareData.json", ReadFile(kRepoSeed + "ShareData.json"));
        // The capture is created ahead of the first parse, so reports from the local data, the
        // design, the user data and the linking all count.
        ReportCapture capture;
        DataManager* dm = DataManager::getInstance();
        dm->ParseLocalData();
        dm->ParseShareData();
        // ASSERT_TRUE returns from this function when it fails, which is why the function is void
        // and hands the reports back through a pointer. InitData needs the parsed user data, so it
        // comes last.
        ASSERT_TRUE(dm->ParseUserData(user_data));
        GameData::getInstance()->InitData();
        *reports = capture.messages();
    }

    TempDir writable_;
    std::string previous_root_;
    std::string previous_writable_;
};

TEST_F(VeteranSeedTest, TheVeteranSeedLoadsThroughTheGamesReaderWithoutAReport) {
    server_->Stop();
    configure_ = [](bwserver::ServerOptions& o) {
        // This replaces the fixture's small design with the repository's own folder, so the server
        // and the game's reader work from the same ShareData.json.
        o.seed_dir = kRepoSeed;  // the sample design and the seed as shipped
        o.account_seeds = {{"veteran", kRepoSeed + "veteran_account.json"}};
    };
    StartServer();
    std::string uuid = Login("veteran");
    Reply user = Post(7, WithUuid(uuid));
    ASSERT_EQ(user.result, 0) << user.body;
    EXPECT_EQ(GetInt(user.json, "boss"), 1) << "the sample design's one raid boss";

    std::vector<std::string> reports;
    // The raw reply body is passed on, not the parsed JSON, so the game reads exactly the text the
    // server sent.
    LoadIntoTheGame(user.body, &reports);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(reports.empty()) << reports.front();
    GameData& gd = *GameData::getInstance();
    ASSERT_NE(gd.resourceData.account, nullptr);
    const Resource::Account& a = *gd.resourceData.account;
    EXPECT_EQ(a.tutorial_progress, 100);
    EXPECT_EQ(a.stage_lv, 300);
    EXPECT_EQ(a.progress_stage, 300);
    EXPECT_EQ(a.rebirth_num, 0);
    EXPECT_EQ(a.click_lv, 1000);
    EXPECT_EQ(a.coin, 100);
    EXPECT_GE(a.cash, 1000) << "gems to spare";
    EXPECT_TRUE(a.money > Number(1, 15)) << "gold to spare at stage 300";
    EXPECT_EQ(gd.boss, 1);
    for (int hero = 1; hero <= 4; ++hero) {
        auto it = gd.resourceData.characters.find(hero);
        // This has to be an ASSERT, as the next line dereferences the iterator.
        ASSERT_NE(it, gd.resourceData.characters.end()) << hero;
        const Resource::Character& c = *it->second;
        EXPECT_GT(c.index, 0) << hero << " owned";
        EXPECT_EQ(c.grade, 1) << hero;
        EXPECT_EQ(c.place,
                  hero <= 2 ? Resource::CHARACTER_PLACE_BATTLE : Resource::CHARACTER_PLACE_RESERVE)
            << hero;
        ASSERT_FALSE(c.masteries.empty()) << hero << " levelled";
        EXPECT_GT(c.masteries.front()->lv, 1) << hero;
    }
    EXPECT_EQ(gd.battleParty.count(1), 1u);
    EXPECT_EQ(gd.battleParty.count(2), 1u);
    auto fifth = gd.resourceData.characters.find(5);
    // A hero who is not owned may be missing from the map or present with index 0, the counterpart
    // of the index above 0 checked for heroes 1 to 4.
    EXPECT_TRUE(fifth == gd.resourceData.characters.end() || fifth->second->index == 0);
}

TEST_F(VeteranSeedTest, ANewSampleSeedAccountGetsRaidBossOne) {
    server_->Stop();
    configure_ = [](bwserver::ServerOptions& o) { o.seed_dir = kRepoSeed; };
    StartServer();
    std::string uuid = Login("new-player");
    // Actions 7 and 9 both carry the boss number, and a new account has to get the same one from
    // each.
    EXPECT_EQ(GetInt(Post(7, WithUuid(uuid)).json, "boss"), 1);
    EXPECT_EQ(GetInt(Post(9, WithUuid(uuid)).json, "boss"), 1);
}

// The shipped seed dates its welcome mail 0 (1970): the install dates it now,
// so the mailbox lists it instead of dropping it as expired.
TEST_F(SeedsTest, TheVeteransWelcomeMailDatedZeroIsListedAfterInstall) {
    JsonDocument seed;
    ASSERT_TRUE(bwserver::ParseJson(ReadFile(kRepoSeed + "veteran_account.json"), seed));
    const JsonValue* seeded = bwserver::GetArray(seed, "post");
    ASSERT_NE(seeded, nullptr);
    ASSERT_EQ(seeded->Size(), 1u);
    // This checks the premise: if the shipped file held a current date, the rest of the test would
    // pass without any redating.
    EXPECT_EQ(GetInt((*seeded)[0], "register_date"), 0);

    StartWithSeeds({{"veteran", kRepoSeed + "veteran_account.json"}});
    std::string uuid = Login("veteran");
    Reply mail = Post(20, WithUuid(uuid));
    ASSERT_EQ(mail.result, 0) << mail.body;
    ASSERT_EQ(mail.json["post"].Size(), 1u) << mail.body;
    const JsonValue& welcome = mail.json["post"][0];
    EXPECT_EQ(GetInt(welcome, "register_date"), bwserver::ClientScaleTime(kUtcNow));
    EXPECT_EQ(GetInt(welcome, "reward_type"), 0) << "gems";
    EXPECT_EQ(GetInt(welcome, "number"), 100);
    // The gems are read before the mail is taken, so the test holds for any starting amount in the
    // seed.
    const int gems = GetInt(Post(7, WithUuid(uuid)).json, "cash");
    Reply taken = Post(21, WithUuid(uuid, "\"index\":\"" + GetText(welcome, "index") + "\""));
    ASSERT_EQ(taken.result, 0) << taken.body;
    EXPECT_EQ(GetInt(taken.json, "cash"), gems + 100);
    // The reply to taking a mail lists the mails that remain, here none.
    EXPECT_EQ(taken.json["post"].Size(), 0u);
}

}  // namespace
}  // namespace servertest
