/*
 * Draws the artifact screens of the battle UI: the popup listing the owned artifacts with its box
 * draw, the guide of every kind, the details of one artifact, and the notice after a sale. Each
 * Init finds the widgets by name, fills the fixed texts and binds the taps. The list and the
 * details then poll the game data in Update and rewrite a label only when its value differs from
 * the one last shown. Taps that open a box, level or sell go to the BattleUILayer, and their
 * results come back through that same polling or a callback. The guide and the sale notice are
 * children of the list popup, which clears them with itself. Callbacks that may outlive a popup
 * hold a weak_ptr to its alive_ mark and test it before touching the popup.
 */
#include "battle_ui/artifact_popups.h"

#include <cstdio>
#include <string>

#include "app/document.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "play/animation_object.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr int kSoundButton = 2;
constexpr int kSoundUpgrade = 3;
constexpr int kSoundPopupOpen = 15;
constexpr int kUpgradeEffect = 37;
constexpr int kGemShop = 0;
constexpr int kEventOwnStatue = 15;
// First argument of getDataExpText for the story texts; the record's share_statue_index picks the
// text.
constexpr int kStoryTexts = 5;

// Counts as 0 gems while there is no account record, so the label and the sell check still have a
// number to work with.
int Gems() {
    const Resource::Account* account = Data().resourceData.account.get();
    return account != nullptr ? account->cash : 0;
}

eng::Widget* Child(eng::Widget* parent, const char* name) {
    return Helper().FindChild<eng::Widget>(parent, name);
}

eng::BitmapText* Label(eng::Widget* parent, const char* name) {
    return Helper().FindChild<eng::BitmapText>(parent, name);
}

// A widget that the layout lacks is skipped, so callers can pass the result of a lookup straight
// in. SetBright works the same way.
void SetVisible(eng::Widget* widget, bool on) {
    if (widget != nullptr) {
        widget->setVisible(on);
    }
}

void SetBright(eng::Widget* widget, bool on) {
    if (widget != nullptr) {
        widget->setBright(on);
    }
}

// The effect hangs under the button's "EffectPos" child, so it moves and is drawn with the button.
// A button without that child plays no effect.
void AddUpgradeEffect(eng::Widget* button) {
    if (button == nullptr) {
        return;
    }
    if (auto* holder = dynamic_cast<eng::Widget*>(button->getChildByName("EffectPos"))) {
        holder->addChild(AnimationObject::createWithIndex(kUpgradeEffect));
    }
}

// The record itself must not be null; only its design is checked. The top level is excluded: with
// max_lv 10, level 9 can still rise and level 10 cannot.
bool CanLevel(const Resource::Statue* statue) {
    return statue->share != nullptr && statue->lv < statue->share->max_lv;
}

// The level text, the ability, and the upgrade price with its gain, or
// "Not_Enable" and "Max" at the top level (row and information popup alike).
void ShowLevel(Resource::Statue* statue, eng::BitmapText* level, eng::BitmapText* ability,
               eng::BitmapText* price, eng::BitmapText* gain) {
    UIHelper& h = Helper();
    UIHelper::SetText(level, Printf("Lv.%d", statue->lv));
    UIHelper::SetText(ability, h.StringStatueData(statue));
    if (CanLevel(statue)) {
        UIHelper::SetText(price, Number(statue->upgradePrice).getString());
        // The gain is the ability worded with abil_data_ratio from the design, not with the
        // record's present value as in the ability label.
        UIHelper::SetText(
            gain, h.StringStatueData(statue->share->abil_type, statue->share->abil_data_ratio));
    } else {
        UIHelper::SetText(price, Doc().getDataDialogString("Not_Enable"));
        UIHelper::SetText(gain, "Max");
    }
}

// CanLevel comes first, so an artifact at its top level stays dim however many stones there are.
// Stones equal to the price are enough: 40 stones pay for an upgrade of 40.
bool CanAffordLevel(const Resource::Statue* statue) {
    return CanLevel(statue) && Data().getRebirthStone() >= statue->upgradePrice;
}

// The artifact popup closes as by its exit button.
void CloseArtifactPopup(BattleUILayer* battle) {
    if (battle == nullptr) {
        return;
    }
    // The popup is looked up at the moment of closing and not kept, since it may already be gone.
    // Nothing closes and no sound plays then.
    if (UIPopupRoot* artifacts = battle->getRegistryPopup(PopupType::Actifact)) {
        artifacts->Close(UIPopupRoot::CloseActionType::Fade);
        Doc().PlayEffect(kSoundButton);
    }
}

}  // namespace

