// The user-data and event-data answers read into the game state: every
// account member, the player records of each array, the reading rules
// (64-bit ids as text, Number pairs, bools), type errors, broken bodies and
// the linking that follows.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/data_manager.h"
#include "core/game_data.h"
#include "engine/log.h"
#include "tests/support/design_fixture.h"
#include "tests/support/economy_fixture.h"
#include "tests/support/report_capture.h"

namespace {

using fixture::kArcher;
using fixture::kClub;
using fixture::kKnight;
using fixture::kSlime;
using fixture::kSword;

// The readers write into the singletons, so each test makes them and frees
// them again.
class UserDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        gd = GameData::getInstance();
        dm = DataManager::getInstance();
        fixture::BuildDesignData(*gd);
    }
    // Runs before the fixture's members are destroyed, so reports and pushFlags are still in place
    // while the singletons go. The pointers gd and dm dangle afterwards.
    void TearDown() override {
        delete DataManager::dataManager;
        delete GameData::gameData;
    }

    bool Parse(const std::string& json) { return dm->ParseUserData(json); }
    // Valid only once an account exists. It is null after SetUp and is made by a successful Parse
    // or by SetUserUUID, so tests assert on Parse before calling this.
    Resource::Account& account() { return *gd->resourceData.account; }

    ReportCapture reports;
    fixture::PushFlagRecorder pushFlags;
    GameData* gd = nullptr;
    DataManager* dm = nullptr;
};

TEST_F(UserDataTest, EveryAccountMemberIsRead) {
    ASSERT_TRUE(Parse(fixture::SampleUserDataJson()));
    ASSERT_NE(gd->resourceData.account, nullptr);
    const Resource::Account& a = account();

    struct IntCase {
        const char* name;
        // Wide enough for the int members and the 64-bit ones alike, so one table can compare both
        // without narrowing.
        long long actual, expected;
    };
    const IntCase ints[] = {
        {"grade", a.grade, 3},
        {"tutorial_progress", a.tutorial_progress, 100},
        {"last_login", a.last_login, 1000},
        {"last_battle", a.last_battle, 900},
        {"fairy_shop_end_time", a.fairy_shop_end_time, 2000},
        {"click", a.click, 12345678901LL},  // beyond 32 bits
        {"monster_kill", a.monster_kill, 5000},
        {"boss_kill", a.boss_kill, 40},
        {"box_open", a.box_open, 12},
        {"max_click_sec", a.max_click_sec, 9},
        {"critical_click", a.critical_click, 300},
        {"max_critical_sec", a.max_critical_sec, 4},
        {"purchase", a.purchase, 1},
        {"progress_stage", a.progress_stage, 7},
        {"stamina", a.stamina, 80},
        {"ticket", a.ticket, 3},
        {"last_stamina_time", a.last_stamina_time, 700},
        {"cash", a.cash, 250},
        {"coin", a.coin, 40},
        {"stone", a.stone, 6},
        {"monthly_remain_day", a.monthly_remain_day, 12},
        {"rebirth_stone", a.rebirth_stone, 9},
        {"medal", a.medal, 77},
        {"money_lv", a.money_lv, 2},
        {"click_lv", a.click_lv, 15},
        {"stage_lv", a.stage_lv, 8},
        {"current_time", a.current_time, 1100},
        {"goblin_kill", a.goblin_kill, 21},
        {"fairy_kill", a.fairy_kill, 13},
        {"mastery_upgrade", a.mastery_upgrade, 55},
        {"daily_money_fill", a.daily_money_fill, 1},
        {"daily_worldboss", a.daily_worldboss, 2},
        {"rebirth_num", a.rebirth_num, 0},
        {"max_click_lv", a.max_click_lv, 20},
        {"max_stage_lv", a.max_stage_lv, 9},
        {"max_money_lv", a.max_money_lv, 3},
        {"boss", gd->boss, 1},
        {"preusernumber", gd->preusernumber, 640},
        {"worldboss_try", a.worldboss_try, 5},
        {"rank", a.rank, 3},
        {"trycount", a.trycount, 2},
        {"isreward", a.isreward, 1},
    };
    for (const IntCase& c : ints) {
        EXPECT_EQ(c.actual, c.expected) << c.name;
    }

    EXPECT_EQ(a.nick_name, "Tester");
    EXPECT_EQ(a.popup_pid, "pkg_1");
    EXPECT_EQ(a.money, Number(500));
    // This value and max_dps carry a second part, so a reader that dropped half of the pair would
    // fail here.
    EXPECT_EQ(a.acc_money, Number(123456, 1));
    EXPECT_EQ(a.max_money, Number(900));
    EXPECT_EQ(a.max_dps, Number(45000, 2));
    EXPECT_EQ(a.damage, Number(123456));
    // The answer holds a fraction and the account a percentage: 0.125 x 100 = 12.5.
    EXPECT_FLOAT_EQ(a.rankgrade, 12.5f);  // 0.125 in the answer
    // One answer passes the push setting on exactly once.
    ASSERT_EQ(pushFlags.flags().size(), 1u);
    EXPECT_TRUE(pushFlags.flags()[0]);
    EXPECT_TRUE(reports.messages().empty());
}

