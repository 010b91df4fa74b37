/*
 * Drives the detail view of one owned hero: a header with name, damage, grade, place and soul
 * stones, above three tabs, and in full the first tab with its stat, skill, mastery and wake-up
 * rows. Init has to run first; it builds the widgets and tabs and sets the remembered values to
 * ones no hero has. Update then compares the hero with those values, rewrites what differs and
 * passes the hero on to the selected tab alone. Taps reach ButtonCallback, which asks for
 * confirmation before it deploys or undeploys, and Clear takes the tabs down before the view that
 * holds them.
 */
#include "battle_ui/inner_character.h"

#include <string>
#include <utility>

#include "app/document.h"
#include "battle_ui/hero_mastery_row.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "core/game_data.h"
#include "play/animation_object.h"
#include "ui/common_popups.h"
#include "ui/common_widgets.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr int kSoundButton = 2;
constexpr int kEventMenu = 11;
constexpr int kHelpType = 2;
constexpr int kEvolEffect = 997;
// The design type picks the gauge: this type shows the monster gauge and hides the soul gauge,
// every other type the reverse. Only kStoneHero has its stone count followed by Update.
constexpr int kMonsterHero = 1;
constexpr int kStoneHero = 0;

// Unlike UIHelper::SetText, which takes the text widget itself, this finds the child by name under
// parent. A null parent is skipped, so a panel absent from the layout costs only its label.
void SetText(eng::Widget* parent, const char* name, const std::string& text) {
    if (parent != nullptr) {
        Helper().SetChildText(parent, name, text);
    }
}

// Takes one row out of its list.
void RemoveItem(eng::ListView* list, eng::Widget* row) {
    if (list != nullptr && row != nullptr) {
        const long index = list->getIndex(row);
        // A negative index means the row is not in this list, for instance because it was never
        // pushed, and nothing is removed.
        if (index >= 0) {
            list->removeItem(index);
        }
    }
}

// A hero without a stone record counts as 0 stones. That still differs from the -1 kept in
// lastStones, so the gauge is drawn for such a hero too.
int Stones(const Resource::Character* hero) {
    return hero != nullptr && hero->stoneRecord != nullptr ? hero->stoneRecord->num : 0;
}

int StageLevel() {
    const Share::Stage* stage = Data().getCurrentStage();
    return stage != nullptr ? stage->lv : 0;
}

}  // namespace

// ---- the info tab's stat lines ----

std::vector<HeroStatLine> HeroStatLines(const Resource::Character* hero) {
    // The order of the pushes is the order of the rows on screen. The kind numbers are also the
    // keys StatTextList::Update uses to look up each explanation, so a number must stay with its
    // stat.
    std::vector<HeroStatLine> lines;
    if (hero == nullptr) {
        return lines;
    }
    UIHelper& h = Helper();
    auto percent = [&](int kind, int value) {
        if (value > 0) {
            lines.push_back({kind, h.CStringP(value)});
        }
    };
    // The test is on the raw value, not on the printed one: 12.34 gives "12.3%", while 0.04 still
    // gets a line and reads "0.0%". The hundredths version works the same way with two decimals.
    auto tenths = [&](int kind, float value) {
        if (value > 0.0f) {
            lines.push_back({kind, Printf("%.1f%%", value)});
        }
    };
    auto hundredths = [&](int kind, float value) {
        if (value > 0.0f) {
            lines.push_back({kind, Printf("%.2f%%", value)});
        }
    };
    auto multiplier = [&](int kind, float value) {
        if (value > 0.0f) {
            lines.push_back({kind, h.CStringB1(value)});
        }
    };
    // dps is a Number rather than an int or float, so none of the helpers above fits and it is
    // tested and formatted by hand.
    if (hero->dps > Number(0)) {
        lines.push_back({0, h.CString(hero->dps)});
    }
    multiplier(1, hero->growth);
    percent(2, hero->dpsPercent);
    percent(3, hero->allDpsPercent);
    percent(4, hero->awayDpsPercent);
    hundredths(5, hero->comboPercent);
    tenths(6, hero->criticalChance);
    multiplier(7, hero->criticalMulti);
    percent(8, hero->tapDamagePercent);
    tenths(9, hero->dpsToTapPercent);
    percent(10, hero->goldPercent);
    tenths(11, hero->allStageMonsterChance);
    percent(12, hero->bossGoldPercent);
    percent(13, hero->awayGoldPercent);
    tenths(14, hero->luckyCoinChance);
    hundredths(15, hero->comboGoldPercent);
    percent(16, hero->killStackDpsPercent);
    percent(17, hero->atkType0DpsPercent);
    percent(18, hero->atkType1DpsPercent);
    // This bonus is stored as a fraction, unlike the other percentages: 0.25 becomes 25. The cast
    // drops the remainder, so 0.005 passes the test but is shown as 0.
    if (hero->weakMultiBonus > 0.0f) {
        lines.push_back({19, h.CStringP(static_cast<int>(hero->weakMultiBonus * 100.0f))});
    }
    percent(20, hero->goblinCashPercent);
    percent(21, hero->goblinStonePercent);
    percent(22, hero->ownDpsPercent);
    percent(23, hero->passiveTapDamagePercent);
    if (hero->wakeup > 0) {
        // the wake-up level times the multiplier, truncated once at the end
        const float mul = Data().levelData.wakeup_mul;
        lines.push_back(
            {24, h.CStringP(static_cast<int>(static_cast<float>(hero->wakeup) * mul * 100.0f))});
    }
    return lines;
}

