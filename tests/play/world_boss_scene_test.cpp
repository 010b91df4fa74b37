// The raid scene and its boss as a player meets them: taps, shields, hero
// damage by the boss's weak point, skills, the report and the rank-up.
#include <gtest/gtest.h>

#include <algorithm>

#include "play/world_boss_fixture.h"
#include "tests/support/rules_fixture.h"

namespace raidtest {
namespace {

using fixture::Raw;

// Plays raids through the input dispatcher and the director's clock, then reads the scene's
// counters, popups and recorded sends. Bosses, skills and masteries go into the tables before
// StartFight, which links the records, builds the party and waits for the fight; stats and
// counters are set after it, because the scene does not exist earlier. Time moves only when a test
// steps it, at 30 frames a second, so touches sent without a step share one moment. The report
// tests shorten fightTime and then hand in the server's answers themselves.
eng::Director& Director() {
    return eng::Director::Instance();
}

// ---------------------------------------------------------------------------
// Taps

struct TapCase {
    const char* name;
    // The test compares this with kImmuneToTaps to decide whether to check that heroes still do
    // damage.
    int immune;
    // Caps the hits of the whole raid: 1 stops the combo at 1000 and 2 at 500. The rows with 0
    // meet just the limits on fingers and on touches in a second.
    int touchlimit;
    int startHits;   // hits landed before
    int extraHits;   // extraHitCount
    int fingers;     // per event
    int events;      // in one second
    int autoTaps;    // automatic taps after the events
    int expectHits;  // comboCount after
};

class RaidTaps : public WorldBossTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(RaidTaps, HitsLandUpToTheLimitsOfTheRaidAndOfTheSecond) {
    const TapCase& c = GetParam();
    // Replaces the boss from SetUp under the same index. Weak point 0 makes the heroes' plain
    // totalDps apply, which the check of the immune boss counts on.
    fixture::AddRaidBoss(gd(), kBoss, 0, c.immune, c.touchlimit);
    StartFight();
    raid->stats.tapDamage = Number(7);
    // With no critical taps each hit is worth exactly 7, so the damage below can be worked out
    // from the number of hits.
    raid->stats.criticalChance = 0.0f;
    // Starts the count just below a limit instead of landing hundreds of taps, which the limit per
    // second would hold up.
    raid->comboCount = c.startHits;
    raid->extraHitCount = c.extraHits;
    raid->stats.totalDps = Number(100);
    Number before = raid->totalDamage;
    // No frame is stepped between the events, so they all fall into the same second of the tap
    // limit.
    for (int i = 0; i < c.events; ++i) {
        Touch(c.fingers);
    }
    for (int i = 0; i < c.autoTaps; ++i) {
        // Called directly in place of its schedule; each call is one tap. From 498 hits, the third
        // call would make 501 and is refused.
        raid->UpdateAutoClickSkill(0.0f);
    }
    EXPECT_EQ(raid->comboCount, c.expectHits);
    // Refused hits must add no damage either: from 499 to 500 hits the touch damage is 7, not 21.
    EXPECT_EQ(Raw(raid->touchDamage), Raw(Number(7 * (c.expectHits - c.startHits))));
    if (c.immune == WorldBossScene::kImmuneToTaps) {
        // Heroes still hit a boss that ignores taps.
        Director().step(1.0);
        EXPECT_EQ(Raw(raid->dpsDamage), Raw(Number(100)));
        EXPECT_GT(raid->totalDamage, before);
    }
}

// Hits are fingers times one plus the extra hits, then cut by the limits. One finger with 2 extra
// hits makes 3, of which 1 fits after 499. 21 events of 3 fingers are 63 touches, of which 60
// count. Of 5 fingers 3 count, and 2 fingers with 2 extra hits make 6.
const TapCase kTapCases[] = {
    {"LimitTwoAt499LandsOneOfThreeHits", 0, 2, 499, 2, 1, 2, 0, 500},
    {"LimitTwoAutoTapsCount", 0, 2, 498, 0, 1, 0, 3, 500},
    {"LimitOneAllowsAThousand", 0, 1, 999, 0, 1, 2, 0, 1000},
    {"ImmuneIgnoresEveryTap", 7, 0, 0, 0, 3, 4, 2, 0},
    {"SixtyTouchesASecond", 0, 0, 0, 0, 3, 21, 0, 60},
    {"AFourthFingerNever", 0, 0, 0, 0, 5, 1, 0, 3},
    {"ExtraHitsPerTouch", 0, 0, 0, 2, 2, 1, 0, 6},
};

// The row's name becomes part of the test's name, so names must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Raid, RaidTaps, ::testing::ValuesIn(kTapCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldBossTest, TheTapCountOfTheSecondStartsAgainEachSecond) {
    StartFight();
    raid->stats.criticalChance = 0.0f;
    for (int i = 0; i < 21; ++i) {
        Touch(3);
    }
    EXPECT_EQ(raid->comboCount, 60);
    // 30 frames are one second, enough for the count to start again. The combo itself is kept, so
    // 3 more touches make 63.
    StepFrames(30);
    Touch(3);
    EXPECT_EQ(raid->comboCount, 63);
}

TEST_F(WorldBossTest, ACriticalTapAddsItsMultipliedDamageToTouchAndTotal) {
    StartFight();
    raid->stats.tapDamage = Number(40);
    raid->stats.criticalChance = 10.0f;
    raid->stats.criticalMulti = 2.5f;
    doc().SetRandomGenerator([] { return 99; });  // 9.9 < 10: critical
    Touch(1);
    // 40 times 2.5 is 100. No frame runs between the touch and the checks, so no hero damage mixes
    // into the total.
    EXPECT_EQ(Raw(raid->touchDamage), Raw(Number(100)));
    EXPECT_EQ(Raw(raid->totalDamage), Raw(Number(100)));
    EXPECT_EQ(raid->criticalTapCount, 1);
    EXPECT_EQ(Played(20), 1);
    doc().SetRandomGenerator([] { return 100; });  // 10.0: not critical
    Touch(1);
    EXPECT_EQ(Raw(raid->touchDamage), Raw(Number(140)));
    // Plain and critical taps have separate counters: after one of each, both stand at 1.
    EXPECT_EQ(raid->tapCount, 1);
}

TEST_F(WorldBossTest, AWeakPointOfTapsUsesTheWeakTapDamage) {
    fixture::AddRaidBoss(gd(), kBoss, WorldbossMonster::WeakTaps);
    StartFight();
    raid->stats.tapDamage = Number(10);
    raid->stats.tapDamageWeak = Number(15);
    raid->stats.criticalChance = 0.0f;
    Touch(1);
    // The weak damage takes the place of the normal one and is not added to it: 15, not 25.
    EXPECT_EQ(Raw(raid->touchDamage), Raw(Number(15)));
    EXPECT_TRUE(raid->boss->weakPointSeen);
}

// ---------------------------------------------------------------------------
// Shields

TEST_F(WorldBossTest, ShieldsWarnRiseBreakAndFallOnTheirFixedTimes) {
    StartFight();
    raid->stats.criticalChance = 0.0f;
    raid->stats.totalDps = Number(100);
    const float frame = 1.0f / 30.0f;

    // Warning at 12.5 s of fight; its sound the next frame.
    ASSERT_TRUE(
        StepUntil([this] { return raid->shieldState == WorldBossScene::SheildWarningDue; }));
    // StepUntil looks only between whole frames, so the clock may be up to one frame past the set
    // time.
    EXPECT_NEAR(raid->shieldClock, 12.5f, frame);
    EXPECT_EQ(Played(67), 0);
    StepFrames(1);
    // The state moves one step per frame: the warning falls due in one frame, and its sound plays
    // in the next.
    EXPECT_EQ(raid->shieldState, WorldBossScene::SheildWarningRunning);
    EXPECT_EQ(Played(67), 1);

    // Up at 15 s with the tap count, damage numbers off.
    ASSERT_TRUE(StepUntil([this] { return raid->shieldState == WorldBossScene::SheildUp; }));
    EXPECT_NEAR(raid->shieldClock, 15.0f, 2 * frame);
    // The count comes from worldboss_sheild, which the fixture sets to 20.
    EXPECT_EQ(Text(Hud(), "Pnl_Shield/Txt_TouchCount"), "20");
    EXPECT_TRUE(layer->worldbossUI->shieldPanel->isEnabled());
    EXPECT_FALSE(raid->damageTextsOn);

    // No hero damage while it stands.
    Number heroDamage = raid->dpsDamage;
    // Leaves the shield up for about a second, in which heroes at 100 a second would show clearly
    // if they still did damage.
    ASSERT_TRUE(StepUntil([this] { return raid->shieldClock >= 16.0f; }));
    EXPECT_EQ(Raw(raid->dpsDamage), Raw(heroDamage));

    // 20 taps at 16 s break it: the break sound, then the next warning at
    // 27.5 s (the shield clock runs on).
    Number taps = raid->touchDamage;
    for (int i = 0; i < 20; ++i) {
        Touch(1);
    }
    // Taps on a standing shield wear down its count and add nothing to the touch damage.
    EXPECT_EQ(Raw(raid->touchDamage), Raw(taps));
    StepFrames(1);
    // Breaking takes two frames: the first sees the count used up, the second plays the sound,
    // brings the damage numbers back and waits for the next shield.
    EXPECT_EQ(raid->shieldState, WorldBossScene::SheildBroken);
    EXPECT_EQ(Played(61), 0);
    StepFrames(1);
    EXPECT_EQ(Played(61), 1);
    EXPECT_EQ(raid->shieldState, WorldBossScene::SheildWaiting);
    // Holds the number of the shield to come, not of those gone by: 2 after the first, 4 after the
    // third.
    EXPECT_EQ(raid->shieldCount, 2);
    EXPECT_TRUE(raid->damageTextsOn);
    ASSERT_TRUE(
        StepUntil([this] { return raid->shieldState == WorldBossScene::SheildWarningDue; }));
    EXPECT_NEAR(raid->shieldClock, 27.5f, frame);

    // Untapped, the second falls 5 s after it rose.
    ASSERT_TRUE(StepUntil([this] { return raid->shieldState == WorldBossScene::SheildUp; }));
    float rose = raid->shieldClock;
    ASSERT_TRUE(StepUntil([this] { return raid->shieldState == WorldBossScene::SheildTimedOut; }));
    EXPECT_NEAR(raid->shieldClock - rose, 5.0f, 2 * frame);
    EXPECT_EQ(Played(61), 1);  // only a broken shield sounds

    // The third, then no more.
    StepFrames(1);
    // The single frame before this moves the state off SheildTimedOut. Without it StepUntil, which
    // tests before it steps, would return at once on the second shield.
    ASSERT_TRUE(StepUntil([this] { return raid->shieldState == WorldBossScene::SheildTimedOut; }));
    StepFrames(1);
    EXPECT_EQ(raid->shieldState, WorldBossScene::SheildNoMore);
    EXPECT_EQ(raid->shieldCount, 4);
    // Allows 900 frames, 30 seconds, for the rest of the fight instead of the default 20.
    ASSERT_TRUE(StepUntil([this] { return raid->state != WorldBossScene::StateFight; }, 900));
    EXPECT_EQ(raid->shieldState, WorldBossScene::SheildNoMore);
}

TEST_F(WorldBossTest, TheShieldGaugeEmptiesOverFiveSecondsAndTheCountStopsAtZero) {
    StartFight();
    ASSERT_TRUE(StepUntil([this] { return raid->shieldState == WorldBossScene::SheildUp; }));
    WorldBossUILayer::WorldbossUI* hud = layer->worldbossUI;
    struct Row {
        float upSeconds;
        float percent;
    };
    for (Row row : {Row{0.0f, 100.0f}, Row{1.25f, 75.0f}, Row{5.0f, 0.0f}}) {
        // Sets the time by hand and redraws the HUD alone, so no frame moves the clock in between.
        // After 1.25 of 5 seconds a quarter is gone and 75 per cent is left.
        raid->shieldUpTime = row.upSeconds;
        hud->Update();
        EXPECT_FLOAT_EQ(hud->shieldBar->getPercent(), row.percent) << row.upSeconds;
    }
    // More touches than the shield had left can take the count below zero; the label must not show
    // that.
    raid->shieldTouches = -3;
    hud->Update();
    EXPECT_EQ(Text(Hud(), "Pnl_Shield/Txt_TouchCount"), "0");
}

// ---------------------------------------------------------------------------
// Hero damage

struct WeakCase {
    int weakpoint;
    int expected;  // the rate of the stat that applies, per second
};

class RaidHeroDamage : public WorldBossTest, public ::testing::WithParamInterface<WeakCase> {};

TEST_P(RaidHeroDamage, TheBossTakesTheRateOfItsWeakPoint) {
    fixture::AddRaidBoss(gd(), kBoss, GetParam().weakpoint);
    StartFight();
    WorldbossStatData& s = raid->stats;
    // Each rate is different, so a boss that reads the wrong stat gives a number that points to
    // it.
    s.totalDps = Number(100);
    s.dpsWeak0 = Number(201);
    s.dpsWeak1 = Number(302);
    s.dpsClass0 = Number(403);
    s.dpsClass1 = Number(504);
    s.dpsClass2 = Number(605);
    s.dpsClass3 = Number(706);
    s.dpsClass4 = Number(807);
    // One step of a whole second, so the damage equals the rate itself.
    Director().step(1.0);
    EXPECT_EQ(Raw(raid->dpsDamage), Raw(Number(GetParam().expected)));
    EXPECT_EQ(Raw(raid->totalDamage), Raw(Number(GetParam().expected)));
}

// Weak points 0 and 3 use the plain total, 1 and 2 the two dpsWeak rates. 4 to 8 go by class, but
// not in order: 5 takes dpsClass3, 6 dpsClass1 and 7 dpsClass2. 9 turns hero damage off, which
// other tests use to keep the total still.
INSTANTIATE_TEST_SUITE_P(Raid, RaidHeroDamage,
                         ::testing::Values(WeakCase{0, 100}, WeakCase{3, 100}, WeakCase{1, 201},
                                           WeakCase{2, 302}, WeakCase{4, 403}, WeakCase{5, 706},
                                           WeakCase{6, 504}, WeakCase{7, 605}, WeakCase{8, 807},
                                           WeakCase{9, 0}));

TEST_F(WorldBossTest, HeroDamageIsSavedOnlyOnceItIsAboveOne) {
    fixture::AddRaidBoss(gd(), kBoss, 0);
    StartFight();
    raid->stats.totalDps = Number(6);
    Director().step(0.25);  // int(1.5) = 1 is not above 1
    EXPECT_EQ(Raw(raid->dpsDamage), Raw(Number(0)));
    Director().step(0.25);
    // The first quarter second was held back, not dropped: 6 a second over 0.5 seconds gives 3.
    // Saving it sets the pending time back to zero.
    EXPECT_EQ(Raw(raid->dpsDamage), Raw(Number(3)));
    EXPECT_FLOAT_EQ(raid->boss->pendingSeconds, 0.0f);
}

// ---------------------------------------------------------------------------
// Skills

TEST_F(WorldBossTest, HeroesBarredFromRaidSkillsStartWithTheirSkillUsed) {
    // Slots count from 1 and skillReady from 0, so the four barred heroes are entries 0 to 3, and
    // hero 31 is entry 4.
    StartFight({8, 9, 13, 20, 31});
    EXPECT_FALSE(raid->skillReady[0]);
    EXPECT_FALSE(raid->skillReady[1]);
    EXPECT_FALSE(raid->skillReady[2]);
    EXPECT_FALSE(raid->skillReady[3]);
    EXPECT_TRUE(raid->skillReady[4]);
    // Asking for a barred skill must do nothing at all, so no running skill is added.
    raid->Skill(Hero(8));
    EXPECT_TRUE(gd().runningSkills.empty());
}

TEST_F(WorldBossTest, ADamageSkillTakesTheBoostAndTheRaidSkillPercentOnce) {
    fixture::AddSkillDesign(gd(), 900, 8, 2.0f, 30.0f);
    fixture::AddRaidBoss(gd(), kBoss, 9);  // no hero damage per second
    // A learned mastery of kind 15 whose raid grade row gives 50 per cent.
    fixture::AddMasteryDesign(gd(), 3101, 31, 15, 1, 1);
    fixture::AddMastery(gd(), 3101, 7101, 1);
    gd().shareData.worldbossMasteryGrades[5]->grade1 = 50.0f;
    StartFight();
    gd().AddWorldbossActiveSkill(900, 2);
    Resource::Character* hero = Hero(31);
    // Checks the set-up first: if the mastery were not linked to its grade row, the product below
    // would be wrong for another reason.
    ASSERT_FLOAT_EQ(hero->raidStats->skillPercent, 50.0f);
    hero->activeSkill->value = 10.0f;
    raid->Skill(hero);
    // -1 means that no skill of that type is running any more.
    EXPECT_EQ(gd().FindRunningSkill(8), -1);  // the boost is used up
    EXPECT_FALSE(raid->skillReady[0]);
    Number raidDps = hero->raidStats->raidDps;
    StepFrames(1);  // no delay: the effect lands at the next action step
    // The skill's 10 times 1.5 for the 50 per cent, times 2 for the boost, makes 30 times the
    // hero's raid damage.
    EXPECT_EQ(Raw(raid->dpsDamage), Raw(raidDps * 30.0f));
    // Once a raid.
    raid->Skill(hero);
    StepFrames(1);
    EXPECT_EQ(Raw(raid->dpsDamage), Raw(raidDps * 30.0f));
}

TEST_F(WorldBossTest, ADamageSkillDealsNothingUnderAShield) {
    // Weak point 9 keeps the heroes' steady damage out, so a change in the total could come only
    // from the skill.
    fixture::AddRaidBoss(gd(), kBoss, 9);
    StartFight();
    ASSERT_TRUE(StepUntil([this] { return raid->shieldState == WorldBossScene::SheildUp; }));
    Resource::Character* hero = Hero(31);
    hero->activeSkill->value = 10.0f;
    Number before = raid->totalDamage;
    raid->Skill(hero);
    // The frame in which the skill's effect would land, as it does without a shield.
    StepFrames(1);
    EXPECT_EQ(Raw(raid->totalDamage), Raw(before));
}

TEST_F(WorldBossTest, TwoAutoTapSkillsWithinOneDelayTapWithOneScheduleAndOneEffect) {
    // Hero 31's skill has the index 131 and hero 32's 132. Types and delays are changed before
    // StartFight links the records.
    gd().shareData.activeSkills[131]->type = 1;
    gd().shareData.activeSkills[132]->type = 1;
    gd().shareData.characters[31]->ActiveDelay = 0.5f;
    gd().shareData.characters[32]->ActiveDelay = 0.5f;
    StartFight();
    raid->stats.criticalChance = 0.0f;
    Hero(31)->activeSkill->value = 0.5f;
    Hero(32)->activeSkill->value = 0.5f;
    raid->Skill(Hero(31));
    raid->Skill(Hero(32));
    // Both count as running from the moment of the call, before their delay is over.
    EXPECT_EQ(gd().FindRunningSkillCount(1), 2);
    // The delay of 0.5 seconds is 15 frames; one more makes sure that both effects have landed.
    StepFrames(16);  // both land
    int effects = 0;
    for (eng::Node* child : raid->getChildren()) {
        effects += child->getTag() == WorldBossScene::kAutoTapEffectTag ? 1 : 0;
    }
    EXPECT_EQ(effects, 1);
    int hits = raid->comboCount;
    StepFrames(30);
    // Two schedules side by side would have given 4 taps in this second.
    EXPECT_EQ(raid->comboCount - hits, 2);  // one tap every 0.5 s
}

// ---------------------------------------------------------------------------
// The report and the result

struct ReportCase {
    int mantissa;
    int unit;
    int sent;
};

class RaidReport : public WorldBossTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(RaidReport, TheTotalIsSentOnceAsUnitTimesTenMillionPlusMantissa) {
    // Without hero damage, the total set below is still the same when the report goes out.
    fixture::AddRaidBoss(gd(), kBoss, 9);
    StartFight();
    raid->totalDamage = Number(GetParam().mantissa, GetParam().unit);
    // Less than one frame of 1/30 second, so the fight ends at the next step.
    raid->fightTime = 0.01f;
    ASSERT_TRUE(StepUntil([this] { return sent.size() >= 3; }));
    // Extra frames with no answer given, to show that the scene does not send its report again
    // while it waits.
    StepFrames(5);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].action, ServerAction::Worldboss_Result);
    EXPECT_EQ(sent[0].ints, std::vector<int>{GetParam().sent});
    EXPECT_EQ(sent[1].action, ServerAction::Get_Ranker);
    EXPECT_EQ(sent[2].action, ServerAction::Get_Ranking);
    EXPECT_EQ(raid->state, WorldBossScene::StateSending);
    // Of the three requests, the wait is tied to the last one.
    EXPECT_EQ(layer->waitAction, ServerAction::Get_Ranking);
}

