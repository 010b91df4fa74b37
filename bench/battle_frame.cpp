// One frame of the main battle at its busiest: five placed heroes attacking
// a boss, 20 coins in flight and 10 floating damage numbers, on the sample
// design and art; and the same frame with the whole HUD at work. The scene's requests stay queued
// (nothing is sent). The budget of this heavy frame is 333 microseconds, a tenth of what a frame of
// 1/30 s may take on a phone.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "app/document.h"
#include "app/json_helper.h"
#include "app/network.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hud_money_touch.h"
#include "battle_ui/hud_monster_skill.h"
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

std::string ReadFile(const std::string& path) {
    std::string out;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "bench_battle_frame: cannot read %s\n", path.c_str());
        std::abort();
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        out.append(buffer, n);
    }
    std::fclose(file);
    return out;
}

struct Battle {
    Battle() {
        eng::SetLogSink([](const std::string&) {});
        SetReportSink([](const std::string&) {});
        eng::Director& director = eng::Director::Instance();
        director.reset();
        director.setPacing(eng::Director::Pacing::kAsFastAsPossible);
        char folder[] = "/tmp/bench_battle_XXXXXX";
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

void BM_BattleFrame(benchmark::State& state) {
    Battle battle;
    eng::Director& director = eng::Director::Instance();
    if (battle.scene == nullptr || battle.scene->characters.size() != kUnits ||
        battle.scene->getBattleMonster() == nullptr || !battle.scene->isBossStage) {
        state.SkipWithError("the battle is not the one described");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        battle.Fill();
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
    Battle battle;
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
        battle.Fill();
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