// ---- InnerCharacter ----

void BattleUILayer::InnerCharacter::Init(UILayer* uiLayer, UIRoot* hostPart, ParentType type,
                                         std::function<void()> onClose, PanelState firstTab) {
    UIRoot::Init(uiLayer, hostPart, Helper().getUIFileName("Hero_In"));
    host = hostPart;
    parentType = type;
    close = std::move(onClose);
    hero = nullptr;
    // The -1 values lie outside what a hero normally has, so the first Update sees a change in
    // each of them and writes even a damage or stone count of 0.
    lastDamage = Number(-1);
    lastStones = -1;
    lastPlace = -1;
    lastGrade = -1;
    // When the base Init produced no widget, an empty layout takes its place. The tabs created
    // next attach themselves to this widget, and Update returns early without one.
    if (widget == nullptr) {
        eng::Layout* empty = eng::Layout::create();
        empty->setName("Hero_In");
        TakeWidget(empty);
    }
    // InfoPanel, WeaponPanel and EvolPanel are enumerators as well as classes. The enumerators
    // serve as the index, and the word class after new is needed to name the type.
    panels[InfoPanel] = new class InfoPanel();
    panels[WeaponPanel] = new class WeaponPanel();
    panels[EvolPanel] = new class EvolPanel();
    for (Panel* tab : panels) {
        tab->Init(uiLayer, this);
    }
    UIHelper& h = Helper();
    // Skips buttons that the layout lacks. The listener captures the bare this pointer, so the
    // view must stay alive as long as its buttons can receive touches.
    auto bind = [this](eng::Widget* button, ButtonType kind) {
        if (button != nullptr) {
            button->addTouchEventListener(
                [this, kind](eng::Widget* sender, eng::TouchEventType event) {
                    ButtonCallback(sender, event, kind);
                });
        }
    };
    eng::Widget* root = widget;
    eng::Button* exitButton = Find<eng::Button>(root, "Btn_Exit");
    eng::Button* helpButton = Find<eng::Button>(root, "Btn_Help");
    eng::Widget* touchArea = Find(root, "Pnl_HeroTouchArea");
    soulGauge = Find(root, "Pnl_Hero_Soul_Gauge");
    stoneText = Find<eng::BitmapText>(soulGauge, "Txt_Soul_Stone_Value");
    stoneBar = Find<eng::LoadingBar>(soulGauge, "ProgressBar");
    soulGaugeMon = Find(root, "Pnl_Hero_Soul_Gauge_Mon");
    heroHolder = Find(root, "Pos_Hero");
    nameText = Find<eng::BitmapText>(root, "Txt_Hero_Name");
    damageText = Find<eng::BitmapText>(root, "Txt_Hero_Damage_Number");
    classText = Find<eng::BitmapText>(root, "Txt_Hero_Class_Number");
    typeText = Find<eng::BitmapText>(root, "Txt_Hero_Type_Number");
    stars = Find(root, "Star_Panel");
    evolEffect = Find(root, "Evol_Effect");
    tabGroup = new CheckBoxGroup();
    // The order must follow PanelState, because the index k is the key given to the group and
    // comes back in GroupCallback as the state to show.
    const char* boxes[kTabCount] = {"CheckBox_Abi", "CheckBox_Equ", "CheckBox_Evo"};
    for (int k = 0; k < kTabCount; ++k) {
        if (auto* box = Find<eng::CheckBox>(root, boxes[k])) {
            tabGroup->AddCheckBox(k, box);
        }
    }
    // Panel numbers start at 1 and ParentType values at 0: type 0 shows Panel_Position_1 and type
    // 1 shows Panel_Position_2. Only the shown panel is searched, so a place button is looked up
    // for the owned-hero popup alone.
    for (int n = 1; n <= 2; ++n) {
        eng::Widget* position = Find(root, "Panel_Position_" + std::to_string(n));
        const bool shown = n - 1 == static_cast<int>(parentType);
        Enable(position, shown);
        if (!shown) {
            continue;
        }
        if (parentType == OwnedHeroPopup) {
            placeButton = Find<eng::Button>(position, "Btn_Place");
            positionText = Find<eng::BitmapText>(position, "Txt_Position");
        } else {
            unlocked = Find(position, "Panel_Unlocked");
            positionText = Find<eng::BitmapText>(unlocked, "Txt_Position");
        }
    }
    eng::Widget* tooltip = Find(root, "Pnl_ToolTip");
    if (auto* story = Find<eng::ListView>(tooltip, "ListView_Story")) {
        storyText = dynamic_cast<eng::BitmapText*>(story->getItem(0));
    }
    // This button bypasses ButtonCallback: every touch event goes to the helper along with the
    // tooltip, not just completed taps. The tooltip itself is switched off further down.
    if (auto* storyButton = Find<eng::Button>(root, "Btn_Story")) {
        storyButton->addTouchEventListener(
            [tooltip](eng::Widget* sender, eng::TouchEventType event) {
                UIHelper::getInstance()->TouchEnabledCallback(sender, event, tooltip);
            });
    }
    alarm = Find(root, "Img_Alarm");
    // Stays hidden until ChangeStone learns from the helper that the hero has enough stones.
    if (alarm != nullptr) {
        alarm->setVisible(false);
    }
    Enable(tooltip, false);
    const struct {
        const char* label;
        const char* text;
    } labels[] = {
        {"Txt_HeroInfo", "Hero"},  {"Txt_Hero_Damage", "Damage"},  {"Txt_Hero_Class", "Class"},
        {"Txt_Hero_Type", "Type"}, {"Txt_Story", "Story"},         {"Txt_Ability", "Ability"},
        {"Txt_Equip", "Weapon"},   {"Txt_Evolution", "Evolution"},
    };
    for (const auto& entry : labels) {
        SetText(root, entry.label, UiText(entry.text));
    }
    // The group gets its callback only after the boxes have been added. The first tab is then
    // opened through ChangePanelState rather than GroupCallback, which would add the button sound
    // and the tracking event.
    tabGroup->Init([this](int state) { GroupCallback(state); });
    ChangePanelState(firstTab);
    bind(exitButton, Exit);
    bind(helpButton, Help);
    bind(touchArea, HeroTouch);
    bind(placeButton, Place);
    (void)h;
}

