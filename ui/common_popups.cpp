/*
 * Builds the game's small overlays: a confirm box with one or two buttons, a banner that closes
 * itself, a loading cover and the windows that present a new reward or statue. Their Init methods
 * load a layout through UIHelper, find its children by name and fill them with texts from
 * Document. Button events pass UIHelper::IsTap before anything happens. The reward windows play
 * "Start" once and then "Loop"; closing one in the battle scene also clears its popup flag in the
 * running battle layer, which the confirm box does just for a battle owner.
 */
#include "ui/common_popups.h"

#include <algorithm>
#include <cstdio>

#include "app/document.h"
#include "battle_ui/battle_ui_layer.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "engine/layout_animation.h"
#include "ui/common_widgets.h"
#include "ui/ui_helper.h"

namespace {

UIHelper& Helper() {
    return *UIHelper::getInstance();
}

std::string UiText(const std::string& key, int index = -1) {
    return Document::getInstance()->getDataUiString(key, index);
}

std::string DialogText(const std::string& key, int index = -1) {
    return Document::getInstance()->getDataDialogString(key, index);
}

void PlaySound(int index) {
    Document::getInstance()->PlayEffect(index);
}

// The format must take a string and then an int, in this order: "%s X %d" with "Ticket" and 3
// gives "Ticket X 3". A result over 511 bytes is cut off, still with its end mark.
std::string Printf(const char* format, const std::string& a, int b) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, a.c_str(), b);
    return buffer;
}

}  // namespace

// ---- UIPopupCommon ----

void UIPopupCommon::Init(std::string text) {
    // The part common to both variants. It finds the two button panels, so InitWithOK and
    // InitWithOKCancel have to call it before they look for their buttons.
    UIPopupRoot::Init(nullptr, nullptr, Helper().getUIFileName("Common_Popup", true));
    panelOkOnly = Helper().FindChild<eng::Widget>(panel, "Panel_Ok_Only");
    panelOkOrCancel = Helper().FindChild<eng::Widget>(panel, "Panel_Ok_Or_Cancel");
    content = Helper().FindChild<eng::BitmapText>(panel, "Txt_Popup_Content");
    UIHelper::SetText(Helper().FindChild<eng::BitmapText>(panel, "Txt_Gold_Caps_Up"),
                      UiText("Notifications"));
    OpenAction(OpenActionType::Bounce);
    UIHelper::SetText(content, text);
    PlaySound(15);
}

// Opens the box with a single button. The owner is stored for CloseCallback, which uses it to
// decide whether the battle's popup flag has to be cleared. An empty handler is allowed: the
// button then just closes the box.
void UIPopupCommon::InitWithOK(std::string text, TouchHandler ok, int owner) {
    ownerKind = owner;
    twoButton = false;
    Init(std::move(text));
    okButton = Helper().FindChild<eng::Button>(panelOkOnly, "Btn_Ok");
    if (okButton != nullptr) {
        Helper().SetChildText(okButton, "Txt_Confirm", UiText("Confirm"));
        // The handler is captured by value because the tap comes long after this method has
        // returned. The listener also holds this, so the popup must live as long as its button can
        // be tapped.
        okButton->addTouchEventListener([this, ok](eng::Widget* sender, eng::TouchEventType event) {
            CloseCallback(sender, event, ok);
        });
    }
    // The layout holds both button panels, so the one not in use has to be switched off here.
    if (panelOkOrCancel != nullptr) {
        panelOkOrCancel->setEnabled(false);
    }
}

