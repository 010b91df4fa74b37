/*
 * Exercises GameData, which holds design records in shareData, the player's records in
 * resourceData, and parties, rankings, alarms and counters beside them. The tests fill the tables
 * through fixture helpers and then call InitData: it links the design records to each other, adds
 * a placeholder for each design hero, weapon, mastery and statue the player lacks, links the
 * player's records and builds the owned lists. Records changed afterwards need another linking or
 * Reset call. ReportCapture gathers the messages about records that name unknown designs, and
 * ReleaseAll empties the state so that it can be filled again.
 */
#include "core/game_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/design_fixture.h"
#include "tests/support/report_capture.h"

namespace {

using fixture::kArcher;
using fixture::kBow;
using fixture::kClub;
using fixture::kKnight;
using fixture::kSlime;
using fixture::kSword;

// A game state with the fixture's design data and an account.
class GameDataTest : public ::testing::Test {
protected:
    // Stops before InitData, so that a test can first break or reorder design records, or add
    // player records, and then do the linking itself.
    void SetUp() override {
        fixture::BuildDesignData(gd);
        fixture::MakeAccount(gd);
    }

    GameData gd;
};

// The fixture's player: the Knight and the Archer owned, the Sword on the
// Knight, two statues, a few quests and a world stage.
class LinkedGameDataTest : public GameDataTest {
protected:
    // The design data of the base class has to be in place before InitData links to it. Mastery
    // 102 goes in before 101 and statue 3 before 2, so insertion order cannot account for the
    // sorted lists expected later. The Slime and the Club are left out and become the placeholders
    // that several tests look at.
    void SetUp() override {
        GameDataTest::SetUp();
        fixture::AddHero(gd, kKnight, 5001, 2, Resource::CHARACTER_PLACE_BATTLE, 1);
        fixture::AddHero(gd, kArcher, 5002, 3);
        fixture::AddMastery(gd, 102, 6001, 30);
        fixture::AddMastery(gd, 101, 6002, 4);
        fixture::AddWeapon(gd, kSword, 7001, 2, kKnight);
        fixture::AddWeapon(gd, kBow, 7002, 1);
        fixture::AddCharacterStone(gd, kKnight, 12);
        fixture::AddStatue(gd, 3, 9002, 2);
        fixture::AddStatue(gd, 2, 9001, 1);
        fixture::AddDailyQuest(gd, 1, 40, false);
        fixture::AddDailyQuest(gd, 2, 20, true);
        fixture::AddWorldStage(gd, 1, 1, 3);
        gd.InitData();
    }
};

// Turns the linked records into their indexes, so that one comparison checks both which masteries
// a hero has and their order, and a failure prints readable numbers.
std::vector<int> DesignMasteryOrder(const Share::Character* hero) {
    std::vector<int> indexes;
    for (const Share::Mastery* m : hero->masteryList) {
        indexes.push_back(m->index);
    }
    return indexes;
}

// Reads the design index that each player record carries, so the result compares directly with the
// design order: the Knight gives 102, 101, 103 on both sides.
std::vector<int> PlayerMasteryOrder(const Resource::Character* hero) {
    std::vector<int> indexes;
    for (const Resource::Mastery* m : hero->masteries) {
        indexes.push_back(m->share_mastery_index);
    }
    return indexes;
}

// The caller passes a pointer to the member that holds the design index, because heroes, weapons
// and statues name that member differently. The result keeps the order of the list, and an empty
// list gives an empty vector.
template <typename T>
std::vector<int> DesignIndexes(const std::vector<T*>& list, int T::*field) {
    std::vector<int> indexes;
    for (const T* record : list) {
        indexes.push_back(record->*field);
    }
    return indexes;
}

// ---------------------------------------------------------------------------
// Construction and the singleton

TEST(GameDataConstruction, StartsEmptyWithEveryMarkKeyFalse) {
    GameData gd;
    EXPECT_FALSE(gd.isUserDataLoaded);
    EXPECT_EQ(gd.resourceData.account, nullptr);
    EXPECT_TRUE(gd.shareData.characters.empty());
    EXPECT_TRUE(gd.runningSkills.empty());
    EXPECT_EQ(gd.updateUserData.clickCount, 0);

    std::vector<int> newKeys;
    for (const auto& entry : gd.newMarks) {
        newKeys.push_back(entry.first);
        EXPECT_FALSE(entry.second) << "new mark " << entry.first;
    }
    // Comparing the collected keys catches a missing key, an extra one and a change of order at
    // once.
    EXPECT_EQ(newKeys, (std::vector<int>{0, 1, 2}));

    std::vector<int> alarmKeys;
    for (const auto& entry : gd.alarms) {
        alarmKeys.push_back(entry.first);
        EXPECT_FALSE(entry.second) << "alarm " << entry.first;
    }
    // Key 6 is absent from the set, which is why the next test can use it as an alarm that was
    // never set.
    EXPECT_EQ(alarmKeys, (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8}));
}

// Reading or clearing an unknown key must not create it. Indexing a map with [] would insert the
// key, and the sizes would grow from 3 to 4 and from 8 to 9.
TEST(GameDataConstruction, MarksNeverSetReadFalseAndAddNoKey) {
    GameData gd;
    EXPECT_FALSE(gd.GetUINew(9));
    EXPECT_FALSE(gd.getUIAlarm(6));
    gd.ClearUINew(9);
    gd.ClearUIAlarm(6);
    EXPECT_EQ(gd.newMarks.size(), 3u);
    EXPECT_EQ(gd.alarms.size(), 8u);
}

TEST(GameDataConstruction, ServerAddressDefaultsToTheBuiltInSetting) {
    GameData gd;
    EXPECT_EQ(gd.getServerAddress(), GameData::kDefaultServerAddress);
    EXPECT_FALSE(gd.getServerAddress().empty());
    gd.SetServerAddress("http://127.0.0.1:9999/");
    EXPECT_EQ(gd.getServerAddress(), "http://127.0.0.1:9999/");
    // The address lives in Config and not in this object, so it would stay changed for later tests
    // after gd is gone.
    Config::Reset();
}

TEST(GameDataSingleton, CreatedOnceAndRecreatedAfterShutdownDelete) {
    // Needs a process in which no earlier test left the singleton alive; the delete at the end of
    // this test keeps that true for the tests after it.
    ASSERT_EQ(GameData::gameData, nullptr);
    GameData* first = GameData::getInstance();
    EXPECT_EQ(GameData::getInstance(), first);
    EXPECT_EQ(GameData::gameData, first);
    first->SetUserUUID(42);

    // The destructor clears the static pointer, so the next getInstance builds a new object. Its
    // user id of 0 instead of 42 shows that nothing was carried over.
    delete GameData::gameData;
    EXPECT_EQ(GameData::gameData, nullptr);

    GameData* second = GameData::getInstance();
    EXPECT_EQ(second->getUserUUID(), 0);
    delete GameData::gameData;
}

// ---------------------------------------------------------------------------
// Lookups

struct DesignLookup {
    // One row describes one design table: how to look a key up, how large the table is, and a key
    // known to be present. The result is a const void*, since the test only asks whether it is
    // null and the getters return different record types.
    const char* name;
    std::function<const void*(const GameData&, int)> find;
    std::function<size_t(const GameData&)> size;
    int presentKey;
};

