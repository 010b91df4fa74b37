// The tutorial overlay: its layout, the script, the steps' starts and checks
// and the panels an event shows. The panels' presses are in
// tutorial_panels.cpp.
#include "battle_ui/tutorial.h"

#include <rapidjson/document.h>

#include <string>

#include "app/document.h"
#include "battle_ui/hero_panels.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/screen_access.h"
#include "core/game_data.h"
#include "engine/file_utils.h"
#include "engine/layout_animation.h"
#include "engine/log.h"
#include "play/animation_object.h"
#include "play/battle_scene.h"
#include "ui/ui_helper.h"

namespace {

using screen::Account;
using screen::Data;
using screen::Helper;
using screen::UiText;

// The panels and their indicators, by panel number (three panels share the
// name of one indicator; the first of them wins a lookup by name).
constexpr const char* kPanelNames[BattleUILayer::TutorialRoot::kPanelCount] = {
    "Touchable_Monster",
    "Touchable_TouchLevelUP",
    "Touchable_MoveStage",
    "Touchable_GoldBoxExpand",
    "Touchable_GoldBoxExpandPopup_Expand",
    "Touchable_GoldBoxExpandPopup_Exit",
    "Touchable_BossExplain",
    "Touchable_BossLoseExplain",
    "Touchable_HeroArrange",
    "Touchable_HeroArrange_Confirm",
    "Touchable_TrainLevelUP",
    "Touchable_Menu",
};
// Each name is looked up inside the panel of the same number, so the order must stay that of
// TouchPanel. "Pos_Indicate_ExpandButton" stands at 3, 6 and 7; a script that names it gets the
// indicator of panel 3 when the layout has that one, because the search runs upward from 0.
constexpr const char* kIndicatorNames[BattleUILayer::TutorialRoot::kPanelCount] = {
    "Pos_Indicate_Monster",
    "Pos_Indicate_Touch_LevelUP",
    "Pos_Indicate_MoveStage",
    "Pos_Indicate_ExpandButton",
    "Pos_Indicate_ExpandPopup_Expand",
    "Pos_Indicate_ExpandPopup_Exit",
    "Pos_Indicate_ExpandButton",
    "Pos_Indicate_ExpandButton",
    "Pos_Indicate_HeroArrange",
    "Pos_Indicate_HeroArrange_Confirm",
    "Pos_Indicate_TrainLevelUP",
    "Pos_Indicate_Menu",
};
// The text box of a panel, by panel number; empty: none.
constexpr const char* kPanelTexts[BattleUILayer::TutorialRoot::kPanelCount] = {
    "Tuto_AttackToTouch",
    "Tuto_UpgradeTouchDmg",
    "Tuto_MoveNextStage",
    "Tuto_ExpandArchive",
    "",
    "",
    "",
    "",
    "Tuto_ArrangeHero",
    "",
    "Tuto_UpgradeHero",
    "Tuto_AvailableMenu",
};

constexpr int kTutorialDone = BattleUILayer::kTutorialDone;

// A missing key and a value that is not an integer both read as 0. For a step's type, 0 is no
// known type and makes the script unplayable; for an event it is kind 0. The value must be a JSON
// object, which the callers check first.
int ReadInt(const rapidjson::Value& object, const char* key) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}

// The stage level stored in the account, as opposed to CurrentStageLevel, which reads the stage
// GameData holds as current. The two are separate values, and the step checks choose between them
// on purpose. Without an account it is 0.
int StageLevel() {
    const Resource::Account* account = Account();
    return account != nullptr ? account->stage_lv : 0;
}

int CurrentStageLevel() {
    const Share::Stage* stage = Data().getCurrentStage();
    return stage != nullptr ? stage->lv : 0;
}

int MoneyLevel() {
    const Resource::Account* account = Account();
    return account != nullptr ? account->money_lv : 0;
}

// 0 without an account, which equals none of the local progress values 2 to 6, so no boss-lost
// branch is taken by mistake.
int TutorialProgress() {
    const Resource::Account* account = Account();
    return account != nullptr ? account->tutorial_progress : 0;
}

}  // namespace

