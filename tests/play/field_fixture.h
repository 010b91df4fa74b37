#pragma once
// The play field of the tests: a play scene whose scene-specific slots only
// record what they are asked, a monster on a fixture armature with the
// effect bones "Effect1" to "Effect5", hand-made heroes and running skills,
// and a scripted random source. The scene runs as the current scene of the
// kind the test picks (battle or world stage).
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/resource_records.h"
#include "core/share_records.h"
#include "engine/audio.h"
#include "engine/input.h"
#include "play/base_monster.h"
#include "play/base_scene.h"
#include "play/battle_character.h"
#include "play/battle_coin.h"
#include "play_fixture.h"

namespace playtest {

// Every slot a play scene must provide, recorded.
class TestScene : public BaseScene {
public:
    struct SkillCall {
        const Share::ActiveSkill* skill;
        float power;
        Number damage;
    };

    // The overrides below hide the base's other overloads of these names.
    using BaseScene::initBackground;
    using BaseScene::Skill;

    static TestScene* create() { return eng::CreateNode<TestScene>(); }

    bool init() override {
        if (!BaseScene::init()) {
            return false;
        }
        AddInputListener();
        return true;
    }

    void AddClickCombo() override { calls.push_back("AddClickCombo"); }
    void CreateCharacter() override { calls.push_back("CreateCharacter"); }
    void UpdateComboTime(float) override {}
    void UpdateAutoClickSkill(float) override {}
    void SpawnMonster() override { calls.push_back("SpawnMonster"); }
    void Skill(Resource::Character*) override { calls.push_back("SkillHero"); }
    void Skill(const Share::ActiveSkill* skill, float power, Number damage) override {
        skillCalls.push_back({skill, power, damage});
    }
    void SkillEndWithType(int type) override { endedTypes.push_back(type); }
    void initBackground() override { calls.push_back("initBackground"); }
    void RemoveMonster(BaseMonster* target) override {
        calls.push_back("RemoveMonster");
        if (monster == target) {
            monster = nullptr;
        }
        target->removeFromParent();
    }
    void RemoveCoin(BattleCoin* coin) override {
        ++removedCoins;
        for (auto it = coins.begin(); it != coins.end(); ++it) {
            if (*it == coin) {
                coins.erase(it);
                return;
            }
        }
    }
    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) override {
        for (eng::Touch* touch : touches) {
            if (monster != nullptr) {
                monster->ClickDamage(touch->getLocation());
            }
        }
        if (onTouch) {
            onTouch();
        }
    }
    void NetworkEndCallback(HttpResultData) override { calls.push_back("NetworkEndCallback"); }
    void DoNetwork(int, std::unique_ptr<HttpPayload>) override { calls.push_back("DoNetwork"); }

    std::vector<std::string> calls;
    std::vector<SkillCall> skillCalls;
    std::vector<int> endedTypes;
    int removedCoins = 0;
    std::function<void()> onTouch;
};

// A monster that records its texts, deaths and taps.
class TestMonster : public BaseMonster {
public:
    struct Text {
        Number amount;
        DamageTextType type;
    };
    using BaseMonster::CreateCoin;
    using BaseMonster::init;

    static TestMonster* create(const Share::Monster* record, BaseScene* owner) {
        auto* m = new TestMonster();
        if (!m->init(record, owner)) {
            m->release();
            return nullptr;
        }
        m->autorelease();
        return m;
    }

    bool init(const Share::Monster* record, BaseScene* owner) override {
        if (!eng::Armature::init()) {
            return false;
        }
        data = record;
        scene = owner;
        initWithName(kArmature);
        ListenToMovements();
        return true;
    }

    void ClickDamage(const eng::Vec2&) override {
        ++taps;
        ChangeState(State::ClickDamaged);
    }
    void DamagePercent(float) override {}
    void DpsDamage(float dt) override { pendingSeconds += dt; }
    void ShowDamageText(Number amount, DamageTextType type) override {
        texts.push_back({amount, type});
    }
    void CreateCoin() override {}
    void Die() override {
        ++deaths;
        ChangeState(State::Die);
    }
    float getHpPercent() override { return 0.0f; }

    static constexpr const char* kArmature = "Test_Monster";
    std::vector<Text> texts;
    int deaths = 0;
    int taps = 0;
};

class FieldTest : public PlayTest {
protected:
    static constexpr const char* kMonsterFile = "Animation/Monster/Test_Monster.ExportJson";
    static constexpr const char* kHeroFile = "Animation/Hero/Test_Hero.ExportJson";