// Most tables have a record under key 1. The others need their own key: world stages are numbered
// by area and stage, so the first is 11, and the rewards of the world boss start at 0. A new
// design getter gets its checks by adding a row here.
std::vector<DesignLookup> DesignLookups() {
    using G = const GameData&;
    return {
        {"Character", [](G g, int k) { return (const void*)g.getCharacterData(k); },
         [](G g) { return g.shareData.characters.size(); }, kKnight},
        {"Mastery", [](G g, int k) { return (const void*)g.getMasteryData(k); },
         [](G g) { return g.shareData.masteries.size(); }, 101},
        {"Weapon", [](G g, int k) { return (const void*)g.getWeaponData(k); },
         [](G g) { return g.shareData.weapons.size(); }, kSword},
        {"ActiveSkill", [](G g, int k) { return (const void*)g.getActiveSkillData(k); },
         [](G g) { return g.shareData.activeSkills.size(); }, 1},
        {"Passive", [](G g, int k) { return (const void*)g.getPassiveData(k); },
         [](G g) { return g.shareData.passives.size(); }, 1},
        {"Monster", [](G g, int k) { return (const void*)g.getMonsterData(k); },
         [](G g) { return g.shareData.monsters.size(); }, 1},
        {"HelpMonster", [](G g, int k) { return (const void*)g.getHelpMonsterData(k); },
         [](G g) { return g.shareData.helpMonsters.size(); }, 1},
        {"Stage", [](G g, int k) { return (const void*)g.getStageData(k); },
         [](G g) { return g.shareData.stages.size(); }, 1},
        {"AnimationObject", [](G g, int k) { return (const void*)g.getAnimationObjData(k); },
         [](G g) { return g.shareData.animationObjects.size(); }, 1},
        {"Sound", [](G g, int k) { return (const void*)g.getSoundData(k); },
         [](G g) { return g.shareData.sounds.size(); }, 1},
        {"Background", [](G g, int k) { return (const void*)g.getBackgroundData(k); },
         [](G g) { return g.shareData.backgrounds.size(); }, 1},
        {"StagePack", [](G g, int k) { return (const void*)g.getStagePackData(k); },
         [](G g) { return g.shareData.stagePacks.size(); }, 1},
        {"WorldArea", [](G g, int k) { return (const void*)g.getWorldAreaData(k); },
         [](G g) { return g.shareData.worldAreas.size(); }, 1},
        {"WorldStage", [](G g, int k) { return (const void*)g.getWorldStageData(k); },
         [](G g) { return g.shareData.worldStages.size(); }, 11},
        {"WorldMonster", [](G g, int k) { return (const void*)g.getWorldMonsterData(k); },
         [](G g) { return g.shareData.worldMonsters.size(); }, 1},
        {"WorldStageClear", [](G g, int k) { return (const void*)g.getWorldStageClearData(k); },
         [](G g) { return g.shareData.worldStageClears.size(); }, 1},
        {"Mine", [](G g, int k) { return (const void*)g.getMineData(k); },
         [](G g) { return g.shareData.mines.size(); }, 1},
        {"WorldReward", [](G g, int k) { return (const void*)g.getWorldRewardData(k); },
         [](G g) { return g.shareData.worldRewards.size(); }, 1},
        {"Statue", [](G g, int k) { return (const void*)g.getStatueData(k); },
         [](G g) { return g.shareData.statues.size(); }, 1},
        {"DailyQuest", [](G g, int k) { return (const void*)g.getDailyQuestData(k); },
         [](G g) { return g.shareData.dailyQuests.size(); }, 1},
        {"WorldbossReward", [](G g, int k) { return (const void*)g.getWorldbossRewardData(k); },
         [](G g) { return g.shareData.worldbossRewards.size(); }, 0},
        {"WorldbossMasteryGrade",
         [](G g, int k) { return (const void*)g.getWorldbossMasteryGradeData(k); },
         [](G g) { return g.shareData.worldbossMasteryGrades.size(); }, 1},
        {"WorldbossBoss", [](G g, int k) { return (const void*)g.getWorldbossBossData(k); },
         [](G g) { return g.shareData.worldbossBosses.size(); }, 1},
    };
}

TEST_F(GameDataTest, DesignLookupsFindPresentKeysAndMissNullWithoutAdding) {
    for (const DesignLookup& lookup : DesignLookups()) {
        // The size is taken before the lookups and compared after them, so a getter that inserts
        // an empty record for a missing key is caught even though it returns null.
        const size_t before = lookup.size(gd);
        EXPECT_NE(lookup.find(gd, lookup.presentKey), nullptr) << lookup.name;
        for (int missing : {-1, 999}) {
            EXPECT_EQ(lookup.find(gd, missing), nullptr) << lookup.name << " " << missing;
        }
        EXPECT_EQ(lookup.size(gd), before) << lookup.name;
    }
    // The two-argument form joins the numbers as area x 10 + stage: 1 and 2 give 12, 2 and 1 give
    // 21. Area 3 does not exist, so 31 finds nothing.
    EXPECT_EQ(gd.getWorldStageData(1, 2), gd.getWorldStageData(12));
    EXPECT_EQ(gd.getWorldStageData(2, 1)->stageKey, 21);
    EXPECT_EQ(gd.getWorldStageData(3, 1), nullptr);
}

TEST_F(GameDataTest, CountsAreTheDesignTableSizes) {
    EXPECT_EQ(gd.getBattleMaxLevel(), fixture::kStageCount);
    // Both limits are counted from the loaded tables, so an empty state gives 0 rather than a
    // built-in limit.
    EXPECT_EQ(gd.getWorldMaxArea(), 2);
    GameData empty;
    EXPECT_EQ(empty.getBattleMaxLevel(), 0);
    EXPECT_EQ(empty.getWorldMaxArea(), 0);
}

TEST_F(LinkedGameDataTest, PlayerLookupsMissNullWithoutAdding) {
    const GameData::ResourceData& r = gd.resourceData;
    // The second array below must list the same tables in the same order, because they are
    // compared by position and a failure names only that position.
    const size_t sizes[] = {r.characterStones.size(), r.characters.size(),
                            r.masteries.size(),       r.weaponStones.size(),
                            r.weapons.size(),         r.statues.size(),
                            r.achievements.size(),    r.worldbossAchievements.size(),
                            r.mines.size(),           r.worldStages.size(),
                            r.worldRewards.size(),    r.dailyQuests.size(),
                            gd.battleParty.size()};

    const int missing = 999;
    EXPECT_EQ(gd.getRCharacterStoneData(missing), nullptr);
    EXPECT_EQ(gd.getRCharacterData(missing), nullptr);
    EXPECT_EQ(gd.getRMasteryData(missing), nullptr);
    EXPECT_EQ(gd.getRWeaponStoneData(missing), nullptr);
    EXPECT_EQ(gd.getRWeaponData(missing), nullptr);
    EXPECT_EQ(gd.getRStatueData(missing), nullptr);
    EXPECT_EQ(gd.getRAchievementData(missing), nullptr);
    EXPECT_EQ(gd.getRAchievementWBData(missing), nullptr);
    EXPECT_EQ(gd.getRMineData(missing), nullptr);
    // Stage 1-2 exists in the design, but the player has a record only for 1-1. Linking makes no
    // placeholders for world stages, so callers must expect null here, unlike for heroes or
    // weapons.
    EXPECT_EQ(gd.getRWorldStageData(1, 2), nullptr);
    EXPECT_EQ(gd.getRWorldRewardData(missing), nullptr);
    EXPECT_EQ(gd.getRDailyQuestData(5), nullptr);
    EXPECT_EQ(gd.getRCharacterDataWSlot(4), nullptr);

    const size_t after[] = {r.characterStones.size(), r.characters.size(),
                            r.masteries.size(),       r.weaponStones.size(),
                            r.weapons.size(),         r.statues.size(),
                            r.achievements.size(),    r.worldbossAchievements.size(),
                            r.mines.size(),           r.worldStages.size(),
                            r.worldRewards.size(),    r.dailyQuests.size(),
                            gd.battleParty.size()};
    for (size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i) {
        EXPECT_EQ(after[i], sizes[i]) << "table " << i;
    }

    EXPECT_EQ(gd.getRWorldStageData(1, 1)->num, 3);
    EXPECT_EQ(gd.getRDailyQuestData(2)->data, 20);
    // The slot lookup reads battleParty, which the test fills by hand; a slot without an entry,
    // such as 4 above, gives null.
    gd.battleParty[1] = gd.getRCharacterData(kKnight);
    EXPECT_EQ(gd.getRCharacterDataWSlot(1), gd.getRCharacterData(kKnight));
}

TEST_F(LinkedGameDataTest, HeroesByDesignType) {
    // The groups include placeholders: the Slime is not owned and still appears under type 1. The
    // argument is also not the atkType, since the Archer has atkType 1 and is listed under 0.
    EXPECT_EQ(DesignIndexes(gd.getRCharacters(0), &Resource::Character::share_character_index),
              (std::vector<int>{kKnight, kArcher}));
    EXPECT_EQ(DesignIndexes(gd.getRCharacters(1), &Resource::Character::share_character_index),
              (std::vector<int>{kSlime}));
    EXPECT_TRUE(gd.getRCharacters(2).empty());
}

// ---------------------------------------------------------------------------
// Account

TEST(GameDataAccount, UserIdIsZeroBeforeLoginAndSetUserUUIDCreatesTheAccount) {
    GameData gd;
    EXPECT_EQ(gd.getUserUUID(), 0);
    EXPECT_EQ(gd.resourceData.account, nullptr);

    // The first call makes the account, and its clickPriceLevel starts at -1 rather than 0. The id
    // does not fit in 32 bits, so a narrower type on the way would change it.
    gd.SetUserUUID(12345678901LL);
    ASSERT_NE(gd.resourceData.account, nullptr);
    EXPECT_EQ(gd.getUserUUID(), 12345678901LL);
    EXPECT_EQ(gd.resourceData.account->clickPriceLevel, -1);

    // The address is remembered to show that the second call changes the id inside the same
    // account. A new account would lose the cash of 7 and leave other holders of the pointer with
    // a dead one.
    Resource::Account* account = gd.resourceData.account.get();
    gd.resourceData.account->cash = 7;
    gd.SetUserUUID(99);
    EXPECT_EQ(gd.resourceData.account.get(), account);
    EXPECT_EQ(gd.getUserUUID(), 99);
    EXPECT_EQ(gd.resourceData.account->cash, 7);
}

