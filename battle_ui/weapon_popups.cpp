/*
 * Builds three popups for one weapon: each Init loads a layout, fills it from the weapon record
 * and its design, and binds the buttons. Taps go through ButtonCallback, which turns them into a
 * call on the battle layer, a close, or both. Only the not-owned popup keeps working after Init:
 * its Update follows the stone count, and a summon's answer returns through SpawnCallback.
 * Callbacks that may arrive late hold a weak token and check it before they touch the popup. The
 * free functions at the top decide and word a weapon's exclusive ability.
 */
#include "battle_ui/weapon_popups.h"

#include <string>
#include <utility>

#include "app/document.h"
#include "battle_ui/goblin_fairy_events.h"
#include "battle_ui/menu_weapon.h"
#include "battle_ui/screen_access.h"
#include "core/game_data.h"
#include "engine/layout_animation.h"
#include "play/animation_object.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr const char* kEvolAnimation = "ItemEvol_Effect";
constexpr int kMainMenuChestShop = 1;

// Closing, or closed: a popup's buttons and callbacks then do nothing more.
bool Leaving(const UIPopupRoot& popup) {
    return popup.state == UIPopupRoot::State::Close || popup.state == UIPopupRoot::State::Closing;
}

void SetText(eng::Widget* parent, const char* name, const std::string& text) {
    // A null parent is skipped here, so callers can pass on the result of a lookup that found
    // nothing.
    if (parent != nullptr) {
        Helper().SetChildText(parent, name, text);
    }
}

// The exclusive-ability lines of a card: the three state labels and the
// special hero's name and ability.
void ShowExclusive(eng::Widget* body, const Resource::Weapon* weapon, bool showState) {
    const bool special = HasSpecialAbility(weapon);
    const ExclusiveState state = WeaponExclusiveState(weapon);
    // Without showState the three state labels are left as the layout has them. With it exactly
    // one is enabled, since the state has a single value.
    if (showState) {
        SetText(body, "Txt_Exclusive_On", UiText("ExclusiveWeaponOn"));
        SetText(body, "Txt_Exclusive_Off", UiText("ExclusiveWeaponOff"));
        SetText(body, "Txt_Exclusive_No", UiText("NoExclusiveWeapon"));
        Enable(Find(body, "Txt_Exclusive_On"), state == ExclusiveState::On);
        Enable(Find(body, "Txt_Exclusive_Off"), state == ExclusiveState::Off);
        Enable(Find(body, "Txt_Exclusive_No"), state == ExclusiveState::None);
    }
    SetText(body, "Txt_Special_Ability_Value_1", UiText("ExclusiveAbility"));
    // HasSpecialAbility has already proved that the design exists. Without a special passive the
    // two texts stay unwritten and the loop below hides all three lines.
    if (special) {
        SetText(body, "Txt_Special_Ability_Value_0", SpecialHeroName(weapon));
        SetText(body, "Txt_Special_Ability_Value_2", SpecialPassiveText(weapon));
    }
    for (const char* name : {"Txt_Special_Ability_Value_0", "Txt_Special_Ability_Value_1",
                             "Txt_Special_Ability_Value_2"}) {
        Enable(Find(body, name), special);
    }
}

}  // namespace

// ---- the weapon texts ----

bool HasSpecialAbility(const Resource::Weapon* weapon) {
    // A sp_character of 0 means that the design names no hero. Both the hero and the passive data
    // are required, because the card shows them together.
    return weapon != nullptr && weapon->share != nullptr && weapon->share->sp_character != 0 &&
           weapon->share->spPassiveData != nullptr;
}

ExclusiveState WeaponExclusiveState(const Resource::Weapon* weapon) {
    // This test comes first because the comparison below reads weapon->share without a check of
    // its own.
    if (!HasSpecialAbility(weapon)) {
        return ExclusiveState::None;
    }
    // With sp_character 12, a weapon held by hero 12 is On, while one held by hero 7 or with
    // equip_character 0 is Off.
    return weapon->equip_character > 0 && weapon->equip_character == weapon->share->sp_character
               ? ExclusiveState::On
               : ExclusiveState::Off;
}

std::string SpecialHeroName(const Resource::Weapon* weapon) {
    if (weapon == nullptr || weapon->share == nullptr) {
        return "";
    }
    // A number without a matching hero record gives an empty name.
    const Share::Character* hero = Data().getCharacterData(weapon->share->sp_character);
    return hero != nullptr ? hero->name : "";
}

