#pragma once
// The battle screen the screen benchmarks measure: the sample design and art
// in a fresh writable folder, a returning player at boss stage 5 with five
// heroes placed (every slot open), a boss the party cannot beat, the scene
// run for 30 frames. The scene's requests stay queued (nothing is sent).
// The singletons it made are freed with it.
//
// By default the scene becomes the document's current one after it entered,
// so its layer finds no battle scene on entering: it sends nothing and the
// monster part of its HUD stays idle. `Current::BeforeEnter` gives the
// game's order (the layer holds its scene, sends and updates all of it).
#include <stdlib.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "app/document.h"
#include "app/json_helper.h"
#include "app/network.h"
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

namespace benchbattle {

constexpr int kUnits = 5;
constexpr int kBossStage = 5;

// When the scene is made the document's current one.
enum class Current { AfterEnter, BeforeEnter };

class Battle {
public:
    // `prepare` changes the loaded design and account before the game data
    // is initialised (more records, more money, the document's clock).
    explicit Battle(const char* bench, const std::function<void(GameData&)>& prepare = {},
                    Current current = Current::AfterEnter)
        : bench(bench) {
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
        files.WriteStringToFile(writable + "/ShareData.json",
                                benchfiles::ReadFile(bench, std::string(BW_SOURCE_DIR) +
                                                                "/server/seed/ShareData.json"));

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
        if (prepare) {
            prepare(*gd);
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
        if (current == Current::BeforeEnter) {
            doc->SetScene(scene, SceneType::Battle);
        }
        director.runWithScene(scene);
        if (current == Current::AfterEnter) {
            doc->SetScene(scene, SceneType::Battle);
        }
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
    Battle(const Battle&) = delete;
    Battle& operator=(const Battle&) = delete;

    // Coins in flight and floating damage numbers back to the given counts.
    void Fill(int coins, int damageTexts) {
        BattleMonster* boss = scene->getBattleMonster();
        if (boss == nullptr) {
            return;
        }
        while (static_cast<int>(scene->coins.size()) < coins) {
            boss->BaseMonster::CreateCoin(BattleCoin::Gold, Number(1000), 1);
        }
        int texts = 0;
        for (eng::Node* child : scene->getChildren()) {
            texts += child->getLocalZOrder() == 6 ? 1 : 0;
        }
        for (; texts < damageTexts; ++texts) {
            boss->ShowDamageText(Number(123456), BaseMonster::DamageTextType::Touch);
        }
    }

    const char* bench;
    std::string writable;
    BattleScene* scene = nullptr;
};

}  // namespace benchbattle
