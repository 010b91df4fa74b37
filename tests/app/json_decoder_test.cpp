// Answer decoders: when each action's decoder runs, what each answer writes
// into the game state, and the type checks that skip or zero a member of the
// wrong JSON type.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/in_app_purchase.h"
#include "app/json_helper.h"
#include "battle_ui/battle_ui_layer.h"
#include "play/battle_scene.h"
#include "support/battle_layer_double.h"
#include "tests/app/codec_fixture.h"
#include "tests/support/report_capture.h"

namespace {

using codectest::CodecTest;
using When = JSONHelper::DecodeWhen;

// Shared base for the tests below. They feed JSON text through Answer() and then read the game
// state it changed, by way of gd() and account. The helpers return pointers into that live state,
// so a value read after a second Answer() is the new one.
class DecoderTest : public CodecTest {
protected:
    // Looked up by the shared index, not by the server's row number. An entry with "index":"5010"
    // and "share:character:index":3 is found as Hero(3), and its index field then holds 5010.
    // Mastery() and Statue() work the same way.
    Resource::Character* Hero(int index) { return gd().getRCharacterData(index); }
    Resource::Mastery* Mastery(int index) { return gd().getRMasteryData(index); }
    Resource::Statue* Statue(int index) { return gd().getRStatueData(index); }
    // Reads the counter of one daily quest type. The types used here are 1 clicks, 2 critical
    // clicks, 3 mastery upgrades, 4 goblins, 5 fairies, 6 boxes, 7 skill uses, 8 world stages, 9
    // stage clears and 10 cash received. The lookup is dereferenced unchecked, so the type must
    // exist in the fixture data.
    int Daily(int type) { return gd().getRDailyQuestData(type)->data; }
};

// ---------------------------------------------------------------------------
// Run conditions

TEST_F(DecoderTest, EveryActionHasItsRunCondition) {
    // Actions left out of this table are expected to be When::None. Giving an action a decoder, or
    // changing when it runs, therefore needs a matching edit here.
    const std::map<int, When> expected = {
        {4, When::ResultZero},
        {9, When::ResultZeroNotDuplicate},
        {10, When::ResultZeroNotDuplicate},
        {11, When::ResultZeroNotDuplicate},
        {12, When::NotDuplicate},
        {14, When::ResultZeroNotDuplicate},
        {15, When::ResultZeroNotDuplicate},
        {16, When::ResultZeroNotDuplicate},
        {17, When::ResultZeroNotDuplicate},
        {18, When::ResultZero},
        {19, When::ResultZero},
        {20, When::Always},
        {21, When::ResultZero},
        {22, When::NotDuplicate},
        {23, When::NotDuplicate},
        {24, When::NotDuplicate},
        {25, When::ResultZero},
        {26, When::ResultZero},
        {28, When::ResultZero},
        {29, When::ResultZero},
        {32, When::ResultZero},
        {33, When::ResultZero},
        {34, When::Always},
        {35, When::Always},
        {36, When::NotDuplicate},
        {37, When::ResultZero},
        {38, When::ResultZero},
        {39, When::NotDuplicate},
        {40, When::ResultZero},
        {43, When::Always},
        {44, When::ResultZero},
        {45, When::ResultZero},
        {46, When::Always},
        {47, When::ResultZero},
        {48, When::ResultZero},
        {49, When::Always},
        {50, When::ResultZero},
        {52, When::Always},
        {53, When::Always},  // the decoder itself tells 0 from 26
        {54, When::Always},
        {55, When::Always},
        {56, When::ResultZero},
        {57, When::ResultZero},
        {58, When::ResultZero},
        {59, When::ResultZero},
        {60, When::ResultZero},
        {61, When::ResultZero},
        {62, When::ResultZero},
        {63, When::ResultZero},
        {64, When::ResultZero},
        {66, When::ResultZero},
        {67, When::ResultZero},
        {68, When::ResultZero},
    };
    // The range runs past both ends of the table, from -1 to 70, so an action that gains a
    // condition without being listed fails too, as do ids outside the table.
    for (int action = -1; action <= 70; ++action) {
        auto it = expected.find(action);
        // The map is const, so a missing key has to go through find(). The fallback to None is
        // what tests the gaps, such as 13 or 65.
        const When want = it == expected.end() ? When::None : it->second;
        EXPECT_EQ(JSONHelper::DecodeCondition(action), want) << "action " << action;
    }
}

// Checks the conditions by their effect: the same body is sent under different actions, result
// codes and duplicate flags, and the cash total shows whether the decoder ran.
TEST_F(DecoderTest, TheConditionDecidesWhetherAnAnswerIsApplied) {
    // A printf pattern, not finished JSON: %d takes the result code of each case. The cash member
    // is one that all the actions used in this test read.
    const char* cash = R"({"result":%d,"cash":777,"daily_get_cash":3})";
    auto answer = [cash](int result) {
        char text[128];
        std::snprintf(text, sizeof text, cash, result);
        return std::string(text);
    };
    // The duplicate flag says that a newer request of the same action is still waiting. The
    // applied flag is the expected outcome, not an input.
    struct Case {
        int action;
        int result;
        bool duplicate;
        bool applied;
    };
    // Each group covers one condition from the side that could go wrong: a success that is a
    // duplicate, a failure that is not, and both at once. The codes 24 and 25 overrule even an
    // action whose condition is Always.
    const Case cases[] = {
        // 0: only on success
        {ServerAction::Daily_Quest_Reward, 0, true, true},
        {ServerAction::Daily_Quest_Reward, 7, false, false},
        // N: applied as far as it goes, unless a newer request waits
        {ServerAction::Add_Cash, 7, false, true},
        {ServerAction::Add_Cash, 0, true, false},
        // A: always
        {ServerAction::Tutorial_Progress, 7, true, true},
        // 24 and 25 are never applied
        {ServerAction::Tutorial_Progress, 24, false, false},
        {ServerAction::Add_Cash, 25, false, false},
        // 0N: both
        {ServerAction::Update_User, 0, true, false},
        {ServerAction::Update_User, 3, false, false},
        {ServerAction::Update_User, 0, false, true},
    };
    for (const Case& c : cases) {
        // Cash is put back before each case. Without this, a 777 left by an applied case would
        // make the next skipped case look applied.
        account->cash = 5;
        // Answer() gives back the result code even when the decoder was skipped, so the code is
        // compared in each case whatever the applied flag says.
        EXPECT_EQ(Answer(c.action, answer(c.result), c.duplicate), c.result);
        EXPECT_EQ(account->cash, c.applied ? 777 : 5)
            << "action " << c.action << " result " << c.result << " dup " << c.duplicate;
    }
}

// A member of another type reads as 0, the same as a missing one. Since 0 is also the success
// code, an answer with no readable result counts as a success, which the type-check tests further
// down rely on when they leave the member out.
TEST_F(DecoderTest, TheResultCodeIsTheIntegerResultMemberElseZero) {
    // 4294967296 is 2 to the power 32 and does not fit an int, so it gives 0 rather than a cut-off
    // value. A negative code is kept as it is, and a root that is an array has no members to look
    // in.
    const struct {
        const char* answer;
        int code;
    } cases[] = {
        {R"({"result":7})", 7},   {R"({"result":"7"})", 0}, {R"({"result":true})", 0},
        {R"({"result":2.5})", 0}, {R"({"result":[1]})", 0}, {R"({})", 0},
        {R"([{"result":7}])", 0}, {R"({"result":-3})", -3}, {R"({"result":4294967296})", 0},
    };
    for (const auto& c : cases) {
        // Parses straight into the codec's document and bypasses Answer(), so no decoder runs and
        // only the reading of the code is tested.
        codec().document.Parse(c.answer);
        EXPECT_EQ(codec().DecodeResultCode(), c.code) << c.answer;
    }
}

// ---------------------------------------------------------------------------
// Account values

TEST_F(DecoderTest, LoginTakesTheUserIdFromText) {
    // The id travels as text and has more digits than 32 bits can hold.
    Answer(ServerAction::Login, R"({"result":0,"uuid":"123456789012345"})");
    EXPECT_EQ(gd().getUserUUID(), 123456789012345LL);
    // A numeric id is ignored and the old id stays, instead of being cleared to 0.
    Answer(ServerAction::Login, R"({"result":0,"uuid":42})");
    EXPECT_EQ(gd().getUserUUID(), 123456789012345LL);
    // This id has the right type, but the result is 1 and login is applied only on success, so the
    // first id is still there.
    Answer(ServerAction::Login, R"({"result":1,"uuid":"99"})");
    EXPECT_EQ(gd().getUserUUID(), 123456789012345LL);
}

TEST_F(DecoderTest, UpdateUserWritesTotalsDailyCountsAndTheReportTime) {
    // Lifetime totals come as text, because they can outgrow an int: 12345678901 is above
    // 2147483647. Daily counts are plain integers. A money amount is split over two members, ":n"
    // and ":u", which together make one Number.
    Answer(ServerAction::Update_User, R"({"result":0,
        "click":"12345678901","daily_click":40,"monster_kill":"77","boss_kill":"5",
        "box_open":"9","daily_box_open":2,"acc_money:n":123456,"acc_money:u":2,
        "critical_click":"31","daily_critical_click":6,"goblin_kill":"4","daily_goblin_kill":1,
        "fairy_kill":"8","daily_fairy_kill":3,"boss":2,"isreward":1,
        "money:n":5000,"money:u":1,"coin":11,"cash":22,"ticket":3,"stone":44,
        "post_num":2,"update_time":1700000000})");
    EXPECT_EQ(account->click, 12345678901LL);
    EXPECT_EQ(account->monster_kill, 77);
    EXPECT_EQ(account->boss_kill, 5);
    EXPECT_EQ(account->box_open, 9);
    EXPECT_EQ(account->critical_click, 31);
    EXPECT_EQ(account->goblin_kill, 4);
    EXPECT_EQ(account->fairy_kill, 8);
    EXPECT_EQ(account->acc_money, Number(123456, 2));
    // The daily counts do not go to the account but to the data of their quest types. All five
    // values differ, so a count written to the wrong type would show.
    EXPECT_EQ(Daily(1), 40);
    EXPECT_EQ(Daily(6), 2);
    EXPECT_EQ(Daily(2), 6);
    EXPECT_EQ(Daily(4), 1);
    EXPECT_EQ(Daily(5), 3);
    EXPECT_EQ(gd().boss, 2);
    EXPECT_EQ(account->isreward, 1);
    // No member carries the alarm. It follows from the nonzero isreward, just as the post alarm
    // below follows from post_num being 2.
    EXPECT_TRUE(gd().getUIAlarm(UI_ALARM_WORLDBOSS_REWARD));
    EXPECT_EQ(account->money, Number(5000, 1));
    EXPECT_EQ(account->coin, 11);
    EXPECT_EQ(account->cash, 22);
    EXPECT_EQ(account->ticket, 3);
    EXPECT_EQ(account->stone, 44);
    EXPECT_EQ(account->post_num, 2);
    EXPECT_TRUE(gd().getUIAlarm(UI_ALARM_POST));
    // The answer's update_time is stored under another name, last_battle.
    EXPECT_EQ(account->last_battle, 1700000000);
}