// Decides whether the place button may act. A hero in battle can always be taken out, a hero in
// reserve needs a free and unlocked battle slot, and a hero in any other place is refused.
bool BattleUILayer::InnerCharacter::CanPlace() const {
    if (hero == nullptr || !hero->owned) {
        return false;
    }
    if (hero->place == Resource::CHARACTER_PLACE_BATTLE) {
        return true;
    }
    if (hero->place != Resource::CHARACTER_PLACE_RESERVE) {
        return false;  // a mine crew's hero is the mine's to release
    }
    const auto* popup = dynamic_cast<const PopupCharacter*>(host);
    // slotIndex counts from 0 while the party map is keyed from 1: index 2 asks for slot 3, which
    // must not exceed battleSlotNum and must have no entry in battleParty. Without a
    // PopupCharacter as host, slot 1 is tested.
    const int slot = (popup != nullptr ? popup->slotIndex : 0) + 1;
    const GameData& data = Data();
    const Resource::Account* account = data.resourceData.account.get();
    return account != nullptr && slot >= 1 && slot <= account->battleSlotNum &&
           data.battleParty.find(slot) == data.battleParty.end();
}

// Meant to be called repeatedly, as each part is rewritten only when its remembered value differs.
// A hero that is null, not owned or without design data leaves the view as it was.
void BattleUILayer::InnerCharacter::Update(Resource::Character* shownHero) {
    UIRoot::Update();
    if (shownHero == nullptr || !shownHero->owned || shownHero->share == nullptr ||
        widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    Document& doc = Doc();
    const Share::Character* design = shownHero->share;
    // What depends only on the hero's identity is filled here once, when a different object is
    // passed in. Values that can change on the same hero are compared one by one below.
    if (shownHero != hero) {
        hero = shownHero;
        UIHelper::SetText(nameText, design->name);
        UIHelper::SetText(classText, doc.getDataDialogString("CharacterClass", design->class_));
        UIHelper::SetText(typeText, doc.getDataDialogString("CharacterAtkType", design->atk_type));
        if (heroHolder != nullptr) {
            // The previous hero's figure has to go first, or both would stand in the holder. The
            // new one is also kept in icon so that a tap on the touch area can make it attack.
            heroHolder->removeAllChildren();
            CharacterIcon* armature = CharacterIcon::create(
                design, hero->weapon != nullptr ? hero->weapon->share : nullptr);
            heroHolder->addChild(armature);
            icon = armature;
        }
        // Two heroes may own the same number of stones, say 20 each. Without this reset the
        // comparison below would see no change and leave the previous hero's gauge standing.
        lastStones = -1;
        UIHelper::SetText(storyText, doc.getDataExpText(3, design->index));
        Enable(soulGaugeMon, design->type == kMonsterHero);
        Enable(soulGauge, design->type != kMonsterHero);
    }
    if (design->type == kStoneHero && h.UpdateIfChanged(lastStones, Stones(hero))) {
        ChangeStone();
    }
    if (h.UpdateIfChanged(lastDamage, hero->dps)) {
        UIHelper::SetText(damageText, h.CString(hero->dps));
    }
    if (h.UpdateIfChanged(lastGrade, hero->grade)) {
        // The stone check above has already run in this pass, so the reset takes effect on the
        // next Update, which then redraws the gauge for the new grade.
        lastStones = -1;
        h.SetGradeImage(stars, hero->grade);
    }
    if (h.UpdateIfChanged(lastPlace, hero->place)) {
        if (parentType == HeroMenu) {
            Enable(unlocked, true);
        }
        UIHelper::SetText(positionText, doc.getDataDialogString("CharacterPlace", hero->place));
        if (placeButton != nullptr) {
            // Place 0 offers deployment and any other place offers removal. The confirmation text
            // and the PlaceOk step split on the same test, so the three must change together.
            SetText(placeButton, "Txt_Place",
                    doc.getDataDialogString(hero->place != 0 ? "Undeploy" : "Deployment"));
        }
    }
    // CanPlace is asked on every pass because its answer also depends on the party and the number
    // of slots, which can change while the hero does not. The button is only dimmed and still
    // receives taps, so PlaceOk asks again.
    if (placeButton != nullptr && h.UpdateIfChanged(lastCanPlace, CanPlace())) {
        placeButton->setBright(lastCanPlace);
    }
    // Hidden tabs are not refreshed. A tab that becomes visible catches up on the next Update, by
    // comparing with the values it remembered itself.
    if (Panel* tab = panels[panelState]) {
        tab->Update(hero);
    }
}

// The helper fills the bar and the text and reports whether the stones suffice; that answer alone
// switches the alarm on or off.
void BattleUILayer::InnerCharacter::ChangeStone() {
    const bool enough = Helper().ChangeStone(hero, stoneBar, stoneText);
    if (alarm != nullptr) {
        alarm->setVisible(enough);
    }
}

// Single point for switching tabs, used by Init and by the check boxes. A state out of range is
// ignored and the current tab stays, which also covers the unchecked cast in GroupCallback.
void BattleUILayer::InnerCharacter::ChangePanelState(PanelState state) {
    if (state < InfoPanel || state > EvolPanel) {
        return;
    }
    panelState = state;
    for (int k = 0; k < kTabCount; ++k) {
        if (panels[k] != nullptr) {
            panels[k]->setEnabled(k == state);
        }
    }
    // Keeps the check boxes in step when the tab was chosen by code and not by a tap on a box.
    if (tabGroup != nullptr) {
        tabGroup->Check(state);
    }
}

void BattleUILayer::InnerCharacter::GroupCallback(int state) {
    ChangePanelState(static_cast<PanelState>(state));
    Doc().PlayEffect(kSoundButton);
    if (state == EvolPanel) {
        Doc().EventTracking(kEventMenu, "CHARACTER_EVOLVE", std::to_string(StageLevel()));
    }
}

// Nothing here calls onEnd; it is moved into the animation object, so the caller must not count on
// it having run when this returns.
void BattleUILayer::InnerCharacter::CreateEvolEffect(std::function<void()> onEnd) {
    AnimationObject* effect = AnimationObject::createWithIndex(kEvolEffect, std::move(onEnd));
    if (effect != nullptr && evolEffect != nullptr) {
        evolEffect->addChild(effect);
    }
}

// Handles the view's own buttons and also PlaceOk, which arrives from the confirmation popup. If
// the layer is not a BattleUILayer, the steps that need a popup or the party are skipped.
void BattleUILayer::InnerCharacter::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                   ButtonType type) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    auto* battle = dynamic_cast<BattleUILayer*>(layer);
    switch (type) {
        case HeroTouch:
            if (auto* armature = dynamic_cast<CharacterIcon*>(icon)) {
                armature->Attack();
            }
            break;
        case Place:
            if (battle != nullptr && hero != nullptr) {
                // Only asks the question. The OK button leads back into this method as PlaceOk,
                // where the hero is actually moved.
                battle->CreatePopup(
                    UIPopupCommon::OkCancel,
                    Doc().getDataDialogString(hero->place != 0 ? "Is_Character_Place_Not"
                                                               : "Is_Character_Place"),
                    [this](eng::Widget* button, eng::TouchEventType touch) {
                        ButtonCallback(button, touch, PlaceOk);
                    },
                    nullptr);
            }
            break;
        case PlaceOk: {
            if (battle == nullptr || hero == nullptr) {
                return;
            }
            battle->CloseCommonPopup();
            // a refused place would only close the popup: the dim button
            // ignores the tap instead
            if (!CanPlace()) {
                return;
            }
            if (hero->place != 0) {
                battle->UndeployCharacter(hero);
            } else {
                const auto* popup = dynamic_cast<const PopupCharacter*>(host);
                // The index is passed on counting from 0, without the 1 that CanPlace adds for its
                // own lookup.
                battle->DeployCharacter(hero, popup != nullptr ? popup->slotIndex : 0);
            }
            // The host's close callback comes last, after the move, and no member of the view is
            // used once it has returned.
            if (close) {
                close();
            }
            break;
        }
        case Exit:
            if (close) {
                close();
            }
            break;
        case Help:
            if (battle != nullptr) {
                battle->CreatePopupHelp(kHelpType);
            }
            Doc().PlayEffect(kSoundButton);
            break;
    }
}

