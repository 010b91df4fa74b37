// The world stage's HUD parts: the clock, gold, combo, goals and stats
// (WorldUI), the monster gauge (WorldMonster) and the hero skill buttons
// (WorldSkill).
#include <cmath>
#include <string>

#include "app/document.h"
#include "core/game_data.h"
#include "engine/layout_animation.h"
#include "play/animation_object.h"
#include "play/world_scene.h"
#include "play/world_ui_layer.h"
#include "ui/ui_helper.h"

namespace {

UIHelper& Helper() {
    return *UIHelper::getInstance();
}

// Looks up a UI text by its key through the Document singleton.
std::string UiText(const std::string& key) {
    return Document::getInstance()->getDataUiString(key);
}

const eng::Color3B kClockWarningColor(255, 60, 60);
// The skill bar sits at the bottom of the screen, centred.
const eng::Vec2 kSkillBarPosition(360.0f, 0.0f);

}  // namespace

// ---- WorldUI ----

void WorldUILayer::WorldUI::Init(WorldUILayer* layer, WorldScene* worldScene) {
    // Both pointers are stored before the layout check, so they are set even when Init returns
    // early without a widget.
    worldLayer = layer;
    scene = worldScene;
    UIRoot::Init(layer, nullptr, Helper().getUIFileName("Campaign", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    touchBlock = h.FindChild<eng::Widget>(widget, "TouchBlock");
    stopButton = h.FindChild<eng::Button>(widget, "Btn_Stop");
    if (stopButton != nullptr) {
        stopButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, ButtonPause);
        });
    }
    comboValue = h.FindChild<eng::BitmapText>(widget, "Txt_Combo_Value");
    UIHelper::SetText(comboValue, "0");
    coinPanel = h.FindChild<eng::Widget>(widget, "Pnl_Coin");
    goldValue = h.FindChild<eng::BitmapText>(coinPanel, "Txt_Gold_Value");
    timePanel = h.FindChild<eng::Widget>(widget, "Pnl_Time");
    minute = h.FindChild<eng::BitmapText>(timePanel, "Txt_Minute");
    second = h.FindChild<eng::BitmapText>(timePanel, "Txt_Second");
    milliSecond = h.FindChild<eng::BitmapText>(timePanel, "Txt_MilliSecond");
    // Goals count from 0 but the panel names count from 1: i = 0 binds "Pnl_Stage_Goal_List_1", i
    // = 2 binds "_3".
    for (int i = 0; i < WorldScene::kGoalCount; ++i) {
        goalPanels[i] =
            h.FindChild<eng::Widget>(widget, "Pnl_Stage_Goal_List_" + std::to_string(i + 1));
        goalTexts[i] = h.FindChild<eng::BitmapText>(goalPanels[i], "Txt_Goal_Content");
        // Without a scene each goal counts as missing, so the panels are disabled instead of
        // filled.
        const Share::WorldStageClear* goal = scene != nullptr ? scene->goals[i] : nullptr;
        if (goal == nullptr) {
            // A stage with fewer goals: the missing ones count as unmet.
            if (goalPanels[i] != nullptr) {
                goalPanels[i]->setEnabled(false);
            }
        } else {
            UIHelper::SetText(goalTexts[i],
                              GameData::getInstance()->getWorldStageClearExpString(goal));
        }
    }
    statsPanel = h.FindChild<eng::Widget>(widget, "Pnl_Stats");
    touchDamageValue = h.FindChild<eng::BitmapText>(statsPanel, "Txt_TouchDamage_Value");
    heroDamageValue = h.FindChild<eng::BitmapText>(statsPanel, "Txt_HeroDamage_Value");
    h.SetChildText(statsPanel, "Txt_TouchDamage", UiText("TouchDamage"));
    h.SetChildText(statsPanel, "Txt_HeroDamage", UiText("HeroDamage"));
    // Touches stay blocked through the start effect. EndReadyGoAction lifts the block, and the
    // layer lifts it again on the first frame of the boss fight.
    SetTouchBlock(true);
}

void WorldUILayer::WorldUI::SetTouchBlock(bool on) {
    if (touchBlock != nullptr) {
        touchBlock->setEnabled(on);
    }
}

void WorldUILayer::WorldUI::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                           int button) {
    if (!UIHelper::IsTap(sender, event) || worldLayer == nullptr) {
        return;
    }
    if (button == ButtonPause) {
        worldLayer->Pause();
    }
}

// Runs as the end handler of the start effect made in Update. The state moves on from StateReady
// alone, so a scene already in another state keeps it; the touch block goes in either case.
void WorldUILayer::WorldUI::EndReadyGoAction() {
    if (scene != nullptr && scene->state == WorldScene::StateReady) {
        scene->state = WorldScene::StatePlay;
    }
    SetTouchBlock(false);
}