TEST_F(DecoderTest, UpdateUserReadsADailyCountOnlyWithItsTotal) {
    // The two pairs fail in opposite halves. In the first the total is a number instead of text,
    // in the second the daily count is text instead of a number.
    Answer(ServerAction::Update_User,
           R"({"result":0,"click":12,"daily_click":40,"box_open":"3","daily_box_open":"2"})");
    EXPECT_EQ(account->click, 0);  // not text: skipped, and its daily count with it
    EXPECT_EQ(Daily(1), 0);
    EXPECT_EQ(account->box_open, 3);
    EXPECT_EQ(Daily(6), 0);  // read plainly: not an integer, so 0
    EXPECT_EQ(account->post_num, 0);
}

TEST_F(DecoderTest, UpdateUserWithoutAnAccountDoesNothing) {
    // Takes the account away to reach the decoder's early exit. From here on the test looks only
    // at gd(), never at the account.
    gd().resourceData.account.reset();
    ReportCapture reports;
    Answer(ServerAction::Update_User, R"({"result":0,"click":"5","daily_click":4,"boss":3})");
    // The boss value lives outside the account and could have been written without it. It stays 0,
    // so the decoder gives up as a whole and not member by member.
    EXPECT_EQ(gd().boss, 0);
    EXPECT_EQ(Daily(1), 0);
    // A missing account is a quiet exit: no report is raised for it.
    EXPECT_TRUE(reports.messages().empty());
}

TEST_F(DecoderTest, LevelsAndStages) {
    Answer(ServerAction::Upgrade_Money_Lv, R"({"result":0,"money_lv":4,"max_money_lv":6})");
    EXPECT_EQ(account->money_lv, 4);
    EXPECT_EQ(account->max_money_lv, 6);
    // The maximum comes before the level here, while the answer above has them the other way
    // round. The order of members in the JSON makes no difference.
    Answer(ServerAction::Upgrade_Touch_Lv, R"({"result":0,"max_click_lv":30,"click_lv":25})");
    EXPECT_EQ(account->click_lv, 25);
    EXPECT_EQ(account->max_click_lv, 30);
    Answer(ServerAction::Stage_Clear,
           R"({"result":0,"stage_lv":8,"daily_stage_clear":3,"max_stage_lv":9})");
    EXPECT_EQ(account->stage_lv, 8);
    EXPECT_EQ(account->max_stage_lv, 9);
    EXPECT_EQ(Daily(9), 3);
    // This answer holds nothing but a quest counter, so the account has no field to check.
    Answer(ServerAction::Skill_Use, R"({"result":0,"daily_skill_use":2})");
    EXPECT_EQ(Daily(7), 2);
    Answer(ServerAction::Money_Fill,
           R"({"result":0,"cash":90,"money:n":40000,"money:u":1,"daily_money_fill":2})");
    EXPECT_EQ(account->cash, 90);
    EXPECT_EQ(account->money, Number(40000, 1));
    EXPECT_EQ(account->daily_money_fill, 2);
    Answer(ServerAction::Add_Cash, R"({"result":0,"cash":120,"daily_get_cash":20})");
    EXPECT_EQ(account->cash, 120);
    EXPECT_EQ(Daily(10), 20);
    Answer(ServerAction::Tutorial_Progress, R"({"result":0,"cash":150,"money:n":10,"money:u":0})");
    EXPECT_EQ(account->cash, 150);
    // Number(10) with one argument equals the pair n = 10, u = 0.
    EXPECT_EQ(account->money, Number(10));
}

