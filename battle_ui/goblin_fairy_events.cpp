/*
 * Shows the goblin's appearance, the reward it leaves, the fairy's gold offer and the rows that
 * tell where an item can be got. Each part fills its layout's texts in its Init and stops there if
 * the layout gave no widget; taps go through a handler that first asks UIHelper::IsTap. The goblin
 * banner clears itself when its animation ends, while the two popups close on their buttons. Only
 * the fairy popup changes the player's data, by adding gold; the goblin popup merely displays the
 * reward it is handed.
 */
#include "battle_ui/goblin_fairy_events.h"

#include <cstdio>
#include <string>

#include "app/document.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "engine/layout_animation.h"
#include "play/animation_object.h"
#include "play/battle_monster.h"
#include "play/battle_scene.h"
#include "ui/common_popups.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr int kSoundButton = 2;
constexpr int kSoundPopupOpen = 15;
constexpr int kSoundReward = 16;
constexpr const char* kGoblinAnimation = "Goblin_Appear_Ani";
// Gems have no design record to take a picture from, unlike hero and weapon stones, so their row's
// image is fixed here.
constexpr const char* kGemPicture = "Gem.png";

eng::Widget* Child(eng::Widget* parent, const char* name) {
    return Helper().FindChild<eng::Widget>(parent, name);
}

// The goblins met today: the progress of the daily quest of type 4.
int GoblinsMetToday() {
    const Resource::Daily_Quest* quest =
        Data().getRDailyQuestData(BattleUILayer::PopupGoblinReward::kGoblinQuest);
    // Without the quest's record the count is 0, and the reward popup then reads as if the whole
    // daily allowance were left.
    return quest != nullptr ? quest->data : 0;
}

}  // namespace

// ---- EventGoblin ----

void BattleUILayer::EventGoblin::Init(UILayer* uiLayer) {
    UIRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Event_Goblin", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    h.SetChildText(Child(widget, "Panel"), "Txt_Goblin", UiText("GoblinAppear"));
    // The banner takes no touch itself, so it does not hold up play while its animation runs.
    widget->setTouchEnabled(false);
    // The animation is an action of the widget: Clear stops it with the part.
    eng::LayoutAnimator::play(widget, kGoblinAnimation, [this]() { Clear(); });
    Doc().PlayEffect(kSoundAppear);
}

// Runs as the animation's own end handler, or earlier when something else ends the part. In the
// early case the animation has to stop first, or its handler would call Clear again on a part
// already torn down.
void BattleUILayer::EventGoblin::Clear() {
    if (widget != nullptr) {
        eng::LayoutAnimator::stop(widget, kGoblinAnimation);
    }
    if (auto* battle = dynamic_cast<BattleUILayer*>(layer)) {
        battle->ForgetPart(this);
    }
    UIRoot::Clear();
}

// ---- PopupGoblinReward ----

void BattleUILayer::PopupGoblinReward::Init(UILayer* uiLayer, const GoblinRewardData* reward) {
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_Goblin_Reward", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    confirmButton = h.FindChild<eng::Button>(body, "Btn_Confirm");
    h.SetChildText(confirmButton, "Txt_Confirm", UiText("Confirm"));
    h.SetChildText(body, "Txt_Reward_1", UiText("GetGold"));
    goldLabel = h.FindChild<eng::BitmapText>(body, "Txt_Reward_1_Value");
    remainLabel = h.FindChild<eng::BitmapText>(body, "Txt_GoblinAppear_Value");
    list = h.FindChild<eng::ListView>(body, "ListView");
    noRewardLabel = Child(body, "Txt_Reward_No");
    h.SetChildText(body, "Txt_Reward_No", UiText("NoReward"));
    h.SetChildText(body, "Txt_Get", UiText("GoblinTrophy"));
    eng::Widget* effectPos = Child(widget, "EffectPos");

    // the effect first, the panel after 0.6 s
    if (panel != nullptr) {
        // Only the panel is hidden, not the whole widget, because the effect hangs on "EffectPos"
        // under the widget and has to be seen first.
        panel->setVisible(false);
    }
    if (effectPos != nullptr) {
        effectPos->addChild(AnimationObject::createWithIndex(kRewardEffect));
    }
    // The rest of Init runs before the delay is over, so the labels and rows are complete by the
    // time AfterEffect shows the panel.
    widget->runAction(eng::Sequence::create(
        {eng::Delay::create(kPanelDelay), eng::CallFunction::create([this]() { AfterEffect(); })}));

    const int met = GoblinsMetToday();
    UIHelper::SetText(goldLabel, reward != nullptr ? reward->money.getString() : "0");
    // The text takes the goblins left first and those met second: with a limit of 5 a day and 2
    // met it would get 3 and 2.
    UIHelper::SetText(remainLabel,
                      FormatChecked("RemainGoblinAppearChance", UiText("RemainGoblinAppearChance"),
                                    {kGoblinsPerDay - met, met}));
    if (reward != nullptr) {
        // Makes one row for a picture and a count. The part goes into `rows`, which Clear needs
        // for its teardown, and its widget into the list; a row whose layout does not load is
        // skipped.
        auto addRow = [this](const std::string& picture, int count) {
            eng::Widget* row = GoblinRewardList::getWidget();
            if (row == nullptr) {
                return;
            }
            auto* part = new GoblinRewardList();
            part->Init(layer, this, row, picture, count);
            rows.push_back(part);
            if (list != nullptr) {
                list->pushBackItem(row);
            }
        };
        // Gems come first, then hero stones, then weapon stones. A gem count of 0 adds no row.
        if (reward->cashCount > 0) {
            addRow(kGemPicture, reward->cashCount);
        }
        // a stone of a hero or weapon with no design has no row
        for (const auto& stone : reward->characterStones) {
            // In each stone entry `first` is the design's id and `second` the number of stones
            // gained.
            if (const Share::Character* hero = Data().getCharacterData(stone.first)) {
                addRow(hero->StoneImage, stone.second);
            }
        }
        for (const auto& stone : reward->weaponStones) {
            if (const Share::Weapon* weapon = Data().getWeaponData(stone.first)) {
                addRow(weapon->StoneImage, stone.second);
            }
        }
    }
    // Only rows count here, not gold: a reward of 500 gold with no gems or stones still enables
    // the no-reward text next to the 500. A null reward ends up the same way, with "0" as its
    // gold.
    if (noRewardLabel != nullptr) {
        noRewardLabel->setEnabled(list == nullptr || list->getItems().empty());
    }
    OnTap(confirmButton, [this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, 0);
    });
}