// Each slot is emptied before its tab is cleared, so code that runs during the teardown finds null
// instead of a tab that is going away. The tabs go before the base Clear because their widgets
// hang under this view's widget. The tab group is owned here and deleted, while icon is merely
// forgotten.
void BattleUILayer::InnerCharacter::Clear() {
    for (Panel*& tab : panels) {
        if (tab != nullptr) {
            Panel* gone = tab;
            tab = nullptr;
            gone->Clear();
        }
    }
    delete tabGroup;
    tabGroup = nullptr;
    icon = nullptr;
    UIRoot::Clear();
}

// ---- InfoPanel ----

void BattleUILayer::InnerCharacter::InfoPanel::Init(UILayer* uiLayer, UIRoot* view) {
    UIRoot::Init(uiLayer, view, Helper().getUIFileName("HeroIn_Mastery"));
    // Without a layout the fields below are not looked up, and Update returns on the same test.
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    if (view != nullptr && view->widget != nullptr) {
        h.AddChildFindGuide(view->widget, widget);
    }
    eng::Widget* stat = Find(widget, "Pnl_Hero_Stat");
    statList = Find<eng::ListView>(stat, "ListView_Stat");
    SetText(stat, "Txt_Hero_Stat", UiText("HeroStats"));
    eng::Widget* train = Find(widget, "Pnl_Train_Abi");
    masteryList = Find<eng::ListView>(train, "ListView");
    SetText(train, "Txt_Train_Abi", UiText("Mastery"));
    eng::Widget* skill = Find(widget, "Pnl_Active_Skill");
    skillName = Find<eng::BitmapText>(skill, "Txt_Skill_Name");
    skillContent = Find<eng::BitmapText>(skill, "Txt_Skill_Content");
    skillImage = Find(Find(skill, "Pnl_Skill"), "Image");
}

