/*
 * Builds the settings menu, the ranking menu and the credits popup from named layouts and routes
 * their taps. The settings menu is driven by two tables: Init looks up a widget for each row and
 * binds a listener carrying the row's type, and the callbacks turn that type into a Document call,
 * a page to open or a request to the battle layer. Each Init stops early when its layout gives no
 * widget, so later code has to allow for unset members. The settings menu polls the login state in
 * Update; the ranking menu checks it on opening and again before showing a board.
 */
#include "battle_ui/menu_setting.h"

#include <climits>
#include <string>

#include "app/document.h"
#include "app/game_sharing.h"
#include "app/json_helper.h"
#include "app/popup_agreement.h"
#include "battle_ui/screen_access.h"
#include "core/config.h"
#include "core/game_data.h"
#include "engine/layout_animation.h"
#include "ui/common_popups.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr int kSoundButton = 2;
constexpr int kSoundPopupOpen = 15;

// One on/off setting: two text keys and a pair of Document member pointers, one to change the
// setting and one to read it. With these, a single loop and a single callback serve all the
// switches.
struct Switch {
    const char* label;
    const char* explain;
    void (Document::*call)(bool);
    bool (Document::*state)() const;
};
// The row order is a contract: the index is cast to CheckBoxType in Init and used again as the
// index in CheckBoxCallback, and index + 1 picks the panel. Moving a row without its enum value
// and panel would make a box change another setting.
const Switch kSwitches[BattleUILayer::MenuSetting::kSwitchCount] = {
    {"BGM", "BGMExp", &Document::SwitchBGM, &Document::IsBGMOn},
    {"SFX", "SFXExp", &Document::SwitchEM, &Document::IsEMOn},
    {"EventPush", "EventPushExp", &Document::SwitchPushEvent, &Document::IsPushEventOn},
    {"GoldArchievePush", "GoldArchievePushExp", &Document::SwitchPushMoney,
     &Document::IsPushMoneyOn},
    {"StaminaPush", "StaminaPushExp", &Document::SwitchPushStamina, &Document::IsPushStaminaOn},
};

// Ties a button's layout name to its caption key and action. A null label leaves the caption of
// the layout untouched.
struct LinkButton {
    const char* name;
    const char* label;
    BattleUILayer::MenuSetting::ButtonType type;
};
// The order has no meaning here, since each row carries its own type. Both login rows share the
// type Login, so the callback cannot tell which of the two was tapped.
const LinkButton kButtons[] = {
    {"Btn_Notice", "Notice", BattleUILayer::MenuSetting::Notice},
    {"Btn_Event", "Event", BattleUILayer::MenuSetting::Event},
    {"Btn_Community", "Community", BattleUILayer::MenuSetting::Community},
    {"Btn_Facebook", "Facebook", BattleUILayer::MenuSetting::Facebook},
    {"Btn_CS", "Inquiry", BattleUILayer::MenuSetting::CustomerService},
    {"Btn_Coupon", "Coupon", BattleUILayer::MenuSetting::Coupon},
    {"Btn_Star", "Review", BattleUILayer::MenuSetting::Review},
    {"Btn_Credit", "Credit", BattleUILayer::MenuSetting::Credit},
    {"Btn_Exit", nullptr, BattleUILayer::MenuSetting::Exit},
    {"Btn_Yakwan", "Agreement", BattleUILayer::MenuSetting::Terms},
    {"Btn_PersonalInfo", "PersonalInfo", BattleUILayer::MenuSetting::Privacy},
    {"Btn_Login_Google", "AccountLoginGoogle", BattleUILayer::MenuSetting::Login},
    {"Btn_Login_Facebook", "AccountLoginFacebook", BattleUILayer::MenuSetting::Login},
};

// The leaderboards take an int: a larger tap total is submitted as the
// largest int.
int BoardScore(long long value) {
    // The bounds are tested while the value is still a long long, because casting first could lose
    // the high bits. So 3,000,000,000 gives 2,147,483,647, a value below INT_MIN gives INT_MIN,
    // and 1,500 passes unchanged.
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

}  // namespace

// ---- MenuSetting ----

