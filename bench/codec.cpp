// The server message codec: encoding "Update_User" with every counter to
// report and a mastery upgrade, and applying a 200 KB answer (the size of a
// full user data) to a player with 100 heroes, 300 masteries and 60 weapons.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

#include "app/json_helper.h"
#include "core/game_data.h"
#include "core/report.h"
#include "engine/log.h"

namespace {

// BuildGame and BigAnswer loop over the same counts and build their ids the same way, so the
// answer names records the player already holds: hero 7 is index 5007 and weapon 7 is index 7007
// in both. Change an id formula in one and the other must follow.
constexpr int kHeroes = 100;
constexpr int kMasteriesPerHero = 3;
constexpr int kWeapons = 60;
constexpr int kStages = 100;
constexpr int kPosts = 1100;  // brings the answer to about 200 KB

template <typename T>
T& Put(RecordMap<T>& table, int key) {
    // The reference is taken before the move, since `record` is null afterwards. It stays usable
    // because the move hands over the pointer and leaves the object where it is. A second Put
    // under the same key would replace the first record.
    auto record = std::make_unique<T>();
    T& ref = *record;
    table[key] = std::move(record);
    return ref;
}

void BuildGame(GameData& gd) {
    // The design tables come first, then the level data, then what the player owns. InitData
    // closes the function, because it works on the records filled in before it.
    GameData::ShareData& s = gd.shareData;
    for (int h = 1; h <= kHeroes; ++h) {
        Share::Character& hero = Put(s.characters, h);
        hero.index = h;
        hero.class_ = h % 4;
        hero.dps = Number(10 * h);
        hero.dps_grow = 1.5f;
        hero.atk_type = h % 2;
        hero.grade = 1 + h % 3;
        hero.name = "Hero" + std::to_string(h);
        for (int k = 0; k < kMasteriesPerHero; ++k) {
            // Ten indexes are set aside per hero, so hero 7 gets masteries 70, 71 and 72.
            // kMasteriesPerHero must stay at 10 or below, or the indexes of neighbouring heroes
            // overlap.
            const int index = h * 10 + k;
            Share::Mastery& m = Put(s.masteries, index);
            m.index = index;
            // The first mastery has type 0 and the others spread over 26 types: hero 7 gets types
            // 0, 8 and 9.
            m.type = k == 0 ? 0 : (h + k) % 26;
            m.data = 5 + k;
            m.share_character_index = h;
            // The order runs against the index (3, 2, 1 for k = 0, 1, 2), so the two sequences
            // never agree for a whole hero.
            m.order = kMasteriesPerHero - k;
            m.upgrade_money = Number(10);
            m.upgrade_money_ratio = 1.07f;
            m.max_lv = 1000;
        }
    }
    for (int w = 1; w <= kWeapons; ++w) {
        Share::Weapon& weapon = Put(s.weapons, w);
        weapon.index = w;
        weapon.name = "Weapon" + std::to_string(w);
        weapon.grade = 1;
    }
    // One monster record serves all the stages. Each stage stores its address, so the record has
    // to stay in the table as long as the stages use it.
    Share::Monster& monster = Put(s.monsters, 1);
    monster.index = 1;
    for (int lv = 1; lv <= kStages; ++lv) {
        Share::Stage& stage = Put(s.stages, lv);
        stage.lv = lv;
        stage.hp = Number(lv * 100);
        stage.monsterList.push_back(&monster);
    }
    for (int i = 1; i <= kStages / 10; ++i) {
        Put(s.stagePacks, i).index = i;
    }
    for (int type = 1; type <= 10; ++type) {
        Share::Daily_Quest& quest = Put(s.dailyQuests, type);
        quest.type = type;
        quest.complete_data = 100;
    }
    LevelData& l = gd.levelData;
    l.click_damage = 1;
    l.stage_clear_num = 10;
    for (int slot = 0; slot < 5; ++slot) {
        l.battle_unlock[slot] = BattleUnlock{slot, slot * 10, 0};
    }

    gd.SetUserUUID(100001);
    Resource::Account& account = *gd.resourceData.account;
    account.click_lv = 300;
    account.stage_lv = kStages;
    account.progress_stage = kStages;
    for (int h = 1; h <= kHeroes; ++h) {
        // Owned records are keyed by the design index, while their own `index` field holds a
        // separate number: the hero under key 7 has index 5007. Masteries and weapons below follow
        // the same pattern with 60000 and 7000.
        Resource::Character& hero = Put(gd.resourceData.characters, h);
        hero.index = 5000 + h;
        hero.share_character_index = h;
        hero.grade = 1 + h % 5;
        // Heroes 1 to 5 stand in battle at positions 1 to 5, and the other 95 wait in reserve at
        // position 0. BigAnswer writes the same split as place 1 and 0.
        hero.place = h <= 5 ? Resource::CHARACTER_PLACE_BATTLE : Resource::CHARACTER_PLACE_RESERVE;
        hero.pos = h <= 5 ? h : 0;
        for (int k = 0; k < kMasteriesPerHero; ++k) {
            const int index = h * 10 + k;
            Resource::Mastery& m = Put(gd.resourceData.masteries, index);
            m.index = 60000 + index;
            m.share_mastery_index = index;
            // The three masteries of a hero get levels 300, 200 and 100.
            m.lv = 300 - 100 * k;
        }
    }
    for (int w = 1; w <= kWeapons; ++w) {
        Resource::Weapon& weapon = Put(gd.resourceData.weapons, w);
        weapon.index = 7000 + w;
        weapon.share_weapon_index = w;
        weapon.grade = 1 + w % 5;
        // Weapon w goes to the hero with design index w, so heroes 1 to 60 carry one and 61 to 100
        // do not.
        weapon.equip_character = w;
        weapon.owned = true;
    }
    for (int type = 1; type <= 10; ++type) {
        Resource::Daily_Quest& quest = Put(gd.resourceData.dailyQuests, type);
        quest.type = type;
    }
    gd.InitData();
}

// A "Post_Reward" answer that carries every list a mail can change: all the
// heroes, weapons and stones, and the mailbox.
std::string BigAnswer() {
    // The text is put together by hand, so the brackets opened in one literal are closed in a
    // later one. Record indexes are written as strings and the design indexes as plain numbers.
    std::string a = R"({"result":0,"cash":1200,"daily_get_cash":100,"stone":40,"ticket":6,)"
                    R"("stamina":90,"coin":3000,"character":[)";
    for (int h = 1; h <= kHeroes; ++h) {
        // The comma goes before each element except the first, which keeps the array valid JSON
        // without a trailing comma.
        a += (h > 1 ? "," : "");
        a += R"({"index":")" + std::to_string(5000 + h) + R"(","share:character:index":)" +
             std::to_string(h) + R"(,"grade":)" + std::to_string(1 + h % 5) + R"(,"place":)" +
             (h <= 5 ? "1" : "0") + R"(,"pos":)" + std::to_string(h <= 5 ? h : 0) +
             R"(,"skill_end_time":1772395200,"wakeup":1})";
    }
    a += R"(],"character_stone":[)";
    for (int h = 1; h <= kHeroes; ++h) {
        a += (h > 1 ? "," : "");
        a += R"({"share:character:index":)" + std::to_string(h) + R"(,"num":)" +
             std::to_string(h * 3) + "}";
    }
    a += R"(],"weapon":[)";
    for (int w = 1; w <= kWeapons; ++w) {
        a += (w > 1 ? "," : "");
        a += R"({"index":")" + std::to_string(7000 + w) + R"(","share:weapon:index":)" +
             std::to_string(w) + R"(,"equip_character":)" + std::to_string(w) + R"(,"grade":)" +
             std::to_string(1 + w % 5) + "}";
    }
    a += R"(],"weapon_stone":[)";
    for (int w = 1; w <= kWeapons; ++w) {
        a += (w > 1 ? "," : "");
        a += R"({"share:weapon:index":)" + std::to_string(w) + R"(,"num":)" + std::to_string(w) +
             "}";
    }
    a += R"(],"post":[)";
    for (int p = 1; p <= kPosts; ++p) {
        a += (p > 1 ? "," : "");
        // The post indexes start at 900000000001, beyond 32 bits, hence the LL suffix.
        a += R"({"index":")" + std::to_string(900000000000LL + p) +
             R"(","reward_explain":"Daily login reward for day )" + std::to_string(p) +
             R"(","reward_type":)" + std::to_string(p % 9) + R"(,"sender":"Operations","data":)" +
             std::to_string(p % 100) + R"(,"register_date":1772395200,"number":)" +
             std::to_string(p * 10) + "}";
    }
    a += "]}";
    return a;
}

