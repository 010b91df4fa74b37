#pragma once
// The hero browsers of the battle screen.
//
// - CharacterOrder: a horizontal, sortable strip of hero cards inside a
//   container widget of its host, with an owned / not-owned filter when the
//   host asks for one. It reports the selected owned hero through a callback;
//   a card of a hero the player lacks opens the not-owned hero popup and
//   leaves the selection where it was. The hero page and the weapon page's
//   hero picker (no filter: an empty filter group and no summon alarm) use it.
// - MenuCharacter: page 2 of the bottom menu, a CharacterOrder over the hero
//   detail view (InnerCharacter) of the selected hero. Closing the page
//   clears the heroes' new marks.
// - PopupCharacter (declared in battle_ui_layer.h, registry key 4): the hero
//   detail view over a list of heroes paged with previous and next buttons;
//   a hero that leaves the list is replaced by the list's first, an empty
//   list closes the popup.
//
// Cards rewrite a label only when its value changed (cached ints start at
// -1); only the cards near the visible part of the strip are enabled, and a
// card enabled again refills itself. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "core/number.h"
#include "core/resource_records.h"
#include "engine/scroll_view.h"
#include "engine/widgets.h"
#include "ui/common_widgets.h"

class BattleUILayer::CharacterOrder : public UIRoot {
public:
    class CharacterList;

    enum OwnType : int { Owned = 0, NotOwned = 1 };
    enum GroupType : int { SortGroup = 0, FilterGroup = 1 };
    enum SortType : int { ByStones = 0, ByDamage = 1, ByGrade = 2 };
    // Cards beyond the visible window that stay enabled.
    static constexpr int kCardsShown = 8;
    using SelectCallback = std::function<void(Resource::Character*)>;

    using UIRoot::Init;
    using UIRoot::Update;
    // Adopts the container; sort by stones, the owned heroes, the first one
    // selected. `withFilter` adds the owned / not-owned boxes and the alarm.
    virtual void Init(UILayer* layer, UIRoot* host, eng::Widget* container, SelectCallback onSelect,
                      bool withFilter);
    // Cards near the view enabled, every card refreshed; the summon alarm.
    void Update() override;
    void Clear() override;
    void ClearList();
    // Sorts by the current order; the selection follows its hero.
    void ChangeListType();
    // The cards of the owned or the not-owned heroes; nothing when shown.
    void ChangeOwnType(OwnType type);
    void GroupCallback(int key, GroupType group);
    // An owned hero becomes the selection, a not-owned one opens its popup;
    // the glow moves to the card either way and the callback runs with the
    // selected owned hero. Nothing for an index that is no card.
    void Select(int index);
    // The hero's card; nothing for none or a hero not listed.
    void Select(Resource::Character* hero);
    void OpenOwnedHero(int index);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int index);

    OwnType getOwnType() const { return ownType; }
    // Expires when the list goes: a popup it opened checks it first.
    std::weak_ptr<char> Token() const { return alive_; }
    Resource::Character* getSelected() const { return selected; }

    // ---- fields, in this order ----
    eng::ListView* list = nullptr;  // "ListView"
    CheckBoxGroup sortGroup;        // "CheckBox_Name", "CheckBox_Dmg", "CheckBox_Grade"
    CheckBoxGroup filterGroup;      // "CheckBox_Owed", "CheckBox_Locked" (with the filter)
    eng::Widget* alarm = nullptr;   // "Img_Alarm" (with the filter)
    int sort = ByStones;
    OwnType ownType = NotOwned;  // so that Init builds the owned list
    std::vector<Resource::Character*> heroes;
    std::vector<CharacterList*> rows;
    Resource::Character* selected = nullptr;
    SelectCallback onSelect;
    bool withFilter = false;
    bool lastAlarm = false;
    BattleUILayer* battle = nullptr;

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// One hero card ("Menu_Hero_List").
class BattleUILayer::CharacterOrder::CharacterList : public UIListRoot {
public:
    // The card template, loaded once per list build; cloned per card.
    static eng::Widget* getWidget();
    using UIListRoot::Init;
    void Init(UILayer* layer, UIRoot* order, eng::Widget* row) override;
    void Update(Resource::Character* hero);
    // Only on a change of state; the next Update refills the card.
    void setEnabled(bool enabled) override;
    void Select(bool on);

    eng::Widget* own = nullptr;            // "Own"
    eng::BitmapText* damage = nullptr;     // "Own"/"Txt_Hero_Damage"
    eng::Widget* notOwn = nullptr;         // "Not_Own"
    eng::LoadingBar* gauge = nullptr;      // "Not_Own"/"Pnl_Hero_Soul_Gauge"/"ProgressBar"
    eng::BitmapText* stones = nullptr;     // ... "Txt_Soul_Stone_Value"
    eng::Widget* notOwnMonster = nullptr;  // "Not_Own_Monster"
    eng::Widget* stars = nullptr;          // "Star_Panel"
    eng::Widget* icon = nullptr;           // "Pos_Img"
    eng::Widget* glow = nullptr;           // "Img_SelectGlow"
    eng::Widget* newMark = nullptr;        // "Img_New"
    eng::Widget* alarm = nullptr;          // "Img_Alarm"
    Resource::Character* hero = nullptr;   // the hero shown
    int lastGrade = -1;
    Number lastDamage = Number(-1);
    int lastStones = -1;
    bool rowEnabled = true;
};

// Page 2 of the bottom menu.
class BattleUILayer::MenuCharacter : public MenuRoot {
public:
    using MenuRoot::Init;
    // "Menu_Hero" in the menu; the strip with the filter, the detail view.
    void Init(UILayer* layer, UIRoot* menu, bool animated) override;
    // The detail view with the selected hero, then the strip.
    void Update() override;
    // The heroes' new marks go, then the strip and the detail view.
    void Clear() override;
    void OrderCallback(Resource::Character* hero);

    InnerCharacter* inner = nullptr;
    CharacterOrder* order = nullptr;
    Resource::Character* hero = nullptr;  // the selected hero
};