// ---- PopupActifact ----

void BattleUILayer::PopupActifact::Init(UILayer* uiLayer) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_Artifact", true));
    // Neither a bonus nor a count is ever -1, so the first Update sees a change and writes both
    // labels. lastAffordable starts false to match the dimmed draw button set further down.
    lastBonus = -1;
    lastCount = -1;
    lastAffordable = false;
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    stonesLabel = Label(body, "Txt_RebirthScalp_Value");
    UIHelper::SetText(stonesLabel, "0");
    h.SetChildText(body, "Txt_Artifact", UiText("Artifact"));
    eng::Widget* info = Child(body, "Pnl_ArtifactInfo");
    countLabel = Label(info, "Txt_GetArtifact_Value");
    bonusLabel = Label(info, "Txt_ArtifactDmgSum_Value");
    h.SetChildText(info, "Txt_GetArtifact", UiText("HoldArtifact"));
    h.SetChildText(info, "Txt_ArtifactDmgSum", UiText("ArtifactHeroDmgIncrease"));
    auto* dictionary = h.FindChild<eng::Button>(info, "Btn_ArtifactDic");
    h.SetChildText(dictionary, "Txt_ArtifactDic", UiText("ArtifactGuide"));
    noArtifactLabel = Label(body, "Txt_NoArtifact");
    UIHelper::SetText(noArtifactLabel, UiText("LetsGetArtifact"));
    eng::Widget* gacha = Child(body, "Pnl_ArtifactGacha");
    gachaButton = h.FindChild<eng::Button>(gacha, "Btn_ArtifactGacha");
    h.SetChildText(gachaButton, "Txt_PowerUp", UiText("ArtifactGacha"));
    priceLabel = Label(gacha, "Txt_SpedRebirthScalp_Value");
    priceCaption = Label(gacha, "Txt_SpedRebirthScalp");
    UIHelper::SetText(priceCaption, UiText("Spend"));
    allOwnedLabel = Label(gacha, "Txt_AllArtifactGet");
    UIHelper::SetText(allOwnedLabel, UiText("HoldAllArtifact"));
    list = h.FindChild<eng::ListView>(body, "ListView");
    if (list != nullptr) {
        // The slider travels as the list's user object, because the scroll callback is a plain
        // lambda that receives only the list as its sender.
        list->setUserObject(Child(body, "Slider"));
        list->addEventListener([](eng::Widget* sender, eng::ScrollEventType event) {
            Helper().ScrollViewSliderChangeCallback(sender, event);
        });
    }
    effectPos = Child(body, "Pos_Effect");

    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundPopupOpen);
    InitList();
    // Both are starting looks only. The first Update sets the label from the owned count and
    // lights the button if the price can be paid.
    SetVisible(allOwnedLabel, false);
    SetBright(gachaButton, false);

    auto bind = [this](eng::Widget* button, ButtonType type) {
        OnTap(button, [this, type](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, type);
        });
    };
    bind(dictionary, Dictionary);
    bind(gachaButton, Gacha);
    bind(h.FindChild<eng::Button>(body, "Btn_Help"), Help);
    bind(h.FindChild<eng::Button>(body, "Btn_Exit"), Exit);
}

// Copies the owned list into shown and builds one row for each usable record, in the same order.
// Update relies on that order to pair rows with records, so a record skipped here must be skipped
// there as well. It only adds rows; ClearList has to run first when rows already exist.
void BattleUILayer::PopupActifact::InitList() {
    shown = Data().resourceData.ownedStatues;
    for (Resource::Statue* statue : shown) {
        if (statue == nullptr || statue->share == nullptr) {
            continue;  // an owned statue with no design gets no row
        }
        eng::Widget* row = ActifactOwnList::getWidget();
        if (row == nullptr) {
            continue;
        }
        auto* part = new ActifactOwnList();
        part->owner = owner;
        part->Init(layer, this, row);
        // With no record set, the Update call below sees a new one and fills in the image, name
        // and texts at once.
        part->statue = nullptr;
        rows.push_back(part);
        if (list != nullptr) {
            list->pushBackItem(row);
        }
        part->Update(statue);
    }
    if (list != nullptr && widget != nullptr) {
        // The check runs as an action on the popup's widget, after this call has returned, when
        // all rows are in the list. The list is copied to a local so that the lambda holds no
        // pointer to the popup.
        eng::ListView* view = list;
        widget->runAction(
            eng::CallFunction::create([view]() { Helper().ScrollViewEnableCheck(view); }));
    }
}

