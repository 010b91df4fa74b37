// One frame of a world stage in its boss fight, as the player sees it: the
// full HUD (clock, gold, combo, goals, stats, monster gauge, five skill
// buttons), five hero units attacking, the boss and 20 coins in flight.
// Goal: under 333 microseconds a frame (a tenth of the 1/30 s frame).
//
// The sample data of the stand-in server's seed and the packaged tables and
// art, with the seed's veteran player; heroes without a record of their own
// fill the party with their design placeholders.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "app/document.h"
#include "app/main_scene.h"
#include "core/data_manager.h"
#include "core/game_data.h"
#include "core/local_data_reader.h"
#include "core/report.h"
#include "core/share_data_reader.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/sprite_frame_cache.h"
#include "play/battle_coin.h"
#include "play/world_scene.h"
#include "play/world_ui_layer.h"

namespace {

// Both counts fix the load of a measured frame: coins are topped up to the first before each timed
// step, and the second is the party size that the setup insists on.
constexpr int kCoins = 20;
constexpr int kUnits = 5;

// Returns the file's bytes unchanged, since binary mode does no line-end translation. A file that
// cannot be opened aborts the run, as the benchmark has nothing to measure without its data.
std::string ReadFile(const std::string& path) {
    std::string out;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "bench_world_stage: cannot read %s\n", path.c_str());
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

// The seed's veteran player as its user-data answer.
std::string VeteranUserData(const std::string& root) {
    rapidjson::Document account;
    const std::string text = ReadFile(root + "/server/seed/veteran_account.json");
    account.Parse(text.c_str());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // Only the "user" member is written back to text, because ParseUserData takes the JSON text of
    // the player object rather than a parsed value.
    account["user"].Accept(writer);
    return buffer.GetString();
}

// Builds the game data from scratch in dependency order: packaged tables, share data, player
// records, then the derived values. The art and font data follow.
void LoadGame() {
    // Empty sinks keep log and report text from being written during the timed frames.
    eng::SetLogSink([](const std::string&) {});
    SetReportSink([](const std::string&) {});
    const std::string root = BW_SOURCE_DIR;
    // Also clears a scene left by an earlier call that returned before its own reset.
    eng::Director::Instance().reset();
    eng::FileUtils::Instance().SetResourceRoot(root + "/assets");
    Document* doc = Document::getInstance();
    doc->parseData();
    GameData* gd = GameData::getInstance();
    LocalDataTexts local;
    for (int i = 0; i < kLocalTableCount; ++i) {
        // The loop index doubles as the LocalTable value, so each text lands in the slot of its
        // own table.
        local[i] = ReadFile(root + "/assets/" +
                            std::string(LocalTableFileName(static_cast<LocalTable>(i))));
    }
    ApplyLocalData(local, *gd);
    const std::string share = ReadFile(root + "/server/seed/ShareData.json");
    ApplyShareData(share.data(), share.size(), *gd);
    gd->SetUserUUID(1);
    DataManager::getInstance()->ParseUserData(VeteranUserData(root));
    // Links the records and computes the derived values, so it has to come after the design tables
    // and the player data are in.
    gd->InitData();
    for (const std::string& sheet : MainScene::PreloadSheets()) {
        eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(sheet);
    }
    doc->LoadFontData();
}

// Takes the first five characters that have a share record, under keys 1 to 5. The party only
// borrows the pointers, as GameData keeps the characters. With fewer than five such characters the
// party comes back short, which the caller checks.
Document::Party FiveHeroes() {
    Document::Party party;
    for (auto& entry : GameData::getInstance()->resourceData.characters) {
        if (static_cast<int>(party.size()) == kUnits) {
            break;
        }
        if (entry.second->share != nullptr) {
            party[static_cast<int>(party.size()) + 1] = entry.second.get();
        }
    }
    return party;
}

// The library may call this several times while it settles the iteration count. Each call reloads
// the game and plays up to the boss again, all of it outside the timed loop.
void BM_WorldStageBossFrame(benchmark::State& state) {
    LoadGame();
    Document* doc = Document::getInstance();
    GameData* gd = GameData::getInstance();
    Share::WorldStage* stage = gd->shareData.worldStages.begin()->second.get();
    // Set before the scene is created from this stage record; the huge value is there to keep the
    // boss standing while frames are timed.
    stage->boss_hp = Number(9999999, 30);
    const Document::Party party = FiveHeroes();
    WorldScene* scene = WorldScene::create(party, stage);
    if (scene == nullptr || party.size() != kUnits) {
        state.SkipWithError("no world stage or party");
        return;
    }
    doc->SetScene(scene, SceneType::World);
    eng::Director& director = eng::Director::Instance();
    director.runWithScene(scene);
    // The cap of 3000 frames, 100 seconds at 30 frames a second, keeps a stage that never reaches
    // its boss from hanging the run.
    for (int i = 0; i < 3000 && scene->state != WorldScene::StateBossFight; ++i) {
        if (scene->state == WorldScene::StatePlay && scene->monster != nullptr) {
            // A hit worth the monster's whole HP shortens the way to the boss. The state test
            // above keeps this from touching the boss itself.
            scene->monster->Damage(scene->monster->getHP());
        }
        director.stepFrame();
    }
    // The loop can also end at its cap, so the scene is checked before anything is timed.
    if (scene->state != WorldScene::StateBossFight || scene->monster == nullptr ||
        static_cast<int>(scene->characters.size()) != kUnits) {
        state.SkipWithError("the boss fight did not start with five units");
        return;
    }
    // Restores what a frame uses up. The clock goes back to 50 so the fight does not time out, and
    // coins are added until 20 are in flight: with 17 left, the new ones get indices 17, 18 and
    // 19.
    auto refill = [&] {
        scene->limitTime = 50.0f;
        while (static_cast<int>(scene->coins.size()) < kCoins) {
            scene->AddCoin(BattleCoin::create(BattleCoin::Gold, Number(100)),
                           static_cast<int>(scene->coins.size()));
        }
    };
    // Gives the first timed frame its full load too.
    refill();
    for (auto _ : state) {
        director.stepFrame();
        // Timing is paused so that creating coins does not count towards the frame.
        state.PauseTiming();
        refill();
        state.ResumeTiming();
    }
    // Read after a refill, so the counters show the load that the next frame would have had.
    state.counters["coins"] = static_cast<double>(scene->coins.size());
    state.counters["units"] = static_cast<double>(scene->characters.size());
    director.reset();
}
BENCHMARK(BM_WorldStageBossFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