// Name and image of the skill depend on the hero alone, its description also on the grade. A new
// hero therefore resets lastGrade, so the description is rewritten even if both heroes have the
// same grade.
void BattleUILayer::InnerCharacter::InfoPanel::Update(Resource::Character* shownHero) {
    if (shownHero == nullptr || widget == nullptr) {
        return;
    }
    if (shownHero != hero) {
        hero = shownHero;
        lastGrade = -1;
        UpdateSkill();
    }
    if (Helper().UpdateIfChanged(lastGrade, hero->grade)) {
        UIHelper::SetText(skillContent,
                          hero->activeSkill ? hero->activeSkill->getExpString() : std::string());
    }
    UpdateMastery();
    UpdateStat();
}

void BattleUILayer::InnerCharacter::InfoPanel::UpdateSkill() {
    const Share::ActiveSkill* skill =
        hero != nullptr && hero->activeSkill ? hero->activeSkill->share : nullptr;
    UIHelper::SetText(skillName, skill != nullptr ? skill->name : std::string());
    if (skill != nullptr) {
        Helper().SetImage(skillImage, skill->image);
    } else if (skillImage != nullptr) {
        // A hero without an active skill must not keep the picture of the one shown before.
        skillImage->removeAllChildren();
    }
}

// Works in two steps: rows are rebuilt when the number of masteries changes, then every row is
// given its mastery. Switching between two heroes with four masteries each reuses the same four
// rows.
void BattleUILayer::InnerCharacter::InfoPanel::UpdateMastery() {
    if (hero == nullptr) {
        return;
    }
    const int count = static_cast<int>(hero->masteries.size());
    // The remembered count starts at -1, so a hero with no masteries still differs from it at
    // first and gets the wake-up row.
    if (Helper().UpdateIfChanged(lastMasteryCount, count)) {
        ClearMasteryList();
        // The wake-up row is removed and added again after the mastery rows; left in place, it
        // would end up above them.
        ClearWakeUp();
        eng::Widget* templ = MasteryList::getWidget();
        for (int k = 0; k < count && templ != nullptr && masteryList != nullptr; ++k) {
            eng::Widget* row = templ->clone();
            auto* part = new MasteryList();
            part->Init(layer, this, row);
            masteryList->pushBackItem(row);
            masteryRows.push_back(part);
        }
        UpdateWakeUp();
    }
    // There can be fewer rows than masteries when the template or the list was not found, so both
    // sizes bound the loop.
    for (size_t k = 0; k < masteryRows.size() && k < hero->masteries.size(); ++k) {
        masteryRows[k]->Update(hero->masteries[k]);
    }
    if (powerRow != nullptr) {
        powerRow->Update(hero);
    }
}