// The step owns its events through raw pointers; the header deletes copying because two copies
// would free the same events.
BattleUILayer::TutorialRoot::TutorialDialog::~TutorialDialog() {
    for (EventOrderData* event : Event) {
        delete event;
    }
}

// Steps are pushed into the list as soon as they are allocated, so this also frees those of a
// script that was rejected halfway.
BattleUILayer::TutorialRoot::~TutorialRoot() {
    for (TutorialDialog* step : steps) {
        delete step;
    }
}

// Null when the layer is not a battle layer, so callers test the result before use.
BattleUILayer* BattleUILayer::TutorialRoot::Battle() const {
    return dynamic_cast<BattleUILayer*>(layer);
}

// ---- set-up and script ----

void BattleUILayer::TutorialRoot::Init(UILayer* uiLayer) {
    UIRoot::Init(uiLayer, nullptr, Helper().getUIFileName("UI_Position", true));
    // A failed script is only marked here. The rest of the set-up still runs, and the first Update
    // ends the tutorial, so nothing frees the overlay in the middle of its own Init.
    if (!InitJsonData()) {
        broken = true;
    }
    // Being different from currentStep, -1 makes the first InitPhase treat step 0 as new and run
    // its start.
    shownStep = -1;
    eventCount = shownEvent = currentEvent = target = counted = baseline = -1;
    stepCount = static_cast<int>(steps.size());
    currentStep = 0;
    // Tested after the script, so when both are missing the log names the layout.
    if (widget == nullptr) {
        broken = true;
        brokenReason = "the layout UI_Position is missing";
    }
    UIHelper& h = Helper();
    if (widget != nullptr) {
        for (int i = 0; i < kPanelCount; ++i) {
            panels[i] = h.FindChild<eng::Widget>(widget, kPanelNames[i]);
        }
        for (int i = 0; i < kPanelCount; ++i) {
            indicators[i] = panels[i] != nullptr
                                ? h.FindChild<eng::Widget>(panels[i], kIndicatorNames[i])
                                : nullptr;
        }
        // Panels and indicators start switched off; InitActionPanel switches on those that an
        // event names.
        for (int i = 0; i < kPanelCount; ++i) {
            for (eng::Widget* w : {panels[i], indicators[i]}) {
                if (w != nullptr) {
                    w->setEnabled(false);
                }
            }
        }
        blockPanel = h.FindChild<eng::Widget>(widget, "Untouchable");
        TouchBlockPanel(false);
        for (int i = 0; i < kPanelCount; ++i) {
            if (panels[i] != nullptr && kPanelTexts[i][0] != '\0') {
                h.SetChildText(h.FindChild<eng::Widget>(panels[i], "Textbox"), "Text",
                               UiText(kPanelTexts[i]));
            }
        }
        struct Explain {
            int panel;
            const char* text;
            const char* button;
        };
        // These two panels keep their texts deeper than the others: the explanation under Popup,
        // Explain_Img, Textbox, and the button's caption under Popup, Btn_Confirm. That is why
        // they are filled here and not from kPanelTexts.
        for (const Explain& e : {Explain{BossExplain, "Tuto_LimitTime", "StartBossBattle"},
                                 Explain{BossLoseExplain, "Tuto_TouchUpgradeRetry", "Confirm"}}) {
            if (panels[e.panel] == nullptr) {
                continue;
            }
            eng::Widget* popup = h.FindChild<eng::Widget>(panels[e.panel], "Popup");
            eng::Widget* explain = h.FindChild<eng::Widget>(popup, "Explain_Img");
            h.SetChildText(h.FindChild<eng::Widget>(explain, "Textbox"), "Text", UiText(e.text));
            h.SetChildText(h.FindChild<eng::Widget>(popup, "Btn_Confirm"), "Txt_Confirm",
                           UiText(e.button));
        }
    }
    BattleUILayer* battle = Battle();
    // The menu comes back on with an action event of kind 9, or in EndLocally when the script
    // cannot be played.
    if (battle != nullptr && battle->mainMenu != nullptr) {
        battle->mainMenu->setEnabled(false);
    }
    for (int i = 0; i < kPanelCount; ++i) {
        if (panels[i] != nullptr) {
            // One handler serves the twelve panels, so the number is captured by value; a
            // reference to the loop variable would dangle once Init returns. The overlay is
            // captured as a plain pointer and must outlive these listeners.
            panels[i]->addTouchEventListener(
                [this, i](eng::Widget* sender, eng::TouchEventType event) {
                    ButtonCallback(sender, event, i);
                });
        }
    }
}

