/*
 * Builds and drives four battle-screen popups about heroes: a summon offer, an evolution result, a
 * wake-up sale and an exchange receipt. Init loads the layout, finds child widgets by name, fills
 * the labels and wires the buttons, so it has to run first. Where shown values can change, Update
 * compares them with the last ones drawn. Taps reach ButtonCallback, which closes the popup or
 * asks the layer in owner to act. Answers and effects that end later return through lambdas
 * holding a weak copy of alive_, and do nothing once the popup is destroyed.
 */
#include "battle_ui/hero_popups.h"

#include <string>
#include <utility>

#include "app/document.h"
#include "battle_ui/goblin_fairy_events.h"
#include "battle_ui/hero_menu.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "core/game_data.h"
#include "core/rule_math.h"
#include "engine/actions.h"
#include "engine/layout_animation.h"
#include "play/animation_object.h"
#include "ui/common_widgets.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr int kSoundButton = 2;
constexpr int kSoundPopupOpen = 15;
constexpr int kSoundEvolution = 48;
// The value of a design's type that marks a monster; Init gives such a hero the monster text in
// place of the gauge and the summon button.
constexpr int kMonsterHero = 1;
// Heroes up to this design grade drop from the goblin.
constexpr int kGoblinTopGrade = 3;
constexpr int kChestShop = 1;
constexpr int kEventProgress = 9;
constexpr const char* kEvolutionAnimation = "HeroEvol_Effect";
// The ability panel's slide: the main panel and the ability panel, open and shut.
const eng::Vec2 kMainOpen(-250.0f, 0.0f);
const eng::Vec2 kMainShut(0.0f, 0.0f);
// Both ends of each slide are absolute positions. Opening takes the main panel from x 0 to -250
// while the ability panel comes from x 1000 to 360; closing runs the same way back.
const eng::Vec2 kAbilityOpen(360.0f, -10.0f);
const eng::Vec2 kAbilityShut(1000.0f, -10.0f);

// The holder's content is replaced by the design hero's armature.
void ShowHero(eng::Widget* holder, const Share::Character* design, bool win) {
    if (holder == nullptr || design == nullptr) {
        return;
    }
    holder->removeAllChildren();
    CharacterIcon* icon = CharacterIcon::create(design, nullptr);
    holder->addChild(icon);
    if (win) {
        icon->Win();
    }
}

// A hero without a stone record counts as holding 0 stones. Update compares this number with
// lastStones, which starts at -1, so even a hero with 0 stones gets its gauge drawn on the first
// pass.
int Stones(const Resource::Character* hero) {
    return hero->stoneRecord != nullptr ? hero->stoneRecord->num : 0;
}

// The skill's name, explanation and image in a skill panel.
void ShowSkill(eng::Widget* panel, const Resource::ActiveSkill* skill, const char* imageHolder,
               eng::Widget* imageParent) {
    // The image is looked up under its own parent because the two popups nest it differently:
    // "Image" under "Pnl_Skill" in the ability panel, "Pos_Img" under "Frame_Skill" in the
    // evolution popup. A null skill, or one without a design, blanks the name, but the image keeps
    // whatever the layout holds.
    UIHelper& h = Helper();
    const Share::ActiveSkill* design = skill != nullptr ? skill->share : nullptr;
    h.SetChildText(panel, "Txt_Skill_Name", design != nullptr ? design->name : "");
    h.SetChildText(panel, "Txt_Skill_Content", skill != nullptr ? skill->getExpString() : "");
    eng::Widget* image = Find(imageParent, imageHolder);
    if (design != nullptr) {
        h.SetImage(image, design->image);
    }
}

}  // namespace

// ---- PopupNotOwnedHero ----

