// The weapon and evolution tabs of the hero detail view.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "app/document.h"
#include "battle_ui/inner_character.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "battle_ui/weapon_popups.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "engine/scroll_view.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

// Values of design->type that EvolPanel::Update tells apart. A stone hero gets the evolve or
// exchange view and a monster hero the coin value, while for a hero of neither type Update returns
// before grade or stones are drawn.
constexpr int kStoneHero = 0;
constexpr int kMonsterHero = 1;

// A null parent is skipped, so the Init methods can label panels that Find did not return without
// testing each one first.
void SetText(eng::Widget* parent, const char* name, const std::string& text) {
    if (parent != nullptr) {
        Helper().SetChildText(parent, name, text);
    }
}

// Serves weapon and hero records alike, since it needs only a num field. A null record counts as 0
// stones, and because 0 differs from the -1 that lastStones holds after a reset, the gauge is
// still drawn once for it.
template <class Stone>
int StonesOf(const Stone* record) {
    return record != nullptr ? record->num : 0;
}

// Clears the row objects first, then empties the map so that no pointer to a cleared row is left
// for a later pass, and drops the list items last. Null entries are passed over, and a null list
// skips only the final step.
void ClearRows(std::map<int, UIRoot*>& rows, eng::ListView* list) {
    for (auto& row : rows) {
        if (row.second != nullptr) {
            row.second->Clear();
        }
    }
    rows.clear();
    if (list != nullptr) {
        list->removeAllItems();
    }
}

}  // namespace

// ---- WeaponPanel ----

bool BattleUILayer::InnerCharacter::WeaponPanel::Compare(LineType order, const Resource::Weapon* a,
                                                         const Resource::Weapon* b) {
    // ChangeLine hands this to std::sort, so each order chosen here must be a strict weak
    // ordering: no weapon comes before itself, and if a comes before b, then b must not come
    // before a. A value outside the cases falls back to the FreeFirst order.
    switch (order) {
        case Grade:
            return GameData::CompareGrade_W(a, b);
        case Stone:
            return GameData::CompareStone_W(a, b);
        case FreeFirst:
        default:
            return GameData::CompareNotEquip_W(a, b);
    }
}

ExclusiveState BattleUILayer::InnerCharacter::WeaponPanel::CheckSpPassive(
    const Resource::Weapon* weapon) {
    return WeaponExclusiveState(weapon);
}

