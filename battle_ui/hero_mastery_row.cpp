/*
 * Fills one mastery row and opens the mastery popup from its information button. Init looks up the
 * row's texts and hooks the button to ButtonCallback; Update then takes the mastery to show and
 * rewrites only what differs from the values last drawn. The mastery pointer kept by Update is
 * what a later tap hands to the battle layer, so a tap before the first Update does nothing.
 */
#include "battle_ui/hero_mastery_row.h"

#include <cstdio>
#include <string>

#include "app/document.h"
#include "battle_ui/screen_access.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr int kSoundButton = 2;

}  // namespace

eng::Widget* BattleUILayer::InnerCharacter::InfoPanel::MasteryList::getWidget() {
    return UIRoot::getWidget(Helper().getUIFileName("HeroIn_Mastery_List", true));
}

void BattleUILayer::InnerCharacter::InfoPanel::MasteryList::Init(UILayer* uiLayer,
                                                                 UIRoot* parentPart,
                                                                 eng::Widget* row) {
    UIListRoot::Init(uiLayer, parentPart, row);
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    levelText = h.FindChild<eng::BitmapText>(widget, "Txt_Train_Lv");
    nameText = h.FindChild<eng::BitmapText>(widget, "Txt_Train_Name");
    contentText = h.FindChild<eng::BitmapText>(widget, "Txt_Train_Content");
    infoButton = h.FindChild<eng::Button>(widget, "Btn_Info");
    if (infoButton != nullptr) {
        infoButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Info);
        });
    }
}

void BattleUILayer::InnerCharacter::InfoPanel::MasteryList::Update(Resource::Mastery* shown) {
    if (widget == nullptr || shown == nullptr || shown->share == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    if (mastery != shown) {
        mastery = shown;
        UIHelper::SetText(nameText, shown->share->name);
        // Forces the level test below to fire: going from one mastery at level 5 to another at
        // level 5 would otherwise keep the old effect text.
        lastLevel = -1;
    }
    if (h.UpdateIfChanged(lastLevel, shown->lv)) {
        char level[32];
        std::snprintf(level, sizeof level, "Lv.%d", shown->lv);
        UIHelper::SetText(levelText, level);
        UIHelper::SetText(contentText, h.StringMasteryExp(shown));
    }
    // A mastery without an owner counts as not learnable. The cached flag isn't reset for a new
    // mastery, because the button keeps its look from one to the next.
    const bool learnable = shown->owner != nullptr && shown->owner->owned && shown->isLearnAble;
    // The button starts bright, as the cache does.
    if (h.UpdateIfChanged(lastLearnable, learnable) && infoButton != nullptr) {
        infoButton->setBright(learnable);
    }
}

void BattleUILayer::InnerCharacter::InfoPanel::MasteryList::ButtonCallback(
    eng::Widget* sender, eng::TouchEventType event, ButtonType type) {
    if (!UIHelper::IsTap(sender, event) || type != Info || mastery == nullptr) {
        return;
    }
    if (auto* battle = dynamic_cast<BattleUILayer*>(layer)) {
        battle->CreatePopupMastery(mastery);
    }
    Doc().PlayEffect(kSoundButton);
}
