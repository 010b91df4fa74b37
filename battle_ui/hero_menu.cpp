/*
 * Shows heroes as a sortable strip of cards together with one hero's detail view, either as a menu
 * page or as a popup that pages through a list. In the page, a tapped card goes through
 * CharacterOrder::Select to OrderCallback, which stores the hero that Update passes to the detail
 * view. The strip keeps heroes and rows in parallel, row k drawing heroes[k], so a sort moves
 * heroes and leaves the rows in place. The popup reads its list according to listType, and
 * FindOrder locates the shown hero in it again on each Update.
 */
#include "battle_ui/hero_menu.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/document.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr int kSoundButton = 2;
constexpr int kSoundPopupOpen = 15;
// The share type whose heroes, while not owned, get the panel with the NotSummon text instead of
// the stone gauge.
constexpr int kMonsterHero = 1;
// The guide of the detail view in the hero page and the hero popup.
constexpr const char* kDetailGuide = "Hero_In";

// A hero without a stone record counts as 0 stones, which still differs from the -1 of a freshly
// bound card, so its gauge gets drawn.
int Stones(const Resource::Character* hero) {
    return hero->stoneRecord != nullptr ? hero->stoneRecord->num : 0;
}

using Compare = bool (*)(const Resource::Character*, const Resource::Character*);

Compare SortOrder(int sort) {
    switch (sort) {
        case BattleUILayer::CharacterOrder::ByDamage:
            return &GameData::CompareDPS_C;
        case BattleUILayer::CharacterOrder::ByGrade:
            return &GameData::CompareGrade_C;
        default:
            return &GameData::CompareStone_C;
    }
}

// The detail view sits at its guide in the host, unless it placed itself.
void PlaceDetailView(eng::Widget* body, UIRoot* inner) {
    if (body != nullptr && inner != nullptr && inner->widget != nullptr &&
        inner->widget->getParent() == nullptr) {
        Helper().AddChildFindGuide(body, inner->widget, kDetailGuide);
    }
}

}  // namespace

// ---- CharacterOrder ----

void BattleUILayer::CharacterOrder::Init(UILayer* uiLayer, UIRoot* host, eng::Widget* container,
                                         SelectCallback callback, bool filter) {
    UIRoot::Init(uiLayer, host);
    TakeWidget(container);
    battle = dynamic_cast<BattleUILayer*>(uiLayer);
    onSelect = std::move(callback);
    sort = ByStones;
    withFilter = filter;
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    list = Find<eng::ListView>(widget, "ListView");
    if (list != nullptr) {
        // The weapon page's picker has no slider; the hero page's has.
        if (auto* slider = dynamic_cast<eng::Widget*>(widget->getChildByName("Slider"))) {
            // The slider travels as the list's user object because the scroll listener captures
            // nothing and receives just the sender and the event.
            list->setUserObject(slider);
        }
        list->addEventListener([](eng::Widget* sender, eng::ScrollEventType event) {
            Helper().ScrollViewSliderChangeCallback(sender, event);
        });
    }
    const std::pair<const char*, int> sorts[] = {
        {"CheckBox_Name", ByStones}, {"CheckBox_Dmg", ByDamage}, {"CheckBox_Grade", ByGrade}};
    for (const auto& box : sorts) {
        sortGroup.AddCheckBox(box.second, Find<eng::CheckBox>(widget, box.first));
    }
    // Without the filter the group gets no boxes, so the strip offers no switch to the not-owned
    // heroes, and Update skips the alarm.
    if (withFilter) {
        filterGroup.AddCheckBox(Owned, Find<eng::CheckBox>(widget, "CheckBox_Owed"));
        filterGroup.AddCheckBox(NotOwned, Find<eng::CheckBox>(widget, "CheckBox_Locked"));
        alarm = Find(widget, "Img_Alarm");
    }
    h.SetChildText(widget, "Txt_HeroList", UiText("HeroList"));
    h.SetChildText(widget, "Txt_Damage", UiText("ArrangeHighDamage"));
    h.SetChildText(widget, "Txt_Name", UiText("ArrangeManyPiece"));
    h.SetChildText(widget, "Txt_Grade", UiText("ArrangeHighGrade"));
    sortGroup.Init([this](int key) { GroupCallback(key, SortGroup); });
    filterGroup.Init([this](int key) { GroupCallback(key, FilterGroup); });
    // Builds the first cards, so it has to follow the list lookup and the setting of sort.
    // Select(0) then picks the first hero in that order and reports it through onSelect before
    // Init returns; with an empty list it returns early and the host isn't called.
    ChangeOwnType(Owned);
    Select(0);
    if (withFilter) {
        Show(alarm, false);
        // Keeps the cache in step with the hidden mark, so Update touches it only once a hero
        // becomes ready.
        lastAlarm = false;
    }
}

