// One battle-screen frame with a menu page open: the quest page's
// achievement tab over 200 achievements, and the shop's coin tab over 12
// offers, on the sample design and art with the main battle running under
// them. The scene's requests stay queued (nothing is sent). The budget of
// each frame is 333 microseconds.
#include <benchmark/benchmark.h>

#include <memory>

#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_quest.h"
#include "battle_ui/menu_shop.h"
#include "bench/bench_battle.h"

namespace {

using benchbattle::Battle;

constexpr int kAchievements = 200;
constexpr int kOffers = 12;

// Only stepFrame() is timed. The design map is filled before the page opens, because the cells are
// counted right after opening with no frame stepped in between.
void BM_QuestAchievementTab(benchmark::State& state) {
    Battle battle("bench_shop_quest_frame");
    GameData* gd = GameData::getInstance();
    auto& design = gd->shareData.achievements;
    // The bound is the size of the map, not i, so the sample's own achievements count towards the
    // 200. A key already taken is passed over: with 20 records in the sample and none of these
    // keys used, 10001 to 10180 are added.
    for (int i = 1; static_cast<int>(design.size()) < kAchievements; ++i) {
        if (design.count(10000 + i) != 0) {
            continue;
        }
        auto record = std::make_unique<Share::Achievement>();
        record->index = 10000 + i;
        record->type = i % 11;
        record->name = "Achievement";
        record->complete_data = Number(100 * i);
        record->Image = "Icon/Achievement_01.png";
        // std::move is only a cast here; the pointer is emptied by the assignment, after
        // record->index has been read for the key.
        design[record->index] = std::move(record);
    }
    BattleUILayer* layer = battle.scene->uiLayer;
    BattleUILayer::MainMenu* menu = layer != nullptr ? layer->getMainMenu() : nullptr;
    if (menu == nullptr) {
        state.SkipWithError("no battle layer");
        return;
    }
    layer->OpenMenuAchievement();
    auto* quest = dynamic_cast<BattleUILayer::MenuQuest*>(menu->getOpenPage());
    if (quest == nullptr || quest->achieveCells.size() != kAchievements) {
        state.SkipWithError("the quest page is not the one described");
        return;
    }
    eng::Director& director = eng::Director::Instance();
    // The frames right after opening are stepped untimed, so one-off work in them stays out of the
    // figure.
    director.stepFrames(5);
    for (auto _ : state) {
        director.stepFrame();
    }
    state.counters["cells"] = static_cast<double>(quest->achieveCells.size());
}
BENCHMARK(BM_QuestAchievementTab)->Unit(benchmark::kMicrosecond);

void BM_ShopCoinTab(benchmark::State& state) {
    Battle battle("bench_shop_quest_frame");
    GameData* gd = GameData::getInstance();
    BattleUILayer* layer = battle.scene->uiLayer;
    if (layer == nullptr || layer->getMainMenu() == nullptr) {
        state.SkipWithError("no battle layer");
        return;
    }
    gd->resourceData.account->coin = 500;
    layer->OpenMenuShop(BattleUILayer::MenuShop::ManaCoin);
    // What the shop's read brings.
    for (int i = 0; i < kOffers; ++i) {
        // Over the 12 offers the third argument runs 0 to 3 three times, the sixth goes from 0 to
        // 550, and the last is true for i = 0, 3, 6 and 9.
        gd->AddShopListData(5000 + i, 1, i % 4, 0, 1 + i, 50 * i, i % 3 == 0);
    }
    auto* shop = dynamic_cast<BattleUILayer::MenuShop*>(layer->getMainMenu()->getOpenPage());
    eng::Director& director = eng::Director::Instance();
    director.stepFrames(5);
    // The rows are counted after the five frames, since the offers came in when the page was
    // already open.
    if (shop == nullptr || shop->coinRows.size() != kOffers) {
        state.SkipWithError("the shop is not the one described");
        return;
    }
    for (auto _ : state) {
        director.stepFrame();
    }
    state.counters["rows"] = static_cast<double>(shop->coinRows.size());
}
BENCHMARK(BM_ShopCoinTab)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