void BattleUILayer::PopupActifact::ClearList() {
    ClearRows(rows, list);
}

// Refreshes the header, then rebuilds the rows if the owned list changed, and only then updates
// the rows. That order matters: the row loop must not reach records of a list that has been
// replaced.
void BattleUILayer::PopupActifact::Update() {
    UIRoot::Update();
    if (widget == nullptr) {
        return;
    }
    GameData& data = Data();
    UIHelper& h = Helper();
    const int owned = data.getStatueOwnNum();
    const Number price(data.CalStatueBoxPrice());
    const Number stones(data.getRebirthStone());
    // A price of 0 means there is nothing to draw. It has to be ruled out apart, since 0 <= stones
    // would otherwise light the button; the price label shows "Not_Enable" in that case.
    const bool affordable = price <= stones && price != Number(0);
    if (h.UpdateIfChanged(lastStones, stones)) {
        UIHelper::SetText(stonesLabel, stones.getString());
    }
    if (h.UpdateIfChanged(lastPrice, price)) {
        UIHelper::SetText(priceLabel, price == Number(0) ? Doc().getDataDialogString("Not_Enable")
                                                         : price.getString());
    }
    if (h.UpdateIfChanged(lastBonus, data.CalStatueDPSUp())) {
        UIHelper::SetText(bonusLabel, Printf("%d%%", lastBonus));
    }
    // A new owned list (a purchase, a sale, new player data) is shown anew
    // before any row reads a record of the old one.
    if (shown != data.resourceData.ownedStatues) {
        // The count alone would miss a swap: one artifact sold and another gained leaves 7 at 7.
        // Setting -1 makes the test below succeed, and InitList then copies the new list, so the
        // next Update finds both equal and does not rebuild.
        lastCount = -1;
    }
    if (h.UpdateIfChanged(lastCount, owned)) {
        const int kinds = static_cast<int>(data.resourceData.statues.size());
        SetVisible(noArtifactLabel, owned == 0);
        char count[48];
        std::snprintf(count, sizeof count, "%d/%d", owned, kinds);
        UIHelper::SetText(countLabel, count);
        // The price with its caption and the "all owned" label share the draw panel, and just one
        // of the two is visible. With 3 of 20 owned the price shows; with 20 of 20 the label does.
        const bool more = owned < kinds;
        SetVisible(priceLabel, more);
        SetVisible(priceCaption, more);
        SetVisible(allOwnedLabel, !more);
        // The old rows must go before InitList, which appends to the same rows and list.
        ClearList();
        InitList();
    }
    if (h.UpdateIfChanged(lastAffordable, affordable)) {
        SetBright(gachaButton, affordable);
    }
    // rows follow the copy of the owned list they were built from
    size_t r = 0;
    for (Resource::Statue* statue : shown) {
        // Skips the same records as InitList without moving r. For a list of A, a record with no
        // design, and B, the rows are A and B, so B is met with r at 1. The size test stops the
        // loop from reading past the last row.
        if (statue == nullptr || statue->share == nullptr || r >= rows.size()) {
            continue;
        }
        ActifactOwnList* row = rows[r];
        // Rows are switched on or off by their place in the scrolled list, so r must be the row's
        // index and not the record's position in shown.
        row->setEnabled(h.ScrollViewShowOnlyEnable(static_cast<int>(r), list, kRowsShown, true));
        row->Update(statue);
        ++r;
    }
}

