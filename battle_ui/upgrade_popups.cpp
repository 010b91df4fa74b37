/*
 * Runs four popups that spend gold or gems: on tap damage, a hero's mastery, the gold storage and
 * a gold refill. Each Init loads a layout, finds its labels and buttons by name and attaches
 * listeners. Update then compares the game data with the copies kept in the last... fields and
 * rewrites only the texts whose value changed; Init sets those copies to -1 so that the first
 * Update fills them in. Taps go to the owning battle layer, which carries out the purchase, and
 * the popup shows the outcome through a later Update.
 */
#include "battle_ui/upgrade_popups.h"

#include <cstdio>
#include <string>

#include "app/document.h"
#include "battle_ui/screen_access.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "play/animation_object.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr int kSoundButton = 2;
constexpr int kSoundUpgrade = 3;
constexpr int kSoundStorage = 16;
constexpr int kSoundPopupOpen = 15;
constexpr int kUpgradeEffect = 37;
constexpr int kEventTouchPlus = 11;
constexpr int kEventMastery = 12;
constexpr int kEventMoneyFill = 8;
// Levels offered by each step button, by index: 0 buys 1, 1 buys 10, 2 buys 100. They set the
// shown gain and price, while ButtonCallback hands the bare index to the battle layer, so the
// order must agree with what the layer makes of it. The loops read this array up to kSteps, which
// therefore must not exceed 3.
constexpr int kStepLevels[3] = {1, 10, 100};
constexpr int kGemShop = 0;
constexpr const char* kUnitFile = "data/data_unit.txt";

// The format must take exactly one int: "Lv.%d" with 12 gives "Lv.12". Output longer than 31
// characters is cut, since the buffer also holds the terminator.
std::string Lv(const char* format, int level) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, level);
    return buffer;
}

// "<NextBonus>(x<multi>)".
std::string BonusText(int multi) {
    return Doc().getDataDialogString("NextBonus") + "(x" + std::to_string(multi) + ")";
}

// The layouts share these two names, so one helper serves the four popups; the storage popup
// passes its main panel instead of the body.
void BindMoneyBar(BattleUILayer::MoneyBar& bar, eng::Widget* body) {
    UIHelper& h = Helper();
    bar.Init(h.FindChild<eng::BitmapText>(body, "Txt_Gold"),
             h.FindChild<eng::LoadingBar>(body, "ProgressBar_Gold_Gauge"));
}

void AddUpgradeEffect(eng::Widget* sender) {
    if (sender == nullptr) {
        return;
    }
    // The effect hangs on a child called EffectPos, which sets where it appears. A button without
    // that child simply shows no effect.
    if (auto* holder = dynamic_cast<eng::Widget*>(sender->getChildByName("EffectPos"))) {
        holder->addChild(AnimationObject::createWithIndex(kUpgradeEffect));
    }
}

}  // namespace

// ---- PopupTouch ----