void BattleUILayer::PopupNotOwnedHero::Init(UILayer* uiLayer, UIRoot* heroList,
                                            Resource::Character* shown) {
    // The cast gives null when the layer is of another type, so later uses of owner test it. The
    // fields Update compares against are reset before the layout loads, which makes the first
    // Update draw the gauge afresh.
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    hero = shown;
    lastStones = -1;
    abilityOpen = false;
    UIPopupRoot::Init(uiLayer, heroList, Helper().getUIFileName("Not_Owned_Hero_Popup", true));
    // The parent is kept as a raw pointer, which cannot tell whether the list still exists. The
    // list's token can: SpawnCallback tests it before it touches the parent. With a parent of
    // another type the token stays empty and counts as expired.
    if (auto* order = dynamic_cast<CharacterOrder*>(heroList)) {
        parentAlive = order->Token();
    }
    if (widget == nullptr || hero == nullptr || hero->share == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    Document& doc = Doc();
    const Share::Character* design = hero->share;
    eng::Widget* body = Body(this);
    mainPanel = Find(body, "Hero_Main");
    abilityPanel = Find(body, "Hero_Abil");

    ShowHero(Find(mainPanel, "Pos_Hero"), design, false);
    h.SetGradeImage(Find(mainPanel, "Star_Panel"), design->grade);
    h.SetChildText(mainPanel, "Txt_Hero_Name", design->name);
    h.SetChildText(mainPanel, "Txt_Hero_Damage_Number", design->dps.getString());
    h.SetChildText(mainPanel, "Txt_Hero_Class_Number",
                   doc.getDataDialogString("CharacterClass", design->class_));
    h.SetChildText(mainPanel, "Txt_Hero_Type_Number",
                   doc.getDataDialogString("CharacterAtkType", design->atk_type));
    // One layout serves both kinds of hero. The "Hero" and "Monster" panels are enabled as
    // opposites, so exactly one of them is on; the widgets of both are still looked up and filled.
    const bool monster = design->type == kMonsterHero;
    eng::Widget* heroPanel = Find(mainPanel, "Hero");
    eng::Widget* gaugePanel = Find(heroPanel, "Pnl_Hero_Soul_Gauge");
    gauge = Find<eng::LoadingBar>(gaugePanel, "ProgressBar");
    stoneText = Find<eng::BitmapText>(gaugePanel, "Txt_Soul_Stone_Value");
    summonButton = Find<eng::Button>(heroPanel, "Btn_Summon");
    h.SetChildText(summonButton, "Txt_Done", UiText("HeroSummon"));
    summonAlarm = Find(heroPanel, "Img_Alarm");
    Enable(heroPanel, !monster);
    eng::Widget* monsterPanel = Find(mainPanel, "Monster");
    h.SetChildText(monsterPanel, "Txt_Monster", UiText("GetInfoMonsterExp"));
    Enable(monsterPanel, monster);
    auto* abilityButton = Find<eng::Button>(mainPanel, "Btn_HeroAbil");
    h.SetChildText(abilityButton, "Txt_Done", UiText("SeeAbility"));
    h.SetChildText(mainPanel, "Txt_GetInfo", UiText("GetInfo"));
    h.SetChildText(mainPanel, "Txt_GetRoot", UiText("GetRoute"));
    h.SetChildText(mainPanel, "Txt_Hero_Damage", UiText("Damage"));
    h.SetChildText(mainPanel, "Txt_Hero_Class", UiText("Class"));
    h.SetChildText(mainPanel, "Txt_Hero_Type", UiText("Type"));

    // No stage drops the hero: both stay 0 and no stage row is made.
    int area = 0;
    int stage = 0;
    Data().getItemWorldStage(area, stage, hero);
    getItemList = Find<eng::ListView>(mainPanel, "ListView");
    // The rows made below keep these callbacks, so each one carries the weak token beside the raw
    // this and tests it before using the popup. The popup itself holds the strong side in alive_.
    std::weak_ptr<char> alive = alive_;
    // The grade test tells the list whether the goblin is a source: a design of grade 3 passes,
    // one of grade 4 does not. The first callback leads to the shop. The second closes the popup,
    // and skips that when a close is already under way.
    h.CreateGetItemList(
        uiLayer, this, getItemList, getItemRows, design->grade <= kGoblinTopGrade, !monster,
        [this, alive](eng::Widget*, eng::TouchEventType) {
            if (!alive.expired()) {
                RandomBoxCallback();
            }
        },
        area, stage,
        [this, alive](eng::Widget*, eng::TouchEventType) {
            if (!alive.expired() && (state == State::Open || state == State::Opening)) {
                Close(CloseActionType::Fade);
            }
        });

    h.SetChildText(abilityPanel, "Txt_Hero_Damage", UiText("HeroAbility"));
    eng::Widget* skillPanel = Find(abilityPanel, "Pnl_Active_Skill");
    ShowSkill(skillPanel, hero->activeSkill.get(), "Image", Find(skillPanel, "Pnl_Skill"));
    eng::Widget* trainPanel = Find(abilityPanel, "Pnl_Train_Abi");
    h.SetChildText(trainPanel, "Txt_Train_Abi", UiText("Mastery"));
    masteryView = Find<eng::ListView>(trainPanel, "ListView");
    // The row layout is loaded once, and only when there is a mastery to show; the loop then
    // clones it for each row.
    eng::Widget* rowTemplate =
        hero->masteries.empty() ? nullptr : InnerCharacter::InfoPanel::MasteryList::getWidget();
    for (Resource::Mastery* mastery : hero->masteries) {
        if (rowTemplate == nullptr || mastery == nullptr) {
            continue;
        }
        eng::Widget* row = rowTemplate->clone();
        auto* part = new InnerCharacter::InfoPanel::MasteryList();
        part->Init(uiLayer, this, row);
        masteryRows.push_back(part);
        if (masteryView != nullptr) {
            masteryView->pushBackItem(row);
        }
        // The row is filled right here, so the list has its content before the first Update.
        part->Update(mastery);
    }

    OpenAction(OpenActionType::Bounce);
    doc.PlayEffect(kSoundPopupOpen);
    // Each button gets a listener that carries its own ButtonType, so ButtonCallback can branch on
    // the type and needs no lookup by sender or name.
    auto bind = [this](eng::Widget* button, ButtonType type) {
        OnTap(button, [this, type](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, type);
        });
    };
    bind(Find(mainPanel, "Btn_Exit"), Exit);
    bind(abilityButton, Ability);
    bind(Find(abilityPanel, "Btn_Exit"), AbilityExit);
    bind(summonButton, Summon);
}

