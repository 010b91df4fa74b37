/*
 * Feeds small JSON texts to ApplyShareData and checks what lands in GameData and which reports are
 * raised. The tests go from single values, through creating, reusing and linking records, to
 * damaged input, each with a GameData of its own. The last group goes through
 * DataManager::ParseShareData instead, which reads ShareData.json from the writable folder into
 * the shared GameData instance. Two levels of failure run through them: text that is not a JSON
 * object changes nothing, while a bad value or element costs only itself and the rest is still
 * applied.
 */
#include "core/share_data_reader.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/data_manager.h"
#include "core/game_data.h"
#include "engine/file_utils.h"
#include "tests/engine/io_temp_folder.h"
#include "tests/support/report_capture.h"

namespace {

bool Apply(GameData& gd, const std::string& json) {
    // The length is passed along with the pointer, so an empty string arrives as a size of 0.
    return ApplyShareData(json.data(), json.size(), gd);
}

// ---------------------------------------------------------------------------
// The value rules, on the first hero's fields and the root scalars

struct ValueCase {
    const char* name;
    const char* member;  // one member of the element or the root, as JSON
    // Holds the expected value of int fields too; the small integers used here convert to float
    // exactly.
    float expected;
    // True when the value must raise a report. A value can be changed without one: 1e300 becomes
    // FLT_MAX silently.
    bool reported;
};

class HeroValueTest : public ::testing::TestWithParam<ValueCase> {};

// The float field dps_grow and the int field grade of one hero.
TEST_P(HeroValueTest, ReadsByTheRule) {
    const ValueCase& c = GetParam();
    GameData gd;
    ReportCapture reports;
    // The member is spliced in after a valid index and name, so the element itself is accepted and
    // only the value under test can go wrong.
    ASSERT_TRUE(Apply(
        gd, std::string(R"({"character": [{"index": 1, "name": "Tull", )") + c.member + "}]}"));
    const Share::Character* hero = gd.getCharacterData(1);
    // The hero must exist even when the value is malformed: a bad value reads as 0 and does not
    // cost the whole element.
    ASSERT_NE(hero, nullptr);
    const std::string member = c.member;
    // The member's text decides which field is read back: dps_grow if it is mentioned, otherwise
    // grade.
    const float value = member.find("dps_grow") != std::string::npos
                            ? hero->dps_grow
                            : static_cast<float>(hero->grade);
    EXPECT_FLOAT_EQ(value, c.expected);
    EXPECT_EQ(!reports.messages().empty(), c.reported);
    if (c.reported) {
        // The report names the array and the zero-based position of the element, which is 0 for
        // the single hero here.
        EXPECT_TRUE(reports.Contains("ShareData.json character[0]")) << reports.messages()[0];
    }
}

// Float fields take any JSON number and hold it to the float range. Int fields take only numbers
// written as integers that fit 32 bits: 3.0 is refused although its value is whole, and 3000000000
// is above 2147483647. Text, arrays and booleans are not converted; they give 0 and a report. The
// case names become part of the test names, so they must be unique and use only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Rules, HeroValueTest,
    ::testing::Values(ValueCase{"FloatFromInteger", R"("dps_grow": 2)", 2.0f, false},
                      ValueCase{"FloatFromFraction", R"("dps_grow": 1.25)", 1.25f, false},
                      ValueCase{"FloatFromExponent", R"("dps_grow": 5e-1)", 0.5f, false},
                      ValueCase{"FloatHeldToRange", R"("dps_grow": 1e300)", FLT_MAX, false},
                      ValueCase{"FloatFromTextIsMalformed", R"("dps_grow": "2")", 0.0f, true},
                      ValueCase{"FloatFromArrayIsMalformed", R"("dps_grow": [2])", 0.0f, true},
                      ValueCase{"FloatMissingIsZero", R"("type": 0)", 0.0f, false},
                      ValueCase{"IntFromInteger", R"("grade": 3)", 3.0f, false},
                      ValueCase{"IntFromNegative", R"("grade": -4)", -4.0f, false},
                      ValueCase{"IntFromFractionIsMalformed", R"("grade": 3.0)", 0.0f, true},
                      ValueCase{"IntBeyond32BitsIsMalformed", R"("grade": 3000000000)", 0.0f, true},
                      ValueCase{"IntFromTextIsMalformed", R"("grade": "3")", 0.0f, true},
                      ValueCase{"IntFromBoolIsMalformed", R"("grade": true)", 0.0f, true}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

// The flag is not converted from other kinds: the number 1, the text "true" and null all read as
// false, and the stage is still created.
TEST(ShareDataValues, BossFlagIsTrueOnlyForTheValueTrue) {
    const struct {
        const char* value;
        bool expected;
    } cases[] = {
        {"true", true}, {"false", false}, {"1", false}, {"\"true\"", false}, {"null", false}};
    for (const auto& c : cases) {
        GameData gd;
        ASSERT_TRUE(Apply(gd, std::string(R"({"stage": [{"lv": 5, "name": "S5", "is_boss": )") +
                                  c.value + "}]}"));
        ASSERT_NE(gd.getStageData(5), nullptr);
        EXPECT_EQ(gd.getStageData(5)->is_boss, c.expected) << c.value;
    }
}

TEST(ShareDataValues, DailyBonusIsAnyNumberTruncatedTowardZero) {
    const struct {
        const char* value;
        int expected;
        bool reported;
    } cases[] = {{"2", 2, false},          {"2.9", 2, false},         {"-2.9", -2, false},
                 {"1e20", INT_MAX, false}, {"-1e20", INT_MIN, false}, {"\"2\"", 0, true}};
    for (const auto& c : cases) {
        GameData gd;
        ReportCapture reports;
        ASSERT_TRUE(Apply(gd, std::string(R"({"daily_bonus_num": )") + c.value + "}"));
        EXPECT_EQ(gd.levelData.daily_bonus_num, c.expected) << c.value;
        // Compared both ways, so a report for an accepted number fails the test as well.
        EXPECT_EQ(reports.Contains("key:daily_bonus_num"), c.reported) << c.value;
    }
}

// A big number is spread over two members, ":n" and ":u". A left-out unit, as for drop_money, and
// a unit of 0, as for click_upgrade_price, both equal a Number built from the mantissa alone.
TEST(ShareDataValues, NumbersAreTheMantissaAndUnitPair) {
    GameData gd;
    ASSERT_TRUE(Apply(gd, R"({"stage": [{"lv": 1, "name": "S1", "hp:n": 12345, "hp:u": 2,
                                         "drop_money:n": 15}],
                              "click_upgrade_price:n": 5, "click_upgrade_price:u": 0})"));
    const Share::Stage* stage = gd.getStageData(1);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->hp, Number(12345, 2));
    EXPECT_EQ(stage->drop_money, Number(15));
    EXPECT_EQ(gd.levelData.click_upgrade_price, Number(5));
}

