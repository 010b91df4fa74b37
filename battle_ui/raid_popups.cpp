/*
 * Builds the raid's popups: yesterday's result, the reward table, the raid notice, the nickname
 * entry and the unlock notice. Each Init keeps the battle layer as owner, loads its layout, stops
 * there if no widget came out of it, then fills the texts, opens with a sound and a bounce and
 * ties its buttons to ButtonCallback. ButtonCallback drops touches that are not taps or that come
 * once the popup is closing, does the popup's own work and ends in CloseAndClearFlag, which also
 * resets the popup's flag in the battle layer. Texts and records come from shared game data, so
 * most lookups have a null path.
 */
#include "battle_ui/raid_popups.h"

#include <cstdio>
#include <string>

#include "app/document.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "core/game_data.h"
#include "core/resource_records.h"
#include "engine/layout_animation.h"
#include "ui/common_popups.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr int kSoundButton = 2;
constexpr int kSoundPopupOpen = 15;

std::string Times(int count) {
    return "x" + std::to_string(count);
}

// The stone image of a reward item: a hero (kind 0) or a weapon (1).
std::string StoneImage(int kind, int index) {
    GameData& data = Data();
    // Any kind other than the weapon one is looked up as a hero. An index without a record gives
    // an empty name, which SetImage turns into an empty holder.
    if (kind == BattleUILayer::PopupWorldbossYesterdayResult::kRewardWeapon) {
        const Share::Weapon* weapon = data.getWeaponData(index);
        return weapon != nullptr ? weapon->StoneImage : "";
    }
    const Share::Character* hero = data.getCharacterData(index);
    return hero != nullptr ? hero->StoneImage : "";
}

// Follows the same kind rule as StoneImage, so both must be given the same kind and index for
// picture and name to match.
std::string ItemName(int kind, int index) {
    GameData& data = Data();
    if (kind == BattleUILayer::PopupWorldbossYesterdayResult::kRewardWeapon) {
        const Share::Weapon* weapon = data.getWeaponData(index);
        return weapon != nullptr ? weapon->name : "";
    }
    const Share::Character* hero = data.getCharacterData(index);
    return hero != nullptr ? hero->name : "";
}

// Empties the holder before setting the image, so an empty frame name leaves it blank instead of
// keeping the previous picture.
void SetImage(eng::Widget* holder, const std::string& frame) {
    if (holder == nullptr) {
        return;
    }
    holder->removeAllChildren();
    if (!frame.empty()) {
        Helper().SetImage(holder, frame);
    }
}

// Medals, gems and stones of a reward: each pair hidden when its amount is 0
// (or when there is no reward record at all).
void ShowReward(eng::Widget* parent, const Share::WorldBossReward* reward, int stoneKind,
                int stoneIndex) {
    // A null record counts as three zeros, which hides all three pairs. With 30 medals, 0 gems and
    // 2 stones, the medal pair shows "x30", the stone pair shows its image and "x2", and the gem
    // pair is hidden.
    const int medals = reward != nullptr ? reward->medal_count : 0;
    const int gems = reward != nullptr ? reward->cash : 0;
    const int stones = reward != nullptr ? reward->stone_count : 0;
    eng::Widget* medalImage = Find(parent, "Img_Medal");
    auto* medalValue = Find<eng::BitmapText>(parent, "Txt_MedalValue");
    eng::Widget* gemImage = Find(parent, "Img_Gem");
    auto* gemValue = Find<eng::BitmapText>(parent, "Txt_GemValue");
    eng::Widget* stoneImage = Find(parent, "Img_Pos");
    auto* stoneValue = Find<eng::BitmapText>(parent, "Txt_PieceValue");
    Show(medalImage, medals > 0);
    Show(medalValue, medals > 0);
    Show(gemImage, gems > 0);
    Show(gemValue, gems > 0);
    Show(stoneImage, stones > 0);
    Show(stoneValue, stones > 0);
    // Texts and the stone image are written only for amounts above 0; a hidden widget keeps
    // whatever it held, which is harmless while Show keeps it out of sight.
    if (medals > 0) {
        UIHelper::SetText(medalValue, Times(medals));
    }
    if (gems > 0) {
        UIHelper::SetText(gemValue, Times(gems));
    }
    if (stones > 0) {
        SetImage(stoneImage, StoneImage(stoneKind, stoneIndex));
        UIHelper::SetText(stoneValue, Times(stones));
    }
}