void BattleUILayer::CharacterOrder::ChangeOwnType(OwnType type) {
    // Choosing the same list again keeps its cards. The first call from Init therefore builds
    // cards only if ownType holds some other value until then.
    if (type == ownType) {
        return;
    }
    filterGroup.Check(type);
    ownType = type;
    ClearList();
    const GameData& data = Data();
    // This is a copy, so the erase below and the later sorts leave the order of the game data's
    // own lists alone.
    heroes = type == Owned ? data.resourceData.ownedHeroes : data.resourceData.notOwnedHeroes;
    heroes.erase(std::remove_if(heroes.begin(), heroes.end(),
                                [](const Resource::Character* hero) {
                                    return hero == nullptr || hero->share == nullptr;
                                }),
                 heroes.end());
    // If the template is missing, heroes stays filled while rows stays empty. Code that walks both
    // has to check both sizes, as Update does.
    eng::Widget* card = heroes.empty() ? nullptr : CharacterList::getWidget();
    for (size_t i = 0; i < heroes.size() && card != nullptr; ++i) {
        eng::Widget* row = card->clone();
        auto* part = new CharacterList();
        part->Init(layer, this, row);
        rows.push_back(part);
        if (list != nullptr) {
            list->pushBackItem(row);
        }
        // The listener is bound to a position, not to a hero. After a sort, a tap on card 3
        // selects whichever hero now stands at heroes[3].
        const int index = static_cast<int>(i);
        row->addTouchEventListener([this, index](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, index);
        });
    }
    ChangeListType();
}

void BattleUILayer::CharacterOrder::ChangeListType() {
    // Only heroes is reordered here; the cards pick up their new heroes in the next Update, which
    // sees that the pointer at their position has changed.
    std::sort(heroes.begin(), heroes.end(), SortOrder(sort));
    // Selecting by hero moves the glow along: if the sort takes the selected hero from position 0
    // to 4, card 4 lights up.
    Select(selected);
    if (widget != nullptr && list != nullptr) {
        eng::ListView* view = list;
        widget->runAction(eng::CallFunction::create([view] {
            view->jumpToLeft();
            Helper().ScrollViewEnableCheck(view);
        }));
    }
}

void BattleUILayer::CharacterOrder::Select(int index) {
    if (index < 0 || index >= static_cast<int>(heroes.size())) {
        return;
    }
    // A not-owned hero opens its popup and leaves selected as it was. The tapped card still gets
    // the glow, while onSelect below receives the earlier selection, so the detail view doesn't
    // change.
    if (heroes[index]->owned) {
        selected = heroes[index];
    } else {
        OpenOwnedHero(index);
    }
    for (size_t k = 0; k < rows.size(); ++k) {
        rows[k]->Select(static_cast<int>(k) == index);
    }
    if (onSelect) {
        onSelect(selected);
    }
}

void BattleUILayer::CharacterOrder::Select(Resource::Character* hero) {
    if (hero == nullptr) {
        return;
    }
    // A hero outside the current list is ignored. After a switch to the not-owned heroes, the hero
    // selected from the owned list isn't found, so re-sorting opens no popup by itself.
    auto it = std::find(heroes.begin(), heroes.end(), hero);
    if (it != heroes.end()) {
        Select(static_cast<int>(it - heroes.begin()));
    }
}

void BattleUILayer::CharacterOrder::OpenOwnedHero(int index) {
    if (battle != nullptr && index >= 0 && index < static_cast<int>(heroes.size())) {
        battle->CreatePopupOwnedHero(heroes[index], this);
    }
}

