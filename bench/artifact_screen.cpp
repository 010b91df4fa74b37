// One frame of the battle screen with its whole HUD while the artifact popup
// is open over 60 owned artifacts (the sample design's statues copied to 60
// kinds), on the sample design and art. The scene's requests stay queued.
// Budget: 333 microseconds, a tenth of a 1/30 s frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "battle_ui/artifact_popups.h"
#include "battle_ui/battle_ui_layer.h"
#include "bench/bench_battle.h"

namespace {

using benchbattle::Battle;

constexpr int kCoins = 20;
constexpr int kDamageTexts = 10;
constexpr int kArtifacts = 60;

// 60 kinds (the sample's statues copied), every one owned, and the stones to
// level them.
void OwnArtifacts(GameData& gd) {
    const int designs = static_cast<int>(gd.shareData.statues.size());
    for (int i = designs + 1; i <= kArtifacts && designs > 0; ++i) {
        auto copy =
            std::make_unique<Share::Statue>(*gd.shareData.statues.at((i - 1) % designs + 1));
        copy->index = i;
        gd.shareData.statues[i] = std::move(copy);
    }
    for (int i = 1; i <= kArtifacts; ++i) {
        auto statue = std::make_unique<Resource::Statue>();
        statue->index = 5000 + i;
        statue->share_statue_index = i;
        statue->lv = 1 + i % 7;
        statue->owned = true;
        gd.resourceData.statues[i] = std::move(statue);
    }
    gd.resourceData.account->rebirth_stone = 100000;
}

void BM_BattleFrameWithArtifacts(benchmark::State& state) {
    Battle battle("bench_artifact_screen", OwnArtifacts);
    eng::Director& director = eng::Director::Instance();
    BattleUILayer* layer = battle.scene != nullptr ? battle.scene->uiLayer : nullptr;
    if (layer != nullptr) {
        layer->CreatePopupActifact();
    }
    director.stepFrames(30);  // the popup open, its rows built
    auto* popup = layer != nullptr ? dynamic_cast<BattleUILayer::PopupActifact*>(
                                         layer->getRegistryPopup(PopupType::Actifact))
                                   : nullptr;
    if (popup == nullptr || popup->rows.size() != static_cast<size_t>(kArtifacts)) {
        state.SkipWithError("the artifact popup is not the one described");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        battle.Fill(kCoins, kDamageTexts);
        state.ResumeTiming();
        director.stepFrame();
    }
    state.counters["artifacts"] = static_cast<double>(popup->rows.size());
}
BENCHMARK(BM_BattleFrameWithArtifacts)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