void BattleUILayer::PopupActifact::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                  ButtonType type) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    switch (type) {
        case Dictionary:
            CreatePopupDictionary();
            Doc().PlayEffect(kSoundButton);
            break;
        case Gacha: {
            GameData& data = Data();
            if (data.getStatueOwnNum() >= static_cast<int>(data.resourceData.statues.size())) {
                // Leaves before the sound and the touch lock, so the screen stays usable when
                // there is nothing left to draw.
                return;  // every kind owned
            }
            Doc().PlayEffect(kSoundBox);
            // The layer is copied to a local because the callbacks below may run after this popup
            // is gone, when owner can no longer be read.
            BattleUILayer* battle = owner;
            if (battle != nullptr) {
                // Touches stay off from the tap until the drawn artifact is announced, which keeps
                // a second tap from starting another draw. Each way out of the callbacks below
                // that still has a layer must turn them on again.
                battle->SetTouchEnabled(false);
            }
            std::weak_ptr<char> alive = alive_;
            auto* effect = AnimationObject::createWithIndex(kBoxEffect, [this, alive, battle]() {
                // If the popup was closed while the box effect played, no draw is requested and
                // the touches are given back.
                if (alive.expired() || battle == nullptr) {
                    if (battle != nullptr) {
                        battle->SetTouchEnabled(true);
                    }
                    return;
                }
                // The draw is requested only once the box effect has ended. Its answer checks the
                // mark again, because the popup may also close during the wait;
                // CreateEffectAfterOpen turns the touches back on if it is still there.
                battle->RandomStatueOpen([this, alive, battle]() {
                    if (!alive.expired()) {
                        CreateEffectAfterOpen();
                    } else {
                        battle->SetTouchEnabled(true);
                    }
                });
            });
            if (effectPos != nullptr) {
                effectPos->addChild(effect);
            } else if (widget != nullptr) {
                widget->addChild(effect);
            }
            break;
        }
        case Help:
            if (owner != nullptr) {
                owner->CreatePopupHelp(kArtifactHelpText);
            }
            Doc().PlayEffect(kSoundButton);
            break;
        case Exit:
            Close(CloseActionType::Fade);
            Doc().PlayEffect(kSoundButton);
            break;
    }
}

// Last step of a draw: the index in randomStatue names the artifact won. The new row is not added
// here; the next Update notices the changed owned list and rebuilds.
void BattleUILayer::PopupActifact::CreateEffectAfterOpen() {
    GameData& data = Data();
    Resource::Statue* statue = data.getRStatueData(data.randomStatue);
    if (owner != nullptr) {
        if (statue != nullptr && statue->share != nullptr) {
            owner->CreateEventGetStatue(statue);
            Doc().EventTracking(kEventOwnStatue, "OWN_STATUE", statue->share->name);
        }
        // a box answer naming no statue record announces nothing
        owner->SetTouchEnabled(true);
    }
}

void BattleUILayer::PopupActifact::CreatePopupDictionary() {
    auto* dictionary = new ActifactDictionary();
    // The owner is set so that the guide can take itself out of children when it is closed by its
    // own button.
    dictionary->owner = this;
    dictionary->Init(layer);
    children.push_back(dictionary);
    if (widget != nullptr && dictionary->widget != nullptr) {
        widget->addChild(dictionary->widget, kChildZ);
    }
}

// Opens the sale notice on top of this popup with the stones paid back. The callback runs last,
// once the notice is in place; the details popup uses it to close itself behind the notice.
void BattleUILayer::PopupActifact::CreatePopupActifactSell(int stones, Callback callback) {
    auto* sell = new PopupActifactSell();
    sell->owner = this;
    sell->Init(layer, Number(stones));
    children.push_back(sell);
    if (widget != nullptr && sell->widget != nullptr) {
        widget->addChild(sell->widget, kChildZ);
    }
    if (callback) {
        callback();
    }
}

// Only drops the pointer; the child does its own teardown. The loop must end right after the
// erase, which makes the iterator invalid. A child not in the list is ignored.
void BattleUILayer::PopupActifact::ForgetChild(UIRoot* child) {
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (*it == child) {
            children.erase(it);
            return;
        }
    }
}

void BattleUILayer::PopupActifact::Clear() {
    std::vector<UIRoot*> open;
    // The children are moved to a local list first, so that no child's Clear can change the list
    // being walked. Setting their owner to null also keeps them from calling ForgetChild on a
    // popup that is closing.
    open.swap(children);
    for (UIRoot* child : open) {
        if (auto* dictionary = dynamic_cast<ActifactDictionary*>(child)) {
            dictionary->owner = nullptr;
        } else if (auto* sell = dynamic_cast<PopupActifactSell*>(child)) {
            sell->owner = nullptr;
        }
        child->Clear();
    }
    if (auto* battle = dynamic_cast<BattleUILayer*>(layer)) {
        // The layer is told before the base teardown, while this popup is still whole. The rows
        // are cleared before it too, as they sit in a list that belongs to the popup's widget.
        battle->ClosePopup(this);
    }
    ClearList();
    // The new mark of the artifacts is cleared on closing, not on opening, so it stays for as long
    // as the popup is open.
    Data().ClearUINew(kNewMarkArtifact);
    UIPopupRoot::Clear();
}

