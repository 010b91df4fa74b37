/*
 * Runs the weapon page: a card list of owned or not yet owned weapons, a detail panel for the
 * selected one, and a sliding hero picker. Taps and check boxes only change state such as the
 * selection, order, filter or tab; the per-frame Update compares that state with the last shown
 * values and redraws what differs, so writing -1 into such a value forces a redraw. Card k shows
 * entry k of the sorted list, and the two must stay equally long. Server actions go through the
 * owning layer, and their completions test a liveness token before touching the page.
 */
#include "battle_ui/menu_weapon.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/document.h"
#include "battle_ui/hero_menu.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "battle_ui/weapon_popups.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "engine/scroll_view.h"
#include "play/animation_object.h"
#include "ui/common_popups.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

// Accepts a null parent, so Init can caption the parts of a panel the layout does not have without
// a check at each call.
void SetText(eng::Widget* parent, const char* name, const std::string& text) {
    if (parent != nullptr) {
        Helper().SetChildText(parent, name, text);
    }
}

// A weapon without a stone record counts as having 0 stones, the same as a null weapon, so callers
// can compare the result without testing either pointer.
int Stones(const Resource::Weapon* weapon) {
    return weapon != nullptr && weapon->stoneRecord != nullptr ? weapon->stoneRecord->num : 0;
}

// Used only as the value of a tracking event; 0 stands for no current stage.
int StageLevel() {
    const Share::Stage* stage = Data().getCurrentStage();
    return stage != nullptr ? stage->lv : 0;
}

}  // namespace

// ---- MenuWeapon ----

bool BattleUILayer::MenuWeapon::Compare(SortType order, const Resource::Weapon* a,
                                        const Resource::Weapon* b) {
    // The result feeds std::sort, so each order has to be a strict one: comparing a weapon with
    // itself must give false. A value outside the enum falls back to the stone order.
    switch (order) {
        case SortFreeFirst:
            return GameData::CompareNotEquip_W(a, b);
        case SortGrade:
            return GameData::CompareGrade_W(a, b);
        case SortStone:
        default:
            return GameData::CompareStone_W(a, b);
    }
}

void BattleUILayer::MenuWeapon::BindButton(eng::Widget* button, ButtonType type, int index) {
    if (button != nullptr) {
        // The listener keeps a raw pointer to the page, so the button must not deliver touches
        // after the page is gone. The index matters only for Card, where it is the row's position;
        // the other types ignore it.
        button->addTouchEventListener(
            [this, type, index](eng::Widget* sender, eng::TouchEventType event) {
                ButtonCallback(sender, event, type, index);
            });
    }
}