// Mixes int and float fields and writes some of the floats as integers, such as 30 for
// boss_clear_time, which the float rule accepts.
TEST(ShareDataValues, RootScalarsFillTheBalanceValues) {
    GameData gd;
    ASSERT_TRUE(Apply(gd, R"({"boss_clear_time": 30, "critical_chance": 2, "critical_multi": 3.5,
                              "stage_clear_num": 10, "weak_multi": 1.5, "wakeup_lv": 200,
                              "super_rebirth_ratio": 2, "statue_remove_add_price": 0.25,
                              "worldboss_try_max": 3, "worldboss_sheild": 60})"));
    const LevelData& l = gd.levelData;
    EXPECT_FLOAT_EQ(l.boss_clear_time, 30.0f);
    EXPECT_EQ(l.critical_chance, 2);
    EXPECT_FLOAT_EQ(l.critical_multi, 3.5f);
    EXPECT_EQ(l.stage_clear_num, 10);
    EXPECT_FLOAT_EQ(l.weak_multi, 1.5f);
    EXPECT_EQ(l.wakeup_lv, 200);
    EXPECT_FLOAT_EQ(l.super_rebirth_ratio, 2.0f);
    EXPECT_FLOAT_EQ(l.statue_remove_add_price, 0.25f);
    EXPECT_EQ(l.worldboss_try_max, 3);
    EXPECT_EQ(l.worldboss_sheild, 60);
}

// ---------------------------------------------------------------------------
// Find or create, fresh records, reading order