void BattleUILayer::PopupTouch::Init(UILayer* uiLayer) {
    // The cast leaves owner null when the layer is not a battle layer, which is why the callbacks
    // test it before use.
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_Touch", true));
    if (widget == nullptr) {
        return;
    }
    // Zero would not do as the starting value: Update uses level 0 when there is no account, and
    // the comparison would then find no change and leave the labels unfilled.
    lastLevel = -1;
    lastDamage = Number(-1);
    lastChance = -1.0f;
    lastMultiple = -1.0f;
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    levelLabel = h.FindChild<eng::BitmapText>(body, "Txt_Touch_Damage_Level");
    damageLabel = h.FindChild<eng::BitmapText>(body, "Txt_Touch_Damage_Value");
    h.SetChildText(body, "Txt_Touch_Attack", UiText("TouchAttackInfo"));
    h.SetChildText(body, "Txt_User_Name", UiText("GodFinger"));
    h.SetChildText(body, "Txt_Touch_Damage", UiText("Damage"));
    if (auto* critical = h.FindChild<eng::Widget>(body, "Panel_Critical")) {
        h.SetChildText(critical, "Txt_Critical_Probab", UiText("CriticalChance"));
        h.SetChildText(critical, "Txt_Critical_Multiple", UiText("CriticalDamage"));
        chanceLabel = h.FindChild<eng::BitmapText>(critical, "Txt_Critical_Probab_Number");
        multipleLabel = h.FindChild<eng::BitmapText>(critical, "Txt_Critical_Multiple_Number");
    }
    if (auto* bonus = h.FindChild<eng::Widget>(body, "Panel_Next_Dmg_Bonus")) {
        bonusLabel = h.FindChild<eng::BitmapText>(bonus, "Txt_Next_Damage_Bonus");
        bonusLevelLabel = h.FindChild<eng::BitmapText>(bonus, "Txt_Next_Damage_Bonus_Number");
    }
    for (int i = 0; i < kSteps; ++i) {
        // Buttons are numbered from 1 in the layout and from 0 in the code, so step 0 belongs to
        // Btn_Tab_Dmg_Upgrade_1.
        steps[i].Init(h.FindChild<eng::Button>(body, "Btn_Tab_Dmg_Upgrade_" + Int(i + 1)),
                      UpgradeButton::Gold);
    }
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundPopupOpen);
    BindMoneyBar(moneyBar, body);
    Doc().EventTracking(kEventTouchPlus, "TOUCH_PLUS", Int(Data().getClickLevel()));
    if (auto* exit = h.FindChild<eng::Button>(body, "Btn_Exit")) {
        exit->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Exit, 0);
        });
    }
    for (int i = 0; i < kSteps; ++i) {
        // The index is captured by value, so each listener keeps its own step; a reference would
        // point at a loop variable that is gone by the time of the tap.
        steps[i].addTouchEvent([this, i](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Step, i);
        });
    }
}

void BattleUILayer::PopupTouch::Update() {
    UIRoot::Update();
    if (widget == nullptr) {
        return;
    }
    GameData& data = Data();
    UIHelper& h = Helper();
    const Resource::Account* account = Account();
    int level = account != nullptr ? account->click_lv : 0;
    // UpdateIfChanged stores the new value in its first argument and tells whether it differed.
    // Next bonus, gains and prices hang on the level, so they are worked out again only when it
    // changes.
    if (h.UpdateIfChanged(lastLevel, level)) {
        UIHelper::SetText(levelLabel, Lv(" Lv.%d", level));
        int nextLevel = 0;
        int multi = 0;
        // Fills in by reference the level at which the next bonus comes and its multiplier, which
        // go to the two bonus labels.
        data.CalClickDamageNextMul(level, nextLevel, multi);
        UIHelper::SetText(bonusLabel, BonusText(multi));
        UIHelper::SetText(bonusLevelLabel, Lv(" Lv.%d", nextLevel));
        for (int i = 0; i < kSteps; ++i) {
            steps[i].Update(data.getClickDamageNext(kStepLevels[i]).getString(),
                            data.getClickUpgradePrice(kStepLevels[i]));
        }
    }
    // Damage, critical chance and critical multiple are each compared on their own, so a change
    // that comes without a new level still reaches its label.
    if (h.UpdateIfChanged(lastDamage, data.statData.tapDamage)) {
        UIHelper::SetText(damageLabel, lastDamage.getString());
    }
    if (h.UpdateIfChanged(lastChance, data.statData.criticalChance)) {
        UIHelper::SetText(chanceLabel, h.CStringP(lastChance));
    }
    if (h.UpdateIfChanged(lastMultiple, data.statData.criticalMulti)) {
        UIHelper::SetText(multipleLabel, h.CStringB1(lastMultiple));
    }
    // This runs on each call, outside the level test, unlike the Update with a text and a price
    // above.
    for (UpgradeButton& step : steps) {
        step.Update();
    }
    moneyBar.Update();
}