// Expects ClearWakeUp to have run, since powerRow is overwritten here. The loaded row is used
// itself and not cloned, as there is only one of it.
void BattleUILayer::InnerCharacter::InfoPanel::UpdateWakeUp() {
    eng::Widget* row = MasteryListPower::getWidget();
    if (row == nullptr || masteryList == nullptr) {
        return;
    }
    powerRow = new MasteryListPower();
    powerRow->Init(layer, this, row);
    masteryList->pushBackItem(row);
}

// The lines are computed anew each time, but rows are rebuilt only when their number changes. If
// one stat drops to 0 while another rises above it, the count stays equal and the rows simply take
// over the new kinds and texts.
void BattleUILayer::InnerCharacter::InfoPanel::UpdateStat() {
    std::vector<HeroStatLine> lines = HeroStatLines(hero);
    const int count = static_cast<int>(lines.size());
    if (count != statRowCount) {
        ClearStatText();
        eng::Widget* templ = StatTextList::getWidget();
        for (int k = 0; k < count && templ != nullptr && statList != nullptr; ++k) {
            eng::Widget* row = templ->clone();
            auto* part = new StatTextList();
            part->Init(layer, this, row);
            statList->pushBackItem(row);
            statRows.push_back(part);
        }
        // Has to follow ClearStatText, which sets the count to 0. No lines at all match the
        // initial 0, so nothing is built then.
        statRowCount = count;
    }
    for (size_t k = 0; k < statRows.size() && k < lines.size(); ++k) {
        statRows[k]->Update(lines[k].kind, lines[k].text);
    }
}

