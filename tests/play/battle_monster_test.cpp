// The battle's monsters: boss hit points and the gauge, the goblin's
// rewards, drops shared among coins, the lucky drop, and coins collected
// once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/json_helper.h"
#include "battle_fixture.h"
#include "play/animation_object.h"
#include "play/battle_coin.h"

namespace {

using battletest::BattleTest;
using battletest::Request;

// Critical hits are switched off and the gold cap is set high, so hit points and gold come out as
// exact numbers. The tests start the scene with Run, then put their own monster or coins on it.
class BattleMonsters : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        stats().criticalChance = 0.0f;
        // Entry 3 of moneyCaps and money_lv belong together: the account is put on the level whose
        // cap has just been raised, and no gold amount used here comes near 9000000.
        gd().shareData.moneyCaps[3]->money = Number(9000000);
        account->money_lv = 3;
    }
    // A monster of that design made on the running scene, as SpawnMonster
    // does.
    BattleMonster* Spawn(int design) {
        // Only the scene's pointer is replaced. A monster that was there before stays a child of
        // the scene until it is removed.
        BattleMonster* m = BattleMonster::create(gd().getMonsterData(design), scene);
        scene->addChild(m, BattleScene::kZMonster);
        scene->monster = m;
        return m;
    }
    // The values come back in the order of the scene's coin list, so a test can compare both the
    // count and each share at once.
    std::vector<Number> CoinValues() const {
        std::vector<Number> out;
        for (BattleCoin* coin : scene->coins) {
            out.push_back(coin->value);
        }
        return out;
    }
    // Only direct children of the scene are looked at. Children of another type and effects
    // without data add 0, because the null checks stop before index is read.
    int SceneEffects(int index) const {
        int n = 0;
        for (eng::Node* child : scene->getChildren()) {
            auto* fx = dynamic_cast<AnimationObject*>(child);
            n += fx != nullptr && fx->getData() != nullptr && fx->getData()->index == index;
        }
        return n;
    }
};

// Stage 5 has 1000000 hit points and the 25 percent reduction leaves 750000. The gauge measures
// against the full million, so it starts at 75, and a 50 percent hit takes 500000, leaving 250000
// and a gauge of 25.
TEST_F(BattleMonsters, ABossLosesTheReductionPercentAndTheGaugeFollowsPercentDamage) {
    gd().shareData.stages[5]->hp = Number(1000000);
    stats().monsterHpPercent = 25;
    PutStage(5, 5);
    Run();
    BattleMonster* boss = Monster();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->getHP(), Number(750000));
    EXPECT_EQ(boss->getHpPercent(), 75);
    boss->DamagePercent(50.0f);
    EXPECT_EQ(boss->getHP(), Number(250000)) << "a percent of the stage's hit points";
    EXPECT_EQ(boss->getHpPercent(), 25);
}

// One draw is held against the chances added up: with 100, 50 and 30, draws 0 to 99 give a gem,
// 100 to 149 a hero stone, 150 to 179 a weapon stone, and the rest gold.
TEST_F(BattleMonsters, EachGoblinTapDrawsOneRewardByItsPerMilleChances) {
    struct Case {
        int draw;
        const char* reward;
        Request request;
    };
    // The draws sit on both edges of each band, so a chance that is off by one shows up. Gold has
    // action -1 because it sends no request.
    const Case cases[] = {
        {0, "gem", {ServerAction::Add_Cash, {1}}},
        {99, "gem", {ServerAction::Add_Cash, {1}}},
        {100, "hero", {ServerAction::Add_Character_Stone, {fixture::kKnight, 1}}},
        {149, "hero", {ServerAction::Add_Character_Stone, {fixture::kKnight, 1}}},
        {150, "weapon", {ServerAction::Add_Weapon_Stone, {fixture::kSword, 1}}},
        {179, "weapon", {ServerAction::Add_Weapon_Stone, {fixture::kSword, 1}}},
        {180, "gold", {-1, {}}},
    };
    fixture::AddHero(gd(), fixture::kKnight, 11, 1);
    fixture::AddHero(gd(), fixture::kArcher, 12, 1);
    gd().DependResourceData();
    Run();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        stats().goblinCashChance = 100;
        stats().goblinHeroStoneChance = 50;
        stats().goblinWeaponStoneChance = 30;
        // Without this, requests left from starting the scene or from the case before would be
        // compared too.
        ClearQueued();
        BattleMonster* goblin = Spawn(2);
        QueueDraws({0, c.draw, 0});  // the spark's turn, the reward, the stone's pick
        goblin->ClickDamage(MonsterPoint());
        const GoblinRewardData& got = goblin->goblinReward;
        // The first reward found gives the name, and "nothing" makes a tap without any reward fail
        // with a readable word.
        const std::string reward = got.cashCount == 1             ? "gem"
                                   : !got.characterStones.empty() ? "hero"
                                   : !got.weaponStones.empty()    ? "weapon"
                                   : got.money > Number(0)        ? "gold"
                                                                  : "nothing";
        EXPECT_EQ(reward, c.reward);
        EXPECT_EQ(goblin->getHP(), Number(BattleMonster::kGoblinHp)) << "taps never hurt it";
        std::vector<Request> expected;
        if (c.request.action > 0) {
            expected.push_back(c.request);
        }
        EXPECT_EQ(Queued(), expected);
        // The pointer is cleared along with the removal, so that the scene does not hold on to a
        // goblin that has left it before the next one is made.
        goblin->removeFromParent();
        scene->monster = nullptr;
    }
}

