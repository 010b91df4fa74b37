#pragma once
// The tabs of the hero detail view (BattleUILayer::InnerCharacter): each is a
// part of the view, built by the view's Init and driven by its Update while
// its tab is shown.
//
// - InfoPanel (tab 0): the hero's stats (one row per stat above 0), its
//   active skill, one row per mastery and the wake-up row. The mastery row
//   is also listed by the not-owned hero popup.
// - WeaponPanel (tab 1): the held weapon with its abilities and gauge, the
//   take-off button, and every other owned weapon with an equip button, in
//   one of three orders (0 free first, 1 grade, 2 stones).
// - EvolPanel (tab 2): stones against the stones needed, the grade before
//   and after, the evolve button (at the top grade the exchange of the
//   stones for coins) and where stones come from. The evolution plays its
//   effect with the layer's input off, then sends and waits.
//
// Rows are rebuilt only when their count changes; labels are rewritten only
// when their value changed. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/weapon_popups.h"
#include "ui/common_widgets.h"

// The base of the three tabs.
class BattleUILayer::InnerCharacter::Panel : public UIRoot {
public:
    using UIRoot::Init;
    using UIRoot::Update;
    void Init(UILayer* layer, UIRoot* parent) override = 0;
    virtual void Update(Resource::Character* hero) = 0;
};

// What one stat row of the info tab shows, in the tab's order of kinds.
struct HeroStatLine {
    int kind;
    std::string text;
};
// The stat lines of a hero: every stat kind whose value is above 0.
std::vector<HeroStatLine> HeroStatLines(const Resource::Character* hero);

// Tab 0: stats, active skill, masteries, wake-up.
class BattleUILayer::InnerCharacter::InfoPanel : public BattleUILayer::InnerCharacter::Panel {
public:
    class StatTextList;
    class MasteryList;  // one mastery row ("HeroIn_Mastery_List")
    class MasteryListPower;

    using Panel::Init;
    using Panel::Update;
    void Init(UILayer* layer, UIRoot* view) override;
    void Update(Resource::Character* hero) override;
    void UpdateSkill();
    void UpdateMastery();
    void UpdateWakeUp();
    void UpdateStat();
    void ClearMasteryList();
    void ClearStatText();
    void ClearWakeUp();
    void Clear() override;

    Resource::Character* hero = nullptr;
    int lastGrade = -1;
    int lastMasteryCount = -1;
    int statRowCount = 0;
    // times the mastery rows were rebuilt (a rebuild happens only when the
    // count of masteries changes)
    int masteryRebuilds = 0;
    std::vector<StatTextList*> statRows;
    std::vector<MasteryList*> masteryRows;
    MasteryListPower* powerRow = nullptr;
    eng::ListView* statList = nullptr;        // "Pnl_Hero_Stat/ListView_Stat"
    eng::ListView* masteryList = nullptr;     // "Pnl_Train_Abi/ListView"
    eng::BitmapText* skillName = nullptr;     // "Pnl_Active_Skill/Txt_Skill_Name"
    eng::BitmapText* skillContent = nullptr;  // "Pnl_Active_Skill/Txt_Skill_Content"
    eng::Widget* skillImage = nullptr;        // "Pnl_Active_Skill/Pnl_Skill/Image"
};

// One stat: its explanation and its value.
class BattleUILayer::InnerCharacter::InfoPanel::StatTextList : public UIListRoot {
public:
    // The row layout "HeroIn_Mastery_Stat".
    static eng::Widget* getWidget();
    using UIListRoot::Init;
    void Init(UILayer* layer, UIRoot* panel, eng::Widget* row) override;
    void Update(int kind, const std::string& text);

    eng::BitmapText* exp = nullptr;   // "Exp"
    eng::BitmapText* data = nullptr;  // "Data"
    int lastKind = -1;
    std::string lastText;
};

// The wake-up row: level, damage increase, and the wake-up popup.
class BattleUILayer::InnerCharacter::InfoPanel::MasteryListPower : public UIListRoot {
public:
    enum ButtonType : int { Info = 0 };
    static constexpr int kSoundButton = 2;

