// The hero panel of the battle screen: the two views, the slot tabs, the
// locked and empty slot panels and the whole view's rows. The placed-hero
// panel is in hero_place_panel.cpp.
#include "battle_ui/hero_panels.h"

#include <string>
#include <utility>
#include <vector>

#include "app/document.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "ui/common_popups.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

using MainCharacter = BattleUILayer::MainCharacter;
using InvPanel = MainCharacter::InvPanel;

// Without an account the count is 0, so SlotState reports each slot as locked instead of reading
// hero data that is not there.
int OpenSlots() {
    const Resource::Account* account = Data().resourceData.account.get();
    return account != nullptr ? account->battleSlotNum : 0;
}

// What a slot shows: locked, open and empty, or open with a hero.
InvPanel::State SlotState(int slotIndex, Resource::Character** hero) {
    *hero = nullptr;
    // slotIndex counts from 0 while battleSlotNum is a count: with 3 open slots the indices 0 to 2
    // pass and index 3 is locked. The hero lookup below counts slots from 1, hence its + 1.
    if (slotIndex >= OpenSlots()) {
        return InvPanel::Locked;
    }
    *hero = Data().getRCharacterDataWSlot(slotIndex + 1);
    return *hero != nullptr ? InvPanel::Hero : InvPanel::Empty;
}

// A button the layout lacks is skipped, so the Init methods can bind the result of FindChild
// without testing it first.
void Bind(eng::Widget* button, std::function<void(eng::Widget*, eng::TouchEventType)> handler) {
    if (button != nullptr) {
        button->addTouchEventListener(std::move(handler));
    }
}

// Queued as an action rather than run at once, so a caller that has just pushed or removed rows
// finishes its work before the list is measured.
void ScheduleEnableCheck(eng::ListView* list) {
    if (list == nullptr) {
        return;
    }
    list->runAction(eng::CallFunction::create([list] { Helper().ScrollViewEnableCheck(list); }));
}

}  // namespace

namespace heropanels {

// Writes unconditionally and keeps no cache: the rows call it only when their hero pointer
// changes. A hero without design data leaves the widgets as they were.
void ShowHero(const Resource::Character* hero, eng::BitmapText* name, eng::BitmapText* type,
              eng::BitmapText* heroClass, eng::Widget* image) {
    const Share::Character* design = hero != nullptr ? hero->share : nullptr;
    if (design == nullptr) {
        return;
    }
    UIHelper::SetText(name, design->name);
    UIHelper::SetText(type, Doc().getDataDialogString("CharacterAtkType", design->atk_type));
    UIHelper::SetText(heroClass, Doc().getDataDialogString("CharacterClass", design->class_));
    if (image != nullptr) {
        Helper().SetImage(image, design->Icon);
    }
}

// The caches belong to the calling row and are passed by reference. With lastGrade at 3 and a hero
// of grade 4, UpdateIfChanged stores 4 and the stars are redrawn; on the next frame 4 equals 4 and
// nothing is written. The caches describe what the labels show, not a hero, so they stay valid
// when the row moves to another hero.
void ShowGradeAndDamage(const Resource::Character* hero, int& lastGrade, Number& lastDamage,
                        eng::Widget* stars, eng::BitmapText* damage) {
    if (hero == nullptr) {
        return;
    }
    if (Helper().UpdateIfChanged(lastGrade, hero->grade)) {
        Helper().SetGradeImage(stars, lastGrade);
    }
    if (Helper().UpdateIfChanged(lastDamage, hero->dps)) {
        UIHelper::SetText(damage, lastDamage.getString());
    }
}

// Shared by the OK button of the displace dialog and by the DisplaceConfirmed case, which is why
// it also closes the common popup.
void DisplaceHero(BattleUILayer* layer, Resource::Character* hero) {
    if (layer == nullptr) {
        return;
    }
    layer->UndeployCharacter(hero);
    layer->CloseCommonPopup();
}

// After this frame's layout pass: the list's own action, so it dies with
// the list.
void ScheduleJumpToTop(eng::ListView* list) {
    if (list == nullptr) {
        return;
    }
    list->runAction(eng::CallFunction::create([list] {
        // The jump comes first so that the enable check works with the position the list ends up
        // in.
        list->jumpToTop();
        Helper().ScrollViewEnableCheck(list);
    }));
}

}  // namespace heropanels