// Runs the base update first, then redraws only what changed. ChangeStone draws the gauge and its
// text and reports whether the stones suffice; that one answer sets both the button's brightness
// and the alarm, so the two cannot disagree.
void BattleUILayer::PopupNotOwnedHero::Update() {
    BattlePopupRoot::Update();
    if (widget == nullptr || hero == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    if (h.UpdateIfChanged(lastStones, Stones(hero))) {
        const bool enough = h.ChangeStone(hero, gauge, stoneText);
        Bright(summonButton, enough);
        Show(summonAlarm, enough);
    }
    // The rows decide for themselves what to redraw. The loop stops at the shorter of the two
    // lists, so neither is read past its end.
    for (size_t k = 0; k < masteryRows.size() && k < hero->masteries.size(); ++k) {
        masteryRows[k]->Update(hero->masteries[k]);
    }
}

// Sets the flag and sends both panels to the matching end of their slide. Asking for the side
// already shown just moves the panels to where they are.
void BattleUILayer::PopupNotOwnedHero::OpenAbility(bool open) {
    abilityOpen = open;
    const std::pair<eng::Widget*, eng::Vec2> moves[] = {
        {mainPanel, open ? kMainOpen : kMainShut},
        {abilityPanel, open ? kAbilityOpen : kAbilityShut}};
    for (const auto& move : moves) {
        if (move.first != nullptr) {
            // A slide still running is stopped first, so two quick taps leave one action per
            // panel. The targets are absolute, so a slide turned round halfway still ends on the
            // exact position.
            move.first->stopAllActions();
            move.first->runAction(eng::MoveTo::create(kMoveSeconds, move.second));
        }
    }
}

void BattleUILayer::PopupNotOwnedHero::ButtonCallback(eng::Widget* sender,
                                                      eng::TouchEventType event, ButtonType type) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    switch (type) {
        case Exit:
            Close(CloseActionType::Fade);
            break;
        case Ability:
            // The same button opens and shuts the panel, while the panel's own exit button can
            // only shut it.
            OpenAbility(!abilityOpen);
            break;
        case AbilityExit:
            OpenAbility(false);
            break;
        case Summon:
            if (owner != nullptr) {
                // The popup stays open until the answer comes, and the player may close it in the
                // meantime. The token stops the answer from calling into a popup that is gone.
                std::weak_ptr<char> alive = alive_;
                owner->EvolCharacter(hero, [this, alive] {
                    if (!alive.expired()) {
                        SpawnCallback();
                    }
                });
            }
            break;
    }
    Doc().PlayEffect(kSoundButton);
}

