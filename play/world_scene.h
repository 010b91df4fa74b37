#pragma once
// WorldScene: one timed world-map stage (scene kind 4). The chosen party
// fights the stage's list of monsters and then its boss against a clock;
// three stage goals give 0 to 3 stars, and the result is reported to the
// server ("World_Clear" or "World_StageFail"). The stage plays with its own
// copy of the party's stats; the main battle's state changes only through
// the server's answer. Its interface layer (WorldUILayer) moves the state
// machine: the start and warning effects, the report and the results.
//
// WorldMonster: the stage's monster. Taps and hero damage use the party's
// stats; critical taps, tap gold and the lucky roll the battle stats.
//
// An ended stage stays ended: nothing that lands after the end (a skill's
// delayed effect, a respawn) changes the state, the win or the time scale.
//
// Main thread only.
#include <map>
#include <memory>
#include <vector>

#include "app/server_action.h"
#include "core/number.h"
#include "core/resource_records.h"
#include "core/share_records.h"
#include "core/stat_data.h"
#include "play/base_monster.h"
#include "play/base_scene.h"

class WorldUILayer;

class WorldScene : public BaseScene {
public:
    using Party = std::map<int, Resource::Character*>;

    enum State : int {
        StateReady = 1,        // the start effect runs
        StatePlay = 2,         // the clock runs, list monsters one after another
        StateBossWarning = 3,  // no monster on the field
        StateBossFight = 4,
        StateEnd = 5,     // the result is reported
        StateResult = 6,  // the result is shown
        StatePausedPlay = 7,
        StatePausedBoss = 8,
    };

    static constexpr int kSlotCount = 5;
    static constexpr int kGoalCount = 3;
    static constexpr int kMonsterZOrder = 4;
    static constexpr int kAutoTapEffect = 11;
    static constexpr int kSoundReady = 40;
    // Only the first three fingers of a touch hit the monster.
    static constexpr int kHitFingers = 3;
    static constexpr float kComboSeconds = 10.0f;
    // The boss's slow death: time scale, and the scaled seconds to the end.
    static constexpr float kBossDeathTimeScale = 0.3f;
    static constexpr float kBossDeathSeconds = 1.0f;
    // The automatic tap's area (design coordinates, upper bounds excluded).
    static constexpr int kAutoTapMinX = 520;
    static constexpr int kAutoTapMaxX = 760;
    static constexpr int kAutoTapMinY = 260;
    static constexpr int kAutoTapMaxY = 500;

    // Goal kinds (the data's `type`).
    enum GoalType : int {
        GoalTime = 0,
        GoalNoClass = 1,
        GoalAllAtkType = 2,
        GoalTapsAtMost = 3,
        GoalHeroHit = 4,
        GoalSkillHit = 5,
        GoalMoney = 6,
        GoalGrade = 7,
        GoalNoSkill = 8,
        GoalCriticals = 9,
        GoalAllClass = 10,
        GoalNobody = 11,
    };

    // Null when the stage is null or the scene cannot be built.
    static WorldScene* create(const Party& party, const Share::WorldStage* stage);
    ~WorldScene() override;

    bool init(const Party& party, const Share::WorldStage* stage);
    void onEnter() override;
    void update(float dt) override;

    // ---- the base's operations ----
    void AddClickCombo() override;
    void CreateCharacter() override;
    void UpdateComboTime(float dt) override;
    void UpdateAutoClickSkill(float dt) override;
    void SpawnMonster() override;
    void Skill(Resource::Character* hero) override;
    void Skill(const Share::ActiveSkill* skill, float power, Number damage) override;
    void SkillEndWithType(int type) override;
    void SkillApply(const Share::ActiveSkill* skill, float power,
                    Resource::Character* hero) override;
    void initBackground() override;
    void RemoveMonster(BaseMonster* m) override;
    void RemoveCoin(BattleCoin* coin) override;
    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;
    void NetworkEndCallback(HttpResultData result) override;
    void DoNetwork(int action, std::unique_ptr<HttpPayload> payload) override;