void BattleUILayer::MenuWeapon::Init(UILayer* uiLayer, UIRoot* menu, bool animated) {
    // Null when the layer is of another type, which is why the actions below test the owner before
    // using it.
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, menu, Helper().getUIFileName("Menu_Weapon"));
    MenuRoot::Init(animated);
    // State is reset before the widget check, so a page whose layout failed to load is still
    // consistent: nothing is selected and Update returns at once.
    selected = nullptr;
    shown = nullptr;
    sort = SortStone;
    // Starts as the opposite of the filter wanted, because ChangeOwnType returns early when the
    // type is unchanged. With Owned here, the call near the end of Init would build no cards.
    ownType = NotOwned;
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    body = Body(this);
    listView = Find<eng::ListView>(body, "ListView");

    // GroupCallback casts the key of a ticked box straight to SortType, OwnType or MenuTap, so the
    // keys of these three groups have to stay in step with those enums.
    const char* const sorts[] = {"CheckBox_Name", "CheckBox_Equip", "CheckBox_Grade"};
    AddCheckBoxes(sortGroup, body, sorts);
    const char* const filters[] = {"CheckBox_Owed", "CheckBox_Locked"};
    AddCheckBoxes(filterGroup, body, filters);
    const char* const tabs[] = {"CheckBox_GetRoot", "CheckBox_Upgrade"};
    AddCheckBoxes(tabGroup, body, tabs);

    const struct {
        const char* label;
        const char* text;
    } labels[] = {
        {"Txt_EquipList", "WeaponList"},
        {"Txt_ArrangePiece", "ArrangeManyPiece"},
        {"Txt_ArrangeGrade", "ArrangeHighGrade"},
        {"Txt_ArrangeEquip", "ArrangeUnEquipedWeapon"},
        {"Txt_Hold", "Hold"},
        {"Txt_NotHold", "NotHold"},
        {"Txt_Equip", "Weapon"},
        {"Txt_GetRoute", "GetRoute"},
        {"Txt_Upgrade", "Promotion"},
    };
    for (const auto& entry : labels) {
        SetText(body, entry.label, UiText(entry.text));
    }

    detail = Find(body, "Panel_Equiped");
    image = Find(detail, "Img_Pos");
    nameText = Find<eng::BitmapText>(detail, "Txt_Equip_Name");
    stars = Find(detail, "Star_Panel");
    abilityText = Find<eng::BitmapText>(detail, "Txt_Equip_Abi");
    exclusiveNo = Find(detail, "Txt_Exclusive_No");
    exclusiveOn = Find(detail, "Txt_Exclusive_On");
    exclusiveOff = Find(detail, "Txt_Exclusive_Off");
    SetText(detail, "Txt_Exclusive_No", UiText("NoExclusiveWeapon"));
    SetText(detail, "Txt_Exclusive_On", UiText("ExclusiveWeaponOn"));
    SetText(detail, "Txt_Exclusive_Off", UiText("ExclusiveWeaponOff"));
    specialHero = Find<eng::BitmapText>(detail, "Txt_Special_Ability_Value_0");
    specialCaption = Find<eng::BitmapText>(detail, "Txt_Special_Ability_Value_1");
    specialText = Find<eng::BitmapText>(detail, "Txt_Special_Ability_Value_2");
    UIHelper::SetText(specialCaption, UiText("ExclusiveAbility"));
    eng::Widget* gaugePanel = Find(detail, "Pnl_Equip_Piece_Gauge");
    gauge = Find<eng::LoadingBar>(gaugePanel, "ProgressBar");
    gaugeText = Find<eng::BitmapText>(gaugePanel, "Txt_Soul_Stone_Value");
    if (auto* story = Find<eng::ListView>(detail, "ListView_Story")) {
        storyText = dynamic_cast<eng::BitmapText*>(story->getItem(0));
    }
    equipPanel = Find(detail, "Equip");
    SetText(equipPanel, "Txt_NotEquiped", UiText("StandbyWeapon"));
    SetText(equipPanel, "Txt_UnEquip", UiText("SelectEquipHero"));
    unEquipPanel = Find(detail, "UnEquip");
    holderIcon = Find(unEquipPanel, "Img_Pos");
    SetText(unEquipPanel, "Txt_Equiped", UiText("Equiped"));
    takeOffButton = Find<eng::Button>(unEquipPanel, "Btn_UnEquip");
    SetText(takeOffButton, "Txt_UnEquip", UiText("Dismount"));

    stagePanel = Find(body, "Pnl_Stage_List");
    dropList = Find<eng::ListView>(stagePanel, "ListView_DropStage");
    SetText(stagePanel, "Txt_Equip_Piece_Stage", UiText("GetRoute"));
    evolPanel = Find(body, "Pnl_Evol");
    evolGaugeText = Find<eng::BitmapText>(evolPanel, "Txt_Equip_Piece_Value");
    evolGauge = Find<eng::LoadingBar>(evolPanel, "ProgressBar");
    upgradeComplete = Find(evolPanel, "Txt_Upgrade_Complete");
    SetText(evolPanel, "Txt_Upgrade_Complete", UiText("PromotionComplete"));
    upgradeAble = Find(evolPanel, "Txt_Upgrade_Able");
    SetText(evolPanel, "Txt_Upgrade_Able", UiText("PromotionAble"));
    exchangeText = Find(evolPanel, "Txt_Exchange");
    // The caption is a format text filled with the stone-to-coin number from the level data,
    // written once here; Update only shows it for weapons of the top grade.
    SetText(evolPanel, "Txt_Exchange",
            FormatChecked("Evol_UI_Exchange_Weapon", DialogText("Evol_UI_Exchange_Weapon"),
                          {Data().levelData.stone_to_coin_num}));
    upgradeStars = Find(evolPanel, "Panel_Upgrade_Able");
    evolveButton = Find<eng::Button>(evolPanel, "Btn_Evolution");
    evolveLabel = Find<eng::BitmapText>(evolveButton, "Txt_Evo");
    UIHelper::SetText(evolveLabel, UiText("Promotion"));
    stoneImage = Find(evolPanel, "Pos_Img");
    evolAlarm = Find(evolPanel, "Img_Alarm");
    readyEffect = Find(evolPanel, "EffectPos_Evo");
    pageAlarm = Find(body, "Img_Alarm");
    notOwnedAlarm = Find(body, "Img_Alarm_2");

    // One handler serves all three groups, and the second argument tells it which enum the key
    // belongs to.
    sortGroup.Init([this](int key) { GroupCallback(key, Sort); });
    filterGroup.Init([this](int key) { GroupCallback(key, Filter); });
    tabGroup.Init([this](int key) { GroupCallback(key, Tab); });
    sortGroup.Check(sort);
    // The order matters: the cards must exist and be sorted before Select(0) can pick the first
    // one. With no owned weapon, Select(0) finds index 0 out of range and the page stays without a
    // selection.
    ChangeOwnType(Owned);
    ChangeMenuTap(GetRoute);
    Select(0);
    // The mark and its remembered value start out equal, so Update touches the mark only once a
    // weapon that is not owned becomes ready.
    Show(notOwnedAlarm, false);
    lastNotOwnedAlarm = false;
    BindButton(Find<eng::Button>(body, "Btn_Help"), Help);
    BindButton(Find<eng::Button>(body, "Btn_Exit"), Exit);
    BindButton(evolveButton, Evolve);
    // The panel shown for a free weapon and the button shown for a held one share one action;
    // ButtonCallback decides between equipping and taking off by the weapon's state at the moment
    // of the tap.
    BindButton(equipPanel, EquipOrTakeOff);
    BindButton(takeOffButton, EquipOrTakeOff);
    (void)h;
}