// ---------------------------------------------------------------------------
// Heroes, weapons, masteries, statues

TEST_F(DecoderTest, HeroListsSetEveryHeroTheyName) {
    // The two heroes trade roles in one answer: the archer enters the battle and the knight goes
    // to the reserve. Place 1 is the battle, 0 the reserve and, in the mine test below, 2 a mine.
    Answer(ServerAction::Change_Character_Place,
           R"({"result":0,"character":[
               {"index":"5002","share:character:index":2,"grade":2,"place":1,"pos":2,
                "skill_end_time":900,"wakeup":1},
               {"index":"5001","share:character:index":1,"grade":1,"place":0,"pos":0,
                "skill_end_time":0,"wakeup":0}]})");
    EXPECT_EQ(Hero(fixture::kArcher)->place, Resource::CHARACTER_PLACE_BATTLE);
    EXPECT_EQ(Hero(fixture::kArcher)->pos, 2);
    EXPECT_EQ(Hero(fixture::kArcher)->skill_end_time, 900);
    EXPECT_EQ(Hero(fixture::kArcher)->wakeup, 1);
    EXPECT_EQ(Hero(fixture::kKnight)->place, Resource::CHARACTER_PLACE_RESERVE);
    // The party is derived from the hero list and has to be brought up to date with it. The
    // archer's entry appears, and none is left under 1 once the knight is in the reserve.
    EXPECT_EQ(gd().battleParty.count(2), 1u);
    EXPECT_EQ(gd().battleParty.count(1), 0u);

    // Being listed is what makes a hero owned: no member of the answer says so. The entry also
    // brings the server's row number, 5010, for the hero with shared index 3.
    Answer(ServerAction::Upgrade_Character,
           R"({"result":0,"character":[{"index":"5010","share:character:index":3,"grade":1,
               "place":0,"pos":0,"skill_end_time":0,"wakeup":0}],
               "character_stone":[{"share:character:index":3,"num":4}]})");
    EXPECT_TRUE(Hero(fixture::kSlime)->owned);
    EXPECT_EQ(Hero(fixture::kSlime)->index, 5010);
    EXPECT_EQ(gd().getRCharacterStoneData(fixture::kSlime)->num, 4);

    Answer(ServerAction::Wakeup_Character,
           R"({"result":0,"character":[{"index":"5002","share:character:index":2,"grade":2,
               "place":1,"pos":2,"skill_end_time":900,"wakeup":2}],"stone":12})");
    EXPECT_EQ(Hero(fixture::kArcher)->wakeup, 2);
    EXPECT_EQ(account->stone, 12);
}

TEST_F(DecoderTest, WeaponListsAndAStaleWeaponChange) {
    // equip_character holds the shared index of the hero who carries the weapon, and 0 means
    // nobody. This answer moves the knight, index 1, from the sword to the bow.
    const char* answer = R"({"result":0,"weapon":[
        {"index":"7001","share:weapon:index":1,"equip_character":0,"grade":1},
        {"index":"7002","share:weapon:index":2,"equip_character":1,"grade":3}]})";
    // Another "Change_Weapon" still waits: its answer will carry the newer state.
    Answer(ServerAction::Change_Weapon, answer, true);
    // The duplicate flag was set, so nothing of the answer may show: the bow is not owned and the
    // knight still holds the sword. Applying it would briefly put back a state the player has
    // already changed again.
    EXPECT_FALSE(gd().getRWeaponData(fixture::kBow)->owned);
    EXPECT_EQ(Hero(fixture::kKnight)->weapon, gd().getRWeaponData(fixture::kSword));

    // The same text without the flag is applied, which proves that the flag alone held it back.
    Answer(ServerAction::Change_Weapon, answer);
    Resource::Weapon* bow = gd().getRWeaponData(fixture::kBow);
    EXPECT_TRUE(bow->owned);
    EXPECT_EQ(bow->grade, 3);
    // The hero's weapon pointer is not part of the answer. It is linked from the weapon's
    // equip_character, so both directions must agree after each list.
    EXPECT_EQ(Hero(fixture::kKnight)->weapon, bow);
    EXPECT_EQ(gd().getRWeaponData(fixture::kSword)->equip_character, 0);

    Answer(ServerAction::Upgrade_Weapon,
           R"({"result":0,"weapon":[{"index":"7002","share:weapon:index":2,
               "equip_character":1,"grade":4}],"weapon_stone":[{"share:weapon:index":2,"num":1}]})");
    // The pointer taken before this answer is still used here, so an upgrade has to change the
    // weapon object in place and not replace it.
    EXPECT_EQ(bow->grade, 4);
    EXPECT_EQ(gd().getRWeaponStoneData(fixture::kBow)->num, 1);
}

TEST_F(DecoderTest, AMasteryAnswerResetsTheMasteriesItDoesNotList) {
    // The answer names masteries 101 and 103 and leaves out 102. The list is the complete set, so
    // an absence is information too.
    Answer(ServerAction::Upgrade_Mastery_Lv,
           R"({"result":0,"mastery":[{"index":"6101","share:mastery:index":101,"lv":13},
               {"index":"6103","share:mastery:index":103,"lv":2}],
               "mastery_upgrade":77,"daily_mastery_upgrade":5})");
    EXPECT_EQ(Mastery(101)->lv, 13);
    EXPECT_EQ(Mastery(103)->lv, 2);
    // Left out of the list, so both the level and the server's row number go back to 0.
    EXPECT_EQ(Mastery(102)->lv, 0);
    EXPECT_EQ(Mastery(102)->index, 0);
    EXPECT_EQ(account->mastery_upgrade, 77);
    EXPECT_EQ(Daily(3), 5);
}

