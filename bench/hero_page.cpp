// The hero page of the bottom menu over 100 owned heroes (the sample
// design's heroes copied to 100 kinds), on the sample design and art, with
// the battle running under it. Two figures:
// - one frame of the page: its detail view, then every card refreshed with
//   only the cards near the view enabled. Goal: under 150 microseconds.
// - a filter change that rebuilds the cards of the 100 owned heroes. Goal:
//   under 5 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "app/document.h"
#include "app/json_helper.h"
#include "app/network.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hero_menu.h"
#include "battle_ui/main_menu.h"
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

constexpr int kHeroes = 100;
constexpr int kPlaced = 5;

std::string ReadFile(const std::string& path) {
    return benchfiles::ReadFile("bench_hero_page", path);
}

struct HeroPage {
    HeroPage() {
        eng::SetLogSink([](const std::string&) {});
        SetReportSink([](const std::string&) {});
        eng::Director& director = eng::Director::Instance();
        director.reset();
        director.setPacing(eng::Director::Pacing::kAsFastAsPossible);
        char folder[] = "/tmp/bench_hero_page_XXXXXX";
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
        account.stage_lv = 3;
        account.max_stage_lv = 3;
        account.progress_stage = 3;
        account.click_lv = 1;
        account.money_lv = 1;
        account.rebirth_num = 1;  // every slot open
        // 100 design heroes of type 0, every one owned, five in the party
        auto& designs = gd->shareData.characters;
        const int seed = static_cast<int>(designs.size());
        for (int i = seed + 1; i <= kHeroes && seed > 0; ++i) {
            const Share::Character& model = *designs.at((i - 1) % 20 + 1);
            auto copy = std::make_unique<Share::Character>(model);
            copy->index = i;
            copy->type = 0;
            copy->masteryList.clear();
            designs[i] = std::move(copy);
        }
        for (int i = 1; i <= kHeroes; ++i) {
            const bool placed = i <= kPlaced;
            gd->SetCharacterData(
                2000 + i, i, 1 + i % 3,
                placed ? Resource::CHARACTER_PLACE_BATTLE : Resource::CHARACTER_PLACE_RESERVE,
                placed ? i : 0, 0, 0);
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
        if (BattleUILayer* layer = scene->uiLayer) {
            layer->getMainMenu()->OpenImmediately(true);
            layer->getMainMenu()->PopupOpen(BattleUILayer::MainMenu::Hero, false);
            page = dynamic_cast<BattleUILayer::MenuCharacter*>(layer->getMainMenu()->getOpenPage());
        }
        director.stepFrames(10);  // the page open, its cards built and laid out
    }
    ~HeroPage() {
        delete Network::net;
        delete JSONHelper::helper;
        delete DataManager::dataManager;
        delete Document::doc;
        delete GameData::gameData;
        eng::Director::Instance().reset();
        std::system(("rm -rf " + writable).c_str());
    }

    bool Ready(benchmark::State& state) const {
        if (page == nullptr || page->order == nullptr ||
            page->order->rows.size() != static_cast<size_t>(kHeroes)) {
            state.SkipWithError("the hero page is not the one described");
            return false;
        }
        return true;
    }

    std::string writable;
    BattleScene* scene = nullptr;
    BattleUILayer::MenuCharacter* page = nullptr;
};

void BM_HeroPageFrame(benchmark::State& state) {
    HeroPage hero;
    if (!hero.Ready(state)) {
        return;
    }
    for (auto _ : state) {
        hero.page->Update();
    }
    int enabled = 0;
    for (const auto* row : hero.page->order->rows) {
        enabled += row->rowEnabled ? 1 : 0;
    }
    state.counters["cards"] = static_cast<double>(hero.page->order->rows.size());
    state.counters["enabled"] = static_cast<double>(enabled);
}
BENCHMARK(BM_HeroPageFrame)->Unit(benchmark::kMicrosecond);

void BM_HeroFilterChange(benchmark::State& state) {
    HeroPage hero;
    if (!hero.Ready(state)) {
        return;
    }
    BattleUILayer::CharacterOrder* order = hero.page->order;
    eng::Director& director = eng::Director::Instance();
    for (auto _ : state) {
        state.PauseTiming();
        order->ChangeOwnType(BattleUILayer::CharacterOrder::NotOwned);
        director.stepFrame();  // the old cards leave the tree
        state.ResumeTiming();
        order->ChangeOwnType(BattleUILayer::CharacterOrder::Owned);
        hero.page->Update();
    }
    state.counters["cards"] = static_cast<double>(order->rows.size());
}
BENCHMARK(BM_HeroFilterChange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