void UIPopupCommon::InitWithOKCancel(std::string text, TouchHandler ok, TouchHandler cancel,
                                     int owner) {
    ownerKind = owner;
    twoButton = true;
    Init(std::move(text));
    // Both panels have a "Btn_Ok", so the search starts at the panel in use and not at the whole
    // popup; otherwise the hidden button could be the one wired up.
    okButton = Helper().FindChild<eng::Button>(panelOkOrCancel, "Btn_Ok");
    cancelButton = Helper().FindChild<eng::Button>(panelOkOrCancel, "Btn_Cancel");
    if (okButton != nullptr) {
        Helper().SetChildText(okButton, "Txt_Confirm", UiText("Confirm"));
        okButton->addTouchEventListener([this, ok](eng::Widget* sender, eng::TouchEventType event) {
            CloseCallback(sender, event, ok);
        });
    }
    if (cancelButton != nullptr) {
        Helper().SetChildText(cancelButton, "Txt_Cancel", UiText("Cancel"));
        // Cancel goes through the same CloseCallback as OK. It closes the box and clears the flag
        // in the same way and differs just in the handler that is run.
        cancelButton->addTouchEventListener(
            [this, cancel](eng::Widget* sender, eng::TouchEventType event) {
                CloseCallback(sender, event, cancel);
            });
    }
    if (panelOkOnly != nullptr) {
        panelOkOnly->setEnabled(false);
    }
}

// Closes the box first, then clears the battle's flag and calls the handler last. A handler may
// therefore open another common popup and set the flag again; if the flag were cleared after the
// handler, that new popup would lose it.
void UIPopupCommon::CloseCallback(eng::Widget* sender, eng::TouchEventType event,
                                  const TouchHandler& handler) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    // Read before Close(), so that nothing after it depends on a member of a popup that is going
    // away.
    bool battleOwner = ownerKind == kOwnerBattle;
    Close(CloseActionType::Fade);
    if (battleOwner) {
        // The battle may have ended while the box was open, in which case there is no flag to
        // clear.
        if (BattleUILayer* battle = BattleUILayer::getRunning()) {
            battle->SetPopupChecker(kCommonPopupFlag, false);
        }
    }
    if (handler) {
        handler(sender, eng::TouchEventType::kEnded);
    }
    PlaySound(2);
}

// ---- AlarmMessage ----

void AlarmMessage::Init(UILayer* layer, int kind, std::string text) {
    this->kind = kind;
    // The flag picks the layout and decides whether "Btn_Go" is wired. The same three kinds have a
    // case in ButtonCallback, so a new kind with a link must be added in both places.
    hasLink = kind == AlarmKind::DailyQuest || kind == AlarmKind::Achievement ||
              kind == AlarmKind::WorldStage;
    UIPopupRoot::Init(layer, nullptr,
                      Helper().getUIFileName(hasLink ? "AlarmMessage_Link" : "AlarmMessage", true));
    title = Helper().FindChild<eng::BitmapText>(panel, "Txt_Info");
    content = Helper().FindChild<eng::BitmapText>(Helper().FindChild<eng::Widget>(panel, "Panel0"),
                                                  "Txt_Content");
    if (hasLink) {
        auto* go = Helper().FindChild<eng::Button>(panel, "Btn_Go");
        if (go != nullptr) {
            Helper().SetChildText(go, "Txt_Link", UiText("Shortcuts"));
            go->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
                ButtonCallback(sender, event, 0);
            });
        }
    }
    OpenAction(OpenActionType::Slide);
    UIHelper::SetText(title, DialogText("AlarmMessageTitle", kind));
    std::string format = DialogText("AlarmMessageExp", kind);
    // The first argument names the text with its kind added, so kind 3 gives "AlarmMessageExp3".
    // The format itself comes from the dialog table, with the caller's text as its one argument.
    UIHelper::SetText(content, FormatChecked("AlarmMessageExp" + std::to_string(kind), format,
                                             {std::move(text)}));
    // Does not close the banner now but starts the countdown, so whoever opens a banner need not
    // close it.
    Close();
    PlaySound(13);
}

// Queues the closing in place of doing it at once: a wait of kShowSeconds, the slide out, then the
// sound. The base class's Close is named in full in the callback, because this method would only
// queue another wait.
void AlarmMessage::Close() {
    if (widget == nullptr) {
        return;
    }
    // On the banner's own widget: it stops when the banner goes.
    widget->runAction(eng::Sequence::create(
        {eng::Delay::create(kShowSeconds),
         eng::CallFunction::create([this] { UIPopupRoot::Close(CloseActionType::Slide); }),
         eng::CallFunction::create([] { PlaySound(34); })}));
}