struct AccountSetterCase {
    // The field reader returns a long long so that unlike members fit one table: money as its full
    // integer, the popup id as 1 when it matches, the rest as plain numbers.
    const char* name;
    std::function<void(GameData&)> set;
    std::function<long long(const Resource::Account&)> field;
    long long expected;
};

// The two-argument stamina setter is checked by packing both members into one number, 26 x
// 10000000000 + 1700000200 = 261700000200. The time has ten digits and stays below the factor, so
// a wrong stamina and a wrong time each change the result.
std::vector<AccountSetterCase> AccountSetterCases() {
    using A = const Resource::Account&;
    return {
        {"SetMoneyLvData", [](GameData& g) { g.SetMoneyLvData(4); }, [](A a) { return a.money_lv; },
         4},
        {"SetStageLvData", [](GameData& g) { g.SetStageLvData(33); },
         [](A a) { return a.stage_lv; }, 33},
        {"SetCashData", [](GameData& g) { g.SetCashData(120); }, [](A a) { return a.cash; }, 120},
        {"SetCoinData", [](GameData& g) { g.SetCoinData(15); }, [](A a) { return a.coin; }, 15},
        {"SetMoneyData", [](GameData& g) { g.SetMoneyData(Number(12345, 2)); },
         [](A a) { return a.money.getFullInt64(); }, Number(12345, 2).getFullInt64()},
        {"SetTicketData", [](GameData& g) { g.SetTicketData(3); }, [](A a) { return a.ticket; }, 3},
        {"SetStoneData", [](GameData& g) { g.SetStoneData(8); }, [](A a) { return a.stone; }, 8},
        {"SetCurrentTime", [](GameData& g) { g.SetCurrentTime(1700000000); },
         [](A a) { return a.current_time; }, 1700000000},
        {"SetWorldbossTime", [](GameData& g) { g.SetWorldbossTime(1700000100); },
         [](A a) { return a.worldbossStartTime; }, 1700000100},
        {"SetStaminaData(stamina)", [](GameData& g) { g.SetStaminaData(25); },
         [](A a) { return a.stamina; }, 25},
        {"SetStaminaData(stamina, time)", [](GameData& g) { g.SetStaminaData(26, 1700000200); },
         [](A a) { return a.stamina * 10000000000LL + a.last_stamina_time; },
         26 * 10000000000LL + 1700000200},
        {"SetTotiralProgress", [](GameData& g) { g.SetTotiralProgress(100); },
         [](A a) { return a.tutorial_progress; }, 100},
        {"SetMontylyRemainDay", [](GameData& g) { g.SetMontylyRemainDay(29); },
         [](A a) { return a.monthly_remain_day; }, 29},
        {"SetPurchaseData", [](GameData& g) { g.SetPurchaseData(2); },
         [](A a) { return a.purchase; }, 2},
        {"SetDailyMoneyFillData", [](GameData& g) { g.SetDailyMoneyFillData(1); },
         [](A a) { return a.daily_money_fill; }, 1},
        {"SetPopupPurchaseData", [](GameData& g) { g.SetPopupPurchaseData("gem_pack"); },
         [](A a) { return (long long)(a.popup_pid == "gem_pack"); }, 1},
        {"SetRebirthStoneData", [](GameData& g) { g.SetRebirthStoneData(40); },
         [](A a) { return a.rebirth_stone; }, 40},
        {"SetRebirthNumData", [](GameData& g) { g.SetRebirthNumData(2); },
         [](A a) { return a.rebirth_num; }, 2},
        {"SetMaxStageLVData", [](GameData& g) { g.SetMaxStageLVData(77); },
         [](A a) { return a.max_stage_lv; }, 77},
        {"SetMaxClickLVData", [](GameData& g) { g.SetMaxClickLVData(60); },
         [](A a) { return a.max_click_lv; }, 60},
        {"SetMaxMoneyLVData", [](GameData& g) { g.SetMaxMoneyLVData(9); },
         [](A a) { return a.max_money_lv; }, 9},
    };
}

TEST(GameDataAccount, SettersStoreTheirFieldAndDoNothingWithoutAnAccount) {
    for (const AccountSetterCase& c : AccountSetterCases()) {
        // Each case gets its own state, because an account made for one setter would hide that the
        // next one creates or needs one.
        GameData gd;
        c.set(gd);  // an answer that arrives after ReleaseAll
        // Only SetUserUUID may make the account; a setter that did so would bring back a
        // half-filled player after a release.
        EXPECT_EQ(gd.resourceData.account, nullptr) << c.name;

        gd.SetUserUUID(1);
        c.set(gd);
        EXPECT_EQ(c.field(*gd.resourceData.account), c.expected) << c.name;
    }
}

// Covers the plain account members, the differences between two times and the totals over the
// player's records. Each has to give 0 or false on an empty state, so callers may ask before
// login.
TEST(GameDataAccount, GettersReadZeroWithoutAnAccount) {
    GameData gd;
    EXPECT_EQ(gd.getRebirthStone(), 0);
    EXPECT_EQ(gd.getClickLevel(), 0);
    EXPECT_EQ(gd.getMaxClickSec(), 0);
    EXPECT_EQ(gd.getMaxCriticalSec(), 0);
    EXPECT_FALSE(gd.isTotorialEnd());
    EXPECT_FALSE(gd.IsPurchase());
    EXPECT_EQ(gd.getBattleProgressTime(), 0);
    EXPECT_EQ(gd.getWorldbossProgressTime(), 0);
    EXPECT_EQ(gd.getTotalMasteryLv(), 0);
    EXPECT_EQ(gd.getStatueOwnNum(), 0);
    EXPECT_EQ(gd.getTotalCharactersOwnGrade(), 0);
}

TEST_F(LinkedGameDataTest, AccountGetters) {
    Resource::Account& a = *gd.resourceData.account;
    a.rebirth_stone = 11;
    a.click_lv = 12;
    a.max_click_sec = 13;
    // Larger than 32 bits can hold, so the getter has to return the wide type.
    a.max_critical_sec = 5000000000LL;
    a.current_time = 1000;
    a.last_battle = 400;
    a.worldbossStartTime = 900;
    EXPECT_EQ(gd.getRebirthStone(), 11);
    EXPECT_EQ(gd.getClickLevel(), 12);
    EXPECT_EQ(gd.getMaxClickSec(), 13);
    EXPECT_EQ(gd.getMaxCriticalSec(), 5000000000LL);
    // Both durations count from the account's current_time, not from the device clock: 1000 - 400
    // = 600 and 1000 - 900 = 100.
    EXPECT_EQ(gd.getBattleProgressTime(), 600);
    EXPECT_EQ(gd.getWorldbossProgressTime(), 100);

    const struct {
        int progress, purchase;
        bool tutorialEnd, purchased;
    } flags[] = {{99, 0, false, false}, {100, 1, true, true}, {101, 5, false, true}};
    // The tutorial counts as finished at exactly 100, so 101 reads as unfinished. A purchase
    // counts for 1 and for 5 alike.
    for (const auto& f : flags) {
        a.tutorial_progress = f.progress;
        a.purchase = f.purchase;
        EXPECT_EQ(gd.isTotorialEnd(), f.tutorialEnd) << f.progress;
        EXPECT_EQ(gd.IsPurchase(), f.purchased) << f.purchase;
    }

    // Masteries 102 (30) and 101 (4); every other mastery is a placeholder at 0.
    EXPECT_EQ(gd.getTotalMasteryLv(), 34);
    // Knight grade 2 and Archer grade 3; the Slime placeholder is not owned.
    EXPECT_EQ(gd.getTotalCharactersOwnGrade(), 5);
    EXPECT_EQ(gd.getStatueOwnNum(), 2);
}

// These values sit in GameData itself and not in the account, so unlike the account setters they
// are stored before any login.
TEST(GameDataAccount, RandomBoxStatueAndLastWorldStageNeedNoAccount) {
    GameData gd;
    gd.SetRandomboxData(2, 15, 3);
    gd.SetRandomStatueData(7);
    gd.SetLastWorldStage(21);
    EXPECT_EQ(gd.randomBoxType, 2);
    EXPECT_EQ(gd.randomBoxData, 15);
    EXPECT_EQ(gd.randomBoxNum, 3);
    EXPECT_EQ(gd.randomStatue, 7);
    EXPECT_EQ(gd.updateUserData.lastWorldStage, 21);
}

// ---------------------------------------------------------------------------
// Design links