bool BattleUILayer::TutorialRoot::InitJsonData() {
    // With the language code "en" this gives "data/data_tutorial_en.json". There is no fallback to
    // another language, and an empty file is reported as missing.
    const std::string file = "data/data_tutorial_" + Document::GetLanguageCode() + ".json";
    const std::string text = eng::FileUtils::Instance().GetStringFromFile(file);
    if (text.empty()) {
        brokenReason = "the script " + file + " is missing";
        return false;
    }
    std::string why;
    if (!ParseScript(text, &why)) {
        brokenReason = "the script " + file + " " + why;
        return false;
    }
    return true;
}

// Steps are appended to the list, not replaced. Parsing goes on after a bad step, and `playable`
// keeps the first fault as the reason: with an unknown type at step 2 and no events at step 5, the
// message names step 2. `why` must not be null.
bool BattleUILayer::TutorialRoot::ParseScript(const std::string& text, std::string* why) {
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        *why = "is not a JSON object";
        return false;
    }
    auto list = doc.FindMember("tutorial");
    if (list == doc.MemberEnd() || !list->value.IsArray()) {
        *why = "has no \"tutorial\" array";
        return false;
    }
    bool playable = true;
    for (const rapidjson::Value& entry : list->value.GetArray()) {
        auto* step = new TutorialDialog();
        // Taken before the push, so the first step gets 0 and the index equals the place in the
        // list.
        step->index = static_cast<int>(steps.size());
        steps.push_back(step);
        // An entry that is not an object gets type 0 and is rejected below, so the later member
        // lookups work on objects.
        step->type = entry.IsObject() ? ReadInt(entry, "type") : 0;
        if (step->type == Final || step->type == Progress) {
            step->TutoProc = ReadInt(entry, "TutoProc");
            continue;
        }
        if (step->type != Wait && step->type != Action) {
            // A step of no known type would hold the screen for good.
            if (playable) {
                playable = false;
                *why = "has a step of no known type (step " + std::to_string(step->index) + ")";
            }
            continue;
        }
        auto events = entry.FindMember("Event");
        if (events != entry.MemberEnd() && events->value.IsArray()) {
            for (const rapidjson::Value& e : events->value.GetArray()) {
                auto* event = new EventOrderData();
                step->Event.push_back(event);
                // An event that is not an object keeps its place with the default values, so the
                // events after it keep their numbers.
                if (!e.IsObject()) {
                    continue;
                }
                event->ETCType = ReadInt(e, "ETCType");
                event->ETCData = ReadInt(e, "ETCData");
                if (step->type == Wait) {
                    continue;
                }
                auto box = e.FindMember("TextBoxAni");
                // Only the JSON literal true switches the animation on; a number such as 1 leaves
                // it off.
                event->TextBoxAni = box != e.MemberEnd() && box->value.IsTrue();
                auto inter = e.FindMember("Inter");
                if (inter == e.MemberEnd() || !inter->value.IsArray()) {
                    continue;
                }
                // InterData, Pos and Ani grow separately, yet InitActionPanel pairs Pos[i] with
                // Ani[i]. An entry that gives a Pos should therefore give its Ani too, or the
                // pairs after it shift by one.
                for (const rapidjson::Value& in : inter->value.GetArray()) {
                    if (!in.IsObject()) {
                        continue;
                    }
                    auto name = in.FindMember("InterData");
                    if (name != in.MemberEnd() && name->value.IsString()) {
                        event->InterData.emplace_back(name->value.GetString());
                    }
                    auto pos = in.FindMember("Pos");
                    if (pos != in.MemberEnd() && pos->value.IsString()) {
                        event->Pos.emplace_back(pos->value.GetString());
                    }
                    auto ani = in.FindMember("Ani");
                    if (ani != in.MemberEnd() && ani->value.IsInt()) {
                        event->Ani.push_back(ani->value.GetInt());
                    }
                }
            }
        }
        // A wait step without events could not end, since UpdateETCW returns at once when there is
        // no current event.
        if (step->Event.empty() && playable) {
            playable = false;
            *why = "has a step without events (step " + std::to_string(step->index) + ")";
        }
    }
    if (playable && steps.empty()) {
        playable = false;
        *why = "has no steps";
    }
    return playable;
}

