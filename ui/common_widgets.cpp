/*
 * Fills and refreshes widgets from loaded layouts: the skill slots and their popup, the monster's
 * status display, a picker that puts heroes into places, a one-choice check box group and an
 * animated hero figure. The Init methods look up child widgets by name and keep the pointers,
 * which later code tests for null. The skill and monster parts remember what they last showed, so
 * a repeated Update skips much of the repainting. In the picker, taps and holds arrive in one
 * callback, which changes the map of placed heroes, the buttons' marks and the damage total
 * together.
 */
#include "ui/common_widgets.h"

#include <algorithm>
#include <string>

#include "app/document.h"
#include "battle_ui/battle_ui_layer.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "play/animation_object.h"
#include "ui/ui_helper.h"

namespace {

constexpr int kSoundButton = 2;
constexpr int kSoundPopupOpen = 15;
constexpr int kSoundHeroOut = 33;

UIHelper& Helper() {
    return *UIHelper::getInstance();
}

Document& Doc() {
    return *Document::getInstance();
}

std::string UiText(const std::string& key) {
    return Doc().getDataUiString(key);
}

// Layout children are numbered from 1: Numbered("Img_Pos", 2) gives "Img_Pos_2". Callers with a
// zero-based index add 1 first.
std::string Numbered(const std::string& name, int n) {
    return name + "_" + std::to_string(n);
}

// The design of a hero's active skill, or null.
const Share::ActiveSkill* SkillDesign(const Resource::Character* hero) {
    if (hero == nullptr) {
        return nullptr;
    }
    // The hero's own skill record comes first; the lookup by the index in the hero's design is the
    // fallback for a hero whose record is absent or has no design linked.
    if (hero->activeSkill != nullptr && hero->activeSkill->share != nullptr) {
        return hero->activeSkill->share;
    }
    if (hero->share != nullptr) {
        return GameData::getInstance()->getActiveSkillData(hero->share->share_active_index);
    }
    return nullptr;
}

std::string SkillImage(const Resource::Character* hero) {
    const Share::ActiveSkill* skill = SkillDesign(hero);
    return skill != nullptr ? skill->image : std::string();
}

std::string HeroIcon(const Resource::Character* hero) {
    return hero != nullptr && hero->share != nullptr ? hero->share->Icon : std::string();
}

}  // namespace

// ---- CommonSkill ----

void CommonSkill::Init(UILayer* layer) {
    UIRoot::Init(layer, nullptr, Helper().getUIFileName("Main_Skill", true));
    if (widget == nullptr) {
        return;
    }
    infoButton = Helper().FindChild<eng::Button>(widget, "Btn_Skill_Info");
    if (infoButton != nullptr) {
        Helper().SetChildText(infoButton, "Txt_HeroSkill", UiText("HeroSkill"));
    }
    for (int i = 0; i < kSlotCount; ++i) {
        // The array counts from 0 and the layout from 1, so skillPanels[0] holds "Panel_Skill_1".
        skillPanels[i] = Helper().FindChild<eng::Widget>(widget, Numbered("Panel_Skill", i + 1));
    }
}

// ---- CommonSkill::SkillIcon ----

CommonSkill::SkillIcon::~SkillIcon() {
    // The effect's end handler captures this icon, so the effect has to be stopped before the
    // icon's memory goes.
    RemoveEffect();
}

void CommonSkill::SkillIcon::Init(eng::Widget* slotWidget, int slotIndex) {
    slot = slotWidget;
    index = slotIndex;
    activePanel = Helper().FindChild<eng::Widget>(slot, "Pnl_Active");
    if (activePanel != nullptr) {
        imagePos = Helper().FindChild<eng::Widget>(activePanel, "Img_Pos");
        time = Helper().FindChild<eng::BitmapText>(activePanel, "Time");
    }
    lock = Helper().FindChild<eng::Widget>(slot, "Img_Lock");
    effectPos = Helper().FindChild<eng::Widget>(slot, "Effect_Pos");
    // Redraw makes the first Update paint even if its hero equals the remembered one, and -1
    // differs from a real slot count, so the lock is set on that call too.
    state = Redraw;
    effectStage = RunningEffect;
    lastUnlocked = -1;
}