void BattleUILayer::MenuWeapon::ClearList() {
    // Rows and entries go together, since Update and Select pair them by index.
    ClearRows(rows, listView);
    listed.clear();
}

void BattleUILayer::MenuWeapon::ClearGetItemPanel() {
    // Each row is cleared through its own Clear before the list view drops its items, and the
    // container is emptied so that the next weapon's rows start from nothing.
    for (auto& row : getItemRows) {
        if (row.second != nullptr) {
            row.second->Clear();
        }
    }
    getItemRows.clear();
    if (dropList != nullptr) {
        dropList->removeAllItems();
    }
}

void BattleUILayer::MenuWeapon::ChangeListType() {
    // Only the pointers are sorted; the rows stay where they are. Row k then finds a different
    // weapon at entry k in the next Update and redraws itself, so a change of order creates no
    // widgets.
    std::sort(listed.begin(), listed.end(),
              [this](const Resource::Weapon* a, const Resource::Weapon* b) {
                  return Compare(sort, a, b);
              });
    // Moves the glow to the row that now stands for the selected weapon: if it was entry 3 and
    // sorts to entry 0, row 0 lights up. When the selection is null or not in this list, as with
    // the not-owned filter, nothing changes.
    Select(selected);
    if (eng::ListView* view = listView) {
        // The jump runs as an action of the list view instead of at once, and its function holds
        // only the view, not the page.
        view->runAction(eng::CallFunction::create([view] {
            view->jumpToLeft();
            UIHelper::getInstance()->ScrollViewEnableCheck(view);
        }));
    }
}

void BattleUILayer::MenuWeapon::ChangeOwnType(OwnType type) {
    // Picking the filter already in force keeps the existing rows and the scroll position.
    if (type == ownType) {
        return;
    }
    filterGroup.Check(type);
    ownType = type;
    ClearList();
    const GameData::ResourceData& data = Data().resourceData;
    // This is a copy, so sorting and shortening it leaves the order of the game data alone. The
    // weapons themselves are shared, which is how Update sees their new grades and stones.
    listed = type == Owned ? data.ownedWeapons : data.notOwnedWeapons;
    eng::Widget* templ = WeaponList::getWidget();
    for (size_t k = 0; k < listed.size() && templ != nullptr && listView != nullptr; ++k) {
        eng::Widget* row = templ->clone();
        auto* part = new WeaponList();
        part->Init(layer, this, row);
        row->setTouchEnabled(true);
        // The row is bound to its position, not to a weapon. A tap on row 2 looks up whatever
        // entry 2 holds at that time, so the binding stays right after each sort.
        BindButton(row, Card, static_cast<int>(k));
        listView->pushBackItem(row);
        rows.push_back(part);
    }
    // Keeps both lists equally long when rows could not be made: without a template or list view
    // there are 0 rows, and the entries shrink to 0 as well.
    listed.resize(std::min(listed.size(), rows.size()));
    ChangeListType();
}

