#pragma once
// The mine: page 1 of the bottom menu, one row per design mine, and the
// popup that chooses a mine's crew.
//
// A mine is bought once for gold; its crew (up to five heroes) then wears
// down a rock whose HP grows with the mine's level, and each rock cleared
// raises the level and the stock of rewards (gems or coins, by mine) by one.
// The page catches up on the work done since the server last stored each
// mine when its data arrives, then shows the work live while it is open.
//
// A row's HP is counted from a save point: current HP = base HP - crew DPS x
// the seconds counted since, floored at 0. Save points: the row's set-up, a
// fresh opening, a level clear (base := full HP), a crew change and a crew
// DPS change. The server is told each cleared level (36) and each crew or
// DPS change (39) without waiting.
//
// Main thread only.
#include <string>
#include <vector>

#include "app/server_action.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hud_money_touch.h"
#include "battle_ui/main_menu.h"
#include "engine/armature.h"
#include "ui/common_widgets.h"

// What a crew dug while the page was shut: the levels it cleared and the HP
// of the rock it works on now. A negative HP means the rock was cleared and
// the next one had not appeared yet.
struct MineDigging {
    int levels = 0;
    Number hp;
};

// The full HP of a design mine's rock at that level (the mine discount of
// the battle stats applied).
Number MineFullHP(const Share::Mine& design, int level, float minePriceRate);

// Walks the levels a crew of `dps` clears in `elapsed` seconds from a rock of
// `hp` at level `lv`, each rock taking HP / DPS seconds and the next one
// `interval` seconds to appear. The walk stops at the first later level whose
// time is 0 or less (no time passes there), and a negative elapsed time
// counts as 0.
MineDigging CatchUpMine(const Share::Mine& design, int lv, Number hp, Number dps, float elapsed,
                        float interval, float minePriceRate);

class BattleUILayer::MenuMine : public BattleUILayer::MenuRoot {
public:
    enum ButtonType : int { Close = 0, Help = 1, GemShop = 2 };
    static constexpr int kHelpMine = 1;
    static constexpr int kSoundOpen = 36;

    class MineList;

    using MenuRoot::Init;
    // Layout "Menu_Mine"; no rows until the mine data arrives.
    void Init(UILayer* layer, UIRoot* menu, bool animated) override;
    // The coins, gems and gold, then every row.
    void Update() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    // The answer to the mine read: the catch-up, then the rows.
    void DataCallback();
    // Sends what every open, crewed mine dug since the server stored it, and
    // raises their levels.
    void CatchUp();
    // One row per mine record that has its design, in mine-number order.
    void InitMineList();
    void ClearMineList();
    void Clear() override;
    // The row of that mine, or null.
    MineList* FindRow(int mine) const;

    // ---- fields, after the base ----
    BattleUILayer* owner = nullptr;
    eng::Widget* body = nullptr;
    eng::ListView* listView = nullptr;    // "ListView"
    eng::BitmapText* coinText = nullptr;  // "Txt_ManaCoin_Value"
    eng::BitmapText* gemText = nullptr;   // "Txt_Gem_Value"
    MoneyBar goldBar;                     // "Txt_Gold", "ProgressBar_Gold_Gauge"
    std::vector<MineList*> rows;
    int lastGems = -1;
    int lastCoins = -1;
};

// One mine: locked with its open button until bought; then its rock, crew,
// DPS and rewards, and the armature that shows how far the rock is worn.
class BattleUILayer::MenuMine::MineList : public UIListRoot {
public:
    enum ButtonType : int { Open = 0, OpenConfirm = 1, Collect = 2, Crew = 3, Seat = 4 };
    enum MineState : int { Counting = 0, Paused = 1 };
    enum MineAniState : int {
        Start1 = 0,
        Idle1 = 1,
        Start2 = 2,
        Idle2 = 3,
        Start3 = 4,
        Idle3 = 5,
        Get = 6,
        IdleNone = 7,
        NoAnimation = 8,
    };
    static constexpr int kSeatCount = 5;
    static constexpr const char* kArmatureFile = "UI/Animation/Mine_Effect.ExportJson";
    // The design mine `type` that pays gems (any other pays coins).
    static constexpr int kGemMine = 0;
    static constexpr int kEffectGem = 983;
    static constexpr int kEffectCoin = 982;
    static constexpr int kSoundCollect = 28;
    static constexpr int kEventMineOpen = 4;