// Finishes a summon in a fixed order: the hero list is switched, the layer shows its event for the
// new hero, the popup closes and the summon is reported. The hero is copied to a local at the
// start, so the steps after Close don't depend on the popup's field.
void BattleUILayer::PopupNotOwnedHero::SpawnCallback() {
    Resource::Character* summoned = hero;
    if (summoned == nullptr) {
        return;
    }
    // The list is gone when its page was closed meanwhile.
    if (!parentAlive.expired()) {
        if (auto* order = dynamic_cast<CharacterOrder*>(parent)) {
            // The list has to show the owned heroes before Select runs, since the summoned hero
            // now belongs to that side.
            order->ChangeOwnType(CharacterOrder::Owned);
            order->Select(summoned);
        }
    }
    if (owner != nullptr) {
        owner->CreateEventGetHero(summoned);
    }
    if (state == State::Open || state == State::Opening) {
        Close(CloseActionType::Fade);
    }
    if (summoned->share != nullptr) {
        Doc().EventTracking(kEventProgress, "ACQUIRE", summoned->share->name);
    }
}

// Leads from the where-to-get list to the chest shop. The layer is copied before Close, so opening
// the shop needs nothing more from this popup. A popup already closing is not closed twice, but
// the shop still opens.
void BattleUILayer::PopupNotOwnedHero::RandomBoxCallback() {
    BattleUILayer* battle = owner;
    if (state == State::Open || state == State::Opening) {
        Close(CloseActionType::Fade);
    }
    if (battle != nullptr) {
        battle->OpenMenuShop(kChestShop);
    }
}

// The row objects are cleared and forgotten before the list views drop their items and before the
// base teardown, so nothing keeps a pointer to a row after this. An entry in the where-to-get map
// may be null and is skipped.
void BattleUILayer::PopupNotOwnedHero::Clear() {
    for (auto* row : masteryRows) {
        row->Clear();
    }
    masteryRows.clear();
    for (auto& entry : getItemRows) {
        if (entry.second != nullptr) {
            entry.second->Clear();
        }
    }
    getItemRows.clear();
    if (masteryView != nullptr) {
        masteryView->removeAllItems();
    }
    if (getItemList != nullptr) {
        getItemList->removeAllItems();
    }
    // The base teardown runs without a parent: the list may have gone first, and the raw pointer
    // would not show it.
    parent = nullptr;
    BattlePopupRoot::Clear();
}

// ---- PopupEvolCharacter ----