void BattleUILayer::MenuSetting::Init(UILayer* uiLayer, UIRoot* menu, bool animated) {
    // Null when the layer is not a BattleUILayer, which is why the callbacks test owner before
    // using it.
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, menu, Helper().getUIFileName("Menu_Setting"));
    MenuRoot::Init(animated);
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    Document& doc = Doc();
    for (int i = 0; i < kSwitchCount; ++i) {
        // Panel names count from 1 and the table from 0: i = 0 fills "Pnl_Purple_1" and i = 4
        // fills "Pnl_Purple_5". The title widget is named "Text_BGM" in every one of these panels,
        // whatever the setting.
        eng::Widget* panel = Find(body, "Pnl_Purple_" + std::to_string(i + 1));
        h.SetChildText(panel, "Text_BGM", UiText(kSwitches[i].label));
        h.SetChildText(panel, "Text_Exp", UiText(kSwitches[i].explain));
        switches[i] = Find<eng::CheckBox>(panel, "CheckBox_OnOff");
        if (eng::CheckBox* box = switches[i]) {
            // The stored state is put in before the listener is attached, so this first
            // setSelected cannot reach CheckBoxCallback and switch the setting.
            box->setSelected((doc.*kSwitches[i].state)());
            const auto type = static_cast<CheckBoxType>(i);
            box->addEventListener([this, type](eng::Widget* sender, eng::CheckBoxEventType e) {
                CheckBoxCallback(sender, e, type);
            });
        }
    }
    h.SetChildText(body, "Txt_Setting", UiText("Setting"));
    h.SetChildText(Find(body, "Pnl_Purple_7"), "Text_Exp", UiText("AccountLoginExp"));
    h.SetChildText(body, "Text_ID_E", UiText("UUID"));
    h.SetChildText(body, "Text_Ver_E", UiText("VER"));
    h.SetChildText(body, "Text_ID", JSONHelper::getSUUID());
    h.SetChildText(body, "Text_Ver", kVersion);
    for (const LinkButton& link : kButtons) {
        auto* button = Find<eng::Button>(body, link.name);
        if (button == nullptr) {
            continue;
        }
        if (link.label != nullptr) {
            h.SetChildText(button, "Txt_Go", UiText(link.label));
        }
        // Copied by value into the listener, which runs long after this loop has ended.
        const ButtonType type = link.type;
        button->addTouchEventListener([this, type](eng::Widget* sender, eng::TouchEventType e) {
            ButtonCallback(sender, e, type);
        });
    }
    loginGoogle = Find<eng::Button>(body, "Btn_Login_Google");
    loginFacebook = Find<eng::Button>(body, "Btn_Login_Facebook");
    loginGoogleDone = Find<eng::Button>(body, "Btn_Login_Google_Complete");
    loginFacebookDone = Find<eng::Button>(body, "Btn_Login_Facebook_Complete");
    h.SetChildText(loginGoogleDone, "Txt_Go", UiText("AccountLoginDone"));
    h.SetChildText(loginFacebookDone, "Txt_Go", UiText("AccountLoginDone"));
    // The cached flag and the buttons must start out in agreement. If the player is already signed
    // in, the first Update sees true against false and swaps the buttons.
    lastSignedIn = false;
    SetNativeLogin(false);
}

// Applies a toggle. The range test comes first because type is used as an index into kSwitches.
void BattleUILayer::MenuSetting::CheckBoxCallback(eng::Widget* sender, eng::CheckBoxEventType event,
                                                  CheckBoxType type) {
    auto* box = dynamic_cast<eng::CheckBox*>(sender);
    if (box == nullptr || type < BGM || type > StaminaPush) {
        return;
    }
    // The event tells the state the box has just moved to, so !on is the state before the tap. A
    // dim box tapped from off to on arrives with on = true and is set back to false, and the
    // setting is not called.
    const bool on = event == eng::CheckBoxEventType::kSelected;
    if (!box->isBright()) {
        // A dim box keeps its state.
        box->setSelected(!on);
        return;
    }
    Doc().PlayEffect(kSoundButton);
    (Doc().*kSwitches[type].call)(on);
}

// Runs the action of a settings button. Exit is handled ahead of the switch and returns at once,
// so it skips the click sound played here for the other buttons.
void BattleUILayer::MenuSetting::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                ButtonType type) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    Document& doc = Doc();
    if (type == Exit) {
        CloseMenu();
        return;
    }
    doc.PlayEffect(kSoundButton);
    switch (type) {
        case Notice:
            doc.OpenWebView(PopupAgreement::PageUrl(kNoticePage));
            break;
        case Event:
            doc.OpenWebView(PopupAgreement::PageUrl(kEventPage));
            break;
        case Community:
            doc.OpenZazazWeb();
            break;
        case Facebook:
            doc.OpenURL(Config::kFanPageUrl);
            break;
        case CustomerService:
            doc.OpenURL(Config::kCustomerServiceUrl);
            break;
        case Coupon:
            doc.ShowCouponUI();
            break;
        case Review:
            doc.OpenGameMarketPage();
            break;
        case Credit:
            if (owner != nullptr) {
                owner->CreatePopupCredit();
            }
            break;
        case Terms:
            doc.OpenWebView(PopupAgreement::PageUrl(PopupAgreement::kTermsPage));
            break;
        case Privacy:
            doc.OpenWebView(PopupAgreement::PageUrl(PopupAgreement::kPrivacyPage));
            break;
        case Login:
            if (owner != nullptr) {
                owner->NativeLogin();
            }
            break;
        default:
            break;
    }
}