// Repaints the slot for one of four situations: running, cooling, ready or no hero. The lock is
// handled apart from this, ahead of the early return, so a newly unlocked slot opens even when its
// hero is unchanged.
void CommonSkill::SkillIcon::Update(int unlocked, Resource::Character* hero, bool coolingDown) {
    if (Helper().UpdateIfChanged(lastUnlocked, unlocked) && lock != nullptr) {
        // The index is zero-based and unlocked is a count: with 2 unlocked, slots 0 and 1 are open
        // and slot 2 shows its lock.
        lock->setVisible(index >= unlocked);
    }
    // Only another hero or the Redraw state gets past this point. A skill that starts, ends or
    // finishes cooling with the same hero is not noticed here; state has to be set back to Redraw
    // for it to show.
    if (state != Redraw && hero == lastHero) {
        return;
    }
    lastHero = hero;
    if (activePanel != nullptr) {
        activePanel->setEnabled(true);
    }
    UIHelper::SetText(time, "");
    // Running is tested before cooling, so a running skill shows as running even if coolingDown is
    // also true.
    if (hero != nullptr && hero->isSkillRunning) {
        state = Running;
        // Must be set before the intro effect starts; AddEffect moves the stage on to
        // RunningEffect once the intro ends and the lasting effect replaces it.
        effectStage = Activation;
        AddEffect(kEffectRunningIn);
        Helper().SetImage(imagePos, SkillImage(hero));
    } else if (hero != nullptr && coolingDown) {
        state = Cooling;
        // Index 0 only removes the current effect. The skill image stays but is darkened by the
        // colour passed with it.
        AddEffect(0);
        Helper().SetImageWithColor(imagePos, SkillImage(hero), eng::Color3B(50, 50, 50));
    } else if (hero != nullptr) {
        state = Ready;
        AddEffect(kEffectReadyIn);
        Helper().SetImage(imagePos, SkillImage(hero));
    } else {
        // An empty slot loses its effect, its panel and its image. The panel is switched on again
        // near the top of the next repaint, before the new state is chosen.
        state = NoHero;
        AddEffect(0);
        if (activePanel != nullptr) {
            activePanel->setEnabled(false);
        }
        if (imagePos != nullptr) {
            imagePos->removeAllChildren();
        }
    }
}

void CommonSkill::SkillIcon::RemoveEffect() {
    if (effect == nullptr) {
        return;
    }
    // The member is cleared before the old effect is stopped, so code that runs during the
    // teardown finds no current effect and cannot release it a second time.
    AnimationObject* old = effect;
    effect = nullptr;
    old->Stop();
    old->removeFromParent();
    // Gives back the reference taken by retain in AddEffect. It comes last because the object may
    // be destroyed here.
    old->release();
}

// Replaces the current effect, so a slot has at most one. The two "In" effects are intros: each
// gets an end handler that calls this method again with its lasting counterpart. The lasting
// effects get no handler and stay until the next AddEffect or RemoveEffect.
void CommonSkill::SkillIcon::AddEffect(int effectIndex) {
    RemoveEffect();
    if (effectIndex == 0 || effectPos == nullptr) {
        return;
    }
    AnimationObject::EndHandler next;
    if (effectIndex == kEffectRunningIn) {
        next = [this] { AddEffect(kEffectRunning); };
    } else if (effectIndex == kEffectReadyIn) {
        next = [this] { AddEffect(kEffectReady); };
    }
    if (effectIndex == kEffectRunning) {
        effectStage = RunningEffect;
    }
    // The effect hangs on the slot's own widget: the part's teardown stops
    // it, so the handler never outlives this icon.
    effect = AnimationObject::createWithIndex(effectIndex, std::move(next));
    // The icon holds its own reference besides the parent's, so the pointer stays valid after
    // removeFromParent until RemoveEffect releases it.
    effect->retain();
    effectPos->addChild(effect);
}

// ---- CommonPopupSkill ----

