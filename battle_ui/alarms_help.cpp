/*
 * Holds three helpers of the battle screen: the watcher that turns account changes into banners,
 * the popup with the kills and gold of an absence, and the help popup. The watcher keeps the last
 * seen values and compares them with the account on Update. Both popups remember the battle layer
 * as owner, clear their popup flag there when tapped shut, and report themselves gone in Clear.
 * Without an owner they still open and close, but notify nobody.
 */
#include "battle_ui/alarms_help.h"

#include <string>

#include "app/document.h"
#include "battle_ui/screen_access.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "play/animation_object.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr int kSoundButton = 2;
constexpr int kSoundPopupOpen = 15;

}  // namespace

// ---- AlarmCheck ----

void BattleUILayer::AlarmCheck::Init(BattleUILayer* battle) {
    // The values below become the baseline, so what the account already holds at this point raises
    // no banner.
    layer = battle;
    const Resource::Account* a = Data().resourceData.account.get();
    if (a == nullptr) {
        return;
    }
    dailyCompleteCount = a->dailyCompleteCount;
    achievementCount = a->achievementCount;
    wbAchievementCount = a->wbAchievementCount;
    stone = a->stone;
    stageLv = a->stage_lv;
    battleSlotNum = a->battleSlotNum;
}

void BattleUILayer::AlarmCheck::Update() {
    GameData& data = Data();
    const Resource::Account* a = data.resourceData.account.get();
    if (a == nullptr || layer == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    // The layer shows banners only once the tutorial is over; a change seen
    // before is kept and never replayed.
    if (h.UpdateIfChanged(dailyCompleteCount, a->dailyCompleteCount)) {
        layer->CreateAlarmMessage(kAlarmDailyQuest, "");
    }
    if (h.UpdateIfChanged(achievementCount, a->achievementCount)) {
        layer->CreateAlarmMessage(kAlarmAchievement, "");
    }
    // Only a rise is announced, but the baseline follows a fall too. From 120 to 150 gives a
    // banner, 150 to 90 gives none, and 90 to 95 gives one again.
    if (a->stone != stone) {
        bool rose = a->stone > stone;
        stone = a->stone;
        if (rose) {
            layer->CreateAlarmMessage(kAlarmPowerStone, "");
        }
    }
    // The comparison comes first because it moves stageLv to the new level, which the two
    // conditions after it then test.
    if (h.UpdateIfChanged(stageLv, a->stage_lv) && data.IsWorldStageUnlockStageLV(stageLv) &&
        stageLv != data.levelData.world_unlock_lv) {
        layer->CreateAlarmMessage(kAlarmWorldStage, "");
    }
    // A slot change during the tutorial or after a rebirth is taken into the baseline without a
    // popup, and is not made up for later.
    if (h.UpdateIfChanged(battleSlotNum, a->battleSlotNum) && data.isTotorialEnd() &&
        a->rebirth_num == 0) {
        layer->CreatePopupHeroReward();
    }
}

// Takes the current stones as the baseline, so a gain up to now is not announced by the next
// Update.
void BattleUILayer::AlarmCheck::SetPowerStone() {
    const Resource::Account* a = Data().resourceData.account.get();
    if (a != nullptr) {
        stone = a->stone;
    }
}

// ---- PopupWait ----

void BattleUILayer::PopupWait::Init(UILayer* uiLayer, Number kills, Number gold) {
    // The cast gives null for a layer of another type, which leaves the popup without an owner.
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_User_Connect", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    Document& doc = Doc();
    eng::Widget* body = panel != nullptr ? panel : widget;
    h.SetChildText(body, "Txt_Killed_Mon_Value", kills.getString());
    h.SetChildText(body, "Txt_Killed_Mon_Value_3", gold.getString());
    h.SetChildText(body, "Txt_Content_1", doc.getDataUiString("DisConnectTimeResult"));
    h.SetChildText(body, "Txt_Killed_Mon", doc.getDataUiString("KillMonsters"));
    h.SetChildText(body, "Txt_Earned_Gold", doc.getDataUiString("GetGold"));
    if (auto* okPanel = h.FindChild<eng::Widget>(body, "Panel_Ok_Only")) {
        okButton = h.FindChild<eng::Button>(okPanel, "Btn_Ok");
        h.SetChildText(okButton, "Txt_Ok", doc.getDataUiString("Confirm"));
    }
    doc.PlayEffect(kSoundPopupOpen);
    // The panel stays hidden while the effect plays; AfterEffect shows it after kPanelDelay.
    if (panel != nullptr) {
        panel->setVisible(false);
    }
    // Looked up from the whole popup instead of the body, since the panel has just been hidden.
    if (auto* effectPos = h.FindChild<eng::Widget>(widget, "EffectPos")) {
        effectPos->addChild(AnimationObject::createWithIndex(kEffect));
    }
    // On the popup's own widget: a popup closed before the delay takes its
    // pending call with it.
    widget->runAction(eng::Sequence::create(
        {eng::Delay::create(kPanelDelay), eng::CallFunction::create([this] { AfterEffect(); })}));
    if (okButton != nullptr) {
        okButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event);
        });
    }
}

