// The raid's HUD and hero skill bar.
#include <algorithm>

#include "app/document.h"
#include "core/game_data.h"
#include "engine/layout_animation.h"
#include "play/animation_object.h"
#include "play/world_boss_scene.h"
#include "play/world_boss_ui_layer.h"
#include "ui/ui_helper.h"

namespace {

constexpr const char* kHudLayout = "Menu_World_BossRaid_Ingame";
// Update writes entries 0 to 2 by index, so minutes, seconds and hundredths must keep this order.
// Entries 3 and 4 are the separator marks, which get no text and change just in colour, in
// TimeAttack.
constexpr const char* kClockNames[5] = {"Txt_Minute", "Txt_Second", "Txt_MilliSecond",
                                        "Txt_MinuteMark", "Txt_SecondMark"};

UIHelper& Helper() {
    return *UIHelper::getInstance();
}

std::string UiText(const std::string& key) {
    return Document::getInstance()->getDataUiString(key);
}

std::string Int(int value) {
    return std::to_string(value);
}

}  // namespace

using WorldbossUI = WorldBossUILayer::WorldbossUI;
using WorldbossSkill = WorldBossUILayer::WorldbossSkill;

// ---- HUD ----

void WorldbossUI::Init(WorldBossUILayer* owner) {
    raidLayer = owner;
    UIRoot::Init(owner, nullptr, Helper().getUIFileName(kHudLayout, true));
    // Without a layout the HUD is not attached to owner, and the same null widget later makes
    // Update return early.
    if (widget == nullptr) {
        return;
    }
    owner->addChild(this);
    UIHelper& h = Helper();
    touchBlock = h.FindChild<eng::Widget>(widget, "TouchBlock");
    timePanel = h.FindChild<eng::Widget>(widget, "Pnl_Time");
    statsPanel = h.FindChild<eng::Widget>(widget, "Pnl_Stats");
    shieldPanel = h.FindChild<eng::Widget>(widget, "Pnl_Shield");
    warning = h.FindChild<eng::Widget>(widget, "Warning");
    skillGuide = h.FindChild<eng::Widget>(widget, "Main_Skill");
    bossPos = h.FindChild<eng::Widget>(widget, "Pos_Boss");
    shieldPos = h.FindChild<eng::Widget>(widget, "Pos_Shield");
    totalText = h.FindChild<eng::BitmapText>(widget, "Txt_DmgValue");
    comboLabel = h.FindChild<eng::BitmapText>(widget, "Txt_Combo");
    comboText = h.FindChild<eng::BitmapText>(widget, "Txt_Combo_Value");
    for (int i = 0; i < 5; ++i) {
        clockTexts[i] = h.FindChild<eng::BitmapText>(timePanel, kClockNames[i]);
    }
    touchDamageLabel = h.FindChild<eng::BitmapText>(statsPanel, "Txt_TouchDamage");
    heroDamageLabel = h.FindChild<eng::BitmapText>(statsPanel, "Txt_HeroDamage");
    touchDamageText = h.FindChild<eng::BitmapText>(statsPanel, "Txt_TouchDamage_Value");
    heroDamageText = h.FindChild<eng::BitmapText>(statsPanel, "Txt_HeroDamage_Value");
    shieldOnText = h.FindChild<eng::BitmapText>(shieldPanel, "Txt_ShieldOn");
    shieldBar = h.FindChild<eng::LoadingBar>(shieldPanel, "ProgressBar");
    shieldCountText = h.FindChild<eng::BitmapText>(shieldPanel, "Txt_TouchCount");
    UIHelper::SetText(touchDamageLabel, UiText("TouchDamage"));
    UIHelper::SetText(heroDamageLabel, UiText("HeroDamage"));
    UIHelper::SetText(shieldOnText, UiText("ShieldOn"));
    UIHelper::SetText(comboText, "0");
    UIHelper::SetText(shieldCountText, "0");
    if (shieldPanel != nullptr) {
        shieldPanel->setEnabled(false);
    }
    if (warning != nullptr) {
        warning->setEnabled(false);
    }
    // Touches stay blocked from here until the callback set up in ReadyGoEffect calls
    // setTouchBlock(false).
    if (touchBlock != nullptr) {
        touchBlock->setEnabled(true);
    }
}

