/*
 * Runs two parts of the battle screen: the gold display with its gauge, and the touch-damage panel
 * with its upgrade button, sliding statistics and helper balloons. Each part's Init finds its
 * widgets and wires its buttons, and Update then runs once per frame, reading the game data and
 * writing a label only when its value differs from the stored one. MoneyBar and UpgradeButton are
 * helpers that the two parts own and call from their own Init and Update. Taps don't change the
 * game data here: they go to the layer in owner, and the result shows up in a later Update.
 */
#include "battle_ui/hud_money_touch.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/document.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "core/rule_math.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/layout_animation.h"
#include "play/animation_object.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr int kSoundButton = 2;
constexpr int kSoundUpgrade = 3;
constexpr int kSoundStatsClose = 12;
constexpr int kSoundStatsOpen = 13;
constexpr int kFillTutorialDone = 100;
// The stats balloons run while the stage level is in this range.
constexpr int kBalloonMinStage = 7;
constexpr int kBalloonMaxStage = 50;
// The wait before each balloon is drawn at random from this range, again for every balloon.
constexpr int kStatBalloonMinSeconds = 200;
constexpr int kStatBalloonMaxSeconds = 240;

}  // namespace

// ---- MoneyBar ----

void BattleUILayer::MoneyBar::Init(eng::BitmapText* goldLabel, eng::LoadingBar* bar) {
    // Takes over two widgets found by the owner; either may be null. The gauge starts at the true
    // percentage, so it doesn't sweep up from zero when the screen opens.
    label = goldLabel;
    gauge = bar;
    GameData& data = Data();
    lastMoney = data.getMoney();
    lastMoneyLv = Account() != nullptr ? Account()->money_lv : 0;
    capacity = data.getMoneyCapacity(0);
    shownPercent = static_cast<float>(lastMoney.getPercent(capacity));
    UIHelper::SetText(label, lastMoney.getString());
    if (gauge != nullptr) {
        gauge->setPercent(shownPercent);
    }
}

// Moves the gauge gradually towards the real percentage, while the number in the label jumps to
// the new amount at once.
void BattleUILayer::MoneyBar::Update() {
    GameData& data = Data();
    int moneyLv = Account() != nullptr ? Account()->money_lv : 0;
    // The capacity is kept between frames and asked for again only when the account's money level
    // changes. A missing account counts as level 0.
    if (Helper().UpdateIfChanged(lastMoneyLv, moneyLv)) {
        capacity = data.getMoneyCapacity(0);
    }
    Number money = data.getMoney();
    float target = static_cast<float>(money.getPercent(capacity));
    float before = shownPercent;
    float step = FrameSeconds() * kGaugeSpeed;
    // The step is clamped at the target from either side, so the gauge stops exactly there and
    // doesn't swing around it. From 40 with a target of 42 and a step of 5, fmin gives 42 and not
    // 45.
    if (target > shownPercent) {
        shownPercent = std::fmin(shownPercent + step, target);
    } else if (target < shownPercent) {
        shownPercent = std::fmax(shownPercent - step, target);
    }
    if (shownPercent != before && gauge != nullptr) {
        // The bar shows whole percents, while shownPercent keeps the fraction so that small steps
        // add up. Steps of 0.4 from 40 give 40.4, 40.8 and 41.2, drawn as 40, 40 and 41.
        gauge->setPercent(static_cast<float>(rules::TruncInt(shownPercent)));
    }
    if (Helper().UpdateIfChanged(lastMoney, money)) {
        UIHelper::SetText(label, money.getString());
    }
}

// ---- UpgradeButton ----

void BattleUILayer::UpgradeButton::Init(eng::Button* widget, GoodsType kind) {
    // Resets the state before the null test, so a button missing from the layout leaves a
    // harmlessly idle object whose Update returns early. The price of -1 differs from any real
    // one, so the first price is written.
    button = widget;
    goods = kind;
    enabled = true;
    price = Number(-1);
    lastValue.clear();
    if (button == nullptr) {
        return;
    }
    valueLabel = dynamic_cast<eng::BitmapText*>(button->getChildByName("Txt_Upgrade_Value"));
    priceLabel = Helper().FindChild<eng::BitmapText>(button, "Txt_Upgrade_Price");
}