TEST_F(UserDataTest, ArraysMakeThePlayerRecords) {
    ASSERT_TRUE(Parse(fixture::SampleUserDataJson()));
    const GameData::ResourceData& res = gd->resourceData;

    const Resource::Character* knight = gd->getRCharacterData(kKnight);
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight->index, 900000000001LL);
    EXPECT_EQ(knight->share_character_index, kKnight);
    EXPECT_EQ(knight->grade, 2);
    EXPECT_EQ(knight->place, Resource::CHARACTER_PLACE_BATTLE);
    EXPECT_EQ(knight->pos, 1);
    EXPECT_EQ(knight->skill_end_time, 1050);
    EXPECT_EQ(knight->wakeup, 1);
    EXPECT_TRUE(knight->owned);
    // The knight and the archer. Reading makes records just for listed characters; the slime gets
    // its unowned record later, from InitData.
    EXPECT_EQ(res.characters.size(), 2u);

    const Resource::Mastery* mastery = gd->getRMasteryData(102);
    ASSERT_NE(mastery, nullptr);
    EXPECT_EQ(mastery->index, 800000000102LL);
    EXPECT_EQ(mastery->lv, 30);
    // Reading fills the level but leaves the price cache unset: -1 matches no real level, and the
    // price list stays empty.
    EXPECT_EQ(mastery->priceLevel, -1);
    EXPECT_TRUE(mastery->prices.empty());

    const Resource::Weapon* sword = gd->getRWeaponData(kSword);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->index, 700000000001LL);
    EXPECT_EQ(sword->equip_character, kKnight);
    EXPECT_EQ(sword->grade, 2);
    EXPECT_TRUE(sword->owned);
    // Weapons and statues that arrive with the user data count as owned but not as new, so logging
    // in does not mark the whole collection.
    EXPECT_FALSE(sword->isNew);
    EXPECT_FALSE(sword->isEvolAble);
    EXPECT_NE(gd->getRWeaponData(kClub), nullptr);

    // Stones are looked up by the design index of the character or weapon they belong to, in
    // separate tables for the two kinds.
    EXPECT_EQ(gd->getRCharacterStoneData(kKnight)->num, 7);
    EXPECT_EQ(gd->getRCharacterStoneData(kArcher)->num, 3);
    EXPECT_EQ(gd->getRWeaponStoneData(kSword)->num, 5);

    const Resource::Daily_Quest* taps = gd->getRDailyQuestData(1);
    ASSERT_NE(taps, nullptr);
    EXPECT_EQ(taps->data, 40);
    EXPECT_FALSE(taps->is_reward);
    // Waiting and taken are separate states: quest 1 has a reward waiting that is not yet taken,
    // while quest 2 has is_reward set.
    EXPECT_TRUE(taps->isRewardWaiting);
    EXPECT_FALSE(taps->isComplete);
    EXPECT_TRUE(gd->getRDailyQuestData(2)->is_reward);
    EXPECT_EQ(res.dailyQuests.size(), 6u);

    const Resource::WorldStage* world = gd->getRWorldStageData(1, 1);
    ASSERT_NE(world, nullptr);
    // The key fits area x 10 + stage: 1 x 10 + 1 = 11. Such a scheme needs the stage kept in a
    // narrow range, which the test of bad elements covers.
    EXPECT_EQ(world->key, 11);
    EXPECT_EQ(world->num, 2);

    const Resource::Statue* statue = gd->getRStatueData(1);
    ASSERT_NE(statue, nullptr);
    EXPECT_EQ(statue->index, 600000000001LL);
    EXPECT_EQ(statue->lv, 3);
    EXPECT_TRUE(statue->owned);
    EXPECT_FALSE(statue->isNew);

    // The raid rewards are design records, keyed by their grade.
    const Share::WorldBossReward* reward = gd->getWorldbossRewardData(2);
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->cash, 80);
    EXPECT_EQ(reward->reward_type, 1);
    EXPECT_EQ(reward->share_character_index, kArcher);
    EXPECT_EQ(reward->stone_count, 6);
    EXPECT_EQ(reward->medal_count, 12);
}

