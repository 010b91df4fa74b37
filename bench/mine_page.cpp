// The mine page on the sample design and art with the main battle running
// under it: the catch-up of 10 open mines whose crews cleared 100 levels each
// from level 500 while the page was shut (budget 5 ms), and one battle-screen
// frame with the page open on 10 crewed mines digging (budget 333
// microseconds). The scene's requests stay queued (nothing is sent).
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

#include "app/document.h"
#include "app/network.h"
#include "app/server_action.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_mine.h"
#include "bench/bench_battle.h"
#include "core/game_data.h"
#include "engine/director.h"

namespace {

using benchbattle::Battle;

constexpr int kMines = 10;
constexpr int kFromLevel = 500;
constexpr int kLevelsAway = 100;
constexpr int kCrewSeats = 5;
constexpr int kNow = 1700000000;

// A fixed clock, ten design mines (the sample's four and six more like its
// first), and the heroes the shared set-up left out of the battle as their
// crews.
void CrewMines(GameData& gd) {
    Document::getInstance()->SetClock([] { return static_cast<std::time_t>(kNow); });
    const Share::Mine first = *gd.shareData.mines.begin()->second;
    for (int mine = 1; mine <= kMines; ++mine) {
        if (gd.shareData.mines.count(mine) == 0) {
            auto record = std::make_unique<Share::Mine>(first);
            record->index = mine;
            record->type = mine % 2;
            gd.shareData.mines[mine] = std::move(record);
        }
    }
    int crewed = 0;
    for (const auto& entry : gd.shareData.characters) {
        const Resource::Character* held = gd.getRCharacterData(entry.first);
        if (held != nullptr && held->place == Resource::CHARACTER_PLACE_BATTLE) {
            continue;
        }
        const int mine = crewed % kMines + 1;
        const int seat = crewed / kMines + 1;
        if (seat > kCrewSeats) {
            break;
        }
        ++crewed;
        gd.SetCharacterData(2000 + crewed, entry.first, 1, Resource::CHARACTER_PLACE_MINE,
                            mine * 10 + seat, 0, 0);
    }
}

// The battle with the mines' crews; its layer sends, so the scene is the
// current one before it enters.
struct MineBattle : Battle {
    MineBattle() : Battle("bench_mine_page", CrewMines, benchbattle::Current::BeforeEnter) {}

    // Every design mine open at the level with the rock full, its crew's DPS,
    // last stored `away` seconds ago, as the mine answer leaves them.
    static void StoreMines(int level, int away) {
        GameData* gd = GameData::getInstance();
        gd->ClearMineData();
        for (int mine = 1; mine <= kMines; ++mine) {
            const Share::Mine& design = *gd->shareData.mines.at(mine);
            const Number full = MineFullHP(design, level, 1.0f);
            gd->SetMineData(3000 + mine, mine, level, kNow - away, 0, Number(0), full);
        }
        gd->ResetParty();
        for (int mine = 1; mine <= kMines; ++mine) {
            Resource::Mine* record = gd->getRMineData(mine);
            record->dps = gd->CalStat(record->crew, false).totalDps;
        }
        gd->SetCurrentTime(kNow);
        gd->DependMineData();
    }
};

// The seconds a crew takes for the rock it works on and the next `levels`
// - 1 ones, each with the next rock's appearance, and one second more.
float AwayFor(const Resource::Mine& mine, int levels, float interval) {
    float total = mine.hp.CalFloatShare(mine.dps) + interval;
    for (int i = 1; i < levels; ++i) {
        total += MineFullHP(*mine.share, mine.lv + i, 1.0f).CalFloatShare(mine.dps) + interval;
    }
    return total + 1.0f;
}

void BM_MineCatchUp(benchmark::State& state) {
    MineBattle battle;
    BattleUILayer* layer = battle.scene->uiLayer;
    if (layer == nullptr) {
        state.SkipWithError("no battle layer");
        return;
    }
    GameData* gd = GameData::getInstance();
    const float interval =
        static_cast<float>(Document::getInstance()->getDataDoubleValue(0, "Mine_Spawn_Interval"));
    MineBattle::StoreMines(kFromLevel, 0);
    // Crews that take 30 s for the rock of level 600, and were away as long
    // as their 100 levels took.
    for (int mine = 1; mine <= kMines; ++mine) {
        Resource::Mine* record = gd->getRMineData(mine);
        record->dps = MineFullHP(*record->share, kFromLevel + kLevelsAway, 1.0f) / 30.0f;
    }
    std::vector<int> away(kMines + 1, 0);
    for (int mine = 1; mine <= kMines; ++mine) {
        away[mine] = static_cast<int>(AwayFor(*gd->getRMineData(mine), kLevelsAway, interval));
    }
    auto* page = new BattleUILayer::MenuMine();
    page->owner = layer;
    int cleared = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int mine = 1; mine <= kMines; ++mine) {
            Resource::Mine* record = gd->getRMineData(mine);
            record->lv = kFromLevel;
            record->reward_data = 0;
            record->hp = MineFullHP(*record->share, kFromLevel, 1.0f);
            record->update_time = kNow - away[mine];
        }
        Network::getInstance()->ClearQueue();
        state.ResumeTiming();
        page->CatchUp();
        benchmark::DoNotOptimize(gd->getRMineData(kMines)->lv);
    }
    for (int mine = 1; mine <= kMines; ++mine) {
        cleared += gd->getRMineData(mine)->lv - kFromLevel;
    }
    if (cleared != kMines * kLevelsAway) {
        state.SkipWithError("the mines did not clear their levels");
    }
    state.counters["levels"] = static_cast<double>(cleared);
    Network::getInstance()->ClearQueue();
    page->release();
}
BENCHMARK(BM_MineCatchUp)->Unit(benchmark::kMicrosecond);

void BM_MinePageFrame(benchmark::State& state) {
    MineBattle battle;
    BattleUILayer* layer = battle.scene->uiLayer;
    BattleUILayer::MainMenu* menu = layer != nullptr ? layer->getMainMenu() : nullptr;
    if (menu == nullptr) {
        state.SkipWithError("no battle layer");
        return;
    }
    eng::Director& director = eng::Director::Instance();
    layer->ServerWait(false, -1, nullptr, 2);  // whatever the battle's start still awaits
    menu->OpenImmediately(true);
    menu->PopupOpen(BattleUILayer::MainMenu::Mine, false);
    // The mine answer.
    MineBattle::StoreMines(kFromLevel, 60);
    layer->ServerWait(false, ServerAction::Get_MineData, nullptr, 2);
    auto* page = dynamic_cast<BattleUILayer::MenuMine*>(menu->getOpenPage());
    director.stepFrames(5);
    int crewed = 0;
    if (page != nullptr) {
        for (BattleUILayer::MenuMine::MineList* row : page->rows) {
            crewed += row->mine != nullptr && !row->mine->crew.empty() ? 1 : 0;
        }
    }
    if (page == nullptr || crewed != kMines) {
        state.SkipWithError("the mine page is not the one described");
        return;
    }
    for (auto _ : state) {
        director.stepFrame();
    }
    Network::getInstance()->ClearQueue();
    state.counters["rows"] = static_cast<double>(crewed);
}
BENCHMARK(BM_MinePageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
