// Feeds arbitrary answer bodies to the user-data and event-data readers and
// links what they read against a small design set: nothing may crash, leak
// or read out of bounds, whatever the server sends.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "core/data_manager.h"
#include "core/game_data.h"
#include "core/report.h"
#include "engine/log.h"

namespace {

template <typename T>
T& Put(RecordMap<T>& table, int key) {
    std::unique_ptr<T>& slot = table[key];
    slot = std::make_unique<T>();
    return *slot;
}

void BuildDesign(GameData& gd) {
    Share::Character& hero = Put(gd.shareData.characters, 1);
    hero.index = 1;
    hero.grade = 1;
    Share::Mastery& mastery = Put(gd.shareData.masteries, 101);
    mastery.index = 101;
    mastery.share_character_index = 1;
    mastery.upgrade_money = Number(10);
    mastery.upgrade_money_ratio = 1.5f;
    Put(gd.shareData.weapons, 1).index = 1;
    Put(gd.shareData.statues, 1).index = 1;
    Put(gd.shareData.dailyQuests, 1).type = 1;
    for (int lv = 1; lv <= 3; ++lv) {
        Share::Stage& stage = Put(gd.shareData.stages, lv);
        stage.lv = lv;
        stage.is_boss = lv == 3;
        stage.drop_money = Number(lv);
    }
    Put(gd.shareData.moneyCaps, 1).money = Number(1000);
    gd.levelData.battle_unlock[0] = BattleUnlock{0, 1, 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        eng::SetLogSink([](const std::string&) {});
        SetReportSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    const std::string body(reinterpret_cast<const char*>(data), size);
    GameData* gd = GameData::getInstance();
    BuildDesign(*gd);
    DataManager* dm = DataManager::getInstance();
    dm->ParseUserData(body);
    dm->ParseEventData(body);
    // The price of a level walks every level below it, so its cost grows with
    // the level by design; levels are held to a size the game reaches.
    if (Resource::Account* account = gd->resourceData.account.get()) {
        account->click_lv = std::min(account->click_lv, 10000);
    }
    for (auto& entry : gd->resourceData.masteries) {
        entry.second->lv = std::min(entry.second->lv, 10000);
    }
    gd->InitData();
    gd->getClickUpgradePrice(10);
    gd->getStamina();
    gd->getLastBossDropMoney();
    gd->CalMoneyFillPrice();
    gd->InitUpdateUserData();
    delete DataManager::dataManager;
    delete GameData::gameData;
    return 0;
}
