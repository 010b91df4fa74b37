// One frame of the world-boss raid at its busiest: the full HUD, the shield
// up with its gauge counting down, five placed units, the skill bar and the
// boss, on the sample data and art. The frame budget of the raid is 333
// microseconds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
#include "core/game_data.h"
#include "core/local_data_reader.h"
#include "core/report.h"
#include "core/share_data_reader.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/sprite_frame_cache.h"
#include "play/world_boss_scene.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::string out;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "bench_world_boss: cannot read %s\n", path.c_str());
        std::abort();
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        out.append(buffer, n);
    }
    std::fclose(file);
    return out;
}

// The sample design data with a player who owns the first five heroes, all
// in the raid party.
void LoadSample(GameData& gd) {
    const std::string root = BW_SOURCE_DIR;
    LocalDataTexts local;
    for (int i = 0; i < kLocalTableCount; ++i) {
        local[i] = ReadFile(root + "/assets/" + LocalTableFileName(static_cast<LocalTable>(i)));
    }
    ApplyLocalData(local, gd);
    std::string share = ReadFile(root + "/server/seed/ShareData.json");
    ApplyShareData(share.data(), share.size(), gd);
    gd.SetUserUUID(1);
    for (const auto& entry : gd.shareData.dailyQuests) {
        auto quest = std::make_unique<Resource::Daily_Quest>();
        quest->type = entry.first;
        gd.resourceData.dailyQuests[entry.first] = std::move(quest);
    }
    int n = 0;
    for (const auto& entry : gd.shareData.characters) {
        if (n == 5) {
            break;
        }
        auto hero = std::make_unique<Resource::Character>();
        hero->index = 9000 + entry.first;
        hero->share_character_index = entry.first;
        hero->grade = 1;
        gd.resourceData.characters[entry.first] = std::move(hero);
        ++n;
    }
    gd.InitData();
    int slot = 1;
    for (const auto& entry : gd.resourceData.characters) {
        if (entry.second->owned && slot <= 5) {
            gd.worldbossParty[slot++] = entry.second.get();
        }
    }
    gd.boss = 1;
}

void BM_WorldBossFrame(benchmark::State& state) {
    eng::SetLogSink([](const std::string&) {});
    SetReportSink([](const std::string&) {});
    eng::Director& director = eng::Director::Instance();
    director.reset();
    eng::FileUtils::Instance().SetResourceRoot(std::string(BW_SOURCE_DIR) + "/assets");
    Document* doc = Document::getInstance();
    doc->parseData();
    GameData* gd = GameData::getInstance();
    LoadSample(*gd);
    for (const char* sheet :
         {"UI/Brackwater_UI0.plist", "UI/Brackwater_UI1.plist", "Image/Icons_0.plist",
          "Image/Characters_Effects0.plist", "Image/Characters_Effects1.plist"}) {
        eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(sheet);
    }
    Document::RegisterWorldbossSceneFactory(
        [](const Document::Party& party) { return WorldBossScene::create(party); });
    doc->ReplaceSceneWorldboss(gd->worldbossParty);
    director.stepFrame();
    WorldBossScene* raid = doc->getWorldbossScene();
    if (raid == nullptr) {
        state.SkipWithError("no raid scene");
        return;
    }
    // Into the fight and up to the first shield.
    for (int i = 0; i < 2000 && raid->shieldState != WorldBossScene::SheildUp; ++i) {
        director.stepFrame();
    }
    if (raid->shieldState != WorldBossScene::SheildUp) {
        state.SkipWithError("no shield");
        return;
    }
    eng::InputDispatcher& input = eng::InputDispatcher::Instance();
    const std::vector<eng::TouchPoint> fingers = {{1, eng::Vec2(600, 360)},
                                                  {2, eng::Vec2(640, 380)},
                                                  {3, eng::Vec2(680, 340)}};
    int frame = 0;
    for (auto _ : state) {
        // Hold the fight here, with everything on the HUD changing: the
        // shield stays up (its count and gauge move), three fingers tap, the
        // clock runs and never ends.
        ++frame;
        raid->shieldUpTime = 1.0f + 0.001f * static_cast<float>(frame % 1000);
        raid->shieldTouches = 1000000;
        raid->fightTime = 20.0f + 0.01f * static_cast<float>(frame % 100);
        raid->secondTapCount = 0;
        input.touchesBegan(fingers);
        input.touchesEnded(fingers);
        director.stepFrame();
    }
    state.counters["units"] = static_cast<double>(raid->characters.size());
    state.counters["nodes"] = static_cast<double>(raid->getChildrenCount());
    director.reset();
    eng::SetLogSink(nullptr);
    SetReportSink(nullptr);
}

BENCHMARK(BM_WorldBossFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