    // ---- used by the interface layer ----
    void StageClear();
    void StageClearItem();
    int getClearSwitchNum() const;
    void RemoveAllCoin();
    void SpawnBossMonster();
    void SetLimitTimeSwitch(bool on) { limitTimeSwitch = on; }
    Number getAllDPS() const { return stats.totalDps; }
    Resource::Character* getWorldCharacter(int slot) const;
    int FindCharacterIndex(const Resource::Character* hero) const;
    void CalStatData();
    void UpdateBossEndAction();
    void AddCriClick() { criticalCount += 1; }
    // Back to the battle: button 0 retry, 1 stage select.
    void ReplaceSceneBattle(int button);

    // Whether the stage has ended (reported or shown).
    bool IsEnded() const { return state == StateEnd || state == StateResult; }
    // Whether the fight runs (the clock, taps of skills, hits).
    bool IsFighting() const { return state == StatePlay || state == StateBossFight; }
    // Whether the auto-tap schedule runs.
    bool IsAutoTapScheduled() const { return autoTapScheduled; }

    // ---- fields, in this order ----
    int comboCount = 0;
    float comboTime = 0.0f;
    int extraHitCount = 0;
    WorldUILayer* uiLayer = nullptr;
    Party party;
    bool skillReady[kSlotCount] = {true, true, true, true, true};
    StatData stats;
    const Share::WorldStage* stage = nullptr;
    float limitTime = 0.0f;
    bool limitTimeSwitch = true;
    int monsterCount = 0;
    int monsterIndex = -1;
    Number money;
    bool isClear = false;
    bool resultSkillsCleared = false;
    bool playReadySound = true;
    int state = StateReady;
    const Share::WorldStageClear* goals[kGoalCount] = {};
    bool goalResults[kGoalCount] = {};
    int totalTapCount = 0;
    Number bestHeroHit;
    Number bestSkillHit;
    int criticalCount = 0;
    int clearReward = 0;

private:
    bool IsGoalMet(const Share::WorldStageClear* goal) const;
    // The design monster of the list entry, or null (reported).
    const Share::Monster* ListMonster(int index) const;
    void PlaceMonster(const Share::Monster* design);

    bool autoTapScheduled = false;
    bool missingReported = false;
    // Expires with the scene: server callbacks check it.
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

class WorldMonster : public BaseMonster {
public:
    static constexpr int kBossFrontEffect = 14;
    static constexpr int kBossBackEffect = 15;
    static constexpr int kBossFrontZOrder = 100;
    static constexpr int kBossBackZOrder = -1;
    static constexpr int kSoundCritical = 20;
    static constexpr int kSoundTapFirst = 17;  // 17, 18 or 19 at random
    static constexpr const char* kDamageFont = "UI/font_damage.fnt";
    // Damage numbers: taps and hero hits, and the bursting ones above them.
    static constexpr int kTextZOrder = 6;
    static constexpr int kBurstTextZOrder = 7;

    static WorldMonster* create(const Share::Monster* monster, WorldScene* scene);

    using BaseMonster::init;
    bool init(const Share::Monster* monster, WorldScene* scene);

    void ClickDamage(const eng::Vec2& point) override;
    void DpsDamage(float dt) override;
    void Damage(Number amount) override;
    void DamagePercent(float percent) override;
    void ShowDamageText(Number value, DamageTextType style) override;
    void CreateCoin() override;
    void Die() override;
    float getHpPercent() override;

    bool IsBoss() const { return isBoss; }
    // The hit points it starts with.
    Number MaxHP() const;
    // One list monster's or the boss's drop.
    Number DropMoney() const;

    const Share::WorldStage* stage = nullptr;
    WorldScene* worldScene = nullptr;

private:
    // Scale, armature and skins of the design record.
    void InitArmature(const Share::Monster* monster);
    // The floating damage number of that style at a scene point.
    void ShowDamageLabel(Number value, DamageTextType style, const eng::Vec2& at);

    bool isBoss = false;
    bool dead = false;
};
