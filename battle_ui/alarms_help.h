#pragma once
// Three small pieces of the battle screen:
//
// - AlarmCheck: watches a few of the account's counters once a frame and
//   turns their changes into alarm banners (daily quest done, achievement,
//   power stones, a world stage unlocked) and the stage-clear hero reward
//   notice. Stones the player just bought or took from the mailbox are taken
//   in first (SetPowerStone) and raise nothing.
// - PopupWait: the offline earnings; its panel shows 0.6 s after its effect
//   starts, and OK shrinks it and clears popup flag 6.
// - PopupHelp: one help text by kind; its back button fades it out and
//   clears popup flag 14. The raid help popup derives from it.
//
// Main thread only.
#include "battle_ui/battle_ui_layer.h"
#include "core/number.h"
#include "engine/widgets.h"
#include "ui/ui_root.h"

class BattleUILayer::AlarmCheck {
public:
    // The banner kinds it raises.
    static constexpr int kAlarmDailyQuest = 5;
    static constexpr int kAlarmAchievement = 6;
    static constexpr int kAlarmWorldStage = 7;
    static constexpr int kAlarmPowerStone = 8;

    void Init(BattleUILayer* layer);
    void Update();
    // The current stones become the kept value: just obtained, no banner.
    void SetPowerStone();

    BattleUILayer* layer = nullptr;
    int dailyCompleteCount = 0;
    int achievementCount = 0;
    int wbAchievementCount = 0;
    int stone = 0;
    int stageLv = 0;
    int battleSlotNum = 0;
};

class BattleUILayer::PopupWait : public UIPopupRoot {
public:
    static constexpr int kEffect = 987;
    static constexpr float kPanelDelay = 0.6f;
    static constexpr int kFlag = 6;

    using UIPopupRoot::Init;
    virtual void Init(UILayer* layer, Number kills, Number gold);
    // The panel shows and bounces in.
    void AfterEffect();
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event);
    // Tells the layer, which drops its field, then the popup teardown.
    void Clear() override;

    BattleUILayer* owner = nullptr;
    eng::Button* okButton = nullptr;  // "Btn_Ok" in "Panel_Ok_Only"
};

class BattleUILayer::PopupHelp : public UIPopupRoot {
public:
    enum HelpType : int {
        WorldMap = 0,
        Mine = 1,
        HeroDetail = 2,
        WeaponPage = 3,
        Quest = 4,
        Shop = 5,
        WakeUp = 6,
        Rebirth = 7,
        Artifact = 8,
        RaidMain = 9,
        RaidParty = 10,
        RaidPartyStats = 11,
    };
    enum ButtonType : int { Back = 2 };
    static constexpr int kFlag = 14;

    using UIPopupRoot::Init;
    virtual void Init(UILayer* layer, HelpType type);
    virtual void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType button);
    // Tells the layer, which drops its field, then the popup teardown.
    void Clear() override;

    BattleUILayer* owner = nullptr;
    eng::Button* backButton = nullptr;  // "Btn_Back"
};
