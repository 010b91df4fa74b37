// The placed-hero panel of the hero view: the hero, one row per mastery with
// its one-level upgrade, and the wake-up row.
#include <string>

#include "app/document.h"
#include "battle_ui/hero_panels.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "core/level_data.h"
#include "core/rule_math.h"
#include "engine/director.h"
#include "play/animation_object.h"
#include "ui/common_popups.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

using MainCharacter = BattleUILayer::MainCharacter;
using PlacePanel = MainCharacter::InvPanel::PlacePanel;

// The design name of the hero's first mastery; empty when it has none.
std::string FirstMasteryName(const Resource::Character* hero) {
    // Each link is tested before the next one is followed, so hero may be null: a mastery row
    // passes its mastery's owner, or null while it has no mastery. The empty result then simply
    // fills the name's place in the text.
    if (hero == nullptr || hero->masteries.empty() || hero->masteries.front() == nullptr ||
        hero->masteries.front()->share == nullptr) {
        return "";
    }
    return hero->masteries.front()->share->name;
}

// "MasteryNotLearnAble": the first mastery's name and the level it needs.
std::string NotLearnableText(const Resource::Character* hero, int level) {
    // The arguments go in the order name, level. Mastery rows pass their own learning_lv and the
    // wake-up row passes the level data's wakeup_lv, but both name the hero's first mastery, not
    // the row's own.
    return FormatChecked("MasteryNotLearnAble", Doc().getDataDialogString("MasteryNotLearnAble"),
                         {FirstMasteryName(hero), level});
}

}  // namespace

// ---- PlacePanel ----

PlacePanel::~PlacePanel() = default;

// Finds the widgets and writes only the labels that do not depend on the hero. Everything about
// the hero waits for Update, since hero is still null here. If uiLayer is not a BattleUILayer,
// owner stays null and ButtonCallback ignores every tap.
void PlacePanel::Init(UILayer* uiLayer, UIRoot* parentPart) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIRoot::Init(uiLayer, parentPart, Helper().getUIFileName("Main_Hero_Indiv_Character", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    Document& doc = Doc();
    if (parentPart != nullptr) {
        h.AddChildFindGuide(parentPart->widget, widget);
    }
    nameLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Hero_Name");
    stars = h.FindChild<eng::Widget>(widget, "Star_Panel");
    typeLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Type");
    classLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Class");
    damageLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Hero_Damage");
    list = h.FindChild<eng::ListView>(widget, "ListView");
    auto* info = h.FindChild<eng::Button>(widget, "Btn_Hero_Info");
    auto* displace = h.FindChild<eng::Button>(widget, "Btn_Displace");
    h.SetChildText(widget, "Txt_Damage_Label", doc.getDataUiString("Damage"));
    h.SetChildText(widget, "Txt_Type_Label", doc.getDataUiString("Type"));
    h.SetChildText(displace, "Txt_Displace", doc.getDataUiString("Undeployment"));
    if (info != nullptr) {
        info->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Info);
        });
    }
    if (displace != nullptr) {
        displace->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Displace);
        });
    }
}

// Finds out first whether the hero or the slot changed, then rebuilds the rows at most once, and
// only then updates them, so that fresh rows get their texts in the same frame.
void PlacePanel::Update(int index) {
    UIRoot::Update();
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    // The index counts from 0 and the party from 1: index 0 asks for slot 1, index 4 for slot 5.
    Resource::Character* placed = Data().getRCharacterDataWSlot(index + 1);
    if (placed == nullptr) {
        return;  // shown only for a slot with a hero
    }
    bool rebuild = false;
    // Heroes are compared by pointer, so the name, type and class are written once per hero
    // change. The last argument is null because this panel keeps no icon widget.
    if (placed != hero) {
        hero = placed;
        heropanels::ShowHero(hero, nameLabel, typeLabel, classLabel, nullptr);
        rebuild = true;
    }
    // The two caches are not reset when the hero changes. A new hero with the same grade or damage
    // needs no rewrite, because the right value is already on screen.
    heropanels::ShowGradeAndDamage(hero, lastGrade, lastDamage, stars, damageLabel);
    // The cache starts at -1, so the first Update counts as a slot change. A new hero in the same
    // slot rebuilds the rows but does not ask for the jump to the top; only a change of slot does.
    if (h.UpdateIfChanged(lastSlotIndex, index)) {
        heropanels::ScheduleJumpToTop(list);
        rebuild = true;
    }
    if (rebuild) {
        ChangeMasteryList();
    }
    // Row k belongs to mastery k, the order in which ChangeMasteryList built them. Both sizes
    // bound the loop because there can be fewer rows than masteries, for instance when the row
    // template did not load.
    for (size_t k = 0; k < masteryRows.size() && k < hero->masteries.size(); ++k) {
        masteryRows[k]->Update(hero->masteries[k]);
    }
    if (wakeupRow != nullptr) {
        wakeupRow->Update();
    }
}