void BattleUILayer::CharacterOrder::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                   int index) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    Doc().PlayEffect(kSoundButton);
    Select(index);
}

void BattleUILayer::CharacterOrder::GroupCallback(int key, GroupType group) {
    if (group == SortGroup) {
        sort = key;
        ChangeListType();
    } else {
        ChangeOwnType(key == NotOwned ? NotOwned : Owned);
    }
    Doc().PlayEffect(kSoundButton);
}

void BattleUILayer::CharacterOrder::Update() {
    UIRoot::Update();
    UIHelper& h = Helper();
    for (size_t k = 0; k < rows.size() && k < heroes.size(); ++k) {
        // Has to come before the card's Update: a change of state forgets the card's hero, and the
        // call below then redraws it in the same pass.
        rows[k]->setEnabled(
            h.ScrollViewShowOnlyEnable(static_cast<int>(k), list, kCardsShown, false));
        rows[k]->Update(heroes[k]);
    }
    if (withFilter) {
        bool ready = false;
        // Scans the game data rather than heroes, so the alarm can announce a ready hero while the
        // strip shows the owned ones.
        for (const Resource::Character* hero : Data().resourceData.notOwnedHeroes) {
            ready = ready || (hero != nullptr && hero->isEvolAble);
        }
        if (h.UpdateIfChanged(lastAlarm, ready)) {
            Show(alarm, ready);
        }
    }
}

void BattleUILayer::CharacterOrder::ClearList() {
    // Cards and heroes go together, since a card left behind would point by index into a different
    // list.
    ClearRows(rows, list);
    heroes.clear();
}

void BattleUILayer::CharacterOrder::Clear() {
    // The cards are taken out of the list before the base teardown, and the callback is dropped so
    // the strip can't call a host that is going away.
    ClearList();
    onSelect = nullptr;
    UIRoot::Clear();
}

// ---- CharacterOrder::CharacterList ----

eng::Widget* BattleUILayer::CharacterOrder::CharacterList::getWidget() {
    return UIRoot::getWidget(Helper().getUIFileName("Menu_Hero_List", true));
}

void BattleUILayer::CharacterOrder::CharacterList::Init(UILayer* uiLayer, UIRoot* order,
                                                        eng::Widget* row) {
    UIListRoot::Init(uiLayer, order, row);
    if (widget == nullptr) {
        return;
    }
    own = Find(widget, "Own");
    damage = Find<eng::BitmapText>(own, "Txt_Hero_Damage");
    notOwn = Find(widget, "Not_Own");
    eng::Widget* gaugePanel = Find(notOwn, "Pnl_Hero_Soul_Gauge");
    stones = Find<eng::BitmapText>(gaugePanel, "Txt_Soul_Stone_Value");
    gauge = Find<eng::LoadingBar>(gaugePanel, "ProgressBar");
    notOwnMonster = Find(widget, "Not_Own_Monster");
    Helper().SetChildText(notOwnMonster, "Txt_Monster", UiText("NotSummon"));
    Enable(notOwnMonster, false);
    stars = Find(widget, "Star_Panel");
    icon = Find(widget, "Pos_Img");
    glow = Find(widget, "Img_SelectGlow");
    newMark = Find(widget, "Img_New");
    alarm = Find(widget, "Img_Alarm");
}

