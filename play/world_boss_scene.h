#pragma once
// WorldBossScene: the daily world-boss raid (scene kind 5). The chosen party
// attacks the day's boss for 60 s. The boss has no hit points: every tap,
// hero attack and skill only adds to the raid's damage totals. Three times
// the boss raises a shield that taps must break; while it is up taps only
// count it down, heroes and skills deal nothing and no damage numbers show.
// At the end the total is reported ("Worldboss_Result"), the rankers and the
// player's ranking are fetched, and the interface layer shows the result.
//
// The raid reads its own stats of the party (`WorldbossStatData`), never the
// battle's; leaving restores the battle's stats.
//
// Frame order: the interface layer first, then the scene's state machine.
// Main thread only.
#include <map>
#include <memory>
#include <vector>

#include "core/number.h"
#include "core/resource_records.h"
#include "core/share_records.h"
#include "core/stat_data.h"
#include "play/base_scene.h"

class WorldBossUILayer;
class WorldbossMonster;
struct HttpPayload;
struct HttpResultData;

class WorldBossScene : public BaseScene {
public:
    using Party = std::map<int, Resource::Character*>;

    enum WorldBossSceneState : int {
        StateReady = 1,    // the start effect runs
        StateFight = 2,    // the clock runs
        StateSending = 3,  // the result is reported
        StateResult = 4,   // the result popup is up
    };
    enum SheildState : int {
        SheildWaiting = 0,
        SheildWarningDue = 1,
        SheildWarningRunning = 2,
        SheildRiseDue = 3,
        SheildUp = 4,
        SheildTimedOut = 5,
        SheildBroken = 6,
        SheildNoMore = 7,
    };

    static constexpr float kFightSeconds = 60.0f;
    static constexpr int kShieldCount = 3;
    // Seconds of fight at which the shields rise; the warning comes 2.5 s
    // earlier and a shield stands at most 5 s.
    static constexpr float kShieldRiseTimes[kShieldCount] = {15.0f, 30.0f, 45.0f};
    static constexpr float kShieldWarningLead = 2.5f;
    static constexpr float kShieldSeconds = 5.0f;
    static constexpr int kMaxFingers = 3;
    static constexpr int kMaxTapsPerSecond = 60;
    // A boss whose `immune` is this ignores every tap.
    static constexpr int kImmuneToTaps = 7;
    // `touchlimit` 1 and 2: hits allowed in a raid.
    static constexpr int kTapLimitLong = 1000;
    static constexpr int kTapLimitShort = 500;
    // Heroes (design index) that cannot use their skill in the raid.
    static constexpr int kSkillBarredHeroes[] = {8, 9, 13, 20};
    // The reported damage: unit x 10,000,000 + mantissa, an int.
    static constexpr long long kReportUnitStep = 10000000;
    static constexpr int kLayerZ = 51;
    static constexpr int kMonsterZ = 4;
    static constexpr int kEffectZ = 50;
    static constexpr int kAutoTapEffect = 11;
    static constexpr int kAutoTapEffectTag = 1003;
    static constexpr int kReadySound = 40;
    static constexpr int kRaidMusic = 64;
    static constexpr int kShieldStartSound = 67;
    static constexpr int kShieldBreakSound = 61;
    // Sheets of the raid's layouts and of the bosses' skins.
    static constexpr const char* kRaidSheet = "UI/Brackwater_Raid.plist";
    static constexpr const char* kBossSheet = "Image/WorldBoss.plist";

    // A new scene for the party (copied), initialised and autoreleased; null
    // when it cannot be built.
    static WorldBossScene* create(const Party& party);

    // Copies the party and reads today's boss; then the scene initialisation.
    bool init(const Party& party);
    // The scene initialisation: stats, layer, listeners, background, boss,
    // schedules, shields and the clock.
    bool init() override;
    // The party's units.
    void onEnter() override;
    void update(float dt) override;