void CommonPopupSkill::Init(UILayer* layer, Party* partyMap) {
    // Only the pointer is kept and Update reads the map through it, so later changes to the party
    // show up without another Init. The map has to outlive the popup; null is allowed and leaves
    // each row without a hero.
    party = partyMap;
    UIPopupRoot::Init(layer, nullptr, Helper().getUIFileName("Popup_Skill", true));
    if (widget == nullptr) {
        return;
    }
    eng::Widget* body = panel != nullptr ? panel : widget;
    if (auto* exit = Helper().FindChild<eng::Button>(body, "Btn_Exit")) {
        exit->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, 0);
        });
    }
    auto* list = Helper().FindChild<eng::ListView>(body, "ListView");
    if (list != nullptr) {
        eng::Widget* row = SkillList::getWidget();
        for (int i = 0; i < kRowCount; ++i) {
            // Each row needs a widget of its own, so the template is cloned. If there is no
            // template or the clone fails, rows[i] stays unset, and Update and Clear skip it.
            eng::Widget* copy = row != nullptr ? row->clone() : nullptr;
            if (copy == nullptr) {
                continue;
            }
            list->pushBackItem(copy);
            rows[i] = new SkillList();
            // The place passed on counts from 1, the same numbering as the party's keys.
            rows[i]->Init(layer, this, copy, i + 1);
        }
    }
    Helper().SetChildText(body, "Txt_Hero_Skill", UiText("HeroSkill"));
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundPopupOpen);
}

void CommonPopupSkill::Update(int unlockedSlots) {
    for (int i = 0; i < kRowCount; ++i) {
        if (rows[i] == nullptr) {
            continue;
        }
        Resource::Character* hero = nullptr;
        if (party != nullptr) {
            // Row 0 shows place 1, row 1 place 2 and so on. A place missing from the map yields a
            // null hero, which the row shows as empty or, beyond the unlocked count, as locked.
            auto it = party->find(i + 1);
            if (it != party->end()) {
                hero = it->second;
            }
        }
        rows[i]->Update(hero, unlockedSlots);
    }
}

void CommonPopupSkill::Clear() {
    // Iterating by reference lets the loop null the array's own entries, so an Update after Clear
    // does not reach a row that was torn down. The rows go before the popup's own teardown, as
    // their widgets sit in its list.
    for (SkillList*& row : rows) {
        if (row != nullptr) {
            row->Clear();
            row = nullptr;
        }
    }
    UIPopupRoot::Clear();
}

void CommonPopupSkill::ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int button) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    if (button == 0) {
        Close(CloseActionType::Fade);
    }
}

// ---- CommonPopupSkill::SkillList ----

eng::Widget* CommonPopupSkill::SkillList::getWidget() {
    return UIRoot::getWidget(Helper().getUIFileName("Popup_Skill_List", true));
}

void CommonPopupSkill::SkillList::Init(UILayer* layer, UIRoot* parent, eng::Widget* row,
                                       int rowPlace) {
    if (row == nullptr) {
        row = getWidget();
    }
    UIListRoot::Init(layer, parent, row);
    place = rowPlace;
    if (widget == nullptr) {
        return;
    }
    skillPanel = Helper().FindChild<eng::Widget>(widget, "Skill");
    emptyPanel = Helper().FindChild<eng::Widget>(widget, "Empty");
    lockedPanel = Helper().FindChild<eng::Widget>(widget, "Locked");
    if (skillPanel != nullptr) {
        heroImage = Helper().FindChild<eng::Widget>(skillPanel, "Pos_Img");
        if (auto* frame = Helper().FindChild<eng::Widget>(skillPanel, "Frame_Skill")) {
            // The hero's holder and the skill's holder are both named "Pos_Img"; searching inside
            // "Frame_Skill" selects the skill's.
            skillImage = Helper().FindChild<eng::Widget>(frame, "Pos_Img");
        }
        skillName = Helper().FindChild<eng::BitmapText>(skillPanel, "Txt_Skill_Name");
        skillContent = Helper().FindChild<eng::BitmapText>(skillPanel, "Txt_Skill_Content");
        coolTimeNumber = Helper().FindChild<eng::BitmapText>(skillPanel, "Txt_CoolTime_Number");
        Helper().SetChildText(skillPanel, "Txt_CoolTime", UiText("CoolTime"));
        Helper().SetChildText(skillPanel, "Txt_CoolTime_Sec", UiText("Minute"));
    }
    if (emptyPanel != nullptr) {
        Helper().SetChildText(emptyPanel, "Txt_Empty", UiText("EmptySlot"));
        Helper().SetChildText(emptyPanel, "Txt_Skill_Content", UiText("NotYetArrangeHero"));
    }
    if (lockedPanel != nullptr) {
        Helper().SetChildText(lockedPanel, "Txt_Locked", UiText("LockedSlot"));
        Helper().SetChildText(lockedPanel, "Txt_Skill_Content", UiText("NotAvailableSlot"));
    }
}

