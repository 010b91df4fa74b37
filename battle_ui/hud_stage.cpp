/*
 * Draws the stage strip and keeps it in step with the game data. Init finds the widgets, builds
 * the row of buttons and connects the listeners; Update then compares live values with the last
 * ones shown and redraws what differs. A scroll starts in MoveTo, which slides the whole row, and
 * finishes in MoveEnd, which recycles the buttons that left one end and lets the next scroll
 * start. Between scrolls the order of the button vector matches the slots from left to right, and
 * the centre member holds the stage in the middle slot, which need not be the one being played.
 */
#include "battle_ui/hud_stage.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/document.h"
#include "battle_ui/screen_access.h"
#include "core/game_data.h"
#include "core/rule_math.h"
#include "engine/actions.h"
#include "engine/layout_animation.h"
#include "play/animation_object.h"
#include "play/battle_scene.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr int kSoundButton = 2;
constexpr int kGaugeFull = 100;
// The goblin hint runs when the counter lands exactly on a positive multiple of this: 500, 1000
// and so on.
constexpr int kGoblinBalloonEvery = 500;
// Stage levels between which hints may run, both ends included: 7 to 30 for auto-move, 7 to 50 for
// the goblin gauge and for a minimise box that was just unticked.
constexpr int kHintMinStage = 7;
constexpr int kAutoMoveHintMaxStage = 30;
constexpr int kHintMaxStage = 50;
// Bounds in seconds for the random wait before a hint: three to four minutes.
constexpr int kHintMinSeconds = 180;
constexpr int kHintMaxSeconds = 240;
constexpr const char* kNormalFrame = "btn_stage.png";
constexpr const char* kBossFrame = "btn_bossstage.png";

// The stage being played, or 0 when there is none; StageLevel is the level the account has
// reached, which can be higher.
int CurrentStageLv() {
    const Share::Stage* stage = Data().getCurrentStage();
    return stage != nullptr ? stage->lv : 0;
}

bool InRange(int v, int low, int high) {
    return v >= low && v <= high;
}

}  // namespace

// Before C++17 a static constexpr array indexed at run time needs this definition outside the
// class, or the link fails.
constexpr int BattleUILayer::MainStage::StageButton::kEffects[3];

// ---- StageButton ----