void BattleUILayer::PopupTouch::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                               ButtonType type, int step) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    if (type == Exit) {
        // owner is copied before Close so that the steps after it need not read this popup's
        // pointer again. The layer is then told that the popup's flag is off.
        BattleUILayer* battle = owner;
        Close(CloseActionType::Fade);
        Doc().PlayEffect(kSoundButton);
        if (battle != nullptr) {
            battle->SetPopupChecker(kFlag, false);
        }
        return;
    }
    if (owner != nullptr) {
        // Nothing is redrawn here. The next Update sees the new click_lv and refreshes labels and
        // prices.
        owner->UpgradeClickLV(step);
    }
    AddUpgradeEffect(sender);
    Doc().PlayEffect(kSoundUpgrade);
}

// ---- PopupMastery ----

void BattleUILayer::PopupMastery::Init(UILayer* uiLayer, Resource::Mastery* shown) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    // Only the pointer is kept, and Update reads the level through it, so the mastery must stay
    // valid for as long as the popup is in use.
    mastery = shown;
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_Mastery", true));
    // Update makes the same test, so without a layout or a mastery both methods stop early.
    if (widget == nullptr || mastery == nullptr) {
        return;
    }
    lastLevel = -1;
    UIHelper& h = Helper();
    Document& doc = Doc();
    eng::Widget* body = Body(this);
    const Share::Mastery* design = mastery->share;
    // Without a design record the index stored in the mastery itself stands in, so the story text
    // and the tracking event still have one. The name is then empty, and type and limit count as
    // 0.
    int designIndex = design != nullptr ? design->index : mastery->share_mastery_index;
    levelLabel = h.FindChild<eng::BitmapText>(body, "Txt_Train_Level");
    h.SetChildText(body, "Txt_User_Name", design != nullptr ? design->name : std::string());
    if (auto* story = h.FindChild<eng::Widget>(body, "Panel_Train_Story")) {
        if (auto* list = h.FindChild<eng::ListView>(story, "ListView")) {
            h.SetChildText(list, "Txt_Train_Story_Content", doc.getDataExpText(1, designIndex));
            contentLabel = h.FindChild<eng::BitmapText>(list, "Txt_Training_Content");
        }
    }
    h.SetChildText(body, "Txt_Train_Info", UiText("MasteryInfo"));
    int type = design != nullptr ? design->type : 0;
    int maxLv = design != nullptr ? design->max_lv : 0;
    auto* bonusPanel = h.FindChild<eng::Widget>(body, "Panel_Next_Damage_Bonus");
    auto* limitPanel = h.FindChild<eng::Widget>(body, "Panel_Upgrade_Limit");
    if (bonusPanel != nullptr) {
        // The two panels exclude each other: type 0 shows the next bonus, other types show the
        // level limit.
        bonusPanel->setVisible(type == 0);
        bonusLabel = h.FindChild<eng::BitmapText>(bonusPanel, "Txt_Next_Damage_Bonus");
        bonusLevelLabel = h.FindChild<eng::BitmapText>(bonusPanel, "Txt_Next_Damage_Bonus_Number");
    }
    if (limitPanel != nullptr) {
        limitPanel->setVisible(type != 0);
        limitLabel = h.FindChild<eng::BitmapText>(limitPanel, "Txt_Upgrade_Limit");
    }
    // A limit below 1 means that there is none, so max_lv 0 shows the "MasteryUnLimit" text, while
    // 50 is put into the "MasteryLimit" format.
    UIHelper::SetText(limitLabel,
                      maxLv < 1 ? doc.getDataDialogString("MasteryUnLimit")
                                : FormatChecked("MasteryLimit",
                                                doc.getDataDialogString("MasteryLimit"), {maxLv}));
    for (int i = 0; i < kSteps; ++i) {
        steps[i].Init(h.FindChild<eng::Button>(body, "Btn_Tab_Dmg_Upgrade_" + Int(i + 1)),
                      UpgradeButton::Gold);
    }
    OpenAction(OpenActionType::Bounce);
    doc.PlayEffect(kSoundPopupOpen);
    BindMoneyBar(moneyBar, body);
    doc.EventTracking(kEventMastery, Int(designIndex), Int(mastery->lv));
    if (auto* exit = h.FindChild<eng::Button>(body, "Btn_Exit")) {
        exit->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Exit, 0);
        });
    }
    for (int i = 0; i < kSteps; ++i) {
        steps[i].addTouchEvent([this, i](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Step, i);
        });
    }
}