// The row's widget is needed to find its place in the list, so it is taken out before the row is
// cleared. lastMasteryCount is left alone; UpdateMastery has already stored the new count when it
// calls this.
void BattleUILayer::InnerCharacter::InfoPanel::ClearMasteryList() {
    for (auto* row : masteryRows) {
        RemoveItem(masteryList, row->widget);
        row->Clear();
    }
    masteryRows.clear();
}

void BattleUILayer::InnerCharacter::InfoPanel::ClearStatText() {
    ClearRows(statRows, statList);
    statRowCount = 0;
}

// Does nothing without a wake-up row, so it can be called before the first one exists and again
// from Clear.
void BattleUILayer::InnerCharacter::InfoPanel::ClearWakeUp() {
    if (powerRow != nullptr) {
        MasteryListPower* row = powerRow;
        powerRow = nullptr;
        RemoveItem(masteryList, row->widget);
        row->Clear();
    }
}

// The rows leave their lists first, because the lists belong to the widget tree that the base
// Clear takes down.
void BattleUILayer::InnerCharacter::InfoPanel::Clear() {
    ClearWakeUp();
    ClearMasteryList();
    ClearStatText();
    UIRoot::Clear();
}

// ---- InfoPanel::StatTextList ----

eng::Widget* BattleUILayer::InnerCharacter::InfoPanel::StatTextList::getWidget() {
    // Returns the row inside the loaded layout, not the layout itself. Null means that UpdateStat
    // builds no rows.
    eng::Widget* layout = UIRoot::getWidget(Helper().getUIFileName("HeroIn_Mastery_Stat"));
    return layout != nullptr ? Find(layout, "Stat_Row") : nullptr;
}

void BattleUILayer::InnerCharacter::InfoPanel::StatTextList::Init(UILayer* uiLayer, UIRoot* panel,
                                                                  eng::Widget* row) {
    UIListRoot::Init(uiLayer, panel, row);
    exp = Find<eng::BitmapText>(widget, "Exp");
    data = Find<eng::BitmapText>(widget, "Data");
}

