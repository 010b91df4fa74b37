#pragma once
// The download tests' set-up: the controller fixture with the writable folder
// one level down (so that anything escaping it stays inside the test's own
// folder and can be looked for), and the stand-in game server in-process on
// 127.0.0.1 with a seed built like the real one: the repository's seed files
// and its two sample archives zipped from server/resource_src/.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app_fixture.h"
#include "core/sha1.h"
#include "engine/director.h"
#include "engine/main_thread.h"
#include "server/game_server.h"
#include "server/zip_writer.h"

namespace downloadtest {

inline bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

inline bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the folders on the way to a file.
inline void MakeParents(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0775);
    }
}

inline void Put(const std::string& path, const std::string& bytes) {
    MakeParents(path);
    iotest::PutFile(path, bytes);
}

class DownloadTest : public apptest::AppTest {
protected:
    // The sample archives of the repository's manifest.
    static constexpr const char* kBaseArchive = "res_1_base.zip";
    static constexpr const char* kImgArchive = "res_2_img_pack.zip";

    void SetUp() override {
        apptest::AppTest::SetUp();
        writable_ = folder_ / "writable";
        ::mkdir(writable_.c_str(), 0775);
        eng::FileUtils::Instance().SetWritablePath(writable_);
        seed_ = folder_ / "seed";
        MakeSeed();
        StartServer(0);
    }

    void TearDown() override {
        StopServer();
        apptest::AppTest::TearDown();
    }

    void MakeSeed() {
        std::string source = std::string(BW_SOURCE_DIR) + "/server/seed/";
        for (const char* name : {"version.json", "event_data.json", "new_account.json",
                                 "ShareData.json", "resources/manifest.json"}) {
            Put(seed_ + "/" + name, iotest::ReadFile(source + name));
        }
        std::string resources = std::string(BW_SOURCE_DIR) + "/server/resource_src/";
        for (auto [archive, folder] :
             {std::pair{kBaseArchive, "base"}, std::pair{kImgArchive, "img_pack"}}) {
            std::vector<bwserver::ZipEntry> entries;
            std::string error;
            ASSERT_TRUE(bwserver::CollectFolder(resources + folder, &entries, &error)) << error;
            ASSERT_TRUE(bwserver::WriteZip(seed_ + "/" + archive, entries, &error)) << error;
        }
    }

    // Writes an archive of the given entries into the seed.
    void PutSeedZip(const std::string& name, const std::vector<bwserver::ZipEntry>& entries) {
        MakeParents(seed_ + "/" + name);
        std::string error;
        ASSERT_TRUE(bwserver::WriteZip(seed_ + "/" + name, entries, &error)) << error;
    }

    std::string SeedFile(const std::string& name) const {
        return iotest::ReadFile(seed_ + "/" + name);
    }
    std::string SeedHash(const std::string& name) const { return SHA1Hex(SeedFile(name)); }

    // `port` 0 picks a free one; a restart passes the old port so that the
    // game's configured address stays right.
    void StartServer(int port) {
        bwserver::ServerOptions options;
        options.port = port;
        options.data_dir = folder_ / "accounts";
        options.seed_dir = seed_;
        options.salt = "brackwtr";  // the server has no salt of its own
        options.utc_clock = [] { return 1772366400LL; };
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex_);
            serverLog_.push_back(line);
        };
        server_ = std::make_unique<bwserver::GameServer>(options);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        port_ = server_->Port();
        Config::SetServerAddress(server_->BaseUrl());
    }

    void StopServer() {
        if (server_) {
            server_->Stop();
            server_.reset();
        }
    }

    void AddFault(bwserver::FaultKind kind, const std::string& path, int action = -1) {
        bwserver::Fault fault;
        fault.kind = kind;
        fault.path = path;
        fault.action = action;
        fault.count = 1;
        server_->AddFault(fault);
    }

    std::vector<std::string> ServerLog() {
        std::lock_guard<std::mutex> lock(logMutex_);
        return serverLog_;
    }
    // Server log lines that start with `prefix`.
    int ServerLogCount(const std::string& prefix) {
        int n = 0;
        for (const std::string& line : ServerLog()) {
            n += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        }
        return n;
    }

    // Runs frames until `done` holds (checked before every frame), waiting a
    // little whenever nothing is pending so that the HTTP worker and the
    // server can answer. The wall clock only bounds a hung test.
    bool RunUntil(const std::function<bool()>& done, int limitMs = 20000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            if (eng::MainThreadQueue::Instance().Empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            eng::Director::Instance().stepFrame();
        }
        return true;
    }

    // Exactly `n` frames, each after a short wait when nothing is pending.
    void RunFrames(int n) {
        int left = n;
        RunUntil([&] { return left-- <= 0; });
    }

    // Waits, without running a frame, until something (an HTTP answer) has
    // been posted to the main thread.
    bool WaitForPosted(int limitMs = 20000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (eng::MainThreadQueue::Instance().Empty()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::string Writable(const std::string& name) const { return writable_ + "/" + name; }

    std::string writable_;
    std::string seed_;
    int port_ = 0;
    std::unique_ptr<bwserver::GameServer> server_;
    std::mutex logMutex_;
    std::vector<std::string> serverLog_;
};

}  // namespace downloadtest
