#pragma once
// WorldUILayer: the interface of a world stage. Besides the HUD (clock,
// gold, combo, goals, tap and hero damage, monster gauge, hero skill buttons)
// it moves the scene's state machine from its frame update: the start and
// boss-warning effects, the result report and its server wait, and the win
// and lose results with their animations. It owns the pause popup, the hero
// skill popup, the results, the new-hero announcement and the wait overlay.
//
// Rules the parts share:
// - the layer keeps a reference to every part it makes and lets go of the
//   ones still held when it goes, so a part whose teardown never ran (the
//   scene switch stops every action, closing animations included) is freed
//   with the layer;
// - a popup kept in `popups` leaves it in its own teardown, whichever way it
//   closes;
// - nothing fights while the stage is paused or has ended.
//
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/number.h"
#include "core/resource_records.h"
#include "ui/common_popups.h"
#include "ui/common_widgets.h"
#include "ui/ui_root.h"

class WorldScene;
class AnimationObject;

class WorldUILayer : public UILayer {
public:
    enum PopupType : int { PopupTypeSkill = 0, PopupTypePause = 3 };

    // Z orders: popups on the layer, the announcement over them, the wait
    // overlay over everything of the layer; the warning on the scene.
    static constexpr int kPopupZOrder = 4;
    static constexpr int kHeroGetZOrder = 5;
    static constexpr int kResultZOrder = 6;
    static constexpr int kWaitZOrder = 15;
    static constexpr int kBossWarningZOrder = 53;

    static constexpr int kBossWarningEffect = 901;
    static constexpr int kSoundBossWarning = 41;
    static constexpr int kSoundPopupClosed = 14;
    static constexpr int kWaitStyle = Loading::DelayedSpinner;

    // The popup base of this layer: its teardown also takes it out of the
    // layer's `popups`.
    class WorldPopupRoot : public UIPopupRoot {
    public:
        using UIPopupRoot::Init;
        void Init(WorldUILayer* layer, const std::string& layout);
        void Clear() override;

        WorldUILayer* worldLayer = nullptr;
        int popupKind = -1;  // its key in `popups`, or -1 when not kept there
    };

    // The HUD: clock, gold, combo, goals, tap and hero damage, pause button
    // and the touch block (layout "Campaign").
    class WorldUI : public UIRoot {
    public:
        enum ButtonType : int { ButtonPause = 0 };
        static constexpr int kReadyEffect = 900;
        static constexpr int kReadyZOrder = 12;
        static constexpr float kWarningSeconds = 10.0f;
        // The combo looks expiring after two thirds of its 10 s.
        static constexpr float kComboExpiringSeconds = 6.6667f;
        enum ComboLook : int { ComboNone = 0, ComboRunning = 1, ComboExpiring = 2 };

        using UIRoot::Init;
        void Init(WorldUILayer* layer, WorldScene* scene);
        void Update() override;
        void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int button);
        // The start effect's end: play begins and the touch block goes.
        void EndReadyGoAction();
        void SetTouchBlock(bool on);
        // The clock texts of t seconds (never below 0).
        void ShowTime(float t);