// The hero stone is certain to be chosen (0 for cash, 1000 per mille for the stone), but each
// design and the owned Knight are at grade 4, so no stone qualifies. The tap must still pay, in
// gold and without a request.
TEST_F(BattleMonsters, AGoblinWithNoQualifyingStoneGivesGold) {
    for (auto& entry : gd().shareData.characters) {
        entry.second->grade = 4;
    }
    fixture::AddHero(gd(), fixture::kKnight, 11, 4);
    gd().DependResourceData();
    Run();
    stats().goblinCashChance = 0;
    stats().goblinHeroStoneChance = 1000;
    ClearQueued();
    BattleMonster* goblin = Spawn(2);
    goblin->ClickDamage(MonsterPoint());
    EXPECT_TRUE(goblin->goblinReward.characterStones.empty());
    EXPECT_GT(goblin->goblinReward.money, Number(0));
    EXPECT_TRUE(Queued().empty());
}

// A cash chance of 1000 per mille makes both taps give one gem, which is the 2 in the popup's
// text. The steps of 9.9 s and 0.2 s stand on either side of the ten seconds.
TEST_F(BattleMonsters, AGoblinLeavesAfterTenSecondsAndShowsWhatItGave) {
    Run();
    stats().goblinCashChance = 1000;
    BattleMonster* goblin = Spawn(2);
    goblin->ClickDamage(MonsterPoint());
    goblin->ClickDamage(MonsterPoint());
    StepSeconds(9.9f);
    EXPECT_TRUE(LayerCalls("CreatePopupGoblinReward").empty());
    StepSeconds(0.2f);
    EXPECT_EQ(LayerCalls("CreatePopupGoblinReward"),
              std::vector<std::string>{"CreatePopupGoblinReward(0,2,,)"});
}

// The drop is 1000 x 2.0 = 2000, or 500 for each of four coins. A lucky roll multiplies it by 5
// first, so 10000 is shared and each coin holds 2500.
TEST_F(BattleMonsters, ADropIsSharedAmongItsCoinsAndTheLuckyRollTruncates) {
    struct Case {
        const char* what;
        float luckyChance;
        int roll;  // Random(0.0, 100.0) in tenths
        std::vector<Number> coins;
        int luckyEffects;
    };
    const Case cases[] = {
        {"1000 x 2.0 over 4 coins", 0.0f, 0, {500, 500, 500, 500}, 0},
        {"a roll of 9.9 under 10.0", 10.0f, 99, {2500, 2500, 2500, 2500}, 1},
        {"a roll of 10.0 is not under 10.0", 10.0f, 100, {500, 500, 500, 500}, 0},
    };
    gd().shareData.stages[1]->drop_money = Number(1000);
    gd().shareData.monsters[1]->drop_multi = 2.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts the battle again, since the coin list and the effects are compared
        // whole and must not hold those of the case before.
        Run();
        stats().luckyCoinChance = c.luckyChance;
        stats().luckyCoinMulti = 5;
        stats().goldPercent = 0;
        QueueDraws({1, c.roll});  // four coins, the lucky roll
        Monster()->CreateCoin();
        EXPECT_EQ(CoinValues(), c.coins);
        EXPECT_EQ(SceneEffects(BattleMonster::kLuckyCoinEffect), c.luckyEffects);
    }
}

// A drop of 0 is raised to 1 before it is shared, so three coins hold a third each. The expected
// value uses the same Number division, which keeps rounding out of the comparison.
TEST_F(BattleMonsters, ADropWorthNothingStillGivesCoinsOfOne) {
    gd().shareData.stages[1]->drop_money = Number(0);
    Run();
    QueueDraws({0});  // three coins
    Monster()->CreateCoin();
    EXPECT_EQ(CoinValues(), (std::vector<Number>(3, Number(1) / 3.0f)));
}

TEST_F(BattleMonsters, ARebirthAnswerCollectsEachCoinOnce) {
    gd().shareData.stages[1]->drop_money = Number(300);
    gd().shareData.monsters[1]->drop_multi = 1.0f;
    Run();
    QueueDraws({0});  // three coins of 100
    Monster()->CreateCoin();
    ASSERT_EQ(scene->coins.size(), 3u);
    // Read after the coins are made and before the answer is decoded, so the difference holds
    // nothing but the collection.
    const Number before = gd().getMoney();

    JSONHelper& codec = *JSONHelper::getInstance();
    const std::string body = R"({"result":0,"rebirth_num":1})";
    // Decode is given the result while the codec's document already holds the parsed body, so
    // Parse has to come first.
    codec.document.Parse(body.c_str(), body.size());
    HttpResultData result = Answer(ServerAction::Rebirth);
    result.body = body;
    codec.Decode(result);

    EXPECT_TRUE(scene->coins.empty());
    EXPECT_EQ(gd().getMoney() - before, Number(300));
    // A coin that was paid by the answer and again by its own timer would bring the gain above
    // 300.
    StepSeconds(2.0f);  // their own collection would have come now
    EXPECT_EQ(gd().getMoney() - before, Number(300));
}

}  // namespace
