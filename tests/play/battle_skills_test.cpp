// Hero skills on the battle field (power by type, the boosts, the effect
// after the hero's delay, automatic taps) and the battle's server actions
// and answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/in_app_purchase.h"
#include "app/json_helper.h"
#include "battle_fixture.h"
#include "tests/support/rules_fixture.h"

namespace {

using battletest::BattleTest;
using battletest::RecordingBattle;
using battletest::Request;

// The base for boost designs: Boost adds the type to it, so type 8 gets 58 and type 14 gets 64. A
// boost of type 1 would land on 51, the hero's own skill.
constexpr int kBoostSkill = 50;
constexpr int kHeroSkill = 51;

class BattleSkills : public BattleTest {
protected:
    // Entering the battle queues an Update_User. It is cleared last, so each test begins with an
    // empty queue and sees only what it causes itself.
    void SetUp() override {
        BattleTest::SetUp();
        gd().shareData.stages[1]->hp = Number(1000000);
        stats().criticalChance = 0.0f;
        stats().tapDamage = Number(1);
        Run();
        ClearQueued();
    }

    // The Knight with a skill of that type and value 10 (design data1), in
    // battle slot 1 but outside the party map, so that the stat refresh a
    // skill start runs leaves the hero values the test sets alone.
    Resource::Character* Hero(int type, float delay = 0.0f) {
        // The skill's design must exist before it is looked up and tied to the hero's design. Its
        // last number, 30, is how many seconds the skill runs.
        fixture::AddSkillDesign(gd(), kHeroSkill, type, 10.0f, 30.0f);
        Share::Character& design = *gd().shareData.characters[fixture::kKnight];
        design.activeSkillData = gd().getActiveSkillData(kHeroSkill);
        design.share_active_index = kHeroSkill;
        design.ActiveDelay = delay;
        Resource::Character* hero =
            fixture::AddHero(gd(), fixture::kKnight, 11, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
        gd().DependResourceData();
        // The hero is looked up again after DependResourceData, and the values the tests count on
        // are written after that, so they replace whatever it has worked out.
        hero = gd().getRCharacterData(fixture::kKnight);
        hero->place = Resource::CHARACTER_PLACE_BATTLE;
        hero->pos = 1;
        gd().battleParty.clear();
        hero->activeSkill->value = 10.0f;
        // Together with the value of 10 this makes the usual power of 12.
        hero->skillPercent = 20;
        hero->passiveKind20Value = 0.0f;
        hero->combo25Rate = 0.0f;
        return hero;
    }
    // A running boost (a temporary entry) of that type and value.
    void Boost(int type, float value) {
        // Each type gets a design id of its own, so boosts of different types can exist side by
        // side.
        fixture::AddSkillDesign(gd(), kBoostSkill + type, type, value, 30.0f);
        gd().AddActiveSkill(kBoostSkill + type, 2);
    }
    // Taps that landed, critical or not (a skill start recomputes the
    // critical chance).
    long long Taps() const {
        // Taken from the running totals of the game data. The scene's own tap counters go back to
        // 0 each second and would lose taps in the longer waits.
        return GameData::getInstance()->getClick() + GameData::getInstance()->getCriticalClick();
    }
};

// Records the power each effect lands with.
class PowerWatch : public RecordingBattle {
public:
    // The power is noted before the effect is carried out by the class above. Overriding this one
    // form of Skill hides the others, so the using-declaration below is needed to call Skill with
    // a hero.
    void Skill(const Share::ActiveSkill* skill, float power, Number damage) override {
        landed.push_back(power);
        RecordingBattle::Skill(skill, power, damage);
    }
    using BattleScene::Skill;
    std::vector<float> landed;
};

// Type 0 lands with 10 x 1.2 = 12. A boost of 2 and a kind 20 of 0.5 add up to a factor of 2.5,
// giving 30, but kind 20 does nothing without the boost. Type 3 lands with the plain 10 and
// carries its 1.2 in skillValueMulti.
TEST_F(BattleSkills, PowerByTypeWithTheBoostsTheComboRateAndTheSkillPercent) {
    struct Case {
        const char* what;
        int type;
        float boost8;  // 0: none running
        float kind20;
        float combo25;
        float power;  // as it lands
        float valueMulti;
    };
    const Case cases[] = {
        {"type 0 with 20 percent", 0, 0.0f, 0.0f, 0.0f, 12.0f, 1.0f},
        {"a type-8 boost of 2 and kind 20 of 0.5", 0, 2.0f, 0.5f, 0.0f, 30.0f, 1.0f},
        {"kind 20 alone raises nothing", 0, 0.0f, 0.5f, 0.0f, 12.0f, 1.0f},
        {"type 3 takes kind 20 as its value factor", 3, 0.0f, 0.2f, 0.0f, 10.0f, 1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case starts with an empty list of landed powers, so exactly one
        // entry is expected.
        PowerWatch* watch = Run<PowerWatch>();
        Resource::Character* hero = Hero(c.type);
        if (c.boost8 > 0.0f) {
            Boost(8, c.boost8);
        }
        hero->passiveKind20Value = c.kind20;
        hero->combo25Rate = c.combo25;
        watch->Skill(hero);
        EXPECT_FLOAT_EQ(hero->skillValueMulti, c.valueMulti);
        // -1 means that no skill of this type is running. It holds for the cases without a boost
        // too.
        EXPECT_EQ(gd().FindRunningSkill(8), -1) << "a boost is used up by the next skill";
        // With a delay of 0, one frame is enough for the effect to land.
        StepFrames(1);
        ASSERT_EQ(watch->landed.size(), 1u);
        EXPECT_FLOAT_EQ(watch->landed[0], c.power);
        gd().RemoveAllActiveSkill();
    }
}

// The time factor of 1.5 reaches the skill of type 3 and leaves type 0 at 1.0, yet the boost is
// used up by both.
TEST_F(BattleSkills, ATimeBoostStretchesTimedSkillsOnly) {
    struct Case {
        int type;
        float timeMulti;
    };
    for (const Case& c : {Case{3, 1.5f}, Case{0, 1.0f}}) {
        SCOPED_TRACE(c.type);
        Resource::Character* hero = Hero(c.type);
        Boost(14, 1.5f);
        scene->Skill(hero);
        EXPECT_FLOAT_EQ(hero->skillTimeMulti, c.timeMulti);
        EXPECT_EQ(gd().FindRunningSkill(14), -1);
        gd().RemoveAllActiveSkill();
    }
}

// The press marks the skill as running and sends its request at once, while the damage waits for
// the delay of 1 s. The value of 10 raised by 20 percent is 12, times 100 dps makes 1200.
TEST_F(BattleSkills, TheEffectLandsAfterTheHeroDelayWhileTheSkillRunsFromThePress) {
    Resource::Character* hero = Hero(0, 1.0f);
    hero->dps = Number(100);
    Monster()->SaveMonsterHP();
    const Number full = Monster()->getHP();
    scene->Skill(hero);
    EXPECT_TRUE(hero->isSkillRunning) << "the skill runs from the press";
    EXPECT_EQ(Queued(), (std::vector<Request>{{ServerAction::Skill_Use, {fixture::kKnight}}}));
    StepSeconds(0.9f);
    EXPECT_EQ(Monster()->getHP(), full);
    StepSeconds(0.2f);
    EXPECT_EQ(Monster()->getHP(), full - Number(1200)) << "100 dps x 12";
}

// The hero is moved to the reserve after the press and before the second is over. The place at the
// end of the delay decides, so the monster keeps its hit points.
TEST_F(BattleSkills, AHeroTakenOutOfThePartyDuringTheDelayDealsNothing) {
    Resource::Character* hero = Hero(0, 1.0f);
    hero->dps = Number(100);
    const Number full = Monster()->getHP();
    scene->Skill(hero);
    hero->place = Resource::CHARACTER_PLACE_RESERVE;
    StepSeconds(1.2f);
    EXPECT_EQ(Monster()->getHP(), full);
}

// The combo rate is a percentage that shortens the wait: 2 / (1 + 0.5) = 1.333 s. Taps are due at
// about 1.33 s and 2.67 s, and the steps stop shortly before or after these times.
TEST_F(BattleSkills, AutoTapsComeEveryPowerSecondsFasterWithTheComboRate) {
    Resource::Character* hero = Hero(1);
    gd().shareData.activeSkills[kHeroSkill]->data1 = 2.0f;
    hero->activeSkill->value = 2.0f;
    hero->combo25Rate = 50.0f;  // 2 / 1.5: a tap every 1.333 s
    scene->Skill(hero);
    StepFrames(1);
    EXPECT_TRUE(scene->isAutoTapping());
    ASSERT_NE(scene->getChildByTag(BattleScene::kTagAutoTapEffect), nullptr);
    const long long before = Taps();
    StepSeconds(1.3f);
    EXPECT_EQ(Taps() - before, 0);
    StepSeconds(0.1f);
    EXPECT_EQ(Taps() - before, 1);
    StepSeconds(1.34f);
    EXPECT_EQ(Taps() - before, 2);
}

// The hero's skill is pressed first but lands after 1 s, so the second skill, put in directly,
// begins the tapping. When the hero's lands it must join that schedule and not add another.
TEST_F(BattleSkills, TwoAutoTapSkillsInOneDelayTapWithOneScheduleUntilTheLastEnds) {
    Resource::Character* hero = Hero(1, 1.0f);
    hero->activeSkill->value = 0.5f;
    scene->Skill(hero);  // lands after 1 s
    fixture::AddSkillDesign(gd(), 60, 1, 0.5f, 5.0f);
    gd().AddActiveSkill(60, 2);  // a second one before the first lands
    scene->Skill(gd().getActiveSkillData(60), 0.5f, Number(0));
    EXPECT_TRUE(scene->isAutoTapping()) << "the first to land starts the taps";
    StepSeconds(1.1f);
    EXPECT_TRUE(scene->isAutoTapping());
    int effects = 0;
    // The children are counted one by one, because a lookup by tag would find one effect and not
    // notice a second.
    for (eng::Node* child : scene->getChildren()) {
        effects += child->getTag() == BattleScene::kTagAutoTapEffect;
    }
    EXPECT_EQ(effects, 1);
    const long long before = Taps();
    StepSeconds(1.0f);
    // Two schedules of 0.5 s would have made four taps in this second.
    EXPECT_EQ(Taps() - before, 2) << "one schedule: a tap every 0.5 s";

    StepSeconds(4.0f);  // the 5 s entry ends; the hero's 30 s skill runs on
    EXPECT_TRUE(scene->isAutoTapping());
    // About 32 s have passed since the press by now, beyond the hero's 30 s as well, so the taps
    // and their effect must both be gone.
    StepSeconds(26.0f);
    EXPECT_FALSE(scene->isAutoTapping());
    EXPECT_EQ(scene->getChildByTag(BattleScene::kTagAutoTapEffect), nullptr);
}

// The kill needs a draw strictly above the power: 51 against 50 kills, 50 against 50 does not. A
// power of -1 kills even on a draw of 0.
TEST_F(BattleSkills, SuddenDeathKillsWhenItsPowerIsBelowTheDraw) {
    fixture::AddSkillDesign(gd(), 70, 20, 0.0f, 1.0f);
    const Share::ActiveSkill* skill = gd().getActiveSkillData(70);
    struct Case {
        float power;
        int draw;
        bool kills;
    };
    const Case cases[] = {{99.0f, 99, false},
                          {99.0f, 0, false},
                          {-1.0f, 0, true},
                          {50.0f, 51, true},
                          {50.0f, 50, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.power);
        SCOPED_TRACE(c.draw);
        // Each case gets a monster of its own, since the one before may have been killed.
        scene->ChangeMonster();
        ASSERT_NE(Monster(), nullptr);
        QueueDraws({c.draw});
        scene->Skill(skill, c.power, Number(0));
        // A killed monster may already have left the scene or may still be there with no hit
        // points. Both count as a kill.
        EXPECT_EQ(Monster() == nullptr || Monster()->getHP() <= Number(0), c.kills);
        StepSeconds(1.1f);  // the next monster
    }
}

// A power of 2.7 gives two extra hits, not three. They belong to the running entry of 1 s and are
// taken away when it ends.
TEST_F(BattleSkills, ExtraHitsLastAsLongAsTheirSkill) {
    fixture::AddSkillDesign(gd(), 71, 15, 2.0f, 1.0f);
    gd().AddActiveSkill(71, 2);
    scene->Skill(gd().getActiveSkillData(71), 2.7f, Number(0));
    EXPECT_EQ(scene->extraHitCount, 2);
    StepSeconds(1.1f);
    EXPECT_EQ(scene->extraHitCount, 0);
}

// ---------------------------------------------------------------------------
// Server actions and answers

TEST_F(BattleSkills, RewardsAndUpgradesCarryTheUserDataSyncBeforeOrAfter) {
    struct Case {
        int action;
        std::vector<int> queued;
    };
    // 9 is the user-data sync. It goes ahead of a quest reward and a rebirth and follows the three
    // upgrades, while Add_Cash goes alone. It is queued here although the sync sent on entering
    // has had no answer.
    const Case cases[] = {
        {ServerAction::Daily_Quest_Reward, {9, 18}}, {ServerAction::Rebirth, {9, 56}},
        {ServerAction::Upgrade_Touch_Lv, {11, 9}},   {ServerAction::Upgrade_Money_Lv, {10, 9}},
        {ServerAction::Upgrade_Mastery_Lv, {14, 9}}, {ServerAction::Add_Cash, {22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ClearQueued();
        scene->DoNetwork(c.action, nullptr);
        EXPECT_EQ(QueuedActions(), c.queued);
    }
}

TEST_F(BattleSkills, AnswersLeaveForTheReconnectSceneOrFinishTheLayersWait) {
    // The fixture's scene is a RecordingBattle, which notes the reconnect codes so that a test can
    // read them.
    auto* battle = static_cast<RecordingBattle*>(scene);
    struct Case {
        const char* what;
        HttpResultData result;
        std::vector<int> reconnect;
        std::vector<std::string> layer;
        int queued;  // requests queued by the answer
    };
    // A transport failure leads to reconnect code 0 and a server's refusal to its own code. The
    // purchase report is the exception: it stays in the battle when the transport fails but leaves
    // on a result of 26.
    const Case cases[] = {
        {"a failed purchase report is resent, not left", TransportFailure(53), {}, {}, 0},
        {"a failed sign-in change disconnects", TransportFailure(55), {0}, {}, 0},
        {"result 7 on a stage change", Answer(13, 7), {7}, {}, 0},
        {"result 26 on a purchase report", Answer(53, 26), {26}, {}, 0},
        {"success 19 finishes the wait", Answer(19), {}, {"ServerWait(0,19,2)"}, 0},
        {"success 13 waits for nothing", Answer(13), {}, {}, 0},
        {"a transport failure of a stage clear", TransportFailure(12), {0}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        battle->reconnectCodes.clear();
        Layer()->calls.clear();
        ClearQueued();
        // The callback is handed a ready-made result, so no request has to be sent for it.
        battle->NetworkEndCallback(c.result);
        EXPECT_EQ(battle->reconnectCodes, c.reconnect);
        EXPECT_EQ(LayerCalls("ServerWait"), c.layer);
        EXPECT_EQ(static_cast<int>(Queued().size()), c.queued);
    }
    // Counted over all the cases together: only the failed sign-in change may sign the player out.
    EXPECT_EQ(platform_.Count("DisconnectGoogleLogin"), 1);
    EXPECT_TRUE(doc().getInAppPurchase()->isResendPending()) << "the report goes again";
    // One failed report leaves the delay at its first step. The case expects an empty queue
    // because the resend waits for this delay.
    EXPECT_FLOAT_EQ(doc().getInAppPurchase()->getResendDelay(), InAppPurchase::kFirstResendDelay);
}

// The same answer arrives twice. The purchase is consumed at the first one only, but the player is
// sent to the reconnect scene each time.
TEST_F(BattleSkills, AGrantMadeBeforeIsConsumedOnceAndEachAnswerLeavesForTheReconnectScene) {
    auto* battle = static_cast<RecordingBattle*>(scene);
    InAppPurchase& purchase = *doc().getInAppPurchase();
    purchase.SetPid("gem_100");
    purchase.onSuccess("receipt-1", "signature-1");
    ASSERT_EQ(QueuedActions(), std::vector<int>{ServerAction::Reward_InappBuy});
    JSONHelper& codec = *JSONHelper::getInstance();
    for (int answer = 0; answer < 2; ++answer) {
        const std::string body = R"({"result":26})";
        codec.document.Parse(body.c_str(), body.size());
        HttpResultData result = Answer(ServerAction::Reward_InappBuy, 26);
        result.body = body;
        // The answer is decoded before the scene hears of it, and the body must be parsed before
        // that, because Decode works beside the codec's document.
        codec.Decode(result);
        battle->NetworkEndCallback(result);
    }
    EXPECT_EQ(platform_.Count("InappConsume"), 1);
    EXPECT_EQ(battle->reconnectCodes, (std::vector<int>{26, 26}));
}

// The scene was started before the Knight was added, so the one character on the field must come
// from the rebuild that the answer sets off.
TEST_F(BattleSkills, ARebirthAnswerRebuildsThePartyTheStageAndTheSlots) {
    fixture::AddHero(gd(), fixture::kKnight, 11, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
    gd().DependResourceData();
    gd().ResetParty();
    account->rebirth_num = 1;
    // The slots start at 1 so that the 5 expected after the answer shows they were worked out
    // again.
    account->battleSlotNum = 1;
    Layer()->calls.clear();
    scene->NetworkEndCallback(Answer(ServerAction::Rebirth));
    // The whole list of layer calls is compared, so ending the wait for action 56 must be the only
    // one.
    EXPECT_EQ(Layer()->calls, std::vector<std::string>{"ServerWait(0,56,2)"});
    EXPECT_EQ(scene->characters.size(), 1u);
    EXPECT_EQ(account->battleSlotNum, 5);
    EXPECT_NE(Monster(), nullptr);
}

}  // namespace
