#pragma once
// The three popups about one weapon, and the weapon texts the weapon screens
// share:
//
// - PopupNotOwnedEquip (registry key 7, z 5): a weapon the player does not
//   own, opened from the weapon page: its abilities, its stone gauge, where
//   stones come from, and the summon button (bright only with enough
//   stones). A summon's answer shows the new weapon selected on the page,
//   when the page is still open.
// - PopupEvolWeapon (flag 13, z 6): the result of a weapon evolution, the
//   grade and the ability before and after.
// - PopupWeaponInfo (flag 19, z 10): a read-only card of a weapon, opened
//   from the weapon rows of the hero detail view.
//
// A weapon's exclusive ability applies while the hero its design names
// (`sp_character`) holds it. Main thread only.
#include <map>
#include <memory>
#include <string>

#include "battle_ui/battle_ui_layer.h"
#include "core/resource_records.h"
#include "engine/widgets.h"

// Whether the weapon's exclusive ability applies: the three states of the
// exclusive-ability labels.
enum class ExclusiveState : int { On = 0, Off = 1, None = 2 };
// None without a weapon or without a special passive; On while the special
// hero holds it; Off otherwise.
ExclusiveState WeaponExclusiveState(const Resource::Weapon* weapon);
// Whether the weapon's design has a special passive and names a design hero.
bool HasSpecialAbility(const Resource::Weapon* weapon);
// The name of the design hero of the special passive, "" when it names none.
std::string SpecialHeroName(const Resource::Weapon* weapon);
// The explanation texts of the weapon's passive and special passive ("" for
// none).
std::string PassiveText(const Resource::Weapon* weapon);
std::string SpecialPassiveText(const Resource::Weapon* weapon);

class BattleUILayer::PopupNotOwnedEquip : public BattleUILayer::BattlePopupRoot {
public:
    enum ButtonType : int { Exit = 0, Summon = 1 };
    static constexpr int kSoundButton = 2;
    static constexpr int kSoundOpen = 15;
    static constexpr int kEventAcquire = 10;

    using BattlePopupRoot::Init;
    // The weapon page is the parent: a summon selects the new weapon there.
    virtual void Init(UILayer* layer, UIRoot* page, Resource::Weapon* weapon);
    // The gauge and the summon button follow the stones.
    void Update() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type, int);
    // The summon's answer: the page shows the owned weapons with this one
    // selected, the acquisition effect, the popup closes.
    void SpawnCallback();
    void RandomBoxCallback();
    // The weapon page went: a later summon answer skips the page.
    void ForgetPage(UIRoot* page);
    void Clear() override;

    // ---- fields, after the base ----
    BattleUILayer* owner = nullptr;
    MenuWeapon* page = nullptr;
    Resource::Weapon* weapon = nullptr;
    eng::Widget* body = nullptr;
    eng::LoadingBar* gauge = nullptr;      // "Equip/Pnl_Hero_Soul_Gauge/ProgressBar"
    eng::BitmapText* gaugeText = nullptr;  // "Equip/Pnl_Hero_Soul_Gauge/Txt_Soul_Stone_Value"
    eng::Button* summon = nullptr;         // "Equip/Btn_Summon"
    eng::Widget* alarm = nullptr;          // "Equip/Img_Alarm"
    std::map<int, UIRoot*> getItemRows;    // the where-to-get rows by kind
    int lastStones = -1;

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

class BattleUILayer::PopupEvolWeapon : public UIPopupRoot {
public:
    enum ButtonType : int { Ok = 0 };
    static constexpr int kParticleEffect = 990;
    static constexpr int kSoundEvolved = 48;
    static constexpr int kSoundOpen = 15;
    static constexpr int kSoundButton = 2;

    using UIPopupRoot::Init;
    virtual void Init(UILayer* layer, Resource::Weapon* weapon);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    // Tells the layer, then the base teardown.
    void Clear() override;

    BattleUILayer* owner = nullptr;
    Resource::Weapon* weapon = nullptr;
    eng::Button* okButton = nullptr;  // "Btn_Ok"
    std::string beforeText;           // the ability before the evolution
    std::string afterText;            // and after
};

class BattleUILayer::PopupWeaponInfo : public UIPopupRoot {
public:
    enum ButtonType : int { Exit = 0 };
    static constexpr int kSoundOpen = 15;
    static constexpr int kSoundButton = 2;

    using UIPopupRoot::Init;
    virtual void Init(UILayer* layer, Resource::Weapon* weapon);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    void Clear() override;

    BattleUILayer* owner = nullptr;
    Resource::Weapon* weapon = nullptr;
    eng::Button* exitButton = nullptr;  // "Btn_Exit"
};