// The per-frame check of brightness; it writes no text. A button switched off by SetUpgradeEnable
// is left alone, or it would light up again as soon as there was money.
void BattleUILayer::UpgradeButton::Update() {
    if (!enabled || button == nullptr) {
        return;
    }
    // Only gold is compared with the purse, and an exact match is enough: at price 500, 500 gold
    // lights the button and 499 does not. Other kinds of goods stay bright here.
    bool affordable = goods != Gold || Data().getMoney() >= price;
    if (button->isBright() != affordable) {
        button->setBright(affordable);
    }
}

// UpdateIfChanged stores the new price before the label is written, so the text is made from the
// stored one. Update without arguments compares the purse with that same field.
void BattleUILayer::UpgradeButton::Update(Number newPrice) {
    if (Helper().UpdateIfChanged(price, newPrice)) {
        UIHelper::SetText(priceLabel, price.getString());
    }
}

// The value and the price are compared separately, so a change in one doesn't rewrite the other.
// The plus sign belongs to the label alone; lastValue holds the bare text, as the next comparison
// needs it.
void BattleUILayer::UpgradeButton::Update(const std::string& value, Number newPrice) {
    if (Helper().UpdateIfChanged(lastValue, value) && valueLabel != nullptr) {
        UIHelper::SetText(valueLabel, "+" + value);
    }
    Update(newPrice);
}

// Switching off dims the button, empties the value and puts a notice in the place of the price.
// Switching on only sets it bright; the texts return with the next call that passes a value and a
// price.
void BattleUILayer::UpgradeButton::SetUpgradeEnable(bool on) {
    enabled = on;
    if (button != nullptr) {
        button->setBright(on);
    }
    if (!on) {
        UIHelper::SetText(valueLabel, "");
        UIHelper::SetText(priceLabel, Doc().getDataDialogString("Not_Enable"));
        // Switched on again, the button writes its value and price afresh.
        lastValue.clear();
        price = Number(-1);
    }
}

void BattleUILayer::UpgradeButton::addTouchEvent(TouchHandler handler) {
    if (button != nullptr) {
        button->addTouchEventListener(std::move(handler));
    }
}

// ---- MainMoney ----

void BattleUILayer::MainMoney::Init(UILayer* uiLayer) {
    // The gold part has no parent, and its owner is null when the layer is of another type;
    // ButtonCallback then ignores taps.
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Main_Gold", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    h.AddChildFindGuide(layerRoot, widget);
    capacityLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Gold_Capa_Max");
    auto* upgrade = h.FindChild<eng::Button>(widget, "Btn_Capa_Upgrade");
    h.SetChildText(upgrade, "Txt_Capa_Upgrade", Doc().getDataUiString("Expand"));
    fillButton = h.FindChild<eng::Button>(widget, "Btn_Gold_Gain");
    h.SetChildText(fillButton, "Txt_Gold_Gain", Doc().getDataUiString("Fill"));
    maxAlarm = h.FindChild<eng::Widget>(widget, "MaxAlarm");
    h.SetChildText(maxAlarm, "Txt_ExpandYudo", Doc().getDataUiString("ExpandArchive"));
    // The alarm starts hidden, and Update decides about it when the amount of money changes.
    if (maxAlarm != nullptr) {
        maxAlarm->setEnabled(false);
    }
    moneyBar.Init(h.FindChild<eng::BitmapText>(widget, "Txt_Gold"),
                  h.FindChild<eng::LoadingBar>(widget, "ProgressBar_Gold_Gauge"));
    // Filling stays dim until the tutorial has reached its end; Update lights the button then.
    if (fillButton != nullptr) {
        fillButton->setBright(false);
    }
    if (upgrade != nullptr) {
        upgrade->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Upgrade);
        });
    }
    if (fillButton != nullptr) {
        fillButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Fill);
        });
    }
}