void BattleUILayer::MenuWeapon::ChangeMenuTap(MenuTap next) {
    tabGroup.Check(next);
    tap = next;
    Enable(stagePanel, next == GetRoute);
    Enable(evolPanel, next == Evolution);
    if (next == Evolution) {
        // Forces the stone block of Update to run again, so the promotion panel gets its gauge,
        // stars, button and ready effect after being switched on, even if the stone count has not
        // moved.
        lastStones = -1;
    }
}

void BattleUILayer::MenuWeapon::GroupCallback(int key, GroupType group) {
    switch (group) {
        case Sort:
            sort = static_cast<SortType>(key);
            Doc().PlayEffect(kSoundButton);
            ChangeListType();
            break;
        case Filter:
            Doc().PlayEffect(kSoundButton);
            ChangeOwnType(static_cast<OwnType>(key));
            break;
        case Tab:
            Doc().PlayEffect(kSoundButton);
            ChangeMenuTap(static_cast<MenuTap>(key));
            // Opening the promotion tab is the one choice here that is tracked, along with the
            // current stage level.
            if (key == Evolution) {
                Doc().EventTracking(kEventMenu, "WEAPON_EVOLVE", std::to_string(StageLevel()));
            }
            break;
    }
}

void BattleUILayer::MenuWeapon::Select(int index) {
    if (index < 0 || index >= static_cast<int>(listed.size())) {
        return;
    }
    Resource::Weapon* weapon = listed[index];
    // Only an owned weapon becomes the selection. Tapping one that is not owned opens its popup
    // and leaves the detail panel on the previous weapon, although the glow below still moves to
    // the tapped card.
    if (weapon != nullptr && weapon->owned) {
        selected = weapon;
    } else {
        OpenOwnedEquip(index);
    }
    for (size_t k = 0; k < rows.size(); ++k) {
        rows[k]->Select(static_cast<int>(k) == index);
    }
}

void BattleUILayer::MenuWeapon::Select(Resource::Weapon* weapon) {
    if (weapon == nullptr) {
        return;
    }
    // Turns a weapon into its current position, which changes with each sort, and leaves the rest
    // to the index version. A weapon missing from the list is ignored.
    auto it = std::find(listed.begin(), listed.end(), weapon);
    if (it != listed.end()) {
        Select(static_cast<int>(it - listed.begin()));
    }
}

void BattleUILayer::MenuWeapon::OpenOwnedEquip(int index) {
    if (owner != nullptr && index >= 0 && index < static_cast<int>(listed.size())) {
        // The popup is handed this page, which is why Clear has to make it forget the page again.
        owner->CreatePopupOwnedEquip(listed[index], this);
    }
}

