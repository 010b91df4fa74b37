// Opening the world map: page 0 of the bottom menu (its mode select, stage
// panel and raid panel built, then its first frame), and a stage's popup
// shown on its hero tab, whose list holds every owned hero; the player owns
// 150 heroes. On the sample design and art with the main battle running
// under them; the scene's requests stay queued (nothing is sent). The goal
// of each opening is under 10 ms, so the page opens without a hitch.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "app/document.h"
#include "app/json_helper.h"
#include "app/network.h"
#include "app/server_action.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_world.h"
#include "battle_ui/world_popups.h"
#include "bench/bench_files.h"
#include "core/data_manager.h"
#include "core/game_data.h"
#include "core/report.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/scheduler.h"
#include "engine/sprite_frame_cache.h"
#include "play/battle_scene.h"

namespace {

using World = BattleUILayer::MenuWorldMap;

constexpr int kOwnedHeroes = 150;
constexpr int kStageLevel = 300;
// Design indexes of the heroes made for the benchmark.
constexpr int kFirstMadeHero = 5000;
// Frames a closed page or popup is given to go (its fade is 0.3 s).
constexpr int kCloseFrames = 12;
// The page sends the world data read and the raid panel's ranking reads.
constexpr int kMaxReads = 8;

std::string ReadFile(const std::string& path) {
    return benchfiles::ReadFile("bench_world_map", path);
}

struct Battle {
    Battle() {
        eng::SetLogSink([](const std::string&) {});
        SetReportSink([](const std::string&) {});
        eng::Director& director = eng::Director::Instance();
        director.reset();
        director.setPacing(eng::Director::Pacing::kAsFastAsPossible);
        char folder[] = "/tmp/bench_worldmap_XXXXXX";
        writable = ::mkdtemp(folder);
        eng::FileUtils& files = eng::FileUtils::Instance();
        files.SetWritablePath(writable);
        files.SetResourceRoot(std::string(BW_SOURCE_DIR) + "/assets");
        files.SetSearchPaths({});
        files.WriteStringToFile(
            writable + "/ShareData.json",
            ReadFile(std::string(BW_SOURCE_DIR) + "/server/seed/ShareData.json"));

        Document* doc = Document::getInstance();
        doc->parseData();
        DataManager* data = DataManager::getInstance();
        data->ParseLocalData();
        data->ParseShareData();

        GameData* gd = GameData::getInstance();
        gd->SetUserUUID(100001);
        Resource::Account& account = *gd->resourceData.account;
        account.tutorial_progress = 100;
        account.stage_lv = kStageLevel;
        account.max_stage_lv = kStageLevel;
        account.progress_stage = kStageLevel;
        account.click_lv = 1;
        account.money_lv = 1;
        account.rebirth_num = 1;
        account.stamina = 100;
        // 150 design heroes, copies of the first one, all owned.
        auto& designs = gd->shareData.characters;
        const Share::Character* model = designs.empty() ? nullptr : designs.begin()->second.get();
        for (int i = 0; model != nullptr && static_cast<int>(designs.size()) < kOwnedHeroes; ++i) {
            auto copy = std::make_unique<Share::Character>(*model);
            copy->index = kFirstMadeHero + i;
            copy->masteryList.clear();
            designs[copy->index] = std::move(copy);
        }
        long long id = 1000;
        for (const auto& entry : designs) {
            gd->SetCharacterData(++id, entry.first, 1 + static_cast<int>(id % 5),
                                 Resource::CHARACTER_PLACE_RESERVE, 0, 0, 0);
        }
        gd->InitData();
        for (const char* sheet :
             {"UI/Brackwater_UI0.plist", "UI/Brackwater_UI1.plist", "Image/Icons_0.plist",
              "Image/Characters_Effects0.plist", "Image/Characters_Effects1.plist",
              "Image/Monsters1.plist", "Image/Monsters2.plist"}) {
            eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(sheet);
        }
        doc->LoadFontData();
        // The queue keeps what the scene asks for; nothing leaves.
        director.getScheduler().unscheduleUpdate(static_cast<const void*>(Network::getInstance()));

        scene = BattleScene::create();
        director.runWithScene(scene);
        doc->SetScene(scene, SceneType::Battle);
        director.stepFrames(30);
        layer = scene->uiLayer;
        menu = layer != nullptr ? layer->getMainMenu() : nullptr;
        if (menu != nullptr) {
            menu->OpenImmediately(true);
        }
    }
    ~Battle() {
        delete Network::net;
        delete JSONHelper::helper;
        delete DataManager::dataManager;
        delete Document::doc;
        delete GameData::gameData;
        eng::Director::Instance().reset();
        std::system(("rm -rf " + writable).c_str());
    }
    // The page's reads answered (with nothing new), so the screen takes
    // input again.
    void AnswerRead() {
        for (int i = 0; i < kMaxReads && layer->getPendingAction() >= 0; ++i) {
            layer->ServerWait(false, layer->getPendingAction(), nullptr, 2);
        }
        Network::getInstance()->ClearQueue();
    }

    std::string writable;
    BattleScene* scene = nullptr;
    BattleUILayer* layer = nullptr;
    BattleUILayer::MainMenu* menu = nullptr;
};

void BM_OpenWorldMap(benchmark::State& state) {
    Battle battle;
    if (battle.menu == nullptr) {
        state.SkipWithError("no battle layer");
        return;
    }
    eng::Director& director = eng::Director::Instance();
    for (auto _ : state) {
        battle.menu->PopupOpen(BattleUILayer::MainMenu::WorldMap, false);
        director.stepFrame();
        state.PauseTiming();
        if (dynamic_cast<World*>(battle.menu->getOpenPage()) == nullptr) {
            state.SkipWithError("page 0 did not open");
            break;
        }
        battle.AnswerRead();
        // Shut with the menu, so the next opening builds the page again.
        battle.menu->OpenImmediately(false);
        director.stepFrames(kCloseFrames);
        battle.menu->OpenImmediately(true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWorldMap)->Unit(benchmark::kMillisecond);

void BM_OpenStagePopupHeroTab(benchmark::State& state) {
    Battle battle;
    if (battle.menu == nullptr) {
        state.SkipWithError("no battle layer");
        return;
    }
    eng::Director& director = eng::Director::Instance();
    battle.menu->PopupOpen(BattleUILayer::MainMenu::WorldMap, false);
    battle.AnswerRead();
    auto* page = dynamic_cast<World*>(battle.menu->getOpenPage());
    if (page == nullptr) {
        state.SkipWithError("page 0 did not open");
        return;
    }
    page->ChangeMenuState(World::Stage);
    director.stepFrames(5);
    size_t listed = 0;
    for (auto _ : state) {
        page->CreatePopupWorld(1, 1, nullptr);
        BattleUILayer::PopupWorld* popup = page->getPopupWorld();
        if (popup == nullptr || popup->heroPanel == nullptr) {
            state.SkipWithError("the stage popup did not open");
            break;
        }
        popup->ChangeState(BattleUILayer::PopupWorld::Hero);
        director.stepFrame();
        state.PauseTiming();
        listed = popup->heroPanel->heroButtons.size();
        page->ClosePopupWorld();
        director.stepFrames(kCloseFrames);
        state.ResumeTiming();
    }
    state.counters["heroes"] = static_cast<double>(listed);
}
BENCHMARK(BM_OpenStagePopupHeroTab)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