// ---- ActifactOwnList ----

eng::Widget* BattleUILayer::PopupActifact::ActifactOwnList::getWidget() {
    eng::Widget* layout = UIRoot::getWidget(Helper().getUIFileName("Popup_Artifact_List", true));
    return layout != nullptr ? Child(layout, "Pnl_ArtifactList") : nullptr;
}

void BattleUILayer::PopupActifact::ActifactOwnList::Init(UILayer* uiLayer, UIRoot* popup,
                                                         eng::Widget* row) {
    if (row != nullptr && row->getParent() != nullptr) {
        // A widget can have only one parent, so the panel has to leave its layout before it goes
        // into the list. The retain keeps it alive through the removal, and autorelease gives that
        // reference back later, after the list has taken its own.
        row->retain();
        row->removeFromParent();
        row->autorelease();
    }
    UIListRoot::Init(uiLayer, popup, row);
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    imageHolder = Child(Child(widget, "Frame_Artifact"), "Pos_Artifact_Image");
    nameLabel = Label(widget, "Txt_ArtifactName");
    abilityLabel = Label(widget, "Txt_Ability_Value");
    damageLabel = Label(widget, "Txt_DmgIncrease_Value");
    levelLabel = Label(widget, "Txt_ArtifactLevel");
    newMark = Child(widget, "Img_New");
    infoButton = h.FindChild<eng::Button>(widget, "Btn_Info");
    levelupButton = h.FindChild<eng::Button>(widget, "Btn_Levelup");
    upgradePrice = Label(levelupButton, "Txt_Upgrade_Price");
    upgradeValue = Label(levelupButton, "Txt_Value");
    h.SetChildText(widget, "Txt_DmgIncrease", UiText("ArtifactHeroDmgIncrease"));
    OnTap(infoButton, [this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, Info);
    });
    OnTap(levelupButton, [this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, Levelup);
    });
}

// Called on each popup Update, so it is split by cost: the image and fixed texts change only with
// the record, the level texts only with the level, and the button's brightness is set every time
// because it also depends on the stones.
void BattleUILayer::PopupActifact::ActifactOwnList::Update(Resource::Statue* shownStatue) {
    if (shownStatue == nullptr || shownStatue->share == nullptr || widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    if (statue != shownStatue) {
        statue = shownStatue;
        // Forces the level texts to be written for the new record even if its level equals the old
        // one's, as when a level 1 artifact follows another level 1 artifact.
        lastLevel = -1;
        h.SetImage(imageHolder, statue->share->Image);
        UIHelper::SetText(nameLabel, statue->share->name);
        UIHelper::SetText(damageLabel, Printf("+%d%%", statue->share->dps_up_data));
        UIHelper::SetText(abilityLabel, h.StringStatueData(statue));
        SetVisible(newMark, statue->isNew);
    }
    if (h.UpdateIfChanged(lastLevel, statue->lv)) {
        ShowLevel(statue, levelLabel, abilityLabel, upgradePrice, upgradeValue);
    }
    SetBright(levelupButton, CanAffordLevel(statue));
}

// The popup calls this for every row on each Update; only a real change is passed on to the base
// class.
void BattleUILayer::PopupActifact::ActifactOwnList::setEnabled(bool enabled) {
    if (enabled != rowEnabled) {
        rowEnabled = enabled;
        UIListRoot::setEnabled(enabled);
    }
}

void BattleUILayer::PopupActifact::ActifactOwnList::ButtonCallback(eng::Widget* sender,
                                                                   eng::TouchEventType event,
                                                                   ButtonType type) {
    if (!UIHelper::IsTap(sender, event) || statue == nullptr || owner == nullptr) {
        return;
    }
    if (type == Info) {
        // This goes through the battle layer, so the details are not among the list popup's
        // children and are not cleared by its Clear.
        owner->CreatePopupActifactInfo(statue);
        return;
    }
    AddUpgradeEffect(levelupButton);
    // The row changes no text itself. The new level appears when a later Update finds that lv
    // differs from lastLevel.
    owner->StatueUpgrade(statue);
    Doc().PlayEffect(kSoundUpgrade);
}

// ---- ActifactDictionary ----

void BattleUILayer::PopupActifact::ActifactDictionary::Init(UILayer* uiLayer) {
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_Artifact_Dic", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    h.SetChildText(body, "Txt_ArtifactDic", UiText("ArtifactGuide"));
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundPopupOpen);
    list = h.FindChild<eng::ListView>(body, "ListView");
    // Walks all kinds, owned or not, and builds the rows once. The owned flags are those at the
    // moment of opening.
    for (const auto& entry : Data().resourceData.statues) {
        if (entry.second == nullptr || entry.second->share == nullptr) {
            continue;
        }
        eng::Widget* row = ActifactList::getWidget();
        if (row == nullptr) {
            continue;
        }
        auto* part = new ActifactList();
        part->Init(layer, this, row, entry.first, entry.second->owned);
        rows.push_back(part);
        if (list != nullptr) {
            list->pushBackItem(row);
        }
    }
    if (list != nullptr) {
        list->setUserObject(Child(body, "Slider"));
        list->addEventListener([](eng::Widget* sender, eng::ScrollEventType event) {
            Helper().ScrollViewSliderChangeCallback(sender, event);
        });
        eng::ListView* view = list;
        widget->runAction(
            eng::CallFunction::create([view]() { Helper().ScrollViewEnableCheck(view); }));
    }
    OnTap(h.FindChild<eng::Button>(body, "Btn_Exit"),
          [this](eng::Widget* sender, eng::TouchEventType event) {
              ButtonCallback(sender, event, 0);
          });
}

