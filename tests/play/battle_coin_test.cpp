// Coins on the field: the drop, the flight and landing, the swipe, the one
// collection with its credit, sound and floating text, and the coin leaving
// the scene afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/widgets.h"
#include "field_fixture.h"
#include "play/animation_object.h"

namespace {

using playtest::FieldTest;
using playtest::TestMonster;

// Flight draws: x = -200 + 200 + dx, y = -100, 0.5 s.
std::vector<int> FlightTo(int dx) {
    // The first draw counts up from the lower bound of -200, so dx = 100 queues 300 and the coin
    // lands 100 to the right. The two zeros take the lower bounds of the other draws.
    return {200 + dx, 0, 0};
}

// Runs each test on a battle field with an account, a capacity for its level and the gold coin's
// animation record. Tests that need another capacity or scene type replace it afterwards.
class BattleCoinTest : public FieldTest {
protected:
    // Joins the account's money_lv to its entry in moneyCaps; both must use the same level for the
    // capacity to be found.
    static constexpr int kCapacityLevel = 1;

    void SetUp() override {
        FieldTest::SetUp();
        RunField(SceneType::Battle);
        auto account = std::make_unique<Resource::Account>();
        account->money_lv = kCapacityLevel;
        gd().resourceData.account = std::move(account);
        // Set high enough that a coin's whole value fits; only tests that call SetCapacity again
        // meet the limit.
        SetCapacity(Number(9999999, 5));
        // The frame numbers must cover the record's range of 1 to 3 below, under the same name
        // prefix.
        PutFrames("Effect/Coin_", {1, 2, 3});
        AddSpriteRecord(BattleCoin::kGoldAnimation, "Effect/Coin_", 1, 3, 0.1f);
    }

    // Replaces the entry for the account's level, so a later call in a test overrides the one from
    // SetUp.
    void SetCapacity(Number capacity) {
        auto cap = std::make_unique<Share::Money_Cap>();
        cap->lv = kCapacityLevel;
        cap->money = capacity;
        gd().shareData.moneyCaps[kCapacityLevel] = std::move(cap);
    }

    // Collected gold shows up here and not in account->money, so the tests check credits against
    // this value.
    Number Pending() const { return GameData::getInstance()->updateUserData.pendingMoney; }

    // A coin dropped at (640, 400) that lands at (640 + dx, 300).
    BattleCoin* Drop(int kind, Number value, int dx = 0, int index = 0) {
        // Queued before the coin is made, so that this coin's flight takes these draws.
        Draws(FlightTo(dx));
        BattleCoin* coin = BattleCoin::create(kind, value);
        coin->setPosition(640.0f, 400.0f);
        field->AddCoin(coin, index);
        return coin;
    }

    std::string TextOf(BattleCoin* coin) {
        auto* text = dynamic_cast<eng::BitmapText*>(coin->getMoneyText());
        return text != nullptr ? text->getString() : std::string("<none>");
    }