    // The sounds the field plays: the coin, the test hero's hit, skill and
    // special-attack sounds.
    static constexpr int kCoinSound = 32;
    static constexpr int kHitSound = 107;
    static constexpr int kSkillSound = 1005;
    static constexpr int kSpecialSound = 10003;

    void SetUp() override {
        PlayTest::SetUp();
        doc().SetRandomGenerator([this] { return NextDraw(); });
        for (int index : {kCoinSound, kHitSound, kSkillSound, kSpecialSound}) {
            AddSound(index, SoundFile(index));
        }
        eng::AudioEngine::Instance().ClearEvents();
    }

    static std::string SoundFile(int index) { return "sound/s" + std::to_string(index) + ".wav"; }

    // How often the sound of that index has started.
    int Sounds(int index) const {
        int n = 0;
        for (const eng::AudioEvent& e : eng::AudioEngine::Instance().Events()) {
            n += e.kind == eng::AudioEvent::Kind::EffectPlay && e.file == SoundFile(index);
        }
        return n;
    }

    // Every test fails on a toast it does not list in `expectedToasts`.
    void TearDown() override {
        EXPECT_EQ(Toasts(), expectedToasts);
        gd().RemoveAllActiveSkill();
        PlayTest::TearDown();
    }

    // The test scene, running as the current scene of that kind.
    TestScene* RunField(int kind) {
        field = TestScene::create();
        eng::Director::Instance().runWithScene(field);
        StepFrames(1);
        doc().SetScene(field, kind);
        return field;
    }

    // A monster on the fixture armature, placed at (640, 300) on the field.
    TestMonster* PutMonster(int type = 0, int weakPoint = 0) {
        PutMonsterArmature();
        auto record = std::make_unique<Share::Monster>();
        record->index = static_cast<int>(monsters_.size()) + 1;
        record->type = type;
        record->weak_point = weakPoint;
        TestMonster* m = TestMonster::create(record.get(), field);
        monsters_.push_back(std::move(record));
        m->setPosition(640.0f, 300.0f);
        field->addChild(m, 4);
        field->monster = m;
        return m;
    }