    // The row layout "HeroIn_Mastery_List_PowerUp".
    static eng::Widget* getWidget();
    using UIListRoot::Init;
    void Init(UILayer* layer, UIRoot* panel, eng::Widget* row) override;
    void Update(Resource::Character* hero);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);

    Resource::Character* hero = nullptr;
    eng::BitmapText* levelText = nullptr;     // "Txt_PowerUp_Level_Value"
    eng::BitmapText* increaseText = nullptr;  // "Txt_Dmg_Increase_Value"
    eng::Button* info = nullptr;              // "Btn_Info"
    int lastWakeup = -1;
};

// Tab 1: the held weapon and the other owned weapons.
class BattleUILayer::InnerCharacter::WeaponPanel : public BattleUILayer::InnerCharacter::Panel {
public:
    enum LineType : int { FreeFirst = 0, Grade = 1, Stone = 2 };
    enum ButtonType : int { TakeOff = 0 };
    class WeaponList;
    static constexpr int kRowsShown = 5;
    static constexpr int kSoundEquip = 46;

    using Panel::Init;
    using Panel::Update;
    void Init(UILayer* layer, UIRoot* view) override;
    void Update(Resource::Character* hero) override;
    void setEnabled(bool on) override;
    void Clear() override;
    void ClearList();
    void ChangeLine(LineType line);
    void GroupCallback(int line);
    // Forgets the weapon shown: the next Update fills the held weapon anew.
    void RenewEquipWeapon();
    static ExclusiveState CheckSpPassive(const Resource::Weapon* weapon);
    void SwitchSpPassive();
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    // The order of a line type (owned weapons always first).
    static bool Compare(LineType line, const Resource::Weapon* a, const Resource::Weapon* b);

    BattleUILayer* owner = nullptr;
    Resource::Character* hero = nullptr;
    CheckBoxGroup group;  // "CheckBox_1" to "CheckBox_3"
    LineType line = FreeFirst;
    std::vector<Resource::Weapon*> listed;
    std::vector<WeaponList*> rows;
    Resource::Weapon* shown = nullptr;  // the held weapon shown
    int lastExclusive = 3;              // not yet shown
    int lastGrade = -1;
    int lastStones = -1;
    int lastRowCount = -1;                     // weapons the rows were built for
    eng::ListView* listView = nullptr;         // "ListView"
    eng::Widget* equiped = nullptr;            // "Panel_Equiped"
    eng::Widget* notEquiped = nullptr;         // "Panel_Not_Equiped"
    eng::Widget* stars = nullptr;              // "Panel_Equiped/Star_Panel"
    eng::BitmapText* nameText = nullptr;       // "Panel_Equiped/Txt_Equip_Name"
    eng::Widget* image = nullptr;              // "Panel_Equiped/Pos_Img"
    eng::Widget* exclusive[3] = {};            // "Txt_Exclusive_On", "_Off", "_No"
    eng::LoadingBar* gauge = nullptr;          // "Pnl_Equip_Piece_Gauge/ProgressBar"
    eng::BitmapText* gaugeText = nullptr;      // "Pnl_Equip_Piece_Gauge/Txt_Equip_Piece_Value"
    eng::BitmapText* abilityText = nullptr;    // "Panel_Equiped/Txt_Equip_Abi"
    eng::Widget* spPassive = nullptr;          // "Panel_Equiped/Pnl_Sp_Passive"
    eng::BitmapText* spHeroText = nullptr;     // "Pnl_Sp_Passive/Txt_Char_Name_Value"
    eng::BitmapText* spAbilityText = nullptr;  // "Pnl_Sp_Passive/Txt_Abi_Content"
    eng::Button* takeOff = nullptr;            // "Panel_Equiped/Btn_Equip"
    eng::Widget* noWeapon = nullptr;           // "Txt_NoEquip"
};