// Integer division makes one area of 50 stage levels: level 50 gives (49 / 5 + 10) / 10 = 1 and
// level 51 gives (50 / 5 + 10) / 10 = 2. The second value is a cap: with level 120 the first part
// is 3, but a worldStageLv of 25 lowers the result to 2.
int AlarmMessage::ShortcutArea(int stageLv, int worldStageLv) {
    return std::min(((stageLv - 1) / 5 + 10) / 10, worldStageLv / 10);
}

// Opens the menu that belongs to the banner's kind. It does not close the banner, which goes when
// its own countdown ends, and it does nothing when no battle is running.
void AlarmMessage::ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int button) {
    if (!UIHelper::IsTap(sender, event) || button != 0) {
        return;
    }
    BattleUILayer* battle = BattleUILayer::getRunning();
    if (battle == nullptr) {
        return;
    }
    switch (kind) {
        case AlarmKind::DailyQuest:
            battle->OpenMenuDailyQuest();
            break;
        case AlarmKind::Achievement:
            battle->OpenMenuAchievement();
            break;
        case AlarmKind::WorldStage: {
            // Without an account there are no levels to compute an area from, so the map is not
            // opened.
            const Resource::Account* account = GameData::getInstance()->resourceData.account.get();
            if (account != nullptr) {
                battle->OpenMenuWorldStage(ShortcutArea(account->stage_lv, account->worldStageLv),
                                           1, false, nullptr);
            }
            break;
        }
        default:
            break;
    }
}

// ---- Loading ----

void Loading::Init(UILayer* layer, int kind) {
    UIRoot::Init(layer, nullptr, Helper().getUIFileName("Loading", true));
    spinner = Helper().FindChild<eng::Widget>(widget, "Loading");
    this->kind = kind;
    if (kind == NoSpinner && spinner != nullptr) {
        spinner->setVisible(false);
    }
    // Calls the base class directly, past the override below, so the cover starts disabled and no
    // spinner is touched. It appears when setEnabled(true) is called.
    UIRoot::setEnabled(false);
}

// Enabling also starts the spinner according to kind: at once for Spinner, after kSpinnerDelay for
// DelayedSpinner, and not at all for NoSpinner. With the delay, a short wait covers the screen
// without a spinner flashing up.
void Loading::setEnabled(bool enabled) {
    UIRoot::setEnabled(enabled);
    if (!enabled || widget == nullptr) {
        return;
    }
    if (kind == DelayedSpinner) {
        // Hides the spinner and stops its animation first, as an earlier use may have left them
        // on.
        PlayAction(false);
        // On the widget, so that Clear() stops a start that is still pending.
        widget->runAction(
            eng::Sequence::create({eng::Delay::create(kSpinnerDelay),
                                   eng::CallFunction::create([this] { PlayAction(true); })}));
    } else if (kind == Spinner) {
        PlayAction(true);
    }
}

void Loading::Clear() {
    if (widget != nullptr) {
        // Must come before the base class's Clear(), because a pending start would call PlayAction
        // on this object later.
        widget->stopAllActions();
    }
    UIRoot::Clear();
}

// Switches the spinner's visibility and the animation together. The animation is played on the
// whole layout and not on the spinner node, which is why both pointers are needed.
void Loading::PlayAction(bool on) {
    if (spinner == nullptr || widget == nullptr) {
        return;
    }
    spinner->setVisible(on);
    if (on) {
        eng::LayoutAnimator::play(widget, "Animation0");
    } else {
        eng::LayoutAnimator::stop(widget, "Animation0");
    }
}

// ---- EventGet ----