TEST_F(UserDataTest, LinkingAfterTheAnswerPlacesTheParty) {
    ASSERT_TRUE(Parse(fixture::SampleUserDataJson()));
    // Linking turns the indexes read from the answer into pointers between records, so it has to
    // follow Parse.
    gd->InitData();
    // The knight was read with the battle place and position 1, which puts it in slot 1. The
    // archer is owned but not in battle and goes to the reserve list.
    EXPECT_EQ(gd->getRCharacterDataWSlot(1), gd->getRCharacterData(kKnight));
    ASSERT_EQ(gd->reserveList.size(), 1u);
    EXPECT_EQ(gd->reserveList[0], gd->getRCharacterData(kArcher));
    // The answer does not list the slime, yet linking leaves a record for it, so lookups by design
    // index find an unowned character instead of null.
    EXPECT_FALSE(gd->getRCharacterData(kSlime)->owned);
    // equip_character holds just an index after reading; equippedHero is the pointer made from it.
    EXPECT_EQ(gd->getRWeaponData(kSword)->equippedHero, gd->getRCharacterData(kKnight));
    // Taken from progress_stage, which is 7 in the sample answer, and not from stage_lv, which is
    // 8.
    EXPECT_EQ(account().currentStage, gd->getStageData(7));
    EXPECT_EQ(account().battleSlotNum, 2);  // stage 8: slots 1 and 2
    // Equals the click_lv of 15, so after linking the click price is held for the current level.
    EXPECT_EQ(account().clickPriceLevel, 15);
    EXPECT_TRUE(gd->getRDailyQuestData(2)->isComplete);
}

TEST_F(UserDataTest, AnswerWithoutStatuesLeavesEveryStatueAPlaceholder) {
    ASSERT_TRUE(Parse(R"({"nick_name": "A", "popup_pid": "", "stage_lv": 1})"));
    gd->InitData();
    // Linking adds a placeholder for each design statue the answer leaves out, so both tables end
    // up the same size and code may walk either one.
    ASSERT_EQ(gd->resourceData.statues.size(), gd->shareData.statues.size());
    for (const auto& entry : gd->resourceData.statues) {
        EXPECT_FALSE(entry.second->owned) << entry.first;
    }
    EXPECT_EQ(gd->getStatueOwnNum(), 0);
}

TEST_F(UserDataTest, AnElementListedTwiceKeepsTheLaterOne) {
    // Records are keyed by design index, not by the server's id. Both character elements name
    // design 1, so the second overwrites the id, grade and place of the first and the table keeps
    // one record.
    ASSERT_TRUE(Parse(R"({"nick_name": "A", "popup_pid": "",
        "character": [
          {"index": "1", "share:character:index": 1, "grade": 1, "place": 1, "pos": 1},
          {"index": "2", "share:character:index": 1, "grade": 4, "place": 0, "pos": 0}],
        "mastery": [
          {"index": "3", "share:mastery:index": 101, "lv": 5},
          {"index": "4", "share:mastery:index": 101, "lv": 9}]})"));
    const Resource::Character* knight = gd->getRCharacterData(kKnight);
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight->index, 2);
    EXPECT_EQ(knight->grade, 4);
    EXPECT_EQ(knight->place, 0);
    EXPECT_EQ(gd->resourceData.characters.size(), 1u);
    EXPECT_EQ(gd->getRMasteryData(101)->index, 4);
    EXPECT_EQ(gd->getRMasteryData(101)->lv, 9);
}