// The second half of opening, run once by the sequence Init started. The panel must be visible
// before the bounce begins, or the opening motion would not be seen.
void BattleUILayer::PopupGoblinReward::AfterEffect() {
    if (panel != nullptr) {
        panel->setVisible(true);
    }
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundReward);
    Doc().PlayEffect(kSoundPopupOpen);
}

void BattleUILayer::PopupGoblinReward::ButtonCallback(eng::Widget* sender,
                                                      eng::TouchEventType event, int) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    // Confirming grants nothing; the button just dismisses the display.
    Close(CloseActionType::Fade);
    Doc().PlayEffect(kSoundButton);
}

void BattleUILayer::PopupGoblinReward::Clear() {
    // The rows go first, while the list that holds their widgets still exists; the base teardown
    // takes the popup's own widget afterwards.
    ClearRows(rows, list);
    if (auto* battle = dynamic_cast<BattleUILayer*>(layer)) {
        battle->ForgetPart(this);
    }
    UIPopupRoot::Clear();
}

eng::Widget* BattleUILayer::PopupGoblinReward::GoblinRewardList::getWidget() {
    eng::Widget* layout =
        UIRoot::getWidget(Helper().getUIFileName("Popup_Goblin_Reward_List", true));
    return layout;
}

void BattleUILayer::PopupGoblinReward::GoblinRewardList::Init(UILayer* uiLayer, UIRoot* popup,
                                                              eng::Widget* row, std::string picture,
                                                              int count) {
    // Wraps a widget that is already loaded, instead of naming a layout file, since addRow has to
    // know that the row exists before it makes a part for it.
    UIListRoot::Init(uiLayer, popup, row);
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    h.SetImage(Child(widget, "Pos_RewardIcon"), picture);
    h.SetChildText(widget, "Txt_EA", std::to_string(count));
}

// ---- PopupFairyAD ----

void BattleUILayer::PopupFairyAD::Init(UILayer* uiLayer, Number offered) {
    // Null when the layer is of another type; ADSComplete then still adds the gold but shows no
    // banner and sends nothing.
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    gold = offered;
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_Fairy_AD", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    h.SetChildText(body, "Txt_BuffContent", gold.getString());
    h.SetChildText(body, "Txt_Get", UiText("FairyGift"));
    h.SetChildText(body, "Txt_Content", UiText("FairyGoldExp"));
    cancelButton = h.FindChild<eng::Button>(body, "Btn_Cancel");
    watchButton = h.FindChild<eng::Button>(body, "Btn_Confirm");
    h.SetChildText(cancelButton, "Txt_Confirm", UiText("Cancel"));
    h.SetChildText(watchButton, "Txt_Confirm", UiText("WatchAds"));
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundPopupOpen);
    OnTap(watchButton, [this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, Watch);
    });
    OnTap(cancelButton, [this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, Cancel);
    });
}

void BattleUILayer::PopupFairyAD::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                 ButtonType type) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    // Both buttons close the popup, and only Watch pays out.
    if (type == Watch) {
        // granted at once: the advertisement's end is not awaited
        Doc().ShowRandomAd();
        // The grant reads `owner` and `gold` from this popup, so it comes before the close that
        // leads to its teardown.
        ADSComplete();
    }
    Close(CloseActionType::Fade);
    Doc().PlayEffect(kSoundButton);
}

void BattleUILayer::PopupFairyAD::ADSComplete() {
    if (owner != nullptr) {
        owner->CreateAlarmMessage(AlarmKind::FairyGold, gold.getString());
    }
    // The gold is added whether or not a banner could be shown, and before SendUUD, so the scene
    // is called with the gold already in the player's data.
    Data().AddMoneyIgnoreCapacity(gold);
    if (owner != nullptr && owner->getScene() != nullptr) {
        owner->getScene()->SendUUD();
    }
}