void CommonPopupSkill::SkillList::Update(Resource::Character* hero, int unlocked) {
    if (widget == nullptr) {
        return;
    }
    // Locked wins over everything else, even a hero standing in that place. Since place counts
    // from 1, 2 unlocked slots give rows 1 and 2 a skill or the empty panel, and row 3 the locked
    // one.
    int shown = unlocked < place ? ShowLocked : (hero != nullptr ? ShowSkill : ShowEmpty);
    if (Helper().UpdateIfChanged(shownPanel, shown)) {
        // The Show constants index this array, so its order has to match their values.
        eng::Widget* panels[] = {skillPanel, emptyPanel, lockedPanel};
        for (int i = 0; i < 3; ++i) {
            if (panels[i] != nullptr) {
                panels[i]->setEnabled(i == shown);
            }
        }
    }
    // The texts of the previous hero stay in the hidden skill panel. As lastHero is kept as well,
    // the same hero coming back needs only the panel switch above.
    if (hero == nullptr) {
        return;
    }
    const Share::ActiveSkill* skill = SkillDesign(hero);
    // This part also runs while the row is locked, so the skill panel is already filled when the
    // slot opens.
    if (hero != lastHero) {
        lastHero = hero;
        // Another hero has another skill text, whatever its grade.
        lastGrade = -1;
        Helper().SetImage(heroImage, HeroIcon(hero));
        if (skill != nullptr) {
            Helper().SetImage(skillImage, skill->image);
            UIHelper::SetText(skillName, skill->name);
            // Whole minutes, with the remainder dropped: a cool_time of 150 shows 2.
            UIHelper::SetText(coolTimeNumber,
                              std::to_string(static_cast<int>(skill->cool_time) / 60));
        }
    }
    // The skill's description is rebuilt when the grade changes, and also after a change of hero,
    // because the -1 set above cannot equal a real grade.
    if (Helper().UpdateIfChanged(lastGrade, hero->grade) && hero->activeSkill != nullptr) {
        UIHelper::SetText(skillContent, hero->activeSkill->getExpString());
    }
}

// ---- CommonMonster ----

void CommonMonster::Init(UILayer* layer) {
    UIRoot::Init(layer, nullptr, Helper().getUIFileName("Main_Monster", true));
    stageType = StageGoal;
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    nameLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Monster_Name_Level");
    weakLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Monster_Weak");
    hpPanel = h.FindChild<eng::Widget>(widget, "Panel_Monster_Hp_Gauge");
    if (hpPanel != nullptr) {
        hpGauge = h.FindChild<eng::LoadingBar>(hpPanel, "ProgressBar_Monster_Hp_Gauge");
        hpLabel = h.FindChild<eng::BitmapText>(hpPanel, "Txt_Monster_Hp");
    }
    timePanel = h.FindChild<eng::Widget>(widget, "Panel_Time");
    if (timePanel != nullptr) {
        timeLabel = h.FindChild<eng::BitmapText>(timePanel, "Txt_Boss_Time_Limit_Number");
    }
    goalPanel = h.FindChild<eng::Widget>(widget, "Panel_Stage_Clear_Goal");
    if (goalPanel != nullptr) {
        goalLabel = h.FindChild<eng::BitmapText>(goalPanel, "Txt_Stage_Clear_Goal");
    }
    comboLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Combo_Value");
    effectPos = h.FindChild<eng::Widget>(widget, "Effect_Pos");
}

// Refreshes the monster's name, weak point and health. Health is written on each call, the other
// texts only on a change. The gauge takes percent as given and does not derive it from hp, so the
// caller must keep the two consistent.
void CommonMonster::Update(const Share::Monster* monster, Number hp, int percent,
                           std::string name) {
    // Without a monster nothing is touched: the labels and the gauge keep their last values.
    if (monster == nullptr) {
        return;
    }
    bool newMonster = monster != lastMonster;
    lastMonster = monster;
    // The same design on the next stage still shows the new level.
    if (Helper().UpdateIfChanged(lastName, name) || newMonster) {
        UIHelper::SetText(nameLabel, name);
    }
    if (newMonster) {
        UIHelper::SetText(weakLabel, Doc().getDataDialogString("Weak_Point", monster->weak_point));
    }
    UIHelper::SetText(hpLabel, hp.getString());
    if (hpGauge != nullptr) {
        hpGauge->setPercent(static_cast<float>(percent));
    }
}

