// The world stage as a player meets it: entered through the controller,
// tapped, its skills used, paused, ended on time or by the boss, and its
// goals counted.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/network.h"
#include "app/server_action.h"
#include "engine/director.h"
#include "engine/sprite_frame_cache.h"
#include "play/battle_coin.h"
#include "play/world_fixture.h"

namespace worldtest {
namespace {

using fixture::Raw;

// Drives a world stage through its scene states and checks what each one lets happen. A stage is
// entered through the fixture, then moves from the list monsters to the boss warning, the boss
// fight and the end, with two paused states beside the fighting ones. Tests push it along by
// stepping frames, damaging the monster or shortening limitTime, then read the scene, its
// interface layer, the sounds and the queued server actions. Stage, hero and goal records are
// shared data, so a test that needs special values mostly writes them before entering. The
// expected counts rest on 30 frames to a second.
class WorldSceneTest : public WorldTest {
protected:
    // The queued server actions, in order.
    static std::vector<int> Queued() {
        // The request in flight comes first, then the waiting ones, so a report is seen whether or
        // not its sending has begun. Without a network object the list is empty.
        std::vector<int> out;
        if (Network::net == nullptr) {
            return out;
        }
        if (const HttpRequestData* current = Network::net->getCurrentRequest()) {
            out.push_back(current->action);
        }
        for (const auto& request : Network::net->getQueue()) {
            out.push_back(request->action);
        }
        return out;
    }

    // Kills every list monster; the stage then shows the warning.
    void KillListMonsters() {
        // The guard gives up after 20 rounds of 10 frames, so a stage that never leaves StatePlay
        // fails the caller's next check instead of hanging the run.
        for (int guard = 0; guard < 20 && Scene()->state == WorldScene::StatePlay; ++guard) {
            // Between a death and the next monster there is none to hit, hence the null check; the
            // boss test keeps this helper from winning the stage.
            if (Monster() != nullptr && !Monster()->IsBoss()) {
                Monster()->Damage(Monster()->MaxHP());
            }
            Frames(10);
        }
    }
    // Play, the list monsters slain, and the warning over: the boss is up.
    void ToBoss() {
        Play();
        KillListMonsters();
        // A failed ASSERT here leaves only this helper, not the test that called it, so the test
        // would go on with whatever state the stage is in.
        ASSERT_TRUE(RunUntil([&] { return Scene()->state == WorldScene::StateBossFight; }, 200));
    }

    // A landed hero-stone coin at a scene point (its picture is 40 x 30).
    BattleCoin* CoinAt(const eng::Vec2& at) {
        // The picture and the hero's StoneImage are set up before the coin is created. The coin is
        // worth the hero's id, which is why tests expect kKnight more money for each coin
        // collected.
        PutFrames("WorldStone_", {1});
        gd().shareData.characters[fixture::kKnight]->StoneImage = "WorldStone_1.png";
        BattleCoin* coin = BattleCoin::create(BattleCoin::CharacterStone, Number(fixture::kKnight));
        Scene()->AddCoin(coin, 0);
        // Any motion begun by AddCoin is stopped before the position is set; a move still running
        // would carry the coin away from the point the test taps.
        coin->stopAllActions();
        coin->setPosition(at);
        coin->StopAnimation();
        return coin;
    }

