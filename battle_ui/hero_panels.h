#pragma once
// The hero panel of the battle screen: the five battle-party slots, shown
// one slot at a time (the individual view: five slot tabs over the chosen
// slot's panel, locked, empty or placed) or all at once (the whole view: one
// row per slot). From here the player places a reserve hero into an open
// slot, removes a placed one, opens the owned-hero popup, and levels a
// placed hero's masteries one level a tap.
//
// - MainCharacter: the two views and their check boxes.
// - InvPanel: the slot tabs (Tap) and the three slot panels: LockPanel (the
//   unlock level and the reward hero), EmptyPanel (the reserve heroes, one
//   CharacterList row each) and PlacePanel (the placed hero, a MasteryList
//   row per mastery and the Wakeup row).
// - AllPanel: five CharacterList rows, each showing its slot's hero, a place
//   button or the lock.
//
// Slots are indexed 0 to 4 here and 1 to 5 in the party. Tab and row states
// follow the player state every frame; labels are rewritten only when their
// value changed (the caches start at -1 or unset, so the first frame writes
// them). Placing and removing ask first in the two-button common dialog.
// Every part owns its child parts and rows and clears them with itself.
//
// Main thread only.
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hud_money_touch.h"
#include "core/number.h"
#include "core/resource_records.h"
#include "engine/scroll_view.h"
#include "engine/widgets.h"
#include "ui/common_widgets.h"
#include "ui/ui_root.h"

class BattleUILayer::MainCharacter : public UIRoot {
public:
    enum State : int { Individual = 0, Whole = 1 };
    class InvPanel;
    class AllPanel;

    static constexpr int kSlotCount = 5;
    static constexpr int kSoundTab = 2;
    static constexpr int kSoundPlace = 47;
    static constexpr int kSoundUpgrade = 3;

    ~MainCharacter() override;

    using UIRoot::Init;
    void Init(UILayer* layer) override;
    // Only the shown view is updated.
    void Update() override;
    // Switched on, the current view is shown afresh.
    void setEnabled(bool on) override;
    void Clear() override;
    void ChangeState(State state);
    void GroupCallback(int key);
    // The individual view with that slot's tab chosen.
    void ChangeStateDeploy(int slotIndex);

    BattleUILayer* owner = nullptr;
    InvPanel* invPanel = nullptr;  // "Main_Hero_Indiv"
    AllPanel* allPanel = nullptr;  // "Main_Hero_All"
    CheckBoxGroup group;           // "CheckBox_Individual_View" 0, "CheckBox_Whole_View" 1
    State state = Individual;
};

// The individual view: five slot tabs and the chosen slot's panel.
class BattleUILayer::MainCharacter::InvPanel : public UIRoot {
public:
    enum State : int { Locked = 0, Empty = 1, Hero = 2, Unset = 4 };
    class Tap;
    class Panel;
    class LockPanel;
    class EmptyPanel;
    class PlacePanel;

    static constexpr int kPanelCount = 3;

    ~InvPanel() override;

    using UIRoot::Init;
    void Init(UILayer* layer, UIRoot* parent) override;
    void Update() override;
    void setEnabled(bool on) override;
    void Clear() override;
    void SelectTap(int slotIndex);

    BattleUILayer* owner = nullptr;
    Panel* panels[kPanelCount] = {};  // by State: lock, empty, placed
    std::vector<Tap*> taps;           // by slot index
    CheckBoxGroup group;              // "CheckBox_Hero_Slot_1" to "_5", keys 0 to 4
    int slotIndex = 0;                // the chosen tab
    State panelState = Unset;         // the shown panel
};

// One slot tab: an icon for locked, empty or the placed hero, and the
// new-slot effect.
class BattleUILayer::MainCharacter::InvPanel::Tap {
public:
    static constexpr int kNewSlotEffect = 1000;

    void Init(InvPanel* owner, eng::CheckBox* box, int slotIndex);
    void Update();
    void ChangeState(State state);
    // Chosen: the new-slot effect goes.
    void Select();

    InvPanel* owner = nullptr;
    eng::CheckBox* box = nullptr;
    eng::Widget* images[3] = {};       // "Img_Pos_Locked", "Img_Pos_Empty", "Img_Pos_Hero"
    eng::Widget* effectPos = nullptr;  // "Pos_Effect", none on slot index 0
    int lastOpenSlots = 0;
    int slotIndex = 0;
    State state = Unset;
    const Resource::Character* hero = nullptr;  // the hero the icon shows
};

// The base of the three slot panels.
class BattleUILayer::MainCharacter::InvPanel::Panel : public UIRoot {
public:
    using UIRoot::Update;
    virtual void Update(int slotIndex) = 0;

    BattleUILayer* owner = nullptr;
};

// A locked slot: its unlock level and reward hero.
class BattleUILayer::MainCharacter::InvPanel::LockPanel : public Panel {
public:
    using Panel::Init;
    using Panel::Update;
    void Init(UILayer* layer, UIRoot* parent) override;
    void Update(int slotIndex) override;