// ---- MainCharacter ----

MainCharacter::~MainCharacter() = default;

// Both panels must exist before ChangeState, which enables one and disables the other. The group
// gets its callback last, so checking the first box during setup cannot reach GroupCallback.
// Without a layout widget Init stops early and creates neither panel, hence the null tests in the
// other methods.
void MainCharacter::Init(UILayer* uiLayer) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Main_Hero", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    Document& doc = Doc();
    h.AddChildFindGuide(layerRoot, widget);
    invPanel = new InvPanel();
    invPanel->Init(uiLayer, this);
    allPanel = new AllPanel();
    allPanel->Init(uiLayer, this);
    group.AddCheckBox(Individual, h.FindChild<eng::CheckBox>(widget, "CheckBox_Individual_View"));
    group.AddCheckBox(Whole, h.FindChild<eng::CheckBox>(widget, "CheckBox_Whole_View"));
    h.SetChildText(h.FindChild<eng::Widget>(widget, "Panel_Hero"), "Txt_Hero_On_Stage",
                   doc.getDataUiString("HeroOnBattleField"));
    h.SetChildText(widget, "Txt_ViewIndividual", doc.getDataUiString("ViewIndividual"));
    h.SetChildText(widget, "Txt_ViewWhole", doc.getDataUiString("ViewWhole"));
    ChangeState(Individual);
    group.Init([this](int key) { GroupCallback(key); });
    // The tutorial switches the panel on when it comes to the heroes.
    if (!Data().isTotorialEnd()) {
        setEnabled(false);
    }
}

// Only the visible view is refreshed each frame. The hidden one may be out of date; it catches up
// on its first Update after ChangeState has enabled it.
void MainCharacter::Update() {
    UIRoot::Update();
    if (widget == nullptr) {
        return;
    }
    if (state == Individual && invPanel != nullptr) {
        invPanel->Update();
    } else if (state == Whole && allPanel != nullptr) {
        allPanel->Update();
    }
}

void MainCharacter::setEnabled(bool on) {
    UIRoot::setEnabled(on);
    if (on) {
        // Switching the whole part on applies the current view again, so just one of the two
        // panels ends up enabled, whatever the base class did to the widgets below it.
        ChangeState(state);
    }
}

void MainCharacter::Clear() {
    if (invPanel != nullptr) {
        // The member is set to null before the panel's Clear runs, so code reached during the
        // teardown finds no panel and passes over it at the null tests.
        InvPanel* gone = invPanel;
        invPanel = nullptr;
        gone->Clear();
    }
    if (allPanel != nullptr) {
        AllPanel* gone = allPanel;
        allPanel = nullptr;
        gone->Clear();
    }
    UIRoot::Clear();
}

// Checking the box here keeps the tabs in step also when the change comes from code, as in
// ChangeStateDeploy, and not from a touch.
void MainCharacter::ChangeState(State newState) {
    state = newState;
    if (invPanel != nullptr) {
        invPanel->setEnabled(state == Individual);
    }
    if (allPanel != nullptr) {
        allPanel->setEnabled(state == Whole);
    }
    group.Check(state);
}

void MainCharacter::GroupCallback(int key) {
    ChangeState(key == Whole ? Whole : Individual);
    Doc().PlayEffect(kSoundTab);
}

// Entry point of the whole view's place button. Enabling the individual view first selects the tab
// remembered from before, through InvPanel::setEnabled; SelectTap then moves on to slotIndex,
// which counts from 0. An index out of range keeps the remembered tab.
void MainCharacter::ChangeStateDeploy(int slotIndex) {
    ChangeState(Individual);
    if (invPanel != nullptr) {
        invPanel->SelectTap(slotIndex);
    }
}

// ---- InvPanel ----