void BattleUILayer::PopupWait::AfterEffect() {
    if (panel == nullptr) {
        return;
    }
    panel->setVisible(true);
    OpenAction(OpenActionType::Bounce);
}

void BattleUILayer::PopupWait::ButtonCallback(eng::Widget* sender, eng::TouchEventType event) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    // Clear sets owner to null, so the layer is copied before Close and the flag can be reset in
    // either case.
    BattleUILayer* battle = owner;
    Close(CloseActionType::Scale);
    if (battle != nullptr) {
        battle->SetPopupChecker(kFlag, false);
    }
    Doc().PlayEffect(kSoundButton);
}

// The owner is dropped before ForgetPart is called, so a second Clear, or one entered from that
// call, goes straight to the base and reports nothing twice.
void BattleUILayer::PopupWait::Clear() {
    if (BattleUILayer* battle = owner) {
        owner = nullptr;
        battle->ForgetPart(this);
    }
    UIPopupRoot::Clear();
}

// ---- PopupHelp ----

void BattleUILayer::PopupHelp::Init(UILayer* uiLayer, HelpType type) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_Help", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    Document& doc = Doc();
    eng::Widget* body = panel != nullptr ? panel : widget;
    backButton = h.FindChild<eng::Button>(body, "Btn_Back");
    // Two help types have a title of their own; the others share "Help".
    const char* title =
        type == RaidMain ? "RaidHelp" : (type == RaidPartyStats ? "AbilityStatsHelp" : "Help");
    h.SetChildText(body, "Txt_Help", doc.getDataUiString(title));
    // The body text is chosen by the number of the help type, so renumbering HelpType would change
    // which text appears. It goes into the first list item, which has to be a BitmapText for the
    // cast to succeed.
    if (auto* list = h.FindChild<eng::ListView>(body, "ListView")) {
        // A missing help text shows an empty body.
        UIHelper::SetText(dynamic_cast<eng::BitmapText*>(list->getItem(0)),
                          doc.getDataHelpUIText(static_cast<int>(type)));
    }
    OpenAction(OpenActionType::Bounce);
    doc.PlayEffect(kSoundPopupOpen);
    if (backButton != nullptr) {
        backButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Back);
        });
    }
}

void BattleUILayer::PopupHelp::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                              ButtonType button) {
    if (!UIHelper::IsTap(sender, event) || button != Back) {
        return;
    }
    // Copied before Close for the same reason as in PopupWait: Clear empties owner.
    BattleUILayer* battle = owner;
    Close(CloseActionType::Fade);
    if (battle != nullptr) {
        battle->SetPopupChecker(kFlag, false);
    }
    Doc().PlayEffect(kSoundButton);
}

// Same order as PopupWait's Clear: forget the owner, tell it, then let the base clean up.
void BattleUILayer::PopupHelp::Clear() {
    if (BattleUILayer* battle = owner) {
        owner = nullptr;
        battle->ForgetPart(this);
    }
    UIPopupRoot::Clear();
}