TEST(ShareDataRecords, AnElementFillsTheRecordTheLocalTablesMade) {
    GameData gd;
    // The map owns the record through a unique_ptr, and the reference stays valid only while that
    // object is kept. The checks after Apply read through it, so they rely on the record being
    // filled in place.
    Share::Character& local = *(gd.shareData.characters[7] = std::make_unique<Share::Character>());
    local.index = 7;
    local.FileName = "Animation/Hero/Hero_Corwin.ExportJson";
    local.Bone.push_back({"Hero/Corwin_Body.png", "Body"});
    ASSERT_TRUE(Apply(gd, R"({"character": [{"index": 7, "name": "Corwin", "class": 1,
                                             "dps:n": 1544, "share:active:index": 7}]})"));
    ASSERT_EQ(gd.shareData.characters.size(), 1u);
    // Compares addresses: the reader must find the existing record under key 7, not put a new one
    // in its place, or pointers held elsewhere would dangle.
    EXPECT_EQ(gd.getCharacterData(7), &local);
    EXPECT_EQ(local.name, "Corwin");
    EXPECT_EQ(local.class_, 1);
    EXPECT_EQ(local.dps, Number(1544));
    EXPECT_EQ(local.share_active_index, 7);
    // FileName and Bone come from the local setup and have no member in the element, so they must
    // survive. This differs from the fields the reader does fill, which fall to 0 when their
    // member is missing.
    EXPECT_EQ(local.FileName, "Animation/Hero/Hero_Corwin.ExportJson");
    EXPECT_EQ(local.Bone.size(), 1u);
}

// The second element does not merge with the first. It writes all the share data fields again, so
// share_passive_index goes from 3 to 0 and passive_grow from 2.5 to 0.
TEST(ShareDataRecords, ARecordNamedTwiceTakesTheLaterValues) {
    GameData gd;
    ASSERT_TRUE(Apply(gd, R"({"weapon": [
        {"index": 3, "name": "Mallet", "share:passive:index": 3, "grade": 1, "passive_grow": 2.5},
        {"index": 3, "name": "Great Mallet", "grade": 2}]})"));
    ASSERT_EQ(gd.shareData.weapons.size(), 1u);
    const Share::Weapon* w = gd.getWeaponData(3);
    EXPECT_EQ(w->name, "Great Mallet");
    EXPECT_EQ(w->grade, 2);
    // A value the later element leaves out reads as 0, as every missing value.
    EXPECT_EQ(w->share_passive_index, 0);
    EXPECT_FLOAT_EQ(w->passive_grow, 0.0f);
}

// A monster without a local record is still created. Its art fields stay at their defaults, an
// empty FileName and a Scale of 0, so code that draws it has to allow for that.
TEST(ShareDataRecords, ARecordOnlyTheShareDataNamesKeepsZeroArtDefaults) {
    GameData gd;
    ASSERT_TRUE(Apply(gd, R"({"monster": [{"index": 4, "name": "Silt Crab", "drop_multi": 1}]})"));
    const Share::Monster* m = gd.getMonsterData(4);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->FileName.empty());
    EXPECT_FLOAT_EQ(m->Scale, 0.0f);
    EXPECT_FLOAT_EQ(m->drop_multi, 1.0f);
}

// Linking rows create stages and monsters by key, and the later arrays find and fill those same
// records. This is why the lists can hold plain pointers: monster 1 is linked before its
// weak_point of 2 is known.
TEST(ShareDataRecords, StageMonstersAreReadFirstWhateverTheFileOrder) {
    GameData gd;
    // "monster" and "stage" come first in the text; "stage_monster" still
    // creates the records that they then fill.
    ASSERT_TRUE(Apply(gd, R"({
        "monster": [{"index": 1, "name": "Bogling", "weak_point": 2},
                    {"index": 2, "name": "Wisp"}, {"index": 9, "name": "Toadstool"}],
        "stage": [{"lv": 1, "name": "Flats 1", "hp:n": 10}],
        "stage_monster": [{"share:stage:lv": 1, "share:monster:index": 1},
                          {"share:stage:lv": 1, "share:monster:index": 2},
                          {"share:stage:lv": 0, "share:monster:index": 9},
                          {"share:stage:lv": -1, "share:monster:index": 1},
                          {"share:stage:lv": 2, "share:monster:index": 2}]})"));
    const Share::Stage* stage1 = gd.getStageData(1);
    ASSERT_NE(stage1, nullptr);
    EXPECT_EQ(stage1->name, "Flats 1");
    ASSERT_EQ(stage1->monsterList.size(), 2u);
    // Pointer equality shows that the list refers to the record in the monster table and not to a
    // copy.
    EXPECT_EQ(stage1->monsterList[0], gd.getMonsterData(1));
    EXPECT_EQ(stage1->monsterList[1], gd.getMonsterData(2));
    EXPECT_EQ(gd.getMonsterData(1)->weak_point, 2);
    // Levels 0 or less feed the any-stage pool, in file order.
    ASSERT_EQ(gd.allStageMonsters.size(), 2u);
    EXPECT_EQ(gd.allStageMonsters[0], gd.getMonsterData(9));
    EXPECT_EQ(gd.allStageMonsters[1], gd.getMonsterData(1));
    // A level that no "stage" element names is a stage with monsters only.
    ASSERT_NE(gd.getStageData(2), nullptr);
    EXPECT_TRUE(gd.getStageData(2)->name.empty());
    EXPECT_EQ(gd.getStageData(2)->lv, 2);
}