void BattleUILayer::PopupActifact::ActifactDictionary::ButtonCallback(eng::Widget* sender,
                                                                      eng::TouchEventType event,
                                                                      int) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    Close(CloseActionType::Fade);
    Doc().PlayEffect(kSoundButton);
}

// Closed by its own button, the guide still has its owner and takes itself off the list. Cleared
// by the list popup, its owner is already null and that step is skipped.
void BattleUILayer::PopupActifact::ActifactDictionary::Clear() {
    if (owner != nullptr) {
        owner->ForgetChild(this);
        owner = nullptr;
    }
    ClearRows(rows, list);
    UIPopupRoot::Clear();
}

eng::Widget* BattleUILayer::PopupActifact::ActifactDictionary::ActifactList::getWidget() {
    eng::Widget* layout =
        UIRoot::getWidget(Helper().getUIFileName("Popup_Artifact_Dic_List", true));
    return layout != nullptr ? Child(layout, "Pnl_ArtifactDicList") : nullptr;
}

void BattleUILayer::PopupActifact::ActifactDictionary::ActifactList::Init(
    UILayer* uiLayer, UIRoot* dictionary, eng::Widget* row, int statueIndex, bool owned) {
    if (row != nullptr && row->getParent() != nullptr) {
        row->retain();
        row->removeFromParent();
        row->autorelease();
    }
    // The base Init sets widget from the row, so the checks and lookups below have to follow it.
    UIListRoot::Init(uiLayer, dictionary, row);
    const Resource::Statue* statue = Data().getRStatueData(statueIndex);
    if (widget == nullptr || statue == nullptr || statue->share == nullptr) {
        return;
    }
    const Share::Statue* design = statue->share;
    UIHelper& h = Helper();
    h.SetImage(Child(Child(widget, "Frame_Artifact"), "Pos_Artifact_Image"), design->Image);
    h.SetChildText(widget, "Txt_ArtifactName", design->name);
    // The guide words the design's own abil_data and needs no level, so kinds that are not owned
    // can be shown as well.
    h.SetChildText(widget, "Txt_Ability_Value",
                   h.StringStatueExp(design->abil_type, design->abil_data));
    h.SetChildText(widget, "Txt_DmgIncrease_Value", Printf("+%d%%", design->dps_up_data));
    eng::BitmapText* own = Label(widget, "Txt_Own");
    eng::BitmapText* notOwn = Label(widget, "Txt_NotOwn");
    UIHelper::SetText(own, UiText("HoldArtifact"));
    UIHelper::SetText(notOwn, UiText("NotHoldArtifact"));
    // Both labels get their text, but only one is visible, depending on the flag given by the
    // guide.
    SetVisible(own, owned);
    SetVisible(notOwn, !owned);
    h.SetChildText(widget, "Txt_DmgIncrease", UiText("ArtifactHeroDmgIncrease"));
}

