#pragma once
// WorldBossUILayer: the interface of the world-boss raid. Its parts:
//
// - WorldbossUI: the HUD ("Menu_World_BossRaid_Ingame"): the clock, the tap,
//   hero and total damage, the combo, the shield panel with its tap count and
//   gauge, the start effect and the touch block that holds taps back until
//   the fight starts.
// - WorldbossSkill: the hero skill bar; each hero's skill can be used once
//   per raid.
// - WorldbossSkillPopup: the hero skill popup over the party.
// - WorldbossResult ("..._Result") and WorldbossRankUp ("..._Result_RankUp"):
//   the raid's result and, when the ranking improved, the rank-up on top.
// - the server-wait overlay: one pending action at a time; only its answer
//   ends the wait.
//
// Popups live in `popups` under their kind until their teardown takes them
// out. The layer frees every part it still holds when it goes, so leaving
// the raid in the middle of a popup's closing animation loses nothing.
//
// The raid has no pause and no back key. Main thread only.
#include <functional>
#include <map>
#include <vector>

#include "core/number.h"
#include "ui/common_popups.h"
#include "ui/common_widgets.h"
#include "ui/ui_root.h"

class WorldBossScene;

class WorldBossUILayer : public UILayer {
public:
    enum PopupType : int { PopupSkill = 0, PopupResult = 1, PopupRankUp = 2 };
    using Callback = std::function<void()>;

    static constexpr int kPopupZ = 4;
    static constexpr int kWaitOverlayZ = 15;
    static constexpr int kHudEffectZ = 12;
    static constexpr int kRankUpDelay = 1;  // seconds after the result opens

    // A popup of the raid: its teardown takes it out of the layer's popups.
    class WorldbossPopupRoot : public UIPopupRoot {
    public:
        using UIPopupRoot::Init;
        void Init(WorldBossUILayer* layer, PopupType kind, const std::string& layout);
        void Clear() override;

        WorldBossUILayer* raidLayer = nullptr;
        PopupType kind = PopupResult;
    };

    // The HUD.
    class WorldbossUI : public UIRoot {
    public:
        static constexpr int kReadyGoEffect = 1011;
        static constexpr float kWarningSeconds = 10.0f;
        static constexpr int kWarningRed = 255;

        using UIRoot::Init;
        void Init(WorldBossUILayer* layer);
        void Update() override;
        // The start effect; at its end the touch block goes and the handler
        // runs.
        void ReadyGoEffect(Callback handler);
        void CreateSheild();
        void CloseSheild();
        // Index above 0: that effect replaces what "Pos_Shield" holds (the
        // handler at its end); 0 empties it.
        void PlayShieldEffect(int index, Callback handler);
        void setTouchBlock(bool on, Callback handler);
        // The last ten seconds: the clock turns red and "Warning" plays.
        void TimeAttack();
        void Combo();

        WorldBossUILayer* raidLayer = nullptr;
        eng::Widget* touchBlock = nullptr;            // "TouchBlock"
        eng::Widget* timePanel = nullptr;             // "Pnl_Time"
        eng::Widget* statsPanel = nullptr;            // "Pnl_Stats"
        eng::Widget* shieldPanel = nullptr;           // "Pnl_Shield"
        eng::Widget* warning = nullptr;               // "Warning"
        eng::Widget* skillGuide = nullptr;            // "Main_Skill"
        eng::Widget* bossPos = nullptr;               // "Pos_Boss"
        eng::Widget* shieldPos = nullptr;             // "Pos_Shield"
        eng::BitmapText* totalText = nullptr;         // "Txt_DmgValue"
        eng::BitmapText* comboLabel = nullptr;        // "Txt_Combo"
        eng::BitmapText* comboText = nullptr;         // "Txt_Combo_Value"
        eng::BitmapText* clockTexts[5] = {};          // minute, second, hundredths, two marks
        eng::BitmapText* touchDamageLabel = nullptr;  // "Txt_TouchDamage"
        eng::BitmapText* heroDamageLabel = nullptr;   // "Txt_HeroDamage"
        eng::BitmapText* touchDamageText = nullptr;   // "Txt_TouchDamage_Value"
        eng::BitmapText* heroDamageText = nullptr;    // "Txt_HeroDamage_Value"
        eng::BitmapText* shieldOnText = nullptr;      // "Txt_ShieldOn"
        eng::LoadingBar* shieldBar = nullptr;         // "ProgressBar"
        eng::BitmapText* shieldCountText = nullptr;   // "Txt_TouchCount"
        Number lastTouchDamage = Number(-1);
        Number lastHeroDamage = Number(-1);
        Number lastTotalDamage = Number(-1);
        int lastCombo = -1;
        int lastShieldTouches = -1;
        float lastFightTime = -1.0f;
        bool shieldShown = false;
        bool warningShown = false;
    };