// Unit 1 with 12345 gives 10000000 + 12345 = 10012345. Unit 214 with 9999999 would give
// 2149999999, which does not fit an int, so the largest int, 2147483647, is sent.
INSTANTIATE_TEST_SUITE_P(Raid, RaidReport,
                         ::testing::Values(ReportCase{12345, 1, 10012345},
                                           ReportCase{10000, 2, 20010000},
                                           ReportCase{9999999, 214, 2147483647},
                                           ReportCase{500, 0, 500}));

TEST_F(WorldBossTest, OnlyTheRankingAnswerEndsTheWait) {
    StartFight();
    raid->fightTime = 0.01f;
    ASSERT_TRUE(StepUntil([this] { return sent.size() >= 3; }));
    ASSERT_NE(layer->waitOverlay, nullptr);
    Answer(ServerAction::Worldboss_Result);
    Answer(ServerAction::Get_Ranker);
    StepFrames(2);
    EXPECT_EQ(raid->state, WorldBossScene::StateSending);
    EXPECT_NE(layer->waitOverlay, nullptr);
    EXPECT_EQ(layer->popups.count(WorldBossUILayer::PopupResult), 0u);
    Answer(ServerAction::Get_Ranking);
    // The overlay goes within the callback itself, while the state and the result popup follow in
    // the next frame.
    EXPECT_EQ(layer->waitOverlay, nullptr);
    StepFrames(1);
    EXPECT_EQ(raid->state, WorldBossScene::StateResult);
    EXPECT_EQ(layer->popups.count(WorldBossUILayer::PopupResult), 1u);
}