// Old rows are cleared first, otherwise the list would hold both heroes' rows. The template is
// loaded once and cloned for each mastery; if it is null, only the wake-up row is built.
void PlacePanel::ChangeMasteryList() {
    ClearMasteryList();
    if (hero == nullptr || list == nullptr) {
        return;
    }
    eng::Widget* templateRow = MasteryList::getWidget();
    for (size_t k = 0; k < hero->masteries.size() && templateRow != nullptr; ++k) {
        eng::Widget* copy = templateRow->clone();
        auto* row = new MasteryList();
        row->Init(layer, this, copy);
        list->pushBackItem(copy);
        masteryRows.push_back(row);
    }
    // Unlike the mastery rows, this one loads its own widget in Init. It is added after them so
    // that it stands at the bottom of the list.
    wakeupRow = new Wakeup();
    wakeupRow->Init(layer, this, hero);
    if (wakeupRow->widget != nullptr) {
        list->pushBackItem(wakeupRow->widget);
    }
}

// Clears every row before the list drops its items, and may be called with nothing built. The row
// pointers must not be used after their Clear, which is why the vector is emptied and wakeupRow is
// set to null before its own Clear runs.
void PlacePanel::ClearMasteryList() {
    for (MasteryList* row : masteryRows) {
        row->Clear();
    }
    masteryRows.clear();
    if (wakeupRow != nullptr) {
        Wakeup* gone = wakeupRow;
        wakeupRow = nullptr;
        gone->Clear();
    }
    if (list != nullptr) {
        list->removeAllItems();
    }
}

void PlacePanel::setEnabled(bool on) {
    UIRoot::setEnabled(on);
    if (!on) {
        return;
    }
    // Setting the mark to true makes a locked row differ from its data: on the next Update
    // isLearnAble is false against true, so the dark cover, the unlock text and the level texts
    // are written again. It also ends a bonus notice left from before the panel was hidden.
    for (MasteryList* row : masteryRows) {
        row->ChangeLearnAble(true);
    }
    if (wakeupRow != nullptr) {
        wakeupRow->ChangeLearnAble(true);
    }
}

void PlacePanel::Clear() {
    // The rows go before the base Clear because ClearMasteryList still works on the list inside
    // this panel's widget.
    ClearMasteryList();
    UIRoot::Clear();
}

void PlacePanel::ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type) {
    // Listeners receive every touch event, so anything but a finished tap is dropped here. hero is
    // null until the first Update that finds a placed hero.
    if (!UIHelper::IsTap(sender, event) || owner == nullptr || hero == nullptr) {
        return;
    }
    switch (type) {
        case Info:
            owner->CreatePopupCharacter(hero, BattleUILayer::PopupCharacter::BattleParty, 0,
                                        BattleUILayer::InnerCharacter::InfoPanel);
            break;
        case Displace: {
            // The dialog's OK removes the hero it was opened for, whatever the
            // panel shows by then.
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
            break;
        }
        case DisplaceConfirmed:
            heropanels::DisplaceHero(owner, hero);
            break;
    }
    Doc().PlayEffect(MainCharacter::kSoundTab);
}

// ---- PlacePanel::MasteryList ----

eng::Widget* PlacePanel::MasteryList::getWidget() {
    return UIRoot::getWidget(Helper().getUIFileName("Main_Hero_Indiv_Character_Mastery", true));
}

void PlacePanel::MasteryList::Init(UILayer* uiLayer, UIRoot* parentPart, eng::Widget* row) {
    // A caller with a list passes a clone of the template; with null the row loads a widget of its
    // own.
    if (row == nullptr) {
        row = getWidget();
    }
    UIListRoot::Init(uiLayer, parentPart, row);
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    dark = h.FindChild<eng::Widget>(widget, "Image_Dark");
    // The label is looked up inside the dark cover, so it appears and disappears with it. The
    // notice texts and the effect position are likewise searched under their own parents.
    unlockLabel = h.FindChild<eng::BitmapText>(dark, "Txt_Unlock");
    nameLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Training_Name");
    levelLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Training_Level");
    contentLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Training_Content");
    newMark = h.FindChild<eng::Widget>(widget, "Img_New");
    notice = h.FindChild<eng::Widget>(widget, "Pnl_BonusSectionNotice");
    noticeText1 = h.FindChild<eng::BitmapText>(notice, "Txt_Exp1");
    noticeText2 = h.FindChild<eng::BitmapText>(notice, "Txt_Exp2");
    // The notice stays hidden until an upgrade tap starts noticeTime.
    Show(notice, false);
    auto* upgrade = h.FindChild<eng::Button>(widget, "Btn_Train_Upgrade");
    upgradeButton.Init(upgrade, UpgradeButton::Gold);
    effectPos = h.FindChild<eng::Widget>(upgrade, "EffectPos");
    infoButton = h.FindChild<eng::Button>(widget, "Btn_Train_Info");
    upgradeButton.addTouchEvent([this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, Upgrade);
    });
    if (infoButton != nullptr) {
        infoButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Info);
        });
    }
}