void WorldbossUI::Update() {
    UIRoot::Update();
    WorldBossScene* scene = raidLayer != nullptr ? raidLayer->getScene() : nullptr;
    if (scene == nullptr || widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    // UpdateIfChanged stores the new value in its first argument and returns true when it
    // differed, so a text is rebuilt on a change and not on each frame. Combo reads the number
    // back from lastCombo, so the store has to come first.
    if (h.UpdateIfChanged(lastCombo, scene->comboCount)) {
        Combo();
    }
    // The clock never shows a time below 0.
    float t = std::max(0.0f, scene->fightTime);
    // warningShown makes this a one-time switch; without it the warning animation would restart on
    // each frame below kWarningSeconds.
    if (t < kWarningSeconds && !warningShown) {
        warningShown = true;
        TimeAttack();
    }
    if (h.UpdateIfChanged(lastTouchDamage, scene->stats.tapDamage)) {
        UIHelper::SetText(touchDamageText, lastTouchDamage.getString());
    }
    if (h.UpdateIfChanged(lastHeroDamage, scene->stats.totalDps)) {
        UIHelper::SetText(heroDamageText, lastHeroDamage.getString());
    }
    if (h.UpdateIfChanged(lastTotalDamage, scene->totalDamage)) {
        UIHelper::SetText(totalText, lastTotalDamage.getString());
    }
    if (h.UpdateIfChanged(lastFightTime, t)) {
        // With t at 75.5 the texts become 1, 15 and 50: 75 / 60, 75 % 60 and 7550 % 100. The third
        // field counts hundredths of a second despite its widget's name, and single digits get no
        // leading zero.
        int whole = static_cast<int>(t);
        UIHelper::SetText(clockTexts[0], Int(whole / 60));
        UIHelper::SetText(clockTexts[1], Int(whole % 60));
        UIHelper::SetText(clockTexts[2], Int(static_cast<int>(t * 100.0f) % 100));
    }
    if (shieldShown) {
        int left = std::max(0, scene->shieldTouches);
        if (h.UpdateIfChanged(lastShieldTouches, left)) {
            UIHelper::SetText(shieldCountText, Int(left));
            eng::LayoutAnimator::play(widget, "ShieldTouch");
        }
        if (shieldBar != nullptr) {
            float seconds = WorldBossScene::kShieldSeconds;
            // The bar runs on time, not on touches: full when shieldUpTime is 0, at 50 percent
            // after half of kShieldSeconds and empty when the shield times out.
            shieldBar->setPercent((seconds - scene->shieldUpTime) / seconds * 100.0f);
        }
    }
}

void WorldbossUI::Combo() {
    eng::LayoutAnimator::play(widget, "Combo");
    UIHelper::SetText(comboText, Int(lastCombo));
}

void WorldbossUI::TimeAttack() {
    // Colours the separator marks along with the digits. Nothing here sets the colour back, as
    // fightTime just falls once the fight runs.
    for (eng::BitmapText* text : clockTexts) {
        if (text != nullptr) {
            text->setColor(eng::Color3B(kWarningRed, 0, 0));
        }
    }
    if (warning != nullptr) {
        warning->setEnabled(true);
    }
    eng::LayoutAnimator::play(widget, "Warning");
}

void WorldbossUI::ReadyGoEffect(Callback handler) {
    AnimationObject* effect =
        AnimationObject::createWithIndex(kReadyGoEffect, [this, handler = std::move(handler)] {
            // When the effect calls back, touches are freed first and then the handler runs, which
            // for the scene's call moves the raid to the fight state.
            setTouchBlock(false, nullptr);
            if (handler) {
                handler();
            }
        });
    if (effect == nullptr || widget == nullptr) {
        return;
    }
    effect->setPosition(eng::Vec2(640.0f, 360.0f));
    widget->addChild(effect, WorldBossUILayer::kHudEffectZ);
}

void WorldbossUI::setTouchBlock(bool on, Callback handler) {
    if (touchBlock != nullptr) {
        touchBlock->setEnabled(on);
    }
    if (handler) {
        handler();
    }
}

void WorldbossUI::CreateSheild() {
    if (shieldPanel != nullptr) {
        shieldPanel->setEnabled(true);
    }
    // Preset to the count the scene gives a new shield, so the next Update sees no change and does
    // not play the touch animation for a shield not yet hit. The text has to be set here for the
    // same reason.
    lastShieldTouches = GameData::getInstance()->levelData.worldboss_sheild;
    UIHelper::SetText(shieldCountText, Int(lastShieldTouches));
    shieldShown = true;
    eng::LayoutAnimator::stop(widget, "ShieldOn");
    eng::LayoutAnimator::stop(widget, "ShieldBreak");
    eng::LayoutAnimator::play(widget, "ShieldOn");
}

void WorldbossUI::CloseSheild() {
    // Cleared before the animation so that Update stops writing the count and the bar. The scene
    // refills shieldTouches right after this call, and the breaking panel would otherwise jump
    // back to a full count. The panel stays enabled until the animation ends.
    shieldShown = false;
    eng::LayoutAnimator::play(widget, "ShieldBreak", [this] {
        if (shieldPanel != nullptr) {
            shieldPanel->setEnabled(false);
        }
    });
}

void WorldbossUI::PlayShieldEffect(int index, Callback handler) {
    if (shieldPos == nullptr) {
        return;
    }
    // At most one effect stands at shieldPos, as the old one goes before the new one is made. An
    // index of 0 or less just clears the spot, and the handler is then dropped without a call.
    shieldPos->removeAllChildren();
    if (index <= 0) {
        return;
    }
    AnimationObject* effect = AnimationObject::createWithIndex(index, std::move(handler));
    if (effect != nullptr) {
        shieldPos->addChild(effect);
    }
}

// ---- skill bar ----

void WorldbossSkill::WorldbossSkillIcon::Update(int unlocked, Resource::Character* hero,
                                                bool used) {
    // A slot is redrawn when its used flag or its hero's running flag flips. state must be set
    // before the base Update, so that the base sees it in the same call.
    bool running = hero != nullptr && hero->isSkillRunning;
    if (used != lastUsed || running != lastRunning) {
        lastUsed = used;
        lastRunning = running;
        state = Redraw;
    }
    SkillIcon::Update(unlocked, hero, used);
}

void WorldbossSkill::Init(WorldBossUILayer* owner) {
    raidLayer = owner;
    CommonSkill::Init(owner);
    if (widget == nullptr) {
        return;
    }
    // The bar hangs in the HUD's widget tree, so the HUD must be initialised first. Without it the
    // bar becomes a direct child of owner.
    WorldbossUI* hud = owner->worldbossUI;
    if (hud != nullptr && hud->widget != nullptr) {
        Helper().AddChildFindGuide(hud->widget, widget);
    } else {
        owner->addChild(this);
    }
    for (int i = 0; i < kSlotCount; ++i) {
        if (skillPanels[i] == nullptr) {
            continue;
        }
        icons[i].Init(skillPanels[i], i);
        skillPanels[i]->addTouchEventListener(
            [this, i](eng::Widget* sender, eng::TouchEventType event) {
                ButtonCallback(sender, event, ButtonSkill, i);
            });
    }
    if (infoButton != nullptr) {
        infoButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, ButtonPopup, 0);
        });
    }
}