TEST_F(WorldBossTest, AFailedAnswerGoesToTheReconnectScene) {
    StartFight();
    raid->fightTime = 0.01f;
    ASSERT_TRUE(StepUntil([this] { return sent.size() >= 3; }));
    Answer(ServerAction::Worldboss_Result, 7);
    HttpResultData failed;
    failed.action = ServerAction::Get_Ranking;
    failed.errorText = "refused";
    raid->NetworkEndCallback(failed);
    // Two kinds of failure: a result code is passed on as it is, and an error text without a code
    // arrives as 0. The recording scene just notes them, so the raid stays and its state can be
    // read.
    EXPECT_EQ(raid->reconnects, (std::vector<int>{7, 0}));
    EXPECT_EQ(raid->state, WorldBossScene::StateSending);
}

struct RankCase {
    const char* name;
    int damage;   // the day's damage in the ranking answer (500 before)
    int ranking;  // its ranking (50 before)
    bool rankUp;
};

class RaidRankUp : public WorldBossTest, public ::testing::WithParamInterface<RankCase> {};

TEST_P(RaidRankUp, TheRankUpShowsOnlyWhenTheDamageChangedAndTheRankingFell) {
    const RankCase& c = GetParam();
    StartFight();
    raid->fightTime = 0.01f;
    ASSERT_TRUE(StepUntil([this] { return sent.size() >= 3; }));
    // Stands for what the ranking answer would have written to the account. The scene compares it
    // with the 500 and 50 that the account had before.
    account().rankingDamage = Number(c.damage);
    account().ranking = c.ranking;
    account().rank = 77;
    account().rankgrade = 12.5f;
    account().ranking_grade = 8.0f;
    Answer(ServerAction::Get_Ranking);
    StepFrames(1);
    ASSERT_EQ(layer->popups.count(WorldBossUILayer::PopupResult), 1u);
    EXPECT_EQ(raid->rankUnchanged, !c.rankUp);
    StepFrames(27);  // 28 frames of the result: not yet a second
    EXPECT_EQ(layer->popups.count(WorldBossUILayer::PopupRankUp), 0u);
    StepFrames(2);
    // Fatal, since the lookup below needs the popup to exist. The result has now been up for 30
    // frames, a full second.
    ASSERT_EQ(layer->popups.count(WorldBossUILayer::PopupRankUp), c.rankUp ? 1u : 0u);
    if (c.rankUp) {
        eng::Widget* popup = layer->popups[WorldBossUILayer::PopupRankUp]->widget;
        // The old place comes from rank and rankgrade, the new one from ranking and ranking_grade;
        // percentages are shown with one decimal.
        EXPECT_EQ(Text(popup, "Main/Txt_PrevRank"), "77");
        EXPECT_EQ(Text(popup, "Main/Txt_PrevRankPercent"), "Top 12.5%");
        EXPECT_EQ(Text(popup, "Main/Txt_NowRank"), "40");
        EXPECT_EQ(Text(popup, "Main/Txt_NowRankPercent"), "Top 8.0%");
        EXPECT_EQ(Played(65), 1);
    }
}

