// The raid panel of the world map on the sample design and art, with the
// main battle running under it and the scene's requests kept queued:
// - opening it: the raid panel built (the lobby with its 30 ranking rows,
//   three tables of ten, and the party selection with 150 owned heroes) and
//   its first frame; goal under 10 ms;
// - one battle-screen frame with the party selection shown, a full party and
//   a chosen hero; goal under 333 microseconds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_world.h"
#include "battle_ui/raid_lobby.h"
#include "battle_ui/raid_party.h"
#include "bench/bench_battle.h"
#include "core/game_data.h"
#include "engine/director.h"
#include "engine/sprite_frame_cache.h"

namespace {

using World = BattleUILayer::MenuWorldMap;
using Raid = World::BossRaidPanel;

constexpr int kUnits = 5;
constexpr int kOwnedHeroes = 150;
constexpr int kRankRows = 10;
constexpr int kFirstExtraHero = 5000;

// Design heroes up to 150 (copies of the first fighting hero), every one
// owned; the five the shared set-up places stay in the battle.
void OwnManyHeroes(GameData& gd) {
    const Share::Character* model = nullptr;
    for (const auto& entry : gd.shareData.characters) {
        if (entry.second->type == 0) {
            model = entry.second.get();
            break;
        }
    }
    for (int i = 0;
         model != nullptr && static_cast<int>(gd.shareData.characters.size()) < kOwnedHeroes; ++i) {
        auto copy = std::make_unique<Share::Character>();
        copy->index = kFirstExtraHero + i;
        copy->name = model->name;
        copy->class_ = i % 4;
        copy->atk_type = i % 2;
        copy->dps = model->dps;
        copy->dps_grow = model->dps_grow;
        copy->grade = 1 + i % 5;
        copy->FileName = model->FileName;
        copy->Icon = model->Icon;
        copy->StoneImage = model->StoneImage;
        gd.shareData.characters[copy->index] = std::move(copy);
    }
    int n = 0;
    for (const auto& entry : gd.shareData.characters) {
        ++n;
        if (gd.resourceData.characters.count(entry.first) == 0 ||
            gd.resourceData.characters[entry.first]->place != Resource::CHARACTER_PLACE_BATTLE) {
            gd.SetCharacterData(2000 + n, entry.first, 1 + n % 5, Resource::CHARACTER_PLACE_RESERVE,
                                0, 0, 0);
        }
    }
    gd.resourceData.account->nick_name = "Brack";
}

struct RaidBattle : benchbattle::Battle {
    RaidBattle() : Battle("bench_raid_lobby", OwnManyHeroes) {
        GameData* gd = GameData::getInstance();
        for (int place = 1; place <= kRankRows; ++place) {
            gd->SetTodayRanker(place, "Ranker", place, Number(100000 - place));
            gd->SetYesterRanker(place, "Ranker", place, Number(90000 - place));
            gd->SetMedalRanker(place, "Ranker", place, Number(100 - place));
        }
        gd->resourceData.account->stage_lv = 300;
        eng::SpriteFrameCache::Instance().addSpriteFramesWithFile("Image/WorldBoss.plist");
    }
    // The world map page, open on its mode select.
    World* OpenWorld() {
        BattleUILayer* layer = scene->uiLayer;
        if (layer == nullptr || layer->getMainMenu() == nullptr) {
            return nullptr;
        }
        layer->getMainMenu()->OpenImmediately(true);
        layer->getMainMenu()->PopupOpen(BattleUILayer::MainMenu::WorldMap, false);
        eng::Director::Instance().stepFrames(2);
        return dynamic_cast<World*>(layer->getMainMenu()->getOpenPage());
    }
};

void BM_RaidLobbyOpen(benchmark::State& state) {
    RaidBattle battle;
    World* world = battle.OpenWorld();
    if (world == nullptr || world->widget == nullptr) {
        state.SkipWithError("no world map");
        return;
    }
    eng::Node* body = world->widget->getChildByName("Main");
    size_t rows = 0;
    size_t heroes = 0;
    for (auto _ : state) {
        auto* raid = new Raid();
        raid->Init(battle.scene->uiLayer, world);
        if (body != nullptr) {
            body->addChild(raid->widget);
        }
        raid->setEnabled(true);
        raid->Update();
        state.PauseTiming();
        rows = 0;
        for (const auto& rank : raid->mainPanel->ranks) {
            rows += rank.rows.size();
        }
        heroes = raid->selectPanel->buttons.size();
        raid->Clear();
        eng::Director::Instance().stepFrame();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["heroes"] = static_cast<double>(heroes);
}
BENCHMARK(BM_RaidLobbyOpen)->Unit(benchmark::kMillisecond);

void BM_RaidPartySelectionFrame(benchmark::State& state) {
    RaidBattle battle;
    World* world = battle.OpenWorld();
    if (world == nullptr || world->raidPanel == nullptr) {
        state.SkipWithError("no raid panel");
        return;
    }
    world->ChangeMenuState(World::BossRaid);
    Raid* raid = world->raidPanel;
    raid->ChangeState(Raid::PartySelection);
    Raid::WorldBossSelectPanel* select = raid->selectPanel;
    eng::Director& director = eng::Director::Instance();
    director.stepFrames(2);
    for (int n = 0; n < kUnits && n < static_cast<int>(select->buttons.size()); ++n) {
        select->HeroSelect(n);
        select->HeroJoin(n);
    }
    select->HeroSelect(kUnits);
    director.stepFrames(5);
    if (select->buttons.size() != kOwnedHeroes || select->getParty().size() != kUnits) {
        state.SkipWithError("the party selection is not the one described");
        return;
    }
    for (auto _ : state) {
        director.stepFrame();
    }
    state.counters["heroes"] = static_cast<double>(select->buttons.size());
    state.counters["party"] = static_cast<double>(select->getParty().size());
}
BENCHMARK(BM_RaidPartySelectionFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