// Keeps the capacity label, the gold animation, the alarm and the fill button up to date, then
// lets the bar do its own step. This part and MoneyBar each keep a last amount of their own, so
// neither uses up the other's change.
void BattleUILayer::MainMoney::Update() {
    UIRoot::Update();
    if (widget == nullptr) {
        return;
    }
    GameData& data = Data();
    UIHelper& h = Helper();
    Number capacity = data.getMoneyCapacity(0);
    if (h.UpdateIfChanged(lastCapacity, capacity)) {
        UIHelper::SetText(capacityLabel, capacity.getString());
    }
    Number money = data.getMoney();
    // Spending counts as a change too, so the animation plays in both directions. The alarm is
    // judged at the same moment: with a capacity of 1000, an amount of 1000 shows it and 999 hides
    // it.
    if (h.UpdateIfChanged(lastMoney, money)) {
        eng::LayoutAnimator::play(widget, "Gold_Get_Ani");
        if (maxAlarm != nullptr) {
            bool full = money >= capacity;
            maxAlarm->setEnabled(full);
            if (full) {
                eng::LayoutAnimator::play(widget, "MaxAlarm");
            }
        }
    }
    int tutorial = Account() != nullptr ? Account()->tutorial_progress : 0;
    // The button lights up in the frame where the progress changes to exactly 100. UpdateIfChanged
    // comes first in the condition so that the other progress values are stored as well.
    if (h.UpdateIfChanged(lastTutorial, tutorial) && tutorial == kFillTutorialDone &&
        fillButton != nullptr) {
        fillButton->setBright(true);
    }
    moneyBar.Update();
}

void BattleUILayer::MainMoney::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                              ButtonType type) {
    if (!UIHelper::IsTap(sender, event) || owner == nullptr) {
        return;
    }
    owner->CreatePopup(type == Upgrade ? PopupType::Money : PopupType::MoneyFill);
    Doc().PlayEffect(kSoundButton);
}

// The alarm is put back to hidden after the base call has switched the part on; the next change of
// money decides whether it shows.
void BattleUILayer::MainMoney::setEnabled(bool on) {
    UIRoot::setEnabled(on);
    if (on && maxAlarm != nullptr) {
        maxAlarm->setEnabled(false);
    }
}

// ---- MainTouch::StatTextList ----

eng::Widget* BattleUILayer::MainTouch::StatTextList::getWidget() {
    // Loads a fresh row layout. MainTouch::Init calls this once and clones the result for its
    // rows, which spares a load per row.
    return UIRoot::getWidget(Helper().getUIFileName("Stat_Text", true));
}

void BattleUILayer::MainTouch::StatTextList::Init(UILayer* uiLayer, UIRoot* owner, eng::Widget* row,
                                                  const std::string& text) {
    // A caller without a row may pass null, and the row is then loaded here. The title is written
    // once and stays; only the value changes later, through Update.
    if (row == nullptr) {
        row = getWidget();
    }
    UIListRoot::Init(uiLayer, owner, row);
    if (widget == nullptr) {
        return;
    }
    title = Helper().FindChild<eng::BitmapText>(widget, "Text_Exp");
    value = Helper().FindChild<eng::BitmapText>(widget, "Text_Data");
    UIHelper::SetText(title, text);
}

void BattleUILayer::MainTouch::StatTextList::Update(const std::string& text) {
    // The written flag makes sure the first text goes out even when it is empty and so equals the
    // initial lastValue; without it the label would keep the text of the layout.
    if (!written || lastValue != text) {
        written = true;
        lastValue = text;
        UIHelper::SetText(value, text);
    }
}

// ---- MainTouch ----

namespace {

// The sub-list (1 to 6) of each stats row.
int SubListOfRow(int row) {
    // The limits follow the order of StatValues: rows 0 to 13 go to list 1, 14 to 19 to list 2,
    // then 20 and 21, 22 and 23, 24 and 25 by pairs, and the rest to list 6. A row inserted in the
    // middle shifts the limits after it. The result counts from 1, so callers subtract 1 to index
    // an array.
    if (row <= 13) {
        return 1;
    }
    if (row <= 19) {
        return 2;
    }
    if (row <= 21) {
        return 3;
    }
    if (row <= 23) {
        return 4;
    }
    if (row <= 25) {
        return 5;
    }
    return 6;
}

}  // namespace

