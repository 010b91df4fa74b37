#pragma once
// The mailbox: page 8 of the bottom menu, its mail rows, and the popup that
// shows a received reward (also opened for shop purchases and area rewards).
//
// The mail list is the server's: the page never deletes or expires a mail, it
// only shows the time left. Rows are rebuilt from the list on every mail
// answer. Server texts (title, sender) are shown as plain labels, never used
// as formats. Main thread only.
#include <string>
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hud_money_touch.h"
#include "battle_ui/main_menu.h"

// What a mail or a received reward shows, by reward kind: the picture and
// the row's or the popup's line. Kinds outside 0 to 8, and a hero or weapon
// with no design, show neither.
struct PostRewardView {
    std::string image;
    std::string rowLine;
    std::string popupLine;
};
PostRewardView DescribePostReward(int kind, int data, int number);

class BattleUILayer::MenuPost : public BattleUILayer::MenuRoot {
public:
    enum ButtonType : int { Close = 0, GemShop = 1 };
    // A mail lives this long after it was registered.
    static constexpr int kMailLifeSeconds = 259200;
    static constexpr int kMailAlarm = 4;

    class PostList;

    using MenuRoot::Init;
    void Init(UILayer* layer, UIRoot* menu, bool animated) override;
    // The mail answer: the rows, the count, the empty label and the alarm.
    void PostCallback();
    // A receive's answer: the reward's popup, then the rebuilt rows.
    void RewardCallback(int kind, int data, int number);
    void Update() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    void ClearPost();
    void Clear() override;

    // ---- fields, after the base ----
    BattleUILayer* owner = nullptr;
    eng::Widget* body = nullptr;
    eng::Widget* noMail = nullptr;         // "Txt_NoMail" (the panel)
    eng::ListView* listView = nullptr;     // "ListView"
    eng::BitmapText* countText = nullptr;  // "Txt_MailList_Value"
    eng::BitmapText* coinText = nullptr;   // "Txt_ManaCoin_Value"
    eng::BitmapText* gemText = nullptr;    // "Txt_Gem_Value"
    MoneyBar goldBar;                      // "Txt_Gold", "ProgressBar_Gold_Gauge"
    std::vector<PostList*> rows;
    int lastGems = -1;
    int lastCoins = -1;
};

// One mail row; its receive button sends the reward request.
class BattleUILayer::MenuPost::PostList : public UIListRoot {
public:
    enum ButtonType : int { Receive = 0 };

    // The row layout "Menu_Post_List".
    static eng::Widget* getWidget();
    using UIListRoot::Init;
    void Init(UILayer* layer, UIRoot* page, eng::Widget* row, Resource::Post* post);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);

    // ---- fields, after the base ----
    BattleUILayer* owner = nullptr;
    MenuPost* page = nullptr;
    eng::Button* receive = nullptr;  // "Btn_Done"
    // The mail as listed (the list is refilled by the receive's answer).
    long long index = 0;
    int kind = 0;
    int data = 0;
    int number = 0;
};

// A received reward: its picture and line, and OK. Registry popup 10.
class BattleUILayer::PopupPost : public BattleUILayer::BattlePopupRoot {
public:
    enum ButtonType : int { Confirm = 0 };
    static constexpr int kPowerStoneKind = 8;

    using BattlePopupRoot::Init;
    virtual void Init(UILayer* layer, int kind, int data, int number);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    void Clear() override;

    // ---- fields, after the base ----
    BattleUILayer* owner = nullptr;
    eng::Button* confirm = nullptr;  // "Btn_Confirm"
    int kind = 0;
    int data = 0;
    int number = 0;
};