// A smaller ranking is a better one: from 50, 40 is a rise and 60 a fall. Each of the other rows
// breaks one of the two conditions.
INSTANTIATE_TEST_SUITE_P(Raid, RaidRankUp,
                         ::testing::Values(RankCase{"BetterDamageAndRanking", 900, 40, true},
                                           RankCase{"SameDamage", 500, 40, false},
                                           RankCase{"SameRanking", 900, 50, false},
                                           RankCase{"WorseRanking", 900, 60, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Bad input

TEST_F(WorldBossTest, NoRecordForTodaysBossShowsAToastAndGoesBack) {
    // The fixture has a record for boss 1 only. StartRaid cannot be used, as it insists on a raid
    // scene, so the test links the data and enters the raid itself.
    gd().boss = 42;
    gd().InitData();
    Document::Party party{{1, Hero(31)}};
    doc().ReplaceSceneWorldboss(party);
    StepFrames(1);
    // The exact list also shows that the message comes once and that nothing else complains.
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"WorldBoss Data NULL(index-42)\n"}));
    StepFrames(2);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Battle);
    // The battle scene logs its init, which proves that the way back built a new scene through the
    // registered factory.
    EXPECT_NE(std::find(sceneLog.begin(), sceneLog.end(), "init:battle"), sceneLog.end());
}

}  // namespace
}  // namespace raidtest
