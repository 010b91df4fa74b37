#pragma once
// The world map: page 0 of the bottom menu. It opens on a mode select that
// leads to the campaign's stage panel (one area of ten stages with its star
// rewards) and to the raid panel, and shows gold, gems and stamina with the
// refill timer. The stage popup it opens is its own child, updated by it and
// forgotten on ClosePopupWorld.
//
// Parts read the player state every frame and write a text only when its
// value changed (caches start at -1); stage buttons redraw only when their
// area changes or the panel is shown again.
//
// Main thread only.
#include <memory>
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hud_money_touch.h"
#include "battle_ui/main_menu.h"

class BattleUILayer::MenuWorldMap : public BattleUILayer::MenuRoot {
public:
    enum MenuType : int { Stage = 0, BossRaid = 1, ModeSelect = 3 };
    enum ButtonType : int { Exit = 0, Mode = 1, Help = 2, FillStamina = 3, BuyGem = 4 };
    // The stamina cap the page shows (fixed).
    static constexpr int kStaminaCap = 100;
    // Without a rebirth the raid opens at this stage level.
    static constexpr int kRaidUnlockStage = 199;
    static constexpr int kHelpWorldMap = 0;
    static constexpr int kSoundButton = 2;

    class StagePanel;
    class BossRaidPanel;  // raid_lobby.h

    using MenuRoot::Init;
    void Init(UILayer* layer, UIRoot* menu, bool animated) override;
    // Another value than 0, 1 or 3 is stored as 3 and changes nothing shown.
    void ChangeMenuState(int state);
    // Opens the stage popup under the page's child "Popup_World"; `party`
    // may be null.
    void CreatePopupWorld(int area, int stage, Party* party);
    void ClosePopupWorld();
    void SetUpdatAble(bool on) { updatable = on; }
    // Read and cleared by the raid panel.
    bool TakeUpdatable();
    void Update() override;
    void Clear() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type, int arg);

    int getMenuState() const { return menuState; }
    PopupWorld* getPopupWorld() const { return popupWorld; }

    // ---- fields, after the base ----
    BattleUILayer* owner = nullptr;
    eng::Widget* body = nullptr;
    StagePanel* stagePanel = nullptr;
    BossRaidPanel* raidPanel = nullptr;
    PopupWorld* popupWorld = nullptr;
    std::vector<PopupWorld*> closingPopups;  // fading out; cleared with the page
    MoneyBar goldBar;                        // "Txt_Gold", "ProgressBar_Gold_Gauge"
    eng::BitmapText* staminaText = nullptr;  // "Txt_Stamina_Value"
    eng::BitmapText* gemText = nullptr;      // "Txt_Gem_Value"
    eng::Widget* modePanel = nullptr;        // "Panel_Mode"
    eng::Widget* refillPanel = nullptr;      // "Pnl_Stamina_Recovery"
    eng::BitmapText* refillText = nullptr;   // "Txt_Stamina_Recovery"
    eng::Widget* fieldLock = nullptr;        // "Btn_BattleField_Locked"
    eng::Widget* raidLock = nullptr;         // "Btn_BossRaid_Locked"
    eng::Widget* eventMark = nullptr;        // "Clear_Chance_Up"
    eng::Widget* alarm = nullptr;            // "Panel_Mode" > "Img_Alarm"
    eng::Widget* buyGem = nullptr;           // "Btn_Purc_Gem"
    int lastStamina = -1;
    int lastGems = -1;
    bool refilling = true;
    bool eventShown = false;
    int menuState = ModeSelect;
    bool updatable = false;
};

// One area: title, ten stage buttons, star bar and rewards, area arrows.
class BattleUILayer::MenuWorldMap::StagePanel : public UIRoot {
public:
    enum ButtonType : int { Reward = 0, PrevArea = 1, NextArea = 2, StageSelect = 3, Back = 4 };
    static constexpr int kStageCount = 10;
    static constexpr int kRewardCount = 3;
    static constexpr int kStarsPerReward = 10;
    static constexpr int kStarsFull = 30;

    class StageButton;

    using UIRoot::Init;
    void Init(UILayer* layer, UIRoot* page) override;
    void Update() override;
    void setEnabled(bool on) override;
    void Clear() override;
    // Redraws the shown area.
    void ChangeArea();
    // Moves to the area, kept within 1 and the last page.
    void ChangeArea(int area);
    int MaxArea() const;
    int CurentArea() const;
    // The last page: MaxArea, or one coming-soon page past the last area.
    int LastPage() const;
    void EnableMoveButton();
    // The reward just taken (index: the last taken count shown).
    void CreateRewardPopup();
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type, int arg);

    int getArea() const { return area; }

    // ---- fields, after the base ----
    MenuWorldMap* page = nullptr;
    eng::BitmapText* title = nullptr;       // "Txt_AreaValue"
    eng::Button* prevButton = nullptr;      // "Btn_Prev_Area"
    eng::Button* nextButton = nullptr;      // "Btn_Next_Area"
    eng::Button* rewardButton = nullptr;    // "Btn_Reward"
    eng::BitmapText* rewardText = nullptr;  // "Txt_Star_Number"
    eng::LoadingBar* starBar = nullptr;     // "ProgressBar"
    eng::Widget* comingSoon = nullptr;      // "Img_ComingSoonCover"
    StageButton* stages[kStageCount] = {};
    eng::Widget* tooltips[kRewardCount] = {};           // "ToolTip_Star%d"
    eng::BitmapText* tooltipNames[kRewardCount] = {};   // "Txt_RewardName"
    eng::BitmapText* tooltipCounts[kRewardCount] = {};  // "Txt_RewardSortEA"
    eng::Widget* tooltipImages[kRewardCount] = {};      // "Pos_RewardImg"
    eng::Widget* completeMarks[kRewardCount] = {};      // "Star_%d" > "Reward_Complete"
    int area = 1;
    int starTotal = 0;
    int shownTaken = -1;
};

// One stage of the panel: lock state, reward image, stars, next marker.
class BattleUILayer::MenuWorldMap::StagePanel::StageButton : public UIRoot {
public:
    static constexpr int kNextMarker = 9;

    using UIRoot::Init;
    void Init(UILayer* layer, UIRoot* panel, eng::Widget* button, int stage);
    void Update(int area);
    void SetRewardIcon(int area, int stage);
    bool isOpen() const { return open; }

    // ---- fields, after the base ----
    int stage = 1;
    int shownArea = -1;
    bool open = false;
    eng::Widget* lockPanel = nullptr;       // "Lock"
    eng::Widget* unlockPanel = nullptr;     // "Unlock"
    eng::Widget* lockImage = nullptr;       // "Lock" > "Pos_Img"
    eng::Widget* unlockImage = nullptr;     // "Unlock" > "Pos_Img"
    eng::Widget* marker = nullptr;          // "NowIndicateAniPos"
    eng::BitmapText* nameText = nullptr;    // "Txt_StageName"
    eng::CheckBox* stars[3] = {};           // "Unlock" > "Star%d"
    eng::Widget* innerLock = nullptr;       // "Lock" > "Lock"
    eng::BitmapText* unlockText = nullptr;  // "Lock" > "Lock" > "Txt_UnlockLevel"
};