TEST_F(UserDataTest, AnExistingAccountAndRecordsAreUpdatedInPlace) {
    // Makes the account ahead of the answer, so the first Parse already has to fill an existing
    // object rather than replace it.
    gd->SetUserUUID(4242);
    Resource::Account* before = gd->resourceData.account.get();
    ASSERT_TRUE(Parse(fixture::SampleUserDataJson()));
    const Resource::Character* knight = gd->getRCharacterData(kKnight);
    const Resource::Mastery* mastery = gd->getRMasteryData(101);

    // The second answer must write into the records of the first. Other objects hold raw pointers
    // to them, such as equippedHero and the reserve list, and new records would leave those
    // dangling.
    ASSERT_TRUE(Parse(fixture::SampleUserDataJson()));
    EXPECT_EQ(gd->resourceData.account.get(), before);
    EXPECT_EQ(gd->getUserUUID(), 4242);  // the answer carries no user id
    EXPECT_EQ(gd->getRCharacterData(kKnight), knight);
    EXPECT_EQ(gd->getRMasteryData(101), mastery);
}

TEST_F(UserDataTest, MissingScalarsReadZeroAndMissingTextsAreReported) {
    // An empty object is a valid answer: Parse succeeds and the account is made with zeros and
    // empty texts.
    ASSERT_TRUE(Parse("{}"));
    const Resource::Account& a = account();
    EXPECT_EQ(a.click, 0);
    EXPECT_EQ(a.stage_lv, 0);
    EXPECT_EQ(a.money, Number(0));
    EXPECT_TRUE(a.nick_name.empty());
    EXPECT_TRUE(reports.Contains("Missing key:nick_name"));
    EXPECT_TRUE(reports.Contains("Missing key:popup_pid"));
    ASSERT_EQ(pushFlags.flags().size(), 1u);
    // A missing push_on reads as false and is still passed on, so an incomplete answer turns the
    // setting off rather than leaving it alone.
    EXPECT_FALSE(pushFlags.flags()[0]);
}

TEST_F(UserDataTest, MembersOfTheWrongTypeReadAsMissingAndAreReported) {
    struct Case {
        const char* member;  // JSON text of the member
        const char* report;  // expected fragment of the report
    };
    // The number after Type is the JSON type found: 2 true, 3 object, 5 text, 6 number. A right
    // type with an unusable value is refused too: 4294967296 is 2^32 and would wrap to 0 in 32
    // bits, 3.5 is no integer, and "12x" must not pass as 12. The 64-bit members must be text, so
    // the plain number 12 is refused for click, and twenty nines exceed the 64-bit range.
    const Case cases[] = {
        {R"("grade": "3")", "GET_DATA_INT\nType:5, key:grade"},
        {R"("grade": 3.5)", "GET_DATA_INT\nType:6, key:grade"},
        {R"("grade": 4294967296)", "GET_DATA_INT\nType:6, key:grade"},
        {R"("click": 12)", "GET_DATA_INT64\nType:6, key:click"},
        {R"("click": "12x")", "GET_DATA_INT64\nType:5, key:click"},
        {R"("click": "")", "GET_DATA_INT64\nType:5, key:click"},
        {R"("click": "-")", "GET_DATA_INT64\nType:5, key:click"},
        {R"("click": "99999999999999999999")", "GET_DATA_INT64\nType:5, key:click"},
        {R"("money:n": true)", "GET_DATA_INT\nType:2, key:money:n"},
        {R"("rankgrade": "0.5")", "GET_DATA_FLOAT\nType:5, key:rankgrade"},
        {R"("push_on": 1)", "GET_DATA_BOOL\nType:6, key:push_on"},
        {R"("nick_name": 7)", "GET_DATA_STRING\nType:6, key:nick_name"},
        {R"("character": {"index": "1"})", "GET_DATA_ARRAY\nType:3, key:character"},
    };
    for (const Case& c : cases) {
        // Without this, a report left by an earlier case could satisfy the check. The other
        // members are missing as well and add reports of their own, hence the search for a
        // fragment.
        reports.Clear();
        // A fresh GameData keeps values of one case from leaking into the next. The design data
        // must be rebuilt with it, and since dm is kept, its reading has to reach the new object.
        delete GameData::gameData;
        gd = GameData::getInstance();
        fixture::BuildDesignData(*gd);
        const std::string json = std::string("{") + c.member + "}";
        // One bad member does not fail the answer. Parse still returns true, and the member takes
        // its zero or empty value.
        ASSERT_TRUE(Parse(json)) << json;
        EXPECT_TRUE(reports.Contains(c.report)) << json;
        const Resource::Account& a = account();
        EXPECT_EQ(a.grade, 0) << json;
        EXPECT_EQ(a.click, 0) << json;
        EXPECT_EQ(a.money, Number(0)) << json;
        EXPECT_EQ(a.rankgrade, 0.0f) << json;
        EXPECT_TRUE(gd->resourceData.characters.empty()) << json;
    }
}

