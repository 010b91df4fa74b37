#pragma once
// The quest page: page 4 of the bottom menu with three tabs (daily quests,
// achievements, raid quests), and the popup that takes a daily quest's
// reward.
//
// The quest rules (progress, completion, alarms, rewards, bonuses) are the
// player state's; the page shows them and sends the reward request. Rows and
// cells are made once at Init, read their records every frame and write a
// text only when its value changed (caches start at -1).
//
// Main thread only.
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "ui/common_widgets.h"

class BattleUILayer::MenuQuest : public BattleUILayer::MenuRoot {
public:
    enum Type : int { Daily = 0, Achieve = 1, Worldboss = 2 };
    enum ButtonType : int {
        Close = 0,
        SelectAchieveCell = 1,
        SelectRaidCell = 2,
        Help = 4,
        PlatformAchievements = 5,
        Shop = 6,
    };
    static constexpr int kCellsPerRow = 4;
    static constexpr int kHelpQuest = 4;
    static constexpr int kRaidCellsPerFigure = 3;

    class MenuQuestDailyList;
    class MenuQuestAchieveList;
    class MenuQuestWorldbossList;

    using MenuRoot::Init;
    void Init(UILayer* layer, UIRoot* menu, bool animated) override;
    void ChangeType(int type);
    void GroupCallback(int type);
    void CreateList();
    void ClearList();
    void Clear() override;
    void Update() override;
    void SelectAchieve(int cell);
    void SelectAchieveWB(int cell);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type, int arg);

    int getType() const { return type; }

    // ---- fields, after the base ----
    BattleUILayer* owner = nullptr;
    int type = Daily;
    eng::Widget* body = nullptr;
    eng::Widget* pages[3] = {};                  // "DailyQ", "Achievement", "RaidQuest"
    CheckBoxGroup tabGroup;                      // "CheckBox_DailyQ" ... "CheckBox_RaidQuest"
    eng::BitmapText* countText = nullptr;        // "Txt_Quest_List_Value"
    eng::BitmapText* gemText = nullptr;          // "Txt_Gem_Value"
    eng::BitmapText* dailyBuff = nullptr;        // "Txt_RewardBuff_Money"
    eng::BitmapText* dpsBuff = nullptr;          // "Txt_RewardBuff_DPS_Value"
    eng::BitmapText* tapBuff = nullptr;          // "Txt_RewardBuff_Touch_Value"
    eng::Widget* achievePicture = nullptr;       // "Img_Pos"
    eng::BitmapText* achieveName = nullptr;      // "Txt_AchieveName"
    eng::BitmapText* achieveProgress = nullptr;  // "Txt_AchieveIng"
    eng::BitmapText* achieveContent = nullptr;   // "Txt_AchieveContent"
    eng::BitmapText* achieveReward = nullptr;    // "Txt_RewardValue"
    eng::Widget* achieveDone = nullptr;          // "Img_Complete"
    eng::Widget* achieveNotDone = nullptr;       // "Img_NoComplete"
    eng::BitmapText* raidBuff = nullptr;         // "Txt_BuffNameValue"
    eng::BitmapText* raidCellBuff = nullptr;     // "Txt_BuffNameValue_1"
    eng::Widget* raidDone = nullptr;             // "Img_RaidComplete"
    eng::Widget* raidNotDone = nullptr;          // "Img_RaidInComplete"
    eng::BitmapText* medalText = nullptr;        // "Txt_Medal_Value"
    eng::BitmapText* needMedal = nullptr;        // "Txt_NeedMedalValue"
    eng::BitmapText* raidName = nullptr;         // "Pnl_RaidQuestName" > "Txt_RaidQuestName"
    eng::Widget* figureHolder = nullptr;         // "Pnl_JimmyImage" > "Img_Pos_Jimmy"
    eng::Widget* alarms[3] = {};                 // "Img_Alarm_1" ... "Img_Alarm_3"
    std::vector<MenuQuestDailyList*> dailyRows;
    std::vector<MenuQuestAchieveList*> achieveCells;
    std::vector<MenuQuestWorldbossList*> raidCells;
    int selectedAchieve = -1;
    int selectedRaid = -1;
    eng::Node* figure = nullptr;  // the messenger of the raid tab

    // last shown
    int lastGems = -1;
    int lastCount = -1;
    Number lastMedal = Number(-1);
    bool lastAlarms[3] = {false, false, false};
};

// One daily quest row.
class BattleUILayer::MenuQuest::MenuQuestDailyList : public UIListRoot {
public:
    // The row layout "Menu_Quest_List_Daily".
    static eng::Widget* getWidget();
    using UIListRoot::Init;
    void Init(UILayer* layer, UIRoot* page, eng::Widget* row, Resource::Daily_Quest* quest);
    void Update() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);
    void setEnabled(bool enabled) override;

    // ---- fields, after the base ----
    BattleUILayer* owner = nullptr;
    Resource::Daily_Quest* quest = nullptr;
    eng::BitmapText* goal = nullptr;  // "Txt_Goal_Value"
    eng::Widget* alarm = nullptr;     // "Img_Alarm"
    eng::Widget* done = nullptr;      // "Done"
    eng::Widget* ing = nullptr;       // "Ing"
    eng::Button* reward = nullptr;    // "Ing" > "Btn_Done"
    int lastData = -1;
    bool lastRewarded = false;
    bool lastComplete = true;
    bool lastWaiting = true;
};

// One achievement cell; the cell widget is a part of the grid row.
class BattleUILayer::MenuQuest::MenuQuestAchieveList : public UIRoot {
public:
    using UIRoot::Init;
    void Init(UILayer* layer, UIRoot* page, eng::Widget* cell, const Share::Achievement* achieve);
    void Update() override;
    void Select(bool on);
    // The held record of this achievement, null when not held.
    virtual Resource::Achevement* Held() const;

    // ---- fields, after the base ----
    const Share::Achievement* achievement = nullptr;
    eng::Widget* glow = nullptr;      // "Glow"
    eng::Widget* alarm = nullptr;     // "Img_Alarm"
    eng::Widget* complete = nullptr;  // "Complete"
    bool lastHeld = false;
    bool heldRefresh = true;
};

// One raid-quest cell.
class BattleUILayer::MenuQuest::MenuQuestWorldbossList
    : public BattleUILayer::MenuQuest::MenuQuestAchieveList {
public:
    Resource::Achevement* Held() const override;
};

// The daily quest's reward: its confirm (and the back key) sends the reward
// request. A single popup of the layer with flag 9.
class BattleUILayer::PopupQuestReward : public BattleUILayer::BattlePopupRoot {
public:
    enum ButtonType : int { Confirm = 0 };
    static constexpr int kEventDaily = 13;

    using BattlePopupRoot::Init;
    virtual void Init(UILayer* layer, Resource::Daily_Quest* quest);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type, int questType);
    // The back key's press: the confirm button, whatever the layout holds.
    void PressConfirm();
    // Sends the reward, clears flag 9 and closes (once).
    void Accept(int questType);
    void Clear() override;

    // ---- fields, after the base ----
    BattleUILayer* owner = nullptr;
    eng::Button* confirm = nullptr;  // "Btn_Confirm"
    int questType = 0;
};