// Looks up the widgets and sets the fixed texts once, then leaves the panel in its empty state;
// weapon, grade and stones are filled in by Update. If the layout gives no widget, nothing is
// bound and Update returns early as well.
void BattleUILayer::InnerCharacter::WeaponPanel::Init(UILayer* uiLayer, UIRoot* view) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIRoot::Init(uiLayer, view, Helper().getUIFileName("HeroIn_Weapon"));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    if (view != nullptr && view->widget != nullptr) {
        h.AddChildFindGuide(view->widget, widget);
    }
    // Keys 0 to 2 stand for CheckBox_1 to CheckBox_3. GroupCallback casts the key straight to
    // LineType, so the enum values must follow the order of the boxes in the layout.
    for (int k = 0; k < 3; ++k) {
        if (auto* box = Find<eng::CheckBox>(widget, "CheckBox_" + std::to_string(k + 1))) {
            group.AddCheckBox(k, box);
        }
    }
    listView = Find<eng::ListView>(widget, "ListView");
    if (auto* slider = Find<eng::Slider>(widget, "Slider"); slider != nullptr && listView) {
        // The scroll callback is handed only the list and the event, so the slider travels with
        // the list as its user object.
        listView->setUserObject(slider);
        listView->addEventListener([](eng::Widget* sender, eng::ScrollEventType event) {
            UIHelper::getInstance()->ScrollViewSliderChangeCallback(sender, event);
        });
    }
    equiped = Find(widget, "Panel_Equiped");
    stars = Find(equiped, "Star_Panel");
    nameText = Find<eng::BitmapText>(equiped, "Txt_Equip_Name");
    image = Find(equiped, "Pos_Img");
    // The order has to follow the values of ExclusiveState, because SwitchSpPassive compares the
    // index of each label with that value. Value 0 lights Txt_Exclusive_On, 1 Txt_Exclusive_Off
    // and 2 Txt_Exclusive_No.
    const char* states[] = {"Txt_Exclusive_On", "Txt_Exclusive_Off", "Txt_Exclusive_No"};
    const char* stateTexts[] = {"ExclusiveWeaponOn", "ExclusiveWeaponOff", "NoExclusiveWeapon"};
    for (int k = 0; k < 3; ++k) {
        exclusive[k] = Find(equiped, states[k]);
        SetText(equiped, states[k], UiText(stateTexts[k]));
    }
    eng::Widget* gaugePanel = Find(equiped, "Pnl_Equip_Piece_Gauge");
    gauge = Find<eng::LoadingBar>(gaugePanel, "ProgressBar");
    gaugeText = Find<eng::BitmapText>(gaugePanel, "Txt_Equip_Piece_Value");
    abilityText = Find<eng::BitmapText>(equiped, "Txt_Equip_Abi");
    spPassive = Find(equiped, "Pnl_Sp_Passive");
    spHeroText = Find<eng::BitmapText>(spPassive, "Txt_Char_Name_Value");
    spAbilityText = Find<eng::BitmapText>(spPassive, "Txt_Abi_Content");
    SetText(spPassive, "Txt_Special_Ability_Value_1", UiText("ExclusiveAbility"));
    SetText(equiped, "Txt_Equiped", UiText("EquipedWeapon"));
    takeOff = Find<eng::Button>(equiped, "Btn_Equip");
    SetText(takeOff, "Txt_UnEquip", UiText("Dismount"));
    notEquiped = Find(widget, "Panel_Not_Equiped");
    SetText(notEquiped, "Txt_NotEquiped", UiText("NoEquipedWeapon"));
    SetText(notEquiped, "Txt_Equiped", UiText("EquipedWeapon"));
    SetText(widget, "Txt_Owed_Equip", UiText("HoldWeapon"));
    SetText(widget, "Txt_UnEquipedWeapon", UiText("ArrangeUnEquipedWeapon"));
    SetText(widget, "Txt_ArrangeHighGrade", UiText("ArrangeHighGrade"));
    SetText(widget, "Txt_ArrangeManyPiece", UiText("ArrangeManyPiece"));
    noWeapon = Find(widget, "Txt_NoEquip");
    SetText(widget, "Txt_NoEquip", UiText("NoWeapon"));
    Show(noWeapon, false);
    group.Init([this](int key) { GroupCallback(key); });
    ChangeLine(FreeFirst);
    RenewEquipWeapon();
    if (takeOff != nullptr) {
        takeOff->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, TakeOff);
        });
    }
}

// Rebuilds listed from scratch: the owned weapons, less null entries and the one the shown hero
// holds, sorted by next. It touches no row itself; the next Update hands the new order to the
// rows. With 5 weapons owned and one of them held by this hero, 4 are listed.
void BattleUILayer::InnerCharacter::WeaponPanel::ChangeLine(LineType next) {
    group.Check(next);
    line = next;
    listed.clear();
    // Without a hero nothing counts as held, so all non-null weapons are listed. Weapons held by
    // other heroes stay in the list in either case.
    const Resource::Weapon* held = hero != nullptr ? hero->weapon : nullptr;
    for (Resource::Weapon* weapon : Data().resourceData.ownedWeapons) {
        if (weapon != nullptr && weapon != held) {
            listed.push_back(weapon);
        }
    }
    // std::sort is not stable, so weapons that tie under Compare may come out in either order
    // after a rebuild.
    std::sort(listed.begin(), listed.end(),
              [next](const Resource::Weapon* a, const Resource::Weapon* b) {
                  return Compare(next, a, b);
              });
}

void BattleUILayer::InnerCharacter::WeaponPanel::GroupCallback(int next) {
    ChangeLine(static_cast<LineType>(next));
}

// Forgets the drawn weapon and falls back to the empty panel. If the hero holds a weapon, the next
// Update finds it different from null and fills the panel again; if not, the panel is already
// right.
void BattleUILayer::InnerCharacter::WeaponPanel::RenewEquipWeapon() {
    shown = nullptr;
    Enable(equiped, false);
    Enable(notEquiped, true);
}