void BattleUILayer::PopupEvolCharacter::Init(UILayer* uiLayer, Resource::Character* hero) {
    // The hero passed in has already evolved, so the "before" side is worked out backwards from
    // its present values. Without a hero or its design the popup still opens, with the comparison
    // left as the layout has it.
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_Evol_Hero", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    Document& doc = Doc();
    eng::Widget* body = Body(this);
    exitButton = Find<eng::Button>(body, "Btn_Exit");
    h.SetChildText(exitButton, "Txt_Ok", UiText("Confirm"));
    h.SetChildText(body, "Txt_Evo_Suc", UiText("EvolutionSuccess"));
    if (hero != nullptr && hero->share != nullptr) {
        const Share::Character* design = hero->share;
        ShowHero(Find(body, "Img_Pos_1"), design, false);
        ShowHero(Find(body, "Img_Pos_2"), design, true);
        // A hero now at grade 4 shows 3 on the left and 4 on the right; the armature on the right
        // also plays its win pose.
        h.SetGradeImage(Find(body, "Star_Panel_1"), hero->grade - 1);
        h.SetGradeImage(Find(body, "Star_Panel_2"), hero->grade);
        // The skill as it was (its growth taken back) and as it is now.
        Resource::ActiveSkill before;
        Resource::ActiveSkill after;
        if (const Resource::ActiveSkill* skill = hero->activeSkill.get()) {
            before.share = skill->share;
            // With a value of 120 and an active_grow of 20, the left panel shows the skill at 100
            // and the right one at 120. These two records are local copies, so the hero's own
            // skill is not touched.
            before.value = skill->value - design->active_grow;
            after.share = skill->share;
            after.value = skill->value;
        }
        const Resource::ActiveSkill* states[] = {&before, &after};
        const char* skillPanels[] = {"Pnl_Active_1", "Pnl_Active_2"};
        const char* coefficientPanels[] = {"Pnl_Coefficient_1", "Pnl_Coefficient_2"};
        // The damage coefficient is taken back the same way: a growth of 2.5 with an increase of
        // 0.5 reads 2.0 before and 2.5 after.
        const float growth[] = {hero->growth - design->dps_grow_increase, hero->growth};
        for (int i = 0; i < 2; ++i) {
            eng::Widget* panel = Find(body, skillPanels[i]);
            ShowSkill(panel, states[i]->share != nullptr ? states[i] : nullptr, "Pos_Img",
                      Find(panel, "Frame_Skill"));
            eng::Widget* coefficient = Find(body, coefficientPanels[i]);
            h.SetChildText(coefficient, "Txt_Coefficient", UiText("DamageCoefficient"));
            h.SetChildText(coefficient, "Txt_Skill_Content", h.CString1(growth[i]));
        }
    }
    OpenAction(OpenActionType::Bounce);
    eng::LayoutAnimator::play(widget, kEvolutionAnimation);
    if (eng::Widget* particles = Find(widget, "Evo_Particle")) {
        particles->addChild(AnimationObject::createWithIndex(kParticleEffect));
    }
    doc.PlayEffect(kSoundEvolution);
    doc.PlayEffect(kSoundPopupOpen);
    OnTap(exitButton, [this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, 0);
    });
}

// Taps during the fade are dropped, so the popup closes once and the sound plays once. Clear sets
// owner to null, which is why the layer is copied before Close and the flag is then switched off
// through the copy.
void BattleUILayer::PopupEvolCharacter::ButtonCallback(eng::Widget* sender,
                                                       eng::TouchEventType event, int) {
    if (!UIHelper::IsTap(sender, event) || state == State::Closing || state == State::Close) {
        return;
    }
    BattleUILayer* battle = owner;
    Close(CloseActionType::Fade);
    Doc().PlayEffect(kSoundButton);
    if (battle != nullptr) {
        battle->SetPopupChecker(PopupCheckerSlot::EvolCharacter, false);
    }
}

// The owner is nulled before the layer is told, so if ForgetPart led back here, the layer would
// not be told a second time.
void BattleUILayer::PopupEvolCharacter::Clear() {
    if (owner != nullptr) {
        BattleUILayer* battle = owner;
        owner = nullptr;
        battle->ForgetPart(this);
    }
    UIPopupRoot::Clear();
}

// ---- PopupWakeup ----

