// Feeds arbitrary answers of every action to the request queue's answer
// handling (parse, result code, run condition, the action's decoder) on a
// loaded player: nothing may crash, leak or read out of bounds, whatever the
// server sends.
//
// Input: byte 0 is the action number (any value, so unnamed and unused
// numbers come too), bit 0 of byte 1 says whether a newer request of the
// same action is still queued, the rest is the answer body.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "app/document.h"
#include "app/json_helper.h"
#include "app/network.h"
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
    for (int index = 1; index <= 2; ++index) {
        Share::Character& hero = Put(gd.shareData.characters, index);
        hero.index = index;
        hero.grade = 1;
        Share::Weapon& weapon = Put(gd.shareData.weapons, index);
        weapon.index = index;
        Put(gd.shareData.statues, index).index = index;
        Share::Mine& mine = Put(gd.shareData.mines, index);
        mine.index = index;
    }
    Share::Mastery& mastery = Put(gd.shareData.masteries, 101);
    mastery.index = 101;
    mastery.share_character_index = 1;
    mastery.upgrade_money = Number(10);
    mastery.upgrade_money_ratio = 1.5f;
    for (int type = 1; type <= 10; ++type) {
        Put(gd.shareData.dailyQuests, type).type = type;
    }
    for (int lv = 1; lv <= 3; ++lv) {
        Share::Stage& stage = Put(gd.shareData.stages, lv);
        stage.lv = lv;
        stage.is_boss = lv == 3;
        stage.drop_money = Number(lv);
    }
    Put(gd.shareData.moneyCaps, 1).money = Number(1000);
    gd.levelData.battle_unlock[0] = BattleUnlock{0, 1, 0};
}

// A player with a hero in battle, a weapon, a mastery, a statue and the
// daily quests, as the user data brings them.
const char* kUserData =
    "{\"nick_name\":\"F\",\"tutorial_progress\":100,\"click\":\"10\",\"money:n\":500,"
    "\"money:u\":0,\"progress_stage\":1,\"stage_lv\":3,\"money_lv\":1,\"click_lv\":1,"
    "\"character\":[{\"index\":\"11\",\"share:character:index\":1,\"grade\":1,\"place\":1,"
    "\"pos\":1,\"skill_end_time\":0,\"wakeup\":0}],"
    "\"weapon\":[{\"index\":\"21\",\"share:weapon:index\":1,\"equip_character\":1,\"grade\":1}],"
    "\"mastery\":[{\"index\":\"31\",\"share:mastery:index\":101,\"lv\":2}],"
    "\"statue\":[{\"index\":\"41\",\"share:statue:index\":1,\"lv\":1}],"
    "\"daily_quest\":[{\"type\":1,\"data\":0,\"is_reward\":false},"
    "{\"type\":2,\"data\":0,\"is_reward\":false}]}";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Network* queue = [] {
        eng::SetLogSink([](const std::string&) {});
        SetReportSink([](const std::string&) {});
        Document::getInstance();
        return Network::getInstance();
    }();
    if (size < 2) {
        return 0;
    }
    GameData* gd = GameData::getInstance();
    BuildDesign(*gd);
    DataManager::getInstance()->ParseUserData(kUserData);
    gd->InitData();

    HttpResultData result;
    result.action = data[0];
    result.responseCode = 200;
    result.isDuplicateQueued = (data[1] & 1) != 0;
    result.body.assign(reinterpret_cast<const char*>(data + 2), size - 2);
    queue->Decoding(result);
    if (result.resultCode == ResultCode::NotJson) {
        // Nothing of an answer that is not JSON reaches the state.
        const Resource::Account* account = gd->resourceData.account.get();
        if (account == nullptr || account->stage_lv != 3) {
            __builtin_trap();
        }
    }

    // The state the answer left must still be usable by the rules.
    if (Resource::Account* account = gd->resourceData.account.get()) {
        account->click_lv = std::min(account->click_lv, 10000);
    }
    for (auto& entry : gd->resourceData.masteries) {
        entry.second->lv = std::min(entry.second->lv, 10000);
    }
    gd->CalStat();
    gd->getClickUpgradePrice(10);
    gd->getMoney();
    gd->InitUpdateUserData();
    delete DataManager::dataManager;
    delete GameData::gameData;
    delete JSONHelper::helper;
    return 0;
}
