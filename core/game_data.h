#pragma once
// GameData: the one place that holds the game's state. The design tables and
// the player's records, the balance values, the computed stats, the play
// counters, the parties, the raid rankings, the menu alarms and "new" marks,
// and the game server's address. Every game rule is one of its methods.
//
// Ownership: each table owns its records (std::unique_ptr), so storing a new
// record under a key that is taken frees the old one. Lists of heroes,
// weapons and statues, the parties, the monster pools and every link inside a
// record are non-owning. A hero owns its active-skill entry; the temporary
// entries of `runningSkills` (entryKind 2) are owned by that list.
//
// Records that are linked (heroes, weapons, masteries, statues, stones, design
// records) are updated in place once linked: replacing one under its key
// would leave the links to the old record dangling.
//
// Lookups return null for a missing key and never add an entry. Setters that
// need the account do nothing when none is loaded: a server answer can arrive
// after ReleaseAll. Problems are reported through ReportError (core/report.h)
// and the game goes on with an empty or zero value.
//
// Main thread only.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/level_data.h"
#include "core/number.h"
#include "core/resource_records.h"
#include "core/share_records.h"
#include "core/stat_data.h"
#include "core/update_user_data.h"

// Keys of GameData::newMarks.
enum UINewType {
    UI_NEW_CHARACTER = 0,
    UI_NEW_WEAPON = 1,
    UI_NEW_STATUE = 2,
};

// Keys of GameData::alarms.
enum UIAlarmType {
    UI_ALARM_CHARACTER_EVOL = 0,     // a hero can evolve
    UI_ALARM_WEAPON_EVOL = 1,        // a weapon can evolve
    UI_ALARM_DAILY_QUEST = 2,        // a daily quest reward is waiting
    UI_ALARM_FAIRY_SHOP = 3,         // the fairy shop is open
    UI_ALARM_POST = 4,               // unread mail
    UI_ALARM_WORLDBOSS_REWARD = 5,   // a raid ranking reward is waiting
    UI_ALARM_ACHIEVEMENT = 7,        // an achievement reward is waiting
    UI_ALARM_WORLDBOSS_ACHIEVE = 8,  // a raid achievement reward is waiting
};

// A table of records keyed by an int, owning them.
template <typename T>
using RecordMap = std::map<int, std::unique_ptr<T>>;

// A list of records, owning them.
template <typename T>
using RecordList = std::vector<std::unique_ptr<T>>;

class GameData {
public:
    static constexpr const char* kDefaultServerAddress = Config::kDefaultServerAddress;

    // The instance; created by the first getInstance(). The app's shutdown
    // deletes it (`delete GameData::gameData`), which also clears the pointer.
    static GameData* gameData;
    static GameData* getInstance();

    GameData();
    ~GameData();
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    // The design tables, one per record type, keyed as noted.
    struct ShareData {
        RecordMap<Share::Character> characters;                          // index
        RecordMap<Share::Mastery> masteries;                             // index
        RecordMap<Share::Weapon> weapons;                                // index
        RecordMap<Share::ActiveSkill> activeSkills;                      // index
        RecordMap<Share::Passive> passives;                              // index
        RecordMap<Share::Monster> monsters;                              // index
        RecordMap<Share::HelpMonster> helpMonsters;                      // index
        RecordMap<Share::Stage> stages;                                  // lv
        RecordMap<Share::AnimationObject> animationObjects;              // index
        RecordMap<Share::Money_Cap> moneyCaps;                           // lv
        RecordMap<Share::Daily_Quest> dailyQuests;                       // type
        RecordMap<Share::Achievement> achievements;                      // index
        RecordMap<Share::Achievement> worldbossAchievements;             // index
        RecordMap<Share::Sound> sounds;                                  // index
        RecordMap<Share::BackgroundData> backgrounds;                    // Index
        RecordMap<Share::StagePack> stagePacks;                          // index
        RecordMap<Share::WorldArea> worldAreas;                          // areaNum
        RecordMap<Share::WorldStage> worldStages;                        // area * 10 + stage
        RecordMap<Share::WorldMonster> worldMonsters;                    // index
        RecordMap<Share::WorldStageClear> worldStageClears;              // index
        RecordMap<Share::Mine> mines;                                    // index
        RecordMap<Share::WorldReward> worldRewards;                      // area
        RecordMap<Share::Statue> statues;                                // index
        RecordMap<Share::WorldBossReward> worldbossRewards;              // ranking_grade
        RecordMap<Share::WorldBossMasteryGrade> worldbossMasteryGrades;  // type
        RecordMap<Share::WorldBossBoss> worldbossBosses;                 // index
    };