TEST_F(GameDataTest, DependShareDataLinksEveryDesignRecord) {
    // The capture has to exist before the linking starts; that it stays empty shows that the
    // fixture's design data has no broken links, which the tests with broken data rely on.
    ReportCapture reports;
    gd.DependShareData();
    EXPECT_TRUE(reports.messages().empty());

    const Share::Character* knight = gd.getCharacterData(kKnight);
    // The masteries come in the order of their order member and not of their index, hence 102
    // before 101.
    EXPECT_EQ(DesignMasteryOrder(knight), (std::vector<int>{102, 101, 103}));
    EXPECT_EQ(DesignMasteryOrder(gd.getCharacterData(kArcher)), (std::vector<int>{201, 202}));
    EXPECT_EQ(gd.getMasteryData(101)->characterData, knight);
    EXPECT_EQ(knight->activeSkillData, gd.getActiveSkillData(1));
    EXPECT_EQ(knight->attackEffectData, gd.getAnimationObjData(1));
    EXPECT_EQ(knight->activeEffectData, gd.getAnimationObjData(2));
    // A hero without a skill is a valid design: the link stays null and nothing is reported.
    EXPECT_EQ(gd.getCharacterData(kSlime)->activeSkillData, nullptr);

    const Share::Weapon* sword = gd.getWeaponData(kSword);
    EXPECT_EQ(sword->passiveData, gd.getPassiveData(1));
    EXPECT_EQ(sword->spCharacterData, knight);
    EXPECT_EQ(sword->spPassiveData, gd.getPassiveData(2));
    EXPECT_EQ(gd.getWeaponData(kBow)->spPassiveData, nullptr);
    EXPECT_EQ(gd.getWeaponData(kClub)->passiveData, nullptr);

    // The stages are tied to their pack by level: 1 to 10 belong to pack 1, and those from 11 on
    // to pack 2.
    for (int lv = 1; lv <= fixture::kStageCount; ++lv) {
        EXPECT_EQ(gd.getStageData(lv)->stagePackData, gd.getStagePackData(lv <= 10 ? 1 : 2)) << lv;
    }
    EXPECT_EQ(gd.getStagePackData(2)->backgroundData, gd.getBackgroundData(2));

    const Share::WorldStage* w12 = gd.getWorldStageData(12);
    const Share::WorldArea* area1 = gd.getWorldAreaData(1);
    EXPECT_EQ(w12->areaData, area1);
    // The map of an area is keyed by the stage number within it, so world stage 12 is found under
    // 2 and not under 12.
    ASSERT_EQ(area1->stageMap.size(), 2u);
    EXPECT_EQ(area1->stageMap.at(2), w12);
    EXPECT_EQ(w12->bossMonsterData, gd.getMonsterData(4));
    EXPECT_EQ(w12->backgroundData, gd.getBackgroundData(3));
    ASSERT_EQ(w12->clearDataList.size(), 3u);
    // The clear conditions keep the order in which the stage names them, so the position in this
    // list carries meaning.
    EXPECT_EQ(w12->clearDataList[2], gd.getWorldStageClearData(3));

    EXPECT_EQ(gd.getWorldMonsterData(3)->worldStageData, gd.getWorldStageData(21));
    EXPECT_EQ(gd.getWorldMonsterData(3)->monsterData, gd.getMonsterData(5));
    EXPECT_EQ(gd.getWorldbossRewardData(0)->characterData, knight);
    EXPECT_EQ(gd.getWorldbossBossData(1)->backgroundData, gd.getBackgroundData(4));
}

// Linking has to rebuild the lists and not append to them. Otherwise a second run would leave the
// Knight with six masteries and the stage with six clear conditions.
TEST_F(GameDataTest, DependShareDataTwiceGivesTheSameLists) {
    gd.DependShareData();
    gd.DependShareData();
    EXPECT_EQ(DesignMasteryOrder(gd.getCharacterData(kKnight)), (std::vector<int>{102, 101, 103}));
    EXPECT_EQ(gd.getWorldAreaData(1)->stageMap.size(), 2u);
    EXPECT_EQ(gd.getWorldStageData(11)->clearDataList.size(), 3u);
}

// Masteries of equal order keep their index order, so the list never depends
// on the sort's whims.
TEST_F(GameDataTest, MasteriesOfEqualOrderKeepIndexOrder) {
    // The orders 1, 1 and 0 put 103 first, and the tie between 101 and 102 falls to the lower
    // index. The result differs from the usual 102, 101, 103, so the changed orders must have been
    // used.
    gd.shareData.masteries[101]->order = 1;
    gd.shareData.masteries[102]->order = 1;
    gd.shareData.masteries[103]->order = 0;
    gd.DependShareData();
    EXPECT_EQ(DesignMasteryOrder(gd.getCharacterData(kKnight)), (std::vector<int>{103, 101, 102}));
}

// ---------------------------------------------------------------------------
// Player links

TEST_F(LinkedGameDataTest, EveryDesignHeroWeaponMasteryAndStatueHasARecord) {
    // Walks the design tables rather than the player's, so a missing placeholder fails the test.
    // Each record must point at the very design object, and each hero and weapon at the stone
    // record of the same index, which is made even when the player has no stones.
    for (const auto& e : gd.shareData.characters) {
        const Resource::Character* hero = gd.getRCharacterData(e.first);
        ASSERT_NE(hero, nullptr) << "hero " << e.first;
        EXPECT_EQ(hero->share, e.second.get());
        ASSERT_NE(gd.getRCharacterStoneData(e.first), nullptr);
        EXPECT_EQ(hero->stoneRecord, gd.getRCharacterStoneData(e.first));
        EXPECT_EQ(hero->stoneRecord->share, e.second.get());
    }
    for (const auto& e : gd.shareData.weapons) {
        const Resource::Weapon* weapon = gd.getRWeaponData(e.first);
        ASSERT_NE(weapon, nullptr) << "weapon " << e.first;
        EXPECT_EQ(weapon->share, e.second.get());
        ASSERT_NE(gd.getRWeaponStoneData(e.first), nullptr);
        EXPECT_EQ(weapon->stoneRecord, gd.getRWeaponStoneData(e.first));
        EXPECT_EQ(weapon->stoneRecord->share, e.second.get());
    }
    for (const auto& e : gd.shareData.masteries) {
        const Resource::Mastery* mastery = gd.getRMasteryData(e.first);
        ASSERT_NE(mastery, nullptr) << "mastery " << e.first;
        EXPECT_EQ(mastery->share, e.second.get());
        // The owner is the player's hero record for the design hero of the mastery, whether that
        // hero is owned or only a placeholder.
        EXPECT_EQ(mastery->owner, gd.getRCharacterData(e.second->share_character_index));
    }
    for (const auto& e : gd.shareData.statues) {
        ASSERT_NE(gd.getRStatueData(e.first), nullptr) << "statue " << e.first;
        EXPECT_EQ(gd.getRStatueData(e.first)->share, e.second.get());
    }
}

TEST_F(LinkedGameDataTest, PlaceholdersAreNotOwnedAndTakeTheDesignGrade) {
    // A placeholder has index 0 and is not owned, but its grade comes from the design: 1 for the
    // Slime, 2 for the Club. A grade above 0 is therefore no sign of ownership; test the owned
    // flag.
    const Resource::Character* slime = gd.getRCharacterData(kSlime);
    EXPECT_FALSE(slime->owned);
    EXPECT_EQ(slime->grade, 1);
    EXPECT_EQ(slime->index, 0);
    EXPECT_EQ(gd.getRCharacterStoneData(kSlime)->num, 0);
    EXPECT_EQ(gd.getRCharacterStoneData(kKnight)->num, 12);

    EXPECT_TRUE(gd.getRCharacterData(kKnight)->owned);
    EXPECT_EQ(gd.getRCharacterData(kKnight)->grade, 2);

    const Resource::Weapon* club = gd.getRWeaponData(kClub);
    EXPECT_FALSE(club->owned);
    EXPECT_EQ(club->grade, 2);
    EXPECT_EQ(gd.getRWeaponStoneData(kClub)->num, 0);

    // Mastery records have their level to tell them apart: one the player has not learned is
    // present at level 0, which adds nothing to the mastery total.
    EXPECT_EQ(gd.getRMasteryData(103)->lv, 0);
    EXPECT_EQ(gd.getRMasteryData(102)->lv, 30);
    EXPECT_FALSE(gd.getRStatueData(1)->owned);
    EXPECT_TRUE(gd.getRStatueData(2)->owned);
}

TEST_F(LinkedGameDataTest, HeroRecordsAreLinkedWithTheirOwnSkillAndSortedMasteries) {
    Resource::Character* knight = gd.getRCharacterData(kKnight);
    // The player's list is sorted by the design order as well, so both sides can be read in step.
    EXPECT_EQ(PlayerMasteryOrder(knight), (std::vector<int>{102, 101, 103}));
    EXPECT_EQ(PlayerMasteryOrder(gd.getRCharacterData(kSlime)), (std::vector<int>{301}));
    EXPECT_EQ(knight->atkType, 0);
    EXPECT_EQ(gd.getRCharacterData(kArcher)->atkType, 1);
    ASSERT_NE(knight->raidStats, nullptr);

    ASSERT_NE(knight->activeSkill, nullptr);
    // Kind 1 marks the entry that belongs to a hero. The release tests use kind 2 for temporary
    // entries, which the running list has to free.
    EXPECT_EQ(knight->activeSkill->entryKind, 1);
    EXPECT_EQ(knight->activeSkill->owner, knight);
    EXPECT_EQ(knight->activeSkill->share, gd.getActiveSkillData(1));
    const Resource::Character* slime = gd.getRCharacterData(kSlime);
    // Each of these heroes has a skill entry, even the Slime, whose design names no skill. The
    // link to check before using the skill is share, not activeSkill.
    ASSERT_NE(slime->activeSkill, nullptr);
    EXPECT_EQ(slime->activeSkill->share, nullptr);
}