void EventGet::InitCommon(UILayer* layer, const std::string& layout) {
    // The part common to the "Event_GetHero" and "Event_Stone" layouts. It sets widget,
    // imageHolder and confirmButton, so callers run it before they fill in a picture or a text.
    UIRoot::Init(layer, nullptr, Helper().getUIFileName(layout, true));
    imageHolder = Helper().FindChild<eng::Widget>(widget, "Pos_Img");
    confirmButton = Helper().FindChild<eng::Button>(widget, "Btn_Confirm");
    if (confirmButton != nullptr) {
        Helper().SetChildText(confirmButton, "Txt_Confirm", UiText("Confirm"));
        confirmButton->addTouchEventListener(
            [this](eng::Widget* sender, eng::TouchEventType event) {
                CloseCallback(sender, event);
            });
    }
    ChangeState(State::Start);
}

// "Start" is given a callback that comes back here with Loop, so the window goes on by itself.
// "Loop" has no callback, which makes it the last state until Clear() stops it.
void EventGet::ChangeState(State state) {
    this->state = state;
    if (widget == nullptr) {
        return;
    }
    if (state == State::Start) {
        eng::LayoutAnimator::play(widget, "Start", [this] { ChangeState(State::Loop); });
    } else {
        eng::LayoutAnimator::play(widget, "Loop");
    }
}

void EventGet::Init(UILayer* layer, Resource::Character* hero) {
    InitCommon(layer, "Event_GetHero");
    const Share::Character* design = hero != nullptr ? hero->share : nullptr;
    // The window is already open with a working confirm button at this point. Without a design it
    // stays so, with no picture, name or sound, and the player can still close it.
    if (design == nullptr) {
        return;
    }
    if (imageHolder != nullptr) {
        CharacterIcon* icon = CharacterIcon::create(design, nullptr);
        icon->Win();
        imageHolder->addChild(icon);
    }
    std::string titleText;
    int kind = Hero;
    // Type 1 gets the title for monsters and the kind that selects "Pnl_Monster" and the coin
    // value below.
    if (design->type == 1) {
        titleText = DialogText("MonsterAcquire");
        kind = MonsterHero;
    } else {
        titleText = DialogText("CharacterAcquire");
    }
    InitCharacterWeapon(titleText, design->name, kind, design->grade);
}

void EventGet::Init(UILayer* layer, Resource::Weapon* weapon) {
    InitCommon(layer, "Event_GetHero");
    const Share::Weapon* design = weapon != nullptr ? weapon->share : nullptr;
    if (design == nullptr) {
        return;
    }
    Helper().SetImage(imageHolder, design->Image);
    InitCharacterWeapon(DialogText("WeaponAcquire"), design->name, Weapon, design->grade);
}

// Fills the texts shared by heroes and weapons and leaves one of the three value panels on. It
// needs widget, so InitCommon must have run before.
void EventGet::InitCharacterWeapon(const std::string& titleText, const std::string& nameText,
                                   int kind, int grade) {
    title = Helper().FindChild<eng::BitmapText>(widget, "Txt_Get");
    name = Helper().FindChild<eng::BitmapText>(widget, "Txt_GetName");
    starPanel = Helper().FindChild<eng::Widget>(widget, "Star_Panel");
    UIHelper::SetText(title, titleText);
    UIHelper::SetText(name, nameText);
    Helper().SetGradeImage(starPanel, grade);
    // The kind is compared with the index in this array, so the order of the names must match the
    // values of Hero, MonsterHero and Weapon.
    static const char* const kPanels[] = {"Pnl_Hero", "Pnl_Monster", "Pnl_Weapon"};
    GameData* gd = GameData::getInstance();
    for (int i = 0; i < 3; ++i) {
        eng::Widget* panel = Helper().FindChild<eng::Widget>(widget, kPanels[i]);
        if (panel == nullptr) {
            continue;
        }
        panel->setEnabled(i == kind);
        if (i != kind) {
            continue;
        }
        auto* valueLabel = Helper().FindChild<eng::BitmapText>(panel, "Txt_Value");
        // A monster shows the coins it can be exchanged for, a hero or weapon the number of
        // pieces. Both amounts depend on the grade alone.
        if (kind == MonsterHero) {
            UIHelper::SetText(valueLabel,
                              FormatChecked("ExchangeManaCoin", UiText("ExchangeManaCoin"),
                                            {gd->getMonsterExchangeCoin(grade)}));
        } else {
            UIHelper::SetText(valueLabel, FormatChecked("ExchangePiece", UiText("ExchangePiece"),
                                                        {gd->getCardBreakNum(grade)}));
        }
    }
    PlaySound(52);
}

