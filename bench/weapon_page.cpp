// The weapon page over 60 owned weapons, on the sample design and art with
// the main battle running under it: one frame of the page (its cards, the
// selected weapon's detail and evolution tab), and a filter change that
// rebuilds the 60 cards. The scene's requests stay queued (nothing is sent).
// Goals: a frame under 150 microseconds, a filter change under 5 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/document.h"
#include "app/json_helper.h"
#include "app/network.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_weapon.h"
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

constexpr int kUnits = 5;
constexpr int kBossStage = 5;
constexpr int kOwnedWeapons = 60;

std::string ReadFile(const std::string& path) {
    return benchfiles::ReadFile("bench_weapon_page", path);
}

struct Battle {
    Battle() {
        eng::SetLogSink([](const std::string&) {});
        SetReportSink([](const std::string&) {});
        eng::Director& director = eng::Director::Instance();
        director.reset();
        director.setPacing(eng::Director::Pacing::kAsFastAsPossible);
        char folder[] = "/tmp/bench_weaponpage_XXXXXX";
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
        account.stage_lv = kBossStage;
        account.max_stage_lv = kBossStage;
        account.progress_stage = kBossStage;
        account.click_lv = 1;
        account.money_lv = 1;
        account.rebirth_num = 1;  // every slot open
        int slot = 0;
        for (const auto& entry : gd->shareData.characters) {
            if (entry.second->type != 0 || slot == kUnits) {
                continue;
            }
            ++slot;
            gd->SetCharacterData(1000 + slot, entry.first, 1, Resource::CHARACTER_PLACE_BATTLE,
                                 slot, 0, 0);
        }
        // Design weapons up to 60, each a copy of a sample weapon, all owned.
        auto& weapons = gd->shareData.weapons;
        const int designs = static_cast<int>(weapons.size());
        for (int i = 1; static_cast<int>(weapons.size()) < kOwnedWeapons; ++i) {
            const Share::Weapon& model = *weapons.at(1 + i % designs);
            auto copy = std::make_unique<Share::Weapon>(model);
            copy->index = 100 + i;
            weapons[copy->index] = std::move(copy);
        }
        int id = 2000;
        for (const auto& entry : weapons) {
            gd->SetWeaponData(++id, entry.first, 0, 1 + id % 5);
        }
        gd->InitData();
        for (const auto& entry : gd->resourceData.weaponStones) {
            entry.second->num = entry.first % 37;
        }
        // A boss the party cannot beat while the benchmark runs.
        if (gd->shareData.stages.count(kBossStage) != 0) {
            gd->shareData.stages[kBossStage]->hp = Number(9999999, 10);
        }
        for (const char* sheet :
             {"UI/Brackwater_UI1.plist", "Image/Icons_0.plist", "Image/Characters_Effects0.plist",
              "Image/Characters_Effects1.plist", "Image/Monsters1.plist",
              "Image/Monsters2.plist"}) {
            eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(sheet);
        }
        doc->LoadFontData();
        // The queue keeps what the scene asks for; nothing leaves.
        director.getScheduler().unscheduleUpdate(static_cast<const void*>(Network::getInstance()));

        scene = BattleScene::create();
        director.runWithScene(scene);
        doc->SetScene(scene, SceneType::Battle);
        director.stepFrames(30);  // heroes placed, the boss on the field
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

    std::string writable;
    BattleScene* scene = nullptr;
};

// The weapon page open on the owned weapons, its evolution tab shown.
BattleUILayer::MenuWeapon* OpenWeaponPage(Battle& battle) {
    BattleUILayer* layer = battle.scene->uiLayer;
    BattleUILayer::MainMenu* menu = layer != nullptr ? layer->getMainMenu() : nullptr;
    if (menu == nullptr) {
        return nullptr;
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
    Battle battle;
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
    Battle battle;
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