class Quiet {
public:
    // SetLogSink hands back the sink it replaces, and the destructor puts that one back. The
    // report sink is set to null and stays so. Declared first in a benchmark, this object is
    // destroyed last, so the log is still quiet while the singletons are deleted.
    Quiet() : sink_(eng::SetLogSink([](const std::string&) {})) { SetReportSink(nullptr); }
    ~Quiet() { eng::SetLogSink(sink_); }

private:
    eng::LogSink sink_;
};

void BM_EncodeUpdateUser(benchmark::State& state) {
    Quiet quiet;
    GameData* gd = GameData::getInstance();
    BuildGame(*gd);
    JSONHelper* codec = JSONHelper::getInstance();
    HttpRequestData request;
    request.action = ServerAction::Update_User;
    for (auto _ : state) {
        // The counters are set again in each pass, inside the timed part, so each Encode starts
        // from the same values whatever the one before did to them.
        UpdateUserData& c = gd->updateUserData;
        c.clickCount = 1234;
        c.killCount = 56;
        c.bossKillCount = 2;
        c.boxOpenCount = 1;
        c.pendingMoney = Number(1234567, 12);
        c.bestClickSec = 14;
        c.criticalClickCount = 87;
        c.bestCriticalSec = 3;
        c.bestMoney = Number(7654321, 12);
        c.goblinCount = 1;
        c.fairyCount = 1;
        codec->Encode(request);
        benchmark::DoNotOptimize(request.body.data());
    }
    state.counters["bytes"] = static_cast<double>(request.body.size());
    // The library may call this function several times while it settles the iteration count. Each
    // call builds its own game data and codec, so both are deleted at the end.
    delete JSONHelper::helper;
    delete GameData::gameData;
}
BENCHMARK(BM_EncodeUpdateUser);