// Reads lastExclusive, so it has to run after Update has stored the new state there. One label at
// most is enabled, the one whose index equals the state.
void BattleUILayer::InnerCharacter::WeaponPanel::SwitchSpPassive() {
    Show(spPassive, lastExclusive != static_cast<int>(ExclusiveState::None));
    for (int k = 0; k < 3; ++k) {
        Enable(exclusive[k], k == lastExclusive);
    }
}

void BattleUILayer::InnerCharacter::WeaponPanel::ClearList() {
    ClearRows(rows, listView);
}

// Made to be called again and again: each part is redrawn only when its cached value (hero, shown,
// lastExclusive, lastGrade, lastStones, lastRowCount) no longer matches. To force a redraw, set
// the cache to a value the data cannot have.
void BattleUILayer::InnerCharacter::WeaponPanel::Update(Resource::Character* shownHero) {
    if (shownHero == nullptr || widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    if (shownHero != hero) {
        hero = shownHero;
        // A new hero means a different held weapon to leave out, so the list is rebuilt in the
        // order already chosen.
        ChangeLine(line);
        if (eng::ListView* view = listView) {
            // Queued as an action on the list, since the rows for the new hero are only made
            // further down in this method.
            view->runAction(eng::CallFunction::create([view] {
                view->jumpToTop();
                UIHelper::getInstance()->ScrollViewEnableCheck(view);
            }));
        }
    }
    Resource::Weapon* weapon = hero->weapon;
    if (weapon != shown) {
        shown = weapon;
        Enable(equiped, weapon != nullptr);
        Enable(notEquiped, weapon == nullptr);
        if (weapon != nullptr && weapon->share != nullptr) {
            // Neither value can match real data: grades are not negative, and 3 lies past the
            // label indexes 0 to 2. Both checks below therefore fire for the new weapon, even when
            // it has the same grade and state as the last one.
            lastGrade = -1;
            lastExclusive = 3;
            UIHelper::SetText(nameText, weapon->share->name);
            h.SetImage(image, weapon->share->Image);
            if (HasSpecialAbility(weapon)) {
                UIHelper::SetText(spHeroText, SpecialHeroName(weapon));
                UIHelper::SetText(spAbilityText, SpecialPassiveText(weapon));
            }
        }
    }
    if (weapon != nullptr) {
        if (h.UpdateIfChanged(lastExclusive, static_cast<int>(CheckSpPassive(weapon)))) {
            SwitchSpPassive();
        }
        // The grade check comes before the stone check because it resets lastStones. The gauge is
        // then redrawn after a grade change even if the stone count stayed the same, say 10 before
        // and after.
        if (h.UpdateIfChanged(lastGrade, weapon->grade)) {
            lastStones = -1;
            h.SetGradeImage(stars, weapon->grade);
            UIHelper::SetText(abilityText, PassiveText(weapon));
        }
        if (h.UpdateIfChanged(lastStones, StonesOf(weapon->stoneRecord))) {
            h.ChangeStone(weapon, gauge, gaugeText);
        }
    }
    // the rows follow the count of weapons listed (-1 at first, so an empty
    // list shows its label too)
    if (h.UpdateIfChanged(lastRowCount, static_cast<int>(listed.size()))) {
        ClearList();
        eng::Widget* templ = WeaponList::getWidget();
        for (size_t k = 0; k < listed.size() && templ != nullptr && listView != nullptr; ++k) {
            // The template is cloned for each weapon, so a single getWidget call serves the whole
            // list.
            eng::Widget* row = templ->clone();
            auto* part = new WeaponList();
            part->panel = this;
            part->Init(layer, this, row);
            listView->pushBackItem(row);
            rows.push_back(part);
        }
        if (eng::ListView* view = listView) {
            view->runAction(eng::CallFunction::create(
                [view] { UIHelper::getInstance()->ScrollViewEnableCheck(view); }));
        }
        Show(noWeapon, listed.empty());
    }
    // Rows keep their place and take whatever weapon now stands at their index, so a new sort
    // order with the same count needs no new rows. Both sizes bound the loop, because there can be
    // fewer rows than weapons when the row template was not found.
    for (size_t k = 0; k < rows.size() && k < listed.size(); ++k) {
        rows[k]->setEnabled(
            h.ScrollViewShowOnlyEnable(static_cast<int>(k), listView, kRowsShown, true));
        rows[k]->Update(listed[k]);
    }
}

// Rows are switched on with the panel but not switched off with it; Update then decides row by row
// which ones stay enabled.
void BattleUILayer::InnerCharacter::WeaponPanel::setEnabled(bool on) {
    Panel::setEnabled(on);
    if (on) {
        for (WeaponList* row : rows) {
            row->setEnabled(true);
        }
    }
    // Runs for both on and off, so the next Update after either one draws the held weapon afresh.
    RenewEquipWeapon();
}

// Sends the weapon the hero already holds together with that hero, through the same WeaponEquip
// call the rows use for equipping. A hero with no weapon sends nothing, yet the list is still
// rebuilt and the sound played.
void BattleUILayer::InnerCharacter::WeaponPanel::ButtonCallback(eng::Widget* sender,
                                                                eng::TouchEventType event,
                                                                ButtonType) {
    if (!UIHelper::IsTap(sender, event) || hero == nullptr) {
        return;
    }
    if (owner != nullptr && hero->weapon != nullptr) {
        owner->WeaponEquip(hero->weapon, hero);
    }
    // Reads hero->weapon again, so that a weapon the hero no longer holds enters the list. Update
    // then sees the longer list and makes the extra row.
    ChangeLine(line);
    Doc().PlayEffect(kSoundEquip);
}

void BattleUILayer::InnerCharacter::WeaponPanel::Clear() {
    ClearList();
    UIRoot::Clear();
}

// ---- WeaponPanel::WeaponList ----

eng::Widget* BattleUILayer::InnerCharacter::WeaponPanel::WeaponList::getWidget() {
    // Returns the row node inside the layout, not the layout itself, and null when the layout did
    // not load. The caller must check for null before cloning.
    eng::Widget* layout = UIRoot::getWidget(Helper().getUIFileName("HeroIn_Weapon_List"));
    return layout != nullptr ? Find(layout, "Weapon_Row") : nullptr;
}

// Gives 0 for a weapon some hero holds and 1 for a free one. An equip_character of 12 gives 0; an
// id of 0 or below, or a null weapon, gives 1.
int BattleUILayer::InnerCharacter::WeaponPanel::WeaponList::CheckType(
    const Resource::Weapon* weapon) {
    return weapon != nullptr && weapon->equip_character > 0 ? 0 : 1;
}

void BattleUILayer::InnerCharacter::WeaponPanel::WeaponList::Init(UILayer* uiLayer,
                                                                  UIRoot* weaponPanel,
                                                                  eng::Widget* row) {
    UIListRoot::Init(uiLayer, weaponPanel, row);
    if (widget == nullptr) {
        return;
    }
    equipButton = Find<eng::Button>(widget, "Btn_Equip");
    equip = Find(equipButton, "Equip");
    otherEquip = Find(equipButton, "Other_Equip");
    holderIcon = Find(otherEquip, "Pos_Img");
    SetText(otherEquip, "Txt_Dismount", UiText("Dismount2"));
    image = Find(widget, "Pos_Img");
    nameText = Find<eng::BitmapText>(widget, "Txt_Equip_Name");
    stars = Find(widget, "Star_Panel");
    // Both buttons share ButtonCallback. The type is captured by value, since bind has returned
    // long before a touch arrives.
    auto bind = [this](eng::Widget* button, ButtonType type) {
        if (button != nullptr) {
            button->addTouchEventListener(
                [this, type](eng::Widget* sender, eng::TouchEventType event) {
                    ButtonCallback(sender, event, type);
                });
        }
    };
    bind(equipButton, Equip);
    bind(Find<eng::Button>(widget, "Btn_Info"), Info);
}

// Takes the weapon that now stands at this row's index, which can change with each sort. A weapon
// without share data leaves the row as it was.
void BattleUILayer::InnerCharacter::WeaponPanel::WeaponList::Update(Resource::Weapon* shownWeapon) {
    if (shownWeapon == nullptr || shownWeapon->share == nullptr || widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    if (shownWeapon != weapon) {
        weapon = shownWeapon;
        lastGrade = -1;
        // CheckType returns only 0 or 1, so 2 makes the holder part below redraw for the new
        // weapon. The -1 in lastGrade does the same for the stars.
        lastHolderState = 2;
        UIHelper::SetText(nameText, weapon->share->name);
        h.SetImage(image, weapon->share->Image);
    }
    if (h.UpdateIfChanged(lastGrade, weapon->grade)) {
        h.SetGradeImage(stars, weapon->grade);
    }
    if (h.UpdateIfChanged(lastHolderState, CheckType(weapon))) {
        // UpdateIfChanged has already stored the new state in lastHolderState, so it can be read
        // back here instead of calling CheckType a second time.
        const bool free = lastHolderState == 1;
        Show(equip, free);
        Show(otherEquip, !free);
        SetText(equip, "Txt_Equip", free ? DialogText("Equip") : UiText("Dismount2"));
        if (!free) {
            const Share::Character* holder = Data().getCharacterData(weapon->equip_character);
            if (holder != nullptr) {
                h.SetImage(holderIcon, holder->Icon);
            }
        }
    }
}

void BattleUILayer::InnerCharacter::WeaponPanel::WeaponList::setEnabled(bool on) {
    // WeaponPanel::Update calls this for the rows on each pass. Without the early return, a row
    // that stays on would reset lastHolderState every time and redraw its holder and icon on every
    // pass.
    if (on == rowEnabled) {
        return;
    }
    rowEnabled = on;
    UIListRoot::setEnabled(on);
    if (on) {
        // A row that comes back on may have missed changes, so the next Update draws its button
        // and holder icon again.
        lastHolderState = 2;
    }
}

// Works through the panel: the row supplies its weapon, the panel the hero and the owner. A row
// with no panel ignores taps.
void BattleUILayer::InnerCharacter::WeaponPanel::WeaponList::ButtonCallback(
    eng::Widget* sender, eng::TouchEventType event, ButtonType type) {
    if (!UIHelper::IsTap(sender, event) || panel == nullptr) {
        return;
    }
    switch (type) {
        case Equip:
            if (panel->owner != nullptr) {
                panel->owner->WeaponEquip(weapon, panel->hero);
            }
            // Equipping changes which weapon is left out of the list, so it is rebuilt in the
            // current order rather than the row being patched.
            panel->ChangeLine(panel->line);
            Doc().PlayEffect(WeaponPanel::kSoundEquip);
            break;
        case Info:
            if (panel->owner != nullptr) {
                panel->owner->CreatePopupWeaponInfo(weapon);
            }
            Doc().PlayEffect(kSoundButton);
            break;
    }
}

// ---- EvolPanel ----

void BattleUILayer::InnerCharacter::EvolPanel::Init(UILayer* uiLayer, UIRoot* detailView) {
    // Both casts give null for an object of another type. ButtonCallback needs owner and view
    // alike, so with either one null a tap does nothing.
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    view = dynamic_cast<InnerCharacter*>(detailView);
    UIRoot::Init(uiLayer, detailView, Helper().getUIFileName("HeroIn_Evol"));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    if (detailView != nullptr && detailView->widget != nullptr) {
        h.AddChildFindGuide(detailView->widget, widget);
    }
    monsterPanel = Find(widget, "Pnl_Monster");
    monsterImage = Find(monsterPanel, "Pos_MonsterImage");
    coinText = Find<eng::BitmapText>(monsterPanel, "Txt_ManaCoin_Value");
    SetText(monsterPanel, "Txt_Explain_0", UiText("ThisIsMonster"));
    SetText(monsterPanel, "Txt_Explain_1", UiText("MonsterExp"));
    evoAble = Find(widget, "Panel_Evo_Able");
    exchangeText = Find(widget, "Txt_Exchange");
    SetText(widget, "Txt_Exchange",
            FormatChecked("Evol_UI_Exchange", DialogText("Evol_UI_Exchange"),
                          {Data().levelData.stone_to_coin_num}));
    gauge = Find<eng::LoadingBar>(widget, "ProgressBar");
    gaugeText = Find<eng::BitmapText>(widget, "Txt_Soul_Stone_Value");
    evoAbleText = Find(widget, "Txt_Evo_Able");
    SetText(widget, "Txt_Evo_Able", UiText("EvoAble"));
    alarm = Find(widget, "Img_Alarm");
    evoComplete = Find(widget, "Txt_Evo_Complete");
    SetText(widget, "Txt_Evo_Complete", UiText("EvoComplete"));
    evolveButton = Find<eng::Button>(widget, "Btn_Evolution");
    evolveLabel = Find<eng::BitmapText>(evolveButton, "Txt_Evo");
    stoneImage = Find(widget, "Pos_Img");
    readyEffect = Find(widget, "EffectPos_Evo");
    getItemList = Find<eng::ListView>(widget, "ListView");
    SetText(widget, "Txt_Soul_Stone_Stage", UiText("GetRoute"));
    if (evolveButton != nullptr) {
        evolveButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Evolve);
        });
    }
}