    // ---- the base's operations ----
    void AddClickCombo() override;
    void CreateCharacter() override;
    void UpdateComboTime(float dt) override {}  // no expiry in the raid
    void UpdateAutoClickSkill(float dt) override;
    void UpdateSkillTime(float dt) override;
    void SpawnMonster() override;
    void Skill(Resource::Character* hero) override;
    void Skill(const Share::ActiveSkill* skill, float power, Number damage) override;
    void SkillEndWithType(int type) override;
    void SkillApply(const Share::ActiveSkill* skill, float power,
                    Resource::Character* hero) override;
    using BaseScene::initBackground;
    void initBackground() override;
    void RemoveMonster(BaseMonster* monster) override;
    void RemoveCoin(BattleCoin* coin) override {}  // the boss drops nothing
    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override {}  // no back key
    void NetworkEndCallback(HttpResultData result) override;
    void DoNetwork(int action, std::unique_ptr<HttpPayload> payload) override;

    // ---- the raid ----
    // Back to the battle scene (the raid-return form) with the battle's
    // stats restored. The argument is the result popup's button.
    void ReplaceSceneBattle(int button);
    void ChangeWorldbossState(WorldBossSceneState next) { state = next; }
    // The end of the server wait: the result.
    void EndServerWaitAction();
    // The party hero of a slot, or null.
    Resource::Character* getWorldbossChar(int slot) const;
    // The hero's slot, or 0.
    int FindCharacterIndex(const Resource::Character* hero) const;
    void AddTotalDamage(Number n) { totalDamage += n; }
    void AddTouchDamage(Number n) { touchDamage += n; }
    void AddDpsDamage(Number n) { dpsDamage += n; }
    void CalStatData();
    bool IsShieldUp() const { return shieldState == SheildUp; }
    // Whether the tap limit lets one more hit land.
    bool IsTapAllowed() const;
    // The damage sent: unit x 10,000,000 + mantissa in 64 bits, at most the
    // int range's top.
    static int ReportedDamage(Number total);

    // ---- shields ----
    void setShieldState(SheildState next) { shieldState = next; }
    void CreateSheild();
    void CloseSheild();
    void initSheildTime();
    void PlayShieldAni();
    void initSheildAni();
    void UpdateSheild(float dt);

    // ---- fields, after the base, in this order ----
    int comboCount = 0;  // hits landed in this raid (never reset)
    float comboTime = 0.0f;
    int extraHitCount = 0;  // extra hits per tap while a skill of type 15 runs
    WorldBossUILayer* uiLayer = nullptr;
    Party party;  // slot 1 to 5
    const Share::WorldBossBoss* bossData = nullptr;
    WorldbossMonster* boss = nullptr;
    WorldBossSceneState state = StateReady;
    WorldbossStatData stats;
    Number startDamage;  // the account's rankingDamage at the start
    int startRanking = 0;
    Number touchDamage;
    Number dpsDamage;
    Number totalDamage;
    bool skillReady[5] = {true, true, true, true, true};  // slot 1 to 5
    bool readyEffectPending = true;
    bool damageTextsOn = true;
    bool resultPending = true;
    bool resultPopupPending = true;
    bool rankUnchanged = true;
    float fightTime = 0.0f;
    int secondTapCount = 0;
    int tapLimit = -1;  // -1 none
    bool tapsDisabled = false;
    float shieldTimes[kShieldCount] = {15.0f, 30.0f, 45.0f};
    float shieldClock = 0.0f;
    float shieldUpTime = 0.0f;
    int shieldCount = 0;  // the current or next shield, 1 to 3; 4 when none are left
    int shieldTouches = 0;
    SheildState shieldState = SheildWaiting;

private:
    void UpdateSec(float dt);
    // The toast and the way back when today's boss has no design record.
    void LeaveWithoutBoss();
    bool autoTapScheduled_ = false;
    bool leaving_ = false;
};