// Takes the popup's owner pointer by reference and sets it to null before calling ForgetPart. A
// second Clear, or one reached from inside ForgetPart, then finds no owner and does not report the
// part again.
void Forget(BattleUILayer*& owner, UIRoot* part) {
    if (BattleUILayer* battle = owner) {
        owner = nullptr;
        battle->ForgetPart(part);
    }
}

// A template because it reads the owner member from the concrete popup type. The owner is copied
// before Close, since Clear sets that member to null and the flag must still be reset if closing
// leads there. Without the reset the battle layer would go on holding this popup's flag as set.
template <class Popup>
void CloseAndClearFlag(Popup* popup, int flag) {
    BattleUILayer* battle = popup->owner;
    popup->Close(UIPopupRoot::CloseActionType::Fade);
    if (battle != nullptr) {
        battle->SetPopupChecker(flag, false);
    }
    Doc().PlayEffect(kSoundButton);
}

// Closing counts as closed too, so a second tap during the fade cannot run a button's work twice.
bool Closed(const UIPopupRoot* popup) {
    return popup->state == UIPopupRoot::State::Close || popup->state == UIPopupRoot::State::Closing;
}

}  // namespace

// ---- PopupWorldbossYesterdayResult ----

void BattleUILayer::PopupWorldbossYesterdayResult::Init(UILayer* uiLayer) {
    // The cast gives null when the layer is not a BattleUILayer; the popup still opens, and later
    // uses of owner check for null.
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, nullptr,
                      Helper().getUIFileName("Menu_World_BossRaid_Main_Popup_YesterdayResult"));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    GameData& data = Data();
    const Resource::Account* account = data.resourceData.account.get();
    eng::Widget* body = Find(panel != nullptr ? panel : widget, "Panel");
    // Without an account record the figures and the reward are left as the layout has them, while
    // the captions and the button below are still set up, so the popup can be closed.
    if (account != nullptr) {
        char grade[32];
        // A rankgrade of 12.5 becomes "(12.50%)"; the doubled percent sign prints one. snprintf
        // cuts off anything beyond the buffer instead of overrunning it.
        std::snprintf(grade, sizeof grade, "(%.2f%%)", static_cast<double>(account->rankgrade));
        h.SetChildText(body, "Txt_RankValue1", std::to_string(account->rank));
        h.SetChildText(body, "Txt_RankValue2", grade);
        h.SetChildText(body, "Txt_AccuDmgValue", account->damage.getString());
        h.SetChildText(body, "Txt_ChallengeValue", std::to_string(account->trycount));
        // The try count is shown twice: 7 tries read "7" as the challenge count and "x7" beside
        // the medal of the challenge reward.
        h.SetChildText(body, "Txt_Medal2Value", Times(account->trycount));
        // The amounts come from the record for the account's rank, but the stone's kind and index
        // come from GameData's own reward fields, not from that record as in PopupWorldbossReward.
        ShowReward(body, data.getWorldbossGradeToReward(account->rank), data.worldbossRewardType,
                   data.worldbossRewardData);
    }
    h.SetChildText(body, "Txt_RaidResult", UiText("YesterdayResult"));
    h.SetChildText(body, "Txt_MyRank", UiText("MyRank"));
    h.SetChildText(body, "Txt_AccuDmg", UiText("AccuDmg"));
    h.SetChildText(body, "Txt_Challenge", UiText("ChallengeCount"));
    h.SetChildText(body, "Txt_RankReward", UiText("RankReward"));
    h.SetChildText(body, "Txt_ChallengeReward", UiText("ChallengeReward"));
    confirm = Find<eng::Button>(body, "Btn_Confirm");
    h.SetChildText(confirm, "Txt_Confirm", UiText("RewardGet"));
    Doc().PlayEffect(kSoundOpen);
    OpenAction(OpenActionType::Bounce);
    eng::LayoutAnimator::play(widget, "RaidRewardEffect");
    OnTap(confirm, [this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, 0);
    });
}