void BattleUILayer::MenuWeapon::Update() {
    MenuRoot::Update();
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    for (size_t k = 0; k < rows.size() && k < listed.size(); ++k) {
        // Must come before the row's Update: a row being switched on drops its remembered weapon,
        // and the Update right after then redraws it in the same frame.
        rows[k]->setEnabled(
            h.ScrollViewShowOnlyEnable(static_cast<int>(k), listView, kCardsShown, false));
        rows[k]->Update(listed[k]);
    }
    Resource::Weapon* weapon = selected;
    if (weapon != nullptr && weapon->share != nullptr) {
        const Share::Weapon* design = weapon->share;
        // Texts, images and the drop list depend only on which weapon is shown, so they are built
        // once per selection. Grade, stones and holder can change while the same weapon stays
        // selected and are compared separately below.
        if (weapon != shown) {
            shown = weapon;
            UIHelper::SetText(nameText, design->name);
            UIHelper::SetText(storyText, Doc().getDataExpText(2, design->index));
            UIHelper::SetText(abilityText, PassiveText(weapon));
            const bool special = HasSpecialAbility(weapon);
            Enable(exclusiveNo, !special);
            Enable(specialHero, special);
            Enable(specialCaption, special);
            Enable(specialText, special);
            if (special) {
                UIHelper::SetText(specialHero, SpecialHeroName(weapon));
                UIHelper::SetText(specialText, SpecialPassiveText(weapon));
            }
            // The old drop rows must go first, since the call below fills the same container and
            // list view for the new weapon.
            ClearGetItemPanel();
            int area = 0;
            int stage = 0;
            Data().getItemWorldStage(area, stage, weapon);
            std::weak_ptr<char> alive = alive_;
            BattleUILayer* battle = owner;
            h.CreateGetItemList(
                layer, this, dropList, getItemRows, design->grade <= kGoblinMaxGrade, true,
                [battle](eng::Widget*, eng::TouchEventType) {
                    if (battle != nullptr) {
                        battle->OpenMenuShop(kChestShop);
                    }
                },
                area, stage, nullptr);
            h.SetImage(image, design->Image);
            h.SetImage(stoneImage, design->StoneImage);
            // Makes the holder block below run in this same frame, even when the new weapon has
            // the same holder number as the last one, because the exclusive state depends on the
            // weapon too.
            lastHolder = -1;
        }
        // A holder number above 0 means a hero carries the weapon. This block has the last word on
        // the three exclusive captions, showing at most one of them.
        if (h.UpdateIfChanged(lastHolder, weapon->equip_character)) {
            const ExclusiveState exclusive = WeaponExclusiveState(weapon);
            Enable(exclusiveNo, exclusive == ExclusiveState::None);
            Enable(exclusiveOn, exclusive == ExclusiveState::On);
            Enable(exclusiveOff, exclusive == ExclusiveState::Off);
            const bool held = weapon->equip_character > 0;
            Enable(equipPanel, !held);
            Enable(unEquipPanel, held);
            const Share::Character* holder = Data().getCharacterData(weapon->equip_character);
            if (held && holder != nullptr) {
                h.SetImage(holderIcon, holder->Icon);
            } else if (holderIcon != nullptr) {
                // Without this, the icon of the previous holder would stay in place after the
                // weapon is taken off.
                holderIcon->removeAllChildren();
            }
        }
        // The comparison also stores the new count, so lastStones below is already the current
        // number. Of the two gauges, only the second call's result is kept as the answer to
        // whether the stones suffice.
        if (h.UpdateIfChanged(lastStones, Stones(weapon))) {
            h.ChangeStone(weapon, gauge, gaugeText);
            const bool enough = h.ChangeStone(weapon, evolGauge, evolGaugeText);
            const bool top = weapon->grade >= kTopGrade;
            Enable(upgradeComplete, top);
            Enable(exchangeText, top);
            Enable(upgradeStars, !top);
            Enable(upgradeAble, !top && enough);
            // The same button serves two purposes. At the top grade it exchanges a single stone,
            // so 1 stone lights it and 0 dims it; below that it promotes and lights only with
            // enough stones for the next grade. The two star panels then show the present grade
            // and the one after it, such as 2 and 3.
            if (top) {
                if (evolveButton != nullptr) {
                    evolveButton->setBright(lastStones >= 1);
                }
            } else {
                h.SetGradeImage(Find(upgradeStars, "Star_Panel_1"), weapon->grade);
                h.SetGradeImage(Find(upgradeStars, "Star_Panel_2"), weapon->grade + 1);
                if (evolveButton != nullptr) {
                    evolveButton->setBright(enough);
                }
            }
            h.SetEffect(readyEffect, enough, kReadyEffect);
            Show(pageAlarm, enough);
            Show(evolAlarm, enough);
        }
        if (h.UpdateIfChanged(lastGrade, weapon->grade)) {
            h.SetGradeImage(stars, weapon->grade);
            // The stones needed depend on the grade, so the gauges must be redrawn even if the
            // count is the same. The stone block has already run in this frame, so the redraw
            // comes with the next one.
            lastStones = -1;
            if (weapon->owned) {
                UIHelper::SetText(
                    evolveLabel,
                    DialogText(weapon->grade < kTopGrade ? "WeaponEvolution" : "Exchange"));
            }
            UIHelper::SetText(abilityText, PassiveText(weapon));
        }
    }
    if (characterOrder != nullptr) {
        characterOrder->Update();
    }
    // Looks at the not-owned weapons in the game data and not at the cards, so the mark also works
    // while the owned filter is on. One weapon that can be made is enough.
    bool ready = false;
    for (const Resource::Weapon* other : Data().resourceData.notOwnedWeapons) {
        ready = ready || (other != nullptr && other->isEvolAble);
    }
    if (h.UpdateIfChanged(lastNotOwnedAlarm, ready)) {
        Show(notOwnedAlarm, ready);
    }
}