    void BigMonsters() {
        // Both values go into the stage record, from which a monster takes its hit points when it
        // appears. Call this before Play(), or the first monster is already up with the small
        // value and may die in the middle of a measurement.
        gd().shareData.worldStages[kStage]->mon_hp = Number(9999999);
        gd().shareData.worldStages[kStage]->boss_hp = Number(9999999);
    }
};

// ---------------------------------------------------------------------------
// Goals

TEST_F(WorldSceneTest, GoalsAtTheEndAndStarsAreTheGoalsMet) {
    struct Case {
        const char* name;
        int type;
        // The threshold the goal compares with, where its type has one: seconds, taps, damage,
        // gold, a grade or a class.
        int data;
        std::function<Party()> party;  // null: the Knight and the Archer
        // Runs after the stage is entered and just before StageClear(), so it can set the very
        // numbers the goals are judged on.
        std::function<void(WorldScene*)> play;
        bool met;
    };
    auto nobody = [] { return Party{}; };
    auto knightOnly = [this] { return Party{{1, knight}}; };
    auto archerOnly = [this] { return Party{{1, archer}}; };
    auto none = [](WorldScene*) {};
    // Pairs of rows sit on either side of a limit. With 60 s to play, 30.5 left means 29.5 used,
    // which is under 30, while 30.0 left means exactly 30 used and fails. In the same way 100 taps
    // pass a limit of 100 and 101 do not.
    const Case cases[] = {
        {"30.5 s left of 60", 0, 30, nullptr, [](WorldScene* s) { s->limitTime = 30.5f; }, true},
        {"30.0 s left of 60", 0, 30, nullptr, [](WorldScene* s) { s->limitTime = 30.0f; }, false},
        {"100 taps", 3, 100, nullptr, [](WorldScene* s) { s->totalTapCount = 100; }, true},
        {"101 taps", 3, 100, nullptr, [](WorldScene* s) { s->totalTapCount = 101; }, false},
        {"best hero hit 5000", 4, 5000, nullptr,
         [this](WorldScene*) {
             // No damage is dealt here: showing a hero's damage number is enough to record the
             // best hero hit.
             Monster()->ShowDamageText(Number(5000), BaseMonster::DamageTextType::Hero);
         },
         true},
        {"999 gold", 6, 1000, nullptr, [](WorldScene* s) { s->money = Number(999); }, false},
        {"a grade-4 hero", 7, 4, nullptr, [this](WorldScene*) { archer->grade = 4; }, true},
        {"a skill used", 8, 0, nullptr, [](WorldScene* s) { s->skillReady[0] = false; }, false},
        {"nobody placed", 11, 0, nobody, none, true},
        {"all attack type 0", 2, 0, knightOnly, none, true},
        {"attack type 0, nobody", 2, 0, nobody, none, false},
        {"all class 1", 10, 1, archerOnly, none, true},
        {"type 12", 12, 0, nullptr, none, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The grade row raises the archer to 4, and the hero outlives the round, so each round
        // starts by putting the grade back.
        archer->grade = 2;
        Share::WorldStageClear& goal = *gd().shareData.worldStageClears[1];
        // The goal record is rewritten before the stage is entered again, and only goal 1 changes
        // from row to row.
        goal.type = c.type;
        goal.data = Number(c.data);
        WorldScene* scene = Play(c.party ? c.party() : DefaultParty());
        ASSERT_NE(scene, nullptr);
        c.play(scene);
        scene->StageClear();
        EXPECT_EQ(scene->goalResults[0], c.met);
        // Counted from the results themselves, so the check holds whatever goals 2 and 3 of the
        // fixture give in a row.
        int met = 0;
        for (bool result : scene->goalResults) {
            met += result ? 1 : 0;
        }
        EXPECT_EQ(scene->getClearSwitchNum(), met);
    }
}

TEST_F(WorldSceneTest, AStageWithOneGoalCountsTheOthersUnmetAndHidesTheirPanels) {
    gd().shareData.worldStageClears[1]->type = 11;  // met with nobody placed
    // The stage keeps one goal while goalResults still has three entries; the two without a goal
    // must read false rather than be left out or keep an old value.
    gd().shareData.worldStages[kStage]->clearDataList.resize(1);
    WorldScene* scene = Play(Party{});
    ASSERT_NE(scene, nullptr);
    scene->StageClear();
    EXPECT_TRUE(scene->goalResults[0]);
    EXPECT_FALSE(scene->goalResults[1]);
    EXPECT_FALSE(scene->goalResults[2]);
    EXPECT_EQ(scene->getClearSwitchNum(), 1);
    EXPECT_TRUE(Hud("Campaign/Pnl_Stage_Goal_List_1")->isEnabled());
    EXPECT_FALSE(Hud("Campaign/Pnl_Stage_Goal_List_2")->isEnabled());
    EXPECT_FALSE(Hud("Campaign/Pnl_Stage_Goal_List_3")->isEnabled());
}

// ---------------------------------------------------------------------------
// Flow

TEST_F(WorldSceneTest, ListMonstersThenTheWarningWithTapsCollectingCoinsThenTheBoss) {
    WorldScene* scene = Play();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(Monster(), nullptr);
    EXPECT_FALSE(Monster()->IsBoss());
    // The hit points come from the stage's mon_hp, and further down the boss's from boss_hp, not
    // from the monster's own record.
    EXPECT_EQ(Raw(Monster()->getHP()), Raw(gd().getWorldStageData(kStage)->mon_hp));

    KillListMonsters();
    ASSERT_EQ(scene->state, WorldScene::StateBossWarning);
    EXPECT_EQ(scene->monster, nullptr);
    Frames(1);
    EXPECT_EQ(Played(41), 1);

    // No monster to hit, but the tap still collects a coin.
    for (BattleCoin* coin : std::vector<BattleCoin*>(scene->coins)) {
        // The loop walks a copy of the list, so a coin leaving scene->coins cannot upset the
        // iteration.
        coin->RemoveCoin();
    }
    // Read after the slain monsters' coins are out of the way, so the gain below can come only
    // from the one coin placed next.
    Number before = scene->money;
    CoinAt(eng::Vec2(300, 300));
    const int taps = scene->totalTapCount;
    eng::InputDispatcher::Instance().tap(eng::Vec2(300, 300));
    Frames(2);
    EXPECT_EQ(Raw(scene->money), Raw(before + Number(fixture::kKnight)));
    // A tap with no monster on the field is not counted, which matters for the goal that limits
    // the number of taps.
    EXPECT_EQ(scene->totalTapCount, taps);

    ASSERT_TRUE(RunUntil([&] { return scene->state == WorldScene::StateBossFight; }, 200));
    ASSERT_NE(Monster(), nullptr);
    EXPECT_TRUE(Monster()->IsBoss());
    EXPECT_EQ(Raw(Monster()->getHP()), Raw(gd().getWorldStageData(kStage)->boss_hp));
}

TEST_F(WorldSceneTest, TheClockRunningOutLosesWithinTwoFramesAndReportsOnce) {
    WorldScene* scene = Play();
    ASSERT_NE(scene, nullptr);
    // A frame lasts about 0.033 s, so 0.02 s is gone within the first one; the second leaves room
    // for the state change.
    scene->limitTime = 0.02f;
    Frames(2);
    EXPECT_EQ(scene->state, WorldScene::StateEnd);
    EXPECT_FALSE(scene->isClear);
    EXPECT_EQ(Queued(), std::vector<int>{ServerAction::World_StageFail});
    // More frames in the ended state must not queue the failure again.
    Frames(5);
    EXPECT_EQ(Queued().size(), 1u);
}

TEST_F(WorldSceneTest, TheBossSlainWithATenthLeftWinsOneScaledSecondAfterItsDeath) {
    ToBoss();
    WorldScene* scene = Scene();
    // A tenth of a second is about three frames, far less than the slow death takes. The win
    // therefore depends on the clock standing still from the killing blow on.
    scene->limitTime = 0.1f;
    Monster()->Damage(Monster()->MaxHP());
    EXPECT_FLOAT_EQ(eng::Director::Instance().getTimeScale(), WorldScene::kBossDeathTimeScale);
    // The second is counted in scaled time: at 30 frames a second and a scale of 0.3, a frame is
    // worth 0.01 s, so the end comes with frame 100 and not with frame 99.
    Frames(99);
    EXPECT_EQ(scene->state, WorldScene::StateBossFight);
    EXPECT_FLOAT_EQ(scene->limitTime, 0.1f);
    Frames(1);
    EXPECT_EQ(scene->state, WorldScene::StateEnd);
    EXPECT_TRUE(scene->isClear);
    // The scale is global to the director, so the end has to put it back or everything after the
    // stage would run slowly.
    EXPECT_FLOAT_EQ(eng::Director::Instance().getTimeScale(), 1.0f);
}

// An ended stage stays ended: a respawn after a time-out, and a boss slain
// after the end, change neither the state, the win nor the time scale.
TEST_F(WorldSceneTest, ARespawnAfterATimeOutLeavesTheStageLost) {
    WorldScene* scene = Play();
    ASSERT_NE(scene, nullptr);
    Monster()->Damage(Monster()->MaxHP());  // its respawn is on the way
    // The order matters: the kill comes first and the time-out one frame later, so what the death
    // set going falls due in a stage that is already over.
    scene->limitTime = 0.01f;
    Frames(1);
    ASSERT_EQ(scene->state, WorldScene::StateEnd);
    // Two seconds, enough for the delayed step after the death to have come and been ignored.
    Frames(60);
    EXPECT_EQ(scene->state, WorldScene::StateEnd);
    EXPECT_FALSE(scene->isClear);
}

TEST_F(WorldSceneTest, ABossSlainAfterTheEndLeavesTheStageLost) {
    ToBoss();
    WorldScene* scene = Scene();
    scene->limitTime = 0.01f;
    Frames(1);
    ASSERT_EQ(scene->state, WorldScene::StateEnd);
    // The boss is still there and can be damaged after the end, but its death must not start the
    // slow motion; the scale is checked at once and again later.
    Monster()->Damage(Monster()->MaxHP());
    EXPECT_FLOAT_EQ(eng::Director::Instance().getTimeScale(), 1.0f);
    // Longer than the 100 frames a slow death takes, so a win set off by mistake would have
    // arrived by then.
    Frames(120);
    EXPECT_EQ(scene->state, WorldScene::StateEnd);
    EXPECT_FALSE(scene->isClear);
    EXPECT_FLOAT_EQ(eng::Director::Instance().getTimeScale(), 1.0f);
}

// Numbers order by unit first, so hit points far below zero read as above
// it; the sign decides the death.
TEST_F(WorldSceneTest, ABlowFarPastZeroKills) {
    WorldScene* scene = Play();
    ASSERT_NE(scene, nullptr);
    // The second argument is the unit, so this blow dwarfs the monster's hit points and leaves a
    // remainder with a large unit and a negative sign.
    Monster()->Damage(Number(9999999, 40));
    EXPECT_EQ(Monster()->state, BaseMonster::State::Die);
    ASSERT_TRUE(RunUntil([&] { return scene->state == WorldScene::StateBossWarning; }, 60));
}

TEST_F(WorldSceneTest, AStageWithoutMonsterRecordsToastsOnceAndIsLostOnTime) {
    // Both records lose their monster data before the stage is entered, so neither the list
    // monster nor the boss can be made.
    gd().shareData.worldMonsters[1]->monsterData = nullptr;
    gd().shareData.worldStages[kStage]->bossMonsterData = nullptr;
    WorldScene* scene = Enter();
    ASSERT_NE(scene, nullptr);
    // The stage still moves on to the boss fight with nobody to kill, instead of sticking in
    // StatePlay.
    ASSERT_TRUE(RunUntil([&] { return scene->state == WorldScene::StateBossFight; }, 200));
    EXPECT_EQ(scene->monster, nullptr);
    int missing = 0;
    for (const std::string& toast : Toasts()) {
        missing += toast.find("World monster data NULL") != std::string::npos ? 1 : 0;
    }
    // Two monsters are missing, the list one and the boss, yet the message appears once.
    EXPECT_EQ(missing, 1);
    // With no boss to slay, only the clock can end this stage.
    scene->limitTime = 0.01f;
    Frames(2);
    EXPECT_EQ(scene->state, WorldScene::StateEnd);
    EXPECT_FALSE(scene->isClear);
}

// ---------------------------------------------------------------------------
// Taps

TEST_F(WorldSceneTest, FourFingersHitThreeTimesAndCheckCoinsFourTimes) {
    BigMonsters();
    WorldScene* scene = Play();
    ASSERT_NE(scene, nullptr);
    // Without criticals each landed hit takes exactly tapDamage, so the remaining hit points tell
    // how many hits there were.
    gd().statData.criticalChance = 0.0f;
    const Number start = Monster()->getHP();
    const Number tap = scene->stats.tapDamage;
    std::vector<eng::TouchPoint> fingers;
    for (int i = 0; i < 4; ++i) {
        // The fingers land at x = 200, 350, 500 and 650. Coins are 40 wide, so each finger touches
        // its own coin and no other.
        eng::Vec2 at(200.0f + 150.0f * static_cast<float>(i), 250.0f);
        CoinAt(at);
        fingers.push_back({i + 1, at});
    }
    const Number before = scene->money;
    eng::InputDispatcher::Instance().touchesBegan(fingers);
    eng::InputDispatcher::Instance().touchesEnded(fingers);
    // One touch event gives at most three hits; the fourth finger adds neither a count nor damage
    // but still picks up its coin, as the money shows below.
    EXPECT_EQ(scene->totalTapCount, 3);
    EXPECT_EQ(Raw(Monster()->getHP()), Raw(start - tap - tap - tap));
    Frames(2);
    EXPECT_EQ(Raw(scene->money), Raw(before + Number(4 * fixture::kKnight)));
}

TEST_F(WorldSceneTest, AHundredTapsASecondAllLand) {
    BigMonsters();
    WorldScene* scene = Play();
    ASSERT_NE(scene, nullptr);
    for (int i = 0; i < 100; ++i) {
        TapField();
        // Four taps fall between two frames, so the hundred take 25 frames. Taking one tap a frame
        // would leave the count at 25.
        if (i % 4 == 3) {
            Frames(1);
        }
    }
    EXPECT_EQ(scene->totalTapCount, 100);
}

TEST_F(WorldSceneTest, ACriticalTapDealsThePartysTapDamageTimesTheBattleCriticalMultiplier) {
    BigMonsters();
    WorldScene* scene = Play();
    ASSERT_NE(scene, nullptr);
    // A chance of 100 makes the critical certain, so a single tap is enough to check the
    // multiplier.
    gd().statData.criticalChance = 100.0f;
    gd().statData.criticalMulti = 3.0f;
    const Number start = Monster()->getHP();
    TapField();
    EXPECT_EQ(scene->criticalCount, 1);
    EXPECT_EQ(Raw(Monster()->getHP()), Raw(start - scene->stats.tapDamage * 3.0f));
}

// ---------------------------------------------------------------------------
// Skills

TEST_F(WorldSceneTest, SkillPowerTakesTheBoostAndSkillPercentOnly) {
    BigMonsters();
    WorldScene* scene = Play();
    ASSERT_NE(scene, nullptr);
    // A kind 8 skill is the boost: it stays in the running list until another skill takes it up.
    GiveSkill(archer, 80, 8, 2.0f);
    scene->Skill(archer);
    ASSERT_GE(gd().FindRunningSkill(8), 0);
    GiveSkill(knight, 81, 0, 10.0f);
    // The expected factor is 10 (skill power) x 2 (boost) x 1.5 (50 percent more) = 30. The two
    // values set after this one are there to be ignored; if either entered the sum, the hit would
    // no longer be dps x 30.
    knight->skillPercent = 50;
    knight->passiveKind20Value = 0.5f;
    knight->combo25Rate = 50.0f;
    const Number dps = knight->dps;
    scene->Skill(knight);
    // The boost is spent by the next skill, so it cannot strengthen a third one.
    EXPECT_LT(gd().FindRunningSkill(8), 0);
    Frames(2);
    EXPECT_EQ(Raw(scene->bestSkillHit), Raw(dps * 30.0f));
    EXPECT_FALSE(scene->skillReady[0]);
    EXPECT_FALSE(scene->skillReady[1]);
    // Using skills in a stage sends nothing to the server.
    EXPECT_TRUE(Queued().empty());
}

TEST_F(WorldSceneTest, AnAutoTapSkillDividedByTheBoostTapsOnceASecond) {
    BigMonsters();
    WorldScene* scene = Play();
    ASSERT_NE(scene, nullptr);
    GiveSkill(archer, 80, 8, 2.0f);
    scene->Skill(archer);
    // For a kind 1 skill the power is the time between taps, so a boost of 2 divides it: 2.0 s
    // becomes 1.0 s.
    GiveSkill(knight, 82, 1, 2.0f);
    scene->Skill(knight);
    Frames(1);
    ASSERT_TRUE(scene->IsAutoTapScheduled());
    const int taps = scene->totalTapCount;
    // 90 frames are three seconds, so three taps; without the boost there would be one. The
    // automatic taps count in totalTapCount like the player's own.
    Frames(90);
    EXPECT_EQ(scene->totalTapCount - taps, 3);
    EXPECT_TRUE(Queued().empty());
}

// Two auto-tap skills, the second pressed within the first one's delay: one
// schedule and one effect, taps come, and both stop with the last one.
TEST_F(WorldSceneTest, TwoAutoTapSkillsInOneDelayTapWithOneSchedule) {
    BigMonsters();
    WorldScene* scene = Play();
    ASSERT_NE(scene, nullptr);
    // Half a second is 15 frames. The second skill is pressed at frame 3, so the first is still
    // waiting; they start at about frames 15 and 18, and the 20 frames after the press cover both.
    gd().shareData.characters[fixture::kKnight]->ActiveDelay = 0.5f;
    gd().shareData.characters[fixture::kArcher]->ActiveDelay = 0.5f;
    GiveSkill(knight, 82, 1, 1.0f);
    GiveSkill(archer, 83, 1, 1.0f);
    scene->Skill(knight);
    Frames(3);
    scene->Skill(archer);
    Frames(20);
    ASSERT_TRUE(scene->IsAutoTapScheduled());
    int effects = 0;
    for (eng::Node* child : scene->getChildren()) {
        effects += child->getTag() == BaseScene::kTagAutoTapEffect ? 1 : 0;
    }
    EXPECT_EQ(effects, 1);
    const int taps = scene->totalTapCount;
    // Two seconds at one tap a second give two taps. A schedule for each skill would give four.
    Frames(60);
    EXPECT_EQ(scene->totalTapCount - taps, 2);

    // Cutting the remaining time to less than a frame ends this skill on the next one. The
    // archer's still runs, so the shared schedule must survive until that ends too.
    knight->activeSkill->duration = 0.01f;
    Frames(1);
    EXPECT_TRUE(scene->IsAutoTapScheduled());
    archer->activeSkill->duration = 0.01f;
    Frames(1);
    EXPECT_FALSE(scene->IsAutoTapScheduled());
    EXPECT_EQ(scene->getChildByTag(BaseScene::kTagAutoTapEffect), nullptr);
}

// ---------------------------------------------------------------------------
// Pause

TEST_F(WorldSceneTest, PauseByState) {
    struct Case {
        int state;
        int paused;  // the state after Pause(), the same when refused
    };
    // Only the two fighting states can be paused, and each has its own paused state, so that
    // resuming knows which one to go back to.
    const Case cases[] = {
        {WorldScene::StateReady, WorldScene::StateReady},
        {WorldScene::StateBossWarning, WorldScene::StateBossWarning},
        {WorldScene::StateEnd, WorldScene::StateEnd},
        {WorldScene::StateResult, WorldScene::StateResult},
        {WorldScene::StatePlay, WorldScene::StatePausedPlay},
        {WorldScene::StateBossFight, WorldScene::StatePausedBoss},
    };
    WorldScene* scene = Play();
    ASSERT_NE(scene, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // The state is set by hand, so the rows test Pause() itself and not the way into each
        // state.
        scene->state = c.state;
        Layer()->Pause();
        EXPECT_EQ(scene->state, c.paused);
        const bool opened = c.paused != c.state;
        EXPECT_EQ(Layer()->popups.count(WorldUILayer::PopupTypePause), opened ? 1u : 0u);
        EXPECT_EQ(Layer()->pauseOpen, opened);
        if (opened) {
            // A second Pause() works as resume: it restores the state and takes the popup out of
            // the registry at once. It also leaves the layer closed for the next row.
            Layer()->Pause();
            EXPECT_EQ(scene->state, c.state);
            EXPECT_FALSE(Layer()->pauseOpen);
            EXPECT_EQ(Layer()->popups.count(WorldUILayer::PopupTypePause), 0u);
        }
    }
}

TEST_F(WorldSceneTest, PausedFramesMoveNoClockComboOrSkillTime) {
    BigMonsters();
    WorldScene* scene = Play();
    ASSERT_NE(scene, nullptr);
    GiveSkill(knight, 84, 3, 1.0f);
    scene->Skill(knight);
    TapField();
    // The tap has started a combo and the skill is running; these frames set all three times
    // moving before they are frozen.
    Frames(3);
    Layer()->Pause();
    ASSERT_EQ(scene->state, WorldScene::StatePausedPlay);
    const float clock = scene->limitTime;
    const float combo = scene->comboTime;
    const float skill = knight->activeSkill->duration;
    const Number hp = Monster()->getHP();
    Frames(60);
    EXPECT_FLOAT_EQ(scene->limitTime, clock);
    EXPECT_FLOAT_EQ(scene->comboTime, combo);
    EXPECT_FLOAT_EQ(knight->activeSkill->duration, skill);
    // The skill and the party must not wear the monster down during a pause either.
    EXPECT_EQ(Raw(Monster()->getHP()), Raw(hp));
}

TEST_F(WorldSceneTest, GivingUpInThePausePopupLosesOnce) {
    WorldScene* scene = Play();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(Tap("Campaign/Btn_Stop"));
    ASSERT_EQ(scene->state, WorldScene::StatePausedPlay);
    Frames(12);
    ASSERT_TRUE(Tap("Campaign_Popup_Stop/Main/Btn_Exit"));
    // The stage ends with the tap itself; no frame passes before this check.
    EXPECT_EQ(scene->state, WorldScene::StateEnd);
    EXPECT_FALSE(scene->isClear);
    Frames(12);
    // The exit ends the stage once and the popup closes afterwards; the closing must not report a
    // second failure.
    EXPECT_EQ(Queued(), std::vector<int>{ServerAction::World_StageFail});
    EXPECT_TRUE(Layer()->popups.empty());
}

TEST_F(WorldSceneTest, NoPauseInTheBossSlowDeath) {
    ToBoss();
    WorldScene* scene = Scene();
    Monster()->Damage(Monster()->MaxHP());
    // The state is still StateBossFight, which can normally be paused, so the refusal has to come
    // from the boss's death and not from the state.
    Layer()->Pause();
    EXPECT_EQ(scene->state, WorldScene::StateBossFight);
    EXPECT_TRUE(Layer()->popups.empty());
    ASSERT_TRUE(RunUntil([&] { return scene->state == WorldScene::StateEnd; }, 120));
    EXPECT_TRUE(scene->isClear);
}

TEST_F(WorldSceneTest, AutoTapsLandOnlyWhileTheFightRuns) {
    BigMonsters();
    WorldScene* scene = Play();
    ASSERT_NE(scene, nullptr);
    // Half a second between taps, so the 60 paused frames would bring about four taps if they were
    // let through.
    GiveSkill(knight, 82, 1, 0.5f);
    scene->Skill(knight);
    Frames(1);
    ASSERT_TRUE(scene->IsAutoTapScheduled());
    Layer()->Pause();
    ASSERT_EQ(scene->state, WorldScene::StatePausedPlay);
    // Forced by hand to cover the other paused state while the schedule from before the pause is
    // in place.
    scene->state = WorldScene::StatePausedBoss;
    const int taps = scene->totalTapCount;
    Frames(60);
    EXPECT_EQ(scene->totalTapCount, taps);
    scene->state = WorldScene::StateEnd;
    Frames(30);
    EXPECT_EQ(scene->totalTapCount, taps);
}

// ---------------------------------------------------------------------------
// Back key

TEST_F(WorldSceneTest, TheBackKeyClosesAnOpenSkillPopupAlone) {
    WorldScene* scene = Play();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(Tap("Main_Skill/Btn_Skill_Info"));
    ASSERT_EQ(Layer()->popups.count(WorldUILayer::PopupTypeSkill), 1u);
    // Forgets the sounds of opening the popup, so the count below belongs to the back key.
    eng::AudioEngine::Instance().ClearEvents();
    eng::PressBackKey();
    EXPECT_TRUE(Layer()->popups.empty());
    EXPECT_EQ(Played(14), 1);
    // The key is used up by the popup; the same press must not pause the fight as well.
    EXPECT_EQ(scene->state, WorldScene::StatePlay);
    Frames(15);
    eng::PressBackKey();
    EXPECT_EQ(scene->state, WorldScene::StatePausedPlay);
    eng::PressBackKey();
    EXPECT_EQ(scene->state, WorldScene::StatePlay);
}

// The skill popup closed by its own button leaves the registry: the frames
// after it update nothing freed.
TEST_F(WorldSceneTest, TheSkillPopupClosedByItsButtonLeavesTheRegistry) {
    Play();
    ASSERT_TRUE(Tap("Main_Skill/Btn_Skill_Info"));
    Frames(12);
    ASSERT_TRUE(Tap("Popup_Skill/Main/Btn_Exit"));
    Frames(15);
    EXPECT_TRUE(Layer()->popups.empty());
    Frames(30);
    // Opening it again shows that the closed popup no longer holds its place in the registry.
    ASSERT_TRUE(Tap("Main_Skill/Btn_Skill_Info"));
    EXPECT_EQ(Layer()->popups.count(WorldUILayer::PopupTypeSkill), 1u);
    Frames(5);
}

TEST_F(WorldSceneTest, UsedSkillsCannotBeUsedAgainInTheStage) {
    WorldScene* scene = Play();
    ASSERT_NE(scene, nullptr);
    GiveSkill(knight, 84, 3, 1.0f);
    Frames(2);
    ASSERT_TRUE(Tap("Main_Skill/Panel_Skill_1"));
    EXPECT_FALSE(scene->skillReady[0]);
    // Ends the skill, so the refusal that follows comes from skillReady and not from a skill still
    // running.
    knight->activeSkill->duration = 0.01f;
    Frames(3);
    ASSERT_FALSE(knight->isSkillRunning);
    const size_t running = gd().runningSkills.size();
    // The tap itself goes through, so only the length of the running list shows that nothing
    // started.
    ASSERT_TRUE(Tap("Main_Skill/Panel_Skill_1"));
    EXPECT_EQ(gd().runningSkills.size(), running);
}

}  // namespace
}  // namespace worldtest