void BattleUILayer::MainStage::StageButton::Init(BattleUILayer* layer, eng::Button* widget) {
    // The listener below captures this object's address, so a StageButton must not be copied or
    // moved afterwards; MainStage therefore keeps pointers and reorders only those.
    owner = layer;
    button = widget;
    // Without a widget the object still takes its place in the row and still stores a stage
    // number, so the slot indexes and the neighbours' numbers stay right.
    if (button == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    number = h.FindChild<eng::BitmapText>(button, "Txt_Stage_Number");
    glow = h.FindChild<eng::Widget>(button, "Img_Current_Stage_Glow");
    // Widget names count from 1 and the array from 0: effectPos[Current] is "EffectPos_1".
    for (int i = 0; i < 3; ++i) {
        effectPos[i] = h.FindChild<eng::Widget>(button, "EffectPos_" + std::to_string(i + 1));
    }
    button->addTouchEventListener(
        [this](eng::Widget* sender, eng::TouchEventType event) { ButtonCallback(sender, event); });
}

// Stores the number even when no such stage can be played; MoveEnd works out the next button's
// number from it, so it may be 0 or negative near the start of the strip.
void BattleUILayer::MainStage::StageButton::Set(int stageNumber) {
    stage = stageNumber;
    Set();
}

// Redraws the button for the stage it already holds. Update calls this for the whole row when the
// account's level changes, since that can unlock a stage or move the newest mark.
void BattleUILayer::MainStage::StageButton::Set() {
    if (button == nullptr) {
        return;
    }
    GameData& data = Data();
    const Resource::Account* account = data.resourceData.account.get();
    int top = account != nullptr ? account->stage_lv : 0;
    // Playable stages run from 1 to the lower of the reached level and the battle maximum. With 40
    // reached and a maximum of 100, button 40 is enabled and 41 is not; without an account top is
    // 0 and none is.
    if (stage > 0 && stage <= top && stage <= data.getBattleMaxLevel()) {
        record = data.getStageData(stage);
        UIHelper::SetText(number, std::to_string(stage));
        button->setEnabled(true);
        int current = CurrentStageLv();
        CheckCurStage(current);
        // The newest mark shows only while the player is elsewhere. With 40 reached and 38 being
        // played, button 40 gets both effects, as 40 is within the early limit; with 60 reached it
        // would get Newest alone.
        if (stage == top && stage != current) {
            CreateEffect(Newest);
            if (top <= kEarlyStageMax) {
                CreateEffect(NewestEarly);
            } else {
                // The button may have carried the early effect for a lower level, so it has to be
                // taken off explicitly.
                RemoveEffect(NewestEarly);
            }
        } else {
            RemoveEffect(Newest);
            RemoveEffect(NewestEarly);
        }
        // Both textures are set each time because a recycled button can change from a boss stage
        // to a normal one or back.
        const char* frame = record != nullptr && record->is_boss ? kBossFrame : kNormalFrame;
        button->loadTextureNormal(frame);
        button->loadTexturePressed(frame);
    } else {
        record = nullptr;
        button->setEnabled(false);
    }
}

void BattleUILayer::MainStage::StageButton::CheckCurStage(int current) {
    bool isCurrent = stage == current;
    if (glow != nullptr) {
        glow->setVisible(isCurrent);
    }
    if (isCurrent) {
        // An effect that is already running is left alone; CreateEffect would clear it and start
        // it again on every refresh.
        if (effectPos[Current] != nullptr && effectPos[Current]->getChildrenCount() == 0) {
            CreateEffect(Current);
        }
    } else {
        RemoveEffect(Current);
    }
}

void BattleUILayer::MainStage::StageButton::CreateEffect(EffectType type) {
    eng::Widget* holder = effectPos[type];
    if (holder == nullptr) {
        return;
    }
    // Clearing first keeps at most one animation in each holder, however often this is called.
    holder->removeAllChildren();
    holder->addChild(AnimationObject::createWithIndex(kEffects[type]));
}

void BattleUILayer::MainStage::StageButton::RemoveEffect(EffectType type) {
    if (effectPos[type] != nullptr) {
        effectPos[type]->removeAllChildren();
    }
}

void BattleUILayer::MainStage::StageButton::ButtonCallback(eng::Widget* sender,
                                                           eng::TouchEventType event) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    // The strip does not scroll here. Update moves it once getCurrentStage returns a different
    // record.
    if (owner != nullptr && owner->getScene() != nullptr) {
        owner->getScene()->ChangeStage(stage);
    }
    Doc().PlayEffect(kSoundButton);
}

// ---- MainStage ----

BattleUILayer::MainStage::~MainStage() {
    // Frees the StageButton objects that Init allocated; their widgets are not deleted here.
    for (StageButton* b : buttons) {
        delete b;
    }
}

int BattleUILayer::MainStage::StageLevel() const {
    const Resource::Account* account = Data().resourceData.account.get();
    return account != nullptr ? account->stage_lv : 0;
}

// Counts from the template's position, which is the middle slot: slot 7 is at home.x, slot 0 at
// home.x - 420 and slot 14 at home.x + 420.
eng::Vec2 BattleUILayer::MainStage::SlotPosition(int i) const {
    return eng::Vec2(home.x + static_cast<float>(kSlotWidth * i - kSlotWidth * kCentreIndex),
                     home.y);
}