// Finds the widgets, builds the stat rows and wires the buttons. The pieces are independent: a
// layout without the stats panel, the list or the notice leaves those pointers null, and the code
// using them tests for that.
void BattleUILayer::MainTouch::Init(UILayer* uiLayer) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Main_Touch", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    Document& doc = Doc();
    h.AddChildFindGuide(layerRoot, widget);
    levelLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Touch_Damage_Level");
    damageLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Touch_Damage_Value");
    auto* artifact = h.FindChild<eng::Button>(widget, "Btn_Artifact");
    auto* rebirth = h.FindChild<eng::Button>(widget, "Btn_Rebirth");
    h.SetChildText(artifact, "Txt_Artifact", doc.getDataUiString("Artifact"));
    h.SetChildText(rebirth, "Txt_Artefact", doc.getDataUiString("Rebirth"));
    h.SetChildText(widget, "Txt_TouchAttack", doc.getDataUiString("TouchAttack"));
    h.SetChildText(widget, "Txt_Touch_Damage", doc.getDataUiString("TouchDamage"));
    statsBox = h.FindChild<eng::CheckBox>(widget, "CheckBox_Stats");
    h.SetChildText(widget, "Txt_Stats", doc.getDataUiString("Stats"));
    touchBalloon = h.FindChild<eng::Widget>(widget, "Doumi_TouchInfo");
    statsBalloon = h.FindChild<eng::Widget>(widget, "Doumi_Stats");
    h.SetChildText(touchBalloon, "Text1", doc.getDataUiString("DoumiTouchInfo"));
    h.SetChildText(statsBalloon, "Text1", doc.getDataUiString("DoumiStats"));
    if (auto* area = h.FindChild<eng::Widget>(widget, "Panel_Stats_Area")) {
        statsPanel = h.FindChild<eng::Widget>(area, "Panel_Stats");
    }
    if (statsPanel != nullptr) {
        h.SetChildText(statsPanel, "Txt_UserStats", doc.getDataUiString("UserStats"));
        statsList = h.FindChild<eng::ListView>(statsPanel, "ListView");
        slider = h.FindChild<eng::Slider>(statsPanel, "Slider");
        // The closed position is taken here, before any slide has run; StatSlide returns the panel
        // to it and uses its x for the open position as well.
        statsHome = statsPanel->getPosition();
    }
    if (statsList != nullptr) {
        h.SetChildText(statsList, "Statistic", doc.getDataUiString("BestScore"));
        // The listener below hands the helper just the list and the event, so the slider travels
        // with the list as its user object.
        statsList->setUserObject(slider);
        statsList->addEventListener([](eng::Widget* sender, eng::ScrollEventType event) {
            Helper().ScrollViewSliderChangeCallback(sender, event);
        });
        eng::ListView* subLists[kSubLists] = {};
        for (int i = 0; i < kSubLists; ++i) {
            subLists[i] =
                h.FindChild<eng::ListView>(statsList, "ListView_" + std::to_string(i + 1));
        }
        eng::Widget* templateRow = StatTextList::getWidget();
        int counts[kSubLists] = {};
        // Row number, dialog text and value share one index: row 14 takes "StatExp" text 14 and
        // the fifteenth entry of StatValues, the touch damage. The row object is stored even when
        // no sub-list takes its widget, so the later rows keep their numbers.
        for (int row = 0; row < kStatRows; ++row) {
            eng::Widget* copy = templateRow != nullptr ? templateRow->clone() : nullptr;
            auto* stat = new StatTextList();
            stat->Init(uiLayer, this, copy, doc.getDataDialogString("StatExp", row));
            statRows.push_back(stat);
            eng::ListView* sub = subLists[SubListOfRow(row) - 1];
            if (sub != nullptr && copy != nullptr) {
                sub->pushBackItem(copy);
                ++counts[SubListOfRow(row) - 1];
            }
        }
        if (templateRow != nullptr) {
            const eng::Size& rowSize = templateRow->getContentSize();
            for (int i = 0; i < kSubLists; ++i) {
                if (subLists[i] == nullptr) {
                    continue;
                }
                // The sub-lists are sized by hand to hold all their rows, which leaves the
                // scrolling to the outer list. Six rows of height 30 with a margin of 2 make 192.
                // The count covers only rows that were really added.
                float height =
                    static_cast<float>(counts[i]) * (rowSize.height + subLists[i]->getItemMargin());
                subLists[i]->setContentSize(
                    eng::Size(rowSize.width, static_cast<float>(rules::TruncInt(height))));
            }
            // The outer list is laid out again after its inner lists have their final sizes; done
            // earlier, it would place them by the old ones.
            statsList->refreshView();
        }
    }
    auto* upgrade = h.FindChild<eng::Button>(widget, "Btn_Touch_Damage_Upgrade");
    upgradeButton.Init(upgrade, UpgradeButton::Gold);
    // The effect's place is searched under the upgrade button, so without the button there is
    // none, and a tap then plays no effect.
    effectPos = upgrade != nullptr ? h.FindChild<eng::Widget>(upgrade, "EffectPos") : nullptr;
    if (touchBalloon != nullptr) {
        touchBalloon->setVisible(false);
    }
    if (statsBalloon != nullptr) {
        statsBalloon->setVisible(false);
    }
    notice = h.FindChild<eng::Widget>(widget, "Pnl_BonusSectionNotice");
    if (notice != nullptr) {
        noticeText1 = h.FindChild<eng::BitmapText>(notice, "Txt_Exp1");
        noticeText2 = h.FindChild<eng::BitmapText>(notice, "Txt_Exp2");
        notice->setEnabled(false);
    }
    if (statsBox != nullptr) {
        statsBox->addEventListener([this](eng::Widget* sender, eng::CheckBoxEventType event) {
            CheckBoxCallback(sender, event);
        });
    }
    // One helper wires all four buttons and skips a missing one. The type is copied into each
    // listener, so it outlives this call.
    auto bind = [this](eng::Widget* button, ButtonType type) {
        if (button != nullptr) {
            button->addTouchEventListener(
                [this, type](eng::Widget* sender, eng::TouchEventType event) {
                    ButtonCallback(sender, event, type);
                });
        }
    };
    bind(h.FindChild<eng::Button>(widget, "Btn_Touch_Damage_Info"), Info);
    bind(upgrade, Upgrade);
    bind(rebirth, Rebirth);
    bind(artifact, Artifact);
}

