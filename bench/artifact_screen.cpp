// One frame of the battle screen with its whole HUD while the artifact popup
// is open over 60 owned artifacts (the sample design's statues copied to 60
// kinds), on the sample design and art. The scene's requests stay queued.
// Budget: 333 microseconds, a tenth of a 1/30 s frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/document.h"
#include "app/json_helper.h"
#include "app/network.h"
#include "battle_ui/artifact_popups.h"
#include "battle_ui/battle_ui_layer.h"
#include "bench/bench_files.h"
#include "core/data_manager.h"
#include "core/game_data.h"
#include "core/report.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/scheduler.h"
#include "engine/sprite_frame_cache.h"
#include "play/battle_coin.h"
#include "play/battle_monster.h"
#include "play/battle_scene.h"

namespace {

constexpr int kUnits = 5;
constexpr int kCoins = 20;
constexpr int kDamageTexts = 10;
constexpr int kBossStage = 5;
constexpr int kArtifacts = 60;

std::string ReadFile(const std::string& path) {
    return benchfiles::ReadFile("bench_artifact_screen", path);
}

struct Battle {
    Battle() {
        eng::SetLogSink([](const std::string&) {});
        SetReportSink([](const std::string&) {});
        eng::Director& director = eng::Director::Instance();
        director.reset();
        director.setPacing(eng::Director::Pacing::kAsFastAsPossible);
        char folder[] = "/tmp/bench_artifacts_XXXXXX";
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
        // 60 kinds, every one owned
        const int designs = static_cast<int>(gd->shareData.statues.size());
        for (int i = designs + 1; i <= kArtifacts && designs > 0; ++i) {
            auto copy =
                std::make_unique<Share::Statue>(*gd->shareData.statues.at((i - 1) % designs + 1));
            copy->index = i;
            gd->shareData.statues[i] = std::move(copy);
        }
        for (int i = 1; i <= kArtifacts; ++i) {
            auto statue = std::make_unique<Resource::Statue>();
            statue->index = 5000 + i;
            statue->share_statue_index = i;
            statue->lv = 1 + i % 7;
            statue->owned = true;
            gd->resourceData.statues[i] = std::move(statue);
        }
        account.rebirth_stone = 100000;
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
        if (scene->uiLayer != nullptr) {
            scene->uiLayer->CreatePopupActifact();
        }
        director.stepFrames(30);  // the popup open, its rows built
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

    // Coins and damage numbers back to the counts of the heavy frame.
    void Fill() {
        BattleMonster* boss = scene->getBattleMonster();
        if (boss == nullptr) {
            return;
        }
        while (static_cast<int>(scene->coins.size()) < kCoins) {
            boss->BaseMonster::CreateCoin(BattleCoin::Gold, Number(1000), 1);
        }
        int texts = 0;
        for (eng::Node* child : scene->getChildren()) {
            texts += child->getLocalZOrder() == 6 ? 1 : 0;
        }
        for (; texts < kDamageTexts; ++texts) {
            boss->ShowDamageText(Number(123456), BaseMonster::DamageTextType::Touch);
        }
    }

    std::string writable;
    BattleScene* scene = nullptr;
};

void BM_BattleFrameWithArtifacts(benchmark::State& state) {
    Battle battle;
    eng::Director& director = eng::Director::Instance();
    BattleUILayer* layer = battle.scene != nullptr ? battle.scene->uiLayer : nullptr;
    auto* popup = layer != nullptr ? dynamic_cast<BattleUILayer::PopupActifact*>(
                                         layer->getRegistryPopup(PopupType::Actifact))
                                   : nullptr;
    if (popup == nullptr || popup->rows.size() != static_cast<size_t>(kArtifacts)) {
        state.SkipWithError("the artifact popup is not the one described");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        battle.Fill();
        state.ResumeTiming();
        director.stepFrame();
    }
    state.counters["artifacts"] = static_cast<double>(popup->rows.size());
}
BENCHMARK(BM_BattleFrameWithArtifacts)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