void BattleUILayer::PopupWorldbossYesterdayResult::ButtonCallback(eng::Widget* sender,
                                                                  eng::TouchEventType event,
                                                                  int type) {
    if (!UIHelper::IsTap(sender, event) || type != 0 || Closed(this)) {
        return;
    }
    GameData& data = Data();
    if (owner != nullptr) {
        // The medal tables change with the new medals.
        owner->GetTopRankerMedal();
        owner->GetMyMedalRanking();
    }
    if (Resource::Account* account = data.resourceData.account.get()) {
        // Cleared before CheckWorldbossRewardAlarm runs, so that the check works on the updated
        // account.
        account->isreward = 0;
    }
    data.CheckWorldbossRewardAlarm();
    CloseAndClearFlag(this, kFlag);
}

// Sends a finished touch through the same path as a real one, so the tap and closing checks still
// apply; a type other than 0 does nothing.
void BattleUILayer::PopupWorldbossYesterdayResult::PressButton(int type) {
    ButtonCallback(confirm, eng::TouchEventType::kEnded, type);
}

// Forget comes before the base Clear, so the battle layer drops its reference while the popup is
// still whole.
void BattleUILayer::PopupWorldbossYesterdayResult::Clear() {
    Forget(owner, this);
    UIPopupRoot::Clear();
}

// ---- PopupWorldbossReward ----

void BattleUILayer::PopupWorldbossReward::Init(UILayer* uiLayer) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, nullptr,
                      Helper().getUIFileName("Menu_World_BossRaid_Main_Popup_Reward"));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    GameData& data = Data();
    eng::Widget* body = Find(panel != nullptr ? panel : widget, "Panel");
    // Panel names count from 1 and reward records from 0, so "Pnl_Rank1" shows record 0. A missing
    // record hides the whole row, and the 0s passed for kind and index are then not used.
    for (int i = 1; i <= kGrades; ++i) {
        const Share::WorldBossReward* reward = data.getWorldbossRewardData(i - 1);
        ShowReward(Find(body, "Pnl_Rank" + std::to_string(i)), reward,
                   reward != nullptr ? reward->reward_type : 0,
                   reward != nullptr ? reward->share_character_index : 0);
    }
    confirm = Find<eng::Button>(body, "Btn_Confirm");
    h.SetChildText(body, "Txt_RaidResult", UiText("RankReward"));
    h.SetChildText(body, "Txt_Exp1", UiText("RewardExp1"));
    eng::Widget* notice = Find(body, "RewardNotice");
    h.SetChildText(notice, "Txt_ThisWeekReward", UiText("ThisWeekReward"));
    h.SetChildText(confirm, "Txt_Confirm", UiText("Confirm"));
    // Record 0, the one in the first row, also feeds the notice; if it is missing, the notice
    // keeps the layout's own image and name.
    if (const Share::WorldBossReward* top = data.getWorldbossRewardData(0)) {
        SetImage(Find(notice, "Img_Pos"), StoneImage(top->reward_type, top->share_character_index));
        h.SetChildText(notice, "Txt_RewardName",
                       ItemName(top->reward_type, top->share_character_index));
    }
    Doc().PlayEffect(kSoundPopupOpen);
    OpenAction(OpenActionType::Bounce);
    OnTap(confirm, [this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, 0);
    });
}