void BattleUILayer::MenuWeapon::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                               ButtonType type, int index) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    Resource::Weapon* weapon = selected;
    switch (type) {
        case Card:
            Select(index);
            Doc().PlayEffect(kSoundButton);
            break;
        case EquipOrTakeOff:
            if (weapon == nullptr || owner == nullptr) {
                return;
            }
            // A held weapon is taken off only after the player confirms, which comes back here as
            // TakeOffOk; a free one opens the hero picker.
            if (weapon->equip_character > 0) {
                owner->CreatePopup(
                    UIPopupCommon::OkCancel, DialogText("UnEquip_Message"),
                    [this](eng::Widget* button, eng::TouchEventType touch) {
                        ButtonCallback(button, touch, TakeOffOk, 0);
                    },
                    nullptr);
            } else if (pickerLayout == nullptr) {
                // one picker at a time: a tap while one is open or closing
                // does nothing
                Doc().PlayEffect(kSoundButton);
                CreateCharacterOrder();
            }
            break;
        case Exit:
            CloseMenu();
            Doc().PlayEffect(kSoundButton);
            break;
        case Evolve: {
            if (weapon == nullptr || owner == nullptr) {
                return;
            }
            Doc().PlayEffect(kSoundEvolve);
            // The page may be closed before the effect ends. The callback then must not use it,
            // but it still has to give touches back to the layer, which is why the layer is
            // captured on its own.
            std::weak_ptr<char> alive = alive_;
            BattleUILayer* battle = owner;
            AnimationObject* effect =
                AnimationObject::createWithIndex(kEvolEffect, [this, alive, battle] {
                    if (!alive.expired()) {
                        ApplyEvol();
                    } else if (battle != nullptr) {
                        battle->SetTouchEnabled(true);
                    }
                });
            if (effect != nullptr && stoneImage != nullptr) {
                stoneImage->addChild(effect);
            }
            // Touches stay off while the effect plays, so a second tap cannot start another
            // promotion. ApplyEvol turns them on again, or the callback does when the page has
            // gone.
            owner->SetTouchEnabled(false);
            break;
        }
        case TakeOffOk:
            if (weapon != nullptr && owner != nullptr) {
                // Taking off uses the same action as equipping, given the hero who already holds
                // the weapon.
                owner->WeaponEquip(weapon, weapon->equippedHero);
                owner->CloseCommonPopup();
            }
            break;
        case PickerCancel:
            CloseCharacterOrder();
            Doc().PlayEffect(kSoundButton);
            break;
        case PickerConfirm:
            // The picker stays on screen while it slides out; without this test a second tap in
            // that time would send the equip action again.
            if (pickerClosing || weapon == nullptr || owner == nullptr) {
                return;
            }
            // The hero has to be read before closing, because closing can clear the picker at once
            // and set the picked hero to null.
            owner->WeaponEquip(weapon, pickedHero);
            CloseCharacterOrder();
            Doc().PlayEffect(kSoundButton);
            break;
        case Help:
            if (owner != nullptr) {
                owner->CreatePopupHelp(kHelpType);
            }
            Doc().PlayEffect(kSoundButton);
            break;
    }
}

void BattleUILayer::MenuWeapon::CreateCharacterOrder() {
    UIHelper& h = Helper();
    // A non-null layout is what marks the picker as open, so it is set back to null when the
    // picker cannot be shown; otherwise later taps would be ignored.
    pickerLayout = UIRoot::getWidget(h.getUIFileName("Menu_Weapon_Hero_List"));
    if (pickerLayout == nullptr || widget == nullptr) {
        pickerLayout = nullptr;
        return;
    }
    h.TranslateText(pickerLayout);
    pickerPanel = Find(pickerLayout, "CharacterList");
    eng::Button* cancel = Find<eng::Button>(pickerPanel, "Btn_Cancel");
    SetText(cancel, "Txt_Placement", UiText("Cancel"));
    pickerConfirm = Find<eng::Button>(pickerPanel, "Btn_Equip");
    SetText(pickerConfirm, "Txt_Placement", UiText("Equip"));
    SetText(pickerPanel, "Txt_Name", UiText("ArrangeManyPiece"));
    SetText(pickerPanel, "Txt_Grade", UiText("ArrangeHighGrade"));
    SetText(pickerPanel, "Txt_Damage", UiText("ArrangeHighDamage"));
    SetText(pickerPanel, "Txt_HeroList", UiText("HeroList"));
    SetText(pickerPanel, "Txt_SelectHero", UiText("SelectEquipHero2"));
    BindButton(cancel, PickerCancel);
    BindButton(pickerConfirm, PickerConfirm);
    // No hero is picked at the start, so the confirm button is dimmed until EquipCallback reports
    // an owned one.
    pickedHero = nullptr;
    if (pickerConfirm != nullptr) {
        pickerConfirm->setBright(false);
    }
    if (pickerPanel != nullptr) {
        pickerPanel->setUserObject(pickerConfirm);
        characterOrder = new CharacterOrder();
        characterOrder->Init(
            layer, this, pickerPanel, [this](Resource::Character* hero) { EquipCallback(hero); },
            false);
        // Slides the panel from its place in the layout to the origin; closing runs the same
        // movement down to kPickerClosedY.
        pickerPanel->runAction(eng::MoveTo::create(kPickerSeconds, eng::Vec2(0.0f, 0.0f)));
    }
    widget->addChild(pickerLayout, kZPicker);
}