// Splits t into three fields and writes just the labels whose number changed. For t = 65.25:
// minutes = 1, seconds = 65 % 60 = 5, hundredths = 6525 % 100 = 25. A t of -0.3 gives 0, 0 and 0.
void WorldUILayer::WorldUI::ShowTime(float t) {
    // The clock never shows time below 0.
    const float left = t > 0.0f ? t : 0.0f;
    const int minutes = static_cast<int>(left / 60.0f);
    const int seconds = static_cast<int>(left) % 60;
    const int hundredths = static_cast<int>(left * 100.0f) % 100;
    if (Helper().UpdateIfChanged(lastMinute, minutes)) {
        UIHelper::SetText(minute, std::to_string(minutes));
    }
    if (Helper().UpdateIfChanged(lastSecond, seconds)) {
        UIHelper::SetText(second, std::to_string(seconds));
    }
    if (Helper().UpdateIfChanged(lastHundredth, hundredths)) {
        UIHelper::SetText(milliSecond, std::to_string(hundredths));
    }
}

// Polls the scene and touches a label or animation only when the value differs from the one last
// shown. UpdateIfChanged also stores the new value, which is why lastCombo and lastDps can be read
// right after it.
void WorldUILayer::WorldUI::Update() {
    UIRoot::Update();
    if (scene == nullptr || widget == nullptr) {
        return;
    }
    // The first update starts the opening effect, whose end handler begins play. The flag keeps
    // later frames from adding another.
    if (!readyStarted) {
        readyStarted = true;
        AnimationObject* ready =
            AnimationObject::createWithIndex(kReadyEffect, [this] { EndReadyGoAction(); });
        ready->setPosition(eng::Vec2(640.0f, 360.0f));
        widget->addChild(ready, kReadyZOrder);
    }
    // lastMoney starts at -1, so a balance of 0 is still written on the first update.
    if (Helper().UpdateIfChanged(lastMoney, scene->money)) {
        UIHelper::SetText(goldValue, scene->money.getString());
    }
    ShowTime(scene->limitTime);
    // timeAttack latches: the red colour and the "Warning" animation are applied once, on the
    // first frame below 10 seconds. Exactly 10.0 does not trigger it, and a later rise of
    // limitTime does not undo it here.
    if (!timeAttack && scene->limitTime < kWarningSeconds) {
        timeAttack = true;
        for (eng::BitmapText* label : {minute, second, milliSecond}) {
            if (label != nullptr) {
                label->setColor(kClockWarningColor);
            }
        }
        eng::LayoutAnimator::play(widget, "Warning");
    }

    // A new count ends the expiring animation before "Combo" plays. lastCombo starts at 0,
    // matching the "0" set in Init, so a stage that opens without a combo plays nothing.
    if (Helper().UpdateIfChanged(lastCombo, scene->comboCount)) {
        eng::LayoutAnimator::stop(widget, "Combo_Expired");
        eng::LayoutAnimator::play(widget, "Combo");
        UIHelper::SetText(comboValue, std::to_string(scene->comboCount));
    }
    // The look is derived afresh each frame, and a count of 0 wins over the time. With a count of
    // 4, comboTime 3.0 gives ComboRunning and 7.0 gives ComboExpiring; with a count of 0 both give
    // ComboNone.
    int look = ComboRunning;
    if (lastCombo == 0) {
        look = ComboNone;
    } else if (scene->comboTime >= kComboExpiringSeconds) {
        look = ComboExpiring;
    }
    // Animations start on a change of look, not while it lasts; otherwise they would restart each
    // frame. ComboRunning needs no branch, because the count change above has already played
    // "Combo".
    if (Helper().UpdateIfChanged(comboLook, look)) {
        if (look == ComboNone) {
            eng::LayoutAnimator::stop(widget, "Combo_Expired");
            eng::LayoutAnimator::play(widget, "Combo_End");
        } else if (look == ComboExpiring) {
            eng::LayoutAnimator::play(widget, "Combo_Expired");
        }
    }

    if (Helper().UpdateIfChanged(lastTapDamage, scene->stats.tapDamage)) {
        UIHelper::SetText(touchDamageValue, scene->stats.tapDamage.getString());
    }
    if (Helper().UpdateIfChanged(lastDps, scene->getAllDPS())) {
        // The text comes from lastDps, which now holds the new sum, so getAllDPS runs once per
        // update.
        UIHelper::SetText(heroDamageValue, lastDps.getString());
    }
}

// ---- WorldMonster (the gauge) ----

void WorldUILayer::WorldMonster::Init(WorldUILayer* layer, WorldScene* worldScene) {
    scene = worldScene;
    CommonMonster::Init(layer);
    if (widget != nullptr) {
        widget->setPosition(
            Document::getInstance()->getDataPointValue(DataTable::Position, "World_Monster_HP"));
    }
    ChangeStageType(StageGoal);
}