void BattleUILayer::PopupMastery::Update() {
    UIRoot::Update();
    if (widget == nullptr || mastery == nullptr) {
        return;
    }
    GameData& data = Data();
    UIHelper& h = Helper();
    const Share::Mastery* design = mastery->share;
    int maxLv = design != nullptr ? design->max_lv : 0;
    int type = design != nullptr ? design->type : 0;
    if (h.UpdateIfChanged(lastLevel, mastery->lv)) {
        UIHelper::SetText(levelLabel, Lv("Lv.%d", lastLevel));
        UIHelper::SetText(contentLabel, h.StringMasteryExp(mastery));
        for (int i = 0; i < kSteps; ++i) {
            int n = kStepLevels[i];
            // A step is offered only if the whole of it fits under the limit. With maxLv 50 and
            // level 45, one level gives 46 and stays on, while ten would give 55 and goes off. At
            // 49 the single step still passes, because 50 is not above 50. With maxLv 0 the first
            // test fails and no step is cut.
            if (maxLv > 0 && lastLevel + n > maxLv) {
                // A step switched off here skips the text and price update, so no values are asked
                // for beyond the last level.
                steps[i].SetUpgradeEnable(false);
            } else {
                steps[i].Update(h.StringMasteryData(type, data.getMasteryDataNext(mastery, n)),
                                data.getMasteryUpgradePrice(mastery, n));
                steps[i].SetUpgradeEnable(true);
            }
        }
        // Matches the panel choice made in Init. The test of design is needed too, because type is
        // also 0 when there is no design record to pass on.
        if (type == 0 && design != nullptr) {
            int nextLevel = 0;
            int multi = 0;
            data.CalMasteryNextMul(design, lastLevel, nextLevel, multi);
            UIHelper::SetText(bonusLabel, BonusText(multi));
            UIHelper::SetText(bonusLevelLabel, Lv("Lv.%d", nextLevel));
        }
    }
    for (UpgradeButton& step : steps) {
        step.Update();
    }
    moneyBar.Update();
}

// The step counts only for Step taps; the exit listener passes 0 as a filler. A purchase goes to
// the layer with the mastery and the step index, and the next Update shows the new level.
void BattleUILayer::PopupMastery::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                 ButtonType type, int step) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    if (type == Exit) {
        Close(CloseActionType::Fade);
        Doc().PlayEffect(kSoundButton);
        return;
    }
    if (owner != nullptr) {
        owner->UpgradeMasteryLV(mastery, step);
    }
    AddUpgradeEffect(sender);
    Doc().PlayEffect(kSoundUpgrade);
}

// ---- PopupMoney ----