void BattleUILayer::MainStage::Init(UILayer* uiLayer) {
    // Null when the layer is of another type, which is why owner is tested before each use of its
    // scene or popups.
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Main_Stage", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    h.AddChildFindGuide(layerRoot, widget);
    if (auto* summary = h.FindChild<eng::Widget>(widget, "Panel_Stat_Summary")) {
        damageLabel = h.FindChild<eng::BitmapText>(summary, "txt_DPS_number");
        tapLabel = h.FindChild<eng::BitmapText>(summary, "txt_Tap_Dmg_Number");
        h.SetChildText(summary, "txt_DPS", UiText("Hero") + " " + UiText("Damage"));
        h.SetChildText(summary, "txt_Tap_Dmg", UiText("Touch") + " " + UiText("Damage"));
    }
    stageName = h.FindChild<eng::BitmapText>(widget, "Txt_Stage_Name");
    stageLevel = h.FindChild<eng::BitmapText>(widget, "Txt_Stage_Level");
    h.SetChildText(widget, "Txt_Stage", UiText("Stage"));
    auto* fever = h.FindChild<eng::Widget>(widget, "Panel_Fever");
    if (fever != nullptr) {
        goblinGauge = h.FindChild<eng::LoadingBar>(fever, "ProgressBar_Fever");
        goblinUncharged = h.FindChild<eng::Widget>(fever, "Img_Goblin_Uncharged");
        goblinCharged = h.FindChild<eng::Widget>(fever, "Img_Goblin_Charged");
        expiredMark = h.FindChild<eng::Widget>(fever, "Fever_Expired");
        tooltip = h.FindChild<eng::Widget>(fever, "Pnl_ToolTip");
    }
    if (tooltip != nullptr) {
        goblinCountLabel = h.FindChild<eng::BitmapText>(tooltip, "Txt_RemainGoblin_Value");
        h.SetChildText(tooltip, "Txt_RemainGoblin", UiText("GoblinAppearCount"));
        h.SetChildText(tooltip, "Txt_RemainGoblin_2", UiText("GoblinCountInitialize"));
        tooltip->setEnabled(false);
    }
    if (expiredMark != nullptr) {
        expiredMark->setEnabled(false);
    }
    minimizeBox = h.FindChild<eng::CheckBox>(widget, "CheckBox_Minimize_UI");
    autoMoveBox = h.FindChild<eng::CheckBox>(widget, "CheckBox_Auto_Stage_Move");
    h.SetChildText(widget, "Txt_MinimizeUI", UiText("MinimizeUI"));
    h.SetChildText(widget, "Txt_AutoMove", UiText("AutoMove"));
    autoMoveBalloon = h.FindChild<eng::Widget>(widget, "Doumi_AutoMove");
    minimizeBalloon = h.FindChild<eng::Widget>(widget, "Doumi_UIMinimize");
    goblinBalloon = h.FindChild<eng::Widget>(widget, "Doumi_GoblinGauge");
    h.SetChildText(autoMoveBalloon, "Text1", UiText("DoumiAutoMove"));
    h.SetChildText(minimizeBalloon, "Text1", UiText("DoumiUIMinimize"));
    h.SetChildText(goblinBalloon, "Text1", UiText("DoumiGoblinGauge"));
    prevButton = h.FindChild<eng::Button>(widget, "Btn_Stage_Prev");
    nextButton = h.FindChild<eng::Button>(widget, "Btn_Stage_Next");

    strip = h.FindChild<eng::Layout>(widget, "Stage_Btn_Panel");
    if (strip != nullptr) {
        if (auto* templ = h.FindChild<eng::Widget>(strip, "Btn_Stage")) {
            // Taken before the copies are made and lined up, because SlotPosition measures every
            // slot from it.
            home = templ->getPosition();
        }
        h.CopyWidget(strip, kButtonCount, "Btn_Stage");
        h.LineWidget(strip, kButtonCount, "Btn_Stage", 0, kSlotWidth, 0);
        for (int i = 0; i < kButtonCount; ++i) {
            auto* b = new StageButton();
            b->Init(owner, h.FindChild<eng::Button>(strip, "Btn_Stage_" + std::to_string(i)));
            buttons.push_back(b);
        }
        strip->setClippingEnabled(true);
    }
    int current = CurrentStageLv();
    // Starts on the stage being played, or on the highest one reached if there is none. JumpTo
    // sets the centre at once, so the first Update finds that stage already centred and does not
    // scroll.
    JumpTo(current > 0 ? current : StageLevel());
    goblinState = Uncharged;
    for (eng::Widget* balloon : {autoMoveBalloon, minimizeBalloon, goblinBalloon}) {
        if (balloon != nullptr) {
            balloon->setVisible(false);
        }
    }
    if (prevButton != nullptr) {
        prevButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Scroll, 0);
        });
    }
    if (nextButton != nullptr) {
        nextButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Scroll, 1);
        });
    }
    if (minimizeBox != nullptr) {
        minimizeBox->addEventListener([this](eng::Widget* sender, eng::CheckBoxEventType event) {
            CheckBoxCallback(sender, event, Minimize);
        });
    }
    if (autoMoveBox != nullptr) {
        autoMoveBox->addEventListener([this](eng::Widget* sender, eng::CheckBoxEventType event) {
            CheckBoxCallback(sender, event, AutoMove);
        });
    }
    if (fever != nullptr) {
        eng::Widget* tip = tooltip;
        fever->setTouchEnabled(true);
        fever->addTouchEventListener([tip](eng::Widget* sender, eng::TouchEventType event) {
            Helper().TouchEnabledCallback(sender, event, tip);
        });
    }
}