std::string PassiveText(const Resource::Weapon* weapon) {
    return weapon != nullptr && weapon->passive ? weapon->passive->getExpString() : "";
}

std::string SpecialPassiveText(const Resource::Weapon* weapon) {
    return weapon != nullptr && weapon->spPassive ? weapon->spPassive->getExpString() : "";
}

// ---- PopupNotOwnedEquip ----

void BattleUILayer::PopupNotOwnedEquip::Init(UILayer* uiLayer, UIRoot* weaponPage,
                                             Resource::Weapon* shown) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    page = dynamic_cast<MenuWeapon*>(weaponPage);
    weapon = shown;
    // A stone count is not expected to be -1, so the Update at the end of Init sees a change and
    // draws the gauge even when the count is 0.
    lastStones = -1;
    UIPopupRoot::Init(uiLayer, weaponPage, Helper().getUIFileName("Not_Owned_Equip_Popup"));
    if (widget == nullptr || weapon == nullptr || weapon->share == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    body = Body(this);
    const Share::Weapon* design = weapon->share;
    h.SetImage(Find(body, "Pos_Equip"), design->Image);
    // The stars come from the design's grade here, while PopupWeaponInfo and PopupEvolWeapon show
    // the grade of the weapon record.
    h.SetGradeImage(Find(body, "Star_Panel"), design->grade);
    SetText(body, "Txt_Hero_Name", design->name);
    SetText(body, "Txt_Equip_Abi", PassiveText(weapon));
    ShowExclusive(body, weapon, false);
    SetText(body, "Txt_GetInfo", UiText("GetInfo"));
    SetText(body, "Txt_GetRoot", UiText("GetRoute"));
    eng::Widget* equip = Find(body, "Equip");
    eng::Widget* gaugePanel = Find(equip, "Pnl_Hero_Soul_Gauge");
    gauge = Find<eng::LoadingBar>(gaugePanel, "ProgressBar");
    gaugeText = Find<eng::BitmapText>(gaugePanel, "Txt_Soul_Stone_Value");
    summon = Find<eng::Button>(equip, "Btn_Summon");
    SetText(summon, "Txt_Done", UiText("WeaponSummon"));
    alarm = Find(equip, "Img_Alarm");
    auto bind = [this](eng::Widget* button, ButtonType type) {
        if (button != nullptr) {
            button->addTouchEventListener(
                [this, type](eng::Widget* sender, eng::TouchEventType event) {
                    ButtonCallback(sender, event, type, 0);
                });
        }
    };
    bind(Find<eng::Button>(body, "Btn_Exit"), Exit);
    bind(summon, Summon);

    int area = 0;
    int stage = 0;
    // Area and stage keep 0 if the lookup leaves them alone, and the row list then receives 0 and
    // 0.
    Data().getItemWorldStage(area, stage, weapon);
    // The row callbacks capture a bare this, so they also carry this weak token. It expires with
    // the popup and does not keep it alive.
    std::weak_ptr<char> alive = alive_;
    // The created rows are collected in getItemRows, which Clear empties. The grade comparison
    // switches one option of the list on for designs up to kGoblinMaxGrade. The first callback
    // leads to the shop, the second just closes the popup.
    h.CreateGetItemList(
        layer, this, Find<eng::ListView>(body, "ListView"), getItemRows,
        design->grade <= MenuWeapon::kGoblinMaxGrade, true,
        [this, alive](eng::Widget*, eng::TouchEventType) {
            if (!alive.expired()) {
                RandomBoxCallback();
            }
        },
        area, stage,
        [this, alive](eng::Widget*, eng::TouchEventType) {
            if (!alive.expired() && !Leaving(*this)) {
                Close(CloseActionType::Fade);
            }
        });
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundOpen);
    // Runs once by hand so that the gauge, the button and the alarm mark are right before the next
    // regular update.
    Update();
}

void BattleUILayer::PopupNotOwnedEquip::Update() {
    BattlePopupRoot::Update();
    if (weapon == nullptr || weapon->share == nullptr) {
        return;
    }
    // A weapon without a stone record counts as having 0 stones.
    const int stones = weapon->stoneRecord != nullptr ? weapon->stoneRecord->num : 0;
    // The widgets are touched only when the count differs from the last one drawn. ChangeStone
    // both fills the gauge and answers whether the stones are enough.
    if (Helper().UpdateIfChanged(lastStones, stones)) {
        const bool enough = Helper().ChangeStone(weapon, gauge, gaugeText);
        if (summon != nullptr) {
            // ButtonCallback does not compare the stones again, so the button's brightness has to
            // follow the count.
            summon->setBright(enough);
        }
        if (alarm != nullptr) {
            alarm->setVisible(enough);
        }
    }
}