TEST_F(UserDataTest, BadElementsAreSkippedAndTheRestIsRead) {
    // A bad key costs the whole element, because without a design index there is nowhere to store
    // it. A bad ordinary member costs only itself: character 3 is kept with grade 0.
    ASSERT_TRUE(Parse(R"({"nick_name": "A", "popup_pid": "",
        "character": [
          7,
          {"index": "1", "grade": 2},
          {"index": "2", "share:character:index": "2", "grade": 2},
          {"index": "3", "share:character:index": 3, "grade": "x"}],
        "world_stage": [
          {"area": 1, "stage": 11, "num": 1},
          {"area": 1, "stage": 0, "num": 1},
          {"area": 300000000, "stage": 1, "num": 1},
          {"area": 2, "stage": 1, "num": 3}]})"));
    // The reports give the path with the element's position, counted from 0, so the faulty entry
    // can be found in a long array.
    EXPECT_TRUE(reports.Contains("GET_DATA_OBJECT\nType:6, key:character[0]"));
    EXPECT_TRUE(reports.Contains("GET_DATA_KEY\nkey:character[1].share:character:index"));
    EXPECT_TRUE(reports.Contains("GET_DATA_KEY\nkey:character[2].share:character:index"));
    EXPECT_TRUE(reports.Contains("GET_DATA_INT\nType:5, key:character[3].grade"));
    // With keys of the form area x 10 + stage, stage 1-11 would give 21, the same as the good
    // element 2-1. Area 300000000 would give 3000000001, beyond an int. Both are refused before a
    // record is made.
    EXPECT_TRUE(reports.Contains("world stage(1-11) out of range"));
    EXPECT_TRUE(reports.Contains("world stage(1-0) out of range"));
    EXPECT_TRUE(reports.Contains("world stage(300000000-1) out of range"));

    ASSERT_EQ(gd->resourceData.characters.size(), 1u);
    EXPECT_EQ(gd->getRCharacterData(kSlime)->grade, 0);
    ASSERT_EQ(gd->resourceData.worldStages.size(), 1u);
    EXPECT_EQ(gd->getRWorldStageData(2, 1)->num, 3);
}

TEST_F(UserDataTest, RecordsNamingUnknownDesignsAreSkippedWhenLinked) {
    ASSERT_TRUE(Parse(R"({"nick_name": "A", "popup_pid": "",
        "character": [{"index": "9", "share:character:index": 77, "grade": 1}],
        "weapon": [{"index": "8", "share:weapon:index": 66, "grade": 1}]})"));
    // Parse takes the records without checking their design index. InitData looks the designs up,
    // reports the unknown ones and leaves no record behind.
    gd->InitData();
    EXPECT_EQ(gd->getRCharacterData(77), nullptr);
    EXPECT_EQ(gd->getRWeaponData(66), nullptr);
    EXPECT_TRUE(reports.Contains("Character(77) names no design record"));
    EXPECT_TRUE(reports.Contains("Weapon(66) names no design record"));
}

TEST_F(UserDataTest, BodiesThatAreNoJsonObjectChangeNothing) {
    // Besides broken text, the list holds valid JSON whose root is an array or a string, an object
    // cut short, and a complete object followed by extra text. The last must be refused as a
    // whole, though its first part could be read.
    const char* bodies[] = {"",         "not json",      "[1, 2]",
                            "\"text\"", "{\"grade\": 1", "{\"grade\": 1} trailing"};
    for (const char* body : bodies) {
        reports.Clear();
        EXPECT_FALSE(Parse(body)) << body;
        // The body is checked before anything is stored, so a refused answer does not even create
        // the account.
        EXPECT_EQ(gd->resourceData.account, nullptr) << body;
        EXPECT_FALSE(reports.messages().empty()) << body;
        EXPECT_FALSE(dm->ParseEventData(body)) << body;
    }
    // No refused body may touch the push setting, in contrast to an empty object, which sends
    // false.
    EXPECT_TRUE(pushFlags.flags().empty());
}

