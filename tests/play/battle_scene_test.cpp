// The battle scene as the player meets it: taps and their cap, the stage
// flow (kills, clears, the boss timer), the gold earned while away, the
// fairy clock and the user-data sync.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle_fixture.h"
#include "engine/log.h"
#include "play/fairy.h"

namespace {

using battletest::BattleTest;
using battletest::RecordingBattle;
using battletest::Request;

// ---------------------------------------------------------------------------
// Taps

class BattleTaps : public BattleTest {
protected:
    // A million hit points against taps of 1 keep the monster alive through each test, so no kill
    // or new monster disturbs the counts.
    void SetUp() override {
        BattleTest::SetUp();
        gd().shareData.stages[1]->hp = Number(1000000);
        stats().tapDamage = Number(1);
        stats().criticalChance = 0.0f;
        Run();
        ASSERT_NE(Monster(), nullptr);
    }
    // Critical and normal taps are counted apart, and a landed tap is in one of the two. Both
    // counters go back to 0 with the once-a-second report, so this is the count of the running
    // second.
    int Landed() const { return scene->tapCount + scene->criticalTapCount; }
};

// The cap belongs to one second: the report stores the 50 as the best second and clears the
// counters, while the click total carries on from 50 to 51.
TEST_F(BattleTaps, FiftyTapsASecondLandTheFiftyFirstDoesNotAndTheNextSecondAgain) {
    Tap(50);
    EXPECT_EQ(Landed(), 50);
    Tap();
    EXPECT_EQ(Landed(), 50) << "the 51st tap of the second is ignored";
    EXPECT_EQ(gd().getClick(), 50);

    StepFrames(30);  // the once-a-second report
    EXPECT_EQ(Landed(), 0);
    EXPECT_EQ(account->max_click_sec, 50);
    Tap();
    EXPECT_EQ(Landed(), 1) << "a new second lands again";
    EXPECT_EQ(gd().getClick(), 51);
}

// Three of five fingers land, and each brings its extra hits along: 3 x (1 + 0) = 3, then 3 x (1 +
// 2) = 9.
TEST_F(BattleTaps, FiveFingersLandThreeAndEachGetsTheExtraHits) {
    struct Case {
        int extraHits;
        int landed;
    };
    for (const Case& c : {Case{0, 3}, Case{2, 9}}) {
        scene->extraHitCount = c.extraHits;
        // Both cases fall in the same second and the counters run on, so each case is measured as
        // a difference. The sum of 12 stays well under the cap of 50.
        const int before = Landed();
        const eng::Vec2 p = MonsterPoint();
        Touch({p, p, p, p, p});
        EXPECT_EQ(Landed() - before, c.landed) << c.extraHits;
    }
    // Three counted fingers from each of the two touches make 6, although 12 hits landed.
    EXPECT_EQ(scene->secondTapCount, 6) << "fingers count, extra hits do not";
}

// The three hits on the monster are used up before the fourth finger, which is still checked
// against the fairy. The fifth is on the monster and must be ignored.
TEST_F(BattleTaps, AFourthFingerCatchesAFairyButNeverHitsTheMonster) {
    scene->CreateFairy();
    auto* fairy = dynamic_cast<Fairy*>(scene->getChildByTag(BattleScene::kTagFairy));
    ASSERT_NE(fairy, nullptr);
    const eng::Rect box = fairy->getBoundingBox();
    // The middle of the bounding box, so the touch is inside the fairy wherever it was created.
    const eng::Vec2 onFairy(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
    const eng::Vec2 p = MonsterPoint();
    Touch({p, p, p, onFairy, p});
    EXPECT_TRUE(fairy->isClicked());
    EXPECT_EQ(Landed(), 3);
    EXPECT_EQ(scene->secondTapCount, 3) << "a fairy tap is not counted";
    // The same fairy is touched again after it was caught, and the count must stay at 1.
    Touch({onFairy});
    EXPECT_EQ(gd().updateUserData.fairyCount, 1) << "one catch only";
}

// The tap at 9.9 s carries the combo on from 3 to 4 and starts the wait afresh. Only the later
// 10.1 s without a tap end it, in the scene and in the data kept for the sync.
TEST_F(BattleTaps, TheComboLastsNineSecondsWithoutATapAndEndsAtTen) {
    Tap(3);
    EXPECT_EQ(scene->comboCount, 3);
    StepSeconds(9.9f);
    Tap();
    EXPECT_EQ(scene->comboCount, 4);
    StepSeconds(10.1f);
    EXPECT_EQ(scene->comboCount, 0);
    EXPECT_EQ(gd().updateUserData.combo, 0);
}

// The first press comes at the progress the fixture left, the second at step 5. Each list must
// hold exactly one call, so neither press may do both things.
TEST_F(BattleTaps, TheBackKeyOpensTheExitDuringTheTutorialAndClosesPopupsAfter) {
    eng::InputDispatcher::Instance().backKey();
    account->tutorial_progress = 5;
    eng::InputDispatcher::Instance().backKey();
    EXPECT_EQ(LayerCalls("ClosePopupAll"), std::vector<std::string>{"ClosePopupAll()"});
    EXPECT_EQ(LayerCalls("CreatePopupGameExit"), std::vector<std::string>{"CreatePopupGameExit()"});
}

// ---------------------------------------------------------------------------
// Stages

class BattleStages : public BattleTest {
protected:
    // A tap of 1 against 1 hit point kills any stage's monster. Run is left to the tests, because
    // they choose the stage with PutStage before the scene starts.
    void SetUp() override {
        BattleTest::SetUp();
        stats().tapDamage = Number(1);
        stats().criticalChance = 0.0f;
        stats().stageClearNum = 10;
        stats().bossClearTime = 30.0f;
        for (auto& entry : gd().shareData.stages) {
            entry.second->hp = Number(1);
        }
    }
    // One tap kills; the next monster comes after the spawn interval.
    void Kill(int times) {
        // The wait after each kill also follows the last one, so the next monster is on the field
        // when this returns. A failed ASSERT leaves only this helper; the calling test goes on.
        for (int i = 0; i < times; ++i) {
            ASSERT_NE(Monster(), nullptr) << "kill " << i;
            Tap();
            StepSeconds(1.1f);
        }
    }
    // Keeps the order of the queue but drops other requests, such as the regular Update_User,
    // which would come in between during the seconds a test steps through.
    std::vector<Request> StageRequests() const {
        std::vector<Request> out;
        for (const Request& r : Queued()) {
            if (r.action == ServerAction::Stage_Clear ||
                r.action == ServerAction::Change_Cur_Stage) {
                out.push_back(r);
            }
        }
        return out;
    }
};

// Nine kills change nothing but the counter. The tenth raises the top stage to 7 and clears the
// counter, and only with auto-move does the shown stage follow, with its own request after the
// clear.
TEST_F(BattleStages, TheTenthKillOfTheTopStageClearsItAndAutoMoveFollows) {
    struct Case {
        bool autoMove;
        int shownAfter;
        std::vector<Request> requests;
    };
    const Case cases[] = {
        {false, 6, {{ServerAction::Stage_Clear, {}}}},
        {true, 7, {{ServerAction::Stage_Clear, {}}, {ServerAction::Change_Cur_Stage, {7}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoMove);
        // The first number is the stage shown and the second the top stage reached. Both are set
        // again for each case, since the one before has raised the top stage to 7.
        PutStage(6, 6);
        Run();
        ClearQueued();
        scene->autoMove = c.autoMove;
        Kill(9);
        EXPECT_EQ(account->stage_lv, 6);
        EXPECT_EQ(scene->stageKillCount, 9);
        Kill(1);
        EXPECT_EQ(account->stage_lv, 7);
        EXPECT_EQ(account->progress_stage, c.shownAfter);
        EXPECT_EQ(scene->stageKillCount, 0);
        EXPECT_EQ(StageRequests(), c.requests);
    }
}

// The kill and the combo count at the tap itself, while the dying monster stays on the field for
// its death. The next one must not be there at 0.9 s but must be at 1.1 s.
TEST_F(BattleStages, ATapThatKillsPlaysTheDeathCountsForTheComboAndTheNextMonsterFollows) {
    PutStage(2, 2);
    Run();
    BattleMonster* first = Monster();
    ASSERT_NE(first, nullptr);
    Tap();
    EXPECT_EQ(first->state, BaseMonster::State::Die);
    EXPECT_EQ(scene->comboCount, 1);
    EXPECT_EQ(gd().getMonsterKill(), 1);
    StepSeconds(0.9f);
    // The dead monster may or may not be gone by now, so both are accepted; only a new one would
    // be too early.
    EXPECT_TRUE(Monster() == nullptr || Monster() == first) << "the spawn interval is 1 s";
    StepSeconds(0.2f);
    ASSERT_NE(Monster(), nullptr);
    EXPECT_NE(Monster()->state, BaseMonster::State::Die);
}

// Stage 3 is shown while the top is 6, so even ten kills clear nothing. With auto-move on, one
// more kill goes straight to stage 6 with a single request, without passing through 4 and 5.
TEST_F(BattleStages, AKillBelowTheTopStageCountsNothingAndAutoMoveGoesBackUp) {
    PutStage(3, 6);
    Run();
    ClearQueued();
    Kill(10);
    EXPECT_EQ(account->stage_lv, 6);
    EXPECT_EQ(account->progress_stage, 3);
    EXPECT_TRUE(StageRequests().empty());
    scene->autoMove = true;
    Kill(1);
    EXPECT_EQ(account->progress_stage, 6);
    EXPECT_EQ(StageRequests(), (std::vector<Request>{{ServerAction::Change_Cur_Stage, {6}}}));
}

TEST_F(BattleStages, ARefusedStageChangesAndSendsNothing) {
    PutStage(3, 6);
    Run();
    ClearQueued();
    // The stage already shown, one above the top stage, and two below the first. Each must return
    // false and leave the shown stage alone.
    for (int level : {3, 7, 0, -1}) {
        EXPECT_FALSE(scene->ChangeStage(level)) << level;
    }
    EXPECT_EQ(account->progress_stage, 3);
    EXPECT_TRUE(Queued().empty());
}

// Each case wounds the boss once, from 50 to 40 hit points. After the time is up, 40 means the
// same boss is still there and 50 means a fresh one has taken its place.
TEST_F(BattleStages, TheBossTimerRunsThirtySecondsAndTheTutorialStepsChangeIt) {
    struct Case {
        const char* what;
        bool autoMove;
        int tutorial;
        int shownAfter;
        int tutorialAfter;
        bool restarted;  // a fresh boss at full hit points
    };
    const Case cases[] = {
        {"auto-move: one stage down and off", true, 100, 4, 100, false},
        {"no auto-move: a fresh boss", false, 100, 5, 100, true},
        {"tutorial 2 freezes the timer", false, 2, 5, 2, false},
        {"tutorial 3 becomes 4", false, 3, 5, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gd().shareData.stages[5]->hp = Number(50);
        account->tutorial_progress = c.tutorial;
        PutStage(5, 5);
        Run();
        ClearQueued();
        scene->autoMove = c.autoMove;
        // Raised above the 1 of the set-up so that the wound is plain to see, yet far from the 50
        // that would kill.
        stats().tapDamage = Number(10);
        Tap();
        ASSERT_EQ(Monster()->getHP(), Number(40));

        StepSeconds(29.9f);
        EXPECT_EQ(account->progress_stage, 5);
        EXPECT_EQ(Monster()->getHP(), Number(40)) << "still on at 29.9 s";

        // The total is now 30.1 s, just past the boss time of 30 s.
        StepSeconds(0.2f);
        EXPECT_EQ(account->progress_stage, c.shownAfter);
        EXPECT_EQ(account->tutorial_progress, c.tutorialAfter);
        EXPECT_FALSE(scene->autoMove);
        // Only the step down to stage 4 is reported to the server. A boss that starts again or
        // keeps standing on stage 5 sends no stage request.
        if (c.shownAfter == 4) {
            EXPECT_EQ(StageRequests(),
                      (std::vector<Request>{{ServerAction::Change_Cur_Stage, {4}}}));
        } else {
            ASSERT_NE(Monster(), nullptr);
            EXPECT_EQ(Monster()->getHP(), c.restarted ? Number(50) : Number(40));
            EXPECT_TRUE(StageRequests().empty());
        }
    }
}

// A boss stage does not wait for the ten kills set as stageClearNum: one kill raises the top stage
// to 6 and sends the clear.
TEST_F(BattleStages, ABossKillOnTheTopStageClearsItAtOnce) {
    PutStage(5, 5);
    Run();
    ClearQueued();
    Kill(1);
    EXPECT_EQ(account->stage_lv, 6);
    EXPECT_EQ(StageRequests(), (std::vector<Request>{{ServerAction::Stage_Clear, {}}}));
    EXPECT_EQ(gd().getBossKill(), 1);
}

// ---------------------------------------------------------------------------
// Gold earned while away

class BattleOffline : public BattleTest {
protected:
    // The away time is counted from last_battle, here 1000, so a test sets it by choosing
    // current_time. The high gold cap leaves room for all the sums earned.
    void SetUp() override {
        BattleTest::SetUp();
        PutWritable("data/data_level.json",
                    R"({"SceneTransitionTime": 0.5, "Monster_Spawn_Interval": 0.5})");
        // The file just written takes effect only once it is parsed, so this has to come after it
        // and before a scene starts.
        doc().parseData();
        gd().shareData.moneyCaps[3]->money = Number(9000000);
        account->money_lv = 3;
        account->last_battle = 1000;
    }
};

// A kill takes the stage's hit points divided by awayDps, plus the spawn interval of 0.5 s. Only
// whole kills in the away time count, and each is worth the drop of 10 gold.
TEST_F(BattleOffline, KillsAndGoldOfTheAwayTimeAreCreditedAndShown) {
    struct Case {
        const char* what;
        int stage;
        int hp;
        int awayDps;
        int goldPercent;
        int awayGoldPercent;
        float bossClearTime;
        int away;
        int kills;
        int gold;
    };
    // 1000 / 100 + 0.5 = 10.5 s, and 3600 / 10.5 gives 342 kills, or 3420 gold. The two
    // percentages multiply: 3420 x 1.5 x 1.2 = 6156. The boss time of 30.9 counts as 30, so 30.5 s
    // is too long, while 30.0 s just fits and gives 3600 / 30 = 120 kills.
    const Case cases[] = {
        {"an hour at 10.5 s a kill", 6, 1000, 100, 0, 0, 30.0f, 3600, 342, 3420},
        {"with 50 and 20 percent", 6, 1000, 100, 50, 20, 30.0f, 3600, 342, 6156},
        {"no damage while away", 6, 1000, 0, 0, 0, 30.0f, 3600, 0, 0},
        {"a boss needing 30.5 s of 30", 5, 3000, 100, 0, 0, 30.9f, 3600, 0, 0},
        {"a boss needing 30.0 s of 30", 5, 2950, 100, 0, 0, 30.9f, 3600, 120, 1200},
        {"server times out of order", 6, 1000, 100, 0, 0, 30.0f, -3600, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Totals live both in the account and in the data waiting for the sync. Both are emptied,
        // because each case compares the whole amount and not a difference.
        gd().updateUserData = UpdateUserData{};
        account->money = Number(0);
        account->boss_kill = 0;
        account->monster_kill = 0;
        gd().shareData.stages[c.stage]->hp = Number(c.hp);
        gd().shareData.stages[c.stage]->drop_money = Number(10);
        PutStage(c.stage, c.stage);
        account->current_time = account->last_battle + c.away;
        stats().awayDps = Number(c.awayDps);
        stats().goldPercent = c.goldPercent;
        stats().awayGoldPercent = c.awayGoldPercent;
        stats().bossClearTime = c.bossClearTime;
        Run();
        EXPECT_EQ(gd().getMoney(), Number(c.gold));
        // Stage 5 is a boss stage, so its kills go to the boss count and those of stage 6 to the
        // monster count.
        EXPECT_EQ(c.stage == 5 ? gd().getBossKill() : gd().getMonsterKill(), c.kills);
        // The popup is expected once in each case, even when nothing was killed or earned.
        EXPECT_EQ(LayerCalls("CreatePopupBackProg"),
                  std::vector<std::string>{"CreatePopupBackProg(" + std::to_string(c.kills) + "," +
                                           Number(c.gold).getString() + ")"});
    }
}

// With 0 hit points the fight takes no time, which leaves the spawn interval alone as the seconds
// per kill.
TEST_F(BattleOffline, SecondsPerKillOfZeroGiveNoKillsAndTooManyKillsStopAtTheLimit) {
    struct Case {
        const char* what;
        const char* spawnInterval;
        int away;
        int kills;
    };
    // An interval of 0 or below gives no kills at all. With 0.5 s, 2000000000 s would make
    // 4000000000 kills, more than an int holds, so the count stops at 2147483647.
    const Case cases[] = {
        {"no time per kill: no division by zero", "0", 3600, 0},
        {"a negative spawn interval", "-1", 3600, 0},
        {"past the int range", "0.5", 2000000000, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutWritable("data/data_level.json",
                    std::string(R"({"SceneTransitionTime": 0.5, "Monster_Spawn_Interval": )") +
                        c.spawnInterval + "}");
        doc().parseData();
        gd().updateUserData = UpdateUserData{};
        account->monster_kill = 0;
        gd().shareData.stages[6]->hp = Number(0);
        PutStage(6, 6);
        account->current_time = account->last_battle + c.away;
        stats().awayDps = Number(100);
        Run();
        // The popup shows the kills as a number (Number(kills)); the field's
        // own monster of 0 hit points dies later and counts apart.
        const std::vector<std::string> popup = LayerCalls("CreatePopupBackProg");
        ASSERT_EQ(popup.size(), 1u);
        // Only the part before the first comma, the kills, is compared. The expected value goes
        // through Number as well, so any rounding there is the same on both sides.
        EXPECT_EQ(popup[0].substr(0, popup[0].find(',')),
                  "CreatePopupBackProg(" + std::to_string(Number(c.kills).getFullInt64()));
    }
}

// The same hour at 10.5 s a kill earns 3420 gold, but the scene is made from a world stage and
// opens the world popup in place of the one for the away time.
TEST_F(BattleOffline, AfterAWorldStageTheGoldIsCreditedWithoutThePopup) {
    gd().shareData.stages[6]->hp = Number(1000);
    gd().shareData.stages[6]->drop_money = Number(10);
    PutStage(6, 6);
    account->current_time = account->last_battle + 3600;
    stats().awayDps = Number(100);
    const Share::WorldStage* stage = gd().getWorldStageData(1, 2);
    ASSERT_NE(stage, nullptr);
    BattleScene* back = Start([&] { return BattleScene::create(stage, gd().battleParty, 1); });
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(gd().getMoney(), Number(3420));
    EXPECT_TRUE(LayerCalls("CreatePopupBackProg").empty());
    EXPECT_EQ(LayerCalls("initWorldPopup"), std::vector<std::string>{"initWorldPopup(1,2,0,1)"});
}

// Counted from last_battle the gold would be 3420. Counted from the raid's start it is 1050 s /
// 10.5 s = 100 kills, or 1000 gold.
TEST_F(BattleOffline, AfterTheRaidTheAwayTimeCountsFromTheRaidsStart) {
    gd().shareData.stages[6]->hp = Number(1000);
    gd().shareData.stages[6]->drop_money = Number(10);
    PutStage(6, 6);
    account->current_time = account->last_battle + 3600;
    account->worldbossStartTime = account->current_time - 1050;  // 100 kills
    stats().awayDps = Number(100);
    BattleScene* back = Start([] { return BattleScene::create(true); });
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(gd().getMoney(), Number(1000));
    // The mark of having come from the raid is taken back while the scene starts, so it does not
    // outlast this entry.
    EXPECT_FALSE(back->fromWorldboss);
    EXPECT_TRUE(LayerCalls("CreatePopupBackProg").empty());
    EXPECT_EQ(LayerCalls("initWorldbossPopup"), std::vector<std::string>{"initWorldbossPopup()"});
}

// ---------------------------------------------------------------------------
// Clocks

TEST_F(BattleTest, TheFirstFairyComesAfterThreeMinutesAndNoneDuringTheTutorial) {
    // The second pass runs the same clock at tutorial step 5, where the time passes without a
    // fairy.
    for (bool tutorialDone : {true, false}) {
        SCOPED_TRACE(tutorialDone);
        account->tutorial_progress = tutorialDone ? 100 : 5;
        Run();
        EXPECT_EQ(scene->nextFairyTime, 180) << "Random 0: 180 s";
        StepSeconds(179.9f);
        EXPECT_EQ(scene->nextFairyTime, 180);
        EXPECT_EQ(scene->getChildByTag(BattleScene::kTagFairy), nullptr);
        StepSeconds(0.2f);
        // After the first fairy the next time moves on by 120 s, to 300. During the tutorial it
        // stays at 180, as no fairy was made.
        EXPECT_EQ(scene->nextFairyTime, tutorialDone ? 300 : 180);
        EXPECT_EQ(scene->getChildByTag(BattleScene::kTagFairy) != nullptr, tutorialDone);
    }
}

// The interval is counted from the answer and not from the sending. At most one sync is under way,
// and the pending flag stays up until the newest has been answered.
TEST_F(BattleTest, UpdateUserLeavesOneIntervalAfterItsAnswerAndWaitsForTheNewestQueued) {
    Run();
    EXPECT_EQ(CountQueued(ServerAction::Update_User), 1) << "sent on entering";
    EXPECT_TRUE(scene->userUpdatePending);
    // 45 s is longer than the interval of 30 s, so only the missing answer holds the next sync
    // back.
    StepSeconds(45.0f);
    EXPECT_EQ(CountQueued(ServerAction::Update_User), 1) << "none while one is under way";

    HttpResultData answer = Answer(ServerAction::Update_User);
    // This answer belongs to an older request while a newer one still waits in the queue, so it
    // must not lower the flag.
    answer.isDuplicateQueued = true;  // a newer one still waits
    scene->NetworkEndCallback(answer);
    EXPECT_TRUE(scene->userUpdatePending);

    scene->NetworkEndCallback(Answer(ServerAction::Update_User));
    EXPECT_FALSE(scene->userUpdatePending);
    // 45 s had already passed before the answer. An interval counted from the sending would have
    // let the next sync go at once.
    StepSeconds(29.9f);
    EXPECT_EQ(CountQueued(ServerAction::Update_User), 1);
    StepSeconds(0.2f);
    EXPECT_EQ(CountQueued(ServerAction::Update_User), 2) << "30 s after the answer";
}

TEST_F(BattleTest, WithoutASyncIntervalUpdateUserLeavesOnceAMinute) {
    // An interval of 0 is replaced by 60 s, so the scene does not send a sync with each frame.
    gd().levelData.uud_update_time = 0;
    Run();
    EXPECT_EQ(scene->getSyncInterval(), 60);
    scene->NetworkEndCallback(Answer(ServerAction::Update_User));
    StepSeconds(59.0f);
    EXPECT_EQ(CountQueued(ServerAction::Update_User), 1);
    StepSeconds(1.1f);
    EXPECT_EQ(CountQueued(ServerAction::Update_User), 2);
}

}  // namespace