    // The hero skill bar.
    class WorldbossSkill : public CommonSkill {
    public:
        enum ButtonType : int { ButtonSkill = 0, ButtonPopup = 1 };

        // One slot: redrawn whenever its hero's skill runs, ends or is used up.
        class WorldbossSkillIcon : public CommonSkill::SkillIcon {
        public:
            void Update(int unlocked, Resource::Character* hero, bool used) override;
            bool lastUsed = false;
            bool lastRunning = false;
        };

        using CommonSkill::Init;
        void Init(WorldBossUILayer* layer);
        void Update() override;
        void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int button, int index);

        WorldBossUILayer* raidLayer = nullptr;
        WorldbossSkillIcon icons[kSlotCount];
    };

    // The hero skill popup over the raid party; its exit button closes it.
    class WorldbossSkillPopup : public CommonPopupSkill {
    public:
        using CommonPopupSkill::Init;
        void Init(WorldBossUILayer* layer);
        void Clear() override;

        WorldBossUILayer* raidLayer = nullptr;
    };

    // The raid's result.
    class WorldbossResult : public WorldbossPopupRoot {
    public:
        enum ResultAniType : int { AniResult = 0, AniLoop = 1 };
        static constexpr int kOpenSound = 66;

        using WorldbossPopupRoot::Init;
        void Init(WorldBossUILayer* layer);
        void ActionEndCallBack(ResultAniType step);
        void ButtonCallback(eng::Widget* sender, eng::TouchEventType event);

        eng::Widget* touchPanel = nullptr;     // "Panel"
        eng::Button* lobbyButton = nullptr;    // "Btn_GotoLobby"
        eng::BitmapText* touchText = nullptr;  // "Txt_TouchDmgValue"
        eng::BitmapText* heroText = nullptr;   // "Txt_HeroDmgValue"
        eng::BitmapText* sumText = nullptr;    // "Txt_SumValue"
        eng::BitmapText* todayText = nullptr;  // "Txt_DmgValue"
    };

    // The ranking before and after this raid.
    class WorldbossRankUp : public WorldbossPopupRoot {
    public:
        static constexpr int kOpenSound = 65;

        using WorldbossPopupRoot::Init;
        void Init(WorldBossUILayer* layer);
        void ButtonCallback(eng::Widget* sender, eng::TouchEventType event);

        eng::BitmapText* prevRank = nullptr;         // "Txt_PrevRank"
        eng::BitmapText* prevRankPercent = nullptr;  // "Txt_PrevRankPercent"
        eng::BitmapText* nowRank = nullptr;          // "Txt_NowRank"
        eng::BitmapText* nowRankPercent = nullptr;   // "Txt_NowRankPercent"
        eng::Button* confirmButton = nullptr;        // "Btn_Confirm"
    };

    static WorldBossUILayer* create();
    bool init() override;
    ~WorldBossUILayer() override;

    // Remembers the scene and builds the HUD and the skill bar.
    void onEnter() override;
    void Update(float dt);

    // Start: refused with the toast "Already Server Wait" while one is
    // pending; else the overlay (of that style) and the callback. Finish: the
    // pending action's answer ends the wait and runs the callback; another
    // action's answer changes nothing.
    void ServerWait(bool start, int action, Callback callback, int style);
    void CreatePopUp(PopupType kind);
    void ClosePopup(UIPopupRoot* popup);
    void ClosePopupAll() {}
    void Pause() {}
    // Takes a torn-down popup out of `popups`.
    void ForgetPopup(UIPopupRoot* popup);

    WorldBossScene* getScene() const { return worldBossScene; }

    // ---- fields, in this order ----
    WorldBossScene* worldBossScene = nullptr;
    WorldbossUI* worldbossUI = nullptr;
    WorldbossSkill* worldbossSkill = nullptr;
    Loading* waitOverlay = nullptr;
    std::map<PopupType, UIPopupRoot*> popups;
    bool timeWarningShown = false;
    int waitAction = -1;
    Callback waitCallback;
};

// The animated boss figure of the raid lobby.
class WorldbossIcon : public eng::Armature {
public:
    static constexpr int kMechanicBoss = 1;
    static constexpr const char* kMechanicFile =
        "Animation/WorldBoss/WorldBoss_Mechanic.ExportJson";
    static constexpr const char* kDragonFile = "Animation/WorldBoss/WorldBoss_Dragon.ExportJson";

    // Autoreleased; never null (missing art gives an empty figure).
    static WorldbossIcon* create(int bossKind);
    bool init(int kind);

    int bossKind = 0;
};