void BM_EncodeMasteryUpgrade(benchmark::State& state) {
    Quiet quiet;
    GameData* gd = GameData::getInstance();
    BuildGame(*gd);
    JSONHelper* codec = JSONHelper::getInstance();
    HttpRequestData request;
    request.action = ServerAction::Upgrade_Mastery_Lv;
    request.payload = std::make_unique<HttpPayload>();
    // The payload is built once and serves all passes; only the pending money is set again before
    // each Encode.
    request.payload->ints = {120, 10, 4567890, 9};
    for (auto _ : state) {
        gd->updateUserData.pendingMoney = Number(98765, 8);
        codec->Encode(request);
        benchmark::DoNotOptimize(request.body.data());
    }
    state.counters["bytes"] = static_cast<double>(request.body.size());
    delete JSONHelper::helper;
    delete GameData::gameData;
}
BENCHMARK(BM_EncodeMasteryUpgrade);

// Parse into the codec's document, as the request queue does, then decode.
void BM_DecodeLargeAnswer(benchmark::State& state) {
    Quiet quiet;
    GameData* gd = GameData::getInstance();
    BuildGame(*gd);
    JSONHelper* codec = JSONHelper::getInstance();
    const std::string answer = BigAnswer();
    HttpResultData result;
    result.action = ServerAction::Post_Reward;
    for (auto _ : state) {
        // Parsing is part of the measured time. Both decode calls below take their input from this
        // document, not from `result`, so the parse has to come first.
        codec->document.Parse(answer.c_str(), answer.size());
        result.resultCode = codec->DecodeResultCode();
        codec->Decode(result);
        benchmark::DoNotOptimize(gd->resourceData.posts.size());
        state.PauseTiming();
        // The mailbox is emptied off the clock, so each pass adds the 1,100 posts to an empty one.
        // Heroes and weapons are not rebuilt: later passes apply the same answer to them again.
        gd->ClearPostData();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(answer.size());
    delete JSONHelper::helper;
    delete GameData::gameData;
}
BENCHMARK(BM_DecodeLargeAnswer)->Unit(benchmark::kMicrosecond);

}  // namespace