    // The armature movement of an animation state ("" for none).
    static const char* MovementName(int state);

    // The row layout "Menu_Mine_List".
    static eng::Widget* getWidget();
    using UIListRoot::Init;
    void Init(UILayer* layer, UIRoot* page, eng::Widget* row, Resource::Mine* mine);
    // Locked: the open button's affordability. Open: the digging, the HP,
    // the crew DPS (told to the server when it changed), the rewards and the
    // seats.
    void Update() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type, int seat);
    // The mine was opened: a full rock appears.
    void OpenCallback();
    void MineAnimationCallback(eng::Armature* armature, eng::MovementEventType event,
                               const std::string& movement);
    void Clear() override;

    // ---- HP ----
    void SetFullHP();
    void SetHP();
    Number GetHP() const;
    void SaveHP();
    void SaveHP(Number hp);
    // The armature's stage from how far the base HP is worn.
    void UpdateMineHP();
    void CalDPS();
    void ChangeMineState(MineState state);
    void ChangeMineAniState(MineAniState state);

    int getMineIndex() const { return mine != nullptr ? mine->share_mine_index : 0; }
    int getMineAniState() const { return mineAniState; }
    int getMineState() const { return mineState; }
    Number getBaseHP() const { return baseHP; }
    Number getFullHP() const { return fullHP; }
    const std::string& getName() const { return name; }

    // ---- fields, after the base ----
    BattleUILayer* owner = nullptr;
    MenuMine* page = nullptr;
    eng::Widget* locked = nullptr;             // "Pnl_Locked"
    UpgradeButton openButton;                  // "Btn_MineOpen"
    eng::BitmapText* damageText = nullptr;     // "Txt_Hero_Damage_Value"
    eng::BitmapText* rewardText = nullptr;     // "Txt_Mined_Gem_Value"
    eng::BitmapText* hpText = nullptr;         // "Txt_Gem_Hp"
    eng::LoadingBar* hpBar = nullptr;          // "ProgressBar"
    eng::Button* collectButton = nullptr;      // "Btn_Get_Gem"
    eng::Widget* effectPos = nullptr;          // "Effect_Pos" of the collect button
    eng::BitmapText* collectText = nullptr;    // "Txt_Get"
    eng::Button* crewButton = nullptr;         // "Btn_Placement"
    eng::Widget* seatImages[kSeatCount] = {};  // "Img_Pos" of "CharSlot_1" to "_5"
    eng::Armature* armature = nullptr;         // under "Pos_Ani"
    Number lastDps = Number(-1);
    Number fullHP = Number(0);
    Number baseHP;
    float seconds = 0.0f;
    int mineState = Counting;
    int mineAniState = NoAnimation;
    Resource::Mine* mine = nullptr;
    bool lastOpen = false;
    int lastReward = -1;
    int lastSeats[kSeatCount] = {-1, -1, -1, -1, -1};
    Number crewDps;
    std::string name;
    std::string lastHpText;
    int lastPercent = -1;
};

// The crew of one mine chosen from the reserve heroes (single popup, flag
// 11, z 6). The row it was opened from is found again by the mine's number,
// so a page shut meanwhile leaves nothing dangling.
class BattleUILayer::PopupMinePlace : public UIPopupRoot {
public:
    enum ButtonType : int { Confirm = 0, Dismiss = 1 };
    static constexpr int kSoundOpen = 15;

    using UIPopupRoot::Init;
    virtual void Init(UILayer* layer, UIRoot* row, int mine);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    // Nothing changes by itself.
    void Update() override {}
    void Clear() override;

    // ---- fields, after the base ----
    BattleUILayer* owner = nullptr;
    CommonHeroSelect* heroSelect = nullptr;  // over the popup's panel
    int mine = 0;
    std::vector<Resource::Character*> reserve;
};
