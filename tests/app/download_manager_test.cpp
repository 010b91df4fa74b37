// The version check and content download against the stand-in server: the
// request queue and the download transport run for real over loopback, and
// the frames are stepped by the test.
#include <optional>

#include "app/download_fixture.h"
#include "app/network.h"
#include "core/data_manager.h"
#include "core/game_data.h"
#include "engine/log.h"

namespace {

using downloadtest::DownloadTest;
using downloadtest::Exists;
using downloadtest::IsFolder;
using downloadtest::Put;

class DownloadManagerTest : public DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        doc();
        gd();
        dm_ = DataManager::getInstance();
        StartNetwork();
    }

    void TearDown() override {
        StopNetwork();
        delete DataManager::dataManager;
        DownloadTest::TearDown();
    }

    void StartNetwork();
    void StopNetwork();

    // The versions of an install that is behind the seed: design data "0",
    // resources 0, an old share data file and old copies of one file of each
    // archive.
    void PutOldInstall() {
        Put(Writable("dbver.dat"), "0");
        Put(Writable("resver.dat"), "0");
        Put(Writable("ShareData.json"), kOldShare);
        Put(Writable("resource_notice.txt"), "old notice");
        Put(Writable("img/hero/hero_1.json"), "old hero");
    }

    // An install that is current: nothing needs fetching.
    void PutCurrentInstall() {
        Put(Writable("dbver.dat"), "1");
        Put(Writable("resver.dat"), "2");
        Put(Writable("ShareData.json"), SeedFile("ShareData.json"));
    }

    void StartCheck() {
        dm_->StartVersionCheckAndDownload([this](int result) { results_.push_back(result); });
    }

    // Starts a check and runs until it reports.
    std::optional<int> RunCheck() {
        size_t before = results_.size();
        StartCheck();
        if (!RunUntil([&] { return results_.size() > before; })) {
            return std::nullopt;
        }
        return results_.back();
    }

    int ClientLogCount(const std::string& fragment) const {
        int n = 0;
        for (const std::string& line : log_.lines()) {
            n += line.find(fragment) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    int DownloadsStarted(const std::string& path) const {
        return ClientLogCount("--->>> DOWNLOAD DATA ------ " + path);
    }

    // The state of a finished update from the seed.
    void ExpectUpdated() {
        EXPECT_EQ(iotest::ReadFile(Writable("dbver.dat")), "1");
        EXPECT_EQ(iotest::ReadFile(Writable("resver.dat")), "2");
        EXPECT_EQ(iotest::ReadFile(Writable("ShareData.json")), SeedFile("ShareData.json"));
        std::string src = std::string(BW_SOURCE_DIR) + "/server/resource_src/";
        for (const char* file : {"resource_colors.json", "resource_notice.txt"}) {
            EXPECT_EQ(iotest::ReadFile(Writable(file)), iotest::ReadFile(src + "base/" + file))
                << file;
        }
        for (const char* file : {"img/hero/hero_1.json", "img/ui/icons/gem.txt"}) {
            EXPECT_EQ(iotest::ReadFile(Writable(file)), iotest::ReadFile(src + "img_pack/" + file))
                << file;
        }
        EXPECT_FALSE(Exists(Writable(kBaseArchive)));
        EXPECT_FALSE(Exists(Writable(kImgArchive)));
        EXPECT_EQ(dm_->state, DataManager::State::Stopped);
        EXPECT_EQ(dm_->localDBVersion, "1");
        EXPECT_EQ(dm_->localResourceVersion, 2);
        // The share data was read: the sample design's balance values.
        EXPECT_EQ(gd().levelData.stage_clear_num, 10);
    }

    static constexpr const char* kOldShare = "{\"stage_clear_num\": 3}";

    eng::LogCapture log_;
    DataManager* dm_ = nullptr;
    Network* net_ = nullptr;
    std::vector<int> results_;
};

// The queue schedules its own per-frame update and takes the configured
// server address (the fixture's server) when it is made.
void DownloadManagerTest::StartNetwork() {
    net_ = Network::getInstance();
}

void DownloadManagerTest::StopNetwork() {
    delete Network::net;
    net_ = nullptr;
}

TEST_F(DownloadManagerTest, FullUpdateFromOldVersions) {
    PutOldInstall();
    EXPECT_EQ(dm_->getDownloadProgressString(), "(0/1)");
    EXPECT_EQ(RunCheck(), DataManager::DataReady);
    ExpectUpdated();
    EXPECT_EQ(dm_->getDownloadProgressString(), "(2/2)");
    EXPECT_TRUE(dm_->fileNames.empty());
    EXPECT_TRUE(dm_->fileChecksums.empty());
    EXPECT_FALSE(dm_->resultCallback);
    EXPECT_FALSE(dm_->stepCallback);
    // In this order, each once.
    std::vector<std::string> requests;
    for (const std::string& line : ServerLog()) {
        requests.push_back(line.substr(0, line.find(" ->")));
    }
    EXPECT_EQ(requests, (std::vector<std::string>{"POST Version_Check(1)", "GET ShareData.json",
                                                  "POST Get_Resource_List(30)",
                                                  "GET res_1_base.zip", "GET res_2_img_pack.zip"}));
}

TEST_F(DownloadManagerTest, FirstStartFetchesEverything) {
    EXPECT_EQ(RunCheck(), DataManager::DataReady);
    ExpectUpdated();
}

TEST_F(DownloadManagerTest, CurrentInstallFetchesNothingAndReadsTheLocalFile) {
    PutCurrentInstall();
    EXPECT_EQ(RunCheck(), DataManager::DataReady);
    EXPECT_EQ(ServerLogCount("GET"), 0);
    EXPECT_EQ(ServerLogCount("POST Get_Resource_List"), 0);
    EXPECT_EQ(gd().levelData.stage_clear_num, 10);
    EXPECT_EQ(dm_->state, DataManager::State::Stopped);
    EXPECT_FALSE(dm_->needShareData);
    EXPECT_FALSE(dm_->needResources);
}

TEST_F(DownloadManagerTest, SameVersionButMissingEmptyOrChangedShareDataIsFetched) {
    for (const char* local : {"", "{}", static_cast<const char*>(nullptr)}) {
        PutCurrentInstall();
        if (local == nullptr) {
            ::unlink(Writable("ShareData.json").c_str());
        } else {
            Put(Writable("ShareData.json"), local);
        }
        int before = ServerLogCount("GET ShareData.json");
        EXPECT_EQ(RunCheck(), DataManager::DataReady);
        EXPECT_EQ(ServerLogCount("GET ShareData.json"), before + 1);
        EXPECT_EQ(iotest::ReadFile(Writable("ShareData.json")), SeedFile("ShareData.json"));
        EXPECT_EQ(iotest::ReadFile(Writable("dbver.dat")), "1");
    }
    EXPECT_EQ(ServerLogCount("POST Get_Resource_List"), 0);
}

TEST_F(DownloadManagerTest, ResourceVersionAtOrAboveTheServersAsksForNoList) {
    for (const char* local : {"2", "7", "2 and some text"}) {
        PutCurrentInstall();
        Put(Writable("resver.dat"), local);
        EXPECT_EQ(RunCheck(), DataManager::DataReady);
        EXPECT_EQ(iotest::ReadFile(Writable("resver.dat")), local);
    }
    EXPECT_EQ(ServerLogCount("POST Get_Resource_List"), 0);
}

TEST_F(DownloadManagerTest, VersionFilesAreReadAndWrittenWhole) {
    PutCurrentInstall();
    Put(Writable("resver.dat"), "1\n");
    EXPECT_EQ(RunCheck(), DataManager::DataReady);
    // "1\n" reads as 1, below the server's 2: the list was fetched, and the
    // new version written without a line end.
    EXPECT_EQ(ServerLogCount("POST Get_Resource_List"), 1);
    EXPECT_EQ(iotest::ReadFile(Writable("resver.dat")), "2");

    Put(Writable("resver.dat"), "no number");
    Put(Writable("dbver.dat"), "1\n");
    EXPECT_EQ(RunCheck(), DataManager::DataReady);
    EXPECT_EQ(ServerLogCount("POST Get_Resource_List"), 2);
    EXPECT_EQ(ServerLogCount("GET ShareData.json"), 1);
    EXPECT_EQ(iotest::ReadFile(Writable("dbver.dat")), "1");
}

TEST_F(DownloadManagerTest, VersionTextsCompareByteWise) {
    struct Case {
        const char* server;
        bool newer;
    };
    const Case cases[] = {{"2.02", true},  {"2.1", true},   {"2.01a", true}, {"3", true},
                          {"2.01", false}, {"10.0", false}, {"", false},     {"2.0", false},
                          {"2.00", false}, {"1.99", false}, {"\xC3", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(DataManager::IsNewerVersionText(c.server, "2.01"), c.newer) << c.server;
    }
}

TEST_F(DownloadManagerTest, NewerClientAsksForAnUpdateAndFetchesNothing) {
    PutOldInstall();
    Put(seed_ + "/version.json", "{\"client\": \"2.02\", \"DB\": \"1\"}");
    std::string error;
    ASSERT_TRUE(server_->ReloadSeed(&error)) << error;
    EXPECT_EQ(RunCheck(), DataManager::ClientUpdate);
    EXPECT_EQ(dm_->client, "2.02");
    EXPECT_EQ(ServerLogCount("GET"), 0);
    EXPECT_EQ(iotest::ReadFile(Writable("dbver.dat")), "0");
    EXPECT_FALSE(dm_->resultCallback);
    EXPECT_EQ(dm_->state, DataManager::State::Stopped);
}

TEST_F(DownloadManagerTest, ServerClosedReadsNoVersion) {
    PutOldInstall();
    bwserver::Fault fault;
    fault.kind = bwserver::FaultKind::Result;
    fault.action = 1;
    fault.result_code = 16;
    server_->AddFault(fault);
    EXPECT_EQ(RunCheck(), DataManager::ServerClosed);
    EXPECT_EQ(dm_->state, DataManager::State::VersionCheck);
    EXPECT_TRUE(dm_->DB.empty());
    EXPECT_TRUE(dm_->resultCallback) << "kept until the next start";
    EXPECT_EQ(ServerLogCount("GET"), 0);
    // The next start replaces it and goes through.
    EXPECT_EQ(RunCheck(), DataManager::DataReady);
    EXPECT_EQ(results_, (std::vector<int>{DataManager::ServerClosed, DataManager::DataReady}));
    ExpectUpdated();
}

// A version check that fails reports a network error and changes nothing;
// the next start goes through.
struct VersionFailure {
    const char* name;
    std::optional<bwserver::FaultKind> fault;  // none: the server is down
    int count;
    int resultCode = 0;
};

class VersionCheckFailureTest : public DownloadManagerTest,
                                public ::testing::WithParamInterface<VersionFailure> {};

TEST_P(VersionCheckFailureTest, ReportsANetworkErrorThenUpdates) {
    const VersionFailure& failure = GetParam();
    PutOldInstall();
    if (failure.fault) {
        bwserver::Fault fault;
        fault.kind = *failure.fault;
        fault.action = 1;
        fault.count = failure.count;
        fault.result_code = failure.resultCode;
        server_->AddFault(fault);
    } else {
        StopServer();
    }
    EXPECT_EQ(RunCheck(), DataManager::NetworkError);
    EXPECT_EQ(dm_->state, DataManager::State::VersionCheck);
    EXPECT_TRUE(dm_->resultCallback);
    EXPECT_EQ(iotest::ReadFile(Writable("dbver.dat")), "0");
    EXPECT_EQ(iotest::ReadFile(Writable("resver.dat")), "0");
    EXPECT_EQ(iotest::ReadFile(Writable("ShareData.json")), kOldShare);
    if (!failure.fault) {
        StartServer(port_);
    }
    EXPECT_EQ(RunCheck(), DataManager::DataReady);
    ExpectUpdated();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, VersionCheckFailureTest,
    ::testing::Values(VersionFailure{"Refused", std::nullopt, 0},
                      // Three tries: the queue resends twice by itself.
                      VersionFailure{"ServerError", bwserver::FaultKind::Http500, 3},
                      VersionFailure{"Dropped", bwserver::FaultKind::Drop, 3},
                      VersionFailure{"NotJson", bwserver::FaultKind::NotJson, 1},
                      VersionFailure{"NoApply", bwserver::FaultKind::Result, 1, 24}),
    [](const ::testing::TestParamInfo<VersionFailure>& info) { return info.param.name; });

// One failure in the middle of an update: the step is taken again after a
// wait, nothing of the old install changes while it fails, and the update
// ends.
enum class Target { Share, BaseArchive, ImgArchive, List };

struct UpdateFailure {
    const char* name;
    Target target;
    std::optional<bwserver::FaultKind> fault;  // none: the server goes down
    int count = 1;
    int resultCode = 0;
};

class UpdateFailureTest : public DownloadManagerTest,
                          public ::testing::WithParamInterface<UpdateFailure> {
protected:
    static std::string PathOf(Target target) {
        switch (target) {
            case Target::Share:
                return "ShareData.json";
            case Target::BaseArchive:
                return kBaseArchive;
            case Target::ImgArchive:
                return kImgArchive;
            case Target::List:
                break;
        }
        return std::string();
    }
};

TEST_P(UpdateFailureTest, RetriesLeavesTheOldInstallThenUpdates) {
    const UpdateFailure& failure = GetParam();
    PutOldInstall();
    std::string path = PathOf(failure.target);
    if (failure.fault) {
        bwserver::Fault fault;
        fault.kind = *failure.fault;
        fault.count = failure.count;
        fault.result_code = failure.resultCode;
        if (failure.target == Target::List) {
            fault.action = 30;
        } else {
            fault.path = path;
        }
        server_->AddFault(fault);
        StartCheck();
    } else {
        // Down once the answer before the failing step has arrived, before
        // the frame that reads it.
        StartCheck();
        int before = failure.target == Target::Share ? ServerAction::Version_Check
                                                     : ServerAction::Get_Resource_List;
        ASSERT_TRUE(RunUntil([&] {
            const HttpRequestData* inFlight = net_->getCurrentRequest();
            return inFlight != nullptr && inFlight->action == before;
        }));
        ASSERT_TRUE(WaitForPosted());
        StopServer();
    }

    // Failed, and taken again: a second download of the file, or a second
    // list request from the manager past the queue's own resends.
    auto failedAndRetried = [&] {
        if (failure.target == Target::List) {
            return ServerLogCount("POST Get_Resource_List") >= failure.count + 1;
        }
        return DownloadsStarted(path) >= 2;
    };
    ASSERT_TRUE(RunUntil(failedAndRetried));
    EXPECT_TRUE(results_.empty());
    EXPECT_EQ(iotest::ReadFile(Writable("resver.dat")), "0");
    EXPECT_EQ(dm_->localResourceVersion, 0);
    EXPECT_EQ(dm_->state, failure.target == Target::Share ? DataManager::State::ShareDataCheck
                                                          : DataManager::State::ResourceCheck);
    if (failure.target == Target::Share) {
        EXPECT_EQ(iotest::ReadFile(Writable("dbver.dat")), "0");
        EXPECT_EQ(iotest::ReadFile(Writable("ShareData.json")), kOldShare);
        EXPECT_EQ(gd().levelData.stage_clear_num, 0);
    }
    if (failure.target != Target::ImgArchive) {
        EXPECT_EQ(iotest::ReadFile(Writable("resource_notice.txt")), "old notice");
        EXPECT_EQ(dm_->doneCount, 0);
    } else {
        EXPECT_EQ(dm_->doneCount, 1);
    }
    EXPECT_EQ(iotest::ReadFile(Writable("img/hero/hero_1.json")), "old hero");

    if (!failure.fault) {
        StartServer(port_);
    }
    ASSERT_TRUE(RunUntil([&] { return !results_.empty(); }));
    EXPECT_EQ(results_, (std::vector<int>{DataManager::DataReady}));
    ExpectUpdated();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UpdateFailureTest,
    ::testing::Values(
        UpdateFailure{"ShareWrongHash", Target::Share, bwserver::FaultKind::NotJson},
        UpdateFailure{"ShareTruncated", Target::Share, bwserver::FaultKind::Truncate},
        UpdateFailure{"ShareServerError", Target::Share, bwserver::FaultKind::Http500},
        UpdateFailure{"ShareDropped", Target::Share, bwserver::FaultKind::Drop},
        UpdateFailure{"ShareRefused", Target::Share, std::nullopt},
        UpdateFailure{"ArchiveWrongHash", Target::ImgArchive, bwserver::FaultKind::NotJson},
        UpdateFailure{"ArchiveTruncated", Target::ImgArchive, bwserver::FaultKind::Truncate},
        UpdateFailure{"ArchiveServerError", Target::ImgArchive, bwserver::FaultKind::Http500},
        UpdateFailure{"FirstArchiveServerError", Target::BaseArchive, bwserver::FaultKind::Http500},
        UpdateFailure{"ArchiveRefused", Target::BaseArchive, std::nullopt},
        // Three tries: the queue resends twice by itself before the manager
        // sees the failure.
        UpdateFailure{"ListServerError", Target::List, bwserver::FaultKind::Http500, 3},
        UpdateFailure{"ListNotJson", Target::List, bwserver::FaultKind::NotJson, 1},
        UpdateFailure{"ListErrorAnswer", Target::List, bwserver::FaultKind::Result, 1, 93}),
    [](const ::testing::TestParamInfo<UpdateFailure>& info) { return info.param.name; });

TEST_F(DownloadManagerTest, ListWithoutFilesStillAdvancesTheResourceVersion) {
    PutCurrentInstall();
    Put(Writable("resver.dat"), "0");
    bwserver::Fault fault;
    fault.kind = bwserver::FaultKind::Result;  // {"result": 0} and nothing else
    fault.action = 30;
    fault.result_code = 0;
    server_->AddFault(fault);
    EXPECT_EQ(RunCheck(), DataManager::DataReady);
    EXPECT_EQ(iotest::ReadFile(Writable("resver.dat")), "2");
    EXPECT_EQ(ServerLogCount("GET"), 0);
    EXPECT_EQ(dm_->getDownloadProgressString(), "(0/0)");
}

TEST_F(DownloadManagerTest, ResourceListElementsWithoutTextChecksumAreSkipped) {
    std::vector<std::string> names;
    dm_->ParseResourceList(names,
                           R"({"file": [{"name": "a.zip", "checksum": "AA"}, {"name": "b.zip"},
                     {"name": "c.zip", "checksum": 7}, {"checksum": "DD"}, 5,
                     {"name": "e.zip", "checksum": "EE"}]})");
    EXPECT_EQ(names, (std::vector<std::string>{"a.zip", "e.zip"}));
    EXPECT_EQ(dm_->fileChecksums, (std::vector<std::string>{"AA", "EE"}));
    EXPECT_EQ(dm_->fileCount, 2);
    EXPECT_EQ(dm_->doneCount, 0);
    // A new list replaces the old one.
    dm_->ParseResourceList(names, R"({"file": [{"name": "z.zip", "checksum": "ZZ"}]})");
    EXPECT_EQ(names, (std::vector<std::string>{"z.zip"}));
    EXPECT_EQ(dm_->fileChecksums, (std::vector<std::string>{"ZZ"}));
    EXPECT_EQ(dm_->fileCount, 1);
}