// ---- PopupActifactInfo ----

void BattleUILayer::PopupActifact::PopupActifactInfo::Init(UILayer* uiLayer,
                                                           Resource::Statue* shown) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    statue = shown;
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_Artifact_List_Info", true));
    // -1 differs from any real amount, so the first Update fills all five values, even those that
    // are 0.
    lastStones = lastGems = lastLevel = lastSellPrice = lastPayback = -1;
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    auto* exit = h.FindChild<eng::Button>(body, "Btn_Exit");
    sellButton = h.FindChild<eng::Button>(body, "Btn_SellArtifact");
    sellPriceLabel = Label(sellButton, "Txt_Upgrade_Price");
    h.SetChildText(sellButton, "Txt_Go", UiText("SellArtifact"));
    auto* buyGem = h.FindChild<eng::Button>(body, "Btn_BuyGem");
    stonesLabel = Label(body, "Txt_RebirthScalp_Value");
    gemsLabel = Label(body, "Txt_Gem_Value");
    eng::Widget* info = Child(body, "Pnl_ArtifactInfo");
    levelLabel = Label(info, "Txt_ArtifactLevel");
    abilityLabel = Label(info, "Txt_Ability_Value");
    h.SetChildText(info, "Txt_DmgIncrease", UiText("ArtifactHeroDmgIncrease"));
    levelupButton = h.FindChild<eng::Button>(info, "Btn_Levelup");
    upgradePrice = Label(levelupButton, "Txt_Upgrade_Price");
    upgradeValue = Label(levelupButton, "Txt_Value");
    eng::Widget* inner = Child(body, "Panel_Inner2");
    paybackLabel = Label(inner, "Txt_RebirthScalp_Value");
    h.SetChildText(inner, "Txt_SellGetScalp", UiText("IfSellArtifactGetScalp"));
    h.SetChildText(body, "Txt_ArtifactInfo", UiText("ArtifactInfo"));
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundPopupOpen);
    // The name, image, bonus and story are fixed by the design and written once here; all that can
    // change while the popup is open is left to Update.
    if (statue != nullptr && statue->share != nullptr) {
        h.SetImage(Child(Child(info, "Frame_Artifact"), "Pos_Artifact_Image"),
                   statue->share->Image);
        h.SetChildText(info, "Txt_ArtifactName", statue->share->name);
        h.SetChildText(info, "Txt_DmgIncrease_Value", Printf("+%d%%", statue->share->dps_up_data));
        h.SetChildText(Child(body, "ListView"), "Txt_ArtifactStory",
                       Doc().getDataExpText(kStoryTexts, statue->share_statue_index));
    }
    auto bind = [this](eng::Widget* button, ButtonType type) {
        OnTap(button, [this, type](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, type);
        });
    };
    bind(exit, Exit);
    bind(sellButton, Sell);
    bind(buyGem, BuyGem);
    bind(levelupButton, Levelup);
}