        WorldScene* scene = nullptr;
        WorldUILayer* worldLayer = nullptr;
        eng::Widget* touchBlock = nullptr;            // "TouchBlock"
        eng::Button* stopButton = nullptr;            // "Btn_Stop"
        eng::BitmapText* comboValue = nullptr;        // "Txt_Combo_Value"
        eng::Widget* coinPanel = nullptr;             // "Pnl_Coin"
        eng::BitmapText* goldValue = nullptr;         // "Txt_Gold_Value"
        eng::Widget* timePanel = nullptr;             // "Pnl_Time"
        eng::BitmapText* minute = nullptr;            // "Txt_Minute"
        eng::BitmapText* second = nullptr;            // "Txt_Second"
        eng::BitmapText* milliSecond = nullptr;       // "Txt_MilliSecond"
        eng::Widget* goalPanels[3] = {};              // "Pnl_Stage_Goal_List_1" to "_3"
        eng::BitmapText* goalTexts[3] = {};           // their "Txt_Goal_Content"
        eng::Widget* statsPanel = nullptr;            // "Pnl_Stats"
        eng::BitmapText* touchDamageValue = nullptr;  // "Txt_TouchDamage_Value"
        eng::BitmapText* heroDamageValue = nullptr;   // "Txt_HeroDamage_Value"
        bool readyStarted = false;
        bool timeAttack = false;  // the last 10 s look is on
        Number lastMoney = Number(-1);
        int lastMinute = -1;
        int lastSecond = -1;
        int lastHundredth = -1;
        int lastCombo = 0;
        int comboLook = ComboNone;
        Number lastTapDamage = Number(-1);
        Number lastDps = Number(-1);
    };

    // The monster gauge: the common monster panel at "World_Monster_HP".
    class WorldMonster : public CommonMonster {
    public:
        static constexpr float kBossScale = 1.5f;

        using CommonMonster::Init;
        using CommonMonster::Update;
        void Init(WorldUILayer* layer, WorldScene* scene);
        void Update() override;

        WorldScene* scene = nullptr;
        int lastIndex = -2;
    };

    // The five hero skill buttons: one use per hero and stage.
    class WorldSkill : public CommonSkill {
    public:
        enum ButtonType : int { ButtonSkill = 0, ButtonPopup = 1 };
        static constexpr int kEndingEffect = 106;
        static constexpr float kEndingSeconds = 3.0f;

        // A slot redrawn whenever its hero's skill starts, ends or is used.
        class WorldSkillIcon : public CommonSkill::SkillIcon {
        public:
            void Update(int unlocked, Resource::Character* hero, bool used) override;

            bool lastRunning = false;
            bool lastUsed = false;
            bool endingShown = false;
        };

        using CommonSkill::Init;
        void Init(WorldUILayer* layer, WorldScene* scene);
        void Update() override;
        void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int button, int index);
        void Clear() override;
        ~WorldSkill() override;

        WorldScene* scene = nullptr;
        WorldUILayer* worldLayer = nullptr;
        WorldSkillIcon* icons[kSlotCount] = {};
    };

    // The hero skill popup over the scene's party; its teardown leaves
    // `popups` too.
    class PopupSkill : public CommonPopupSkill {
    public:
        using CommonPopupSkill::Init;
        void Init(WorldUILayer* layer, Party* party);
        using CommonPopupSkill::Update;
        void Update() override;
        void Clear() override;
        // A popup never torn down (the layer went first) lets go of its rows.
        ~PopupSkill() override;

        WorldUILayer* worldLayer = nullptr;
    };

    // The pause popup (layout "Campaign_Popup_Stop").
    class WorldPause : public WorldPopupRoot {
    public:
        enum ButtonType : int { ButtonResume = 0, ButtonGiveUp = 1 };

        using WorldPopupRoot::Init;
        void Init(WorldUILayer* layer);
        void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int button);
        // Back to the state before the pause, and the popup goes.
        void Resume();

        eng::Button* resumeButton = nullptr;  // "Btn_Resume"
        eng::Button* exitButton = nullptr;    // "Btn_Exit"
    };

    // The win result (layout "Campaign_Result_Win").
    class WorldWinResult : public WorldPopupRoot {
    public:
        enum WinAniType : int {
            WinStart = 0,
            WinLoop = 1,
            WinGoal1 = 2,
            WinGoal2 = 3,
            WinGoal3 = 4,
            WinStars = 5,
        };
        enum ButtonType : int { ButtonRetry = 0, ButtonStageSelect = 1 };
        static constexpr float kButtonsDelay = 3.0f;
        static constexpr float kGoalsDelay = 5.0f;
        static constexpr int kParticleEffect = 550;
        static constexpr int kSoundWin = 42;
        static constexpr int kSoundGoal = 43;
        static constexpr int kSoundStar = 44;

        using WorldPopupRoot::Init;
        void Init(WorldUILayer* layer, WorldScene* scene);
        void Update() override;
        void ActionEndCallBack(int step);
        void EffectOn();
        void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int button);
        // The stage-select button, as the back key presses it.
        void PressStageSelect();

        WorldScene* scene = nullptr;
        eng::Widget* buttonPanel = nullptr;    // "Panel"
        eng::Button* exitButton = nullptr;     // "Btn_Exit"
        eng::Button* retryButton = nullptr;    // "Btn_Retry"
        eng::BitmapText* goldValue = nullptr;  // "Txt_GetGold_Value"
        eng::BitmapText* noReward = nullptr;   // "Txt_NoReward"
        eng::CheckBox* stars[3] = {};          // "Star_1" to "_3"
        eng::Widget* particle = nullptr;       // "WinParticle"
        eng::Widget* manaCoinPanel = nullptr;  // "Panel_Change_ManaCoin"
        eng::Widget* rewardPanel = nullptr;    // "Pnl_Reward"
        Number lastMoney = Number(-1);
        bool started = false;
        bool closed = false;
    };

    // The lose result (layout "Campaign_Result_Lose").
    class WorldLoseResult : public WorldPopupRoot {
    public:
        enum LoseAniType : int { LoseStart = 0, LoseButtons = 1 };
        enum ButtonType : int { ButtonRetry = 0, ButtonStageSelect = 1 };
        static constexpr float kButtonsDelay = 5.0f;
        static constexpr int kSoundLose = 57;

        using WorldPopupRoot::Init;
        void Init(WorldUILayer* layer, WorldScene* scene);
        void Update() override;
        void ActionEndCallBack(int step);
        void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int button);
        void PressStageSelect();

        WorldScene* scene = nullptr;
        eng::Widget* buttons = nullptr;      // "Buttons"
        eng::Button* exitButton = nullptr;   // "Btn_Exit"
        eng::Button* retryButton = nullptr;  // "Btn_Retry"
        bool started = false;
        bool buttonsOn = false;
        bool closed = false;
    };

    static WorldUILayer* create();
    ~WorldUILayer() override;

    bool init() override;
    // Stores the scene (the parent) and makes the HUD parts.
    void onEnter() override;

    // The first thing of the scene's frame update.
    void Update(float dt);

    // The server wait: one pending action; a second start is refused with
    // the toast "Already Server Wait". Finishing the pending action runs its
    // callback; finishing another action does nothing.
    void ServerWait(bool start, int action, std::function<void()> callback, int style);
    void Pause();
    // The back key: one action per press.
    void ClosePopupAll();
    UIPopupRoot* CreatePopUp(PopupType kind);
    // Closes the popup (Fade); it leaves `popups` at once.
    void ClosePopup(UIPopupRoot* popup);
    // The state a resume returns to.
    void SaveSceneState(int state) { savedState = state; }
    void ShowMonsterGetEvent(Resource::Character* hero);
    void EndBossWarningAction();
    void EndServerWaitAction();

    WorldScene* getScene() const { return worldScene; }
    bool IsWaiting() const { return waitAction > 0; }
    // Forgets a popup kept under its kind (only that very popup).
    void ForgetPopup(UIPopupRoot* popup);

    // ---- fields, in this order ----
    WorldScene* worldScene = nullptr;
    WorldUI* worldUI = nullptr;
    WorldMonster* worldMonsterHud = nullptr;
    WorldSkill* worldSkill = nullptr;
    WorldPopupRoot* resultPopup = nullptr;
    std::map<PopupType, UIPopupRoot*> popups;
    bool bossWarningShown = false;
    bool resultSent = false;
    bool rewardHeroOwned = false;
    bool bossPhaseStarted = true;
    bool resultReady = false;
    bool winShown = false;
    bool loseShown = false;
    bool pauseOpen = false;
    int savedState = 0;
    Loading* waitOverlay = nullptr;
    EventGet* heroGetEvent = nullptr;
    int waitAction = -1;
    std::function<void()> waitCallback;

private:
    // Keeps a reference to the part until the layer goes.
    void Hold(UIRoot* part);
    void UpdatePopups();
    void SendResult();
    void ShowResult();
    void RemoveWaitOverlay();

    std::vector<UIRoot*> held_;  // retained
    // Expires with the layer: effect end handlers on the scene check it.
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};
