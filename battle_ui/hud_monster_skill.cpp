/*
 * Drives the monster and skill parts of the battle HUD by polling: on each update the parts
 * compare account, scene and game data with cached values, and a difference usually triggers a new
 * text, effect or animation. MainMonster works in a fixed order, because a new stage level resets
 * the cached stage that a later step tests, and it finishes with the buff rows. MainSkill
 * refreshes one icon per slot and turns taps into skills run by the scene. PopupSkill feeds the
 * common popup with the battle party and the unlocked slot count.
 */
#include "battle_ui/hud_monster_skill.h"

#include <cstdio>
#include <string>

#include "app/document.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "core/rule_math.h"
#include "engine/layout_animation.h"
#include "play/animation_object.h"
#include "play/base_monster.h"
#include "play/battle_scene.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr int kSoundButton = 2;
// Both ends count: RunBalloonAction still shows the hint at stage 7 and at stage 50.
constexpr int kHintMinStage = 7;
constexpr int kHintMaxStage = 50;
// Range of one wait before the skill hint, four to five minutes; every scheduling draws a new
// value.
constexpr int kSkillHintMinSeconds = 240;
constexpr int kSkillHintMaxSeconds = 300;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;

// Without a scene the effect is dropped. Steps 2 and 3 of MainMonster::Update rely on this, as
// they pass the scene on with no null test of their own.
void AddSceneEffect(BattleScene* scene, int index, int z) {
    if (scene != nullptr) {
        scene->addChild(AnimationObject::createWithIndex(index), z);
    }
}

}  // namespace

// ---- MainMonster::BuffIconList ----

eng::Widget* BattleUILayer::MainMonster::BuffIconList::getWidget() {
    return UIRoot::getWidget(Helper().getUIFileName("Buff_Icon", true));
}

// With a null row the icon loads its own widget; UpdateBuff instead passes a clone it has already
// put in the list. Name, content and time are searched inside the tooltip, so they are not
// assigned when the row has none.
void BattleUILayer::MainMonster::BuffIconList::Init(UILayer* uiLayer, UIRoot* owner,
                                                    eng::Widget* row) {
    if (row == nullptr) {
        row = getWidget();
    }
    UIListRoot::Init(uiLayer, owner, row);
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    icon = h.FindChild<eng::Widget>(widget, "Buff_Img");
    imagePos = icon != nullptr ? h.FindChild<eng::Widget>(icon, "Pos_Img") : nullptr;
    tooltip = h.FindChild<eng::Widget>(widget, "Pnl_ToolTip");
    if (tooltip != nullptr) {
        name = h.FindChild<eng::BitmapText>(tooltip, "Txt_Buff_Name");
        content = h.FindChild<eng::BitmapText>(tooltip, "Txt_Content");
        time = h.FindChild<eng::BitmapText>(tooltip, "Txt_Buff_Time");
        tooltip->setEnabled(false);
    }
    if (icon != nullptr) {
        // The listener captures the tooltip pointer alone, not `this`, so a touch does not go
        // through the row object.
        eng::Widget* tip = tooltip;
        icon->setTouchEnabled(true);
        icon->addTouchEventListener([tip](eng::Widget* sender, eng::TouchEventType event) {
            Helper().TouchEnabledCallback(sender, event, tip);
        });
    }
    // No kind is shown yet, so the first Update with a real kind counts as a change and fills in
    // name and picture.
    type = None;
}

// Hours and minutes are left out when zero, seconds are always written. 7384 gives 2 hours, then
// 7384 % 3600 = 184, 184 / 60 = 3 minutes and 4 seconds: "2H 3M 4S". Since the space belongs to
// the later parts, 184 alone gives " 3M 4S".
std::string BattleUILayer::MainMonster::BuffIconList::RemainText(int seconds) {
    int hours = seconds / kSecondsPerHour;
    int minutes = seconds % kSecondsPerHour / kSecondsPerMinute;
    char buffer[64];
    std::string text;
    if (hours > 0) {
        std::snprintf(buffer, sizeof buffer, "%dH", hours);
        text += buffer;
    }
    if (minutes > 0) {
        std::snprintf(buffer, sizeof buffer, " %dM", minutes);
        text += buffer;
    }
    std::snprintf(buffer, sizeof buffer, " %dS", seconds % kSecondsPerMinute);
    return text + buffer;
}

