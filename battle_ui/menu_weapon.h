#pragma once
// The weapon page (page 3 of the bottom menu): a horizontal, sortable list
// of weapon cards, owned or not owned, and the selected owned weapon's
// detail: picture, grade, story, ability, exclusive ability, holder, stone
// gauge, the equip or take-off button, and two tabs, where its stones come
// from and its evolution (at the top grade the exchange of its stones for
// coins).
//
// Equipping opens a hero picker (a hero list without the owned filter) that
// slides up over the page; its confirm is bright only for an owned hero. A
// not-owned card opens the not-owned weapon popup and keeps the selected
// owned weapon. The evolution plays its effect with the layer's input off,
// then sends and waits. With no owned weapon nothing is selected and the
// detail stays empty. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "ui/common_widgets.h"

class BattleUILayer::MenuWeapon : public BattleUILayer::MenuRoot {
public:
    enum GroupType : int { Sort = 0, Filter = 1, Tab = 2 };
    enum SortType : int { SortStone = 0, SortFreeFirst = 1, SortGrade = 2 };
    enum OwnType : int { Owned = 0, NotOwned = 1 };
    enum MenuTap : int { GetRoute = 0, Evolution = 1 };
    enum ButtonType : int {
        Card = 0,
        EquipOrTakeOff = 1,
        Exit = 2,
        Evolve = 3,
        TakeOffOk = 4,
        PickerCancel = 5,
        PickerConfirm = 6,
        Help = 7,
    };
    class WeaponList;

    // Weapons of this design grade or lower can come from the goblin.
    static constexpr int kGoblinMaxGrade = 2;
    static constexpr int kTopGrade = 5;
    static constexpr int kCardsShown = 7;
    static constexpr int kReadyEffect = 985;
    static constexpr int kEvolEffect = 997;
    static constexpr int kSoundButton = 2;
    static constexpr int kSoundEvolve = 49;
    static constexpr int kHelpType = 3;
    static constexpr int kChestShop = 1;
    static constexpr int kWeaponNewMark = 1;
    static constexpr int kEventMenu = 11;
    static constexpr int kEventEvolve = 10;
    static constexpr int kZPicker = 1;
    static constexpr float kPickerSeconds = 0.3f;
    static constexpr float kPickerClosedY = -186.0f;

    using MenuRoot::Init;
    void Init(UILayer* layer, UIRoot* menu, bool animated) override;
    void Update() override;
    void Clear() override;