void WorldbossSkill::Update() {
    UIRoot::Update();
    WorldBossScene* scene = raidLayer != nullptr ? raidLayer->getScene() : nullptr;
    if (scene == nullptr) {
        return;
    }
    for (int i = 0; i < kSlotCount; ++i) {
        if (icons[i].slot != nullptr) {
            // Slots count from 0 here and from 1 in the party, hence i + 1. A slot whose
            // skillReady is false, whether spent or barred from the start, goes in as used.
            icons[i].Update(kSlotCount, scene->getWorldbossChar(i + 1), !scene->skillReady[i]);
        }
    }
}

void WorldbossSkill::ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int button,
                                    int index) {
    if (!UIHelper::IsTap(sender, event) || raidLayer == nullptr) {
        return;
    }
    WorldBossScene* scene = raidLayer->getScene();
    if (button == ButtonPopup) {
        raidLayer->CreatePopUp(WorldBossUILayer::PopupSkill);
        return;
    }
    // The range check has to come before icons[index] is read. The scene's Skill tests skillReady
    // and the hero's skill once more, so a tap that passes here can still do nothing.
    if (scene == nullptr || index < 0 || index >= kSlotCount || !icons[index].IsSkillUse()) {
        return;
    }
    if (Resource::Character* hero = scene->getWorldbossChar(index + 1)) {
        scene->Skill(hero);
    }
}