// Compares the mastery, its learnable mark, its price and its level with the remembered values, in
// that order. The earlier steps set lastLevel to -1 to force the level block further down to
// rewrite its texts.
void PlacePanel::MasteryList::Update(Resource::Mastery* shown) {
    UIRoot::Update();
    if (widget == nullptr || shown == nullptr) {
        return;
    }
    GameData& data = Data();
    UIHelper& h = Helper();
    const Number price = data.getMasteryUpgradePrice(shown, 1);
    if (shown != mastery) {
        // The pointer is stored before ChangeLearnAble, which reads it. The mark is put to true
        // first; if the new mastery is locked, the next test sees the difference and writes the
        // unlock text for it.
        mastery = shown;
        ChangeLearnAble(true);
        lastLevel = -1;
        UIHelper::SetText(nameLabel, mastery->share != nullptr ? mastery->share->name : "");
    }
    if (mastery->isLearnAble != learnAble) {
        ChangeLearnAble(mastery->isLearnAble);
        // The new mark depends on learnAble but is only set in the level block, so that block has
        // to run again although the level is the same.
        lastLevel = -1;
    }
    const Share::Mastery* design = mastery->share;
    const int type = design != nullptr ? design->type : 0;
    const int maxLv = design != nullptr ? design->max_lv : 0;
    const bool priceChanged = h.UpdateIfChanged(lastPrice, price);
    if (priceChanged && upgradeButton.enabled) {
        upgradeButton.Update(h.StringMasteryData(type, data.getMasteryDataNext(mastery, 1)), price);
    }
    // lastLevel already holds the new level inside this block. A max_lv below 1 means no cap: with
    // max_lv 10, level 9 shows "LV.9" and level 10 shows "LV.MAX" with the upgrade switched off,
    // while with max_lv 0 level 10 still shows "LV.10".
    if (h.UpdateIfChanged(lastLevel, mastery->lv)) {
        if (maxLv < 1 || lastLevel < maxLv) {
            UIHelper::SetText(levelLabel, Printf("LV.%d", lastLevel));
            if (!upgradeButton.enabled) {
                upgradeButton.SetUpgradeEnable(true);
            }
            // Written afresh: a level bought changes the value even when the
            // price stays.
            upgradeButton.Update(h.StringMasteryData(type, data.getMasteryDataNext(mastery, 1)),
                                 price);
        } else {
            UIHelper::SetText(levelLabel, "LV.MAX");
            upgradeButton.SetUpgradeEnable(false);
        }
        // Marks a mastery that can be learned but has no level yet; the first level bought hides
        // it.
        Show(newMark, lastLevel <= 0 && learnAble);
        UIHelper::SetText(contentLabel, h.StringMasteryExp(mastery));
    }
    // An upgrade tap starts the timer for every type, so other types are stopped here before the
    // notice is ever shown.
    if (noticeTime > 0.0f && type != kMilestoneType) {
        noticeTime = 0.0f;
        Show(notice, false);
    }
    // Each tap sets the time back to 1.5 seconds, so quick tapping keeps the notice up. Its texts
    // are rewritten every frame to follow the level: at level 7 with the next bonus at level 10,
    // the second line gets 3 and 10.
    if (noticeTime > 0.0f) {
        noticeTime -= FrameSeconds();
        if (noticeTime <= 0.0f) {
            noticeTime = 0.0f;
            Show(notice, false);
        } else {
            Show(notice, true);
            int nextLevel = 0;
            int multi = 0;
            if (design != nullptr) {
                data.CalMasteryNextMul(design, mastery->lv, nextLevel, multi);
            }
            Document& doc = Doc();
            UIHelper::SetText(noticeText1,
                              FormatChecked("NextBonusLevelRemain1",
                                            doc.getDataUiString("NextBonusLevelRemain1"), {multi}));
            UIHelper::SetText(
                noticeText2,
                FormatChecked("NextBonusLevelRemain2", doc.getDataUiString("NextBonusLevelRemain2"),
                              {nextLevel - mastery->lv, nextLevel}));
        }
    }
    upgradeButton.Update();
}

