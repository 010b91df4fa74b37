// The weapon page over 60 owned weapons (the sample design's weapons copied
// to 60 kinds), on the sample design and art with the battle running under
// it. Two figures:
// - one frame of the page: its cards (only those near the view enabled), the
//   selected weapon's detail and its evolution tab. Goal: under 150
//   microseconds.
// - a filter change that rebuilds the 60 owned weapons' cards. Goal: under
//   5 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_weapon.h"
#include "bench/bench_battle.h"
#include "core/game_data.h"
#include "engine/director.h"

namespace {

constexpr int kOwnedWeapons = 60;

// Design weapons up to 60, each a copy of a sample weapon, all owned, with
// grades spread.
void SixtyWeapons(GameData& gd) {
    auto& weapons = gd.shareData.weapons;
    const int designs = static_cast<int>(weapons.size());
    for (int i = 1; static_cast<int>(weapons.size()) < kOwnedWeapons; ++i) {
        auto copy = std::make_unique<Share::Weapon>(*weapons.at(1 + i % designs));
        copy->index = 100 + i;
        weapons[copy->index] = std::move(copy);
    }
    int id = 2000;
    for (const auto& entry : weapons) {
        ++id;
        gd.SetWeaponData(id, entry.first, 0, 1 + id % 5);
    }
}

// The weapon page open on the owned weapons, its evolution tab shown.
BattleUILayer::MenuWeapon* OpenWeaponPage(benchbattle::Battle& battle) {
    BattleUILayer* layer = battle.scene->uiLayer;
    BattleUILayer::MainMenu* menu = layer != nullptr ? layer->getMainMenu() : nullptr;
    if (menu == nullptr) {
        return nullptr;
    }
    for (const auto& entry : GameData::getInstance()->resourceData.weaponStones) {
        entry.second->num = entry.first % 37;  // some cards ready, some not
    }
    layer->OpenMenu();
    menu->PopupOpen(BattleUILayer::MainMenu::Equip, false);
    auto* page = dynamic_cast<BattleUILayer::MenuWeapon*>(menu->getOpenPage());
    if (page != nullptr) {
        page->ChangeMenuTap(BattleUILayer::MenuWeapon::Evolution);
    }
    eng::Director::Instance().stepFrames(5);
    return page;
}

void BM_WeaponPageFrame(benchmark::State& state) {
    benchbattle::Battle battle("bench_weapon_page", SixtyWeapons);
    BattleUILayer::MenuWeapon* page = OpenWeaponPage(battle);
    if (page == nullptr || page->rows.size() != kOwnedWeapons) {
        state.SkipWithError("the weapon page is not the one described");
        return;
    }
    for (auto _ : state) {
        page->Update();
    }
    state.counters["cards"] = static_cast<double>(page->rows.size());
}
BENCHMARK(BM_WeaponPageFrame)->Unit(benchmark::kMicrosecond);

void BM_WeaponPageFilterChange(benchmark::State& state) {
    benchbattle::Battle battle("bench_weapon_page", SixtyWeapons);
    BattleUILayer::MenuWeapon* page = OpenWeaponPage(battle);
    if (page == nullptr || page->rows.size() != kOwnedWeapons) {
        state.SkipWithError("the weapon page is not the one described");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        page->ChangeOwnType(BattleUILayer::MenuWeapon::NotOwned);
        state.ResumeTiming();
        page->ChangeOwnType(BattleUILayer::MenuWeapon::Owned);
        page->Update();
    }
    state.counters["cards"] = static_cast<double>(page->rows.size());
}
BENCHMARK(BM_WeaponPageFilterChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