// The time panel and the goal panel exclude each other; a type that is neither BossTime nor
// StageGoal hides both.
void CommonMonster::ChangeStageType(int type) {
    stageType = type;
    if (timePanel != nullptr) {
        timePanel->setEnabled(type == BossTime);
    }
    if (goalPanel != nullptr) {
        goalPanel->setEnabled(type == StageGoal);
    }
}

void CommonMonster::ChangeStageProgress(int done, int goal) {
    // With done 3 and goal 10 the label reads "3/10".
    UIHelper::SetText(goalLabel, std::to_string(done) + "/" + std::to_string(goal));
}

void CommonMonster::ChangeStageBoss() {
    // Uses the same label as the progress count, which sits in the goal panel, so the word shows
    // only while that panel is enabled. The next ChangeStageProgress overwrites it.
    UIHelper::SetText(goalLabel, "Boss");
}

// ---- CommonHeroSelect ----

void CommonHeroSelect::Init(eng::Widget* hostPanel, std::vector<Resource::Character*>& owned,
                            Party* placedMap, TouchHandler start, TouchHandler cancel) {
    startHandler = std::move(start);
    cancelHandler = std::move(cancel);
    TakeWidget(hostPanel);
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    // The place number is captured by value, so each touch area reports its own place from 1 to
    // kPlaceCount. The holder array is zero-based, hence the minus 1.
    for (int place = 1; place <= kPlaceCount; ++place) {
        placeHolders[place - 1] = h.FindChild<eng::Widget>(widget, Numbered("Img_Pos", place));
        if (auto* touch = h.FindChild<eng::Widget>(widget, Numbered("Touch_Pos", place))) {
            touch->addTouchEventListener(
                [this, place](eng::Widget* sender, eng::TouchEventType event) {
                    ButtonCallback(sender, event, Place, place);
                });
        }
    }
    Helper().SetChildText(widget, "Txt_Hero_Damage", UiText("TotalHeroDamage"));
    totalDamage = h.FindChild<eng::BitmapText>(widget, "Txt_Hero_Damage_Value");
    auto* startButton = h.FindChild<eng::Button>(widget, "Btn_GotoStage");
    if (startButton != nullptr) {
        Helper().SetChildText(startButton, "Txt_Start", UiText("ArrangementComplete"));
    }
    noHero = h.FindChild<eng::BitmapText>(widget, "Txt_NoHero");
    UIHelper::SetText(noHero, UiText("NoHero"));

    // Heroes already placed are listed first, then the remaining owned ones. They are compared by
    // pointer, so a placed hero that is also in owned appears once: placed A and B with owned A,
    // B, C give A, B, C.
    listed.clear();
    if (placedMap != nullptr) {
        for (const auto& entry : *placedMap) {
            if (entry.second != nullptr) {
                listed.push_back(entry.second);
            }
        }
    }
    for (Resource::Character* hero : owned) {
        if (hero != nullptr && std::find(listed.begin(), listed.end(), hero) == listed.end()) {
            listed.push_back(hero);
        }
    }
    // The order matters: the buttons are made from listed, the placing step then marks those
    // buttons and fills placed, and the total is worked out from placed.
    InitCharacters();
    InitPlaceCharacters(placedMap);
    CalDPS();

    if (startButton != nullptr) {
        startButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Start, 0);
        });
    }
    // Optional: not every host has a cancel button.
    cancelButton = dynamic_cast<eng::Button*>(widget->getChildByName("Btn_Cancel"));
    if (cancelButton != nullptr) {
        cancelButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Cancel, 0);
        });
    }
}