// Starts the chain of balloons with number 0. The timer hangs on the widget, so without one there
// is nothing to start.
void BattleUILayer::MainTouch::OnEnter() {
    if (widget == nullptr) {
        return;
    }
    int seconds = Doc().Random(kStatBalloonMinSeconds, kStatBalloonMaxSeconds);
    widget->scheduleOnce([this](float) { RunStatBalloonAction(0); }, static_cast<float>(seconds),
                         "StatBalloon");
}

// Shows one balloon and books the next, which makes the chain feed itself. Both limits of the
// stage range are included: levels 7 and 50 still show a balloon, 6 and 51 end the chain.
void BattleUILayer::MainTouch::RunStatBalloonAction(int n) {
    const Resource::Account* account = Account();
    if (widget == nullptr || account == nullptr || account->stage_lv < kBalloonMinStage ||
        account->stage_lv > kBalloonMaxStage) {
        return;  // the chain ends for the life of the part
    }
    // Even numbers show the stats balloon and odd ones the touch balloon, so the two take turns,
    // beginning with the stats one.
    Helper().RunBalloonAction(n % 2 == 1 ? touchBalloon : statsBalloon);
    int seconds = Doc().Random(kStatBalloonMinSeconds, kStatBalloonMaxSeconds);
    widget->scheduleOnce([this, n](float) { RunStatBalloonAction(n + 1); },
                         static_cast<float>(seconds), "StatBalloon");
}