// Only type 1 joins the pool; the type 2 monster stays out. Listing 55 twice gives one record but
// two entries in the pool, both pointing to it.
TEST(ShareDataRecords, GoblinsJoinThePoolEachTimeTheyAreListed) {
    GameData gd;
    ASSERT_TRUE(Apply(gd, R"({"monster": [{"index": 55, "name": "Thief", "type": 1},
                                          {"index": 56, "name": "Chest", "type": 2},
                                          {"index": 55, "name": "Thief", "type": 1}]})"));
    ASSERT_EQ(gd.goblinMonsters.size(), 2u);
    EXPECT_EQ(gd.goblinMonsters[0], gd.getMonsterData(55));
    EXPECT_EQ(gd.goblinMonsters[1], gd.getMonsterData(55));
}

// Covers the tables where a repeated key replaces the earlier row. Members the later row leaves
// out become 0 and do not keep the earlier value.
TEST(ShareDataRecords, FreshRecordsReplaceAndMapRowsOverwrite) {
    GameData gd;
    ASSERT_TRUE(Apply(gd, R"({
        "battle_unlock": [{"slot": 1, "level": 1, "reward_data": 1},
                          {"slot": 2, "level": 10, "reward_data": 2},
                          {"slot": 2, "level": 15}],
        "world_reward": [{"area": 1, "reward_type": 0, "reward_data": 13, "rewrad_num1": 5,
                          "rewrad_num2": 10, "rewrad_num3": 20},
                         {"area": 1, "reward_type": 2, "rewrad_num1": 50}],
        "world_clear_chance": [{"grade": 1, "chance": 10, "event_add_chance": 5},
                               {"grade": 1, "chance": 12}],
        "worldboss_mastery_grade": [{"type": 0, "grade1": 2, "grade5": 10.5},
                                    {"type": 0, "grade2": 3}],
        "evolution_stone": [{"grade": 1, "num": 10}, {"grade": 1, "num": 12}],
        "statue_price": [{"num": 1, "price": 20}, {"num": 2, "price": 80}],
        "shop_cash": [{"type": 2, "data1": 100, "pid": "gems.100"},
                      {"type": 2, "data2": 5, "pid": "gems.100b"}]})"));
    const LevelData& l = gd.levelData;
    ASSERT_EQ(l.battle_unlock.size(), 2u);
    // Slots count from 1 in the JSON and from 0 in the map: slot 1 is stored under key 0 and slot
    // 2 under key 1, and the record's own slot field holds the lowered number too.
    EXPECT_EQ(l.battle_unlock.at(0).slot, 0);
    EXPECT_EQ(l.battle_unlock.at(0).level, 1);
    EXPECT_EQ(l.battle_unlock.at(1).slot, 1);
    EXPECT_EQ(l.battle_unlock.at(1).level, 15);
    // The first row for slot 2 had reward_data 2; the later one leaves it out, so it reads 0.
    EXPECT_EQ(l.battle_unlock.at(1).reward_data, 0);

    const Share::WorldReward* reward = gd.getWorldRewardData(1);
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->reward_type, 2);
    EXPECT_EQ(reward->reward_data, 0);
    // The three numbered members become one vector, which keeps its three places even when only
    // the first is given. The odd spelling is that of the JSON member and must match it.
    EXPECT_EQ(reward->rewrad_num, (std::vector<int>{50, 0, 0}));

    EXPECT_EQ(l.world_clear_chance.at(1).chance, 12);
    EXPECT_EQ(l.world_clear_chance.at(1).event_add_chance, 0);
    const Share::WorldBossMasteryGrade* grade = gd.getWorldbossMasteryGradeData(0);
    ASSERT_NE(grade, nullptr);
    // The first row set grade1 to 2; the second names only grade2, so grade1 is back at 0.
    EXPECT_FLOAT_EQ(grade->grade1, 0.0f);
    EXPECT_FLOAT_EQ(grade->grade2, 3.0f);
    // These two tables map a key straight to one int, so a repeated key just takes the later
    // number: 10 becomes 12.
    EXPECT_EQ(l.evolution_stone, (std::map<int, int>{{1, 12}}));
    EXPECT_EQ(l.statue_price, (std::map<int, int>{{1, 20}, {2, 80}}));
    // A cash product is found by type and takes the later values.
    ASSERT_EQ(l.shop_cash.size(), 1u);
    EXPECT_EQ(l.shop_cash.at(2).data1, 0);
    EXPECT_EQ(l.shop_cash.at(2).data2, 5);
    EXPECT_EQ(l.shop_cash.at(2).pid, "gems.100b");
}