TEST_F(DownloadManagerTest, HostileArchiveIsFetchedAgainAndNothingEscapes) {
    PutCurrentInstall();
    Put(Writable("resver.dat"), "0");
    PutSeedZip("evil.zip", {{"../escape.txt", "escaped"}});
    Put(seed_ + "/resources/manifest.json",
        R"({"archives": [{"version": 2, "name": "evil.zip", "source": "x"}]})");
    std::string error;
    ASSERT_TRUE(server_->ReloadSeed(&error)) << error;
    EXPECT_EQ(RunCheck(), DataManager::NetworkError);
    EXPECT_EQ(DownloadsStarted("evil.zip"), DataManager::kMaxFileFailures);
    EXPECT_FALSE(Exists(folder_ / "escape.txt"));
    EXPECT_FALSE(Exists(Writable("evil.zip")));
    EXPECT_EQ(dm_->doneCount, 0);
    EXPECT_EQ(iotest::ReadFile(Writable("resver.dat")), "0");
    EXPECT_EQ(ClientLogCount("can not extract file ../escape.txt: unsafe name"),
              DataManager::kMaxFileFailures);
}

// A file that keeps failing is fetched again after 0.5 s, then after 1 s;
// the third failure in a row ends the check as a network error, with
// nothing of the old install changed. The next check starts counting anew.
TEST_F(DownloadManagerTest, AFileThatKeepsFailingWaitsLongerEachTimeThenEndsTheCheck) {
    PutOldInstall();
    bwserver::Fault fault;
    fault.kind = bwserver::FaultKind::Truncate;
    fault.path = "ShareData.json";
    fault.count = -1;
    server_->AddFault(fault);
    eng::Director& director = eng::Director::Instance();
    std::vector<uint64_t> startFrames;
    StartCheck();
    ASSERT_TRUE(RunUntil([&] {
        if (DownloadsStarted("ShareData.json") > static_cast<int>(startFrames.size())) {
            startFrames.push_back(director.getFrameCount());
        }
        return !results_.empty();
    }));
    EXPECT_EQ(results_, (std::vector<int>{DataManager::NetworkError}));
    ASSERT_EQ(startFrames.size(), 3u);
    const uint64_t framesPerSecond = 30;
    EXPECT_GE(startFrames[1] - startFrames[0], framesPerSecond / 2);
    EXPECT_GE(startFrames[2] - startFrames[1], framesPerSecond);
    EXPECT_EQ(dm_->state, DataManager::State::Stopped);
    EXPECT_FALSE(dm_->resultCallback);
    EXPECT_FALSE(dm_->stepCallback);
    EXPECT_EQ(iotest::ReadFile(Writable("dbver.dat")), "0");
    EXPECT_EQ(iotest::ReadFile(Writable("ShareData.json")), kOldShare);
    // Nothing more is fetched after the end: frames well past the wait the
    // next retry would have had (a count of frames, not of wall time, which
    // a loaded machine stretches).
    RunFrames(static_cast<int>(framesPerSecond * DataManager::RetryDelay(3)) * 2);
    EXPECT_EQ(DownloadsStarted("ShareData.json"), 3);

    server_->ClearFaults();
    EXPECT_EQ(RunCheck(), DataManager::DataReady);
    ExpectUpdated();
}