// Keeps the details current after a level-up made from this popup: level, prices and payback are
// read from the record again on each call. lastGems, stored here, is also the amount that the Sell
// button checks.
void BattleUILayer::PopupActifact::PopupActifactInfo::Update() {
    UIRoot::Update();
    if (widget == nullptr || statue == nullptr || statue->share == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    if (h.UpdateIfChanged(lastStones, Data().getRebirthStone())) {
        UIHelper::SetText(stonesLabel, Number(lastStones).getString());
    }
    if (h.UpdateIfChanged(lastGems, Gems())) {
        UIHelper::SetText(gemsLabel, Printf("%d", lastGems));
    }
    if (h.UpdateIfChanged(lastLevel, statue->lv)) {
        ShowLevel(statue, levelLabel, abilityLabel, upgradePrice, upgradeValue);
    }
    if (h.UpdateIfChanged(lastSellPrice, statue->sellPrice)) {
        UIHelper::SetText(sellPriceLabel, Printf("%d", lastSellPrice));
    }
    if (h.UpdateIfChanged(lastPayback, statue->payBack)) {
        UIHelper::SetText(paybackLabel, Number(lastPayback).getString());
    }
    SetBright(levelupButton, CanAffordLevel(statue));
}

void BattleUILayer::PopupActifact::PopupActifactInfo::ButtonCallback(eng::Widget* sender,
                                                                     eng::TouchEventType event,
                                                                     ButtonType type) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    // Kept in a local because the sale callback and the gem shortage callback use the layer
    // without going through this popup.
    BattleUILayer* battle = owner;
    switch (type) {
        case BuyGem:
            if (battle != nullptr) {
                battle->OpenMenuShop(kGemShop);
            }
            Close(CloseActionType::Fade);
            Doc().PlayEffect(kSoundButton);
            // The list popup is closed as well, so that neither artifact popup stays over the
            // shop.
            CloseArtifactPopup(battle);
            break;
        case Levelup:
            AddUpgradeEffect(levelupButton);
            if (battle != nullptr) {
                battle->StatueUpgrade(statue);
            }
            Doc().PlayEffect(kSoundUpgrade);
            break;
        case Sell: {
            if (statue == nullptr || battle == nullptr) {
                break;
            }
            GameData& data = Data();
            // Selling costs gems and pays back stones. With 20 gems and a sell price of 30 no sale
            // is requested: the shortage popup opens and this one closes. Exactly 30 gems are
            // enough.
            if (lastGems < data.CalStatueSellPrice(statue)) {
                battle->CreatePopupCashShort([battle]() { CloseArtifactPopup(battle); });
                Close(CloseActionType::Fade);
                break;
            }
            // Worked out before the removal and captured as a number, so the callback needs
            // nothing from the record, which is no longer owned by then.
            const int payback = data.CalStatueSellPayBack(statue);
            std::weak_ptr<char> alive = alive_;
            battle->StatueRemove(statue, [this, alive, battle, payback]() {
                // The list popup is looked up again when the sale is done, since it may have
                // closed in the meantime. Without it there is no place for the notice, and only
                // this popup closes.
                auto* artifacts =
                    dynamic_cast<PopupActifact*>(battle->getRegistryPopup(PopupType::Actifact));
                auto closeThis = [this, alive]() {
                    // The details popup may have been closed before the answer came; the mark is
                    // tested before Close is called on it.
                    if (!alive.expired()) {
                        Close(CloseActionType::Fade);
                    }
                };
                if (artifacts != nullptr) {
                    artifacts->CreatePopupActifactSell(payback, closeThis);
                } else {
                    closeThis();
                }
            });
            Doc().PlayEffect(kSoundButton);
            Doc().EventTracking(kEventSell, "DEL_STATUE",
                                statue->share != nullptr ? statue->share->name : "");
            break;
        }
        case Exit:
            Close(CloseActionType::Fade);
            Doc().PlayEffect(kSoundButton);
            break;
    }
}

// ---- PopupActifactSell ----

void BattleUILayer::PopupActifact::PopupActifactSell::Init(UILayer* uiLayer, Number stones) {
    UIPopupRoot::Init(uiLayer, nullptr,
                      Helper().getUIFileName("Popup_Artifact_List_Info_Sell", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    h.SetChildText(body, "Txt_ArtifactSellComplete", UiText("SellComplete"));
    h.SetChildText(body, "Txt_Exp1", UiText("AfterSellArtifactGetScalp"));
    auto* ok = h.FindChild<eng::Button>(body, "Btn_Ok");
    h.SetChildText(ok, "Txt_Ok", UiText("Confirm"));
    h.SetChildText(Child(body, "Pnl_FinalRebirthScalp"), "Txt_Value", stones.getString());
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundPopupOpen);
    OnTap(ok, [this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, 0);
    });
}

void BattleUILayer::PopupActifact::PopupActifactSell::ButtonCallback(eng::Widget* sender,
                                                                     eng::TouchEventType event,
                                                                     int) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    Close(CloseActionType::Fade);
    Doc().PlayEffect(kSoundButton);
}

// Same rule as for the guide: leave the list popup's children first, unless that popup is closing
// and has already set the owner to null.
void BattleUILayer::PopupActifact::PopupActifactSell::Clear() {
    if (owner != nullptr) {
        owner->ForgetChild(this);
        owner = nullptr;
    }
    UIPopupRoot::Clear();
}