    // The player's records. Maps without a note are keyed by the design index.
    struct ResourceData {
        std::unique_ptr<Resource::Account> account;  // none until the first user id
        RecordMap<Resource::CharacterStone> characterStones;
        RecordMap<Resource::Character> characters;
        RecordMap<Resource::Mastery> masteries;
        RecordMap<Resource::WeaponStone> weaponStones;
        RecordMap<Resource::Weapon> weapons;
        std::vector<Resource::Character*> ownedHeroes;     // rebuilt by ResetCharacter
        std::vector<Resource::Character*> notOwnedHeroes;  // rebuilt by ResetCharacter
        std::vector<Resource::Character*> heroesType0;     // every hero of design type 0
        std::vector<Resource::Character*> heroesType1;     // every hero of design type 1
        std::vector<Resource::Weapon*> ownedWeapons;       // rebuilt by ResetWeapon
        std::vector<Resource::Weapon*> notOwnedWeapons;    // rebuilt by ResetWeapon
        RecordMap<Resource::Daily_Quest> dailyQuests;      // type
        RecordMap<Resource::Achevement> achievements;
        RecordMap<Resource::Achevement> worldbossAchievements;
        RecordList<Resource::Post> posts;
        RecordMap<Resource::WorldStage> worldStages;  // area * 10 + stage
        RecordMap<Resource::Mine> mines;
        RecordList<Resource::ShopItem> coinShopList;    // shop_type 1
        RecordList<Resource::ShopItem> fairyShopList;   // shop_type 0
        RecordMap<Resource::WorldReward> worldRewards;  // area
        RecordMap<Resource::Statue> statues;
        std::vector<Resource::Statue*> ownedStatues;  // rebuilt by ResetStatue
    };

    // ---- state, in this order ----
    bool isUserDataLoaded = false;  // set by the title flow, cleared by ReleaseAll
    int boss = 0;                   // today's raid boss
    int preusernumber = 0;          // raid players of the previous day
    int worldbossRewardType = 0;    // the last raid reward answer
    int worldbossRewardData = 0;
    ShareData shareData;
    ResourceData resourceData;
    LevelData levelData;
    StatData statData;  // the battle party's

    // Bonus block; each group is refilled by the function that owns it.
    int achieveDpsPercent = 0;
    int achieveTapPercent = 0;
    int wbAchieveDpsPercent = 0;
    int wbAchieveTapPercent = 0;
    int dailyRewardedCount = 0;
    int dailyGoldPercent = 0;
    int skillAllDpsPercent = 0;
    int skillTapPercent = 0;
    float skillCriticalChance = 0.0f;
    float skillCriticalMulti = 0.0f;
    float skillTapGold = 0.0f;
    int skillGoldPercent = 0;
    int skillAtkType0Percent = 0;
    int skillAtkType1Percent = 0;
    int skillWeakPercent = 0;
    // statue bonuses, by the ability kind of the owned statues (0 to 19)
    int statueDpsPercent = 0;
    int statueAtkType0Percent = 0;
    int statueAtkType1Percent = 0;
    int statueClass0Percent = 0;
    int statueClass1Percent = 0;
    int statueClass2Percent = 0;
    int statueClass3Percent = 0;
    int statueType1Percent = 0;
    int statueGoldPercent = 0;
    float statueMonsterHpPercent = 0.0f;
    int statueBossTime = 0;
    float statueCriticalChance = 0.0f;
    float statueCriticalMulti = 0.0f;
    int statueTapPercent = 0;
    float statueDpsToTapPercent = 0.0f;
    float statueMasteryDiscount = 0.0f;
    int statueRebirthStonePercent = 0;
    int statueStageClearCut = 0;
    int statueGoblinTouchCut = 0;
    int statueMineDiscount = 0;

    WorldbossStatData worldbossStatData;  // the raid party's
    UpdateUserData updateUserData;        // play counters