void BattleUILayer::PopupWorldbossReward::ButtonCallback(eng::Widget* sender,
                                                         eng::TouchEventType event, int type) {
    if (!UIHelper::IsTap(sender, event) || type != 0 || Closed(this)) {
        return;
    }
    CloseAndClearFlag(this, kFlag);
}

void BattleUILayer::PopupWorldbossReward::PressButton(int type) {
    ButtonCallback(confirm, eng::TouchEventType::kEnded, type);
}

void BattleUILayer::PopupWorldbossReward::Clear() {
    Forget(owner, this);
    UIPopupRoot::Clear();
}

// ---- PopupWorldbossMainAlert ----

void BattleUILayer::PopupWorldbossMainAlert::Init(UILayer* uiLayer) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Menu_World_BossRaid_Main_Alert"));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = panel != nullptr ? panel : widget;
    h.SetChildText(body, "Txt_Caution", UiText("Caution"));
    // One number picks both the widget and its text: "Txt_3" gets "RaidConeceptExp3". A change to
    // the count needs matching widgets and text keys.
    for (int i = 1; i <= 4; ++i) {
        h.SetChildText(body, "Txt_" + std::to_string(i),
                       UiText("RaidConeceptExp" + std::to_string(i)));
    }
    confirm = Find<eng::Button>(body, "Btn_Confirm");
    h.SetChildText(confirm, "Txt_Confirm", UiText("Confirm"));
    Doc().PlayEffect(kSoundPopupOpen);
    OpenAction(OpenActionType::Bounce);
    OnTap(confirm, [this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, 0);
    });
}

void BattleUILayer::PopupWorldbossMainAlert::ButtonCallback(eng::Widget* sender,
                                                            eng::TouchEventType event, int type) {
    if (!UIHelper::IsTap(sender, event) || type != 0 || Closed(this)) {
        return;
    }
    CloseAndClearFlag(this, kFlag);
}

void BattleUILayer::PopupWorldbossMainAlert::PressButton(int type) {
    ButtonCallback(confirm, eng::TouchEventType::kEnded, type);
}

void BattleUILayer::PopupWorldbossMainAlert::Clear() {
    Forget(owner, this);
    UIPopupRoot::Clear();
}

// ---- PopupWorldbossNickName ----

void BattleUILayer::PopupWorldbossNickName::Init(UILayer* uiLayer) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, nullptr,
                      Helper().getUIFileName("Menu_World_BossRaid_Main_Popup_NickName"));
    // Emptied even when the layout fails to load, so a name typed in an earlier showing cannot be
    // submitted again.
    text.clear();
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = panel != nullptr ? panel : widget;
    okButton = Find<eng::Button>(body, "Btn_Ok");
    cancelButton = Find<eng::Button>(body, "Btn_Cancel");
    h.SetChildText(okButton, "Txt_Ok", UiText("Confirm"));
    h.SetChildText(cancelButton, "Btn_Cancel", UiText("Cancel"));
    h.SetChildText(body, "Txt_NickNameSetting", UiText("NickNameSet"));
    h.SetChildText(body, "Txt_Exp1", UiText("InputNickName"));
    h.SetChildText(body, "Txt_Exp2", UiText("TextLimit"));
    h.SetChildText(body, "Txt_Exp3", UiText("NickNameCaution"));
    field = Find<eng::TextField>(body, "TextField_24");
    Doc().PlayEffect(kSoundPopupOpen);
    OpenAction(OpenActionType::Bounce);
    if (field != nullptr) {
        field->addEventListener([this](eng::Widget* sender, eng::TextFieldEventType event) {
            TextFieldCallback(sender, event);
        });
    }
    OnTap(okButton, [this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, Ok);
    });
    OnTap(cancelButton, [this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, Cancel);
    });
}