// Works in two stages. A new hero switches the monster panel and rebuilds the rows of places to
// get stones; after that, only a changed grade or stone count causes a redraw. Monsters leave
// after the coin value and never reach the stone code.
void BattleUILayer::InnerCharacter::EvolPanel::Update(Resource::Character* shownHero) {
    if (shownHero == nullptr || shownHero->share == nullptr || widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    const Share::Character* design = shownHero->share;
    if (shownHero != hero) {
        hero = shownHero;
        const bool monster = design->type == kMonsterHero;
        Enable(monsterPanel, monster);
        h.SetImage(monster ? monsterImage : stoneImage, design->StoneImage);
        ClearRows(getItemRows, getItemList);
        // left at 0 when no world stage drops these stones
        int area = 0;
        int stage = 0;
        Data().getItemWorldStage(area, stage, hero);
        // The row callbacks capture this and may outlive the panel. They test the weak copy of
        // alive_ first, which expires once the panel's own pointer is gone, and touch no member
        // before that.
        std::weak_ptr<char> alive = alive_;
        h.CreateGetItemList(
            layer, this, getItemList, getItemRows, design->grade <= kGoblinMaxGrade, !monster,
            [this, alive](eng::Widget*, eng::TouchEventType) {
                if (!alive.expired()) {
                    OpenMenuShop();
                }
            },
            area, stage,
            [this, alive](eng::Widget*, eng::TouchEventType) {
                if (!alive.expired()) {
                    ParentClose();
                }
            });
        // Makes the grade check below fire for the new hero, which in turn resets lastStones for a
        // stone hero.
        lastGrade = -1;
    }
    if (design->type == kMonsterHero) {
        if (h.UpdateIfChanged(lastGrade, hero->grade)) {
            // 24 bytes are ample: the longest 32-bit int, -2147483648, takes 11 characters and the
            // closing null.
            char coins[24];
            std::snprintf(coins, sizeof coins, "%d", Data().getMonsterExchangeCoin(hero->grade));
            UIHelper::SetText(coinText, coins);
        }
        return;
    }
    if (design->type != kStoneHero) {
        return;
    }
    if (h.UpdateIfChanged(lastGrade, hero->grade)) {
        lastStones = -1;
        const bool top = hero->grade >= kTopGrade;
        if (!top) {
            // Below the top grade the two star panels show the step: a hero at grade 2 gets 2
            // stars in the first and 3 in the second. At the top there is no next grade, so the
            // texts for exchange and completion take their place.
            h.SetGradeImage(Find(evoAble, "Star_Panel_1"), hero->grade);
            h.SetGradeImage(Find(evoAble, "Star_Panel_2"), hero->grade + 1);
        } else {
            Enable(evoAbleText, false);
            Enable(alarm, false);
        }
        UIHelper::SetText(evolveLabel, DialogText(top ? "Exchange" : "Evolution"));
        Enable(evoAble, !top);
        Enable(exchangeText, top);
        Enable(evoComplete, top);
    }
    if (h.UpdateIfChanged(lastStones, StonesOf(hero->stoneRecord))) {
        ChangeStone();
    }
}

// The helper draws the gauge and tells whether the stones suffice; button, text, alarm and effect
// follow from that answer. A top-grade hero exchanges stones instead, for which 1 is enough, so
// the button is bright with 1 stone even when the helper says no.
void BattleUILayer::InnerCharacter::EvolPanel::ChangeStone() {
    UIHelper& h = Helper();
    const bool enough = h.ChangeStone(hero, gauge, gaugeText);
    const bool top = hero != nullptr && hero->grade >= kTopGrade;
    if (evolveButton != nullptr) {
        evolveButton->setBright(enough || (top && StonesOf(hero->stoneRecord) >= 1));
    }
    Enable(evoAbleText, enough);
    Enable(alarm, enough);
    h.SetEffect(readyEffect, enough, kReadyEffect);
}

// The tap only starts the effect; the request itself goes out from ApplyEvol when the effect calls
// back. Touch is off in between, which keeps a second tap from starting another evolution.
void BattleUILayer::InnerCharacter::EvolPanel::ButtonCallback(eng::Widget* sender,
                                                              eng::TouchEventType event,
                                                              ButtonType) {
    if (!UIHelper::IsTap(sender, event) || hero == nullptr || view == nullptr || owner == nullptr) {
        return;
    }
    Doc().PlayEffect(kSoundEvolve);
    std::weak_ptr<char> alive = alive_;
    // Kept apart from owner because the callback may run after the panel is gone, when owner can
    // no longer be read but touch must still be turned on again.
    BattleUILayer* battle = owner;
    owner->SetTouchEnabled(false);
    view->CreateEvolEffect([this, alive, battle] {
        if (!alive.expired()) {
            ApplyEvol();
        } else if (battle != nullptr) {
            battle->SetTouchEnabled(true);
        }
    });
}

// Below the top grade it asks for an evolution, at the top for an exchange of stones. The result
// popups open from the reply callbacks, and only while the panel still exists.
void BattleUILayer::InnerCharacter::EvolPanel::ApplyEvol() {
    if (owner == nullptr) {
        return;
    }
    if (hero != nullptr && hero->share != nullptr) {
        std::weak_ptr<char> alive = alive_;
        if (hero->grade < kTopGrade) {
            owner->EvolCharacter(hero, [this, alive] {
                if (!alive.expired()) {
                    ShowEvolResult();
                }
            });
        } else {
            // Taken before the request, since the exchange may change the record by the time the
            // reply arrives and the popup is to be given the count from before it.
            const int stones = StonesOf(hero->stoneRecord);
            owner->ExchangeStone(0, hero->share->index, [this, alive, stones] {
                if (!alive.expired()) {
                    ShowExchangeResult(stones);
                }
            });
        }
    }
    // Reached on both paths and also with a null hero, so the touch lock set in ButtonCallback is
    // lifted as soon as the request call returns.
    owner->SetTouchEnabled(true);
}

void BattleUILayer::InnerCharacter::EvolPanel::ShowEvolResult() {
    if (owner == nullptr || hero == nullptr) {
        return;
    }
    owner->CreatePopupEvol(hero);
    Doc().EventTracking(kEventEvolve, "EVOLVE",
                        hero->share != nullptr ? hero->share->name : std::string());
}

void BattleUILayer::InnerCharacter::EvolPanel::ShowExchangeResult(int stones) {
    if (owner != nullptr && hero != nullptr) {
        owner->CreatePopupExchange(0, hero, stones);
    }
}

void BattleUILayer::InnerCharacter::EvolPanel::OpenMenuShop() {
    if (owner != nullptr) {
        owner->OpenMenuShop(kChestShop);
    }
    ParentClose();
}

// Closes the surrounding popup only when the detail view was opened with parentType
// OwnedHeroPopup; in other places the call does nothing. A popup that is closed or closing is left
// alone, so its close action is not started twice.
void BattleUILayer::InnerCharacter::EvolPanel::ParentClose() {
    if (view == nullptr || view->parentType != OwnedHeroPopup) {
        return;
    }
    if (auto* popup = dynamic_cast<UIPopupRoot*>(view->host);
        popup != nullptr && popup->getState() != UIPopupRoot::State::Close &&
        popup->getState() != UIPopupRoot::State::Closing) {
        popup->Close(UIPopupRoot::CloseActionType::Fade);
    }
}

void BattleUILayer::InnerCharacter::EvolPanel::setEnabled(bool on) {
    Panel::setEnabled(on);
    if (on) {
        // With no hero remembered, the next Update treats even the same hero as new and rebuilds
        // the images, rows and texts.
        hero = nullptr;
        lastGrade = -1;
    }
}

void BattleUILayer::InnerCharacter::EvolPanel::Clear() {
    // The rows go first, while getItemList still belongs to a live widget tree.
    ClearRows(getItemRows, getItemList);
    UIRoot::Clear();
}