// Works in two stages: name and picture change with the buff kind even while the tooltip is
// closed, whereas the remaining time is written only while it is open.
void BattleUILayer::MainMonster::BuffIconList::Update(Type t) {
    if (widget == nullptr) {
        return;
    }
    GameData& data = Data();
    Resource::ActiveSkill* fairy = data.getFairySkill();
    if (t != type) {
        type = t;
        UIHelper::SetText(name, Doc().getDataDialogString("BuffType", t));
        if (t == DailyGold) {
            Helper().SetImage(imagePos, kDailyGoldImage);
            // A percentage that reaches a row is at least 1, so -1 forces the content text to be
            // written the next time the tooltip is found open.
            lastDailyGold = -1;
        } else if (t == FairySkill && fairy != nullptr && fairy->share != nullptr) {
            Helper().SetImage(imagePos, fairy->share->image);
            UIHelper::SetText(content, fairy->getExpString());
        }
    }
    if (tooltip == nullptr || !tooltip->isEnabled()) {
        return;
    }
    char buffer[32];
    if (type == FairySkill) {
        float left = fairy != nullptr ? fairy->duration : 0.0f;
        std::snprintf(buffer, sizeof buffer, "%dS", rules::TruncInt(left));
        UIHelper::SetText(time, buffer);
    } else if (type == DailyGold) {
        // The call also stores the new percentage in lastDailyGold, which is why the format
        // arguments below can read it from there.
        if (Helper().UpdateIfChanged(lastDailyGold, data.dailyGoldPercent)) {
            Document& doc = Doc();
            UIHelper::SetText(content, FormatChecked("Money_Acc_Reward",
                                                     doc.getDataDialogString("Money_Acc_Reward"),
                                                     {lastDailyGold}));
        }
        Document& doc = Doc();
        UIHelper::SetText(time,
                          RemainText(doc.getDailyQuestResetTime() - doc.getCurrentClientTime()));
    }
}

// ---- MainMonster ----

void BattleUILayer::MainMonster::Init(UILayer* uiLayer) {
    // The owner stays null when the layer is not a BattleUILayer; there is then no scene, and the
    // scene-dependent steps of Update are skipped.
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    CommonMonster::Init(uiLayer);
    if (widget == nullptr) {
        return;
    }
    Helper().AddChildFindGuide(layerRoot, widget);
    buffList = Helper().FindChild<eng::ListView>(widget, "ListView");
    lastStageLevel = -1;
    // Starts from the account's own record, so the first frame does not mistake an old best stage
    // for a new one.
    lastTopStageLevel = Account() != nullptr ? Account()->max_stage_lv : 0;
    firstFrameSeen = false;
    lastStage = nullptr;
    comboState = ComboNone;
    lastFairySkill = nullptr;
    lastComboCount = 0;
}

