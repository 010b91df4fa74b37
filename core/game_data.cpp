/*
 * Owns the design tables (shareData) and the player's records (resourceData) and links them by
 * pointer. Loaded records refer to each other by index; InitData has DependShareData resolve the
 * design side first, then DependResourceData drops, fills in and links the player side, and the
 * Reset methods build the owned lists before the calculations run. Setters for server answers then
 * change single records. The links and lists are borrowed pointers into the two sets of tables, so
 * the Release methods clear the holders before the tables they point into.
 */
#include "core/game_data.h"

#include <algorithm>

#include "core/report.h"
#include "engine/log.h"

namespace {

// Gives null for an absent key. The pointer is borrowed and stays valid until the record is erased
// or replaced. A const table still yields a mutable record, since constness does not pass through
// unique_ptr; the const player lookups rely on this.
template <typename T>
T* Find(const RecordMap<T>& table, int key) {
    auto it = table.find(key);
    return it == table.end() ? nullptr : it->second.get();
}

// Drops every player record whose design entry is missing: no rule can use a
// hero, weapon or statue without its design values.
template <typename T, typename HasDesign>
void DropUnknown(RecordMap<T>& table, const char* what, HasDesign hasDesign) {
    // There is no increment in the loop header: erase returns the next position, and only a kept
    // record steps forward.
    for (auto it = table.begin(); it != table.end();) {
        // An empty slot goes without a report, and has to be caught before hasDesign dereferences
        // it.
        if (it->second == nullptr) {
            it = table.erase(it);
        } else if (!hasDesign(*it->second)) {
            ReportError("ERROR -- %s(%d) names no design record, skipped", what, it->first);
            it = table.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

GameData* GameData::gameData = nullptr;

// Creates the object on the first call. The destructor resets the pointer, so a call after
// deletion builds a new, empty object.
GameData* GameData::getInstance() {
    if (gameData == nullptr) {
        gameData = new GameData();
    }
    return gameData;
}

GameData::GameData() {
    // ClearUINew and ClearUIAlarm change only types that are already in the maps, so the known
    // types are entered here, switched off.
    for (int type : {UI_NEW_CHARACTER, UI_NEW_WEAPON, UI_NEW_STATUE}) {
        newMarks[type] = false;
    }
    for (int type : {UI_ALARM_CHARACTER_EVOL, UI_ALARM_WEAPON_EVOL, UI_ALARM_DAILY_QUEST,
                     UI_ALARM_FAIRY_SHOP, UI_ALARM_POST, UI_ALARM_ACHIEVEMENT,
                     UI_ALARM_WORLDBOSS_ACHIEVE, UI_ALARM_WORLDBOSS_REWARD}) {
        alarms[type] = false;
    }
}

GameData::~GameData() {
    ReleaseAll();
    // Deleting some other instance must not detach the shared one.
    if (gameData == this) {
        gameData = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Design lookups

const Share::Character* GameData::getCharacterData(int index) const {
    return Find(shareData.characters, index);
}
const Share::Mastery* GameData::getMasteryData(int index) const {
    return Find(shareData.masteries, index);
}
const Share::Weapon* GameData::getWeaponData(int index) const {
    return Find(shareData.weapons, index);
}
const Share::ActiveSkill* GameData::getActiveSkillData(int index) const {
    return Find(shareData.activeSkills, index);
}
const Share::Passive* GameData::getPassiveData(int index) const {
    return Find(shareData.passives, index);
}
const Share::Monster* GameData::getMonsterData(int index) const {
    return Find(shareData.monsters, index);
}
const Share::HelpMonster* GameData::getHelpMonsterData(int index) const {
    return Find(shareData.helpMonsters, index);
}
const Share::Stage* GameData::getStageData(int lv) const {
    return Find(shareData.stages, lv);
}
const Share::AnimationObject* GameData::getAnimationObjData(int index) const {
    return Find(shareData.animationObjects, index);
}
const Share::Sound* GameData::getSoundData(int index) const {
    return Find(shareData.sounds, index);
}
const Share::BackgroundData* GameData::getBackgroundData(int index) const {
    return Find(shareData.backgrounds, index);
}
const Share::StagePack* GameData::getStagePackData(int index) const {
    return Find(shareData.stagePacks, index);
}
const Share::WorldArea* GameData::getWorldAreaData(int area) const {
    return Find(shareData.worldAreas, area);
}
const Share::WorldStage* GameData::getWorldStageData(int key) const {
    return Find(shareData.worldStages, key);
}
// Packs both numbers into one key: area 3, stage 2 is 32. Keys stay distinct only while stage is 0
// to 9, because area 1 with stage 12 would also give 22, the key of area 2, stage 2.
// SetWorldStageData and getRWorldStageData build their keys the same way, so the three have to
// change together.
const Share::WorldStage* GameData::getWorldStageData(int area, int stage) const {
    return getWorldStageData(area * 10 + stage);
}
const Share::WorldMonster* GameData::getWorldMonsterData(int index) const {
    return Find(shareData.worldMonsters, index);
}
const Share::WorldStageClear* GameData::getWorldStageClearData(int index) const {
    return Find(shareData.worldStageClears, index);
}
const Share::Mine* GameData::getMineData(int index) const {
    return Find(shareData.mines, index);
}
const Share::WorldReward* GameData::getWorldRewardData(int area) const {
    return Find(shareData.worldRewards, area);
}
const Share::Statue* GameData::getStatueData(int index) const {
    return Find(shareData.statues, index);
}
const Share::Daily_Quest* GameData::getDailyQuestData(int type) const {
    return Find(shareData.dailyQuests, type);
}
const Share::WorldBossReward* GameData::getWorldbossRewardData(int rankingGrade) const {
    return Find(shareData.worldbossRewards, rankingGrade);
}
const Share::WorldBossMasteryGrade* GameData::getWorldbossMasteryGradeData(int type) const {
    return Find(shareData.worldbossMasteryGrades, type);
}
const Share::WorldBossBoss* GameData::getWorldbossBossData(int index) const {
    return Find(shareData.worldbossBosses, index);
}

// This is the number of stage records, which equals the highest level only when the levels run
// from 1 without gaps.
int GameData::getBattleMaxLevel() const {
    return static_cast<int>(shareData.stages.size());
}

int GameData::getWorldMaxArea() const {
    return static_cast<int>(shareData.worldAreas.size());
}

// ---------------------------------------------------------------------------
// Player lookups

Resource::CharacterStone* GameData::getRCharacterStoneData(int index) const {
    return Find(resourceData.characterStones, index);
}
Resource::Character* GameData::getRCharacterData(int index) const {
    return Find(resourceData.characters, index);
}
Resource::Mastery* GameData::getRMasteryData(int index) const {
    return Find(resourceData.masteries, index);
}
Resource::WeaponStone* GameData::getRWeaponStoneData(int index) const {
    return Find(resourceData.weaponStones, index);
}
Resource::Weapon* GameData::getRWeaponData(int index) const {
    return Find(resourceData.weapons, index);
}
Resource::Statue* GameData::getRStatueData(int index) const {
    return Find(resourceData.statues, index);
}
Resource::Achevement* GameData::getRAchievementData(int index) const {
    return Find(resourceData.achievements, index);
}
Resource::Achevement* GameData::getRAchievementWBData(int index) const {
    return Find(resourceData.worldbossAchievements, index);
}
Resource::Mine* GameData::getRMineData(int index) const {
    return Find(resourceData.mines, index);
}
Resource::WorldStage* GameData::getRWorldStageData(int area, int stage) const {
    return Find(resourceData.worldStages, area * 10 + stage);
}
Resource::WorldReward* GameData::getRWorldRewardData(int area) const {
    return Find(resourceData.worldRewards, area);
}
Resource::Daily_Quest* GameData::getRDailyQuestData(int type) const {
    return Find(resourceData.dailyQuests, type);
}

// Reads the borrowed pointers in battleParty, which is emptied whenever the player records are
// released; an empty slot number gives null.
Resource::Character* GameData::getRCharacterDataWSlot(int slot) const {
    auto it = battleParty.find(slot);
    return it == battleParty.end() ? nullptr : it->second;
}

// Returns a reference to the live list, which DependResourceData empties and refills, so callers
// should not hold iterators across a relink. For other types the static empty list gives the
// reference something that outlives the call.
const std::vector<Resource::Character*>& GameData::getRCharacters(int type) const {
    static const std::vector<Resource::Character*> kNone;
    if (type == 0) {
        return resourceData.heroesType0;
    }
    if (type == 1) {
        return resourceData.heroesType1;
    }
    return kNone;
}

// ---------------------------------------------------------------------------
// Account

void GameData::SetUserUUID(long long uuid) {
    // Unlike the setters below, this one creates the account, so it can run before any other
    // account data has arrived. getUserUUID answers 0 as long as there is none.
    if (resourceData.account == nullptr) {
        resourceData.account = std::make_unique<Resource::Account>();
    }
    resourceData.account->uuid = uuid;
}

long long GameData::getUserUUID() const {
    return resourceData.account ? resourceData.account->uuid : 0;
}

// The one-field account setters: without an account (an answer that arrives
// after ReleaseAll) there is nothing to update.
#define BW_ACCOUNT_SETTER(name, type, field)     \
    void GameData::name(type value) {            \
        if (resourceData.account) {              \
            resourceData.account->field = value; \
        }                                        \
    }

// Each line expands to one method that stores the value as given. No range check and no
// recalculation of stats, lists or alarms follows, so a caller that needs those has to start them
// itself.
BW_ACCOUNT_SETTER(SetMoneyLvData, int, money_lv)
BW_ACCOUNT_SETTER(SetStageLvData, int, stage_lv)
BW_ACCOUNT_SETTER(SetCashData, int, cash)
BW_ACCOUNT_SETTER(SetCoinData, int, coin)
BW_ACCOUNT_SETTER(SetMoneyData, Number, money)
BW_ACCOUNT_SETTER(SetTicketData, int, ticket)
BW_ACCOUNT_SETTER(SetStoneData, int, stone)
BW_ACCOUNT_SETTER(SetCurrentTime, int, current_time)
BW_ACCOUNT_SETTER(SetWorldbossTime, int, worldbossStartTime)
BW_ACCOUNT_SETTER(SetStaminaData, int, stamina)
BW_ACCOUNT_SETTER(SetTotiralProgress, int, tutorial_progress)
BW_ACCOUNT_SETTER(SetMontylyRemainDay, int, monthly_remain_day)
BW_ACCOUNT_SETTER(SetPurchaseData, int, purchase)
BW_ACCOUNT_SETTER(SetDailyMoneyFillData, int, daily_money_fill)
BW_ACCOUNT_SETTER(SetPopupPurchaseData, const std::string&, popup_pid)
BW_ACCOUNT_SETTER(SetRebirthStoneData, int, rebirth_stone)
BW_ACCOUNT_SETTER(SetRebirthNumData, int, rebirth_num)
BW_ACCOUNT_SETTER(SetMaxStageLVData, int, max_stage_lv)
BW_ACCOUNT_SETTER(SetMaxClickLVData, int, max_click_lv)
BW_ACCOUNT_SETTER(SetMaxMoneyLVData, int, max_money_lv)

#undef BW_ACCOUNT_SETTER

void GameData::SetStaminaData(int stamina, int lastStaminaTime) {
    // Amount and time are stored together here, while the one-argument overload leaves
    // last_stamina_time as it was.
    if (resourceData.account) {
        resourceData.account->stamina = stamina;
        resourceData.account->last_stamina_time = lastStaminaTime;
    }
}

// These values live outside the account, so they are kept even when no account is loaded, and
// ReleaseAll does not reset them.
void GameData::SetRandomboxData(int type, int data, int num) {
    randomBoxType = type;
    randomBoxData = data;
    randomBoxNum = num;
}

void GameData::SetRandomStatueData(int index) {
    randomStatue = index;
}

void GameData::SetLastWorldStage(int key) {
    // Held in updateUserData, which ReleaseAll resets but ReleaseResourceData leaves alone.
    updateUserData.lastWorldStage = key;
}

int GameData::getRebirthStone() const {
    return resourceData.account ? resourceData.account->rebirth_stone : 0;
}

int GameData::getClickLevel() const {
    return resourceData.account ? resourceData.account->click_lv : 0;
}

int GameData::getMaxClickSec() const {
    return resourceData.account ? resourceData.account->max_click_sec : 0;
}

long long GameData::getMaxCriticalSec() const {
    return resourceData.account ? resourceData.account->max_critical_sec : 0;
}

bool GameData::isTotorialEnd() const {
    // Only the exact value 100 counts as finished; without an account the answer is false.
    return resourceData.account && resourceData.account->tutorial_progress == 100;
}

bool GameData::IsPurchase() const {
    return resourceData.account && resourceData.account->purchase >= 1;
}

// Subtracts two times stored in the account and does not ask the device clock: current_time 1000
// and last_battle 940 give 60. The result is negative when last_battle is the later one, and 0
// without an account.
int GameData::getBattleProgressTime() const {
    const Resource::Account* account = resourceData.account.get();
    return account ? account->current_time - account->last_battle : 0;
}

int GameData::getWorldbossProgressTime() const {
    const Resource::Account* account = resourceData.account.get();
    return account ? account->current_time - account->worldbossStartTime : 0;
}

// Sums over all records, including those DependResourceData created for masteries the server did
// not send. Entries are dereferenced unchecked, which relies on DropUnknown having removed empty
// slots.
int GameData::getTotalMasteryLv() const {
    int total = 0;
    for (const auto& entry : resourceData.masteries) {
        total += entry.second->lv;
    }
    return total;
}

// Reads the list built by ResetStatue, so a change to a statue's `owned` flag counts only after
// ResetStatue has run again.
int GameData::getStatueOwnNum() const {
    return static_cast<int>(resourceData.ownedStatues.size());
}

int GameData::getTotalCharactersOwnGrade() const {
    int total = 0;
    for (const auto& entry : resourceData.characters) {
        // Heroes the player lacks carry their design grade, so they have to be skipped: owned
        // grades 3 and 5 beside an unowned 4 total 8.
        if (entry.second->owned) {
            total += entry.second->grade;
        }
    }
    return total;
}

// ---------------------------------------------------------------------------
// Player records from server answers

void GameData::SetMineData(long long index, int shareIndex, int lv, int update_time,
                           int reward_data, Number dps, Number hp) {
    // Looking up the design first means that no mine with a null `share` gets stored by this
    // method.
    const Share::Mine* design = getMineData(shareIndex);
    if (design == nullptr) {
        ReportError("ERROR -- Mine(%d) names no design record, skipped", shareIndex);
        return;
    }
    // Records are keyed by the design index, not by the server's `index`. A repeated call updates
    // the same record in place, so pointers from getRMineData stay valid.
    std::unique_ptr<Resource::Mine>& slot = resourceData.mines[shareIndex];
    if (slot == nullptr) {
        slot = std::make_unique<Resource::Mine>();
    }
    Resource::Mine& mine = *slot;
    mine.index = index;
    mine.share_mine_index = shareIndex;
    mine.lv = lv;
    mine.update_time = update_time;
    mine.reward_data = reward_data;
    mine.dps = dps;
    mine.hp = hp;
    mine.isOpen = true;
    mine.share = design;
}

// A known stage only gets its new `num`; its other fields and pointers to it are untouched. A new
// stage needs a design record, and is complete with its `share` link before it enters the table.
void GameData::SetWorldStageData(int area, int stage, int num) {
    const int key = area * 10 + stage;
    if (Resource::WorldStage* record = Find(resourceData.worldStages, key)) {
        record->num = num;
        return;
    }
    const Share::WorldStage* design = getWorldStageData(key);
    if (design == nullptr) {
        ReportError("ERROR -- WorldStage(%d-%d) names no design record, skipped", area, stage);
        return;
    }
    auto record = std::make_unique<Resource::WorldStage>();
    record->area = area;
    record->stage = stage;
    record->num = num;
    record->key = key;
    record->share = design;
    resourceData.worldStages[key] = std::move(record);
}

void GameData::SetWorldRewardData(int area, int reward_num) {
    if (getWorldRewardData(area) == nullptr) {
        ReportError("ERROR -- WorldReward(%d) names no design record, skipped", area);
        return;
    }
    // A fresh record replaces the old one, unlike in SetMineData, so a pointer from
    // getRWorldRewardData must not be kept across this call.
    auto record = std::make_unique<Resource::WorldReward>();
    record->area = area;
    record->reward_num = reward_num;
    resourceData.worldRewards[area] = std::move(record);
}

// Changes only the claimed flag. isRewardWaiting and the daily quest alarm follow when
// CheckDailyQuestAlarm runs next.
void GameData::SetDailyRewardData(int type, bool isReward) {
    Resource::Daily_Quest* quest = getRDailyQuestData(type);
    if (quest == nullptr) {
        ReportError("ERROR -- Daily quest(%d) not found", type);
        return;
    }
    quest->is_reward = isReward;
}

// Appends without looking for an equal index, so a full reload has to call ClearPostData first or
// the posts appear twice.
void GameData::AddPostData(long long index, const std::string& reward_explain, int reward_type,
                           const std::string& sender, int data, int register_date, int number) {
    auto post = std::make_unique<Resource::Post>();
    post->index = index;
    post->register_date = register_date;
    post->reward_explain = reward_explain;
    post->reward_type = reward_type;
    post->sender = sender;
    post->data = data;
    post->number = number;
    resourceData.posts.push_back(std::move(post));
}

// The shop type picks the list, and the item is appended without a check for duplicates;
// ClearShopListData comes first on a reload.
void GameData::AddShopListData(long long index, int shop_type, int goods_type, int data, int num,
                               int price, bool is_purchase) {
    RecordList<Resource::ShopItem>* list = nullptr;
    if (shop_type == 1) {
        list = &resourceData.coinShopList;
    } else if (shop_type == 0) {
        list = &resourceData.fairyShopList;
    } else {
        return;  // no screen shows other shops
    }
    auto item = std::make_unique<Resource::ShopItem>();
    item->index = index;
    item->shop_type = shop_type;
    item->goods_type = goods_type;
    item->data = data;
    item->num = num;
    item->price = price;
    item->is_purchase = is_purchase;
    list->push_back(std::move(item));
}

// Shared by the three rankings; `which` serves only the report. Places 1 to 10 are accepted, and a
// second entry for a place overwrites the first in place.
void GameData::SetRanker(RecordMap<WorldbossRankerData>& ranking, const char* which, int place,
                         const std::string& nickname, int try_count, Number damage) {
    if (place < 1 || place > 10) {
        ReportError("ERROR -- %s ranking place(%d) out of range", which, place);
        return;
    }
    std::unique_ptr<WorldbossRankerData>& slot = ranking[place];
    if (slot == nullptr) {
        slot = std::make_unique<WorldbossRankerData>();
    }
    slot->nickname = nickname;
    slot->try_count = try_count;
    slot->damage = damage;
}

void GameData::SetTodayRanker(int place, const std::string& nickname, int try_count,
                              Number damage) {
    SetRanker(todayRanker, "Today", place, nickname, try_count, damage);
}

void GameData::SetYesterRanker(int place, const std::string& nickname, int try_count,
                               Number damage) {
    SetRanker(yesterRanker, "Yesterday", place, nickname, try_count, damage);
}

// The medal count is stored in the record's `damage` field, so readers of medalRanker have to take
// it from there.
void GameData::SetMedalRanker(int place, const std::string& nickname, int try_count, Number medal) {
    SetRanker(medalRanker, "Medal", place, nickname, try_count, medal);
}

void GameData::ClearPostData() {
    resourceData.posts.clear();
}

// Empties both shops at once, so a refresh of one of them has to add the items of the other again
// as well.
void GameData::ClearShopListData() {
    resourceData.coinShopList.clear();
    resourceData.fairyShopList.clear();
}

// Frees the mine records, so pointers obtained from getRMineData end here.
void GameData::ClearMineData() {
    resourceData.mines.clear();
}

void GameData::ClearWorldRewardData() {
    resourceData.worldRewards.clear();
}

// ---------------------------------------------------------------------------
// Marks

bool GameData::GetUINew(int type) const {
    // Uses find rather than operator[], so asking for an unknown type reads false without adding
    // an entry.
    auto it = newMarks.find(type);
    return it != newMarks.end() && it->second;
}

// Clears the mark and the isNew flag of the records behind it together; clearing the mark alone
// would leave single entries still flagged as new.
void GameData::ClearUINew(int type) {
    auto it = newMarks.find(type);
    if (it != newMarks.end()) {
        it->second = false;
    }
    if (type == UI_NEW_CHARACTER) {
        for (auto& entry : resourceData.characters) {
            entry.second->isNew = false;
        }
    } else if (type == UI_NEW_WEAPON) {
        for (auto& entry : resourceData.weapons) {
            entry.second->isNew = false;
        }
    } else if (type == UI_NEW_STATUE) {
        for (auto& entry : resourceData.statues) {
            entry.second->isNew = false;
        }
    }
}

bool GameData::getUIAlarm(int type) const {
    auto it = alarms.find(type);
    return it != alarms.end() && it->second;
}

void GameData::ClearUIAlarm(int type) {
    auto it = alarms.find(type);
    if (it != alarms.end()) {
        it->second = false;
    }
}

// Silences both achievement alarms along with the flags they are computed from, so a later
// CheckAchievementAlarm does not raise them again for old entries. The world boss reward alarm is
// different: it is recomputed from the account and may stay on.
void GameData::InitIsNewData() {
    CheckWorldbossRewardAlarm();
    for (auto& entry : resourceData.achievements) {
        entry.second->isNew = false;
    }
    for (auto& entry : resourceData.worldbossAchievements) {
        entry.second->isNew = false;
    }
    alarms[UI_ALARM_ACHIEVEMENT] = false;
    alarms[UI_ALARM_WORLDBOSS_ACHIEVE] = false;
}

// Assigns the result instead of only setting true, so the alarm also goes off once no achievement
// is flagged any more.
void GameData::CheckAchievementAlarm() {
    bool any = false;
    for (const auto& entry : resourceData.achievements) {
        any = any || entry.second->isNew;
    }
    alarms[UI_ALARM_ACHIEVEMENT] = any;
}

void GameData::CheckWorldbossAlarm() {
    bool any = false;
    for (const auto& entry : resourceData.worldbossAchievements) {
        any = any || entry.second->isNew;
    }
    alarms[UI_ALARM_WORLDBOSS_ACHIEVE] = any;
}

void GameData::CheckDailyQuestAlarm() {
    bool any = false;
    for (auto& entry : resourceData.dailyQuests) {
        Resource::Daily_Quest& quest = *entry.second;
        // A reward waits only between completion and claiming: complete and unclaimed gives true,
        // complete and claimed gives false, and so does an unfinished quest. The flag is stored on
        // the quest as well as feeding the alarm.
        quest.isRewardWaiting = quest.isComplete && !quest.is_reward;
        any = any || quest.isRewardWaiting;
    }
    alarms[UI_ALARM_DAILY_QUEST] = any;
}

void GameData::CheckWorldbossRewardAlarm() {
    // Without an account the alarm is switched off rather than left at its last value.
    alarms[UI_ALARM_WORLDBOSS_REWARD] =
        resourceData.account != nullptr && resourceData.account->isreward != 0;
}

// ---------------------------------------------------------------------------
// Server address

void GameData::SetServerAddress(const std::string& address) {
    Config::SetServerAddress(address);
}

// ---------------------------------------------------------------------------
// Linking

bool GameData::CompareMasteryOrderS(const Share::Mastery* a, const Share::Mastery* b) {
    // A null on either side is reported and compares as "not before". DependShareData puts only
    // existing masteries into the lists it sorts.
    if (a == nullptr || b == nullptr) {
        ReportError("ERROR -- CompareMasteryOrderS NULL");
        return false;
    }
    return a->order < b->order;
}

bool GameData::CompareMasteryOrderR(const Resource::Mastery* a, const Resource::Mastery* b) {
    // The order value lives in the design record, so both masteries need their `share` link before
    // sorting; DependMasteryData sets it before adding a mastery to a hero's list.
    if (a == nullptr || b == nullptr || a->share == nullptr || b->share == nullptr) {
        ReportError("ERROR -- CompareMasteryOrderR NULL");
        return false;
    }
    return a->share->order < b->share->order;
}

// Owned statues come first, then the lower `index`. ResetStatue passes owned statues only, so
// there the index alone decides.
bool GameData::CompareIndex_S(const Resource::Statue* a, const Resource::Statue* b) {
    if (a->owned != b->owned) {
        return a->owned;
    }
    return a->index < b->index;
}

// Turns the index fields of the design records into pointers between them. It has to run before
// DependResourceData, which copies some of these links (active skills and weapon passives) into
// the player records. A link that finds no record is left null, so users have to test for it.
void GameData::DependShareData() {
    eng::Log("------> Depend Share Data");
    ShareData& share = shareData;

    // Rebuilt from scratch, so linking twice gives the same lists.
    for (auto& entry : share.characters) {
        entry.second->masteryList.clear();
    }
    for (auto& entry : share.worldAreas) {
        entry.second->stageMap.clear();
    }

    for (auto& entry : share.masteries) {
        Share::Mastery& mastery = *entry.second;
        // Calls Find directly because getCharacterData returns a const record, and the hero's
        // masteryList is changed below.
        Share::Character* hero = Find(share.characters, mastery.share_character_index);
        mastery.characterData = hero;
        if (hero == nullptr) {
            ReportError("ERROR -- Mastery(%d) names no hero(%d)", mastery.index,
                        mastery.share_character_index);
            // The mastery stays in its table with a null characterData; it is just missing from
            // every hero's list.
            continue;
        }
        hero->masteryList.push_back(&mastery);
    }

    // Passives and the special hero are optional here: an index without a record gives null and no
    // report, and DependResourceData tests the passives before using them.
    for (auto& entry : share.weapons) {
        Share::Weapon& weapon = *entry.second;
        weapon.passiveData = getPassiveData(weapon.share_passive_index);
        weapon.spCharacterData = getCharacterData(weapon.sp_character);
        weapon.spPassiveData = getPassiveData(weapon.sp_passive);
    }

    // Runs after the mastery loop, since it sorts the lists that loop has filled.
    for (auto& entry : share.characters) {
        Share::Character& hero = *entry.second;
        hero.activeSkillData = nullptr;
        // An index of 0 or below means that the hero has no active skill, which is not an error;
        // only a positive index without a record is reported.
        if (hero.share_active_index > 0) {
            hero.activeSkillData = getActiveSkillData(hero.share_active_index);
            if (hero.activeSkillData == nullptr) {
                ReportError("ERROR -- Character(%d) names no active skill(%d)", hero.index,
                            hero.share_active_index);
            }
        }
        hero.attackEffectData = getAnimationObjData(hero.AttackEffect);
        hero.activeEffectData = getAnimationObjData(hero.ActiveEffect);
        // Stable, so masteries of equal order keep their index order.
        std::stable_sort(hero.masteryList.begin(), hero.masteryList.end(), CompareMasteryOrderS);
    }

    for (auto& entry : share.stagePacks) {
        entry.second->backgroundData = getBackgroundData(entry.second->BackgroundIndex);
    }
    for (auto& entry : share.stages) {
        Share::Stage& stage = *entry.second;
        // Ten levels share one pack: levels 1 to 10 give pack 1, level 11 gives 2 and level 25
        // gives 24 / 10 + 1 = 3. Without the subtraction level 10 would already fall into pack 2.
        stage.stagePackData = getStagePackData((stage.lv - 1) / 10 + 1);
    }

    for (auto& entry : share.worldStages) {
        Share::WorldStage& stage = *entry.second;
        Share::WorldArea* area = Find(share.worldAreas, stage.area);
        stage.areaData = area;
        if (area == nullptr) {
            ReportError("ERROR -- WorldStage(%d) names no world area(%d)", entry.first, stage.area);
        } else {
            // Keyed by the stage number within the area, so of two records with the same area and
            // stage the later one visited stays in the map.
            area->stageMap[stage.stage] = &stage;
        }
        stage.bossMonsterData = getMonsterData(stage.boss_share_monster_index);
        stage.backgroundData = getBackgroundData(stage.BackgroundIndex);
        stage.clearDataList.clear();
        // Uses at most the first three conditions; a shorter list is read to its end.
        const size_t count = std::min<size_t>(stage.stage_clear.size(), 3);
        for (size_t i = 0; i < count; ++i) {
            const Share::WorldStageClear* clear = getWorldStageClearData(stage.stage_clear[i]);
            if (clear == nullptr) {
                ReportError("ERROR -- WorldStage(%d) names no clear condition(%d)", entry.first,
                            stage.stage_clear[i]);
                // Skipping closes the gap, so positions in clearDataList can differ from those in
                // stage_clear: with {4, 9, 6} and 9 unknown, condition 6 lands at position 1
                // instead of 2.
                continue;
            }
            stage.clearDataList.push_back(clear);
        }
    }

    for (auto& entry : share.worldMonsters) {
        Share::WorldMonster& monster = *entry.second;
        monster.worldStageData = getWorldStageData(monster.area, monster.stage);
        monster.monsterData = getMonsterData(monster.share_monster_index);
    }
    for (auto& entry : share.worldbossRewards) {
        entry.second->characterData = getCharacterData(entry.second->share_character_index);
    }
    for (auto& entry : share.worldbossBosses) {
        entry.second->backgroundData = getBackgroundData(entry.second->BackgroundIndex);
    }
    eng::Log("------> Depend Share Data ---- END");
}

// Sets the links to the design record and to the hero, and adds the mastery to that hero's list.
// It appends without a check, so a second call for the same mastery would list it twice unless the
// hero's list is cleared in between, as DependResourceData does.
void GameData::DependMasteryData(Resource::Mastery* mastery) {
    mastery->share = getMasteryData(mastery->share_mastery_index);
    mastery->owner = nullptr;
    if (mastery->share == nullptr) {
        ReportError("ERROR -- Mastery(%d) names no design record", mastery->share_mastery_index);
        return;
    }
    mastery->owner = getRCharacterData(mastery->share->share_character_index);
    if (mastery->owner == nullptr) {
        ReportError("ERROR -- Mastery(%d) names no hero(%d)", mastery->share_mastery_index,
                    mastery->share->share_character_index);
        return;
    }
    mastery->owner->masteries.push_back(mastery);
}

// Expects every entry to have its `share` link, because the order is read through it. Masteries of
// equal order keep the sequence in which they were added.
void GameData::SortCharacterMastery(Resource::Character* hero) {
    std::stable_sort(hero->masteries.begin(), hero->masteries.end(), CompareMasteryOrderR);
}

// Works in three steps: drop records without a design, create records for design entries the
// player lacks, then set the links. Afterwards each design hero, mastery, weapon and statue has a
// player record, owned or not. It can run again: existing records are kept and their links set
// anew. DependShareData has to come first.
void GameData::DependResourceData() {
    eng::Log("------> Depend Resource Data");
    ResourceData& res = resourceData;

    // A record the server sent for a design entry this client lacks.
    DropUnknown(res.characters, "Character", [this](const Resource::Character& r) {
        return getCharacterData(r.share_character_index) != nullptr;
    });
    DropUnknown(res.characterStones, "CharacterStone", [this](const Resource::CharacterStone& r) {
        return getCharacterData(r.share_character_index) != nullptr;
    });
    DropUnknown(res.masteries, "Mastery", [this](const Resource::Mastery& r) {
        return getMasteryData(r.share_mastery_index) != nullptr;
    });
    DropUnknown(res.weapons, "Weapon", [this](const Resource::Weapon& r) {
        return getWeaponData(r.share_weapon_index) != nullptr;
    });
    DropUnknown(res.weaponStones, "WeaponStone", [this](const Resource::WeaponStone& r) {
        return getWeaponData(r.share_weapon_index) != nullptr;
    });
    DropUnknown(res.dailyQuests, "Daily quest", [this](const Resource::Daily_Quest& r) {
        return getDailyQuestData(r.type) != nullptr;
    });
    DropUnknown(res.worldStages, "WorldStage", [this](const Resource::WorldStage& r) {
        return getWorldStageData(r.key) != nullptr;
    });
    DropUnknown(res.statues, "Statue", [this](const Resource::Statue& r) {
        return getStatueData(r.share_statue_index) != nullptr;
    });

    if (res.account) {
        // Null when no stage record matches progress_stage.
        res.account->currentStage = getStageData(res.account->progress_stage);
    }

    for (const auto& entry : shareData.characters) {
        const Share::Character& design = *entry.second;
        // operator[] adds an empty slot for a missing key, and the code right below fills it, so
        // no null stays in the table.
        std::unique_ptr<Resource::CharacterStone>& stone = res.characterStones[design.index];
        if (stone == nullptr) {
            stone = std::make_unique<Resource::CharacterStone>();
            stone->share_character_index = design.index;
        }
        std::unique_ptr<Resource::Character>& hero = res.characters[design.index];
        // A record sent by the server is kept as it is; only a missing hero gets the design grade
        // and counts as not owned.
        if (hero == nullptr) {
            hero = std::make_unique<Resource::Character>();
            hero->share_character_index = design.index;
            hero->grade = design.grade;
            hero->owned = false;
        }
    }

    for (const auto& entry : shareData.masteries) {
        std::unique_ptr<Resource::Mastery>& mastery = res.masteries[entry.first];
        if (mastery == nullptr) {
            mastery = std::make_unique<Resource::Mastery>();
            mastery->share_mastery_index = entry.first;
        }
    }

    // Both have to be reset before the loops below: DependMasteryData appends to the lists, and a
    // leftover weapon pointer would make the wearer check see the hero as already armed.
    for (auto& entry : res.characters) {
        entry.second->masteries.clear();
        entry.second->weapon = nullptr;
    }
    // Fills the heroes' mastery lists before the hero loop sorts them. Heroes get their `share`
    // link only in that later loop, so code called from here should not count on it.
    for (auto& entry : res.masteries) {
        DependMasteryData(entry.second.get());
        CheckMasteryLeaningAble(entry.second.get());
    }

    res.heroesType0.clear();
    res.heroesType1.clear();
    for (auto& entry : res.characters) {
        Resource::Character* hero = entry.second.get();
        hero->share = getCharacterData(hero->share_character_index);
        // `share` cannot be null at this point: DropUnknown removed the heroes without a design,
        // and the ones created above took their index from a design record.
        hero->atkType = hero->share->atk_type;
        // The stats and skill objects are created once and reused on a relink, so pointers to them
        // survive it.
        if (hero->raidStats == nullptr) {
            hero->raidStats = std::make_unique<Resource::RaidStats>();
        }
        if (hero->activeSkill == nullptr) {
            hero->activeSkill = std::make_unique<Resource::ActiveSkill>();
        }
        hero->activeSkill->value = 0.0f;
        // Kind 1 marks the skill as owned by its hero. ReleaseRunningSkills deletes only entries
        // of kind 2, so changing the value to 2 here would free the skill twice.
        hero->activeSkill->entryKind = 1;
        // Copies the link made by DependShareData, which is null for a hero without an active
        // skill.
        hero->activeSkill->share = hero->share->activeSkillData;
        hero->activeSkill->owner = hero;
        hero->stoneRecord = getRCharacterStoneData(hero->share_character_index);
        ResetActiveSkillData(hero->activeSkill.get());
        SortCharacterMastery(hero);
        // A hero of any other type is in neither list, though still in the main table.
        if (hero->share->type == 0) {
            res.heroesType0.push_back(hero);
        } else if (hero->share->type == 1) {
            res.heroesType1.push_back(hero);
        }
        CheckWakeupLearnAble(hero);
    }

    for (auto& entry : res.characterStones) {
        entry.second->share = getCharacterData(entry.second->share_character_index);
    }

    for (const auto& entry : shareData.weapons) {
        // Same filling as for heroes: records the server sent stay, and missing weapons enter
        // unowned with the design grade.
        const Share::Weapon& design = *entry.second;
        std::unique_ptr<Resource::WeaponStone>& stone = res.weaponStones[design.index];
        if (stone == nullptr) {
            stone = std::make_unique<Resource::WeaponStone>();
            stone->share_weapon_index = design.index;
        }
        std::unique_ptr<Resource::Weapon>& weapon = res.weapons[design.index];
        if (weapon == nullptr) {
            weapon = std::make_unique<Resource::Weapon>();
            weapon->share_weapon_index = design.index;
            weapon->grade = design.grade;
            weapon->owned = false;
        }
    }

    for (auto& entry : res.weapons) {
        Resource::Weapon* weapon = entry.second.get();
        weapon->share = getWeaponData(weapon->share_weapon_index);
        weapon->stoneRecord = getRWeaponStoneData(weapon->share_weapon_index);
        weapon->equippedHero = nullptr;
        if (weapon->equip_character > 0) {
            Resource::Character* hero = getRCharacterData(weapon->equip_character);
            // Each hero wears one weapon, and a weapon's wearer must exist:
            // otherwise the weapon is kept here as worn by no one.
            if (hero == nullptr) {
                ReportError("ERROR -- Weapon(%d) worn by unknown hero(%d)",
                            weapon->share_weapon_index, weapon->equip_character);
                weapon->equip_character = 0;
            } else if (hero->weapon != nullptr) {
                // The weapon met first keeps the hero. If two weapons name hero 2, the first is
                // linked in both directions and the second has its equip_character set to 0, so
                // the two links agree.
                ReportError("ERROR -- Weapon(%d) and Weapon(%d) both worn by hero(%d)",
                            hero->weapon->share_weapon_index, weapon->share_weapon_index,
                            weapon->equip_character);
                weapon->equip_character = 0;
            } else {
                weapon->equippedHero = hero;
                hero->weapon = weapon;
            }
        }
        // Both passives are rebuilt on every link, so pointers to the old objects must not be kept
        // across a relink. They stay null when the design names none.
        weapon->passive.reset();
        if (weapon->share->passiveData != nullptr) {
            weapon->passive = std::make_unique<Resource::Passive>();
            weapon->passive->share = weapon->share->passiveData;
        }
        weapon->spPassive.reset();
        if (weapon->share->spPassiveData != nullptr) {
            weapon->spPassive = std::make_unique<Resource::Passive>();
            weapon->spPassive->share = weapon->share->spPassiveData;
        }
    }

    for (auto& entry : res.weaponStones) {
        entry.second->share = getWeaponData(entry.second->share_weapon_index);
    }
    for (auto& entry : res.dailyQuests) {
        entry.second->share = getDailyQuestData(entry.second->type);
    }
    for (auto& entry : res.worldStages) {
        entry.second->share = getWorldStageData(entry.second->key);
    }

    for (const auto& entry : shareData.statues) {
        // The slot is keyed by the design table's own key, which the new record also stores, so
        // the lookup in the next loop finds its design.
        std::unique_ptr<Resource::Statue>& statue = res.statues[entry.first];
        if (statue == nullptr) {
            statue = std::make_unique<Resource::Statue>();
            statue->share_statue_index = entry.first;
            statue->owned = false;
        }
    }
    for (auto& entry : res.statues) {
        entry.second->share = getStatueData(entry.second->share_statue_index);
    }
    eng::Log("<------ Depend Resource Data --- End");
}

// The sequence matters. The links come first because all later steps read linked records, and
// ResetCharacter, ResetWeapon and ResetStatue follow once the missing records exist, so the
// unowned ones are sorted into the lists too. A new step belongs after the last one whose results
// it reads.
void GameData::InitData() {
    DependShareData();
    DependResourceData();
    ResetCharacter();
    ResetWeapon();
    ResetStatue();
    CalStatueDataAll();
    CalWorldStageLv();
    CalBattleSlot();
    ResetParty();
    ResetWorldbossParty();
    InitStatData(statData);
    InitWorldbossStatData(worldbossStatData);
    CalStatWeapon();
    CalClickUpgradePrice();
    CalStatMastery();
    CalStatStatue();
    InitSkillTime();
    CheckDailyQuest();
    CheckAchievement();
    CheckWorldboss();
    // Two passes on purpose of order: all heroes are through CalStatCharacter before
    // CalStatWorldbossChar sees the first one.
    for (auto& entry : resourceData.characters) {
        CalStatCharacter(entry.second.get());
    }
    for (auto& entry : resourceData.characters) {
        CalStatWorldbossChar(entry.second.get());
    }
    CalStatDaily();
    CalStat();
    CalStatWorldboss();
    // Comes after CheckAchievement and CheckWorldboss, so achievement flags set while loading are
    // cleared and do not raise an alarm at the start.
    InitIsNewData();
    InitWorldbossTodayRank();
    InitWorldbossYesterRank();
    InitWorldbossMedalRank();
}

// Splits the heroes into owned and not owned. The lists are snapshots of the `owned` flag, so this
// has to run again after a hero changes hands.
void GameData::ResetCharacter() {
    resourceData.ownedHeroes.clear();
    resourceData.notOwnedHeroes.clear();
    // Cleared before the loop and not after it, so that an alarm raised during the loop is kept.
    alarms[UI_ALARM_CHARACTER_EVOL] = false;
    for (auto& entry : resourceData.characters) {
        Resource::Character* hero = entry.second.get();
        (hero->owned ? resourceData.ownedHeroes : resourceData.notOwnedHeroes).push_back(hero);
        CheckEvolAble(hero);
    }
}

// The same split for weapons; both lists hold borrowed pointers into the weapon table.
void GameData::ResetWeapon() {
    resourceData.ownedWeapons.clear();
    resourceData.notOwnedWeapons.clear();
    alarms[UI_ALARM_WEAPON_EVOL] = false;
    for (auto& entry : resourceData.weapons) {
        Resource::Weapon* weapon = entry.second.get();
        (weapon->owned ? resourceData.ownedWeapons : resourceData.notOwnedWeapons)
            .push_back(weapon);
        CheckEvolAble(weapon);
    }
}

// Collects only owned statues, since there is no list of the missing ones, and getStatueOwnNum
// returns the size of this list.
void GameData::ResetStatue() {
    resourceData.ownedStatues.clear();
    for (auto& entry : resourceData.statues) {
        if (entry.second->owned) {
            resourceData.ownedStatues.push_back(entry.second.get());
        }
    }
    std::stable_sort(resourceData.ownedStatues.begin(), resourceData.ownedStatues.end(),
                     CompareIndex_S);
}

// ---------------------------------------------------------------------------
// Release

void GameData::ReleaseRunningSkills() {
    // The list mixes two kinds of entries: those of kind 2 belong to the list and are deleted
    // here, while the others belong to their hero and are just forgotten. Reading entryKind needs
    // live objects, so this has to happen before the heroes are freed.
    for (Resource::ActiveSkill* skill : runningSkills) {
        if (skill != nullptr && skill->entryKind == 2) {
            delete skill;
        }
    }
    // Emptying the list makes a second call harmless; ReleaseAll reaches this method twice,
    // directly and through ReleaseResourceData.
    runningSkills.clear();
}

// Frees the player records before the design records they point into. Marks, alarms and the random
// box values are not touched, so they keep their last state until something sets them again.
void GameData::ReleaseAll() {
    ReleaseRunningSkills();
    ReleaseResourceData();
    ReleaseShareData();
    ReleaseLevelData();
    ReleaseRankerData();
    allStageMonsters.clear();
    goblinMonsters.clear();
    battleParty.clear();
    worldbossParty.clear();
    reserveList.clear();
    // Assigning a default object also drops the stage stored by SetLastWorldStage.
    updateUserData = UpdateUserData();
    isUserDataLoaded = false;
}

void GameData::ReleaseShareData() {
    // The pools point into the monster table.
    allStageMonsters.clear();
    goblinMonsters.clear();
    // Destroys all design records at once. Any `share` link still held by a player record is dead
    // from here on and must not be followed until new data is loaded and linked.
    shareData = ShareData();
}

void GameData::ReleaseResourceData() {
    // Nothing may keep pointing at the records freed here.
    ReleaseRunningSkills();
    battleParty.clear();
    worldbossParty.clear();
    reserveList.clear();
    // The account goes too, so the one-field account setters do nothing until a new account
    // exists. The owned lists are part of the same object and vanish with the records they point
    // to.
    resourceData = ResourceData();
}

// Clears the tables one by one instead of replacing the whole object, so a table added to
// LevelData needs its own line here.
void GameData::ReleaseLevelData() {
    LevelData& level = levelData;
    level.battle_unlock.clear();
    level.click_upgrade_bonus.clear();
    level.mastery_upgrade_bonus.clear();
    level.evolution_stone.clear();
    level.card_break.clear();
    level.exchange_coin.clear();
    level.world_clear_chance.clear();
    level.wakeup_stone.clear();
    level.shop_cash.clear();
    level.statue_price.clear();
    level.event.clear();
}

// Empties all three rankings; SetRanker creates the records again as new places arrive.
void GameData::ReleaseRankerData() {
    todayRanker.clear();
    yesterRanker.clear();
    medalRanker.clear();
}