void BattleUILayer::MenuWeapon::CloseCharacterOrder() {
    // A second close during the slide is ignored, so the panel gets one closing sequence and is
    // cleared once.
    if (pickerClosing || pickerLayout == nullptr) {
        return;
    }
    pickerClosing = true;
    // With no panel there is nothing to slide, so the picker is cleared directly.
    if (pickerPanel == nullptr) {
        ClearCharacterOrder();
        return;
    }
    std::weak_ptr<char> alive = alive_;
    pickerPanel->runAction(
        eng::Sequence::create({eng::MoveTo::create(kPickerSeconds, eng::Vec2(0.0f, kPickerClosedY)),
                               eng::CallFunction::create([this, alive] {
                                   // The page can be cleared during the slide, and its own Clear
                                   // has by then removed the picker.
                                   if (!alive.expired()) {
                                       ClearCharacterOrder();
                                   }
                               })}));
}

void BattleUILayer::MenuWeapon::ClearCharacterOrder() {
    if (characterOrder != nullptr) {
        // The field is emptied before Clear is called, so nothing reached from there, nor a later
        // Update, can find the old picker.
        CharacterOrder* order = characterOrder;
        characterOrder = nullptr;
        order->Clear();
    }
    if (pickerLayout != nullptr) {
        pickerLayout->removeFromParent();
    }
    pickerLayout = nullptr;
    pickerPanel = nullptr;
    pickerConfirm = nullptr;
    pickedHero = nullptr;
    // Resetting the flag together with the layout allows the picker to be opened again. All steps
    // here accept null, so the page's Clear can call this with no picker open.
    pickerClosing = false;
}

void BattleUILayer::MenuWeapon::EquipCallback(Resource::Character* hero) {
    // The choice is stored even if it is null or not owned; only the brightness of the confirm
    // button tells the difference.
    pickedHero = hero;
    if (pickerConfirm != nullptr) {
        pickerConfirm->setBright(hero != nullptr && hero->owned);
    }
}

void BattleUILayer::MenuWeapon::ApplyEvol() {
    Resource::Weapon* weapon = selected;
    if (owner == nullptr) {
        return;
    }
    std::weak_ptr<char> alive = alive_;
    if (weapon != nullptr && weapon->share != nullptr) {
        // The grade decides what the button did: below the top the weapon is promoted, at the top
        // 1 of its stones is exchanged.
        if (weapon->grade < kTopGrade) {
            owner->EvolWeapon(weapon, [this, alive] {
                if (!alive.expired()) {
                    ShowEvolResult();
                }
            });
        } else {
            // Read before the request, because the result popup is given the count from before the
            // exchange and the weapon may already hold the new one when the completion runs.
            const int stones = Stones(weapon);
            owner->ExchangeStone(1, weapon->share->index, [this, alive, stones] {
                if (!alive.expired()) {
                    ShowExchangeResult(stones);
                }
            });
        }
    }
    // Reached on both paths and also when there is no usable weapon, so the touches switched off
    // for the effect come back without waiting for the completion.
    owner->SetTouchEnabled(true);
}

void BattleUILayer::MenuWeapon::ShowEvolResult() {
    Resource::Weapon* weapon = selected;
    if (owner == nullptr || weapon == nullptr) {
        return;
    }
    // The completion runs later, so the weapon shown is the one selected by then, read again
    // above.
    owner->CreatePopupEvol(weapon);
    Doc().EventTracking(kEventEvolve, "EVOLVE",
                        weapon->share != nullptr ? weapon->share->name : std::string());
}