// Picks the window by reward kind. A whole hero or weapon goes to its own overload; the other
// kinds need just a name, a picture and the count. The id is used for heroes, weapons and their
// stones, and ignored for gems, stamina, tickets and coins. An unknown id or kind shows a message
// and returns before any window is opened.
void EventGet::Init(UILayer* layer, int kind, int id, int count) {
    GameData* gd = GameData::getInstance();
    switch (kind) {
        case RewardHero: {
            // Looked up with getRCharacterData, as the overload takes a Resource record, while the
            // stone cases below need just the Share design.
            Resource::Character* hero = gd->getRCharacterData(id);
            if (hero == nullptr) {
                Document::ShowMessage("EventGet -- no hero %d", id);
                return;
            }
            Init(layer, hero);
            return;
        }
        case RewardWeapon: {
            Resource::Weapon* weapon = gd->getRWeaponData(id);
            if (weapon == nullptr) {
                Document::ShowMessage("EventGet -- no weapon %d", id);
                return;
            }
            Init(layer, weapon);
            return;
        }
        default:
            break;
    }
    std::string nameText;
    std::string image;
    switch (kind) {
        case RewardHeroStone: {
            const Share::Character* design = gd->getCharacterData(id);
            if (design == nullptr) {
                Document::ShowMessage("EventGet -- no hero %d", id);
                return;
            }
            image = design->StoneImage;
            nameText = design->name + " " + DialogText("Stone");
            break;
        }
        case RewardWeaponStone: {
            const Share::Weapon* design = gd->getWeaponData(id);
            if (design == nullptr) {
                Document::ShowMessage("EventGet -- no weapon %d", id);
                return;
            }
            image = design->StoneImage;
            nameText = design->name + " " + DialogText("Stone");
            break;
        }
        case RewardGem:
            image = "Gem.png";
            nameText = DialogText("Cash");
            break;
        case RewardStamina:
            image = "Stamina.png";
            nameText = DialogText("Stamina");
            break;
        case RewardTicket:
            image = "BattleTicket.png";
            nameText = DialogText("Ticket");
            break;
        case RewardCoin:
            image = "ManaStone.png";
            nameText = DialogText("Coin");
            break;
        default:
            Document::ShowMessage("EventGet -- unknown reward kind %d", kind);
            return;
    }
    // InitDefault has no layer parameter and passes the member on to InitCommon, so the layer has
    // to be set here first.
    UIRoot::Init(layer);
    InitDefault(nameText, count, image);
}

void EventGet::InitDefault(const std::string& nameText, int count, const std::string& image) {
    InitCommon(layer, "Event_Stone");
    name = Helper().FindChild<eng::BitmapText>(widget, "Txt_Gacha_Item");
    // Name and count in one label, such as "Ticket X 3".
    UIHelper::SetText(name, Printf("%s X %d", nameText, count));
    UIHelper::SetText(Helper().FindChild<eng::BitmapText>(widget, "Txt_Congra"),
                      UiText("Congratulation"));
    Helper().SetImage(imageHolder, image);
    PlaySound(51);
}

void EventGet::CloseCallback(eng::Widget* sender, eng::TouchEventType event) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    Clear();
    PlaySound(2);
}

