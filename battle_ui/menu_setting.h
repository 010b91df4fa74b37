#pragma once
// The settings page (page 7 of the bottom menu), the ranking page (page 5)
// and the credits overlay.
//
// Every outside service goes through the controller's platform calls and the
// games-service bridge; the web pages hang off the game server's address
// (the same base as the title's terms page), the fan and customer-service
// pages are deployment settings. Main thread only.
#include <string>

#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"

class BattleUILayer::MenuSetting : public BattleUILayer::MenuRoot {
public:
    enum CheckBoxType : int { BGM = 0, SFX = 1, EventPush = 2, GoldPush = 3, StaminaPush = 4 };
    static constexpr int kSwitchCount = 5;
    enum ButtonType : int {
        Notice = 0,
        Event = 1,
        Community = 2,
        Facebook = 3,
        CustomerService = 4,
        Coupon = 5,
        Review = 6,
        Credit = 7,
        Exit = 8,
        Terms = 10,
        Privacy = 11,
        Login = 12,
    };
    static constexpr const char* kVersion = "2.01";
    static constexpr const char* kNoticePage = "web_page/notice.php";
    static constexpr const char* kEventPage = "web_page/event.php";

    using MenuRoot::Init;
    void Init(UILayer* layer, UIRoot* menu, bool animated) override;
    void CheckBoxCallback(eng::Widget* sender, eng::CheckBoxEventType event, CheckBoxType type);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    void SetNativeLogin(bool signedIn);
    void Update() override;

    // ---- fields, after the base ----
    BattleUILayer* owner = nullptr;
    eng::CheckBox* switches[kSwitchCount] = {};  // "Pnl_Purple_%d" > "CheckBox_OnOff"
    eng::Button* loginGoogle = nullptr;          // "Btn_Login_Google"
    eng::Button* loginGoogleDone = nullptr;      // "Btn_Login_Google_Complete"
    eng::Button* loginFacebook = nullptr;        // "Btn_Login_Facebook"
    eng::Button* loginFacebookDone = nullptr;    // "Btn_Login_Facebook_Complete"
    bool lastSignedIn = false;
};

class BattleUILayer::MenuRanking : public BattleUILayer::MenuRoot {
public:
    enum ButtonType : int { StageBoard = 0, TapBoard = 1, Exit = 2 };

    using MenuRoot::Init;
    void Init(UILayer* layer, UIRoot* menu, bool animated) override;
    // Signed out: the dialog that offers the sign-in.
    void CreatePopupNativeLogin();
    // Submits the stage level and the tap total, then shows the board.
    void ShowLeaderBoard(int board);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    void Update() override {}

    // ---- fields, after the base ----
    BattleUILayer* owner = nullptr;
};

// The scrolling credits over the battle screen (z 10). Held by no field: it
// goes with its widget when its exit button clears it; the back key leaves
// it open.
class BattleUILayer::PopupCredit : public UIRoot {
public:
    enum ButtonType : int { Exit = 0 };
    static constexpr int kZCredit = 10;

    using UIRoot::Init;
    void Init(UILayer* layer) override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
};