// ---- frame ----

BattleUILayer::TutorialRoot::TutorialDialog* BattleUILayer::TutorialRoot::CurrentStep() const {
    return currentStep >= 0 && currentStep < static_cast<int>(steps.size()) ? steps[currentStep]
                                                                            : nullptr;
}

// Null is a normal result between events: when the last event of a step completes, currentEvent
// equals the event count until InitActionPanel moves to the next step a frame later.
BattleUILayer::TutorialRoot::EventOrderData* BattleUILayer::TutorialRoot::CurrentEvent() const {
    TutorialDialog* step = CurrentStep();
    if (step == nullptr || currentEvent < 0 ||
        currentEvent >= static_cast<int>(step->Event.size())) {
        return nullptr;
    }
    return step->Event[currentEvent];
}

void BattleUILayer::TutorialRoot::Update() {
    UIRoot::Update();
    // The test comes before any play, so a step past the end is noticed on the frame after the
    // advance. With five steps, the last of them a progress step, currentStep becomes 5 and the
    // reason reads "5 of 5".
    if (!broken && CurrentStep() == nullptr) {
        broken = true;
        brokenReason = "ran past its last step (" + std::to_string(currentStep) + " of " +
                       std::to_string(stepCount) + ")";
    }
    if (broken) {
        EndLocally(brokenReason);  // frees this overlay
        return;
    }
    InitPhase();
    UpdateAction();  // a final step frees this overlay: nothing after
}

// `why` refers to brokenReason, a member of this overlay, so it has to be logged before
// TutorialEnd frees the overlay. The layer's parts are switched on first for the same reason: the
// call that frees comes last.
void BattleUILayer::TutorialRoot::EndLocally(const std::string& why) {
    eng::Log("tutorial: %s; the tutorial ends on this device", why.c_str());
    BattleUILayer* battle = Battle();
    if (battle == nullptr) {
        return;
    }
    if (battle->mainMenu != nullptr) {
        battle->mainMenu->setEnabled(true);
    }
    if (battle->mainCharacter != nullptr) {
        battle->mainCharacter->setEnabled(true);
    }
    battle->TutorialEnd();
}

// Runs a step's start once for each change of currentStep; shownStep remembers which step was last
// started.
void BattleUILayer::TutorialRoot::InitPhase() {
    if (currentStep == shownStep) {
        return;
    }
    shownStep = currentStep;
    TutorialDialog* step = CurrentStep();
    if (step == nullptr) {
        return;
    }
    if (step->type == Wait) {
        InitETCW();
    } else if (step->type == Action) {
        currentEvent = 0;
        // Forces UpdateAction to show event 0. Without the reset, a step that follows one ended
        // during its own event 0 would find both numbers equal and skip the showing.
        shownEvent = -1;
        // Needed although InitActionPanel calls it again: it sets eventCount for the new step, and
        // InitActionPanel compares currentEvent with that count before its own call. A count left
        // at -1 would make it skip the step.
        InitETCA();
    }
}

void BattleUILayer::TutorialRoot::UpdateAction() {
    TutorialDialog* step = CurrentStep();
    BattleUILayer* battle = Battle();
    if (step == nullptr) {
        return;
    }
    switch (step->type) {
        case Wait:
            UpdateETCW();
            break;
        case Action:
            // In one frame an event is either shown or checked. For a step of two counting events,
            // the frames run: show 0, check 0 and advance, show 1, check 1 and advance, then
            // InitActionPanel finds 2 >= 2 and moves the step on.
            if (currentEvent == shownEvent) {
                UpdateETCA();
            } else {
                shownEvent = currentEvent;
                InitActionPanel();
            }
            break;
        case Final:
            if (battle != nullptr) {
                battle->NextTutorial(kTutorialDone);
                battle->TutorialEnd();  // frees this overlay: nothing after
            }
            return;
        case Progress:
            if (battle != nullptr) {
                battle->NextTutorial(kTutorialDone);
            }
            // Moving on in the same call keeps the report to one for each progress step.
            currentStep += 1;
            break;
        default:
            break;
    }
}