void BattleUILayer::MainMonster::Update() {
    UIRoot::Update();
    const Resource::Account* account = Account();
    if (widget == nullptr || account == nullptr) {
        return;
    }
    GameData& data = Data();
    UIHelper& h = Helper();
    BattleScene* scene = owner != nullptr ? owner->getScene() : nullptr;
    const Share::Stage* stage = data.getCurrentStage();
    // 1. the monster
    if (scene != nullptr && scene->monster != nullptr && scene->monster->data != nullptr) {
        BaseMonster* monster = scene->monster;
        char name[160];
        std::snprintf(name, sizeof name, "%s LV.%d", monster->data->name.c_str(),
                      stage != nullptr ? stage->lv : 0);
        CommonMonster::Update(monster->data, monster->hp, rules::TruncInt(monster->getHpPercent()),
                              name);
    }
    // 2. a new stage level: its milestone effect, never on the first frame
    int level = account->stage_lv;
    if (h.UpdateIfChanged(lastStageLevel, level)) {
        // Forgetting the stage makes step 4 run CheckStage even if the stage pointer is the same
        // as before the level change.
        lastStage = nullptr;
        if (!firstFrameSeen) {
            firstFrameSeen = true;
        } else if (level != 1) {
            // Only the level arrived at counts: 21 plays the scene-wide milestone, 22 the smaller
            // effect at effectPos. Level 1 also ends in 1 and is kept out by the test above.
            if (level % 10 == 1) {
                AddSceneEffect(scene, kEffectMilestone, kZSceneEffect);
            } else if (effectPos != nullptr) {
                effectPos->addChild(AnimationObject::createWithIndex(kEffectStage));
            }
        }
    }
    // 3. a new best stage past 100
    if (h.UpdateIfChanged(lastTopStageLevel, account->max_stage_lv) &&
        level > kBestEffectMinLevel) {
        // Records ending in 1 or 6 have an effect, such as 111 and 116; others pass silently. The
        // cache was updated first in the condition, so a record made at a lower current level is
        // not announced later.
        if (lastTopStageLevel % 10 == 1) {
            AddSceneEffect(scene, kEffectBest1, kZSceneEffect);
        } else if (lastTopStageLevel % 10 == 6) {
            AddSceneEffect(scene, kEffectBest6, kZSceneEffect);
        }
    }
    // 4. the current stage
    if (stage != lastStage) {
        // Stored before the check, so CheckStage runs once per stage change and not every frame.
        lastStage = stage;
        CheckStage();
    }
    if (scene != nullptr) {
        // 5. the boss timer or the stage goal
        if (stageType == BossTime) {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f", static_cast<double>(scene->bossTime));
            UIHelper::SetText(timeLabel, text);
        } else if (stageType == StageGoal) {
            ChangeStageProgress(scene->stageKillCount, data.statData.stageClearNum);
        }
        // 6. the combo
        int count = scene->comboCount;
        // A count of zero wins over the timer; only a live combo can be expiring.
        int state = count == 0
                        ? NoCombo
                        : (scene->comboTime >= kComboExpireSeconds ? ComboExpiring : ComboRunning);
        if (h.UpdateIfChanged(lastComboCount, count)) {
            // A new count ends the expiry warning before its own animation starts. That is why the
            // state change below needs no branch for ComboRunning.
            eng::LayoutAnimator::stop(widget, "Combo_Expired");
            eng::LayoutAnimator::play(widget, "Combo_Ani");
            UIHelper::SetText(comboLabel, std::to_string(count));
        }
        if (h.UpdateIfChanged(comboState, state)) {
            if (state == NoCombo) {
                eng::LayoutAnimator::stop(widget, "Combo_Expired");
                eng::LayoutAnimator::play(widget, "Combo_End");
            } else if (state == ComboExpiring) {
                eng::LayoutAnimator::play(widget, "Combo_Expired");
            }
        }
    }
    // 7. the buffs
    UpdateBuff();
}

// Picks the panel from the scene's flags: boss stages get the timer, the top stage gets the kill
// goal, other stages get no panel. Without a scene the current panel stays.
void BattleUILayer::MainMonster::CheckStage() {
    BattleScene* scene = owner != nullptr ? owner->getScene() : nullptr;
    if (scene == nullptr) {
        return;
    }
    if (scene->isBossStage) {
        // Moving from one boss stage directly to another keeps the type, so the boss effect is not
        // played again.
        if (stageType != BossTime) {
            ChangeStageType(BossTime);
            if (effectPos != nullptr) {
                // Clears effects still hanging here, including the stage effect that step 2 may
                // have added earlier in the same frame.
                effectPos->removeAllChildren();
                effectPos->addChild(AnimationObject::createWithIndex(kEffectBoss));
            }
        }
    } else {
        ChangeStageType(scene->isTopStage ? StageGoal : NoPanel);
    }
}