void BattleUILayer::PopupWakeup::Init(UILayer* uiLayer, Resource::Character* shown) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    hero = shown;
    // None of these start values matches a real stone count or level, so the first Update writes
    // the texts. The price of -1 means there is nothing to buy yet.
    lastStones = -1;
    lastLevel = kNoLevel;
    price = -1;
    // The increase per level in whole percent, as the popup shows it.
    percentPerLevel = rules::TruncInt(Data().levelData.wakeup_mul * 100.0f);
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_Wakeup", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    if (hero != nullptr) {
        ShowHero(Find(body, "Pos_Hero"), hero->share, false);
    }
    h.SetChildText(body, "Txt_PowerUp", UiText("WakeUp"));
    h.SetChildText(body, "Txt_Increase_1", UiText("WakeUpExp"));
    h.SetChildText(body, "Txt_Lv", UiText("WakeUpLevel"));
    h.SetChildText(body, "Txt_IncreasedDmg", UiText("DamageIncreaseWakeUp"));
    h.SetChildText(body, "Txt_Increase_Value", UiText("WakeUpValue"));
    levelText = Find<eng::BitmapText>(body, "Txt_Lv_Value");
    damageText = Find<eng::BitmapText>(body, "Txt_IncreasedDmg_Value");
    stoneText = Find<eng::BitmapText>(body, "Txt_PowerStone_Value");
    powerUpButton = Find<eng::Button>(body, "Btn_PowerUp");
    h.SetChildText(powerUpButton, "Txt_PowerUp", UiText("WakeUp"));
    priceText = Find<eng::BitmapText>(powerUpButton, "Txt_PowerStone_Value");
    effectPos = Find(body, "EffectPos");
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundPopupOpen);
    auto bind = [this](eng::Widget* button, ButtonType type) {
        OnTap(button, [this, type](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, type);
        });
    };
    bind(powerUpButton, PowerUp);
    bind(Find(body, "Btn_Exit"), Exit);
    bind(Find(body, "Btn_Help"), Help);
}

// The level decides the damage text and the price; the price and the player's stones together
// decide whether the button is bright.
void BattleUILayer::PopupWakeup::Update() {
    BattlePopupRoot::Update();
    const Resource::Account* account = Data().resourceData.account.get();
    if (widget == nullptr || hero == nullptr || account == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    const std::vector<int>& prices = Data().levelData.wakeup_stone;
    const int level = hero->wakeup;
    bool recheck = false;
    if (h.UpdateIfChanged(lastLevel, level)) {
        UIHelper::SetText(levelText, Printf("Lv.%d", level));
        UIHelper::SetText(damageText, Printf("%d%%", level * percentPerLevel));
        // A negative level has no price, as the top one.
        if (level >= 0 && level < static_cast<int>(prices.size())) {
            price = prices[level];
            UIHelper::SetText(priceText, Printf("%d", price));
        } else {
            UIHelper::SetText(priceText, Doc().getDataDialogString("Max"));
            price = -1;
        }
        recheck = true;
    }
    // A new level changes the price even when the stone count stays the same, hence recheck.
    // UpdateIfChanged stands first so that it still runs and stores the count when recheck is
    // already true.
    if (h.UpdateIfChanged(lastStones, account->stone) || recheck) {
        UIHelper::SetText(stoneText, Printf("%d", account->stone));
        // A price of -1 or 0 fails the first test, so the top level stays dim however many stones
        // there are. At price 30, 29 stones leave the button dim and 30 light it.
        Bright(powerUpButton, price >= 1 && account->stone >= price);
    }
}

void BattleUILayer::PopupWakeup::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                ButtonType type) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    Document& doc = Doc();
    switch (type) {
        case PowerUp: {
            if (owner != nullptr) {
                // Input stays off while the effect plays, so a second tap cannot start another
                // wake-up before WakeupCallback has sent this one.
                owner->SetTouchEnabled(false);
            }
            std::weak_ptr<char> alive = alive_;
            AnimationObject* effect = AnimationObject::createWithIndex(kEffect, [this, alive] {
                if (!alive.expired()) {
                    WakeupCallback();
                }
            });
            // The effect needs a parent to run, and its end is what sends the wake-up; when the
            // layout has no "EffectPos", the popup's own widget takes it.
            if (effectPos != nullptr) {
                effectPos->addChild(effect);
            } else if (widget != nullptr) {
                widget->addChild(effect);
            }
            doc.PlayEffect(kSoundWakeup);
            break;
        }
        case Exit:
            if (owner != nullptr) {
                owner->ClosePopup(this);
            }
            Close(CloseActionType::Fade);
            doc.PlayEffect(kSoundButton);
            break;
        case Help:
            if (owner != nullptr) {
                owner->CreatePopupHelp(kHelpType);
            }
            doc.PlayEffect(kSoundButton);
            break;
    }
}