void BattleUILayer::PopupMoney::Init(UILayer* uiLayer) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_Money", true));
    if (widget == nullptr) {
        return;
    }
    lastLevel = -1;
    // Must agree with the unit panel, which is hidden further down, or the first tap on the unit
    // button would close the table instead of opening it.
    unitOpen = false;
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    mainPanel = h.FindChild<eng::Widget>(body, "Panel_Main");
    unitPanel = h.FindChild<eng::Widget>(body, "Panel_Unit");
    if (mainPanel != nullptr) {
        h.SetChildText(mainPanel, "Txt_Gold_Caps_Up", UiText("GoldArchiveExpand"));
        // Current and next panels both contain a Txt_Capa and a Txt_Capa_Value, so each search
        // starts from its own panel; one from mainPanel could not tell the two apart.
        if (auto* current = h.FindChild<eng::Widget>(mainPanel, "Panel_Current")) {
            h.SetChildText(current, "Txt_Current_Level", UiText("CurrentLevel"));
            h.SetChildText(current, "Txt_Capa", UiText("MaxStorage"));
            currentLevel = h.FindChild<eng::BitmapText>(current, "Txt_Current_Level_0");
            currentCapacity = h.FindChild<eng::BitmapText>(current, "Txt_Capa_Value");
        }
        if (auto* next = h.FindChild<eng::Widget>(mainPanel, "Panel_Next")) {
            h.SetChildText(next, "Txt_Next_Level", UiText("NextLevel"));
            h.SetChildText(next, "Txt_Capa", UiText("MaxStorage"));
            nextLevel = h.FindChild<eng::BitmapText>(next, "Txt_Next_Level_0");
            nextCapacity = h.FindChild<eng::BitmapText>(next, "Txt_Capa_Value");
        }
        upgradeButton.Init(h.FindChild<eng::Button>(mainPanel, "Btn_Capa_Upgrade"),
                           UpgradeButton::Gold);
        UIHelper::SetText(upgradeButton.valueLabel, UiText("Expand"));
        BindMoneyBar(moneyBar, mainPanel);
    }
    if (unitPanel != nullptr) {
        h.SetChildText(unitPanel, "Text_Unit_Name", UiText("Unit"));
        if (auto* list = h.FindChild<eng::ListView>(unitPanel, "ListView")) {
            // A missing unit file shows an empty table.
            h.SetChildText(list, "Text_Unit", Document::LoadFile(kUnitFile));
        }
        // The panel starts hidden, and OpenUnit makes it visible when the table is first asked
        // for.
        unitPanel->setVisible(false);
    }
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundPopupOpen);
    // Buttons that the layout lacks come in as null and are skipped. The type is captured by
    // value, because the listener runs long after this call has ended.
    auto bind = [this](eng::Widget* button, ButtonType type) {
        if (button != nullptr) {
            button->addTouchEventListener(
                [this, type](eng::Widget* sender, eng::TouchEventType event) {
                    ButtonCallback(sender, event, type);
                });
        }
    };
    // Binding comes after upgradeButton.Init, since the button pointer passed on here is read from
    // it.
    if (mainPanel != nullptr) {
        bind(h.FindChild<eng::Button>(mainPanel, "Btn_Exit"), Exit);
        bind(upgradeButton.button, Upgrade);
        bind(h.FindChild<eng::Button>(mainPanel, "Btn_Unit_Info"), UnitInfo);
    }
    if (unitPanel != nullptr) {
        // Shares its name with the main panel's exit button but is bound to UnitExit, so it closes
        // the table and leaves the popup open.
        bind(h.FindChild<eng::Button>(unitPanel, "Btn_Exit"), UnitExit);
    }
}

void BattleUILayer::PopupMoney::Update() {
    UIRoot::Update();
    if (widget == nullptr) {
        return;
    }
    GameData& data = Data();
    const Resource::Account* account = Account();
    int level = account != nullptr ? account->money_lv : 0;
    if (Helper().UpdateIfChanged(lastLevel, level)) {
        UIHelper::SetText(currentLevel, Int(level));
        // The argument is an offset from the present storage level: 0 gives today's capacity, 1
        // that of the next level.
        Number current = data.getMoneyCapacity(0);
        UIHelper::SetText(currentCapacity, current.getString());
        // A missing row for the next level marks the end. If the table's last row is 30, level 30
        // finds no row 31, so the next side repeats the current values and the button is switched
        // off.
        if (data.shareData.moneyCaps.count(level + 1) == 0) {
            // The last row of the storage table: nothing further to buy.
            UIHelper::SetText(nextLevel, Int(level));
            UIHelper::SetText(nextCapacity, current.getString());
            upgradeButton.SetUpgradeEnable(false);
        } else {
            UIHelper::SetText(nextLevel, Int(level + 1));
            Number next = data.getMoneyCapacity(1);
            UIHelper::SetText(nextCapacity, next.getString());
            // The button shows the gain, not the new total: going from 1000 to 1500 shows 500.
            upgradeButton.Update((next - current).getString(), data.getMoneyCapacityUpgrade());
            upgradeButton.SetUpgradeEnable(true);
        }
    }
    moneyBar.Update();
    upgradeButton.Update();
}