// One owned weapon of the weapon tab: equip (or take it off its holder) and
// the information card.
class BattleUILayer::InnerCharacter::WeaponPanel::WeaponList : public UIListRoot {
public:
    enum ButtonType : int { Equip = 0, Info = 1 };
    static constexpr int kSoundButton = 2;

    // The row layout "HeroIn_Weapon_List".
    static eng::Widget* getWidget();
    using UIListRoot::Init;
    void Init(UILayer* layer, UIRoot* panel, eng::Widget* row) override;
    void Update(Resource::Weapon* weapon);
    // 1 when no hero holds the weapon, 0 when one does.
    static int CheckType(const Resource::Weapon* weapon);
    void setEnabled(bool on) override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);

    WeaponPanel* panel = nullptr;
    Resource::Weapon* weapon = nullptr;
    eng::Button* equipButton = nullptr;   // "Btn_Equip"
    eng::Widget* equip = nullptr;         // "Btn_Equip/Equip"
    eng::Widget* otherEquip = nullptr;    // "Btn_Equip/Other_Equip"
    eng::Widget* holderIcon = nullptr;    // "Btn_Equip/Other_Equip/Pos_Img"
    eng::Widget* image = nullptr;         // "Pos_Img"
    eng::BitmapText* nameText = nullptr;  // "Txt_Equip_Name"
    eng::Widget* stars = nullptr;         // "Star_Panel"
    int lastGrade = -1;
    int lastHolderState = 2;  // not yet shown
    bool rowEnabled = true;
};

// Tab 2: evolution, or at the top grade the exchange of stones for coins.
class BattleUILayer::InnerCharacter::EvolPanel : public BattleUILayer::InnerCharacter::Panel {
public:
    enum ButtonType : int { Evolve = 0 };
    static constexpr int kTopGrade = 5;
    // Heroes of this design grade or lower can come from the goblin.
    static constexpr int kGoblinMaxGrade = 3;
    static constexpr int kReadyEffect = 985;
    static constexpr int kSoundEvolve = 49;
    static constexpr int kChestShop = 1;
    static constexpr int kEventEvolve = 9;

    using Panel::Init;
    using Panel::Update;
    void Init(UILayer* layer, UIRoot* view) override;
    void Update(Resource::Character* hero) override;
    void setEnabled(bool on) override;
    void Clear() override;
    void ChangeStone();
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    void ApplyEvol();
    void ShowEvolResult();
    void ShowExchangeResult(int stones);
    void OpenMenuShop();
    // Closes the owned-hero popup that hosts the view; nothing on the hero
    // page.
    void ParentClose();

    BattleUILayer* owner = nullptr;
    InnerCharacter* view = nullptr;
    Resource::Character* hero = nullptr;
    int lastGrade = -1;
    int lastStones = -1;
    std::map<int, UIRoot*> getItemRows;
    eng::Widget* monsterPanel = nullptr;     // "Pnl_Monster"
    eng::Widget* monsterImage = nullptr;     // "Pnl_Monster/Pos_MonsterImage"
    eng::BitmapText* coinText = nullptr;     // "Pnl_Monster/Txt_ManaCoin_Value"
    eng::Widget* evoAble = nullptr;          // "Panel_Evo_Able"
    eng::Widget* exchangeText = nullptr;     // "Txt_Exchange"
    eng::LoadingBar* gauge = nullptr;        // "ProgressBar"
    eng::BitmapText* gaugeText = nullptr;    // "Txt_Soul_Stone_Value"
    eng::Widget* evoAbleText = nullptr;      // "Txt_Evo_Able"
    eng::Widget* alarm = nullptr;            // "Img_Alarm"
    eng::Widget* evoComplete = nullptr;      // "Txt_Evo_Complete"
    eng::Button* evolveButton = nullptr;     // "Btn_Evolution"
    eng::BitmapText* evolveLabel = nullptr;  // "Btn_Evolution/Txt_Evo"
    eng::Widget* stoneImage = nullptr;       // "Pos_Img"
    eng::Widget* readyEffect = nullptr;      // "EffectPos_Evo"
    eng::ListView* getItemList = nullptr;    // "ListView"

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};