void BattleUILayer::MenuWeapon::ShowExchangeResult(int stones) {
    if (owner != nullptr && selected != nullptr) {
        owner->CreatePopupExchange(1, selected, stones);
    }
}

void BattleUILayer::MenuWeapon::Clear() {
    // Leaving the page is what ends the new marks; the cards keep theirs while it is open.
    Data().ClearUINew(kWeaponNewMark);
    if (owner != nullptr) {
        if (auto* popup = dynamic_cast<PopupNotOwnedEquip*>(
                owner->getRegistryPopup(PopupType::NotOwnedEquip))) {
            // The popup may still be open and was given a pointer to this page, so it has to drop
            // it before the page goes.
            popup->ForgetPage(this);
        }
    }
    // The picker, drop rows and cards belong to this page's widget tree, so they are cleared
    // before the base takes the page down.
    ClearCharacterOrder();
    ClearGetItemPanel();
    ClearList();
    selected = nullptr;
    shown = nullptr;
    UIPopupRoot::Clear();
}

// ---- MenuWeapon::WeaponList ----

eng::Widget* BattleUILayer::MenuWeapon::WeaponList::getWidget() {
    eng::Widget* layout = UIRoot::getWidget(Helper().getUIFileName("Menu_Weapon_List"));
    // Returns the card inside the layout, not the layout itself; the page clones it once for each
    // weapon.
    return layout != nullptr ? Find(layout, "Weapon_Card") : nullptr;
}

void BattleUILayer::MenuWeapon::WeaponList::Init(UILayer* uiLayer, UIRoot* page, eng::Widget* row) {
    UIListRoot::Init(uiLayer, page, row);
    if (widget == nullptr) {
        return;
    }
    own = Find(widget, "Own");
    notOwn = Find(widget, "Not_Own");
    Find(own, "Panel");
    Find(notOwn, "Panel");
    image = Find(widget, "Pos_Img");
    glow = Find(widget, "Img_SelectGlow");
    stars = Find(widget, "Star_Panel");
    eng::Widget* gaugePanel = Find(widget, "Pnl_Hero_Soul_Gauge");
    gauge = Find<eng::LoadingBar>(gaugePanel, "ProgressBar");
    gaugeText = Find<eng::BitmapText>(gaugePanel, "Txt_Soul_Stone_Value");
    newMark = Find(widget, "Img_New");
    alarm = Find(widget, "Img_Alarm");
    Show(glow, false);
}

void BattleUILayer::MenuWeapon::WeaponList::Update(Resource::Weapon* shownWeapon) {
    UIHelper& h = Helper();
    if (shownWeapon == nullptr || shownWeapon->share == nullptr || widget == nullptr) {
        return;
    }
    // A row gets another weapon after a sort, and none after setEnabled turned it on. Both end
    // here, and the two -1 values make the blocks below redraw stars, gauge and ready mark for it.
    if (shownWeapon != weapon) {
        weapon = shownWeapon;
        Enable(own, weapon->owned);
        Enable(notOwn, !weapon->owned);
        h.SetImage(image, weapon->share->Image);
        Show(newMark, weapon->isNew);
        lastGrade = -1;
        lastStones = -1;
    }
    // the gauge text follows the grade (stones to the next grade), the ready
    // mark the stones
    if (h.UpdateIfChanged(lastGrade, weapon->grade)) {
        h.SetGradeImage(stars, weapon->grade);
        h.ChangeStone(weapon, gauge, gaugeText);
    }
    if (h.UpdateIfChanged(lastStones, Stones(weapon))) {
        const int needed = Data().getEvolNum(weapon);
        // A need of 0 never counts as ready; without the first test a weapon with 0 stones and a
        // need of 0 would show the mark. With a need of 20, 19 stones hide it and 20 show it.
        Show(alarm, needed >= 1 && lastStones >= needed);
    }
}

void BattleUILayer::MenuWeapon::WeaponList::setEnabled(bool on) {
    // Called each frame for each row, so the work is done only when the state flips.
    if (on == rowEnabled) {
        return;
    }
    rowEnabled = on;
    UIListRoot::setEnabled(on);
    if (on) {
        // Forgetting the weapon makes the next Update treat it as new and redraw the whole card,
        // including the new mark.
        weapon = nullptr;
    }
}

void BattleUILayer::MenuWeapon::WeaponList::Select(bool on) {
    Show(glow, on);
}
