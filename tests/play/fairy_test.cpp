// The fairy on a battle field of its own: its flight and fade, the reward
// a tap draws (shop, skill or gold, with the shop offered only while it is
// closed), the gold of the stage it appeared in, and a single tap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/server_action.h"
#include "battle_ui/battle_ui_layer.h"
#include "engine/audio.h"
#include "play/base_scene.h"
#include "play/fairy.h"
#include "play_fixture.h"
#include "tests/support/battle_layer_double.h"
#include "tests/support/design_fixture.h"
#include "tests/support/rules_fixture.h"

namespace {

// Turns seconds of flight into StepFrames counts: 30 frames are one second, so a loop of two
// seconds takes 60.
constexpr int kFramesPerSecond = 30;
// In percent. With the shop closed, draws 0 to 29 open it, while 30 to 69 give a skill and 70 to
// 99 gold.
constexpr int kShopChance = 30;
constexpr int kMoneyMultiplier = 3;

// A battle field that records the skill effects asked of it.
class FairyField : public BaseScene {
public:
    // The damage is kept as text so that a test can compare it with a plain string.
    struct SkillCall {
        int skill;
        float power;
        std::string damage;
    };

    void AddClickCombo() override {}
    void CreateCharacter() override {}
    void UpdateComboTime(float) override {}
    void UpdateAutoClickSkill(float) override {}
    void SpawnMonster() override {}
    void Skill(Resource::Character*) override {}
    void Skill(const Share::ActiveSkill* skill, float power, Number damage) override {
        skills.push_back({skill->index, power, damage.getString()});
    }
    void SkillEndWithType(int) override {}
    void initBackground() override {}
    void RemoveMonster(BaseMonster*) override {}
    void RemoveCoin(BattleCoin*) override {}
    void onTouchesBegan(const std::vector<eng::Touch*>&, eng::Event*) override {}
    void NetworkEndCallback(HttpResultData) override {}
    void DoNetwork(int, std::unique_ptr<HttpPayload>) override {}

    std::vector<SkillCall> skills;
};

class FairyTest : public playtest::PlayTest {
protected:
    // The field must be the running scene and registered as the battle scene before a fairy is
    // released. The design data comes before the account and the stage, which build on it.
    void SetUp() override {
        playtest::PlayTest::SetUp();
        field = eng::CreateNode<FairyField>();
        layer = eng::CreateNode<testsupport::BattleLayerDouble>();
        field->addChild(layer, BaseScene::kUILayerZOrder);
        eng::Director::Instance().replaceScene(field);
        doc().SetScene(field, SceneType::Battle);
        StepFrames(1);
        // Drops the calls recorded while the scene started, so a test sees only those its own
        // fairy causes.
        layer->calls.clear();

        fixture::BuildDesignData(gd());
        account = &fixture::MakeAccount(gd());
        for (int index = Fairy::kFirstSkill; index < Fairy::kFirstSkill + Fairy::kSkillCount;
             ++index) {
            // Each skill gets a power of its own, 10 for 101 and 50 for 105, so a mix-up of skills
            // also shows in the power passed on.
            fixture::AddSkillDesign(gd(), index, 7, 10.0f * (index - 100), 30.0f);
        }
        gd().levelData.fairy_shop_open_per = kShopChance;
        gd().levelData.fairy_money_mul = kMoneyMultiplier;
        // A fixed clock keeps `now` equal to the time the code under test reads, which the case of
        // a shop closing at this very second depends on.
        doc().SetClock([] { return apptest::Utc(2026, 6, 1, 2, 0); });
        now = doc().getCurrentClientTime();
        account->fairy_shop_end_time = now - 1;  // closed
        SetStage(1, 500);
        AddSound(Fairy::kSoundFlying, "sound/fairy_fly.ogg");
        AddSound(Fairy::kSoundCaught, "sound/fairy_caught.ogg");
    }

    // The level must exist in the design data: the stage pointer is dereferenced at once, and a
    // level without a record would give null.
    void SetStage(int level, int dropMoney) {
        Share::Stage* stage = gd().shareData.stages[level].get();
        stage->drop_money = Number(dropMoney);
        account->currentStage = stage;
        account->progress_stage = level;
    }