// Runs at the end of the effect. Input comes back last, after the wake-up has gone to the layer
// and been reported.
void BattleUILayer::PopupWakeup::WakeupCallback() {
    BattleUILayer* battle = owner;
    if (battle == nullptr) {
        return;
    }
    battle->WakeupCharacter(hero);
    if (hero != nullptr && hero->share != nullptr) {
        Doc().EventTracking(kEventProgress, "WAKE_UP", hero->share->name);
    }
    battle->SetTouchEnabled(true);
}

// ---- PopupExchange ----

void BattleUILayer::PopupExchange::Init(UILayer* uiLayer, int kind, void* record, int stones) {
    // The record comes as an untyped pointer, so kind must match what it really points to; the
    // casts below cannot check that. A null record or another kind leaves image and name empty,
    // and the amounts are still shown.
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_Exchange", true));
    if (widget == nullptr) {
        return;
    }
    std::string image;
    std::string name;
    if (kind == Hero && record != nullptr) {
        const auto* hero = static_cast<Resource::Character*>(record);
        if (hero->share != nullptr) {
            image = hero->share->StoneImage;
            name = hero->share->name;
        }
    } else if (kind == Weapon && record != nullptr) {
        const auto* weapon = static_cast<Resource::Weapon*>(record);
        if (weapon->share != nullptr) {
            image = weapon->share->StoneImage;
            name = weapon->share->name;
        }
    }
    // Five stones at a rate of 20 give 100 coins, shown as "x5" and "x100". The product is an int,
    // so it has to fit one.
    const int coins = stones * Data().levelData.stone_to_coin_num;
    UIHelper& h = Helper();
    Document& doc = Doc();
    eng::Widget* body = Body(this);
    if (!image.empty()) {
        h.SetImage(Find(body, "Img_Pos_HeroSoul"), image);
    }
    h.SetChildText(body, "Txt_SoulStone_Value", Printf("x%d", stones));
    h.SetChildText(body, "Txt_ManaStone_Value", Printf("x%d", coins));
    std::string explain = doc.getDataDialogString("Exchange_Exp");
    // The three marks in the sentence are filled in place, one call each: 1 takes the name, 2 the
    // stones, 3 the coins.
    Document::ReplaceString(1, explain, name);
    Document::ReplaceString(2, explain, Printf("%d", stones));
    Document::ReplaceString(3, explain, Printf("%d", coins));
    h.SetChildText(body, "Txt_Explain", explain);
    h.SetChildText(body, "Txt_Exchange_Success", UiText("ExchangeSuccess"));
    okButton = Find<eng::Button>(body, "Btn_Ok");
    h.SetChildText(okButton, "Txt_Ok", UiText("Confirm"));
    OpenAction(OpenActionType::Bounce);
    doc.PlayEffect(kSoundPopupOpen);
    OnTap(okButton, [this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, 0);
    });
}

// Taps that come while the popup fades are ignored. The type plays no part, as there is a single
// button.
void BattleUILayer::PopupExchange::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                  int) {
    if (!UIHelper::IsTap(sender, event) || state == State::Closing || state == State::Close) {
        return;
    }
    Close(CloseActionType::Fade);
    Doc().PlayEffect(kSoundButton);
}