    // Running skills. A hero's own entry (entryKind 1) belongs to the hero; a
    // temporary entry (entryKind 2) belongs to this list and is deleted when
    // it ends or by ReleaseAll.
    std::vector<Resource::ActiveSkill*> runningSkills;
    std::map<int, Resource::Character*> battleParty;      // slot 1 to 5
    std::map<int, Resource::Character*> worldbossParty;   // slot
    std::vector<Resource::Character*> reserveList;        // owned heroes at place 0
    RecordMap<WorldbossRankerData> todayRanker;           // place 1 to 10
    RecordMap<WorldbossRankerData> yesterRanker;          // place 1 to 10
    RecordMap<WorldbossRankerData> medalRanker;           // place 1 to 10
    std::vector<const Share::Monster*> allStageMonsters;  // may appear on any stage
    std::vector<const Share::Monster*> goblinMonsters;    // the goblin pool
    std::map<int, bool> newMarks;                         // by UINewType
    std::map<int, bool> alarms;                           // by UIAlarmType
    int randomBoxType = 0;                                // the last random box
    int randomBoxData = 0;
    int randomBoxNum = 0;
    int randomStatue = 0;  // design index of the last statue from a statue box

    // ---- design lookups (null when missing; nothing is added) ----
    const Share::Character* getCharacterData(int index) const;
    const Share::Mastery* getMasteryData(int index) const;
    const Share::Weapon* getWeaponData(int index) const;
    const Share::ActiveSkill* getActiveSkillData(int index) const;
    const Share::Passive* getPassiveData(int index) const;
    const Share::Monster* getMonsterData(int index) const;
    const Share::HelpMonster* getHelpMonsterData(int index) const;
    const Share::Stage* getStageData(int lv) const;
    const Share::AnimationObject* getAnimationObjData(int index) const;
    const Share::Sound* getSoundData(int index) const;
    const Share::BackgroundData* getBackgroundData(int index) const;
    const Share::StagePack* getStagePackData(int index) const;
    const Share::WorldArea* getWorldAreaData(int area) const;
    const Share::WorldStage* getWorldStageData(int key) const;
    const Share::WorldStage* getWorldStageData(int area, int stage) const;
    const Share::WorldMonster* getWorldMonsterData(int index) const;
    const Share::WorldStageClear* getWorldStageClearData(int index) const;
    const Share::Mine* getMineData(int index) const;
    const Share::WorldReward* getWorldRewardData(int area) const;
    const Share::Statue* getStatueData(int index) const;
    const Share::Daily_Quest* getDailyQuestData(int type) const;
    const Share::WorldBossReward* getWorldbossRewardData(int rankingGrade) const;
    const Share::WorldBossMasteryGrade* getWorldbossMasteryGradeData(int type) const;
    const Share::WorldBossBoss* getWorldbossBossData(int index) const;

    int getBattleMaxLevel() const;  // number of design stages
    int getWorldMaxArea() const;    // number of design world areas

    // ---- player lookups (null when missing; nothing is added) ----
    Resource::CharacterStone* getRCharacterStoneData(int index) const;
    Resource::Character* getRCharacterData(int index) const;
    Resource::Mastery* getRMasteryData(int index) const;
    Resource::WeaponStone* getRWeaponStoneData(int index) const;
    Resource::Weapon* getRWeaponData(int index) const;
    Resource::Statue* getRStatueData(int index) const;
    Resource::Achevement* getRAchievementData(int index) const;
    Resource::Achevement* getRAchievementWBData(int index) const;
    Resource::Mine* getRMineData(int index) const;
    Resource::WorldStage* getRWorldStageData(int area, int stage) const;
    Resource::WorldReward* getRWorldRewardData(int area) const;
    Resource::Daily_Quest* getRDailyQuestData(int type) const;
    Resource::Character* getRCharacterDataWSlot(int slot) const;  // battle slot
    // Every hero of design type 0 or 1; an empty list for any other type.
    const std::vector<Resource::Character*>& getRCharacters(int type) const;