// Lists have no key, so rows are added and not matched to earlier ones.
TEST(ShareDataRecords, ListsAreAppendedInFileOrder) {
    GameData gd;
    ASSERT_TRUE(Apply(gd, R"({
        "click_upgrade_bonus": [{"from": 0, "interval": 25, "multi": 2},
                                {"from": 200, "interval": 50, "multi": 3}],
        "mastery_upgrade_bonus": [{"from": 0, "interval": 25, "multi": 2}],
        "wakeup_stone": [50, 100, "x", 200.5, 400]})"));
    const LevelData& l = gd.levelData;
    ASSERT_EQ(l.click_upgrade_bonus.size(), 2u);
    EXPECT_EQ(l.click_upgrade_bonus[1].from, 200);
    EXPECT_EQ(l.click_upgrade_bonus[1].interval, 50);
    EXPECT_EQ(l.click_upgrade_bonus[1].multi, 3);
    ASSERT_EQ(l.mastery_upgrade_bonus.size(), 1u);
    // The text "x" and the fraction 200.5 are left out without a placeholder. Later entries move
    // up, so 400 is at position 2 although it was fifth in the JSON.
    EXPECT_EQ(l.wakeup_stone, (std::vector<int>{50, 100, 400}));
}

// Covers how world stages get their key and which arrays create which records. The second element
// repeats area 1, stage 2, to show what is replaced and what accumulates.
TEST(ShareDataRecords, WorldStagesAreKeyedByAreaAndStageAndMakeTheirArea) {
    GameData gd;
    ASSERT_TRUE(Apply(gd, R"({
        "world_monster": [{"area": 1, "stage": 2, "index": 121, "share:monster:index": 4},
                          {"area": 3, "stage": 1, "index": 311, "share:monster:index": 5}],
        "world_stage": [{"area": 1, "stage": 2, "name": "Causeway 2", "stamina": 6,
                         "mon_drop_money_min": 178432, "mon_drop_money_max": 356865,
                         "mon_drop_money:u": 1, "stage_clear": [1, 8, 15],
                         "boss_share:monster:index": 52, "unlock_lv": 55},
                        {"area": 1, "stage": 2, "name": "Causeway 2", "stage_clear": [2, 3, 4]}]})"));
    const Share::WorldStage* stage = gd.getWorldStageData(1, 2);
    ASSERT_NE(stage, nullptr);
    // The key is area * 10 + stage: area 1, stage 2 gives 12, and area 3, stage 1 gives 31 further
    // down.
    EXPECT_EQ(gd.shareData.worldStages.count(12), 1u);
    EXPECT_EQ(stage->stageKey, 12);
    EXPECT_EQ(stage->area, 1);
    EXPECT_EQ(stage->stage, 2);
    // The "world_stage" element creates the area record as well; there is no separate array for it
    // here.
    ASSERT_NE(gd.getWorldAreaData(1), nullptr);
    EXPECT_EQ(gd.getWorldAreaData(1)->areaNum, 1);
    // Both elements' clear conditions are kept; the later scalars win.
    EXPECT_EQ(stage->stage_clear, (std::vector<int>{1, 8, 15, 2, 3, 4}));
    // The first element gave 6; the second has no stamina, so the value is 0 while stage_clear
    // keeps growing.
    EXPECT_EQ(stage->stamina, 0);
    // "world_monster" is read after "world_stage" and joins the same record.
    ASSERT_EQ(stage->monsterList.size(), 1u);
    EXPECT_EQ(stage->monsterList[0], gd.getWorldMonsterData(121));
    EXPECT_EQ(gd.getWorldMonsterData(121)->share_monster_index, 4);

    // A stage that only "world_monster" names holds that monster and nothing
    // else; it has no area record.
    const Share::WorldStage* lone = gd.getWorldStageData(3, 1);
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->stageKey, 31);
    // The area number is filled only from a "world_stage" element, so it stays 0 here although the
    // key 31 was built from area 3.
    EXPECT_EQ(lone->area, 0);
    EXPECT_TRUE(lone->name.empty());
    ASSERT_EQ(lone->monsterList.size(), 1u);
    EXPECT_EQ(gd.getWorldAreaData(3), nullptr);
}