void BattleUILayer::MainStage::OnEnter() {
    // Both first hints use the narrower 7 to 30 window, the minimise hint included.
    if (widget == nullptr || !InRange(StageLevel(), kHintMinStage, kAutoMoveHintMaxStage)) {
        return;
    }
    int autoSeconds = Doc().Random(kHintMinSeconds, kHintMaxSeconds);
    // Hint number 0 matches the counter only until an untick raises it; after that this timer
    // fires without showing anything.
    widget->scheduleOnce([this](float) { RunAutoMoveBalloonAction(0); },
                         static_cast<float>(autoSeconds), "AutoMoveHint0");
    int minSeconds = Doc().Random(kHintMinSeconds, kHintMaxSeconds);
    widget->scheduleOnce([this](float) { RunUIMinBalloonAction(0); },
                         static_cast<float>(minSeconds), "UIMinHint0");
}

// Each step keeps the value it last showed and acts only on a difference. Most of those values
// start at -1, so the first pass fills the labels even when the real value is 0.
void BattleUILayer::MainStage::Update() {
    UIRoot::Update();
    if (widget == nullptr) {
        return;
    }
    GameData& data = Data();
    UIHelper& h = Helper();
    const Resource::Account* account = data.resourceData.account.get();
    if (account == nullptr) {
        return;
    }
    // 1. the party's damage figures
    if (h.UpdateIfChanged(lastDamage, data.statData.totalDps)) {
        UIHelper::SetText(damageLabel, lastDamage.getString());
    }
    if (h.UpdateIfChanged(lastTapDamage, data.statData.tapDamage)) {
        UIHelper::SetText(tapLabel, lastTapDamage.getString());
    }
    // 2. the stage level: the buttons, and the announcements on a real change
    int level = account->stage_lv;
    if (h.UpdateIfChanged(lastStageLevel, level)) {
        for (StageButton* b : buttons) {
            b->Set();
        }
    }
    // The comparison stands first so that the level is recorded even when there is no owner or the
    // account has been reborn; otherwise the same level would count as new later on.
    if (h.UpdateIfChanged(lastAnnouncedLevel, level) && owner != nullptr &&
        account->rebirth_num == 0) {
        // Opens one level past the unlock level: for an unlock level of 100, at 101.
        if (level == data.levelData.world_unlock_lv + 1 && !Doc().GetTutoWorldLocalSave()) {
            owner->CreatePopupTutoWorld();
        }
        if (level == kRaidAnnounceLevel && !Doc().GetTutoWorldbossLocalSave()) {
            owner->CreatePopupTutoWorldboss();
        }
    }
    // 3. the current stage
    const Share::Stage* stage = data.getCurrentStage();
    // Compares record addresses, not levels, so the name and level are also redrawn when another
    // record has the same level.
    if (stage != lastStage) {
        lastStage = stage;
        int current = stage != nullptr ? stage->lv : 0;
        if (stage != nullptr) {
            UIHelper::SetText(stageName, stage->name);
            char text[24];
            std::snprintf(text, sizeof text, "Lv.%d", stage->lv);
            UIHelper::SetText(stageLevel, text);
        }
        for (StageButton* b : buttons) {
            b->CheckCurStage(current);
            // Arriving on the highest stage ends its newest mark. The level itself has not
            // changed, so step 2 does not redraw the button and the effects are removed here.
            if (b->stage == current && current == level) {
                b->RemoveEffect(StageButton::Newest);
                b->RemoveEffect(StageButton::NewestEarly);
            }
        }
        if (current > 0) {
            MoveTo(current);
        }
    }
    // 4. the auto-move switch follows the scene
    BattleScene* scene = owner != nullptr ? owner->getScene() : nullptr;
    if (scene != nullptr && h.UpdateIfChanged(lastAutoMove, scene->autoMove) &&
        autoMoveBox != nullptr) {
        autoMoveBox->setSelected(lastAutoMove);
    }
    // 5. the goblin gauge; without a positive maximum the gauge is full
    int counter = data.updateUserData.goblinGauge;
    if (h.UpdateIfChanged(lastGoblinGauge, counter)) {
        int max = data.statData.goblinTouchMax;
        // The cast keeps the division from being done in integers: 150 of 400 gives 37.5 before
        // TruncInt, where integer division would give 0.
        int percent =
            max > 0 ? rules::TruncInt(static_cast<double>(counter) / max * 100.0) : kGaugeFull;
        if (goblinGauge != nullptr) {
            goblinGauge->setPercent(static_cast<float>(percent));
        }
        bool full = max <= 0 || counter >= max;
        // Acts only when the gauge crosses the full mark, so the popup opened by ChangeGoblinState
        // comes once per filling and not on every change of the counter.
        if (full && goblinState != Charged) {
            ChangeGoblinState(Charged);
        } else if (!full && goblinState == Charged) {
            ChangeGoblinState(Uncharged);
        }
        eng::LayoutAnimator::play(widget, "Goblin_Gauge_Charging");
        // The test for a positive counter is needed because 0 is also a multiple of 500.
        if (InRange(level, kHintMinStage, kHintMaxStage) && counter > 0 &&
            counter % kGoblinBalloonEvery == 0) {
            h.RunBalloonAction(goblinBalloon);
        }
    }
    // 6. the day's goblins
    const Resource::Daily_Quest* quest = data.getRDailyQuestData(kGoblinQuestType);
    int goblins = quest != nullptr ? quest->data : 0;
    if (h.UpdateIfChanged(lastGoblinCount, goblins)) {
        char text[24];
        std::snprintf(text, sizeof text, "%d/%d", goblins, kGoblinsPerDay);
        UIHelper::SetText(goblinCountLabel, text);
        // This step only turns the mark on; setEnabled works it out again when the part is
        // enabled.
        if (goblins >= kGoblinsPerDay && expiredMark != nullptr) {
            expiredMark->setEnabled(true);
        }
    }
}

