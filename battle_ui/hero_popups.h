#pragma once
// The popups around a hero's progression:
//
// - PopupNotOwnedHero (registry key 8): a hero the player lacks, with its
//   stats, skill and masteries on a sliding ability panel, its soul-stone
//   gauge, where its stones are found and the summon button. A summon's
//   answer switches the hero list that opened it to the owned heroes with the
//   new hero selected; a list cleared meanwhile (its page closed) is
//   forgotten, and the answer then skips that step.
// - PopupEvolCharacter (flag 12): the result of an evolution, grade, skill
//   and damage coefficient before and after.
// - PopupWakeup (registry key 9): sells the next wake-up level for power
//   stones; the wake-up effect plays with input off and the action is sent
//   at its end.
// - PopupExchange: the coins surplus stones were exchanged for; kept by no
//   field and gone when closed.
//
// A dim button ignores taps: that is how short stones and the top wake-up
// level are refused. Labels are rewritten only when their value changed.
// Main thread only.
#include <climits>
#include <map>
#include <memory>
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hero_mastery_row.h"
#include "core/resource_records.h"
#include "engine/scroll_view.h"
#include "engine/widgets.h"

class BattleUILayer::PopupNotOwnedHero : public BattlePopupRoot {
public:
    enum ButtonType : int { Exit = 0, Ability = 1, AbilityExit = 2, Summon = 3 };
    static constexpr float kMoveSeconds = 0.1f;

    using BattlePopupRoot::Init;
    // "Not_Owned_Hero_Popup" with the hero list that opened it as parent.
    virtual void Init(UILayer* layer, UIRoot* heroList, Resource::Character* hero);
    // The stone gauge and the summon button; the mastery rows.
    void Update() override;
    // Rows and where-to-get rows go, then out of the registry.
    void Clear() override;
    // Slides the ability panel in or out.
    void OpenAbility(bool open);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    // The summon's answer arrived.
    void SpawnCallback();
    void RandomBoxCallback();

    BattleUILayer* owner = nullptr;
    Resource::Character* hero = nullptr;
    eng::Widget* mainPanel = nullptr;      // "Hero_Main"
    eng::Widget* abilityPanel = nullptr;   // "Hero_Abil"
    eng::LoadingBar* gauge = nullptr;      // "Hero"/"Pnl_Hero_Soul_Gauge"/"ProgressBar"
    eng::BitmapText* stoneText = nullptr;  // ... "Txt_Soul_Stone_Value"
    eng::Button* summonButton = nullptr;   // "Hero"/"Btn_Summon"
    eng::Widget* summonAlarm = nullptr;    // "Hero"/"Img_Alarm"
    eng::ListView* getItemList = nullptr;  // "Hero_Main"/"ListView"
    eng::ListView* masteryView = nullptr;  // "Hero_Abil"/"Pnl_Train_Abi"/"ListView"
    std::vector<InnerCharacter::InfoPanel::MasteryList*> masteryRows;
    std::map<int, UIRoot*> getItemRows;  // by where-to-get kind
    int lastStones = -1;
    bool abilityOpen = false;
    // Held while the hero list that opened the popup lives.
    std::weak_ptr<char> parentAlive;

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

class BattleUILayer::PopupEvolCharacter : public UIPopupRoot {
public:
    static constexpr int kParticleEffect = 990;

    using UIPopupRoot::Init;
    virtual void Init(UILayer* layer, Resource::Character* hero);
    // Closes (Fade), sound 2, flag 12 off.
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);
    // Tells the layer, then the base teardown.
    void Clear() override;

    BattleUILayer* owner = nullptr;
    eng::Button* exitButton = nullptr;  // "Main"/"Btn_Exit"
};

class BattleUILayer::PopupWakeup : public BattlePopupRoot {
public:
    enum ButtonType : int { PowerUp = 0, Exit = 1, Help = 2 };
    static constexpr int kEffect = 995;
    static constexpr int kHelpType = 6;
    static constexpr int kSoundWakeup = 53;
    static constexpr int kNoLevel = INT_MIN;

    using BattlePopupRoot::Init;
    virtual void Init(UILayer* layer, Resource::Character* hero);
    void Update() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    // The effect ended: the action is sent, input back.
    void WakeupCallback();

    BattleUILayer* owner = nullptr;
    Resource::Character* hero = nullptr;
    eng::BitmapText* levelText = nullptr;   // "Txt_Lv_Value"
    eng::BitmapText* damageText = nullptr;  // "Txt_IncreasedDmg_Value"
    eng::BitmapText* stoneText = nullptr;   // "Txt_PowerStone_Value" (the player's)
    eng::Button* powerUpButton = nullptr;   // "Btn_PowerUp"
    eng::BitmapText* priceText = nullptr;   // "Btn_PowerUp"/"Txt_PowerStone_Value"
    eng::Widget* effectPos = nullptr;       // "EffectPos"
    int lastStones = -1;
    int lastLevel = kNoLevel;  // a negative level is bad input, shown too
    int percentPerLevel = 0;   // whole percent, taken at opening
    int price = -1;            // none at the top level

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

class BattleUILayer::PopupExchange : public UIPopupRoot {
public:
    enum Kind : int { Hero = 0, Weapon = 1 };

    using UIPopupRoot::Init;
    // `record` is the Resource::Character (kind 0) or Resource::Weapon (1).
    virtual void Init(UILayer* layer, int kind, void* record, int stones);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);

    eng::Button* okButton = nullptr;  // "Btn_Ok"
};