// Stops the loop and clears the flag while the window still exists, and leaves the base class's
// Clear() for last because it takes the window down. The flag is touched just in the battle scene,
// and the null check lets this run without a document.
void EventGet::Clear() {
    if (widget != nullptr) {
        eng::LayoutAnimator::stop(widget, "Loop");
    }
    if (Document::doc != nullptr && Document::doc->getCurrentSceneType() == SceneType::Battle) {
        if (BattleUILayer* battle = BattleUILayer::getRunning()) {
            battle->SetPopupChecker(kPopupFlag, false);
        }
    }
    UIRoot::Clear();
}

// ---- EventGetStatue ----

void EventGetStatue::Init(UILayer* layer, Resource::Statue* statue) {
    UIRoot::Init(layer, nullptr, Helper().getUIFileName("Event_Artifact", true));
    state = State::Start;
    eng::Widget* info = Helper().FindChild<eng::Widget>(widget, "Pnl_ArtifactInfo");
    // The picture's place is nested in the frame of the info panel, so the search goes down step
    // by step.
    imageHolder = Helper().FindChild<eng::Widget>(
        Helper().FindChild<eng::Widget>(info, "Img_Frame"), "Pos_Artifact_Image");
    name = Helper().FindChild<eng::BitmapText>(info, "Txt_ArtifactName");
    value = Helper().FindChild<eng::BitmapText>(info, "Txt_DmgIncrease_Value");
    ability = Helper().FindChild<eng::BitmapText>(info, "Txt_Exp");
    UIHelper::SetText(Helper().FindChild<eng::BitmapText>(info, "Txt_DmgIncrease"),
                      UiText("ArtifactHeroDmgIncrease"));
    confirmButton = Helper().FindChild<eng::Button>(widget, "Btn_Confirm");
    if (confirmButton != nullptr) {
        Helper().SetChildText(confirmButton, "Txt_Confirm", UiText("Confirm"));
        confirmButton->addTouchEventListener(
            [this](eng::Widget* sender, eng::TouchEventType event) {
                CloseCallback(sender, event);
            });
    }
    UIHelper::SetText(Helper().FindChild<eng::BitmapText>(widget, "Txt_GetArtifact"),
                      UiText("GetArtifact"));
    PlaySound(60);
    const Share::Statue* design = statue != nullptr ? statue->share : nullptr;
    // As with the rewards, a statue without a design still opens the window with its fixed texts
    // and its button, so that it can be closed.
    if (design != nullptr) {
        Helper().SetImage(imageHolder, design->Image);
        UIHelper::SetText(name, design->name);
        char buffer[32];
        // "%%" prints one percent sign, so a dps_up_data of 15 shows as "+15%".
        std::snprintf(buffer, sizeof buffer, "+%d%%", design->dps_up_data);
        UIHelper::SetText(value, buffer);
        UIHelper::SetText(ability, Helper().StringStatueData(statue));
    }
    ChangeState(State::Start);
}

// Like EventGet's, but "Start" is played from an action on the widget, not straight from this
// call. The callback then switches to Loop, which runs until Clear().
void EventGetStatue::ChangeState(State state) {
    this->state = state;
    if (widget == nullptr) {
        return;
    }
    if (state == State::Start) {
        // A one-shot action of the widget, so it goes with the part.
        widget->runAction(eng::CallFunction::create([this] {
            eng::LayoutAnimator::play(widget, "Start", [this] { ChangeState(State::Loop); });
        }));
    } else {
        eng::LayoutAnimator::play(widget, "Loop");
    }
}

void EventGetStatue::CloseCallback(eng::Widget* sender, eng::TouchEventType event) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    Clear();
    PlaySound(2);
}

// The same order as in EventGet: the animation and the battle's flag first, the base class last,
// since the widget is needed until then.
void EventGetStatue::Clear() {
    if (widget != nullptr) {
        eng::LayoutAnimator::stop(widget, "Loop");
    }
    if (Document::doc != nullptr && Document::doc->getCurrentSceneType() == SceneType::Battle) {
        if (BattleUILayer* battle = BattleUILayer::getRunning()) {
            battle->SetPopupChecker(kPopupFlag, false);
        }
    }
    UIRoot::Clear();
}