// The minimum and the maximum have a mantissa each but one unit member between them, so 3 applies
// to both. The lookup uses the one-argument form with the finished key, 2 * 10 + 1 = 21.
TEST(ShareDataRecords, WorldStageDropBoundsShareTheirUnit) {
    GameData gd;
    ASSERT_TRUE(Apply(gd, R"({"world_stage": [{"area": 2, "stage": 1, "name": "Abbey 1",
        "mon_drop_money_min": 20000, "mon_drop_money_max": 40000, "mon_drop_money:u": 3,
        "stage_clear": [1, 2, 3]}]})"));
    const Share::WorldStage* stage = gd.getWorldStageData(21);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->mon_drop_money_min, Number(20000, 3));
    EXPECT_EQ(stage->mon_drop_money_max, Number(40000, 3));
}

// An empty object is valid input and raises no report, not even for the absent arrays. Records
// made earlier stay, but root scalars are written anyway, so stage_clear_num drops from 10 to 0.
TEST(ShareDataRecords, AnEmptyObjectLeavesTheTablesAndZeroesTheBalance) {
    GameData gd;
    auto hero = std::make_unique<Share::Character>();
    hero->index = 1;
    hero->FileName = "Animation/Hero/Hero_Tull.ExportJson";
    gd.shareData.characters[1] = std::move(hero);
    gd.levelData.stage_clear_num = 10;
    ReportCapture reports;
    ASSERT_TRUE(Apply(gd, "{}"));
    EXPECT_TRUE(reports.messages().empty());
    ASSERT_EQ(gd.shareData.characters.size(), 1u);
    EXPECT_EQ(gd.getCharacterData(1)->FileName, "Animation/Hero/Hero_Tull.ExportJson");
    EXPECT_EQ(gd.levelData.stage_clear_num, 0);
    EXPECT_TRUE(gd.levelData.battle_unlock.empty());
    EXPECT_TRUE(gd.levelData.wakeup_stone.empty());
    EXPECT_TRUE(gd.levelData.shop_cash.empty());
}

// ---------------------------------------------------------------------------
// Damaged files

TEST(ShareDataDamage, TextThatIsNotAnObjectAppliesNothing) {
    const char* texts[] = {"",
                           "{",
                           "[1, 2]",
                           "\"ShareData\"",
                           R"({"character": []} trailing)",
                           R"({"stage_clear_num": 10,})"};
    for (const char* text : texts) {
        GameData gd;
        // A marker of 7 shows whether the balance was touched. The last text carries a 10 for this
        // same member, which must not get through.
        gd.levelData.stage_clear_num = 7;
        ReportCapture reports;
        EXPECT_FALSE(Apply(gd, text)) << text;
        // One report in all: a failed parse stops the work, so no reports about single values
        // follow it.
        ASSERT_EQ(reports.messages().size(), 1u) << text;
        EXPECT_EQ(reports.messages()[0], "ERROR---PARSE  SHAREDATA");
        EXPECT_EQ(gd.levelData.stage_clear_num, 7) << text;
    }
}

TEST(ShareDataDamage, DeepNestingIsRejectedWithoutRecursion) {
    GameData gd;
    // Builds 100000 arrays inside one another. A reader that called itself for each level could
    // run out of stack here.
    std::string text =
        R"({"character": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    ReportCapture reports;
    // The text is a well-formed object, so it is applied. The outermost bracket is the character
    // array, and its one element is an array and not an object, so no hero is made.
    EXPECT_TRUE(Apply(gd, text));
    EXPECT_TRUE(gd.shareData.characters.empty());
}