    eng::BitmapText* lockedLabel = nullptr;  // "Txt_Locked"
    eng::BitmapText* rewardName = nullptr;   // "Txt_Reward_Value"
    eng::Widget* rewardImage = nullptr;      // "Pos_Img"
    eng::Widget* stars = nullptr;            // "Star_Panel"
    int lastSlotIndex = -1;
};

// An open empty slot: the reserve heroes to place into it.
class BattleUILayer::MainCharacter::InvPanel::EmptyPanel : public Panel {
public:
    class CharacterList;

    // Rows enabled around the visible window of the list.
    static constexpr int kRowsShown = 4;

    ~EmptyPanel() override;

    using Panel::Init;
    using Panel::Update;
    void Init(UILayer* layer, UIRoot* parent) override;
    void Update(int slotIndex) override;
    void setEnabled(bool on) override;
    void Clear() override;
    void ClearCharacterList();

    eng::ListView* list = nullptr;           // "ListView"
    eng::Slider* slider = nullptr;           // "Slider"
    eng::BitmapText* noHeroLabel = nullptr;  // "Txt_NoHero"
    std::vector<CharacterList*> rows;
    int lastCount = -1;
    int lastSlotIndex = -1;
};

// A reserve hero's row ("Main_Hero_Indiv_Empty_List").
class BattleUILayer::MainCharacter::InvPanel::EmptyPanel::CharacterList : public UIListRoot {
public:
    enum ButtonType : int { Info = 0, Place = 1, PlaceConfirmed = 2 };

    static eng::Widget* getWidget();
    using UIListRoot::Init;
    void Init(UILayer* layer, UIRoot* parent, eng::Widget* row) override;
    void Update(Resource::Character* hero, int slotIndex);
    // Only a change of state reaches the widget.
    void setEnabled(bool on) override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);

    BattleUILayer* owner = nullptr;
    eng::BitmapText* damageLabel = nullptr;  // "Txt_Hero_Damage"
    eng::BitmapText* nameLabel = nullptr;    // "Txt_Hero_Name"
    eng::Widget* stars = nullptr;            // "Star_Panel"
    eng::Widget* image = nullptr;            // "Img_Pos"
    eng::BitmapText* typeLabel = nullptr;    // "Txt_Type"
    eng::BitmapText* classLabel = nullptr;   // "Txt_Class"
    eng::Button* infoButton = nullptr;       // "Btn_Hero_Info"
    eng::Button* placeButton = nullptr;      // "Btn_Hero_Placement"
    Resource::Character* hero = nullptr;
    int lastGrade = -1;
    Number lastDamage = Number(-1);
    int slotIndex = 0;
};

// A slot with a hero: the hero, its mastery rows and its wake-up row.
class BattleUILayer::MainCharacter::InvPanel::PlacePanel : public Panel {
public:
    enum ButtonType : int { Info = 0, Displace = 1, DisplaceConfirmed = 2 };
    class MasteryList;
    class Wakeup;

    ~PlacePanel() override;

    using Panel::Init;
    using Panel::Update;
    void Init(UILayer* layer, UIRoot* parent) override;
    void Update(int slotIndex) override;
    // Switched on, every row re-applies its learnable mark on its next Update.
    void setEnabled(bool on) override;
    void Clear() override;
    void ChangeMasteryList();
    void ClearMasteryList();
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);

    eng::BitmapText* nameLabel = nullptr;    // "Txt_Hero_Name"
    eng::Widget* stars = nullptr;            // "Star_Panel"
    eng::BitmapText* typeLabel = nullptr;    // "Txt_Type"
    eng::BitmapText* classLabel = nullptr;   // "Txt_Class"
    eng::BitmapText* damageLabel = nullptr;  // "Txt_Hero_Damage"
    eng::ListView* list = nullptr;           // "ListView"
    Resource::Character* hero = nullptr;
    Number lastDamage = Number(-1);
    int lastGrade = -1;
    int lastSlotIndex = -1;
    std::vector<MasteryList*> masteryRows;  // in the hero's mastery order
    Wakeup* wakeupRow = nullptr;
};

// One mastery of the placed hero, one level a tap
// ("Main_Hero_Indiv_Character_Mastery").
class BattleUILayer::MainCharacter::InvPanel::PlacePanel::MasteryList : public UIListRoot {
public:
    enum ButtonType : int { Info = 0, Upgrade = 1 };

    static constexpr float kNoticeSeconds = 1.5f;
    static constexpr int kUpgradeEffect = 37;
    // Only masteries of this type show the next-milestone notice.
    static constexpr int kMilestoneType = 0;

