#pragma once
// The world-stage popup of the world map: an information tab (story, goals,
// monsters with their HP, fixed gold, the clear reward, the ticket) and a
// hero tab that picks the party and starts the stage. It belongs to the
// world-map page, which updates and closes it.
//
// Main thread only.
#include "battle_ui/battle_ui_layer.h"
#include "ui/common_widgets.h"

class BattleUILayer::PopupWorld : public UIPopupRoot {
public:
    enum State : int { Info = 0, Hero = 1 };
    static constexpr int kSoundButton = 2;

    class InfoPanel;
    class HeroPanel;

    using UIPopupRoot::Init;
    // Under the page; `party` may be null.
    void Init(UILayer* layer, UIRoot* page, int area, int stage, Party* party);
    void ChangeState(int state);
    // The shown tab's update.
    void Update() override;
    void Clear() override;

    int getTab() const { return tab; }

    // ---- fields, after the base ----
    int area = 0;
    int stage = 0;
    int tab = Info;  // the state: the tab shown
    InfoPanel* infoPanel = nullptr;
    HeroPanel* heroPanel = nullptr;
};

// The information tab and the ticket.
class BattleUILayer::PopupWorld::InfoPanel : public UIRoot {
public:
    enum ButtonType : int { Ticket = 0, GotoHero = 1 };
    static constexpr float kMonsterScale = 0.8f;
    static constexpr float kBossBadgeX = 46.0f;
    static constexpr float kBossBadgeY = 15.0f;
    static constexpr int kFullGrade = 3;

    using UIRoot::Init;
    void Init(UILayer* layer, UIRoot* popup, const Share::WorldStage* stage);
    void Update() override;
    void setEnabled(bool on) override;
    void ChangeEvent();
    void CalTicketData();
    void TicketAction(Number gold, int rewardFlag);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    void TouchEnabledCallback(eng::Widget* sender, eng::TouchEventType event, eng::Widget* tooltip,
                              const std::string& name, Number hp);

    // ---- fields, after the base ----
    PopupWorld* popup = nullptr;
    const Share::WorldStage* stage = nullptr;
    eng::Button* ticketButton = nullptr;    // "Btn_Direct_Battle"
    eng::Button* heroButton = nullptr;      // "Btn_GotoStage"
    eng::BitmapText* ticketText = nullptr;  // "Txt_Owned_Ticket_Value"
    eng::Widget* monsterTooltip = nullptr;  // "Pnl_ToolTip_Monster"
    eng::Widget* goldTooltip = nullptr;     // "Pnl_ToolTip_Gold"
    eng::Widget* rewardTooltip = nullptr;   // "Pnl_ToolTip_Reward"
    eng::Widget* eventPanel = nullptr;      // "Panel_Event"
    eng::Widget* normalPanel = nullptr;     // "Panel_Normal"
    int shownTickets = -1;
    bool shownEvent = false;
};

// The hero tab: party selection and start.
class BattleUILayer::PopupWorld::HeroPanel : public CommonHeroSelect {
public:
    enum ButtonType : int { Start = 0, Back = 1 };
    static constexpr int kSoundStart = 22;

    using CommonHeroSelect::Init;
    void Init(UILayer* layer, UIRoot* popup, const Share::WorldStage* stage, Party* party);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);

    // ---- fields, after the base ----
    PopupWorld* popup = nullptr;
    const Share::WorldStage* stage = nullptr;
};

// The battle-slot hero reward notice: the stage level opened a slot and its
// hero has been sent to the mailbox. Kept by no field: it goes with its
// widget.
class BattleUILayer::PopupHeroReward : public BattlePopupRoot {
public:
    static constexpr int kSoundOpen = 15;
    static constexpr int kSoundButton = 2;

    using BattlePopupRoot::Init;
    void Init(UILayer* layer) override;
    // Button 0: the mailbox page, then the notice closes.
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);

    eng::Button* goPost = nullptr;  // "Btn_GoPost"
};

// The result of a ticket clear: gold and the clear reward, computed before
// the request leaves. The back key closes it only once its first win
// animation has ended; its own button at any time.
class BattleUILayer::PopupAutoTicket : public UIPopupRoot {
public:
    enum AniType : int { Start = 0, WinEnd = 1, Stars = 2 };
    static constexpr int kSoundOpen = 54;
    static constexpr int kSoundButton = 2;
    static constexpr int kDropHero = 1;
    static constexpr int kDropWeapon = 2;

    using UIPopupRoot::Init;
    void Init(UILayer* layer, const Share::WorldStage* stage, Number gold, int rewardFlag);
    void InitUISetting(const Share::WorldStage* stage, Number gold, int rewardFlag);
    void ActionEndCallback(int ani);
    // Button 0: closes (fade), clears flag 10.
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);
    bool isBackKeyReady() const { return finished; }
    // Tells the layer, then the popup teardown.
    void Clear() override;

    // ---- fields, after the base ----
    eng::Widget* coinPanel = nullptr;         // "Panel_Change_ManaCoin"
    eng::Widget* rewardPanel = nullptr;       // "Pnl_Reward"
    eng::BitmapText* rewardName = nullptr;    // "Txt_RewardName"
    eng::BitmapText* rewardSort = nullptr;    // "Txt_RewardSort"
    eng::Widget* rewardImage = nullptr;       // "Img_Pos"
    eng::Widget* goldLock = nullptr;          // "Pnl_AfterRebirthGetGoldLock"
    eng::BitmapText* goldLockText = nullptr;  // "Txt_GoldLockExp1"
    eng::Button* exitButton = nullptr;        // "Btn_Exit"
    eng::BitmapText* noReward = nullptr;      // "Txt_NoReward"
    eng::BitmapText* goldText = nullptr;      // "Txt_GetGold_Value"
    bool finished = false;
};