void BattleUILayer::PopupWorldbossNickName::TextFieldCallback(eng::Widget* sender,
                                                              eng::TextFieldEventType) {
    // Copies the field's content on every event, whatever its type. The Ok button reads this copy
    // and not the field, so without this listener each name would be refused as empty.
    if (auto* typed = dynamic_cast<eng::TextField*>(sender)) {
        text = typed->getString();
    }
}

// Accepts one or more unaccented Latin letters and nothing else: "Abc" passes, while "", "Abc1"
// and "a b" fail. Letters outside ASCII fail too, because their UTF-8 bytes lie outside both
// ranges.
bool BattleUILayer::PopupWorldbossNickName::CheckNickName(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (unsigned char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter) {
            return false;
        }
    }
    return true;
}

void BattleUILayer::PopupWorldbossNickName::ButtonCallback(eng::Widget* sender,
                                                           eng::TouchEventType event, int type) {
    // There is no test for an unknown type here, unlike in the popups with one button: whatever is
    // not Ok just closes the popup, as Cancel does.
    if (!UIHelper::IsTap(sender, event) || Closed(this)) {
        return;
    }
    BattleUILayer* battle = owner;
    if (type == Ok && battle != nullptr) {
        // Both branches go on to the closing code below. A refused name brings up the alert and
        // this popup closes as well, so the player has to open it again to retry.
        if (CheckNickName(text)) {
            battle->ChangeNickname(text);
        } else {
            battle->CreatePopup(UIPopupCommon::OkOnly, UiText("NickNameAlert"), nullptr, nullptr);
        }
    }
    // Ends text input before the popup starts to fade, so no more typing reaches a field that is
    // on its way out.
    if (field != nullptr && field->isAttached()) {
        field->detach();
    }
    CloseAndClearFlag(this, kFlag);
}

// Any type but Ok is sent through the cancel button, with the type passed on unchanged.
void BattleUILayer::PopupWorldbossNickName::PressButton(int type) {
    ButtonCallback(type == Ok ? okButton : cancelButton, eng::TouchEventType::kEnded, type);
}

void BattleUILayer::PopupWorldbossNickName::Clear() {
    // Repeats the detach for a popup that is cleared without a button having been pressed;
    // isAttached keeps it from running twice.
    if (field != nullptr && field->isAttached()) {
        field->detach();
    }
    // Dropped before the base Clear so that no pointer to the field outlives the layout's
    // clean-up.
    field = nullptr;
    Forget(owner, this);
    UIPopupRoot::Clear();
}

// ---- PopupTutorialWorldboss ----

void BattleUILayer::PopupTutorialWorldboss::Init(UILayer* uiLayer) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("BossRaidUnlock"));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = panel != nullptr ? panel : widget;
    h.SetChildText(body, "Txt_Get", UiText("Unlocked"));
    h.SetChildText(body, "Txt_Get_0", UiText("UnlockedRaid"));
    confirm = Find<eng::Button>(body, "Btn_Confirm");
    h.SetChildText(confirm, "Txt_Confirm", UiText("Shortcuts"));
    // Saved as soon as the popup is built, not when the button is pressed. It sits after the
    // widget check, so a layout that fails to load does not reach it.
    Doc().SetTutoWorldbossLocalSave();
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundPopupOpen);
    eng::LayoutAnimator::play(widget, "Animation0");
    OnTap(confirm, [this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, 0);
    });
}

void BattleUILayer::PopupTutorialWorldboss::ButtonCallback(eng::Widget* sender,
                                                           eng::TouchEventType event, int type) {
    if (!UIHelper::IsTap(sender, event) || type != 0 || Closed(this)) {
        return;
    }
    BattleUILayer* battle = owner;
    // The button is a shortcut: it opens the world map first and then closes this popup. Without
    // an owner it only closes.
    if (battle != nullptr) {
        battle->OpenMenuWorldMap();
    }
    // Stops the animation Init started on this widget before the closing fade begins, so the two
    // do not run on it together.
    eng::LayoutAnimator::stopAll(widget);
    CloseAndClearFlag(this, kFlag);
}