TEST_F(UserDataTest, DeepNestingIsAParseErrorNotACrash) {
    // 200000 open brackets would use up the call stack in a parser that recurses once per level.
    // The parser has to give up with an ordinary error, reported like other broken JSON.
    const std::string deep = "{\"character\": " + std::string(200000, '[');
    EXPECT_FALSE(Parse(deep));
    EXPECT_TRUE(reports.Contains("user data is not JSON"));
}

TEST_F(UserDataTest, EventDataFillsTheEventValues) {
    ASSERT_TRUE(dm->ParseEventData(fixture::SampleEventDataJson()));
    // A reference into gd, so the checks below see the effect of the second answer and of
    // ReleaseLevelData without fetching it again.
    const LevelData& l = gd->levelData;
    EXPECT_EQ(l.b_rbox_init_price, 100);
    EXPECT_EQ(l.b_rbox_mul_price, 2);
    EXPECT_EQ(l.p_rbox_price, 300);
    EXPECT_EQ(l.money_fill_mul, 10);
    EXPECT_EQ(l.money_fill_price, 20);
    EXPECT_FLOAT_EQ(l.money_fill_price_ratio, 1.5f);
    EXPECT_EQ(l.goblin_cash, 100);
    EXPECT_EQ(l.goblin_char, 200);
    EXPECT_EQ(l.goblin_weapon, 150);
    EXPECT_EQ(l.fairy_shop_open_per, 10);
    EXPECT_EQ(l.uud_update_time, 60);
    EXPECT_EQ(l.popup_pid, "event_pkg");
    ASSERT_EQ(l.event.size(), 2u);
    EXPECT_EQ(l.event[0].start_time, 1000);
    EXPECT_EQ(l.event[0].end_time, 2000);
    EXPECT_EQ(l.event[0].event_type, 0);
    EXPECT_EQ(l.event[0].event_data_i, 50);
    EXPECT_EQ(l.event[1].event_type, 3);
    EXPECT_TRUE(reports.messages().empty());

    // The event list is appended to until the balance values are released.
    ASSERT_TRUE(dm->ParseEventData(fixture::SampleEventDataJson()));
    // Two events from each answer, 2 + 2. Code that wants the new list to replace the old one must
    // call ReleaseLevelData before parsing again.
    EXPECT_EQ(l.event.size(), 4u);
    gd->ReleaseLevelData();
    EXPECT_TRUE(l.event.empty());
}

TEST_F(UserDataTest, EventDataOfTheWrongTypeReadsAsMissing) {
    // The event array follows the same rules as the player arrays: the text start_time reads as 0
    // while end_time 5 of the same element survives, and the element "x" is dropped because it is
    // no object.
    ASSERT_TRUE(dm->ParseEventData(R"({"money_fill_price": "20", "money_fill_price_ratio": [1],
        "event": [{"start_time": "1", "end_time": 5, "event_type": 1}, "x"],
        "popup_pid": 3})"));
    const LevelData& l = gd->levelData;
    EXPECT_EQ(l.money_fill_price, 0);
    EXPECT_EQ(l.money_fill_price_ratio, 0.0f);
    ASSERT_EQ(l.event.size(), 1u);
    EXPECT_EQ(l.event[0].start_time, 0);
    EXPECT_EQ(l.event[0].end_time, 5);
    // A popup_pid of the wrong type gives an empty text, not the number written out.
    EXPECT_TRUE(l.popup_pid.empty());
    EXPECT_TRUE(reports.Contains("key:money_fill_price"));
    EXPECT_TRUE(reports.Contains("key:money_fill_price_ratio"));
    EXPECT_TRUE(reports.Contains("key:event[0].start_time"));
    EXPECT_TRUE(reports.Contains("key:event[1]"));
    EXPECT_TRUE(reports.Contains("key:popup_pid"));
}

TEST_F(UserDataTest, ReadingLogsItsStartAndEnd) {
    // Has to exist before the parsing starts, or the start lines would be missed. The event answer
    // logs under the name level data.
    eng::LogCapture log;
    ASSERT_TRUE(Parse(fixture::SampleUserDataJson()));
    ASSERT_TRUE(dm->ParseEventData(fixture::SampleEventDataJson()));
    EXPECT_TRUE(log.Contains("----> user data init start"));
    EXPECT_TRUE(log.Contains("----> user data init complete"));
    EXPECT_TRUE(log.Contains("----> level data init start"));
    EXPECT_TRUE(log.Contains("----> level data init complete"));
}

}  // namespace