// The level is read once at the top and used for the label, the button and the notice, so all
// three agree within a frame.
void BattleUILayer::MainTouch::Update() {
    UIRoot::Update();
    if (widget == nullptr) {
        return;
    }
    GameData& data = Data();
    UIHelper& h = Helper();
    int level = data.getClickLevel();
    if (h.UpdateIfChanged(lastLevel, level)) {
        UIHelper::SetText(levelLabel, Printf("Lv.%d", level));
        // The button gets what one more level would give and cost, and passes both on to its own
        // comparisons.
        upgradeButton.Update(data.getClickDamageNext(1).getString(), data.getClickUpgradePrice(1));
    }
    if (h.UpdateIfChanged(lastDamage, data.statData.tapDamage)) {
        UIHelper::SetText(damageLabel, lastDamage.getString());
    }
    // The stat texts are built only while the panel is open, which saves formatting the whole set
    // each frame behind a closed panel.
    if (statsOpen) {
        UpdateStat();
    }
    // Counts down the bonus notice that an upgrade tap starts. The frame that reaches zero hides
    // it, and the time is set to exactly 0 so that this branch rests until the next tap.
    if (noticeTime > 0.0f) {
        noticeTime -= FrameSeconds();
        if (noticeTime <= 0.0f) {
            noticeTime = 0.0f;
            if (notice != nullptr) {
                notice->setEnabled(false);
            }
        } else if (notice != nullptr) {
            notice->setEnabled(true);
            int nextLevel = 0;
            int multi = 0;
            data.CalClickDamageNextMul(level, nextLevel, multi);
            Document& doc = Doc();
            UIHelper::SetText(noticeText1,
                              FormatChecked("NextBonusLevelRemain1",
                                            doc.getDataUiString("NextBonusLevelRemain1"), {multi}));
            // The second line takes the levels still to go and the level aimed at. At level 18
            // with the next bonus at 25, the numbers are 7 and 25; they are worked out each frame,
            // so upgrades made while the notice is up show at once.
            UIHelper::SetText(
                noticeText2,
                FormatChecked("NextBonusLevelRemain2", doc.getDataUiString("NextBonusLevelRemain2"),
                              {nextLevel - level, nextLevel}));
        }
    }
    // The purse can change without a new level, so the brightness is checked every frame, after
    // any new price has been stored above.
    upgradeButton.Update();
}

void BattleUILayer::MainTouch::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                              ButtonType type) {
    if (!UIHelper::IsTap(sender, event) || owner == nullptr) {
        return;
    }
    switch (type) {
        case Info:
            owner->CreatePopup(PopupType::Touch);
            Doc().PlayEffect(kSoundButton);
            break;
        case Upgrade:
            // Each upgrade tap sets the full time again, so the notice stays up through a run of
            // quick taps and goes once they stop.
            noticeTime = kNoticeSeconds;
            owner->UpgradeClickLV(0);
            if (effectPos != nullptr) {
                effectPos->addChild(AnimationObject::createWithIndex(kUpgradeEffect));
            }
            Doc().PlayEffect(kSoundUpgrade);
            break;
        case Rebirth:
            owner->CreatePopupRebirth();
            Doc().PlayEffect(kSoundButton);
            break;
        case Artifact:
            owner->CreatePopupActifact();
            Doc().PlayEffect(kSoundButton);
            break;
    }
}

// A dim box is ignored. Otherwise the box's new state says directly whether the panel should be
// open, so there is no toggle that could get out of step.
void BattleUILayer::MainTouch::CheckBoxCallback(eng::Widget* sender, eng::CheckBoxEventType event) {
    if (sender == nullptr || !sender->isBright()) {
        return;
    }
    StatSlide(event == eng::CheckBoxEventType::kSelected);
}