    static eng::Widget* getWidget();
    using UIListRoot::Init;
    void Init(UILayer* layer, UIRoot* parent, eng::Widget* row) override;
    void Update(Resource::Mastery* mastery);
    void ChangeLearnAble(bool on);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);

    BattleUILayer* owner = nullptr;
    eng::Widget* dark = nullptr;              // "Image_Dark"
    eng::BitmapText* unlockLabel = nullptr;   // "Txt_Unlock"
    eng::BitmapText* nameLabel = nullptr;     // "Txt_Training_Name"
    eng::BitmapText* levelLabel = nullptr;    // "Txt_Training_Level"
    eng::BitmapText* contentLabel = nullptr;  // "Txt_Training_Content"
    eng::Widget* newMark = nullptr;           // "Img_New"
    eng::Widget* notice = nullptr;            // "Pnl_BonusSectionNotice"
    eng::BitmapText* noticeText1 = nullptr;   // "Txt_Exp1"
    eng::BitmapText* noticeText2 = nullptr;   // "Txt_Exp2"
    UpgradeButton upgradeButton;              // "Btn_Train_Upgrade"
    eng::Widget* effectPos = nullptr;         // "EffectPos"
    eng::Button* infoButton = nullptr;        // "Btn_Train_Info"
    Resource::Mastery* mastery = nullptr;
    bool learnAble = true;
    int lastLevel = -1;
    Number lastPrice = Number(-1);
    float noticeTime = 0.0f;
};

// The placed hero's wake-up row ("Main_Hero_Indiv_Character_PowerUp").
class BattleUILayer::MainCharacter::InvPanel::PlacePanel::Wakeup : public UIRoot {
public:
    enum ButtonType : int { PowerUp = 0 };

    using UIRoot::Init;
    virtual void Init(UILayer* layer, UIRoot* parent, Resource::Character* hero);
    void Update() override;
    // The remembered mark is reset, so the next Update applies the real one.
    void setEnabled(bool on) override;
    void ChangeLearnAble(bool on);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);

    BattleUILayer* owner = nullptr;
    eng::Widget* dark = nullptr;               // "Image_Dark"
    eng::BitmapText* unlockLabel = nullptr;    // "Txt_Unlock"
    eng::BitmapText* levelLabel = nullptr;     // "Txt_PowerUp_Level_Value"
    eng::BitmapText* increaseLabel = nullptr;  // "Txt_Dmg_Increase_Value"
    eng::Widget* newMark = nullptr;            // "Img_New"
    eng::Button* button = nullptr;             // "Btn_PowerUp"
    Resource::Character* hero = nullptr;
    bool learnAble = true;
    int lastWakeup = -1;
};

// The whole view: one row per slot.
class BattleUILayer::MainCharacter::AllPanel : public UIRoot {
public:
    class CharacterList;

    ~AllPanel() override;

    using UIRoot::Init;
    void Init(UILayer* layer, UIRoot* parent) override;
    void Update() override;
    // Every row is set afresh on the next Update.
    void setEnabled(bool on) override;
    void Clear() override;

    MainCharacter* mainCharacter = nullptr;
    eng::ListView* list = nullptr;  // "ListView"
    std::vector<CharacterList*> rows;
};

// One slot of the whole view ("Main_Hero_All_Character").
class BattleUILayer::MainCharacter::AllPanel::CharacterList : public UIListRoot {
public:
    enum State : int { Hero = 0, Deploy = 1, Lock = 2, Unset = 4 };
    enum ButtonType : int { Info = 0, Displace = 1, DisplaceConfirmed = 2, Place = 3 };

    static eng::Widget* getWidget();
    using UIListRoot::Init;
    void Init(UILayer* layer, UIRoot* parent, eng::Widget* row) override;
    void Update(int slotIndex);
    void ChangeState(State state);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);

    BattleUILayer* owner = nullptr;
    AllPanel* allPanel = nullptr;
    eng::Widget* subPanels[3] = {};          // "Hero", "Deploy", "Lock"
    eng::BitmapText* nameLabel = nullptr;    // "Hero/Txt_Hero_Name"
    eng::BitmapText* typeLabel = nullptr;    // "Hero/Txt_Type"
    eng::BitmapText* classLabel = nullptr;   // "Hero/Txt_Class"
    eng::BitmapText* damageLabel = nullptr;  // "Hero/Txt_Hero_Damage"
    eng::Widget* image = nullptr;            // "Hero/Img_Pos"
    eng::Widget* stars = nullptr;            // "Hero/Star_Panel"
    State state = Unset;
    Resource::Character* hero = nullptr;
    int lastGrade = -1;
    Number lastDamage = Number(-1);
    int slotIndex = 0;
};

// Shared by the hero rows of both views and the placed-hero panel.
namespace heropanels {
// Name, attack type, class and icon of the hero's design.
void ShowHero(const Resource::Character* hero, eng::BitmapText* name, eng::BitmapText* type,
              eng::BitmapText* heroClass, eng::Widget* image);
// Grade stars and damage, each only when it changed.
void ShowGradeAndDamage(const Resource::Character* hero, int& lastGrade, Number& lastDamage,
                        eng::Widget* stars, eng::BitmapText* damage);
// A confirmed removal: the hero leaves its slot and the common dialog goes.
void DisplaceHero(BattleUILayer* layer, Resource::Character* hero);
// The list's jump to its top and its slider's refresh, after this frame.
void ScheduleJumpToTop(eng::ListView* list);
}  // namespace heropanels