// Does not compare with the present state: a second call with Charged would open the event popup
// again, so callers check goblinState first.
void BattleUILayer::MainStage::ChangeGoblinState(GoblinState state) {
    goblinState = state;
    if (state == Charged) {
        if (owner != nullptr) {
            owner->CreateEventPopup(0);
        }
        eng::LayoutAnimator::play(widget, "Goblin_Gauge_Charged");
    } else {
        eng::LayoutAnimator::stop(widget, "Goblin_Gauge_Charged");
    }
    if (goblinCharged != nullptr) {
        goblinCharged->setVisible(state == Charged);
    }
    if (goblinUncharged != nullptr) {
        goblinUncharged->setVisible(state == Uncharged);
    }
}

void BattleUILayer::MainStage::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                              ButtonType type, int dir) {
    if (!UIHelper::IsTap(sender, event) || type != Scroll) {
        return;
    }
    // Scrolls the view only, five stages back for 0 and five forward for 1; the stage being played
    // stays the same.
    MoveBy(dir == 0 ? -kScrollStep : kScrollStep);
    Doc().PlayEffect(kSoundButton);
}

void BattleUILayer::MainStage::CheckBoxCallback(eng::Widget* sender, eng::CheckBoxEventType event,
                                                CheckBoxType type) {
    if (sender == nullptr || !sender->isBright() || widget == nullptr) {
        return;
    }
    bool ticked = event == eng::CheckBoxEventType::kSelected;
    int level = StageLevel();
    if (type == AutoMove) {
        if (owner != nullptr && owner->getScene() != nullptr) {
            owner->getScene()->autoMove = ticked;
        }
        if (!ticked && InRange(level, kHintMinStage, kAutoMoveHintMaxStage)) {
            // Numbers the hint so that only the latest one shows. If the box is unticked twice,
            // timer 1 fires, finds the counter at 2 and does nothing, and timer 2 runs the
            // balloon.
            int n = ++autoMoveBalloonCount;
            int seconds = Doc().Random(kHintMinSeconds, kHintMaxSeconds);
            widget->scheduleOnce([this, n](float) { RunAutoMoveBalloonAction(n); },
                                 static_cast<float>(seconds), "AutoMoveHint" + std::to_string(n));
        }
    } else {
        // Kept so that setEnabled can minimise the interface again when the part comes back.
        uiShown = !ticked;
        if (owner != nullptr) {
            owner->SwitchUIMin(!ticked);
        }
        if (!ticked && InRange(level, kHintMinStage, kHintMaxStage)) {
            int n = ++minimizeBalloonCount;
            int seconds = Doc().Random(kHintMinSeconds, kHintMaxSeconds);
            widget->scheduleOnce([this, n](float) { RunUIMinBalloonAction(n); },
                                 static_cast<float>(seconds), "UIMinHint" + std::to_string(n));
        }
    }
    Doc().PlayEffect(kSoundButton);
}