// The order of steps matters. The 300 pending is folded in first, giving money 400 and acc_money
// 300, and then the answer sets money to 0. Folding after the answer would leave the player
// starting the new run with 300.
TEST_F(DecoderTest, RebirthFoldsThePendingMoneyThenTakesTheNewStart) {
    gd().updateUserData.pendingMoney = Number(300);
    account->money = Number(100);
    account->stage_lv = 9;
    Answer(ServerAction::Rebirth,
           R"({"result":0,"cash":10,"money:n":0,"money:u":0,"stage_lv":1,"progress_stage":1,
               "mastery":[],"character":[{"index":"5001","share:character:index":1,"grade":1,
               "place":1,"pos":1,"skill_end_time":0,"wakeup":0}],"click_lv":1,
               "rebirth_stone":15,"rebirth_num":2})");
    EXPECT_EQ(gd().updateUserData.pendingMoney, Number(0));
    EXPECT_EQ(account->money, Number(0));  // the answer's, not 100 + 300
    // The lifetime sum keeps the folded amount, because the answer has no acc_money member to
    // overwrite it.
    EXPECT_EQ(account->acc_money, Number(300));
    EXPECT_EQ(account->stage_lv, 1);
    EXPECT_EQ(account->progress_stage, 1);
    // An empty mastery list is still a list: nothing is named in it, so the masteries fall back to
    // level 0.
    EXPECT_EQ(Mastery(101)->lv, 0);
    EXPECT_EQ(Mastery(102)->lv, 0);
    EXPECT_EQ(account->click_lv, 1);
    EXPECT_EQ(account->rebirth_stone, 15);
    EXPECT_EQ(account->rebirth_num, 2);
}

// Statue lists are complete sets, like mastery lists. A statue is removed by leaving it out, and
// no member says that it was.
TEST_F(DecoderTest, StatueAnswersListEveryStatueTheyKeep) {
    Answer(ServerAction::Random_Statue_Open,
           R"({"result":0,"share:statue:index":3,"rebirth_stone":4,"statue":[
               {"index":"8001","share:statue:index":1,"lv":2},
               {"index":"8003","share:statue:index":3,"lv":1}]})");
    // The top-level shared index tells which statue the draw gave. It is separate from the entries
    // in the list, which use the same member name.
    EXPECT_EQ(gd().randomStatue, 3);
    EXPECT_EQ(account->rebirth_stone, 4);
    EXPECT_TRUE(Statue(3)->owned);
    EXPECT_EQ(Statue(3)->index, 8003);
    EXPECT_FALSE(Statue(2)->owned);
    EXPECT_EQ(Statue(2)->lv, 0);
    // Statues 1 and 3 are listed, which gives 2. The count falls to 1 once the remove answer lists
    // statue 1 alone.
    EXPECT_EQ(gd().getStatueOwnNum(), 2);

    Answer(ServerAction::Statue_Upgrade,
           R"({"result":0,"statue":[{"index":"8001","share:statue:index":1,"lv":3},
               {"index":"8003","share:statue:index":3,"lv":1}],"rebirth_stone":1})");
    EXPECT_EQ(Statue(1)->lv, 3);
    Answer(ServerAction::Statue_Remove,
           R"({"result":0,"statue":[{"index":"8001","share:statue:index":1,"lv":3}],
               "rebirth_stone":6,"cash":2})");
    // Statue 3 was owned after the two answers before this one. It is lost here only because the
    // list no longer names it.
    EXPECT_FALSE(Statue(3)->owned);
    EXPECT_EQ(account->rebirth_stone, 6);
    EXPECT_EQ(account->cash, 2);
    EXPECT_EQ(gd().getStatueOwnNum(), 1);
}

TEST_F(DecoderTest, StonesAndCoins) {
    Answer(ServerAction::Add_Character_Stone,
           R"({"result":0,"character_stone":[{"share:character:index":1,"num":25}]})");
    EXPECT_EQ(gd().getRCharacterStoneData(fixture::kKnight)->num, 25);
    Answer(ServerAction::Add_Weapon_Stone,
           R"({"result":0,"weapon_stone":[{"share:weapon:index":3,"num":2}]})");
    EXPECT_EQ(gd().getRWeaponStoneData(fixture::kClub)->num, 2);
    // Stone numbers are new totals, not amounts to add. The knight had 25 stones from the first
    // answer, and a listed 0 sets them to 0.
    Answer(ServerAction::Exchange_Coin,
           R"({"result":0,"coin":300,"character_stone":[{"share:character:index":1,"num":0}],
               "weapon_stone":[]})");
    EXPECT_EQ(account->coin, 300);
    EXPECT_EQ(gd().getRCharacterStoneData(fixture::kKnight)->num, 0);
}

// ---------------------------------------------------------------------------
// Boxes, mail, shops, quests

TEST_F(DecoderTest, ARandomBoxWithoutATypeRecordsTypeZero) {
    // Fills all three values with 4 first. The answer has no type member, so a 0 afterwards shows
    // that the old type was overwritten and not kept.
    gd().SetRandomboxData(4, 4, 4);
    Answer(ServerAction::Random_Box_Open,
           R"({"result":0,"money:n":900,"money:u":0,"cash":50,"data":2,"num":3,
               "character_stone":[{"share:character:index":2,"num":3}],
               "daily_open_rbox":2,"ad_rbox_open_time":1700000100})");
    EXPECT_EQ(gd().randomBoxType, 0);
    EXPECT_EQ(gd().randomBoxData, 2);
    EXPECT_EQ(gd().randomBoxNum, 3);
    EXPECT_EQ(account->money, Number(900));
    EXPECT_EQ(account->cash, 50);
    EXPECT_EQ(gd().getRCharacterStoneData(fixture::kArcher)->num, 3);
    EXPECT_EQ(account->daily_open_rbox, 2);
    EXPECT_EQ(account->ad_rbox_open_time, 1700000100);
}

TEST_F(DecoderTest, MailIsAppendedAndAMailRewardAppliesEveryKind) {
    // The first entry is well formed, with an index above the 32-bit range. The second has a
    // number for its text and no sender, and must still be added, with empty strings in their
    // place.
    const char* posts = R"("post":[
        {"index":"9000000001","reward_explain":"Welcome","reward_type":0,"sender":"GM",
         "data":0,"register_date":1700000000,"number":100},
        {"index":"12","reward_explain":5,"reward_type":7,"data":0,"register_date":1,"number":2}])";
    Answer(ServerAction::Get_Postdata, std::string(R"({"result":0,)") + posts + "}");
    // ASSERT instead of EXPECT, because the lines below index into the list and must not run if it
    // is shorter.
    ASSERT_EQ(gd().resourceData.posts.size(), 2u);
    const Resource::Post& first = *gd().resourceData.posts[0];
    EXPECT_EQ(first.index, 9000000001LL);
    EXPECT_EQ(first.reward_explain, "Welcome");
    EXPECT_EQ(first.sender, "GM");
    EXPECT_EQ(first.register_date, 1700000000);
    EXPECT_EQ(first.number, 100);
    EXPECT_EQ(gd().resourceData.posts[1]->reward_explain, "");  // not text
    EXPECT_EQ(gd().resourceData.posts[1]->sender, "");          // missing

    // Mail is appended, so the two entries from above have to go first. Without this call the
    // final count would be 4.
    gd().ClearPostData();
    // The same mail list is sent along with the reward, so one answer has to update the balances
    // and the mailbox together.
    Answer(ServerAction::Post_Reward,
           std::string(R"({"result":0,"cash":200,"daily_get_cash":100,"stone":3,"ticket":9,)"
                       R"("stamina":55,"coin":8,)") +
               posts + "}");
    EXPECT_EQ(account->cash, 200);
    EXPECT_EQ(Daily(10), 100);
    EXPECT_EQ(account->stone, 3);
    EXPECT_EQ(account->ticket, 9);
    EXPECT_EQ(account->stamina, 55);
    EXPECT_EQ(account->coin, 8);
    EXPECT_EQ(gd().resourceData.posts.size(), 2u);
}