void CommonHeroSelect::InitCharacters() {
    UIHelper& h = Helper();
    heroList = h.FindChild<eng::ListView>(widget, "ListView_Hero_List");
    auto* slider = h.FindChild<eng::Slider>(widget, "Slider");
    if (heroList == nullptr) {
        return;
    }
    // The scroll listener passes on just the list and the event, so the slider is attached to the
    // list as its user object.
    heroList->setUserObject(slider);
    heroList->addEventListener([](eng::Widget* sender, eng::ScrollEventType event) {
        UIHelper::getInstance()->ScrollViewSliderChangeCallback(sender, event);
    });

    int count = static_cast<int>(listed.size());
    // Rounds up. If a row held 4, 9 heroes would give 8 / 4 + 1 = 3 rows. With no heroes the
    // division truncates towards zero, so rows of more than one still give a single row, with its
    // frames hidden.
    int rowCount = (count - 1) / kHeroesPerRow + 1;
    eng::Widget* rowTemplate = getWidget(h.getUIFileName("Popup_World_Hero_List", true));
    for (int r = 0; r < rowCount && rowTemplate != nullptr; ++r) {
        eng::Widget* row = rowTemplate->clone();
        heroList->pushBackItem(row);
        for (int k = 1; k <= kHeroesPerRow; ++k) {
            auto* frame = h.FindChild<eng::Widget>(row, Numbered("Frame_Hero", k));
            if (frame == nullptr) {
                continue;
            }
            // The position in listed: were there 4 per row, row 1 and frame 2 would give 1 * 4 + 1
            // = 5.
            int i = r * kHeroesPerRow + (k - 1);
            if (i >= count) {
                frame->setVisible(false);
                continue;
            }
            auto* button = new HeroButton();
            button->Init(layer, this, frame, listed[i]);
            frame->addTouchEventListener([this, i](eng::Widget* sender, eng::TouchEventType event) {
                ButtonCallback(sender, event, ListHero, i);
            });
            // HeroSelect uses one index for both heroButtons and listed, so buttons must be added
            // in the order of listed.
            heroButtons.push_back(button);
        }
    }
    if (noHero != nullptr) {
        noHero->setVisible(count == 0);
    }
    eng::ListView* list = heroList;
    // The check is run as an action of the list instead of being called directly. It captures the
    // list and not this object, so it does not depend on the picker's members.
    heroList->runAction(eng::CallFunction::create(
        [list] { UIHelper::getInstance()->ScrollViewEnableCheck(list); }));
}

void CommonHeroSelect::InitPlaceCharacters(Party* placedMap) {
    if (placedMap == nullptr) {
        return;
    }
    for (const auto& entry : *placedMap) {
        if (entry.second != nullptr) {
            HeroSelect(entry.first, entry.second);
        }
    }
}

// Takes the touches of the whole picker. For a listed hero, a press only starts the hold timer and
// the release decides: a short press selects or deselects him, while one that Update has turned
// into a detail view does nothing more. The other types act on a tap alone.
void CommonHeroSelect::ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type,
                                      int index) {
    if (type == ListHero && index >= 0 && index < static_cast<int>(listed.size())) {
        if (event == eng::TouchEventType::kBegan) {
            holdState = Pressing;
            pressTime = Doc().getCurrentClientTime();
            heldHero = listed[index];
            return;
        }
        if (event == eng::TouchEventType::kCancelled) {
            holdState = AtRest;
            return;
        }
    }
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    switch (type) {
        case Start:
            if (startHandler) {
                startHandler(sender, event);
            }
            break;
        case ListHero:
            // A hold that has already opened the details must not also change the selection when
            // the finger lifts.
            if (holdState != DetailOpened) {
                HeroSelect(index);
            }
            holdState = AtRest;
            break;
        case Place:
            HeroNotSelect(index);
            Doc().PlayEffect(kSoundHeroOut);
            break;
        case Cancel:
            if (cancelHandler) {
                cancelHandler(sender, event);
            }
            break;
        default:
            break;
    }
}

void CommonHeroSelect::Update() {
    UIRoot::Update();
    // The clock has to pass pressTime by more than 1: a press at 100 counts as a hold once the
    // time is above 101.
    if (holdState == Pressing && Doc().getCurrentClientTime() > pressTime + 1) {
        // Set before the popup is opened and even when no battle layer is running, so the hold is
        // handled once and its release never toggles the hero.
        holdState = DetailOpened;
        if (BattleUILayer* battle = BattleUILayer::getRunning()) {
            battle->CreatePopupCharacter(heldHero, BattleUILayer::PopupCharacter::Single, 0,
                                         BattleUILayer::InnerCharacter::InfoPanel);
        }
    }
}

