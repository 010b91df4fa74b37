#pragma once
// BattleScene: the main screen of the game, the endless stage battle. It owns
// the battle interface layer, the messenger, the monster, the placed hero
// units and the coins, and runs the frame loop: taps and the combo, the boss
// timer, kills and stage changes, the fairy clock, the gold earned while
// away, the periodic user-data sync, the hero skills and the server traffic
// of the battle (scene kind 3).
//
// The frame update runs, in order: the elapsed time, the user-data sync, the
// boss timer, at most one ending skill, the fairy clock, the combo expiry,
// the timed events, the party's damage per second on the monster, the
// interface layer, and each placed hero in slot order. UpdateSec runs once a
// second and reports the taps of that second.
//
// Skills and server actions are in battle_scene_skills.cpp, the fairy and
// the messenger in battle_scene_companions.cpp.
//
// Test scenes that stand in for the battle derive with the NoSetUp
// constructor: no layer, monster, units or requests of their own, while
// RemoveCoinAll, ChangeReconnectScene and DoNetwork stay overridable.
//
// Main thread only.
#include <map>
#include <memory>

#include "core/number.h"
#include "core/resource_records.h"
#include "core/share_records.h"
#include "play/base_scene.h"

class BattleUILayer;
class BattleCharacter;
class BattleMonster;
class HelpMonster;
struct HttpPayload;
struct HttpResultData;

class BattleScene : public BaseScene {
public:
    using Party = std::map<int, Resource::Character*>;

    // Z orders of the battle field (the layer, effects and tags: BaseScene).
    static constexpr int kZMessenger = 10;
    static constexpr int kZFairy = 8;
    static constexpr int kZMonster = 4;
    // Taps of one second that reach the monster; fingers beyond the third
    // never do.
    static constexpr int kMaxTapsPerSecond = 50;
    static constexpr int kMaxFingers = 3;
    // Seconds without a tap that end the combo.
    static constexpr float kComboSeconds = 10.0f;
    // The first fairy comes 180 + Random(0, 120) seconds in, each next one
    // 120 + Random(0, 120) seconds after.
    static constexpr int kFirstFairySeconds = 180;
    static constexpr int kNextFairySeconds = 120;
    static constexpr int kFairySpread = 120;
    // With no sync interval in the event data: one "Update_User" a minute.
    static constexpr int kDefaultSyncSeconds = 60;
    // The tutorial steps the battle reads: 2 freezes the boss timer, 3 turns
    // into 4 when it runs out.
    static constexpr int kTutorialBossFrozen = 2;
    static constexpr int kTutorialBossStep = 3;
    static constexpr int kTutorialBossDone = 4;
    // Where automatic taps land (design coordinates, upper bounds excluded).
    static constexpr int kAutoTapMinX = 810;
    static constexpr int kAutoTapMaxX = 1050;
    static constexpr int kAutoTapMinY = 260;
    static constexpr int kAutoTapMaxY = 500;
    static constexpr int kAutoTapEffect = 11;
    // The layer's server-wait overlay of the battle's answers.
    static constexpr int kWaitOverlay = 2;

    // The normal entry.
    static BattleScene* create();
    // The return from a world stage: no offline popup; the layer reopens the
    // stage's popup.
    static BattleScene* create(const Share::WorldStage* stage, const Party& party, int button);
    // The return from the raid: no offline popup, the away time counts from
    // the raid's start; the layer reopens the raid panel.
    static BattleScene* create(bool fromRaid);

    BattleScene();
    ~BattleScene() override;

    bool init() override;
    bool init(const Share::WorldStage* stage, const Party& party, int button);
    bool init(bool fromRaid);
    void onEnter() override;
    void update(float dt) override;
    void UpdateSec(float dt);

    // ---- base scene operations ----
    void AddClickCombo() override;
    void CreateCharacter() override;
    void UpdateComboTime(float dt) override;
    void UpdateAutoClickSkill(float dt) override;
    void SpawnMonster() override;
    using BaseScene::Skill;
    void Skill(Resource::Character* hero) override;
    void Skill(const Share::ActiveSkill* skill, float power, Number damage) override;
    void SkillEndWithType(int type) override;
    void initBackground() override;
    using BaseScene::initBackground;
    void RemoveMonster(BaseMonster* monster) override;
    void RemoveCoin(BattleCoin* coin) override;
    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;
    void NetworkEndCallback(HttpResultData result) override;
    // Queues the server action for the battle (kind 3); 18 and 56 send the
    // user-data sync first, 10, 11 and 14 after.
    void DoNetwork(int action, std::unique_ptr<HttpPayload> payload) override;

    // ---- stage flow ----
    // False, and nothing changes or is sent, when the game data refuses the
    // level.
    bool ChangeStage(int level);
    // Background, monster and stage flags for the current stage.
    void ChangeStage();
    void CheckStage();
    void StageClear();
    void ChangeMonster();
    void MonsterKill();
    void UpdateBoss(float dt);

    // ---- sync, coins, companions ----
    void UpdateUUD(float dt);
    void SendUUD();
    void ResetUUD();
    void SaveMonsterHP();
    // Collects every coin on the field, each once.
    virtual void RemoveCoinAll();
    void UpdateFairy();
    void CreateFairy();
    void SetUIMin(bool min);
    BattleCharacter* getBattleCharacter(int heroIndex) const;
    // The gold earned while away, credited on entering.
    void ProgressBackground();

    // The monster as the battle's own kind, or null.
    BattleMonster* getBattleMonster() const;
    // Seconds between two "Update_User" requests.
    int getSyncInterval() const;
    bool isSetUp() const { return setUp_; }
    // The automatic taps of a running type-1 skill are scheduled.
    bool isAutoTapping() const;

    // ---- fields, in this order ----
    int comboCount = 0;
    float comboTime = 0.0f;
    int extraHitCount = 0;
    BattleUILayer* uiLayer = nullptr;  // a child at z 51
    HelpMonster* helpMonster = nullptr;
    float userUpdateTime = 0.0f;
    bool userUpdatePending = false;
    bool isTopStage = false;
    bool isBossStage = false;
    int stageKillCount = 0;
    float bossTime = 0.0f;
    float elapsedTime = 0.0f;
    int nextFairyTime = 0;
    bool autoMove = false;
    int backgroundIndex = -1;
    int secondTapCount = 0;
    bool showOfflinePopup = true;
    bool fromWorldboss = false;

protected:
    struct NoSetUp {};
    // A scene that skips the battle's own set-up (test scenes on the
    // stand-in server).
    explicit BattleScene(NoSetUp);

private:
    bool InitBattle();
    // Builds the messenger, adds it to the scene, shows or hides it.
    void CreateHelpMonster();
    void AddHelpMonster();
    void ShowHelpMonster(bool visible);
    // The fairy under the point, tapped; false when there is none there.
    bool TapFairy(const eng::Vec2& point);
    // The value of the first running skill of that type (8 power, 14 time),
    // which ends at once; 1.0 and `used` false when none runs.
    float ConsumeBoost(int type, bool& used);

    bool setUp_ = true;
    bool autoTapScheduled_ = false;
    // Answers hold a weak reference: one that arrives after the scene is
    // gone does nothing.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