void BattleUILayer::MainStage::RunAutoMoveBalloonAction(int n) {
    if (n == autoMoveBalloonCount) {
        Helper().RunBalloonAction(autoMoveBalloon);
    }
}

void BattleUILayer::MainStage::RunUIMinBalloonAction(int n) {
    if (n == minimizeBalloonCount) {
        Helper().RunBalloonAction(minimizeBalloon);
    }
}

void BattleUILayer::MainStage::setEnabled(bool on) {
    UIRoot::setEnabled(on);
    if (!on) {
        return;
    }
    lastStageLevel = 0;  // the next frame redraws the buttons
    if (tooltip != nullptr) {
        tooltip->setEnabled(false);
    }
    if (expiredMark != nullptr) {
        expiredMark->setEnabled(lastGoblinCount == kGoblinsPerDay);
    }
    if (!uiShown && owner != nullptr) {
        owner->SwitchUIMin(false);
    }
}

// ---- scrolling ----

void BattleUILayer::MainStage::JumpTo(int newCentre) {
    // Changes numbers without moving anything: for a centre of 20 the slots show 13 to 27, with 20
    // in slot 7. The buttons must already stand in their slots, and the range is left for MoveTo
    // to check.
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        buttons[i]->Set(newCentre - kCentreIndex + i);
    }
    centre = newCentre;
}