// Toggles a listed hero. A selected one is taken out; otherwise he goes to the lowest free place.
// With places 1 and 3 taken he gets place 2. If all places are taken nothing changes, and no sound
// plays because Select is not reached.
void CommonHeroSelect::HeroSelect(int listIndex) {
    if (listIndex < 0 || listIndex >= static_cast<int>(heroButtons.size())) {
        return;
    }
    HeroButton* button = heroButtons[listIndex];
    Resource::Character* hero = listed[listIndex];
    if (button->selected) {
        HeroNotSelect(hero);
        return;
    }
    for (int place = 1; place <= kPlaceCount; ++place) {
        if (placed.count(place) != 0) {
            continue;
        }
        button->Select(true);
        placed[place] = hero;
        Helper().SetImage(placeHolders[place - 1], HeroIcon(hero));
        CalDPS();
        return;
    }
}

// Puts a hero in a given place, as needed for a party that exists already. It overwrites the entry
// for that place and does not refresh the damage total, so the caller has to run CalDPS
// afterwards, as Init does.
void CommonHeroSelect::HeroSelect(int place, Resource::Character* hero) {
    if (place < 1 || place > kPlaceCount || hero == nullptr) {
        return;
    }
    for (HeroButton* button : heroButtons) {
        if (button->hero == hero) {
            button->Select(true);
        }
    }
    placed[place] = hero;
    Helper().SetImage(placeHolders[place - 1], HeroIcon(hero));
}

void CommonHeroSelect::HeroNotSelect(int place) {
    auto it = placed.find(place);
    if (it == placed.end()) {
        return;
    }
    // The hero is read before the erase, which invalidates the iterator; he is still needed to
    // find his button.
    Resource::Character* hero = it->second;
    placed.erase(it);
    if (place >= 1 && place <= kPlaceCount && placeHolders[place - 1] != nullptr) {
        placeHolders[place - 1]->removeAllChildren();
    }
    for (HeroButton* button : heroButtons) {
        if (button->hero == hero) {
            button->Select(false);
        }
    }
    // Has to follow the erase, or the total would still count the removed hero.
    CalDPS();
}

void CommonHeroSelect::HeroNotSelect(Resource::Character* hero) {
    int place = PlaceOf(hero);
    if (place != 0) {
        HeroNotSelect(place);
    }
}

int CommonHeroSelect::PlaceOf(const Resource::Character* hero) const {
    for (const auto& entry : placed) {
        if (entry.second == hero) {
            return entry.first;
        }
    }
    // Places start at 1, so 0 is free to mean "not placed".
    return 0;
}

void CommonHeroSelect::CalDPS() {
    // Worked out again from the whole placed map, not adjusted by single heroes, so each change to
    // the map needs a new call.
    StatData stats = GameData::getInstance()->CalStat(placed, false);
    UIHelper::SetText(totalDamage, Helper().CString(stats.totalDps));
}

void CommonHeroSelect::setEnabled(bool enabled) {
    UIRoot::setEnabled(enabled);
    if (enabled && heroList != nullptr) {
        eng::ListView* list = heroList;
        // Switching the picker on repeats the scroll check that was also queued when the list was
        // built.
        heroList->runAction(eng::CallFunction::create(
            [list] { UIHelper::getInstance()->ScrollViewEnableCheck(list); }));
    }
}

// The buttons are cleared before the base teardown, since their widgets are frames inside this
// part's list. Nulling heroList keeps a later setEnabled from running an action on it.
void CommonHeroSelect::Clear() {
    for (HeroButton* button : heroButtons) {
        button->Clear();
    }
    heroButtons.clear();
    listed.clear();
    placed.clear();
    heldHero = nullptr;
    heroList = nullptr;
    UIRoot::Clear();
}

// ---- CommonHeroSelect::HeroButton ----

void CommonHeroSelect::HeroButton::Init(UILayer* layer, UIRoot* parent, eng::Widget* frame,
                                        Resource::Character* buttonHero) {
    UIRoot::Init(layer, parent);
    TakeWidget(frame);
    hero = buttonHero;
    selected = false;
    if (widget == nullptr) {
        return;
    }
    imageHolder = Helper().FindChild<eng::Widget>(widget, "Pos_Img");
    starPanel = Helper().FindChild<eng::Widget>(widget, "Star_Panel");
    shade = Helper().FindChild<eng::Widget>(widget, "Selected_Dark");
    Helper().SetImage(imageHolder, HeroIcon(hero));
    Helper().SetGradeImage(starPanel, hero != nullptr ? hero->grade : 0);
    if (shade != nullptr) {
        shade->setVisible(false);
    }
}