    // ---- account ----
    void SetUserUUID(long long uuid);  // creates the account when absent
    long long getUserUUID() const;     // 0 without an account
    void SetMoneyLvData(int lv);
    void SetStageLvData(int lv);
    void SetCashData(int cash);
    void SetCoinData(int coin);
    void SetMoneyData(Number money);
    void SetTicketData(int ticket);
    void SetStoneData(int stone);
    void SetCurrentTime(int time);
    void SetWorldbossTime(int time);
    void SetStaminaData(int stamina);
    void SetStaminaData(int stamina, int lastStaminaTime);
    void SetTotiralProgress(int progress);
    void SetMontylyRemainDay(int days);
    void SetPurchaseData(int purchase);
    void SetDailyMoneyFillData(int count);
    void SetPopupPurchaseData(const std::string& pid);
    void SetRebirthStoneData(int stone);
    void SetRebirthNumData(int num);
    void SetMaxStageLVData(int lv);
    void SetMaxClickLVData(int lv);
    void SetMaxMoneyLVData(int lv);
    void SetClickLvData(int lv);  // also re-prices the tap and recomputes stats
    void SetRandomboxData(int type, int data, int num);
    void SetRandomStatueData(int index);
    void SetLastWorldStage(int key);

    int getRebirthStone() const;
    int getClickLevel() const;
    int getMaxClickSec() const;
    long long getMaxCriticalSec() const;
    bool isTotorialEnd() const;            // tutorial_progress is 100
    bool IsPurchase() const;               // purchase at least 1
    int getBattleProgressTime() const;     // current_time - last_battle
    int getWorldbossProgressTime() const;  // current_time - worldbossStartTime
    int getTotalMasteryLv() const;         // sum of every mastery level
    int getStatueOwnNum() const;           // size of ownedStatues
    int getTotalCharactersOwnGrade() const;

    // ---- player records from server answers ----
    void SetCharacterData(long long index, int shareIndex, int grade, int place, int pos,
                          int skill_end_time, int wakeup);
    void SetCharacterGradeData(int shareIndex, int grade);
    void SetWeaponData(long long index, int shareIndex, int equip_character, int grade);
    void SetMasteryData(long long index, int shareIndex, int lv);
    void SetStatueData(long long index, int shareIndex, int lv, bool owned);
    void SetMineData(long long index, int shareIndex, int lv, int update_time, int reward_data,
                     Number dps, Number hp);
    void SetWorldStageData(int area, int stage, int num);
    void SetWorldRewardData(int area, int reward_num);
    void SetDailyData(int type, int data);
    void SetDailyRewardData(int type, bool isReward);
    void SetMasteryUpgradeNum(int total, int today);
    void SetCharacterStoneData(int shareIndex, int num);
    void SetWeaponStoneData(int shareIndex, int num);
    void AddPostData(long long index, const std::string& reward_explain, int reward_type,
                     const std::string& sender, int data, int register_date, int number);
    void AddShopListData(long long index, int shop_type, int goods_type, int data, int num,
                         int price, bool is_purchase);
    // Places 1 to 10; any other place is reported and ignored.
    void SetTodayRanker(int place, const std::string& nickname, int try_count, Number damage);
    void SetYesterRanker(int place, const std::string& nickname, int try_count, Number damage);
    void SetMedalRanker(int place, const std::string& nickname, int try_count, Number medal);
    void ClearPostData();
    void ClearShopListData();
    void ClearMineData();
    void ClearWorldRewardData();

    // ---- marks ----
    bool GetUINew(int type) const;  // false when the key is absent
    void ClearUINew(int type);      // also clears isNew of every hero, weapon or statue
    bool getUIAlarm(int type) const;
    void ClearUIAlarm(int type);
    void InitIsNewData();
    void CheckAchievementAlarm();
    void CheckWorldbossAlarm();
    void CheckDailyQuestAlarm();
    void CheckWorldbossRewardAlarm();

    // ---- server address: the configured one (core/config.h) ----
    const std::string& getServerAddress() const { return Config::ServerAddress(); }
    void SetServerAddress(const std::string& address);

    // ---- load and release ----
    void DependShareData();     // links the design records to each other
    void DependResourceData();  // makes the missing player records and links them
    void DependMasteryData(Resource::Mastery* mastery);
    void InitData();  // the whole fixed order, once after the user data is read
    void ResetCharacter();
    void ResetWeapon();
    void ResetStatue();
    void SortCharacterMastery(Resource::Character* hero);
    void ReleaseAll();
    void ReleaseShareData();     // also empties the monster pools
    void ReleaseResourceData();  // also empties the parties and running skills
    void ReleaseLevelData();
    void ReleaseRankerData();