TEST_F(LinkedGameDataTest, WeaponsLinkTheirWearerBothWaysAndOwnTheirPassives) {
    Resource::Weapon* sword = gd.getRWeaponData(kSword);
    Resource::Character* knight = gd.getRCharacterData(kKnight);
    // The weapon record names its wearer by design index; linking turns that into pointers on both
    // sides, which have to agree. A weapon nobody wears and a hero without one keep null.
    EXPECT_EQ(sword->equippedHero, knight);
    EXPECT_EQ(knight->weapon, sword);
    EXPECT_EQ(gd.getRCharacterData(kArcher)->weapon, nullptr);
    EXPECT_EQ(gd.getRWeaponData(kBow)->equippedHero, nullptr);

    // Passive entries are made only where the design names one: the Sword has both, the Bow has no
    // special one and the Club has none. For weapons it is the entry itself that may be null.
    ASSERT_NE(sword->passive, nullptr);
    EXPECT_EQ(sword->passive->share, gd.getPassiveData(1));
    ASSERT_NE(sword->spPassive, nullptr);
    EXPECT_EQ(sword->spPassive->share, gd.getPassiveData(2));
    EXPECT_NE(gd.getRWeaponData(kBow)->passive, nullptr);
    EXPECT_EQ(gd.getRWeaponData(kBow)->spPassive, nullptr);
    EXPECT_EQ(gd.getRWeaponData(kClub)->passive, nullptr);
}

TEST_F(LinkedGameDataTest, QuestsWorldStagesAndTheCurrentStageAreLinked) {
    EXPECT_EQ(gd.getRDailyQuestData(1)->share, gd.getDailyQuestData(1));
    EXPECT_EQ(gd.getRWorldStageData(1, 1)->share, gd.getWorldStageData(11));
    // The stage is resolved to its design record once, so code that needs the current stage can
    // follow the pointer.
    EXPECT_EQ(gd.resourceData.account->currentStage, gd.getStageData(1));
}

TEST_F(GameDataTest, DependResourceDataWithoutAccountStillMakesEveryRecord) {
    // Without an account there is no current stage to link, but that must not stop the making of
    // the other records. The counts equal the design tables although no player record was added.
    gd.resourceData.account.reset();
    gd.InitData();
    EXPECT_EQ(gd.resourceData.characters.size(), gd.shareData.characters.size());
    EXPECT_EQ(gd.resourceData.statues.size(), gd.shareData.statues.size());
}

// ---------------------------------------------------------------------------
// Lists

TEST_F(LinkedGameDataTest, ResetListsSplitByOwnershipInKeyOrder) {
    // A reference to the live tables, so the checks after each Reset call below see the rebuilt
    // lists.
    const GameData::ResourceData& r = gd.resourceData;
    EXPECT_EQ(DesignIndexes(r.ownedHeroes, &Resource::Character::share_character_index),
              (std::vector<int>{kKnight, kArcher}));
    EXPECT_EQ(DesignIndexes(r.notOwnedHeroes, &Resource::Character::share_character_index),
              (std::vector<int>{kSlime}));
    EXPECT_EQ(DesignIndexes(r.ownedWeapons, &Resource::Weapon::share_weapon_index),
              (std::vector<int>{kSword, kBow}));
    EXPECT_EQ(DesignIndexes(r.notOwnedWeapons, &Resource::Weapon::share_weapon_index),
              (std::vector<int>{kClub}));
    // Statue 3 has the larger server id, so it follows statue 2.
    EXPECT_EQ(DesignIndexes(r.ownedStatues, &Resource::Statue::share_statue_index),
              (std::vector<int>{2, 3}));

    // Changing the flag moves nothing by itself; the record changes lists only when ResetCharacter
    // rebuilds both. The same call settles the evolution alarm, which was raised by hand and has
    // to be down afterwards.
    gd.getRCharacterData(kSlime)->owned = true;
    gd.alarms[UI_ALARM_CHARACTER_EVOL] = true;
    gd.ResetCharacter();
    EXPECT_EQ(r.ownedHeroes.size(), 3u);
    EXPECT_TRUE(r.notOwnedHeroes.empty());
    EXPECT_FALSE(gd.getUIAlarm(UI_ALARM_CHARACTER_EVOL));

    gd.getRWeaponData(kSword)->owned = false;
    gd.alarms[UI_ALARM_WEAPON_EVOL] = true;
    gd.ResetWeapon();
    // The Sword returns ahead of the Club because the list follows the design keys and not the
    // time at which a weapon was lost.
    EXPECT_EQ(DesignIndexes(r.notOwnedWeapons, &Resource::Weapon::share_weapon_index),
              (std::vector<int>{kSword, kClub}));
    EXPECT_FALSE(gd.getUIAlarm(UI_ALARM_WEAPON_EVOL));

    gd.getRStatueData(1)->owned = true;
    // Owned statues are ordered by this index and not by design key: 8000 is below 9001 and 9002,
    // so statue 1 comes first.
    gd.getRStatueData(1)->index = 8000;
    gd.ResetStatue();
    EXPECT_EQ(DesignIndexes(r.ownedStatues, &Resource::Statue::share_statue_index),
              (std::vector<int>{1, 2, 3}));
}

TEST(GameDataCompare, StatuesOwnedFirstThenByIndex) {
    // Ownership outweighs the index: the statue that is not owned has the lowest index, 1, and
    // still sorts after the owned one with 20. Among the owned, 10 comes before 20.
    Resource::Statue ownedLate, ownedEarly, notOwned;
    ownedLate.owned = true;
    ownedLate.index = 20;
    ownedEarly.owned = true;
    ownedEarly.index = 10;
    notOwned.index = 1;
    EXPECT_TRUE(GameData::CompareIndex_S(&ownedEarly, &ownedLate));
    EXPECT_FALSE(GameData::CompareIndex_S(&ownedLate, &ownedEarly));
    EXPECT_TRUE(GameData::CompareIndex_S(&ownedLate, &notOwned));
    EXPECT_FALSE(GameData::CompareIndex_S(&notOwned, &ownedEarly));
}

// A comparison with a missing record answers false and reports it instead of reading through null.
TEST(GameDataCompare, MasteryOrdersReportAMissingRecord) {
    ReportCapture reports;
    Share::Mastery a;
    EXPECT_FALSE(GameData::CompareMasteryOrderS(&a, nullptr));
    EXPECT_TRUE(reports.Contains("ERROR -- CompareMasteryOrderS NULL"));

    // The player-side comparison needs the design link of both records, since the order is kept
    // there. A record without a link counts as missing.
    Resource::Mastery unlinked, linked;
    linked.share = &a;
    EXPECT_FALSE(GameData::CompareMasteryOrderR(&unlinked, &linked));
    EXPECT_TRUE(reports.Contains("ERROR -- CompareMasteryOrderR NULL"));
}

// ---------------------------------------------------------------------------
// Guarded links and unknown design indexes

TEST_F(GameDataTest, BrokenDesignLinksAreReportedAndLinkingGoesOn) {
    // Four links are broken in different tables before one InitData call, so the test also shows
    // that an early failure does not keep the later ones from being found.
    gd.shareData.masteries[999] = std::make_unique<Share::Mastery>();
    gd.shareData.masteries[999]->index = 999;
    gd.shareData.masteries[999]->share_character_index = 77;    // no such hero
    gd.shareData.characters[kArcher]->share_active_index = 55;  // no such skill
    gd.shareData.worldStages[11]->area = 9;                     // no such area
    // Four conditions are named, but only the first three are used. Of 1, 42 and 3 the unknown 42
    // is dropped, which leaves 1 and 3; the fourth entry does not move up to fill the gap.
    gd.shareData.worldStages[12]->stage_clear = {1, 42, 3, 2};  // clear 42 missing

    ReportCapture reports;
    gd.InitData();

    EXPECT_TRUE(reports.Contains("Mastery(999) names no hero(77)"));
    EXPECT_TRUE(reports.Contains("Character(2) names no active skill(55)"));
    EXPECT_TRUE(reports.Contains("WorldStage(11) names no world area(9)"));
    EXPECT_TRUE(reports.Contains("WorldStage(12) names no clear condition(42)"));

    EXPECT_EQ(gd.getMasteryData(999)->characterData, nullptr);
    // The player's record is still made for a mastery without a hero, so code that walks the
    // mastery table has to allow for a null owner.
    const Resource::Mastery* orphan = gd.getRMasteryData(999);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->owner, nullptr);
    EXPECT_EQ(gd.getCharacterData(kArcher)->activeSkillData, nullptr);
    // The entry exists as for other heroes; only its design link is null, exactly as for a hero
    // whose design has no skill.
    EXPECT_EQ(gd.getRCharacterData(kArcher)->activeSkill->share, nullptr);
    EXPECT_EQ(gd.getWorldStageData(11)->areaData, nullptr);
    // The stage has lost its area, and area 1 does not list it either, so the two directions
    // agree.
    EXPECT_EQ(gd.getWorldAreaData(1)->stageMap.count(1), 0u);
    // Only the first three entries count; the missing one is left out.
    const auto& clears = gd.getWorldStageData(12)->clearDataList;
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[0], gd.getWorldStageClearData(1));
    EXPECT_EQ(clears[1], gd.getWorldStageClearData(3));
    // Everything else linked as usual.
    EXPECT_EQ(PlayerMasteryOrder(gd.getRCharacterData(kKnight)), (std::vector<int>{102, 101, 103}));
}