void BattleUILayer::MainStage::MoveBy(int n) {
    // Counts from the stage in the middle, so repeated presses keep scrolling away from the one
    // being played.
    MoveTo(centre + n);
}

void BattleUILayer::MainStage::MoveTo(int target) {
    // A request made while a scroll is running is dropped, not queued.
    if (target == centre || !ready || widget == nullptr) {
        return;
    }
    int top = StageLevel();
    // The upper limit is applied before the lower one, so a reached level of 0 still gives stage
    // 1.
    if (target > top) {
        target = top;
    }
    if (target < 1) {
        target = 1;
    }
    // Long moves jump to five short of the target and slide the rest: from 10 to 30 the row jumps
    // to 25, then slides five slots in 0.4 s. At five steps the target starts in slot 12 or slot
    // 2, still inside the row.
    if (target - centre > kMaxAnimatedSteps) {
        JumpTo(target - kMaxAnimatedSteps);
    } else if (centre - target > kMaxAnimatedSteps) {
        JumpTo(target + kMaxAnimatedSteps);
    }
    // Negative for a forward move. From 10 to 12 it is -2, so the row slides 120 points to the
    // left in 0.16 s.
    int diff = centre - target;
    // Needed again after the limits: at the last reached stage, 40, the next button asks for 45,
    // which becomes 40, and there is nothing to slide.
    if (diff == 0) {
        return;
    }
    float seconds = static_cast<float>(std::abs(diff)) * kStepSeconds;
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        eng::Button* b = buttons[i]->button;
        if (b == nullptr) {
            continue;
        }
        // Each slide starts from the exact slot, so no leftover action or offset carries over into
        // it.
        b->stopAllActions();
        eng::Vec2 slot = SlotPosition(i);
        b->setPosition(slot);
        b->runAction(eng::MoveTo::create(
            seconds, eng::Vec2(slot.x + static_cast<float>(kSlotWidth * diff), slot.y)));
    }
    // Blocks further scrolls until MoveEnd, which runs after the same time as the slide. Until
    // then centre and the button order still describe the old position.
    ready = false;
    widget->scheduleOnce([this, diff](float) { MoveEnd(diff); }, seconds, "StripMoveEnd");
}

// Turns the finished slide into a new button order, so that index and slot agree again. Only the
// buttons that change ends get a new stage; the others keep theirs.
void BattleUILayer::MainStage::MoveEnd(int diff) {
    if (!buttons.empty()) {
        if (diff < 0) {
            // Forward: each leftmost button shows the stage after the
            // rightmost and goes to the right end.
            for (int k = 0; k < -diff; ++k) {
                // From centre 10 the row shows 3 to 17. With diff -2, buttons 3 and 4 become 18
                // and 19, and the row shows 5 to 19.
                StageButton* left = buttons.front();
                buttons.erase(buttons.begin());
                left->Set(buttons.back()->stage + 1);
                buttons.push_back(left);
            }
        } else {
            for (int k = 0; k < diff; ++k) {
                // The mirror case: from centre 10 with diff 2, buttons 17 and 16 become 2 and 1.
                // Going lower gives numbers below 1, which Set disables.
                StageButton* right = buttons.back();
                buttons.pop_back();
                right->Set(buttons.front()->stage - 1);
                buttons.insert(buttons.begin(), right);
            }
        }
        // Every button ends in its slot, 60 apart, whatever step ran last.
        for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
            if (eng::Button* b = buttons[i]->button) {
                b->stopAllActions();
                b->setPosition(SlotPosition(i));
            }
        }
    }
    // As diff is the old centre minus the target, this gives the target: 10 - (-2) = 12.
    centre -= diff;
    // Comes last, once order, positions and centre agree, because MoveTo relies on all three.
    ready = true;
}