// ---- wait steps ----

void BattleUILayer::TutorialRoot::InitETCW() {
    TutorialDialog* step = CurrentStep();
    // A wait step is judged by its event 0 alone; currentEvent stays 0 for as long as it lasts.
    currentEvent = 0;
    eventCount = step != nullptr ? static_cast<int>(step->Event.size()) : 0;
    target = 0;
    counted = -1;
    baseline = 0;
    TouchBlockPanel(false);
    const EventOrderData* event = CurrentEvent();
    if (event == nullptr || event->ETCType < 1 || event->ETCType > 7) {
        return;
    }
    counted = 0;
    // Kind 1 compares money with a price read anew each frame, so it needs neither target nor
    // baseline.
    if (event->ETCType == 1) {
        return;
    }
    target = event->ETCData;
    GameData& gd = Data();
    // Of these start values, UpdateETCW subtracts only the kill counts of kinds 5 and 7. Kinds 2,
    // 4 and 6 compare a level with the script's value directly, and kind 3 compares money with its
    // capacity.
    switch (event->ETCType) {
        case 2:
            baseline = StageLevel();
            break;
        case 3:
            baseline = MoneyLevel();
            break;
        case 4:
        case 6:
            baseline = CurrentStageLevel();
            break;
        case 5:
            baseline = static_cast<int>(gd.getBossKill());
            break;
        case 7:
            baseline = static_cast<int>(gd.getMonsterKill());
            break;
        default:
            break;
    }
}

void BattleUILayer::TutorialRoot::UpdateETCW() {
    const EventOrderData* event = CurrentEvent();
    BattleUILayer* battle = Battle();
    if (event == nullptr || battle == nullptr) {
        return;
    }
    GameData& gd = Data();
    // Kinds 1, 3, 6 and 7 hold back while this is set, even if their condition is met; kinds 2, 4
    // and 5 ignore it.
    const bool popup = battle->GetAllPopupChecker();
    switch (event->ETCType) {
        case 1:
            if (gd.getMoney() >= gd.getClickUpgradePrice(1) && !popup) {
                currentStep += 1;
            }
            break;
        case 2:
            // Strictly greater, unlike kinds 4 and 6: a value of 3 ends this wait at account stage
            // level 4, while theirs ends at current stage level 3.
            if (StageLevel() > event->ETCData) {
                currentStep += 1;
            }
            break;
        case 3:
            if (gd.getMoney() >= gd.getMoneyCapacity(0) && !popup) {
                currentStep += 1;
            }
            break;
        case 4:
            if (CurrentStageLevel() >= event->ETCData) {
                currentStep += 1;
            }
            break;
        case 5:
            // The wait has two ways out, so the script's order matters: a loss goes to the next
            // step, a win jumps over exactly one. From step 8, losing leads to 9 and winning to
            // 10. The loss is tested first and leaves the case, so both advances cannot happen
            // together.
            if (TutorialProgress() == kProgressBossLost) {
                // The boss timer ran out: the boss-lost steps follow.
                currentStep += 1;
                // Replacing the lost value keeps a later wait of this kind from taking the loss
                // branch again for the same defeat.
                gd.SetTotiralProgress(kProgressBossLostSeen);
                if (battle->scene != nullptr) {
                    // The stage goes to one below the account's stage level: 5 there gives 4.
                    battle->scene->ChangeStage(StageLevel() - 1);
                }
                break;
            }
            counted = static_cast<int>(gd.getBossKill()) - baseline;
            if (counted >= event->ETCData) {
                currentStep += 2;  // the boss-lost steps are skipped
            }
            break;
        case 6:
            if (CurrentStageLevel() >= event->ETCData && !popup) {
                currentStep += 1;
            }
            break;
        case 7: {
            // Kills count from the start of the step: with 40 at the start and a value of 10, the
            // count is reached at 50.
            counted = static_cast<int>(gd.getMonsterKill()) - baseline;
            Resource::Mastery* mastery = FirstMasteryOfHero1();
            // The null test must stand before the price lookup, which takes the mastery. Until
            // hero 1 has one, the wait goes on.
            if (counted >= event->ETCData && mastery != nullptr &&
                gd.getMoney() >= gd.getMasteryUpgradePrice(mastery, 1) && !popup) {
                currentStep += 1;
                SelectFirstHeroTab();
            }
            break;
        }
        default:
            break;
    }
}