    void PutMonsterArmature() {
        std::string bones;
        for (int i = 1; i <= 5; ++i) {
            bones += std::string(i > 1 ? "," : "") + R"({"name": "Effect)" + std::to_string(i) +
                     R"(", "position": [)" + std::to_string(i * 10) + ", " +
                     std::to_string(i * 100) + "]}";
        }
        PutWritable(kMonsterFile, std::string(R"({"armatures": [{"name": "Test_Monster", )") +
                                      R"("size": [200, 300], "bones": [)" + bones +
                                      R"(], "movements": [{"name": "Start", "frames": 3},)"
                                      R"({"name": "Idle", "frames": 10, "loop": true},)"
                                      R"({"name": "ClickDamaged", "frames": 3},)"
                                      R"({"name": "Die", "frames": 4}]}]})");
        eng::ArmatureDataManager::Instance().addArmatureFileInfo(kMonsterFile);
    }

    // A hero armature with the skin bones "Body" and "Hand", the bone
    // "BuffEffect" and every movement a unit plays.
    void PutHeroArmature(const std::string& file = kHeroFile) {
        std::string base = file.substr(file.rfind('/') + 1);
        base = base.substr(0, base.find('.'));
        PutWritable(file, R"({"armatures": [{"name": ")" + base +
                              R"(", "size": [120, 160], "bones": [)"
                              R"({"name": "Body", "displays": ["body.png"]},)"
                              R"({"name": "Hand", "displays": ["hand.png"]},)"
                              R"({"name": "BuffEffect", "position": [60, 150]}], "movements": [)"
                              R"({"name": "Idle", "frames": 10, "loop": true},)"
                              R"({"name": "Attack", "frames": 6},)"
                              R"({"name": "Skill", "frames": 9},)"
                              R"({"name": "LevelUp", "frames": 6},)"
                              R"({"name": "PassiveAttack", "frames": 6}]}]})");
    }

    // A design hero and its owned record, in the battle party at `pos`.
    Resource::Character* MakeHero(int index, int pos, int atkType = 0) {
        auto design = std::make_unique<Share::Character>();
        design->index = index;
        design->name = "Hero" + std::to_string(index);
        design->atk_type = atkType;
        design->FileName = kHeroFile;
        design->Bone = {{"body_normal.png", "Body"}, {"hand_normal.png", "Hand"}};
        design->ActiveSkillBone = {{"body_skill.png", "Body"}, {"hand_skill.png", "Hand"}};
        design->AnchorPoint = Share::Point{0.5f, 0.0f};
        design->SoundHit = 7;
        design->SoundSPhit = 3;
        design->SoundSkill = 5;
        auto hero = std::make_unique<Resource::Character>();
        hero->share = design.get();
        hero->share_character_index = index;
        hero->place = Resource::CHARACTER_PLACE_BATTLE;
        hero->pos = pos;
        hero->atkType = atkType;
        Resource::Character* out = hero.get();
        heroDesigns_.push_back(std::move(design));
        heroes_.push_back(std::move(hero));
        return out;
    }

    Share::Character* Design(Resource::Character* hero) {
        return const_cast<Share::Character*>(hero->share);
    }

    // A learned mastery of that design type and chance (per mille).
    Resource::Mastery* GiveMastery(Resource::Character* hero, int type, int chance) {
        auto design = std::make_unique<Share::Mastery>();
        design->index = static_cast<int>(masteryDesigns_.size()) + 1;
        design->type = type;
        auto mastery = std::make_unique<Resource::Mastery>();
        mastery->share = design.get();
        mastery->lv = 1;
        mastery->value = Number(chance);
        mastery->owner = hero;
        hero->masteries.push_back(mastery.get());
        Resource::Mastery* out = mastery.get();
        masteryDesigns_.push_back(std::move(design));
        masteries_.push_back(std::move(mastery));
        return out;
    }

    // A design skill of that type, kept by the fixture.
    const Share::ActiveSkill* SkillDesign(int type) {
        auto design = std::make_unique<Share::ActiveSkill>();
        design->index = static_cast<int>(skillDesigns_.size()) + 1;
        design->type = type;
        skillDesigns_.push_back(std::move(design));
        return skillDesigns_.back().get();
    }

    // Runs a temporary skill entry (owned by the running list).
    Resource::ActiveSkill* RunTemporarySkill(int type, float duration) {
        auto* entry = new Resource::ActiveSkill();
        entry->entryKind = 2;
        entry->duration = duration;
        entry->share = SkillDesign(type);
        gd().runningSkills.push_back(entry);
        return entry;
    }

    // Runs the hero's own skill entry.
    Resource::ActiveSkill* RunHeroSkill(Resource::Character* hero, int type, float duration) {
        hero->activeSkill = std::make_unique<Resource::ActiveSkill>();
        Resource::ActiveSkill* entry = hero->activeSkill.get();
        entry->entryKind = 1;
        entry->owner = hero;
        entry->duration = duration;
        entry->share = SkillDesign(type);
        gd().runningSkills.push_back(entry);
        return entry;
    }

    // A sheet of 40 x 30 frames with those names, loaded into the cache.
    void PutFrameNames(const std::vector<std::string>& names) {
        std::string text = R"({"texture": "named.png", "frames": {)";
        for (size_t i = 0; i < names.size(); ++i) {
            text += std::string(i ? "," : "") + "\"" + names[i] + R"(": {"rect": [0, 0, 40, 30]})";
        }
        text += "}}";
        std::string sheet = "Named_" + std::to_string(namedSheets_++) + ".plist";
        PutWritable(sheet, text);
        eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(sheet);
    }

    // The next values the random source gives, in order; after them 0.
    void Draws(std::vector<int> values) { draws_.assign(values.begin(), values.end()); }

    // Fails on any toast so far.
    void ExpectNoToast() { EXPECT_EQ(Toasts(), std::vector<std::string>()); }

    TestScene* field = nullptr;
    std::vector<std::string> expectedToasts;  // each with its line end

private:
    int NextDraw() {
        if (draws_.empty()) {
            return 0;
        }
        int v = draws_.front();
        draws_.pop_front();
        return v;
    }

    int namedSheets_ = 0;
    std::deque<int> draws_;
    std::vector<std::unique_ptr<Share::Monster>> monsters_;
    std::vector<std::unique_ptr<Share::Character>> heroDesigns_;
    std::vector<std::unique_ptr<Resource::Character>> heroes_;
    std::vector<std::unique_ptr<Share::Mastery>> masteryDesigns_;
    std::vector<std::unique_ptr<Resource::Mastery>> masteries_;
    std::vector<std::unique_ptr<Share::ActiveSkill>> skillDesigns_;
};

}  // namespace playtest