    // Each draw takes the next value.
    void ScriptRandom(std::vector<int> values) {
        // Replaces the script and restarts the count, so each case of a table can call this again.
        // The generator reads the fixture's members, not a copy of them.
        randomValues = std::move(values);
        draws = 0;
        doc().SetRandomGenerator([this] {
            // The count also grows past the end of the script, where 0 is returned, so a draw too
            // many shows up in `draws`.
            size_t i = static_cast<size_t>(draws++);
            return i < randomValues.size() ? randomValues[i] : 0;
        });
    }

    // The field holds the fairy as its child, under a tag by which a test can check whether it is
    // still there. The current stage must be set before this call.
    Fairy* Release() {
        Fairy* fairy = Fairy::create();
        field->addChild(fairy, Fairy::kZOrder, BaseScene::kTagFairy);
        return fairy;
    }

    std::vector<std::string> AudioLines() const {
        std::vector<std::string> out;
        for (const eng::AudioEvent& e : eng::AudioEngine::Instance().Events()) {
            out.push_back(e.ToString());
        }
        return out;
    }

    FairyField* field = nullptr;
    testsupport::BattleLayerDouble* layer = nullptr;
    Resource::Account* account = nullptr;
    int now = 0;
    std::vector<int> randomValues;
    int draws = 0;
};

TEST_F(FairyTest, ATapDrawsShopSkillOrGoldWithTheShopOfferedOnlyWhileClosed) {
    struct Case {
        const char* name;
        // In seconds: -1 is a shop already closed, 0 one whose end time is now, which still counts
        // as open, and 600 one open for ten more minutes.
        int shopEndOffset;  // the closing time against now
        std::vector<int> draws;
        std::vector<std::string> calls;
        int skill;  // 0: none
    };
    // The first draw picks the kind of reward, and for a skill a second one picks which: {69, 4}
    // gives 101 + 4 = 105. While the shop is open, its range falls to the skills, so 29 gives a
    // skill there. The values sit on both sides of the limits 30 and 70.
    const Case cases[] = {
        {"closed, 29: shop", -1, {29}, {"OpenFairyShop()"}, 0},
        {"closed, 0: shop", -1, {0}, {"OpenFairyShop()"}, 0},
        {"closed, 30: skill", -1, {30, 0}, {}, 101},
        {"closed, 69: skill", -1, {69, 4}, {}, 105},
        {"closed, 70: gold", -1, {70}, {"FairyADShow(1,500)"}, 0},
        {"closed, 99: gold", -1, {99}, {"FairyADShow(1,500)"}, 0},
        {"closing now counts as open, 0: skill", 0, {0, 2}, {}, 103},
        {"closing now counts as open, 29: skill", 0, {29, 1}, {}, 102},
        {"open, 29: skill", 600, {29, 3}, {}, 104},
        {"open, 70: gold", 600, {70}, {"FairyADShow(1,500)"}, 0},
    };
    for (const Case& c : cases) {
        account->fairy_shop_end_time = now + c.shopEndOffset;
        field->skills.clear();
        layer->calls.clear();
        // A skill left running by an earlier case would break the checks below that expect none or
        // exactly one.
        gd().RemoveAllActiveSkill();
        ScriptRandom(c.draws);
        Fairy* fairy = Release();

        fairy->Click();
        EXPECT_EQ(layer->calls, c.calls) << c.name;
        // Shop and gold must take one draw and a skill two, so both a missing and an extra draw
        // fail.
        EXPECT_EQ(draws, static_cast<int>(c.draws.size())) << c.name;
        if (c.skill == 0) {
            EXPECT_TRUE(field->skills.empty()) << c.name;
            EXPECT_TRUE(gd().runningSkills.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(field->skills.size(), 1u) << c.name;
        EXPECT_EQ(field->skills[0].skill, c.skill) << c.name;
        // Exact float comparison holds because SetUp computed the power with the same expression:
        // 103 gives 30.
        EXPECT_EQ(field->skills[0].power, 10.0f * (c.skill - 100)) << c.name;
        EXPECT_EQ(field->skills[0].damage, "0") << c.name;
        ASSERT_EQ(gd().runningSkills.size(), 1u) << c.name;
        const Resource::ActiveSkill* running = gd().runningSkills[0];
        EXPECT_EQ(running->share->index, c.skill) << c.name;
        EXPECT_EQ(running->entryKind, Fairy::kSkillEntryFairy) << c.name;
        EXPECT_EQ(running->duration, 30.0f) << c.name;
    }
}

TEST_F(FairyTest, GoldIsTheDropOfTheStageItAppearedIn) {
    SetStage(1, 500);
    Fairy* fairy = Release();
    // The stage changes between release and tap. The reward must still name level 1 and its 500,
    // not 2 and 900.
    SetStage(2, 900);
    ScriptRandom({70});
    fairy->Click();
    EXPECT_EQ(layer->calls, (std::vector<std::string>{"FairyADShow(1,500)"}));
}

TEST_F(FairyTest, OnlyTheFirstTapCountsAndTheCaughtFairyFadesAway) {
    // The 70 is bait: if the second tap counted, it would draw it and add a gold call to the shop
    // call.
    ScriptRandom({29, 70});
    Fairy* fairy = Release();
    int flying = fairy->getCurrentMovementName() == Fairy::kMovementIdle;
    EXPECT_EQ(flying, 1);
    // Drops the sound events of the release, so that the list below holds just what the taps
    // caused.
    eng::AudioEngine::Instance().ClearEvents();

    fairy->Click();
    fairy->Click();
    EXPECT_TRUE(fairy->isClicked());
    EXPECT_EQ(layer->calls, (std::vector<std::string>{"OpenFairyShop()"}));
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(gd().updateUserData.fairyCount, 1);
    EXPECT_EQ(fairy->getCurrentMovementName(), Fairy::kMovementDie);
    std::vector<std::string> audio = AudioLines();
    // Fatal, since both entries are indexed below. The flying sound must stop before the caught
    // sound starts.
    ASSERT_EQ(audio.size(), 2u);
    // rfind with position 0 matches only at the start of the text, which makes this a prefix
    // check.
    EXPECT_EQ(audio[0].rfind("effect stop", 0), 0u) << audio[0];
    EXPECT_NE(audio[0].find("sound/fairy_fly.ogg"), std::string::npos) << audio[0];
    EXPECT_EQ(audio[1].rfind("effect play", 0), 0u) << audio[1];
    EXPECT_NE(audio[1].find("sound/fairy_caught.ogg"), std::string::npos) << audio[1];
    const plat::CallRecord& event = platform_.Calls().back();
    EXPECT_EQ(event.method, "EventTracking");
    EXPECT_EQ(event.Text(1), "FAIRY");
    EXPECT_EQ(event.Text(2), "1");

    // Its flight stopped, it fades over 0.2 s and goes.
    eng::Vec2 caughtAt = fairy->getPosition();
    // Leaving the field drops the parent's reference, which could destroy the fairy while the
    // checks below still read it. The release at the end balances this.
    fairy->retain();
    // Six frames at 30 per second are the 0.2 s of the fade.
    StepFrames(6);
    EXPECT_EQ(fairy->getPosition(), caughtAt);
    EXPECT_EQ(fairy->getParent(), nullptr);
    EXPECT_EQ(field->getChildByTag(BaseScene::kTagFairy), nullptr);
    fairy->release();
}

TEST_F(FairyTest, UntouchedItFliesSixLoopsAndFadesAway) {
    Fairy* fairy = Release();
    EXPECT_EQ(fairy->getPosition(), eng::Vec2(Fairy::kStartX, Fairy::kStartY));
    // Kept as the reference, since turning round flips only the sign and the size need not be 1.
    float scaleX = fairy->getScaleX();
    // Half a loop: out to the far left, turned round.
    StepFrames(kFramesPerSecond);
    EXPECT_EQ(fairy->getPosition(), eng::Vec2(670.0f, 495.0f));
    EXPECT_EQ(fairy->getScaleX(), -scaleX);
    // A whole loop: back at the start, facing as it set out.
    StepFrames(kFramesPerSecond);
    EXPECT_EQ(fairy->getPosition(), eng::Vec2(Fairy::kStartX, Fairy::kStartY));
    EXPECT_EQ(fairy->getScaleX(), scaleX);
    // Twelve seconds of flight, then the 0.15 s fade.
    StepFrames(10 * kFramesPerSecond);
    // 30 + 30 + 300 frames make 12 s, six loops of two seconds. The fairy must still be on the
    // field at this point.
    EXPECT_EQ(fairy->getParent(), field);
    // 0.15 s are 4.5 frames, so six leave a little room for the removal.
    StepFrames(6);
    EXPECT_EQ(field->getChildByTag(BaseScene::kTagFairy), nullptr);
    // Flying off untouched must neither give a reward nor count as a caught fairy.
    EXPECT_TRUE(layer->calls.empty());
    EXPECT_EQ(gd().updateUserData.fairyCount, 0);
}

}  // namespace