// The tutorial calls this directly with the upgrade or exit button as sender, so both paths go
// through the same tap test and the same steps.
void BattleUILayer::PopupMoney::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                               ButtonType type) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    switch (type) {
        case Exit: {
            // Copied before Close, so that clearing the popup's flag afterwards does not depend on
            // this object's owner field.
            BattleUILayer* battle = owner;
            Close(CloseActionType::Fade);
            Doc().PlayEffect(kSoundButton);
            if (battle != nullptr) {
                battle->SetPopupChecker(kFlag, false);
            }
            break;
        }
        case Upgrade:
            if (owner != nullptr) {
                owner->UpgradeMoneyLV();
            }
            Doc().PlayEffect(kSoundStorage);
            break;
        case UnitInfo:
            // The info button toggles the table, whereas UnitExit below can only close it.
            OpenUnit(!unitOpen);
            Doc().PlayEffect(kSoundButton);
            break;
        case UnitExit:
            OpenUnit(false);
            Doc().PlayEffect(kSoundButton);
            break;
    }
}

void BattleUILayer::PopupMoney::OpenUnit(bool open) {
    // Set before the panel test, so the flag follows the last request even when a panel is missing
    // and nothing can slide.
    unitOpen = open;
    if (mainPanel == nullptr || unitPanel == nullptr) {
        return;
    }
    // Stops a slide still under way. Without this, reopening during a close would leave the
    // pending Hide in place, and it would hide the panel just shown.
    mainPanel->stopAllActions();
    unitPanel->stopAllActions();
    if (open) {
        // Must be visible before it slides in, because Init and an earlier close leave it hidden.
        unitPanel->setVisible(true);
        mainPanel->runAction(eng::MoveTo::create(kSlideSeconds, eng::Vec2(-250.0f, 0.0f)));
        unitPanel->runAction(eng::MoveTo::create(kSlideSeconds, eng::Vec2(371.0f, 0.0f)));
    } else {
        mainPanel->runAction(eng::MoveTo::create(kSlideSeconds, eng::Vec2(0.0f, 0.0f)));
        // Hide comes last in the sequence, so the panel can be seen sliding out to x 1000 and
        // disappears only on arrival.
        unitPanel->runAction(eng::Sequence::create(
            {eng::MoveTo::create(kSlideSeconds, eng::Vec2(1000.0f, 0.0f)), eng::Hide::create()}));
    }
}

// ---- PopupMoneyFill ----

void BattleUILayer::PopupMoneyFill::Init(UILayer* uiLayer) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_MoneyFill", true));
    if (widget == nullptr) {
        return;
    }
    // Three separate copies let Update refresh the amount, the gem count and the price
    // independently; -1 makes each of them count as changed the first time.
    lastStageLevel = -1;
    lastGems = -1;
    lastFills = -1;
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    h.SetChildText(body, "Txt_Fill_Gold", UiText("GoldFill"));
    if (auto* able = h.FindChild<eng::Widget>(body, "Panel_Fill_Able_Gold")) {
        h.SetChildText(able, "Txt_Able_Fill", UiText("PossibleFillVolume"));
        amountLabel = h.FindChild<eng::BitmapText>(able, "Txt_Able_Fill_Gold_Value");
    }
    h.SetChildText(body, "Txt_Explain_1", UiText("FillExp1"));
    h.SetChildText(body, "Txt_Explain_1_1_0", UiText("FillExp2"));
    h.SetChildText(body, "Txt_Explain_1_1", UiText("FillExp3"));
    h.SetChildText(body, "Txt_Explain_1_1_1", UiText("FillExp4"));
    h.SetChildText(body, "Txt_Explain_1_1_1_2", UiText("FillExp5"));
    fillButton = h.FindChild<eng::Button>(body, "Btn_Fill_Gold");
    if (fillButton != nullptr) {
        h.SetChildText(fillButton, "Txt_Upgrade_Value", UiText("Fill"));
        priceLabel = h.FindChild<eng::BitmapText>(fillButton, "Txt_Upgrade_Price");
    }
    gemsLabel = h.FindChild<eng::BitmapText>(body, "Txt_Gold_0_1");
    multiLabel = h.FindChild<eng::BitmapText>(body, "Txt_Explain_Mul");
    // Written once here and not touched by Update, so the shown multiplier stays as it was when
    // the popup opened.
    UIHelper::SetText(multiLabel, Int(Data().levelData.money_fill_mul));
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundPopupOpen);
    BindMoneyBar(moneyBar, body);
    auto bind = [this](eng::Widget* button, ButtonType type) {
        if (button != nullptr) {
            button->addTouchEventListener(
                [this, type](eng::Widget* sender, eng::TouchEventType event) {
                    ButtonCallback(sender, event, type);
                });
        }
    };
    bind(h.FindChild<eng::Button>(body, "Btn_Exit"), Exit);
    bind(fillButton, FillGold);
    // The layout's name for this button says nothing of its use: it leads to the gem shop.
    bind(h.FindChild<eng::Button>(body, "Button_95"), Shop);
}