TEST_F(DecoderTest, ShopListsReplaceTheOffers) {
    // An offer that is already there must disappear. The sizes checked below, 2 and 1, add up to
    // exactly the three entries of the answer.
    gd().AddShopListData(1, 1, 0, 1, 1, 1, false);
    Answer(ServerAction::Get_Shop_Data,
           R"({"result":0,"shop_list":[
               {"index":"1004","shop_type":1,"goods_type":0,"data":2,"num":3,"price":30,
                "is_purchase":false},
               {"index":"1005","shop_type":0,"goods_type":3,"data":0,"num":1,"price":10,
                "is_purchase":true},
               {"index":"1006","shop_type":1,"goods_type":1,"data":1,"num":1,"price":5,
                "is_purchase":1}],
               "daily_reset_coin_shop":1,"daily_reset_fairy_shop":2,"daily_open_rbox":3,
               "ad_rbox_open_time":4})");
    // References, not copies: the later checks in this test read the same lists again after
    // further answers. shop_type 1 goes to the coin shop and 0 to the fairy shop.
    const auto& coin = gd().resourceData.coinShopList;
    const auto& fairy = gd().resourceData.fairyShopList;
    ASSERT_EQ(coin.size(), 2u);
    ASSERT_EQ(fairy.size(), 1u);
    EXPECT_EQ(coin[0]->index, 1004);
    EXPECT_EQ(coin[0]->price, 30);
    EXPECT_FALSE(coin[1]->is_purchase);  // 1 is not true
    EXPECT_TRUE(fairy[0]->is_purchase);
    EXPECT_EQ(account->daily_reset_coin_shop, 1);
    EXPECT_EQ(account->daily_reset_fairy_shop, 2);
    EXPECT_EQ(account->daily_open_rbox, 3);
    EXPECT_EQ(account->ad_rbox_open_time, 4);

    // A reset without a list keeps the offers.
    Answer(ServerAction::Reset_Shop_List, R"({"result":0,"daily_reset_fairy_shop":3,"cash":40})");
    EXPECT_EQ(account->daily_reset_fairy_shop, 3);
    // The reset answer has no coin shop count, and the old 1 stays. A missing member of this kind
    // is skipped, not read as 0.
    EXPECT_EQ(account->daily_reset_coin_shop, 1);
    EXPECT_EQ(account->cash, 40);
    EXPECT_EQ(coin.size(), 2u);

    // An empty list differs from a missing one: the reset above kept the offers, while this answer
    // clears them.
    Answer(ServerAction::Purchase_Shop_List,
           R"({"result":0,"shop_list":[],"ticket":6,"coin":70,"stone":1})");
    EXPECT_TRUE(coin.empty());
    EXPECT_EQ(account->ticket, 6);
    EXPECT_EQ(account->coin, 70);
}

TEST_F(DecoderTest, DailyQuestRewardMarksTheQuests) {
    // The third quest has the text "true" where a boolean belongs. Only the JSON value true marks
    // a quest as rewarded.
    Answer(ServerAction::Daily_Quest_Reward,
           R"({"result":0,"cash":35,"daily_quest":[{"type":1,"is_reward":true},
               {"type":2,"is_reward":false},{"type":3,"is_reward":"true"}],
               "daily_get_cash":5})");
    EXPECT_EQ(account->cash, 35);
    EXPECT_TRUE(gd().getRDailyQuestData(1)->is_reward);
    EXPECT_FALSE(gd().getRDailyQuestData(2)->is_reward);
    EXPECT_FALSE(gd().getRDailyQuestData(3)->is_reward);
    EXPECT_EQ(Daily(10), 5);
}

// ---------------------------------------------------------------------------
// World stages, stamina, mines

TEST_F(DecoderTest, WorldStageAnswers) {
    Answer(ServerAction::Start_World, R"({"result":0,"stamina":80,"last_stamina_time":1000})");
    EXPECT_EQ(account->stamina, 80);
    EXPECT_EQ(account->last_stamina_time, 1000);

    // Two stages of different areas are listed, so that the progress value has to be picked from
    // the list.
    Answer(ServerAction::World_Clear,
           R"({"result":0,"coin":5,"world_stage":[{"area":1,"stage":2,"num":3},
               {"area":2,"stage":1,"num":1}],"money:n":700,"money:u":0,"daily_world":4,
               "current_time":1700000500})");
    EXPECT_EQ(account->coin, 5);
    EXPECT_EQ(gd().getRWorldStageData(1, 2)->num, 3);
    // The answer has no member for this value. It is worked out from the listed stages, of which
    // area 2, stage 1 is the furthest.
    EXPECT_EQ(account->worldStageLv, 21);
    EXPECT_EQ(account->money, Number(700));
    EXPECT_EQ(Daily(8), 4);
    EXPECT_EQ(account->current_time, 1700000500);

    Answer(ServerAction::World_Ticket_Use,
           R"({"result":0,"ticket":2,"stamina":70,"last_stamina_time":2000,"daily_world":5})");
    EXPECT_EQ(account->ticket, 2);
    EXPECT_EQ(account->stamina, 70);
    EXPECT_EQ(Daily(8), 5);

    // The result is 3, yet the time is taken over: this action is not limited to successful
    // answers.
    Answer(ServerAction::World_StageFail, R"({"result":3,"current_time":1700000900})");
    EXPECT_EQ(account->current_time, 1700000900);

    // Only area 1 is listed, and the checks below expect an entry for area 2 as well.
    Answer(ServerAction::Get_World_Data,
           R"({"result":0,"world_reward":[{"area":1,"reward_num":2}],"daily_stamina_buy":1})");
    EXPECT_EQ(gd().getRWorldRewardData(1)->reward_num, 2);
    ASSERT_NE(gd().getRWorldRewardData(2), nullptr);  // made by the linking
    EXPECT_EQ(gd().getRWorldRewardData(2)->reward_num, 0);
    EXPECT_EQ(account->daily_stamina_buy, 1);

    Answer(ServerAction::Reward_World,
           R"({"result":0,"world_reward":[{"area":1,"reward_num":3}],"cash":60})");
    EXPECT_EQ(gd().getRWorldRewardData(1)->reward_num, 3);
    EXPECT_EQ(account->cash, 60);

    Answer(
        ServerAction::Buy_Stamina,
        R"({"result":0,"stamina":120,"last_stamina_time":3000,"cash":10,"daily_stamina_buy":2})");
    EXPECT_EQ(account->stamina, 120);
    EXPECT_EQ(account->daily_stamina_buy, 2);
}