// ---- GetItemList ----

void BattleUILayer::GetItemList::InitWithStage(UILayer* uiLayer, UIRoot* parentPart, int area,
                                               int stage, TouchHandler callback) {
    UIRoot::Init(uiLayer, parentPart, Helper().getUIFileName("Get_Item_Stage", true));
    // Must be set before ChangeStage, which ignores a row of any other kind.
    kind = Stage;
    ChangeStage(area, stage, std::move(callback));
}

// Points a stage row at another area and stage without loading its layout again. Everything that
// depends on the pair is set here, so the first fill and later changes take the same path.
void BattleUILayer::GetItemList::ChangeStage(int area, int stage, TouchHandler callback) {
    if (kind != Stage || widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    h.SetChildText(widget, "Txt_CampaignStage", UiText("WorldStage"));
    auto* go = h.FindChild<eng::Button>(widget, "Btn_Go");
    h.SetChildText(go, "Txt_go", UiText("Shortcuts"));
    // A locked stage shows the dark image and leaves the button not bright. That also disables the
    // shortcut, as IsTap accepts only a bright sender.
    const bool unlocked = Data().IsWorldStageUnlock(area, stage);
    if (eng::Widget* dark = Child(widget, "Image_Dark")) {
        dark->setVisible(!unlocked);
    }
    if (go != nullptr) {
        go->setBright(unlocked);
    }
    h.SetChildText(
        widget, "Txt_AreaName",
        FormatChecked("WorldStageTitle", Doc().getDataDialogString("WorldStageTitle"), {area}));
    char name[32];
    // Area 3 and stage 12 give "3-12". Two ints of at most 11 characters each, the dash and the
    // terminator need 24 bytes, so 32 are enough.
    std::snprintf(name, sizeof name, "%d-%d", area, stage);
    h.SetChildText(widget, "Txt_StageName", name);
    if (go != nullptr) {
        // Area, stage and callback are captured by value because the handler runs long after this
        // call has returned.
        go->addTouchEventListener(
            [this, area, stage, callback](eng::Widget* sender, eng::TouchEventType event) {
                ButtonCallbackStage(sender, event, area, stage, callback);
            });
    }
}

void BattleUILayer::GetItemList::ButtonCallbackStage(eng::Widget* sender, eng::TouchEventType event,
                                                     int area, int stage,
                                                     const TouchHandler& callback) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    if (auto* battle = dynamic_cast<BattleUILayer*>(layer)) {
        // Done before the callback, while this row and its `layer` are sure to exist. The page is
        // opened with its popup argument off and no party.
        battle->OpenMenuWorldStage(area, stage, false, nullptr);
    }
    // the callback may close the popup that holds this row
    Document& doc = Doc();
    if (callback) {
        callback(sender, event);
    }
    // From here on no member of the row is read, only `doc` and the by-value area and stage, since
    // the row may be gone.
    doc.PlayEffect(kSoundButton);
    // The event carries the stage as the single index WorldStageIndex makes of the pair, not as
    // the "3-12" style of text on the row.
    doc.EventTracking(kEventEvolveGo, "EVOLVE_GO",
                      std::to_string(Document::WorldStageIndex(area, stage)));
}

void BattleUILayer::GetItemList::InitWithGoblin(UILayer* uiLayer, UIRoot* parentPart) {
    UIRoot::Init(uiLayer, parentPart, Helper().getUIFileName("Get_Item_Goblin", true));
    // This kind has no button and no stage, so ChangeStage leaves such a row alone.
    kind = Goblin;
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    h.SetChildText(widget, "Txt_Content_1", UiText("Goblin"));
    h.SetChildText(widget, "Txt_Content_2", UiText("GoblinExp"));
}

void BattleUILayer::GetItemList::InitWithRandomBox(UILayer* uiLayer, UIRoot* parentPart,
                                                   TouchHandler callback) {
    UIRoot::Init(uiLayer, parentPart, Helper().getUIFileName("Get_Item_Gacha", true));
    kind = RandomBox;
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    h.SetChildText(widget, "Txt_Content_1", UiText("Chest"));
    h.SetChildText(widget, "Txt_Content_2", UiText("ChestExp"));
    auto* go = h.FindChild<eng::Button>(widget, "Btn_Go");
    h.SetChildText(go, "Txt_go", UiText("Shortcuts"));
    // The button is never dimmed here, unlike a stage row's, as no unlock condition is checked.
    if (go != nullptr) {
        go->addTouchEventListener([this, callback](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallbackRandomBox(sender, event, callback);
        });
    }
}

void BattleUILayer::GetItemList::ButtonCallbackRandomBox(eng::Widget* sender,
                                                         eng::TouchEventType event,
                                                         const TouchHandler& callback) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    Document& doc = Doc();
    // The row opens no page itself: where the shortcut leads is up to the callback, and without
    // one a tap only plays the sound. The callback may remove the row, so nothing after it reads a
    // member.
    if (callback) {
        callback(sender, event);
    }
    doc.PlayEffect(kSoundButton);
}