// Plays the button sound for deselecting as well as selecting, so filling the places from an
// existing party sounds too.
void CommonHeroSelect::HeroButton::Select(bool on) {
    selected = on;
    if (shade != nullptr) {
        shade->setVisible(on);
    }
    Doc().PlayEffect(kSoundButton);
}

// ---- CheckBoxGroup ----

void CheckBoxGroup::AddCheckBox(int key, eng::CheckBox* box) {
    boxes[key] = box;
    if (box != nullptr) {
        box->addEventListener([this, key](eng::Widget* sender, eng::CheckBoxEventType event) {
            Callback(sender, event, key);
        });
    }
}

void CheckBoxGroup::Init(SelectCallback selectCallback) {
    // -1 stands for "nothing chosen" and keeps Check from returning early, so it must not be used
    // as a box's key. Boxes have to be added before Init to take part in the starting choice.
    selected = -1;
    callback = std::move(selectCallback);
    if (!boxes.empty()) {
        Check(boxes.begin()->first);
    }
}

// Changes the choice from code without running the callback; only a tap on another box reports it.
// A key that no box has unticks them all.
void CheckBoxGroup::Check(int key) {
    if (key == selected) {
        return;
    }
    selected = key;
    for (const auto& entry : boxes) {
        if (entry.second != nullptr) {
            entry.second->setSelected(entry.first == key);
        }
    }
}

void CheckBoxGroup::Callback(eng::Widget* sender, eng::CheckBoxEventType event, int key) {
    auto it = boxes.find(key);
    eng::CheckBox* box = it != boxes.end() ? it->second : nullptr;
    if (sender == nullptr || !sender->isBright()) {
        // A dimmed box refuses: the tap toggled it, so it shows the group's
        // choice again.
        if (box != nullptr) {
            box->setSelected(key == selected);
        }
        return;
    }
    // Tapping the chosen box would untick it and leave the group without a choice, so the tick is
    // put back and no callback runs.
    if (key == selected) {
        if (box != nullptr) {
            box->setSelected(true);
        }
        return;
    }
    // The boxes and selected are updated first, so the callback already sees the new choice.
    Check(key);
    if (callback) {
        callback(key);
    }
}

// ---- CharacterIcon ----

CharacterIcon* CharacterIcon::create(const Share::Character* hero, const Share::Weapon* weapon) {
    auto* icon = new CharacterIcon();
    if (!icon->init(hero, weapon)) {
        // On failure, release drops the reference that new gave. On success, autorelease takes it
        // over, so the caller must retain the icon or add it to a parent to keep it.
        icon->release();
        return nullptr;
    }
    icon->autorelease();
    return icon;
}

bool CharacterIcon::init(const Share::Character* hero, const Share::Weapon* weapon) {
    if (!eng::Armature::init()) {
        return false;
    }
    heroData = hero;
    weaponData = weapon;
    // No hero is not a failure: the icon is created as an empty armature without a movement.
    if (hero == nullptr) {
        return true;
    }
    // The armature file must be registered first, because initWithName looks its data up by the
    // name taken from the same path.
    eng::ArmatureDataManager::Instance().addArmatureFileInfo(hero->FileName);
    initWithName(Document::getFileNameFromPath(hero->FileName));
    setMovementEventCallback(
        [this](eng::Armature* armature, eng::MovementEventType type, const std::string& movement) {
            MovementCallback(armature, type, movement);
        });
    playMovement("Idle");
    // The hero's bones are changed first and the weapon's after them, so the weapon has the last
    // word on a bone that both change.
    Document::ChangeBone(this, hero->Bone);
    if (weapon != nullptr) {
        Document::ChangeBone(this, weapon->Bone);
    }
    setAnchorPoint(eng::Vec2(hero->AnchorPoint.x, hero->AnchorPoint.y));
    setPosition(25.0f, 0.0f);
    return true;
}

void CharacterIcon::Attack() {
    playMovement("Attack");
}

void CharacterIcon::Win() {
    playMovement("Win");
}

void CharacterIcon::MovementCallback(eng::Armature* armature, eng::MovementEventType type,
                                     const std::string& movement) {
    // Only a finished "Attack" goes back to "Idle"; "Win" is not followed by another movement
    // here.
    if (type == eng::MovementEventType::kComplete && movement == "Attack") {
        playMovement("Idle");
    }
}