// Follows scene->monsterIndex for the stage progress and the current monster for the health gauge.
// The progress part comes first, so it is updated even while there is no monster to show.
void WorldUILayer::WorldMonster::Update() {
    UIRoot::Update();
    if (scene == nullptr) {
        return;
    }
    // lastIndex starts at -2, so a first index of 0 counts as a change and draws the progress.
    const bool indexChanged = Helper().UpdateIfChanged(lastIndex, scene->monsterIndex);
    if (indexChanged) {
        // Indexes below monsterCount are ordinary monsters, shown counting from 1. With a count of
        // 10, index 0 shows 1 of 10, index 9 shows 10 of 10, and index 10 switches to the boss
        // display.
        if (scene->monsterIndex < scene->monsterCount) {
            ChangeStageProgress(scene->monsterIndex + 1, scene->monsterCount);
        } else {
            ChangeStageBoss();
        }
    }
    // The leading :: is needed: inside this class the plain name WorldMonster means the gauge
    // itself. The cast yields null when there is no monster or it is of another type.
    auto* monster = dynamic_cast<::WorldMonster*>(scene->monster);
    if (monster == nullptr || monster->data == nullptr) {
        return;
    }
    // Tied to the index change, so the scale is set on that one frame and not rewritten on later
    // ones.
    if (indexChanged && monster->IsBoss()) {
        monster->setScale(kBossScale);
    }
    CommonMonster::Update(monster->data, monster->getHP(), monster->getHpPercent(),
                          monster->data->name);
}

// ---- WorldSkill ----

void WorldUILayer::WorldSkill::WorldSkillIcon::Update(int unlocked, Resource::Character* hero,
                                                      bool used) {
    // A slot without a hero counts as not running.
    const bool running = hero != nullptr && hero->isSkillRunning;
    if (running != lastRunning || used != lastUsed) {
        // Redraw must be set before SkillIcon::Update below, which gets the same hero and flags in
        // this call.
        state = Redraw;
    }
    lastRunning = running;
    lastUsed = used;
    if (!running) {
        // Cleared when the skill stops, so its next run can show the ending effect again.
        endingShown = false;
    }
    SkillIcon::Update(unlocked, hero, used);
}

void WorldUILayer::WorldSkill::Init(WorldUILayer* layer, WorldScene* worldScene) {
    worldLayer = layer;
    scene = worldScene;
    CommonSkill::Init(layer);
    if (widget == nullptr) {
        return;
    }
    widget->setPosition(kSkillBarPosition);
    if (infoButton != nullptr) {
        infoButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, ButtonPopup, 0);
        });
    }
    // Slots whose panel is missing keep a null icon; Update and ButtonCallback test for that.
    for (int i = 0; i < kSlotCount; ++i) {
        if (skillPanels[i] == nullptr) {
            continue;
        }
        icons[i] = new WorldSkillIcon();
        icons[i]->Init(skillPanels[i], i);
        skillPanels[i]->setTouchEnabled(true);
        // i is captured by value because the handler runs long after the loop variable is gone.
        skillPanels[i]->addTouchEventListener(
            [this, i](eng::Widget* sender, eng::TouchEventType event) {
                ButtonCallback(sender, event, ButtonSkill, i);
            });
    }
}

void WorldUILayer::WorldSkill::Update() {
    UIRoot::Update();
    if (scene == nullptr) {
        return;
    }
    for (int i = 0; i < kSlotCount; ++i) {
        if (icons[i] == nullptr) {
            continue;
        }
        // Slot i belongs to the hero at position i + 1, so slot 0 asks for hero 1. The result may
        // be null and is passed to the icon as it is.
        Resource::Character* hero = scene->getWorldCharacter(i + 1);
        icons[i]->Update(kSlotCount, hero, !scene->skillReady[i]);
        // The last seconds of a running skill.
        if (hero != nullptr && hero->isSkillRunning && hero->activeSkill != nullptr &&
            !icons[i]->endingShown && hero->activeSkill->duration <= kEndingSeconds) {
            // Set together with the effect, so it is added once per run: a duration of 3.0 passes
            // the test above, and the following frames find the flag set.
            icons[i]->endingShown = true;
            icons[i]->AddEffect(kEndingEffect);
        }
    }
}

void WorldUILayer::WorldSkill::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                              int button, int index) {
    if (!UIHelper::IsTap(sender, event) || scene == nullptr) {
        return;
    }
    // The info button ignores index and skips the fight check that guards the skill buttons.
    if (button == ButtonPopup) {
        if (worldLayer != nullptr) {
            worldLayer->CreatePopUp(PopupTypeSkill);
        }
        return;
    }
    // Skills are used only while the fight runs.
    if (index < 0 || index >= kSlotCount || icons[index] == nullptr || !scene->IsFighting() ||
        !icons[index]->IsSkillUse()) {
        return;
    }
    if (Resource::Character* hero = scene->getWorldCharacter(index + 1)) {
        // The icon is not changed here; the next Update reads isSkillRunning and skillReady and
        // redraws it if either differs.
        scene->Skill(hero);
    }
}

// Icons are plain heap objects owned by this part, deleted before the base teardown. The loop
// takes each pointer by reference, so the null is stored in the array and neither Update nor the
// destructor meets a freed icon.
void WorldUILayer::WorldSkill::Clear() {
    for (WorldSkillIcon*& icon : icons) {
        delete icon;
        icon = nullptr;
    }
    CommonSkill::Clear();
}

// Covers a part destroyed without Clear. After a Clear the pointers are null, and deleting null
// does nothing.
WorldUILayer::WorldSkill::~WorldSkill() {
    for (WorldSkillIcon*& icon : icons) {
        delete icon;
        icon = nullptr;
    }
}