TEST_F(GameDataTest, PlayerRecordsNamingUnknownDesignsAreSkippedWithAReport) {
    // Each helper adds a record whose design index exists nowhere in the fixture. The world stage
    // 9-3 is reported under its joined key, 9 x 10 + 3 = 93.
    fixture::AddHero(gd, 99, 5099, 1);
    fixture::AddCharacterStone(gd, 98, 4);
    fixture::AddMastery(gd, 999, 6099, 5);
    fixture::AddWeapon(gd, 97, 7099, 1);
    fixture::AddWeaponStone(gd, 96, 2);
    fixture::AddStatue(gd, 95, 9099, 1);
    fixture::AddDailyQuest(gd, 94, 1, false);
    fixture::AddWorldStage(gd, 9, 3, 1);

    ReportCapture reports;
    gd.InitData();

    const char* expected[] = {"Character(99)",   "CharacterStone(98)", "Mastery(999)",
                              "Weapon(97)",      "WeaponStone(96)",    "Statue(95)",
                              "Daily quest(94)", "WorldStage(93)"};
    for (const char* fragment : expected) {
        EXPECT_TRUE(reports.Contains(fragment)) << fragment;
    }
    // Skipping means that the record is taken out, not kept without a link. A record found after
    // InitData in one of these tables therefore has a design record behind it.
    EXPECT_EQ(gd.getRCharacterData(99), nullptr);
    EXPECT_EQ(gd.getRCharacterStoneData(98), nullptr);
    EXPECT_EQ(gd.getRMasteryData(999), nullptr);
    EXPECT_EQ(gd.getRWeaponData(97), nullptr);
    EXPECT_EQ(gd.getRWeaponStoneData(96), nullptr);
    EXPECT_EQ(gd.getRStatueData(95), nullptr);
    EXPECT_EQ(gd.getRDailyQuestData(94), nullptr);
    EXPECT_EQ(gd.getRWorldStageData(9, 3), nullptr);
    // The unknown hero and statue are gone and the placeholders are in, so both tables match the
    // design in size.
    EXPECT_EQ(gd.resourceData.characters.size(), gd.shareData.characters.size());
    EXPECT_EQ(gd.resourceData.statues.size(), gd.shareData.statues.size());
}

TEST_F(GameDataTest, WeaponWornByAnUnknownOrTakenHeroIsKeptUnworn) {
    fixture::AddHero(gd, kKnight, 5001, 1);
    fixture::AddWeapon(gd, kSword, 7001, 1, kKnight);
    // The weapons are linked in key order, so the Sword claims the Knight first and the Bow loses
    // him. The Bow stays the player's weapon and is only left unworn.
    fixture::AddWeapon(gd, kBow, 7002, 1, kKnight);  // the Knight already wears the Sword
    fixture::AddWeapon(gd, kClub, 7003, 1, 88);      // no such hero

    ReportCapture reports;
    gd.InitData();

    EXPECT_TRUE(reports.Contains("Weapon(1) and Weapon(2) both worn by hero(1)"));
    EXPECT_TRUE(reports.Contains("Weapon(3) worn by unknown hero(88)"));
    Resource::Character* knight = gd.getRCharacterData(kKnight);
    EXPECT_EQ(knight->weapon, gd.getRWeaponData(kSword));
    EXPECT_EQ(gd.getRWeaponData(kSword)->equippedHero, knight);
    for (int index : {kBow, kClub}) {
        EXPECT_EQ(gd.getRWeaponData(index)->equippedHero, nullptr) << index;
        // The stored wearer is set to 0 along with the null pointer, so the record does not go on
        // naming a hero who does not carry the weapon.
        EXPECT_EQ(gd.getRWeaponData(index)->equip_character, 0) << index;
    }
}

// ---------------------------------------------------------------------------
// Setters from server answers

TEST_F(LinkedGameDataTest, WorldStageRecordsAreUpdatedMadeOrSkipped) {
    // The record is updated in place, so pointers taken earlier stay valid and see the new count,
    // 2 in place of 3.
    Resource::WorldStage* existing = gd.getRWorldStageData(1, 1);
    gd.SetWorldStageData(1, 1, 2);
    EXPECT_EQ(gd.getRWorldStageData(1, 1), existing);
    EXPECT_EQ(existing->num, 2);

    // Stage 2-1 is in the design but not yet among the player's records. The new record gets the
    // key 2 x 10 + 1 = 21 and its design link at once, without another InitData.
    gd.SetWorldStageData(2, 1, 1);
    const Resource::WorldStage* made = gd.getRWorldStageData(2, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->key, 21);
    EXPECT_EQ(made->area, 2);
    EXPECT_EQ(made->stage, 1);
    EXPECT_EQ(made->num, 1);
    EXPECT_EQ(made->share, gd.getWorldStageData(21));

    ReportCapture reports;
    // With no design record for 5-5 the answer is reported and dropped.
    gd.SetWorldStageData(5, 5, 3);
    EXPECT_TRUE(reports.Contains("WorldStage(5-5)"));
    EXPECT_EQ(gd.getRWorldStageData(5, 5), nullptr);
}

TEST_F(GameDataTest, WorldRewardsReplaceTheEarlierRecordAndClear) {
    // The area is the key, so the second call leaves one record with the later number and not two.
    gd.SetWorldRewardData(1, 1);
    gd.SetWorldRewardData(1, 2);
    ASSERT_EQ(gd.resourceData.worldRewards.size(), 1u);
    EXPECT_EQ(gd.getRWorldRewardData(1)->reward_num, 2);
    EXPECT_EQ(gd.getRWorldRewardData(1)->area, 1);

    ReportCapture reports;
    gd.SetWorldRewardData(7, 1);
    EXPECT_TRUE(reports.Contains("WorldReward(7)"));
    EXPECT_EQ(gd.getRWorldRewardData(7), nullptr);

    gd.ClearWorldRewardData();
    EXPECT_TRUE(gd.resourceData.worldRewards.empty());
}

TEST_F(GameDataTest, MinesAreFoundOrMadeWithEveryMember) {
    // The first number is the mine's own index and the second the design index, which is the key
    // for later lookups. The arguments differ from each other, so two swapped members would show.
    gd.SetMineData(8001, 1, 3, 1700000000, 4, Number(50), Number(12345, 1));
    Resource::Mine* mine = gd.getRMineData(1);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->index, 8001);
    EXPECT_EQ(mine->share_mine_index, 1);
    EXPECT_EQ(mine->lv, 3);
    EXPECT_EQ(mine->update_time, 1700000000);
    EXPECT_EQ(mine->reward_data, 4);
    EXPECT_EQ(mine->dps, Number(50));
    EXPECT_EQ(mine->hp, Number(12345, 1));
    EXPECT_TRUE(mine->isOpen);
    EXPECT_EQ(mine->share, gd.getMineData(1));

    // An entry without a hero is enough to mark the crew: if the next call replaced the record
    // instead of updating it, the crew would be empty.
    mine->crew[1] = nullptr;
    gd.SetMineData(8001, 1, 4, 1700000100, 5, Number(60), Number(70));
    EXPECT_EQ(gd.getRMineData(1), mine);  // updated in place, its crew kept
    EXPECT_EQ(mine->lv, 4);
    EXPECT_EQ(mine->crew.size(), 1u);

    ReportCapture reports;
    // Mine 9 has no design record, so nothing is stored and the call only leaves a report.
    gd.SetMineData(8009, 9, 1, 0, 0, Number(0), Number(0));
    EXPECT_TRUE(reports.Contains("Mine(9)"));
    EXPECT_EQ(gd.getRMineData(9), nullptr);

    gd.ClearMineData();
    EXPECT_TRUE(gd.resourceData.mines.empty());
}