    void ClearList();
    void ClearGetItemPanel();
    // Sorts the cards by the current order and selects the selected weapon
    // again.
    void ChangeListType();
    void ChangeOwnType(OwnType type);
    void ChangeMenuTap(MenuTap tap);
    void GroupCallback(int key, GroupType group);
    // An owned weapon becomes the selected one; a not-owned one opens its
    // popup.
    void Select(int index);
    void Select(Resource::Weapon* weapon);
    void OpenOwnedEquip(int index);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type, int index);
    void CreateCharacterOrder();
    void CloseCharacterOrder();
    void ClearCharacterOrder();
    void EquipCallback(Resource::Character* hero);
    void ApplyEvol();
    void ShowEvolResult();
    void ShowExchangeResult(int stones);

    // The sort order of a sort type (owned weapons always first).
    static bool Compare(SortType sort, const Resource::Weapon* a, const Resource::Weapon* b);
    Resource::Weapon* getSelected() const { return selected; }
    const std::vector<Resource::Weapon*>& getListed() const { return listed; }
    bool isPickerOpen() const { return pickerLayout != nullptr; }

    // ---- fields, after the base ----
    BattleUILayer* owner = nullptr;
    eng::Widget* body = nullptr;
    eng::ListView* listView = nullptr;  // "ListView"
    CheckBoxGroup sortGroup;            // "CheckBox_Name", "CheckBox_Equip", "CheckBox_Grade"
    CheckBoxGroup filterGroup;          // "CheckBox_Owed", "CheckBox_Locked"
    CheckBoxGroup tabGroup;             // "CheckBox_GetRoot", "CheckBox_Upgrade"
    SortType sort = SortStone;
    OwnType ownType = NotOwned;  // Init builds the owned list
    MenuTap tap = GetRoute;
    std::vector<Resource::Weapon*> listed;
    std::vector<WeaponList*> rows;
    Resource::Weapon* selected = nullptr;
    Resource::Weapon* shown = nullptr;
    int lastHolder = -1;
    int lastStones = -1;
    int lastGrade = -1;
    bool lastNotOwnedAlarm = true;
    std::map<int, UIRoot*> getItemRows;
    // the selected weapon's detail ("Panel_Equiped")
    eng::Widget* detail = nullptr;
    eng::Widget* image = nullptr;               // "Img_Pos"
    eng::BitmapText* nameText = nullptr;        // "Txt_Equip_Name"
    eng::Widget* stars = nullptr;               // "Star_Panel"
    eng::BitmapText* abilityText = nullptr;     // "Txt_Equip_Abi"
    eng::Widget* exclusiveNo = nullptr;         // "Txt_Exclusive_No"
    eng::Widget* exclusiveOn = nullptr;         // "Txt_Exclusive_On"
    eng::Widget* exclusiveOff = nullptr;        // "Txt_Exclusive_Off"
    eng::BitmapText* specialHero = nullptr;     // "Txt_Special_Ability_Value_0"
    eng::BitmapText* specialCaption = nullptr;  // "Txt_Special_Ability_Value_1"
    eng::BitmapText* specialText = nullptr;     // "Txt_Special_Ability_Value_2"
    eng::LoadingBar* gauge = nullptr;           // "Pnl_Equip_Piece_Gauge/ProgressBar"
    eng::BitmapText* gaugeText = nullptr;       // "Pnl_Equip_Piece_Gauge/Txt_Soul_Stone_Value"
    eng::BitmapText* storyText = nullptr;       // "ListView_Story" item 0
    eng::Widget* equipPanel = nullptr;          // "Equip" (the equip button)
    eng::Widget* unEquipPanel = nullptr;        // "UnEquip"
    eng::Widget* holderIcon = nullptr;          // "UnEquip/Img_Pos"
    eng::Button* takeOffButton = nullptr;       // "UnEquip/Btn_UnEquip"
    // the tabs
    eng::Widget* stagePanel = nullptr;         // "Pnl_Stage_List"
    eng::ListView* dropList = nullptr;         // "ListView_DropStage"
    eng::Widget* evolPanel = nullptr;          // "Pnl_Evol"
    eng::BitmapText* evolGaugeText = nullptr;  // "Txt_Equip_Piece_Value"
    eng::LoadingBar* evolGauge = nullptr;      // "ProgressBar"
    eng::Widget* upgradeComplete = nullptr;    // "Txt_Upgrade_Complete"
    eng::Widget* upgradeAble = nullptr;        // "Txt_Upgrade_Able"
    eng::Widget* exchangeText = nullptr;       // "Txt_Exchange"
    eng::Widget* upgradeStars = nullptr;       // "Panel_Upgrade_Able"
    eng::Button* evolveButton = nullptr;       // "Btn_Evolution"
    eng::BitmapText* evolveLabel = nullptr;    // "Btn_Evolution/Txt_Evo"
    eng::Widget* stoneImage = nullptr;         // "Pos_Img"
    eng::Widget* evolAlarm = nullptr;          // "Pnl_Evol/Img_Alarm"
    eng::Widget* readyEffect = nullptr;        // "EffectPos_Evo"
    eng::Widget* pageAlarm = nullptr;          // "Img_Alarm"
    eng::Widget* notOwnedAlarm = nullptr;      // "Img_Alarm_2"
    // the hero picker: present only between the equip button and its close
    eng::Widget* pickerLayout = nullptr;  // "Menu_Weapon_Hero_List"
    eng::Widget* pickerPanel = nullptr;   // "CharacterList"
    eng::Button* pickerConfirm = nullptr;
    CharacterOrder* characterOrder = nullptr;
    Resource::Character* pickedHero = nullptr;
    bool pickerClosing = false;

private:
    void BindButton(eng::Widget* button, ButtonType type, int index = 0);
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// One weapon card: picture, grade, stone gauge, the new and ready marks.
class BattleUILayer::MenuWeapon::WeaponList : public UIListRoot {
public:
    // The card layout "Menu_Weapon_List".
    static eng::Widget* getWidget();
    using UIListRoot::Init;
    void Init(UILayer* layer, UIRoot* page, eng::Widget* row) override;
    void Update(Resource::Weapon* weapon);
    // Only on a change; switching on forgets the weapon.
    void setEnabled(bool on) override;
    void Select(bool on);

    Resource::Weapon* weapon = nullptr;
    eng::Widget* own = nullptr;            // "Own"
    eng::Widget* notOwn = nullptr;         // "Not_Own"
    eng::Widget* image = nullptr;          // "Pos_Img"
    eng::Widget* glow = nullptr;           // "Img_SelectGlow"
    eng::Widget* stars = nullptr;          // "Star_Panel"
    eng::LoadingBar* gauge = nullptr;      // "Pnl_Hero_Soul_Gauge/ProgressBar"
    eng::BitmapText* gaugeText = nullptr;  // "Pnl_Hero_Soul_Gauge/Txt_Soul_Stone_Value"
    eng::Widget* newMark = nullptr;        // "Img_New"
    eng::Widget* alarm = nullptr;          // "Img_Alarm"
    int lastGrade = -1;
    int lastStones = -1;
    bool rowEnabled = true;
};