// Index and name are both checked before any field is written. The existing hero therefore keeps
// grade 1, although elements 0 and 1 carry its index with grades 3 and 4.
TEST(ShareDataDamage, MalformedElementsAreSkippedAndTheRecordKeepsItsValues) {
    GameData gd;
    ASSERT_TRUE(Apply(gd, R"({"character": [{"index": 1, "name": "Tull", "grade": 1}]})"));
    // Created after the first Apply, so the count of five covers only the second text.
    ReportCapture reports;
    ASSERT_TRUE(Apply(gd, R"({"character": [
        {"index": 1, "grade": 3},
        {"index": 1, "name": 5, "grade": 4},
        {"index": "1", "name": "Tull", "grade": 5},
        {"index": 1.0, "name": "Tull", "grade": 5},
        7,
        {"index": 2, "name": "Mira", "grade": 2}]})"));
    EXPECT_EQ(gd.getCharacterData(1)->grade, 1);
    EXPECT_EQ(gd.getCharacterData(1)->name, "Tull");
    // The sixth element is valid and must still be read after five bad ones in a row.
    ASSERT_NE(gd.getCharacterData(2), nullptr);
    EXPECT_EQ(gd.shareData.characters.size(), 2u);
    // One report for each skipped element. The kind tells the cause: DATA_TEXT for a missing or
    // non-text name, DATA_KEY for an index that is not an integer, including 1.0, and DATA_OBJECT
    // for an element that is no object. The number in brackets is the position in the array, not
    // the hero's index.
    EXPECT_EQ(reports.messages().size(), 5u);
    EXPECT_TRUE(reports.Contains("ERROR---DATA_TEXT\nShareData.json character[0] key:name"));
    EXPECT_TRUE(reports.Contains("ERROR---DATA_TEXT\nShareData.json character[1] key:name"));
    EXPECT_TRUE(reports.Contains("ERROR---DATA_KEY\nShareData.json character[2] key:index"));
    EXPECT_TRUE(reports.Contains("ERROR---DATA_KEY\nShareData.json character[3] key:index"));
    EXPECT_TRUE(reports.Contains("ERROR---DATA_OBJECT\nShareData.json character[4]"));
}

// The pid is required in the same way as a hero's name: without it no product is stored under its
// type, and the next element is still read.
TEST(ShareDataDamage, ACashProductWithoutProductIdIsSkipped) {
    GameData gd;
    ReportCapture reports;
    ASSERT_TRUE(Apply(gd, R"({"shop_cash": [{"type": 2, "data1": 100},
                                            {"type": 3, "data1": 550, "pid": "gems.550"}]})"));
    EXPECT_EQ(gd.levelData.shop_cash.count(2), 0u);
    EXPECT_EQ(gd.levelData.shop_cash.count(3), 1u);
    EXPECT_TRUE(reports.Contains("shop_cash[0] key:pid"));
}

TEST(ShareDataDamage, ArraysOfTheWrongKind) {
    GameData gd;
    ReportCapture reports;
    // Optional arrays are tested and skipped quietly; the others are reported.
    ASSERT_TRUE(Apply(gd, R"({"evolution_stone": {"grade": 1}, "card_break": 3,
                              "wakeup_stone": "50", "worldboss_boss": null,
                              "character": {"index": 1}, "stage": 12,
                              "stage_clear_num": 10})"));
    EXPECT_TRUE(gd.levelData.evolution_stone.empty());
    EXPECT_TRUE(gd.shareData.characters.empty());
    // Scalars are still read after arrays of the wrong kind.
    EXPECT_EQ(gd.levelData.stage_clear_num, 10);
    EXPECT_EQ(reports.messages().size(), 2u);
    EXPECT_TRUE(reports.Contains("ERROR---DATA_ARRAY\nShareData.json key:character"));
    EXPECT_TRUE(reports.Contains("ERROR---DATA_ARRAY\nShareData.json key:stage"));
}