TEST_F(LinkedGameDataTest, DailyRewardFlagIsStoredOrReported) {
    // Each call reverses the quest's starting value: quest 1 was not rewarded and quest 2 was. The
    // flag is thus seen to be written in both directions.
    gd.SetDailyRewardData(1, true);
    EXPECT_TRUE(gd.getRDailyQuestData(1)->is_reward);
    gd.SetDailyRewardData(2, false);
    EXPECT_FALSE(gd.getRDailyQuestData(2)->is_reward);

    ReportCapture reports;
    // A quest the player does not have is reported, and no record is made for it, in contrast to
    // world stages and mines.
    gd.SetDailyRewardData(6, true);
    EXPECT_TRUE(reports.Contains("Daily quest(6) not found"));
    EXPECT_EQ(gd.getRDailyQuestData(6), nullptr);
}

TEST_F(GameDataTest, ShopItemsGoToTheirListAndOtherShopsAreNotKept) {
    // The second argument chooses the shop: 1 goes to the coin list, 0 to the fairy list, and 2 is
    // not kept at all. Items 1 and 3 therefore share a list in the order of the calls.
    gd.AddShopListData(1, 1, 2, 3, 4, 5, true);
    gd.AddShopListData(2, 0, 1, 1, 1, 1, false);
    gd.AddShopListData(3, 1, 1, 1, 1, 1, false);
    gd.AddShopListData(4, 2, 1, 1, 1, 1, false);
    ASSERT_EQ(gd.resourceData.coinShopList.size(), 2u);
    ASSERT_EQ(gd.resourceData.fairyShopList.size(), 1u);
    const Resource::ShopItem& first = *gd.resourceData.coinShopList[0];
    EXPECT_EQ(first.index, 1);
    EXPECT_EQ(first.shop_type, 1);
    EXPECT_EQ(first.goods_type, 2);
    EXPECT_EQ(first.data, 3);
    EXPECT_EQ(first.num, 4);
    EXPECT_EQ(first.price, 5);
    EXPECT_TRUE(first.is_purchase);
    EXPECT_EQ(gd.resourceData.coinShopList[1]->index, 3);
    EXPECT_EQ(gd.resourceData.fairyShopList[0]->index, 2);

    gd.ClearShopListData();
    EXPECT_TRUE(gd.resourceData.coinShopList.empty());
    EXPECT_TRUE(gd.resourceData.fairyShopList.empty());
}

TEST_F(GameDataTest, PostsAreAppendedInOrderAndCleared) {
    // Post indexes are wider than 32 bits. Posts form a plain list in the order of arrival, so
    // they are read by position and not looked up by key.
    gd.AddPostData(30000000001LL, "Welcome gift", 2, "Operator", 100, 1700000000, 1);
    gd.AddPostData(30000000002LL, "Event", 3, "Events", 5, 1700000001, 2);
    ASSERT_EQ(gd.resourceData.posts.size(), 2u);
    const Resource::Post& post = *gd.resourceData.posts[0];
    EXPECT_EQ(post.index, 30000000001LL);
    EXPECT_EQ(post.reward_explain, "Welcome gift");
    EXPECT_EQ(post.reward_type, 2);
    EXPECT_EQ(post.sender, "Operator");
    EXPECT_EQ(post.data, 100);
    EXPECT_EQ(post.register_date, 1700000000);
    EXPECT_EQ(post.number, 1);
    EXPECT_EQ(gd.resourceData.posts[1]->index, 30000000002LL);

    gd.ClearPostData();
    EXPECT_TRUE(gd.resourceData.posts.empty());
}

// The three rankings share one set of checks. Each row pairs a setter with a pointer to the table
// it must fill, so a setter that writes to the wrong table fails on the size.
TEST_F(GameDataTest, RankersFillPlacesOneToTenOnly) {
    struct Ranking {
        const char* name;
        std::function<void(GameData&, int, Number)> set;
        RecordMap<WorldbossRankerData> GameData::*table;
    };
    const Ranking rankings[] = {
        {"Today", [](GameData& g, int p, Number d) { g.SetTodayRanker(p, "Ann", 3, d); },
         &GameData::todayRanker},
        {"Yesterday", [](GameData& g, int p, Number d) { g.SetYesterRanker(p, "Ann", 3, d); },
         &GameData::yesterRanker},
        {"Medal", [](GameData& g, int p, Number d) { g.SetMedalRanker(p, "Ann", 3, d); },
         &GameData::medalRanker},
    };
    for (const Ranking& r : rankings) {
        // A capture per ranking keeps the message count apart: the two expected reports are those
        // for places 0 and 11 of this ranking alone.
        ReportCapture reports;
        r.set(gd, 1, Number(5000));
        r.set(gd, 10, Number(10));
        r.set(gd, 1, Number(6000));  // overwrites the place
        r.set(gd, 0, Number(1));
        r.set(gd, 11, Number(1));
        const RecordMap<WorldbossRankerData>& table = gd.*(r.table);
        // Five calls leave two records: places 1 and 10 are accepted, the second call for place 1
        // overwrites its damage with 6000, and 0 and 11 are refused.
        ASSERT_EQ(table.size(), 2u) << r.name;
        EXPECT_EQ(table.at(1)->nickname, "Ann");
        EXPECT_EQ(table.at(1)->try_count, 3);
        EXPECT_EQ(table.at(1)->damage, Number(6000)) << r.name;
        EXPECT_EQ(reports.messages().size(), 2u) << r.name;
        EXPECT_TRUE(reports.Contains("place(11) out of range")) << r.name;
    }
}

// ---------------------------------------------------------------------------
// Marks

TEST_F(LinkedGameDataTest, ClearUINewClearsTheMarkAndTheFlagsOfItsKindOnly) {
    // A new mark has two levels, one flag for the kind and an isNew flag on each record. Clearing
    // a kind has to reset both, while the other kinds keep theirs.
    gd.newMarks[UI_NEW_CHARACTER] = true;
    gd.newMarks[UI_NEW_WEAPON] = true;
    gd.getRCharacterData(kKnight)->isNew = true;
    gd.getRWeaponData(kSword)->isNew = true;
    gd.getRStatueData(2)->isNew = true;

    gd.ClearUINew(UI_NEW_CHARACTER);
    EXPECT_FALSE(gd.GetUINew(UI_NEW_CHARACTER));
    EXPECT_FALSE(gd.getRCharacterData(kKnight)->isNew);
    EXPECT_TRUE(gd.GetUINew(UI_NEW_WEAPON));
    EXPECT_TRUE(gd.getRWeaponData(kSword)->isNew);

    gd.ClearUINew(UI_NEW_WEAPON);
    EXPECT_FALSE(gd.getRWeaponData(kSword)->isNew);
    EXPECT_TRUE(gd.getRStatueData(2)->isNew);
    gd.ClearUINew(UI_NEW_STATUE);
    EXPECT_FALSE(gd.getRStatueData(2)->isNew);
}

TEST_F(LinkedGameDataTest, AlarmChecks) {
    Resource::Daily_Quest* taps = gd.getRDailyQuestData(1);
    Resource::Daily_Quest* crits = gd.getRDailyQuestData(2);
    // A reward is waiting when the quest is complete and not yet rewarded. Both quests are
    // complete here, but quest 2 already has its reward, so only quest 1 raises the alarm.
    taps->isComplete = true;
    crits->isComplete = true;  // already rewarded
    gd.CheckDailyQuestAlarm();
    EXPECT_TRUE(taps->isRewardWaiting);
    EXPECT_FALSE(crits->isRewardWaiting);
    EXPECT_TRUE(gd.getUIAlarm(UI_ALARM_DAILY_QUEST));
    // The stored alarm follows at the next check and not when the flag changes, so code that gives
    // out a reward has to call the check again.
    taps->is_reward = true;
    gd.CheckDailyQuestAlarm();
    EXPECT_FALSE(gd.getUIAlarm(UI_ALARM_DAILY_QUEST));

    // The records are put straight into the tables, since these checks only look at isNew. It is
    // set for the achievement and left false for the world boss one, so only the first alarm
    // rises.
    gd.resourceData.achievements[1] = std::make_unique<Resource::Achevement>();
    gd.resourceData.achievements[1]->index = 1;
    gd.resourceData.achievements[1]->isNew = true;
    gd.resourceData.worldbossAchievements[1] = std::make_unique<Resource::Achevement>();
    gd.CheckAchievementAlarm();
    gd.CheckWorldbossAlarm();
    EXPECT_TRUE(gd.getUIAlarm(UI_ALARM_ACHIEVEMENT));
    EXPECT_FALSE(gd.getUIAlarm(UI_ALARM_WORLDBOSS_ACHIEVE));

    // InitIsNewData takes the reward alarm from the account and drops both achievement alarms,
    // along with the isNew flags behind them. Without clearing the flags, the next achievement
    // check would raise the alarm again.
    gd.resourceData.account->isreward = 1;
    gd.alarms[UI_ALARM_WORLDBOSS_ACHIEVE] = true;
    gd.InitIsNewData();
    EXPECT_TRUE(gd.getUIAlarm(UI_ALARM_WORLDBOSS_REWARD));
    EXPECT_FALSE(gd.getUIAlarm(UI_ALARM_ACHIEVEMENT));
    EXPECT_FALSE(gd.getUIAlarm(UI_ALARM_WORLDBOSS_ACHIEVE));
    EXPECT_FALSE(gd.resourceData.achievements[1]->isNew);

    gd.resourceData.account->isreward = 0;
    gd.CheckWorldbossRewardAlarm();
    EXPECT_FALSE(gd.getUIAlarm(UI_ALARM_WORLDBOSS_REWARD));
    gd.ClearUIAlarm(UI_ALARM_DAILY_QUEST);
    EXPECT_FALSE(gd.getUIAlarm(UI_ALARM_DAILY_QUEST));
}