    // Frames until the coin is collected, at most `limit`.
    int FramesUntilCollected(BattleCoin* coin, int limit = 120) {
        // Gives 0 for a coin already collected, and `limit` for one that never is, so a stuck coin
        // fails the caller's comparison instead of looping forever.
        int n = 0;
        while (coin->state != BattleCoin::Collected && n < limit) {
            StepFrames(1);
            ++n;
        }
        return n;
    }
};

TEST_F(BattleCoinTest, AMonsterDropSplitsTheTotalOverItsCoinsAtRisingZOrders) {
    struct Case {
        int goldPercent;
        Number each;
    };
    // 1000 over 4 coins is 250 each; with 20 percent more gold the total is 1200, so 300 each.
    const Case cases[] = {{0, Number(250)}, {20, Number(300)}};
    for (const Case& c : cases) {
        gd().statData.goldPercent = c.goldPercent;
        TestMonster* m = PutMonster();
        // Empties the list of the previous case's coins; otherwise the second case would count 8.
        field->coins.clear();
        m->CreateCoin(BattleCoin::Gold, Number(1000), 4);
        ASSERT_EQ(field->coins.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            BattleCoin* coin = field->coins[i];
            EXPECT_EQ(coin->value, c.each) << c.goldPercent;
            EXPECT_EQ(coin->getLocalZOrder(), static_cast<int>(i) + 9);
            EXPECT_EQ(coin->getParent(), field);
            EXPECT_EQ(coin->state, BattleCoin::Flying);
            EXPECT_NE(dynamic_cast<AnimationObject*>(coin->image), nullptr);
        }
    }
}

TEST_F(BattleCoinTest, ACoinFliesLandsAndCollectsItselfHalfASecondLater) {
    BattleCoin* coin = Drop(BattleCoin::Gold, Number(50), 100);
    // The 0.5 s flight takes 15 frames of 1/30 s, and the wait after landing takes another 15.
    StepFrames(15);
    EXPECT_EQ(coin->state, BattleCoin::Landed);
    EXPECT_EQ(coin->getPosition(), eng::Vec2(740, 300));
    EXPECT_EQ(FramesUntilCollected(coin), 15);
    EXPECT_EQ(Pending(), Number(50));
    EXPECT_EQ(Sounds(kCoinSound), 1);
    EXPECT_EQ(coin->image, nullptr);
    EXPECT_EQ(TextOf(coin), "+50");
    EXPECT_TRUE(field->coins.empty());
}

TEST_F(BattleCoinTest, ASwipeCollectsEachLandedCoinOnceButNotAFlyingOne) {
    BattleCoin* left = Drop(BattleCoin::Gold, Number(100), -100, 0);
    BattleCoin* middle = Drop(BattleCoin::Gold, Number(100), 0, 1);
    BattleCoin* right = Drop(BattleCoin::Gold, Number(100), 100, 2);
    // One frame past the landing and well before frame 30, when the coins would collect
    // themselves.
    StepFrames(16);
    BattleCoin* flying = Drop(BattleCoin::Gold, Number(100), 0, 3);
    // Puts the coin at the height the swipe runs along while it is still in flight.
    flying->setPosition(640.0f, 300.0f);
    StepFrames(1);
    ASSERT_EQ(flying->state, BattleCoin::Flying);

    // Back and forth over all of them.
    eng::InputDispatcher::Instance().swipe(eng::Vec2(500, 300), eng::Vec2(780, 300), 40);
    // The second pass crosses coins that are already Touched; the three sounds and 300 gold below
    // show that it adds nothing.
    eng::InputDispatcher::Instance().swipe(eng::Vec2(780, 300), eng::Vec2(500, 300), 40);
    for (BattleCoin* coin : {left, middle, right}) {
        EXPECT_EQ(coin->state, BattleCoin::Touched);
    }
    EXPECT_EQ(flying->state, BattleCoin::Flying);
    // The swipe only marks a coin as Touched; the collection itself happens in the next frame.
    StepFrames(1);
    for (BattleCoin* coin : {left, middle, right}) {
        EXPECT_EQ(coin->state, BattleCoin::Collected);
    }
    EXPECT_EQ(flying->state, BattleCoin::Flying);
    EXPECT_EQ(Pending(), Number(300));
    EXPECT_EQ(Sounds(kCoinSound), 3);
    EXPECT_EQ(field->removedCoins, 3);
    EXPECT_EQ(field->coins, (std::vector<BattleCoin*>{flying}));

    // Long enough for the flying coin to land and collect itself, which brings 300 to 400 and the
    // sounds to 4. The swiped coins pass their own collection time too and must add nothing.
    StepFrames(30);  // nothing is credited twice
    EXPECT_EQ(Pending(), Number(400));
    EXPECT_EQ(Sounds(kCoinSound), 4);
}

TEST_F(BattleCoinTest, ASwipeOverAnEmptyFieldDoesNothing) {
    BattleCoin* coin = Drop(BattleCoin::Gold, Number(100), 0);
    StepFrames(16);
    // The coin rests at (640, 300), far from this path. It is checked at frame 17, before it would
    // collect itself, so Landed means that the swipe missed it.
    eng::InputDispatcher::Instance().swipe(eng::Vec2(100, 600), eng::Vec2(400, 650), 20);
    StepFrames(1);
    EXPECT_EQ(coin->state, BattleCoin::Landed);
}

TEST_F(BattleCoinTest, ASwipeInTheFrameOfTheSelfCollectionCreditsOnce) {
    // Measures the self-collection time with a first coin, so the second can be swiped exactly one
    // frame before it.
    BattleCoin* control = Drop(BattleCoin::Gold, Number(100), 0);
    int frames = FramesUntilCollected(control);
    // Outlasts the first coin's floating text; the sounds are then cleared and the gold noted, so
    // that only the second coin is counted.
    StepFrames(30);
    eng::AudioEngine::Instance().ClearEvents();
    Number before = Pending();

    BattleCoin* coin = Drop(BattleCoin::Gold, Number(100), 0);
    StepFrames(frames - 1);
    ASSERT_EQ(coin->state, BattleCoin::Landed);
    eng::InputDispatcher::Instance().swipe(eng::Vec2(600, 300), eng::Vec2(680, 300), 8);
    ASSERT_EQ(coin->state, BattleCoin::Touched);
    // In this frame both the swipe and the coin's own timer call for the collection.
    StepFrames(1);
    EXPECT_EQ(coin->state, BattleCoin::Collected);
    StepFrames(5);
    EXPECT_EQ(Pending() - before, Number(100));
    EXPECT_EQ(Sounds(kCoinSound), 1);
    // Counts the texts among the coin's children, since a second collection could add another one
    // that getMoneyText alone would not reveal.
    int texts = 0;
    for (eng::Node* child : coin->getChildren()) {
        texts += dynamic_cast<eng::BitmapText*>(child) != nullptr;
    }
    EXPECT_EQ(texts, 1);
}

TEST_F(BattleCoinTest, GoldAtTheCapacityShowsWhatTheMoneyTook) {
    struct Case {
        int stored;
        int pending;
        int coin;
        std::string text;
        Number pendingAfter;
    };
    // Stored and pending money together stop at 1000. With 900 stored, only 100 of the 150 fits;
    // with 850 stored and 50 pending, pending ends at 150 and not 200; with 1000 stored, nothing
    // is credited and no text appears.
    const Case cases[] = {
        {900, 0, 150, "+100", Number(100)},
        {850, 50, 150, "+150", Number(150)},
        {1000, 0, 150, "<none>", Number(0)},
    };
    SetCapacity(Number(1000));
    for (const Case& c : cases) {
        gd().resourceData.account->money = Number(c.stored);
        gd().updateUserData.pendingMoney = Number(c.pending);
        BattleCoin* coin = Drop(BattleCoin::Gold, Number(c.coin));
        // Collects the coin directly, without flight or frames: the text and the credit must be
        // there when the call returns.
        coin->RemoveCoin();
        EXPECT_EQ(TextOf(coin), c.text) << c.stored << "/" << c.pending;
        EXPECT_EQ(Pending(), c.pendingAfter) << c.stored << "/" << c.pending;
    }
}

TEST_F(BattleCoinTest, CoinsCollectedAtFullMoneyLeaveNoNodeBehind) {
    SetCapacity(Number(1000));
    gd().resourceData.account->money = Number(1000);
    size_t children = field->getChildrenCount();
    std::vector<BattleCoin*> coins;
    for (int i = 0; i < 100; ++i) {
        BattleCoin* coin = Drop(BattleCoin::Gold, Number(10), 0, i % 4);
        // Keeps the coin readable after the field has let go of it; the release in the loop below
        // is its counterpart.
        coin->retain();
        coins.push_back(coin);
    }
    // Past the 30 frames from drop to self-collection. At full money there is no text to wait for,
    // so the coins must be gone by then.
    StepFrames(40);
    for (BattleCoin* coin : coins) {
        EXPECT_EQ(coin->state, BattleCoin::Collected);
        EXPECT_EQ(coin->getParent(), nullptr);
        coin->release();
    }
    EXPECT_EQ(field->getChildrenCount(), children);
    EXPECT_TRUE(field->coins.empty());
}

TEST_F(BattleCoinTest, ACoinWithTextLeavesWhenTheTextHasRisenAndFaded) {
    BattleCoin* coin = Drop(BattleCoin::Gold, Number(10));
    // Holding the coin also keeps its text, a child of it, so both can be read after the coin has
    // left the field.
    coin->retain();
    coin->RemoveCoin();
    eng::Node* text = coin->getMoneyText();
    ASSERT_NE(text, nullptr);
    eng::Vec2 start = text->getPosition();
    // The coin must stay while its text is still moving, and be gone two frames later.
    StepFrames(23);
    EXPECT_EQ(coin->getParent(), field);
    StepFrames(2);
    EXPECT_EQ(coin->getParent(), nullptr);
    EXPECT_EQ(text->getPosition(), start + eng::Vec2(0, 100));
    EXPECT_EQ(text->getOpacity(), 0);
    coin->release();
}

TEST_F(BattleCoinTest, StonesGemsAndWorldStageGoldCreditNothing) {
    // The tables must be loaded before the stone's word is read from them below.
    doc().parseData();
    doc().LoadFontData();
    auto weapon = std::make_unique<Share::Weapon>();
    weapon->index = 7;
    weapon->name = "Thornblade";
    weapon->Image = "Weapon/Thornblade.png";
    gd().shareData.weapons[7] = std::move(weapon);
    auto hero = std::make_unique<Share::Character>();
    hero->index = 8;
    hero->name = "Mira";
    hero->StoneImage = "Stone/Mira.png";
    gd().shareData.characters[8] = std::move(hero);
    PutFrameNames({"Weapon/Thornblade.png", "Stone/Mira.png", "Gem.png"});
    const std::string stone = doc().getDataDialogString(BattleCoin::kStoneTextKey);

    // For the stones `value` is the index of the weapon or character whose name and picture are
    // used; for the gem it is the amount shown.
    struct Case {
        int kind;
        int value;
        std::string text;
        float scale;
    };
    const Case cases[] = {
        {BattleCoin::WeaponStone, 7, "Thornblade " + stone, 0.6f},
        {BattleCoin::CharacterStone, 8, "Mira " + stone, 0.6f},
        {BattleCoin::Gem, 5, "+ 5", 1.0f},
    };
    for (const Case& c : cases) {
        BattleCoin* coin = Drop(c.kind, Number(c.value));
        ASSERT_NE(coin->image, nullptr) << c.kind;
        EXPECT_FLOAT_EQ(coin->image->getScale(), c.scale);
        coin->RemoveCoin();
        EXPECT_EQ(TextOf(coin), c.text);
        EXPECT_EQ(Pending(), Number(0)) << c.kind;
    }

    // The same field now counts as a world stage: gold still shows its full text but leaves the
    // pending money at 0.
    doc().SetScene(field, SceneType::World);
    BattleCoin* gold = Drop(BattleCoin::Gold, Number(500));
    gold->RemoveCoin();
    EXPECT_EQ(Pending(), Number(0));
    EXPECT_EQ(TextOf(gold), "+500");
    // Three coins from the cases plus this gold one.
    EXPECT_EQ(field->removedCoins, 4);
}

TEST_F(BattleCoinTest, WorldStageCoinsStartAtTheirPosition) {
    doc().parseData();
    doc().SetScene(field, SceneType::World);
    TestMonster* m = PutMonster();
    m->CreateCoin(BattleCoin::Gold, Number(10), 1);
    ASSERT_EQ(field->coins.size(), 1u);
    EXPECT_EQ(field->coins[0]->getPosition(),
              doc().getDataPointValue(DataTable::Position, "World_Coin"));
    // Keeps the comparison above from passing merely because both positions are zero.
    EXPECT_NE(field->coins[0]->getPosition(), eng::Vec2(0, 0));
}

TEST_F(BattleCoinTest, ACoinWithoutAPictureCannotBeSwipedAndStillCollectsItself) {
    // The weapon names a picture for which no frame was registered, so the coin gets no image.
    gd().shareData.weapons[7] = std::make_unique<Share::Weapon>();
    gd().shareData.weapons[7]->Image = "Weapon/Missing.png";
    BattleCoin* coin = Drop(BattleCoin::WeaponStone, Number(7));
    expectedToasts = {"Weapon/Missing.png -- IMAGE MISSING\n"};
    EXPECT_EQ(coin->image, nullptr);
    StepFrames(16);
    ASSERT_EQ(coin->state, BattleCoin::Landed);
    // This path runs straight through the coin's resting place at (640, 300), so only the missing
    // picture keeps it from being touched.
    eng::InputDispatcher::Instance().swipe(eng::Vec2(500, 300), eng::Vec2(780, 300), 40);
    EXPECT_EQ(coin->state, BattleCoin::Landed);
    // The text needs the text tables; here it only has to be safe.
    doc().parseData();
    doc().LoadFontData();
    EXPECT_EQ(16 + FramesUntilCollected(coin), 30) << "half a second after landing";
}

// Without the spin's record the gold coin's picture is an empty effect that
// removes itself at once: the coin lets it go, lands without it, cannot be
// swiped, and still collects itself and credits its gold.
TEST_F(BattleCoinTest, AGoldCoinWhosePictureRemovedItselfLandsAndStillCollectsItself) {
    gd().shareData.animationObjects.erase(BattleCoin::kGoldAnimation);
    expectedToasts = {"AnimationObject Data NULL(index-4)\n"};
    BattleCoin* coin = Drop(BattleCoin::Gold, Number(500));
    ASSERT_NE(coin->image, nullptr);
    // The coin still holds its pointer to the effect here, although the effect has already left
    // its parent; by the landing the pointer must be null.
    StepFrames(2);
    EXPECT_EQ(coin->image->getParent(), nullptr) << "the empty effect has removed itself";
    StepFrames(14);
    ASSERT_EQ(coin->state, BattleCoin::Landed);
    EXPECT_EQ(coin->image, nullptr);
    eng::InputDispatcher::Instance().swipe(eng::Vec2(500, 300), eng::Vec2(780, 300), 40);
    EXPECT_EQ(coin->state, BattleCoin::Landed);
    // The swipe must not have credited anything; the 500 arrives only with the self-collection.
    EXPECT_EQ(Pending(), Number(0));
    EXPECT_EQ(16 + FramesUntilCollected(coin), 30) << "half a second after landing";
    EXPECT_EQ(Pending(), Number(500));
    EXPECT_EQ(TextOf(coin), "+500");
}

}  // namespace
