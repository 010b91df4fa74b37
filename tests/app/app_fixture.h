#pragma once
// Shared set-up for the controller tests: a fresh engine, a writable folder
// of the test's own (searched before the packaged assets), the desktop
// platform recording every call, the time zone pinned to UTC, and a fresh
// controller and game state.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/json_helper.h"
#include "app/network.h"
#include "core/config.h"
#include "core/game_data.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/io_temp_folder.h"
#include "engine/main_thread.h"
#include "engine/scene.h"
#include "platform/desktop_platform.h"

namespace apptest {

// Pins the process time zone for the life of the object.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        const char* old = ::getenv("TZ");
        had_ = old != nullptr;
        if (had_) {
            old_ = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (had_) {
            ::setenv("TZ", old_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool had_ = false;
    std::string old_;
};

// UTC seconds of a calendar time.
inline std::time_t Utc(int year, int month, int day, int hour, int minute, int second = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return ::timegm(&tm);
}

class AppTest : public ::testing::Test {
protected:
    AppTest() : zone_("UTC") {}

    void SetUp() override {
        eng::Director::Instance().reset();
        eng::Director::Instance().setPacing(eng::Director::Pacing::kAsFastAsPossible);
        eng::FileUtils& files = eng::FileUtils::Instance();
        files.SetWritablePath(folder_.path());
        files.SetResourceRoot(BW_ASSETS_DIR);
        files.SetSearchPaths({});
        eng::AudioEngine::Instance().Reset();
        ::unsetenv(Config::kSaltVariable);
        Config::Reset();
        Document::ClearSceneFactories();
        plat::SetPlatformLayer(&platform_);
    }

    void TearDown() override {
        delete Network::net;
        delete JSONHelper::helper;
        delete Document::doc;
        delete GameData::gameData;
        eng::Director::Instance().reset();
        eng::MainThreadQueue::Instance().RunPending();
        Document::ClearSceneFactories();
        Config::Reset();
        eng::AudioEngine::Instance().Reset();
        plat::SetPlatformLayer(nullptr);
    }

    Document& doc() { return *Document::getInstance(); }
    GameData& gd() { return *GameData::getInstance(); }

    // Writes a file under the writable folder, making its folders.
    void PutWritable(const std::string& name, const std::string& bytes) {
        std::string full = folder_ / name;
        eng::FileUtils::Instance().CreateDirectory(full.substr(0, full.find_last_of('/')));
        iotest::PutFile(full, bytes);
    }

    // The toasts shown so far, each as the platform received it.
    std::vector<std::string> Toasts() const {
        std::vector<std::string> out;
        for (const plat::CallRecord& call : platform_.Calls()) {
            if (call.method == "ShowToastMessage") {
                out.push_back(call.Text(0));
            }
        }
        return out;
    }

    // A sound record whose file exists in the writable folder.
    void AddSound(int index, const std::string& file) {
        auto sound = std::make_unique<Share::Sound>();
        sound->index = index;
        sound->file = file;
        gd().shareData.sounds[index] = std::move(sound);
        PutWritable(file, "sound");
    }

    ScopedTimeZone zone_;
    iotest::TempFolder folder_;
    plat::DesktopPlatform platform_;
};

// A scene that records its hooks into a shared log.
class LogScene : public eng::Scene {
public:
    LogScene(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    ~LogScene() override { log_->push_back("dtor:" + name_); }

    bool init() override {
        log_->push_back("init:" + name_);
        return eng::Scene::init();
    }
    void onEnter() override {
        eng::Scene::onEnter();
        log_->push_back("enter:" + name_);
    }
    void onExit() override {
        log_->push_back("exit:" + name_);
        eng::Scene::onExit();
    }
    void onTransitionFinished() override {
        eng::Scene::onTransitionFinished();
        log_->push_back("finished:" + name_);
    }
    const std::string& name() const { return name_; }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

}  // namespace apptest
