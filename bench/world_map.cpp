// Opening the world map: page 0 of the bottom menu (its mode select, stage
// panel and raid panel built, then its first frame), and a stage's popup
// shown on its hero tab, whose list holds every owned hero; the player owns
// 150 heroes. On the shared battle screen (bench/bench_battle.h). The goal
// of each opening is under 10 ms, so the page opens without a hitch.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/server_action.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_world.h"
#include "battle_ui/world_popups.h"
#include "bench/bench_battle.h"

namespace {

using benchbattle::Battle;
using World = BattleUILayer::MenuWorldMap;

constexpr int kOwnedHeroes = 150;
// Design indexes of the heroes made for the benchmark.
constexpr int kFirstMadeHero = 5000;
// Frames a closed page or popup is given to go (its fade is 0.3 s).
constexpr int kCloseFrames = 12;
// The page sends the world data read and the raid panel's ranking reads.
constexpr int kMaxReads = 8;

// 150 design heroes (copies of the first one), every one owned.
void OwnHeroes(GameData& gd) {
    auto& designs = gd.shareData.characters;
    const Share::Character* model = designs.empty() ? nullptr : designs.begin()->second.get();
    for (int i = 0; model != nullptr && static_cast<int>(designs.size()) < kOwnedHeroes; ++i) {
        auto copy = std::make_unique<Share::Character>(*model);
        copy->index = kFirstMadeHero + i;
        copy->masteryList.clear();
        designs[copy->index] = std::move(copy);
    }
    long long id = 2000;
    for (const auto& entry : designs) {
        const Resource::Character* held = gd.getRCharacterData(entry.first);
        if (held == nullptr || !held->owned) {
            gd.SetCharacterData(++id, entry.first, 1 + static_cast<int>(id % 5),
                                Resource::CHARACTER_PLACE_RESERVE, 0, 0, 0);
        }
    }
    gd.resourceData.account->stamina = 100;
}

struct WorldMap {
    WorldMap() : battle("bench_world_map", OwnHeroes) {
        layer = battle.scene->uiLayer;
        menu = layer != nullptr ? layer->getMainMenu() : nullptr;
        if (menu != nullptr) {
            menu->OpenImmediately(true);
        }
    }
    // The page's reads answered (with nothing new), so the screen takes
    // input again.
    void AnswerReads() {
        for (int i = 0; i < kMaxReads && layer->getPendingAction() >= 0; ++i) {
            layer->ServerWait(false, layer->getPendingAction(), nullptr, 2);
        }
        Network::getInstance()->ClearQueue();
    }

    Battle battle;
    BattleUILayer* layer = nullptr;
    BattleUILayer::MainMenu* menu = nullptr;
};

void BM_OpenWorldMap(benchmark::State& state) {
    WorldMap map;
    if (map.menu == nullptr) {
        state.SkipWithError("no battle layer");
        return;
    }
    eng::Director& director = eng::Director::Instance();
    for (auto _ : state) {
        map.menu->PopupOpen(BattleUILayer::MainMenu::WorldMap, false);
        director.stepFrame();
        state.PauseTiming();
        if (dynamic_cast<World*>(map.menu->getOpenPage()) == nullptr) {
            state.SkipWithError("page 0 did not open");
            break;
        }
        map.AnswerReads();
        // Shut with the menu, so the next opening builds the page again.
        map.menu->OpenImmediately(false);
        director.stepFrames(kCloseFrames);
        map.menu->OpenImmediately(true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWorldMap)->Unit(benchmark::kMillisecond);

void BM_OpenStagePopupHeroTab(benchmark::State& state) {
    WorldMap map;
    if (map.menu == nullptr) {
        state.SkipWithError("no battle layer");
        return;
    }
    eng::Director& director = eng::Director::Instance();
    map.menu->PopupOpen(BattleUILayer::MainMenu::WorldMap, false);
    map.AnswerReads();
    auto* page = dynamic_cast<World*>(map.menu->getOpenPage());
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