    // Sort orders; a missing link is reported and answers false.
    static bool CompareMasteryOrderS(const Share::Mastery* a, const Share::Mastery* b);
    static bool CompareMasteryOrderR(const Resource::Mastery* a, const Resource::Mastery* b);
    static bool CompareIndex_S(const Resource::Statue* a, const Resource::Statue* b);

    // ---- rules run by InitData and the linking ----
    void CalStatueDataAll();
    void CalWorldStageLv();
    void CalBattleSlot();
    void ResetParty();
    void ResetWorldbossParty();
    void InitStatData(StatData& stats);
    void InitWorldbossStatData(WorldbossStatData& stats);
    void CalStatWeapon();
    void CalClickUpgradePrice();
    void CalStatMastery();
    void CalStatStatue();
    void InitSkillTime();
    void CheckDailyQuest();
    void CheckAchievement();
    void CheckWorldboss();
    void CalStatCharacter(Resource::Character* hero);
    void CalStatWorldbossChar(Resource::Character* hero);
    void CalStatDaily();
    void CalStat();
    void CalStatWorldboss();
    void InitWorldbossTodayRank();
    void InitWorldbossYesterRank();
    void InitWorldbossMedalRank();
    void CheckMasteryLeaningAble(Resource::Mastery* mastery);
    void CheckWakeupLearnAble(Resource::Character* hero);
    void CheckEvolAble(Resource::Character* hero);
    void CheckEvolAble(Resource::Weapon* weapon);
    void ResetActiveSkillData(Resource::ActiveSkill* skill);

    // ---- stats, heroes, skills, artifacts ----
    // A party: heroes by slot (the battle party, the raid party, a mine crew).
    using Party = std::map<int, Resource::Character*>;

    // Combat stats. CalStatCharacter(hero) and CalStatWorldbossChar(hero)
    // are declared with the rules InitData runs, above.
    void CalStatCharacter(const Party& party);
    void CalStatPassive(Resource::Character* hero, const Resource::Passive* passive);
    // A mastery's value at a level; `second` is always set to 1.
    void CalMasteryData(const Share::Mastery* design, int level, Number& value, Number& second);
    void CalMasteryData(Resource::Mastery* mastery);  // stores it, then recomputes the hero
    Number getMasteryDataNext(Resource::Mastery* mastery, int n);
    void CalMasteryNextMul(const Share::Mastery* design, int level, int& nextLevel, int& multi);
    Number CalClickDamage(int extraLevels);
    Number getClickDamageNext(int n);
    void CalClickDamageNextMul(int level, int& nextLevel, int& multi);
    StatData CalStat(const Party& party, bool withSkills);
    void CalStatCombo(int combo);
    StatData CalStatComboWorld(int combo, const Party& party);
    void AddDPS(StatData& stats, int attackType, Number dps);
    void CalStatClickDamage(StatData& stats, const Party& party);
    void CalStatTransClkDmg(StatData& stats, const Party& party);
    void CalStatActived();
    void CalStatAchieve();
    void CalStatWorldbossChar(const Party& party);
    void CalStatWorldbossPassive(Resource::Character* hero, const Resource::Passive* passive);
    WorldbossStatData CalStatWorldboss(const Party& party, bool withSkills);
    WorldbossStatData CalStatComboWorldboss(int combo, const Party& party);
    void CalStatActivedWorldboss();
    void AddWorldbossDPS(WorldbossStatData& stats, int attackType, int heroClass, Number dps);
    void CalStatClickDamage(WorldbossStatData& stats, const Party& party);
    void CalStatTransClkDmg(WorldbossStatData& stats, const Party& party);
    // The rate mastery prices were last made with; kept for the process.
    float pricedMasteryRate = 1.0f;