TEST_F(DecoderTest, MineAnswers) {
    // A mine counts as open because the answer lists it. Strength and health come as ":n" and ":u"
    // pairs, like money.
    Answer(ServerAction::Get_MineData,
           R"({"result":0,"mine":[{"index":"1003","share:mine:index":1,"lv":2,
               "update_time":1700000000,"reward_data":7,"dps:n":300,"dps:u":1,
               "hp:n":5000,"hp:u":0}],"current_time":1700000050})");
    // The pointer is checked before use, since the mine's entry may not exist until an answer has
    // been applied.
    Resource::Mine* mine = gd().getRMineData(1);
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->isOpen);
    EXPECT_EQ(mine->index, 1003);
    EXPECT_EQ(mine->lv, 2);
    EXPECT_EQ(mine->reward_data, 7);
    EXPECT_EQ(mine->dps, Number(300, 1));
    EXPECT_EQ(mine->hp, Number(5000));
    EXPECT_EQ(account->current_time, 1700000050);
    ASSERT_NE(gd().getRMineData(2), nullptr);  // the closed mine is made by the linking
    EXPECT_FALSE(gd().getRMineData(2)->isOpen);

    Answer(ServerAction::Mine_Open,
           R"({"result":0,"money:n":40,"money:u":0,"mine":[{"index":"1004",
               "share:mine:index":2,"lv":1,"update_time":0,"reward_data":0,"hp:n":1000}]})");
    EXPECT_EQ(account->money, Number(40));
    EXPECT_TRUE(gd().getRMineData(2)->isOpen);
    EXPECT_EQ(gd().getRMineData(2)->dps, Number(0));  // missing: 0

    // Collecting is shown by the mine coming back with reward_data 0, after the 7 set by the first
    // answer, while the reward itself arrives as new cash and coin totals.
    Answer(ServerAction::Mine_Reward,
           R"({"result":0,"cash":1,"coin":17,"daily_get_cash":6,"mine":[{"index":"1003",
               "share:mine:index":1,"lv":2,"reward_data":0}]})");
    EXPECT_EQ(account->coin, 17);
    EXPECT_EQ(gd().getRMineData(1)->reward_data, 0);
    EXPECT_EQ(Daily(10), 6);

    // Placing a hero in a mine is carried by the hero list, with place 2 and the position in pos.
    // The mine list may be empty.
    Answer(ServerAction::Mine_Place,
           R"({"result":0,"character":[{"index":"5002","share:character:index":2,"grade":2,
               "place":2,"pos":11,"skill_end_time":0,"wakeup":0}],"mine":[]})");
    EXPECT_EQ(Hero(fixture::kArcher)->place, Resource::CHARACTER_PLACE_MINE);
    EXPECT_EQ(Hero(fixture::kArcher)->pos, 11);
}

// ---------------------------------------------------------------------------
// Raid

TEST_F(DecoderTest, RankingAnswersUnpackTheDamageAndTheGrade) {
    // Damage packs a Number into one integer as unit times 10000000 plus value. "20000005" is 2
    // times 10000000 plus 5, so Number(5, 2). The grade is a fraction and is stored as a
    // percentage: 0.125 becomes 12.5.
    Answer(ServerAction::Get_Ranking,
           R"({"result":0,"damage":"20000005","ranking":3,"ranking_grade":0.125})");
    EXPECT_EQ(account->rankingDamage, Number(5, 2));
    EXPECT_EQ(account->ranking, 3);
    EXPECT_FLOAT_EQ(account->ranking_grade, 12.5f);

    Answer(ServerAction::Worldboss_Result,
           R"({"result":0,"current_time":1700001000,"damage":"1234","ranking":1,
               "ranking_grade":1})");
    EXPECT_EQ(account->current_time, 1700001000);
    // Below 10000000 the unit part is 0 and the value is taken as it stands.
    EXPECT_EQ(account->rankingDamage, Number(1234));
    // The grade was sent as the integer 1, not as 1.0. Both number forms are accepted, giving 100
    // percent.
    EXPECT_FLOAT_EQ(account->ranking_grade, 100.0f);

    Answer(ServerAction::Get_Ranking_Medal,
           R"({"result":0,"medal":"12345678901","ranking":8,"ranking_grade":0.5})");
    // Medals are a plain amount. Unpacked like damage, 12345678901 would become value 5678901 with
    // unit 1234. The expected Number is built by assigning the 64-bit value, which does not fit an
    // int.
    Number medals;
    medals = 12345678901LL;
    EXPECT_EQ(account->medalRankingMedal, medals);
    EXPECT_EQ(account->medalRanking, 8);
    EXPECT_FLOAT_EQ(account->medalRankingGrade, 50.0f);

    // Far beyond a fraction: held at the float limit rather than converted.
    Answer(ServerAction::Get_Ranking, R"({"result":0,"ranking_grade":-1e300})");
    // A float ends near 3.4e38, and converting a double beyond that is undefined in C++, so the
    // value has to be limited before the conversion.
    EXPECT_LT(account->ranking_grade, -1e38f);
}

TEST_F(DecoderTest, RaidStartAndReward) {
    Answer(ServerAction::Start_Worldboss,
           R"({"result":0,"daily_worldboss":2,"statistic_worldboss":14,
               "current_time":1700002000,"cash":3})");
    EXPECT_EQ(account->daily_worldboss, 2);
    EXPECT_EQ(account->worldboss_try, 14);
    // In this answer current_time sets the start of the raid, whereas the raid result above writes
    // it to account->current_time.
    EXPECT_EQ(account->worldbossStartTime, 1700002000);
    EXPECT_EQ(account->cash, 3);

    // Set by hand, because the answer has no isreward member. The 0 checked below can only come
    // from the decoder clearing it once the reward is taken.
    account->isreward = 1;
    Answer(ServerAction::Get_Worldboss_Reward,
           R"({"result":0,"reward_type":1,"reward_data":2,"medal":"40"})");
    EXPECT_EQ(gd().worldbossRewardType, 1);
    EXPECT_EQ(gd().worldbossRewardData, 2);
    EXPECT_EQ(account->medal, 40);
    EXPECT_EQ(account->isreward, 0);
}

