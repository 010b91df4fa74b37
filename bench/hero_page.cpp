// The hero page of the bottom menu over 100 owned heroes (the sample
// design's heroes copied to 100 kinds), on the sample design and art, with
// the battle under it. Two figures:
// - one frame of the page: its detail view, then every card refreshed with
//   only the cards near the view enabled. Goal: under 150 microseconds.
// - a filter change that rebuilds the cards of the 100 owned heroes. Goal:
//   under 5 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hero_menu.h"
#include "battle_ui/main_menu.h"
#include "bench/bench_battle.h"

namespace {

using benchbattle::Battle;

constexpr int kHeroes = 100;
constexpr int kTypeZeroDesigns = 20;  // the sample's heroes 1 to 20

// 100 design heroes of type 0 (copies of the sample's), every one owned; the
// five the shared battle placed stay in the party.
void OwnHeroes(GameData& gd) {
    auto& designs = gd.shareData.characters;
    const int seed = static_cast<int>(designs.size());
    for (int i = seed + 1; i <= kHeroes && seed >= kTypeZeroDesigns; ++i) {
        auto copy = std::make_unique<Share::Character>(*designs.at((i - 1) % kTypeZeroDesigns + 1));
        copy->index = i;
        copy->masteryList.clear();
        designs[i] = std::move(copy);
    }
    for (int i = 1; i <= kHeroes; ++i) {
        designs[i]->type = 0;
        if (gd.resourceData.characters.count(i) == 0) {
            gd.SetCharacterData(2000 + i, i, 1 + i % 3, Resource::CHARACTER_PLACE_RESERVE, 0, 0, 0);
        }
    }
}

// The page opened from the menu, its cards built and laid out; null when it
// is not the one described.
BattleUILayer::MenuCharacter* OpenPage(Battle& battle) {
    BattleUILayer* layer = battle.scene != nullptr ? battle.scene->uiLayer : nullptr;
    if (layer == nullptr) {
        return nullptr;
    }
    layer->getMainMenu()->OpenImmediately(true);
    layer->getMainMenu()->PopupOpen(BattleUILayer::MainMenu::Hero, false);
    auto* page = dynamic_cast<BattleUILayer::MenuCharacter*>(layer->getMainMenu()->getOpenPage());
    eng::Director::Instance().stepFrames(10);
    // The detail view shows the selected hero, so the frame pays for it.
    if (page == nullptr || page->order == nullptr || page->inner == nullptr ||
        page->inner->widget == nullptr || page->hero == nullptr ||
        page->order->rows.size() != static_cast<size_t>(kHeroes)) {
        return nullptr;
    }
    return page;
}

void BM_HeroPageFrame(benchmark::State& state) {
    Battle battle("bench_hero_page", OwnHeroes);
    BattleUILayer::MenuCharacter* page = OpenPage(battle);
    if (page == nullptr) {
        state.SkipWithError("the hero page is not the one described");
        return;
    }
    for (auto _ : state) {
        page->Update();
    }
    int enabled = 0;
    for (const auto* row : page->order->rows) {
        enabled += row->rowEnabled ? 1 : 0;
    }
    state.counters["cards"] = static_cast<double>(page->order->rows.size());
    state.counters["enabled"] = static_cast<double>(enabled);
}
BENCHMARK(BM_HeroPageFrame)->Unit(benchmark::kMicrosecond);

void BM_HeroFilterChange(benchmark::State& state) {
    Battle battle("bench_hero_page", OwnHeroes);
    BattleUILayer::MenuCharacter* page = OpenPage(battle);
    if (page == nullptr) {
        state.SkipWithError("the hero page is not the one described");
        return;
    }
    BattleUILayer::CharacterOrder* order = page->order;
    eng::Director& director = eng::Director::Instance();
    for (auto _ : state) {
        state.PauseTiming();
        order->ChangeOwnType(BattleUILayer::CharacterOrder::NotOwned);
        director.stepFrame();  // the old cards leave the tree
        state.ResumeTiming();
        order->ChangeOwnType(BattleUILayer::CharacterOrder::Owned);
        page->Update();
    }
    state.counters["cards"] = static_cast<double>(order->rows.size());
}
BENCHMARK(BM_HeroFilterChange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