// Shows the login state through the Google pair, of which one button is enabled and the other
// disabled. Both Facebook buttons are disabled in either state.
void BattleUILayer::MenuSetting::SetNativeLogin(bool signedIn) {
    Enable(loginGoogle, !signedIn);
    Enable(loginGoogleDone, signedIn);
    Enable(loginFacebook, false);
    Enable(loginFacebookDone, false);
}

void BattleUILayer::MenuSetting::Update() {
    MenuRoot::Update();
    if (widget == nullptr) {
        return;
    }
    const bool signedIn = Doc().IsNativeLogin();
    // Compares with the last state shown, so the four buttons are touched only when the login
    // state changes, in either direction.
    if (signedIn != lastSignedIn) {
        lastSignedIn = signedIn;
        SetNativeLogin(signedIn);
    }
}

// ---- MenuRanking ----

void BattleUILayer::MenuRanking::Init(UILayer* uiLayer, UIRoot* menu, bool animated) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, menu, Helper().getUIFileName("Menu_Rank"));
    MenuRoot::Init(animated);
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    h.SetChildText(body, "Txt_Ranking", UiText("Ranking"));
    struct Board {
        const char* panel;
        const char* label;
        ButtonType type;
    };
    for (const Board& board : {Board{"Pnl_BattleStage", "StageRanking", StageBoard},
                               Board{"Pnl_TouchKing", "TouchRanking", TapBoard}}) {
        eng::Widget* panel = Find(body, board.panel);
        h.SetChildText(panel, "Txt_GoGoogle", UiText(board.label));
        auto* button = Find<eng::Button>(panel, "Btn_GoLeaderboard");
        h.SetChildText(button, "Txt_WorldMap", UiText("GoRanking"));
        if (button != nullptr) {
            // The Board entries are temporaries that die with the loop, so the listener must hold
            // its own copy of the type and not a reference to board.
            const ButtonType type = board.type;
            button->addTouchEventListener([this, type](eng::Widget* sender, eng::TouchEventType e) {
                ButtonCallback(sender, e, type);
            });
        }
    }
    if (auto* exit = Find<eng::Button>(body, "Btn_Exit")) {
        exit->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType e) {
            ButtonCallback(sender, e, Exit);
        });
    }
    // Done last, so the login question is raised once the menu's own texts and listeners are in
    // place.
    CreatePopupNativeLogin();
}

// Asks for a login, and does nothing when the game service is available or there is no battle
// layer to hold the popup.
void BattleUILayer::MenuRanking::CreatePopupNativeLogin() {
    if (GameSharing::IsGPGAvailable() || owner == nullptr) {
        return;
    }
    // The confirm handler captures the layer and not this menu, so it does not depend on the menu
    // still existing when the player answers.
    BattleUILayer* battle = owner;
    battle->CreatePopup(
        UIPopupCommon::OkCancel, Doc().getDataDialogString("NativeLoginMsg"),
        [battle](eng::Widget*, eng::TouchEventType) { battle->NativeLogin(); },
        [](eng::Widget*, eng::TouchEventType) {});
}

// Sends both scores whichever board was chosen, and does so before opening it. The stage score is
// 0 when there is no account record, and the tap total is clamped to the int range by BoardScore.
void BattleUILayer::MenuRanking::ShowLeaderBoard(int board) {
    CreatePopupNativeLogin();
    GameData& data = *GameData::getInstance();
    const Resource::Account* account = data.resourceData.account.get();
    GameSharing::SubmitScore(account != nullptr ? account->stage_lv : 0,
                             GameSharing::kLeaderboardStage);
    GameSharing::SubmitScore(BoardScore(data.getClick()), GameSharing::kLeaderboardTap);
    GameSharing::ShowLeaderboards(board);
}

void BattleUILayer::MenuRanking::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                ButtonType type) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    Doc().PlayEffect(kSoundButton);
    switch (type) {
        case StageBoard:
        case TapBoard:
            // The button type is passed on as the board number, so the values of StageBoard and
            // TapBoard must stay equal to the numbers ShowLeaderboards takes.
            ShowLeaderBoard(type);
            break;
        case Exit:
            CloseMenu();
            break;
    }
}

// ---- PopupCredit ----

void BattleUILayer::PopupCredit::Init(UILayer* uiLayer) {
    // The popup is created with no parent root, unlike the two menus, which pass theirs on.
    UIRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Credit"));
    if (widget == nullptr) {
        return;
    }
    auto* exit = Find<eng::Button>(widget, "Btn_Exit");
    Helper().SetChildText(exit, "Txt_Exit", UiText("Exit"));
    Doc().PlayEffect(kSoundPopupOpen);
    eng::LayoutAnimator::play(widget, "Credit");
    if (exit != nullptr) {
        exit->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType e) {
            ButtonCallback(sender, e, Exit);
        });
    }
}

// The type is left unnamed because every tap has the same result: the popup is cleared. Clear
// stays the last statement, so no member is used after it.
void BattleUILayer::PopupCredit::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                ButtonType) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    Doc().PlayEffect(kSoundButton);
    Clear();
}
