// One frame of the main battle at its busiest: five placed heroes attacking
// a boss, 20 coins in flight and 10 floating damage numbers, on the sample
// design and art; and the same frame with the whole HUD at work. The scene's requests stay queued
// (nothing is sent). The budget of this heavy frame is 333 microseconds, a tenth of what a frame of
// 1/30 s may take on a phone.
#include <benchmark/benchmark.h>

#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hud_money_touch.h"
#include "battle_ui/hud_monster_skill.h"
#include "bench/bench_battle.h"

namespace {

using benchbattle::Battle;
using benchbattle::kUnits;

constexpr int kCoins = 20;
constexpr int kDamageTexts = 10;

void BM_BattleFrame(benchmark::State& state) {
    Battle battle("bench_battle_frame");
    eng::Director& director = eng::Director::Instance();
    if (battle.scene == nullptr || battle.scene->characters.size() != kUnits ||
        battle.scene->getBattleMonster() == nullptr || !battle.scene->isBossStage) {
        state.SkipWithError("the battle is not the one described");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        battle.Fill(kCoins, kDamageTexts);
        state.ResumeTiming();
        director.stepFrame();
    }
    state.counters["units"] = static_cast<double>(battle.scene->characters.size());
    state.counters["coins"] = kCoins;
    state.counters["texts"] = kDamageTexts;
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

// The same frame with the whole HUD at work: the seven parts, the stats sheet
// open, the tap popup of the registry, two buff icons (the daily gold bonus
// and a fairy's skill) and the five skill icons of the placed heroes.
void BM_BattleFrameWithHud(benchmark::State& state) {
    Battle battle("bench_battle_frame");
    eng::Director& director = eng::Director::Instance();
    BattleUILayer* layer = battle.scene != nullptr ? battle.scene->uiLayer : nullptr;
    if (layer == nullptr || layer->mainTouch == nullptr || layer->mainMonster == nullptr ||
        battle.scene->characters.size() != kUnits) {
        state.SkipWithError("the battle screen is not the one described");
        return;
    }
    GameData* gd = GameData::getInstance();
    gd->dailyGoldPercent = 10;
    const int fairySkill = gd->shareData.activeSkills.begin()->first;
    layer->mainTouch->StatSlide(true);
    layer->CreatePopup(PopupType::Touch);
    director.stepFrames(10);
    for (auto _ : state) {
        state.PauseTiming();
        battle.Fill(kCoins, kDamageTexts);
        if (gd->getFairySkill() == nullptr) {
            gd->AddActiveSkill(fairySkill, 2);
        }
        if (gd->getFairySkill() != nullptr) {
            gd->getFairySkill()->duration = 1000.0f;  // runs for the whole measure
        }
        state.ResumeTiming();
        director.stepFrame();
    }
    state.counters["buffs"] = static_cast<double>(layer->mainMonster->buffRows.size());
    state.counters["popups"] = static_cast<double>(layer->getRegistry().size());
    state.counters["skills"] = static_cast<double>(BattleUILayer::MainSkill::kSlotCount);
}
BENCHMARK(BM_BattleFrameWithHud)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