void BattleUILayer::PopupMoneyFill::Update() {
    UIRoot::Update();
    const Resource::Account* account = Account();
    // The values shown here come from the account, so without one nothing is refreshed, the money
    // bar included.
    if (widget == nullptr || account == nullptr) {
        return;
    }
    GameData& data = Data();
    UIHelper& h = Helper();
    // The refill is the last boss's drop times money_fill_mul: a drop of 500 with a multiplier of
    // 10 gives 5000. It is worked out again only when stage_lv changes.
    if (h.UpdateIfChanged(lastStageLevel, account->stage_lv)) {
        UIHelper::SetText(
            amountLabel,
            (data.getLastBossDropMoney() * Number(data.levelData.money_fill_mul)).getString());
    }
    if (h.UpdateIfChanged(lastGems, account->cash)) {
        UIHelper::SetText(gemsLabel, Int(lastGems));
    }
    // The price is recalculated when the account's fill count changes, so after a refill that
    // raises the count, the button shows the price of the next one.
    if (h.UpdateIfChanged(lastFills, account->daily_money_fill)) {
        UIHelper::SetText(priceLabel, Int(data.CalMoneyFillPrice()));
    }
    moneyBar.Update();
}

void BattleUILayer::PopupMoneyFill::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                   ButtonType type) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    BattleUILayer* battle = owner;
    switch (type) {
        case FillGold: {
            const Resource::Account* account = Account();
            // A missing account counts as having no gems, which sends any price above zero to the
            // shortage branch.
            int gems = account != nullptr ? account->cash : 0;
            // Having exactly the price is enough: 30 gems against 30 goes on to the fill, 29 does
            // not. When short, the shortage popup replaces this one, and the return skips the fill
            // and its sound.
            if (gems < Data().CalMoneyFillPrice()) {
                if (battle != nullptr) {
                    battle->CreatePopupCashShort();
                }
                Close(CloseActionType::Fade);
                return;
            }
            if (battle != nullptr) {
                // The callback may arrive after this popup has gone. The weak pointer expires
                // along with alive_, and it is tested before this is used; calling straight
                // through this could reach a destroyed object.
                std::weak_ptr<char> alive = alive_;
                battle->MoneyFill([this, alive] {
                    if (!alive.expired()) {
                        MoneyFillCallback();
                    }
                });
            }
            // The popup stays open after a fill, and Update brings the gem count and the price up
            // to date.
            Doc().PlayEffect(kSoundFill);
            break;
        }
        case Shop:
            if (battle != nullptr) {
                battle->OpenMenuShop(kGemShop);
            }
            // The shop is asked for first and this popup closes afterwards; battle is a local
            // copy, so the order does not depend on the popup's own fields.
            Close(CloseActionType::Fade);
            Doc().PlayEffect(kSoundButton);
            break;
        case Exit:
            Close(CloseActionType::Fade);
            Doc().PlayEffect(kSoundButton);
            if (battle != nullptr) {
                battle->SetPopupChecker(kFlag, false);
            }
            break;
    }
}

// Runs only when the layer calls back and the popup still exists. It reports the stage level last
// seen by Update, not a fresh reading from the account.
void BattleUILayer::PopupMoneyFill::MoneyFillCallback() {
    Doc().EventTracking(kEventMoneyFill, "MONEY_FILL", Int(lastStageLevel));
}