// ---- action steps ----

void BattleUILayer::TutorialRoot::InitActionPanel() {
    // currentEvent has already moved on, so this clears the pointers of the event just finished.
    // It stands before the end-of-step test so that the last event's pointers go as well.
    DeleteEffectByWidget(currentEvent);
    AllTouchPanel(false);
    if (currentEvent >= eventCount) {
        currentEvent = 0;
        currentStep += 1;
        return;
    }
    // From the second event of a step on, this is the call that sets the counters; for event 0 it
    // repeats the one made by InitPhase.
    InitETCA();
    const EventOrderData* event = CurrentEvent();
    if (event == nullptr) {
        return;
    }
    for (const std::string& name : event->InterData) {
        if (name.empty()) {
            continue;
        }
        // The name may be a panel's or an indicator's; either resolves to a panel number, and that
        // panel is switched on.
        const int index = FindIndexFromWidget(name);
        if (index != -1) {
            OnTouchPanel_Multi(index, true);
        }
    }
    for (size_t i = 0; i < event->Pos.size(); ++i) {
        if (event->Pos[i].empty()) {
            continue;
        }
        eng::Widget* holder = FindWidgetFromName(event->Pos[i]);
        if (holder == nullptr) {
            continue;
        }
        holder->setEnabled(true);
        // An indicator without its effect index gets none.
        if (i < event->Ani.size()) {
            if (AnimationObject* effect = AnimationObject::createWithIndex(event->Ani[i])) {
                holder->addChild(effect);
            }
        }
    }
    // The animation carries the name of the first panel to show but is played on the whole overlay
    // layout.
    if (event->TextBoxAni && !event->InterData.empty() && !event->InterData[0].empty() &&
        widget != nullptr) {
        eng::LayoutAnimator::play(widget, event->InterData[0]);
    }
}

// This runs twice in a row for the first event of a step, so whatever is added here must set
// values or states, not add to them. Target 0 and counted -1 remain for kinds that have no
// counter.
void BattleUILayer::TutorialRoot::InitETCA() {
    TutorialDialog* step = CurrentStep();
    eventCount = step != nullptr ? static_cast<int>(step->Event.size()) : 0;
    target = 0;
    counted = -1;
    baseline = 0;
    const EventOrderData* event = CurrentEvent();
    BattleUILayer* battle = Battle();
    if (event == nullptr) {
        return;
    }
    GameData& gd = Data();
    // Kind 1 leaves the blocker off while monster kills are counted; the other kinds listed here
    // switch it on. A kind not listed leaves it as the previous event or step set it.
    switch (event->ETCType) {
        case 0:
            TouchBlockPanel(true);
            break;
        case 1:
            target = event->ETCData;
            baseline = static_cast<int>(gd.getMonsterKill());
            counted = 0;
            TouchBlockPanel(false);
            break;
        case 2:
            target = event->ETCData;
            baseline = gd.getClickLevel();
            counted = 0;
            TouchBlockPanel(true);
            break;
        case 4:
            // Here the target is a stage level to reach, not a number of stages to gain;
            // UpdateETCA does not use the baseline for this kind.
            target = event->ETCData;
            baseline = CurrentStageLevel();
            counted = 0;
            TouchBlockPanel(true);
            break;
        case 5: {
            const Resource::Mastery* mastery = FirstMasteryOfHero1();
            target = event->ETCData;
            // If the mastery is missing at the start the baseline is 0, so once one appears its
            // whole level counts towards the target.
            baseline = mastery != nullptr ? mastery->lv : 0;
            counted = 0;
            TouchBlockPanel(true);
            break;
        }
        case 7:
            gd.SetTotiralProgress(kProgressBossTimerHeld);
            TouchBlockPanel(true);
            break;
        case 8:
            gd.SetTotiralProgress(kProgressHeroPanel);
            ShowHeroPanel();
            TouchBlockPanel(true);
            break;
        case 9:
            if (battle != nullptr && battle->mainMenu != nullptr) {
                battle->mainMenu->setEnabled(true);
            }
            TouchBlockPanel(true);
            break;
        default:
            break;
    }
}

