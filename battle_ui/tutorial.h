#pragma once
// The scripted first-play tutorial: an overlay on the battle screen that walks
// a new player through the first minutes of play from a per-language script
// ("data/data_tutorial_<language>.json"), and ends the tutorial on the server.
//
// - The script is a list of steps. A wait step (type 1) lets the player play
//   freely until a game condition holds; an action step (type 2) plays its
//   events in turn, each showing some of twelve fixed touch panels with
//   pointer effects on their indicators over a blocker, and completing by a
//   touch on a shown panel or when a game counter has moved far enough. A
//   progress step (type 4) reports 100 to the server and goes on; the final
//   step (type 3) reports it and ends the tutorial.
// - Touching a panel presses the real HUD button under it: the button's own
//   handler runs with that button as the sender, so a dim button stays inert
//   and the event does not advance. A press that cannot happen (no popup, no
//   row, a dim target) does nothing and the tutorial waits.
// - Frame order: a step's start and its first check run in the same frame;
//   an advance is seen on the next frame. An event's start may run twice in
//   its first frame and gives the same result.
// - A script that cannot be played (missing, no "tutorial" array, no steps,
//   a step of no known type, a wait or action step without events, or one
//   whose step index runs past its end, as it does when its last step is not
//   a final step) ends the tutorial on this device only: the bottom menu and
//   the hero panel are switched on, a log line says why, nothing is sent and
//   the server keeps its progress.
// - "Hero 1" is the hero in battle slot 1, the one the placed-hero panel's
//   first mastery row shows.
//
// The layer creates the overlay while the tutorial is unfinished, adds it at
// z 11 and updates it every frame; the final step's Update frees it (through
// the layer's TutorialEnd), so nothing of it is touched after that call.
//
// Main thread only.
#include <string>
#include <vector>

#include "battle_ui/battle_ui_layer.h"

class BattleUILayer::TutorialRoot : public UIRoot {
public:
    // The touch panels, by number.
    enum TouchPanel : int {
        Monster = 0,
        TouchLevelUp = 1,
        MoveStage = 2,
        GoldBoxExpand = 3,
        GoldBoxExpandPopupExpand = 4,
        GoldBoxExpandPopupExit = 5,
        BossExplain = 6,
        BossLoseExplain = 7,
        HeroArrange = 8,
        HeroArrangeConfirm = 9,
        TrainLevelUp = 10,
        Menu = 11,
    };
    static constexpr int kPanelCount = 12;

    // Step types.
    enum StepType : int { Wait = 1, Action = 2, Final = 3, Progress = 4 };

    // Local values of the account's tutorial progress while it runs.
    static constexpr int kProgressBossTimerHeld = 2;
    static constexpr int kProgressBossFight = 3;
    static constexpr int kProgressBossLost = 4;
    static constexpr int kProgressBossLostSeen = 5;
    static constexpr int kProgressHeroPanel = 6;

    // The stage HUD's button that shows the next stage.
    static constexpr int kNextStageButton = 8;
    // The tap panel stays untouchable this long after a press.
    static constexpr float kTapGuardSeconds = 0.2f;
    // Panel 3 presses the storage button this long after the touch.
    static constexpr float kStoragePressDelay = 0.1f;
    // The hero panel slides in from "Tutorial_Hero_Pos" in this time.
    static constexpr float kHeroSlideSeconds = 0.5f;

    // One event of a step. A wait step keeps only its first event's kind and
    // value.
    struct EventOrderData {
        std::vector<std::string> InterData;  // panels to show
        std::vector<std::string> Pos;        // indicators that get a pointer effect
        std::vector<int> Ani;                // the effect of the indicator at the same place
        int ETCType = 0;
        int ETCData = 0;
        bool TextBoxAni = false;  // play the layout animation of the first panel
    };

    // One step of the script; owns its events.
    struct TutorialDialog {
        TutorialDialog() = default;
        TutorialDialog(const TutorialDialog&) = delete;
        TutorialDialog& operator=(const TutorialDialog&) = delete;
        ~TutorialDialog();

        int TutoProc = 0;  // types 3 and 4 only; nothing reads it
        int index = 0;     // position in the script
        int type = 0;
        std::vector<EventOrderData*> Event;
    };

    TutorialRoot() = default;
    ~TutorialRoot() override;

    using UIRoot::Init;
    // The layout, the script, the panels (all hidden) and their texts; the
    // bottom menu is switched off.
    void Init(UILayer* layer) override;
    // Reads the script; false, with the reason, when it cannot be played.
    bool InitJsonData();
    // Parses a script's text into `steps`; false, with the reason, when it
    // cannot be played (the steps read so far stay).
    bool ParseScript(const std::string& text, std::string* why);
    // InitPhase, then UpdateAction.
    void Update() override;

    void InitPhase();
    void UpdateAction();
    void InitETCW();
    void UpdateETCW();
    void InitETCA();
    void UpdateETCA();
    void InitActionPanel();

    void AllTouchPanel(bool on);
    void OnTouchPanel_Multi(int panel, bool on);
    void TouchBlockPanel(bool on);
    // The first panel of that name, else the first indicator, else null.
    eng::Widget* FindWidgetFromName(const std::string& name) const;
    // The number of that panel or indicator, or -1.
    int FindIndexFromWidget(const std::string& name) const;
    // The pointer effects of the event before `event` go.
    void DeleteEffectByWidget(int event);
    // The panels' touch handler (tutorial_panels.cpp).
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int panel);

    // ---- what the panels press and read (tutorial_panels.cpp) ----
    // Hero 1's first mastery, or null (no hero in slot 1, or no masteries).
    static Resource::Mastery* FirstMasteryOfHero1();
    // The hero panel slides in and shows slot 1's tab (action kind 8).
    void ShowHeroPanel();
    // The hero panel's individual view selects tab 0 (wait kind 7).
    void SelectFirstHeroTab();

    // The current step, or null past the end.
    TutorialDialog* CurrentStep() const;
    EventOrderData* CurrentEvent() const;
    bool isBroken() const { return broken; }

    // ---- fields, in this order ----
    eng::Widget* indicators[kPanelCount] = {};
    eng::Widget* panels[kPanelCount] = {};
    eng::Widget* blockPanel = nullptr;  // "Untouchable"
    std::vector<TutorialDialog*> steps;
    int stepCount = 0;
    int shownStep = -1;
    int currentStep = 0;
    int eventCount = -1;
    int shownEvent = -1;
    int currentEvent = -1;
    int target = -1;
    int counted = -1;
    int baseline = -1;

private:
    BattleUILayer* Battle() const;
    // Ends the tutorial on this device only (see the file comment); frees
    // this overlay, so the caller touches nothing after.
    void EndLocally(const std::string& why);
    // Whether the panel's press can happen, and it, for panels with a real
    // button (tutorial_panels.cpp).
    bool PressTap();
    bool PressNextStage();
    bool PressStorage();
    bool PressStorageUpgrade();
    bool PressStorageExit();
    bool PressPlaceHero();
    bool PressConfirmPlacement();
    bool PressMasteryUpgrade();

    bool broken = false;
    std::string brokenReason;
};