    // Heroes and weapons progression.
    int getEvolNum(int grade) const;  // stones to evolve from grade to the next
    int getEvolNum(const Resource::Character* hero) const;
    int getEvolNum(const Resource::Weapon* weapon) const;
    int CalOpenStoneNum(int grade) const;  // stones to obtain an item at grade
    void AddCharacterStone(int shareIndex, int n);
    void AddWeaponStone(int shareIndex, int n);
    void ChangeWeapon(Resource::Weapon* weapon, Resource::Character* hero);
    bool IsNotEquipWeapon() const;  // some owned weapon is worn by no hero
    int getMonsterExchangeCoin(int grade) const;
    int getCardBreakNum(int grade) const;
    // Sort orders for the hero and weapon lists; a missing record answers false.
    static bool CompareCharacterOrderR(const Resource::Character* a, const Resource::Character* b);
    static bool CompareWeaponOrderR(const Resource::Weapon* a, const Resource::Weapon* b);
    static bool CompareDPS_C(const Resource::Character* a, const Resource::Character* b);
    static bool CompareGrade_C(const Resource::Character* a, const Resource::Character* b);
    static bool CompareName_C(const Resource::Character* a, const Resource::Character* b);
    static bool CompareStone_C(const Resource::Character* a, const Resource::Character* b);
    static bool CompareNotEquip_W(const Resource::Weapon* a, const Resource::Weapon* b);
    static bool CompareGrade_W(const Resource::Weapon* a, const Resource::Weapon* b);
    static bool CompareName_W(const Resource::Weapon* a, const Resource::Weapon* b);
    static bool CompareStone_W(const Resource::Weapon* a, const Resource::Weapon* b);

    // Active skills. ResetActiveSkillData and InitSkillTime are declared with
    // the rules InitData runs, above.
    void AddActiveSkill(Resource::Character* hero);  // battle
    void AddActiveSkill(Resource::Character* hero, const Party& party, StatData& stats);  // world
    void AddActiveSkill(int designIndex, int entryKind);  // a temporary entry (fairy)
    void AddWorldbossActiveSkill(Resource::Character* hero);
    void AddWorldbossActiveSkill(Resource::Character* hero, const Party& party,
                                 WorldbossStatData& stats);
    void AddWorldbossActiveSkill(int designIndex, int entryKind);
    void RemoveActiveSkill(int listIndex);
    void RemoveWorldbossActiveSkill(int listIndex);
    void RemoveAllActiveSkill();
    int FindRunningSkill(int kind) const;  // list index of the first of that kind, or -1
    int FindRunningSkillCount(int kind) const;
    Resource::ActiveSkill* getFairySkill() const;  // the last running temporary entry, or null
    bool CheckSkillMonsterKill();                  // adds a kill stack while kind 12 runs
    void ResetSkillCool();                         // every skill ready
    void CalStatActive(Resource::ActiveSkill* skill);
    void CalStatActiveWorldboss(Resource::ActiveSkill* skill);

    // Artifacts.
    int CalStatueBoxPrice() const;  // the next box, for the owned count + 1
    int CalStatueBoxPrice(int count) const;
    int CalStatueUpgradePrice(const Resource::Statue* statue) const;
    int CalStatueSellPayBack(const Resource::Statue* statue) const;
    int CalStatueSellPrice(const Resource::Statue* statue) const;
    void CalStatueData(Resource::Statue* statue);
    int CalStatueDPSUp() const;  // the current statueDpsPercent
    // ---- end of stats, heroes, skills, artifacts ----

    // ---- world stages, raid, quests, achievements, events, mines, texts ----
    // World stages and the raid.
    bool IsWorldStageUnlock(int area, int stage) const;
    bool IsWorldStageUnlockStageLV(int stageLevel) const;  // a new stage level opens a world stage
    int getWorldStageGrade(int area, int stage) const;     // 0 when never played
    void CalWorldNextStage(int& area, int& stage) const;
    // Where the stones drop: left unchanged for a hero no stage drops, (0, 0)
    // for such a weapon.
    void getItemWorldStage(int& area, int& stage, const Resource::Character* hero) const;
    void getItemWorldStage(int& area, int& stage, const Resource::Weapon* weapon) const;
    int getWorldClearChance(int grade) const;  // per cent; 0 without an entry
    bool IsWorldClearReward(int grade);        // draws; misses build the pity counter
    void DependWorldRewardData();
    const Share::WorldBossReward* getWorldbossGradeToReward(int place) const;
    void ChangeWorldbossParty(Resource::Character* hero, int slot);
    void AllRemoveWorldbossParty();
    // The clear reward's pity counter: one for the whole run, never stored.
    static int worldClearPity;

    // Quests, achievements and events.
    void DailyQuestReward(Resource::Daily_Quest* quest);
    Number getAchievementData(const Share::Achievement* achievement) const;  // -1: no counter
    bool IsAchievementClear(const Share::Achievement* achievement) const;
    void CheckEvent();

    // Mines.
    void DependMineData();
    void UpgradeMineLV(int mineIndex, int n);
    void ChangeMinePosParty(int mineIndex, const std::map<int, Resource::Character*>& crew);