// ---------------------------------------------------------------------------
// Release

TEST_F(LinkedGameDataTest, ReleaseAllFreesEverythingAndClearsTheFlag) {
    // A temporary skill entry belongs to the running list; the sanitizer's
    // leak check fails the test if ReleaseAll leaves it behind.
    auto* fairy = new Resource::ActiveSkill();
    fairy->entryKind = 2;
    gd.runningSkills.push_back(fairy);
    // This entry belongs to the Knight and has kind 1. Releasing must free the temporary entry but
    // only forget this one, or the skill would be freed twice.
    gd.runningSkills.push_back(gd.getRCharacterData(kKnight)->activeSkill.get());
    // The parties and the reserve list hold plain pointers to hero records, so they have to be
    // emptied when those records are freed.
    gd.battleParty[1] = gd.getRCharacterData(kKnight);
    gd.worldbossParty[1] = gd.getRCharacterData(kArcher);
    gd.reserveList.push_back(gd.getRCharacterData(kArcher));
    gd.SetTodayRanker(1, "Ann", 1, Number(1));
    gd.SetYesterRanker(1, "Ann", 1, Number(1));
    gd.SetMedalRanker(1, "Ann", 1, Number(1));
    gd.AddPostData(1, "gift", 1, "op", 1, 1, 1);
    gd.AddShopListData(1, 1, 1, 1, 1, 1, false);
    gd.SetMineData(1, 1, 1, 1, 1, Number(1), Number(1));
    gd.SetWorldRewardData(1, 1);
    gd.levelData.event.push_back(EventTime{1, 2, 0, 5});
    gd.updateUserData.clickCount = 5;
    gd.updateUserData.pendingMoney = Number(100);
    gd.updateUserData.combo = 7;
    gd.isUserDataLoaded = true;

    gd.ReleaseAll();

    EXPECT_FALSE(gd.isUserDataLoaded);
    // The account is gone as well, and the user id reads 0 as before login.
    EXPECT_EQ(gd.getUserUUID(), 0);
    EXPECT_TRUE(gd.runningSkills.empty());
    EXPECT_TRUE(gd.battleParty.empty());
    EXPECT_TRUE(gd.worldbossParty.empty());
    EXPECT_TRUE(gd.reserveList.empty());
    EXPECT_TRUE(gd.todayRanker.empty());
    EXPECT_TRUE(gd.yesterRanker.empty());
    EXPECT_TRUE(gd.medalRanker.empty());
    EXPECT_TRUE(gd.allStageMonsters.empty());
    EXPECT_TRUE(gd.goblinMonsters.empty());

    const GameData::ShareData& s = gd.shareData;
    // The sizes are copied after the release, so each entry shows what is left of its table. A
    // design table added to ShareData needs a line here to be checked.
    const size_t designSizes[] = {s.characters.size(),
                                  s.masteries.size(),
                                  s.weapons.size(),
                                  s.activeSkills.size(),
                                  s.passives.size(),
                                  s.monsters.size(),
                                  s.helpMonsters.size(),
                                  s.stages.size(),
                                  s.animationObjects.size(),
                                  s.moneyCaps.size(),
                                  s.dailyQuests.size(),
                                  s.achievements.size(),
                                  s.worldbossAchievements.size(),
                                  s.sounds.size(),
                                  s.backgrounds.size(),
                                  s.stagePacks.size(),
                                  s.worldAreas.size(),
                                  s.worldStages.size(),
                                  s.worldMonsters.size(),
                                  s.worldStageClears.size(),
                                  s.mines.size(),
                                  s.worldRewards.size(),
                                  s.statues.size(),
                                  s.worldbossRewards.size(),
                                  s.worldbossMasteryGrades.size(),
                                  s.worldbossBosses.size()};
    // Ties the array to the fixed bound of the loop below, so that neither can change without the
    // other.
    EXPECT_EQ(sizeof(designSizes) / sizeof(designSizes[0]), 26u);
    for (size_t i = 0; i < 26; ++i) {
        EXPECT_EQ(designSizes[i], 0u) << "design table " << i;
    }

    const GameData::ResourceData& r = gd.resourceData;
    // Includes the lists built from the records, such as ownedHeroes and heroesType0. They hold
    // pointers into the record tables, and one left filled would point at freed heroes.
    const size_t playerSizes[] = {r.characterStones.size(), r.characters.size(),
                                  r.masteries.size(),       r.weaponStones.size(),
                                  r.weapons.size(),         r.ownedHeroes.size(),
                                  r.notOwnedHeroes.size(),  r.heroesType0.size(),
                                  r.heroesType1.size(),     r.ownedWeapons.size(),
                                  r.notOwnedWeapons.size(), r.dailyQuests.size(),
                                  r.achievements.size(),    r.worldbossAchievements.size(),
                                  r.posts.size(),           r.worldStages.size(),
                                  r.mines.size(),           r.coinShopList.size(),
                                  r.fairyShopList.size(),   r.worldRewards.size(),
                                  r.statues.size(),         r.ownedStatues.size()};
    for (size_t i = 0; i < sizeof(playerSizes) / sizeof(playerSizes[0]); ++i) {
        EXPECT_EQ(playerSizes[i], 0u) << "player table " << i;
    }

    // The level tables are kept apart from the design and player tables and have to be emptied
    // too. The event list got an entry above, so its check cannot pass merely because it was never
    // filled.
    const LevelData& l = gd.levelData;
    EXPECT_TRUE(l.battle_unlock.empty());
    EXPECT_TRUE(l.click_upgrade_bonus.empty());
    EXPECT_TRUE(l.mastery_upgrade_bonus.empty());
    EXPECT_TRUE(l.evolution_stone.empty());
    EXPECT_TRUE(l.card_break.empty());
    EXPECT_TRUE(l.exchange_coin.empty());
    EXPECT_TRUE(l.world_clear_chance.empty());
    EXPECT_TRUE(l.wakeup_stone.empty());
    EXPECT_TRUE(l.shop_cash.empty());
    EXPECT_TRUE(l.statue_price.empty());
    EXPECT_TRUE(l.event.empty());

    // The counters return to zero, so clicks, pending money and a combo of the old session are not
    // counted for the next player.
    EXPECT_EQ(gd.updateUserData.clickCount, 0);
    EXPECT_EQ(gd.updateUserData.pendingMoney, Number(0));
    EXPECT_EQ(gd.updateUserData.combo, 0);
}

TEST_F(LinkedGameDataTest, TheStateLoadsAgainAfterReleaseAll) {
    // ReleaseAll drops the design data as well, so a new load has to fill the design tables and
    // the account again before InitData.
    gd.ReleaseAll();
    fixture::BuildDesignData(gd);
    fixture::MakeAccount(gd, 2002);
    fixture::AddHero(gd, kArcher, 5002, 1);
    gd.InitData();
    EXPECT_EQ(gd.getUserUUID(), 2002);
    EXPECT_EQ(gd.resourceData.ownedHeroes.size(), 1u);
    // The Knight is only a placeholder in this second load, yet his masteries are linked and
    // sorted afresh, without leftovers from the first.
    EXPECT_EQ(PlayerMasteryOrder(gd.getRCharacterData(kKnight)), (std::vector<int>{102, 101, 103}));
}

TEST_F(LinkedGameDataTest, ReleasingThePlayerRecordsDropsEveryLinkToThem) {
    auto* fairy = new Resource::ActiveSkill();
    fairy->entryKind = 2;
    gd.runningSkills.push_back(fairy);
    gd.battleParty[1] = gd.getRCharacterData(kKnight);
    // Frees the player's side only. The temporary skill is freed and the party emptied with it,
    // while the design tables stay, so a player can be loaded again without them.
    gd.ReleaseResourceData();
    EXPECT_TRUE(gd.runningSkills.empty());
    EXPECT_TRUE(gd.battleParty.empty());
    EXPECT_EQ(gd.resourceData.account, nullptr);
    EXPECT_FALSE(gd.shareData.characters.empty());

    // The player's records point at design records, so the design side is released second, when
    // none of those pointers are left.
    gd.ReleaseShareData();
    EXPECT_TRUE(gd.goblinMonsters.empty());
    EXPECT_TRUE(gd.shareData.monsters.empty());
}

}  // namespace