InvPanel::~InvPanel() {
    // Clear deletes the tabs and empties the vector, so this loop has work only when the panel is
    // destroyed without a Clear before it.
    for (Tap* tap : taps) {
        delete tap;
    }
}

void InvPanel::Init(UILayer* uiLayer, UIRoot* parentPart) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIRoot::Init(uiLayer, parentPart, Helper().getUIFileName("Main_Hero_Indiv", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    if (parentPart != nullptr) {
        h.AddChildFindGuide(parentPart->widget, widget);
    }
    // The array is indexed by State, so the state of a slot is also the index of the panel that
    // shows it. SelectTap and Update rely on this.
    panels[Locked] = new LockPanel();
    panels[Empty] = new EmptyPanel();
    panels[Hero] = new PlacePanel();
    for (Panel* panel : panels) {
        panel->Init(uiLayer, this);
    }
    // The check box names count from 1: index 0 looks up "CheckBox_Hero_Slot_1". The group key,
    // the position in taps and the slot index are the same number, so they must be added in this
    // order and without gaps.
    for (int i = 0; i < MainCharacter::kSlotCount; ++i) {
        auto* box =
            h.FindChild<eng::CheckBox>(widget, "CheckBox_Hero_Slot_" + std::to_string(i + 1));
        group.AddCheckBox(i, box);
        auto* tap = new Tap();
        taps.push_back(tap);
        tap->Init(this, box, i);
    }
    // Has to follow the loop: SelectTap rejects an index beyond taps, and it reads the state that
    // Tap::Init has already worked out.
    SelectTap(0);
    group.Init([this](int key) { SelectTap(key); });
}

// The order matters: the tabs read the game data first, then the panel follows the selected tab,
// then that panel is filled. If a hero is placed in the selected empty slot 1, its tab turns to
// Hero while panelState is still Empty, so SelectTap(1) swaps in the place panel, which is updated
// in the same call.
void InvPanel::Update() {
    UIRoot::Update();
    if (widget == nullptr) {
        return;
    }
    for (Tap* tap : taps) {
        tap->Update();
    }
    if (slotIndex >= 0 && slotIndex < static_cast<int>(taps.size()) &&
        taps[slotIndex]->state != panelState) {
        SelectTap(slotIndex);
    }
    if (panelState >= 0 && panelState < kPanelCount && panels[panelState] != nullptr) {
        panels[panelState]->Update(slotIndex);
    }
}

void InvPanel::setEnabled(bool on) {
    UIRoot::setEnabled(on);
    if (on) {
        // Selecting the remembered tab again enables the one panel that fits the slot's state and
        // disables the other two.
        SelectTap(slotIndex);
    }
}

void InvPanel::Clear() {
    for (Panel*& panel : panels) {
        if (panel != nullptr) {
            Panel* gone = panel;
            panel = nullptr;
            gone->Clear();
        }
    }
    // The tabs are plain objects owned by this vector, so they are deleted here. Emptying the
    // vector afterwards keeps the destructor from deleting them twice and makes SelectTap refuse
    // any index.
    for (Tap* tap : taps) {
        delete tap;
    }
    taps.clear();
    UIRoot::Clear();
}

// The one place that changes the selected slot: index, panel state, checked box and enabled panel
// move together. The state is the one the tab found at its last Update, so the game data is not
// read again here.
void InvPanel::SelectTap(int index) {
    if (index < 0 || index >= static_cast<int>(taps.size())) {
        return;
    }
    slotIndex = index;
    panelState = taps[index]->state;
    taps[index]->Select();
    group.Check(index);
    for (int k = 0; k < kPanelCount; ++k) {
        if (panels[k] != nullptr) {
            panels[k]->setEnabled(k == panelState);
        }
    }
    Doc().PlayEffect(MainCharacter::kSoundTab);
}

// ---- InvPanel::Tap ----

void InvPanel::Tap::Init(InvPanel* panel, eng::CheckBox* checkBox, int index) {
    owner = panel;
    box = checkBox;
    slotIndex = index;
    state = Unset;
    // Starting from the present count keeps the slots that are already open from being marked as
    // new. The Unset state makes the first Update, called at the end of Init, choose a picture.
    lastOpenSlots = OpenSlots();
    UIHelper& h = Helper();
    // The names stand in the order of State, because ChangeState shows the image whose index
    // equals the state and Update writes the icon into images[Hero].
    const char* names[3] = {"Img_Pos_Locked", "Img_Pos_Empty", "Img_Pos_Hero"};
    for (int i = 0; i < 3; ++i) {
        images[i] = h.FindChild<eng::Widget>(box, names[i]);
    }
    if (index > 0) {
        effectPos = h.FindChild<eng::Widget>(box, "Pos_Effect");
    }
    Update();
}

void InvPanel::Tap::Update() {
    const int open = OpenSlots();
    // UpdateIfChanged stands first so that each tab stores the new count even when the later tests
    // fail. When the count goes from 2 to 3, only the tab with index 2 passes open == slotIndex +
    // 1. A jump from 2 to 4 marks index 3 alone. The selected tab is left out, since the player is
    // already looking at it.
    if (Helper().UpdateIfChanged(lastOpenSlots, open) && slotIndex > 0 && open == slotIndex + 1 &&
        (owner == nullptr || owner->slotIndex != slotIndex)) {
        // The newest open slot is marked until its tab is chosen.
        Helper().SetEffect(effectPos, true, kNewSlotEffect);
    }
    Resource::Character* placed = nullptr;
    const State wanted = SlotState(slotIndex, &placed);
    if (wanted != state) {
        ChangeState(wanted);
    }
    // The icon is written on entering the state, and again only for another
    // hero (a swap within one frame keeps the state).
    if (state == Hero && placed != hero) {
        hero = placed;
        if (placed != nullptr && placed->share != nullptr) {
            Helper().SetImage(images[Hero], placed->share->Icon);
        }
    } else if (state != Hero) {
        // Forgetting the hero on leaving the state makes the comparison above fail when the same
        // hero returns, so the icon is written again.
        hero = nullptr;
    }
}

void InvPanel::Tap::ChangeState(State newState) {
    state = newState;
    for (int i = 0; i < 3; ++i) {
        Show(images[i], i == state);
    }
}

// Choosing the tab removes the new-slot effect. The first tab looks up no place for one, as Update
// marks only indices above 0.
void InvPanel::Tap::Select() {
    if (effectPos != nullptr) {
        effectPos->removeAllChildren();
    }
}

// ---- LockPanel ----

void InvPanel::LockPanel::Init(UILayer* uiLayer, UIRoot* parentPart) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIRoot::Init(uiLayer, parentPart, Helper().getUIFileName("Main_Hero_Indiv_Lock", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    if (parentPart != nullptr) {
        h.AddChildFindGuide(parentPart->widget, widget);
    }
    h.SetChildText(widget, "Txt_Locked_0", Doc().getDataUiString("SlotUnlockCondition"));
    h.SetChildText(widget, "Txt_Reward", Doc().getDataUiString("SlotUnlockReward"));
    lockedLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Locked");
    rewardName = h.FindChild<eng::BitmapText>(widget, "Txt_Reward_Value");
    rewardImage = h.FindChild<eng::Widget>(widget, "Pos_Img");
    stars = h.FindChild<eng::Widget>(widget, "Star_Panel");
}

// The contents depend on the slot alone, so they are written once per change of index, and showing
// the same slot again costs nothing. The data calls count slots from 1, hence index + 1.
void InvPanel::LockPanel::Update(int index) {
    UIRoot::Update();
    if (widget == nullptr || !Helper().UpdateIfChanged(lastSlotIndex, index)) {
        return;
    }
    GameData& data = Data();
    const int level = data.getSlotUnlockLevel(index + 1);
    const Resource::Character* reward = data.getSlotUnlockRewardCharacter(index + 1);
    const Share::Character* design = reward != nullptr ? reward->share : nullptr;
    // The text names the level before the unlock level: a slot with unlock level 11 shows 10.
    UIHelper::SetText(
        lockedLabel,
        FormatChecked("Slot_Lock_Exp", Doc().getDataDialogString("Slot_Lock_Exp"), {level - 1}));
    // A slot without an unlock record or reward hero: no name, no picture.
    UIHelper::SetText(rewardName, design != nullptr ? design->name : "");
    if (design != nullptr) {
        Helper().SetImage(rewardImage, design->Icon);
    } else if (rewardImage != nullptr) {
        // One panel serves all locked slots, so the picture of the slot shown before has to be
        // removed when this one has no reward hero.
        rewardImage->removeAllChildren();
    }
    Helper().SetGradeImage(stars, design != nullptr ? design->grade : 0);
}

// ---- EmptyPanel ----

InvPanel::EmptyPanel::~EmptyPanel() = default;

void InvPanel::EmptyPanel::Init(UILayer* uiLayer, UIRoot* parentPart) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIRoot::Init(uiLayer, parentPart, Helper().getUIFileName("Main_Hero_Indiv_Empty", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    if (parentPart != nullptr) {
        h.AddChildFindGuide(parentPart->widget, widget);
    }
    h.SetChildText(widget, "Txt_Placement_Hero", Doc().getDataUiString("LetsArrangeHero"));
    noHeroLabel = h.FindChild<eng::BitmapText>(widget, "Txt_NoHero");
    UIHelper::SetText(noHeroLabel, Doc().getDataUiString("NoHero"));
    list = h.FindChild<eng::ListView>(widget, "ListView");
    slider = h.FindChild<eng::Slider>(widget, "Slider");
    if (list != nullptr) {
        // The listener captures nothing. The slider is attached to the list as its user object, so
        // it can be reached from the sender.
        list->setUserObject(slider);
        list->addEventListener([](eng::Widget* sender, eng::ScrollEventType event) {
            Helper().ScrollViewSliderChangeCallback(sender, event);
        });
    }
}

void InvPanel::EmptyPanel::setEnabled(bool on) {
    UIRoot::setEnabled(on);
    ScheduleEnableCheck(list);
}

// The rows go first, while the list that holds their widgets still exists.
void InvPanel::EmptyPanel::Clear() {
    ClearCharacterList();
    UIRoot::Clear();
}

void InvPanel::EmptyPanel::ClearCharacterList() {
    ClearRows(rows, list);
}

void InvPanel::EmptyPanel::Update(int index) {
    UIRoot::Update();
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    const std::vector<Resource::Character*>& reserve = Data().reserveList;
    // Rows are rebuilt only when the number of heroes changes. If one hero leaves and another
    // joins, the count stays equal and the loop at the end hands each row the hero now at its
    // position, so the rows are refilled without a rebuild.
    if (h.UpdateIfChanged(lastCount, static_cast<int>(reserve.size()))) {
        ClearCharacterList();
        eng::Widget* templateRow = CharacterList::getWidget();
        // The template is loaded once and cloned per hero. If it or the list is missing, no rows
        // are made, which is why the fill loop below is bounded by both sizes.
        for (size_t k = 0; k < reserve.size() && templateRow != nullptr && list != nullptr; ++k) {
            eng::Widget* copy = templateRow->clone();
            auto* row = new CharacterList();
            row->Init(layer, this, copy);
            list->pushBackItem(copy);
            rows.push_back(row);
        }
        Show(noHeroLabel, reserve.empty());
        ScheduleEnableCheck(list);
    }
    // Choosing another empty slot starts the list at the top again; within the same slot the
    // scroll position is kept.
    if (h.UpdateIfChanged(lastSlotIndex, index)) {
        heropanels::ScheduleJumpToTop(list);
    }
    if (!isEnabled()) {
        return;
    }
    for (size_t k = 0; k < rows.size() && k < reserve.size(); ++k) {
        // Rows away from the visible part are disabled, but each row is still given its hero and
        // slot, so a row that scrolls into view is already up to date.
        rows[k]->setEnabled(
            h.ScrollViewShowOnlyEnable(static_cast<int>(k), list, kRowsShown, true));
        rows[k]->Update(reserve[k], index);
    }
}

// ---- EmptyPanel::CharacterList ----

namespace {

// The confirmed placement: the dialog goes, the hero into slot index + 1.
void PlaceHero(BattleUILayer* layer, Resource::Character* hero, int slotIndex) {
    if (layer == nullptr) {
        return;
    }
    layer->CloseCommonPopup();
    layer->DeployCharacter(hero, slotIndex);
    Doc().PlayEffect(MainCharacter::kSoundPlace);
}

}  // namespace

eng::Widget* InvPanel::EmptyPanel::CharacterList::getWidget() {
    return UIRoot::getWidget(Helper().getUIFileName("Main_Hero_Indiv_Empty_List", true));
}

// A caller with many rows passes a clone of the template; without one the row loads its own.
void InvPanel::EmptyPanel::CharacterList::Init(UILayer* uiLayer, UIRoot* parentPart,
                                               eng::Widget* row) {
    if (row == nullptr) {
        row = getWidget();
    }
    UIListRoot::Init(uiLayer, parentPart, row);
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    damageLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Hero_Damage");
    nameLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Hero_Name");
    stars = h.FindChild<eng::Widget>(widget, "Star_Panel");
    image = h.FindChild<eng::Widget>(widget, "Img_Pos");
    typeLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Type");
    classLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Class");
    infoButton = h.FindChild<eng::Button>(widget, "Btn_Hero_Info");
    placeButton = h.FindChild<eng::Button>(widget, "Btn_Hero_Placement");
    h.SetChildText(widget, "Txt_Touch_Damage", Doc().getDataUiString("Damage"));
    h.SetChildText(placeButton, "Txt_Upgrade_Value", Doc().getDataUiString("Arrange"));
    Bind(infoButton, [this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, Info);
    });
    Bind(placeButton, [this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, Place);
    });
}

// Name, type, class and picture follow the hero pointer, grade and damage their own caches. The
// slot index is kept for the buttons, which act on it later.
void InvPanel::EmptyPanel::CharacterList::Update(Resource::Character* shown, int index) {
    UIRoot::Update();
    if (widget == nullptr || shown == nullptr) {
        return;
    }
    if (shown != hero) {
        hero = shown;
        heropanels::ShowHero(hero, nameLabel, typeLabel, classLabel, image);
    }
    heropanels::ShowGradeAndDamage(hero, lastGrade, lastDamage, stars, damageLabel);
    slotIndex = index;
}

void InvPanel::EmptyPanel::CharacterList::setEnabled(bool on) {
    // The list's Update calls this for each row on each frame, so an unchanged state must not
    // reach the base class.
    if (widget != nullptr && widget->isEnabled() != on) {
        UIListRoot::setEnabled(on);
    }
}

void InvPanel::EmptyPanel::CharacterList::ButtonCallback(eng::Widget* sender,
                                                         eng::TouchEventType event,
                                                         ButtonType type) {
    // hero stays null until the first Update has filled the row, and a touch before that does
    // nothing.
    if (!UIHelper::IsTap(sender, event) || owner == nullptr || hero == nullptr) {
        return;
    }
    switch (type) {
        case Info:
            owner->CreatePopupCharacter(hero, BattleUILayer::PopupCharacter::Reserve, slotIndex,
                                        BattleUILayer::InnerCharacter::InfoPanel);
            Doc().PlayEffect(MainCharacter::kSoundTab);
            break;
        case Place: {
            // The dialog outlives a rebuilt list: its OK keeps what it places.
            BattleUILayer* battle = owner;
            Resource::Character* placed = hero;
            const int slot = slotIndex;
            owner->CreatePopup(
                UIPopupCommon::OkCancel, Doc().getDataDialogString("Is_Character_Place"),
                [battle, placed, slot](eng::Widget* okSender, eng::TouchEventType okEvent) {
                    if (UIHelper::IsTap(okSender, okEvent)) {
                        PlaceHero(battle, placed, slot);
                    }
                },
                nullptr);
            Doc().PlayEffect(MainCharacter::kSoundTab);
            break;
        }
        case PlaceConfirmed:
            // Places the hero without asking, by the same steps as the dialog's OK.
            PlaceHero(owner, hero, slotIndex);
            break;
    }
}

// ---- AllPanel ----

MainCharacter::AllPanel::~AllPanel() = default;

void MainCharacter::AllPanel::Init(UILayer* uiLayer, UIRoot* parentPart) {
    mainCharacter = dynamic_cast<MainCharacter*>(parentPart);
    UIRoot::Init(uiLayer, parentPart, Helper().getUIFileName("Main_Hero_All", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    if (parentPart != nullptr) {
        h.AddChildFindGuide(parentPart->widget, widget);
    }
    list = h.FindChild<eng::ListView>(widget, "ListView");
    eng::Widget* templateRow = CharacterList::getWidget();
    // One row per slot, locked ones included, built once and never rebuilt. The position in rows
    // is the slot index that Update passes on.
    for (int k = 0; k < MainCharacter::kSlotCount && templateRow != nullptr && list != nullptr;
         ++k) {
        eng::Widget* copy = templateRow->clone();
        auto* row = new CharacterList();
        row->Init(uiLayer, this, copy);
        list->pushBackItem(copy);
        rows.push_back(row);
    }
}

void MainCharacter::AllPanel::Update() {
    UIRoot::Update();
    if (widget == nullptr) {
        return;
    }
    for (size_t k = 0; k < rows.size(); ++k) {
        rows[k]->Update(static_cast<int>(k));
    }
}

// Unset differs from each state Update can ask for, so the next Update runs ChangeState again and
// enables just one sub-panel per row. The row keeps its hero, so the labels are not rewritten for
// it.
void MainCharacter::AllPanel::setEnabled(bool on) {
    UIRoot::setEnabled(on);
    for (CharacterList* row : rows) {
        row->state = CharacterList::Unset;
    }
}

void MainCharacter::AllPanel::Clear() {
    for (CharacterList* row : rows) {
        row->Clear();
    }
    rows.clear();
    UIRoot::Clear();
}

// ---- AllPanel::CharacterList ----

eng::Widget* MainCharacter::AllPanel::CharacterList::getWidget() {
    return UIRoot::getWidget(Helper().getUIFileName("Main_Hero_All_Character", true));
}

void MainCharacter::AllPanel::CharacterList::Init(UILayer* uiLayer, UIRoot* parentPart,
                                                  eng::Widget* row) {
    if (row == nullptr) {
        row = getWidget();
    }
    UIListRoot::Init(uiLayer, parentPart, row);
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    allPanel = dynamic_cast<AllPanel*>(parentPart);
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    Document& doc = Doc();
    // subPanels is indexed by this row's own State, so the names must keep that order. It is not
    // the order of InvPanel::State, which Update translates by name.
    const char* names[3] = {"Hero", "Deploy", "Lock"};
    for (int i = 0; i < 3; ++i) {
        subPanels[i] = h.FindChild<eng::Widget>(widget, names[i]);
    }
    eng::Widget* heroPanel = subPanels[Hero];
    if (heroPanel != nullptr) {
        nameLabel = h.FindChild<eng::BitmapText>(heroPanel, "Txt_Hero_Name");
        typeLabel = h.FindChild<eng::BitmapText>(heroPanel, "Txt_Type");
        classLabel = h.FindChild<eng::BitmapText>(heroPanel, "Txt_Class");
        damageLabel = h.FindChild<eng::BitmapText>(heroPanel, "Txt_Hero_Damage");
        image = h.FindChild<eng::Widget>(heroPanel, "Img_Pos");
        stars = h.FindChild<eng::Widget>(heroPanel, "Star_Panel");
        auto* info = h.FindChild<eng::Button>(heroPanel, "Btn_Info");
        auto* displace = h.FindChild<eng::Button>(heroPanel, "Btn_Displace");
        h.SetChildText(displace, "Txt_Displace", doc.getDataUiString("Undeployment"));
        h.SetChildText(heroPanel, "Txt_Damage_Label", doc.getDataUiString("Damage"));
        h.SetChildText(heroPanel, "Txt_Type_Label", doc.getDataUiString("Type"));
        Bind(info, [this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Info);
        });
        Bind(displace, [this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Displace);
        });
    }
    if (eng::Widget* deploy = subPanels[Deploy]) {
        h.SetChildText(deploy, "Txt_Placement", doc.getDataUiString("NotArrangedHero"));
        auto* place = h.FindChild<eng::Button>(deploy, "Btn_Placement");
        h.SetChildText(place, "Txt_Placement", doc.getDataUiString("Arrange"));
        Bind(place, [this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Place);
        });
    }
    h.SetChildText(subPanels[Lock], "Txt_Lock", doc.getDataUiString("NotOpenHeroSlot"));
    // With no state chosen yet, the first Update is sure to enable the right sub-panel.
    state = Unset;
}

