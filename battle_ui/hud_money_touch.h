#pragma once
// The money and tap parts of the battle HUD, with the two building blocks
// other screens reuse:
//
// - MoneyBar: the gold label and the gold-to-capacity gauge; the gauge moves
//   60 % a second towards its target, whatever the frame rate.
// - UpgradeButton: a button with a value and a price label, bright only while
//   its price is affordable (gold) or always (other goods).
// - MainMoney: gold, capacity, the storage-full notice, and the storage
//   upgrade and fill buttons.
// - MainTouch: tap level and damage, the one-level tap upgrade with its bonus
//   notice, the rebirth and artifact buttons, and the 30-row stats sheet.
//
// Both HUD parts take the place of their guide widget in the layer's root
// layout. Every label is rewritten only when its value changed; the cached
// values start at -1 so that the first frame writes them. Main thread only.
#include <string>
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "core/number.h"
#include "engine/geometry.h"
#include "engine/scroll_view.h"
#include "engine/widgets.h"
#include "ui/ui_root.h"

// The animated gold label and gauge pair.
class BattleUILayer::MoneyBar {
public:
    // Percent points a second the gauge moves.
    static constexpr float kGaugeSpeed = 60.0f;

    void Init(eng::BitmapText* label, eng::LoadingBar* gauge);
    // Once a frame, on the engine's frame delta.
    void Update();

    eng::BitmapText* label = nullptr;
    eng::LoadingBar* gauge = nullptr;
    float shownPercent = 0.0f;
    int lastMoneyLv = -1;
    Number capacity;
    Number lastMoney;
};

// A button with a value label and a price label.
class BattleUILayer::UpgradeButton {
public:
    enum GoodsType : int { Gold = 0, Other = 1 };

    void Init(eng::Button* button, GoodsType goods);
    // The brightness follows the affordability while enabled.
    void Update();
    void Update(Number price);
    void Update(const std::string& value, Number price);
    // Off: dim, no value, the price label reads "Not_Enable".
    void SetUpgradeEnable(bool on);
    void addTouchEvent(TouchHandler handler);

    eng::Button* button = nullptr;
    eng::BitmapText* valueLabel = nullptr;  // "Txt_Upgrade_Value", may be absent
    eng::BitmapText* priceLabel = nullptr;  // "Txt_Upgrade_Price"
    std::string lastValue;
    Number price = Number(-1);
    bool enabled = true;
    GoodsType goods = Gold;
};

// Gold, capacity and the storage buttons.
class BattleUILayer::MainMoney : public UIRoot {
public:
    enum ButtonType : int { Upgrade = 0, Fill = 1 };

    using UIRoot::Init;
    void Init(UILayer* layer) override;
    void Update() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    // Enabling also hides the notice until the next gold change.
    void setEnabled(bool on) override;

    BattleUILayer* owner = nullptr;
    eng::BitmapText* capacityLabel = nullptr;  // "Txt_Gold_Capa_Max"
    MoneyBar moneyBar;                         // "Txt_Gold", "ProgressBar_Gold_Gauge"
    Number lastMoney = Number(-1);
    Number lastCapacity = Number(-1);
    eng::Widget* maxAlarm = nullptr;    // "MaxAlarm"
    eng::Button* fillButton = nullptr;  // "Btn_Gold_Gain"
    int lastTutorial = -1;
};

// Tap level and damage, the tap upgrade and the stats sheet.
class BattleUILayer::MainTouch : public UIRoot {
public:
    enum ButtonType : int { Info = 0, Upgrade = 1, Rebirth = 2, Artifact = 3 };
    static constexpr int kStatRows = 30;
    static constexpr int kSubLists = 6;
    static constexpr float kNoticeSeconds = 1.5f;
    static constexpr float kStatsOpenY = 282.0f;
    static constexpr float kSlideSeconds = 0.1f;
    static constexpr int kUpgradeEffect = 37;

    // One row of the stats sheet ("Stat_Text").
    class StatTextList : public UIListRoot {
    public:
        using UIListRoot::Init;
        static eng::Widget* getWidget();
        void Init(UILayer* layer, UIRoot* parent, eng::Widget* row, const std::string& title);
        void Update(const std::string& value);

        eng::BitmapText* title = nullptr;  // "Text_Exp"
        eng::BitmapText* value = nullptr;  // "Text_Data"
        std::string lastValue;
        bool written = false;
    };

    using UIRoot::Init;
    void Init(UILayer* layer) override;
    void OnEnter() override;
    void Update() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    void CheckBoxCallback(eng::Widget* sender, eng::CheckBoxEventType event);
    void StatSlide(bool open);
    void UpdateStat();
    // The 30 value texts, by row.
    static std::vector<std::string> StatValues();
    void RunStatBalloonAction(int n);
    void setEnabled(bool on) override;
    void Clear() override;

    BattleUILayer* owner = nullptr;
    eng::BitmapText* levelLabel = nullptr;   // "Txt_Touch_Damage_Level"
    eng::BitmapText* damageLabel = nullptr;  // "Txt_Touch_Damage_Value"
    eng::CheckBox* statsBox = nullptr;       // "CheckBox_Stats"
    eng::Widget* statsPanel = nullptr;       // "Panel_Stats"
    eng::Vec2 statsHome;
    eng::ListView* statsList = nullptr;      // "ListView"
    eng::Slider* slider = nullptr;           // "Slider"
    UpgradeButton upgradeButton;             // "Btn_Touch_Damage_Upgrade"
    eng::Widget* effectPos = nullptr;        // "EffectPos"
    eng::Widget* touchBalloon = nullptr;     // "Doumi_TouchInfo"
    eng::Widget* statsBalloon = nullptr;     // "Doumi_Stats"
    eng::Widget* notice = nullptr;           // "Pnl_BonusSectionNotice"
    eng::BitmapText* noticeText1 = nullptr;  // "Txt_Exp1"
    eng::BitmapText* noticeText2 = nullptr;  // "Txt_Exp2"
    int lastLevel = -1;
    Number lastDamage = Number(-1);
    std::vector<StatTextList*> statRows;
    bool statsOpen = false;
    float noticeTime = 0.0f;
};