void BattleUILayer::PopupNotOwnedEquip::ButtonCallback(eng::Widget* sender,
                                                       eng::TouchEventType event, ButtonType type,
                                                       int) {
    // The Leaving test drops a second tap during the fade, which would otherwise ask for another
    // summon or start another close.
    if (!UIHelper::IsTap(sender, event) || Leaving(*this)) {
        return;
    }
    switch (type) {
        case Exit:
            Close(CloseActionType::Fade);
            Doc().PlayEffect(kSoundButton);
            break;
        case Summon:
            if (owner != nullptr) {
                // The popup stays open while the summon is under way. The answer may come after it
                // has gone, so the token is tested before SpawnCallback runs on it.
                std::weak_ptr<char> alive = alive_;
                owner->EvolWeapon(weapon, [this, alive] {
                    if (!alive.expired()) {
                        SpawnCallback();
                    }
                });
            }
            Doc().PlayEffect(kSoundButton);
            break;
    }
}

void BattleUILayer::PopupNotOwnedEquip::SpawnCallback() {
    // The page turns to its owned weapons first and then selects this one among them. After
    // ForgetPage the pointer is null, and the effect, the close and the tracking still take place.
    if (page != nullptr) {
        page->ChangeOwnType(MenuWeapon::Owned);
        page->Select(weapon);
    }
    if (owner != nullptr) {
        owner->CreateEventGetWeapon(weapon);
    }
    // The name is copied before Close, so the tracking call at the end reads no member of the
    // popup.
    const std::string name =
        weapon != nullptr && weapon->share != nullptr ? weapon->share->name : "";
    // The answer can arrive while the popup is already fading after an exit tap, and the close
    // must not start twice.
    if (!Leaving(*this)) {
        Close(CloseActionType::Fade);
    }
    Doc().EventTracking(kEventAcquire, "ACQUIRE", name);
}

void BattleUILayer::PopupNotOwnedEquip::RandomBoxCallback() {
    // Copied before Close, so that opening the shop does not depend on the popup's members
    // afterwards.
    BattleUILayer* battle = owner;
    if (!Leaving(*this)) {
        Close(CloseActionType::Fade);
    }
    if (battle != nullptr) {
        battle->OpenMenuShop(kMainMenuChestShop);
    }
}

void BattleUILayer::PopupNotOwnedEquip::ForgetPage(UIRoot* gone) {
    // Only the page this popup points to is forgotten. The notice for another page, or a null one,
    // changes nothing.
    if (gone != nullptr && page == gone) {
        page = nullptr;
    }
}

void BattleUILayer::PopupNotOwnedEquip::Clear() {
    // The rows go before the base teardown, and emptying the map means a repeated Clear does not
    // visit them again.
    for (auto& row : getItemRows) {
        if (row.second != nullptr) {
            row.second->Clear();
        }
    }
    getItemRows.clear();
    page = nullptr;
    BattlePopupRoot::Clear();
}

// ---- PopupEvolWeapon ----

void BattleUILayer::PopupEvolWeapon::Init(UILayer* uiLayer, Resource::Weapon* evolved) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    weapon = evolved;
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_Evol_Weapon"));
    if (widget == nullptr || weapon == nullptr || weapon->share == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    const Share::Weapon* design = weapon->share;
    // The weapon handed in has already evolved, so its former ability is rebuilt by taking one
    // step of growth off the value. A value of 30 with passive_grow 5 gives a text for 25 and one
    // for 30. Without a passive both texts stay empty.
    if (weapon->passive) {
        Resource::Passive before;
        before.share = weapon->passive->share;
        before.value = weapon->passive->value - design->passive_grow;
        beforeText = before.getExpString();
        afterText = weapon->passive->getExpString();
    }
    // Suffix _1 is the side before the evolution and _2 the side after it: a weapon now at grade 4
    // shows 3 and 4. The picture is the same on both, as it belongs to the design.
    for (int n = 1; n <= 2; ++n) {
        const std::string suffix = "_" + std::to_string(n);
        h.SetGradeImage(Find(body, "Star_Panel" + suffix),
                        n == 1 ? weapon->grade - 1 : weapon->grade);
        h.SetImage(Find(body, "Img_Pos" + suffix), design->Image);
        eng::Widget* coefficient = Find(body, "Pnl_Coefficient" + suffix);
        SetText(coefficient, "Txt_Coefficient", n == 1 ? beforeText : afterText);
        SetText(coefficient, "Txt_Coefficient_0", UiText("WeaponAbility"));
    }
    SetText(body, "Txt_Evo_Suc", UiText("PromotionSuccess"));
    okButton = Find<eng::Button>(body, "Btn_Ok");
    SetText(okButton, "Txt_Ok", UiText("Confirm"));
    if (okButton != nullptr) {
        okButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Ok);
        });
    }
    OpenAction(OpenActionType::Bounce);
    // The particle is decoration: a layout without the holder, or an effect that can't be created,
    // leaves the rest of the popup working.
    if (eng::Widget* particle = Find(widget, "Evo_Particle")) {
        if (AnimationObject* effect = AnimationObject::createWithIndex(kParticleEffect)) {
            particle->addChild(effect);
        }
    }
    eng::LayoutAnimator::play(widget, kEvolAnimation);
    Doc().PlayEffect(kSoundEvolved);
    Doc().PlayEffect(kSoundOpen);
}

