#pragma once
// The four popups that spend gold (and, for the fill, gems) on the upgrades:
//
// - PopupTouch (registry key 2, flag 0): tap damage by 1, 10 or 100 levels.
// - PopupMastery (key 3, no flag): one hero mastery by 1, 10 or 100 levels,
//   a step past the design's `max_lv` switched off.
// - PopupMoney (key 0, flag 1): the gold-storage level, and the table of
//   number units that slides in beside it.
// - PopupMoneyFill (key 1, flag 2): fills the storage for gems.
//
// They change no game state themselves: every purchase is one of the layer's
// actions. A dim button ignores taps, which is how every affordability and
// limit guard works. Only the exit buttons clear the popup flags; the back
// key and the shop and gem-short paths leave them. Each label is rewritten
// only when its value changed. Main thread only.
#include <memory>
#include <string>

#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hud_money_touch.h"
#include "core/number.h"
#include "core/resource_records.h"
#include "engine/widgets.h"

class BattleUILayer::PopupTouch : public BattlePopupRoot {
public:
    enum ButtonType : int { Exit = 0, Step = 1 };
    static constexpr int kSteps = 3;
    static constexpr int kFlag = 0;

    using BattlePopupRoot::Init;
    void Init(UILayer* layer) override;
    void Update() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type, int step);

    BattleUILayer* owner = nullptr;
    MoneyBar moneyBar;
    UpgradeButton steps[kSteps];                 // "Btn_Tab_Dmg_Upgrade_1" to "_3"
    eng::BitmapText* levelLabel = nullptr;       // "Txt_Touch_Damage_Level"
    eng::BitmapText* damageLabel = nullptr;      // "Txt_Touch_Damage_Value"
    eng::BitmapText* chanceLabel = nullptr;      // "Txt_Critical_Probab_Number"
    eng::BitmapText* multipleLabel = nullptr;    // "Txt_Critical_Multiple_Number"
    eng::BitmapText* bonusLabel = nullptr;       // "Txt_Next_Damage_Bonus"
    eng::BitmapText* bonusLevelLabel = nullptr;  // "Txt_Next_Damage_Bonus_Number"
    int lastLevel = -1;
    Number lastDamage = Number(-1);
    float lastChance = -1.0f;
    float lastMultiple = -1.0f;
};

class BattleUILayer::PopupMastery : public BattlePopupRoot {
public:
    enum ButtonType : int { Exit = 0, Step = 1 };
    static constexpr int kSteps = 3;

    using BattlePopupRoot::Init;
    virtual void Init(UILayer* layer, Resource::Mastery* mastery);
    void Update() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type, int step);

    BattleUILayer* owner = nullptr;
    Resource::Mastery* mastery = nullptr;
    MoneyBar moneyBar;
    UpgradeButton steps[kSteps];
    eng::BitmapText* levelLabel = nullptr;       // "Txt_Train_Level"
    eng::BitmapText* bonusLabel = nullptr;       // "Txt_Next_Damage_Bonus"
    eng::BitmapText* bonusLevelLabel = nullptr;  // "Txt_Next_Damage_Bonus_Number"
    eng::BitmapText* contentLabel = nullptr;     // "Txt_Training_Content"
    eng::BitmapText* limitLabel = nullptr;       // "Txt_Upgrade_Limit"
    int lastLevel = -1;
};

class BattleUILayer::PopupMoney : public BattlePopupRoot {
public:
    enum ButtonType : int { Exit = 0, Upgrade = 1, UnitInfo = 2, UnitExit = 3 };
    static constexpr int kFlag = 1;
    static constexpr float kSlideSeconds = 0.1f;

    using BattlePopupRoot::Init;
    void Init(UILayer* layer) override;
    void Update() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    void OpenUnit(bool open);

    BattleUILayer* owner = nullptr;
    MoneyBar moneyBar;
    eng::Widget* mainPanel = nullptr;            // "Panel_Main"
    eng::Widget* unitPanel = nullptr;            // "Panel_Unit"
    UpgradeButton upgradeButton;                 // "Btn_Capa_Upgrade"
    eng::BitmapText* currentLevel = nullptr;     // "Txt_Current_Level_0"
    eng::BitmapText* nextLevel = nullptr;        // "Txt_Next_Level_0"
    eng::BitmapText* currentCapacity = nullptr;  // "Panel_Current"/"Txt_Capa_Value"
    eng::BitmapText* nextCapacity = nullptr;     // "Panel_Next"/"Txt_Capa_Value"
    int lastLevel = -1;
    bool unitOpen = false;
};

class BattleUILayer::PopupMoneyFill : public BattlePopupRoot {
public:
    enum ButtonType : int { Exit = 0, FillGold = 1, Shop = 2 };
    static constexpr int kFlag = 2;
    static constexpr int kSoundFill = 16;

    using BattlePopupRoot::Init;
    void Init(UILayer* layer) override;
    void Update() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    // The fill's answer arrived.
    void MoneyFillCallback();

    BattleUILayer* owner = nullptr;
    MoneyBar moneyBar;
    eng::Button* fillButton = nullptr;       // "Btn_Fill_Gold"
    eng::BitmapText* priceLabel = nullptr;   // its "Txt_Upgrade_Price"
    eng::BitmapText* amountLabel = nullptr;  // "Txt_Able_Fill_Gold_Value"
    eng::BitmapText* gemsLabel = nullptr;    // "Txt_Gold_0_1"
    eng::BitmapText* multiLabel = nullptr;   // "Txt_Explain_Mul"
    int lastStageLevel = -1;
    int lastGems = -1;
    int lastFills = -1;

private:
    // The fill's answer may come after the popup went: it holds this weakly.
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};