// Collects the running buffs in a fixed order, daily gold before the fairy skill, then matches the
// rows to that list by position.
void BattleUILayer::MainMonster::UpdateBuff() {
    GameData& data = Data();
    std::vector<BuffIconList::Type> wanted;
    if (data.dailyGoldPercent >= 1) {
        wanted.push_back(BuffIconList::DailyGold);
    }
    Resource::ActiveSkill* fairy = data.getFairySkill();
    if (fairy != nullptr) {
        wanted.push_back(BuffIconList::FairySkill);
    }
    // Kept also while none runs, so that a later skill in the same memory
    // still counts as new.
    if (fairy != lastFairySkill) {
        // Remembering the pointer limits the alarm to one message per skill start.
        lastFairySkill = fairy;
        if (fairy != nullptr && owner != nullptr) {
            owner->CreateAlarmMessage(kAlarmFairySkill, fairy->getExpString());
        }
    }
    // Only a different count rebuilds the rows. If one buff ends in the same frame as another
    // begins, the row stays and its Update switches it to the new kind.
    if (wanted.size() != buffRows.size()) {
        ClearBuff();
        eng::Widget* row = BuffIconList::getWidget();
        for (size_t i = 0; i < wanted.size() && row != nullptr && buffList != nullptr; ++i) {
            // The loaded widget serves only as a pattern; each row gets its own clone, added to
            // the list before the icon looks up its parts.
            eng::Widget* copy = row->clone();
            buffList->pushBackItem(copy);
            auto* icon = new BuffIconList();
            icon->Init(layer, this, copy);
            buffRows.push_back(icon);
        }
    }
    for (size_t i = 0; i < buffRows.size() && i < wanted.size(); ++i) {
        buffRows[i]->Update(wanted[i]);
    }
}

void BattleUILayer::MainMonster::ClearBuff() {
    ClearRows(buffRows, buffList);
}

void BattleUILayer::MainMonster::Clear() {
    // The buff rows go first, while the list widget that holds them has not yet been through the
    // base Clear.
    ClearBuff();
    CommonMonster::Clear();
}

// ---- MainSkill::SkillIcon ----

void BattleUILayer::MainSkill::SkillIcon::Update() {
    // The common update runs first, then the switch looks for reasons to leave the current state.
    // A Redraw set here can therefore be acted on by the common update only at the next call.
    GameData& data = Data();
    const Resource::Account* account = Account();
    // Icons count from 0 but hero slots from 1: icon 0 shows the hero in slot 1.
    Resource::Character* hero = data.getRCharacterDataWSlot(index + 1);
    int unlocked = account != nullptr ? account->battleSlotNum : 0;
    int now = Doc().getCurrentClientTime();
    bool cooling = hero != nullptr && hero->skill_end_time > now;
    CommonSkill::SkillIcon::Update(unlocked, hero, cooling);
    switch (state) {
        case Ready:
            if (hero != nullptr && (hero->isSkillRunning || hero->skill_end_time > now)) {
                state = Redraw;
            }
            break;
        case Cooling:
            // An end time equal to now already counts as finished, in line with the strict
            // comparison used for `cooling`.
            if (hero == nullptr || hero->skill_end_time <= now) {
                state = Redraw;
            } else {
                int left = hero->skill_end_time - now;
                char text[32];
                std::snprintf(text, sizeof text, "%d:%d", left / 60, left % 60);
                UIHelper::SetText(time, text);
            }
            break;
        case Running:
            if (hero == nullptr || !hero->isSkillRunning) {
                state = Redraw;
            } else if (hero->activeSkill != nullptr &&
                       hero->activeSkill->duration <= kEndingSeconds &&
                       effectStage == RunningEffect) {
                // Advancing the stage from RunningEffect makes the ending effect appear once,
                // although the duration stays under the limit on later frames.
                effectStage = Ending;
                if (effectPos != nullptr) {
                    effectPos->addChild(AnimationObject::createWithIndex(kEffectSkillEnding));
                }
            }
            break;
        default:
            break;
    }
}

// ---- MainSkill ----