TEST_F(DecoderTest, RankerListsGoToPlacesInArrayOrder) {
    // The entries carry no place. It is the position in the array counted from 1, so the order the
    // server sends is the ranking.
    Answer(ServerAction::Get_Ranker,
           R"({"result":0,"get_ranker":[{"nickname":"Ann","try_count":3,"damage":"20000005"},
               {"nickname":"Bo","try_count":1,"damage":"900"}]})");
    EXPECT_EQ(gd().todayRanker.at(1)->nickname, "Ann");
    EXPECT_EQ(gd().todayRanker.at(1)->try_count, 3);
    EXPECT_EQ(gd().todayRanker.at(1)->damage, Number(5, 2));
    EXPECT_EQ(gd().todayRanker.at(2)->damage, Number(900));
    // Two entries were sent, yet place 3 exists with an empty name. at() would throw if the place
    // were absent.
    EXPECT_EQ(gd().todayRanker.at(3)->nickname, "");

    // The extra get_ranker list is a decoy. This action must read only its own member, so today's
    // first place is still Ann afterwards.
    Answer(ServerAction::Get_Ranker_Yesterday,
           R"({"result":0,"get_ranker_yesterday":[{"nickname":"Cy","try_count":2,
               "damage":"10000001"}],"get_ranker":[{"nickname":"No"}]})");
    EXPECT_EQ(gd().yesterRanker.at(1)->nickname, "Cy");
    EXPECT_EQ(gd().yesterRanker.at(1)->damage, Number(1, 1));
    EXPECT_EQ(gd().todayRanker.at(1)->nickname, "Ann");

    Answer(ServerAction::Get_Ranker_Medal,
           R"({"result":0,"get_ranker":[{"nickname":"Di","try_count":5,"medal":"20000005"}]})");
    EXPECT_EQ(gd().medalRanker.at(1)->damage, Number(20000005));  // medals are not packed
}

// ---------------------------------------------------------------------------
// Type checks: a member of the wrong type is skipped or read as 0

struct TypeCase {
    // Used in the failure trace, so that a failing row of the table can be told from the others.
    const char* name;
    int action;
    const char* answer;
};

// Each row sends a value the decoder must not take over, and the same set of fields is compared
// after each row. The missing result member reads as 0, so the success conditions do not hide the
// type checks.
TEST_F(DecoderTest, WrongTypesAreSkippedOrZeroNeverFatal) {
    // In the two money rows one half is unusable or absent, and the amount must stay at 8: the
    // pair is taken whole or not at all. The restore row uses result as an array, which reads as
    // code 0.
    const TypeCase cases[] = {
        // "if int" members: text, float, 64-bit, bool, null and object are skipped
        {"cash text", ServerAction::Add_Cash, R"({"cash":"999"})"},
        {"cash float", ServerAction::Add_Cash, R"({"cash":999.0})"},
        {"cash 64-bit", ServerAction::Add_Cash, R"({"cash":4294967296})"},
        {"cash bool", ServerAction::Add_Cash, R"({"cash":true})"},
        {"cash null", ServerAction::Add_Cash, R"({"cash":null})"},
        {"money half", ServerAction::Tutorial_Progress, R"({"money:n":5,"money:u":"1"})"},
        {"money one", ServerAction::Tutorial_Progress, R"({"money:n":5})"},
        {"uuid int", ServerAction::Login, R"({"uuid":77})"},
        // arrays that are not arrays, and elements that are not objects
        {"heroes object", ServerAction::Change_Character_Place, R"({"character":{"index":"1"}})"},
        {"heroes scalars", ServerAction::Change_Character_Place, R"({"character":[1,"a",null]})"},
        {"stones text", ServerAction::Add_Character_Stone, R"({"character_stone":"1"})"},
        {"weapons nested", ServerAction::Change_Weapon, R"({"weapon":[[{"grade":9}]]})"},
        {"posts number", ServerAction::Get_Postdata, R"({"post":5})"},
        {"shop scalars", ServerAction::Get_Shop_Data, R"({"shop_list":[true]})"},
        {"mine text", ServerAction::Get_MineData, R"({"mine":"x","current_time":"5"})"},
        {"rankers", ServerAction::Get_Ranker, R"({"get_ranker":[7,{"damage":5}]})"},
        {"restore", ServerAction::Restore_InappBuy, R"({"result":[1,{"result":1}]})"},
        {"grade text", ServerAction::Get_Ranking, R"({"ranking_grade":"0.5","damage":9})"},
        {"root array", ServerAction::Get_Postdata, R"([{"post":[]}])"},
        {"root number", ServerAction::Rebirth, R"(12)"},
        {"root string", ServerAction::Update_User, R"("text")"},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Known nonzero values are set again for each row, so that a field wrongly zeroed shows up
        // as clearly as one wrongly written.
        account->cash = 5;
        account->money = Number(8);
        account->ranking_grade = 1.0f;
        gd().SetUserUUID(1001);
        // Mail is appended and never reset in this loop, so the size is compared with the one just
        // before the answer.
        const size_t posts = gd().resourceData.posts.size();
        Answer(c.action, c.answer);
        EXPECT_EQ(account->cash, 5);
        EXPECT_EQ(account->money, Number(8));
        EXPECT_EQ(gd().getUserUUID(), 1001);
        EXPECT_FLOAT_EQ(account->ranking_grade, 1.0f);
        EXPECT_EQ(gd().resourceData.posts.size(), posts);
        // Guards the nested weapon row, whose inner object holds grade 9. The decoder must not
        // descend into an array found where an object belongs.
        EXPECT_EQ(gd().getRWeaponData(fixture::kSword)->grade, 1);
    }
}

TEST_F(DecoderTest, PlainMembersOfTheWrongTypeReadAsZero) {
    // The counterpart of the skipped members above: these are written whatever the answer holds,
    // and become 0 when missing or of the wrong type. The second row has result 7, so this action
    // is applied on a failure as well.
    const TypeCase cases[] = {
        {"stage text", ServerAction::Stage_Clear, R"({"stage_lv":"8","daily_stage_clear":2.0})"},
        {"stage missing", ServerAction::Stage_Clear, R"({"result":7})"},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from 6, and the quest from 4, so that a 0 afterwards proves a write.
        account->stage_lv = 6;
        gd().getRDailyQuestData(9)->data = 4;
        Answer(c.action, c.answer);
        EXPECT_EQ(account->stage_lv, 0);
        EXPECT_EQ(Daily(9), 0);
    }
    // The shared index is a proper integer, so the knight is found and written. Its row number is
    // a number where text is expected, its grade is text and its pos is the float 1.0, so all
    // three read as 0.
    Answer(ServerAction::Change_Character_Place,
           R"({"character":[{"index":5001,"share:character:index":1,"grade":"2","place":1,
               "pos":1.0,"skill_end_time":null}]})");
    EXPECT_EQ(Hero(fixture::kKnight)->index, 0);
    EXPECT_EQ(Hero(fixture::kKnight)->grade, 0);
    EXPECT_EQ(Hero(fixture::kKnight)->pos, 0);
}