void MainCharacter::AllPanel::CharacterList::ChangeState(State newState) {
    state = newState;
    for (int k = 0; k < 3; ++k) {
        if (subPanels[k] != nullptr) {
            subPanels[k]->setEnabled(k == state);
        }
    }
}

void MainCharacter::AllPanel::CharacterList::Update(int index) {
    UIRoot::Update();
    if (widget == nullptr) {
        return;
    }
    Resource::Character* placed = nullptr;
    const InvPanel::State slot = SlotState(index, &placed);
    // An open slot without a hero becomes Deploy, the sub-panel with the place button.
    const State wanted = slot == InvPanel::Locked ? Lock : slot == InvPanel::Hero ? Hero : Deploy;
    if (wanted != state) {
        ChangeState(wanted);
    }
    if (state == Hero) {
        if (placed != hero) {
            hero = placed;
            heropanels::ShowHero(hero, nameLabel, typeLabel, classLabel, image);
        }
        heropanels::ShowGradeAndDamage(hero, lastGrade, lastDamage, stars, damageLabel);
    } else {
        // Clearing the hero makes Info and Displace do nothing while the slot is empty or locked,
        // and makes ShowHero run when the same hero comes back.
        hero = nullptr;
    }
    slotIndex = index;
}

void MainCharacter::AllPanel::CharacterList::ButtonCallback(eng::Widget* sender,
                                                            eng::TouchEventType event,
                                                            ButtonType type) {
    if (!UIHelper::IsTap(sender, event) || owner == nullptr) {
        return;
    }
    switch (type) {
        case Info:
            if (hero == nullptr) {
                return;
            }
            owner->CreatePopupCharacter(hero, BattleUILayer::PopupCharacter::BattleParty, 0,
                                        BattleUILayer::InnerCharacter::InfoPanel);
            break;
        case Displace: {
            if (hero == nullptr) {
                return;
            }
            // The dialog keeps its own copies: the row may show another hero by the time OK is
            // touched, and the hero the question was about is the one removed.
            BattleUILayer* battle = owner;
            Resource::Character* removed = hero;
            owner->CreatePopup(
                UIPopupCommon::OkCancel, Doc().getDataDialogString("Is_Character_Place_Not"),
                [battle, removed](eng::Widget* okSender, eng::TouchEventType okEvent) {
                    if (UIHelper::IsTap(okSender, okEvent)) {
                        heropanels::DisplaceHero(battle, removed);
                        Doc().PlayEffect(MainCharacter::kSoundTab);
                    }
                },
                nullptr);
            Doc().PlayEffect(MainCharacter::kSoundTab);
            // Returns instead of breaking because the tab sound has just been played; the sound
            // after the switch would be a second one.
            return;
        }
        case DisplaceConfirmed:
            heropanels::DisplaceHero(owner, hero);
            break;
        case Place:
            // Placing starts in the individual view: the main panel switches over and selects this
            // row's slot, where the empty panel lists the heroes in reserve.
            if (allPanel != nullptr && allPanel->mainCharacter != nullptr) {
                allPanel->mainCharacter->ChangeStateDeploy(slotIndex);
            }
            break;
    }
    Doc().PlayEffect(MainCharacter::kSoundTab);
}