void BattleUILayer::CharacterOrder::CharacterList::Update(Resource::Character* shown) {
    if (widget == nullptr || shown == nullptr || shown->share == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    // Picks one of three panels when the card gets another hero: owned, not owned with type 1, or
    // not owned with another type. The flags are exclusive, so two panels can't be enabled
    // together.
    if (hero != shown) {
        hero = shown;
        const bool monster = shown->share->type == kMonsterHero;
        Enable(own, shown->owned);
        Enable(notOwnMonster, !shown->owned && monster);
        Enable(notOwn, !shown->owned && !monster);
        h.SetImage(icon, shown->share->Icon);
        Show(newMark, shown->isNew);
        // None of the three caches can match a real value after this, so grade, stones and damage
        // are redrawn even if the new hero's numbers equal the old one's.
        lastGrade = -1;
        lastStones = -1;
        lastDamage = Number(-1);
    }
    if (shown->owned && h.UpdateIfChanged(lastDamage, shown->dps)) {
        UIHelper::SetText(damage, shown->dps.getString());
    }
    if (h.UpdateIfChanged(lastGrade, shown->grade)) {
        h.SetGradeImage(stars, shown->grade);
    }
    // The alarm follows the result of ChangeStone, so it is worked out again only when the stone
    // count changes or the card is bound anew.
    if (h.UpdateIfChanged(lastStones, Stones(shown))) {
        Show(alarm, h.ChangeStone(shown, gauge, stones));
    }
}

void BattleUILayer::CharacterOrder::CharacterList::setEnabled(bool enabled) {
    if (enabled != rowEnabled) {
        rowEnabled = enabled;
        // Forgetting the hero makes the next Update bind the card again in full, including the
        // panels that the base call may have touched.
        hero = nullptr;
        UIListRoot::setEnabled(enabled);
    }
}

void BattleUILayer::CharacterOrder::CharacterList::Select(bool on) {
    Show(glow, on);
}

// ---- MenuCharacter ----

void BattleUILayer::MenuCharacter::Init(UILayer* uiLayer, UIRoot* menu, bool animated) {
    UIPopupRoot::Init(uiLayer, menu, Helper().getUIFileName("Menu_Hero"));
    MenuRoot::Init(animated);
    if (widget == nullptr) {
        return;
    }
    eng::Widget* body = Body(this);
    inner = new InnerCharacter();
    order = new CharacterOrder();
    eng::Widget* strip = Find(body, "CharacterList");
    // Calls OrderCallback during its own Init when there is an owned hero to pick, so hero is
    // normally set before the first Update reaches the detail view.
    order->Init(
        uiLayer, this, strip, [this](Resource::Character* shown) { OrderCallback(shown); }, true);
    Helper().SetChildText(strip, "Txt_Hold", UiText("Hold"));
    Helper().SetChildText(strip, "Txt_NotHold", UiText("NotHold"));
    inner->Init(
        uiLayer, this, InnerCharacter::HeroMenu, [this] { CloseMenu(); },
        InnerCharacter::InfoPanel);
    PlaceDetailView(body, inner);
}

void BattleUILayer::MenuCharacter::OrderCallback(Resource::Character* shown) {
    hero = shown;
}

void BattleUILayer::MenuCharacter::Update() {
    MenuRoot::Update();
    if (inner != nullptr) {
        inner->Update(hero);
    }
    if (order != nullptr) {
        order->Update();
    }
}

void BattleUILayer::MenuCharacter::Clear() {
    Data().ClearUINew(UI_NEW_CHARACTER);
    if (order != nullptr) {
        // The member is nulled before the part is cleared, so an Update or Clear arriving in the
        // middle skips it instead of using it twice.
        CharacterOrder* strip = order;
        order = nullptr;
        strip->Clear();
    }
    if (inner != nullptr) {
        InnerCharacter* view = inner;
        inner = nullptr;
        view->Clear();
    }
    hero = nullptr;
    MenuRoot::Clear();
}

// ---- PopupCharacter ----

void BattleUILayer::PopupCharacter::Init(UILayer* uiLayer, Resource::Character* shown,
                                         ListType type, InnerCharacter::ParentType parentType,
                                         int slot, InnerCharacter::PanelState panelState) {
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_Hero"));
    hero = shown;
    listType = type;
    slotIndex = slot;
    // FindOrder returns 0 or more, so -1 makes the first Update set both paging buttons.
    lastPosition = -1;
    lastSize = -1;
    if (widget == nullptr) {
        return;
    }
    eng::Widget* body = Body(this);
    inner = new InnerCharacter();
    prevButton = Find<eng::Button>(body, "Btn_Prev_Hero");
    nextButton = Find<eng::Button>(body, "Btn_Next_Hero");
    const std::pair<eng::Button*, int> pages[] = {{prevButton, Previous}, {nextButton, Next}};
    for (const auto& page : pages) {
        if (page.first != nullptr) {
            const int direction = page.second;
            page.first->addTouchEventListener(
                [this, direction](eng::Widget* sender, eng::TouchEventType event) {
                    ButtonCallback(sender, event, Page, direction);
                });
        }
    }
    OpenAction(OpenActionType::Bounce);
    inner->Init(
        uiLayer, this, parentType, [this] { Close(CloseActionType::Fade); }, panelState);
    PlaceDetailView(body, inner);
    Doc().PlayEffect(kSoundPopupOpen);
}

void BattleUILayer::PopupCharacter::InitRandomList(UILayer* uiLayer, Resource::Character* shown,
                                                   const Party& heroes) {
    // Init doesn't touch heroList, so the list is emptied and filled here first; null entries are
    // dropped so that paging can't land on one.
    heroList.clear();
    for (const auto& entry : heroes) {
        if (entry.second != nullptr) {
            heroList.push_back(entry.second);
        }
    }
    Init(uiLayer, shown, Given, InnerCharacter::HeroMenu, 0, InnerCharacter::InfoPanel);
}

namespace {

// The battle party in slot order; an empty slot is skipped.
std::vector<Resource::Character*> PartyInSlotOrder() {
    std::vector<Resource::Character*> out;
    for (const auto& slot : Data().battleParty) {
        if (slot.second != nullptr) {
            out.push_back(slot.second);
        }
    }
    return out;
}

}  // namespace

int BattleUILayer::PopupCharacter::GetListSize() const {
    switch (listType) {
        case Single:
            return 1;
        // The party is gathered anew for each call, so size and index follow changes made to it
        // while the popup is open.
        case BattleParty:
            return static_cast<int>(PartyInSlotOrder().size());
        case Reserve:
            return static_cast<int>(Data().reserveList.size());
        case Given:
            return static_cast<int>(heroList.size());
    }
    return 0;
}

Resource::Character* BattleUILayer::PopupCharacter::GetListObj(int index) const {
    // The bounds check lets callers ask for index 0 of an empty list and get null.
    if (index < 0 || index >= GetListSize()) {
        return nullptr;
    }
    switch (listType) {
        case Single:
            return hero;
        case BattleParty:
            return PartyInSlotOrder()[index];
        case Reserve:
            return Data().reserveList[index];
        case Given:
            return heroList[index];
    }
    return nullptr;
}

int BattleUILayer::PopupCharacter::FindOrder(Resource::Character* shown) {
    const int size = GetListSize();
    for (int i = 0; i < size; ++i) {
        if (GetListObj(i) == shown) {
            return i;
        }
    }
    // The hero has left the list, so the popup falls back to the first one. With an empty list
    // hero becomes null and an open popup closes; the state test keeps later Updates from starting
    // the close again.
    hero = GetListObj(0);
    if (size == 0 && state == State::Open) {
        Close(CloseActionType::Fade);
    }
    return 0;
}

void BattleUILayer::PopupCharacter::Update() {
    BattlePopupRoot::Update();
    if (widget == nullptr) {
        return;
    }
    const int position = FindOrder(hero);
    const int size = GetListSize();
    if (position != lastPosition || size != lastSize) {
        lastPosition = position;
        lastSize = size;
        // With 3 heroes, position 0 enables just the next button, 1 enables both and 2 just the
        // previous one. A list of one or none enables neither.
        Enable(prevButton, position > 0);
        Enable(nextButton, position < size - 1);
    }
    if (inner != nullptr) {
        inner->Update(hero);
    }
}

void BattleUILayer::PopupCharacter::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                   ButtonType type, int direction) {
    if (!UIHelper::IsTap(sender, event) || type != Page) {
        return;
    }
    const int size = GetListSize();
    int position = FindOrder(hero);
    // Paging stops at the ends instead of wrapping: at position 2 of 3, Next gives min(3, 2) = 2.
    // For an empty list the inner max turns -1 into 0, GetListObj returns null and hero stays
    // unchanged.
    position = direction == Previous ? std::max(position - 1, 0)
                                     : std::min(position + 1, std::max(size - 1, 0));
    if (Resource::Character* next = GetListObj(position)) {
        hero = next;
    }
    Doc().PlayEffect(kSoundButton);
}

void BattleUILayer::PopupCharacter::Clear() {
    if (inner != nullptr) {
        InnerCharacter* view = inner;
        inner = nullptr;
        view->Clear();
    }
    BattlePopupRoot::Clear();
}