// The limit of three counts for one element, not for the record: two elements for the same stage
// can leave six values, as in the world stage test above.
TEST(ShareDataDamage, ClearConditionsBeyondThreeAreIgnoredAndFewerReported) {
    GameData gd;
    ReportCapture reports;
    ASSERT_TRUE(Apply(gd, R"({"world_stage": [
        {"area": 1, "stage": 1, "name": "A", "stage_clear": [1, 2, 3, 4]},
        {"area": 1, "stage": 2, "name": "B", "stage_clear": [5, "6"]},
        {"area": 1, "stage": 3, "name": "C"}]})"));
    // The fourth value is dropped silently; only having fewer than three is reported.
    EXPECT_EQ(gd.getWorldStageData(11)->stage_clear, (std::vector<int>{1, 2, 3}));
    // The text "6" is left out and the element falls short, which makes one report and not two.
    // The stage itself is kept, also when the list is missing altogether.
    EXPECT_EQ(gd.getWorldStageData(12)->stage_clear, (std::vector<int>{5}));
    EXPECT_TRUE(gd.getWorldStageData(13)->stage_clear.empty());
    EXPECT_EQ(reports.messages().size(), 2u);
    EXPECT_TRUE(reports.Contains("world_stage[1] key:stage_clear"));
    EXPECT_TRUE(reports.Contains("world_stage[2] key:stage_clear"));
}

// Deriving the key would overflow a 32-bit int in all three rows: 2147483647 * 10 and -2147483648
// * 10 for the areas, and -2147483648 - 1 for the slot, which is stored one lower.
TEST(ShareDataDamage, KeysThatDoNotFitAreSkipped) {
    GameData gd;
    ReportCapture reports;
    ASSERT_TRUE(Apply(gd, R"({
        "world_stage": [{"area": 2147483647, "stage": 1, "name": "Far"}],
        "world_monster": [{"area": -2147483648, "stage": 1, "index": 1}],
        "battle_unlock": [{"slot": -2147483648, "level": 1}]})"));
    EXPECT_TRUE(gd.shareData.worldStages.empty());
    // The row is dropped as a whole: its own index, 1, is fine, but no monster is stored when its
    // stage has no valid key.
    EXPECT_TRUE(gd.shareData.worldMonsters.empty());
    EXPECT_TRUE(gd.levelData.battle_unlock.empty());
    EXPECT_EQ(reports.messages().size(), 3u);
}

// ---------------------------------------------------------------------------
// The file in the writable folder

class ShareDataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // FileUtils is a single shared instance, so the old path is kept and given back in
        // TearDown; otherwise later tests would read from this test's folder.
        previousWritable_ = eng::FileUtils::Instance().GetWritablePath();
        eng::FileUtils::Instance().SetWritablePath(folder_.path());
    }
    void TearDown() override {
        eng::FileUtils::Instance().SetWritablePath(previousWritable_);
        // ParseShareData works on the shared instances, which would carry their values on to the
        // next test.
        delete DataManager::dataManager;
        delete GameData::gameData;
    }

    // Built before SetUp and destroyed after TearDown, so the path is switched back while the
    // folder object still exists.
    iotest::TempFolder folder_;
    std::string previousWritable_;
};

TEST_F(ShareDataFileTest, ParseShareDataReadsTheWritableFolder) {
    iotest::PutFile(folder_ / "ShareData.json",
                    R"({"stage": [{"lv": 1, "name": "Flats 1"}], "stage_clear_num": 10})");
    ReportCapture reports;
    DataManager::getInstance()->ParseShareData();
    EXPECT_TRUE(reports.messages().empty());
    // The parsed values arrive in the shared instance, not in a GameData the test passes in.
    GameData* gd = GameData::getInstance();
    ASSERT_NE(gd->getStageData(1), nullptr);
    EXPECT_EQ(gd->levelData.stage_clear_num, 10);
}

TEST_F(ShareDataFileTest, AMissingFileIsReportedAsUnparsable) {
    // Set before parsing, so that an overwritten balance would show.
    GameData::getInstance()->levelData.stage_clear_num = 4;
    ReportCapture reports;
    DataManager::getInstance()->ParseShareData();
    ASSERT_EQ(reports.messages().size(), 1u);
    // A file that cannot be read ends in the same single report as broken text. The match is
    // exact, including the two spaces.
    EXPECT_EQ(reports.messages()[0], "ERROR---PARSE  SHAREDATA");
    EXPECT_EQ(GameData::getInstance()->levelData.stage_clear_num, 4);
}

}  // namespace