void BattleUILayer::TutorialRoot::UpdateETCA() {
    const EventOrderData* event = CurrentEvent();
    if (event == nullptr) {
        return;
    }
    GameData& gd = Data();
    // Kinds without a case here, such as 0, 7 and 9, do not advance from this method; they rely on
    // a touch on a shown panel.
    switch (event->ETCType) {
        case 1:
            // With 12 kills at the start and a target of 5, the event completes at 17.
            counted = static_cast<int>(gd.getMonsterKill()) - baseline;
            if (counted >= target) {
                currentEvent += 1;
            }
            break;
        case 2:
            if (gd.getClickLevel() - baseline >= target) {
                currentEvent += 1;
            }
            break;
        case 4:
            // An event whose stage is already reached completes at its first check, one frame
            // after it was shown.
            if (CurrentStageLevel() >= target) {
                currentEvent += 1;
            }
            break;
        case 5: {
            const Resource::Mastery* mastery = FirstMasteryOfHero1();
            if (mastery == nullptr) {
                break;
            }
            // At level 3 with a target of 2, the step ends at level 5.
            counted = mastery->lv - baseline;
            if (counted >= target) {
                // The rest of the step's events are not played.
                currentStep += 1;
            }
            break;
        }
        // The work of kind 8 is done when it starts, so it passes at its first check.
        case 8:
            currentEvent += 1;
            break;
        default:
            break;
    }
}

// ---- panels ----

void BattleUILayer::TutorialRoot::AllTouchPanel(bool on) {
    for (int i = 0; i < kPanelCount; ++i) {
        OnTouchPanel_Multi(i, on);
    }
}

// Numbers out of range and panels the layout lacks are passed over, so AllTouchPanel can run
// through the full count.
void BattleUILayer::TutorialRoot::OnTouchPanel_Multi(int panel, bool on) {
    if (panel >= 0 && panel < kPanelCount && panels[panel] != nullptr) {
        panels[panel]->setEnabled(on);
    }
}

void BattleUILayer::TutorialRoot::TouchBlockPanel(bool on) {
    if (blockPanel != nullptr) {
        blockPanel->setEnabled(on);
    }
}

// Panels are searched before indicators, so a name used by both gives the panel.
eng::Widget* BattleUILayer::TutorialRoot::FindWidgetFromName(const std::string& name) const {
    for (eng::Widget* panel : panels) {
        if (panel != nullptr && panel->getName() == name) {
            return panel;
        }
    }
    for (eng::Widget* indicator : indicators) {
        if (indicator != nullptr && indicator->getName() == name) {
            return indicator;
        }
    }
    return nullptr;
}

int BattleUILayer::TutorialRoot::FindIndexFromWidget(const std::string& name) const {
    eng::Widget* found = FindWidgetFromName(name);
    if (found == nullptr) {
        return -1;
    }
    // Compared by pointer, not by name, so a shared indicator name gives the number of the very
    // widget that the lookup returned.
    for (int i = 0; i < kPanelCount; ++i) {
        if (panels[i] == found) {
            return i;
        }
    }
    for (int i = 0; i < kPanelCount; ++i) {
        if (indicators[i] == found) {
            return i;
        }
    }
    return -1;
}

// `event` is the number now current, and the one before it is cleaned: 0 has none before it, while
// 3 in a step of three events cleans the last, event 2. A larger number is refused.
void BattleUILayer::TutorialRoot::DeleteEffectByWidget(int event) {
    TutorialDialog* step = CurrentStep();
    if (event <= 0 || step == nullptr || event - 1 >= static_cast<int>(step->Event.size())) {
        return;
    }
    for (const std::string& name : step->Event[event - 1]->Pos) {
        const int index = FindIndexFromWidget(name);
        if (index != -1 && indicators[index] != nullptr) {
            // Every child goes, not just the effect, so an indicator should not hold layout
            // children of its own.
            indicators[index]->removeAllChildren();
        }
    }
}