void BattleUILayer::InnerCharacter::InfoPanel::StatTextList::Update(int kind,
                                                                    const std::string& text) {
    UIHelper& h = Helper();
    // Kind and text are compared separately because a row often keeps its stat while the value
    // changes, which saves looking up the explanation again.
    if (h.UpdateIfChanged(lastKind, kind)) {
        UIHelper::SetText(exp, Doc().getDataDialogString("CharacterStatExp", kind));
    }
    if (h.UpdateIfChanged(lastText, text)) {
        UIHelper::SetText(data, text);
    }
}

// ---- InfoPanel::MasteryListPower ----

eng::Widget* BattleUILayer::InnerCharacter::InfoPanel::MasteryListPower::getWidget() {
    eng::Widget* layout = UIRoot::getWidget(Helper().getUIFileName("HeroIn_Mastery_List_PowerUp"));
    return layout != nullptr ? Find(layout, "PowerUp_Row") : nullptr;
}

void BattleUILayer::InnerCharacter::InfoPanel::MasteryListPower::Init(UILayer* uiLayer,
                                                                      UIRoot* panel,
                                                                      eng::Widget* row) {
    // The row still hangs in the layout it was loaded with and must leave it before the list can
    // take it. The retain keeps it alive when the old parent lets go, and autorelease gives that
    // reference back later, after UpdateWakeUp has pushed the row into the list.
    if (row != nullptr && row->getParent() != nullptr) {
        row->retain();
        row->removeFromParent();
        row->autorelease();
    }
    UIListRoot::Init(uiLayer, panel, row);
    if (widget == nullptr) {
        return;
    }
    levelText = Find<eng::BitmapText>(widget, "Txt_PowerUp_Level_Value");
    increaseText = Find<eng::BitmapText>(widget, "Txt_Dmg_Increase_Value");
    info = Find<eng::Button>(widget, "Btn_Info");
    SetText(widget, "Txt_PowerUp", UiText("HeroWakeUp"));
    SetText(widget, "Txt_PowerUp_Level", UiText("WakeUpLevel"));
    SetText(widget, "Txt_Dmg_Increase", UiText("DamageIncreaseWakeUp"));
    if (info != nullptr) {
        info->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Info);
        });
    }
}

void BattleUILayer::InnerCharacter::InfoPanel::MasteryListPower::Update(
    Resource::Character* shownHero) {
    if (shownHero == nullptr || widget == nullptr) {
        return;
    }
    if (shownHero != hero) {
        hero = shownHero;
        if (info != nullptr) {
            info->setBright(hero->wakeup > 0 || hero->isWakeupAble);
        }
    }
    // Both texts follow from the level and a multiplier shared by all heroes, so a new hero with
    // the same level needs no rewrite. Starting from -1 makes level 0 appear as "Lv.0" and "0%".
    if (Helper().UpdateIfChanged(lastWakeup, hero->wakeup)) {
        UIHelper::SetText(levelText, Printf("Lv.%d", hero->wakeup));
        // the multiplier is truncated to whole per cent before the level
        // multiplies it (the kind-24 stat truncates only the product)
        const int perLevel = static_cast<int>(Data().levelData.wakeup_mul * 100.0f);
        // With a multiplier of 0.125 at level 3, 12.5 is cut to 12 and the row shows 36%, whereas
        // the stat line computes 37.5 and shows 37.
        UIHelper::SetText(increaseText, Printf("%d%%", hero->wakeup * perLevel));
    }
}

// The row has a single button, so the type is not looked at. The sound is played for every tap,
// even when the layer is not a BattleUILayer and no popup opens.
void BattleUILayer::InnerCharacter::InfoPanel::MasteryListPower::ButtonCallback(
    eng::Widget* sender, eng::TouchEventType event, ButtonType) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    if (auto* battle = dynamic_cast<BattleUILayer*>(layer)) {
        battle->CreatePopupWakeup(hero);
    }
    Doc().PlayEffect(kSoundButton);
}