void BattleUILayer::MainSkill::Init(UILayer* uiLayer) {
    // Widgets are found by the common Init, so the panels and the info button can be wired only
    // after it. Each panel's listener captures its slot number by value; the info button passes 0,
    // which its branch ignores.
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    CommonSkill::Init(uiLayer);
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    h.AddChildFindGuide(layerRoot, widget);
    balloon = h.FindChild<eng::Widget>(widget, "Doumi_Skill");
    h.SetChildText(balloon, "Text1", Doc().getDataUiString("DoumiSkill"));
    if (balloon != nullptr) {
        balloon->setVisible(false);
    }
    for (int i = 0; i < kSlotCount; ++i) {
        icons[i].Init(skillPanels[i], i);
        if (skillPanels[i] != nullptr) {
            skillPanels[i]->addTouchEventListener(
                [this, i](eng::Widget* sender, eng::TouchEventType event) {
                    ButtonCallback(sender, event, Icon, i);
                });
        }
    }
    if (infoButton != nullptr) {
        infoButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, SkillInfo, 0);
        });
    }
}

void BattleUILayer::MainSkill::OnEnter() {
    if (widget == nullptr) {
        return;
    }
    // Starts the hint chain; RunBalloonAction either shows the balloon, gives up, or schedules
    // itself again under the same key.
    int seconds = Doc().Random(kSkillHintMinSeconds, kSkillHintMaxSeconds);
    widget->scheduleOnce([this](float) { RunBalloonAction(); }, static_cast<float>(seconds),
                         "SkillHint");
}

// Outside the stage range the chain ends without a new timer, and it also ends once the hint has
// been shown. It waits again only when no icon has a usable skill, so after an end the next
// OnEnter has to restart it.
void BattleUILayer::MainSkill::RunBalloonAction() {
    const Resource::Account* account = Account();
    if (widget == nullptr || account == nullptr || account->stage_lv < kHintMinStage ||
        account->stage_lv > kHintMaxStage) {
        return;
    }
    for (const SkillIcon& icon : icons) {
        if (icon.IsSkillUse()) {
            Helper().RunBalloonAction(balloon);
            return;
        }
    }
    int seconds = Doc().Random(kSkillHintMinSeconds, kSkillHintMaxSeconds);
    widget->scheduleOnce([this](float) { RunBalloonAction(); }, static_cast<float>(seconds),
                         "SkillHint");
}

void BattleUILayer::MainSkill::Update() {
    UIRoot::Update();
    if (widget == nullptr) {
        return;
    }
    for (SkillIcon& icon : icons) {
        icon.Update();
    }
}

void BattleUILayer::MainSkill::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                              ButtonType type, int index) {
    // Touch events that do not make up a tap are ignored, so one press does not fire the action
    // several times.
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    if (type == SkillInfo) {
        if (owner != nullptr) {
            owner->CreatePopup(PopupType::Skill);
        }
        Doc().PlayEffect(kSoundButton);
        return;
    }
    // The slot must hold a usable skill at the moment of the tap. The tap sound below plays either
    // way.
    if (index >= 0 && index < kSlotCount && icons[index].IsSkillUse()) {
        Resource::Character* hero = Data().getRCharacterDataWSlot(index + 1);
        BattleScene* scene = owner != nullptr ? owner->getScene() : nullptr;
        if (hero != nullptr && scene != nullptr) {
            scene->Skill(hero);
            // Refreshes the icon at once instead of leaving the old state on screen until the next
            // frame.
            icons[index].Update();
        }
    }
    Doc().PlayEffect(kSoundSkillTap);
}

// ---- PopupSkill ----

void BattleUILayer::PopupSkill::Init(UILayer* uiLayer) {
    // The common popup works on the battle party through a pointer, not on a list built here.
    CommonPopupSkill::Init(uiLayer, &Data().battleParty);
}

void BattleUILayer::PopupSkill::Update() {
    const Resource::Account* account = Account();
    // With no account the popup is given zero unlocked slots.
    CommonPopupSkill::Update(account != nullptr ? account->battleSlotNum : 0);
}

void BattleUILayer::PopupSkill::Clear() {
    // The battle layer is told first, while `layer` still holds it; the common clearing follows.
    // Under another kind of layer only the common part runs.
    if (auto* battle = dynamic_cast<BattleUILayer*>(layer)) {
        battle->ClosePopup(this);
        battle->SetPopupChecker(PopupCheckerSlot::Skill, false);
    }
    CommonPopupSkill::Clear();
}