TEST(DataManagerRetry, DelayDoublesFromHalfASecondToAtMostThirty) {
    const std::pair<int, float> cases[] = {{1, 0.5f},  {2, 1.0f},  {3, 2.0f},   {6, 16.0f},
                                           {7, 30.0f}, {8, 30.0f}, {100, 30.0f}};
    for (const auto& [failures, delay] : cases) {
        EXPECT_FLOAT_EQ(DataManager::RetryDelay(failures), delay) << failures;
    }
}

TEST_F(DownloadManagerTest, EventDataIsReadThenTheStepCallbackRunsOnce) {
    // Failed three times over (each time with the queue's own resends),
    // then sent again by the manager after its waits: the event data has no
    // limit of failures.
    bwserver::Fault fault;
    fault.kind = bwserver::FaultKind::Http500;
    fault.action = 8;
    fault.count = 9;
    server_->AddFault(fault);
    int calls = 0;
    dm_->state = DataManager::State::Finish;
    dm_->StartDownloadEvent([&] { ++calls; });
    ASSERT_TRUE(RunUntil([&] { return calls > 0; }));
    EXPECT_EQ(ServerLogCount("POST Get_Eventdata"), 10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(dm_->state, DataManager::State::Stopped);
    EXPECT_EQ(gd().levelData.b_rbox_init_price, 1000);
    EXPECT_FALSE(dm_->stepCallback);
}

TEST_F(DownloadManagerTest, StepCallbackIsTakenOutBeforeItRuns) {
    // The callback starts the next fetch, which stores a callback of its
    // own; that one must survive and run once.
    int first = 0;
    int second = 0;
    dm_->StartDownloadEvent([&] {
        ++first;
        dm_->StartDownloadEvent([&] { ++second; });
    });
    ASSERT_TRUE(RunUntil([&] { return second > 0; }));
    RunUntil([] { return eng::MainThreadQueue::Instance().Empty(); });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(dm_->stepCallback);
}

TEST_F(DownloadManagerTest, ResultCallbackIsTakenOutBeforeItRuns) {
    PutCurrentInstall();
    // The first result starts a second check from inside the callback.
    std::vector<int> seen;
    dm_->StartVersionCheckAndDownload([&](int result) {
        seen.push_back(result);
        dm_->StartVersionCheckAndDownload([&](int again) { seen.push_back(again + 10); });
    });
    ASSERT_TRUE(RunUntil([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen, (std::vector<int>{DataManager::DataReady, DataManager::DataReady + 10}));
    EXPECT_FALSE(dm_->resultCallback);
}

TEST_F(DownloadManagerTest, AnswerForAnotherSceneReachesNobody) {
    PutOldInstall();
    StartCheck();
    // The title is left before the answer comes: nothing is read.
    doc().SetScene(nullptr, SceneType::Battle);
    ASSERT_TRUE(RunUntil([&] { return ServerLogCount("POST Version_Check") == 1; }));
    // Until the queue has taken the answer (however long the machine takes),
    // then a few frames for anything it might have started.
    ASSERT_TRUE(RunUntil([&] { return net_->getCurrentRequest() == nullptr; }));
    RunFrames(30);
    EXPECT_TRUE(results_.empty());
    EXPECT_EQ(dm_->state, DataManager::State::VersionCheck);
    EXPECT_EQ(ServerLogCount("GET"), 0);
}

}  // namespace