// Locking writes the unlock text and hides the new mark. Unlocking does not bring that mark back;
// the level block of Update does. Either way a running notice is ended.
void PlacePanel::MasteryList::ChangeLearnAble(bool on) {
    if (!on) {
        const Resource::Character* hero = mastery != nullptr ? mastery->owner : nullptr;
        const int level =
            mastery != nullptr && mastery->share != nullptr ? mastery->share->learning_lv : 0;
        UIHelper::SetText(unlockLabel, NotLearnableText(hero, level));
        Show(newMark, false);
    }
    learnAble = on;
    Show(dark, !on);
    noticeTime = 0.0f;
    Show(notice, false);
}

void PlacePanel::MasteryList::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                             ButtonType type) {
    if (!UIHelper::IsTap(sender, event) || owner == nullptr || mastery == nullptr) {
        return;
    }
    switch (type) {
        case Upgrade:
            // Only the timer is set here. The next Update reads the mastery's level and price
            // again and refreshes the labels and the button from them.
            noticeTime = kNoticeSeconds;
            owner->UpgradeMasteryLV(mastery, 0);
            if (effectPos != nullptr) {
                effectPos->addChild(AnimationObject::createWithIndex(kUpgradeEffect));
            }
            Doc().PlayEffect(MainCharacter::kSoundUpgrade);
            break;
        case Info:
            owner->CreatePopupMastery(mastery);
            Doc().PlayEffect(MainCharacter::kSoundTab);
            break;
    }
}

// ---- PlacePanel::Wakeup ----

void PlacePanel::Wakeup::Init(UILayer* uiLayer, UIRoot* parentPart, Resource::Character* shown) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    // The hero is fixed for the life of the row; for another hero, PlacePanel builds a new row.
    hero = shown;
    UIRoot::Init(uiLayer, parentPart,
                 Helper().getUIFileName("Main_Hero_Indiv_Character_PowerUp", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    Document& doc = Doc();
    dark = h.FindChild<eng::Widget>(widget, "Image_Dark");
    unlockLabel = h.FindChild<eng::BitmapText>(dark, "Txt_Unlock");
    levelLabel = h.FindChild<eng::BitmapText>(widget, "Txt_PowerUp_Level_Value");
    increaseLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Dmg_Increase_Value");
    newMark = h.FindChild<eng::Widget>(widget, "Img_New");
    button = h.FindChild<eng::Button>(widget, "Btn_PowerUp");
    h.SetChildText(button, "Txt_PowerUp", doc.getDataUiString("HeroWakeUp"));
    h.SetChildText(widget, "Txt_PowerUp_Level", doc.getDataUiString("WakeUpLevel"));
    h.SetChildText(widget, "Txt_Dmg_Increase", doc.getDataUiString("DamageIncreaseWakeUp"));
    // Matches the initial learnAble of true. For a hero who can wake up, Update sees no difference
    // at first and would leave a visible cover in place.
    Show(dark, false);
    if (button != nullptr) {
        button->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, PowerUp);
        });
    }
}

void PlacePanel::Wakeup::Update() {
    UIRoot::Update();
    if (widget == nullptr || hero == nullptr) {
        return;
    }
    // The mark is settled before the level, because the new mark below reads learnAble.
    if (hero->isWakeupAble != learnAble) {
        ChangeLearnAble(hero->isWakeupAble);
    }
    if (Helper().UpdateIfChanged(lastWakeup, hero->wakeup)) {
        Show(newMark, lastWakeup < 1 && learnAble);
        UIHelper::SetText(levelLabel, Printf("Lv.%d", lastWakeup));
        // The whole product truncated (the wake-up popup truncates the
        // multiplier's percent first).
        const double percent =
            static_cast<double>(lastWakeup) * Data().levelData.wakeup_mul * 100.0;
        // With a wakeup_mul of 0.125 and wake-up level 3 the product is 37.5, shown as "37%";
        // truncating 12.5 to 12 first would give 36.
        UIHelper::SetText(increaseLabel, Printf("%d%%", rules::TruncInt(percent)));
    }
}

// The new mark is set in both directions here, because a change of learnAble alone does not make
// Update run its level block again.
void PlacePanel::Wakeup::ChangeLearnAble(bool on) {
    if (!on) {
        UIHelper::SetText(unlockLabel, NotLearnableText(hero, Data().levelData.wakeup_lv));
    }
    // A hero that has woken up is no longer new, whatever the mark.
    Show(newMark, on && hero != nullptr && hero->wakeup < 1);
    learnAble = on;
    Show(dark, !on);
}

void PlacePanel::Wakeup::setEnabled(bool on) {
    UIRoot::setEnabled(on);
    learnAble = false;
}

void PlacePanel::Wakeup::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                        ButtonType type) {
    if (!UIHelper::IsTap(sender, event) || owner == nullptr || type != PowerUp) {
        return;
    }
    // hero is not tested because ChangeMasteryList builds this row only for a hero that is not
    // null.
    owner->CreatePopupWakeup(hero);
    Doc().PlayEffect(MainCharacter::kSoundTab);
}