    // Description texts.
    std::string getPassiveExpString(const Share::Weapon* weapon) const;
    std::string getSpPassiveExpSting(const Share::Weapon* weapon) const;
    std::string getWorldStageClearExpString(const Share::WorldStageClear* clear) const;

    // CalStatAchieve and CalStat(party, withSkills), needed here, are declared
    // with the combat stats above.
    // Daily quest types whose missing record has been reported, so that the
    // quest check, which runs on every tap, reports each one once.
    std::set<int> reportedMissingQuests;
    // ---- end of world stages, raid, quests, achievements, events, mines, texts ----

    // ---- user data, play counters, money, stages and the battle party ----
    // Play counters. The getters add what happened since the last update to
    // the account's totals (0 without an account).
    void AddClick(bool critical);
    void SetClickSec(int n);     // taps of the last second
    void SetCriClickSec(int n);  // critical taps of the last second
    void FairyKill();
    long long getClick() const;
    long long getMonsterKill() const;
    long long getBossKill() const;
    long long getBoxOpen() const;
    long long getCriticalClick() const;
    // Folds the counters into the account; run right after the user-update
    // request has been encoded.
    void InitUpdateUserData();
    // Folds the pending money into the account; run after encoding any
    // request that carries money.
    void InitUpdateMoney();
    void SetUpdateUserData(int post_num, int update_time);

    // Prices, money and upgrades. Prices are cached for 1, 10 and 100 levels;
    // any other count is priced on the spot.
    Number CalPrice(Number base, float ratio, int level, int count) const;
    Number getClickUpgradePrice(int count);
    bool UpgradeClickLV(int count);
    void CalMasteryUpgradePrice(Resource::Mastery* mastery);
    void CalMasteryUpgradePriceAll();
    Number getMasteryUpgradePrice(Resource::Mastery* mastery, int count);
    Number getMasteryUpgradePrice(const Share::Mastery* design, int count);
    bool UpgradeMasteryLv(Resource::Mastery* mastery, int count);
    Number getMoney() const;     // stored money + pending money
    Number getAccMoney() const;  // acc_money + pending money
    // Earnings held to the money capacity; returns what was added (see the
    // definition for the capped case), 0 when refused.
    Number AddMoney(Number amount);
    void AddMoneyIgnoreCapacity(Number amount);
    bool IsMoneyAdd() const;  // money is below the capacity
    Number getMoneyCapacity(int extraLevels) const;
    Number getMoneyCapacityUpgrade() const;
    void UpgradeMoneyLV();  // affordability is the caller's test
    int CalMoneyFillPrice() const;
    Number MoneyFill();
    Number getLastBossDropMoney() const;
    void getStamina(int& stamina, int& secondsToNext) const;
    int getStamina() const;
    Number CalOpenBrboxOpenMoney() const;
    int CalFairyShopResetPrice() const;
    int CalCoinShopResetPrice() const;
    void ResetFairyShopTime();
    void OpenFairyShop();
    float getSuperRebirthRatio() const;

    // Stages, kills and the battle party.
    bool SetStage(int level);  // false, nothing changed, when refused
    bool SetCurrentStageData(int level);
    const Share::Stage* getCurrentStage() const;
    const Share::Monster* getRandomMonster();  // null when no monster can be drawn
    void MonsterKill(const Share::Stage* stage, const Share::Monster* monster);
    void MonsterKill(const Share::Stage* stage, Number count);  // kills made while away
    void StageClear();
    int getSlotUnlockLevel(int slot) const;
    Resource::Character* getSlotUnlockRewardCharacter(int slot) const;
    // Deploys a hero in reserve or in a mine crew (slot 0 or below: the first
    // free open slot), or withdraws a hero from its battle slot. Returns the
    // slot; a refused deployment changes nothing and returns the slot asked
    // for when it is 0 or below, else 0.
    int ChangePosParty(Resource::Character* hero, int slot);
    void UndeployParty(int slotIndex);  // withdraws the hero of slot slotIndex + 1
    // ---- end of user data, play counters, money, stages and the battle party ----

private:
    void ReleaseRunningSkills();
    void SetRanker(RecordMap<WorldbossRankerData>& ranking, const char* which, int place,
                   const std::string& nickname, int try_count, Number damage);
};