// Asking for the present state does nothing, so neither the slide nor its sound repeats. The flag
// is set before the panel test, as Update goes by it to refresh the stats.
void BattleUILayer::MainTouch::StatSlide(bool open) {
    if (open == statsOpen) {
        return;
    }
    statsOpen = open;
    if (statsPanel == nullptr) {
        return;
    }
    // A slide still under way is dropped together with its closing step; otherwise an opening
    // slide would go on pulling against the one that shuts the panel.
    statsPanel->stopAllActions();
    if (open) {
        eng::ListView* list = statsList;
        // The scroll check runs as the second step of the sequence, when the panel has arrived. It
        // captures the list pointer alone and not the whole part.
        statsPanel->runAction(eng::Sequence::create(
            {eng::MoveTo::create(kSlideSeconds, eng::Vec2(statsHome.x, kStatsOpenY)),
             eng::CallFunction::create([list] { Helper().ScrollViewEnableCheck(list); })}));
        Doc().PlayEffect(kSoundStatsOpen);
    } else {
        statsPanel->runAction(eng::MoveTo::create(kSlideSeconds, statsHome));
        Doc().PlayEffect(kSoundStatsClose);
    }
}

// Builds the texts in row order, and the order is the contract: entry k belongs to stat row k, its
// "StatExp" title and the sub-list SubListOfRow picks for it. A new entry needs a matching change
// in those places.
std::vector<std::string> BattleUILayer::MainTouch::StatValues() {
    GameData& d = Data();
    const StatData& s = d.statData;
    UIHelper& h = Helper();
    const Resource::Account* a = Account();
    auto pc = [](int v) { return Printf("%d%%", v); };
    auto pf = [](float v) { return Printf("%.1f%%", v); };
    return {
        s.totalDps.getString(),
        pc(s.allDpsPercent),
        pc(d.statueDpsPercent),
        pc(d.wbAchieveDpsPercent),
        pc(rules::TruncInt((static_cast<double>(s.weakMulti) - 1.0) * 100.0)),
        pc(s.atkType0DpsPercent),
        pc(d.statueAtkType0Percent),
        pc(s.atkType1DpsPercent),
        pc(d.statueAtkType1Percent),
        pc(d.statueClass0Percent),
        pc(d.statueClass3Percent),
        pc(d.statueClass1Percent),
        pc(d.statueClass2Percent),
        pc(d.statueType1Percent),
        s.tapDamage.getString(),
        pc(s.allTapPercent),
        pc(d.statueTapPercent),
        pf(s.dpsToTapPercent),
        pf(s.criticalChance),
        h.CStringB1(s.criticalMulti),
        pc(s.awayDpsPercent),
        pc(s.awayGoldPercent),
        pc(s.goldPercent),
        pf(s.luckyCoinChance),
        pf(s.allStageMonsterChance),
        pc(s.bossGoldPercent),
        Printf("%d", a != nullptr ? a->rebirth_num : 0),
        Printf("%d", a != nullptr ? a->max_stage_lv : 0),
        a != nullptr ? a->max_dps.getString() : Number(0).getString(),
        a != nullptr ? a->max_money.getString() : Number(0).getString(),
    };
}

// Rows and values are paired by index up to the shorter of the two. Each row compares its text
// with the last one, so unchanged labels are not written again.
void BattleUILayer::MainTouch::UpdateStat() {
    std::vector<std::string> values = StatValues();
    for (size_t i = 0; i < statRows.size() && i < values.size(); ++i) {
        statRows[i]->Update(values[i]);
    }
}

// Switching the part either way ends the notice: the time is set to 0 and the panel is hidden
// after the base call, so a leftover countdown cannot bring it back.
void BattleUILayer::MainTouch::setEnabled(bool on) {
    UIRoot::setEnabled(on);
    noticeTime = 0.0f;
    if (notice != nullptr) {
        notice->setEnabled(false);
    }
}

// The rows are cleared while the part's widget tree still stands, and the list is emptied so that
// no pointer to them remains; the base teardown comes last.
void BattleUILayer::MainTouch::Clear() {
    for (StatTextList* row : statRows) {
        row->Clear();
    }
    statRows.clear();
    UIRoot::Clear();
}