TEST_F(DecoderTest, ActionsWithoutADecoderChangeNothing) {
    // These ids have no entry in the table of run conditions at the top, so the outcome here has
    // to agree with When::None there.
    for (int action : {1, 7, 8, 13, 30, 42, 51, 65, 2, -1}) {
        account->cash = 5;
        Answer(action, R"({"result":0,"cash":99,"stage_lv":3})");
        EXPECT_EQ(account->cash, 5) << action;
        EXPECT_EQ(account->stage_lv, 1) << action;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Purchases, sign-in and the battle scene

namespace {

// Counts the popup requests instead of opening anything, so a test can tell one request from two.
class RecordingLayer : public testsupport::BattleLayerDouble {
public:
    void CreatePopupNativeLoginExist() override { ++nativeLoginPopups; }
    int nativeLoginPopups = 0;
};

// A battle scene with a recording layer in place of the real one. It goes through the normal
// init(), so it can be registered as the running scene and reached by the decoders.
class RecordingBattleScene : public BattleScene {
public:
    RecordingBattleScene() : BattleScene(NoSetUp{}) {}
    bool init() override {
        // The base class is initialised first and its failure is passed on, so the layer is not
        // created for a scene that could not start.
        if (!BattleScene::init()) {
            return false;
        }
        layer = eng::CreateNode<RecordingLayer>();
        addChild(layer);
        // uiLayer is the inherited pointer through which the scene's layer is reached. The layer
        // member points to the same object under its own type, so that tests can read its counter.
        uiLayer = layer;
        return true;
    }
    // Replaces the base behaviour with a counter. The rebirth test needs to know how often it was
    // called, not what happens to the coins.
    void RemoveCoinAll() override { ++coinCollections; }
    RecordingLayer* layer = nullptr;
    int coinCollections = 0;
};

class PurchaseDecoderTest : public DecoderTest {
protected:
    // Tests call this partway through, since some answers must first be tried with no battle scene
    // running. The scene is handed over through SetScene(), and the returned pointer is for
    // reading the counters.
    RecordingBattleScene* RunBattle() {
        RecordingBattleScene* scene = eng::CreateNode<RecordingBattleScene>();
        doc().SetScene(scene, SceneType::Battle);
        return scene;
    }
    InAppPurchase& purchase() { return *doc().getInAppPurchase(); }
    // Picks the receipts out of the recorded platform calls, in call order. An empty list means
    // that nothing was consumed so far in the test.
    std::vector<std::string> Consumed() const {
        std::vector<std::string> out;
        for (const plat::CallRecord& call : platform_.Calls()) {
            if (call.method == "InappConsume") {
                out.push_back(call.Text(0));
            }
        }
        return out;
    }
};

TEST_F(PurchaseDecoderTest, TheOneTimeKeyOpensTheStore) {
    // The answer brings the key but not the product, so the product id has to be set before it
    // arrives.
    purchase().SetPid("gem_100");
    Answer(ServerAction::Get_InappOtpKey, R"({"result":0,"otp":"0123abcd"})");
    const plat::CallRecord* buy = platform_.Last("InappBuy");
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->Text(0), "gem_100");
    EXPECT_EQ(buy->Text(1), "0123abcd");
    EXPECT_EQ(purchase().getKey(), "0123abcd");

    // A key that is not text must not open the store. The count is still 1, from the first answer.
    Answer(ServerAction::Get_InappOtpKey, R"({"result":0,"otp":12})");
    EXPECT_EQ(platform_.Count("InappBuy"), 1);
}

TEST_F(PurchaseDecoderTest, AGrantAppliesTheRewardAndAGrantMadeBeforeConsumes) {
    purchase().SetPid("gem_100");
    // Leaves a receipt with the purchase object, which is the one consumed further down when the
    // answer with code 26 arrives.
    purchase().onSuccess("receipt-1", "sig");  // outside the battle: not sent
    Answer(ServerAction::Reward_InappBuy,
           R"({"result":0,"cash":500,"ticket":4,"monthly_remain_day":30,"purchase":2,
               "popup_pid":"offer_2"})");
    EXPECT_EQ(account->cash, 500);
    EXPECT_EQ(account->ticket, 4);
    EXPECT_EQ(account->monthly_remain_day, 30);
    EXPECT_EQ(account->purchase, 2);
    EXPECT_EQ(account->popup_pid, "offer_2");
    EXPECT_TRUE(Consumed().empty());  // the battle screen consumes after its callback

    // An ordinary failure neither grants nor consumes, so the receipt stays available for another
    // try.
    Answer(ServerAction::Reward_InappBuy, R"({"result":7,"cash":1})");
    EXPECT_TRUE(Consumed().empty());
    EXPECT_EQ(account->cash, 500);

    // Code 26 means the grant was made before. The receipt is consumed so that the purchase can
    // end, but the cash member is ignored, because applying it would overwrite the balance of 500.
    Answer(ServerAction::Reward_InappBuy, R"({"result":26,"cash":1})");
    EXPECT_EQ(Consumed(), std::vector<std::string>{"receipt-1"});
    EXPECT_EQ(account->cash, 500);
}

TEST_F(PurchaseDecoderTest, ARestoreConsumesOnlyTheReceiptsTheServerHandled) {
    // Here result is a list with one verdict for each receipt. Only the boolean true consumes, so
    // r2 with false and r3 with the text "true" are left alone.
    Answer(ServerAction::Restore_InappBuy,
           R"({"result":[{"receipt":"{$id$:1}","result":true},{"receipt":"r2","result":false},
               {"receipt":"r3","result":"true"},{"receipt":"r4","result":true}],"cash":700})");
    // Receipts come with $ in place of the double quote. {$id$:1} must be turned back into
    // {"id":1} before it is passed to the platform.
    EXPECT_EQ(Consumed(), (std::vector<std::string>{"{\"id\":1}", "r4"}));
    EXPECT_EQ(account->cash, 700);
}

TEST_F(PurchaseDecoderTest, ALinkedAccountElsewhereOpensTheBattlePopup) {
    // Sent before any battle scene exists: the decoder has to cope with having nowhere to show the
    // popup.
    Answer(ServerAction::Change_Native_Login, R"({"result":false})");  // no battle scene
    RecordingBattleScene* battle = RunBattle();
    Answer(ServerAction::Change_Native_Login, R"({"result":true})");
    EXPECT_EQ(battle->layer->nativeLoginPopups, 0);
    Answer(ServerAction::Change_Native_Login, R"({"result":false})");
    EXPECT_EQ(battle->layer->nativeLoginPopups, 1);
    // Anything but the boolean true counts as a refusal, so a text value opens the popup again and
    // the count goes from 1 to 2.
    Answer(ServerAction::Change_Native_Login, R"({"result":"yes"})");
    EXPECT_EQ(battle->layer->nativeLoginPopups, 2);
}

TEST_F(PurchaseDecoderTest, ARebirthCollectsTheCoinsOfTheBattle) {
    // Without a battle scene there are no coins to collect, and the answer must still be accepted.
    Answer(ServerAction::Rebirth, R"({"result":0,"rebirth_num":1})");
    RecordingBattleScene* battle = RunBattle();
    Answer(ServerAction::Rebirth, R"({"result":0,"rebirth_num":2})");
    // One collection for two successful answers, since the first came before the scene was
    // running.
    EXPECT_EQ(battle->coinCollections, 1);
    EXPECT_EQ(account->rebirth_num, 2);
    // A failed rebirth must not collect the coins either: the count stays at 1.
    Answer(ServerAction::Rebirth, R"({"result":5,"rebirth_num":3})");
    EXPECT_EQ(battle->coinCollections, 1);
}

}  // namespace
