// One battle-screen frame with a menu page open: the quest page's
// achievement tab over 200 achievements, and the shop's coin tab over 12
// offers, on the sample design and art with the main battle running under
// them. The scene's requests stay queued (nothing is sent). The budget of
// each frame is 333 microseconds.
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
#include "battle_ui/menu_quest.h"
#include "battle_ui/menu_shop.h"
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
constexpr int kAchievements = 200;
constexpr int kOffers = 12;

std::string ReadFile(const std::string& path) {
    return benchfiles::ReadFile("bench_shop_quest_frame", path);
}

struct Battle {
    Battle() {
        eng::SetLogSink([](const std::string&) {});
        SetReportSink([](const std::string&) {});
        eng::Director& director = eng::Director::Instance();
        director.reset();
        director.setPacing(eng::Director::Pacing::kAsFastAsPossible);
        char folder[] = "/tmp/bench_shopquest_XXXXXX";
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
        gd->InitData();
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

void BM_QuestAchievementTab(benchmark::State& state) {
    Battle battle;
    GameData* gd = GameData::getInstance();
    auto& design = gd->shareData.achievements;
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
    director.stepFrames(5);
    for (auto _ : state) {
        director.stepFrame();
    }
    state.counters["cells"] = static_cast<double>(quest->achieveCells.size());
}
BENCHMARK(BM_QuestAchievementTab)->Unit(benchmark::kMicrosecond);

void BM_ShopCoinTab(benchmark::State& state) {
    Battle battle;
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
        gd->AddShopListData(5000 + i, 1, i % 4, 0, 1 + i, 50 * i, i % 3 == 0);
    }
    auto* shop = dynamic_cast<BattleUILayer::MenuShop*>(layer->getMainMenu()->getOpenPage());
    eng::Director& director = eng::Director::Instance();
    director.stepFrames(5);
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