void BattleUILayer::PopupEvolWeapon::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                    ButtonType) {
    if (!UIHelper::IsTap(sender, event) || Leaving(*this)) {
        return;
    }
    // Clear sets owner to null, so the layer is copied before the close and can still have its
    // popup flag lowered afterwards.
    BattleUILayer* battle = owner;
    Close(CloseActionType::Fade);
    Doc().PlayEffect(kSoundButton);
    if (battle != nullptr) {
        battle->SetPopupChecker(PopupCheckerSlot::EvolWeapon, false);
    }
}

void BattleUILayer::PopupEvolWeapon::Clear() {
    // The animation is stopped by the name it was started with, while the widget still exists.
    if (widget != nullptr) {
        eng::LayoutAnimator::stop(widget, kEvolAnimation);
    }
    // Owner is nulled before the layer is told, so a Clear reached again from ForgetPart would not
    // report the popup twice.
    if (owner != nullptr) {
        BattleUILayer* battle = owner;
        owner = nullptr;
        battle->ForgetPart(this);
    }
    UIPopupRoot::Clear();
}

// ---- PopupWeaponInfo ----

void BattleUILayer::PopupWeaponInfo::Init(UILayer* uiLayer, Resource::Weapon* shown) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    weapon = shown;
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("HeroIn_Weapon_List_Info_Popup"));
    if (widget == nullptr || weapon == nullptr || weapon->share == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    const Share::Weapon* design = weapon->share;
    SetText(body, "Txt_GetInfo", UiText("WeaponInfo"));
    h.SetGradeImage(Find(body, "Star_Panel"), weapon->grade);
    h.SetImage(Find(body, "Img_Pos"), design->Image);
    SetText(body, "Txt_Equip_Name", design->name);
    eng::Widget* gauge = Find(body, "Pnl_Equip_Piece_Gauge");
    // The gauge is drawn once. This class has no Update of its own, so later changes of the stones
    // do not reach an open card.
    h.ChangeStone(weapon, Find<eng::LoadingBar>(gauge, "ProgressBar"),
                  Find<eng::BitmapText>(gauge, "Txt_Soul_Stone_Value"));
    SetText(body, "Txt_Equip_Abi", PassiveText(weapon));
    ShowExclusive(body, weapon, true);
    exitButton = Find<eng::Button>(body, "Btn_Exit");
    if (exitButton != nullptr) {
        exitButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Exit);
        });
    }
    Doc().PlayEffect(kSoundOpen);
    OpenAction(OpenActionType::Bounce);
}

void BattleUILayer::PopupWeaponInfo::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                    ButtonType) {
    if (!UIHelper::IsTap(sender, event) || Leaving(*this)) {
        return;
    }
    BattleUILayer* battle = owner;
    // The layer's flag is lowered before the close begins, the reverse of the order in
    // PopupEvolWeapon.
    if (battle != nullptr) {
        battle->SetPopupChecker(PopupCheckerSlot::WeaponInfo, false);
    }
    Close(CloseActionType::Fade);
    Doc().PlayEffect(kSoundButton);
}

void BattleUILayer::PopupWeaponInfo::Clear() {
    // Same order as in PopupEvolWeapon: drop the pointer, tell the layer, then let the base tear
    // down.
    if (owner != nullptr) {
        BattleUILayer* battle = owner;
        owner = nullptr;
        battle->ForgetPart(this);
    }
    UIPopupRoot::Clear();
}
